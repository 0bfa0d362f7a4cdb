/*
 * Steps one hand-built effect entry through the nine fading sprite routines and checks what each
 * returns, draws and writes back. Set fills the entry, Step clears the sprite log, notes the tally
 * and calls the routine, and the accessors then read the results, so they describe the latest Step
 * only. A result of 1 means that the effect goes on, 0 that it has ended. The routines differ in
 * whether they step before or after drawing, and many of the cases sit right at those limits. A
 * second suite checks which libraries carry which routines.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// An effect entry and a sprite double that hands out fresh sprite records
// (none for the ids in `rejected_`) and keeps what each drawn sprite ends
// up with.
class FadingSpriteStepsTest : public ModuleTest {
 protected:
  // The defaulted comparison lets a whole step's sprites be checked, in drawing order, with one
  // EXPECT_EQ.
  struct Drawn {
    uint32_t id, header, colour;
    bool operator==(const Drawn&) const = default;
  };
  explicit FadingSpriteStepsTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      // The expected position and layer are the values put into the entry below, so each draw also
      // checks that the routine passes on the entry's own fields.
      const uint32_t id = static_cast<uint32_t>(c.r3);
      EXPECT_EQ(static_cast<int32_t>(c.r4), 0x300000);
      EXPECT_EQ(static_cast<int32_t>(c.r5), 0x500000);
      EXPECT_EQ(static_cast<int32_t>(c.r6), -3);
      if (rejected_.count(id)) {
        c.r3 = 0;
        return;
      }
      const uint32_t sprite = NewDrawCommand();
      // Keeps the record's address and not its contents, because the routine fills in header and
      // colour after this call has returned.
      sprites_.push_back({id, sprite});
      c.r3 = sprite;
    });
    entry_ = Alloc(64);
    Poke<int32_t>(entry_ + 12, 0x300000);
    Poke<int32_t>(entry_ + 16, 0x500000);
    Poke<int16_t>(entry_ + 28, -3);
    // The entry's own colour. Members A, C and D give it to their 0x174 sprite; the colours
    // expected of the others are fixed or made from the level.
    Poke<uint32_t>(entry_ + 32, 0x00C0FFEE);
  }
  // The fade level's offset depends on the build, while the other fields have the same place in
  // all of them. `top` ends up in the sprite header from bit 26 upwards, as the cases for members
  // E and F show.
  void Set(int32_t fade, int8_t main, int8_t delay, int8_t reload, int8_t fc1, int8_t fc2, uint16_t top = 0) {
    Poke<int16_t>(entry_ + Build().fading_sprite_fade_level, static_cast<int16_t>(fade));
    Poke<int8_t>(entry_ + 3, main);
    Poke<int8_t>(entry_ + 4, delay);
    Poke<int8_t>(entry_ + 5, reload);
    Poke<int8_t>(entry_ + 47, fc1);
    Poke<int8_t>(entry_ + 46, fc2);
    Poke<uint16_t>(entry_ + 42, top);
  }
  uint32_t Step(CodeSymbol member) {
    sprites_.clear();
    // Taken before the call, so that Counted gives this step's share however high the tally
    // already stands.
    tally_before_ = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
    return Call<uint32_t>(member, entry_);
  }
  std::vector<Drawn> Sprites() {
    std::vector<Drawn> out;
    // Read only now, after the step, when the headers and colours have their final values.
    for (auto [id, sprite] : sprites_) out.push_back({id, Peek<uint32_t>(sprite), Peek<uint32_t>(sprite + 48)});
    return out;
  }
  uint32_t Counted() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally) - tally_before_; }
  int32_t Fade() { return Peek<int16_t>(entry_ + Build().fading_sprite_fade_level); }
  int32_t Main() { return Peek<int8_t>(entry_ + 3); }
  int32_t Delay() { return Peek<int8_t>(entry_ + 4); }
  int32_t Frame1() { return Peek<int8_t>(entry_ + 47); }
  int32_t Frame2() { return Peek<int8_t>(entry_ + 46); }
  // The same value in all three colour bytes: 120 gives 0x787878.
  static uint32_t Grey(uint32_t v) { return v << 16 | v << 8 | v; }
  static uint32_t Glow(uint32_t alpha) { return 0x02210000 | alpha << 8; }
  static uint32_t Soft(uint32_t alpha) { return 0x02130000 | alpha << 8; }

  uint32_t entry_ = 0, tally_before_ = 0;
  std::set<uint32_t> rejected_;
  std::vector<std::pair<uint32_t, uint32_t>> sprites_;
};

TEST_F(FadingSpriteStepsTest, MemberAFadesInThenOut) {
  // Member A draws with the values it finds and steps them afterwards: the sprites show level 120
  // and main 3, while the entry is left with 126 and 2. A delay of 2 only counts down, so the
  // animation frames stay.
  Set(120, 3, 2, 5, 7, 9);
  EXPECT_EQ(Step(sym::FadingSpriteStepA), 1u);
  EXPECT_EQ(Sprites(), (std::vector<Drawn>{{0x145C + 7, Glow(120), 0},
                                           {0x147C + 9, Soft(120), Grey(120)},
                                           {0x174 + 3, Glow(64), 0x00C0FFEE}}));
  EXPECT_EQ(Counted(), 3u);
  EXPECT_EQ(Fade(), 126);
  EXPECT_EQ(Main(), 2);
  EXPECT_EQ(Delay(), 1);

  Set(130, -2, 0, 5, 63, 63);  // past 128 the level folds back; a negative main draws frame 0
  EXPECT_EQ(Step(sym::FadingSpriteStepA), 1u);
  // Above 128 the strength is 256 minus the level, here 256 - 130 = 126, so a level that keeps
  // rising brightens the sprite and then dims it.
  EXPECT_EQ(Sprites()[0].header, Glow(126));
  EXPECT_EQ(Sprites()[2], (Drawn{0x174, Glow(64), 0x00C0FFEE}));
  EXPECT_EQ(Delay(), 5);  // ran out: reloaded, both frames wrap at 64
  EXPECT_EQ(Frame1(), 0);
  EXPECT_EQ(Frame2(), 0);

  // 252 + 6 would be 258 and is held at 255. The delay was already 0, so an unchanged Frame1 shows
  // that the routine returns before its animation step.
  Set(252, -14, 0, 5, 1, 1);  // the level stops at 255; main reaches -15: the end, no delay step
  EXPECT_EQ(Step(sym::FadingSpriteStepA), 0u);
  EXPECT_EQ(Fade(), 255);
  EXPECT_EQ(Main(), -15);
  EXPECT_EQ(Delay(), 0);
  EXPECT_EQ(Frame1(), 1);
}

TEST_F(FadingSpriteStepsTest, MemberBWrapsItsFramesSooner) {
  // A delay of 0 moves the frames on this step. Frame 1 wraps at 32 and frame 2 at 16, half and a
  // quarter of member A's 64; the second case stops one short of both limits.
  Set(10, 3, 0, 2, 31, 15);
  EXPECT_EQ(Step(sym::FadingSpriteStepB), 1u);
  EXPECT_EQ(Frame1(), 0);
  EXPECT_EQ(Frame2(), 0);
  Set(10, 3, 0, 2, 30, 14);
  Step(sym::FadingSpriteStepB);
  EXPECT_EQ(Frame1(), 31);
  EXPECT_EQ(Frame2(), 15);
}

TEST_F(FadingSpriteStepsTest, MembersCAndDFadeOut) {
  // The level falls by 6 a step, after the drawing. The 0x174 sprite gets half the level, 50.
  // Member C halves it for the soft sprite as well, whereas member D gives that one the full 100.
  Set(100, 3, 0, 4, 63, 5);
  EXPECT_EQ(Step(sym::FadingSpriteStepC), 1u);
  EXPECT_EQ(Sprites(), (std::vector<Drawn>{{0x174 + 18, Glow(50), 0x00C0FFEE},
                                           {0x14AC + 63, Glow(100), 0},
                                           {0x148C + 5, Soft(50), Grey(100)}}));
  EXPECT_EQ(Fade(), 94);
  EXPECT_EQ(Main(), 4);
  EXPECT_EQ(Frame1(), 0);
  EXPECT_EQ(Frame2(), 6);

  Set(100, 47, 1, 4, 31, 15);  // main stays at its last frame
  EXPECT_EQ(Step(sym::FadingSpriteStepD), 1u);
  EXPECT_EQ(Sprites(), (std::vector<Drawn>{{0x174 + 47, Glow(50), 0x00C0FFEE},
                                           {0x145C + 31, Glow(100), 0},
                                           {0x147C + 15, Soft(100), Grey(100)}}));
  EXPECT_EQ(Main(), 47);

  for (CodeSymbol member : {sym::FadingSpriteStepC, sym::FadingSpriteStepD}) {
    // 5 - 6 is held at 0 and ends the effect, but the three sprites were drawn before the level
    // moved.
    Set(5, 3, 0, 4, 0, 0);  // draws once more, and ends
    EXPECT_EQ(Step(member), 0u);
    EXPECT_EQ(Sprites().size(), 3u);
    EXPECT_EQ(Fade(), 0);
  }
}

TEST_F(FadingSpriteStepsTest, MemberEStepsBeforeItDraws) {
  // Here the order is reversed: the level drops from 100 to 96 and main from 5 to 4 first, and the
  // sprites show the new values, with half the level, 48, on the first one.
  Set(100, 5, 0, 3, 0, 0, 1);
  EXPECT_EQ(Step(sym::FadingSpriteStepE), 1u);
  EXPECT_EQ(Fade(), 96);
  EXPECT_EQ(Main(), 4);
  EXPECT_EQ(Sprites(), (std::vector<Drawn>{{0x174 + 12, Glow(48), 0x00FF0080}, {0x174 + 4, Glow(96) | 1u << 26, 0}}));

  Set(100, 1, 0, 3, 0, 0);  // main runs out: no drawing
  EXPECT_EQ(Step(sym::FadingSpriteStepE), 0u);
  EXPECT_TRUE(Sprites().empty());
  // 3 - 4 runs out, and the routine returns at once, before the delay and before any drawing.
  Set(3, 5, 2, 3, 0, 0);  // the level runs out first: the delay is not touched
  EXPECT_EQ(Step(sym::FadingSpriteStepE), 0u);
  EXPECT_EQ(Fade(), 0);
  EXPECT_EQ(Delay(), 2);
  EXPECT_TRUE(Sprites().empty());
}

TEST_F(FadingSpriteStepsTest, MemberFCountsItsTwoFrames) {
  // Frame 2 is the fast counter and frame 1 the slow one: only when frame 2 wraps from 0 to 3 does
  // frame 1 lose a step. The level falls by 4 before the drawing, so 60 is drawn as 56 and,
  // halved, 28.
  Set(60, 2, 0, 3, 2, 1, 3);  // frame 2 steps down, main up
  EXPECT_EQ(Step(sym::FadingSpriteStepF), 1u);
  EXPECT_EQ(Frame2(), 0);
  EXPECT_EQ(Main(), 3);
  EXPECT_EQ(Sprites(), (std::vector<Drawn>{{0x180, Glow(28), 0x00800000}, {0x176, Glow(56) | 3u << 26, 0}}));
  Set(60, 2, 0, 3, 2, 0);  // frame 2 wraps to 3 and frame 1 steps down
  EXPECT_EQ(Step(sym::FadingSpriteStepF), 1u);
  EXPECT_EQ(Frame2(), 3);
  EXPECT_EQ(Frame1(), 1);
  EXPECT_EQ(Main(), 2);
  Set(60, 2, 0, 3, 0, 0);  // frame 1 below 0: the end, nothing drawn
  EXPECT_EQ(Step(sym::FadingSpriteStepF), 0u);
  EXPECT_TRUE(Sprites().empty());
}

TEST_F(FadingSpriteStepsTest, MemberGDrawsThenCountsDown) {
  // Member G mixes the two orders: the level is stepped first and drawn as 36, but main is drawn
  // as 1 and only then reaches 0, which ends the effect with its last sprite shown.
  Set(40, 1, 0, 3, 0, 0);
  EXPECT_EQ(Step(sym::FadingSpriteStepG), 0u);
  EXPECT_EQ(Sprites(), (std::vector<Drawn>{{0x174 + 1, 0x02230000 | 36u << 8, 0x00800000}}));
  EXPECT_EQ(Main(), 0);
  // A delay that has not run out holds main at 2.
  Set(40, 2, 1, 3, 0, 0);
  EXPECT_EQ(Step(sym::FadingSpriteStepG), 1u);
  EXPECT_EQ(Main(), 2);
  // 2 - 4 runs out before the drawing, so nothing is shown.
  Set(2, 2, 1, 3, 0, 0);
  EXPECT_EQ(Step(sym::FadingSpriteStepG), 0u);
  EXPECT_TRUE(Sprites().empty());
}

TEST_F(FadingSpriteStepsTest, MembersHAndICountDownWithoutFading) {
  const struct {
    CodeSymbol member;
    uint32_t colour_1, colour_2;
  } cases[] = {{sym::FadingSpriteStepH, 0x00080880, 0x00606080}, {sym::FadingSpriteStepI, 0x00801020, 0x00101050}};
  for (const auto& k : cases) {
    // The level only sets the strength, 200 and half of it, and is never stepped; main alone
    // decides when the effect ends.
    Set(200, 1, 0, 0, 0, 0);
    EXPECT_EQ(Step(k.member), 0u);  // main 1: both drawn, and the end
    EXPECT_EQ(Sprites(), (std::vector<Drawn>{{0x183 + 1, Glow(100), k.colour_1}, {0x174 + 1, Glow(200), k.colour_2}}));
    EXPECT_EQ(Main(), 0);
    EXPECT_EQ(Fade(), 200);
    Set(200, 4, 0, 0, 0, 0);
    EXPECT_EQ(Step(k.member), 1u);
    EXPECT_EQ(Main(), 3);
  }
}

TEST_F(FadingSpriteStepsTest, RejectedSpriteIsSkippedUncounted) {
  // Rejects the second of member A's three sprites. The 0 returned for it must be skipped without
  // a write or a count, while the third sprite and the entry's own steps go on as usual.
  rejected_ = {0x147C + 9};
  Set(120, 3, 2, 5, 7, 9);
  EXPECT_EQ(Step(sym::FadingSpriteStepA), 1u);
  EXPECT_EQ(Sprites().size(), 2u);
  EXPECT_EQ(Counted(), 2u);
  EXPECT_EQ(Main(), 2);
}

// ---- A row per library ------------------------------------------------------

class FadingSpriteStepLibraries : public FadingSpriteStepsTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FadingSpriteStepLibraries() : FadingSpriteStepsTest(*GetParam()) {}
};

TEST_P(FadingSpriteStepLibraries, CarriersAndTheirFadeLevel) {
  const std::string library = GetParam()->library;
  const bool common = GetParam() == &kSelaNormalBuild;
  const bool ambrel = library.find("ambrel") != std::string::npos;
  for (CodeSymbol member : {sym::FadingSpriteStepA, sym::FadingSpriteStepB, sym::FadingSpriteStepC,
                            sym::FadingSpriteStepD, sym::FadingSpriteStepE, sym::FadingSpriteStepF,
                            sym::FadingSpriteStepG}) {
    // A library without the routine has no entry for it, so RoutineOf gives null.
    EXPECT_EQ(ThisImage().RoutineOf(member) != nullptr, common);
  }
  for (CodeSymbol member : {sym::FadingSpriteStepH, sym::FadingSpriteStepI}) {
    EXPECT_EQ(ThisImage().RoutineOf(member) != nullptr, common || ambrel);
  }
  // The remaining libraries have none of the nine routines, so there is nothing to step.
  if (!common && !ambrel) return;
  EXPECT_EQ(Build().fading_sprite_fade_level, ambrel ? 34u : 40u);
  Set(90, 3, 0, 0, 0, 0);
  Step(sym::FadingSpriteStepH);
  // The second sprite carries the full level, so 90 here shows that the routine reads it from the
  // same offset that Set wrote for this build.
  EXPECT_EQ(Sprites()[1].header, Glow(90));
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, FadingSpriteStepLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
