// The toolkit gallery: one form that holds every control of the toolkit, in the fonts and
// colours the setup's windows use, and a button for each box and dialog.
//
//   gallery                 show the gallery (headless: print its controls and sizes)
//   gallery --shots FOLDER  show it, save FOLDER\gallery.bmp, open the retry box and save
//                           FOLDER\msgbox.bmp, open the folder-selection dialog and save
//                           FOLDER\selectdir.bmp, then end (Win32 backend)
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/dialogs.h"
#include "toolkit/forms.h"
#include "toolkit/screen.h"

using namespace toolkit;

namespace {

// The blue of the header labels. The shadow label stays grey, and the blue title lies two pixels
// left of it and one up, so a grey edge shows below and to the right of the blue text.
constexpr TColor kTitleBlue = MakeColor(0, 0, 192);

// The gallery form. Its constructor builds every control at fixed design coordinates on a 760 x
// 560 client area. The fields keep the controls that the event handlers and main reach after
// construction.
class TGalleryForm : public TForm {
 public:
  explicit TGalleryForm(TComponent* owner) : TForm(owner) {
    Name = "GalleryForm";
    SetCaption("Галерея элементов - Программа установки");
    SetBorderStyle(TFormBorderStyle::Sizeable);
    Position = TPosition::DesktopCenter;
    MinWidth = 600;
    MinHeight = 400;
    SetClientSize(760, 560);
    KeyPreview = true;

    // Title with a grey shadow, as on the setup's main window.
    TFont title{"Arial", 27, fsBold | fsItalic, clGray, kRussianCharset};
    // Both title labels have auto-size turned off and get the same 594 x 32 box with transparent
    // backgrounds, so neither one's background hides the other's text.
    Shadow = AddLabel("Shadow", "Lumeda for 1C", 22, 10, title);
    Shadow->SetAutoSize(false);
    Shadow->SetTransparent(true);
    Shadow->SetBounds(22, 10, 594, 32);
    // The same font object is reused for the title, with only its colour changed from grey to
    // blue.
    title.Color = kTitleBlue;
    Title = AddLabel("Title", "Lumeda for 1C", 20, 9, title);
    Title->SetAutoSize(false);
    Title->SetTransparent(true);
    Title->SetBounds(20, 9, 594, 32);
    AddLabel("Subtitle", "Люмеда на языке системы 1С:Предприятие", 20, 48,
             TFont{"Arial", 19, 0, kTitleBlue, kRussianCharset});
    // Auto-size is off and the text is right-justified in a box 720 wide starting at x = 20, so
    // the text ends at x = 740, twenty pixels short of the client area's right edge.
    auto* author = AddLabel("Author", "Автор: команда Lumeda", 20, 76,
                            TFont{"Arial", 13, 0, kTitleBlue, kRussianCharset});
    author->SetAutoSize(false);
    author->SetAlignment(TAlignment::RightJustify);
    author->SetBounds(20, 76, 720, 19);
    // The version label shares the author's row, on the left, while the author text sits at the
    // right.
    auto* version = AddLabel("Version", "Версия 1.0 от 12.12.2026", 20, 75,
                             TFont{"Arial", 16, 0, kTitleBlue, kRussianCharset});
    version->SetTransparent(true);

    // A bottom line at y = 96 separates the header from the controls below.
    auto* bevel = new TBevel(this);
    bevel->Name = "Bevel1";
    bevel->SetParent(this);
    bevel->Shape = TBevel::TShape::BottomLine;
    bevel->SetBounds(8, 96, 744, 9);

    // The prompt is auto-sized in the form's font, so its measured width is known before the
    // folder field is placed next to it.
    Prompt = AddLabel("Prompt", "Задачник будет установлен в следующем каталоге:", 20, 118, Font());
    Folder = new TEdit(this);
    Folder->Name = "Folder";
    Folder->SetParent(this);
    Folder->SetBounds(312, 115, 330, 21);
    Folder->SetText("C:\\Program Files\\LM4");
    Folder->TabOrder = 0;
    // The field starts 20 pixels right of its auto-sized prompt and keeps its right edge.
    const int left = Prompt->Left() + Prompt->Width() + 20;
    Folder->SetBounds(left, Folder->Top(), Folder->Width() - (left - Folder->Left()),
                      Folder->Height());
    // Browse starts ten pixels right of the field's right edge (642). A cancelled directory dialog
    // gives no value and leaves the field unchanged.
    Browse = AddButton("Browse", "Обзор...", 652, 113, 90, [this] {
      if (auto dir = SelectDirectory("Выбор каталога", Folder->Text())) Folder->SetText(*dir);
    });

    auto* note = new TStaticText(this);
    note->Name = "Note";
    note->SetParent(this);
    note->SetWordWrap(true);
    note->SetBounds(20, 146, 330, 13);
    note->SetCaption(
        "Статический текст с переносом слов: его высота следует за текстом, "
        "перенесённым по ширине элемента.");

    // With integral height, the list shows only whole 13-pixel rows.
    Envs = new TCheckListBox(this);
    Envs->Name = "Envs";
    Envs->SetParent(this);
    Envs->SetItemHeight(13);
    Envs->SetIntegralHeight(true);
    Envs->SetBounds(20, 200, 330, 100);
    for (const char* env :
         {"Borland Delphi 7", "C++Builder 6", "Microsoft Visual C++ 6", "Free Pascal"})
      Envs->AddItem(env);
    // Items 0 and 2 start checked. The status label shows a count only after the first check
    // click.
    Envs->SetChecked(0, true);
    Envs->SetChecked(2, true);
    // The handler recounts every item on each click rather than tracking changes.
    Envs->OnClickCheck = [this](TObject*) {
      Status->SetCaption("Отмечено: " + std::to_string(CheckedCount()));
    };
    Envs->TabOrder = 2;

    Memo = new TMemo(this);
    Memo->Name = "Memo";
    Memo->SetParent(this);
    Memo->ReadOnly = true;
    Memo->WantReturns = false;
    Memo->ScrollBars = TMemo::TScrollStyle::Vertical;
    Memo->SetBounds(370, 146, 372, 154);
    Memo->SetLines({"Описание задачника ZI did 1O.", "",
                    "Длинные абзацы переносятся по ширине поля, а строки, начинающиеся с дефиса, "
                    "звёздочки или слова COPYRIGHT, остаются отдельными строками.",
                    "- первый пункт списка;", "- второй пункт списка.", "COPYRIGHT (C) 2026"});
    Memo->TabOrder = 3;

    // Install adds 5 to the position on each click. The ticker adds 1 every 500 ms and jumps back
    // to 0 once the position reaches 120.
    Progress = new TProgressBar(this);
    Progress->Name = "Progress";
    Progress->SetParent(this);
    Progress->SetBounds(20, 312, 722, 16);
    Progress->SetMax(120);
    Progress->SetPosition(75);

    Status = AddLabel("Status", "Установка ZI did 1O: копирование файлов...", 20, 336, Font());

    // Buttons for every box and dialog.
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"Ошибка",
         [] {
           MessageDlg("Не найден файл setup.dat.\r\nВыполнить установку невозможно.",
                      MsgKind::Error, mbOK);
         }},
        {"Повтор / Далее",
         [this] { Report(MessageDlg(RetryText(), MsgKind::Warning, mbRetry | mbNext)); }},
        {"Информация", [] { MessageDlg("Установка завершена.", MsgKind::Information, mbOK); }},
        {"Да / Нет",
         [this] {
           Report(MessageDlg("Вы хотите выйти из программы,\r\nне выполнив установку задачника?",
                             MsgKind::Confirmation, mbYes | mbNo));
         }},
        {"Все кнопки",
         [this] {
           Report(MessageDlg("Все кнопки сразу.", MsgKind::Warning,
                             mbOK | mbYes | mbNo | mbCancel | mbRetry | mbNext));
         }},
        {"English box",
         [this] {
           Report(MessageBox("Replace existing file readme.txt?", "File Exists Alert",
                             PlainButtons::YesNo));
         }},
        {"Открыть файл",
         [this] {
           auto f = OpenFileDialog("Open a Zip File", "Zip Files (*.ZIP)|*.zip|All Files (*.*)|*.*",
                                   "C:\\");
           Status->SetCaption(f ? *f : "отменено");
         }},
        {"Папка",
         [this] {
           auto f = BrowseForFolder("Destination folder", "C:\\", true);
           Status->SetCaption(f ? *f : "отменено");
         }},
        {"Модальная форма", [this] { Report(ShowModalDialog()); }},
        {"Курсор",
         [] { SetCursor(GetCursor() == Cursor::Default ? Cursor::HourGlass : Cursor::Default); }},
    };
    // The panel is docked at the bottom, 110 pixels high, and holds one button per action plus
    // Выход and Установка.
    auto* panel = new TPanel(this);
    panel->Name = "Buttons";
    panel->SetParent(this);
    panel->SetBevelOuter(TPanel::TBevelCut::Raised);
    panel->SetBevelWidth(2);
    panel->SetHeight(110);
    panel->SetAlign(TAlign::Bottom);
    // Buttons are 140 wide on a 148 step, starting at x = 12. Positions 12, 160, 308, 456 and 604
    // fit, but 752 + 140 > 760, so each row holds five and the ten actions fill rows at y = 12 and
    // 45. Tab order counts up from 10.
    int x = 12, y = 12, order = 10;
    for (const auto& [caption, action] : actions) {
      auto* b = new TButton(this);
      b->SetParent(panel);
      b->SetCaption(caption);
      b->SetBounds(x, y, 140, 25);
      b->TabOrder = order++;
      // The std::function is copied into the handler, because the actions vector ends with the
      // constructor.
      b->OnClick = [action = action](TObject*) { action(); };
      x += 148;
      if (x + 140 > 760) {
        x = 12;
        y += 33;
      }
    }
    Close_ = new TButton(this);
    Close_->Name = "CloseButton";
    Close_->SetParent(panel);
    Close_->SetCaption("Выход");
    // Close sits 12 pixels from the panel's right and bottom edges, at (659, 73). Its anchors keep
    // those margins when the form is resized.
    Close_->SetBounds(760 - 12 - 89, 110 - 12 - 25, 89, 25);
    Close_->SetAnchors(akRight | akBottom);
    Close_->Cancel = true;
    Close_->OnClick = [this](TObject*) { Close(); };
    Install = new TButton(this);
    Install->Name = "Install";
    Install->SetParent(panel);
    Install->SetCaption("Установка");
    // Установка sits 8 pixels left of Выход, at x = 562.
    Install->SetBounds(760 - 12 - 89 - 8 - 89, 110 - 12 - 25, 89, 25);
    Install->SetAnchors(akRight | akBottom);
    Install->SetDefault(true);
    Install->OnClick = [this](TObject*) { Progress->SetPosition(Progress->Position() + 5); };
    SetActiveControl(Install);

