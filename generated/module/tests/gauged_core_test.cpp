/*
 * Runs a gauged core enemy through set-up, update, hits, defeat and release, and checks the words
 * each routine leaves in the module's memory. The fixture writes mode records and hit-box
 * templates, and replaces the outer calls with doubles whose arguments the tests read back. Init
 * must come before the part, node and hit-point helpers, because they work on the area that the
 * set-up attached to the object. Tests that set up a core repeatedly free the heaps first. The
 * last suite repeats its checks for every build, whose descriptor supplies the expected gauge
 * maximum, defeat event and link form.
 */
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/enemies/gauged_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

// Work-area offsets of the core.
constexpr uint32_t kPart0 = 6764, kPart1 = 6908;
// These offsets count from a part's own base, so part 0's hit points lie at 6764 + 100 = 6864 and
// part 1's at 6908 + 100 = 7008.
constexpr uint32_t kHealth = 100, kLowHealth = 108, kHitLatch = 112, kNoBlink = 116, kColour = 120;
// From here on the offsets count from the start of the work area and are not added to a part's
// base.
constexpr uint32_t kStopped = 7060, kDefeated = 7064, kNoKill = 7068, kByDamage = 7072;
// The pending hit is a whole hit record kept inside the work area; its source word is at +8, the
// same place as in the records that HitRecordOf builds.
constexpr uint32_t kPending = 7076, kPendingHit = 7080, kGaugeMax = 7116, kLeaving = 7124;
constexpr uint32_t kKillerInfo = 7132, kKiller = 7136, kShotDown = 7140, kKillerWordB = 7148;
// Mode 0's 0x2F000 is 192512, a little under its gauge maximum of 193024. Their quarters, 48128
// and 48256, therefore differ, and a check on the blink limit shows which of the two it was taken
// from.
constexpr int32_t kMode0Health = 0x2F000, kMode1Health = 0x1F000, kMode2Health = 0x17000;
// The gauge block's arrays.
constexpr uint32_t kGaugeMaxima = 0x28, kGaugeValues = 0x48, kGaugeVisible = 0x88;
// The one-shot event the defeat raises.
constexpr uint32_t kCoreEvent = 4;

