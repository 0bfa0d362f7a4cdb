// The satellites' set-up and drawing. The set-up is the first update of a
// freshly spawned satellite: it takes the work area, copies the spawn words
// and puts the satellite's own routines in its slots. All four are drawn
// as a glowing ball of two size-stepped sprites and a glow sprite; B, C and
// D dim their glow while a player is close.
#include "generated/module/enemies/ambrel_satellites.h"

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace ambrel_satellites {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kDrawPriorityBase = 130;
constexpr uint32_t kBallSprites = 372;
constexpr uint32_t kGlowSprites = 39333;
constexpr uint32_t kGlowPriority = 218;
constexpr uint32_t kBallMode = kAdditivePattern;
constexpr uint32_t kGlowMode = 0x02130000;
constexpr int32_t kStartTintMix = 144, kStartTintLevel = 64;
constexpr int32_t kNear = 0x400000;  // 64 pixels
constexpr int32_t kHitExtent = 16;
constexpr int32_t kFirstShotTimer = 16;

// Spawn words, counted from the spawn parameter block (+120).
enum SpawnWord : uint32_t {
  kParent = 3,      // +132
  kHeading = 4,     // +136
  kSpeed = 5,       // +140: speed, or B's orbit radius in eighths
  kGlowOffset = 6,  // +144
  kShotAngle = 7,   // +148
  kTurnRate = 8,    // +152; C and D: bullet kind base
  kSpeedBase = 9,   // +156 (C and D)
  kSubType = 10,    // +160; C and D: mode
};

int32_t Spawn(gp<ObjectRecord> object, SpawnWord word) {
  return static_cast<int32_t>(SpawnParameter(object, word).get());
}

// The layer index of a layer word: one less, never below 0.
int32_t LayerIndex(int32_t layer_word) { return layer_word - 1 < 0 ? 0 : layer_word - 1; }

// The sub-type rows of A and B; sub-types of 4 and above (negative ones
// counted as large) store nothing.
struct SubTypeRow {
  int32_t a, b, c, d;
};
constexpr SubTypeRow kSubTypeRows[4] = {{-1, 0, 2, 50}, {0, 128, -1, 0}, {1, 256, 1, 150}, {0, 384, -1, 0}};

// Takes the work area; a satellite that gets none leaves at once.
gp<uint8_t> TakeWorkArea(GuestContext& c, gp<ObjectRecord> object, uint32_t size, CodeSymbol tag) {
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object.address(), size, c.Address(tag)) == 0) {
    c.Call(sym::EnlistObject, object.address());
    return gp<uint8_t>(0u);
  }
  const gp<uint8_t> work(object->work_address.get());
  for (uint32_t i = 0; i < size; ++i) work[i] = 0;
  return work;
}

// Every satellite's place: its object, the player block, its layer and
// draw order, its parent and where it starts.
template <typename Work>
void FillPlace(GuestContext& c, gp<ObjectRecord> object, Work& w) {
  const gp<ObjectRecord> parent(static_cast<uint32_t>(Spawn(object, kParent)));
  w.object = object.address();
  w.player_block = Word(c, sym::GameBlockPointer).get();
  w.layer = LayerIndex(object->scroll_layer);
  object->draw_order = kDrawPriorityBase;
  w.parent = parent.address();
  w.parent_work = parent ? parent->work_address.get() : 0;
  w.x = object->x.get();
  w.y = object->y.get();
}

// What A and B have in common.
void FillCommon(GuestContext& c, gp<ObjectRecord> object, SatelliteWork& w) {
  FillPlace(c, object, w);
  w.heading = Spawn(object, kHeading);
  w.turn_rate = Spawn(object, kTurnRate);
  w.glow = Spawn(object, kGlowOffset);
  w.frame_timer = 1;
  w.subtype = Spawn(object, kSubType);
  w.tint_mix = kStartTintMix;
  w.tint_level = kStartTintLevel;
  w.constants_120[0] = 64;
  w.constants_120[1] = 2;
  w.constants_120[2] = 0;
  const uint32_t subtype = static_cast<uint32_t>(w.subtype.get());
  if (subtype < 4) {
    const SubTypeRow& r = kSubTypeRows[subtype];
    w.subtype_words_a = r.a;
    w.subtype_words_b[0] = r.b;
    w.subtype_words_b[1] = r.c;
    w.subtype_words_b[2] = r.d;
  }
}

