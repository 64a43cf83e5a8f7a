// Message boxes and dialogs through the headless driver: answers from the queue, the
// failure on a box nobody expected, the box handler of console programs, and the
// folder-selection dialog's confirmation for a folder that does not exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "toolkit/headless/driver.h"
#include "toolkit/msgform.h"

namespace toolkit {
namespace {

namespace hl = headless;

// Resetting the driver before and after each test keeps queued expectations, recorded boxes and
// handlers from reaching the next test.
class BoxesTest : public ::testing::Test {
 protected:
  void SetUp() override { hl::Reset(); }
  void TearDown() override { hl::Reset(); }
};

// Expectations are consumed in the order queued, so the same text shown twice gets Retry the first
// time and Next the second.
TEST_F(BoxesTest, ExpectedBoxesAreAnsweredInOrderAndRecorded) {
  hl::ExpectBox(MsgKind::Warning, "Файл занят.", ModalResult::Retry);
  hl::ExpectBox(MsgKind::Warning, "Файл занят.", ModalResult::Next);
  hl::ExpectBox("File Exists Alert", "Replace existing file a.txt?", ModalResult::No);
  EXPECT_EQ(MessageDlg("Файл занят.", MsgKind::Warning, mbRetry | mbNext), ModalResult::Retry);
  EXPECT_EQ(MessageDlg("Файл занят.", MsgKind::Warning, mbRetry | mbNext), ModalResult::Next);
  EXPECT_EQ(MessageBox("Replace existing file a.txt?", "File Exists Alert", PlainButtons::YesNo),
            ModalResult::No);
  EXPECT_TRUE(hl::UnmetExpectations().empty());
  ASSERT_EQ(hl::ShownBoxes().size(), 3u);
  // MessageDlg takes its caption from the kind, while MessageBox with YesNo is recorded with the
  // buttons mbYes | mbNo.
  EXPECT_EQ(hl::ShownBoxes()[0].caption, "Предупреждение");
  EXPECT_EQ(hl::ShownBoxes()[0].buttons, unsigned(mbRetry | mbNext));
  EXPECT_EQ(hl::ShownBoxes()[2].buttons, unsigned(mbYes | mbNo));
}

// Each kind is expected, shown and checked in turn; the last recorded box is the one just shown.
TEST_F(BoxesTest, KindsGiveTheRussianCaptions) {
  const std::pair<MsgKind, const char*> kinds[] = {{MsgKind::Error, "Ошибка"},
                                                   {MsgKind::Warning, "Предупреждение"},
                                                   {MsgKind::Information, "Информация"},
                                                   {MsgKind::Confirmation, "Подтверждение"}};
  for (auto [kind, caption] : kinds) {
    SCOPED_TRACE(caption);
    hl::ExpectBox(kind, "t", ModalResult::OK);
    MessageDlg("t", kind, mbOK);
    EXPECT_EQ(hl::ShownBoxes().back().caption, caption);
  }
}

// Each case queues its expectations, then shows something that does not match them. The show must
// throw hl::TestFailure whose text names the mismatch: the shown text, the wrong kind's caption,
// or the dialog's title.
TEST_F(BoxesTest, BoxesThatDoNotMatchFailWithTheirText) {
  struct Case {
    const char* name;
    std::function<void()> expect;
    std::function<void()> show;
    const char* mentioned;
  };
  const Case cases[] = {
      {"nothing expected", [] {},
       [] { MessageDlg("Не найден файл setup.dat.", MsgKind::Error, mbOK); },
       "Не найден файл setup.dat."},
      {"other text", [] { hl::ExpectBox(MsgKind::Error, "A", ModalResult::OK); },
       [] { MessageDlg("B", MsgKind::Error, mbOK); }, "B"},
      {"other kind", [] { hl::ExpectBox(MsgKind::Error, "A", ModalResult::OK); },
       [] { MessageDlg("A", MsgKind::Warning, mbOK); }, "Предупреждение"},
      {"answer that is no button of the box",
       [] { hl::ExpectBox(MsgKind::Error, "A", ModalResult::Yes); },
       [] { MessageDlg("A", MsgKind::Error, mbOK); }, "A"},
      {"dialog instead of a box", [] { hl::ExpectBox(MsgKind::Error, "A", ModalResult::OK); },
       [] { OpenFileDialog("Open a Zip File", "Zip Files (*.ZIP)|*.zip", "C:"); },
       "Open a Zip File"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset inside the loop drops the expectation a failing case leaves queued, so it cannot
    // meet the next case's box.
    hl::Reset();
    c.expect();
    try {
      c.show();
      // Reached only when the show returned instead of throwing.
      ADD_FAILURE() << "no failure";
    } catch (const hl::TestFailure& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentioned), std::string::npos) << e.what();
    }
  }
}

// The click handler's unexpected box throws hl::TestFailure, which must come out of
// Application->Run rather than being shown as an error box by the application's handler.
TEST_F(BoxesTest, UnexpectedBoxInsideAnEventHandlerIsNotSwallowed) {
  // The application's error handler shows ordinary errors; a test failure goes through it.
  TForm* form = Application->CreateForm<TForm>();
  auto* button = new TButton(form);
  button->SetParent(form);
  button->OnClick = [](TObject*) {
    MessageDlg("Вы хотите выйти?", MsgKind::Confirmation, mbYes | mbNo);
  };
  form->Show();
  hl::WhenIdle([&] { hl::Click(*button); });
  EXPECT_THROW(Application->Run(), hl::TestFailure);
}

// Cancel is accepted as an answer although the box offers only Retry and Next, because it stands
// for closing the box.
TEST_F(BoxesTest, ClosingABoxAnswersCancel) {
  hl::ExpectBox(MsgKind::Warning, "x", ModalResult::Cancel);
  EXPECT_EQ(MessageDlg("x", MsgKind::Warning, mbRetry | mbNext), ModalResult::Cancel);
}

// After Terminate, boxes answer Cancel and the folder dialog answers nullopt, without consuming
// expectations. Both are still recorded, which is why two boxes are counted and one expectation
// stays unmet.
TEST_F(BoxesTest, BoxesOfAnEndingApplicationCloseWithCancel) {
  hl::ExpectBox(MsgKind::Information, "Установка завершена.", ModalResult::OK);
  Application->Terminate();
  EXPECT_EQ(MessageDlg("Установка завершена.", MsgKind::Information, mbOK), ModalResult::Cancel);
  EXPECT_EQ(SelectDirectory("Выбор каталога", "C:"), std::nullopt);
  EXPECT_EQ(hl::ShownBoxes().size(), 2u);
  EXPECT_EQ(hl::UnmetExpectations().size(), 1u)
      << "the expectation is left for a box that can be answered";
}

// The handler takes the place of expectations for every box and dialog. For the open-file dialog,
// the text it receives is the start folder, "C:\", as the recorded texts show.
TEST_F(BoxesTest, BoxHandlerAnswersEveryBox) {
  std::vector<std::string> texts;
  hl::SetBoxHandler([&](const hl::BoxInfo& box) -> hl::BoxAnswer {
    texts.push_back(box.text);
    if (box.type == hl::BoxType::OpenFile) return hl::BoxAnswer::Path("C:\\a.zip");
    return ModalResult::No;
  });
  EXPECT_EQ(MessageBox("Replace existing file x?", "File Exists Alert", PlainButtons::YesNo),
            ModalResult::No);
  EXPECT_EQ(OpenFileDialog("Open a Zip File", "All Files (*.*)|*.*", "C:\\"),
            std::optional<std::string>("C:\\a.zip"));
  EXPECT_EQ(texts, (std::vector<std::string>{"Replace existing file x?", "C:\\"}));
}

// A run that nobody watches: the answerer answers message boxes and plain boxes alike
// without showing them; the observer sees every box with its answer, shown or answered.
TEST_F(BoxesTest, AnswererAndObserverSeeEveryBox) {
  // Each entry is caption|text|buttons|kind-or-plain|answer, the answer being static_cast<int>, so
  // the expected strings fix OK, Next and Yes at 1, 8 and 6.
  std::vector<std::string> seen;
  SetBoxObserver([&](const BoxQuestion& box, ModalResult answer) {
    seen.push_back(box.caption + "|" + box.text + "|" + std::to_string(box.buttons) + "|" +
                   (box.kind ? "kind" : "plain") + "|" + std::to_string(static_cast<int>(answer)));
  });
  // Shown: the driver's expectations answer.
  hl::ExpectBox(MsgKind::Error, "Ошибка.", ModalResult::OK);
  EXPECT_EQ(MessageDlg("Ошибка.", MsgKind::Error, mbOK), ModalResult::OK);
  // Answered: nothing is shown, so no expectation is needed.
  SetBoxAnswerer([](const BoxQuestion& box) {
    // Boxes offering Next get Next, and every other box gets Yes.
    return box.buttons & mbNext ? ModalResult::Next : ModalResult::Yes;
  });
  EXPECT_EQ(MessageDlg("Файл занят.", MsgKind::Warning, mbRetry | mbNext), ModalResult::Next);
  EXPECT_EQ(MessageBox("Replace existing file x?", "File Exists Alert", PlainButtons::YesNo),
            ModalResult::Yes);
  // Only the first box, answered by the driver's expectation, counts as shown. The two answered by
  // the answerer do not.
  EXPECT_EQ(hl::ShownBoxes().size(), 1u);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Ошибка|Ошибка.|" + std::to_string(mbOK) + "|kind|1",
                      "Предупреждение|Файл занят.|" + std::to_string(mbRetry | mbNext) + "|kind|8",
                      "File Exists Alert|Replace existing file x?|" + std::to_string(mbYes | mbNo) +
                          "|plain|6",
                  }));
}

