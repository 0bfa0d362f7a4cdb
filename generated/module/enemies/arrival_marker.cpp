// The arrival marker: an animated object with one hit box that starts at
// (-120, 400) pixels of its drawing layer, aims once at (120, 256) of the
// same layer, glides there while it slows down, tells the object named by
// its spawn parameter where it stopped and removes itself two frames later.
#include <cstdint>

#include "generated/module/enemies/burst_table.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
// Names of this file's own, apart from the folder's other sources.
namespace arrival_marker {

enum class MarkerState : int32_t { kAim = 0, kGlide = 1, kLeave = 2 };

struct ArrivalMarkerWork {
  be<uint32_t> object;
  be<uint32_t> notify;  // the object record told where the marker stopped, or 0
  be<int32_t> x, y;
  be<int32_t> speed;
  be<uint32_t> angle;
  be<int32_t> state;  // a MarkerState
  be<int32_t> slow_countdown;
  be<int32_t> slow_period;
  be<int32_t> leave_countdown;
  uint8_t unused_40[4];
  be<uint32_t> layer;  // the scroll layer it is placed and drifts on
  be<int32_t> frame_countdown;
  be<int32_t> frame_period;
  be<uint32_t> frame;  // 0 to 15
  be<uint32_t> body;   // the hit body, or 0
};
XRT_CHECK_OFFSET(ArrivalMarkerWork, x, 8);
XRT_CHECK_OFFSET(ArrivalMarkerWork, state, 24);
XRT_CHECK_OFFSET(ArrivalMarkerWork, leave_countdown, 36);
XRT_CHECK_OFFSET(ArrivalMarkerWork, layer, 44);
XRT_CHECK_OFFSET(ArrivalMarkerWork, frame, 56);
XRT_CHECK_OFFSET(ArrivalMarkerWork, body, 60);
XRT_CHECK_SIZE(ArrivalMarkerWork, 64);

// The words the marker writes into the work area of the object it tells.
struct NotifiedWork {
  uint8_t owner_0[4];
  be<int32_t> x, y;
  uint8_t owner_12[16];
  be<uint32_t> arrived;
};
XRT_CHECK_OFFSET(NotifiedWork, arrived, 28);

constexpr uint32_t kWorkSize = sizeof(ArrivalMarkerWork);
constexpr uint32_t kMarkerLayer = 2;
constexpr uint32_t kMarkerDrawOrder = 130;
constexpr int32_t kStartX = -0x780000;  // -120 pixels from the layer's origin
constexpr int32_t kStartY = 0x1900000;  // 400
constexpr int32_t kAimX = 0x780000;     // 120 pixels from the layer's origin
constexpr int32_t kAimY = 0x1000000;    // 256
constexpr int32_t kStartSpeed = 96;
constexpr int32_t kLeaveFrames = 2;
constexpr int32_t kFirstFrameCountdown = 40;
constexpr int32_t kFramePeriod = 2;
constexpr uint32_t kLastFrame = 15;
constexpr uint32_t kCountedFrames = 10;  // frames 0 to 10 count on the module word
constexpr uint32_t kCountStep = 1500;
// The group is drawn 28 pixels left of and 20 above the marker's point.
constexpr int32_t kGroupOffsetX = 28, kGroupOffsetY = 20;

// The hit body: one box around the marker's point.
constexpr uint32_t kBodyBoxes = 1;
constexpr uint32_t kBodyMode = 1;
constexpr uint32_t kBoxMode = 2;
constexpr int32_t kBoxHighX = 128, kBoxLowX = 128, kBoxHighY = 64, kBoxLowY = 48;

gp<ArrivalMarkerWork> MarkerOf(gp<ObjectRecord> object) {
  return gp<ArrivalMarkerWork>(object->work_address);
}

// The object named to be told where the marker stopped: its record word
// +132, a spawn parameter.
uint32_t NotifyParameter(gp<ObjectRecord> object) { return object->script_register(0); }

void SetUpBody(GuestContext& c, gp<ObjectRecord> object, gp<ArrivalMarkerWork> w) {
  const gp<HitEntry> body(c.Call<uint32_t>(sym::RegisterHitEntry, kBodyBoxes, kBodyMode));
  w->body = body.address();
  if (!body) return;
  body->context = object.address();
  body->handler = c.Address(sym::GuestReturnOneArrivalMarker);
  body->enabled = 1;
  const gp<HitShape> box(body->first_shape);
  if (body->copy_word != 0) box->params.copy_word = body->copy_word.get();
  // The box follows the marker: its position word points at the work area.
  box->params.position = w.address() + offsetof(ArrivalMarkerWork, x);
  box->params.flags = kBoxMode;
  box->params.extent_right = kBoxHighX;
  box->params.extent_left = kBoxLowX;
  box->params.extent_down = kBoxHighY;
  box->params.extent_up = kBoxLowY;
}

void Move(GuestContext& c, gp<ArrivalMarkerWork> w) {
  const uint32_t a = w->angle & kAngleMask;
  w->x = AddWrap(w->x, MulWrap(Sine(c, a), w->speed));
  w->y = AddWrap(w->y, MulWrap(Sine(c, a + 128), w->speed));
  const int32_t drift =
      Word(c, sym::ModulePauseWord) != 0 ? 0 : GameBlock::Current(c).layer_step(w->layer).get();
  w->x = AddWrap(w->x, drift);
}

// Tells the named object where the marker stopped. A named object that has
// gone (its record free, or without a work area) is not told: the words
// would land in a record or a work area that is no longer its own.
void NotifyArrival(gp<ArrivalMarkerWork> w) {
  const gp<ObjectRecord> target(w->notify);
  if (!target || target->active == 0 || target->work_address == 0) return;
  const gp<NotifiedWork> told(target->work_address);
  told->arrived = 1;
  told->x = w->x.get();
  told->y = w->y.get();
}

// The glide: the speed drops by 1 once every period + 1 frames; when it
// reaches 0 the marker tells its object and starts to leave.
void Glide(GuestContext& c, gp<ArrivalMarkerWork> w) {
  w->slow_countdown = w->slow_countdown - 1;
  if (w->slow_countdown >= 0) return Move(c, w);
  w->speed = w->speed - 1;
  w->slow_countdown = w->slow_period.get();
  if (w->speed > 0) return Move(c, w);
  w->speed = 0;
  w->leave_countdown = kLeaveFrames;
  NotifyArrival(w);
  w->state = static_cast<int32_t>(MarkerState::kLeave);
  Move(c, w);
}

void Leave(GuestContext& c, gp<ObjectRecord> object, gp<ArrivalMarkerWork> w) {
  w->leave_countdown = w->leave_countdown - 1;
  if (w->leave_countdown > 0) return Move(c, w);
  if (const gp<HitEntry> body(w->body); body) body->enabled = 0;
  c.Call(sym::EnlistObject, object);
}

}  // namespace arrival_marker
}  // namespace

void ArrivalMarkerInit(GuestContext& c, gp<ObjectRecord> object) {
  using namespace arrival_marker;
  // Without room in the heap the marker is not set up: it goes with the
  // next frame step, and nothing is written through a missing work area.
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object, kWorkSize,
                       c.Address(sym::ArrivalMarkerInit)) == 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  const gp<ArrivalMarkerWork> w = MarkerOf(object);
  c.Call(sym::memset, w.address(), 0u, kWorkSize);
  w->object = object.address();
  w->layer = kMarkerLayer;
  w->x = SubWrap(kStartX, GameBlock::Current(c).layer_x_offset(kMarkerLayer).get());
  w->y = kStartY;
  w->notify = NotifyParameter(object);
  object->draw_order = static_cast<int32_t>(kMarkerDrawOrder);
  SetUpBody(c, object, w);
  w->state = static_cast<int32_t>(MarkerState::kAim);
  w->speed = kStartSpeed;
  w->frame = 0;
  w->frame_countdown = kFirstFrameCountdown;
  w->frame_period = kFramePeriod;
  object->update = c.Address(sym::ArrivalMarkerUpdate);
  object->draw = c.Address(sym::ArrivalMarkerDraw);
  object->release = c.Address(sym::ArrivalMarkerRelease);
}

void ArrivalMarkerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace arrival_marker;
  const gp<ArrivalMarkerWork> w = MarkerOf(object);

  w->frame_countdown = w->frame_countdown - 1;
  if (w->frame_countdown < 0) {
    w->frame = w->frame + 1;
    w->frame_countdown = w->frame_period.get();
    if (w->frame > kLastFrame) w->frame = kLastFrame;
  }

  if (w->frame <= kCountedFrames) {
    be<uint32_t>& counter = Word(c, sym::ArrivalMarkerCounter);
    counter = counter + kCountStep;
  }

  switch (static_cast<MarkerState>(w->state.get())) {
    case MarkerState::kAim: {
      const int32_t aim_x = SubWrap(kAimX, GameBlock::Current(c).layer_x_offset(w->layer).get());
      w->angle = c.Call<uint32_t>(sym::AngleStep, aim_x, kAimY, w->x.get(), w->y.get());
      w->slow_period = 0;
      w->slow_countdown = 0;
      w->state = static_cast<int32_t>(MarkerState::kGlide);
      Move(c, w);
      break;
    }
    case MarkerState::kGlide:
      Glide(c, w);
      break;
    case MarkerState::kLeave:
      Leave(c, object, w);
      break;
    default:
      Move(c, w);
      break;
  }
}

// The marker's sprite groups are drawn plainly, with no colour, blend or
// count. Their first id and count are signed halfwords here: a group with
// either at 0 or below (0x8000 and up) draws nothing.
void DrawSpriteGroupPlain(GuestContext& c, gp<SpriteGroup> group, int32_t x, int32_t y, uint32_t layer) {
  const int32_t first = static_cast<int16_t>(group->first_sprite.get());
  const int32_t count = static_cast<int16_t>(group->count.get());
  if (first <= 0 || count <= 0) return;
  DrawSpriteRun(c, static_cast<uint32_t>(first), static_cast<uint32_t>(count), group->offsets.get(), x, y, layer);
}

void ArrivalMarkerDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace arrival_marker;
  const gp<ArrivalMarkerWork> w = MarkerOf(object);
  const uint32_t k = w->frame;
  const PixelOffset offset = OffsetPairAt(c, sym::ArrivalMarkerOffsets, k);
  DrawSpriteGroupPlain(c, gp<SpriteGroup>(c.Address(sym::ArrivalMarkerGroups) + sizeof(SpriteGroup) * k),
                  AddWrap(w->x, SubWrap(offset.dx, kGroupOffsetX << 16)),
                  AddWrap(w->y, SubWrap(offset.dy, kGroupOffsetY << 16)),
                  static_cast<uint32_t>(AddWrap(object->draw_order, object->draw_order_offset)));
}

// With the release queue full the body stays in the lists; it is switched
// off at once, so that no hit reaches the work area after the record goes.
void ArrivalMarkerRelease(GuestContext& c, gp<ObjectRecord> object) {
  RetireHitEntry(c, gp<HitEntry>(arrival_marker::MarkerOf(object)->body));
}

XRT_GUEST_ROUTINE(sym::ArrivalMarkerInit, ArrivalMarkerInit);
XRT_GUEST_ROUTINE(sym::ArrivalMarkerUpdate, ArrivalMarkerUpdate);
XRT_GUEST_ROUTINE(sym::ArrivalMarkerDraw, ArrivalMarkerDraw);
XRT_GUEST_ROUTINE(sym::ArrivalMarkerRelease, ArrivalMarkerRelease);
XRT_GUEST_ROUTINE(sym::ArrivalMarkerReleaseTwin, ArrivalMarkerRelease);
XRT_GUEST_ROUTINE(sym::DrawSpriteGroupPlain, DrawSpriteGroupPlain);

}  // namespace orvane::module
