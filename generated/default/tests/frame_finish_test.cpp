/*
 * Runs GameApp_FinishFrame on one app object and checks that it paces first if the video pointer
 * is set, then publishes the root and a float copy of the step counter, leaving the neighbouring
 * fields as they were.
 */
#include <gtest/gtest.h>

#include "generated/default/engine/game_app.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kRoot = 0x40001230;
constexpr uint32_t kLatched = 77;
constexpr uint8_t kFrameEnd = 9;

class FrameFinishTest : public MainImageTest {
 protected:
  FrameFinishTest() {
    app_ = Alloc(sizeof(GameApp));
    Poke<uint32_t>(app_ + offsetof(GameApp, root), kRoot);
    Poke<uint32_t>(app_ + offsetof(GameApp, latched_frame_step), kLatched);
    Poke<uint8_t>(app_ + offsetof(GameApp, frame_end), kFrameEnd);
    Poke<float>(app_ + offsetof(GameApp, frame_step_float), -1.0f);
    // Together with the -1 above, this marker lets the pacer routine see whether anything was
    // published before it ran.
    Poke<uint32_t>(Addr(sym::LastFrameRoot), 0xDEAD);
    RegisterRoutine(ThisImage(), sym::FramePacer, [this](PPCContext&, uint8_t*) {
      // Pacing comes first: nothing is published yet.
      EXPECT_EQ(Peek<uint32_t>(Addr(sym::LastFrameRoot)), 0xDEADu);
      EXPECT_EQ(Peek<float>(app_ + offsetof(GameApp, frame_step_float)), -1.0f);
      ++paced_;
    });
  }

  uint32_t app_ = 0;
  int paced_ = 0;
};

TEST_F(FrameFinishTest, PacesWhilePresentingThenPublishesTheRootAndTheFloatCounter) {
  struct Case {
    const char* name;
    uint32_t present;
    uint32_t counter;
    float copy;
    int paced;
  };
  // A float has 24 significant bits. 2^24 + 1 lies midway between 16777216 and 16777218, and 2^24
  // + 3 midway between 16777218 and 16777220; ties go to the even significand, hence once down and
  // once up. The last case needs an unsigned conversion, as 0xFFFFFFFF read as signed would give
  // -1.
  for (const Case& test : {
           Case{"presenting", 0x40005000, 3, 3.0f, 1},
           Case{"not presenting: no pacing", 0, 3, 3.0f, 0},
           Case{"above 2^24: the nearest float", 0, (1u << 24) + 1, 16777216.0f, 0},
           Case{"above 2^24, rounded up", 0, (1u << 24) + 3, 16777220.0f, 0},
           Case{"the largest counter", 0x40005000, 0xFFFFFFFF, 4294967296.0f, 1},
       }) {
    SCOPED_TRACE(test.name);
    paced_ = 0;
    // The previous case overwrote both markers, and the pacer routine expects them in place.
    Poke<uint32_t>(Addr(sym::LastFrameRoot), 0xDEAD);
    Poke<float>(app_ + offsetof(GameApp, frame_step_float), -1.0f);
    Poke<uint32_t>(Addr(sym::VideoSetupPointer), test.present);
    Poke<uint32_t>(app_ + offsetof(GameApp, frame_step), test.counter);

    Call(sym::GameApp_FinishFrame, app_);

    EXPECT_EQ(paced_, test.paced);
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::LastFrameRoot)), kRoot);
    EXPECT_EQ(Peek<float>(app_ + offsetof(GameApp, frame_step_float)), test.copy);
    EXPECT_EQ(Peek<uint32_t>(app_ + offsetof(GameApp, frame_step)), test.counter);
    EXPECT_EQ(Peek<uint32_t>(app_ + offsetof(GameApp, latched_frame_step)), kLatched) << "not latched here";
    EXPECT_EQ(Peek<uint8_t>(app_ + offsetof(GameApp, frame_end)), kFrameEnd);
  }
}

}  // namespace
}  // namespace orvane::main_image
