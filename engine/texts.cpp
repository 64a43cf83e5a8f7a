// The texts the installation shows.
#include "engine/texts.h"

#include "engine/decisions.h"
#include "engine/descriptor.h"

namespace engine {

namespace {

// "задачника ZI did 1O".
std::string Product() {
  // Several texts use this phrase: the product noun in the genitive, then the product name.
  return Descriptor.ProductNounGen + " " + Descriptor.ProductName;
}

// The text starts with a full stop and a line break, so a caller ends its own sentence without
// punctuation and this closing line follows.
const char* const kCannotGoOn = ".\r\nПродолжение установки невозможно.";

}  // namespace

// The text names the "Повтор" and "Далее" buttons by their captions.
std::string RetryBoxText(std::string_view target) {
  return "Ошибка при обновлении файла \"" + std::string(target) +
         "\". Возможно, прежняя версия файла используется в одном из работающих приложений. "
         "Закройте все приложения, кроме программы установки " +
         Descriptor.ProductName +
         ", и повторите попытку обновления, нажав кнопку \"Повтор\".\r\n"
         "При повторном возникновении ошибки нажмите кнопку \"Далее\".";
}

std::string RollBackText(int volume) {
  // The file blamed is the archive name followed by VolumeSuffix(volume), so the user is sent to
  // that one volume.
  return "Ошибка при чтении данных. Вероятно, испорчен файл " + Descriptor.ArchiveName +
         VolumeSuffix(volume) + kCannotGoOn;
}

std::string GroupErrorText() {
  return "Не удалось создать программную группу \"" + GroupName() + "\".\r\n";
}

std::string NotRecordedHeading() {
  return "Не удалось внести в список для удаления следующие файлы: \r\n";
}

std::string DiskFullText(std::string_view drive, uint64_t neededMB, uint64_t freeMB) {
  // The figures arrive already in megabytes and are printed unchanged; no rounding is done here.
  return "Недостаточно места на диске " + std::string(drive) + " для установки " + Product() +
         ". Требуется " + std::to_string(neededMB) + " МБ, свободно " + std::to_string(freeMB) +
         " МБ.\r\nОсвободите место на диске и повторите установку.";
}

std::string FolderTooLongText(std::string_view folder) {
  // The 259 in this text is written literally; it is not read from a limit constant.
  return "Путь к каталогу \"" + std::string(folder) +
         "\" слишком длинный: имена устанавливаемых файлов превысят 259 символов.\r\n"
         "Выберите другой каталог для установки " +
         Descriptor.ProductNounGen + ".";
}

std::string PathTooLongText(std::string_view path) {
  // This text also carries a literal 259, then the common closing line.
  return "Путь \"" + std::string(path) + "\" длиннее 259 символов, допустимых в Windows" +
         kCannotGoOn;
}

std::string MemberRefusedText(int volume, std::string_view member) {
  return "Файл " + Descriptor.ArchiveName + VolumeSuffix(volume) +
         " содержит недопустимый элемент \"" + std::string(member) + "\"" + kCannotGoOn;
}

std::string CannotMakeFolderText(std::string_view folder, platform::FsError error) {
  // The error is explained in brackets by FsErrorReason, so every error gets some wording.
  return "Не удалось создать каталог \"" + std::string(folder) + "\" (" + FsErrorReason(error) +
         ")" + kCannotGoOn;
}

std::string CannotWriteFileText(std::string_view file, platform::FsError error) {
  return "Не удалось записать файл \"" + std::string(file) + "\" (" + FsErrorReason(error) + ")" +
         kCannotGoOn;
}

std::string CompletionFailedText(std::string_view file, platform::FsError error) {
  // The text says the changes were undone, so it describes a failure that is followed by the
  // rollback.
  return "Не удалось завершить установку " + Product() + ": не записан список файлов \"" +
         std::string(file) + "\" (" + FsErrorReason(error) +
         ").\r\nСделанные изменения отменены.";
}

std::string FsErrorReason(platform::FsError error) {
  using platform::FsError;
  // FsError::None and FsError::Other both fall back to the generic file-system wording below.
  switch (error) {
    case FsError::None:
      break;
    case FsError::NotFound:
      return "файл не найден";
    case FsError::PathNotFound:
      return "путь не найден";
    case FsError::AlreadyExists:
      return "файл или каталог с таким именем уже существует";
    case FsError::InUse:
      return "файл используется другой программой";
    case FsError::AccessDenied:
      return "отказано в доступе";
    case FsError::NotEmpty:
      return "каталог не пуст";
    case FsError::Invalid:
      return "недопустимое имя";
    case FsError::DiskFull:
      return "недостаточно места на диске";
    case FsError::TooLong:
      return "слишком длинный путь";
    case FsError::Other:
      break;
  }
  return "ошибка файловой системы";
}

std::string DirNotFullPathText(std::string_view folder) {
  // The example in the text shows the expected form: a full path with a drive letter, in quotes
  // after /DIR=.
  return "Каталог \"" + std::string(folder) +
         "\", указанный в параметре /DIR, задан не полностью: нужен полный путь с буквой "
         "диска, например /DIR=\"C:\\Program Files\\LM4\".";
}

std::string AnotherSetupRunningText() {
  return "Программа установки " + Product() + " уже запущена.";
}

std::string RecoveredText() {
  return "Предыдущая установка " + Product() +
         " была прервана. Сделанные ею изменения отменены.";
}

std::string RolledForwardText() {
  return "Предыдущая установка " + Product() +
         " была прервана после копирования файлов. Установка завершена.";
}

std::string RecoveryFailedText(const std::vector<std::string>& paths) {
  std::string text = "Предыдущая установка " + Product() +
                     " была прервана, и сделанные ею изменения не удалось отменить полностью.\r\n"
                     "Не восстановлены:\r\n";
  // Each path is quoted on its own line. An empty list leaves the heading with nothing under it.
  for (const std::string& path : paths) text += "\"" + path + "\"\r\n";
  return text +
         "Закройте все программы и запустите программу установки ещё раз; до тех пор "
         "установка невозможна.";
}

std::string UnknownJournalText(std::string_view journal) {
  return "Предыдущая установка " + Product() +
         " была прервана, но её журнал \"" + std::string(journal) +
         "\" записан другой версией программы установки.\r\n"
         "Запустите ту версию программы установки, которая его записала; до тех пор "
         "установка невозможна.";
}

std::string DamagedJournalNote() {
  // The note starts with a line break so it can be appended to another text.
  return "\r\nЖурнал прерванной установки повреждён: отменено то, что удалось по нему установить.";
}

std::string SessionEndReason() {
  // The text has no closing punctuation.
  return "Идёт установка " + Product();
}

}  // namespace engine
