// The third character's player counters: every score item raises its
// kind's tally and both counters by steps the mode word and the item's two
// flags choose, the counters are held at their tops, and crossing a mark
// raises a one-shot event; the counters fall by fixed or given amounts,
// are reset for a new life, and a restart after a result takes counter C's
// start value for the mode.

#include "generated/module/players/ambrel_counters.h"

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "generated/module/stage/game_flow.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace ambrel_counters {

constexpr uint32_t kTalliedKinds = 4;
constexpr uint32_t kLastKind = 5;
constexpr uint32_t kModes = 3;

// The three sizes of a collection: the largest, the middle and the
// smallest steps.
enum Size : uint32_t { kLarge, kMiddle, kSmall, kSizes };

// A mark on a counter whose crossing from below raises an event.
struct CrossingEvent {
  bool on_counter_a;
  int32_t mark;
  uint32_t event;  // 0: none
};

struct TallyRules {
  bool flag_b_alone;  // flag b alone selects the largest steps
  int32_t counter_steps[kSizes][kTalliedKinds];
  int32_t counter_c_top, counter_a_top;
  CrossingEvent crossing;
};

constexpr int32_t kTallySteps[kSizes] = {4, 2, 1};

constexpr TallyRules kModeRules[kModes] = {
    {true, {{4, 8, 20, 40}, {2, 4, 10, 20}, {1, 2, 5, 10}}, 9999, 999999, {true, 100000, 52}},
    {false, {{4, 16, 32, 64}, {2, 8, 16, 32}, {1, 4, 8, 16}}, 9999, 99999, {false, 0, 0}},
    {false, {{8, 20, 40, 80}, {4, 10, 20, 40}, {2, 5, 10, 20}}, 30000, 99999, {false, 30000, 53}},
};

// Counter A's fixed fall.
constexpr int32_t kCounterAFall = 55;

// A mode's start entry, a row of the course table that the other
// libraries' player resets test the same way; its word +20 of 6 has the
// restart clear the start byte.
struct ModeStartEntry {
  uint8_t owned_0[20];
  be<int32_t> start_rule;
};
XRT_CHECK_SIZE(ModeStartEntry, 24);
constexpr int32_t kStartByteRule = 6;
// The result-pending value after which a restart takes the start values.
constexpr uint32_t kRestartAfterResult = 2;

int32_t Signed(uint32_t v) { return static_cast<int32_t>(v); }
uint32_t ModeOf(PlayerBlock player) { return GameBlock(player.game_block())->mode.get(); }

Size SizeOf(const TallyRules& rules, uint32_t flag_a, uint32_t flag_b) {
  if (rules.flag_b_alone) return flag_b != 0 ? kLarge : flag_a != 0 ? kMiddle : kSmall;
  if (flag_a == 0) return kSmall;
  return flag_b != 0 ? kLarge : kMiddle;
}

void HoldAtTop(be<uint32_t>& counter, int32_t top) {
  if (Signed(counter.get()) >= top) counter = static_cast<uint32_t>(top);
}

uint32_t Tally(GuestContext& c, uint32_t mode, uint32_t record, uint32_t kind, uint32_t flag_a, uint32_t flag_b) {
  if (kind > kLastKind) return 0;
  const TallyRules& rules = kModeRules[mode];
  const PlayerBlock player(record);
  be<uint32_t>& counter_c = player.counter_c();
  be<uint32_t>& counter_a = player.counter_a();
  be<uint32_t>& watched = rules.crossing.on_counter_a ? counter_a : counter_c;
  const int32_t before = Signed(watched.get());
  if (kind < kTalliedKinds) {
    const Size size = SizeOf(rules, flag_a, flag_b);
    be<uint32_t>& tally = player.item_kind_tally(kind);
    tally = static_cast<uint32_t>(AddWrap(Signed(tally.get()), kTallySteps[size]));
    const int32_t step = rules.counter_steps[size][kind];
    counter_a = static_cast<uint32_t>(AddWrap(Signed(counter_a.get()), step));
    counter_c = static_cast<uint32_t>(AddWrap(Signed(counter_c.get()), step));
  }
  HoldAtTop(counter_c, rules.counter_c_top);
  HoldAtTop(counter_a, rules.counter_a_top);
  const int32_t after = Signed(watched.get());
  if (rules.crossing.event != 0 && before < rules.crossing.mark && after >= rules.crossing.mark) {
    RaiseOneShotEvent(c, rules.crossing.event);
  }
  return 1;
}

}  // namespace ambrel_counters
}  // namespace

