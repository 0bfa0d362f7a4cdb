// Draw component 1a-8's effect record arrays in an owner's work area:
// adding a record, the per-frame advance (the orbiting emitters fire their
// bullets here), clearing and drawing.
#include "generated/module/enemies/effect_arrays.h"

#include "generated/module/enemies/type_1a3.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kFullArray = 127;  // a live count above it takes no record
// Drifting copies of the base sprite.
constexpr int32_t kDriftFade = 63;
constexpr uint32_t kDriftAnimation = 30;
constexpr uint32_t kBaseSprite = 39094;
// Orbiting emitters.
constexpr int32_t kOrbitDelay = 32;
constexpr int32_t kOrbitReload = 4;
constexpr int32_t kOrbitFade = 255;
constexpr int32_t kOrbitAnimation = 40;
constexpr int32_t kOrbitFireDelay = 144;
constexpr int32_t kOrbitPhases = 64;
constexpr int32_t kOrbitShrink = 4;
constexpr int32_t kOrbitLastRadius = 4;    // below it the emitter ends
constexpr int32_t kOrbitRampRadius = 960;  // below it the colour ramps up
constexpr int32_t kOrbitFadeRadius = 512;  // below it the emitter fades with its radius
constexpr int32_t kOrbitCentreRise = 0x100000;
constexpr int32_t kTopRamp = 255;
constexpr int32_t kFireSteps = 10;  // the firing pattern's last step
constexpr uint32_t kOrbitSprite = 372;
constexpr uint32_t kOrbitGlowSprite = 5212;
// Ring bursts.
constexpr int32_t kBurstDelay = 3;
constexpr int32_t kBurstFade = 79;
constexpr uint32_t kBurstLayerWord = 213;
constexpr int32_t kBurstShrink = 4;
// The burst sprites count downward by this frame, so the cap stops the outer one at 419 - 16 = 403
// and the inner one at 404 - 16 = 388.
constexpr int32_t kBurstLastFrame = 16;
constexpr uint32_t kBurstOuterSprite = 419;
constexpr uint32_t kBurstInnerSprite = 404;
constexpr uint32_t kBurstOuterLayer = 214;
constexpr uint32_t kBurstInnerLayer = 215;
constexpr uint32_t kBurstOuterColour = 0x0000FF00;
constexpr uint32_t kBurstInnerColour = 0x00FFFFFF;
// Eight points at steps of 64 make 512 angle units to the turn. The + 128 in the sine calls is
// therefore a quarter turn, which makes the second sine a cosine.
constexpr uint32_t kRingPoints = 8;
constexpr uint32_t kRingStep = 64;  // angle between a ring's points
// The emitters' shots.
constexpr uint32_t kSpreadShot = 134;
constexpr uint32_t kAimedShot = 132;
constexpr uint32_t kShotTemplateSize = 72;
constexpr int32_t kFadeFrames = 2;  // fade lost per frame by drifts and bursts

// The bullet routine receives this block by its guest address, so the padding and the big-endian
// fields must keep their offsets.
struct ShotTemplate {
  uint8_t firing_owned_0[8];
  be<uint32_t> word_8, word_12, word_16, word_20, word_24;
  uint8_t unused_28[4];
  be<uint32_t> word_32, word_36;
  uint8_t unused_40[28];
  be<int32_t> turn;
};
XRT_CHECK_OFFSET(ShotTemplate, word_20, 20);
XRT_CHECK_OFFSET(ShotTemplate, word_32, 32);
XRT_CHECK_OFFSET(ShotTemplate, turn, 68);
XRT_CHECK_SIZE(ShotTemplate, kShotTemplateSize);

// Takes the next free record after the last probed one, or none when the
// array is full; the last index follows every probe.
gp<EffectArrayRecord> TakeRecord(gp<EffectArray> array) {
  // The count is raised here, before the caller fills the record. A caller that gets a record must
  // therefore set its state to nonzero, or the count stays one too high and the slot can be handed
  // out again.
  if (array->count.get() > kFullArray) return gp<EffectArrayRecord>();
  for (uint32_t probe = 0; probe < EffectArray::kRecords; ++probe) {
    // The search goes on round the ring from the last probe instead of restarting at 0. With last
    // at 5, record 6 live and record 7 free, it returns record 7 and leaves last at 7.
    const uint32_t index = (array->last.get() + 1) % EffectArray::kRecords;
    array->last = index;
    const gp<EffectArrayRecord> record = array.at<EffectArrayRecord>(0) + static_cast<int32_t>(index);
    if (record->state.get() == 0) {
      array->count = array->count.get() + 1;
      return record;
    }
  }
  return gp<EffectArrayRecord>();
}

