// The players' score: points added up to the cap, the one-shot events of
// the score thresholds, the extends (a list of thresholds, or one every
// step) and the stock of lives.
#include "generated/module/players/player_score.h"

#include "generated/module/entry/module_interface.h"

namespace orvane::module {
namespace player_score {

constexpr uint32_t kHundredMillion = 100000000u;
constexpr uint32_t kCourseEventA = 29;
constexpr uint32_t kCourseEventB = 31;
// The second character's higher thresholds and their events, tested before
// the hundred million.
constexpr uint32_t kTwoHundredMillion = 200000000u;
constexpr uint32_t kThreeHundredMillion = 300000000u;
constexpr uint32_t kCourseEventHighA = 30;
constexpr uint32_t kCourseEventHighB = 32;
constexpr uint32_t kExtendPassedEvent = 42;
constexpr uint32_t kExtendReachedEvent = 48;
constexpr uint32_t kListEnd = 0xFFFFFFFFu;
// The list has room for three thresholds before its index word.
constexpr uint32_t kListLength = 3;
constexpr int16_t kStockCap = 9;

enum ExtendMode : uint32_t { kExtendList = 0, kExtendEveryStep = 1 };

GameBlock BlockOf(PlayerBlock record) { return GameBlock(record.game_block()); }

bool JobAlive(GuestContext& c, PlayerBlock record) {
  const GameBlock block = BlockOf(record);
  const uint32_t job = block->player_jobs[record->number == 0 ? 0 : 1];
  return c.Call<uint32_t>(sym::IsJobAlive, job) != 0;
}

// The threshold the list's index names, or the end of the list where the
// index has run past its room.
uint32_t ListedThreshold(PlayerBlock record) {
  const uint32_t index = record.extend_index();
  return index < kListLength ? record.extend_threshold(index).get() : kListEnd;
}

uint32_t AddScoreB(GuestContext& c, PlayerBlock record, uint32_t points) {
  const uint32_t old = record.score();
  const uint32_t result = AddScore(c, record, points);
  if (BlockOf(record)->respawn_hold.get() != 0) return result;
  const uint32_t next = ListedThreshold(record);
  if (next == kListEnd) return result;
  const uint32_t score = record.score();
  switch (record.extend_mode().get()) {
    case kExtendList:
      if (score < next || old >= next) return result;
      break;
    case kExtendEveryStep: {
      const uint32_t step_threshold = record.extend_threshold(0);
      if (score < step_threshold || old >= step_threshold) return result;
      if (record.stock().get() >= kStockCap) return result;
      break;
    }
    default:
      return result;
  }
  RaisePlayerEvent(c, kExtendReachedEvent);
  return result;
}

void LoseLife(GuestContext& c, PlayerBlock record) {
  be<int16_t>& stock = record.stock();
  if (BlockOf(record).stock_frozen().get() == 0) stock = static_cast<int16_t>(stock.get() - 1);
  if (stock.get() > 0) return;
  // The main image's player-out routine and its object, of the host
  // callbacks that command 9 hands over (0: none is called).
  const RoutinePair callback = Pair(c, sym::PlayerOutCallback);
  if (callback.routine.get() == 0) return;
  c.Call(callback.routine.get(), callback.argument.get(), record->number != 0 ? 1u : 0u, 0u);
}

uint32_t PlayerCanScoreRoutine(GuestContext& c, uint32_t record) { return PlayerCanScore(c, record); }
uint32_t IsPlayerActiveRoutine(GuestContext& c, uint32_t record) {
  return IsPlayerActive(c, PlayerBlock(record));
}
uint32_t AddScoreRoutine(GuestContext& c, uint32_t record, uint32_t points) {
  return AddScore(c, PlayerBlock(record), points);
}
uint32_t AddScoreBRoutine(GuestContext& c, uint32_t record, uint32_t points) {
  return AddScoreB(c, PlayerBlock(record), points);
}
uint32_t AddLifeRoutine(GuestContext&, uint32_t record) { return AddLife(PlayerBlock(record)); }
void LoseLifeRoutine(GuestContext& c, uint32_t record) { LoseLife(c, PlayerBlock(record)); }

}  // namespace player_score

// A module without one-shot events has none of their routines, and raises
// nothing here.
void RaisePlayerEvent(GuestContext& c, uint32_t event) {
  if (Build().start == StartVersion::kNoOneShotEvents) return;
  c.Call(sym::ArmOneShotEvent, event);
}

uint32_t PlayerCanScore(GuestContext& c, uint32_t record) {
  using namespace player_score;
  if (record == 0) return 0;
  const PlayerBlock player(record);
  if (!JobAlive(c, player)) return 0;
  return player.event_hold().get() == 0 ? 1 : 0;
}

uint32_t IsPlayerActive(GuestContext& c, PlayerBlock record) {
  if (!record.present()) return 0;
  return PlayerCanScore(c, record.address());
}

uint32_t AddScore(GuestContext& c, PlayerBlock record, uint32_t points) {
  using namespace player_score;
  if (Build().add_score == AddScoreVersion::kDecimalDigits) return AddDecimalScore(c, record.address(), points);
  if (PlayerCanScore(c, record.address()) == 0) return 0;
  be<uint32_t>& score = record.score();
  const uint32_t old = score;
  // The sum wraps at 32 bits before the cap is tested, so an addition that
  // carries past 32 bits leaves a low score.
  const uint32_t sum = old + points;
  score = sum >= kScoreCap ? kScoreCap : sum;
  // The fourth character's modules stop here: no hundred-million events.
  if (Build().add_score == AddScoreVersion::kWordNoEvents) return 1;
  uint32_t event, high_threshold, high_event;
  switch (BlockOf(record)->mode.get()) {
    case 0:
      event = kCourseEventA;
      high_threshold = kTwoHundredMillion;
      high_event = kCourseEventHighA;
      break;
    case 1:
      event = kCourseEventB;
      high_threshold = kThreeHundredMillion;
      high_event = kCourseEventHighB;
      break;
    default:
      return 1;
  }
  const auto crosses = [&](uint32_t threshold) { return score.get() >= threshold && old < threshold; };
  if (Build().add_score == AddScoreVersion::kWordHigherThresholds && crosses(high_threshold)) {
    RaisePlayerEvent(c, high_event);
  }
  if (crosses(kHundredMillion)) RaisePlayerEvent(c, event);
  return 1;
}

uint32_t AddLife(PlayerBlock record) {
  using namespace player_score;
  be<int16_t>& stock = record.stock();
  be<int16_t>& highest = record.highest_stock();
  if (BlockOf(record).stock_frozen().get() == 0) stock = static_cast<int16_t>(stock.get() + 1);
  if (stock.get() >= highest.get()) highest = stock.get();
  if (stock.get() > kStockCap) {
    stock = kStockCap;
    highest = kStockCap;
    return 0;
  }
  return 1;
}

void RunExtendCheck(GuestContext& c, PlayerBlock record) {
  using namespace player_score;
  const uint32_t next = ListedThreshold(record);
  if (next == kListEnd) return;
  const uint32_t score = record.score();
  switch (record.extend_mode().get()) {
    case kExtendList:
      if (score < next) return;
      record.extend_index() = record.extend_index().get() + 1;
      c.Call(sym::PushSoundCommandC, 7u, 113u, 100u, 254u);
      AddLife(record);
      break;
    case kExtendEveryStep: {
      be<uint32_t>& threshold = record.extend_threshold(0);
      if (score < threshold.get()) return;
      threshold = threshold.get() + record.extend_threshold(1).get();
      if (AddLife(record) == 0) return;
      c.Call(sym::PushSoundCommandC, 7u, 113u, 100u, 254u);
      break;
    }
    default:
      return;
  }
  RaisePlayerEvent(c, kExtendPassedEvent);
}

XRT_GUEST_ROUTINE(sym::PlayerCanScore, player_score::PlayerCanScoreRoutine);
XRT_GUEST_ROUTINE(sym::IsPlayerActive, player_score::IsPlayerActiveRoutine);
XRT_GUEST_ROUTINE(sym::AddScore, player_score::AddScoreRoutine);
XRT_GUEST_ROUTINE(sym::AddScoreB, player_score::AddScoreBRoutine);
XRT_GUEST_ROUTINE(sym::AddLife, player_score::AddLifeRoutine);
XRT_GUEST_ROUTINE(sym::LoseLife, player_score::LoseLifeRoutine);

}  // namespace orvane::module
