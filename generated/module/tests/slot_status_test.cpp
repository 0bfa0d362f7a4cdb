// The first character's normal module's item pick-ups, targeting unit set-up,
// emitter unit, side panel and player status display, on synthetic guest
// memory with doubles at the routines they reach.

#include "generated/module/screens/slot_status.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/effects/item_pool.h"
#include "generated/module/effects/slot_item_pickups.h"
#include "generated/module/enemies/emitter_unit.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/players/player_record.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/slot_status_fixture.h"

namespace orvane::module {
namespace {

// --- Item pick-ups ----------------------------------------------------------------

struct PickupCase {
  const char* name;
  CodeSymbol handler;
  int32_t stock;  // of the collecting slot
  uint8_t power;
  // Goes into the game block's unlimited_stock(). When nonzero, a pick-up below full still gives
  // the kind notice and 500 points but leaves the stock alone: 2 stays 2.
  uint32_t gate;
  int32_t stock_after;
  uint8_t power_after;
  int32_t kind_notice;  // -1: a score notice instead
  // Checked against AddScore in every row, and against the score notice too in the rows that
  // expect one, so the number shown and the number added can't drift apart.
  uint32_t points;
  bool sound;
};

class PickupTest : public SlotStatusTest {
 protected:
  // Wires up the three blocks a handler reads: the item points at its hit entry, and the message
  // carries the player record at offset 8 and 1 at offset 32. With that message slots[1] is
  // expected to collect, while slots[0] keeps its stock.
  PickupTest() {
    item_ = Alloc(sizeof(ItemEntry));
    entry_ = Alloc(kHitEntrySize);
    Poke<uint32_t>(entry_ + 8, 1);
    // Any nonzero word will do here. It has to be nonzero so that the later check for 0 at this
    // offset shows the release really cleared it.
    Poke<uint32_t>(entry_ + 32, 0x1234);
    gp<ItemEntry>(item_)->state = kItemInUse;
    gp<ItemEntry>(item_)->list_entry = entry_;
    message_ = Alloc(64);
    Poke<uint32_t>(message_ + 8, Record(0));
    Poke<uint32_t>(message_ + 32, 1);
  }
  uint32_t Collect(CodeSymbol handler) { return Call<uint32_t>(handler, message_, 0u, item_); }

  uint32_t item_ = 0, entry_ = 0, message_ = 0;
};

TEST_F(PickupTest, RaisesTheStockOrPowerAndScores) {
  // A negative value behaves differently for stock and for power. Stock -1 takes the full path: it
  // stays -1 and scores 100000. Power 0xFB takes the step path, with its notice and 500 points,
  // yet lands on 7. That fits a full test that sees -5 and a cap that sees the stepped byte 0xFC
  // as 252.
  const PickupCase cases[] = {
      {"stock below full", sym::CollectStockItem, 3, 0, 0, 4, 0, 2, 500, false},
      {"stock at five", sym::CollectStockItem, 5, 0, 0, 6, 0, 2, 500, false},
      {"stock full", sym::CollectStockItem, 6, 0, 0, 6, 0, -1, 100000, true},
      {"stock past full", sym::CollectStockItem, 9, 0, 0, 9, 0, -1, 100000, true},
      {"negative stock counts as full", sym::CollectStockItem, -1, 0, 0, -1, 0, -1, 100000, true},
      {"stock gate", sym::CollectStockItem, 2, 0, 1, 2, 0, 2, 500, false},
      {"full power from low", sym::CollectFullPowerItem, 0, 2, 0, 0, 7, 1, 1000, true},
      {"full power at full", sym::CollectFullPowerItem, 0, 7, 0, 0, 7, -1, 10000, true},
      {"power step", sym::CollectPowerItem, 0, 3, 0, 0, 4, 0, 500, true},
      {"power to full", sym::CollectPowerItem, 0, 6, 0, 0, 7, 0, 500, true},
      {"power at full", sym::CollectPowerItem, 0, 7, 0, 0, 7, -1, 10000, true},
      {"negative power steps up", sym::CollectPowerItem, 0, 0xFB, 0, 0, 7, 0, 500, true},
  };
  for (const PickupCase& t : cases) {
    SCOPED_TRACE(t.name);
    ClearCalls();
    // A handler finishes the item, unlinks its entry and switches the entry off, so all three must
    // be restored before the next row. The removal count goes back to 0 as well, because the check
    // below expects the entry in the queue's first place.
    gp<ItemEntry>(item_)->state = kItemInUse;
    gp<ItemEntry>(item_)->list_entry = entry_;
    Poke<uint32_t>(entry_ + 8, 1);
    SetWord(sym::HitRemovalCount, 0);
    RecordView(0).slots[1].stock = t.stock;
    // Serves as a marker: a handler that raised the wrong slot's stock would move this 1.
    RecordView(0).slots[0].stock = 1;
    RecordView(0).power() = t.power;
    Game().unlimited_stock() = t.gate;

    EXPECT_EQ(Collect(t.handler), 0u);
    EXPECT_EQ(RecordView(0).slots[1].stock.get(), t.stock_after);
    EXPECT_EQ(RecordView(0).slots[0].stock.get(), 1);
    EXPECT_EQ(RecordView(0).power(), t.power_after);
    const auto kinds = CallsOf(sym::StartItemKindNotice);
    const auto scores = CallsOf(sym::StartItemScoreNotice);
    // The two notices exclude each other. A row with a kind notice must have no score notice, and
    // a row with -1 must have exactly one score notice and no kind notice.
    if (t.kind_notice >= 0) {
      ASSERT_EQ(kinds.size(), 1u);
      EXPECT_EQ(kinds[0].r[0], item_);
      EXPECT_EQ(kinds[0].r[1], static_cast<uint32_t>(t.kind_notice));
      EXPECT_TRUE(scores.empty());
    } else {
      ASSERT_EQ(scores.size(), 1u);
      EXPECT_EQ(scores[0].r[1], t.points);
      EXPECT_TRUE(kinds.empty());
    }
    const auto sounds = CallsOf(sym::PushSoundCommandB);
    ASSERT_EQ(sounds.size(), t.sound ? 1u : 0u);
    if (t.sound) {
      EXPECT_EQ(sounds[0].r[0], 6u);
      EXPECT_EQ(sounds[0].r[1], 109u);
      EXPECT_EQ(sounds[0].r[2], 60u);
      EXPECT_EQ(sounds[0].r[3], 90u);
    }
    const auto scored = CallsOf(sym::AddScore);
    ASSERT_EQ(scored.size(), 1u);
    EXPECT_EQ(scored[0].r[0], Record(0));
    EXPECT_EQ(scored[0].r[1], t.points);
    // The entry is queued for release and the item finished.
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), 1u);
    EXPECT_EQ(WordAt(sym::HitRemovalQueue), entry_);
    EXPECT_EQ(gp<ItemEntry>(item_)->list_entry.get(), 0u);
    EXPECT_EQ(gp<ItemEntry>(item_)->state, kItemFinished);
  }
}

// With the count already at 10000 there is no room to queue the entry, so the handler must make it
// harmless on the spot: both its active word and its handler word go to 0. The count must not
// move, and the item still finishes.
TEST_F(PickupTest, AFullReleaseListSwitchesTheEntryOffWithoutQueueingIt) {
  SetWord(sym::HitRemovalCount, 10000);
  Collect(sym::CollectPowerItem);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), 0u);  // and it calls no handler any more
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 10000u);
  EXPECT_EQ(gp<ItemEntry>(item_)->state, kItemFinished);
}

// An entry address of 0 must skip the release altogether. The score is still added once and the
// item still finishes, so neither step may depend on having an entry.
TEST_F(PickupTest, AnItemWithoutAnEntryStillScoresAndFinishes) {
  gp<ItemEntry>(item_)->list_entry = 0;
  Collect(sym::CollectFullPowerItem);
  EXPECT_EQ(CallsOf(sym::AddScore).size(), 1u);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
  EXPECT_EQ(gp<ItemEntry>(item_)->state, kItemFinished);
}

