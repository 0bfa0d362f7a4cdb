// The common build's starters of nine attacks of the composite enemies of
// unit groups 2 and 3. Each takes its task's block once, writes the
// attack's tuning and hands the task to its worker; from the next frame the
// worker runs. The base build's starters pick a gentler set of values while
// the player-state byte is clear; these always write the full set.
// Each takes the place of a base-build starter, whose version row registers
// it in the common libraries; the common libraries keep no other copy of
// these starters. None of the six reads or changes the owner object: the
// owner's target player is left alone, as their base counterparts leave it
// (the general rule that an attack's starter toggles the owner's word +8
// does not hold for these six, whose own steps are take the block, write
// it, switch to the worker).
#include "generated/module/composites/common_attack_starters.h"

#include <cstdint>

#include "generated/module/composites/common_attack_tasks.h"

namespace orvane::module {
namespace common_attack_starters {
namespace {

XRT_CHECK_SIZE(StarterWords<84>, 84);
XRT_CHECK_SIZE(StarterWords<100>, 100);
XRT_CHECK_SIZE(StarterWords<96>, 96);
XRT_CHECK_SIZE(StarterWords<56>, 56);
XRT_CHECK_SIZE(StarterWords<52>, 52);
XRT_CHECK_SIZE(StarterWords<60>, 60);
XRT_CHECK_SIZE(StarterWords<80>, 80);

// A starter: the block of `Bytes` (none: the task ends and nothing is
// written), the words `fill` writes, then the worker; the owner's target
// is left alone.
template <uint32_t Bytes, typename Fill>
uint32_t StartAttack(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, CodeSymbol worker,
                     Fill&& fill) {
  return StartQuietSubTask<StarterWords<Bytes>>(c, owner, manager, handle, worker, fill);
}

inline int32_t SideOf(int32_t word, int32_t off) { return word != 0 ? 1 : off; }

// The fourth starter's two mirrored set-ups: the guns' angles, sides and
// offsets, and which three records of the module's gun table they use.
struct GunSetUp {
  int32_t word_36, word_40, word_56, word_60, word_84;
  uint32_t first_record;
};
constexpr GunSetUp kGunSetUps[2] = {{268, 256, -1, -0x180000, 4, 0}, {244, 256, 1, 0x180000, 4, 3}};
constexpr uint32_t kGunRecordBytes = 16;

}  // namespace

uint32_t Group2AttackStarterA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p) {
  return StartAttack<84>(c, owner, manager, handle, sym::Group2AttackWorkerA, [&](StarterWords<84>& b) {
    b.SetRun(0, {p[0].get(), 30, 16, 0, 2, 0, 16, 0, p[2].get(), 64, 49, -16, 0, SideOf(p[1].get(), -1), 0, 0, 1, 11});
    b.Set(76, 1);
    b.Set(80, 1);
  });
}

uint32_t Group2AttackStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p) {
  return StartAttack<100>(c, owner, manager, handle, sym::Group2AttackWorkerB, [&](StarterWords<100>& b) {
    b.SetRun(4, {24, CommonAttackWords().group2_b_wait, 0, 2, 0, 6, 0, p[0].get(), p[0].get()});
    b.SetRun(48, {MulWrap(4, p[2].get()), 18, -16});
    b.SetRun(64, {0, 1, 7});
    // The sweep's first side: one step of the shared generator.
    b.Set(76, (SharedRandomHalf(c) & 1) != 0 ? -1 : 1);
    b.SetRun(80, {p[1].get(), 0, 2, 2});
  });
}

uint32_t Group3AttackStarterA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p) {
  const CommonAttackTaskWords& w = CommonAttackWords();
  return StartAttack<96>(c, owner, manager, handle, sym::Group3AttackWorkerA, [&](StarterWords<96>& b) {
    b.SetRun(4, {0, 56, 4, w.group3_a_word_16, 0, 9, 0, 1, 8, 8, 0, p[3].get(), 256, 21, w.group3_a_word_60, 0});
    b.Set(68, static_cast<int32_t>(SharedRandomHalf(c) & 1));
    b.Set(72, 0);
    b.SetRun(80, {p[2].get(), w.group3_a_word_84, 8, SideOf(p[1].get(), 0)});
  });
}

