#include <gtest/gtest.h>

#include "generated/module/screens/screen_fade.h"
#include "generated/module/tests/composition_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kScreenSeed = 0x0BADF00D;

class CompositionScreenTest : public CompositionTest {
 protected:
  explicit CompositionScreenTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CompositionTest(build) {
    SetWord(sym::RandomSeed, kScreenSeed);
  }
  ScreenFade& Fade() { return *gp<ScreenFade>(Addr(sym::ScreenFadeWords)).get(); }
  void SetFade(int32_t level, uint32_t colour, uint32_t layer) {
    Fade().level = level;
    Fade().colour = colour;
    Fade().layer = layer;
  }
  // One frame of the screen's node, as the event list runs it.
  void Frame() {
    Call(gp<EventNode>(nodes_.node)->routine.get() == Addr(sym::CompositionStepB) ? sym::CompositionStepB
                                                                                  : sym::CompositionStepA,
         kKey);
  }
};

TEST_F(CompositionScreenTest, VariantASetsUpAWhiteScreenAndInstallsItsStep) {
  SetFade(1, 2, 3);
  const uint32_t block = NewScreen(sym::CompositionInitA);
  ASSERT_NE(block, 0u);
  const auto alloc = CallsOf(sym::AllocPhysicalBlock);
  ASSERT_EQ(alloc.size(), 1u);
  EXPECT_EQ(alloc[0].r[0], 17976u);
  EXPECT_EQ(alloc[0].r[1], 16u);
  // Cleared to its end, and not past it.
  EXPECT_EQ(Peek<uint32_t>(block + 4), 0u);
  EXPECT_EQ(Peek<uint32_t>(block + 17972), 0u);
  EXPECT_EQ(Peek<uint8_t>(block + 17976), kFill);

  EXPECT_EQ(State().white_level.get(), 255);
  EXPECT_EQ(State().pieces_mode.get(), 0u);
  EXPECT_EQ(Fade().level.get(), 255);
  EXPECT_EQ(Fade().colour.get(), 0xFFFFFFu);
  EXPECT_EQ(Fade().layer.get(), 0xF0u);

  // The shared set-up.
  EXPECT_EQ(Scene().spawn_interval.get(), 1);
  EXPECT_EQ(Scene().drift_factor.get(), 16);
  EXPECT_EQ(Scene().drift_push.get(), 48);
  EXPECT_EQ(Scene().drift[1].speed.get(), 8);
  EXPECT_EQ(Scene().drift[1].alpha_factor.get(), 144);
  EXPECT_EQ(Scene().drift[1].further.get(), 256);
  EXPECT_EQ(Scene().drift[0].heading.get(), 128u);
  // The rings in module data: the records in order, then the take and
  // give-back indices; the live counts in the block.
  const uint32_t particles = Addr(sym::CompositionParticleRing), trails = Addr(sym::CompositionTrailRing);
  EXPECT_EQ(Peek<uint32_t>(particles + 4 * 179), block + 176 + 179 * 80);
  EXPECT_EQ(Peek<uint32_t>(particles + 720), 0u);
  EXPECT_EQ(Peek<uint32_t>(particles + 724), 0u);
  EXPECT_EQ(Peek<uint32_t>(trails + 4 * 89), block + 14576 + 89 * 36);
  EXPECT_EQ(Peek<uint32_t>(block + 17816), 0u);
  uint32_t s = kScreenSeed;
  const uint32_t angle = NextDraw(s), step = NextDraw(s);
  EXPECT_EQ(WordAt(sym::RandomSeed), s);
  EXPECT_EQ(Scene().comet.mover.orbit_angle.get(), angle & 511);
  EXPECT_EQ(Scene().comet.mover.orbit_step.get(), static_cast<int16_t>((step & 3) + 3));

  EXPECT_EQ(Node().argument.get(), block);
  EXPECT_EQ(Node().end_argument.get(), block);
  EXPECT_EQ(Node().end_routine.get(), Addr(sym::FreeBlockIfSet));
  EXPECT_EQ(Node().routine.get(), Addr(sym::CompositionStepA));
  EXPECT_EQ(OtherNode().routine.get(), 0u);
}

