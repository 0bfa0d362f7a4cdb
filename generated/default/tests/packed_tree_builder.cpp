/*
 * Encodes values as type-tagged little-endian nodes and assembles them into a packed-tree file. A
 * tree grows from the leaves up: each function returns finished bytes, Indexed and Keyed wrap
 * those of their children, and File places the root among the dictionary, string and blob sections
 * and records their positions in the header. Keys are fixed at construction because an id is a
 * position in sorted order, while strings and blobs may be added until File is called. The key
 * form shapes both the dictionary and every keyed container, so one builder's nodes do not suit a
 * builder of the other form.
 */
#include "generated/default/tests/packed_tree_builder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <set>

namespace orvane::main_image::testing {
namespace {

// Writes the low byte first and drops whatever lies above width bytes: 0x1234 in two bytes is 34
// 12. Negative values arrive sign-extended and so keep their two's complement form.
void Put(Bytes& out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes Unsigned(uint8_t first_type, uint32_t value) {
  // The type byte carries the width: Unsigned(17, 300) needs two bytes and gives type 18, then 2C
  // 01. Zero still takes one byte.
  const int width = value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFF ? 3 : 4;
  Bytes out{uint8_t(first_type + width - 1)};
  Put(out, value, width);
  return out;
}

Bytes KeyIdNode(uint32_t id) { return Unsigned(17, id); }

// A container's child offsets: two bytes each, four in a container larger
// than two bytes reach.
Bytes OffsetArray(const std::vector<uint32_t>& offsets) {
  // The empty test must come first, since max_element would return end(), which cannot be
  // dereferenced.
  const bool wide = !offsets.empty() && *std::max_element(offsets.begin(), offsets.end()) > 0xFFFF;
  return CountedArray(offsets, wide ? 4 : 2);
}

// A double-array trie of the keys (each followed by its zero byte): base,
// check and terminal arrays.
struct Trie {
  std::vector<uint32_t> base, check, terminal;
};

// Places states breadth first. A state's child for a byte is at base[state] + byte, and
// check[child] names the parent. For the single key "a", state 0 gets base 1 and child 98; state
// 98 gets base 1, and its zero byte leads to slot 1, which holds key id 0.
Trie BuildTrie(const std::vector<std::string>& keys) {
  // The arrays are stored as two-byte elements, so state numbers must stay below this mark and the
  // start state's mark.
  constexpr uint32_t kFree = 0xFFFF;
  Trie trie;
  trie.terminal.resize(keys.size());
  auto ensure = [&](uint32_t size) {
    if (trie.base.size() < size) {
      trie.base.resize(size, 0);
      trie.check.resize(size, kFree);
    }
  };
  ensure(1);
  trie.check[0] = kFree - 1;  // the start state is nobody's child
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> work = {{0, {}}};  // state, key ids
  for (uint32_t id = 0; id < keys.size(); ++id) work[0].second.push_back(id);
  std::map<uint32_t, size_t> depth_of = {{0, 0}};
  // The body appends to work, which may move its elements, so the loop goes by index and copies
  // the state number.
  for (size_t w = 0; w < work.size(); ++w) {
    const uint32_t state = work[w].first;
    const size_t d = depth_of[state];
    std::map<uint32_t, std::vector<uint32_t>> by_byte;
    for (uint32_t id : work[w].second) {
      const std::string& key = keys[id];
      // A key that has ended counts as a zero byte, which separates "a" from "ab". Keys must
      // therefore be distinct and contain no zero byte.
      by_byte[d < key.size() ? uint8_t(key[d]) : 0].push_back(id);
    }
    // Starting at 1 keeps a zero-byte child off slot 0, the start state.
    uint32_t b = 1;
    for (;; ++b) {
      bool fits = true;
      for (const auto& [byte, ids] : by_byte) {
        // Growing the arrays during the search adds free slots, so a fitting base is always found.
        ensure(b + byte + 1);
        if (trie.check[b + byte] != kFree) fits = false;
      }
      if (fits) break;
    }
    trie.base[state] = b;
    for (const auto& [byte, ids] : by_byte) {
      const uint32_t next = b + byte;
      trie.check[next] = state;
      if (byte == 0) {
        // An end slot has no children, so its base holds the key id; terminal maps the id back to
        // the slot.
        trie.base[next] = ids.front();
        trie.terminal[ids.front()] = next;
      } else {
        depth_of[next] = d + 1;
        work.push_back({next, ids});
      }
    }
  }
  return trie;
}

}  // namespace

Bytes Null() { return {1}; }
Bytes Bool(bool value) { return {uint8_t(value ? 2 : 3)}; }

Bytes SizedInt(int64_t value, int width) {
  Bytes out{uint8_t(4 + width)};
  Put(out, uint64_t(value), width);
  return out;
}

Bytes Int(int64_t value) {
  // Zero has a type of its own and no payload.
  if (value == 0) return {4};
  for (int width = 1; width <= 8; ++width) {
    // Picks the first width whose signed range holds the value: -128 fits in one byte, 128 needs
    // two. Width 8 takes its limits from constants because the shifted formula would overflow.
    const int64_t lo = width == 8 ? INT64_MIN : -(int64_t{1} << (8 * width - 1));
    const int64_t hi = width == 8 ? INT64_MAX : (int64_t{1} << (8 * width - 1)) - 1;
    if (value >= lo && value <= hi) return SizedInt(value, width);
  }
  return {};
}

Bytes Float(float value) {
  Bytes out{30};
  Put(out, std::bit_cast<uint32_t>(value), 4);
  return out;
}

Bytes Double(double value) {
  Bytes out{31};
  Put(out, std::bit_cast<uint64_t>(value), 8);
  return out;
}

Bytes DefaultReal() { return {29}; }
Bytes StringRef(uint32_t index) { return Unsigned(21, index); }
Bytes BlobRef(uint32_t index) { return Unsigned(25, index); }

Bytes CountedArray(const std::vector<uint32_t>& elements, int width) {
  // The count comes first as a node of its own, then one type byte for all elements, then the bare
  // elements: {0, 2} at width 1 is 13, 2, 13, 0, 2 in decimal. Elements too large for the width
  // lose their upper bytes.
  Bytes out = Unsigned(13, uint32_t(elements.size()));
  out.push_back(uint8_t(12 + width));
  for (uint32_t e : elements) Put(out, e, width);
  return out;
}

TreeBuilder::TreeBuilder(KeyForm form, std::vector<std::string> keys) : form_(form), keys_(std::move(keys)) {
  // Compares bytes as unsigned, so those from 0x80 up sort after ASCII even where char is signed.
  std::sort(keys_.begin(), keys_.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return uint8_t(x) < uint8_t(y); });
  });
  for (uint32_t i = 0; i < keys_.size(); ++i) ids_[keys_[i]] = i;
}

