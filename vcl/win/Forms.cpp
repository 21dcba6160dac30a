#include "Forms.h"

#include <algorithm>

#include "Scaling.h"
#include "StartupPhases.h"
#include "WinText.h"

namespace vcl {

namespace {

constexpr int kFirstControlId = 100;  // never IDOK (1) or IDCANCEL (2)

// Every form whose window exists, and the one whose window is being created right now: the
// window procedure finds its form here, never through data stored in the window, which another
// process can change.
std::vector<TForm*> liveForms;
TForm* formBeingCreated = nullptr;

int ScreenDpi(HDC screen) {
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : kDesignPixelsPerInch;
}

COLORREF ColorToRGB(TColor color) {
  return IsSystemColor(color) ? GetSysColor(SystemColorIndex(color)) : static_cast<COLORREF>(color);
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

}  // namespace

TForm::TForm(TComponent* owner, const FormEntry& description) : TComponent(owner), description_(description) {}

TForm::~TForm() {
  if (Application->mainForm_ == this) Application->mainForm_ = nullptr;
  liveForms.erase(std::remove(liveForms.begin(), liveForms.end(), this), liveForms.end());
  if (formBeingCreated == this) formBeingCreated = nullptr;
  if (handle_) {
    if (menu_) SetMenu(handle_, nullptr);                            // the TMainMenu destroys it
    for (TControl* control : controls_) control->handle_ = nullptr;  // destroyed with the form's window
    DestroyWindow(handle_);
    handle_ = nullptr;
  }
}

TForm* TForm::FromHandle(HWND handle) {
  if (!handle) return nullptr;
  for (TForm* form : liveForms)
    if (form->handle_ == handle) return form;
  return nullptr;
}

TControl* TForm::FindControl(HWND handle) const {
  if (!handle) return nullptr;
  for (TControl* control : controls_)
    if (control->handle_ == handle) return control;
  return nullptr;
}

// Construction from the description -----------------------------------------------------------

void TForm::CreateFromDescription() {
  const FormEntry& d = description_;
  SetName(d.name);
  // One device context of the screen's kind for the whole construction: its resolution, and the
  // text measured by the controls. A memory device context compatible with the screen has both,
  // and costs a tenth of the screen's own (GetDC of no window).
  const ScopedDC screen(CreateCompatibleDC(nullptr));
  dpi_ = ScreenDpi(screen.get());
  // The menus first, so that the window is created with its menu bar and its size at once
  // rather than changing its frame twice afterwards.
  CreateComponents(true, nullptr);
  FindMenu();
  phases::Mark("menus");
  const int width = ScaleByDpi(d.clientWidth, dpi_, d.pixelsPerInch);
  const int height = ScaleByDpi(d.clientHeight, dpi_, d.pixelsPerInch);
  CreateFormWindow(width, height);
  TrimSystemMenu();
  phases::Mark("form window");
  CreateComponents(false, screen.get());
  phases::Mark("controls");
  MendClientSize(width, height);
  BindFormEvents();
  phases::Mark("client size");
}

// The menus and their items (`menus`) or all other components, in the order of the table; each
// one has the identifier of its place in the table. `screen` measures the controls' text.
void TForm::CreateComponents(bool menus, HDC screen) {
  int id = kFirstControlId;
  for (const ComponentEntry& entry : description_.components) {
    const bool isMenu = entry.kind == ComponentKind::MainMenu || entry.kind == ComponentKind::MenuItem;
    if (isMenu == menus) CreateComponent(entry, id, screen);
    ++id;
  }
}

// The form's window, hidden, at the description's position, with the menu bar and the outer
// size that gives it a client area of `width` by `height`; owned by the application's window,
// which has the taskbar button.
void TForm::CreateFormWindow(int width, int height) {
  const FormEntry& d = description_;
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  if (Application->Icon()) {
    // The application's icon, and the small icon the system made from it for the application's
    // class: making it once more would give the same pixels and take time at every start.
    const auto smallIcon = reinterpret_cast<HICON>(GetClassLongPtrA(Application->Handle(), GCLP_HICONSM));
    RegisterWindowClass(d.className, &TForm::WindowProc, Application->Icon(), CS_DBLCLKS, smallIcon);
  } else {
    RegisterWindowClass(d.className, &TForm::WindowProc, LoadIconA(instance, "MAINICON"), CS_DBLCLKS);
  }
  SetBackground(d.color);
  fontColor_ = d.font.color;
  left_ = d.left;
  top_ = d.top;
  RECT outer{0, 0, width, height};
  AdjustWindowRectEx(&outer, FormStyle(d), menu_ != nullptr, 0);
  formBeingCreated = this;
  const HWND window = CreateWindowExA(0, d.className, d.caption, FormStyle(d), d.left, d.top, outer.right - outer.left,
                                      outer.bottom - outer.top, Application->Handle(),
                                      menu_ ? menu_->Handle() : nullptr, instance, nullptr);
  formBeingCreated = nullptr;
  if (!window) throw Exception(AnsiString("Cannot create the window of ") + d.name);
}

// A system colour's own brush, or a brush of the form's for an RGB colour.
void TForm::SetBackground(TColor color) {
  if (IsSystemColor(color)) {
    brush_ = GetSysColorBrush(SystemColorIndex(color));
  } else {
    ownBrush_.reset(CreateSolidBrush(static_cast<COLORREF>(color)));
    brush_ = ownBrush_.get();
  }
}

// The system menu offers only what the frame allows: no Maximise without a maximise button, no
// Size without a sizing frame.
void TForm::TrimSystemMenu() {
  const FormEntry& d = description_;
  if (HMENU system = GetSystemMenu(handle_, FALSE)) {
    if (!(d.borderIcons & biMaximize)) DeleteMenu(system, SC_MAXIMIZE, MF_BYCOMMAND);
    if (d.borderStyle != TBorderStyle::bsSizeable) DeleteMenu(system, SC_SIZE, MF_BYCOMMAND);
  }
}

// The menu bar: the description's TMainMenu, which must be one of the form's components.
void TForm::FindMenu() {
  const char* name = description_.menu;
  if (!name) return;
  menu_ = dynamic_cast<TMainMenu*>(FindComponent(name));
  if (!menu_) throw Exception(AnsiString("The form's menu ") + name + " is not in its description");
}

void TForm::BindFormEvents() {
  const FormEntry& d = description_;
  BindNotify(OnCreate, d.onCreate);
  BindNotify(OnShow, d.onShow);
  if (d.onCloseQuery)
    OnCloseQuery = [this, call = d.onCloseQuery](TObject* sender, bool& canClose) { call(this, sender, canClose); };
}

// `event` calls `handler`, a member function of this form; without a handler it stays empty.
void TForm::BindNotify(TNotifyEvent& event, NotifyThunk handler) {
  if (handler) event = [this, handler](TObject* sender) { handler(this, sender); };
}

void TForm::CreateComponent(const ComponentEntry& entry, int id, HDC screen) {
  TComponent* component = NewComponent(entry);
  component->SetName(entry.name);
  if (auto* item = dynamic_cast<TMenuItem*>(component)) {
    AddMenuItem(*item, entry);
    BindNotify(item->OnClick, entry.onClick);
  } else if (auto* control = dynamic_cast<TControl*>(component)) {
    PlaceControl(*control, entry, id, screen);
    BindNotify(control->OnClick, entry.onClick);
  }
  if (entry.field) entry.field(this, component);
}

TComponent* TForm::NewComponent(const ComponentEntry& entry) {
  switch (entry.kind) {
    case ComponentKind::Edit: return new TEdit(this);
    case ComponentKind::Button: return new TButton(this);
    case ComponentKind::Label: return new TLabel(this);
    case ComponentKind::RadioButton: return new TRadioButton(this);
    case ComponentKind::Image: return new TImage(this);
    case ComponentKind::MainMenu: return new TMainMenu(this);
    case ComponentKind::MenuItem: return new TMenuItem(this);
  }
  throw Exception(AnsiString("The component ") + entry.name + " is of no known kind");
}

// A menu item goes into its parent, the form's TMainMenu or another item, named in the entry.
void TForm::AddMenuItem(TMenuItem& item, const ComponentEntry& entry) {
  item.SetCaption(entry.caption);
  TComponent* parent = entry.parent ? FindComponent(entry.parent) : nullptr;
  if (auto* menu = dynamic_cast<TMainMenu*>(parent)) {
    menu->Add(&item);
  } else if (auto* parentItem = dynamic_cast<TMenuItem*>(parent)) {
    parentItem->Add(&item);
  } else {
    throw Exception(AnsiString("The menu item ") + entry.name + " has no menu to belong to");
  }
}

// A control's window at the entry's place and size, scaled from the design resolution to the
// screen's, with its tab order, its font and the font's colour.
void TForm::PlaceControl(TControl& control, const ComponentEntry& entry, int id, HDC screen) {
  const int ppi = description_.pixelsPerInch;
  const int left = ScaleByDpi(entry.left, dpi_, ppi);
  const int top = ScaleByDpi(entry.top, dpi_, ppi);
  const RECT bounds{left, top, left + ScaleByDpi(entry.width, dpi_, ppi), top + ScaleByDpi(entry.height, dpi_, ppi)};
  control.tabOrder_ = entry.tabOrder;
  control.fontColor_ = (entry.font ? *entry.font : description_.font).color;
  {
    const phases::Span span("control windows");
    control.CreateFromEntry(handle_, entry, bounds, id, dpi_);
  }
  controls_.push_back(&control);
  const HFONT font = FontFor(entry.font);
  {
    const phases::Span span("WM_SETFONT");
    SendMessageA(control.handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  const phases::Span span("label extents");
  control.FontChanged(font, screen);
}

HFONT TForm::FontFor(const TFontEntry* entry) {
  if (!entry) entry = &description_.font;
  for (auto& [known, font] : fonts_)
    if (known == entry) return font.get();
  const phases::Span span("fonts");
  ScopedFont font(CreateFontA(-ScaleByDpi(entry->height, dpi_, description_.pixelsPerInch), 0, 0, 0,
                              entry->bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, entry->charset,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                              entry->name));
  if (!font) throw Exception(AnsiString("Cannot create the font ") + entry->name);
  fonts_.emplace_back(entry, std::move(font));
  return fonts_.back().second.get();
}

void TForm::MendClientSize(int width, int height) {
  // A menu bar that wraps onto a second line is not in AdjustWindowRectEx's sum: measure and mend.
  RECT client{}, outer{};
  if (!GetClientRect(handle_, &client) || (client.right == width && client.bottom == height)) return;
  if (!GetWindowRect(handle_, &outer)) return;
  SetWindowPos(handle_, nullptr, 0, 0, outer.right - outer.left + width - client.right,
               outer.bottom - outer.top + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Properties ----------------------------------------------------------------------------------

AnsiString TForm::Caption() const { return WindowText(handle_); }
void TForm::SetCaption(std::string_view caption) { SetWindowTextBytes(handle_, caption); }

POINT TForm::Position() const {
  if (IsIconic(handle_)) return {left_, top_};
  RECT r{};
  GetWindowRect(handle_, &r);
  return {r.left, r.top};
}

void TForm::MoveTo(POINT topLeft) {
  SetWindowPos(handle_, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  left_ = topLeft.x;
  top_ = topLeft.y;
}

// Showing and closing -------------------------------------------------------------------------

void TForm::Show() {
  if (!shown_) {
    shown_ = true;
    if (OnShow) OnShow(this);
  }
  phases::Mark("OnShow");
  ShowWindow(handle_, SW_SHOWNORMAL);
  phases::Mark("ShowWindow");
  UpdateWindow(handle_);
  phases::Mark("UpdateWindow");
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

// The window procedure ------------------------------------------------------------------------

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TForm* form = FromHandle(window);
  if (!form && formBeingCreated && !formBeingCreated->handle_) {
    // The first message of the window CreateFormWindow is creating (WM_GETMINMAXINFO or
    // WM_NCCREATE): the window is that form's from here on.
    form = formBeingCreated;
    form->handle_ = window;
    liveForms.push_back(form);
  }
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
    case WM_COMMAND: return WMCommand(wParam, lParam);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: return WMControlColor(message, wParam, lParam);
    case WM_DRAWITEM: return WMDrawItem(wParam, lParam);
    case WM_ERASEBKGND: return WMEraseBackground(wParam);
    case WM_ACTIVATE: return WMActivate(wParam);
    case WM_SETFOCUS: return WMSetFocus();
    case WM_WINDOWPOSCHANGED: return WMWindowPosChanged(wParam, lParam);
    case WM_SYSCOMMAND: return WMSysCommand(wParam, lParam);
    case WM_CLOSE: return WMClose();
    case WM_QUERYENDSESSION: return WMQueryEndSession();
    case WM_ENDSESSION: return WMEndSession(wParam);
    default: return DefaultHandler(message, wParam, lParam);
  }
}

LRESULT TForm::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(handle_, message, wParam, lParam);
}

// Commands and notifications ------------------------------------------------------------------

LRESULT TForm::WMCommand(WPARAM wParam, LPARAM lParam) {
  const int code = HIWORD(wParam);
  const int id = LOWORD(wParam);
  if (lParam) {
    TControl* control = FindControl(reinterpret_cast<HWND>(lParam));
    if (!control) return DefaultHandler(WM_COMMAND, wParam, lParam);
    control->Notify(code);
  } else if (code == 0 && menu_) {
    if (TMenuItem* item = menu_->FindCommand(id)) item->Click();
  }
  return 0;  // IDOK, IDCANCEL and anything else unknown: nothing
}

// Colours and painting ------------------------------------------------------------------------

LRESULT TForm::WMControlColor(UINT message, WPARAM wParam, LPARAM lParam) {
  TControl* control = FindControl(reinterpret_cast<HWND>(lParam));
  if (!control) return DefaultHandler(message, wParam, lParam);
  const HDC dc = reinterpret_cast<HDC>(wParam);
  SetTextColor(dc, ColorToRGB(control->FontColor()));
  if (message == WM_CTLCOLOREDIT) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  }
  SetBkColor(dc, ColorToRGB(description_.color));
  return reinterpret_cast<LRESULT>(brush_);
}

LRESULT TForm::WMDrawItem(WPARAM wParam, LPARAM lParam) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  TControl* control = item && item->CtlType != ODT_MENU ? FindControl(item->hwndItem) : nullptr;
  if (!control) return DefaultHandler(WM_DRAWITEM, wParam, lParam);
  FillRect(item->hDC, &item->rcItem, brush_);
  control->DrawItem(*item);
  return TRUE;
}

LRESULT TForm::WMEraseBackground(WPARAM wParam) {
  RECT r{};
  GetClientRect(handle_, &r);
  FillRect(reinterpret_cast<HDC>(wParam), &r, brush_);
  return 1;
}

// Focus ---------------------------------------------------------------------------------------

LRESULT TForm::WMActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    const HWND focus = GetFocus();
    if (focus && IsChild(handle_, focus)) savedFocus_ = focus;
  } else if (!HIWORD(wParam)) {
    RestoreFocus();
  }
  return 0;
}

LRESULT TForm::WMSetFocus() {
  RestoreFocus();
  return 0;
}

// Position ------------------------------------------------------------------------------------

LRESULT TForm::WMWindowPosChanged(WPARAM wParam, LPARAM lParam) {
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
  if (pos && !IsIconic(handle_) && !(pos->flags & SWP_NOMOVE)) {
    left_ = pos->x;
    top_ = pos->y;
  }
  return DefaultHandler(WM_WINDOWPOSCHANGED, wParam, lParam);
}

// System commands -----------------------------------------------------------------------------

LRESULT TForm::WMSysCommand(WPARAM wParam, LPARAM lParam) {
  if ((wParam & 0xFFF0) == SC_MINIMIZE && Application->MainForm() == this) {
    Application->Minimize();
    return 0;
  }
  return DefaultHandler(WM_SYSCOMMAND, wParam, lParam);
}

// Close requests and the end of the session ---------------------------------------------------

LRESULT TForm::WMClose() {
  Close();
  return 0;
}

LRESULT TForm::WMQueryEndSession() {
  bool canClose = false;
  try {
    canClose = CloseQuery();
  } catch (...) {
    ShowCurrentException();
  }
  return canClose ? TRUE : FALSE;
}

LRESULT TForm::WMEndSession(WPARAM wParam) {
  if (wParam && Application->MainForm() == this) Application->Terminate();
  return 0;
}

}  // namespace vcl
