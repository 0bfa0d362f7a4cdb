#pragma once
// The kernel's system exports that guest code imports by name: events,
// waits and handles, threads and thread-local slots, critical sections and
// spin locks, time, exceptions and bug checks, physical and virtual memory,
// the file services, the title's settings, the display gamma, debug output
// and the C runtime's two formatting routines, at the kernel's names
// (NtCreateEvent, RtlEnterCriticalSection, NtReadFile ...) and at the names of
// the system library calls built on them (CreateEvent, WaitForSingleObject,
// Sleep, CreateFile, ReadFile, MultiByteToWideChar ...). They work on the
// process's kernel state (system::kernel_state()); a call while there is none
// stops the guest thread. The host functions of a module's import stubs are
// in exports/module_imports.h.

namespace xrt::kernel {

// Registers every export with runtime::RegisterImport, replacing what was
// registered under those names.
void RegisterKernelExports();

}  // namespace xrt::kernel
