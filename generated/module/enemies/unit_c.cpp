// Unit C's set-up and its body's list record: the init fills the work area,
// makes the unit's task manager and the body's hit boxes and starts the
// opening; the master routine runs the phase clock; the release gives the
// body's record back.
#include "generated/module/enemies/unit_c.h"

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/damage_blocks.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kUnitCDepth = 113;
constexpr int32_t kUnitCMoveParam = 16;
constexpr uint32_t kUnitCListLayer = 1;
constexpr uint32_t kUnitCModes = 3;

// The health of each mode's phases (mode 0 also for every other mode); the
// thresholds are the health left for the later phases, the low-health blink
// runs below a quarter of the last phase.
struct UnitCHealth {
  int32_t segments[G2AWorkArea::kPhases];
};
constexpr UnitCHealth kUnitCHealth[kUnitCModes] = {
    {{276544, 296960, 189312}},
    {{444512, 341504, 270976}},
    {{508544, 434304, 196736}},
};

constexpr int32_t kUnitCPictureWords[G2AWorkArea::kPictures] = {256, 328, 336, 292, 300, 292, 256, 256, 264, 256,
                                                                264, 292, 300, 328, 336, 256, 264, 292, 300, 328,
                                                                336, 328, 292, 300, 328, 336, 364, 372, 400, 408};

// The parts whose animation frames start at 0 to 5.
constexpr uint32_t kUnitCFramedParts = 10;
constexpr int32_t kUnitCFramedCount = 6;

struct G2AArmStart {
  int32_t dx;
  int32_t angle, heading, param;
  int32_t preset;
};
constexpr int32_t kG2AArmRise = 0x3C0000;  // 60.0 above the unit
constexpr G2AArmStart kG2AArmA = {-0x100000, 272, 288, 0, 256};
constexpr G2AArmStart kG2AArmB = {0x100000, 240, 224, 4, 275};

void StartG2AArm(G2AArm& m, const G2AArmStart& s, int32_t x, int32_t y) {
  m.mover_x = AddWrap(x, s.dx);
  m.mover_y = SubWrap(y, kG2AArmRise);
  m.mover_angle = s.angle;
  m.mover_heading = s.heading;
  m.mover_param = s.param;
  m.preset_a = s.preset;
  m.preset_b = s.preset;
}

gp<PartTableEntry> UnitCLayout(const GuestContext& c, uint32_t mode) {
  const DataSymbol tables[kUnitCModes] = {sym::UnitCLayoutMode0, sym::UnitCLayoutMode1, sym::UnitCLayoutMode2};
  return c.Data<PartTableEntry>(tables[mode < kUnitCModes ? mode : 0]);
}

// The body's list record with one hit box per layout entry. Each box points
// at a two-word pair of the body, counted from the body record's second
// word; the pairs run on into the damage words after the record, but a pair
// that the game's layout places outside the work area is left unset.
void MakeUnitCBody(GuestContext& c, gp<ObjectRecord> object, gp<G2AWorkArea> work, const PartTableEntry& layout) {
  const uint32_t count = layout.cells;
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddSpriteToList, count, kUnitCListLayer));
  work->main_part.entry = entry.address();
  if (!entry) return;  // the list is full: the body takes no hits
  entry->handler = layout.hit_routine.get();
  entry->context = object.address();
  const gp<CellLayout> boxes(layout.layout);
  const uint32_t pairs_end = work.address() + G2AWorkArea::Size();
  for (uint32_t n = 0; n < count; ++n) {
    const gp<HitShape> node = LayoutCell(entry, n);
    if (!node) break;  // the chain is shorter: no later node is found either
    const CellLayout& box = boxes[static_cast<int32_t>(n)];
    ApplyCellLayout(node, box);
    const uint64_t pair = 18ull * box.anchor_part.get() + box.anchor_slot.get();
    const uint64_t address = G2AWorkArea::PairAddress(work.address(), 0) + 8 * pair;
    if (address + 8 <= pairs_end) node->params.position = static_cast<uint32_t>(address);
  }
}

void UnitInitC(GuestContext& c, gp<ObjectRecord> object) {
  const gp<G2AWorkArea> work(TakeWorkOrLeave(c, object, G2AWorkArea::Size(), sym::UnitInitC));
  if (!work) return;
  G2AWorkArea& w = *work;
  for (uint32_t i = 0; i < 3; ++i) Word(c, sym::UnitCTypeGlobals, i) = 0;
  Word(c, sym::CurrentCompositeWord) = object.address();

  const GameBlock block = GameBlock::Current(c);
  w.unit_mode = static_cast<int32_t>(block->mode.get());
  const uint32_t manager = c.Call<uint32_t>(sym::InitTaskManager, object, c.Address(sym::UnitMasterC));
  w.unit_task_manager = manager;
  w.owner = object.address();
  w.player_block_link = block.address();
  Type1a3Part& body = w.main_part;
  body.linked = 1;

  const uint32_t mode = static_cast<uint32_t>(w.unit_mode.get());
  const UnitCHealth& health = kUnitCHealth[mode < kUnitCModes ? mode : 0];
  body.low_health = health.segments[2] / 4;
  w.Tail().threshold_a = health.segments[1] + health.segments[2];
  w.Tail().threshold_b = health.segments[2];
  for (uint32_t i = 0; i < G2AWorkArea::kPhases; ++i) w.Tail().segments[i] = health.segments[i];
  const PartTableEntry& layout = *UnitCLayout(c, mode);
  // The unit has one main part: a layout naming another has no record to
  // take its health.
  ApplyBlockSetUpRow(work.at<TwinBlock>(offsetof(G2AWorkArea, main_part)), 1, layout, "unit C");

  // Without a task manager the unit has no opening to run.
  if (manager != 0) c.Call<uint32_t>(sym::StartTask5, manager, c.Address(sym::OpeningStarter), 0u);

  w.burst_copy_word = 0;
  object->draw_order = kUnitCDepth;
  const int32_t x = object->x, y = object->y;
  w.origin_x = x;
  w.origin_y = y;
  w.move_param = kUnitCMoveParam;
  for (auto& point : w.position_trail) {
    point[0] = x;
    point[1] = y;
  }
  for (uint32_t i = 0; i < G2AWorkArea::kPictures; ++i) w.part_blocks[i].poses[0].sway_phase = kUnitCPictureWords[i];
  StartG2AArm(w.mover_a, kG2AArmA, x, y);
  StartG2AArm(w.mover_b, kG2AArmB, x, y);
  for (int32_t i = 0; i < kUnitCFramedCount; ++i) w.part_records[kUnitCFramedParts + i].anim_frame = i;

  object->release = c.Address(sym::UnitRemoveC);
  object->update = c.Address(sym::UnitUpdateC);
  MakeUnitCBody(c, object, work, layout);

  body.colour = kPartColour;
  for (uint32_t i = 0; i < G2AWorkArea::kPhases; ++i) w.Tail().phase_timers[i] = Word(c, sym::UnitCPhaseTimes, i).get();
  ClearGauge(c);
  for (uint32_t i = 0; i < 3; ++i) Word(c, sym::UnitCClearedWords, i) = 0;
}

void UnitMasterC(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager) {
  PhaseTimerStep(c, G2AWorkAreaOf(owner.address()), manager);
}

void SetMainSpriteWord(GuestContext&, gp<ObjectRecord> object, uint32_t value) {
  const gp<G2AWorkArea> work = G2AWorkAreaOf(object.address());
  SetEntryActive(gp<HitEntry>(work->main_part.entry), value);
}

// The body's record goes back to the list; with the return list full it is
// switched off all the same, so that no hit reaches the freed unit.
void UnitRemoveC(GuestContext& c, gp<ObjectRecord> object) {
  const gp<G2AWorkArea> work = G2AWorkAreaOf(object.address());
  RetireHitEntry(c, gp<HitEntry>(work->main_part.entry));
  Word(c, sym::CurrentCompositeWord) = 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::UnitInitC, UnitInitC);
XRT_GUEST_ROUTINE(sym::UnitMasterC, UnitMasterC);
XRT_GUEST_ROUTINE(sym::SetMainSpriteWord, SetMainSpriteWord);
XRT_GUEST_ROUTINE(sym::UnitRemoveC, UnitRemoveC);

}  // namespace orvane::module
