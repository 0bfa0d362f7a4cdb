/*
 * Runs the orb's init, update and draw routines on a record and compares the record, its work
 * block and the calls made with values worked out by hand. NewOrb makes the record and runs the
 * init; Work reads the block the init obtained, so the init has to have run first. An update flies
 * the orb, steps its picture and counts its lifetime down, or ends it, by age or through the
 * parent's link record. Both ends spawn a burst and mark the record for removal, and the end by
 * age also starts a second object on the opposite heading.
 */
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/tests/tinted_unit_b_fixture.h"

namespace orvane::module {
namespace {

// The orb's work area as its init lays it out.
struct OrbWords {
  // Thirteen words, 52 bytes, of the 212 the init asks for. The order is the memory layout, so a
  // field moved here would read its neighbour's value.
  be<uint32_t> parent_work, parent_object, self;
  be<int32_t> x, y, speed;
  be<uint32_t> heading;
  be<int32_t> lifetime;
  be<uint32_t> pass_param;
  be<int32_t> frame_countdown, frame_hold, frame, layer;
};

class DriftOrbTest : public TintedUnitBTest {
 protected:
  DriftOrbTest() { UseChildDoubles(); }

  gp<ObjectRecord> NewOrb(int32_t view = 1, uint32_t heading = 0) {
    // 0x5A5A is a marker: the init stores it as pass_param, and the end by age hands it on to the
    // object it starts.
    const gp<ObjectRecord> orb = Carried(1, 30 * kPx, 40 * kPx, view, heading, 0x5A5A);
    Call(sym::DriftOrbInit, orb.address());
    return orb;
  }
  gp<OrbWords> Work(gp<ObjectRecord> orb) { return gp<OrbWords>(WorkBlocksOf(orb.address())->address.get()); }
};

TEST_F(DriftOrbTest, TheInitSetsTheOrbUpAndDrawsTwice) {
  SetSeed(4242);
  // The host generator starts from the same seed and is stepped alongside, so the number of draws
  // is compared as well as the value drawn.
  HostSeed host{4242};
  const gp<ObjectRecord> orb = NewOrb(3, 0x1234);
  const gp<OrbWords> w = Work(orb);
  ASSERT_TRUE(w);
  EXPECT_EQ(WorkBlocksOf(orb.address())->size.get(), 212u);
  EXPECT_EQ(WorkBlocksOf(orb.address())->tag.get(), Addr(sym::DriftOrbInit));
  EXPECT_EQ(w->parent_work.get(), work_);
  EXPECT_EQ(w->parent_object.get(), object_);
  EXPECT_EQ(w->self.get(), orb.address());
  EXPECT_EQ(w->x.get(), 30 * kPx);
  EXPECT_EQ(w->y.get(), 40 * kPx);
  EXPECT_EQ(w->speed.get(), 32);
  EXPECT_EQ(w->heading.get(), 0x1234u);
  EXPECT_EQ(w->lifetime.get(), 48);
  EXPECT_EQ(w->pass_param.get(), 0x5A5Au);
  EXPECT_EQ(w->frame_countdown.get(), 0);
  EXPECT_EQ(w->frame_hold.get(), 1);
  EXPECT_EQ(w->layer.get(), 2);
  // Skips the first of the two draws; the second gives the starting frame from its low three bits,
  // 0 to 7.
  host.Next();
  EXPECT_EQ(w->frame.get(), static_cast<int32_t>(host.Next() & 7));
  EXPECT_EQ(Seed(), host.seed);
  EXPECT_EQ(orb->draw_order.get(), 216);
  EXPECT_EQ(orb->update.get(), Addr(sym::DriftOrbUpdate));
  EXPECT_EQ(orb->draw.get(), Addr(sym::DriftOrbDraw));
  EXPECT_EQ(orb->release.get(), Addr(sym::EmptyModuleRoutine));
}

TEST_F(DriftOrbTest, ScrollLayersZeroAndOneAreLayerZero) {
  // The layer is the view less one but not below 0: view 3 gives layer 2, while view 0 must not
  // give -1.
  for (int32_t view : {0, 1}) EXPECT_EQ(Work(NewOrb(view))->layer.get(), 0) << view;
}

TEST_F(DriftOrbTest, WithoutWorkBlocksTheOrbGoesAndInstallsNothing) {
  // A zero in r3 tells the init that it got no block. It must then stop before installing
  // callbacks, so update keeps the marker 0x1111.
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  const gp<ObjectRecord> orb = Carried(1, 0, 0);
  orb->update = 0x1111;
  Call(sym::DriftOrbInit, orb.address());
  EXPECT_NE(orb->removal.get(), 0u);
  EXPECT_EQ(orb->update.get(), 0x1111u);
  EXPECT_EQ(orb->draw.get(), 0u);
}

TEST_F(DriftOrbTest, TheOrbFliesStraightAndRidesItsLayerUnlessPaused) {
  GuestContext c = Guest();
  // View 2 gives layer 1, so the scroll step goes into that layer's slot.
  GameBlock::Current(c).layer_step(1) = 3 * kPx;
  struct Row {
    uint32_t pause;
    // A pause drops the scroll alone; flight and lifetime go on, so 48 becomes 47 in both rows.
    int32_t scroll;
  } rows[] = {{0, 3 * kPx}, {1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pause);
    SetWord(sym::ModulePauseWord, row.pause);
    // Heading 0 moves along +x by the speed times the table's entry 128.
    const gp<ObjectRecord> orb = NewOrb(2, 512);
    const gp<OrbWords> w = Work(orb);
    Call(sym::DriftOrbUpdate, orb.address());
    EXPECT_EQ(w->x.get(), 30 * kPx + 32 * Sine(c, 128) + row.scroll);
    EXPECT_EQ(w->y.get(), 40 * kPx + 32 * Sine(c, 0));
    EXPECT_EQ(w->lifetime.get(), 47);
  }
}

TEST_F(DriftOrbTest, TheFrameStepsEverySecondUpdate) {
  const gp<ObjectRecord> orb = NewOrb();
  const gp<OrbWords> w = Work(orb);
  // The countdown starts at 0, so the first update steps 6 to 7 at once and then waits one update;
  // the next step wraps 7 to 0.
  w->frame = 6;
  const int32_t frames[] = {7, 7, 0, 0, 1};
  for (int32_t expected : frames) {
    Call(sym::DriftOrbUpdate, orb.address());
    EXPECT_EQ(w->frame.get(), expected);
  }
}

TEST_F(DriftOrbTest, OnTheFortyEighthUpdateItStartsTheReturnAndBursts) {
  const gp<ObjectRecord> orb = NewOrb(1, 100);
  // Shifts the burst's number: 216 from the init, plus this 4, plus 2, makes 222.
  orb->draw_order_offset = 4;
  const gp<OrbWords> w = Work(orb);
  for (int i = 0; i < 47; ++i) Call(sym::DriftOrbUpdate, orb.address());
  EXPECT_TRUE(CallsOf(sym::StartListedObject).empty());
  EXPECT_EQ(orb->removal.get(), 0u);
  Call(sym::DriftOrbUpdate, orb.address());

  const auto starts = CallsOf(sym::StartListedObject);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].r[0], 242u);
  EXPECT_EQ(static_cast<int32_t>(starts[0].r[1]), w->x.get());
  EXPECT_EQ(static_cast<int32_t>(starts[0].r[2]), w->y.get());
  const uint32_t block = static_cast<uint32_t>(starts[0].r[3]);
  EXPECT_EQ(Peek<uint32_t>(block), 0u);
  EXPECT_EQ(Peek<uint32_t>(block + 12), object_);
  // A full turn is 512, so heading 100 comes back as 100 + 256 = 356.
  EXPECT_EQ(Peek<uint32_t>(block + 16), 356u);
  EXPECT_EQ(Peek<uint32_t>(block + 20), 0x5A5Au);

