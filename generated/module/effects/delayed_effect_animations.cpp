// The frame-table animations of the delayed effect kinds: start routines
// and per-frame routines in two families. Each member plays its own tables
// (a duration byte, an offset pair and a sprite set per frame); the fading
// family also takes 8 off the alpha at every frame change.
//
// Index: the members; start routines; per-frame routines; registration.
#include "generated/module/effects/delayed_effects.h"

namespace orvane::module {
namespace {

// --- The members ---------------------------------------------------------------

enum class DelayedAnimFamily : uint8_t { kFading, kPlain };

// One animation's fixed description. The constants of this type are passed to the routines below
// as template arguments by reference, so each one gives its own compiled start and per-frame
// routine, and no pointer to it has to be kept in the record.
struct DelayedAnimation {
  DelayedAnimFamily family;
  // Must not exceed the entries in any of the three tables: it is the only bound on the frame
  // index, and the tables carry no length of their own.
  int32_t frame_count;
  DataSymbol durations;  // a byte per frame
  DataSymbol offsets;    // a signed (x, y) byte pair per frame
  DataSymbol sprites;    // a DelayedEffectSpriteSet per frame
  // Chooses how a duration byte above 127 reads: 0xFF is 255 when false and -1 when true.
  bool signed_durations = false;
};

// Fading members start at draw index 0. Started at frame 3, this one makes 21 frame changes
// counting the one that ends it (3 to 24), so it takes up to 168 off the alpha; from frame 0 it
// makes 24 and takes up to 192.
constexpr DelayedAnimation kFade0 = {DelayedAnimFamily::kFading, 24, sym::DelayedFade0Durations,
                                     sym::DelayedFade0Offsets, sym::DelayedFade0Sprites};
constexpr DelayedAnimation kFade1 = {DelayedAnimFamily::kFading, 35, sym::DelayedFade1Durations,
                                     sym::DelayedFade1Offsets, sym::DelayedFade1Sprites};
constexpr DelayedAnimation kFade2 = {DelayedAnimFamily::kFading, 31, sym::DelayedFade2Durations,
                                     sym::DelayedFade2Offsets, sym::DelayedFade2Sprites};
constexpr DelayedAnimation kFade3 = {DelayedAnimFamily::kFading, 29, sym::DelayedFade3Durations,
                                     sym::DelayedFade3Offsets, sym::DelayedFade3Sprites};
constexpr DelayedAnimation kFade4 = {DelayedAnimFamily::kFading, 33, sym::DelayedFade4Durations,
                                     sym::DelayedFade4Offsets, sym::DelayedFade4Sprites};
constexpr DelayedAnimation kFade5 = {DelayedAnimFamily::kFading, 36, sym::DelayedFade5Durations,
                                     sym::DelayedFade5Offsets, sym::DelayedFade5Sprites};
constexpr DelayedAnimation kFade6 = {DelayedAnimFamily::kFading, 32, sym::DelayedFade6Durations,
                                     sym::DelayedFade6Offsets, sym::DelayedFade6Sprites};
constexpr DelayedAnimation kFade7 = {DelayedAnimFamily::kFading, 35, sym::DelayedFade7Durations,
                                     sym::DelayedFade7Offsets, sym::DelayedFade7Sprites};
constexpr DelayedAnimation kFade8 = {DelayedAnimFamily::kFading, 28, sym::DelayedFade8Durations,
                                     sym::DelayedFade8Offsets, sym::DelayedFade8Sprites};
constexpr DelayedAnimation kFade9 = {DelayedAnimFamily::kFading, 31, sym::DelayedFade9Durations,
                                     sym::DelayedFade9Offsets, sym::DelayedFade9Sprites};
constexpr DelayedAnimation kFade10 = {DelayedAnimFamily::kFading, 27, sym::DelayedFade10Durations,
                                      sym::DelayedFade10Offsets, sym::DelayedFade10Sprites};

// Plain members start at draw index 1 and never touch the alpha.
constexpr DelayedAnimation kAnim0 = {DelayedAnimFamily::kPlain, 27, sym::DelayedAnim0Durations,
                                     sym::DelayedAnim0Offsets, sym::DelayedAnim0Sprites};
constexpr DelayedAnimation kAnim1 = {DelayedAnimFamily::kPlain, 27, sym::DelayedAnim1Durations,
                                     sym::DelayedAnim1Offsets, sym::DelayedAnim1Sprites};
constexpr DelayedAnimation kAnim2 = {DelayedAnimFamily::kPlain, 31, sym::DelayedAnim2Durations,
                                     sym::DelayedAnim2Offsets, sym::DelayedAnim2Sprites};
constexpr DelayedAnimation kAnim3 = {DelayedAnimFamily::kPlain, 35, sym::DelayedAnim3Durations,
                                     sym::DelayedAnim3Offsets, sym::DelayedAnim3Sprites};
constexpr DelayedAnimation kAnim4 = {DelayedAnimFamily::kPlain, 36, sym::DelayedAnim4Durations,
                                     sym::DelayedAnim4Offsets, sym::DelayedAnim4Sprites};
constexpr DelayedAnimation kAnim5 = {DelayedAnimFamily::kPlain, 39, sym::DelayedAnim5Durations,
                                     sym::DelayedAnim5Offsets, sym::DelayedAnim5Sprites};
constexpr DelayedAnimation kAnim6 = {DelayedAnimFamily::kPlain, 43, sym::DelayedAnim6Durations,
                                     sym::DelayedAnim6Offsets, sym::DelayedAnim6Sprites};
constexpr DelayedAnimation kAnim7 = {DelayedAnimFamily::kPlain, 35, sym::DelayedAnim7Durations,
                                     sym::DelayedAnim7Offsets, sym::DelayedAnim7Sprites};
constexpr DelayedAnimation kAnim8 = {DelayedAnimFamily::kPlain, 29, sym::DelayedAnim8Durations,
                                     sym::DelayedAnim8Offsets, sym::DelayedAnim8Sprites};
constexpr DelayedAnimation kAnim9 = {DelayedAnimFamily::kPlain, 36, sym::DelayedAnim9Durations,
                                     sym::DelayedAnim9Offsets, sym::DelayedAnim9Sprites};
// This member's durations are signed: a negative byte changes the frame
// again on the next call.
constexpr DelayedAnimation kAnim10 = {DelayedAnimFamily::kPlain, 33, sym::DelayedAnim10Durations,
                                      sym::DelayedAnim10Offsets, sym::DelayedAnim10Sprites, true};
// Back to unsigned bytes, the default: here 0xFF would hold a frame for 256 calls.
constexpr DelayedAnimation kAnim11 = {DelayedAnimFamily::kPlain, 27, sym::DelayedAnim11Durations,
                                      sym::DelayedAnim11Offsets, sym::DelayedAnim11Sprites};

// The tinted start routines' colour.
constexpr uint32_t kDelayedAnimTint = 0xB99A7B;
// Frames 0 to 2 are skipped unless the record's flags ask for them. Every member has at least 24
// frames, so this index is inside every table.
constexpr int32_t kDelayedAnimFirstFrame = 3;
// These three are separate bits of the record's flags, so one record can carry any mix of them.
constexpr uint32_t kDelayedFromFrameZero = 8;
constexpr uint32_t kDelayedFlagDrawIndex2 = 2, kDelayedFlagDrawIndex3 = 4;
// Taken off per frame change, not per call: an alpha of 255 reaches 0 at the 32nd change, however
// long the frames last.
constexpr int32_t kDelayedFadeStep = 8;

// Looks up a frame's duration byte in the member's table. The frame isn't checked here, so callers
// must pass 0 to frame_count - 1: the start routine passes 0, and the per-frame routine calls only
// after its own end test.
int32_t DelayedFrameDuration(const GuestContext& c, const DelayedAnimation& member, int32_t frame) {
  const uint8_t byte = *HostOf(c.Address(member.durations) + static_cast<uint32_t>(frame));
  return member.signed_durations ? static_cast<int8_t>(byte) : byte;
}

// --- Start routines --------------------------------------------------------------

// The first frame lasts until the second per-frame call.
template <const DelayedAnimation& member, bool tinted>
uint32_t StartDelayedFrames(GuestContext& c, gp<DelayedEffectRecord> record) {
  // The start leaves the alpha, the sprite set and the offsets as it finds them; the first
  // per-frame call fills in the last two.
  DelayedEffectRecord& r = *record;
  // The first per-frame call brings this to 0 and shows the start frame, the second brings it to
  // -1 and changes the frame. The start frame's own duration byte therefore plays no part.
  r.frame_countdown = 1;
  // The per-frame routine tests for the end against this copy, not against the member, so the
  // record must be started by the same member that steps it.
  r.frame_count = member.frame_count;
  r.frame = (r.flags & kDelayedFromFrameZero) != 0 ? 0 : kDelayedAnimFirstFrame;
  // The family's default has to be set before the flag tests below, which replace it.
  r.draw_index = member.family == DelayedAnimFamily::kFading ? 0 : 1;
  // This is entry 0 of the table even when the animation begins at frame 3.
  r.first_frame_duration = DelayedFrameDuration(c, member, 0);
  // With both draw index bits set the later test wins and the index is 3.
  if ((r.flags & kDelayedFlagDrawIndex2) != 0) r.draw_index = 2;
  if ((r.flags & kDelayedFlagDrawIndex3) != 0) r.draw_index = 3;
  // Without the tint the record keeps the colour it already has.
  if (tinted) r.colour = kDelayedAnimTint;
  return 1;
}

// These two wrappers fix the second template argument so that the registrations below name one
// argument only; a comma inside the angle brackets would split the macro's argument in two.
template <const DelayedAnimation& member>
uint32_t StartDelayedAnimation(GuestContext& c, gp<DelayedEffectRecord> record) {
  return StartDelayedFrames<member, false>(c, record);
}
// The per-frame routine never writes the colour, so a tint set here lasts through the whole
// animation.
template <const DelayedAnimation& member>
uint32_t StartTintedAnimation(GuestContext& c, gp<DelayedEffectRecord> record) {
  return StartDelayedFrames<member, true>(c, record);
}

// --- Per-frame routines ----------------------------------------------------------

// A frame whose duration byte is d shows for d + 1 calls; the call after the
// last frame ends the animation and leaves the last frame's sprite and
// offsets as they were.
template <const DelayedAnimation& member>
uint32_t StepDelayedAnimation(GuestContext& c, gp<DelayedEffectRecord> record) {
  // Returns 1 while the animation runs and 0 once it has ended. Calling again after the end is
  // answered with 0 each time and reads no table, since the countdown stays negative and the frame
  // stays past the last.
  DelayedEffectRecord& r = *record;
  // The countdown drops before it is tested, which gives the extra call: a byte of 2 is shown at
  // 2, 1 and 0, and the fourth call reaches -1 and changes the frame. A signed byte of -1 goes to
  // -2 and changes at once, so it shows for one call, just as 0 does.
  r.frame_countdown = SubWrap(r.frame_countdown, 1);
  if (r.frame_countdown < 0) {
    if (member.family == DelayedAnimFamily::kFading) {
      // The fade comes before the end test, so the call that ends the animation lowers the alpha
      // too.
      r.alpha = SubWrap(r.alpha, kDelayedFadeStep);
      // Stops at 0: an alpha of 5 would otherwise become -3.
      if (r.alpha < 0) r.alpha = 0;
    }
    r.frame = AddWrap(r.frame, 1);
    // This must come before the duration and table reads, because the frame is now one past the
    // last entry.
    if (r.frame >= r.frame_count) return 0;
    r.frame_countdown = DelayedFrameDuration(c, member, r.frame);
  }

  // The sprite and offsets are written on every running call, not just at a change; that is how
  // the start frame gets its own on the first call.
  const uint32_t i = static_cast<uint32_t>(r.frame.get());
  // Stores the address within the module, not a host pointer as used for the offsets below. The
  // table's stride is the size of DelayedEffectSpriteSet, so that type must keep the table's
  // layout.
  r.sprite_set = c.Address(member.sprites) + sizeof(DelayedEffectSpriteSet) * i;
  // Two bytes per frame: frame 5 has its x at byte 10 and its y at byte 11.
  const uint8_t* offset = HostOf(c.Address(member.offsets) + 2 * i);
  // Turns a signed byte into 16.16 fixed point: 0xFD is -3 and becomes 0xFFFD0000, or -196608. The
  // shift is done unsigned because shifting a negative value left was undefined before C++20.
  r.draw_offset_x = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int8_t>(offset[0])) << 16);
  r.draw_offset_y = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int8_t>(offset[1])) << 16);
  return 1;
}

}  // namespace

