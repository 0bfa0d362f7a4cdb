// The small gunners' creation: the spawn gate that holds them back while
// the stage holds its fire, the sixteen creation routines (each type plain
// and mirrored), the eight inits with their common part and the part record
// the gun turns with, and the script events that give a unit its course.
//
// Index:
//   [gate]      SmallGunner::SpawnGate
//   [init]      the types' constants, the inits, CommonInit, AddPartRecord
//   [create]    the creation pairs
//   [events]    the script events
#include "generated/module/enemies/small_gunner.h"

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/batch2_family.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

constexpr uint32_t kGunnerWorkSize = sizeof(SmallGunnerWork);
constexpr int32_t kGunnerDrawOrder = 130;
constexpr int32_t kGunnerHitPoints = 64;
constexpr int32_t kGunnerFirstWait = 36;
constexpr uint32_t kGunnerLevelShift = 4;
constexpr int32_t kReverse = 256;
constexpr UnitBox kGunnerBox{18, 18, 18, 18};
constexpr uint32_t kGunnerHitLayer = 0;
constexpr int32_t kGunnerAnimReload = 2;
constexpr uint32_t kGunnerDriftLayer = 2;
constexpr uint32_t kSpawnHoldPhase = 2;
constexpr int32_t kMirrorAxis = 320 * kUnit, kMirrorAxisF = 240 * kUnit;

// ---- [gate] -----------------------------------------------------------------

// While the stage holds its fire no gunner comes in on stages 0, 2 and 3,
// and none on stage 4 while the third hold word is set. The family's
// callers describe the held stages as 1, 2 and 3; the gate's own rule is
// stages 0, 2 and 3, and the gate keeps to its own rule.
uint32_t SmallGunnerSpawnGate(GuestContext& c, gp<ObjectRecord> object) {
  const int32_t stage = GameBlock::Current(c)->stage;
  const bool held = Word(c, sym::SpawnVetoWord) == kSpawnHoldPhase || Word(c, sym::ShotHoldWordB) != 0;
  const bool early_stage = stage == 0 || stage == 2 || stage == 3;
  if (!(held && early_stage) && !(Word(c, sym::ThirdHoldWord) != 0 && stage == 4)) return 1;
  c.Call(sym::EnlistObject, object);
  return 0;
}

// ---- [init] -----------------------------------------------------------------

// How a type aims its gun at creation.
enum class GunnerAim : uint8_t { kExact, kSnapped, kNone };

// What the inits of the eight types set differently.
struct GunnerType {
  CodeSymbol event;
  CodeSymbol update;
  bool exit_heading;  // keeps the reverse of its creation heading to leave on
  GunnerAim aim;
  int32_t turn_interval, turn_timer, turns_left, burst_count;
  int32_t burst_interval, aim_interval, speed_timer, speed_interval;
  bool single_shot_mode0;    // one shot a burst in game mode 0
  bool held_burst_interval;  // the burst's gaps grow by the held-fire wait
};

constexpr GunnerType kGunnerTypes[] = {
    {sym::SmallGunnerA_AnimEvent, sym::SmallGunnerA_Update, false, GunnerAim::kExact, 4, 4, 50, 2, 0, 0, 0, 0, true,
     false},
    {sym::SmallGunner_AnimEventStop, sym::SmallGunnerB_Update, true, GunnerAim::kSnapped, 4, 4, 32, 4, 4, 80, 1, 2,
     false, true},
    {sym::SmallGunnerC_AnimEvent, sym::SmallGunnerC_Update, false, GunnerAim::kExact, 0, 0, 0, 0, 0, 0, 0, 0, false,
     false},
    {sym::SmallGunner_AnimEventStopD, sym::SmallGunnerD_Update, true, GunnerAim::kSnapped, 0, 0, 0, 0, 0, 0, 1, 2,
     false, false},
    {sym::SmallGunner_AnimEventStopE, sym::SmallGunnerE_Update, false, GunnerAim::kExact, 1, 1, 10, 0, 0, 0, 1, 2,
     false, false},
    {sym::SmallGunner_AnimEventStopF, sym::SmallGunnerF_Update, true, GunnerAim::kSnapped, 2, 2, 0, 0, 0, 0, 1, 2,
     false, false},
    {sym::SmallGunnerG_AnimEvent, sym::SmallGunnerG_Update, false, GunnerAim::kNone, 2, 2, 50, 0, 0, 0, 0, 0, false,
     false},
    {sym::SmallGunner_AnimEventStopH, sym::SmallGunnerH_Update, false, GunnerAim::kNone, 2, 2, 50, 0, 0, 0, 0, 0, false,
     false},
};
constexpr size_t kTypeF = 5;

