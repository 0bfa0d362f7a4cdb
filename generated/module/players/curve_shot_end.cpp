// The curve shot's ending: once its flight is over or it has been spent, the
// shot turns into a short burst that drifts on at a quarter of its speed, a
// little off its heading, and fades out over eight frames. Its collision
// entry is switched off; when the unit's work table asks for it, the entry
// hands a value to its first hit node and stays switched on for the burst's
// first frame.
//
// The libraries with the decimal scores tint the burst red, play a burst
// sound and find the work table by the shot's unit; the others tint it blue
// and find the table by the player index.

#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace {
namespace curve_shot_end {

// The fields of a player shot that its ending reads and writes.
struct EndingCurveShot {
  uint8_t state;
  uint8_t unit;     // the unit (or, read signed, the player) that fired it
  uint8_t started;  // 0 until the state routine's first call
  uint8_t hand_over_row;
  uint8_t level;
  uint8_t shot_owned_5[3];
  be<int32_t> x, y;  // 16.16
  be<int32_t> vx, vy;
  uint8_t shot_owned_24[44];
  be<int32_t> speed;
  uint8_t shot_owned_72[4];
  be<int32_t> heading;
  uint8_t shot_owned_80[30];
  int8_t frame;
  uint8_t shot_owned_111;
  int8_t countdown;
  int8_t reload;
  uint8_t shot_owned_114[6];
  be<uint32_t> shot_type;
  uint8_t shot_owned_124[4];
  be<uint32_t> hit_entry;     // its collision entry, or 0
  be<uint32_t> listed_entry;  // non-zero: spent on a listed collision entry
  be<uint32_t> descriptor;    // word +12: the curve entry number
  be<uint32_t> state_routine;
};
XRT_CHECK_OFFSET(EndingCurveShot, level, 4);
XRT_CHECK_OFFSET(EndingCurveShot, x, 8);
XRT_CHECK_OFFSET(EndingCurveShot, vx, 16);
XRT_CHECK_OFFSET(EndingCurveShot, speed, 68);
XRT_CHECK_OFFSET(EndingCurveShot, heading, 76);
XRT_CHECK_OFFSET(EndingCurveShot, frame, 110);
XRT_CHECK_OFFSET(EndingCurveShot, countdown, 112);
XRT_CHECK_OFFSET(EndingCurveShot, reload, 113);
XRT_CHECK_OFFSET(EndingCurveShot, shot_type, 120);
XRT_CHECK_OFFSET(EndingCurveShot, hit_entry, 128);
XRT_CHECK_OFFSET(EndingCurveShot, listed_entry, 132);
XRT_CHECK_OFFSET(EndingCurveShot, descriptor, 136);
XRT_CHECK_OFFSET(EndingCurveShot, state_routine, 140);

constexpr uint8_t kBursting = 3;
constexpr int8_t kLastFrame = 7;
constexpr uint32_t kLayer = 152;
// The work-table records, one per unit, and the word that asks for the
// hand-over.
constexpr uint32_t kWorkTableBSize = 2352;
constexpr uint32_t kWorkTableBUnits = 2;
constexpr uint32_t kHandOverWanted = 620;
// Where the hand-over goes in the first hit node: the entry's word, and the
// value word of the node's hit block.
constexpr uint32_t kNodeEntryWord = 64;
constexpr uint32_t kNodeValueWord = 48;
constexpr uint32_t kCurveEntryWord = 12;

constexpr uint32_t kHaloSprite = 403;
constexpr uint32_t kGlowSprite = 387;
constexpr uint32_t kHaloMode = kAdditivePattern | 0x80u << kFadeShift;
constexpr uint32_t kGlowMode = kAdditivePattern | 0xC0u << kFadeShift;
constexpr uint32_t kBrightLevel = 5;  // from this shot level on the halo is at full strength

struct Tints {
  uint32_t halo_dim, halo_bright, glow;
};
constexpr Tints kBlue{0x202080, 0x2020FF, 0x707080};
constexpr Tints kRed{0x802020, 0xFF2020, 0x807070};

// The burst sound: once, for a shot of the first curve entry, while the
// sound gate is open.
constexpr uint32_t kSoundChannel = 3;
constexpr uint32_t kSoundGateHold = 3;

bool Red() { return Build().curve_shot_end == CurveShotEndVersion::kRed; }

// Whether the shooter's work table asks for the hand-over. A unit (or
// player) outside the table's two records has none.
bool HandOverWanted(const GuestContext& c, const EndingCurveShot& s) {
  const int32_t unit = Red() ? int32_t{s.unit} : int32_t{static_cast<int8_t>(s.unit)};
  if (unit < 0 || unit >= static_cast<int32_t>(kWorkTableBUnits)) return false;
  const uint32_t record = c.Address(sym::PlayerWorkTableB) + kWorkTableBSize * static_cast<uint32_t>(unit);
  return gp<be<uint32_t>>(record + kHandOverWanted)->get() != 0;
}

void SwitchEntry(gp<EndingCurveShot> s, uint32_t on) {
  if (const gp<HitEntry> entry(s->hit_entry.get()); entry) entry->enabled = on;
}

void StartBurst(GuestContext& c, gp<EndingCurveShot> s) {
  const uint32_t r = AdvanceRandomSeed(c) >> 16;
  // A shot without a collision entry has none to switch or hand over from.
  SwitchEntry(s, 0);
  s->started = 1;
  s->state = kBursting;
  s->frame = 0;
  s->countdown = 0;
  s->reload = 0;

  const int32_t speed = s->speed.get() / 4;
  s->speed = speed;
  // Between 8 below and 10 above the heading, on an even step.
  const uint32_t angle = (static_cast<uint32_t>(s->heading.get()) + 2 * (r % 10) - 8) & kAngleMask;
  s->vx = MulWrap(speed, Sine(c, angle));
  s->vy = MulWrap(speed, Sine(c, angle + 128));

  if (Red() && s->descriptor.get() != 0 && gp<be<uint32_t>>(s->descriptor.get() + kCurveEntryWord)->get() == 0 &&
      Word(c, sym::SoundGateB).get() == 0) {
    Word(c, sym::SoundGateB) = kSoundGateHold;
    c.Call(sym::PushSoundCommandB, s->unit + kSoundChannel, 87u, 22u, 17u);
  }

  const gp<HitEntry> entry(s->hit_entry.get());
  if (!entry || !HandOverWanted(c, *s)) return;
  // An entry without a hit node has nowhere to put the value: it is still
  // switched on.
  if (const uint32_t node = entry->first_shape; node != 0) {
    if (const uint32_t word = entry->copy_word; word != 0) *gp<be<uint32_t>>(node + kNodeEntryWord) = word;
    // The hand-over values are the stage objects' break powers by level: the
    // marked power for a shot spent on a listed entry.
    const DataSymbol table = s->listed_entry.get() != 0 ? sym::PatternMarkedPowerA : sym::PatternBreakPowerA;
    *gp<be<uint32_t>>(node + kNodeValueWord) = Word(c, table, s->level).get();
  }
  entry->enabled = 1;
}

void DrawBurstFrame(GuestContext& c, uint32_t id, int32_t x, int32_t y, int32_t frame) {
  const uint32_t opacity = static_cast<uint32_t>((8 - frame) * 16) & 0xFF;
  FlagSprite(c, DrawSprite(c, id, x, y, kLayer), kAdditivePattern | opacity << kFadeShift);
}

uint32_t EndCurveShot(GuestContext& c, gp<EndingCurveShot> s) {
  if (s->started == 0) StartBurst(c, s);

  const int32_t x = AddWrap(s->x.get(), s->vx.get());
  const int32_t y = AddWrap(s->y.get(), s->vy.get());
  s->x = x;
  s->y = y;
  const int32_t f = s->frame;
  // The burst is the stage objects' break-up animation of the shot type.
  const uint32_t base = gp<be<uint16_t>>(c.Address(sym::BreakSpriteBase) + 2 * s->shot_type.get())->get();
  const uint32_t burst = base + static_cast<uint32_t>(f);
  const bool even = (f & 1) == 0;
  if (s->listed_entry.get() == 0) {
    if (even) DrawBurstFrame(c, burst, x, y, f);
  } else {
    const Tints& tints = Red() ? kRed : kBlue;
    FlagSprite(c, DrawSprite(c, kHaloSprite, x, y, kLayer), kHaloMode,
               s->level < kBrightLevel ? tints.halo_dim : tints.halo_bright);
    if (even) {
      DrawBurstFrame(c, burst, x, y, f);
      FlagSprite(c, DrawSprite(c, kGlowSprite, x, y, kLayer), kGlowMode, tints.glow);
    }
  }

  s->countdown = static_cast<int8_t>(s->countdown - 1);
  if (s->countdown >= 0) return 1;
  // The entry the hand-over switched on is off again from the second frame.
  if (s->frame == 1) SwitchEntry(s, 0);
  s->countdown = s->reload;
  s->frame = static_cast<int8_t>(f + 1);
  return s->frame > kLastFrame ? 0 : 1;
}

}  // namespace curve_shot_end
}  // namespace

XRT_GUEST_ROUTINE(sym::EndCurveShot, curve_shot_end::EndCurveShot);

}  // namespace orvane::module
