/*
 * Builds JSON text in a buffer and hands it to a sink in pieces. Each value or key first calls
 * Separate, which uses a stack with one flag per open container to decide on comma and line break.
 * Strings take one of two escaping paths, chosen by the escape mode. Callers have to pair Open
 * with Close and call Finish last, since text still in the buffer reaches the sink only then.
 */
#include "tools/common/JsonWriter.h"

#include <cstdio>

#include "base/Text.h"

namespace {

// A threshold, not a limit: the buffer passes it by whatever the last append added.
constexpr size_t kSpillSize = size_t{64} * 1024;
constexpr size_t kFirstPieceSize = 1024;

// Characters that go into a JSON string as they are.
bool IsPlainAscii(char16_t c) { return c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\'; }
// The same for UTF-8: bytes of other characters pass too.
bool IsPlainByte(char c) {
  // Where char is signed, bytes from 0x80 up would compare as negative and fail the 0x20 test.
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x20 && u != 0x7F && c != '"' && c != '\\';
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// A surrogate that is not half of a pair; a pair's low half is never looked at on its own.
bool LoneSurrogateAt(std::u16string_view text, size_t i) {
  if (IsLowSurrogate(text[i])) return true;
  return IsHighSurrogate(text[i]) && (i + 1 == text.size() || !IsLowSurrogate(text[i + 1]));
}

}  // namespace

JsonWriter::JsonWriter(Sink sink, JsonEscapes escapes, JsonLayout layout)
    : sink_(std::move(sink)), escapes_(escapes), layout_(layout) {
  out_.reserve(kFirstPieceSize);  // one allocation for a short document, not one per doubling
}

void JsonWriter::Key(std::string_view key) {
  Separate();
  out_ += '"';
  QuoteBody(key);
  out_ += layout_ == JsonLayout::OneLine ? "\":" : "\": ";
  afterKey_ = true;
}

void JsonWriter::String(std::u16string_view value) {
  // AppendQuoted always applies the Full escapes, so Basic has to go through QuoteBody, which
  // follows escapes_.
  if (escapes_ == JsonEscapes::Basic) {
    Text(ToUtf8(value));
    return;
  }
  Separate();
  AppendQuoted(out_, value);
  Spill();
}

void JsonWriter::AppendQuoted(std::string& out, std::u16string_view value) {
  if (value.empty()) {
    out += "\"\"";
    return;
  }
  // Plain ASCII first, written in place: often the whole string.
  const size_t at = out.size();
  // Room for every character and both quotes, which is the exact final size if all of it is plain.
  out.resize(at + value.size() + 2);
  char* const begin = out.data() + at;
  char* write = begin;
  *write++ = '"';
  size_t i = 0;
  while (i < value.size() && IsPlainAscii(value[i])) *write++ = static_cast<char>(value[i++]);
  if (i == value.size()) {
    *write = '"';
    return;
  }
  // Drops the unused room before appending: for a, b, newline, c the six places shrink to three,
  // the quote and ab.
  out.resize(at + static_cast<size_t>(write - begin));
  while (i < value.size()) {
    // Plain ASCII, most of every string, is copied a run at a time.
    const size_t plain = i;
    while (i < value.size() && IsPlainAscii(value[i])) ++i;
    AppendAscii(out, value.substr(plain, i - plain));
    if (i == value.size()) break;
    if (value[i] < 0x80) {
      AppendEscape(out, static_cast<char>(value[i++]), JsonEscapes::Full);
      continue;
    }
    // Other text up to the next ASCII character or lone surrogate is converted at once.
    const size_t other = i;
    while (i < value.size() && value[i] >= 0x80 && !LoneSurrogateAt(value, i)) i += IsHighSurrogate(value[i]) ? 2 : 1;
    if (i > other) {
      out += ToUtf8(value.substr(other, i - other));
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(value[i++]));
    out += escaped;
  }
  out += '"';
}

void JsonWriter::Text(std::string_view utf8) {
  Separate();
  out_ += '"';
  QuoteBody(utf8);
  out_ += '"';
  Spill();
}

void JsonWriter::Number(long long value) {
  Separate();
  out_ += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
  Separate();
  out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  Separate();
  out_ += "null";
}

void JsonWriter::Document(std::string_view json) {
  Separate();
  // Taken after Separate, at the current depth: inside two open containers, each further line of
  // the nested document moves in by four spaces. A newline that ends the document is dropped.
  const std::string indent(first_.size() * 2, ' ');
  for (size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\n') {
      out_ += json[i];
    } else if (i + 1 < json.size()) {
      out_ += '\n';
      out_ += indent;
    }
  }
  Spill();
}

void JsonWriter::Field(std::string_view key, std::u16string_view value) {
  Key(key);
  String(value);
}

void JsonWriter::FieldOrNull(std::string_view key, std::u16string_view value) {
  Key(key);
  if (value.empty()) {
    Null();
  } else {
    String(value);
  }
}

void JsonWriter::Finish() {
  out_ += '\n';
  sink_(out_);
  out_.clear();
}

void JsonWriter::Open(char bracket) {
  // Has to run before the push, so that the bracket counts as an element of the enclosing
  // container.
  Separate();
  out_ += bracket;
  first_.push_back(true);
}

void JsonWriter::Close(char bracket) {
  const bool empty = first_.back();
  // Popped before NewLine, so the bracket lines up with the line that opened it; an empty
  // container closes on the same line.
  first_.pop_back();
  if (!empty) NewLine();
  out_ += bracket;
}

void JsonWriter::Separate() {
  // A value after its key continues that line; Key has already written the comma and break for the
  // pair.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (first_.empty()) return;
  if (!first_.back()) out_ += ',';
  // Cleared with the first element, so for 1 then 2 only the 2 gets a comma before it.
  first_.back() = false;
  NewLine();
}

void JsonWriter::NewLine() {
  if (layout_ == JsonLayout::OneLine) return;
  out_ += '\n';
  out_.append(first_.size() * 2, ' ');
}

void JsonWriter::QuoteBody(std::string_view utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t plain = i;
    while (i < utf8.size() && IsPlainByte(utf8[i])) ++i;
    out_.append(utf8.substr(plain, i - plain));
    if (i < utf8.size()) Escape(utf8[i++]);
  }
}

void JsonWriter::Escape(char c) { AppendEscape(out_, c, escapes_); }

void JsonWriter::AppendEscape(std::string& out, char c, JsonEscapes escapes) {
  const bool full = escapes == JsonEscapes::Full;
  const char* named = nullptr;
  switch (c) {
    case '"': named = "\\\""; break;
    case '\\': named = "\\\\"; break;
    case '\n': named = "\\n"; break;
    case '\r': named = full ? "\\r" : nullptr; break;
    case '\t': named = full ? "\\t" : nullptr; break;
    case '\b': named = full ? "\\b" : nullptr; break;
    case '\f': named = full ? "\\f" : nullptr; break;
    default: break;
  }
  if (named != nullptr) {
    out += named;
    return;
  }
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
  out += escaped;
}

void JsonWriter::AppendAscii(std::string& out, std::u16string_view ascii) {
  const size_t at = out.size();
  out.resize(at + ascii.size());
  for (size_t k = 0; k < ascii.size(); ++k) out[at + k] = static_cast<char>(ascii[k]);
}

void JsonWriter::Spill() {
  // Checked after strings and nested documents only; numbers, literals and brackets wait in the
  // buffer for the next check or Finish.
  if (out_.size() < kSpillSize) return;
  sink_(out_);
  out_.clear();
}
