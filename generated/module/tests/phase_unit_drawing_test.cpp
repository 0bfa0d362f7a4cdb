// The phase unit's drawing tasks: the starters and their handles, the body
// task with and without a level (shadow, jets, body, attack sprite and its
// glow), attack code 10's afterimages, and the items and burst rings with
// their lifetimes in frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/phase_unit.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPx = 0x10000;

class PhaseUnitDrawingTest : public EnemyTest {
 protected:
  PhaseUnitDrawingTest() : EnemyTest(kAmbrelRuzareraBuild) {
    Unit().object = object_;
    Unit().x = 200 * kPx;
    Unit().y = 100 * kPx;
    Unit().fade = 255;
    Unit().facing = 51;
    gp<ObjectRecord>(object_)->draw_order = 100;
    gp<ObjectRecord>(object_)->draw_order_offset = 4;
    // The body offsets: frame f at (f, -f) pixels; the attack tables: code
    // k's step s at (k, s) pixels.
    for (int8_t f = 0; f < 16; ++f) {
      Poke<int8_t>(Addr(sym::PhaseUnitBodyOffsets) + 2 * f, f);
      Poke<int8_t>(Addr(sym::PhaseUnitBodyOffsets) + 2 * f + 1, static_cast<int8_t>(-f));
    }
    for (uint32_t k = 0; k < 13; ++k) {
      const uint32_t table = Alloc(32);
      for (int8_t s = 0; s < 16; ++s) {
        Poke<int8_t>(table + 2 * s, static_cast<int8_t>(k));
        Poke<int8_t>(table + 2 * s + 1, s);
      }
      SetWord(sym::PhaseUnitAttackOffsetTables, table, k);
    }
    RegisterRoutine(ThisImage(), sym::CreatePriorityTask, [this](PPCContext& c, uint8_t*) {
      const uint32_t block = static_cast<uint32_t>(c.r6);
      tasks_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5),
                        block != 0 ? Peek<uint32_t>(block) : 0xDEAD, block != 0 ? Peek<uint32_t>(block + 4) : 0xDEAD});
      c.r3 = 0x40 + static_cast<uint32_t>(tasks_.size());
    });
  }
  PhaseUnitWork& Unit() { return *gp<PhaseUnitWork>(work_); }
  // Runs the body task with a parameter block {colour, level}.
  void Body(uint32_t colour, uint32_t level) {
    const uint32_t block = Words({colour, level});
    drawn_.clear();
    EXPECT_EQ(Call<uint32_t>(sym::DrawPhaseUnitBody, object_, 0u, 1u, block), 1u);
  }
  uint32_t Tally() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  uint32_t WorkAddress(size_t offset) { return work_ + static_cast<uint32_t>(offset); }

  struct Task {
    uint32_t manager, priority, routine, colour, level;
  };
  std::vector<Task> tasks_;
};

TEST_F(PhaseUnitDrawingTest, StartersCreateTheTasksAndKeepTheirHandles) {
  Call(sym::StartPhaseUnitDrawing, 0x9000u, work_);
  ASSERT_EQ(tasks_.size(), 2u);
  EXPECT_EQ(tasks_[0].manager, 0x9000u);
  EXPECT_EQ(tasks_[0].priority, 30u);
  EXPECT_EQ(tasks_[0].routine, Addr(sym::DrawPhaseUnitBody));
  EXPECT_EQ(tasks_[0].colour, work_ + 1308);
  EXPECT_EQ(tasks_[0].level, 0u);
  EXPECT_EQ(tasks_[1].routine, Addr(sym::DrawPhaseUnitExtras));
  EXPECT_EQ(tasks_[1].colour, 0xDEADu);  // no block
  Call(sym::StartPhaseUnitOverlay, 0x9000u, work_);
  ASSERT_EQ(tasks_.size(), 3u);
  EXPECT_EQ(Unit().overlay_colour.get(), 0x00FFFFFFu);
  EXPECT_EQ(tasks_[2].colour, work_ + 1336);
  EXPECT_EQ(tasks_[2].level, work_ + 1332);
  EXPECT_EQ(WordAt(sym::PhaseUnitDrawingTasks, 0), 0x41u);
  EXPECT_EQ(WordAt(sym::PhaseUnitDrawingTasks, 1), 0x43u);
  EXPECT_EQ(WordAt(sym::PhaseUnitDrawingTasks, 2), 0x42u);
}

