// One frame of the second group's object types, each live object's update,
// its second update (the attacker's attack) and its draw, the drawn sprites
// and fired bullets recorded, against the same loop written as plain host
// code over host structures. Three mixes of 128 objects: the shootable layer
// targets alone (types D, F, G and H in turn), the drifting objects alone
// (drifting shooter pods and both kinds of shadowed drifter in turn), and
// the frame of a stage: 80 layer targets, 47 drifters and one two-bar
// attacker in its second-bar fight. Every fourth target and the attacker
// are hit every frame; the objects keep their places, so every frame does
// the same work. Before a mix's runs, its first frames on both sides are
// compared: the same drawn sprites and bullets, or its benchmarks report an
// error.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/game_sine.h"
#include "generated/module/bench/recorded_sprites.h"
#include "generated/module/enemies/shadowed_drifters.h"
#include "generated/module/enemies/unit29_132_work.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::module {
namespace {

using bench::DrawnSprite;
using bench::g_guest_drawn;
using bench::g_sprite_entries;
using bench::kSpriteEntries;
using bench::RecordSprite;
using bench::ReturnsZero;
using bench::SameSprites;

// How many objects of each kind a frame has; the table holds the targets
// first, then the drifters, then the attackers.
struct Mix {
  // The order of the counts is the order of the object table. In the stage mix, slots 0 to 79 are
  // targets, 80 to 126 drifters and 127 the attacker.
  uint32_t targets, drifters, two_bars;
  uint32_t Objects() const { return targets + drifters + two_bars; }
  bool operator==(const Mix&) const = default;
};
constexpr Mix kTargetsAlone{128, 0, 0};
constexpr Mix kDriftersAlone{0, 128, 0};
constexpr Mix kStageMix{80, 47, 1};

// The layer targets: type t % 4 of D, F, G and H, at (t, 100).
constexpr uint32_t kTargetTypes = 4;
// Equal to kTargetTypes, so the hit targets are those with t % 4 == 0, which are of type D.
// Changing either number changes which types take the hit path.
constexpr uint32_t kHitEvery = 4;  // of the targets, the ones hit every frame
int32_t TargetX(uint32_t t) { return static_cast<int32_t>(t) * kUnit; }
constexpr int32_t kTargetY = 100 * kUnit;

// The drifters: pods and both kinds of shadowed drifter in turn.
enum Kind : uint32_t { kPod = 0, kDrifterA = 1, kDrifterB = 2 };
// The values double as indices into the guest's array of drifter inits, so both must keep the same
// order. 128 drifters give 43 pods, 43 of kind A and 42 of kind B; 47 give 16, 16 and 15.
Kind KindOf(uint32_t d) { return static_cast<Kind>(d % 3); }
int32_t DrifterX(uint32_t d) { return static_cast<int32_t>(40 + d) * kUnit; }
int32_t DrifterY(uint32_t d) { return static_cast<int32_t>(60 + d) * kUnit; }
constexpr int32_t kDrifterOrder = 138;
constexpr int32_t kLongWait = 0x40000000;  // a wait that never runs out here
// The second drifter type's flip and look, which its init draws at random.
uint32_t FlipOf(uint32_t d) { return d & 3; }
// Dividing by 3 first numbers the drifters within their kind. Kind B sits at d = 2, 5, 8, 11,
// which gives variants 0, 1, 2, 0; a plain d % 3 would give 2 each time.
uint32_t VariantOf(uint32_t d) { return d / 3 % 3; }
// Where the pods' work areas keep the words the benchmark sets after their
// inits.
constexpr uint32_t kPodSpeedState = 28, kPodWait = 48, kPodSpeed = 68;

// The two-bar attacker, inside the playfield and past its grace period;
// the player is always in the same direction, and every child it starts is
// made.
constexpr int32_t kTwoBarX = 120 * kUnit, kTwoBarY = 100 * kUnit;
constexpr uint32_t kPlayerAngle = 0x40;

// A bullet fired: its kind, start, spread word, angle and two style words.
struct FiredBullet {
  uint32_t kind;
  int32_t x, y, spread;
  uint32_t angle, style_a, style_b;
  // The per-frame comparison of the two bullet lists rests on this, so a difference in one field,
  // in the count or in the order of firing makes the sides differ.
  bool operator==(const FiredBullet&) const = default;
};

// The two-bar attacker's drawing tables, the same on both sides: the core's
// frame steps (8 frames) and offsets, the upper side piece's offset, the
// lower side piece's steps (4 frames) and offsets, the centre legs' offsets.
struct TwoBarTables {
  // The offset arrays hold x, y pairs, two bytes a frame: 8 core frames need 16 bytes and 4 lower
  // frames need 8. A step value must therefore stay below the frame count of its offset array.
  int8_t core_steps[14], core_offsets[16], upper_offset[2], lower_steps[6], lower_offsets[8], centre_offsets[16];
};
// Gives a scattered value from -8 to 8: i = 0 gives -8, i = 3 gives 15 - 8 = 7, and i = 4 gives 20
// % 17 - 8 = -5. The cast to signed comes before the subtraction, which would otherwise wrap.
int8_t OffsetByte(uint32_t i) { return static_cast<int8_t>(static_cast<int32_t>(i * 5 % 17) - 8); }
// The starts 0, 3, 7 and 11 shift the sequence, so the offset tables differ and reading the wrong
// one shows up in the compared sprites. The core steps run 0 to 7 and then 0 to 5.
TwoBarTables MakeTwoBarTables() {
  TwoBarTables t{};
  for (uint32_t i = 0; i < 14; ++i) t.core_steps[i] = static_cast<int8_t>(i % 8);
  for (uint32_t i = 0; i < 6; ++i) t.lower_steps[i] = static_cast<int8_t>(i % 4);
  for (uint32_t i = 0; i < 16; ++i) t.core_offsets[i] = OffsetByte(i);
  for (uint32_t i = 0; i < 2; ++i) t.upper_offset[i] = OffsetByte(i + 3);
  for (uint32_t i = 0; i < 8; ++i) t.lower_offsets[i] = OffsetByte(i + 7);
  for (uint32_t i = 0; i < 16; ++i) t.centre_offsets[i] = OffsetByte(i + 11);
  return t;
}
const TwoBarTables kTwoBarTables = MakeTwoBarTables();

// --- the guest frame -------------------------------------------------------

// The collision entries the list double hands out, each with two boxes.
constexpr uint32_t kEntrySize = 240, kEntriesPerObject = 2;
// The guest address of the next free entry. Each GuestFrame constructor points it at a new block,
// so it belongs to the frame built last.
uint32_t g_entries = 0;

// Splits 240 bytes into a 40-byte entry and two 100-byte boxes at 40 and 140, linked entry to
// first to second. The zero in the second box ends the chain for code that walks it.
void TakeEntry(PPCContext& ctx, uint8_t*) {
  const gp<HitEntry> entry(g_entries);
  g_entries += kEntrySize;
  const gp<HitShape> first(entry.address() + 40), second(entry.address() + 140);
  entry->first_shape = first.address();
  first->next = second.address();
  second->next = 0;
  ctx.r3 = entry.address();
}

std::vector<FiredBullet> g_guest_bullets;
// Takes the seven values from r4 to r10, cut to 32 bits, in the field order of FiredBullet. r3
// isn't recorded on the way in and carries the result, 0, on the way out.
void RecordBullet(PPCContext& ctx, uint8_t*) {
  g_guest_bullets.push_back({static_cast<uint32_t>(ctx.r4), static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6),
                             static_cast<int32_t>(ctx.r7), static_cast<uint32_t>(ctx.r8), static_cast<uint32_t>(ctx.r9),
                             static_cast<uint32_t>(ctx.r10)});
  ctx.r3 = 0;
}
// Must return the same angle as HostAim, or the bullets of the two sides would differ.
void AimAtPlayer(PPCContext& ctx, uint8_t*) { ctx.r3 = kPlayerAngle; }
// A nonzero result stands for a child that was made, the counterpart of the true from
// HostStartChild.
void MakeChild(PPCContext& ctx, uint8_t*) { ctx.r3 = 1; }

