// The opening gun pod and the bouncing escort through their entries: the
// pod's set-up by game mode and strength class, its shield, fatal hit and
// staged destruction with the seed's order, its carrier, departure, attack
// cycle, shots per library and drawing; the escort's set-up, its burst by
// its owner's death word (and without an owner), its sight bounds,
// rebounds, shots and drawing. Both keep living without a hit target.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace gun_pod_escort_test {

// Positions are 16.16 fixed point, so one pixel is 65536 and adding 1 moves a point by 1/65536 of
// a pixel. The boundary rows use that smallest step: an escort at 344 * kPx is out of sight, and
// one at 344 * kPx - 1 is still in.
constexpr int32_t kPx = 0x10000;
constexpr uint32_t kSeed = 0x12345678;

// Pod work words.
enum PodWord : uint32_t {
  // These are byte offsets into the work area that NewPod returns, not word indexes. The x and y
  // words must stay neighbours, because the hit box holds the address w + 4 and follows the pair
  // from there.
  kPodX = 4,
  kPodY = 8,
  kPodCarrier = 20,
  kPodShield = 28,
  kPodSpeed = 32,
  kPodDirection = 36,
  kPodOpened = 64,
  kPodStrength = 68,
  kPodMax = 72,
  kPodColour = 76,
  kPodLayer = 84,
  kPodKillerWord = 88,
  kPodKiller = 92,
  kPodTarget = 124,
  kPodAttack = 128,
  kPodBurstLeft = 164,
  kPodDeath = 208,
};
// Escort work words.
enum EscortWord : uint32_t {
  // Byte offsets as well. Word 0 takes the work area of the object named by the spawn word at 152,
  // while word 4 takes the escort's own record. The position pair starts at 8, four bytes later
  // than the pod's, so this hit box points at w + 8.
  kEscOwnerWork = 0,
  kEscOwner = 4,
  kEscX = 8,
  kEscY = 12,
  kEscSpeed = 16,
  kEscDirection = 20,
  kEscFrame = 32,
  kEscSeen = 36,
  kEscLayer = 40,
  kEscTarget = 44,
  kEscMode = 48,
  kEscBase = 52,
  kEscSide = 60,
};

class GunPodEscortTest : public EnemyTest {
 protected:
  explicit GunPodEscortTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    FreeHeaps();
    // The double answers with the same NewHitArea(1) whatever count was asked for, and keeps the
    // request so that a test can check it. It reads target_fails_ at the call, so a test must set
    // the flag before it runs the set-up.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      asked_boxes_ = static_cast<uint32_t>(c.r3);
      asked_layer_ = static_cast<uint32_t>(c.r4);
      c.r3 = target_fails_ ? 0 : NewHitArea(1);
    });
    for (CodeSymbol s : {sym::SpawnDelayedEffect, sym::SpawnLayerSprite, sym::SpawnEffect}) {
      RegisterRoutine(ThisImage(), s, [this](PPCContext& c, uint8_t*) {
        const uint32_t words = Addr(sym::CreationWords);
        // Three spawners share this one log, so the indexes in spawned_at_ give the order of
        // spawns across them. The spawn words are read during the call, before a later spawn can
        // change them. A failed spawn is logged with record 0, so the log's size counts attempts
        // and not successes.
        const uint32_t record = spawns_fail_ ? 0 : Alloc(200);
        spawned_at_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(Peek<uint32_t>(words)),
                               static_cast<int32_t>(Peek<uint32_t>(words + 8)), Peek<uint32_t>(words + 12),
                               Peek<uint32_t>(words + 16), static_cast<uint32_t>(c.r4), record});
        c.r3 = record;
      });
    }
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) { c.r3 = Alloc(108); });
    for (CodeSymbol s : {sym::ScriptInterpreter, sym::SpawnPooledEffect, sym::SetVelocityFromAngle,
                         sym::SetObjectTarget, sym::SetObjectTargetTwoWords, sym::PushSoundCommandC,
                         sym::AwardKillScore, sym::ApplyLayerScroll, sym::FireEnemyBullet, sym::FireEnemyBulletChecked,
                         sym::CopyBulletTemplate}) {
      RegisterRoutine(ThisImage(), s);
    }
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletVariant7, [this](PPCContext& c, uint8_t*) {
      // These three arguments lie on the stack, eight bytes apart, and later calls may overwrite
      // them, so they are copied while the call runs. Entry 0 belongs to the first shot that
      // CallsOf lists for this routine.
      const auto sp = static_cast<uint32_t>(c.r1);
      variant7_extras_.push_back({Peek<uint32_t>(sp + 84), Peek<uint32_t>(sp + 92), Peek<uint32_t>(sp + 100)});
    });
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + 100, 2);  // scroll layer 2: index 1
    Poke<uint32_t>(object_ + 2300, game_block_);
    for (uint32_t k = 0; k < 3; ++k) Poke<uint32_t>(object_ + 172 + 4 * k, 0xFFFFFFFF);  // no depth overrides
  }

  // The tests take a non-zero word here as the sign that the object has ended. The staged
  // destruction's loop runs until it is set, so a change of this offset would leave that loop to
  // its frame limit.
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }
  // This helper and the next read through the target's address, so they suit only an object whose
  // set-up got a target. After target_fails_ the target word is 0 and there is nothing to read.
  uint32_t Hittable(uint32_t target) { return Peek<uint32_t>(target + 8); }
  uint32_t FirstBox(uint32_t target) { return Peek<uint32_t>(target + 28); }


  // A spawn's kind and the spawn words it found.
  struct SpawnedAt {
    uint32_t kind;
    int32_t x, y;
    // These two come from the spawn words at 12 and 16, while kind and depth are the call's own
    // arguments r3 and r4. With both kept, a test can see that the caller filled the words as well
    // as the registers, as with the 132 that the escort's piece must show twice.
    uint32_t depth_word, kind_word;
    uint32_t depth, record;
  };
  // This log stands apart from the recorded calls, so a test clears it by hand beside ClearCalls
  // when its indexes have to start at 0.
  std::vector<SpawnedAt> spawned_at_;
  uint32_t asked_boxes_ = 0, asked_layer_ = 0, aim_ = 100;
  bool target_fails_ = false, spawns_fail_ = false;
  std::vector<std::vector<uint32_t>> variant7_extras_;
};

// ---- the opening gun pod ----------------------------------------------------

class GunPodTest : public GunPodEscortTest {
 protected:
  explicit GunPodTest(const BuildDescriptor& build = kSelaRuzareraBuild) : GunPodEscortTest(build) {}
  // The set-up chooses strength, shield and attack by the game mode, so SetMode has to come first.
  // The pod starts at 120, 200 pixels, and the positions expected in the later tests are worked
  // out from that point. The result is the pod's work area.
  uint32_t NewPod(uint32_t type = 80, uint32_t strength_class = 0) {
    Poke<uint32_t>(object_ + 4, type);
    Poke<uint32_t>(object_ + 116, strength_class);
    Poke<uint32_t>(object_ + 32, 120 * kPx);
    Poke<uint32_t>(object_ + 36, 200 * kPx);
    return Init(sym::OpeningGunPod_Init);
  }
};

