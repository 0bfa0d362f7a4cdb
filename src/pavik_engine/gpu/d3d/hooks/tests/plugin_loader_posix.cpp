/*
 * Binds the plug-in's symbols at once and keeps them out of global lookup.
 */
#include "src/pavik_engine/gpu/d3d/hooks/tests/plugin_loader.h"

#include <dlfcn.h>

void* LoadTestPlugin(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

void* FindPluginSymbol(void* plugin, const char* name) { return dlsym(plugin, name); }
