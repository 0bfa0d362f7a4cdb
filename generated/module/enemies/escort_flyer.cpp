// The escort flyer: flies in formation around the live three-phase core,
// steering toward its own escort point, speeding up when far and braking
// when near, with a push along its heading at the end of every flap. Type 0
// can be shot down and breaks up at the core's signal; type 1 fades out.
#include "generated/module/enemies/escort_flyer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "generated/module/enemies/class_a_to_d.h"
#include "generated/module/enemies/core_escorts.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// Runs one escort flyer per object through update, draw and hit routines that share the work block
// below. An update first reads the core's signal, which either breaks the flyer up at once or
// starts its fade; otherwise the unpaused path steers, then moves, so a heading or push chosen in
// a frame already acts in that frame's movement. Drawing reads the resulting position, heading and
// flap frame, and advances only the fade-in level. Both ways of dying, by signal or by damage,
// share the same scatter of fragments and end by removing the escort.
struct EscortFlyerWork {
  be<int32_t> escort_index;  // a lead flyer where its low two bits are 0
  be<uint32_t> leaving;
  be<int32_t> type;
  be<int32_t> x, y;  // 16.16; the node follows this pair
  be<int32_t> offset_x, offset_y;
  be<int32_t> offset_length;
  be<int32_t> offset_direction;
  be<int32_t> flap_frame;
  be<int32_t> flap_countdown;
  be<int32_t> flap_reload;
  uint8_t unused_48[4];
  be<int32_t> speed;
  be<int32_t> top_speed;
  be<int32_t> heading;
  uint8_t init_owned_64[60];
  be<int32_t> health;
  be<uint32_t> object;
  be<uint32_t> steering_off;
  uint8_t unused_136[4];
  be<uint32_t> scroll_index;
  be<uint32_t> entry;
  be<uint32_t> tint;
  be<int32_t> flashes;
  be<int32_t> escort_step;
  be<int32_t> fade_in;
  be<uint32_t> has_entry;
  be<int32_t> push_speed;
  be<int32_t> push_direction;
  be<int32_t> word_176;
  be<uint32_t> fade_out;
  be<int32_t> word_184;
  be<int32_t> fade_out_level;
};
// The fields mirror guest memory, so their order and widths are fixed: three 4-byte words precede
// x, which puts it at 12. Adding, removing or resizing a field must be balanced by the padding
// arrays, or these checks stop the build.
XRT_CHECK_OFFSET(EscortFlyerWork, x, 12);
XRT_CHECK_OFFSET(EscortFlyerWork, flap_frame, 36);
XRT_CHECK_OFFSET(EscortFlyerWork, speed, 52);
XRT_CHECK_OFFSET(EscortFlyerWork, health, 124);
XRT_CHECK_OFFSET(EscortFlyerWork, scroll_index, 140);
XRT_CHECK_OFFSET(EscortFlyerWork, escort_step, 156);
XRT_CHECK_OFFSET(EscortFlyerWork, push_speed, 168);
XRT_CHECK_OFFSET(EscortFlyerWork, fade_out, 180);
XRT_CHECK_OFFSET(EscortFlyerWork, fade_out_level, 188);
XRT_CHECK_SIZE(EscortFlyerWork, 192);
// The entry word sits at 144, right after scroll_index at 140. Code using the shared constant
// finds it by that number, so the two have to move together.
static_assert(offsetof(EscortFlyerWork, entry) == kFlyerEntryOffset);
// Class A's init fills this area: the words it sets sit where the flyer's
// routines read them.
static_assert(sizeof(EscortFlyerWork) == sizeof(UnitAWork));
static_assert(offsetof(EscortFlyerWork, type) == offsetof(UnitAWork, kind));
static_assert(offsetof(EscortFlyerWork, x) == offsetof(UnitAWork, x));
static_assert(offsetof(EscortFlyerWork, speed) == offsetof(UnitAWork, mover_speed));
static_assert(offsetof(EscortFlyerWork, heading) == offsetof(UnitAWork, mover_angle));
static_assert(offsetof(EscortFlyerWork, health) == offsetof(UnitAWork, hit_points));
static_assert(offsetof(EscortFlyerWork, object) == offsetof(UnitAWork, object));
static_assert(offsetof(EscortFlyerWork, scroll_index) == offsetof(UnitAWork, word_140));
static_assert(offsetof(EscortFlyerWork, entry) == offsetof(UnitAWork, entry));
static_assert(offsetof(EscortFlyerWork, tint) == offsetof(UnitAWork, colour));
static_assert(offsetof(EscortFlyerWork, escort_step) == offsetof(UnitAWork, spawn_word_16));
static_assert(offsetof(EscortFlyerWork, has_entry) == offsetof(UnitAWork, has_entry));
// The block ends at 192, so the last four words, fade_out and fade_out_level among them, begin
// where class A's kind1_words begin.
static_assert(offsetof(EscortFlyerWork, word_176) == offsetof(UnitAWork, kind1_words));