// A gauged core set up from synthetic mode records: mode 0's hit points go
// to part 0 through three hit boxes, mode 1's to part 1 through one, mode
// 2's to part 0 through two; with doubles of the hit-area list, the score,
// the bullet requests and the event signal.
class GaugedCoreTest : public EnemyTest {
 protected:
  explicit GaugedCoreTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    // In these doubles r3 carries the first argument in and the result out. Setting list_full_
    // makes the call return 0, which is how a test reaches the path of a core that gets no hit
    // area.
    RegisterRoutine(ThisImage(), sym::AddHitArea, [this](PPCContext& c, uint8_t*) {
      c.r3 = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::AwardKillScore, [this](PPCContext& c, uint8_t*) {
      awards_.push_back(
          {static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5)});
    });
    // These are registered without a body, so a test sees them only through the calls that CallsOf
    // returns.
    for (CodeSymbol s : {sym::SetRequestWord, sym::ApplyRequestWord, sym::SignalOneShotEvent, sym::AddScore}) {
      RegisterRoutine(ThisImage(), s);
    }
    // A template takes 32 bytes: five words (20), four halfwords (8) and a last word (4).
    templates_ = Alloc(3 * 32);
    // The first two values are the part and the pair that the hit box is anchored to, here part 0,
    // pair 3. The halfword 0xFFF0 must come out of the set-up as -16, which checks the sign
    // extension.
    SetTemplate(0, {0, 3, 0x11, 0xFFFE0000, 0x30000, 0xFFF0, 16, 8, 8, 0x22});
    SetTemplate(1, {1, 11, 0x12, 0, 0, 4, 4, 4, 4, 0x23});
    SetTemplate(2, {0, 0, 0x13, 0, 0, 2, 2, 2, 2, 0x24});
    // A mode record holds the part that takes the hit points, the hit points, the hit routine, the
    // first template and the number of templates. Modes 0 and 2 both start at template 0 and
    // differ in count, while mode 1 starts one template later, at +32.
    SetModeRecord(0, {0, static_cast<uint32_t>(kMode0Health), Addr(sym::GaugedCoreHitEntry), templates_, 3});
    SetModeRecord(1, {1, static_cast<uint32_t>(kMode1Health), Addr(sym::GaugedCoreHitEntry), templates_ + 32, 1});
    SetModeRecord(2, {0, static_cast<uint32_t>(kMode2Health), Addr(sym::GaugedCoreHitEntry), templates_, 2});
    for (uint32_t m = 0; m < 3; ++m) SetWord(sym::CoreScores, 10000 * (m + 1), m);
    SetDefeatSwitch(1);
    player_ = PlayerRecord(0);
    Poke<uint32_t>(player_ + 20, 0x77);   // its chain word: the killer info
    // The two words the core keeps of its killer, where the library's player
    // record layout keeps them.
    Poke<uint32_t>(player_ + Build().hit_source_words.b, 0x51);
    Poke<uint32_t>(player_ + Build().hit_source_words.c, 0x52);
  }

  struct Award {
    uint32_t object, hit, points;
  };

  // The list must hold ten values, since v[9] is read without a check: five words, four values cut
  // to halfwords at +20 to +26, and the word at +28.
  void SetTemplate(uint32_t k, std::vector<uint32_t> v) {
    const uint32_t t = templates_ + 32 * k;
    for (uint32_t i = 0; i < 5; ++i) Poke<uint32_t>(t + 4 * i, v[i]);
    for (uint32_t i = 0; i < 4; ++i) Poke<uint16_t>(t + 20 + 2 * i, static_cast<uint16_t>(v[5 + i]));
    Poke<uint32_t>(t + 28, v[9]);
  }
  // Records lie back to back, five words each, so mode 2 fills words 10 to 14.
  void SetModeRecord(uint32_t m, std::vector<uint32_t> v) {
    for (uint32_t w = 0; w < 5; ++w) SetWord(sym::CoreModeRecords, v[w], 5 * m + w);
  }
  // The work blocks and task managers free again (all blocks taken when
  // `full`), so that each row of a table sets up a fresh core.
  void FreeHeaps(bool full = false) {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), full ? 1 : 0, 1500);
    // 88480 bytes are ten managers of 8848 bytes each.
    std::memset(HostOf(Addr(sym::TaskManagerArray)), 0, 88480);
    // A finished set-up has replaced this routine with the update, so it is put back together with
    // a cleared removal word and work-area pointer. Without this the object would not look like
    // one that has yet to be set up.
    Poke<uint32_t>(object_ + 64, Addr(sym::GaugedCoreInit));
    Poke<uint32_t>(object_ + 112, 0);
    Poke<uint32_t>(object_ + 2304, 0);
    SetWord(sym::RemovalCount, 0);
  }
  void Init() {
    Call(sym::GaugedCoreInit, object_);
    // Read again after every set-up, because the next core may get another block and the helpers
    // would otherwise look at the old one.
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  // A part's first word is the address of its hit entry, or 0 when it has none.
  uint32_t Entry(uint32_t part) { return WorkWord(part); }
  // The entry's word at +28 heads a list linked through each node's first word. The walk does not
  // test for the end, so k must be below the number of nodes.
  uint32_t Node(uint32_t part, uint32_t k) {
    uint32_t node = Peek<uint32_t>(Entry(part) + 28);
    for (uint32_t i = 0; i < k; ++i) node = Peek<uint32_t>(node);
    return node;
  }
  int32_t Health() { return static_cast<int32_t>(WorkWord(kPart0 + kHealth)); }
  void SetHealth(int32_t h) { SetWorkWord(kPart0 + kHealth, static_cast<uint32_t>(h)); }
  uint32_t HitRecordOf(int32_t damage, uint32_t source) {
    return Words({0, static_cast<uint32_t>(damage), source, 0, 0, 0, 0, 0});
  }
  // The hit routine's result is passed on: the tests expect 0 from the hit that defeats the core
  // and 1 from one that does not.
  uint32_t Hit(int32_t damage, uint32_t source = 0) {
    return Call<uint32_t>(sym::GaugedCoreHitEntry, HitRecordOf(damage, source), 0u, object_);
  }
  uint32_t Gauge(uint32_t offset) { return Peek<uint32_t>(Addr(sym::GaugeBlock) + offset); }
  // The routines of the running tasks in the manager's pool of 5.
  std::vector<uint32_t> Tasks5() {
    // The result follows slot order. A slot counts as running when its halfword at +6 is not 0,
    // and its routine is the word at +12.
    std::vector<uint32_t> out;
    const uint32_t manager = WorkWord(28);
    for (uint32_t i = 0; i < 5; ++i) {
      const uint32_t record = manager + 104 * i;
      if (Peek<uint16_t>(record + 6) != 0) out.push_back(Peek<uint32_t>(record + 12));
    }
    return out;
  }

  uint32_t templates_ = 0, player_ = 0;
  std::vector<Award> awards_;
  bool list_full_ = false;
};

