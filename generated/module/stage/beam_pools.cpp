// The common build's beam pools: the segment beams' frame (their angle
// steered by the owner's pattern, their countdown, their own routines), the
// segment and long beams' draws, the long beam's hit and the clip beam's hit,
// which score with the cut point and say whether the cut lies near the beam's
// origin. The frame and the draws take the angle and what they show from
// their callers, so that a library's own forms share them.
#include "generated/module/stage/beam_pools.h"

#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/players/score_award.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace beam_pools {

using xrt::kit::StackFrame;

// [Segment beams] ---------------------------------------------------------

constexpr uint32_t kSegmentPasses = 8;
constexpr uint32_t kOwnerRecords = 2;
// Entries of the steering pattern table (the table's 240 bytes).
constexpr int32_t kSteeringPatterns = 120;
constexpr uint32_t kAngleMask = 511;
constexpr int8_t kStateTwiceBelow = 1;  // states up to this run their routine twice a frame

// The record a segment beam follows for its steering.
struct SegmentBeamLink {
  uint8_t record_owned_0[7];
  int8_t pattern;  // index into the steering pattern table
  uint8_t record_owned_8[12];
  be<uint32_t> steering_hold;  // non-zero: the beam keeps its owner's angle
};
XRT_CHECK_OFFSET(SegmentBeamLink, pattern, 7);
XRT_CHECK_OFFSET(SegmentBeamLink, steering_hold, 20);

// One steering rule: pattern and mode, the turn added to the owner's angle,
// and the band of results that is pulled back to its edge.
struct SteeringRule {
  uint16_t pattern;
  int32_t mode;  // kAnyOtherMode: every mode the rows before it leave
  int32_t turn;
  uint32_t band_low, band_high, clamp;
};
constexpr int32_t kAnyOtherMode = -1;
constexpr SteeringRule kSteeringRules[] = {
    {2, 0, 8, 49, 255, 48},          {2, kAnyOtherMode, -8, 256, 463, 464},
    {3, 1, -8, 256, 455, 456},       {3, 2, 8, 57, 255, 56},
    {4, 0, 4, 49, 255, 48},          {4, 1, -4, 256, 463, 464},
    {4, 2, 12, 65, 255, 64},         {4, 3, -12, 256, 447, 448},
};

gp<SceneGroup1Element> SegmentBeam(const GuestContext& c, uint32_t k) {
  return ElementOf(Group1Slots(c) + static_cast<int32_t>(k));
}

// The beam's angle this frame: its owner's angle, turned by the pattern of
// the record it follows and the beam's steering mode.
int32_t SteeredAngle(GuestContext& c, gp<SceneGroup1Element> o) {
  const uint32_t owner = o->side;
  // Only the two owner records exist: a beam naming another keeps its angle.
  if (owner >= kOwnerRecords) return o->head.steering.get();
  const int32_t a = ShipOf(c, owner)->spread_offset.get();
  // A beam that follows no record is not steered.
  if (o->head.owner.get() == 0) return a;
  const gp<SegmentBeamLink> link(o->head.owner.get());
  if (link->steering_hold.get() != 0) return a;
  // A pattern index outside the table steers nothing.
  if (link->pattern < 0 || link->pattern >= kSteeringPatterns) return a;
  const uint16_t pattern = TableHalf(c, sym::SegmentBeamSteeringPatterns, static_cast<uint32_t>(link->pattern));
  const int32_t mode = static_cast<int32_t>(o->steering_flags.get());
  for (const SteeringRule& rule : kSteeringRules) {
    if (rule.pattern != pattern || (rule.mode != kAnyOtherMode && rule.mode != mode)) continue;
    const uint32_t angle = static_cast<uint32_t>(AddWrap(a, rule.turn)) & kAngleMask;
    return static_cast<int32_t>(angle >= rule.band_low && angle <= rule.band_high ? rule.clamp : angle);
  }
  return a;
}

