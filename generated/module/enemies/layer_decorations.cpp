// The drifting layer decorations A, L, M, N and O: small objects that ride a
// scroll layer (or only its drift), step a frame counter for their draws and
// leave at a position or stage bound; and the requested object P with the
// request word its update takes and its release clears.
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// A's init and update both mask with this, so its frame stays within 0..15 and its draw picks
// sprites 1604 to 1619.
constexpr uint32_t kFrameMask = 15;
// 128 pixels in 16.16.
constexpr int32_t kWrapPeriod = 0x800000;
// N leaves only when the clock equals this value, while O's bounds below are met by any later
// clock as well.
constexpr int32_t kLeaveClockN = 1159;
constexpr int32_t kEarlyLeaveClock = 162;
// 120 pixels in 16.16: L starts here, and M compares its start x with it.
constexpr int32_t kFieldMiddle = 0x780000;

enum RequestState : uint32_t { kRequestIdle = 0, kRequestPending = 1 };

// Only the layer's drift, read from the game block, none while paused; the
// shifts are not applied.
template <typename W>
void DriftOnly(GuestContext& c, gp<ObjectRecord> object, gp<W> w) {
  // Only x moves, y keeps its value. With pos_x at 0x700000 and a drift of 0x8000 the result is
  // 0x708000; while paused it stays 0x700000.
  const int32_t drift = ModulePaused(c) ? 0 : GameBlock(object->game_block).layer_step(w->layer).get();
  w->pos_x = AddWrap(w->pos_x.get(), drift);
}

// One period's wrap of a coordinate toward -period .. 0.
int32_t WrapOnce(int32_t v) {
  // A value at or above 0 goes down one period: 0x10000 becomes -0x7F0000. Exactly 0 becomes
  // -0x800000 here, and the next test brings it back to 0. Just one period is taken off, so the
  // result is in range only for inputs above -0x1000000 and up to 0x800000; N's update therefore
  // wraps every frame.
  if (v >= 0) v = SubWrap(v, kWrapPeriod);
  if (v <= -kWrapPeriod) v = AddWrap(v, kWrapPeriod);
  return v;
}

}  // namespace

void Unit29XAInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without a work area the object has already been enlisted for removal, so the init stops before
  // it draws a random number or sets any routine.
  const gp<Unit29XAWork> w = TakeLayerWork<Unit29XAWork>(c, object, kLayerWorkTag);
  if (!w) return;
  const uint32_t seed = AdvanceRandomSeed(c);
  // Taking off the layer's present offset starts the decoration at the same place however far
  // layer 3 has scrolled: an offset of 0x100000 gives 0x600000. The layer number here must match
  // the one stored below.
  w->pos_x = SubWrap(0x700000, GameBlock(object->game_block).layer_x_offset(3).get());
  w->pos_y = 0xA00000;
  w->layer = 3;
  // The start frame comes from bits 16 to 19 of the seed: 0x12345678 gives 4.
  w->frame = static_cast<int32_t>((seed >> 16) & kFrameMask);
  w->frame_timer = 1;
  w->frame_reload = 1;
  w->alpha = 128;
  SetClassRoutines(c, object, sym::Unit29XA_Update, sym::Unit29XA_Draw, sym::EmptyRoutineUnit29XA);
}

void Unit29XLInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XLWork> w = TakeLayerWork<Unit29XLWork>(c, object, c.Address(sym::Unit29XL_Init));
  if (!w) return;
  object->draw_order = 80;
  // L ignores the spawn position and starts at 120, 160 pixels on layer 1.
  w->pos_x = kFieldMiddle;
  w->pos_y = 0xA00000;
  w->layer = 1;
  w->frame_timer = 1;
  w->frame_reload = 1;
  object->update = c.Address(sym::Unit29XL_Update);
  object->draw = c.Address(sym::Unit29XL_Draw);
}

void Unit29XMInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XMWork> w = TakeLayerWork<Unit29XMWork>(c, object, c.Address(sym::Unit29XM_Init));
  if (!w) return;
  object->draw_order = 119;
  // Unlike L, M starts where it was spawned and rides the layer it was spawned on.
  w->pos_x = object->x;
  w->pos_y = object->y;
  w->layer = static_cast<uint32_t>(LayerIndex(object));
  // Started left of the field's middle it is drawn mirrored.
  if (object->x.get() < kFieldMiddle) w->mirrored = 1;
  w->frame_timer = 1;
  w->frame_reload = 1;
  object->update = c.Address(sym::Unit29XM_Update);
  object->draw = c.Address(sym::Unit29XM_Draw);
}

