// The twin-turret fortress's set-up, frame, drawing and hit routine
// (twin_turret_fortress.h). Its death is staged: a first phase of 65 frames
// that drives it along direction 256 while explosions and rumbles go off,
// a second of 17 with double explosions and a falling speed, then a final
// burst of eighteen fragment groups and its removal.
//
// Index:
//   [set-up]   the hit boxes, start values and the mode table
//   [hits]     the hit routine
//   [dying]    the death start, the two explosion phases and the final burst
//   [update]   tint, motion, bounds, anchors, body animation, recoil
//   [drawing]  seventeen body sprites and the two turrets

#include "generated/module/enemies/twin_turret_fortress.h"

#include <algorithm>
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/bullets/cancel_request.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace twin_turret_fortress {
namespace {

// Runs one large enemy through callbacks that share its FortressWork. Init must win both the work
// memory and a hit entry before it fills in the start values and installs the callbacks. A fatal
// hit only marks the death state; the frame step finds the mark and carries the staged death on
// from there, overriding the scripted motion as it goes. Each frame step settles the colour, then
// the dying, the motion, the field test, the turret anchors and the animation. The final burst and
// leaving the field both end the step early, and drawing only reads the work.
constexpr int32_t kFortressDepth = 130;
constexpr uint32_t kFortressBoxes = 3;
constexpr int32_t kFortressStrength = 0xC000;
constexpr uint32_t kFortressKillScore = 31300;
constexpr uint32_t kFortressContactBits = 0x83F;
// Not one of the bits in 0x83F above, so the hit routine's early exit and the frame step's contact
// test look at different bits.
constexpr uint32_t kUnscoredContact = 0x400;
constexpr uint32_t kDyingColour = 0xFFFFFF;
constexpr uint32_t kCancelCountdown = 64;
constexpr uint32_t kBreakPattern = 6;

// The state only moves forward, one value at a time: the hit routine writes 1, StartDying 2, and
// PhaseStep 3 and then 4. The numeric order matters, because the frame step treats every value
// above kAlive as dying.
enum DeathState : int32_t { kAlive = 0, kDeathStart = 1, kFirstPhase = 2, kSecondPhase = 3, kFinalBurst = 4 };

// ---- [set-up] ---------------------------------------------------------------

// A hit box: its flags word, its reach and the upper half of its y offset.
struct FortressBox {
  uint32_t flags;
  UnitBox reach;
  int16_t offset_y;
};
// The row number is also the cell number in the hit entry, and kFortressBoxes sizes the
// registration as well, so a new box needs the constant and a row together.
constexpr FortressBox kFortressBoxTable[kFortressBoxes] = {
    {1, {58, 58, 70, 24}, -20},
    {0, {90, 90, 70, -8}, -20},
    {1, {16, 16, 48, 64}, 0},
};

// The attack values of a game mode, each given for the player-state byte 0
// and set where it depends on it.
struct FortressModeValues {
  int32_t strength;
  int32_t burst_wait_countdown, burst_wait, burst_shot_interval;
  int32_t burst_length[2];
  int32_t volley_wait_countdown;
  int32_t volley_shot_interval[2];
  int32_t volley_length[2];
  int32_t volley_pattern;
  int32_t turret2_direction, turret1_direction;
  bool holds_fire;
};
// Indexed directly by the game mode. A mode of 3 or more must not reach this table, which
// FortressInit checks first.
constexpr FortressModeValues kFortressModes[3] = {
    {49152, 16, 24, 8, {1, 1}, 64, {13, 8}, {2, 4}, 3, 384, 128, true},
    {57344, 64, 8, 3, {1, 3}, 32, {4, 4}, {4, 12}, 3, 384, 128, false},
    {63488, 16, 8, 4, {1, 1}, 32, {2, 2}, {5, 19}, 5, 320, 192, true},
};

// The turrets sit 12 and 36 pixels below the body's centre.
void PlaceTurretAnchors(FortressWork& w) {
  w.turret2_x = w.head.x.get();
  w.turret2_y = AddWrap(w.head.y.get(), 12 * kUnit);
  w.turret1_x = w.head.x.get();
  w.turret1_y = AddWrap(w.head.y.get(), 36 * kUnit);
}

void SetUpFortressBox(gp<HitEntry> entry, uint32_t k, gp<FortressWork> w) {
  const gp<HitShape> box = LayoutCell(entry, k);
  // A missing cell skips just that box; the loop in FortressInit goes on with the others.
  if (!box) return;
  const FortressBox& row = kFortressBoxTable[k];
  HitShapeParams& p = box->params;
  p.flags = row.flags;
  p.extent_right = row.reach.right;
  p.extent_left = row.reach.left;
  p.extent_down = row.reach.down;
  p.extent_up = row.reach.up;
  p.offset_y = row.offset_y;
  // The box is given the address of the unit's position instead of a copy, so nothing in the frame
  // step has to move the boxes.
  p.position = UnitXAddress(gp<UnitHead>(w.address()));
}

void FortressInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap or a hit entry the object is enlisted and the
  // init goes no further.
  const gp<UnitHead> head =
      TakeUnitWork(c, object, sizeof(FortressWork), sym::TwinTurretFortressEnemy_Init, ScoreLink::kKeep);
  // Nothing has been written yet at this point, so leaving here needs no undoing.
  if (!head) return;
  const gp<FortressWork> work(head.address());
  FortressWork& w = *work;
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, kFortressBoxes, 0u));
  if (!entry) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  w.hit_target = entry.address();
  // The context is what reaches the hit routine as its object argument, from which it finds the
  // work again.
  entry->context = object.address();
  entry->handler = c.Address(sym::TwinTurretFortressEnemy_HitHandler);
  entry->enabled = 1;
  for (uint32_t k = 0; k < kFortressBoxes; ++k) SetUpFortressBox(entry, k, work);

  object->draw_order = kFortressDepth;
  // From here on the frame step moves the position held in the work; the object's own x and y
  // serve only as the starting point.
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  StartScriptNow(c, object, sym::TwinTurretFortressEnemy_AnimEvent);

  // The right side starts one frame ahead of the left and both step together, so the two halves
  // stay one frame apart. The frame step advances only the two body pairs, not the arm pairs.
  for (FramePair* pair : {&w.arms_a, &w.arms_b, &w.body_1, &w.body_2}) {
    pair->countdown = 1;
    pair->interval = 1;
    pair->left = 0;
    pair->right = 1;
  }
  w.body_3.countdown = 1;
  w.body_3.interval = 1;
  w.hatch.countdown = 1;
  w.hatch.interval = 1;
  w.layer = LayerIndex(object);
  // Gives the turrets a place before the first frame step has run.
  PlaceTurretAnchors(w);

  c.Call(sym::TwinTurretFortressEnemy_DefaultsSetup, object);

  // The defaults are called before this, so the strength here and the mode values below win over
  // anything set there. This strength, 49152 in decimal, stands only for a mode outside the table.
  w.strength = kFortressStrength;
  const uint32_t mode = GameBlock::Current(c)->mode.get();
  if (mode < 3) {
    const FortressModeValues& m = kFortressModes[mode];
    // Picks the column of the two-value entries: 0 when the player state holds fire, 1 otherwise.
    // In mode 1 this makes the volley length 4 or 12, and in mode 2 it is 5 or 19.
    const int set = PlayerStateHoldsFire(c) ? 0 : 1;
    w.strength = m.strength;
    w.hatch.countdown = 64;
    w.hatch.interval = 1;
    w.turret_countdown = 16;
    w.turret_interval = 4;
    w.burst_wait_countdown = m.burst_wait_countdown;
    w.burst_wait = m.burst_wait;
    w.burst_shot_interval = m.burst_shot_interval;
    w.burst_length = m.burst_length[set];
    w.volley_wait_countdown = m.volley_wait_countdown;
    w.volley_wait = 16;
    w.volley_shot_interval = m.volley_shot_interval[set];
    w.volley_length = m.volley_length[set];
    w.volleys_left = 2;
    w.volley_pattern = m.volley_pattern;
    w.turret2_direction = m.turret2_direction;
    w.turret1_direction = m.turret1_direction;
    SetModeRoutine(c, object, mode, sym::TwinTurretFortressEnemy_AttackMode0, sym::TwinTurretFortressEnemy_AttackMode1,
                   sym::TwinTurretFortressEnemy_AttackMode2);
    // Modes 0 and 2 raise the word; mode 1 leaves it as it was. The fatal hit clears it in every
    // mode.
    if (m.holds_fire) Word(c, sym::HoldFireWordB) = 1;
  }

  // Taken after the mode has chosen the strength, because the low-strength blink compares the
  // current value with this one. Taken earlier, mode 2 would be measured against 49152 instead of
  // 63488.
  w.max_strength = w.strength.get();
  // The callbacks are installed last, once every field they read has its start value. The early
  // exits above leave without installing them.
  object->update = c.Address(sym::TwinTurretFortressEnemy_Update);
  object->draw = c.Address(sym::TwinTurretFortressEnemy_Draw);
  object->release = c.Address(sym::TwinTurretFortressEnemy_MessageHandler);
}

