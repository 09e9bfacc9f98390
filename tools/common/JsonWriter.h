#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// How text is escaped.
//   Full:  \" \\ and the short escapes \n \r \t \b \f; any other control character by number; a
//          lone surrogate (a file name's byte that is not UTF-8, see FromFileSystemName) as its
//          own \u escape, so the exact name survives.
//   Basic: \" \\ and \n; every other control character by number; a lone surrogate as U+FFFD.
enum class JsonEscapes { Full, Basic };

// Indented: two spaces a level, one value a line. OneLine: the whole document on one line (JSON
// lines: one document per line of output).
enum class JsonLayout { Indented, OneLine };

// Writes one JSON document in one pass, keeping commas and indentation right, and hands it to
// `sink` in pieces, so that a large document is never held whole.
class JsonWriter {
 public:
  using Sink = std::function<void(std::string_view)>;
  explicit JsonWriter(Sink sink, JsonEscapes escapes = JsonEscapes::Full, JsonLayout layout = JsonLayout::Indented);

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(std::string_view key);

  void String(std::u16string_view value);
  void Text(std::string_view utf8);
  void Number(long long value);
  void Bool(bool value);
  void Null();
  // A whole document made elsewhere, as the value here, indented to this level.
  void Document(std::string_view json);

  // A key and its string; FieldOrNull writes an empty one as null.
  void Field(std::string_view key, std::u16string_view value);
  void FieldOrNull(std::string_view key, std::u16string_view value);

  // Ends the document with a line break and hands over what is left of it.
  void Finish();

  // `value` quoted, with the Full escapes, as String writes it: for a caller that lays out a
  // fixed document itself, many times over.
  static void AppendQuoted(std::string& out, std::u16string_view value);

 private:
  void Open(char bracket);
  void Close(char bracket);
  void Separate();
  void NewLine();
  void QuoteBody(std::string_view utf8);
  void Escape(char ascii);
  static void AppendEscape(std::string& out, char ascii, JsonEscapes escapes);
  static void AppendAscii(std::string& out, std::u16string_view ascii);
  void Spill();

  Sink sink_;
  JsonEscapes escapes_;
  JsonLayout layout_;
  std::string out_;
  std::vector<bool> first_;  // per open level: nothing written in it yet
  bool afterKey_ = false;
};
