// One enemy bullet's life through the real routines of the bullet manager,
// a firing kind, the dying step, the hit registry and the effect manager: a
// pattern request is made into three bullets that the kind's start routine
// starts and its update moves and fires from, a cancel for a player makes
// them die, the burst spawns each one's effect as its frame 12 begins, the
// effect frame runs and releases the effects, and the dying bullets go back
// to the free ring with their hit entries released. Only what lies outside
// these (drawing, the fired bullets' firing routine, the effect kind's own
// routine and the angle routine its spawn aims with) is doubled; the game's
// data (kind row, template, sine and direction tables, effect routine table)
// is filled as the module image holds it.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "generated/module/bullets/kind_steps.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/render/display_list.h"
#include "generated/module/tests/bullet_manager_fixture.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace bullet_life_chain_test {

constexpr uint32_t kSpreadKind = 17;       // the kind table's row of the spread-firing bullet
constexpr uint32_t kShotKind = 18;         // the kind its volleys fire
constexpr uint32_t kOwner = 0x4321;        // the enemy the template names
constexpr uint32_t kAngle = 128;           // to the right
constexpr int32_t kStart = 0x500000;       // (80, 80)
constexpr int32_t kStepAhead = 64 * 4096;  // the start step's 64 steps along the angle
constexpr uint32_t kBulletHitGroup = 20;
constexpr uint32_t kEffectRuns = 4;  // the effect's routine ends on its fourth run
constexpr uint32_t kBurstSprites = 2719;
constexpr uint32_t kEffectTally = 3;

class BulletLifeChainTest : public BulletManagerTest {
 protected:
  BulletLifeChainTest() {
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(GameSine(a)), a);
    // Direction k: frame k, no flip.
    for (uint32_t k = 0; k < 64; ++k) {
      Poke<uint16_t>(Addr(sym::BulletDirectionTable) + 4 * k, static_cast<uint16_t>(k));
      Poke<uint16_t>(Addr(sym::BulletDirectionTable) + 4 * k + 2, 0);
    }
    const gp<BulletKindRoutines> row = BulletKindOf(Guest(), kSpreadKind);
    row->start = Addr(sym::StartBulletKind1);
    row->update = Addr(sym::UpdateSpreadFiringBullet);

    // The real registry and spawner in place of the manager fixture's
    // doubles; the fired volleys are only recorded.
    UseModuleRoutine(sym::AddSpriteToList);
    UseModuleRoutine(sym::SpawnEffect);
    RegisterRoutine(ThisImage(), sym::FireEnemyBullet);
    RegisterRoutine(ThisImage(), sym::AngleStep, [](PPCContext& c, uint8_t*) { c.r3 = 300; });
    effect_routine_ = NewRoutine([this](PPCContext& c, uint8_t*) {
      const auto record = static_cast<uint32_t>(c.r3);
      if (runs_[record]++ == 0) first_runs_.push_back(record);
      c.r3 = runs_[record] < kEffectRuns ? 1 : 0;
    });
    SetWord(sym::EffectRoutineTable, effect_routine_, 0);

    Call(sym::ResetHitRegistry);
    Call(sym::ResetEffectPool, game_block_);
    Reset();
    Configure(2, 1);
  }

  // A game frame: the bullets, then the effects. The tallies count one frame
  // each: the end of the frame before clears them.
  void GameFrame() {
    for (uint32_t k = 0; k < kFrameTallyCount; ++k) SetWord(sym::FrameTallies, 0, k);
    Frame();
    Call(sym::UpdateEffects);
  }
  EffectManager Effects() { return EffectManager::Block(Guest()); }
  uint32_t HitEntries() { return WordAt(sym::HitEntryCount); }
  uint32_t BulletGroup() { return HitGroupHeadOf(Guest(), kBulletHitGroup)->count; }
  // The 72-byte template that names the owner.
  uint32_t Template() {
    const gp<BulletTemplate> t(Alloc(sizeof(BulletTemplate)));
    t->owner = kOwner;
    return t.address();
  }

  uint32_t effect_routine_ = 0;
  std::map<uint32_t, uint32_t> runs_;
  std::vector<uint32_t> first_runs_;  // the effect records, as their routine first ran
};