// The words written before Init are leftovers of an earlier core, so the zeros expected afterwards
// prove that the set-up clears them rather than finding them clear.
TEST_F(GaugedCoreTest, SetsUpItsPartsHitBoxesGaugeAndSequence) {
  SetWord(sym::AssemblyHandleWords, 7, kAssembly1BaseHandle);
  SetWord(sym::AssemblyHandleWords, 8, kAssembly1OverlayHandle);
  // Word 20 is byte 0x50, which is 8 bytes past the start of the gauge values at 0x48 and so the
  // third value.
  SetWord(sym::GaugeBlock, 9, 20);  // a gauge value from before
  SetWord(sym::GaugeBlock, 0, kGaugeVisible / 4);
  SetWord(sym::BreakUpSignal, 2);  // the unit end word of a timed-out fight
  // Positions have 16 fraction bits, so 0x80000 is 8. The start x is then 120 - 8 = 112, or
  // 0x700000, and y is 380, or 0x17C0000.
  SetGameWord(kSelaRuzareraBuild.layer_x_offsets + 12, 0x80000);
  Init();
  EXPECT_EQ(WordAt(sym::LiveCoreWord), object_);
  EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly1BaseHandle), 0u);
  EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly1OverlayHandle), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::GaugedCoreInit));
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::GaugedCoreUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::GaugedCoreRelease));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 70u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(WorkWord(4), game_block_);
  EXPECT_EQ(Peek<uint32_t>(WorkWord(28) + 5824), Addr(sym::GaugedCoreFrame));
  // x = 120 less the game block's offset word 3, y = 380, in every history pair.
  EXPECT_EQ(WorkWord(8), 0x700000u);
  EXPECT_EQ(WorkWord(12), 0x17C0000u);
  // Pair 71 is the last one of the history: 6188 + 8 * 72 = 6764, exactly where part 0 begins.
  EXPECT_EQ(WorkWord(6188 + 8 * 71), 0x700000u);
  EXPECT_EQ(WorkWord(6188 + 8 * 71 + 4), 0x17C0000u);
  EXPECT_EQ(WorkWord(20), 16u);
  EXPECT_EQ(WorkWord(36), 3u);
  EXPECT_EQ(WorkWord(2772), 256u);
  EXPECT_EQ(WorkWord(4212), 312u);
  EXPECT_EQ(WorkWord(5264), 384u);
  EXPECT_EQ(WorkWord(5936), 11u);
  EXPECT_EQ(Tasks5(), (std::vector<uint32_t>{Addr(sym::CoreCreationStarterA),
                                             Addr(sym::CoreCreationStarterB)}));
  // Mode 0's hit points on part 0, whose linked blink keeps the gauge's quarter.
  EXPECT_EQ(Health(), kMode0Health);
  EXPECT_EQ(WorkWord(kPart0 + 104), static_cast<uint32_t>(kMode0Health));
  EXPECT_EQ(WorkWord(kPart0 + kLowHealth), 193024u / 4);
  EXPECT_EQ(WorkWord(kGaugeMax), 193024u);
  EXPECT_EQ(WorkWord(kPart0 + kColour), 0x808080u);
  EXPECT_EQ(WorkWord(kPart1 + kColour), 0x808080u);
  // The entry: owner, hit routine, switched off, nodes from their templates.
  EXPECT_EQ(Peek<uint32_t>(Entry(kPart0) + 36), object_);
  EXPECT_EQ(Peek<uint32_t>(Entry(kPart0) + 32), Addr(sym::GaugedCoreHitEntry));
  // The entry starts switched off, so tests that need it on call GaugedCoreSetHittable first.
  EXPECT_EQ(Peek<uint32_t>(Entry(kPart0) + 8), 0u);
  const uint32_t node = Node(kPart0, 0);
  EXPECT_EQ(Peek<uint32_t>(node + 24), 0x11u);
  EXPECT_EQ(Peek<int32_t>(node + 32), -16);  // sign-extended
  EXPECT_EQ(Peek<int32_t>(node + 36), 16);
  EXPECT_EQ(Peek<uint32_t>(node + 48), 0x22u);
  EXPECT_EQ(Peek<uint32_t>(node + 52), 0xFFFE0000u);
  EXPECT_EQ(Peek<uint32_t>(node + 56), 0x30000u);
  // The node points at a position pair inside the work area. A part's pairs follow its entry word,
  // so pair 3 of part 0 is at 6764 + 4 + 24 = 6792.
  EXPECT_EQ(Peek<uint32_t>(node + 60), work_ + kPart0 + 4 + 8 * 3);
  // A box in part 0's list may be anchored to part 1: the template chooses the anchor, the mode
  // record chooses the list.
  EXPECT_EQ(Peek<uint32_t>(Node(kPart0, 1) + 60), work_ + kPart1 + 4 + 8 * 11);
  EXPECT_EQ(Entry(kPart1), 0u);
  // The gauge cleared and shown.
  EXPECT_EQ(WordAt(sym::GaugeBlock, 20), 0u);
  EXPECT_EQ(Gauge(kGaugeVisible), 1u);
  EXPECT_EQ(WordAt(sym::CoreEndedWord), 0u);
}

