// The third character's phases of the stage's scoring objects. The curve
// flight carries an object along its player's cubic curve (or lets it drift)
// and draws it in two alternating layers; the homing flight steers it to the
// point straight below the player and draws it with a trail. Both begin with
// a two-frame start sprite, at whose end the object hands its data to its
// owner's linked record. The burst
// phase: an object whose own phase ended flies off in a random direction at
// a third of its speed, throws out one effect and (unless one just started)
// a burst sound on its first frame, and plays an eight-frame animation,
// after which it is done.

#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/players/ambrel_flight_phases.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace ambrel_scoring_phases {

// A scoring object's record: the phase routine at +140 runs every step.
struct ScoringPhaseRecord {
  uint8_t state;             // 2 while flying, 3 while bursting
  uint8_t kind;              // the side the object belongs to
  uint8_t set_up;            // 0: the phase routine sets the record up first
  uint8_t hand_off_column;
  uint8_t hand_off_row;      // also the score units
  int8_t start_countdown;
  uint8_t owned_6[2];
  be<int32_t> x, y;          // 16.16
  be<int32_t> step_x, step_y;
  uint8_t owned_24[8];
  be<int32_t> start_x, start_y;
  uint8_t owned_40[16];
  be<uint16_t> start_sprite;
  uint8_t owned_58[10];
  be<int32_t> speed;
  be<int32_t> curve_t;       // 0 to 128 along the curve; the homing radius's second part
  be<uint32_t> heading;      // 512 per turn
  be<uint32_t> trail_colour; // homing flight: 0 or not 0
  uint8_t owned_84[8];
  be<uint32_t> hand_off_value;
  uint8_t owned_96[4];
  be<uint32_t> player;       // the player record the object belongs to
  uint8_t owned_104[6];
  uint8_t frame;
  uint8_t owned_111;
  int8_t frame_countdown;
  uint8_t frame_delay;
  uint8_t owned_114;
  uint8_t curve_mode;        // non-zero follows the curve, 0 drifts
  uint8_t owner_blink;
  uint8_t countdown;
  uint8_t owned_118[2];
  be<uint32_t> sprite_set;
  uint8_t owned_124[4];
  be<uint32_t> owner;        // 0 for none; its +28 is the linked record
  uint8_t owned_132[4];
  be<uint32_t> anchor_selector;  // its word +12 is the anchor and curve index
  be<uint32_t> phase_routine;
};
XRT_CHECK_OFFSET(ScoringPhaseRecord, start_countdown, 5);
XRT_CHECK_OFFSET(ScoringPhaseRecord, x, 8);
XRT_CHECK_OFFSET(ScoringPhaseRecord, step_y, 20);
XRT_CHECK_OFFSET(ScoringPhaseRecord, start_x, 32);
XRT_CHECK_OFFSET(ScoringPhaseRecord, start_sprite, 56);
XRT_CHECK_OFFSET(ScoringPhaseRecord, trail_colour, 80);
XRT_CHECK_OFFSET(ScoringPhaseRecord, hand_off_value, 92);
XRT_CHECK_OFFSET(ScoringPhaseRecord, player, 100);
XRT_CHECK_OFFSET(ScoringPhaseRecord, curve_mode, 115);
XRT_CHECK_OFFSET(ScoringPhaseRecord, countdown, 117);
XRT_CHECK_OFFSET(ScoringPhaseRecord, anchor_selector, 136);
XRT_CHECK_OFFSET(ScoringPhaseRecord, speed, 68);
XRT_CHECK_OFFSET(ScoringPhaseRecord, heading, 76);
XRT_CHECK_OFFSET(ScoringPhaseRecord, frame, 110);
XRT_CHECK_OFFSET(ScoringPhaseRecord, frame_countdown, 112);
XRT_CHECK_OFFSET(ScoringPhaseRecord, frame_delay, 113);
XRT_CHECK_OFFSET(ScoringPhaseRecord, sprite_set, 120);
XRT_CHECK_OFFSET(ScoringPhaseRecord, owner, 128);
XRT_CHECK_OFFSET(ScoringPhaseRecord, phase_routine, 140);

// The owner of a scoring object, and the record it hands the object's data to.
struct ScoringOwner {
  uint8_t owned_0[8];
  be<uint32_t> blink;
  uint8_t owned_12[16];
  be<uint32_t> linked;
};
XRT_CHECK_OFFSET(ScoringOwner, blink, 8);
XRT_CHECK_OFFSET(ScoringOwner, linked, 28);

