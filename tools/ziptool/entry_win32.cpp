// ziptool's entry on Windows: the wide-character arguments, converted to UTF-8, so names
// outside the ANSI code page reach the program intact.
#include "platform/platform.h"
#include "ziptool.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.push_back(platform::Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  return ziptool::Run(args);
}
