/*
 * Drives the timed core's entries on guest memory and compares the words they leave and the calls
 * they make. Tables and game words go in before the set-up, which reads them; words of the work
 * area go in after it, since the area exists only from then on. Services the core calls are
 * doubles that record their arguments, so a score, an effect or a started task is checked as a
 * call. The first tests use one build; the parameterised ones at the end repeat what differs
 * between libraries, with expectations from one row per build.
 */
#include "generated/module/enemies/timed_twin_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/tests/block_core_fixture.h"

namespace orvane::module {
namespace {

// Work-area offsets of the core.
constexpr uint32_t kBlock0 = 7332, kBlock1 = 7476;
// Offsets inside one block, to be added to kBlock0 or kBlock1. The blocks lie 7476 - 7332 = 144
// bytes apart, so the hit points of block 1 are at 7476 + 100 = 7576.
constexpr uint32_t kHealth = 100, kStart = 104, kThreshold = 108, kLatch = 112, kNoBlink = 116, kTint = 120,
                   kFlashes = 124, kJoined = 136;
// Absolute offsets in the work area, used as they stand; Late is meant for the words from +7680
// on.
constexpr uint32_t kDefeated = 7628, kStarted = 7632, kBlocked = 7636, kByDamage = 7640, kPending = 7644,
                   kPendingHit = 7648;
// The words from +7680 on, in the base layout.
constexpr uint32_t kGaugeMax = 7680, kTimeUp = 7688, kHitterWord = 7700, kHitter = 7704;
// Byte offsets in the gauge block. Maxima and values are 0x20 bytes apart, room for eight words:
// value 7 lies at 0x48 + 4 * 7 = 0x64 and its 16-bit half at 0x68 + 2 * 7 = 0x76.
constexpr uint32_t kGaugeMaxima = 0x28, kGaugeValues = 0x48, kGaugeHalves = 0x68, kGaugeFlag = 0x88;

// A timed core over the fixture's set-up tables, with doubles of the score,
// the effect, the listed object and the attached entries besides.
constexpr BlockCoreTables kTimedCoreTables{
    {sym::TimedCoreSetUpMode0, sym::TimedCoreSetUpMode1, sym::TimedCoreSetUpMode2, sym::TimedCoreSetUpMode2Low},
    sym::TimedCoreScores,
    sym::TimedCoreHitAlt,
    28};
class TimedCoreTest : public BlockCoreTest {
 protected:
  explicit TimedCoreTest(const BuildDescriptor& build = kSelaRuzareraBuild) : BlockCoreTest(build, kTimedCoreTables) {
    // The serial is raised before it is returned, so the first attachment gets 1 and 0 is left to
    // mean a full table.
    RegisterRoutine(ThisImage(), sym::AttachObjectEntry,
                    [this](PPCContext& c, uint8_t*) { c.r3 = attach_full_ ? 0 : ++serial_; });
    // Registered without a body, these leave just a record for CallsOf to return.
    for (CodeSymbol s : {sym::AddScore, sym::SpawnEffect, sym::StartListedObject, sym::DetachObjectEntry}) {
      RegisterRoutine(ThisImage(), s);
    }
  }

