#include <dlfcn.h>

#include "generated/module/render/program_exports.h"

namespace orvane::module {

void* FindProgramExport(const char* name) {
  // The program's own handle: its exported symbols, not the libraries'.
  void* program = dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD);
  if (!program) return nullptr;
  void* symbol = dlsym(program, name);
  dlclose(program);
  return symbol;
}

}  // namespace orvane::module