// Single bytes have no byte order, so a plain copy into guest memory is enough here, unlike the
// words that go through be<>.
void FillBytes(const GuestContext& c, DataSymbol table, const int8_t* bytes, uint32_t count) {
  std::memcpy(c.base + c.Address(table), bytes, count);
}

// The work word of each target type's entry with the hit routine.
constexpr uint32_t kTargetHitEntry[kTargetTypes] = {48, 144, 140, 144};

// Owns the guest space but records through file-wide state: the sprite and entry addresses and the
// two result lists. A second live instance would redirect the first one's doubles, so FramesOf
// keeps just one.
class GuestFrame {
 public:
  explicit GuestFrame(const Mix& mix) {
    GuestContext c = Context();
    g_sprite_entries = space_.Alloc(bench::kSpriteEntrySize * kSpriteEntries);
    // Room for two entries an object, 240 * 2 * 128 = 61440 bytes for a mix of 128. TakeEntry
    // doesn't check the end, so an init that asks for more entries needs a larger
    // kEntriesPerObject.
    g_entries = space_.Alloc(kEntrySize * kEntriesPerObject * mix.Objects());
    // The doubles, the game block and the tables are all set up before the first object is placed,
    // since the inits called below may already reach them.
    space_.code().RegisterFunction(c.Address(sym::DrawSpriteById), &RecordSprite);
    space_.code().RegisterFunction(c.Address(sym::AddCollisionEntry), &TakeEntry);
    space_.code().RegisterFunction(c.Address(sym::AnimScriptInterpreter), &ReturnsZero);
    space_.code().RegisterFunction(c.Address(sym::AddObjectSubEntry), &ReturnsZero);
    space_.code().RegisterFunction(c.Address(sym::FireEnemyBullet), &RecordBullet);
    space_.code().RegisterFunction(c.Address(sym::AimAngleToPlayer), &AimAtPlayer);
    space_.code().RegisterFunction(c.Address(sym::StartListedObject), &MakeChild);
    const uint32_t block = space_.Alloc(4096);
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = block;
    bench::FillGameSineTable(c);
    FillBytes(c, sym::TwoBarCoreSteps, kTwoBarTables.core_steps, sizeof kTwoBarTables.core_steps);
    FillBytes(c, sym::TwoBarCoreOffsets, kTwoBarTables.core_offsets, sizeof kTwoBarTables.core_offsets);
    FillBytes(c, sym::TwoBarUpperSideOffset, kTwoBarTables.upper_offset, sizeof kTwoBarTables.upper_offset);
    FillBytes(c, sym::TwoBarLowerSideSteps, kTwoBarTables.lower_steps, sizeof kTwoBarTables.lower_steps);
    FillBytes(c, sym::TwoBarLowerSideOffsets, kTwoBarTables.lower_offsets, sizeof kTwoBarTables.lower_offsets);
    FillBytes(c, sym::TwoBarCentreOffsets, kTwoBarTables.centre_offsets, sizeof kTwoBarTables.centre_offsets);

    for (uint32_t t = 0; t < mix.targets; ++t) {
      const gp<ObjectRecord> o = Place(c, block, TargetX(t), kTargetY);
      const CodeSymbol inits[kTargetTypes] = {sym::Unit29XD_Init, sym::Unit29XF_Init, sym::Unit29XG_Init,
                                              sym::Unit29XH_Init};
      c.Call(inits[t % kTargetTypes], o.address());
      // Picks the same targets as the stride in HostTargets::Run. The box can be looked up only
      // after the init, which fills in the work word.
      if (t % kHitEvery == 0) HitBoxOf(o->work_address + kTargetHitEntry[t % kTargetTypes]);
    }
    for (uint32_t d = 0; d < mix.drifters; ++d) {
      const gp<ObjectRecord> o = Place(c, block, DrifterX(d), DrifterY(d));
      o->draw_order = kDrifterOrder;
      // The spawn parameters are written before the init is called. Speed 0 keeps the drifter in
      // place, and parameter 4 is the d & 3 that the host side stores as its heading.
      SpawnParameter(o, 3) = 0;  // speed
      SpawnParameter(o, 4) = d & 3;
      SpawnParameter(o, 5) = kDrifterOrder;  // the second type's draw order
      const CodeSymbol inits[] = {sym::Unit28_208_Init, sym::Unit28_209A_Init, sym::Unit28_209B_Init};
      c.Call(inits[KindOf(d)], o.address());
      if (KindOf(d) == kPod) {
        // Overrides what the init left: state 1 with a long wait only counts the wait down, so the
        // speed stays 0 and the pod animates on the spot. HostDrifter starts with the same values.
        const uint32_t w = o->work_address;
        *gp<be<uint32_t>>(w + kPodSpeedState) = 1;
        *gp<be<int32_t>>(w + kPodWait) = kLongWait;
        *gp<be<int32_t>>(w + kPodSpeed) = 0;
      } else if (KindOf(d) == kDrifterB) {
        // Replaces the random choices of the init with functions of d, so the host side can work
        // out the same flip and look without sharing a random sequence.
        DrifterWork& w = *DrifterWorkOf(o);
        w.flip_mode = FlipOf(d);
        w.variant = VariantOf(d);
      }
    }
    for (uint32_t b = 0; b < mix.two_bars; ++b) {
      const gp<ObjectRecord> o = Place(c, block, kTwoBarX, kTwoBarY);
      c.Call(sym::Unit29_132_Init, o.address());
      Unit29_132Work& w = *gp<Unit29_132Work>(o->work_address);
      // Moves the attacker straight into its second bar after its init. Hit points equal to the
      // full bar keep it out of the low-health tint, and a zero grace timer lets the hit tint
      // show.
      w.second_bar = 1;
      w.hit_points = w.second_bar_hit_points.get();
      w.bar_full = w.second_bar_hit_points.get();
      w.grace_timer = 0;
      HitBoxOf(o->work_address + offsetof(Unit29_132Work, hit_entry));
    }
  }

