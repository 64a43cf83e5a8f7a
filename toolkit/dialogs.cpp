// The dialog functions of dialogs.h: each goes to the active backend; the cursor state and
// message processing are kept here for both backends.
#include "toolkit/dialogs.h"

#include "toolkit/backend.h"
#include "toolkit/forms.h"
#include "toolkit/msgform.h"
#include "toolkit/screen.h"

namespace toolkit {

namespace {
Cursor g_cursor = Cursor::Default;
BoxAnswerer g_answerer;
BoxObserver g_observer;

// The box goes to the answerer when there is one, else to the backend; the observer sees
// it either way.
ModalResult Ask(const BoxQuestion& box, const std::function<ModalResult()>& show) {
  // When an answerer is set, the show lambda never runs, so the backend never shows the box;
  // otherwise the backend's answer is used.
  const ModalResult answer = g_answerer ? g_answerer(box) : show();
  // The observer runs after the answer is known, so it sees the same box and result whether the
  // box was answered or shown.
  if (g_observer) g_observer(box, answer);
  return answer;
}

}  // namespace

ModalResult MessageDlg(const std::string& text, MsgKind kind, unsigned buttons) {
  // The box's caption comes from KindCaption(kind), so the answerer and observer see the same
  // caption as a shown box.
  return Ask({KindCaption(kind), text, kind, buttons},
             [&] { return detail::CurrentBackend().MessageDlg(text, kind, buttons); });
}

ModalResult MessageBox(const std::string& text, const std::string& caption, PlainButtons buttons) {
  // A plain box's buttons are turned into MsgButtons bits: OKCancel gives mbOK | mbCancel (9), and
  // YesNo falls to the last branch, giving mbYes | mbNo (6).
  const unsigned bits = buttons == PlainButtons::OK         ? mbOK
                        : buttons == PlainButtons::OKCancel ? mbOK | mbCancel
                                                            : mbYes | mbNo;
  // A nullopt kind marks a plain box, and the caption is the caller's own.
  return Ask({caption, text, std::nullopt, bits},
             [&] { return detail::CurrentBackend().MessageBox(text, caption, buttons); });
}

void SetBoxAnswerer(BoxAnswerer answerer) {
  // Passing an empty function makes Ask show boxes through the backend again.
  g_answerer = std::move(answerer);
}

void SetBoxObserver(BoxObserver observer) {
  g_observer = std::move(observer);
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
  // The cursor is stored before the backend is told, so GetCursor returns it under either backend
  // without asking the backend.
  g_cursor = cursor;
  detail::CurrentBackend().SetCursor(cursor);
}

Cursor GetCursor() {
  return g_cursor;
}

void ProcessMessages() {
  // This goes to the Application object, not to the backend.
  Application->ProcessMessages();
}

bool SaveScreenImage(const std::string& bmpPath) {
  return detail::CurrentBackend().SaveScreenImage(bmpPath);
}

}  // namespace toolkit
