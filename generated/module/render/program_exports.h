#pragma once
// The program's exports that route a module's Direct3D entry points to the
// program's renderer and its Direct3D library routines to the program's,
// found at run time in the process's executable.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

namespace orvane::module {

// OrvanePavikEntries(count out) -> the 45-slot hook table, or null when the
// program's renderer isn't in use; it writes the slot count.
using PavikEntriesFunction = const RecompiledFunction* (*)(int32_t* count);
// OrvanePavikCallWithFree(slot, context, base, free routine): calls the
// slot's hook with the calling thread's guest memory-free routine set to
// `free_routine` for the length of the call.
using PavikCallWithFreeFunction = void (*)(uint32_t slot, PPCContext& ctx, uint8_t* base,
                                           RecompiledFunction free_routine);

// A row of the program's Direct3D library routines: the routine's name in
// the symbol maps and the program's routine.
struct ProgramLibraryRoutine {
  const char* name;
  RecompiledFunction routine;
};
// OrvaneLibraryRoutines(count out) -> the program's rows; it writes their
// count.
using LibraryRoutinesFunction = const ProgramLibraryRoutine* (*)(int32_t* count);

inline constexpr char kPavikEntriesExport[] = "OrvanePavikEntries";
inline constexpr char kPavikCallWithFreeExport[] = "OrvanePavikCallWithFree";
inline constexpr char kLibraryRoutinesExport[] = "OrvaneLibraryRoutines";

// The address of an export of the process's executable, or null.
void* FindProgramExport(const char* name);

}  // namespace orvane::module
