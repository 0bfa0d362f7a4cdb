#pragma once
// The common build's forms of the stage's beam pools: the segment beams'
// update, the long beam's hit and the clip beam's hit. They run on the scene
// groups' pools (`scene_groups.h`) and take the base forms' symbols; each
// library registers the form its descriptor names (`beam_pools`,
// `long_beam_hit`).

#include <cstdint>

#include "generated/module/stage/scene_groups.h"

namespace orvane::module {

// One frame of the eight segment beams, walked in exactly eight passes.
void SegmentBeamPoolUpdate(GuestContext& c);
// Draws the four segment beams of group 0 or 1: segments with their
// overlays, the head, and a stopped beam's glow and end ring.
void SegmentBeamPoolDraw(GuestContext& c, uint32_t group);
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