TEST_F(CompositionScreenTest, VariantBFlushesTheChannelsClearsTheFadeAndKeepsItsPiecesAtRest) {
  SetFade(1, 2, 3);
  for (uint32_t i = 0; i < 10; ++i) SetWord(sym::CompositionClearedWords, 0x55, i);
  const uint32_t block = NewScreen(sym::CompositionInitB);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(State().variant_b_word.get(), 128u);
  EXPECT_EQ(State().pieces_mode.get(), 1u);
  for (const CompositionPiece& piece : Scene().pieces) {
    EXPECT_EQ(piece.x.get(), 0);
    EXPECT_EQ(piece.steps_left.get(), 64);
  }
  const auto channel = CallsOf(sym::SendChannelTripleNoWait);
  ASSERT_EQ(channel.size(), 1u);
  EXPECT_EQ(channel[0].r[0], 0u);
  std::vector<uint32_t> order;
  for (const auto& call : calls()) {
    if (call.address == Addr(sym::SendChannelTripleNoWait) || call.address == Addr(sym::HostChannelRequest64)) {
      order.push_back(call.address);
    }
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{Addr(sym::SendChannelTripleNoWait), Addr(sym::HostChannelRequest64)}));
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(WordAt(sym::CompositionClearedWords, i), 0u) << i;
  EXPECT_EQ(Fade().level.get(), 0);
  EXPECT_EQ(Fade().colour.get(), 0u);
  EXPECT_EQ(Fade().layer.get(), 0u);
  EXPECT_EQ(Node().argument.get(), block);
  EXPECT_EQ(Node().end_argument.get(), block);
  EXPECT_EQ(Node().end_routine.get(), Addr(sym::CompositionCleanupB));
  EXPECT_EQ(Node().routine.get(), Addr(sym::CompositionStepB));
}

// Without a block the screen is not built: its entry asks for its end with
// no routine, keeps its own routines and sets nothing up.
TEST_F(CompositionScreenTest, AFailedBlockInstallsNothingAndEndsTheEntry) {
  for (const CodeSymbol init : {sym::CompositionInitA, sym::CompositionInitB}) {
    Forget();
    Node().routine = 0x1234;
    SetFade(1, 2, 3);
    SetWord(sym::EventRequestCount, 0);
    fail_alloc_ = true;
    Call(init, kKey, 0u);
    EXPECT_EQ(Node().routine.get(), 0x1234u);
    EXPECT_EQ(Node().argument.get(), 0u);
    EXPECT_EQ(Node().end_routine.get(), 0u);
    ASSERT_EQ(Stops(), 1u);
    EXPECT_EQ(Stop(0).serial.get(), kKey);
    EXPECT_EQ(Stop(0).routine.get(), 0u);
    EXPECT_EQ(WordAt(sym::RandomSeed), kScreenSeed);
    EXPECT_EQ(Fade().level.get(), 1);
    EXPECT_TRUE(CallsOf(sym::SendChannelTripleNoWait).empty());
  }
}

TEST_F(CompositionScreenTest, AStepWithoutItsNodeOrBlockReturnsAtOnce) {
  NewScreen(sym::CompositionInitA);
  for (const CodeSymbol step : {sym::CompositionStepA, sym::CompositionStepB}) {
    Forget();
    SetFade(1, 2, 3);
    Call(step, 99u);  // no node of this id
    Node().argument = 0;
    Call(step, kKey);  // a node without a block
    Node().argument = block_;
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(Fade().level.get(), 1);
  }
}

