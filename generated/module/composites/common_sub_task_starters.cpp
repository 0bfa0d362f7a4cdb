// The composite units' common sub-task starters and the twin-stream shot
// worker.
//
// A driver starts one of these sub-tasks on the unit's 30-record pool; the
// starter's one run takes the task's block, writes its worker's starting
// values, flips the unit's target player (all but the fourth starter) and
// hands the task to the worker. These starters never look at the player
// state byte: they always write the same values.
//
// The twin-stream worker waits out its start delay, takes an aim, then
// fires three volleys of two bullets from both flanks of the unit, the two
// streams turning away from each other by 32 units a volley, and closes
// with two aimed bullets from the unit's lower corners before it ends.
//
// Starters A, B, D, F and G and the twin streams take the places of base
// starters and workers of the same sub-tasks and run at their symbols
// (common_sub_task_starters.h).

#include "generated/module/composites/common_sub_task_starters.h"

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/sub_task_model.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace common_sub_task_starters {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPx = 0x10000;

int32_t Param(gp<be<int32_t>> params, uint32_t n) { return params[n].get(); }
int32_t Bit(GuestContext& c) { return static_cast<int32_t>(SubTaskRandomBit(c)); }

}  // namespace common_sub_task_starters
}  // namespace

uint32_t SubTaskStartA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params) {
  using namespace common_sub_task_starters;
  return StartFlippingSubTask<112>(c, owner, manager, handle, sym::SubTaskA, [&](StarterWords<112>& m) {
    for (uint32_t at : {0u, 4u, 8u, 16u, 52u}) m.Set(at, 0);
    m.Set(12, 1);
    m.Set(20, 12);
    m.Set(48, 256);
    m.Set(56, Bit(c));
    m.Set(60, 16);
    m.Set(64, Param(params, 0));
    m.Set(68, Param(params, 1));
    m.Set(92, 20);
    m.Set(96, -36);
    m.Set(100, -36);
  });
}

uint32_t SubTaskStartB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params) {
  using namespace common_sub_task_starters;
  return StartFlippingSubTask<112>(c, owner, manager, handle, sym::SubTaskB, [&](StarterWords<112>& m) {
    m.Set(4, 2);
    for (uint32_t at : {0u, 8u, 16u, 32u, 56u}) m.Set(at, 0);
    m.Set(12, 1);
    m.Set(20, 2);
    m.Set(40, Param(params, 0));
    m.Set(44, Param(params, 0));
    m.Set(48, Param(params, 1));
    m.Set(52, 40);
    m.Set(64, Bit(c));
    m.Set(68, Param(params, 2));
    m.Set(72, Param(params, 2) > 0 ? 12 : -12);
    m.Set(76, Param(params, 3));
    m.Set(92, 19);
    m.Set(96, -10);
    m.Set(100, -10);
  });
}

// The one starter that leaves the unit's target player alone: the
// template volley's set-byte values, whatever the byte holds.
uint32_t SubTaskStartD(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params) {
  using namespace common_sub_task_starters;
  return StartQuietSubTask<StarterWords<68>>(c, owner, manager, handle, sym::SubTaskD, [&](StarterWords<68>& m) {
    for (uint32_t at : {4u, 12u, 20u, 48u}) m.Set(at, 0);
    m.Set(8, 24);
    m.Set(16, 32);
    m.Set(24, 4);
    m.Set(28, 2);
    m.Set(32, 3);
    m.Set(40, 77);
    m.Set(44, -16);
    m.Set(52, Param(params, 0));
    m.Set(56, 36);
    m.Set(60, Bit(c) == 0 ? 1 : -1);
    m.Set(64, Param(params, 1));
  });
}

uint32_t SubTaskStartF(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params) {
  using namespace common_sub_task_starters;
  return StartFlippingSubTask<84>(c, owner, manager, handle, sym::SubTaskF, [&](StarterWords<84>& m) {
    for (uint32_t at : {0u, 8u, 16u, 72u}) m.Set(at, 0);
    m.Set(4, 4);
    m.Set(12, 1);
    m.Set(20, 1);
    m.Set(24, Param(params, 0));
    m.Set(44, 37);
    m.Set(48, 10);
    m.Set(52, 10);
    m.Set(60, Bit(c));
    m.Set(64, 2);
    m.Set(68, 32);
    m.Set(76, 10);
    m.Set(80, 28);
  });
}

