// The fourth character's hit pass of one attacking box against a side's
// body group: the two messages and their values by kind, level gate and
// game mode, the touching edges, an attacker spent on its first hit, and no
// gauge. Then one chain: a score item's box touching player 0's body pays
// the player through the item's touch handler, the character's score and
// pickup counters, with the sound, the cap and both alive words cleared.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "generated/module/effects/effect_record.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/effect_manager_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kBodyGroup = 4;  // side 0's bodies

// The registry under the fourth character's descriptor, the side records
// as the driver places them, a handler that records every message and
// answers as the test says.
class VostikHitPassTest : public EffectManagerTest {
 protected:
  VostikHitPassTest() : EffectManagerTest(kVostikNormalBuild) {
    Call(sym::ResetHitRegistry);
    SetWord(sym::SideRecordPointers, Player(0).address(), 0);
    SetWord(sym::SideRecordPointers, Player(1).address(), 1);
    handler_ = NewRoutine([this](PPCContext& c, uint8_t*) {
      Message m;
      for (uint32_t i = 0; i < 8; ++i) m.words[i] = Peek<uint32_t>(static_cast<uint32_t>(c.r3) + 4 * i);
      m.shape = static_cast<uint32_t>(c.r4) - 24;
      m.context = static_cast<uint32_t>(c.r5);
      messages_.push_back(m);
      c.r3 = declines_.count(m.shape) ? 0 : 1;
    });
    box_ = Alloc(16);
    SetWord(sym::GaugeModeWordA, 2);
    SetWord(sym::GaugeModeWordB, 2);
  }
  struct Message {
    uint32_t words[8];
    uint32_t shape, context;
  };
  // An enabled entry of `group` with one shape per centre, `half` pixels
  // each way.
  uint32_t Boxes(uint32_t group, std::vector<std::pair<int16_t, int16_t>> centres, int32_t half = 2,
                 uint32_t value = 0, uint32_t tag = 0, uint32_t flags = 0) {
    const uint32_t entry = Call<uint32_t>(sym::RegisterHitEntry, static_cast<uint32_t>(centres.size()), group);
    EXPECT_NE(entry, 0u);
    gp<HitShape> shape(gp<HitEntry>(entry)->first_shape);
    for (const auto& [x, y] : centres) {
      shape->params.offset_word_x = static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16;
      shape->params.offset_word_y = static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
      shape->params.extent_right = half;
      shape->params.extent_left = half;
      shape->params.extent_down = half;
      shape->params.extent_up = half;
      shape->params.value = value;
      shape->params.tag = tag;
      shape->params.flags = flags;
      shape = gp<HitShape>(shape->next);
    }
    Call(sym::SetHitHandler, entry, handler_, entry);
    Call(sym::SetHitEntryEnabled, entry, 1u);
    return entry;
  }
  gp<HitShape> S(uint32_t entry, uint32_t k = 0) {
    gp<HitShape> shape(gp<HitEntry>(entry)->first_shape);
    for (uint32_t i = 0; i < k; ++i) shape = gp<HitShape>(shape->next);
    return shape;
  }
  // The hit pass of the attacker entry's first shape against side 0.
  void TestHits(uint32_t attacker, int32_t level, uint32_t kind, uint32_t gate, uint32_t bits) {
    FillBox(*S(attacker), *gp<HitShapeBox>(box_));
    EXPECT_EQ(Call<uint32_t>(sym::CollideWithSideBodies, 0u, box_, S(attacker).address(), attacker,
                             static_cast<uint32_t>(level), kind, gate, bits),
              1u);
  }

  uint32_t handler_ = 0, box_ = 0;
  std::vector<Message> messages_;
  std::set<uint32_t> declines_;
};

