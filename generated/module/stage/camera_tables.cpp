// The camera tables: runs of word pairs in the module's data that move the
// camera. While a table runs, each frame takes its next pair; a pair whose
// words add up to zero ends the table and stays current. The segment job
// turns the current pair into the game block's two camera words.

#include "generated/module/stage/camera_tables.h"

#include "generated/module/effects/effect_pattern.h"
#include "generated/module/entry/module_interface.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace camera_tables {
namespace {

constexpr uint32_t kCameraTables = 8;
// The pairs are given on a 480 by 224 grid; the camera works on 320 by 240.
constexpr int32_t kCameraWidth = 320;
constexpr int32_t kTableWidth = 480;
constexpr int32_t kCameraHeight = 240;
constexpr int32_t kTableHeight = 224;
// Table 1 moves the camera half as far.
constexpr uint32_t kHalvedCameraTable = 1;

EffectPatternRequestBlock& CameraState(const GuestContext& c) {
  return *c.Data<EffectPatternRequestBlock>(sym::CameraTableState);
}

void SelectCameraTable(GuestContext& c, uint32_t table) {
  if (table >= kCameraTables) return;
  StartEffectPattern(c, table);
}

void ScaleCameraPair(GuestContext& c, gp<be<int32_t>> first, gp<be<int32_t>> second) {
  const CameraPair pair = ScaledCameraPair(c);
  *first = pair.first;
  *second = pair.second;
}

}  // namespace

void ClearCameraTableState(GuestContext& c) {
  c.Call(sym::memset, c.Address(sym::CameraTableState), 0u,
         static_cast<uint32_t>(sizeof(EffectPatternRequestBlock)));
}

CameraPair ScaledCameraPair(const GuestContext& c) {
  const EffectPatternRequestBlock& state = CameraState(c);
  int32_t p = Divide(MulWrap(state.value[0].get(), kCameraWidth), kTableWidth);
  int32_t q = Divide(MulWrap(state.value[1].get(), kCameraHeight), kTableHeight);
  if (state.kind.get() == kHalvedCameraTable) {
    p /= 2;
    q /= 2;
  }
  return {p, q};
}

void StepCameraTable(GuestContext& c) {
  EffectPatternRequestBlock& state = CameraState(c);
  const uint32_t table = state.pattern.get();
  if (table == 0) return;
  const uint32_t i = state.step.get();
  const int32_t first = static_cast<int32_t>(gp<be<uint32_t>>(table + 8 * i)->get());
  const int32_t second = static_cast<int32_t>(gp<be<uint32_t>>(table + 8 * i + 4)->get());
  state.value[0] = first;
  state.value[1] = second;
  state.step = i + 1;
  if (AddWrap(first, second) == 0) state.pattern = 0;
}

XRT_GUEST_ROUTINE(sym::SelectCameraTable, SelectCameraTable);
XRT_GUEST_ROUTINE(sym::SelectCameraTableTwin, SelectCameraTable);
XRT_GUEST_ROUTINE(sym::StepCameraTable, StepCameraTable);
XRT_GUEST_ROUTINE(sym::ClearCameraTableState, ClearCameraTableState);
XRT_GUEST_ROUTINE(sym::ScaleCameraPair, ScaleCameraPair);

}  // namespace camera_tables
}  // namespace orvane::module
