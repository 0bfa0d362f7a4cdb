// The shooter bullet kinds: the aim at a random live player (its candidate
// words, its seed step, the players it can pick), the aimed fan's, side
// stream's, pair drop's and signal pair's shots frame by frame, the template
// the pair drop hands on, and the library differences.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/bullet_kinds_b_fixture.h"

namespace orvane::module {
namespace shooter_bullets_test {

constexpr uint32_t kAngle = 0x155;  // what the angle double answers
constexpr uint32_t kNoPlayer = 256;

// A seed whose next step has `bit` as bit 0 of its upper half.
uint32_t SeedPicking(uint32_t bit) {
  uint32_t seed = 1;
  while (((NextSeed(seed) >> 16) & 1) != bit) ++seed;
  return seed;
}

class ShooterBulletsTest : public BulletKindsBTest {
 protected:
  static constexpr uint32_t kPlayerRecordSize = 1024;

  explicit ShooterBulletsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : BulletKindsBTest(build) {
    bullet_->angle = 40;
    bullet_->vx = 0x1000;
    bullet_->vy = 0x3000;
    bullet_->sprite = 500;
    for (uint32_t k = 0; k < 2; ++k) {
      players_[k] = Alloc(kPlayerRecordSize);
      Poke<uint8_t>(players_[k] + 1, static_cast<uint8_t>(k));
      SetPosition(k, 0x100000 * (k + 1), 0x200000 * (k + 1));
    }
    // The live-player iterator offers the records of `live_` in order.
    RegisterRoutine(ThisImage(), sym::RunCallbackSlotD, [this](PPCContext& c, uint8_t* base) {
      GuestContext inner{c, base, ThisImage()};
      const auto routine = static_cast<uint32_t>(c.r4);
      const auto argument = static_cast<uint32_t>(c.r5);
      for (const uint32_t record : live_) inner.Call(routine, record, argument);
    });
    RegisterRoutine(ThisImage(), sym::AngleStep, [](PPCContext& c, uint8_t*) { c.r3 = kAngle; });
    // The fan member takes nine arguments (the last on the stack); the basic
    // member's seventh is its template.
    for (const CodeSymbol s : {sym::FireEnemyBullet, sym::FireEnemyBulletChecked, sym::FireEnemyBulletBasic}) {
      const bool fan = Addr(s) == Addr(sym::FireEnemyBullet);
      const bool templated = Addr(s) == Addr(sym::FireEnemyBulletBasic);
      RegisterRoutine(ThisImage(), s, [this, s, fan, templated](PPCContext& c, uint8_t* base) {
        std::vector<uint32_t> args;
        for (const uint64_t r : {c.r3, c.r4, c.r5, c.r6, c.r7, c.r8, c.r9}) args.push_back(static_cast<uint32_t>(r));
        if (fan) {
          args.push_back(static_cast<uint32_t>(c.r10));
          args.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r1) + 84));
        }
        if (templated) {
          std::array<uint8_t, 72> copy{};
          std::memcpy(copy.data(), base + static_cast<uint32_t>(c.r9), copy.size());
          templates_.push_back(copy);
        }
        fired_.push_back({Addr(s), args});
        frames_.push_back(update_);
      });
    }
  }

  // The player's aim point where the library keeps it: in the record, or
  // in its current sub-entry.
  void SetPosition(uint32_t k, int32_t x, int32_t y) {
    const PlayerBlock record(players_[k]);
    record.x() = x;
    record.y() = y;
    for (uint32_t entry = 0; entry < 2; ++entry) {
      record.sub_entry_x(entry) = x + 0x10000 * static_cast<int32_t>(entry + 1);
      record.sub_entry_y(entry) = y + 0x10000 * static_cast<int32_t>(entry + 1);
    }
  }
  uint32_t Aim(int32_t x, int32_t y) { return Call<uint32_t>(sym::AimAtRandomPlayer, bullet_.address(), x, y); }

  // Runs `updates` updates (numbered from 1 in frames_).
  void RunUpdates(CodeSymbol update, int updates) {
    for (int n = 0; n < updates; ++n) {
      ++update_;
      EXPECT_EQ(Run(update), 1u);
    }
  }
  // The updates on which the shooter fired, once per update.
  std::vector<int> ShotUpdates() {
    std::vector<int> updates = frames_;
    updates.erase(std::unique(updates.begin(), updates.end()), updates.end());
    return updates;
  }
  void SetKindWords(int32_t countdown, int32_t reload, int32_t word_76) {
    Words()->word_68 = countdown;
    Words()->word_72 = reload;
    Words()->word_76 = word_76;
  }
  // Where the bullet had moved to on the update of shot k, from its start
  // at (16, 32) with velocity (1/16, 3/16).
  uint32_t ShotX(size_t k) const { return U(0x100000 + frames_[k] * 0x1000); }
  uint32_t ShotY(size_t k) const { return U(0x200000 + frames_[k] * 0x3000); }
  int32_t X() { return bullet_->x.get(); }
  int32_t Y() { return bullet_->y.get(); }
  static uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
  static int32_t TemplateWord(const std::array<uint8_t, 72>& t, uint32_t offset) {
    return static_cast<int32_t>(uint32_t{t[offset]} << 24 | uint32_t{t[offset + 1]} << 16 |
                                uint32_t{t[offset + 2]} << 8 | t[offset + 3]);
  }

  uint32_t players_[2] = {};
  std::vector<uint32_t> live_;
  std::vector<std::array<uint8_t, 72>> templates_;
  std::vector<int> frames_;  // the update each shot came on
  int update_ = 0;
};

