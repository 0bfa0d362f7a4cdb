// The benchmarks' main, where a benchmark needs nothing done after its runs.

#include "xrt/testkit/bench_ratio.h"

int main(int argc, char** argv) { return xrt::testkit::RunBenchmarks(argc, argv); }
