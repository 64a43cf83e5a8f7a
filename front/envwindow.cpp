// The environment window: its design and its handlers.
#include "front/mainstu4.h"

namespace front {

using namespace toolkit;

// The single instance, set by the constructor; the install action dereferences it without a check
// to tick and read the environments, so the window must be created before that action runs.
TInstF4* InstF4 = nullptr;

TInstF4::TInstF4(TComponent* owner) : TForm(owner) {
  InstF4 = this;
  // ---- Design ----
  Name = "InstF4";
  SetBorderStyle(TFormBorderStyle::Dialog);
  SetBorderIcons(biSystemMenu);
  SetClientSize(359, 366);
  Position = TPosition::ScreenCenter;
  SetFont(TFont{});  // "MS Sans Serif", 11

  StaticText1 = new TStaticText(this);
  StaticText1->Name = "StaticText1";
  StaticText1->SetParent(this);
  StaticText1->SetWordWrap(true);
  StaticText1->SetAlign(TAlign::Top);

  Panel1 = new TPanel(this);
  Panel1->Name = "Panel1";
  Panel1->SetParent(this);
  Panel1->SetHeight(46);
  Panel1->SetAlign(TAlign::Bottom);
  Panel1->SetBevelOuter(TPanel::TBevelCut::None);

  CheckListBox1 = new TCheckListBox(this);
  CheckListBox1->Name = "CheckListBox1";
  CheckListBox1->SetParent(this);
  CheckListBox1->SetItemHeight(13);
  CheckListBox1->SetIntegralHeight(true);
  CheckListBox1->Flat = false;
  // Client alignment lets the list take whatever height the prompt above and the 46-pixel button
  // panel below leave free.
  CheckListBox1->SetAlign(TAlign::Client);

  Button1 = new TButton(this);
  Button1->Name = "Button1";
  Button1->SetParent(Panel1);
  Button1->SetBounds(180, 11, 75, 25);
  Button1->SetCaption("OK");
  Button1->SetDefault(true);
  // OK and Cancel end the modal showing with these results; the install action goes on only when
  // ShowModal returns OK, so Cancel or closing the window abandons the run.
  Button1->ModalResultValue = ModalResult::OK;
  Button2 = new TButton(this);
  Button2->Name = "Button2";
  Button2->SetParent(Panel1);
  Button2->SetBounds(268, 11, 75, 25);
  Button2->SetCaption("Отмена");
  Button2->Cancel = true;
  Button2->ModalResultValue = ModalResult::Cancel;

  OnShow = [this](TObject* s) { FormShow(s); };
  CheckListBox1->OnClickCheck = [this](TObject* s) { CheckListBox1Click(s); };
}

TInstF4::~TInstF4() {
  if (InstF4 == this) InstF4 = nullptr;
}

void TInstF4::FormShow(TObject*) {
  CheckListBox1->SetFocus();
}

// Stops at the first ticked item: with four items and only the second ticked, the loop ends after
// i = 1 and OK is enabled; an empty list or no tick leaves OK disabled, so neither Enter nor a
// click can confirm.
void TInstF4::CheckListBox1Click(TObject*) {
  bool any = false;
  for (int i = 0; i < CheckListBox1->Count() && !any; ++i) any = CheckListBox1->Checked(i);
  Button1->SetEnabled(any);
}

}  // namespace front