// One pass over a beam; true when the walk moves on to the next beam, false
// when the beam ended and the next pass looks at it again.
bool SegmentBeamPass(GuestContext& c, gp<SceneGroup1Element> o, SegmentBeamSteering steering) {
  SceneElement& e = o->head;
  const uint32_t active = o->live_count;
  o->ran = 0;
  if (active == 0) {
    o->keep_alive = 0;
    return true;
  }
  e.reference_x = o->keep_x;
  e.reference_y = o->keep_y;
  o->spawn_frames = std::min(o->spawn_frames.get() + 1, kSpawnFramesHeld);
  Word(c, sym::SceneGroup1SpawnFrames) = o->spawn_frames;
  e.steering = static_cast<int16_t>(steering(c, o));
  if (e.state == kElementFree) {
    o->keep_alive = 0;
    return true;
  }
  if (static_cast<uint32_t>(o->latest_kind.get()) != e.kind) o->keep_alive = 0;
  o->ran = 1;
  const int8_t state = static_cast<int8_t>(e.state);
  if (o->keep_alive != 0) {
    o->linger = o->linger_frames;
  } else if (state >= static_cast<int8_t>(kElementRunning) && state != kElementHeld) {
    o->linger = SubWrap(o->linger, 1);
    if (o->linger.get() < 0) {
      e.sub_state = 0;
      e.routine = c.Address(sym::SceneGroup1Finish);
    }
  }
  uint32_t result = c.Call<uint32_t>(e.routine.get(), o.address());
  if (state <= kStateTwiceBelow) result = c.Call<uint32_t>(e.routine.get(), o.address());
  if (result != 0) {
    o->keep_alive = 0;
    return true;
  }
  EndChainElement(o);
  return false;
}

// [Hits] --------------------------------------------------------------------

// Whole units in a payload word, as 16.16.
int32_t Pixels(const be<uint32_t>& word) { return static_cast<int32_t>(word.get() << 16); }

// A cut point handed to the score's effect.
struct CutPoint {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(CutPoint, 8);

void AwardCut(GuestContext& c, uint32_t hit, const SceneElement& beam, int32_t y, bool near) {
  StackFrame frame(c.ctx, c.base, sizeof(CutPoint));
  const gp<CutPoint> at = frame.Alloc<CutPoint>();
  at->x = beam.x;
  at->y = y;
  AwardHit(c, hit, beam.owner.get(), static_cast<uint32_t>(beam.kind), at.address(),
                   near ? 1u : 0u);
}

constexpr int32_t kLongBeamReachX = 0x80000;
constexpr int32_t kLongBeamReachY = 0x10000;

// An entry of the clip beam's owner block; its position is the owner's.
struct ClipBeamOwnerEntry {
  uint8_t owner_owned_0[220];
  be<int32_t> x, y;
  uint8_t owner_owned_228[84];
};
XRT_CHECK_OFFSET(ClipBeamOwnerEntry, y, 224);
XRT_CHECK_SIZE(ClipBeamOwnerEntry, 312);

// The owner's targeting record that a clip beam's hits feed.
struct ClipBeamTargetRecord {
  uint8_t record_owned_0[520];
  be<uint32_t> targeting;  // 1: struck entries are marked
  uint8_t record_owned_524[96];
  be<uint32_t> targets[2];  // struck entries, 0 while free
  be<uint32_t> timers[2];
  uint8_t record_owned_636[1716];
};
XRT_CHECK_OFFSET(ClipBeamTargetRecord, targeting, 520);
XRT_CHECK_OFFSET(ClipBeamTargetRecord, targets, 620);
XRT_CHECK_OFFSET(ClipBeamTargetRecord, timers, 628);
XRT_CHECK_SIZE(ClipBeamTargetRecord, 2352);

constexpr int32_t kClipNearReach = 0x3C0000;
constexpr uint32_t kTargetFrames = 16;

// [Draws] -------------------------------------------------------------------

constexpr uint32_t kSegmentLayer = 150, kSegmentHeadLayer = 165;
constexpr uint32_t kLongBeamLayer = 152, kLongBeamEndLayer = 154;
constexpr uint32_t kLongBeamStride = 8;  // a sprite every eighth point
constexpr int32_t kLongBeamLowestPoint = 0x1500000, kLongBeamLowestEnd = 0x14A0000;
constexpr uint32_t kLongBeamEndFlipAbove = 256;
constexpr uint32_t kGlowSprite = 403, kSegmentCoreSprite = 388, kLongBeamCoreSprite = 393;

// The effect ring's entry at a beam's end: the spawn block first, then the
// ring with the same values.
void SpawnEndRing(GuestContext& c, CodeSymbol ring, int32_t x, int32_t y, uint32_t direction, uint32_t kind,
                  uint32_t value, uint32_t extra) {
  CreationWords& block = Creation(c);
  block.x = x;
  block.value = direction;
  block.y = y;
  block.number = value;
  block.kind = kind;
  block.extra = extra;
  c.Call<uint32_t>(ring, kind, value, direction, extra);
}

uint32_t Direction(GuestContext& c, const ChainPoint& to, const ChainPoint& from) {
  return static_cast<uint16_t>(c.Call<uint32_t>(sym::PointDirection, to.x.get(), to.y.get(), from.x.get(), from.y.get()));
}

// The length the collision list settled: a stopped beam's length comes from
// the payload's fixed-point length.
gp<HitShape> SettledCell(SceneElement& head) {
  const gp<HitShape> cell = FirstCell(gp<HitEntry>(head.entry));
  if (cell->params.accepted.get() != 0) {
    head.length = cell->params.chain_length.get() / 0x10000;
    cell->params.extent_down = head.length.get();
  }
  return cell;
}

void DrawSegmentBeam(GuestContext& c, gp<SceneGroup1Element> o, const SegmentBeamLook& look) {
  SceneElement& e = o->head;
  const gp<HitShape> cell = SettledCell(e);
  const bool stopped = cell->params.accepted.get() != 0;
  const int32_t sixteenths = cell->params.extent_down.get() / 16;
  int32_t n = sixteenths >= 21 ? static_cast<int32_t>(kGroup1Points) : sixteenths + 1;
  if (!stopped) n = std::max(n - 1, 0);
  // A negative length gives no points.
  n = std::clamp(n, 0, static_cast<int32_t>(kGroup1Points));

  const uint32_t colour = e.frame, set = e.sprite_set;
  const uint32_t frame_offset = TableHalf(c, sym::SceneGroup1FrameOffsets, colour);
  const uint32_t segment = frame_offset + TableHalf(c, sym::SceneGroup1SegmentBases, set);
  const uint32_t head = frame_offset + TableHalf(c, sym::SceneGroup1HeadBases, set);
  const uint32_t overlay = TableHalf(c, sym::SceneGroup1GlowBases, set);
  const uint32_t layer = static_cast<uint32_t>(AddWrap(e.layer_offset.get(), kSegmentLayer));
  const uint32_t head_layer = static_cast<uint32_t>(AddWrap(e.layer_offset.get(), kSegmentHeadLayer));

  uint32_t direction = 0;
  for (int32_t k = 0; k + 1 < n; ++k) {
    const ChainPoint& to = o->points[k + 1];
    direction = Direction(c, to, o->points[k]);
    const SegmentFrame f = SegmentFrameOf(static_cast<int32_t>(direction));
    if (look.segments) {
      FlagSprite(c, DrawSprite(c, segment + 4 * f.frame, to.x, to.y, layer), f.mirror << 26 | look.segment_mode,
                 0x00202080);
    }
    if (!look.overlays) continue;
    const uint32_t cycle = TableHalf(c, sym::SceneGroup1GlowOffsets, (colour + static_cast<uint32_t>(k) / 3) % 8);
    FlagSprite(c, DrawSprite(c, overlay + cycle + 4 * f.frame, to.x, to.y, layer), f.mirror << 26 | 0x0221FF00,
               0x000000F0);
  }
  if (n == 0) return;
  const ChainPoint& end = o->points[n - 1];
  const SegmentFrame f = SegmentFrameOf(static_cast<int32_t>(direction));
  MirrorSprite(DrawSprite(c, head + 4 * f.frame, end.x, end.y, head_layer), f.mirror);
  if (!stopped) return;
  FlagSprite(c, DrawSprite(c, kGlowSprite, end.x, end.y, head_layer), 0x02218000, 0x00000080);
  FlagSprite(c, DrawSprite(c, kSegmentCoreSprite, end.x, end.y, head_layer), 0x02218000, 0x00808080);
  if (look.end_ring) SpawnEndRing(c, sym::SpawnRingEffect, end.x, end.y, direction, 17, 153, 16);
}

void DrawLongBeam(GuestContext& c, gp<SceneGroup3Element> o, const LongBeamLook& look) {
  SceneElement& e = o->head;
  const gp<HitShape> cell = SettledCell(e);
  // A negative length gives no points.
  const int32_t n = std::clamp(cell->params.extent_down.get() / 2 + 1, 0, static_cast<int32_t>(kGroup3Points));
  const uint32_t set = e.sprite_set;
  const uint32_t colour = e.frame;
  const uint32_t point = TableHalf(c, sym::SceneGroup3ChainSprites, set);
  const uint32_t overlay = TableHalf(c, sym::SceneGroup3GlowSprites, set);

  uint32_t direction = 0;
  for (int32_t k = 0; k < n; k += static_cast<int32_t>(kLongBeamStride)) {
    const ChainPoint& p = o->points[k];
    if (p.y.get() > kLongBeamLowestPoint) continue;
    // Point k + 8 of a full beam's last stretch lies past the list: its last point stands in.
    const ChainPoint& ahead = o->points[std::min<int32_t>(k + kLongBeamStride, kGroup3Points - 1)];
    const ChainPoint& behind = o->points[k > 0 ? k - static_cast<int32_t>(kLongBeamStride) : k];
    direction = Direction(c, ahead, behind);
    const SegmentFrame f = SegmentFrameOf(static_cast<int32_t>(direction));
    if (look.points) {
      const gp<SpriteCommand> sprite = DrawSprite(c, point + 4 * f.frame, p.x, p.y, kLongBeamLayer);
      if (look.point_colour != 0) {
        FlagSprite(c, sprite, f.mirror << 26, look.point_colour);
      } else {
        MirrorSprite(sprite, f.mirror);
      }
    }
    if (!look.overlays) continue;
    const uint32_t cycle =
        TableHalf(c, sym::SceneGroup3GlowOffsets, (colour + static_cast<uint32_t>(k) / kLongBeamStride / 3) % 4);
    FlagSprite(c, DrawSprite(c, overlay + cycle + 4 * f.frame, p.x, p.y, kLongBeamLayer),
               f.mirror << 26 | 0x02219000, 0x000000FF);
  }

  uint32_t mirror = 0;
  if (n >= 1) {
    const int32_t flip = static_cast<int32_t>(Word(c, sym::SceneGroup3HeadFlips, static_cast<uint32_t>(n - 1)).get());
    mirror = flip > static_cast<int32_t>(kLongBeamEndFlipAbove) ? 1 : 0;
  }
  const ChainPoint& end = o->points[n < static_cast<int32_t>(kGroup3Points) ? n : kGroup3Points - kLongBeamStride];
  if (end.y.get() > kLongBeamLowestEnd) return;
  if (look.end) {
    MirrorSprite(
        DrawSprite(c, TableHalf(c, sym::SceneGroup3HeadSprites, set) + colour, end.x, end.y, kLongBeamEndLayer),
        mirror);
    const uint32_t cycle = TableHalf(c, sym::SceneGroup3GlowOffsets, colour);
    FlagSprite(c, DrawSprite(c, kGlowSprite - cycle, end.x, end.y, kLongBeamEndLayer), 0x02218000, 0x00101080);
    FlagSprite(c, DrawSprite(c, kLongBeamCoreSprite - cycle, end.x, end.y, kLongBeamEndLayer), 0x0221FF00);
  }
  if (Word(c, sym::StageFrameCounter).get() % 8 == 0) SpawnEndRing(c, look.ring, end.x, end.y, direction, 16, 155, 16);
}

// The common build shows every sprite, with the ring at a stopped segment
// beam's end.
SegmentBeamLook CommonSegmentLook(const GuestContext&, const SceneElement&) {
  return {.segments = true, .segment_mode = 0x0221E000, .overlays = true, .end_ring = true};
}
LongBeamLook CommonLongLook(const GuestContext&, const SceneElement&) {
  return {.points = true, .point_colour = 0, .overlays = true, .end = true, .ring = sym::SpawnRingEffect};
}

}  // namespace beam_pools
}  // namespace