gp<EffectArray> ArrayA(uint32_t owner) {
  const gp<Type1a3Work> work = Type1a3WorkOf(owner);
  return work.at<EffectArray>(offsetof(Type1a3Work, work_array_a));
}
gp<EffectArray> ArrayB(uint32_t owner) {
  const gp<Type1a3Work> work = Type1a3WorkOf(owner);
  return work.at<EffectArray>(offsetof(Type1a3Work, work_array_b));
}

// The horizontal drift of the scroll, none while paused.
int32_t ScrollDrift(GuestContext& c) { return c.Call<int32_t>(sym::PlayerWordUnlessPaused, 1u); }

// A step of `speed` along the record's heading, with the scroll's drift.
void Drift(GuestContext& c, EffectArrayRecord& r) {
  // Only x takes the scroll's part. A record with speed 0 therefore stays at its height and just
  // follows the scroll sideways.
  const uint32_t a = r.heading.get() & kAngleMask;
  r.x = AddWrap(r.x, MulWrap(r.speed, Sine(c, a)));
  r.y = AddWrap(r.y, MulWrap(r.speed, Sine(c, a + 128)));
  r.x = AddWrap(r.x, ScrollDrift(c));
}

// The emitter's shots: once its delay has run out, spread shots on steps 0,
// 4 and 8 and an aimed shot on step 2 of every eleven-step cycle.
void FireOrbitShots(GuestContext& c, uint32_t owner, EffectArrayRecord& r, uint32_t a, int32_t d) {
  // The frame that takes the delay from 1 to 0 still returns, so a delay of 144 skips 144 calls
  // and the first shot comes on the 145th. Step 0 is a firing step, so that call fires at once.
  if (r.fire_delay.get() != 0) {
    r.fire_delay = r.fire_delay.get() - 1;
    return;
  }
  const int32_t p = r.fire_step;
  const int32_t speed = static_cast<int32_t>(Word(c, sym::EmitterShotSpeed).get());
  if (p == 0 || p == 4 || p == 8) {
    // The template's other words are zeroed, so no stale stack contents
    // reach the bullet.
    StackFrame frame(c.ctx, c.base, kShotTemplateSize);
    const gp<ShotTemplate> shot = frame.Alloc<ShotTemplate>();
    shot->word_8 = 1;
    shot->word_12 = 16;
    shot->word_16 = 1;
    shot->word_24 = 1;
    shot->word_36 = 0;
    shot->word_32 = 72;
    // One speed word feeds both the template and the call: a speed of 50 gives 10 here and -18 as
    // the call's own argument.
    shot->word_20 = static_cast<uint32_t>(SubWrap(speed, 40));
    // The shot turns against the emitter. A turn of 30 gives the shot -10, while the emitter's
    // heading moves by +2 a frame.
    shot->turn = r.turn.get() / -3;
    c.Call(sym::FireEnemyBulletBasic, owner, kSpreadShot, r.x.get(), r.y.get(), SubWrap(32, speed),
           static_cast<uint32_t>(AddWrap(static_cast<int32_t>(a), MulWrap(128, d))),
           shot.address());
  } else if (p == 2) {
    c.Call(sym::FireEnemyBulletChecked, owner, kAimedShot, r.x.get(), r.y.get(), 0u,
           static_cast<uint32_t>(AddWrap(static_cast<int32_t>(a), MulWrap(256, d))), 0u);
  }
  // Steps run from 0 to 10 and advance on silent frames too, so p = 10 goes back to 0 and the
  // cycle lasts eleven calls.
  r.fire_step = p + 1 > kFireSteps ? 0 : p + 1;
}

