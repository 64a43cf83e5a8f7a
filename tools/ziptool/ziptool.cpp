// ziptool: lists, tests and extracts archives through the extraction component, printing
// one line per member and a summary (see ziptool.h for the commands).
//
// Standard output is fully buffered, and test and extract flush it after each member's
// line: the lines still come as the members do, one write each. (Unbuffered, as the C
// runtime of Windows leaves it for a console or a character device such as NUL, every
// character would be a system call of its own.) Standard error is tied to standard output,
// so a message there still follows the lines before it.
#include "ziptool.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>

#include "archive/unzipper.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "toolkit/headless/driver.h"

namespace ziptool {
namespace {

// Exit statuses: kMemberFailed means the archive was read but at least one member failed in test
// or extract; kUnreadable covers an archive that cannot be opened and any component exception that
// reaches a command.
constexpr int kOk = 0, kMemberFailed = 1, kUnreadable = 2, kUsage = 3;

// Prints the reason and the usage text on stderr and returns kUsage, so a parser can end with
// `return Usage(...)`.
int Usage(const std::string& why) {
  std::cerr << "ziptool: " << why << "\n"
            << "usage: ziptool list [--sort MODE] [--tsv] ARCHIVE\n"
            << "       ziptool test [-P PASSWORD] ARCHIVE\n"
            << "       ziptool extract [-P PASSWORD] [-d DIR] [-o | -n] ARCHIVE [PATTERN...]\n"
            << "MODE: name, filename, directory, date, compressed, uncompressed, rate, none\n";
  return kUsage;
}

// Message boxes of the component (unknown method, disk prompts) go to stderr; a box that
// asks a question is answered with its cautious button.
void InstallBoxHandler() {
  // The checks run in order, so Cancel wins over No and No over OK: a box with Yes, No and Cancel
  // gets Cancel, one with Yes and No gets No, and any other gets OK.
  toolkit::headless::SetBoxHandler([](const toolkit::headless::BoxInfo& box) {
    std::cerr << (box.caption.empty() ? "" : box.caption + ": ") << box.text << "\n";
    if (box.buttons & toolkit::mbCancel)
      return toolkit::headless::BoxAnswer(toolkit::ModalResult::Cancel);
    if (box.buttons & toolkit::mbNo) return toolkit::headless::BoxAnswer(toolkit::ModalResult::No);
    return toolkit::headless::BoxAnswer(toolkit::ModalResult::OK);
  });
}

// The attribute lets the compiler check each call's arguments against its format string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  // vsnprintf always terminates the buffer, so a result longer than 511 characters is cut rather
  // than overrunning it.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// The high half is the date: year from 1980 in bits 9-15, month in 5-8, day in 0-4. The low half
// is the time in two-second steps: a time of 0x6A4F gives 13 (bits 11-15), 18 (bits 5-10) and 2*15
// = 30, so "13:18:30".
std::string DateTimeText(uint32_t dos) {
  uint32_t time = dos & 0xFFFF, date = dos >> 16;
  return Printf("%04u-%02u-%02u %02u:%02u:%02u", 1980 + (date >> 9), (date >> 5) & 0x0F,
                date & 0x1F, time >> 11, (time >> 5) & 0x3F, 2 * (time & 0x1F));
}

// Codes 2-5 print as Reduce1 to Reduce4. For code 8, flag bits 1-2 pick a letter from "NXFS":
// Flags 0x0002 gives (2>>1)&3 = 1, so "Defl:X".
std::string MethodName(const archive::TZipHeaderInfo& m) {
  switch (m.Method) {
    case 0:
      return "Stored";
    case 1:
      return "Shrunk";
    case 2:
    case 3:
    case 4:
    case 5:
      return "Reduce" + std::to_string(m.Method - 1);
    case 6:
      return "Implode";
    case 8:
      return std::string("Defl:") + "NXFS"[(m.Flags >> 1) & 3];
    default:
      return "Unk:" + std::to_string(m.Method);
  }
}

// Opens the archive and reads its catalogue; prints the reason and returns false when the
// archive cannot be read.
bool OpenCatalogue(archive::TUnZipper& zipper) {
  // The catalogue is still read through Count and Member after CloseArchive, so closing here only
  // releases the file.
  try {
    zipper.OpenArchive();
    zipper.CloseArchive();
    return true;
  } catch (const platform::Exception& e) {
    std::cerr << e.what() << "\n";
    return false;
  }
}

// The first argument not starting with '-' is the archive (an empty argument counts too). A second
// such argument, or an unknown option, ends in usage.
int List(const std::vector<std::string>& args) {
  archive::TZipSortMode mode = archive::ByNone;
  bool tsv = false;
  std::optional<std::string> path;
  static const std::map<std::string, archive::TZipSortMode> kModes = {
      {"name", archive::ByName},
      {"filename", archive::ByFileName},
      {"directory", archive::ByDirectoryName},
      {"date", archive::ByDate},
      {"compressed", archive::ByCompressedSize},
      {"uncompressed", archive::ByUnCompressedSize},
      {"rate", archive::ByRate},
      {"none", archive::ByNone}};
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--tsv") {
      tsv = true;
    } else if (args[i] == "--sort") {
      if (i + 1 >= args.size()) return Usage("--sort needs a mode");
      auto it = kModes.find(args[++i]);
      if (it == kModes.end()) return Usage("unknown sort mode " + args[i]);
      mode = it->second;
    } else if (!path && (args[i].empty() || args[i][0] != '-')) {
      path = args[i];
    } else {
      return Usage("unexpected argument " + args[i]);
    }
  }
  if (!path) return Usage("no archive given");

