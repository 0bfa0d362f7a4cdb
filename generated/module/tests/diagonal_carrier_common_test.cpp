// The diagonal carrier's set-up and firing routines of the libraries other
// than the base one, a row per library: the init that never reads the
// player-state byte (the second character's own health values), the volleys
// taken from the bullet pool with their words, the no-fire word, a full
// pool and the dead carrier of the second character, and mode 0's pulse
// groups.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "generated/module/tests/diagonal_carrier_fixture.h"

namespace orvane::module::diagonal_carrier_tests {
namespace {

using namespace scripted_unit_tests;

std::vector<const BuildDescriptor*> CommonBuilds() {
  std::vector<const BuildDescriptor*> builds;
  for (const BuildDescriptor* b : AllBuilds()) {
    if (!IsBase(*b)) builds.push_back(b);
  }
  return builds;
}

class DiagonalCarrierCommonTest : public CarrierTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  DiagonalCarrierCommonTest() : CarrierTest(*GetParam()) {}
  const BuildDescriptor& B() const { return *GetParam(); }

  // The requests of the frame: every AllocBullet with what the carrier
  // wrote into the request it got.
  struct Request {
    uint32_t kind;
    int32_t x, y, speed;
    uint32_t angle;
    uint32_t bullet;
    uint8_t state;
    uint16_t words[7];  // +16 .. +28
  };
  std::vector<Request> Requests() {
    std::vector<Request> out;
    for (const Shot& s : ShotsOf(sym::AllocBullet)) {
      Request r{s.kind, s.x, s.y, s.speed, s.angle, s.bullet, 0, {}};
      if (s.bullet != 0) {
        r.state = Peek<uint8_t>(s.bullet);
        for (uint32_t k = 0; k < 7; ++k) r.words[k] = Peek<uint16_t>(s.bullet + 16 + 2 * k);
      }
      out.push_back(r);
    }
    return out;
  }
};

// The init takes the values of a set player-state byte with the byte clear,
// draws the pulse countdown inline (0 .. 16, times 3) and lays the work
// area out as the library does; the second character has health values of
// its own.
TEST_P(DiagonalCarrierCommonTest, InitNeverReadsThePlayerStateByte) {
  const struct {
    uint32_t mode;
    int32_t health_a, health_b, ambrel_a, ambrel_b, volleys, volley_reload, launch_reload, pulse_reload, mode0;
    bool random_pulse;
    CodeSymbol fire;
  } rows[] = {
      {0, 6912, 10496, 9984, 13568, 12, 4, 16, 2, 19, true, sym::DiagonalCarrierFireMode0},
      {1, 7680, 10496, 9728, 11008, 15, 4, 16, 12, 0, true, sym::DiagonalCarrierFireMode1},
      {2, 7936, 9728, 12032, 12288, 17, 6, 8, 24, 0, false, sym::DiagonalCarrierFireMode2},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + kSecond, 0);
    Spawn(r.mode, 0);
    EXPECT_EQ(Peek<uint32_t>(object_ + kWorkSize), dc::kSize + B().diagonal_carrier_shift);
    EXPECT_EQ(Peek<uint32_t>(object_ + kWorkTag), Addr(sym::DiagonalCarrierInit));
    const bool ambrel = IsAmbrel(B());
    EXPECT_EQ(GetS(dc::kHealthA), ambrel ? r.ambrel_a : r.health_a) << r.mode;
    EXPECT_EQ(GetS(dc::kHealthB), ambrel ? r.ambrel_b : r.health_b) << r.mode;
    EXPECT_EQ(GetS(dc::kSpawnA), GetS(dc::kHealthA)) << r.mode;
    EXPECT_EQ(GetS(dc::kSpawnB), GetS(dc::kHealthB)) << r.mode;
    EXPECT_EQ(GetS(dc::kVolleys), r.volleys) << r.mode;
    EXPECT_EQ(GetS(dc::kVolleyReload), r.volley_reload) << r.mode;
    EXPECT_EQ(GetS(dc::kLaunchReload), r.launch_reload) << r.mode;
    EXPECT_EQ(GetS(dc::kPulseReload), r.pulse_reload) << r.mode;
    EXPECT_EQ(GetS(dc::kMode0Words), r.mode0) << r.mode;
    EXPECT_EQ(GetS(dc::kMode0Words + 4), r.mode0) << r.mode;
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), Addr(r.fire)) << r.mode;

    uint32_t seed = kSeed;
    EXPECT_EQ(Get(dc::kAnimC + 8), InlineDraw(seed) & 15) << r.mode;
    const uint32_t pulse = r.random_pulse ? 3 * (InlineDraw(seed) % 17) : 16;
    EXPECT_EQ(Get(dc::kPulseCountdown), pulse) << r.mode;
    EXPECT_EQ(Seed(), seed) << r.mode;
  }
  // A mode of 3 or more leaves the firing slot and the pools empty.
  FreeHeaps();
  Poke<uint32_t>(object_ + kSecond, 0);
  Spawn(3, 0);
  EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), 0u);
  EXPECT_EQ(Get(dc::kHealthA), 0u);
}

