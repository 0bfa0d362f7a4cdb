// The large mirrored enemy 41E's update and body drawing: the script's
// course and the plane's scroll, the trail of its last positions, the sway
// of its thirteen body parts, the hit flash and damage blink, the field it
// leaves by, the three aim angles it keeps turned toward the player, and
// the fifteen sprites its body is drawn from.
//
// Index:
//   [update]   tint, motion, trail, sway, field, aim, frame counters
//   [drawing]  the shadow, the mirrored pairs and the centre parts

#include <cstdint>

#include "generated/module/enemies/enemy_41e.h"
#include "generated/module/enemies/large_enemy_steps.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [update] --------------------------------------------------------------

// The damage blink starts below 208 hit points.
constexpr int32_t kEnemy41EBlinkBelow = 208;

// The sway of each body part per phase step: its x offset moves by kx
// sines, its y offset by ky cosines of the new phase. The mirrored pairs
// sway x apart.
struct Enemy41ESway {
  int32_t kx, ky;
};
constexpr Enemy41ESway kEnemy41ESway[Enemy41EWork::kParts] = {
    {0, 16},  {-7, 28}, {7, 28},   {-7, 28}, {7, 28},   {0, 52},  {0, 52},
    {-8, 32}, {8, 32},  {-13, 52}, {13, 52}, {-13, 52}, {13, 52},
};
constexpr uint32_t kEnemy41EPhaseStep = 8;

// The unit is in the field while a body 32 pixels each way from its
// centre, x moved by the plane's offset, touches it.
constexpr int32_t kEnemy41EReach = 32;

bool Enemy41EInField(const GuestContext& c, const Enemy41EWork& w) {
  const int32_t x = AddWrap(w.head.x.get(), GameBlock::Current(c).layer_x_offset(w.layer).get());
  return TouchesField(x, w.head.y, kEnemy41EReach, kEnemy41EReach);
}

uint32_t Enemy41EAim(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y) & kAngleMask;
}

// A countdown that reloads its period as it runs out, stepping each
// counter round 0 to `count` - 1.
void Enemy41EStepFrames(be<int32_t>& delay, int32_t period, be<int32_t> (&frames)[Enemy41EWork::kFrameCounters],
                        int32_t count) {
  delay = SubWrap(delay, 1);
  if (delay >= 0) return;
  delay = period;
  for (be<int32_t>& f : frames) {
    f = AddWrap(f, 1);
    if (f == count) f = 0;
  }
}

