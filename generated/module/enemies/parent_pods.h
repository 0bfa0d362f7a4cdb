#pragma once
// The parent-bound pods: the sweep pod, the grapple chain and the satellite
// ring are children of one large parent object. Each keeps its parent's work
// area, hands every hit it takes on to the parent, and bursts as soon as the
// parent posts its end code. What the three share stands here once, with
// each class's offsets in its member table.
//
// Index:
//   [records]   the parent's words and its end record
//   [members]   the three classes' offsets
//   [parent]    the live-parent test and the end record it gives
//   [hit area]  set-up, node layout, hit, release
//   [burst]     the burst and the end of a pod
//   [drawing]   the opening body and the glows
//   [firing]    the shots the seven direct-firing libraries take themselves

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

// ---- [records] -------------------------------------------------------------

// The hit record flag of a hit that scores a tenth.
inline constexpr uint32_t kReducedScoreHit = 0x20;

// The parent's work-area words that the pods read and write (the parent
// class owns them at these offsets).
struct PodParentWords {
  uint8_t parent_owned_0[8];
  be<int32_t> x, y;
  uint8_t parent_owned_16[15256];
  be<uint32_t> colour;  // given to the pods' main sprites every frame
  uint8_t parent_owned_15276[332];
  be<int32_t> damage;   // every forwarded hit adds to it
  HitRecord last_hit;
  be<uint32_t> last_hit_tail;  // the ninth word, where the hit messages carry one
};
XRT_CHECK_OFFSET(PodParentWords, x, 8);
XRT_CHECK_OFFSET(PodParentWords, colour, 15272);
XRT_CHECK_OFFSET(PodParentWords, damage, 15608);
XRT_CHECK_OFFSET(PodParentWords, last_hit, 15612);
XRT_CHECK_OFFSET(PodParentWords, last_hit_tail, 15644);

// How the parent ends its children: 0 while it is intact; 1 links the
// bursts to the four target words, any other value bursts them plainly.
struct PodEndRecord {
  be<uint32_t> code;
  be<uint32_t> target[4];
};
XRT_CHECK_SIZE(PodEndRecord, 20);
inline constexpr uint32_t kPodEndLinked = 1;
// A pod whose parent has gone ends as at a plain end code.
inline constexpr uint32_t kPodEndPlain = 2;

// ---- [members] -------------------------------------------------------------

// Where a class keeps the family's words in its own work area, and where
// its parent keeps the end record.
struct PodMember {
  uint32_t parent;        // P, the parent's work area (then the parent record)
  uint32_t own_record;
  uint32_t position;      // x, then y: the nodes' anchor and the burst's place
  uint32_t scroll_layer;
  uint32_t entry;         // the hit-area entry
  uint32_t end_record;    // in P
  bool may_skip_reduced;  // its hits ignore 0x20-flagged records where the build says so
};
inline constexpr PodMember kSweepPodMember{0, 192, 16, 208, 212, 15696, false};
inline constexpr PodMember kGrappleChainMember{0, 152, 12, 172, 200, 15736, true};
inline constexpr PodMember kSatelliteRingMember{0, 248, 16, 268, 272, 15736, true};

inline be<int32_t>& PodWord(uint32_t work, uint32_t offset) {
  return *gp<be<int32_t>>(work + offset);
}

// ---- [parent] --------------------------------------------------------------

// P at the pod's set-up: the work area of the parent record, 0 without one.
uint32_t PodParentAtSetUp(uint32_t parent_record);
// P while the parent record is still the live object that holds that work
// area, else 0.
gp<PodParentWords> LivePodParent(uint32_t work, const PodMember& m);
// The parent's end record; a parent that has gone ends the pod plainly.
PodEndRecord PodEnd(uint32_t work, const PodMember& m);

// ---- [hit area] ------------------------------------------------------------

// A hit node's word, its four extents in pixels and the anchor it follows.
struct PodNodeLayout {
  uint32_t node_word;
  int32_t extents[4];
};

// Takes the hit-area entry with `nodes` nodes, owned by the work area and
// hittable, with the class's hit routine; 0 when the list is full.
gp<HitEntry> SetUpPodHitArea(GuestContext& c, uint32_t work, const PodMember& m,
                                    uint32_t nodes, CodeSymbol hit);
// Writes a node's word, extents and anchor (nothing without a node).
void LayOutPodNode(gp<HitShape> node, const PodNodeLayout& layout, uint32_t anchor);
gp<HitEntry> PodEntry(uint32_t work, const PodMember& m);

uint32_t PodHit(GuestContext& c, gp<HitRecord> hit, uint32_t work, const PodMember& m);
void PodRelease(GuestContext& c, gp<ObjectRecord> object, const PodMember& m);

// ---- [burst] ---------------------------------------------------------------

void PodBurst(GuestContext& c, uint32_t work, const PodMember& m);
// The family burst routine of each class.
void SweepPodBurst(GuestContext& c, uint32_t work);
void GrappleChainBurst(GuestContext& c, uint32_t work);
void SatelliteRingBurst(GuestContext& c, uint32_t work);
// The first step of every update: true when the parent has posted its end
// code; the update then bursts the pod with its class's burst routine and
// enlists it.
bool PodParentEnded(uint32_t work, const PodMember& m);
// The end of a pod's flight: no more hits, and removal at the next step.
void EndPodFlight(GuestContext& c, gp<ObjectRecord> object, uint32_t work, const PodMember& m);
// Carries x along the pod's scroll layer, unless the game is paused.
void DriftWithLayer(GuestContext& c, be<int32_t>& x, uint32_t work, const PodMember& m);

// ---- [drawing] -------------------------------------------------------------

// The opening body of the sweep pod and of the ring's satellites: for an
// opening counter of 0 to 47 one of its 32 frames, shifted by the opening-
// offset table, in the parent's colour while the parent is there.
void DrawOpeningBody(GuestContext& c, uint32_t work, const PodMember& m, int32_t opening,
                     int32_t x, int32_t y, uint32_t layer);
// A glow sprite, flagged additive at fade `level`.
void DrawPodGlow(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer,
                 uint32_t level);
// The four glows 4 pixels below, above, right of and left of a point, in
// that order.
void DrawGlowCross(GuestContext& c, int32_t x, int32_t y, uint32_t layer, uint32_t level);

// ---- [firing] --------------------------------------------------------------

// A bullet marked as an enemy bullet with its two spread words, taken and
// given a template straight from the pool; nothing while the no-fire word is
// set. Speed and angle go in as the fire routines give them.
void FirePodBullet(GuestContext& c, gp<ObjectRecord> object, uint32_t kind, int32_t x, int32_t y,
                   int32_t speed, uint32_t angle, uint32_t spread_a, uint32_t spread_b);
// The same bullet left unmarked, without the no-fire test (the caller made it).
void TakePodBullet(GuestContext& c, gp<ObjectRecord> object, uint32_t kind, int32_t x, int32_t y,
                   int32_t speed, uint32_t angle);

}  // namespace orvane::module
