/*
 * Moves an animated layout on by one step and checks where its time lands, whether it keeps
 * playing and which cue keys ran. The fixture builds one cue track, and Start puts the layout back
 * between the same two cues before each run, so no case depends on the one before. The outcome is
 * read from the layout's fields and from its event list, whose first label tells the key routine.
 * The last test enters through the layout's own advance routine, which takes the step from the
 * game application.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "generated/default/engine/game_app.h"
#include "generated/default/layouts/layout_records.h"
#include "generated/default/tests/layout_test.h"

namespace orvane::main_image {
namespace {

using testing::Bytes;
using testing::Int;
using testing::KeyForm;
using testing::StringRef;
using testing::TreeBuilder;

// Which key routine ran, told by the label of the cue it moved to.
enum class Keys { kNone, kForward, kBackward, kSeek };

class TimeAdvanceTest : public LayoutTest {
 protected:
  TimeAdvanceTest() {
    TreeBuilder b(KeyForm::kSortedList, {"f", "k", "cue", "name", "track"});
    std::vector<Bytes> cues;
    for (int frame : {0, 10, 20, 30}) {
      cues.push_back(b.Keyed({{"f", Int(frame)}, {"k", Int(1)},
                              {"cue", b.Keyed({{"name", StringRef(b.AddString("c" + std::to_string(frame)))}})}}));
    }
    const uint32_t tree = Open(b.File(b.Keyed({{"track", b.Indexed(cues)}})));
    std::memcpy(&track_, base() + Find(Root(tree), "track"), sizeof(track_));
    layout_ = HeapAlloc(sizeof(AnimatedLayout));
    Call(sym::AnimatedLayout_AnimatedLayout, layout_, 0u, NewString(""));
  }

  // The layout between the cues at 10 and 20, playing at rate 1.
  void Start(float time, int32_t loop, int32_t end, uint8_t time_set, uint8_t seek) {
    const gp<AnimatedLayout> l(layout_);
    l->cue_keys = track_;
    // Cursor 1 is the cue at 10 in the list 0, 10, 20, 30. The neighbours 10 and 20 stay the same
    // whatever time is passed in, so a move to 14 crosses no cue, while one to 22 or to 0 does.
    l->cue_cursor = 1;
    l->cue_frame = 10;
    l->cue_next_frame = 20;
    l->block_applied = 1;
    l->time = time;
    // The 7 differs from the start times used, so a case with the time set can show that the key
    // time was left alone.
    l->key_time = time_set ? 7.0f : time;
    l->loop_start = loop;
    l->end_frame = end;
    l->time_set = time_set;
    l->seek_request = seek;
    // Empties the event list, because Ran looks at its first entry and would otherwise report an
    // earlier case.
    l->events.last = l->events.first.get();
  }
  Keys Ran() {
    const gp<AnimatedLayout> l(layout_);
    if (l->events.first == l->events.last.get()) return Keys::kNone;
    const uint32_t label = gp<LayoutEvent>(l->events.first)->first;
    if (label == Addr(sym::ForwardCueLabel)) return Keys::kForward;
    if (label == Addr(sym::BackwardCueLabel)) return Keys::kBackward;
    return label == Addr(sym::SeekCueLabel) ? Keys::kSeek : Keys::kNone;
  }

  PackedNode track_{};
  uint32_t layout_ = 0;
};

TEST_F(TimeAdvanceTest, StepsStopsAndWraps) {
  struct Case {
    const char* what;
    float time, step;
    int32_t loop, end;
    uint8_t time_set, seek;
    float new_time, key_time;
    uint8_t applied;
    Keys keys;
  };
  // Near 1e30 neighbouring floats lie much further apart than 25, so taking off the loop's length
  // changes nothing. The case expects the layout to stop there.
  const float huge = 1e30f;
  // A loop from 5 to 30 is 25 long: 29.5 + 1 = 30.5 comes back as 5.5, 10 + 60 = 70 takes two
  // turns to reach 20, and 12 - 10 = 2 rises to 27. In a loop from 0 to 30, -30 ends on 30 and not
  // on 0. A loop without a positive length is treated as no loop, and the layout stops.
  const Case cases[] = {
      {"forward", 18, 4, -1, 30, 0, 0, 22, 22, 1, Keys::kForward},
      {"forward onto the end", 28, 2, -1, 30, 0, 0, 30, 30, 0, Keys::kForward},
      {"forward past the end", 28, 5, -1, 30, 0, 0, 33, 30, 0, Keys::kForward},
      {"forward round the loop", 29.5f, 1, 5, 30, 0, 0, 5.5f, 5.5f, 1, Keys::kSeek},
      {"forward round the loop twice", 10, 60, 5, 30, 0, 0, 20, 20, 1, Keys::kSeek},
      {"backward", 18, -4, -1, 30, 0, 0, 14, 14, 1, Keys::kNone},
      {"backward below the start", 3, -5, -1, 30, 0, 0, 0, 0, 0, Keys::kBackward},
      {"backward round the loop", 12, -10, 5, 30, 0, 0, 27, 27, 1, Keys::kSeek},
      {"backward round the loop onto zero", 10, -40, 0, 30, 0, 0, 30, 30, 1, Keys::kSeek},
      {"time set: no move", 18, 4, -1, 30, 1, 0, 18, 7, 1, Keys::kNone},
      {"time set with a seek", 18, 4, -1, 30, 1, 1, 18, 7, 1, Keys::kSeek},
      {"a step of zero plays forward", 0, 0, 5, 30, 1, 1, 0, 7, 1, Keys::kSeek},
      {"a loop that starts at its end", 29, 2, 30, 30, 0, 0, 31, 30, 0, Keys::kForward},
      {"a loop that starts past its end", 3, -5, 40, 30, 0, 0, 0, 0, 0, Keys::kBackward},
      {"no number on a loop", kNaN, 1, 5, 30, 0, 0, kNaN, 30, 0, Keys::kForward},
      {"a time the loop cannot move", huge, 1, 5, 30, 0, 0, huge, 30, 0, Keys::kForward},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Start(test.time, test.loop, test.end, test.time_set, test.seek);
    Call(sym::RunPhaseRoutines, layout_, test.step);
    const gp<AnimatedLayout> l(layout_);
    EXPECT_EQ(l->dt.get(), test.step);
    // NaN is unequal to itself, so EXPECT_EQ could not confirm it.
    if (std::isnan(test.new_time)) {
      EXPECT_TRUE(std::isnan(l->time.get()));
    } else {
      EXPECT_EQ(l->time.get(), test.new_time);
    }
    EXPECT_EQ(l->key_time.get(), test.key_time);
    EXPECT_EQ(l->block_applied, test.applied);
    EXPECT_EQ(l->seek_request, 0) << "served or never asked";
    EXPECT_EQ(Ran(), test.keys);
  }
}

// With block_applied at 0 the step is still scaled by the rate and stored, 3 x 0.5 = 1.5, but the
// time stays and the seek request is left unserved.
TEST_F(TimeAdvanceTest, AStoppedLayoutOnlyTakesItsStep) {
  Start(18, -1, 30, 0, 1);
  Poke<uint8_t>(layout_ + offsetof(AnimatedLayout, block_applied), 0);
  Poke<float>(layout_ + offsetof(AnimatedLayout, rate), 0.5f);
  Call(sym::RunPhaseRoutines, layout_, 3.0f);
  const gp<AnimatedLayout> l(layout_);
  EXPECT_EQ(l->dt.get(), 1.5f);
  EXPECT_EQ(l->time.get(), 18.0f);
  EXPECT_EQ(l->seek_request, 1);
  EXPECT_EQ(Ran(), Keys::kNone);
}

// The two frame steps differ so that the result tells which was used: 18 + 2 = 20 with the flag
// clear, 18 + 0.25 = 18.25 with it set.
TEST_F(TimeAdvanceTest, TheLayoutsOwnStepIsTheGamesFrameStep) {
  const uint32_t app = HeapAlloc(sizeof(GameApp));
  Poke<uint32_t>(Addr(sym::GameAppPointer), app);
  Poke<uint32_t>(app + offsetof(GameApp, frame_step), 2);
  Poke<float>(app + offsetof(GameApp, frame_step_float), 0.25f);
  for (const auto& [latched, time] : {std::pair<uint8_t, float>{0, 20.0f}, {1, 18.25f}}) {
    Start(18, -1, 30, 0, 0);
    Poke<uint8_t>(app + offsetof(GameApp, latched_step_flag), latched);
    Call(sym::AnimatedLayout_AdvanceTime, layout_);
    EXPECT_EQ(Peek<float>(layout_ + offsetof(AnimatedLayout, time)), time);
  }
}

}  // namespace
}  // namespace orvane::main_image
