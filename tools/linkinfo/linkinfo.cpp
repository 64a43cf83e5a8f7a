// linkinfo FILE.lnk...: each shortcut's target, arguments and working folder, read with
// the platform's own reader of the Shell Link format. A file is a host path ("/...") or a
// Windows path (drive C: is the sandbox named by SETUP_SANDBOX). Exit status 1 when a file
// is missing or is not a shortcut.
#include <cstdio>
#include <string>

#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: linkinfo FILE.lnk...\n");
    return 3;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const std::string path = name.front() == '/' ? platform::HostToWindowsPath(name) : name;
    const auto link = platform::ReadShellLink(path);
    std::printf("%s\n", name.substr(name.find_last_of("/\\") + 1).c_str());
    if (!link) {
      std::printf("  (not a shortcut that can be read)\n");
      status = 1;
      continue;
    }
    std::printf("  target: %s\n", link->target.c_str());
    std::printf("  arguments: %s\n", link->arguments.c_str());
    std::printf("  working folder: %s\n", link->workingDirectory.c_str());
  }
  return status;
}
