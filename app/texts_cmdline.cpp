// The command line's usage and its box for unknown switches.
#include "app/texts_cmdline.h"

#include <cassert>

#include "platform/winpath.h"

namespace app {

namespace {

// How many unknown items the box names; the rest are only counted.
constexpr size_t kNamedItems = 5;
// The cut length, in characters rather than bytes.
constexpr size_t kItemCharacters = 100;

// An item as the box names it: at most kItemCharacters characters of UTF-8 text, then "...".
std::string Shortened(std::string_view item) {
  size_t at = 0;
  for (size_t seen = 0; at < item.size(); ++at) {
    // Only bytes that are not UTF-8 continuation bytes (top bits 10) count as characters, and the
    // loop stops on the lead byte of character 101, so the cut never splits a character. Example:
    // 101 two-byte Cyrillic letters stop at byte 200, which gives 100 letters and "...".
    if ((static_cast<unsigned char>(item[at]) & 0xC0) != 0x80 && seen++ == kItemCharacters) break;
  }
  // An item of 100 characters or fewer runs to its end and is returned without "...".
  if (at == item.size()) return std::string(item);
  return std::string(item.substr(0, at)) + "...";
}

}  // namespace

// Built as one string with CR LF line ends; the product name appears twice, in the first line and
// in the 1618 line.
std::string UsageText(const UsageNames& names) {
  const std::string program(names.program);
  // The default log's file name in the usage is the started program's name with its extension
  // replaced by nothing.
  const std::string logName = winpath::ChangeExtension(names.program, "");
  std::string text = "Программа установки " + std::string(names.product) +
                     ".\r\n"
                     "\r\n"
                     "Запуск: " +
                     program +
                     " [параметры]\r\n"
                     "Параметры можно писать строчными или прописными буквами, начиная с \"/\" "
                     "или \"-\".\r\n"
                     "\r\n"
                     "/SILENT - установить без вопросов: главное окно и окно выбора программных "
                     "сред не показываются (выбираются среды, которые предложило бы окно), "
                     "показывается только окно хода установки. Сообщения об ошибках и "
                     "предупреждения показываются (см. /SUPPRESSMSGBOXES), итоговое сообщение - "
                     "нет: оно записывается в протокол (/LOG).\r\n"
                     "/VERYSILENT - то же, что /SILENT, но не показывается и окно хода "
                     "установки.\r\n"
                     "/SUPPRESSMSGBOXES - не ждать ответа на сообщения: на каждое отвечает сама "
                     "программа (\"Повтор\" не более пяти раз с интервалом в одну секунду, затем "
                     "\"Далее\"; в остальных сообщениях - первая кнопка), а текст и ответ "
                     "записываются в протокол. Так программа отвечает всегда, когда она запущена "
                     "от имени системы.\r\n"
                     "/DIR=\"каталог\" - каталог установки: полный путь, в нём можно использовать "
                     "%PROGRAMFILESDIR%.\r\n"
                     "/ALLUSERS - поместить программную группу и ярлык на рабочем столе в общие "
                     "папки всех пользователей (при запуске от имени системы - всегда).\r\n"
                     "/LOG - записать протокол установки в папку временных файлов, в файл \"" +
                     logName +
                     " ГГГГ-ММ-ДД ЧЧ-ММ-СС.log\".\r\n"
                     "/LOG=\"файл\" - записать протокол установки в указанный файл.\r\n"
                     "/NORESTART - допускается; программа установки никогда не перезагружает "
                     "компьютер.\r\n"
                     "/? или /HELP - показать эту справку; ничего не устанавливается.\r\n";
  // An empty followUpProgram leaves the whole paragraph out.
  if (!names.followUpProgram.empty()) {
    text += "\r\nВ режимах /SILENT и /VERYSILENT программа " + std::string(names.followUpProgram) +
            ", которая завершает установку, не запускается: запустите её один раз на каждом "
            "компьютере.\r\n";
  }
  // These numbers are written out by hand, while RunSetup returns engine::RunOutcome values cast
  // to int, so the two must be changed together.
  text +=
      "\r\n"
      "Коды завершения:\r\n"
      "0 - установка выполнена;\r\n"
      "1 - установка выполнена, но некоторые файлы, ярлыки или записи для программы удаления "
      "создать не удалось (они перечислены в итоговом сообщении и в протоколе);\r\n"
      "2 - при установке произошла ошибка, сделанные изменения отменены;\r\n"
      "3 - пользователь вышел из программы, ничего не установлено;\r\n"
      "4 - проверка перед установкой не пройдена (нет или испорчен файл данных, не подходит "
      "каталог установки, не хватает места на диске и т. п.), ничего не изменено;\r\n"
      "5 - не удалось отменить изменения прерванной ранее установки;\r\n"
      "1618 - уже работает другая программа установки " +
      std::string(names.product) +
      ", повторите попытку позже;\r\n"
      "1639 - неверная командная строка.";
  // The last line has no CR LF after it.
  return text;
}

std::string UnknownSwitchText(const std::vector<std::string>& unknown, std::string_view program) {
  // Callers must pass at least one item; RunSetup calls this only when unknown is not empty.
  assert(!unknown.empty());
  std::string named;
  // At most kNamedItems are quoted: with seven items, five are named and " и ещё 2" follows.
  for (size_t i = 0; i < unknown.size() && i < kNamedItems; ++i) {
    if (i > 0) named += ", ";
    named += '"';
    named += Shortened(unknown[i]);
    named += '"';
  }
  if (unknown.size() > kNamedItems) {
    named += " и ещё " + std::to_string(unknown.size() - kNamedItems);
  }
  // The singular heading ends in a blank rather than a colon, so one item gives Неизвестный
  // параметр командной строки "/X".
  const char* const heading = unknown.size() == 1 ? "Неизвестный параметр командной строки "
                                                  : "Неизвестные параметры командной строки: ";
  // The last line gives the program's file name with /?, the switch that shows the usage.
  return heading + named +
         ".\r\n"
         "Установка не выполнялась.\r\n"
         "\r\n"
         "Список параметров и кодов завершения: " +
         std::string(program) + " /?";
}

}  // namespace app
