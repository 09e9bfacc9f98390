#pragma once
#include <functional>
#include <string>
#include <vector>

// The tool without its process edges: `args` without the program name; each output line goes
// to `writeLine` (UTF-8, no newline). Returns the exit code.
int VerInfoMain(const std::vector<std::u16string>& args, const std::function<void(const std::string&)>& writeLine);
