/*
 * Checks the DRED text helpers on hand-built nodes, so no Direct3D device is needed. The functions
 * that talk to the runtime are not exercised here.
 */
#include "src/pavik_engine/gpu/backend/backend/device_removed_data.h"

#include <gtest/gtest.h>

#include <vector>

namespace pavik::gpu {
namespace {

// The node keeps raw pointers to the name, the last value and the history's storage, so these must
// outlive its use.
D3D12_AUTO_BREADCRUMB_NODE Node(const char* name, uint32_t count, const uint32_t* last,
                                const std::vector<D3D12_AUTO_BREADCRUMB_OP>& history) {
  D3D12_AUTO_BREADCRUMB_NODE node = {};
  node.pCommandListDebugNameA = name;
  node.BreadcrumbCount = count;
  node.pLastBreadcrumbValue = last;
  node.pCommandHistory = history.data();
  return node;
}

TEST(BreadcrumbLineTest, AStoppedListNamesItsOperationAndTheDrawsBeforeIt) {
  const std::vector<D3D12_AUTO_BREADCRUMB_OP> history = {
      D3D12_AUTO_BREADCRUMB_OP_RESOURCEBARRIER, D3D12_AUTO_BREADCRUMB_OP_DRAWINSTANCED,
      D3D12_AUTO_BREADCRUMB_OP_DRAWINDEXEDINSTANCED, D3D12_AUTO_BREADCRUMB_OP_COPYTEXTUREREGION,
      D3D12_AUTO_BREADCRUMB_OP_DRAWINSTANCED};
  // Three operations are done: the barrier, a draw and an indexed draw, which makes 2 draws. Index
  // 3 is the copy that stopped, and the draw at index 4 must not be counted.
  const uint32_t last = 3;
  EXPECT_EQ(BreadcrumbLine(Node("pavik frame 0", 5, &last, history)),
            "DRED: command list 'pavik frame 0' stopped at operation 3 of 5: CopyTextureRegion (8), after 2 draws");
}

TEST(BreadcrumbLineTest, ListsThatRanToTheirEndAreSkipped) {
  const std::vector<D3D12_AUTO_BREADCRUMB_OP> history = {D3D12_AUTO_BREADCRUMB_OP_DRAWINSTANCED};
  // One of one operation completed, so the value equals the count.
  const uint32_t last = 1;
  EXPECT_FALSE(BreadcrumbLine(Node("a", 1, &last, history)));
  // An empty list has nothing to stop at: 0 is not below 0.
  const uint32_t zero = 0;
  EXPECT_FALSE(BreadcrumbLine(Node("a", 0, &zero, {})));
  // Nor does a stopped list whose command history is missing.
  D3D12_AUTO_BREADCRUMB_NODE withoutHistory = Node("a", 2, &zero, {});
  // data() of an empty vector may or may not be null, so the null is set explicitly.
  withoutHistory.pCommandHistory = nullptr;
  EXPECT_FALSE(BreadcrumbLine(withoutHistory));
}

// A null last value reads as 0, and a null name prints as an empty one. SetMarker is code 0, which
// has no name of its own in the table.
TEST(BreadcrumbLineTest, ANodeWithoutItsLastValueStoppedAtTheStart) {
  const std::vector<D3D12_AUTO_BREADCRUMB_OP> history = {D3D12_AUTO_BREADCRUMB_OP_SETMARKER,
                                                         D3D12_AUTO_BREADCRUMB_OP_DRAWINSTANCED};
  EXPECT_EQ(BreadcrumbLine(Node(nullptr, 2, nullptr, history)),
            "DRED: command list '' stopped at operation 0 of 2: other (0), after 0 draws");
}

TEST(BreadcrumbOperationNameTest, RecordedCodesHaveNamesTheRestAreOther) {
  // Unnamed codes next to named ones (2, 5, 13, 26) show that the table has no shifted entry
  // there.
  const std::pair<uint32_t, const char*> rows[] = {
      {2, "other"},           {3, "DrawInstanced"},      {4, "DrawIndexedInstanced"},
      {5, "other"},           {7, "CopyBufferRegion"},   {8, "CopyTextureRegion"},
      {11, "ResolveSubresource"}, {12, "ClearRenderTargetView"}, {13, "other"},
      {14, "ClearDepthStencilView"}, {15, "ResourceBarrier"}, {17, "Present"},
      {25, "ResolveSubresourceRegion"}, {26, "other"}};
  for (const auto& [op, name] : rows) EXPECT_STREQ(BreadcrumbOperationName(op), name) << op;
}

TEST(AllocationLinesTest, AtMostSixteenLinesAList) {
  // Four more nodes than the limit of 16. The vector gets its full size at once, so the pNext
  // addresses stay valid.
  std::vector<D3D12_DRED_ALLOCATION_NODE> nodes(20);
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].ObjectNameA = i == 0 ? "pavik null texture" : nullptr;
    nodes[i].AllocationType = D3D12_DRED_ALLOCATION_TYPE_RESOURCE;
    nodes[i].pNext = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
  }
  const std::vector<std::string> lines = AllocationLines("existing", nodes.data());
  ASSERT_EQ(lines.size(), 16u);
  // 34 is the numeric value of D3D12_DRED_ALLOCATION_TYPE_RESOURCE.
  EXPECT_EQ(lines[0], "DRED:   existing allocation 'pavik null texture' (type 34)");
  EXPECT_EQ(lines[1], "DRED:   existing allocation '' (type 34)");
  EXPECT_TRUE(AllocationLines("recently freed", nullptr).empty());
}

}  // namespace
}  // namespace pavik::gpu