TEST_F(PhaseUnitDrawingTest, TheBodyTaskDrawsShadowJetsBodyAndAttackWithGlow) {
  SetWord(sym::StageFrameCounter, 0);
  Unit().body_animation.frame = 3;
  Unit().attack.code = 0;
  Unit().attack.cycle = 2;
  Unit().part.colour = 0x00112233;
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Body(WorkAddress(1308), 0);
  // Shadow, four jet pairs, the body, the attack sprite and its glow.
  ASSERT_EQ(drawn_.size(), 12u);
  EXPECT_EQ(drawn_[0].id, 15804u);
  EXPECT_EQ(drawn_[0].x, 190 * kPx);  // 200 pulled a quarter toward 160
  EXPECT_EQ(drawn_[0].layer, 103u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000u);
  // Frame 0: jet pair 0 sits on the unit at the full factor 63.
  EXPECT_EQ(drawn_[1].id, 39513u);
  EXPECT_EQ(drawn_[1].x, 200 * kPx);
  EXPECT_EQ(drawn_[1].y, 100 * kPx);
  EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x02210000u | 63u << 8);
  EXPECT_EQ(drawn_[1].layer, 106u);
  // Pair 1: n = 2, D = -48 along +y (heading 0): both at y - 3 pixels.
  EXPECT_EQ(drawn_[3].y, 100 * kPx - 48 * 65536);
  EXPECT_EQ(Header(drawn_[3]), kEntryHeader | 0x02210000u | (255 * (13 * 63 / 15) / 255) << 8);
  EXPECT_EQ(drawn_[9].id, 39502u + 3);
  EXPECT_EQ(drawn_[9].x, 203 * kPx);
  EXPECT_EQ(drawn_[9].y, 97 * kPx);
  EXPECT_EQ(Colour(drawn_[9]), 0x00112233u);
  EXPECT_EQ(Header(drawn_[9]), kEntryHeader | 0x02210000u | 240u << 8);
  EXPECT_EQ(drawn_[10].id, 39462u + 2);
  EXPECT_EQ(drawn_[10].x, 200 * kPx);
  EXPECT_EQ(Colour(drawn_[10]), 0x00112233u);
  EXPECT_EQ(Header(drawn_[10]), kEntryHeader);  // no level: colour only
  EXPECT_EQ(drawn_[11].layer, 218u);
  EXPECT_EQ(Header(drawn_[11]), kEntryHeader | 0x02230000u | 51u << 8);
  EXPECT_EQ(Tally(), 12u);
  // The attack record's and part 0's position words follow the unit.
  EXPECT_EQ(Unit().attack.x.get(), 200 * kPx);
  EXPECT_EQ(Unit().part.anchors[0][1].get(), 100 * kPx);

  // Off the axes, with the layer scrolled by 8 pixels: the shadow column
  // (208 x 120 - 19200) / 160 = 36, drawn at 196 less the scroll; jet pair
  // 0 at phase 40 (a = 40, n = 10, D = -240, alpha 255 x 21 / 255),
  // mirrored left to right only.
  SetGameWord(220, static_cast<uint32_t>(8 * kPx));
  SetWord(sym::StageFrameCounter, 40);
  Body(WorkAddress(1308), 0);
  const GuestContext c = Guest();
  EXPECT_EQ(drawn_[0].x, 188 * kPx);
  const int32_t d = -240;
  EXPECT_EQ(drawn_[1].x, 200 * kPx + Sine(c, 40) * d);
  EXPECT_EQ(drawn_[1].y, 100 * kPx + Sine(c, 168) * d);
  EXPECT_EQ(drawn_[2].x, 200 * kPx - Sine(c, 40) * d);
  EXPECT_EQ(drawn_[2].y, 100 * kPx + Sine(c, 168) * d);
  EXPECT_EQ(Header(drawn_[2]), kEntryHeader | 0x02210000u | 21u << 8);
  SetGameWord(220, 0);
}

TEST_F(PhaseUnitDrawingTest, TheOverlayDrawsBodyAndAttackOnlyInWhite) {
  Unit().overlay_colour = 0x00FFFFFF;
  Unit().overlay_level = 77;
  Unit().attack.code = 4;
  Unit().attack.cycle = 1;
  Body(WorkAddress(1336), WorkAddress(1332));
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, 39502u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02210000u | 77u << 8);
  EXPECT_EQ(drawn_[1].id, 39366u + 1);
  EXPECT_EQ(drawn_[1].x, 204 * kPx);
  EXPECT_EQ(drawn_[1].y, 101 * kPx);
  EXPECT_EQ(Colour(drawn_[1]), 0x00FFFFFFu);
  // A level without a colour: plain sprites, no glow.
  Body(0, WorkAddress(1332));
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader);
  EXPECT_EQ(Header(drawn_[1]), kEntryHeader);
}

