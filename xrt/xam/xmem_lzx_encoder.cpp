// LZX as the decoder reads it: bits come from 16-bit little-endian words,
// most significant bit first. The stream starts with one bit (0: no E8
// translation). Each block has a 3-bit type and a 24-bit length in output
// bytes. A verbatim block sends the code lengths of its main tree (256
// literals, then 8 length headers for each position slot) and of its length
// tree, each range as deltas from the previous block's lengths through a
// 20-symbol pretree; then one main symbol per literal or match, a length-tree
// symbol for long matches and the offset's extra bits. An uncompressed block
// aligns to a word, stores the three repeated offsets and then the bytes
// themselves (padded to a word). No match crosses a 32 KB output frame, and
// every frame ends on a word.

#include "xrt/xam/xmem_lzx_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <queue>

namespace xrt::system::xam {
namespace {

constexpr uint32_t kNumChars = 256;
constexpr uint32_t kNumPrimaryLengths = 7;
constexpr uint32_t kMinMatch = 2;
constexpr uint32_t kMaxMatch = 257;
constexpr uint32_t kNumSecondaryLengths = 249;
constexpr uint32_t kPretreeSymbols = 20;
constexpr int kMaxCodeLength = 16;
constexpr int kMaxPretreeLength = 15;  // sent in 4 bits

constexpr uint32_t kBlockTypeVerbatim = 1;
constexpr uint32_t kBlockTypeUncompressed = 3;

// Matches shorter than this are sent as literals; the finder stops looking
// at this length and follows at most this many earlier positions.
constexpr uint32_t kMinUsefulMatch = 3;
constexpr uint32_t kGoodMatch = 64;
constexpr int kMaxChain = 48;
constexpr int kHashBits = 16;

// The position slots: slot s covers formatted offsets (offset + 2) from
// base[s], with extra[s] extra bits.
struct PositionSlots {
  std::array<uint32_t, 51> base{};
  std::array<uint8_t, 51> extra{};
  PositionSlots() {
    for (uint32_t s = 0; s < base.size(); ++s) {
      extra[s] = static_cast<uint8_t>(s < 4 ? 0 : s < 36 ? s / 2 - 1 : 17);
      base[s] = s == 0 ? 0 : base[s - 1] + (1u << extra[s - 1]);
    }
  }
  // The slot of a formatted offset of 3 or more.
  uint32_t SlotOf(uint32_t formatted) const {
    return static_cast<uint32_t>(std::upper_bound(base.begin(), base.end(), formatted) -
                                 base.begin()) -
           1;
  }
};
const PositionSlots kSlots;

// Position slots for window sizes 2^15 .. 2^21.
constexpr std::array<uint32_t, 7> kSlotsForWindow = {30, 32, 34, 36, 38, 42, 50};

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

  void Bits(uint32_t value, int count) {
    while (count > 0) {
      const int take = std::min(count, 16 - used_);
      count -= take;
      const uint32_t part = (value >> count) & ((1u << take) - 1);
      word_ = static_cast<uint16_t>((word_ << take) | part);
      used_ += take;
      if (used_ == 16) Flush();
    }
  }
  // Pads the current word with zeros, if it has begun.
  void AlignToWord() {
    if (used_ > 0) Bits(0, 16 - used_);
  }
  // The decoder drops 1 to 16 bits before an uncompressed block's bytes.
  void AlignForBytes() {
    if (used_ == 0) Bits(0, 16);
    AlignToWord();
  }
  void Bytes(std::span<const uint8_t> bytes) {
    assert(used_ == 0);
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }
  size_t ByteCount() const { return out_.size(); }

 private:
  void Flush() {
    out_.push_back(static_cast<uint8_t>(word_));
    out_.push_back(static_cast<uint8_t>(word_ >> 8));
    word_ = 0;
    used_ = 0;
  }

