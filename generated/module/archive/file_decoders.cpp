// The four decoders of the compressed data files:
//   [ring]     kind 1: a raw first kilobyte, then two-byte tokens over a
//              4 KB ring window
//   [flags]    kind 2: a flag stream and a data stream, matches copied from
//              the output itself
//   [window]   kind 3: "ZZ" bit stream, matches by position in a window of
//              the last W bytes
//   [history]  kind 4: "ZZ" bit stream, matches by distance in a history
//              that slides now and then
// Each keeps its history in module data, so one decode runs at a time. The
// streams are outside input: a stream that runs short, overshoots its own
// size or names a window larger than its work area ends the decode there;
// nothing is read past the input length or written past the output
// capacity.

#include "generated/module/archive/file_decoders.h"

#include <algorithm>
#include <cstring>

namespace orvane::module {
namespace {

constexpr uint32_t kRingBytes = 4096;
constexpr uint32_t kRingMask = kRingBytes - 1;
constexpr uint32_t kRingRawBytes = 1024;
constexpr uint32_t kRingHeaderBytes = 4;
constexpr uint32_t kFlagsHeaderBytes = 12;
constexpr uint32_t kZzHeaderBytes = 8;
constexpr uint8_t kZzMark = 0x5A;
constexpr uint32_t kZzShortestMatch = 3;
// The work areas: the shift window ends where the demo input records
// begin, the history where its module data ends.
constexpr uint64_t kShiftWindowBytes = 280;
constexpr uint64_t kHistoryBytes = 12488;
constexpr uint32_t kLargestFieldBits = 16;

uint32_t ReadBig32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The output of a decode: bytes go in one by one until the capacity is
// reached.
struct Output {
  uint8_t* bytes;
  uint32_t capacity;
  uint32_t count = 0;

  bool Full() const { return count >= capacity; }
  void Put(uint8_t b) { bytes[count++] = b; }
};

// ---------------------------------------------------------------- [ring]

struct Ring {
  uint8_t* window;
  uint32_t write;
  uint32_t base;
};

void PutRingByte(Ring& ring, Output& out, uint8_t b) {
  ring.window[ring.write] = b;
  ring.write = (ring.write + 1) & kRingMask;
  ring.base = (ring.base + 1) & kRingMask;
  out.Put(b);
}

}  // namespace

// The match base stays 1,024 behind the write position, so a match copies
// from 1 to 1,024 bytes back.
void DecodeLzRing(GuestContext& c, uint32_t output, uint32_t input, uint32_t length,
                  uint32_t capacity) {
  if (length < kRingHeaderBytes) return;
  const uint8_t* in = HostOf(input);
  const uint32_t size = ReadBig32(in);
  Ring ring{HostOf(c.Address(sym::DecodeRingWindow)), 0, 0};
  std::memset(ring.window, 0, kRingBytes);
  Word(c, sym::DecodeRingBase) = 0;

  Output out{HostOf(output), capacity};
  const uint32_t raw = std::min({kRingRawBytes, length - kRingHeaderBytes, capacity});
  std::memcpy(out.bytes, in + kRingHeaderBytes, raw);
  std::memcpy(ring.window, in + kRingHeaderBytes, raw);
  out.count = raw;
  ring.write = kRingRawBytes;
  Word(c, sym::DecodeRingWrite) = ring.write;
  if (raw < kRingRawBytes) return;

  uint64_t at = kRingHeaderBytes + kRingRawBytes;
  while (out.count < size && !out.Full() && at + 2 <= length) {
    const uint8_t first = in[at];
    const uint8_t second = in[at + 1];
    at += 2;
    if (first < 0x80) {
      PutRingByte(ring, out, second);
    } else {
      const uint32_t field = ((first & 0x7Fu) * 256 + second) >> 5;
      const uint32_t count = (second & 0x1Fu) + 1;
      const uint32_t from = ring.base;
      for (uint32_t k = 0; k < count && out.count < size && !out.Full(); ++k) {
        PutRingByte(ring, out, ring.window[(from + field + k) & kRingMask]);
      }
    }
    Word(c, sym::DecodeRingWrite) = ring.write;
    Word(c, sym::DecodeRingBase) = ring.base;
  }
}

// --------------------------------------------------------------- [flags]

// A match reaching back before the first output byte ends the decode.
uint32_t DecodeLzFlags(GuestContext& c, uint32_t output, uint32_t input, uint32_t length,
                       uint32_t capacity) {
  (void)c;
  if (length < kFlagsHeaderBytes) return 0;
  const uint8_t* in = HostOf(input);
  const uint32_t result = ReadBig32(in);
  const uint32_t tokens = ReadBig32(in + 4);
  uint64_t data = ReadBig32(in + 8);
  uint64_t flag_at = kFlagsHeaderBytes;
  uint32_t flags = 0;
  uint32_t bits_left = 0;
  Output out{HostOf(output), capacity};

  for (uint32_t t = 0; t < tokens; ++t) {
    if (bits_left == 0) {
      if (flag_at >= length) break;
      flags = in[flag_at++];
      bits_left = 8;
    }
    if ((flags & 0x80) == 0) {
      if (data >= length || out.Full()) break;
      out.Put(in[data++]);
    } else {
      if (data + 2 > length) break;
      const uint32_t v = uint32_t{in[data]} << 8 | in[data + 1];
      data += 2;
      const uint32_t distance = v >> 5;
      const uint32_t count = (v & 0x1F) + 3;
      if (distance > out.count) break;
      for (uint32_t k = 0; k < count; ++k) {
        if (out.Full()) return result;
        out.Put(out.bytes[out.count - distance]);
      }
    }
    flags = (flags << 1) & 0xFF;
    --bits_left;
  }
  return result;
}

// ---------------------------------------------------- [window] [history]

namespace {

// A "ZZ" stream: its header and its bit stream, read most significant bit
// first, with the position counted from the start of the input.
struct ZzStream {
  const uint8_t* in;
  uint64_t length;
  uint32_t position_bits;  // N1
  uint32_t length_bits;    // N2
  uint32_t size;           // output size of the header
  uint64_t bit = 0;