TEST_F(GunPodTest, TheSetUpTakesItsStrengthShieldAndAttackByModeAndClass) {
  struct Row {
    uint32_t mode, strength_class;
    int32_t strength, shield;
    CodeSymbol attack;
  };
  // In mode 0, class 384 raises the strength by 1024, from 3968 to 4992, and leaves the shield at
  // 96. Class 130 does the reverse: the strength stays at 3968 and the shield gains 32. Mode 2
  // shows the same 32 on a higher shield, 160 for class 130 against 128 for class 384. In mode 3
  // both values are 0.
  const Row rows[] = {
      {0, 0, 3968, 96, sym::OpeningGunPod_AltMotionMode0},    {0, 384, 4992, 96, sym::OpeningGunPod_AltMotionMode0},
      {0, 130, 3968, 128, sym::OpeningGunPod_AltMotionMode0}, {1, 383, 4480, 96, sym::OpeningGunPod_AltMotionMode1},
      {1, 500, 6016, 96, sym::OpeningGunPod_AltMotionMode1},  {2, 130, 4992, 160, sym::OpeningGunPod_AltMotionMode2},
      {2, 384, 6528, 128, sym::OpeningGunPod_AltMotionMode2}, {3, 384, 0, 0, sym::OpeningGunPod_AltMotionMode0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " class " << r.strength_class);
    FreeHeaps();
    Poke<uint32_t>(object_ + 12, 1);  // the score link, which this set-up keeps
    Poke<uint32_t>(object_ + 72, 0);  // the slot as a new object has it
    SetMode(r.mode);
    const uint32_t w = NewPod(80, r.strength_class);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(SW(w, kPodStrength), r.strength);
    EXPECT_EQ(SW(w, kPodMax), r.strength);
    EXPECT_EQ(SW(w, kPodShield), r.shield);
    // Mode 3 leaves this slot as it finds it, so the routine named in that row is only a filler.
    // The slot is put back to 0 before the set-up because the row before has left its own attack
    // there.
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.mode < 3 ? Addr(r.attack) : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 1u);
    EXPECT_EQ(W(w, 0), object_);
    EXPECT_EQ(W(w, kPodLayer), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 168), 90u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::OpeningGunPod_Update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::OpeningGunPod_Draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::ReleaseListedEntryHSecond));
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::OpeningGunPod_AnimEvent));
    const uint32_t target = W(w, kPodTarget);
    EXPECT_EQ(asked_layer_, 0u);
    EXPECT_EQ(Hittable(target), 1u);
    EXPECT_EQ(Peek<uint32_t>(target + 32), Addr(sym::OpeningGunPod_OnHit));
    EXPECT_EQ(Peek<uint32_t>(target + 36), w);
    const uint32_t box = FirstBox(target);
    EXPECT_EQ(Peek<uint32_t>(box + 32), 40u);
    EXPECT_EQ(Peek<uint32_t>(box + 40), 60u);
    EXPECT_EQ(Peek<uint32_t>(box + 44), 48u);
    // The box holds the address of the position pair and not a copy, so it moves with the pod
    // without being written again.
    EXPECT_EQ(Peek<uint32_t>(box + 60), w + 4);
  }
}

TEST_F(GunPodTest, TheCarriedVariantRidesLayerOneOnItsCarrierAndItsOwnScript) {
  SetWord(sym::OpeningGunPodScripts, 0x88100000, 0);
  SetWord(sym::OpeningGunPodScripts, 0x88200000, 1);
  // Two scripts are in the table, at indexes 0 and 1, so number 2 is the first one past its end.
  // The carrier is the address of an x and y step, or 0 for none.
  struct Row {
    uint32_t script_number, carrier;
    uint32_t script;  // the record's script after the set-up
  };
  const uint32_t pair = Words({3 * kPx, static_cast<uint32_t>(-2 * kPx)});
  // A script number past the table starts no script (the one started with stays).
  for (const Row& r : {Row{1, pair, 0x88200000}, Row{0, 0, 0x88100000}, Row{2, pair, 0x88300000}}) {
    SCOPED_TRACE(r.script_number);
    FreeHeaps();
    Poke<uint32_t>(object_ + 52, 0x88300000);
    Poke<uint32_t>(object_ + 56, 7);
    Poke<uint32_t>(object_ + 100, 3);  // draw depth by the spawn layer, ride on layer 1
    Poke<uint32_t>(object_ + 132, r.script_number);
    Poke<uint32_t>(object_ + 136, r.carrier);
    SetMode(0);
    const uint32_t w = NewPod(90);
    EXPECT_EQ(W(w, kPodLayer), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 168), 120u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 52), r.script);
    // Starting a script from the table also puts the word at 56 back to 0. When the number is past
    // the table, both words stay as they were, so the 7 written before the set-up survives.
    EXPECT_EQ(Peek<uint32_t>(object_ + 56), r.script == 0x88300000 ? 7u : 0u);

    // A frame's travel: the carrier's pair when there is one; a carrier of 0
    // is skipped.
    SetW(w, kPodSpeed, 0);
    Call(sym::OpeningGunPod_Update, object_);
    // The pod's own speed is 0 here, so the whole move is the carrier's pair: 120 + 3 gives 123
    // and 200 - 2 gives 198. Without a carrier it stays at 120, 200.
    EXPECT_EQ(SW(w, kPodX), r.carrier ? 123 * kPx : 120 * kPx);
    EXPECT_EQ(SW(w, kPodY), r.carrier ? 198 * kPx : 200 * kPx);
  }
}

TEST_F(GunPodTest, WithoutAHitTargetThePodLivesOnAndSkipsEveryUseOfIt) {
  target_fails_ = true;
  SetMode(0);
  const uint32_t w = NewPod(85);
  ASSERT_NE(w, 0u);
  EXPECT_FALSE(Enlisted());
  EXPECT_EQ(W(w, kPodTarget), 0u);
  // Event 4 would switch the target on. With no target it must still take the new speed and answer
  // 1, so the missing target skips one step of the handler and not the rest.
  EXPECT_EQ(Call<uint32_t>(sym::OpeningGunPod_AnimEvent, 4u, 16u, 0u, 0u, object_), 1u);
  EXPECT_EQ(SW(w, kPodSpeed), 16);
  Call(sym::OpeningGunPod_Update, object_);
  EXPECT_EQ(W(w, kPodColour), 0x00808080u);
  // Type 85 waits for a hittable target, which it never gets.
  Call(sym::OpeningGunPod_AltMotionMode0, object_);
  EXPECT_EQ(W(w, kPodAttack), 0u);
  SetW(w, kPodSpeed, 0);
  // At -48 pixels the pod leaves, which is a second place where the target would be switched off.
  // The speed was set to 0 first, so that the height given here is the one tested.
  SetW(w, kPodY, static_cast<uint32_t>(-48 * kPx));
  Call(sym::OpeningGunPod_Update, object_);
  EXPECT_TRUE(Enlisted());
  // The count starts from 0 so that queueing the missing target would show up as a 1.
  SetWord(sym::HitRemovalCount, 0);
  Call(sym::ReleaseListedEntryHSecond, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
}

TEST_F(GunPodTest, TheReleaseGivesBackTheTargetAndSwitchesItOffOnAFullQueue) {
  SetMode(0);
  const uint32_t w = NewPod();
  const uint32_t target = W(w, kPodTarget);
  // Two entries are already waiting, so the target goes to index 2 and the count becomes 3. A
  // release that wrote at the front of the queue would fail here.
  SetWord(sym::HitRemovalCount, 2);
  Call(sym::ReleaseListedEntryHSecond, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 3u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 2), target);
  Poke<uint32_t>(target + 8, 1);
  // With the count at the library's limit there is no room to queue the target, and the release
  // must at least make it unhittable. The word is set to 1 first so that the change can be seen.
  SetWord(sym::HitRemovalCount, Build().sprite_list_entries);
  Call(sym::ReleaseListedEntryHSecond, object_);
  EXPECT_EQ(Hittable(target), 0u);
}