  std::vector<uint8_t>& out_;
  uint16_t word_ = 0;
  int used_ = 0;
};

// Huffman code lengths of at most `limit` bits for the frequencies; every
// code that has two or more symbols is complete, which the decoder insists
// on. A single used symbol gets a partner, so it has a code of one bit.
std::vector<uint8_t> CodeLengths(std::vector<uint32_t> freq, int limit) {
  const size_t n = freq.size();
  std::vector<uint8_t> lengths(n, 0);
  size_t used = static_cast<size_t>(
      std::count_if(freq.begin(), freq.end(), [](uint32_t f) { return f != 0; }));
  if (used == 0) return lengths;
  if (used == 1) {
    const size_t only = static_cast<size_t>(
        std::find_if(freq.begin(), freq.end(), [](uint32_t f) { return f != 0; }) - freq.begin());
    lengths[only] = 1;
    lengths[only == 0 ? 1 : 0] = 1;
    return lengths;
  }
  for (;;) {
    // Nodes: the symbols, then the merged pairs.
    std::vector<uint32_t> parent(2 * n, 0);
    using Entry = std::pair<uint64_t, uint32_t>;  // weight, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (uint32_t s = 0; s < n; ++s)
      if (freq[s]) queue.push({freq[s], s});
    uint32_t next = static_cast<uint32_t>(n);
    while (queue.size() > 1) {
      const Entry a = queue.top();
      queue.pop();
      const Entry b = queue.top();
      queue.pop();
      parent[a.second] = next;
      parent[b.second] = next;
      queue.push({a.first + b.first, next++});
    }
    const uint32_t root = next - 1;
    std::vector<uint8_t> depth(next, 0);
    for (uint32_t node = root; node-- > 0;) {
      if (node >= n || freq[node]) depth[node] = static_cast<uint8_t>(depth[parent[node]] + 1);
    }
    int longest = 0;
    for (uint32_t s = 0; s < n; ++s) {
      lengths[s] = freq[s] ? depth[s] : 0;
      longest = std::max<int>(longest, lengths[s]);
    }
    if (longest <= limit) return lengths;
    // Flatten the distribution and build again.
    for (uint32_t& f : freq)
      if (f) f = (f >> 1) | 1;
  }
}

// Canonical codes: shorter codes first, symbols in order within a length.
std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
  std::array<uint32_t, kMaxCodeLength + 2> count{}, next{};
  for (uint8_t l : lengths) ++count[l];
  count[0] = 0;
  uint32_t code = 0;
  for (int l = 1; l <= kMaxCodeLength; ++l) {
    code = (code + count[l - 1]) << 1;
    next[l] = code;
  }
  std::vector<uint16_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s]) codes[s] = static_cast<uint16_t>(next[lengths[s]]++);
  return codes;
}

struct Code {
  std::vector<uint8_t> lengths;
  std::vector<uint16_t> codes;
  static Code Build(const std::vector<uint32_t>& freq, int limit) {
    Code code;
    code.lengths = CodeLengths(freq, limit);
    code.codes = CanonicalCodes(code.lengths);
    return code;
  }
  void Put(BitWriter& bits, uint32_t symbol) const { bits.Bits(codes[symbol], lengths[symbol]); }
};

// One range of code lengths as the pretree sends it.
class LengthsEncoding {
 public:
  LengthsEncoding(std::span<const uint8_t> previous, std::span<const uint8_t> lengths) {
    std::vector<uint32_t> freq(kPretreeSymbols, 0);
    for (size_t x = 0; x < lengths.size();) {
      size_t run = 0;
      while (x + run < lengths.size() && lengths[x + run] == 0) ++run;
      if (run >= 20) {
        const size_t take = std::min<size_t>(run, 51);
        Add(18, static_cast<uint32_t>(take - 20), 5, freq);
        x += take;
      } else if (run >= 4) {
        Add(17, static_cast<uint32_t>(run - 4), 4, freq);
        x += run;
      } else {
        Add((previous[x] + 17 - lengths[x]) % 17, 0, 0, freq);
        ++x;
      }
    }
    pretree_ = Code::Build(freq, kMaxPretreeLength);
  }

  size_t BitCount() const {
    size_t count = kPretreeSymbols * 4;
    for (const Item& item : items_) count += pretree_.lengths[item.symbol] + item.extra_bits;
    return count;
  }

  void Write(BitWriter& bits) const {
    for (uint32_t s = 0; s < kPretreeSymbols; ++s) bits.Bits(pretree_.lengths[s], 4);
    for (const Item& item : items_) {
      pretree_.Put(bits, item.symbol);
      bits.Bits(item.extra, item.extra_bits);
    }
  }

 private:
  struct Item {
    uint8_t symbol;
    uint8_t extra_bits;
    uint32_t extra;
  };
  void Add(uint32_t symbol, uint32_t extra, int extra_bits, std::vector<uint32_t>& freq) {
    items_.push_back({static_cast<uint8_t>(symbol), static_cast<uint8_t>(extra_bits), extra});
    ++freq[symbol];
  }

  std::vector<Item> items_;
  Code pretree_;
};

struct Token {
  uint16_t main;          // literal, or kNumChars + (slot << 3 | length header)
  uint16_t length;        // output bytes
  uint8_t length_footer;  // length-tree symbol when the header is 7
  uint8_t extra_bits;     // offset bits sent as they are
  uint32_t extra;
};

struct Match {
  uint32_t length = 0;
  uint32_t offset = 0;
};

class MatchFinder {
 public:
  MatchFinder(std::span<const uint8_t> data, uint32_t max_offset)
      : data_(data), max_offset_(max_offset), head_(1u << kHashBits, -1), prev_(data.size(), -1) {}

