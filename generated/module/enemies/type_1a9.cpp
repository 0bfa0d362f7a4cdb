// Object type 1a-9, the floating body: set-up, the per-frame update with its
// behaviour step, the drawing of its two body sprites and its removal.
#include "generated/module/enemies/type_1a9.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/showpiece.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/input/play_words.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/stage_control.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace floating_body {

constexpr uint32_t kLayerBase = 130;
constexpr uint32_t kLeavingType = 243;
constexpr uint32_t kSpriteA = 39094, kSpriteB = 39298;
constexpr uint32_t kFramesB = 16;
constexpr int32_t kTurnStep = 4;
constexpr int32_t kNearSpeed = 4, kFarSpeed = 6;
constexpr int32_t kNearDistance = 0x100000;
constexpr int32_t kFull = 255;
// Frames of state 1 between the trigger and the leave (timer 91 down to -1).
constexpr int32_t kLeaveDelay = 91;
constexpr uint32_t kLeaveWordValue = 64;
// The play record's checkpoint that the leave marks while a recording runs.
constexpr uint32_t kLeaveCheckpoint = 10;

enum State : uint32_t { kAppearing = 0, kFloating = 1, kLeaving = 10, kEnding = 20 };

// The spawn parameter block's word n (object record word +120 + 4n).
uint32_t SpawnWord(gp<ObjectRecord> object, uint32_t n) {
  return reinterpret_cast<const be<uint32_t>*>(object->parameters)[n].get();
}

// A sub-entry that follows the body: kind 2 at the body's position and
// heading, with its own offset and layer.
uint32_t BodyLayer(gp<ObjectRecord> object) {
  return object->draw_order.get() + static_cast<uint32_t>(object->draw_order_offset.get());
}

void Type1a9AddSubEntries(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a9Work> w = Type1a9WorkOf(object);
  AttachCompanionPair(c, object, w->sub_entries, w.address() + offsetof(Type1a9Work, x),
                      w.address() + offsetof(Type1a9Work, heading), static_cast<int32_t>(BodyLayer(object)));
}

void Type1a9Init(GuestContext& c, gp<ObjectRecord> object) {
  // Without a work area the body is not created: it lists itself for removal.
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object, kType1a9WorkSize, c.Address(sym::Type1a9Init)) == 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  const gp<Type1a9Work> w = Type1a9WorkOf(object);
  std::memset(w.get(), 0, kType1a9WorkSize);

  w->layer = 1;
  Word(c, sym::Type1a9LiveObject) = object.address();
  object->draw_order = kLayerBase;

  w->x = object->x.get();
  w->y = object->y.get();
  w->fade_in = static_cast<int32_t>(SpawnWord(object, 3));
  // The start frame is game data; it is taken as one of the 16 frames, so
  // that the frame always names a sprite and an entry of its offset table.
  w->frame_b = SpawnWord(object, 4) % kFramesB;
  w->target_x = static_cast<int32_t>(SpawnWord(object, 6));
  w->target_y = static_cast<int32_t>(SpawnWord(object, 7));

  w->grey = 128;
  w->scale = 256;
  w->frame_a = 7;
  w->frame_count = Word(c, sym::StageFrameCounter).get();

  Type1a9AddSubEntries(c, object);

  w->object = object.address();
  w->frame_b_delay = 1;
  w->frame_b_reload = 1;
  w->state = kAppearing;
  w->timer = 0;
  w->level = kFull;
  w->heading = 0;
  w->speed = 0;

  object->update = c.Address(sym::Type1a9Update);
  object->draw = c.Address(sym::Type1a9Draw);
  object->release = c.Address(sym::Type1a9Remove);
}

int32_t RaiseTo255(int32_t value, int32_t step) { return std::min(value + step, kFull); }

void Leave(GuestContext& c, gp<Type1a9Work> w) {
  w->timer = 0;
  w->state = kLeaving;
  const GameBlock block = GameBlock::Current(c);
  block->body_leave_word = kLeaveWordValue;
  block->sounds_stopped = 0;
  ControlEnableWord(c) = 1;
  c.Call(sym::RequestHostSound, c.Address(sym::Type1a9LeaveSound));
  NotePlayCheckpoint(c, kLeaveCheckpoint);
}

void Float(GuestContext& c, gp<Type1a9Work> w) {
  w->grey = RaiseTo255(w->grey, 1);
  w->fade_count = RaiseTo255(w->fade_count, 1);
  w->fade_in = RaiseTo255(w->fade_in, 4);
  if (w->frame_a.get() != 0 && (Word(c, sym::StageFrameCounter).get() & 3) == 0) {
    w->frame_a = std::max(w->frame_a.get() - 1, 0);
  }
  if (w->trigger.get() != 0) {
    w->timer = w->timer.get() - 1;
    if (w->timer.get() < 0) Leave(c, w);
  }
}

