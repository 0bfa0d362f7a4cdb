// The frame slowdown estimate, the module's frame-count query: from the
// coming frame's drawing load and the frame's work counters, a linear load
// model with a coefficient row per course, segment and sub-mode says how
// many display frames the frame takes. It runs in single precision, every
// step rounded as the game rounds it: each product, sum and fused
// multiply-add to single, each integer through double to single.
//
// Sections: [tables] the counters and the model's data; [adjustments] the
// fixed costs and the per-segment adjustments; [counters] the upkeep of the
// two normalised counters; [estimate] the routine.

#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/entry/module_interface.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

using xrt::kit::Single;

// a x b + c with one rounding to single.
float Fma(float a, float b, float c) { return xrt::kit::FusedMulAdd(a, b, c); }

// --- [tables] ---------------------------------------------------------------

// The frame tallies the model reads, by index. A and B are normalised here
// and written back; the frame wait clears all of them afterwards.
enum FrameTally : uint32_t {
  kTallyE0 = 0,
  kTallyQ = 1,
  kTallyE8 = 2,
  kTallyC = 3,
  kTallyG = 4,
  kTallyF4 = 5,
  kTallyH1 = 6,
  kTallyH2 = 7,
  kTallyH3 = 8,
  kTallyD = 10,
  kTallyW = 11,
  kTallyM0 = 12,
  kTallyK = 15,
  kTallyA = 16,
  kTallyB = 17,
  kTallyN = 18,
};

// One coefficient row of the load model: the load score's divisor and
// weights, the time score's base, weights and thresholds.
struct LoadModelRow {
  be<float> load_divisor;      // R00
  be<float> area_weight;       // R04: record +0
  be<float> area_128_weight;   // R08: record +4
  be<float> area_256_weight;   // R0C: record +8
  be<float> cell_cost_weight;  // R10: record +12
  be<float> unused_14;
  be<float> b_weight;           // R18: counter B
  be<float> time_base;          // R1C
  be<float> time_limit;         // R20
  be<float> time_limit_paired;  // R24, with R28 on the load score
  be<float> load_limit_paired;  // R28
  be<float> f4_weight;          // R2C
  be<float> e0_weight;          // R30
  be<float> c_weight;           // R34
  be<float> g_weight;           // R38
  be<float> e8_weight;          // R3C
  be<float> h_weight;           // R40: H1 + H2 + H3
  be<float> remaining_weight;   // R44: the remaining time
  be<float> w_weight;           // R48
  be<float> q_weight;           // R4C
  be<float> k_weight;           // R50
  be<float> a_weight;           // R54: counter A
};
XRT_CHECK_OFFSET(LoadModelRow, b_weight, 0x18);
XRT_CHECK_OFFSET(LoadModelRow, g_weight, 0x38);
XRT_CHECK_OFFSET(LoadModelRow, a_weight, 0x54);
XRT_CHECK_SIZE(LoadModelRow, 88);

// Rows per course: 12 x course + 2 x segment + sub-mode.
constexpr uint32_t kRowsPerCourse = 12;

// The head of the model's constants, at the same place in every build.
struct LoadModelHead {
  uint8_t unused_0[4];
  be<float> start;  // T04: both scores start from it
  uint8_t unused_8[4];
  be<float> zero_scale;  // T0C: the zero test's factor
};
XRT_CHECK_SIZE(LoadModelHead, 16);

// The rest of the constants, 16 bytes further on in some builds.
struct LoadModelFactors {
  be<double> large_area_factor;  // T10: record +8
  be<double> area_factor;        // T18: record +0
  be<float> zero_value;          // T20
  be<float> load_limit;          // T24
  be<float> time_limit;          // T28
};
XRT_CHECK_OFFSET(LoadModelFactors, zero_value, 16);
XRT_CHECK_SIZE(LoadModelFactors, 28);
constexpr uint32_t kFactorsOffset = 16;

// The host's mode bytes of the flow status block that select the model.
struct ModelMode {
  uint32_t attract;  // P4
  uint32_t demo;     // P5
  uint32_t flow;     // P6
  uint32_t segment;  // P7
  uint32_t sub;      // P8
  uint32_t course;   // P9
};

ModelMode ReadMode(const GuestContext& c) {
  const FlowStatusBlock& status = StatusBytes(c);
  return {status.pair[0], status.pair[1], status.bytes[0], status.bytes[1], status.bytes[2], status.bytes[3]};
}

// The play mode in which the model runs: in play (flow mode 4), outside the
// demo or in its fourth round.
constexpr uint32_t kModelFlowMode = 4;
constexpr uint32_t kModelAttractMode = 5;
constexpr uint32_t kModelDemoAttractMode = 3;
constexpr uint32_t kModelDemoRound = 4;

