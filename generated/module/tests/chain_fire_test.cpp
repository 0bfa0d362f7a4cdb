// How the chain anchor and its segment chains fire in each library: the
// base library through the firing routines, softened while the player-state
// byte is clear; the other seven straight from the bullet pool, as for a set
// byte, held only by the no-fire word.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

// A shot as the log shows it: how it was made (through the firing routine
// or taken from the pool), its kind, speed and angle and the bullet words a
// taken shot was given (spread words, enemy mark, tag, shooter).
struct ShotLog {
  std::string via;
  uint32_t kind;
  int32_t speed;
  uint32_t angle;
  uint32_t a = 0, b = 0, mark = 0, tag = 0, shooter = 0;

  bool operator==(const ShotLog&) const = default;
};

void PrintTo(const ShotLog& s, std::ostream* out) {
  *out << s.via << "(" << s.kind << ", " << s.speed << ", " << s.angle << ", " << s.a << "/" << s.b
       << ", mark " << s.mark << ", tag " << s.tag << ", shooter " << s.shooter << ")";
}

namespace {

constexpr uint32_t kRecordSize = 2336;
constexpr uint32_t kRandomValue = 5;  // every draw of the generator double
// The words of the anchor's work area the tests set.
constexpr uint32_t kAnchorState = 16, kAnchorTrigger = 32, kAnchorSideAngle = 36;
constexpr uint32_t kAnchorShotCountdown = 108, kAnchorPatternAngle = 116;
// The words of the chain's work area the tests set, and the chain angle
// the direction double gives.
constexpr uint32_t kChainVariant = 692, kChainShotParameter = 696;
constexpr uint32_t kChainAngle = 256;

// A chain (record 0) of an anchor (record 1) of a core (record 2), set up
// by their own routines, with doubles of the hit-area list, the spawner,
// the aim, the generator, the particle pools, the firing routines and the
// bullet pool; every shot lands in one log.
class ChainFireTest : public EnemyTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ChainFireTest() : EnemyTest(*GetParam()) {
    RegisterRoutine(ThisImage(), sym::AddHitArea, [this](PPCContext& c, uint8_t*) {
      c.r3 = NewHitArea(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::AimAtPlayer, [](PPCContext& c, uint8_t*) { c.r3 = 100; });
    RegisterRoutine(ThisImage(), sym::PointDirection, [](PPCContext& c, uint8_t*) { c.r3 = kChainAngle; });
    RegisterRoutine(ThisImage(), sym::RandomInt, [](PPCContext& c, uint8_t*) { c.r3 = kRandomValue; });
    RegisterRoutine(ThisImage(), sym::FireEnemyBullet, [this](PPCContext& c, uint8_t*) {
      shots_.push_back({"FireEnemyBullet", static_cast<uint32_t>(c.r4), static_cast<int32_t>(c.r7),
                        static_cast<uint32_t>(c.r8), static_cast<uint32_t>(c.r9),
                        static_cast<uint32_t>(c.r10)});
      bullets_.push_back(0);
    });
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletChecked, [this](PPCContext& c, uint8_t*) {
      shots_.push_back({"FireEnemyBulletChecked", static_cast<uint32_t>(c.r4), static_cast<int32_t>(c.r7),
                        static_cast<uint32_t>(c.r8)});
      shots_.back().tag = static_cast<uint32_t>(c.r9);
      bullets_.push_back(0);
    });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      const uint32_t bullet = Alloc(108);
      shots_.push_back({"AllocBullet", static_cast<uint32_t>(c.r3), static_cast<int16_t>(c.r6),
                        static_cast<uint32_t>(c.r7)});
      bullets_.push_back(bullet);
      c.r3 = bullet;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
      ASSERT_EQ(static_cast<uint32_t>(c.r3), bullets_.back());
      shooters_.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4)));
    });
    particle_ = Alloc(188);
    RegisterRoutine(ThisImage(), sym::AllocParticleA, [this](PPCContext& c, uint8_t*) { c.r3 = particle_; });
    for (CodeSymbol s : {sym::StartListedObject, sym::AllocParticleB, sym::PushSoundCommandC,
                         sym::SetObjectTarget, sym::SetObjectTargetTwoWords, sym::SpawnEffect}) {
      RegisterRoutine(ThisImage(), s);
    }
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    anchor_object_ = object_ + kRecordSize;
    core_object_ = object_ + 2 * kRecordSize;
    core_ = Alloc(7152);
    Poke<uint32_t>(core_object_, 1);
    Poke<uint32_t>(core_object_ + 2304, core_);
    Poke<uint32_t>(core_object_ + 2312, 112);
    Poke<uint32_t>(anchor_object_, 1);
    Poke<uint32_t>(anchor_object_ + 132, core_object_);
    Poke<uint32_t>(object_ + 132, anchor_object_);
    Poke<int32_t>(object_ + 32, 0x700000);
    Poke<int32_t>(object_ + 36, 0x700000);
  }

  void SetUp(uint32_t mode, bool byte_set) {
    SetGameWord(84, mode);
    SetGameWord(144, byte_set ? 0x01000000 : 0);
    Poke<uint32_t>(anchor_object_ + 2304, 0);
    Call(sym::ChainAnchorInit, anchor_object_);
    anchor_ = Peek<uint32_t>(anchor_object_ + 2304);
    Poke<uint32_t>(object_ + 2304, 0);
    Call(sym::SegmentChainInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void SetAnchor(uint32_t offset, uint32_t value) { Poke<uint32_t>(anchor_ + offset, value); }

  // The shots of the frames so far, with the words of each taken bullet.
  std::vector<ShotLog> Shots() {
    std::vector<ShotLog> out = shots_;
    size_t taken = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (bullets_[i] == 0) continue;
      const uint32_t bullet = bullets_[i];
      out[i].a = Peek<uint16_t>(bullet + 18);
      out[i].b = Peek<uint16_t>(bullet + 20);
      out[i].mark = Peek<uint8_t>(bullet);
      out[i].tag = Peek<uint16_t>(bullet + 16);
      out[i].shooter = shooters_.at(taken++);
    }
    return out;
  }

  uint32_t anchor_object_ = 0, core_object_ = 0, anchor_ = 0, core_ = 0, particle_ = 0;
  std::vector<ShotLog> shots_;
  std::vector<uint32_t> bullets_, shooters_;
};