TEST_F(GunPodTest, HitsTakeNothingOffBehindTheShieldAndTheFatalOneStartsTheDeath) {
  struct Row {
    const char* what;
    int32_t strength, shield, damage;
    uint32_t result;
    int32_t strength_after;
    bool fatal;
  };
  // Any shield above 0 absorbs the hit whole: 50 damage against a shield of 5 leaves the strength
  // at 10. Without a shield, 100 - 40 leaves 60, and 40 - 40 reaches 0 and is fatal, the one case
  // that answers 0. A pod already at 0 answers 1 and does not start its death again, so the score
  // is awarded once.
  const Row rows[] = {
      {"shielded", 10, 5, 50, 1, 10, false},
      {"wounded", 100, 0, 40, 1, 60, false},
      {"to exactly 0", 40, 0, 40, 0, 0, true},
      {"already down", 0, 0, 40, 1, 0, false},
      {"shield with no strength", 0, 3, 40, 1, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    FreeHeaps();
    ClearCalls();
    SetMode(0);
    const uint32_t w = NewPod();
    // The seed is set after the set-up, so the final check counts the draws of the hit alone. A
    // hit that is not fatal must leave the seed untouched, because an extra draw would shift what
    // later code gets from the same generator.
    SetWord(sym::RandomSeed, kSeed);
    SetW(w, kPodStrength, static_cast<uint32_t>(r.strength));
    SetW(w, kPodShield, static_cast<uint32_t>(r.shield));
    const uint32_t attacker = PlayerRecord(0);
    Poke<uint32_t>(attacker + 20, 0x55);
    Poke<uint32_t>(attacker + 164, 0x66);
    Poke<uint32_t>(attacker + 176, 0x77);
    // Word 1 of the hit is the damage and word 2 the attacker's record, from which the fatal hit
    // reads the kill's attribution.
    const uint32_t hit = Words({0, static_cast<uint32_t>(r.damage), attacker, 0, 0, 0, 0, 0});
    EXPECT_EQ(Call<uint32_t>(sym::OpeningGunPod_OnHit, hit, 0u, w), r.result);
    EXPECT_EQ(SW(w, kPodStrength), r.strength_after);
    EXPECT_EQ(W(w, kPodDeath), r.fatal ? 1u : 0u);
    EXPECT_EQ(Hittable(W(w, kPodTarget)), r.fatal ? 0u : 1u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), r.fatal ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::SpawnPooledEffect).size(), r.fatal ? 4u : 0u);
    // The fatal hit's one draw: the shard's angle.
    EXPECT_EQ(WordAt(sym::RandomSeed), r.fatal ? Steps(kSeed, 1) : kSeed);
    if (!r.fatal) continue;
    EXPECT_EQ(W(w, kPodKillerWord), 0x55u);
    EXPECT_EQ(W(w, kPodKiller), attacker);
    const auto targets = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(targets.size(), 2u);
    // The attribution mixes the attacker's address with words read out of its record: 0x55 from
    // offset 20, 0x66 from 164 and 0x77 from 176. Those values differ so that a swapped pair would
    // fail. Which offsets apply depends on the library, as
    // TheFatalHitKeepsTheLibrarysAttackerWords shows.
    EXPECT_EQ(targets[1].r[2], 0x55u);
    EXPECT_EQ(targets[1].r[3], attacker);
    EXPECT_EQ(targets[1].r[4], 0x66u);
    EXPECT_EQ(targets[1].r[5], 0x77u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 5120u);
  }
}

TEST_F(GunPodTest, TheStagedDestructionBlastsThroughBothTablesAndEndsInTheFinalBurst) {
  SetMode(0);
  const uint32_t w = NewPod();
  // First table entry 0 and second table entry 0 (kind, variant, dx, dy,
  // speed, angle, delay, .., .., mirror); the other entries are zero.
  const uint32_t first = Addr(sym::OpeningGunPodBlastsA), second = Addr(sym::OpeningGunPodBlastsB);
  // An entry is ten words long. Only entry 0 of either table is filled, so blasts 0 and 2 in the
  // log, the first from either table, can be told apart by their kinds 7 and 11.
  const uint32_t first_entry[] = {7, 0x12345, 0, 0, 3, 9, 0, 0, 0, 2};
  const uint32_t second_entry[] = {11, 4, 8 * kPx, static_cast<uint32_t>(-4 * kPx), 2, 33, 0, 0, 0, 5};
  for (uint32_t k = 0; k < 10; ++k) {
    Poke<uint32_t>(first + 4 * k, first_entry[k]);
    Poke<uint32_t>(second + 4 * k, second_entry[k]);
  }
  // Writing the death word directly starts the destruction without OnHit, so the effects, sounds
  // and draws of a fatal hit stay out of the counts below.
  SetW(w, kPodDeath, 1);
  SetWord(sym::RandomSeed, kSeed);
  ClearCalls();
  spawned_at_.clear();
  int frames = 0;
  // The limit of 100 frames keeps a pod that does not end from hanging the run. The frame count
  // checked afterwards then reports the failure.
  while (!Enlisted() && frames < 100) {
    Call(sym::OpeningGunPod_Update, object_);
    ++frames;
    if (frames == 1) {
      EXPECT_EQ(W(w, kPodColour), 0x00FFFFFFu);
    }
  }
  // Nine frames of first blasts (two of them, six frames apart), then one
  // table blast a frame.
  EXPECT_EQ(frames, 9 + 18);
  EXPECT_EQ(CallsOf(sym::SpawnDelayedEffect).size(), 2u + 18u);
  EXPECT_EQ(CallsOf(sym::SpawnLayerSprite).size(), 2u);
  // The first blast lands at the debris offset of the second and third
  // draws; the first table blast at its entry's offset, 16 pixels lower.
  const uint32_t u1 = Steps(kSeed, 2) >> 16, u2 = Steps(kSeed, 3) >> 16;
  ASSERT_GE(spawned_at_.size(), 3u);
  EXPECT_EQ(spawned_at_[0].kind, 7u);
  // A draw modulo 65 gives 0 to 64, so x moves by -32 to 32 pixels and y by -24 to 40. With this
  // seed u1 is 28487, which leaves 17 and puts x at 120 - 15 = 105. u2 is 11805, which leaves 40
  // and puts y at 200 + 16 = 216.
  EXPECT_EQ(spawned_at_[0].x, 120 * kPx + (static_cast<int32_t>(u1 % 65) - 32) * kPx);
  EXPECT_EQ(spawned_at_[0].y, 200 * kPx + (static_cast<int32_t>(u2 % 65) - 24) * kPx);
  EXPECT_EQ(spawned_at_[0].depth_word, 95u);
  EXPECT_EQ(spawned_at_[0].kind_word, 7u);
  EXPECT_EQ(spawned_at_[2].kind, 11u);
  // The entry's offset is 8, -4, so x is 120 + 8 = 128 and y is 200 - 4 + 16 = 212.
  EXPECT_EQ(spawned_at_[2].x, 128 * kPx);
  EXPECT_EQ(spawned_at_[2].y, 212 * kPx);
  const auto velocities = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_GE(velocities.size(), 3u);
  // The table's speed is scaled before it reaches the velocity routine, by 4 for the first table
  // and by 6 for the second. Index 2 is the first table blast, as two first blasts come before it.
  EXPECT_EQ(velocities[0].r[1], 12u);  // 3 x 4
  EXPECT_EQ(velocities[0].r[2], 9u);
  EXPECT_EQ(velocities[2].r[1], 12u);  // 2 x 6
  EXPECT_EQ(velocities[2].r[2], 33u);
  EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), 2u);
  // Three inline steps per first blast, one RandomInt draw per table blast.
  EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 2 * 3 + 18));
  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.front().r[1], 94u);
  EXPECT_EQ(sounds.front().r[2], 60u);
  EXPECT_EQ(sounds.back().r[0], 6u);
  EXPECT_EQ(sounds.back().r[1], 132u);
}

