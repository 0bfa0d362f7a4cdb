// A plug-in library as the gameplay modules are: it finds the program's two
// exports at run time, accepts the table only with the count 45, and calls
// slots 19 and 21 with its own free routine.

#include <cstdint>
#include <initializer_list>

#include "src/pavik_engine/gpu/d3d/hooks/tests/plugin/program_symbol.h"
#include "xrt/guest/ppc_context.h"

namespace {

using Hook = void (*)(PPCContext&, uint8_t*);
using Entries = const Hook* (*)(int32_t*);
using CallWithFree = void (*)(uint32_t, PPCContext&, uint8_t*, Hook);

void PluginFree(PPCContext&, uint8_t*) {}

}  // namespace

// 0: the table was refused (null, or no call-with-free export); otherwise
// the number of slots called.
extern "C" PROGRAM_PLUGIN_EXPORT int PluginRun(PPCContext* ctx, uint8_t* base) {
  auto entries = reinterpret_cast<Entries>(FindProgramSymbol("OrvanePavikEntries"));
  auto call = reinterpret_cast<CallWithFree>(FindProgramSymbol("OrvanePavikCallWithFree"));
  if (entries == nullptr || call == nullptr) return 0;
  int32_t count = 0;
  const Hook* table = entries(&count);
  if (table == nullptr || count != 45) return 0;
  int called = 0;
  for (uint32_t slot : {19u, 21u}) {
    ctx->r3 = 0x12345678;
    call(slot, *ctx, base, &PluginFree);
    called += ctx->r3 == 0 ? 1 : 0;
  }
  return called;
}
