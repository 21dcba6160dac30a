#include "Forms.h"

#include <algorithm>

#include "Scaling.h"

namespace vcl {

namespace {

constexpr int kFirstControlId = 100;  // never IDOK (1) or IDCANCEL (2)

int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : kDesignPixelsPerInch;
}

COLORREF ColorToRGB(TColor color) {
  return (color & 0x80000000u) ? GetSysColor(static_cast<int>(color & 0xFFu)) : static_cast<COLORREF>(color);
}

DWORD FormStyle(const FormEntry& d) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  if (d.borderStyle == TBorderStyle::bsSizeable) style |= WS_THICKFRAME;
  if (d.borderIcons & biSystemMenu) {
    style |= WS_SYSMENU;
    if (d.borderIcons & biMinimize) style |= WS_MINIMIZEBOX;
    if (d.borderIcons & biMaximize) style |= WS_MAXIMIZEBOX;
  }
  return style;
}

bool IsWindowInFocusableState(HWND window) {
  return window && IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window);
}

}  // namespace

TForm::TForm(TComponent* owner, const FormEntry& description) : TComponent(owner), description_(description) {}

TForm::~TForm() {
  if (Application->mainForm_ == this) Application->mainForm_ = nullptr;
  if (handle_) {
    SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
    if (menu_) SetMenu(handle_, nullptr);  // the TMainMenu destroys it
    for (TComponent* c : Components()) {
      if (auto* control = dynamic_cast<TControl*>(c); control && control->handle_) {
        SetWindowLongPtrA(control->handle_, GWLP_USERDATA, 0);
        control->handle_ = nullptr;  // destroyed with the form's window
      }
    }
    DestroyWindow(handle_);
    handle_ = nullptr;
  }
  for (auto& [entry, font] : fonts_) DeleteObject(font);
  if (ownsBrush_) DeleteObject(brush_);
}

