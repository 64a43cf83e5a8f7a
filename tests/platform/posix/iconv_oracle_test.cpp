// The C library's converters (iconv) as a control for our code-page tables natively; the
// Windows build checks the same tables against the system's own conversion.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/platform.h"

namespace {

// The UTF-8 form of one byte in `codePage`, or "" when iconv has no character for it.
std::string IconvToUtf8(const char* codePage, char byte) {
  iconv_t converter = iconv_open("UTF-8", codePage);
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  char in[1] = {byte};
  char out[8] = {};
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = 1;
  size_t outLeft = sizeof out;
  const size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(converter);
  if (result == static_cast<size_t>(-1)) return {};
  return std::string(out, sizeof out - outLeft);
}

TEST(IconvOracle, CodePageTablesMatchTheCLibrary) {
  const struct {
    const char* name;
    std::string (*ours)(std::string_view);
  } tables[] = {
      {"CP1251", platform::Cp1251ToUtf8},
      {"CP866", platform::Cp866ToUtf8},
      {"CP437", platform::Cp437ToUtf8},
  };
  for (const auto& table : tables) {
    int compared = 0;
    for (int b = 0x20; b < 256; ++b) {
      SCOPED_TRACE(std::string(table.name) + " byte " + std::to_string(b));
      const char byte = static_cast<char>(b);
      const std::string expected = IconvToUtf8(table.name, byte);
      if (expected.empty()) continue;  // 1251's 0x98, which iconv leaves undefined
      EXPECT_EQ(table.ours(std::string_view(&byte, 1)), expected);
      ++compared;
    }
    EXPECT_GE(compared, 0xFF - 0x20) << table.name;
  }
}

}  // namespace
