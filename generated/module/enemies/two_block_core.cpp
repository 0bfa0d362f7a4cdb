// The two-block composite core: its set-up from the mode's table, the update
// (block tints and the gauge), the task manager's tick that lets it leave,
// the release, the switch of its blocks, the hit routines, the defeat and its
// request, and the course its behaviour tasks steer it on.
#include "generated/module/enemies/two_block_core.h"

#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/group3_object_shots.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kTwinCoreStartX = 120 * kUnit;
constexpr int32_t kTwinCoreStartY = -128 * kUnit;
constexpr int32_t kTwinCoreWord16 = 16;
constexpr int32_t kTwinCoreDrawOrder = 40;
// The behaviour tasks leave a core whose hit points are locked once the
// game block's cue clock reaches this.
constexpr int32_t kTwinCoreLeaveCue = 174;
// The bullet cancel its defeat asks for: a requested end cancels with the
// short value, any other end with the long one.
constexpr uint32_t kTwinCoreRequestedCancel = 96;
constexpr uint32_t kTwinCoreDefeatCancel = 304;
constexpr int32_t kTwinCoreCourseLow = 192, kTwinCoreCourseHigh = 320;

// The words of the core's task records the init starts with: the first
// two, the third, then the last ten.
constexpr int32_t kTwinCoreTaskWordA = 256, kTwinCoreTaskWordB = 300, kTwinCoreTaskWordC = 344;
// Element values and words as the init leaves them.
constexpr int32_t kTwinCoreElementFull = 512;
constexpr int32_t kTwinCoreElementReady = 256;
constexpr int32_t kTwinCoreCourseAngle = 256, kTwinCoreCourseSpeed = 4;

// The mode's set-up table and gauge maximum (BlockSetUpRow).
struct TwinCoreSetUp {
  DataSymbol table;
  int32_t gauge;
};
TwinCoreSetUp TwinCoreSetUpFor(uint32_t mode, uint8_t player_state) {
  static constexpr TwinCoreSetUp kSetUps[kBlockSetUpRows] = {
      {sym::TwinBlockCoreSetUpMode0, 63104},
      {sym::TwinBlockCoreSetUpMode1, 70528},
      {sym::TwinBlockCoreSetUpMode2, 89088},
      {sym::TwinBlockCoreSetUpMode2Low, 70528},
  };
  return kSetUps[BlockSetUpRow(mode, player_state)];
}

gp<TwinBlock> TwinCoreBlocks(gp<TwinBlockCoreWork> work) {
  return work.at<TwinBlock>(offsetof(TwinBlockCoreWork, blocks));
}

