// The first frames of the ring C kinds that the first character's normal
// module adds: each sets the entry's display values, and some draw two
// random bytes, pick one of three animation records, or throw the entry
// out at a random speed within a spread around its base direction (unless
// its state says it stays put). The third character's modules have two of
// the thrown kinds, on their own shorter entry layout.

#include "generated/module/build/routine_versions.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace ring_c_starts {

using xrt::kit::MulWrap;

struct RingCStartEntry {
  uint8_t state;           // bit 2: the entry gets no velocity
  uint8_t unknown_1[2];
  uint8_t display_3;
  uint8_t display_4;
  uint8_t display_5;
  uint8_t unknown_6[2];
  be<uint32_t> record;     // the animation record
  uint8_t unknown_12[8];
  be<int32_t> vx;
  be<int32_t> vy;
  uint8_t unknown_28[10];
  be<uint16_t> direction;  // the base direction
  be<uint16_t> display_word;
  be<uint16_t> flip;       // set to 1 on a draw
  be<int16_t> spread;
  uint8_t random_46;
  uint8_t random_47;
};
XRT_CHECK_OFFSET(RingCStartEntry, display_3, 3);
XRT_CHECK_OFFSET(RingCStartEntry, record, 8);
XRT_CHECK_OFFSET(RingCStartEntry, vx, 20);
XRT_CHECK_OFFSET(RingCStartEntry, vy, 24);
XRT_CHECK_OFFSET(RingCStartEntry, direction, 38);
XRT_CHECK_OFFSET(RingCStartEntry, display_word, 40);
XRT_CHECK_OFFSET(RingCStartEntry, flip, 42);
XRT_CHECK_OFFSET(RingCStartEntry, spread, 44);
XRT_CHECK_OFFSET(RingCStartEntry, random_47, 47);
XRT_CHECK_SIZE(RingCStartEntry, 48);

// The third character's entry: the base direction, the display word and the
// spread lie six bytes nearer the start.
struct ThirdRingCStartEntry {
  uint8_t state;           // bit 2: the entry gets no velocity
  uint8_t unknown_1[2];
  uint8_t display_3;
  uint8_t display_4;
  uint8_t display_5;
  uint8_t unknown_6[14];
  be<int32_t> vx;
  be<int32_t> vy;
  uint8_t unknown_28[4];
  be<uint16_t> direction;  // the base direction
  be<uint16_t> display_word;
  uint8_t unknown_36[2];
  be<int16_t> spread;
};
XRT_CHECK_OFFSET(ThirdRingCStartEntry, display_5, 5);
XRT_CHECK_OFFSET(ThirdRingCStartEntry, vx, 20);
XRT_CHECK_OFFSET(ThirdRingCStartEntry, vy, 24);
XRT_CHECK_OFFSET(ThirdRingCStartEntry, direction, 32);
XRT_CHECK_OFFSET(ThirdRingCStartEntry, display_word, 34);
XRT_CHECK_OFFSET(ThirdRingCStartEntry, spread, 38);
XRT_CHECK_SIZE(ThirdRingCStartEntry, 40);

constexpr uint32_t kAnimationRecordBytes = 48;

// One draw of the module's generator: the upper half of the new seed.
uint32_t Draw(GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

template <typename Entry>
void Display(const gp<Entry>& e, uint8_t d3, uint8_t d45, uint16_t d40) {
  e->display_3 = d3;
  e->display_4 = d45;
  e->display_5 = d45;
  e->display_word = d40;
}

// The two random bytes: masks 63 and 63, or 31 and 15.
template <uint8_t D3, uint8_t D45, uint16_t D40, uint32_t Mask47, uint32_t Mask46>
uint32_t RandomBytesStart(GuestContext& c, uint32_t entry) {
  const gp<RingCStartEntry> e(entry);
  Display(e, D3, D45, D40);
  e->random_47 = static_cast<uint8_t>(Draw(c) & Mask47);
  e->random_46 = static_cast<uint8_t>(Draw(c) & Mask46);
  return 1;
}

uint32_t RingCStartE(GuestContext& c, uint32_t entry) {
  const gp<RingCStartEntry> e(entry);
  Display(e, 4, 6, 112);
  e->record = c.Address(sym::RingCStartERecords) + kAnimationRecordBytes * (Draw(c) % 3);
  if ((Draw(c) & 1) != 0) e->flip = 1;
  return 1;
}

// Thrown out at speed Base + (draw mod (Range + 1)) in a direction within
// the spread around the base direction.
template <typename Entry, uint8_t D3, uint8_t D45, uint16_t D40, int32_t Base, uint32_t Range>
uint32_t ThrownStart(GuestContext& c, uint32_t entry) {
  const gp<Entry> e(entry);
  Display(e, D3, D45, D40);
  if ((e->state & 4) != 0) return 1;
  const int32_t speed = Base + static_cast<int32_t>(Draw(c) % (Range + 1));
  const int32_t spread = e->spread.get();
  uint32_t r = 0;
  if (spread != 0) {
    // The spread plus one as an unsigned divisor; a spread of -1 makes it 0,
    // and the draw is then taken whole.
    const uint32_t draw = Draw(c);
    const uint32_t divisor = static_cast<uint32_t>(spread) + 1;
    r = divisor == 0 ? draw : draw % divisor;
  }
  const uint32_t a = (e->direction.get() + r - static_cast<uint32_t>(spread / 2)) & kAngleMask;
  e->vy = MulWrap(speed, Sine(c, a + 128));
  e->vx = MulWrap(speed, Sine(c, a));
  return 1;
}

}  // namespace ring_c_starts
}  // namespace

// The first character's normal module's version of each kind, then the
// third character's (its F kind shows its own display, its H kind is the
// same thrown start on its layout).
#define ORVANE_RING_C_START(name, common, third) \
  ORVANE_ROUTINE_VERSIONS(sym::name, &BuildDescriptor::ring_c_starts, kNotBuilt, common, third)
using ring_c_starts::RingCStartEntry;
using ring_c_starts::ThirdRingCStartEntry;
ORVANE_RING_C_START(RingCStartA, (&ring_c_starts::RandomBytesStart<47, 0, 0, 63, 63>), kNotBuilt);
ORVANE_RING_C_START(RingCStartB, (&ring_c_starts::RandomBytesStart<47, 1, 0, 31, 15>), kNotBuilt);
ORVANE_RING_C_START(RingCStartC, (&ring_c_starts::RandomBytesStart<1, 0, 255, 63, 63>), kNotBuilt);
ORVANE_RING_C_START(RingCStartD, (&ring_c_starts::RandomBytesStart<1, 1, 255, 31, 15>), kNotBuilt);
ORVANE_RING_C_START(RingCStartE, &ring_c_starts::RingCStartE, kNotBuilt);
ORVANE_RING_C_START(RingCStartF, (&ring_c_starts::ThrownStart<RingCStartEntry, 10, 1, 64, 16, 8>),
                    (&ring_c_starts::ThrownStart<ThirdRingCStartEntry, 28, 2, 192, 16, 8>));
ORVANE_RING_C_START(RingCStartG, (&ring_c_starts::ThrownStart<RingCStartEntry, 20, 3, 128, 16, 8>), kNotBuilt);
ORVANE_RING_C_START(RingCStartH, (&ring_c_starts::ThrownStart<RingCStartEntry, 10, 1, 64, 48, 16>),
                    (&ring_c_starts::ThrownStart<ThirdRingCStartEntry, 10, 1, 64, 48, 16>));
#undef ORVANE_RING_C_START

}  // namespace orvane::module