TEST_P(DiagonalCarrierCommonTest, InitWithoutWorkAreaOrTargetLeaves) {
  ExpectInitLeavesWithoutRoom([this] { RunInit(sym::DiagonalCarrierInit, 1, 0); });
}

// A volley of each mode from the point behind the carrier, as requests of
// the pool: kind 37, the origin, the speed and the aims; modes 1 and 2 mark
// each request with state 2 and their two words. Each request gets the
// carrier's template. The byte clear changes nothing.
TEST_P(DiagonalCarrierCommonTest, VolleysAsPoolRequests) {
  const struct {
    uint32_t mode;
    std::vector<uint32_t> aims;  // from a = 320, spread 40
    int32_t speed;
    uint8_t state;
    uint16_t word_18, word_20;
    int32_t spread_after, extra_after;
  } rows[] = {
      {0, {616, 536}, -10, 0, 0, 0, 56, 8},
      {1, {360, 616, 280, 536}, -18, 2, 2, 48, 52, 16},
      {2, {360, 616, 280, 536}, -18, 2, 6, 32, 46, 16},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Spawn(r.mode, 0);
    Set(dc::kStage, 1);
    Set(dc::kVolleysLeft, 5);
    Set(dc::kVolleyCountdown, 0);
    SetS(dc::kSpread, 40);
    SetS(dc::kOriginExtra, 8);
    SetWord(sym::StageFrameCounter, 11);
    Fire(r.mode);
    EXPECT_TRUE(ShotsOf(sym::FireEnemyBullet).empty());
    EXPECT_TRUE(ShotsOf(sym::FireEnemyBulletChecked).empty());
    const int32_t reach = 4 * (224 + 8);
    const int32_t ox = 100 * kPx - GameSine(320) * reach, oy = 200 * kPx - GameSine(448) * reach;
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), r.aims.size()) << r.mode;
    ASSERT_EQ(templates_.size(), r.aims.size()) << r.mode;
    for (size_t k = 0; k < requests.size(); ++k) {
      const Request& q = requests[k];
      EXPECT_EQ(q.kind, 37u);
      EXPECT_EQ(q.x, ox);
      EXPECT_EQ(q.y, oy);
      EXPECT_EQ(q.speed, r.speed) << r.mode;
      EXPECT_EQ(q.angle, r.aims[k]) << r.mode << "/" << k;
      EXPECT_EQ(q.state, r.state) << r.mode;
      EXPECT_EQ(q.words[0], 0u) << r.mode;
      EXPECT_EQ(q.words[1], r.word_18) << r.mode;
      EXPECT_EQ(q.words[2], r.word_20) << r.mode;
      for (uint32_t w = 3; w < 7; ++w) EXPECT_EQ(q.words[w], 0u) << r.mode << "/" << w;
      EXPECT_EQ(templates_[k].bullet, q.bullet);
      EXPECT_EQ(templates_[k].owner, object_);
      EXPECT_EQ(templates_[k].word_4, 0u);
    }
    EXPECT_EQ(GetS(dc::kSpread), r.spread_after) << r.mode;
    EXPECT_EQ(GetS(dc::kOriginExtra), r.extra_after) << r.mode;
    EXPECT_EQ(Get(dc::kVolleysLeft), 4u);
  }
}