  const auto bursts = SpawnsOf(sym::NewSpawnedObject);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0].a1, 1u);
  EXPECT_EQ(bursts[0].a2, 222u);
  EXPECT_EQ(bursts[0].args.number.get(), 222u);
  EXPECT_EQ(bursts[0].args.kind.get(), 1u);
  EXPECT_EQ(bursts[0].args.x.get(), w->x.get());
  EXPECT_NE(orb->removal.get(), 0u);
}

TEST_F(DriftOrbTest, TheParentsLinkRecordEndsTheOrbAtOnce) {
  struct Row {
    uint32_t enabled, value;
    // Enabled words 1 and 2 both end the orb, but 2 links nothing; the effect also needs a link
    // value of 0.
    bool ends, linked, effect;
  } rows[] = {
      {0, 0, false, false, false},
      {2, 0, true, false, false},
      {1, 7, true, true, false},
      {1, 0, true, true, true},
  };
  Owner()->class_word = 0x99;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.enabled * 10 + row.value);
    // Recorded calls pile up over the rows, so each row compares with the counts taken before its
    // update.
    const size_t targets = CallsOf(sym::SetObjectTarget).size();
    const size_t effects = CallsOf(sym::SpawnEffect).size();
    spawns_.clear();
    const gp<ObjectRecord> orb = NewOrb();
    // The override takes the place of the 216 and brings its own offset: 30 + 2 + 2 = 34.
    orb->draw_order_overrides[0] = 30;
    orb->draw_order_offsets[0] = 2;
    const gp<OrbWords> w = Work(orb);
    WideLinkRecord& link = *TintedUnitBLink(W(), 1);
    link.link.enabled = row.enabled;
    link.link.link_value = row.value;
    link.link.link_a = 0xA;
    link.link_d = 0xD;
    link.link_e = 0xE;
    TintedUnitBLink(W(), 0)->link.enabled = 1;  // not the orb's
    Call(sym::DriftOrbUpdate, orb.address());

    EXPECT_EQ(orb->removal.get() != 0, row.ends);
    EXPECT_EQ(w->x.get() == 30 * kPx, row.ends);  // no move on the last frame
    const auto bursts = SpawnsOf(sym::NewSpawnedObject);
    ASSERT_EQ(bursts.size(), row.ends ? 1u : 0u);
    if (row.ends) {
      EXPECT_EQ(bursts[0].a2, 34u);
    }

    const auto t = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(t.size(), targets + (row.linked ? 1 : 0));
    if (row.linked) {
      // The link is put on the burst just spawned, not on the orb.
      EXPECT_EQ(t.back().r[0], bursts[0].record);
      EXPECT_EQ(t.back().r[1], 0x99u);
      EXPECT_EQ(t.back().r[2], row.value);
      EXPECT_EQ(t.back().r[3], 0xAu);
      EXPECT_EQ(t.back().r[4], 0xDu);
      EXPECT_EQ(t.back().r[5], 0xEu);
    }
    const auto e = CallsOf(sym::SpawnEffect);
    ASSERT_EQ(e.size(), effects + (row.effect ? 1 : 0));
    if (row.effect) {
      EXPECT_EQ(e.back().r[0], 0u);
      EXPECT_EQ(e.back().r[1], 140u);
      EXPECT_EQ(e.back().r[2], 0u);
      const CreationWords& at = *gp<CreationWords>(Addr(sym::CreationWords));
      EXPECT_EQ(at.kind.get(), 0u);
      EXPECT_EQ(at.number.get(), 140u);
      EXPECT_EQ(at.x.get(), 30 * kPx);
    }
  }
}