// One frame of an orbiting emitter: it turns, spirals in toward the owner's
// point (the old radius places it), ramps its colour, fades and fires.
void AdvanceOrbit(GuestContext& c, uint32_t owner, const Type1a3Work& work, EffectArrayRecord& r) {
  // The division drops the fraction toward zero, so a turn between -14 and 14 leaves the heading
  // still. The same d also swings the shots off the heading: with d = 1 the spread shot leaves at
  // a + 128 and the aimed one at a + 256.
  const int32_t d = r.turn.get() / 15;
  const uint32_t a =
      static_cast<uint32_t>(AddWrap(static_cast<int32_t>(r.heading.get()), d)) & kAngleMask;
  r.heading = a;
  // For an orbiting emitter the speed field holds the radius, in whole steps and not as a
  // velocity.
  const int32_t radius = r.speed;
  const int32_t next = SubWrap(radius, kOrbitShrink);
  r.speed = next;
  if (next < kOrbitLastRadius) r.state = 0;  // still moved, and may still fire, this frame
  // The product is shifted as unsigned because a left shift of a negative or overflowing signed
  // value is not dependable in C++. The bits come out the same as a wrapping multiply by 4.
  r.x = AddWrap(work.x,
                static_cast<int32_t>(static_cast<uint32_t>(MulWrap(radius, Sine(c, a))) << 2));
  r.y =
      AddWrap(SubWrap(work.y, kOrbitCentreRise),
              static_cast<int32_t>(static_cast<uint32_t>(MulWrap(radius, Sine(c, a + 128))) << 2));
  r.frame = r.frame.get() + 1 == kOrbitPhases ? 0 : r.frame.get() + 1;
  if (next < kOrbitRampRadius && r.ramp.get() < kTopRamp) r.ramp = r.ramp.get() + 1;
  if (next < kOrbitFadeRadius) {
    // The fade takes over smoothly from its starting 255: a radius of 508 gives 254. It reaches 1
    // at a radius of 3, which is also the first radius below kOrbitLastRadius, so both end tests
    // agree.
    r.fade = next / 2;
    if (r.fade.get() <= 1) r.state = 0;
    r.delay = r.delay.get() - 1;
    // With a delay of 32 and a reload of 4, the first step comes on the 33rd frame inside the fade
    // radius and later ones every 5 frames. At most 128 frames are spent there, so the animation
    // loses at most 20 of its 40.
    if (r.delay.get() < 0) {
      r.animation = r.animation.get() - 1;
      r.delay = r.reload.get();
    }
  }
  // The hold stops the fire delay and the step counter as well as the shots, so the pattern
  // resumes where it stood. The emitter keeps moving and fading meanwhile.
  if (work.fire_hold.get() == 0) FireOrbitShots(c, owner, r, a, d);
}

// The eight points of one ring of a burst, each with its two sprites.
void DrawBurstRing(GuestContext& c, const EffectArrayRecord& r, int32_t radius, int32_t direction) {
  const int32_t frame = r.animation;
  const uint32_t level = static_cast<uint32_t>(r.fade.get());
  for (uint32_t j = 0; j < kRingPoints; ++j) {
    // A direction of -1 becomes 0xFFFFFFFF, and the wrapping product is then the negated spin. The
    // mask brings the sum back into the angle range.
    const uint32_t a =
        (kRingStep * j + static_cast<uint32_t>(direction) * r.spin.get()) & kAngleMask;
    const int32_t x = AddWrap(r.x, MulWrap(Sine(c, a), radius));
    const int32_t y = AddWrap(r.y, MulWrap(Sine(c, a + 128), radius));
    const uint32_t f = static_cast<uint32_t>(frame);
    if (const auto outer =
            DrawFadedSprite(c, kBurstOuterSprite - f, x, y, kBurstOuterLayer, level)) {
      outer->colour = kBurstOuterColour;
    }
    if (const auto inner =
            DrawFadedSprite(c, kBurstInnerSprite - f, x, y, kBurstInnerLayer, level)) {
      inner->colour = kBurstInnerColour;
    }
  }
}

// Whether an emitter at (x, y) lies inside the band it is drawn in.
bool OrbitVisible(GuestContext& c, uint32_t owner, int32_t x, int32_t y) {
  // Counted in units of 0x10000, the two tests accept y strictly between -24 and 344.
  const int32_t band_y = AddWrap(y, 0x180000);
  if (!(band_y > 0 && SubWrap(band_y, 0x300000) < 0x1400000)) return false;
  const int32_t layer = SubWrap(gp<ObjectRecord>(owner)->scroll_layer, 1);
  // Scroll layers 0 and 1 both use offset 0, and layer 2 uses offset 1.
  const uint32_t k = layer < 0 ? 0 : static_cast<uint32_t>(layer);
  const int32_t band_x = AddWrap(AddWrap(GameBlock::Current(c).layer_x_offset(k), x), 0x180000);
  // Once the layer offset is added, x must lie strictly between -64 and 304 units.
  return band_x > -0x280000 && SubWrap(band_x, 0x300000) < 0x1180000;
}

}  // namespace