// The linked record: the words a hand-off fills, and the word a burst clears.
struct LinkedRecordHead {
  uint8_t owned_0[8];
  be<uint32_t> word_8;
  uint8_t owned_12[20];
  be<uint32_t> first[2];
  be<uint32_t> second[2];
  be<uint32_t> value;
  uint8_t owned_52[8];
  be<uint32_t> position;     // the object's position words
  be<uint32_t> word_64;
};
XRT_CHECK_OFFSET(LinkedRecordHead, word_8, 8);
XRT_CHECK_OFFSET(LinkedRecordHead, first, 32);
XRT_CHECK_OFFSET(LinkedRecordHead, second, 40);
XRT_CHECK_OFFSET(LinkedRecordHead, value, 48);
XRT_CHECK_OFFSET(LinkedRecordHead, position, 60);
XRT_CHECK_OFFSET(LinkedRecordHead, word_64, 64);

struct AnchorSelector {
  uint8_t owned_0[12];
  be<uint32_t> index;
};
XRT_CHECK_OFFSET(AnchorSelector, index, 12);

// A player's path block (module data): anchors every 128 bytes, then the
// curve records the path routine reads.
inline constexpr uint32_t kPathBlockSize = 2352, kAnchorSize = 128, kAnchorX = 16;
struct PathAnchor {
  be<int32_t> x, y;
};

struct HandOffEntry {
  be<uint32_t> first, second;
};

struct CurvePoint {
  be<int32_t> x, y;          // whole pixels
};

constexpr uint8_t kBurstState = 3;
constexpr uint32_t kBurstFrames = 8;
constexpr uint32_t kBurstEffectKind = 1, kBurstEffectLayer = 153, kBurstEffectExtra = 64;
constexpr uint32_t kBurstSpritePriority = 152;
constexpr uint32_t kBurstSpriteMode = 0x02218000;
constexpr uint32_t kBurstSoundHold = 3;
constexpr uint32_t kHeadingSteps = 65, kHeadingStep = 8;
constexpr uint32_t kQuarterTurn = 128;

constexpr uint8_t kFlyingState = 2;
constexpr int8_t kStartFrames = 2;
constexpr uint32_t kLastAnimationFrame = 3;
constexpr int32_t kLastCurveT = 128;
constexpr int32_t kCurveBottom = 0x157FFFF;
constexpr uint32_t kStartSpritePriority = 151, kStartSpriteMode = 0x0221FF00;
constexpr uint32_t kLayerPriority = 154;
constexpr uint32_t kLargeGlowUnits = 4, kFullAlphaUnits = 6;
constexpr uint32_t kCurveGlowMode = 0x0221C000, kCurveGlowColour = 0x00606100;
constexpr uint32_t kDriftGlowMode = 0x0221A000, kDriftGlowColour = 0x005050E0;
constexpr uint32_t kPlainBodyMode = 0x02138000, kGrey = 0x00808080;
constexpr uint32_t kSparkSprite = 397, kSparkMode = 0x02214000, kSparkColour = 0x00807030;
constexpr uint32_t kSecondLayerMode = 0x02210000;
constexpr int32_t kHomingTargetY = 0x1E00000;  // 480.0
constexpr uint32_t kHomingTurn = 24;
constexpr int32_t kHomingRadiusBase = 32;
constexpr int32_t kHomingBottom = 0x1580000, kHomingTop = -0x180000, kHomingRight = 0x1080000,
                  kHomingLeft = -0x180000;
constexpr uint32_t kHomingPriority = 150;
constexpr uint32_t kTrailOverlaySprite = 388;
struct TrailStyle {
  uint32_t trail_mode, trail_colour, overlay_mode, overlay_colour;
};
constexpr TrailStyle kTrailStyles[] = {{0x02234000, 0x00008060, 0x02212000, 0x00007050},
                                       {0x02238000, 0x00008080, 0x02216000, 0x00002080}};

// The record the owner links, or 0 when there is no owner or no link.
uint32_t LinkedRecord(const ScoringPhaseRecord& r) {
  const gp<ScoringOwner> owner(r.owner.get());
  return owner ? owner->linked.get() : 0;
}

