// The toolkit's own message box and folder-selection dialog, built as ordinary forms.
//
// The Win32 backend shows these (the system's message box cannot carry the Russian button
// texts); the headless backend answers boxes from its queue instead, but tests build these
// forms headless too, to check their layout and buttons.
#pragma once

#include <memory>
#include <string>

#include "toolkit/forms.h"

namespace toolkit {

// The caption of a box of the given kind: "Ошибка", "Предупреждение", "Информация",
// "Подтверждение".
std::string KindCaption(MsgKind kind);
// The text of a button: "OK", "Да", "Нет", "Отмена", "Повтор", "Далее".
std::string ButtonCaption(MsgButtons button);

// A message box form: icon, text (explicit line breaks and word wrap), one button per bit
// of `buttons` in the order OK, Да, Нет, Отмена, Повтор, Далее, centred at the bottom.
// The first button is the default one (Enter); Esc presses "Отмена", else "Нет", else a
// lone "OK"; the close box answers Cancel. An empty set gives an "OK" button.
std::unique_ptr<TForm> CreateMessageForm(const std::string& text, const std::string& caption,
                                         MsgKind icon, unsigned buttons);

// The folder-selection dialog of the setup: folder-name field, folder list (the path down
// to the current folder, then its sub-folders), file list, drive list, "OK" and "Отмена".
// Double-clicking a folder opens it; choosing a drive opens its root. "OK" with a folder that
// does not exist asks "Указанный каталог не существует. Создать его?" (Да / Нет); "Нет"
// keeps the dialog open, "Да" accepts the folder. Nothing is created.
class TSelectDirForm : public TForm {
 public:
  TSelectDirForm(TComponent* owner, const std::string& caption, const std::string& startDir);
  // The folder chosen (the folder-name field as confirmed).
  const std::string& Directory() const { return directory_; }
  // Opens a folder: fills the lists and the field.
  void OpenFolder(std::string folder);  // by value: callers pass items of the lists it refills

  TEdit* DirEdit;
  TListBox* DirList;
  TListBox* FileList;
  TComboBox* DriveCombo;
  TButton* OKButton;
  TButton* CancelBtn;

 private:
  void OKClick();
  std::string directory_;
  std::string currentFolder_;          // the folder the lists show; typed relative names start here
  std::vector<std::string> dirPaths_;  // the folder each DirList item opens
};

}  // namespace toolkit