// N writes neither a position nor a layer; both start as TakeLayerWork left them, and the update
// wraps the position after its first ride.
void Unit29XNInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XNWork> w = TakeLayerWork<Unit29XNWork>(c, object, kLayerWorkTag);
  if (!w) return;
  w->game_block = object->game_block;
  w->frame_reload = 2;
  w->draw_words_40[0] = 0x100000;
  w->draw_words_40[1] = 0x480000;
  w->draw_word_52 = 2;
  w->draw_words_64[0] = 1;
  w->draw_words_64[1] = 1;
  w->draw_words_100[0] = 96;
  w->draw_words_100[1] = 16;
  w->draw_angle = c.Call<uint32_t>(sym::RandomInt, 511u);
  object->update = c.Address(sym::Unit29XN_Update);
  object->draw = c.Address(sym::Unit29XN_Draw);
}

void Unit29XOInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XOWork> w = TakeLayerWork<Unit29XOWork>(c, object, kLayerWorkTag);
  if (!w) return;
  w->pos_x = object->x;
  w->pos_y = object->y;
  w->game_block = object->game_block;
  // The spawn word picks both the way O moves and the clock at which it leaves; see the update.
  w->mode = object->spawn_word_b;
  object->update = c.Address(sym::Unit29XO_Update);
  object->draw = c.Address(sym::Unit29XO_Draw);
}

void Unit29XAUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XAWork> w = LayerWork<Unit29XAWork>(object);
  DriftOnly(c, object, w);
  // The frame stands still on the frame the decoration leaves.
  if (w->pos_y.get() < -0x480000) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  StepFrame(w);
  w->frame = static_cast<int32_t>(static_cast<uint32_t>(w->frame.get()) & kFrameMask);
}

// L has no bound of its own: this update moves it and steps its frame, but never enlists it.
void Unit29XLUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XLWork> w = LayerWork<Unit29XLWork>(object);
  RideLayer(c, w);
  StepFrame(w);
}

void Unit29XMUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XMWork> w = LayerWork<Unit29XMWork>(object);
  // The ride comes first, so the bound is tested on this frame's position. M leaves strictly below
  // -148 pixels and its frame is not stepped then.
  RideLayer(c, w);
  if (w->pos_y.get() < -0x940000) {
    c.Call(sym::EnlistObject, object);
  } else {
    StepFrame(w);
  }
}

void Unit29XNUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XNWork> w = LayerWork<Unit29XNWork>(object);
  RideLayer(c, w);
  w->clock_copy = SequenceClock(object);
  // The wrap must follow the ride, so that the draw gets a position already brought back by a
  // period.
  w->pos_x = WrapOnce(w->pos_x);
  w->pos_y = WrapOnce(w->pos_y);
  StepFrame(w);
  // Only the frame the clock stands at the bound removes it.
  if (w->clock_copy.get() == kLeaveClockN) c.Call(sym::EnlistObject, object);
}

void Unit29XOUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XOWork> w = LayerWork<Unit29XOWork>(object);
  const uint32_t mode = w->mode;
  // Mode 2 takes only the drift in x; the other modes ride the layer in full.
  if (mode == 2) {
    DriftOnly(c, object, w);
  } else {
    RideLayer(c, w);
  }
  // Mode 0 leaves from clock 162 on and mode 1 from the stage's end. With >=, one that starts
  // after its bound leaves on its first update. Other modes, 2 among them, have no clock bound
  // here.
  const int32_t clock = SequenceClock(object);
  if ((mode == 0 && clock >= kEarlyLeaveClock) || (mode == 1 && clock >= kStageEndClock)) {
    c.Call(sym::EnlistObject, object);
  }
}

void RequestUnit29XP(GuestContext& c) {
  be<uint32_t>& request = Word(c, sym::Unit29XPRequest);
  // A second request before the first is taken changes nothing, and a word that is not idle is
  // never overwritten.
  if (request.get() == kRequestIdle) request = kRequestPending;
}

// The inits store the updates by these symbols. A's draw is bound in layer_target_draws.cpp.
XRT_GUEST_ROUTINE(sym::Unit29XA_Init, Unit29XAInit);
XRT_GUEST_ROUTINE(sym::Unit29XL_Init, Unit29XLInit);
XRT_GUEST_ROUTINE(sym::Unit29XM_Init, Unit29XMInit);
XRT_GUEST_ROUTINE(sym::Unit29XN_Init, Unit29XNInit);
XRT_GUEST_ROUTINE(sym::Unit29XO_Init, Unit29XOInit);
XRT_GUEST_ROUTINE(sym::Unit29XA_Update, Unit29XAUpdate);
XRT_GUEST_ROUTINE(sym::Unit29XL_Update, Unit29XLUpdate);
XRT_GUEST_ROUTINE(sym::Unit29XM_Update, Unit29XMUpdate);
XRT_GUEST_ROUTINE(sym::Unit29XN_Update, Unit29XNUpdate);
XRT_GUEST_ROUTINE(sym::Unit29XO_Update, Unit29XOUpdate);
XRT_GUEST_ROUTINE(sym::RequestUnit29XP, RequestUnit29XP);

}  // namespace orvane::module
