// Object type 1a-2: a small firing child of the twenty-one-part body. It
// flies straight along its spawn angle, fires symmetric pairs of bullets in
// the pattern of the game's mode, and passes every hit on its one cell to
// the parent's damage; it bursts when the parent's phase ends.
#include <cstddef>

#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/type_1a1_draw.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

struct Type1a2Work {
  be<uint32_t> parent;  // the parent's work area: where hits go
  be<uint32_t> object;
  be<int32_t> x, y;  // the hit cell's anchor
  uint8_t unused_16[4];
  be<int32_t> speed;
  be<uint32_t> angle;
  uint8_t unused_28[4];
  be<uint32_t> random_32;
  uint8_t unused_36[4];
  be<uint32_t> word_40;
  be<int32_t> frame_countdown;
  be<int32_t> frame_reload;
  be<uint32_t> frame;
  be<uint32_t> word_56;
  be<uint32_t> word_60;
  be<uint32_t> word_64;
  uint8_t unused_68[4];
  be<uint32_t> word_72;
  be<uint32_t> word_76;
  be<uint32_t> colour;      // of both sprites, every frame
  be<uint32_t> hit_frames;  // frames with a hit: odd ones flash
  be<uint32_t> seen;
  be<uint32_t> layer;
  be<uint32_t> entry;
  be<uint32_t> word_100;
  be<uint32_t> word_104;
  be<int32_t> volley_countdown;
  be<int32_t> volley_reload;
  be<uint32_t> volleys_left;
  uint8_t unused_120[4];
  be<int32_t> sense;
  be<uint32_t> base_angle;
  be<uint32_t> spread;  // grows with every volley
  be<uint32_t> word_136, word_140, word_144, word_148;
  uint8_t unused_152[8];
  be<uint32_t> word_160, word_164, word_168, word_172;
  uint8_t unused_176[8];
  be<uint32_t> bullet_parameter;
  be<uint32_t> word_188;
  uint8_t unused_192[16];
};
XRT_CHECK_OFFSET(Type1a2Work, speed, 20);
XRT_CHECK_OFFSET(Type1a2Work, random_32, 32);
XRT_CHECK_OFFSET(Type1a2Work, frame, 52);
XRT_CHECK_OFFSET(Type1a2Work, word_72, 72);
XRT_CHECK_OFFSET(Type1a2Work, entry, 96);
XRT_CHECK_OFFSET(Type1a2Work, volley_countdown, 108);
XRT_CHECK_OFFSET(Type1a2Work, sense, 124);
XRT_CHECK_OFFSET(Type1a2Work, word_148, 148);
XRT_CHECK_OFFSET(Type1a2Work, word_172, 172);
XRT_CHECK_OFFSET(Type1a2Work, bullet_parameter, 184);
XRT_CHECK_SIZE(Type1a2Work, 208);
static_assert(kChildMotionA.speed == offsetof(Type1a2Work, speed) &&
              kChildMotionA.frame == offsetof(Type1a2Work, frame) &&
              kChildMotionA.seen == offsetof(Type1a2Work, seen) && kChildMotionA.entry == offsetof(Type1a2Work, entry));

gp<Type1a2Work> WorkOf(gp<ObjectRecord> object) { return gp<Type1a2Work>(object->work_address); }
// The parent's work area while the parent is still there (0 otherwise).
uint32_t LiveParent(gp<Type1a2Work> w) { return LiveParentWork(gp<ObjectRecord>(w->object), w->parent); }

constexpr uint32_t kCellMode = 0x3F;
constexpr HitBox kHitBox{kCellMode, 10, 0x20000};
constexpr uint32_t kSpawnFlags = 6;  // spawn parameter: bit 0 turns the sense
constexpr uint32_t kFiringPower = 5120;
constexpr uint32_t kHitBits = 0xC3F;
constexpr uint32_t kPlainColour = 0x00808080;
constexpr uint32_t kFlashColour = 0x00C0C000;

constexpr uint32_t kSpriteLayer = 214;

// Both patterns fire bullets of kind 49 in pairs that start 192 units either
// side of the base angle and close in.
constexpr uint32_t kBulletKind = 49;
constexpr uint32_t kPairAngle = 192;