void TwinBlockCoreInit(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t o = object.address();
  const gp<TwinBlockCoreWork> work(
      TakeWorkOrLeave(c, object, static_cast<uint32_t>(sizeof(TwinBlockCoreWork)), sym::TwinBlockCoreInit));
  if (!work) return;
  TwinBlockCoreWork& w = *work;
  // The fade controller's handle words.
  Word(c, sym::FourArmFigureDrawHandle) = 0;
  AssemblyHandleWord(c, kAssembly5OverlayHandle) = 0;

  const GameBlock block = GameBlock::Current(c);
  w.game_block = block.address();
  w.mode = block->mode.get();
  // Without a task manager (all of them taken) the core plays without its
  // tasks: none is started on a null manager.
  const uint32_t manager = c.Call<uint32_t>(sym::InitTaskManager, o, c.Address(sym::TwinBlockCoreWatch));
  w.task_manager = manager;
  w.object = o;
  w.blocks[0].linked = 1;

  const TwinCoreSetUp set_up = TwinCoreSetUpFor(w.mode, block->fire_anywhere);
  w.blocks[0].low_health = set_up.gauge / 4;
  w.gauge_maximum = set_up.gauge;
  const PartTableEntry& row = *c.Data<PartTableEntry>(set_up.table);
  const bool row_fits = ApplyBlockSetUpRow(TwinCoreBlocks(work), TwinBlockCoreWork::kBlocks, row, "two-block core");

  if (manager != 0) {
    c.Call(sym::StartTask5, manager, c.Address(sym::TwinBlockCoreControllerStart), 0u);
    c.Call(sym::StartTask5, manager, c.Address(sym::TwinBlockCoreBehaviourStart), 0u);
  }
  w.hit_points_locked = 0;
  w.fight_frames = 0;

  w.start_layer = 0;
  object->draw_order = kTwinCoreDrawOrder;
  const int32_t x = SubWrap(kTwinCoreStartX, block.layer_x_offset(w.start_layer));
  w.x = x;
  w.y = kTwinCoreStartY;
  w.word_16 = kTwinCoreWord16;
  for (auto& pair : w.history) {
    pair[0] = x;
    pair[1] = kTwinCoreStartY;
  }
  for (uint32_t k = 0; k < TwinBlockCoreWork::kTaskRecords; ++k) {
    const int32_t word = k < 2 ? kTwinCoreTaskWordA : k == 2 ? kTwinCoreTaskWordB : kTwinCoreTaskWordC;
    *work.at<be<int32_t>>(offsetof(TwinBlockCoreWork, task_records) + TwinBlockCoreWork::kTaskRecordSize * k) = word;
  }
  object->update = c.Address(sym::TwinBlockCoreUpdate);
  object->release = c.Address(sym::TwinBlockCoreRelease);

  // The block's collision group takes kind 1, as the other cores' do.
  if (row_fits) {
    BuildPartEntry(c, gp<PartTableEntry>(c.Address(set_up.table)), o, TwinCoreBlocks(work), TwinBlockCoreWork::kBlocks);
  }
  for (TwinBlock& b : w.blocks) b.colour = kPartColour;
  w.elements[0].step = kTwinCoreElementFull;
  w.elements[1].step = 0;
  w.elements[2].step = 0;
  w.elements[3].step = kTwinCoreElementFull;
  for (uint32_t k = 4; k <= TwinBlockCoreWork::kCoreElement; ++k) w.elements[k].ready = kTwinCoreElementReady;
  w.elements[TwinBlockCoreWork::kCoreElement].word_72 = 1;
  w.course_angle = kTwinCoreCourseAngle;
  w.course_speed = kTwinCoreCourseSpeed;
  w.word_36 = 0;
  ClearGauge(c);
  Word(c, sym::BreakUpSignal) = 0;
}

void TwinBlockCoreUpdate(GuestContext& c, uint32_t object) {
  const gp<TwinBlockCoreWork> work = TwinBlockCoreWorkOf(object);
  if (work->defeated.get() == 0) TintTwinBlocks(c, TwinCoreBlocks(work), TwinBlockCoreWork::kBlocks, false,
                                                 GrouplessBlocks::kSkipped);
  PublishGaugeSlot(c, 0, work->gauge_maximum, work->blocks[0].health);
}

void TwinBlockCoreRelease(GuestContext& c, uint32_t object) {
  ReleaseTwinBlocks(c, TwinCoreBlocks(TwinBlockCoreWorkOf(object)), TwinBlockCoreWork::kBlocks);
}

void UnitAccessorB(GuestContext&, uint32_t object, uint32_t value) {
  SetTwinBlocksActive(TwinCoreBlocks(TwinBlockCoreWorkOf(object)), TwinBlockCoreWork::kBlocks, value);
}

void TwinBlockCoreWatch(GuestContext& c, uint32_t object) {
  if (TwinBlockCoreWorkOf(object)->hit_points_locked.get() == 0) return;
  if (GameBlock::Current(c).cue_clock().get() < kTwinCoreLeaveCue) return;
  UnitAccessorB(c, object, 0);
  c.Call(sym::EnlistObject, object);
}

// Files the bullet cancel for the way the core ended: asked for (kind 2),
// through the request word of the hitter that defeated it, or plainly.
void TwinBlockCoreRequest(GuestContext& c, gp<DefeatRequest> request) {
  const DefeatRequest& r = *request;
  const uint32_t value = r.kind.get() == kPhaseTimedOut ? kTwinCoreRequestedCancel : kTwinCoreDefeatCancel;
  CancelEnemyBullets(c, value, r.kind, r.hitter_word_20, r.hitter, r.hitter_word_176);
}

