// The seven-part-slot unit's set-up, frame, defeat, removal and part hits.
#include "generated/module/enemies/part_slot_unit.h"

#include <cstring>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kPartSlotDepth = 130;
constexpr int32_t kPartSlotStartX = 120 * kUnit;
constexpr int32_t kPartSlotStartY = 0x1BC0000;  // 444.0
constexpr int32_t kPartSlotMoveSpeed = 16;
constexpr int32_t kPartSlotTotal = 61248;
constexpr int32_t kPartSlotTotalMode2 = 72384;
constexpr uint32_t kPartSlotLayoutEntries = 5;
constexpr uint32_t kPartSlotEntryKind = 1;
constexpr uint32_t kPartSlotModes = 3;
// The body keeps these hit points while defeats are not yet allowed.
constexpr int32_t kPartSlotSpareHitPoints = 512;
constexpr uint32_t kPartSlotDefeatRequest = 304;
constexpr uint32_t kPartSlotDefeatEvent = 6;
constexpr uint32_t kPartSlotLinkHeld = 2;           // the time-out's mark: no request
constexpr int32_t kPartSlotLeftBelowY = 0x3200000;  // 800.0
constexpr uint32_t kPartSlotBlinkFrames = 0xE;
constexpr uint32_t kPartScore = 150000;
constexpr uint32_t kQuarterDamageHit = 0x20;

// The movers' set-up: side offset, angle, the word before the parameter,
// the two scale words and the first joint word.
struct PartSlotMoverStart {
  int32_t dx, angle, param_select, scale, joint_base;
};
constexpr PartSlotMoverStart kPartSlotMovers[2] = {{-16 * kUnit, 272, 0, 256, 256}, {16 * kUnit, 240, 4, 275, 260}};
constexpr int32_t kPartSlotMoverRise = 96 * kUnit;
constexpr int32_t kPartSlotPictureBase = 256, kPartSlotPictureStep = 44;
// Picture records 5 to 8 keep no picture word.
constexpr uint32_t kPartSlotFirstGap = 5, kPartSlotGapEnd = 9;

struct PartSlotLayout {
  DataSymbol table;
  int32_t total;
};
PartSlotLayout PartSlotLayoutOf(int32_t mode) {
  if (mode == 1) return {sym::PartSlotLayoutMode1, kPartSlotTotal};
  if (mode == 2) return {sym::PartSlotLayoutMode2, kPartSlotTotalMode2};
  return {sym::PartSlotLayoutDefault, kPartSlotTotal};
}

// The layout entry's part slot, or none when the game's table names a slot
// the unit lacks.
PartSlot* LayoutSlot(gp<PartSlotUnitWork> w, const PartTableEntry& entry) {
  const uint32_t index = entry.part;
  return index < PartSlotUnitWork::kSlots ? &w->slots[index] : nullptr;
}

// The address of pair b of part slot a, which hit boxes follow; pairs may
// run on into later slots, but 0 for one that the game's layout places
// outside the work area.
uint32_t PartSlotPair(gp<PartSlotUnitWork> w, const CellLayout& box) {
  const int64_t offset = static_cast<int64_t>(offsetof(PartSlotUnitWork, slots)) +
                         int64_t{sizeof(PartSlot)} * static_cast<int32_t>(box.anchor_part.get()) +
                         offsetof(PartSlot, anchors) + 8 * int64_t{static_cast<int32_t>(box.anchor_slot.get())};
  if (offset < 0 || offset + 8 > PartSlotUnitWork::Size()) return 0;
  return w.address() + static_cast<uint32_t>(offset);
}

void BuildPartSlotEntry(GuestContext& c, gp<ObjectRecord> o, gp<PartSlotUnitWork> w, const PartTableEntry& entry) {
  PartSlot* slot = LayoutSlot(w, entry);
  if (slot == nullptr) return;
  const uint32_t cells = entry.cells;
  const gp<HitEntry> record(c.Call<uint32_t>(sym::RegisterHitEntry, cells, kPartSlotEntryKind));
  slot->entry = record.address();
  // A full list leaves the slot without hit boxes.
  if (!record) return;
  record->handler = entry.hit_routine.get();
  record->context = o.address();
  const gp<CellLayout> boxes(entry.layout);
  for (uint32_t k = 0; k < cells; ++k) {
    const gp<HitShape> node = LayoutCell(record, k);
    if (!node) return;  // fewer nodes than boxes
    const CellLayout& box = boxes[k];
    ApplyCellLayout(node, box);
    // A box whose pair lies outside the work area keeps its layout words
    // and follows no point, as unit C's boxes do.
    if (const uint32_t pair = PartSlotPair(w, box)) node->params.position = pair;
  }
}

void SetUpPartSlotMovers(gp<PartSlotUnitWork> w) {
  for (uint32_t m = 0; m < 2; ++m) {
    const PartSlotMoverStart& start = kPartSlotMovers[m];
    PartSlotMover& mover = w->movers[m];
    mover.x = AddWrap(w->x, start.dx);
    mover.y = SubWrap(w->y, kPartSlotMoverRise);
    mover.angle = start.angle;
    mover.param_select = start.param_select;
    mover.scale[0] = start.scale;
    mover.scale[1] = start.scale;
    for (uint32_t j = 0; j < PartSlotMover::kJoints; ++j) {
      mover.joint(j) = start.joint_base + kPartSlotPictureStep * static_cast<int32_t>(j);
    }
  }
}

void SetUpPartSlotPictures(gp<PartSlotUnitWork> w) {
  int32_t word = kPartSlotPictureBase;
  for (uint32_t i = 0; i < PartSlotUnitWork::kPictures; ++i) {
    if (i >= kPartSlotFirstGap && i < kPartSlotGapEnd) continue;
    w->pictures[i].picture_word = static_cast<uint32_t>(word);
    word += kPartSlotPictureStep;
  }
}

void PartSlotUnitDefeat(GuestContext& c, gp<PartSlotUnitWork> w, gp<HitRecord> report);

// The flash pass: a slot whose boxes were hit flashes on every second hit
// frame; below a quarter of its health it blinks on 2 of every 16 ticks.
void FlashPartSlots(GuestContext& c, gp<PartSlotUnitWork> w) {
  const uint32_t t = Word(c, sym::StageFrameCounter).get();
  for (PartSlot& slot : w->slots) {
    slot.colour = kPartColour;
    const uint32_t flags = TakeHitContactFlags(gp<HitEntry>(slot.entry));
    if ((flags & kCellHitFlags) != 0) {
      slot.hit_latch = 0;
      const uint32_t flashes = slot.flash_counter;
      slot.flash_counter = flashes + 1;
      if (flashes & 1) slot.colour = kHitFlashColour;
    } else if (slot.health.get() < slot.low_health.get() && (t & kPartSlotBlinkFrames) == 0) {
      if (slot.linked.get() != 0 || slot.no_blink.get() == 0) slot.colour = kLowHealthColour;
    }
  }
}

void DamagePartSlotBody(GuestContext& c, gp<ObjectRecord> o, gp<PartSlotUnitWork> w) {
  PartSlot& body = w->slots[0];
  body.hit_latch = 1;
  if (w->defeated.get() != 0 || body.health.get() <= 0) return;
  if (w->damage_lock.get() == 0) body.health = SubWrap(body.health, w->strongest_damage);
  if (w->defeat_hold.get() != 0 || body.health.get() > 0) return;
  if (!DefeatAllowed(c)) {
    body.health = kPartSlotSpareHitPoints;
    return;
  }
  const uint32_t attacker = StrongestHit(w)->source;
  LinkHitSource(BodyLink(w), attacker);
  const HitSource source = HitSourceOf(attacker);
  o->free_words[0] = source.b;
  o->free_words[1] = source.c;
  w->defeat_by_hit = 1;
  PartSlotUnitDefeat(c, w, StrongestHit(w));
}

void PartSlotUnitUpdate(GuestContext& c, gp<ObjectRecord> o) {
  const gp<PartSlotUnitWork> w = PartSlotUnitOf(o);
  if (w->update_halted.get() == 0) {
    if (w->strongest_damage.get() != 0) DamagePartSlotBody(c, o, w);
    w->strongest_damage = 0;
    FlashPartSlots(c, w);
  }
  GaugeBlock& gauge = *c.Data<GaugeBlock>(sym::GaugeBlock);
  gauge.maxima[0] = w->gauge_total.get();
  const int32_t health = w->slots[0].health;
  gauge.values[0] = health > 0 ? health : 0;
}

void PostDefeatRequestBase(GuestContext& c, gp<ParentLinkRecord> link) {
  if (link->enabled.get() == kPartSlotLinkHeld) return;
  CancelEnemyBullets(c, kPartSlotDefeatRequest, kPhaseEndedByDamage, link->link_value, link->link_a, link->link_c);
}

// The first character's normal module's request: its own flags, and no
// request at all for a held link.
void SetRequestWordPairC(GuestContext& c, gp<ParentLinkRecord> link) {
  PostUnitRequest(c, kPartSlotDefeatRequest, link->enabled, link->link_value, link->link_a, false);
}

void PostDefeatRequest(GuestContext& c, gp<ParentLinkRecord> link) {
  RunVersion<&PostDefeatRequestBase, &SetRequestWordPairC>(Build().unit_defeat, c, link);
}

