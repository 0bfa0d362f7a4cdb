// The dropping launcher: its set-up by game mode, the wait, fall, landing
// and settling, the sixteen launches, the hits and the death sequence, the
// bullet rings, the leave and the release.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/launcher_fixture.h"

namespace orvane::module {
namespace launcher_cases {

// Runs the launcher's routines by symbol on one object record and checks the words they leave,
// from set-up through wait, fall, landing, launches, hits and death or leave, to release. Init has
// to come first: it builds the work area that work_ then points to, and the helpers read their
// words through that pointer. Tests of a late stage either step Update up to it or poke the
// work-area words straight in. Loops over cases free the heaps and run Init anew, but the call log
// carries on until ClearCalls, so some checks compare counts. The last class repeats the ring,
// sprite and kill checks per library build.
constexpr int32_t kX = 100 * 0x10000, kY = 40 * 0x10000;
constexpr uint32_t kSpawnOption = 0x5A;

// Work-area words.
constexpr uint32_t kHeight = 12, kSettle = 16, kVSpeed = 20, kMotion = 24, kGround = 28, kWait = 32, kInvulnerable = 36,
                   kSide = 48, kLaunching = 56, kPoints = 60, kArmed = 828, kStrength = 884, kMaxStrength = 892,
                   kStep = 896, kMode = 904, kRingShots = 908, kColour = 916, kRemoval = 932, kRemovalCountdown = 936,
                   kKillerWord = 940, kKiller = 944, kKillerWords = 948, kTarget = 956, kDeathPhase = 960;

class DropLauncherTest : public LauncherTest {
 protected:
  // Init copies the position from words 32 and 36 and the option from word 164, so they must be in
  // the record before it runs. The build argument lets the parameterised class below reuse this
  // record with another library; plain tests take the default.
  explicit DropLauncherTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LauncherTest(build) {
    Poke<int32_t>(object_ + 32, kX);
    Poke<int32_t>(object_ + 36, kY);
    Poke<int32_t>(object_ + 100, 2);  // scroll layer 2: layer index 1
    Poke<uint32_t>(object_ + 164, kSpawnOption);
  }