void TwinBlockCoreDefeat(GuestContext& c, uint32_t work_address, uint32_t hit) {
  const gp<TwinBlockCoreWork> work(work_address);
  TwinBlockCoreWork& w = *work;
  const uint32_t object = w.object;
  w.defeat_started = 1;
  const uint32_t points = Word(c, sym::TwinBlockCoreScores, BlockScoreIndex(w.mode)).get();
  AwardKill(c, object, hit, points);
  w.defeated = 1;
  w.blocks[0].health = 0;
  w.blocks[0].no_blink = 1;
  SetTwinBlocksActive(TwinCoreBlocks(work), TwinBlockCoreWork::kBlocks, 0);
  c.Call(sym::TwinBlockCoreRequest, work.address() + offsetof(TwinBlockCoreWork, request));

  const uint32_t manager = w.task_manager;
  if (manager == 0) return;  // no manager: no tasks to end or start
  EndAllPhaseTasks(c, manager);
  c.Call(sym::StartTask5, manager, c.Address(sym::TwinBlockCoreDefeatStart), 0u);
}

uint32_t TwinBlockCoreHit(GuestContext& c, uint32_t hit_address, uint32_t object) {
  const gp<TwinBlockCoreWork> work = TwinBlockCoreWorkOf(object);
  const gp<HitRecord> hit(hit_address);
  TwinBlockCoreWork& w = *work;
  TwinBlock& main = w.blocks[0];
  main.hit_latch = 1;
  if (w.defeat_started.get() != 0 || main.health.get() <= 0) return 1;
  if (w.hit_points_locked.get() == 0) main.health = SubWrap(main.health, hit->damage);
  if (w.defeat_blocked.get() != 0 || main.health.get() > 0) return 1;
  if (!MainHitPointsRunOut(c, main)) return 1;
  const gp<DefeatRequest> request = work.at<DefeatRequest>(offsetof(TwinBlockCoreWork, request));
  RecordDefeatRequest(request, kPhaseEndedByDamage, hit);
  const gp<ObjectRecord> record(object);
  record->free_words[0] = request->hitter_word_164.get();
  record->free_words[1] = request->hitter_word_176.get();
  w.defeated_by_damage = 1;
  TwinBlockCoreDefeat(c, work.address(), hit_address);
  return 0;
}

uint32_t TwinBlockCoreHitAlt(GuestContext& c, uint32_t hit, uint32_t, uint32_t object) {
  return TwinBlockCoreHit(c, hit, object);
}

void TwinBlockCoreSetCourse(GuestContext&, uint32_t object, uint32_t angle, int32_t speed) {
  TwinBlockCoreWork& w = *TwinBlockCoreWorkOf(object);
  w.course_speed = speed;
  const int32_t a = static_cast<int32_t>(angle & 511);
  w.course_angle = a < kTwinCoreCourseLow ? kTwinCoreCourseLow : a > kTwinCoreCourseHigh ? kTwinCoreCourseHigh : a;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::TwinBlockCoreInit, TwinBlockCoreInit);
XRT_GUEST_ROUTINE(sym::TwinBlockCoreRelease, TwinBlockCoreRelease);
XRT_GUEST_ROUTINE(sym::TwinBlockCoreUpdate, TwinBlockCoreUpdate);
XRT_GUEST_ROUTINE(sym::TwinBlockCoreWatch, TwinBlockCoreWatch);
// The common build's libraries file their own cancel there.
ORVANE_ROUTINE_VERSIONS(sym::TwinBlockCoreRequest, &BuildDescriptor::object_shots, &TwinBlockCoreRequest,
                        &Group3cObjectECancelBullets);
XRT_GUEST_ROUTINE(sym::UnitAccessorB, UnitAccessorB);
XRT_GUEST_ROUTINE(sym::TwinBlockCoreDefeat, TwinBlockCoreDefeat);
XRT_GUEST_ROUTINE(sym::TwinBlockCoreHit, TwinBlockCoreHit);
XRT_GUEST_ROUTINE(sym::TwinBlockCoreHitAlt, TwinBlockCoreHitAlt);
XRT_GUEST_ROUTINE(sym::TwinBlockCoreSetCourse, TwinBlockCoreSetCourse);

}  // namespace orvane::module
