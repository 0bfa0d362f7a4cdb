/*
 * Keeps one tuning copy; a reference from the getter sees what the setter assigns later.
 */
#include "src/pavik_engine/gpu/render/surfaces/resource_tuning.h"

namespace pavik::gpu {
namespace {

ResourceTuning g_tuning;

}  // namespace

const ResourceTuning& CurrentResourceTuning() { return g_tuning; }
void SetResourceTuning(const ResourceTuning& tuning) { g_tuning = tuning; }

}  // namespace pavik::gpu