  // The mode must be set before the call, because Init picks the strength, the invulnerability and
  // the routine in word 72 by it. The work area is looked up again each time: after FreeHeaps, an
  // address kept from an earlier case would be stale.
  void Init(uint32_t mode = 0) {
    SetMode(mode);
    Call(sym::DropLauncher_Init, object_);
    work_ = Work(object_);
  }
  // Reads signed, since heights, speeds and offsets can be negative; WorkWord is used for
  // addresses and colours.
  int32_t W(uint32_t offset) { return Int(work_ + offset); }
  uint32_t Target() { return WorkWord(kTarget); }
  // Word 8 of the target entry is zero while the launcher can't be hit. Init leaves it zero and
  // the landing frame sets it.
  bool Hittable() { return Peek<uint32_t>(Target() + 8) != 0; }
  void Update() { Call(sym::DropLauncher_Update, object_); }
  // Runs updates up to and including the landing frame.
  void Land() {
    // Init sets a wait of 272 and the fall then takes 47 updates, so 319 updates end on the frame
    // where the height reaches 0. Five more have to follow before the launcher has settled and is
    // armed.
    for (int f = 0; f < 272 + 47; ++f) Update();
  }
};

TEST_F(DropLauncherTest, InitTakesItsModesStrengthInvulnerabilityAndRingFire) {
  struct Case {
    uint32_t mode;
    int32_t strength, invulnerable;
    CodeSymbol alt;
    bool has_alt;
  };
  // Mode 2 has half as much strength again (5376 + 2688 = 8064) and puts the ring routine in word
  // 72. Mode 3 gets strength 0 and leaves word 72 untouched, so its alt entry only fills the field
  // and the 0xABCD poked in below is expected back.
  const Case cases[] = {{0, 5376, 1, sym::EmptyRoutineDropLauncher, true},
                        {1, 5376, 1, sym::EmptyRoutineDropLauncher, true},
                        {2, 8064, 160, sym::DropLauncher_RingFire, true},
                        {3, 0, 1, sym::EmptyRoutine, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    FreeHeaps();
    Poke<uint32_t>(object_ + 12, 0x99);  // the score link, kept
    Poke<uint32_t>(object_ + 72, 0xABCD);
    SetWord(sym::RandomSeed, kSeed);
    Init(k.mode);
    ASSERT_NE(work_, 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::DropLauncher_Init));  // the work area's tag
    EXPECT_EQ(WorkWord(0), object_);
    EXPECT_EQ(W(4), kX);
    EXPECT_EQ(W(8), kY);
    EXPECT_EQ(W(928), 1);
    EXPECT_EQ(W(kStrength), k.strength);
    EXPECT_EQ(W(kMaxStrength), k.strength);
    EXPECT_EQ(W(kInvulnerable), k.invulnerable);
    EXPECT_EQ(W(kMode), static_cast<int32_t>(k.mode));
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), k.has_alt ? Addr(k.alt) : 0xABCDu);
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0x99u);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 120);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::DropLauncher_Update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::DropLauncher_Draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::DropLauncher_OnRelease));
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::DropLauncher_AnimEvent));
    EXPECT_EQ(W(kHeight), 320 * kPx);
    EXPECT_EQ(W(kVSpeed), -4 * kPx);
    EXPECT_EQ(W(kWait), 272);
    EXPECT_EQ(W(52), static_cast<int32_t>(kSpawnOption));
    EXPECT_EQ(W(836), 16);
    // The host's generator starts from the same seed and is stepped once. Equal seeds afterwards
    // show that Init draws just one number, the starting side; another draw would shift every
    // later random value.
    HostSeed s{kSeed};
    EXPECT_EQ(W(kSide), static_cast<int32_t>(s.Next() & 1));
    EXPECT_EQ(Seed(), s.seed);
    // The points stand 8.75 pixels apart (0x8C000), from kY + 200 at point 0 to kY + 200 - 131.25
    // = kY + 68.75 at point 15. Their delays are 120 at point 0 and 120 - 8 * 15 = 0 at point 15,
    // so the last point launches first.
    for (uint32_t p = 0; p < 16; ++p) {
      const uint32_t point = kPoints + 48 * p;
      EXPECT_EQ(W(point), 1);
      EXPECT_EQ(W(point + 4), kX);
      EXPECT_EQ(W(point + 8), kY + 0xC80000 - static_cast<int32_t>(p) * 0x8C000);
      EXPECT_EQ(W(point + 12), 120 - 8 * static_cast<int32_t>(p));
    }
    // The hit target names the record and waits for the landing.
    const uint32_t entry = Target();
    EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::DropLauncher_OnHit));
    EXPECT_FALSE(Hittable());
    const uint32_t box = FirstBox(entry);
    EXPECT_EQ(Peek<int32_t>(box + 32), 48);
    EXPECT_EQ(Peek<int32_t>(box + 40), 160);
    EXPECT_EQ(Peek<int32_t>(box + 44), 0);
    EXPECT_EQ(Peek<uint32_t>(box + 56), 0x400000u);
    // The box holds the address of the work area's position words, W(4) and W(8), not a copy of
    // their values.
    EXPECT_EQ(Peek<uint32_t>(box + 60), work_ + 4);
  }
}

