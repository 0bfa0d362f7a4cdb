// The descending burst: a large sprite that enters above the top edge and
// sinks down the screen while it darkens, bursts into sparks when it passes
// the depth line, burns for 31 steps while more sparks fly, hands over to a
// follow-up object and leaves.
//
//   [set-up]   DescentBurstInit
//   [motion]   DescentBurstUpdate
//   [states]   DescentBurstStep, with the crash and the burning sparks
//   [drawing]  DescentBurstDraw and its tinted sprite groups
#include <algorithm>
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/burst_table.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/input/play_words.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/stage/stage_control.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

constexpr uint32_t kDescentDrawOrder = 100;
constexpr int32_t kDescentStartX = 120 * kUnit;  // on the screen
constexpr int32_t kDescentStartY = -112 * kUnit;
constexpr uint32_t kDescentBurstAngle = 222;
constexpr int32_t kDescentBurstOffsetY = 64;
constexpr int32_t kDescentStepPeriod = 2;
constexpr int32_t kDescentStartShade = 8;
constexpr int32_t kDescentStartSecondShade = 64;
constexpr uint32_t kDescentSprite = 0x3DBB;

// Sinking: 8 a frame straight down; 192 frames after it starts the host
// hears of it, below y 76 it darkens and below y 140 it crashes.
constexpr int32_t kDescentSinkSpeed = 8;
constexpr int32_t kDescentSinkCountdown = 192;
constexpr int32_t kDescentDarkenBelowY = 76 * kUnit;
constexpr int32_t kDescentCrashBelowY = 140 * kUnit;
constexpr int32_t kDescentDarkestShade = 128;
constexpr int32_t kDescentDarkestSecondShade = 255;
// The play record's checkpoint that the crash marks while a recording runs.
constexpr uint32_t kDescentCheckpoint = 3;
constexpr uint32_t kDescentScrolledLayers = 3;

// Burning: the crash pushes it on at 64, slowing by 2 a frame; the burst
// grows from step 3 on, sparks fly in steps 4 to 15 and the shade lightens
// back to 64.
constexpr int32_t kDescentCrashPush = 64;
constexpr int32_t kDescentPushDecay = 2;
constexpr int32_t kDescentFirstGrowingStep = 3;
constexpr int32_t kDescentFirstSparkStep = 4;
constexpr int32_t kDescentLastSparkStep = 15;
constexpr int32_t kDescentLastBurstStep = 31;
constexpr int32_t kDescentRadiusGrowth = 4;
constexpr int32_t kDescentLightestShade = 64;
constexpr int32_t kDescentLastUnburstStep = 2;

// The follow-up object starts 48 below it, and the object leaves two frames
// after it.
constexpr uint32_t kDescentFollowUpKind = 176;
constexpr int32_t kDescentFollowUpDropY = 48 * kUnit;
constexpr uint32_t kDescentDescentFollowUpBlockSize = 44;
constexpr int32_t kDescentLeaveCountdown = 2;

constexpr uint32_t kDescentSparkKind = 23;
constexpr uint32_t kDescentSparkMode = 2;
constexpr uint32_t kDescentBrightSpark = 208;
constexpr uint32_t kDescentSpark = 128;
constexpr uint32_t kDescentFaintSpark = 96;
constexpr uint32_t kDescentBurstPairs = 7;
constexpr uint32_t kDescentLowBurstPairs = 3;
constexpr int32_t kDescentCrashDropY = 32 * kUnit;
constexpr uint32_t kDescentDownLeft = 384;
constexpr uint32_t kDescentDownRight = 128;

// Sound commands: the crash, and the roar of the early burning steps.
constexpr uint8_t kDescentCrashSound[4] = {6, 125, 85, 50};
constexpr uint8_t kDescentRoarSound[4] = {6, 124, 60, 50};

enum DescentState : int32_t {
  kDescentPlacing = 0,
  kDescentSinking = 5,
  kDescentBurning = 6,
  kDescentHandingOver = 10,
  kDescentLeaving = 20,
};

struct DescentPoint {
  be<int32_t> x, y;
};