// The types' inits, which the creation routines call through their symbols:
// the common build's libraries run their own inits there.
constexpr CodeSymbol kGunnerInits[] = {sym::SmallGunnerA_Init, sym::SmallGunnerB_Init, sym::SmallGunnerC_Init,
                                       sym::SmallGunnerD_Init, sym::SmallGunnerE_Init, sym::SmallGunnerF_Init,
                                       sym::SmallGunnerG_Init, sym::SmallGunnerH_Init};

void SmallGunnerAddPartRecord(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SmallGunnerWork> w = SmallGunnerWorkOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const uint32_t stage = w->stage_index;
  StackFrame frame(c.ctx, c.base, sizeof(EmitterParameters));
  const gp<EmitterParameters> block = frame.Alloc<EmitterParameters>();
  // The stage 2 and 3 gunners take the other part kind; from stage 2 to 4
  // the part lies just below the body.
  block->sprite_set = stage == 2 || stage == 3 ? 3 : 0;
  block->follow = SmallGunnerXAddress(w);
  block->priority = stage == 2 || stage == 3 || stage == 4 ? SubWrap(depth, 1) : depth;
  block->angle_word = w.address() + static_cast<uint32_t>(offsetof(SmallGunnerWork, gun_angle));
  w->part_serial = c.Call<uint32_t>(sym::AddObjectEmitter, object, block);
}

// The set-up every type shares; false when no hit target was left, and the
// object is then on its way out. Some of the family's callers count the
// current player block among the words it fills (work +4); the set-up's
// own steps leave that word 0, as the zeroed area gave it, and no routine
// of the family reads it: the frame steps take the block from the module.
bool SmallGunnerCommonInit(GuestContext& c, gp<ObjectRecord> object, gp<SmallGunnerWork> w) {
  const gp<UnitHead> head(w.address());
  const gp<HitEntry> entry = GiveUnitHitTarget(c, object, head, 1, kGunnerHitLayer, sym::SmallGunner_OnHit, kGunnerBox);
  if (!entry) return false;
  w->hit_target = entry.address();
  // The gunners keep their position a word further on than the common
  // head: the box follows it there, and takes flag word 1.
  HitShapeParams& box = LayoutCell(entry, 0)->params;
  box.flags = 1;
  box.position = SmallGunnerXAddress(w);

  w->anim_tick_reload = kGunnerAnimReload;
  w->drift_layer = kGunnerDriftLayer;
  w->mode_word = GameBlock::Current(c)->mode.get();
  object->draw = c.Address(sym::SmallGunner_Draw);
  object->release = c.Address(sym::SmallGunner_OnRelease);
  SmallGunnerAddPartRecord(c, object);
  return true;
}

void SmallGunnerCommonInitEntry(GuestContext& c, gp<ObjectRecord> object, gp<SmallGunnerWork> w) {
  SmallGunnerCommonInit(c, object, w);
}

