// The product "ZI did 1O", an add-on of the problem book Lumeda 4: every value that belongs
// to this product and to no other. Data only; start-up assigns it in this order.
#include "front/product.h"

#include "front/product_version.h"

namespace front {

// Returns the same record on every call; the static is built once, on the first call.
const Product& ThisProduct() {
  static const Product product{
      .ApplicationTitle = "ZIdid1O Install",
      .Caption = "ZIdid1O Install - Программа установки",
      .Title = "Lumeda for 1C",
      .Subtitle = "Люмеда на языке системы 1С:Предприятие",
      .AuthorLine = "Разработка: группа Lumeda",
      .FolderPrompt = "Задачник будет установлен в следующем каталоге:",
      .ProposedSubfolder = "\\LM4",
      .VolumeCount = 1,
      .Version = PRODUCT_VERSION_TEXT,
      .AssignValues = AssignProductValues,
  };
  return product;
}

// Start-up calls this twice: first on a blank descriptor, where only the company and product names
// are kept for the setup lock, then on the real descriptor once the host folders are known.
void AssignProductValues(engine::SetupDescriptor& d) {
  d.CompanyName = "Lumeda";
  d.ProductName = "ZI did 1O";
  d.ProductNoun = "задачник";
  d.ProductNounGen = "задачника";
  d.UninstallLogName = "zidid1o1_0.log";
  d.GroupSubdir = "\\ZI did 1O";
  d.SetupProgram = "%InstallDir%\\vi4diroz.exe";
  d.SetupParams = "";
  d.SetupWorkDir = "%InstallDir%";
  d.SetupNotice =
      "\r\nДля завершения установки будет запущена программа VI4Diroz.\r\n"
      "После запуска этой программы перейдите в раздел со списком установленных сред "
      "(нажав [F4]) и убедитесь, что среда 1С:Предприятие (1C:Enterprise 8) найдена и "
      "настроена для использования. Если в списке доступных сред отсутствует среда "
      "1C:Enterprise 8, то обновите базовый вариант задачника до версии не ниже 4.9.";
  d.SelfCopyName = "";
  d.PrevVersionDir = "";
  // This is built from ProductNounGen and ProductName, so both must already be assigned above it;
  // here the middle reads "задачника ZI did 1O".
  d.PrevVersionNotice = "Перед установкой данной версии " + d.ProductNounGen + " " + d.ProductName +
                        " необходимо удалить ранее установленную версию (команда "
                        "\"Пуск | Программы | Lumeda 4 | Удаление Lumeda 4\").\r\n";
  d.UninstallTitle = "Удаление VI dez 1A";
  d.UninstallQuestion = "Удалить задачник VI dez 1A и связанные с ним компоненты?";
  d.UninstallDone = "Задачник VI dez 1A полностью удален.";
  d.UninstallPartial = "Задачник VI dez 1A удален, за исключением следующих файлов:";

  // The count of 5 matches indices 0 through 4 below.
  d.RequiredFileCount = 5;
  d.RequiredFiles[0] = "results.dat";
  d.RequiredFiles[1] = "VI4Diroz.exe";
  d.RequiredFiles[2] = "LM4Demo.exe";
  d.RequiredFiles[3] = "LM4Load.exe";
  d.RequiredFiles[4] = "LM4Res.exe";
  d.RequiredFilesNotice = "Для успешной установки " + d.ProductNounGen + " " + d.ProductName +
                          " необходимо, чтобы в указанном каталоге "
                          "уже был установлен базовый вариант задачника Lumeda версии не ниже "
                          "4.9.\r\n"
                          "В каталоге \"%InstallDir%\" базовый вариант задачника не найден.";

  // Names beyond the count: no file is preserved in this build.
  d.PreservedFileCount = 0;
  d.PreservedFiles[0] = "LM4TEACH.INI";
  d.PreservedFiles[1] = "LMVARMAKER.INI";
  d.PreservedFiles[2] = "LMBACKUPMAKER.INI";

  d.CreatedDirCount = 2;
  d.CreatedDirs[0] = "%InstallDir%\\_1C6";
  d.CreatedDirs[1] = "%InstallDir%\\ZIdid1O";

  // Paths beyond the count: nothing extra goes into the uninstall list in this build.
  d.UninstallExtraCount = 0;
  d.UninstallExtras[0] = "%InstallDir%\\TEACHER\\a";
  d.UninstallExtras[1] = "%InstallDir%\\LMVarMaker.ini";

  // The shortcut folders and the uninstaller's path come from the folders found at start-up.
  const std::string group = d.ProgramsDir + d.GroupSubdir;
  const std::string uninstaller = d.SystemDir + "\\delvora.exe";
  // The log path is wrapped in quotes, giving "%InstallDir%\UNINST\zidid1o1_0.log" with the quotes
  // included.
  const std::string uninstallArgs = "\"%InstallDir%\\UNINST\\" + d.UninstallLogName + "\"";
  d.LinkCount = 4;
  // Links 0, 1 and 3 go into the program group, while link 2 puts the uninstaller shortcut in the
  // UNINST folder under the installation folder.
  d.Links[0] = {"%InstallDir%\\ZIdid1O\\ZIdid1O.chm", "", "%InstallDir%", group, "ZI did 1O Info"};
  d.Links[1] = {"%InstallDir%\\ZIdid1O\\readme.txt", "", "%InstallDir%", group, "ZI did 1O Readme"};
  d.Links[2] = {uninstaller, uninstallArgs, d.SystemDir, "%InstallDir%\\UNINST",
                "ZIdid1OUninstall"};
  d.Links[3] = {uninstaller, uninstallArgs, d.SystemDir, group, "ZI did 1O Uninstall"};

  // Start-up has already set this to 0 before calling; it is assigned again here so the record is
  // complete.
  d.FileExtCount = 0;

  // The environments the base product serves; this build offers none of them.
  d.EnvCount = 0;
  // The environment window uses this extra height only when EnvCount > 0, so with a count of 0 it
  // has no effect.
  d.EnvDialogExtraHeight = 185;
  d.EnvListLocked = false;
  d.EnvAutoDetect = true;
  const char* const environments[][2] = {
      {"Borland Delphi 7", "DELPHI7"},         {"Borland Delphi 2006", "DELPHI10"},
      {"Free Pascal Lazarus 0.9", "LAZARUS1"}, {"Microsoft Visual C++ 6", "VC6"},
      {"Microsoft Visual C++ 2003", "VCNET1"}, {"Microsoft Visual C++ 2005", "VCNET2"},
      {"Microsoft Visual C++ 2008", "VCNET3"},
  };
  // The limit of 7 matches the table's rows; the names are filled in, but EnvCount 0 keeps every
  // one of them out of the check list.
  for (int i = 0; i < 7; ++i) {
    d.EnvNames[i] = environments[i][0];
    d.EnvIds[i] = environments[i][1];
  }
  d.EnvDialogCaption = "Выбор программных сред";
  d.EnvDialogPrompt =
      "\r\n          Выберите программные среды в которых будет\r\n"
      "          использоваться задачник ZI viz EDE (по умолчанию\r\n"
      "          выбраны все среды, обнаруженные в базовом\r\n"
      "          варианте задачника Lumeda):\r\n";

  d.ArchivePassword = "4718293047182930471829304718293047";
}

}  // namespace front
