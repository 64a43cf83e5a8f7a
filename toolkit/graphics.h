// Colours, fonts and small geometry records of the toolkit.
//
// Colours follow the Windows form library's encoding: 0x00BBGGRR for a plain colour, and
// 0x80000000 plus a system colour index (COLOR_BTNFACE, ...) for a colour of the system
// scheme, resolved by the backend when drawing.
#pragma once

#include <cstdint>
#include <string>

namespace toolkit {

using TColor = uint32_t;

constexpr TColor MakeColor(unsigned r, unsigned g, unsigned b) {
  return r | (g << 8) | (b << 16);
}

constexpr TColor clBlack = MakeColor(0, 0, 0);
constexpr TColor clWhite = MakeColor(255, 255, 255);
constexpr TColor clGray = MakeColor(128, 128, 128);
constexpr TColor clNavy = MakeColor(0, 0, 128);
constexpr TColor clSilver = MakeColor(192, 192, 192);
constexpr TColor clSystemColor = 0x80000000u;
constexpr TColor clWindow = clSystemColor | 5;         // COLOR_WINDOW
constexpr TColor clWindowText = clSystemColor | 8;     // COLOR_WINDOWTEXT
constexpr TColor clBtnFace = clSystemColor | 15;       // COLOR_BTNFACE
constexpr TColor clBtnShadow = clSystemColor | 16;     // COLOR_BTNSHADOW
constexpr TColor clBtnHighlight = clSystemColor | 20;  // COLOR_BTNHIGHLIGHT

// Font styles, any set.
enum TFontStyle : unsigned { fsBold = 1u << 0, fsItalic = 1u << 1, fsUnderline = 1u << 2 };

// Character sets (the values of the Windows LOGFONT field).
constexpr uint8_t kDefaultCharset = 1;
constexpr uint8_t kRussianCharset = 204;

// A font. `Height` is the character height in pixels (the em height without internal
// leading, which is what the setup's window descriptions give).
struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = 11;
  unsigned Style = 0;  // TFontStyle bits
  TColor Color = clWindowText;
  uint8_t Charset = kDefaultCharset;

  bool operator==(const TFont&) const = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const TSize&) const = default;
};

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

}  // namespace toolkit
