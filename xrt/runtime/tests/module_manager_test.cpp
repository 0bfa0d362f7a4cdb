/*
 * Loads recompiled module images from a temporary game folder, calls the routines they bring, and
 * unloads them again. The fixture writes the image files, mounts the folder and registers a row
 * for each module; a load then finds its row by guest path, maps the image and adds the library's
 * routines to the indirect function table, and an unload takes both away. The tests drive this
 * through handles, through module objects and through the imports that guest code calls. The two
 * loadable modules share one image base, so one must be unloaded before the other fits.
 */
#include "xrt/runtime/module_manager.h"

#include <gtest/gtest.h>

#include "test_images.h"
#include "xrt/base/filesystem.h"
#include "xrt/guest/imports.h"
#include "xrt/loader/status.h"
#include "xrt/runtime/image_exports.h"
#include "xrt/runtime/status.h"
#include "xrt/testkit/guest_fixture.h"
#include "xrt/vfs/status.h"

namespace xrt::system {
namespace {

using namespace runtime::testing;

// The capitals differ from the "media/module" of the registered rows, so each load by this path
// also shows that case is ignored.
constexpr const char* kModulePath = "game:\\media\\Module\\test_module.xex";
constexpr const char* kOtherPath = "game:\\media\\Module\\other_module.xex";

class ModuleManagerTest : public testkit::GuestTest {
 protected:
  ModuleManagerTest() {
    game_.Write("media/module/test_module.xex", ModuleImageFile());
    game_.Write("media/module/other_module.xex", ModuleImageFile());
    game_.Write("media/module/no_library.xex", ModuleImageFile());
    game_.Write("default.xex", MainImageFile());
    EXPECT_EQ(vfs::RegisterGameDataDevices(file_system_, game_.path()), vfs::kStatusSuccess);
    manager_ = std::make_unique<ModuleManager>(memory(), code_space(), file_system_,
                                               filesystem::GetExecutableFolder());
    // This row and the next name the same library, and their image files are built alike. They are
    // still two modules, told apart by image path.
    manager_->RegisterRecompiledModule("test_module.xex", "media/module/test_module.xex",
                                       kTestModuleStem);
    manager_->RegisterRecompiledModule("other_module.xex", "media/module/other_module.xex",
                                       kTestModuleStem);
    // This module has an image but no library, and the next one a library but no image file, so
    // each of the two failures can be tested by itself.
    manager_->RegisterRecompiledModule("no_library.xex", "media/module/no_library.xex",
                                       "xrt_runtime_missing_module");
    manager_->RegisterRecompiledModule("missing.xex", "media/module/missing.xex",
                                       kTestModuleStem);
  }

  // Calls the routine registered at `address` with r3 = `r3`; ~0 when there
  // is none.
  uint64_t Call(uint32_t address, uint64_t r3 = 0) {
    // The all-ones result cannot be mistaken for the values the tests expect, such as 0x600D.
    // Registers other than r3 keep what the previous call left in them.
    RecompiledFunction function = runtime::ResolveIndirectFunction(address);
    if (!function) return ~uint64_t{0};
    ctx().r3 = r3;
    function(ctx(), base());
    return ctx().r3;
  }

  TempFolder game_;
  vfs::VirtualFileSystem file_system_;
  // Declared last so that it is destroyed first, while the file system it was given still exists.
  std::unique_ptr<ModuleManager> manager_;
};

TEST_F(ModuleManagerTest, LoadsAModuleRunsItsRoutinesUnloadsItAndLoadsItAgain) {
  // Registered once, outside the loop: it belongs to the test and not to the module, so an unload
  // must leave it callable for the second pass.
  const uint32_t host_routine = NewRoutine([](PPCContext& c, uint8_t*) { c.r3 = 0x1234; });
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(::testing::Message() << "load " << load);
    // Without this the second pass would count the first pass's call too and find two.
    ClearCalls();
    uint32_t handle = 0;
    ASSERT_EQ(manager_->XexLoadImage(kModulePath, &handle), runtime::kStatusSuccess);
    EXPECT_NE(handle, 0u);
    // The image's data is at its base, its routines are in its table.
    EXPECT_EQ(Peek<uint8_t>(kModuleImageBase), kModuleFill);
    EXPECT_EQ(Peek<uint8_t>(kModuleImageBase + 0x7FF), kModuleFill);
    EXPECT_EQ(Call(kModuleMarkerRoutine), 0x600Du);
    // The library's routine reaches the runtime of this program: it
    // resolves a routine registered here and calls it.
    EXPECT_EQ(Call(kModuleCallBackRoutine, host_routine), 0x1234u);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].address, host_routine);

