/*
 * Looks up a name in the export table of the running executable.
 */
#include <windows.h>

#include "generated/module/render/program_exports.h"

namespace orvane::module {

void* FindProgramExport(const char* name) {
  // This handle adds no reference, so nothing is freed.
  HMODULE program = GetModuleHandleW(nullptr);
  if (!program) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(program, name));
}

}  // namespace orvane::module