struct DescentBurstWork {
  be<uint32_t> object;
  be<int32_t> x, y;
  be<int32_t> base_x, base_y;      // where the main sprite is drawn
  be<int32_t> burst_x, burst_y;    // the burst's offset from it
  be<int32_t> radius;
  DescentPoint trail[6];           // newest first
  be<uint32_t> burst_angle;        // masked as it is used
  be<int32_t> speed;
  be<uint32_t> angle;
  be<int32_t> push_speed;
  be<uint32_t> push_angle;
  be<int32_t> state;
  be<int32_t> countdown;
  be<int32_t> age;
  be<uint32_t> drift_index;
  be<int32_t> step_countdown;
  be<int32_t> step_period;
  be<int32_t> burst_step;          // 0 to 31
  be<int32_t> second_shade;        // counted, never drawn
  be<int32_t> shade;
};
XRT_CHECK_OFFSET(DescentBurstWork, radius, 28);
XRT_CHECK_OFFSET(DescentBurstWork, trail, 32);
XRT_CHECK_OFFSET(DescentBurstWork, burst_angle, 80);
XRT_CHECK_OFFSET(DescentBurstWork, state, 100);
XRT_CHECK_OFFSET(DescentBurstWork, drift_index, 112);
XRT_CHECK_OFFSET(DescentBurstWork, burst_step, 124);
XRT_CHECK_SIZE(DescentBurstWork, 136);

// The follow-up object's parameter block: the burst's place from its start.
struct DescentFollowUpBlock {
  uint8_t unused_0[12];
  be<int32_t> burst_dx, burst_dy;
  uint8_t unused_20[24];
};
XRT_CHECK_OFFSET(DescentFollowUpBlock, burst_dx, 12);
XRT_CHECK_SIZE(DescentFollowUpBlock, kDescentDescentFollowUpBlockSize);

// A spark record's words that the burst sets.
struct DescentSpark {
  uint8_t ring_owned_0[100];
  be<uint32_t> mode;
  uint8_t ring_owned_104[8];
  be<uint32_t> frame;
  uint8_t ring_owned_116[24];
  be<uint32_t> brightness;
  be<int32_t> scroll_layer;
};
XRT_CHECK_OFFSET(DescentSpark, frame, 112);
XRT_CHECK_OFFSET(DescentSpark, brightness, 140);
XRT_CHECK_OFFSET(DescentSpark, scroll_layer, 144);

constexpr uint32_t kDescentNoFrame = ~0u;

gp<DescentBurstWork> DescentWorkOf(gp<ObjectRecord> object) {
  return gp<DescentBurstWork>(object->work_address);
}

int32_t DescentDraw(GuestContext& c, uint32_t n) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n));
}
// A pixel offset of R(n) - bias.
int32_t DescentJitter(GuestContext& c, uint32_t n, int32_t bias) { return PixelsToFixed(DescentDraw(c, n) - bias); }

// A spark of the effect ring at (x, y): 0 when the ring is full, and then
// nothing is set.
gp<DescentSpark> DescentSparkAt(GuestContext& c, int32_t x, int32_t y, int32_t layer, uint32_t brightness,
                       uint32_t frame = kDescentNoFrame) {
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  const gp<DescentSpark> s(c.Call<uint32_t>(sym::SpawnRingRecord, kDescentSparkKind, layer));
  if (!s) return s;
  s->scroll_layer = 0;
  s->mode = kDescentSparkMode;
  s->brightness = brightness;
  if (frame != kDescentNoFrame) s->frame = frame;
  return s;
}

// A spark that flies off: its speed and angle are drawn, and set, whether
// or not it got a record, so the random sequence does not depend on the
// ring's fill.
void DescentFlyingSpark(GuestContext& c, int32_t x, int32_t y, int32_t layer, uint32_t brightness,
                 uint32_t frame, uint32_t speed_spread, int32_t speed_base, bool leftward) {
  const gp<DescentSpark> s = DescentSparkAt(c, x, y, layer, brightness, frame);
  const int32_t speed = AddWrap(DescentDraw(c, speed_spread), speed_base);
  const int32_t turn = DescentDraw(c, 16);
  const uint32_t angle = leftward ? kDescentDownLeft - turn : kDescentDownRight + turn;
  c.Call<uint32_t>(sym::SetVelocityFromAngle, s.address(), speed, angle);
}

void SetDescentSparkTemplate(GuestContext& c, int32_t layer) {
  CreationWords& spawn = Creation(c);
  spawn.kind = kDescentSparkKind;
  spawn.number = static_cast<uint32_t>(layer);
}

