// Class F: a generator of two columns of falling segments. Every fifth frame
// it starts a segment at the top of a left and of a right column, the gap
// between them closing by 5 pixels at each start down to 32; a segment falls
// 8 pixels a frame, drifts with its scroll layer and goes at y 320. Each
// segment has a hit group of one box that takes hits only on the screen and
// only on every other frame (even and odd slots alternate); a hit segment
// goes, and near the left edge it first throws off a mover. The generator
// never ends on its own.
//
// Sections: [work area] [set-up] [columns] [update and drawing] [release]
//           [hits]
#include <cstddef>
#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::class_f {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// ---- [work area] ------------------------------------------------------------

struct UnitFSegment {
  be<uint32_t> active;
  be<uint32_t> owner;        // ObjectRecord
  be<uint32_t> variant;      // 0..3, picks the sprite
  be<int32_t> x, y;          // the hit box follows this pair
  be<uint32_t> group;        // HitEntry
  be<uint32_t> orientation;  // 0..3: the sprite's mirror bits
};
XRT_CHECK_OFFSET(UnitFSegment, x, 12);
XRT_CHECK_OFFSET(UnitFSegment, group, 20);
XRT_CHECK_SIZE(UnitFSegment, 28);

inline constexpr uint32_t kColumnSegments = 20;
using UnitFColumn = UnitFSegment[kColumnSegments];

// The words the init fills from its draws and that nothing of the class
// reads again are kept under the names of their offsets.
struct UnitFWork {
  uint8_t unused_0[4];
  be<int32_t> x, y;
  be<int32_t> word_12;
  be<int32_t> gap;  // between the columns, 16.16
  uint8_t unused_20[4];
  be<int32_t> word_24;
  uint8_t unused_28[20];
  be<int32_t> word_48;
  uint8_t unused_52[4];
  be<int32_t> word_56;
  uint8_t unused_60[8];
  be<int32_t> word_68, word_72, word_76, word_80;
  uint8_t unused_84[4];
  be<int32_t> word_88, word_92;
  uint8_t unused_96[4];
  be<int32_t> word_100, word_104;
  uint8_t unused_108[4];
  be<int32_t> word_112;
  be<uint32_t> owner;  // ObjectRecord
  uint8_t unused_120[20];
  be<int32_t> layer;  // the segments' scroll layer
  be<int32_t> word_144, word_148;
  uint8_t unused_152[12];
  be<int32_t> fall_step;
  be<int32_t> emission;  // grows by 8.0 a frame; a pair starts at 40.0
  uint8_t unused_172[4];
  UnitFColumn left, right;
};
XRT_CHECK_OFFSET(UnitFWork, gap, 16);
XRT_CHECK_OFFSET(UnitFWork, word_68, 68);
XRT_CHECK_OFFSET(UnitFWork, word_112, 112);
XRT_CHECK_OFFSET(UnitFWork, owner, 116);
XRT_CHECK_OFFSET(UnitFWork, layer, 140);
XRT_CHECK_OFFSET(UnitFWork, fall_step, 164);
XRT_CHECK_OFFSET(UnitFWork, left, 176);
XRT_CHECK_OFFSET(UnitFWork, right, 736);
XRT_CHECK_SIZE(UnitFWork, 1296);

constexpr int32_t kDrawOrder = 130;
constexpr int32_t kStartY = 0x1900000;  // 400.0
constexpr int32_t kStartGap = 0x500000, kGapStep = 0x50000, kNarrowestGap = 0x200000;
constexpr int32_t kRightColumnX = 0xF00000;  // 240.0 right of the gap
constexpr int32_t kFallStep = 0x80000;
constexpr int32_t kEmissionStep = 0x80000, kEmissionDue = 0x280000;
constexpr int32_t kJitterPixels = 8;
constexpr int32_t kGoneY = 0x1400000;  // 320.0
// A segment takes hits only inside this x range (both ends outside it).
constexpr int32_t kHitLeft = -0x180000, kHitRight = 0x1080000;
// A hit inside this x range (both ends outside it) throws off a mover.
constexpr int32_t kMoverLeft = -0x40000, kMoverRight = 0x220000;
constexpr uint32_t kHitLayer = 21;
constexpr uint32_t kBoxFlags = 54;
constexpr int32_t kBoxExtent = 32;
constexpr uint32_t kSpriteBase = 951;
constexpr uint32_t kOrientationShift = 26;
constexpr uint32_t kMoverKind = 0;
constexpr uint32_t kMoverColour = 0x40FFC0;
constexpr uint32_t kMoverSpeeds = 8, kMoverSlowest = 16;
constexpr uint32_t kMoverAngles = 16;
constexpr int32_t kMoverAngleMiddle = 8;

int32_t Draw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

