// The gauged core: its set-up, per-frame update (hit flashes, relayed
// damage, the gauge), hit routines, defeat, the task frame routine that
// lets it leave, its release and the switch of its hit areas.
#include "generated/module/enemies/gauged_core.h"

#include <cstddef>
#include <cstring>

#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/part_slot_unit.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kCoreHitAreaKey = 1;
constexpr uint32_t kCoreModes = 3;          // modes above 2 play as mode 0
constexpr uint32_t kCoreLowGaugeMode = 2;   // the mode with the lower gauge maximum
constexpr int32_t kSpareHitPoints = 512;  // given back while the play mode allows no defeat
constexpr int32_t kCoreCentreX = 120 * kUnit;
constexpr int32_t kCoreStartY = 380 * kUnit;
constexpr int32_t kCoreLeftBelowY = 384 * kUnit;
constexpr uint32_t kCoreStartSlot = 3;
constexpr uint32_t kCoreWord20 = 16;
constexpr int32_t kCoreDrawOrder = 70;
constexpr uint32_t kCoreBulletCancel = 176;
// The hit flags the two-word award reads.
constexpr uint32_t kHitScoresNothing = 0x400;
constexpr uint32_t kHitScoresTenth = 0x20;
constexpr uint32_t kCoreDefeatEvent = 4;

// The words of the core's sequence that the set-up gives their first
// values (work-area offset, value).
struct CoreSequenceWord {
  uint32_t offset;
  int32_t value;
};
constexpr CoreSequenceWord kSequenceWordsA[] = {
    {180, 300}, {2772, 256}, {3060, 344}, {3348, 300}, {3636, 304}, {3924, 308}, {4212, 312},
};
constexpr CoreSequenceWord kSequenceWordsB[] = {
    {4844, 384}, {4928, 128}, {5012, 256}, {5096, 0},  {5180, 128}, {5264, 384},
    {5348, 256}, {5432, 0},   {5684, 0},   {5768, 1},  {5852, 10},  {5936, 11},
};

gp<GaugedCoreWork> CoreWorkOf(uint32_t object) {
  return gp<GaugedCoreWork>(gp<ObjectRecord>(object)->work_address);
}
gp<HitEntry> CorePartEntry(const Type1a3Part& part) { return gp<HitEntry>(part.entry); }
gp<Type1a3Part> CorePartsOf(gp<GaugedCoreWork> work) {
  return work.at<Type1a3Part>(offsetof(GaugedCoreWork, parts));
}

template <size_t N>
void SetCoreSequenceWords(gp<GaugedCoreWork> work, const CoreSequenceWord (&words)[N]) {
  for (const CoreSequenceWord& w : words) *gp<be<int32_t>>(work.address() + w.offset) = w.value;
}

void SetCoreEntriesActive(const GaugedCoreWork& w, uint32_t value) {
  for (const Type1a3Part& part : w.parts) SetEntryActive(CorePartEntry(part), value);
}

// The mode's record: modes 1 and 2 have their own, every other mode plays
// with mode 0's.
uint32_t CoreModeIndex(uint32_t mode) { return mode < kCoreModes ? mode : 0; }

// Lays node i of the part's entry out from hit box template i.
void LayOutCoreNodes(gp<GaugedCoreWork> work, gp<HitEntry> entry, const CoreModeRecord& record) {
  const gp<CellLayout> templates(record.layout);
  for (uint32_t i = 0; i < record.cells.get(); ++i) {
    const gp<HitShape> node = LayoutCell(entry, i);
    if (!node) break;  // the chain is shorter: no later node is found either
    const CellLayout& box = templates[static_cast<int32_t>(i)];
    // The anchor is named by the game's template: one outside the two
    // parts and their twelve pairs would point the node at other words of
    // the work area, so the template is left out.
    const uint32_t part = box.anchor_part, pair = box.anchor_slot;
    if (part >= GaugedCoreWork::kParts || pair >= Type1a3Part::kAnchorSlots) continue;
    ApplyCellLayout(node, box);
    node->params.position = (CorePartsOf(work) + static_cast<int32_t>(part)).address() +
                     static_cast<uint32_t>(offsetof(Type1a3Part, anchors)) + 8 * pair;
  }
}