be<uint32_t>& Tally(const GuestContext& c, FrameTally tally) { return Word(c, sym::FrameTallies, tally); }

// Integer operands go through double to single: words unsigned, the
// record's words signed.
float Fl(uint32_t value) { return Single(static_cast<double>(value)); }
float FlSigned(be<uint32_t>& word) { return Single(static_cast<double>(static_cast<int32_t>(word.get()))); }
int32_t SignedWord(const be<uint32_t>& word) { return static_cast<int32_t>(word.get()); }

// The game's comparisons count a NaN as less or equal.
bool AtMost(float a, float b) { return !(a > b); }

// --- [adjustments] ----------------------------------------------------------

struct Scores {
  float time_extra;  // zs
  float load_start;  // ms
};

// A segment's extra sprite load: cells, cell cost, area.
void AddLoad(FrameLoadRecord& record, uint32_t cells, uint32_t cell_cost, uint32_t area) {
  record.cells += cells;
  record.cell_cost += cell_cost;
  record.other_quads += area;
}

// The large sprites' area is halved or scaled when it is large, the small
// sprites' area scaled when it is small; these two products stay in double
// precision.
void ScaleAreas(FrameLoadRecord& record, const LoadModelFactors& factors) {
  const int32_t large = SignedWord(record.quads_256);
  if (large >= 2'500'000) {
    record.quads_256 = static_cast<uint32_t>(large / 2);
  } else if (large >= 2'000'000) {
    record.quads_256 =
        static_cast<uint32_t>(xrt::kit::TruncateSaturate(static_cast<double>(large) * factors.large_area_factor.get()));
  } else if (large < 500'000) {
    record.other_quads = static_cast<uint32_t>(
        xrt::kit::TruncateSaturate(static_cast<double>(SignedWord(record.other_quads)) * factors.area_factor.get()));
  }
}

void AdjustBySegment(const GuestContext& c, const ModelMode& mode, FrameLoadRecord& record, const LoadModelRow& row,
                     const LoadModelHead& head, const LoadModelFactors& factors, Scores& s) {
  const uint32_t m0 = Tally(c, kTallyM0);
  switch (mode.segment) {
    case 3:
      if (mode.course == 1) AddLoad(record, 128, 10'496, 6'144);
      if (mode.course == 2) AddLoad(record, 144, 11'808, 6'912);
      return;
    case 2:
      if (mode.course == 1) {
        AddLoad(record, 128, 10'496, 6'144);
        s.time_extra = Fl(Tally(c, kTallyG)) * row.g_weight.get();
      }
      return;
    case 0:
      ScaleAreas(record, factors);
      if (mode.course == 0 && mode.sub == 0) s.load_start = m0 == 1 ? 2'000.0f : 0.0f;
      if (mode.course == 1 && mode.sub == 0 && m0 == 2) {
        s.load_start -= Tally(c, kTallyK).get() == 0 ? 2'000.0f : 0.0f;
      }
      [[fallthrough]];
    case 1:
      if (mode.course == 2 && mode.sub == 0) {
        if (m0 != 0) s.time_extra = -(Fl(Tally(c, kTallyQ)) * row.q_weight.get());
        if (head.zero_scale.get() * s.time_extra == factors.zero_value.get()) {
          s.load_start -= FlSigned(record.quads_128) * row.area_128_weight.get();
        } else {
          s.load_start -= head.start.get();
        }
      }
      return;
    default:  // segment 4 has no adjustment
      return;
  }
}

// --- [counters] -------------------------------------------------------------

// Takes n steps of `step` off both counters, n = A div step.
void TakeSteps(uint32_t& a, uint32_t& b, uint32_t step) {
  const uint32_t n = a / step;
  a -= step * n;
  b -= step * n;
}