void Type1a2Release(GuestContext& c, gp<Type1a2Work> w);

void Type1a2Init(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t work = SetUpChildWork(c, object, sizeof(Type1a2Work), sym::Type1a2Init);
  if (!work) return;
  const gp<Type1a2Work> w(work);

  const gp<HitEntry> entry = SetUpChildEntry(c, object, work, 1, sym::Type1a2Hit);
  w->entry = entry.address();
  if (!entry) return;
  SetUpHitCell(FindCell(entry, 0), kHitBox, work + offsetof(Type1a2Work, x));

  w->x = object->x.get();
  w->y = object->y.get();
  w->layer = static_cast<uint32_t>(LayerIndex(object));
  w->parent = ParentWorkAtSetUp(object);
  w->speed = static_cast<int32_t>(SpawnParameter(object, 4).get());
  w->angle = SpawnParameter(object, 5).get();
  w->sense = (SpawnParameter(object, kSpawnFlags).get() & 1) ? -1 : 1;

  w->frame_reload = 1;
  w->word_56 = 1;
  w->word_172 = 1;
  w->base_angle = w->angle.get();
  w->word_164 = 0;
  w->word_40 = 2;
  w->random_32 = c.Call<uint32_t>(sym::RandomInt, 7u);
  w->frame = c.Call<uint32_t>(sym::RandomInt, 7u);
  w->word_168 = 0;
  w->word_64 = 8;
  w->word_160 = 16;
  w->word_60 = 32;

  switch (GameBlock::Current(c)->mode.get()) {
    case 1:
      w->word_100 = 16;
      w->word_104 = 8;
      w->volley_reload = 2;
      w->volleys_left = 17;
      w->word_136 = 0;
      w->spread = 0;
      w->word_188 = static_cast<uint32_t>(-18);
      w->bullet_parameter = static_cast<uint32_t>(-18);
      w->word_72 = kFiringPower;
      object->second_update = c.Address(sym::Type1a2MotionA);
      break;
    case 2:
      w->word_100 = 16;
      w->word_104 = 8;
      w->volley_reload = 2;
      w->volleys_left = 20;
      w->word_140 = 0;
      w->word_144 = 6;
      w->word_148 = c.Call<uint32_t>(sym::RandomInt, 1u);
      w->word_136 = 0;
      w->spread = 0;
      w->word_188 = static_cast<uint32_t>(-16);
      w->bullet_parameter = static_cast<uint32_t>(-16);
      w->word_72 = kFiringPower;
      object->second_update = c.Address(sym::Type1a2MotionB);
      break;
    default:
      break;  // no firing in the other modes
  }

  w->word_76 = w->word_72.get();
  object->update = c.Address(sym::Type1a2Update);
  object->draw = c.Address(sym::Type1a2Draw);
  object->release = c.Address(sym::RemoveEntry96);
}

void Type1a2Update(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a2Work> w = WorkOf(object);
  const uint32_t parent = LiveParent(w);
  if (!parent || Type1a1Work(parent).phase_end()->kind.get() != kPhaseRunning) {
    Type1a2Release(c, w);
    c.Call(sym::EnlistObject, object);
    return;
  }

  const uint32_t hits = TakeHitContactFlags(gp<HitEntry>(w->entry));

  // A hit colours the child on every other hit frame.
  w->colour = kPlainColour;
  if (hits & kHitBits) {
    w->hit_frames = w->hit_frames.get() + 1;
    if (w->hit_frames.get() & 1) w->colour = kFlashColour;
  }

  MoveChild(c, object, w.address(), kChildMotionA);
}

void Type1a2Draw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a2Work> w = WorkOf(object);
  DrawBodyAndGlow(c, w->frame, w->x, w->y, kSpriteLayer, w->colour);
}

// Whether the patterns take the set player-state byte's values: the first
// character's normal module never reads the byte and always does.
bool PatternsTakeSetByte(GuestContext& c) {
  return Build().type1a2_fires_by_rule || GameBlock::Current(c)->fire_anywhere != 0;
}