  // Runs the set-up and keeps the work area's address, read from the object's word at +2304.
  // Tables and game words must be ready before the call, and WorkWord and SetWorkWord are of use
  // only after it. A set-up that gets no area leaves the word 0, so that case calls the entry
  // directly.
  void Init() {
    Call(sym::TimedCoreInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  // Moves an offset from +7680 on to where the build keeps it: with a late shift of 4 the time-up
  // word of 7688 is found at 7692. Block offsets must not go through it.
  uint32_t Late(uint32_t offset) { return offset + Build().timed_core.late_shift; }
  // Read as signed, because a blocked core can drop below 0, for example to -500.
  int32_t Health() { return static_cast<int32_t>(WorkWord(kBlock0 + kHealth)); }
  void SetHealth(int32_t h) { SetWorkWord(kBlock0 + kHealth, static_cast<uint32_t>(h)); }
  // Sends one hit through the core's hit routine and returns its result: the tests expect 0 from
  // the hit that begins the defeat and 1 otherwise. A source of 0 means a hit without a hitter.
  uint32_t Hit(int32_t damage, uint32_t source = 0) {
    return Call<uint32_t>(sym::TimedCoreHitAlt, HitRecordOf(damage, source), 0u, object_);
  }

  uint32_t serial_ = 0;
  bool attach_full_ = false;
};

TEST_F(TimedCoreTest, SetsUpItsBlocksNodesTasksAndGauge) {
  // The words the set-up has to clear get non-zero values first, since a word that was 0 already
  // could not show the clearing.
  SetWord(sym::AssemblyHandleWords, 5, kAssembly3BaseHandle);
  SetWord(sym::AssemblyHandleWords, 6, kAssembly3OverlayHandle);
  SetWord(sym::BreakUpSignal, 9);
  // SetWord counts in words: 0x48 / 4 + 7 = 25 is gauge value 7, read back below by its byte
  // offset.
  SetWord(sym::GaugeBlock, 33, kGaugeValues / 4 + 7);
  Poke<uint16_t>(Addr(sym::GaugeBlock) + kGaugeHalves + 14, 3);
  // Positions are 16.16 fixed point: 0x80000 is 8, and 120 - 8 = 112 gives the 0x700000 expected
  // below. Byte 12 is the word of layer 3.
  SetGameWord(kSelaRuzareraBuild.layer_x_offsets + 12, 0x80000);
  Init();
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::TimedCoreInit));
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TimedCoreUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::TimedCoreRelease));
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 120u);
  EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly3BaseHandle), 0u);
  EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly3OverlayHandle), 0u);
  EXPECT_EQ(WordAt(sym::BreakUpSignal), 0u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(WorkWord(4), game_block_);
  // Word +28 holds the task manager's address, or 0 when none was free; the watch routine is
  // installed there and not in the object.
  EXPECT_EQ(Peek<uint32_t>(WorkWord(28) + 5824), Addr(sym::TimedCoreWatch));
  EXPECT_EQ(Tasks5(), (std::vector<uint32_t>{Addr(sym::TimedCoreEntryStart), Addr(sym::TimedCoreClockStart)}));
  // x = 120 less the offset of layer 3, y = 160, in every history pair.
  EXPECT_EQ(WorkWord(8), 0x700000u);
  EXPECT_EQ(WorkWord(12), 0xA00000u);
  // Pair 71 is the last one: 6756 + 8 * 72 = 7332, where block 0 begins, so writing one pair more
  // would overwrite the block.
  EXPECT_EQ(WorkWord(6756 + 8 * 71), 0x700000u);
  EXPECT_EQ(WorkWord(6756 + 8 * 71 + 4), 0xA00000u);
  EXPECT_EQ(WorkWord(20), 16u);
  EXPECT_EQ(WorkWord(36), 3u);
  EXPECT_EQ(WorkWord(124), 300u);
  EXPECT_EQ(WorkWord(124 + 288 * 12), 564u);
  EXPECT_EQ(WorkWord(124 + 288 * 16), 476u);
  EXPECT_EQ(WorkWord(5076 + 84 * 3), 5u);
  EXPECT_EQ(WorkWord(5076 + 84 * 9), 5u);
  // Record 19 ends this array: 5076 + 84 * 20 = 6756, where the history pairs start.
  EXPECT_EQ(WorkWord(5076 + 84 * 19), 1u);
  // Mode 0's hit points on block 0, whose joined warning keeps the gauge's quarter.
  EXPECT_EQ(Health(), 40000);
  EXPECT_EQ(WorkWord(kBlock0 + kStart), 40000u);
  EXPECT_EQ(WorkWord(kBlock0 + kJoined), 1u);
  // 115072 / 4 = 28768, and not the 10000 that a quarter of the block's own 40000 would give.
  EXPECT_EQ(WorkWord(kBlock0 + kThreshold), 115072u / 4);
  EXPECT_EQ(WorkWord(kGaugeMax), 115072u);
  EXPECT_EQ(WorkWord(kBlock0 + kTint), 0x808080u);
  EXPECT_EQ(WorkWord(kBlock1 + kTint), 0x808080u);
  // The group: owner, hit routine, nodes from their entries.
  ExpectMode0Group(kBlock0, kBlock1);
  // The gauge cleared and flagged; the successor started with the core's address.
  EXPECT_EQ(Gauge(kGaugeValues + 4 * 7), 0u);
  EXPECT_EQ(Peek<uint16_t>(Addr(sym::GaugeBlock) + kGaugeHalves + 14), 0u);
  EXPECT_EQ(Gauge(kGaugeFlag), 1u);
  const auto listed = CallsOf(sym::StartListedObject);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].r[0], 142u);
  // The fourth argument is the address of a parameter block, so these checks read through it.
  EXPECT_EQ(Peek<uint32_t>(static_cast<uint32_t>(listed[0].r[3]) + 12), object_);
  EXPECT_EQ(Peek<uint32_t>(static_cast<uint32_t>(listed[0].r[3]) + 16), 0u);
}