  void Run() {
    GuestContext c = Context();
    g_guest_drawn.clear();
    g_guest_bullets.clear();
    // Contact is renewed for all hit boxes before the first object runs, so no update sees the
    // flags of an earlier frame.
    for (const uint32_t box : hit_boxes_) gp<HitShape>(box)->contact_flags = 1;
    for (const gp<ObjectRecord>& o : objects_) {
      // The routine addresses are read from the record each time, so a change an update makes to
      // them takes effect. The second update is read after the first has run, and 0 means there is
      // none.
      c.Call(o->update.get(), o.address());
      if (const uint32_t second = o->second_update) c.Call(second, o.address());
      c.Call(o->draw.get(), o.address());
    }
  }
  size_t Drawn() const { return g_guest_drawn.size(); }

 private:
  GuestContext Context() { return space_.Context(); }

  gp<ObjectRecord> Place(const GuestContext& c, uint32_t block, int32_t x, int32_t y) {
    // The number of objects placed so far is the slot, so the address must be taken before the
    // push_back below. Calling Place for targets, drifters and attackers in turn gives the table
    // order that Mix describes.
    const gp<ObjectRecord> o(c.Address(sym::ObjectTable) + kObjectRecordSize * static_cast<uint32_t>(objects_.size()));
    o->active = 1;
    o->game_block = block;
    o->x = x;
    o->y = y;
    o->scroll_layer = 2;
    objects_.push_back(o);
    return o;
  }
  // The first box of the entry a work word holds, hit every frame.
  void HitBoxOf(uint32_t entry_word) {
    // Follows work word, entry and first shape once and keeps the guest address. It relies on the
    // entry staying in that work word's place for the life of the frame.
    hit_boxes_.push_back(gp<HitEntry>(gp<be<uint32_t>>(entry_word)->get())->first_shape);
  }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  std::vector<gp<ObjectRecord>> objects_;
  std::vector<uint32_t> hit_boxes_;
};

// --- the same frame in host code ------------------------------------------

using bench::HostSprite;

struct HostNode {
  uint32_t flags = 0;
};
constexpr uint32_t kNeutralTint = 0x808080, kHitTint = 0xC0C000, kLowTint = 0xFF1010;

// The neighbours' routines, reached through pointers as the guest side
// reaches them through the dispatcher: the layer move, the aim at the
// player, the bullet firing and the start of a child.
struct HostLayers {
  // All zero here, so layer moves and offsets are computed without displacing anything. The offset
  // is added only for the playfield tests, not to the drawn position.
  int32_t drift[4] = {};
  int32_t shift[4][2] = {};
  int32_t offset[4] = {};
  bool paused = false;
};
// Pausing stops the drift alone; the shift is subtracted either way.
void HostScroll(const HostLayers& layers, uint32_t k, int32_t& x, int32_t& y) {
  if (!layers.paused) x += layers.drift[k];
  x -= layers.shift[k][0];
  y -= layers.shift[k][1];
}
using ScrollRoutine = void (*)(const HostLayers&, uint32_t, int32_t&, int32_t&);
// Built in full for each child although HostStartChild reads none of it. The parent pointer is
// borrowed, and the attackers' vector keeps its size after construction, so it stays valid.
struct HostChildStart {
  uint32_t heading, pair, side, slot;
  const void* parent;
};
// Ignores the position, which makes the aimed angle the same in every frame.
uint32_t HostAim(int32_t, int32_t) { return kPlayerAngle; }
void HostFire(std::vector<FiredBullet>& fired, const FiredBullet& bullet) { fired.push_back(bullet); }
bool HostStartChild(uint32_t, int32_t, int32_t, const HostChildStart&) { return true; }
using AimRoutine = uint32_t (*)(int32_t, int32_t);
using FireRoutine = void (*)(std::vector<FiredBullet>&, const FiredBullet&);
using StartChildRoutine = bool (*)(uint32_t, int32_t, int32_t, const HostChildStart&);

// What every kind's host code shares: the draw list, the neighbours'
// routines, the layers, the sine table and the frame's tallies.
struct HostWorld : bench::HostSpriteList {
  ScrollRoutine scroll = &HostScroll;
  AimRoutine aim = &HostAim;
  FireRoutine fire = &HostFire;
  StartChildRoutine start_child = &HostStartChild;
  HostLayers layers;
  int32_t view_x = 0, view_y = 0;
  int32_t sine[512] = {};
  uint32_t frame = 0;
  size_t leaving = 0;
  std::vector<FiredBullet> bullets;

  HostWorld() {
    // Uses the same function that fills the guest table, so the two sides can't differ through
    // rounding of the sine.
    for (uint32_t a = 0; a < 512; ++a) sine[a] = bench::GameSineValue(a);
  }
  // True while a box reaching m to each side of the point overlaps the playfield. The limits are
  // strict: with m = 32 units, y = -31 units is inside and y = -32 units is outside.
  static bool Inside(int32_t x, int32_t y, int32_t m, int32_t left, int32_t right) {
    return y + m > 0 && y - m < 320 * kUnit && x + m > left && x - m < right;
  }
};

