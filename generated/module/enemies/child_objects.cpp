#include "generated/module/enemies/child_objects.h"

#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kChildDisplayLayer = 21;
constexpr uint32_t kParentParameter = 3;
constexpr uint32_t kRingEntryKind = 1;
// The small firing children's body and glow strips.
constexpr uint32_t kSmallChildFirstFrame = 64;
constexpr uint32_t kSmallChildBody = 10750;
constexpr uint32_t kSmallChildGlow = 10878;
constexpr uint32_t kSmallChildGlowMode = 0x0221F000;  // additive, fade level 240
// A draw pattern (bits 16 to 25) makes a flagged sprite.
constexpr uint32_t kDrawPatternBits = 0x03FF0000;

// The visible area with a margin of 64 pixels: y from -64 to 384 and the
// layer-shifted x from -104 to 344, the bounds themselves outside.
constexpr int32_t kVisibleTop = -0x400000;
constexpr int32_t kVisibleBottom = 0x1800000;
constexpr int32_t kVisibleLeft = -0x680000;
constexpr int32_t kVisibleRight = 0x1580000;

// Where a ring part of type 1a-4 keeps its screen position.
constexpr uint32_t kRingPartX = 12;

be<int32_t>& WorkWord(uint32_t work, uint32_t offset) { return *gp<be<int32_t>>(work + offset); }

}  // namespace

uint32_t LiveParentWork(gp<ObjectRecord> child, uint32_t kept) {
  return LiveParentWork(SpawnParameter(child, kParentParameter).get(), kept);
}

uint32_t LiveParentWork(uint32_t parent_address, uint32_t kept) {
  // A child keeps its parent's work area and reads and writes it every
  // frame: only while the parent record is still in use and still holds
  // that same work area is it the parent's.
  if (parent_address == 0 || kept == 0) return 0;
  const gp<ObjectRecord> parent(parent_address);
  if (parent->active.get() == 0 || parent->work_count.get() == 0) return 0;
  return parent->work_address.get() == kept ? kept : 0;
}

uint32_t ParentWorkAtSetUp(gp<ObjectRecord> child) { return ParentWorkAtSetUp(child, kParentParameter); }

uint32_t ParentWorkAtSetUp(gp<ObjectRecord> child, uint32_t parent_word) {
  // A child spawned without a parent has none: nothing is read through
  // record 0.
  const gp<ObjectRecord> parent(SpawnParameter(child, parent_word));
  return parent ? parent->work_address.get() : 0;
}

void BurstChild(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, const ChildPhaseEnd& end,
                const ChildBurstForm& form) {
  const uint32_t number = static_cast<uint32_t>(DrawOrderOverride(object, 0)) + 2;
  CreationWords& words = Creation(c);
  words.x = x;
  words.y = y;
  words.number = number;
  words.kind = 1;
  const uint32_t entry = c.Call<uint32_t>(sym::StartRingEntry, kRingEntryKind, number);
  if (end.kind != kPhaseEndedByDamage) return;
  if (form.link == TargetLinkVersion::kTwoWords) {
    LinkKillByKillerWords(c, entry, end.word_c, end.record);
  } else {
    LinkKill(c, entry, object->class_word.get(), end.word_c, end.record, end.word_a, end.word_b);
  }
  if (end.word_c != 0) return;
  words.x = x;
  words.y = y;
  words.kind = 0;
  words.number = form.effect;
  c.Call(sym::SpawnEffect, 0u, form.effect, 0u);
}

void DrawBodyAndGlow(GuestContext& c, uint32_t frame, int32_t x, int32_t y, uint32_t layer, uint32_t colour) {
  const uint32_t i = frame + kSmallChildFirstFrame;
  const PixelOffset body = OffsetPairAt(c, sym::Type1a2BodyOffsets, i);
  DrawChildSprite(c, kSmallChildBody + i, AddWrap(x, body.dx), AddWrap(y, body.dy), layer, 0, colour);
  const PixelOffset glow = OffsetPairAt(c, sym::Type1a2GlowOffsets, i);
  DrawChildSprite(c, kSmallChildGlow + i, AddWrap(x, glow.dx), AddWrap(y, glow.dy), layer, kSmallChildGlowMode, colour);
}

