// The installation's decisions: placement tests, the texts the user sees, and the uninstall
// list file's format.
#include "engine/decisions.h"

#include <unordered_set>

#include "engine/descriptor.h"
#include "platform/platform.h"

namespace engine {

namespace {

// The first `count` characters of UTF-8 text.
std::string_view FirstCharacters(std::string_view text, size_t count) {
  // Counts only UTF-8 lead bytes (those not of the form 10xxxxxx) and stops at the lead byte of
  // character number `count`, so `at` ends where that character begins. For "абв" with count 2,
  // the loop stops at byte 4 and gives "аб". A shorter text is returned whole.
  size_t at = 0;
  for (size_t seen = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == count) break;
  }
  return text.substr(0, at);
}

// "задачника ZI did 1O": the product in the genitive case, as the messages name it.
std::string ProductInGenitive() {
  return Descriptor.ProductNounGen + " " + Descriptor.ProductName;
}

}  // namespace

std::string Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return std::string(text);
}

// ---------------------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------------------

bool IsSkipped(std::string_view dir) {
  const auto& skipList = Descriptor.SkipList;
  // The skip list is absent until the installation starts, and then nothing is skipped.
  if (!skipList) return false;
  // With no backslash, find gives npos and substr keeps the whole of `dir`. Upper-casing comes
  // before trimming, and the result is compared with each entry by AnsiSameText.
  const std::string top = Trim(platform::AnsiUpper(dir.substr(0, dir.find('\\'))));
  for (const std::string& entry : *skipList) {
    if (platform::AnsiSameText(entry, top)) return true;
  }
  return false;
}

bool IsSystemPath(std::string_view path) {
  // substr clamps a path shorter than seven bytes, which then cannot equal the seven-character
  // "SYSTEM\".
  return platform::AsciiUpper(path.substr(0, 7)) == "SYSTEM\\";
}

bool IsReplaceable(std::string_view path) {
  // Only entries below PreservedFileCount count; the table's indexing throws ERangeError past its
  // capacity.
  for (int i = 0; i < Descriptor.PreservedFileCount; ++i) {
    if (platform::AnsiSameText(path, Descriptor.PreservedFiles[i])) return false;
  }
  return true;
}

