// The text viewer: its design, its handlers and the showing of a text file.
#include "engine/descriptor.h"
#include "front/mainstu2.h"
#include "front/reflow.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "toolkit/exceptions.h"

namespace front {

using engine::Descriptor;
using namespace toolkit;

// The constructor sets this pointer; the destructor clears it only if it still points at that
// window.
TInstF2* InstF2 = nullptr;

TInstF2::TInstF2(TComponent* owner) : TForm(owner) {
  InstF2 = this;
  // ---- Design ----
  Name = "InstF2";
  SetBorderStyle(TFormBorderStyle::Sizeable);
  SetBorderIcons(biSystemMenu | biMaximize);
  SetBounds(0, 0, 696, 490);
  MinWidth = 300;
  MinHeight = 300;
  Position = TPosition::ScreenCenter;
  SetFont(TFont{});  // "MS Sans Serif", 11
  KeyPreview = true;

  Panel1 = new TPanel(this);
  Panel1->Name = "Panel1";
  Panel1->SetParent(this);
  // The 46-pixel panel at the bottom holds the OK button; the memo, aligned to the client area,
  // fills the rest.
  Panel1->SetHeight(46);
  Panel1->SetAlign(TAlign::Bottom);
  Panel1->SetBevelOuter(TPanel::TBevelCut::None);

  Button1 = new TButton(this);
  Button1->Name = "Button1";
  Button1->SetParent(Panel1);
  // The button's right edge is 600 + 75 = 675 inside a 696-wide window; the right anchor keeps
  // that margin when the window is resized.
  Button1->SetBounds(600, 12, 75, 25);
  Button1->SetAnchors(akTop | akRight);
  Button1->SetCaption("OK");
  Button1->SetDefault(true);
  Button1->ModalResultValue = ModalResult::OK;

  Memo1 = new TMemo(this);
  Memo1->Name = "Memo1";
  Memo1->SetParent(this);
  Memo1->SetAlign(TAlign::Client);
  Memo1->ReadOnly = true;
  Memo1->ScrollBars = TMemo::TScrollStyle::Vertical;
  Memo1->WordWrap = true;
  Memo1->WantReturns = false;

  OnShow = [this](TObject* s) { FormShow(s); };
  OnKeyPress = [this](TObject* s, char32_t& key) { FormKeyPress(s, key); };
}

TInstF2::~TInstF2() {
  if (InstF2 == this) InstF2 = nullptr;
}

// The caret goes to the start, so the text opens at its top.
void TInstF2::FormShow(TObject*) {
  Memo1->SetFocus();
  Memo1->SetSelStart(0);
}

// KeyPreview, set in the constructor, lets the form receive Esc even while the memo has focus.
void TInstF2::FormKeyPress(TObject*, char32_t& key) {
  if (key == vkEscape) Close();
}

namespace {

// The file's bytes, at most `limit` of them; *cut tells whether there were more.
std::string ReadBeginning(const std::string& path, int64_t limit, bool* cut) {
  auto file = platform::File::Open(path, platform::File::Mode::Read);
  if (file == nullptr) throw EInOutError("Не удается открыть файл \"" + path + "\".");
  // One byte beyond the limit is read, so a longer file can be detected. With a limit of 4, a
  // 10-byte file gives 5 bytes, which sets cut and is trimmed to 4; a file of exactly 4 bytes is
  // not cut.
  std::string bytes(static_cast<size_t>(limit) + 1, '\0');
  int64_t got = 0;
  while (got < limit + 1) {
    const int64_t n = file->Read(bytes.data() + got, limit + 1 - got);
    if (n < 0) throw EInOutError("Ошибка чтения файла \"" + path + "\".");
    if (n == 0) break;
    got += n;
  }
  *cut = got > limit;
  bytes.resize(static_cast<size_t>(std::min(got, limit)));
  return bytes;
}

}  // namespace

// Kind 1 is readme.txt and kind 2 is license.txt; any other kind, or a missing file, shows
// nothing.
void TInstF2::ShowTextFile(int32_t kind) {
  std::string name;
  if (kind == 1) {
    SetCaption("Описание " + Descriptor.ProductNounGen + " [файл readme.txt]");
    name = "readme.txt";
  } else if (kind == 2) {
    SetCaption("Лицензионное соглашение [файл license.txt]");
    name = "license.txt";
  } else {
    return;
  }
  const std::string path = winpath::Join(Descriptor.SourceDir, name);
  if (!platform::FileExists(path)) return;
  Memo1->Clear();
  bool cut = false;
  std::string bytes = ReadBeginning(path, kMaxTextFileBytes, &cut);
  // A NUL would end the text in a window; it stands for nothing readable anyway.
  for (char& c : bytes)
    if (c == '\0') c = ' ';
  // The bytes are taken as Windows-1251 and converted to UTF-8, then split into lines and joined
  // into paragraphs.
  std::vector<std::string> lines = ReflowLines(SplitTextLines(platform::Cp1251ToUtf8(bytes)));
  if (cut) {
    lines.emplace_back();
    // The size in the note is kMaxTextFileBytes / 1024 with integer division, which gives whole
    // kilobytes.
    lines.push_back("(Показано только начало файла " + name + ": его размер больше " +
                    std::to_string(kMaxTextFileBytes / 1024) + " КБ.)");
  }
  Memo1->SetLines(std::move(lines));
  ShowModal();
}

}  // namespace front
