/*
 * Turns JSON text into a tree of Json values by recursive descent. ParseJson makes a Parser for
 * one call; Document reads one value, and Value calls itself for what arrays and objects hold. The
 * methods share the cursor pos_, which only moves forward. The first error throws with that
 * position, so the caller gets a whole tree or none.
 */
#include "MiniJson.h"

#include <cstdlib>

#include "base/Text.h"

namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Json Document() {
    Json value = Value();
    // Blanks may follow the value, nothing else: "1 2" fails at 2.
    Space();
    if (pos_ != text_.size()) Fail("text after the document");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(pos_));
  }
  void Space() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  // Skips blanks but leaves the character unread, so a caller can choose a branch by it.
  char Peek() {
    Space();
    if (pos_ >= text_.size()) Fail("unexpected end");
    return text_[pos_];
  }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected ") + c);
    ++pos_;
  }
  // Skips no blanks itself: Value's Peek has already put pos_ on the word.
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  Json Value() {
    Json v;
    const char c = Peek();
    if (c == '{') {
      v.kind = Json::Object;
      ++pos_;
      if (Peek() == '}') {
        ++pos_;
        return v;
      }
      for (;;) {
        if (Peek() != '"') Fail("expected a key");
        std::string key = StringBody();
        Expect(':');
        // The value is parsed before the key is found to be a repeat, so the reported position
        // lies after that value.
        if (!v.object.emplace(key, Value()).second) Fail("duplicate key " + key);
        if (Peek() == ',') {
          ++pos_;
          continue;
        }
        Expect('}');
        return v;
      }
    }
    if (c == '[') {
      v.kind = Json::Array;
      ++pos_;
      if (Peek() == ']') {
        ++pos_;
        return v;
      }
      for (;;) {
        v.array.push_back(Value());
        if (Peek() == ',') {
          ++pos_;
          continue;
        }
        Expect(']');
        return v;
      }
    }
    if (c == '"') {
      v.kind = Json::String;
      v.string = StringBody();
      return v;
    }
    if (Literal("true")) {
      v.kind = Json::Bool;
      v.boolean = true;
      return v;
    }
    if (Literal("false")) {
      v.kind = Json::Bool;
      return v;
    }
    if (Literal("null")) return v;
    if (c == '-' || (c >= '0' && c <= '9')) {
      const size_t start = pos_;
      while (pos_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[pos_]) != std::string_view::npos)
        ++pos_;
      v.kind = Json::Number;
      // strtod needs a terminating null, which a string_view does not promise, hence the copy.
      v.number = std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
      return v;
    }
    Fail("unexpected character");
  }

  // Starts just after the 'u'; each digit shifts the earlier ones up four bits, so 00e9 gives
  // 0xE9.
  unsigned Hex4() {
    if (pos_ + 4 > text_.size()) Fail("short \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[pos_++];
      value <<= 4;
      if (h >= '0' && h <= '9')
        value |= static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f')
        value |= static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        value |= static_cast<unsigned>(h - 'A' + 10);
      else
        Fail("bad \\u escape");
    }
    return value;
  }

  // After the opening quote this reads text_ directly, as Peek would drop blanks that belong to
  // the string.
  std::string StringBody() {
    Expect('"');
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) Fail("unterminated string");
      const char c = text_[pos_++];
      if (c == '"') return out;
      // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they would
      // be refused here.
      if (static_cast<unsigned char>(c) < 0x20) Fail("raw control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("unterminated escape");
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          // A lone surrogate (an escaped byte of a file name) comes out as U+FFFD.
          std::u16string units(1, static_cast<char16_t>(Hex4()));
          if (units[0] >= 0xD800 && units[0] <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            pos_ += 2;
            units += static_cast<char16_t>(Hex4());
            if (units[1] < 0xDC00 || units[1] > 0xDFFF) Fail("bad surrogate pair");
          }
          out += ToUtf8(units);
          break;
        }
        default: Fail("bad escape");
      }
    }
  }

  // A view, so the caller's text must outlive the parser; the Json values hold their own copies.
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

Json ParseJson(std::string_view text) { return Parser(text).Document(); }