TEST_F(GunPodTest, TheFinalBurstSkipsItsExplosionsInModeOneForAChainedKill) {
  struct Row {
    uint32_t mode, killer_word;
    size_t explosions;
  };
  // Only mode 1 together with a non-zero killer word drops the two explosions. The other rows
  // change one of the two conditions at a time, and either change brings them back.
  for (const Row& r : {Row{1, 5, 0}, Row{1, 0, 2}, Row{0, 5, 2}}) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.killer_word);
    FreeHeaps();
    SetMode(r.mode);
    const uint32_t w = NewPod();
    SetW(w, kPodDeath, 3);
    SetW(w, kPodKillerWord, r.killer_word);
    // With the death word at 3 and the table index at 17, one update runs the last blast and the
    // final burst, so the test needs no loop.
    Poke<uint32_t>(w + 224, 17);  // the last table blast
    ClearCalls();
    Call(sym::OpeningGunPod_Update, object_);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), r.explosions);
  }
}

TEST_F(GunPodTest, TheScriptSteersItAndSwitchesItsTarget) {
  struct Row {
    uint32_t event, speed, angle;
    int32_t speed_after;
    uint32_t hittable;
  };
  // An angle of 512 or more stops the pod: 511 keeps speed 16, while 512 and 600 turn the given
  // speed into 0. The angle is stored in either case. Event 4 makes the target hittable and event
  // 5 makes it unhittable, while 0 and 3 leave it as it was.
  for (const Row& r : {Row{0, 16, 100, 16, 1}, Row{5, 16, 511, 16, 0}, Row{4, 16, 512, 0, 1}, Row{3, 9, 600, 0, 1}}) {
    SCOPED_TRACE(r.event);
    FreeHeaps();
    SetMode(0);
    const uint32_t w = NewPod();
    // The target starts in the opposite state for events 4 and 5, so a handler that did nothing
    // would fail. For the other two events it starts hittable and has to stay so.
    Poke<uint32_t>(W(w, kPodTarget) + 8, r.event == 4 ? 0 : 1);
    EXPECT_EQ(Call<uint32_t>(sym::OpeningGunPod_AnimEvent, r.event, r.speed, r.angle, 0u, object_), 1u);
    EXPECT_EQ(SW(w, kPodSpeed), r.speed_after);
    EXPECT_EQ(W(w, kPodDirection), r.angle);
    EXPECT_EQ(Hittable(W(w, kPodTarget)), r.hittable);
  }
}

// From the opening through the pairs and the closing back to the volleys'
// set-up, with the script paused meanwhile.
TEST_F(GunPodTest, TheShellOpensFiresItsPairsClosesAndResumesTheScript) {
  struct Row {
    uint32_t mode;
    bool byte;
    uint32_t frame_counter;
    size_t pair_shots;  // over the whole run of pairs
    int32_t speed;
    std::vector<uint32_t> extras;
  };
  // The expected count covers the whole run and not one volley. In mode 2 the byte changes the
  // count, the speed and the extra words together: 32 shots at -24 with it set, 12 at -29 with it
  // clear.
  const Row rows[] = {
      {1, true, 1, 24, -14, {1, 0, 2}},
      // Mode 1 with the byte clear fires only on frames divisible by 3.
      {1, false, 1, 0, 0, {}},
      {1, false, 3, 24, -14, {1, 0, 2}},
      {2, true, 1, 32, -24, {2, 8, 1}},
      {2, false, 1, 12, -29, {1, 8, 2}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " byte " << r.byte << " frame " << r.frame_counter);
    FreeHeaps();
    SetMode(r.mode, r.byte);
    const uint32_t w = NewPod();
    SetWord(sym::StageFrameCounter, r.frame_counter);
    SetW(w, kPodY, 200 * kPx);
    // State 3, with the opened word at 1 and the record's word at 96 cleared, is where mode 0's
    // volleys end. The test enters there directly, so none of the volleys' own shots are counted.
    SetW(w, kPodAttack, 3);
    SetW(w, kPodOpened, 1);
    Poke<uint32_t>(object_ + 96, 0);
    ClearCalls();
    variant7_extras_.clear();
    const CodeSymbol attack = r.mode == 1 ? sym::OpeningGunPod_AltMotionMode1 : sym::OpeningGunPod_AltMotionMode2;
    int frames = 0;
    // The run is over when the attack state is back at 1. The frame counter is set once before the
    // loop, so with the byte clear a counter of 1 blocks the whole run and a counter of 3 lets it
    // all through.
    while (SW(w, kPodAttack) != 1 && frames < 400) {
      Call(attack, object_);
      ++frames;
    }
    EXPECT_EQ(W(w, kPodAttack), 1u);
    EXPECT_EQ(W(w, kPodOpened), 0u);
    EXPECT_EQ(W(w, 60), 0u);  // the opening step
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
    const auto shots = CallsOf(sym::FireEnemyBulletVariant7);
    ASSERT_EQ(shots.size(), r.pair_shots);
    // The row without shots has already passed its checks, and there is no first shot to index.
    if (shots.empty()) continue;
    EXPECT_EQ(shots[0].r[1], 54u);
    // The register holds the speed as an unsigned word, so it must be cast back before it can
    // equal a negative value such as -14.
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[4]), r.speed);
    EXPECT_EQ(variant7_extras_[0], r.extras);
  }
}

TEST_F(GunPodTest, ItLeavesAtFortyEightPixelsAboveTheScreen) {
  // The limit itself counts as outside: -3145728 leaves, and -3145727, one step lower on the
  // screen, stays. Leaving also makes the target unhittable, so the pod cannot be hit while it
  // waits for its release.
  for (const int32_t y : {-48 * kPx, -48 * kPx + 1}) {
    SCOPED_TRACE(y);
    FreeHeaps();
    SetMode(0);
    const uint32_t w = NewPod();
    SetW(w, kPodY, static_cast<uint32_t>(y));
    Call(sym::OpeningGunPod_Update, object_);
    EXPECT_EQ(Enlisted(), y == -48 * kPx);
    EXPECT_EQ(Hittable(W(w, kPodTarget)), y == -48 * kPx ? 0u : 1u);
  }
}

class GunPodBuildTest : public GunPodTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The test framework sets the parameter before it constructs the fixture, so GetParam() can
  // already choose the build here.
  GunPodBuildTest() : GunPodTest(*GetParam()) {}
};

// Runs mode 0's cycle from the set-up through the volleys; the shots per
// volley.
TEST_P(GunPodBuildTest, ModeZeroVolleysGrowWithTheStateByteAndFireByTheLibrarysRules) {
  const BuildDescriptor& build = *GetParam();
  for (const bool byte : {true, false}) {
    SCOPED_TRACE(byte);
    FreeHeaps();
    SetMode(0, byte);
    const uint32_t w = NewPod();
    SetW(w, kPodSpeed, 4);
    SetW(w, kPodY, 200 * kPx);
    ClearCalls();
    // The shots of each volley, by the volleys left as they went.
    std::vector<int> volleys(4, 0);
    // The volleys left run from 4 down to 1, so 4 - left files them under 0 to 3. The value is
    // read before the call, because the call that fires may lower it. A count outside that range
    // makes at() throw instead of writing past the vector.
    for (int frame = 0; frame < 600 && SW(w, kPodAttack) <= 2; ++frame) {
      const int32_t left = SW(w, kPodBurstLeft);
      const size_t before = CallsOf(sym::FireEnemyBulletChecked).size() + CallsOf(sym::AllocBullet).size();
      Call(sym::OpeningGunPod_AltMotionMode0, object_);
      const size_t after = CallsOf(sym::FireEnemyBulletChecked).size() + CallsOf(sym::AllocBullet).size();
      // A call that fires adds 1, however many bullets it makes, so the totals count firing calls.
      if (after > before) volleys.at(static_cast<size_t>(4 - left)) += 1;
    }
    // The state byte matters only where player_state_fire_rules is set. There a clear byte cuts
    // the volleys from 2, 3, 4 and 5 shots to 1 each. In the other libraries the volleys grow
    // whatever the byte says.
    const bool set = byte || !build.player_state_fire_rules;
    EXPECT_EQ(volleys, set ? std::vector<int>({2, 3, 4, 5}) : std::vector<int>({1, 1, 1, 1}));
    EXPECT_EQ(W(w, kPodAttack), 3u);
    EXPECT_EQ(W(w, kPodOpened), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), 0u);
    // The base library fires through the checked routine; the others make
    // the bullets themselves.
    EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).empty(), !build.player_state_fire_rules);
  }
}

