// The shell on POSIX: shortcut files written in the Shell Link binary format by our own
// writer, and starting a program without waiting for it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/posix/hostpath.h"
#include "platform/shelllink_format.h"
#include "platform/winpath.h"

extern char** environ;

namespace platform {
namespace {

// Splits parameters the way a Windows program's start-up code would: blanks separate,
// double quotes group, \" is a quote character.
std::vector<std::string> SplitParameters(const std::string& parameters) {
  std::vector<std::string> out;
  std::string current;
  bool inQuotes = false;
  bool any = false;
  for (size_t i = 0; i < parameters.size(); ++i) {
    const char c = parameters[i];
    if (c == '\\' && i + 1 < parameters.size() && parameters[i + 1] == '"') {
      current += '"';
      any = true;
      ++i;
    } else if (c == '"') {
      inQuotes = !inQuotes;
      any = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (any) out.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) out.push_back(current);
  return out;
}

}  // namespace

FsError CreateShellLink(const std::string& linkPath, const ShellLinkData& link) {
  shelllink::TargetFacts facts;
  if (const auto attributes = GetAttributes(link.target)) {
    facts.attributes = *attributes;
    facts.lastWriteTime = GetLastWriteTime(link.target).value_or(0);
    if (auto target = File::Open(link.target, File::Mode::Read)) {
      facts.size = static_cast<uint32_t>(target->Size());
    }
  }
  const std::vector<uint8_t> bytes = shelllink::Build(link, facts);
  posix::Operation operation;  // one, with the file it writes
  FsError error = FsError::None;
  auto file = File::Open(linkPath, File::Mode::Create, &error);
  if (!file) return error;
  if (file->Write(bytes.data(), static_cast<int64_t>(bytes.size())) !=
      static_cast<int64_t>(bytes.size())) {
    file.reset();
    DeleteFile(linkPath);
    return FsError::Other;
  }
  return FsError::None;
}

bool ShellExecute(const std::string& file, const std::string& parameters,
                  const std::string& directory) {
  const std::string windowsPath =
      winpath::IsAbsolute(file) || directory.empty() ? file : winpath::Join(directory, file);
  std::string program;
  if (posix::ToHost(windowsPath, &program) != FsError::None) return false;
  struct stat st {};
  if (stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      access(program.c_str(), X_OK) != 0) {
    return false;
  }
  std::string workingFolder;
  if (!directory.empty() && posix::ToHost(directory, &workingFolder) != FsError::None) return false;

  std::vector<std::string> arguments = SplitParameters(parameters);
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  pid_t child = 0;
  const int result = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Not waited for, as on Windows; the setup ends right after starting it.
  return result == 0;
}

}  // namespace platform
