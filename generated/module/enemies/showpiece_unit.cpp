// The showpiece unit's behaviour step: while idle it fades in, homes on its
// target point with a slow bob and an animated body, and waits for its
// activation word. Activated, it counts down, starts three other objects,
// runs its emitter and its procession, covers the screen with the red
// overlay while drops cross it, reports to the host, bursts into sparks,
// starts the closing effect object and removes itself.
#include <algorithm>
#include <cstddef>

#include "generated/module/enemies/showpiece.h"
#include "generated/module/input/play_words.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/stage_control.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace showpiece_unit {

enum State : int32_t {
  kAppearing = 0, kWaiting = 1, kEmitting = 10, kEmitterRunning = 15,
  kOverlayStart = 20, kOverlay = 30, kSparks = 40, kFading = 50,
};

constexpr int32_t kFull = 255;
constexpr int32_t kNearDistance = 0x100000;
constexpr int32_t kNearSpeed = 4, kFarSpeed = 6;
constexpr uint32_t kTurnStep = 4;
constexpr uint32_t kFrames = 16;
constexpr int32_t kActivationDelay = 91;
constexpr int32_t kEmitterPriority = 163, kOverlayItemPriority = 166, kSparkPriority = 161;
constexpr int32_t kOverlayFloor = 192;
constexpr uint32_t kEffectObjectType = 248;
// The play record's checkpoint that the unit marks while a recording runs:
// its words +156 and +160, which the other characters' showpiece marks too.
constexpr uint32_t kReportCheckpoint = 10;

// ---- The current player block's words the sequence writes and reads (the
// block is the mode block's player block, at the mode block's +160) ----
be<int32_t>& PlayerBlockWord(const GuestContext& c, uint32_t offset) {
  return *gp<be<int32_t>>(GameBlock::Current(c).address() + offset);
}
// The two words restored when the overlay ends.
be<int32_t>& OverlayRestoreWordA(const GuestContext& c) { return PlayerBlockWord(c, 120); }
be<int32_t>& OverlayRestoreWordB(const GuestContext& c) { return PlayerBlockWord(c, 124); }
// The flag the overlay's end sets, and the word that keeps the host request back.
be<int32_t>& ShowpieceDoneFlag(const GuestContext& c) { return PlayerBlockWord(c, 128); }
be<int32_t>& HostRequestHold(const GuestContext& c) { return PlayerBlockWord(c, 312); }

// ---- The stage layers the sequence moves ----
StageControlBlock& Layers(const GuestContext& c) { return *c.Data<StageControlBlock>(sym::StageControlBlock); }

// The activation turns the first three stage layers along the third
// layer's direction: the first at the third's old speed, the second and
// third 4 faster, each with its scroll step pair in the stage flow record;
// it places the first layer and sets the first two layers' second channel.
void TurnLayers(GuestContext& c) {
  StageControlBlock& control = Layers(c);
  const uint32_t a = control.layers[2].direction.get() & kAngleMask;
  const int32_t r = control.layers[2].speed;
  const int32_t s = Sine(c, a), co = Sine(c, a + 128);
  const int32_t r2 = AddWrap(r, 4);
  control.layers[0].y = 0x11900000;
  SetLayerPolarMotion(c, 0, static_cast<int32_t>(a), r, MulWrap(r, s), MulWrap(r, co));
  control.layers[0].words_112[0] = 0;
  control.layers[0].words_112[1] = 0;
  control.layers[0].x = 0;
  SetLayerPolarMotion(c, 1, static_cast<int32_t>(a), r2, MulWrap(r2, s), MulWrap(r2, co));
  SetLayerPolarMotion(c, 2, static_cast<int32_t>(a), r2, MulWrap(r2, s), MulWrap(r2, co));
  for (uint32_t k = 0; k < 2; ++k) {
    control.layers[k].channel_enable[1] = 1;
    control.layers[k].channel_first[1] = 0x15300000;
    control.layers[k].channel_second[1] = 0x01400000;
  }
  control.layers[0].display_mode = 1;
}

