// Draw component 1a-8's priority tasks: the body draw (shadow, base sprite,
// the body by its mode with trails, and the shield's three-ring aura that
// throws sparks and feeds the ring bursts), the effect draw, their creators
// and handle words, and the two small coordinate routines.
//
// Index:
//   [coordinates]  FoldAngle, ApplyParallaxX
//   [body]         BodyDrawTask
//   [tasks]        EffectDrawTask, the creators, ClearBodyTaskHandles

#include <cstddef>

#include "generated/module/enemies/draw_task_slots.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/enemies/type_1a3.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// CreateBodyDrawTask stores this in the work record's overlay_colour and hands the task the
// field's address, not the value.
constexpr uint32_t kOverlayColour = 0x00FFFFFF;

// ---- [coordinates] ---------------------------------------------------------

int32_t FoldAngle(GuestContext&, int32_t a) { return a < 256 ? a : 512 - a; }

// Rewrites the coordinate in place, so a second call on the same word converts it twice.
void ApplyParallaxX(GuestContext& c, gp<be<int32_t>> x) { *x = ParallaxX(*x, ScrollWord(c)); }

// ---- [body] ----------------------------------------------------------------

constexpr uint32_t kShadowSprite = 15785;
constexpr uint32_t kBaseBodySprite = 39094;
// 4 pixels in 16.16 fixed point, added to y.
constexpr int32_t kBaseDrop = 0x40000;
// This layer and kHighLayer are absolute, while the other body sprites are placed relative to the
// owner's draw order.
constexpr uint32_t kCompanionLayer = 219;
constexpr uint32_t kHighLayer = 121;
constexpr int32_t kScratchFade = 160;

// Looks 0 to 4 add a second sprite with its own fade, look 5 draws its trail after the body, look
// 6 has no trail, and look 7 draws the trail first and can be hidden.
enum class BodyDrawing : uint8_t { kCompanionPair, kWithTrail, kSingle, kTrailFirst };

// How each body look (kBodyLooks) is drawn.
constexpr BodyDrawing kBodyDrawings[kBodyLookCount] = {
    BodyDrawing::kCompanionPair, BodyDrawing::kCompanionPair, BodyDrawing::kCompanionPair,
    BodyDrawing::kCompanionPair, BodyDrawing::kCompanionPair, BodyDrawing::kWithTrail,
    BodyDrawing::kSingle,        BodyDrawing::kTrailFirst,
};

// The aura's rings.
constexpr uint32_t kRingSprite = 419;
constexpr uint32_t kRingGlowSprite = 404;
constexpr uint32_t kRingLayer = 214;
constexpr uint32_t kRingGlowLayer = 215;
constexpr uint32_t kRingColour = 0x0000FF00;
constexpr uint32_t kRingLightColour = 0x0070BF70;
// Each lit ring cycles through 32 sprites: ring one uses 1815 to 1846, so ring two's run starts
// right behind it at 1847.
constexpr uint32_t kRingOneLights = 1815;
constexpr uint32_t kRingTwoLights = 1847;
constexpr uint32_t kAuraPoints = 8;
// Eight points of 64 units make the full turn of 512; change this together with kAuraPoints, or
// the ring no longer closes.
constexpr int32_t kAuraStep = 64;
// The spark ring two throws each frame.
constexpr uint32_t kAuraSparkKind = 12;
constexpr uint32_t kAuraSparkLayer = 216;
constexpr int32_t kAuraSparkSpeed = 28;
constexpr uint32_t kAuraSparkSpread = 96;
// Words of a particle entry.
constexpr uint32_t kParticleVelocityX = 24, kParticleVelocityY = 28;
// Byte offsets from the address SpawnSpriteEffect returns, not indexes.
constexpr uint32_t kParticleSpeed = 36, kParticleAngle = 44;

be<uint32_t>& At(uint32_t address) { return *gp<be<uint32_t>>(address); }

// Built anew for each task call. Whatever must outlast the draw goes through w_, which refers to
// the owner's work record itself.
class BodyDraw {
 public:
  BodyDraw(GuestContext& c, uint32_t owner, gp<BodyTaskParams> params)
      : c_(c),
        owner_(owner),
        w_(*Type1a3WorkOf(owner)),
        colour_(params->colour),
        fade_(params->fade),
        layer_(static_cast<uint32_t>(AddWrap(gp<ObjectRecord>(owner)->draw_order,
                                             gp<ObjectRecord>(owner)->draw_order_offset))),
        bob_(w_.bob.get() / 10),
        t_(Word(c, sym::StageFrameCounter)) {}

  void Run();