constexpr int32_t kFlyerShootable = 0, kFlyerFading = 1;
constexpr int32_t kFlyerLowHealth = 128;
// Taken off fade_out_level in each steering step: a level of 20 goes 14, 8, 2, -4, and the flyer
// is removed on the fourth step.
constexpr int32_t kFlyerFadeStep = 6;
constexpr int32_t kFlyerPushSlowing = 4;
// Fixed-point distances of 32 and 8 pixels, compared with an estimated distance. Beyond the first,
// type 0 speeds up; inside it both types brake; inside the second they may slow down to 1.
constexpr int32_t kFlyerFar = 32 * kUnit, kFlyerNear = 8 * kUnit;
constexpr int32_t kFlyerFlapFrames = 6;
constexpr uint32_t kFlyerEffectLayer = 140;

// Assumes that the object has a work block; the address is not tested here.
gp<EscortFlyerWork> FlyerOf(gp<ObjectRecord> object) { return gp<EscortFlyerWork>(object->work_address); }

bool LeadFlyer(const EscortFlyerWork& w) { return (w.escort_index.get() & 3) == 0; }

int32_t RandomBelow(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

// A fragment from the pool at the flyer's position, in the pool's flying
// mode.
gp<DelayedEffectRecord> SpawnFlyerFragment(GuestContext& c, const EscortFlyerWork& w, uint32_t kind, int32_t layer) {
  // The spawn call takes no position argument, so the position has to be set just before it. The
  // same pairing is repeated before each later spawn.
  PlaceEscortSpawn(c, w.x, w.y);
  const gp<DelayedEffectRecord> f(c.Call<uint32_t>(sym::SpawnPoolObject, kind, layer));
  if (f) f->flags = 2;
  return f;
}
// Its velocity from the speed and direction (the setter does nothing
// without a fragment).
void FlyFlyerFragment(GuestContext& c, gp<DelayedEffectRecord> f, int32_t speed, int32_t direction) {
  c.Call(sym::SetVelocityFromAngle, f.address(), static_cast<uint32_t>(speed), static_cast<uint32_t>(direction));
}

void SetFragmentLook(gp<DelayedEffectRecord> f, int32_t delay, int32_t alpha) {
  // The spawn may yield no fragment, so a null is accepted here and callers need no test of their
  // own.
  if (!f) return;
  // A delay of 0 means "leave the start delay as spawned", not "set it to zero".
  if (delay != 0) f->start_delay = delay;
  f->alpha = alpha;
}

// The spread of a break-up's second fragment.
int32_t DrawFlyerSpread(GuestContext& c) { return FragmentSpread(static_cast<uint32_t>(RandomBelow(c, 14))); }

// The fragments of kinds 4, 0 and 0 of a flyer's break-up, then its three
// particles; with `mark_third` the third particle's spawn words carry its
// layer first.
void ScatterFlyer(GuestContext& c, const EscortFlyerWork& w, int32_t v, int32_t d, bool mark_third) {
  // The fragments use layer v and the particles v - 1. The first flies at the flyer's own speed,
  // turned by four times the spread; the next at half speed straight along the heading; the last
  // at speed 20 in a random direction that is a multiple of 8.
  const gp<DelayedEffectRecord> second = SpawnFlyerFragment(c, w, 4, v);
  FlyFlyerFragment(c, second, w.speed, AddWrap(w.heading, 4 * d));
  SetFragmentLook(second, 0, 144);
  const gp<DelayedEffectRecord> third = SpawnFlyerFragment(c, w, 0, v);
  FlyFlyerFragment(c, third, w.speed.get() / 2, w.heading);
  SetFragmentLook(third, 2, 80);
  const gp<DelayedEffectRecord> fourth = SpawnFlyerFragment(c, w, 0, v);
  FlyFlyerFragment(c, fourth, 20, 8 * RandomBelow(c, 63));
  SetFragmentLook(fourth, 1, 64);

  // The particle spawner of the effect pool's small particles.
  const uint32_t layer = static_cast<uint32_t>(SubWrap(v, 1));
  PlaceEscortSpawn(c, w.x, w.y);
  c.Call(sym::SpawnPooledEffect, 1u, layer);
  PlaceEscortSpawn(c, w.x, w.y);
  c.Call(sym::SpawnPooledEffect, 0u, layer);
  PlaceEscortSpawn(c, w.x, w.y);
  if (mark_third) {
    // Written after the position and directly before the spawn, so that nothing comes between
    // these words and the call they are meant for.
    Creation(c).number = layer;
    Creation(c).kind = 0;
  }
  c.Call(sym::SpawnPooledEffect, 0u, layer);
}

// Adds a leading fragment of kind 1 to the shared scatter, making four fragments and three
// particles. The flyer itself is not removed here; the caller does that afterwards, while
// position, speed and heading are still needed here.
void BreakUpFlyer(GuestContext& c, gp<ObjectRecord> object, const EscortFlyerWork& w) {
  const int32_t v = EscortLayer(object);
  const int32_t d = DrawFlyerSpread(c);
  const gp<DelayedEffectRecord> first = SpawnFlyerFragment(c, w, 1, v);
  // Drawn in its own statement so that the speed's random number is taken before the heading's. A
  // draw of 3 here gives speed 17, and a draw of 3 for the heading turns it by -5.
  const int32_t speed = AddWrap(14, RandomBelow(c, 4));
  FlyFlyerFragment(c, first, speed, AddWrap(w.heading, RandomBelow(c, 16) - 8));
  SetFragmentLook(first, 1, 64);
  ScatterFlyer(c, w, v, d, true);
}

// The live core's signal word; 0 without a live core.
uint32_t CoreSignal(GuestContext& c) {
  // Both the core pointer and its work address are tested before the signal is read, so a core
  // without a work block counts as giving no signal.
  const gp<ObjectRecord> core(Word(c, sym::ThreePhaseCoreLive).get());
  if (!core || core->work_address.get() == 0) return 0;
  return ThreePhaseCoreLate(gp<ThreePhaseCoreWork>(core->work_address))->signal.get();
}

// Advances the fade, the push, the heading and speed, and the flap by one step. It changes no
// position: EscortFlyerUpdate moves the flyer afterwards with the values left here. The order
// matters, since the fade and push run before the steering_off test and so continue while steering
// is off.
void EscortFlyerSteer(GuestContext& c, gp<ObjectRecord> object) {
  EscortFlyerWork& w = *FlyerOf(object);
  if (w.fade_out.get() != 0) {
    w.fade_out_level = SubWrap(w.fade_out_level, kFlyerFadeStep);
    if (w.fade_out_level.get() <= 0) RemoveEscort(c, object, gp<HitEntry>(w.entry));
  }
  if (w.push_speed.get() != 0) {
    // Slows the push by 4 a step and stops it at 0: a push of 18 goes 14, 10, 6, 2, 0. A push set
    // at the end of this routine is therefore used once at full strength before it first slows.
    const int32_t s = SubWrap(w.push_speed, kFlyerPushSlowing);
    w.push_speed = s <= 0 ? 0 : s;
  }
  if (w.steering_off.get() != 0) return;

  int32_t tx = w.x, ty = w.y;
  {
    // The escort point comes back through guest addresses, so the pair lives on the guest stack.
    // It is seeded with the flyer's own position, and the results are copied out before the frame
    // ends with this scope.
    StackFrame frame(c.ctx, c.base, 8);
    const gp<be<int32_t>> point = frame.Alloc<be<int32_t>>(2);
    point[0] = tx;
    point[1] = ty;
    c.Call(sym::ThreePhaseCoreEscortPoint, static_cast<uint32_t>(w.escort_index.get()),
           static_cast<uint32_t>(w.escort_step.get()), point.address(), point.address() + 4);
    tx = point[0];
    ty = point[1];
  }
  const uint32_t a = c.Call<uint32_t>(sym::DirectionToPoint, tx, ty, w.x.get(), w.y.get());
  const int32_t distance = EstimatedDistance(tx, ty, w.x, w.y);
  // Takes 2 off the speed but never goes below a floor, which is floor_far from 8 pixels outward
  // and 1 closer in. With a floor of 6, speed 7 becomes 6. The floor also lifts a slower flyer:
  // speed 3 at 20 pixels becomes 6.
  const auto brake = [&](int32_t floor_far) {
    const int32_t s = SubWrap(w.speed, 2);
    const int32_t floor = distance >= kFlyerNear ? floor_far : 1;
    w.speed = s < floor ? floor : s;
  };
  if (w.type.get() == kFlyerShootable) {
    w.heading =
        static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, a, static_cast<uint32_t>(w.heading.get()), 8u));
    if (distance >= kFlyerFar) {
      if (w.speed.get() < w.top_speed.get()) w.speed = AddWrap(w.speed, 1);
    } else {
      brake(6);
    }
  } else if (w.type.get() == kFlyerFading) {
    w.heading =
        static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, a, static_cast<uint32_t>(w.heading.get()), 6u));
    // Type 1 has no speeding-up branch, and near its point both reductions apply: speed 20 at 10
    // pixels drops to 19 here and then to 17.
    if (w.speed.get() > 16) w.speed = SubWrap(w.speed, 1);
    if (distance < kFlyerFar) brake(8);
  }

  // The countdown has to pass below 0, so a reload of 3 shows each flap frame for 4 steps and a
  // six-frame flap takes 24.
  w.flap_countdown = SubWrap(w.flap_countdown, 1);
  if (w.flap_countdown.get() >= 0) return;
  w.flap_countdown = w.flap_reload.get();
  w.flap_frame = AddWrap(w.flap_frame, 1);
  if (w.flap_frame.get() != kFlyerFlapFrames) return;
  w.flap_frame = 0;
  // The push keeps the heading and speed of this moment, so later turning does not bend it.
  w.push_direction = w.heading.get();
  w.push_speed = w.speed.get();
}

void EscortFlyerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  EscortFlyerWork& w = *FlyerOf(object);
  // Tested ahead of the pause check, so a signal takes effect on a paused frame too. For type 1
  // the two words are simply set to 1 again while the signal lasts; the fade itself waits, since
  // it advances only in the steering step.
  if (CoreSignal(c) != 0) {
    if (w.type.get() == kFlyerFading) {
      w.fade_out = 1;
      w.leaving = 1;
    } else {
      BreakUpFlyer(c, object, w);
      RemoveEscort(c, object, gp<HitEntry>(w.entry));
      // Returning here keeps the steps below from working on a flyer that has just been removed.
      return;
    }
  }
  if (!ModulePaused(c)) {
    EscortFlyerSteer(c, object);
    MoveEscort(c, w.x, w.y, w.scroll_index, w.speed, w.heading, w.push_speed, w.push_direction);
    SetOffsetPair(c, w.offset_x, w.offset_y, w.offset_length, w.offset_direction);
  }
  // Runs on paused frames as well, unlike steering and movement.
  KeepEscortOnScreen(c, object, w.x, w.y, gp<HitEntry>(w.entry), w.tint, w.flashes, w.health.get() < kFlyerLowHealth);
}

// The ring of eight shots a lead flyer leaves in mode 1 (its block's
// words from +8 to +44).
constexpr uint32_t kRingShotKind = 145;
constexpr int32_t kRingLowestY = 160 * kUnit;  // with the player-state byte clear, no shots above it

}  // namespace

