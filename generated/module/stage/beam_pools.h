#pragma once
// The common build's forms of the stage's beam pools: the segment beams'
// update, the segment and long beams' draws, the long beam's hit and the
// clip beam's hit. They run on the scene groups' pools (`scene_groups.h`)
// and take the base forms' symbols; each library registers the form its
// descriptor names (`beam_pools`, `long_beam_hit`). The third character's
// forms (`players/ambrel_weapon_tables.h`) share the walk and the draws,
// with an angle and a look of their own.

#include <cstdint>

#include "generated/module/stage/scene_groups.h"

namespace orvane::module {

// The angle a segment beam takes in its pass (stored as its low 16 bits).
using SegmentBeamSteering = int32_t (*)(GuestContext& c, gp<SceneGroup1Element> beam);
// One frame of the eight segment beams, walked in exactly eight passes, each
// beam's angle from `steering`.
void WalkSegmentBeams(GuestContext& c, SegmentBeamSteering steering);
// One frame of the eight segment beams, steered by the owner's pattern.
void SegmentBeamPoolUpdate(GuestContext& c);

// Which sprites a segment beam's draw shows. Directions and frames are
// worked out for every segment whatever it shows; the head is always drawn,
// and a stopped beam's glow and core at its end.
struct SegmentBeamLook {
  bool segments;          // the segment sprites
  uint32_t segment_mode;  // their draw-mode bits, besides the mirror bit
  bool overlays;          // the overlay sprites
  bool end_ring;          // the effect ring at a stopped beam's end
};
using SegmentBeamLookOf = SegmentBeamLook (*)(const GuestContext& c, const SceneElement& beam);
// Draws the live segment beams of group 0 or 1, each as `look` shows it.
void DrawSegmentBeams(GuestContext& c, uint32_t group, SegmentBeamLookOf look);
// Draws the four segment beams of group 0 or 1: segments with their
// overlays, the head, and a stopped beam's glow and end ring.
void SegmentBeamPoolDraw(GuestContext& c, uint32_t group);

// Which sprites a long beam's draw shows. Directions are worked out at every
// eighth point above the field's bottom whatever it shows; every eighth
// frame the effect at the end comes from `ring`.
struct LongBeamLook {
  bool points;            // the sprite at every eighth point
  uint32_t point_colour;  // 0: the point sprites keep theirs
  bool overlays;          // the overlay beside each point sprite
  bool end;               // the three end sprites
  CodeSymbol ring;
};
using LongBeamLookOf = LongBeamLook (*)(const GuestContext& c, const SceneElement& beam);
// Draws the live long beams of group 0 or 1, each as `look` shows it.
void DrawLongBeams(GuestContext& c, uint32_t group, LongBeamLookOf look);
// Draws the four long beams of group 0 or 1: a sprite pair every eighth
// point, the end sprites and, every eighth frame, the end ring.
void LongBeamPoolDraw(GuestContext& c, uint32_t group);
// Draws the segment beams and then the long beams of the group that byte +1
// of `record` names.
void BeamGroupDraw(GuestContext& c, uint32_t record);
// Cuts a long beam back to the nearest point inside the box it met and
// scores with the cut point; 1 when it was cut.
uint32_t LongBeamHit(GuestContext& c, uint32_t hit, uint32_t payload, gp<SceneGroup3Element> beam);
// Cuts a clip beam's end back to the top of the box it met, scores with the
// cut point and marks the struck entry for the owner's targeting; 1 when cut.
uint32_t ClipBeamHit(GuestContext& c, uint32_t hit, uint32_t payload, gp<SceneGroup4Element> beam);

}  // namespace orvane::module