    // main disables this ticker in screenshot mode, so the progress bar stays at 75 in the saved
    // images.
    Ticker = new TTimer(this);
    Ticker->SetInterval(500);
    Ticker->OnTimer = [this](TObject*) {
      Progress->SetPosition(Progress->Position() >= Progress->Max() ? 0 : Progress->Position() + 1);
    };

    // With KeyPreview on, the form sees F1 before the focused control. Setting key to 0 keeps it
    // from reaching that control.
    OnKeyDown = [this](TObject*, uint16_t& key, unsigned) {
      if (key == vkF1) {
        key = 0;
        Report(MessageDlg("Справка: F1 пришла к форме раньше, чем к элементу в фокусе.",
                          MsgKind::Information, mbOK));
      }
    };
    // The form closes only on Yes; any other answer to the box keeps it open.
    OnCloseQuery = [](TObject*, bool& canClose) {
      canClose =
          MessageDlg("Закрыть галерею?", MsgKind::Confirmation, mbYes | mbNo) == ModalResult::Yes;
    };
  }

  // This is static so RunShots can show the same box without going through a form instance.
  static std::string RetryText() {
    return "Ошибка при обновлении файла \"C:\\LM4\\lm4.dll\". Возможно, прежняя версия файла "
           "используется в "
           "одном из работающих приложений. Закройте все приложения, кроме программы установки ZI "
           "did 1O, и "
           "повторите попытку обновления, нажав кнопку \"Повтор\".\r\nПри повторном возникновении "
           "ошибки "
           "нажмите кнопку \"Далее\".";
  }

  // Counts the checked items afresh on each call.
  int CheckedCount() const {
    int n = 0;
    for (int i = 0; i < Envs->Count(); ++i) n += Envs->Checked(i) ? 1 : 0;
    return n;
  }

  // Shows the box's answer as the numeric value of ModalResult.
  void Report(ModalResult r) {
    Status->SetCaption("Ответ: " + std::to_string(static_cast<int>(r)));
  }

  // A small modal form with OK and Отмена, as the environment window has.
  ModalResult ShowModalDialog() {
    // The dialog lives on the stack and has no owner. Its controls are created with the dialog as
    // their owner.
    TForm dialog(nullptr);
    dialog.Name = "ModalForm";
    dialog.SetCaption("Модальная форма");
    dialog.SetBorderStyle(TFormBorderStyle::Dialog);
    dialog.Position = TPosition::ScreenCenter;
    dialog.SetClientSize(300, 120);
    auto* text = new TStaticText(&dialog);
    text->SetParent(&dialog);
    text->SetWordWrap(true);
    text->SetAlign(TAlign::Top);
    text->SetCaption("Главное окно недоступно, пока открыта эта форма.");
    auto* ok = new TButton(&dialog);
    ok->SetParent(&dialog);
    ok->SetCaption("OK");
    ok->SetBounds(120, 85, 75, 25);
    ok->SetDefault(true);
    // Each button's ModalResultValue becomes the value ShowModal returns when that button ends the
    // dialog.
    ok->ModalResultValue = ModalResult::OK;
    auto* cancel = new TButton(&dialog);
    cancel->SetParent(&dialog);
    cancel->SetCaption("Отмена");
    cancel->SetBounds(208, 85, 75, 25);
    cancel->Cancel = true;
    cancel->ModalResultValue = ModalResult::Cancel;
    return dialog.ShowModal();
  }

  // Positions the label by its left and top only, so an auto-sized label takes its size from its
  // font and caption.
  TLabel* AddLabel(const char* name, const char* text, int left, int top, const TFont& font) {
    auto* label = new TLabel(this);
    label->Name = name;
    label->SetParent(this);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetFont(font);
    label->SetCaption(text);
    return label;
  }

  TButton* AddButton(const char* name, const char* caption, int left, int top, int width,
                     std::function<void()> click) {
    auto* b = new TButton(this);
    b->Name = name;
    b->SetParent(this);
    b->SetCaption(caption);
    b->SetBounds(left, top, width, 25);
    // Tab order 1 puts Browse between the folder field (0) and the check list (2).
    b->TabOrder = 1;
    b->OnClick = [click = std::move(click)](TObject*) { click(); };
    return b;
  }

  TLabel* Shadow;
  TLabel* Title;
  TLabel* Prompt;
  TLabel* Status;
  TEdit* Folder;
  TButton* Browse;
  TCheckListBox* Envs;
  TMemo* Memo;
  TProgressBar* Progress;
  TButton* Install;
  TButton* Close_;
  TTimer* Ticker;
};