// The layer targets.
struct HostTarget {
  uint32_t type = 0;
  int32_t x = 0, y = 0;
  uint32_t layer = 1;
  // A maximum of 0 makes the low-health threshold 0, so 4096 hit points never fall below it and an
  // unhit target keeps the neutral tint.
  int32_t hit_points = 4096, max_hit_points = 0;
  uint32_t tint = 0;
  int32_t hit_frames = 0;
  int32_t box_x = 0, box_y = 0, box_offset = 0;
  HostNode box;
};
struct HostPiece {
  uint32_t id;
  int32_t dx, dy;
};
struct HostLook {
  const HostPiece* pieces;
  uint32_t count;
  // The draw order passed with every piece of this look. It differs by type, and the comparison
  // with the guest's sprites depends on it.
  int32_t order;
  bool flash_after;
};
constexpr HostPiece kHostD[] = {{1585, 0, 0}, {1586, 0, 0}, {1587, 0, 0}, {1588, 0, 0}};
constexpr HostPiece kHostF[] = {{1535, 0, 0}, {1536, 4, 248}, {1537, 16, 0}, {1538, 72, 0}};
constexpr HostPiece kHostG[] = {{1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0},
                                {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0},
                                {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}};
constexpr HostPiece kHostH[] = {{1520, 0, 0}, {1521, 72, 0}, {1522, 44, 136}, {1523, -24, 0}, {1524, 112, 0}};
constexpr HostLook kHostLooks[kTargetTypes] = {
    {kHostD, 4, 110, false}, {kHostF, 4, 115, true}, {kHostG, 15, 110, true}, {kHostH, 5, 0, false}};

class HostTargets {
 public:
  explicit HostTargets(uint32_t count) : targets_(count) {
    for (uint32_t t = 0; t < count; ++t) {
      targets_[t].type = t % kTargetTypes;
      targets_[t].x = TargetX(t);
      targets_[t].y = kTargetY;
    }
  }
  void Run(HostWorld& world) {
    // Marks the hit boxes before any target updates, as the guest side does. The stride must match
    // the constructor of GuestFrame.
    for (uint32_t t = 0; t < targets_.size(); t += kHitEvery) targets_[t].box.flags = 1;
    for (HostTarget& t : targets_) {
      Update(world, t);
      Draw(world, t);
    }
  }

 private:
  static void Update(HostWorld& world, HostTarget& t) {
    // Read and cleared in one go, so a contact lasts one frame and has to be set again by Run.
    const uint32_t flags = t.box.flags;
    t.box.flags = 0;
    t.tint = kNeutralTint;
    if ((flags & 0x83F) == 0) {
      if (t.hit_points < t.max_hit_points / 4 && (world.frame & 0x0E) == 0) t.tint = kLowTint;
    } else {
      // Hits alternate the tint by the parity of the counter. For type D, which tests the value
      // before the increment, the first hit stays neutral, the second shows kHitTint and the third
      // is neutral again.
      const int32_t before = t.hit_frames++;
      if (((kHostLooks[t.type].flash_after ? t.hit_frames : before) & 1) != 0) t.tint = kHitTint;
    }
    world.scroll(world.layers, t.layer, t.x, t.y);
    if (t.type == 2) {
      t.box_x = t.x + t.box_offset;
      t.box_y = t.y;
    }
    // Only tallies the target as leaving. Removing it would change the work of later frames, and
    // it is still drawn below.
    if (t.y < -0xA00000 || t.x >= 0x01300000) ++world.leaving;
  }
  static void Draw(HostWorld& world, const HostTarget& t) {
    const HostLook& look = kHostLooks[t.type];
    // Drops the fraction of the view position, so pieces move by whole units of the view while the
    // target's own fraction is kept.
    const int32_t sx = t.x - world.view_x / kUnit * kUnit, sy = t.y - world.view_y / kUnit * kUnit;
    for (uint32_t i = 0; i < look.count; ++i) {
      const HostPiece& p = look.pieces[i];
      HostSprite* s = world.Sprite(p.id, sx + p.dx * kUnit, sy + p.dy * kUnit, look.order);
      // A draw that yields no sprite skips just this piece; the later pieces are still drawn.
      if (s == nullptr) continue;
      s->x = s->point_x;
      s->y = s->point_y;
      s->colour = t.tint;
    }
  }

  std::vector<HostTarget> targets_;
};

// The drifting objects.
struct HostDrifter {
  Kind kind = kPod;
  int32_t x = 0, y = 0, speed = 0;
  uint32_t heading = 0;
  uint32_t speed_state = 1;
  int32_t wait = kLongWait, pulse = 0;
  int32_t frame_timer = 1, frame_period = 1, frame = 0;
  uint32_t flip = 0, variant = 0, tint = 0, seen = 0;
  // Despite its name, layer is the draw order given to Sprite, while layer_index picks the entry
  // in HostLayers. Mixing them up would index far outside the four layers.
  int32_t hit_frames = 0, layer = kDrifterOrder, layer_index = 1;
  HostNode nodes[2];
};

class HostDrifters {
 public:
  explicit HostDrifters(uint32_t count) : drifters_(count) {
    for (uint32_t d = 0; d < count; ++d) {
      HostDrifter& o = drifters_[d];
      o.kind = KindOf(d);
      o.x = DrifterX(d);
      o.y = DrifterY(d);
      // The same d & 3 that the guest side passes as spawn parameter 4. For kind A it also becomes
      // the flip: d = 7 is of kind A with heading 3 and flip 3, and only flip 1 mirrors that kind
      // when drawn.
      o.heading = d & 3;
      o.flip = o.kind == kDrifterA ? (o.heading >= 1 && o.heading <= 3 ? o.heading : 0) : FlipOf(d);
      o.variant = VariantOf(d);
    }
  }
  void Run(HostWorld& world) {
    for (HostDrifter& o : drifters_) {
      if (o.kind == kPod) {
        StepPod(world, o);
        DrawPod(world, o);
      } else {
        StepDrifter(world, o);
        DrawDrifter(world, o);
      }
    }
  }