// The overlay's hold of the four layers' distance.
void HoldLayers(const GuestContext& c, uint32_t value) {
  for (StageLayer& layer : Layers(c).layers) layer.end_flag = value;
}

// Starts a child of `type` in the first free object record, as the object
// table starts listed objects; 0 when the type has no init or no record is
// free.
gp<ObjectRecord> StartChild(GuestContext& c, uint32_t type, int32_t x) {
  const uint32_t table = c.Address(sym::ObjectTable);
  for (uint32_t i = 0; i < kObjectCount; ++i) {
    const gp<ObjectRecord> object(table + i * kObjectRecordSize);
    if (object->active.get() != 0) continue;
    object->update = Word(c, sym::ObjectTypeInitTable, type).get();
    if (object->update.get() == 0) return gp<ObjectRecord>();
    c.Call(sym::ActivateObjectRecord, object);
    object->type = type;
    object->y = 0;
    object->x = x;
    return object;
  }
  return gp<ObjectRecord>();
}

void Activate(GuestContext& c, gp<ShowpieceWorkArea> w) {
  TurnLayers(c);

  // The two side objects stand 56 pixels in from the player block's offset.
  StartChild(c, 47, 0);
  const int32_t side = SubWrap(56 * kUnit, GameBlock::Current(c).layer_x_offset(0).get());
  StartChild(c, 41, side);
  if (const gp<ObjectRecord> third = StartChild(c, 42, side)) third->spawn_word_b = 2;

  w->state = kEmitting;
  c.Call(sym::PushSoundCommand, 6u, 215u, 125u, 254u);
  c.Call(sym::PushSoundCommand, 4u, 251u, 125u, 254u);

  NotePlayCheckpoint(c, kReportCheckpoint);
}

// Whether the watched item still runs (none counts as finished).
bool WatchedRunning(gp<ShowpieceWorkArea> w) {
  const gp<ShowpieceItem> item(w->watched.get());
  return item && item->active.get() != 0;
}

// A spark flying out from below the unit's centre.
void Spark(GuestContext& c, gp<ShowpieceWorkArea> w, uint32_t angle, int32_t speed, bool inline_variant) {
  ShowpieceItemFill fill;
  fill.kind = kShowpieceSpark;
  fill.x = w->x;
  fill.y = AddWrap(w->y, 16 * kUnit);
  fill.angle = static_cast<int32_t>(angle);
  fill.speed = speed;
  fill.level = 64;
  fill.priority = kSparkPriority;
  fill.timer = 30;
  const gp<ShowpieceItem> item = SpawnFilledItem(w, fill);
  if (!item) return;
  item->variant = static_cast<int32_t>(inline_variant ? (AdvanceRandomSeed(c) >> 16) & 3
                                                      : c.Call<uint32_t>(sym::RandomInt, 3u));
}

void Drops(GuestContext& c, gp<ShowpieceWorkArea> w) {
  for (int n = 0; n < 2; ++n) {
    // Four draws a drop, made whether or not an item is free.
    const int32_t i = static_cast<int32_t>(ShowpieceInlineRandom(c, 10));
    const int32_t j = static_cast<int32_t>(ShowpieceInlineRandom(c, 13));
    const int32_t v = static_cast<int32_t>(ShowpieceInlineRandom(c, 24));
    const uint32_t k = ShowpieceInlineRandom(c, 4);
    ShowpieceItemFill fill;
    fill.kind = kShowpieceDrop;
    fill.x = i * 24 * kUnit;
    fill.y = j * 24 * kUnit;
    fill.speed = v + 1;
    fill.variant = static_cast<int32_t>(Word(c, sym::ShowpieceDropVariants, k).get());
    fill.priority = kOverlayItemPriority;
    const gp<ShowpieceItem> drop = SpawnFilledItem(w, fill);
    if (drop) drop->level = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)) + 47;
  }
}

