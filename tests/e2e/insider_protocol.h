// The request block shared by the driver and the inspector DLL.
//
// Menus, fonts and icons are objects of the process that made them: another process cannot read
// them through their handles (Wine refuses it outright). So the driver loads a small DLL of ours
// into the program under test and runs one of its functions on a thread of that process; the
// function answers in this block, which the driver reads back with ReadProcessMemory.
#pragma once

#include <cstdint>

namespace e2e {

enum class InspectOp : std::uint32_t {
  // The menu bar of `window`: one line per item, depth first, "depth kind id text", where kind
  // is P (item with a sub-menu), I (plain item) or S (separator).
  Menu = 1,
  // The font `window` draws with (WM_GETFONT): "face\theight\tweight\tcharset"; an empty reply
  // when the control uses the system font.
  Font = 2,
  // The icon shown by the icon static `window` (STM_GETICON), compared pixel by pixel with the
  // system's standard icons: the names of those it equals, comma-separated ("hand", ...), or
  // "none" when it equals none of them; "no icon" when the static shows none.
  Icon = 3,
};

// The name of the inspector's thread function, exported by the DLL.
inline constexpr char kInspectEntry[] = "e2e_inspect";

struct InspectRequest {
  InspectOp op;
  std::uint32_t status;  // 0: answered; otherwise the step that failed
  std::uint64_t window;  // HWND of the program under test
  char reply[16384];     // zero-terminated, code page 932
};

}  // namespace e2e
