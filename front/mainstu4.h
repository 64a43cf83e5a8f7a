// The environment window `TInstF4`: a check list of the programming environments the
// product is installed into. Start-up fills it; the install action shows it and reads the
// tick marks.
#pragma once

#include "toolkit/forms.h"

namespace front {

class TInstF4 : public toolkit::TForm {
 public:
  explicit TInstF4(toolkit::TComponent* owner);
  ~TInstF4() override;

  // ---- Controls ----
  toolkit::TStaticText* StaticText1;  // the prompt
  toolkit::TCheckListBox* CheckListBox1;
  toolkit::TPanel* Panel1;
  toolkit::TButton* Button1;  // "OK"
  toolkit::TButton* Button2;  // "Отмена"

  // ---- Event handlers ----
  void FormShow(toolkit::TObject* sender);
  // A tick mark toggled by the user: OK needs at least one environment ticked.
  void CheckListBox1Click(toolkit::TObject* sender);
};

extern TInstF4* InstF4;

}  // namespace front
