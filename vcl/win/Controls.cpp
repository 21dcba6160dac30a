/*
 * Creates each control's child window from a description entry and wraps the Win32 messages that
 * read or change it. The form forwards WM_COMMAND codes to Notify and WM_DRAWITEM to DrawItem.
 * TEdit remembers bytes the control reads back differently, and radio buttons manage their own
 * checking and tab stops among siblings sharing owner and parent window.
 */
#include "Controls.h"

#include "Scaling.h"
#include "StartupPhases.h"
#include "WinText.h"

namespace vcl {

namespace {

RECT BoundsInParent(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  // Maps both corners of the screen rectangle into the parent's client coordinates; the
  // rectangle's two POINTs are its left-top and right-bottom corners.
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

// TControl ------------------------------------------------------------------------------------

TControl::~TControl() {
  if (handle_) DestroyWindow(handle_);
}

void TControl::CreateWnd(HWND parent, const char* windowClass, DWORD style, DWORD exStyle, const char* text,
                         const RECT& bounds, int id) {
  // Every control is a visible child; its id travels in the menu parameter, as Win32 expects for
  // child windows.
  handle_ = CreateWindowExA(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, bounds.left, bounds.top,
                            bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  if (!handle_) throw Exception("Cannot create the window of " + Name());
}

int TControl::Width() const {
  const RECT r = BoundsInParent(handle_);
  return r.right - r.left;
}
int TControl::Height() const {
  const RECT r = BoundsInParent(handle_);
  return r.bottom - r.top;
}

AnsiString TControl::Caption() const { return WindowText(handle_); }
void TControl::SetCaption(std::string_view caption) { SetWindowTextBytes(handle_, caption); }

bool TControl::TabStop() const { return (GetWindowLongA(handle_, GWL_STYLE) & WS_TABSTOP) != 0; }
bool TControl::CanFocus() const { return handle_ && IsVisibleAndEnabled(handle_); }
void TControl::SetFocus() { ::SetFocus(handle_); }

void TControl::Click() {
  if (OnClick) OnClick(this);
}

// TEdit ---------------------------------------------------------------------------------------

void TEdit::CreateFromEntry(HWND parent, const ComponentEntry& entry, const RECT& bounds, int id, int) {
  CreateWnd(parent, "Edit", WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE, entry.caption, bounds, id);
  SendMessageA(handle_, EM_LIMITTEXT, 0, 0);  // no limit
}

AnsiString TEdit::ControlText() const { return WindowText(handle_); }

AnsiString TEdit::Text() const {
  AnsiString current = ControlText();
  // The remembered bytes count only while the control still shows exactly what it gave back right
  // after that write; once the user edits the text, the control's own text is the answer.
  if (hasWritten_ && current == shown_) return written_;
  return current;
}

void TEdit::SetText(std::string_view text) {
  // Compared with Text, not the raw control text, so writing the same remembered bytes again sends
  // nothing.
  if (Text() == UpToFirstZero(text)) return;
  ReplaceText(text);
}

void TEdit::ReplaceText(std::string_view text) {
  const AnsiString value(UpToFirstZero(text));
  SetWindowTextA(handle_, value.c_str());
  // Reading a long text back out of the control costs as much as writing it; it is read back
  // only when the control may show the bytes otherwise.
  if (IsShownAsItIs(value)) {
    // When IsShownAsItIs holds, the control's text is taken as the value itself and nothing needs
    // remembering.
    hasWritten_ = false;
    written_.clear();
    shown_.clear();
    return;
  }
  // Otherwise the control's reading is kept so Text can tell later whether the text was changed;
  // the written bytes are kept only if that reading differs.
  shown_ = ControlText();
  hasWritten_ = shown_ != value;
  written_ = hasWritten_ ? value : AnsiString();
}

void TEdit::SelectAll() { SendMessageA(handle_, EM_SETSEL, 0, -1); }
void TEdit::CopyToClipboard() {
  DWORD start = 0, end = 0;
  SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  if (start != end) {
    SendMessageA(handle_, WM_COPY, 0, 0);
    return;
  }
  // The control copies nothing for an empty selection; the clipboard gets the empty text then.
  const ClipboardSession clipboard(handle_);
  // If the clipboard cannot be opened, its contents are left as they were.
  if (!clipboard.open()) return;
  EmptyClipboard();
  ScopedGlobal memory(GlobalAlloc(GMEM_MOVEABLE, 1));
  if (!memory) return;
  {
    const GlobalLockGuard<char> text(memory.get());
    if (!text) return;
    *text.get() = '\0';
  }
  // When SetClipboardData fails, memory keeps ownership and frees the block on return.
  if (SetClipboardData(CF_TEXT, memory.get())) memory.release();  // the clipboard owns it now
}

// TButton -------------------------------------------------------------------------------------

void TButton::CreateFromEntry(HWND parent, const ComponentEntry& entry, const RECT& bounds, int id, int) {
  CreateWnd(parent, "Button", WS_TABSTOP | BS_PUSHBUTTON, 0, entry.caption, bounds, id);
}

void TButton::Notify(int code) {
  if (code == BN_CLICKED) Click();
}

// TLabel --------------------------------------------------------------------------------------

void TLabel::CreateFromEntry(HWND parent, const ComponentEntry& entry, const RECT& bounds, int id, int) {
  CreateWnd(parent, "Static", SS_LEFTNOWORDWRAP, 0, entry.caption, bounds, id);
}

void TLabel::FontChanged(HFONT font, HDC screen) {
  if (!screen) return;
  const AnsiString caption = Caption();
  const std::string_view text = TrimRightView(caption);
  if (text.empty()) return;
  SIZE extent{};
  {
    // A device context compatible with the screen measures as the label's own would: the same
    // font on the same device, in the default mapping mode; one for all labels saves a device
    // context per label.
    const SelectedObject selected(screen, font);
    if (!GetTextExtentPoint32A(screen, text.data(), static_cast<int>(text.size()), &extent)) return;
  }
  // Only growth: a caption 120 pixels wide in a label 100 wide widens it to 120 at the same
  // height, while one 80 wide leaves it at 100.
  if (extent.cx > Width())
    SetWindowPos(handle_, nullptr, 0, 0, extent.cx, Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// TRadioButton --------------------------------------------------------------------------------

void TRadioButton::CreateFromEntry(HWND parent, const ComponentEntry& entry, const RECT& bounds, int id, int) {
  // Not a tab stop until checked; BS_RADIOBUTTON, so that the checking is ours.
  CreateWnd(parent, "Button", BS_RADIOBUTTON, 0, entry.caption, bounds, id);
}

bool TRadioButton::Checked() const { return SendMessageA(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TRadioButton::SetCheckState(bool checked) {
  SendMessageA(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  // The tab-stop bit follows the check, so tabbing reaches only the checked button of a group.
  LONG style = GetWindowLongA(handle_, GWL_STYLE);
  style = checked ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
  SetWindowLongA(handle_, GWL_STYLE, style);
}

void TRadioButton::SetChecked(bool checked) {
  if (Checked() == checked) return;
  SetCheckState(checked);
  if (!checked) return;
  if (TComponent* owner = Owner()) {
    const HWND parent = GetParent(handle_);
    // Siblings are the owner's radio buttons under the same parent window whose windows exist;
    // only those checked are touched.
    for (TComponent* c : owner->Components()) {
      auto* sibling = dynamic_cast<TRadioButton*>(c);
      if (sibling && sibling != this && sibling->handle_ && GetParent(sibling->handle_) == parent && sibling->Checked())
        sibling->SetCheckState(false);
    }
  }
  // OnClick runs after the siblings are unchecked, so a handler sees this as the only checked one
  // among them.
  Click();
}

void TRadioButton::Notify(int code) {
  // BS_RADIOBUTTON does not check itself on a click, so the check is set here; a click on a
  // checked button changes nothing.
  if (code == BN_CLICKED && !Checked()) SetChecked(true);
}

// TImage --------------------------------------------------------------------------------------

void TImage::CreateFromEntry(HWND parent, const ComponentEntry& entry, const RECT& bounds, int id, int dpi) {
  CreateWnd(parent, "Static", SS_OWNERDRAW, 0, "", bounds, id);
  if (entry.picture && *entry.picture) {
    const phases::Span span("icon of the image");
    // An icon's natural size is the system's icon size, 32 by 32 at the design resolution.
    iconWidth_ = ScaleByDpi(32, dpi);
    iconHeight_ = ScaleByDpi(32, dpi);
    icon_.reset(static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), entry.picture, IMAGE_ICON, iconWidth_, iconHeight_, LR_DEFAULTCOLOR)));
    if (!icon_) throw Exception(AnsiString("Cannot load the icon resource ") + entry.picture);
  }
}

void TImage::DrawItem(const DRAWITEMSTRUCT& item) {
  if (icon_) DrawIconEx(item.hDC, 0, 0, icon_.get(), iconWidth_, iconHeight_, 0, nullptr, DI_NORMAL);
}

}  // namespace vcl
