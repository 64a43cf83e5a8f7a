// Controls: property setters, the layout rules (auto size, docking, anchors, whole-item
// heights) and the controls' own reactions to input.
#include "toolkit/controls.h"

#include <algorithm>

#include "toolkit/backend.h"
#include "toolkit/exceptions.h"
#include "toolkit/forms.h"

namespace toolkit {

using detail::CurrentBackend;

// ---------------------------------------------------------------------------------------
// TControl
// ---------------------------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// The backend is told first, while the control is still whole. The control then leaves its form's
// focus and its parent's child list, so neither keeps a dangling pointer. A TWinControl parent
// that dies first sets parent_ to null in its own destructor, so this block is skipped for its
// children.
TControl::~TControl() {
  CurrentBackend().Destroyed(*this);
  if (parent_ != nullptr) {
    if (TForm* form = parent_->ParentForm(); form != nullptr && form->ActiveControl() == this)
      form->SetActiveControl(nullptr);
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

// The control leaves the old parent, which re-docks its remaining children. It is then appended at
// the end of the new parent's list, so among docked siblings it is placed last. ParentFontChanged
// runs because an inherited font may now come from a different parent.
void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_->Realign();
  }
  parent_ = parent;
  if (parent_ != nullptr) parent_->controls_.push_back(this);
  Changed(TChange::Parent);
  ParentFontChanged();
  if (parent_ != nullptr && align_ != TAlign::None) parent_->Realign();
}

// Walks to the topmost ancestor, not the nearest form. A control with no parent returns itself if
// it is a TForm, otherwise nullptr.
TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Negative sizes are clamped to zero before the comparison, so SetBounds(0, 0, -5, 10) on a
  // control already at 0,0,0,10 does nothing.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed(TChange::Bounds);
  // Only a docked control makes its parent re-dock. An anchored one is moved by Realign and must
  // not start another pass.
  if (parent_ != nullptr && align_ != TAlign::None) parent_->Realign();
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  // Called even when the new value is None, so the parent's docked layout closes the gap the
  // control leaves.
  if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Changed(TChange::Text);
  // AdjustSize lets auto-sized controls follow the new text; in TControl itself it only has to
  // exist.
  AdjustSize();
}

const TFont& TControl::Font() const {
  // Inheritance is recursive: a parent that also has parentFont_ set asks its own parent in turn.
  if (parentFont_ && parent_ != nullptr) return parent_->Font();
  return font_;
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  // Setting a font explicitly always ends inheritance from the parent.
  parentFont_ = false;
  Changed(TChange::Font);
  AdjustSize();
  // Only direct children that inherit are notified; TWinControl::ParentFontChanged carries the
  // change further down.
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    for (TControl* child : self->Controls())
      if (child->parentFont_) child->ParentFontChanged();
  }
}

void TControl::SetFontColor(TColor color) {
  // The effective font, which may be inherited, is copied. Changing only the colour therefore also
  // stops this control from following later font changes of its parent.
  TFont font = Font();
  font.Color = color;
  SetFont(font);
}

void TControl::SetParentFont(bool value) {
  if (value == parentFont_) return;
  // When inheritance is switched off, the inherited font is copied into font_, so nothing changes
  // on screen at that moment.
  if (!value) font_ = Font();
  parentFont_ = value;
  ParentFontChanged();
}

void TControl::ParentFontChanged() {
  Changed(TChange::Font);
  AdjustSize();
}

TColor TControl::Color() const {
  if (parentColor_ && parent_ != nullptr) return parent_->Color();
  return color_;
}

void TControl::SetColor(TColor color) {
  color_ = color;
  parentColor_ = false;
  Changed(TChange::Color);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed(TChange::Visible);
  if (!visible_ && parent_ != nullptr) {
    // The loop climbs from the active control through its parents. Focus is cleared when this
    // control or any ancestor of the focused control between them is the one being hidden.
    if (TForm* form = ParentForm(); form != nullptr && form->ActiveControl() != nullptr) {
      for (TControl* c = form->ActiveControl(); c != nullptr; c = c->Parent())
        if (c == this) form->SetActiveControl(nullptr);
    }
  }
  // Hidden docked controls are skipped by Realign, so the parent re-docks to close the gap or
  // reopen it.
  if (parent_ != nullptr && align_ != TAlign::None) parent_->Realign();
}