void Type1a9Step(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a9Work> w = Type1a9WorkOf(object);
  if (w->drift_speed.get() != 0) w->drift_speed = std::max(w->drift_speed.get() - 2, 0);

  if (w->hold.get() == 0) {
    w->bob_angle = (w->bob_angle.get() + 6) & kAngleMask;
    w->frame_count = w->frame_count.get() + 1;
    w->bob = AddWrap(w->bob, MulWrap(Sine(c, w->bob_angle.get() + 128), 64));

    w->frame_b_delay = w->frame_b_delay.get() - 1;
    if (w->frame_b_delay.get() < 0) {
      w->frame_b = w->frame_b.get() + 1;
      w->frame_b_delay = w->frame_b_reload.get();
      if (w->frame_b.get() == kFramesB) w->frame_b = 0;
    }

    const int32_t distance =
        c.Call<int32_t>(sym::ApproxDistance, w->target_x.get(), w->target_y.get(), w->x.get(), w->y.get());
    w->speed = distance > kNearDistance ? kFarSpeed : kNearSpeed;

    const uint32_t direction =
        c.Call<uint32_t>(sym::PointDirection, w->target_x.get(), w->target_y.get(), w->x.get(), w->y.get());
    w->heading = c.Call<uint32_t>(sym::TurnAngleToward, direction, w->heading.get(), kTurnStep);
  }

  switch (w->state.get()) {
    case kAppearing:
      w->frame_b_reload = 2;
      w->timer = kLeaveDelay;
      w->frame_b_delay = 2;
      w->state = kFloating;
      Float(c, w);
      break;
    case kFloating:
      Float(c, w);
      break;
    case kLeaving:
      w->timer = w->timer.get() - 1;
      if (w->timer.get() < 0) {
        // The block handed on is scratch for the new object: zeroed.
        StackFrame frame(c.ctx, c.base, sizeof(ObjectRecord::parameters));
        const gp<uint8_t> parameters = frame.Alloc<uint8_t>(sizeof(ObjectRecord::parameters));
        c.Call<uint32_t>(sym::StartListedObject, kLeavingType, AddWrap(w->x, 0x20000), AddWrap(w->y, w->bob.get() / 10),
                         parameters);
        w->timer = 2;
        w->state = kEnding;
      }
      break;
    case kEnding:
      w->timer = w->timer.get() - 1;
      if (w->timer.get() <= 0) c.Call(sym::EnlistObject, object);
      break;
    default:
      break;
  }
}

// One step of speed along an angle.
void Move(const GuestContext& c, gp<Type1a9Work> w, int32_t speed, uint32_t angle) {
  w->x = AddWrap(w->x, MulWrap(speed, Sine(c, angle)));
  w->y = AddWrap(w->y, MulWrap(speed, Sine(c, angle + 128)));
}

void Type1a9Update(GuestContext& c, gp<ObjectRecord> object) {
  if (ModulePaused(c)) return;
  Type1a9Step(c, object);
  const gp<Type1a9Work> w = Type1a9WorkOf(object);
  const int32_t drift = ModulePaused(c) ? 0 : GameBlock::Current(c).layer_step(w->layer).get();
  w->x = AddWrap(w->x, drift);
  Move(c, w, w->speed, w->heading);
  if (w->drift_speed.get() != 0) Move(c, w, w->drift_speed, w->drift_heading);
}

struct BodySprite {
  uint32_t first_sprite;
  DataSymbol offsets;
  int32_t lift;          // added to y (16.16)
  uint32_t layer_above;  // added to the body's layer
};

void DrawBodySprite(GuestContext& c, gp<ObjectRecord> object, const BodySprite& sprite, uint32_t frame) {
  const gp<Type1a9Work> w = Type1a9WorkOf(object);
  const gp<int8_t> offset(c.Address(sprite.offsets) + 2 * frame);
  const uint32_t x = static_cast<uint32_t>(w->x.get()) + (static_cast<uint32_t>(offset[0]) << 16) + 0x20000;
  const uint32_t y = static_cast<uint32_t>(w->y.get()) + (static_cast<uint32_t>(offset[1]) << 16) +
                     static_cast<uint32_t>(sprite.lift) + static_cast<uint32_t>(w->bob.get() / 10);
  const gp<SpriteCommand> entry =
      DrawSprite(c, sprite.first_sprite + frame, x, y, BodyLayer(object) + sprite.layer_above);
  if (!entry) return;
  const uint32_t g = static_cast<uint32_t>(w->grey.get()) & 0xFF;
  FlagSprite(c, entry, kAdditivePatternB | (w->level.get() & 0xFF) << kFadeShift);
  entry->colour = (g << 16) | (g << 8) | g;
}

void Type1a9Draw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a9Work> w = Type1a9WorkOf(object);
  DrawBodySprite(c, object, {kSpriteA, sym::Type1a9OffsetsA, 0x40000, 0}, static_cast<uint32_t>(w->frame_a.get()));
  DrawBodySprite(c, object, {kSpriteB, sym::Type1a9OffsetsB, 0, 2}, w->frame_b);
}

// A second body that was created later may own the word by now: the first's
// removal clears it all the same.
void Type1a9Remove(GuestContext& c, gp<ObjectRecord>) { Word(c, sym::Type1a9LiveObject) = 0; }

}  // namespace floating_body
}  // namespace

// The third character's modules have the showpiece unit in the body's
// place: its set-up, update, step and drawing at the body's symbols.
ORVANE_ROUTINE_VERSIONS(sym::Type1a9Init, &BuildDescriptor::showpiece_unit, &floating_body::Type1a9Init,
                        &SetUpShowpieceUnit);
ORVANE_ROUTINE_VERSIONS(sym::Type1a9Update, &BuildDescriptor::showpiece_unit, &floating_body::Type1a9Update,
                        &UpdateShowpieceUnit);
ORVANE_ROUTINE_VERSIONS(sym::Type1a9Step, &BuildDescriptor::showpiece_unit, &floating_body::Type1a9Step,
                        &StepShowpieceUnit);
ORVANE_ROUTINE_VERSIONS(sym::Type1a9Draw, &BuildDescriptor::showpiece_unit, &floating_body::Type1a9Draw,
                        &DrawShowpieceUnit);
XRT_GUEST_ROUTINE(sym::Type1a9Remove, floating_body::Type1a9Remove);
XRT_GUEST_ROUTINE(sym::Type1a9AddSubEntries, floating_body::Type1a9AddSubEntries);

}  // namespace orvane::module