// --- The targeting unit -------------------------------------------------------------

class TargetingUnitTest : public SlotStatusTest {
 protected:
  TargetingUnitTest() {
    object_ = Alloc(2400);
    work_ = Alloc(64);
    // On entry r3 is the object, on return it is the result, so the descriptor has to be written
    // before r3 is overwritten. Success links work_ into the object and returns 1. Failure returns
    // 0 and leaves the object as it was.
    RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [this](PPCContext& ctx, uint8_t*) {
      if (fail_alloc_) {
        ctx.r3 = 0;
        return;
      }
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r3) + kWorkBlockDescriptorOffset, work_);
      ctx.r3 = 1;
    });
    // The routine answers through pointers: r4 receives the kind and r5 the index. The bit passed
    // in r6 is kept so the test can compare it with the random seed.
    RegisterRoutine(ThisImage(), sym::PickUnitTarget, [this](PPCContext& ctx, uint8_t*) {
      side_bit_ = static_cast<uint32_t>(ctx.r6);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r4), kind_);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r5), index_);
    });
  }
  void Init(uint32_t parameter) {
    // Fills the 24 bytes the unit asks for with a pattern. A word that init forgets to write then
    // shows up as 0xDDDDDDDD, and in the failure test the same pattern proves the area was not
    // touched.
    for (uint32_t k = 0; k < 24; k += 4) Poke<uint32_t>(work_ + k, 0xDDDDDDDD);
    Poke<uint32_t>(object_ + 32, parameter);
    Call(sym::InitTargetingUnit, object_);
  }

  uint32_t object_ = 0, work_ = 0;
  bool fail_alloc_ = false;
  int32_t kind_ = 0, index_ = 1;
  // Starts at 9, a value a single bit can't have, so a picker that was not called can't pass for
  // one that was handed 0 or 1.
  uint32_t side_bit_ = 9;
};

TEST_F(TargetingUnitTest, PicksThePatternBySpawnParameterAndKind) {
  // The index the picker returns is kept only when a pattern is chosen. With parameter 1 and kind
  // 4 the picker says 1, but mode, pattern and target all end at 0. With parameter 0 the kind
  // doesn't matter and even an index of -1 is stored unchanged.
  struct Case {
    const char* name;
    uint32_t parameter;
    int32_t kind, index;
    int32_t mode;
    uint32_t pattern;  // the event entry it follows; with mode 0: none
    int32_t target;
  } const cases[] = {
      {"parameter 1, kind 0", 1, 0, 1, 1, 4, 1},
      {"parameter 1, kind 1", 1, 1, 0, 1, 5, 0},
      {"parameter 1, other kind", 1, 4, 1, 0, 0, 0},
      {"parameter 0, no player found", 0, 0, -1, 2, 2, -1},
      {"parameter 0, any kind", 0, 7, 1, 2, 2, 1},
      {"parameter 2", 2, 0, 1, 0, 0, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    kind_ = t.kind;
    index_ = t.index;
    // Set again for each row because parameter 1 advances the seed. The rows with other parameters
    // must find it unchanged afterwards.
    SetWord(sym::RandomSeed, 0x10000);
    ClearCalls();
    Init(t.parameter);
    EXPECT_EQ(Peek<uint32_t>(work_ + 0), 0u);
    EXPECT_EQ(Peek<uint32_t>(work_ + 4), 0u);
    EXPECT_EQ(Peek<int32_t>(work_ + 8), t.mode);
    // Event entries are 16 bytes apart, so pattern 4 means the table's address plus 64. Mode 0
    // must leave a null address, not the address of entry 0.
    EXPECT_EQ(Peek<uint32_t>(work_ + 12), t.mode ? Addr(sym::PlayerEventEntries) + 16 * t.pattern : 0u);
    EXPECT_EQ(Peek<int32_t>(work_ + 16), t.target);
    EXPECT_EQ(Peek<uint32_t>(work_ + 20), game_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TargetingUnitUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::TargetingUnitMessage));
    const auto picks = CallsOf(sym::PickUnitTarget);
    ASSERT_EQ(picks.size(), t.parameter < 2 ? 1u : 0u);
    if (!picks.empty()) {
      EXPECT_EQ(picks[0].r[0], work_);
    }
    // One step of a linear congruential generator in 32-bit wrapping arithmetic. From 0x10000 it
    // gives 0x4E6D3039. Bit 16 of that, the lowest bit of 0x4E6D, is 1, and this is the bit the
    // picker must receive.
    const uint32_t stepped = 0x10000u * 1103515245u + 12345u;
    if (t.parameter == 1) {
      EXPECT_EQ(WordAt(sym::RandomSeed), stepped);
      EXPECT_EQ(side_bit_, (stepped >> 16) & 1);
    } else {
      EXPECT_EQ(WordAt(sym::RandomSeed), 0x10000u);
    }
    const auto allocs = CallsOf(sym::AllocWorkBlocks);
    ASSERT_EQ(allocs.size(), 1u);
    // 24 bytes are exactly the six words checked above. A new field in the work area needs this
    // size, the fill in Init and the checks to change together.
    EXPECT_EQ(allocs[0].r[1], 24u);
    EXPECT_EQ(allocs[0].r[2], Addr(sym::InitTargetingUnit));
  }
}

// When the allocation fails, init must hand the object to EnlistObject and stop. No target is
// picked, no update routine is installed at offset 64, and the work area keeps its fill pattern.
TEST_F(TargetingUnitTest, WithoutRoomForItsWorkAreaTheUnitIsRemoved) {
  fail_alloc_ = true;
  Init(0);
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject)[0].r[0], object_);
  EXPECT_TRUE(CallsOf(sym::PickUnitTarget).empty());
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_EQ(Peek<uint32_t>(work_ + 8), 0xDDDDDDDDu);
}

// --- The watched point -------------------------------------------------------------------

TEST_F(SlotStatusTest, TheWatchedPointIsTheCurrentSlotsPosition) {
  // Record 1 must write only the second watched point, at offsets 36 and 40; the 7 and 8 in the
  // first one have to survive. The second call overwrites the point with the newer x, and the word
  // at offset 44 reads 2 after the two calls.
  const uint32_t block = Alloc(sizeof(StatusDisplayBlock));
  SlotPlayerRecord& r = RecordView(1);
  r.current_slot = 1;
  // A different x in the slot that is not current, so reading slot 0 by mistake would show up in
  // the result.
  r.slots[0].x = 0x111;
  r.slots[1].x = 0x500000;
  r.slots[1].y = 0x600000;
  StatusDisplayBlock& b = *gp<StatusDisplayBlock>(block);
  b.watched[0].x = 7;
  b.watched[0].y = 8;
  Call(sym::SetWatchedPoint, Record(1), block);
  r.slots[1].x = 0x510000;
  Call(sym::SetWatchedPoint, Record(1), block);
  EXPECT_EQ(Peek<int32_t>(block + 36), 0x510000);
  EXPECT_EQ(Peek<int32_t>(block + 40), 0x600000);
  EXPECT_EQ(Peek<int32_t>(block + 28), 7);
  EXPECT_EQ(Peek<int32_t>(block + 32), 8);
  EXPECT_EQ(Peek<int32_t>(block + 44), 2);
}

// --- The emitter unit -------------------------------------------------------------------------

