/*
 * Searches the exports of the executable that started the process.
 */
#include "src/pavik_engine/gpu/d3d/hooks/tests/plugin/program_symbol.h"

#include <windows.h>

void* FindProgramSymbol(const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), name));
}
