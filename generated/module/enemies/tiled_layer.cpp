// The tiled layer P: a full-screen grid of 256-pixel tiles that drifts and
// rides scroll layer 2, wobbles as it is drawn, fades out on the third
// course once the stage says so, and, raised by the stage through its state
// word, starts a follow-up object 91 frames later. The third character's
// layer always starts at full intensity and clears its state and the burst
// chain count as it is set up.
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace tiled_layer {

struct Work {
  be<int32_t> base_x, base_y;        // where the grid starts
  be<int32_t> base_copy_x, base_copy_y;
  be<int32_t> tile_y, tile_x;        // kept within one tile
  uint8_t unused_24[8];
  be<int32_t> steps_32[2];           // 2, 2
  be<uint32_t> phase_a;              // 0..15
  be<int32_t> steps_44[2];           // 4, 4
  be<uint32_t> phase_b;              // 0..15
  be<uint32_t> variant;
  be<int32_t> intensity;             // 0: not drawn
  be<int32_t> ones_64[4];
  uint8_t unused_80[16];
  be<uint32_t> spawner_word;
  be<int32_t> wobble;                // 0..511, one step back a frame
  be<int32_t> wobble_b;
  be<uint32_t> course;               // the course index at the start
  be<int32_t> follow_up_countdown;
};
XRT_CHECK_OFFSET(Work, tile_y, 16);
XRT_CHECK_OFFSET(Work, tile_x, 20);
XRT_CHECK_OFFSET(Work, steps_32, 32);
XRT_CHECK_OFFSET(Work, phase_a, 40);
XRT_CHECK_OFFSET(Work, steps_44, 44);
XRT_CHECK_OFFSET(Work, phase_b, 52);
XRT_CHECK_OFFSET(Work, variant, 56);
XRT_CHECK_OFFSET(Work, intensity, 60);
XRT_CHECK_OFFSET(Work, ones_64, 64);
XRT_CHECK_OFFSET(Work, spawner_word, 96);
XRT_CHECK_OFFSET(Work, wobble, 100);
XRT_CHECK_OFFSET(Work, wobble_b, 104);
XRT_CHECK_OFFSET(Work, course, 108);
XRT_CHECK_OFFSET(Work, follow_up_countdown, 112);
XRT_CHECK_SIZE(Work, 116);

// The layer's state word: raised by the stage, counting to the follow-up,
// done.
enum State : uint32_t { kIdle = 0, kRaised = 1, kCounting = 2, kDone = 3 };

constexpr int32_t kTile = 0x1000000;  // 256 pixels
constexpr int32_t kGridStart = -0x800000;
constexpr int32_t kDriftX = 0x1000;
constexpr int32_t kDriftY = 0x10000;
constexpr uint32_t kScrollLayer = 2;
constexpr int32_t kIntensity = 160;
constexpr int32_t kBrightIntensity = 208;
constexpr int32_t kAmbrelIntensity = 240;
constexpr uint32_t kBrightSpawnerWord = 94;
constexpr uint32_t kFadingCourse = 2;
constexpr int32_t kFadeStep = 2;
constexpr int32_t kFollowUpFrames = 90;
constexpr uint32_t kFollowUpSpawnerWord = 159;
constexpr uint32_t kTileSprite = 1221;
constexpr uint32_t kTileLayer = 115;
constexpr int32_t kWobbleRadius = 127;

uint32_t Position(gp<Work> w, size_t offset) { return w.address() + static_cast<uint32_t>(offset); }

// Back into (-one tile, one tile].
int32_t WrapTile(int32_t v) {
  if (v < -kTile) return AddWrap(v, kTile);
  if (v > kTile) return SubWrap(v, kTile);
  return v;
}

// The first free record of the object table, 0 when all are in use.
gp<ObjectRecord> FreeObject(const GuestContext& c) {
  for (uint32_t i = 0; i < kObjectCount; ++i) {
    const gp<ObjectRecord> object(c.Address(sym::ObjectTable) + i * kObjectRecordSize);
    if (object->active.get() == 0) return object;
  }
  return gp<ObjectRecord>();
}

void StartFollowUp(GuestContext& c) {
  const gp<ObjectRecord> object = FreeObject(c);
  if (!object) return;
  const uint32_t routine = Word(c, sym::TiledLayerFollowUp);
  object->update = routine;
  if (routine == 0) return;
  c.Call(sym::ResetObjectRecord, object);
  object->y = 0;
  object->x = 1;
  object->type = kFollowUpSpawnerWord;
}

}  // namespace tiled_layer

using tiled_layer::Work;

void Unit29XPInit(GuestContext& c, gp<ObjectRecord> object) {
  using namespace tiled_layer;
  const gp<Work> w = TakeLayerWork<Work>(c, object, c.Address(sym::Unit29XP_Init));
  if (!w) return;
  const uint32_t first = AdvanceRandomSeed(c);
  const uint32_t second = AdvanceRandomSeed(c);
  const uint32_t third = AdvanceRandomSeed(c);
  w->base_x = kGridStart;
  w->base_y = kGridStart;
  w->base_copy_x = kGridStart;
  w->base_copy_y = kGridStart;
  w->steps_32[0] = 2;
  w->steps_32[1] = 2;
  w->phase_a = (third >> 16) & 15;
  w->steps_44[0] = 4;
  w->steps_44[1] = 4;
  w->phase_b = (third >> 24) & 15;
  w->variant = static_cast<uint32_t>(LayerIndex(object));
  w->intensity = object->type.get() == kBrightSpawnerWord ? kBrightIntensity : kIntensity;
  for (be<int32_t>& one : w->ones_64) one = 1;
  w->spawner_word = object->type;
  w->wobble = static_cast<int32_t>((first >> 16) & kAngleMask);
  w->wobble_b = w->wobble.get() + 31 + static_cast<int32_t>((second >> 16) & 31);
  w->course = GameBlock(object->game_block)->mode;
  SetClassRoutines(c, object, sym::Unit29XP_Update, sym::Unit29XP_Draw, sym::Unit29XP_Release);
}

