// The players' tallies and gauge: the per-kind counts, tally value and
// total that the three courses' pick-ups and hits feed, the routines that
// lower them, the gauge's charges and the per-segment reset.
#include <algorithm>
#include <iterator>

#include "generated/module/build/routine_versions.h"
#include "generated/module/players/ambrel_counters.h"
#include "generated/module/players/player_score.h"
#include "generated/module/players/slot_records.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace player_tallies {

constexpr uint32_t kKinds = 4;
constexpr int32_t kGaugeTop = 48;
constexpr int32_t kTotalStep = 5;
constexpr uint32_t kShortVariant = 2;

// A course's steps per kind (without the flag, with it) and its limits.
struct TallySteps {
  int32_t count[2], value[2];
};
struct TallyCourse {
  TallySteps kinds[kKinds];
  int32_t value_limit, total_limit;
};
// The value and the total take the same step in every course.
constexpr TallyCourse kCourse0 = {
    {{{1, 2}, {1, 2}}, {{1, 2}, {2, 4}}, {{1, 2}, {5, 10}}, {{1, 2}, {10, 20}}}, 9999, 99999};
constexpr TallyCourse kCourse1 = {
    {{{1, 2}, {2, 4}}, {{1, 2}, {5, 10}}, {{1, 1}, {10, 10}}, {{1, 1}, {20, 20}}}, 9999, 99999};
constexpr TallyCourse kCourse2 = {
    {{{1, 2}, {1, 2}}, {{1, 2}, {2, 4}}, {{1, 2}, {7, 14}}, {{1, 2}, {13, 26}}}, 99999, 999999};

// A threshold crossed upwards raises its event.
struct TallyEvent {
  int32_t threshold;
  uint32_t event;
};
constexpr TallyEvent kTotalEvents0[] = {{30000, 22}};
constexpr TallyEvent kValueEvents1[] = {{1000, 26}, {5000, 27}, {9999, 28}};

void RaiseCrossed(GuestContext& c, int32_t old, int32_t now, const TallyEvent* events, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (old < events[i].threshold && now >= events[i].threshold) RaisePlayerEvent(c, events[i].event);
  }
}

struct TallyChange {
  int32_t old_value, old_total, value, total;
};

// Adds the kind's steps and clamps: false for a kind past the four.
bool AddTally(PlayerBlock record, const TallyCourse& course, uint32_t kind, uint32_t flag,
              TallyChange& change) {
  if (kind >= kKinds) return false;
  const TallySteps& steps = course.kinds[kind];
  const int with_flag = flag != 0 ? 1 : 0;
  be<int32_t>& count = record.kind_count(kind);
  count = AddWrap(count, steps.count[with_flag]);
  be<int32_t>& value = record.tally_value();
  be<int32_t>& total = record.tally_total();
  change.old_value = value;
  change.old_total = total;
  change.value = std::min(AddWrap(value, steps.value[with_flag]), course.value_limit);
  change.total = std::min(AddWrap(total, steps.value[with_flag]), course.total_limit);
  value = change.value;
  total = change.total;
  return true;
}

uint32_t AddTallyCourse0(GuestContext& c, uint32_t record, uint32_t kind, uint32_t flag) {
  TallyChange change{};
  if (!AddTally(PlayerBlock(record), kCourse0, kind, flag, change)) return 0;
  RaiseCrossed(c, change.old_total, change.total, kTotalEvents0, std::size(kTotalEvents0));
  return 1;
}

uint32_t AddTallyCourse1(GuestContext& c, uint32_t record, uint32_t kind, uint32_t flag) {
  TallyChange change{};
  if (!AddTally(PlayerBlock(record), kCourse1, kind, flag, change)) return 0;
  RaiseCrossed(c, change.old_value, change.value, kValueEvents1, std::size(kValueEvents1));
  return 1;
}

uint32_t AddTallyCourse2(GuestContext&, uint32_t record, uint32_t kind, uint32_t flag) {
  TallyChange change{};
  return AddTally(PlayerBlock(record), kCourse2, kind, flag, change) ? 1 : 0;
}

void SubtractTallyValue(GuestContext&, uint32_t record, int32_t amount) {
  const PlayerBlock player(record);
  be<int32_t>& value = player.tally_value();
  value = FloorTally(GameBlock(player.game_block()), SubWrap(value, amount));
}

void SubtractTallyTotal(GuestContext&, uint32_t record) {
  const PlayerBlock player(record);
  be<int32_t>& total = player.tally_total();
  const int32_t lowered = SubWrap(total, kTotalStep);
  // Course 1 keeps no floor here: its total may go below 0.
  total = GameBlock(player.game_block())->mode.get() == 1 ? lowered : std::max(lowered, 0);
}