TEST_F(DropLauncherTest, InitWithoutAHitTargetLeavesAtOnce) {
  // With no target to be had, Init itself has to take the record out: no update routine is left,
  // the record heads the removal list, and word 112 is set without the 16-frame countdown of a
  // normal leave.
  hit_fails = true;
  Init();
  EXPECT_NE(Peek<uint32_t>(object_ + 112), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_EQ(WordAt(sym::RemovalList), object_);
}

TEST_F(DropLauncherTest, WaitsFallsLandsSettlesAndLaunchesItsSixteenDrones) {
  Init(0);
  // Leftover stack values would otherwise hide a start block that isn't fully written; the zero
  // words checked on each start below depend on this.
  DirtyStack();
  for (int f = 1; f <= 272; ++f) Update();
  EXPECT_EQ(W(kWait), 0);
  EXPECT_EQ(W(kHeight), 320 * kPx);
  for (int f = 1; f < 47; ++f) Update();
  EXPECT_GT(W(kHeight), 0);
  EXPECT_FALSE(Hittable());
  Update();  // the 47th falling frame
  EXPECT_EQ(W(kHeight), 0);
  // The speed grows from -4.0 to -9.875 (0x9E000) over 47 frames, on average an eighth of a pixel
  // a frame. At a steady eighth, 46 frames cover at most 184 + 135.125 = 319.125 pixels, just
  // short of 320, and 47 cover at least 323.125, so the height is cut to 0 on landing instead of
  // going below it.
  EXPECT_EQ(W(kVSpeed), -0x9E000);
  EXPECT_EQ(W(kMotion), 1);
  EXPECT_EQ(W(kGround), 1);
  EXPECT_EQ(W(kLaunching), 1);
  EXPECT_TRUE(Hittable());
  // Dust, then three and six pieces of debris, each with its smoke.
  EXPECT_EQ(effects.size(), 4u + 2 * (3 + 6));
  EXPECT_EQ(Peek<uint32_t>(effects[0] + 160), 0x004040FFu);
  EXPECT_EQ(Peek<uint32_t>(effects[0] + 148), 1u);
  EXPECT_EQ(Peek<uint32_t>(effects[1] + 148), 0u);
  EXPECT_EQ(Peek<uint32_t>(effects[3] + 112), 6u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest), 6u);
  ASSERT_EQ(starts.size(), 1u);  // point 15 at once

  // Five settling frames hold the fire and end armed, 19.375 pixels lower.
  for (int f = 1; f <= 5; ++f) {
    // Cleared before each update, so that the 1 read afterwards must have been written by this
    // very frame and not left over from the one before.
    SetWord(sym::Unit29_132Word, 0);
    Update();
    EXPECT_EQ(WordAt(sym::Unit29_132Word), 1u);
    EXPECT_EQ(W(kMotion), f < 5 ? 1 : 2);
  }
  EXPECT_EQ(W(kSettle), -0x136000);
  EXPECT_EQ(W(kArmed), 1);
  EXPECT_EQ(W(kInvulnerable), 0);  // cleared on the landing frame in mode 0

  // The longest delay is 120, at point 0, so 130 more updates are enough for the other fifteen
  // launches. The count is asserted before the loop because the loop indexes starts directly.
  for (int f = 0; f < 130; ++f) Update();
  ASSERT_EQ(starts.size(), 16u);
  for (uint32_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const Start& s = starts[i];
    // Launches run against the order of the points: start 0 comes from point 15 and carries 0 in
    // word 7, start 15 comes from point 0 and carries 15.
    const uint32_t k = 15 - i;
    EXPECT_EQ(s.type, 240u);
    EXPECT_EQ(s.x, kX);
    EXPECT_EQ(s.y, kY + 0xC80000 - static_cast<int32_t>(k) * 0x8C000);
    EXPECT_EQ(s.Word(3), 120u);
    EXPECT_EQ(s.Word(5), kSpawnOption);
    EXPECT_EQ(s.Word(6), 1u);
    EXPECT_EQ(s.Word(7), 15 - k);
    EXPECT_EQ(s.Word(8), 4u);
    EXPECT_EQ(s.Word(9), object_);
    // The words the block doesn't name go out as 0.
    for (uint32_t word : {0u, 1u, 2u, 10u}) EXPECT_EQ(s.Word(word), 0u) << word;
    // The sides alternate from the one drawn at Init.
    const int32_t direction = static_cast<int32_t>(s.Word(4));
    // Taking 16 off doesn't change the parity, so this is the side plus the launch index. An odd
    // sum expects a direction within 32 of 128, an even one within 32 of 384, which is half a turn
    // of 512 away.
    const bool odd = ((W(kSide) - 16 + static_cast<int32_t>(i)) & 1) != 0;
    EXPECT_TRUE(odd ? direction >= 96 && direction <= 160 : direction >= 352 && direction <= 416) << direction;
  }
  for (uint32_t p = 0; p < 16; ++p) EXPECT_EQ(W(kPoints + 48 * p), 0);
}

