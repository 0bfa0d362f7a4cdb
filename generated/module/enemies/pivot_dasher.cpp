// The pivot dasher: a child of the three-phase core that drifts along its
// spawn direction, stops and spins, turns toward the player (or a fixed
// direction) and dashes off while it shoots. Also the steps the core's
// escorts share and the release and remove routines of their collision
// groups.
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/core_escorts.h"
#include "generated/module/enemies/formation_zigzag_shots.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// ---- [escorts] ---------------------------------------------------------------

gp<ThreePhaseCoreWork> LiveParentCore(uint32_t parent, uint32_t parent_work) {
  // The record may have been given up, or taken by another object, since the child noted its
  // address. The child therefore also keeps the work address it saw at its spawn, and the parent
  // counts as alive only while the record is active and still owns that same work area. Null is
  // tested first, before the record is read.
  const gp<ObjectRecord> record(parent);
  if (!record || parent_work == 0 || record->active.get() == 0 || record->work_address.get() != parent_work) {
    return gp<ThreePhaseCoreWork>();
  }
  return gp<ThreePhaseCoreWork>(parent_work);
}

// A missing core reads as timed out, which is not kPhaseRunning, so EscortEnds becomes true for an
// orphaned child. PivotDasherBreakUp relies on the same answer to leave before it reads the core's
// request.
uint32_t ParentRequestKind(gp<ThreePhaseCoreWork> core, uint32_t which) {
  return core ? core->requests[which].kind.get() : static_cast<uint32_t>(kPhaseTimedOut);
}

// One end signal is enough; the two players need not both have it set.
bool PlayersClearedOut(const GuestContext& c) {
  const GameBlock block = GameBlock::Current(c);
  return block.player(0)->end_signal.get() != 0 || block.player(1)->end_signal.get() != 0;
}

// Each escort kind keeps its entry at a different place in its work area, so the caller gives the
// byte offset, and the word found there is the entry's address. An object without a work area
// gives a null entry instead of a read from a low address.
gp<HitEntry> EscortEntry(gp<ObjectRecord> object, uint32_t entry_offset) {
  const uint32_t work = object->work_address;
  if (work == 0) return gp<HitEntry>();
  return gp<HitEntry>(gp<be<uint32_t>>(work + entry_offset)->get());
}

void ReleaseListedEntryAt(GuestContext& c, gp<ObjectRecord> object, uint32_t entry_offset) {
  RetireHitEntry(c, EscortEntry(object, entry_offset));
}

// The body is only switched off here and the object handed to EnlistObject. Retiring the entry is
// left to the class's release routine, which goes through ReleaseListedEntryAt.
void RemoveEscort(GuestContext& c, gp<ObjectRecord> object, gp<HitEntry> entry) {
  SetEntryActive(entry, 0);
  c.Call(sym::EnlistObject, object.address());
}

// The circle has 512 steps, so adding 128 is a quarter turn and makes the second sine a cosine.
// Direction 0 moves toward larger y, down the screen, and 128 toward larger x.
void MoveAlong(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, int32_t speed, int32_t direction) {
  const uint32_t a = static_cast<uint32_t>(direction);
  x = AddWrap(x, MulWrap(speed, Sine(c, a)));
  y = AddWrap(y, MulWrap(speed, Sine(c, (a & kAngleMask) + 128)));
}

// The same split as in MoveAlong, but the pair is overwritten, not added to, so repeated calls
// with the same length and direction give the same offset.
void SetOffsetPair(const GuestContext& c, be<int32_t>& ox, be<int32_t>& oy, int32_t length, int32_t direction) {
  const uint32_t a = static_cast<uint32_t>(direction);
  ox = MulWrap(length, Sine(c, a));
  oy = MulWrap(length, Sine(c, (a & kAngleMask) + 128));
}

int32_t EscortScrollStep(const GuestContext& c, uint32_t index) {
  return ModulePaused(c) ? 0 : GameBlock::Current(c).layer_step(index).get();
}

// Three parts add up: the layer's scroll on x only, the main motion and an optional second motion.
// A pause takes away just the scroll part; callers that must stand still have to see to their own
// speeds.
void MoveEscort(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, uint32_t scroll_index, int32_t speed,
                int32_t direction, int32_t second_speed, int32_t second_direction) {
  x = AddWrap(x, EscortScrollStep(c, scroll_index));
  MoveAlong(c, x, y, speed, direction);
  if (second_speed != 0) MoveAlong(c, x, y, second_speed, second_direction);
}