int32_t DescentLayerDrift(const GuestContext& c, const GameBlock& block, uint32_t n) {
  return ModulePaused(c) ? 0 : block.layer_step(n).get();
}

void PushDescentSound(GuestContext& c, const uint8_t (&command)[4]) {
  c.Call<uint32_t>(sym::PushSoundCommandC, command[0], command[1], command[2], command[3]);
}

// ---- [states] --------------------------------------------------------------

// The crash below the depth line: two sparks at each of the seven burst
// points, a spark below each, three lower ones, and the crash sound.
void DescentCrash(GuestContext& c, DescentBurstWork& w, int32_t layer) {
  w.angle = 0;
  w.speed = 0;
  w.push_angle = 0;
  w.push_speed = kDescentCrashPush;
  const gp<DescentPoint> pairs = c.Data<DescentPoint>(sym::DescentBurstPairs);
  const int32_t x = w.x, y = w.y;

  for (uint32_t i = 0; i < kDescentBurstPairs; ++i) {
    const int32_t tx = pairs[i].x, ty = pairs[i].y;
    const int32_t cx = AddWrap(x, MulWrap(3, tx) / 2);
    const int32_t cy = AddWrap(AddWrap(y, MulWrap(3, ty) / 2), kDescentCrashDropY);
    const int32_t ax = AddWrap(cx, DescentJitter(c, 8, 4));
    const int32_t ay = AddWrap(cy, DescentJitter(c, 8, 4));
    DescentSparkAt(c, ax, ay, layer - 1, kDescentBrightSpark, 3 * i + 1);
    const int32_t bx = AddWrap(cx, DescentJitter(c, 8, 4));
    const int32_t by = AddWrap(cy, DescentJitter(c, 8, 4));
    DescentSparkAt(c, bx, by, layer + 1, kDescentSpark, 3 * i);
  }
  for (uint32_t i = 0; i < kDescentBurstPairs; ++i) {
    const int32_t tx = pairs[i].x, ty = pairs[i].y;
    const int32_t a = DescentDraw(c, 8);
    const int32_t b = DescentDraw(c, 8);
    DescentSparkAt(c, AddWrap(AddWrap(x, MulWrap(2, tx)), PixelsToFixed(a + 20)),
          AddWrap(AddWrap(y, MulWrap(3, ty) / 2), PixelsToFixed(b + 28)), layer + 1, kDescentSpark, i);
  }
  CreationWords& spawn = Creation(c);
  spawn.number = static_cast<uint32_t>(layer + 1);
  spawn.kind = kDescentSparkKind;
  for (uint32_t i = 0; i < kDescentLowBurstPairs; ++i) {
    const int32_t tx = pairs[i].x, ty = pairs[i].y;
    const int32_t a = DescentDraw(c, 8);
    const int32_t b = DescentDraw(c, 8);
    DescentSparkAt(c, AddWrap(AddWrap(x, MulWrap(2, tx)), PixelsToFixed(a + 8)),
          AddWrap(AddWrap(y, ty), PixelsToFixed(b - 4)), layer + 1, kDescentSpark);
  }
  PushDescentSound(c, kDescentCrashSound);
  w.state = kDescentBurning;
}

