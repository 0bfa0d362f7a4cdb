#pragma once
// Loads the test plug-in library and finds one of its functions.

void* LoadTestPlugin(const char* path);
void* FindPluginSymbol(void* plugin, const char* name);
