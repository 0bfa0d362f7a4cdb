#include <gtest/gtest.h>

#include <memory>

#include "refusal_log.h"
#include "xrt/base/filesystem.h"
#include "xrt/loader/module_plugin.h"
#include "xrt/loader/retail_key.h"
#include "xrt/loader/status.h"
#include "xrt/testkit/guest_fixture.h"
#include "xrt/testkit/xex_builder.h"

namespace xrt::loader {
namespace {

using testkit::BuildXex;
using testkit::XexSpec;

// What the test library describes: code at 0x88010000, routines at +0 and +8.
constexpr uint32_t kImageBase = 0x88000000;
constexpr uint32_t kCodeBase = 0x88010000;

class ModulePluginTest : public testkit::GuestTest {
 protected:
  static std::filesystem::path Library() {
    return filesystem::GetExecutableFolder() / ModuleLibrary::FileName("orvane_test_module");
  }

  // The module's image file: its command dispatcher exported as ordinal 1.
  static XexSpec ModuleSpec() {
    XexSpec spec;
    spec.image_base = kImageBase;
    spec.entry_point = kCodeBase;
    spec.base_file.assign(0x800, 0x5A);
    const uint32_t offsets[] = {kCodeBase + 8 - kImageBase};
    const std::vector<uint8_t> table = testkit::ExportTableData(kImageBase, 1, offsets);
    std::copy(table.begin(), table.end(), spec.base_file.begin() + 0x100);
    spec.export_table = kImageBase + 0x100;
    return spec;
  }

  uint32_t Load(const XexSpec& spec, const std::filesystem::path& library) {
    return ModulePlugin::Load(memory(), code_space(), library, "sela_normal.xex",
                              BuildXex(spec).bytes, RetailKey(), &plugin_);
  }

  uint64_t Call(uint32_t address) {
    RecompiledFunction function = code_space().Find(address);
    if (!function) return ~uint64_t{0};
    ctx().r3 = 0;
    function(ctx(), base());
    return ctx().r3;
  }

  std::unique_ptr<ModulePlugin> plugin_;
};

TEST_F(ModulePluginTest, BindsTheRoutinesTheLibraryRegistersAndUnbindsThemAgain) {
  const XexSpec spec = ModuleSpec();
  // Loading the same module again after unloading it gives the same result.
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(::testing::Message() << "load " << load);
    log().Clear();
    ASSERT_EQ(Load(spec, Library()), kStatusSuccess);
    EXPECT_EQ(Call(kCodeBase), 1u);
    EXPECT_EQ(Call(kCodeBase + 8), 2u);
    EXPECT_EQ(code_space().Find(kCodeBase + 4), nullptr);
    // The pair outside the code range reaches neither the table nor the
    // routines kept outside any image.
    EXPECT_EQ(code_space().Find(kCodeBase + 0x100), nullptr);
    EXPECT_TRUE(log().Contains(
        "sela_normal.xex: 1 routines registered outside its code range 88010000-88010100 were "
        "ignored"));
    EXPECT_EQ(plugin_->image().ProcedureAddress(1), kCodeBase + 8);
    EXPECT_EQ(Peek<uint8_t>(kImageBase + 0x7FF), 0x5A);
    EXPECT_EQ(code_space().ImageNameOf(kCodeBase), "sela_normal.xex");

    plugin_.reset();
    EXPECT_EQ(code_space().Find(kCodeBase), nullptr);
    EXPECT_TRUE(code_space().ImageNameOf(kCodeBase).empty());
    EXPECT_EQ(memory().LookupHeap(kImageBase)->AllocationSize(kImageBase), 0u);
  }
}

TEST_F(ModulePluginTest, RefusesModulesItCannotBind) {
  struct Case {
    const char* what;
    uint32_t image_base;
    std::filesystem::path library;
    uint32_t status;
    const char* expected;
  };
  const Case cases[] = {
      {"no library", kImageBase, Library().parent_path() / ModuleLibrary::FileName("orvane_none"),
       kStatusDllNotFound, "of sela_normal.xex could not be loaded"},
      {"an image the library does not describe", 0x82000000, Library(), kStatusInvalidImageFormat,
       "the image at 82000000 (0x30000 bytes) is not the one this program was built for (at "
       "88000000, 0x30000 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XexSpec spec = ModuleSpec();
    spec.image_base = c.image_base;
    spec.entry_point = c.image_base;
    spec.export_table = 0;
    log().Clear();
    EXPECT_EQ(Load(spec, c.library), c.status);
    EXPECT_TRUE(testing::LoggedRefusal(log(), c.expected));
    EXPECT_FALSE(plugin_);
    EXPECT_EQ(code_space().Find(kCodeBase), nullptr);
  }
}

}  // namespace
}  // namespace xrt::loader