// Counters A and B are brought back into range in the first course's
// segments 3 and 4 (unsigned words, wrapping).
void KeepCounters(const GuestContext& c, uint32_t segment) {
  be<uint32_t>& counter_a = Tally(c, kTallyA);
  be<uint32_t>& counter_b = Tally(c, kTallyB);
  uint32_t a = counter_a, b = counter_b;
  if (segment == 3) {
    if (a < 100'000) return;
    if (a < 200'000) {
      a -= 100'000;
      b -= 100'000;
    } else {
      TakeSteps(a, b, 100'000);
      a += 2'000;
      b += 1'000;
    }
  } else if (segment == 4) {
    if (a >= 1'000'000) {
      a -= 1'000'000;
      if (a >= 10'000) TakeSteps(a, b, 10'000);
    } else if (a >= 100'000) {
      a -= 97'250;  // not a whole step, as the game has it
      if (a >= 10'000) TakeSteps(a, b, 10'000);
    } else if (a >= 10'000) {
      TakeSteps(a, b, 10'000);
      b += 1'650;
    } else {
      return;
    }
  } else {
    return;
  }
  counter_a = a;
  counter_b = b;
}

// --- [estimate] -------------------------------------------------------------

// 0 for a mode outside the model's table, 1 when the model is off, else 1
// plus the frames the load model adds (compared unsigned, so a negative
// load count wins and the caller's signed maximum ignores it).
uint32_t EstimateFrameSlowdown(GuestContext& c, gp<FrameLoadRecord> record_address) {
  const ModelMode mode = ReadMode(c);
  if (mode.course >= 3 || mode.segment >= 5 || (mode.segment < 4 && mode.sub >= 2) || mode.sub >= 4) {
    return 0;
  }

  const uint32_t e0 = Tally(c, kTallyE0), cw = Tally(c, kTallyC), f4 = Tally(c, kTallyF4);
  uint32_t remaining = Tally(c, kTallyD).get() - cw - f4 - e0;
  if (static_cast<int32_t>(remaining) < 0) remaining = 0;
  const LoadModelHead& head = *c.Data<LoadModelHead>(sym::LoadModelConstants);
  Scores s{head.start, head.start};

  const bool model_on =
      mode.flow == kModelFlowMode &&
      (mode.attract == kModelAttractMode || (mode.attract == kModelDemoAttractMode && mode.demo == kModelDemoRound));
  if (!model_on) return 1;

  FrameLoadRecord& record = *record_address;
  AddLoad(record, 171, 14'022, 8'208);
  const LoadModelRow& row =
      c.Data<LoadModelRow>(sym::LoadModelRows)[kRowsPerCourse * mode.course + 2 * mode.segment + mode.sub];
  const LoadModelFactors& factors =
      *gp<LoadModelFactors>(c.Address(sym::LoadModelConstants) + kFactorsOffset + Build().slowdown_constants_shift);
  AdjustBySegment(c, mode, record, row, head, factors, s);
  if (mode.course == 0) KeepCounters(c, mode.segment);

  float z = row.time_base.get() + s.time_extra;
  z = Fma(row.e0_weight, Fl(e0), z);
  z = Fma(row.f4_weight, Fl(f4), z);
  z = Fma(row.c_weight, Fl(cw), z);
  z = Fma(row.e8_weight, Fl(Tally(c, kTallyE8)), z);
  if (mode.segment != 2) {
    const uint32_t h = Tally(c, kTallyH1).get() + Tally(c, kTallyH2).get() + Tally(c, kTallyH3).get();
    z = Fma(Fl(h), row.h_weight, z);
  }
  z = Fma(row.k_weight, Fl(Tally(c, kTallyK)), z);
  z = Fma(row.w_weight, Fl(Tally(c, kTallyW)), z);
  z = Fma(row.remaining_weight, Fl(remaining), z);
  z = Fma(row.q_weight, Fl(Tally(c, kTallyQ)), z);
  const float time_score = Fma(row.a_weight, Fl(Tally(c, kTallyA)), z);

  float m = Fma(row.area_weight, FlSigned(record.other_quads), s.load_start);
  m = Fma(FlSigned(record.quads_128), row.area_128_weight, m);
  m = Fma(FlSigned(record.quads_256), row.area_256_weight, m);
  m = Fma(row.cell_cost_weight, FlSigned(record.cell_cost), m);
  const float load_score = Fma(row.b_weight, Fl(Tally(c, kTallyB)), m);

  // The low word of the 64-bit truncation.
  const float load_ratio = load_score / row.load_divisor.get();
  const uint32_t load_frames = static_cast<uint32_t>(xrt::kit::TruncateSaturate64(static_cast<double>(load_ratio)));

  // A frame each for the row's thresholds and the constants' pair.
  const bool row_thresholds = AtMost(time_score, row.time_limit) ||
                              (AtMost(time_score, row.time_limit_paired) && AtMost(load_score, row.load_limit_paired));
  const bool constant_pair = AtMost(load_score, factors.load_limit) && AtMost(time_score, factors.time_limit);
  uint32_t extra = (row_thresholds ? 1 : 0) + (constant_pair ? 1 : 0);
  const uint32_t override_count = Tally(c, kTallyN);
  if (override_count > 1'000) extra = override_count / 120;

  return 1 + std::max(load_frames, extra);
}

}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::EstimateFrameSlowdown, &BuildDescriptor::frame_slowdown, &EstimateFrameSlowdown, kNotBuilt,
                        kNotBuilt);

}  // namespace orvane::module