// Game word 84 picks the set-up table, and for mode 2 the byte at +144 of the game block picks
// between two: 20000 hit points when it is 1, 10000 when it is 0. Mode 1 fills block 1 instead of
// block 0, so each case names the block to read.
TEST_F(TimedCoreTest, EachModeTakesItsTable) {
  struct Case {
    uint32_t mode;
    uint8_t state_byte;
    uint32_t block;
    int32_t health;
  };
  const Case cases[] = {
      {0, 1, kBlock0, 40000}, {1, 1, kBlock1, 30000}, {2, 1, kBlock0, 20000},
      {2, 0, kBlock0, 10000}, {5, 1, kBlock0, 40000},  // as mode 0
  };
  for (const Case& k : cases) {
    // Puts mode and byte in one number, so the two cases of mode 2 show as 21 and 20 in a failure
    // message.
    SCOPED_TRACE(k.mode * 10 + k.state_byte);
    Fresh();
    SetGameWord(84, k.mode);
    Poke<uint8_t>(game_block_ + 144, k.state_byte);
    Init();
    EXPECT_EQ(WorkWord(32), k.mode);
    EXPECT_EQ(WorkWord(k.block + kHealth), static_cast<uint32_t>(k.health));
    // A block that is not joined warns below its own quarter.
    if (k.block == kBlock1) {
      // 30000 / 4 = 7500. Block 0 is left out, as its joined warning follows the gauge maximum.
      EXPECT_EQ(WorkWord(kBlock1 + kThreshold), static_cast<uint32_t>(k.health / 4));
    }
    EXPECT_NE(Entry(k.block), 0u);
  }
}

// What the set-up does without what it needs: no work area (the object
// goes, nothing installed), no task manager (no task started), a table row
// naming a block the core lacks (skipped), no collision group (played
// without one).
TEST_F(TimedCoreTest, ASetUpWithoutWhatItNeedsWritesNothingItCannot) {
  Fresh();
  // Marks the map of work blocks as taken, so the set-up is refused an area. It must then set the
  // object's word at +112, the same word by which the watch lets a core go, and install no release
  // routine.
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  Call(sym::TimedCoreInit, object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 112), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
  EXPECT_TRUE(CallsOf(sym::StartListedObject).empty());

  Fresh();
  // The row names block 2, while the core has blocks 0 and 1. Both stay without hit points and
  // without a group, yet the gauge maximum is written, since it follows the mode and not the row.
  SetTable(sym::TimedCoreSetUpMode0, 2, 40000);
  Init();
  EXPECT_EQ(Health(), 0);
  EXPECT_EQ(WorkWord(kBlock1 + kHealth), 0u);
  EXPECT_EQ(Entry(kBlock0), 0u);
  EXPECT_EQ(Entry(kBlock1), 0u);
  EXPECT_EQ(WorkWord(kGaugeMax), 115072u);

  Fresh();
  SetTable(sym::TimedCoreSetUpMode0, 0, 40000);
  // Without a collision group the block's entry word stays 0, and the update, the accessor and the
  // release must cope with that: pending damage still takes 40000 down to 39900, and nothing
  // enters the removal queue.
  list_full_ = true;
  Init();
  EXPECT_EQ(Entry(kBlock0), 0u);
  SetWorkWord(kPending, 100);
  Call(sym::TimedCoreUpdate, object_);
  Call(sym::UnitAccessorA, object_, 1u);
  Call(sym::TimedCoreRelease, object_);
  EXPECT_EQ(Health(), 40000 - 100);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);

  list_full_ = false;
  Fresh();
  // Marks ten task managers, 8848 bytes apart, as in use, so the set-up finds none and word +28
  // stays 0. The update routine is installed all the same.
  for (uint32_t m = 0; m < 10; ++m) Poke<uint16_t>(Addr(sym::TaskManagerArray) + 8848 * m + 5828, 1);
  RegisterRoutine(ThisImage(), sym::StartTask5);
  Init();
  EXPECT_EQ(WorkWord(28), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TimedCoreUpdate));
  SetHealth(10);
  EXPECT_EQ(Hit(10, player_), 0u);  // the defeat starts nothing either
  EXPECT_EQ(WorkWord(kDefeated), 1u);
  EXPECT_TRUE(CallsOf(sym::StartTask5).empty());
}

