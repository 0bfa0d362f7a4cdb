/*
 * Expands the import lists into functions that call services by name, then builds the module table
 * from the first list alone.
 */
#include "xrt/kernel/exports/module_imports.h"

#include "xrt/guest/imports.h"

namespace xrt::kernel {

#define XRT_DEFINE_IMPORT(service)                        \
  void __imp__##service(PPCContext& ctx, uint8_t* base) { \
    runtime::CallImport(#service, ctx, base);             \
  }
XRT_MODULE_IMPORTS(XRT_DEFINE_IMPORT)
XRT_HOST_CALLED_IMPORTS(XRT_DEFINE_IMPORT)
#undef XRT_DEFINE_IMPORT

namespace {

#define XRT_IMPORT_ENTRY(service) ModuleImport{#service, &__imp__##service},
constexpr ModuleImport kModuleImports[] = {XRT_MODULE_IMPORTS(XRT_IMPORT_ENTRY)};
#undef XRT_IMPORT_ENTRY

}  // namespace

// The table has static storage, so the span stays valid throughout.
std::span<const ModuleImport> ModuleImports() { return kModuleImports; }

}  // namespace xrt::kernel
