#pragma once
// Process-wide statistics of the shader translation, reported by the batch
// driver. Add-only, updated with atomic adds from every translating thread.

#include <atomic>
#include <cstdint>

namespace orvane::shader_recompiler {

extern std::atomic<uint64_t> g_predicatedBlocksWithoutBranch;
extern std::atomic<uint64_t> g_predicatedMemoryFetches;
extern std::atomic<uint64_t> g_boolSpecConstants;
extern std::atomic<uint64_t> g_boolSpecShaders;

}  // namespace orvane::shader_recompiler
