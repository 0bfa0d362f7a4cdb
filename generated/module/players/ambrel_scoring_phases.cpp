// The third character's phases of the stage's scoring objects. The burst
// phase: an object whose own phase ended flies off in a random direction at
// a third of its speed, throws out one effect and (unless one just started)
// a burst sound on its first frame, and plays an eight-frame animation,
// after which it is done.

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace ambrel_scoring_phases {

// A scoring object's record: the phase routine at +140 runs every step.
struct ScoringPhaseRecord {
  uint8_t state;             // 2 while flying, 3 while bursting
  uint8_t kind;
  uint8_t set_up;            // 0: the phase routine sets the record up first
  uint8_t hand_off_column;
  uint8_t hand_off_row;      // also the score units
  int8_t start_countdown;
  uint8_t owned_6[2];
  be<int32_t> x, y;          // 16.16
  be<int32_t> step_x, step_y;
  uint8_t owned_24[44];
  be<int32_t> speed;
  be<int32_t> curve_t;
  be<uint32_t> heading;      // 512 per turn
  uint8_t owned_80[30];
  uint8_t frame;
  uint8_t owned_111;
  int8_t frame_countdown;
  uint8_t frame_delay;
  uint8_t owned_114[6];
  be<uint32_t> sprite_set;
  uint8_t owned_124[4];
  be<uint32_t> owner;        // 0 for none; its +28 is the linked record
  uint8_t owned_132[8];
  be<uint32_t> phase_routine;
};
XRT_CHECK_OFFSET(ScoringPhaseRecord, start_countdown, 5);
XRT_CHECK_OFFSET(ScoringPhaseRecord, x, 8);
XRT_CHECK_OFFSET(ScoringPhaseRecord, step_y, 20);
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

struct LinkedRecordHead {
  uint8_t owned_0[8];
  be<uint32_t> word_8;
};
XRT_CHECK_OFFSET(LinkedRecordHead, word_8, 8);

constexpr uint8_t kBurstState = 3;
constexpr uint32_t kBurstFrames = 8;
constexpr uint32_t kBurstEffectKind = 1, kBurstEffectLayer = 153, kBurstEffectExtra = 64;
constexpr uint32_t kBurstSpritePriority = 152;
constexpr uint32_t kBurstSpriteMode = 0x02218000;
constexpr uint32_t kBurstSoundHold = 3;
constexpr uint32_t kHeadingSteps = 65, kHeadingStep = 8;
constexpr uint32_t kQuarterTurn = 128;

// The record the owner links, or 0 when there is no owner or no link.
uint32_t LinkedRecord(const ScoringPhaseRecord& r) {
  const gp<ScoringOwner> owner(r.owner.get());
  return owner ? owner->linked.get() : 0;
}

// The number of one inline draw of the module's generator.
uint32_t DrawNumber(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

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
  be<uint32_t>& throttle = Word(c, sym::BurstSoundThrottle);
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
  const uint32_t base = gp<be<uint16_t>>(c.Address(sym::AmbrelBurstSpriteBases) + 2 * r.sprite_set.get())->get();
  FlagSprite(c, DrawSprite(c, base + r.frame, r.x.get(), r.y.get(), kBurstSpritePriority), kBurstSpriteMode);
  r.frame_countdown = static_cast<int8_t>(r.frame_countdown - 1);
  if (r.frame_countdown >= 0) return 1;
  r.frame_countdown = static_cast<int8_t>(r.frame_delay);
  r.frame = static_cast<uint8_t>(r.frame + 1);
  return r.frame < kBurstFrames ? 1 : 0;
}

}  // namespace ambrel_scoring_phases
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::AmbrelBurstPhase, &BuildDescriptor::ambrel_object_routines, kNotBuilt,
                        &ambrel_scoring_phases::AmbrelBurstPhase);

}  // namespace orvane::module
