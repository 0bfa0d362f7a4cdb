#pragma once
// What the source of a gameplay module's plug-in library includes: the two
// exports' types (xrt/loader/module_exports.h) and the mark that exports them.
//
//   XRT_MODULE_EXPORT const PPCImageInfo* XrtModule_GetImageInfo();             // ordinal 1
//   XRT_MODULE_EXPORT void XrtModule_Register(ModuleFunctionRegistry* registry); // ordinal 2
//
// How a plug-in reaches the runtime: the runtime is not linked into a plug-in.
// The program that hosts the plug-ins exports the runtime's symbols (on Linux
// as an executable with exported symbols, on Windows through the program's
// import library), and a plug-in links against that program. So a routine of
// the plug-in that calls ResolveIndirectFunction, an import, a logger or the
// guest memory reaches the one runtime of the process. The CMake helpers
// xrt_enable_module_host (for the program) and xrt_add_module_library (for a
// plug-in) set this up; a plug-in is built with hidden visibility and exports
// only the two functions, with their ordinals, so that loaded plug-ins never
// bind to one another's code.

#include "xrt/loader/module_exports.h"

#if defined(_WIN32)
#define XRT_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define XRT_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif
