// The side display: once per frame for each side of the playfield, the
// side's scene-group chains, then its own sprites: the main sprite and its
// overlay, four animated anchor sprites, the status sprite, two level
// sprites and the mirrored pair beside the main sprite.
//
// Sections: [Colours and tints] [Main and anchor sprites] [Status sprite]
//           [Level sprites and side pair] [Routine]

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/scene_group_draws.h"
#include "generated/module/stage/scene_groups.h"
#include "generated/module/stage/side_display_parts.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int8_t kLargeStyle = kLargeSideStyle;

// The second mirror bit flips the sprite upside down.
constexpr uint32_t kMirrorX = kMirrorBit, kMirrorY = kMirrorBit << 1;
constexpr uint32_t kAdditive = kAdditivePattern, kBrightAdditive = kAdditivePatternB;
constexpr uint32_t kSoftAdditive = 0x02130000;

constexpr uint32_t kMainLayer = 160;
constexpr uint32_t kMainSprite = 419, kMainOverlayBase = 372;
constexpr int32_t kModeFlagCount = 1;
constexpr int32_t kCountHigh = 40;

struct AnchorSprite {
  uint32_t base;
  uint32_t frame_offset;
  uint32_t frame_mask;
  uint32_t layer;
  uint32_t mode;
};

// The side's source record and the second record it points to.
struct SideSource {
  uint8_t source_owned_0[112];
  be<int32_t> level;  // level A
  uint8_t source_owned_116[12];
  be<uint32_t> second;  // the second record
  uint8_t source_owned_132[32];
  be<uint32_t> phase;  // phase counter
  uint8_t source_owned_168[8];
  be<int32_t> count;  // count v
};
XRT_CHECK_OFFSET(SideSource, level, 112);
XRT_CHECK_OFFSET(SideSource, second, 128);
XRT_CHECK_OFFSET(SideSource, phase, 164);
XRT_CHECK_OFFSET(SideSource, count, 176);

struct SideSecond {
  uint8_t second_owned_0[84];
  be<int32_t> mode_flag;
  uint8_t second_owned_88[32];
  be<int32_t> level;  // level B
};
XRT_CHECK_OFFSET(SideSecond, mode_flag, 84);
XRT_CHECK_OFFSET(SideSecond, level, 120);

// What the status sprite's selection leaves in its output block.
struct StatusSprite {
  be<uint32_t> id;
  be<uint32_t> mirror;
  uint8_t selection_owned_8[4];
  be<int32_t> x, y;  // offsets from the main sprite, 16.16
};
XRT_CHECK_OFFSET(StatusSprite, x, 12);
XRT_CHECK_SIZE(StatusSprite, 20);

// [Colours and tints] ---------------------------------------------------------

uint32_t Colour(int32_t r, int32_t g, int32_t b) {
  return (static_cast<uint32_t>(r) & 0xFF) << 16 | (static_cast<uint32_t>(g) & 0xFF) << 8 |
         (static_cast<uint32_t>(b) & 0xFF);
}

// An intensity in its header bits; intensities count modulo 256.
uint32_t Intensity(int32_t level) { return (static_cast<uint32_t>(level) & 0xFF) << kFadeShift; }

// An absent source or second record reads as zeros.
SideSource SourceOf(gp<PlayerShip> r) {
  SideSource source{};
  if (const gp<SideSource> p(r->status); p) source = *p;
  return source;
}
SideSecond SecondOf(const SideSource& source) {
  SideSecond second{};
  if (const gp<SideSecond> p(source.second); p) second = *p;
  return second;
}

// [Main and anchor sprites] ---------------------------------------------------

struct MainTint {
  uint32_t colour;
  int32_t intensity;
};

MainTint MainTintOf(const GuestContext& c, gp<PlayerShip> r) {
  const SideSource source = SourceOf(r);
  const SideSecond second = SecondOf(source);
  const bool has_source = r->status.get() != 0;
  if (second.mode_flag.get() == kModeFlagCount) {
    const int32_t v = source.count;
    if (has_source && v != 0) {
      return {v >= kCountHigh ? 0x801010u : 0x008010u, MulWrap(2, AddWrap(v, 40))};
    }
    return {0x001080, 80};
  }
  const uint32_t divisor = Word(c, sym::SidePhaseDivisor);
  const uint32_t k = has_source && divisor != 0 ? source.phase.get() / divisor : 0;
  if (k & 1) return {0x001080, 80};
  return {r->ship_type >= kLargeStyle ? 0x801010u : 0x008010u, 80};
}