// ---- [hits] -----------------------------------------------------------------

uint32_t FortressHitHandler(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<ObjectRecord> object) {
  // Leaves before the attribution, so such a contact changes neither the strength nor the recorded
  // killer.
  if ((hit->flags.get() & kUnscoredContact) != 0) return 1;
  FortressWork& w = *FortressWorkOf(object);
  // Every contact refreshes the kill attribution, even after the fatal one.
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  // Keeps the score, the sounds and the death start to a single time: once the strength is at or
  // below zero, a further contact gets no further than this.
  if (w.strength <= 0) return 1;
  w.strength = SubWrap(w.strength.get(), hit->damage.get());
  // Damage may overshoot: 10 strength less 25 damage leaves -15, which counts as dead just as 0
  // does.
  if (w.strength > 0) return 1;

  c.Call(sym::PushSoundCommandC, 5u, 96u, 70u, 37u);
  c.Call(sym::PushSoundCommandC, 6u, 133u, 100u, 50u);
  AwardKill(c, object, hit, kFortressKillScore);
  // Switches off the whole entry, all three boxes at once, so the dying body stops taking part in
  // hits.
  SetEntryActive(gp<HitEntry>(w.hit_target), 0);
  Word(c, sym::HoldFireWordB) = 0;
  // Only a mark. The explosions start in the frame step, which keeps the spawning out of the hit
  // routine.
  w.death_state = kDeathStart;
  return 0;
}

