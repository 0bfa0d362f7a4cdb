#pragma once
// What the child objects of the multi-phase enemies share: the test that
// their parent is still there, the burst with which they end together with
// a phase of the parent, the move that carries them across the screen and
// ends them once they have left it, their set-up, their sprites and the
// removal that gives their display entry back.

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/type_1a3.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

// How a parent's phase ended, as its children read it.
struct ChildPhaseEnd {
  uint32_t kind;  // a PhaseEndKind
  uint32_t word_c;
  uint32_t record;
  uint32_t word_a;
  uint32_t word_b;
};
// A child whose parent has gone bursts as at a time-out: a pool entry, no
// target link and no effect.
inline constexpr ChildPhaseEnd kParentGone{kPhaseTimedOut, 0, 0, 0, 0};

// The parent's work area: `kept`, the work area the child took at its
// set-up, while the child's parent (record word +132) is still the object
// that owns it; 0 for a child without a parent or whose parent has gone.
uint32_t LiveParentWork(gp<ObjectRecord> child, uint32_t kept);
// The same for a child that keeps its parent record elsewhere.
uint32_t LiveParentWork(uint32_t parent_record, uint32_t kept);

// How a burst links its ring entry to the target and which effect it
// leaves: the target routine with the four target words and effect 140,
// unless a child's library has another form.
struct ChildBurstForm {
  uint32_t effect = 140;
  TargetLinkVersion link = TargetLinkVersion::kFourWords;
};

// The burst at (x, y): a ring-pool entry on the object's sprite number
// plus 2 and, for a phase ended by damage, the target link and, without
// source word C, an effect.
void BurstChild(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, const ChildPhaseEnd& end,
                const ChildBurstForm& form = {});

// Links a burst's particle to the target that ended its parent: through the
// target routine with the object's word and the four target words, or, in a
// library whose target routine takes three arguments, with the first two
// target words alone; the target routine's result.
uint32_t LinkParticleToTarget(GuestContext& c, uint32_t particle, uint32_t word, uint32_t target0, uint32_t target1,
                              uint32_t target2, uint32_t target3);

// The parent's phase-end record of `phase` (its work area laid out as type
// 1a-3's), while the parent is there; kParentGone otherwise. `kept` is the
// parent's work area as the child took it at its set-up.
ChildPhaseEnd ParentPhaseEnd(gp<ObjectRecord> child, uint32_t kept, Type1a3Phase phase);

// Switches the display entry off (when there is one) and enlists the object
// for removal.
void EndChild(GuestContext& c, gp<ObjectRecord> object, uint32_t entry);

// Where a child keeps the words of its move; x and y are always work words
// +8 and +12.
struct ChildMotionFields {
  uint32_t speed, angle;
  uint32_t countdown, reload, frame;  // the eight-step animation
  uint32_t seen;                      // 1 once it has been on the screen
  uint32_t drift;                     // its layer index, kept at set-up
  uint32_t entry;                     // the display entry
};
inline constexpr ChildMotionFields kChildMotionA{20, 24, 44, 48, 52, 88, 92, 96};
inline constexpr ChildMotionFields kChildMotionB{128, 132, 152, 156, 160, 196, 200, 204};

// One frame's move: along the travel angle, with the layer's drift unless
// paused; a child that has been on the screen and has left it ends (false);
// otherwise the animation counts on.
bool MoveChild(GuestContext& c, gp<ObjectRecord> object, uint32_t work, const ChildMotionFields& f);

// The work area of `size` bytes, zeroed, with the object at +4 and tagged
// with the initialiser; 0 when the heap has no room, and the object is then
// enlisted for removal without being set up.
uint32_t SetUpChildWork(GuestContext& c, gp<ObjectRecord> object, uint32_t size, CodeSymbol init);
// A collision entry of `nodes` nodes in list `group`, owned by the work
// area and hittable through its hit routine; 0 when the list is full.
gp<HitEntry> TakeHittableEntry(GuestContext& c, uint32_t work, uint32_t nodes, uint32_t group, CodeSymbol hit);
// The display entry with `cells` cells on the children's display layer,
// owned by the work area and active with its hit routine; 0 when the list
// has no room, and the object is then enlisted for removal.
gp<HitEntry> SetUpChildEntry(GuestContext& c, gp<ObjectRecord> object, uint32_t work, uint32_t cells, CodeSymbol hit);

// A hit cell's box around its anchor; nothing for a missing cell.
struct HitBox {
  uint32_t mode;
  int32_t extent;     // to each side
  uint32_t offset_y;  // 16.16
};
void SetUpHitCell(gp<HitShape> cell, const HitBox& box, uint32_t anchor);

// Draws one of a child's sprites; a drawn one gets the mode bits ORed in,
// its colour unless kKeepColour, and is counted among the flagged sprites
// when a draw pattern is among the bits.
inline constexpr uint32_t kKeepColour = 0xFFFFFFFF;
uint32_t DrawChildSprite(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer, uint32_t mode_bits,
                         uint32_t colour = kKeepColour);

