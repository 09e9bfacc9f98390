/*
 * Checks by counting releases that a UniqueCom gives up its interface once, whether it is moved,
 * destroyed or refilled through Put().
 */
#include "base/UniqueCom.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Stands for a COM interface: counts its releases.
struct CountedInterface {
  int releases = 0;
  int calls = 0;
  // Only counts and frees nothing, so the object can be read after its owner is gone.
  unsigned long Release() { return static_cast<unsigned long>(++releases); }
  void Call() { ++calls; }
};

}  // namespace

TEST(UniqueCom, ReleasesOnceByItsLastOwner) {
  CountedInterface object;
  {
    UniqueCom<CountedInterface> first(&object);
    UniqueCom<CountedInterface> second(std::move(first));
    EXPECT_EQ(second.Get(), &object);
    UniqueCom<CountedInterface> third;
    third = std::move(second);
    // Both moves only pass ownership on; first and second are left with nothing to release.
    EXPECT_EQ(object.releases, 0);
  }
  EXPECT_EQ(object.releases, 1);
}

TEST(UniqueCom, ArrowReachesTheInterfaceAndPutReleasesTheOldOne) {
  CountedInterface old;
  CountedInterface fresh;
  UniqueCom<CountedInterface> pointer(&old);
  pointer->Call();
  EXPECT_EQ(old.calls, 1);
  *pointer.Put() = &fresh;
  EXPECT_EQ(old.releases, 1);
  pointer->Call();
  EXPECT_EQ(fresh.calls, 1);
  EXPECT_EQ(fresh.releases, 0);
}
