// The text viewer `TInstF2`: shows the description "readme.txt" or the licence
// "license.txt" from the setup program's folder, re-flowed into paragraphs.
#pragma once

#include <cstdint>

#include "toolkit/forms.h"

namespace front {

class TInstF2 : public toolkit::TForm {
 public:
  explicit TInstF2(toolkit::TComponent* owner);
  ~TInstF2() override;

  // ---- Controls ----
  toolkit::TPanel* Panel1;
  toolkit::TButton* Button1;  // "OK"
  toolkit::TMemo* Memo1;

  // ---- Event handlers ----
  void FormShow(toolkit::TObject* sender);
  void FormKeyPress(toolkit::TObject* sender, char32_t& key);

  // 1 shows the description, 2 the licence, modally; a missing file shows nothing, any
  // other kind does nothing. A file that cannot be read raises EInOutError.
  void ShowTextFile(int32_t kind);
};

extern TInstF2* InstF2;

// The most of a text file that the viewer shows: a description or a licence is a few pages,
// and a window holding megabytes of text would only hang. A longer file shows its beginning
// and says so in a last line.
constexpr int64_t kMaxTextFileBytes = 256 * 1024;

}  // namespace front
