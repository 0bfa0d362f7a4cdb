/*
 * Tests the frame slowdown estimate against Reference, which works the same model out step by step
 * on a Model struct. Run copies a Model into the module's tables, calls the estimate and copies
 * the record and the tallies back, since the estimate changes both. The result is 0 for a refused
 * mode and otherwise 1 plus the extra frames, modulo 2^32. ExpectAsReference compares the result
 * and the changed state; ExpectScoresAsReference pins down the two inner scores, which the
 * estimate does not return, by moving thresholds around them. Further cases have written results
 * for rounding, saturation and wrapping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The row number is 12 x p9 + 2 x p7 + p8. The largest accepted modes, p9 2, p7 4 and p8 3, give
// 35, which makes 36 rows. Only p7 4 may have p8 2 or 3, because for a smaller p7 those rows
// belong to the next one.
constexpr uint32_t kRows = 36;
constexpr uint32_t kRowFloats = 22;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The coefficients of a row by their byte offset in it (R00 .. R54).
enum Coefficient : uint32_t {
  R00,
  R04,
  R08,
  R0C,
  R10,
  R14,
  R18,
  R1C,
  R20,
  R24,
  R28,
  R2C,
  R30,
  R34,
  R38,
  R3C,
  R40,
  R44,
  R48,
  R4C,
  R50,
  R54,
};
// The tallies by index.
enum Counter : uint32_t {
  E0 = 0,
  Q = 1,
  E8 = 2,
  C = 3,
  G = 4,
  F4 = 5,
  H1 = 6,
  H2 = 7,
  H3 = 8,
  D = 10,
  W = 11,
  M0 = 12,
  K = 15,
  A = 16,
  B = 17,
  N = 18,
};

using Row = std::array<float, kRowFloats>;

// The names give the byte offsets in the layout where the factors start at 0x10. With another
// start, the members from t10 on move together.
struct Constants {
  float t04, t0c;
  double t10, t18;
  float t20, t24, t28;
};

// Everything the estimate reads and writes.
struct Model {
  // The defaults pass both mode checks, so the whole model runs, with row 12 + 8 + 0 = 20.
  uint8_t p4 = 5, p5 = 0, p6 = 4, p7 = 4, p8 = 0, p9 = 1;
  std::array<uint32_t, 19> tallies{};
  std::array<int32_t, 5> record{};
  std::vector<Row> rows = std::vector<Row>(kRows);
  Constants constants{};
};

// --- The reference: the model's steps written out plainly -------------------

float Fl(uint32_t v) { return static_cast<float>(static_cast<double>(v)); }
float FlSigned(int32_t v) { return static_cast<float>(static_cast<double>(v)); }
// The product of two singles is exact in double, so the sum is rounded to double once and then to
// single; there is no rounding between multiplication and addition.
float Fma(float a, float b, float c) {
  return static_cast<float>(std::fma(static_cast<double>(a), static_cast<double>(b), static_cast<double>(c)));
}
// NaN and values below the range give the smallest word, and values above it the largest. They are
// caught first because a plain C++ cast is undefined for them.
int32_t Sat32(double v) {
  if (std::isnan(v) || v < -2147483648.0) return std::numeric_limits<int32_t>::min();
  if (v > 2147483647.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::trunc(v));
}
// A NaN gives -2^63, whose low 32 bits are 0, so a load count that is not a number adds no frames.
// The upper test takes 2^63 itself too, as that no longer fits.
int64_t Sat64(double v) {
  if (std::isnan(v) || v < -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(std::trunc(v));
}
// An unordered comparison counts as true: a NaN score meets a threshold.
bool Le(float a, float b) { return std::isnan(a) || std::isnan(b) || a <= b; }

// `scores`, when given, receives the time and the load score.
uint32_t Reference(Model& m, std::pair<float, float>* scores = nullptr) {
  if (m.p9 >= 3 || m.p7 >= 5 || (m.p7 < 4 && m.p8 >= 2) || m.p8 >= 4) return 0;
  auto& t = m.tallies;
  // The subtraction wraps, so a result with the top bit set is taken as negative and becomes 0.
  // Busy's tallies give 9001 - 2203 - 1417 - 3121 = 2260.
  uint32_t rt = t[D] - t[C] - t[F4] - t[E0];
  if (static_cast<int32_t>(rt) < 0) rt = 0;
  const Constants& k = m.constants;
  float zs = k.t04, ms = k.t04;
  // Outside play the answer is 1, and it has to come before the first addition to the record,
  // which must then stay unchanged.
  if (!(m.p6 == 4 && (m.p4 == 5 || (m.p4 == 3 && m.p5 == 4)))) return 1;
  auto& r = m.record;
  auto add = [&](uint32_t cells, uint32_t cost, uint32_t area) {
    r[4] = static_cast<int32_t>(static_cast<uint32_t>(r[4]) + cells);
    r[3] = static_cast<int32_t>(static_cast<uint32_t>(r[3]) + cost);
    r[0] = static_cast<int32_t>(static_cast<uint32_t>(r[0]) + area);
  };
  add(171, 14022, 8208);
  const Row& row = m.rows[12 * m.p9 + 2 * m.p7 + m.p8];
  if (m.p7 == 3 && m.p9 == 1) add(128, 10496, 6144);
  if (m.p7 == 3 && m.p9 == 2) add(144, 11808, 6912);
  if (m.p7 == 2 && m.p9 == 1) {
    add(128, 10496, 6144);
    zs = Fl(t[G]) * row[R38];
  }
  if (m.p7 == 0) {
    if (r[2] >= 2500000) {
      r[2] = r[2] / 2;
    } else if (r[2] >= 2000000) {
      r[2] = Sat32(r[2] * k.t10);
    } else if (r[2] < 500000) {
      // The fixed 8,208 is already in r[0] and is scaled with it: an area of 100 and a factor of
      // 2.5 give 8,308 x 2.5 = 20,770.
      r[0] = Sat32(r[0] * k.t18);
    }
    if (m.p9 == 0 && m.p8 == 0) ms = t[M0] == 1 ? 2000.0f : 0.0f;
    if (m.p9 == 1 && m.p8 == 0 && t[M0] == 2) ms = ms - (t[K] == 0 ? 2000.0f : 0.0f);
  }
  if ((m.p7 == 0 || m.p7 == 1) && m.p9 == 2 && m.p8 == 0) {
    // This takes the Q term off in advance; the chain below adds the same term again, so the two
    // cancel but for rounding.
    if (t[M0] != 0) zs = -(Fl(t[Q]) * row[R4C]);
    // When the zero test holds, the r[1] term is cancelled against its later addition in the same
    // way. Otherwise the start value t04 comes off.
    ms = k.t0c * zs == k.t20 ? ms - FlSigned(r[1]) * row[R08] : ms - k.t04;
  }
  if (m.p9 == 0) {
    uint32_t& a = t[A];
    uint32_t& b = t[B];
    // Takes whole steps out of a and the same amount out of b, which may wrap below 0.
    auto steps = [&](uint32_t size) {
      const uint32_t n = a / size;
      a -= n * size;
      b -= n * size;
    };
    if (m.p7 == 3 && a >= 200000) {
      steps(100000);
      a += 2000;
      b += 1000;
    } else if (m.p7 == 3 && a >= 100000) {
      a -= 100000;
      b -= 100000;
    } else if (m.p7 == 4 && a >= 100000) {
      // This first cut touches a alone. For a = 1,234,567 and b = 500,000 it leaves 234,567; 23
      // steps of 10,000 then leave a at 4,567 and b at 270,000.
      a -= a >= 1000000 ? 1000000 : 97250;
      if (a >= 10000) steps(10000);
    } else if (m.p7 == 4 && a >= 10000) {
      steps(10000);
      b += 1650;
    }
  }
  // The order of these steps is fixed: each one rounds to single, so a changed order could alter
  // the last bit, and the scores are compared to the last bit.
  float z = row[R1C] + zs;
  z = Fma(row[R30], Fl(t[E0]), z);
  z = Fma(row[R2C], Fl(t[F4]), z);
  z = Fma(row[R34], Fl(t[C]), z);
  z = Fma(row[R3C], Fl(t[E8]), z);
  if (m.p7 != 2) z = Fma(Fl(t[H1] + t[H2] + t[H3]), row[R40], z);
  z = Fma(row[R50], Fl(t[K]), z);
  z = Fma(row[R48], Fl(t[W]), z);
  z = Fma(row[R44], Fl(rt), z);
  z = Fma(row[R4C], Fl(t[Q]), z);
  // Reads A after the course 0 steps above have lowered it, so those steps must come first; the
  // same goes for r[0] and B in the load score.
  const float zz = Fma(row[R54], Fl(t[A]), z);
  float mm = Fma(row[R04], FlSigned(r[0]), ms);
  mm = Fma(FlSigned(r[1]), row[R08], mm);
  mm = Fma(FlSigned(r[2]), row[R0C], mm);
  mm = Fma(row[R10], FlSigned(r[3]), mm);
  mm = Fma(row[R18], Fl(t[B]), mm);
  // Handed out before the division, so R00 has no part in the scores. A call that returned earlier
  // does not set them, so callers must pass an accepted mode in play.
  if (scores) *scores = {zz, mm};
  const uint32_t q = static_cast<uint32_t>(Sat64(mm / row[R00]));
  uint32_t extra =
      (Le(zz, row[R20]) || (Le(zz, row[R24]) && Le(mm, row[R28])) ? 1 : 0) + (Le(mm, k.t24) && Le(zz, k.t28) ? 1 : 0);
  // Replaces the threshold frames rather than adding to them: 1,001 / 120 gives 8.
  if (t[N] > 1000) extra = t[N] / 120;
  // The maximum is unsigned, so a negative count, a huge word here, wins over extra.
  return 1 + std::max(q, extra);
}

// --- The fixture -----------------------------------------------------------

class SlowdownTest : public ModuleTest {
 protected:
  // `factors`: where the area factors start in the model's constants.
  explicit SlowdownTest(const BuildDescriptor& build = kSelaRuzareraBuild, uint32_t factors = 0x10)
      : ModuleTest(build), factors_(factors) {
    if (ThisImage().RoutineOf(sym::EstimateFrameSlowdown)) UseModuleRoutine(sym::EstimateFrameSlowdown);
    record_ = Alloc(20);
  }

  // Writes the model's inputs, runs the estimate and reads back what it
  // changed into `m`.
  uint32_t Run(Model& m) {
    const uint8_t mode[] = {m.p4, m.p5, m.p6, m.p7, m.p8, m.p9};
    for (uint32_t i = 0; i < 6; ++i) Poke<uint8_t>(Addr(sym::FlowStatusBlock) + 4 + i, mode[i]);
    for (uint32_t i = 0; i < 19; ++i) Poke<uint32_t>(Addr(sym::FrameTallies) + 4 * i, m.tallies[i]);
    for (uint32_t i = 0; i < 5; ++i) Poke<uint32_t>(record_ + 4 * i, static_cast<uint32_t>(m.record[i]));
    for (uint32_t row = 0; row < kRows; ++row) {
      for (uint32_t i = 0; i < kRowFloats; ++i) {
        Poke<uint32_t>(Addr(sym::LoadModelRows) + 88 * row + 4 * i, std::bit_cast<uint32_t>(m.rows[row][i]));
      }
    }
    const Constants& k = m.constants;
    const uint32_t at = Addr(sym::LoadModelConstants);
    Poke<uint32_t>(at + 0x04, std::bit_cast<uint32_t>(k.t04));
    Poke<uint32_t>(at + 0x0C, std::bit_cast<uint32_t>(k.t0c));
    Poke<uint64_t>(at + factors_, std::bit_cast<uint64_t>(k.t10));
    Poke<uint64_t>(at + factors_ + 8, std::bit_cast<uint64_t>(k.t18));
    Poke<uint32_t>(at + factors_ + 16, std::bit_cast<uint32_t>(k.t20));
    Poke<uint32_t>(at + factors_ + 20, std::bit_cast<uint32_t>(k.t24));
    Poke<uint32_t>(at + factors_ + 24, std::bit_cast<uint32_t>(k.t28));

    const uint32_t result = Call<uint32_t>(sym::EstimateFrameSlowdown, record_);
    for (uint32_t i = 0; i < 19; ++i) m.tallies[i] = Peek<uint32_t>(Addr(sym::FrameTallies) + 4 * i);
    for (uint32_t i = 0; i < 5; ++i) m.record[i] = static_cast<int32_t>(Peek<uint32_t>(record_ + 4 * i));
    return result;
  }

  // Runs the estimate and the reference on the same inputs: their results
  // and what each leaves in the record and the tallies agree.
  void ExpectAsReference(Model m) {
    Model reference = m;
    const uint32_t expected = Reference(reference);
    EXPECT_EQ(Run(m), expected);
    EXPECT_EQ(m.record, reference.record);
    EXPECT_EQ(m.tallies, reference.tallies);
  }

  // Both scores agree with the reference's to the last bit: with the load
  // frames out of the way, each score meets a threshold set to the
  // reference's score and misses one just below it.
  void ExpectScoresAsReference(Model m) {
    Model reference = m;
    std::pair<float, float> scores;
    Reference(reference, &scores);
    const auto [time_score, load_score] = scores;
    const float inf = std::numeric_limits<float>::infinity();
    Row& row = m.rows[12 * m.p9 + 2 * m.p7 + m.p8];
    // Dividing by infinity makes the load count 0, so that only the thresholds can raise the
    // result above 1. N at 0 and t24 at minus infinity shut off the other two sources.
    row[R00] = inf;
    m.tallies[N] = 0;
    m.constants.t24 = -inf;
    struct Threshold {
      const char* what;
      float r20, r24, r28;
      uint32_t result;
    };
    // The first two rows let R20 decide alone, as R24 at minus infinity rules out the second
    // condition. The last two rule out R20, open R24 and let R28 decide. Moving the threshold one
    // representable value down with nextafter turns 2 into 1, so an error in the last bit shows.
    const Threshold thresholds[] = {
        {"time score at the threshold", time_score, -inf, inf, 2},
        {"time score above it", std::nextafter(time_score, -inf), -inf, inf, 1},
        {"load score at the threshold", -inf, inf, load_score, 2},
        {"load score above it", -inf, inf, std::nextafter(load_score, -inf), 1},
    };
    for (const Threshold& t : thresholds) {
      SCOPED_TRACE(t.what);
      Model run = m;
      Row& r = run.rows[12 * m.p9 + 2 * m.p7 + m.p8];
      r[R20] = t.r20;
      r[R24] = t.r24;
      r[R28] = t.r28;
      EXPECT_EQ(Run(run), t.result);
    }
  }

  uint32_t factors_;
  uint32_t record_ = 0;
};

// A model whose rows and counters give scores near the thresholds, so that
// the load frames and both threshold frames come and go with the mode.
Model Busy() {
  Model m;
  for (uint32_t r = 0; r < kRows; ++r) {
    Row& row = m.rows[r];
    // Weights from 1 to 29 ten-thousandths, varied by row and column, so that a wrong row or
    // coefficient changes the scores.
    for (uint32_t i = 0; i < kRowFloats; ++i) row[i] = 1.0e-4f * static_cast<float>((r * 7 + i * 13) % 29 + 1);
    row[R00] = 0.75f + 0.125f * static_cast<float>(r % 5);
    row[R1C] = -3.0f + 0.1f * static_cast<float>(r);
    row[R20] = 1.0f;
    row[R24] = 2.5f;
    row[R28] = 9.0f;
  }
  m.constants = {0.25f, 3.0f, 0.625, 1.375, 0.0f, 11.0f, 1.5f};
  m.tallies = {3121, 1777, 905, 2203, 611, 1417, 97, 203, 51, 0, 9001, 733, 1, 0, 0, 412, 64000, 52000, 12};
  m.record = {700000, 24576, 1200000, 41000, 500};
  return m;
}

TEST_F(SlowdownTest, AgreesWithTheReferenceInEveryBranchOfTheModel) {
  // large_area picks the branch in segment 0: 2,600,000 is halved, 2,200,000 is scaled by t10,
  // 100,000 scales r[0] instead, and 1,200,000 changes neither.
  struct Case {
    const char* what;
    uint8_t p7, p8, p9;
    uint32_t m0, k, q;
    int32_t large_area;
  };
  const Case cases[] = {
      {"segment 0, course 0, a mode-1 load start", 0, 0, 0, 1, 412, 1777, 1200000},
      {"segment 0, course 0, sub-mode 1", 0, 1, 0, 1, 412, 1777, 2200000},
      {"segment 0, course 1, the M0-2 load start", 0, 0, 1, 2, 0, 1777, 2600000},
      {"segment 0, course 2, small large-sprite area", 0, 0, 2, 1, 412, 1777, 100000},
      {"segment 1, course 2, a Q term", 1, 0, 2, 1, 412, 1777, 1200000},
      {"segment 1, course 2, the zero test holds", 1, 0, 2, 1, 412, 0, 1200000},
      {"segment 1, course 2, M0 0", 1, 0, 2, 0, 412, 1777, 1200000},
      {"segment 2, course 1, a G term", 2, 0, 1, 1, 412, 1777, 1200000},
      {"segment 2, course 0, no H term", 2, 1, 0, 1, 412, 1777, 1200000},
      {"segment 3, course 1", 3, 0, 1, 1, 412, 1777, 1200000},
      {"segment 3, course 2", 3, 1, 2, 1, 412, 1777, 1200000},
      {"segment 3, course 0, counters kept", 3, 0, 0, 1, 412, 1777, 1200000},
      {"segment 4, sub-mode 3", 4, 3, 0, 1, 412, 1777, 1200000},
      {"segment 4, course 2", 4, 2, 2, 1, 412, 1777, 1200000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m = Busy();
    m.p7 = c.p7;
    m.p8 = c.p8;
    m.p9 = c.p9;
    m.tallies[M0] = c.m0;
    m.tallies[K] = c.k;
    m.tallies[Q] = c.q;
    m.record[2] = c.large_area;
    ExpectAsReference(m);
    ExpectScoresAsReference(m);
  }
}

TEST_F(SlowdownTest, RefusesModesOutsideItsTableAndRunsOnlyInPlay) {
  // The first five rows have p4 and p6 at 0: an accepted mode then gives 1 and a refused one 0,
  // which tells the two early exits apart.
  struct Case {
    const char* what;
    uint8_t p4, p5, p6, p7, p8, p9;
    uint32_t result;
  };
  const Case cases[] = {
      {"segment 4 takes sub-mode 3", 0, 0, 0, 4, 3, 0, 1},
      {"segment 3 takes no sub-mode 2", 0, 0, 0, 3, 2, 0, 0},
      {"course 3", 0, 0, 0, 4, 0, 3, 0},
      {"segment 5", 0, 0, 0, 5, 0, 0, 0},
      {"sub-mode 4", 0, 0, 0, 4, 4, 0, 0},
      {"in the demo, not its fourth round", 3, 2, 4, 4, 0, 0, 1},
      {"in play, not attract mode 5", 4, 4, 4, 4, 0, 0, 1},
      {"attract mode 5, not in play", 5, 0, 3, 4, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m = Busy();
    std::tie(m.p4, m.p5, m.p6, m.p7, m.p8, m.p9) = std::tie(c.p4, c.p5, c.p6, c.p7, c.p8, c.p9);
    const Model before = m;
    EXPECT_EQ(Run(m), c.result);
    // Not even the record changes.
    EXPECT_EQ(m.record, before.record);
    EXPECT_EQ(m.tallies, before.tallies);
  }
}

TEST_F(SlowdownTest, ScalesTheSpriteAreasInSegmentZero) {
  struct Case {
    const char* what;
    int32_t large, area;
    double t10, t18;
    int32_t large_after, area_after;  // area_after includes the fixed 8,208
  };
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const Case cases[] = {
      {"2,500,001 is halved toward zero", 2500001, 100, 0.5, 2.0, 1250000, 8308},
      {"2,000,000 is scaled", 2000000, 100, 0.75, 2.0, 1500000, 8308},
      {"a scaled area saturates", 2000000, 100, 1.0e4, 2.0, kMax, 8308},
      {"1,999,999 stays", 1999999, 100, 0.75, 2.0, 1999999, 8308},
      {"500,000 stays with the small area", 500000, 100, 0.75, 2.0, 500000, 8308},
      {"below 500,000 the small area is scaled", 499999, 100, 0.75, 2.5, 499999, 20770},
      {"in double precision, truncated", 0, 1, 0.75, 1.0 / 3.0, 0, 2736},
      {"a NaN factor gives the most negative word", 0, 100, 0.75, std::nan(""), 0, kMin},
      {"below the range too", 0, 100, 0.75, -1.0e12, 0, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m = Busy();
    m.p7 = 0;
    m.p9 = 0;
    m.record[2] = c.large;
    m.record[0] = c.area;
    m.constants.t10 = c.t10;
    m.constants.t18 = c.t18;
    Run(m);
    EXPECT_EQ(m.record[2], c.large_after);
    EXPECT_EQ(m.record[0], c.area_after);
  }
}

TEST_F(SlowdownTest, KeepsTheCountersInTheFirstCourse) {
  struct Case {
    const char* what;
    uint8_t p7, p9;
    uint32_t a, b;
    uint32_t a_after, b_after;
  };
  // In the 12,345 case b goes below 0 and wraps: 100 - 10,000 + 1,650 is -8,250 modulo 2^32.
  const Case cases[] = {
      {"segment 3: 250,000 loses two steps and gains 2,000", 3, 0, 250000, 1000000, 52000, 801000},
      {"segment 3: 150,000 loses one step", 3, 0, 150000, 1000000, 50000, 900000},
      {"segment 3: below 100,000 nothing", 3, 0, 99999, 5, 99999, 5},
      {"segment 4: 150,000 loses 97,250, then five steps", 4, 0, 150000, 1000000, 2750, 950000},
      {"segment 4: from 1,000,000 a whole million, then the steps", 4, 0, 1234567, 500000, 4567, 270000},
      {"segment 4: a million and less than a step", 4, 0, 1005000, 7, 5000, 7},
      {"segment 4: below 100,000 the steps and 1,650", 4, 0, 12345, 100, 2345, 100u - 10000 + 1650},
      {"segment 4: below 10,000 nothing", 4, 0, 9999, 5, 9999, 5},
      {"other courses keep their counters", 3, 1, 250000, 1000000, 250000, 1000000},
      {"other segments too", 2, 0, 250000, 1000000, 250000, 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m = Busy();
    m.p7 = c.p7;
    m.p8 = 0;
    m.p9 = c.p9;
    m.tallies[A] = c.a;
    m.tallies[B] = c.b;
    Run(m);
    EXPECT_EQ(m.tallies[A], c.a_after);
    EXPECT_EQ(m.tallies[B], c.b_after);
  }
}

// A model with every weight 0: the scores are their start values but where
// a case gives a term (in the row of segment 4, course 1).
constexpr uint32_t kQuietRow = 20;

Model Quiet() {
  Model m;
  m.p7 = 4;
  m.p9 = 1;
  for (Row& row : m.rows) {
    // With the weights at 0 both scores are 0, above the thresholds of -1, and the result is 1.
    // R00 is 1 because 0 / 0 would be NaN.
    row = {};
    row[R00] = 1.0f;
    row[R20] = -1.0f;
    row[R24] = -1.0f;
  }
  m.constants = {0.0f, 1.0f, 1.0, 1.0, 0.0f, -1.0f, -1.0f};
  return m;
}

TEST_F(SlowdownTest, RoundsAndComparesAsTheGameDoes) {
  struct Case {
    const char* what;
    void (*set)(Model&);
    uint32_t result;
  };
  const Case cases[] = {
      {"nothing over any threshold", [](Model&) {}, 1},
      {"the load frames count", [](Model& m) { m.rows[kQuietRow][R04] = 1.0f / 8192.0f; }, 1 + 8},
      {"the fused multiply-add rounds once",
       [](Model& m) {
         // (1 + 2^-12) x 4097 - 4098 is 2^-12; rounded between the steps it
         // would be 0 and reach the threshold 0.
         m.rows[kQuietRow][R30] = 1.0f + 1.0f / 4096.0f;
         m.rows[kQuietRow][R1C] = -4098.0f;
         m.rows[kQuietRow][R20] = 0.0f;
         m.tallies[E0] = 4097;
         m.tallies[D] = 4097;
       },
       1},
      {"an integer is rounded to single first",
       [](Model& m) {
         m.rows[kQuietRow][R30] = 1.0f;
         m.rows[kQuietRow][R1C] = -16777216.0f;
         m.rows[kQuietRow][R20] = 0.5f;
         // 16,777,217 is 2^24 + 1, which single precision cannot hold. It becomes 2^24, so the
         // score is 0 and meets 0.5; without the rounding the score would be 1 and miss.
         m.tallies[E0] = 16777217;
         m.tallies[D] = 16777217;
       },
       2},
      {"a NaN score is at most every threshold",
       [](Model& m) {
         m.rows[kQuietRow][R1C] = kNaN;
         m.constants.t24 = 0.0f;
       },
       3},
      {"a negative load count wins the unsigned maximum",
       [](Model& m) {
         m.rows[kQuietRow][R00] = -1.0f;
         // 73,008 x 3 / 65,536 is 3.34, and division by -1 gives a count of -3; 1 - 3 is -2 as a
         // word.
         m.rows[kQuietRow][R04] = 3.0f / 65536.0f;
       },
       0u - 2},
      {"a NaN load count is 0", [](Model& m) { m.rows[kQuietRow][R00] = 0.0f; }, 1},
      {"a huge load count keeps its low word",
       [](Model& m) {
         // The count is past 2^63 and saturates at the largest 64-bit value, whose low word is
         // 0xFFFFFFFF; adding 1 wraps the result to 0.
         m.rows[kQuietRow][R00] = 1.0e-30f;
         m.rows[kQuietRow][R04] = 1.0f;
       },
       0},
      {"N above 1,000 overrides the thresholds",
       [](Model& m) {
         m.rows[kQuietRow][R20] = 100.0f;
         m.tallies[N] = 1001;
       },
       1 + 8},
      {"N 1,000 leaves them",
       [](Model& m) {
         m.rows[kQuietRow][R20] = 100.0f;
         m.tallies[N] = 1000;
       },
       2},
      {"a load count above N's wins",
       [](Model& m) {
         m.rows[kQuietRow][R04] = 1.0f / 4096.0f;
         m.tallies[N] = 1200;
       },
       1 + 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m = Quiet();
    // With the fixed 8,208 the area becomes 73,008. A weight of 1 / 8,192 then gives a load count
    // of 8.9, cut to 8.
    m.record = {64800, 0, 0, 0, 0};
    c.set(m);
    Model reference = m;
    // The reference is held to the written number too, so a mistake it shared with the estimate
    // would show.
    EXPECT_EQ(Reference(reference), c.result);
    EXPECT_EQ(Run(m), c.result);
  }
}

// --- The libraries ---------------------------------------------------------

// Which libraries have the estimate, where the area factors lie in its
// constants (16 bytes on in the second and fourth characters' modules),
// and which have the word dump (the base build alone).
struct LibraryRow {
  const BuildDescriptor* build;
  bool estimate;
  uint32_t factors;
  bool word_dump;
};
const LibraryRow kLibraryRows[] = {
    {&kSelaRuzareraBuild, true, 0x10, true},    {&kSelaNormalBuild, false, 0, false},
    {&kTamoRuzareraBuild, true, 0x20, false},   {&kTamoNormalBuild, true, 0x20, false},
    {&kAmbrelRuzareraBuild, false, 0, false},   {&kAmbrelNormalBuild, false, 0, false},
    {&kVostikRuzareraBuild, true, 0x20, false}, {&kVostikNormalBuild, true, 0x20, false},
};

class SlowdownLibraryTest : public SlowdownTest, public ::testing::WithParamInterface<LibraryRow> {
 protected:
  SlowdownLibraryTest() : SlowdownTest(*GetParam().build, GetParam().factors) {}
};

TEST_P(SlowdownLibraryTest, RunsOverTheLibrarysOwnWordsAndTables) {
  const LibraryRow& row = GetParam();
  EXPECT_EQ(ThisImage().RoutineOf(sym::ShowWordDump) != nullptr, row.word_dump);
  ASSERT_EQ(ThisImage().RoutineOf(sym::EstimateFrameSlowdown) != nullptr, row.estimate);
  if (!row.estimate) return;
  // Segment 0 reads both area factors, the zero test the zero value.
  Model m = Busy();
  m.p7 = 0;
  m.p9 = 2;
  m.tallies[Q] = 0;
  // 2,000,000 leads through t10 and 100,000 below through t18, the two factors whose place differs
  // between the libraries.
  m.record[2] = 2000000;
  ExpectAsReference(m);
  m.record[2] = 100000;
  ExpectAsReference(m);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, SlowdownLibraryTest, ::testing::ValuesIn(kLibraryRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
