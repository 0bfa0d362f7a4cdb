// The trail shooter: a shootable flyer that follows the heading and speed
// its animation script hands it, bobs four attached parts up and down and
// fires bursts whose pattern depends on the course. Here: its set-up, the
// parts it attaches, the small routines it installs and its drawing.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/shooters.h"
#include "generated/module/enemies/trail_shooter.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace trail_shooter {

constexpr int32_t kHitPoints = 832;
constexpr int32_t kInvulnerableFrames = 80;
constexpr int32_t kDrawLayer = 130;
constexpr int32_t kStartAim = 256;
constexpr uint32_t kBodyBoxes = 2;
constexpr uint32_t kBodyGroup = 0;

// The two boxes both follow the position, two pixels up: a narrow, tall one
// for the hull and a wide, flat one for the wings.
struct TrailBox {
  int32_t right, left, below, above;
};
constexpr TrailBox kBoxes[kBodyBoxes] = {
    {16, 16, 36, 30},  // hull
    {40, 40, 11, 7},   // wings
};
constexpr uint32_t kBoxClass = 1;
constexpr uint32_t kBoxOffsetY = 0xFFFE0000;

// The parameter block of one attached part.
struct ObjectPartParameters {
  be<uint32_t> kind;
  be<uint32_t> followed_pair;
  be<int32_t> offset_x, offset_y;
  be<int32_t> layers[2];
  be<uint32_t> heading_word;
  be<uint32_t> angle;
  be<uint32_t> word_32;
};
XRT_CHECK_OFFSET(ObjectPartParameters, layers, 16);
XRT_CHECK_OFFSET(ObjectPartParameters, word_32, 32);
XRT_CHECK_SIZE(ObjectPartParameters, 36);

// The four parts: a pair on each anchor, left and right, angled outward.
struct TrailPart {
  uint32_t anchor;
  int32_t offset_x, offset_y;
  uint32_t angle;
};
constexpr TrailPart kParts[] = {
    {0, -0x1C0000, 0x40000, 232},
    {0, 0x1C0000, 0x40000, 280},
    {1, -0x1C0000, -0x40000, 232},
    {1, 0x1C0000, -0x40000, 280},
};
constexpr uint32_t kPartKind = 3;

// The sprites: wing, gun and hull frames.
constexpr uint32_t kWingSprites = 9727;
constexpr uint32_t kGunSprites = 9694;
constexpr uint32_t kHullSprites = 9662;
constexpr uint32_t kFrameMask = 31;

uint32_t Address(gp<TrailShooterWork> w, size_t offset) { return w.address() + static_cast<uint32_t>(offset); }
// The position pair that anchor `k`'s parts follow.
uint32_t AnchorAddress(gp<TrailShooterWork> w, uint32_t k) {
  return Address(w, offsetof(TrailShooterWork, anchors) + 8 * k);
}

// The body's set-up: its hit routine has the object; a chain shorter than
// two boxes fills what it has.
void SetUpBody(gp<TrailShooterWork> w, gp<HitEntry> body) {
  for (uint32_t i = 0; i < kBodyBoxes; ++i) {
    const gp<HitShape> box = LayoutCell(body, i);
    if (!box) continue;
    box->params.flags = kBoxClass;
    box->params.extent_right = kBoxes[i].right;
    box->params.extent_left = kBoxes[i].left;
    box->params.extent_down = kBoxes[i].below;
    box->params.extent_up = kBoxes[i].above;
    box->params.offset_word_y = kBoxOffsetY;
    box->params.position = Address(w, offsetof(TrailShooterWork, pos_x));
  }
}

// The seed's next draw, 0 to 15.
int32_t DrawPhase(const GuestContext& c) { return static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & 15); }

