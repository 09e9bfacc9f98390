#pragma once
// Running a console tool as a user would, through the shell, for the tools' tests.
#include <string>

struct ToolRun {
  int status = -1;  // the exit status, or -1 when the tool did not exit by itself
  std::string out;  // everything it wrote to standard output
};

// `text` as one single-quoted shell word.
std::string ShellQuote(const std::string& text);
// Runs `command` with /bin/sh and collects its standard output.
ToolRun RunShell(const std::string& command);
