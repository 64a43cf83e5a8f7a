// Controls: the visual elements that forms hold, and the timer.
//
// Every control keeps its properties (position, size, text, font, colour, visibility,
// enabled state, items) in members of its own, read through accessors and changed through
// setters. A setter updates the member, keeps the layout rules (auto size, docking, anchors)
// and tells the active backend, which mirrors the change into a real window (toolkit/win32)
// or does nothing more (toolkit/headless). So the model alone is a complete picture of the
// windows that tests inspect and drive.
//
// Positions are pixels relative to the parent's client area at 96 DPI, as designed (the
// Win32 backend scales them, and the fonts, to the system's DPI on the screen). Events are
// std::function members, called only when assigned, with the control as Sender.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/component.h"
#include "toolkit/dialogs.h"
#include "toolkit/graphics.h"

namespace toolkit {

class TWinControl;
class TForm;

using TNotifyEvent = std::function<void(TObject* sender)>;
// Key-down: the virtual key (vkF1 ...) and the shift state; setting key to 0 swallows it.
enum TShiftFlag : unsigned { ssShift = 1u << 0, ssAlt = 1u << 1, ssCtrl = 1u << 2 };
using TKeyEvent = std::function<void(TObject* sender, uint16_t& key, unsigned shift)>;
// Key-press: the character typed (27 for Esc, 13 for Enter); setting it to 0 swallows it.
using TKeyPressEvent = std::function<void(TObject* sender, char32_t& key)>;

// Virtual key codes with the Windows values.
constexpr uint16_t vkBack = 8, vkTab = 9, vkReturn = 13, vkEscape = 27, vkSpace = 32, vkF1 = 112;

enum class TAlign { None, Top, Bottom, Left, Right, Client };
enum TAnchorFlag : unsigned {
  akLeft = 1u << 0,
  akTop = 1u << 1,
  akRight = 1u << 2,
  akBottom = 1u << 3
};
enum class TAlignment { LeftJustify, RightJustify, Center };

// What a setter changed, for the backend.
enum class TChange { Bounds, Text, Font, Color, Visible, Enabled, Items, State, Parent, Style };

// ---------------------------------------------------------------------------------------
// Base classes
// ---------------------------------------------------------------------------------------

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);
  // The form this control lies on (itself for a form), or nullptr.
  TForm* ParentForm() const;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  virtual void SetBounds(int left, int top, int width, int height);
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  unsigned Anchors() const { return anchors_; }
  void SetAnchors(unsigned anchors) { anchors_ = anchors; }

  // The text: the caption of a label, button, panel or form, the contents of an edit field.
  const std::string& Caption() const { return text_; }
  void SetCaption(const std::string& text) { SetText(text); }
  const std::string& Text() const { return text_; }
  virtual void SetText(const std::string& text);

  // The font in effect: the control's own, or its parent's while ParentFont is set.
  const TFont& Font() const;
  void SetFont(const TFont& font);
  void SetFontColor(TColor color);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);

  TColor Color() const;
  void SetColor(TColor color);
  bool ParentColor() const { return parentColor_; }

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible and every parent visible too.
  bool Showing() const;

  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);

  int Tag = 0;
  TNotifyEvent OnClick;

  // True for controls drawn by their parent (label, bevel, icon), false for windowed ones.
  virtual bool IsWindowed() const { return false; }

 protected:
  // Called after the font or text changed (auto-sizing controls recompute their size).
  virtual void AdjustSize() {}
  void Changed(TChange what);
  // Parent font or colour changed: controls that follow it adjust.
  virtual void ParentFontChanged();

 private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = TAlign::None;
  unsigned anchors_ = akLeft | akTop;
  std::string text_;
  TFont font_;
  bool parentFont_ = true;
  TColor color_ = clBtnFace;
  bool parentColor_ = true;
  bool visible_ = true;
  bool enabled_ = true;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  bool IsWindowed() const override { return true; }
  // Children in drawing order, back to front.
  const std::vector<TControl*>& Controls() const { return controls_; }

  // The client area in the control's own coordinates (a form subtracts its frame).
  virtual int ClientWidth() const { return Width(); }
  virtual int ClientHeight() const { return Height(); }
  // The part of the client area that docked children share (a panel leaves its bevels).
  virtual TRect AlignRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

  void SetBounds(int left, int top, int width, int height) override;
  // Lays out the docked and anchored children again.
  void Realign();

  int TabOrder = 0;
  bool TabStop = true;
  // Gives this control the focus of its form (nothing when it cannot take it).
  void SetFocus();
  bool Focused() const;
  bool CanFocus() const;

  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // Keys a control handles itself, so that its form does not treat them as dialog keys
  // (Enter pressing the default button, Esc the cancel button).
  virtual bool WantsReturn() const { return false; }
  virtual bool WantsEscape() const { return false; }
  // The control's own reaction to a key that its form left to it (true when the key is used
  // up, so that no character follows), and to a typed character (an edit field inserts it).
  virtual bool DefaultKeyDown(uint16_t) { return false; }
  virtual void DefaultKeyPress(char32_t) {}

 protected:
  void ParentFontChanged() override;

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
  int alignedWidth_ = -1, alignedHeight_ = -1;  // client size at the last layout
  bool realigning_ = false;
};

// ---------------------------------------------------------------------------------------
// Graphic controls (drawn by their parent)
// ---------------------------------------------------------------------------------------

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);

 protected:
  void AdjustSize() override;

 private:
  bool autoSize_ = true;
  TAlignment alignment_ = TAlignment::LeftJustify;
  bool transparent_ = false;
};

class TBevel : public TControl {
 public:
  enum class TShape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine, Spacer };
  enum class TStyle { Lowered, Raised };
  explicit TBevel(TComponent* owner);
  TShape Shape = TShape::Box;
  TStyle Style = TStyle::Lowered;
};