TEST_F(DropLauncherTest, HitsDoNothingWhileInvulnerableAndKillWithTheAttackersWords) {
  struct Case {
    const char* name;
    int32_t invulnerable, damage;
    uint32_t result;
    int32_t strength;
  };
  const Case cases[] = {{"invulnerable", 5, 9000, 1, 5376}, {"wounding", 0, 5375, 1, 1}, {"fatal", 0, 5376, 0, 0}};
  // The fatal row has to stay last, because the checks after the loop read the work area it
  // leaves. A result of 1 means the launcher lives on: 5376 - 5375 leaves 1, while 5376 takes it
  // to 0 and starts the death phase.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FreeHeaps();
    Init(0);
    Poke<int32_t>(work_ + kInvulnerable, k.invulnerable);
    SetWord(sym::Unit29_132Word, 1);
    EXPECT_EQ(Call<uint32_t>(sym::DropLauncher_OnHit, Hit(k.damage), 0u, object_), k.result);
    EXPECT_EQ(W(kStrength), k.strength);
    EXPECT_EQ(W(kDeathPhase), k.result == 0 ? 1 : 0);
    EXPECT_EQ(W(kRemoval), k.result == 0 ? 1 : 0);
  }
  EXPECT_EQ(WordAt(sym::Unit29_132Word), 0u);
  EXPECT_EQ(WorkWord(kKillerWord), 0x21u);
  EXPECT_EQ(WorkWord(kKiller), attacker);
  EXPECT_EQ(WorkWord(kKillerWords), 0x1000u + 164);
  EXPECT_EQ(WorkWord(kKillerWords + 4), 0x1000u + 176);
  const auto scores = CallsOf(sym::AwardKillScore);
  // The log isn't emptied between the rows, so a single entry shows that neither the blocked nor
  // the wounding hit gave a score.
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].r[2], 6810u);
  // A dead launcher takes no more hits.
  EXPECT_EQ(Call<uint32_t>(sym::DropLauncher_OnHit, Hit(1), 0u, object_), 1u);
}

TEST_F(DropLauncherTest, TheBulletRequestGoesThroughTheChainOnlyForAChainKillInMode1) {
  struct Case {
    uint32_t mode;
    bool attacker;
    bool chain;
  };
  for (const Case& k : {Case{1, true, true}, Case{1, false, false}, Case{0, true, false}}) {
    SCOPED_TRACE(k.mode);
    FreeHeaps();
    Init(k.mode);
    Poke<int32_t>(work_ + kInvulnerable, 0);
    // Counted just before the hit, since the log still holds the calls of the earlier rows. Row
    // two lacks the attacker and row three lacks mode 1, so each condition is shown to matter by
    // itself.
    const size_t requests = CallsOf(sym::SetRequestWord).size(), applies = CallsOf(sym::ApplyRequestWord).size();
    Call<uint32_t>(sym::DropLauncher_OnHit, Hit(9000, k.attacker), 0u, object_);
    EXPECT_EQ(CallsOf(sym::SetRequestWord).size() - requests, k.chain ? 1u : 0u);
    if (k.chain) {
      EXPECT_EQ(CallsOf(sym::SetRequestWord).back().r[0], 32u);
      EXPECT_EQ(CallsOf(sym::SetRequestWord).back().r[3], 0x1000u + 176);
    }
    // Without a bullet manager the plain request is skipped.
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size(), applies);
  }
}