void SetUpSatelliteA(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SatelliteWork> work(TakeWorkArea(c, object, SatelliteWork::kSizeA, sym::SetUpSatelliteA).address());
  if (!work) return;
  SatelliteWork& w = *work;
  w.object = object.address();
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddSpriteToList, 1u, 0u));
  w.entry = entry.address();
  // With the drawing list full A has no entry: it cannot be hit.
  if (entry) {
    entry->handler = c.Address(sym::GuestReturnOne);
    entry->context = object.address();
    entry->enabled = 1;
    const gp<HitShape> node(entry->first_shape.get());
    if (node) {
      node->params.flags = 1;
      node->params.extent_right = kHitExtent;
      node->params.extent_left = kHitExtent;
      node->params.extent_down = kHitExtent;
      node->params.extent_up = kHitExtent;
      node->params.position = work.address() + static_cast<uint32_t>(offsetof(SatelliteWork, x));
      node->params.copy_word = 1;
    }
  }
  FillCommon(c, object, w);
  w.speed = Spawn(object, kSpeed);
  w.start_speed = Spawn(object, kSpeed);
  w.shot_angle = Spawn(object, kShotAngle);
  w.constants_168[0] = 128;
  w.constants_168[1] = 64;
  w.constants_168[2] = 0;
  w.shot_timer = kFirstShotTimer;
  object->update = c.Address(sym::UpdateSatelliteA);
  object->draw = c.Address(sym::DrawSatelliteA);
  object->release = c.Address(sym::ReleaseDrawingEntry);
}

void SetUpSatelliteB(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SatelliteWork> work(TakeWorkArea(c, object, SatelliteWork::kSizeB, sym::SetUpSatelliteB).address());
  if (!work) return;
  SatelliteWork& w = *work;
  FillCommon(c, object, w);
  w.speed = MulWrap(Spawn(object, kSpeed), 8);
  w.start_speed = 1856;
  w.shot_angle = Spawn(object, kShotAngle);
  w.word_64 = 64;
  object->update = c.Address(sym::UpdateSatelliteB);
  object->draw = c.Address(sym::DrawSatelliteB);
  object->release = c.Address(sym::EmptyRoutine);
}

// C and D: one routine that differs only in the routines it stores.
void SetUpSatelliteCd(GuestContext& c, gp<ObjectRecord> object, CodeSymbol tag, CodeSymbol update, CodeSymbol draw) {
  const gp<SatelliteCdWork> work(TakeWorkArea(c, object, SatelliteCdWork::kSize, tag).address());
  if (!work) return;
  SatelliteCdWork& w = *work;
  FillPlace(c, object, w);
  w.speed = Spawn(object, kSpeed);
  w.heading = Spawn(object, kHeading);
  w.glow = Spawn(object, kGlowOffset);
  w.frame_timer = 1;
  w.shot_angle = Spawn(object, kShotAngle);
  w.kind_base = Spawn(object, kTurnRate);
  w.speed_base = Spawn(object, kSpeedBase);
  w.mode = Spawn(object, kSubType);
  w.tint_mix = kStartTintMix;
  w.tint_level = kStartTintLevel;
  w.constants_84[0] = 64;
  w.constants_84[1] = 2;
  w.constants_84[2] = 0;
  object->update = c.Address(update);
  object->draw = c.Address(draw);
  object->release = c.Address(sym::EmptyRoutine);
}

void SetUpSatelliteC(GuestContext& c, gp<ObjectRecord> object) {
  SetUpSatelliteCd(c, object, sym::SetUpSatelliteC, sym::UpdateSatelliteC, sym::DrawSatelliteC);
}
void SetUpSatelliteD(GuestContext& c, gp<ObjectRecord> object) {
  SetUpSatelliteCd(c, object, sym::SetUpSatelliteD, sym::UpdateSatelliteD, sym::DrawSatelliteD);
}

// ---- drawing ------------------------------------------------------------------

uint32_t Grey(int32_t g) {
  const uint32_t v = static_cast<uint32_t>(g);
  return v * 0x10000 + v * 0x100 + v;
}
uint32_t Mode(uint32_t flags, int32_t alpha) { return flags | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift; }

int32_t Priority(gp<ObjectRecord> object) { return AddWrap(object->draw_order.get(), object->draw_order_offset.get()); }

// The two ball sprites, outer and inner, stepped by the frame table.
void DrawBall(GuestContext& c, gp<ObjectRecord> object, const SatelliteLook& s, DataSymbol table) {
  const uint32_t priority = static_cast<uint32_t>(Priority(object));
  const int32_t alpha = s.alpha->get();
  const int32_t mix = s.tint_mix->get();
  const int32_t level = s.tint_level->get();
  const uint32_t step = Word(c, table, static_cast<uint32_t>(s.frame->get())).get();
  FlagSprite(c, DrawSprite(c, kBallSprites + step, s.x, s.y, priority), Mode(kBallMode, alpha),
             static_cast<uint32_t>(AddWrap(mix, 16)) * 0x10000 + 0x1000 + static_cast<uint32_t>(SubWrap(160, mix)));
  uint32_t inner = step * 75 / 100;
  if (inner == 0) inner = 1;
  const uint32_t lit = static_cast<uint32_t>(AddWrap(level, 64));
  FlagSprite(c, DrawSprite(c, kBallSprites + inner, s.x, s.y, priority), Mode(kBallMode, MulWrap(2, alpha) & 0xFE),
             lit * 0x10000 + lit * 0x100 + 0x80);
}

