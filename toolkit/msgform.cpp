// The toolkit's own message box form and folder-selection dialog, built from ordinary
// controls so that both backends show the same thing.
#include "toolkit/msgform.h"

#include <algorithm>

#include "platform/platform.h"
#include "toolkit/backend.h"

namespace toolkit {

// Each of the four kinds has its own caption; the empty string after the switch is reached only
// for a value outside these cases.
std::string KindCaption(MsgKind kind) {
  switch (kind) {
    case MsgKind::Error:
      return "Ошибка";
    case MsgKind::Warning:
      return "Предупреждение";
    case MsgKind::Information:
      return "Информация";
    case MsgKind::Confirmation:
      return "Подтверждение";
  }
  return {};
}

// Takes a single button bit: zero or a combination of bits matches no case and gives an empty
// string.
std::string ButtonCaption(MsgButtons button) {
  switch (button) {
    case mbOK:
      return "OK";
    case mbYes:
      return "Да";
    case mbNo:
      return "Нет";
    case mbCancel:
      return "Отмена";
    case mbRetry:
      return "Повтор";
    case mbNext:
      return "Далее";
  }
  return {};
}

namespace {

// Links a button bit to the component name of the button made for it and the modal result that
// button ends the form with.
struct ButtonKind {
  MsgButtons bit;
  const char* name;
  ModalResult result;
};
// The order of this table is the left-to-right order of the buttons, so it also decides which
// button comes first and becomes the default.
constexpr ButtonKind kButtons[] = {
    {mbOK, "OK", ModalResult::OK},          {mbYes, "Yes", ModalResult::Yes},
    {mbNo, "No", ModalResult::No},          {mbCancel, "Cancel", ModalResult::Cancel},
    {mbRetry, "Retry", ModalResult::Retry}, {mbNext, "Next", ModalResult::Next},
};

// Message box metrics in pixels: margins round the content, gap between icon and text and
// between buttons, the usual button size.
constexpr int kMargin = 12, kGap = 10, kButtonGap = 8, kButtonWidth = 75, kButtonHeight = 25,
              kIconSize = 32;

}  // namespace

std::unique_ptr<TForm> CreateMessageForm(const std::string& text, const std::string& caption,
                                         MsgKind icon, unsigned buttons) {
  // Only these six bits make buttons, so a set with none of them would give a box that cannot be
  // answered; it gets a lone OK button instead.
  if ((buttons & (mbOK | mbYes | mbNo | mbCancel | mbRetry | mbNext)) == 0) buttons = mbOK;
  auto form = std::make_unique<TForm>(nullptr);
  form->Name = "MessageForm";
  form->SetCaption(caption);
  form->SetBorderStyle(TFormBorderStyle::Dialog);
  form->SetBorderIcons(biSystemMenu);
  form->Position = TPosition::ScreenCenter;

  auto& backend = detail::CurrentBackend();
  const TFont font = form->Font();
  // The text wraps at half the screen width, like the system's boxes.
  const int maxTextWidth = std::max(backend.ScreenRect().Width() / 2, 200);
  // The widest explicit line, measured unwrapped: "\r\n" counts as one break and a lone '\r' or
  // '\n' as one each, so "ab\r\ncd" is measured as "ab" and "cd".
  int textWidth = 0;
  {
    std::string line;
    auto measure = [&] { textWidth = std::max(textWidth, backend.TextExtent(font, line).cx); };
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' || text[i] == '\n') {
        measure();
        line.clear();
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        line += text[i];
      }
    }
    // Measures the last line, which ends without a break, or the whole text when it has no breaks.
    measure();
  }
  // One pixel of slack, then the half-screen limit; lines longer than that wrap, and
  // WrappedTextHeight gives the height of the wrapped text at this width.
  textWidth = std::min(textWidth + 1, maxTextWidth);
  const int textHeight = backend.WrappedTextHeight(font, text, textWidth);

  auto* iconView = new TIconView(form.get());
  iconView->Name = "Icon";
  iconView->Kind = icon;
  iconView->SetParent(form.get());
  iconView->SetBounds(kMargin, kMargin, kIconSize, kIconSize);

  auto* message = new TStaticText(form.get());
  message->Name = "Message";
  message->SetParent(form.get());
  message->SetAutoSize(false);
  message->SetWordWrap(true);
  message->SetCaption(text);
  // 12 + 32 + 10 = 54 pixels: the text starts right of the icon.
  const int textLeft = kMargin + kIconSize + kGap;
  message->SetBounds(textLeft, kMargin, textWidth, textHeight);

  std::vector<const ButtonKind*> chosen;
  for (const ButtonKind& b : kButtons)
    if (buttons & b.bit) chosen.push_back(&b);
  // Every button gets the same width: the widest caption plus 16, but never less than 75.
  int buttonWidth = kButtonWidth;
  for (const ButtonKind* b : chosen)
    buttonWidth = std::max(buttonWidth, backend.TextExtent(font, ButtonCaption(b->bit)).cx + 16);
  const int rowWidth = static_cast<int>(chosen.size()) * (buttonWidth + kButtonGap) - kButtonGap;

  // The wider of the text area and the button row decides the client width.
  const int clientWidth = std::max(textLeft + textWidth + kMargin, rowWidth + 2 * kMargin);
  // The buttons sit one margin below whichever is taller, the icon or the text.
  const int buttonTop = kMargin + std::max(kIconSize, textHeight) + kMargin;
  form->SetClientSize(clientWidth, buttonTop + kButtonHeight + kMargin);

  // The button Esc presses: Cancel when present, else No, else OK only when OK is the sole bit.
  // OK+Yes, for example, gives no cancel button.
  MsgButtons cancelBit = (buttons & mbCancel) ? mbCancel
                         : (buttons & mbNo)   ? mbNo
                         : (buttons == mbOK)  ? mbOK
                                              : MsgButtons(0);
  // Starts the row so that it is centred.
  int x = (clientWidth - rowWidth) / 2;
  for (size_t i = 0; i < chosen.size(); ++i) {
    auto* button = new TButton(form.get());
    button->Name = chosen[i]->name;
    button->SetParent(form.get());
    button->SetCaption(ButtonCaption(chosen[i]->bit));
    button->SetBounds(x, buttonTop, buttonWidth, kButtonHeight);
    button->TabOrder = static_cast<int>(i);
    button->ModalResultValue = chosen[i]->result;
    // The leftmost button answers Enter and has the focus when the box opens.
    button->SetDefault(i == 0);
    button->Cancel = chosen[i]->bit == cancelBit;
    if (i == 0) form->SetActiveControl(button);
    x += buttonWidth + kButtonGap;
  }
  return form;
}