bool EscortEnds(const GuestContext& c, gp<ThreePhaseCoreWork> core, uint32_t which) {
  return ParentRequestKind(core, which) != kPhaseRunning || PlayersClearedOut(c);
}

namespace {

constexpr int32_t kEscortHalf = 8 * kUnit;
constexpr int32_t kEscortBottom = 320 * kUnit;
constexpr int32_t kEscortLeft = -40 * kUnit;
constexpr int32_t kEscortRight = 280 * kUnit;
constexpr uint32_t kEscortBlinkFrames = 0xE;
constexpr uint32_t kEscortEffectLayer = 140;

}  // namespace

// Position test, then colour. x is first turned into a screen position with the layer's offset,
// while y is used as it is. With the half size of 8 the escort stays while its screen x lies
// strictly between -48 and 288 and its y between -8 and 328, in pixels; outside that it is removed
// and its tint is left alone.
void KeepEscortOnScreen(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, gp<HitEntry> entry,
                        be<uint32_t>& tint, be<int32_t>& flashes, bool low_health) {
  const int32_t h = AddWrap(x, GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(LayerIndex(object))));
  const int32_t right = AddWrap(h, kEscortHalf);
  if (!(AddWrap(y, kEscortHalf) > 0 && SubWrap(y, kEscortHalf) < kEscortBottom && right > kEscortLeft &&
        SubWrap(right, 2 * kEscortHalf) < kEscortRight)) {
    RemoveEscort(c, object, entry);
    return;
  }
  // Without a hit entry there are no contact flags to take, so the tint stays as it was and
  // neither the flash nor the low-health blink shows.
  if (!entry) return;
  const uint32_t flags = TakeHitContactFlags(entry);
  tint = kPartColour;
  if ((flags & kCellHitFlags) != 0) {
    // The count from before the step decides, so contacts alternate: the first (0) keeps the plain
    // colour, the second (1) flashes, the third does not. Constant fire thus flickers instead of
    // holding one colour.
    const int32_t before = flashes;
    flashes = AddWrap(before, 1);
    // The blink is tried only on frames without a contact. The mask 0xE ignores bit 0, so it
    // matches counter values 0 and 1 of each 16, which gives two red frames and fourteen plain
    // ones.
    if ((before & 1) != 0) tint = kHitFlashColour;
  } else if (low_health && (Word(c, sym::StageFrameCounter).get() & kEscortBlinkFrames) == 0) {
    tint = kLowHealthColour;
  }
}

// The low 16 bits of the seed are dropped and the rest is reduced modulo 15 before FragmentSpread
// turns it into a spread. Each call steps the shared seed once, so an added or dropped call shifts
// later draws.
int32_t DrawFragmentSpread(const GuestContext& c) { return FragmentSpread((AdvanceRandomSeed(c) >> 16) % 15); }

// The creation words are one shared block, so they have to be filled right before the spawn they
// are meant for; another spawn in between would overwrite them.
void PlaceEscortSpawn(const GuestContext& c, int32_t x, int32_t y) {
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
}

void LaunchFragment(const GuestContext& c, gp<DelayedEffectRecord> fragment, int32_t speed, int32_t direction) {
  // A spawn can come back empty, and then there is nothing to set in motion. Callers may pass the
  // result on unchecked, but must test it themselves before writing further fields.
  if (!fragment) return;
  fragment->flags = 2;
  fragment->angle1 = static_cast<uint32_t>(direction);
  fragment->speed1 = speed;
  SetDelayedEffectVelocity(c, fragment->vx1, fragment->vy1, speed, static_cast<uint32_t>(direction));
}

// Layer and kind go out twice, in the creation words and as arguments of the call, and the two
// must stay in step.
void SpawnEscortEffect(GuestContext& c, int32_t x, int32_t y) {
  PlaceEscortSpawn(c, x, y);
  CreationWords& spawn = Creation(c);
  spawn.number = kEscortEffectLayer;
  spawn.kind = 0;
  c.Call(sym::SpawnEffect, 0u, kEscortEffectLayer, 0u);
}

// ---- [pivot dasher] ----------------------------------------------------------