void GaugedCoreInit(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t o = object.address();
  const gp<GaugedCoreWork> work(
      TakeClassWork(c, object, GaugedCoreWorkSize(), sym::GaugedCoreInit));
  if (!work) return;
  GaugedCoreWork& w = *work;
  AssemblyHandleWord(c, kAssembly1BaseHandle) = 0;
  AssemblyHandleWord(c, kAssembly1OverlayHandle) = 0;

  Word(c, sym::LiveCoreWord) = o;
  const GameBlock block = GameBlock::Current(c);
  w.mode = block->mode.get();
  const uint32_t manager = c.Call<uint32_t>(sym::InitTaskManager, o, c.Address(sym::GaugedCoreFrame));
  w.object = o;
  w.game_block = block.address();
  w.task_manager = manager;
  w.parts[0].linked = 1;
  if (manager == 0) {
    // A core without a task manager has no sequence to move, show or end
    // it: it goes with the next frame step and is no longer the live core.
    c.Call(sym::EnlistObject, o);
    Word(c, sym::LiveCoreWord) = 0;
    return;
  }

  const uint32_t mode = CoreModeIndex(w.mode);
  const CoreModeRecord& record = c.Data<CoreModeRecord>(sym::CoreModeRecords)[static_cast<int32_t>(mode)];
  const int32_t maximum = static_cast<int32_t>(mode == kCoreLowGaugeMode ? Build().core_gauge_maximum_mode_2
                                                                     : Build().core_gauge_maximum);
  w.parts[0].low_health = maximum / 4;
  w.gauge_maximum = maximum;
  // The part index comes from the game's record: one above 1 is read as
  // part 0, the part that carries the gauge.
  const uint32_t index = record.part < GaugedCoreWork::kParts ? record.part.get() : 0;
  Type1a3Part& part = w.parts[index];
  part.initial_health = record.health.get();
  part.health = record.health.get();
  if (part.linked.get() == 0) part.low_health = record.health.get() / 4;

  c.Call(sym::StartTask5, manager, c.Address(sym::CoreCreationStarterA), 0u);
  w.time_count = 0;
  w.leaving = 0;
  c.Call(sym::StartTask5, manager, c.Address(sym::CoreCreationStarterB), 0u);

  w.start_slot = kCoreStartSlot;
  object->draw_order = kCoreDrawOrder;
  const int32_t x = SubWrap(kCoreCentreX, block.layer_x_offset(kCoreStartSlot));
  w.x = x;
  w.y = kCoreStartY;
  w.word_20 = kCoreWord20;
  for (auto& position : w.positions) {
    position[0] = x;
    position[1] = kCoreStartY;
  }
  SetCoreSequenceWords(work, kSequenceWordsA);

  object->update = c.Address(sym::GaugedCoreUpdate);
  object->release = c.Address(sym::GaugedCoreRelease);

  // The entry stays switched off until the sequence makes the core
  // hittable.
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddHitArea, record.cells.get(), kCoreHitAreaKey));
  part.entry = entry.address();
  if (entry) {
    entry->handler = record.hit_routine.get();
    entry->context = o;
    LayOutCoreNodes(work, entry, record);
  }

  w.parts[0].colour = kPartColour;
  w.parts[1].colour = kPartColour;
  SetCoreSequenceWords(work, kSequenceWordsB);
  ClearGauge(c);
  c.Data<GaugeBlock>(sym::GaugeBlock)->refill = 1;  // the gauge shows
  w.word_48 = 0;
  Word(c, sym::CoreEndedWord) = 0;
}

void ShowCoreGauge(GuestContext& c, const GaugedCoreWork& w) {
  GaugeBlock& gauge = *c.Data<GaugeBlock>(sym::GaugeBlock);
  gauge.maxima[0] = w.gauge_maximum.get();
  const int32_t h = w.parts[0].health;
  gauge.values[0] = h < 0 ? 0 : h;
}

// Hit points that reach 0 defeat the core only while the play mode allows
// defeats; otherwise it keeps 512. False when the core survives.
bool DefeatOrSpareCore(GuestContext& c, gp<GaugedCoreWork> work, gp<HitRecord> hit) {
  GaugedCoreWork& w = *work;
  if (!DefeatAllowed(c)) {
    w.parts[0].health = kSpareHitPoints;
    return false;
  }
  CoreKillWords(work.address())->shot_down = kCoreShotDown;
  w.defeated_by_damage = 1;
  GaugedCoreDefeat(c, work, hit);
  return true;
}

