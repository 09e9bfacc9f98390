#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/ColourChoice.h"

// The few console services the tools need, per platform.

// First thing in a tool: on Windows, DLLs that the system loads by name come from the system
// folder only, never from the tool's own folder or the current one; elsewhere nothing to do.
void RestrictDllSearch();

// The command-line arguments after the program name, as UTF-16.
std::vector<std::u16string> CommandLineArguments(int argc, char** argv);
// What standard output is (terminal or not, and whether it takes escape sequences: on Windows
// the console is asked to take them, and keeps its mode until the tool ends); the environment
// is left to the caller.
ColourSituation StdoutColourSituation();
// Writes UTF-8 text to standard output or standard error, so that a console shows it right.
void WriteStdout(std::string_view utf8);
void WriteStderr(std::string_view utf8);
// The same for a file format with line ends of its own (CR LF in CSV): a file or pipe gets the
// bytes as they are, without the C runtime's text-mode line ends on Windows.
void WriteStdoutBytes(std::string_view bytes);
// Standard input to its end, byte for byte. Throws PlatformError when it cannot be read.
std::vector<std::byte> ReadStdinBytes();