// --- Aiming at a random live player ------------------------------------------

TEST_F(ShooterBulletsTest, AimPicksALivePlayerByTheSeedsBit) {
  struct Row {
    const char* what;
    std::vector<uint32_t> live;  // player numbers
    uint32_t bit;
    int target;                  // player aimed at, -1 none
  };
  const std::vector<Row> rows = {
      {"nobody, bit 0", {}, 0, -1},
      {"nobody, bit 1", {}, 1, -1},
      {"player 0 alone, bit 0", {0}, 0, 0},
      {"player 0 alone, bit 1", {0}, 1, 0},
      {"player 1 alone, bit 0", {1}, 0, 1},
      {"player 1 alone, bit 1", {1}, 1, 1},
      {"both, bit 0", {0, 1}, 0, 0},
      {"both, bit 1", {0, 1}, 1, 1},
      {"both offered in the other order, bit 0", {1, 0}, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ClearCalls();
    live_.clear();
    for (const uint32_t k : row.live) live_.push_back(players_[k]);
    // What an earlier aim left is cleared first.
    for (uint32_t i = 0; i < 3; ++i) SetWord(sym::AimCandidates, 0xDEAD0000 + i, i);
    const uint32_t seed = SeedPicking(row.bit);
    SetWord(sym::RandomSeed, seed);

    EXPECT_EQ(Aim(0x50000, 0x60000), row.target < 0 ? kNoPlayer : kAngle);

    EXPECT_EQ(WordAt(sym::RandomSeed), NextSeed(seed));
    EXPECT_EQ(WordAt(sym::AimCandidates, 2), row.live.size());
    for (uint32_t k = 0; k < 2; ++k) {
      const bool live = std::find(row.live.begin(), row.live.end(), k) != row.live.end();
      EXPECT_EQ(WordAt(sym::AimCandidates, k), live ? players_[k] : 0u) << k;
    }
    const auto iterated = CallsOf(sym::RunCallbackSlotD);
    ASSERT_EQ(iterated.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(iterated[0].r[0]), game_block_);
    EXPECT_EQ(static_cast<uint32_t>(iterated[0].r[1]), Addr(sym::CollectAimCandidate));
    EXPECT_EQ(static_cast<uint32_t>(iterated[0].r[2]), bullet_.address());
    const auto angles = CallsOf(sym::AngleStep);
    if (row.target < 0) {
      EXPECT_TRUE(angles.empty());
      continue;
    }
    ASSERT_EQ(angles.size(), 1u);
    const auto t = static_cast<uint32_t>(row.target);
    EXPECT_EQ(static_cast<uint32_t>(angles[0].r[0]), 0x100000 * (t + 1));
    EXPECT_EQ(static_cast<uint32_t>(angles[0].r[1]), 0x200000 * (t + 1));
    EXPECT_EQ(static_cast<uint32_t>(angles[0].r[2]), 0x50000u);
    EXPECT_EQ(static_cast<uint32_t>(angles[0].r[3]), 0x60000u);
  }
}

// A record whose player number has no slot is counted but never stored
// past the two slots; with no record in either slot the aim finds nobody.
TEST_F(ShooterBulletsTest, AimStoresOnlyPlayersZeroAndOne) {
  struct Row {
    int8_t number;
    uint32_t bit;
  };
  for (const Row& row : std::vector<Row>{{2, 0}, {2, 1}, {-1, 0}, {127, 1}}) {
    SCOPED_TRACE(testing::Message() << int{row.number} << " bit " << row.bit);
    ClearCalls();
    const uint32_t stray = Alloc(kPlayerRecordSize);
    Poke<uint8_t>(stray + 1, static_cast<uint8_t>(row.number));
    SetWord(sym::TrailFadeBase, 0x5A5A5A5A);  // the word before the slots
    live_ = {stray};
    SetWord(sym::RandomSeed, SeedPicking(row.bit));

    EXPECT_EQ(Aim(0, 0), kNoPlayer);
    EXPECT_EQ(WordAt(sym::AimCandidates, 0), 0u);
    EXPECT_EQ(WordAt(sym::AimCandidates, 1), 0u);
    EXPECT_EQ(WordAt(sym::AimCandidates, 2), 1u);
    EXPECT_EQ(WordAt(sym::TrailFadeBase), 0x5A5A5A5Au);
    EXPECT_TRUE(CallsOf(sym::AngleStep).empty());
  }
}

// --- Aimed fan -----------------------------------------------------------------

TEST_F(ShooterBulletsTest, AimedFanFiresSevenFansThreeUpdatesApart) {
  SetFullFire(true);
  live_ = {players_[1]};
  SetKindWords(4, 2, 7);  // as its init leaves them
  bullet_->timer_reload = 1;
  const uint32_t seed = 77;
  SetWord(sym::RandomSeed, seed);

  RunUpdates(sym::AimedFanShooterUpdate, 30);

  EXPECT_EQ(ShotUpdates(), (std::vector<int>{5, 8, 11, 14, 17, 20, 23}));
  ASSERT_EQ(fired_.size(), 7u);
  for (size_t k = 0; k < fired_.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(fired_[k].routine, Addr(sym::FireEnemyBullet));
    EXPECT_EQ(fired_[k].args,
              (std::vector<uint32_t>{kOwner, 18, ShotX(k), ShotY(k), U(-32), kAngle, 3, 64, U(-4)}));
  }
  const auto angles = CallsOf(sym::AngleStep);
  ASSERT_EQ(angles.size(), 7u);
  EXPECT_EQ(static_cast<int32_t>(angles[0].r[2]), 0x100000 + 5 * 0x1000);
  EXPECT_EQ(static_cast<int32_t>(angles[0].r[3]), 0x200000 + 5 * 0x3000);

  // One seed step per fan, none once the fans are spent.
  uint32_t expected = seed;
  for (int k = 0; k < 7; ++k) expected = NextSeed(expected);
  EXPECT_EQ(WordAt(sym::RandomSeed), expected);
  EXPECT_EQ(Words()->word_76.get(), 0);
  EXPECT_EQ(Words()->word_68.get(), 2);  // the countdown stops where the last fan reloaded it
  EXPECT_EQ(CallsOf(sym::DrawPoolEntrySprite).size(), 30u);
  // Four frames, masked, one step every second update.
  EXPECT_EQ(bullet_->frame, (30 / 2) & 3);
}

// In reduced fire the base library's aimed fan fires no fan, yet it counts
// its fans down and aims (stepping the seed) all the same.
TEST_F(ShooterBulletsTest, AimedFanInReducedFireCountsItsFansDown) {
  SetFullFire(false);
  live_ = {players_[0], players_[1]};
  SetKindWords(0, 0, 3);
  SetWord(sym::RandomSeed, 5);

  RunUpdates(sym::AimedFanShooterUpdate, 5);

  EXPECT_TRUE(fired_.empty());
  EXPECT_EQ(CallsOf(sym::AngleStep).size(), 3u);
  EXPECT_EQ(WordAt(sym::RandomSeed), NextSeed(NextSeed(NextSeed(5))));
  EXPECT_EQ(Words()->word_76.get(), 0);
}

// With no live player the fan goes straight down.
TEST_F(ShooterBulletsTest, AimedFanWithNobodyLiveFiresDown) {
  SetFullFire(true);
  SetKindWords(0, 5, 1);
  RunUpdates(sym::AimedFanShooterUpdate, 1);
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_EQ(fired_[0].args[5], kNoPlayer);
}

// --- Side stream ---------------------------------------------------------------

TEST_F(ShooterBulletsTest, SideStreamFiresEverySecondUpdateEachFaster) {
  struct Row {
    const char* what;
    int32_t side;
    uint16_t angle;
    uint32_t direction;
  };
  const std::vector<Row> rows = {
      {"side 0 fires left", 0, 40, 16},
      {"a positive side fires left", 5, 40, 16},
      {"a negative side fires right", -1, 40, 64},
      {"left of direction 0 leaves the turn", 0, 0, 0xFFE8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fired_.clear();
    frames_.clear();
    update_ = 0;
    SetFullFire(true);
    SetKindWords(0, 1, -8);  // as its init leaves them
    bullet_->speed_step = row.side;
    bullet_->angle = row.angle;

    RunUpdates(sym::SideStreamShooterUpdate, 6);

    EXPECT_EQ(ShotUpdates(), (std::vector<int>{1, 3, 5}));
    ASSERT_EQ(fired_.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(fired_[k].routine, Addr(sym::FireEnemyBulletChecked));
      EXPECT_EQ(fired_[k].args[1], 30u);
      EXPECT_EQ(fired_[k].args[4], U(-8 + k));
      EXPECT_EQ(fired_[k].args[5], row.direction);
      EXPECT_EQ(fired_[k].args[6], 1u);
    }
    EXPECT_EQ(Words()->word_76.get(), -5);
    EXPECT_EQ(Words()->word_68.get(), 0);
  }
}

// Reduced fire: a shot only on every third frame and a little slower, the
// speed rising on every shot it would have fired.
TEST_F(ShooterBulletsTest, SideStreamInReducedFireKeepsItsSpeedRising) {
  struct Row {
    uint32_t frame;
    bool fires;
  };
  for (const Row& row : std::vector<Row>{{0, true}, {3, true}, {1, false}, {5, false}}) {
    SCOPED_TRACE(row.frame);
    fired_.clear();
    SetFullFire(false);
    SetWord(sym::StageFrameCounter, row.frame);
    SetKindWords(0, 1, 10);
    Run(sym::SideStreamShooterUpdate);
    ASSERT_EQ(fired_.size(), row.fires ? 1u : 0u);
    if (row.fires) {
      EXPECT_EQ(fired_[0].args[4], 5u);
    }
    EXPECT_EQ(Words()->word_76.get(), 11);
  }
}

TEST_F(ShooterBulletsTest, SideStreamDrawsItselfUnflippedWithAGlow) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "no sprite made" : "sprites made");
    drawn_.clear();
    refuse_sprites_ = refused;
    SetKindWords(5, 1, 0);
    bullet_->flags = 3;
    bullet_->frame = 2;
    bullet_->timer = 1;
    bullet_->layer = 200;
    const uint32_t flagged = Flagged();

    Run(sym::SideStreamShooterUpdate);

    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].id, 502u);
    EXPECT_EQ(drawn_[0].x, X());
    EXPECT_EQ(drawn_[0].y, Y());
    EXPECT_EQ(drawn_[0].layer, 200);
    EXPECT_EQ(drawn_[1].id, 45190u);
    EXPECT_EQ(drawn_[1].layer, 218);
    EXPECT_TRUE(CallsOf(sym::DrawPoolEntrySprite).empty());
    if (refused) {
      EXPECT_EQ(Flagged(), flagged);
      continue;
    }
    EXPECT_EQ(Peek<uint32_t>(drawn_[0].command), kHeader);  // no flip code
    EXPECT_EQ(Peek<uint32_t>(drawn_[1].command), kHeader | 0x0221FF00u);
    EXPECT_EQ(Flagged(), flagged + 1);
  }
}

