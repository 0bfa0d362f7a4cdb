// The three small routines most of the batch-7 units carry a copy of, one
// body per kind and a row per unit that names the unit's work-area words:
//   [anim event]      the script's course copied into the work area, and
//                     the script's switch of the unit's hit entry
//   [release]         what the removal step gives back: the unit's overlays,
//                     its hold-fire word and its hit entries
//   [emitters]        the one or two emitters the init attaches
// Each unit's copy has its own symbol, registered with the kind's body and
// the unit's row.
#include <cstdint>

#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_overlays.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

be<uint32_t>& FamilyWorkWord(gp<ObjectRecord> object, uint32_t offset) {
  return *gp<be<uint32_t>>(object->work_address.get() + offset);
}

// ---- [anim event] -------------------------------------------------------------

struct FamilyAnimRow {
  uint32_t heading, speed, hit_entry;
};

// The heading is the script's direction word (512 added while the unit
// stands still, its speed then 0); events 4 and 5 switch the unit's hit
// entry on and off, and a unit that got none has nothing to switch.
template <const FamilyAnimRow& R>
uint32_t FamilyAnimEvent(GuestContext&, uint32_t event, int32_t speed, int32_t direction, uint32_t,
                         gp<ObjectRecord> object) {
  const uint32_t work = object->work_address;
  return FollowScriptEvent(event, *gp<be<int32_t>>(work + R.heading), *gp<be<int32_t>>(work + R.speed),
                           static_cast<uint32_t>(speed), static_cast<uint32_t>(direction),
                           gp<HitEntry>(FamilyWorkWord(object, R.hit_entry)));
}

constexpr FamilyAnimRow kTwinGunCannonAnim = {48, 44, 420};
constexpr FamilyAnimRow kCannonTankAnim = {24, 20, 172};
constexpr FamilyAnimRow kHeavyTurretAnim = {24, 20, 100};
constexpr FamilyAnimRow kLightTurretAnim = {24, 20, 104};
constexpr FamilyAnimRow kTurretCarrierAnim = {24, 20, 224};
constexpr FamilyAnimRow kTwinTurretFortressAnim = {48, 44, 320};
constexpr FamilyAnimRow kTurningChargerAnim = {24, 20, 200};
// Hit entry B.
constexpr FamilyAnimRow kChainHookAnim = {16, 12, 364};

// ---- [release] ----------------------------------------------------------------

enum class FamilyHoldFire : uint8_t { kNone, kA, kB };

struct FamilyReleaseRow {
  uint32_t part_link;  // 0: the unit keeps no overlay
  FamilyHoldFire hold_fire;
  uint32_t hit_entries[2];  // in the order they are queued; 0 ends the list
};

template <const FamilyReleaseRow& R>
void FamilyMessageHandler(GuestContext& c, gp<ObjectRecord> object) {
  if (R.part_link != 0) {
    const uint32_t link = FamilyWorkWord(object, R.part_link);
    if (link != 0) EndObjectOverlays(object, link);
  }

  if (R.hold_fire == FamilyHoldFire::kA) Word(c, sym::HoldFireWordA) = 0;
  if (R.hold_fire == FamilyHoldFire::kB) Word(c, sym::HoldFireWordB) = 0;

  // An entry that a full queue refuses is switched off all the same, so
  // that no contact reaches the handler of a record that is being cleared.
  for (const uint32_t offset : R.hit_entries) {
    if (offset == 0) break;
    RetireHitEntry(c, gp<HitEntry>(FamilyWorkWord(object, offset)));
  }
}

constexpr FamilyReleaseRow kTwinGunCannonRelease = {424, FamilyHoldFire::kA, {420, 0}};
constexpr FamilyReleaseRow kCannonTankRelease = {176, FamilyHoldFire::kNone, {172, 0}};
constexpr FamilyReleaseRow kHeavyTurretRelease = {104, FamilyHoldFire::kNone, {100, 0}};
constexpr FamilyReleaseRow kLightTurretRelease = {108, FamilyHoldFire::kNone, {104, 0}};
constexpr FamilyReleaseRow kTwinTurretFortressRelease = {324, FamilyHoldFire::kB, {320, 0}};
constexpr FamilyReleaseRow kFixedTurretRelease = {0, FamilyHoldFire::kNone, {104, 0}};
// Hit entry A, then hit entry B.
constexpr FamilyReleaseRow kChainHookRelease = {372, FamilyHoldFire::kB, {368, 364}};

// ---- [emitters] ---------------------------------------------------------------

// One emitter, at the object's draw depth S less one. Its particles leave
// at S plus `particle_depth`, or, where the row says so, at the emitter's
// own depth (a particle depth of 0).
struct FamilyEmitterRow {
  int32_t kind;
  uint32_t position;  // work-area offset of the followed x, y pair
  int32_t offset_x, offset_y;
  bool particles_at_draw_depth;
  int32_t particle_depth;
  uint32_t heading;  // work-area offset of the heading word
  int32_t direction;
};

struct FamilyDefaultsRow {
  FamilyEmitterRow emitters[2];
  uint32_t count;
};

