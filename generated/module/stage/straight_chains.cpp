// Scene group 4: one straight chain per side. The chain hangs from an
// emitter that follows its owner and grows toward increasing y up to 320
// pixels; contact cuts it back at the touching box's top edge. A sound plays
// while the side's chain lives, and a chain that loses its caller draws its
// trail once as it ends. Also the clear of one side's share of the scene
// work areas.
//
// Sections: [Set-up and spawn] [Update and element routines] [Hit] [Draw]
//           [Scene areas]

#include <algorithm>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/players/score_award.h"
#include "generated/module/stage/beam_pools.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/players/ambrel_weapon_tables.h"
#include "generated/module/players/option_units.h"
#include "generated/module/stage/chain_frames.h"
#include "generated/module/stage/scene_group_draws.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

using StraightChain = SceneGroup4Element;

constexpr uint32_t kStraightLayerSide0 = 6, kStraightLayerSide1 = 11;
constexpr int32_t kStraightLengthHeld = 320;
constexpr int32_t kStraightScrollStep = 16;
constexpr uint32_t kStraightAnimationFrames = 8, kStraightFlickerFrames = 3,
                   kStraightSegmentFrames = 20;
constexpr int32_t kStraightSegmentSpacing = 0x100000;  // 16 pixels
constexpr uint32_t kStraightMirrorFrom = 256;

// The chain's sound: command byte side + 3, sound 82, volume 25, priority
// side + 73.
constexpr uint32_t kStraightSoundCommandBase = 3, kStraightChainSound = 82,
                   kStraightChainVolume = 25, kStraightSoundPriority = 73;

constexpr uint32_t kStraightEmitterLayer = 151, kStraightChainLayer = 150,
                   kStraightTipGlowLayer = 152, kStraightTrailLayer = 149;
constexpr uint32_t kStraightTipGlowSprite = 409;
constexpr int32_t kStraightTipRaise = 0x40000;
// A trail drawn in the first 60 frames after a spawn has at most 3 segments.
constexpr uint32_t kStraightShortTrailFrames = 60;
constexpr int32_t kStraightShortTrailSegments = 3;

// The contact object started where a cut chain touches: its kind, layer and
// lifetime words.
constexpr uint32_t kStraightContactKind = 5, kStraightContactLayer = 153,
                   kStraightContactWord = 104;
constexpr uint32_t kStraightContactSpread = 9;
constexpr int32_t kStraightContactLeft = 0x40000;

gp<StraightChain> StraightChainOf(const GuestContext& c, uint32_t side) {
  return ElementOf(Group4Slots(c) + side);
}

// The owner's position words.
constexpr uint32_t kOwnerX = 64, kOwnerY = 68;

// The origin: the emitter offset from the owner's position.
void PlaceStraightOrigin(gp<StraightChain> e) {
  SceneElement& head = e->head;
  head.y = AddWrap(head.base_y, *gp<be<int32_t>>(head.owner + kOwnerY));
  head.x = AddWrap(head.base_x, *gp<be<int32_t>>(head.owner + kOwnerX));
}

// Draws `count` segments down from the origin, the phase running backward
// through the 20-frame animation; `tint` finishes a drawn segment.
template <typename Tint>
void DrawStraightSegments(GuestContext& c, const SceneElement& head, int32_t count, uint32_t base,
                          uint32_t layer, Tint tint) {
  uint32_t p = (static_cast<uint32_t>(head.scroll_phase.get() >> 4) + kStraightSegmentFrames - 1) %
               kStraightSegmentFrames;
  int32_t y = head.y;
  for (int32_t k = 0; k < count; ++k) {
    tint(DrawSprite(c, base + p, head.x, y, layer), y);
    p = p == 0 ? kStraightSegmentFrames - 1 : p - 1;
    y = AddWrap(y, kStraightSegmentSpacing);
  }
}

// [Set-up and spawn] ------------------------------------------------------

void SceneGroup4Setup(GuestContext& c) {
  std::memset(HostOf(c.Address(sym::SceneGroup4Pool)), 0,
              kGroup4Elements * sizeof(SceneGroup4Slot));
  for (uint32_t side = 0; side < kSceneSides; ++side) {
    const gp<StraightChain> e = StraightChainOf(c, side);
    e->phase = static_cast<uint16_t>(AdvanceRandomSeed(c) >> 16) % kStraightFlickerFrames;
    // The common build's reset points the beam at its point block as the
    // segment and long beams' resets do; the base build's leaves it 0.
    if (Build().beam_pools == BeamPoolVersion::kCommon) {
      e->points_address = e.address() + static_cast<uint32_t>(offsetof(StraightChain, point_block));
    }
    const uint32_t layer = side == 0 ? kStraightLayerSide0 : kStraightLayerSide1;
    const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, layer));
    e->head.entry = entry.address();
    // A full display list leaves the element without an entry; the spawn
    // never starts it.
    if (!entry) continue;
    entry->context = e.address();
    entry->handler = c.Address(sym::SceneGroup4Hit);
  }
}

uint32_t SceneGroup4Spawn(GuestContext& c, gp<SceneSpawnRecord> r) {
  const uint32_t owner = r->owner;
  const uint32_t side = OwnerSide(*r);
  // The side comes from the caller: outside the pool nothing is written.
  if (side >= kSceneSides) return 0;
  const gp<StraightChain> e = StraightChainOf(c, side);
  SceneElement& head = e->head;
  const uint32_t kind = r->kind;

  e->latest_kind = static_cast<int16_t>(kind);
  e->keep_alive = 1;
  if (e->ran.get() != 0) return 0;

  const gp<ChainKindRecord> kind_record =
      KindRecord<ChainKindRecord>(c, sym::SceneGroup4KindTable, kind);
  const bool may_start = MayStartChain(e, kind_record);
  e->counter = NextInCycle(e->counter, kStraightAnimationFrames);
  e->spawn_frames = 0;
  if (!may_start) return 1;

  e->phase = NextInCycle(e->phase, kStraightFlickerFrames);
  CountChainStart(e);

  FillChainStart(e, {side, owner, kind, 0, kind_record,
                     KindRecord<ScenePositionRecord>(c, sym::SceneGroup4PositionTable, kind),
                     KindRecord<be<uint32_t>>(c, sym::SceneGroup4SpriteTable, kind)->get(),
                     KindRecord<be<uint32_t>>(c, sym::SceneGroup4ValueTable, kind)->get()});
  head.sub_state = 0;
  head.sprite_base = TableHalf(c, sym::SceneGroup4EmitterSprites, head.sprite_set);
  head.routine = c.Address(sym::SceneGroup4EnterMain);
  e->spawn_y = head.y.get() / 65536;

  be<uint32_t>& sound = Word(c, sym::HeldSoundFlags, side);
  if (sound.get() == 0) {
    sound = 1;
    c.Call(sym::PushSoundCommandD, side + kStraightSoundCommandBase, kStraightChainSound,
           kStraightChainVolume, side + kStraightSoundPriority);
  }
  return 1;
}

// [Update and element routines] ---------------------------------------------

uint32_t SceneGroup4EnterMain(GuestContext& c, gp<StraightChain> e) {
  e->head.sub_state = 0;
  e->head.routine = c.Address(sym::SceneGroup4Main);
  return 1;
}

void SceneGroup4Update(GuestContext& c) {
  for (uint32_t side = 0; side < kSceneSides; ++side) {
    const gp<StraightChain> e = StraightChainOf(c, side);
    SceneElement& head = e->head;
    UpdateChainElement(
        c, e, [&] { CountSpawnFrames(c, e, sym::SceneGroup4SpawnFrames); },
        [&] {
          // The sound word is cleared with the stop.
          c.Call(sym::PushSoundCommandE, static_cast<uint32_t>(head.side));
          head.sub_state = 0;
          head.routine = c.Address(sym::SceneGroup4Ending);
        });
  }
}

