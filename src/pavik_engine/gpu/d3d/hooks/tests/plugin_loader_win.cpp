/*
 * Wraps LoadLibraryA and GetProcAddress; the opaque plug-in pointer is the HMODULE, null on
 * failure.
 */
#include "src/pavik_engine/gpu/d3d/hooks/tests/plugin_loader.h"

#include <windows.h>

void* LoadTestPlugin(const char* path) { return LoadLibraryA(path); }

void* FindPluginSymbol(void* plugin, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(plugin), name));
}