void GaugedCoreUpdate(GuestContext& c, uint32_t object) {
  const gp<GaugedCoreWork> work = CoreWorkOf(object);
  GaugedCoreWork& w = *work;
  if (w.stopped.get() == 0) {
    const bool relayed = w.pending_damage.get() != 0;
    for (uint32_t i = 0; i < GaugedCoreWork::kParts; ++i) {
      FlashOrBlink(c, CorePartsOf(work) + static_cast<int32_t>(i), relayed, CorePartsOf(work),
                   GaugedCoreWork::kParts);
    }
    if (relayed) {
      Type1a3Part& body = w.parts[0];
      if (w.defeated.get() == 0 && body.health.get() > 0) {
        if (w.leaving.get() == 0) body.health = SubWrap(body.health, w.pending_damage);
        if (w.no_kill.get() == 0 && body.health.get() <= 0) {
          DefeatOrSpareCore(c, work, work.at<HitRecord>(offsetof(GaugedCoreWork, pending_hit)));
        }
      }
      w.pending_damage = 0;
    }
  }
  ShowCoreGauge(c, w);
}

uint32_t GaugedCoreHit(GuestContext& c, uint32_t hit, uint32_t object) {
  const gp<GaugedCoreWork> work = CoreWorkOf(object);
  GaugedCoreWork& w = *work;
  Type1a3Part& body = w.parts[0];
  body.hit_latch = 1;
  if (w.defeated.get() != 0 || body.health.get() <= 0) return 1;
  if (w.leaving.get() == 0) body.health = SubWrap(body.health, gp<HitRecord>(hit)->damage);
  if (w.no_kill.get() != 0 || body.health.get() > 0) return 1;
  return DefeatOrSpareCore(c, work, gp<HitRecord>(hit)) ? 0 : 1;
}

uint32_t GaugedCoreHitEntry(GuestContext& c, uint32_t hit, uint32_t, uint32_t object) {
  return GaugedCoreHit(c, hit, object);
}

void GaugedCoreFrame(GuestContext& c, uint32_t object, uint32_t, uint32_t) {
  GaugedCoreWork& w = *CoreWorkOf(object);
  if (w.leaving.get() == 0) return;
  w.word_20 = kCoreWord20;
  if (w.y.get() > kCoreLeftBelowY) {
    SetCoreEntriesActive(w, 0);
    c.Call(sym::EnlistObject, object);
  }
}

// With the release list full, an entry left as it was would go on taking
// hits and calling the core's hit routine with this record after the record
// has gone to the next object: it is switched off instead.
void GaugedCoreRelease(GuestContext& c, uint32_t object) {
  for (const Type1a3Part& part : CoreWorkOf(object)->parts) {
    RetireHitEntry(c, CorePartEntry(part));
  }
  Word(c, sym::LiveCoreWord) = 0;
}

void GaugedCoreSetHittable(GuestContext&, uint32_t object, uint32_t value) {
  SetCoreEntriesActive(*CoreWorkOf(object), value);
}

// The live core once it has been shot down, or none.
gp<ObjectRecord> ShotDownCore(const GuestContext& c) {
  const gp<ObjectRecord> core(Word(c, sym::LiveCoreWord));
  if (!core || core->active.get() == 0 || core->work_count.get() == 0) return gp<ObjectRecord>(0u);
  if (CoreKillWords(core->work_address)->shot_down.get() != kCoreShotDown) return gp<ObjectRecord>(0u);
  return core;
}

// Links a pool record to the player who shot the live core down; nothing
// (0) without a live core or before it is shot down.
uint32_t GaugedCoreLinkTargetBase(GuestContext& c, uint32_t a, uint32_t b) {
  const gp<ObjectRecord> core = ShotDownCore(c);
  if (!core) return 0;
  const GaugedCoreKillWords& w = *CoreKillWords(core->work_address);
  return LinkParticleToTarget(c, a, b, w.killer_info.get(), w.killer.get(), core->free_words[0].get(),
                              core->free_words[1].get());
}

