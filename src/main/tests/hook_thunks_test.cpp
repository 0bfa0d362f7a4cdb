// The module's Direct3D entry points through the program's hook table, in a
// test program that exports the table as the program does.

#include "generated/module/render/hook_thunks.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/module_image.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_table.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_creation.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/resource_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kMarker = 0x5A5A5A5A;

class ThunkTest : public pavik::gpu::testing_support::ResourceFixture {
 protected:
  ThunkTest() : saved_choice_(pavik::gpu::PavikRendererChosen()) {
    pavik::gpu::SetPavikRendererChosen(true);
    SetBuild(kSelaRuzareraBuild);
    BindImage(ThisImage(), ImageInfo());
  }
  ~ThunkTest() override { pavik::gpu::SetPavikRendererChosen(saved_choice_); }

  // A record of `words` marker words.
  uint32_t Record(uint32_t words) {
    const uint32_t record = Alloc(4 * words);
    for (uint32_t i = 0; i < words; ++i) Poke<uint32_t>(record + 4 * i, kMarker);
    return record;
  }
  std::vector<uint32_t> Words(uint32_t record, uint32_t words) {
    std::vector<uint32_t> out(words);
    for (uint32_t i = 0; i < words; ++i) out[i] = Peek<uint32_t>(record + 4 * i);
    return out;
  }
  template <typename... A>
  void Call(CodeSymbol symbol, const A&... args) {
    GuestContext c{ctx(), base(), ThisImage()};
    c.Call(symbol, args...);
  }

  bool saved_choice_;
};

TEST_F(ThunkTest, DescriptionsReachTheHooksThatReadTheirArguments) {
  const uint32_t texture = pavik::gpu::CreateTexture(64, 32, 1, 2, 0, 0x186, 3);
  const uint32_t surface = pavik::gpu::CreateSurface(320, 200, 6, 1, 0);
  ASSERT_NE(texture, 0u);
  ASSERT_NE(surface, 0u);

  const uint32_t level = Record(8);
  Call(sym::D3DTexture_GetLevelDesc, texture, 1u, level);
  EXPECT_EQ(Words(level, 8), (std::vector<uint32_t>{0x186, 4, 0, 0, 0, 0, 32, 16}));

  const uint32_t described = Record(8);
  Call(sym::D3DSurface_GetDesc, surface, described);
  EXPECT_EQ(Words(described, 8), (std::vector<uint32_t>{6, 4, 0, 0, 1, 0, 320, 200}));

  // A slot whose routine is the same on both sides still reaches the program.
  const uint32_t sizes = Record(3);
  Call(sym::D3DResource_GetDimensions, texture, sizes, sizes + 4, sizes + 8);
  EXPECT_EQ(Words(sizes, 3), (std::vector<uint32_t>{64, 32, 1}));

  pavik::gpu::ResourceDestroy(surface);
  pavik::gpu::ResourceDestroy(texture);
}

// The program's slots 33, 34 and 36 are other queries: the module's own
// copies run, with the arguments untouched, and nothing is written.
TEST_F(ThunkTest, QueriesWithoutAHookOfTheirArgumentsRunTheModulesOwnCopy) {
  const uint32_t texture = pavik::gpu::CreateTexture(64, 32, 1, 2, 0, 0x186, 3);
  ASSERT_NE(texture, 0u);
  const uint32_t stack = Alloc(0x100);
  for (uint32_t slot : {33u, 34u, 36u}) {
    SCOPED_TRACE(slot);
    ClearCalls();
    RegisterRoutine(ThisImage(), HookFallback(slot));
    const uint32_t record = Record(16);
    // Stack words the program's hooks would take for output pointers.
    for (uint32_t i = 0; i < 0x100; i += 4) Poke<uint32_t>(stack + i, record);
    ctx().r1 = stack;
    Call(HookEntryPoint(slot), texture, record, record + 4, record + 8, 64u, 32u, 6u, record + 12);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].address, ThisImage().Address(HookFallback(slot)));
    EXPECT_EQ(calls()[0].r[0], texture);
    EXPECT_EQ(calls()[0].r[1], record);
    EXPECT_EQ(Words(record, 16), std::vector<uint32_t>(16, kMarker));
  }
  pavik::gpu::ResourceDestroy(texture);
}

}  // namespace
}  // namespace orvane::module