uint32_t LinkParticleToTarget(GuestContext& c, uint32_t particle, uint32_t word, uint32_t target0, uint32_t target1,
                              uint32_t target2, uint32_t target3) {
  if (Build().target_link == TargetLinkVersion::kTwoWords) {
    return LinkKillByKillerWords(c, particle, target0, target1);
  }
  return LinkKill(c, particle, word, target0, target1, target2, target3);
}

uint32_t TakeBullet(GuestContext& c, gp<ObjectRecord> shooter, uint32_t kind, int32_t x, int32_t y, uint32_t parameter,
                    uint32_t angle) {
  const uint32_t bullet = c.Call<uint32_t>(sym::AllocBullet, kind, x, y, parameter, angle);
  StackFrame frame(c.ctx, c.base, sizeof(ShotBlock));
  const gp<ShotBlock> block = frame.Alloc<ShotBlock>();
  block->shooter = shooter.address();
  c.Call(sym::CopyBulletTemplate, bullet, block);
  return bullet;
}

ChildPhaseEnd ParentPhaseEnd(gp<ObjectRecord> child, uint32_t kept, Type1a3Phase phase) {
  const uint32_t parent = LiveParentWork(child, kept);
  if (!parent) return kParentGone;
  const PhaseEndRecord& record = gp<Type1a3Work>(parent)->Late().phase_ends[phase];
  return {record.kind, record.source_word_c, record.source, record.source_word_a, record.source_word_b};
}

void EndChild(GuestContext& c, gp<ObjectRecord> object, uint32_t entry) {
  // A child whose collision list was full has no entry to switch off.
  SetEntryActive(gp<HitEntry>(entry), 0);
  c.Call(sym::EnlistObject, object);
}

bool MoveChild(GuestContext& c, gp<ObjectRecord> object, uint32_t work, const ChildMotionFields& f) {
  be<int32_t>& x = WorkWord(work, 8);
  be<int32_t>& y = WorkWord(work, 12);
  const int32_t speed = WorkWord(work, f.speed);
  const uint32_t a = static_cast<uint32_t>(WorkWord(work, f.angle).get()) & kAngleMask;
  x = AddWrap(x, MulWrap(Sine(c, a), speed));
  y = AddWrap(y, MulWrap(Sine(c, a + 128), speed));

  const GameBlock block = GameBlock::Current(c);
  if (!ModulePaused(c)) {
    x = AddWrap(x, block.layer_step(static_cast<uint32_t>(WorkWord(work, f.drift).get())));
  }

  // The drift above used the layer kept at set-up; the visible area takes
  // the record's layer as it is now.
  const int32_t shifted = AddWrap(x, block.layer_x_offset(static_cast<uint32_t>(LayerIndex(object))));
  const bool visible = kVisibleTop < y && y < kVisibleBottom && kVisibleLeft < shifted && shifted < kVisibleRight;
  if (visible) {
    WorkWord(work, f.seen) = 1;
  } else if (WorkWord(work, f.seen) != 0) {
    EndChild(c, object, static_cast<uint32_t>(WorkWord(work, f.entry).get()));
    return false;
  }

  be<int32_t>& countdown = WorkWord(work, f.countdown);
  countdown = SubWrap(countdown, 1);
  if (countdown < 0) {
    countdown = WorkWord(work, f.reload).get();
    WorkWord(work, f.frame) = (WorkWord(work, f.frame) + 1) & 7;
  }
  return true;
}

uint32_t SetUpChildWork(GuestContext& c, gp<ObjectRecord> object, uint32_t size, CodeSymbol init) {
  // Without room in the heap the object is not set up: it goes again with
  // the next frame step, and nothing is written through a missing work area.
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object, size, c.Address(init)) == 0) {
    c.Call(sym::EnlistObject, object);
    return 0;
  }
  const uint32_t work = object->work_address;
  c.Call(sym::memset, work, 0u, size);
  WorkWord(work, 4) = static_cast<int32_t>(object.address());
  return work;
}