class EmitterUnitTest : public SlotStatusTest {
 protected:
  EmitterUnitTest() {
    object_ = Alloc(2400);
    work_ = Alloc(192);
    Poke<uint32_t>(object_ + kWorkBlockDescriptorOffset, work_);
    Poke<int32_t>(work_ + 52, 5);  // n
    Poke<int32_t>(work_ + 8, 0x100000);
    Poke<int32_t>(work_ + 36, 40);  // angle
    // The reload value for the shot timer at offset 112. The word at 184, set next, does the same
    // for the second emitter's timer at 180.
    Poke<int32_t>(work_ + 116, 9);
    Poke<int32_t>(work_ + 184, 4);
    // A straight ramp instead of a sine. Each entry is 16 times its index, so the index the unit
    // used can be read back from a position: angle 40 gives 640, and a quarter turn further, 168,
    // gives 2688.
    for (uint32_t i = 0; i < 512; ++i) Poke<int32_t>(Addr(sym::SineTable512) + 4 * i, static_cast<int32_t>(i * 16));
    // Returns a fixed pair, 30 and -2, through r8. The unit shifts these whole numbers up by 16
    // bits before use. The argument checks sit inside the double, so they run on every blend,
    // whichever test causes it.
    RegisterRoutine(ThisImage(), sym::ClampedBlend, [this](PPCContext& ctx, uint8_t*) {
      blend_t_.push_back(static_cast<uint32_t>(ctx.r3));
      EXPECT_EQ(ctx.r4, work_ + 12);
      EXPECT_EQ(ctx.r5, work_ + 28);
      EXPECT_EQ(ctx.r6, work_ + 28);
      EXPECT_EQ(ctx.r7, work_ + 20);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r8), 30);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r8) + 4, -2);
    });
    bullet_ = Alloc(108);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      // The template handed over later must already be filled: look at the
      // words the caller will pass.
      ctx.r3 = pool_full_ ? 0 : bullet_;
    });
    // Reads the template while the call is running, because the test looks at the results only
    // after the unit has returned. The remaining sixteen words are ORed together, so the result is
    // 0 only if all of them are 0.
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      template_owner_ = Peek<uint32_t>(static_cast<uint32_t>(ctx.r4));
      template_word_4_ = Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + 4);
      template_tail_ = 0;
      for (uint32_t k = 8; k < 72; k += 4) template_tail_ |= Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + k);
    });
    // Copies the eleven parameter words at r6 during the call, for the same reason as with the
    // bullet template.
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t p = static_cast<uint32_t>(ctx.r6);
      for (uint32_t k = 0; k < 11; ++k) listed_params_[k] = Peek<uint32_t>(p + 4 * k);
    });
  }
  void Step() {
    // ClearCalls drops the recorded calls but blend_t_ is this fixture's own list, so it has to be
    // emptied separately. Otherwise the expected count of one blend would fail from the second
    // step on.
    ClearCalls();
    blend_t_.clear();
    // The unit runs where the neck unit's init puts its mode-2 head gun.
    Call(sym::Unit28_201_HeadGunMode2, object_);
  }

  uint32_t object_ = 0, work_ = 0, bullet_ = 0;
  bool pool_full_ = false;
  std::vector<uint32_t> blend_t_;
  uint32_t template_owner_ = 0, template_word_4_ = 0, template_tail_ = 0;
  uint32_t listed_params_[11] = {};
};

TEST_F(EmitterUnitTest, FiresTheFastPairBySideWithoutThePlayerTest) {
  // Only side -1 gets the faster shot at -20 with its own pair of halfwords. Sides 0 and 3 share
  // the other set, so the choice is between negative and not negative as far as these rows go.
  struct Case {
    int32_t side;
    int32_t speed;
    uint16_t at18, at20;
  } const cases[] = {{-1, -20, 3840, 8192}, {0, -15, 4352, 7168}, {3, -15, 4352, 7168}};
  // The player-state byte is 0 and the unit far above the low-shooter line.
  Game()->fire_anywhere = 0;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.side);
    Poke<int32_t>(work_ + 44, t.side);
    // A timer at 0 fires on this step and is reloaded with 9 from offset 116. The bullet's first
    // byte is put back to 1 because firing changes it to 2.
    Poke<int32_t>(work_ + 112, 0);
    Poke<uint8_t>(bullet_, 1);
    Step();
    EXPECT_EQ(Peek<int32_t>(work_ + 112), 9);
    ASSERT_EQ(blend_t_.size(), 1u);
    // For n = 5 the division comes first: 127 / 4 is 31, times 7 is 217. Multiplying first would
    // give 222, so the order matters.
    EXPECT_EQ(blend_t_[0], 7u * (127 / 4));
    const auto fired = CallsOf(sym::AllocBullet);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].r[0], 19u);
    // In 16.16 pixels x is 30 plus 640 * 640 / 65536 = 6.25, so 36.25. On the next line y is -2,
    // plus the unit's own 16, plus 640 * 2688 / 65536 = 26.25, so 40.25. Only y adds the unit's
    // position word at offset 8 here.
    EXPECT_EQ(static_cast<int32_t>(fired[0].r[1]), (30 << 16) + 640 * 40 * 16);
    EXPECT_EQ(static_cast<int32_t>(fired[0].r[2]), (-2 * 65536) + 0x100000 + 640 * 168 * 16);
    EXPECT_EQ(static_cast<int32_t>(fired[0].r[3]), t.speed);
    EXPECT_EQ(fired[0].r[4], 40u);
    EXPECT_EQ(Peek<uint8_t>(bullet_), 2);
    EXPECT_EQ(Peek<uint16_t>(bullet_ + 18), t.at18);
    EXPECT_EQ(Peek<uint16_t>(bullet_ + 20), t.at20);
    EXPECT_EQ(template_owner_, object_);
    // Only the low half of the word at offset 4 has to be 0. The upper half is left unchecked.
    EXPECT_EQ(template_word_4_ & 0xFFFF, 0u);
    EXPECT_EQ(template_tail_, 0u);
  }
}

TEST_F(EmitterUnitTest, TimersLimitsAndHeldShots) {
  // Counting down: nothing this frame.
  Poke<int32_t>(work_ + 112, 2);
  Step();
  EXPECT_EQ(Peek<int32_t>(work_ + 112), 1);
  EXPECT_TRUE(CallsOf(sym::AllocBullet).empty());

  // The no-fire word: the timer reloads, no bullet is taken.
  SetWord(sym::NoFireTimer, 5);
  // The no-fire word holds back the bullet but not the timer, which still reloads to 9. A blocked
  // shot is therefore lost, not saved up for the moment the word clears.
  Poke<int32_t>(work_ + 112, 0);
  Step();
  EXPECT_EQ(Peek<int32_t>(work_ + 112), 9);
  EXPECT_TRUE(CallsOf(sym::AllocBullet).empty());
  EXPECT_TRUE(CallsOf(sym::CopyBulletTemplate).empty());
  SetWord(sym::NoFireTimer, 0);

  // A full pool: nothing copied.
  pool_full_ = true;
  Poke<int32_t>(work_ + 112, 0);
  Step();
  EXPECT_EQ(CallsOf(sym::AllocBullet).size(), 1u);
  EXPECT_TRUE(CallsOf(sym::CopyBulletTemplate).empty());
  pool_full_ = false;

  // n = 1 blends at 0.
  Poke<int32_t>(work_ + 52, 1);
  Poke<int32_t>(work_ + 112, 0);
  Step();
  ASSERT_EQ(blend_t_.size(), 1u);
  EXPECT_EQ(blend_t_[0], 0u);

  // The height limits, and the hold word.
  struct Limit {
    int32_t n, y;
    uint32_t hold;
    bool acts;
  } const limits[] = {{5, 0x43FFFF, 0, true}, {5, 0x440000, 0, false}, {6, 0x63FFFF, 0, true},
                      {6, 0x640000, 0, false}, {5, 0x100000, 1, false}};
  for (const Limit& t : limits) {
    SCOPED_TRACE(t.y);
    Poke<int32_t>(work_ + 52, t.n);
    Poke<int32_t>(work_ + 8, t.y);
    Poke<uint32_t>(work_ + 84, t.hold);
    Poke<int32_t>(work_ + 112, 0);
    Step();
    EXPECT_EQ(Peek<int32_t>(work_ + 112), t.acts ? 9 : 0);
  }
}

