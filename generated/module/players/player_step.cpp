// The per-frame step of a player record: its countdowns, the gauge's
// decay, the high-tally bonus, the tallies' decay, the extend check, the
// continue countdown and the voice cues of the first four segments.
#include <iterator>

#include "generated/module/flow/slot_flow.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/players/player_score.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace player_step {

// StepPlayerRecord clamps the idle count to this value, so reaching it both speeds the gauge's
// drop and shortens the tallies' reload.
constexpr int32_t kIdleTop = 20;
constexpr int32_t kGaugeFastDrop = 4;
constexpr int32_t kGaugeSlowRates = 40;
constexpr uint32_t kTallyDecayPhase = 2;
constexpr uint32_t kContinueButtons = 0xF0;
constexpr uint32_t kCueSegments = 4;
constexpr uint32_t kCueCommand = 5;
constexpr uint32_t kCueLevels[2] = {95, 105};
constexpr uint32_t kCueTail = 254;

// Each row's points once the tally total reaches its threshold.
struct TallyBonus {
  int32_t threshold;
  uint32_t points;
};
// The rows add up, and reaching a threshold exactly counts: a total of 80000 passes the first
// three and scores 1111 + 2222 + 3333 = 6666 points in one step.
constexpr TallyBonus kTallyBonuses[] = {
    {70000, 1111},  {75000, 2222},  {80000, 3333},  {85000, 4444},  {90000, 5555},
    {95000, 6666},  {100000, 7777}, {105000, 8888}, {110000, 9999}, {115000, 11111},
};

// One step of a segment's cues: from state `from` to `to` when the clock
// meets the trigger (the second values where two players play).
enum CueClock : uint8_t { kSequenceClock, kCueClock };
struct CueStep {
  uint8_t segment, ship, from, to;
  CueClock clock;
  int32_t trigger, trigger_two;
  bool catch_up;  // a clock already past the trigger moves the state silently
  uint32_t cue, cue_two;
};
// Rows of one segment and ship must stay in order of `from`, because one pass can take several.
// With one player, segment 3, ship 0, state 0 and clock 800, the first two rows move the state
// silently to 2, and the third waits for 832.
constexpr CueStep kCueSteps[] = {
    {0, 0, 0, 1, kSequenceClock, 1, 1, true, 223, 224},
    {0, 0, 1, 2, kCueClock, 217, 217, false, 225, 225},
    {0, 1, 0, 1, kSequenceClock, 1, 69, true, 183, 184},
    {0, 1, 1, 2, kCueClock, 220, 220, false, 185, 185},
    {1, 0, 0, 1, kSequenceClock, 1, 1, true, 226, 227},
    {1, 0, 1, 2, kSequenceClock, 584, 584, false, 228, 228},
    {1, 1, 0, 1, kSequenceClock, 1, 21, true, 186, 187},
    {1, 1, 1, 2, kSequenceClock, 584, 584, false, 188, 188},
    {2, 0, 0, 1, kSequenceClock, 1, 1, true, 229, 230},
    {2, 0, 1, 2, kSequenceClock, 644, 644, false, 231, 231},
    {2, 1, 0, 1, kSequenceClock, 1, 11, true, 189, 190},
    {2, 1, 1, 2, kSequenceClock, 644, 644, false, 191, 191},
    {3, 0, 0, 1, kSequenceClock, 1, 15, true, 232, 232},
    {3, 0, 1, 2, kSequenceClock, 794, 809, true, 233, 233},
    {3, 0, 2, 3, kSequenceClock, 832, 832, false, 234, 234},
    {3, 1, 0, 1, kSequenceClock, 1, 1, true, 192, 192},
    {3, 1, 1, 2, kSequenceClock, 794, 794, true, 193, 193},
    {3, 1, 2, 3, kSequenceClock, 832, 832, false, 194, 194},
};

int32_t Lowered(int32_t value, int32_t by) {
  const int32_t next = SubWrap(value, by);
  return next > 0 ? next : 0;
}

// The idle drop comes before the shadow test, so a non-zero shadow holds back only the slow decay.
void DecayGauge(PlayerBlock record, GameBlock block) {
  be<int32_t>& gauge = record.chain_counter();
  if (gauge.get() == 0) return;
  if (record.idle_counter().get() >= kIdleTop) {
    gauge = Lowered(gauge, kGaugeFastDrop);
    return;
  }
  if (record.gauge_shadow().get() != 0) return;
  be<int32_t>& countdown = record.chain_level();
  countdown = SubWrap(countdown, 1);
  // The countdown runs through 0, so a reload of n lowers the gauge every n + 1 steps: 4 gives
  // every fifth. A shift that makes the reload 0 or negative lowers it on each step.
  if (countdown.get() >= 0) return;
  const int32_t h = GaugeShift(block);
  if (record->chain_hold.get() == 0) {
    countdown = SubWrap(4, h);
  } else {
    // The gauge is tested before it is lowered: 40 still takes the longer reload, while 39 takes 1
    // and drops every second step.
    countdown = gauge.get() < kGaugeSlowRates ? 1 : SubWrap(8, h);
  }
  gauge = Lowered(gauge, 1);
}

