// The scenery pieces' set-up and step: each type's work area against a
// spawned record, the second type's facing and anchor, leaving when the
// heap is full, the removal bounds after the layer movement, the watch word
// and the anchors the second type publishes, and the special mode per build.

#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/tests/sequence_fixture.h"

namespace orvane::module {
namespace {


// Runs the init and update routines of three piece types through one table of their differences,
// so a single test body covers the types that behave alike. Spawn writes an object record, Init
// has the type's routine claim a work block and fill it from that record, and update then moves
// the piece, publishes its anchor if it is the second type, and removes it past its bound. Later
// checks read the block through work_, which Init refreshes. A block stays claimed until a test
// clears the heap map, so loops that set up many pieces clear it between them.
struct PieceType {
  const char* name;
  CodeSymbol init, update, draw;
  // All but the priority are in bytes: the work area's size, then the offsets of the layer and the
  // kind within it.
  uint32_t size, layer_word, kind_word, priority;
  int32_t bound;
};
// The tests find x at byte 0 and y at byte 4 in all three types. In this one bytes 8 to 15 start
// at zero, followed by the layer and the kind.
const PieceType kTypeA{"A", sym::Unit29_112A_Init, sym::Unit29_112A_Update, sym::Unit29_112A_Draw, 24, 16, 20, 55,
                       -160 * kPixel};
// This type's block is the fullest: speed at 8, angle at 12, facing at 16, layer at 20, kind at 24
// and anchor slot at 28.
const PieceType kTypeB{"B", sym::Unit29_112B_Init, sym::Unit29_112B_Update, sym::Unit29_112B_Draw, 32, 20, 24, 79,
                       -340 * kPixel};
const PieceType kTypeC{"C", sym::Unit29_112C_Init, sym::Unit29_112C_Update, sym::Unit29_112C_Draw, 16, 8, 12, 81,
                       -128 * kPixel};
const PieceType kTypes[] = {kTypeA, kTypeB, kTypeC};

class SceneryPiecesTest : public SequenceTest {
 protected:
  explicit SceneryPiecesTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SequenceTest(build) {}

  void Spawn(uint32_t kind, int32_t x, int32_t y, int32_t layer, uint32_t spawn_word = 0) {
    Poke<uint32_t>(object_ + 4, kind);
    Poke<uint32_t>(object_ + 32, static_cast<uint32_t>(x));
    Poke<uint32_t>(object_ + 36, static_cast<uint32_t>(y));
    Poke<uint32_t>(object_ + 100, static_cast<uint32_t>(layer));
    Poke<uint32_t>(object_ + 116, spawn_word);
  }
  // The work pointer is read back from the object because WorkWord reads through work_. After a
  // failed claim it is 0, so a caller must check that before reading any work word.
  void Init(const PieceType& t) {
    Call(t.init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  int32_t Y() { return static_cast<int32_t>(WorkWord(4)); }
};

TEST_F(SceneryPiecesTest, InitFillsEachTypesWorkAreaFromTheRecord) {
  struct Row {
    int32_t record_layer, layer;
  };
  for (const PieceType& t : kTypes) {
    // The record's layer counts from one and the work area's from zero, floored at zero: 3 becomes
    // 2, and both 0 and -2 become 0.
    for (const Row& r : {Row{0, 0}, Row{1, 0}, Row{3, 2}, Row{-2, 0}}) {
      SCOPED_TRACE(testing::Message() << t.name << " layer " << r.record_layer);
      DirtyHeap();
      Poke<uint32_t>(object_ + 2304, 0);
      Poke<uint32_t>(object_ + 84, 0x4444);
      Spawn(71, 30 * kPixel, 40 * kPixel, r.record_layer);
      Init(t);
      ASSERT_EQ(work_, Addr(sym::WorkBlockHeap));
      EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), t.size);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
      EXPECT_EQ(WorkWord(0), static_cast<uint32_t>(30 * kPixel));
      EXPECT_EQ(WorkWord(4), static_cast<uint32_t>(40 * kPixel));
      EXPECT_EQ(WorkWord(t.layer_word), static_cast<uint32_t>(r.layer));
      EXPECT_EQ(WorkWord(t.kind_word), 71u);
      // The heap was dirtied first, so a zero here means init cleared the word. Facing and anchor
      // of the second type are zero as well, since kind 71 at x 30 with spawn word 0 selects
      // neither.
      for (uint32_t w = 8; w < t.size; w += 4) {
        if (w != t.layer_word && w != t.kind_word) {
          EXPECT_EQ(WorkWord(w), 0u) << w;
        }
      }
      EXPECT_EQ(Peek<uint32_t>(object_ + 168), t.priority);
      EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(t.update));
      EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(t.draw));
      EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0x4444u);
      // An unchanged seed shows that init draws no random number; adding a draw would shift the
      // sequence for whatever uses it next.
      EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
      // The heap is given back for the next row.
      for (uint32_t b = 0; b < 2; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    }
  }
  EXPECT_EQ(Removals(), 0u);
}

