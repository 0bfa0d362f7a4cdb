// The phase unit: its set-up, its frame (items, rings, colour, the posted
// decrements and the display words) and its phase changes, each with a
// score award, the clearing of items and bullets, the stopping of the
// unit's tasks and the start of the phase's follow-up task.
#include "generated/module/enemies/phase_unit.h"

#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/cancel_request.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/phase_unit_steps.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace phase_unit {

using xrt::kit::SubWrap;

// The value constants of a mode: the phases fall at upper - lower and at 0.
struct ModeConstants {
  int32_t upper, lower, span;
};
constexpr ModeConstants kModeConstants[3] = {
    {0x3F700, 0x25280, 0x1A480},
    {0x67500, 0x4D080, 0x1A480},
    {0x174780, 0xF8500, 0x7C280},
};

// Modes 0 to 2 have rows of their own; any other mode word plays mode 0.
uint32_t ModeRow(int32_t mode) { return mode == 1 || mode == 2 ? static_cast<uint32_t>(mode) : 0; }

// A mode's parameter row in the module data.
struct ModeRowData {
  be<int32_t> part;         // the part record the value words go to
  be<int32_t> start_value;
  be<int32_t> start_offset;  // taken from the start position
  be<uint32_t> hit_routine;  // the drawing-list entry's touch routine
  be<uint32_t> list_value;   // the drawing-list entry's value
  be<uint32_t> nodes;        // its hit nodes
  // The unit's set-up copies "72 parameter words" from its row, while the
  // rows lie 120 bytes apart with 24 bytes before the parameters: 72 words
  // can't fit a row, so the copy is 72 bytes, 18 words.
  be<int32_t> parameters[18];
  uint8_t row_owned_96[24];
};
XRT_CHECK_OFFSET(ModeRowData, parameters, 24);
XRT_CHECK_SIZE(ModeRowData, 120);

constexpr int32_t kStartX = 0x200000;
constexpr int32_t kStartY = 0x780000;
constexpr int32_t kEntryWords[2] = {0x1F40000, 16};
constexpr int32_t kHeldValue = 512;
constexpr uint32_t kLowBlinkBits = 0xE;  // bits 1 to 3 of the frame counter
constexpr uint32_t kPhaseThreeEvent = 59;
// The phase-3 event is raised only while the one-shot events are enabled
// and the host's event count reaches past it.
constexpr int32_t kPhaseThreeEventCount = 60;
constexpr uint32_t kCancelValue = 176;

gp<ObjectRecord> Object(gp<PhaseUnitWork> w) { return gp<ObjectRecord>(w->object.get()); }

int32_t PhaseScore(const GuestContext& c, int32_t phase, int32_t mode) {
  return static_cast<int32_t>(Word(c, sym::PhaseUnitScores, 3 * static_cast<uint32_t>(phase - 1) + ModeRow(mode)).get());
}

// Records what caused a phase change: the first node of the unit's source
// list and its word +20, in the request and in the object record.
void FillRequest(gp<PhaseUnitWork> w, PhaseUnitRequest& request) {
  const uint32_t source = w->source_list;
  request.kind = 1;
  request.source_word = source != 0 ? gp<be<uint32_t>>(source + 20)->get() : 0;
  request.source = source;
  const gp<ObjectRecord> object = Object(w);
  object->free_words[0] = request.source_word.get();
  object->free_words[1] = request.source.get();
}

// The unit's tasks stop; a unit without a task manager has none to stop
// and none to start.
void RestartTasks(GuestContext& c, gp<PhaseUnitWork> w, CodeSymbol follow_up) {
  const uint32_t manager = w->manager;
  if (manager == 0) return;
  EndAllPhaseTasks(c, manager);
  c.Call<uint32_t>(sym::StartTask5, manager, c.Address(follow_up), 0u);
}

gp<PhaseUnitRequest> Request(gp<PhaseUnitWork> w, int32_t phase) {
  return gp<PhaseUnitRequest>(w.address() + static_cast<uint32_t>(offsetof(PhaseUnitWork, requests)) +
                              static_cast<uint32_t>(phase - 1) * sizeof(PhaseUnitRequest));
}

// The phase's score goes to the source's player; a phase change without a
// source record (the hit routine's, or an empty source list) has no one to
// credit and awards nothing.
void Award(GuestContext& c, gp<PhaseUnitWork> w, int32_t phase) {
  const uint32_t source = w->requests[phase - 1].source;
  if (source == 0) return;
  AwardKill(c, w->object.get(), source, PhaseScore(c, phase, w->mode));
}

}  // namespace phase_unit
}  // namespace

