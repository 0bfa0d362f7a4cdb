// Class B, the emitter ring of a large parent: its set-up by mode, the
// update (drift, scroll, volleys from every point, the shrinking countdown
// and the final aimed shot), its drawing, the movers it leaves when the
// parent stops it, and its removal routine.
#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/enemies/batch1_shrinking_ring.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_a_to_d.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace class_b_ring {
namespace {

// Runs a ring of firing points that shrinks onto its own centre and then closes. The set-up fills
// a work area from the spawn parameters and lets the game mode overwrite part of it; the update,
// the drawing and the mover routine all work from that area. While the state is 0, an update moves
// the centre, counts down, fires and then places the points anew. The frame is both radius and
// sprite step; when it reaches 0 the state becomes 1 and the next update closes the ring. A
// nonzero stop word of the parent cuts this short.
constexpr int32_t kRingDepth = 211;
constexpr int32_t kRingStartFrame = 47;
constexpr int32_t kRingStartOpacity = 255, kRingClosedOpacity = 128;
constexpr int32_t kRingRadiusScale = 30;
constexpr uint32_t kRingScrollLayer = 2;
constexpr uint32_t kRingSprite = 45166;
constexpr uint32_t kRingVolleyKind = 18, kRingSlowVolleyKind = 69, kRingFinalKind = 52;
constexpr uint32_t kRingVolleyTag = 3, kRingFinalTag = 2;
constexpr int32_t kRingReducedSpeedStep = 10, kRingReducedFinalStep = 15;
constexpr uint32_t kRingMoverKind = 5;

gp<UnitBWork> RingWorkOf(gp<ObjectRecord> object) { return gp<UnitBWork>(object->work_address.get()); }
// The end words lie at an offset that depends on the build, counted from the parent's work address
// as saved at set-up; the parent's record is not read again here.
gp<RingParentWords> RingParentOf(const UnitBWork& w) {
  return gp<RingParentWords>(w.parent_work.get() + Build().ring_parent_end_word);
}
// Read afresh at each call, so the reduced fire can begin or end between two volleys of the same
// ring.
bool FullFire(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

// The drift speed of modes 1 and 2: four times the base less the spawn
// speed word, but 4 when that is below 5.
int32_t RingDriftSpeed(int32_t base, int32_t spawn) {
  // The result is a multiple of 4, so the floor of 4 catches everything below 8: base 6 with word
  // 4 gives 8, word 5 gives 4, and word 9 gives -12, which becomes 4. Callers pass the word that
  // is also the countdown reload, so down to that floor a slower shrinking ring also drifts more
  // slowly.
  const int32_t speed = MulWrap(SubWrap(base, spawn), 4);
  return speed < 5 ? 4 : speed;
}

// A turn of `turn` units a frame, either way at random.
int32_t RandomTurn(GuestContext& c, int32_t turn) { return c.Call<uint32_t>(sym::RandomInt, 1u) != 0 ? -turn : turn; }

// Must run after the general set-up, because it replaces values written there: mode 0 clears
// rotation and drift and aims the base angle, mode 1 sets its own start frame, and mode 2 sets
// frame and point count. Modes without a case keep the spawner's rotation and drift speed.
void SetUpRingMode(GuestContext& c, gp<ObjectRecord> object, UnitBWork& w) {
  const int32_t spawn_speed = static_cast<int32_t>(SpawnParameter(object, 4).get());
  const int32_t spawn_drift = static_cast<int32_t>(SpawnParameter(object, 5).get());
  switch (w.mode.get()) {
    case 0:
      // The timer fires on passing below 0, so a value of n means n + 1 updates: the two volleys
      // come on updates 25 and 27. With a countdown reload of 0 the frame falls by 1 an update,
      // from 47 to 0 in 47 updates, so both fit in.
      w.volley_timer = 24;
      w.volley_reload = 1;
      w.volleys = 2;
      w.volley_speed = 0;
      w.final_speed = spawn_drift;
      w.countdown_reload = 0;
      w.countdown = 0;
      w.drift_speed = 0;
      w.final_words[1] = spawn_speed >= 0 ? 4 : 7;
      w.final_words[0] = spawn_speed >= 0 ? 4 : 16;
      w.base_angle = static_cast<int32_t>(
          c.Call<uint32_t>(sym::AimAtTargetPlayer, object.address(), w.centre_x.get(), w.centre_y.get()));
      w.rotation = 0;
      break;
    case 1: {
      const EmitterRingMode1& m = Build().emitter_ring_mode1;
      w.volley_reload = m.volley_reload;
      w.volley_timer = 10;
      w.rotation = MulWrap(spawn_speed, 2);
      w.volleys = m.volleys;
      w.volley_speed = -16;
      w.drift_turn = RandomTurn(c, m.turn);
      w.countdown_reload = spawn_drift;
      w.countdown = spawn_drift;
      w.drift_speed = RingDriftSpeed(m.drift_base, spawn_drift);
      w.frame = m.start_frame;
      w.final_speed = -32;
      w.final_words[0] = 32;
      break;
    }
    case 2:
      // A volley every second update, the first on update 5. The ring's life may end before the 70
      // are spent: with a countdown reload of 0 it lasts 94 updates and fires 45 volleys, while
      // with 1 it lasts 188 and fires all 70.
      w.volley_reload = 1;
      w.volleys = 70;
      w.volley_speed = -16;
      w.rotation = MulWrap(spawn_speed, 2);
      w.volley_timer = 4;
      w.drift_turn = RandomTurn(c, 2);
      w.countdown_reload = spawn_drift;
      w.countdown = spawn_drift;
      w.drift_speed = RingDriftSpeed(6, spawn_drift);
      w.frame = 94;
      w.point_count = 24;
      w.final_speed = -32;
      w.final_words[0] = 32;
      if (Build().player_state_fire_rules && !FullFire(c)) {
        // Reduced fire: a volley every third update instead of every second. The division drops
        // the fraction toward zero, so a rotation of 6 becomes 1 and -6 becomes -1.
        w.volley_reload = 2;
        w.rotation = w.rotation.get() / 4;
      }
      break;
    default:
      break;  // no constants for the other modes
  }
}

void UnitBInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnitBWork> work(TakeWorkOrLeave(c, object, kUnitBWorkSize, sym::UnitBInit));
  if (!work) return;
  UnitBWork& w = *work;
  w.centre_x = object->x.get();
  w.centre_y = object->y.get();
  w.drift_angle = static_cast<int32_t>(SpawnParameter(object, 3).get());
  w.rotation = static_cast<int32_t>(SpawnParameter(object, 4).get());
  w.drift_speed = static_cast<int32_t>(SpawnParameter(object, 5).get());
  // The point table holds 33 points: a larger count from the spawner is
  // held to it, so that the ring never writes into the words after it.
  w.point_count =
      std::min(static_cast<int32_t>(SpawnParameter(object, 7).get()), static_cast<int32_t>(UnitBWork::kPoints));
  const uint32_t parent = SpawnParameter(object, 6).get();
  w.parent = parent;
  w.parent_work = gp<ObjectRecord>(parent)->work_address.get();

  // The draw advances the seed in mode 0 too, although the aim then replaces this angle.
  w.base_angle = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & kAngleMask);