TEST_F(PhaseUnitDrawingTest, AttackCodesPickSpritePlaceAndPriority) {
  struct Row {
    int32_t code;
    uint32_t sprite;
    int32_t dx, dy;  // besides the table's (code, cycle)
    uint32_t layer;
    size_t sprites;  // the attack's sprites after shadow, jets and body
  };
  for (const Row& r :
       {Row{1, 39346, 0, 0, 106, 2}, Row{2, 39358, 4, -4, 106, 2}, Row{3, 39354, 4, 0, 106, 2},
        Row{7, 39414, 0, 8, 106, 2}, Row{8, 39410, 4, 4, 106, 2}, Row{9, 39422, 0, 0, 121, 2},
        Row{11, 39422, -2, 0, 121, 2},  // code 9's table
        Row{12, 39438, 0, 0, 121, 1}, Row{10, 39478, -4, 0, 106, 34}, Row{13, 0, 0, 0, 0, 0}, Row{-1, 0, 0, 0, 0, 0}}) {
    SCOPED_TRACE(r.code);
    Unit().attack.code = r.code;
    Unit().attack.cycle = 5;
    Body(0, 0);
    ASSERT_EQ(drawn_.size(), 10u + r.sprites);
    if (r.sprites == 0) continue;
    const DrawnSprite& s = drawn_[10];
    EXPECT_EQ(s.id, r.sprite + 5);
    EXPECT_EQ(s.x, 200 * kPx + (r.code + r.dx) * kPx);
    EXPECT_EQ(s.y, 100 * kPx + (5 + r.dy) * kPx);
    EXPECT_EQ(s.layer, r.layer);
  }
}

TEST_F(PhaseUnitDrawingTest, AttackCode10LeavesASpinningCrossOfAfterimages) {
  SetWord(sym::StageFrameCounter, 0);
  Unit().attack.code = 10;
  Unit().attack.cycle = 0;
  Unit().code10_fade = 255;
  Body(0, 0);
  ASSERT_EQ(drawn_.size(), 10u + 34u);
  const auto alpha = [&](size_t i) { return (Header(drawn_[i]) >> 8) & 0xFF; };
  // The sprite plain (no colour), then again at the code's own level.
  EXPECT_EQ(Header(drawn_[10]), kEntryHeader);
  EXPECT_EQ(alpha(11), 255u);
  EXPECT_EQ(drawn_[11].layer, 106u);
  // Afterimage 0 at frame 0: n = 0, on the sprite, levels 111 and 74.
  EXPECT_EQ(alpha(12), 111u);
  EXPECT_EQ(alpha(14), 74u);
  EXPECT_EQ(drawn_[12].x, drawn_[10].x);
  EXPECT_EQ(drawn_[12].layer, 104u);
  // Afterimage 1: n = 2, 96 steps out along +y and back.
  EXPECT_EQ(drawn_[16].y, drawn_[10].y - 96 * 65536);
  EXPECT_EQ(drawn_[17].y, drawn_[10].y + 96 * 65536);
  EXPECT_EQ(alpha(16), 255u * (13 * 111 / 15) / 255);

  // Off the axes at phase 40: a1 = 80, a2 = 208; afterimage 0 has n = 8,
  // D1 = -384, levels 255 x 51 / 255 and two thirds of it; its cross arm
  // reaches 16 x trunc(sin(80) x D1 / 65536) along a2. Both pairs are
  // mirrored through the sprite.
  SetWord(sym::StageFrameCounter, 40);
  Body(0, 0);
  ASSERT_EQ(drawn_.size(), 10u + 34u);
  const GuestContext c = Guest();
  const int32_t x = drawn_[10].x, y = drawn_[10].y;
  const int32_t d1 = -384;
  const int32_t d2 = 16 * (Sine(c, 80) * d1 / 65536);
  EXPECT_EQ(drawn_[12].x, x + Sine(c, 80) * d1);
  EXPECT_EQ(drawn_[12].y, y + Sine(c, 208) * d1);
  EXPECT_EQ(drawn_[13].x, x - Sine(c, 80) * d1);
  EXPECT_EQ(drawn_[13].y, y - Sine(c, 208) * d1);
  EXPECT_EQ(drawn_[14].x, x + Sine(c, 208) * d2);
  EXPECT_EQ(drawn_[14].y, y + Sine(c, 336) * d2);
  EXPECT_EQ(drawn_[15].x, x - Sine(c, 208) * d2);
  EXPECT_EQ(drawn_[15].y, y - Sine(c, 336) * d2);
  EXPECT_EQ(alpha(12), 51u);
  EXPECT_EQ(alpha(14), 34u);
}