// The number of one inline draw of the module's generator.
uint32_t DrawNumber(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

PlayerBlock PlayerOf(const ScoringPhaseRecord& r) { return PlayerBlock(r.player.get()); }
uint32_t PathIndex(const ScoringPhaseRecord& r) { return gp<AnchorSelector>(r.anchor_selector.get())->index.get(); }
PathAnchor Anchor(const GuestContext& c, const ScoringPhaseRecord& r) {
  const uint32_t block = c.Address(sym::AmbrelPathBlocks) + kPathBlockSize * PlayerOf(r)->number;
  return *gp<PathAnchor>(block + kAnchorSize * PathIndex(r) + kAnchorX);
}
// The kind byte is the object's side: the x step of its side's scroll that
// the stage objects' frame routine publishes for this frame.
int32_t SideStep(const GuestContext& c, const ScoringPhaseRecord& r) {
  return static_cast<int32_t>(Word(c, sym::SideStepX, r.kind).get());
}
int32_t SpriteSet(const ScoringPhaseRecord& r) { return static_cast<int32_t>(r.sprite_set.get()); }

void SetUpFlight(ScoringPhaseRecord& r) {
  if (r.set_up != 0) return;
  r.set_up = 1;
  r.state = kFlyingState;
  r.start_countdown = kStartFrames;
}

// The object's data goes to its owner's linked record; an owner without one
// (or no owner) has nowhere to take it, and the hand-off is skipped.
void HandOff(GuestContext& c, gp<ScoringPhaseRecord> record, DataSymbol table) {
  const ScoringPhaseRecord& r = *record;
  const gp<LinkedRecordHead> linked(LinkedRecord(r));
  if (!linked) return;
  const uint32_t row = Word(c, table, r.hand_off_row).get();
  const HandOffEntry& e = *gp<HandOffEntry>(row + sizeof(HandOffEntry) * r.hand_off_column);
  linked->first[0] = e.first.get();
  linked->first[1] = e.first.get();
  linked->second[0] = e.second.get();
  linked->second[1] = e.second.get();
  linked->value = r.hand_off_value.get();
  linked->position = record.address() + offsetof(ScoringPhaseRecord, x);
  linked->word_64 = 0;
}

void Animate(ScoringPhaseRecord& r) {
  r.frame_countdown = static_cast<int8_t>(r.frame_countdown - 1);
  if (r.frame_countdown >= 0) return;
  r.frame_countdown = static_cast<int8_t>(r.frame_delay);
  r.frame = static_cast<uint8_t>(r.frame + 1u > kLastAnimationFrame ? 0 : r.frame + 1);
}

// The stage objects' direction table: the sprite step and the rotation bits
// of a heading.
ShotDirection DirectionOf(const GuestContext& c, uint32_t heading) {
  return ShotDirectionOf(c, static_cast<int32_t>(heading));
}
uint32_t RotationBits(const ShotDirection& d) { return d.flip << kTopBitsShift; }

// The curve point at t, or false when the curve isn't in use.
bool CurvePointAt(GuestContext& c, const ScoringPhaseRecord& r, int32_t t, CurvePoint& out) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(CurvePoint));
  const gp<CurvePoint> point = frame.Alloc<CurvePoint>();
  point->x = 0;
  point->y = 0;
  const uint32_t ok = c.Call<uint32_t>(sym::BezierPathPoint, r.player.get(), PathIndex(r), t, point.address());
  out = *point;
  return ok != 0;
}

void Drift(GuestContext& c, ScoringPhaseRecord& r) {
  r.x = AddWrap(r.x.get(), SideStep(c, r));
  const uint32_t heading = r.heading.get();
  r.step_x = MulWrap(Sine(c, heading), r.speed.get());
  r.step_y = MulWrap(Sine(c, heading + kQuarterTurn), r.speed.get());
  r.x = AddWrap(r.x.get(), r.step_x.get());
  r.y = AddWrap(r.y.get(), r.step_y.get());
}