bool TControl::Showing() const {
  // A control shows only if it and every ancestor are visible. Enabled state is not checked here.
  for (const TControl* c = this; c != nullptr; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed(TChange::Enabled);
}

void TControl::Changed(TChange what) {
  CurrentBackend().Changed(*this, what);
}

// ---------------------------------------------------------------------------------------
// TWinControl: docking and anchors, focus
// ---------------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Children outlive this part of the object only as owned components; cut them loose so
  // their destructors do not reach back into a parent that is already gone.
  for (TControl* child : controls_) child->parent_ = nullptr;
  controls_.clear();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  // The base call may return early for equal bounds, but Realign still runs. Anchors also rely on
  // the size recorded at the last pass.
  TControl::SetBounds(left, top, width, height);
  Realign();
}

void TWinControl::Realign() {
  // Children's SetBounds calls back into Realign when they are docked. The flag turns those nested
  // calls into no-ops, so one pass finishes before another begins.
  if (realigning_) return;
  realigning_ = true;
  const int cw = ClientWidth(), ch = ClientHeight();
  // Anchored children follow a change of the client size.
  if (alignedWidth_ >= 0) {
    // Anchors work from the change since the last pass, not from an absolute size. Changes are
    // only applied once a previous size has been recorded.
    const int dw = cw - alignedWidth_, dh = ch - alignedHeight_;
    for (TControl* c : controls_) {
      if (c->Align() != TAlign::None || (dw == 0 && dh == 0)) continue;
      int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
      const unsigned a = c->Anchors();
      // If the client grows from 100 to 120 wide (dw 20), a child anchored left and right widens
      // by 20. One anchored only right moves 20 to the right. One anchored only left stays where
      // it is.
      if (a & akRight) (a & akLeft) ? w += dw : l += dw;
      if (a & akBottom) (a & akTop) ? h += dh : t += dh;
      c->SetBounds(l, t, w, h);
    }
  }
  alignedWidth_ = cw;
  alignedHeight_ = ch;
  // Docked children share the align rectangle: top and bottom ones first (in drawing
  // order), then left and right, then the one that fills the rest.
  TRect r = AlignRect();
  auto place = [&](TAlign which) {
    for (TControl* c : controls_) {
      // Order within one kind follows controls_, so the earliest Top child sits highest. Several
      // Client children would all get the same remaining rect.
      if (c->Align() != which || !c->Visible()) continue;
      switch (which) {
        case TAlign::Top:
          c->SetBounds(r.Left, r.Top, r.Width(), c->Height());
          r.Top += c->Height();
          break;
        case TAlign::Bottom:
          c->SetBounds(r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
          r.Bottom -= c->Height();
          break;
        case TAlign::Left:
          c->SetBounds(r.Left, r.Top, c->Width(), r.Height());
          r.Left += c->Width();
          break;
        case TAlign::Right:
          c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), r.Height());
          r.Right -= c->Width();
          break;
        case TAlign::Client:
          c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
          break;
        case TAlign::None:
          break;
      }
    }
  };
  place(TAlign::Top);
  place(TAlign::Bottom);
  place(TAlign::Left);
  place(TAlign::Right);
  place(TAlign::Client);
  realigning_ = false;
}

bool TWinControl::CanFocus() const {
  // Focus also needs every ancestor enabled, because a disabled panel disables everything in it.
  if (!Showing() || !Enabled()) return false;
  for (const TControl* c = Parent(); c != nullptr; c = c->Parent())
    if (!c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  TForm* form = ParentForm();
  // A form cannot be its own active control. A control outside any form has nowhere to record
  // focus.
  if (form == nullptr || form == this) return;
  form->SetActiveControl(this);
}

bool TWinControl::Focused() const {
  TForm* form = ParentForm();
  return form != nullptr && form->ActiveControl() == this;
}

void TWinControl::ParentFontChanged() {
  TControl::ParentFontChanged();
  // Only inheriting children are told, since the rest keep their own font.
  for (TControl* child : controls_)
    if (child->ParentFont()) child->ParentFontChanged();
}

// ---------------------------------------------------------------------------------------
// Graphic controls
// ---------------------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TControl(owner) {
  SetBounds(0, 0, 65, 13);
}

void TLabel::SetAutoSize(bool value) {
  autoSize_ = value;
  AdjustSize();
}

void TLabel::SetAlignment(TAlignment value) {
  alignment_ = value;
  Changed(TChange::Style);
}

void TLabel::SetTransparent(bool value) {
  transparent_ = value;
  Changed(TChange::Style);
}