// Checks run in order and the first match wins, so the order decides the result for a control that
// is of more than one listed type. Unlisted types give "control".
const char* KindOf(const TControl& c) {
  if (dynamic_cast<const TForm*>(&c)) return "form";
  if (dynamic_cast<const TLabel*>(&c)) return "label";
  if (dynamic_cast<const TBevel*>(&c)) return "bevel";
  if (dynamic_cast<const TMemo*>(&c)) return "memo";
  if (dynamic_cast<const TEdit*>(&c)) return "edit";
  if (dynamic_cast<const TButton*>(&c)) return "button";
  if (dynamic_cast<const TPanel*>(&c)) return "panel";
  if (dynamic_cast<const TStaticText*>(&c)) return "static text";
  if (dynamic_cast<const TProgressBar*>(&c)) return "progress bar";
  if (dynamic_cast<const TCheckListBox*>(&c)) return "check list";
  return "control";
}

void Dump(const TControl& c, int depth) {
  // %*s pads an empty string to depth * 2 spaces, indenting each level of children by two.
  std::printf("%*s%s %s (%d, %d) %d x %d \"%s\"\n", depth * 2, "", KindOf(c), c.Name.c_str(),
              c.Left(), c.Top(), c.Width(), c.Height(), c.Caption().c_str());
  // Only windowed controls have children, so the recursion descends through them alone.
  if (auto* w = dynamic_cast<const TWinControl*>(&c))
    for (const TControl* child : w->Controls()) Dump(*child, depth + 1);
}