TEST_F(DropLauncherTest, TheDeathSequencePausesThenRunsItsBlastsToTheWreck) {
  struct Case {
    uint32_t mode;
    bool chain_kill;
    size_t blasts;
  };
  // A chain kill in mode 1 still goes through all 31 steps and their target links, but spawns no
  // blasts; in the other two rows 5 of the steps spawn one.
  for (const Case& k : {Case{0, true, 5}, Case{1, false, 5}, Case{1, true, 0}}) {
    SCOPED_TRACE(k.mode);
    FreeHeaps();
    Init(k.mode);
    Poke<int32_t>(work_ + kInvulnerable, 0);
    Poke<uint32_t>(attacker + 20, k.chain_kill ? 0x21 : 0);
    Call<uint32_t>(sym::DropLauncher_OnHit, Hit(9000), 0u, object_);
    // Every blast step waits the delay its table row gives: 0 here.
    const size_t effects_before = CallsOf(sym::SpawnEffect).size();
    const size_t links_before = CallsOf(sym::SetObjectTarget).size();
    int frames = 0;
    // The bound of 200 keeps a sequence that never reaches phase 4 from hanging the test; the
    // expected length is 64.
    while (W(kDeathPhase) != 4 && frames < 200) {
      Update();
      ++frames;
      if (frames == 33) {
        EXPECT_EQ(W(kDeathPhase), 3);
      }
    }
    // The pause of 33 frames, then one step a frame.
    EXPECT_EQ(frames, 33 + 31);
    EXPECT_EQ(W(kStep), 31);
    EXPECT_EQ(W(kGround), 2);
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size() - links_before, 31u);
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size() - effects_before, k.blasts);
    EXPECT_EQ(CallsOf(sym::SpawnLayerSprite).size(), 1u);
    ClearCalls();
  }
}

