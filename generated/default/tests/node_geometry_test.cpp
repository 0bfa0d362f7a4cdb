/*
 * Calls the node geometry routines on a hand-made layer whose vtable leads back into the fixture,
 * so a test can check the numbers and also which slots were used and in what order. Position calls
 * are answered from or stored in fixture fields, while size calls pass on to the real layer
 * routines, which work on the floats at 72 and 76. The last test needs no layer: it constructs a
 * node over filled memory and reads its fields back.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/engine/task_group.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/tests/text_ui_test.h"

namespace orvane::main_image {
namespace {

// A layer whose position slot answers a set position and whose size slots
// are the layer's own; every placement slot logs its call.
class NodeGeometryTest : public MainImageTest {
 protected:
  NodeGeometryTest() {
    // Captures the name and routine by value because the routine runs after the constructor's
    // locals are gone. r4 goes on with all 64 bits, since a Vec2 packs two floats into it.
    const auto forward = [this](const char* name, CodeSymbol routine) {
      return NewRoutine([this, name, routine](PPCContext& ctx, uint8_t*) {
        log_.push_back(name);
        GuestContext c = Guest();
        c.Call(Addr(routine), uint32_t(ctx.r3), uint64_t(ctx.r4));  // r4: a result or a Vec2
      });
    };
    // Four blank routines fill entries 0 to 3, which puts set position at 4, position at 5, set
    // size at 6 and size at 7.
    SeedTable(sym::Layer_vtable,
              {NewRoutine(), NewRoutine(), NewRoutine(), NewRoutine(),
               NewRoutine([this](PPCContext& ctx, uint8_t*) {
                 log_.push_back("set position");
                 set_position_ = PairOf(ctx.r4);
               }),
               NewRoutine([this](PPCContext& ctx, uint8_t*) {
                 log_.push_back("position");
                 Poke<float>(uint32_t(ctx.r3), position_.first);
                 Poke<float>(uint32_t(ctx.r3) + 4, position_.second);
               }),
               forward("set size", sym::Layer_SetSize), forward("size", sym::Layer_GetSize)});
    layer_ = Alloc(sizeof(Layer));
    Poke<uint32_t>(layer_, Addr(sym::Layer_vtable));
  }
  void SetSize(float width, float height) {
    Poke<float>(layer_ + 72, width);
    Poke<float>(layer_ + 76, height);
  }
  std::pair<float, float> Size() { return {Peek<float>(layer_ + 72), Peek<float>(layer_ + 76)}; }

  uint32_t layer_ = 0;
  std::pair<float, float> position_;
  std::pair<float, float> set_position_;
  std::vector<std::string> log_;
};

TEST_F(NodeGeometryTest, RectIsPositionThenPositionPlusSize) {
  position_ = {10, 20};
  SetSize(40, 60);
  const uint32_t rect = Alloc(16);
  Call(sym::Node_GetRect, rect, layer_);
  EXPECT_EQ(log_, (std::vector<std::string>{"position", "size"}));
  EXPECT_EQ(Peek<float>(rect), 10.0f);
  EXPECT_EQ(Peek<float>(rect + 4), 20.0f);
  EXPECT_EQ(Peek<float>(rect + 8), 50.0f);
  EXPECT_EQ(Peek<float>(rect + 12), 80.0f);
}

TEST_F(NodeGeometryTest, WidthAndHeightComeFromTheSizeSlot) {
  // The negative height shows that the size is handed on with its sign, not as an absolute length.
  SetSize(40, -60);
  EXPECT_EQ(Call<float>(sym::Node_GetWidth, layer_), 40.0f);
  EXPECT_EQ(Call<float>(sym::Node_GetHeight, layer_), -60.0f);
  EXPECT_EQ(log_, (std::vector<std::string>{"size", "size"}));
}

TEST_F(NodeGeometryTest, SetRectPlacesAAndSizesToB) {
  struct Case {
    std::pair<float, float> a, b, size;
  };
  const std::vector<Case> cases = {
      {{10, 20}, {50, 80}, {40, 60}},
      {{50, 80}, {10, 20}, {-40, -60}},  // b left of and above a: kept negative
      {{1, 1}, {1, 1}, {0, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.a.first << "," << test.a.second);
    log_.clear();
    Call(sym::Node_SetRect, layer_, ByValue<Vec2>{MakeVec2(test.a.first, test.a.second)},
         ByValue<Vec2>{MakeVec2(test.b.first, test.b.second)});
    EXPECT_EQ(log_, (std::vector<std::string>{"set position", "set size"}));
    EXPECT_EQ(set_position_, test.a);
    EXPECT_EQ(Size(), test.size);
  }
}

TEST_F(NodeGeometryTest, ANewNodeIsAHiddenEmptyGroup) {
  const uint32_t node = Alloc(sizeof(TaskGroup));
  // With 0xCC in each byte, a field that later reads 0 or 1 must have been written by the
  // constructor.
  for (uint32_t b = 0; b < sizeof(TaskGroup); ++b) Poke<uint8_t>(node + b, 0xCC);
  Call(sym::Node_Node, node);
  EXPECT_EQ(Peek<uint32_t>(node), Addr(sym::Node_vtable));
  EXPECT_EQ(Peek<int32_t>(node + 8), 0);
  EXPECT_EQ(Peek<uint8_t>(node + 12), 1u);
  // Both lists share one layout, 28 bytes apart. When empty, a list has 0 at 16 and that word's
  // own address at 20: for the first list node + 36 holds node + 32.
  for (const auto& [list, table] : {std::pair(node + 16, Addr(sym::SequenceList_vtable)),
                                    std::pair(node + 44, Addr(sym::ParallelList_vtable))}) {
    EXPECT_EQ(Peek<uint32_t>(list), table);
    EXPECT_EQ(Peek<int32_t>(list + 8), 0);
    EXPECT_EQ(Peek<uint8_t>(list + 13), 1u);
    EXPECT_EQ(Peek<uint32_t>(list + 16), 0u);
    EXPECT_EQ(Peek<uint32_t>(list + 20), list + 16);
  }
}

}  // namespace
}  // namespace orvane::main_image
