// A picture of the screen, for test artifacts and the gallery's screenshots.
#pragma once

#include <string>

namespace toolkit {

// Saves the whole screen as a 24-bit BMP file. False when the backend has no screen (the
// headless one) or the file cannot be written.
bool SaveScreenImage(const std::string& bmpPath);

}  // namespace toolkit