// ---- [dying] ----------------------------------------------------------------

// A row of the blast table of the first phases.
struct FortressBlast {
  be<uint32_t> kind;
  be<uint32_t> pattern;  // low 16 bits
  uint8_t unused_8[8];
  be<int32_t> speed;  // a quarter of it
  be<int32_t> direction;
  uint8_t unused_24[12];
  be<uint32_t> mirror;
};
XRT_CHECK_OFFSET(FortressBlast, speed, 16);
XRT_CHECK_OFFSET(FortressBlast, mirror, 36);
XRT_CHECK_SIZE(FortressBlast, 40);

// A row of the fragment table of the final burst.
struct FortressFragment {
  be<uint32_t> kind;
  be<uint32_t> pattern;  // low 16 bits
  be<int32_t> x, y;      // offsets, 16.16
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> delay;
  be<uint32_t> spark_kind;
  be<int32_t> sparks;
  be<uint32_t> mirror;
};
XRT_CHECK_SIZE(FortressFragment, 40);

constexpr uint32_t kFortressBlasts = 4;
constexpr uint32_t kFortressFragments = 18;
constexpr uint32_t kSparkKind = 10;

// Where the dying fortress draws its effects: one level above its body, or
// its first drawing group's order for the sparks and the final burst.
struct FortressDepths {
  int32_t body, group;
};
FortressDepths DepthsOf(gp<ObjectRecord> object) { return {BaseDrawOrder(object), DrawOrderOverride(object, 0)}; }

int32_t FortressRandom(GuestContext& c, uint32_t n) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n));
}

// The effect pools: a piece of the delayed effects or a spark of the pooled
// ones, at the spawn position.
gp<DelayedEffectRecord> TakePiece(GuestContext& c, uint32_t kind, int32_t depth) {
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
}
gp<PooledEffectRecord> TakeSpark(GuestContext& c, uint32_t kind, int32_t depth) {
  return gp<PooledEffectRecord>(c.Call<uint32_t>(sym::SpawnPooledEffect, kind, depth));
}
void SetPieceVelocity(GuestContext& c, gp<DelayedEffectRecord> piece, int32_t speed, int32_t direction) {
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, speed, direction);
}
void CreditPiece(GuestContext& c, gp<DelayedEffectRecord> piece, gp<ObjectRecord> object, const FortressWork& w) {
  LinkEffectToKill(c, piece, object, w.killer_word, w.killer);
}
void SetSpawnParameters(const GuestContext& c, int32_t a, uint32_t b) {
  CreationWords& spawn = Creation(c);
  spawn.number = static_cast<uint32_t>(a);
  spawn.kind = b;
}
// The position is set again before each spark instead of being relied on to last from one spawn to
// the next.
void TwoSparks(GuestContext& c, int32_t x, int32_t y, int32_t depth) {
  for (int i = 0; i < 2; ++i) {
    SetSpawnPosition(c, x, y);
    TakeSpark(c, kSparkKind, depth);
  }
}

// The blast table's row of the next explosion.
const FortressBlast& BlastOf(const GuestContext& c, const FortressWork& w) {
  return c.Data<FortressBlast>(sym::TwinTurretFortressBlasts)[static_cast<uint32_t>(w.blast_index.get())];
}