TEST_F(EmitterUnitTest, TheSecondEmitterStartsListedObjects) {
  // Keeps the first emitter quiet. The timer goes from 5 to 2 over the three steps below and so
  // doesn't reach a shot, while the nonzero word at offset 108 lets the second emitter run.
  Poke<int32_t>(work_ + 112, 5);
  Poke<uint32_t>(work_ + 108, 1);
  Poke<int32_t>(work_ + 188, 3);
  // The second angle wraps modulo 512. For n = 5 and angle 40 it is 40 - 140 = -100, which becomes
  // 412. For n = 7 the extra 128 gives 40 - 76 = -36, so 476. For angle 500 it is 590, so 78.
  struct Case {
    int32_t n, angle, angle2;
  } const cases[] = {
      {5, 40, 40 + (40 - 320) / 2},   // the quotient truncated toward 0
      {7, 40, 40 + (128 + 40 - 320) / 2},
      {5, 500, 500 + (500 - 320) / 2},  // past a turn: the parameter keeps the angle modulo 512
  };
  int32_t count = 3;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.n);
    Poke<int32_t>(work_ + 52, t.n);
    Poke<int32_t>(work_ + 36, t.angle);
    Poke<int32_t>(work_ + 180, 0);
    Step();
    EXPECT_EQ(Peek<int32_t>(work_ + 180), 4);
    const auto started = CallsOf(sym::StartListedObject);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].r[0], 69u);
    const uint32_t a2 = static_cast<uint32_t>(t.angle2) & 511;
    EXPECT_EQ(static_cast<int32_t>(started[0].r[1]), (30 << 16) + 640 * static_cast<int32_t>(a2 * 16));
    // Unlike the bullet's y, this one does not add the unit's height at offset 8. For index 412
    // the quarter turn wraps to 28, which gives -2 + 4.375 = 2.375 px.
    EXPECT_EQ(static_cast<int32_t>(started[0].r[2]),
              (-2 * 65536) + 640 * static_cast<int32_t>(((a2 + 128) & 511) * 16));
    EXPECT_EQ(listed_params_[3], 64u);
    EXPECT_EQ(listed_params_[4], a2);
    // The object gets the counter's value from before the step, and the word at offset 188 is then
    // one higher. Starting from 3, the three objects receive 3, 4 and 5.
    EXPECT_EQ(listed_params_[5], static_cast<uint32_t>(count));
    EXPECT_EQ(listed_params_[6], object_);
    EXPECT_EQ(listed_params_[0] | listed_params_[1] | listed_params_[2] | listed_params_[7], 0u);
    EXPECT_EQ(Peek<int32_t>(work_ + 188), ++count);
  }
}

// --- The side panel ----------------------------------------------------------------------------

class SidePanelTest : public SlotStatusTest {
 protected:
  // Starts from a panel that is shown, with both slots fully faded in and slot 0 in front. Tests
  // change only what they are about. The layers they expect, 96, 100 and 101, go with the priority
  // of 100 set here.
  SidePanelTest() {
    panel_ = Game().side_panel(Guest());
    Panel().panel.priority = 100;
    Panel().panel.hold = 1;
    Panel().fade[0] = 255;
    Panel().fade[1] = 255;
    Panel().front_slot = 0;
  }
  SidePanelState& Panel() { return *gp<SidePanelState>(panel_); }
  // A frame of the panel as the status display's controller runs it.
  void Frame() {
    // Clears the recorded sprites and the blend tally first, so counts in a test cover one frame
    // only. The step is called directly with the game block, without going through a status block.
    ClearDrawn();
    GuestContext c = Guest();
    StepStatusPanel(c, game_);
  }
  uint32_t panel_ = 0;
};

TEST_F(SidePanelTest, TheGaugeBarsReachAcrossWithTheGauge) {
  // The bar covers 120 px over the range 0 to 9999, with integer division. A gauge of 4999 gives
  // 599880 / 9999 = 59, so the left bar stands at -1 px and the right one, which mirrors it, at
  // 241 px.
  struct Case {
    int32_t gauge;
    int32_t left_x, right_x;
  } const cases[] = {{9999, 60, 180}, {0, -60, 300}, {4999, -60 + 4999 * 120 / 9999, 300 - 4999 * 120 / 9999}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.gauge);
    RecordView(0).slots[0].gauge = t.gauge;
    RecordView(0).slots[1].gauge = t.gauge;
    Frame();
    // Idle markers: the left ones first (slot o, d, d's bar twice), then the right.
    const auto markers = DrawnWith(5208);
    ASSERT_EQ(markers.size(), 8u);
    EXPECT_EQ(markers[2].x, t.left_x * kPx);
    EXPECT_EQ(markers[3].x, t.left_x * kPx);
    EXPECT_EQ(markers[6].x, t.right_x * kPx);
    EXPECT_EQ(markers[7].x, t.right_x * kPx);
    // The bar is drawn twice at the same place with different blend words, both at full opacity.
    // Dropping one of the pair would change the look without moving anything.
    EXPECT_EQ(Header(markers[2]), kItemHeader | 0x2230000 | 0xFF00);
    EXPECT_EQ(Header(markers[3]), kItemHeader | 0x6210000 | 0xFF00);
  }
}

TEST_F(SidePanelTest, MarkersFadeAndTheCentreSpritesSitOnTheirLayers) {
  RecordView(0).slots[0].flag = 1;  // slot 0 is active: its marker is 5207
  Panel().fade[0] = 255;
  Panel().fade[1] = 0;
  Frame();
  // Slot 0 is in front (d = 0): its fade holds at 255, slot 1's stays 0.
  EXPECT_EQ(Panel().fade[0].get(), 255);
  EXPECT_EQ(Panel().fade[1].get(), 0);
  const auto active = DrawnWith(5207), idle = DrawnWith(5208);
  ASSERT_EQ(active.size(), 4u);  // M(d) on the left, with its bar twice, and M(d) right
  ASSERT_EQ(idle.size(), 4u);
  // The front slot's left marker has opacity 192 at full fade. Its counterpart on the right is
  // scaled by the other slot's fade, which is 0 here, so it is still drawn but with opacity 0.
  EXPECT_EQ(Header(active[0]), kItemHeader | 0x2230000 | (192u << 8));
  EXPECT_EQ(Colour(active[0]), 0x404040u);
  EXPECT_EQ(Header(idle[0]), kItemHeader | 0x2230000);  // M(o) at fade 0
  EXPECT_EQ(Header(active[3]), kItemHeader | 0x6230000);  // M(d) right: 64 x F(o)
  const auto back = DrawnWith(5203), front = DrawnWith(5206);
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(front.size(), 1u);
  EXPECT_EQ(back[0].layer, 96);
  EXPECT_EQ(back[0].y, 12 * kPx);
  EXPECT_EQ(Header(back[0]), kItemHeader | 0x223C000);
  EXPECT_EQ(front[0].layer, 100);
  EXPECT_EQ(front[0].y, 8 * kPx);
  // The front sprite keeps the header the double gave it, so it isn't tinted. That is why the
  // tally below comes to 9 and not 10.
  EXPECT_EQ(Header(front[0]), kItemHeader);
  // Every tinted sprite counted: 8 markers and the back sprite.
  EXPECT_EQ(Blended(), 9u);
}

TEST_F(SidePanelTest, SlidesAndHides) {
  // States 0, 2 and 4 set up a movement and hand over to states 1, 3 and 5 in the same frame.
  // State 3 stops at -8 px and state 5 climbs back to 0 by half a pixel a frame. The hide offset
  // moves on its own: towards -16 px when hold is 0, back to 0 when it is 1, and not at all while
  // the freeze word is set.
  struct Step {
    int32_t state, slide, hide;
    uint32_t show, freeze;
    int32_t state_after, slide_after, hide_after;
  } const steps[] = {
      {0, -5, 0, 1, 0, 1, 0, 0},
      {2, 0, 0, 1, 0, 3, -kPx, 0},
      {3, -8 * kPx, 0, 1, 0, 1, -8 * kPx, 0},
      {4, -8 * kPx, 0, 1, 0, 5, -15 * kPx / 2, 0},
      {5, -kPx / 2, -kPx / 2, 1, 0, 1, 0, 0},
      {1, 0, -3 * kPx, 1, 1, 1, 0, -3 * kPx},
      {1, 0, -15 * kPx, 0, 0, 1, 0, -16 * kPx},
      {6, 7, -16 * kPx, 0, 0, 6, 7, -16 * kPx},
  };
  for (const Step& t : steps) {
    SCOPED_TRACE(t.state);
    Panel().panel.state = t.state;
    Panel().panel.bump_offset = t.slide;
    Panel().panel.slide_offset = t.hide;
    Panel().panel.hold = t.show;
    Game()->flow_word_136 = t.freeze;
    Frame();
    EXPECT_EQ(Panel().panel.state.get(), t.state_after);
    EXPECT_EQ(Panel().panel.bump_offset.get(), t.slide_after);
    EXPECT_EQ(Panel().panel.slide_offset.get(), t.hide_after);
  }
  // The frame count rises once for each of the eight rows, including the frozen one and the one in
  // state 6, which has no movement of its own.
  EXPECT_EQ(Panel().panel.frame_count.get(), 8);
}