 private:
  // Reads sine for x and sine a quarter turn on, 128 of 512 steps, for y, so heading 0 moves along
  // +y. At speed 16 that is 4096 * 16 = 65536 a frame. The drift is taken from layer 3, whatever
  // layer_index says.
  static void Fly(const HostWorld& world, HostDrifter& o) {
    const uint32_t d = o.heading & 511;
    o.x += world.sine[d] * o.speed;
    o.y += world.sine[(d + 128) & 511] * o.speed;
    if (!world.layers.paused) o.x += world.layers.drift[3];
  }

  static void StepPod(const HostWorld& world, HostDrifter& o) {
    if (o.speed_state == 0) {
      // State 0 brakes by 3 a frame down to a floor of 16 and then hands over to state 1: a speed
      // of 20 goes to 17, then 14, which is raised to 16.
      o.speed -= 3;
      if (o.speed <= 16) {
        o.speed = 16;
        o.speed_state = 1;
      }
    } else if (o.wait == 0) {
      // Setting the wait to 1 makes the next frame count it down to 0, so once the long wait is
      // over the speed grows by 1 every second frame.
      o.wait = 1;
      ++o.speed;
    } else {
      o.wait = std::max(o.wait - 1, 0);
    }
    Fly(world, o);
    // Outside this area the pod still flies, but its picture and its pulse stand still.
    if (HostWorld::Inside(o.x + world.layers.offset[o.layer_index], o.y, 32 * kUnit, -40 * kUnit, 280 * kUnit)) {
      // The reload happens when the timer drops below zero, so a period of p lasts p + 1 steps.
      // With period 1 the picture changes every second step.
      if (--o.frame_timer < 0) {
        o.frame_timer = o.frame_period;
        o.frame = (o.frame + 1) & 15;
      }
      o.pulse += 8;
    }
  }

  static void StepDrifter(const HostWorld& world, HostDrifter& o) {
    uint32_t hits = 0;
    for (HostNode& n : o.nodes) {
      // Contact on either node counts, and both are cleared even if the first was hit. Nothing in
      // the host frame sets these flags, so the drifters keep the neutral tint.
      hits |= n.flags;
      n.flags = 0;
    }
    o.tint = kNeutralTint;
    if (hits & 0xC3F) {
      ++o.hit_frames;
      if (o.hit_frames & 1) o.tint = kHitTint;
    }
    Fly(world, o);
    const int32_t offset = world.layers.offset[o.layer_index];
    // The two kinds use different tests: A adds the layer offset and has a wide margin and wide
    // sides, while B uses its bare x against 0 to 240 units. The result only latches seen, which
    // is not reset.
    const bool inside = o.kind == kDrifterA ? HostWorld::Inside(o.x + offset, o.y, 64 * kUnit, -40 * kUnit, 280 * kUnit)
                                            : HostWorld::Inside(o.x, o.y, 36 * kUnit, 0, 240 * kUnit);
    if (inside) o.seen = 1;
    if (--o.frame_timer < 0) {
      ++o.frame;
      o.frame_timer = o.frame_period;
      // The wrap keeps the frame inside the offset tables, which hold two bytes a frame: 32 for
      // the 16 frames of A and 48 for the 24 of B. Longer animations need longer tables.
      if (o.frame >= (o.kind == kDrifterA ? 16 : 24)) o.frame = 0;
    }
  }

  static void DrawPod(HostWorld& world, const HostDrifter& o) {
    const uint32_t v = static_cast<uint32_t>(o.frame);
    world.Flag(world.Sprite(10606 + v, o.x, o.y, 209), 0x02238000);
    world.Sprite(10590 + v, o.x, o.y, 209);
    const int32_t s = world.sine[o.pulse & 511];
    // The sine swings the level between 8 and 120: at 4096, 4096 * 112 >> 13 is 56, added to 64.
    // At pulse 0 the level is 64, or 0x40, which makes the flag word 0x02214000.
    const uint32_t level = static_cast<uint32_t>(64 + ((s * 112) >> 13)) & 0xFF;
    world.Flag(world.Sprite(10606 + v, o.x, o.y, 209), 0x02210000 | level << 8);
  }

  void DrawDrifter(HostWorld& world, const HostDrifter& o) const {
    struct Look {
      uint32_t body, shadow, alpha;
      const int8_t* offsets;
    };
    // Row 0 belongs to kind A and rows 1 to 3 to the variants of kind B, hence the index 1 +
    // variant below.
    const Look looks[4] = {{10894, 419, 160, offsets_a_},
                           {11014, 404, 144, offsets_b_[0]},
                           {10990, 416, 160, offsets_b_[1]},
                           {10966, 419, 160, offsets_b_[2]}};
    const bool a = o.kind == kDrifterA;
    const Look& look = looks[a ? 0 : 1 + o.variant];
    const int32_t dx = look.offsets[2 * o.frame] * kUnit, dy = look.offsets[2 * o.frame + 1] * kUnit;
    // Kind A mirrors for flip 1 alone, while kind B uses its flip as two bits, one for x and one
    // for y. The frame offset is negated along a mirrored axis, so it stays attached to the
    // picture.
    const uint32_t mirror = a ? (o.flip == 1 ? 1 : 0) : o.flip;
    const int32_t x = (a ? mirror : (o.flip & 1)) ? o.x - dx : o.x + dx;
    const int32_t y = (!a && (o.flip & 2)) ? o.y - dy : o.y + dy;
    const uint32_t body = look.body + static_cast<uint32_t>(o.frame);
    // The shadow and the raised copy go in one order below the body, 137 against 138. They share
    // its frame offset, so the three move together.
    HostSprite* shadow = world.Sprite(look.shadow, x, y, o.layer - 1);
    if (shadow) shadow->colour = 0x308070;
    world.Flag(shadow, 0x02210000 | look.alpha << 8);
    HostSprite* raised = world.Sprite(body, x + 4 * kUnit, y - 88 * kUnit, o.layer - 1);
    if (raised) raised->colour = 0;
    world.Flag(raised, a ? 0x02234000 : 0x02236000);
    // Puts the mirror value in bits 26 and 27 of the header: flip 3 gives 0x0C000000. It is added
    // with an OR after Flag has been applied, which keeps the other bits.
    if (raised) raised->header |= mirror << 26;
    HostSprite* shown = world.Sprite(body, x, y, o.layer);
    if (shown) {
      shown->colour = o.tint;
      shown->header |= mirror << 26;
    }
  }