// Runs once, in the frame step that finds kDeathStart, and the same step goes straight on to
// PhaseStep. That makes this frame the first of the 65.
void StartDying(GuestContext& c, FortressWork& w) {
  // A chaining kill in mode 1 cancels the bullets through the request word
  // with the scorer; otherwise the cancel starts directly.
  if (w.killer_word != 0 && GameBlock::Current(c)->mode == 1) {
    const gp<ObjectRecord> object(w.head.owner);
    RequestBulletCancel(c, kCancelCountdown, w.killer.get(), w.killer_word.get(), object->free_words[1].get());
  } else {
    ApplyBulletRequest(c, kCancelCountdown, 0);
  }
  // The phase ends when the timer drops below zero, not at zero, so 64 gives 65 steps.
  w.death_timer = 64;
  w.blast_index = 0;
  w.death_state = kFirstPhase;
  // PhaseStep subtracts before it tests, so 0 becomes -1 and the first explosion comes in this
  // same frame.
  w.blast_countdown = 0;
  w.blast_interval = 4;
  // Sixteen times the speed: 256 gives 16 at first. Each explosion takes a little off, so the
  // slowing follows the explosions and not the frames.
  w.rise_speed = 256;
  w.rumble_countdown = 4;
  w.rumble_interval = 8;
  // The decay at the end of the same frame step already brings this to 40, and it is gone after
  // six steps.
  w.turret2_recoil = 48;
  w.turret2_recoil_direction = AddWrap(FortressRandom(c, 16), 504);
  c.Call(sym::PushSoundCommandC, 5u, 92u, 70u, 34u);
}

void FirstPhaseBlast(GuestContext& c, gp<ObjectRecord> object, FortressWork& w, int32_t x, int32_t y) {
  const FortressDepths depth = DepthsOf(object);
  const FortressBlast& a = BlastOf(c, w);
  // While the timer is above 32 the countdown is 1, an explosion every second frame; after that it
  // is 4, one every fifth. The timer reads 64, 62 and so on to 34 for sixteen explosions, then 32,
  // 27 and on to 2 for seven more.
  const bool early = w.death_timer > 32;
  w.blast_countdown = early ? 1 : w.blast_interval.get();
  TwoSparks(c, x, y, AddWrap(depth.group, 1));

  // Each draw has its own statement, which fixes the order in which the random numbers are used.
  // As arguments of one call their order would be up to the compiler.
  const int32_t dx = SubWrap(FortressRandom(c, 128), 64);
  const int32_t dy = SubWrap(FortressRandom(c, 64), 32);
  SetSpawnPosition(c, AddWrap(x, MulWrap(dx, kUnit)), AddWrap(y, MulWrap(dy, kUnit)));
  SetSpawnParameters(c, AddWrap(depth.body, 1), a.kind);
  const gp<DelayedEffectRecord> piece = TakePiece(c, a.kind, AddWrap(depth.body, 1));
  if (piece) piece->alpha = 192;
  SetPieceVelocity(c, piece, MulWrap(a.speed.get(), 4), a.direction);
  if (piece) piece->mirror = a.mirror.get();
  CreditPiece(c, piece, object, w);
  if (!piece) return;
  // Only the explosions of the faster first half take the row's pattern; the later ones keep the
  // flags the piece came with.
  if (early) piece->flags = a.pattern.get() & 0xFFFF;
  piece->anchor = w.layer.get();
}

// Throws two pieces from one scattered point: one of the row's kind, and one of kind 6 a depth
// lower. Both ignore the row's speed and direction and draw their own; the row gives just the kind
// and the mirroring.
void SecondPhaseBlast(GuestContext& c, gp<ObjectRecord> object, FortressWork& w, int32_t x, int32_t y) {
  const FortressDepths depth = DepthsOf(object);
  const FortressBlast& a = BlastOf(c, w);
  w.blast_countdown = w.blast_interval.get();
  TwoSparks(c, x, y, AddWrap(depth.group, 1));

  // The spawn parameters stay as the last effect left them.
  const int32_t dx = SubWrap(FortressRandom(c, 128), 64);
  // Kept in variables because the second piece has to start at exactly the same point; drawing
  // again would scatter the two.
  const int32_t px = AddWrap(x, MulWrap(dx, kUnit));
  const int32_t py = AddWrap(y, MulWrap(SubWrap(FortressRandom(c, 64), 32), kUnit));
  SetSpawnPosition(c, px, py);
  const gp<DelayedEffectRecord> piece = TakePiece(c, a.kind, AddWrap(depth.body, 1));
  if (piece) piece->alpha = 192;
  // Drawn before the call so that the speed always uses the random number ahead of the
  // direction's.
  const int32_t speed = AddWrap(FortressRandom(c, 16), 16);
  SetPieceVelocity(c, piece, speed, FortressRandom(c, 511));
  if (piece) {
    piece->mirror = a.mirror.get();
    piece->anchor = w.layer.get();
  }
  CreditPiece(c, piece, object, w);

  SetSpawnPosition(c, px, py);
  SetSpawnParameters(c, depth.body, 6);
  const gp<DelayedEffectRecord> smoke = TakePiece(c, 6, depth.body);
  const int32_t smoke_speed = AddWrap(FortressRandom(c, 16), 16);
  SetPieceVelocity(c, smoke, smoke_speed, FortressRandom(c, 511));
  if (smoke) smoke->anchor = w.layer.get();
}

