/*
 * Builds the Win32 menu bar from a tree of menu items and finds the item that carries a given
 * command number. Each item takes the next number of a counter shared by the whole process when it
 * is constructed. TMainMenu::Handle builds the HMENU tree once through AppendTo, and FindCommand
 * searches the same tree depth-first.
 */
#include "Menus.h"

namespace vcl {

namespace {
// Command identifiers of menu items: far from the controls' identifiers and from IDOK and IDCANCEL.
int nextCommand = 1000;

TMenuItem* FindIn(const std::vector<TMenuItem*>& items, int command) {
  for (TMenuItem* item : items)
    if (TMenuItem* found = item->FindCommand(command)) return found;
  return nullptr;
}
}  // namespace

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(nextCommand++) {}

TMenuItem* TMenuItem::FindCommand(int command) {
  // Only a leaf that is not a separator can match, because AppendTo hands a command number to no
  // popup or separator.
  if (command == command_ && items_.empty() && !IsLine()) return this;
  return FindIn(items_, command);
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

void TMenuItem::AppendTo(HMENU menu) {
  if (IsLine()) {
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  } else if (!items_.empty()) {
    const HMENU popup = CreatePopupMenu();
    for (TMenuItem* item : items_) item->AppendTo(popup);
    AppendMenuA(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), caption_.c_str());
  } else {
    AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(command_), caption_.c_str());
  }
}

TMainMenu::~TMainMenu() {
  if (handle_) DestroyMenu(handle_);  // with every drop-down menu in it
}

TMenuItem* TMainMenu::FindCommand(int command) { return FindIn(items_, command); }

HMENU TMainMenu::Handle() {
  // Built on the first call only, so items added after that call do not appear in the returned
  // menu.
  if (!handle_) {
    handle_ = CreateMenu();
    for (TMenuItem* item : items_) item->AppendTo(handle_);
  }
  return handle_;
}

}  // namespace vcl