void Enemy41EUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy41EWork> work = Enemy41EWorkOf(object);
  Enemy41EWork& w = *work;

  w.colour = FrameTint(c, gp<HitEntry>(w.hit_target), w.hit_count, w.strength < kEnemy41EBlinkBelow);

  const CourseStep step = StepAlong(c, w.direction, w.speed);
  const int32_t drift = ModulePaused(c) ? 0 : GameBlock::Current(c).layer_step(w.layer).get();
  w.head.x = AddWrap(AddWrap(w.head.x.get(), step.x), drift);
  w.head.y = AddWrap(w.head.y.get(), step.y);

  // The trail drifts with the plane.
  for (uint32_t i = Enemy41EWork::kTrail - 1; i > 0; --i) {
    w.trail[i][0] = AddWrap(w.trail[i - 1][0].get(), drift);
    w.trail[i][1] = w.trail[i - 1][1].get();
  }
  w.trail[0][0] = w.head.x.get();
  w.trail[0][1] = w.head.y.get();

  for (uint32_t k = 0; k < Enemy41EWork::kParts; ++k) {
    Enemy41EPartState* states = w.parts[k].states;
    for (uint32_t j = Enemy41EPart::kStates - 1; j > 0; --j) states[j] = states[j - 1];
    Enemy41EPartState& live = states[0];
    live.phase = (live.phase.get() + kEnemy41EPhaseStep) & kAngleMask;
    const int32_t sn = Sine(c, live.phase), cs = Sine(c, live.phase + 128);
    live.offset_x = AddWrap(live.offset_x.get(), MulWrap(kEnemy41ESway[k].kx, sn));
    live.offset_y = AddWrap(live.offset_y.get(), MulWrap(kEnemy41ESway[k].ky, cs));
  }

  // Once seen, leaving the field removes the unit; one that never came in
  // stays.
  if (Enemy41EInField(c, w)) {
    w.seen = 1;
  } else if (w.seen != 0) {
    gp<HitEntry>(w.hit_target)->enabled = 0;
    c.Call(sym::EnlistObject, object);
    return;
  }

  const int32_t x = w.head.x, y = w.head.y;
  w.facing = TurnAngle(Enemy41EAim(c, object, x, SubWrap(y, 16 * kUnit)), w.facing, 2);

  Enemy41EStepFrames(w.slow_delay, w.slow_period, w.slow_frames, 10);
  Enemy41EStepFrames(w.fast_delay, w.fast_period, w.fast_frames, 14);

  if (w.shield != 0) w.shield = SubWrap(w.shield, 1);

  if (w.side_aim_gate == 0) {
    w.side_aim_delay = SubWrap(w.side_aim_delay, 1);
    if (w.side_aim_delay < 0) {
      w.side_aim_delay = w.side_aim_period.get();
      constexpr int32_t kSideX = 30 * kUnit, kSideRise = kUnit;
      const uint32_t left = Enemy41EAim(c, object, SubWrap(x, kSideX), SubWrap(y, kSideRise));
      w.side_aim[0] = TurnAngle(left, w.side_aim[0], 8);
      const uint32_t right = Enemy41EAim(c, object, AddWrap(x, kSideX), SubWrap(y, kSideRise));
      w.side_aim[1] = TurnAngle(right, w.side_aim[1], 8);
    }
  }
}

// ---- [drawing] -------------------------------------------------------------

// Where a part's frame comes from: a slow or fast frame counter through
// its frame table, one of the three part frame words, or none.
enum class Enemy41EFrame : uint8_t { kNone, kSlow, kFast, kWord };

// One drawn part: its first sprite (the frame is added), its frame, the
// body part whose offsets move it (x too, or y only), its frame's offset
// table, its own offset, and whether it is the mirrored half of a pair
// (flipped, its frame's x offset taken the other way).
struct Enemy41EPartDraw {
  uint32_t sprite;
  Enemy41EFrame frame;
  uint8_t frame_index;
  uint8_t part;
  bool moves_x;
  DataSymbol offsets;  // unused without a frame
  int32_t dx, dy;
  bool mirrored;
};
constexpr Enemy41EPartDraw kEnemy41EPartDraws[] = {
    {13180, Enemy41EFrame::kSlow, 2, 3, true, sym::Enemy41EOffsetsP1, -12 * kUnit, 24 * kUnit, false},
    {13180, Enemy41EFrame::kSlow, 3, 4, true, sym::Enemy41EOffsetsP1, 12 * kUnit, 24 * kUnit, true},
    {13174, Enemy41EFrame::kSlow, 0, 1, true, sym::Enemy41EOffsetsP2, -16 * kUnit, 0, false},
    {13174, Enemy41EFrame::kSlow, 1, 2, true, sym::Enemy41EOffsetsP2, 16 * kUnit, 0, true},
    {13155, Enemy41EFrame::kWord, 0, 7, true, sym::Enemy41EOffsetsP5, -16 * kUnit, -16 * kUnit, false},
    {13155, Enemy41EFrame::kWord, 1, 8, true, sym::Enemy41EOffsetsP5, 16 * kUnit, -16 * kUnit, true},
    {13172, Enemy41EFrame::kNone, 0, 6, false, {}, 0, 16 * kUnit, false},
    {13171, Enemy41EFrame::kNone, 0, 5, false, {}, 0, 0, false},
    {13163, Enemy41EFrame::kWord, 2, 5, false, sym::Enemy41EOffsetsP6, 0, 8 * kUnit, false},
    {13194, Enemy41EFrame::kFast, 2, 11, true, sym::Enemy41EOffsetsP3, -32 * kUnit, 16 * kUnit, false},
    {13194, Enemy41EFrame::kFast, 3, 12, true, sym::Enemy41EOffsetsP3, 32 * kUnit, 16 * kUnit, true},
    {13186, Enemy41EFrame::kFast, 0, 9, true, sym::Enemy41EOffsetsP4, -20 * kUnit, 16 * kUnit, false},
    {13186, Enemy41EFrame::kFast, 1, 10, true, sym::Enemy41EOffsetsP4, 20 * kUnit, 16 * kUnit, true},
};

