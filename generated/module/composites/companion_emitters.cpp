// The companions of composite enemy B: emitters that follow one of its
// parts, each kept by its serial in the work area so that the phases can let
// them go again. (Composite enemy A's pair is the tinted picture B's emitter
// pair, tasks/tinted_unit_b_tasks.cpp.) A slot that holds a serial is
// left as it is; releasing frees every slot, whether or not its serial still
// names an emitter.
#include <cstddef>
#include <cstdint>

#include "generated/module/composites/composite_b.h"
#include "generated/module/composites/part_layout_c.h"
#include "generated/module/effects/object_emitters.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kAttachmentOffset = 0x100000;  // 16 pixels below the part

gp<PartLayoutAreaC> AreaCOf(gp<ObjectRecord> owner) { return gp<PartLayoutAreaC>(owner->work_address.get()); }

// The emitter that follows element `element` of library C's layout and turns
// with it.
EmitterParameters ElementCompanion(gp<PartLayoutAreaC> area, uint32_t element, int32_t priority,
                                   int32_t particle_priority) {
  const uint32_t at = area.address() + offsetof(PartLayoutAreaC, elements) + element * sizeof(UnitPartRecord);
  EmitterParameters p{};
  p.sprite_set = kCompanionKind;
  p.follow = at + offsetof(UnitPartRecord, pos_x);
  p.priority = priority;
  p.particle_priority = particle_priority;
  p.angle_word = at + offsetof(UnitPartRecord, turn_angle);
  p.base_angle = kCompanionAngle;
  return p;
}

// Composite enemy B: a pair of companions at two of its parts, one pair
// before the second break and another after it.
constexpr uint32_t kFirstCompanionParts[2] = {12, 13};
constexpr uint32_t kSecondCompanionParts[2] = {3, 2};
void CreatePartCompanions(GuestContext& c, gp<ObjectRecord> owner, be<uint32_t>* slots, const uint32_t (&parts)[2]) {
  const gp<PartLayoutAreaC> area = AreaCOf(owner);
  const int32_t priority = xrt::kit::AddWrap(CompositeBPriority(owner), 1);
  for (uint32_t i = 0; i < 2; ++i) {
    AddSlotEmitter(c, owner, slots[i], ElementCompanion(area, parts[i], priority, priority));
  }
}
void CreateCompanionObjectsB1(GuestContext& c, gp<ObjectRecord> owner) {
  CreatePartCompanions(c, owner, AreaCOf(owner)->first_companions, kFirstCompanionParts);
}
void CreateCompanionObjectsB2(GuestContext& c, gp<ObjectRecord> owner) {
  CreatePartCompanions(c, owner, AreaCOf(owner)->second_companions, kSecondCompanionParts);
}
void ReleaseCompanionObjectsB1(GuestContext& c, gp<ObjectRecord> owner) {
  StopSlotEmitters(c, owner, AreaCOf(owner)->first_companions, 2);
}
void ReleaseCompanionObjectsB2(GuestContext& c, gp<ObjectRecord> owner) {
  StopSlotEmitters(c, owner, AreaCOf(owner)->second_companions, 2);
}

// The attachment at the seeking element, 16 pixels below it.
void AddUnitAttachment(GuestContext& c, gp<ObjectRecord> owner) {
  const gp<PartLayoutAreaC> area = AreaCOf(owner);
  const int32_t base = CompositeBPriority(owner);
  EmitterParameters p =
      ElementCompanion(area, PartLayoutAreaC::kSeekElement, xrt::kit::AddWrap(base, 4), xrt::kit::AddWrap(base, 8));
  p.offset_y = kAttachmentOffset;
  AddSlotEmitter(c, owner, area->attachment, p);
}
void RemoveUnitAttachments(GuestContext& c, gp<ObjectRecord> owner) {
  StopSlotEmitters(c, owner, AreaCOf(owner)->part_attachments, 4);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::CreateCompanionObjectsB1, CreateCompanionObjectsB1);
XRT_GUEST_ROUTINE(sym::CreateCompanionObjectsB2, CreateCompanionObjectsB2);
XRT_GUEST_ROUTINE(sym::ReleaseCompanionObjectsB1, ReleaseCompanionObjectsB1);
XRT_GUEST_ROUTINE(sym::ReleaseCompanionObjectsB2, ReleaseCompanionObjectsB2);
XRT_GUEST_ROUTINE(sym::AddUnitAttachment, AddUnitAttachment);
XRT_GUEST_ROUTINE(sym::RemoveUnitAttachments, RemoveUnitAttachments);

}  // namespace orvane::module
