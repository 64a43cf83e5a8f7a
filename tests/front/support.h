// Scenario tests of the setup's front end: a scratch folder on drive C: with a setup program
// folder (setup.exe's path, its volume setup.dat, its settings and text files), the program
// started as its entry does, and the hand-over to the progress window recorded instead of
// running the installation.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/descriptor.h"
#include "front/mainstu1.h"
#include "front/mainstu2.h"
#include "front/mainstu4.h"
#include "toolkit/headless/driver.h"

namespace front_test {

namespace hl = toolkit::headless;

// Makes drive C: usable for tests; each backend's test files define it.
void PrepareTestDrive();

// This build's product with some descriptor values changed after its own.
front::Product ProductWith(std::function<void(engine::SetupDescriptor&)> change);

// What the install action had arranged when it showed the progress window.
struct HandOver {
  int left = 0, top = 0, width = 0;  // the progress window
  int barLeft = 0, barWidth = 0;     // its progress bar
  std::string status;                // its status line
  bool modal = false;
  bool shown = false;  // the progress window is on the screen
  bool mainShown = false;
  bool mainEnabled = true;
  uint64_t time = 0;  // on the virtual clock
  std::string installDir;
  std::vector<std::string> skipList;  // empty when there is none
};

// A ZIP archive of one stored member (what a volume's catalogue needs to read).
std::string StoredZip(const std::string& name, const std::string& content);

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Files: bytes as they are, or UTF-8 text stored as Windows-1251 text.
  static void WriteBytes(const std::string& path, const std::string& bytes);
  static void WriteText(const std::string& path, const std::string& utf8);
  void WriteSettings(const std::string& utf8) { WriteText(SetupDir + "\\setup.ini", utf8); }
  // The files the base product must have in its folder (creating the folder).
  void MakeBaseProduct(const std::string& folder);

  // Starts the program as its entry does: creates the main window, whose creation step is
  // the start-up. The progress window's activation records the hand-over and ends the
  // program (as the installation engine does at its end) unless `endAtHandOver` is false.
  front::TInstF1& Start(const front::Product& product = front::ThisProduct(),
                        const front::StartOptions& options = {});
  // Runs the message loop until the program ends.
  void Run();
  // Back to a program that has not started (for tables of cases in one test).
  void StartOver();

  front::TInstF1& Main() { return *front::InstF1; }
  // Presses "Установка" in the running program, after typing `folder` into the field.
  void Install(const std::string& folder);

  std::string Dir;          // the test's scratch folder
  std::string SetupDir;     // the setup program's folder inside it
  std::string ProgramPath;  // SetupDir\setup.exe
  std::vector<HandOver> handOvers;
  bool endAtHandOver = true;

 private:
  front::Product product_;
};

}  // namespace front_test
