// The memory-compression codec on save-like and text-like data in the
// title's 131072-byte blocks: the whole decompression path (frames to
// output through libmspack) against zlib's inflate of the same blocks
// compressed at level 6, the cost of presenting the frames to libmspack as
// a cabinet, and compression. Counters: ratio (compressed / plain bytes) and
// the presentation's share of the decompression.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "xrt/xam/xmem_codec.h"

namespace xrt::system::xam {
namespace {

constexpr size_t kBlock = 131072;
constexpr size_t kBlocks = 16;
constexpr size_t kCabinetBlockHeader = 8;  // per 32 KB frame

std::vector<uint8_t> Data() {
  static const char* const kWords[] = {"stage ", "score ", "enemy ", "bullet ", "bomb ",
                                       "the ",   "of ",    "\n",     "0123",    "player "};
  std::mt19937 rng(7);
  std::vector<uint8_t> data;
  while (data.size() < kBlock * kBlocks) {
    if (rng() % 2) {
      const std::string word = kWords[rng() % std::size(kWords)];
      data.insert(data.end(), word.begin(), word.end());
    } else {  // a record: small numbers, zeros and a random word
      const uint32_t record[4] = {static_cast<uint32_t>(data.size() / 64),
                                  static_cast<uint32_t>(rng() % 8), 0,
                                  static_cast<uint32_t>(rng())};
      data.insert(data.end(), reinterpret_cast<const uint8_t*>(record),
                  reinterpret_cast<const uint8_t*>(record) + sizeof(record));
    }
  }
  data.resize(kBlock * kBlocks);
  return data;
}

struct Blocks {
  std::vector<std::vector<uint8_t>> lzx, zlib;
  size_t lzx_bytes = 0, zlib_bytes = 0;
};

const Blocks& Compressed() {
  static const Blocks blocks = [] {
    Blocks b;
    const std::vector<uint8_t> data = Data();
    for (size_t i = 0; i < kBlocks; ++i) {
      const std::span<const uint8_t> in(data.data() + i * kBlock, kBlock);
      std::vector<uint8_t> out(kBlock + 1024);
      size_t size = 0;
      XMemLzxCompress({}, in, out, &size);
      out.resize(size);
      b.lzx_bytes += size;
      b.lzx.push_back(std::move(out));
      uLongf zsize = compressBound(kBlock);
      std::vector<uint8_t> z(zsize);
      compress2(z.data(), &zsize, in.data(), kBlock, 6);
      z.resize(zsize);
      b.zlib_bytes += zsize;
      b.zlib.push_back(std::move(z));
    }
    return b;
  }();
  return blocks;
}

void BM_XMemDecompress(benchmark::State& state) {
  const Blocks& blocks = Compressed();
  std::vector<uint8_t> out(kBlock);
  for (auto _ : state) {
    for (const auto& block : blocks.lzx) {
      size_t size = 0;
      if (XMemLzxDecompress({}, block, out, &size) != kXMemSuccess) state.SkipWithError("failed");
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlock * kBlocks));
  state.counters["ratio"] = static_cast<double>(blocks.lzx_bytes) / (kBlock * kBlocks);
}
BENCHMARK(BM_XMemDecompress);

void BM_ZlibInflate(benchmark::State& state) {
  const Blocks& blocks = Compressed();
  std::vector<uint8_t> out(kBlock);
  for (auto _ : state) {
    for (const auto& block : blocks.zlib) {
      uLongf size = kBlock;
      if (uncompress(out.data(), &size, block.data(), block.size()) != Z_OK) {
        state.SkipWithError("failed");
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlock * kBlocks));
  state.counters["ratio"] = static_cast<double>(blocks.zlib_bytes) / (kBlock * kBlocks);
}
BENCHMARK(BM_ZlibInflate);

// What the decompression spends before libmspack decodes: walking the frames
// into one stream, and the cabinet's copy of it with a data-block header per
// frame. The share is of the whole path, timed in the same run.
void BM_FramesToCabinet(benchmark::State& state) {
  const Blocks& blocks = Compressed();
  std::vector<uint8_t> stream, cabinet;
  for (auto _ : state) {
    for (const auto& block : blocks.lzx) {
      size_t output = 0;
      ReadLzxFrames(block, &stream, &output);
      cabinet.assign(stream.size() + kCabinetBlockHeader * (output / 32768 + 1) + 64, 0);
      std::copy(stream.begin(), stream.end(), cabinet.begin() + 64);
      benchmark::DoNotOptimize(cabinet.data());
    }
  }
  // One timed pass of each for the share.
  using Clock = std::chrono::steady_clock;
  std::vector<uint8_t> out(kBlock);
  auto time = [&](auto&& body) {
    const auto start = Clock::now();
    for (int r = 0; r < 5; ++r)
      for (const auto& block : blocks.lzx) body(block);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  const double present = time([&](const std::vector<uint8_t>& block) {
    size_t output = 0;
    ReadLzxFrames(block, &stream, &output);
    cabinet.assign(stream.size() + kCabinetBlockHeader * (output / 32768 + 1) + 64, 0);
    std::copy(stream.begin(), stream.end(), cabinet.begin() + 64);
    benchmark::DoNotOptimize(cabinet.data());
  });
  const double whole = time([&](const std::vector<uint8_t>& block) {
    size_t size = 0;
    XMemLzxDecompress({}, block, out, &size);
    benchmark::DoNotOptimize(out.data());
  });
  state.counters["share_of_decompression"] = present / whole;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlock * kBlocks));
}
BENCHMARK(BM_FramesToCabinet);

void BM_XMemCompress(benchmark::State& state) {
  const std::vector<uint8_t> data = Data();
  std::vector<uint8_t> out(kBlock + 1024);
  for (auto _ : state) {
    for (size_t i = 0; i < kBlocks; ++i) {
      size_t size = 0;
      XMemLzxCompress({}, {data.data() + i * kBlock, kBlock}, out, &size);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlock * kBlocks));
}
BENCHMARK(BM_XMemCompress);

void BM_ZlibCompress(benchmark::State& state) {
  const std::vector<uint8_t> data = Data();
  std::vector<uint8_t> out(compressBound(kBlock));
  for (auto _ : state) {
    for (size_t i = 0; i < kBlocks; ++i) {
      uLongf size = out.size();
      compress2(out.data(), &size, data.data() + i * kBlock, kBlock, 6);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlock * kBlocks));
}
BENCHMARK(BM_ZlibCompress);

}  // namespace
}  // namespace xrt::system::xam