 private:
  void Shadow();
  void BaseSprite();
  void Body(uint32_t scratch);
  void Trail(uint32_t sprite, int32_t x, int32_t y, uint32_t layer);
  void Aura();
  void Ring(int32_t radius, int32_t phase, int32_t direction, uint32_t lights, bool sparks);
  void Spark(uint32_t j, int32_t x, int32_t y);
  gp<SpriteCommand> AuraSprite(uint32_t id, int32_t x, int32_t y, uint32_t layer) {
    return DrawFadedSprite(c_, id, x, y, layer, static_cast<uint32_t>(w_.shield_fade.get()));
  }

  GuestContext& c_;
  uint32_t owner_;
  Type1a3Work& w_;
  uint32_t colour_, fade_;
  uint32_t layer_;
  // A tenth of the bob word with the remainder dropped, so 25 gives 2. It is initialised from w_,
  // which therefore has to stay declared above it.
  int32_t bob_;
  // Read once, so that the trail, rings and spark of one draw all work from the same frame.
  uint32_t t_;
};

// A draw with a nonzero fade leaves out the shadow and the aura, so a faded pass over the body
// doesn't repeat them.
void BodyDraw::Run() {
  if (fade_ == 0) Shadow();
  if (w_.base_hide.get() == 0) BaseSprite();

  const int32_t y = AddWrap(w_.y, bob_);
  // The bobbed position is published before Body runs, and so also on frames where Body draws
  // nothing because the mode is out of range or hidden.
  w_.body_x = w_.x.get();
  w_.body_y = y;
  w_.parts[kBodyPart].anchors[0][0] = w_.x.get();
  w_.parts[kBodyPart].anchors[0][1] = y;
  // The companion sprites' fade: level 160, with the frame counter beside it.
  StackFrame frame(c_.ctx, c_.base, 8);
  // DrawPartSpriteB is given the address of these words where DrawPartSprite takes the fade
  // itself. They live in this frame, so the address must not be kept past Run.
  const gp<be<uint32_t>> scratch = frame.Alloc<be<uint32_t>>(2);
  scratch[0] = static_cast<uint32_t>(kScratchFade);
  scratch[1] = t_;
  Body(scratch.address());

  if (fade_ == 0 && w_.shield_fade.get() != 0) Aura();
}

// The y leaves out bob_, so the shadow stays level while the body bobs above it.
void BodyDraw::Shadow() {
  const int32_t x = ParallaxX(AddWrap(w_.x, w_.shadow_x), ScrollWord(c_));
  const int32_t y = AddWrap(w_.shadow_y, w_.y);
  if (const gp<SpriteCommand> shadow = DrawSprite(c_, kShadowSprite, static_cast<uint32_t>(x),
                                                  static_cast<uint32_t>(y), layer_ - 1)) {
    FlagSprite(c_, shadow, kShadowPattern);
  }
}

void BodyDraw::BaseSprite() {
  // One index picks both the offset and the sprite, so the offset table has to follow the order of
  // the sprite run.
  const uint32_t i = w_.base_frame;
  const BodyOffset d = FrameOffset(c_, sym::BodyFrameOffsets, i);
  const int32_t y = AddWrap(AddWrap(AddWrap(w_.y, bob_), d.dy), kBaseDrop);
  DrawPartSprite(c_, kBaseBodySprite + i, static_cast<uint32_t>(AddWrap(w_.x, d.dx)),
                 static_cast<uint32_t>(y), layer_ + 2, colour_, fade_, 0);
}

void BodyDraw::Body(uint32_t scratch) {
  const uint32_t m = w_.body_mode;
  // Guards both kBodyLooks and kBodyDrawings. The mode is compared unsigned, so a negative word
  // counts as too large and draws nothing.
  if (m >= kBodyLookCount) return;
  const BodyLook& mode = kBodyLooks[m];
  const uint32_t sprite = mode.sprite + w_.body_frame.get();
  const BodyOffset d = FrameOffset(c_, mode.offsets, w_.body_frame);
  const auto x = static_cast<uint32_t>(AddWrap(AddWrap(w_.x, d.dx), mode.ex * kUnit));
  const auto y =
      static_cast<uint32_t>(AddWrap(AddWrap(AddWrap(w_.y, bob_), d.dy), mode.ey * kUnit));
  switch (kBodyDrawings[m]) {
    case BodyDrawing::kCompanionPair:
      DrawPartSprite(c_, sprite, x, y, layer_ + 2, colour_, fade_, 0);
      DrawPartSpriteB(c_, sprite, x, y, kCompanionLayer, colour_, scratch, 0);
      break;
    case BodyDrawing::kWithTrail:
      DrawPartSprite(c_, sprite, x, y, layer_ + 2, colour_, fade_, 0);
      Trail(sprite, static_cast<int32_t>(x), static_cast<int32_t>(y), layer_ + 2);
      break;
    case BodyDrawing::kSingle:
      DrawPartSprite(c_, sprite, x, y, kHighLayer, colour_, fade_, 0);
      break;
    case BodyDrawing::kTrailFirst:
      if (w_.mode7_hide.get() != 0) break;
      Trail(sprite, static_cast<int32_t>(x), static_cast<int32_t>(y), kHighLayer);
      DrawPartSprite(c_, sprite, x, y, kHighLayer, colour_, fade_, 0);
      break;
  }
}

