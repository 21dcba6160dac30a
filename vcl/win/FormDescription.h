// The declarative description of a form: the form's own properties and a table of its
// components, read by TForm when the form is created. Fields and handlers of the form class are
// bound through the table with Field<&TForm1::Edit1> and Handler<&TForm1::Button1Click>.
#pragma once

#include <span>
#include <type_traits>

#include "Classes.h"
#include "Graphics.h"
#include "SysUtils.h"

namespace vcl {

enum class ComponentKind { Edit, Button, Label, RadioButton, Image, MainMenu, MenuItem };

enum class TBorderStyle { bsSingle, bsSizeable };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

inline constexpr int kNoTabOrder = -1;

// Binds a created component to a field of the form (the form passed as TObject*).
using FieldBinder = void (*)(TObject* form, TComponent* component);
// Calls a handler, a member function of the form.
using NotifyThunk = void (*)(TObject* form, TObject* sender);
using CloseQueryThunk = void (*)(TObject* form, TObject* sender, bool& canClose);

struct ComponentEntry {
  ComponentKind kind;
  const char* name;
  const char* caption = "";                      // a menu item's "-" is a separator
  int left = 0, top = 0, width = 0, height = 0;  // pixels in the form's client area, design resolution
  int tabOrder = kNoTabOrder;                    // controls that take the focus: 0, 1, 2, ...
  const TFontEntry* font = nullptr;              // nullptr: the form's font
  const char* parent = nullptr;                  // menu items: the name of their menu or parent item
  const char* picture = nullptr;                 // images: the name of an icon resource
  FieldBinder field = nullptr;
  NotifyThunk onClick = nullptr;
};

struct FormEntry {
  const char* className;  // the window class, e.g. "TForm1"
  const char* name;
  const char* caption = "";
  int left = 0, top = 0;                  // outer top-left corner, screen pixels
  int clientWidth = 0, clientHeight = 0;  // design resolution
  int pixelsPerInch = 96;
  TFontEntry font{};
  TColor color = clBtnFace;
  TBorderStyle borderStyle = TBorderStyle::bsSingle;
  unsigned borderIcons = biSystemMenu | biMinimize;
  const char* menu = nullptr;  // the name of the form's TMainMenu
  NotifyThunk onCreate = nullptr;
  NotifyThunk onShow = nullptr;
  CloseQueryThunk onCloseQuery = nullptr;
  std::span<const ComponentEntry> components{};
};

namespace detail {

template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
  using Class = C;
  using Type = T;
};

template <auto Member>
void BindField(TObject* form, TComponent* component) {
  using Traits = MemberOf<decltype(Member)>;
  using Pointer = typename Traits::Type;
  static_assert(std::is_pointer_v<Pointer>, "a bound field is a pointer to a component");
  auto* typed = dynamic_cast<Pointer>(component);
  if (!typed) throw Exception("The component " + component->Name() + " does not match the class of its field");
  static_cast<typename Traits::Class*>(form)->*Member = typed;
}

template <auto Method>
void CallNotify(TObject* form, TObject* sender) {
  (static_cast<typename MemberOf<decltype(Method)>::Class*>(form)->*Method)(sender);
}

template <auto Method>
void CallCloseQuery(TObject* form, TObject* sender, bool& canClose) {
  (static_cast<typename MemberOf<decltype(Method)>::Class*>(form)->*Method)(sender, canClose);
}

template <auto Method>
constexpr auto ThunkOf() {
  using Class = typename MemberOf<decltype(Method)>::Class;
  if constexpr (std::is_same_v<decltype(Method), void (Class::*)(TObject*)>) {
    return static_cast<NotifyThunk>(&CallNotify<Method>);
  } else {
    static_assert(std::is_same_v<decltype(Method), void (Class::*)(TObject*, bool&)>,
                  "a handler is void (TObject* Sender) or void (TObject* Sender, bool& CanClose)");
    return static_cast<CloseQueryThunk>(&CallCloseQuery<Method>);
  }
}

}  // namespace detail

template <auto Member>
inline constexpr FieldBinder Field = &detail::BindField<Member>;

template <auto Method>
inline constexpr auto Handler = detail::ThunkOf<Method>();

}  // namespace vcl