TEST_F(BoxesTest, DialogAnswersAndCancellation) {
  // Expecting a dialog with nullopt stands for cancelling it, so OpenFileDialog returns nullopt.
  hl::ExpectDialog(hl::BoxType::OpenFile, std::nullopt);
  hl::ExpectDialog(hl::BoxType::BrowseFolder, "C:\\Dest");
  EXPECT_EQ(OpenFileDialog("Open a Zip File", "All Files (*.*)|*.*", "C:\\"), std::nullopt);
  EXPECT_EQ(BrowseForFolder("Destination", "C:\\", true), std::optional<std::string>("C:\\Dest"));
  // The third argument of BrowseForFolder is recorded on the shown dialog as allowCreate.
  EXPECT_TRUE(hl::ShownBoxes().back().allowCreate);
}

TEST_F(BoxesTest, CursorIsKept) {
  // The cursor set is reported both by GetCursor and by the driver.
  SetCursor(Cursor::HourGlass);
  EXPECT_EQ(GetCursor(), Cursor::HourGlass);
  EXPECT_EQ(hl::CurrentCursor(), Cursor::HourGlass);
  SetCursor(Cursor::Default);
  EXPECT_EQ(GetCursor(), Cursor::Default);
}

// A scratch folder on the host, seen through its Windows path (drive Z:).
class FolderDialogTest : public BoxesTest {
 protected:
  void SetUp() override {
    BoxesTest::SetUp();
    // The folder name carries the random seed and the test's name, so different tests and seeds
    // use different folders. remove_all first clears anything a previous run left behind.
    host_ =
        std::filesystem::temp_directory_path() /
        ("toolkit_selectdir_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(host_);
    std::filesystem::create_directories(host_ / "Program Files" / "LM4");
    std::filesystem::create_directories(host_ / "Program Files" / "Other");
    std::ofstream(host_ / "Program Files" / "readme.txt") << "text";
    // The tests address the folder only through this Windows form of its host path.
    root_ = platform::HostToWindowsPath(host_.string());
  }
  void TearDown() override {
    std::filesystem::remove_all(host_);
    BoxesTest::TearDown();
  }
  std::filesystem::path host_;
  std::string root_;
};

// The No answer to the create question returns to the dialog, which is why it is expected twice.
// After Yes the missing path is returned, but it is never created.
TEST_F(FolderDialogTest, MissingFolderAsksAndNoKeepsTheDialogOpen) {
  const std::string missing = root_ + "\\Program Files\\New";
  const std::string question = "Указанный каталог не существует. Создать его?";
  hl::ExpectDialog(hl::BoxType::SelectDirectory, missing);
  hl::ExpectBox(MsgKind::Confirmation, question, ModalResult::No);
  hl::ExpectDialog(hl::BoxType::SelectDirectory, missing);
  hl::ExpectBox(MsgKind::Confirmation, question, ModalResult::Yes);
  EXPECT_EQ(SelectDirectory("Выбор каталога", root_), std::optional<std::string>(missing));
  EXPECT_FALSE(platform::DirectoryExists(missing)) << "the dialog creates nothing";

  hl::ExpectDialog(hl::BoxType::SelectDirectory, root_ + "\\Program Files\\LM4");
  EXPECT_EQ(SelectDirectory("Выбор каталога", root_),
            std::optional<std::string>(root_ + "\\Program Files\\LM4"));
  hl::ExpectDialog(hl::BoxType::SelectDirectory, std::nullopt);
  EXPECT_EQ(SelectDirectory("Выбор каталога", root_), std::nullopt);
  EXPECT_TRUE(hl::UnmetExpectations().empty());
}

TEST_F(FolderDialogTest, OwnDialogFormListsFoldersAndFilesAndConfirmsMissingFolders) {
  // The form the Win32 backend shows, driven headless.
  const std::string start = root_ + "\\Program Files";
  TSelectDirForm form(nullptr, "Выбор каталога", start);
  EXPECT_EQ(form.Caption(), "Выбор каталога");
  EXPECT_EQ(form.DirEdit->Text(), start);
  const auto& dirs = form.DirList->Items();
  ASSERT_GE(dirs.size(), 3u);
  // Folder entries carry leading spaces that find_first_not_of skips. The list's last two entries
  // are the start folder's subfolders, LM4 and then Other, with at least one entry before them.
  EXPECT_EQ(dirs[dirs.size() - 2].substr(dirs[dirs.size() - 2].find_first_not_of(' ')), "LM4");
  EXPECT_EQ(dirs.back().substr(dirs.back().find_first_not_of(' ')), "Other");
  // The file list holds only the files directly in the start folder.
  EXPECT_EQ(form.FileList->Items(), (std::vector<std::string>{"readme.txt"}));

  // Opening a sub-folder by double click.
  form.DirList->SetItemIndex(static_cast<int>(dirs.size()) - 2);
  // The double-click handler is called directly after selecting LM4, and it opens that folder in
  // the edit field.
  form.DirList->OnDblClick(form.DirList);
  EXPECT_EQ(form.DirEdit->Text(), start + "\\LM4");

  const std::string question = "Указанный каталог не существует. Создать его?";
  hl::ExpectBox(MsgKind::Confirmation, question, ModalResult::No);
  hl::ExpectBox(MsgKind::Confirmation, question, ModalResult::Yes);
  // The idle actions run in order. The first types "Sub" and presses Enter, which raises the
  // question answered No. The second finds the form still open and clicks OK, raising the question
  // answered Yes, so ShowModal returns OK.
  hl::WhenIdle([&] {
    hl::TypeText(*form.DirEdit, "Sub");  // relative to the open folder
    hl::SendKey(form, vkReturn);
  });
  hl::WhenIdle([&] {
    EXPECT_TRUE(form.Visible()) << "Нет keeps the dialog open";
    hl::Click(*form.OKButton);
  });
  EXPECT_EQ(form.ShowModal(), ModalResult::OK);
  EXPECT_EQ(form.Directory(), start + "\\LM4\\Sub");
  EXPECT_TRUE(hl::UnmetExpectations().empty());
}

// With the drive list dropped down, Enter and Esc belong to the list: they close it, the
// dialog stays open, and no key handler of the form sees them. With the list closed, Esc
// is the dialog's cancel key again.
TEST_F(FolderDialogTest, EnterAndEscWithTheDriveListDroppedDownCloseOnlyTheList) {
  TSelectDirForm form(nullptr, "Выбор каталога", root_);
  // With KeyPreview on, OnKeyPress would record any character that reaches the form, so an empty
  // list proves none did.
  form.KeyPreview = true;
  std::vector<char32_t> seen;
  form.OnKeyPress = [&](TObject*, char32_t& key) { seen.push_back(key); };
  hl::WhenIdle([&] {
    form.DriveCombo->SetFocus();
    for (uint16_t key : {vkEscape, vkReturn}) {
      // Both Esc and Enter are sent with the list dropped down. Each must only close the list and
      // leave the modal result at None.
      form.DriveCombo->SetDroppedDown(true);  // F4 or a click on the arrow
      hl::SendKey(form, key);
      EXPECT_FALSE(form.DriveCombo->DroppedDown()) << key;
      EXPECT_EQ(form.GetModalResult(), ModalResult::None) << key << " closed the dialog";
    }
  });
  // With the list closed, Esc now goes to the cancel button and ends the dialog with Cancel.
  hl::WhenIdle([&] { hl::SendKey(form, vkEscape); });
  EXPECT_EQ(form.ShowModal(), ModalResult::Cancel);
  EXPECT_TRUE(seen.empty()) << "the form saw a key that the list or the cancel button took";
}

}  // namespace
}  // namespace toolkit