    uint32_t entry = 0;
    EXPECT_EQ(manager_->XexGetProcedureAddress(handle, 1, &entry), runtime::kStatusSuccess);
    EXPECT_EQ(entry, kModuleCallBackRoutine);

    EXPECT_EQ(manager_->XexUnloadImage(handle), runtime::kStatusSuccess);
    // The unload removes the routines from the table as well as the image, and the old handle is
    // dead for lookups and for a second unload.
    EXPECT_EQ(runtime::ResolveIndirectFunction(kModuleMarkerRoutine), nullptr);
    EXPECT_EQ(manager_->XexGetProcedureAddress(handle, 1, &entry), runtime::kStatusInvalidHandle);
    EXPECT_EQ(manager_->XexUnloadImage(handle), runtime::kStatusInvalidHandle);
  }
}

TEST_F(ModuleManagerTest, KeepsTheModuleTableInOrderAndReplacesARowOfTheSamePath) {
  // Differs from the first row only in case, so it takes that row's place at index 0 with the new
  // file name and library. Were case to matter, there would be five rows and not four.
  manager_->RegisterRecompiledModule("TEST_MODULE.XEX", "Media/Module/Test_Module.xex",
                                     "orvane_replaced");
  const std::vector<RecompiledModule> rows = manager_->registered_modules();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].file_name, "TEST_MODULE.XEX");
  EXPECT_EQ(rows[0].library_stem, "orvane_replaced");
  EXPECT_EQ(rows[1].image_path, "media/module/other_module.xex");
  EXPECT_EQ(rows[2].library_stem, "xrt_runtime_missing_module");
  EXPECT_EQ(rows[3].file_name, "missing.xex");
}

