/*
 * Builds a new string holding the text between quotes, unescaped.
 */
#include "tools/common/Quoted.h"

std::u16string Quoted(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }
