// The effect manager's frame: it publishes the live count, refreshes the
// tables the item kinds read (the layers' shifts, the two players, the
// collect guard and the pop-up count), runs every live record's routine
// and releases the records whose routine finished or that have left the
// visible area. Where the library counts them, 250 records spawned for a
// player raise one-shot event 25.
#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// The frame tally word that receives the live count.
constexpr uint32_t kEffectTally = 3;
// Below this many live records the collect guard ends at once.
constexpr int32_t kGuardEndCount = 10;
// A record never seen is released after this many frames outside.
constexpr int32_t kUnseenFrames = 180;
constexpr int32_t kSourcedEventCount = 250;
constexpr uint32_t kSourcedEvent = 25;

// The visible area: a 64 x 64 box around the record meets the band y 0 to
// 320 and x -40 to 280, moved by the view offset.
constexpr int32_t kHalfBox = 0x200000;
constexpr int32_t kBandBottom = 0x1400000;
constexpr int32_t kBandLeft = -0x280000;
constexpr int32_t kBandRight = 0x1180000;

bool InsideVisibleArea(const EffectRecord& r, int32_t view) {
  const int32_t x = AddWrap(r->x, view), y = r->y;
  return AddWrap(y, kHalfBox) > 0 && SubWrap(y, kHalfBox) < kBandBottom && AddWrap(x, kHalfBox) > kBandLeft &&
         SubWrap(x, kHalfBox) < kBandRight;
}

// How a library's frame treats the collect guard word and the records
// spawned for a player.
struct EffectFrameRules {
  bool guard_held;      // the guard word is set to 1 instead of counted down
  bool counts_sourced;  // records spawned for a player are counted toward event
                        // 25
  // The first character's normal module: the chip display window counts
  // down, the ceiling word takes 250, and the players' positions are those
  // of their current forms.
  bool common = false;
};

// What the common build's frame stores in the ceiling word.
constexpr int32_t kCommonCeiling = 250;

void RefreshItemTables(const EffectManager& m, const GameBlock& stage, bool form_positions) {
  for (uint32_t layer = 0; layer < kItemShiftWords / 2; ++layer) {
    m.item_shift(2 * layer) = stage.layer_x(layer);
    m.item_shift(2 * layer + 1) = stage.layer_y(layer);
  }
  for (uint32_t k = 0; k < kItemTargets; ++k) {
    const PlayerBlock player = stage.player(k);
    ItemTarget& target = m.item_target(k);
    target.player = player.address();
    const uint32_t form = player->current_sub_entry;
    target.x = form_positions ? player.sub_entry_x(form) : player.x();
    target.y = form_positions ? player.sub_entry_y(form) : player.y();
    target.forced_distance = static_cast<int32_t>(player->chain_hold.get());
    target.number = static_cast<int32_t>(k);
  }
}

void RunEffectFrame(GuestContext& c, EffectFrameRules rules) {
  const EffectManager m = EffectManager::Current(c);
  if (!m) return;
  const int32_t live = m.count();
  Word(c, sym::FrameTallies, kEffectTally) = static_cast<uint32_t>(live);
  if (live == 0) return;
  uint32_t record = m->head;

  if (rules.guard_held) {
    m.collect_guard() = 1;
  } else if (m.collect_guard() != 0) {
    m.collect_guard() = SubWrap(m.collect_guard(), 1);
    if (live < kGuardEndCount) m.collect_guard() = 0;
  }
  if (EffectManager::has_popup_draw_count() && m.popup_draw_count() != 0) m.popup_draw_count() = 0;
  // The chip display window (the word after the spawn position).
  if (rules.common && Creation(c).extra != 0) Creation(c).extra = Creation(c).extra - 1;
  if (record == 0) return;

  const GameBlock stage(m->game_block);
  if (rules.common) m.ceiling_word() = kCommonCeiling;
  RefreshItemTables(m, stage, rules.common);
  const int32_t drift = stage.item_drift_selector() != 0 ? stage.layer_step(1) : stage.layer_step(2);
  const int32_t view = stage.layer_x_offset(2);

  // Records that a routine spawns during the walk join at the tail and run
  // in the same frame.
  int32_t sourced = 0;
  while (record != 0) {
    const EffectRecord r(record);
    if (r.player() != 0) ++sourced;
    if (r.fly_off() == 0) r->x = AddWrap(r->x, drift);

    bool release = c.Call<uint32_t>(r.routine().get(), record) == 0;
    if (!release) {
      if (InsideVisibleArea(r, view)) {
        r->seen = 1;
      } else if (r->seen != 0) {
        release = true;
      } else {
        r.outside_frames() = AddWrap(r.outside_frames(), 1);
        release = r.outside_frames() >= kUnseenFrames;
      }
    }
    record = release ? c.Call<uint32_t>(sym::UnlinkEffectRecord, m.address(), record) : r->next.get();
  }

  if (rules.counts_sourced && sourced >= kSourcedEventCount) RaiseOneShotEvent(c, kSourcedEvent);
}

void UpdateEffectsCounted(GuestContext& c) { RunEffectFrame(c, {.guard_held = false, .counts_sourced = true}); }
// The third character's frame. The effect manager's own account of this
// frame in each library gives the third character's modules only two
// differences: no count of records spawned for a player and no event 25 (on
// their own record and player block layout). The first character's normal
// module's account, listing the other libraries, adds that their frame also
// stores, every frame, the entry of a word table in their module data chosen
// by the game block's word +88 into a module word, which their pop-up
// compares its frame's count with. Neither account gives the table's place
// or its words, so there is nothing to store: the frame follows the manager's
// own account, and the pop-up keeps the shared per-frame limit
// (UpdatePickupNumberThird).
void UpdateEffectsUncounted(GuestContext& c) { RunEffectFrame(c, {.guard_held = false, .counts_sourced = false}); }
void UpdateEffectsGuardHeld(GuestContext& c) { RunEffectFrame(c, {.guard_held = true, .counts_sourced = false}); }
void UpdateEffectsCommon(GuestContext& c) {
  RunEffectFrame(c, {.guard_held = false, .counts_sourced = false, .common = true});
}

}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::UpdateEffects, &BuildDescriptor::effect_update, &UpdateEffectsCounted,
                        &UpdateEffectsUncounted, &UpdateEffectsGuardHeld, &UpdateEffectsCommon);

}  // namespace orvane::module