// The sparks of a burning frame: four every fourth frame, two more every
// second frame.
void DescentBurningSparks(GuestContext& c, const DescentBurstWork& w, int32_t layer, uint32_t frame) {
  const int32_t x = w.x, y = w.y;
  if ((frame & 3) == 0) {
    const int32_t x1 = AddWrap(x, DescentJitter(c, 16, 40));
    const int32_t y1 = AddWrap(y, DescentJitter(c, 8, 8));
    DescentFlyingSpark(c, x1, y1, layer - 1, kDescentBrightSpark, 1, 20, 20, true);
    const int32_t x2 = AddWrap(x1, DescentJitter(c, 8, 4));
    const int32_t y2 = AddWrap(y1, DescentJitter(c, 8, 4));
    DescentFlyingSpark(c, x2, y2, layer + 2, kDescentSpark, kDescentNoFrame, 24, 24, true);
    const int32_t x3 = AddWrap(x, DescentJitter(c, 16, 32));
    const int32_t y3 = AddWrap(y, DescentJitter(c, 8, 8));
    DescentFlyingSpark(c, x3, y3, layer - 1, kDescentBrightSpark, 1, 20, 20, false);
    SetDescentSparkTemplate(c, layer + 2);
    const int32_t x4 = AddWrap(x3, DescentJitter(c, 8, 4));
    const int32_t y4 = AddWrap(y3, DescentJitter(c, 8, 4));
    DescentFlyingSpark(c, x4, y4, layer + 2, kDescentSpark, kDescentNoFrame, 24, 24, false);
  }
  if ((frame & 1) == 0) {
    const int32_t xb = AddWrap(x, DescentJitter(c, 32, 46));
    const int32_t yb = AddWrap(y, DescentJitter(c, 16, 8));
    const int32_t x5 = AddWrap(xb, DescentJitter(c, 8, 4));
    const int32_t y5 = AddWrap(yb, DescentJitter(c, 8, 4));
    DescentFlyingSpark(c, x5, y5, layer + 2, kDescentFaintSpark, kDescentNoFrame, 24, 32, true);
    SetDescentSparkTemplate(c, layer + 2);
    const int32_t xc = AddWrap(x, DescentJitter(c, 32, 38));
    const int32_t yc = AddWrap(y, DescentJitter(c, 16, 8));
    const int32_t x6 = AddWrap(xc, DescentJitter(c, 8, 4));
    const int32_t y6 = AddWrap(yc, DescentJitter(c, 8, 4));
    DescentFlyingSpark(c, x6, y6, layer + 2, kDescentFaintSpark, kDescentNoFrame, 24, 32, false);
  }
}

void DescentSink(GuestContext& c, DescentBurstWork& w, int32_t layer) {
  if (w.countdown != 0) {
    w.countdown = SubWrap(w.countdown, 1);
    if (w.countdown <= 0) {
      w.countdown = 0;
      c.Call(sym::RequestHostSound, c.Address(sym::DescentBurstHostSound));
      NotePlayCheckpoint(c, kDescentCheckpoint);
    }
  } else if ((Word(c, sym::StageFrameCounter).get() & 3) == 0) {
    // The background layers turn outward a little more every fourth frame.
    for (uint32_t k = 0; k < kDescentScrolledLayers; ++k) PushLayerScroll(c, k, 1);
  }
  if (w.y > kDescentDarkenBelowY) {
    w.shade = std::min(w.shade + 1, kDescentDarkestShade);
    w.second_shade = std::min(w.second_shade + 1, kDescentDarkestSecondShade);
  }
  if (w.y > kDescentCrashBelowY) DescentCrash(c, w, layer);
}

void DescentBurn(GuestContext& c, DescentBurstWork& w, int32_t layer) {
  const uint32_t frame = Word(c, sym::StageFrameCounter);
  const int32_t step = w.burst_step;
  if (step <= kDescentLastSparkStep && (frame & 3) == 0) PushDescentSound(c, kDescentRoarSound);
  if (step >= kDescentFirstSparkStep && step <= kDescentLastSparkStep) DescentBurningSparks(c, w, layer, frame);
  if (step >= kDescentFirstGrowingStep) w.radius = AddWrap(w.radius, AddWrap(w.push_speed, kDescentRadiusGrowth));
  w.shade = std::max(SubWrap(w.shade, 1), kDescentLightestShade);
  w.step_countdown = SubWrap(w.step_countdown, 1);
  if (w.step_countdown < 0) {
    w.burst_step = w.burst_step + 1;
    w.step_countdown = w.step_period.get();
    if (w.burst_step >= kDescentLastBurstStep) {
      w.burst_step = kDescentLastBurstStep;
      w.state = kDescentHandingOver;
    }
  }
}

void DescentHandOver(GuestContext& c, DescentBurstWork& w) {
  StackFrame frame(c.ctx, c.base, kDescentDescentFollowUpBlockSize);
  const gp<DescentFollowUpBlock> block = frame.Alloc<DescentFollowUpBlock>();
  const int32_t y = AddWrap(w.y, kDescentFollowUpDropY);
  block->burst_dx = SubWrap(AddWrap(w.base_x, w.burst_x), w.x);
  block->burst_dy = SubWrap(AddWrap(w.base_y, w.burst_y), y);
  c.Call<uint32_t>(sym::StartListedObject, kDescentFollowUpKind, w.x.get(), y, block.address());
  w.state = kDescentLeaving;
  w.countdown = kDescentLeaveCountdown;
}

}  // namespace