bool StateRules(const BuildDescriptor& build) { return build.player_state_fire_rules; }

// A released anchor's first two shots in modes 0 and 1 and its first in
// mode 2, with the player-state byte clear and set.
TEST_P(ChainFireTest, TheReleasedAnchorFiresItsLibrarysPatterns) {
  const BuildDescriptor& build = *GetParam();
  const uint32_t a = anchor_object_;
  const uint32_t random = 2 * kRandomValue, aimed = 51 + kRandomValue - 8;
  // Through the firing routine, or taken from the pool and marked.
  const auto fired = [](uint32_t kind, int32_t speed, uint32_t angle, uint32_t sa, uint32_t sb) {
    return ShotLog{"FireEnemyBullet", kind, speed, angle, sa, sb};
  };
  const auto taken = [a](uint32_t kind, int32_t speed, uint32_t angle, uint32_t sa, uint32_t sb) {
    return ShotLog{"AllocBullet", kind, speed, angle, sa, sb, 2, 0, a};
  };
  struct Case {
    const char* name;
    uint32_t mode;
    bool byte_set;
    bool no_fire;
    std::vector<ShotLog> base, others;
  };
  const Case cases[] = {
      {"mode 0, byte clear", 0, false, false,
       {fired(59, -11, random, 7, 64), fired(46, -27, aimed, 4, 36)},
       {taken(59, 4, random, 8, 64), taken(46, -12, aimed, 5, 16)}},
      {"mode 0, byte set", 0, true, false,
       {fired(59, 4, random, 8, 64), fired(46, -12, aimed, 5, 16)},
       {taken(59, 4, random, 8, 64), taken(46, -12, aimed, 5, 16)}},
      {"mode 1", 1, false, false,
       {fired(46, 0, 0, 32, 16), fired(37, -12, 21, 32, 16)},
       {taken(46, 0, 0, 32, 16), taken(37, -12, 21, 32, 16)}},
      {"mode 0, no-fire word set", 0, false, true,
       {fired(59, -11, random, 7, 64), fired(46, -27, aimed, 4, 36)},
       {}},
      // The frame counter (1) holds the base library's shot while the byte
      // is clear; the others fire the set byte's lead shot every time.
      {"mode 2, byte clear", 2, false, false, {}, {fired(20, 4, 0, 16, 32)}},
      {"mode 2, byte set", 2, true, false, {fired(20, 4, 0, 16, 32)}, {fired(20, 4, 0, 16, 32)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    shots_.clear();
    bullets_.clear();
    shooters_.clear();
    SetUp(k.mode, k.byte_set);
    SetWord(sym::NoFireTimer, k.no_fire ? 1 : 0);
    SetWord(sym::StageFrameCounter, 1);
    SetAnchor(kAnchorState, 1);
    SetAnchor(kAnchorShotCountdown, 0);
    SetAnchor(kAnchorPatternAngle, 0);
    // Mode 0 fires again after 9 frames, mode 1 after 17, mode 2 after 4.
    const int frames = k.mode == 2 ? 1 : k.mode == 0 ? 10 : 18;
    for (int f = 0; f < frames; ++f) Call(sym::ChainAnchorUpdate, anchor_object_);
    EXPECT_EQ(Shots(), StateRules(build) ? k.base : k.others);
  }
}

// An armed segment's shots on the parent's trigger, the chain below the
// base library's mode-0 height line, the frame counter at 1 and the
// generator drawing 5.
TEST_P(ChainFireTest, TheSegmentsFireTheirLibrarysShots) {
  const BuildDescriptor& build = *GetParam();
  const uint32_t o = object_;
  const auto checked = [](uint32_t kind, int32_t speed, uint32_t angle, uint32_t extra) {
    ShotLog s{"FireEnemyBulletChecked", kind, speed, angle};
    s.tag = extra;
    return s;
  };
  const auto taken = [o](uint32_t kind, int32_t speed, uint32_t angle, uint32_t extra) {
    return ShotLog{"AllocBullet", kind, speed, angle, 0, 0, 0, extra, o};
  };
  // The first armed segment, 3, stands at y 86, 3 sixteenths of the way
  // from the parent (y 80) to the head (y 112); the side angle is 0.
  const int32_t s = 86 / 4 - 80;
  const uint32_t sideways = kChainAngle - 64;
  const uint32_t spread = sideways + 2 * kRandomValue - 16;
  struct Case {
    const char* name;
    uint32_t mode;
    bool byte_set;
    uint32_t variant;
    bool no_fire;
    std::vector<ShotLog> base, others;
  };
  const Case cases[] = {
      {"mode 0, byte clear", 0, false, 0, false, {}, {taken(20, s, 100, 0)}},
      {"mode 0, byte set", 0, true, 0, false, {checked(20, s, 100, 0)}, {taken(20, s, 100, 0)}},
      {"mode 1, byte clear", 1, false, 0, false, {}, {taken(35, -24, kChainAngle - 128, 0)}},
      {"mode 2, byte clear", 2, false, 0, false, {},
       {taken(45, -24 + 5 - 4, spread, 0), taken(60, -24 + 5 - 12, spread, 1)}},
      {"mode 2, byte set", 2, true, 0, false,
       {checked(45, -24 + 5 - 4, spread, 0), checked(60, -24 + 5 - 12, spread, 1)},
       {taken(45, -24 + 5 - 4, spread, 0), taken(60, -24 + 5 - 12, spread, 1)}},
      {"mode 2 switched, byte clear", 2, false, 1, false,
       {ShotLog{"FireEnemyBullet", 27, 7 - 5, sideways, 2, 44}},
       {ShotLog{"AllocBullet", 27, 7, sideways, 2, 44, 2, 0, o}}},
      {"mode 0, no-fire word set", 0, true, 0, true, {checked(20, s, 100, 0)}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp(k.mode, k.byte_set);
    SetWord(sym::NoFireTimer, k.no_fire ? 1 : 0);
    SetWord(sym::StageFrameCounter, 1);
    Poke<int32_t>(anchor_ + 8, 0x700000);
    Poke<int32_t>(anchor_ + 12, 0x500000);
    Poke<uint32_t>(work_ + kChainVariant, k.variant);
    Poke<int32_t>(work_ + kChainShotParameter, 7);
    SetAnchor(kAnchorSideAngle, 0);
    SetAnchor(kAnchorTrigger, 1);
    shots_.clear();
    bullets_.clear();
    shooters_.clear();
    Call(sym::SegmentChainUpdate, object_);
    // The first armed segment's shots.
    std::vector<ShotLog> first = Shots();
    const size_t per_segment = k.mode == 2 && k.variant == 0 ? 2 : 1;
    if (first.size() > per_segment) first.resize(per_segment);
    EXPECT_EQ(first, StateRules(build) ? k.base : k.others);
  }
}

// A burst with end code 1 links its particle to the player who ended the
// parent: with the four target words, or, in the library with a target
// routine of its own, with the first two; the end effect follows when the
// first word is 0.
TEST_P(ChainFireTest, TheBurstsLinkTheirParticleAsTheLibraryDoes) {
  const BuildDescriptor& build = *GetParam();
  const bool two_words = build.target_link == TargetLinkVersion::kTwoWords;
  // The orbit pair's parent (record 3) keeps its end record far into its
  // work area, where the library's parent keeps it.
  const uint32_t orbit_parent = object_ + 3 * kRecordSize, orbit_parent_work = Alloc(15480);
  const uint32_t orbit_end = orbit_parent_work + build.orbit_parent_end;
  Poke<uint32_t>(orbit_parent, 1);
  Poke<uint32_t>(orbit_parent + 2304, orbit_parent_work);
  Poke<uint32_t>(orbit_parent + 2312, 242);
  const uint32_t orbit = Alloc(160);
  Poke<uint32_t>(orbit, orbit_parent_work);
  Poke<uint32_t>(orbit + 4, orbit_parent);
  Poke<uint32_t>(orbit + 120, object_);

  struct Case {
    const char* name;
    uint32_t first_word;
    bool effect;
  };
  const Case cases[] = {{"first target word 0", 0, true}, {"first target word set", 9, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp(0, true);
    const uint32_t words[] = {k.first_word, 0x51, 0x63, 0x64};
    for (uint32_t i = 0; i < 4; ++i) {
      // The core's words of the deciding hit lie a word further on in the
      // first character's normal module.
      Poke<uint32_t>(core_ + build.gauged_core_kill_shift + (i < 2 ? 7132 + 4 * i : 7144 + 4 * (i - 2)), words[i]);
      Poke<uint32_t>(orbit_end + 4 + 4 * i, words[i]);
    }
    Poke<uint32_t>(orbit_end, 1);
    SetAnchor(88, 1);
    Poke<uint32_t>(anchor_object_ + 12, 0x77);
    Poke<uint32_t>(object_ + 12, 0x77);
    ClearCalls();
    Call(sym::ChainAnchorBurst, anchor_);
    Call(sym::SegmentChainBurst, work_, work_ + 16, 1u);
    Call(sym::OrbitPairBurst, orbit);

    const auto links = CallsOf(two_words ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget);
    EXPECT_TRUE(CallsOf(two_words ? sym::SetObjectTarget : sym::SetObjectTargetTwoWords).empty());
    ASSERT_EQ(links.size(), 3u);
    for (const auto& link : links) {
      // The three-argument link takes the two kill words alone.
      const uint32_t word = two_words ? 1 : 2;
      EXPECT_EQ(link.r[0], particle_);
      if (!two_words) {
        EXPECT_EQ(link.r[1], 0x77u);
      }
      EXPECT_EQ(link.r[word], k.first_word);
      EXPECT_EQ(link.r[word + 1], 0x51u);
      if (!two_words) {
        EXPECT_EQ(link.r[4], 0x63u);
        EXPECT_EQ(link.r[5], 0x64u);
      }
    }
    const auto effects = CallsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), k.effect ? 3u : 0u);
    for (const auto& effect : effects) EXPECT_EQ(effect.r[1], build.end_effect_value);
  }
}

// Every library registers its own update and burst of the anchor and the
// chain, and the orbit pair's update and burst.
TEST_P(ChainFireTest, EveryLibraryRegistersItsVersions) {
  for (CodeSymbol routine : {sym::ChainAnchorUpdate, sym::ChainAnchorBurst, sym::SegmentChainUpdate,
                             sym::SegmentChainBurst, sym::OrbitPairUpdate, sym::OrbitPairBurst}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, ChainFireTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
