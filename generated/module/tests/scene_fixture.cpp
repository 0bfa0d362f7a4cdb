/*
 * Replaces the scene code's neighbours with recording doubles and gives tests a zeroed game block
 * to run in. Plain doubles only record their calls; three others also answer through r3. Those
 * answers come from fixture fields, so a test steers them by setting entries_left_, refused_ or
 * direction_ before it calls guest code, and reads the added and drawn lists afterwards.
 */
#include "generated/module/tests/scene_fixture.h"

#include <algorithm>

#include "generated/module/sprites/sprite_pool.h"

namespace orvane::module {
namespace {

constexpr uint32_t kSpriteEntrySize = 52;
constexpr uint32_t kGameBlockSize = 1844;

const CodeSymbol kRecorded[] = {
    sym::ResetBulletPool,   sym::ResetManagerA,     sym::ResetManagerB,
    sym::ResetManagerC,     sym::ResetManagerD,     sym::ResetDrawState,
    sym::SceneRecordStep,   sym::ManagerAStep,      sym::ManagerBStep,
    sym::ManagerCStep,      sym::ManagerDStep,      sym::SceneAreaStep,
    sym::DrawStateStep,     sym::BulletPoolFrame,   sym::DisplayListStep,
    sym::ResetStageObjects, sym::SceneRoutineA,     sym::SceneRoutineB,
    sym::SceneRoutineC,     sym::UpdateScenePools,  sym::AwardScoreWithEffect,
    sym::StartEffectRecord, sym::PushSoundCommandB, sym::PushSoundCommandD,
    sym::PushSoundCommandE,
};

}  // namespace

SceneTest::SceneTest(const BuildDescriptor& build) : ModuleTest(build) {
  for (CodeSymbol symbol : kRecorded) RegisterRoutine(ThisImage(), symbol);
  game_block_ = Addr(sym::SceneContext);
  SetWord(sym::GameBlockPointer, game_block_);
  std::fill_n(HostOf(game_block_), kGameBlockSize, 0);

  // The layer is recorded before the supply check, so a refused request still adds to
  // added_layers_ but not to added_entries_. With entries_left_ at 2, eight requests leave eight
  // layers and two entries.
  RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& ctx, uint8_t*) {
    added_layers_.push_back(static_cast<uint32_t>(ctx.r4));
    ctx.r3 = 0;
    if (entries_left_ <= 0) return;
    --entries_left_;
    ctx.r3 = NewEntry();
    added_entries_.push_back(static_cast<uint32_t>(ctx.r3));
  });
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
    DrawnSprite s{static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                  static_cast<int32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6), 0};
    // A refused id stays in drawn_ with entry 0. Otherwise header and colour start at known
    // values, so a test can tell which bits the caller changed.
    if (std::find(refused_.begin(), refused_.end(), s.id) == refused_.end()) {
      s.entry = Alloc(kSpriteEntrySize);
      Poke<uint32_t>(s.entry, kSpriteCommandHeader);
      Poke<uint32_t>(s.entry + 48, kNeutralSpriteColour);
    }
    drawn_.push_back(s);
    ctx.r3 = s.entry;
  });
  RegisterRoutine(ThisImage(), sym::PointDirection,
                  [this](PPCContext& ctx, uint8_t*) { ctx.r3 = direction_; });
}

uint32_t SceneTest::NewEntry() {
  const uint32_t entry = Alloc(sizeof(HitEntry));
  const uint32_t cell = Alloc(sizeof(HitShape));
  EntryAt(entry)->first_shape = cell;
  EntryAt(entry)->copy_word = 0;
  gp<HitShape>(cell)->enabled = 1;
  gp<HitShape>(cell)->params.value = 0x7FFF;
  return entry;
}

std::vector<uint32_t> SceneTest::Neighbours(std::initializer_list<CodeSymbol> among) {
  std::vector<uint32_t> out;
  for (uint32_t address : CalledAddresses()) {
    // The recorded calls drive the outer loop, which keeps the result in call order and not in the
    // order of the list.
    for (CodeSymbol symbol : among) {
      if (Addr(symbol) == address) out.push_back(address);
    }
  }
  return out;
}

}  // namespace orvane::module
