// Class A's init, the escort flyer's: the work area its update, draw, hit
// and release routines (the escort flyer's own, and the listed release that
// queues the group at +144) run on, its per-kind and per-mode constants
// and, for kind 0, its one hit box.
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_a_to_d.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {
namespace class_a {
namespace {

constexpr int32_t kUnitAKind0Depth = 127, kUnitAKind1Depth = 121;
constexpr int32_t kUnitABoxExtent = 4;
constexpr uint32_t kUnitAStrongPower = 5376, kUnitAWeakPower = 512;

// The low two bits of the spawn word choose the strong or the weak value.
uint32_t UnitAByBits(const UnitAWork& w) { return (w.spawn_bits.get() & 3) == 0 ? kUnitAStrongPower : kUnitAWeakPower; }

// Kind 0's hit box on layer 0, hittable at once; false when the registry
// has no room.
bool GiveUnitAHitBox(GuestContext& c, gp<ObjectRecord> object, gp<UnitAWork> work) {
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, 0u));
  if (!entry) return false;
  work->entry = entry.address();
  entry->context = object.address();
  entry->handler = c.Address(sym::UnitAHit);
  entry->enabled = 1;
  if (const gp<HitShape> box = LayoutCell(entry, 0)) {
    SetUpHitCell(box, {1, kUnitABoxExtent, 0}, work.address() + static_cast<uint32_t>(offsetof(UnitAWork, x)));
    box->params.value = UnitAByBits(*work);
  }
  return true;
}

void SetUnitAModeWords(UnitAWork& w, uint32_t mode) {
  if (mode > 2) return;  // no constants for the other modes
  if (mode == 1) {
    w.hit_points = static_cast<int32_t>(UnitAByBits(w));
    w.mode_word_68 = 128;
    w.mode_word_84 = 1;
    w.mode_word_64 = 32;
    static constexpr int32_t kMode1Words[8] = {0, 16, 4, 4, 0, 8, -12, -12};  // +92 .. +120
    for (uint32_t i = 0; i < 8; ++i) w.mode_words_92[i] = kMode1Words[i];
  } else {
    w.mode_word_84 = 4;
    w.mode_word_64 = 0;
    w.mode_word_68 = 30;
    w.hit_points = 512;
  }
  w.mode_word_72 = 2;
  w.mode_word_76 = 2;
  w.mode_word_80 = 0;
}

void UnitAInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnitAWork> work(TakeWorkOrLeave(c, object, kUnitAWorkSize, sym::UnitAInit));
  if (!work) return;
  UnitAWork& w = *work;
  w.x = object->x.get();
  w.y = object->y.get();
  w.spawn_bits = SpawnParameter(object, 3).get();
  w.spawn_word_16 = SpawnParameter(object, 4).get();
  w.kind = SpawnParameter(object, 5).get();
  w.mover_angle = SpawnParameter(object, 6).get();
  w.mover_speed[0] = static_cast<int32_t>(SpawnParameter(object, 7).get());
  w.mover_speed[1] = static_cast<int32_t>(SpawnParameter(object, 7).get());

  w.object = object.address();
  w.word_20 = 0;
  w.word_24 = 64;
  w.word_28 = 1536;
  w.word_32 = 206;
  w.word_40 = 2;
  w.word_44 = 2;
  w.word_132 = 0;
  w.word_140 = 2;
  w.colour = kPartColour;
  w.word_160 = 0;

  if (w.kind.get() == 0) {
    w.has_entry = 1;
    object->draw_order = kUnitAKind0Depth;
  } else if (w.kind.get() == 1) {
    static constexpr int32_t kKind1Words[4] = {1, 0, 128, 160};
    for (uint32_t i = 0; i < 4; ++i) w.kind1_words[i] = kKind1Words[i];
    object->draw_order = kUnitAKind1Depth;
  }

  // Without room for its hit box the object gives up its set-up and goes
  // with the next frame step.
  if (w.kind.get() == 0 && !GiveUnitAHitBox(c, object, work)) {
    c.Call(sym::EnlistObject, object.address());
    return;
  }

  SetUnitAModeWords(w, GameBlock::Current(c)->mode.get());
  SetClassRoutines(c, object, sym::UnitAUpdate, sym::UnitADraw, sym::UnitARelease);
}

}  // namespace
}  // namespace class_a

XRT_GUEST_ROUTINE(sym::UnitAInit, class_a::UnitAInit);

}  // namespace orvane::module