// Pair i of a table of signed byte offsets (dx, dy) in whole pixels, as
// 16.16 values.
struct PixelOffset {
  int32_t dx, dy;
};
PixelOffset OffsetPairAt(const GuestContext& c, DataSymbol table, uint32_t i);

// One sprite of a child's sprite group: a strip to which the animation
// frame is added, or a sprite of its own; the mode bits ORed in and the
// colour (kKeepColour for the sprite's own).
struct ChildSprite {
  uint32_t id;
  bool animated;
  uint32_t layer;
  uint32_t mode;
  uint32_t colour;
};
template <size_t N>
void DrawChildSprites(GuestContext& c, const ChildSprite (&group)[N], uint32_t frame, int32_t x, int32_t y) {
  for (const ChildSprite& s : group) {
    DrawChildSprite(c, s.animated ? s.id + frame : s.id, x, y, s.layer, s.mode, s.colour);
  }
}

// The pair of sprites of the small firing children: the body and its glow,
// eight frames from frame 64 of their strips, each moved by its frame's
// offset pair, both in `colour` on `layer`; the glow is additive.
void DrawBodyAndGlow(GuestContext& c, uint32_t frame, int32_t x, int32_t y, uint32_t layer, uint32_t colour);

// The draw order the children set up with: their sprite number, and so
// their bursts' ring entries on 218.
inline constexpr int32_t kChildSpriteNumber = 216;

// A caller's block for the firing routines that copy one into their
// bullets; they write the shooter and a flag, the caller the rest. Blocks
// are made zeroed, so that no stack contents reach the bullets.
struct ShotBlock {
  be<uint32_t> shooter;
  uint8_t firing_owned_4[4];
  be<int32_t> side;  // 1 or -1
  be<int32_t> parameter;
  uint8_t unused_16[56];
};
XRT_CHECK_OFFSET(ShotBlock, side, 8);
XRT_CHECK_SIZE(ShotBlock, 72);

// A bullet taken straight from the pool with the pool's own arguments, its
// template a zeroed block that names the shooter; the bullet, or 0. No
// fire rule is applied: the caller makes its own.
uint32_t TakeBullet(GuestContext& c, gp<ObjectRecord> shooter, uint32_t kind, int32_t x, int32_t y, uint32_t parameter,
                    uint32_t angle);

// The small shooters' sprites: the body and its glow from two eight-frame
// strips, and a halo. The body leads; the glow and the halo trail it (they
// stand at one place but where a shooter orbits).
inline constexpr uint32_t kShooterBodyStrip = 10814;
inline constexpr uint32_t kShooterGlowStrip = 10942;
inline constexpr uint32_t kShooterHalo = 45204;
inline constexpr uint32_t kShooterHaloColour = 0x802080;
inline constexpr ChildSprite kShooterLead[] = {
    {kShooterBodyStrip, true, 214, 0x0223C000, kKeepColour},
};
inline constexpr ChildSprite kShooterTrail[] = {
    {kShooterGlowStrip, true, 214, 0x0221FF00, kKeepColour},
    {kShooterHalo, false, 214, 0x0221FF00, kShooterHaloColour},
};

// The words at the head of the work areas of the children that move with
// the shared update in its first layout (kChildMotionA).
struct ChildWorkA {
  be<uint32_t> parent;  // the parent's work area
  be<uint32_t> object;
  be<int32_t> x, y;
  uint8_t type_owned_16[4];
  be<int32_t> speed;
  be<uint32_t> angle;
  uint8_t type_owned_28[16];
  be<int32_t> frame_countdown;
  be<int32_t> frame_reload;
  be<uint32_t> frame;
  uint8_t type_owned_56[32];
  be<uint32_t> seen;
  be<uint32_t> drift;
  be<uint32_t> entry;
};
XRT_CHECK_OFFSET(ChildWorkA, speed, 20);
XRT_CHECK_OFFSET(ChildWorkA, frame_countdown, 44);
XRT_CHECK_OFFSET(ChildWorkA, seen, 88);
XRT_CHECK_SIZE(ChildWorkA, 100);

// The parent's work area word +2304 of the child's parent record, or 0 for
// a child spawned without a parent. The parent record is the child's spawn
// word 3 unless the child's type keeps it in another spawn word.
uint32_t ParentWorkAtSetUp(gp<ObjectRecord> child);
uint32_t ParentWorkAtSetUp(gp<ObjectRecord> child, uint32_t parent_word);

// Type 1a-4 bursts part by part, each where it is drawn: `part` is the
// part's record in the work area.
void Type1a4ReleasePart(GuestContext& c, gp<ChildWorkA> w, uint32_t part);

// The removal routine's step: queues the display entry in work word
// `entry_word` for release.
void RemoveChildEntry(GuestContext& c, gp<ObjectRecord> object, uint32_t entry_word);

}  // namespace orvane::module
