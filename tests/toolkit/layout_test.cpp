// Layout rules that the setup's windows compute with: auto-sized labels, wrapped static
// text, docking, anchors, whole-item list heights, and the toolkit's own message box form.
#include <gtest/gtest.h>

#include "toolkit/backend.h"
#include "toolkit/exceptions.h"
#include "toolkit/headless/driver.h"
#include "toolkit/msgform.h"

namespace toolkit {
namespace {

namespace hl = headless;

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { hl::Reset(); }
  void TearDown() override { hl::Reset(); }
  detail::Backend& backend = detail::CurrentBackend();
};

TEST_F(LayoutTest, AutoSizedLabelWidthPlacesTheFieldBesideIt) {
  // The main window's folder prompt and folder field: the field starts 20 pixels right of
  // the prompt and keeps its right edge.
  TForm form(nullptr);
  auto* prompt = new TLabel(&form);
  prompt->SetParent(&form);
  prompt->SetBounds(20, 156, 10, 13);
  auto* field = new TEdit(&form);
  field->SetParent(&form);
  field->SetBounds(312, 153, 217, 21);

  const std::string text = "Задачник будет установлен в следующем каталоге:";
  prompt->SetCaption(text);
  const TSize extent = backend.TextExtent(form.Font(), text);
  EXPECT_EQ(prompt->Width(), extent.cx);
  EXPECT_EQ(prompt->Height(), extent.cy);
  EXPECT_EQ(prompt->Width(), 47 * 5) << "47 characters of the 11-pixel window font";

  const int newLeft = prompt->Left() + prompt->Width() + 20;
  field->SetBounds(newLeft, field->Top(), field->Width() - (newLeft - field->Left()),
                   field->Height());
  EXPECT_EQ(field->Left(), 275);
  EXPECT_EQ(field->Left() + field->Width(), 529);

  // A larger font widens the label; a fixed-size label keeps its size.
  TFont big = prompt->Font();
  big.Height = 22;
  prompt->SetFont(big);
  EXPECT_EQ(prompt->Width(), backend.TextExtent(big, text).cx);
  prompt->SetAutoSize(false);
  prompt->SetCaption("x");
  EXPECT_EQ(prompt->Width(), backend.TextExtent(big, text).cx);
}

// The caret of an edit field: at the start of a new text (as a window puts it), where the
// program places it inside the text, and never beyond its end.
TEST_F(LayoutTest, EditFieldCaretStaysInsideItsText) {
  TForm form(nullptr);
  auto* field = new TEdit(&form);
  field->SetParent(&form);
  const std::string folder = "C:\\Program Files\\Очень длинное имя каталога";
  field->SetText(folder);
  EXPECT_EQ(field->SelStart(), 0);
  field->SetSelStart(static_cast<int>(folder.size()));
  EXPECT_EQ(field->SelStart(), static_cast<int>(folder.size()));
  field->SetSelStart(10000);
  EXPECT_EQ(field->SelStart(), static_cast<int>(folder.size()));
  field->SetSelStart(-3);
  EXPECT_EQ(field->SelStart(), 0);
  field->SetSelStart(5);
  field->SetText("C:\\LM4");
  EXPECT_EQ(field->SelStart(), 0) << "a new text puts the caret at its start";
}

TEST_F(LayoutTest, RightAlignedAutoSizedLabelKeepsItsRightEdge) {
  TForm form(nullptr);
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  label->SetAlignment(TAlignment::RightJustify);
  label->SetBounds(20, 97, 594, 19);
  label->SetCaption("abc");
  EXPECT_EQ(label->Left() + label->Width(), 614);
}

TEST_F(LayoutTest, StaticTextHeightFollowsItsWrappedText) {
  // The environment window: prompt docked to the top, list in between, panel at the bottom;
  // the client height is the panel's plus the prompt's plus the room for the list.
  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::Dialog);
  form.SetClientSize(359, 366);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBevelOuter(TPanel::TBevelCut::None);
  panel->SetHeight(46);
  panel->SetAlign(TAlign::Bottom);
  auto* prompt = new TStaticText(&form);
  prompt->SetParent(&form);
  prompt->SetWordWrap(true);
  prompt->SetAlign(TAlign::Top);
  auto* list = new TCheckListBox(&form);
  list->SetParent(&form);
  list->SetIntegralHeight(true);
  list->SetAlign(TAlign::Client);

  const int lineHeight = backend.TextExtent(form.Font(), "x").cy;
  struct Case {
    const char* text;
    int lines;
  };
  // 359 pixels hold 71 characters of 5 pixels.
  const Case cases[] = {
      {"Выберите среды.", 1},
      {"Отметьте среды программирования, в которые будет установлен задачник, и нажмите кнопку OK.",
       2},
      {"Первая строка\r\nВторая строка\r\n\r\nЧетвёртая", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    prompt->SetCaption(c.text);
    EXPECT_EQ(prompt->Width(), 359);
    EXPECT_EQ(prompt->Height(), c.lines * lineHeight);
    form.SetClientHeight(panel->Height() + prompt->Height() + 100);
    EXPECT_EQ(list->Top(), prompt->Height());
    EXPECT_EQ(panel->Top(), form.ClientHeight() - 46);
    // 100 pixels less the border hold 7 items of 13: the list is cut to them.
    EXPECT_EQ(list->Height(), 7 * 13 + 2 * TListBox::kBorder);
  }

  // A narrower window wraps into more lines.
  prompt->SetCaption(cases[1].text);
  form.SetClientWidth(200);
  EXPECT_EQ(prompt->Height(), 3 * lineHeight);
}

TEST_F(LayoutTest, DockedPanelAndAnchoredButtonFollowTheResizedForm) {
  // The text viewer: panel at the bottom with a button that follows the right edge, memo
  // filling the rest.
  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::Sizeable);
  form.SetBounds(0, 0, 696, 490);
  form.MinWidth = form.MinHeight = 300;
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBevelOuter(TPanel::TBevelCut::None);
  panel->SetHeight(46);
  panel->SetAlign(TAlign::Bottom);
  auto* button = new TButton(&form);
  button->SetParent(panel);
  button->SetBounds(600, 12, 75, 25);
  button->SetAnchors(akTop | akRight);
  auto* memo = new TMemo(&form);
  memo->SetParent(&form);
  memo->SetAlign(TAlign::Client);

