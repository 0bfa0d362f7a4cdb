// The twin child classes: two small tumbling enemies of a parent that ends
// them through a signal word in its work area. The thrown child flies out
// along its spawn angle and is pulled back past its origin; the rising one
// climbs from below the field, faster and faster. Both flash while hit and
// end shot down, by the parent's signal, by a player's end signal, or
// silently once they have been in the field and left it.
//
// Also here: what the small parent-linked classes share (class_children.h).
#include <array>
#include <cstddef>
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_children.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {

// ---- shared by the parent-linked classes --------------------------------------

gp<HitEntry> TakeClassHitEntry(GuestContext& c, gp<ObjectRecord> object, std::span<const ClassBox> boxes,
                               uint32_t group, uint32_t handler, uint32_t enabled, uint32_t position) {
  // One shape is asked for per box. When no entry can be had the object is enlisted to leave here
  // and the null entry handed back, so a caller has only to test the result and return.
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, static_cast<uint32_t>(boxes.size()), group));
  if (!entry) {
    c.Call(sym::EnlistObject, object);
    return entry;
  }
  entry->context = object.address();
  entry->handler = handler;
  entry->enabled = enabled;
  // The boxes go into the shape list in table order, and callers rely on it: the pulsing part
  // resizes its first box through first_shape and its second through next.
  gp<HitShape> shape(entry->first_shape);
  for (const ClassBox& box : boxes) {
    if (!shape) break;
    HitShapeParams& p = shape->params;
    p.flags = box.flags;
    p.extent_right = box.extent;
    p.extent_left = box.extent;
    p.extent_down = box.extent;
    p.extent_up = box.extent;
    // Every box gets the same address, that of the owner's x, y pair. The boxes so follow the
    // owner without being moved themselves, and the pair must stay where it is for as long as the
    // entry is in use.
    p.position = position;
    p.copy_word = box.class_word;
    shape = gp<HitShape>(shape->next);
  }
  return entry;
}

// Only x is taken to the screen, by adding the offset of the object's scroll layer; y is compared
// as it stands. The bounds are 16.16 and lie outside the field themselves: at x 300.0 a layer
// offset of 11.0 gives 311.0, inside, and one of 12.0 gives 312.0, outside.
bool InsideEnemyField(const GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  constexpr int32_t kTop = -32 * 0x10000, kBottom = 352 * 0x10000;
  constexpr int32_t kLeft = -72 * 0x10000, kRight = 312 * 0x10000;
  const int32_t sx = AddWrap(x, GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(LayerIndex(object))).get());
  return kTop < y && y < kBottom && kLeft < sx && sx < kRight;
}

DefeatRequest ParentEndWords(uint32_t parent_record, uint32_t parent_work, ChildEndOf which) {
  // A child reads its parent's work area every frame: only while the parent
  // record still owns that work area is it the parent's.
  if (LiveParentWork(parent_record, parent_work) == 0) {
    // The other words stay zero, so a caller must look at the kind before it uses any hitter word.
    // Kill tests for this very kind and then makes no link.
    DefeatRequest gone{};
    gone.kind = kPhaseTimedOut;
    return gone;
  }
  // The member pointer picks the thrown or the rising children's request, so one parent can end
  // the two classes separately. The caller gets a copy.
  return (*gp<ChildEndWords>(parent_work)).*which;
}

void LinkChildEndMover(GuestContext& c, gp<ObjectRecord> object, uint32_t mover, const DefeatRequest& end, int32_t x,
                       int32_t y, uint32_t effect) {
  LinkParticleToTarget(c, mover, object->class_word.get(), end.hitter_word_20.get(), end.hitter.get(),
                       end.hitter_word_164.get(), end.hitter_word_176.get());
  // The link is made in either case; the effect at the child's place is added only when
  // hitter_word_20 is 0. Its place and number go into the creation words before the call.
  if (end.hitter_word_20 != 0) return;
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  spawn.kind = 0;
  spawn.number = effect;
  c.Call(sym::SpawnEffect, 0u, effect, 0u);
}