// The meaning of `speed` and `extra` depends on the kind. A drift takes a velocity and the index
// of its sprite and offset pair, while an orbit takes its starting radius and its turn. When no
// record is free the request is dropped without notice.
void AddWorkArrayARecord(GuestContext& c, uint32_t owner, uint32_t kind, int32_t x, int32_t y,
                         uint32_t layer, uint32_t angle, int32_t speed, int32_t extra) {
  const gp<EffectArrayRecord> record = TakeRecord(ArrayA(owner));
  if (!record) return;
  EffectArrayRecord& r = *record;
  r.state = 1;
  r.kind = kind;
  r.word_60 = 0;
  if (kind == kDriftEffect) {
    r.x = x;
    r.y = y;
    r.speed = speed;
    r.frame = extra;
    r.delay = 0;
    r.reload = 0;
    r.fade = kDriftFade;
    r.animation = kDriftAnimation;
  } else if (kind == kOrbitEffect) {
    r.speed = speed;
    r.x = x;
    r.turn = extra;
    r.y = y;
    r.delay = kOrbitDelay;
    r.start_angle = angle;
    r.reload = kOrbitReload;
    r.fade = kOrbitFade;
    r.animation = kOrbitAnimation;
    r.spin = 0;
    r.fire_step = 0;
    r.ramp = 0;
    r.fire_delay = kOrbitFireDelay;
    // Each orbit added draws one value from the shared random sequence, and its low six bits after
    // the shift give a starting phase from 0 to 63.
    r.frame = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & (kOrbitPhases - 1));
  } else {
    return;  // another kind is live with its state and kind only
  }
  r.layer = layer;
  r.heading = angle;
  r.word_8 = 0;
}

void UpdateWorkArrayA(GuestContext& c, uint32_t owner) {
  const gp<Type1a3Work> work = Type1a3WorkOf(owner);
  EffectArray& array = work->work_array_a;
  if (array.count.get() == 0) return;
  for (EffectArrayRecord& r : array.records) {
    // Live records can lie anywhere in the array, so the loop visits them all and the count serves
    // only for the early return.
    if (r.state.get() != 1) continue;
    if (r.kind.get() == kDriftEffect) {
      Drift(c, r);
      // From 63 the fade falls to 1 after 31 frames, and the 32nd takes it to -1 and frees the
      // record.
      r.fade = SubWrap(r.fade, kFadeFrames);
      if (r.fade.get() <= 0) r.state = 0;
    } else if (r.kind.get() == kOrbitEffect) {
      AdvanceOrbit(c, owner, *work, r);
    }
    // The count is lowered here and not where the state is cleared, because AdvanceOrbit can clear
    // the state twice in one frame.
    if (r.state.get() == 0) array.count = array.count.get() - 1;
  }
}

void ClearWorkArrayA(GuestContext&, uint32_t owner) {
  EffectArray& array = Type1a3WorkOf(owner)->work_array_a;
  for (EffectArrayRecord& r : array.records) {
    if (r.state.get() == 1) r.state = 0;
  }
  // The last index is kept, so new records continue round the ring from where the search stood.
  array.count = 0;
}

void DrawWorkArrayA(GuestContext& c, uint32_t owner) {
  const EffectArray& array = Type1a3WorkOf(owner)->work_array_a;
  if (array.count.get() == 0) return;
  for (const EffectArrayRecord& r : array.records) {
    if (r.state.get() != 1) continue;
    if (r.kind.get() == kDriftEffect) {
      const uint32_t i = static_cast<uint32_t>(r.frame.get());
      const uint32_t offsets = c.Address(sym::BodyFrameOffsets) + 2 * i;
      // Each entry is a pair of signed bytes, x then y. Without the int8_t cast a byte of 0xFF
      // would move the sprite by 255 units instead of -1.
      const int32_t dx = static_cast<int8_t>(*HostOf(offsets));
      const int32_t dy = static_cast<int8_t>(*HostOf(offsets + 1));
      DrawFadedSprite(c, kBaseSprite + i, AddWrap(r.x, dx * kUnit), AddWrap(r.y, dy * kUnit),
                      r.layer, static_cast<uint32_t>(r.fade.get()));
    } else if (r.kind.get() == kOrbitEffect) {
      // This skips the drawing only; an emitter outside the band is still advanced and can still
      // fire.
      if (!OrbitVisible(c, owner, r.x, r.y)) continue;
      const int32_t ramp = r.ramp;
      // The ramp moves weight from the two low bytes to the third: 0 gives 0x0000FFFF and 100
      // gives 0x00649B9B.
      const uint32_t colour = static_cast<uint32_t>(ramp) << 16 |
                              static_cast<uint32_t>(255 - ramp) << 8 |
                              static_cast<uint32_t>(255 - ramp);
      if (const auto orbit =
              DrawFadedSprite(c, kOrbitSprite + static_cast<uint32_t>(r.animation.get()), r.x, r.y,
                              r.layer, static_cast<uint32_t>(r.fade.get() / 3))) {
        orbit->colour = colour;
      }
      // The phase runs over 64 frames but the mask leaves 32 sprites, so the glow loops twice per
      // phase cycle. At a fade of 255 it is drawn at level 170, against 85 for the emitter's
      // sprite.
      DrawFadedSprite(c, kOrbitGlowSprite + (static_cast<uint32_t>(r.frame.get()) & 31), r.x, r.y,
                      r.layer, static_cast<uint32_t>(MulWrap(2, r.fade) / 3));
    }
  }
}

