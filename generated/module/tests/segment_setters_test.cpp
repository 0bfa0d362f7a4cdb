/*
 * Calls the module's segment and layer setters on marked guest memory and checks both the values
 * they write and the exact set of words they touch. The fixture fills the segment and its game
 * block with marks and keeps a snapshot; after a call, Changed() compares memory with that
 * snapshot and returns the differing addresses. A stray write within the watched words therefore
 * fails a test, provided it alters the word. Tests that loop over cases must restore the marks or
 * retake the snapshot where a leftover from one case would blur the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/stage_control.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kSetterSeed = 0x13579BDF;
constexpr uint32_t kGameBlockBytes = 4096;
constexpr uint32_t kSegmentBytes = 916;
constexpr uint32_t kLayerBytes = 212;
constexpr uint32_t kHoldWord = 192;

// Over 0..511 this runs from -1700 to 1877 and is never 0, so a product with a nonzero speed shows
// both which entry was read and its sign. Entry 100 gives -1000, entry 228 gives -104.
int32_t TestSine(uint32_t a) { return static_cast<int32_t>(a * 7) - 1700; }

// A segment whose bytes all hold a mark, pointing at a game block that is
// marked too, and a sine table of distinct values.
class SegmentSetterTest : public ModuleTest {
 protected:
  SegmentSetterTest() {
    SetWord(sym::RandomSeed, kSetterSeed);
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(TestSine(a)), a);
    block_ = Alloc(kGameBlockBytes);
    for (uint32_t i = 0; i < kGameBlockBytes; i += 4) Poke<uint32_t>(block_ + i, 0xB0B0B0B0);
    for (uint32_t i = 0; i < kSegmentBytes; i += 4) Poke<uint32_t>(Segment() + i, 0x5E5E5E5E);
    // Must follow the fill, which would overwrite the pointer, and precede the snapshot, or the
    // pointer itself would count as a change.
    Poke<uint32_t>(Segment() + 32, block_);
    before_ = Snapshot();
  }
  uint32_t Segment() { return Addr(sym::SegmentState); }
  // Four layers of 212 bytes from offset 64 end at 912, which leaves one more word in the 916-byte
  // segment.
  uint32_t Layer(uint32_t k) { return Segment() + 64 + kLayerBytes * k; }
  // The order is fixed, because Changed() turns an index back into an address: 229 segment words,
  // then 1024 block words, then the restart word at index 1253.
  std::vector<uint32_t> Snapshot() {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < kSegmentBytes; i += 4) words.push_back(Peek<uint32_t>(Segment() + i));
    for (uint32_t i = 0; i < kGameBlockBytes; i += 4) words.push_back(Peek<uint32_t>(block_ + i));
    words.push_back(WordAt(sym::SegmentRestartWord));
    return words;
  }
  // The guest addresses whose words changed since the fixture was set up.
  std::vector<uint32_t> Changed() {
    const std::vector<uint32_t> now = Snapshot();
    std::vector<uint32_t> changed;
    for (uint32_t i = 0; i < now.size(); ++i) {
      // A write that leaves a word's value as it was can't be seen here, so the marks must differ
      // from whatever a setter stores.
      if (now[i] == before_[i]) continue;
      if (i < kSegmentBytes / 4) {
        changed.push_back(Segment() + 4 * i);
      } else if (i < (kSegmentBytes + kGameBlockBytes) / 4) {
        // Index 231, for example, is 231 - 229 = 2 words into the block, at block_ + 8.
        changed.push_back(block_ + 4 * (i - kSegmentBytes / 4));
      } else {
        changed.push_back(Addr(sym::SegmentRestartWord));
      }
    }
    return changed;
  }
  uint32_t block_ = 0;
  std::vector<uint32_t> before_;
};

TEST_F(SegmentSetterTest, WordSettersWriteTheirOneWord) {
  Call(sym::SetSegmentEnableWord, 7u);
  Call(sym::SetSegmentRestartWord, 9u);
  EXPECT_EQ(Peek<uint32_t>(Segment() + 36), 7u);
  EXPECT_EQ(WordAt(sym::SegmentRestartWord), 9u);
  EXPECT_EQ(Changed(), (std::vector<uint32_t>{Segment() + 36, Addr(sym::SegmentRestartWord)}));
}

// An index outside 0..3 other than -1 writes nothing.
TEST_F(SegmentSetterTest, HoldWordTakesOneLayerOrAll) {
  struct Case {
    int32_t layer;
    std::vector<uint32_t> written;
  };
  const uint32_t holds[] = {Layer(0) + kHoldWord, Layer(1) + kHoldWord, Layer(2) + kHoldWord, Layer(3) + kHoldWord};
  const Case cases[] = {
      {-1, {holds[0], holds[1], holds[2], holds[3]}},
      {0, {holds[0]}},
      {3, {holds[3]}},
      {4, {}},
      {-2, {}},
      {0x7FFFFFFF, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.layer);
    // The snapshot isn't retaken between cases, so a 1 left by the previous case would be reported
    // again.
    for (uint32_t j = 0; j < 4; ++j) Poke<uint32_t>(holds[j], 0x5E5E5E5E);
    Call(sym::SetLayerHoldWord, 1u, k.layer);
    EXPECT_EQ(Changed(), k.written);
    for (const uint32_t a : k.written) EXPECT_EQ(Peek<uint32_t>(a), 1u);
  }
}

TEST_F(SegmentSetterTest, MotionIsSetAndReadBackPerLayer) {
  struct Case {
    int32_t layer;
    uint32_t heading;
    int32_t speed;
    uint32_t stored;
  };
  // The stored heading is the low nine bits: 640 becomes 128 and 0xFFFFFFFF becomes 511.
  const Case cases[] = {{0, 100, 3, 100}, {2, 640, -5, 128}, {3, 511, 0x10000, 511}, {1, 0xFFFFFFFF, 2, 511}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.layer << " " << k.heading);
    Call(sym::SetLayerMotion, k.layer, k.heading, k.speed);
    const uint32_t l = Layer(static_cast<uint32_t>(k.layer));
    // Multiplying as unsigned keeps the low 32 bits without signed overflow. Heading 100 at speed
    // 3 gives -1000 * 3 = -3000.
    const int32_t vx = static_cast<int32_t>(static_cast<uint32_t>(TestSine(k.stored)) * static_cast<uint32_t>(k.speed));
    // A quarter of the table further on, wrapped at its end: heading 100 reads entry 228, so vy is
    // -104 * 3 = -312, while heading 511 wraps to entry 127.
    const int32_t vy = static_cast<int32_t>(static_cast<uint32_t>(TestSine((k.stored + 128) & 511)) *
                                            static_cast<uint32_t>(k.speed));
    EXPECT_EQ(Peek<uint32_t>(l + 96), k.stored);
    EXPECT_EQ(Peek<int32_t>(l + 100), k.speed);
    EXPECT_EQ(Peek<int32_t>(l + 104), vx);
    EXPECT_EQ(Peek<int32_t>(l + 108), vy);
    // The game block keeps the pair with y negated, so that the segment
    // reads the same velocity back.
    const GameBlock b(block_);
    EXPECT_EQ(b.scroll_x(static_cast<uint32_t>(k.layer)).get(), vx);
    EXPECT_EQ(-b.scroll_y(static_cast<uint32_t>(k.layer)).get(), vy);

    const uint32_t out = Alloc(8);
    Call(sym::GetLayerMotion, k.layer, out, out + 4);
    EXPECT_EQ(Peek<uint32_t>(out), k.stored);
    EXPECT_EQ(Peek<int32_t>(out + 4), k.speed);
  }
}

TEST_F(SegmentSetterTest, MotionOutsideTheFourLayersDoesNothing) {
  const uint32_t out = Alloc(8);
  Poke<uint32_t>(out, 0xCCCCCCCC);
  Poke<uint32_t>(out + 4, 0xDDDDDDDD);
  // Here -1 is just another index out of range, unlike in SetLayerHoldWord, where it selects all
  // four layers.
  for (const int32_t layer : {4, -1, 100}) {
    Call(sym::SetLayerMotion, layer, 10u, 3);
    Call(sym::GetLayerMotion, layer, out, out + 4);
  }
  EXPECT_TRUE(Changed().empty());
  EXPECT_EQ(Peek<uint32_t>(out), 0xCCCCCCCCu);
  EXPECT_EQ(Peek<uint32_t>(out + 4), 0xDDDDDDDDu);
}

TEST_F(SegmentSetterTest, ResetPutsLayer0AtItsStart) {
  Call(sym::ResetLayer0Position);
  const uint32_t l = Layer(0);
  // All four words held marks, so even the three zeros show up as changes.
  EXPECT_EQ(Changed(), (std::vector<uint32_t>{l + 112, l + 116, l + 120, l + 124}));
  EXPECT_EQ(Peek<uint32_t>(l + 112), 0u);
  EXPECT_EQ(Peek<uint32_t>(l + 116), 0u);
  EXPECT_EQ(Peek<uint32_t>(l + 120), 0u);
  EXPECT_EQ(Peek<uint32_t>(l + 124), 0x0A000000u);
}

// Layer 0 leaves the draw and stops; its segment's game block loses the
// pair its index word picks, and an index word past the four pairs
// touches no pair at all.
TEST_F(SegmentSetterTest, StopClearsLayer0AndItsPair) {
  struct Case {
    const char* name;
    bool in_segment;
    uint32_t index;
    bool pair_cleared;
  };
  // Index 2 differs from the layer's own number, 0, so clearing pair 0 by mistake would be caught.
  const Case cases[] = {
      {"PairOfItsIndex", true, 2, true},
      {"OutsideASegment", false, 2, false},
      {"IndexPastThePairs", true, 4, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t l = Layer(0);
    Poke<uint32_t>(l + 4, k.index);
    Poke<uint32_t>(l + 208, k.in_segment ? Segment() : 0);
    // Retaken after the two pokes, so that the case's inputs don't count as changes.
    before_ = Snapshot();
    Call(sym::StopLayer0Motion);
    std::vector<uint32_t> expected = {l + 0, l + 104, l + 108};
    if (k.pair_cleared) {
      const GameBlock b(block_);
      // Pairs are 8 bytes each from offset 240: index 2 gives 256 and 260. These go last because
      // Changed() lists segment words before block words.
      expected.push_back(b.address() + 240 + 8 * k.index);
      expected.push_back(b.address() + 244 + 8 * k.index);
      EXPECT_EQ(b.scroll_x(k.index).get(), 0);
      EXPECT_EQ(b.scroll_y(k.index).get(), 0);
    }
    EXPECT_EQ(Changed(), expected);
    EXPECT_EQ(Peek<uint32_t>(l), 0u);
    EXPECT_EQ(Peek<uint32_t>(l + 104), 0u);
    EXPECT_EQ(Peek<uint32_t>(l + 108), 0u);
    // The call left zeros behind, and zeroing them again would go unnoticed, so the marks go back
    // before the next case.
    for (uint32_t i = 0; i < kSegmentBytes; i += 4) Poke<uint32_t>(Segment() + i, 0x5E5E5E5E);
    for (uint32_t i = 0; i < kGameBlockBytes; i += 4) Poke<uint32_t>(block_ + i, 0xB0B0B0B0);
    Poke<uint32_t>(Segment() + 32, block_);
  }
}

}  // namespace
}  // namespace orvane::module