TEST_F(SidePanelTest, SwitchingSlotsFlashesBySideInPlay) {
  // In these rows the slot that flashes is the one that is not current: current 1 flashes slot 0
  // and current 0 flashes slot 1. A flash needs front_slot to change, so each row starts with
  // front_slot different from the value it will get.
  struct Case {
    int32_t k;
    uint32_t current;
    uint32_t flashed;
  } const cases[] = {{0, 1, 0}, {1, 0, 1}, {1, 1, 0}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.k);
    Game()->current_player = t.k;
    const uint32_t record = t.k == 0 ? 0u : 1u;
    Poke<uint8_t>(Record(record), 0);  // no stock rows: the flash stays as set
    RecordView(record).current_slot = t.current;
    Panel().front_slot = 0;
    if (t.k == 1 && t.current == 1) Panel().front_slot = 1;  // d = 0 now: a change
    Panel().flash[0] = 0;
    Panel().flash[1] = 0;
    Frame();
    // The front slot is the current slot, swapped for player 1. Player 1 with slot 0 gives 1, and
    // with slot 1 gives 0.
    const uint32_t d = (t.current + static_cast<uint32_t>(t.k)) & 1;
    EXPECT_EQ(Panel().front_slot.get(), d);
    EXPECT_EQ(Panel().flash[t.flashed].get(), 255);
    EXPECT_EQ(Panel().flash[1 - t.flashed].get(), 0);
  }
}

TEST_F(SidePanelTest, StockRowsDrawEachStockAndLowerTheFlash) {
  RecordView(0).slots[0].stock = 2;
  RecordView(0).slots[1].stock = 0;
  RecordView(0).slots[0].flag = 1;
  Panel().flash[0] = 4;
  Panel().flash[1] = 100;
  // Phase 62 with an expired tick makes the frame step to 63 before drawing. Being the last of 64,
  // it makes the offsets wrap: the other half shows 63 + 32 = 95, so 31, and the second icon 63 +
  // 8 = 71, so 7.
  Panel().panel.fast_phase = 62;
  Panel().panel.fast_tick = 0;  // frame B steps to 63 this frame
  Frame();
  // Slot 0's row twice (left and right), two icons of four sprites each.
  const auto p = DrawnIn(5292, 5292 + 63);
  // Two rows of two icons give four icons. Each has two sprites in this range and two in the range
  // from 5260, so both lists hold 8.
  ASSERT_EQ(p.size(), 8u);
  EXPECT_EQ(p[0].id, 5292u + 63);
  EXPECT_EQ(p[0].x, 17 * kPx);
  EXPECT_EQ(p[0].y, 6 * kPx);
  EXPECT_EQ(p[1].id, 5292u + ((63 + 32) & 63));
  EXPECT_EQ(p[2].id, 5292u + ((63 + 8) & 63));  // the second icon
  EXPECT_EQ(p[2].x, 34 * kPx);
  // Full fade with K = 0 on the left: the greys the other builds fix.
  EXPECT_EQ(Header(p[0]), kItemHeader | 0x2210000 | (192u << 8));
  EXPECT_EQ(Header(p[1]), kItemHeader | 0x6130000 | (60u << 8));
  EXPECT_EQ(Colour(p[1]), 0x545454u);
  const auto q = DrawnIn(5260, 5260 + 31);
  ASSERT_EQ(q.size(), 8u);
  // The second sprite group runs through 32 frames, so the same phase wraps differently: 63 + 16 -
  // 1 = 78, and 78 & 31 is 14, sprite 5274.
  EXPECT_EQ(q[0].id, 5260u + ((63 + 16 - 1) & 31));
  EXPECT_EQ(q[0].layer, 101);
  EXPECT_EQ(Colour(q[0]), 0x606060u);
  EXPECT_EQ(Colour(q[1]), 0x787878u);
  // The right row runs leftwards from 226 px.
  EXPECT_EQ(p[4].x, 226 * kPx);
  EXPECT_EQ(p[6].x, 209 * kPx);
  // A row with no stock still lowers its slot's flash: twice a frame.
  EXPECT_EQ(Panel().flash[0].get(), 0);
  EXPECT_EQ(Panel().flash[1].get(), 84);
}

TEST_F(SidePanelTest, APlayerOutOfPlayGetsNoRowsAndKeepsHisFlash) {
  // A 0 in the record's first byte takes the player out of play. The rows are skipped entirely, so
  // the flash stays at 100, unlike a row with no stock, which still lowers it.
  Poke<uint8_t>(Record(0), 0);
  RecordView(0).slots[0].stock = 3;
  Panel().flash[1] = 100;
  Frame();
  EXPECT_TRUE(DrawnIn(5212, 5300).empty());
  EXPECT_EQ(Panel().flash[1].get(), 100);
}

TEST_F(SidePanelTest, RefusedSpritesAreNotTintedOrCounted) {
  // The double now returns 0 for the item. The panel still has to try its draws, which the
  // nonempty list shows, but it must check the result before writing a tint through it or raising
  // the tally.
  refuse_draws_ = true;
  Frame();
  EXPECT_FALSE(drawn_.empty());
  EXPECT_EQ(Blended(), 0u);
}

// --- The player status display ------------------------------------------------------------------

TEST_F(PlayerStatusTest, TheScoreIsRightAlignedWithASeparatorAfterEveryThirdDigit) {
  // Leading zeros are skipped, but a score of 0 still shows one digit. A separator needs a digit
  // to its left, so 123 has none, 1234 has one, and eleven digits have three.
  struct Case {
    const char* score;
    uint32_t digits, separators;
  } const cases[] = {{"0", 1, 0}, {"123", 3, 0}, {"1234", 4, 1}, {"1234567", 7, 2}, {"99999999999", 11, 3}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.score);
    SetScore(0, t.score);
    Draw();
    const auto digits = DrawnIn(439, 448);
    ASSERT_EQ(digits.size(), t.digits);
    // The units at the right edge, 7 px per digit.
    EXPECT_EQ(digits[0].x, (20 + 70 - 7) * kPx);
    EXPECT_EQ(digits[0].layer, 247);
    EXPECT_EQ(digits.back().id, 439u + static_cast<uint32_t>(t.score[0] - '0'));
    const auto separators = DrawnWith(374);
    ASSERT_EQ(separators.size(), t.separators);
    ASSERT_EQ(DrawnWith(44).size(), t.separators);
    if (t.separators) {
      // Between the third and the fourth digit from the right.
      EXPECT_EQ(separators[0].x, (20 + 70 - 21 - 4) * kPx);
      EXPECT_EQ(separators[0].y, 27 * kPx);
      EXPECT_EQ(Header(separators[0]), kItemHeader | 0x02218000);
      EXPECT_EQ(Colour(separators[0]), 0x008000u);
      EXPECT_EQ(Header(DrawnWith(373)[0]), kItemHeader | 0x02214000);
      EXPECT_EQ(DrawnWith(44)[0].y, 28 * kPx);
      EXPECT_EQ(Header(DrawnWith(44)[0]), kItemHeader);
    }
  }
}