void EndOverlay(GuestContext& c, gp<ShowpieceWorkArea> w) {
  w->countdown = 48;
  w->state = kSparks;
  for (uint32_t ring = 0; ring < 4; ++ring) {
    for (uint32_t j = 0; j < 4; ++j) Spark(c, w, 62 + ring + 128 * j, 48 - 2 * static_cast<int32_t>(ring), true);
  }
  HoldLayers(c, 0);
  OverlayRestoreWordA(c) = 128;
  OverlayRestoreWordB(c) = 0;
  ShowpieceDoneFlag(c) = 1;
  if (HostRequestHold(c).get() == 0) {
    Word(c, sym::ModuleRequestRecord, 0) = 1;
    Word(c, sym::ModuleRequestRecord, 1) = 20;
    Word(c, sym::ModuleRequestRecord, 2) = 0;
    c.Call(sym::HostChannelDispatch, 0u, 20u, 56u, 0u);
  }
}

void Overlay(GuestContext& c, gp<ShowpieceWorkArea> w) {
  w->overlay_alpha = std::max(w->overlay_alpha.get() - 4, kOverlayFloor);
  Drops(c, w);
  if (WatchedRunning(w)) return;
  w->countdown = w->countdown.get() - 1;
  if (w->countdown.get() >= 0) return;
  EndOverlay(c, w);
}

void StartOverlay(GuestContext& c, gp<ShowpieceWorkArea> w) {
  w->homing_stopped = 1;
  w->speed = 0;
  w->overlay_alpha = kFull;
  w->fade_c = kFull;
  w->overlay = 1;
  w->state = kOverlay;
  w->countdown = 0;
  Layers(c).layers[3].end_flag = 1;
  Layers(c).toggle_flag = 0;
  for (uint32_t k = 0; k < 3; ++k) Layers(c).layers[k].end_flag = 1;
  ShowpieceItemFill fill;
  fill.kind = kShowpieceProcession;
  fill.counter = 1;
  fill.reload = 1;
  fill.level = 1;
  fill.priority = kOverlayItemPriority;
  w->watched = SpawnFilledItem(w, fill).address();
  c.Call(sym::PushSoundCommand, 6u, 220u, 135u, 254u);
  c.Call(sym::PushSoundCommand, 4u, 254u, 125u, 254u);
}

void FadeOut(gp<ShowpieceWorkArea> w) {
  for (be<int32_t>* v : {&w->overlay_alpha, &w->fade_c, &w->fade_a, &w->fade_b, &w->body_alpha}) {
    *v = std::max(v->get() - 8, 0);
  }
}

void Sparks(GuestContext& c, gp<ShowpieceWorkArea> w) {
  const uint32_t phase = Word(c, sym::StageFrameCounter).get() & 7;
  for (uint32_t j = 0; j < 4; ++j) {
    Spark(c, w, phase + 62 + 128 * j, 48 - 2 * static_cast<int32_t>(phase), false);
  }
  w->countdown = w->countdown.get() - 1;
  if (w->countdown.get() >= 0) return;
  // The block handed on is scratch for the new object: zeroed.
  StackFrame frame(c.ctx, c.base, sizeof(ObjectRecord::parameters));
  const gp<uint8_t> parameters = frame.Alloc<uint8_t>(sizeof(ObjectRecord::parameters));
  c.Call<uint32_t>(sym::StartListedObject, kEffectObjectType, AddWrap(w->x, 4 * kUnit), AddWrap(w->y, 8 * kUnit),
                   parameters);
  w->countdown = 64;
  w->state = kFading;
}

void Wait(GuestContext& c, gp<ShowpieceWorkArea> w) {
  w->fade_b = std::min(w->fade_b.get() + 1, kFull);
  w->fade_a = std::min(w->fade_a.get() + 4, kFull);
  if (w->activation.get() == 0) return;
  w->countdown = w->countdown.get() - 1;
  if (w->countdown.get() >= 0) return;
  Activate(c, w);
}