// The shot countdown, the pause between bursts and the burst length from
// the difficulty level G and the course; a calm player state (its byte 0)
// waits longer.
void SetUpBursts(GuestContext& c, gp<TrailShooterWork> w, GameBlock block, int32_t r) {
  const uint32_t g = Word(c, sym::DifficultyLevel);
  w->course = block->mode;
  w->aim = kStartAim;
  w->shots = 1;
  w->burst_pause = static_cast<int32_t>(136u - ((3u * g) >> 3));
  w->burst_length = 1;
  w->aim_countdown = 1;
  w->shot_countdown = static_cast<int32_t>(static_cast<uint32_t>(r) - (g >> 3) + 64u);
  w->aim_reload = 1;
  switch (w->course.get()) {
    case 0:
      w->burst_pause = static_cast<int32_t>(132u - (g >> 2));
      break;
    case 1:
      w->shots = 2;
      w->burst_pause = static_cast<int32_t>(132u - (g >> 2));
      break;
    case 2:
      w->shots = 2;
      w->burst_pause = static_cast<int32_t>(128u - ((5u * g) >> 4));
      break;
    default:
      break;
  }
  if (block->fire_anywhere == 0) {
    const int32_t r2 = DrawPhase(c);
    w->burst_pause = 128;
    w->shot_countdown = 128 + r2;
  }
}

// A sprite of the shooter drawn with its colour; 0 when none was made.
gp<SpriteCommand> DrawTinted(GuestContext& c, gp<TrailShooterWork> w, uint32_t id, uint32_t x, uint32_t y,
                             int32_t layer) {
  const gp<SpriteCommand> sprite =
      DrawSprite(c, id, static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<uint32_t>(layer));
  if (sprite) sprite->colour = w->colour;
  return sprite;
}

// A signed byte of an offset table as a 16.16 offset.
uint32_t Pixels(int8_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)) << 16; }

}  // namespace trail_shooter

void TrailShooterAddParts(GuestContext& c, gp<ObjectRecord> object) {
  using namespace trail_shooter;
  const gp<TrailShooterWork> w = LayerWork<TrailShooterWork>(object);
  const int32_t layer = BaseDrawOrder(object);
  for (const TrailPart& part : kParts) {
    StackFrame frame(c.ctx, c.base, sizeof(ObjectPartParameters));
    const gp<ObjectPartParameters> block = frame.Alloc<ObjectPartParameters>();
    block->kind = kPartKind;
    block->followed_pair = AnchorAddress(w, part.anchor);
    block->offset_x = part.offset_x;
    block->offset_y = part.offset_y;
    block->layers[0] = SubWrap(layer, 1);
    block->layers[1] = SubWrap(layer, 2);
    block->heading_word = Address(w, offsetof(TrailShooterWork, heading));
    block->angle = part.angle;
    c.Call<uint32_t>(sym::AddObjectPart, object, block);
  }
}

void TrailShooterInit(GuestContext& c, gp<ObjectRecord> object) {
  using namespace trail_shooter;
  // Without room in the heap the shooter is listed for removal at once.
  const gp<TrailShooterWork> w(SetUpChildWork(c, object, static_cast<uint32_t>(sizeof(TrailShooterWork)),
                                              sym::TrailShooterInit));
  if (!w) return;
  w->drops = object->spawn_word_b;
  // Without a body the shooter flies on but cannot be hit.
  const gp<HitEntry> body =
      TakeHittableEntry(c, object.address(), kBodyBoxes, kBodyGroup, sym::TrailShooterHit);
  w->body = body.address();
  if (body) SetUpBody(w, body);

  w->hit_points = kHitPoints;
  object->draw_order = kDrawLayer;
  w->pos_x = object->x;
  w->pos_y = object->y;
  object->script_step = c.Address(sym::StoreMoveEventA);
  object->script_running = 1;
  object->script_word = 0;
  c.Call<uint32_t>(sym::ScriptInterpreter, object);
  w->layer = static_cast<uint32_t>(LayerIndex(object));

  const int32_t r = DrawPhase(c);
  SetUpBursts(c, w, GameBlock::Current(c), r);
  w->invulnerable = kInvulnerableFrames;
  w->burst_length = w->shots;

  w->oscillators[0].phase = 256;
  w->oscillators[2].phase = 256;
  w->oscillators[1].phase = 300;
  w->oscillators[3].phase = 0;
  TrailShooterAddParts(c, object);

  object->second_update = c.Address(sym::TrailShooterAttack);
  SetClassRoutines(c, object, sym::TrailShooterUpdate, sym::TrailShooterDraw, sym::ReleaseBodyAt88);
}