namespace {

// The fields are big-endian words at fixed byte offsets, partly reached without this type: the hit
// node holds the address of x, and the release routines read entry by its offset. Inserting or
// resizing a field moves those behind it, which the checks below are there to catch.
struct PivotDasherWork {
  static constexpr uint32_t kSize = 180;

  // Noted at the spawn and never refreshed, since LiveParentCore compares it with what the
  // parent's record owns now.
  be<uint32_t> parent_work;
  be<uint32_t> parent;
  be<int32_t> start_word;
  be<int32_t> hidden;  // drawn only while 0
  be<int32_t> x, y;    // 16.16; the node follows this pair
  be<int32_t> offset_x, offset_y;
  be<int32_t> offset_length;
  be<int32_t> offset_direction;
  uint8_t unused_40[4];
  be<int32_t> word_44, word_48;
  uint8_t unused_52[4];
  // The main motion. It is 0 from the end of the drift until the dash, so the dasher spins and
  // aims in place apart from the scroll.
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> fixed_aim;
  be<int32_t> dash_speed;
  be<int32_t> accel_countdown;
  be<int32_t> accel_reload;
  be<int32_t> shot_word_80, shot_word_84;
  be<int32_t> shot_countdown;
  be<int32_t> shot_reload;
  // The aimed shot counts this down and stops at 0; the wobble shot only tests it, so there it
  // works as a plain switch.
  be<int32_t> shots;  // enable, or shots left
  be<int32_t> shot_word_100;
  uint8_t unused_104[4];
  be<int32_t> wobble;
  be<int32_t> spin_sense;
  be<int32_t> gauge;  // blinks red below 8
  be<uint32_t> object;
  be<int32_t> state;  // DasherState
  be<int32_t> state_timer;
  be<uint32_t> scroll_index;
  be<uint32_t> entry;
  be<uint32_t> tint;
  be<int32_t> flashes;
  be<int32_t> fade_in;
  be<int32_t> word_152;
  // A second motion added to the main one. It starts at the same speed and direction and loses 4
  // per update, giving a fast start that settles to the main speed.
  be<int32_t> side_speed;
  be<int32_t> side_direction;
  be<uint32_t> no_mode0_shot;
  be<uint32_t> fade_out;
  uint8_t unused_172[4];
  be<int32_t> fade_out_level;
};
XRT_CHECK_OFFSET(PivotDasherWork, x, 16);
XRT_CHECK_OFFSET(PivotDasherWork, offset_length, 32);
XRT_CHECK_OFFSET(PivotDasherWork, word_44, 44);
XRT_CHECK_OFFSET(PivotDasherWork, speed, 56);
XRT_CHECK_OFFSET(PivotDasherWork, shot_word_80, 80);
XRT_CHECK_OFFSET(PivotDasherWork, shot_word_100, 100);
XRT_CHECK_OFFSET(PivotDasherWork, wobble, 108);
XRT_CHECK_OFFSET(PivotDasherWork, object, 120);
XRT_CHECK_OFFSET(PivotDasherWork, entry, 136);
XRT_CHECK_OFFSET(PivotDasherWork, fade_in, 148);
XRT_CHECK_OFFSET(PivotDasherWork, side_speed, 156);
XRT_CHECK_OFFSET(PivotDasherWork, fade_out, 168);
XRT_CHECK_OFFSET(PivotDasherWork, fade_out_level, 176);
XRT_CHECK_SIZE(PivotDasherWork, PivotDasherWork::kSize);

// ReleaseListedEntryA and RemoveWithEntryA find the entry through this offset alone. If the two
// drifted apart they would take some other word for an entry address.
static_assert(offsetof(PivotDasherWork, entry) == kDasherEntryOffset);

// The states run upward with no way back. DasherShotDue compares with <, so the dash has to keep
// the highest value, and a state added above it would shoot as well.
enum DasherState : int32_t { kDasherDrift = 0, kDasherSpin = 1, kDasherAim = 2, kDasherDash = 3 };

// The spawn words the parent leaves: from +132 on.
struct DasherSpawnWords {
  // These bytes belong to the spawner, so the dasher's own words begin 12 bytes into the
  // parameters, at +132 of the record.
  uint8_t spawner_owned_120[12];
  be<int32_t> start_word;
  be<int32_t> direction;
  be<int32_t> speed;
  be<uint32_t> parent;
  be<int32_t> dash_speed;
  be<int32_t> fixed_aim;
  be<uint32_t> no_mode0_shot;
};
XRT_CHECK_OFFSET(DasherSpawnWords, start_word, 12);
XRT_CHECK_OFFSET(DasherSpawnWords, no_mode0_shot, 36);

constexpr uint32_t kDasherGroupKind = 20;
constexpr int32_t kDasherBox = 2;
constexpr int32_t kDasherStartGauge = 32, kDasherLowGauge = 8;
constexpr int32_t kDasherDashStart = 10;  // a start word from here on starts in the dash
constexpr int32_t kDasherDashWord = 12;
constexpr int32_t kDasherDriftFrames = 32, kDasherSpinFrames = 12;
constexpr int32_t kDasherSpinStep = 32;
constexpr uint32_t kDasherAimTurn = 32;
constexpr int32_t kDasherSideSlowing = 4;
constexpr int32_t kDasherFadeStep = 6;
constexpr int32_t kDasherFadeInStep = 12, kDasherFullFadeIn = 160;
constexpr int32_t kDasherOffsetLength = 1536, kDasherOffsetDirection = 206;
constexpr int32_t kDasherDrawOrder = 127;
constexpr uint32_t kDasherWobbleKind = 28, kDasherAimedKind = 51;
constexpr int32_t kDasherAimedSpeed = -24;
constexpr uint32_t kDasherFragmentKind = 4;
constexpr int32_t kDasherFragmentAlpha = 144;
constexpr uint32_t kDasherSprite = 44292;  // + the direction entry's offset
constexpr uint32_t kDasherGlowColour = 0x806010;

gp<PivotDasherWork> DasherOf(gp<ObjectRecord> object) { return gp<PivotDasherWork>(object->work_address); }

void PivotDasherInit(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t work_address = TakeWorkOrLeave(c, object, PivotDasherWork::kSize, sym::PivotDasherInit);
  // Nothing may be written or registered without a work area.
  if (work_address == 0) return;
  const gp<PivotDasherWork> work(work_address);
  PivotDasherWork& w = *work;
  const DasherSpawnWords& spawn = *reinterpret_cast<const DasherSpawnWords*>(object->parameters);

  w.x = object->x.get();
  w.y = object->y.get();
  const gp<ObjectRecord> parent(spawn.parent);
  // A spawn without a parent leaves 0 here, which LiveParentCore rejects, so such a dasher breaks
  // up on its first update.
  w.parent_work = parent ? parent->work_address.get() : 0;
  w.parent = spawn.parent.get();
  w.dash_speed = spawn.dash_speed.get();
  w.start_word = spawn.start_word.get();
  w.direction = spawn.direction.get();
  w.speed = spawn.speed.get();
  w.fixed_aim = spawn.fixed_aim.get();
  w.side_direction = spawn.direction.get();
  w.side_speed = spawn.speed.get();
  w.no_mode0_shot = spawn.no_mode0_shot.get();
  // Directions past the half turn of 256 spin the other way: 300 gives -1, while 200 and 256
  // itself give 1.
  w.spin_sense = spawn.direction.get() > 256 ? -1 : 1;

  w.object = object.address();
  w.word_44 = 2;
  w.tint = kPartColour;
  w.offset_direction = kDasherOffsetDirection;
  w.accel_reload = 1;
  w.fade_in = 0;
  w.state = kDasherDrift;
  w.accel_countdown = 1;
  w.offset_length = kDasherOffsetLength;
  w.word_48 = 2;
  w.scroll_index = 2;
  w.offset_x = 0;
  w.offset_y = 64;
  w.word_152 = 1;
  object->draw_order = kDasherDrawOrder;
  w.state_timer = kDasherDriftFrames;

  // Without a group (list or node pool full) the dasher flies on unhit.
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionGroup, 1u, kDasherGroupKind));
  w.entry = entry.address();
  if (entry) {
    entry->context = object.address();
    entry->handler = c.Address(sym::EmptyRoutinePivotDasher);
    entry->enabled = 1;
    if (const gp<HitShape> node = LayoutCell(entry, 0)) {
      // The node gets the address of x, not a copy, so moving the dasher moves its body too. The
      // pointer is good only as long as this work area, and y has to stay directly behind x.
      node->params.position = work_address + static_cast<uint32_t>(offsetof(PivotDasherWork, x));
      node->params.flags = 1;
      node->params.extent_right = kDasherBox;
      node->params.extent_left = kDasherBox;
      node->params.extent_down = kDasherBox;
      node->params.extent_up = kDasherBox;
    }
  }

  // Such a dasher skips drift, spin and aim and leaves at once with its spawn speed and direction.
  // The second motion is cleared, so it has no fast start. This has to follow the defaults above,
  // which it partly replaces.
  if (w.start_word.get() >= kDasherDashStart) {
    w.side_direction = 0;
    w.side_speed = 0;
    w.fade_in = 0;
    w.state = kDasherDash;
    w.word_48 = kDasherDashWord;
    w.word_44 = kDasherDashWord;
  }

  const GameBlock block = GameBlock::Current(c);
  switch (block->mode.get()) {
    case 0:
      w.gauge = kDasherStartGauge;
      w.shot_word_80 = 0;
      w.shot_word_84 = 30;
      w.shot_countdown = 0;
      w.shot_reload = 2;
      w.shots = 1;
      w.shot_word_100 = 0;
      // One shot, due on the first dash update: the countdown starts at 0 and the first step takes
      // it below. The spawn word can leave the dasher without a shooting routine.
      if (w.no_mode0_shot.get() == 0) object->second_update = c.Address(sym::PivotDasherAimedShot);
      break;
    case 1:
      w.gauge = kDasherStartGauge;
      w.shot_word_80 = 0;
      w.shot_word_84 = 30;
      w.shot_countdown = 2;
      w.shot_reload = 2;
      // With no shots and no second_update set here, the dasher does not shoot in this mode.
      w.shots = 0;
      w.shot_word_100 = 4;
      break;
    case 2:
      w.shots = 1;
      w.gauge = kDasherStartGauge;
      w.shot_countdown = 2;
      if (block->fire_anywhere != 0) {
        w.shot_reload = 4;
        w.wobble = 1;
      } else {
        w.shot_reload = 6;
        w.wobble = 0;
      }
      // Picks the side of the first shot. The draw is also made when wobble is 0 and the sign
      // changes nothing, so the seed moves the same way in both cases.
      if (c.Call<uint32_t>(sym::RandomInt, 1u) == 1) w.wobble = SubWrap(0, w.wobble);
      object->second_update = c.Address(sym::PivotDasherWobbleShot);
      break;
    default:
      break;
  }
  SetClassRoutines(c, object, sym::PivotDasherUpdate, sym::PivotDasherDraw, sym::ReleaseListedEntryA);
}

