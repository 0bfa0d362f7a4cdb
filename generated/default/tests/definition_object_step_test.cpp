// The definition object's frame step: the flattened list emptied first, the
// frame's time, and the three steps in order, through the object and
// through its item.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/engine/game_app.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/layouts/definition_library.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

class DefinitionObjectStepTest : public MainImageTest {
 protected:
  DefinitionObjectStepTest() : app_(Alloc(sizeof(GameApp))), item_(Alloc(sizeof(NamedItem))) {
    Poke<uint32_t>(Addr(sym::GameAppPointer), app_);
    GuestContext c = Guest();
    ConstructVector(c, gp<GuestVector>(Flattened()));
    // Three words to start with, so that emptying the list before the first step leaves a visible
    // trace.
    for (uint32_t word : {1u, 2u, 3u}) PushBackWord(c, gp<GuestVector>(Flattened()), word);
    // The first step also notes the time in f1 and what the list holds at that moment, which shows
    // whether it was emptied beforehand.
    RegisterRoutine(ThisImage(), sym::RunPhaseRoutines, [this](PPCContext& ctx, uint8_t*) {
      steps_.push_back("phases");
      objects_.push_back(static_cast<uint32_t>(ctx.r3));
      times_.push_back(static_cast<float>(ctx.f1));
      words_seen_ = VectorWords(Flattened());
    });
    for (auto [symbol, name] : {std::pair{sym::ComputeFrameGeometry, "geometry"},
                                std::pair{sym::InvokeEntryCallback, "entry"}}) {
      RegisterRoutine(ThisImage(), symbol, [this, name](PPCContext& ctx, uint8_t*) {
        steps_.push_back(name);
        objects_.push_back(static_cast<uint32_t>(ctx.r3));
      });
    }
  }

  // The object lies inside the item; the item's thunk has to add this offset before it steps the
  // object.
  uint32_t Object() const { return item_ + offsetof(NamedItem, layout); }
  uint32_t Flattened() const { return Object() + offsetof(AnimatedLayout, flattened); }
  // The flag chooses between the two clocks: when set, the float is the frame's time; when clear,
  // the counter converted to float is.
  void SetClock(uint32_t counter, float latched, bool use_latched) {
    Poke<uint32_t>(app_ + offsetof(GameApp, frame_step), counter);
    Poke<float>(app_ + offsetof(GameApp, frame_step_float), latched);
    Poke<uint8_t>(app_ + offsetof(GameApp, latched_step_flag), use_latched ? 1 : 0);
  }

  uint32_t app_;
  uint32_t item_;
  std::vector<std::string> steps_;
  std::vector<uint32_t> objects_;
  std::vector<float> times_;
  std::vector<uint32_t> words_seen_;
};

TEST_F(DefinitionObjectStepTest, TheItemsUpdateStepsItsObjectInOrderOverAnEmptiedList) {
  // Taken before the step: emptying the list must keep this block, neither freeing nor replacing
  // it.
  const uint32_t storage = Peek<uint32_t>(Flattened() + offsetof(GuestVector, first));
  SetClock(7, 0.5f, false);
  Call(sym::DefinitionObjectStepThunk, item_);
  EXPECT_THAT(steps_, ElementsAre("phases", "geometry", "entry"));
  EXPECT_THAT(objects_, ElementsAre(Object(), Object(), Object()));
  EXPECT_TRUE(words_seen_.empty()) << "the list is empty when the phase routines start";
  EXPECT_EQ(Peek<uint32_t>(Flattened() + offsetof(GuestVector, first)), storage) << "its storage stays";
  EXPECT_TRUE(IsLiveBlock(storage));
}

TEST_F(DefinitionObjectStepTest, TheTimeIsTheLatchedStepOrTheLiveCounter) {
  struct Row {
    std::string name;
    bool latched;
    uint32_t first_counter, second_counter;
    float first_time, second_time;
  };
  // The latched float is 2.5 in each row, so 3 and 4 can only come from the counter. Read as
  // signed, 0x80000000 would be negative; 0xFFFFFFFF rounds up to 4294967296 because a float keeps
  // 24 significant bits.
  for (const Row& row : {Row{"latched: the counter moving changes nothing", true, 3, 4, 2.5f, 2.5f},
                         Row{"live: the time follows the counter", false, 3, 4, 3.0f, 4.0f},
                         Row{"live: the counter is unsigned", false, 0x80000000u, 0xFFFFFFFFu, 2147483648.0f,
                             4294967296.0f}}) {
    SCOPED_TRACE(row.name);
    times_.clear();
    SetClock(row.first_counter, 2.5f, row.latched);
    Call(sym::DefinitionObjectStep, Object());
    // Moves the counter alone between two steps, so a time that changes with it is the live one.
    Poke<uint32_t>(app_ + offsetof(GameApp, frame_step), row.second_counter);
    Call(sym::DefinitionObjectStep, Object());
    EXPECT_THAT(times_, ElementsAre(row.first_time, row.second_time));
  }
}

TEST_F(DefinitionObjectStepTest, AListWithoutItsProxyTrapsAndTheStepGoesOn) {
  // Without the proxy the list's check traps. The trap is logged and execution continues: the
  // words stay and the three steps still run.
  Poke<uint32_t>(Flattened() + offsetof(GuestVector, proxy), 0);
  SetClock(1, 0, false);
  Call(sym::DefinitionObjectStep, Object());
  EXPECT_TRUE(log().Contains("trap"));
  EXPECT_THAT(words_seen_, ElementsAre(1u, 2u, 3u)) << "the broken list is left as it was";
  EXPECT_THAT(steps_, ElementsAre("phases", "geometry", "entry"));
}

}  // namespace
}  // namespace orvane::main_image