TEST_P(GunPodBuildTest, PairsFireThroughThePlainRoutineOrStraightFromThePool) {
  const BuildDescriptor& build = *GetParam();
  SetMode(0);
  const uint32_t w = NewPod();
  // State 4 is the pair stage, so two calls give one shot from either side without running the
  // volleys first.
  SetW(w, kPodAttack, 4);
  ClearCalls();
  Call(sym::OpeningGunPod_AltMotionMode0, object_);
  Call(sym::OpeningGunPod_AltMotionMode0, object_);
  if (build.player_state_fire_rules) {
    const auto shots = CallsOf(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].r[1], 54u);
    // The pod stands at 120 pixels, so the two shots start 40 pixels to its right and then 40 to
    // its left.
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[2]), 160 * kPx);
    EXPECT_EQ(static_cast<int32_t>(shots[1].r[2]), 80 * kPx);
    EXPECT_EQ(shots[0].r[4], 12u);
    EXPECT_EQ(shots[0].r[6], 5u);
    EXPECT_EQ(shots[0].r[7], 40u);
  } else {
    const auto bullets = CallsOf(sym::AllocBullet);
    ASSERT_EQ(bullets.size(), 2u);
    EXPECT_EQ(bullets[0].r[0], 54u);
    EXPECT_EQ(CallsOf(sym::CopyBulletTemplate).size(), 2u);
    // The no-fire word holds them back.
    SetWord(sym::NoFireTimer, 1);
    // The calls are not cleared before this second run, so an unchanged total of 2 means that no
    // new bullet was asked for. The attack state is set back to 4 because the first pair may have
    // moved it on.
    SetW(w, kPodAttack, 4);
    Call(sym::OpeningGunPod_AltMotionMode0, object_);
    Call(sym::OpeningGunPod_AltMotionMode0, object_);
    EXPECT_EQ(CallsOf(sym::AllocBullet).size(), 2u);
  }
}

TEST_P(GunPodBuildTest, TheShellAndCoreTakeTheLibrarysSpriteIds) {
  const BuildDescriptor& build = *GetParam();
  SetMode(0);
  const uint32_t w = NewPod();
  SetW(w, kPodColour, 0x00C0C000);
  drawn_.clear();
  Call(sym::OpeningGunPod_Draw, object_);
  // Eleven shell sprites come first and the core last. The object's depth is 90, so the shell lies
  // at 89 and the core at 90, and a maintainer who adds a sprite must move the indexes below with
  // it.
  ASSERT_EQ(drawn_.size(), 12u);
  const auto shift = static_cast<uint32_t>(LibrarySpriteShift(build));
  EXPECT_EQ(drawn_[0].id, 11975 + shift);
  EXPECT_EQ(drawn_[10].id, 11965 + shift);
  for (size_t i = 0; i < 11; ++i) {
    EXPECT_EQ(Header(drawn_[i]), kEntryHeader | 0x02060000);
    EXPECT_EQ(drawn_[i].layer, 89u);
  }
  // The core's closed frame 0 (the frame table's byte 0 is 0).
  EXPECT_EQ(drawn_[11].id, 11906 + shift);
  EXPECT_EQ(drawn_[11].layer, 90u);
  EXPECT_EQ(Colour(drawn_[11]), 0x00C0C000u);
}

TEST_P(GunPodBuildTest, TheFatalHitKeepsTheLibrarysAttackerWords) {
  const BuildDescriptor& build = *GetParam();
  SetMode(0);
  const uint32_t w = NewPod();
  SetW(w, kPodShield, 0);
  const uint32_t attacker = PlayerRecord(1);
  // These attacker words hold their own offsets, so the value that arrives tells where it was
  // read. That is why hit_source_words, which gives offsets, can serve below as the expected
  // values too. It works for offsets from 160 to 196.
  for (uint32_t offset = 160; offset < 200; offset += 4) Poke<uint32_t>(attacker + offset, offset);
  Poke<uint32_t>(attacker + 20, 0x55);  // the chain word
  Poke<uint32_t>(object_ + 12, 0x31);
  ClearCalls();
  spawned_at_.clear();
  // 100000 damage is far above the pod's strength of 3968 for class 0, and the shield was cleared
  // above, so this one hit is fatal.
  const uint32_t hit = Words({0, 100000, attacker, 0, 0, 0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::OpeningGunPod_OnHit, hit, 0u, w), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), build.hit_source_words.b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), build.hit_source_words.c);
  // The flash and the shard take the kill in the library's form of the
  // link.
  ASSERT_EQ(spawned_at_.size(), 2u);
  const auto link = [&](uint32_t effect) {
    return KillLink{effect, 0x31, 0x55, attacker, build.hit_source_words.b, build.hit_source_words.c};
  };
  ExpectKillLinks({link(spawned_at_[0].record), link(spawned_at_[1].record)});
}

INSTANTIATE_TEST_SUITE_P(Builds, GunPodBuildTest, testing::ValuesIn(AllBuilds()), BuildName);

// ---- the bouncing escort ----------------------------------------------------

class EscortTest : public GunPodEscortTest {
 protected:
  explicit EscortTest(const BuildDescriptor& build = kSelaRuzareraBuild) : GunPodEscortTest(build) {
    // The owner takes the record after the first one in the object table. The escort looks at it
    // through two things: its first word, which is 0 once the record is freed, and its work area,
    // which holds the death word at 308.
    owner_ = Addr(sym::ObjectTable) + 2336;
    owner_work_ = Alloc(400);
    Poke<uint32_t>(owner_, 1);
    Poke<uint32_t>(owner_ + 2304, owner_work_);
    Poke<uint32_t>(owner_ + 2312, 4);  // its work blocks in use
  }
  // The spawn words become the escort's motion: 132 is the speed, 136 the direction, 144 the base
  // angle for rebounds and 148 the side. A side of 0 uses the wall at 248 pixels and a side of -1
  // the wall at -8.
  uint32_t NewEscort(uint32_t mode = 0, uint32_t side = 0) {
    SetMode(mode);
    Poke<uint32_t>(object_ + 32, 100 * kPx);
    Poke<uint32_t>(object_ + 36, 150 * kPx);
    Poke<uint32_t>(object_ + 132, 16);
    Poke<uint32_t>(object_ + 136, 128);
    Poke<uint32_t>(object_ + 144, 10);
    Poke<uint32_t>(object_ + 148, side);
    Poke<uint32_t>(object_ + 152, owner_);
    return Init(sym::BouncingEscort_Init);
  }
  // One frame of a new escort held still, on `frame` with the aim and seed
  // given, its calls alone logged.
  void StepStillEscort(uint32_t mode, uint32_t frame, uint32_t aim, uint32_t seed) {
    FreeHeaps();
    Poke<uint32_t>(owner_, 1);
    SetW(NewEscort(mode), kEscSpeed, 0);
    aim_ = aim;
    // The counter and seed are set after the set-up, which itself draws once. Set any earlier, the
    // seed would have moved on a step before the update that the test is about.
    SetWord(sym::StageFrameCounter, frame);
    SetWord(sym::RandomSeed, seed);
    ClearCalls();
    Call(sym::BouncingEscort_Update, object_);
  }
  uint32_t owner_ = 0, owner_work_ = 0;
};