TEST_F(VostikHitPassTest, BothSidesAreToldWithTheValuesOfKindLevelAndMode) {
  const struct Row {
    const char* name;
    uint32_t kind, flags;      // attack kind; the body box's flags
    int16_t attacker_y;        // the body sits at y 100, 2 pixels each way
    uint32_t gate;
    int32_t level, threshold;  // the attacker's level; the line at the current level index
    uint32_t mode;
    uint32_t body_value, bits;
    bool hit;
    uint32_t to_attacker, to_body, bits_word;
  } rows[] = {
      {"kind 0 hits an immune box", 0, 0x20, 100, 0, 0, 0, 0, 30, 8, true, 30, 7, 8},
      {"kind 1 hits an immune box", 1, 0x20, 100, 0, 0, 0, 0, 30, 1024, true, 30, 7, 1024},
      {"kind 21 misses an immune box", 21, 0x20, 100, 0, 0, 0, 0, 30, 2048, false, 0, 0, 0},
      {"kind 21 hits another box", 21, 0, 100, 0, 0, 0, 0, 30, 2048, true, 30, 7, 2048},
      {"edges touching", 0, 0, 104, 0, 0, 0, 0, 30, 8, true, 30, 7, 8},
      {"a pixel apart", 0, 0, 105, 0, 0, 0, 0, 30, 8, false, 0, 0, 0},
      {"gate, level below the line", 0, 0, 100, 1, 99, 100, 0, 30, 8, true, 30, 7, 8},
      {"gate, level on the line", 0, 0, 100, 1, 100, 100, 0, 30, 8, true, 0, 0, 8},
      {"no gate, level past the line", 0, 0, 100, 0, 500, 100, 0, 30, 8, true, 30, 7, 8},
      {"mode 2: 0 reports 1", 0, 0, 100, 0, 0, 0, 2, 0, 8, true, 1, 7, 8},
      {"mode 2: 10 reports 7", 0, 0, 100, 0, 0, 0, 2, 10, 8, true, 7, 7, 8},
      {"mode 2 at the line: 1", 0, 0, 100, 1, 100, 100, 2, 30, 8, true, 1, 0, 8},
      {"hit bits sign-extended", 0, 0, 100, 0, 0, 0, 0, 30, 0x8800, true, 30, 7, 0xFFFF8800},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call(sym::ResetHitRegistry);
    messages_.clear();
    SetWord(sym::PassModeWord, row.mode);
    SetWord(sym::PassThresholdIndex, 2);
    SetWord(sym::SideThresholdTable, static_cast<uint32_t>(row.threshold), 2);
    Player(0).gauge() = 0;
    const uint32_t body = Boxes(kBodyGroup, {{50, 100}}, 2, row.body_value, 0x55, row.flags);
    const uint32_t attacker = Boxes(0, {{50, row.attacker_y}}, 2, 7);
    TestHits(attacker, row.level, row.kind, row.gate, row.bits);
    if (!row.hit) {
      EXPECT_TRUE(messages_.empty());
      EXPECT_EQ(S(body)->contact_flags.get(), 0u);
      EXPECT_EQ(S(attacker)->contact_flags.get(), 0u);
      continue;
    }
    ASSERT_EQ(messages_.size(), 2u);
    // The attacker first.
    const Message& a = messages_[0];
    EXPECT_EQ(a.context, attacker);
    EXPECT_EQ(a.shape, S(attacker).address());
    EXPECT_EQ((std::vector<uint32_t>{a.words[0], a.words[1], a.words[2], a.words[4]}),
              (std::vector<uint32_t>{2, row.to_attacker, Player(0).address(), 0}));
    const Message& b = messages_[1];
    EXPECT_EQ(b.context, body);
    EXPECT_EQ((std::vector<uint32_t>{b.words[0], b.words[1], b.words[3], b.words[4], b.words[7]}),
              (std::vector<uint32_t>{row.bits_word, row.to_body, attacker,
                                     static_cast<uint32_t>(row.attacker_y - 2), 0x55}));
    EXPECT_EQ(S(body)->contact_flags.get(), row.bits_word);
    EXPECT_EQ(S(attacker)->contact_flags.get(), 2u);
    // These modules keep no gauge, whatever the gauge mode words say.
    EXPECT_EQ(Player(0).gauge().get(), 0);
  }
}

// A shot spent on its first hit tests none of the body's other boxes and
// no further body; a declining body box is not hit again.
TEST_F(VostikHitPassTest, ASpentAttackerEndsTheWalkAndADecliningBoxStaysOut) {
  const uint32_t first = Boxes(kBodyGroup, {{50, 100}, {51, 100}});
  const uint32_t second = Boxes(kBodyGroup, {{50, 100}});
  const uint32_t attacker = Boxes(0, {{50, 100}});
  declines_ = {S(attacker).address()};
  TestHits(attacker, 0, 0, 0, 8);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[1].shape, S(first).address());
  EXPECT_EQ(S(attacker)->active.get(), 0u);
  EXPECT_EQ(S(first, 1)->contact_flags.get(), 0u);
  EXPECT_EQ(S(second)->contact_flags.get(), 0u);

  // A body box that declines loses its alive word: the next shot passes it.
  Call(sym::ResetHitRegistry);
  messages_.clear();
  const uint32_t body = Boxes(kBodyGroup, {{50, 100}});
  const uint32_t shot = Boxes(0, {{50, 100}});
  declines_ = {S(body).address()};
  TestHits(shot, 0, 0, 0, 8);
  EXPECT_EQ(S(body)->active.get(), 0u);
  EXPECT_EQ(S(shot)->active.get(), 1u);
  messages_.clear();
  TestHits(Boxes(0, {{50, 100}}), 0, 0, 0, 8);
  EXPECT_TRUE(messages_.empty());
}

// ---- the chain ----------------------------------------------------------------

