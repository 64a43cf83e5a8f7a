// The engine's decisions as tables: which members are skipped, preserved, sent to the system
// folder or refused; the report's wording for every combination of failures; the uninstall
// list file's lines, bytes and merge; placeholder expansion at a drive root.
#include "engine/decisions.h"

#include <gtest/gtest.h>

#include "engine/descriptor.h"
#include "front/product.h"
#include "platform/platform.h"

namespace {

using engine::Descriptor;

// Each test starts from a reset descriptor with a Start menu folder, a system folder and the
// product's values. The descriptor is reset again afterwards, so no test sees another test's
// changes.
class Decisions : public ::testing::Test {
 protected:
  // StartMenuSetting is assigned after the product values, so it is true whatever those values
  // hold.
  void SetUp() override {
    engine::ResetDescriptor();
    Descriptor.ProgramsDir = "C:\\Menu";
    Descriptor.SystemDir = "C:\\windows\\system32";
    front::AssignProductValues(Descriptor);
    Descriptor.StartMenuSetting = true;
  }
  void TearDown() override { engine::ResetDescriptor(); }
};

TEST_F(Decisions, SkippedByTheTopLevelFolderInAnyCase) {
  // While no skip list exists, no folder is skipped.
  EXPECT_FALSE(engine::IsSkipped("DELPHI7"));  // no skip list yet
  Descriptor.SkipList =
      std::make_unique<std::vector<std::string>>(std::vector<std::string>{"DELPHI7", "ВЕРСИЯ"});
  // Only the first path component is compared with the list. The comparison ignores case, Cyrillic
  // included, and surrounding blanks: " Delphi7 \x" matches, but "DELPHI7x" and a nested
  // "VC6\DELPHI7" do not.
  const struct {
    const char* dir;
    bool skipped;
  } cases[] = {
      {"DELPHI7", true},   {"delphi7\\Lib\\x", true}, {" Delphi7 \\x", true},
      {"версия\\ё", true}, {"DELPHI", false},         {"VC6\\DELPHI7", false},
      {"", false},         {"DELPHI7x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(engine::IsSkipped(c.dir), c.skipped);
  }
  // A top-level member has an empty first component, so only an empty list entry can match it.
  Descriptor.SkipList->push_back("");  // only an empty entry matches a top-level member
  EXPECT_TRUE(engine::IsSkipped(""));
}

// A member belongs to the system folder only when its first component is "SYSTEM" in any case and
// something follows it. "SYSTEM" alone, "SYSTEM32" and a nested SYSTEM do not count.
TEST_F(Decisions, SystemMembersAndPreservedFiles) {
  const struct {
    const char* path;
    bool system;
  } systemCases[] = {
      {"SYSTEM\\x.exe", true}, {"system\\x.dll", true},    {"SyStEm\\sub\\x.dll", true},
      {"SYSTEM32\\x", false},  {"Data\\SYSTEM\\x", false}, {"SYSTEM", false},
  };
  for (const auto& c : systemCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(engine::IsSystemPath(c.path), c.system);
  }

  // Beyond the count nothing is preserved, although this build names three files.
  EXPECT_TRUE(engine::IsReplaceable("LM4TEACH.INI"));
  // With a count of 1, only the first named file is kept. It is compared case-insensitively with
  // the whole member path.
  Descriptor.PreservedFileCount = 1;
  const struct {
    const char* path;
    bool replaceable;
  } preservedCases[] = {
      {"lm4teach.ini", false},
      {"LM4TEACH.INI", false},
      {"Data\\LM4TEACH.INI", true},  // the whole path is compared
      {"LMVARMAKER.INI", true},      // beyond the count
  };
  for (const auto& c : preservedCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(engine::IsReplaceable(c.path), c.replaceable);
  }
}

// Names made of ordinary components are accepted, and dots inside a name ("x..y", ".hidden") are
// fine. Refused are parent steps, components of only dots and blanks, rooted or drive-qualified
// paths, colons, empty components, forward-slash paths that climb out, control characters and the
// empty path.
TEST_F(Decisions, MemberPathsThatWouldLeaveTheirFolder) {
  const struct {
    const char* path;
    bool safe;
  } cases[] = {
      {"readme.txt", true},
      {"ZIdid1O\\Data\\tasks.dat", true},
      {"SYSTEM\\sub\\x.dll", true},
      {"..\\x.txt", false},
      {"a\\..\\..\\x.txt", false},
      {"a\\. .\\x", false},  // nothing is left once the trailing dots and blanks go
      {"a\\...\\x", false},
      {"SYSTEM\\..\\..\\win.ini", false},
      {"\\x.txt", false},
      {"C:\\x.txt", false},
      {"C:x.txt", false},
      {"x.txt:stream", false},
      {"a\\\\x", false},
      {"a\\", false},
      {"a/../x", false},
      {"a\\b\x01", false},
      {"", false},
      {"a\\.hidden", true},
      {"a\\x..y", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(engine::IsSafeMemberPath(c.path), c.safe);
  }
}

// DOS times have a two-second resolution, so a file counts as newer only when it is at least two
// seconds later: t + 1 is not newer, t + 2 is.
TEST_F(Decisions, SystemFileIsReplacedOnlyByAStrictlyNewerOne) {
  const int64_t t = *platform::DosToUnixTime(0x58613000);  // 2024-03-01 06:00:00 local
  EXPECT_TRUE(engine::IsNewer(t + 2, t));
  EXPECT_FALSE(engine::IsNewer(t, t));
  EXPECT_FALSE(engine::IsNewer(t + 1, t));  // within the two-second resolution
  EXPECT_FALSE(engine::IsNewer(t - 2, t));
}

TEST_F(Decisions, ReportForEveryKindOfOutcome) {
  const std::string n = "задачника ZI did 1O";
  const std::string group =
      "Ярлыки " + n + " помещены в группу \"ZI did 1O\" раздела \"Программы\" меню \"Пуск\".";
  const std::string advice =
      "Из-за указанных проблем задачник ZI did 1O может работать не вполне "
      "корректно.\r\nРекомендуется перезагрузить компьютер и повторно "
      "выполнить установку " +
      n + ".";
  // Failure entries are simply concatenated. In the report they come out as quoted names separated
  // by ", " and closed by a period, as notUpdatedParagraph shows.
  const std::string twoNotUpdated = engine::FailureEntry("C:\\a") + engine::FailureEntry("C:\\b");
  const std::string notUpdatedParagraph =
      "Не удалось обновить следующие файлы: \r\n\"C:\\a\", \"C:\\b\".\r\n";
  const std::string notCreatedParagraph = "Не удалось создать следующие файлы: \r\n\"C:\\c\".\r\n";
  const std::string linksParagraph = "Не удалось создать следующие ярлыки: \r\n\"C:\\M\\L\".\r\n";
  const std::string groupError = "Не удалось создать программную группу \"ZI did 1O\".\r\n";
  EXPECT_EQ(engine::GroupErrorText(), groupError);

  // The group sentence appears only when there are shortcuts, the Start menu is on and no group
  // error is given. A group error also drops the shortcut paragraph. With any problem, the opening
  // loses "успешно" and the advice closes the text. The follow-up notice shows in the success
  // case.
  const struct {
    const char* name;
    engine::ReportInput input;
    int linkCount;
    bool startMenu;
    bool problems;
    std::string text;
  } cases[] = {
      {"success", {}, 4, true, false, "Установка " + n + " успешно завершена.\r\n" + group},
      {"success, follow-up program",
       {"", "", "", "", true, ""},
       4,
       true,
       false,
       "Установка " + n + " успешно завершена.\r\n" + group + Descriptor.SetupNotice},
      {"success, no shortcuts", {}, 0, true, false, "Установка " + n + " успешно завершена."},
      {"success, no Start menu", {}, 4, false, false, "Установка " + n + " успешно завершена."},
      {"files failed",
       {twoNotUpdated, engine::FailureEntry("C:\\c"), engine::FailureEntry("C:\\M\\L"), "", true, ""},
       4,
       true,
       true,
       "Установка " + n + " завершена.\r\n" + group + "\r\n" + notUpdatedParagraph +
           notCreatedParagraph + linksParagraph + advice},
      {"group failed: no shortcut paragraph, no group sentence",
       {twoNotUpdated, "", engine::FailureEntry("C:\\M\\L"), groupError, false, ""},
       4,
       true,
       true,
       "Установка " + n + " завершена.\r\n" + notUpdatedParagraph + groupError + advice},
      {"problems without the Start menu",
       {"", "", engine::FailureEntry("C:\\M\\L"), "", false, ""},
       4,
       false,
       true,
       "Установка " + n + " завершена.\r\n" + linksParagraph + advice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // These fields stay changed between cases, so every case sets both of them.
    Descriptor.LinkCount = c.linkCount;
    Descriptor.StartMenuSetting = c.startMenu;
    const engine::Report report = engine::ComposeReport(c.input);
    EXPECT_EQ(report.problems, c.problems);
    EXPECT_EQ(report.text, c.text);
  }
}

// For volume 1 the archive name is used as it is. For later volumes the number is appended, giving
// "setup.dat12" for 12.
TEST_F(Decisions, TextsNameTheProductAndTheVolume) {
  Descriptor.ArchiveName = "setup.dat";
  EXPECT_EQ(engine::RollBackText(1),
            "Ошибка при чтении данных. Вероятно, испорчен файл setup.dat.\r\n"
            "Продолжение установки невозможно.");
  EXPECT_NE(engine::RollBackText(12).find("файл setup.dat12.\r\n"), std::string::npos);
  EXPECT_EQ(engine::RetryBoxText("C:\\LM4\\x.dll"),
            "Ошибка при обновлении файла \"C:\\LM4\\x.dll\". Возможно, прежняя версия файла "
            "используется в одном из работающих приложений. Закройте все приложения, кроме "
            "программы установки ZI did 1O, и повторите попытку обновления, нажав кнопку "
            "\"Повтор\".\r\nПри повторном возникновении ошибки нажмите кнопку \"Далее\".");
  // At most 100 characters of the group's name, counted as characters.
  const auto repeat = [](const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
  };
  // The leading backslash is dropped, and the name is cut at 100 characters. Each Cyrillic letter
  // counts as one character although it takes two bytes in UTF-8, so 60 + 50 becomes 60 + 40.
  Descriptor.GroupSubdir = "\\" + repeat("x", 60) + repeat("я", 50);
  EXPECT_EQ(engine::GroupName(), repeat("x", 60) + repeat("я", 40));
}

// The header holds four fields, each ended by '|'.
TEST_F(Decisions, UninstallListFileLinesAndBytes) {
  const std::string header = engine::UninstallHeader();
  EXPECT_EQ(header,
            "Удаление VI dez 1A|Удалить задачник VI dez 1A и связанные с ним компоненты?|"
            "Задачник VI dez 1A полностью удален.|Задачник VI dez 1A удален, за исключением "
            "следующих файлов:|");
  // Each line is converted to Windows-1251 and ended by CR LF, and UninstallLines turns the bytes
  // back into the same lines.
  const std::string bytes = engine::UninstallFileBytes({header, "C:\\LM4\\Файл.txt"});
  // Windows-1251 ("Удаление" is D3 E4 E0 EB E5 ED E8 E5), every line ended by CR LF.
  EXPECT_EQ(bytes.substr(0, 19), "\xD3\xE4\xE0\xEB\xE5\xED\xE8\xE5 VI dez 1A|");
  EXPECT_EQ(bytes.substr(bytes.size() - 11), "\\\xD4\xE0\xE9\xEB.txt\r\n");
  EXPECT_EQ(engine::UninstallLines(bytes), (std::vector<std::string>{header, "C:\\LM4\\Файл.txt"}));

  // Lines split at CR LF, at a lone LF or at a lone CR. A final terminator adds no empty line, but
  // an empty line between two terminators is kept.
  const struct {
    const char* bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r\n\r\nc", {"a", "b", "", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(engine::UninstallLines(c.bytes), c.lines);
  }
}

// The earlier header and lines stay in their order. Run lines are appended only when their path is
// missing, compared case-insensitively including Ё and ё, and a duplicate within the run appears
// once. An empty earlier list takes the run's header.
TEST_F(Decisions, MergeKeepsTheEarlierListAndAddsWhatItLacks) {
  const std::vector<std::string> run = {"new header", "C:\\x\\A.TXT", "C:\\x\\b.txt",
                                        "c:\\X\\B.TXT", "C:\\x\\Ё.txt"};
  const struct {
    const char* name;
    std::vector<std::string> earlier;
    std::vector<std::string> merged;
  } cases[] = {
      {"earlier list",
       {"old header", "C:\\x\\a.txt", "C:\\old.txt", "C:\\x\\ё.TXT"},
       {"old header", "C:\\x\\a.txt", "C:\\old.txt", "C:\\x\\ё.TXT", "C:\\x\\b.txt"}},
      {"empty earlier list", {}, {"new header", "C:\\x\\A.TXT", "C:\\x\\b.txt", "C:\\x\\Ё.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::MergeUninstallLists(c.earlier, run), c.merged);
  }
}

// The placeholder matches in any case. A bare drive "D:" gains a backslash, which is not doubled
// before a following name. "D:\" stays as it is, and a folder like "D:\LM4" gets no trailing
// backslash.
TEST_F(Decisions, PlaceholderAloneAtADriveRootKeepsItsBackslash) {
  const struct {
    const char* installDir;
    const char* text;
    const char* expanded;
  } cases[] = {
      {"D:", "%InstallDir%", "D:\\"},
      {"D:", "%installdir%", "D:\\"},
      {"D:", "%InstallDir%\\vi4diroz.exe", "D:\\vi4diroz.exe"},
      {"D:", "\"%InstallDir%\\UNINST\\x.log\"", "\"D:\\UNINST\\x.log\""},
      {"D:\\LM4", "%InstallDir%", "D:\\LM4"},
      {"D:\\", "%InstallDir%", "D:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.installDir) + " " + c.text);
    Descriptor.InstallDir = c.installDir;
    EXPECT_EQ(engine::ExpandInstallDir(c.text), c.expanded);
  }
  // The first volume has no suffix, and later volumes use their decimal number, as RollBackText's
  // "setup.dat12" shows.
  EXPECT_EQ(engine::VolumeSuffix(1), "");
  EXPECT_EQ(engine::VolumeSuffix(2), "2");
  EXPECT_EQ(engine::VolumeSuffix(10), "10");
}

}  // namespace
