#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "generated/module/input/play_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace recording_state_test {

constexpr uint16_t kReportMode = 8;
constexpr uint8_t kResultSegment = 4;

// The recording state from the routine that sets it, or from the main
// image's word, to the play record's end that the game flow's report
// reaches: all of them keep one word.
enum class Writer { kStartRecording, kMainImage, kPlayback };

struct RecordingRow {
  const char* name;
  Writer writer;
  bool closed;  // the report closes the recording
};
const RecordingRow kRecordingRows[] = {
    {"TheRecordingsStart", Writer::kStartRecording, true},
    {"TheMainImage", Writer::kMainImage, true},
    {"APlaybackIsNoRecording", Writer::kPlayback, false},
};

class RecordingStateTest : public ModuleTest, public ::testing::WithParamInterface<RecordingRow> {
 protected:
  RecordingStateTest() {
    for (CodeSymbol neighbour : {sym::CancelJob, sym::SignalCountedEvent}) RegisterRoutine(ThisImage(), neighbour);
  }
};

TEST_P(RecordingStateTest, TheStateReachesTheEndOfTheRecording) {
  const RecordingRow& row = GetParam();
  switch (row.writer) {
    case Writer::kStartRecording: {
      const uint32_t values = Alloc(16);
      Call(sym::StartPlayRecording, values, values + 8);
      break;
    }
    case Writer::kMainImage:
      FlowStatus().record_mode = kRecording;
      FlowStatus().record_entry_count = 1;
      break;
    case Writer::kPlayback:
      Call(sym::StartPlayback);
      break;
  }
  EXPECT_EQ(FlowStatus().record_mode.get(), row.closed ? kRecording : kPlayingBack);

  // The game flow's report of a normal play hands its result to the end of
  // the recording.
  const GameBlock block(Addr(sym::PlayerBlock));
  block->flow_mode = kReportMode;
  block.play_kind() = 0;
  block->stage = kResultSegment;
  EXPECT_EQ(Call<uint32_t>(sym::RunGameFlow), 0u);

  const PlayRecord& record = Record(Guest());
  EXPECT_EQ(record.tag.get(), row.closed ? kPlayRecordTag : 0u);
  EXPECT_EQ(record.end_record[18], row.closed ? kResultSegment : 0);
  EXPECT_EQ(FlowStatus().record_mode.get(), kRecordOff);
}

INSTANTIATE_TEST_SUITE_P(Writers, RecordingStateTest, ::testing::ValuesIn(kRecordingRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace recording_state_test
}  // namespace orvane::module