// Each row loses hit points in one of two ways: a direct call of the hit routine, or damage left
// in the pending word for the next update. The checks behind the continue apply to rows that end
// in a defeat.
TEST_F(TimedCoreTest, HitsAndPendingDamageFollowTheDefeatRules) {
  struct Case {
    const char* name;
    bool pending;
    // With the switch at 0 no defeat begins. time_up, and started for pending damage, make the
    // damage vanish, while blocked lets it through and holds back just the defeat.
    uint32_t defeat_switch, time_up, blocked, started;
    int32_t health, damage;
    int32_t health_after;
    bool defeated;
    uint32_t mode = 0, score = 1000;  // the score word of the mode at work +32
  };
  // Worked rows: 1000 - 999 leaves 1, which stands; 1000 - 1000 with the switch off is lifted to
  // 512, so the core goes on; with blocked set, 1000 - 1500 stays at -500 and no defeat follows.
  const Case cases[] = {
      {"a hit", false, 1, 0, 0, 0, 1000, 100, 900, false},
      {"a hit to exactly 0 in mode 3", false, 1, 0, 0, 0, 1000, 1000, 0, true, 3, 4000},
      {"a hit leaving 1", false, 0, 0, 0, 0, 1000, 999, 1, false},
      {"a hit to exactly 0, switch off", false, 0, 0, 0, 0, 1000, 1000, 512, false},
      {"a hit to exactly 0", false, 1, 0, 0, 0, 1000, 1000, 0, true},
      {"a hit past 0", false, 1, 0, 0, 0, 1000, 1500, 0, true},
      {"time up takes nothing", false, 1, 1, 0, 0, 1000, 1500, 1000, false},
      {"blocked keeps the hit points", false, 1, 0, 1, 0, 1000, 1500, -500, false},
      {"no hit points left", false, 1, 0, 0, 0, 0, 100, 0, false},
      {"pending", true, 1, 0, 0, 0, 1000, 100, 900, false},
      {"pending to 0, switch off", true, 0, 0, 0, 0, 1000, 1000, 512, false},
      {"pending to 0", true, 1, 0, 0, 0, 1000, 1000, 0, true},
      {"pending while time up", true, 1, 1, 0, 0, 1000, 1000, 1000, false},
      {"pending after the defeat began", true, 1, 0, 0, 1, 1000, 1000, 1000, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fresh();
    Init();
    SetDefeatSwitch(k.defeat_switch);
    SetWorkWord(Late(kTimeUp), k.time_up);
    SetWorkWord(kBlocked, k.blocked);
    SetWorkWord(kStarted, k.started);
    // The score is looked up by the mode copied to work +32. Changing the copy after the set-up
    // tests mode 3's score without another set-up table coming into play.
    SetWorkWord(32, k.mode);
    SetWord(sym::TimedCoreScores, 4000, 3);
    SetHealth(k.health);
    // Calls from before this point may be on record, so awards are counted as a difference.
    const size_t before = CallsOf(sym::AwardKillScore).size();
    if (k.pending) {
      SetWorkWord(kPending, static_cast<uint32_t>(k.damage));
      // Pending damage has a hit record of its own inside the work area, with the hitter at +8. A
      // defeat from it must pass the address of this record on to the award.
      Poke<uint32_t>(work_ + kPendingHit + 8, player_);
      Call(sym::TimedCoreUpdate, object_);
      // Cleared even when time is up or the defeat has begun, so refused damage is dropped and not
      // held over for a later update.
      EXPECT_EQ(WorkWord(kPending), 0u);
    } else {
      EXPECT_EQ(Hit(k.damage, player_), k.defeated ? 0u : 1u);
      // The latch is set for refused hits too: it marks the contact and not a loss of hit points.
      EXPECT_EQ(WorkWord(kBlock0 + kLatch), 1u);
    }
    EXPECT_EQ(Health(), k.health_after);
    EXPECT_EQ(WorkWord(kDefeated), k.defeated ? 1u : 0u);
    EXPECT_EQ(WorkWord(kByDamage), k.defeated ? 1u : 0u);
    const auto awards = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(awards.size() - before, k.defeated ? 1u : 0u);
    if (!k.defeated) continue;
    if (k.pending) {
      EXPECT_EQ(awards.back().r[1], work_ + kPendingHit);
    }
    EXPECT_EQ(awards.back().r[2], k.score);
    EXPECT_EQ(WorkWord(kStarted), 1u);
    EXPECT_EQ(WorkWord(kBlock0 + kNoBlink), 1u);
    // The defeat switches the collision group off through the entry's word at +8.
    EXPECT_EQ(Peek<uint32_t>(Entry(kBlock0) + 8), 0u);
    EXPECT_EQ(Tasks5(), std::vector<uint32_t>{Addr(sym::TimedCoreDefeatStart)});
    // A later hit only marks the block.
    SetWorkWord(kBlock0 + kLatch, 0);
    // The latch was cleared just before, so this hit has to set it again. The result is 1 because
    // the defeat has already begun, and no second award may follow.
    EXPECT_EQ(Hit(5000, player_), 1u);
    EXPECT_EQ(WorkWord(kBlock0 + kLatch), 1u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), before + 1);
  }
}

