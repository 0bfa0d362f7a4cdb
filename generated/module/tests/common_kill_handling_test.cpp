/*
 * Runs the routines that end an object and checks what they hand to their neighbours: the burst
 * when hit points run out, the score effect of a destroyed object, and the request posted after a
 * kill. The fixture puts doubles in place of those neighbours, so a test fills guest memory and
 * the ring and random queues, calls a routine by its symbol, then reads the recorded calls and the
 * memory left behind. Table rows share one fixture, so calls are cleared and spent values set
 * again before the next row. The closing tests compare registered routine pointers build by build.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/swoop_craft.h"
#include "generated/module/enemies/timed_twin_core.h"
#include "generated/module/enemies/tinted_unit_b.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/players/player_record.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Doubles at the neighbours of the kill routines: the ring hands out the
// queued entries (0 once they run out), the random numbers are queued, the
// bullet pool hands out one entry, and the rest record their calls.
class KillHandlingTest : public ModuleTest {
 protected:
  explicit KillHandlingTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    block_ = Alloc(512);
    SetWord(sym::GameBlockPointer, block_);
    bullet_ = Alloc(108);
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
      // Copied at the moment of the call, because the creation words are one shared block that a
      // later spawn can overwrite; afterwards only the final contents would be left to check.
      origins.push_back(*Guest().Data<CreationWords>(sym::CreationWords));
      c.r3 = 0;
      if (ring.empty()) return;
      c.r3 = ring.front();
      ring.pop_front();
    });
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& c, uint8_t*) {
      c.r3 = 0;
      if (random.empty()) return;
      c.r3 = random.front();
      random.pop_front();
    });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      // The same entry is handed out at each call, so a test that places several bullets has to
      // zero it in between.
      c.r3 = pool_full ? 0 : bullet_;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t* base) {
      const auto entry = static_cast<uint32_t>(c.r3), source = static_cast<uint32_t>(c.r4);
      c.r3 = 0;
      if (!entry || !source) return;
      // The 72 template bytes land at +36 and end exactly at the entry's 108 bytes. A zero entry
      // or source copies nothing and answers 0, which is what a full pool leads to.
      std::memcpy(base + entry + 36, base + source, 72);
      c.r3 = 1;
    });
    for (CodeSymbol s : {sym::SetVelocityFromAngle, sym::PushSoundCommandB, sym::EnlistObject, sym::SpawnEffect,
                         sym::ApplyRequestWord, sym::SetRequestWord}) {
      RegisterRoutine(ThisImage(), s, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    }
  }

  // Entries leave the ring in the order they were made, so a test must create them in the order in
  // which the routine spawns its shards.
  uint32_t NewEntry() {
    const uint32_t entry = Alloc(kDelayedEffectSize);
    ring.push_back(entry);
    return entry;
  }
  gp<DelayedEffectRecord> Entry(uint32_t address) { return gp<DelayedEffectRecord>(address); }
  // Recorded registers are 64 bits wide; cutting to the low 32 first lets a negative speed or
  // angle compare as written, whatever the upper half holds.
  int32_t Signed(uint64_t r) { return static_cast<int32_t>(static_cast<uint32_t>(r)); }
  // Counts removals since the last ClearCalls; it does not say which object was removed, so tests
  // that care check r[0] as well.
  size_t Removed() { return CallsOf(sym::EnlistObject).size(); }

  uint32_t block_ = 0, bullet_ = 0;
  std::deque<uint32_t> ring, random;
  std::vector<CreationWords> origins;  // the origin words at each ring call
  bool pool_full = false;
};

// ---- The damage burst ----------------------------------------------------------

class ShotDamageBurstTest : public KillHandlingTest {
 protected:
  ShotDamageBurstTest() {
    object_ = gp<ObjectRecord>(Alloc(kObjectRecordSize));
    work_ = Alloc(256);
    object_->work_address = work_;
    // The two words add up to the 345 (300 + 45) expected later as the spawn value.
    object_->draw_order = 300;        // +168
    object_->draw_order_offset = 45;  // +184
    hit_entry_ = gp<HitEntry>(Alloc(kHitEntrySize));
    hit_entry_->enabled = 1;
    Poke<uint32_t>(work_ + 16, 0x500000);
    Poke<uint32_t>(work_ + 20, 0x600000);
    Poke<int32_t>(work_ + 36, -7);    // speed
    Poke<int32_t>(work_ + 40, 100);   // direction
    Poke<int32_t>(work_ + 92, 5);     // hit points
    Poke<uint32_t>(work_ + 96, object_.address());
    Poke<uint32_t>(work_ + 112, hit_entry_.address());
  }
  // The damage is the second word of the report; the object goes in as the third argument, and the
  // routine reaches the work area through its work_address.
  uint32_t Hit(int32_t damage) {
    return Call<uint32_t>(sym::SwoopCraftHit, Words({0, static_cast<uint32_t>(damage)}), 0u, object_.address());
  }
  int32_t HitPoints() { return Peek<int32_t>(work_ + 92); }

  gp<ObjectRecord> object_;
  uint32_t work_ = 0;
  gp<HitEntry> hit_entry_;
};

TEST_F(ShotDamageBurstTest, BurstsOnceTheHitPointsAreUsedUp) {
  struct Case {
    int32_t hit_points, damage, left;
    bool bursts;
  };
  // The burst needs hit points that were above 0 and are now 0 or less. 5 - 9 stays at -4 without
  // a clamp, while an object already at 0 or -2 is neither lowered nor burst again, so a second
  // hit in the same pass cannot remove it twice.
  for (const Case& k : {Case{5, 4, 1, false}, Case{5, 5, 0, true}, Case{5, 9, -4, true}, Case{0, 1, 0, false},
                        Case{-2, 1, -2, false}}) {
    ClearCalls();
    Poke<int32_t>(work_ + 92, k.hit_points);
    // The hit pass reads the answer: 0 for the hit that ends the object.
    EXPECT_EQ(Hit(k.damage), k.bursts ? 0u : 1u);
    EXPECT_EQ(HitPoints(), k.left) << k.hit_points << " " << k.damage;
    EXPECT_EQ(Removed(), k.bursts ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), k.bursts ? 1u : 0u);
  }
}

TEST_F(ShotDamageBurstTest, ThrowsThreeShardsAndRemovesTheObject) {
  // Creation order matters here: the ring gives the first spawn debris, the second flash and the
  // third tumble, and the throws below are matched to them by address.
  const uint32_t debris = NewEntry(), flash = NewEntry(), tumble = NewEntry();
  random = {6, 10};  // offset -5; tumble angle 80
  Hit(5);

  const auto sound = CallsOf(sym::PushSoundCommandB);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0].r[0], 5u);
  EXPECT_EQ(sound[0].r[1], 90u);
  EXPECT_EQ(sound[0].r[2], 40u);
  EXPECT_EQ(sound[0].r[3], 32u);

  const auto spawns = CallsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(spawns.size(), 3u);
  // The kinds are listed in spawn order: the first shard is kind 4, the other two are kind 0.
  const uint32_t kinds[] = {4, 0, 0};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(spawns[i].r[0], kinds[i]);
    EXPECT_EQ(spawns[i].r[1], 345u);  // the score words +168 and +184
    EXPECT_EQ(origins[i].x.get(), 0x500000);
    EXPECT_EQ(origins[i].y.get(), 0x600000);
  }
  // Only the last shard sets the value and flag words.
  EXPECT_EQ(origins[2].number.get(), 345u);
  EXPECT_EQ(origins[2].kind.get(), 0u);

  const auto throws = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(throws.size(), 3u);
  EXPECT_EQ(throws[0].r[0], debris);
  EXPECT_EQ(Signed(throws[0].r[1]), -7);
  EXPECT_EQ(Signed(throws[0].r[2]), 80);  // 100 - 4 x 5
  EXPECT_EQ(throws[1].r[0], flash);
  EXPECT_EQ(Signed(throws[1].r[1]), -3);  // halved toward zero
  EXPECT_EQ(Signed(throws[1].r[2]), 100);
  EXPECT_EQ(throws[2].r[0], tumble);
  EXPECT_EQ(Signed(throws[2].r[1]), 20);
  EXPECT_EQ(Signed(throws[2].r[2]), 80);  // 8 x 10

  struct Shard {
    uint32_t entry;
    int32_t delay, alpha;
  };
  // The start delays do not follow the spawn order: the second shard waits 2 and the third waits
  // 1.
  for (const Shard& p : {Shard{debris, 0, 144}, Shard{flash, 2, 80}, Shard{tumble, 1, 64}}) {
    EXPECT_EQ(Entry(p.entry)->flags.get(), 2u);
    EXPECT_EQ(Entry(p.entry)->start_delay.get(), p.delay);
    EXPECT_EQ(Entry(p.entry)->alpha.get(), p.alpha);
  }

  // The collision entry must be switched off along with the removal, or the object's hit area
  // would stay enabled after its end.
  EXPECT_EQ(hit_entry_->enabled.get(), 0u);
  ASSERT_EQ(Removed(), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject)[0].r[0], object_.address());
}

TEST_F(ShotDamageBurstTest, TheFirstShardNeverFliesStraightOn) {
  struct Case {
    uint32_t random;
    int32_t direction;
  };
  // The draws fit "subtract 7, then move 4 further from zero", times 4: 0 gives -11 and -44, 6
  // gives -5 and -20, 7 gives +4 and +16, 14 gives +11 and +44. The gap around 0 keeps the shard
  // off the object's own direction.
  for (const Case& k : {Case{0, 100 - 44}, Case{6, 100 - 20}, Case{7, 100 + 16}, Case{14, 100 + 44}}) {
    ClearCalls();
    Poke<int32_t>(work_ + 92, 1);
    // Only the first draw is queued; the second finds the queue empty and gets 0, which affects
    // the third shard's angle alone, and that is not checked here.
    random = {k.random};
    Hit(1);
    const auto throws = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(throws.size(), 3u);
    EXPECT_EQ(Signed(throws[0].r[2]), k.direction) << k.random;
  }
}

TEST_F(ShotDamageBurstTest, AFullRingStillThrowsAndWritesNoShard) {
  Hit(5);
  const auto throws = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(throws.size(), 3u);
  for (const auto& t : throws) EXPECT_EQ(t.r[0], 0u);
  // Both draws happen even without ring entries, so a full ring does not shift the random sequence
  // for whatever draws next.
  EXPECT_EQ(CallsOf(sym::RandomInt).size(), 2u);
  EXPECT_EQ(Removed(), 1u);
  // No collision entry: nothing is written through 0.
  ClearCalls();
  Poke<uint32_t>(work_ + 112, 0);
  // The first hit took the hit points from 5 to 0, so they are raised to 1 again; otherwise the
  // second hit would be ignored and the missing collision entry never reached.
  Poke<int32_t>(work_ + 92, 1);
  Hit(1);
  EXPECT_EQ(Removed(), 1u);
}

TEST_F(ShotDamageBurstTest, FiresTheStylesBulletWhileTheNoFireWordAllows) {
  SetWord(sym::BulletSpeedBias, 5);  // the game mode's speed bias that every bullet adds
  struct Case {
    int32_t style;
    uint32_t no_fire;
    bool full;
    size_t placed;
    int32_t speed;
    uint16_t timed;
    uint32_t steps[4];
  };
  // Styles 0 and 1 fire, style 2 does not, and a nonzero no-fire word stops both firing styles.
  // Style 1 asks for 1 - 5 = -4 so that adding the bias gives 1 again; style 0 passes -7, equal to
  // the object's speed word. With a full pool placed is still 1, since the call is made and
  // answered with 0.
  const Case cases[] = {
      {0, 0, false, 1, -7, 0, {0, 0, 0, 0}},
      {1, 0, false, 1, -4, 1, {1, 8, 1, 0xFFFFFFFF}},  // 1 - 5
      {0, 1, false, 0, 0, 0, {}},
      {1, 1, false, 0, 0, 0, {}},
      {2, 0, false, 0, 0, 0, {}},
      {0, 0, true, 1, -7, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style * 10 + static_cast<int32_t>(k.no_fire));
    ClearCalls();
    // Without this, the words written by the previous row would still be in the shared entry and
    // could satisfy the checks of a row that wrote nothing.
    std::memset(HostOf(bullet_), 0, 108);
    pool_full = k.full;
    SetWord(sym::NoFireTimer, k.no_fire);
    Poke<int32_t>(work_ + 152, k.style);
    Poke<int32_t>(work_ + 92, 1);
    Hit(1);
    const auto placed = CallsOf(sym::AllocBullet);
    ASSERT_EQ(placed.size(), k.placed);
    // The object goes in every row, whether or not a bullet was fired or the pool had room.
    EXPECT_EQ(Removed(), 1u);
    if (k.placed == 0) continue;
    EXPECT_EQ(placed[0].r[0], 25u);
    EXPECT_EQ(placed[0].r[1], 0x500000u);
    EXPECT_EQ(placed[0].r[2], 0x600000u);
    // The speed is compared as a signed 16-bit value, so only the low half of the register counts.
    EXPECT_EQ(static_cast<int16_t>(placed[0].r[3]), k.speed);
    EXPECT_EQ(placed[0].r[4], 100u);
    if (k.full) {
      // The word at +16 becomes 1 for a placed bullet; it staying 0 shows that nothing was written
      // when the pool gave no entry.
      EXPECT_EQ(Peek<uint16_t>(bullet_ + 16), 0u);
      continue;
    }
    EXPECT_EQ(Peek<uint16_t>(bullet_ + 16), 1u);
    // Offsets from +36 on are those of the copied template: its first word is the firing object,
    // the 16-bit word at 6 marks a timed bullet, and four step words start at 8.
    EXPECT_EQ(Peek<uint32_t>(bullet_ + 36), object_.address());
    EXPECT_EQ(Peek<uint16_t>(bullet_ + 36 + 6), k.timed);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Peek<uint32_t>(bullet_ + 36 + 8 + 4 * i), k.steps[i]) << i;
  }
}

// ---- The score effect of a destroyed object --------------------------------------

class DestroyedScoreEntryTest : public KillHandlingTest {
 protected:
  DestroyedScoreEntryTest() {
    unit_ = Alloc(1640);
    object_ = gp<ObjectRecord>(Alloc(kObjectRecordSize));
    player_ = gp<SlotPlayerRecord>(Alloc(kSlotPlayerRecordSize));
    // The record's words are the parent's area, an unused 0 here, the object's own record, then x
    // and y.
    record_ = Words({unit_, 0, object_.address(), 0x300000, 0x400000});
  }
  // Sets the parent's three link words: the kind that decides whether a link is made, the switch
  // word that decides who gets it, and the player's address.
  void Kill(uint32_t kind, uint32_t switch_word) {
    Poke<uint32_t>(unit_ + 1624, kind);
    Poke<uint32_t>(unit_ + 1628, switch_word);
    Poke<uint32_t>(unit_ + 1632, player_.address());
  }
  uint32_t unit_ = 0, record_ = 0;
  gp<ObjectRecord> object_;
  gp<SlotPlayerRecord> player_;
};

TEST_F(DestroyedScoreEntryTest, ValuesTheEntryByTheBonusScore) {
  struct Case {
    int32_t w168, w172, w184, w188;
    uint32_t value;
  };
  // An override other than -1 replaces the base pair, and 2 is added to the sum: 0 + 7 + 2 = 9, 30
  // + 7 + 2 = 39, and for -1 the base pair gives 100 + 20 + 2 = 122. An override of 0 is therefore
  // a real value, not "none set".
  for (const Case& k : {Case{100, 0, 20, 7, 9}, Case{100, 30, 20, 7, 39}, Case{100, -1, 20, 7, 122}}) {
    ClearCalls();
    // This list belongs to the fixture and is not part of the recorded calls, so it needs its own
    // clearing for origins[0] to mean the current row.
    origins.clear();
    object_->draw_order = k.w168;
    object_->draw_order_overrides[0] = k.w172;
    object_->draw_order_offset = k.w184;
    object_->draw_order_offsets[0] = k.w188;
    Call(sym::DestroyedScoreEntry, record_);
    const auto spawns = CallsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].r[0], 1u);
    EXPECT_EQ(spawns[0].r[1], k.value);
    EXPECT_EQ(origins[0].x.get(), 0x300000);
    EXPECT_EQ(origins[0].y.get(), 0x400000);
    EXPECT_EQ(origins[0].number.get(), k.value);
    EXPECT_EQ(origins[0].kind.get(), 1u);
  }
}

TEST_F(DestroyedScoreEntryTest, LinksAPlayersKillAndGivesAnUncreditedOneTheEffect) {
  struct Case {
    uint32_t kind, switch_word;
    bool linked, effect;
  };
  // Only kind 1 links the entry. With a switch word the link names the player and no extra effect
  // follows; without one it holds 0 and the effect of 125 is spawned instead. Kinds 0 and 2 do
  // neither, even when the switch word is 0.
  for (const Case& k : {Case{1, 1, true, false}, Case{1, 0, true, true}, Case{0, 1, false, false},
                        Case{2, 0, false, false}}) {
    ClearCalls();
    const uint32_t entry = NewEntry();
    // 7 is a marker that differs from the linked value 1 and from a zeroed entry, so an untouched
    // entry can be told apart.
    Entry(entry)->burst_count = 7;
    Kill(k.kind, k.switch_word);
    Call(sym::DestroyedScoreEntry, record_);
    EXPECT_EQ(Entry(entry)->burst_count.get(), k.linked ? 1 : 7) << k.kind << " " << k.switch_word;
    if (k.linked) {
      EXPECT_EQ(Entry(entry)->burst_object.get(), k.switch_word ? player_.address() : 0u);
    }
    const auto effects = CallsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), k.effect ? 1u : 0u);
    if (!k.effect) continue;
    EXPECT_EQ(effects[0].r[0], 0u);
    EXPECT_EQ(effects[0].r[1], 125u);
    EXPECT_EQ(effects[0].r[2], 0u);
    // Read live, because origins is filled by the ring calls alone; after the routine the block
    // still holds what was set for the effect, the last spawn.
    const CreationWords& origin = *Guest().Data<CreationWords>(sym::CreationWords);
    EXPECT_EQ(origin.x.get(), 0x300000);
    EXPECT_EQ(origin.y.get(), 0x400000);
    EXPECT_EQ(origin.number.get(), 125u);
    EXPECT_EQ(origin.kind.get(), 0u);
  }
  // A full ring: no link, and the uncredited kill still gets its effect.
  ClearCalls();
  Kill(1, 0);
  Call(sym::DestroyedScoreEntry, record_);
  EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), 1u);
}

// The drift orb's update ends the orb with this routine: the orb's work area
// is the record (its parent's area, its own record, its position).
TEST_F(DestroyedScoreEntryTest, TheDriftOrbEndsWithIt) {
  // The update receives the orb's address, not the record, and finds the record through this word.
  Poke<uint32_t>(object_.address() + 2304, record_);
  struct Case {
    uint32_t switch_word;
    size_t effects;
  };
  for (const Case& k : {Case{0, 1}, Case{1, 0}}) {
    ClearCalls();
    origins.clear();
    Kill(1, k.switch_word);  // the parent's end link is enabled
    Call(sym::DriftOrbUpdate, object_.address());
    EXPECT_EQ(CallsOf(sym::SpawnDelayedEffect).size(), 1u) << k.switch_word;
    // The orb is removed exactly once whether or not its kill is credited to a player.
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u) << k.switch_word;
    const auto effects = CallsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), k.effects) << k.switch_word;
    if (k.effects != 0) EXPECT_EQ(effects[0].r[1], 125u);
  }
}

// ---- The kill request -------------------------------------------------------------

class PostKillRequestTest : public KillHandlingTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PostKillRequestTest() : KillHandlingTest(*GetParam()) {
    object_ = gp<ObjectRecord>(Alloc(kObjectRecordSize));
    work_ = Alloc(8192);
    object_->work_address = work_;
    manager_ = Alloc(BulletManager::Size());
  }
  bool Vostik() const { return std::string(GetParam()->library).find("vostik") != std::string::npos; }
  // The request words start 4 bytes earlier in the vostik builds; the distances between them, +12
  // and +16, are the same in both layouts.
  uint32_t RequestWords() const { return Vostik() ? 7688 : 7692; }
  void Set(uint32_t cancel, uint32_t switch_word, uint32_t mode) {
    Poke<uint32_t>(work_ + RequestWords(), cancel);
    Poke<uint32_t>(work_ + RequestWords() + 12, switch_word);
    // A recognisable value that the test expects back as the second argument of SetRequestWord.
    Poke<uint32_t>(work_ + RequestWords() + 16, 0x40005000);
    Poke<uint32_t>(block_ + 84, mode);
  }
  BulletManager Manager() const { return BulletManager(manager_); }

  gp<ObjectRecord> object_;
  uint32_t work_ = 0, manager_ = 0;
};

TEST_P(PostKillRequestTest, PostsTheCancelOrTheKillRequest) {
  struct Case {
    uint32_t cancel, switch_word, mode;
    bool manager;
    int32_t countdown, flag;  // 0, 0: nothing posted
    bool credits;
  };
  // The posted flag of a plain kill differs by library, while the cancel's -1 and the countdowns
  // of 96 and 176 do not.
  const int32_t kill_flag = Vostik() ? 0 : 1;
  // The order of decisions is cancel, then switch kill in mode 1, then the plain kill with 176.
  // The manager is needed only for posting, so the last row still hands its kill on without one.
  const Case cases[] = {
      {1, 1, 1, true, 96, -1, false},  // the cancel wins over everything
      {0, 1, 1, true, 0, 0, true},     // a switch kill in the middle mode
      {0, 1, 0, true, 176, kill_flag, false},
      {0, 0, 1, true, 176, kill_flag, false},
      {1, 0, 0, false, 0, 0, false},   // no manager yet: nothing posted
      {0, 1, 1, false, 0, 0, true},    // but the switch kill is still handed on
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cancel * 100 + k.switch_word * 10 + k.mode);
    ClearCalls();
    // Clears what the previous row posted. The memory is checked even when the pointer is 0, which
    // shows that nothing was written to the manager.
    std::memset(HostOf(manager_), 0, BulletManager::Size());
    SetWord(sym::BulletManagerPtr, k.manager ? manager_ : 0);
    Set(k.cancel, k.switch_word, k.mode);
    Call(sym::PostKillRequest, object_.address());

    EXPECT_EQ(Manager()->cancel_countdown.get(), k.countdown);
    EXPECT_EQ(Manager()->cancel_value.get(), k.flag);
    const auto applied = CallsOf(sym::ApplyRequestWord);
    ASSERT_EQ(applied.size(), k.countdown != 0 ? 1u : 0u);
    if (!applied.empty()) {
      EXPECT_EQ(Signed(applied[0].r[0]), k.flag);
      EXPECT_EQ(applied[0].r[1], 0u);
    }
    const auto credited = CallsOf(sym::SetRequestWord);
    ASSERT_EQ(credited.size(), k.credits ? 1u : 0u);
    if (!credited.empty()) {
      EXPECT_EQ(credited[0].r[0], 176u);
      EXPECT_EQ(credited[0].r[1], 0x40005000u);
      // The third argument is checked only outside the vostik builds.
      if (!Vostik()) {
        EXPECT_EQ(credited[0].r[2], 1u);
      }
    }
  }
}

// These are the builds whose request symbol runs PostKillRequest, as the library test below
// confirms.
INSTANTIATE_TEST_SUITE_P(Libraries, PostKillRequestTest,
                         ::testing::Values(&kSelaNormalBuild, &kVostikRuzareraBuild, &kVostikNormalBuild), BuildName);

// ---- Which library carries which ----------------------------------------------------

class KillHandlingLibraryTest : public KillHandlingTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  KillHandlingLibraryTest() : KillHandlingTest(*GetParam()) {}
};

TEST_P(KillHandlingLibraryTest, EachLibraryRegistersItsForms) {
  const std::string library = GetParam()->library;
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const bool sela_normal = GetParam() == &kSelaNormalBuild;
  const bool vostik = library.find("vostik") != std::string::npos;
  const auto has = [&](CodeSymbol s) { return ThisImage().RoutineOf(s) != nullptr; };
  // The damage burst runs at the swoop craft's hit.
  ASSERT_TRUE(has(sym::SwoopCraftHit));
  // Comparing the entry's address tells which routine is registered, not just that one exists.
  // Presence is asserted first, since a missing routine would also compare unequal and let the
  // base build pass.
  EXPECT_EQ((ThisImage().RoutineOf(sym::SwoopCraftHit) == &::xrt::kit::Entry<&ShotDamageBurst, &ThisImage>), !base);
  // The score entry runs at the drift orb's end burst; the third
  // character's own burst is not built.
  const bool ambrel = library.find("ambrel") != std::string::npos;
  EXPECT_EQ(has(sym::DriftOrbEndBurst), !ambrel);
  // Builds that have an end burst but are not the normal sela build must register a different
  // routine here; where there is none, the null pointer compares unequal too.
  EXPECT_EQ((ThisImage().RoutineOf(sym::DriftOrbEndBurst) == &::xrt::kit::Entry<&DestroyedScoreEntry, &ThisImage>),
            sela_normal);
  // The kill request runs at the timed core's request symbol.
  const RecompiledFunction kill_request = &::xrt::kit::Entry<&PostKillRequest, &ThisImage>;
  EXPECT_EQ(ThisImage().RoutineOf(sym::TimedCoreRequest) == kill_request, sela_normal || vostik);
}

INSTANTIATE_TEST_SUITE_P(Libraries, KillHandlingLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
