#pragma once
#include <string>

// Why paneladd will not add a program: a soft outcome, told to the user, never thrown.
struct Refusal {
  std::string code;  // stable, for scripts: "uneven-lists", "shadowed"...
  std::u16string message;
};