// --- Pair drop -----------------------------------------------------------------

TEST_F(ShooterBulletsTest, PairDropDropsAPairOnEachCountdown) {
  SetKindWords(0, 3, 0);  // as its init leaves them in full fire
  bullet_->timer_reload = 0;
  bullet_->frame = -2;

  RunUpdates(sym::PairDropShooterUpdate, 10);

  EXPECT_EQ(ShotUpdates(), (std::vector<int>{1, 5, 9}));
  ASSERT_EQ(fired_.size(), 6u);
  for (size_t k = 0; k < fired_.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(fired_[k].routine, Addr(sym::FireEnemyBulletBasic));
    const std::vector<uint32_t> head(fired_[k].args.begin(), fired_[k].args.begin() + 6);
    EXPECT_EQ(head, (std::vector<uint32_t>{kOwner, 69, ShotX(k), ShotY(k), 0, 40}));
    // The pair's bullets differ in their first template word only.
    EXPECT_EQ(TemplateWord(templates_[k], 8), static_cast<int32_t>(k % 2));
  }
  EXPECT_EQ(Words()->word_68.get(), 2);
  // Capped at four frames: a negative frame counts up to 0 first.
  EXPECT_EQ(bullet_->frame, (10 - 2) % 4);
  EXPECT_EQ(CallsOf(sym::DrawPoolEntrySprite).size(), 10u);
}

