// Class D, the blast: it slows to a stop from its spawn point, grows its
// sprite and hit box in steps of 8 up to size 47, is hittable for exactly one
// collision pass at full size, holds for 8 frames and shrinks away; it also
// goes once it has been on the screen and has left it.
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_a_to_d.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace class_d_blast {
namespace {

constexpr uint32_t kBlastHitLayer = 21;
constexpr uint32_t kBlastBoxFlags = 0x2E;
constexpr uint32_t kBlastBoxClassWord = 1;
constexpr int32_t kBlastStartExtent = 4;
constexpr int32_t kBlastSizeStep = 8, kBlastFullSize = 47, kBlastHold = 8;
constexpr uint32_t kBlastSprite = 372;
constexpr uint32_t kBlastDepth = 214;
constexpr uint32_t kBlastGlowMode = 0x0221C000, kBlastCoreMode = 0x02218000;
constexpr uint32_t kBlastCoreColour = 0x7030;
// The screen the blast must have been on once before leaving it ends it.
constexpr int32_t kBlastTop = -32 * kUnit, kBlastBottom = 352 * kUnit;
constexpr int32_t kBlastLeft = -72 * kUnit, kBlastRight = 312 * kUnit;

gp<UnitDWork> BlastWorkOf(gp<ObjectRecord> object) { return gp<UnitDWork>(object->work_address.get()); }

void UnitDInit(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t o = object.address();
  const gp<UnitDWork> work(TakeWorkOrLeave(c, object, kUnitDWorkSize, sym::UnitDInit));
  if (!work) return;
  UnitDWork& w = *work;
  w.object = o;
  object->draw_order = 130;
  w.x = object->x.get();
  w.y = object->y.get();
  w.spawn_word_12 = SpawnParameter(object, 3).get();
  w.speed = static_cast<int32_t>(SpawnParameter(object, 4).get());
  w.direction = SpawnParameter(object, 5).get();
  w.direction_copy = SpawnParameter(object, 5).get();
  w.spawn_word_24 = SpawnParameter(object, 6).get();
  w.decay_timer = 0;
  w.decay_reload = 0;

  // The box stays inactive until the blast is full size. Without room for
  // it the blast gives up its set-up and goes with the next frame step.
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, kBlastHitLayer));
  if (!entry) {
    c.Call(sym::EnlistObject, o);
    return;
  }
  w.entry = entry.address();
  entry->context = o;
  entry->handler = c.Address(sym::ReturnOneRoutine);
  if (const gp<HitShape> box = LayoutCell(entry, 0)) {
    SetUpHitCell(box, {kBlastBoxFlags, kBlastStartExtent, 0},
                 work.address() + static_cast<uint32_t>(offsetof(UnitDWork, x)));
    box->params.copy_word = kBlastBoxClassWord;
    box->params.value = kUnsetContactValue;
  }

  w.random_angle = (AdvanceRandomSeed(c) >> 16) & kAngleMask;

  w.word_36 = 8;
  w.word_156 = 128;
  w.word_60 = 8;
  w.size = 0;
  w.step_timer = 0;
  w.step_reload = 0;
  w.word_44 = 384;
  w.word_148 = 2;
  w.word_144 = 2;
  w.word_76 = 0;
  w.word_80 = 1;
  // The release is the shared routine that gives back the hit entry at
  // work +204.
  SetClassRoutines(c, object, sym::UnitDUpdate, sym::UnitDDraw, sym::Type1a7Remove);
}

void SetBlastExtents(gp<HitEntry> entry, int32_t size) {
  const gp<HitShape> box = FindCell(entry, 0);
  if (!box) return;
  const int32_t extent = size / 2 + 12;
  box->params.extent_right = extent;
  box->params.extent_left = extent;
  box->params.extent_down = extent;
  box->params.extent_up = extent;
}

