// The page sequence: the stage table it waits for, the host's request lists,
// the save-image check (tag, size and rebuild cases), the text page it
// starts and waits for, its end, its release, the press hook's sound, and
// which libraries have it.
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/records/stored_image.h"
#include "generated/module/tests/ranking_pages_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kTable = 0x55, kPageKey = 900;
// Byte offsets into the sequence's 60-byte block. The holds are two words, at 24 and 28.
constexpr uint32_t kState = 0, kImageState = 12, kWait = 16, kHolds = 24;
const uint8_t kTag[4] = {'R', 'N', 'K', '1'};

class PageSequenceTest : public RankingPagesTest {
 protected:
  // Replaces routines the sequence calls with stubs. Those that capture this read the members at
  // call time, so a test can change an answer between two frames.
  explicit PageSequenceTest(const BuildDescriptor& build = kSelaRuzareraBuild) : RankingPagesTest(build) {
    std::memcpy(HostOf(Addr(sym::RecordHeadSignature)), kTag, 4);
    RegisterRoutine(ThisImage(), sym::LoadStageTable, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kTable; });
    RegisterRoutine(ThisImage(), sym::HostRequestsIdle, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = idle_; });
    RegisterRoutine(ThisImage(), sym::SetEventEntry, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kPageKey; });
    RegisterRoutine(ThisImage(), sym::EventTableLookup, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = page_live_; });
    RegisterRoutine(ThisImage(), sym::PlaySoundPreset, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = channel_; });
    for (const CodeSymbol step : {sym::StoreSaveImageStep, sym::LoadSaveImageStep}) {
      // Stands in for storing or loading one piece of the image: r3 points to a progress word,
      // which gets the running count, and the result stays 1 until call 254 returns 0. The
      // sequence repeats the step until it sees that 0.
      RegisterRoutine(ThisImage(), step, [this](PPCContext& ctx, uint8_t*) {
        Poke<uint32_t>(static_cast<uint32_t>(ctx.r3), ++steps_);
        ctx.r3 = steps_ % 254 != 0 ? 1 : 0;
      });
    }
    for (const CodeSymbol symbol : {sym::PostRequestList, sym::FormatSaveImage, sym::ResetRecordTransfer,
                                    sym::ResetWorkingRankings, sym::SendChannelTriple, sym::CallTableEntryRoutine}) {
      RegisterRoutine(ThisImage(), symbol);
    }
  }

  uint32_t Field(uint32_t offset) { return Peek<uint32_t>(Block() + offset); }
  void Init() { Call(sym::InitPageSequence, kKey); }
  void Step() { Frame(sym::RunPageSequence); }
  // Up to the save-image check, with `image` in the buffer once the state
  // before has cleared it.
  void RunToImageCheck(const std::vector<uint8_t>& image) {
    // The three steps take the state from 0 to 3, given an idle host and no running slot for the
    // stage table. The image is copied only then, since state 2 clears the buffer. A failed ASSERT
    // leaves just this helper, so the calling test would still go on.
    Init();
    for (int i = 0; i < 3; ++i) Step();
    ASSERT_EQ(Field(kState), 3u);
    std::memcpy(HostOf(Addr(sym::RecordExchangeBuffer)), image.data(), image.size());
  }
  // Builds the eight-byte header the check reads: the tag, then the size with the high byte first.
  // A size of 28 becomes 00 00 00 1C.
  static std::vector<uint8_t> Image(const uint8_t* tag, uint32_t size) {
    std::vector<uint8_t> image = {tag[0], tag[1], tag[2], tag[3]};
    for (int shift = 24; shift >= 0; shift -= 8) image.push_back(static_cast<uint8_t>(size >> shift));
    return image;
  }

  uint32_t idle_ = 1, page_live_ = 1, channel_ = 0, steps_ = 0;
};

