#pragma once
// Benchmarks that measure one piece of work two ways (guest code against
// the same work as host code, a hooked call against a plain store) name the
// pair and its goal here; the benchmark main prints, after the runs and on
// standard error, the ratio of their times per iteration (the medians where
// the runs repeat) and the goal beside it.
//
//   ORVANE_BENCH_RATIO("one main-loop frame", "BM_GuestFrame", "BM_HostFrame", 1.5);

namespace xrt::testkit {

struct BenchRatio {
  const char* what;
  const char* measured;  // benchmark names as registered, without arguments
  const char* baseline;
  double goal;  // the most `measured` may cost, in times `baseline`
};

// Records a pair to report after the runs; returns true (for static
// registration).
bool RegisterBenchRatio(const BenchRatio& ratio);

// Runs the benchmarks the command line selects and reports the registered
// pairs; a benchmark with a main of its own calls it there. Non-zero when
// the command line has arguments the runner doesn't know.
int RunBenchmarks(int argc, char** argv);

}  // namespace xrt::testkit

#define ORVANE_BENCH_RATIO_JOIN2(a, b) a##b
#define ORVANE_BENCH_RATIO_JOIN(a, b) ORVANE_BENCH_RATIO_JOIN2(a, b)
#define ORVANE_BENCH_RATIO(what, measured, baseline, goal)                                   \
  [[maybe_unused]] static const bool ORVANE_BENCH_RATIO_JOIN(orvane_bench_ratio_, __LINE__) = \
      ::xrt::testkit::RegisterBenchRatio({what, measured, baseline, goal})
