#pragma once
#include <cstdint>

// 64-bit FNV-1a over units given one after the other (bytes, UTF-16 units): enough to notice a
// change or tell reads apart, no defence against someone who wants to fool it.
class Fnv1a64 {
 public:
  void Add(uint64_t unit) { hash_ = (hash_ ^ unit) * 1099511628211ULL; }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 14695981039346656037ULL;
};