TEST_F(PageSequenceTest, StartsCoveredAndWaitsForItsStageTable) {
  SetWord(sym::StagePairTable, 0xA1, 14);
  SetWord(sym::StagePairTable, 0xA2, 15);
  Init();
  EXPECT_EQ(block_sizes_, std::vector<uint32_t>{60});
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), Addr(sym::RunPageSequence));
  EXPECT_EQ(Peek<uint32_t>(node_ + 16), Addr(sym::ReleasePageSequence));
  EXPECT_EQ(Peek<uint32_t>(node_ + 20), Block());
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 2), 248u);

  Step();
  EXPECT_EQ(WordAt(sym::TextStyleWord), 0x80808080u);
  EXPECT_EQ(WordAt(sym::CurrentStagePair, 0), 0xA1u);
  EXPECT_EQ(WordAt(sym::CurrentStagePair, 1), 0xA2u);
  ASSERT_EQ(CallsOf(sym::LoadStageTable).size(), 1u);
  EXPECT_EQ(CallsOf(sym::LoadStageTable)[0].r[0], 1u);
  EXPECT_EQ(CallsOf(sym::LoadStageTable)[0].r[1], 1u);
  EXPECT_EQ(Field(kState), 1u);

  // The table keeps the sequence waiting in whatever slot it runs; a slot
  // of another table, or a stopped one, does not.
  const uint32_t slots = Addr(sym::StageTableRunSlots);
  // A slot is 56 bytes long, with a running word at 0 and its table at 4. Slot 3 runs another
  // table and slot 8 names this table without running; both stay set to the end, so neither may
  // hold up the last step.
  Poke<uint32_t>(slots + 56 * 3, 1);
  Poke<uint32_t>(slots + 56 * 3 + 4, kTable + 1);
  Poke<uint32_t>(slots + 56 * 8 + 4, kTable);
  // Slots 0 and 15 are tried one at a time, so a search that stops early misses the one at 56 * 15
  // = 840. Clearing the running word after each round makes the next depend on its own slot.
  for (const uint32_t slot : {0u, 15u}) {
    Poke<uint32_t>(slots + 56 * slot, 1);
    Poke<uint32_t>(slots + 56 * slot + 4, kTable);
    Step();
    EXPECT_EQ(Field(kState), 1u) << slot;
    Poke<uint32_t>(slots + 56 * slot, 0);
  }
  EXPECT_TRUE(CallsOf(sym::PostRequestList).empty());
  Step();
  EXPECT_EQ(Field(kState), 2u);
  ASSERT_EQ(CallsOf(sym::PostRequestList).size(), 1u);
  EXPECT_EQ(CallsOf(sym::PostRequestList)[0].r[0], 2u);
}

TEST_F(PageSequenceTest, WaitsForTheHostThenClearsTheImageInTheSameFrame) {
  Init();
  Step();
  Step();
  idle_ = 0;
  Step();
  EXPECT_EQ(Field(kState), 2u);
  EXPECT_EQ(CallsOf(sym::PostRequestList).size(), 1u);

  idle_ = 1;
  Poke<uint8_t>(Addr(sym::ModuleStatusBytes), 7);
  Poke<uint32_t>(Addr(sym::RecordExchangeBuffer) + 508, 0xFFFFFFFF);
  Step();
  ASSERT_EQ(CallsOf(sym::PostRequestList).size(), 2u);
  EXPECT_EQ(CallsOf(sym::PostRequestList)[1].r[0], 7u);
  EXPECT_EQ(CallsOf(sym::PostRequestList)[1].r[1], 1u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::ModuleStatusBytes)), 0u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::RecordExchangeBuffer) + 508), 0u);
  EXPECT_EQ(Field(kState), 3u);
}

