// The play scene: its start, per-frame routine, restart and end, the
// release of the four scene groups, and the routines the groups share.
#include "generated/module/stage/scene_groups.h"

#include <cstring>

#include "generated/module/players/option_units.h"
#include "generated/module/players/score_award.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kLookupTableWords = 4;
constexpr uint32_t kFrameCap = 6;  // segment frames 0..6

// The three work areas are the two sides' blocks of the option units 0, 1
// and 3 (1,256, 7,536 and 4,704 bytes); the clear follows the blocks'
// own sizes, so in the library whose unit-1 blocks are 3,368 bytes it
// clears those two blocks and nothing after them.
void ClearSceneAreas(GuestContext& c) {
  for (uint32_t side = 0; side < 2; ++side) ClearOptionBlocksOfSide(c, side);
}

// [Releases] The display entries go to the release queue; the display-list
// step gives them back when it next runs. None clears the element's entry
// word.

void SceneGroup1Release(GuestContext& c) {
  for (uint32_t k = 0; k < kGroup1Elements; ++k) {
    QueueRelease(c, ElementOf(Group1Slots(c) + static_cast<int32_t>(k))->head.entry);
  }
}

void SceneGroup2Release(GuestContext& c) {
  for (uint32_t b = 0; b < kSceneSides; ++b) {
    SceneGroup2Block& block = Group2Blocks(c)[b];
    // The blocks' counters stay as they are.
    for (SceneGroup2Element& e : block.elements) {
      if (e.head.state == kElementFree) continue;
      e.head.state = kElementFree;
      QueueRelease(c, e.head.entry);
    }
  }
}

void SceneGroup3Release(GuestContext& c) {
  for (uint32_t k = 0; k < kGroup3Elements; ++k) {
    QueueRelease(c, ElementOf(Group3Slots(c) + static_cast<int32_t>(k))->head.entry);
  }
}

void SceneGroup4Release(GuestContext& c) {
  for (uint32_t k = 0; k < kGroup4Elements; ++k) {
    QueueRelease(c, ElementOf(Group4Slots(c) + static_cast<int32_t>(k))->head.entry);
  }
}

// [Scene routines]

void SceneReleaseGroups(GuestContext& c) {
  SceneGroup2Release(c);
  SceneGroup1Release(c);
  SceneGroup4Release(c);
  SceneGroup3Release(c);
  Word(c, sym::SceneScrollWords, 0) = 0;
  Word(c, sym::SceneScrollWords, 1) = 0;
}

void SceneStart(GuestContext& c, uint32_t key) {
  c.Call(sym::ResetStageObjects);
  ClearSceneAreas(c);
  // From the next frame on the node runs the scene; its end releases the
  // groups.
  c.Call(sym::SetEventRoutine, key, c.Address(sym::SceneFrameRoutine));
  c.Call(sym::SetEventEndRoutine, key, c.Address(sym::SceneReleaseGroups), 0u);
}

void SceneFrameRoutineB(GuestContext& c) {
  c.Call(sym::SceneRoutineA);
  c.Call(sym::SceneRoutineB);
  c.Call(sym::SceneRoutineC);
}

void SceneFrameRoutine(GuestContext& c) {
  SceneFrameRoutineB(c);
  c.Call(sym::UpdateScenePools);
}

void SceneRestart(GuestContext& c) {
  SceneReleaseGroups(c);
  c.Call(sym::ResetStageObjects);
  ClearSceneAreas(c);
}

uint32_t SceneElementClear(GuestContext&, gp<SceneElement> element) {
  element->state = kElementFree;
  // An element without a display entry has nothing to disable.
  if (const gp<HitEntry> entry(element->entry); entry) entry->enabled = 0;
  return element.address();
}

// Table 1 for mode 0 and every mode above 2, tables 2 and 3 for modes 1
// and 2.
uint32_t SceneTableLookupA(GuestContext& c, uint32_t i, uint32_t mode) {
  const uint32_t table = mode == 1 || mode == 2 ? mode + 1 : 1;
  return Word(c, sym::SceneLookupTables, table * kLookupTableWords + i);
}

uint32_t SceneTableLookupB(GuestContext& c, uint32_t i, int32_t n) {
  return static_cast<uint32_t>(
      AddWrap(static_cast<int32_t>(Word(c, sym::SceneLookupTables, i).get()), MulWrap(3, n)));
}

}  // namespace

// [Shared by the groups]

