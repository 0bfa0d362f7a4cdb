/*
 * Constant initialization sets these shared counters to zero before any dynamic initializer can
 * run.
 */
#include "shader_recompiler/recompiler_stats.h"

namespace orvane::shader_recompiler {

std::atomic<uint64_t> g_predicatedBlocksWithoutBranch{0};
std::atomic<uint64_t> g_predicatedMemoryFetches{0};
std::atomic<uint64_t> g_boolSpecConstants{0};
std::atomic<uint64_t> g_boolSpecShaders{0};

}  // namespace orvane::shader_recompiler