// The tint of both blocks on one update: a flash on every second contact
// frame, and the warning that a joined block 0 writes on both. Block 1 has no
// collision group here, so the update passes it over and it keeps the
// warning.
TEST_F(TimedCoreTest, TheUpdateTintsBothBlocksAndPublishesTheGauge) {
  struct Case {
    const char* name;
    uint32_t contact0, flashes0, frame;
    int32_t health;
    uint32_t tint0, tint1;
  };
  // The mask 0xC3F holds bits 0 to 5, 10 and 11, so 0x1 and 0x400 count as contact and 0x40 does
  // not. The count before the update decides: at 0 the plain tint stays, at 1 the flash shows, and
  // either is then raised by one. 100 hit points lie below the threshold of 28768, so the warning
  // applies, visible on frame 0x10 and not on 0x2.
  const Case cases[] = {
      {"contact, even count", 0x1, 0, 0, 40000, 0x808080, 0x808080},
      {"contact, odd count", 0x400, 1, 0, 40000, 0xC0C000, 0x808080},
      {"contact outside the mask", 0x40, 1, 0, 40000, 0x808080, 0x808080},
      {"low, blink frame", 0, 0, 0x10, 100, 0xFF1010, 0xFF1010},
      {"low, other frame", 0, 0, 0x2, 100, 0x808080, 0x808080},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fresh();
    Init();
    SetHealth(k.health);
    SetWorkWord(kBlock0 + kFlashes, k.flashes0);
    Poke<uint32_t>(Node(kBlock0, 1) + 20, k.contact0);
    SetWord(sym::StageFrameCounter, k.frame);
    Call(sym::TimedCoreUpdate, object_);
    EXPECT_EQ(WorkWord(kBlock0 + kTint), k.tint0);
    EXPECT_EQ(WorkWord(kBlock1 + kTint), k.tint1);
    // The contact word is used up even when it lies outside the mask, so one contact cannot count
    // on two updates.
    EXPECT_EQ(Peek<uint32_t>(Node(kBlock0, 1) + 20), 0u);
    EXPECT_EQ(WorkWord(kBlock0 + kFlashes), k.flashes0 + ((k.contact0 & 0xC3F) ? 1 : 0));
    if (k.contact0 & 0xC3F) {
      EXPECT_EQ(WorkWord(kBlock0 + kLatch), 0u);
    }
    EXPECT_EQ(Gauge(kGaugeMaxima), 115072u);
    EXPECT_EQ(Gauge(kGaugeValues), static_cast<uint32_t>(k.health));
  }
  // Pending damage flashes the blocks that have a group; a negative value
  // shows as 0; after the defeat only the gauge is published.
  SetWorkWord(kBlock0 + kFlashes, 1);
  SetWorkWord(kBlock1 + kFlashes, 1);
  // 0x123 is none of the tints expected from the update, so finding it again shows that the block
  // was passed over.
  SetWorkWord(kBlock1 + kTint, 0x123);
  SetDefeatSwitch(0);
  SetWorkWord(kPending, 5);
  Call(sym::TimedCoreUpdate, object_);
  EXPECT_EQ(WorkWord(kBlock0 + kTint), 0xC0C000u);
  EXPECT_EQ(WorkWord(kBlock1 + kTint), 0x123u);
  EXPECT_EQ(WorkWord(kBlock1 + kFlashes), 1u);
  SetHealth(-7);
  SetWorkWord(kDefeated, 1);
  SetWorkWord(kBlock0 + kTint, 0x123);
  Call(sym::TimedCoreUpdate, object_);
  EXPECT_EQ(Gauge(kGaugeValues), 0u);
  EXPECT_EQ(WorkWord(kBlock0 + kTint), 0x123u);
}