namespace twin_children {
namespace {

// ---- work areas ---------------------------------------------------------------

// The words at the head of both children's work areas.
struct TwinWorkHead {
  be<uint32_t> parent_work;
  // Both are 16.16. The hit shapes hold the address of x, so y has to stay directly behind it.
  be<int32_t> x, y;  // the hit boxes follow this pair
  be<uint32_t> unread_12;
  be<uint32_t> mirror;   // 0 .. 3: bit 0 mirrors x, bit 1 y
  be<uint32_t> variant;  // 0 .. 3
  uint8_t unused_24[4];
  be<uint32_t> unread_28;
  uint8_t unused_32[20];
  be<uint32_t> unread_52;
  uint8_t unused_56[4];
  be<uint32_t> unread_60;
  uint8_t unused_64[8];
};
XRT_CHECK_OFFSET(TwinWorkHead, unread_28, 28);
XRT_CHECK_OFFSET(TwinWorkHead, unread_52, 52);
// Both work areas go on at offset 72, directly behind this head. A new word here has to come out
// of an unused stretch, or all the fields after it would move.
XRT_CHECK_SIZE(TwinWorkHead, 72);

// The thrown child.
struct ThrownWork {
  TwinWorkHead head;
  // The drift keeps the speed and angle it got at set-up, while the pull grows from 0 by one at
  // each speed tick. The path bends back as the second outgrows the first.
  be<int32_t> drift_speed;
  be<uint32_t> drift_angle;
  be<int32_t> pull_speed;
  be<uint32_t> pull_angle;
  be<int32_t> end_speed;
  be<uint32_t> unread_92;
  be<uint32_t> end_angle;  // never set
  uint8_t unused_100[12];
  be<uint32_t> unread_112;
  uint8_t unused_116[4];
  be<int32_t> frame_timer, frame_reload;
  be<uint32_t> frame;  // 0 .. 23
  be<int32_t> hit_points;
  be<uint32_t> object;
  be<uint32_t> parent_object;
  uint8_t unused_144[4];
  be<uint32_t> colour;
  be<uint32_t> hit_count;
  // Becomes 1 the first time the child is inside the field and is not cleared again by the class;
  // until then being outside does not end the child.
  be<uint32_t> visited;
  be<uint32_t> layer;  // never set
  be<int32_t> tick_timer, tick_reload;
  uint8_t unused_172[8];
  be<uint32_t> entry;

  static constexpr uint32_t kSize = 184;
  static constexpr ChildEndOf kEnd = &ChildEndWords::thrown_end;
  // Kill reads the end mover's speed and angle through these two, so that it can be written once
  // for both classes. Here the speed is one drawn at set-up, independent of drift and pull.
  int32_t mover_speed() const { return end_speed; }
  uint32_t mover_angle() const { return end_angle; }
};
XRT_CHECK_OFFSET(ThrownWork, drift_speed, 72);
XRT_CHECK_OFFSET(ThrownWork, end_angle, 96);
XRT_CHECK_OFFSET(ThrownWork, unread_112, 112);
XRT_CHECK_OFFSET(ThrownWork, frame_timer, 120);
XRT_CHECK_OFFSET(ThrownWork, hit_points, 132);
XRT_CHECK_OFFSET(ThrownWork, colour, 148);
XRT_CHECK_OFFSET(ThrownWork, tick_timer, 164);
XRT_CHECK_OFFSET(ThrownWork, entry, 180);
XRT_CHECK_SIZE(ThrownWork, ThrownWork::kSize);

// The rising child.
struct RisingWork {
  TwinWorkHead head;
  be<int32_t> speed;
  be<uint32_t> unread_76;
  be<uint32_t> heading;
  be<int32_t> heading_offset;  // eased one step toward 0 at each speed tick
  uint8_t unused_88[4];
  be<uint32_t> unread_92;
  be<uint32_t> unread_96;
  uint8_t unused_100[4];
  be<int32_t> frame_timer, frame_reload;
  be<uint32_t> frame;
  be<int32_t> hit_points;
  be<uint32_t> object;
  be<uint32_t> parent_object;
  uint8_t unused_128[4];
  be<uint32_t> colour;
  be<uint32_t> hit_count;
  be<uint32_t> visited;
  be<uint32_t> layer;
  be<uint32_t> unread_148;
  be<int32_t> tick_timer, tick_reload;
  uint8_t unused_160[8];
  be<uint32_t> entry;