// Counts a countdown down; true when it went below 0.
bool DasherCountdownExpired(be<int32_t>& countdown) {
  // Expiry is below 0, not at 0, so a reload of n gives a period of n + 1 calls: a reload of 2
  // goes 1, 0, -1 and fires on every third call. The caller does the reloading.
  countdown = SubWrap(countdown, 1);
  return countdown.get() < 0;
}

void PivotDasherBehaviour(GuestContext& c, gp<ObjectRecord> object) {
  const gp<PivotDasherWork> work = DasherOf(object);
  PivotDasherWork& w = *work;
  if (w.fade_out.get() != 0) {
    w.fade_out_level = SubWrap(w.fade_out_level, kDasherFadeStep);
    if (w.fade_out_level.get() <= 0) RemoveEscort(c, object, gp<HitEntry>(w.entry));
  }
  if (w.side_speed.get() != 0) {
    // With a spawn speed of 40 the second motion adds 36 on the first update, then 32, and is gone
    // after ten; a negative speed is cut to 0 at once.
    const int32_t s = SubWrap(w.side_speed, kDasherSideSlowing);
    w.side_speed = s <= 0 ? 0 : s;
  }
  switch (static_cast<uint32_t>(w.state.get())) {
    case kDasherDrift:
      // The timer starts at 32, so the drift ends on the 33rd update, and the spin begins on the
      // one after.
      if (DasherCountdownExpired(w.state_timer)) {
        w.speed = 0;
        w.state = kDasherSpin;
        w.state_timer = kDasherSpinFrames;
      }
      break;
    case kDasherSpin:
      // The turn below is also made on the update that ends the spin. From 12 that makes 13 turns
      // of 32, or 416 of the 512 steps.
      if (DasherCountdownExpired(w.state_timer)) w.state = kDasherAim;
      w.direction = static_cast<int32_t>(
          static_cast<uint32_t>(AddWrap(w.direction, MulWrap(kDasherSpinStep, w.spin_sense))) & kAngleMask);
      break;
    case kDasherAim: {
      // Mode 0 takes a new aim at the player on each update, so the target can move while the
      // dasher turns; the other modes use the fixed aim from the spawn.
      const uint32_t target = GameBlock::Current(c)->mode.get() != 0
                                  ? static_cast<uint32_t>(w.fixed_aim.get())
                                  : c.Call<uint32_t>(sym::AimAtTargetPlayer, object.address(), w.x.get(), w.y.get());
      w.direction = static_cast<int32_t>(
          c.Call<uint32_t>(sym::TurnAngleToward, target, static_cast<uint32_t>(w.direction.get()), kDasherAimTurn));
      // The target is masked for the comparison because a fixed aim may lie outside one turn, and
      // the dash would then never begin. Both motions get the dash speed, so the dash starts at
      // nearly double speed and the second part fades again.
      if (static_cast<uint32_t>(w.direction.get()) == (target & kAngleMask)) {
        w.side_direction = w.direction.get();
        w.word_48 = kDasherDashWord;
        w.word_44 = kDasherDashWord;
        w.side_speed = w.dash_speed.get();
        w.speed = w.dash_speed.get();
        w.state = kDasherDash;
      }
      break;
    }
    case kDasherDash:
      // Countdown and reload are both 1, so the speed grows by 1 on every second dash update.
      if (DasherCountdownExpired(w.accel_countdown)) {
        w.accel_countdown = w.accel_reload.get();
        w.speed = AddWrap(w.speed, 1);
      }
      break;
    default:
      break;
  }
}