// The pair drop sets only two of its template's words; the rest go out
// clear whatever the stack held.
TEST_F(ShooterBulletsTest, PairDropHandsOnAClearTemplate) {
  const auto sp = static_cast<uint32_t>(ctx().r1);
  for (uint32_t a = sp - 1024; a < sp; a += 4) Poke<uint32_t>(a, 0xABABABAB);
  SetKindWords(0, 3, 0);

  Run(sym::PairDropShooterUpdate);

  ASSERT_EQ(templates_.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(static_cast<uint32_t>(TemplateWord(templates_[k], 0)), 0u);
    EXPECT_EQ(TemplateWord(templates_[k], 4), 0);
    EXPECT_EQ(TemplateWord(templates_[k], 8), static_cast<int32_t>(k));
    for (uint32_t offset = 12; offset < 72; offset += 4) EXPECT_EQ(TemplateWord(templates_[k], offset), 0) << offset;
    EXPECT_EQ(fired_[k].args[6], fired_[0].args[6]);  // one block for both
  }
}

// --- Signal pair ---------------------------------------------------------------

TEST_F(ShooterBulletsTest, SignalPairFiresOnEveryFrameOfTheSignal) {
  struct Row {
    const char* what;
    bool full;  // the firing mode of the bullet's own game block
    int32_t speed;
    uint32_t directions[2];
  };
  const std::vector<Row> rows = {
      {"full fire", true, -46, {40 + 128, (40u - 128u) & 0xFFFF}},
      {"reduced fire", false, -48, {40 + 144, (40u - 144u) & 0xFFFF}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ClearCalls();
    fired_.clear();
    frames_.clear();
    update_ = 0;
    bullet_->x = 0x100000;
    bullet_->y = 0x200000;
    // The game block the firing-mode byte is read from is the bullet's own.
    const uint32_t own = Alloc(2048);
    GameBlock(own)->fire_anywhere = row.full ? 1 : 0;
    SetFullFire(!row.full);
    bullet_->game_block = own;

    const std::vector<uint32_t> signal = {0, 1, 7, 0xFFFFFFFF, 0, 2};
    for (const uint32_t word : signal) {
      SetWord(sym::BulletBurstSignal, word);
      RunUpdates(sym::SignalPairShooterUpdate, 1);
    }

    EXPECT_EQ(ShotUpdates(), (std::vector<int>{2, 3, 4, 6}));
    ASSERT_EQ(fired_.size(), 8u);
    for (size_t k = 0; k < fired_.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(fired_[k].routine, Addr(sym::FireEnemyBulletChecked));
      EXPECT_EQ(fired_[k].args, (std::vector<uint32_t>{kOwner, 17, ShotX(k), ShotY(k), U(row.speed),
                                                       row.directions[k % 2], 1}));
    }
    EXPECT_EQ(CallsOf(sym::DrawPoolEntrySprite).size(), signal.size());
  }
}

// --- Libraries -----------------------------------------------------------------

struct Library {
  const BuildDescriptor* build;
  uint32_t position;    // the player record's position words
  bool sub_entries;     // aims at the current sub-entry's position instead
  bool fan_by_mode;     // the aimed fan holds its fans back in reduced fire
  bool stream_by_rule;  // the side stream fires straight from the pool, as for a set byte
};
const std::vector<Library>& Libraries() {
  static const std::vector<Library> libraries = {
      {&kSelaRuzareraBuild, 64, false, true, false},  {&kSelaNormalBuild, 64, true, false, true},
      {&kTamoRuzareraBuild, 64, false, false, true},  {&kTamoNormalBuild, 64, false, false, true},
      {&kAmbrelRuzareraBuild, 84, false, false, true}, {&kAmbrelNormalBuild, 84, false, false, true},
      {&kVostikRuzareraBuild, 64, false, false, true}, {&kVostikNormalBuild, 64, false, false, true},
  };
  return libraries;
}

class ShooterBulletsBuildTest : public ShooterBulletsTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ShooterBulletsBuildTest() : ShooterBulletsTest(*GetParam()) {}
};