TEST_F(GaugedCoreTest, EachModeSetsUpItsOwnRecordAndGauge) {
  struct Case {
    uint32_t mode;
    uint32_t part;  // that takes the hit points
    int32_t health;
    uint32_t nodes;
    uint32_t gauge;
  };
  // Mode 7 has no record of its own and uses mode 0's, yet the work area keeps the raw 7.
  const Case cases[] = {
      {0, kPart0, kMode0Health, 3, 193024},
      {1, kPart1, kMode1Health, 1, 193024},
      {2, kPart0, kMode2Health, 2, 189312},
      {7, kPart0, kMode0Health, 3, 193024},  // as mode 0
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    FreeHeaps();
    SetGameWord(84, k.mode);
    Init();
    EXPECT_EQ(WorkWord(32), k.mode);
    EXPECT_EQ(WorkWord(k.part + kHealth), static_cast<uint32_t>(k.health));
    EXPECT_EQ(WorkWord(kGaugeMax), k.gauge);
    // Part 0's blink limit comes from the gauge in every mode, even in mode 1, where part 1 takes
    // the hit points.
    EXPECT_EQ(WorkWord(kPart0 + kLowHealth), k.gauge / 4);
    // A part without the link blinks below its own quarter.
    if (k.part == kPart1) {
      // For mode 1 this is 0x1F000 / 4 = 31744, well below the 48256 that part 0 gets from the
      // gauge.
      EXPECT_EQ(WorkWord(kPart1 + kLowHealth), static_cast<uint32_t>(k.health / 4));
    }
    uint32_t nodes = 0;
    for (uint32_t n = Peek<uint32_t>(Entry(k.part) + 28); n; n = Peek<uint32_t>(n)) ++nodes;
    EXPECT_EQ(nodes, k.nodes);
  }
}