// Called on every dying frame, because speed and direction are also the script's words and a
// single write might not last. The division drops the remainder: a rise speed of 210 gives 13.
void DyingMotion(FortressWork& w) {
  w.direction = 256;
  w.speed = w.rise_speed / 16;
}

// The step of both explosion phases; the motion of the frame then carries
// the body along direction 256.
void PhaseStep(GuestContext& c, gp<ObjectRecord> object, FortressWork& w) {
  // Read before this frame's motion, so the explosions are placed where the body stood at the end
  // of the last step.
  const int32_t x = w.head.x, y = w.head.y;
  DyingMotion(w);

  w.rumble_countdown = SubWrap(w.rumble_countdown.get(), 1);
  // A countdown that reloads below zero lasts one frame more than its value: the start value 4
  // gives the first rumble on the fifth frame, and the interval 8 repeats it every ninth.
  if (w.rumble_countdown < 0) {
    w.rumble_countdown = w.rumble_interval.get();
    if (FortressRandom(c, 1) != 0) {
      c.Call(sym::PushSoundCommandC, 5u, 91u, 30u, 33u);
    } else {
      c.Call(sym::PushSoundCommandC, 5u, 94u, 50u, 33u);
    }
  }

  // Read once, before the state can change below, so the whole step works for the phase it began
  // in.
  const bool first = w.death_state == kFirstPhase;
  w.blast_countdown = SubWrap(w.blast_countdown.get(), 1);
  if (w.blast_countdown < 0) {
    if (first) {
      FirstPhaseBlast(c, object, w, x, y);
    } else {
      SecondPhaseBlast(c, object, w, x, y);
    }
    const int32_t next = AddWrap(w.blast_index.get(), 1);
    w.blast_index = next == static_cast<int32_t>(kFortressBlasts) ? 0 : next;
    // The 23 explosions of the first phase bring 256 down to 210, and the four of the second bring
    // that to 178, so the speed falls from 16 through 13 to 11.
    w.rise_speed = SubWrap(w.rise_speed.get(), first ? 2 : 8);
  }

  w.death_timer = SubWrap(w.death_timer.get(), 1);
  if (w.death_timer >= 0) return;
  if (first) {
    // Makes the second phase open with an explosion on its first frame and with row 0, wherever
    // the first phase left off. With a timer of 16 its explosions fall at 16, 11, 6 and 1.
    w.blast_countdown = 0;
    w.blast_index = 0;
    w.death_state = kSecondPhase;
    w.death_timer = 16;
    w.blast_interval = 4;
  } else {
    w.death_timer = 0;
    // The burst waits for the next frame step; the current one still finishes its motion and
    // animation.
    w.death_state = kFinalBurst;
  }
}

// One side piece of the final burst, thrown sideways from (x, y).
gp<DelayedEffectRecord> SidePiece(GuestContext& c, int32_t x, int32_t y, int32_t depth, int32_t direction_offset) {
  SetSpawnPosition(c, x, y);
  const gp<DelayedEffectRecord> piece = TakePiece(c, 3, depth);
  SetPieceVelocity(c, piece, 10, AddWrap(FortressRandom(c, 15), direction_offset));
  if (piece) {
    piece->alpha = 192;
    piece->flags = 10;
  }
  return piece;
}

