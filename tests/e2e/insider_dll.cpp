// The inspector: loaded by the driver into the program under test, where it reads what only that
// process can read (its menus, its fonts, its icons) and writes the answer into the request block.
// It only reads; nothing of the program's state is changed.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "insider_protocol.h"

namespace {

using e2e::InspectOp;
using e2e::InspectRequest;

// Messages to the program's windows go to its user-interface thread; a stuck thread must not hang
// the inspector for ever.
constexpr UINT kSendTimeoutMs = 3000;

// False on failure or on timeout, so callers report an error instead of waiting on a stuck thread.
bool Send(HWND window, UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR* result) {
  return SendMessageTimeoutA(window, msg, wp, lp, SMTO_NORMAL, kSendTimeoutMs, result) != 0;
}

// Writes one line per item, "depth kind id text", and recurses into submenus one level deeper: an
// item "Open" with ID 100 at depth 1 gives "1 I 100 Open".
void DescribeMenu(HMENU menu, int depth, std::string& out) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    // A failed item ends this level after an "error" line; outer levels go on.
    if (!GetMenuItemInfoA(menu, i, TRUE, &info)) {
      out += "error\n";
      return;
    }
    std::string text;
    // The first call returns the text length in cch without copying text; the second reads it into
    // a buffer one byte longer for the terminator.
    if (!(info.fType & MFT_SEPARATOR) && info.cch > 0) {
      std::vector<char> buffer(info.cch + 1);
      info.dwTypeData = buffer.data();
      info.cch = static_cast<UINT>(buffer.size());
      if (GetMenuItemInfoA(menu, i, TRUE, &info)) text = buffer.data();
    }
    const char kind = (info.fType & MFT_SEPARATOR) ? 'S' : (info.hSubMenu ? 'P' : 'I');
    char head[64];
    std::snprintf(head, sizeof head, "%d %c %u ", depth, kind, info.wID);
    out += head;
    out += text;
    out += '\n';
    if (info.hSubMenu) DescribeMenu(info.hSubMenu, depth + 1, out);
  }
}

std::string DescribeFont(HWND window) {
  DWORD_PTR font = 0;
  if (!Send(window, WM_GETFONT, 0, 0, &font)) return "error: WM_GETFONT";
  // A null font means the control uses the system font, reported as an empty reply.
  if (!font) return {};
  LOGFONTA lf{};
  // GetObjectA returns the number of bytes written, so a short result means no complete LOGFONT.
  if (GetObjectA(reinterpret_cast<HFONT>(font), sizeof lf, &lf) != sizeof lf) return "error: GetObjectA";
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "\t%ld\t%ld\t%d", lf.lfHeight, lf.lfWeight, lf.lfCharSet);
  return std::string(lf.lfFaceName) + numbers;
}

// The icon drawn at the system's icon size on a fixed background, as 32-bit pixels.
std::vector<DWORD> Render(HICON icon) {
  const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = cx;
  // A negative height makes the bitmap top-down, so pixel i is row i / cx, column i % cx.
  bi.bmiHeader.biHeight = -cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<DWORD> pixels;
  if (dc && bitmap) {
    HGDIOBJ old = SelectObject(dc, bitmap);
    auto* p = static_cast<DWORD*>(bits);
    for (int i = 0; i < cx * cy; ++i) p[i] = 0x00FF00FF;  // magenta, found in no standard icon
    DrawIconEx(dc, 0, 0, icon, cx, cy, 0, nullptr, DI_NORMAL);
    // Drawing is finished before the pixels are read.
    GdiFlush();
    // Copied out before the bitmap, and the memory behind bits, are deleted.
    pixels.assign(p, p + cx * cy);
    SelectObject(dc, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (dc) DeleteDC(dc);
  return pixels;
}

std::string DescribeIcon(HWND window) {
  DWORD_PTR icon = 0;
  if (!Send(window, STM_GETICON, 0, 0, &icon)) return "error: STM_GETICON";
  // Falls back to STM_GETIMAGE only when STM_GETICON returned no icon.
  if (!icon && !Send(window, STM_GETIMAGE, IMAGE_ICON, 0, &icon)) return "error: STM_GETIMAGE";
  if (!icon) return "no icon";
  const std::vector<DWORD> shown = Render(reinterpret_cast<HICON>(icon));
  struct Standard {
    LPCSTR id;
    const char* name;
  };
  const Standard standards[] = {
      {IDI_HAND, "hand"},         {IDI_EXCLAMATION, "exclamation"}, {IDI_ASTERISK, "asterisk"},
      {IDI_QUESTION, "question"}, {IDI_APPLICATION, "application"}, {IDI_WINLOGO, "winlogo"},
  };
  std::string matches;
  // Compares pixel for pixel on the same background; several standard icons may draw alike, so
  // every match is listed, comma-separated.
  for (const Standard& s : standards) {
    HICON standard = LoadIconA(nullptr, s.id);  // shared: never destroyed
    if (standard && Render(standard) == shown) {
      if (!matches.empty()) matches += ',';
      matches += s.name;
    }
  }
  return matches.empty() ? "none" : matches;
}

}  // namespace

// Runs on the driver's remote thread with the request block; status 0 means answered, 1 an unknown
// operation, 2 a window without a menu, and the same value becomes the thread's exit code.
extern "C" __declspec(dllexport) DWORD WINAPI e2e_inspect(void* block) {
  auto* request = static_cast<InspectRequest*>(block);
  const HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(request->window));
  std::string reply;
  switch (request->op) {
    case InspectOp::Menu: {
      HMENU menu = GetMenu(window);
      if (!menu) {
        request->status = 2;
        break;
      }
      DescribeMenu(menu, 0, reply);
      request->status = 0;
      break;
    }
    case InspectOp::Font:
      reply = DescribeFont(window);
      request->status = 0;
      break;
    case InspectOp::Icon:
      reply = DescribeIcon(window);
      request->status = 0;
      break;
    default:
      request->status = 1;
      break;
  }
  // The reply is cut to the field's size less one byte, so the terminator written next always
  // fits.
  const std::size_t n = reply.size() < sizeof request->reply - 1 ? reply.size() : sizeof request->reply - 1;
  std::memcpy(request->reply, reply.data(), n);
  request->reply[n] = '\0';
  return request->status;
}

// Does nothing on any attach or detach; all work happens in e2e_inspect.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
