// A plug-in library as the gameplay modules are: it finds the program's two
// exports at run time, accepts the table only with the count 45, and calls
// slots 21 (release) and 19 (destroy) with its own free routine, which
// counts what it is asked to free.

#include <cstdint>

#include "src/pavik_engine/gpu/d3d/hooks/tests/plugin/program_symbol.h"
#include "xrt/guest/ppc_context.h"

namespace {

using Hook = void (*)(PPCContext&, uint8_t*);
using Entries = const Hook* (*)(int32_t*);
using CallWithFree = void (*)(uint32_t, PPCContext&, uint8_t*, Hook);

int g_frees = 0;

// The plug-in's own heap: every free must come with the attributes of the
// memory or of the object itself.
void PluginFree(PPCContext& ctx, uint8_t*) {
  const uint32_t attributes = static_cast<uint32_t>(ctx.r4);
  if (attributes == 0xB1800000u || attributes == 0x24800000u) ++g_frees;
}

}  // namespace

// -1: the table was refused (null, or no call-with-free export); otherwise
// the number of blocks the calls freed through the plug-in's routine, or
// -2 when the release did not report the count 0.
extern "C" PROGRAM_PLUGIN_EXPORT int PluginRun(PPCContext* ctx, uint8_t* base, uint32_t released,
                                               uint32_t destroyed) {
  auto entries = reinterpret_cast<Entries>(FindProgramSymbol("OrvanePavikEntries"));
  auto call = reinterpret_cast<CallWithFree>(FindProgramSymbol("OrvanePavikCallWithFree"));
  if (entries == nullptr || call == nullptr) return -1;
  int32_t count = 0;
  const Hook* table = entries(&count);
  if (table == nullptr || count != 45) return -1;
  g_frees = 0;
  ctx->r3 = released;
  call(21, *ctx, base, &PluginFree);
  if (ctx->r3 != 0) return -2;
  ctx->r3 = destroyed;
  call(19, *ctx, base, &PluginFree);
  return g_frees;
}
