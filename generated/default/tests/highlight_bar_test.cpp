// The bar that marks the player's own row: a hidden widget of its own class
// with its fixed name and size.

#include <gtest/gtest.h>

#include "generated/default/tests/widget_classes_test.h"

namespace orvane::main_image {
namespace {

class HighlightBarTest : public WidgetClassesTest {};

TEST_F(HighlightBarTest, TheBarIsAHiddenWidgetWithItsOwnNameAndSize) {
  PokeText(sym::HighlightBar_Name, "hilight");
  Poke<float>(Addr(sym::HighlightBar_Width), 610.0f);
  Poke<float>(Addr(sym::HighlightBar_Height), 27.5f);
  const uint32_t bar = HeapAlloc(sizeof(Widget));

  EXPECT_EQ(Call<uint32_t>(sym::HighlightBar_HighlightBar, bar), bar);
  EXPECT_EQ(Peek<uint32_t>(bar), Addr(sym::HighlightBar_vtable));
  EXPECT_EQ(ReadString(bar + offsetof(Widget, name)), "hilight");
  EXPECT_EQ(Peek<float>(bar + offsetof(Widget, size)), 610.0f);
  EXPECT_EQ(Peek<float>(bar + offsetof(Widget, size) + 4), 27.5f);
  EXPECT_EQ(Peek<uint8_t>(bar + offsetof(Widget, shown)), 0) << "starts hidden";
  EXPECT_EQ(Peek<uint32_t>(bar + offsetof(Widget, first)), 0u) << "reports to nobody";
}

}  // namespace
}  // namespace orvane::main_image