// Calls the defeat directly, past the rules for hits. A hitter whose chain word is set suppresses
// the effect; whether the request then goes through SetRequestWord or ApplyRequestWord depends on
// the mode as well.
TEST_F(TimedCoreTest, DefeatEffectAndRequestFollowTheHitter) {
  struct Case {
    const char* name;
    bool with_hitter;
    uint32_t chain_word, mode;
    bool effect, by_request;
  };
  const Case cases[] = {
      {"no hitter", false, 0, 1, true, false},
      {"hitter without its chain word", true, 0, 1, true, false},
      {"hitter in mode 1", true, 5, 1, false, true},
      {"hitter in mode 2", true, 5, 2, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fresh();
    Init();
    // Set after the set-up on purpose: the request follows the game word at the time of the
    // defeat, whereas the score uses the copy in the work area.
    SetGameWord(84, k.mode);
    Poke<uint32_t>(player_ + 20, k.chain_word);
    // A position unlike the one from the set-up, so the creation words checked below must come
    // from where the core is now.
    SetWorkWord(8, 0x100000);
    SetWorkWord(12, 0x200000);
    const auto before_effects = CallsOf(sym::SpawnEffect).size();
    const auto before_requests = CallsOf(sym::SetRequestWord).size();
    const auto before_applied = CallsOf(sym::ApplyRequestWord).size();
    Call(sym::TimedCoreDefeat, work_, HitRecordOf(1, k.with_hitter ? player_ : 0));
    EXPECT_EQ(WorkWord(kHitterWord), k.with_hitter ? k.chain_word : 0u);
    EXPECT_EQ(WorkWord(kHitter), k.with_hitter ? player_ : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), k.with_hitter ? 0x1000u + 164 : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), k.with_hitter ? 0x1000u + 176 : 0u);
    const auto effects = CallsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size() - before_effects, k.effect ? 1u : 0u);
    if (k.effect) {
      EXPECT_EQ(effects.back().r[0], 0u);
      EXPECT_EQ(effects.back().r[1], 140u);
      EXPECT_EQ(WordAt(sym::CreationWords, 0), 0x100000u);
      EXPECT_EQ(WordAt(sym::CreationWords, 2), 0x200000u);
      EXPECT_EQ(WordAt(sym::CreationWords, 3), 140u);
      EXPECT_EQ(WordAt(sym::CreationWords, 4), 0u);
    }
    const auto requests = CallsOf(sym::SetRequestWord);
    ASSERT_EQ(requests.size() - before_requests, k.by_request ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size() - before_applied, k.by_request ? 0u : 1u);
    if (k.by_request) {
      EXPECT_EQ(requests.back().r[0], 176u);
      EXPECT_EQ(requests.back().r[1], player_);
      EXPECT_EQ(requests.back().r[2], 5u);
      EXPECT_EQ(requests.back().r[3], 0x1000u + 176);
    } else {
      // When SetRequestWord is not used, the same 176 goes into a word of the bullet manager
      // instead.
      EXPECT_EQ(Peek<uint32_t>(WordAt(sym::BulletManagerPtr) + 296020), 176u);
      EXPECT_EQ(Peek<uint32_t>(WordAt(sym::BulletManagerPtr) + 296016), 0u);
    }
  }
}

TEST_F(TimedCoreTest, TheWatchLetsATimedOutCoreLeaveBelowThePlayfield) {
  struct Case {
    uint32_t time_up;
    int32_t y;
    bool leaves;
  };
  // 0x1E00000 is 480 in 16.16 fixed point: at exactly 480 the core stays, and one unit further it
  // leaves. The first row is lower still, at 496, but its time is not up, so it stays.
  const Case cases[] = {{0, 0x1F00000, false}, {1, 0x1E00000, false}, {1, 0x1E00001, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.y);
    Fresh();
    Init();
    // Switches the group on, so that a leaving core can be seen to switch it off again.
    Call(sym::UnitAccessorA, object_, 1u);
    SetWorkWord(Late(kTimeUp), k.time_up);
    SetWorkWord(12, static_cast<uint32_t>(k.y));
    Call(sym::TimedCoreWatch, object_, WorkWord(28), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 112), k.leaves ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry(kBlock0) + 8), k.leaves ? 0u : 1u);
  }
}

TEST_F(TimedCoreTest, TheReleaseHandsBackTheGroupsAndSwitchesOffWhatTheListCannotTake) {
  SetTable(sym::TimedCoreSetUpMode0, 0, 40000);
  Init();
  const uint32_t entry0 = Entry(kBlock0);
  Call(sym::UnitAccessorA, object_, 1u);
  // Leaves room for one more entry: block 0's group takes the last place in the queue, and block
  // 1's finds it full.
  SetWord(sym::HitRemovalCount, Build().sprite_list_entries - 1);
  // Block 1 gets a group of its own for the release to hand back.
  const uint32_t entry1 = NewHitArea(1);
  SetWorkWord(kBlock1, entry1);
  Poke<uint32_t>(entry1 + 8, 1);
  Call(sym::TimedCoreRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), Build().sprite_list_entries);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, Build().sprite_list_entries - 1), entry0);
  EXPECT_EQ(Peek<uint32_t>(entry0 + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry1 + 8), 0u);  // not queued, but off
}

