#pragma once
// A function of the program that loaded this library, by name; null when the
// program has no such export.

#if defined(_WIN32)
#define PROGRAM_PLUGIN_EXPORT __declspec(dllexport)
#else
#define PROGRAM_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

void* FindProgramSymbol(const char* name);