uint32_t AmbrelCurveFlightPhase(GuestContext& c, gp<ScoringPhaseRecord> record) {
  ScoringPhaseRecord& r = *record;
  SetUpFlight(r);
  if (r.curve_mode != 0) {
    CurvePoint p1{}, p2{};
    CurvePointAt(c, r, r.curve_t.get(), p1);
    const int32_t t = AddWrap(r.curve_t.get(), r.speed.get() / 16 / 2);
    r.curve_t = t;
    if (t > kLastCurveT) {
      if (const gp<ScoringOwner> owner{r.owner.get()}) owner->blink = 0;
      r.set_up = 0;
      r.phase_routine = c.Address(sym::ScatterPhase);
      return 1;
    }
    if (CurvePointAt(c, r, t, p2)) {
      const int32_t x2 = MulWrap(p2.x.get(), 0x10000), y2 = MulWrap(p2.y.get(), 0x10000);
      r.x = x2;
      r.y = y2;
      r.heading = c.Call<uint32_t>(sym::DirectionToward, x2, y2, MulWrap(p1.x.get(), 0x10000),
                                   MulWrap(p1.y.get(), 0x10000));
    } else {
      Drift(c, r);
    }
  } else {
    Drift(c, r);
  }

  const ShotDirection dir = DirectionOf(c, r.heading.get());
  const uint32_t step = 4u * dir.row;
  const uint32_t rotation = RotationBits(dir);
  if (r.start_countdown != 0) {
    if (r.start_countdown == kStartFrames) {
      r.start_x = r.x.get();
      r.start_y = r.y.get();
    } else {
      r.start_x = AddWrap(r.start_x.get(), PlayerOf(r).own_move_x().get());
    }
    FlagSprite(c, DrawSprite(c, step + r.start_sprite.get(), r.start_x.get(), r.start_y.get(), kStartSpritePriority),
               kStartSpriteMode | rotation);
    r.start_countdown = static_cast<int8_t>(r.start_countdown - 1);
    if (r.start_countdown <= 0) HandOff(c, record, sym::CurveFlightHandOffs);
  }
  if (const gp<ScoringOwner> owner{r.owner.get()}) {
    r.owner_blink = static_cast<uint8_t>(1 - (r.owner_blink & 1));
    owner->blink = r.owner_blink;
  }
  if (r.y.get() > kCurveBottom) return 0;
  Animate(r);
  if (r.countdown != 0) r.countdown = static_cast<uint8_t>(r.countdown - 1);

  // The layers are the stage objects' body and glow sprites of the set: the
  // glow bases lie right after the body bases, four sets further on.
  const int32_t set = SpriteSet(r);
  const uint32_t tail = step + 3 - r.frame;
  const int32_t x = r.x.get(), y = r.y.get();
  const bool odd = ((Word(c, sym::StageFrameCounter).get() + r.kind) & 1) != 0;
  const uint32_t units = r.hand_off_row;
  if (!odd) {
    const gp<SpriteCommand> body =
        DrawSprite(c, ShotSpriteBase(c, sym::BodySpriteBase, set) + tail, x, y, kLayerPriority);
    if (units > kLargeGlowUnits) {
      const bool curve = r.curve_mode != 0;
      FlagSprite(c, body, (curve ? kCurveGlowMode : kDriftGlowMode) | rotation,
                 curve ? kCurveGlowColour : kDriftGlowColour);
    } else {
      FlagSprite(c, body, kPlainBodyMode | rotation, kGrey);
      FlagSprite(c, DrawSprite(c, kSparkSprite, x, y, kLayerPriority), kSparkMode, kSparkColour);
    }
  } else {
    const uint32_t alpha = units < kFullAlphaUnits ? 255 : 240;
    FlagSprite(c, DrawSprite(c, ShotSpriteBase(c, sym::GlowSpriteBase, set) + tail, x, y, kLayerPriority),
               kSecondLayerMode | alpha << kFadeShift | rotation, kGrey);
  }
  if (r.curve_mode == 0) r.x = Anchor(c, r).x.get();
  return 1;
}

uint32_t AmbrelHomingFlightPhase(GuestContext& c, gp<ScoringPhaseRecord> record) {
  ScoringPhaseRecord& r = *record;
  SetUpFlight(r);
  if (r.start_countdown != 0) {
    const PathAnchor anchor = Anchor(c, r);
    r.start_x = anchor.x.get();
    r.start_y = anchor.y.get();
    r.start_countdown = static_cast<int8_t>(r.start_countdown - 1);
    if (r.start_countdown <= 0) HandOff(c, record, sym::HomingFlightHandOffs);
  }
  const uint32_t target =
      c.Call<uint32_t>(sym::DirectionToward, PlayerOf(r).x().get(), kHomingTargetY, r.x.get(), r.y.get());
  r.heading = c.Call<uint32_t>(sym::TurnAngleToward, target, r.heading.get(), kHomingTurn);
  const uint32_t heading = r.heading.get();
  const int32_t radius = AddWrap(AddWrap(r.speed.get(), r.curve_t.get()), kHomingRadiusBase);
  r.step_x = MulWrap(Sine(c, heading), radius);
  r.step_y = MulWrap(Sine(c, heading + kQuarterTurn), radius);
  r.x = AddWrap(AddWrap(Anchor(c, r).x.get(), SideStep(c, r)), r.step_x.get());
  r.y = AddWrap(r.y.get(), r.step_y.get());
  const int32_t x = r.x.get(), y = r.y.get();
  if (y >= kHomingBottom || y <= kHomingTop || x >= kHomingRight || x <= kHomingLeft) return 0;
  Animate(r);

  const ShotDirection dir = DirectionOf(c, heading);
  const uint32_t rotation = RotationBits(dir);
  const uint32_t sprite = ShotSpriteBase(c, sym::StageUnitCFlightSprites, SpriteSet(r)) + 4u * dir.row + r.frame;
  const gp<SpriteCommand> body = DrawSprite(c, sprite, x, y, kHomingPriority);
  if (body) body->header = body->header.get() | rotation;
  const int32_t trail_x = SubWrap(x, MulWrap(2, r.step_x.get())), trail_y = SubWrap(y, MulWrap(2, r.step_y.get()));
  const TrailStyle& style = kTrailStyles[r.trail_colour.get() != 0 ? 1 : 0];
  FlagSprite(c, DrawSprite(c, sprite, trail_x, trail_y, kHomingPriority), style.trail_mode | rotation,
             style.trail_colour);
  FlagSprite(c, DrawSprite(c, kTrailOverlaySprite, trail_x, trail_y, kHomingPriority), style.overlay_mode | rotation,
             style.overlay_colour);
  return 1;
}