TEST_F(PlayerStatusTest, TheSeparatorTintFollowsThePlayMode) {
  // The shortest kind of score that has a separator. With three digits there would be no tinted
  // sprite to look at.
  SetScore(0, "1000");
  for (auto [mode, tint] : {std::pair{0u, 0x008000u}, std::pair{1u, 0x800000u}, std::pair{2u, 0x000080u}}) {
    Game()->mode = mode;
    Draw();
    ASSERT_EQ(DrawnWith(374).size(), 1u);
    EXPECT_EQ(Colour(DrawnWith(374)[0]), tint);
  }
}

TEST_F(PlayerStatusTest, TheScoreGlowsOnEveryFourthFrame) {
  SetScore(0, "5");
  SetWord(sym::StatusGlowEnable, 1);
  // The glow shows when the frame counter is a multiple of 4: 8 glows, 9 does not. It adds two
  // copies of the digit, offset by a pixel to either side, so the sprite count goes from 1 to 3.
  for (auto [frame, glows] : {std::pair{8u, 2u}, std::pair{9u, 0u}}) {
    SetWord(sym::StageFrameCounter, frame);
    Draw();
    const auto fives = DrawnWith(444);
    // The digit drawn normally comes first and its copies follow, so the offsets below are
    // measured from fives[0].
    ASSERT_EQ(fives.size(), 1u + glows);
    if (glows) {
      EXPECT_EQ(fives[1].x, fives[0].x + kPx);
      EXPECT_EQ(fives[1].y, fives[0].y - kPx);
      EXPECT_EQ(fives[2].x, fives[0].x - kPx);
      EXPECT_EQ(Header(fives[1]), kItemHeader | 0x0221FF00);
      EXPECT_EQ(Colour(fives[1]), 0xF08040u);
    }
  }
}

TEST_F(PlayerStatusTest, TheHighScoreIsTakenOnlyWhenPassed) {
  struct Case {
    const char* high;
    const char* score;
    bool taken;
  } const cases[] = {{"500", "499", false}, {"500", "500", false}, {"500", "501", true}, {"0", "10000000000", true}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.score);
    // Record 1 only serves to turn the text into digits here; its panel isn't drawn. The digits
    // are then copied into the block as the score to beat.
    SetScore(1, t.high);
    std::memcpy(Block().high_score, RecordView(1).score, kScoreDigits);
    Block().sides[0].new_high_score = 0;
    SetScore(0, t.score);
    Draw();
    // For equal scores the digits would match either way, so the flag on the next line is what
    // shows that a tie doesn't count as a new high score.
    EXPECT_EQ(std::memcmp(Block().high_score, (t.taken ? RecordView(0) : RecordView(1)).score, kScoreDigits), 0);
    EXPECT_EQ(Block().sides[0].new_high_score.get(), t.taken ? 1u : 0u);
  }
}

TEST_F(PlayerStatusTest, WithTheDisplayOffNothingIsDrawnOrChanged) {
  Game().panels_shown() = 0;
  SetScore(0, "999");
  // A value the display would otherwise replace. With the panels off it must return before
  // touching the offset, the high score or the side's set-up flag, so the set-up is still due once
  // the panels come on.
  Block().extras_offset = 5;
  Draw();
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(Block().high_score[0], 0);
  EXPECT_EQ(Block().extras_offset.get(), 5);
  EXPECT_EQ(Block().sides[0].started.get(), 0u);
}

TEST_F(PlayerStatusTest, TheLivesRowShowsAllButTheLifeInPlay) {
  // The row shows one icon fewer than the lives, at most 7: 3 lives give 2 icons and 12 give 7.
  // Counts of 0 and below give none, so the subtraction must not wrap to a large number.
  struct Case {
    int16_t lives;
    uint32_t icons;
  } const cases[] = {{0, 0}, {1, 0}, {3, 2}, {12, 7}, {-4, 0}};
  for (uint32_t side = 0; side < 2; ++side) {
    for (const Case& t : cases) {
      SCOPED_TRACE(t.lives);
      RecordView(side).lives() = t.lives;
      RecordView(side).slot_choice = static_cast<uint8_t>(side);
      Draw(side);
      const auto icons = DrawnWith(side ? 0x145B : 0x145A);
      ASSERT_EQ(icons.size(), t.icons);
      for (uint32_t j = 0; j < icons.size(); ++j) {
        // Both rows step 16 px per icon, side 0 to the right from 8 px and side 1 to the left from
        // 220 px.
        EXPECT_EQ(icons[j].x, (side ? 220 - 16 * static_cast<int32_t>(j) : 8 + 16 * static_cast<int32_t>(j)) * kPx);
        EXPECT_EQ(icons[j].y, 300 * kPx);
      }
    }
  }
}

TEST_F(PlayerStatusTest, TheFirstFrameSetsUpTheSideOnce) {
  RecordView(0).slots[0].stock = 3;
  RecordView(0).current_slot = 1;
  start_request_ = true;
  Draw();
  // A reference into guest memory, so the checks after the draw read the current values.
  const StatusSideRecord& s = Block().sides[0];
  EXPECT_EQ(s.started.get(), 1u);
  EXPECT_EQ(s.word_16.get(), 0x200000);
  EXPECT_EQ(s.stock_count.get(), 3);
  EXPECT_EQ(s.anchor_x.get(), 0x140000);
  EXPECT_EQ(s.anchor_y.get(), 0x100000);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(s.stock_entries[i][0].get(), i < 3 ? 1 : 0);
    EXPECT_EQ(s.stock_entries[i][2].get(), i < 3 ? 1 : 0);
  }
  // Only the current slot is placed, at 60 px and 50 px. The other slot's x must stay 0.
  EXPECT_EQ(RecordView(0).slots[1].x.get(), 0x3C0000);
  EXPECT_EQ(RecordView(0).slots[1].y.get(), 0x320000);
  EXPECT_EQ(RecordView(0).slots[0].x.get(), 0);
  const auto requests = CallsOf(sym::TakeStartRequest);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].r[0], game_);
  EXPECT_EQ(requests[0].r[1], 0u);
  Draw();
  // The started flag is now 1, so the second draw must not ask for the start request again. Doing
  // so would also place the player anew in the middle of play.
  EXPECT_TRUE(CallsOf(sym::TakeStartRequest).empty());
}

TEST_F(PlayerStatusTest, ALargeStockFillsOnlyTheSixStockEntries) {
  // Far more than the six entries a side has. The fill must stop at the sixth, while the count
  // keeps the full 200. Running on would overwrite the words that follow the side record.
  RecordView(1).slots[1].stock = 200;
  Draw(1);
  const StatusSideRecord& s = Block().sides[1];
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(s.stock_entries[i][1].get(), 0);
  EXPECT_EQ(s.stock_entries[5][2].get(), 1);
  EXPECT_EQ(s.stock_count.get(), 200);
  EXPECT_EQ(s.anchor_x.get(), 0xDC0000);
  EXPECT_EQ(s.anchor_y.get(), static_cast<int32_t>(0xFFF00000u));
  // The gauge panel's words after the second side record are untouched: its
  // selection word still matches, so no swap starts.
  EXPECT_EQ(Block().swap_level.get(), 0);
}

TEST_F(PlayerStatusTest, TheIconAnimates) {
  StatusSideRecord& s = Block().sides[1];
  // Without this the first draw would run the side's set-up instead of finding a side already in
  // use.
  s.started = 1;
  s.icon_frame = 7;
  s.icon_countdown = 0;
  s.icon_reload = 3;
  Draw(1);
  // Frame 7 is the last, so an expired countdown wraps to frame 0 and reloads 3 in the same draw.
  // The next draw only lowers the countdown to 2 and shows the same sprite again.
  EXPECT_EQ(s.icon_frame.get(), 0);
  EXPECT_EQ(s.icon_countdown, 3);
  ASSERT_EQ(DrawnWith(0x157F).size(), 1u);
  EXPECT_EQ(DrawnWith(0x157F)[0].x, 200 * kPx);
  Draw(1);
  EXPECT_EQ(s.icon_countdown, 2);
  EXPECT_EQ(DrawnWith(0x157F).size(), 1u);
}

