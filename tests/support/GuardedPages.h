// Room of at least a given size that ends where a page begins that may be neither read nor
// written: a buffer placed to end there has nothing readable or writable after it, so a read or
// a write one byte too far faults. For the tests of the engine's kernels, native and under Wine.
#pragma once

#include <cstddef>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

class GuardedPages {
 public:
  explicit GuardedPages(std::size_t size) {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
#else
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
    usable_ = (size + page_ - 1) / page_ * page_;
#if defined(_WIN32)
    base_ = static_cast<char*>(VirtualAlloc(nullptr, usable_ + page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    ok_ = base_ && VirtualProtect(base_ + usable_, page_, PAGE_NOACCESS, &old);
#else
    void* p = mmap(nullptr, usable_ + page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    ok_ = base_ && mprotect(base_ + usable_, page_, PROT_NONE) == 0;
#endif
  }
  ~GuardedPages() {
#if defined(_WIN32)
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
#else
    if (base_) munmap(base_, usable_ + page_);
#endif
  }
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;

  bool Ok() const { return ok_; }
  // `size` bytes that end at the guarded page.
  char* EndingAtTheGuard(std::size_t size) const { return base_ + usable_ - size; }

 private:
  std::size_t page_ = 0, usable_ = 0;
  char* base_ = nullptr;
  bool ok_ = false;
};