// Unlike the gauge's, this countdown fires at 0, so a reload of n means every n calls: 7 in stage
// 0, 4 in stage 3, and 2 once the player is idle.
void DecayTallies(PlayerBlock record, GameBlock block) {
  be<int32_t>& countdown = record.tally_countdown();
  countdown = SubWrap(countdown, 1);
  if (countdown.get() > 0) return;
  countdown = record.idle_counter().get() < kIdleTop ? SubWrap(7, block->stage) : 2;
  record.tally_value() = FloorTally(block, SubWrap(record.tally_value(), 1));
  record.tally_total() = FloorTally(block, SubWrap(record.tally_total(), 1));
}

void ServeContinue(GuestContext& c, PlayerBlock record, GameBlock block) {
  if (record.continue_wait().get() == 0) return;
  if (c.Call<uint32_t>(sym::IsJobAlive, block->segment_job.get()) != 0) return;
  if (block.lead_in_started().get() != 0) return;
  // A press only zeroes the frames. The wait ends when the count, which the block holds for both
  // players, falls below 0; a count of 0 still waits.
  if (Pad(c, static_cast<uint32_t>(record->number)).pressed.get() & kContinueButtons) block.continue_frames() = 0;
  if (block.continue_count() < 0) {
    record.continue_wait() = 0;
    record->flags = 0;
  }
}

void PlayCues(GuestContext& c, PlayerBlock record, GameBlock block) {
  if (IsPlayerActive(c, record) == 0) return;
  // As an unsigned value, a negative stage also fails the range test below.
  const uint32_t segment = static_cast<uint32_t>(block->stage.get());
  if (segment >= kCueSegments) return;
  const uint32_t ship = record->kind != 0 ? 1 : 0;
  const bool two = block.player_choice_mode().get() == 2;
  const uint32_t player = record->number != 0 ? 1 : 0;
  be<uint32_t>& state = record.cue_state();
  for (const CueStep& step : kCueSteps) {
    if (step.segment != segment || step.ship != ship || state.get() != step.from) continue;
    const int32_t clock = step.clock == kSequenceClock ? block.sequence_clock().get() : block.cue_clock().get();
    const int32_t trigger = two ? step.trigger_two : step.trigger;
    // Moving the state along with the cue keeps a clock that stays on the trigger from playing it
    // again. Without `catch_up`, a clock already past the trigger leaves the state where it is.
    if (clock == trigger) {
      state = step.to;
      c.Call(sym::PushSoundCommand, kCueCommand + player, two ? step.cue_two : step.cue, kCueLevels[ship],
             kCueTail);
    } else if (step.catch_up && clock > trigger) {
      state = step.to;
    }
  }
}

// The idle count rises before the gauge decays, so the step that reaches 20 already drops it fast.
// The defeat word picks between bonus (0) and tally decay (2), never both in one step.
void StepPlayerRecord(GuestContext& c, uint32_t address) {
  const PlayerBlock record(address);
  const GameBlock block(record.game_block());
  if (record.countdown().get() != 0) record.countdown() = record.countdown().get() - 1;
  be<int32_t>& idle = record.idle_counter();
  idle = AddWrap(idle, 1);
  if (idle.get() >= kIdleTop) idle = kIdleTop;
  DecayGauge(record, block);
  const uint32_t phase = Word(c, sym::EnemyDefeatWord);
  if (block.high_tally().get() != 0 && phase == 0 && block->mode.get() == 0) {
    const int32_t total = record.tally_total();
    for (const TallyBonus& bonus : kTallyBonuses) {
      if (total >= bonus.threshold) AddScore(c, record, bonus.points);
    }
  }
  if (phase == kTallyDecayPhase) DecayTallies(record, block);
  record.frame_flag() = 0;
  // Cleared only after DecayGauge has read it, so a hold lasts for one step unless it is set
  // again.
  record->chain_hold = 0;
  if (block->respawn_hold.get() == 0) RunExtendCheck(c, record);
  ServeContinue(c, record, block);
  PlayCues(c, record, block);
}

}  // namespace player_step

// The first character's normal module steps its records with their slots.
ORVANE_ROUTINE_VERSIONS(sym::StepPlayerRecord, &BuildDescriptor::game_flow, &player_step::StepPlayerRecord, &slot_flow::UpdatePlayerRecord);

}  // namespace orvane::module
