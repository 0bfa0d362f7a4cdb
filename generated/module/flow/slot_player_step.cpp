// The per-frame step of a player record in the first character's normal
// module: its countdowns, the gauge's decay, the counter's drain, the extra
// lives at the score thresholds (eleven-digit scores), the continue prompt,
// each slot's stage voice announcements, and the switch between the two
// slots with the trail of the new current slot drawn toward the old one and
// both slots' trails kept up.

#include <cstdint>

#include "generated/module/flow/slot_flow.h"
#include "generated/module/flow/slot_game_block.h"
#include "generated/module/input/pad_state.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace slot_player_step {

constexpr int32_t kFrameCounterTop = 20;
constexpr int32_t kGaugeFastDrop = 4;
constexpr int32_t kGaugeSlowRates = 40;
constexpr uint32_t kDrainPhase = 2;
constexpr int32_t kDrainStep = 3;
constexpr uint32_t kListEnd = 0xFFFFFFFF;
constexpr uint32_t kExtendList = 0, kExtendEveryStep = 1;
constexpr uint32_t kContinueButtons = 0xF0;
constexpr uint32_t kVoiceCommand = 5;
constexpr uint32_t kVoiceLevels[2] = {95, 105};  // by the slot's active word
constexpr uint32_t kSoundTail = 254;
constexpr uint32_t kSwitchCooldown = 32;
// The slot switch's sound: the new slot's sample and level by its active
// word (0, non-zero).
constexpr uint32_t kSwitchSamples[2] = {222, 182};
constexpr uint32_t kSwitchLevels[2] = {95, 105};
constexpr int32_t kTrailUnit = 4096;
constexpr uint32_t kQuarterTurn = 128;
constexpr uint32_t kAngleMask = 511;

// One step of a slot's announcements: from step `from` to `from + 1` when
// the counter equals `trigger`; a step that is not the last of its row is
// also passed silently by a counter already beyond the trigger.
enum Counter : uint8_t { kCounterC, kCounterD };
struct Announcement {
  uint8_t variant;
  uint8_t active;  // the slot's active word is non-zero
  uint8_t from;
  Counter counter;
  int32_t trigger;
  bool catch_up;
  uint32_t sample;
};
constexpr Announcement kAnnouncements[] = {
    {0, 1, 0, kCounterC, 69, true, 184},   {0, 1, 1, kCounterD, 220, false, 185},
    {0, 0, 0, kCounterC, 1, true, 224},    {0, 0, 1, kCounterD, 217, false, 225},
    {1, 1, 0, kCounterC, 21, true, 187},   {1, 1, 1, kCounterC, 584, false, 188},
    {1, 0, 0, kCounterC, 1, true, 227},    {1, 0, 1, kCounterC, 584, false, 228},
    {2, 1, 0, kCounterC, 11, true, 190},   {2, 1, 1, kCounterC, 644, false, 191},
    {2, 0, 0, kCounterC, 1, true, 230},    {2, 0, 1, kCounterC, 644, false, 231},
    {3, 1, 0, kCounterC, 1, true, 192},    {3, 1, 1, kCounterC, 794, true, 193},
    {3, 1, 2, kCounterC, 832, false, 194}, {3, 0, 0, kCounterC, 15, true, 232},
    {3, 0, 1, kCounterC, 809, true, 233},  {3, 0, 2, kCounterC, 832, false, 234},
};
constexpr uint32_t kAnnouncedVariants = 4;

int32_t Lowered(int32_t value, int32_t by) {
  const int32_t next = SubWrap(value, by);
  return next > 0 ? next : 0;
}

void StepCountdowns(SlotPlayerRecord& record) {
  if (record.link_value.get() != 0) record.link_value = SubWrap(record.link_value.get(), 1);  // the countdown at +116
  const int32_t frames = AddWrap(record.frame_counter().get(), 1);
  record.frame_counter() = frames > kFrameCounterTop ? kFrameCounterTop : frames;
  if (record.word_844.get() != 0) record.word_844 = record.word_844.get() - 1;
}

void DecayGauge(SlotPlayerRecord& record, const SlotGameBlock& block) {
  be<uint32_t>& gauge_word = record.words_184[0];
  const int32_t gauge = static_cast<int32_t>(gauge_word.get());
  if (gauge == 0) return;
  if (record.frame_counter().get() >= kFrameCounterTop) {
    gauge_word = static_cast<uint32_t>(Lowered(gauge, kGaugeFastDrop));
    return;
  }
  if (record.words_184[1].get() != 0) return;  // the gauge's hold
  be<int32_t>& step = record.gauge_step();
  step = SubWrap(step.get(), 1);
  if (step.get() >= 0) return;
  const int32_t shift = static_cast<int32_t>((4u - block.variant.get()) >> 1);
  if (record.cost_flag.get() == 0) {  // last frame's word +20
    step = SubWrap(4, shift);
  } else {
    step = gauge >= kGaugeSlowRates ? SubWrap(8, shift) : 1;
  }
  gauge_word = static_cast<uint32_t>(Lowered(gauge, 1));
}

