#include "tools/common/JsonWriter.h"

#include <cstdio>

#include "base/Text.h"

namespace {
constexpr size_t kSpillSize = size_t{64} * 1024;
}

JsonWriter::JsonWriter(Sink sink, JsonEscapes escapes, JsonLayout layout)
    : sink_(std::move(sink)), escapes_(escapes), layout_(layout) {}

void JsonWriter::Key(std::string_view key) {
  Separate();
  out_ += '"';
  QuoteBody(key);
  out_ += layout_ == JsonLayout::OneLine ? "\":" : "\": ";
  afterKey_ = true;
}

void JsonWriter::String(std::u16string_view value) {
  if (escapes_ == JsonEscapes::Basic) {
    Text(ToUtf8(value));
    return;
  }
  Separate();
  out_ += '"';
  size_t run = 0;
  for (size_t i = 0; i <= value.size(); ++i) {
    const bool end = i == value.size();
    const char16_t c = end ? 0 : value[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    if (!end && !high && !low) continue;
    QuoteBody(ToUtf8(value.substr(run, i - run)));
    if (!end) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
      out_ += escaped;
    }
    run = i + 1;
  }
  out_ += '"';
  Spill();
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
  Separate();
  out_ += bracket;
  first_.push_back(true);
}

void JsonWriter::Close(char bracket) {
  const bool empty = first_.back();
  first_.pop_back();
  if (!empty) NewLine();
  out_ += bracket;
}

void JsonWriter::Separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (first_.empty()) return;
  if (!first_.back()) out_ += ',';
  first_.back() = false;
  NewLine();
}

void JsonWriter::NewLine() {
  if (layout_ == JsonLayout::OneLine) return;
  out_ += '\n';
  out_.append(first_.size() * 2, ' ');
}

void JsonWriter::QuoteBody(std::string_view utf8) {
  const bool full = escapes_ == JsonEscapes::Full;
  for (char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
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
      out_ += named;
    } else if (u < 0x20 || u == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out_ += escaped;
    } else {
      out_ += c;
    }
  }
}

void JsonWriter::Spill() {
  if (out_.size() < kSpillSize) return;
  sink_(out_);
  out_.clear();
}
