// The launched pod: set up from the launcher's start block, it flies
// straight, drifts with its layer and relays every hit into its launcher's
// work area, where the launcher's update applies the damage once a frame.
// It bursts when its own hit points run out or when its launcher is
// destroyed or leaves, and is removed once it leaves the active area after
// having been inside it. Its firing routines are the pair shooter's
// (pair_shooter_fire.cpp); its release gives back the entry at +96.
//
// The launcher may have gone by another path than its removal state tells
// (its record freed or reused): every use of its work area first checks that
// the launcher is still the live object that owns it (LiveParentWork), and a
// pod without one bursts as for a launcher that left.

#include "generated/module/enemies/launched_pod_enemy.h"

#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/first_hit_flash.h"
#include "generated/module/enemies/twin_gun_cannon.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

static_assert(kChildMotionA.speed == offsetof(LaunchedPodEnemyWork, speed) &&
              kChildMotionA.angle == offsetof(LaunchedPodEnemyWork, direction) &&
              kChildMotionA.countdown == offsetof(LaunchedPodEnemyWork, frame_countdown) &&
              kChildMotionA.frame == offsetof(LaunchedPodEnemyWork, frame) &&
              kChildMotionA.seen == offsetof(LaunchedPodEnemyWork, entered) &&
              kChildMotionA.drift == offsetof(LaunchedPodEnemyWork, layer) &&
              kChildMotionA.entry == offsetof(LaunchedPodEnemyWork, hit_entry));

enum PodEnd : uint32_t { kPodHitPointsGone = 0, kPodLauncherGone = 1 };

// The launcher's start block: the launcher's record, the speed and the
// direction.
constexpr uint32_t kPodSpeedParameter = 4, kPodDirectionParameter = 5;
constexpr int32_t kPodDepth = 130;
constexpr uint32_t kPodLayer = 214, kPodLayerMode2 = 210;

// Both boxes follow the pod 2 pixels low; only the small one deals damage.
constexpr uint32_t kPodBoxOffsetY = 0x20000;
struct PodBox {
  uint32_t power;
  int32_t extent;
};
constexpr PodBox kPodBoxes[] = {{1, 10}, {0, 20}};

// The burst and fire words of a mode; modes other than 1 and 2 fire nothing
// and take no damage.
struct PodModeSetUp {
  int32_t hit_points, rest, rest_reload, step_reload, steps_per_burst, spread, shot_speed;
  CodeSymbol fire;
};
constexpr PodModeSetUp kPodModes[] = {
    {5120, 16, 16, 0, 1, 16, -16, sym::LaunchedPodEnemy_AttackMode1},
    {5120, 16, 8, 1, 6, 16, -24, sym::LaunchedPodEnemy_AttackMode2},
};

// The launcher's work area while it is still there, else 0.
gp<TwinGunCannonWork> PodLauncher(gp<ObjectRecord> object, const LaunchedPodEnemyWork& w) {
  return gp<TwinGunCannonWork>(LiveParentWork(object, w.parent_work));
}

void LaunchedPodInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<LaunchedPodEnemyWork> work(
      SetUpChildWork(c, object, sizeof(LaunchedPodEnemyWork), sym::LaunchedPodEnemy_Init));
  if (!work) return;
  LaunchedPodEnemyWork& w = *work;

  // Without a hit entry the pod could not be given back: it is not set up
  // and goes with the next frame step.
  const gp<HitEntry> entry = TakeHittableEntry(c, work.address(), 2, 0, sym::LaunchedPodEnemy_HitHandler);
  w.hit_entry = entry.address();
  if (!entry) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  for (uint32_t k = 0; k < 2; ++k) {
    const gp<HitShape> box = FindCell(entry, k);
    if (!box) continue;
    HitShapeParams& p = box->params;
    // A box's power is its first word (+24); the contact value (+48)
    // keeps what the registry gave it.
    p.flags = kPodBoxes[k].power;
    p.extent_right = kPodBoxes[k].extent;
    p.extent_left = kPodBoxes[k].extent;
    p.extent_down = kPodBoxes[k].extent;
    p.extent_up = kPodBoxes[k].extent;
    p.offset_word_y = kPodBoxOffsetY;
    p.position = work.address() + offsetof(LaunchedPodEnemyWork, x);
  }

  object->draw_order = kPodDepth;
  w.x = object->x.get();
  w.y = object->y.get();
  w.layer = static_cast<uint32_t>(LayerIndex(object));
  w.parent_work = ParentWorkAtSetUp(object);
  w.speed = static_cast<int32_t>(SpawnParameter(object, kPodSpeedParameter).get());
  w.direction = SpawnParameter(object, kPodDirectionParameter).get();
  w.frame_interval = 1;

  // Two inline draws: the first is not used, the second picks the frame.
  StepUnitSeed(c);
  w.frame = StepUnitSeed(c) & 7;
  w.heading = w.direction.get();

  const uint32_t mode = GameBlock::Current(c)->mode;
  if (mode == 1 || mode == 2) {
    const PodModeSetUp& m = kPodModes[mode - 1];
    w.hit_points = m.hit_points;
    w.rest_countdown = m.rest;
    w.rest_reload = m.rest_reload;
    w.step_reload = m.step_reload;
    w.steps_per_burst = m.steps_per_burst;
    w.spread = m.spread;
    w.spread_start = m.spread;
    w.shot_speed = m.shot_speed;
    w.shot_speed_start = m.shot_speed;
    object->second_update = c.Address(m.fire);
  }

  object->update = c.Address(sym::LaunchedPodEnemy_Update);
  object->draw = c.Address(sym::LaunchedPodEnemy_Draw);
  object->release = c.Address(sym::RemoveEntry96Twin2);
}

void LaunchedPodUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<LaunchedPodEnemyWork> work = LaunchedPodWorkOf(object);
  LaunchedPodEnemyWork& w = *work;
  const gp<TwinGunCannonWork> launcher = PodLauncher(object, w);
  if (!launcher || launcher->removal_state != kCannonInPlay) {
    c.Call(sym::LaunchedPodEnemy_Destroy, work.address(), kPodLauncherGone);
    c.Call(sym::EnlistObject, object);
    return;
  }

  TintFromFirstHitFrame(c, gp<HitEntry>(w.hit_entry), w.tint, w.flash_count, 0, 0, kCellHitFlags, false);
  MoveChild(c, object, work.address(), kChildMotionA);
}

void LaunchedPodDraw(GuestContext& c, gp<ObjectRecord> object) {
  const LaunchedPodEnemyWork& w = *LaunchedPodWorkOf(object);
  const uint32_t layer = GameBlock::Current(c)->mode == 2 ? kPodLayerMode2 : kPodLayer;
  DrawBodyAndGlow(c, w.frame, w.x, w.y, layer, w.tint);
}

uint32_t LaunchedPodHitHandler(GuestContext& c, gp<HitRecord> contact, uint32_t, gp<LaunchedPodEnemyWork> work) {
  LaunchedPodEnemyWork& w = *work;
  const gp<ObjectRecord> object(w.object);

  // The launcher takes every hit; one that has gone takes none.
  if (const gp<TwinGunCannonWork> launcher = PodLauncher(object, w)) {
    launcher->relayed_damage = AddWrap(launcher->relayed_damage, contact->damage);
    c.Call(sym::memcpy, launcher.address() + offsetof(TwinGunCannonWork, relayed_contact), contact,
           RelayedContactSize());
  }
  TakeKillAttribution(object, contact, w.killer_word, w.killer);

  // Without hit points (outside modes 1 and 2) the pod is never destroyed.
  if (w.hit_points > 0) {
    w.hit_points = SubWrap(w.hit_points, contact->damage);
    if (w.hit_points <= 0) {
      c.Call(sym::LaunchedPodEnemy_Destroy, work.address(), kPodHitPointsGone);
      c.Call(sym::EnlistObject, object);
      return 0;
    }
  }
  return 1;
}

// The burst: a sound and a ring entry, which is credited to the pod's own
// killer or, with the launcher destroyed, to the launcher's; the effect only
// for a kill without a chain word. A launcher that left (or has gone)
// gives no credit and no effect.
void LaunchedPodDestroy(GuestContext& c, gp<LaunchedPodEnemyWork> work, uint32_t cause) {
  const LaunchedPodEnemyWork& w = *work;
  const gp<ObjectRecord> object(w.object);
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);

  ChildPhaseEnd end = kParentGone;
  if (cause == kPodHitPointsGone) {
    end = {kPhaseEndedByDamage, w.killer_word, w.killer, object->free_words[0], object->free_words[1]};
  } else if (const gp<TwinGunCannonWork> launcher = PodLauncher(object, w);
             launcher && launcher->removal_state == kCannonDestroyed) {
    const CannonKillerWords& words = KillerWordsOf(launcher);
    end = {kPhaseEndedByDamage, launcher->killer_word, launcher->killer, words.b, words.c};
  }
  const BuildDescriptor& b = Build();
  BurstChild(c, object, w.x, w.y, end, {b.unit_end_effect, b.target_link});

  SetEntryActive(gp<HitEntry>(w.hit_entry), 0);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::LaunchedPodEnemy_Init, LaunchedPodInit);
XRT_GUEST_ROUTINE(sym::LaunchedPodEnemy_Update, LaunchedPodUpdate);
XRT_GUEST_ROUTINE(sym::LaunchedPodEnemy_Draw, LaunchedPodDraw);
XRT_GUEST_ROUTINE(sym::LaunchedPodEnemy_HitHandler, LaunchedPodHitHandler);
// The third character's libraries destroy the pod in their own way.
ORVANE_ROUTINE_VERSIONS(sym::LaunchedPodEnemy_Destroy, &BuildDescriptor::ambrel_unit_variants, &LaunchedPodDestroy,
                        &AmbrelDestroyObjectC);

}  // namespace orvane::module