gp<HitEntry> TakeHittableEntry(GuestContext& c, uint32_t work, uint32_t nodes, uint32_t group, CodeSymbol hit) {
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, nodes, group));
  if (!entry) return entry;
  entry->context = work;
  entry->handler = c.Address(hit);
  entry->enabled = 1;
  return entry;
}

gp<HitEntry> SetUpChildEntry(GuestContext& c, gp<ObjectRecord> object, uint32_t work, uint32_t cells, CodeSymbol hit) {
  const gp<HitEntry> entry = TakeHittableEntry(c, work, cells, kChildDisplayLayer, hit);
  // Without a display entry the object can neither be hit nor given back:
  // it is not set up and goes with the next frame step.
  if (!entry) c.Call(sym::EnlistObject, object);
  return entry;
}

void SetUpHitCell(gp<HitShape> cell, const HitBox& box, uint32_t anchor) {
  if (!cell) return;
  cell->params.flags = box.mode;
  cell->params.extent_right = box.extent;
  cell->params.extent_left = box.extent;
  cell->params.extent_down = box.extent;
  cell->params.extent_up = box.extent;
  cell->params.offset_word_y = box.offset_y;
  cell->params.position = anchor;
}

uint32_t DrawChildSprite(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer, uint32_t mode_bits,
                         uint32_t colour) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, static_cast<uint32_t>(x), static_cast<uint32_t>(y), layer);
  if (!sprite) return 0;
  if (colour != kKeepColour) sprite->colour = colour;
  if (mode_bits & kDrawPatternBits) {
    FlagSprite(c, sprite, mode_bits);
  } else {
    sprite->header = sprite->header.get() | mode_bits;
  }
  return sprite.address();
}

PixelOffset OffsetPairAt(const GuestContext& c, DataSymbol table, uint32_t i) {
  const gp<int8_t> pair(c.Address(table) + 2 * i);
  return {static_cast<int32_t>(static_cast<uint32_t>(pair[0]) << 16),
          static_cast<int32_t>(static_cast<uint32_t>(pair[1]) << 16)};
}

void Type1a4ReleasePart(GuestContext& c, gp<ChildWorkA> w, uint32_t part) {
  const gp<ObjectRecord> object(w->object);
  const int32_t x = WorkWord(part, kRingPartX), y = WorkWord(part, kRingPartX + 4);
  BurstChild(c, object, x, y, ParentPhaseEnd(object, w->parent, kPhaseB));
}

void RemoveChildEntry(GuestContext& c, gp<ObjectRecord> object, uint32_t entry_word) {
  const gp<HitEntry> entry(static_cast<uint32_t>(WorkWord(object->work_address, entry_word).get()));
  RetireHitEntry(c, entry);
}