  const int gap = panel->Width() - button->Left();
  EXPECT_EQ(memo->BoundsRect(), (TRect{0, 0, form.ClientWidth(), form.ClientHeight() - 46}));
  form.BoundsFromWindow(10, 10, 500, 400);
  EXPECT_EQ(panel->Width(), form.ClientWidth());
  EXPECT_EQ(panel->Width() - button->Left(), gap);
  EXPECT_EQ(memo->Height(), form.ClientHeight() - 46);
  form.BoundsFromWindow(10, 10, 100, 100);  // the user cannot go below the minimum
  EXPECT_EQ(form.Width(), 300);
  EXPECT_EQ(form.Height(), 300);
}

TEST_F(LayoutTest, CheckListBoxTogglesRaiseTheEventAndSetCheckedDoesNot) {
  TForm form(nullptr);
  auto* list = new TCheckListBox(&form);
  list->SetParent(&form);
  auto* ok = new TButton(&form);
  ok->SetParent(&form);
  for (const char* name : {"Delphi 7", "C++Builder 6", "Visual C++ 6"}) list->AddItem(name);
  list->SetChecked(0, true);
  list->SetChecked(1, true);
  int events = 0;
  // The environment window's rule: OK only while something is ticked.
  list->OnClickCheck = [&](TObject* sender) {
    EXPECT_EQ(sender, list);
    ++events;
    bool any = false;
    for (int i = 0; i < list->Count(); ++i) any = any || list->Checked(i);
    ok->SetEnabled(any);
  };
  form.Show();
  hl::ToggleCheck(*list, 0);
  hl::ToggleCheck(*list, 1);
  EXPECT_FALSE(ok->Enabled());
  hl::ToggleCheck(*list, 2);
  EXPECT_TRUE(ok->Enabled());
  EXPECT_EQ(events, 3);
  EXPECT_EQ(list->ItemIndex(), 2);
  list->SetFocus();
  hl::SendKey(form, vkSpace);  // Space toggles the current item
  EXPECT_FALSE(list->Checked(2));
  EXPECT_EQ(events, 4);
  EXPECT_THROW(hl::ToggleCheck(*list, 3), hl::TestFailure);
  EXPECT_THROW(list->Checked(3), EListError);
  EXPECT_THROW(list->SetChecked(-1, true), EListError);
  EXPECT_EQ(events, 4);
}

TEST_F(LayoutTest, FormsAreCentredWhenShown) {
  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::Dialog);
  form.SetClientSize(632, 248);
  form.Position = TPosition::DesktopCenter;
  form.Show();
  const TRect desk = backend.DesktopRect();
  EXPECT_EQ(form.Left(), (desk.Width() - form.Width()) / 2);
  EXPECT_EQ(form.Top(), (desk.Height() - form.Height()) / 2);
  EXPECT_EQ(form.ClientWidth(), 632);
  EXPECT_EQ(form.ClientHeight(), 248);
}

TEST_F(LayoutTest, MessageFormHasTheRussianButtonsAndTheirKeys) {
  struct Case {
    unsigned buttons;
    std::vector<std::string> captions;
    uint16_t key;
    ModalResult expected;
  };
  const Case cases[] = {
      {mbRetry | mbNext, {"Повтор", "Далее"}, vkReturn, ModalResult::Retry},
      {mbRetry | mbNext, {"Повтор", "Далее"}, vkEscape, ModalResult::None},
      {mbYes | mbNo, {"Да", "Нет"}, vkEscape, ModalResult::No},
      {mbOK, {"OK"}, vkEscape, ModalResult::OK},
      {mbOK | mbCancel, {"OK", "Отмена"}, vkEscape, ModalResult::Cancel},
      {0, {"OK"}, vkReturn, ModalResult::OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.captions.front() + " key " + std::to_string(c.key));
    auto form = CreateMessageForm("Текст\r\nв две строки", KindCaption(MsgKind::Warning),
                                  MsgKind::Warning, c.buttons);
    EXPECT_EQ(form->Caption(), "Предупреждение");
    std::vector<std::string> captions;
    for (TControl* ctl : form->Controls())
      if (auto* b = dynamic_cast<TButton*>(ctl)) {
        captions.push_back(b->Caption());
        EXPECT_LE(b->Left() + b->Width(), form->ClientWidth());
        EXPECT_LE(b->Top() + b->Height(), form->ClientHeight());
      }
    EXPECT_EQ(captions, c.captions);
    hl::WhenIdle([&] { hl::SendKey(*form, c.key); });
    if (c.expected == ModalResult::None) hl::WhenIdle([&] { hl::CloseByUser(*form); });
    EXPECT_EQ(form->ShowModal(),
              c.expected == ModalResult::None ? ModalResult::Cancel : c.expected);
  }
}

}  // namespace
}  // namespace toolkit
