#pragma once
#include <cstdint>

// Whether and how a tool colours what it writes to standard output, decided in one place for
// every platform from what the platform tells of the output and the environment.

enum class ColourWay : uint8_t {
  None,        // plain text: output redirected, a dumb terminal, or NO_COLOR
  Sequences,   // ANSI escape sequences, which the terminal or console interprets
  Attributes,  // a Windows console that takes no sequences: its text attributes instead
};

struct ColourSituation {
  bool terminal = false;          // standard output is a terminal or console, not a file or pipe
  bool takesSequences = false;    // it interprets escape sequences (or was switched to)
  const char* noColor = nullptr;  // NO_COLOR, nullptr when unset
  const char* term = nullptr;     // TERM, nullptr when unset
};

// NO_COLOR counts only when it is non-empty (no-color.org); TERM=dumb shows no colour either.
ColourWay ChooseColour(const ColourSituation& situation) noexcept;