TEST_F(EscortTest, TheSetUpTakesItsParametersAndOneSeedStep) {
  Poke<uint32_t>(object_ + 12, 1);
  const uint32_t w = NewEscort(2);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(W(w, kEscOwnerWork), owner_work_);
  EXPECT_EQ(W(w, kEscOwner), object_);
  EXPECT_EQ(SW(w, kEscX), 100 * kPx);
  EXPECT_EQ(SW(w, kEscSpeed), 16);
  EXPECT_EQ(SW(w, kEscDirection), 128);
  EXPECT_EQ(SW(w, kEscBase), 10);
  EXPECT_EQ(W(w, kEscLayer), 1u);
  EXPECT_EQ(W(w, kEscMode), 2u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 12), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 130u);
  // The escort has no script handler, so this slot stays empty where the pod has
  // OpeningGunPod_AnimEvent.
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 1));
  const uint32_t target = W(w, kEscTarget);
  EXPECT_EQ(asked_layer_, 21u);
  EXPECT_EQ(Hittable(target), 1u);
  EXPECT_EQ(Peek<uint32_t>(target + 32), Addr(sym::BouncingEscort_OnHit));
  EXPECT_EQ(Peek<uint32_t>(target + 36), w);
  const uint32_t box = FirstBox(target);
  EXPECT_EQ(Peek<uint32_t>(box + 24), 31u);
  for (uint32_t e = 32; e <= 44; e += 4) EXPECT_EQ(Peek<uint32_t>(box + e), 8u);
  EXPECT_EQ(Peek<uint32_t>(box + 60), w + 8);
  // A hit does nothing to the escort: the routine answers 1 even when the hit's address is 0. Its
  // end comes from its owner's death word, from its owner's record being freed, or from leaving
  // the screen.
  EXPECT_EQ(Call<uint32_t>(sym::BouncingEscort_OnHit, 0u, 0u, w), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::BouncingEscort_OnRelease));
}

TEST_F(EscortTest, WithoutAHitTargetItFliesOnAndSkipsEveryUseOfIt) {
  target_fails_ = true;
  const uint32_t w = NewEscort();
  EXPECT_FALSE(Enlisted());
  // The escort has to count as seen before it may leave, and 400 pixels is below the limit of 384,
  // so one update ends it.
  SetW(w, kEscSeen, 1);
  SetW(w, kEscY, static_cast<uint32_t>(400 * kPx));
  Call(sym::BouncingEscort_Update, object_);
  EXPECT_TRUE(Enlisted());
  Call(sym::BouncingEscort_OnRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
}

TEST_F(EscortTest, ItBurstsByItsOwnersDeathWordAndHandsOnTheAttributionOfAWordOfOne) {
  struct Row {
    const char* what;
    uint32_t death, killer_word;
    bool owner_gone;
    size_t targets, effects;
  };
  // A death word of 1 hands on the attribution, and 3 bursts without it. The extra effect appears
  // only when the killer word is 0, so the chained kill with word 9 makes the link but no effect.
  const Row rows[] = {
      {"alive", 0, 0, false, 0, 0},
      {"killed", 1, 0, false, 1, 1},
      {"killed with a chain", 1, 9, false, 1, 0},
      {"ended otherwise", 3, 0, false, 0, 0},
      // An owner that has gone ends the escort without attribution.
      {"owner gone", 0, 0, true, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    FreeHeaps();
    Poke<uint32_t>(owner_, 1);
    ASSERT_NE(NewEscort(), 0u);
    Poke<uint32_t>(owner_work_ + 308, r.death);
    // The four attribution words lie at 316 to 328. The first is the killer word and the rest are
    // 0x41, 0x42 and 0x43, so the 0x43 checked below proves that the last of them arrived.
    for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(owner_work_ + 316 + 4 * k, k == 0 ? r.killer_word : 0x40 + k);
    // The owner is freed after the escort's set-up and its death word stays 0, so the freed record
    // alone must cause this burst.
    if (r.owner_gone) Poke<uint32_t>(owner_, 0);
    SetWord(sym::RandomSeed, kSeed);
    ClearCalls();
    Call(sym::BouncingEscort_Update, object_);
    const bool bursts = r.death != 0 || r.owner_gone;
    EXPECT_EQ(Enlisted(), bursts);
    EXPECT_EQ(CallsOf(sym::SpawnPooledEffect).size(), bursts ? 4u : 0u);
    EXPECT_EQ(CallsOf(sym::SpawnDelayedEffect).size(), bursts ? 2u : 0u);
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), r.targets);
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), r.effects);
    // The burst costs one draw, and a quiet frame costs none.
    EXPECT_EQ(WordAt(sym::RandomSeed), bursts ? Steps(kSeed, 1) : kSeed);
    if (r.targets) {
      const auto t = CallsOf(sym::SetObjectTarget)[0];
      EXPECT_EQ(t.r[2], r.killer_word);
      EXPECT_EQ(t.r[5], 0x43u);
    }
  }
}

TEST_F(EscortTest, ThePieceFliesAtTheDrawnAngleEvenWhenThePoolsAreFull) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    FreeHeaps();
    const uint32_t w = NewEscort();
    Poke<uint32_t>(owner_work_ + 308, 2);
    SetWord(sym::RandomSeed, kSeed);
    // Only the update meets full pools, as the set-up has finished. The draw must still happen, or
    // a full pool would change the random numbers that follow.
    spawns_fail_ = full;
    spawned_at_.clear();
    Call(sym::BouncingEscort_Update, object_);
    spawns_fail_ = false;
    EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 1));
    EXPECT_TRUE(Enlisted());
    EXPECT_NE(w, 0u);
    ASSERT_EQ(spawned_at_.size(), 2u);
    EXPECT_EQ(spawned_at_[1].depth, 132u);
    EXPECT_EQ(spawned_at_[1].depth_word, 132u);
    EXPECT_EQ(spawned_at_[1].kind_word, 5u);
    // A failed spawn has record 0, so there is no piece to read.
    if (full) continue;
    const uint32_t piece = spawned_at_[1].record;
    // The draw's low six bits times 8 give one of 64 directions on a circle of 512. With this seed
    // the draw is 2929, whose low six bits are 49, so the angle is 392. The cosine is the sine a
    // quarter circle on, at (392 + 128) & 511 = 8.
    const uint32_t a = ((Steps(kSeed, 1) >> 16) & 63) * 8;
    EXPECT_EQ(Peek<uint32_t>(piece + 104), 12u);
    EXPECT_EQ(Peek<uint32_t>(piece + 108), a);
    EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(piece + 36)),
              12 * static_cast<int32_t>(WordAt(sym::SineTable512, a)));
    EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(piece + 40)),
              12 * static_cast<int32_t>(WordAt(sym::SineTable512, (a + 128) & 511)));
    EXPECT_EQ(Peek<uint32_t>(piece + 140), 96u);
    EXPECT_EQ(Peek<uint32_t>(piece + 112), 2u);
  }
}

TEST_F(EscortTest, ItIsInSightInsideTheWideBoundsAndLeavesOnlyAfterBeingSeen) {
  struct Row {
    int32_t x, y;
    bool inside;
  };
  // The limits themselves are outside: x must be above -104 and below 344 pixels, y above -64 and
  // below 384. An escort that starts outside and has not been seen lives on, which lets it fly in
  // from beyond the edge.
  const Row rows[] = {
      {100 * kPx, -64 * kPx, false},    {100 * kPx, -64 * kPx + 1, true}, {100 * kPx, 384 * kPx - 1, true},
      {100 * kPx, 384 * kPx, false},    {-104 * kPx, 100 * kPx, false},   {-104 * kPx + 1, 100 * kPx, true},
      {344 * kPx - 1, 100 * kPx, true}, {344 * kPx, 100 * kPx, false},
  };
  for (const Row& r : rows) {
    for (const uint32_t seen : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << r.x << " " << r.y << " seen " << seen);
      FreeHeaps();
      Poke<uint32_t>(owner_, 1);
      const uint32_t w = NewEscort();
      SetW(w, kEscSpeed, 0);
      // The wall away from the row's x, so that no rebound moves it first.
      SetW(w, kEscSide, r.x < 0 ? 0 : 0xFFFFFFFF);
      SetW(w, kEscX, static_cast<uint32_t>(r.x));
      SetW(w, kEscY, static_cast<uint32_t>(r.y));
      SetW(w, kEscSeen, seen);
      Call(sym::BouncingEscort_Update, object_);
      EXPECT_EQ(Enlisted(), !r.inside && seen == 1);
      EXPECT_EQ(W(w, kEscSeen), r.inside || seen ? 1u : 0u);
    }
  }
}