void DrawMainSprites(GuestContext& c, gp<PlayerShip> r, MainTint tint) {
  const int32_t x = r->x, y = r->y;
  FlagSprite(c, DrawSprite(c, kMainSprite, x, y, kMainLayer), kAdditive | Intensity(tint.intensity),
             tint.colour);
  const uint32_t overlay = Word(c, sym::SideOverlayBases, r->second_cycle_index) + kMainOverlayBase;
  FlagSprite(c, DrawSprite(c, overlay, x, y, kMainLayer),
             kAdditive | Intensity(AddWrap(tint.intensity, 16)), tint.colour);
}

// The anchor point: the side's anchor object's first node's position pair
// plus its offset. None when the anchor object has no node.
bool AnchorPoint(gp<PlayerShip> r, int32_t* x, int32_t* y) {
  const gp<HitEntry> anchor(r->hit_entry);
  if (!anchor || anchor->first_shape.get() == 0) return false;
  const gp<HitShape> node = FirstCell(anchor);
  // The node's offset halfwords read as 16.16 words.
  const int32_t dx = *gp<be<int32_t>>(node.address() + offsetof(HitShape, params.offset_x));
  const int32_t dy = *gp<be<int32_t>>(node.address() + offsetof(HitShape, params.offset_y));
  const gp<be<int32_t>> pair(node->params.position);
  *x = AddWrap(pair[0], dx);
  *y = AddWrap(pair[1], dy);
  return true;
}

void DrawAnchorSprites(GuestContext& c, gp<PlayerShip> r) {
  int32_t x = 0, y = 0;
  // A side set-up that made no node leaves the anchor sprites out.
  if (!AnchorPoint(r, &x, &y)) return;
  const uint32_t f = static_cast<uint32_t>(r->anchor_frame.get());
  const int32_t level = r->hold_gauge;
  const int32_t q = level / 15;
  const auto draw = [&](const AnchorSprite& s, int32_t intensity, uint32_t colour, bool coloured) {
    const gp<SpriteCommand> sprite =
        DrawSprite(c, s.base + ((f + s.frame_offset) & s.frame_mask), x, y, s.layer);
    if (coloured) {
      FlagSprite(c, sprite, s.mode | Intensity(intensity), colour);
    } else {
      FlagSprite(c, sprite, s.mode | Intensity(intensity));
    }
  };
  if (r->ship_type < kLargeStyle) {
    draw({5212, 0, 31, 162, kAdditive}, level, 0, false);
    draw({5212, 16, 31, 162, kSoftAdditive | kMirrorX}, 5 * q, Colour(7 * q, 14 * q, 7 * q), true);
    draw({5244, 7, 15, 219, kSoftAdditive}, 8 * q, Colour(8 * q, 14 * q, 8 * q), true);
    draw({5244, 0, 15, 219, kSoftAdditive}, 10 * q, Colour(10 * q, 14 * q, 10 * q), true);
    return;
  }
  const uint32_t grey = Colour(level, level, level);
  draw({5292, 0, 63, 219, kSoftAdditive}, level, grey, true);
  draw({5292, 0, 63, 219, kSoftAdditive | kMirrorX}, level, grey, true);
  draw({5292, 32, 63, 219, kSoftAdditive | kMirrorY}, 5 * q, Colour(4 * q, 5 * q, 5 * q), true);
  draw({5292, 32, 63, 219, kSoftAdditive | kMirrorX | kMirrorY}, 5 * q, Colour(4 * q, 5 * q, 5 * q),
       true);
}

// [Status sprite] -------------------------------------------------------------

void DrawStatusSprite(GuestContext& c, gp<PlayerShip> r, uint32_t side) {
  StackFrame frame(c.ctx, c.base, sizeof(StatusSprite));
  // The output block starts zeroed: no stack garbage reaches the selection.
  const gp<StatusSprite> out = frame.Alloc<StatusSprite>();
  const uint32_t status = PoseRecordOf(c, side);
  if (c.Call<uint32_t>(sym::SelectStatusSprite, status, out) == 0) return;
  const uint32_t mirror = out->mirror;
  const int32_t dx = mirror == 1 ? SubWrap(0, out->x) : out->x.get();
  const gp<SpriteCommand> sprite =
      DrawSprite(c, out->id, AddWrap(r->x, dx), AddWrap(r->y, out->y), kMainLayer);
  if (!sprite) return;
  // The status sprite flashes while the game block's start gate holds.
  if (GameBlock::Fixed(c)->start_gate.get() != 0) {
    FlagSprite(
        c, sprite,
        kBrightAdditive | Intensity(static_cast<int32_t>(Word(c, sym::SideFlashLevel).get())));
  }
  const int32_t grey = 128 - r->hold_gauge.get() / 10;
  MirrorSprite(sprite, mirror);
  sprite->colour = Colour(grey, grey, grey);
}

