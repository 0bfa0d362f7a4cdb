// The unshootable child: a child of a parent that flies straight along its
// spawn heading, cannot be shot down (its hits always answer 1), arms its
// hit entry after its first 8 updates and, where its spawn asks for it,
// fires a bullet from each flank by the frame counter. The parent's signal
// or a player's end signal ends it with a mover; leaving the field ends it
// at once, silently.
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/batch1_drifting_gunner.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_children.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace unshootable_child {
namespace {

struct UnshootableWork {
  be<uint32_t> parent_work;
  be<int32_t> x, y;  // the hit boxes follow this pair
  be<uint32_t> unread_12;
  be<int32_t> arming;  // while non-zero the entry stays off and the child is drawn low
  uint8_t unused_20[4];
  be<uint32_t> unread_24;
  uint8_t unused_28[20];
  be<uint32_t> unread_48;
  uint8_t unused_52[4];
  be<uint32_t> unread_56;
  uint8_t unused_60[8];
  be<int32_t> speed;
  be<uint32_t> unread_72;
  be<uint32_t> heading;
  uint8_t unused_80[12];
  be<uint32_t> fires;
  be<int32_t> frame_timer, frame_reload;
  be<uint32_t> frame;  // never wrapped: the draw takes its low 4 bits
  be<uint32_t> unread_108;
  be<uint32_t> object;
  be<uint32_t> parent_object;
  uint8_t unused_120[16];
  be<uint32_t> layer;  // never set
  be<uint32_t> unread_140;
  be<uint32_t> unread_144;
  uint8_t unused_148[8];
  be<uint32_t> entry;

  static constexpr uint32_t kSize = 160;
};
XRT_CHECK_OFFSET(UnshootableWork, arming, 16);
XRT_CHECK_OFFSET(UnshootableWork, unread_24, 24);
XRT_CHECK_OFFSET(UnshootableWork, unread_48, 48);
XRT_CHECK_OFFSET(UnshootableWork, speed, 68);
XRT_CHECK_OFFSET(UnshootableWork, heading, 76);
XRT_CHECK_OFFSET(UnshootableWork, fires, 92);
XRT_CHECK_OFFSET(UnshootableWork, object, 112);
XRT_CHECK_OFFSET(UnshootableWork, layer, 136);
XRT_CHECK_OFFSET(UnshootableWork, entry, 156);
XRT_CHECK_SIZE(UnshootableWork, UnshootableWork::kSize);

constexpr int32_t kArmingDepth = 124, kArmedDepth = 210;
constexpr int32_t kArmingUpdates = 8;
constexpr uint32_t kHitGroup = 21;
constexpr ClassBox kBoxes[] = {{31, 16, 0}, {24, 30, 1}};
constexpr uint32_t kEndMoverKind = 18;

constexpr uint32_t kShotKind = 61;
constexpr int32_t kFlankRadius = 320;
// The shot pattern by the player-state byte: the frame counter bits that
// must be clear, and the speed word.
struct FlankShots {
  uint32_t frame_mask;
  int32_t speed;
};
constexpr FlankShots kCalmShots{127, -40};
constexpr FlankShots kEngagedShots{30, -30};

constexpr uint32_t kBodyStrip = 27213;
constexpr uint32_t kGlowStrip = 27229;
constexpr uint32_t kGlowPattern = 0x0221FF00;
constexpr uint32_t kFrameLoad = 100;

gp<UnshootableWork> WorkOf(gp<ObjectRecord> object) { return gp<UnshootableWork>(object->work_address); }

// The end: a mover at the child's place and, when the parent's signal asks
// for it, its link to the parent's killer, the end effect, and the entry
// switched off.
void UnitIKill(GuestContext& c, uint32_t work, uint32_t link) {
  UnshootableWork& w = *gp<UnshootableWork>(work);
  const gp<ObjectRecord> object(w.object);
  const int32_t d = DrawOrderOverride(object, 0);
  CreationWords& spawn = Creation(c);
  spawn.x = w.x.get();
  spawn.y = w.y.get();
  spawn.number = static_cast<uint32_t>(d + 2);
  spawn.kind = kEndMoverKind;
  const uint32_t mover = c.Call<uint32_t>(sym::SpawnDelayedEffect, kEndMoverKind, d + 2);
  if (link != 1) return;
  const DefeatRequest end = ParentEndWords(w.parent_object, w.parent_work, &ChildEndWords::rising_end);
  if (end.kind == kPhaseTimedOut) return;
  // The end effect is the one the twin children leave (125 in the third
  // character's modules and in the first character's normal module, 140 in
  // the others), also where the common build's drifting gunner calls this
  // end from its own frame.
  LinkChildEndMover(c, object, mover, end, w.x, w.y, Build().end_effect_value);
  gp<HitEntry>(w.entry)->enabled = 0;
}

void FireFlankShots(GuestContext& c, gp<ObjectRecord> object, const UnshootableWork& w, int32_t speed) {
  for (uint32_t k = 0; k < 2; ++k) {
    const uint32_t b = (w.heading.get() - 256 * k + 128) & kAngleMask;
    const int32_t x = AddWrap(w.x, MulWrap(Sine(c, b), kFlankRadius));
    const int32_t y = AddWrap(w.y, MulWrap(Sine(c, b + 128), kFlankRadius));
    c.Call(sym::FireEnemyBulletChecked, object, kShotKind, x, y, speed, w.heading.get() + 128 + 256 * k, 0u);
  }
}

void UnitIInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnshootableWork> work(TakeWorkOrLeave(c, object, UnshootableWork::kSize, sym::UnitIInit));
  if (!work) return;
  UnshootableWork& w = *work;
  w.object = object.address();
  object->draw_order = kArmingDepth;

  w.x = object->x.get();
  w.y = object->y.get();
  w.parent_work = SpawnParameter(object, 3).get();
  // A child spawned without a parent work area has no parent record.
  w.parent_object = w.parent_work != 0 ? gp<ChildEndWords>(w.parent_work)->object.get() : 0;
  w.heading = SpawnParameter(object, 4).get();
  w.arming = kArmingUpdates;
  w.speed = static_cast<int32_t>(SpawnParameter(object, 5).get());
  w.fires = SpawnParameter(object, 6).get();
  w.unread_140 = ClassRandom(c, 4) + 3;
  w.unread_144 = ClassRandom(c, 2) + 2;
  w.unread_12 = ClassRandom(c, 14) + 32;
  w.unread_24 = w.heading.get() + ClassRandom(c, 16) - 8;

  const gp<HitEntry> entry = TakeClassHitEntry(c, object, kBoxes, kHitGroup, c.Address(sym::GuestReturnOne), 0,
                                               work.address() + offsetof(UnshootableWork, x));
  if (!entry) return;
  w.entry = entry.address();

  w.unread_108 = 32;
  w.unread_48 = 8;
  w.unread_72 = 8;
  w.unread_56 = 384;
  w.frame_timer = 2;
  w.frame_reload = 2;

  c.Call(sym::PushSoundCommandB, 6u, 121u, 70u, 50u);
  SetClassRoutines(c, object, sym::UnitIUpdate, sym::UnitIDraw, sym::UnitIRelease);
}

void UnitIUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnshootableWork> work = WorkOf(object);
  UnshootableWork& w = *work;

  if (ParentEndWords(w.parent_object, w.parent_work, &ChildEndWords::rising_end).kind != 0) {
    UnitIKill(c, work.address(), 1);
    c.Call(sym::EnlistObject, object);
    return;
  }
  const GameBlock game = GameBlock::Current(c);
  if (game.player(0)->end_signal != 0 || game.player(1)->end_signal != 0) {
    UnitIKill(c, work.address(), 0);
    c.Call(sym::EnlistObject, object);
    return;
  }

  const uint32_t a = w.heading & kAngleMask;
  w.x = AddWrap(w.x, MulWrap(Sine(c, a), w.speed));
  w.y = AddWrap(w.y, MulWrap(Sine(c, a + 128), w.speed));
  if (!ModulePaused(c)) w.x = AddWrap(w.x, game.layer_step(w.layer).get());

  // There is no visited word: a child outside the field goes at once, on
  // its first update too.
  if (!InsideEnemyField(c, object, w.x, w.y)) {
    gp<HitEntry>(w.entry)->enabled = 0;
    c.Call(sym::EnlistObject, object);
    return;
  }

  if (w.arming != 0) {
    w.arming = SubWrap(w.arming, 1);
    if (w.arming <= 0) {
      w.arming = 0;
      gp<HitEntry>(w.entry)->enabled = 1;
    }
  }

  if (w.fires != 0) {
    const FlankShots& shots = game->fire_anywhere == 0 ? kCalmShots : kEngagedShots;
    if ((Word(c, sym::StageFrameCounter).get() & shots.frame_mask) == 0) FireFlankShots(c, object, w, shots.speed);
  }

  w.frame_timer = SubWrap(w.frame_timer, 1);
  if (w.frame_timer < 0) {
    w.frame_timer = w.frame_reload.get();
    w.frame = w.frame + 1;
  }

  be<uint32_t>& load = Word(c, sym::FrameTallies, kObjectLoadTally);
  load = load.get() + kFrameLoad;
}