TEST_F(EscortTest, ItReboundsFromItsSideWallAndTheTopByTheBaseAngle) {
  struct Row {
    int32_t side, x, y;
    int32_t x_after, y_after, direction;
  };
  // With base angle 10 the right wall turns the escort to 266 and the left wall to 246, and
  // touching a wall exactly is enough. At the top the angles are 394 and 118. The third row meets
  // wall and top in one frame: both coordinates are pulled back, and the top's angle is the one
  // that stays.
  const Row rows[] = {
      {0, 248 * kPx, 100 * kPx, 248 * kPx, 100 * kPx, 10 + 256},
      {0, 248 * kPx - 1, 100 * kPx, 248 * kPx - 1, 100 * kPx, 7},
      {0, 300 * kPx, -30 * kPx, 248 * kPx, -20 * kPx, 10 + 384},
      {0, -50 * kPx, 100 * kPx, -50 * kPx, 100 * kPx, 7},  // the other wall does not stop it
      {-1, -8 * kPx, 100 * kPx, -8 * kPx, 100 * kPx, 256 - 10},
      {-1, -8 * kPx + 1, -20 * kPx, -8 * kPx + 1, -20 * kPx, 128 - 10},
      {-1, 300 * kPx, 100 * kPx, 300 * kPx, 100 * kPx, 7},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.side << " " << r.x << " " << r.y);
    FreeHeaps();
    Poke<uint32_t>(owner_, 1);
    const uint32_t w = NewEscort(0, static_cast<uint32_t>(r.side));
    SetW(w, kEscSpeed, 0);
    // The 7 is not a result of any rebound here, so finding it unchanged proves that the escort
    // did not turn.
    SetW(w, kEscDirection, 7);
    SetW(w, kEscX, static_cast<uint32_t>(r.x));
    SetW(w, kEscY, static_cast<uint32_t>(r.y));
    Call(sym::BouncingEscort_Update, object_);
    EXPECT_EQ(SW(w, kEscX), r.x_after);
    EXPECT_EQ(SW(w, kEscY), r.y_after);
    EXPECT_EQ(SW(w, kEscDirection), r.direction);
  }
}

TEST_F(EscortTest, ItFiresByItsModeOnTheFramesOfItsInterval) {
  struct Row {
    uint32_t mode, frame, aim, seed;
    CodeSymbol routine;
    uint32_t kind;  // 0: no shot
    int32_t speed;
    uint32_t angle;
  };
  // RandomInt(3) draws 0 from seed 2 and 2 from seed 1.
  const CodeSymbol checked = sym::FireEnemyBulletChecked;
  // For seed 2 one generator step gives 2207042835, whose upper half 33676 leaves 0 modulo 4. Seed
  // 1 gives 1103527590 and an upper half of 16838, which leaves 2. On 0 the shot goes through the
  // plain routine as a fan. Mode 1 does not fire at the exact aim: 100 becomes 96, 120 becomes 128
  // and 420 becomes 416.
  const Row rows[] = {
      {1, 16, 100, kSeed, checked, 17, -39, 96}, {1, 32, 120, kSeed, checked, 17, -38, 128},
      {1, 0, 420, kSeed, checked, 17, -39, 416}, {1, 8, 100, kSeed, checked, 0, 0, 0},
      {2, 4, 31, kSeed, checked, 45, -35, 31},   {2, 4, 200, 2, sym::FireEnemyBullet, 45, -42, 200},
      {2, 8, 200, 1, checked, 45, -42, 200},     {2, 6, 200, kSeed, checked, 0, 0, 0},
      {0, 0, 200, kSeed, checked, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " frame " << r.frame << " aim " << r.aim);
    StepStillEscort(r.mode, r.frame, r.aim, r.seed);
    // Both routines are counted together, so a shot through the wrong one still makes one shot
    // here and then fails the check on the row's own routine.
    const size_t shots = CallsOf(sym::FireEnemyBulletChecked).size() + CallsOf(sym::FireEnemyBullet).size();
    if (r.kind == 0) {
      EXPECT_EQ(shots, 0u);
      continue;
    }
    ASSERT_EQ(shots, 1u);
    const auto shot = CallsOf(r.routine);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(shot[0].r[1], r.kind);
    EXPECT_EQ(static_cast<int32_t>(shot[0].r[4]), r.speed);
    EXPECT_EQ(shot[0].r[5], r.angle);
    if (Addr(r.routine) == Addr(sym::FireEnemyBullet)) {
      EXPECT_EQ(shot[0].r[6], 3u);
      EXPECT_EQ(shot[0].r[7], 16u);
    } else {
      EXPECT_EQ(shot[0].r[6], 1u);
    }
  }
}

TEST_F(EscortTest, ItIsDrawnAsFourStackedSpritesThreeOfThemTinted) {
  const uint32_t w = NewEscort();
  SetW(w, kEscFrame, 27);  // sprite frame 3, middle frame 11
  drawn_.clear();
  Call(sym::BouncingEscort_Draw, object_);
  ASSERT_EQ(drawn_.size(), 4u);
  // These are the ids for frame 0, which are 11377, 11038 and 11401, plus the frames named above:
  // 11377 + 3, 11038 + 11 and 11401 + 3. A flag of 0 marks the one sprite without a tint, which
  // keeps the default colour.
  const uint32_t ids[] = {11380, 11380, 11049, 11404};
  const uint32_t flags[] = {0x02238000, 0x02137000, 0, 0x0221C000};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(drawn_[i].id, ids[i]);
    EXPECT_EQ(drawn_[i].layer, 130u);
    EXPECT_EQ(Header(drawn_[i]), kEntryHeader | flags[i]);
    EXPECT_EQ(Colour(drawn_[i]), flags[i] ? 0x00FF40FFu : kEntryColour);
  }
  EXPECT_EQ(drawn_[3].x, 100 * kPx);
}

class EscortBuildTest : public EscortTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  EscortBuildTest() : EscortTest(*GetParam()) {}
};