// Eight copies below the body, fading with their distance and scrolling
// down with the frame counter.
void BodyDraw::Trail(uint32_t sprite, int32_t x, int32_t y, uint32_t layer) {
  DrawTrailCopies(c_, sprite, x, y, layer, w_.trail_fade, colour_, t_);
}

// The radius shrinks to nothing at a scale of 32. A scale of 128 gives 96 * 16 = 1536, with 1024
// for ring two and 512 for ring three. The counter can be cut to 0 to 511 without a jump, because
// 7, 8 or 9 times 512 is a whole number of turns.
void BodyDraw::Aura() {
  const auto t = static_cast<int32_t>(t_ & kAngleMask);
  const int32_t radius = MulWrap(SubWrap(w_.shield_scale, 32), 16);
  Ring(radius, 7 * t, 1, kRingOneLights, false);
  Ring(MulWrap(2, radius) / 3, -8 * t, -1, kRingTwoLights, true);
  Ring(radius / 3, 9 * t, 1, 0, false);
  // While paused the owner's update doesn't advance the ring bursts: this
  // task does, and adds none.
  if (ModulePaused(c_)) {
    UpdateWorkArrayB(c_, owner_);
  } else if ((t_ & 3) == 0) {
    // One burst on every counter value divisible by 4, as wide as ring one at that moment. Bursts
    // are added only while the aura is drawn.
    AddWorkArrayBRecord(c_, owner_, w_.x, w_.y, radius);
  }
}

// One ring of eight points from the angle `phase`, its points running the
// other way round for a `direction` of -1; rings without lights draw two
// sprites a point.
void BodyDraw::Ring(int32_t radius, int32_t phase, int32_t direction, uint32_t lights,
                    bool sparks) {
  for (uint32_t j = 0; j < kAuraPoints; ++j) {
    // The mask brings negative angles into 0 to 511: ring two at t = 1 has phase -8, so its point
    // 1 is at -8 - 64 = -72, which becomes 440.
    const auto a =
        static_cast<uint32_t>(phase + direction * kAuraStep * static_cast<int32_t>(j)) & kAngleMask;
    const int32_t x = AddWrap(w_.x, MulWrap(Sine(c_, a), radius));
    // A quarter turn is 128 units, so this sine is the cosine of a; angle 0 points along +y.
    const int32_t y = AddWrap(w_.y, MulWrap(Sine(c_, a + 128), radius));
    if (const auto ring = AuraSprite(kRingSprite, x, y, kRingLayer)) ring->colour = kRingColour;
    if (lights != 0) {
      // Adding j puts neighbouring points one sprite apart in the cycle, so the light seems to run
      // round the ring.
      if (const auto light = AuraSprite(lights + ((t_ + j) & 31), x, y, kRingGlowLayer)) {
        light->colour = kRingLightColour;
      }
    }
    AuraSprite(kRingGlowSprite, x, y, kRingGlowLayer);
    // t_ & 7 matches exactly one of the eight points, which keeps it to one spark a frame and
    // moves the source on by a point each time.
    if (sparks && j == (t_ & 7)) Spark(j, x, y);
  }
}