TEST_F(GaugedCoreTest, IndicesFromTheGameDataStayInsideTheCore) {
  struct Case {
    const char* name;
    uint32_t record_part, anchor_part, anchor_pair;
    uint32_t part;  // that takes the hit points
    bool laid_out;
  };
  // A part has twelve pairs, 0 to 11, and 4 + 8 * 12 = 100 is already the offset of its hit
  // points. Pair 12 would therefore anchor a box to the hit points, and part 2 lies outside the
  // two parts.
  const Case cases[] = {
      {"in range", 1, 1, 11, kPart1, true},
      {"record part 2 read as 0", 2, 0, 0, kPart0, true},
      {"template part 2 left out", 0, 2, 0, kPart0, false},
      {"template pair 12 left out", 0, 0, 12, kPart0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FreeHeaps();
    SetTemplate(0, {k.anchor_part, k.anchor_pair, 0x31, 5, 6, 1, 1, 1, 1, 0x32});
    SetModeRecord(0, {k.record_part, 4000, Addr(sym::GaugedCoreHitEntry), templates_, 1});
    Init();
    EXPECT_EQ(WorkWord(k.part + kHealth), 4000u);
    ASSERT_NE(Entry(k.part), 0u);
    const uint32_t node = Node(k.part, 0);
    // A template that is left out still has its node in the list, but the node carries none of the
    // template's values and has no anchor.
    EXPECT_EQ(Peek<uint32_t>(node + 24), k.laid_out ? 0x31u : 0u);
    EXPECT_EQ(Peek<uint32_t>(node + 48), k.laid_out ? 0x32u : 0x7FFFu);
    EXPECT_EQ(Peek<uint32_t>(node + 60) != 0, k.laid_out);
  }
}

TEST_F(GaugedCoreTest, ASetUpThatCannotGetWhatItNeedsLeavesNothingBehind) {
  // No work area: the set-up stays in its slot to run again next frame.
  FreeHeaps(true);
  SetWord(sym::LiveCoreWord, 0);
  Init();
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::GaugedCoreInit));
  EXPECT_EQ(Peek<uint32_t>(object_ + 112), 0u);
  EXPECT_EQ(WordAt(sym::LiveCoreWord), 0u);
  FreeHeaps();
  Init();
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::GaugedCoreUpdate));

  // No task manager: the core goes and is no longer the live one.
  FreeHeaps();
  // A halfword at +5828 that is not 0 marks a manager as taken; with all ten marked, the set-up
  // gets its work area and then fails at the next step.
  for (uint32_t m = 0; m < 10; ++m) Poke<uint16_t>(Addr(sym::TaskManagerArray) + 8848 * m + 5828, 1);
  Init();
  EXPECT_EQ(Peek<uint32_t>(object_ + 112), 1u);
  EXPECT_EQ(WordAt(sym::LiveCoreWord), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::GaugedCoreInit));

  // No hit area: the core plays on without one.
  FreeHeaps();
  list_full_ = true;
  Init();
  EXPECT_EQ(Entry(kPart0), 0u);
  // Relayed damage must still be taken without a hit entry, so the update has to lower the hit
  // points by these 100 while it skips the missing nodes.
  SetWorkWord(kPending, 100);
  Call(sym::GaugedCoreUpdate, object_);
  Call(sym::GaugedCoreSetHittable, object_, 1u);
  Call(sym::GaugedCoreFrame, object_, 0u, 0u);
  Call(sym::GaugedCoreRelease, object_);
  EXPECT_EQ(Health(), kMode0Health - 100);
  // With no entry there is nothing to queue, so the release must leave the count alone.
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
}