void ThrowFragment(GuestContext& c, gp<ObjectRecord> object, const FortressWork& w, const FortressFragment& f,
                   uint32_t i, int32_t x, int32_t y, int32_t depth) {
  SetSpawnParameters(c, depth, f.kind);
  // The piece starts at a quarter of the row's y offset, while the sparks below use the full
  // offset, so the two spread differently around the same row.
  SetSpawnPosition(c, AddWrap(x, f.x), AddWrap(SubWrap(y, 8 * kUnit), f.y / 4));
  const gp<DelayedEffectRecord> piece = TakePiece(c, f.kind, depth);
  if (piece) piece->flags = f.pattern.get() & 0xFFFF;
  // The three draws come whether or not the pool gave a piece, so that the
  // later numbers don't depend on the pool.
  const uint32_t d1 = StepUnitSeed(c);
  const uint32_t d2 = StepUnitSeed(c);
  // Nine tenths of the row's speed plus 0 to 16, and the row's direction less 24 to 40. A speed of
  // 100 becomes 90 to 106, and a direction of 256 becomes 216 to 232.
  SetPieceVelocity(c, piece, AddWrap(MulWrap(9, f.speed) / 10, static_cast<int32_t>(d1 % 17)),
                   SubWrap(AddWrap(f.direction, static_cast<int32_t>(d2 % 17)), 40));
  const uint32_t d3 = StepUnitSeed(c);
  if (piece) {
    // The random 0 or 1 keeps fragments with the same delay from all starting on one frame.
    piece->start_delay = AddWrap(f.delay, static_cast<int32_t>(d3 & 1));
    piece->alpha = 112;
    piece->mirror = f.mirror.get();
  }
  CreditPiece(c, piece, object, w);

  // Rows 0, 3, 6, 9, 12 and 15 add this extra piece, six in all. It starts at the body and not at
  // the row's offset.
  if (i % 3 == 0) {
    SetSpawnPosition(c, x, SubWrap(y, 8 * kUnit));
    SetSpawnParameters(c, AddWrap(depth, 1), 11);
    const gp<DelayedEffectRecord> flash = TakePiece(c, 11, AddWrap(depth, 1));
    if (flash) flash->flags = 4;
    SetPieceVelocity(c, flash, 48, FortressRandom(c, 511));
    if (flash) {
      flash->start_delay = 0;
      flash->alpha = 160;
    }
  }

  // A count of zero or less adds no sparks and draws no numbers for them.
  if (f.sparks > 0) {
    Creation(c).number = static_cast<uint32_t>(AddWrap(depth, 1));
    for (int32_t k = 0; k < f.sparks; ++k) {
      SetSpawnPosition(c, AddWrap(x, f.x), AddWrap(SubWrap(y, 8 * kUnit), f.y));
      Creation(c).kind = f.spark_kind.get();
      const gp<PooledEffectRecord> spark = TakeSpark(c, f.spark_kind, AddWrap(depth, 1));
      // Drawn even when no spark came, like the three draws above, so a full pool doesn't shift
      // the numbers of the next fragment. The stored value runs from 480 to 543.
      const uint32_t r = StepUnitSeed(c);
      if (spark) spark->word_26 = static_cast<uint16_t>((r & 63) + 480);
    }
  }
}

void FinalBurst(GuestContext& c, gp<ObjectRecord> object, FortressWork& w) {
  const int32_t x = w.head.x, y = w.head.y;
  const int32_t depth = DepthsOf(object).group;
  DyingMotion(w);

  for (int i = 0; i < 2; ++i) {
    SetSpawnPosition(c, x, y);
    TakeSpark(c, kSparkKind + static_cast<uint32_t>(FortressRandom(c, 1)), AddWrap(depth, 1));
  }
  TwoSparks(c, x, y, AddWrap(depth, 1));

  // The two side pieces start 32 pixels either side of the centre with opposite direction offsets.
  // The left one is mirrored, and the right one starts 6 later, so they don't appear as one.
  const gp<DelayedEffectRecord> left = SidePiece(c, SubWrap(x, 32 * kUnit), y, depth, -24);
  if (left) left->mirror = 1;
  CreditPiece(c, left, object, w);
  const gp<DelayedEffectRecord> right = SidePiece(c, AddWrap(x, 32 * kUnit), y, depth, 24);
  if (right) right->start_delay = 6;
  CreditPiece(c, right, object, w);

  const gp<FortressFragment> fragments(c.Address(sym::TwinTurretFortressFragments));
  for (uint32_t i = 0; i < kFortressFragments; ++i) {
    ThrowFragment(c, object, w, fragments[i], i, x, y, depth);
  }

  StartEffectPattern(c, kBreakPattern);
  c.Call(sym::PushSoundCommandC, 5u, 96u, 70u, 37u);
  c.Call(sym::PushSoundCommandC, 6u, 102u, 60u, 50u);
  // Has to come last, since the fragments above still read the object and its work. The frame step
  // returns right after this call.
  c.Call(sym::EnlistObject, object);
}

// ---- [update] ---------------------------------------------------------------

// The body is in the field while its reach of 32 pixels up and down and 80
// to each side overlaps it (the x moved by its layer's offset).
bool FortressInField(const GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  const int32_t off = GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(LayerIndex(object))).get();
  const int32_t shifted = AddWrap(x, off);
  return AddWrap(y, 32 * kUnit) > 0 && SubWrap(y, 32 * kUnit) < 320 * kUnit &&
         AddWrap(shifted, 80 * kUnit) > -40 * kUnit && SubWrap(shifted, 80 * kUnit) < 280 * kUnit;
}