  w.object = object.address();
  w.state = 0;
  w.scroll_layer = kRingScrollLayer;
  w.word_448 = 2;
  w.word_444 = 2;
  w.word_564 = 1;
  w.word_548 = 1;
  object->draw_order = kRingDepth;
  w.word_528 = 0;
  w.frame = kRingStartFrame;
  w.opacity = kRingStartOpacity;
  w.frame_step = 1;
  // The mode is kept for the ring's whole life, and it has to be stored before the call below,
  // which chooses its case by it.
  w.mode = GameBlock::Current(c)->mode.get();

  SetUpRingMode(c, object, w);
  SetClassRoutines(c, object, sym::UnitBUpdate, sym::UnitBDraw, sym::EmptyRoutine);
}

// Every point fires one bullet of the mode's volley, in table order.
void FireRingVolley(GuestContext& c, gp<ObjectRecord> object, const UnitBWork& w) {
  const uint32_t mode = w.mode;
  // The caller has already reset the timer and counts the volley afterwards, so a volley held back
  // here is spent, not postponed.
  if (mode == 1 && !FullFire(c) && Word(c, sym::StageFrameCounter).get() % 3 != 0) return;
  // The slow volleys' template is zeroed first, so that no stack contents
  // reach the bullets beside the words set here.
  StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = frame.Alloc<BulletTemplate>();
  t->speed_step = w.rotation.get();
  t->step_counter = mode == 2 ? 1 : 0;
  t->step_reload = 0;
  // Only mode 0 passes this speed on: its volley speed of 0 stays 0 with full fire and becomes -10
  // otherwise. Modes 1 and 2 pass 0 and hand over the template instead.
  const int32_t speed = FullFire(c) ? w.volley_speed.get() : SubWrap(w.volley_speed, kRingReducedSpeedStep);
  for (int32_t i = 0; i < w.point_count.get(); ++i) {
    const RingPoint& p = w.points[i];
    const uint32_t x = static_cast<uint32_t>(p.x.get()), y = static_cast<uint32_t>(p.y.get());
    const uint32_t angle = static_cast<uint32_t>(p.angle.get());
    if (mode == 0) {
      c.Call(sym::FireEnemyBulletChecked, object.address(), kRingVolleyKind, x, y, static_cast<uint32_t>(speed), angle,
             kRingVolleyTag);
    } else if (mode == 1 || mode == 2) {
      c.Call(sym::FireEnemyBulletBasic, object.address(), kRingSlowVolleyKind, x, y, 0u, angle, t.address());
    }
  }
}

