// The shadowed drifters' set-ups, their script event, and the flight, the
// drawing and the release the two types share. Their hit routines are in
// shadowed_drifter_hits.cpp.
#include "generated/module/enemies/shadowed_drifters.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/drifters.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/parent_pods.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module::shadowed_drifters {
namespace {

constexpr uint32_t kFlipParameter = kDrifterHeadingParameter;  // A's flip mode
constexpr uint32_t kPriorityParameter = 5;  // record +140

constexpr int32_t kDrawOrderA = 138;
constexpr uint32_t kHitGroup = 21;
constexpr int32_t kHitPointsA = 4096;
constexpr int32_t kHitPointsB = 4;

// A hit box: the node's class word and its four extents, with the node's
// record word at 1 and its value at 0.
constexpr PodNodeLayout kBoxA{53, {32, 32, 64, 20}};
constexpr PodNodeLayout kSmallBoxB{53, {8, 8, 8, 8}};
constexpr PodNodeLayout kLargeBoxB{52, {28, 28, 24, 24}};

constexpr DriftArea kAreaA{64 * kUnit, -40 * kUnit, 280 * kUnit};
constexpr DriftArea kAreaB{36 * kUnit, 0, 240 * kUnit};
constexpr int32_t kFramesA = 16;
constexpr int32_t kFramesB = 24;

// A look: the first body sprite (the frame is added), the frame offsets
// (the table and its first pair), the shadow sprite and the shadow's fade.
// Look A's and B's third look's offsets are the twin children's first two
// tables of 24 pairs, those of the same body sprites: B's third look reads
// the first, A the second.
struct DrifterLook {
  uint32_t body;
  DataSymbol offsets;
  uint32_t first_pair;
  uint32_t shadow;
  uint32_t shadow_alpha;
};
constexpr uint32_t kTwinTablePairs = 24;
constexpr DrifterLook kLookA{10894, sym::TwinChildFrameOffsets, kTwinTablePairs, 419, 160};
constexpr DrifterLook kLooksB[] = {
    {11014, sym::DrifterOffsetsB0, 0, 404, 144},
    {10990, sym::DrifterOffsetsB1, 0, 416, 160},
    {10966, sym::TwinChildFrameOffsets, 0, 419, 160},
};
constexpr uint32_t kShadowColour = 0x308070;
constexpr uint32_t kRaisedPatternA = 0x02234000;
constexpr uint32_t kRaisedPatternB = 0x02236000;
constexpr int32_t kRaisedDx = 4 * kUnit;
constexpr int32_t kRaisedDy = -88 * kUnit;

void LayOutBox(gp<HitShape> node, const PodNodeLayout& layout, uint32_t anchor) {
  if (!node) return;
  LayOutPodNode(node, layout, anchor);
  node->params.tag = 1;
  node->params.value = 0;
}

// The hit entry with `boxes` boxes, owned by the record and hittable; a
// full list gives none, and the drifter flies on without hit boxes.
gp<HitEntry> TakeHitEntry(GuestContext& c, gp<ObjectRecord> object, be<uint32_t>& slot,
                                 uint32_t boxes, CodeSymbol hit) {
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionEntry, boxes, kHitGroup));
  slot = entry.address();
  if (!entry) return entry;
  entry->context = object.address();
  entry->handler = c.Address(hit);
  entry->enabled = 1;
  return entry;
}

void Draws(GuestContext& c, std::initializer_list<uint32_t> ranges) {
  for (uint32_t n : ranges) c.Call<uint32_t>(sym::RandomInt, n);
}

// ---- the shared steps -------------------------------------------------------