using namespace phase_unit;

void ClearPhaseUnitItems(GuestContext& c, gp<ObjectRecord> object, gp<PhaseUnitRequest> request) {
  const gp<PhaseUnitWork> w = PhaseUnitOf(object);
  for (PhaseUnitItem& item : w->items) {
    if (item.state.get() == 1) item.state = 0;
  }
  w->active_items = 0;
  EndPhaseUnitBursts(w);
  const int32_t mode = static_cast<int32_t>(GameBlock::Current(c)->mode.get());
  if (request->kind.get() != 2 && request->source_word.get() != 0 && mode > 0) {
    RequestBulletCancel(c, kCancelValue, request->source.get(), request->source_word.get(), request->word_16.get());
    return;
  }
  // Every live bullet vanishes.
  ApplyBulletRequest(c, kCancelValue, 0);
}

void ReachUnitPhase(GuestContext& c, int32_t phase, gp<PhaseUnitWork> w) {
  w->reached = 1;
  if (phase == 1 || phase == 2) {
    w->phase_changed = 1;
    w->phase_reached[phase - 1] = 1;
    w->stage = 2;
    Award(c, w, phase);
    w->part.health = w->threshold.get();
    ClearPhaseUnitItems(c, Object(w), Request(w, phase));
    RestartTasks(c, w, phase == 1 ? sym::PhaseFollowUpTask1 : sym::PhaseFollowUpTask2);
    return;
  }
  if (phase != 3) return;
  w->phase_changed = 1;
  w->phase_reached[2] = 1;
  Award(c, w, 3);
  w->finished = 1;
  w->part.health = 0;
  w->part.no_blink = 1;
  const gp<HitEntry> entry(w->part.entry);
  if (entry) entry->enabled = 0;
  ClearPhaseUnitItems(c, Object(w), Request(w, 3));
  c.Call(sym::AllocTaskMemoryForEntry);
  RestartTasks(c, w, sym::StartCompositeMainTask);
  // The event's hold word defers it: its pending word then keeps it.
  if (static_cast<int32_t>(Word(c, sym::OneShotEnabled).get()) > 0 &&
      static_cast<int32_t>(Word(c, sym::OneShotCount).get()) >= kPhaseThreeEventCount) {
    if (Word(c, sym::OneShotKeys, 2 * kPhaseThreeEvent).get() != 0) {
      Word(c, sym::OneShotKeys, 2 * kPhaseThreeEvent + 1) = 1;
    } else {
      c.Call(sym::SignalOneShotEvent, kPhaseThreeEvent);
    }
  }
}

namespace {
namespace phase_unit {

void SetUpPhaseUnit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<PhaseUnitWork> work(TakeWorkOrLeave(c, object, PhaseUnitWork::kSize, sym::SetUpPhaseUnit));
  if (!work) return;
  PhaseUnitWork& w = *work;
  for (uint32_t i = 0; i < 3; ++i) Word(c, sym::PhaseUnitModuleBlock, i) = 0;
  Word(c, sym::PhaseUnitInstance) = object.address();
  const GameBlock block = GameBlock::Current(c);
  w.object = object.address();
  w.player_block = block.address();
  w.mode = static_cast<int32_t>(block->mode.get());
  const uint32_t manager = c.Call<uint32_t>(sym::InitTaskManager, object, c.Address(sym::PhaseUnitFrame));
  w.manager = manager;
  // Without a task manager the unit can never fight: it leaves at once.
  if (manager == 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  w.part.linked = 1;

  const uint32_t mode = ModeRow(w.mode);
  const ModeConstants& k = kModeConstants[mode];
  w.threshold = k.upper - k.lower;
  w.lower = k.lower;
  w.span = k.span;
  w.part.low_health = k.span / 4;
  const ModeRowData& row = c.Data<ModeRowData>(sym::PhaseUnitModeRows)[static_cast<int32_t>(mode)];
  // The unit has the one part record: a row naming another gives no value
  // words to a record it hasn't.
  if (row.part.get() == 0) {
    Type1a3Part& part = w.part;
    part.health = row.start_value.get();
    part.initial_health = row.start_value.get();
    if (part.linked.get() == 0) part.low_health = row.start_value.get() / 4;
  }

  c.Call<uint32_t>(sym::StartTask5, manager, c.Address(sym::PhaseUnitFirstTask), 0u);
  w.x = kStartX;
  w.y = SubWrap(kStartY, row.start_offset.get());
  for (uint32_t i = 0; i < 2; ++i) w.entry_words[i] = kEntryWords[i];
  for (uint32_t i = 0; i < 18; ++i) w.parameters[i] = row.parameters[i].get();
  object->update = c.Address(sym::UpdatePhaseUnit);
  object->release = c.Address(sym::RemovePhaseUnit);
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddSpriteToList, row.nodes.get(), row.list_value.get()));
  w.part.entry = entry.address();
  // With the drawing list full the unit has no entry to fill.
  if (entry) {
    entry->handler = row.hit_routine.get();
    entry->context = object.address();
    entry->enabled = 1;
  }
  w.part.colour = kPartColour;
  for (uint32_t i = 0; i < 3; ++i) w.start_words[i] = Word(c, sym::PhaseUnitStartWords, i).get();