// A system icon of a message box.
class TIconView : public TControl {
 public:
  explicit TIconView(TComponent* owner);
  MsgKind Kind = MsgKind::Information;
};

// ---------------------------------------------------------------------------------------
// Windowed controls
// ---------------------------------------------------------------------------------------

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* owner);
  void SetText(const std::string& text) override;  // raises OnChange; the caret goes to 0
  // The caret, in bytes of the text; the field scrolls so that the caret is in view (at the
  // end of the text: its last characters are shown when the text is wider than the field).
  int SelStart() const { return selStart_; }
  void SetSelStart(int value);  // kept inside the text
  bool ReadOnly = false;
  TNotifyEvent OnChange;
  void DefaultKeyPress(char32_t key) override;

 private:
  int selStart_ = 0;
};

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* owner);
  // Enter anywhere on the form presses the default button; Esc presses the cancel button.
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Cancel = false;
  // A button with a modal result closes its modal form with that result when pressed.
  ModalResult ModalResultValue = ModalResult::None;
  // Presses the button: sets the form's modal result (if any), then raises OnClick.
  void Click();
  bool WantsReturn() const override { return true; }
  void DefaultKeyPress(char32_t key) override;

 private:
  bool default_ = false;
};

class TPanel : public TWinControl {
 public:
  enum class TBevelCut { None, Lowered, Raised };
  explicit TPanel(TComponent* owner);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut value);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut value);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int value);
  TRect AlignRect() const override;

 private:
  TBevelCut bevelOuter_ = TBevelCut::Raised;
  TBevelCut bevelInner_ = TBevelCut::None;
  int bevelWidth_ = 1;
};

class TMemo : public TWinControl {
 public:
  enum class TScrollStyle { None, Horizontal, Vertical, Both };
  explicit TMemo(TComponent* owner);
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetLines(std::vector<std::string> lines);
  void Clear() { SetLines({}); }
  void Add(const std::string& line);
  // The text: the lines joined with CR LF.
  void SetText(const std::string& text) override;
  int SelStart() const { return selStart_; }
  void SetSelStart(int value);

  bool ReadOnly = false;
  bool WordWrap = true;
  bool WantReturns = true;
  TScrollStyle ScrollBars = TScrollStyle::None;
  TNotifyEvent OnChange;

  bool WantsReturn() const override { return WantReturns; }
  void DefaultKeyPress(char32_t key) override;
  // The backend reports text typed into the real window.
  void TextFromWindow(const std::string& text);

 private:
  void LinesChanged();
  std::vector<std::string> lines_;
  int selStart_ = 0;
};

// A text block; with WordWrap and AutoSize its height follows the wrapped text.
class TStaticText : public TWinControl {
 public:
  explicit TStaticText(TComponent* owner);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  void SetBounds(int left, int top, int width, int height) override;

 protected:
  void AdjustSize() override;

 private:
  bool autoSize_ = true;
  bool wordWrap_ = false;
};

class TProgressBar : public TWinControl {
 public:
  explicit TProgressBar(TComponent* owner);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMin(int value);
  void SetMax(int value);
  void SetPosition(int value);  // kept inside Min..Max

 private:
  int min_ = 0, max_ = 100, position_ = 0;
};

class TListBox : public TWinControl {
 public:
  explicit TListBox(TComponent* owner);
  const std::vector<std::string>& Items() const { return items_; }
  virtual void AddItem(const std::string& item);
  virtual void ClearItems();
  int Count() const { return static_cast<int>(items_.size()); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);  // -1 for none; out of range selects none
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int value);
  // The height is cut down to a whole number of items (plus the border).
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool value);
  void SetBounds(int left, int top, int width, int height) override;
  static constexpr int kBorder = 2;  // the sunken edge on each side

  TNotifyEvent OnDblClick;
  // The user picked an item (click, or arrow keys in the real window).
  void SelectByUser(int index);

 private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
  int itemHeight_ = 13;
  bool integralHeight_ = false;
};

class TCheckListBox : public TListBox {
 public:
  explicit TCheckListBox(TComponent* owner);
  void AddItem(const std::string& item) override;
  void ClearItems() override;
  bool Checked(int index) const;           // false out of range
  void SetChecked(int index, bool value);  // raises no event
  // The user toggled the check mark of an item: flips it and raises OnClickCheck.
  void ToggleByUser(int index);
  void DefaultKeyPress(char32_t key) override;  // Space toggles the current item
  bool Flat = false;                            // false: three-dimensional check boxes
  TNotifyEvent OnClickCheck;

 private:
  std::vector<bool> checked_;
};

// A drop-down list to pick one item from. While its list is dropped down, Enter and Esc
// belong to the list (Enter takes the highlighted item, Esc leaves the choice as it was),
// not to the form's default and cancel buttons.
class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* owner);
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  bool DroppedDown() const { return droppedDown_; }
  void SetDroppedDown(bool value);
  TNotifyEvent OnChange;
  void SelectByUser(int index);  // raises OnChange
  // The backend reports the real list opening and closing.
  void DroppedDownFromWindow(bool value) { droppedDown_ = value; }

  bool WantsReturn() const override { return droppedDown_; }
  bool WantsEscape() const override { return droppedDown_; }
  bool DefaultKeyDown(uint16_t key) override;  // Enter and Esc close a dropped-down list

 private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
  bool droppedDown_ = false;
};

// ---------------------------------------------------------------------------------------
// Timer
// ---------------------------------------------------------------------------------------

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  TNotifyEvent OnTimer;
  // Raises OnTimer (the backend calls it when the interval has passed).
  void Tick();

 private:
  bool enabled_ = true;
  unsigned interval_ = 1000;
};

}  // namespace toolkit