uint32_t TreeBuilder::AddString(const std::string& text) {
  // Equal texts are not merged: each call gives a new index.
  strings_.push_back(text);
  return uint32_t(strings_.size() - 1);
}

uint32_t TreeBuilder::AddBlob(const Bytes& data) {
  blobs_.push_back(data);
  return uint32_t(blobs_.size() - 1);
}

Bytes TreeBuilder::Indexed(const std::vector<Bytes>& children) const {
  std::vector<uint32_t> offsets;
  Bytes body;
  for (const Bytes& child : children) {
    // Offsets count from the first byte after the offset array, so the array's width does not
    // affect them. Children of 2 and 5 bytes get offsets 0 and 2.
    offsets.push_back(uint32_t(body.size()));
    Append(body, child);
  }
  Bytes out{33};
  Append(out, OffsetArray(offsets));
  Append(out, body);
  return out;
}

Bytes TreeBuilder::Keyed(const std::vector<std::pair<std::string, Bytes>>& entries) const {
  std::vector<std::pair<uint32_t, Bytes>> sorted;
  // KeyId throws for a key that was not given to the constructor. Entries may come in any order,
  // as they are sorted by id next.
  for (const auto& [key, value] : entries) sorted.push_back({KeyId(key), value});
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Bytes out{32};
  if (form_ == KeyForm::kSortedList) {
    std::vector<uint32_t> offsets;
    Bytes body;
    for (const auto& [id, value] : sorted) {
      // In this form the offset leads to the key id node, with the value directly behind it.
      offsets.push_back(uint32_t(body.size()));
      Append(body, KeyIdNode(id));
      Append(body, value);
    }
    Append(out, OffsetArray(offsets));
    Append(out, body);
  } else {
    // Here the ids have an array of their own, parallel to the offsets, and each offset leads
    // straight to a value.
    std::vector<uint32_t> ids, offsets;
    Bytes body;
    for (const auto& [id, value] : sorted) {
      ids.push_back(id);
      offsets.push_back(uint32_t(body.size()));
      Append(body, value);
    }
    Append(out, CountedArray(ids));
    Append(out, OffsetArray(offsets));
    Append(out, body);
  }
  return out;
}