void PivotDasherBreakUp(GuestContext& c, gp<PivotDasherWork> work) {
  const PivotDasherWork& w = *work;
  const gp<ObjectRecord> object(w.object);
  // Drawn before the spawn and whether or not it succeeds, so a full pool does not change the
  // number of draws made here.
  const int32_t d = DrawFragmentSpread(c);
  const int32_t v = EscortLayer(object);
  PlaceEscortSpawn(c, w.x, w.y);
  CreationWords& spawn = Creation(c);
  spawn.number = static_cast<uint32_t>(v);
  spawn.kind = kDasherFragmentKind;
  const gp<DelayedEffectRecord> fragment(c.Call<uint32_t>(sym::SpawnPoolObject, kDasherFragmentKind, v));
  LaunchFragment(c, fragment, w.speed, AddWrap(w.direction, 4 * d));
  if (fragment) fragment->alpha = kDasherFragmentAlpha;

  const gp<ThreePhaseCoreWork> core = LiveParentCore(w.parent, w.parent_work);
  // This also covers a missing core, which reads as timed out; the request below is read through
  // the core without another test.
  if (ParentRequestKind(core, kDasherRequest) == kPhaseTimedOut) return;
  const DefeatRequest& request = core->requests[kDasherRequest];
  // The fragment's address goes along even when the pool had none, and is then 0.
  LinkKill(c, fragment.address(), object->class_word.get(), request.hitter_word_20.get(),
         request.hitter.get(), request.hitter_word_164.get(), request.hitter_word_176.get());
  if (request.hitter_word_20.get() == 0) SpawnEscortEffect(c, w.x, w.y);
}

void PivotDasherUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<PivotDasherWork> work = DasherOf(object);
  PivotDasherWork& w = *work;
  const gp<ThreePhaseCoreWork> core = LiveParentCore(w.parent, w.parent_work);
  // The end is tested before anything moves, and the break-up comes before the removal because it
  // still reads the position, speed and direction from the work area.
  if (EscortEnds(c, core, kDasherRequest)) {
    PivotDasherBreakUp(c, work);
    RemoveEscort(c, object, gp<HitEntry>(w.entry));
    return;
  }
  // The state step comes first, so a new speed or direction already counts in this update's move.
  // The screen test comes last and judges the position after it.
  PivotDasherBehaviour(c, object);

  MoveEscort(c, w.x, w.y, w.scroll_index, w.speed, w.direction, w.side_speed, w.side_direction);
  SetOffsetPair(c, w.offset_x, w.offset_y, w.offset_length, w.offset_direction);
  KeepEscortOnScreen(c, object, w.x, w.y, gp<HitEntry>(w.entry), w.tint, w.flashes, w.gauge.get() < kDasherLowGauge);
}

// The shot countdown of the dash; true when it ran out (and is reloaded).
bool DasherShotDue(PivotDasherWork& w) {
  // Outside the dash the countdown stands still, so the first shot is timed from the start of the
  // dash and not from the spawn.
  if (w.state.get() < kDasherDash || w.shots.get() == 0) return false;
  if (!DasherCountdownExpired(w.shot_countdown)) return false;
  w.shot_countdown = w.shot_reload.get();
  return true;
}