int32_t LayerOffsetOf(const GuestContext& c, const UnitFWork& w) {
  return GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(w.layer.get()));
}

gp<UnitFSegment> LeftOf(gp<UnitFWork> work) { return gp<UnitFSegment>(work.address() + offsetof(UnitFWork, left)); }
gp<UnitFSegment> RightOf(gp<UnitFWork> work) { return gp<UnitFSegment>(work.address() + offsetof(UnitFWork, right)); }

// ---- [set-up] ---------------------------------------------------------------

// Gives each segment of the column its hit group of one box; 0 when the
// hit registry runs out of groups, the column's later segments then left
// without one.
uint32_t UnitFInitColumn(GuestContext& c, gp<UnitFWork> work, gp<UnitFSegment> column) {
  for (uint32_t k = 0; k < kColumnSegments; ++k) {
    UnitFSegment& s = column[k];
    s.owner = work->owner.get();
    const gp<HitEntry> group(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, kHitLayer));
    s.group = group.address();
    if (!group) return 0;
    group->context = column.address() + k * sizeof(UnitFSegment);
    group->handler = c.Address(sym::UnitFSegmentHit);
    group->enabled = 0;
    if (const gp<HitShape> box = LayoutCell(group, 0)) {
      box->params.flags = kBoxFlags;
      box->params.extent_right = kBoxExtent;
      box->params.extent_left = kBoxExtent;
      box->params.extent_down = kBoxExtent;
      box->params.extent_up = kBoxExtent;
      box->params.value = 0;
      box->params.position = column.address() + k * sizeof(UnitFSegment) + offsetof(UnitFSegment, x);
    }
  }
  return 1;
}

void UnitFInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnitFWork> work(TakeWorkOrLeave(c, object, sizeof(UnitFWork), sym::UnitFInit));
  if (!work) return;
  UnitFWork& w = *work;
  w.owner = object.address();
  object->draw_order = kDrawOrder;

  const int32_t d1 = Draw(c, 16), d2 = Draw(c, 3), d3 = Draw(c, 1), d4 = Draw(c, 12), d5 = Draw(c, 14),
                d6 = Draw(c, 16), d7 = Draw(c, 32);
  w.word_12 = 32 + d5;
  w.word_48 = 8;
  w.word_56 = 384;
  w.word_68 = 10 + d4;
  w.word_72 = 8;
  w.word_76 = 2 * (120 + d1);
  w.word_24 = w.word_76.get() + d6 - 8;
  w.word_80 = 0;
  w.word_88 = w.word_12.get() == 46 ? 1 : 0;
  w.word_92 = 112 + d7;
  w.word_100 = 2;
  w.word_104 = 2;
  w.word_112 = 128;
  w.word_144 = 3 + d2;
  w.word_148 = 2 + d3;
  w.x = SubWrap(object->x, GameBlock::Current(c).layer_x_offset(1));
  w.y = kStartY;
  w.gap = kStartGap;

  // Without hit groups for every segment the generator leaves at once; its
  // release still gives back the groups it took.
  if (UnitFInitColumn(c, work, LeftOf(work)) == 0 || UnitFInitColumn(c, work, RightOf(work)) == 0) {
    c.Call(sym::EnlistObject, object);
  }
  SetClassRoutines(c, object, sym::UnitFUpdate, sym::UnitFDraw, sym::UnitFRelease);
}

// ---- [columns] --------------------------------------------------------------

void UnitFEmitSegment(GuestContext& c, gp<UnitFWork> work, gp<UnitFSegment> column, int32_t x_base) {
  for (uint32_t k = 0; k < kColumnSegments; ++k) {
    UnitFSegment& s = column[k];
    if (s.active.get() != 0) continue;
    s.orientation = 0;
    s.active = 1;
    s.variant = static_cast<uint32_t>(Draw(c, 3));
    s.orientation = static_cast<uint32_t>(Draw(c, 3));
    SetEntryActive(gp<HitEntry>(s.group), 1);
    const int32_t j = Draw(c, 2);
    s.x = AddWrap(SubWrap((kJitterPixels * j - kJitterPixels) * kUnit, LayerOffsetOf(c, *work)), x_base);
    s.y = 0;
    return;
  }
}

void UnitFStepColumn(GuestContext& c, gp<UnitFWork> work, gp<UnitFSegment> column) {
  const int32_t step = GameBlock::Current(c).layer_step(static_cast<uint32_t>(work->layer.get()));
  const uint32_t frame_bit = Word(c, sym::StageFrameCounter).get() & 1;
  for (uint32_t k = 0; k < kColumnSegments; ++k) {
    UnitFSegment& s = column[k];
    if (s.active.get() == 0) continue;
    s.x = AddWrap(s.x, step);
    s.y = AddWrap(s.y, work->fall_step);
    const gp<HitEntry> group(s.group);
    const int32_t x = s.x;
    SetEntryActive(group, kHitLeft < x && x < kHitRight && (k & 1) == frame_bit ? 1 : 0);
    if (s.y.get() >= kGoneY) {
      s.active = 0;
      SetEntryActive(group, 0);
    }
  }
}

