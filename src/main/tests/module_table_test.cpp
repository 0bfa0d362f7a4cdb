/*
 * Checks the rows that RegisterModuleImages gives a ModuleManager: how many there are, their
 * order, and the three names in each row. The manager stands on a fresh memory, code space and
 * kernel state. It has to be attached to the kernel state first, because the call under test
 * receives only that.
 */
#include "src/main/module_table.h"

#include <gtest/gtest.h>

#include <string>

#include "xrt/guest/code_space.h"
#include "xrt/guest/memory.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/runtime/module_manager.h"

namespace orvane {
namespace {

TEST(ModuleTableTest, RegistersTheEightRowsInOrder) {
  xrt::memory::Memory memory;
  ASSERT_TRUE(memory.Initialize());
  xrt::runtime::CodeSpace code_space(memory);
  xrt::system::KernelState kernel_state(memory);
  xrt::system::ModuleManager manager(memory, code_space, kernel_state.file_system(), "");
  kernel_state.AttachTitleServices({&manager, nullptr, nullptr});

  RegisterModuleImages(&kernel_state);

  const std::vector<xrt::system::RecompiledModule> rows = manager.registered_modules();
  const char* const expected[] = {"tamo_normal",   "tamo_ruzarera",   "sela_normal",
                                  "sela_ruzarera", "vostik_normal",   "vostik_ruzarera",
                                  "ambrel_normal", "ambrel_ruzarera"};
  // An ASSERT, because the loop indexes expected by row number and would read past its end with
  // more rows.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string name = expected[i];
    EXPECT_EQ(rows[i].file_name, name + ".xex");
    EXPECT_EQ(rows[i].image_path, "media/module/" + name + ".xex");
    EXPECT_EQ(rows[i].library_stem, "orvane_" + name);
  }
}

}  // namespace
}  // namespace orvane
