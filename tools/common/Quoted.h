#pragma once
#include <string>
#include <string_view>

// A name or value as the tools' messages show it: in double quotes.
std::u16string Quoted(std::u16string_view text);
