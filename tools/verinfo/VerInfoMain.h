#pragma once
#include <string>
#include <vector>

// verinfo on its arguments (without the program name): results on standard output, errors on
// standard error. Returns the exit status.
int VerInfoMain(const std::vector<std::u16string>& arguments);