TEST_F(PageSequenceTest, WaitsWhileEitherHoldWordIsSet) {
  Init();
  Step();
  Step();
  Poke<uint32_t>(Block() + kHolds + 4, 1);
  Step();
  Step();
  EXPECT_EQ(Field(kState), 2u);
  Poke<uint32_t>(Block() + kHolds + 4, 0);
  // A wait of 1 costs one frame: this step brings it to 0 but stays in state 2, and only the next
  // one moves on.
  Poke<uint32_t>(Block() + kWait, 1);
  Step();
  EXPECT_EQ(Field(kState), 2u);
  EXPECT_EQ(Field(kWait), 0u);
  Step();
  EXPECT_EQ(Field(kState), 3u);
}

struct ImageCase {
  const char* name;
  bool tag_matches;
  uint32_t size;
  // Buttons held on the first and second pad during the check. A rebuild is forced when the first
  // holds all of 0x78 and the second all of 0x74; further buttons do not matter.
  uint32_t held_a, held_b;
  bool rebuilt;
};

// The last two rows each drop one bit from the full combination: 0x70 lacks the 0x08 of 0x78, and
// 0x64 lacks the 0x10 of 0x74, so the valid image is loaded as usual.
const ImageCase kImageCases[] = {
    {"valid", true, 28, 0, 0, false},
    {"wrong_tag", false, 28, 0, 0, true},
    {"wrong_size", true, 29, 0, 0, true},
    {"rebuild_held", true, 28, 0x78, 0x74, true},
    {"rebuild_held_with_more", true, 28, 0xFF, 0xFF, true},
    {"first_pad_lacks_a_bit", true, 28, 0x70, 0x74, false},
    {"second_pad_lacks_a_bit", true, 28, 0x78, 0x64, false},
};

class SaveImageCheckTest : public PageSequenceTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(SaveImageCheckTest, LoadsAValidImageAndRebuildsAnyOther) {
  const ImageCase& k = GetParam();
  // Differs from the right tag in its last byte only, so the first halfword matches in each case
  // and the mismatch comes to light in the second frame.
  const uint8_t other[4] = {'R', 'N', 'K', '2'};
  RunToImageCheck(Image(k.tag_matches ? kTag : other, k.size));
  SetHeld(0, k.held_a);
  SetHeld(1, k.held_b);

  // The tag, a halfword a frame.
  Step();
  EXPECT_EQ(Field(kImageState), 0u);
  // The word at 52 counts the tag bytes read so far: 2 after the first halfword, then back to 0
  // once the tag is complete, since the store or load step uses the same word for its own
  // progress.
  EXPECT_EQ(Field(52), 2u);
  Step();
  EXPECT_EQ(Field(52), 0u);
  EXPECT_EQ(Peek<uint8_t>(Block() + 59), k.tag_matches ? '1' : '2');
  EXPECT_EQ(CallsOf(sym::FormatSaveImage).size(), k.rebuilt ? 1u : 0u);
  EXPECT_EQ(CallsOf(sym::ResetRecordTransfer).size(), k.rebuilt ? 0u : 1u);
  // The image state picks the branch for the next frame: 1 stores a fresh image, 2 loads the one
  // that is there.
  EXPECT_EQ(Field(kImageState), k.rebuilt ? 1u : 2u);

