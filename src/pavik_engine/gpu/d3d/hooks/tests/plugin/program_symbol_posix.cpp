/*
 * Looks the name up through dlopen(nullptr), the running program's own handle, whose closing does
 * not unload it.
 */
#include "src/pavik_engine/gpu/d3d/hooks/tests/plugin/program_symbol.h"

#include <dlfcn.h>

void* FindProgramSymbol(const char* name) {
  void* program = dlopen(nullptr, RTLD_NOW);
  void* symbol = program ? dlsym(program, name) : nullptr;
  if (program) dlclose(program);
  return symbol;
}