// Wraps only when the result is exactly 16, so a frame must start within 0 to 15.
int32_t NextFrame(int32_t frame) {
  const int32_t next = AddWrap(frame, 1);
  return next == 16 ? 0 : next;
}

// An interval of 1 steps the pair every second frame, so the sixteen frames take 32. Both sides
// wrap on their own: 14 and 15 become 15 and 0.
void StepFramePair(FramePair& pair) {
  pair.countdown = SubWrap(pair.countdown.get(), 1);
  if (pair.countdown >= 0) return;
  pair.left = NextFrame(pair.left);
  pair.countdown = pair.interval.get();
  pair.right = NextFrame(pair.right);
}

void DecayRecoil(be<int32_t>& length) {
  // The floor of 0 matters for lengths that aren't multiples of 8: 5 goes to 0 and not to -3,
  // which would push the turret the opposite way.
  if (length != 0) length = std::max(SubWrap(length.get(), 8), 0);
}

void FortressUpdate(GuestContext& c, gp<ObjectRecord> object) {
  FortressWork& w = *FortressWorkOf(object);
  const gp<HitEntry> entry(w.hit_target);

  const uint32_t bits = UnitHitFlash(entry, w.colour, w.hit_count, kFortressContactBits);
  // The blink is tried only on frames without a contact, so a fresh hit's colour isn't overwritten
  // by it.
  if ((bits & kFortressContactBits) == 0 && UnitLowStrengthBlink(c, w.strength, w.max_strength)) {
    w.colour = kLowHealthColour;
  }
  // Comes after the flash and the blink so that it replaces both for as long as the body is dying.
  if (w.death_state > kAlive) w.colour = kDyingColour;

  switch (w.death_state.get()) {
    case kDeathStart:
      StartDying(c, w);
      PhaseStep(c, object, w);
      break;
    case kFirstPhase:
    case kSecondPhase:
      PhaseStep(c, object, w);
      break;
    case kFinalBurst:
      FinalBurst(c, object, w);
      // The object has just been given up, so the motion, the field test and the animation below
      // must not run on it.
      return;
    default:
      break;
  }

  // Follows the death step on purpose: a dying body moves with the speed and direction PhaseStep
  // has just written, a living one with the script's.
  const CourseStep step = StepAlong(c, w.direction, w.speed);
  w.head.x = AddWrap(w.head.x.get(), step.x);
  w.head.y = AddWrap(w.head.y.get(), step.y);
  // The layer's own movement is added so that the body keeps its place on that layer; it is left
  // out while the module is paused.
  if (!ModulePaused(c)) {
    w.head.x = AddWrap(w.head.x.get(), GameBlock::Current(c).layer_step(static_cast<uint32_t>(w.layer.get())).get());
  }

  // Being outside counts only after the body has been inside once, so it can start beyond the edge
  // and move in. A dying body is tested too, and if it leaves during the explosions it is removed
  // here without the final burst.
  if (FortressInField(c, object, w.head.x, w.head.y)) {
    w.seen = 1;
  } else if (w.seen != 0) {
    SetEntryActive(entry, 0);
    c.Call(sym::EnlistObject, object);
    return;
  }

  // Placed after all motion, so the anchors match the position that is drawn.
  PlaceTurretAnchors(w);

  StepFramePair(w.body_1);
  StepFramePair(w.body_2);
  w.body_3.countdown = SubWrap(w.body_3.countdown.get(), 1);
  if (w.body_3.countdown < 0) {
    w.body_3.frame = NextFrame(w.body_3.frame);
    w.body_3.countdown = w.body_3.interval.get();
  }

  DecayRecoil(w.turret2_recoil);
  DecayRecoil(w.turret1_recoil);
}

// ---- [drawing] --------------------------------------------------------------

// A body sprite: its base id and the frame added to it, the offset table
// that moves the frame (or none), its place from the body in pixels (a
// mirrored sprite takes the table's x the other way) and whether it is
// mirrored.
struct FortressSprite {
  uint32_t id;
  int32_t frame;
  const DataSymbol* offsets;
  int32_t x, y;
  bool mirrored;
};

void DrawBodySprite(GuestContext& c, const FortressWork& w, const FortressSprite& s, int32_t depth) {
  int32_t x = AddWrap(w.head.x.get(), s.x * kUnit), y = AddWrap(w.head.y.get(), s.y * kUnit);
  const auto frame = static_cast<uint32_t>(s.frame);
  if (s.offsets != nullptr) {
    const BodyOffset at = FrameOffset(c, *s.offsets, frame);
    // The same table serves both sides. With a dx of 3, the left sprite at -44 moves to -41 and
    // its mirrored partner at 44 moves to 41, so the pair closes evenly.
    x = s.mirrored ? SubWrap(x, at.dx) : AddWrap(x, at.dx);
    y = AddWrap(y, at.dy);
  }
  // The frame is added to the id after it has been built, so the frames of a sprite need
  // consecutive ids there.
  const gp<SpriteCommand> sprite = DrawSprite(c, BuildSpriteId(s.id) + frame, x, y, static_cast<uint32_t>(depth));
  if (!sprite) return;
  sprite->colour = w.colour.get();
  if (s.mirrored) MirrorSprite(sprite, 1);
}

