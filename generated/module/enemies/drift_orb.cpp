// The drift orb: an eight-frame orb that the tinted enemy B releases. It
// flies straight for 48 frames, carried by its layer's scroll, then starts
// the listed object that flies back the opposite way and ends in a burst;
// it ends in the same burst as soon as its parent's link record is enabled.
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/tinted_unit_b.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

uint32_t SpawnEndBurst(GuestContext& c, gp<ObjectRecord> self, int32_t x, int32_t y) {
  constexpr uint32_t kBurstKind = 1;
  const int32_t depth = xrt::kit::AddWrap(DrawOrderOverride(self, 0), 2);
  CreationWords& at = Creation(c);
  at.x = x;
  at.y = y;
  at.number = static_cast<uint32_t>(depth);
  at.kind = kBurstKind;
  return c.Call<uint32_t>(sym::NewSpawnedObject, kBurstKind, depth);
}

void SpawnEndBurstEffect(GuestContext& c, int32_t x, int32_t y, uint32_t effect) {
  CreationWords& at = Creation(c);
  at.x = x;
  at.y = y;
  at.kind = 0;
  at.number = effect;
  c.Call(sym::SpawnEffect, 0u, effect, 0u);
}

void CarriedObjectEndBurst(GuestContext& c, gp<ObjectRecord> self, int32_t x, int32_t y, gp<TintedUnitBWork> parent,
                           uint32_t link_index) {
  constexpr uint32_t kBurstEffect = 140;
  const uint32_t entry = SpawnEndBurst(c, self, x, y);
  const WideLinkRecord& link = *TintedUnitBLink(parent, link_index);
  if (link.link.enabled != 1) return;
  LinkKill(c, entry, gp<ObjectRecord>(parent->owner.get())->class_word.get(), link.link.link_value.get(),
           link.link.link_a.get(), link.link_d.get(), link.link_e.get());
  if (link.link.link_value != 0) return;
  SpawnEndBurstEffect(c, x, y, kBurstEffect);
}

uint32_t TakeCarriedWork(GuestContext& c, gp<ObjectRecord> object, uint32_t size, CodeSymbol init) {
  // Without room in the heap nothing is written through a missing work
  // area: the object goes with the next frame step.
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object, size, c.Address(init)) == 0) {
    c.Call(sym::EnlistObject, object);
    return 0;
  }
  const uint32_t work = WorkBlocksOf(object.address())->address.get();
  std::memset(gp<uint8_t>(work).get(), 0, size);
  return work;
}

void DriftCarriedObject(GuestContext& c, be<int32_t>& x, be<int32_t>& y, int32_t speed, uint32_t heading,
                        int32_t layer) {
  const uint32_t a = heading & kAngleMask;
  x = xrt::kit::AddWrap(x, xrt::kit::MulWrap(speed, Sine(c, a + 128)));
  y = xrt::kit::AddWrap(y, xrt::kit::MulWrap(speed, Sine(c, a)));
  if (!ModulePaused(c)) x = xrt::kit::AddWrap(x, GameBlock::Current(c).layer_step(layer));
}

int32_t FirstCarriedFrame(GuestContext& c) {
  AdvanceRandomSeed(c);
  return static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & 7);
}

void StepCarriedFrame(be<int32_t>& countdown, const be<int32_t>& hold, be<int32_t>& frame) {
  countdown = countdown - 1;
  if (countdown >= 0) return;
  countdown = hold.get();
  frame = (frame + 1) & 7;
}