void WalkSegmentBeams(GuestContext& c, SegmentBeamSteering steering) {
  uint32_t k = 0;
  for (uint32_t pass = 0; pass < beam_pools::kSegmentPasses; ++pass) {
    if (beam_pools::SegmentBeamPass(c, beam_pools::SegmentBeam(c, k), steering)) ++k;
  }
}

void SegmentBeamPoolUpdate(GuestContext& c) { WalkSegmentBeams(c, &beam_pools::SteeredAngle); }

void DrawSegmentBeams(GuestContext& c, uint32_t group, SegmentBeamLookOf look) {
  // Only groups 0 and 1 exist.
  if (group >= kSceneSides) return;
  for (uint32_t k = kChainSlotsPerSide * group; k < kChainSlotsPerSide * (group + 1); ++k) {
    const gp<SceneGroup1Element> o = beam_pools::SegmentBeam(c, k);
    if (o->live_count.get() != 0) beam_pools::DrawSegmentBeam(c, o, look(c, o->head));
  }
}

void SegmentBeamPoolDraw(GuestContext& c, uint32_t group) {
  DrawSegmentBeams(c, group, &beam_pools::CommonSegmentLook);
}

void DrawLongBeams(GuestContext& c, uint32_t group, LongBeamLookOf look) {
  // Only groups 0 and 1 exist.
  if (group >= kSceneSides) return;
  for (uint32_t k = kChainSlotsPerSide * group; k < kChainSlotsPerSide * (group + 1); ++k) {
    const gp<SceneGroup3Element> o = ElementOf(Group3Slots(c) + static_cast<int32_t>(k));
    if (o->live_count.get() != 0) beam_pools::DrawLongBeam(c, o, look(c, o->head));
  }
}