void EscortFlyerDeathRing(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  // A running no-fire timer suppresses the whole ring before any block is built.
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  StackFrame frame(c.ctx, c.base, sizeof(EscortBulletBlock));
  const gp<EscortBulletBlock> block = frame.Alloc<EscortBulletBlock>();
  block->shooter = object.address();
  block->word_6 = 0;
  const int32_t words[10] = {
      -3, 0, 0, 19, 24, 1, AddWrap(static_cast<int32_t>(Word(c, sym::EmitterShotSpeed).get()), 16), 1, 1, 1};
  for (uint32_t i = 0; i < 10; ++i) block->words[i] = words[i];
  const bool anywhere = GameBlock::Current(c)->fire_anywhere != 0;
  // A full turn is 512 units, so steps of 64 give the eight directions 0 to 448. The height test
  // uses the flyer's own y, the same for each shot, so it drops the ring as a whole.
  for (uint32_t direction = 0; direction < 512; direction += 64) {
    if (!anywhere && y < kRingLowestY) continue;
    const gp<uint8_t> bullet(c.Call<uint32_t>(sym::AllocBullet, kRingShotKind, x, y, 0u, direction));
    if (!bullet) continue;
    *gp<be<uint32_t>>(bullet.address() + 32) = 1;
    // Each bullet gets its own copy of the block, so none refers to this stack frame after it is
    // released.
    std::memcpy(gp<uint8_t>(bullet.address() + 36).operator->(), block.operator->(), sizeof(EscortBulletBlock));
  }
}