TEST_F(DropLauncherTest, ItLeavesOnceScrolledToMinus256AndIsRemoved16FramesLater) {
  // The limit is inclusive: with 320 pixels added, the first value lies one unit (1/65536 pixel)
  // above -256 and stays, the second lies exactly on it and leaves.
  for (const int32_t y : {-256 * kPx - 320 * kPx + 1, -256 * kPx - 320 * kPx}) {
    SCOPED_TRACE(y);
    FreeHeaps();
    Poke<int32_t>(object_ + 36, y);
    Init(0);
    SetWord(sym::Unit29_132Word, 1);
    Update();
    const bool leaving = y + 320 * kPx <= -256 * kPx;
    EXPECT_EQ(W(kRemoval), leaving ? 2 : 0);
    if (!leaving) continue;
    EXPECT_EQ(W(kRemovalCountdown), 16);
    EXPECT_EQ(WordAt(sym::Unit29_132Word), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
    for (int f = 1; f <= 16; ++f) {
      // Checked before each update, so word 112 must still be clear after 15 of them and be set by
      // the 16th.
      EXPECT_EQ(Peek<uint32_t>(object_ + 112), 0u) << f;
      Update();
    }
    EXPECT_NE(Peek<uint32_t>(object_ + 112), 0u);
  }
}

TEST_F(DropLauncherTest, AHitFlashFlashesEverySecondFrameAndArmsARing) {
  Init(2);
  Land();
  for (int f = 0; f < 5; ++f) Update();
  struct Frame {
    int32_t invulnerable;
    uint32_t colour;
    int32_t ring_shots;
  };
  // The first hit frame (old count 0) shows nothing; the second flashes,
  // in the body colour while the launcher can't be hurt.
  const Frame frames[] = {{0, 0x00947ED0, 0}, {0, 0x00FF3030, 3}, {0, 0x00947ED0, 0}, {9, 0x00947ED0, 3}};
  // The ring count follows the beat of the hits and not the colour: the fourth row is invulnerable
  // and keeps the body colour, yet still gets its 3 shots.
  for (const Frame& f : frames) {
    Poke<int32_t>(work_ + kInvulnerable, f.invulnerable);
    MarkHit(Target());
    Update();
    EXPECT_EQ(WorkWord(kColour), f.colour);
    EXPECT_EQ(W(kRingShots), f.ring_shots);
  }
}

TEST_F(DropLauncherTest, RingFireByPlayerState) {
  struct Case {
    uint8_t state;
    size_t direct, checked;  // bullets over two calls
  };
  for (const Case& k : {Case{1, 32, 0}, Case{0, 0, 16}}) {
    SCOPED_TRACE(static_cast<int>(k.state));
    FreeHeaps();
    ClearCalls();
    Init(2);
    SetPlayerState(k.state);
    Poke<uint32_t>(work_ + kArmed, 1);
    for (int call = 0; call < 2; ++call) {
      // Set back to 3 for each call, which must take off just one, however many bullets that call
      // makes.
      Poke<int32_t>(work_ + kRingShots, 3);
      Call(sym::DropLauncher_RingFire, object_);
      EXPECT_EQ(W(kRingShots), 2);
    }
    EXPECT_EQ(CallsOf(sym::AllocBullet).size(), k.direct);
    EXPECT_EQ(CallsOf(sym::CopyBulletTemplate).size(), k.direct);
    const auto checked = CallsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(checked.size(), k.checked);
    for (size_t i = 0; i < checked.size(); ++i) {
      EXPECT_EQ(checked[i].r[1], 46u);
      EXPECT_EQ(static_cast<int32_t>(checked[i].r[4]), -25);
      EXPECT_EQ(checked[i].r[5] % 16, 0u);
      // The sixteen checked bullets of both calls together are spaced 32 apart, and 16 * 32 = 512
      // makes one full turn.
      EXPECT_EQ(checked[i].r[5] - checked[0].r[5], 32 * i);
    }
  }
}

TEST_F(DropLauncherTest, RingFireMakesNoBulletsWhileTheNoFireWordIsSet) {
  Init(2);
  SetPlayerState(1);
  SetWord(sym::NoFireTimer, 1);
  Poke<uint32_t>(work_ + kArmed, 1);
  Poke<int32_t>(work_ + kRingShots, 3);
  Call(sym::DropLauncher_RingFire, object_);
  EXPECT_EQ(CallsOf(sym::AllocBullet).size(), 0u);
  // The shot is spent although no bullet is made, so shots held back by the word don't pile up for
  // later.
  EXPECT_EQ(W(kRingShots), 2);
}

TEST_F(DropLauncherTest, ReleaseSwitchesTheTargetOffEvenWithAFullStack) {
  for (const uint32_t queued : {0u, 3000u}) {
    SCOPED_TRACE(queued);
    FreeHeaps();
    Init(0);
    SetWord(sym::HitRemovalCount, queued);
    // Init leaves the target off, so it is switched on here; otherwise the check after the release
    // would pass without the release doing anything. At 3000 queued the count must stay as it is
    // while the target still goes off.
    Poke<uint32_t>(Target() + 8, 1);
    Call(sym::DropLauncher_OnRelease, object_);
    EXPECT_FALSE(Hittable());
    EXPECT_EQ(WordAt(sym::HitRemovalCount), queued == 0 ? 1u : queued);
  }
}

TEST_F(DropLauncherTest, DrawShowsTheShadowWhileInTheAirAndTheBodyByGroundState) {
  Init(0);
  Call(sym::DropLauncher_Draw, object_);
  const auto shadow = DrawnWithIds(397, 23);
  ASSERT_EQ(shadow.size(), 1u);
  EXPECT_EQ(shadow[0].id, 397u);
  EXPECT_EQ(Colour(shadow[0]), 16u * 0x010101u);
  EXPECT_EQ(Header(shadow[0]), kEntryHeader | 0x02070000u);
  EXPECT_EQ(DrawnWithIds(11038, 1).size(), 16u);
  // In the air the body is drawn twice without its wreck parts.
  EXPECT_EQ(DrawnWithIds(1001, 2).size(), 0u);

  drawn_.clear();
  Poke<int32_t>(work_ + kHeight, 0);
  // Ground state 2 is what the death sequence leaves behind, so the wreck can be drawn here
  // without running a kill.
  Poke<int32_t>(work_ + kGround, 2);
  Call(sym::DropLauncher_Draw, object_);
  EXPECT_EQ(DrawnWithIds(397, 23).size(), 0u);
  EXPECT_EQ(DrawnWithIds(996, 5).size(), 0u);
  EXPECT_EQ(DrawnWithIds(1001, 2).size(), 4u);
}

// The base build and the third character's modules fire their rings by the
// player-state byte; the other libraries read no byte: their rings are made
// directly with the byte clear. The sprite ids are each library's own.
class DropLauncherBuildTest : public DropLauncherTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static in GoogleTest, so it can be called here although the parameter interface is
  // a later base and not yet constructed.
  DropLauncherBuildTest() : DropLauncherTest(*GetParam()) {}
  // Compares addresses, not contents, so the parameters have to point to the global descriptors
  // themselves; a copy of one would count as a library that doesn't read the byte.
  bool RingByByte() const {
    return GetParam() == &kSelaRuzareraBuild || GetParam() == &kAmbrelRuzareraBuild ||
           GetParam() == &kAmbrelNormalBuild;
  }
  // An armed launcher with one ring shot left, its bullets made straight:
  // the byte set where the library reads it.
  void ArmStraightRing() {
    Init(2);
    SetPlayerState(RingByByte() ? 1 : 0);
    Poke<uint32_t>(work_ + kArmed, 1);
    Poke<int32_t>(work_ + kRingShots, 1);
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& c, uint8_t*) {
      random_args.push_back(static_cast<uint32_t>(c.r3));
      c.r3 = 500;
    });
    // Hands out a fresh block while entries remain and 0 from then on. The counter may run below
    // zero: with 3 entries and 16 calls it ends at -13, which still counts as none left.
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      c.r3 = entries_left > 0 ? Alloc(64) : 0;
      --entries_left;
    });
  }
  std::vector<uint32_t> random_args;
  int entries_left = 1 << 20;  // the pool's entries
};

