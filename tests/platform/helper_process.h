// The platform tests' second process: platform_test_helper (tests/platform/helper), which
// lies beside the test program, started and ended the way each system does it. Natively it
// runs with the test's sandbox as its drive C: (SETUP_SANDBOX).
#pragma once

#include <string>
#include <vector>

namespace platform_test {

class HelperProcess {
 public:
  // Starts the helper with these arguments; `environment` ("NAME=value") is added to the
  // helper's environment (natively only; the Windows build passes its own unchanged).
  explicit HelperProcess(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment = {});
  ~HelperProcess();  // kills the helper when it still runs
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  bool Started() const { return started_; }
  // The command line the helper was started with, as Windows would give it to the program.
  const std::string& CommandLine() const { return commandLine_; }
  // Ends the helper at once, as the task manager (TerminateProcess) or SIGKILL would, and
  // waits until it is gone.
  void Kill();
  // Waits for its end: the exit code, or natively -N when signal N ended it.
  int Wait();

 private:
  bool started_ = false;
  bool ended_ = false;
  int exitCode_ = 0;
  std::string commandLine_;
#ifdef _WIN32
  void* process_ = nullptr;
#else
  int pid_ = -1;
#endif
};

}  // namespace platform_test