namespace {

// Returns 0 only for the hit that brings the flyer down, and 1 both when it survives and when its
// health was already used up. That first test keeps a further hit from scattering, firing and
// removing it a second time.
uint32_t EscortFlyerHit(GuestContext& c, uint32_t hit_address, uint32_t, uint32_t owner) {
  const gp<HitRecord> hit(hit_address);
  const gp<ObjectRecord> object(owner);
  EscortFlyerWork& w = *FlyerOf(object);
  if (w.health.get() <= 0) return 1;
  w.health = SubWrap(w.health, hit->damage);
  if (w.health.get() > 0) return 1;

  c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);
  const int32_t v = EscortLayer(object);
  ScatterFlyer(c, w, v, DrawFlyerSpread(c), false);
  // Through the symbol: the common build's libraries fire their own ring.
  if (GameBlock::Current(c)->mode.get() == 1 && LeadFlyer(w)) {
    c.Call(sym::EscortFlyerDeathRing, object.address(), w.x.get(), w.y.get());
  }

  const int32_t u1 = RandomBelow(c, 16), u2 = RandomBelow(c, 16);
  // The effects wander from one another rather than from the flyer. Draws of 10 and 4 put the
  // first at +2, -4 pixels; the second shifts sideways from there, and the third again from the
  // second, by +7 for draws of 3 and 6. Their height stays the same.
  int32_t ex = AddWrap(w.x, PixelsToFixed(u1 - 8));
  const int32_t ey = AddWrap(w.y, PixelsToFixed(u2 - 8));
  PlaceEscortSpawn(c, ex, ey);
  c.Call(sym::SpawnEffect, 0u, kFlyerEffectLayer, 0u);
  ex = AddWrap(ex, PixelsToFixed(RandomBelow(c, 16) - 8));
  PlaceEscortSpawn(c, ex, ey);
  c.Call(sym::SpawnEffect, 0u, kFlyerEffectLayer, 0u);
  const int32_t u4 = RandomBelow(c, 16), u5 = RandomBelow(c, 16);
  ex = AddWrap(ex, PixelsToFixed((8 - u4) + (8 - u5)));
  SpawnEscortEffect(c, ex, ey);

  RemoveEscort(c, object, gp<HitEntry>(w.entry));
  return 0;
}

