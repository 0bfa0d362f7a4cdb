/*
 * Checks the exact-match rule of the rectangle fallback and the text of the timing report. The
 * counters, phase sums and flags belong to the process, so the tests share them: the suite
 * switches the timing on before its first read, and every timing test closes its period with
 * Report, which leaves nothing for the next.
 */
#include <gtest/gtest.h>

#include "src/pavik_engine/gpu/orvane_rect_timing/orvane_rect_timing.h"
#include "xrt/base/cvar.h"
#include "xrt/testkit/log_recorder.h"

namespace orvane::pavik_timing {
namespace {

TEST(RectFallbackTest, OnlyTheExactWordPlainDrawsPlainTriangles) {
  const struct {
    const char* text;
    bool plain;
  } cases[] = {{"plain", true}, {"tess", false}, {"Plain", false}, {"plain ", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsPlainRectFallback(c.text), c.plain) << c.text;
  // The match heeds case, so "Plain" is stored as given and still means tessellation; the report
  // lines expected below name that choice "tess".
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_rect_fallback", "Plain"));
  EXPECT_EQ(*RectFallbackValue(), "Plain");
  EXPECT_FALSE(RectListsPlain());
}

// The timing is read once per process: this test binary switches it on
// before anything reads it.
class DrawTimingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_draw_timing", "true"));
    ASSERT_TRUE(DrawTimingOn());
    // Runs before a fixture object, and with it log_, exists, so the line logged here is not among
    // those the tests count.
    Report(1.0, 1);  // an empty start
  }
  xrt::testkit::LogRecorder log_;
};

TEST_F(DrawTimingTest, ReportsPerRenderFrameAndStartsAgain) {
  // Over 2 render frames, 10 draws give 5 and 4 rectangle lists give 2; the 1 tessellated draw
  // gives 0.5, printed without decimals as 0.
  for (int i = 0; i < 10; i++) CountDrawWork(i < 4, i < 1);
  for (int i = 0; i < 6; i++) CountPipelineBind();
  AddPhaseTime(kDrawPhase, 8'000'000);
  AddPhaseTime(kPipelineBindPhase, 2'000'000);
  AddPhaseTime(kDrawCommandPhase, 1'000'000);
  // Each call counts as one submit: 3 x 0.5 ms over 2 frames is 0.75 ms and 1.5 submits.
  AddPhaseTime(kSubmitPhase, 500'000);
  AddPhaseTime(kSubmitPhase, 500'000);
  AddPhaseTime(kSubmitPhase, 500'000);
  Report(10.04, 2);
  // A period without render frames still logs its line, with zeros where a plain division by 0
  // would give no number.
  Report(10.0, 0);
  const auto lines = log_.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text,
            "[pavik] draw timing (10.0 s, rect fallback tess): per render frame 4.00 ms in draws (5 draws, 2 "
            "rectangle lists, 0 of them tessellated), 1.00 ms pipeline binds (3 binds), 0.50 ms draw commands, 0.75 "
            "ms submits (1.5 submits)");
  EXPECT_EQ(lines[1].text,
            "[pavik] draw timing (10.0 s, rect fallback tess): per render frame 0.00 ms in draws (0 draws, 0 "
            "rectangle lists, 0 of them tessellated), 0.00 ms pipeline binds (0 binds), 0.00 ms draw commands, 0.00 "
            "ms submits (0.0 submits)");
}

TEST_F(DrawTimingTest, APhaseTimerAddsItsScopeOnce) {
  {
    PhaseTimer timer(kDrawCommandPhase);
    timer.Stop();
  }
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_draw_timing", "false"));
  EXPECT_TRUE(DrawTimingOn()) << "a change takes effect at the next start";
  Report(10.0, 1);
  ASSERT_EQ(log_.lines().size(), 1u);
  EXPECT_NE(log_.lines()[0].text.find("ms submits (0.0 submits)"), std::string::npos);
}

}  // namespace
}  // namespace orvane::pavik_timing
