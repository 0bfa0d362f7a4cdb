// The benchmarks' run: Google Benchmark's own run and console output, then
// one line per registered pair with its ratio and goal.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "xrt/testkit/bench_ratio.h"

namespace xrt::testkit {
namespace {

std::vector<BenchRatio>& Ratios() {
  static std::vector<BenchRatio> ratios;
  return ratios;
}

// Google Benchmark's own display (as the command line chooses its format
// and colours), noting each benchmark's real time per iteration on the way:
// the median aggregate where there is one, else the last plain run.
class RatioReporter final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = run.GetAdjustedRealTime();
      } else {
        singles_[name] = run.GetAdjustedRealTime();
      }
    }
    display_->ReportRuns(runs);
  }
  void Finalize() override { display_->Finalize(); }

  // The time of `name`, or a negative value when it didn't run.
  double TimeOf(const std::string& name) const {
    if (const auto it = medians_.find(name); it != medians_.end()) return it->second;
    if (const auto it = singles_.find(name); it != singles_.end()) return it->second;
    return -1;
  }

 private:
  benchmark::BenchmarkReporter* display_ = benchmark::CreateDefaultDisplayReporter();  // the library's
  std::map<std::string, double> medians_;
  std::map<std::string, double> singles_;
};

}  // namespace

bool RegisterBenchRatio(const BenchRatio& ratio) {
  Ratios().push_back(ratio);
  return true;
}

int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const BenchRatio& ratio : Ratios()) {
    const double measured = reporter.TimeOf(ratio.measured);
    const double baseline = reporter.TimeOf(ratio.baseline);
    if (measured < 0 || baseline <= 0) continue;  // filtered out
    const double times = measured / baseline;
    // On standard error, so that a machine-readable format on standard
    // output stays whole.
    std::fprintf(stderr, "ratio %s: %s / %s = %.2fx (goal <= %.2fx: %s)\n", ratio.what, ratio.measured,
                 ratio.baseline, times, ratio.goal, times <= ratio.goal ? "met" : "not met");
  }
  return 0;
}

}  // namespace xrt::testkit