// The item's hit entry as the attacker, with the item's own touch handler;
// the character's score and pickup counters run as they are, the player's
// event lookup, the sound and the collect phase are doubled.
class VostikItemTouchChain : public VostikHitPassTest {
 protected:
  VostikItemTouchChain() {
    for (uint32_t k = 0; k < 2; ++k) {
      Player(k).game_block() = stage_;
      Player(k)->number = static_cast<int8_t>(k);
    }
    RegisterRoutine(ThisImage(), sym::IsJobAlive, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
    RegisterRoutine(ThisImage(), sym::StartCollectPhase, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
    RegisterRoutine(ThisImage(), sym::PushSoundCommandB);
    SetWord(sym::SoundRingBusyWord, 0);
  }
  // A kind-1 item in record `k` at (50.0, 100.0), 8 pixels each way, worth
  // `value`.
  EffectRecord Item(uint32_t k, int32_t value) {
    const EffectRecord r = Record(k);
    r->in_use = 1;
    r->kind = 1;
    r->value = value;
    r->x = 50 * kU;
    r->y = 100 * kU;
    r.game_block() = stage_;
    const uint32_t entry = Call<uint32_t>(sym::RegisterHitEntry, 1u, 19u);
    Call(sym::SetHitHandler, entry, Addr(sym::CollectItem), r.address());
    Call(sym::SetHitEntryEnabled, entry, 1u);
    const gp<HitShape> shape(gp<HitEntry>(entry)->first_shape);
    shape->params.extent_right = 8;
    shape->params.extent_left = 8;
    shape->params.extent_down = 8;
    shape->params.extent_up = 8;
    shape->params.position = r.address() + static_cast<uint32_t>(offsetof(EffectRecordFixed, x));
    r.sprite_entry() = entry;
    return r;
  }
};

TEST_F(VostikItemTouchChain, ATouchedItemPaysThePlayerByTheCharactersRules) {
  Stage()->mode = 1;  // the item's own value, counted by the pickup counters
  const PlayerBlock p = Player(0);
  p.score() = 3999999990u;
  p.item_value() = 9998;
  p.item_total() = 500;
  const uint32_t body = Boxes(kBodyGroup, {{52, 104}}, 2, 30, 0x55);
  const EffectRecord item = Item(2, 500);
  const uint32_t entry = item.sprite_entry();

  TestHits(entry, 0, 0, 0, 8);

  // The item heard of the touch first (its handler answers 0: spent), then
  // the body, with the item's entry and box top.
  EXPECT_EQ(S(entry)->active.get(), 0u);
  EXPECT_EQ(S(entry)->contact_flags.get(), 2u);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].context, body);
  EXPECT_EQ(messages_[0].words[0], 8u);
  EXPECT_EQ(messages_[0].words[3], entry);
  EXPECT_EQ(messages_[0].words[4], static_cast<uint32_t>(92));
  EXPECT_EQ(S(body)->active.get(), 1u);

  // Paid: the score capped at 3,999,999,999, one kind-1 pickup (+3 value,
  // capped at 9,999, +3 total), the sound under its guard; the item shows
  // the value it had before and flies as a value number.
  EXPECT_EQ(item.player(), p.address());
  EXPECT_EQ(p.score().get(), 3999999999u);
  EXPECT_EQ(p.kind_count(1).get(), 1);
  EXPECT_EQ(p.item_value().get(), 9999);
  EXPECT_EQ(p.item_total().get(), 503);
  EXPECT_EQ(item->value.get(), 9998);
  ASSERT_EQ(CallsOf(sym::PushSoundCommandB).size(), 1u);
  const auto sound = CallsOf(sym::PushSoundCommandB)[0];
  EXPECT_EQ((std::vector<uint32_t>{static_cast<uint32_t>(sound.r[0]), static_cast<uint32_t>(sound.r[1]),
                                   static_cast<uint32_t>(sound.r[2]), static_cast<uint32_t>(sound.r[3])}),
            (std::vector<uint32_t>{6, 111, 24, 16}));
  EXPECT_EQ(WordAt(sym::SoundCooldownWord), 3u);
  ASSERT_EQ(CallsOf(sym::StartCollectPhase).size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(CallsOf(sym::StartCollectPhase)[0].r[1]), -2);

  // A body that declines loses its alive word too; a second item is paid
  // the same way, its sound held back by the guard.
  declines_ = {S(body).address()};
  S(body)->contact_flags = 0;
  messages_.clear();
  const EffectRecord second = Item(3, 200);
  TestHits(second.sprite_entry(), 0, 0, 0, 8);
  EXPECT_EQ(S(body)->active.get(), 0u);
  EXPECT_EQ(p.score().get(), 3999999999u);
  EXPECT_EQ(p.kind_count(1).get(), 2);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), 1u);
}

}  // namespace
}  // namespace orvane::module
