#pragma once
// Owners for the POSIX descriptors our code keeps: each is closed once, by its one owner.
#include <unistd.h>

#include "base/UniqueHandle.h"

// An open file descriptor; open() reports failure as -1.
struct FileDescriptorTraits {
  using Type = int;
  static Type Invalid() noexcept { return -1; }
  static void Close(Type descriptor) noexcept { ::close(descriptor); }
};
using UniqueFileDescriptor = UniqueHandle<FileDescriptorTraits>;