TEST_F(ModuleManagerTest, RefusesImagesItCannotLoad) {
  struct Case {
    const char* what;
    const char* path;
    uint32_t status;
    const char* logged;
  };
  // The first case and the last two stop at the table lookup: an unknown file, a path without a
  // device, and a device other than the game's. The middle two find their row and pass on the
  // loader's or the file system's own status.
  const Case cases[] = {
      {"no row", "game:\\media\\Module\\unknown.xex", runtime::kStatusObjectNameNotFound,
       "no recompiled module is registered"},
      {"no library", "game:\\media\\module\\no_library.xex", loader::kStatusDllNotFound,
       "xrt_runtime_missing_module"},
      {"no image file", "game:\\media\\module\\missing.xex", vfs::kStatusObjectNameNotFound,
       "cannot be opened"},
      {"not a path", "media\\module\\test_module.xex", runtime::kStatusObjectNameNotFound,
       "no recompiled module"},
      {"another device", "cache:\\media\\module\\test_module.xex",
       runtime::kStatusObjectNameNotFound, "no recompiled module"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Several cases expect similar text, so a message left from an earlier case could satisfy a
    // later one.
    log().Clear();
    // Starts non-zero to show that a failed load clears the handle and does not just leave it
    // alone.
    uint32_t handle = 1;
    EXPECT_EQ(manager_->XexLoadImage(c.path, &handle), c.status);
    EXPECT_EQ(handle, 0u);
    EXPECT_TRUE(log().Contains(c.logged));
    // Matters most for the missing image, whose library does exist: a failed load must leave none
    // of its routines behind.
    EXPECT_EQ(runtime::ResolveIndirectFunction(kModuleMarkerRoutine), nullptr);
  }
}

TEST_F(ModuleManagerTest, LoadsOneModuleAtATime) {
  kernel::object_ref<UserModule> first, again, other;
  ASSERT_EQ(manager_->LoadUserModule(kModulePath, &first), runtime::kStatusSuccess);
  EXPECT_EQ(first->base(), kModuleImageBase);
  EXPECT_EQ(first->size(), kModuleImageSize);
  // The other image wants the same base as the one already mapped.
  EXPECT_EQ(manager_->LoadUserModule(kOtherPath, &other), runtime::kStatusConflictingAddresses);
  EXPECT_FALSE(other);

  // The same module again is the same object, and needs one more unload.
  ASSERT_EQ(manager_->LoadUserModule("D:/MEDIA/MODULE/TEST_MODULE.XEX", &again),
            runtime::kStatusSuccess);
  // "D:" and "game:" lead to the same files, and slashes and capitals make no difference, so this
  // path finds the loaded module and raises its load count to 2.
  EXPECT_EQ(again.get(), first.get());
  // The count goes from 2 to 1 and the image stays; the next unload brings it to 0 and unmaps it.
  EXPECT_EQ(manager_->UnloadUserModule(first), runtime::kStatusSuccess);
  EXPECT_TRUE(first->has_image());
  EXPECT_EQ(manager_->UnloadUserModule(first), runtime::kStatusSuccess);
  // The reference in `first` keeps the object alive without its image, which is why it can still
  // be asked, and its base now reads 0.
  EXPECT_FALSE(first->has_image());
  EXPECT_EQ(first->base(), 0u);

  // Now the other module fits.
  ASSERT_EQ(manager_->LoadUserModule(kOtherPath, &other), runtime::kStatusSuccess);
  EXPECT_EQ(other->name(), "other_module.xex");
  EXPECT_EQ(manager_->UnloadUserModule(other), runtime::kStatusSuccess);
}

TEST_F(ModuleManagerTest, KeepsTheMainImageAsTheExecutableModule) {
  // Only the end marker: this test checks the image's properties and calls none of its code.
  const GuestFunctionMapping functions[] = {{0, nullptr}};
  EXPECT_FALSE(manager_->GetExecutableModule());
  // No row was registered for default.xex; the main image's code is described by the info passed
  // in, not by the module table.
  ASSERT_EQ(manager_->LoadExecutable("game:\\default.xex", MainImageInfo(functions)),
            runtime::kStatusSuccess);
  kernel::object_ref<UserModule> executable = manager_->GetExecutableModule();
  ASSERT_TRUE(executable);
  EXPECT_EQ(executable->name(), "default.xex");
  EXPECT_EQ(executable->base(), kMainImageBase);
  EXPECT_EQ(executable->size(), kMainImageSize);
  EXPECT_EQ(executable->entry_point(), kMainCodeBase);
  EXPECT_EQ(executable->title_id(), kTitleId);
  // It stays for the life of the title.
  EXPECT_EQ(manager_->XexUnloadImage(executable->handle()), runtime::kStatusInvalidHandle);
  // The main image is still mapped, so loading it again conflicts and adds no second reference,
  // unlike a repeated load of a module.
  EXPECT_EQ(manager_->LoadExecutable("game:\\default.xex", MainImageInfo(functions)),
            runtime::kStatusConflictingAddresses);
  EXPECT_TRUE(executable->has_image());
}

TEST_F(ModuleManagerTest, GuestExportsLoadFindAndUnload) {
  // Whatever was registered under the names comes back after the test.
  for (const char* name : {"XexLoadImage", "XexGetProcedureAddress", "XexUnloadImage"}) {
    FakeImport(name, {});
  }
  // Must follow the loop above, or the empty imports would replace the real ones.
  RegisterModuleExports();
  const uint32_t path = String(kModulePath);
  const uint32_t handle_word = Alloc(4);
  const uint32_t address_word = Alloc(4);
  ctx().r3 = path;
  ctx().r4 = 9;
  ctx().r5 = 0;
  // The export writes the handle to guest memory at this address; r3 carries only the status.
  ctx().r6 = handle_word;
  runtime::CallImport("XexLoadImage", ctx(), base());
  ASSERT_EQ(ctx().r3, runtime::kStatusSuccess);
  const uint32_t handle = Peek<uint32_t>(handle_word);
  EXPECT_NE(handle, 0u);

  struct Lookup {
    uint32_t ordinal;
    uint32_t status;
    uint32_t address;
  };
  for (const Lookup& lookup : {Lookup{1, runtime::kStatusSuccess, kModuleCallBackRoutine},
                               Lookup{2, runtime::kStatusProcedureNotFound, 0}}) {
    SCOPED_TRACE(lookup.ordinal);
    // A value that is neither answer, so the failed lookup of ordinal 2 is seen to write 0 and not
    // merely to leave the word as it was.
    Poke<uint32_t>(address_word, 0xFFFFFFFF);
    ctx().r3 = handle;
    ctx().r4 = lookup.ordinal;
    ctx().r5 = address_word;
    runtime::CallImport("XexGetProcedureAddress", ctx(), base());
    EXPECT_EQ(ctx().r3, lookup.status);
    EXPECT_EQ(Peek<uint32_t>(address_word), lookup.address);
  }

  // Loaded again before each call, since the call before left its status in r3.
  ctx().r3 = handle;
  runtime::CallImport("XexUnloadImage", ctx(), base());
  EXPECT_EQ(ctx().r3, runtime::kStatusSuccess);
  EXPECT_EQ(runtime::ResolveIndirectFunction(kModuleMarkerRoutine), nullptr);
}

}  // namespace
}  // namespace xrt::system
