#pragma once
// What a gameplay module's plug-in library exports, by unmangled name:
//
//   const PPCImageInfo* XrtModule_GetImageInfo();               // ordinal 1
//   void XrtModule_Register(ModuleFunctionRegistry* registry);  // ordinal 2
//
// The first describes the module's image; the second hands every routine of
// its code range to the registry, one (guest address, host function) pair at
// a time.

#include <cstdint>

#include "xrt/guest/image.h"

// What a plug-in library registers its routines with. RegisterFunction is the
// first (and only) virtual operation.
class ModuleFunctionRegistry {
 public:
  virtual void RegisterFunction(uint32_t guest_address, RecompiledFunction function) = 0;

 protected:
  ~ModuleFunctionRegistry() = default;
};

using XrtModuleGetImageInfoFunction = const PPCImageInfo* (*)();
using XrtModuleRegisterFunction = void (*)(ModuleFunctionRegistry* registry);