TEST_P(ShooterBulletsBuildTest, AimPositionFanGateAndVersionsFollowTheLibrary) {
  const Library& library = LibraryRow(Libraries(), GetParam());
  live_ = {players_[0]};
  const uint32_t record = players_[0];
  for (uint32_t offset = 60; offset < 92; offset += 4) Poke<uint32_t>(record + offset, 0x1000 + offset);
  Poke<uint32_t>(record + 312 + 220, 0x7000);
  Poke<uint32_t>(record + 312 + 224, 0x7004);
  Poke<uint32_t>(record + 832, 1);

  EXPECT_EQ(Aim(0, 0), kAngle);
  const auto angles = CallsOf(sym::AngleStep);
  ASSERT_EQ(angles.size(), 1u);
  const uint32_t x = library.sub_entries ? 0x7000 : 0x1000 + library.position;
  EXPECT_EQ(static_cast<uint32_t>(angles[0].r[0]), x);
  EXPECT_EQ(static_cast<uint32_t>(angles[0].r[1]), x + 4);

  // A sub-entry number past the player's two sub-entries names no aim point.
  Poke<uint32_t>(record + 832, 2);
  EXPECT_EQ(Aim(0, 0), library.sub_entries ? kNoPlayer : kAngle);

  // The aimed fan in reduced fire.
  SetFullFire(false);
  SetKindWords(0, 0, 1);
  Run(sym::AimedFanShooterUpdate);
  EXPECT_EQ(fired_.size(), library.fan_by_mode ? 0u : 1u);
  EXPECT_EQ(Words()->word_76.get(), 0);

  // The signal pair is everybody's (firing in full where the kinds do).
  EXPECT_NE(ThisImage().RoutineOf(sym::SignalPairShooterUpdate), nullptr);
  // The side stream is every library's. With the byte clear, low on the
  // screen and off the third frame, the base library holds the shot back;
  // the others take it from the pool with marker 1, the no-fire word their
  // only check.
  ASSERT_NE(ThisImage().RoutineOf(sym::SideStreamShooterUpdate), nullptr);
  fired_.clear();
  requested_.clear();
  SetFullFire(false);
  SetWord(sym::StageFrameCounter, 1);
  SetKindWords(0, 1, 10);
  bullet_->speed_step = 0;
  Run(sym::SideStreamShooterUpdate);
  EXPECT_EQ(Words()->word_76.get(), 11);
  EXPECT_TRUE(fired_.empty());
  if (library.stream_by_rule) {
    ASSERT_EQ(requested_.size(), 1u);
    EXPECT_EQ(requested_[0].kind, 30u);
    EXPECT_EQ(requested_[0].speed, 10);
    EXPECT_EQ(requested_[0].direction, U(bullet_->angle.get() - 24) & 0xFFFF);
    ASSERT_TRUE(requested_[0].copied);
    EXPECT_EQ(TemplateWord(requested_[0].copy, 0), static_cast<int32_t>(kOwner));
    EXPECT_EQ(Peek<uint16_t>(requested_[0].request + 16), 1u);
  } else {
    EXPECT_TRUE(requested_.empty());
  }
  // A marked bullet gets its overlay, between its own sprite and the glow,
  // in the library whose pool highlights them.
  drawn_.clear();
  bullet_->word_156 = 1;
  bullet_->word_188 = 27;
  Run(sym::SideStreamShooterUpdate);
  const bool overlay = GetParam() == &kSelaNormalBuild;
  ASSERT_EQ(drawn_.size(), overlay ? 3u : 2u);
  EXPECT_EQ(drawn_[1].id, overlay ? 399u : 45190u);
  // The pair drop is every library's: the others' is the common trail shooter.
  EXPECT_NE(ThisImage().RoutineOf(sym::PairDropShooterUpdate), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::CollectAimCandidate), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ShooterBulletsBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace shooter_bullets_test
}  // namespace orvane::module