void UnitIDraw(GuestContext& c, gp<ObjectRecord> object) {
  const UnshootableWork& w = *WorkOf(object);
  const uint32_t d = static_cast<uint32_t>(w.arming != 0 ? kArmingDepth : kArmedDepth);
  const uint32_t f = w.frame & 15;
  const int32_t shift = Build().sprite_id_shift;
  const PixelOffset offset = OffsetPairAt(c, sym::UnitIFrameOffsets, f);
  DrawSprite(c, ShiftOwnSprite(kBodyStrip, shift) + f, AddWrap(w.x, offset.dx), AddWrap(w.y, offset.dy), d);
  FlagSprite(c, DrawSprite(c, ShiftOwnSprite(kGlowStrip, shift) + f, w.x, w.y, d), kGlowPattern);
}

void UnitIRelease(GuestContext& c, gp<ObjectRecord> object) {
  // With the removal queue full the entry is switched off all the same, so
  // that no hit reaches the freed work area.
  RetireHitEntry(c, gp<HitEntry>(WorkOf(object)->entry));
}

}  // namespace
}  // namespace unshootable_child

XRT_GUEST_ROUTINE(sym::UnitIInit, unshootable_child::UnitIInit);
// The other libraries run the common build's drifting gunner frame here.
ORVANE_ROUTINE_VERSIONS(sym::UnitIUpdate, &BuildDescriptor::unshootable_child_update, &unshootable_child::UnitIUpdate,
                        &Batch1EnemyIUpdate);
XRT_GUEST_ROUTINE(sym::UnitIDraw, unshootable_child::UnitIDraw);
XRT_GUEST_ROUTINE(sym::UnitIRelease, unshootable_child::UnitIRelease);
XRT_GUEST_ROUTINE(sym::UnitIKill, unshootable_child::UnitIKill);

}  // namespace orvane::module
