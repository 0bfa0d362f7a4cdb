// The large swaying enemy's set-up (with its suppression once met), its
// flames, script motion, frame update and drawing.
#include "generated/module/enemies/class_l.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/large_enemy_steps.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// Sets up, moves and draws one large enemy whose state lives in a UnitLWork block reached through
// the object's work address. Init takes that block and a hit entry, fills the starting values,
// starts the script, attaches two flames and installs the play mode's attack as the second update.
// The script then supplies angle and speed through its event routine, and update turns them into
// movement, sway, aiming and the tint that drawing reads. An encounter flag links separate spawns:
// update raises it, and init may refuse to start because of it.
constexpr int32_t kUnitLHitPoints = 832;
constexpr int32_t kUnitLDepth = 130;
// A quarter of the 832 starting points. Update's test is strict, so the low state begins at 207.
constexpr int32_t kUnitLLowHitPoints = 208;
constexpr int32_t kUnitLProtection = 48;
constexpr uint32_t kUnitLSpecialPhase = 2;
// Phases run 512 to a turn. Entries 4 and 5 match, as do 6 and 7, and so do their gains, so each
// mirrored pair moves alike and drawing makes one side lag by reading an older state.
constexpr int32_t kUnitLStartPhases[UnitLWork::kSways] = {256, 288, 332, 376, 420, 420, 376, 376};
constexpr int32_t kUnitLBobGains[UnitLWork::kSways] = {0, 52, 51, 50, 48, 48, 48, 48};
constexpr int32_t kUnitLGunDx = 30 * kUnit, kUnitLGunDy = kUnit, kUnitLTurretDy = 16 * kUnit;

// The parameter block of an attachment.
struct UnitLFlameParams {
  be<uint32_t> kind;
  be<uint32_t> follow;  // the (x, y) pair followed
  be<int32_t> offset_x, offset_y;
  be<int32_t> depth;
  be<uint32_t> word_20;
  be<uint32_t> angle_word;  // the word whose value turns the flame
  be<uint32_t> angle;
  be<uint32_t> word_32;
};
XRT_CHECK_SIZE(UnitLFlameParams, 36);

gp<UnitLWork> UnitLWorkOf(gp<ObjectRecord> object) { return gp<UnitLWork>(object->work_address); }

int32_t UnitLDepth(gp<ObjectRecord> object) { return AddWrap(object->draw_order, object->draw_order_offset); }

// The per-mode numbers of the attack: volleys, stream shots, the mode word,
// the first volley's and stream's waits and the encounter countdown.
struct UnitLSetUp {
  // These are starting values for counters, not totals. The mode 1 attack in class_l_attacks.cpp
  // ends its volleys below zero, so 3 gives four volleys, while mode 0 ends at zero and its 1
  // gives one.
  int32_t volleys, streams, mode_word;
  bool level_waits;  // the waits come from the level
  int32_t volley_wait, stream_wait;
  int32_t encounter;
};
// Rows 0 to 2 are indexed by the mode itself and must stay first and in order; UnitLModeSetUp
// picks rows 3 and 4 by number.
constexpr UnitLSetUp kUnitLSetUps[] = {
    {1, 2, 4, true, 0, 0, 112},     {3, 4, 3, true, 0, 0, 256},
    {5, 6, 3, true, 0, 0, 256},      // mode 2, the player-state byte set
    {3, 4, 5, false, 128, 16, 256},  // mode 2, the byte clear
    {5, 4, 3, true, 0, 0, 256},      // mode 2 of the fixed-volley builds
};