  static constexpr uint32_t kSize = 172;
  static constexpr ChildEndOf kEnd = &ChildEndWords::rising_end;
  // The end mover takes over the speed the child has climbed to by then, along the plain heading
  // without heading_offset.
  int32_t mover_speed() const { return speed; }
  uint32_t mover_angle() const { return heading; }
};
XRT_CHECK_OFFSET(RisingWork, speed, 72);
XRT_CHECK_OFFSET(RisingWork, heading_offset, 84);
XRT_CHECK_OFFSET(RisingWork, unread_96, 96);
XRT_CHECK_OFFSET(RisingWork, frame_timer, 104);
XRT_CHECK_OFFSET(RisingWork, hit_points, 116);
XRT_CHECK_OFFSET(RisingWork, colour, 132);
XRT_CHECK_OFFSET(RisingWork, unread_148, 148);
XRT_CHECK_OFFSET(RisingWork, entry, 168);
XRT_CHECK_SIZE(RisingWork, RisingWork::kSize);

// ---- constants ------------------------------------------------------------------

constexpr int32_t kDepth = 130;
constexpr uint32_t kHitGroup = 0;
constexpr int32_t kHitPoints = 128;
// This is also the distance between the body strips below (10894, 10918, 10942, 10966) and between
// the variants' offset tables, so it cannot be changed without them.
constexpr uint32_t kFrames = 24;
constexpr int32_t kRisingStartY = 400 * 0x10000;
constexpr uint32_t kNeutral = 0x00808080, kFlash = 0x00C0C000;
constexpr uint32_t kFlashingHits = 0xC3F;
constexpr ClassBox kOuterBox{0, 32, 0};

// The four variants' first body sprites, by variant.
constexpr std::array<uint32_t, 4> kBodyStrips = {10966, 10894, 10918, 10942};
constexpr uint32_t kGlowSprite = 419;
constexpr uint32_t kGlowPattern = 0x0221A000;
constexpr uint32_t kGlowColour = 0x00308070;
constexpr uint32_t kDimmedBody = 0x00707070;
constexpr uint32_t kEndMoverKind = 1;

template <typename Work>
gp<Work> WorkOf(gp<ObjectRecord> object) {
  return gp<Work>(object->work_address);
}

// ---- per-class steps --------------------------------------------------------------

struct Thrown {
  using Work = ThrownWork;
  // The routine templates take their work area type and symbols from here. Where the two classes
  // differ in behaviour, the overloads of Move, SetUpMotion, Boxes, SetUpLast and MarkUnread are
  // chosen by the work type.
  static constexpr CodeSymbol kInit = sym::UnitGInit, kUpdate = sym::UnitGUpdate, kDraw = sym::UnitGDraw,
                              kRelease = sym::UnitGRelease, kHit = sym::UnitGHit;
};
struct Rising {
  using Work = RisingWork;
  static constexpr CodeSymbol kInit = sym::UnitHInit, kUpdate = sym::UnitHUpdate, kDraw = sym::UnitHDraw,
                              kRelease = sym::UnitHRelease, kHit = sym::UnitHHit;
};

// A pause holds back only the stage's scrolling; the child's own motion in Move does not depend on
// it.
void Scroll(const GuestContext& c, be<int32_t>& x, uint32_t layer) {
  if (!ModulePaused(c)) x = AddWrap(x, GameBlock::Current(c).layer_step(layer).get());
}

// A full turn is 512 steps, so adding 128 turns the sine into the cosine. Angle 0 leads toward
// larger y, down the field, and angle 256 straight up.
void Advance(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, uint32_t angle, int32_t speed) {
  x = AddWrap(x, MulWrap(Sine(c, angle), speed));
  y = AddWrap(y, MulWrap(Sine(c, angle + 128), speed));
}

// The speed tick and the move of the frame: the thrown child drifts, scrolls
// and is pulled; the rising one climbs along its heading and scrolls.
void Move(const GuestContext& c, ThrownWork& w, bool tick) {
  // The speed is raised before the move, so a tick already counts in its own frame.
  if (tick) w.pull_speed = AddWrap(w.pull_speed, 1);
  Advance(c, w.head.x, w.head.y, w.drift_angle, w.drift_speed);
  Scroll(c, w.head.x, w.layer);
  Advance(c, w.head.x, w.head.y, w.pull_angle, w.pull_speed);
}

void Move(const GuestContext& c, RisingWork& w, bool tick) {
  if (tick) {
    w.speed = AddWrap(w.speed, 1);
    // The two tests cannot undo each other: 1 goes to 0 and the second test then fails, and -1
    // goes to 0 as well.
    if (w.heading_offset > 0) w.heading_offset = w.heading_offset - 1;
    if (w.heading_offset < 0) w.heading_offset = w.heading_offset + 1;
  }
  // A negative offset wraps in the cast, and the unsigned sum comes out right again: heading 250
  // with offset -3 gives 247.
  Advance(c, w.head.x, w.head.y, w.heading.get() + static_cast<uint32_t>(w.heading_offset.get()), w.speed);
  Scroll(c, w.head.x, w.layer);
}

// The thrown child's pull: the spawn angle turned half round, bent by a
// quarter of a half turn toward the nearer side.
uint32_t PullAngle(uint32_t spawn_angle) {
  const uint32_t a = spawn_angle + 256;
  // A spawn angle of 0 gives a = 256 and a pull of 192; 300 gives 556, which masks to 44, and so a
  // pull of 620. The result is left unmasked, 620 being the same direction as 108.
  return (a & kAngleMask) < 256 ? a + 64 : a - 64;
}

// The set-up's random draws and spawn words; the draws are in the order
// the game makes them.
void SetUpMotion(GuestContext& c, gp<ObjectRecord> object, ThrownWork& w) {
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  w.drift_speed = static_cast<int32_t>(SpawnParameter(object, 5).get());
  const uint32_t angle = SpawnParameter(object, 4);
  // The draw spreads the drift by up to 16 steps to either side. A draw of 3 gives 2 * (3 - 8) =
  // -10, which wraps as unsigned and still turns the angle back by 10.
  w.drift_angle = angle + 2 * (ClassRandom(c, 16) - 8);
  w.pull_speed = 0;
  w.pull_angle = PullAngle(angle);
  // The first speed tick comes after 2 or 3 updates, the later ones every 1 or 2, fixed per child.
  // Thrown children of one parent therefore turn back at different rates.
  w.tick_timer = static_cast<int32_t>(ClassRandom(c, 1) + 2);
  w.tick_reload = static_cast<int32_t>(ClassRandom(c, 1) + 1);
  w.end_speed = static_cast<int32_t>(ClassRandom(c, 12) + 10);
  // The class's routines do not read these two words again, but the draws have to stay: without
  // them the mirror and variant drawn later would come out differently.
  w.head.unread_12 = ClassRandom(c, 14) + 32;
  w.head.unread_28 = w.end_angle.get() + ClassRandom(c, 16) - 8;
}

void SetUpMotion(GuestContext& c, gp<ObjectRecord> object, RisingWork& w) {
  const int32_t x = object->x.get();
  // This gives even headings from 240 to 272, around the 256 that leads straight up, so the child
  // climbs with a lean of at most 16 steps.
  w.heading = 2 * (120 + ClassRandom(c, 16));
  w.head.y = kRisingStartY;
  // The first speed tick comes after 3 to 6 updates, the later ones every 2 or 3.
  w.tick_timer = static_cast<int32_t>(ClassRandom(c, 3) + 3);
  w.tick_reload = static_cast<int32_t>(ClassRandom(c, 1) + 2);
  // It starts at its spawn x on the screen, whatever the first scroll
  // layer's offset.
  w.head.x = SubWrap(x, GameBlock::Current(c).layer_x_offset(1).get());
  w.heading_offset = 0;
  w.speed = static_cast<int32_t>(ClassRandom(c, 12) + 10);
  w.head.unread_12 = ClassRandom(c, 14) + 32;
  w.head.unread_28 = w.heading.get() + ClassRandom(c, 16) - 8;
}

// The span looks into the caller's array, which therefore has to outlive the call that takes the
// hit entry.
std::span<const ClassBox> Boxes(const ThrownWork&, std::array<ClassBox, 2>& boxes) {
  boxes = {ClassBox{1, Build().twin_child_boxes.thrown_inner_extent, 1}, kOuterBox};
  return boxes;
}

std::span<const ClassBox> Boxes(const RisingWork&, std::array<ClassBox, 2>& boxes) {
  const TwinChildBoxes& own = Build().twin_child_boxes;
  boxes = {ClassBox{1, own.rising_inner_extent, 1}, kOuterBox};
  // The build decides whether the rising child has the outer box: a count of 1 leaves it off. The
  // count must not exceed 2, the size of the array.
  return std::span<const ClassBox>(boxes).first(own.rising_boxes);
}

// These draws follow the taking of the hit entry, so a child that got none leaves without making
// them.
void SetUpLast(GuestContext& c, ThrownWork& w) {
  w.unread_112 = ClassRandom(c, 32) - 16;
  w.head.mirror = ClassRandom(c, 3);
  w.head.variant = ClassRandom(c, 3);
}

void SetUpLast(GuestContext& c, RisingWork& w) {
  w.unread_96 = ClassRandom(c, 32) + 112;
  w.head.mirror = ClassRandom(c, 3);
  w.head.variant = ClassRandom(c, 3);
  w.unread_148 = GameBlock::Current(c)->mode.get();
}

void MarkUnread(ThrownWork& w) { w.unread_92 = 8; }
void MarkUnread(RisingWork& w) {
  w.unread_76 = 8;
  // SetUpMotion must have run before, since it fills unread_12 with 32 to 46; only the highest
  // draw sets this word to 1.
  w.unread_92 = w.head.unread_12 == 46 ? 1 : 0;
}

// ---- routines ------------------------------------------------------------------

// The end: a mover at the child's place flying along the child's end
// heading and, when the parent's signal asks for it, linked to the parent's
// killer with the end effect.
template <typename Work>
void Kill(GuestContext& c, uint32_t work, uint32_t link) {
  // The work area alone is enough here, because Init stored the object's address in it.
  const Work& w = *gp<Work>(work);
  const gp<ObjectRecord> object(w.object);
  const int32_t d = BaseDrawOrder(object);
  CreationWords& spawn = Creation(c);
  spawn.x = w.head.x.get();
  spawn.y = w.head.y.get();
  spawn.kind = kEndMoverKind;
  spawn.number = static_cast<uint32_t>(d + 1);
  const gp<DelayedEffectRecord> mover(c.Call<uint32_t>(sym::SpawnDelayedEffect, kEndMoverKind, d + 1));
  // The child ends even when no mover could be had. The velocity is split into x and y just as
  // Advance does it, from the speed and angle the work area supplies.
  if (mover) {
    const uint32_t angle = w.mover_angle();
    const int32_t speed = w.mover_speed();
    mover->angle1 = angle;
    mover->speed1 = speed;
    mover->vy1 = MulWrap(speed, Sine(c, angle + 128));
    mover->vx1 = MulWrap(speed, Sine(c, angle));
  }
  // Only the parent's signal passes 1. A child that was shot down or ended by a player's signal
  // leaves its mover unlinked.
  if (link != 1) return;
  const DefeatRequest end = ParentEndWords(w.parent_object, w.head.parent_work, Work::kEnd);
  // The words are read afresh from the parent, and with the parent gone there is no hitter to link
  // to.
  if (end.kind == kPhaseTimedOut) return;
  LinkChildEndMover(c, object, mover.address(), end, w.head.x, w.head.y, Build().end_effect_value);
}

// Kill comes first because it needs the child's place and heading from the work area. The entry is
// only switched off here, so that no further hit arrives; Release is what retires it.
template <typename Work>
void EndAndLeave(GuestContext& c, gp<ObjectRecord> object, uint32_t work, uint32_t link) {
  Kill<Work>(c, work, link);
  gp<HitEntry>(gp<Work>(work)->entry)->enabled = 0;
  c.Call(sym::EnlistObject, object);
}

template <typename Class>
void Init(GuestContext& c, gp<ObjectRecord> object) {
  using Work = typename Class::Work;
  const gp<Work> work(TakeWorkOrLeave(c, object, Work::kSize, Class::kInit));
  if (!work) return;
  Work& w = *work;
  w.object = object.address();
  object->draw_order = kDepth;

  w.head.parent_work = SpawnParameter(object, 3).get();
  // A child spawned without a parent work area has no parent record.
  w.parent_object = w.head.parent_work != 0 ? gp<ChildEndWords>(w.head.parent_work)->object.get() : 0;
  // The position has to be set before the hit entry is taken: the entry is enabled from the start
  // and its boxes read x and y by address.
  SetUpMotion(c, object, w);

  std::array<ClassBox, 2> boxes;
  const gp<HitEntry> entry = TakeClassHitEntry(c, object, Boxes(w, boxes), kHitGroup, c.Address(Class::kHit), 1,
                                               work.address() + offsetof(Work, head) + offsetof(TwinWorkHead, x));
  // TakeClassHitEntry has already enlisted the object, and with the class routines not yet set,
  // Release does not run on a work area without an entry.
  if (!entry) return;
  w.entry = entry.address();

  w.hit_points = kHitPoints;
  w.head.unread_52 = 8;
  w.head.unread_60 = 384;
  w.frame_timer = 1;
  w.frame_reload = 1;
  MarkUnread(w);
  w.head.mirror = 0;
  SetUpLast(c, w);

  // Set last, so that update, drawing and release find a completely filled work area.
  SetClassRoutines(c, object, Class::kUpdate, Class::kDraw, Class::kRelease);
}

template <typename Class>
void Update(GuestContext& c, gp<ObjectRecord> object) {
  using Work = typename Class::Work;
  const gp<Work> work = WorkOf<Work>(object);
  Work& w = *work;

  // The parent is asked before the players, so that when both signals fall in one frame the end
  // mover still gets its link.
  if (ParentEndWords(w.parent_object, w.head.parent_work, Work::kEnd).kind != 0) {
    EndAndLeave<Work>(c, object, work.address(), 1);
    return;
  }
  const GameBlock game = GameBlock::Current(c);
  if (game.player(0)->end_signal != 0 || game.player(1)->end_signal != 0) {
    EndAndLeave<Work>(c, object, work.address(), 0);
    return;
  }

  w.colour = kNeutral;
  if ((TakeHitContactFlags(gp<HitEntry>(w.entry)) & kFlashingHits) != 0) {
    w.hit_count = w.hit_count + 1;
    // Every odd hit count flashes: under hits in three successive updates the child shows flash,
    // neutral, flash, a flicker instead of a steady colour.
    if ((w.hit_count & 1) != 0) w.colour = kFlash;
  }

  w.tick_timer = SubWrap(w.tick_timer, 1);
  // The timer fires on reaching 0, so a reload of 2 means a tick at every second update.
  const bool tick = w.tick_timer <= 0;
  if (tick) w.tick_timer = w.tick_reload.get();
  Move(c, w, tick);

  // Tested after the move. A rising child starts at y 400.0, below the field's lower bound of
  // 352.0, and would be removed in its first update if it did not have to be visited first.
  // Leaving this way skips Kill, so no mover appears.
  if (InsideEnemyField(c, object, w.head.x, w.head.y)) {
    w.visited = 1;
  } else if (w.visited != 0) {
    gp<HitEntry>(w.entry)->enabled = 0;
    c.Call(sym::EnlistObject, object);
    return;
  }

  w.frame_timer = SubWrap(w.frame_timer, 1);
  // Unlike the speed tick this waits for a value below 0: from 1 the timer goes to 0, then to -1,
  // so with a reload of 1 each frame lasts two updates and the cycle of 24 takes 48.
  if (w.frame_timer < 0) {
    w.frame_timer = w.frame_reload.get();
    w.frame = w.frame + 1 >= kFrames ? 0 : w.frame + 1;
  }
}

template <typename Class>
void Draw(GuestContext& c, gp<ObjectRecord> object) {
  const typename Class::Work& w = *WorkOf<typename Class::Work>(object);
  const int32_t d = BaseDrawOrder(object);
  // The mask keeps the variant within the four strips and offset tables.
  const uint32_t variant = w.head.variant & 3;
  const uint32_t frame = w.frame;
  // One table of 24 offset pairs per variant, the four back to back.
  const PixelOffset offset = OffsetPairAt(c, sym::TwinChildFrameOffsets, variant * kFrames + frame);
  const uint32_t mirror = w.head.mirror;
  // A mirrored sprite needs its offset mirrored too: an offset of -12 becomes 12, which keeps the
  // picture centred on the child's position and its hit boxes.
  const int32_t x = AddWrap(w.head.x, (mirror & 1) != 0 ? SubWrap(0, offset.dx) : offset.dx);
  const int32_t y = AddWrap(w.head.y, (mirror & 2) != 0 ? SubWrap(0, offset.dy) : offset.dy);

  FlagSprite(c, DrawSprite(c, kGlowSprite, x, y, static_cast<uint32_t>(d - 1)), kGlowPattern, kGlowColour);

  // The build's shift is applied to the strip's first sprite and the frame added afterwards:
  // variant 1 at frame 5 is 10894, shifted, plus 5.
  const uint32_t body = ShiftOwnSprite(kBodyStrips[variant], Build().sprite_id_shift) + frame;
  if (const gp<SpriteCommand> s = DrawSprite(c, body, x, y, static_cast<uint32_t>(d)); s) {
    // The same two mirror bits that turned the offsets go into the header's top bits, so picture
    // and offset always agree.
    s->header = s->header.get() | mirror << kTopBitsShift;
    // The neutral tint is only a marker here and is drawn as the darker body colour; a flash goes
    // through unchanged.
    s->colour = w.colour == kNeutral ? kDimmedBody : w.colour.get();
  }
}

template <typename Class>
uint32_t Hit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ObjectRecord> object) {
  using Work = typename Class::Work;
  const gp<Work> work = WorkOf<Work>(object);
  Work& w = *work;
  // A child already at 0 or below ignores further hits, so a second hit cannot end it twice. With
  // damage 50 the 128 points go to 78, 28 and -22, and the third hit ends it. The box is not
  // looked at, unlike in UnitEHit.
  if (w.hit_points <= 0) return 1;
  w.hit_points = SubWrap(w.hit_points, hit->damage);
  if (w.hit_points > 0) return 1;
  EndAndLeave<Work>(c, object, work.address(), 0);
  return 0;
}

template <typename Class>
void Release(GuestContext& c, gp<ObjectRecord> object) {
  // With the removal queue full the entry is switched off all the same, so
  // that no hit reaches the freed work area.
  RetireHitEntry(c, gp<HitEntry>(WorkOf<typename Class::Work>(object)->entry));
}

}  // namespace
}  // namespace twin_children