void UnitFDrawColumn(GuestContext& c, gp<UnitFWork> work, gp<UnitFSegment> column) {
  const gp<ObjectRecord> object(work->owner);
  for (uint32_t k = 0; k < kColumnSegments; ++k) {
    const UnitFSegment& s = column[k];
    if (s.active.get() == 0) continue;
    const uint32_t id = Word(c, sym::UnitFSpriteTable, s.variant).get() + kSpriteBase;
    const gp<be<uint32_t>> sprite(
        c.Call<uint32_t>(sym::DrawSpriteById, id, s.x.get(), s.y.get(), BaseDrawOrder(object)));
    if (sprite) *sprite = sprite->get() | s.orientation.get() << kOrientationShift;
  }
}

// ---- [update and drawing] ---------------------------------------------------

void UnitFUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnitFWork> work(object->work_address);
  UnitFWork& w = *work;
  w.fall_step = kFallStep;
  w.emission = AddWrap(w.emission, kEmissionStep);
  if (w.emission.get() >= kEmissionDue) {
    w.emission = 0;
    UnitFEmitSegment(c, work, LeftOf(work), SubWrap(0, w.gap));
    UnitFEmitSegment(c, work, RightOf(work), AddWrap(w.gap, kRightColumnX));
    w.gap = SubWrap(w.gap, kGapStep);
    if (w.gap.get() <= kNarrowestGap) w.gap = kNarrowestGap;
  }
  UnitFStepColumn(c, work, LeftOf(work));
  UnitFStepColumn(c, work, RightOf(work));
}

void UnitFDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnitFWork> work(object->work_address);
  UnitFDrawColumn(c, work, LeftOf(work));
  UnitFDrawColumn(c, work, RightOf(work));
}

// ---- [release] --------------------------------------------------------------

void UnitFReleaseColumn(GuestContext& c, gp<UnitFSegment> column) {
  for (uint32_t k = 0; k < kColumnSegments; ++k) RetireHitEntry(c, gp<HitEntry>(column[k].group));
}

void UnitFRelease(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnitFWork> work(object->work_address);
  UnitFReleaseColumn(c, LeftOf(work));
  UnitFReleaseColumn(c, RightOf(work));
}

// ---- [hits] -----------------------------------------------------------------

uint32_t UnitFSegmentHit(GuestContext& c, uint32_t, uint32_t, gp<UnitFSegment> s) {
  const int32_t x = s->x;
  if (kMoverLeft < x && x < kMoverRight) {
    const gp<ObjectRecord> owner(s->owner);
    const int32_t depth = BaseDrawOrder(owner);
    CreationWords& spawn = Creation(c);
    spawn.x = x;
    spawn.y = s->y.get();
    spawn.number = static_cast<uint32_t>(AddWrap(depth, 1));
    spawn.kind = 0;
    const gp<DelayedEffectRecord> mover(c.Call<uint32_t>(sym::SpawnDelayedEffect, kMoverKind, AddWrap(depth, 1)));
    if (mover) mover->colour = kMoverColour;
    const int32_t speed = Draw(c, kMoverSpeeds) + static_cast<int32_t>(kMoverSlowest);
    const int32_t angle = (Draw(c, kMoverAngles) - kMoverAngleMiddle) * 2;
    c.Call<uint32_t>(sym::SetVelocityFromAngle, mover, speed, angle);
  }
  // The group stays active: the column step passes over inactive segments
  // until the slot is started anew.
  s->active = 0;
  return 1;
}

XRT_GUEST_ROUTINE(sym::UnitFInit, UnitFInit);
XRT_GUEST_ROUTINE(sym::UnitFUpdate, UnitFUpdate);
XRT_GUEST_ROUTINE(sym::UnitFDraw, UnitFDraw);
XRT_GUEST_ROUTINE(sym::UnitFRelease, UnitFRelease);
XRT_GUEST_ROUTINE(sym::UnitFSegmentHit, UnitFSegmentHit);
XRT_GUEST_ROUTINE(sym::UnitFInitColumn, UnitFInitColumn);
XRT_GUEST_ROUTINE(sym::UnitFEmitSegment, UnitFEmitSegment);
XRT_GUEST_ROUTINE(sym::UnitFStepColumn, UnitFStepColumn);
XRT_GUEST_ROUTINE(sym::UnitFDrawColumn, UnitFDrawColumn);
XRT_GUEST_ROUTINE(sym::UnitFReleaseColumn, UnitFReleaseColumn);

}  // namespace orvane::module::class_f
