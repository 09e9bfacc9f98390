#pragma once
// One owner of a COM interface pointer: released once, on every path out. Needs nothing of the
// system's headers but the interface's Release, so it stays usable in portable tests.
#include "base/UniqueHandle.h"

template <typename Interface>
struct ComTraits {
  using Type = Interface*;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type pointer) noexcept { pointer->Release(); }
};

template <typename Interface>
class UniqueCom : public UniqueHandle<ComTraits<Interface>> {
 public:
  using UniqueHandle<ComTraits<Interface>>::UniqueHandle;
  Interface* operator->() const noexcept { return this->Get(); }
};
