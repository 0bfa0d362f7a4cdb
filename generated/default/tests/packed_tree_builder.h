#pragma once
// A small encoder of packed-tree files for the reader's tests, in both
// key-dictionary forms.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvane::main_image::testing {

using Bytes = std::vector<uint8_t>;

enum class KeyForm { kSortedList, kTrie };

// Node encodings.
Bytes Null();
Bytes Bool(bool value);
Bytes Int(int64_t value);            // the shortest signed form
Bytes SizedInt(int64_t value, int width);  // types 5..12 by payload width 1..8
Bytes Float(float value);
Bytes Double(double value);
Bytes DefaultReal();                 // type 29
Bytes StringRef(uint32_t index);
Bytes BlobRef(uint32_t index);
// A counted array of unsigned elements of `width` bytes.
Bytes CountedArray(const std::vector<uint32_t>& elements, int width = 2);

class TreeBuilder {
 public:
  TreeBuilder(KeyForm form, std::vector<std::string> keys);

  uint32_t KeyId(const std::string& key) const { return ids_.at(key); }
  uint32_t AddString(const std::string& text);
  uint32_t AddBlob(const Bytes& data);

  Bytes Indexed(const std::vector<Bytes>& children) const;
  Bytes Keyed(const std::vector<std::pair<std::string, Bytes>>& entries) const;

  // The whole file with `root` as its root node.
  Bytes File(const Bytes& root) const;

 private:
  KeyForm form_;
  std::vector<std::string> keys_;  // in id order (sorted)
  std::map<std::string, uint32_t> ids_;
  std::vector<std::string> strings_;
  std::vector<Bytes> blobs_;
};

}  // namespace orvane::main_image::testing