void UnitLApplySetUp(UnitLWork& w, const UnitLSetUp& s, uint32_t level) {
  // Each left counter starts equal to its reload. The stream attack depends on this, since
  // equality is how it recognises the first shot.
  w.volleys_reload = s.volleys;
  w.volleys_left = s.volleys;
  w.stream_reload = s.streams;
  w.stream_left = s.streams;
  w.mode_word = s.mode_word;
  // A higher level shortens the waits: level 128 gives 74 - 32 = 42 here and 16 - 2 = 14 for the
  // stream.
  w.volley_countdown = s.level_waits ? SubWrap(74, static_cast<int32_t>((level >> 2) & 0x0FFFFFFF)) : s.volley_wait;
  w.stream_countdown = s.level_waits ? SubWrap(16, static_cast<int32_t>(level >> 6)) : s.stream_wait;
  w.encounter_countdown = s.encounter;
}

// The builds whose every mode takes its streams and waits from the level.
void UnitLLevelSetUp(UnitLWork& w, uint32_t mode, uint32_t level) {
  w.stream_countdown = SubWrap(16, static_cast<int32_t>(level >> 6));
  w.mode_word = SubWrap(4, static_cast<int32_t>(level >> 7));
  w.stream_reload = 1;
  w.stream_left = 1;
  // The arrays below have three entries. A higher mode keeps the stream count of 1 and leaves the
  // volley and encounter words untouched.
  if (mode > 2) return;
  const int32_t volleys[] = {1, 3, 5}, streams[] = {2, 4, 6}, encounters[] = {112, 256, 256};
  w.volleys_reload = volleys[mode];
  w.volleys_left = volleys[mode];
  w.stream_reload = streams[mode];
  w.stream_left = streams[mode];
  w.volley_countdown = SubWrap(74, static_cast<int32_t>((level >> 2) & 0x0FFFFFFF));
  w.encounter_countdown = encounters[mode];
}

void UnitLModeSetUp(const GuestContext& c, gp<ObjectRecord> object, UnitLWork& w) {
  const uint32_t mode = GameBlock::Current(c)->mode.get();
  const bool b = GameBlock::Current(c)->fire_anywhere != 0;
  const uint32_t level = Word(c, sym::StageLevelWord);
  // Mode 0's attack is the default, so a mode above 2 still gets a valid second update.
  object->second_update = c.Address(sym::UnitLAttackMode0);
  w.mode = mode;
  const CodeSymbol attacks[] = {sym::UnitLAttackMode0, sym::UnitLAttackMode1, sym::UnitLAttackMode2};
  if (mode < 3) object->second_update = c.Address(attacks[mode]);
  const UnitLSetUpVersion version = Build().unit_l_set_up;
  if (version == UnitLSetUpVersion::kLevelStreams) {
    UnitLLevelSetUp(w, mode, level);
    return;
  }
  if (mode > 2) return;
  // Mode 2 splits by build: the fixed-volley builds take row 4, the base build takes row 3 while
  // the player-state byte is clear, and otherwise row 2 stands. The byte is sampled once here,
  // though the attack reads it again on each call.
  uint32_t row = mode;
  if (mode == 2) {
    if (version == UnitLSetUpVersion::kMode2Fixed) {
      row = 4;
    } else if (version == UnitLSetUpVersion::kBase && !b) {
      row = 3;
    }
  }
  UnitLApplySetUp(w, kUnitLSetUps[row], level);
}

// Hangs two flames 28 pixels either side of the enemy and 16 pixels along y, with angles 24 to
// each side of 256. They get the addresses of the position and angle words, so update never has to
// move them; the depth is read once, here.
void UnitLAttachFlames(GuestContext& c, gp<ObjectRecord> object) {
  struct Flame {
    int32_t dx;
    uint32_t angle;
  };
  constexpr Flame kFlames[] = {{-28 * kUnit, 232}, {28 * kUnit, 280}};
  const uint32_t work = object->work_address.get();
  StackFrame frame(c.ctx, c.base, sizeof(UnitLFlameParams));
  const gp<UnitLFlameParams> p = frame.Alloc<UnitLFlameParams>();
  for (const Flame& f : kFlames) {
    p->kind = 0;
    p->follow = work + static_cast<uint32_t>(offsetof(UnitLWork, x));
    p->offset_x = f.dx;
    p->offset_y = 16 * kUnit;
    p->depth = UnitLDepth(object);
    p->word_20 = 0;
    p->angle_word = work + static_cast<uint32_t>(offsetof(UnitLWork, angle));
    p->angle = f.angle;
    p->word_32 = 0;
    c.Call<uint32_t>(sym::AddObjectAttachment, object, p);
  }
}