// The core over frames: hits straight in and relayed, the spare hit points
// while kills are off, and the defeat that follows a hit to exactly 0.
TEST_F(GaugedCoreTest, HitsLowerTheHitPointsAndAHitToExactlyZeroDefeats) {
  struct Case {
    const char* name;
    bool relayed, kills, no_kill, leaving;
    int32_t damage;
    int32_t health_after;
    bool defeated;
  };
  // Hit points never end below 0: 9 points too many still leave 0. With kills off, a deadly hit
  // leaves 512 instead, and the no-kill word lets them reach 0 without a defeat.
  const Case cases[] = {
      {"a hit", false, true, false, false, 100, kMode0Health - 100, false},
      {"a hit to exactly 0", false, true, false, false, kMode0Health, 0, true},
      {"a hit past 0", false, true, false, false, kMode0Health + 9, 0, true},
      {"kills off give 512", false, false, false, false, kMode0Health, 512, false},
      {"no-kill keeps 0", false, true, true, false, kMode0Health, 0, false},
      {"leaving takes nothing", false, true, false, true, kMode0Health, kMode0Health, false},
      {"relayed", true, true, false, false, 100, kMode0Health - 100, false},
      {"relayed to exactly 0", true, true, false, false, kMode0Health, 0, true},
      {"relayed, kills off", true, false, false, false, kMode0Health, 512, false},
      {"relayed while leaving", true, true, false, true, kMode0Health, kMode0Health, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FreeHeaps();
    awards_.clear();
    Init();
    // Switched on here so that the entry found off after a defeat was turned off by the defeat
    // itself.
    Call(sym::GaugedCoreSetHittable, object_, 1u);
    SetDefeatSwitch(k.kills ? 1 : 0);
    SetWorkWord(kNoKill, k.no_kill ? 1 : 0);
    SetWorkWord(kLeaving, k.leaving ? 1 : 0);
    // A relayed hit only leaves its damage and source in the work area. The hit points stay as
    // they were until the update takes the damage and clears the pending word.
    if (k.relayed) {
      SetWorkWord(kPending, static_cast<uint32_t>(k.damage));
      Poke<uint32_t>(work_ + kPendingHit + 8, player_);
      EXPECT_EQ(Health(), kMode0Health);  // it waits for the update
      Call(sym::GaugedCoreUpdate, object_);
      EXPECT_EQ(WorkWord(kPending), 0u);
    } else {
      EXPECT_EQ(Hit(k.damage, player_), k.defeated ? 0u : 1u);
      EXPECT_EQ(WorkWord(kPart0 + kHitLatch), 1u);
    }
    EXPECT_EQ(Health(), k.health_after);
    EXPECT_EQ(WorkWord(kDefeated), k.defeated ? 1u : 0u);
    EXPECT_EQ(WorkWord(kShotDown), k.defeated ? 1u : 0u);
    EXPECT_EQ(WorkWord(kByDamage), k.defeated ? 1u : 0u);
    EXPECT_EQ(awards_.size(), k.defeated ? 1u : 0u);
    if (!k.defeated) continue;
    EXPECT_EQ(awards_[0].object, object_);
    EXPECT_EQ(awards_[0].hit, k.relayed ? work_ + kPendingHit : awards_[0].hit);
    EXPECT_EQ(awards_[0].points, 10000u);
    EXPECT_EQ(WorkWord(kStopped), 1u);
    EXPECT_EQ(WorkWord(kPart0 + kNoBlink), 1u);
    EXPECT_EQ(WorkWord(kKillerInfo), 0x77u);
    EXPECT_EQ(WorkWord(kKiller), player_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x51u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x52u);
    EXPECT_EQ(Peek<uint32_t>(Entry(kPart0) + 8), 0u);
    EXPECT_EQ(Tasks5(), std::vector<uint32_t>{Addr(sym::CoreDefeatStarter)});
    // A second deciding hit changes nothing.
    EXPECT_EQ(Hit(50, player_), 1u);
    EXPECT_EQ(awards_.size(), 1u);
  }
}

TEST_F(GaugedCoreTest, TheDefeatCancelsTheBulletsThroughTheKillersRequestInModeOne) {
  struct Case {
    const char* name;
    uint32_t mode;
    bool killer;
    bool request;  // through the request word, else straight
  };
  const Case cases[] = {
      {"mode 1 with a killer", 1, true, true},
      {"mode 1 without", 1, false, false},
      {"mode 0 with a killer", 0, true, false},
  };
  const uint32_t manager = Alloc(BulletManager::Size());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FreeHeaps();
    SetWord(sym::BulletManagerPtr, manager);
    SetGameWord(84, k.mode);
    // The fixture's mode 1 record gives the hit points to part 1; this one gives 1000 to part 0,
    // so that a single hit on part 0 brings the defeat.
    SetModeRecord(1, {0, 1000, Addr(sym::GaugedCoreHitEntry), templates_, 1});
    Init();
    SetWorkWord(kKillerWordB, 0x99);
    // The recorded calls pile up over the rows, so each row compares against the counts taken
    // before its hit.
    const size_t requests = CallsOf(sym::SetRequestWord).size();
    const size_t applies = CallsOf(sym::ApplyRequestWord).size();
    Hit(0x7FFFFFF, k.killer ? player_ : 0);
    ASSERT_EQ(WorkWord(kDefeated), 1u);
    const auto set = CallsOf(sym::SetRequestWord);
    EXPECT_EQ(set.size() - requests, k.request ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size() - applies, k.request ? 0u : 1u);
    if (k.request) {
      EXPECT_EQ(set.back().r[0], 176u);
      EXPECT_EQ(set.back().r[1], player_);
      EXPECT_EQ(set.back().r[2], 0x77u);
      EXPECT_EQ(set.back().r[3], 0x99u);
    } else {
      // On the straight path the 176 that would have gone into the request is found in the bullet
      // manager itself, next to a 0 where a killer could stand.
      EXPECT_EQ(Peek<uint32_t>(manager + 296020), 176u);
      EXPECT_EQ(Peek<uint32_t>(manager + 296016), 0u);
    }
  }
}