// The init of type `t`: the work area's address, or 0 when the heap or the
// hit-target pool had no room (the object is then enlisted for removal).
uint32_t InitGunner(GuestContext& c, gp<ObjectRecord> object, const GunnerType& t) {
  const gp<SmallGunnerWork> w(TakeUnitWork(c, object, kGunnerWorkSize).address());
  if (!w) return 0;
  const GameBlock game = GameBlock::Current(c);
  w->stage_index = static_cast<uint32_t>(game->stage.get());

  object->draw_order = kGunnerDrawOrder;
  StartScriptNow(c, object, t.event);

  w->x = object->x.get();
  w->y = object->y.get();
  if (t.exit_heading) w->exit_heading = static_cast<int32_t>(SubWrap(w->heading.get(), kReverse) & kGunnerHeadingSnap);
  if (t.aim != GunnerAim::kNone) {
    const uint32_t a = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w->x.get(), w->y.get());
    w->gun_angle = static_cast<int32_t>(t.aim == GunnerAim::kSnapped ? a & kGunnerHeadingSnap : a);
  }
  w->hit_points = kGunnerHitPoints;

  const uint32_t mode = game->mode;
  const bool held = PlayerStateHoldsFire(c) && mode != 0;
  const auto level_cut = static_cast<int32_t>(Word(c, sym::DifficultyLevel).get() >> kGunnerLevelShift);
  w->fire_timer = SubWrap(kGunnerFirstWait, level_cut);
  if (held) w->fire_timer = AddWrap(w->fire_timer.get(), kGunnerHeldFireWait);

  w->turn_interval = t.turn_interval;
  w->turn_timer = t.turn_timer;
  w->turns_left = t.turns_left;
  w->burst_count = t.single_shot_mode0 && mode == 0 ? 1 : t.burst_count;
  w->burst_interval = t.held_burst_interval && held ? AddWrap(t.burst_interval, kGunnerHeldFireWait) : t.burst_interval;
  w->aim_interval = t.aim_interval;
  w->speed_timer = t.speed_timer;
  w->speed_interval = t.speed_interval;

  if (!SmallGunnerCommonInit(c, object, w)) return 0;
  object->update = c.Address(t.update);
  return w.address();
}

template <size_t T>
uint32_t SmallGunnerInit(GuestContext& c, gp<ObjectRecord> object) {
  return InitGunner(c, object, kGunnerTypes[T]);
}

// ---- [create] ---------------------------------------------------------------

// The second gate of type F's creation routines: a unit the gate now
// refuses is enlisted for removal.
template <size_t T>
void GateAgainAfterInit(GuestContext& c, gp<ObjectRecord> object) {
  if constexpr (T == kTypeF) SmallGunnerSpawnGate(c, object);
}

template <size_t T>
void SmallGunnerCreate(GuestContext& c, gp<ObjectRecord> object) {
  if (SmallGunnerSpawnGate(c, object) != 1) return;
  c.Call<uint32_t>(kGunnerInits[T], object.address());
  GateAgainAfterInit<T>(c, object);
}

// Only x is mirrored: the headings and the gun keep what the init gave them.
template <size_t T>
void SmallGunnerCreateMirrored(GuestContext& c, gp<ObjectRecord> object) {
  if (SmallGunnerSpawnGate(c, object) != 1) return;
  const gp<SmallGunnerWork> w(c.Call<uint32_t>(kGunnerInits[T], object.address()));
  if (w) w->x = SubWrap(T == kTypeF ? kMirrorAxisF : kMirrorAxis, w->x.get());
  GateAgainAfterInit<T>(c, object);
}

// ---- [events] ---------------------------------------------------------------

// When a script event ends the script: never (type C follows its script
// for its whole life), at the first marker heading (512 or more; type G is
// then engaged as well), or at the first event.
enum class ScriptEnd : uint8_t { kNever, kAtMarker, kAtMarkerEngaged, kAtFirstEvent };

