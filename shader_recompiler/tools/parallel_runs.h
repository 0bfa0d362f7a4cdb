#pragma once
// Runs a body over a map split into contiguous runs, on as many threads as
// the machine has, the calling thread among them. Each entry is processed
// exactly once; with one hardware thread or fewer than two entries the
// calling thread does all of it in order. Each thread makes one State and
// hands it to the body with every run it takes.
//
// The plain way to run the per-shader work would be the standard parallel
// for-each on the library's thread pool, each thread keeping its recompiler
// and compiler in thread-local storage. But the standard library of both builds has
// no thread pool behind its parallel algorithms (they run on the calling
// thread alone without a threading library the project does not use), and
// thread-local objects with destructors crash at thread exit in the MinGW
// build. So the driver starts its own threads, splits the map the same way
// (contiguous runs in hash order, the calling thread taking runs too) and
// hands each thread's state to the body.

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace deridivevov {

template <typename State, typename Map, typename Body>
void ForEachRun(Map& map, Body body) {
  const size_t count = map.size();
  const size_t threads = std::min<size_t>(std::thread::hardware_concurrency(), count);
  if (threads <= 1) {
    State state;
    body(map.begin(), map.end(), state);
    return;
  }
  // Several runs per thread even out shaders of different sizes.
  const size_t run_length = std::max<size_t>(1, count / (threads * 4));
  std::vector<typename Map::iterator> bounds;
  size_t index = 0;
  for (auto at = map.begin(); at != map.end(); ++at, ++index) {
    if (index % run_length == 0) bounds.push_back(at);
  }
  bounds.push_back(map.end());

  std::atomic<size_t> next{0};
  auto work = [&] {
    State state;
    for (size_t run = next++; run + 1 < bounds.size(); run = next++) {
      body(bounds[run], bounds[run + 1], state);
    }
  };
  std::vector<std::thread> helpers;
  for (size_t i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones there share the work
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace deridivevov