uint32_t Group3AttackStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p) {
  constexpr uint32_t kSideDraw = 11, kFirstSideShare = 5;  // +1 for 5 of 11 draws
  return StartAttack<56>(c, owner, manager, handle, sym::Group3AttackWorkerB, [&](StarterWords<56>& b) {
    b.SetRun(0, {p[0].get(), 0, 40, 4, 1, 0, 10, 0, 2, 256, 18, -4, 0});
    b.Set(52, SharedRandomHalf(c) % kSideDraw < kFirstSideShare ? 1 : -1);
  });
}

uint32_t Group3AttackStarterC(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p) {
  return StartAttack<52>(c, owner, manager, handle, sym::Group3AttackWorkerC, [&](StarterWords<52>& b) {
    b.SetRun(0, {p[0].get(), 0, 32, 0, p[2].get(), 0, p[1].get(), 1, 256, 34, -6, p[3].get(), p[4].get()});
  });
}

uint32_t Group3AttackStarterD(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p) {
  return StartAttack<100>(c, owner, manager, handle, sym::Group3AttackWorkerD, [&](StarterWords<100>& b) {
    const int32_t g = static_cast<int32_t>(Word(c, sym::Group3GunSpan).get());
    b.SetRun(0, {p[0].get(), 16, 20, 0, 1, 0, 4, 1, 1});
    b.SetRun(44, {25, 0, p[2].get()});
    b.SetRun(68, {SubWrap(g, 4), 2, SubWrap(SubWrap(SubWrap(0, g / 2), 8), g), 0});
    // Another side word leaves the gun words as the block held them.
    const uint32_t side = static_cast<uint32_t>(p[1].get());
    if (side > 1) return;
    const GunSetUp& s = kGunSetUps[side];
    b.Set(36, s.word_36);
    b.Set(40, s.word_40);
    b.Set(56, s.word_56);
    b.Set(60, s.word_60);
    b.Set(84, s.word_84);
    const uint32_t records = c.Address(sym::Group3GunRecords);
    for (uint32_t k = 0; k < 3; ++k) {
      b.Set(88 + 4 * k, static_cast<int32_t>(records + kGunRecordBytes * (s.first_record + k)));
    }
  });
}

}  // namespace common_attack_starters

using common_attack_starters::SideOf;
using common_attack_starters::StartAttack;

uint32_t StartScatterSpawnTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>>) {
  constexpr uint32_t kSignDraw = 11, kPlusShare = 5;  // +1 for 5 of 11 draws
  return StartAttack<60>(c, owner, manager, handle, sym::AttackTask3B6EmitterBurstWorker, [&](StarterWords<60>& b) {
    b.SetRun(0, {0, 40, 4, 2, 0, 16, 8, 2, 256, 18, -8, 0});
    // A sign the drops never read, drawn all the same: one step of the
    // shared generator.
    b.Set(48, SharedRandomHalf(c) % kSignDraw < kPlusShare ? 1 : -1);
    b.SetRun(52, {0, 0});
  });
}

uint32_t StartObjectFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> p) {
  return StartAttack<56>(c, owner, manager, handle, sym::AttackTask3B7LauncherWorker, [&](StarterWords<56>& b) {
    const bool right = p[1].get() != 0;
    b.SetRun(0, {0, p[0].get(), CommonAttackWords().object_fan_pause, 0, 24, 0, 1, 1, right ? 32 : 480, 36,
                  SideOf(p[1].get(), -1), right ? 0x200000 : -0x200000, 0, p[2].get()});
  });
}

// The unit burst's starter also hands the owner's target to the other
// player.
uint32_t StartUnitBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> p) {
  return StartSubTask<StarterWords<80>>(c, owner, manager, handle, sym::UnitBurstTask, [&](gp<StarterWords<80>> b) {
    b->SetRun(0, {0, 2, 0, 1, 0, 4, p[0].get()});
    b->SetRun(44, {40, 0, 0});
    b->Set(60, static_cast<int32_t>(SharedRandomHalf(c) & 1));
    b->SetRun(64, {2, 0, 12, 24});
  });
}

}  // namespace orvane::module