TEST_F(PlayerStatusTest, PickupTotalsFadeByTheNearerWatchedPoint) {
  RecordView(0).lifetime_pickups = 5;
  RecordView(0).pickup_total = 0;
  Block().row_offset = 2 * kPx;
  // The opacity fits distance * 255 / 128, held between 32 and 255: 64 px gives 127, and 16 px
  // would give 31 but is raised to 32. The sign of the distance doesn't matter.
  struct Case {
    int32_t dy;  // of the nearer point from (10 px, row + 278 px)
    uint32_t opacity;
  } const cases[] = {{0, 32}, {16, 32}, {64, 127}, {-64, 127}, {128, 255}, {400, 255}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.dy);
    // Only the first point moves. The second stays 1000 px away, so a change in opacity shows that
    // the nearer of the two decides.
    Block().watched[0].x = 10 * kPx;
    Block().watched[0].y = (280 + t.dy) * kPx;
    Draw();
    const auto digits = DrawnIn(272, 281);
    // The lifetime total 5: one digit, at the left start.
    const Drawn* five = nullptr;
    for (const Drawn& d : digits) {
      // The gauge numbers use the same sprite ids on another row, so the lifetime digit is picked
      // out by its height: 278 px plus the 2 px row offset.
      if (d.y == 280 * kPx) five = &d;
    }
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->id, 277u);
    EXPECT_EQ(five->x, 10 * kPx);
    EXPECT_EQ(Header(*five), kItemHeader | 0x02230000 | (t.opacity << 8));
    EXPECT_EQ(Colour(*five), 0x808080u);
  }
  EXPECT_TRUE(DrawnIn(144, 153).empty());
}

TEST_F(PlayerStatusTest, PickupTotalsAlignBySideAndBlink) {
  // The side panel's slide and hide offsets: u = 2.0, 12 px sideways.
  const gp<SidePanelState> panel(Game().side_panel(Guest()));
  panel->panel.bump_offset = kPx;
  panel->panel.slide_offset = kPx;
  Block().total_x_offset = 3 * kPx;
  // Digits are 12 px apart. Side 0 starts at the left, 12 + 12 + 3 = 27 px. Side 1 subtracts the
  // offsets and aligns right, so 42 ends at the seventh place, 72 px in. The blink colour appears
  // on frame 4 but not on frame 2, and a total of 99999 has a colour of its own.
  struct Case {
    uint32_t side;
    int32_t total;
    uint32_t blink, frame;
    uint32_t colour;
    std::vector<int32_t> xs;
  } const cases[] = {
      {0, 42, 0, 0, 0x908080, {27, 39}},
      {1, 42, 0, 0, 0x908080, {183 - 12 - 3 + 60, 183 - 12 - 3 + 72}},
      {0, 42, 1, 4, 0xC0C000, {27, 39}},
      {0, 99999, 1, 4, 0xFF00FF, {27, 39, 51, 63, 75}},
      {0, 42, 1, 2, 0x908080, {27, 39}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.xs.size());
    RecordView(t.side).pickup_total = t.total;
    Game().total_blink() = t.blink;
    SetWord(sym::StageFrameCounter, t.frame);
    Draw(t.side);
    const auto digits = DrawnIn(144, 153);
    ASSERT_EQ(digits.size(), t.xs.size());
    for (size_t k = 0; k < digits.size(); ++k) {
      EXPECT_EQ(digits[k].x, t.xs[k] * kPx);
      EXPECT_EQ(digits[k].y, 262 * kPx);
      EXPECT_EQ(Colour(digits[k]), t.colour);
    }
  }
}

TEST_F(PlayerStatusTest, TheContinuePathShowsTheCaptionAndTheOldCountdownDigit) {
  RecordView(1).continue_flag() = 1;
  // A new press count starts a new continue period.
  SetWord(sym::PressCount, 4);
  Game().continue_digit() = 3;
  Draw(1);
  const StatusSideRecord& s = Block().sides[1];
  EXPECT_EQ(s.continue_period.get(), 4u);
  EXPECT_EQ(Game().continue_digit(), 9);
  EXPECT_EQ(Game().continue_frames(0), 90);
  EXPECT_EQ(Game().continue_frames(1), 90);
  const auto caption = CallsOf(sym::QueueDebugText);
  ASSERT_EQ(caption.size(), 1u);
  EXPECT_EQ(caption[0].r[0], 152u);
  EXPECT_EQ(caption[0].r[1], 34u);
  EXPECT_EQ(caption[0].r[2], 248u);
  EXPECT_EQ(caption[0].r[3], Addr(sym::PanelSlotLabelB));
  const auto digit = CallsOf(sym::QueueFormattedText);
  ASSERT_EQ(digit.size(), 1u);
  EXPECT_EQ(digit[0].r[0], 232u);
  // The digit is read before the restart, so this frame still shows the old 3 although the game
  // block already holds 9. Swapping the two steps would show 9 here.
  EXPECT_EQ(digit[0].r[3], 3u);
  EXPECT_EQ(digit[0].r[4], 1u);
  EXPECT_EQ(WordAt(sym::TextStyleWord), 0x80808080u);
  EXPECT_EQ(CallsOf(sym::DrawPlayerStatusExtras).size(), 1u);
  EXPECT_TRUE(DrawnIn(439, 448).empty());
  // The continue path doesn't run the side's set-up, so that remains due for when the player is
  // back.
  EXPECT_EQ(s.started.get(), 0u);

  // The final-score flag: the score instead of the caption, without glow.
  Block().sides[1].final_score = 1;
  SetWord(sym::StatusGlowEnable, 1);
  Draw(1);
  EXPECT_TRUE(CallsOf(sym::QueueDebugText).empty());
  EXPECT_EQ(Block().extras_offset.get(), 0x100000);
  // Exactly one sprite for a score of 0. The frame counter and the enable word would allow the
  // glow, whose two copies would make it 3.
  EXPECT_EQ(DrawnIn(439, 448).size(), 1u);
  EXPECT_EQ(Game().continue_digit(), 9);  // the same period: not restarted
}

// --- The gauge panel --------------------------------------------------------------------------------

class GaugePanelTest : public PlayerStatusTest {
 protected:
  GaugePanelTest() {
    // Marks both sides as set up, so that drawing doesn't first run the one-time set-up and change
    // slot positions and stock entries.
    for (uint32_t side = 0; side < 2; ++side) Block().sides[side].started = 1;
    // Makes the frame table map each index to itself, so the backdrop's sprite id directly shows
    // which index was looked up.
    for (uint32_t i = 0; i < 16; ++i) SetWord(sym::GaugeBackdropFrames, i, i);
  }
  // The gauge digits drawn at the panel's row, in order.
  std::vector<Drawn> PanelDigits() const {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn_) {
      // Lifetime totals use the same digit sprites, so the row at 28 px is what tells a gauge
      // digit from them.
      if (d.id >= 272 && d.id <= 281 && d.y == 28 * kPx) out.push_back(d);
    }
    return out;
  }
};

TEST_F(GaugePanelTest, AZeroGaugeShowsOneDigitAtEachSidesStart) {
  Block().panel_fade[0] = 255;
  Block().panel_fade[1] = 255;
  Draw();
  const auto digits = PanelDigits();
  // Layer 0 (slot 1): left, the slide copy that has come across from the
  // left, right; layer 1 (slot 0): left, right.
  ASSERT_EQ(digits.size(), 5u);
  EXPECT_EQ(digits[0].x, 8 * kPx);
  EXPECT_EQ(digits[1].x, (8 + 240) * kPx);
  EXPECT_EQ(digits[2].x, (181 + 48) * kPx);
  EXPECT_EQ(digits[3].x, 8 * kPx);
  EXPECT_EQ(digits[4].x, (181 + 48) * kPx);
  for (const Drawn& d : digits) EXPECT_EQ(d.id, 272u);
  // The five gauge digits are the only blended sprites: the score 0 has no
  // separator and the totals are 0.
  EXPECT_EQ(Blended(), 5u);
}

