#pragma once
#include <stdexcept>
#include <string>

// The one exception type of the product: a real failure of the platform (a file that cannot be
// read or written, a version block that cannot be copied). Soft outcomes are values, not throws.
class PlatformError : public std::runtime_error {
 public:
  explicit PlatformError(const std::u16string& message);
  const std::u16string& Message() const noexcept { return message_; }

 private:
  std::u16string message_;
};