uint32_t StoreMoveEventA(GuestContext&, uint32_t /*unused*/, int32_t speed, uint32_t heading, uint32_t /*unused*/,
                         gp<ObjectRecord> object) {
  return TakeShooterMove<TrailShooterWork>(object, speed, heading);
}

void ReleaseBodyAt88(GuestContext& c, gp<ObjectRecord> object) { ReleaseShooterBody<TrailShooterWork>(c, object); }

void CountPlayerWord64(GuestContext&, uint32_t /*player*/, gp<TrailShooterWork> w) {
  w->players = w->players.get() + 1;
}

// Wing, mirrored wing, gun and hull. The wings flap with the animation
// frame, the gun turns with the aim, gun and hull bob with their
// oscillators.
void TrailShooterDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace trail_shooter;
  const gp<TrailShooterWork> w = LayerWork<TrailShooterWork>(object);
  const uint32_t x = static_cast<uint32_t>(w->pos_x.get());
  const uint32_t y = static_cast<uint32_t>(w->pos_y.get());
  const int32_t layer = BaseDrawOrder(object);
  const gp<int8_t> wing = c.Data<int8_t>(sym::TrailShooterWingOffsets);
  const gp<int8_t> gun = c.Data<int8_t>(sym::TrailShooterGunOffsets);

  const uint32_t f = static_cast<uint32_t>(w->frame.get()) & kFrameMask;
  DrawTinted(c, w, kWingSprites + f, x + Pixels(wing[2 * f]) - 0xC0000u, y + Pixels(wing[2 * f + 1]) - 0x100000u,
             layer);

  const uint32_t g = (static_cast<uint32_t>(w->frame.get()) + 1) & kFrameMask;
  MirrorSprite(DrawTinted(c, w, kWingSprites + g, x + 0xC0000u - Pixels(wing[2 * g]),
                          y + Pixels(wing[2 * g + 1]) - 0x100000u, layer),
               1);

  const int32_t aim = w->aim;
  const int32_t step = aim >= 320 ? 128 : std::max(aim, 192) - 192;
  const uint32_t k = static_cast<uint32_t>(step / 4);
  const int32_t gun_bob = w->oscillators[kTrailGunOscillator].value.get() / 10;
  DrawTinted(c, w, kGunSprites + k, x + Pixels(gun[2 * k]) + 0x40000u,
             y + Pixels(gun[2 * k + 1]) - 0x1C0000u + static_cast<uint32_t>(gun_bob), layer);

  const int32_t hull_bob = w->oscillators[kTrailBodyOscillator].value.get() / 10;
  DrawTinted(c, w, kHullSprites + f, x, y + static_cast<uint32_t>(hull_bob), layer);
}

XRT_GUEST_ROUTINE(sym::TrailShooterInit, TrailShooterInit);
XRT_GUEST_ROUTINE(sym::TrailShooterAddParts, TrailShooterAddParts);
XRT_GUEST_ROUTINE(sym::TrailShooterDraw, TrailShooterDraw);
XRT_GUEST_ROUTINE(sym::StoreMoveEventA, StoreMoveEventA);
XRT_GUEST_ROUTINE(sym::ReleaseBodyAt88, ReleaseBodyAt88);
XRT_GUEST_ROUTINE(sym::ReleaseBodyAt88Twin1, ReleaseBodyAt88);
XRT_GUEST_ROUTINE(sym::ReleaseBodyAt88Twin2, ReleaseBodyAt88);
XRT_GUEST_ROUTINE(sym::ReleaseBodyAt88Twin3, ReleaseBodyAt88);
XRT_GUEST_ROUTINE(sym::CountPlayerWord64, CountPlayerWord64);

}  // namespace orvane::module