namespace {
namespace common_sub_task_starters {

// ---- the twin-stream shot task ------------------------------------------------------

// The words of the unit's work area the twin streams use: the unit's
// position and the point the starter's first aim is taken from.
struct TwinStreamArea {
  uint8_t layout_owned_0[8];
  be<int32_t> x, y;  // 16.16
  uint8_t layout_owned_16[7984];
  be<int32_t> aim_x, aim_y;
};
XRT_CHECK_OFFSET(TwinStreamArea, x, 8);
XRT_CHECK_OFFSET(TwinStreamArea, y, 12);
XRT_CHECK_OFFSET(TwinStreamArea, aim_x, 8000);
XRT_CHECK_OFFSET(TwinStreamArea, aim_y, 8004);

gp<TwinStreamArea> TwinStreamAreaOf(gp<ObjectRecord> owner) { return gp<TwinStreamArea>(owner->work_address); }

struct TwinStreamBlock {
  be<int32_t> delay;           // +0: the start delay
  be<int32_t> delay_reload;    // +4
  be<int32_t> volley_countdown;  // +8
  be<int32_t> volley_reload;   // +12: a volley every 3 frames
  be<int32_t> volleys_left;    // +16: 0 while the start delay runs
  be<int32_t> volleys;         // +20
  be<int32_t> unread_24;       // +24: 6
  be<int32_t> unset_28;
  be<int32_t> left_angle;      // +32: off the aim
  be<int32_t> right_angle;     // +36
  be<int32_t> aim;             // +40: taken when the start delay ends
  be<int32_t> unread_44;       // +44: 0
  be<int32_t> unread_48;       // +48: 4
  be<int32_t> first_aim;       // +52: the starter's aim, not read again
  be<int32_t> unread_56;       // +56: 0
  be<int32_t> aimed_word_18;   // +60: the closing aimed bullets' +18
  be<int32_t> unread_64[3];    // +64: 2, 2, 3
  be<int32_t> unset_76[2];
  be<int32_t> stream_kind;     // +84: low 8 bits used
  be<int32_t> stream_speed;    // +88
  be<int32_t> speed_offset;    // +92: added to +96 for +88
  be<int32_t> speed_base;      // +96
  be<int32_t> narrow;          // +100: non-zero: the streams start closer together
  be<int32_t> unset_104[2];
};
XRT_CHECK_OFFSET(TwinStreamBlock, left_angle, 32);
XRT_CHECK_OFFSET(TwinStreamBlock, first_aim, 52);
XRT_CHECK_OFFSET(TwinStreamBlock, aimed_word_18, 60);
XRT_CHECK_OFFSET(TwinStreamBlock, stream_kind, 84);
XRT_CHECK_OFFSET(TwinStreamBlock, narrow, 100);
XRT_CHECK_SIZE(TwinStreamBlock, 112);

}  // namespace common_sub_task_starters
}  // namespace

uint32_t StartTwinStreamShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> params) {
  using namespace common_sub_task_starters;
  return StartSubTask<TwinStreamBlock>(c, owner, manager, handle, sym::TwinStreamShotTask,
                                       [&](gp<TwinStreamBlock> block) {
    TwinStreamBlock& m = *block;
    const gp<TwinStreamArea> area = TwinStreamAreaOf(owner);
    m.delay = 0;
    m.delay_reload = 16;
    m.volley_countdown = 0;
    m.volley_reload = 2;
    m.volleys_left = 0;
    m.volleys = 3;
    m.unread_24 = 6;
    m.left_angle = 128;
    m.right_angle = 384;
    m.unread_44 = 0;
    m.unread_48 = 4;
    m.first_aim = static_cast<int32_t>(SubTaskAim(c, owner, area->aim_x.get(), area->aim_y.get()));
    m.unread_56 = 0;
    m.aimed_word_18 = Param(params, 0);
    m.unread_64[0] = 2;
    m.unread_64[1] = 2;
    m.unread_64[2] = 3;
    m.stream_kind = 59;
    m.stream_speed = -12;
    m.speed_offset = -12;
    m.speed_base = Param(params, 1);
    m.narrow = Param(params, 2);
  });
}