Bytes TreeBuilder::File(const Bytes& root) const {
  // Room for ten header words, filled in as the sections are placed; a word that is never set
  // stays zero.
  Bytes file(40, 0);
  std::memcpy(file.data(), "PTR", 4);
  auto header = [&](int word, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[size_t(4 * word + i)] = uint8_t(value >> (8 * i));
  };
  header(1, form_ == KeyForm::kSortedList ? 1 : 2);
  if (form_ == KeyForm::kSortedList) {
    Bytes pool;
    std::vector<uint32_t> offsets;
    for (const std::string& key : keys_) {
      offsets.push_back(uint32_t(pool.size()));
      pool.insert(pool.end(), key.begin(), key.end());
      pool.push_back(0);
    }
    // Each position is taken before its section is appended, when file.size() is where the section
    // will start; here that is 40.
    header(2, uint32_t(file.size()));
    Append(file, CountedArray(offsets));
    header(3, uint32_t(file.size()));
    Append(file, pool);
  } else {
    const Trie trie = BuildTrie(keys_);
    // The three arrays follow one another and only the first has a header word; word 2 stays zero
    // in this form.
    header(3, uint32_t(file.size()));
    Append(file, CountedArray(trie.base));
    Append(file, CountedArray(trie.check));
    Append(file, CountedArray(trie.terminal));
  }
  Bytes pool;
  std::vector<uint32_t> offsets;
  for (const std::string& text : strings_) {
    offsets.push_back(uint32_t(pool.size()));
    pool.insert(pool.end(), text.begin(), text.end());
    pool.push_back(0);
  }
  header(4, uint32_t(file.size()));
  // Written with two-byte elements, so no string may start beyond 65,535 bytes into the pool.
  Append(file, CountedArray(offsets));
  header(5, uint32_t(file.size()));
  Append(file, pool);
  Bytes data;
  // Blobs have no end mark and may contain zeros, so their lengths are stored as well.
  std::vector<uint32_t> blob_offsets, blob_lengths;
  for (const Bytes& blob : blobs_) {
    blob_offsets.push_back(uint32_t(data.size()));
    blob_lengths.push_back(uint32_t(blob.size()));
    Append(data, blob);
  }
  header(6, uint32_t(file.size()));
  Append(file, CountedArray(blob_offsets));
  header(7, uint32_t(file.size()));
  Append(file, CountedArray(blob_lengths));
  header(9, uint32_t(file.size()));
  Append(file, root);
  // The blob bytes come last. Their offsets count from this position, so the size of the root does
  // not change them.
  header(8, uint32_t(file.size()));
  Append(file, data);
  return file;
}

}  // namespace orvane::main_image::testing