uint32_t ChargeGauge(GuestContext&, uint32_t record, uint32_t action, uint32_t variant) {
  if (action == 0) return 0;
  ChargePlayerGauge(PlayerBlock(record), action == 1, variant == kShortVariant);
  return 1;
}

uint32_t AddGaugeStep(GuestContext&, uint32_t record) {
  const PlayerBlock player(record);
  be<int32_t>& gauge = player.chain_counter();
  player.chain_level() = 0;
  gauge = AddWrap(gauge, 2);
  if (gauge.get() >= kGaugeTop) {
    gauge = kGaugeTop;
    player.chain_level() = 1;
  }
  return 1;
}

void ResetPlayerTallies(GuestContext&, uint32_t record) {
  const PlayerBlock player(record);
  player.segment_word_32() = 0;
  player->end_signal = 0;
  player.cue_state() = 0;
  for (uint32_t kind = 0; kind < kKinds; ++kind) player.kind_count(kind) = 0;
  player.tally_value() = GameBlock(player.game_block())->mode.get() == 1 ? 1 : 0;
  player.chain_counter() = 0;
  player.gauge_shadow() = 0;
  player.tally_countdown() = 0;
}

}  // namespace player_tallies

void ChargePlayerGauge(PlayerBlock player, bool charge, bool short_charge) {
  using player_tallies::kGaugeTop;
  be<int32_t>& gauge = player.chain_counter();
  be<int32_t>& countdown = player.chain_level();
  if (charge) {
    // Past segment 4 the step is 0x7FFFFFFF and the sums wrap.
    const int32_t h = GaugeShift(GameBlock(player.game_block()));
    const int32_t g = gauge;
    int32_t next;
    if (g != 0) {
      countdown = short_charge ? 1 : 3;
      next = AddWrap(AddWrap(g, h), short_charge ? 3 : 10);
    } else {
      countdown = short_charge ? 1 : 6;
      next = AddWrap(h, short_charge ? 4 : 12);
    }
    gauge = next;
    if (next >= kGaugeTop) {
      gauge = kGaugeTop;
      countdown = 3;
    }
  } else {
    countdown = short_charge ? 3 : 6;
    if (gauge.get() >= kGaugeTop) {
      gauge = kGaugeTop;
      countdown = 6;
    }
  }
}

// The record with two slots counts six kinds of pick-up and fills its gauge;
// the third character's modules keep their own tallies and counters A and C.
// The fourth character's tallies are the base build's: its modules' own
// tally routines are described only by their arguments (player record, item
// kind, value word), not by what they do to the player's words, so the base
// build's tallies, which take the same arguments, stand in for them.
ORVANE_ROUTINE_VERSIONS(sym::AddTallyCourse0, &BuildDescriptor::player_counters, &player_tallies::AddTallyCourse0,
                        &slot_records::CountPickup, &TallyScoreItemMode0, &player_tallies::AddTallyCourse0);
ORVANE_ROUTINE_VERSIONS(sym::AddTallyCourse1, &BuildDescriptor::player_counters, &player_tallies::AddTallyCourse1,
                        &player_tallies::AddTallyCourse1, &TallyScoreItemMode1, &player_tallies::AddTallyCourse1);
ORVANE_ROUTINE_VERSIONS(sym::AddTallyCourse2, &BuildDescriptor::player_counters, &player_tallies::AddTallyCourse2,
                        &player_tallies::AddTallyCourse2, &TallyScoreItemMode2, &player_tallies::AddTallyCourse2);
ORVANE_ROUTINE_VERSIONS(sym::SubtractTallyValue, &BuildDescriptor::player_counters, &player_tallies::SubtractTallyValue,
                        &player_tallies::SubtractTallyValue, &LowerCounterC, &player_tallies::SubtractTallyValue);
ORVANE_ROUTINE_VERSIONS(sym::SubtractTallyTotal, &BuildDescriptor::player_counters, &player_tallies::SubtractTallyTotal,
                        &player_tallies::SubtractTallyTotal, &LowerCounterA, &player_tallies::SubtractTallyTotal);
XRT_GUEST_ROUTINE(sym::ChargeGauge, player_tallies::ChargeGauge);
XRT_GUEST_ROUTINE(sym::AddGaugeStep, player_tallies::AddGaugeStep);
XRT_GUEST_ROUTINE(sym::ResetPlayerTallies, player_tallies::ResetPlayerTallies);

}  // namespace orvane::module
