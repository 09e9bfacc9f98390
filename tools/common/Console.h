#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The few console services the tools need, per platform.

// The command-line arguments after the program name, as UTF-16.
std::vector<std::u16string> CommandLineArguments(int argc, char** argv);
// True when standard output is a terminal that shows ANSI colours.
bool StdoutIsColourTerminal();
// Writes UTF-8 text to standard output or standard error, so that a console shows it right.
void WriteStdout(std::string_view utf8);
void WriteStderr(std::string_view utf8);
// The same for a file format with line ends of its own (CR LF in CSV): a file or pipe gets the
// bytes as they are, without the C runtime's text-mode line ends on Windows.
void WriteStdoutBytes(std::string_view bytes);
// Standard input to its end, byte for byte. Throws PlatformError when it cannot be read.
std::vector<std::byte> ReadStdinBytes();