  archive::TUnZipper zipper;
  zipper.SortMode = mode;
  zipper.SetZipName(platform::HostToWindowsPath(*path));
  if (!OpenCatalogue(zipper)) return kUnreadable;

  // One tab-separated row per member: index, full name, method, flags in hex, compressed and
  // uncompressed sizes cut to 32 bits, CRC, full date and time, and offset. No header, totals or
  // comment.
  if (tsv) {
    for (int i = 0; i < zipper.Count(); ++i) {
      const archive::TZipHeaderInfo& m = zipper.Member(i);
      std::cout << Printf("%d\t", i) << m.FullName()
                << Printf("\t%u\t%04x\t%u\t%u\t%08x\t", m.Method, m.Flags,
                          static_cast<uint32_t>(m.CompressedSize),
                          static_cast<uint32_t>(m.UncompressedSize), m.CRC32)
                << DateTimeText(m.DateTime) << Printf("\t%u\n", m.RelOffset);
    }
    return kOk;
  }

  std::cout << "Archive:  " << *path << "\n"
            << " Length   Method    Size  Cmpr    Date    Time   CRC-32   Name\n"
            << "--------  ------  ------- ---- ---------- ----- --------  ----\n";
  uint64_t totalLength = 0, totalSize = 0;
  for (int i = 0; i < zipper.Count(); ++i) {
    const archive::TZipHeaderInfo& m = zipper.Member(i);
    auto length = static_cast<uint32_t>(m.UncompressedSize);
    auto size = static_cast<uint32_t>(m.CompressedSize);
    totalLength += length;
    totalSize += size;
    // The saving is rounded to the nearest percent: size 30 of length 100 gives (3000+50)/100 =
    // 30, so 70%. An empty member shows 0% instead of dividing by zero.
    int ratio =
        length == 0 ? 0 : static_cast<int>(100 - (uint64_t{size} * 100 + length / 2) / length);
    std::cout << Printf("%8u  %-7s%8u %3d%% ", length, MethodName(m).c_str(), size, ratio)
              << DateTimeText(m.DateTime).substr(0, 16) << Printf(" %08x  ", m.CRC32)
              << m.FullName() << "\n";
  }
  // The totals are 64-bit, so many 32-bit sizes add up without wrapping. The same rounding
  // applies, and the total is 0% when everything is empty.
  int ratio = totalLength == 0
                  ? 0
                  : static_cast<int>(100 - (totalSize * 100 + totalLength / 2) / totalLength);
  std::cout << "--------          -------  ---                            -------\n"
            << Printf("%8llu         %8llu %3d%%                            %d file%s\n",
                      static_cast<unsigned long long>(totalLength),
                      static_cast<unsigned long long>(totalSize), ratio, zipper.Count(),
                      zipper.Count() == 1 ? "" : "s");
  // The comment is read only after the table is printed, so a failure here still returns
  // kUnreadable after the listing.
  try {
    std::string comment = zipper.ZipComment();
    if (!comment.empty()) std::cout << comment << "\n";
  } catch (const platform::Exception& e) {
    std::cerr << e.what() << "\n";
    return kUnreadable;
  }
  return kOk;
}

