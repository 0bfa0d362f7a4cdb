#pragma once
// The focus navigator of the menus and the items it moves its focus over:
// the items' virtual interface, the navigator's own, and the searches its
// state routines and the menu code share.

#include <cmath>

#include "generated/default/graphics/image_constants.h"
#include "generated/default/widgets/menus.h"

namespace orvane::main_image {

// Virtual slots of a menu item after the task-group step.
inline constexpr uint32_t kItemSlotGetRect = 4;   // hidden result: left, top, right, bottom
inline constexpr uint32_t kItemSlotOnFocus = 5;   // 1 gained, 0 lost; `focused` already holds it
inline constexpr uint32_t kItemSlotOnActivate = 7;

// Virtual slots of a navigator after the task-group step.
inline constexpr uint32_t kNavigatorSlotStart = 4;  // the derived class builds its items
inline constexpr uint32_t kNavigatorSlotOnIdle = 5;
inline constexpr uint32_t kNavigatorSlotOnFocusChanged = 6;   // new item or 0
inline constexpr uint32_t kNavigatorSlotOnFocusChanging = 7;  // old item or 0
inline constexpr uint32_t kNavigatorSlotOnItemActivated = 8;

// Direction codes of the focus search.
inline constexpr int32_t kDirectionRight = 1;
inline constexpr int32_t kDirectionDown = 2;
inline constexpr int32_t kDirectionLeft = 3;
inline constexpr int32_t kDirectionUp = 4;

// The value of a link entry, keyed by the source item: the direction code
// and the item to move to.
struct FocusLink {
  be<int32_t> code;
  be<uint32_t> target;
};
XRT_CHECK_SIZE(FocusLink, 8);
inline constexpr xrt::containers::TreeShape kFocusLinksShape{sizeof(FocusLink)};

inline gp<xrt::containers::GuestTree> LinksOf(gp<TaskGroupC> navigator) {
  return navigator.at<xrt::containers::GuestTree>(offsetof(TaskGroupC, links));
}

// The item's centre: the centre factor times the sums of opposite edges.
Vec2 ItemCentre(GuestContext& c, gp<TaskGroupB> item);

// Visits the items in list order; a navigator without an item list has none.
template <typename Visit>
void ForEachItem(gp<TaskGroupC> navigator, Visit&& visit) {
  const gp<TaskList> items = navigator->items;
  if (!items) return;
  for (gp<Task> task = items->head; task; task = task->next) visit(task.at<TaskGroupB>());
}

// The first item that passes, or 0.
template <typename Test>
gp<TaskGroupB> FirstItem(gp<TaskGroupC> navigator, Test&& test) {
  gp<TaskGroupB> found;
  ForEachItem(navigator, [&](gp<TaskGroupB> item) {
    if (!found && test(item)) found = item;
  });
  return found;
}

// Of the candidates whose centre is accepted, the one nearest to the origin
// (the sum of the distances along x and y), if it is nearer than the search
// limit; ties keep the earlier item. One rectangle query per candidate.
template <typename Candidate, typename Accept>
gp<TaskGroupB> NearestItem(GuestContext& c, gp<TaskGroupC> navigator, Vec2 origin, Candidate&& candidate,
                           Accept&& accept) {
  gp<TaskGroupB> best;
  float best_distance = ImageFloat(c, sym::FocusSearchLimit);
  ForEachItem(navigator, [&](gp<TaskGroupB> item) {
    if (!candidate(item)) return;
    const Vec2 centre = ItemCentre(c, item);
    if (!accept(centre)) return;
    const float d = std::fabs(origin.x.get() - centre.x.get()) + std::fabs(origin.y.get() - centre.y.get());
    if (best_distance > d) {
      best = item;
      best_distance = d;
    }
  });
  return best;
}

gp<TaskGroupB> FindFocused(GuestContext& c, gp<TaskGroupC> navigator);
gp<TaskGroupB> FindByButtons(GuestContext& c, gp<TaskGroupC> navigator, uint32_t mask);
gp<TaskGroupB> HitTest(GuestContext& c, gp<TaskGroupC> navigator, ByValue<Vec2> point);
gp<TaskGroupB> FindNearest(GuestContext& c, gp<TaskGroupC> navigator, ByValue<Vec2> point);
void SetFocus(GuestContext& c, gp<TaskGroupC> navigator, gp<TaskGroupB> item);
void Activate(GuestContext& c, gp<TaskGroupC> navigator, gp<TaskGroupB> item);

gp<TaskGroupB> FindNeighbour(GuestContext& c, gp<TaskGroupC> navigator, gp<TaskGroupB> item, int32_t code);
gp<TaskGroupB> FindInDirection(GuestContext& c, gp<TaskGroupC> navigator, ByValue<Vec2> corner1,
                               ByValue<Vec2> corner2, int32_t code);

}  // namespace orvane::main_image