// The script's course for the unit.
template <ScriptEnd kEnd>
uint32_t GunnerCourseEvent(GuestContext&, uint32_t, int32_t speed, int32_t heading, uint32_t, gp<ObjectRecord> object) {
  const gp<SmallGunnerWork> w = SmallGunnerWorkOf(object);
  w->speed = speed;
  w->heading = heading;
  const bool marker = heading >= kGunnerMarkerHeading;
  if (kEnd == ScriptEnd::kAtFirstEvent || (kEnd != ScriptEnd::kNever && marker)) object->script_running = 0;
  if (kEnd == ScriptEnd::kAtMarkerEngaged && marker) w->state_flag = 1;
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SmallGunner_SpawnGate, SmallGunnerSpawnGate);
XRT_GUEST_ROUTINE(sym::SmallGunner_CommonInit, SmallGunnerCommonInitEntry);
XRT_GUEST_ROUTINE(sym::SmallGunner_AddPartRecord, SmallGunnerAddPartRecord);
XRT_GUEST_ROUTINE(sym::SmallGunnerA_AnimEvent, GunnerCourseEvent<ScriptEnd::kAtMarker>);
XRT_GUEST_ROUTINE(sym::SmallGunnerC_AnimEvent, GunnerCourseEvent<ScriptEnd::kNever>);
XRT_GUEST_ROUTINE(sym::SmallGunnerG_AnimEvent, GunnerCourseEvent<ScriptEnd::kAtMarkerEngaged>);
XRT_GUEST_ROUTINE(sym::SmallGunner_AnimEventStop, GunnerCourseEvent<ScriptEnd::kAtFirstEvent>);
XRT_GUEST_ROUTINE(sym::SmallGunner_AnimEventStopD, GunnerCourseEvent<ScriptEnd::kAtFirstEvent>);
XRT_GUEST_ROUTINE(sym::SmallGunner_AnimEventStopE, GunnerCourseEvent<ScriptEnd::kAtFirstEvent>);
XRT_GUEST_ROUTINE(sym::SmallGunner_AnimEventStopF, GunnerCourseEvent<ScriptEnd::kAtFirstEvent>);
XRT_GUEST_ROUTINE(sym::SmallGunner_AnimEventStopH, GunnerCourseEvent<ScriptEnd::kAtFirstEvent>);

#define ORVANE_SMALL_GUNNER_CREATE(Letter, index)                                 \
  XRT_GUEST_ROUTINE(sym::SmallGunner##Letter##_Create, SmallGunnerCreate<index>); \
  XRT_GUEST_ROUTINE(sym::SmallGunner##Letter##_CreateMirrored, SmallGunnerCreateMirrored<index>)
ORVANE_SMALL_GUNNER_CREATE(A, 0);
ORVANE_SMALL_GUNNER_CREATE(B, 1);
ORVANE_SMALL_GUNNER_CREATE(C, 2);
ORVANE_SMALL_GUNNER_CREATE(D, 3);
ORVANE_SMALL_GUNNER_CREATE(E, 4);
ORVANE_SMALL_GUNNER_CREATE(F, 5);
ORVANE_SMALL_GUNNER_CREATE(G, 6);
ORVANE_SMALL_GUNNER_CREATE(H, 7);
#undef ORVANE_SMALL_GUNNER_CREATE

// The common build's family inits of the same units in its libraries.
#define ORVANE_SMALL_GUNNER_INIT(Letter, index, common)                                           \
  ORVANE_ROUTINE_VERSIONS(sym::SmallGunner##Letter##_Init, &BuildDescriptor::common_batch_enemies, \
                          &SmallGunnerInit<index>, common)
ORVANE_SMALL_GUNNER_INIT(A, 0, &Batch2EnemyEInit);
ORVANE_SMALL_GUNNER_INIT(B, 1, &Batch2EnemyFInit);
ORVANE_SMALL_GUNNER_INIT(C, 2, &Batch2EnemyGInit);
ORVANE_SMALL_GUNNER_INIT(D, 3, &Batch2EnemyHInit);
ORVANE_SMALL_GUNNER_INIT(E, 4, &Batch2EnemyIInit);
ORVANE_SMALL_GUNNER_INIT(F, 5, &Batch2EnemyJInit);
ORVANE_SMALL_GUNNER_INIT(G, 6, &Batch2EnemyKInit);
ORVANE_SMALL_GUNNER_INIT(H, 7, &Batch2EnemyLInit);
#undef ORVANE_SMALL_GUNNER_INIT

}  // namespace orvane::module