XRT_GUEST_ROUTINE(sym::UnitGInit, twin_children::Init<twin_children::Thrown>);
XRT_GUEST_ROUTINE(sym::UnitGUpdate, twin_children::Update<twin_children::Thrown>);
XRT_GUEST_ROUTINE(sym::UnitGDraw, twin_children::Draw<twin_children::Thrown>);
XRT_GUEST_ROUTINE(sym::UnitGRelease, twin_children::Release<twin_children::Thrown>);
XRT_GUEST_ROUTINE(sym::UnitGHit, twin_children::Hit<twin_children::Thrown>);
// Kill is registered per work area type, not per class, and as a routine takes the work area's
// address and the link word instead of the object.
XRT_GUEST_ROUTINE(sym::UnitGKill, twin_children::Kill<twin_children::ThrownWork>);
XRT_GUEST_ROUTINE(sym::UnitHInit, twin_children::Init<twin_children::Rising>);
XRT_GUEST_ROUTINE(sym::UnitHUpdate, twin_children::Update<twin_children::Rising>);
XRT_GUEST_ROUTINE(sym::UnitHDraw, twin_children::Draw<twin_children::Rising>);
XRT_GUEST_ROUTINE(sym::UnitHRelease, twin_children::Release<twin_children::Rising>);
XRT_GUEST_ROUTINE(sym::UnitHHit, twin_children::Hit<twin_children::Rising>);
XRT_GUEST_ROUTINE(sym::UnitHKill, twin_children::Kill<twin_children::RisingWork>);

}  // namespace orvane::module