// The screenshot sequence: each step runs from a timer tick, so the windows have been
// painted by the time the screen is saved.
void RunShots(TGalleryForm* gallery, const std::string& folder) {
  auto* timer = new TTimer(gallery);
  timer->SetInterval(700);
  int step = 0;
  bool ok = true;
  // Steps advance one per 700 ms tick. Step 0 saves the gallery and opens the retry box. Step 1
  // runs inside that box's loop, saves it and ends it with Next. Step 2 opens the folder dialog,
  // and step 3 saves it and cancels it. Any later step stops the timer and reports.
  timer->OnTimer = [=, &step, &ok](TObject*) mutable {
    auto active = [] { return Application->ActiveForm(); };
    switch (step++) {
      case 0:
        // The save is the left operand, so every save runs even after an earlier one failed, and
        // ok stays false once any fails.
        ok = SaveScreenImage(folder + "\\gallery.bmp") && ok;
        // The box runs its own loop; this timer goes on ticking inside it.
        MessageDlg(TGalleryForm::RetryText(), MsgKind::Warning, mbRetry | mbNext);
        break;
      case 1:
        ok = SaveScreenImage(folder + "\\msgbox.bmp") && ok;
        // The box is ended only when the active form is a form other than the gallery.
        if (TForm* box = active(); box != nullptr && box != gallery)
          box->SetModalResult(ModalResult::Next);
        break;
      case 2:
        SelectDirectory("Выбор каталога", "C:\\windows");
        break;
      case 3:
        ok = SaveScreenImage(folder + "\\selectdir.bmp") && ok;
        if (TForm* dialog = active(); dialog != nullptr && dialog != gallery)
          dialog->SetModalResult(ModalResult::Cancel);
        break;
      default:
        timer->SetEnabled(false);
        std::printf("screenshots %s\n", ok ? "saved" : "FAILED");
        // A failed save exits with code 1; otherwise the message loop is told to end.
        if (!ok) std::exit(1);
        Application->Terminate();
    }
  };
}

}  // namespace

int main(int argc, char** argv) {
  Application->Title = "Галерея";
  auto* gallery = Application->CreateForm<TGalleryForm>();
  // The program is headless when the current backend is the same object as the headless one.
  const bool headless = &detail::CurrentBackend() == &detail::HeadlessBackend();
  // Screenshot mode needs a folder argument after --shots. With fewer arguments, the gallery is
  // simply shown.
  if (argc >= 3 && std::strcmp(argv[1], "--shots") == 0) {
    if (headless) {
      std::fprintf(stderr, "gallery: no screen in this build\n");
      return 2;
    }
    gallery->Ticker->SetEnabled(false);
    RunShots(gallery, argv[2]);
  } else if (headless) {
    // Headless, the form is shown and its control tree printed, then the program ends without
    // entering the message loop.
    gallery->Show();
    Dump(*gallery, 0);
    return 0;
  }
  // The message loop runs until the gallery closes or Terminate is called.
  Application->Run();
  return 0;
}