uint32_t TallyScoreItemMode0(GuestContext& c, uint32_t record, uint32_t kind, uint32_t flag_a, uint32_t flag_b) {
  return ambrel_counters::Tally(c, 0, record, kind, flag_a, flag_b);
}
uint32_t TallyScoreItemMode1(GuestContext& c, uint32_t record, uint32_t kind, uint32_t flag_a, uint32_t flag_b) {
  return ambrel_counters::Tally(c, 1, record, kind, flag_a, flag_b);
}
uint32_t TallyScoreItemMode2(GuestContext& c, uint32_t record, uint32_t kind, uint32_t flag_a, uint32_t flag_b) {
  return ambrel_counters::Tally(c, 2, record, kind, flag_a, flag_b);
}

void LowerCounterA(GuestContext&, uint32_t record) {
  using namespace ambrel_counters;
  const PlayerBlock player(record);
  const int32_t lowered = SubWrap(Signed(player.counter_a().get()), kCounterAFall);
  // Only mode 0 keeps counter A from going below 0.
  player.counter_a() = static_cast<uint32_t>(ModeOf(player) == 0 && lowered <= 0 ? 0 : lowered);
}

void LowerCounterC(GuestContext&, uint32_t record, int32_t amount) {
  using namespace ambrel_counters;
  const PlayerBlock player(record);
  const uint32_t mode = ModeOf(player);
  const int32_t floor = mode == 1 || mode == 2 ? 1 : 0;
  const int32_t lowered = SubWrap(Signed(player.counter_c().get()), amount);
  player.counter_c() = static_cast<uint32_t>(lowered <= floor ? floor : lowered);
}

void ResetPlayerCounters(GuestContext&, uint32_t record) {
  using namespace ambrel_counters;
  const PlayerBlock player(record);
  player.counter_reset_word(1) = 0;
  player.counter_reset_word(0) = 0;
  player.counter_reset_word(2) = 0;
  for (uint32_t kind = 0; kind < kTalliedKinds; ++kind) player.item_kind_tally(kind) = 0;
  player.gauge() = 0;
  // Modes 1 and 2 keep counter C at 1 or more; mode 0 starts it over.
  be<uint32_t>& counter_c = player.counter_c();
  if (ModeOf(player) == 0) {
    counter_c = 0;
  } else if (Signed(counter_c.get()) < 2) {
    counter_c = 1;
  }
  player.gauge_alert() = 0;
  player.cleared_word_188() = 0;
}

void AmbrelRestartPlayerRecord(GuestContext& c, uint32_t record, uint32_t player_block) {
  using namespace ambrel_counters;
  ResetPlayerCounters(c, record);
  const PlayerBlock player(record);
  const AmbrelModeBlock mode_block = AmbrelModeBlock::Of(GameBlock(player_block));
  // A mode word past the three has no start values in either table: the
  // restart leaves counter C and the start byte as they are.
  const uint32_t mode = mode_block->mode.get();
  const bool known_mode = mode < kModes;
  if (mode_block.game_block().play_kind().get() == kRestartAfterResult) {
    // The restart record is the block of start values that the other
    // libraries' player resets read (the play-kind table): counter C starts
    // at the mode's tally value, the block word takes its level frames.
    const PlayKindTable& restart = *c.Data<PlayKindTable>(sym::RestartRecord);
    mode_block->restart_word = restart.level_frames.get();
    if (known_mode) player.counter_c() = static_cast<uint32_t>(restart.tally_value[mode].get());
  }
  if (known_mode && mode_block->selector.get() == 0 &&
      c.Data<ModeStartEntry>(sym::PlayerModeStartTable)[mode].start_rule.get() == kStartByteRule) {
    player.start_byte() = 0;
  }
}

}  // namespace orvane::module
