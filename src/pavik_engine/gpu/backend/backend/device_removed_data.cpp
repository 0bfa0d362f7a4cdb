/*
 * Turns Direct3D 12's device-removed records into error-log lines, in two phases. The DRED
 * settings are forced on first, because they apply only to devices created afterwards; once a
 * device is removed, it is asked for its breadcrumbs and its page fault. Both come back as linked
 * lists, which helpers format into strings without touching a device.
 */
#include "src/pavik_engine/gpu/backend/backend/device_removed_data.h"

#include <dxguids/dxguids.h>
#include <wrl/client.h>

#include <fmt/format.h>

#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {
namespace {

using Microsoft::WRL::ComPtr;

// Applies to the existing and the recently freed list separately, so one page fault logs at most 1
// + 16 + 16 = 33 lines.
constexpr size_t kAllocationLinesPerList = 16;

}  // namespace

void EnableDeviceRemovedDiagnostics() {
  ComPtr<ID3D12DeviceRemovedExtendedDataSettings> settings;
  if (FAILED(D3D12GetDebugInterface(IID_PPV_ARGS(&settings)))) {
    PAVIK_LOG_WARN("D3D12 device removed diagnostics (DRED) unavailable");
    return;
  }
  settings->SetAutoBreadcrumbsEnablement(D3D12_DRED_ENABLEMENT_FORCED_ON);
  settings->SetPageFaultEnablement(D3D12_DRED_ENABLEMENT_FORCED_ON);
}

// The cases are the numeric values of D3D12_AUTO_BREADCRUMB_OP. BreadcrumbLine prints the number
// beside the name, so an "other" can still be identified.
const char* BreadcrumbOperationName(uint32_t op) {
  switch (op) {
    case 3: return "DrawInstanced";
    case 4: return "DrawIndexedInstanced";
    case 7: return "CopyBufferRegion";
    case 8: return "CopyTextureRegion";
    case 11: return "ResolveSubresource";
    case 12: return "ClearRenderTargetView";
    case 14: return "ClearDepthStencilView";
    case 15: return "ResourceBarrier";
    case 17: return "Present";
    case 25: return "ResolveSubresourceRegion";
    default: return "other";
  }
}

// The last breadcrumb value counts completed operations, so it is also the index of the first one
// not completed. With a count of 5 and a value of 3, entries 0 to 2 are done and entry 3 is named;
// a value of 5 means the list finished.
std::optional<std::string> BreadcrumbLine(const D3D12_AUTO_BREADCRUMB_NODE& node) {
  const uint32_t count = node.BreadcrumbCount;
  const uint32_t last = node.pLastBreadcrumbValue != nullptr ? *node.pLastBreadcrumbValue : 0;
  // A node without its command history has no operation to name: it gives
  // no line, instead of the history being read through a null pointer.
  if (last >= count || node.pCommandHistory == nullptr) return std::nullopt;
  uint32_t draws = 0;
  // Stops before the operation being named, so a draw that was itself interrupted is not counted.
  for (uint32_t i = 0; i < last; ++i) {
    const auto op = node.pCommandHistory[i];
    if (op == D3D12_AUTO_BREADCRUMB_OP_DRAWINSTANCED || op == D3D12_AUTO_BREADCRUMB_OP_DRAWINDEXEDINSTANCED) ++draws;
  }
  const auto op = static_cast<uint32_t>(node.pCommandHistory[last]);
  return fmt::format("DRED: command list '{}' stopped at operation {} of {}: {} ({}), after {} draws",
                     node.pCommandListDebugNameA != nullptr ? node.pCommandListDebugNameA : "", last, count,
                     BreadcrumbOperationName(op), op, draws);
}

std::vector<std::string> AllocationLines(const char* word, const D3D12_DRED_ALLOCATION_NODE* head) {
  std::vector<std::string> lines;
  for (const D3D12_DRED_ALLOCATION_NODE* node = head; node != nullptr && lines.size() < kAllocationLinesPerList;
       node = node->pNext) {
    lines.push_back(fmt::format("DRED:   {} allocation '{}' (type {})", word,
                                node->ObjectNameA != nullptr ? node->ObjectNameA : "",
                                static_cast<uint32_t>(node->AllocationType)));
  }
  return lines;
}

void LogDeviceRemovedData(ID3D12Device* device) {
  ComPtr<ID3D12DeviceRemovedExtendedData> data;
  if (device == nullptr || FAILED(device->QueryInterface(IID_PPV_ARGS(&data)))) {
    PAVIK_LOG_ERROR("DRED: no data (set pavik_gpu_dred = true to record where the GPU stopped)");
    return;
  }
  D3D12_DRED_AUTO_BREADCRUMBS_OUTPUT breadcrumbs = {};
  // Breadcrumbs and page fault are fetched independently: a failure of one still lets the other be
  // logged.
  if (SUCCEEDED(data->GetAutoBreadcrumbsOutput(&breadcrumbs))) {
    for (const D3D12_AUTO_BREADCRUMB_NODE* node = breadcrumbs.pHeadAutoBreadcrumbNode; node != nullptr;
         node = node->pNext) {
      if (std::optional<std::string> line = BreadcrumbLine(*node)) PAVIK_LOG_ERROR("{}", *line);
    }
  }
  D3D12_DRED_PAGE_FAULT_OUTPUT fault = {};
  // Address 0 means that no page fault was recorded, so the allocation lists are skipped.
  if (SUCCEEDED(data->GetPageFaultAllocationOutput(&fault)) && fault.PageFaultVA != 0) {
    PAVIK_LOG_ERROR("DRED: page fault at GPU address {:016X}", uint64_t{fault.PageFaultVA});
    for (const std::string& line : AllocationLines("existing", fault.pHeadExistingAllocationNode)) {
      PAVIK_LOG_ERROR("{}", line);
    }
    for (const std::string& line : AllocationLines("recently freed", fault.pHeadRecentFreedAllocationNode)) {
      PAVIK_LOG_ERROR("{}", line);
    }
  }
}

}  // namespace pavik::gpu