int32_t Enemy41EFrameOf(GuestContext& c, const Enemy41EWork& w, const Enemy41EPartDraw& d) {
  const auto table_entry = [&](DataSymbol table, int32_t i) {
    return static_cast<int32_t>(static_cast<int8_t>(*HostOf(c.Address(table) + static_cast<uint32_t>(i))));
  };
  switch (d.frame) {
    case Enemy41EFrame::kSlow:
      return table_entry(sym::Enemy41ESlowFrames, w.slow_frames[d.frame_index]);
    case Enemy41EFrame::kFast:
      return table_entry(sym::Enemy41EFastFrames, w.fast_frames[d.frame_index]);
    case Enemy41EFrame::kWord: {
      const be<int32_t>* words[] = {&w.part_frame_a, &w.part_frame_b, &w.part_frame_c};
      return words[d.frame_index]->get();
    }
    case Enemy41EFrame::kNone:
      break;
  }
  return 0;
}

// A part's live offset in the draw's scale: a tenth, truncated.
int32_t Enemy41EDrawOffset(const be<int32_t>& offset) { return offset.get() / 10; }

void Enemy41EDraw(GuestContext& c, gp<ObjectRecord> object) {
  constexpr uint32_t kShadowSprite = 13202, kTopSprite = 13173;
  const Enemy41EWork& w = *Enemy41EWorkOf(object);
  const int32_t layer = BaseDrawOrder(object);
  const int32_t x = w.head.x, y = w.head.y;

  FlagSprite(c, DrawSprite(c, kShadowSprite, AddWrap(x, 24 * kUnit), SubWrap(y, 96 * kUnit), SubWrap(layer, 1)),
             kShadowPattern);

  const auto tinted = [&](uint32_t id, int32_t px, int32_t py, bool mirrored) {
    const gp<SpriteCommand> sprite = DrawSprite(c, id, px, py, AddWrap(layer, 1));
    if (!sprite) return;
    sprite->colour = w.colour.get();
    MirrorSprite(sprite, mirrored ? 1 : 0);
  };

  for (const Enemy41EPartDraw& d : kEnemy41EPartDraws) {
    const Enemy41EPartState& live = w.parts[d.part].states[0];
    const int32_t f = Enemy41EFrameOf(c, w, d);
    const BodyOffset p =
        d.frame == Enemy41EFrame::kNone ? BodyOffset{0, 0} : FrameOffset(c, d.offsets, static_cast<uint32_t>(f));
    const int32_t bx = d.moves_x ? Enemy41EDrawOffset(live.offset_x) : 0;
    const int32_t px = d.mirrored ? -p.dx : p.dx;
    const int32_t sx = AddWrap(AddWrap(AddWrap(x, bx), px), d.dx);
    const int32_t sy = AddWrap(AddWrap(AddWrap(y, Enemy41EDrawOffset(live.offset_y)), p.dy), d.dy);
    tinted(d.sprite + static_cast<uint32_t>(f), sx, sy, d.mirrored);
  }

  const int32_t top_y = AddWrap(AddWrap(y, Enemy41EDrawOffset(w.parts[0].states[0].offset_y)),
                                Enemy41EDrawOffset(w.parts[5].states[0].offset_y));
  tinted(kTopSprite, x, SubWrap(top_y, 12 * kUnit), false);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy41EUpdate, Enemy41EUpdate);
XRT_GUEST_ROUTINE(sym::Enemy41EDraw, Enemy41EDraw);

}  // namespace orvane::module