TEST_F(DriftOrbTest, TheOrbDrawsItsFiveSprites) {
  const gp<ObjectRecord> orb = NewOrb();
  Work(orb)->frame = 3;
  const uint32_t flagged = FlaggedSprites();
  Call(sym::DriftOrbDraw, orb.address());
  struct Row {
    uint32_t id, depth, mode;
  } rows[] = {
      {10817, 214, 0x0223C000}, {10945, 214, 0x0221FF00}, {10817, 218, 0x02238000},
      {10945, 218, 0x02218000}, {45204, 218, 0x02218000},
  };
  ASSERT_EQ(drawn_.size(), 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn_[i].id, rows[i].id);
    // Around the orb's draw order of 216, two sprites lie 2 below and three lie 2 above.
    EXPECT_EQ(drawn_[i].depth, rows[i].depth);
    EXPECT_EQ(drawn_[i].x, 30 * kPx);
    EXPECT_EQ(drawn_[i].y, 40 * kPx);
    // A mask test: the listed bits must be set, and further bits may be.
    EXPECT_EQ(Peek<uint32_t>(drawn_[i].command) & rows[i].mode, rows[i].mode);
    EXPECT_EQ(Peek<uint32_t>(drawn_[i].command + 48), i == 4 ? 0x00802080u : 0u);
  }
  EXPECT_EQ(FlaggedSprites(), flagged + 5);
}

}  // namespace
}  // namespace orvane::module