TEST_F(BulletLifeChainTest, ABulletIsMadeFiresDiesSpawnsItsEffectAndGoesBackToTheRing) {
  // --- The request: one pattern of three ways, with the owner's template.
  const uint32_t r = Request(kStart, kStart, 0, kAngle, kSpreadKind);
  ASSERT_NE(r, 0u);
  EXPECT_EQ(Call<uint32_t>(sym::CopyBulletTemplate, r, Template()), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::SetShotWays, r, 3u, 16u), 1u);
  EXPECT_TRUE(Active().empty());
  const uint32_t phase = WordAt(sym::BulletAnimPhase);

  // --- The first frame makes, registers and starts them.
  GameFrame();
  const std::vector<gp<LiveBullet>> list = Active();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(Manager()->request_count.get(), 0);
  EXPECT_EQ(Tally(kCreatedBulletTally), 3u);
  EXPECT_EQ(Tally(kLiveBulletTally), 3u);
  EXPECT_EQ(WordAt(sym::BulletRingTake), 3u);
  EXPECT_EQ(HitEntries(), 3u);
  EXPECT_EQ(BulletGroup(), 3u);
  ASSERT_EQ(drawn_.size(), 3u);  // the start flashes
  std::vector<uint32_t> entries;
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const gp<LiveBullet> b = list[k];
    EXPECT_EQ(b.address(), Manager().record(k).address());
    EXPECT_EQ(b->state, kBulletLive);
    EXPECT_EQ(b->angle.get(), kAngle - 16 + 16 * k);
    EXPECT_EQ(b->speed.get(), 56);  // the second mode's bonus
    EXPECT_EQ(b->owner.get(), kOwner);
    const uint32_t direction = 14 + 2 * k;
    EXPECT_EQ(b->sprite.get(), 2363 + 4 * direction);
    EXPECT_EQ(b->sprite_mode.get(), kBurstSprites);
    EXPECT_EQ(drawn_[k].id, 2635 + 4 * direction + ((phase + k) & 3));
    const gp<BulletKindWords> w = KindWordsOf(b);
    EXPECT_EQ(w->word_72.get(), 8);
    EXPECT_EQ(w->word_76.get(), 1);
    EXPECT_EQ(w->word_88.get(), -44);
    const gp<HitEntry> entry(b->hit_entry);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->handler.get(), Addr(sym::BulletHitRoutine));
    EXPECT_EQ(entry->context.get(), b.address());
    EXPECT_EQ(entry->enabled.get(), 1u);
    EXPECT_EQ(gp<HitShape>(entry->first_shape)->params.position.get(), b.address() + 20);
    entries.push_back(entry.address());
  }
  const gp<LiveBullet> middle = list[1];
  EXPECT_EQ(middle->x.get(), kStart + kStepAhead);
  EXPECT_EQ(middle->y.get(), kStart);
  EXPECT_EQ(middle->vx.get(), 56 * 4096);
  EXPECT_TRUE(CallsOf(sym::FireEnemyBullet).empty());

  // --- Nineteen updates: a volley on the first, tenth and nineteenth, each
  // one speed unit faster.
  for (int frame = 0; frame < 19; ++frame) GameFrame();
  const auto volleys = CallsOf(sym::FireEnemyBullet);
  ASSERT_EQ(volleys.size(), 9u);
  const uint32_t updates[] = {1, 10, 19};
  for (uint32_t v = 0; v < 3; ++v) {
    for (uint32_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(testing::Message() << "volley " << v << " bullet " << k);
      const auto& call = volleys[3 * v + k];
      EXPECT_EQ(call.r[0], kOwner);
      EXPECT_EQ(call.r[1], kShotKind);
      EXPECT_EQ(static_cast<int32_t>(call.r[4]), -44 + static_cast<int32_t>(v));
      EXPECT_EQ(call.r[5], kAngle - 16 + 16 * k);
      EXPECT_EQ(call.r[6], 3u);
      EXPECT_EQ(call.r[7], 24u);
      if (k == 1) {
        EXPECT_EQ(static_cast<int32_t>(call.r[2]), kStart + kStepAhead + static_cast<int32_t>(updates[v]) * 56 * 4096);
        EXPECT_EQ(static_cast<int32_t>(call.r[3]), kStart);
      }
    }
  }
  EXPECT_EQ(KindWordsOf(middle)->word_88.get(), -41);
  EXPECT_EQ(Tally(kLiveBulletTally), 3u);
  EXPECT_EQ(Tally(kCreatedBulletTally), 0u);  // the volleys only went to the probe
  EXPECT_EQ(Tally(kEffectTally), 0u);

  // --- A cancel for player 0: all three die and give up their entries.
  const uint32_t player = Player(0).address();
  Call(sym::SetRequestWord, 0u, player, 0u, 0u);
  EXPECT_EQ(Tally(kDyingBulletTally), 3u);
  EXPECT_EQ(Queued(), 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(list[k]->state, kBulletDying);
    EXPECT_EQ(list[k]->effect_kind, 0);
    EXPECT_EQ(list[k]->effect_argument.get(), player);
    EXPECT_EQ(list[k]->hit_entry.get(), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalQueue, k), entries[k]);
    EXPECT_EQ(gp<HitEntry>(entries[k])->enabled.get(), 0u);
  }
  EXPECT_EQ(HitEntries(), 3u);  // released by the next collision pass

  // --- The burst: frame 0 for one step, 1 to 15 for two each, the effects
  // spawned as frame 12 begins (the 24th step) and run in the same frame,
  // their routine ending on its fourth run; freed where 16 would begin.
  const int32_t vx = middle->vx;
  std::vector<int32_t> frames, live_effects;
  std::vector<uint32_t> live_bullets, dying, effect_tallies;
  int32_t effect_x = 0;
  for (int step = 1; Manager()->count != 0; ++step) {
    ASSERT_LT(step, 40);
    const int32_t x = middle->x;
    GameFrame();
    frames.push_back(middle->frame);
    live_effects.push_back(Effects().count());
    live_bullets.push_back(Tally(kLiveBulletTally));
    dying.push_back(Tally(kDyingBulletTally));
    effect_tallies.push_back(Tally(kEffectTally));
    if (step == 24) effect_x = AddWrap(x, vx / 2);
    if (middle->state != kBulletFree) {
      EXPECT_EQ(drawn_.back().id, kBurstSprites + static_cast<uint32_t>(middle->frame)) << step;
    }
  }
  std::vector<int32_t> expected_frames = {0};
  for (int32_t f = 1; f <= 15; ++f) expected_frames.insert(expected_frames.end(), {f, f});
  expected_frames.push_back(16);
  EXPECT_EQ(frames, expected_frames);
  std::vector<int32_t> expected_effects(32, 0);
  for (size_t step = 24; step < 27; ++step) expected_effects[step - 1] = 3;
  EXPECT_EQ(live_effects, expected_effects);
  // The effect frame counts its records before it runs them: the fourth
  // run's frame still counts them.
  std::vector<uint32_t> expected_effect_tallies(32, 0);
  for (size_t step = 24; step <= 27; ++step) expected_effect_tallies[step - 1] = 3;
  EXPECT_EQ(effect_tallies, expected_effect_tallies);
  EXPECT_EQ(live_bullets, std::vector<uint32_t>(32, 3));
  EXPECT_EQ(dying, std::vector<uint32_t>(32, 0));  // they started dying once, at the cancel
  EXPECT_EQ(middle->state, kBulletFree);

  // The effects: one for each bullet, for the player, where its burst was.
  ASSERT_EQ(first_runs_.size(), 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const EffectRecord e(first_runs_[k]);
    EXPECT_EQ(e.address(), Effects().record(k).address());
    EXPECT_EQ(runs_[e.address()], kEffectRuns);
    EXPECT_EQ(e->kind, 0);
    EXPECT_EQ(e.layer(), 140);
    EXPECT_EQ(e.player(), player);
    EXPECT_EQ(e.routine().get(), effect_routine_);
    EXPECT_EQ(e->in_use, 0);
  }
  EXPECT_EQ(EffectRecord(first_runs_[1]).display_x(), effect_x);
  EXPECT_EQ(CallsOf(sym::AngleStep).size(), 3u);
  EXPECT_EQ(Effects()->head, 0u);
  EXPECT_EQ(Effects()->tail, 0u);
  EXPECT_EQ(Effects().return_index(), 3u);

  // --- The release: the active list is empty, the bullets went back to the
  // ring in list order, and their entries stay queued (a dying bullet has
  // none to give back) until the registry frees them.
  EXPECT_TRUE(Active().empty());
  EXPECT_EQ(Manager()->head.get(), 0u);
  EXPECT_EQ(Manager()->tail.get(), 0u);
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(RingSlot(k), list[k].address()) << k;
  EXPECT_EQ(WordAt(sym::BulletRingReturn), 3u);
  EXPECT_EQ(Queued(), 3u);
  Call(sym::FreeQueuedHitEntries);
  EXPECT_EQ(Queued(), 0u);
  EXPECT_EQ(HitEntries(), 0u);
  EXPECT_EQ(BulletGroup(), 0u);

  // The next frame counts no live bullet; the next bullet comes from where
  // the ring's take stands, not from the records just returned.
  GameFrame();
  EXPECT_EQ(Tally(kLiveBulletTally), 0u);
  EXPECT_EQ(Tally(kEffectTally), 0u);
  ASSERT_NE(Request(kStart, kStart, 0, kAngle, kSpreadKind), 0u);
  GameFrame();
  ASSERT_EQ(Active().size(), 1u);
  EXPECT_EQ(Manager()->head.get(), Manager().record(3).address());
  EXPECT_EQ(WordAt(sym::BulletRingTake), 4u);
  EXPECT_EQ(Tally(kCreatedBulletTally), 1u);
  EXPECT_EQ(HitEntries(), 1u);
}

}  // namespace bullet_life_chain_test
}  // namespace orvane::module
