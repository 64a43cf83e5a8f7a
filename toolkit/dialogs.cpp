// The dialog functions of dialogs.h: each goes to the active backend; the cursor state and
// message processing are kept here for both backends.
#include "toolkit/dialogs.h"

#include "toolkit/backend.h"
#include "toolkit/forms.h"
#include "toolkit/screen.h"

namespace toolkit {

namespace {
Cursor g_cursor = Cursor::Default;
}

ModalResult MessageDlg(const std::string& text, MsgKind kind, unsigned buttons) {
  return detail::CurrentBackend().MessageDlg(text, kind, buttons);
}

ModalResult MessageBox(const std::string& text, const std::string& caption, PlainButtons buttons) {
  return detail::CurrentBackend().MessageBox(text, caption, buttons);
}

std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                          const std::string& initialDir) {
  return detail::CurrentBackend().OpenFileDialog(title, filter, initialDir);
}

std::optional<std::string> BrowseForFolder(const std::string& caption, const std::string& startDir,
                                           bool allowCreate) {
  return detail::CurrentBackend().BrowseForFolder(caption, startDir, allowCreate);
}

std::optional<std::string> SelectDirectory(const std::string& caption,
                                           const std::string& startDir) {
  return detail::CurrentBackend().SelectDirectory(caption, startDir);
}

void SetCursor(Cursor cursor) {
  g_cursor = cursor;
  detail::CurrentBackend().SetCursor(cursor);
}

Cursor GetCursor() {
  return g_cursor;
}

void ProcessMessages() {
  Application->ProcessMessages();
}

bool SaveScreenImage(const std::string& bmpPath) {
  return detail::CurrentBackend().SaveScreenImage(bmpPath);
}

}  // namespace toolkit
