// The second batch's family inits in the common build: each takes a freshly
// spawned object, gives it a cleared work area, runs the first step of its
// animation script (whose events set the speed and heading), aims it at the
// player (members E to J), loads the member's timers and routines and hands
// it to the family's set-up. The eight differ only in the table below.

#include <array>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/batch2_family.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace batch2_family_inits {

constexpr uint32_t kWorkTag = 0xFEDCBA98;
constexpr int32_t kFirstShotDelay = 36;
constexpr int32_t kQuarterHeadingMask = 0x1E0;

// A constant of a member: its work-area offset and value.
struct Constant {
  uint32_t offset;
  int32_t value;
};

struct Member {
  CodeSymbol anim_event;
  CodeSymbol update;
  bool aims;           // members E to J aim at the player as they start
  bool return_heading; // F, H, J: the heading to come back on, and a masked aim
  bool burst_by_mode;  // E: the first burst's size by the play mode
  std::array<Constant, 10> constants;
  size_t constant_count;
};

constexpr uint32_t kTurnReload = 48, kTurnCountdown = 44, kAimTurns = 84, kWord108 = 108, kSpeedCountdown = 68,
                   kSpeedReload = 72, kWord40 = 40, kFrameReload = 28, kBurstShots = 80, kWord88 = 88;

int32_t ShotDelay(GuestContext& c) {
  return xrt::kit::SubWrap(kFirstShotDelay, static_cast<int32_t>(Word(c, sym::Batch2FamilyShotRank).get() >> 4));
}

uint32_t RunInit(GuestContext& c, gp<ObjectRecord> object, const Member& m) {
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object.address(), static_cast<uint32_t>(sizeof(Batch2FamilyWorkArea)),
                       kWorkTag) == 0) {
    // No room in the heap: the enemy is not set up and goes with the next
    // object walk, and nothing is written through a missing work area.
    c.Call(sym::EnlistObject, object.address());
    return 0;
  }
  const gp<Batch2FamilyWorkArea> w(WorkBlocksOf(object.address())->address.get());
  for (uint32_t i = 0; i < sizeof(Batch2FamilyWorkArea); i += 4) gp<be<uint32_t>>(w.address() + i)->set(0);
  const GameBlock block = GameBlock::Current(c);

  w->object = object.address();
  if (m.aims) w->stage = block->stage.get();
  object->draw_order = static_cast<int32_t>(Build().batch2_family_draw_order);
  object->script_step = c.Address(m.anim_event);
  object->script_running = 1;
  object->script_word = 0;
  c.Call(sym::ScriptInterpreter, object.address());
  w->x = object->x.get();
  w->y = object->y.get();
  if (m.return_heading) w->return_heading = xrt::kit::SubWrap(w->heading.get(), 256) & kQuarterHeadingMask;
  if (m.aims) {
    const int32_t aim = c.Call<int32_t>(sym::StartObjectMotion, object.address(), w->x.get(), w->y.get());
    w->aim = m.return_heading ? aim & kQuarterHeadingMask : aim;
  } else {
    w->stage = block->stage.get();
  }
  for (size_t i = 0; i < m.constant_count; ++i) {
    gp<be<int32_t>>(w.address() + m.constants[i].offset)->set(m.constants[i].value);
  }
  w->shot_countdown = ShotDelay(c);
  if (m.burst_by_mode) w->burst_shots = w->play_mode.get() == 0 ? 1 : 2;
  c.Call(sym::Batch2FamilySetUp, object.address(), w.address());
  object->update = c.Address(m.update);
  return w.address();
}

const Member kE{sym::Batch2FamilyAnimEventA, sym::Batch2EnemyEUpdate, true, false, true,
                {{{kTurnReload, 4}, {kTurnCountdown, 4}, {kAimTurns, 50}, {kWord108, 64}}}, 4};