void PivotDasherWobbleShot(GuestContext& c, gp<ObjectRecord> object) {
  PivotDasherWork& w = *DasherOf(object);
  if (!DasherShotDue(w)) return;
  const bool fast = GameBlock::Current(c)->fire_anywhere != 0;
  const int32_t speed = fast ? -36 : -40;
  // With fire_anywhere set the shots go 8 steps to one side and then 8 to the other, since the
  // sign flips after each. Otherwise Init left wobble at 0 and they go straight along the dasher's
  // direction. The shots word is not used up, so firing goes on for as long as the dash.
  const int32_t direction = AddWrap(w.direction, fast ? MulWrap(8, w.wobble) : w.wobble.get());
  c.Call(sym::FireEnemyBulletChecked, object.address(), kDasherWobbleKind, w.x.get(), w.y.get(),
         static_cast<uint32_t>(speed), static_cast<uint32_t>(direction), 0xFFFFFFFFu);
  w.wobble = SubWrap(0, w.wobble);
}

void PivotDasherAimedShot(GuestContext& c, gp<ObjectRecord> object) {
  PivotDasherWork& w = *DasherOf(object);
  if (!DasherShotDue(w)) return;
  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object.address(), w.x.get(), w.y.get());
  if (!Build().player_state_fire_rules) {
    // Only the no-fire word holds the shot back, at any height.
    c.Call(sym::FireEnemyBulletNoHeight, object.address(), kDasherAimedKind, w.x.get(), w.y.get(),
           static_cast<uint32_t>(kDasherAimedSpeed), aim, 0u);
  } else if (GameBlock::Current(c)->fire_anywhere != 0) {
    c.Call(sym::FireEnemyBulletChecked, object.address(), kDasherAimedKind, w.x.get(), w.y.get(),
           static_cast<uint32_t>(kDasherAimedSpeed), aim, 0u);
  }
  // The shot is used up even when the branch above fired nothing, so the dasher does not try again
  // later. The floor of 0 keeps the word from turning into a nonzero enable.
  const int32_t left = SubWrap(w.shots, 1);
  w.shots = left < 0 ? 0 : left;
}

// An entry of the module's direction table: the sprite offset and the flip
// bits of one of 64 directions.
struct DasherDirectionEntry {
  be<uint16_t> sprite;
  be<uint16_t> flip;
};
XRT_CHECK_SIZE(DasherDirectionEntry, 4);

struct DasherLayer {
  uint32_t layer;
  // A row without its own colour is flagged with no colour argument. A row that has one but gives
  // 0 takes the work area's tint, so the hit flash and the red blink show on the last two rows
  // only.
  bool own_colour;  // else the tint
  uint32_t colour;
  bool raised;  // the fade level raised by 32
  uint32_t pattern;
};
constexpr DasherLayer kDasherLayers[] = {
    {211, true, kDasherGlowColour, true, kAdditivePattern},
    {211, false, 0, false, kAdditivePattern},
    {210, true, 0, true, kAdditivePatternB},
    {218, true, 0, true, kAdditivePattern},
};