TEST_F(GaugedCoreTest, HitFlashesAlternateAndPartZeroBlinksBelowAQuarterOfTheGauge) {
  Init();
  const uint32_t node = Node(kPart0, 0);
  std::vector<uint32_t> colours;
  // Each pass marks the node as hit again, and the update consumes the mark. The first marked
  // frame stays neutral, the second flashes and the third is neutral again, so a steady stream of
  // hits flickers.
  for (int frame = 0; frame < 3; ++frame) {
    Poke<uint32_t>(node + 20, 0x1);
    Call(sym::GaugedCoreUpdate, object_);
    colours.push_back(WorkWord(kPart0 + kColour));
    EXPECT_EQ(Peek<uint32_t>(node + 20), 0u);
  }
  EXPECT_EQ(colours, (std::vector<uint32_t>{0x808080, 0xC0C000, 0x808080}));
  // Below a quarter of the gauge, in frames with bits 1 to 3 clear.
  SetHealth(193024 / 4 - 1);
  // The blink tests the counter against 0xE: 0x11 & 0xE is 0 and shows the blink colour, while
  // 0x12 & 0xE is 2 and leaves the part neutral.
  SetWord(sym::StageFrameCounter, 0x11);
  Call(sym::GaugedCoreUpdate, object_);
  EXPECT_EQ(WorkWord(kPart0 + kColour), 0xFF1010u);
  // Part 1 comes after and starts its frame neutral again.
  EXPECT_EQ(WorkWord(kPart1 + kColour), 0x808080u);
  SetWord(sym::StageFrameCounter, 0x12);
  Call(sym::GaugedCoreUpdate, object_);
  EXPECT_EQ(WorkWord(kPart0 + kColour), 0x808080u);
}

TEST_F(GaugedCoreTest, TheGaugeFollowsPartZeroAndNeverShowsBelowZero) {
  Init();
  for (int32_t h : {5000, -20}) {
    SetHealth(h);
    Call(sym::GaugedCoreUpdate, object_);
    EXPECT_EQ(Gauge(kGaugeMaxima), 193024u);
    EXPECT_EQ(static_cast<int32_t>(Gauge(kGaugeValues)), h < 0 ? 0 : h);
  }
  // Stopped, it shows the gauge and nothing else.
  SetWorkWord(kStopped, 1);
  SetHealth(300);
  SetWorkWord(kPending, 100);
  Call(sym::GaugedCoreUpdate, object_);
  // A stopped core neither takes the pending 100 nor clears it, but the gauge still follows the
  // hit points.
  EXPECT_EQ(Health(), 300);
  EXPECT_EQ(WorkWord(kPending), 100u);
  EXPECT_EQ(Gauge(kGaugeValues), 300u);
}

TEST_F(GaugedCoreTest, ALeavingCoreGoesOnceBelow384) {
  struct Case {
    uint32_t leaving;
    int32_t y;
    bool gone;
  };
  // 0x1800000 is exactly 384 and the core stays; one fraction step more and it goes. Without the
  // leaving word even 400 (0x1900000) keeps it.
  const Case cases[] = {{0, 0x1900000, false}, {1, 0x1800000, false}, {1, 0x1800001, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.y);
    FreeHeaps();
    Init();
    Call(sym::GaugedCoreSetHittable, object_, 1u);
    // A value other than 16, so that the row shows whether the frame routine rewrote the word,
    // which it does only while leaving.
    SetWorkWord(20, 3);
    SetWorkWord(kLeaving, k.leaving);
    SetWorkWord(12, static_cast<uint32_t>(k.y));
    Call(sym::GaugedCoreFrame, object_, WorkWord(28), 0u);
    EXPECT_EQ(WorkWord(20), k.leaving ? 16u : 3u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 112), k.gone ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry(kPart0) + 8), k.gone ? 0u : 1u);
  }
}

TEST_F(GaugedCoreTest, TheReleaseQueuesItsEntryWhileTheQueueHasRoomAndElseSwitchesItOff) {
  Init();
  Call(sym::GaugedCoreSetHittable, object_, 1u);
  // One place is left: the entry goes into slot 2999 and the count reaches 3000, which makes the
  // queue full for the second release.
  SetWord(sym::HitRemovalCount, 2999);
  Call(sym::GaugedCoreRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 3000u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 2999), Entry(kPart0));
  EXPECT_EQ(Peek<uint32_t>(Entry(kPart0) + 8), 0u);
  EXPECT_EQ(WordAt(sym::LiveCoreWord), 0u);
  // A full queue does not take it: it is switched off and loses its hit
  // routine, so no hit reaches the core's reused record.
  Call(sym::GaugedCoreSetHittable, object_, 1u);
  // The queued release left the hit routine in place, so the 0 found after the next release comes
  // from the full-queue path.
  ASSERT_NE(Peek<uint32_t>(Entry(kPart0) + 32), 0u);
  Call(sym::GaugedCoreRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 3000u);
  EXPECT_EQ(Peek<uint32_t>(Entry(kPart0) + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(Entry(kPart0) + 32), 0u);
}