TEST_P(DropLauncherBuildTest, RingsAndSpritesFollowTheLibrary) {
  const bool by_byte = RingByByte();
  Init(2);
  SetPlayerState(0);
  Poke<uint32_t>(work_ + kArmed, 1);
  for (int call = 0; call < 2; ++call) {
    Poke<int32_t>(work_ + kRingShots, 3);
    Call(sym::DropLauncher_RingFire, object_);
  }
  EXPECT_EQ(CallsOf(sym::AllocBullet).size(), by_byte ? 0u : 32u);
  EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), by_byte ? 16u : 0u);

  Call(sym::DropLauncher_Draw, object_);
  const int32_t shift = LibrarySpriteShift(*GetParam());
  EXPECT_EQ(DrawnWithIds(static_cast<uint32_t>(11038 + shift), 1).size(), 16u);
}

TEST_P(DropLauncherBuildTest, TheKillKeepsTheLibrarysAttackerWords) {
  Init(0);
  Poke<int32_t>(work_ + kInvulnerable, 0);
  Poke<uint32_t>(object_ + 12, 0x31);
  Call<uint32_t>(sym::DropLauncher_OnHit, Hit(9000), 0u, object_);
  EXPECT_EQ(WorkWord(kKillerWords), 0x1000u + GetParam()->hit_source_words.b);
  EXPECT_EQ(WorkWord(kKillerWords + 4), 0x1000u + GetParam()->hit_source_words.c);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), WorkWord(kKillerWords));
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), WorkWord(kKillerWords + 4));

  // The death sequence's first blast takes the kill in the library's form
  // of the link.
  ClearCalls();
  // Emptied so that effects[0] is the first blast and not something made by the set-up or the
  // kill. The loop below stops at the first step taken.
  effects.clear();
  for (int frames = 0; W(kStep) == 0 && frames < 200; ++frames) Update();
  ASSERT_EQ(W(kStep), 1);
  ASSERT_EQ(effects.size(), 1u);
  ExpectKillLinks({{effects[0], 0x31, 0x21, attacker, WorkWord(kKillerWords), WorkWord(kKillerWords + 4)}});
}