// One spark a frame, thrown from ring two's point j at a random angle.
void BodyDraw::Spark(uint32_t j, int32_t x, int32_t y) {
  const uint32_t t = t_ & kAngleMask;
  // 8 * t adds 8 on odd frames only. For t_ = 15 this is (2 + 120) & 15 = 10.
  const uint32_t value = (t_ / 7 + 8 * t) & 15;
  CreationWords& creation = Creation(c_);
  // The spawn call takes no position, so x and y can reach it only through these words, which must
  // be set first.
  creation.x = x;
  creation.y = y;
  creation.kind = kAuraSparkKind;
  creation.number = kAuraSparkLayer;
  creation.extra = value;
  const uint32_t spark =
      c_.Call<uint32_t>(sym::SpawnSpriteEffect, kAuraSparkKind, kAuraSparkLayer, value);
  // The seed advances before the check for a missing spark, so the random sequence doesn't depend
  // on whether one was created.
  const uint32_t r = (AdvanceRandomSeed(c_) >> 16) % kAuraSparkSpread;
  // -64 * j - 8 * t is the angle of ring two's point j, so the spark flies outward within +48 to
  // -47 units of it. For t = 9 and j = 1 the point is at 376 and the spark between 329 and 424. A
  // change to ring two's phase or direction in Aura has to be repeated here.
  const uint32_t angle = (48 - r - kAuraStep * j - 8 * t) & kAngleMask;
  if (spark == 0) return;
  At(spark + kParticleAngle) = angle;
  At(spark + kParticleSpeed) = static_cast<uint32_t>(kAuraSparkSpeed);
  // The velocity is worked out from the same speed and angle stored above, so the four words
  // agree.
  At(spark + kParticleVelocityY) = static_cast<uint32_t>(kAuraSparkSpeed * Sine(c_, angle + 128));
  At(spark + kParticleVelocityX) = static_cast<uint32_t>(kAuraSparkSpeed * Sine(c_, angle));
}

uint32_t BodyDrawTask(GuestContext& c, uint32_t owner, uint32_t, uint32_t,
                      gp<BodyTaskParams> params) {
  BodyDraw(c, owner, params).Run();
  return 1;
}

// ---- [tasks] ---------------------------------------------------------------

uint32_t EffectDrawTask(GuestContext& c, uint32_t owner, uint32_t, uint32_t, uint32_t) {
  // Only draws: the records of array B are added in Aura, which also advances them during a pause.
  DrawWorkArrayA(c, owner);
  DrawWorkArrayB(c, owner);
  return 1;
}

uint32_t CreateBodyDrawTask(GuestContext& c, uint32_t manager, gp<Type1a3Work> base) {
  base->overlay_colour = kOverlayColour;
  const uint32_t handle =
      StartTintedDrawTask(c, manager, sym::BodyDrawTask, base.address() + offsetof(Type1a3Work, overlay_colour),
                     base.address() + offsetof(Type1a3Work, overlay_fade));
  // There is a single word for this handle, so a second call replaces the first task's handle.
  Word(c, sym::Type1a8OverlayTaskHandle) = handle;
  return handle;
}

uint32_t CreateBodyAndEffectTasks(GuestContext& c, uint32_t manager, gp<Type1a3Work> base) {
  // No index is added to the offset of parts, so this is the colour of part 0.
  const uint32_t body_colour =
      base.address() + offsetof(Type1a3Work, parts) + offsetof(Type1a3Part, colour);
  Word(c, sym::Type1a8BaseTaskHandle) = StartTintedDrawTask(c, manager, sym::BodyDrawTask, body_colour, 0);
  // Only this handle is returned; the body task's handle can be read only from its own word.
  const uint32_t handle = c.Call<uint32_t>(sym::CreatePriorityTask, manager, kTintedDrawTaskPriority,
                                           c.Address(sym::EffectDrawTask), 0u);
  Word(c, sym::Type1a8EffectTaskHandle) = handle;
  return handle;
}

}  // namespace

// Forgets the handles without ending the tasks, which can't be reached through these words
// afterwards.
void ClearBodyTaskHandles(GuestContext& c) {
  Word(c, sym::Type1a8BaseTaskHandle) = 0;
  Word(c, sym::Type1a8OverlayTaskHandle) = 0;
  Word(c, sym::Type1a8EffectTaskHandle) = 0;
}

XRT_GUEST_ROUTINE(sym::BodyDrawTask, BodyDrawTask);
XRT_GUEST_ROUTINE(sym::EffectDrawTask, EffectDrawTask);
XRT_GUEST_ROUTINE(sym::CreateBodyDrawTask, CreateBodyDrawTask);
XRT_GUEST_ROUTINE(sym::CreateBodyAndEffectTasks, CreateBodyAndEffectTasks);
XRT_GUEST_ROUTINE(sym::ClearBodyTaskHandles, ClearBodyTaskHandles);
XRT_GUEST_ROUTINE(sym::FoldAngle, FoldAngle);
// Both symbols run the same function, as do the four for ApplyParallaxX below, so a change to
// either function reaches the callers of all its symbols.
XRT_GUEST_ROUTINE(sym::FoldAngleTwin, FoldAngle);
XRT_GUEST_ROUTINE(sym::ApplyParallaxX, ApplyParallaxX);
XRT_GUEST_ROUTINE(sym::ApplyParallaxXTwin1, ApplyParallaxX);
XRT_GUEST_ROUTINE(sym::ApplyParallaxXTwin2, ApplyParallaxX);
XRT_GUEST_ROUTINE(sym::ApplyParallaxXTwin3, ApplyParallaxX);

}  // namespace orvane::module