void SceneGroup4DrawElement(GuestContext& c, gp<StraightChain> e) {
  const SceneElement& head = e->head;
  const uint32_t mirror = static_cast<uint32_t>(head.angle.get()) >= kStraightMirrorFrom ? 1 : 0;
  MirrorSprite(
      DrawSprite(c, head.sprite_base + head.flicker, head.x, head.y, kStraightEmitterLayer),
      mirror);
}

uint32_t SceneGroup4Main(GuestContext& c, gp<StraightChain> e) {
  SceneElement& head = e->head;
  const gp<HitEntry> entry(head.entry);
  PlaceStraightOrigin(e);

  if (head.sub_state == 0) {
    SetUpContactCell(FirstCell(entry), e.address() + offsetof(SceneElement, x),
                     KindRecord<SceneBoxRecord>(c, sym::SceneGroup4BoxTable, head.kind),
                     head.value);
    head.sub_state = 1;
    head.state = kElementRunning;
  }

  // Through the symbol: the third character's libraries have a sprite of
  // their own.
  c.Call(sym::SceneGroup4DrawElement, e.address());
  int32_t length = AddWrap(head.length, head.growth);
  if (length > kStraightLengthHeld) length = kStraightLengthHeld;
  head.length = length;

  const gp<HitShape> cell = FirstCell(entry);
  cell->params.extent_down = std::clamp(length, 1, kStraightLengthHeld);
  cell->params.accepted = 0;
  cell->params.chain_points = AddWrap(static_cast<int32_t>(static_cast<uint32_t>(length) << 16), head.y);

  const int32_t scroll = head.scroll_phase.get() + kStraightScrollStep;
  head.scroll_phase = scroll >= kStraightLengthHeld ? 0 : scroll;
  StepChainAnimation(head, kStraightAnimationFrames);
  head.flicker = static_cast<uint8_t>(NextInCycle(head.flicker, kStraightFlickerFrames));
  return 1;
}

uint32_t SceneGroup4Ending(GuestContext& c, gp<StraightChain> e) {
  const SceneElement& head = e->head;
  PlaceStraightOrigin(e);
  int32_t count = SubWrap(e->spawn_y, head.y.get() >> 16) / 16 + 1;
  if (Word(c, sym::SceneGroup4SpawnFrames).get() <= kStraightShortTrailFrames &&
      count > kStraightShortTrailSegments) {
    count = kStraightShortTrailSegments;
  }
  const uint32_t base = TableHalf(c, sym::SceneGroup4SegmentSprites, head.sprite_set);
  DrawStraightSegments(
      c, head, count, base, kStraightTrailLayer,
      [&](gp<SpriteCommand> segment, int32_t) { FlagSprite(c, segment, 0x02233000); });
  return 0;
}

// [Hit] ---------------------------------------------------------------------

// Contact moves the chain's end up to the top edge of what it touches.
uint32_t SceneGroup4Hit(GuestContext& c, uint32_t contact, uint32_t cell_words,
                        gp<StraightChain> e) {
  const gp<HitShape> cell(cell_words - offsetof(HitShape, params));
  const int32_t top = static_cast<int32_t>(cell->params.recorded_box[1].get() << 16);
  if (cell->params.chain_points.get() < top) return 0;
  cell->params.chain_points = top;
  AwardHit(c, contact, e->head.owner.get(), static_cast<uint32_t>(e->head.kind),
           PositionOf(gp<SceneElement>(e.address())), 0u);
  return 1;
}

// [Draw] --------------------------------------------------------------------

// Where a cut chain touches, now and then a contact object.
void StartStraightContact(GuestContext& c, const SceneElement& head, int32_t tip_y) {
  const uint32_t a = static_cast<uint16_t>(AdvanceRandomSeed(c) >> 16) % kStraightContactSpread;
  const uint32_t b = static_cast<uint16_t>(AdvanceRandomSeed(c) >> 16) % kStraightContactSpread;
  const uint32_t angle = static_cast<uint32_t>(head.angle.get()) + kStraightMirrorFrom;
  CreationWords& creation = Creation(c);
  creation.x = SubWrap(AddWrap(head.x, static_cast<int32_t>(a << 16)), kStraightContactLeft);
  creation.value = angle;
  creation.y = AddWrap(tip_y, static_cast<int32_t>(b << 16));
  creation.number = kStraightContactLayer;
  creation.kind = kStraightContactKind;
  creation.extra = kStraightContactWord;
  c.Call<uint32_t>(sym::StartEffectRecord, kStraightContactKind, kStraightContactLayer, angle,
                   kStraightContactWord);
}

