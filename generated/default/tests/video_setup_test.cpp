/*
 * Runs the guest routines that create, fill in and destroy the video set-up, and checks the words
 * they leave in guest memory. The fixture's constructor seeds virtual tables, text literals and a
 * configuration template, and puts fakes behind the imports and the network wrappers. The fakes
 * hand display_ to the guest and record what they see in network_ and data_root_. A test calls a
 * routine by its symbol, then reads the live configuration by byte offset. Since several fakes
 * append to network_, the order of its entries is the order of the calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/graphics/frame_profiler.h"
#include "generated/default/graphics/video_setup.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

// The search fake returns this word for no match, and the replacement loop in the guest code has
// to stop on it.
constexpr uint32_t kNotFound = 0xFFFFFFFF;

struct Display {
  int32_t width;
  int32_t height;
  uint32_t widescreen;
};

class VideoSetupTest : public MainImageTest {
 protected:
  VideoSetupTest() {
    SeedTaskModel();
    SeedTable(sym::VideoSetup_vtable, {Addr(sym::VideoSetup_DeletingDestructor)});
    SeedTable(sym::FrameProfiler_vtable, {Addr(sym::FrameProfiler_DeletingDestructor)});
    // The fake writes a 64-bit zero through the pointer in r3, so the time read is the same in
    // each run.
    FakeImport("QueryPerformanceCounter", [this](PPCContext& ctx, uint8_t*) {
      Poke<int64_t>(static_cast<uint32_t>(ctx.r3), 0);
    });
    FakeImport("XGetVideoMode", [this](PPCContext& ctx, uint8_t*) {
      const auto record = static_cast<uint32_t>(ctx.r3);
      // These 48 bytes are 12 words. They must be checked before the writes below, which would
      // hide a record the caller had not cleared.
      for (uint32_t i = 0; i < 48; i += 4) {
        EXPECT_EQ(Peek<uint32_t>(record + i), 0u) << "the record is cleared first";
      }
      // Only the words at 0, 4 and 12 are filled in. The rest of the record keeps the zeros
      // checked above.
      Poke<int32_t>(record, display_.width);
      Poke<int32_t>(record + 4, display_.height);
      Poke<uint32_t>(record + 12, display_.widescreen);
    });
    // The start-up wrappers take one argument, the clean-up wrappers none.
    for (auto [symbol, takes_argument] : {std::pair{sym::NetStartup, true}, std::pair{sym::SocketStartup, true},
                                          std::pair{sym::SocketCleanup, false}, std::pair{sym::NetCleanup, false}}) {
      RegisterRoutine(ThisImage(), symbol, [this, symbol, takes_argument](PPCContext& ctx, uint8_t*) {
        // The argument is written in decimal, so an address expected in this log has to go through
        // std::to_string as well.
        const std::string argument = takes_argument ? std::to_string(uint32_t(ctx.r3)) : "";
        network_.push_back(ThisImage().NameAt(Addr(symbol)) + "(" + argument + ")");
      });
    }
    // The routine receives a string it must destroy, so the fake does the same. The text is read
    // out first because the release empties the string.
    RegisterRoutine(ThisImage(), sym::SetDataRootPath, [this](PPCContext& ctx, uint8_t*) {
      const auto copy = static_cast<uint32_t>(ctx.r3);
      data_root_ = ReadString(copy);
      GuestContext c = Guest();
      ReleaseString(c, gp<GuestString>(copy));
    });
    RegisterStringSearch();

    SetLiteral(sym::VariantNameText, "ORVN");
    SetLiteral(sym::DataRootFirstHalf, "game:/");
    SetLiteral(sym::DataRootSecondHalf, "media/");
    SetLiteral(sym::DataRootFromChar, "/");
    SetLiteral(sym::DataRootToChar, "\\");

    const uint32_t t = Addr(sym::VideoConfigTemplate);
    const uint32_t v = Addr(sym::VideoConfigLive);
    // The live strings sit at the same four offsets as the template's. They are made valid empty
    // strings before any guest code handles them.
    for (uint32_t offset : {0u, 28u, 88u, 116u}) MakeEmpty(gp<GuestString>(v + offset));
    CopyString(t, "first");
    CopyString(t + 28, "second");
    CopyString(t + 88, "third");
    CopyString(t + 116, "fourth");
    // The values 7, 1.5 and 2.5 differ from those RequestGivesModeAndFloats passes in, so a test
    // can tell whether a field came from the template or from a request.
    Poke<uint32_t>(t + 76, 7);
    Poke<float>(t + 80, 1.5f);
    Poke<float>(t + 84, 2.5f);
    Poke<uint8_t>(t + 72, 1);
  }

  // find(text, position, count) and replace(position, length, text, count)
  // of the guest library, for one-character replacements.
  void RegisterStringSearch() {
    // The text to find is built from a pointer and a count, so it needs no terminating zero. The
    // result is an index from the start of the string, not from the position in r5.
    RegisterRoutine(ThisImage(), sym::std_string_find_chars, [this](PPCContext& ctx, uint8_t*) {
      const std::string text = ReadString(uint32_t(ctx.r3));
      const std::string what(reinterpret_cast<char*>(base() + uint32_t(ctx.r4)), uint32_t(ctx.r6));
      const size_t at = text.find(what, uint32_t(ctx.r5));
      ctx.r3 = at == std::string::npos ? kNotFound : uint32_t(at);
    });
    RegisterRoutine(ThisImage(), sym::std_string_replace_chars, [this](PPCContext& ctx, uint8_t*) {
      // With one character replaced by one character the length stays the same, so the fake can
      // overwrite a single byte in place. Other lengths fail here instead of corrupting the
      // string.
      ASSERT_EQ(ctx.r5, 1u);
      ASSERT_EQ(ctx.r7, 1u);
      const uint32_t s = uint32_t(ctx.r3);
      const uint32_t text = TextOf(gp<GuestString>(s));
      Poke<uint8_t>(text + uint32_t(ctx.r4), Peek<uint8_t>(uint32_t(ctx.r6)));
    });
  }
  // One byte more than the text is copied, so the terminating zero goes with it and a shorter
  // literal can replace a longer one.
  void SetLiteral(DataSymbol symbol, const std::string& text) {
    std::memcpy(base() + Addr(symbol), text.c_str(), text.size() + 1);
  }
  // This copies the string record byte by byte, not its text. A text on the heap would then be
  // shared by both records, so the one from NewString must not be released.
  void CopyString(uint32_t at, const std::string& text) {
    std::memcpy(base() + at, base() + NewString(text), sizeof(GuestString));
  }
  uint32_t Live(uint32_t offset) { return Addr(sym::VideoConfigLive) + offset; }
  uint32_t SetupWord() { return Peek<uint32_t>(Addr(sym::VideoSetupPointer)); }
  // The profiler is not reached through the set-up object: its pointer is the word at offset 20 of
  // the statistics record.
  uint32_t ProfilerWord() { return Peek<uint32_t>(Addr(sym::FrameStatistics) + 20); }

  // The three words of a request end up at offsets 76, 80 and 84 of the live configuration.
  uint32_t Request(uint32_t mode, float first, float second) {
    const uint32_t request = Alloc(12);
    Poke<uint32_t>(request, mode);
    Poke<float>(request + 4, first);
    Poke<float>(request + 8, second);
    return request;
  }

  // The display fake reads this when it is called, so a test may change it between two calls.
  Display display_{1280, 720, 1};
  std::vector<std::string> network_;
  std::string data_root_;
};

TEST_F(VideoSetupTest, BackBufferFollowsTheDisplay) {
  struct Case {
    Display display;
    int32_t width, height;
  };
  // The flag matters as much as the size: 1920x1080 keeps its size with widescreen set but gives
  // 1920x960 without it. Widescreen 1024x768 is raised to 1280x720, and 640x480 without the flag
  // also gives 1920x960.
  for (const Case& test : {Case{{1280, 720, 1}, 1280, 720}, Case{{1920, 1080, 1}, 1920, 1080},
                           Case{{1024, 768, 1}, 1280, 720}, Case{{640, 480, 0}, 1920, 960},
                           Case{{1920, 1080, 0}, 1920, 960}}) {
    SCOPED_TRACE(std::to_string(test.display.width) + "x" + std::to_string(test.display.height));
    display_ = test.display;
    Call(sym::VideoSetup_Init, uint32_t{0});
    EXPECT_EQ(Peek<int32_t>(Live(64)), test.width);
    EXPECT_EQ(Peek<int32_t>(Live(68)), test.height);
    // The size the system reported is kept at 56 and 60, apart from the back buffer's at 64 and
    // 68. For the fourth case the configuration holds both 640x480 and 1920x960.
    EXPECT_EQ(Peek<int32_t>(Live(56)), test.display.width);
    EXPECT_EQ(Peek<int32_t>(Live(60)), test.display.height);
    EXPECT_EQ(Peek<uint8_t>(Live(73)), test.display.widescreen ? 1 : 0);
  }
}

TEST_F(VideoSetupTest, CopiesTheTemplateAndSetsTheVariantName) {
  Call(sym::CreateVideoSetup, uint32_t{0});
  EXPECT_EQ(ReadString(Live(0)), "first");
  EXPECT_EQ(ReadString(Live(28)), "second");
  EXPECT_EQ(ReadString(Live(116)), "fourth");
  // The template has "third" at this offset, so the variant name must be written after the
  // template is copied.
  EXPECT_EQ(ReadString(Live(88)), "ORVN");
  // The pointer leads into the string at offset 88, whose inline characters begin 4 bytes in. That
  // works for a text as short as "ORVN"; a text on the heap would have its address in that word
  // instead.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::VariantNamePointer)), Live(92));
  EXPECT_EQ(Peek<uint8_t>(Live(72)), 1);
  // With no request the template's mode word and floats stay.
  EXPECT_EQ(Peek<uint32_t>(Live(76)), 7u);
  EXPECT_EQ(Peek<float>(Live(80)), 1.5f);
  EXPECT_EQ(Peek<float>(Live(84)), 2.5f);
}

TEST_F(VideoSetupTest, RequestGivesModeAndFloats) {
  Call(sym::CreateVideoSetup, Request(1, 720.0f, 1.75f));
  EXPECT_EQ(Peek<uint32_t>(Live(76)), 1u);
  EXPECT_EQ(Peek<float>(Live(80)), 720.0f);
  EXPECT_EQ(Peek<float>(Live(84)), 1.75f);
}

TEST_F(VideoSetupTest, DataRootPathHasEveryCharacterReplaced) {
  struct Case {
    const char* from;
    const char* expected;
  };
  // The two halves join to "game:/media/". Replacing "/" changes indices 5 and 11, and replacing
  // "m" changes 2 and 6, so the search must go on after its first hit. "|" does not occur, and the
  // path passes unchanged.
  for (const Case& test : {Case{"/", "game:\\media\\"}, Case{"|", "game:/media/"},
                           Case{"m", "ga\\e:/\\edia/"}}) {
    SCOPED_TRACE(test.from);
    SetLiteral(sym::DataRootFromChar, test.from);
    Call(sym::VideoSetup_Init, uint32_t{0});
    EXPECT_EQ(data_root_, test.expected);
  }
}

TEST_F(VideoSetupTest, StartsTheNetworkBeforeReadingTheDisplay) {
  // This takes the place of the fixture's fake and logs into the same list as the network
  // wrappers, which makes the order between them visible.
  FakeImport("XGetVideoMode", [this](PPCContext&, uint8_t*) { network_.push_back("mode"); });
  Call(sym::VideoSetup_Init, uint32_t{0});
  const std::string block = std::to_string(Addr(sym::SocketStartupBlock));
  EXPECT_THAT(network_, ElementsAre("NetStartup(0)", "SocketStartup(" + block + ")", "mode"));
}

TEST_F(VideoSetupTest, CreationBuildsTheSetUpItsProfilerAndTopLayer) {
  Call(sym::CreateVideoSetup, uint32_t{0});
  const uint32_t setup = SetupWord();
  ASSERT_NE(setup, 0u);
  EXPECT_EQ(Peek<uint32_t>(setup), Addr(sym::VideoSetup_vtable));
  // The word at 12 is a pointer the set-up owns but starts without. The destruction test fills it
  // in.
  EXPECT_EQ(Peek<uint32_t>(setup + 12), 0u);
  const uint32_t group = Peek<uint32_t>(setup + 16);
  ASSERT_NE(group, 0u);
  EXPECT_EQ(Peek<uint32_t>(group), Addr(sym::TaskGroup_vtable));
  const uint32_t profiler = ProfilerWord();
  ASSERT_NE(profiler, 0u);
  EXPECT_EQ(Peek<uint32_t>(profiler), Addr(sym::FrameProfiler_vtable));
  EXPECT_EQ(Call<uint32_t>(sym::GetFrameProfiler), profiler);
  EXPECT_EQ(Call<uint32_t>(sym::GetVideoConfig), Addr(sym::VideoConfigLive));
  EXPECT_EQ(Call<uint32_t>(sym::GetStatisticsRecord), Addr(sym::FrameStatistics));

  Call(sym::CreateVideoSetup, uint32_t{0});
  EXPECT_EQ(SetupWord(), setup) << "a second creation keeps the singleton";
}

TEST_F(VideoSetupTest, FailedAllocationsLeaveZeroWords) {
  struct Case {
    uint32_t failing;  // 1: the set-up, 2: the profiler, 3: the top layer
    bool setup, profiler, group;
  };
  // The set-up is allocated first, then the profiler, then the top layer. When the first fails
  // there is no object to hold a group, so none appears, yet the profiler is still made.
  for (const Case& test : {Case{1, false, true, false}, Case{2, true, false, true},
                           Case{3, true, true, false}}) {
    SCOPED_TRACE(test.failing);
    // Without this the set-up from the case before would count as the singleton and nothing new
    // would be created. The profiler word is left alone on purpose of the second case: it is still
    // set from the first, so a failed allocation must write a zero there.
    Poke<uint32_t>(Addr(sym::VideoSetupPointer), 0);
    {
      // The braces end the failing allocator before the checks run.
      xrt::testkit::FailingAllocator fail(test.failing);
      Call(sym::CreateVideoSetup, uint32_t{0});
    }
    EXPECT_EQ(SetupWord() != 0, test.setup);
    EXPECT_EQ(ProfilerWord() != 0, test.profiler);
    // With a zero set-up word the read below would go to guest address 16.
    if (test.setup) {
      EXPECT_EQ(Peek<uint32_t>(SetupWord() + 16) != 0, test.group);
    }
    EXPECT_EQ(Peek<int32_t>(Live(64)), 1280) << "the configuration is filled in any case";
  }
}

TEST_F(VideoSetupTest, ProfilerIsHiddenWithoutTheSetUp) {
  // Initialisation alone makes a profiler but no set-up object. The getter then answers 0 although
  // the profiler's own word is set.
  Call(sym::VideoSetup_Init, uint32_t{0});
  EXPECT_NE(ProfilerWord(), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::GetFrameProfiler), 0u);
}

TEST_F(VideoSetupTest, DestructionReleasesWhatItOwnsThenStopsTheNetwork) {
  Call(sym::CreateVideoSetup, uint32_t{0});
  const uint32_t setup = SetupWord();
  const uint32_t group = Peek<uint32_t>(setup + 16);
  const uint32_t profiler = ProfilerWord();
  // The probe takes the place of the owned object. Its slot 0 must be called with 1 in r4, the
  // same flag that this test passes to delete the set-up itself.
  const uint32_t owned = NewProbe(1);
  OnSlot(owned, 0, [this](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r4, 1u);
    network_.push_back("owned");
  });
  Poke<uint32_t>(setup + 12, owned);
  // Creation has already logged the start-up calls, and only the calls made by the destruction are
  // of interest.
  network_.clear();

  Call(sym::VideoSetup_DeletingDestructor, setup, uint32_t{1});
  EXPECT_FALSE(IsLiveBlock(group));
  EXPECT_FALSE(IsLiveBlock(profiler));
  EXPECT_FALSE(IsLiveBlock(setup));
  EXPECT_EQ(ProfilerWord(), 0u);
  EXPECT_THAT(network_, ElementsAre("owned", "SocketCleanup()", "NetCleanup()"));
}

TEST_F(VideoSetupTest, TopLayerTasksJoinTheGroupOnlyOnceItExists) {
  const uint32_t early = NewProbe(3, sizeof(Task));
  // There is no set-up yet, so this task is dropped. It is not kept for later: the list is still
  // empty after creation.
  Call(sym::VideoSetup_AddTopLayerTask, early);
  Call(sym::CreateVideoSetup, uint32_t{0});
  // The list of parallel tasks starts 44 bytes into the group. Its head is at 16 and its tail link
  // at 20.
  const uint32_t parallel = Peek<uint32_t>(SetupWord() + 16) + 44;
  EXPECT_EQ(Peek<uint32_t>(parallel + 16), 0u);

  const uint32_t first = NewProbe(3, sizeof(Task));
  const uint32_t second = NewProbe(3, sizeof(Task));
  // A stale next word must be overwritten when the task is appended, or the list would run on past
  // its last task.
  Poke<uint32_t>(second + 4, 0xDEAD);
  Call(sym::VideoSetup_AddTopLayerTask, first);
  Call(sym::VideoSetup_AddTopLayerTask, second);
  EXPECT_EQ(Peek<uint32_t>(parallel + 16), first);
  EXPECT_EQ(Peek<uint32_t>(first + 4), second);
  EXPECT_EQ(Peek<uint32_t>(second + 4), 0u);
  // The tail link holds the address of the last task's next word, not of the task, so an append
  // can write there without walking the list.
  EXPECT_EQ(Peek<uint32_t>(parallel + 20), second + 4);
}

}  // namespace
}  // namespace orvane::main_image
