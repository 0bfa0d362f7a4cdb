/*
 * Publishes the active library's descriptor through one atomic pointer.
 */
#include "generated/module/build/build_descriptor.h"

#include <atomic>

#include "generated/module/build/routine_versions.h"

namespace orvane::module {
namespace {

std::atomic<const BuildDescriptor*> g_build{nullptr};

}  // namespace

// SetBuild must run first, as the pointer starts null.
const BuildDescriptor& Build() { return *g_build.load(std::memory_order_acquire); }

void SetBuild(const BuildDescriptor& build) {
  // Only the address is kept, so `build` must outlive its use.
  g_build.store(&build, std::memory_order_release);
  RegisterRoutineVersions(build);
}

}  // namespace orvane::module