void DrainCounter(GuestContext& c, SlotPlayerRecord& record, const SlotGameBlock& block) {
  if (Word(c, sym::EnemyDefeatWord).get() != kDrainPhase) return;  // the play-phase word
  be<uint32_t>& delay = record.word_172;
  delay = delay.get() - 1;
  if (static_cast<int32_t>(delay.get()) > 0) return;
  if (block.play_mode.get() <= 2) delay = 1;
  record.lifetime_pickups = Lowered(record.lifetime_pickups.get(), kDrainStep);
}

// Whether the record's score is at least `threshold`, compared digit by
// digit.
bool ScoreReaches(GuestContext& c, uint32_t record_address, uint32_t threshold) {
  const uint32_t digits = c.Call<uint32_t>(sym::ScoreToDigits, threshold);
  const uint32_t score = record_address + static_cast<uint32_t>(offsetof(SlotPlayerRecord, score));
  return c.Call<int32_t>(sym::CompareScoreDigits, score, digits) >= 0;
}

void AwardExtends(GuestContext& c, SlotPlayerRecord& record, uint32_t record_address) {
  const uint32_t index = record.word_108.get();
  const uint32_t next = gp<be<uint32_t>>(AddWrap(record_address + static_cast<uint32_t>(offsetof(SlotPlayerRecord, mode_params)),
                                                 MulWrap(4u, index)))
                            ->get();
  if (next == kListEnd) return;
  switch (record.mode_param_4.get()) {
    case kExtendEveryStep: {
      be<uint32_t>& threshold = record.mode_params[0];
      if (!ScoreReaches(c, record_address, threshold.get())) return;
      threshold = AddWrap(threshold.get(), record.mode_params[1].get());
      if (c.Call<uint32_t>(sym::AddLife, record_address) != 0) c.Call(sym::PushSoundCommandC, 7u, 113u, 100u, 254u);
      return;
    }
    case kExtendList:
      if (!ScoreReaches(c, record_address, next)) return;
      record.word_108 = index + 1;
      c.Call(sym::PushSoundCommandC, 7u, 113u, 100u, 254u);
      c.Call(sym::AddLife, record_address);
      return;
    default:
      return;
  }
}

// A press takes the continue countdown's frame counter to 0; the count
// running out ends the record's play.
void ServeContinue(GuestContext& c, SlotPlayerRecord& record, SlotGameBlock& block) {
  if (record.word_144.get() == 0) return;  // the continue prompt
  if (c.Call<uint32_t>(sym::EventTableLookup, block.fixed().segment_job.get()) != 0) return;
  if (block.ending_word.get() != 0) return;
  const GameBlock game(record.game_block.get());
  const uint32_t side = record.player_index != 0 ? 1 : 0;
  if (Pad(c, side).pressed.get() & kContinueButtons) game.continue_frames(0) = 0;
  if (game.continue_digit() < 0) {
    record.word_144 = 0;
    record.active = 0;
  }
}

void Announce(GuestContext& c, SlotGameBlock& block, PlayerSlotRecord& slot, uint32_t j) {
  const uint32_t variant = block.variant.get();
  const uint8_t active = slot.flag.get() != 0 ? 1 : 0;
  be<uint32_t>& step = slot.announcement_step();
  for (const Announcement& a : kAnnouncements) {
    if (a.variant != variant || a.active != active || step.get() != a.from) continue;
    const int32_t counter = a.counter == kCounterC ? block.counter_c.get() : block.counter_d.get();
    if (counter == a.trigger) {
      step = a.from + 1u;
      c.Call(sym::PushSoundCommand, kVoiceCommand + j, a.sample, kVoiceLevels[active], kSoundTail);
    } else if (a.catch_up && counter > a.trigger) {
      step = a.from + 1u;
    }
  }
}

int32_t Sine(GuestContext& c, uint32_t angle) {
  return static_cast<int32_t>(Word(c, sym::SineTable512, angle & kAngleMask).get());
}