void UnitLInit(GuestContext& c, gp<ObjectRecord> object) {
  const GameBlock block = GameBlock::Current(c);
  // Two cases suppress the enemy before anything is allocated: the special phase on stage 0, and a
  // spawn with a non-zero spawn_word_b after an earlier enemy has raised the encounter flag.
  if ((block->stage == 0 && Word(c, sym::SpecialPhaseWord) == kUnitLSpecialPhase) ||
      (object->spawn_word_b != 0 && Word(c, sym::UnitLEncounterFlag) != 0)) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  // Without room in the heap, or without a hit entry, the enemy leaves at
  // once.
  const gp<UnitLWork> work(TakeWorkOrLeave(c, object, UnitLWork::kSize, kUntaggedWorkBlocks));
  if (!work) return;
  UnitLWork& w = *work;
  w.owner = object.address();
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 2u, 0u));
  w.hit_entry = entry.address();
  if (!entry) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  entry->handler = c.Address(sym::UnitLHit);
  // This comes back as the work argument of UnitLHit, which then finds the object through the
  // owner word.
  entry->context = work.address();
  entry->enabled = 1;
  struct Box {
    int32_t right, left, down, up;
    int32_t offset_y;
  };
  constexpr Box kBoxes[] = {{32, 32, 32, 20, 0}, {12, 12, 8, 8, -20 * kUnit}};
  for (uint32_t i = 0; i < std::size(kBoxes); ++i) {
    const gp<HitShape> box = LayoutCell(entry, i);
    if (!box) break;
    box->params.flags = 1;
    box->params.extent_right = kBoxes[i].right;
    box->params.extent_left = kBoxes[i].left;
    box->params.extent_down = kBoxes[i].down;
    box->params.extent_up = kBoxes[i].up;
    if (kBoxes[i].offset_y != 0) box->params.offset_word_y = static_cast<uint32_t>(kBoxes[i].offset_y);
    box->params.position = work.address() + static_cast<uint32_t>(offsetof(UnitLWork, x));
  }

  // 832 hit points in every library. The description of the common build's
  // attack and hit routines gives that build's init 1 hit point (the first
  // hit after the protection would destroy the enemy); the description of
  // this init gives every other library the base init with other mode rows
  // only, and that holds.
  w.hit_points = kUnitLHitPoints;
  // Must precede UnitLAttachFlames, which computes the flames' depth from it.
  object->draw_order = kUnitLDepth;
  w.x = object->x.get();
  w.y = object->y.get();
  // The script's event routine writes angle and speed into the work block and switches the hit
  // entry, so both must be in place before the script starts.
  StartScriptNow(c, object, sym::UnitLScriptEvent);

  // A frame lasts one update more than its reload: part A steps every 4 updates and loops in 40,
  // part B every 3 and loops in 42. Part B first waits out its 61, so it leaves frame 7 on the
  // 62nd update.
  w.a_reload = 3;
  w.b_timer = 61;
  w.b_reload = 2;
  w.b_frame = 7;
  w.layer = 2;
  w.protection = kUnitLProtection;
  w.gun_timer = 1;
  w.gun_reload = 1;
  w.gun_angles[0] = 256;
  w.gun_angles[1] = 256;
  w.turret_angle = 256;
  // Fills the whole trail with the starting position, so a reader of an old entry gets a real
  // point before 48 updates have passed.
  for (auto& pair : w.history) {
    pair[0] = w.x.get();
    pair[1] = w.y.get();
  }
  for (uint32_t g = 0; g < UnitLWork::kSways; ++g) w.sways[g].states[0].phase = kUnitLStartPhases[g];
  UnitLAttachFlames(c, object);
  UnitLModeSetUp(c, object, w);
  SetClassRoutines(c, object, sym::UnitLUpdate, sym::UnitLDraw, sym::UnitGRelease);
}