// --- Registration ------------------------------------------------------------------

XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStep0, StepDelayedAnimation<kFade0>);
// Each start must name the same member as its per-frame routine: the start stores its member's
// frame count, and the per-frame routine uses that count to index its own member's tables.
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStart0, StartDelayedAnimation<kFade0>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStep1, StepDelayedAnimation<kFade1>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStart1, StartDelayedAnimation<kFade1>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStep2, StepDelayedAnimation<kFade2>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStart2, StartDelayedAnimation<kFade2>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStep3, StepDelayedAnimation<kFade3>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStart3, StartDelayedAnimation<kFade3>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStep4, StepDelayedAnimation<kFade4>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStart4, StartDelayedAnimation<kFade4>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStep5, StepDelayedAnimation<kFade5>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStart5, StartDelayedAnimation<kFade5>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStep6, StepDelayedAnimation<kFade6>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStart6, StartDelayedAnimation<kFade6>);
// Members 7 and 8 have their per-frame routine twice in the image and a
// tinted start routine beside the plain one.
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStep7, StepDelayedAnimation<kFade7>);
// Both symbols run the same instantiation, so a record may be stepped through either.
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStep7Twin, StepDelayedAnimation<kFade7>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStart7, StartDelayedAnimation<kFade7>);
// Differs from the plain start in the colour alone, so it works with either per-frame symbol of
// member 7.
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStartTinted7, StartTintedAnimation<kFade7>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStep8, StepDelayedAnimation<kFade8>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStep8Twin, StepDelayedAnimation<kFade8>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStart8, StartDelayedAnimation<kFade8>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStartTinted8, StartTintedAnimation<kFade8>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStep9, StepDelayedAnimation<kFade9>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStart9, StartDelayedAnimation<kFade9>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStep10, StepDelayedAnimation<kFade10>);
XRT_GUEST_ROUTINE(sym::DelayedEffectFadeStart10, StartDelayedAnimation<kFade10>);