// Whether this frame fires a volley (and counts it).
bool VolleyDue(gp<Type1a2Work> w) {
  if (w->volleys_left.get() == 0) return false;
  w->volley_countdown = SubWrap(w->volley_countdown, 1);
  return w->volley_countdown < 0;
}

// Pattern A: a volley every 7 frames, every 3 with the player-state byte
// set; the spread grows by 12, so the 17th pair meets on the base angle.
void Type1a2MotionA(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a2Work> w = WorkOf(object);
  if (!VolleyDue(w)) return;
  const bool state = PatternsTakeSetByte(c);
  w->volley_countdown = state ? w->volley_reload.get() : AddWrap(w->volley_reload, 4);
  const uint32_t b = w->base_angle, s = w->spread;
  c.Call(sym::FireEnemyBulletChecked, object, kBulletKind, w->x.get(), w->y.get(), w->bullet_parameter.get(),
         b - s + kPairAngle, 0u);
  c.Call(sym::FireEnemyBulletChecked, object, kBulletKind, w->x.get(), w->y.get(), w->bullet_parameter.get(),
         b + s - kPairAngle, 0u);
  w->spread = s + 12;
  w->volleys_left = w->volleys_left.get() - 1;
}

// Pattern B: a volley every 3 frames, the spread growing by 13 (by 8 with
// the player-state byte set).
void Type1a2MotionB(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a2Work> w = WorkOf(object);
  if (!VolleyDue(w)) return;
  const bool state = PatternsTakeSetByte(c);
  w->volley_countdown = w->volley_reload.get();
  const uint32_t b = w->base_angle, s = w->spread;
  const uint32_t p = state ? 8 : 5;
  const uint32_t q = static_cast<uint32_t>(state ? -3 : -2);
  c.Call(sym::FireEnemyBulletVariant5, object, kBulletKind, w->x.get(), w->y.get(), w->bullet_parameter.get(),
         b - s + kPairAngle, p, q, 0u);
  c.Call(sym::FireEnemyBulletVariant5, object, kBulletKind, w->x.get(), w->y.get(), w->bullet_parameter.get(),
         b + s - kPairAngle, p, q, 0u);
  w->spread = s + (state ? 8 : 13);
  w->volleys_left = w->volleys_left.get() - 1;
}

// The child keeps none of its hits: their damage and the last record go
// to the parent. A parent that has gone takes nothing.
uint32_t Type1a2Hit(GuestContext& c, gp<HitRecord> record, uint32_t, gp<Type1a2Work> w) {
  const uint32_t parent = LiveParent(w);
  if (!parent) return 1;
  const Type1a1Work owner(parent);
  owner.child_damage() = AddWrap(owner.child_damage(), record->damage);
  c.Call(sym::memcpy, owner.last_child_hit(), record, static_cast<uint32_t>(sizeof(HitRecord)));
  return 1;
}

void Type1a2Release(GuestContext& c, gp<Type1a2Work> w) {
  const gp<ObjectRecord> object(w->object);
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  ChildPhaseEnd end = kParentGone;
  if (const uint32_t parent = LiveParent(w)) {
    const gp<Type1a1PhaseEndRecord> r = Type1a1Work(parent).phase_end();
    end = {r->kind, r->source_word_c, r->source, r->source_word_a, r->source_word_b};
  }
  BurstChild(c, object, w->x, w->y, end);
  // The cell takes no more hits.
  gp<HitEntry>(w->entry)->enabled = 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Type1a2Init, Type1a2Init);
XRT_GUEST_ROUTINE(sym::Type1a2Update, Type1a2Update);
XRT_GUEST_ROUTINE(sym::Type1a2Draw, Type1a2Draw);
XRT_GUEST_ROUTINE(sym::Type1a2MotionA, Type1a2MotionA);
XRT_GUEST_ROUTINE(sym::Type1a2MotionB, Type1a2MotionB);
XRT_GUEST_ROUTINE(sym::Type1a2Hit, Type1a2Hit);
XRT_GUEST_ROUTINE(sym::Type1a2Release, Type1a2Release);

}  // namespace orvane::module
