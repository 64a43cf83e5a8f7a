// The main window: its design (controls and their properties, bound handlers) and its
// behaviour while it waits for the user (keys, close confirmation, automatic start, folder
// browser, text buttons).
#include "engine/mainstu3.h"
#include "front/mainstu1.h"
#include "front/mainstu2.h"
#include "platform/platform.h"

namespace front {

using namespace toolkit;

// Set by the constructor and cleared by the destructor only while it still points to that object,
// so deleting another instance leaves it alone.
TInstF1* InstF1 = nullptr;

namespace {

TLabel* NewLabel(TForm* form, const char* name, int left, int top, int width, int height) {
  auto* label = new TLabel(form);
  label->Name = name;
  label->SetParent(form);
  label->SetBounds(left, top, width, height);
  return label;
}

TButton* NewButton(TForm* form, const char* name, int tabOrder, int left, int top, int width,
                   const char* caption) {
  auto* button = new TButton(form);
  button->Name = name;
  button->SetParent(form);
  button->TabOrder = tabOrder;
  button->SetBounds(left, top, width, 25);
  button->SetCaption(caption);
  return button;
}

// A bottom-line bevel 616 pixels wide from x = 8 spans the 632-pixel client width with 8 pixels
// left on each side.
TBevel* NewLine(TForm* form, const char* name, int top) {
  auto* bevel = new TBevel(form);
  bevel->Name = name;
  bevel->SetParent(form);
  bevel->Shape = TBevel::TShape::BottomLine;
  bevel->SetBounds(8, top, 616, 9);
  return bevel;
}

TFont Arial(int height, unsigned style = 0) {
  return TFont{"Arial", height, style, clWindowText, kRussianCharset};
}

}  // namespace

TInstF1::TInstF1(TComponent* owner, std::string programPath, const Product& product,
                 StartOptions options)
    : TForm(owner),
      programPath_(std::move(programPath)),
      product_(product),
      options_(std::move(options)) {
  InstF1 = this;
  // ---- Design ----
  Name = "InstF1";
  SetBorderStyle(TFormBorderStyle::Dialog);
  SetBorderIcons(biSystemMenu);
  SetClientSize(632, 248);
  Position = TPosition::DesktopCenter;
  SetColor(clBtnFace);
  SetFont(TFont{});  // "MS Sans Serif", 11
  KeyPreview = true;

  // Label2 is created first and so lies behind Label1, one pixel lower and two to the right; with
  // both transparent, its grey bold italic copy shows as the title's shadow.
  Label2 = NewLabel(this, "Label2", 22, 18, 594, 32);
  Label2->SetAutoSize(false);
  Label2->SetFont(TFont{"Arial", 27, fsBold | fsItalic, clGray, kRussianCharset});
  Label2->SetTransparent(true);
  Label1 = NewLabel(this, "Label1", 20, 17, 594, 32);
  Label1->SetAutoSize(false);
  Label1->SetFont(Arial(27, fsBold | fsItalic));
  Label1->SetTransparent(true);
  Label3 = NewLabel(this, "Label3", 20, 59, 605, 23);
  Label3->SetAutoSize(false);
  Label3->SetFont(Arial(19));
  Label4 = NewLabel(this, "Label4", 20, 97, 594, 19);
  Label4->SetAutoSize(false);
  Label4->SetFont(Arial(13));
  Label4->SetAlignment(TAlignment::RightJustify);
  Bevel1 = NewLine(this, "Bevel1", 127);
  Label5 = NewLabel(this, "Label5", 20, 156, 0, 13);  // sized to its text
  Bevel2 = NewLine(this, "Bevel2", 184);
  // Takes almost the same rectangle as Label4 (top 96 against 97), so the two overlap when both
  // hold text.
  Label6 = NewLabel(this, "Label6", 20, 96, 594, 19);
  Label6->SetAutoSize(false);
  Label6->SetFont(Arial(16));
  Label6->SetTransparent(true);

  Edit1 = new TEdit(this);
  Edit1->Name = "Edit1";
  Edit1->SetParent(this);
  Edit1->TabOrder = 0;
  Edit1->SetBounds(312, 153, 217, 21);
  Button1 = NewButton(this, "Button1", 1, 542, 151, 75, "Обзор...");
  Button2 = NewButton(this, "Button2", 2, 15, 208, 178, "Описание");
  // Button2Click passes the tag to ShowTextFile: 1 shows the description, 2 the licence, which
  // lets both buttons share one handler.
  Button2->Tag = 1;
  Button3 = NewButton(this, "Button3", 3, 207, 208, 178, "Лицензионное соглашение");
  Button3->Tag = 2;
  Button4 = NewButton(this, "Button4", 4, 424, 208, 89, "Установка");
  // As the default button that also takes the focus, it lets Enter start the install action
  // straight away.
  Button4->SetDefault(true);
  Button5 = NewButton(this, "Button5", 5, 528, 208, 89, "Выход");
  SetActiveControl(Button4);

  Timer1 = new TTimer(this);
  Timer1->Name = "Timer1";
  Timer1->SetEnabled(false);
  // Created disabled: FormShow enables it only when AutoRunSetting is on, and its first tick, 200
  // ms later, disables it again and starts the install.
  Timer1->SetInterval(200);

  OnShow = [this](TObject* s) { FormShow(s); };
  OnKeyPress = [this](TObject* s, char32_t& key) { FormKeyPress(s, key); };
  OnKeyDown = [this](TObject* s, uint16_t& key, unsigned shift) { FormKeyDown(s, key, shift); };
  OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
  OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
  Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  Button2->OnClick = [this](TObject* s) { Button2Click(s); };
  Button3->OnClick = [this](TObject* s) { Button2Click(s); };
  Button4->OnClick = [this](TObject* s) { Button4Click(s); };
  Button5->OnClick = [this](TObject* s) { Button5Click(s); };

  // Runs last, once every control and handler exists, because start-up fills the controls and
  // creates the other windows.
  FormCreate();
}

TInstF1::~TInstF1() {
  if (InstF1 == this) InstF1 = nullptr;
}

void TInstF1::FormShow(TObject*) {
  if (engine::Descriptor.AutoRunSetting) Timer1->SetEnabled(true);
}

void TInstF1::FormKeyPress(TObject*, char32_t& key) {
  // Escape goes through Close, so FormCloseQuery can still refuse during a run or ask for
  // confirmation.
  if (key == vkEscape) Close();
}

void TInstF1::FormKeyDown(TObject*, uint16_t& key, unsigned) {
  // F1 shows the description when its button is visible, otherwise the licence; when neither is
  // visible, it does nothing.
  if (key != vkF1) return;
  if (Button2->Visible()) {
    Button2Click(Button2);
  } else if (Button3->Visible()) {
    Button2Click(Button3);
  }
}

void TInstF1::FormCloseQuery(TObject*, bool& canClose) {
  // Nothing closes the program while a run goes on (the skip list it reads lives with this
  // window); the run ends the program itself.
  if (engine::InstF3 != nullptr && engine::InstF3->Running()) {
    canClose = false;
    return;
  }
  canClose = MessageDlg("Вы хотите выйти из программы,\r\nне выполнив установку " +
                            engine::Descriptor.ProductNounGen + "?",
                        MsgKind::Confirmation, mbYes | mbNo) == ModalResult::Yes;
}

void TInstF1::FormClose(TObject*, TCloseAction&) {
  // Drops the skip list once the close has been accepted; FormCloseQuery refuses a close while a
  // run still reads that list.
  engine::Descriptor.SkipList.reset();
}

void TInstF1::Timer1Timer(TObject*) {
  // Disabled before the install action starts, so a tick that arrives while that action's boxes or
  // windows are open cannot start a second run.
  Timer1->SetEnabled(false);
  Button4Click(Button4);
}

void TInstF1::Button1Click(TObject*) {
  // The browser opens at the folder in the field if it exists, and otherwise at ProgramFilesDir.
  const std::string start =
      platform::DirectoryExists(Edit1->Text()) ? Edit1->Text() : engine::Descriptor.ProgramFilesDir;
  const auto chosen = SelectDirectory("Выбор каталога", start);
  if (!chosen) return;
  // A long folder shows its end: the last folder name is the one the user just chose.
  Edit1->SetText(*chosen);
  Edit1->SetSelStart(static_cast<int>(chosen->size()));
}

void TInstF1::Button2Click(TObject* sender) {
  const auto* button = dynamic_cast<TControl*>(sender);
  // The tag is read from the sender; a sender that is no TControl, or a missing viewer, does
  // nothing.
  if (button != nullptr && InstF2 != nullptr) InstF2->ShowTextFile(button->Tag);
}

void TInstF1::Button5Click(TObject*) {
  // Close leads to FormCloseQuery, which asks for confirmation, so this button never ends the
  // program without it.
  Close();
}

}  // namespace front