// ---- [set-up] --------------------------------------------------------------

void DescentBurstInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap the object gives up and goes; nothing is
  // written through a missing work area.
  const gp<DescentBurstWork> work(
      TakeClassWork(c, object, static_cast<uint32_t>(sizeof(DescentBurstWork)), kUntaggedWorkBlocks));
  if (!work) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  DescentBurstWork& w = *work;
  const GameBlock block = GameBlock::Current(c);
  w.drift_index = 0;
  const int32_t x = SubWrap(kDescentStartX, block.layer_x_offset(0));
  const int32_t y = kDescentStartY;
  w.x = x;
  w.y = y;
  w.base_x = x;
  w.base_y = y;
  for (uint32_t i = 0; i < 5; ++i) {
    w.trail[i].x = x;
    w.trail[i].y = y;
  }
  object->draw_order = kDescentDrawOrder;
  w.object = object.address();
  w.state = kDescentPlacing;
  w.countdown = 0;
  w.burst_x = 0;
  w.radius = 0;
  w.angle = 0;
  w.speed = 0;
  w.burst_y = kDescentBurstOffsetY;
  w.burst_angle = kDescentBurstAngle;
  w.step_countdown = kDescentStepPeriod;
  w.step_period = kDescentStepPeriod;
  w.shade = kDescentStartShade;
  w.second_shade = kDescentStartSecondShade;
  SetClassRoutines(c, object, sym::DescentBurstUpdate, sym::DescentBurstDraw,
                   sym::EmptyRoutineDescentBurst);
}

// ---- [states] --------------------------------------------------------------

void DescentBurstStep(GuestContext& c, gp<ObjectRecord> object) {
  DescentBurstWork& w = *DescentWorkOf(object);
  const GameBlock block = GameBlock::Current(c);
  const int32_t layer = BaseDrawOrder(object);
  w.age = AddWrap(w.age, 1);
  if (w.push_speed != 0) w.push_speed = std::max(SubWrap(w.push_speed, kDescentPushDecay), 0);
  if (w.state <= kDescentBurning && w.burst_step <= kDescentLastUnburstStep) {
    w.base_x = w.x.get();
    w.base_y = w.y.get();
  }
  w.base_x = AddWrap(w.base_x, DescentLayerDrift(c, block, w.drift_index));

  switch (w.state) {
    case kDescentPlacing:
      w.countdown = SubWrap(w.countdown, 1);
      if (w.countdown >= 0) break;
      w.angle = 0;
      w.speed = kDescentSinkSpeed;
      w.countdown = kDescentSinkCountdown;
      w.state = kDescentSinking;
      break;
    case kDescentSinking:
      DescentSink(c, w, layer);
      break;
    case kDescentBurning:
      DescentBurn(c, w, layer);
      break;
    case kDescentHandingOver:
      DescentHandOver(c, w);
      break;
    case kDescentLeaving:
      w.countdown = SubWrap(w.countdown, 1);
      if (w.countdown <= 0) c.Call(sym::EnlistObject, object);
      break;
    default:
      break;
  }
}

// ---- [motion] --------------------------------------------------------------

void DescentBurstUpdate(GuestContext& c, gp<ObjectRecord> object) {
  DescentBurstWork& w = *DescentWorkOf(object);
  const GameBlock block = GameBlock::Current(c);
  const uint32_t n = w.drift_index;

  const uint32_t a = w.angle;
  w.x = AddWrap(w.x, MulWrap(Sine(c, a), w.speed.get()));
  w.y = AddWrap(w.y, MulWrap(Sine(c, a + 128), w.speed.get()));
  if (w.state == kDescentPlacing) {
    // Placed on the play field, the object starts out against the scroll.
    const GameBlock scroll(object->game_block);
    w.x = SubWrap(w.x, scroll.layer_x(n));
    w.y = SubWrap(w.y, scroll.layer_y(n));
  }
  if (w.push_speed != 0) {
    const uint32_t p = w.push_angle;
    w.x = AddWrap(w.x, MulWrap(Sine(c, p), w.push_speed.get()));
    w.y = AddWrap(w.y, MulWrap(Sine(c, p + 128), w.push_speed.get()));
  }
  for (uint32_t i = 5; i > 0; --i) w.trail[i] = w.trail[i - 1];
  w.trail[0].x = w.x.get();
  w.trail[0].y = w.y.get();
  w.x = AddWrap(w.x, DescentLayerDrift(c, block, n));

  const uint32_t b = w.burst_angle;
  w.burst_x = MulWrap(Sine(c, b), w.radius.get());
  w.burst_y = MulWrap(Sine(c, b + 128), w.radius.get());

  DescentBurstStep(c, object);
}

