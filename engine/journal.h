// The run journal: before a run changes anything it writes down what it is about to change
// and where its backups are, so that a run that stops (a failure, a killed process, a
// machine that lost power) can be undone or finished from it (engine/recovery.h).
//
// The file is text, one record a line, UTF-8:
//
//   SETUP-JOURNAL 1                         the format's version; a setup that does not know
//                                           it leaves the journal alone
//   <crc> <kind> <field>[ <field>...]       a record
//
// <crc> is the CRC-32 of the rest of the line in eight hexadecimal digits, so that a line
// the disk did not finish, or damage, is found; fields are separated by one blank and
// escape "%", blanks and control characters as %XX. The kinds are those of
// JournalRecord::Kind, written in lower case ("new-file"). Records are added in the order
// of the changes they announce; the writer makes them reach the disk (Flush) before the
// changes they announce begin, once per volume and per completion step, never per file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace engine {

inline constexpr int kJournalVersion = 1;

struct JournalRecord {
  enum class Kind {
    InstallDir,          // the installation folder (the first record)
    InstallDirMade,      // the install action made the installation folder: removed when empty
    Staging,             // the run's staging folder: removed with everything in it
    Backups,             // the run's backup folder, which mirrors the installation folder
    Folder,              // a folder the run makes: removed when empty
    NewFile,             // a file the run places where none of the product was: deleted
    ReplacedFile,        // a file the run replaces: its backup (mirror path) goes back
    NewSystemFile,       // placed in the system folder where none was: it stays
    ReplacedSystemFile,  // replaced in the system folder: its earlier copy waits beside it
    NewKey,              // a file-type key the run makes: deleted
    KeyValue,            // a key that was there: its default value (second field) goes back
    KeyNoValue,          // a key that was there without a default value: the value goes
    NewLink,             // a shortcut file the run makes: deleted
    ReplacedLink,        // a shortcut file the run rewrites: its earlier bytes and time
                         // (second field, "<seconds>:<hexadecimal bytes>") are written back
    Commit,              // the uninstall list (path) is about to replace the earlier one
    Abandon,             // the run is being undone: it never counts as committed again
  };
  Kind kind;
  std::string path;
  std::string data;  // KeyValue's value, ReplacedLink's bytes
};

// Writes a journal. Nothing reaches the file before Flush; Flush writes the records added
// since the last one and makes them reach the disk.
class JournalWriter {
 public:
  // Creates the journal at `path` (replacing a file there) with its version line on disk;
  // nullptr with the reason in *error when it cannot.
  static std::unique_ptr<JournalWriter> Create(const std::string& path, platform::FsError* error);

  void Add(JournalRecord::Kind kind, const std::string& path, const std::string& data = {});
  // False when the records could not be written or flushed (LastError tells why).
  bool Flush();
  platform::FsError LastError() const { return error_; }
  const std::string& Path() const { return path_; }
  // Closes the file (the journal stays).
  void Close();
  // How many times the journal went to the disk (the version line's flush included).
  int Flushes() const { return flushes_; }

 private:
  JournalWriter(std::string path, std::unique_ptr<platform::File> file);
  std::string path_;
  std::unique_ptr<platform::File> file_;
  std::string pending_;
  int flushes_ = 0;
  platform::FsError error_ = platform::FsError::None;
};

struct JournalContents {
  enum class State {
    Read,            // every line read and proved
    Damaged,         // read up to a line that is cut short or fails its check
    UnknownVersion,  // written by a setup that this one does not understand
    Unreadable,      // not a journal at all, or the file cannot be read
  };
  State state = State::Unreadable;
  int version = 0;
  std::vector<JournalRecord> records;  // the records proved, in order
};

// Reads a journal. Never throws: a damaged journal gives the records before the damage.
JournalContents ReadJournal(const std::string& path);
// The same, from the file's bytes.
JournalContents ParseJournal(std::string_view bytes);

// The record line's text without its CRC, and the kind's word ("new-file").
std::string JournalKindWord(JournalRecord::Kind kind);
std::optional<JournalRecord::Kind> JournalKindFromWord(std::string_view word);

}  // namespace engine
