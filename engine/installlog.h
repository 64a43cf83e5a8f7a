// The installation log: one sink that the front end and the engine write their events to,
// when the command line asks for a log (/LOG). A log that cannot be written never stops the
// run: every failure turns the log off without a word, and nothing here throws.
//
// The file: UTF-8 with a byte-order mark (older Notepads then read it as UTF-8), lines
// ending with CR LF, each starting with the local time of its event, milliseconds and the
// zone's offset from UTC, and a blank:
//
//   2026-12-13 10:41:07.123 +03:00 Файл "C:\Program Files\LM4\ZIdid1O\readme.txt" помещён
//
// (ISO 8601 with a blank between date and time, so lines sort by time within one zone and
// a log read elsewhere still names the moment.) A line is written as one event: CR and LF
// inside its text become blanks.
//
// Cost: lines gather in memory and go to the file at Flush (the engine's end of each
// volume), at Close, and whenever more than kFlushBytes have gathered; the clock is read
// and formatted once per line. Flush hands the lines to the system and does not wait for
// the disk: a killed setup loses none of them, a power loss may.
//
// Thread-safe: one lock around the sink.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace engine {

class InstallLog {
 public:
  // The lines that may gather before they are written without a Flush.
  static constexpr size_t kFlushBytes = 64 * 1024;

  // Creates the file, or truncates an existing one, and writes its byte-order mark; false
  // (and the log stays off) when either fails: a folder on the way missing (none is made),
  // a read-only file or a folder at the path, no room. A log already open is closed first.
  static bool Open(const std::string& path);
  static bool IsOpen();
  // One event line (UTF-8). Nothing when the log is off.
  static void Write(std::string_view text);
  // Writes the gathered lines to the file; a failed or short write turns the log off.
  static void Flush();
  // Flushes and closes; the log is off afterwards. Also done at the program's exit.
  static void Close();

  // The default log's path: the folder for temporary files, then the program's file name
  // without its extension ("setup.exe" or "setup" give "setup"), a blank and the local time
  // of `at` as "yyyy-mm-dd hh-mm-ss", then ".log":
  // "C:\windows\temp\setup 2026-12-13 10-41-07.log".
  static std::string DefaultPath(std::string_view tempFolder, std::string_view program,
                                 const platform::LocalTime& at = platform::LocalNow());
  // The time that starts a line, without the blank after it: "2026-12-13 10:41:07.123 +03:00".
  static std::string TimeStamp(const platform::LocalTime& at);
};

}  // namespace engine