TEST_F(GaugePanelTest, AFullGaugeOrTheLinkGetsTheBackdrop) {
  // A backdrop appears from 9999 up, one per digit, so 10500 gets five for each number. The link
  // word gives it at any value: 12 gets two.
  struct Case {
    int32_t gauge;
    uint32_t link;
    uint32_t backdrops;  // per drawn digit of the selected slot's left number
  } const cases[] = {{9999, 0, 4}, {9998, 0, 0}, {10500, 0, 5}, {12, 1, 2}};
  // The backdrop changes every second frame, so counter 6 means index 3 and, with the table above,
  // sprites 398 and 383.
  SetWord(sym::StageFrameCounter, 6);  // backdrop frame 3
  for (const Case& t : cases) {
    SCOPED_TRACE(t.gauge);
    Game()->current_player = 0;
    RecordView(0).slots[0].gauge = t.gauge;
    RecordView(0).slots[1].gauge = t.gauge;
    RecordView(0).link_word = t.link;
    Draw();
    // Four numbers of the gauge (two per layer) show the backdrop.
    EXPECT_EQ(DrawnWith(395 + 3).size(), 4 * t.backdrops);
    EXPECT_EQ(DrawnWith(380 + 3).size(), 4 * t.backdrops);
    if (t.backdrops) {
      EXPECT_EQ(Colour(DrawnWith(398)[0]), 0x008000u);
      // The left number's backdrops come first, so the index equal to the digit count is the first
      // one of the right number, which has its own tint.
      EXPECT_EQ(Colour(DrawnWith(398)[t.backdrops]), 0x800000u);  // the right number
      EXPECT_EQ(Colour(DrawnWith(383)[0]), kItemColour);
    }
  }
}

TEST_F(GaugePanelTest, ASelectionChangeStartsTheSwapAndTheFades) {
  RecordView(0).current_slot = 1;
  Block().panel_slot = 0;
  Block().panel_fade[0] = 200;
  Block().panel_fade[1] = 10;
  Draw();
  EXPECT_EQ(Block().panel_slot.get(), 1u);
  // The swap starts at 255 and already loses 8 in the frame that starts it. The fades move by 16
  // in opposite directions: the new slot from 10 to 26, the old one from 200 to 184.
  EXPECT_EQ(Block().swap_level.get(), 247);
  EXPECT_EQ(Block().panel_fade[1].get(), 26);
  EXPECT_EQ(Block().panel_fade[0].get(), 184);
  Draw();
  EXPECT_EQ(Block().swap_level.get(), 239);
  // Less than one step is left, so the level must stop at 0 and not go below.
  Block().swap_level = 3;
  Draw();
  EXPECT_EQ(Block().swap_level.get(), 0);
}

TEST_F(GaugePanelTest, AChangeOfTheDeselectedGaugeRaisesTheOverlayOnlyFromBelowHalf) {
  // K = 0, slot 0 selected: slot 1 is deselected and shown on the right in layer 1.
  RecordView(0).slots[1].gauge = 700;
  Block().last_gauge[1] = 500;
  // At 100 the old overlay is below half, so the change may restart it: the level goes to 255 and
  // loses 16 at once, which leaves 239. The gauge from before the change is kept as the previous
  // one.
  Block().change_level[1] = 100;
  Block().panel_fade[0] = 255;
  Draw();
  EXPECT_EQ(Block().previous_gauge[1].get(), 500);
  EXPECT_EQ(Block().last_gauge[1].get(), 700);
  EXPECT_EQ(Block().change_level[1].get(), 239);
  // A rise floats the digits up in 0x60E0C0.
  std::vector<Drawn> overlay;
  for (const Drawn& d : drawn_) {
    if (d.id >= 272 && d.id <= 281 && d.y != 28 * kPx) overlay.push_back(d);
  }
  ASSERT_EQ(overlay.size(), 3u);
  // The overlay begins close to the number's own row and rises as the level falls, up to 16 px
  // above it at level 0. At 239 it is 12 + 14.99 px, just above 28.
  EXPECT_EQ(overlay[0].y, (28 - 16) * kPx + 239 * 16 * kPx / 255);
  EXPECT_EQ(Colour(overlay[0]), 0x60E0C0u);

  // Above 127 a further change doesn't restart it; the value is still kept.
  RecordView(0).slots[1].gauge = 650;
  Draw();
  // The level was 239, above the limit, so it simply runs on to 223. The gauge words are still
  // updated, since otherwise the same change would be noticed again on the next frame.
  EXPECT_EQ(Block().change_level[1].get(), 223);
  EXPECT_EQ(Block().last_gauge[1].get(), 650);
  EXPECT_EQ(Block().previous_gauge[1].get(), 700);
}

TEST_F(GaugePanelTest, WatchedPointsNearTheNumbersMakeThemMoreTransparent) {
  Block().panel_fade[0] = 255;
  // Opacity is held between 64 and 240: distances of 0 and 40 both give 64, and 200 gives 240. At
  // 100 it lies between the limits, at 184.
  struct Case {
    int32_t distance;
    uint32_t opacity;
  } const cases[] = {{200, 240}, {40, 64}, {0, 64}, {100, 184}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.distance);
    // Both points the same distance above both reference points.
    Block().watched[0].x = 10 * kPx;
    Block().watched[0].y = (28 - t.distance) * kPx;
    Block().watched[1].x = 179 * kPx;
    Block().watched[1].y = (28 - t.distance) * kPx;
    Draw();
    const auto digits = PanelDigits();
    ASSERT_GE(digits.size(), 5u);
    // Layer 1's left number: the selected slot at full fade.
    EXPECT_EQ(Header(digits[3]) & 0xFF00, t.opacity << 8);
    EXPECT_EQ(Header(digits[4]) & 0xFF00, t.opacity << 8);
  }
}

// --- Which libraries have these routines ---------------------------------------------------------------

class SlotStatusLibraryTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SlotStatusLibraryTest() : ModuleTest(*GetParam()) {}
};

TEST_P(SlotStatusLibraryTest, OnlyTheFirstCharactersNormalModuleHasThem) {
  // Compares addresses: the parameter is a pointer into the same set of descriptors the builds are
  // listed from.
  const bool own = GetParam() == &kSelaNormalBuild;
  // The item handlers stand at the shared handlers of the same items, which
  // the other libraries keep; the emitter unit's frame at the neck unit's
  // mode-2 head gun.
  struct Handler {
    CodeSymbol shared;
    RecompiledFunction own;
  };
  for (const Handler& h : {Handler{sym::AimedItemHit, &xrt::kit::Entry<&CollectStockItem, &ThisImage>},
                           Handler{sym::BouncingItemHitA, &xrt::kit::Entry<&CollectFullPowerItem, &ThisImage>},
                           Handler{sym::BouncingItemHitB, &xrt::kit::Entry<&CollectPowerItem, &ThisImage>},
                           Handler{sym::Unit28_201_HeadGunMode2, &xrt::kit::Entry<&RunEmitterUnitStep, &ThisImage>}}) {
    // A null routine would also differ from the module's own, so without this check a library that
    // lacks the handler would pass as one that keeps the shared version.
    ASSERT_NE(ThisImage().RoutineOf(h.shared), nullptr);
    // Checks both directions: this module must have its own routine installed, and another library
    // must not. A replacement registered for too many builds fails here.
    EXPECT_EQ(ThisImage().RoutineOf(h.shared) == h.own, own);
  }
  // The player status display stands at the common player panel.
  EXPECT_EQ((ThisImage().RoutineOf(sym::DrawPlayerPanel) == &xrt::kit::Entry<&SlotDrawPlayerStatus, &ThisImage>),
            own);
}

// Runs the check once for each build in the list, so a newly added build is covered without a
// change here.
INSTANTIATE_TEST_SUITE_P(EveryLibrary, SlotStatusLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