TEST_F(SceneryPiecesTest, FullHeapRemovesThePieceWithoutSettingItUp) {
  FillHeap();
  for (const PieceType& t : kTypes) {
    SCOPED_TRACE(t.name);
    Poke<uint32_t>(object_ + 2304, 0);
    // These values stand in for a record already in use. With no block free, init must ask for
    // removal and leave the update routine and the priority as they were.
    Poke<uint32_t>(object_ + 64, 0x1111);
    Poke<uint32_t>(object_ + 168, 130);
    Spawn(75, 0, 0, 1);
    Init(t);
    EXPECT_EQ(work_, 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0x1111u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 168), 130u);
  }
  ASSERT_EQ(Removals(), 3u);
  for (const auto& call : CallsOf(sym::EnlistObject)) EXPECT_EQ(call.r[0], object_);
}

TEST_F(SceneryPiecesTest, SecondTypeFacesByItsPositionOrItsSpawnWord) {
  struct Row {
    uint32_t kind;
    int32_t x;
    int32_t spawn_word;
    uint32_t facing, anchor;
  };
  // Kind 74 faces by position: exactly 120 pixels gives 1, one raw unit less gives 0, and the
  // spawn word has no effect. Kind 75 faces by its spawn word: 527 gives 1 and 528 gives 0,
  // whatever x is. Its words 479, 523 and 565 select anchor slots 6, 7 and 8, while the other
  // words tried give slot 0.
  const Row rows[] = {
      {74, 120 * kPixel, 0, 1, 0},        {74, 120 * kPixel - 1, 0, 0, 0},
      {74, 10 * kPixel, 523, 0, 0},       {75, 10 * kPixel, 479, 1, 6},
      {75, 200 * kPixel, 523, 1, 7},      {75, 10 * kPixel, 565, 0, 8},
      {75, 200 * kPixel, 527, 1, 0},      {75, 10 * kPixel, 600, 0, 0},
      {75, 10 * kPixel, 528, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.kind << " " << r.x << " " << r.spawn_word);
    Poke<uint32_t>(Addr(sym::WorkBlockMap), 0);
    Spawn(r.kind, r.x, 0, 1, static_cast<uint32_t>(r.spawn_word));
    Init(kTypeB);
    EXPECT_EQ(WorkWord(16), r.facing);
    EXPECT_EQ(WorkWord(28), r.anchor);
  }
}

// The removal bound counts as past it; the layer movement comes first.
TEST_F(SceneryPiecesTest, PiecesLeaveOnceTheLayerCarriesThemToTheirBound) {
  for (const PieceType& t : kTypes) {
    for (int32_t past : {0, 1, -1}) {
      SCOPED_TRACE(testing::Message() << t.name << " " << past);
      Poke<uint32_t>(Addr(sym::WorkBlockMap), 0);
      // The start lies 8 pixels short of the bound, and the layer then carries the piece up by 8.
      // With past at 0 it ends exactly on the bound and leaves; at -1 it ends one raw unit short
      // and stays. Testing the bound before the movement would keep all three for another update.
      Spawn(74, 10 * kPixel, t.bound + 8 * kPixel - past, 3);
      Init(t);
      layer_shift_y_ = 8 * kPixel;
      const uint32_t before = Removals();
      Call(t.update, object_);
      EXPECT_EQ(Y(), t.bound - past);
      EXPECT_EQ(Removals() - before, past >= 0 ? 1u : 0u);
    }
  }
}

TEST_F(SceneryPiecesTest, UpdatesHandTheLayerScrollTheirPosition) {
  for (const PieceType& t : kTypes) {
    SCOPED_TRACE(t.name);
    Poke<uint32_t>(Addr(sym::WorkBlockMap), 0);
    Spawn(74, 10 * kPixel, 50 * kPixel, 4);
    Init(t);
    layer_drift_ = 3 * kPixel;
    layer_shift_x_ = kPixel;
    layer_shift_y_ = 2 * kPixel;
    const size_t before = CallsOf(sym::ApplyLayerScroll).size();
    Call(t.update, object_);
    const auto calls = CallsOf(sym::ApplyLayerScroll);
    ASSERT_EQ(calls.size(), before + 1);
    // The scroll routine gets the zero-based layer, so the record's 4 arrives as 3. It also gets
    // the addresses of x and y in the work block, and changes them in place.
    EXPECT_EQ(calls.back().r[0], 3u);
    EXPECT_EQ(calls.back().r[1], work_);
    EXPECT_EQ(calls.back().r[2], work_);
    EXPECT_EQ(calls.back().r[3], work_ + 4);
    // The drift is added and the shift subtracted: 10 + 3 - 1 = 12 pixels in x, and 50 - 2 = 48 in
    // y.
    EXPECT_EQ(WorkWord(0), static_cast<uint32_t>(12 * kPixel));
    EXPECT_EQ(Y(), 48 * kPixel);
  }
}