void Update(GuestContext& c, gp<ObjectRecord> object, DrifterType type) {
  DrifterWork& w = *DrifterWorkOf(object);
  const gp<HitEntry> entry(DrifterHitEntry(w, type));

  const uint32_t hits = TakeHitContactFlags(entry);
  w.tint = kPartColour;
  if ((hits & kCellHitFlags) != 0) {
    w.hit_frames = AddWrap(w.hit_frames, 1);
    if (w.hit_frames.get() & 1) w.tint = kHitFlashColour;
  }

  DriftAlongHeading(c, w.x, w.y, w.heading, w.speed, w.drift_layer);

  // A's play area moves with its layer, B's stays with the screen.
  bool inside;
  if (type == DrifterType::kA) {
    const GameBlock game = GameBlock::Current(c);
    const int32_t x = AddWrap(w.x, game.layer_x_offset(static_cast<uint32_t>(LayerIndex(object))));
    inside = InsideDriftArea(x, w.y, kAreaA);
  } else {
    inside = InsideDriftArea(w.x, w.y, kAreaB);
  }
  // A drifter spawned outside the play area flies on until it has once
  // been inside.
  if (inside) {
    w.seen_on_screen = 1;
  } else if (w.seen_on_screen == 1) {
    SetEntryActive(entry, 0);
    c.Call(sym::EnlistObject, object);
    return;
  }

  w.frame_timer = SubWrap(w.frame_timer, 1);
  if (w.frame_timer.get() < 0) {
    w.frame = AddWrap(w.frame, 1);
    w.frame_timer = w.frame_period.get();
    if (w.frame.get() >= (type == DrifterType::kA ? kFramesA : kFramesB)) w.frame = 0;
  }
}

void Draw(GuestContext& c, gp<ObjectRecord> object, DrifterType type) {
  const DrifterWork& w = *DrifterWorkOf(object);
  const int32_t layer = BaseDrawOrder(object);
  const bool is_a = type == DrifterType::kA;
  // Only the three looks exist; B's set-up picks one of them.
  const DrifterLook& look = is_a ? kLookA : kLooksB[std::min<uint32_t>(w.variant, 2)];
  const uint32_t frame = static_cast<uint32_t>(w.frame.get());
  const BodyOffset d = FrameOffset(c, look.offsets, look.first_pair + frame);
  const uint32_t flip = w.flip_mode;

  int32_t x, y;
  uint32_t mirror;
  if (is_a) {
    mirror = flip == 1 ? 1 : 0;
    x = mirror ? SubWrap(w.x, d.dx) : AddWrap(w.x, d.dx);
    y = AddWrap(w.y, d.dy);
  } else {
    mirror = flip;
    x = (flip & 1) ? SubWrap(w.x, d.dx) : AddWrap(w.x, d.dx);
    y = (flip & 2) ? SubWrap(w.y, d.dy) : AddWrap(w.y, d.dy);
  }
  const uint32_t body = BuildSpriteId(look.body) + frame;

  FlagSprite(c, DrawSprite(c, look.shadow, x, y, static_cast<uint32_t>(SubWrap(layer, 1))),
             kAdditivePattern | look.shadow_alpha << kFadeShift, kShadowColour);

  const gp<SpriteCommand> raised =
      DrawSprite(c, body, AddWrap(x, kRaisedDx), AddWrap(y, kRaisedDy), static_cast<uint32_t>(SubWrap(layer, 1)));
  FlagSprite(c, raised, is_a ? kRaisedPatternA : kRaisedPatternB, 0);
  MirrorSprite(raised, mirror);

  const gp<SpriteCommand> shown = DrawSprite(c, body, x, y, static_cast<uint32_t>(layer));
  if (shown) shown->colour = w.tint.get();
  MirrorSprite(shown, mirror);
}

void Release(GuestContext& c, gp<ObjectRecord> object, DrifterType type) {
  RetireHitEntry(c, gp<HitEntry>(DrifterHitEntry(*DrifterWorkOf(object), type)));
}

// ---- type A -----------------------------------------------------------------

void InitA(GuestContext& c, gp<ObjectRecord> object) {
  const gp<DrifterWork> work(TakeWorkOrLeave(c, object, kDrifterWorkSizeA, sym::Unit28_209A_Init));
  if (!work) return;
  DrifterWork& w = *work;
  w.owner = object.address();
  object->draw_order = kDrawOrderA;
  w.x = object->x.get();
  w.y = object->y.get();

  // The script steers the drifter; its first step runs now.
  object->script_word = 0;
  object->script_step = c.Address(sym::Unit28_209A_AnimEvent);
  object->script_running = 1;
  c.Call<uint32_t>(sym::AnimScriptInterpreter, object);

  w.drift_layer = kDrifterLayer;
  // Four draws the type makes no use of, stepped inline.
  for (int i = 0; i < 4; ++i) AdvanceRandomSeed(c);

  const gp<HitEntry> entry = TakeHitEntry(c, object, w.hit_entry_a, 1, sym::Unit28_209A_OnHit);
  object->class_word = 0;
  LayOutBox(LayoutCell(entry, 0), kBoxA, work.address() + offsetof(DrifterWork, x));

  w.hit_points = kHitPointsA;
  w.frame_period = 1;
  w.frame_timer = 1;
  Draws(c, {32});

  const uint32_t flip = SpawnParameter(object, kFlipParameter);
  if (flip >= 1 && flip <= 3) w.flip_mode = flip;
  SetClassRoutines(c, object, sym::Unit28_209A_Update, sym::Unit28_209A_Draw, sym::Unit28_209A_Release);
}