void AddWorkArrayBRecord(GuestContext& c, uint32_t owner, int32_t x, int32_t y, int32_t size) {
  const gp<EffectArrayRecord> record = TakeRecord(ArrayB(owner));
  if (!record) return;
  EffectArrayRecord& r = *record;
  r.x = x;
  r.y = y;
  r.frame = size;
  r.delay = kBurstDelay;
  r.reload = kBurstDelay;
  r.state = 1;
  r.kind = 0;
  r.word_60 = 0;
  r.word_8 = 0;
  r.heading = 0;
  // With no speed of its own, a burst is moved by Drift only through the scroll.
  r.speed = 0;
  r.fade = kBurstFade;
  r.layer = kBurstLayerWord;
  r.animation = 0;
  // The spin is fixed at birth, so the rings shrink without rotating. Bursts begun 32 frames apart
  // differ by 64, one ring step, and so line up.
  r.spin = 2 * Word(c, sym::StageFrameCounter).get();
}

void UpdateWorkArrayB(GuestContext& c, uint32_t owner) {
  EffectArray& array = Type1a3WorkOf(owner)->work_array_b;
  if (array.count.get() == 0) return;
  for (EffectArrayRecord& r : array.records) {
    if (r.state.get() != 1 || r.kind.get() != 0) continue;
    Drift(c, r);
    // Fade and size can run out on the same frame, and the flag makes the count drop only once. A
    // size of 156 does so on frame 40; a smaller one ends by its size first.
    bool ended = false;
    r.fade = SubWrap(r.fade, kFadeFrames);
    if (r.fade.get() <= 0) ended = true;
    r.frame = SubWrap(r.frame, kBurstShrink);
    if (r.frame.get() < 0) {
      r.frame = 0;
      ended = true;
    }
    r.delay = r.delay.get() - 1;
    // A delay of 3 gives one animation step every fourth frame.
    if (r.delay.get() < 0) {
      r.animation =
          r.animation.get() + 1 > kBurstLastFrame ? kBurstLastFrame : r.animation.get() + 1;
      r.delay = r.reload.get();
    }
    if (ended) {
      r.state = 0;
      array.count = array.count.get() - 1;
    }
  }
}

void DrawWorkArrayB(GuestContext& c, uint32_t owner) {
  const EffectArray& array = Type1a3WorkOf(owner)->work_array_b;
  if (array.count.get() == 0) return;
  for (const EffectArrayRecord& r : array.records) {
    if (r.state.get() != 1 || r.kind.get() != 0) continue;
    const int32_t size = r.frame;
    // Multiplying before dividing keeps the precision: a size of 100 gives radii of 90 and 60. The
    // opposite directions mirror the two rings' spin.
    DrawBurstRing(c, r, MulWrap(9, size) / 10, 1);
    DrawBurstRing(c, r, MulWrap(6, size) / 10, -1);
  }
}

// All seven entry points take the owner's guest address and look up its work area afresh, so no
// pointer to a record is kept between calls.
XRT_GUEST_ROUTINE(sym::AddWorkArrayARecord, AddWorkArrayARecord);
XRT_GUEST_ROUTINE(sym::UpdateWorkArrayA, UpdateWorkArrayA);
XRT_GUEST_ROUTINE(sym::ClearWorkArrayA, ClearWorkArrayA);
XRT_GUEST_ROUTINE(sym::DrawWorkArrayA, DrawWorkArrayA);
XRT_GUEST_ROUTINE(sym::AddWorkArrayBRecord, AddWorkArrayBRecord);
XRT_GUEST_ROUTINE(sym::UpdateWorkArrayB, UpdateWorkArrayB);
XRT_GUEST_ROUTINE(sym::DrawWorkArrayB, DrawWorkArrayB);

}  // namespace orvane::module
