#pragma once
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Just enough JSON to read panelcheck's report in the tests: a strict parser that throws on
// anything malformed, so a broken document fails the test rather than passing by accident.
struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> array;
  std::map<std::string, Json> object;

  const Json& operator[](const std::string& key) const {
    if (kind != Object) throw std::runtime_error("not an object, looking for " + key);
    auto it = object.find(key);
    if (it == object.end()) throw std::runtime_error("no key " + key);
    return it->second;
  }
  const Json& operator[](size_t index) const {
    if (kind != Array || index >= array.size()) throw std::runtime_error("no element " + std::to_string(index));
    return array[index];
  }
  const std::string& Str() const {
    if (kind != String) throw std::runtime_error("not a string");
    return string;
  }
  bool IsNull() const { return kind == Null; }
};

Json ParseJson(std::string_view text);
