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

  void SetCaption(std::string_view caption) { caption_ = caption; }
  bool IsLine() const { return caption_ == "-"; }  // a separator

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
  std::vector<TMenuItem*> items_;
};

class TMainMenu : public TComponent {
 public:
  using TComponent::TComponent;
  ~TMainMenu() override;

  void Add(TMenuItem* item) { items_.push_back(item); }
  TMenuItem* FindCommand(int command);

  // The menu bar, built from the items on first use.
  HMENU Handle();

 private:
  HMENU handle_ = nullptr;
  std::vector<TMenuItem*> items_;
};

}  // namespace vcl
