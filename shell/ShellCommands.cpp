#include "ShellCommands.h"

#include <shlobj.h>

#include "LinkText.h"
#include "ShellApi.h"

namespace shell {

namespace {

// The thread's COM apartment for one command. CoUninitialize balances only a CoInitialize that
// succeeded, and S_FALSE (the thread was initialised already) is a success that needs balancing.
class ComApartment {
 public:
  explicit ComApartment(const ShellApi& api) : api_(api), result_(api.CoInitialize(nullptr)) {}
  ~ComApartment() {
    if (entered()) api_.CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  bool entered() const { return SUCCEEDED(result_); }

 private:
  const ShellApi& api_;
  HRESULT result_;
};

// One COM interface pointer, released when the owner goes.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (pointer_) pointer_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  // Where a creating call stores the pointer.
  void** Out() { return reinterpret_cast<void**>(&pointer_); }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  Interface* pointer_ = nullptr;
};

// An item-id list the shell handed out, freed as the shell requires of the caller.
class ItemIdList {
 public:
  explicit ItemIdList(const ShellApi& api) : api_(api) {}
  ~ItemIdList() {
    if (list_) api_.CoTaskMemFree(list_);
  }
  ItemIdList(const ItemIdList&) = delete;
  ItemIdList& operator=(const ItemIdList&) = delete;
  PIDLIST_ABSOLUTE* Out() { return &list_; }
  PCIDLIST_ABSOLUTE get() const { return list_; }

 private:
  const ShellApi& api_;
  PIDLIST_ABSOLUTE list_ = nullptr;
};

// The folder's path into `buffer` (kLinkPathBuffer bytes, the size SHGetPathFromIDListA writes
// at most), the item-id list freed before returning. False when the folder is unknown or the
// shell finds no file-system path for it.
bool FolderPath(const ShellApi& api, HWND owner, int folder, char* buffer) {
  if (folder != kDesktopFolder) return false;
  ItemIdList list(api);
  if (FAILED(api.SHGetSpecialFolderLocation(owner, CSIDL_DESKTOPDIRECTORY, list.Out())) || !list.get()) return false;
  return api.SHGetPathFromIDListA(list.get(), buffer) != FALSE;
}

}  // namespace

void CreateShortcut(HWND owner, int folder, std::string_view executablePath) {
  const ShellApi& api = Api();
  // Declared in this order, the owners let go in the reverse one: IPersistFile, then
  // IShellLinkA, then the apartment.
  const ComApartment apartment(api);
  if (!apartment.entered()) return;
  ComPtr<IShellLinkA> link;
  if (FAILED(api.CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.Out())) ||
      !link)
    return;
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.Out())) || !file) return;

  char linkPath[kLinkPathBuffer] = {};
  if (!FolderPath(api, owner, folder, linkPath)) return;
  if (!AppendLinkName(linkPath, sizeof linkPath, LinkFileName(executablePath))) return;

  const vcl::AnsiString target(executablePath);
  const vcl::AnsiString directory = WorkingDirectory(executablePath);
  // From here on no result is examined: each step runs whatever the one before returned.
  link->SetPath(target.c_str());
  link->SetIconLocation(target.c_str(), 0);
  link->SetWorkingDirectory(directory.c_str());
  WCHAR wideLinkPath[kLinkPathBuffer] = {};  // stays empty, and Save fails, if the conversion does
  api.MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wideLinkPath, static_cast<int>(kLinkPathBuffer));
  file->Save(wideLinkPath, TRUE);
}

void OpenAddress(const char* address) { Api().ShellExecuteA(nullptr, nullptr, address, nullptr, nullptr, SW_HIDE); }

void ShowAboutBox(HWND owner, const char* applicationText, const char* otherText, HICON icon) {
  Api().ShellAboutA(owner, applicationText, otherText, icon);
}

}  // namespace shell