// The points on the ring around the centre at the frame's radius.
void PlaceRingPoints(GuestContext& c, UnitBWork& w) {
  // A full turn is 512 units and the step is a whole number, so the remainder widens the last gap:
  // 24 points stand 21 apart, which leaves 29 between the last and the first. The test for 0
  // prevents a division by zero. Adding 128, a quarter turn, gives the y part.
  w.base_angle = AddWrap(w.base_angle, w.rotation);
  const int32_t n = w.point_count;
  const int32_t step = n != 0 ? 512 / n : 0;
  const int32_t radius = MulWrap(w.frame.get(), kRingRadiusScale);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = AddWrap(w.base_angle, MulWrap(i, step));
    RingPoint& p = w.points[i];
    p.x = AddWrap(w.centre_x, MulWrap(radius, Sine(c, static_cast<uint32_t>(a))));
    p.y = AddWrap(w.centre_y, MulWrap(radius, Sine(c, static_cast<uint32_t>(a) + 128)));
    p.angle = a;
  }
}

void StepRing(GuestContext& c, gp<ObjectRecord> object, UnitBWork& w) {
  w.opacity = std::max(w.opacity.get() - 1, 0);
  w.countdown = SubWrap(w.countdown, 1);
  // A reload of n makes each frame step last n + 1 updates, as the reset happens only once the
  // count is below 0.
  if (w.countdown.get() < 0) {
    w.countdown = w.countdown_reload.get();
    w.frame = SubWrap(w.frame, w.frame_step);
    if (w.frame.get() <= 0) {
      w.state = 1;
      w.frame = 0;
      // Replaces the slow fade above: in mode 0 the opacity has come down to 209 one update
      // earlier and drops to 128 here.
      w.opacity = kRingClosedOpacity;
    }
  }
  // Volleys leave from the points placed by the previous update, since placing comes last. The
  // start timers of 24, 10 and 4 in modes 0 to 2 ensure that the points have been placed before
  // the first volley.
  if (w.volleys.get() != 0) {
    w.volley_timer = SubWrap(w.volley_timer, 1);
    if (w.volley_timer.get() < 0) {
      w.volley_timer = w.volley_reload.get();
      FireRingVolley(c, object, w);
      w.volleys = std::max(SubWrap(w.volleys, 1), 0);
    }
  }
  PlaceRingPoints(c, w);
}

// The last frame: one aimed shot from the centre in mode 0, then the ring
// goes.
void CloseRing(GuestContext& c, gp<ObjectRecord> object, const UnitBWork& w) {
  const uint32_t o = object.address();
  const uint32_t x = static_cast<uint32_t>(w.centre_x.get()), y = static_cast<uint32_t>(w.centre_y.get());
  const uint32_t angle = c.Call<uint32_t>(sym::AimAtTargetPlayer, o, x, y);
  if (w.mode.get() == 0) {
    const bool full = FullFire(c);
    // With reduced fire a final speed of 20 becomes 5, the first word is halved (7 to 3) and the
    // second doubled (16 to 32). Note the crossed order: the first argument comes from
    // final_words[1], the second from final_words[0].
    const int32_t speed = full ? w.final_speed.get() : SubWrap(w.final_speed, kRingReducedFinalStep);
    const int32_t first = full ? w.final_words[1].get() : w.final_words[1].get() / 2;
    const int32_t second = full ? w.final_words[0].get() : MulWrap(w.final_words[0].get(), 2);
    c.Call(sym::FireEnemyBullet, o, kRingFinalKind, x, y, static_cast<uint32_t>(speed), angle,
           static_cast<uint32_t>(first), static_cast<uint32_t>(second), kRingFinalTag);
  }
  c.Call(sym::EnlistObject, o);
}

void UnitBSpawnMovers(GuestContext& c, uint32_t work_address);

void UnitBUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnitBWork> work = RingWorkOf(object);
  UnitBWork& w = *work;
  // Tested before anything moves, so the movers start from the points of the last placement, and a
  // stopped ring fires neither a volley nor its final shot.
  if (RingParentOf(w)->stop.get() != 0) {
    UnitBSpawnMovers(c, work.address());
    c.Call(sym::EnlistObject, object.address());
    return;
  }

  const int32_t r = w.drift_speed;
  const uint32_t a = static_cast<uint32_t>(w.drift_angle.get()) & kAngleMask;
  w.centre_x = AddWrap(w.centre_x, MulWrap(r, Sine(c, a)));
  // The vertical drift is half as strong as the horizontal and has the opposite sign to the y part
  // used when placing the points, so a drift angle and a point angle of equal value do not name
  // the same direction.
  w.centre_y = SubWrap(w.centre_y, MulWrap(r, Sine(c, a + 128)) / 2);
  // A pause holds back only the scroll in this routine; drift, countdown and volleys go on.
  if (!ModulePaused(c)) {
    w.centre_x = AddWrap(w.centre_x, GameBlock::Current(c).layer_step(w.scroll_layer));
  }
  // The turn comes after the move, so a new angle first counts in the next update.
  if (w.mode.get() == 1) {
    w.drift_angle = static_cast<int32_t>(static_cast<uint32_t>(AddWrap(w.drift_angle, w.drift_turn)) & kAngleMask);
  }

  if (w.state.get() == 0) {
    StepRing(c, object, w);
  } else if (w.state.get() == 1) {
    CloseRing(c, object, w);
  }
}

void UnitBDraw(GuestContext& c, gp<ObjectRecord> object) {
  const UnitBWork& w = *RingWorkOf(object);
  // One sprite serves two frames: frame 47 shows number 23 of the series and frame 94 number 47.
  // The centre is drawn with the same sprite as the points.
  const uint32_t id = BuildSpriteId(kRingSprite) + static_cast<uint32_t>(w.frame.get() / 2);
  const uint32_t depth = static_cast<uint32_t>(BaseDrawOrder(object));
  const uint32_t mode = kAdditivePattern | (static_cast<uint32_t>(w.opacity.get()) & 0xFF) << kFadeShift;
  FlagSprite(c, DrawSprite(c, id, w.centre_x, w.centre_y, depth), mode);
  for (int32_t i = 0; i < w.point_count.get(); ++i) {
    FlagSprite(c, DrawSprite(c, id, w.points[i].x, w.points[i].y, depth), mode);
  }
}

// Every point of the ring becomes a mover; while the parent's stop word is
// 1 the movers take the parent's target link, and without a first link
// word each point also leaves an effect.
void UnitBSpawnMovers(GuestContext& c, uint32_t work_address) {
  // Receives the work address, not the object's; the record is found through the object word
  // stored at set-up.
  const UnitBWork& w = *gp<UnitBWork>(work_address);
  const gp<ObjectRecord> object(w.object);
  const gp<RingParentWords> parent = RingParentOf(w);
  const uint32_t depth = static_cast<uint32_t>(DrawOrderOverride(object, 0)) + 2;
  CreationWords& spawn = Creation(c);
  for (int32_t i = 0; i < w.point_count.get(); ++i) {
    const RingPoint& p = w.points[i];
    spawn.x = p.x.get();
    spawn.y = p.y.get();
    spawn.kind = kRingMoverKind;
    spawn.number = depth;
    const uint32_t mover = c.Call<uint32_t>(sym::SpawnDelayedEffect, kRingMoverKind, depth);
    // With any other nonzero stop value the movers stay unlinked and no effect is left.
    if (parent->stop.get() != 1) continue;
    LinkParticleToTarget(c, mover, object->class_word.get(), parent->link_a.get(), parent->link_b.get(),
                         object->free_words[0].get(), object->free_words[1].get());
    if (parent->stop.get() == 1 && parent->link_a.get() == 0) {
      const uint32_t effect = Build().unit_end_effect;
      spawn.x = p.x.get();
      spawn.y = p.y.get();
      // The creation words still describe the mover, so kind and number are set anew for the
      // effect.
      spawn.kind = 0;
      spawn.number = effect;
      c.Call(sym::SpawnEffect, 0u, effect, 0u);
    }
  }
}

void UnitBRemove(GuestContext& c, uint32_t object) { c.Call(sym::EnlistObject, object); }

}  // namespace
}  // namespace class_b_ring

XRT_GUEST_ROUTINE(sym::UnitBInit, class_b_ring::UnitBInit);
// The libraries of the common build run the common build's frame.
ORVANE_ROUTINE_VERSIONS(sym::UnitBUpdate, &BuildDescriptor::common_batch_enemies, &class_b_ring::UnitBUpdate,
                        &Batch1EnemyBUpdate);
XRT_GUEST_ROUTINE(sym::UnitBDraw, class_b_ring::UnitBDraw);
XRT_GUEST_ROUTINE(sym::UnitBSpawnMovers, class_b_ring::UnitBSpawnMovers);
XRT_GUEST_ROUTINE(sym::UnitBRemove, class_b_ring::UnitBRemove);

}  // namespace orvane::module