void DrawStraightChain(GuestContext& c, gp<StraightChain> e, bool plain) {
  SceneElement& head = e->head;
  const uint32_t frame = head.frame;
  const uint32_t set = head.sprite_set;
  const uint32_t tip_sprite = frame + TableHalf(c, sym::SceneGroup4TipSprites, set);
  const uint32_t segment_base = TableHalf(c, sym::SceneGroup4SegmentSprites, set);
  const uint32_t overlay = TableHalf(c, sym::SceneGroup4OverlaySprites, set) +
                           TableHalf(c, sym::SceneGroup4OverlayOffsets, frame);

  const gp<HitShape> cell = FirstCell(gp<HitEntry>(head.entry));
  const int32_t length = SubWrap(cell->params.chain_points, head.y) / 65536;
  head.length = length;
  DrawStraightSegments(c, head, length / 16 + 1, segment_base, kStraightChainLayer,
                       [&](gp<SpriteCommand>, int32_t y) {
                         if (plain) return;
                         FlagSprite(c, DrawSprite(c, overlay, head.x, y, kStraightChainLayer),
                                    0x0221FF00, 0x00004080);
                       });

  const int32_t tip_y = std::max(SubWrap(cell->params.chain_points, kStraightTipRaise), head.y.get());
  DrawSprite(c, tip_sprite, head.x, tip_y, kStraightChainLayer);
  FlagSprite(c,
             DrawSprite(c, kStraightTipGlowSprite + 2 * set, head.x,
                        AddWrap(tip_y, kStraightTipRaise), kStraightTipGlowLayer),
             0x02217000, 0x00303080);

  if (cell->params.accepted.get() != 0 && (Word(c, sym::StageFrameCounter).get() & 1) == 0) {
    StartStraightContact(c, head, tip_y);
  }
}

}  // namespace

void SceneGroup4Draw(GuestContext& c, uint32_t side) {
  const gp<StraightChain> e = StraightChainOf(c, side);
  if (e->live_count.get() != 0) DrawStraightChain(c, e, PlainPlayMode(c));
}

// [Scene areas] ---------------------------------------------------------------

namespace {

void ClearSceneAreasOfSide(GuestContext& c, uint32_t side) {
  // The side comes from outside the module's code: only the two sides' halves
  // are cleared.
  if (side >= kSceneSides) return;
  ClearOptionBlocksOfSide(c, side);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SceneGroup4Setup, SceneGroup4Setup);
XRT_GUEST_ROUTINE(sym::SceneGroup4Update, SceneGroup4Update);
XRT_GUEST_ROUTINE(sym::SceneGroup4Spawn, SceneGroup4Spawn);
XRT_GUEST_ROUTINE(sym::SceneGroup4EnterMain, SceneGroup4EnterMain);
XRT_GUEST_ROUTINE(sym::SceneGroup4Main, SceneGroup4Main);
XRT_GUEST_ROUTINE(sym::SceneGroup4Ending, SceneGroup4Ending);
ORVANE_ROUTINE_VERSIONS(sym::SceneGroup4DrawElement, &BuildDescriptor::ambrel_unit_variants, &SceneGroup4DrawElement,
                        &AmbrelDrawWeaponSpriteD);
ORVANE_ROUTINE_VERSIONS(sym::SceneGroup4Hit, &BuildDescriptor::beam_pools, &SceneGroup4Hit, &ClipBeamHit,
                        &AmbrelHitWeaponEntryD);
XRT_GUEST_ROUTINE(sym::SceneGroup4Draw, SceneGroup4Draw);
XRT_GUEST_ROUTINE(sym::ClearSceneAreasOfSide, ClearSceneAreasOfSide);

}  // namespace orvane::module