void Home(GuestContext& c, gp<ShowpieceWorkArea> w) {
  w->bob_phase = (w->bob_phase.get() + 6) & kAngleMask;
  w->frame_count = w->frame_count.get() + 1;
  w->bob = AddWrap(w->bob, MulWrap(64, Sine(c, w->bob_phase.get() + 128)));

  w->tick = w->tick.get() - 1;
  if (w->tick.get() < 0) {
    w->frame = w->frame.get() + 1;
    w->tick = w->tick_reload.get();
    if (w->frame.get() == static_cast<int32_t>(kFrames)) w->frame = 0;
  }

  const int32_t distance = EstimatedDistance(w->target_x, w->target_y, w->x, w->y);
  w->speed = distance > kNearDistance ? kFarSpeed : kNearSpeed;
  const uint32_t direction =
      c.Call<uint32_t>(sym::DirectionToward, w->target_x.get(), w->target_y.get(), w->x.get(), w->y.get());
  w->heading = c.Call<uint32_t>(sym::TurnAngleToward, direction, w->heading.get(), kTurnStep);
}

void StepShowpieceUnit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ShowpieceWorkArea> w = ShowpieceWorkOf(object);
  if (w->drift_speed.get() != 0) w->drift_speed = std::max(w->drift_speed.get() - 2, 0);
  if (w->homing_stopped.get() == 0) Home(c, w);

  switch (w->state.get()) {
    case kAppearing:
      w->state = kWaiting;
      w->tick_reload = 2;
      w->countdown = kActivationDelay;
      w->tick = 2;
      Wait(c, w);
      break;
    case kWaiting:
      Wait(c, w);
      break;
    case kEmitting: {
      ShowpieceItemFill fill;
      fill.kind = kShowpieceEmitter;
      fill.priority = kEmitterPriority;
      w->watched = SpawnFilledItem(w, fill).address();
      w->countdown = 0;
      w->state = kEmitterRunning;
      break;
    }
    case kEmitterRunning:
      if (WatchedRunning(w)) break;
      w->countdown = w->countdown.get() - 1;
      if (w->countdown.get() < 0) w->state = kOverlayStart;
      break;
    case kOverlayStart:
      StartOverlay(c, w);
      Overlay(c, w);
      break;
    case kOverlay:
      Overlay(c, w);
      break;
    case kSparks:
      FadeOut(w);
      Sparks(c, w);
      break;
    case kFading:
      FadeOut(w);
      if (w->body_alpha.get() > 0) break;
      w->countdown = w->countdown.get() - 1;
      if (w->countdown.get() <= 0) c.Call(sym::EnlistObject, object);
      break;
    default:
      break;
  }
}

}  // namespace showpiece_unit
}  // namespace

void StepShowpieceUnit(GuestContext& c, gp<ObjectRecord> object) { showpiece_unit::StepShowpieceUnit(c, object); }

// The unit's update (slot +64): nothing while the module is paused;
// otherwise its step, the shift of its scroll layer, its motion along the
// heading and, while it has one, its drift, then its items.
void UpdateShowpieceUnit(GuestContext& c, gp<ObjectRecord> object) {
  if (ModulePaused(c)) return;
  StepShowpieceUnit(c, object);
  const gp<ShowpieceWorkArea> w = ShowpieceWorkOf(object);
  w->x = AddWrap(w->x, c.Call<int32_t>(sym::GetLayerScroll, w->layer.get()));
  const auto move = [&](int32_t speed, uint32_t heading) {
    w->x = AddWrap(w->x, MulWrap(speed, Sine(c, heading)));
    w->y = AddWrap(w->y, MulWrap(speed, Sine(c, heading + 128)));
  };
  move(w->speed, w->heading);
  if (w->drift_speed.get() != 0) move(w->drift_speed, w->drift_heading);
  StepShowpieceItems(c, object);
}

}  // namespace orvane::module