TForm* TForm::FromHandle(HWND handle) {
  if (!handle || GetClassLongPtrA(handle, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(&TForm::WindowProc))
    return nullptr;
  return reinterpret_cast<TForm*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
}

// Construction from the description -----------------------------------------------------------

void TForm::CreateFromDescription() {
  const FormEntry& d = description_;
  SetName(d.name);
  dpi_ = ScreenDpi();
  const HINSTANCE instance = GetModuleHandleA(nullptr);

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExA(instance, d.className, &wc)) {
    wc = WNDCLASSEXA{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &TForm::WindowProc;
    wc.hInstance = instance;
    wc.hIcon = Application->Icon() ? Application->Icon() : LoadIconA(instance, "MAINICON");
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = d.className;
    if (!RegisterClassExA(&wc)) throw Exception(AnsiString("Cannot register the window class ") + d.className);
  }

  if (d.color & 0x80000000u) {
    brush_ = GetSysColorBrush(static_cast<int>(d.color & 0xFFu));
  } else {
    brush_ = CreateSolidBrush(static_cast<COLORREF>(d.color));
    ownsBrush_ = true;
  }
  fontColor_ = d.font.color;

  const DWORD style = FormStyle(d);
  left_ = d.left;
  top_ = d.top;
  // Created hidden; the size follows once the menu is in place.
  // Owned by the application's window, which has the taskbar button.
  if (!CreateWindowExA(0, d.className, d.caption, style, d.left, d.top, 0, 0, Application->Handle(), nullptr,
                       instance, this))
    throw Exception(AnsiString("Cannot create the window of ") + d.name);

  if (HMENU system = GetSystemMenu(handle_, FALSE)) {
    if (!(d.borderIcons & biMaximize)) DeleteMenu(system, SC_MAXIMIZE, MF_BYCOMMAND);
    if (d.borderStyle != TBorderStyle::bsSizeable) DeleteMenu(system, SC_SIZE, MF_BYCOMMAND);
  }

  int id = kFirstControlId;
  for (const ComponentEntry& entry : d.components) CreateComponent(entry, id++);

  if (d.menu) {
    menu_ = dynamic_cast<TMainMenu*>(FindComponent(d.menu));
    if (!menu_) throw Exception(AnsiString("The form's menu ") + d.menu + " is not in its description");
    SetMenu(handle_, menu_->Handle());
  }
  SetClientSize(ScaleByDpi(d.clientWidth, dpi_, d.pixelsPerInch), ScaleByDpi(d.clientHeight, dpi_, d.pixelsPerInch));

  if (d.onCreate) OnCreate = [this, call = d.onCreate](TObject* sender) { call(this, sender); };
  if (d.onShow) OnShow = [this, call = d.onShow](TObject* sender) { call(this, sender); };
  if (d.onCloseQuery)
    OnCloseQuery = [this, call = d.onCloseQuery](TObject* sender, bool& canClose) { call(this, sender, canClose); };
}

void TForm::CreateComponent(const ComponentEntry& entry, int id) {
  TComponent* component = nullptr;
  TControl* control = nullptr;
  switch (entry.kind) {
    case ComponentKind::Edit: component = control = new TEdit(this); break;
    case ComponentKind::Button: component = control = new TButton(this); break;
    case ComponentKind::Label: component = control = new TLabel(this); break;
    case ComponentKind::RadioButton: component = control = new TRadioButton(this); break;
    case ComponentKind::Image: component = control = new TImage(this); break;
    case ComponentKind::MainMenu: component = new TMainMenu(this); break;
    case ComponentKind::MenuItem: {
      auto* item = new TMenuItem(this);
      component = item;
      item->SetCaption(entry.caption);
      TComponent* parent = entry.parent ? FindComponent(entry.parent) : nullptr;
      if (auto* menu = dynamic_cast<TMainMenu*>(parent)) {
        menu->Add(item);
      } else if (auto* parentItem = dynamic_cast<TMenuItem*>(parent)) {
        parentItem->Add(item);
      } else {
        throw Exception(AnsiString("The menu item ") + entry.name + " has no menu to belong to");
      }
      if (entry.onClick) item->OnClick = [this, call = entry.onClick](TObject* sender) { call(this, sender); };
      break;
    }
  }
  component->SetName(entry.name);

  if (control) {
    const int ppi = description_.pixelsPerInch;
    const int left = ScaleByDpi(entry.left, dpi_, ppi);
    const int top = ScaleByDpi(entry.top, dpi_, ppi);
    const RECT bounds{left, top, left + ScaleByDpi(entry.width, dpi_, ppi), top + ScaleByDpi(entry.height, dpi_, ppi)};
    control->tabOrder_ = entry.tabOrder;
    control->fontColor_ = (entry.font ? *entry.font : description_.font).color;
    control->CreateFromEntry(handle_, entry, bounds, id, dpi_);
    const HFONT font = FontFor(entry.font);
    SendMessageA(control->handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    control->FontChanged(font);
    if (entry.onClick) control->OnClick = [this, call = entry.onClick](TObject* sender) { call(this, sender); };
  }
  if (entry.field) entry.field(this, component);
}

HFONT TForm::FontFor(const TFontEntry* entry) {
  if (!entry) entry = &description_.font;
  for (auto& [known, font] : fonts_)
    if (known == entry) return font;
  HFONT font = CreateFontA(-ScaleByDpi(entry->height, dpi_, description_.pixelsPerInch), 0, 0, 0,
                           entry->bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, entry->charset, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, entry->name);
  if (!font) throw Exception(AnsiString("Cannot create the font ") + entry->name);
  fonts_.emplace_back(entry, font);
  return font;
}

void TForm::SetClientSize(int width, int height) {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(handle_, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(handle_, GWL_EXSTYLE));
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, style, GetMenu(handle_) != nullptr, exStyle);
  SetWindowPos(handle_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A menu bar that wraps onto a second line is not in AdjustWindowRectEx's sum: measure and mend.
  RECT client{}, outer{};
  GetClientRect(handle_, &client);
  if (client.right != width || client.bottom != height) {
    GetWindowRect(handle_, &outer);
    SetWindowPos(handle_, nullptr, 0, 0, outer.right - outer.left + width - client.right,
                 outer.bottom - outer.top + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Properties ----------------------------------------------------------------------------------

AnsiString TForm::Caption() const {
  const int length = GetWindowTextLengthA(handle_);
  AnsiString text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  const int got = GetWindowTextA(handle_, text.data(), length + 1);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

void TForm::SetCaption(std::string_view caption) {
  SetWindowTextA(handle_, AnsiString(caption.substr(0, caption.find('\0'))).c_str());
}

int TForm::Left() const {
  if (IsIconic(handle_)) return left_;
  RECT r{};
  GetWindowRect(handle_, &r);
  return r.left;
}

int TForm::Top() const {
  if (IsIconic(handle_)) return top_;
  RECT r{};
  GetWindowRect(handle_, &r);
  return r.top;
}

void TForm::SetLeft(int left) {
  SetWindowPos(handle_, nullptr, left, Top(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  left_ = left;
}

void TForm::SetTop(int top) {
  SetWindowPos(handle_, nullptr, Left(), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  top_ = top;
}

bool TForm::Visible() const { return IsWindowVisible(handle_) != FALSE; }

// Showing and closing -------------------------------------------------------------------------

void TForm::Show() {
  if (!shown_) {
    shown_ = true;
    if (OnShow) OnShow(this);
  }
  ShowWindow(handle_, SW_SHOWNORMAL);
  UpdateWindow(handle_);
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TForm::Close() {
  if (!CloseQuery()) return;
  if (Application->MainForm() == this)
    Application->Terminate();
  else
    ShowWindow(handle_, SW_HIDE);
}

// Focus and keyboard --------------------------------------------------------------------------

std::vector<TControl*> TForm::TabList() const {
  std::vector<TControl*> list;
  for (TComponent* c : Components())
    if (auto* control = dynamic_cast<TControl*>(c); control && control->TabOrder() >= 0) list.push_back(control);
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

void TForm::RestoreFocus() {
  if (savedFocus_ && IsChild(handle_, savedFocus_) && IsWindowInFocusableState(savedFocus_)) {
    ::SetFocus(savedFocus_);
  } else if (TControl* first = FirstTabControl()) {
    first->SetFocus();
  }
}

// Tab and Shift+Tab move through the tab order; the arrow keys move between radio buttons; Enter
// clicks a focused push button and does nothing elsewhere (no default button); Escape does nothing
// (no cancel button).
bool TForm::DialogKey(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  const HWND focus = message.hwnd;
  if (focus != handle_ && !IsChild(handle_, focus)) return false;
  const LRESULT code =
      focus == handle_ ? 0 : SendMessageA(focus, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message));
  if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
  TControl* control = TControl::FromHandle(focus);
  if (control && control->Owner() != this) control = nullptr;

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
      std::vector<TRadioButton*> group;
      for (TControl* c : TabList())
        if (auto* r = dynamic_cast<TRadioButton*>(c); r && GetParent(r->Handle()) == GetParent(radio->Handle()))
          group.push_back(r);
      const auto at = std::find(group.begin(), group.end(), radio) - group.begin();
      const bool forward = message.wParam == VK_RIGHT || message.wParam == VK_DOWN;
      const auto n = static_cast<std::ptrdiff_t>(group.size());
      for (std::ptrdiff_t step = 1; step < n; ++step) {
        TRadioButton* next = group[static_cast<std::size_t>((((at + (forward ? step : -step)) % n) + n) % n)];
        if (next->CanFocus()) {
          next->SetFocus();
          next->SetChecked(true);
          break;
        }
      }
      return true;
    }
    default:
      return false;
  }
}

// The window procedure ------------------------------------------------------------------------

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    form->handle_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!form) return DefWindowProcA(window, message, wParam, lParam);
  // No C++ exception leaves a window procedure.
  try {
    return form->HandleMessage(message, wParam, lParam);
  } catch (...) {
    ShowCurrentException();
    return 0;
  }
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int code = HIWORD(wParam);
      const int id = LOWORD(wParam);
      if (lParam) {
        TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam));
        if (control && control->Owner() == this) control->Notify(code);
      } else if (code == 0 && menu_) {
        if (TMenuItem* item = menu_->FindCommand(id)) item->Click();
      }
      return 0;  // IDOK, IDCANCEL and anything else unknown: nothing
    }
    case WM_CTLCOLORSTATIC: {
      TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam));
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, ColorToRGB(control ? control->FontColor() : fontColor_));
      SetBkColor(dc, ColorToRGB(description_.color));
      return reinterpret_cast<LRESULT>(brush_);
    }
    case WM_CTLCOLOREDIT: {
      TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam));
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, ColorToRGB(control ? control->FontColor() : fontColor_));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      TControl* control = item->CtlType == ODT_MENU ? nullptr : TControl::FromHandle(item->hwndItem);
      if (!control || control->Owner() != this) break;
      FillRect(item->hDC, &item->rcItem, brush_);
      control->DrawItem(*item);
      return TRUE;
    }
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(handle_, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush_);
      return 1;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(handle_, focus)) savedFocus_ = focus;
      } else if (!HIWORD(wParam)) {
        RestoreFocus();
      }
      return 0;
    case WM_SETFOCUS:
      RestoreFocus();
      return 0;
    case WM_WINDOWPOSCHANGED:
      if (!IsIconic(handle_)) {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!(pos->flags & SWP_NOMOVE)) {
          left_ = pos->x;
          top_ = pos->y;
        }
      }
      break;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_MINIMIZE && Application->MainForm() == this) {
        Application->Minimize();
        return 0;
      }
      break;
    case WM_QUERYENDSESSION: {
      bool canClose = false;
      try {
        canClose = CloseQuery();
      } catch (...) {
        ShowCurrentException();
      }
      return canClose ? TRUE : FALSE;
    }
    case WM_ENDSESSION:
      if (wParam && Application->MainForm() == this) Application->Terminate();
      return 0;
    default:
      break;
  }
  return DefWindowProcA(handle_, message, wParam, lParam);
}

}  // namespace vcl
