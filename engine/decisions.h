// The installation's decisions as pure functions of their arguments and of the descriptor
// fields they name: which members are placed and where, the texts the user sees, and how
// the uninstall list file is read, merged and written. The windows call them; tests check
// them as tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/texts.h"

namespace engine {

// Without leading and trailing blanks and control characters.
std::string Trim(std::string_view text);

// ---- Placement ----

// The top-level folder of `dir` (up to its first backslash), upper-cased in the ANSI code
// page and trimmed of blanks, is in Descriptor.SkipList. An empty `dir` (a top-level
// member) matches only an empty entry.
bool IsSkipped(std::string_view dir);
// The member goes to the system folder: it starts with "SYSTEM\" in any letter case.
bool IsSystemPath(std::string_view path);
// The member may replace an existing file: the whole path is none of
// Descriptor.PreservedFiles below PreservedFileCount (ANSI upper-casing).
bool IsReplaceable(std::string_view path);
// The member path stays inside the folder it is placed in: relative, no drive or stream
// colon, and no name that is empty, "." or ".." once Windows has dropped its trailing dots
// and blanks, nor one with control characters.
bool IsSafeMemberPath(std::string_view path);
// The source is strictly newer than the existing file, at the two-second resolution of
// DOS times (both in local time).
bool IsNewer(int64_t sourceTime, int64_t targetTime);

// ---- Texts ----

// One entry of a failure list: the path in quotes, a comma and a blank.
std::string FailureEntry(std::string_view path);
// `GroupSubdir` without its leading backslash, at most 100 characters.
std::string GroupName();

struct ReportInput {
  std::string notUpdatedFiles;
  std::string notCreatedFiles;
  std::string notCreatedLinks;
  std::string groupError;
  bool followUp = false;  // the follow-up program exists and will be run
  std::string notRecordedFiles;  // paths the uninstall list cannot name
};
struct Report {
  bool problems = false;
  std::string text;
};
// The final report: the success message, or the message with the failure paragraphs.
Report ComposeReport(const ReportInput& input);

// ---- The uninstall list file ----

// UninstallTitle|UninstallQuestion|UninstallDone|UninstallPartial|
std::string UninstallHeader();
// The lines of a list file (Windows-1251; CR LF, CR or LF end a line).
std::vector<std::string> UninstallLines(std::string_view fileBytes);
// The file: each line in Windows-1251, ended by CR LF.
std::string UninstallFileBytes(const std::vector<std::string>& lines);
// An earlier installation's list with this run's entries (all but the header) appended
// unless already there, without regard to letter case; an empty earlier list takes this
// run's header line.
std::vector<std::string> MergeUninstallLists(std::vector<std::string> earlier,
                                             const std::vector<std::string>& run);

}  // namespace engine