// ---------------------------------------------------------------------------------------
// Folder-selection dialog
// ---------------------------------------------------------------------------------------

namespace {

// The parent folder of a Windows path ("C:\A\B" -> "C:\A", "C:\A" -> "C:"), or empty at a
// drive root.
std::string ParentFolder(const std::string& path) {
  // "C:" has no backslash and gives empty, which ends the walks up the path in the constructor and
  // OpenFolder.
  const size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // An empty folder yields the name alone.
  return folder.empty() ? name : folder + "\\" + name;
}

// A path that starts with a letter and a colon; OKClick treats any other typed text as relative to
// the current folder.
bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Strips bytes up to the space character at both ends; bytes of multi-byte UTF-8 characters are
// 0x80 or above and stay.
std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// The form owns and parents the label; only its position is set.
TLabel* AddLabel(TForm* form, const char* text, int left, int top) {
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetCaption(text);
  label->SetLeft(left);
  label->SetTop(top);
  return label;
}

}  // namespace

TSelectDirForm::TSelectDirForm(TComponent* owner, const std::string& caption,
                               const std::string& startDir)
    : TForm(owner) {
  Name = "SelectDirForm";
  SetCaption(caption);
  SetBorderStyle(TFormBorderStyle::Dialog);
  SetBorderIcons(biSystemMenu);
  Position = TPosition::ScreenCenter;
  SetClientSize(425, 278);

  AddLabel(this, "Имя каталога:", 8, 8);
  DirEdit = new TEdit(this);
  DirEdit->Name = "DirEdit";
  DirEdit->SetParent(this);
  DirEdit->SetBounds(8, 24, 409, 21);
  DirEdit->TabOrder = 0;

  AddLabel(this, "Каталоги:", 8, 52);
  DirList = new TListBox(this);
  DirList->Name = "DirList";
  DirList->SetParent(this);
  DirList->SetBounds(8, 68, 200, 150);
  DirList->TabOrder = 1;
  // The items show indented names only, so the index goes through dirPaths_ to reach the full
  // path.
  DirList->OnDblClick = [this](TObject*) {
    const int i = DirList->ItemIndex();
    if (i >= 0 && i < static_cast<int>(dirPaths_.size())) OpenFolder(dirPaths_[i]);
  };

  AddLabel(this, "Файлы:", 216, 52);
  FileList = new TListBox(this);
  FileList->Name = "FileList";
  FileList->SetParent(this);
  FileList->SetBounds(216, 68, 201, 150);
  FileList->TabOrder = 2;
  // The file list only shows the folder's files; it cannot be used.
  FileList->SetEnabled(false);

  AddLabel(this, "Диски:", 8, 224);
  DriveCombo = new TComboBox(this);
  DriveCombo->Name = "DriveCombo";
  DriveCombo->SetParent(this);
  DriveCombo->SetBounds(8, 240, 200, 21);
  DriveCombo->TabOrder = 3;
  std::vector<std::string> drives;
  // Items take the form "C:", the form OpenFolder and the drive matching in OpenFolder expect.
  for (char letter : platform::DriveLetters()) drives.push_back(std::string(1, letter) + ":");
  DriveCombo->SetItems(drives);
  DriveCombo->OnChange = [this](TObject*) {
    const int i = DriveCombo->ItemIndex();
    // Opens the drive's root as "C:", whose chain has just that one item.
    if (i >= 0) OpenFolder(DriveCombo->Items()[i]);
  };

  OKButton = new TButton(this);
  OKButton->Name = "OKButton";
  OKButton->SetParent(this);
  OKButton->SetCaption("OK");
  OKButton->SetBounds(262, 240, 75, 25);
  OKButton->TabOrder = 4;
  OKButton->SetDefault(true);
  OKButton->OnClick = [this](TObject*) { OKClick(); };

  CancelBtn = new TButton(this);
  CancelBtn->Name = "CancelButton";
  CancelBtn->SetParent(this);
  CancelBtn->SetCaption("Отмена");
  CancelBtn->SetBounds(342, 240, 75, 25);
  CancelBtn->TabOrder = 5;
  CancelBtn->Cancel = true;
  CancelBtn->ModalResultValue = ModalResult::Cancel;

  // Start in the given folder, or in the nearest existing folder above it.
  std::string start = startDir;
  while (!start.empty() && !platform::DirectoryExists(start)) start = ParentFolder(start);
  // When no ancestor of startDir exists (or startDir is empty), the current directory is used.
  if (start.empty()) start = platform::CurrentDirectory();
  OpenFolder(start);
  SetActiveControl(DirEdit);
}