// The third character's set-up: the same grid, wobble phases and drift
// phases from three steps of the generator, at full intensity whatever the
// spawn word, on its current game block's course; it starts with its state
// word and the burst chain count cleared.
void AmbrelInitDriftUnit(GuestContext& c, gp<ObjectRecord> object) {
  using namespace tiled_layer;
  const gp<Work> w = TakeLayerWork<Work>(c, object, c.Address(sym::Unit29XP_Init));
  if (!w) return;
  w->base_x = kGridStart;
  w->base_y = kGridStart;
  w->base_copy_x = kGridStart;
  w->base_copy_y = w->base_y.get();
  w->tile_y = 0;
  w->tile_x = 0;
  w->course = GameBlock::Current(c)->mode;
  const uint32_t first = AdvanceRandomSeed(c);
  const uint32_t second = AdvanceRandomSeed(c);
  const uint32_t third = AdvanceRandomSeed(c);
  w->wobble = static_cast<int32_t>((first >> 16) & kAngleMask);
  w->wobble_b = w->wobble.get() + static_cast<int32_t>((second >> 16) & 31) + 31;
  w->phase_a = (third >> 16) & 15;
  w->phase_b = (third >> 24) & 15;
  w->steps_32[0] = 2;
  w->steps_32[1] = 2;
  w->steps_44[0] = 4;
  w->steps_44[1] = 4;
  w->variant = static_cast<uint32_t>(LayerIndex(object));
  w->intensity = kAmbrelIntensity;
  for (be<int32_t>& one : w->ones_64) one = 1;
  w->spawner_word = object->type;
  Word(c, sym::Unit29XPRequest) = kIdle;
  Word(c, sym::BurstChainCount) = 0;
  SetClassRoutines(c, object, sym::Unit29XP_Update, sym::Unit29XP_Draw, sym::Unit29XP_Release);
}

void Unit29XPUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace tiled_layer;
  if (ModulePaused(c)) return;
  const gp<Work> w = LayerWork<Work>(object);
  const uint32_t tile_x = Position(w, offsetof(Work, tile_x));
  c.Call(sym::ApplyLayerScroll, kScrollLayer, tile_x, tile_x, Position(w, offsetof(Work, tile_y)));
  w->tile_x = AddWrap(w->tile_x.get(), kDriftX);
  w->tile_y = SubWrap(w->tile_y.get(), kDriftY);
  w->tile_y = WrapTile(w->tile_y);
  w->tile_x = WrapTile(w->tile_x);
  if (w->intensity.get() != 0 && Word(c, sym::EnemyDefeatWord).get() != 0 && w->course.get() == kFadingCourse) {
    w->intensity = w->intensity.get() > kFadeStep ? w->intensity.get() - kFadeStep : 0;
  }
  w->wobble = static_cast<int32_t>(static_cast<uint32_t>(w->wobble.get() - 1) & kAngleMask);

  be<uint32_t>& state = Word(c, sym::Unit29XPRequest);
  if (state.get() == kRaised) {
    w->follow_up_countdown = kFollowUpFrames;
    state = kCounting;
  }
  if (state.get() == kCounting) {
    w->follow_up_countdown = SubWrap(w->follow_up_countdown.get(), 1);
    if (w->follow_up_countdown.get() < 0) {
      StartFollowUp(c);
      state = kDone;
    }
  }
}

void Unit29XPDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace tiled_layer;
  const gp<Work> w = LayerWork<Work>(object);
  const int32_t intensity = w->intensity;
  if (intensity == 0) return;
  const uint32_t d = static_cast<uint32_t>(w->wobble.get()) & kAngleMask;
  const int32_t dx = kWobbleRadius * Sine(c, d) / 2;
  const int32_t dy = kWobbleRadius * Sine(c, d + 128) / 2;
  const uint32_t mode = kAdditivePattern | (static_cast<uint32_t>(intensity) & 0xFF) << kFadeShift;
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t column = 0; column < 3; ++column) {
      const int32_t x = AddWrap(AddWrap(AddWrap(column * kTile, dx), w->tile_x.get()), w->base_x.get());
      if (x <= -0x800000 || x >= 0x1700000) continue;
      const int32_t y = AddWrap(AddWrap(AddWrap(row * kTile, dy), w->tile_y.get()), w->base_y.get());
      if (y <= -0x800000 || y >= 0x1C00000) continue;
      FlagSprite(c, DrawSprite(c, kTileSprite, x, y, kTileLayer), mode, kNeutralSpriteColour);
    }
  }
}

void Unit29XPRelease(GuestContext& c, gp<ObjectRecord> /*object*/) {
  Word(c, sym::Unit29XPRequest) = tiled_layer::kIdle;
}

ORVANE_ROUTINE_VERSIONS(sym::Unit29XP_Init, &BuildDescriptor::ambrel_unit_forms, &Unit29XPInit, &AmbrelInitDriftUnit);
XRT_GUEST_ROUTINE(sym::Unit29XP_Update, Unit29XPUpdate);
XRT_GUEST_ROUTINE(sym::Unit29XP_Draw, Unit29XPDraw);
XRT_GUEST_ROUTINE(sym::Unit29XP_Release, Unit29XPRelease);

}  // namespace orvane::module