  Word(c, sym::SpeedModeWord) = 0;
  for (uint32_t i = 0; i < 2; ++i) Word(c, sym::EncounterCompanionWords, i) = 0;
}

void UpdatePhaseUnit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<PhaseUnitWork> work = PhaseUnitOf(object);
  StepPhaseUnitItems(c, object);
  StepBurstRings(c, object);
  PhaseUnitWork& w = *work;
  if (w.finished.get() == 0) {
    Type1a3Part& part = w.part;
    part.colour = kPartColour;
    const uint32_t bits = TakeHitContactFlags(gp<HitEntry>(part.entry));
    if ((bits & kCellHitFlags) == 0) {
      if (w.pending_decrement.get() == 0 && part.health.get() < part.low_health.get() &&
          (Word(c, sym::StageFrameCounter).get() & kLowBlinkBits) == 0) {
        part.colour = kLowHealthColour;
      }
    } else {
      part.hit_latch = 0;
      const uint32_t flash = part.flash_counter;
      part.flash_counter = flash + 1;
      if ((flash & 1) != 0) part.colour = kHitFlashColour;
    }
    const int32_t decrement = w.pending_decrement;
    if (decrement != 0 && w.phase_changed.get() == 0 && part.health.get() > 0) {
      const int32_t value = SubWrap(part.health.get(), decrement);
      part.health = value;
      const int32_t stage = w.stage;
      if ((stage == 0 || stage == 1) && value <= w.threshold.get()) {
        FillRequest(work, w.requests[stage]);
        ReachUnitPhase(c, stage + 1, work);
      } else if (stage == 2 && value <= 0) {
        if (Word(c, sym::PhaseThreePermission).get() != 0) {
          FillRequest(work, w.requests[2]);
          Word(c, sym::SpeedModeWord) = 1;
          c.Call(sym::AllocTaskMemoryForEntry);
          ReachUnitPhase(c, 3, work);
        } else {
          part.health = kHeldValue;
        }
      }
    }
    w.pending_decrement = 0;
  }
  const int32_t value = w.part.health;
  const int32_t threshold = w.threshold;
  const bool upper = value > threshold;
  Word(c, sym::PhaseUnitDisplayWords, 0) = static_cast<uint32_t>(upper ? SubWrap(value, threshold) : 0);
  Word(c, sym::PhaseUnitDisplayWords, 1) = static_cast<uint32_t>(upper ? w.span.get() : value);
  Word(c, sym::PhaseUnitDisplayWords, 2) = static_cast<uint32_t>(w.lower.get());
  Word(c, sym::PhaseUnitDisplayWords, 3) = static_cast<uint32_t>(w.span.get());
}

// The unit's drawing-list entry goes to the release list (switched off at
// once when that list is full) and the unit is no longer the current one.
void RemovePhaseUnit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<PhaseUnitWork> w = PhaseUnitOf(object);
  if (w) RetireHitEntry(c, gp<HitEntry>(w->part.entry));
  Word(c, sym::PhaseUnitInstance) = 0;
}

}  // namespace phase_unit
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::SetUpPhaseUnit, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &phase_unit::SetUpPhaseUnit);
ORVANE_ROUTINE_VERSIONS(sym::UpdatePhaseUnit, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &phase_unit::UpdatePhaseUnit);
ORVANE_ROUTINE_VERSIONS(sym::ReachUnitPhase, &BuildDescriptor::phase_unit_routines, kNotBuilt, &ReachUnitPhase);
ORVANE_ROUTINE_VERSIONS(sym::ClearPhaseUnitItems, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ClearPhaseUnitItems);
ORVANE_ROUTINE_VERSIONS(sym::RemovePhaseUnit, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &phase_unit::RemovePhaseUnit);

}  // namespace orvane::module