void PivotDasherDraw(GuestContext& c, gp<ObjectRecord> object) {
  PivotDasherWork& w = *DasherOf(object);
  // The level climbs 12 a draw and is held at 160, which the 14th draw reaches. It also climbs
  // while the dasher is hidden, as this comes before that test.
  const int32_t level = AddWrap(w.fade_in, kDasherFadeInStep);
  w.fade_in = level > kDasherFullFadeIn ? kDasherFullFadeIn : level;
  if (w.hidden.get() != 0) return;
  const uint32_t a = static_cast<uint32_t>(w.fade_in.get()) & 0xFF;
  // Adding 4 rounds to the nearest of 64 directions of 8 steps each: 100 gives 13, and 508 gives
  // 64, which the mask wraps to 0.
  const uint32_t k = static_cast<uint32_t>(AddWrap(w.direction, 4) >> 3) & 63;
  const DasherDirectionEntry look = gp<DasherDirectionEntry>(c.Address(sym::DirectionFrames))[k];
  const uint32_t id = look.sprite.get() + kDasherSprite;
  const uint32_t f = look.flip.get();
  for (const DasherLayer& l : kDasherLayers) {
    // The level is at most 160, so the raised one ends at 192 and the mask cuts nothing off.
    const uint32_t fade = l.raised ? (a + 32) & 0xFF : a;
    // The fade lands in bits 8 to 15 and the flip bits start at bit 26. A fade of 192 with flip 1
    // gives 0x0400C000 before the pattern is added.
    const uint32_t mode = ((fade | f << 18) << 8) | l.pattern;
    const gp<SpriteCommand> sprite = DrawSprite(c, id, w.x, w.y, l.layer);
    if (!l.own_colour) {
      FlagSprite(c, sprite, mode);
    } else {
      FlagSprite(c, sprite, mode, l.colour != 0 ? l.colour : w.tint.get());
    }
  }
}

// ---- [release family] --------------------------------------------------------

void ReleaseListedEntryA(GuestContext& c, gp<ObjectRecord> object) {
  ReleaseListedEntryAt(c, object, kDasherEntryOffset);
}
void ReleaseListedEntryB(GuestContext& c, gp<ObjectRecord> object) { ReleaseListedEntryAt(c, object, kPodEntryOffset); }
void ReleaseListedEntryC(GuestContext& c, gp<ObjectRecord> object) {
  ReleaseListedEntryAt(c, object, kFlyerEntryOffset);
}
// Unlike the release routines, these end the object itself: its body is switched off and the
// object enlisted, but the entry is not retired.
void RemoveWithEntryA(GuestContext& c, gp<ObjectRecord> object) {
  RemoveEscort(c, object, EscortEntry(object, kDasherEntryOffset));
}
void RemoveWithEntryB(GuestContext& c, gp<ObjectRecord> object) {
  RemoveEscort(c, object, EscortEntry(object, kPodEntryOffset));
}
void RemoveWithEntryC(GuestContext& c, gp<ObjectRecord> object) {
  RemoveEscort(c, object, EscortEntry(object, kFlyerEntryOffset));
}

}  // namespace

XRT_GUEST_ROUTINE(sym::PivotDasherInit, PivotDasherInit);
XRT_GUEST_ROUTINE(sym::PivotDasherUpdate, PivotDasherUpdate);
XRT_GUEST_ROUTINE(sym::PivotDasherDraw, PivotDasherDraw);
// The common build's zigzag shooter fires with its own motion.
ORVANE_ROUTINE_VERSIONS(sym::PivotDasherWobbleShot, &BuildDescriptor::formation_motions, &PivotDasherWobbleShot,
                        &ZigzagShotMotion, &ZigzagShotMotion);
XRT_GUEST_ROUTINE(sym::PivotDasherAimedShot, PivotDasherAimedShot);
XRT_GUEST_ROUTINE(sym::PivotDasherBehaviour, PivotDasherBehaviour);
XRT_GUEST_ROUTINE(sym::PivotDasherBreakUp, PivotDasherBreakUp);
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryA, ReleaseListedEntryA);
// The twins are further symbols bound to the same function, so a change to ReleaseListedEntryA
// reaches whatever uses any of the three.
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryATwin1, ReleaseListedEntryA);
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryATwin2, ReleaseListedEntryA);
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryB, ReleaseListedEntryB);
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryC, ReleaseListedEntryC);
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryCTwin1, ReleaseListedEntryC);
XRT_GUEST_ROUTINE(sym::RemoveWithEntryA, RemoveWithEntryA);
XRT_GUEST_ROUTINE(sym::RemoveWithEntryB, RemoveWithEntryB);
XRT_GUEST_ROUTINE(sym::RemoveWithEntryC, RemoveWithEntryC);

}  // namespace orvane::module