namespace {

// The release of the children that burst where they are: types 1a-5 and
// 1a-6 with the parent's first phase, type 1a-7 with its second.
void ReleaseAtPhaseA(GuestContext& c, gp<ChildWorkA> w) {
  const gp<ObjectRecord> object(w->object);
  BurstChild(c, object, w->x, w->y, ParentPhaseEnd(object, w->parent, kPhaseA));
}
void ReleaseAtPhaseB(GuestContext& c, gp<ChildWorkA> w) {
  const gp<ObjectRecord> object(w->object);
  BurstChild(c, object, w->x, w->y, ParentPhaseEnd(object, w->parent, kPhaseB));
}

// The shared update: the child ends with the parent's phase (or when its
// parent has gone), else it moves on.
template <Type1a3Phase kPhase, const ChildMotionFields& kFields, void (*kRelease)(GuestContext&, gp<ChildWorkA>)>
void UpdateChild(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ChildWorkA> w(object->work_address);
  if (ParentPhaseEnd(object, w->parent, kPhase).kind != kPhaseRunning) {
    kRelease(c, w);
    EndChild(c, object, static_cast<uint32_t>(WorkWord(w.address(), kFields.entry).get()));
    return;
  }
  MoveChild(c, object, w.address(), kFields);
}
void UpdateAtPhaseA(GuestContext& c, gp<ObjectRecord> object) {
  UpdateChild<kPhaseA, kChildMotionA, ReleaseAtPhaseA>(c, object);
}
void UpdateAtPhaseB(GuestContext& c, gp<ObjectRecord> object) {
  UpdateChild<kPhaseB, kChildMotionB, ReleaseAtPhaseB>(c, object);
}

// The hit routine of entries that need no reaction, and an idle task.
uint32_t GuestReturnOne(GuestContext&) { return 1; }

void RemoveEntry96(GuestContext& c, gp<ObjectRecord> object) { RemoveChildEntry(c, object, 96); }
void Type1a4Remove(GuestContext& c, gp<ObjectRecord> object) { RemoveChildEntry(c, object, 528); }
void Type1a7Remove(GuestContext& c, gp<ObjectRecord> object) { RemoveChildEntry(c, object, 204); }
// The same removal for the units that keep their drawing-list entry at +132.
void ReleaseDrawingEntry(GuestContext& c, gp<ObjectRecord> object) { RemoveChildEntry(c, object, 132); }

}  // namespace

XRT_GUEST_ROUTINE(sym::Type1a4ReleasePart, Type1a4ReleasePart);
XRT_GUEST_ROUTINE(sym::Type1a5Release, ReleaseAtPhaseA);
XRT_GUEST_ROUTINE(sym::Type1a6Release, ReleaseAtPhaseA);
XRT_GUEST_ROUTINE(sym::Type1a7Release, ReleaseAtPhaseB);
XRT_GUEST_ROUTINE(sym::Type1a5Update, UpdateAtPhaseA);
XRT_GUEST_ROUTINE(sym::Type1a6Update, UpdateAtPhaseA);
XRT_GUEST_ROUTINE(sym::Type1a7Update, UpdateAtPhaseB);
XRT_GUEST_ROUTINE(sym::GuestReturnOne, GuestReturnOne);
XRT_GUEST_ROUTINE(sym::GuestReturnOneType1a5, GuestReturnOne);
XRT_GUEST_ROUTINE(sym::GuestReturnOneType1a6, GuestReturnOne);
XRT_GUEST_ROUTINE(sym::GuestReturnOneType1a7, GuestReturnOne);
XRT_GUEST_ROUTINE(sym::GuestReturnOneIdleTask, GuestReturnOne);
XRT_GUEST_ROUTINE(sym::GuestReturnOneAssembly2IdleTask, GuestReturnOne);
XRT_GUEST_ROUTINE(sym::GuestReturnOneArrivalMarker, GuestReturnOne);
XRT_GUEST_ROUTINE(sym::GuestReturnOneDriftingPod, GuestReturnOne);
XRT_GUEST_ROUTINE(sym::BouncingEscort_OnHit, GuestReturnOne);
XRT_GUEST_ROUTINE(sym::RemoveEntry96, RemoveEntry96);
XRT_GUEST_ROUTINE(sym::RemoveEntry96Type1a5, RemoveEntry96);
XRT_GUEST_ROUTINE(sym::RemoveEntry96Type1a6, RemoveEntry96);
XRT_GUEST_ROUTINE(sym::RemoveEntry96Twin1, RemoveEntry96);
XRT_GUEST_ROUTINE(sym::RemoveEntry96Twin2, RemoveEntry96);
XRT_GUEST_ROUTINE(sym::Type1a4Remove, Type1a4Remove);
XRT_GUEST_ROUTINE(sym::Type1a7Remove, Type1a7Remove);
XRT_GUEST_ROUTINE(sym::Type1a7RemoveTwin, Type1a7Remove);
XRT_GUEST_ROUTINE(sym::ReleaseDrawingEntry, ReleaseDrawingEntry);

}  // namespace orvane::module