// The script's frame value is A's speed and its frame flags its heading;
// flags of 512 or more stop it.
uint32_t AnimEventA(GuestContext&, uint32_t, int32_t value, int32_t flags, uint32_t,
                    gp<ObjectRecord> object) {
  DrifterWork& w = *DrifterWorkOf(object);
  w.heading = static_cast<uint32_t>(flags);
  w.speed = flags < 512 ? value : 0;
  return 1;
}

void UpdateA(GuestContext& c, gp<ObjectRecord> object) { Update(c, object, DrifterType::kA); }
void DrawA(GuestContext& c, gp<ObjectRecord> object) { Draw(c, object, DrifterType::kA); }
void ReleaseA(GuestContext& c, gp<ObjectRecord> object) { Release(c, object, DrifterType::kA); }

// ---- type B -----------------------------------------------------------------

void InitB(GuestContext& c, gp<ObjectRecord> object) {
  const gp<DrifterWork> work(TakeWorkOrLeave(c, object, kDrifterWorkSizeB, sym::Unit28_209B_Init));
  if (!work) return;
  DrifterWork& w = *work;
  StartDrifterFlight(w, object);
  object->draw_order = static_cast<int32_t>(SpawnParameter(object, kPriorityParameter).get());
  Draws(c, {3, 1, 16});

  object->class_word = 0;
  const gp<HitEntry> entry = TakeHitEntry(c, object, w.hit_entry_b, 2, sym::Unit28_209B_OnHit);
  const uint32_t anchor = work.address() + offsetof(DrifterWork, x);
  LayOutBox(LayoutCell(entry, 0), kSmallBoxB, anchor);
  LayOutBox(LayoutCell(entry, 1), kLargeBoxB, anchor);

  w.hit_points = kHitPointsB;
  Draws(c, {32});
  w.mode = GameBlock::Current(c)->mode.get();
  w.flip_mode = c.Call<uint32_t>(sym::RandomInt, 3u);
  w.variant = c.Call<uint32_t>(sym::RandomInt, 2u);
  Draws(c, {1});
  w.frame_period = 1;
  w.frame_timer = 1;
  SetClassRoutines(c, object, sym::Unit28_209B_Update, sym::Unit28_209B_Draw, sym::Unit28_209B_Release);
}

void UpdateB(GuestContext& c, gp<ObjectRecord> object) { Update(c, object, DrifterType::kB); }
void DrawB(GuestContext& c, gp<ObjectRecord> object) { Draw(c, object, DrifterType::kB); }
void ReleaseB(GuestContext& c, gp<ObjectRecord> object) { Release(c, object, DrifterType::kB); }

}  // namespace

XRT_GUEST_ROUTINE(sym::Unit28_209A_Init, InitA);
XRT_GUEST_ROUTINE(sym::Unit28_209A_AnimEvent, AnimEventA);
XRT_GUEST_ROUTINE(sym::Unit28_209A_Update, UpdateA);
XRT_GUEST_ROUTINE(sym::Unit28_209A_Draw, DrawA);
XRT_GUEST_ROUTINE(sym::Unit28_209A_Release, ReleaseA);
// Another type installs A's release at its second address.
XRT_GUEST_ROUTINE(sym::ReleaseHitEntryAt168, ReleaseA);
XRT_GUEST_ROUTINE(sym::Unit28_209B_Init, InitB);
XRT_GUEST_ROUTINE(sym::Unit28_209B_Update, UpdateB);
XRT_GUEST_ROUTINE(sym::Unit28_209B_Draw, DrawB);
XRT_GUEST_ROUTINE(sym::Unit28_209B_Release, ReleaseB);

}  // namespace orvane::module::shadowed_drifters
