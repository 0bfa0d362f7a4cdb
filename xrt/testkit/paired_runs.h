#pragma once
// The scaffolding of the benchmarks that time guest code against the same
// work written as plain host code: each side made once on first use, the
// check that both sides' first runs agree, and the timed loops that skip
// with an error where they did not.

#include <benchmark/benchmark.h>

#include <cstdint>

namespace xrt::testkit {

// The one instance of a benchmark side, made on first use.
template <class Side>
Side& TheSide() {
  static Side side;
  return side;
}

// Whether `result` reads the same of both sides after each side's first run
// from the same start, the guest side first; decided once.
template <class Guest, class Host, class Result>
bool FirstRunsAgree(Result result) {
  static const bool agree = [&] {
    TheSide<Guest>().Run();
    TheSide<Host>().Run();
    return result(TheSide<Guest>()) == result(TheSide<Host>());
  }();
  return agree;
}

template <class Guest, class Host>
bool PositionsAgree() {
  return FirstRunsAgree<Guest, Host>([](auto& side) { return side.Positions(); });
}

// `agree`, with the benchmark skipped with `disagreement` where it is false.
inline bool SidesAgreeOrSkip(benchmark::State& state, bool agree, const char* disagreement) {
  if (!agree) state.SkipWithError(disagreement);
  return agree;
}

namespace paired_runs {

template <class Side, bool kClobber>
void TimeRuns(benchmark::State& state, bool (*sides_agree)(), const char* disagreement, int64_t items_per_run) {
  if (!SidesAgreeOrSkip(state, sides_agree(), disagreement)) return;
  Side& side = TheSide<Side>();
  for (auto _ : state) {
    side.Run();
    if constexpr (kClobber) benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * items_per_run);
}

}  // namespace paired_runs

// Times the guest side's runs, `items_per_run` items each; where the sides
// do not agree the benchmark skips with `disagreement`.
template <class Side>
void TimeGuestRuns(benchmark::State& state, bool (*sides_agree)(), const char* disagreement, int64_t items_per_run) {
  paired_runs::TimeRuns<Side, false>(state, sides_agree, disagreement, items_per_run);
}

// The same for the host side, whose stores are kept after every run.
template <class Side>
void TimeHostRuns(benchmark::State& state, bool (*sides_agree)(), const char* disagreement, int64_t items_per_run) {
  paired_runs::TimeRuns<Side, true>(state, sides_agree, disagreement, items_per_run);
}

}  // namespace xrt::testkit
