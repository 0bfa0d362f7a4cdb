// The break-up step that every part object leaves on the frame it ends:
// four particles and one spawned piece at its position, and, when the
// parent's link record holds 1, the piece linked to the parent's hitter
// (with the end effect when the hitter left no link value). The three
// members differ only in their work area, their piece's kind, their link
// record and the satellite's clearing of its hit boxes. The libraries of the
// common build break the formation unit up on its last hit in the same way,
// with the end effect of their own.
//
// Also here: the core sprite that the part objects grow through.
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/part_objects.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {
namespace part_break_up {
namespace {

constexpr uint32_t kBreakParticles = 4;
constexpr uint32_t kBreakParticleKind = 0;
constexpr uint32_t kEndEffect = 140;

constexpr uint32_t kPopSound = 5;
constexpr uint32_t kPopSoundArguments[3] = {93, 40, 32};

// Where a member's unit keeps the words the step reads, and what it leaves.
struct PartBreakMember {
  uint32_t owner_word;     // the part's own object
  uint32_t position_word;  // its x, y pair
  uint32_t list_word;      // its hit-box list record, cleared at the end; 0 for none
  uint32_t kind;           // the spawned piece's kind
  PartEndLink link;
};

constexpr PartBreakMember kSatelliteBreak{offsetof(FormationUnitWork, owner), offsetof(FormationUnitWork, x),
                                          offsetof(FormationUnitWork, list_record), 5, PartEndLink::kFirst};
constexpr PartBreakMember kDriftPartBreak{offsetof(DriftPartWork, owner), offsetof(DriftPartWork, x), 0, 6,
                                          PartEndLink::kSecond};
constexpr PartBreakMember kQuadRingBreak{offsetof(QuadRingWork, owner), offsetof(QuadRingWork, centre_x), 0, 6,
                                         PartEndLink::kSecond};

void SetBreakPoint(GuestContext& c, int32_t x, int32_t y) {
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
}

void BreakUp(GuestContext& c, uint32_t work, const PartBreakMember& m, bool sound, uint32_t end_effect) {
  const gp<ObjectRecord> owner(*gp<be<uint32_t>>(work + m.owner_word));
  const int32_t d = DrawOrderOverride(owner, 0);
  const int32_t x = *gp<be<int32_t>>(work + m.position_word);
  const int32_t y = *gp<be<int32_t>>(work + m.position_word + 4);

  if (sound) {
    c.Call<uint32_t>(sym::PushSoundCommandC, kPopSound, kPopSoundArguments[0], kPopSoundArguments[1],
                     kPopSoundArguments[2]);
  }
  for (uint32_t i = 0; i < kBreakParticles; ++i) {
    SetBreakPoint(c, x, y);
    c.Call<uint32_t>(sym::NewParticle, kBreakParticleKind, AddWrap(d, 1));
  }

  SetBreakPoint(c, x, y);
  Creation(c).number = static_cast<uint32_t>(AddWrap(d, 2));
  Creation(c).kind = m.kind;
  const uint32_t piece = c.Call<uint32_t>(sym::NewSpawnedObject, m.kind, AddWrap(d, 2));

  const ParentLinkRecord link = *PartEndLinkOf(*gp<be<uint32_t>>(work), m.link);
  if (link.enabled == 1) {
    // In the library's own link form: a library whose link routine takes
    // the hitter's two words alone is handed only those.
    LinkParticleToTarget(c, piece, owner->class_word.get(), link.link_value.get(), link.link_a.get(),
                         link.link_b.get(), link.link_c.get());
    if (link.link_value == 0) {
      SetBreakPoint(c, x, y);
      c.Call<uint32_t>(sym::SpawnEffect, 0u, end_effect, 0u);
    }
  }

  // A satellite set up without a list record has no hit boxes to clear.
  if (m.list_word != 0) {
    if (const gp<HitEntry> list(*gp<be<uint32_t>>(work + m.list_word)); list) list->enabled = 0;
  }
}

}  // namespace
}  // namespace part_break_up

namespace {
void PartBreakStepA(GuestContext& c, gp<FormationUnitWork> work) {
  part_break_up::BreakUp(c, work.address(), part_break_up::kSatelliteBreak, false, part_break_up::kEndEffect);
}

void Group3bObjectDDestroy(GuestContext& c, gp<FormationUnitWork> work) {
  part_break_up::BreakUp(c, work.address(), part_break_up::kSatelliteBreak, false, Build().unit_end_effect);
}
}  // namespace

void PartBreakStepB(GuestContext& c, gp<DriftPartWork> work, uint32_t quiet) {
  part_break_up::BreakUp(c, work.address(), part_break_up::kDriftPartBreak, quiet == 0, part_break_up::kEndEffect);
}

void PartBreakStepC(GuestContext& c, gp<QuadRingWork> work) {
  part_break_up::BreakUp(c, work.address(), part_break_up::kQuadRingBreak, false, part_break_up::kEndEffect);
}

PartCore PartCoreSprite(const GuestContext& c, int32_t size_step, be<int32_t>& loop_timer, be<int32_t>& loop_frame,
                        int32_t loop_hold, bool step_loop, int32_t x, int32_t y) {
  constexpr uint32_t kGrowthStrip = 38874;
  constexpr uint32_t kLoopStrip = 38905;
  constexpr int32_t kLoopFrames = 8;

  const int32_t level = PartLevel(size_step);
  if (level == kFullGrownLevel) {
    if (step_loop) {
      loop_timer = SubWrap(loop_timer, 1);
      if (loop_timer.get() < 0) {
        loop_timer = loop_hold;
        const int32_t next = AddWrap(loop_frame, 1);
        loop_frame = next >= kLoopFrames ? 0 : next;
      }
    }
    return {kLoopStrip + static_cast<uint32_t>(loop_frame.get()), x, y};
  }
  loop_frame = 0;
  const PixelOffset offset = OffsetPairAt(c, sym::CoreOffsetTable, static_cast<uint32_t>(level));
  return {kGrowthStrip + static_cast<uint32_t>(level), AddWrap(x, offset.dx), AddWrap(y, offset.dy)};
}

XRT_GUEST_ROUTINE(sym::PartBreakStepA, PartBreakStepA);
ORVANE_ROUTINE_VERSIONS(sym::Group3bObjectDDestroy, &BuildDescriptor::formation_unit_hit, kNotBuilt,
                        &Group3bObjectDDestroy);
XRT_GUEST_ROUTINE(sym::PartBreakStepB, PartBreakStepB);
XRT_GUEST_ROUTINE(sym::PartBreakStepC, PartBreakStepC);

}  // namespace orvane::module
