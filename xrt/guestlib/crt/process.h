#pragma once
// abort and atexit: how guest code ends the program and what runs when the
// title exits.

#include <cstdint>

#include "xrt/guest/thread_state.h"
#include "xrt/kit/routine.h"

namespace xrt::crt {

using kit::GuestContext;

// The exit code abort ends the program with.
inline constexpr int kAbortExitCode = 3;

// Ends the program with an exit code. The default ends the process at once
// (no exit routines, guest or host, run).
using ExitHandler = void (*)(int exit_code);
// Replaces the way the program ends (null restores the default) and returns
// the previous handler.
ExitHandler SetExitHandler(ExitHandler handler);

// abort: logs, flushes every log and ends the program with kAbortExitCode.
// Should the exit handler return, the calling guest thread is stopped, so
// guest code never runs on after abort.
[[noreturn]] void Abort(GuestContext& c);
// Its recompiled-function form.
void AbortEntry(PPCContext& ctx, uint8_t* base);

// atexit: records a guest routine (no arguments) to run at title exit.
// 0 on success; -1 for a null routine.
int32_t Atexit(GuestContext& c, uint32_t routine);

// Runs the recorded routines on the given guest thread, the last recorded
// first, and forgets them. Routines recorded meanwhile run too, in the same
// order. A routine that stops its guest thread is logged; the rest still run.
void RunAtExitRoutines(runtime::ThreadState& thread);

}  // namespace xrt::crt
