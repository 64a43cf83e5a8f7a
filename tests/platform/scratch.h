// Scratch folders for the platform tests: each test gets a fresh folder on drive C: (the
// sandbox natively, the Wine prefix's drive under Wine), removed again afterwards.
#pragma once

#include <string>
#include <vector>

namespace platform_test {

// Makes drive C: usable for tests; each backend's test files define it.
void PrepareTestDrive();

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// Whole-file helpers through the platform's File; they fail the test on errors.
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// The lines of a text file ("\n" or "\r\n" ends a line); none when it cannot be read.
std::vector<std::string> ReadLines(const std::string& path);
// Waits, a bounded while (another process may take seconds to start under Wine), until the
// text file holds `line` as one of its lines; false when it never did.
bool WaitForLine(const std::string& path, const std::string& line);

// Deletes a folder tree, clearing read-only attributes on the way.
void RemoveTree(const std::string& folder);

// Makes `link` a symbolic link to `target` (a folder link when `folder`) with the system's
// own call; false where the system (or Wine) cannot make one.
bool MakeLink(const std::string& link, const std::string& target, bool folder);

}  // namespace platform_test
