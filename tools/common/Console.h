#pragma once
#include <string>
#include <string_view>
#include <vector>

// The few console services the tools need, per platform.

// First thing in a tool: on Windows, DLLs that the system loads by name come from the system
// folder only, never from the tool's own folder or the current one; elsewhere nothing to do.
void RestrictDllSearch();

// The command-line arguments after the program name, as UTF-16.
std::vector<std::u16string> CommandLineArguments(int argc, char** argv);
// True when standard output is a terminal that shows ANSI colours.
bool StdoutIsColourTerminal();
// Writes UTF-8 text to standard output or standard error, so that a console shows it right.
void WriteStdout(std::string_view utf8);
void WriteStderr(std::string_view utf8);