uint32_t UnitLScriptEvent(GuestContext&, uint32_t event, int32_t speed, int32_t angle, uint32_t,
                          gp<ObjectRecord> object) {
  // Every event sets the course. Events 4 and 5 also switch the hit entry on and off, so the
  // script decides when the enemy can be hit.
  UnitLWork& w = *UnitLWorkOf(object);
  SetCourseOfFrame(w.angle, w.speed, static_cast<uint32_t>(speed), static_cast<uint32_t>(angle));
  if (event == 4) SetEntryActive(gp<HitEntry>(w.hit_entry), 1);
  if (event == 5) SetEntryActive(gp<HitEntry>(w.hit_entry), 0);
  return 1;
}

// A frame counter that steps `frame` each time `timer` runs out, wrapping
// at `frames`.
void UnitLStepFrames(be<int32_t>& timer, int32_t reload, be<int32_t>& frame, int32_t frames) {
  timer = SubWrap(timer, 1);
  if (timer >= 0) return;
  timer = reload;
  frame = frame + 1 >= frames ? 0 : frame + 1;
}

// The order matters: the position is final only after the sway step, and the field test, aiming
// and guns use that final position. Leaving the field returns early, before the aiming and timers.
void UnitLUpdate(GuestContext& c, gp<ObjectRecord> object) {
  UnitLWork& w = *UnitLWorkOf(object);
  const GameBlock block = GameBlock::Current(c);
  w.colour = FrameTint(c, gp<HitEntry>(w.hit_entry), w.hit_count, w.hit_points < kUnitLLowHitPoints);

  const CourseStep step = StepAlong(c, w.angle, w.speed);
  w.x = AddWrap(w.x, step.x);
  w.y = AddWrap(w.y, step.y);
  const int32_t scroll = ModulePaused(c) ? 0 : block.layer_step(w.layer.get()).get();
  w.x = AddWrap(w.x, scroll);
  // Runs from the oldest entry down so none is overwritten before it is copied. Old x values take
  // this frame's scroll too, which keeps the trail fixed to the layer rather than the screen.
  for (uint32_t k = UnitLWork::kHistory - 1; k > 0; --k) {
    w.history[k][0] = AddWrap(w.history[k - 1][0], scroll);
    w.history[k][1] = w.history[k - 1][1].get();
  }
  w.history[0][0] = w.x.get();
  w.history[0][1] = w.y.get();

  for (UnitLSwayHistory& g : w.sways) {
    // Ages the states before state 0 advances, so state 1 holds exactly what the last frame had.
    for (uint32_t k = UnitLSwayHistory::kStates - 1; k > 0; --k) g.states[k] = g.states[k - 1];
  }
  UnitLSway& body = w.sways[0].states[0];
  body.phase = static_cast<int32_t>(static_cast<uint32_t>(AddWrap(body.phase, 1)) & kAngleMask);
  // Adding 128, a quarter turn, makes the sine a cosine. The result is summed into an accumulator,
  // so the body's value rises and falls smoothly over 512 updates.
  body.a = AddWrap(body.a, MulWrap(Sine(c, static_cast<uint32_t>(body.phase.get()) + 128), 4));
  for (uint32_t g = 1; g < UnitLWork::kSways; ++g) {
    UnitLSway& s = w.sways[g].states[0];
    // At 12 a frame a part completes a cycle in about 43 updates; the mask wraps 508 + 12 to 8.
    s.phase = static_cast<int32_t>(static_cast<uint32_t>(AddWrap(s.phase, 12)) & kAngleMask);
    s.b = AddWrap(s.b, MulWrap(Sine(c, static_cast<uint32_t>(s.phase.get()) + 128), kUnitLBobGains[g]));
  }
  // The accumulator acts as a sideways speed, added to x on each update. It comes after the
  // history write, so the newest trail entry lacks this frame's sway.
  w.x = AddWrap(w.x, body.a / 80);

  const int32_t sx = AddWrap(w.x, block.layer_x_offset(StartLayer(object)));
  if (TouchesField(sx, w.y, 32, 32)) {
    // Until this is set the enemy may be outside the field, which lets it spawn there and travel
    // in without being removed.
    w.visited = 1;
  } else if (w.visited != 0) {
    SetEntryActive(gp<HitEntry>(w.hit_entry), 0);
    c.Call(sym::EnlistObject, object);
    if (w.encounter_countdown == 0) Word(c, sym::UnitLEncounterFlag) = 1;
    return;
  }

  const auto aim =
      static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.x.get(), SubWrap(w.y, kUnitLTurretDy)));
  // The aim is clamped before turning, so a target at 100 turns the turret toward 192 and no
  // further, matching the range of its sprites.
  w.turret_angle = TurnAngle(static_cast<uint32_t>(std::clamp(aim, 192, 320)), w.turret_angle, 2);
  UnitLStepFrames(w.a_timer, w.a_reload, w.a_frame, 10);
  UnitLStepFrames(w.b_timer, w.b_reload, w.b_frame, 14);
  if (w.protection != 0) w.protection = SubWrap(w.protection, 1);

  // With a reload of 1 the guns re-aim every second update. A volley sets the hold, so the shots
  // of one set share the same two angles.
  if (w.gun_hold == 0) {
    w.gun_timer = SubWrap(w.gun_timer, 1);
    if (w.gun_timer < 0) {
      w.gun_timer = w.gun_reload.get();
      const int32_t y = SubWrap(w.y, kUnitLGunDy);
      const uint32_t l = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, SubWrap(w.x, kUnitLGunDx), y);
      w.gun_angles[0] = TurnAngle(l, w.gun_angles[0], 8);
      const uint32_t r = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, AddWrap(w.x, kUnitLGunDx), y);
      w.gun_angles[1] = TurnAngle(r, w.gun_angles[1], 8);
    }
  }
  // The flag goes up while the countdown runs, so a later conditional spawn is refused even while
  // this enemy lives. Once it is 0, leaving the field or dying raises the flag instead.
  if (w.encounter_countdown != 0) {
    w.encounter_countdown = SubWrap(w.encounter_countdown, 1);
    Word(c, sym::UnitLEncounterFlag) = 1;
  }
}

