/*
 * Two macro lists are the single source for the import functions. Each list applies a macro X to
 * its service names: here X declares the functions, and in module_imports.cpp it defines them and,
 * for the first list only, fills the table behind ModuleImports(). A name added to
 * XRT_MODULE_IMPORTS therefore gains a declaration, a definition and a table entry, while one in
 * XRT_HOST_CALLED_IMPORTS gains no entry. A name may stand only once across both lists, since a
 * second mention would define its function twice. Position in the first list matters, because the
 * table keeps that order.
 */
#pragma once
// The kernel services that every gameplay module imports, as host functions
// of the recompiled form at the names `__imp__<service>`. A module library
// registers them at its import stubs; host code calls them with a fresh
// register file. Each one calls the export registered under the service's
// name, so a call through it is the same as a call of the service by name.

#include <cstdint>
#include <span>
#include <string_view>

#include "xrt/guest/ppc_context.h"

// The services a module imports, in the order of its import stubs.
#define XRT_MODULE_IMPORTS(X)                                                                     \
  X(RtlEnterCriticalSection)                                                                      \
  X(RtlLeaveCriticalSection)                                                                      \
  X(RtlInitializeCriticalSection)                                                                 \
  X(__C_specific_handler)                                                                         \
  X(KeBugCheck)                                                                                   \
  X(KeTlsAlloc)                                                                                   \
  X(KeTlsGetValue)                                                                                \
  X(KeTlsSetValue)                                                                                \
  X(KeTlsFree)                                                                                    \
  X(RtlInitializeCriticalSectionAndSpinCount)                                                     \
  X(KeGetCurrentProcessType)                                                                      \
  X(KfReleaseSpinLock)                                                                            \
  X(KfAcquireSpinLock)                                                                            \
  X(MmFreePhysicalMemory)                                                                         \
  X(sprintf)                                                                                      \
  X(_vsnprintf)                                                                                   \
  X(ExRegisterTitleTerminateNotification)                                                         \
  X(VdShutdownEngines)                                                                            \
  X(ExGetXConfigSetting)                                                                          \
  X(MmAllocatePhysicalMemoryEx)                                                                   \
  X(RtlInitAnsiString)                                                                            \
  X(ObDereferenceObject)                                                                          \
  X(KeSetBasePriorityThread)                                                                      \
  X(ObReferenceObjectByHandle)                                                                    \
  X(DbgPrint)                                                                                     \
  X(NtSetEvent)                                                                                   \
  X(NtWaitForSingleObjectEx)                                                                      \
  X(NtCreateEvent)                                                                                \
  X(ExTerminateThread)                                                                            \
  X(KeSetAffinityThread)                                                                          \
  X(NtResumeThread)                                                                               \
  X(RtlRaiseException)                                                                            \
  X(NtClearEvent)                                                                                 \
  X(NtWaitForMultipleObjectsEx)                                                                   \
  X(RtlTimeToTimeFields)                                                                          \
  X(KeQuerySystemTime)                                                                            \
  X(NtWriteFile)                                                                                  \
  X(RtlImageXexHeaderField)                                                                       \
  X(NtAllocateVirtualMemory)                                                                      \
  X(KeBugCheckEx)                                                                                 \
  X(NtFreeVirtualMemory)                                                                          \
  X(RtlCompareMemoryUlong)                                                                        \
  X(NtQueryVirtualMemory)                                                                         \
  X(NtFlushBuffersFile)                                                                           \
  X(NtClose)                                                                                      \
  X(NtQueryVolumeInformationFile)                                                                 \
  X(NtOpenFile)                                                                                   \
  X(NtSetInformationFile)                                                                         \
  X(NtQueryInformationFile)                                                                       \
  X(NtQueryFullAttributesFile)                                                                    \
  X(NtQueryDirectoryFile)                                                                         \
  X(NtReadFileScatter)                                                                            \
  X(NtReadFile)                                                                                   \
  X(NtCreateFile)                                                                                 \
  X(NtDuplicateObject)                                                                            \
  X(RtlNtStatusToDosError)                                                                        \
  X(KeDelayExecutionThread)                                                                       \
  X(ExCreateThread)                                                                               \
  X(RtlTimeFieldsToTime)

// Services that only host code calls this way (the renderer).
#define XRT_HOST_CALLED_IMPORTS(X) \
  X(KeQueryPerformanceFrequency)   \
  X(VdGetCurrentDisplayGamma)

namespace xrt::kernel {

// The name is pasted on as it is spelled, so KeTlsAlloc gives `void __imp__KeTlsAlloc(PPCContext&
// ctx, uint8_t* base);` and __C_specific_handler, which brings its own two underscores, gives
// `__imp____C_specific_handler`. Operands of ## are not macro-expanded first, so sprintf and
// _vsnprintf keep their names even where a C library header defines them as macros. The functions
// belong to namespace xrt::kernel and have C++ linkage, so code outside the namespace has to
// qualify them. The signature must stay equal to the one in XRT_DEFINE_IMPORT, or the definitions
// would become overloads and these declarations would have no body.
#define XRT_DECLARE_IMPORT(service) void __imp__##service(PPCContext& ctx, uint8_t* base);
// Both lists are expanded, so host code can call the two renderer services just like the others.
// The helper macro is undefined afterwards to keep it out of the files that include this header.
// The list macros must stay defined, since module_imports.cpp expands them again; as macros they
// ignore the namespace and are visible to each includer.
XRT_MODULE_IMPORTS(XRT_DECLARE_IMPORT)
XRT_HOST_CALLED_IMPORTS(XRT_DECLARE_IMPORT)
#undef XRT_DECLARE_IMPORT

struct ModuleImport {
  // Views a string literal made from the list entry, so it needs no owner and stays valid for the
  // whole run. It has the same spelling that the import function passes to CallImport, for example
  // "NtClose" for `__imp__NtClose`.
  std::string_view service;  // the export's name, without `__imp__`
  // Points at the `__imp__` function and not at the export's handler: the entry for NtClose holds
  // &__imp__NtClose, which goes through CallImport on each call. The table is constexpr, so this
  // type has to accept a function's address in a constant expression.
  RecompiledFunction function;
};

// The module imports in the order of a module's import stubs, for its
// registration to hand over one after another.
std::span<const ModuleImport> ModuleImports();

}  // namespace xrt::kernel