TEST_F(TimedCoreTest, AttachmentsAreAddedFromTheirBlocksAndEndedBySerial) {
  Init();
  // Added to the 120 that the set-up left at +168, this gives the 123 that appears twice in each
  // parameter block.
  Poke<int32_t>(object_ + 184, 3);
  DirtyStack();
  std::vector<std::vector<uint32_t>> blocks;
  // Takes the place of the constructor's double and copies the nine words during the call, while
  // the caller's block is still valid.
  RegisterRoutine(ThisImage(), sym::AttachObjectEntry, [&](PPCContext& c, uint8_t*) {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < 9; ++i) words.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * i));
    blocks.push_back(words);
    c.r3 = blocks.size() == 1 ? 0 : 41;  // the first finds the table full
  });
  Call(sym::TimedCoreAddAttachments, object_);
  ASSERT_EQ(blocks.size(), 2u);
  const uint32_t pair = work_ + 8, word = work_ + 24;
  // The second and seventh words are addresses into the work area, not values. The two attachments
  // mirror each other: 0xFFC00000 is -64 and 0x400000 is 64 in 16.16, and 232 and 280 lie 24 to
  // either side of 256.
  EXPECT_EQ(blocks[0], (std::vector<uint32_t>{5, pair, 0xFFC00000u, 0x200000, 123, 123, word, 232, 0}));
  EXPECT_EQ(blocks[1], (std::vector<uint32_t>{5, pair, 0x400000, 0x200000, 123, 123, word, 280, 0}));
  // The refused attachment leaves its slot at 0. The ending skips such a slot, so serial 41 alone
  // is detached.
  EXPECT_EQ(WorkWord(88), 0u);
  EXPECT_EQ(WorkWord(92), 41u);
  Call(sym::TimedCoreEndAttachments, object_);
  const auto ended = CallsOf(sym::DetachObjectEntry);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].r[0], object_);
  EXPECT_EQ(ended[0].r[1], 41u);
}

// ---- per library ------------------------------------------------------------

class TimedCoreLibraryTest : public TimedCoreTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static, so it can be used here although the base that takes the build is
  // constructed before the parameter interface.
  TimedCoreLibraryTest() : TimedCoreTest(*GetParam()) {}
};

// Expectations that differ between builds. They are looked up by descriptor, so a build added to
// AllBuilds needs a row too.
struct TimedCoreLibraryRow {
  const BuildDescriptor* build;
  int32_t gauge[4];  // mode 0, 1, 2, and 2 with the player-state byte at 0
  uint32_t late_shift;
  uint32_t hitter_words[2];
  uint32_t effect_layer;  // 0: none
  // With own_score the core calls AddScore itself in place of AwardKillScore. With
  // request_any_mode, mode 2 goes through SetRequestWord as mode 1 does.
  bool own_score, request_any_mode;
  bool kill_request;  // the library posts the kill request in the core's place
};
const std::vector<TimedCoreLibraryRow>& TimedCoreLibraryRows() {
  static const std::vector<TimedCoreLibraryRow> rows = {
      {&kSelaRuzareraBuild, {115072, 122496, 122496, 103936}, 0, {164, 176}, 140, false, false, false},
      {&kSelaNormalBuild, {115072, 122496, 122496, 122496}, 4, {168, 184}, 125, true, false, true},
      {&kTamoRuzareraBuild, {115072, 122496, 122496, 122496}, 0, {164, 176}, 140, false, false, false},
      {&kTamoNormalBuild, {115072, 122496, 122496, 122496}, 0, {164, 176}, 140, false, false, false},
      {&kAmbrelRuzareraBuild, {159616, 167040, 167040, 167040}, 0, {184, 196}, 0, false, true, false},
      {&kAmbrelNormalBuild, {159616, 167040, 167040, 167040}, 0, {184, 196}, 0, false, true, false},
      {&kVostikRuzareraBuild, {115072, 122496, 129920, 129920}, 0, {164, 176}, 140, false, false, true},
      {&kVostikNormalBuild, {115072, 122496, 129920, 129920}, 0, {164, 176}, 140, false, false, true},
  };
  return rows;
}