// One version in every library: the gauge maximum and whether the defeat
// signals its event.
class GaugedCoreLibraryTest : public GaugedCoreTest,
                              public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static and its value is set before the test object is built, so it can be used
  // while the base class is still being constructed.
  GaugedCoreLibraryTest() : GaugedCoreTest(*GetParam()) {}
};

TEST_P(GaugedCoreLibraryTest, TheDefeatSignalsItsEventWhereTheLibraryHasIt) {
  const BuildDescriptor& build = *GetParam();
  struct Case {
    const char* name;
    uint32_t enabled, count, defer;  // count: the events the module keeps
    bool signalled, pending;
  };
  // Events count from 0, so event 4 exists only when at least five are kept. A deferred event is
  // not signalled but marked as pending.
  const Case cases[] = {
      {"enabled with five events", 1, 5, 0, true, false},
      {"four events: event 4 is not kept", 1, 4, 0, false, false},
      {"disabled", 0, 9, 0, false, false},
      {"deferred", 1, 5, 1, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FreeHeaps();
    SetGameWord(84, 2);
    Init();
    EXPECT_EQ(WorkWord(kGaugeMax), build.core_gauge_maximum_mode_2);
    SetWord(sym::OneShotEnabled, k.enabled);
    SetWord(sym::OneShotCount, k.count);
    // Each event has two key words, so event 4's hold word is word 8 and its pending word is word
    // 9.
    SetWord(sym::OneShotKeys, k.defer, 2 * kCoreEvent);  // the event's hold word
    SetWord(sym::OneShotKeys, 0, 2 * kCoreEvent + 1);
    const size_t before = CallsOf(sym::SignalOneShotEvent).size();
    EXPECT_EQ(Hit(kMode2Health, player_), 0u);
    const auto signals = CallsOf(sym::SignalOneShotEvent);
    EXPECT_EQ(signals.size() - before, k.signalled && build.core_defeat_event ? 1u : 0u);
    if (signals.size() > before) {
      EXPECT_EQ(signals.back().r[0], kCoreEvent);
    }
    EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * kCoreEvent + 1), k.pending && build.core_defeat_event ? 1u : 0u);
  }
  FreeHeaps();
  SetGameWord(84, 0);
  Init();
  EXPECT_EQ(WorkWord(kGaugeMax), build.core_gauge_maximum);
}

TEST_P(GaugedCoreLibraryTest, TheTargetLinkGoesToTheShotDownCoresKiller) {
  const bool two_words = GetParam()->target_link == TargetLinkVersion::kTwoWords;
  // Both forms of the link are doubled, so the test can check that exactly one of them was called,
  // whichever the build uses.
  for (CodeSymbol s : {sym::SetObjectTarget, sym::SetObjectTargetTwoWords}) RegisterRoutine(ThisImage(), s);
  // Nothing without a live core, nor before it is shot down.
  SetWord(sym::LiveCoreWord, 0);
  EXPECT_EQ(Call<uint32_t>(sym::GaugedCoreLinkTarget, 0x100u, 0x200u), 0u);
  Init();
  EXPECT_EQ(Call<uint32_t>(sym::GaugedCoreLinkTarget, 0x100u, 0x200u), 0u);
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
  EXPECT_EQ(Hit(0x7FFFFFF, player_), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x51u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x52u);
  Call<uint32_t>(sym::GaugedCoreLinkTarget, 0x100u, 0x200u);
  const auto four = CallsOf(sym::SetObjectTarget);
  const auto two = CallsOf(sym::SetObjectTargetTwoWords);
  // This has to stop the test when it fails, because the next line reads the first call of one of
  // the two lists.
  ASSERT_EQ(four.size() + two.size(), 1u);
  const auto& link = two_words ? two.at(0) : four.at(0);
  EXPECT_EQ(link.r[0], 0x100u);
  if (GetParam()->unit_defeat == UnitDefeatVersion::kCommon) {
    // The first character's normal module's link takes the record alone
    // and hands on the killer's two words.
    EXPECT_EQ(link.r[1], 0x77u);
    EXPECT_EQ(link.r[2], player_);
    return;
  }
  EXPECT_EQ(link.r[1], 0x200u);
  EXPECT_EQ(link.r[2], 0x77u);
  EXPECT_EQ(link.r[3], player_);
  // Only the longer form is handed the two words kept of the killer; the other ends with the
  // player record.
  if (!two_words) {
    EXPECT_EQ(link.r[4], 0x51u);
    EXPECT_EQ(link.r[5], 0x52u);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, GaugedCoreLibraryTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

}  // namespace
}  // namespace orvane::module
