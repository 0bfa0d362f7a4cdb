/*
 * Sets up what layout frame tests run on: a random generator whose results are scripted through
 * two queues, and helpers that open a built definition or construct a layout through its guest
 * constructor.
 */
#include "generated/default/tests/layout_frame_test.h"

#include "generated/default/layouts/definition_library.h"
#include "generated/default/layouts/parameter_blocks.h"

namespace orvane::main_image {

using testing::Bytes;

LayoutFrameTest::LayoutFrameTest() {
  PokeText(sym::EmitterChildGroupPath, "");
  SeedTable(sym::AnimatedLayout_vtable, {Addr(sym::AnimatedLayout_DeletingDestructor)});

  // Only an address to hand out; the replaced draw routines below never read it.
  const uint32_t generator = HeapAlloc(8);
  RegisterRoutine(ThisImage(), sym::GetRandomGenerator,
                  [generator](PPCContext& ctx, uint8_t*) { ctx.r3 = generator; });
  RegisterRoutine(ThisImage(), sym::MersenneTwister_Next, [this](PPCContext& ctx, uint8_t*) {
    // Words and fractions share this counter, so a test can check the total number of draws even
    // when the queues are empty.
    ++draws_;
    ctx.r3 = words_.empty() ? 0 : words_.front();
    if (!words_.empty()) words_.pop_front();
  });
  RegisterRoutine(ThisImage(), sym::MersenneTwister_NextFloat, [this](PPCContext& ctx, uint8_t*) {
    ++draws_;
    ctx.f1 = fractions_.empty() ? 0.5f : fractions_.front();
    if (!fractions_.empty()) fractions_.pop_front();
  });
}

uint32_t LayoutFrameTest::Definition(const std::vector<std::pair<std::string, Bytes>>& blocks) {
  return Open(b_.DefinitionFile(blocks));
}

// The layout lives on the guest heap, so a deleting destructor can release it.
uint32_t LayoutFrameTest::NewOwnedLayout(uint32_t owner) {
  const uint32_t layout = HeapAlloc(sizeof(AnimatedLayout));
  Call(sym::AnimatedLayout_AnimatedLayout, layout, owner, NewString("menu"));
  return layout;
}

}  // namespace orvane::main_image
