// The module's Direct3D library routines that are no hook entry points (the
// state setters, the blend control and colour, the texture description): at each symbol stands the program's
// routine of the same name, from the table of library routines the program
// hands out, and runs with the module's arguments as they stand. The module
// keeps no copy of these routines: one the program doesn't hand out stops
// the calling guest thread with a report naming it.

#include <array>
#include <cstring>
#include <iterator>
#include <utility>

#include "generated/module/module_image.h"
#include "generated/module/render/program_exports.h"
#include "xrt/base/logging.h"
#include "xrt/guest/code_space.h"

namespace orvane::module {
namespace {

// The library routines the module calls, each served by the program's row
// of the symbol's name.
constexpr CodeSymbol kLibraryRoutines[] = {
    sym::D3DDevice_SetRenderState_ZEnable,          sym::D3DDevice_SetRenderState_StencilEnable,
    sym::D3DDevice_SetRenderState_AlphaRef,         sym::D3DDevice_SetRenderState_AlphaFunc,
    sym::D3DDevice_SetRenderState_ViewportEnable,   sym::D3DDevice_SetRenderState_AlphaTestEnable,
    sym::D3DDevice_SetRenderState_AlphaBlendEnable, sym::D3DDevice_SetSamplerState_MinFilter,
    sym::D3DDevice_SetSamplerState_MagFilter,       sym::D3DDevice_SetBlendControl,
    sym::D3DDevice_SetBlendColor,                   sym::XGGetTextureDesc,
};

using LibraryRoutineTable = std::array<RecompiledFunction, std::size(kLibraryRoutines)>;

const char* LibraryRoutineName(CodeSymbol symbol) { return ThisImage().symbols()[symbol.index].name; }

// Null where the program has no row of the name (or hands out no table, or
// a row without a routine).
LibraryRoutineTable ResolveLibraryRoutines() {
  LibraryRoutineTable routines{};
  const ProgramLibraryRoutine* rows = nullptr;
  int32_t count = 0;
  if (auto table = reinterpret_cast<LibraryRoutinesFunction>(FindProgramExport(kLibraryRoutinesExport))) {
    rows = table(&count);
  }
  if (!rows) return routines;
  for (size_t k = 0; k < routines.size(); ++k) {
    for (int32_t i = 0; i < count; ++i) {
      if (rows[i].name && std::strcmp(rows[i].name, LibraryRoutineName(kLibraryRoutines[k])) == 0) {
        routines[k] = rows[i].routine;
        break;
      }
    }
  }
  return routines;
}

[[noreturn, gnu::noinline]] void ReportMissingRoutine(CodeSymbol symbol, PPCContext& ctx) {
  const GuestImage& image = ThisImage();
  XRT_LOG_CRITICAL(GameLog(),
                   "The program hands out no Direct3D library routine {} (the {} library has no copy of its own)",
                   LibraryRoutineName(symbol), image.name());
  xrt::runtime::ReportMissingFunction(ctx, image.Address(symbol), image.name());
}

// Stands at a routine the program doesn't hand out.
template <size_t kRow>
void MissingRoutine(PPCContext& ctx, uint8_t*) {
  ReportMissingRoutine(kLibraryRoutines[kRow], ctx);
}

template <size_t... kRow>
constexpr LibraryRoutineTable MakeMissingRoutines(std::index_sequence<kRow...>) {
  return {&MissingRoutine<kRow>...};
}

constexpr LibraryRoutineTable kMissingRoutines =
    MakeMissingRoutines(std::make_index_sequence<std::size(kLibraryRoutines)>{});

// The program is running when a library registers its routines, so its table
// is read then, once, and each symbol holds the program's routine itself: a
// module's call costs what the main image's call of the routine costs.
const bool g_library_routines_registered = [] {
  const LibraryRoutineTable routines = ResolveLibraryRoutines();
  for (size_t k = 0; k < routines.size(); ++k) {
    ThisImage().AddRoutine(kLibraryRoutines[k], routines[k] ? routines[k] : kMissingRoutines[k]);
  }
  return true;
}();

}  // namespace
}  // namespace orvane::module