// An auto-sized label takes the extent of its text; a right-aligned one keeps its right edge.
void TLabel::AdjustSize() {
  if (!autoSize_) return;
  const TSize s = CurrentBackend().TextExtent(Font(), Caption());
  int left = Left();
  // Example: a label at left 10, width 65, whose text measures 40 wide moves to left 35. Its right
  // edge stays at 75.
  if (alignment_ == TAlignment::RightJustify) left = Left() + Width() - s.cx;
  SetBounds(left, Top(), s.cx, s.cy);
}

TBevel::TBevel(TComponent* owner) : TControl(owner) {
  SetBounds(0, 0, 50, 50);
}

TIconView::TIconView(TComponent* owner) : TControl(owner) {
  SetBounds(0, 0, 32, 32);
}

// ---------------------------------------------------------------------------------------
// Edit field and button
// ---------------------------------------------------------------------------------------

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 21);
  SetColor(clWindow);
}

void TEdit::SetText(const std::string& text) {
  // An unchanged text returns before the caret reset and before OnChange. Every real change fires
  // OnChange, including ones made by code.
  if (text == Text()) return;
  selStart_ = 0;  // as a window's new text puts its caret at the start
  TWinControl::SetText(text);
  if (OnChange) OnChange(this);
}

void TEdit::SetSelStart(int value) {
  // The caret is a byte offset into the UTF-8 text, clamped to 0..size.
  selStart_ = std::clamp(value, 0, static_cast<int>(Text().size()));
  Changed(TChange::State);
}