bool IsSafeMemberPath(std::string_view path) {
  if (path.empty() || path.front() == '\\' || path.front() == '/') return false;
  size_t start = 0;
  for (;;) {
    // On the last name `end` is npos, and substr clamps the wrapped length to the rest of the
    // path.
    const size_t end = path.find_first_of("\\/", start);
    std::string_view name = path.substr(start, end - start);
    for (char c : name) {
      if (static_cast<unsigned char>(c) < 0x20 || c == ':') return false;
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    // A doubled separator or a trailing one also yields an empty name: "a\\b" and "a\" both fail.
    if (name.empty()) return false;  // also "." and "..", which lose every character
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

bool IsNewer(int64_t sourceTime, int64_t targetTime) {
  // Both times are compared after conversion, so times that convert to the same DOS value are not
  // newer.
  return platform::UnixToDosTime(sourceTime) > platform::UnixToDosTime(targetTime);
}

// ---------------------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------------------

std::string FailureEntry(std::string_view path) {
  std::string entry;
  // Four extra bytes for the two quotes, the comma and the blank.
  entry.reserve(path.size() + 4);
  entry += '"';
  entry += path;
  entry += "\", ";
  return entry;
}

std::string GroupName() {
  const std::string& subdir = Descriptor.GroupSubdir;
  // The empty case is needed because substr(1) on an empty string throws out_of_range.
  return std::string(FirstCharacters(std::string_view(subdir).substr(subdir.empty() ? 0 : 1), 100));
}

namespace {

// A failure list as a paragraph: the heading, the entries without the last comma and
// blank, a full stop and a line break; nothing for an empty list.
std::string Paragraph(const std::string& list, const char* heading) {
  if (list.empty()) return {};
  // Every entry ends in ", " (FailureEntry), so two bytes are dropped: "\"a\", \"b\", " becomes
  // "\"a\", \"b\"".
  return heading + list.substr(0, list.size() < 2 ? 0 : list.size() - 2) + ".\r\n";
}

}  // namespace

Report ComposeReport(const ReportInput& input) {
  const SetupDescriptor& d = Descriptor;
  const std::string product = ProductInGenitive();
  const std::string notUpdated =
      Paragraph(input.notUpdatedFiles, "Не удалось обновить следующие файлы: \r\n");
  const std::string notCreated =
      Paragraph(input.notCreatedFiles, "Не удалось создать следующие файлы: \r\n");
  const std::string notCreatedLinks =
      Paragraph(input.notCreatedLinks, "Не удалось создать следующие ярлыки: \r\n");
  const std::string notRecorded = Paragraph(input.notRecordedFiles, NotRecordedHeading().c_str());
  const bool groupSentence = d.LinkCount > 0 && d.StartMenuSetting;
  const std::string group = "Ярлыки " + product + " помещены в группу \"" + GroupName() +
                            "\" раздела \"Программы\" меню \"Пуск\".";

  Report report;
  // A group error counts as a problem even when every file list is empty.
  report.problems = !input.notUpdatedFiles.empty() || !input.notCreatedFiles.empty() ||
                    !input.notCreatedLinks.empty() || !input.groupError.empty() ||
                    !input.notRecordedFiles.empty();
  if (!report.problems) {
    report.text = "Установка " + product + " успешно завершена.";
    if (groupSentence) report.text += "\r\n" + group;
    // SetupNotice is appended directly, with no line break before it.
    if (input.followUp) report.text += d.SetupNotice;
    return report;
  }
  report.text = "Установка " + product + " завершена.\r\n";
  // A group error takes the place of both the group sentence and the list of shortcuts not
  // created.
  if (!input.groupError.empty()) {
    report.text += notUpdated + notCreated + input.groupError + notRecorded;
  } else {
    if (groupSentence) report.text += group + "\r\n";
    report.text += notUpdated + notCreated + notCreatedLinks + notRecorded;
  }
  report.text += "Из-за указанных проблем " + d.ProductNoun + " " + d.ProductName +
                 " может работать не вполне корректно.\r\n"
                 "Рекомендуется перезагрузить компьютер и повторно выполнить установку " +
                 product + ".";
  return report;
}

// ---------------------------------------------------------------------------------------
// The uninstall list file
// ---------------------------------------------------------------------------------------

std::string UninstallHeader() {
  const SetupDescriptor& d = Descriptor;
  return d.UninstallTitle + "|" + d.UninstallQuestion + "|" + d.UninstallDone + "|" +
         d.UninstallPartial + "|";
}

std::vector<std::string> UninstallLines(std::string_view fileBytes) {
  const std::string text = platform::Cp1251ToUtf8(fileBytes);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // A CR directly followed by LF is consumed as one line end; a lone CR or LF ends a line by
    // itself. "a\r\n\nb" gives "a", "", "b", and a final line end adds no empty line.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::string UninstallFileBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  // The last line is also followed by CR LF.
  for (const std::string& line : lines) bytes += platform::Utf8ToCp1251(line) + "\r\n";
  return bytes;
}

std::vector<std::string> MergeUninstallLists(std::vector<std::string> earlier,
                                             const std::vector<std::string>& run) {
  // The first line of `run` is taken as its header; it is added only when `earlier` is empty,
  // otherwise the earlier header stays.
  if (run.empty()) return earlier;
  if (earlier.empty()) earlier.push_back(run.front());
  std::unordered_set<std::string> present;
  for (const std::string& line : earlier) present.insert(platform::AnsiUpper(line));
  for (size_t i = 1; i < run.size(); ++i) {
    // The set also holds lines added in this loop, so duplicates within `run` are dropped too,
    // without regard to case.
    if (present.insert(platform::AnsiUpper(run[i])).second) earlier.push_back(run[i]);
  }
  return earlier;
}

}  // namespace engine