// The first character's normal module links its record through its own
// target routine with the killer's two words.
uint32_t LinkPrimaryUnitTarget(GuestContext& c, uint32_t a, uint32_t /*unused*/) {
  const gp<ObjectRecord> core = ShotDownCore(c);
  if (!core) return 0;
  const GaugedCoreKillWords& w = *CoreKillWords(core->work_address);
  LinkKillByKillerWords(c, a, w.killer_info.get(), w.killer.get());
  return 0;
}

uint32_t GaugedCoreLinkTarget(GuestContext& c, uint32_t a, uint32_t b) {
  return RunVersion<&GaugedCoreLinkTargetBase, &LinkPrimaryUnitTarget>(Build().unit_defeat, c, a, b);
}

void GaugedCoreDefeatEntry(GuestContext& c, uint32_t work, uint32_t hit) {
  GaugedCoreDefeat(c, gp<GaugedCoreWork>(work), gp<HitRecord>(hit));
}

}  // namespace

void GaugedCoreDefeat(GuestContext& c, gp<GaugedCoreWork> work, gp<HitRecord> hit) {
  GaugedCoreWork& w = *work;
  GaugedCoreKillWords& kill = *CoreKillWords(work.address());
  const bool common = Build().unit_defeat == UnitDefeatVersion::kCommon;
  const gp<ObjectRecord> object(w.object);
  w.defeated = 1;
  const uint32_t killer = hit->source;
  kill.killer_info = killer ? PlayerBlock(killer)->chain_hold.get() : 0;
  kill.killer = killer;
  // The killer's two words the core's parts link with. The player record
  // keeps them where its library's layout puts them (+164 and +176, +168 and
  // +184 in the first character's normal module, +184 and +196 in the third
  // character's modules), so they are read by that layout here too.
  const HitSource source = HitSourceOf(killer);
  object->free_words[0] = source.b;
  object->free_words[1] = source.c;

  const uint32_t points = Word(c, sym::CoreScores, CoreModeIndex(w.mode)).get();
  if (common) {
    // The two-word award, made here: nothing for a hit that scores nothing,
    // a tenth for a weakened one.
    const uint32_t flags = hit->flags;
    if ((flags & kHitScoresNothing) == 0) {
      c.Call<uint32_t>(sym::AddScore, killer, (flags & kHitScoresTenth) != 0 ? points / 10 : points);
    }
  } else {
    AwardKill(c, object.address(), hit.address(), points);
  }

  w.stopped = 1;
  w.parts[0].health = 0;
  w.parts[0].no_blink = 1;
  SetCoreEntriesActive(w, 0);
  if (kill.shot_down.get() == kCoreShotDown) {
    if (common) {
      PostUnitRequest(c, kCoreBulletCancel, kPhaseEndedByDamage, kill.killer_info, killer);
    } else {
      CancelEnemyBullets(c, kCoreBulletCancel, kPhaseEndedByDamage, kill.killer_info, killer, kill.killer_word_b);
    }
  }
  EndAllPhaseTasks(c, w.task_manager);
  c.Call(sym::StartTask5, w.task_manager.get(), c.Address(sym::CoreDefeatStarter), 0u);

  if (!Build().core_defeat_event) return;
  RaiseOneShotEvent(c, kCoreDefeatEvent);
}

XRT_GUEST_ROUTINE(sym::GaugedCoreInit, GaugedCoreInit);
XRT_GUEST_ROUTINE(sym::GaugedCoreUpdate, GaugedCoreUpdate);
XRT_GUEST_ROUTINE(sym::GaugedCoreHit, GaugedCoreHit);
XRT_GUEST_ROUTINE(sym::GaugedCoreHitEntry, GaugedCoreHitEntry);
XRT_GUEST_ROUTINE(sym::GaugedCoreDefeat, GaugedCoreDefeatEntry);
XRT_GUEST_ROUTINE(sym::GaugedCoreFrame, GaugedCoreFrame);
XRT_GUEST_ROUTINE(sym::GaugedCoreRelease, GaugedCoreRelease);
XRT_GUEST_ROUTINE(sym::GaugedCoreSetHittable, GaugedCoreSetHittable);
XRT_GUEST_ROUTINE(sym::GaugedCoreLinkTarget, GaugedCoreLinkTarget);

}  // namespace orvane::module