// [Level sprites and side pair] -------------------------------------------------

constexpr uint32_t kLevelSprite = 42666, kLevelGlowSprite = 42682;
constexpr uint32_t kLevelLayer = 156, kLevelGlowLayer = 158, kPairLayer = 159;
constexpr uint32_t kLevelColour = 0xFF8040;
constexpr uint32_t kLevelHeld = 63;
constexpr int32_t kPairSpread = 12 * 0x10000;

void DrawLevelSprites(GuestContext& c, gp<PlayerShip> r) {
  const SideSource source = SourceOf(r);
  const SideSecond second = SecondOf(source);
  uint32_t g = static_cast<uint32_t>(AddWrap(source.level, second.level));
  if (g != 0) {
    const int32_t timer = r->level_timer - 1;
    if (timer < 0) {
      r->level_timer = static_cast<int8_t>(r->level_period);
      r->level_frame = static_cast<int8_t>(r->level_frame + 1 == 16 ? 0 : r->level_frame + 1);
    } else {
      r->level_timer = static_cast<int8_t>(timer);
    }
    if (g > kLevelHeld) g = kLevelHeld;
  }
  const int32_t x = r->x, y = r->y;
  FlagSprite(c, DrawSprite(c, kLevelSprite + r->level_frame, x, y, kLevelLayer),
             kBrightAdditive | g << 10, kLevelColour);
  FlagSprite(c, DrawSprite(c, kLevelGlowSprite, x, y, kLevelGlowLayer), kAdditive | g << 9,
             kLevelColour);
}

// [Routine] -----------------------------------------------------------------------

void SideDisplayDraw(GuestContext& c, uint32_t, gp<PlayerShip> r) {
  const uint32_t side = r->player;
  SceneGroup1Draw(c, side);
  SceneGroup4Draw(c, side);
  SceneGroup3Draw(c, side);
  if (r->special_state == kShipWaiting) return;

  if (r->special_state < kShipDestroyed) {
    StepAnchorFrame(r);
    DrawMainSprites(c, r, MainTintOf(c, r));
    DrawAnchorSprites(c, r);
  }
  DrawStatusSprite(c, r, side);
  if (r->special_state < kShipDestroyed) {
    DrawLevelSprites(c, r);
    DrawSidePair(c, r, kPairLayer);
  }
}

}  // namespace

void StepAnchorFrame(gp<PlayerShip> r) {
  const int32_t timer = SubWrap(r->anchor_timer, 1);
  if (timer >= 0) {
    r->anchor_timer = timer;
    return;
  }
  r->anchor_timer = r->ship_type < kLargeStyle ? r->anchor_period.get() : 0;
  const int32_t frame = r->anchor_frame.get() + 1;
  r->anchor_frame = frame == 64 ? 0 : frame;
}

void DrawSidePair(GuestContext& c, gp<PlayerShip> r, uint32_t layer) {
  const uint32_t b = Word(c, sym::SidePairFrames, r->cycle_index);
  const bool large = r->ship_type >= kLargeStyle;
  const uint32_t base = large ? 43704 : 43688;
  const int32_t y = SubWrap(r->y, large ? 9 * 0x10000 : 0x10000);
  const uint32_t tint = r->ship_parameter;
  const int32_t left = SubWrap(r->x, kPairSpread), right = AddWrap(r->x, kPairSpread);
  FlagSprite(c, DrawSprite(c, base + b, left, y, layer), 0x02218000);
  FlagSprite(c, DrawSprite(c, base + b, left, y, layer), 0x02138000, tint);
  const uint32_t mirrored = base + ((b - 8) & 15);
  FlagSprite(c, DrawSprite(c, mirrored, right, y, layer), 0x06218000);
  FlagSprite(c, DrawSprite(c, mirrored, right, y, layer), 0x02138000 | kMirrorX, tint);
}

// The base library's display, which the second character's modules share;
// the first character's normal module has its own. The fourth character's
// modules draw with a close variant of it and the third character's with one
// of their own, over ship records whose fields lie at those libraries' own
// offsets; neither version is given step by step, so neither is built (they
// register nothing here): the base body would read and write the wrong
// fields of their ships.
ORVANE_ROUTINE_VERSIONS(sym::SideDisplayDraw, &BuildDescriptor::character_display, &SideDisplayDraw,
                        &DrawPlayerCharacter, kNotBuilt, kNotBuilt);

}  // namespace orvane::module
