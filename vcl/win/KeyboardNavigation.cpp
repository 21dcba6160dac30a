// Keyboard navigation in a form, as in a dialog box: Tab and Shift+Tab move through the tab
// order; the arrow keys move between radio buttons; Enter clicks a focused push button and does
// nothing elsewhere (no default button); Escape does nothing (no cancel button). The focus is
// given back to the control that had it when the form is active again.
#include <algorithm>

#include "Forms.h"

namespace vcl {

namespace {

bool IsWindowInFocusableState(HWND window) {
  return window && IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window);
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

void TForm::SelectNext(TControl* current, bool forward) {
  const std::vector<TControl*> list = TabList();
  const int n = static_cast<int>(list.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (list[static_cast<std::size_t>(i)] == current) start = i;
  for (int step = 1; step <= n; ++step) {
    int i = start < 0 ? (forward ? step - 1 : n - step) : start + (forward ? step : -step);
    i = ((i % n) + n) % n;
    TControl* c = list[static_cast<std::size_t>(i)];
    if (c != current && c->TabStop() && c->CanFocus()) {
      c->SetFocus();
      if (auto* edit = dynamic_cast<TEdit*>(c)) edit->SelectAll();
      return;
    }
  }
}

// The next radio button of the same parent in tab order that can take the focus gets it and is
// checked.
void TForm::SelectNextRadioButton(TRadioButton* current, bool forward) {
  std::vector<TRadioButton*> group;
  for (TControl* c : TabList())
    if (auto* r = dynamic_cast<TRadioButton*>(c); r && GetParent(r->Handle()) == GetParent(current->Handle()))
      group.push_back(r);
  const auto at = std::find(group.begin(), group.end(), current) - group.begin();
  const auto n = static_cast<std::ptrdiff_t>(group.size());
  for (std::ptrdiff_t step = 1; step < n; ++step) {
    TRadioButton* next = group[static_cast<std::size_t>((((at + (forward ? step : -step)) % n) + n) % n)];
    if (next->CanFocus()) {
      next->SetFocus();
      next->SetChecked(true);
      return;
    }
  }
}

void TForm::RestoreFocus() {
  if (savedFocus_ && IsChild(handle_, savedFocus_) && IsWindowInFocusableState(savedFocus_)) {
    ::SetFocus(savedFocus_);
  } else if (TControl* first = FirstTabControl()) {
    first->SetFocus();
  }
}

bool TForm::DialogKey(const MSG& message) {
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
      if (auto* button = dynamic_cast<TButton*>(control)) static_cast<TControl*>(button)->Click();
      return true;
    case VK_ESCAPE:
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      auto* radio = dynamic_cast<TRadioButton*>(control);
      if (!radio || (code & DLGC_WANTARROWS)) return false;
      SelectNextRadioButton(radio, message.wParam == VK_RIGHT || message.wParam == VK_DOWN);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vcl