TEST_P(EscortBuildTest, EveryLibraryRegistersTheEscortsRoutines) {
  // Checking the registrations by themselves names the routine that a library lacks, where a
  // set-up test would only show a failed call.
  for (CodeSymbol routine : {sym::BouncingEscort_Init, sym::BouncingEscort_Update, sym::BouncingEscort_Draw,
                             sym::BouncingEscort_OnRelease, sym::BouncingEscort_OnHit, sym::OpeningGunPod_Init,
                             sym::OpeningGunPod_Update, sym::ReleaseListedEntryHSecond}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
}

// The set-up keeps the base values in every library; the escort drifts by
// the library's step word of its layer.
TEST_P(EscortBuildTest, TheSetUpAndDriftInEveryLibrary) {
  const BuildDescriptor& build = *GetParam();
  const uint32_t w = NewEscort(1, static_cast<uint32_t>(-1));
  ASSERT_NE(w, 0u);
  EXPECT_EQ(W(w, kEscOwnerWork), owner_work_);
  EXPECT_EQ(SW(w, kEscSpeed), 16);
  EXPECT_EQ(SW(w, kEscDirection), 128);
  EXPECT_EQ(SW(w, kEscBase), 10);
  EXPECT_EQ(SW(w, kEscSide), -1);
  EXPECT_EQ(W(w, kEscMode), 1u);
  EXPECT_EQ(asked_layer_, 21u);
  EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 1));
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::BouncingEscort_Update));

  SetW(w, kEscSpeed, 0);
  SetWord(sym::StageFrameCounter, 1);
  Poke<int32_t>(game_block_ + 208, 3 * kPx);
  Poke<int32_t>(game_block_ + 212, 7 * kPx);
  Call(sym::BouncingEscort_Update, object_);
  // The escort's layer index is 1. Where the step words start at 208, its word is 212, and 100 + 7
  // gives 107. In the other libraries it reads 208, and 100 + 3 gives 103. The two words differ so
  // that reading the neighbour would fail.
  EXPECT_EQ(SW(w, kEscX), (build.layer_step_words == 208 ? 107 : 103) * kPx);
  ASSERT_FALSE(Enlisted());

  // Its sight test moves x by the library's horizontal offset word of its
  // layer (+228 in the first character's libraries, +224 in the others):
  // 60 pixels there take an escort at 290 pixels out of sight, while the
  // word beside it stays 0.
  const bool base_layout = build.layer_step_words == 208;
  Poke<int32_t>(game_block_ + 208, 0);
  Poke<int32_t>(game_block_ + 212, 0);
  Poke<int32_t>(game_block_ + (base_layout ? 228 : 224), 60 * kPx);
  Poke<int32_t>(game_block_ + (base_layout ? 224 : 228), 0);
  // 290 alone is in sight, and 290 + 60 = 350 is past the limit of 344. The test depends on two
  // earlier steps: the first update marked the escort as seen, and side -1 keeps the wall at 248
  // from pulling it back.
  SetW(w, kEscX, 290 * kPx);
  Call(sym::BouncingEscort_Update, object_);
  EXPECT_TRUE(Enlisted());
}

// The burst hands the owner's kill attribution to its first piece in the
// library's form of the link: the first character's normal module by the
// killer's word and the killer alone.
TEST_P(EscortBuildTest, ItsBurstLinksTheOwnersKillInTheLibrarysForm) {
  Poke<uint32_t>(object_ + 12, 1);  // the score link, which the set-up keeps
  ASSERT_NE(NewEscort(), 0u);
  Poke<uint32_t>(owner_work_ + 308, 1);
  // The four words hold 0x41 to 0x44, so a word out of order or left out shows in the link. The
  // first is not 0, so this is a chained kill.
  for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(owner_work_ + 316 + 4 * k, 0x41 + k);
  ClearCalls();
  spawned_at_.clear();
  Call(sym::BouncingEscort_Update, object_);
  EXPECT_TRUE(Enlisted());
  ASSERT_FALSE(spawned_at_.empty());
  ASSERT_NE(spawned_at_[0].record, 0u);
  ExpectKillLinks({{spawned_at_[0].record, 1, 0x41, 0x42, 0x43, 0x44}});
}

// The base library fires through the checked routines; the others make the
// bullets straight from the pool, one layer up, held back by the no-fire
// word alone.
TEST_P(EscortBuildTest, ItsShotsByTheLibrarysRules) {
  const BuildDescriptor& build = *GetParam();
  struct Row {
    uint32_t mode, frame, aim, seed;
    uint32_t kind;
    int32_t speed;
    uint32_t angle;
    bool fan;
  };
  // RandomInt(3) draws 0 from seed 2.
  const Row rows[] = {
      {1, 16, 100, kSeed, 17, -39, 96, false},
      {2, 4, 200, 2, 45, -42, 200, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode);
    StepStillEscort(r.mode, r.frame, r.aim, r.seed);
    // The base library is done after these checks, as the rest of the loop reads bullets that only
    // the other libraries make themselves.
    if (build.player_state_fire_rules) {
      const auto shots = CallsOf(r.fan ? sym::FireEnemyBullet : sym::FireEnemyBulletChecked);
      ASSERT_EQ(shots.size(), 1u);
      EXPECT_EQ(shots[0].r[1], r.kind);
      EXPECT_EQ(CallsOf(sym::AllocBullet).size(), 0u);
      continue;
    }
    EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size() + CallsOf(sym::FireEnemyBullet).size(), 0u);
    const auto bullets = CallsOf(sym::AllocBullet);
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_EQ(bullets[0].r[0], r.kind);
    EXPECT_EQ(static_cast<int32_t>(bullets[0].r[1]), 100 * kPx);
    EXPECT_EQ(static_cast<int32_t>(bullets[0].r[3]), r.speed);
    EXPECT_EQ(bullets[0].r[4], r.angle);
    const auto copies = CallsOf(sym::CopyBulletTemplate);
    ASSERT_EQ(copies.size(), 1u);
    const auto bullet = static_cast<uint32_t>(copies[0].r[0]);
    const auto shot_template = static_cast<uint32_t>(copies[0].r[1]);
    EXPECT_EQ(Peek<uint32_t>(shot_template), object_);
    EXPECT_EQ(Peek<uint16_t>(shot_template + 6), 0u);
    EXPECT_EQ(Peek<uint16_t>(bullet + 16), 1u);
    // A fan is written into the bullet by hand. Its 3 and 16 are the same values that
    // FireEnemyBullet takes as its last two arguments in the base library, so both paths describe
    // one fan.
    EXPECT_EQ(Peek<uint8_t>(bullet), r.fan ? 2u : 0u);
    EXPECT_EQ(Peek<uint16_t>(bullet + 18), r.fan ? 3u : 0u);
    EXPECT_EQ(Peek<uint16_t>(bullet + 20), r.fan ? 16u : 0u);

    SetWord(sym::NoFireTimer, 1);
    // The same seed gives the same draw again, and the frame counter still stands on a firing
    // frame. The missing bullet is then due to the no-fire word alone.
    SetWord(sym::RandomSeed, r.seed);
    ClearCalls();
    Call(sym::BouncingEscort_Update, object_);
    EXPECT_EQ(CallsOf(sym::AllocBullet).size(), 0u);
    // StepStillEscort does not reset this word, so leaving it set would hold back the next row's
    // shot.
    SetWord(sym::NoFireTimer, 0);
  }
}

TEST_P(EscortBuildTest, ItsDrawTakesTheLibrarysSpriteIdsAndItsReleaseTheLibrarysQueue) {
  const BuildDescriptor& build = *GetParam();
  // The work area is built by hand instead of by the set-up, so the draw and the release see only
  // the fields written here.
  const uint32_t w = Alloc(200);
  Poke<uint32_t>(object_ + 2304, w);
  const uint32_t target = NewHitArea(1);
  Poke<uint32_t>(target + 8, 1);
  Poke<uint32_t>(w + kEscTarget, target);
  Call(sym::BouncingEscort_Draw, object_);
  ASSERT_EQ(drawn_.size(), 4u);
  const auto shift = static_cast<uint32_t>(LibrarySpriteShift(build));
  EXPECT_EQ(drawn_[0].id, 11377 + shift);
  EXPECT_EQ(drawn_[2].id, 11038 + shift);
  EXPECT_EQ(drawn_[3].id, 11401 + shift);

  // One free place is left, so the target must land in the queue's last slot. The second release
  // then finds the queue full and has to leave its count alone.
  SetWord(sym::HitRemovalCount, build.sprite_list_entries - 1);
  Call(sym::BouncingEscort_OnRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), build.sprite_list_entries);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, build.sprite_list_entries - 1), target);
  // A full queue leaves the target switched off all the same.
  Poke<uint32_t>(target + 8, 1);
  Call(sym::BouncingEscort_OnRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), build.sprite_list_entries);
  EXPECT_EQ(Hittable(target), 0u);
}

INSTANTIATE_TEST_SUITE_P(Builds, EscortBuildTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace gun_pod_escort_test
}  // namespace orvane::module
