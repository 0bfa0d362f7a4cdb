// The module's Direct3D entry points through the program's hook table, in a
// test program that exports the table as the program does.

#include "generated/module/render/hook_thunks.h"

#include <gtest/gtest.h>

#include <array>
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
  ThunkTest() : saved_choice_(pavik::gpu::renderer_is_pavik_cache.load()) {
    pavik::gpu::SetPavikRendererChosen(true);
    SetBuild(kSelaRuzareraBuild);
    BindImage(ThisImage(), ImageInfo());
  }
  ~ThunkTest() override { pavik::gpu::renderer_is_pavik_cache.store(saved_choice_); }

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

  int8_t saved_choice_;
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

// The texture-size, fetch-constant-dimension and mip-tail queries of slots
// 33, 34 and 36 reach the program's hooks of those slots: each gives what the
// hook gives when called alone with the same registers and stack words, and
// the module's own copy never runs.
TEST_F(ThunkTest, TheTextureQueriesReachTheProgramsHooksOfTheirSlots) {
  const uint32_t texture = pavik::gpu::CreateTexture(64, 32, 1, 2, 0, 0x186, 3);
  ASSERT_NE(texture, 0u);
  const uint32_t stack = Alloc(0x100);
  // Argument words from r3 on and stack words from argument 9 on; the listed
  // ones are offsets into an output record.
  struct Row {
    uint32_t slot;
    std::vector<uint32_t> registers;
    std::vector<size_t> register_outputs;
    std::vector<uint32_t> stack_words;
    std::vector<size_t> stack_outputs;
  };
  const std::vector<Row> rows = {
      // A 100 x 100 linear 32-bit texture of one level: pitch, base and mip
      // size go to the last three stack arguments.
      {33, {100, 100, 1, 1, 6, 1, 0, 0}, {}, {0, 0, 0, 0, 4, 8}, {3, 4, 5}},
      // The texture's fetch constant.
      {34, {texture + 28, 0, 4, 8}, {1, 2, 3}, {}, {}},
      // Level 0 of a 16 x 16 tail: x in r10, y and z on the stack.
      {36, {0, 16, 16, 1, 64, 1024, 6, 0}, {7}, {4, 8}, {0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.slot);
    ClearCalls();
    RegisterRoutine(ThisImage(), HookFallback(row.slot));
    // Runs `f` on the row's words with the outputs in `record`; its r3.
    const auto run = [&](RecompiledFunction f, uint32_t record) {
      PPCContext& c = ctx();
      const std::array<uint64_t*, 8> registers = {&c.r3, &c.r4, &c.r5, &c.r6, &c.r7, &c.r8, &c.r9, &c.r10};
      std::vector<uint32_t> words = row.registers, stack_words = row.stack_words;
      for (size_t i : row.register_outputs) words[i] += record;
      for (size_t i : row.stack_outputs) stack_words[i] += record;
      for (size_t i = 0; i < words.size(); ++i) *registers[i] = words[i];
      for (size_t i = 0; i < stack_words.size(); ++i) {
        Poke<uint32_t>(stack + 0x54 + 8 * static_cast<uint32_t>(i), stack_words[i]);
      }
      c.r1 = stack;
      f(c, base());
      return static_cast<uint32_t>(c.r3);
    };
    const uint32_t through_thunk = Record(4), alone = Record(4);
    const uint32_t result =
        run(ThisImage().Lookup(ctx(), ThisImage().Address(HookEntryPoint(row.slot))), through_thunk);
    EXPECT_EQ(result, run(pavik::gpu::HookTable[row.slot], alone));
    EXPECT_EQ(Words(through_thunk, 4), Words(alone, 4));
    EXPECT_NE(Words(through_thunk, 4), std::vector<uint32_t>(4, kMarker));
    EXPECT_TRUE(calls().empty());
  }
  pavik::gpu::ResourceDestroy(texture);
}

}  // namespace
}  // namespace orvane::module
