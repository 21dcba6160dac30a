// Owners of Win32 handles: each one releases its handle, with the call that fits it, when it goes
// out of scope, on every path out of the code that obtained it (an exception included).
#pragma once

#include <windows.h>

#include <utility>

namespace vcl {

// One handle and the function that releases it. Moves, never copies; an empty owner holds the
// null handle and releases nothing.
template <class Handle, auto Release>
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(Handle handle) : handle_(handle) {}
  ~ScopedHandle() { reset(); }
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Handle{}; }
  // Gives the handle up without releasing it.
  Handle release() { return std::exchange(handle_, Handle{}); }
  void reset(Handle handle = Handle{}) {
    if (handle_ != Handle{}) Release(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_{};
};

namespace detail {
inline void DeleteGdiObject(HGDIOBJ object) { DeleteObject(object); }
inline void DestroyIconHandle(HICON icon) { DestroyIcon(icon); }
inline void FreeGlobal(HGLOBAL memory) { GlobalFree(memory); }
inline void DeleteDCHandle(HDC dc) { DeleteDC(dc); }
}  // namespace detail

using ScopedFont = ScopedHandle<HFONT, &detail::DeleteGdiObject>;
using ScopedBrush = ScopedHandle<HBRUSH, &detail::DeleteGdiObject>;
using ScopedIcon = ScopedHandle<HICON, &detail::DestroyIconHandle>;
using ScopedGlobal = ScopedHandle<HGLOBAL, &detail::FreeGlobal>;
// A device context of one's own (CreateDC, CreateCompatibleDC), deleted with DeleteDC.
using ScopedDC = ScopedHandle<HDC, &detail::DeleteDCHandle>;

// An object selected into a device context for a while; the previous one goes back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Global memory locked for writing or reading; null when the lock fails.
template <class T>
class GlobalLockGuard {
 public:
  explicit GlobalLockGuard(HGLOBAL memory) : memory_(memory), data_(static_cast<T*>(GlobalLock(memory))) {}
  ~GlobalLockGuard() {
    if (data_) GlobalUnlock(memory_);
  }
  GlobalLockGuard(const GlobalLockGuard&) = delete;
  GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
  T* get() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  HGLOBAL memory_;
  T* data_;
};

// The clipboard, opened for `owner` (OpenClipboard) and closed again.
class ClipboardSession {
 public:
  explicit ClipboardSession(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
  ~ClipboardSession() {
    if (open_) CloseClipboard();
  }
  ClipboardSession(const ClipboardSession&) = delete;
  ClipboardSession& operator=(const ClipboardSession&) = delete;
  bool open() const { return open_; }

 private:
  bool open_;
};

}  // namespace vcl
