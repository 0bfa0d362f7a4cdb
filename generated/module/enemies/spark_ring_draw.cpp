// The composite body's spark ring, drawn every frame by a priority task of
// the owner's manager: a spark of stage 0 is one animated sprite and, on
// every eighth frame, throws off one spawn at a random speed and direction;
// a spark of stage 1 is a fixed group of three or seven sprites. The task
// only reads the ring; the owner's bursts add sparks and its ring step moves
// and retires them.
#include <cstdint>
#include <span>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/phased_target_work.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- stage 0: the animated spark and its spawns ----------------------------

constexpr uint32_t kSparkFrames = 951;
constexpr int32_t kLastSparkFrame = 14;
constexpr uint32_t kEmissionFrameMask = 7;  // a spawn on every eighth frame
// Speeds 16 to 24, directions 8 to 24 (512 units a turn).
constexpr uint32_t kSpawnSpeedBase = 16, kSpawnSpeedSpread = 9;
constexpr uint32_t kSpawnDirectionBase = 8, kSpawnDirectionSpread = 17;
constexpr uint32_t kSpawnWord144 = 144;

// A value of the module's generator, stepped here: its seed's upper half.
uint32_t SparkDraw(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// The spawn is made one layer below the spark, of the kind the spark's
// frame names. Both draws are made with or without a spawn record, so that
// the seed never depends on how full the spawn ring is.
void EmitSpawn(GuestContext& c, const SparkEntry& e) {
  const int32_t layer = SubWrap(e.layer, 1);
  const uint32_t kind = Word(c, sym::SparkSpawnKinds, static_cast<uint32_t>(e.frame.get()));
  CreationWords& spawn = Creation(c);
  spawn.x = e.x.get();
  spawn.y = e.y.get();
  spawn.number = static_cast<uint32_t>(layer);
  spawn.kind = kind;
  const uint32_t record = c.Call<uint32_t>(sym::SpawnRingRecord, kind, layer);
  const uint32_t speed = kSpawnSpeedBase + SparkDraw(c) % kSpawnSpeedSpread;
  const uint32_t direction = kSpawnDirectionBase + SparkDraw(c) % kSpawnDirectionSpread;
  c.Call<uint32_t>(sym::SetVelocityFromAngle, record, speed, direction);
  if (record != 0) *gp<be<uint32_t>>(record + kSpawnWord144) = 0;
}

void DrawAnimatedSpark(GuestContext& c, const SparkEntry& e, bool emission_frame) {
  const int32_t frame = e.frame;
  if (frame <= kLastSparkFrame) {
    const gp<SpriteCommand> sprite =
        DrawSprite(c, kSparkFrames + static_cast<uint32_t>(frame), e.x, e.y, static_cast<uint32_t>(e.layer.get()));
    MirrorSprite(sprite, static_cast<uint32_t>(e.flip.get()));
  }
  // Frames past the strip draw nothing but still throw off their spawns.
  if (emission_frame) EmitSpawn(c, e);
}

// ---- stage 1: the fixed groups -----------------------------------------------

// A sprite of a group and its offset from the spark, in pixels.
struct GroupSprite {
  uint32_t sprite;
  int32_t dx, dy;
};

constexpr GroupSprite kGroup0[] = {{966, -80, 0},   {967, -56, 16}, {968, -56, 0},   {969, -64, -40},
                                   {970, -16, -72}, {971, 0, -88},  {972, 8, -112}};
constexpr GroupSprite kGroup1[] = {{973, -32, 64},  {974, -40, 32}, {975, 24, 32},   {976, -40, -40},
                                   {977, -40, -72}, {978, -24, -96}, {979, -8, -96}};
constexpr GroupSprite kGroup2[] = {{980, -16, 24}, {981, -32, -16}, {982, -48, -72}};
constexpr std::span<const GroupSprite> kGroups[] = {kGroup0, kGroup1, kGroup2};

void DrawSparkGroup(GuestContext& c, const SparkEntry& e) {
  const int32_t variant = e.frame;
  // Other variants draw nothing.
  if (variant < 0 || variant >= static_cast<int32_t>(std::size(kGroups))) return;
  for (const GroupSprite& s : kGroups[variant]) {
    DrawSprite(c, s.sprite, AddWrap(e.x, s.dx * kUnit), AddWrap(e.y, s.dy * kUnit),
               static_cast<uint32_t>(e.layer.get()));
  }
}

// ---- the ring ---------------------------------------------------------------

constexpr int32_t kSparkInUse = 1;
constexpr int32_t kAnimatedSpark = 0, kSparkGroup = 1;

void DrawSparkRing(GuestContext& c, uint32_t owner, uint32_t, uint32_t, uint32_t) {
  const gp<PhasedTargetWork> w = PhasedTargetWorkOf(owner);
  const bool emission_frame = (Word(c, sym::StageFrameCounter).get() & kEmissionFrameMask) == 0;
  for (const SparkEntry& e : w->sparks) {
    if (e.in_use != kSparkInUse) continue;
    switch (e.stage.get()) {
      case kAnimatedSpark:
        DrawAnimatedSpark(c, e, emission_frame);
        break;
      case kSparkGroup:
        DrawSparkGroup(c, e);
        break;
      default:
        break;
    }
  }
}

uint32_t SparkRingDrawTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                           uint32_t parameters) {
  DrawSparkRing(c, owner, manager, handle, parameters);
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DrawSparkRing, DrawSparkRing);
XRT_GUEST_ROUTINE(sym::SparkRingDrawTask, SparkRingDrawTask);

}  // namespace orvane::module