void PartSlotUnitDefeat(GuestContext& c, gp<PartSlotUnitWork> w, gp<HitRecord> report) {
  const gp<ObjectRecord> owner(w->owner);
  w->defeated = 1;
  // Modes past the score table score as mode 0, whose table they take.
  const uint32_t mode = static_cast<uint32_t>(w->mode.get());
  AwardPartSlotScore(c, owner.address(), report.address(),
                     Word(c, sym::PartSlotDefeatScores, mode < kPartSlotModes ? mode : 0));
  w->update_halted = 1;
  w->slots[0].health = 0;
  w->slots[0].no_blink = 1;
  // The slots' entries go dark through the unit's own switch in every
  // library, the third character's too: the phased target's helper that its
  // form is said to call reaches six elements at +8140, which this work
  // area keeps picture records at, not entries.
  SetPartBlockSelect(c, owner, 0);
  PostDefeatRequest(c, BodyLink(w));
  // Without a task manager there are no tasks to end or start.
  if (const uint32_t manager = w->task_manager) {
    EndAllPhaseTasks(c, manager);
    c.Call<uint32_t>(sym::StartTask5, manager, c.Address(sym::DefeatSequenceStarter), 0u);
  }
  // The first character's normal module raises no one-shot event here, and
  // neither does the third character's form of the defeat.
  if (Build().unit_defeat != UnitDefeatVersion::kBase) return;
  if (Build().ambrel_unit_variants == OwnRoutineVersion::kCarried) return;
  RaiseOneShotEvent(c, kPartSlotDefeatEvent);
}

void PartSlotUnitMaster(GuestContext& c, gp<ObjectRecord> owner) {
  const gp<PartSlotUnitWork> w = PartSlotUnitOf(owner);
  if (w->damage_lock.get() == 0 || w->y.get() <= kPartSlotLeftBelowY) return;
  SetPartBlockSelect(c, owner, 0);
  c.Call(sym::EnlistObject, owner);
}

void PartSlotUnitRelease(GuestContext& c, gp<ObjectRecord> o) {
  for (const PartSlot& slot : PartSlotUnitOf(o)->slots) RetireHitEntry(c, gp<HitEntry>(slot.entry));
}

void ScaleTowardCentreX(GuestContext&, gp<be<int32_t>> x) { *x = PixelsToFixed(ShadowPixelX(x->get() / kUnit)); }

// Applies one hit to part slot `index`: 0 when this hit destroyed it.
uint32_t DamagePartSlot(GuestContext&, gp<HitRecord> report, gp<ObjectRecord> owner, uint32_t index) {
  const gp<PartSlotUnitWork> w = PartSlotUnitOf(owner);
  PartSlot& slot = w->slots[index];
  slot.hit_latch = 1;
  if (w->defeated.get() != 0 || slot.invulnerable.get() != 0 || slot.health.get() <= 0) return 1;
  slot.health = SubWrap(slot.health, report->damage);
  if (slot.health.get() > 0) return 1;
  slot.no_blink = 1;
  slot.health = 0;
  SetEntryActive(gp<HitEntry>(slot.entry), 0);
  return 0;
}

uint32_t KeepStrongestHit(GuestContext&, gp<HitRecord> report, gp<ObjectRecord> owner) {
  const gp<PartSlotUnitWork> w = PartSlotUnitOf(owner);
  int32_t d = report->damage;
  if ((report->flags.get() & kQuarterDamageHit) != 0) d /= 4;
  if (d > w->strongest_damage.get()) {
    w->strongest_damage = d;
    std::memcpy(StrongestHit(w).get(), report.get(), PartSlotUnitWork::HitReportSize());
  }
  return 1;
}

uint32_t KeepStrongestHitB(GuestContext& c, gp<HitRecord> report, uint32_t, gp<ObjectRecord> owner) {
  return KeepStrongestHit(c, report, owner);
}

// A destructible part's hit: on the hit that destroys it, the part's link
// names its destroyer, the part scores and its burst starts.
template <uint32_t kSlot>
uint32_t PartHitHandler(GuestContext& c, gp<HitRecord> report, uint32_t, gp<ObjectRecord> owner) {
  static constexpr CodeSymbol kBursts[] = {sym::SlotBurstStarter3, sym::SlotBurstStarter4, sym::SlotBurstStarter5,
                                           sym::SlotBurstStarter6};
  if (DamagePartSlot(c, report, owner, kSlot) != 0) return 1;
  const gp<PartSlotUnitWork> w = PartSlotUnitOf(owner);
  LinkHitSource(PartLink(w, kSlot - 3), report->source);
  AwardPartSlotScore(c, w->owner, report.address(), kPartScore);
  if (const uint32_t manager = w->task_manager) {
    c.Call<uint32_t>(sym::StartTask20, manager, c.Address(kBursts[kSlot - 3]), 0u);
  }
  return 1;
}

}  // namespace

