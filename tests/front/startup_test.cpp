// Start-up: the main window as it opens (texts, layout, the descriptor filled), the settings
// file with every key, its defaults and bad values, the volume check that ends the program,
// the version line from the first volume's date, the text buttons and the environment list.
#include "engine/mainstu3.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "tests/front/support.h"

namespace front_test {
namespace {

using engine::Descriptor;
using namespace toolkit;

using StartupTest = SetupTest;
using namespace std::string_literals;

std::string Ansi(const std::string& utf8) {
  return platform::Utf8ToCp1251(utf8);
}

std::string Utf16(const std::string& utf8) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : platform::Utf8ToUtf16(utf8)) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

constexpr TColor kTitleBlue = MakeColor(0, 0, 192);

// Both text files are written before Start, so both text buttons are visible and keep their
// default places, the licence button at left 207. The window is checked twice: straight after
// creation, and once more from inside the message loop.
TEST_F(StartupTest, MainWindowAsItOpens) {
  WriteText(SetupDir + "\\readme.txt", "Описание");
  WriteText(SetupDir + "\\license.txt", "Лицензия");
  front::TInstF1& w = Start();

  EXPECT_EQ(Application->Title, "ZIdid1O Install");
  EXPECT_EQ(w.Caption(), "ZIdid1O Install - Программа установки");
  EXPECT_EQ(w.ClientWidth(), 632);
  EXPECT_EQ(w.ClientHeight(), 248);
  EXPECT_EQ(w.BorderStyle(), TFormBorderStyle::Dialog);
  EXPECT_EQ(w.BorderIcons(), unsigned(biSystemMenu));
  EXPECT_EQ(w.Position, TPosition::DesktopCenter);
  EXPECT_TRUE(w.KeyPreview);
  // Focus starts on the install button, and that same button is the form's default button.
  EXPECT_EQ(w.ActiveControl(), w.Button4);
  EXPECT_TRUE(w.Button4->Default());
  // The timer is off after creation. The check inside the loop shows that it stays off when no
  // settings file asks for an automatic start.
  EXPECT_FALSE(w.Timer1->Enabled());
  EXPECT_EQ(w.Timer1->Interval(), 200u);

  // The folder field starts 20 pixels right of its prompt and ends at 529.
  const int editLeft = w.Label5->Left() + w.Label5->Width() + 20;
  // Each row gives the expected left, top, width and height, plus the caption; a null text skips
  // the caption check. Label2 has Label1's text in gray, 2 pixels right and 1 pixel lower, and is
  // drawn first, so it acts as the title's shadow. Label5 is compared with its own size, so only
  // its position is fixed here. For the edit, if Label5 is at left 20 with width 250, the edit's
  // left is 290 and its width is 529 - 290 = 239.
  struct Row {
    TControl* control;
    int left, top, width, height;
    const char* text;
  } rows[] = {
      {w.Label2, 22, 18, 594, 32, "Lumeda for 1C"},
      {w.Label1, 20, 17, 594, 32, "Lumeda for 1C"},
      {w.Label3, 20, 59, 605, 23, "Люмеда на языке системы 1С:Предприятие"},
      {w.Label4, 20, 97, 594, 19, "Разработка: группа Lumeda"},
      {w.Bevel1, 8, 127, 616, 9, ""},
      {w.Label5, 20, 156, w.Label5->Width(), w.Label5->Height(),
       "Задачник будет установлен в следующем каталоге:"},
      {w.Bevel2, 8, 184, 616, 9, ""},
      {w.Edit1, editLeft, 153, 529 - editLeft, 21, nullptr},
      {w.Button1, 542, 151, 75, 25, "Обзор..."},
      {w.Button2, 15, 208, 178, 25, "Описание задачника"},
      {w.Button3, 207, 208, 178, 25, "Лицензионное соглашение"},
      {w.Button4, 424, 208, 89, 25, "Установка"},
      {w.Button5, 528, 208, 89, 25, "Выход"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.control->Name);
    // BoundsRect is left, top, right, bottom, so each row's right and bottom are derived. For the
    // exit button, 528, 208, 89, 25 becomes {528, 208, 617, 233}.
    EXPECT_EQ(r.control->BoundsRect(), (TRect{r.left, r.top, r.left + r.width, r.top + r.height}));
    if (r.text != nullptr) {
      EXPECT_EQ(r.control->Caption(), r.text);
    }
    // The text buttons pass this visibility check only because both text files exist.
    EXPECT_TRUE(r.control->Visible());
  }
  // Label5 was compared with its own width, so the table alone would accept a zero-width label.
  EXPECT_GT(w.Label5->Width(), 0);
  // Drawing order, back to front: the shadow lies behind the title.
  EXPECT_EQ(w.Controls()[0], w.Label2);
  EXPECT_EQ(w.Controls()[1], w.Label1);
  // Tab order and tags.
  EXPECT_EQ(w.Edit1->TabOrder, 0);
  EXPECT_EQ(w.Button5->TabOrder, 5);
  // Tags 1 and 2 are the kinds that ShowTextFile takes for the readme and the licence, as the
  // viewer test uses them.
  EXPECT_EQ(w.Button2->Tag, 1);
  EXPECT_EQ(w.Button3->Tag, 2);

  // Fonts and colours.
  EXPECT_EQ(w.Label1->Font(), (TFont{"Arial", 27, fsBold | fsItalic, kTitleBlue, kRussianCharset}));
  EXPECT_EQ(w.Label2->Font(), (TFont{"Arial", 27, fsBold | fsItalic, clGray, kRussianCharset}));
  EXPECT_EQ(w.Label3->Font(), (TFont{"Arial", 19, 0, kTitleBlue, kRussianCharset}));
  EXPECT_EQ(w.Label4->Font(), (TFont{"Arial", 13, 0, kTitleBlue, kRussianCharset}));
  EXPECT_EQ(w.Label6->Font(), (TFont{"Arial", 16, 0, kTitleBlue, kRussianCharset}));
  EXPECT_EQ(w.Label5->Font(), TFont{});
  EXPECT_EQ(w.Label4->Alignment(), TAlignment::RightJustify);
  EXPECT_TRUE(w.Label1->Transparent() && w.Label2->Transparent() && w.Label6->Transparent());
  // Label1 does not size itself, so its 594-pixel width from the table holds whatever its font.
  EXPECT_FALSE(w.Label1->AutoSize());

  // The descriptor: folders found, this build's values, settings defaults.
  EXPECT_EQ(Descriptor.SourceDir, SetupDir);
  EXPECT_EQ(Descriptor.ArchiveName, "setup.dat");
  // The test reads the same registry value as the program, so the check holds on any machine. With
  // no settings file, the proposed folder is that value plus "\LM4".
  EXPECT_EQ(Descriptor.ProgramFilesDir,
            platform::RegReadLocalMachine("SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                          "ProgramFilesDir"));
  EXPECT_EQ(w.Edit1->Text(), Descriptor.ProgramFilesDir + "\\LM4");
  EXPECT_EQ(Descriptor.SystemDir, platform::SystemDirectory());
  EXPECT_EQ(Descriptor.ProgramsDir,
            platform::GetSpecialFolder(platform::SpecialFolder::Programs).value_or(""));
  EXPECT_EQ(Descriptor.DesktopDir,
            platform::GetSpecialFolder(platform::SpecialFolder::Desktop).value_or(""));
  // The build's product has one volume, so only setup.dat is required, and SetUp always writes it.
  EXPECT_EQ(Descriptor.VolumeCount, 1);
  EXPECT_EQ(Descriptor.ProductVersion, "1.0");
  EXPECT_EQ(Descriptor.InstallCaption, "Установка ZI did 1O");
  // The link folder and target are built from the folders found at start-up, so they can only be
  // right once ProgramsDir and SystemDir are.
  EXPECT_EQ(Descriptor.Links[3].Folder, Descriptor.ProgramsDir + "\\ZI did 1O");
  EXPECT_EQ(Descriptor.Links[2].Target, Descriptor.SystemDir + "\\delvora.exe");
  EXPECT_EQ(Descriptor.ArchivePassword, "4718293047182930471829304718293047");
  EXPECT_EQ(Descriptor.FileExtCount, 0);
  // SkipList is tested as a boolean. The hand-over record copies it only when it is set.
  EXPECT_FALSE(Descriptor.SkipList);

  // The other windows exist, hidden, and the main window is shown by the message loop.
  ASSERT_NE(front::InstF2, nullptr);
  ASSERT_NE(engine::InstF3, nullptr);
  ASSERT_NE(front::InstF4, nullptr);
  EXPECT_EQ(front::InstF4->CheckListBox1->Count(), 0);
  // This callback runs from within the loop that Run starts, after the main window has been shown.
  // Terminate makes Run return, so the test ends there.
  hl::WhenIdle([&] {
    EXPECT_TRUE(w.Visible());
    EXPECT_FALSE(front::InstF2->Visible() || engine::InstF3->Visible() || front::InstF4->Visible());
    EXPECT_FALSE(w.Timer1->Enabled());  // no automatic start without the setting
    Application->Terminate();
  });
  Run();
}

// The archive and settings names come from the program's file name with its last extension
// replaced, so "Inst.Lm4.exe" gives "Inst.Lm4.dat" and "Inst.Lm4.ini". The volume is written empty
// because the volume check only needs it to exist, as the missing-volume cases show.
TEST_F(StartupTest, ProgramNameGivesArchiveAndSettingsNames) {
  ProgramPath = SetupDir + "\\Inst.Lm4.exe";
  WriteBytes(SetupDir + "\\Inst.Lm4.dat", "");
  WriteText(SetupDir + "\\Inst.Lm4.ini", "[Main]\r\nInstallDir=D:\\Other\r\n");
  Start();
  EXPECT_EQ(Descriptor.ArchiveName, "Inst.Lm4.dat");
  EXPECT_EQ(Main().Edit1->Text(), "D:\\Other");
}

// The settings fields after start-up with a settings file.
struct Settings {
  std::string installDir;  // "<PF>" stands for the Program Files folder
  // These are the values after start-up when a key is absent or unusable: every flag is true
  // except autoRun.
  bool autoRun = false, selectDialog = true, finalMessage = true, startMenu = true, desktop = true,
       run = true;
  std::string params;
  std::vector<std::string> excludeDirs;
};

TEST_F(StartupTest, SettingsFileKeysDefaultsAndBadValues) {
  // Keys 1 to 21 are written, but only the first twenty names are expected, which shows that the
  // twenty-first is dropped.
  std::string twentyOne = "[ExcludeDir]\r\n";
  std::vector<std::string> twenty;
  for (int k = 1; k <= 21; ++k) {
    twentyOne += std::to_string(k) + "=DIR" + std::to_string(k) + "\r\n";
    if (k <= 20) twenty.push_back("DIR" + std::to_string(k));
  }
  using Change = std::function<void(Settings&)>;
  // Each case applies its change to a default Settings, so a case lists only its differences. The
  // cases show that hex values count, that out-of-range numbers keep the default, and that the
  // Program Files marker is replaced only once. They also show that ExcludeDir reading stops at
  // the first missing number: "1=…, 3=…" keeps only the first entry, and a list starting at 2
  // gives none.
  struct Case {
    const char* what;
    std::string file;  // the bytes; "" for no settings file
    Change expected;   // the changes from the defaults
  } cases[] = {
      {"no settings file", "", [](Settings&) {}},
      {"no known key", "[Other]\r\nAutoRun=1\r\n", [](Settings&) {}},
      {"every key",
       Ansi("[Main]\r\nInstallDir=D:\\Задачник\r\nAutoRun=1\r\nSelectDialog=0\r\n"
            "FinalMessage=0\r\n[Links]\r\nStartMenu=0\r\nDesktop=0\r\n[Setup]\r\nRun=0\r\n"
            "Params=-q %STARTDIR%\\go.cfg\r\n[ExcludeDir]\r\n1=DELPHI7\r\n2=vc6\r\n"),
       [](Settings& e) {
         // This aggregate assignment follows the field order: installDir, autoRun, selectDialog,
         // finalMessage, startMenu, desktop, run, params, excludeDirs.
         e = {"D:\\Задачник",    true, false, false, false, false, false, "-q %STARTDIR%\\go.cfg",
              {"DELPHI7", "vc6"}};
       }},
      {"names in any letter case", "[main]\r\nAUTORUN=1\r\n[LINKS]\r\ndesktop=0\r\n",
       [](Settings& e) { e.autoRun = true, e.desktop = false; }},
      {"words are no integers", "[Main]\r\nAutoRun=true\r\nSelectDialog=no\r\n", [](Settings&) {}},
      {"hexadecimal", "[Main]\r\nAutoRun=0x10\r\nSelectDialog=0X0\r\nFinalMessage=0x\r\n",
       [](Settings& e) { e.autoRun = true, e.selectDialog = false; }},
      {"empty values", "[Main]\r\nAutoRun=\r\n[Setup]\r\nRun=\r\nParams=\r\n", [](Settings&) {}},
      {"32-bit numbers only", "[Main]\r\nAutoRun=-2147483648\r\nSelectDialog=4294967296\r\n",
       [](Settings& e) { e.autoRun = true; }},
      {"Program Files in any case, once",
       "[Main]\r\nInstallDir=%programfilesdir%\\Other\\%PROGRAMFILESDIR%\r\n",
       [](Settings& e) { e.installDir = "<PF>\\Other\\%PROGRAMFILESDIR%"; }},
      {"Program Files inside the value", "[Main]\r\nInstallDir=X:%ProgramFilesDir%Y\r\n",
       [](Settings& e) { e.installDir = "X:<PF>Y"; }},
      {"excluded folders without a gap", "[ExcludeDir]\r\n1=DELPHI7\r\n3=VC6\r\n",
       [](Settings& e) { e.excludeDirs = {"DELPHI7"}; }},
      {"excluded folders not starting at 1", "[ExcludeDir]\r\n2=VC6\r\n", [](Settings&) {}},
      {"at most twenty excluded folders", twentyOne, [&](Settings& e) { e.excludeDirs = twenty; }},
      {"UTF-16 text with its mark", Utf16("[Main]\r\nAutoRun=1\r\n"),
       [](Settings& e) { e.autoRun = true; }},
      // A modern editor saves UTF-8 without a mark; Windows-1251 text with Cyrillic letters is
      // never valid UTF-8, so either reads right.
      {"UTF-8 text without a mark", "[Main]\r\nInstallDir=D:\\Задачник Ёлка\r\n",
       [](Settings& e) { e.installDir = "D:\\Задачник Ёлка"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // StartOver resets the descriptor and the box expectations so each case starts as a fresh
    // program. The old file is deleted because an earlier case leaves its settings file behind,
    // and the "no settings file" case needs none.
    StartOver();
    platform::DeleteFile(SetupDir + "\\setup.ini");
    if (!c.file.empty()) WriteBytes(SetupDir + "\\setup.ini", c.file);
    front::TInstF1& w = Start();
    const engine::SetupDescriptor& d = Descriptor;
    Settings expected;
    c.expected(expected);
    std::string installDir = expected.installDir;
    // Only the first "<PF>" is replaced, matching the expected single replacement.
    // "<PF>\Other\%PROGRAMFILESDIR%" keeps its second marker as literal text.
    if (const size_t at = installDir.find("<PF>"); at != std::string::npos)
      installDir.replace(at, 4, d.ProgramFilesDir);
    EXPECT_EQ(d.InstallDirSetting, installDir);
    EXPECT_EQ(d.AutoRunSetting, expected.autoRun);
    EXPECT_EQ(d.SelectDialogSetting, expected.selectDialog);
    EXPECT_EQ(d.FinalMessageSetting, expected.finalMessage);
    EXPECT_EQ(d.StartMenuSetting, expected.startMenu);
    EXPECT_EQ(d.DesktopSetting, expected.desktop);
    EXPECT_EQ(d.RunSetting, expected.run);
    EXPECT_EQ(d.ParamsSetting, expected.params);
    std::vector<std::string> excluded;
    // The excluded folders are read up to ExcludeDirCount into a vector, so the whole list can be
    // compared and printed at once.
    for (int i = 0; i < d.ExcludeDirCount; ++i) excluded.push_back(d.ExcludeDirs[i]);
    EXPECT_EQ(excluded, expected.excludeDirs);
    // The setting replaces the proposed folder.
    EXPECT_EQ(w.Edit1->Text(), installDir.empty() ? d.ProgramFilesDir + "\\LM4" : installDir);
  }
}

// ParseFlag gives nullopt for anything that is not a whole 32-bit integer; otherwise any non-zero
// value is true. Decimal accepts a sign and the range -2147483648 to 2147483647. Hex needs 0x or
// 0X, at least one digit, no sign, and a value up to 0xFFFFFFFF. Leading zeros are accepted, as in
// "0000000000000001".
TEST(SettingsFlag, DecimalOrHexadecimalIntegers) {
  struct Case {
    const char* value;
    std::optional<bool> flag;
  } cases[] = {
      {"1", true},
      {"0", false},
      {"-1", true},
      {"+0", false},
      {"00", false},
      {"0x1F", true},
      {"0X0", false},
      {"0xffffffff", true},
      {"0x", std::nullopt},
      {"0xG", std::nullopt},
      {"0x100000000", std::nullopt},
      {"2147483647", true},
      {"2147483648", std::nullopt},
      {"-2147483648", true},
      {"true", std::nullopt},
      {"yes", std::nullopt},
      {"", std::nullopt},
      {"1a", std::nullopt},
      {"-", std::nullopt},
      {"-0x1", std::nullopt},
      {"0000000000000001", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(front::ParseFlag(c.value), c.flag);
  }
}

// A binary file, or one over 64 KB, is not read at all, so its AutoRun=1 has no effect. A single
// value over 2047 characters is dropped with a warning, but the rest of the file is still used.
TEST_F(StartupTest, BadSettingsFilesAreNotUsedAndSaySo) {
  const std::string file = SetupDir + "\\setup.ini";
  const std::string defaults = "\r\nУстановка будет выполнена с настройками по умолчанию.";
  // "C:\" plus 2044 letters is 2047 characters, which is used with no box. With 3000 letters the
  // value is 3003 characters and is dropped.
  struct Case {
    const char* what;
    std::string bytes;
    std::string warning;
    bool autoRun;  // AutoRun=1 is in every file that should show it: read or not
    std::string installDir;
    std::vector<std::string> excludeDirs = {};
  } cases[] = {
      {"binary", "[Main]\r\nAutoRun=1\r\n\0\x01\x02\xFF"s,
       "Файл настроек \"" + file + "\" не является текстовым файлом и не прочитан." + defaults,
       false, ""},
      {"huge", "[Main]\r\nAutoRun=1\r\n" + std::string(70 * 1024, ';'),
       "Файл настроек \"" + file + "\" слишком велик (больше 64 КБ) и не прочитан." + defaults,
       false, ""},
      {"a value over the limit",
       "[Main]\r\nInstallDir=C:\\" + std::string(3000, 'x') + "\r\nAutoRun=1\r\n",
       "Файл настроек \"" + file +
           "\": значение [Main] InstallDir длиннее 2047 символов и не использовано.",
       true, ""},
      {"an excluded folder over the limit: the ones after it still count",
       "[ExcludeDir]\r\n1=VC6\r\n2=" + std::string(3000, 'x') + "\r\n3=DELPHI7\r\n",
       "Файл настроек \"" + file +
           "\": значение [ExcludeDir] 2 длиннее 2047 символов и не использовано.",
       false, "", {"VC6", "DELPHI7"}},
      {"a value at the limit",
       "[Main]\r\nInstallDir=C:\\" + std::string(2044, 'x') + "\r\nAutoRun=1\r\n", "", true,
       "C:\\" + std::string(2044, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    WriteBytes(file, c.bytes);
    // The box must be expected before Start because the warning appears during start-up. The next
    // StartOver, or TearDown, reports the box if it never appeared.
    if (!c.warning.empty()) hl::ExpectBox(MsgKind::Warning, c.warning, ModalResult::OK);
    Start();
    EXPECT_EQ(Descriptor.AutoRunSetting, c.autoRun);
    EXPECT_EQ(Descriptor.InstallDirSetting, c.installDir);
    std::vector<std::string> excluded;
    for (int i = 0; i < Descriptor.ExcludeDirCount; ++i) excluded.push_back(Descriptor.ExcludeDirs[i]);
    EXPECT_EQ(excluded, c.excludeDirs);
    EXPECT_TRUE(Descriptor.SelectDialogSetting);
    // The viewer window exists, which shows that start-up went past the warning, unlike with a
    // missing volume.
    EXPECT_NE(front::InstF2, nullptr);  // start-up went on
  }
}

// The first volume has the archive's name, and later volumes append their number: setup.dat2,
// setup.dat3. A missing one stops start-up with an error box naming it.
TEST_F(StartupTest, MissingVolumeEndsTheProgramBeforeAnyWindow) {
  struct Case {
    int volumes;
    std::vector<const char*> present;
    const char* missing;  // nullptr: all there
  } cases[] = {
      {1, {}, "setup.dat"},
      {1, {"setup.dat"}, nullptr},
      {3, {"setup.dat", "setup.dat2"}, "setup.dat3"},
      {3, {"setup.dat", "setup.dat3"}, "setup.dat2"},
      {3, {"setup.dat", "setup.dat2", "setup.dat3"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.volumes) + " volumes, missing " +
                 (c.missing ? c.missing : "none"));
    StartOver();
    // All three names are deleted first, because SetUp writes setup.dat and an earlier case may
    // have left the others.
    for (const char* name : {"setup.dat", "setup.dat2", "setup.dat3"})
      platform::DeleteFile(SetupDir + "\\" + name);
    for (const char* name : c.present) WriteBytes(SetupDir + "\\" + name, "");
    front::Product product = front::ThisProduct();
    product.VolumeCount = c.volumes;
    if (c.missing != nullptr) {
      hl::ExpectBox(MsgKind::Error,
                    std::string("Не найден файл ") + c.missing +
                        ".\r\nВыполнить установку задачника ZI did 1O невозможно.",
                    ModalResult::OK);
    }
    // Start still returns the main window: it was created, but the program is already marked to
    // end.
    front::TInstF1& w = Start(product);
    EXPECT_EQ(Descriptor.VolumeCount, c.volumes);
    if (c.missing == nullptr) {
      EXPECT_FALSE(Application->Terminated());
      EXPECT_NE(front::InstF2, nullptr);
      continue;
    }
    // The creation step stopped there: no other window, no later texts.
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(w.WindowState(), TWindowState::Minimized);
    EXPECT_EQ(front::InstF2, nullptr);
    EXPECT_EQ(engine::InstF3, nullptr);
    // An empty shadow label and an empty install caption show that these texts are filled only
    // after the volume check passes.
    EXPECT_EQ(w.Label2->Caption(), "");
    EXPECT_EQ(Descriptor.InstallCaption, "");
    bool shown = false;
    w.OnShow = [&](TObject*) { shown = true; };
    // Run returns at once because Terminated is already set, so OnShow never fires.
    Run();  // ends at once
    EXPECT_FALSE(shown);
    EXPECT_FALSE(w.Visible());
    // Exactly one box was shown, and it offered only OK.
    ASSERT_EQ(hl::ShownBoxes().size(), 1u);
    EXPECT_EQ(hl::ShownBoxes()[0].buttons, unsigned(mbOK));
  }
}

// The dos lambda packs a DOS date and time into its fields, then converts it to the Unix time set
// on setup.dat. The year minus 1980 goes from bit 25 up, the month from bit 21, the day from bit
// 16, the hour from bit 11, the minute from bit 5, and seconds halved in the low bits. For
// 2026-03-05 the year field is 46. The seconds are kept even because DOS time counts in two-second
// steps.
TEST_F(StartupTest, VersionLineFromTheFirstVolumesDate) {
  const auto dos = [](unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s) {
    return platform::DosToUnixTime(((y - 1980) << 25) | (mo << 21) | (d << 16) | (h << 11) |
                                   (mi << 5) | (s / 2));
  };
  struct Case {
    std::optional<int64_t> time;
    const char* line;
  } cases[] = {
      {dos(2026, 3, 5, 10, 20, 30), "Версия 1.0 от 05.03.2026"},
      {dos(1999, 12, 31, 23, 59, 58), "Версия 1.0 от 31.12.1999"},
      {dos(1980, 1, 1, 0, 0, 0), "Версия 1.0 от 01.01.1980"},
      {int64_t{100000000}, ""},  // 1973: no DOS date
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StartOver();
    ASSERT_TRUE(c.time);
    // Only the volume's last-write time changes between cases, and the version line uses just its
    // date, formatted as dd.mm.yyyy.
    ASSERT_EQ(platform::SetLastWriteTime(SetupDir + "\\setup.dat", *c.time),
              platform::FsError::None);
    EXPECT_EQ(Start().Label6->Caption(), c.line);
  }
}

// The readme is found whatever the case of its name. Without a readme the licence button moves
// left to 15, the description button's place, and its top stays at 208.
TEST_F(StartupTest, TextButtonsFollowTheFiles) {
  struct Case {
    bool readme, license;
    bool descriptionShown, licenceShown;
    int licenceLeft;
  } cases[] = {
      {true, true, true, true, 207},
      {false, true, false, true, 15},
      {true, false, true, false, 207},
      {false, false, false, false, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.readme ? "readme" : "-") + " " + (c.license ? "license" : "-"));
    StartOver();
    platform::DeleteFile(SetupDir + "\\readme.txt");
    platform::DeleteFile(SetupDir + "\\license.txt");
    if (c.readme) WriteText(SetupDir + "\\README.TXT", "x");  // names without regard to case
    if (c.license) WriteText(SetupDir + "\\license.txt", "x");
    front::TInstF1& w = Start();
    EXPECT_EQ(w.Button2->Visible(), c.descriptionShown);
    EXPECT_EQ(w.Button3->Visible(), c.licenceShown);
    EXPECT_EQ(w.Button3->Left(), c.licenceLeft);
    EXPECT_EQ(w.Button3->Top(), 208);
    // The upper-case readme is removed by the name it was written with, before the next case
    // writes its own files.
    platform::DeleteFile(SetupDir + "\\README.TXT");
  }
}

// ProductWith sets EnvCount to 4 after the build's own values, so the list holds the first four
// environments. Lower-case names in the settings still exclude, and "Other" matches no entry.
TEST_F(StartupTest, EnvironmentListFromTheDescriptorAndExcludedFolders) {
  WriteSettings("[ExcludeDir]\r\n1=vc6\r\n2=Other\r\n3=delphi10\r\n");
  Start(ProductWith([](engine::SetupDescriptor& d) { d.EnvCount = 4; }));
  const front::TInstF4& env = *front::InstF4;
  EXPECT_EQ(env.Caption(), "Выбор программных сред");
  EXPECT_EQ(env.StaticText1->Caption(), Descriptor.EnvDialogPrompt);
  EXPECT_GT(env.StaticText1->Height(), 13);
  // The dialog's height grows with its prompt: a prompt 26 pixels high gives a client height of 46
  // + 26 + 185 = 257.
  EXPECT_EQ(env.ClientHeight(), 46 + env.StaticText1->Height() + 185);
  EXPECT_EQ(env.CheckListBox1->Items(),
            (std::vector<std::string>{"Borland Delphi 7", "Borland Delphi 2006",
                                      "Free Pascal Lazarus 0.9", "Microsoft Visual C++ 6"}));
  const bool ticks[] = {true, false, true, false};  // DELPHI10 and VC6 are excluded
  for (int i = 0; i < 4; ++i) EXPECT_EQ(env.CheckListBox1->Checked(i), ticks[i]) << i;
  // While the list is not locked, a handler is attached to the check clicks. A locked list gets no
  // handler.
  EXPECT_TRUE(env.CheckListBox1->OnClickCheck);

  StartOver();
  Start(ProductWith([](engine::SetupDescriptor& d) {
    d.EnvCount = 2;
    d.EnvListLocked = true;
  }));
  EXPECT_FALSE(front::InstF4->CheckListBox1->OnClickCheck);  // the OK button stays enabled
  EXPECT_EQ(front::InstF4->CheckListBox1->Count(), 2);
}

}  // namespace
}  // namespace front_test