void StartBurst(GuestContext& c, ScoringPhaseRecord& r) {
  if (const gp<LinkedRecordHead> linked{LinkedRecord(r)}) linked->word_8 = 0;
  const uint32_t rand1 = DrawNumber(c);
  const uint32_t rand2 = DrawNumber(c);
  const uint32_t rand3 = DrawNumber(c);
  r.set_up = 1;
  const uint32_t heading = kHeadingStep * (rand1 % kHeadingSteps);  // 0 to 512
  r.heading = heading;
  const int32_t speed = r.speed.get() / 3;
  r.speed = speed;
  CreationWords& effect = Creation(c);
  effect.kind = kBurstEffectKind;
  r.frame = 0;
  r.frame_countdown = 0;
  r.frame_delay = 0;
  r.state = kBurstState;
  r.step_y = MulWrap(Sine(c, heading + kQuarterTurn), speed);
  r.step_x = MulWrap(Sine(c, heading), speed);
  effect.x = AddWrap(r.x.get(), MulWrap(static_cast<int32_t>(rand2 % 25) - 12, 0x10000));
  effect.value = heading;
  effect.y = AddWrap(r.y.get(), static_cast<int32_t>((rand3 % 9) << 16));
  effect.number = kBurstEffectLayer;
  effect.extra = kBurstEffectExtra;
  c.Call<uint32_t>(sym::AllocEffectEntry64, kBurstEffectKind, kBurstEffectLayer, heading, 0u);
  // The burst sound's gate is the one of the scene bursts, which the sound
  // ring's steps count back to 0.
  be<uint32_t>& throttle = Word(c, sym::SoundRepeatGuardA);
  if (throttle.get() == 0) {
    throttle = kBurstSoundHold;
    c.Call(sym::PushSoundCommandB, static_cast<uint32_t>(r.kind) + 3, 80u, 24u, 17u);
  }
}

uint32_t AmbrelBurstPhase(GuestContext& c, gp<ScoringPhaseRecord> record) {
  ScoringPhaseRecord& r = *record;
  if (r.set_up == 0) StartBurst(c, r);
  r.x = AddWrap(r.x.get(), r.step_x.get());
  r.y = AddWrap(r.y.get(), r.step_y.get());
  const uint32_t base = ShotSpriteBase(c, sym::AmbrelBurstSpriteBases, SpriteSet(r));
  FlagSprite(c, DrawSprite(c, base + r.frame, r.x.get(), r.y.get(), kBurstSpritePriority), kBurstSpriteMode);
  r.frame_countdown = static_cast<int8_t>(r.frame_countdown - 1);
  if (r.frame_countdown >= 0) return 1;
  r.frame_countdown = static_cast<int8_t>(r.frame_delay);
  r.frame = static_cast<uint8_t>(r.frame + 1);
  return r.frame < kBurstFrames ? 1 : 0;
}

}  // namespace ambrel_scoring_phases
}  // namespace

namespace ambrel_flight_phases {

uint32_t CurveFlight(GuestContext& c, uint32_t record) {
  return ambrel_scoring_phases::AmbrelCurveFlightPhase(c, gp<ambrel_scoring_phases::ScoringPhaseRecord>(record));
}
uint32_t HomingFlight(GuestContext& c, uint32_t record) {
  return ambrel_scoring_phases::AmbrelHomingFlightPhase(c, gp<ambrel_scoring_phases::ScoringPhaseRecord>(record));
}

}  // namespace ambrel_flight_phases

ORVANE_ROUTINE_VERSIONS(sym::AmbrelBurstPhase, &BuildDescriptor::ambrel_object_routines, kNotBuilt,
                        &ambrel_scoring_phases::AmbrelBurstPhase);

}  // namespace orvane::module