  uint32_t W() const { return 1u << position_bits; }
  uint32_t L() const { return 1u << length_bits; }

  // The end test before each token: past the input, or in its last byte
  // with too few bits left for a token.
  bool AtEnd() const {
    const uint64_t byte = bit >> 3;
    if (byte >= length) return true;
    return byte == length - 1 &&
           static_cast<int32_t>(bit & 7) >
               8 - static_cast<int32_t>(position_bits) - static_cast<int32_t>(length_bits);
  }

  // False when the stream ends inside the field.
  bool Read(uint32_t count, uint32_t& value) {
    if (bit + count > length * 8) return false;
    value = 0;
    for (uint32_t i = 0; i < count; ++i, ++bit) {
      value = value << 1 | ((in[bit >> 3] >> (7 - (bit & 7))) & 1u);
    }
    return true;
  }
};

// The header of a "ZZ" stream; false for another stream, or for fields
// wider than any work area could hold.
bool ReadZzHeader(uint32_t input, uint32_t length, ZzStream& s) {
  if (length < kZzHeaderBytes) return false;
  const uint8_t* in = HostOf(input);
  if (in[0] != kZzMark || in[1] != kZzMark) return false;
  if (in[2] > kLargestFieldBits || in[3] > kLargestFieldBits) return false;
  s = ZzStream{in, length, in[2], in[3], ReadBig32(in + 4)};
  s.bit = uint64_t{kZzHeaderBytes} * 8;
  return true;
}

// One token's flag and fields; false when the stream has ended.
struct ZzToken {
  bool match;
  uint32_t value;  // the literal byte, or the match position
  uint32_t count;  // the match's length
};

bool ReadZzToken(ZzStream& s, ZzToken& token) {
  if (s.AtEnd()) return false;
  uint32_t flag = 0;
  if (!s.Read(1, flag)) return false;
  token.match = flag != 0;
  if (!token.match) return s.Read(8, token.value);
  uint32_t n = 0;
  if (!s.Read(s.position_bits, token.value) || !s.Read(s.length_bits, n)) return false;
  token.count = n + kZzShortestMatch;
  return true;
}

}  // namespace

// The window holds the last W output bytes (position 0 the oldest); it is
// shifted after every token. A header whose window and longest match don't
// fit the shift window decodes nothing.
void DecodeZzWindow(GuestContext& c, uint32_t output, uint32_t input, uint32_t length,
                    uint32_t capacity) {
  ZzStream s{};
  if (!ReadZzHeader(input, length, s)) return;
  const uint32_t W = s.W(), L = s.L();
  if (uint64_t{W} + L + 2 > kShiftWindowBytes) return;
  uint8_t* window = HostOf(c.Address(sym::DecodeShiftWindow));
  std::memset(window, 0, W + L + 2);
  Output out{HostOf(output), capacity};
  const uint32_t body = length - kZzHeaderBytes;

  if (s.size < W) {
    std::memcpy(out.bytes, s.in + kZzHeaderBytes, std::min({s.size, body, capacity}));
    return;
  }
  const uint32_t raw = std::min({W, body, capacity});
  std::memcpy(window, s.in + kZzHeaderBytes, raw);
  std::memcpy(out.bytes, s.in + kZzHeaderBytes, raw);
  out.count = raw;
  if (raw < W) return;
  s.bit = (uint64_t{kZzHeaderBytes} + W) * 8;

  ZzToken token{};
  while (ReadZzToken(s, token)) {
    if (!token.match) {
      if (out.Full()) return;
      window[W] = static_cast<uint8_t>(token.value);
      std::memmove(window, window + 1, W);
      std::memset(window + W, 0, L + 2);
      out.Put(static_cast<uint8_t>(token.value));
      continue;
    }
    for (uint32_t k = 0; k < token.count; ++k) {
      if (out.Full()) return;
      const uint8_t b = window[token.value + k];
      window[W + k] = b;
      out.Put(b);
    }
    std::memmove(window, window + token.count, W);
    std::memset(window + W, 0, L + 2);
  }
}

// Matches reach p + 1 bytes back; the last W bytes are moved to the front
// once more than 2 (W + L + 2) bytes have gone out since the last move. A
// header whose history doesn't fit the work area decodes nothing.
void DecodeZzHistory(GuestContext& c, uint32_t output, uint32_t input, uint32_t length,
                     uint32_t capacity) {
  ZzStream s{};
  if (!ReadZzHeader(input, length, s)) return;
  const uint32_t W = s.W(), L = s.L();
  if (3 * (uint64_t{W} + L + 2) > kHistoryBytes) return;
  uint8_t* history = HostOf(c.Address(sym::DecodeHistory));
  std::memset(history, 0, W + L + 2);
  Output out{HostOf(output), capacity};
  uint32_t h = 0;
  uint32_t since_slide = 0;
  const uint32_t slide_after = 2 * (W + L + 2);

  ZzToken token{};
  while (ReadZzToken(s, token)) {
    uint32_t count = 1;
    if (token.match) {
      count = token.count;
      for (uint32_t k = 0; k < count; ++k) {
        history[W + h + k] = history[W + h - token.value - 1 + k];
      }
    } else {
      history[W + h] = static_cast<uint8_t>(token.value);
    }
    const uint32_t room = capacity - std::min(out.count, capacity);
    std::memcpy(out.bytes + out.count, history + W + h, std::min(count, room));
    out.count += std::min(count, room);
    if (count > room) return;
    h += count;
    since_slide += count;
    if (since_slide > slide_after) {
      std::memmove(history, history + h, W);
      h = 0;
      since_slide = 0;
    }
  }
}

XRT_GUEST_ROUTINE(sym::DecodeLzRing, DecodeLzRing);
XRT_GUEST_ROUTINE(sym::DecodeLzFlags, DecodeLzFlags);
XRT_GUEST_ROUTINE(sym::DecodeZzWindow, DecodeZzWindow);
XRT_GUEST_ROUTINE(sym::DecodeZzHistory, DecodeZzHistory);

}  // namespace orvane::module
