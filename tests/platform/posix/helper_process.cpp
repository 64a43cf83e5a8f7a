// The helper process natively: posix_spawn with the test's sandbox as drive C:, SIGKILL to
// end it.
#include "tests/platform/helper_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/platform.h"

extern char** environ;

namespace platform_test {

HelperProcess::HelperProcess(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment) {
  // The helper is looked for in the folder of the running executable, which the Linux link
  // /proc/self/exe names; nothing checks that it exists before posix_spawn.
  const std::string program =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "platform_test_helper")
          .string();
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // Joins the arguments with single blanks and quotes any empty argument or one holding a blank or
  // tab: {prog, "two words", ""} gives prog "two words" "".
  for (const std::string& argument : argv) {
    if (!commandLine_.empty()) commandLine_ += ' ';
    const bool quoted = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
    commandLine_ += quoted ? "\"" + argument + "\"" : argument;
  }
  std::vector<std::string> env;
  // Every SETUP_ setting of this process is left out, so the helper gets only the settings the
  // caller passes in `environment`.
  for (char** e = environ; *e; ++e) {
    const std::string setting = *e;
    if (setting.rfind("SETUP_", 0) != 0) env.push_back(setting);  // none of the test's own
  }
  env.insert(env.end(), environment.begin(), environment.end());
  // Without a sandbox of the caller's own, the helper gets this process's drive C: folder, so both
  // work in one sandbox.
  const bool ownSandbox = std::any_of(environment.begin(), environment.end(), [](auto& setting) {
    return setting.rfind("SETUP_SANDBOX=", 0) == 0;
  });
  if (!ownSandbox) env.push_back("SETUP_SANDBOX=" + platform::WindowsToHostPath("C:"));
  // The char pointers point into argv and env, which stay alive until posix_spawn has returned.
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  started_ = posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), envp.data()) == 0;
  pid_ = pid;
}

HelperProcess::~HelperProcess() {
  if (started_ && !ended_) Kill();
}

void HelperProcess::Kill() {
  // Does nothing before a start or after a reap; otherwise Wait reaps the child, so the code
  // becomes -SIGKILL.
  if (!started_ || ended_) return;
  kill(pid_, SIGKILL);
  Wait();
}

int HelperProcess::Wait() {
  // A failed start gives -1; after the first reap the stored code is returned, so Wait may be
  // called again.
  if (!started_) return -1;
  if (ended_) return exitCode_;
  int status = 0;
  // Retries only a wait that a signal interrupted.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  // exit(3) gives 3; death by SIGKILL (9) gives -9.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return exitCode_;
}

}  // namespace platform_test