const Member kF{sym::Batch2FamilyAnimEventB, sym::Batch2EnemyFUpdate, true, true, false,
                {{{kSpeedCountdown, 1}, {kWord40, 4}, {kFrameReload, 2}, {kTurnReload, 4}, {kTurnCountdown, 4},
                  {kBurstShots, 4}, {kAimTurns, 32}, {kWord88, 80}, {kSpeedReload, 2}, {kWord108, 64}}}, 10};
const Member kG{sym::Batch2FamilyAnimEventC, sym::Batch2EnemyGUpdate, true, false, false,
                {{{kSpeedCountdown, 1}, {kTurnReload, 2}, {kTurnCountdown, 2}, {kAimTurns, 50}, {kSpeedReload, 2},
                  {kWord108, 64}}}, 6};
const Member kH{sym::Batch2FamilyAnimEventB, sym::Batch2EnemyHUpdate, true, true, false,
                {{{kTurnReload, 1}, {kTurnCountdown, 1}, {kAimTurns, 50}, {kSpeedCountdown, 1}, {kSpeedReload, 2},
                  {kWord108, 64}}}, 6};
const Member kI{sym::Batch2FamilyAnimEventB, sym::Batch2EnemyIUpdate, true, false, false,
                {{{kTurnReload, 1}, {kTurnCountdown, 1}, {kAimTurns, 10}, {kSpeedCountdown, 1}, {kSpeedReload, 2},
                  {kWord108, 64}}}, 6};
const Member kJ{sym::Batch2FamilyAnimEventB, sym::Batch2EnemyJUpdate, true, true, false,
                {{{kSpeedCountdown, 1}, {kTurnReload, 2}, {kWord40, 80}, {kTurnCountdown, 2}, {kSpeedReload, 2},
                  {kAimTurns, 50}, {kWord108, 64}}}, 7};
const Member kK{sym::Batch2FamilyAnimEventD, sym::Batch2EnemyKUpdate, false, false, false,
                {{{kTurnReload, 2}, {kTurnCountdown, 2}, {kAimTurns, 50}, {kWord108, 64}}}, 4};
const Member kL{sym::Batch2FamilyAnimEventB, sym::Batch2EnemyLUpdate, false, false, false,
                {{{kTurnReload, 2}, {kTurnCountdown, 2}, {kAimTurns, 50}, {kWord108, 64}}}, 4};

}  // namespace batch2_family_inits
}  // namespace

uint32_t Batch2EnemyEInit(GuestContext& c, gp<ObjectRecord> object) {
  return batch2_family_inits::RunInit(c, object, batch2_family_inits::kE);
}
uint32_t Batch2EnemyFInit(GuestContext& c, gp<ObjectRecord> object) {
  return batch2_family_inits::RunInit(c, object, batch2_family_inits::kF);
}
uint32_t Batch2EnemyGInit(GuestContext& c, gp<ObjectRecord> object) {
  return batch2_family_inits::RunInit(c, object, batch2_family_inits::kG);
}
uint32_t Batch2EnemyHInit(GuestContext& c, gp<ObjectRecord> object) {
  return batch2_family_inits::RunInit(c, object, batch2_family_inits::kH);
}
uint32_t Batch2EnemyIInit(GuestContext& c, gp<ObjectRecord> object) {
  return batch2_family_inits::RunInit(c, object, batch2_family_inits::kI);
}
uint32_t Batch2EnemyJInit(GuestContext& c, gp<ObjectRecord> object) {
  return batch2_family_inits::RunInit(c, object, batch2_family_inits::kJ);
}
uint32_t Batch2EnemyKInit(GuestContext& c, gp<ObjectRecord> object) {
  return batch2_family_inits::RunInit(c, object, batch2_family_inits::kK);
}
uint32_t Batch2EnemyLInit(GuestContext& c, gp<ObjectRecord> object) {
  return batch2_family_inits::RunInit(c, object, batch2_family_inits::kL);
}

}  // namespace orvane::module
