// The straight bullets' updates: one routine, repeated in the kind table
// with small differences. Each flies the bullet along its velocity
// (changing speed on the timed motion where it takes it), plays its sprite
// animation and, once fast enough, draws a row of fading afterimages behind
// it. The rows differ in the animation's cycle, in whether the sprite id
// goes through a frame table, and in whether the flip code is applied. The
// bullet system removes them off screen; they never end by themselves.

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/kind_steps.h"

namespace orvane::module {
namespace straight_bullets {

// How a member draws the bullet's own sprite: through the shared sprite
// drawer, or itself (through a frame table and mirrored, or plainly).
enum class OwnSprite : uint8_t { kPoolDrawer, kSixFrames, kEightFrames, kPlain };

struct StraightRow {
  bool timed;  // takes the timed speed change
  FrameCycle cycle;
  OwnSprite sprite;
  bool afterimages;
  bool mirrored_afterimages;
};

constexpr CycleRule kRem = CycleRule::kRemainder;
constexpr CycleRule kRestart = CycleRule::kRestart;
constexpr CycleRule kMask = CycleRule::kMask;
constexpr OwnSprite kPool = OwnSprite::kPoolDrawer;

constexpr StraightRow kTrail1{true, {kRem, 4}, kPool, true, true};
constexpr StraightRow kTrail2{true, {kRem, 12}, kPool, true, true};
constexpr StraightRow kTrail3{true, {kRem, 4}, kPool, true, true};
constexpr StraightRow kTrail4{true, {kRem, 4}, kPool, true, true};
constexpr StraightRow kTrail5{true, {kRem, 3}, kPool, true, true};
constexpr StraightRow kTrail6{true, {kRem, 3}, kPool, true, true};
constexpr StraightRow kTrail7{true, {kRestart, 4}, kPool, true, true};
constexpr StraightRow kTrail8{true, {kRestart, 3}, kPool, true, true};
constexpr StraightRow kTrail9{true, {kRestart, 4}, kPool, true, true};
constexpr StraightRow kTrail10{true, {kRestart, 3}, kPool, true, true};
constexpr StraightRow kTrail11{true, {kMask, 4}, kPool, true, true};
constexpr StraightRow kTrail12{true, {kMask, 8}, kPool, true, true};
constexpr StraightRow kTrail13{true, {kMask, 8}, kPool, true, true};
constexpr StraightRow kTrail14{true, {kMask, 4}, kPool, true, true};
constexpr StraightRow kTrail15{true, {kRestart, 6}, OwnSprite::kSixFrames, true, false};
constexpr StraightRow kTrail16{true, {kRestart, 8}, OwnSprite::kEightFrames, true, false};
constexpr StraightRow kTrail17{true, {kMask, 4}, OwnSprite::kPlain, true, false};
constexpr StraightRow kTrail18{false, {kMask, 4}, OwnSprite::kPlain, true, false};
constexpr StraightRow kTrail19{false, {kRem, 3}, kPool, false, false};

// The bullet's own sprite at its new frame; the id drawn.
uint32_t DrawOwnSprite(GuestContext& c, gp<LiveBullet> b, OwnSprite how) {
  switch (how) {
    case OwnSprite::kPoolDrawer:
      c.Call(sym::DrawPoolEntrySprite, b.address());
      return b->sprite.get() + b->frame;
    case OwnSprite::kSixFrames:
      return DrawBulletSprite(c, b, SixFrameSprite(c, b), true);
    case OwnSprite::kEightFrames:
      return DrawBulletSprite(c, b, EightFrameSprite(c, b), true);
    case OwnSprite::kPlain:
      break;
  }
  return DrawBulletSprite(c, b, b->sprite.get() + b->frame, false);
}

template <const StraightRow& Row>
uint32_t UpdateTrailBullet(GuestContext& c, gp<LiveBullet> b) {
  if (Row.timed) c.Call(sym::AdvanceTimedMotion, b.address());
  MoveKindBullet(b);
  Animate(b, Row.cycle);
  const uint32_t id = DrawOwnSprite(c, b, Row.sprite);
  // The afterimages follow this frame's move and velocity, so a bullet
  // whose speed just changed draws them along its new velocity.
  if (Row.afterimages) DrawAfterimages(c, b, id, Row.mirrored_afterimages);
  return 1;
}

// The first character's normal module draws the two frame-table members
// through the pool's drawer at the table's offset (marked bullets
// highlighted) instead of drawing them itself; their afterimages keep no
// flip code.
enum class FrameTable : uint8_t { kSix, kEight };

template <FrameTable Table>
uint32_t DrawnTrailEntryStep(GuestContext& c, gp<LiveBullet> b) {
  c.Call(sym::AdvanceTimedMotion, b.address());
  MoveKindBullet(b);
  const bool six = Table == FrameTable::kSix;
  Animate(b, {CycleRule::kRestart, six ? 6 : 8});
  const uint32_t id = six ? SixFrameSprite(c, b) : EightFrameSprite(c, b);
  c.Call(sym::DrawPoolEntrySpriteWithFrame, b.address(), id - b->sprite.get());
  DrawAfterimages(c, b, id, false);
  return 1;
}

uint32_t TrailEntryStepA(GuestContext& c, gp<LiveBullet> b) { return DrawnTrailEntryStep<FrameTable::kSix>(c, b); }
uint32_t TrailEntryStepB(GuestContext& c, gp<LiveBullet> b) { return DrawnTrailEntryStep<FrameTable::kEight>(c, b); }

}  // namespace straight_bullets

#define ORVANE_TRAIL_BULLET(n) \
  XRT_GUEST_ROUTINE(sym::UpdateTrailBullet##n, straight_bullets::UpdateTrailBullet<straight_bullets::kTrail##n>)
ORVANE_TRAIL_BULLET(1);
ORVANE_TRAIL_BULLET(2);
ORVANE_TRAIL_BULLET(3);
ORVANE_TRAIL_BULLET(4);
ORVANE_TRAIL_BULLET(5);
ORVANE_TRAIL_BULLET(6);
ORVANE_TRAIL_BULLET(7);
ORVANE_TRAIL_BULLET(8);
ORVANE_TRAIL_BULLET(9);
ORVANE_TRAIL_BULLET(10);
ORVANE_TRAIL_BULLET(11);
ORVANE_TRAIL_BULLET(12);
ORVANE_TRAIL_BULLET(13);
ORVANE_TRAIL_BULLET(14);
ORVANE_ROUTINE_VERSIONS(sym::UpdateTrailBullet15, &BuildDescriptor::trail_entry_steps,
                        &straight_bullets::UpdateTrailBullet<straight_bullets::kTrail15>,
                        &straight_bullets::TrailEntryStepA);
ORVANE_ROUTINE_VERSIONS(sym::UpdateTrailBullet16, &BuildDescriptor::trail_entry_steps,
                        &straight_bullets::UpdateTrailBullet<straight_bullets::kTrail16>,
                        &straight_bullets::TrailEntryStepB);
ORVANE_TRAIL_BULLET(17);
ORVANE_TRAIL_BULLET(18);
ORVANE_TRAIL_BULLET(19);
#undef ORVANE_TRAIL_BULLET

}  // namespace orvane::module