void LongBeamPoolDraw(GuestContext& c, uint32_t group) { DrawLongBeams(c, group, &beam_pools::CommonLongLook); }

// The common build's beam group drawer: a record's segment beams, then its
// long beams, of the group its byte +1 names.
void BeamGroupDraw(GuestContext& c, uint32_t record) {
  const uint32_t group = *HostOf(record + 1);
  c.Call(sym::SceneGroup1Draw, group);
  c.Call(sym::SceneGroup3Draw, group);
}

uint32_t LongBeamHit(GuestContext& c, uint32_t hit, uint32_t payload, gp<SceneGroup3Element> beam) {
  using namespace beam_pools;
  const gp<HitShapeParams> p(payload);
  // The payload's count comes from the beam: no more points than the list holds.
  const int32_t count = std::min(p->chain_points.get(), static_cast<int32_t>(kGroup3Points));
  if (count <= 0) return 0;
  const int32_t bottom = Pixels(p->recorded_box[0]), top = Pixels(p->recorded_box[1]);
  const int32_t right = Pixels(p->recorded_box[2]), left = Pixels(p->recorded_box[3]);
  const ChainPoint* kept = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t x = beam->points[i].x, y = beam->points[i].y;
    const bool inside = AddWrap(x, kLongBeamReachX) >= left && SubWrap(x, kLongBeamReachX) <= right &&
                        AddWrap(y, kLongBeamReachY) >= top && SubWrap(y, kLongBeamReachY) <= bottom;
    if (inside && (kept == nullptr || y <= kept->y.get())) kept = &beam->points[i];
  }
  if (kept == nullptr) return 0;
  const int32_t cut_y = kept->y;
  const int32_t origin_y = beam->head.y;
  if (AddWrap(origin_y, p->chain_length) < cut_y) return 0;
  p->chain_length = SubWrap(cut_y, origin_y);
  AwardCut(c, hit, beam->head, cut_y, p->chain_length.get() <= Build().long_beam_near_reach);
  return 1;
}

uint32_t ClipBeamHit(GuestContext& c, uint32_t hit, uint32_t payload, gp<SceneGroup4Element> beam) {
  using namespace beam_pools;
  const gp<HitShapeParams> p(payload);
  const int32_t top = Pixels(p->recorded_box[1]);
  if (p->chain_points.get() < top) return 0;
  p->chain_points = top;
  const uint32_t owner = beam->head.side;
  // Only owners 0 and 1 have an entry and a targeting record: another
  // owner's cut scores as not near and marks nothing.
  const bool known = owner < kOwnerRecords;
  bool near = false;
  if (known) {
    const gp<ClipBeamOwnerEntry> entry = gp<ClipBeamOwnerEntry>(beam->head.owner.get()) + static_cast<int32_t>(owner);
    near = SubWrap(top, entry->y.get()) <= kClipNearReach;
  }
  AwardCut(c, hit, beam->head, top, near);
  if (!known) return 1;

  const gp<ClipBeamTargetRecord> r = c.Data<ClipBeamTargetRecord>(sym::ClipBeamTargetRecords) + static_cast<int32_t>(owner);
  const uint32_t struck = gp<HitReport>(hit)->other_entry;
  const bool live = struck != 0 && gp<HitEntry>(struck)->enabled.get() != 0;
  for (uint32_t slot = 0; slot < 2; ++slot) {
    if (r->targeting.get() != 1) continue;
    r->timers[slot] = kTargetFrames;
    if (r->targets[slot].get() == 0 && live) r->targets[slot] = struck;
  }
  return 1;
}

// Only the common build has the drawer.
ORVANE_ROUTINE_VERSIONS(sym::BeamGroupDraw, &BuildDescriptor::beam_pools, kNotBuilt, &BeamGroupDraw, kNotBuilt);

}  // namespace orvane::module