constexpr uint32_t kFlyerBodySprite = 396, kFlyerPartSprite = 29054;
constexpr uint32_t kFlyerShadowColour = 0x505050, kFlyerBodyColour = 0x806010, kFlyerLeadColour = 0x800000;
constexpr uint32_t kFlyerShadowPattern = 0x02070000, kFlyerPartPattern = 0x0223C000;
constexpr int32_t kFlyerFadeInStep = 4, kFlyerFullFadeIn = 160;
constexpr int32_t kFlyerLeavingLayer = 10;

void EscortFlyerDraw(GuestContext& c, gp<ObjectRecord> object) {
  EscortFlyerWork& w = *FlyerOf(object);
  const int32_t layer = EscortLayer(object);
  // Picks one of 192 frames: 32 headings of 16 units, with six flap frames each. Heading 100 gives
  // step 6, so flap frame 2 makes k 38 and the sprite 29092. The same k picks the part's pixel
  // offset, so the sprites and the offset table must keep the same order.
  const uint32_t k = ((static_cast<uint32_t>(w.heading.get() >> 4) & 31) * kFlyerFlapFrames) +
                     static_cast<uint32_t>(w.flap_frame.get());
  const uint32_t part = kFlyerPartSprite + k;
  const BodyOffset d = FramePixels(c.Address(sym::FlyerPartOffsets), k);
  const int32_t px = AddWrap(w.x, PixelsToFixed(d.dx)), py = AddWrap(w.y, PixelsToFixed(d.dy));

  // The shadow is drawn whatever the leaving word holds, displaced by the offset pair and one
  // layer number lower than the body.
  const int32_t sx = ParallaxX(AddWrap(w.x, w.offset_x), ScrollWord(c));
  FlagSprite(c, DrawSprite(c, kFlyerBodySprite, sx, AddWrap(w.y, w.offset_y), static_cast<uint32_t>(SubWrap(layer, 1))),
             kFlyerShadowPattern, kFlyerShadowColour);
  // Counts draw calls, not movement steps: from 0 it takes 40 draws to reach the cap of 160, which
  // also keeps the level within the 8-bit mask used below.
  const int32_t level = AddWrap(w.fade_in, kFlyerFadeInStep);
  w.fade_in = level > kFlyerFullFadeIn ? kFlyerFullFadeIn : level;

  if (w.leaving.get() == 0) {
    const uint32_t l = static_cast<uint32_t>(layer);
    const uint32_t a = static_cast<uint32_t>(w.fade_in.get()) & 0xFF;
    // Type 1 keeps the ordinary body colour even when its index marks it as a lead flyer.
    const bool lead = w.type.get() == kFlyerShootable && LeadFlyer(w);
    FlagSprite(c, DrawSprite(c, kFlyerBodySprite, w.x, w.y, l), kAdditivePattern | a << kFadeShift,
               lead ? kFlyerLeadColour : kFlyerBodyColour);
    FlagSprite(c, DrawSprite(c, part, px, py, l), kFlyerPartPattern, w.tint.get());
  } else if (w.leaving.get() == 1) {
    const uint32_t l = static_cast<uint32_t>(AddWrap(layer, kFlyerLeavingLayer));
    const uint32_t f = static_cast<uint32_t>(w.fade_out_level.get()) << kFadeShift;
    FlagSprite(c, DrawSprite(c, kFlyerBodySprite, w.x, w.y, l), kAdditivePattern | f, kFlyerBodyColour);
    // The part is drawn twice at the same place and fade level, first in its tint and then in
    // white, while the layer is raised by 10.
    FlagSprite(c, DrawSprite(c, part, px, py, l), kAdditivePatternB | f, w.tint.get());
    FlagSprite(c, DrawSprite(c, part, px, py, l), kAdditivePattern | f, 0xFFFFFF);
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::EscortFlyerUpdate, EscortFlyerUpdate);
XRT_GUEST_ROUTINE(sym::EscortFlyerDraw, EscortFlyerDraw);
XRT_GUEST_ROUTINE(sym::EscortFlyerHit, EscortFlyerHit);
// EscortFlyerUpdate calls the steering function directly, not through this symbol.
XRT_GUEST_ROUTINE(sym::EscortFlyerSteer, EscortFlyerSteer);

}  // namespace orvane::module
