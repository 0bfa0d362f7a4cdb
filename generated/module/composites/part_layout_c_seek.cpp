// Part-layout library C's seek motions: the second point steers toward a
// target while it puffs smoke; once the anchor's kick has died down and 17
// frames more have passed, the anchor is kicked upward, and two of the
// motions release a listed object at the second point on that frame and
// send the second point up the screen.
//
// Index:
//   [starters]  StartMotionSeekReleaseC, StartMotionSeekC,
//               StartMotionSeekHoverReleaseC
//   [motions]   MotionSeekReleaseC, MotionSeekC, MotionSeekHoverReleaseC

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/part_layout_c.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace part_layout_c_seek {

struct SeekStateC {
  enum : int32_t { kWaiting = 0, kCounting = 1, kKicked = 2, kReleased = 3 };
  be<int32_t> state;
  be<int32_t> countdown;
  uint8_t unused_8[8];
  be<int32_t> target_x, target_y;  // of the second point
  uint8_t unused_24[40];
};
XRT_CHECK_OFFSET(SeekStateC, target_x, 16);
XRT_CHECK_SIZE(SeekStateC, 64);

inline constexpr uint32_t kSeekBytes = 52;

// ---- [starters] ------------------------------------------------------------

// The three starters differ only in the motion they install. Without task
// memory a starter prepares nothing and stays installed, to try again on
// the next frame.
template <const CodeSymbol& Motion>
uint32_t StartMotionSeekAnyC(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const gp<SeekStateC> s = MotionBlockC<SeekStateC>(c, record, kSeekBytes);
  if (!s) return 1;
  PartLayoutAreaC& w = *LayoutAreaCOf(owner);
  s->state = SeekStateC::kWaiting;
  w.speed = 1;
  w.heading = 256;
  s->target_x = 0x780000;
  s->target_y = 0xC00000;
  w.second_heading = 0;
  w.second_speed = 4;
  w.second_kick_speed = 64;
  w.second_kick_heading = 32;
  return InstallMotionC(c, record, Motion);
}

// ---- [motions] -------------------------------------------------------------

// What tells the three motions apart.
struct SeekVariantC {
  enum Smoke : uint8_t { kBeforeKick, kUntilReleasedBody };
  Smoke smoke;
  bool hovers;            // states 2 and 3 hover instead of steering
  uint32_t release_type;  // the listed object released on the kick's frame; 0 for none
};
inline constexpr SeekVariantC kSeekReleaseC{SeekVariantC::kBeforeKick, false, 244};
inline constexpr SeekVariantC kSeekC{SeekVariantC::kUntilReleasedBody, false, 0};
inline constexpr SeekVariantC kSeekHoverReleaseC{SeekVariantC::kUntilReleasedBody, true, 249};

inline constexpr int32_t kReleasedBodyKind = 8;
inline constexpr int32_t kFadingBodyKind = 7;
inline constexpr uint32_t kSmokeSource = 9;  // the body part whose layer and sway the puffs and release use

int32_t SeekDrawC(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

// The steering of the second point toward the target (P before the move).
void SteerSecondPointC(GuestContext& c, PartLayoutAreaC& w, const SeekStateC& s, int32_t px, int32_t py) {
  const int32_t tx = s.target_x.get(), ty = s.target_y.get();
  w.second_speed = EstimatedDistance(tx, ty, px, py) > 0x100000 ? 6 : 4;
  const uint32_t g = c.Call<uint32_t>(sym::AngleStep, tx, ty, px, py) & 0xFFFF;
  w.second_heading = c.Call<uint32_t>(sym::TurnAngleToward, g, w.second_heading.get(), 4u) & 0xFFFF;
}

// Hovering: the second point climbs at 10, 11, 12, 10, ... while element 2
// blinks through frames 7 down to 2 and back.
void HoverSecondPointC(GuestContext& c, PartLayoutAreaC& w) {
  int32_t speed = AddWrap(w.second_speed.get(), 1);
  if (speed > 12) speed = 10;
  w.second_speed = speed;
  w.second_heading = 256;
  const int32_t v = static_cast<int32_t>((Word(c, sym::StageFrameCounter).get() / 6) % 10);
  w.elements[PartLayoutAreaC::kSeekElement].anim_frame = v < 5 ? 7 - v : 7 - (10 - v);
}

// One puff at P: 16 whole units of spread in x and y, kind 20 or 21, flying
// at 16..24 with a heading of 248..264.
void PuffSmokeC(GuestContext& c, const PartLayoutAreaC& w, const SeekVariantC& variant, int32_t state, int32_t px,
                int32_t py) {
  int32_t layer = SubWrap(w.parts[kSmokeSource].slots[0].smoke_layer.get(), 1);
  if (variant.hovers && state >= SeekStateC::kKicked) layer = AddWrap(layer, SeekDrawC(c, 2));
  const int32_t x = AddWrap(px, MulWrap(SeekDrawC(c, 16) - 8, 0x10000));
  const int32_t y = AddWrap(py, MulWrap(SeekDrawC(c, 16) - 24, 0x10000));
  const uint32_t kind = 20 + static_cast<uint32_t>(SeekDrawC(c, 1));
  CreationWords& spawn = Creation(c);
  spawn.kind = kind;
  spawn.number = static_cast<uint32_t>(layer);
  const gp<DelayedEffectRecord> e = SpawnDebrisAt(c, kind, layer, x, y);
  if (e) e->anchor = 0;
  if (variant.hovers) {
    const int32_t flags = SeekDrawC(c, 2);
    if (flags == 0 && e) e->flags = 10;
  }
  const int32_t speed = 16 + SeekDrawC(c, 8);
  const int32_t heading = 248 + SeekDrawC(c, 16);
  c.Call(sym::SetVelocityFromAngle, e.address(), speed, heading);
}

// The release on the kick's frame at P', the second point after the move.
void ReleaseAtSecondPointC(GuestContext& c, PartLayoutAreaC& w, SeekStateC& s, const SeekVariantC& variant) {
  const int32_t px = AddWrap(w.x.get(), w.second_x.get());
  const int32_t py = AddWrap(w.y.get(), w.second_y.get());
  UnitPartRecord& body = w.elements[PartLayoutAreaC::kBodyAnimation];
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> p) {
        p[0] = w.second_speed.get();
        p[1] = static_cast<int32_t>(w.second_heading.get());
        p[3] = w.fade;
        p[4] = body.anim_frame;
        p[5] = w.release_word;
        p[6] = s.target_x;
        p[7] = s.target_y;
      },
      [&](gp<be<int32_t>> p) {
        const int32_t below = w.parts[kSmokeSource].slots[0].sway_y.get() / 10;
        return c.Call<uint32_t>(sym::StartListedObject, variant.release_type, px, AddWrap(py, below), p);
      });
  s.state = SeekStateC::kReleased;
  if (variant.hovers) {
    body.hidden_flag = 1;
  } else {
    body.anim_state = kReleasedBodyKind;
    w.elements[PartLayoutAreaC::kSeekElement].hidden_flag = 1;
    if (w.attachment.get() != 0) {
      c.Call(sym::RemoveObjectEmitter, w.owner.get(), w.attachment.get());
      w.attachment = 0;
    }
  }
  s.target_x = px;
  s.target_y = 0;
}

