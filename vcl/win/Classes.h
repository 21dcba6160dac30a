// The root classes: objects, components that own components, and the event types.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "AnsiString.h"

namespace vcl {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A component belongs to its owner, which destroys it (last created first) when it is destroyed.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const AnsiString& Name() const { return name_; }
  void SetName(std::string_view name) { name_ = name; }

  const std::vector<TComponent*>& Components() const { return components_; }
  // The owned component of that name, or nullptr.
  TComponent* FindComponent(std::string_view name) const;

 private:
  TComponent* owner_;
  AnsiString name_;
  std::vector<TComponent*> components_;
};

// Events: plain callables; a window description binds them to member functions of the form.
using TNotifyEvent = std::function<void(TObject* sender)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

}  // namespace vcl