namespace {
namespace common_sub_task_starters {

constexpr int32_t kStreamDrop = 16 * kPx, kStreamFlank = 14 * kPx, kAimedCorner = 32 * kPx;
constexpr int32_t kStreamTurn = 32;

void StreamVolley(GuestContext& c, gp<ObjectRecord> owner, const TwinStreamBlock& m, int32_t x, int32_t y) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, owner.address());
  const int32_t kind = m.stream_kind.get(), speed = m.stream_speed.get(), aim = m.aim.get();
  const int32_t sy = AddWrap(y, kStreamDrop);
  PlainPoolShot(c, {kind, SubWrap(x, kStreamFlank), sy, speed, AddWrap(m.left_angle.get(), aim)}, t);
  PlainPoolShot(c, {kind, AddWrap(x, kStreamFlank), sy, speed, AddWrap(m.right_angle.get(), aim)}, t);
}

void AimedShot(GuestContext& c, gp<ObjectRecord> owner, const TwinStreamBlock& m, int32_t x, int32_t y) {
  // The fourth character's closing shots are a little faster.
  const int32_t boost = Build().common_sub_tasks == CommonSubTaskVersion::kVostik ? 8 : 4;
  const uint32_t angle = SubTaskAim(c, owner, x, y);
  c.Call(sym::FireEnemyBullet, owner.address(), 19u, x, y, static_cast<uint32_t>(AddWrap(m.speed_base.get(), boost)),
         angle, static_cast<uint32_t>(m.aimed_word_18.get()), 48u, 0xFFFFu);
}

}  // namespace common_sub_task_starters
}  // namespace

uint32_t TwinStreamShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  using namespace common_sub_task_starters;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<TwinStreamBlock> block = run.Resume<TwinStreamBlock>();
  if (!block) return run.End();
  TwinStreamBlock& m = *block;
  const gp<TwinStreamArea> area = TwinStreamAreaOf(owner);
  const int32_t x = area->x.get(), y = area->y.get();
  if (m.volleys_left.get() == 0) {
    if (!CountDown(m.delay)) return 1;
    m.delay = m.delay_reload.get();
    m.volleys_left = m.volleys.get();
    const bool narrow = m.narrow.get() != 0;
    m.left_angle = narrow ? 8 : 24;
    m.right_angle = narrow ? -8 : 8;
    m.aim = static_cast<int32_t>(SubTaskAim(c, owner, x, AddWrap(y, kStreamDrop)));
    m.stream_speed = AddWrap(m.speed_offset.get(), m.speed_base.get());
    return 1;
  }
  if (!CountDown(m.volley_countdown)) return 1;
  m.volley_countdown = m.volley_reload.get();
  if (!PoolNoFire(c)) StreamVolley(c, owner, m, x, y);
  m.left_angle = AddWrap(m.left_angle.get(), kStreamTurn);
  m.right_angle = SubWrap(m.right_angle.get(), kStreamTurn);
  m.volleys_left = SubWrap(m.volleys_left.get(), 1);
  if (m.volleys_left.get() > 0) return 1;
  m.volleys_left = 0;
  const int32_t low = AddWrap(y, kAimedCorner);
  AimedShot(c, owner, m, AddWrap(x, kAimedCorner), low);
  AimedShot(c, owner, m, SubWrap(x, kAimedCorner), low);
  run.End();
  return 1;
}

// The starter G fills the wing volley B's block with the set byte's values
// and hands it to the common build's worker B.
uint32_t SubTaskStartG(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params) {
  using namespace common_sub_task_starters;
  return StartFlippingSubTask<72>(c, owner, manager, handle, sym::WingVolleyWorkerB, [&](StarterWords<72>& m) {
    m.Set(0, Param(params, 0));
    m.Set(4, Param(params, 3));
    for (uint32_t at : {8u, 16u, 68u}) m.Set(at, 0);
    m.Set(12, 2);
    m.Set(20, 3);
    m.Set(24, Param(params, 1));
    m.Set(40, 49);
    m.Set(44, SubWrap(Param(params, 2), 2));
    m.Set(48, SubWrap(Param(params, 2), 2));
    m.Set(56, Bit(c));
    m.Set(60, 2);
  });
}

}  // namespace orvane::module