// The straight ring: sixteen bullets 32 units apart from the drawn start,
// round the launcher shifted down by 224 pixels, their angles unmasked.
TEST_P(DropLauncherBuildTest, AStraightRingIsSixteenBulletsFromARandomStart) {
  ArmStraightRing();
  ClearCalls();
  Call(sym::DropLauncher_RingFire, object_);
  EXPECT_EQ(random_args, (std::vector<uint32_t>{511}));
  EXPECT_EQ(W(kRingShots), 0);
  const auto placed = CallsOf(sym::AllocBullet);
  ASSERT_EQ(placed.size(), 16u);
  for (uint32_t k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    // The start of 500 is chosen so that the ring wraps at once: bullet 1 has 532, which reads the
    // sine table at 20 but is passed on as 532. The second lookup is 128 units, a quarter turn,
    // ahead, and with factors of 384 and 192 the ring is twice as wide as it is high.
    const uint32_t t = 500 + 32 * k;
    EXPECT_EQ(placed[k].r[0], 46u);
    EXPECT_EQ(static_cast<int32_t>(placed[k].r[1]), kX + 384 * GameSine(t & 511));
    EXPECT_EQ(static_cast<int32_t>(placed[k].r[2]), kY + 192 * GameSine((t + 128) & 511) + 0xE00000);
    EXPECT_EQ(placed[k].r[3], 0u);
    EXPECT_EQ(placed[k].r[4], t);
  }
  const auto copies = CallsOf(sym::CopyBulletTemplate);
  ASSERT_EQ(copies.size(), 16u);
  EXPECT_EQ(Peek<uint32_t>(static_cast<uint32_t>(copies[0].r[1])), object_);
  EXPECT_EQ(Peek<uint16_t>(static_cast<uint32_t>(copies[0].r[1]) + 6), 0u);
  EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), 0u);

  // None left: nothing, not even a draw.
  Call(sym::DropLauncher_RingFire, object_);
  EXPECT_EQ(CallsOf(sym::AllocBullet).size(), 16u);
  EXPECT_EQ(random_args.size(), 1u);
}

TEST_P(DropLauncherBuildTest, AStraightRingUnarmedHeldOrOutOfEntries) {
  const struct {
    const char* name;
    uint32_t armed, no_fire;
    int entries;  // the pool's entries left
    size_t draws, allocs, filled;
    int32_t shots_left;
  } kRows[] = {
      {"not armed: nothing at all", 0, 0, 100, 0, 0, 0, 1},
      {"no-fire word: the shot and the draw are used up", 1, 1, 100, 1, 0, 0, 0},
      {"the pool runs full: only those bullets are skipped", 1, 0, 3, 1, 16, 3, 0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    FreeHeaps();
    random_args.clear();
    ArmStraightRing();
    Poke<uint32_t>(work_ + kArmed, row.armed);
    SetWord(sym::NoFireTimer, row.no_fire);
    // Set after ArmStraightRing, so its Init runs with the count the row before left and can't use
    // up this row's entries.
    entries_left = row.entries;
    ClearCalls();
    Call(sym::DropLauncher_RingFire, object_);
    EXPECT_EQ(random_args.size(), row.draws);
    EXPECT_EQ(W(kRingShots), row.shots_left);
    EXPECT_EQ(CallsOf(sym::AllocBullet).size(), row.allocs);
    size_t filled = 0;
    // Only copies with a destination count as filled, so the figure holds whether a bullet without
    // an entry skips the copy or makes it with 0.
    for (const auto& copy : CallsOf(sym::CopyBulletTemplate)) filled += copy.r[0] != 0 ? 1 : 0;
    EXPECT_EQ(filled, row.filled);
  }
  SetWord(sym::NoFireTimer, 0);
}

INSTANTIATE_TEST_SUITE_P(Libraries, DropLauncherBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace launcher_cases
}  // namespace orvane::module