  void Insert(size_t p) {
    if (p + 3 > data_.size()) return;
    const uint32_t h = Hash(p);
    prev_[p] = head_[h];
    head_[h] = static_cast<int32_t>(p);
  }

  // The longest match at p of at most `limit` bytes; a match at the most
  // recent offset `r0` is preferred when it is nearly as long.
  Match Find(size_t p, uint32_t limit, uint32_t r0) const {
    Match best;
    if (limit < kMinUsefulMatch) return best;
    if (r0 <= p) {
      const uint32_t length = Length(p - r0, p, limit);
      if (length >= kMinUsefulMatch) best = {length, r0};
    }
    const uint32_t rep_length = best.length;
    if (rep_length == limit || p + 3 > data_.size()) return best;
    int32_t q = head_[Hash(p)];
    for (int chain = kMaxChain; q >= 0 && chain > 0; q = prev_[static_cast<size_t>(q)], --chain) {
      const size_t offset = p - static_cast<size_t>(q);
      if (offset > max_offset_) break;
      if (data_[static_cast<size_t>(q) + best.length] != data_[p + best.length]) continue;
      const uint32_t length = Length(static_cast<size_t>(q), p, limit);
      if (length > best.length) {
        best = {length, static_cast<uint32_t>(offset)};
        if (length >= kGoodMatch || length == limit) break;
      }
    }
    // A repeated offset costs a few bits where a new one costs up to 30.
    if (rep_length >= kMinUsefulMatch && rep_length + 1 >= best.length) best = {rep_length, r0};
    return best;
  }

 private:
  uint32_t Hash(size_t p) const {
    const uint32_t v = data_[p] | data_[p + 1] << 8 | data_[p + 2] << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
  }
  uint32_t Length(size_t from, size_t p, uint32_t limit) const {
    uint32_t length = 0;
    while (length < limit && data_[from + length] == data_[p + length]) ++length;
    return length;
  }

  std::span<const uint8_t> data_;
  const uint32_t max_offset_;
  std::vector<int32_t> head_;
  std::vector<int32_t> prev_;
};

class Encoder {
 public:
  Encoder(std::span<const uint8_t> data, uint32_t window_size, LzxStream& out)
      : data_(data),
        main_symbols_(kNumChars + kSlotsForWindow[std::countr_zero(window_size) - 15] * 8),
        finder_(data, window_size - 3),
        out_(out),
        bits_(out.bytes),
        main_previous_(main_symbols_, 0),
        length_previous_(kNumSecondaryLengths, 0) {}

  void Run(uint32_t block_size) {
    bits_.Bits(0, 1);  // no E8 translation
    for (size_t start = 0; start < data_.size(); start += block_size) {
      Block(start, std::min(data_.size(), start + block_size));
    }
  }

 private:
  void Block(size_t start, size_t end) {
    const std::array<uint32_t, 3> repeats_before = repeats_;
    std::vector<Token> tokens = Parse(start, end);

    std::vector<uint32_t> main_freq(main_symbols_, 0), length_freq(kNumSecondaryLengths, 0);
    for (const Token& t : tokens) {
      ++main_freq[t.main];
      if (t.main >= kNumChars && (t.main & 7) == kNumPrimaryLengths) ++length_freq[t.length_footer];
    }
    const Code main = Code::Build(main_freq, kMaxCodeLength);
    const Code length = Code::Build(length_freq, kMaxCodeLength);
    const LengthsEncoding literals({main_previous_.data(), kNumChars},
                                   {main.lengths.data(), kNumChars});
    const LengthsEncoding matches({main_previous_.data() + kNumChars, main_symbols_ - kNumChars},
                                  {main.lengths.data() + kNumChars, main_symbols_ - kNumChars});
    const LengthsEncoding lengths(length_previous_, length.lengths);

    size_t verbatim_bits = literals.BitCount() + matches.BitCount() + lengths.BitCount();
    for (const Token& t : tokens) {
      verbatim_bits += main.lengths[t.main] + t.extra_bits;
      if (t.main >= kNumChars && (t.main & 7) == kNumPrimaryLengths) {
        verbatim_bits += length.lengths[t.length_footer];
      }
    }
    // Alignment, the repeated offsets, the bytes and the pad byte.
    const size_t stored_bits = 16 + 8 * (12 + (end - start) + 1);
    const bool stored = stored_bits <= verbatim_bits;
    bits_.Bits(stored ? kBlockTypeUncompressed : kBlockTypeVerbatim, 3);
    bits_.Bits(static_cast<uint32_t>(end - start), 24);
    if (stored) {
      // The decoder never sees this block's matches.
      repeats_ = repeats_before;
      return Stored(start, end);
    }

    literals.Write(bits_);
    matches.Write(bits_);
    lengths.Write(bits_);
    main_previous_ = main.lengths;
    length_previous_ = length.lengths;
    size_t p = start;
    for (const Token& t : tokens) {
      main.Put(bits_, t.main);
      if (t.main >= kNumChars && (t.main & 7) == kNumPrimaryLengths)
        length.Put(bits_, t.length_footer);
      bits_.Bits(t.extra, t.extra_bits);
      p += t.length;
      EndFrameIfDue(p);
    }
  }