// The plain members use the same templates as the fading ones; the family stored in the member is
// what leaves the fade out.
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStep0, StepDelayedAnimation<kAnim0>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStart0, StartDelayedAnimation<kAnim0>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStep1, StepDelayedAnimation<kAnim1>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStart1, StartDelayedAnimation<kAnim1>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStep2, StepDelayedAnimation<kAnim2>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStart2, StartDelayedAnimation<kAnim2>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStep3, StepDelayedAnimation<kAnim3>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStart3, StartDelayedAnimation<kAnim3>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStep4, StepDelayedAnimation<kAnim4>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStart4, StartDelayedAnimation<kAnim4>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStep5, StepDelayedAnimation<kAnim5>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStart5, StartDelayedAnimation<kAnim5>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStep6, StepDelayedAnimation<kAnim6>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStart6, StartDelayedAnimation<kAnim6>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStep7, StepDelayedAnimation<kAnim7>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStart7, StartDelayedAnimation<kAnim7>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStep8, StepDelayedAnimation<kAnim8>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStart8, StartDelayedAnimation<kAnim8>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStep9, StepDelayedAnimation<kAnim9>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStart9, StartDelayedAnimation<kAnim9>);
// The signed reading of durations comes with the member, so this registration needs nothing
// special.
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStep10, StepDelayedAnimation<kAnim10>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStart10, StartDelayedAnimation<kAnim10>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStep11, StepDelayedAnimation<kAnim11>);
XRT_GUEST_ROUTINE(sym::DelayedEffectAnimStart11, StartDelayedAnimation<kAnim11>);

}  // namespace orvane::module