TEST_F(PhaseUnitDrawingTest, ItemsByKindThenRings) {
  Unit().active_items = 0;
  Unit().items[0].state = 1;
  Call(sym::DrawPhaseUnitItems, object_);
  EXPECT_TRUE(drawn_.empty());  // nothing while the count is 0
  struct Row {
    int32_t state, kind;
    uint32_t sprite;
    int32_t dx;
    uint32_t mode, colour;
  };
  const Row rows[] = {{1, 0, 39502, 2, 0x02230000, 0x00808080},
                      {1, 1, 39502, 2, 0x02210000, 0x00FFFFFF},
                      {1, 2, 39502, 2, 0x02230000, 0x00808080},
                      {1, 3, 39518, 0, 0x02210000, 0x00808080},
                      {1, 4, 0, 0, 0, 0},
                      {2, 0, 0, 0, 0, 0}};
  Unit().active_items = 6;
  for (uint32_t i = 0; i < 6; ++i) {
    PhaseUnitItem& item = Unit().items[i];
    item.state = rows[i].state;
    item.kind = rows[i].kind;
    item.a = 10 * kPx;
    item.b = 20 * kPx;
    item.extra = 2;
    item.life = 90;
    item.priority = 115;
  }
  Unit().burst_flag = 1;
  Unit().rings[0].number = 1;
  Unit().rings[0].level = 255;
  Unit().rings[0].flash = 255;
  drawn_.clear();
  EXPECT_EQ(Call<uint32_t>(sym::DrawPhaseUnitExtras, object_, 0u, 1u, 0u), 1u);
  ASSERT_EQ(drawn_.size(), 4u + 3u);
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn_[i].id, rows[i].sprite + 2);
    EXPECT_EQ(drawn_[i].x, 10 * kPx + rows[i].dx * kPx);
    EXPECT_EQ(drawn_[i].layer, 115u);
    EXPECT_EQ(Header(drawn_[i]), kEntryHeader | rows[i].mode | 90u << 8);
    EXPECT_EQ(Colour(drawn_[i]), rows[i].colour);
  }
  EXPECT_EQ(drawn_[4].id, 39518u);  // the rings come after the items
}

TEST_F(PhaseUnitDrawingTest, AFreshRingFlashesWhiteFor32Frames) {
  Unit().burst_flag = 1;
  PhaseUnitRing& ring = Unit().rings[3];
  ring.number = 4;
  ring.level = 255;
  ring.flash = 255;
  ring.sprite_step = 6;
  ring.priority = 120;
  Unit().rings[5].number = 6;
  Unit().rings[5].state = 1;  // not drawn
  std::vector<uint32_t> flashes;
  for (int f = 0; f < 40; ++f) {
    drawn_.clear();
    Call(sym::DrawBurstRings, object_);
    ASSERT_GE(drawn_.size(), 2u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader);  // untouched at level 255
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader);
    EXPECT_EQ(drawn_[1].layer, 218u);
    if (drawn_.size() == 3) {
      EXPECT_EQ(drawn_[2].layer, 218u);
      EXPECT_EQ(Colour(drawn_[2]), 0x00FFFFFFu);
      flashes.push_back((Header(drawn_[2]) >> 8) & 0xFF);
    }
  }
  ASSERT_EQ(flashes.size(), 32u);
  EXPECT_EQ(flashes.front(), 255u);
  EXPECT_EQ(flashes[1], 247u);
  EXPECT_EQ(flashes.back(), 7u);
  // Below 255 the ring fades, its glow by the unit's glow level.
  ring.level = 200;
  Unit().facing = 0;
  drawn_.clear();
  Call(sym::DrawBurstRings, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, 39518u + 6);
  EXPECT_EQ(drawn_[0].layer, 120u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02230000u | 200u << 8);
  EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x02230000u);
  // A glow level of 100 scales the glow copy to 200 x 100 / 255.
  Unit().facing = 100;
  drawn_.clear();
  Call(sym::DrawBurstRings, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x02230000u | 78u << 8);
  // No burst flag: nothing.
  Unit().burst_flag = 0;
  drawn_.clear();
  Call(sym::DrawBurstRings, object_);
  EXPECT_TRUE(drawn_.empty());
}

}  // namespace
}  // namespace orvane::module