// Variant A: white from 255 to 48 in 52 frames, the backdrop up in 64, the
// pieces 32 frames later while the emblem comes up in 64, a hold of 1,376
// frames and 128 frames of whitening; then its removal, queued once.
TEST_F(CompositionScreenTest, VariantARunsItsTimelineAndQueuesItsRemovalOnce) {
  NewScreen(sym::CompositionInitA);
  refuse_all_ = true;
  SetWord(sym::EventRequestCount, 0);

  Frame();
  EXPECT_EQ(Fade().level.get(), 251);
  EXPECT_EQ(Fade().colour.get(), 0xFFFFFFu);
  EXPECT_EQ(Fade().layer.get(), 0xF8u);
  EXPECT_TRUE(DrawnOf(1221).empty());  // no drift tiles at backdrop level 0
  EXPECT_TRUE(CallsOf(sym::RandomInt).empty());

  std::vector<int> changes;
  int particles_from = 0, pieces_from = 0, removal_at = 0;
  uint32_t state = 0;
  for (int frame = 2; frame <= 1800; ++frame) {
    Forget();
    Frame();
    if (State().state.get() != state) {
      state = State().state.get();
      changes.push_back(frame);
    }
    if (!particles_from && State().particles_on.get()) particles_from = frame;
    if (!pieces_from && State().pieces_running.get()) pieces_from = frame;
    if (!removal_at && Stops() != 0) removal_at = frame;
  }
  EXPECT_EQ(changes, (std::vector<int>{52, 116, 212, 1716}));
  EXPECT_EQ(particles_from, 52 + 24);
  EXPECT_EQ(pieces_from, 116 + 32);
  EXPECT_EQ(removal_at, 1716);
  ASSERT_EQ(Stops(), 1u);
  EXPECT_EQ(Stop(0).serial.get(), kKey);
  EXPECT_EQ(Stop(0).routine.get(), Addr(sym::FreeBlockIfSet));
  EXPECT_EQ(Stop(0).argument.get(), 0u);
  EXPECT_EQ(State().white_level.get(), 255);
  EXPECT_TRUE(CallsOf(sym::FreePhysicalBlock).empty());
}

TEST_F(CompositionScreenTest, TheBlockIsFreedOnlyWhenTheRemovalNamesOne) {
  Call(sym::FreeBlockIfSet, kKey, 0u);
  EXPECT_TRUE(CallsOf(sym::FreePhysicalBlock).empty());
  Call(sym::FreeBlockIfSet, kKey, 0x40001000u);
  const auto freed = CallsOf(sym::FreePhysicalBlock);
  ASSERT_EQ(freed.size(), 1u);
  EXPECT_EQ(freed[0].r[0], 0x40001000u);
}

TEST_F(CompositionScreenTest, VariantBFadesInOverThirtyTwoFramesAndFlashes) {
  NewScreen(sym::CompositionInitB);
  refuse_all_ = true;
  for (int frame = 1; frame < 32; ++frame) {
    Frame();
    ASSERT_EQ(State().state.get(), 0u) << frame;
  }
  EXPECT_EQ(State().emblem_level.get(), 248);
  EXPECT_EQ(State().pieces_running.get(), 1u);
  Frame();
  EXPECT_EQ(State().state.get(), 1u);
  EXPECT_EQ(State().emblem_level.get(), 255);
  EXPECT_EQ(State().backdrop_level.get(), 255);
  EXPECT_EQ(State().letter_flash.get(), 255 - 8);  // the frame's drawing lowers it
  EXPECT_EQ(Scene().comet.flash.get(), 255 - 8);
  EXPECT_EQ(Scene().comet.flash_countdown.get(), 255);
  // Variant B runs its particles from the first frame.
  EXPECT_GT(Scene().particle_count.get(), 0);
}