  // All of the image in one frame: stored, or loaded and the working
  // rankings reset.
  Step();
  EXPECT_EQ(steps_, 254u);
  EXPECT_EQ(Field(52), 254u);
  const CodeSymbol step = k.rebuilt ? sym::StoreSaveImageStep : sym::LoadSaveImageStep;
  EXPECT_EQ(CallsOf(step).size(), 254u);
  EXPECT_EQ(CallsOf(step)[0].r[0], Block() + 52);
  EXPECT_EQ(CallsOf(sym::ResetWorkingRankings).size(), k.rebuilt ? 0u : 1u);
  // The check is over in the same frame.
  EXPECT_EQ(Field(kState), 4u);
  EXPECT_EQ(Field(kImageState), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveImageCheckTest, ::testing::ValuesIn(kImageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageSequenceTest, ShowsTheTextPageAndEndsOnceItHasGone) {
  RunToImageCheck(Image(kTag, 28));
  Step();
  Step();
  ASSERT_EQ(Field(kState), 3u);
  // The press words are filled first so that the zeros below prove a reset on the way into state
  // 4.
  SetWord(sym::PressEnabled, 1);
  SetWord(sym::PressCount, 5);
  SetWord(sym::PressLastButtons, 0x4000);
  Step();
  EXPECT_EQ(Field(kState), 4u);
  EXPECT_EQ(WordAt(sym::PressEnabled), 0u);
  EXPECT_EQ(WordAt(sym::PressCount), 0u);
  EXPECT_EQ(WordAt(sym::PressLastButtons), 0u);
  EXPECT_EQ(WordAt(sym::PressHandler), Addr(sym::PressHookSound));

  // This frame does the work of state 4 and goes straight on to state 5: the page is started, its
  // key is kept at 8, and that key is looked up at once. While the lookup finds the page, no end
  // is requested.
  Step();
  ASSERT_EQ(CallsOf(sym::SetEventEntry).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SetEventEntry)[0].r[0], Addr(sym::InitTextPage));
  EXPECT_EQ(CallsOf(sym::SetEventEntry)[0].r[1], 31u);
  EXPECT_EQ(Field(8), kPageKey);
  EXPECT_EQ(Field(20), 255u);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 0), 255u);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 2), 248u);
  EXPECT_EQ(Field(kState), 5u);
  EXPECT_EQ(CallsOf(sym::EventTableLookup).size(), 1u);
  EXPECT_EQ(CallsOf(sym::EventTableLookup)[0].r[0], kPageKey);
  EXPECT_EQ(EndRequests(), 0u);

  page_live_ = 0;
  Step();
  ASSERT_EQ(EndRequests(), 1u);
  EXPECT_EQ(EndRoutine(), Addr(sym::ReleasePageSequence));
  // The sequence does not remember having asked: another frame in state 5 sends a second end
  // request.
  Step();
  EXPECT_EQ(EndRequests(), 2u);
}

TEST_F(PageSequenceTest, TheReleaseEndsTheTextPageAndFreesTheBlock) {
  // Without a block there is no page key to read and nothing to free, so neither routine may be
  // called.
  Call(sym::ReleasePageSequence, kKey, 0u);
  EXPECT_TRUE(CallsOf(sym::CallTableEntryRoutine).empty());
  EXPECT_TRUE(CallsOf(sym::FreePhysicalBlock).empty());

  Init();
  // Init alone starts no page, so the key is put in by hand for the release to find.
  Poke<uint32_t>(Block() + 8, kPageKey);
  Call(sym::ReleasePageSequence, kKey, Block());
  ASSERT_EQ(CallsOf(sym::CallTableEntryRoutine).size(), 1u);
  EXPECT_EQ(CallsOf(sym::CallTableEntryRoutine)[0].r[0], kPageKey);
  ASSERT_EQ(CallsOf(sym::FreePhysicalBlock).size(), 1u);
  EXPECT_EQ(CallsOf(sym::FreePhysicalBlock)[0].r[0], Block());
}

TEST_F(PageSequenceTest, ASequenceWithoutABlockEndsItsNode) {
  // The block request fails here. The node's run routine must stay 0, so that no frame runs
  // without a block, and the node is ended with the release routine.
  refuse_blocks_ = true;
  Init();
  EXPECT_EQ(Block(), 0u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), 0u);
  ASSERT_EQ(EndRequests(), 1u);
  EXPECT_EQ(EndRoutine(), Addr(sym::ReleasePageSequence));
}

