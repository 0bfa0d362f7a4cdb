#pragma once
// Direct3D 12's device-removed diagnostics (Windows only): switching DRED on
// before the device exists, and the log lines of where the GPU stopped.

#include <optional>
#include <string>
#include <vector>

#include <directx/d3d12.h>

namespace pavik::gpu {

// Forces DRED's auto-breadcrumbs and page-fault records on; a runtime without
// them costs a warning.
void EnableDeviceRemovedDiagnostics();

// Logs DRED's breadcrumbs and page fault of a removed device at error level.
void LogDeviceRemovedData(ID3D12Device* device);

// The name of an auto-breadcrumb operation code, "other" for the codes the
// renderer does not record itself.
const char* BreadcrumbOperationName(uint32_t op);

// The line of a command list that stopped before its last operation; none
// for a list that ran to its end.
std::optional<std::string> BreadcrumbLine(const D3D12_AUTO_BREADCRUMB_NODE& node);

// One line per allocation of a list, at most 16.
std::vector<std::string> AllocationLines(const char* word, const D3D12_DRED_ALLOCATION_NODE* head);

}  // namespace pavik::gpu
