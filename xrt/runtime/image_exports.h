#pragma once
// The kernel's image exports that guest code imports: XexLoadImage,
// XexGetProcedureAddress and XexUnloadImage, on the process's module manager.

namespace xrt::system {

// Registers the three exports with runtime::RegisterImport.
void RegisterModuleExports();

}  // namespace xrt::system