// The new current slot's trail is laid on the line from it toward the old
// one, its points spread over the distance in 34 equal steps.
void DrawSwitchTrail(GuestContext& c, PlayerSlotRecord& to, const PlayerSlotRecord& from) {
  const int32_t dx = from.x.get() / kTrailUnit - to.x.get() / kTrailUnit;
  const int32_t dy = from.y.get() / kTrailUnit - to.y.get() / kTrailUnit;
  const int32_t d = c.Call<int32_t>(sym::IntegerSquareRoot, AddWrap(MulWrap(dx, dx), MulWrap(dy, dy)));
  const uint32_t angle = c.Call<uint32_t>(sym::VectorAngle, from.x.get(), from.y.get(), to.x.get(), to.y.get()) & 0xFFFF;
  const int32_t sx = Sine(c, angle);
  const int32_t sy = Sine(c, angle + kQuarterTurn);
  for (int32_t k = 0; k < static_cast<int32_t>(kSlotTrailPoints); ++k) {
    const int32_t f = MulWrap(k, d) / static_cast<int32_t>(kSlotTrailPoints);
    to.trail[k].x = AddWrap(to.x.get(), MulWrap(sx, f));
    to.trail[k].y = AddWrap(to.y.get(), MulWrap(sy, f));
  }
  // The trail's last point is the position it was drawn toward.
  to.trail[kSlotTrailPoints - 1].x = from.x.get();
  to.trail[kSlotTrailPoints - 1].y = from.y.get();
}

void SwitchSlots(GuestContext& c, SlotPlayerRecord& record) {
  be<uint32_t>& cooldown = record.switch_cooldown();
  if (cooldown.get() != 0) {
    const int32_t left = SubWrap(static_cast<int32_t>(cooldown.get()), 1);
    cooldown = static_cast<uint32_t>(left > 0 ? left : 0);
  }
  if (record.switch_request().get() == 0) return;
  record.switch_request() = 0;
  cooldown = kSwitchCooldown;
  const uint32_t old_selector = record.current_slot.get();
  const uint32_t selector = (old_selector - 1) & 1;
  record.current_slot = selector;
  PlayerSlotRecord& to = record.slot(selector);
  const PlayerSlotRecord& from = record.slot(old_selector);
  const uint32_t active = to.flag.get() != 0 ? 1 : 0;
  c.Call(sym::PushSoundCommand, kVoiceCommand + selector, kSwitchSamples[active], kSwitchLevels[active], kSoundTail);
  DrawSwitchTrail(c, to, from);
}

void KeepTrails(GuestContext& c, SlotPlayerRecord& record, uint32_t record_address, uint32_t last_frame_word) {
  for (uint32_t j = 0; j < kPlayerSlots; ++j) {
    PlayerSlotRecord& slot = record.slot(j);
    if (last_frame_word == 1) {
      // The whole trail moves with the current slot's unit.
      const PlayerSlotRecord& current = record.current();
      for (TrailPoint& point : slot.trail) {
        point.x = AddWrap(point.x.get(), current.vx.get());
        point.y = AddWrap(point.y.get(), current.vy.get());
      }
      continue;
    }
    StackFrame frame(c.ctx, c.base, 8);
    const gp<be<uint32_t>> pad = frame.Alloc<be<uint32_t>>(2);
    c.Call(sym::ReadPlayerControls, record_address, pad.address(), pad.address() + 4);
    if ((pad[0].get() & 15) == 0) continue;  // no direction held
    for (uint32_t k = kSlotTrailPoints - 1; k > 0; --k) {
      slot.trail[k].x = slot.trail[k - 1].x.get();
      slot.trail[k].y = slot.trail[k - 1].y.get();
    }
    slot.trail[0].x = slot.x.get();
    slot.trail[0].y = slot.y.get();
  }
}

}  // namespace slot_player_step
}  // namespace

namespace slot_flow {

void UpdatePlayerRecord(GuestContext& c, uint32_t record_address) {
  namespace step = slot_player_step;
  SlotPlayerRecord& record = *gp<SlotPlayerRecord>(record_address);
  SlotGameBlock& block = *SlotBlockOf(record);
  step::StepCountdowns(record);
  step::DecayGauge(record, block);
  step::DrainCounter(c, record, block);
  const uint32_t last_frame_word = record.cost_flag.get();
  record.unit_fire_flag() = 0;
  record.cost_flag = 0;
  if (block.fixed().respawn_hold.get() == 0) step::AwardExtends(c, record, record_address);
  step::ServeContinue(c, record, block);
  if (c.Call<uint32_t>(sym::EventTableLookupB, record_address) != 0 &&
      block.variant.get() < step::kAnnouncedVariants) {
    for (uint32_t j = 0; j < kPlayerSlots; ++j) step::Announce(c, block, record.slot(j), j);
  }
  if ((record.active & 1) == 0) return;
  const uint32_t side = record.player_index != 0 ? 1 : 0;
  if (c.Call<uint32_t>(sym::EventTableLookup, block.unit_entries[side].get()) == 0) return;
  if (record.scoring_lock.get() != 0) return;
  step::SwitchSlots(c, record);
  step::KeepTrails(c, record, record_address, last_frame_word);
}

}  // namespace slot_flow
}  // namespace orvane::module
