// The module loader's edge cases as the flow code meets them: the pending
// request's kinds, and a loader without a module stepping and drawing its
// frames in silence.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "generated/default/tests/play_test.h"

namespace orvane::main_image {
namespace {

using ::testing::IsEmpty;

class ModuleLoaderEdgesTest : public PlayTest {
 protected:
  int32_t Word(uint32_t loader, size_t offset) { return Peek<int32_t>(loader + uint32_t(offset)); }
  void SetWord(uint32_t loader, size_t offset, int32_t value) { Poke<int32_t>(loader + uint32_t(offset), value); }
  // The commands the fake module got (its log lines start with the number).
  std::vector<std::string> Commands() const {
    // Other log lines, such as those for unloading, start with a letter and are left out, so the
    // tests compare module commands alone.
    std::vector<std::string> out;
    std::copy_if(log_.begin(), log_.end(), std::back_inserter(out),
                 [](const std::string& line) { return !line.empty() && std::isdigit(uint8_t(line[0])); });
    return out;
  }
};

TEST_F(ModuleLoaderEdgesTest, APendingRequestKeepsKindsThreeAndFourAndMakesTheRestTwo) {
  struct Row {
    std::string name;
    uint32_t value;
    int32_t kind;
    int32_t request;
    int32_t mode_after;
    std::vector<std::string> sent;
  };
  // Kind 5 becomes request 2 and stays in the mode field; kind 3 is kept as the request and the
  // mode is cleared to 0. Value 0 clears the request, leaves the mode and sends nothing.
  for (const Row& row : {Row{"any non-zero value with kind 5", 7, 5, 2, 5, {"11(1)"}},
                         Row{"any non-zero value with kind 3", 7, 3, 3, 0, {"11(1)"}},
                         Row{"value 0", 0, 5, 0, 5, {}}}) {
    SCOPED_TRACE(row.name);
    const uint32_t loader = NewLoader(1);
    SetWord(loader, offsetof(ModuleLoaderWords, mode), row.kind);
    // A start value that no row expects, so a request of 0 has to be written by the call.
    SetWord(loader, offsetof(ModuleLoaderWords, request), 9);
    log_.clear();
    Call(sym::ModuleLoader_SetPendingRequest, loader, row.value, row.kind);
    EXPECT_EQ(Word(loader, offsetof(ModuleLoaderWords, request)), row.request);
    EXPECT_EQ(Word(loader, offsetof(ModuleLoaderWords, mode)), row.mode_after);
    // The raw value is stored, 7 and not 1, so readers of this field can test it for non-zero
    // only.
    EXPECT_EQ(Word(loader, offsetof(ModuleLoaderWords, input_blocked)), int32_t(row.value));
    EXPECT_EQ(Commands(), row.sent);
  }
}

TEST_F(ModuleLoaderEdgesTest, ALoaderWhoseImageDidNotLoadStepsAndDrawsWithoutAModule) {
  // Must be set before the loader is built, because the image is looked up during construction.
  image_present_ = false;
  log_.clear();
  const uint32_t loader = NewLoader(5);
  for (int frame = 0; frame < 3; ++frame) {
    CallSlot(loader, kTaskSlotUpdate);
    Call(sym::ModuleLoader_Draw, loader, 0u);
  }
  // Destruction is part of the check: without a module it must not send a closing command either.
  Delete(loader);
  EXPECT_THAT(Commands(), IsEmpty());
}

}  // namespace
}  // namespace orvane::main_image