TEST_F(PageSequenceTest, ThePressHookSoundsOnlyOnAChannel) {
  Call(sym::PressHookSound, 1u);
  ASSERT_EQ(CallsOf(sym::PlaySoundPreset).size(), 1u);
  EXPECT_EQ(CallsOf(sym::PlaySoundPreset)[0].r[0], 7u);
  EXPECT_EQ(CallsOf(sym::PlaySoundPreset)[0].r[1], 255u);
  EXPECT_TRUE(CallsOf(sym::SendChannelTriple).empty());

  channel_ = 0x103;
  Call(sym::PressHookSound, 0u);
  ASSERT_EQ(CallsOf(sym::SendChannelTriple).size(), 1u);
  const xrt::testkit::RecordedCall sent = CallsOf(sym::SendChannelTriple)[0];
  const auto& r = sent.r;
  // The channel answer 0x103 goes on as 3, without its 0x100 bit.
  EXPECT_EQ(r[0], 3u);
  EXPECT_EQ(r[1], 64u);
  EXPECT_EQ(r[2], 95u);
  EXPECT_EQ(r[3], 255u);

  // The press counter's installer names this sound.
  Call(sym::InstallPressHookSound);
  EXPECT_EQ(WordAt(sym::PressHandler), Addr(sym::PressHookSound));
}

struct SequenceBuildRow {
  const BuildDescriptor* build;
  bool checks_stored_data;  // the decimal-digit rankings' own check in state 3
};

const SequenceBuildRow kSequenceBuilds[] = {
    {&kSelaRuzareraBuild, false},  {&kSelaNormalBuild, true},    {&kTamoRuzareraBuild, false},
    {&kTamoNormalBuild, false},    {&kAmbrelRuzareraBuild, true}, {&kAmbrelNormalBuild, true},
    {&kVostikRuzareraBuild, false}, {&kVostikNormalBuild, false},
};

class PageSequenceBuildTest : public PageSequenceTest, public ::testing::WithParamInterface<SequenceBuildRow> {
 protected:
  PageSequenceBuildTest() : PageSequenceTest(*GetParam().build) {}
};

// Every library runs the sequence. Those with decimal-digit rankings check
// their save image with their stored-data check, handed the sequence's
// block, and go on to the text page once it answers 0; the others read the
// image's header themselves.
TEST_P(PageSequenceBuildTest, StateThreeRunsTheLibrarysOwnImageCheck) {
  const bool stored = GetParam().checks_stored_data;
  EXPECT_NE(ThisImage().RoutineOf(sym::RunPageSequence), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::SyncSaveImageStep) == &xrt::kit::Entry<&RunStoredDataCheck, &ThisImage>),
            stored);
  for (const CodeSymbol routine : {sym::InitPageSequence, sym::ReleasePageSequence, sym::PressHookSound,
                                   sym::ResetPressHook, sym::InitTextPage, sym::RunTextPage}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }

  // The stub answers 1, 1 and then 0, so the stored-data check takes three frames. The other
  // branch also needs three, two for the tag and one for the load, which is why the shared loop
  // below can expect state 3 after two frames in both.
  uint32_t answers = 0;
  if (stored) {
    RegisterRoutine(ThisImage(), sym::RunStoredDataCheck, [&answers](PPCContext& ctx, uint8_t*) {
      ctx.r3 = ++answers < 3 ? 1 : 0;
    });
  }
  RunToImageCheck(Image(kTag, 28));
  for (int frame = 0; frame < 2; ++frame) {
    Step();
    EXPECT_EQ(Field(kState), 3u) << frame;
  }
  if (stored) {
    Step();
    ASSERT_EQ(CallsOf(sym::RunStoredDataCheck).size(), 3u);
    EXPECT_EQ(CallsOf(sym::RunStoredDataCheck)[0].r[0], Block());
    EXPECT_TRUE(CallsOf(sym::ResetRecordTransfer).empty());
  } else {
    EXPECT_EQ(CallsOf(sym::ResetRecordTransfer).size(), 1u);
    Step();
  }
  EXPECT_EQ(Field(kState), 4u);
  EXPECT_EQ(WordAt(sym::PressHandler), Addr(sym::PressHookSound));
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, PageSequenceBuildTest, ::testing::ValuesIn(kSequenceBuilds),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