// ---- [drawing] -------------------------------------------------------------

// The sprites of a sprite group at (x, y); with a colour word named each
// drawn sprite takes its colour, and with a blend word too it is blended
// with the word's low byte and counted among the blended sprites.
void DrawSpriteGroupTinted(GuestContext& c, gp<SpriteGroup> group, int32_t x, int32_t y, int32_t layer,
                           uint32_t colour, uint32_t blend) {
  const int32_t first = static_cast<int16_t>(group->first_sprite.get());
  const int32_t count = static_cast<int16_t>(group->count.get());
  if (first <= 0 || count <= 0) return;
  const uint32_t offsets = group->offsets.get();
  be<uint32_t>& blended = Word(c, sym::FrameTallies, kFlaggedSpriteTally);
  uint32_t tally = blended.get();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t dx = PixelsToFixed(*gp<int8_t>(offsets + 2 * i));
    const int32_t dy = PixelsToFixed(*gp<int8_t>(offsets + 2 * i + 1));
    const gp<SpriteCommand> r = DrawSprite(c, static_cast<uint32_t>(first + i), AddWrap(x, dx),
                                           AddWrap(y, dy), static_cast<uint32_t>(layer));
    if (colour == 0 || !r) continue;
    r->colour = *gp<be<uint32_t>>(colour);
    if (blend == 0) continue;
    ++tally;
    r->header = r->header.get() | kAdditivePatternB | (*gp<be<uint32_t>>(blend) & 0xFF) << kFadeShift;
  }
  blended = tally;
}

void DescentBurstDraw(GuestContext& c, gp<ObjectRecord> object) {
  const DescentBurstWork& w = *DescentWorkOf(object);
  const GameBlock block = GameBlock::Current(c);
  const int32_t layer = BaseDrawOrder(object);
  const int32_t origin = block.layer_x_offset(0);

  // The sprite stands three quarters of the way from screen x 160 to its
  // point, and lightens as the shade falls.
  const int32_t screen_x = AddWrap(AddWrap(w.base_x, w.burst_x), origin) / kUnit;
  const int32_t x = SubWrap(PixelsToFixed(ShadowPixelX(screen_x)), origin);
  const int32_t sprite_layer = w.burst_step > 0 ? layer - 2 : layer + 1;
  const gp<SpriteCommand> r = DrawSprite(c, BuildSpriteId(kDescentSprite), x,
                                         AddWrap(w.base_y, w.burst_y), static_cast<uint32_t>(sprite_layer));
  const uint32_t v = static_cast<uint32_t>(256 - w.shade);
  FlagSprite(c, r, kShadowPattern, v << 16 | v << 8 | v);

  const int32_t k = w.burst_step;
  if (k == 0) return;
  const PixelOffset at = OffsetPairAt(c, sym::DescentBurstGroupOffsets, static_cast<uint32_t>(k));
  DrawSpriteGroupTinted(c, c.Data<SpriteGroup>(sym::DescentBurstGroups) + k, AddWrap(w.x, at.dx),
                        AddWrap(w.y, at.dy), layer, 0, 0);
}

XRT_GUEST_ROUTINE(sym::DescentBurstInit, DescentBurstInit);
XRT_GUEST_ROUTINE(sym::DescentBurstUpdate, DescentBurstUpdate);
XRT_GUEST_ROUTINE(sym::DescentBurstStep, DescentBurstStep);
XRT_GUEST_ROUTINE(sym::DescentBurstDraw, DescentBurstDraw);
XRT_GUEST_ROUTINE(sym::DrawSpriteGroupTinted, DrawSpriteGroupTinted);

}  // namespace orvane::module