  std::vector<HostDrifter> drifters_;
  // Left at zero, so the frame offsets are read, scaled and added but don't move the picture.
  int8_t offsets_a_[32] = {};
  int8_t offsets_b_[3][48] = {};
};

// The two-bar attacker.
struct HostTwoBar {
  // kChildren is two for each of the seven pairs in child_pairs_left. More pairs need more slots,
  // because child_slot is not checked before it indexes child_alive.
  static constexpr uint32_t kParts = 8, kSnapshots = 6, kTrail = 144, kChildren = 14;
  struct Snapshot {
    int32_t phase = 0, offset_x = 0, offset_y = 0;  // offsets in tenths
  };

  int32_t x = kTwoBarX, y = kTwoBarY, speed = 0;
  uint32_t angle = 0;
  uint32_t layer = 1;
  int32_t timer_a = 2, period_a = 2, frame_a = 0;
  int32_t timer_b = 4, period_b = 4, count_b = 15;
  int32_t timer_c = 2, period_c = 0, frame_c = 0, frame_d = 1;
  // A full bar of 0x2400 puts the low-health threshold at 0x900. Hits here change the tint and not
  // the points, so that tint isn't reached.
  int32_t hit_points = 0x2400, bar_full = 0x2400, flashes = 0, grace = 0;
  uint32_t tint = 0;
  // Set by the first update inside the area and not cleared afterwards. Attack comes after Update,
  // so it already acts in that same frame.
  bool attacking = false;
  // The second bar's attack: aimed volleys and seven pairs of children.
  int32_t volley_timer = 0, volley_period = 12, volley_shots_left = 0, volley_shots = 1, volley_shot_count = 0;
  uint32_t volley_aim = 0;
  int32_t volley_param = 0, volley_pulse = 0, volley_cycle_timer = 8, volley_cycle_period = 32;
  int32_t child_timer = 48, child_period = 12, child_pairs_left = 7, child_pair_index = 0, child_slot = 0;
  bool children_launched = false;
  // Index 0 is the newest snapshot. The draw reads only that one; the rest are history that Update
  // shifts along.
  Snapshot parts[kParts][kSnapshots];
  int32_t trail[kTrail][2] = {};
  uint32_t child_alive[kChildren] = {};
  HostNode box;
};

class HostTwoBars {
 public:
  explicit HostTwoBars(uint32_t count) : bars_(count) {
    constexpr int32_t kPhases[HostTwoBar::kParts] = {256, 284, 312, 340, 368, 376, 396, 404};
    for (HostTwoBar& b : bars_) {
      // Only the newest snapshot needs a starting phase, since the shift copies it into the older
      // ones before it advances.
      for (uint32_t k = 0; k < HostTwoBar::kParts; ++k) b.parts[k][0].phase = kPhases[k];
    }
  }
  void Run(HostWorld& world) {
    for (HostTwoBar& b : bars_) {
      // Update clears the flag, so it is set again each frame to keep the attacker permanently
      // hit.
      b.box.flags = 1;
      Update(world, b);
      Attack(world, b);
      Draw(world, b);
    }
  }

 private:
  static void Update(HostWorld& world, HostTwoBar& b) {
    const uint32_t hits = b.box.flags;
    b.box.flags = 0;
    b.tint = kNeutralTint;
    if (hits & 0xC3F) {
      // The counter is raised before its parity is tested, so the first hit tints at once and
      // every second one is neutral.
      if (++b.flashes & 1) b.tint = kHitTint;
    } else if (b.hit_points < b.bar_full / 4 && (world.frame & 0xE) == 0) {
      b.tint = kLowTint;
    }
    // While grace is still running after the decrement, the neutral tint overrides the hit. The
    // first test keeps a grace of 0 from going negative.
    if (b.grace != 0 && --b.grace != 0) b.tint = kNeutralTint;

    const uint32_t a = b.angle & 511;
    b.x += world.sine[a] * b.speed;
    b.y += world.sine[(a + 128) & 511] * b.speed;
    // Uses the attacker's own layer, where the drifters take their drift from layer 3.
    if (!world.layers.paused) b.x += world.layers.drift[b.layer];

    constexpr int32_t kSwingX[HostTwoBar::kParts] = {0, 0, 0, 0, -40, 40, 36, -36};
    constexpr int32_t kSwingY[HostTwoBar::kParts] = {44, 48, 44, 44, 40, 40, 36, 36};
    // Shifts five snapshots up by one and drops the oldest. The ranges overlap, so this must be
    // memmove and not memcpy. Index 0 keeps its value, which the loop below builds on.
    for (auto& part : b.parts)
      std::memmove(&part[1], &part[0], sizeof(HostTwoBar::Snapshot) * (HostTwoBar::kSnapshots - 1));
    for (uint32_t k = 0; k < HostTwoBar::kParts; ++k) {
      HostTwoBar::Snapshot& now = b.parts[k][0];
      // Steps 8 of 512, so a swing takes 64 frames. The sines are added to the offsets as speeds,
      // not stored as positions, so the result depends on every frame since the start.
      now.phase = (now.phase + 8) & 511;
      now.offset_x += (kSwingX[k] * world.sine[now.phase]) >> 2;
      now.offset_y += kSwingY[k] * world.sine[(now.phase + 128) & 511];
    }

    const int32_t fx = b.x + world.layers.offset[b.layer];
    // The reverse of Inside with separate margins, 0x300000 along y and 0x500000 along x. Touching
    // a limit exactly already counts as outside.
    const bool outside =
        b.y + 0x300000 <= 0 || b.y - 0x300000 >= 0x1400000 || fx + 0x500000 <= -0x280000 || fx - 0x500000 >= 0x1180000;
    if (!outside) {
      b.attacking = true;
    } else if (b.attacking && std::all_of(std::begin(b.child_alive), std::end(b.child_alive),
                                          [](uint32_t alive) { return alive == 0; })) {
      // Reached only outside the area, after an attack has begun and with no child alive. The
      // return skips the animation and the trail for that frame.
      ++world.leaving;
      return;
    }

    if (--b.timer_a < 0) {
      b.timer_a = b.period_a;
      // frame_a indexes the 14 core steps, so it has to wrap at 14. With period 2 it advances
      // every third frame.
      if (++b.frame_a == 14) b.frame_a = 0;
    }
    if (--b.timer_b < 0) {
      b.timer_b = b.period_b;
      ++b.count_b;
    }
    if (--b.timer_c < 0) {
      b.timer_c = b.period_c;
      // With period 0 these advance every frame once the first timer of 2 has run out. frame_d
      // starts one ahead and wraps at the same 8, so it leads frame_c by one picture throughout.
      if (++b.frame_c == 8) b.frame_c = 0;
      if (++b.frame_d == 8) b.frame_d = 0;
    }
    const int32_t drift = world.layers.paused ? 0 : world.layers.drift[b.layer];
    // Runs from the oldest point down, so each is copied before it is overwritten; counting up
    // would smear one point over the whole trail. Adding the drift carries old points along with
    // the layer.
    for (uint32_t i = HostTwoBar::kTrail - 1; i > 0; --i) {
      b.trail[i][0] = b.trail[i - 1][0] + drift;
      b.trail[i][1] = b.trail[i - 1][1];
    }
    b.trail[0][0] = b.x;
    b.trail[0][1] = b.y;
  }

