// Keyboard navigation in a form, as in a dialog box: Tab and Shift+Tab move through the tab
// order; the arrow keys move between radio buttons; Enter clicks a focused push button and does
// nothing elsewhere (no default button); Escape does nothing (no cancel button). The focus is
// given back to the control that had it when the form is active again.
#include <algorithm>

#include "Forms.h"
#include "WinText.h"

namespace vcl {

namespace {

// The first of `list` read as a ring that `take` accepts, `steps` places at the most, starting
// one place after `from` (one place before it when not `forward`); nullptr when none is taken.
// `from` may lie one place outside the list (-1 or its size), so that a walk can begin at either
// end.
template <class T, class Take>
T* FirstInRing(const std::vector<T*>& list, std::ptrdiff_t from, std::ptrdiff_t steps, bool forward, Take take) {
  const auto n = static_cast<std::ptrdiff_t>(list.size());
  for (std::ptrdiff_t step = 1; step <= steps; ++step) {
    const std::ptrdiff_t i = ((from + (forward ? step : -step)) % n + n) % n;
    if (T* candidate = list[static_cast<std::size_t>(i)]; take(candidate)) return candidate;
  }
  return nullptr;
}

// Where `item` stands in `list`, or the list's size when it is not there.
template <class T>
std::ptrdiff_t IndexOf(const std::vector<T*>& list, const void* item) {
  return std::find(list.begin(), list.end(), item) - list.begin();
}

}  // namespace

std::vector<TControl*> TForm::TabList() const {
  std::vector<TControl*> list;
  for (TControl* control : controls_)
    if (control->TabOrder() >= 0) list.push_back(control);
  std::stable_sort(list.begin(), list.end(), [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  return list;
}

TControl* TForm::FirstTabControl() const {
  for (TControl* c : TabList())
    if (c->TabStop() && c->CanFocus()) return c;
  return nullptr;
}

// The next control in tab order that is a tab stop and can take the focus gets it (an edit box
// with all its text selected); from the first (or the last) when `current` has no tab order.
void TForm::SelectNext(TControl* current, bool forward) {
  const std::vector<TControl*> list = TabList();
  const auto n = static_cast<std::ptrdiff_t>(list.size());
  std::ptrdiff_t from = IndexOf(list, current);
  if (from == n && forward) from = -1;
  TControl* next =
      FirstInRing(list, from, n, forward, [&](TControl* c) { return c != current && c->TabStop() && c->CanFocus(); });
  if (!next) return;
  next->SetFocus();
  if (auto* edit = dynamic_cast<TEdit*>(next)) edit->SelectAll();
}

// The next radio button of the same parent in tab order that can take the focus gets it and is
// checked.
void TForm::SelectNextRadioButton(TRadioButton* current, bool forward) {
  std::vector<TRadioButton*> group;
  for (TControl* c : TabList())
    if (auto* r = dynamic_cast<TRadioButton*>(c); r && GetParent(r->Handle()) == GetParent(current->Handle()))
      group.push_back(r);
  const auto n = static_cast<std::ptrdiff_t>(group.size());
  TRadioButton* next =
      FirstInRing(group, IndexOf(group, current), n - 1, forward, [](TRadioButton* r) { return r->CanFocus(); });
  if (!next) return;
  next->SetFocus();
  next->SetChecked(true);
}

void TForm::RestoreFocus() {
  if (savedFocus_ && IsChild(handle_, savedFocus_) && IsVisibleAndEnabled(savedFocus_)) {
    ::SetFocus(savedFocus_);
  } else if (TControl* first = FirstTabControl()) {
    first->SetFocus();
  }
}

bool TForm::HandleDialogKey(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  const HWND focus = message.hwnd;
  if (focus != handle_ && !IsChild(handle_, focus)) return false;
  const LRESULT code =
      focus == handle_ ? 0 : SendMessageA(focus, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message));
  if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
  TControl* control = FindControl(focus);

  switch (message.wParam) {
    case VK_TAB:
      if ((code & DLGC_WANTTAB) || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
      SelectNext(control, GetKeyState(VK_SHIFT) >= 0);
      return true;
    case VK_RETURN:
      if (auto* button = dynamic_cast<TButton*>(control)) button->Click();
      return true;
    case VK_ESCAPE: return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      auto* radio = dynamic_cast<TRadioButton*>(control);
      if (!radio || (code & DLGC_WANTARROWS)) return false;
      SelectNextRadioButton(radio, message.wParam == VK_RIGHT || message.wParam == VK_DOWN);
      return true;
    }
    default: return false;
  }
}

}  // namespace vcl