TEST_F(CompositionScreenTest, VariantBsRemovalFinishesTheProgressWhenItSawItUnfinished) {
  const struct {
    const char* name;
    uint8_t flag_during, flag_at_removal;
    uint8_t flag_after;
    uint32_t finished;
    uint32_t copy;
  } cases[] = {
      {"unfinished: finishes it", 0, 0, 1, 1, 0x0177},
      {"finished meanwhile: copies the flag", 0, 2, 2, 2, 0xEEEE},
      {"finished all along: only frees", 1, 1, 1, 0xDDDD, 0xEEEE},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Forget();
    const uint32_t block = NewScreen(sym::CompositionInitB);
    refuse_all_ = true;
    Progress().finishing = k.flag_during;
    Poke<uint8_t>(Addr(sym::ProgressRecord) + 13, 0x77);
    SetWord(sym::CompositionFinished, 0xDDDD);
    const uint32_t copy = Addr(sym::RecordExchangeBuffer) + 12;  // the head's mirror of the flag's word
    Poke<uint16_t>(copy, 0xEEEE);
    Frame();
    Progress().finishing = k.flag_at_removal;
    Forget();
    Call(sym::CompositionCleanupB, kKey, block);
    EXPECT_EQ(Progress().finishing, k.flag_after);
    EXPECT_EQ(WordAt(sym::CompositionFinished), k.finished);
    // The copy is the ranking's third category word, which the title start
    // also loads from the flag.
    EXPECT_EQ(WordAt(sym::RankingThirdCategory), k.finished);
    EXPECT_EQ(Peek<uint16_t>(copy), k.copy);
    // The flag is the record head's mark, which opens the ranking display's
    // highest column.
    EXPECT_EQ(Call<uint32_t>(sym::GetRecordHeadMark), k.flag_after);
    const auto freed = CallsOf(sym::FreePhysicalBlock);
    ASSERT_EQ(freed.size(), 1u);
    EXPECT_EQ(freed[0].r[0], block);
    refuse_all_ = false;
  }
}

// The libraries' blocks: their size, where the scene starts, whether the
// comet's fields are set up and flashed, and the hold counter of the third
// character's modules.
struct BlockRow {
  const BuildDescriptor* build;
  uint32_t size;
  uint32_t scene;
  bool comet_fields;
  bool hold_counter;
};
const std::vector<BlockRow> kBlockRows = {
    {&kSelaRuzareraBuild, 17976, 56, true, false},    {&kSelaNormalBuild, 17976, 56, true, false},
    {&kTamoRuzareraBuild, 17976, 56, true, false},    {&kTamoNormalBuild, 17976, 56, true, false},
    {&kAmbrelRuzareraBuild, 17988, 60, true, true},   {&kAmbrelNormalBuild, 17988, 60, true, true},
    {&kVostikRuzareraBuild, 17940, 56, false, false}, {&kVostikNormalBuild, 17940, 56, false, false},
};

class CompositionBlockTest : public CompositionScreenTest,
                             public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CompositionBlockTest() : CompositionScreenTest(*GetParam()) {}
};

TEST_P(CompositionBlockTest, LaysOutTheLibrarysBlock) {
  const BlockRow& row = LibraryRow(kBlockRows, GetParam());
  const uint32_t block = NewScreen(sym::CompositionInitA);
  EXPECT_EQ(CallsOf(sym::AllocPhysicalBlock)[0].r[0], row.size);
  EXPECT_EQ(Peek<uint8_t>(block + row.size), kFill);
  EXPECT_EQ(Screen().scene_address(), block + row.scene);
  EXPECT_EQ(Peek<uint32_t>(block + row.scene + 112 + 4), 1u);  // the spawn interval
  EXPECT_EQ(WordAt(sym::RandomSeed) != kScreenSeed, row.comet_fields);

  // The emblem's last step: the comet's first flash where the block has it.
  refuse_all_ = true;
  State().state = 2;
  State().countdown = 0;
  State().emblem_level = 252;
  Frame();
  EXPECT_EQ(State().state.get(), 3u);
  if (row.comet_fields) {
    EXPECT_EQ(Scene().comet.flash.get(), 255);
    EXPECT_EQ(Scene().comet.flash_countdown.get(), 256);
  }
  EXPECT_EQ(Peek<uint8_t>(block + row.size), kFill);

  // The hold: the third character's modules count their extra word to 128.
  const int32_t before = Peek<int32_t>(block + 56);
  for (int i = 0; i < 130; ++i) Frame();
  EXPECT_EQ(Peek<int32_t>(block + 56), row.hold_counter ? 128 : before);
}

INSTANTIATE_TEST_SUITE_P(Libraries, CompositionBlockTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