// ---- drawing ----------------------------------------------------------------

// A part's pose for its frame: the pose number (added to the part's first
// sprite) and the pose's offset in pixels.
struct UnitLPose {
  uint32_t pose;
  int32_t dx, dy;
};
UnitLPose UnitLPoseOf(const GuestContext& c, DataSymbol poses, DataSymbol offsets, int32_t frame) {
  // The frame selects a pose and the pose selects a byte pair, so frames can share a pose: pose 3
  // reads offset bytes 6 and 7.
  const int8_t p = gp<int8_t>(c.Address(poses))[static_cast<uint32_t>(frame)];
  const gp<int8_t> pair = gp<int8_t>(c.Address(offsets)) + 2 * static_cast<int32_t>(p);
  return {static_cast<uint32_t>(static_cast<int32_t>(p)), pair[0u], pair[1u]};
}

void UnitLDraw(GuestContext& c, gp<ObjectRecord> object) {
  const UnitLWork& w = *UnitLWorkOf(object);
  const int32_t d = UnitLDepth(object);
  const int32_t x = w.x, y = w.y;
  const auto px = [](int32_t pixels) { return pixels * kUnit; };
  const auto draw = [&](uint32_t id, int32_t at_x, int32_t at_y, int32_t depth) {
    const gp<SpriteCommand> s = DrawSprite(c, BuildSpriteId(id), at_x, at_y, static_cast<uint32_t>(depth));
    if (s) s->colour = w.colour.get();
    return s;
  };
  const auto state = [&](uint32_t g, uint32_t k) -> const UnitLSway& { return w.sways[g].states[k]; };

  // Drawn directly rather than through the helper, so the shadow does not take the hit tint.
  FlagSprite(
      c,
      DrawSprite(c, BuildSpriteId(10308), AddWrap(x, px(24)), SubWrap(y, px(88)), static_cast<uint32_t>(SubWrap(d, 1))),
      kShadowPattern);

  const int32_t a_frame = w.a_frame;
  const UnitLSway& s4 = state(4, 0);
  UnitLPose pose = UnitLPoseOf(c, sym::UnitLPartAPoses, sym::UnitLPartAOffsets, a_frame);
  draw(10275 + pose.pose, SubWrap(AddWrap(x, px(pose.dx - 12)), s4.a / 10),
       AddWrap(AddWrap(y, px(pose.dy + 20)), s4.b / 10), d);
  const int32_t a_next = a_frame + 1 >= 10 ? 0 : a_frame + 1;
  // The right half is one animation frame ahead but uses a sway state two frames old, 24 phase
  // units behind the left. Its dx is negated for the mirror: a dx of 5 puts the halves at -7 and
  // +7.
  const UnitLSway& s5 = state(5, 2);
  pose = UnitLPoseOf(c, sym::UnitLPartAPoses, sym::UnitLPartAOffsets, a_next);
  MirrorSprite(draw(10275 + pose.pose, AddWrap(AddWrap(x, px(12 - pose.dx)), s5.a / 10),
                    AddWrap(AddWrap(y, px(pose.dy + 20)), s5.b / 10), d),
               1);

  const UnitLSway& s3 = state(3, 0);
  draw(10281, AddWrap(x, s3.a / 10), AddWrap(AddWrap(y, s3.b / 10), px(8)), d);

  const int32_t b_frame = w.b_frame;
  // This side reads a state four frames old and its partner one two frames old, so both trail the
  // body and differ by 24 phase units.
  const UnitLSway& s6 = state(6, 4);
  pose = UnitLPoseOf(c, sym::UnitLPartBPoses, sym::UnitLPartBOffsets, b_frame);
  MirrorSprite(draw(10283 + pose.pose, SubWrap(SubWrap(x, s6.a / 10), px(pose.dx + 24)),
                    AddWrap(AddWrap(y, s6.b / 10), px(pose.dy + 8)), d),
               1);
  const int32_t b_next = b_frame + 1 >= 14 ? 0 : b_frame + 1;
  const UnitLSway& s7 = state(7, 2);
  pose = UnitLPoseOf(c, sym::UnitLPartBPoses, sym::UnitLPartBOffsets, b_next);
  draw(10283 + pose.pose, AddWrap(AddWrap(x, s7.a / 10), px(pose.dx + 24)),
       AddWrap(AddWrap(y, s7.b / 10), px(pose.dy + 8)), d);

  const UnitLSway& s2 = state(2, 0);
  draw(10282, AddWrap(x, s2.a / 10), AddWrap(y, s2.b / 10), d);

  const UnitLSway& s1 = state(1, 0);
  // Clamping again bounds the sprite index at 0 to 16: angle 192 draws 10291, 256 draws 10299 and
  // 320 draws 10307.
  const auto a = static_cast<int32_t>(std::clamp(w.turret_angle.get() & kAngleMask, 192u, 320u));
  draw(10291 + static_cast<uint32_t>((a - 192) / 8), AddWrap(x, s1.a / 10), SubWrap(AddWrap(y, s1.b / 10), px(8)), d);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::UnitLInit, UnitLInit);
XRT_GUEST_ROUTINE(sym::UnitLAttachFlames, UnitLAttachFlames);
XRT_GUEST_ROUTINE(sym::UnitLScriptEvent, UnitLScriptEvent);
XRT_GUEST_ROUTINE(sym::UnitLUpdate, UnitLUpdate);
XRT_GUEST_ROUTINE(sym::UnitLDraw, UnitLDraw);

}  // namespace orvane::module