inline constexpr int32_t kSeekWait = 16;
inline constexpr int32_t kKickSpeed = 13, kAnchorKick = 48;
inline constexpr uint32_t kAnchorKickHeading = 256;
inline constexpr int32_t kFadeStep = 4, kFadeFull = 255;

template <const SeekVariantC& Variant>
uint32_t MotionSeekAnyC(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const gp<PartLayoutAreaC> area = LayoutAreaCOf(owner);
  const gp<SeekStateC> block = MotionBlockC<SeekStateC>(c, record, 0);
  if (!block) return MovePartLayoutC(c, area);
  SeekStateC& s = *block;
  PartLayoutAreaC& w = *area;

  if (s.state.get() == SeekStateC::kWaiting) {
    if (w.kick_speed.get() <= 0) {
      s.state = SeekStateC::kCounting;
      s.countdown = kSeekWait;
    }
  } else if (s.state.get() == SeekStateC::kCounting) {
    s.countdown = SubWrap(s.countdown.get(), 1);
    if (s.countdown.get() < 0) {
      w.speed = kKickSpeed;
      w.kick_speed = kAnchorKick;
      w.kick_heading = kAnchorKickHeading;
      s.state = SeekStateC::kKicked;
    }
  }

  const int32_t state = s.state.get();
  const int32_t px = AddWrap(w.x.get(), w.second_x.get());
  const int32_t py = AddWrap(w.y.get(), w.second_y.get());
  UnitPartRecord& body = w.elements[PartLayoutAreaC::kBodyAnimation];
  if (Variant.hovers && state != SeekStateC::kWaiting && state != SeekStateC::kCounting) {
    HoverSecondPointC(c, w);
  } else {
    SteerSecondPointC(c, w, s, px, py);
  }
  w.elements[PartLayoutAreaC::kSeekElement].turn_angle = w.second_heading;

  const bool smokes = Variant.smoke == SeekVariantC::kBeforeKick
                          ? state == SeekStateC::kWaiting || state == SeekStateC::kCounting
                          : body.anim_state.get() != kReleasedBodyKind;
  if (smokes && (Word(c, sym::StageFrameCounter).get() & 3) == 0) PuffSmokeC(c, w, Variant, state, px, py);

  if (body.anim_state.get() == kFadingBodyKind) {
    const int32_t fade = AddWrap(w.fade.get(), kFadeStep);
    w.fade = fade > kFadeFull ? kFadeFull : fade;
  }

  MovePartLayoutC(c, area);

  if (Variant.release_type != 0 && s.state.get() == SeekStateC::kKicked) ReleaseAtSecondPointC(c, w, s, Variant);
  return 1;
}

}  // namespace part_layout_c_seek
}  // namespace

XRT_GUEST_ROUTINE(sym::StartMotionSeekReleaseC, part_layout_c_seek::StartMotionSeekAnyC<sym::MotionSeekReleaseC>);
XRT_GUEST_ROUTINE(sym::StartMotionSeekC, part_layout_c_seek::StartMotionSeekAnyC<sym::MotionSeekC>);
ORVANE_ROUTINE_VERSIONS(sym::StartMotionSeekHoverReleaseC, &BuildDescriptor::seek_hover_starter, kNotBuilt,
                        &part_layout_c_seek::StartMotionSeekAnyC<sym::MotionSeekHoverReleaseC>);
XRT_GUEST_ROUTINE(sym::MotionSeekReleaseC, part_layout_c_seek::MotionSeekAnyC<part_layout_c_seek::kSeekReleaseC>);
XRT_GUEST_ROUTINE(sym::MotionSeekC, part_layout_c_seek::MotionSeekAnyC<part_layout_c_seek::kSeekC>);
XRT_GUEST_ROUTINE(sym::MotionSeekHoverReleaseC,
                  part_layout_c_seek::MotionSeekAnyC<part_layout_c_seek::kSeekHoverReleaseC>);

}  // namespace orvane::module
