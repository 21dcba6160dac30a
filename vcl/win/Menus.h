// The menu bar of a form. Captions are used as they are: no access keys are added.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "Classes.h"

namespace vcl {

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(std::string_view caption) { caption_ = caption; }
  bool IsLine() const { return caption_ == "-"; }  // a separator

  // The WM_COMMAND identifier of a command item.
  int Command() const { return command_; }
  // The item's drop-down menu once the bar is built (items with sub-items only).
  HMENU Handle() const { return popup_; }

  const std::vector<TMenuItem*>& Items() const { return items_; }
  void Add(TMenuItem* item) { items_.push_back(item); }
  // The item, this one or one below it, with that command identifier; else nullptr.
  TMenuItem* FindCommand(int command);

  void Click();  // runs OnClick
  TNotifyEvent OnClick;

 private:
  friend class TMainMenu;
  void AppendTo(HMENU menu);

  AnsiString caption_;
  int command_;
  HMENU popup_ = nullptr;
  std::vector<TMenuItem*> items_;
};

class TMainMenu : public TComponent {
 public:
  using TComponent::TComponent;
  ~TMainMenu() override;

  const std::vector<TMenuItem*>& Items() const { return items_; }
  void Add(TMenuItem* item) { items_.push_back(item); }
  TMenuItem* FindCommand(int command);

  // The menu bar, built from the items on first use.
  HMENU Handle();
  // The form's window has taken the menu over and destroys it with itself.
  void ReleaseHandle() { handle_ = nullptr; }

 private:
  HMENU handle_ = nullptr;
  std::vector<TMenuItem*> items_;
};

}  // namespace vcl