void SetPartBlockSelect(GuestContext&, gp<ObjectRecord> owner, uint32_t value) {
  for (const PartSlot& slot : PartSlotUnitOf(owner)->slots) SetEntryActive(gp<HitEntry>(slot.entry), value);
}

void PartSlotUnitInit(GuestContext& c, gp<ObjectRecord> o) {
  const gp<PartSlotUnitWork> w(TakeWorkOrLeave(c, o, PartSlotUnitWork::Size(), sym::PartSlotUnitInit));
  // Without a work area the object has left: nothing is installed.
  if (!w) return;
  Word(c, sym::Type1a1BaseTaskHandle) = 0;
  Word(c, sym::Type1a1OverlayTaskHandle) = 0;

  const GameBlock block = GameBlock::Current(c);
  w->mode = static_cast<int32_t>(block->mode.get());
  const uint32_t manager = c.Call<uint32_t>(sym::InitTaskManager, o, c.Address(sym::PartSlotUnitMaster));
  w->task_manager = manager;
  w->owner = o.address();
  w->game_block = block.address();
  w->slots[0].linked = 1;

  const PartSlotLayout layout = PartSlotLayoutOf(w->mode);
  const gp<PartTableEntry> entries = c.Data<PartTableEntry>(layout.table);
  w->slots[0].low_health = layout.total / 4;
  w->gauge_total = layout.total;
  for (uint32_t i = 0; i < kPartSlotLayoutEntries; ++i) {
    PartSlot* slot = LayoutSlot(w, entries[i]);
    if (slot == nullptr) continue;
    const int32_t health = entries[i].health;
    slot->health = health;
    slot->initial_health = health;
    slot->low_health = health / 4;
  }

  // Without a task manager the unit runs no sequences.
  if (manager != 0) {
    c.Call<uint32_t>(sym::StartTask5, manager, c.Address(sym::EntranceTaskStarter), 0u);
    c.Call<uint32_t>(sym::StartTask5, manager, c.Address(sym::TimeoutTaskStarter), 0u);
  }
  w->damage_lock = 0;
  w->fight_timer = 0;

  w->burst_copy = 0;
  o->draw_order = kPartSlotDepth;
  w->x = SubWrap(kPartSlotStartX, block.layer_x_offset(w->burst_copy));
  w->y = kPartSlotStartY;
  w->move_speed = kPartSlotMoveSpeed;
  for (auto& point : w->trail) {
    point[0] = w->x.get();
    point[1] = w->y.get();
  }
  for (MuzzleRecord& muzzle : w->muzzles) {
    muzzle.x = w->x.get();
    muzzle.y = w->y.get();
  }
  SetUpPartSlotPictures(w);
  SetUpPartSlotMovers(w);

  o->update = c.Address(sym::PartSlotUnitUpdate);
  o->release = c.Address(sym::PartSlotUnitRelease);
  for (uint32_t i = 0; i < kPartSlotLayoutEntries; ++i) BuildPartSlotEntry(c, o, w, entries[i]);
  for (PartSlot& slot : w->slots) slot.colour = kPartColour;

  ClearGauge(c);
  c.Data<GaugeBlock>(sym::GaugeBlock)->refill = 1;  // the gauge shows
  Word(c, sym::EncounterEndWord) = 0;
  Word(c, sym::EncounterStateWord) = 1;
}

XRT_GUEST_ROUTINE(sym::PartSlotUnitInit, PartSlotUnitInit);
XRT_GUEST_ROUTINE(sym::PartSlotUnitUpdate, PartSlotUnitUpdate);
XRT_GUEST_ROUTINE(sym::PartSlotUnitRelease, PartSlotUnitRelease);
XRT_GUEST_ROUTINE(sym::PartSlotUnitMaster, PartSlotUnitMaster);
XRT_GUEST_ROUTINE(sym::PartSlotUnitDefeat, PartSlotUnitDefeat);
XRT_GUEST_ROUTINE(sym::PostDefeatRequest, PostDefeatRequest);
XRT_GUEST_ROUTINE(sym::SetPartBlockSelect, SetPartBlockSelect);
XRT_GUEST_ROUTINE(sym::ScaleTowardCentreX, ScaleTowardCentreX);
XRT_GUEST_ROUTINE(sym::DamagePartSlot, DamagePartSlot);
XRT_GUEST_ROUTINE(sym::KeepStrongestHit, KeepStrongestHit);
XRT_GUEST_ROUTINE(sym::KeepStrongestHitB, KeepStrongestHitB);
XRT_GUEST_ROUTINE(sym::PartHitHandler3, PartHitHandler<3>);
XRT_GUEST_ROUTINE(sym::PartHitHandler4, PartHitHandler<4>);
XRT_GUEST_ROUTINE(sym::PartHitHandler5, PartHitHandler<5>);
XRT_GUEST_ROUTINE(sym::PartHitHandler6, PartHitHandler<6>);

}  // namespace orvane::module