  void Stored(size_t start, size_t end) {
    bits_.AlignForBytes();
    std::array<uint8_t, 12> repeats{};
    for (size_t i = 0; i < 12; ++i)
      repeats[i] = static_cast<uint8_t>(repeats_[i / 4] >> (8 * (i % 4)));
    bits_.Bytes(repeats);
    for (size_t p = start; p < end;) {
      const size_t chunk_end = std::min(end, (p / kLzxFrameSize + 1) * kLzxFrameSize);
      bits_.Bytes(data_.subspan(p, chunk_end - p));
      p = chunk_end;
      if (p == end && (end - start) % 2 != 0) bits_.Bytes(std::array<uint8_t, 1>{0});
      EndFrameIfDue(p);
    }
  }

  void EndFrameIfDue(size_t p) {
    if (p % kLzxFrameSize != 0 && p != data_.size()) return;
    bits_.AlignToWord();
    out_.frame_ends.push_back(bits_.ByteCount());
  }

  // Matches and literals for [start, end), inserting every position into the
  // finder; repeats_ follows the matches.
  std::vector<Token> Parse(size_t start, size_t end) {
    std::vector<Token> tokens;
    auto limit_at = [&](size_t p) {
      const size_t frame_end = (p / kLzxFrameSize + 1) * kLzxFrameSize;
      return static_cast<uint32_t>(std::min<size_t>({kMaxMatch, frame_end - p, end - p}));
    };
    size_t p = start;
    Match current = finder_.Find(p, limit_at(p), repeats_[0]);
    while (p < end) {
      if (current.length < kMinUsefulMatch) {
        tokens.push_back(Literal(data_[p]));
        finder_.Insert(p++);
        if (p < end) current = finder_.Find(p, limit_at(p), repeats_[0]);
        continue;
      }
      finder_.Insert(p);
      if (current.length < kGoodMatch && p + 1 < end) {
        const Match next = finder_.Find(p + 1, limit_at(p + 1), repeats_[0]);
        if (next.length > current.length) {
          tokens.push_back(Literal(data_[p++]));
          current = next;
          continue;
        }
      }
      tokens.push_back(MatchToken(current));
      for (size_t i = 1; i < current.length; ++i) finder_.Insert(p + i);
      p += current.length;
      if (p < end) current = finder_.Find(p, limit_at(p), repeats_[0]);
    }
    return tokens;
  }

  static Token Literal(uint8_t byte) { return Token{byte, 1, 0, 0, 0}; }

  Token MatchToken(const Match& m) {
    Token t{};
    t.length = static_cast<uint16_t>(m.length);
    const uint32_t header = std::min(m.length - kMinMatch, kNumPrimaryLengths);
    if (header == kNumPrimaryLengths) {
      t.length_footer = static_cast<uint8_t>(m.length - kMinMatch - kNumPrimaryLengths);
    }
    uint32_t slot;
    if (m.offset == repeats_[0]) {
      slot = 0;
    } else if (m.offset == repeats_[1]) {
      slot = 1;
      std::swap(repeats_[0], repeats_[1]);
    } else if (m.offset == repeats_[2]) {
      slot = 2;
      std::swap(repeats_[0], repeats_[2]);
    } else {
      const uint32_t formatted = m.offset + 2;
      slot = kSlots.SlotOf(formatted);
      t.extra_bits = kSlots.extra[slot];
      t.extra = formatted - kSlots.base[slot];
      repeats_ = {m.offset, repeats_[0], repeats_[1]};
    }
    t.main = static_cast<uint16_t>(kNumChars + (slot << 3 | header));
    return t;
  }

  std::span<const uint8_t> data_;
  const size_t main_symbols_;
  MatchFinder finder_;
  LzxStream& out_;
  BitWriter bits_;
  std::vector<uint8_t> main_previous_;
  std::vector<uint8_t> length_previous_;
  std::array<uint32_t, 3> repeats_ = {1, 1, 1};
};

}  // namespace

LzxStream EncodeLzx(std::span<const uint8_t> data, uint32_t window_size, uint32_t block_size) {
  LzxStream stream;
  stream.bytes.reserve(data.size() / 2 + 64);
  Encoder(data, window_size, stream).Run(block_size);
  return stream;
}

}  // namespace xrt::system::xam