void TSelectDirForm::OpenFolder(std::string folder) {
  // Stored first: OKClick resolves typed relative names against it.
  currentFolder_ = folder;
  DirList->ClearItems();
  FileList->ClearItems();
  dirPaths_.clear();
  // The path down to the folder, one item per level, indented by depth.
  std::vector<std::string> chain;
  // "C:\A\B" yields "C:\A\B", "C:\A", "C:"; reversed, the root comes first.
  for (std::string p = folder; !p.empty(); p = ParentFolder(p)) chain.push_back(p);
  std::reverse(chain.begin(), chain.end());
  int depth = 0;
  for (const std::string& p : chain) {
    const size_t slash = p.find_last_of('\\');
    // Items for "C:\A\B" are "C:\", "  A" and "    B": the root gets its backslash, and each
    // deeper item is indented by two more spaces.
    const std::string name = depth == 0 ? p + "\\" : p.substr(slash + 1);
    DirList->AddItem(std::string(depth * 2, ' ') + name);
    dirPaths_.push_back(p);
    ++depth;
  }
  // Selects the current folder, the last item of the chain.
  DirList->SetItemIndex(static_cast<int>(dirPaths_.size()) - 1);
  // When the folder cannot be listed, the lists show only the chain. Sub-folders are indented one
  // level deeper than the current folder.
  if (auto entries = platform::ListDirectory(folder)) {
    std::vector<std::string> dirs, files;
    for (const auto& e : *entries)
      ((e.attributes & platform::kAttrDirectory) ? dirs : files).push_back(e.name);
    auto byName = [](const std::string& a, const std::string& b) {
      return platform::AnsiCompareText(a, b) < 0;
    };
    std::sort(dirs.begin(), dirs.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    for (const std::string& d : dirs) {
      DirList->AddItem(std::string(depth * 2, ' ') + d);
      dirPaths_.push_back(JoinPath(folder, d));
    }
    for (const std::string& f : files) FileList->AddItem(f);
  }
  // A drive root "C:" is shown as "C:\".
  DirEdit->SetText(folder.size() == 2 ? folder + "\\" : folder);
  // Selects the drive whose item matches the first two characters of the folder, ignoring case.
  for (size_t i = 0; i < DriveCombo->Items().size(); ++i)
    if (!folder.empty() && platform::AnsiSameText(DriveCombo->Items()[i], folder.substr(0, 2)))
      DriveCombo->SetItemIndex(static_cast<int>(i));
}

void TSelectDirForm::OKClick() {
  std::string folder = Trimmed(DirEdit->Text());
  // An empty field does nothing: the dialog stays open.
  if (folder.empty()) return;
  // A trailing backslash goes, except on a bare "C:" or shorter; "C:\" becomes "C:", and "C:\A\"
  // becomes "C:\A".
  if (folder.size() > 2 && folder.back() == '\\') folder.pop_back();
  // "Sub" typed while in "C:\A" becomes "C:\A\Sub".
  if (!HasDrive(folder)) folder = JoinPath(currentFolder_, folder);
  // Asks only about a folder that does not exist; any answer but Yes keeps the dialog open.
  if (!platform::DirectoryExists(folder) &&
      MessageDlg("Указанный каталог не существует. Создать его?", MsgKind::Confirmation,
                 mbYes | mbNo) != ModalResult::Yes)
    return;
  // Stores the folder and ends the modal run with OK; the folder is not created.
  directory_ = folder;
  SetModalResult(ModalResult::OK);
}

}  // namespace toolkit