void DrawTurret(GuestContext& c, int32_t x, int32_t y, int32_t recoil, int32_t recoil_direction, int32_t direction,
                int32_t depth, uint32_t colour) {
  const auto rd = static_cast<uint32_t>(recoil_direction);
  // Dividing and multiplying by kUnit cuts the shift to whole pixels. The division rounds towards
  // zero, so a shift of 2.5 pixels becomes 2 and one of -2.5 becomes -2, the same both ways.
  const int32_t px = MulWrap(Sine(c, rd), recoil) / kUnit * kUnit;
  const int32_t py = MulWrap(Sine(c, rd + 128), recoil) / kUnit * kUnit;
  c.Call(sym::DrawDirectionSpriteA, AddWrap(x, px), AddWrap(y, py), direction, depth, colour);
}

void FortressDraw(GuestContext& c, gp<ObjectRecord> object) {
  const FortressWork& w = *FortressWorkOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const int32_t x = w.head.x, y = w.head.y;

  // Drawn one depth below the body and away from it, 24 pixels in positive x and 88 in negative y.
  // It stands outside the row list because it takes the shadow flag and not the body's colour.
  const gp<SpriteCommand> light = DrawSprite(c, BuildSpriteId(15785), AddWrap(x, 24 * kUnit), SubWrap(y, 88 * kUnit),
                                             static_cast<uint32_t>(SubWrap(depth, 1)));
  FlagSprite(c, light, kShadowPattern);

  const DataSymbol& arms_a = sym::TwinTurretFortressArmAOffsets;
  const DataSymbol& arms_b = sym::TwinTurretFortressArmBOffsets;
  const DataSymbol& body_1 = sym::TwinTurretFortressBody1Offsets;
  const DataSymbol& body_2 = sym::TwinTurretFortressBody2Offsets;
  const DataSymbol& body_3 = sym::TwinTurretFortressBody3Offsets;
  // Built anew for each drawing because the frames come from the work. Paired rows share an id and
  // a table and differ in the sign of x, the mirroring and the left or right frame.
  const FortressSprite rows[] = {
      {15392, 0, nullptr, -44, -16, false},
      {15392, 0, nullptr, 44, -16, true},
      {15356, w.arms_b.left, &arms_b, -44, -40, false},
      {15356, w.arms_b.right, &arms_b, 44, -40, true},
      {15425, w.body_2.left, &body_2, -56, 0, false},
      {15425, w.body_2.right, &body_2, 56, 0, true},
      {15393, w.body_3.frame, &body_3, 0, 32, false},
      {15391, 0, nullptr, 0, 0, false},
      {15340, w.arms_a.left, &arms_a, -24, -32, false},
      {15340, w.arms_a.right, &arms_a, 24, -32, true},
      {15409, w.body_1.left, &body_1, -24, 24, false},
      {15409, w.body_1.right, &body_1, 24, 24, true},
      {15390, 0, nullptr, 0, -32, false},
      {15389, 0, nullptr, 0, -40, false},
      {15388, 0, nullptr, 0, -48, false},
      {15372, w.hatch.frame, nullptr, 0, -48, false},
  };
  for (const FortressSprite& row : rows) DrawBodySprite(c, w, row, depth);

  // The turrets use the anchors stored by the last frame step instead of the body's position, and
  // they take the body's colour, so hits and dying tint them as well.
  DrawTurret(c, w.turret1_x, w.turret1_y, w.turret1_recoil, w.turret1_recoil_direction, w.turret1_direction, depth,
             w.colour);
  DrawTurret(c, w.turret2_x, w.turret2_y, w.turret2_recoil, w.turret2_recoil_direction, w.turret2_direction, depth,
             w.colour);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::TwinTurretFortressEnemy_Init, FortressInit);
XRT_GUEST_ROUTINE(sym::TwinTurretFortressEnemy_HitHandler, FortressHitHandler);
XRT_GUEST_ROUTINE(sym::TwinTurretFortressEnemy_Update, FortressUpdate);
XRT_GUEST_ROUTINE(sym::TwinTurretFortressEnemy_Draw, FortressDraw);

}  // namespace twin_turret_fortress
}  // namespace orvane::module
