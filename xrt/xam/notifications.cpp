/*
 * Delivers posted notifications to the guest's listeners, each with a queue of its own. Post walks
 * the shared list and adds to every listener whose mask covers the area; Next finds a listener by
 * handle, lets the poller post fresh changes and takes one item. Locks nest in one order, the
 * list's mutex before a listener's.
 */
#include "xrt/xam/notifications.h"

#include <algorithm>

#include "xrt/guest/imports.h"
#include "xrt/guest/memory_access.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/kernel/status.h"

namespace xrt::system::xam {

NotificationListener::NotificationListener(std::shared_ptr<ListenerList> list, uint32_t area_mask)
    : XObject(kObjectType, false), list_(std::move(list)), area_mask_(area_mask) {
  // The list holds a plain pointer, not a reference, so being listed does not keep a listener
  // alive.
  std::lock_guard lock(list_->mutex);
  list_->listeners.push_back(this);
}

NotificationListener::~NotificationListener() {
  // Post holds this mutex for its whole walk, so a listener cannot disappear while Post is adding
  // to it.
  std::lock_guard lock(list_->mutex);
  std::erase(list_->listeners, this);
}

void NotificationListener::Add(const Notification& notification) {
  std::lock_guard lock(mutex_);
  queue_.push_back(notification);
}

std::optional<Notification> NotificationListener::Take(uint32_t id) {
  std::lock_guard lock(mutex_);
  // An id of 0 matches the front item. With ids 9 and 0xA queued, Take(0xA) returns the second and
  // leaves 9 for a later call.
  auto it = std::find_if(queue_.begin(), queue_.end(),
                         [id](const Notification& n) { return id == 0 || n.id == id; });
  if (it == queue_.end()) return std::nullopt;
  const Notification taken = *it;
  queue_.erase(it);
  return taken;
}

uint32_t NotificationCenter::CreateListener(uint32_t area_mask, uint32_t* out_handle) {
  kernel::object_ref<NotificationListener> listener =
      kernel::MakeObject<NotificationListener>(list_, area_mask);
  return handles_.AddHandle(listener.get(), out_handle);
}

void NotificationCenter::Post(uint32_t id, uint32_t parameter) {
  std::lock_guard lock(list_->mutex);
  for (NotificationListener* listener : list_->listeners) {
    // Example: 0x0A000003 >> 25 is 5, so the area bit is 0x20 and only listeners with that bit in
    // their mask receive it.
    if (listener->area_mask() & NotificationArea(id)) listener->Add({id, parameter});
  }
}

std::optional<Notification> NotificationCenter::Next(uint32_t handle, uint32_t id) {
  kernel::object_ref<NotificationListener> listener =
      handles_.LookupObject<NotificationListener>(handle);
  if (!listener) return std::nullopt;
  // The poller runs before Take so that what it posts can be returned by this same call, and with
  // no lock held because Post needs both mutexes.
  if (poller_) poller_(id);
  return listener->Take(id);
}

namespace {

using kernel::exports::Arg;

}  // namespace

void RegisterNotificationExports(NotificationCenter* center) {
  if (!center) {
    for (const char* name : {"XNotifyCreateListener", "XNotifyGetNext", "XNotifyPositionUI"}) {
      runtime::RegisterImport(name, {});
    }
    return;
  }
  runtime::RegisterImport("XNotifyCreateListener", [center](PPCContext& ctx, uint8_t* base) {
    uint32_t handle = 0;
    const uint32_t status = center->CreateListener(Arg(ctx, base, 0), &handle);
    ctx.r3 = status == kernel::kStatusSuccess ? handle : 0;
  });
  runtime::RegisterImport("XNotifyGetNext", [center](PPCContext& ctx, uint8_t* base) {
    const std::optional<Notification> next = center->Next(Arg(ctx, base, 0), Arg(ctx, base, 1));
    if (next) {
      // Output words are written only when an item was taken. The item has left the queue by then,
      // even if the guest passed null for both.
      if (const uint32_t id_out = Arg(ctx, base, 2)) StoreBE<uint32_t>(base, id_out, next->id);
      if (const uint32_t parameter_out = Arg(ctx, base, 3)) {
        StoreBE<uint32_t>(base, parameter_out, next->parameter);
      }
    }
    ctx.r3 = next ? 1 : 0;
  });
  // The console's pop-ups are not drawn here, so their place is not kept.
  runtime::RegisterImport("XNotifyPositionUI", [](PPCContext&, uint8_t*) {});
}

}  // namespace xrt::system::xam