TEST_P(TimedCoreLibraryTest, GaugeMaximaByMode) {
  const TimedCoreLibraryRow& row = LibraryRow(TimedCoreLibraryRows(), GetParam());
  const uint32_t modes[4] = {0, 1, 2, 2};
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Fresh();
    SetGameWord(84, modes[i]);
    // The last pass is mode 2 with the byte at 0. Only the first row expects a different maximum
    // there, 103936 instead of 122496.
    Poke<uint8_t>(game_block_ + 144, i == 3 ? 0 : 1);
    Init();
    EXPECT_EQ(WorkWord(Late(kGaugeMax)), static_cast<uint32_t>(row.gauge[i]));
    // The threshold keeps its offset in each build, while the maximum above moves with the late
    // shift. For example, 122496 / 4 = 30624.
    EXPECT_EQ(WorkWord(kBlock0 + kThreshold), static_cast<uint32_t>(row.gauge[i] / 4));
    Call(sym::TimedCoreUpdate, object_);
    EXPECT_EQ(Gauge(kGaugeMaxima), static_cast<uint32_t>(row.gauge[i]));
  }
}

TEST_P(TimedCoreLibraryTest, LayoutHitterWordsScoreEffectAndRequest) {
  const TimedCoreLibraryRow& row = LibraryRow(TimedCoreLibraryRows(), GetParam());
  EXPECT_EQ(Build().timed_core.late_shift, row.late_shift);
  Init();
  // Time up where the library keeps it: no damage.
  SetWorkWord(kTimeUp + row.late_shift, 1);
  Hit(100, player_);
  EXPECT_EQ(Health(), 40000);
  SetWorkWord(kTimeUp + row.late_shift, 0);

  // A defeat by a hitter without its chain word (the effect shows), flagged
  // for a tenth of the score.
  Poke<uint32_t>(player_ + 20, 0);
  Call(sym::TimedCoreDefeat, work_, HitRecordOf(1, player_, 0x20));
  EXPECT_EQ(WorkWord(kHitter + row.late_shift), player_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + row.hitter_words[0]);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + row.hitter_words[1]);
  const auto awards = CallsOf(sym::AwardKillScore);
  const auto added = CallsOf(sym::AddScore);
  // The record carries 0x20. A library that scores by itself adds 1000 / 10 = 100, while the
  // others hand the full 1000 to AwardKillScore.
  if (row.own_score) {
    EXPECT_TRUE(awards.empty());
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].r[0], player_);
    EXPECT_EQ(added[0].r[1], 100u);
  } else {
    EXPECT_TRUE(added.empty());
    ASSERT_EQ(awards.size(), 1u);
    EXPECT_EQ(awards[0].r[2], 1000u);
  }
  const auto effects = CallsOf(sym::SpawnEffect);
  ASSERT_EQ(effects.size(), row.effect_layer != 0 ? 1u : 0u);
  if (row.effect_layer != 0) {
    EXPECT_EQ(effects[0].r[1], row.effect_layer);
  }

  // The request routine: the kill request where the library posts it in
  // the core's place (its steps are the kill handling's).
  const RecompiledFunction kill_request = &::xrt::kit::Entry<&PostKillRequest, &ThisImage>;
  EXPECT_EQ(ThisImage().RoutineOf(sym::TimedCoreRequest) == kill_request, row.kill_request);
  // The modes below apply to the core's own request routine, so a library that binds the kill
  // request stops here.
  if (row.kill_request) return;
  struct Mode {
    uint32_t mode;
    bool by_request;
  };
  const Mode modes[] = {{0, false}, {1, true}, {2, row.request_any_mode}};
  // The defeat above left this word at 0, as its hitter had no chain word; mode 1 needs it set to
  // go through SetRequestWord.
  SetWorkWord(kHitterWord + row.late_shift, 5);
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.mode);
    SetGameWord(84, m.mode);
    const auto before = CallsOf(sym::SetRequestWord).size();
    Call(sym::TimedCoreRequest, object_);
    EXPECT_EQ(CallsOf(sym::SetRequestWord).size() - before, m.by_request ? 1u : 0u);
  }
}

TEST_P(TimedCoreLibraryTest, TheLibrarysOwnScoreSkipsUnscoredHits) {
  if (!Build().timed_core.own_score) GTEST_SKIP() << "scored through the kill score";
  Init();
  // 0x400 marks the first hit as unscored, and the second has no hitter to credit, so neither may
  // reach AddScore.
  Call(sym::TimedCoreDefeat, work_, HitRecordOf(1, player_, 0x400));
  Call(sym::TimedCoreDefeat, work_, HitRecordOf(1, 0, 0));
  EXPECT_TRUE(CallsOf(sym::AddScore).empty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, TimedCoreLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