namespace drift_orb {

struct DriftOrbWork {
  be<uint32_t> parent_work;
  be<uint32_t> parent_object;  // handed on to the object it starts at the end
  be<uint32_t> self;
  be<int32_t> x, y;  // 16.16
  be<int32_t> speed;
  be<uint32_t> heading;  // 512 units per turn
  be<int32_t> lifetime;
  be<uint32_t> pass_param;  // handed on as well
  be<int32_t> frame_countdown;
  be<int32_t> frame_hold;
  be<int32_t> frame;  // 0..7
  be<int32_t> layer;
  uint8_t unused_52[160];
};
XRT_CHECK_OFFSET(DriftOrbWork, heading, 24);
XRT_CHECK_OFFSET(DriftOrbWork, layer, 48);
XRT_CHECK_SIZE(DriftOrbWork, 212);

constexpr uint32_t kHeadingWord = 4;
constexpr uint32_t kPassWord = 5;
constexpr int32_t kOrbSpeed = 32;
constexpr int32_t kOrbLifetime = 48;
constexpr int32_t kOrbDepth = 216;
constexpr uint32_t kReturnKind = 242;     // the listed object that flies back
constexpr uint32_t kEndLink = 1;          // the parent's link record that ends the orb
constexpr uint32_t kStartBlockSize = 48;  // the spawn words StartListedObject copies, rounded up

gp<DriftOrbWork> OrbOf(gp<ObjectRecord> object) {
  return gp<DriftOrbWork>(WorkBlocksOf(object.address())->address.get());
}

// The five sprites of a frame: two glows and two cores at two depths, and
// the tinted halo.
struct OrbSprite {
  uint32_t id;
  bool animated;  // the frame is added to the id
  uint32_t depth;
  uint32_t mode;
};
constexpr OrbSprite kOrbSprites[] = {
    {10814, true, 214, 0x0223C000}, {10942, true, 214, 0x0221FF00},  {10814, true, 218, 0x02238000},
    {10942, true, 218, 0x02218000}, {45204, false, 218, 0x02218000},
};
constexpr uint32_t kHaloColour = 0x00802080;

void DriftOrbInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<DriftOrbWork> w(TakeCarriedWork(c, object, sizeof(DriftOrbWork), sym::DriftOrbInit));
  if (!w) return;
  w->parent_work = CarriedParentWork(object);
  w->parent_object = SpawnParameter(object, kCarriedParentWord).get();
  w->self = object.address();
  w->x = object->x.get();
  w->y = object->y.get();
  w->speed = kOrbSpeed;
  w->heading = SpawnParameter(object, kHeadingWord).get();
  w->lifetime = kOrbLifetime;
  w->pass_param = SpawnParameter(object, kPassWord).get();
  w->frame_countdown = 0;
  w->frame_hold = 1;
  w->layer = LayerIndex(object);
  object->draw_order = kOrbDepth;

  w->frame = FirstCarriedFrame(c);

  object->update = c.Address(sym::DriftOrbUpdate);
  object->draw = c.Address(sym::DriftOrbDraw);
  object->release = c.Address(sym::EmptyModuleRoutine);
}

void DriftOrbEndBurst(GuestContext& c, uint32_t work) {
  const gp<DriftOrbWork> w(work);
  CarriedObjectEndBurst(c, gp<ObjectRecord>(w->self.get()), w->x, w->y, gp<TintedUnitBWork>(w->parent_work.get()),
                        kEndLink);
}

void DriftOrbUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<DriftOrbWork> w = OrbOf(object);
  const gp<TintedUnitBWork> parent(w->parent_work.get());
  if (TintedUnitBLink(parent, kEndLink)->link.enabled != 0) {
    c.Call(sym::DriftOrbEndBurst, w);
    c.Call(sym::EnlistObject, object);
    return;
  }

  DriftCarriedObject(c, w->x, w->y, w->speed, w->heading, w->layer);

  w->lifetime = w->lifetime - 1;
  if (w->lifetime > 0) {
    StepCarriedFrame(w->frame_countdown, w->frame_hold, w->frame);
    return;
  }

  // Its spawn words: the parent, the heading turned back and the pass-on
  // value; the rest stays zeroed.
  {
    StackFrame frame(c.ctx, c.base, kStartBlockSize);
    const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kStartBlockSize / 4);
    block[3] = w->parent_object.get();
    block[4] = w->heading + 256;
    block[5] = w->pass_param.get();
    c.Call<uint32_t>(sym::StartListedObject, kReturnKind, w->x.get(), w->y.get(), block);
  }
  c.Call(sym::DriftOrbEndBurst, w);
  c.Call(sym::EnlistObject, object);
}

void DriftOrbDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<DriftOrbWork> w = OrbOf(object);
  const uint32_t f = static_cast<uint32_t>(w->frame.get());
  for (const OrbSprite& s : kOrbSprites) {
    const gp<SpriteCommand> sprite = DrawSprite(c, s.animated ? s.id + f : s.id, w->x, w->y, s.depth);
    if (s.animated) {
      FlagSprite(c, sprite, s.mode);
    } else {
      FlagSprite(c, sprite, s.mode, kHaloColour);
    }
  }
}

}  // namespace drift_orb

XRT_GUEST_ROUTINE(sym::DriftOrbInit, drift_orb::DriftOrbInit);
XRT_GUEST_ROUTINE(sym::DriftOrbUpdate, drift_orb::DriftOrbUpdate);
XRT_GUEST_ROUTINE(sym::DriftOrbDraw, drift_orb::DriftOrbDraw);
// The first character's normal module bursts with its own score entry
// routine; the third character's own end burst is not built here.
ORVANE_ROUTINE_VERSIONS(sym::DriftOrbEndBurst, &BuildDescriptor::destroyed_score_entry, &drift_orb::DriftOrbEndBurst,
                        &DestroyedScoreEntry, kNotBuilt, &drift_orb::DriftOrbEndBurst);

}  // namespace orvane::module