void FitChainBox(gp<HitShape> cell, gp<SceneBoxRecord> box, const ChainPoint* points,
                 int32_t n, int32_t length) {
  int32_t deviation = 0;
  if (n > 0) {
    const int32_t x0 = points[0].x;
    int32_t largest = 0;
    int32_t sign = 1;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t d = SubWrap(x0, points[i].x);
      const int32_t magnitude = d < 0 ? SubWrap(0, d) : d;
      if (i == 0 || magnitude > largest) {
        largest = magnitude;
        sign = x0 >= points[i].x.get() ? 1 : -1;
      }
    }
    deviation = MulWrap(sign, largest);
  }
  const int32_t half_width = box->half_width;
  cell->params.extent_right = half_width;
  cell->params.extent_left = half_width;
  if (deviation < 0) cell->params.extent_right = AddWrap(half_width, SubWrap(0, deviation) / 0x10000);
  if (deviation > 0) cell->params.extent_left = AddWrap(half_width, deviation / 0x10000);
  cell->params.extent_down = length;
  cell->params.extent_up = box->height;
}

uint32_t CutChain(GuestContext& c, uint32_t contact, gp<HitShape> cell,
                  gp<SceneElement> element, const ChainPoint* points, int32_t reach_x,
                  int32_t reach_y) {
  const auto pixels = [](const be<uint32_t>& word) {
    return static_cast<int32_t>(word.get() << 16);
  };
  const int32_t bottom = pixels(cell->params.recorded_box[0]);
  const int32_t top = pixels(cell->params.recorded_box[1]);
  const int32_t right = pixels(cell->params.recorded_box[2]);
  const int32_t left = pixels(cell->params.recorded_box[3]);
  const int32_t count = cell->params.chain_points;

  const ChainPoint* kept = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t x = points[i].x;
    const int32_t y = points[i].y;
    const bool inside = AddWrap(x, reach_x) >= left && SubWrap(x, reach_x) <= right &&
                        AddWrap(y, reach_y) >= top && SubWrap(y, reach_y) <= bottom;
    if (inside && (kept == nullptr || y <= kept->y.get())) kept = &points[i];
  }
  if (kept == nullptr) return 0;
  const int32_t origin_y = element->y;
  if (AddWrap(origin_y, cell->params.chain_length) < kept->y.get()) return 0;
  cell->params.chain_length = SubWrap(kept->y, origin_y);
  // The award marks the element's own position, with no effect of its own.
  AwardHit(c, contact, element->owner.get(), static_cast<uint32_t>(element->kind), PositionOf(element), 0u);
  return 1;
}

SegmentFrame SegmentFrameOf(int32_t direction) {
  SegmentFrame out{0, 0};
  int32_t f = 0;
  if (direction < 257) {
    f = (direction + 3) / 7;
  } else {
    f = (515 - direction) / 7;
    out.mirror = 1;
  }
  out.frame = static_cast<uint32_t>(f < 0                                 ? 0
                                    : f > static_cast<int32_t>(kFrameCap) ? kFrameCap
                                                                          : f);
  return out;
}

XRT_GUEST_ROUTINE(sym::SceneStart, SceneStart);
XRT_GUEST_ROUTINE(sym::SceneFrameRoutine, SceneFrameRoutine);
XRT_GUEST_ROUTINE(sym::SceneFrameRoutineB, SceneFrameRoutineB);
XRT_GUEST_ROUTINE(sym::SceneReleaseGroups, SceneReleaseGroups);
XRT_GUEST_ROUTINE(sym::SceneRestart, SceneRestart);
XRT_GUEST_ROUTINE(sym::ClearSceneAreas, ClearSceneAreas);
XRT_GUEST_ROUTINE(sym::SceneGroup1Release, SceneGroup1Release);
XRT_GUEST_ROUTINE(sym::SceneGroup2Release, SceneGroup2Release);
XRT_GUEST_ROUTINE(sym::SceneGroup3Release, SceneGroup3Release);
XRT_GUEST_ROUTINE(sym::SceneGroup4Release, SceneGroup4Release);
// One routine at three addresses of the image.
XRT_GUEST_ROUTINE(sym::SceneElementClear, SceneElementClear);
XRT_GUEST_ROUTINE(sym::SceneElementClearB, SceneElementClear);
XRT_GUEST_ROUTINE(sym::SceneElementClearC, SceneElementClear);
XRT_GUEST_ROUTINE(sym::SceneTableLookupA, SceneTableLookupA);
XRT_GUEST_ROUTINE(sym::SceneTableLookupB, SceneTableLookupB);

}  // namespace orvane::module