void GrowBlast(UnitDWork& w, gp<HitEntry> entry) {
  w.step_timer = SubWrap(w.step_timer, 1);
  if (w.step_timer.get() > 0) return;
  w.step_timer = w.step_reload.get();
  w.size = AddWrap(w.size, kBlastSizeStep);
  if (w.size.get() > kBlastFullSize - 1) {
    w.size = kBlastFullSize;
    w.step_reload = 0;
    w.step_timer = 0;
    w.hold = kBlastHold;
    SetEntryActive(entry, 1);
    w.state = 1;
  }
  SetBlastExtents(entry, w.size);
}

// False once the blast has shrunk away and is enlisted.
bool HoldOrShrinkBlast(GuestContext& c, gp<ObjectRecord> object, UnitDWork& w, gp<HitEntry> entry) {
  SetEntryActive(entry, 0);  // full size lasts one collision pass
  if (w.hold.get() != 0) {
    w.hold = SubWrap(w.hold, 1);
    return true;
  }
  w.step_timer = SubWrap(w.step_timer, 1);
  if (w.step_timer.get() > 0) return true;
  w.step_timer = w.step_reload.get();
  w.size = SubWrap(w.size, kBlastSizeStep);
  if (w.size.get() > 0) return true;
  w.size = 0;
  SetEntryActive(entry, 0);
  c.Call(sym::EnlistObject, object.address());
  return false;
}

void UnitDUpdate(GuestContext& c, gp<ObjectRecord> object) {
  UnitDWork& w = *BlastWorkOf(object);
  const gp<HitEntry> entry(w.entry);

  const uint32_t flags = TakeHitContactFlags(entry);
  w.tint = kPartColour;
  if ((flags & kCellHitFlags) != 0) {
    w.flash_counter = w.flash_counter.get() + 1;
    if ((w.flash_counter.get() & 1) != 0) w.tint = kHitFlashColour;
  }

  w.decay_timer = SubWrap(w.decay_timer, 1);
  if (w.decay_timer.get() < 0) {
    w.decay_timer = w.decay_reload.get();
    if (w.speed.get() > 0) w.speed = w.speed.get() - 1;
  }

  if (w.state.get() == 0) {
    GrowBlast(w, entry);
  } else if (w.state.get() == 1 && !HoldOrShrinkBlast(c, object, w, entry)) {
    return;
  }

  const uint32_t direction = w.direction;
  w.x = AddWrap(w.x, MulWrap(w.speed, Sine(c, direction)));
  w.y = AddWrap(w.y, MulWrap(w.speed, Sine(c, direction + 128)));
  const GameBlock block = GameBlock::Current(c);
  if (!ModulePaused(c)) w.x = AddWrap(w.x, block.layer_step(w.scroll_layer));

  const int32_t y = w.y;
  const int32_t x = AddWrap(w.x, block.layer_x_offset(static_cast<uint32_t>(LayerIndex(object))));
  if (kBlastTop < y && y < kBlastBottom && kBlastLeft < x && x < kBlastRight) {
    w.seen = 1;
  } else if (w.seen.get() == 1) {
    SetEntryActive(entry, 0);
    c.Call(sym::EnlistObject, object.address());
  }
}

void UnitDDraw(GuestContext& c, gp<ObjectRecord> object) {
  const UnitDWork& w = *BlastWorkOf(object);
  const uint32_t id = kBlastSprite + static_cast<uint32_t>(w.size.get());
  FlagSprite(c, DrawSprite(c, id, w.x, w.y, kBlastDepth), kBlastGlowMode);
  const gp<SpriteCommand> core = DrawSprite(c, id, w.x, w.y, kBlastDepth);
  FlagSprite(c, core, kBlastCoreMode, w.tint.get() == kPartColour ? kBlastCoreColour : w.tint.get());
}

}  // namespace
}  // namespace class_d_blast

XRT_GUEST_ROUTINE(sym::UnitDInit, class_d_blast::UnitDInit);
XRT_GUEST_ROUTINE(sym::UnitDUpdate, class_d_blast::UnitDUpdate);
XRT_GUEST_ROUTINE(sym::UnitDDraw, class_d_blast::UnitDDraw);

}  // namespace orvane::module