// No bullets with the no-fire word set, and none from the second
// character's carrier once it is dead; a full pool gives the template call
// no request. The volley counts on and the series ends as usual.
TEST_P(DiagonalCarrierCommonTest, VolleysWithoutBullets) {
  const struct {
    const char* name;
    bool no_fire, dead, pool_full;
    size_t requests;  // mode 1
  } rows[] = {
      {"no-fire word", true, false, false, 0},
      {"dead", false, true, false, IsAmbrel(B()) ? 0u : 4u},
      {"full pool", false, false, true, 4},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Spawn(1, 1);
    Set(dc::kStage, 1);
    Set(dc::kVolleysLeft, 1);
    Set(dc::kVolleyCountdown, 0);
    SetS(dc::kSpread, 40);
    SetWord(sym::NoFireTimer, r.no_fire ? 1 : 0);
    Set(dc::kDead, r.dead ? 1 : 0);
    bullets_full_ = r.pool_full;
    Fire(1);
    const auto requests = Requests();
    EXPECT_EQ(requests.size(), r.requests) << r.name;
    EXPECT_EQ(templates_.size(), r.requests) << r.name;
    for (const auto& t : templates_) EXPECT_EQ(t.bullet == 0, r.pool_full) << r.name;
    EXPECT_EQ(GetS(dc::kSpread), 52) << r.name;
    EXPECT_EQ(GetS(dc::kOriginExtra), 8) << r.name;
    EXPECT_EQ(Get(dc::kVolleysLeft), 0u) << r.name;
    EXPECT_EQ(Get(dc::kStage), 2u) << r.name;
  }
  bullets_full_ = false;
  SetWord(sym::NoFireTimer, 0);
}

// Mode 0's pulses come in groups of 19, every 3 frames at interval 2; the
// swing runs -37, -34, ... up to 5 and stays there; after a group's last
// pulse the next comes 25 frames later. Modes 1 and 2 have no groups.
TEST_P(DiagonalCarrierCommonTest, ModeZeroPulseGroups) {
  Spawn(0, 0);
  Set(dc::kStage, 2);
  Set(dc::kLaunchesLeft, 0);
  Set(dc::kPulseCountdown, 0);
  std::vector<uint32_t> pulse_frames;
  std::vector<int32_t> swings;
  for (uint32_t frame = 0; frame < 3 * 19 + 30; ++frame) {
    Fire(0);
    if (Get(dc::kPulse) != 0) {
      pulse_frames.push_back(frame);
      swings.push_back(GetS(dc::kPulseSwing));
    }
  }
  ASSERT_GE(pulse_frames.size(), 20u);
  for (size_t k = 1; k < 19; ++k) EXPECT_EQ(pulse_frames[k] - pulse_frames[k - 1], 3u) << k;
  EXPECT_EQ(pulse_frames[19] - pulse_frames[18], 25u);
  for (size_t k = 0; k < 19; ++k) {
    EXPECT_EQ(swings[k], std::min(-37 + 3 * static_cast<int32_t>(k), 5)) << k;
  }
  EXPECT_EQ(swings[19], -37);
  EXPECT_EQ(GetS(dc::kPulseCount), static_cast<int32_t>(pulse_frames.size()));

  for (uint32_t mode : {1u, 2u}) {
    FreeHeaps();
    Spawn(mode, 0);
    Set(dc::kStage, 2);
    Set(dc::kLaunchesLeft, 0);
    Set(dc::kPulseCountdown, 0);
    SetS(dc::kPulseSwing, 77);
    Fire(mode);
    EXPECT_EQ(Get(dc::kPulse), 1u);
    EXPECT_EQ(GetS(dc::kPulseSwing), 77) << mode;
    EXPECT_EQ(GetS(dc::kPulseCountdown), GetS(dc::kPulseReload)) << mode;
  }
}

INSTANTIATE_TEST_SUITE_P(CommonBuilds, DiagonalCarrierCommonTest, ::testing::ValuesIn(CommonBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::diagonal_carrier_tests