// test and extract: the member loop with one line per member and a summary.
int Unpack(const std::vector<std::string>& args, bool testOnly) {
  std::string password;
  std::optional<std::string> destDir;
  // Prompt is kept unless -o or -n is given. Giving both is refused, whichever comes first.
  enum { kPrompt, kAlways, kNever } overwrite = kPrompt;
  std::optional<std::string> path;
  std::vector<std::string> patterns;
  // In test mode, -d, -o and -n skip their branches and reach the '-' check, so they are rejected
  // as unexpected.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-P") {
      if (i + 1 >= args.size()) return Usage("-P needs a password");
      password = args[++i];
    } else if (a == "-d" && !testOnly) {
      if (i + 1 >= args.size()) return Usage("-d needs a folder");
      destDir = args[++i];
    } else if (a == "-o" && !testOnly) {
      if (overwrite == kNever) return Usage("-o and -n exclude each other");
      overwrite = kAlways;
    } else if (a == "-n" && !testOnly) {
      if (overwrite == kAlways) return Usage("-o and -n exclude each other");
      overwrite = kNever;
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unexpected argument " + a);
    } else if (!path) {
      path = a;
    } else if (!testOnly) {
      // Forward slashes become backslashes, so "dir/a.txt" is passed to the component as
      // "dir\a.txt".
      std::string pattern = a;
      for (char& c : pattern)
        if (c == '/') c = '\\';
      patterns.push_back(pattern);
    } else {
      return Usage("unexpected argument " + a);
    }
  }
  if (!path) return Usage("no archive given");

  archive::TUnZipper zipper;
  zipper.TestOnly = testOnly;
  zipper.Password = password;
  zipper.RecreateDirs = !testOnly;
  zipper.FilesList = patterns;
  // With no patterns, every member is processed.
  zipper.DoAll = patterns.empty();
  zipper.OverwriteMode = overwrite == kAlways  ? archive::Always
                         : overwrite == kNever ? archive::Never
                                               : archive::Prompt;
  zipper.SetZipName(platform::HostToWindowsPath(*path));
  // Without -d, members go to the current folder.
  zipper.SetDestDir(destDir ? platform::HostToWindowsPath(*destDir) : platform::CurrentDirectory());

  int passed = 0, failed = 0;
  const char* done = testOnly ? "OK" : "extracted";
  const auto memberLine = [](const std::string& line) { std::cout << line << "\n" << std::flush; };
  // Each handler counts and prints one member. A file skipped because it already exists is neither
  // passed nor failed, so it does not change the exit status. Every other skip reason counts as a
  // failure.
  zipper.OnEndUnZip = [&](archive::TUnZipper& z, int index, const std::string&) {
    ++passed;
    memberLine(done + ("  " + z.FullName(index)));
  };
  zipper.OnBadCRC = [&](archive::TUnZipper& z, uint32_t calc, uint32_t stored, int index) {
    ++failed;
    memberLine(Printf("bad CRC (%08x, recorded %08x)  ", calc, stored) + z.FullName(index));
  };
  zipper.OnSkippingFile = [&](archive::TUnZipper&, archive::TSkipReason reason,
                              const std::string& name, int) {
    if (reason == archive::srBadPassword) {
      ++failed;
      memberLine("bad password  " + name);
    } else if (reason == archive::srNoOverwrite) {
      memberLine("skipped (exists)  " + name);
    } else {
      ++failed;
      memberLine(std::string("skipped (") + archive::DescribeSkipReason(reason) + ")  " + name);
    }
  };
  // The question goes to stderr. End of input, an empty line or anything not starting with y or Y
  // keeps the existing file.
  zipper.OnPromptForOverwrite = [&](archive::TUnZipper&, bool& overWriteIt, int,
                                    std::string& name) {
    std::cerr << "Replace " << name << "? [y/N] " << std::flush;
    std::string answer;
    overWriteIt = static_cast<bool>(std::getline(std::cin, answer)) && !answer.empty() &&
                  (answer[0] == 'y' || answer[0] == 'Y');
  };
  try {
    zipper.UnZip();
  } catch (const platform::Exception& e) {
    // The member lines printed so far are written before the error message.
    std::cout.flush();
    std::cerr << e.what() << "\n";
    return kUnreadable;
  }
  // Every member counted as failed leads to kMemberFailed, even though the archive itself was
  // read.
  std::cout << passed << " passed, " << failed << " failed\n";
  return failed == 0 ? kOk : kMemberFailed;
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  InstallBoxHandler();
  // The first argument picks the command, and the rest go to it. A component exception thrown by
  // any command ends as kUnreadable with its message. A name matching no command falls through to
  // usage.
  if (args.empty()) return Usage("no command given");
  std::vector<std::string> rest(args.begin() + 1, args.end());
  try {
    if (args[0] == "list") return List(rest);
    if (args[0] == "test") return Unpack(rest, true);
    if (args[0] == "extract") return Unpack(rest, false);
  } catch (const platform::Exception& e) {
    std::cerr << e.what() << "\n";
    return kUnreadable;
  }
  return Usage("unknown command " + args[0]);
}

}  // namespace ziptool