TEST_F(SceneryPiecesTest, SecondTypeBringsTheWatchWordToTwoHundred) {
  Spawn(75, 0, 0, 1, 523);
  Init(kTypeB);
  struct Row {
    uint32_t start;
    std::vector<uint32_t> after;  // after each of three updates
  };
  // An update adds 200 unless the word is exactly 200. From 0 it reaches 200 and rests there; from
  // 100 it steps to 300, never equals 200, and goes on growing.
  for (const Row& r : {Row{0, {200, 200, 200}}, Row{100, {300, 500, 700}}, Row{200, {200, 200, 200}}}) {
    SCOPED_TRACE(r.start);
    SetWord(sym::ArrivalMarkerCounter, r.start);
    for (uint32_t expected : r.after) {
      Call(kTypeB.update, object_);
      EXPECT_EQ(WordAt(sym::ArrivalMarkerCounter), expected);
    }
  }
}

TEST_F(SceneryPiecesTest, SecondTypeMovesThenPublishesItsAnchor) {
  Spawn(75, 10 * kPixel, 20 * kPixel, 1, 523);
  Init(kTypeB);
  SetWorkWord(8, 2);     // speed
  SetWorkWord(12, 100);  // angle
  layer_shift_y_ = kPixel;
  // A recognisable value goes into slot 7's x word (2 * 7 = 14), so the check below can't pass on
  // what was there before.
  SetWord(sym::AnchorPositionTable, 0xAAAA, 14);
  Call(kTypeB.update, object_);
  const int32_t x = 10 * kPixel + 2 * static_cast<int32_t>(WordAt(sym::SineTable512, 100));
  // The table divides a turn into 512 steps, so y uses the entry a quarter turn on, 100 + 128 =
  // 228. The layer's one-pixel shift comes off as well, and the published anchor must include both
  // movements.
  const int32_t y = 20 * kPixel + 2 * static_cast<int32_t>(WordAt(sym::SineTable512, 228)) - kPixel;
  EXPECT_EQ(static_cast<int32_t>(WorkWord(0)), x);
  EXPECT_EQ(Y(), y);
  EXPECT_EQ(static_cast<int32_t>(WordAt(sym::AnchorPositionTable, 14)), x);
  EXPECT_EQ(static_cast<int32_t>(WordAt(sym::AnchorPositionTable, 15)), y);
  // A second piece on the same anchor: the slot holds the one updated last.
  SetWorkWord(0, static_cast<uint32_t>(5 * kPixel));
  // This update moves the piece again from x 5, so the slot is compared with the work area
  // afterwards and not with 5 pixels.
  Call(kTypeB.update, object_);
  EXPECT_EQ(static_cast<int32_t>(WordAt(sym::AnchorPositionTable, 14)), static_cast<int32_t>(WorkWord(0)));
}

// Per build: the special-mode pair lifts the second type by 533.0 at its
// start.
class SceneryPiecesBuilds : public SceneryPiecesTest,
                            public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SceneryPiecesBuilds() : SceneryPiecesTest(*GetParam()) {}
};

TEST_P(SceneryPiecesBuilds, SpecialModeStartsTheSecondTypeHigher) {
  const BuildDescriptor& build = *GetParam();
  struct Row {
    uint32_t mode, hold;
    int32_t y;
  };
  // Both words are needed: mode 2 with a nonzero hold lifts the piece from 40 to -493 pixels,
  // while either one alone leaves it at 40.
  for (const Row& r : {Row{2, 5, 40 * kPixel - 0x2150000}, Row{2, 0, 40 * kPixel}, Row{0, 5, 40 * kPixel}}) {
    SCOPED_TRACE(testing::Message() << r.mode << "/" << r.hold);
    Poke<uint32_t>(Addr(sym::WorkBlockMap), 0);
    SetGameWord(build.play_kind_words.kind, r.mode);
    SetGameWord(build.play_kind_words.late_phases, r.hold);
    Spawn(74, 0, 40 * kPixel, 1);
    Init(kTypeB);
    EXPECT_EQ(Y(), r.y);
    // The other types start where they were spawned.
    Poke<uint32_t>(Addr(sym::WorkBlockMap), 0);
    // The record isn't spawned again, so a y of 40 pixels also shows that the second type's lift
    // went into its work area and not back into the record.
    Init(kTypeA);
    EXPECT_EQ(Y(), 40 * kPixel);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, SceneryPiecesBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