// Applies a typed character to a text: Backspace removes the last character, control
// characters do nothing, anything else is appended in UTF-8. False when nothing changed.
static bool ApplyTypedChar(std::string& text, char32_t key) {
  if (key == vkBack) {
    if (text.empty()) return false;
    // Continuation bytes (10xxxxxx) are dropped first, then the lead byte, so one whole code point
    // goes. "é" stored as C3 A9 loses A9 in the loop and C3 after it.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
      text.pop_back();
    if (!text.empty()) text.pop_back();
    return true;
  }
  if (key < 32 || key > 0x10FFFF) return false;
  if (key < 0x80) {
    text += static_cast<char>(key);
  } else if (key < 0x800) {
    // Two-byte form: 0xE9 gives 0xC0|(0xE9>>6) = C3, then 0x80|(0xE9&0x3F) = A9.
    text += static_cast<char>(0xC0 | (key >> 6));
    text += static_cast<char>(0x80 | (key & 0x3F));
  } else if (key < 0x10000) {
    text += static_cast<char>(0xE0 | (key >> 12));
    text += static_cast<char>(0x80 | ((key >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (key & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (key >> 18));
    text += static_cast<char>(0x80 | ((key >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((key >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (key & 0x3F));
  }
  return true;
}

void TEdit::DefaultKeyPress(char32_t key) {
  if (ReadOnly) return;
  std::string text = Text();
  // The edit works on a copy, and SetText runs only if the key changed it, so rejected keys fire
  // no OnChange.
  if (ApplyTypedChar(text, key)) SetText(text);
}

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool value) {
  default_ = value;
  Changed(TChange::Style);
}

void TButton::Click() {
  // The modal result is set before OnClick, so a handler can read it or overwrite it.
  if (ModalResultValue != ModalResult::None) {
    if (TForm* form = ParentForm()) form->SetModalResult(ModalResultValue);
  }
  if (OnClick) OnClick(this);
}

void TButton::DefaultKeyPress(char32_t key) {
  if (key == vkReturn || key == vkSpace) Click();
}

// ---------------------------------------------------------------------------------------
// Panel, memo, static text
// ---------------------------------------------------------------------------------------

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 185, 41);
  TabStop = false;
}

void TPanel::SetBevelOuter(TBevelCut value) {
  bevelOuter_ = value;
  Changed(TChange::Style);
  // AlignRect depends on the bevels, so docked children are placed again.
  Realign();
}

void TPanel::SetBevelInner(TBevelCut value) {
  bevelInner_ = value;
  Changed(TChange::Style);
  Realign();
}

void TPanel::SetBevelWidth(int value) {
  // A width below 1 is raised to 1.
  bevelWidth_ = std::max(value, 1);
  Changed(TChange::Style);
  Realign();
}

// Docked children stay inside the bevels.
TRect TPanel::AlignRect() const {
  int inset = 0;
  if (bevelOuter_ != TBevelCut::None) inset += bevelWidth_;
  if (bevelInner_ != TBevelCut::None) inset += bevelWidth_;
  // The rect is edges, not a size. With both bevels and width 1, a 185×41 panel gives
  // {2,2,183,39}. The max keeps right and bottom from falling below left and top on a tiny panel.
  return {inset, inset, std::max(inset, Width() - inset), std::max(inset, Height() - inset)};
}

TMemo::TMemo(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 185, 89);
  SetColor(clWindow);
}

void TMemo::SetLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  LinesChanged();
}

void TMemo::Add(const std::string& line) {
  lines_.push_back(line);
  LinesChanged();
}

static std::vector<std::string> SplitLines(const std::string& text) {
  // CR, LF and CRLF each end one line. A trailing break adds no empty last line: "a\r\nb\n" gives
  // {"a","b"} and "a\n\n" gives {"a",""}.
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

void TMemo::SetText(const std::string& text) {
  SetLines(SplitLines(text));
}

void TMemo::TextFromWindow(const std::string& text) {
  // Text coming from the window is kept exactly as typed rather than rebuilt from the lines.
  lines_ = SplitLines(text);
  TControl::SetText(text);
  if (OnChange) OnChange(this);
}

void TMemo::LinesChanged() {
  std::string joined;
  for (size_t i = 0; i < lines_.size(); ++i) {
    // {"a","b"} becomes "a\r\nb\r\n". SplitLines turns that back into the same two lines.
    if (i > 0) joined += "\r\n";
    joined += lines_[i];
  }
  if (!lines_.empty()) joined += "\r\n";
  selStart_ = std::min(selStart_, static_cast<int>(joined.size()));
  // The base setter is called so the text is not split again by TMemo::SetText. OnChange fires
  // even when the joined text is unchanged.
  TControl::SetText(joined);
  if (OnChange) OnChange(this);
}

void TMemo::SetSelStart(int value) {
  selStart_ = std::clamp(value, 0, static_cast<int>(Text().size()));
  Changed(TChange::State);
}

void TMemo::DefaultKeyPress(char32_t key) {
  if (ReadOnly) return;
  if (key == vkReturn) {
    // With WantReturns off, Return is consumed and changes nothing.
    if (WantReturns) Add("");
    return;
  }
  std::vector<std::string> lines = lines_;
  // Typing edits only the last line. An empty memo first gets one empty line to type into.
  if (lines.empty()) lines.emplace_back();
  if (ApplyTypedChar(lines.back(), key)) SetLines(std::move(lines));
}

TStaticText::TStaticText(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 65, 17);
  TabStop = false;
}

void TStaticText::SetAutoSize(bool value) {
  autoSize_ = value;
  AdjustSize();
}

void TStaticText::SetWordWrap(bool value) {
  wordWrap_ = value;
  AdjustSize();
}

void TStaticText::SetBounds(int left, int top, int width, int height) {
  const bool widthChanged = width != Width();
  TWinControl::SetBounds(left, top, width, height);
  // AdjustSize keeps the width, so its own SetBounds call does not come back here for another
  // wrap.
  if (widthChanged && wordWrap_) AdjustSize();
}

// With word wrap the height follows the text wrapped at the current width; without it the
// control takes the extent of its one line.
void TStaticText::AdjustSize() {
  if (!autoSize_) return;
  auto& backend = CurrentBackend();
  if (wordWrap_) {
    // The height is the text wrapped at the current width. Auto size with wrap never changes the
    // width.
    SetBounds(Left(), Top(), Width(), backend.WrappedTextHeight(Font(), Caption(), Width()));
  } else {
    const TSize s = backend.TextExtent(Font(), Caption());
    SetBounds(Left(), Top(), s.cx, s.cy);
  }
}

// ---------------------------------------------------------------------------------------
// Progress bar, lists, combo box
// ---------------------------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 150, 16);
  TabStop = false;
}

void TProgressBar::SetMin(int value) {
  min_ = value;
  // Raising the minimum drags the maximum and position along. With min 0, max 100 and position 50,
  // SetMin(120) leaves all three at 120.
  max_ = std::max(max_, min_);
  position_ = std::clamp(position_, min_, max_);
  Changed(TChange::State);
}

void TProgressBar::SetMax(int value) {
  max_ = value;
  // Lowering the maximum drags the minimum down in the same way.
  min_ = std::min(min_, max_);
  position_ = std::clamp(position_, min_, max_);
  Changed(TChange::State);
}

void TProgressBar::SetPosition(int value) {
  value = std::clamp(value, min_, max_);
  if (value == position_) return;
  position_ = value;
  Changed(TChange::State);
}

TListBox::TListBox(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 97);
  SetColor(clWindow);
}