  static void StartChild(HostWorld& world, HostTwoBar& b, uint32_t side) {
    // Side 0 starts 48 units to the left with heading 288, side 1 the same distance to the right
    // with heading 240. The slot is marked alive only if the start succeeds.
    constexpr int32_t kSign[2] = {-1, 1};
    constexpr uint32_t kHeading[2] = {288, 240};
    const HostChildStart start{kHeading[side], static_cast<uint32_t>(b.child_pair_index), side,
                               static_cast<uint32_t>(b.child_slot), &b};
    if (world.start_child(11, b.x + kSign[side] * 48 * kUnit, b.y, start)) b.child_alive[b.child_slot] = 1;
  }

  static void Attack(HostWorld& world, HostTwoBar& b) {
    if (!b.attacking) return;
    // The timer counts only while shots are left, since the first test stops the decrement.
    // Between volleys it keeps its value until the cycle below reloads it.
    if (b.volley_shots_left != 0 && --b.volley_timer < 0) {
      b.volley_timer = b.volley_period;
      const int32_t y = b.y - 4 * kUnit;
      const uint32_t aim = world.aim(b.x, y);
      // The first shot of a volley fixes the angle and later shots reuse it, though the aim is
      // still computed for each. With one shot a volley, every shot is a first one.
      if (b.volley_shots_left == b.volley_shots) b.volley_aim = aim;
      world.fire(world.bullets, {19, b.x, y, -20, b.volley_aim, 4, 46});
      b.volley_param = std::min(b.volley_param + 4, 30);
      ++b.volley_shot_count;
      --b.volley_shots_left;
    }
    // The first pair starts in the 49th call, the others 13 calls apart, so the seventh comes in
    // call 127. The slot rises after each child and the pair index after both: pair 2 fills slots
    // 4 and 5.
    if (b.child_pairs_left != 0 && --b.child_timer < 0) {
      b.child_timer = b.child_period;
      StartChild(world, b, 0);
      ++b.child_slot;
      StartChild(world, b, 1);
      ++b.child_pair_index;
      --b.child_pairs_left;
      ++b.child_slot;
      if (b.child_pairs_left <= 0) b.children_launched = true;
    }
    // Volleys begin once three of the seven pairs are out. This block follows the volley block, so
    // shots loaded here are first counted down in the next call, and with a timer of 8 the shot
    // comes nine calls later.
    if (b.child_pairs_left < 5) {
      b.volley_pulse = 0;
      if (--b.volley_cycle_timer < 0) {
        b.volley_pulse = 1;
        // The period is loaded before it is shortened, so the waits run 32, 29, 26, 23, 20, 17 and
        // then stay at 16.
        b.volley_cycle_timer = b.volley_cycle_period;
        b.volley_cycle_period = std::max(b.volley_cycle_period - 3, 16);
        b.volley_timer = 8;
        b.volley_param = -4;
        b.volley_shots_left = b.volley_shots;
      }
    }
  }

  static void Draw(HostWorld& world, const HostTwoBar& b) {
    constexpr int32_t kOrder = 120;
    const TwoBarTables& t = kTwoBarTables;
    // The offsets are kept in tenths, so the division by 10 gives the distance to draw, truncated
    // toward zero.
    const auto part_x = [&](uint32_t k) { return b.parts[k][0].offset_x / 10; };
    const auto part_y = [&](uint32_t k) { return b.parts[k][0].offset_y / 10; };
    // Draws one part relative to the attacker, with the shared tint and one common order. The
    // mirrored form sets bit 26 of the header, the low bit of the drifters' mirror value.
    const auto piece = [&](uint32_t id, int32_t dx, int32_t dy, bool mirrored = false) {
      HostSprite* s = world.Sprite(id, b.x + dx, b.y + dy, kOrder);
      if (!s) return;
      s->colour = b.tint;
      if (mirrored) s->header |= 1u << 26;
    };
    // Goes through world.Sprite directly, because it lies one order below the parts and doesn't
    // take the hit tint.
    world.Flag(world.Sprite(15803, b.x + 24 * kUnit, b.y - 96 * kUnit, kOrder - 1), 0x02060000);
    // The frame selects a step, and the step selects both the picture and its offset pair. At
    // frame_a = 9 the step is 1, so picture 14303 is drawn 2 units right and 7 - 28 = -21 units
    // down, plus the swing.
    const int32_t v = t.core_steps[b.frame_a];
    piece(14302 + static_cast<uint32_t>(v), t.core_offsets[2 * v] * kUnit,
          (t.core_offsets[2 * v + 1] - 28) * kUnit + part_y(3));
    piece(14416, -16 * kUnit + part_x(6), -28 * kUnit + part_y(6));
    piece(14417, 16 * kUnit + part_x(7), -28 * kUnit + part_y(7));
    piece(14418, -48 * kUnit + part_x(4), -4 * kUnit + part_y(4));
    piece(14419, 48 * kUnit + part_x(5), -4 * kUnit + part_y(5));
    const int32_t fc = 2 * b.frame_c, fd = 2 * b.frame_d;
    piece(14421 + static_cast<uint32_t>(b.frame_c), (t.centre_offsets[fc] - 4) * kUnit,
          (t.centre_offsets[fc + 1] + 16) * kUnit + part_y(0));
    // The mirrored twin of the piece above: 4 minus the offset is the negated x, and frame_d puts
    // it one picture ahead. Both follow the swing of part 0.
    piece(14421 + static_cast<uint32_t>(b.frame_d), (4 - t.centre_offsets[fd]) * kUnit,
          (t.centre_offsets[fd + 1] + 16) * kUnit + part_y(0), true);
    piece(14415, 0, part_y(0));
    piece(14420, 0, -8 * kUnit + part_y(2));
    piece(14414, 0, 4 * kUnit + part_y(1));
  }

  std::vector<HostTwoBar> bars_;
};

class HostFrame {
 public:
  explicit HostFrame(const Mix& mix) : targets_(mix.targets), drifters_(mix.drifters), two_bars_(mix.two_bars) {
    world_.drawn.reserve(kSpriteEntries);
  }
  void Run() {
    // Hides the values of the five pointers from the optimiser, so each neighbour routine costs a
    // real indirect call, as on the guest side.
    benchmark::DoNotOptimize(world_.draw);
    benchmark::DoNotOptimize(world_.scroll);
    benchmark::DoNotOptimize(world_.aim);
    benchmark::DoNotOptimize(world_.fire);
    benchmark::DoNotOptimize(world_.start_child);
    // Both lists are emptied each frame, so a comparison or a count covers one frame. Clearing
    // keeps their capacity, which avoids new allocations.
    world_.drawn.clear();
    world_.bullets.clear();
    // The same order as the guest's object table. Sprites are appended as they are drawn, so
    // another order would change the recorded list.
    targets_.Run(world_);
    drifters_.Run(world_);
    two_bars_.Run(world_);
  }
  size_t Drawn() const { return world_.drawn.size(); }
  size_t Leaving() const { return world_.leaving; }
  const std::vector<DrawnSprite>& DrawnSprites() const { return world_.drawn; }
  const std::vector<FiredBullet>& Bullets() const { return world_.bullets; }

 private:
  HostWorld world_;
  HostTargets targets_;
  HostDrifters drifters_;
  HostTwoBars two_bars_;
};

// --- the runs --------------------------------------------------------------

// One guest space at a time: the frames of the mix in force, made anew when
// a benchmark of another mix starts. The first frames of both sides are
// compared once per mix.
struct Frames {
  std::unique_ptr<GuestFrame> guest;
  std::unique_ptr<HostFrame> host;
  Mix mix{};
  bool same = false;
};

// Enough frames for the attacker to start all its children and fire.
constexpr int kComparedFrames = 160;
Frames& FramesOf(const Mix& mix) {
  static Frames frames;
  // A second benchmark of the same mix reuses the pair and the result of its comparison. The
  // frames then carry on from where the earlier runs left them.
  if (frames.guest && frames.mix == mix) return frames;
  // The old guest must go first. Assigning the new one directly would build it while the old space
  // still exists, with both sharing the file-wide addresses and lists.
  frames.guest.reset();
  frames.guest = std::make_unique<GuestFrame>(mix);
  frames.host = std::make_unique<HostFrame>(mix);
  frames.mix = mix;
  frames.same = true;
  // Stops at the first difference and leaves same false. The attacker's shots fall in calls 92,
  // 125 and 155 and its last pair in call 127, so 160 frames cover three bullets and all the
  // children.
  for (int frame = 0; frame < kComparedFrames && frames.same; ++frame) {
    frames.guest->Run();
    frames.host->Run();
    // Two empty lists would compare equal, so a guest that draws nothing is counted as a
    // difference.
    frames.same = !g_guest_drawn.empty() && SameSprites(g_guest_drawn, frames.host->DrawnSprites()) &&
                  g_guest_bullets == frames.host->Bullets();
  }
  return frames;
}

void BM_GuestObjects(benchmark::State& state, Mix mix) {
  // Building and comparing the frames happens before the loop over state, so it isn't part of the
  // measured time.
  Frames& frames = FramesOf(mix);
  if (!frames.same) {
    // SkipWithError only marks the run as failed and doesn't leave the function, so the return is
    // needed to keep the loop from running.
    state.SkipWithError("the guest frame and the host frame differ");
    return;
  }
  for (auto _ : state) {
    frames.guest->Run();
    benchmark::DoNotOptimize(frames.guest->Drawn());
  }
  // Counts one item an object, 128 an iteration in these mixes, so the rates of the mixes can be
  // compared.
  state.SetItemsProcessed(state.iterations() * mix.Objects());
}
void BM_HostObjects(benchmark::State& state, Mix mix) {
  Frames& frames = FramesOf(mix);
  if (!frames.same) {
    state.SkipWithError("the guest frame and the host frame differ");
    return;
  }
  for (auto _ : state) {
    frames.host->Run();
    benchmark::DoNotOptimize(frames.host->Drawn());
    benchmark::DoNotOptimize(frames.host->Leaving());
    // Makes the writes into the host structures count as observed, which the two counts alone
    // would not do.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * mix.Objects());
}

// The name is turned into text to match what BENCHMARK_CAPTURE registers, such as
// BM_GuestObjects/drifters. The argument what has to be a string literal, since it is joined to
// its neighbours by the preprocessor.
#define ORVANE_OBJECTS_BENCH(name, mix, what)                                                         \
  BENCHMARK_CAPTURE(BM_GuestObjects, name, mix);                                                      \
  BENCHMARK_CAPTURE(BM_HostObjects, name, mix);                                                       \
  ORVANE_BENCH_RATIO("one frame of " what ", guest code against host code", "BM_GuestObjects/" #name, \
                     "BM_HostObjects/" #name, 3.0)

// Each use registers the guest and host runs of one mix next to each other, so in registration
// order the frames are built and compared once for the pair. Interleaving the mixes would rebuild
// them at every change.
ORVANE_OBJECTS_BENCH(layer_targets, kTargetsAlone, "128 shootable layer targets");
ORVANE_OBJECTS_BENCH(drifters, kDriftersAlone, "128 drifting objects");
ORVANE_OBJECTS_BENCH(stage_mix, kStageMix, "80 layer targets, 47 drifters and a two-bar attacker");

}  // namespace
}  // namespace orvane::module