void DrawGlow(GuestContext& c, const SatelliteLook& s, int32_t level) {
  const uint32_t id = kGlowSprites + static_cast<uint32_t>(s.glow->get());
  FlagSprite(c, DrawSprite(c, id, s.x, s.y, kGlowPriority), Mode(kGlowMode, level), Grey(level));
}

void DrawSatelliteA(GuestContext& c, gp<ObjectRecord> object) {
  SatelliteWork& w = *gp<SatelliteWork>(object->work_address.get());
  const SatelliteLook s{w.x, w.y, &w.frame, &w.glow, &w.alpha, nullptr, &w.tint_mix, &w.tint_level};
  DrawBall(c, object, s, sym::SatelliteFrameStepsA);
  DrawGlow(c, s, s.alpha->get());
}

// Near a player the tints fall and the glow dims (never past the alpha);
// away from every player they come back.
void FollowPlayerDistance(GuestContext& c, gp<ObjectRecord> object, const SatelliteLook& s) {
  xrt::kit::StackFrame frame(c.ctx, c.base, 8);
  const gp<be<int32_t>> target = frame.Alloc<be<int32_t>>(2);
  if (c.Call<uint32_t>(sym::FindTargetPlayerPosition, object.address(), target.address(), (target + 1).address()) ==
      0) {
    return;
  }
  if (EstimatedDistance(target[0].get(), target[1].get(), s.x, s.y) <= kNear) {
    const int32_t mix = SubWrap(s.tint_mix->get(), 6);
    *s.tint_mix = mix <= 0 ? 0 : mix;
    const int32_t level = SubWrap(s.tint_level->get(), 6);
    *s.tint_level = level <= 0 ? 0 : level;
    const int32_t dim = AddWrap(s.dim->get(), 7);
    *s.dim = dim >= s.alpha->get() ? s.alpha->get() : dim;
  } else {
    const int32_t mix = AddWrap(s.tint_mix->get(), 4);
    *s.tint_mix = mix > kStartTintMix ? kStartTintMix : mix;
    const int32_t level = AddWrap(s.tint_level->get(), 4);
    *s.tint_level = level > kStartTintLevel ? kStartTintLevel : level;
    const int32_t dim = SubWrap(s.dim->get(), 4);
    *s.dim = dim <= 0 ? 0 : dim;
  }
}

// B, C and D: one routine told which fields and frame table to use.
void DrawDimmingSatellite(GuestContext& c, gp<ObjectRecord> object, const SatelliteLook& s, DataSymbol table) {
  FollowPlayerDistance(c, object, s);
  const int32_t level = MulWrap(MulWrap(5, s.alpha->get()), 16) / 100 - MulWrap(s.dim->get(), 60) / 100;
  DrawBall(c, object, s, table);
  DrawGlow(c, s, level);
}

void DrawSatelliteB(GuestContext& c, gp<ObjectRecord> object) {
  SatelliteWork& w = *gp<SatelliteWork>(object->work_address.get());
  DrawDimmingSatellite(c, object, {w.x, w.y, &w.frame, &w.glow, &w.alpha, &w.dim, &w.tint_mix, &w.tint_level},
                       sym::SatelliteFrameStepsB);
}

void DrawSatelliteCd(GuestContext& c, gp<ObjectRecord> object, DataSymbol table) {
  SatelliteCdWork& w = *gp<SatelliteCdWork>(object->work_address.get());
  DrawDimmingSatellite(c, object, {w.x, w.y, &w.frame, &w.glow, &w.alpha, &w.dim, &w.tint_mix, &w.tint_level}, table);
}
void DrawSatelliteC(GuestContext& c, gp<ObjectRecord> object) { DrawSatelliteCd(c, object, sym::SatelliteFrameStepsC); }
void DrawSatelliteD(GuestContext& c, gp<ObjectRecord> object) { DrawSatelliteCd(c, object, sym::SatelliteFrameStepsD); }

}  // namespace ambrel_satellites
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::SetUpSatelliteA, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites::SetUpSatelliteA);
ORVANE_ROUTINE_VERSIONS(sym::SetUpSatelliteB, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites::SetUpSatelliteB);
ORVANE_ROUTINE_VERSIONS(sym::SetUpSatelliteC, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites::SetUpSatelliteC);
ORVANE_ROUTINE_VERSIONS(sym::SetUpSatelliteD, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites::SetUpSatelliteD);
ORVANE_ROUTINE_VERSIONS(sym::DrawSatelliteA, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites::DrawSatelliteA);
ORVANE_ROUTINE_VERSIONS(sym::DrawSatelliteB, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites::DrawSatelliteB);
ORVANE_ROUTINE_VERSIONS(sym::DrawSatelliteC, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites::DrawSatelliteC);
ORVANE_ROUTINE_VERSIONS(sym::DrawSatelliteD, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites::DrawSatelliteD);

}  // namespace orvane::module
