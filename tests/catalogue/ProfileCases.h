#pragma once
// The table of tricky profile files, shared by the native tests (our reader and writer) and the
// compatibility test under wine (the same rows through GetPrivateProfileStringW and
// WritePrivateProfileStringW).
#include <optional>
#include <string>
#include <vector>

struct ReadCase {
  const char* name;  // a test name: letters, digits, '_'
  std::string file;  // the file's bytes
  std::u16string section;
  std::u16string key;
  std::u16string expected;  // what our reader returns: Windows' rules and the product's decisions
  // nullptr when wine's GetPrivateProfileStringW returns `expected` too; otherwise why it does not
  // (the compatibility test then does not compare the row, and checks that wine still differs).
  const char* wineDiffers = nullptr;
};

struct WriteCase {
  const char* name;
  std::optional<std::string> file;  // nullopt: no file yet
  std::u16string section;
  std::u16string key;
  std::u16string value;
  std::string expected;  // the file's bytes after our writer
  const char* wineDiffers = nullptr;
};

std::vector<ReadCase> ReadCases();
std::vector<WriteCase> WriteCases();