void TListBox::AddItem(const std::string& item) {
  items_.push_back(item);
  Changed(TChange::Items);
}

void TListBox::ClearItems() {
  items_.clear();
  itemIndex_ = -1;
  Changed(TChange::Items);
}

void TListBox::SetItemIndex(int index) {
  // Any index outside the list means no selection.
  if (index < 0 || index >= Count()) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Changed(TChange::State);
}

void TListBox::SelectByUser(int index) {
  SetItemIndex(index);
  // OnClick fires on every user selection, even when the index did not change.
  if (OnClick) OnClick(this);
}

void TListBox::SetItemHeight(int value) {
  itemHeight_ = std::max(value, 1);
  Changed(TChange::Style);
  // Reapplying the current bounds lets an integral height snap to the new item height.
  SetBounds(Left(), Top(), Width(), Height());
}

void TListBox::SetIntegralHeight(bool value) {
  integralHeight_ = value;
  SetBounds(Left(), Top(), Width(), Height());
}

void TListBox::SetBounds(int left, int top, int width, int height) {
  if (integralHeight_) {
    const int inner = std::max(height - 2 * kBorder, 0);
    // The inner height is rounded down to whole items, then the borders are added back. An inner
    // height of 96 with items of 13 keeps 91.
    height = inner / itemHeight_ * itemHeight_ + 2 * kBorder;
  }
  TWinControl::SetBounds(left, top, width, height);
}

TCheckListBox::TCheckListBox(TComponent* owner) : TListBox(owner) {}

void TCheckListBox::AddItem(const std::string& item) {
  // checked_ runs parallel to the items, so every item always has a flag.
  checked_.push_back(false);
  TListBox::AddItem(item);
}

void TCheckListBox::ClearItems() {
  checked_.clear();
  TListBox::ClearItems();
}

// Indexes outside the list are a program error, reported as the form library does.
static void CheckIndex(int index, size_t count) {
  if (index < 0 || static_cast<size_t>(index) >= count)
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

bool TCheckListBox::Checked(int index) const {
  CheckIndex(index, checked_.size());
  return checked_[index];
}

void TCheckListBox::SetChecked(int index, bool value) {
  CheckIndex(index, checked_.size());
  if (checked_[index] == value) return;
  checked_[index] = value;
  Changed(TChange::Items);
}

void TCheckListBox::ToggleByUser(int index) {
  // The user path ignores a bad index and a disabled list. SetChecked would throw on the bad
  // index.
  if (index < 0 || index >= static_cast<int>(checked_.size()) || !Enabled()) return;
  SetChecked(index, !checked_[index]);
  if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::DefaultKeyPress(char32_t key) {
  if (key == vkSpace && ItemIndex() >= 0) ToggleByUser(ItemIndex());
}

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 145, 21);
  SetColor(clWindow);
}

void TComboBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  itemIndex_ = -1;
  Changed(TChange::Items);
}

void TComboBox::SetItemIndex(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) index = -1;
  itemIndex_ = index;
  // The text mirrors the selected item and is empty for -1. The base setter is used directly.
  TControl::SetText(index >= 0 ? items_[index] : std::string());
  Changed(TChange::State);
}

void TComboBox::SelectByUser(int index) {
  SetItemIndex(index);
  if (OnChange) OnChange(this);
}

void TComboBox::SetDroppedDown(bool value) {
  if (value == droppedDown_) return;
  droppedDown_ = value;
  Changed(TChange::State);
}

bool TComboBox::DefaultKeyDown(uint16_t key) {
  // Returns true only when the key was used to close an open list. Otherwise the key is left to
  // other handling.
  if (!droppedDown_ || (key != vkReturn && key != vkEscape)) return false;
  SetDroppedDown(false);
  return true;
}

// ---------------------------------------------------------------------------------------
// Timer
// ---------------------------------------------------------------------------------------

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  // The backend learns of the timer at construction, before any property is set.
  CurrentBackend().TimerChanged(*this);
}

TTimer::~TTimer() {
  CurrentBackend().TimerDestroyed(*this);
}

void TTimer::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  CurrentBackend().TimerChanged(*this);
}

void TTimer::SetInterval(unsigned ms) {
  if (ms == interval_) return;
  interval_ = ms;
  CurrentBackend().TimerChanged(*this);
}

void TTimer::Tick() {
  // A tick does nothing while the timer is disabled, has interval 0 or has no handler.
  if (enabled_ && interval_ > 0 && OnTimer) OnTimer(this);
}

}  // namespace toolkit