template <const FamilyDefaultsRow& R>
void FamilyDefaultsSetup(GuestContext& c, gp<ObjectRecord> object) {
  const int32_t s = BaseDrawOrder(object);
  const uint32_t work = object->work_address;
  for (uint32_t k = 0; k < R.count; ++k) {
    const FamilyEmitterRow& e = R.emitters[k];
    StackFrame frame(c.ctx, c.base, sizeof(EmitterParameters));
    const gp<EmitterParameters> p = frame.Alloc<EmitterParameters>();
    p->sprite_set = e.kind;
    p->follow = work + e.position;
    p->offset_x = e.offset_x;
    p->offset_y = e.offset_y;
    p->priority = SubWrap(s, 1);
    p->particle_priority = e.particles_at_draw_depth ? 0 : AddWrap(s, e.particle_depth);
    p->angle_word = work + e.heading;
    p->base_angle = e.direction;
    // The emitter's serial is not kept; a full table leaves the unit without it.
    c.Call<uint32_t>(sym::AddObjectEmitter, object, p);
  }
}

constexpr int32_t kFamilyExhaustSide = 28 * kUnit, kFamilyExhaustRise = -16 * kUnit;
constexpr int32_t kFamilyHookSide = 64 * kUnit, kFamilyHookDrop = 64 * kUnit;

constexpr FamilyDefaultsRow kTurretCarrierDefaults = {
    {{0, 4, -kFamilyExhaustSide, kFamilyExhaustRise, false, 0, 24, 232},
     {0, 4, kFamilyExhaustSide, kFamilyExhaustRise, false, 0, 24, 280}},
    2};
constexpr FamilyDefaultsRow kTwinTurretFortressDefaults = {
    {{0, 4, -kFamilyExhaustSide, kFamilyExhaustRise, false, 0, 48, 232},
     {0, 4, kFamilyExhaustSide, kFamilyExhaustRise, false, 0, 48, 280}},
    2};
constexpr FamilyDefaultsRow kTurningChargerDefaults = {{{0, 4, 0, 0, true, 0, 36, 0}}, 1};
constexpr FamilyDefaultsRow kChainHookDefaults = {{{2, 4364, -kFamilyHookSide, kFamilyHookDrop, false, -2, 16, 488},
                                                   {2, 4372, kFamilyHookSide, kFamilyHookDrop, false, -2, 16, 536}},
                                                  2};

}  // namespace

XRT_GUEST_ROUTINE(sym::TwinGunCannonEnemy_AnimEvent, FamilyAnimEvent<kTwinGunCannonAnim>);
XRT_GUEST_ROUTINE(sym::CannonTankEnemy_AnimEvent, FamilyAnimEvent<kCannonTankAnim>);
XRT_GUEST_ROUTINE(sym::HeavyTurretEnemy_AnimEvent, FamilyAnimEvent<kHeavyTurretAnim>);
XRT_GUEST_ROUTINE(sym::LightTurretEnemy_AnimEvent, FamilyAnimEvent<kLightTurretAnim>);
XRT_GUEST_ROUTINE(sym::TurretCarrierEnemy_AnimEvent, FamilyAnimEvent<kTurretCarrierAnim>);
XRT_GUEST_ROUTINE(sym::TwinTurretFortressEnemy_AnimEvent, FamilyAnimEvent<kTwinTurretFortressAnim>);
XRT_GUEST_ROUTINE(sym::TurningChargerEnemy_AnimEvent, FamilyAnimEvent<kTurningChargerAnim>);
XRT_GUEST_ROUTINE(sym::ChainHookEnemy_AnimEvent, FamilyAnimEvent<kChainHookAnim>);

XRT_GUEST_ROUTINE(sym::TwinGunCannonEnemy_MessageHandler, FamilyMessageHandler<kTwinGunCannonRelease>);
XRT_GUEST_ROUTINE(sym::CannonTankEnemy_MessageHandler, FamilyMessageHandler<kCannonTankRelease>);
XRT_GUEST_ROUTINE(sym::HeavyTurretEnemy_MessageHandler, FamilyMessageHandler<kHeavyTurretRelease>);
XRT_GUEST_ROUTINE(sym::LightTurretEnemy_MessageHandler, FamilyMessageHandler<kLightTurretRelease>);
XRT_GUEST_ROUTINE(sym::TwinTurretFortressEnemy_MessageHandler, FamilyMessageHandler<kTwinTurretFortressRelease>);
XRT_GUEST_ROUTINE(sym::FixedTurretEnemy_MessageHandler, FamilyMessageHandler<kFixedTurretRelease>);
XRT_GUEST_ROUTINE(sym::ChainHookEnemy_MessageHandler, FamilyMessageHandler<kChainHookRelease>);

XRT_GUEST_ROUTINE(sym::TurretCarrierEnemy_DefaultsSetup, FamilyDefaultsSetup<kTurretCarrierDefaults>);
XRT_GUEST_ROUTINE(sym::TwinTurretFortressEnemy_DefaultsSetup, FamilyDefaultsSetup<kTwinTurretFortressDefaults>);
XRT_GUEST_ROUTINE(sym::TurningChargerEnemy_DefaultsSetup, FamilyDefaultsSetup<kTurningChargerDefaults>);
XRT_GUEST_ROUTINE(sym::ChainHookEnemy_DefaultsSetup, FamilyDefaultsSetup<kChainHookDefaults>);

}  // namespace orvane::module
