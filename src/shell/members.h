// A base class's field seen as a field of the derived class, so that classes
// sharing a base can register the field under their own name.
#pragma once

namespace game {

template <class C, class B, class T>
constexpr T C::*member_of(T B::*m) {
  return static_cast<T C::*>(m);
}

}  // namespace game
