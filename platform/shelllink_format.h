// The Shell Link binary file format (.lnk), written and read by our own code.
//
// The POSIX backend writes shortcuts with Build; both builds read them with Parse (the
// tests check it against the shell's own link object under Wine). Only what a shortcut of
// the setup carries is written: the target as a local path, the arguments, the working
// folder, and a description and icon when given.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace platform::shelllink {

// What the header says about the target when the writer knows it (zero when not).
struct TargetFacts {
  uint32_t attributes = 0;
  uint32_t size = 0;
  int64_t lastWriteTime = 0;  // seconds since 1970 UTC; 0 for none
};

std::vector<uint8_t> Build(const ShellLinkData& link, const TargetFacts& facts = {});
// nullopt for anything that is not a well-formed shell link.
std::optional<ShellLinkData> Parse(const std::vector<uint8_t>& bytes);

}  // namespace platform::shelllink
