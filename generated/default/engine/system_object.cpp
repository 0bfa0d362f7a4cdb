/*
 * Lets long-lived engine objects take part in the frame without being tasks themselves.
 * Constructing one allocates a proxy task that holds its address and links the proxy into the
 * application list chosen by its kind. When that list updates the proxy, the proxy calls the
 * owner's step if the owner is enabled. The game application must exist before such an object is
 * built and still exist when it is destroyed, since both paths look up the list through it.
 */
#include "generated/default/engine/system_object.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"

namespace orvane::main_image {
namespace {

// Holds what differs between the kinds: the list that carries the proxy, and the tables for the
// object and its proxy.
struct KindInfo {
  size_t list_offset;
  DataSymbol base_vtable;
  DataSymbol proxy_vtable;
};

KindInfo InfoOf(SystemKind kind) {
  switch (kind) {
    case SystemKind::kA:
      return {offsetof(GameApp, list_a), sym::SystemObjectA_vtable, sym::SystemProxyA_vtable};
    case SystemKind::kB:
      return {offsetof(GameApp, list_b), sym::SystemObjectB_vtable, sym::SystemProxyB_vtable};
    // Kind C takes the return after the switch, so every path through the function yields a value.
    case SystemKind::kC:
      break;
  }
  return {offsetof(GameApp, list_c), sym::SystemObjectC_vtable, sym::SystemProxyC_vtable};
}

void ConstructProxy(GuestContext& c, gp<OwnerProxy> proxy, uint32_t owner, SystemKind kind) {
  proxy->owner = owner;
  proxy->task.state = kTaskRunning;
  proxy->task.vtable = c.Address(InfoOf(kind).proxy_vtable);
  proxy->task.hidden = 0;
}

}  // namespace

// If the proxy cannot be allocated the object is still built, with proxy 0, but no list will step
// it.
void ConstructSystemObject(GuestContext& c, gp<SystemObject> base, SystemKind kind, uint8_t enabled) {
  const KindInfo info = InfoOf(kind);
  base->enabled = enabled;
  base->vtable = c.Address(info.base_vtable);
  const gp<OwnerProxy> proxy = GuestNew<OwnerProxy>(c, sizeof(OwnerProxy));
  if (proxy) ConstructProxy(c, proxy, base.address(), kind);
  base->proxy = proxy.at<Task>();
  if (proxy) LinkAtTail(ListAt(TheGameApp(c), info.list_offset), proxy.at<Task>());
}

void DestroySystemObject(GuestContext& c, gp<SystemObject> base, SystemKind kind) {
  const KindInfo info = InfoOf(kind);
  // Virtual calls made from here on reach the base's table and no longer a derived class's.
  base->vtable = c.Address(info.base_vtable);
  // The proxy leaves its list before it is deleted, or the list would still lead to freed storage.
  // The kind must be the one used at construction, because it selects the list to search.
  RemoveTask(c, ListAt(TheGameApp(c), info.list_offset), base->proxy);
  if (base->proxy.get()) DeleteTask(c, base->proxy);
}

namespace {

// Kind A lets its caller choose whether the object starts enabled; B and C always start enabled.
void ConstructA(GuestContext& c, gp<SystemObject> base, uint8_t enabled) {
  ConstructSystemObject(c, base, SystemKind::kA, enabled);
}
void ConstructB(GuestContext& c, gp<SystemObject> base) {
  ConstructSystemObject(c, base, SystemKind::kB, 1);
}
void ConstructC(GuestContext& c, gp<SystemObject> base) {
  ConstructSystemObject(c, base, SystemKind::kC, 1);
}
void DestroyA(GuestContext& c, gp<SystemObject> base) { DestroySystemObject(c, base, SystemKind::kA); }
void DestroyB(GuestContext& c, gp<SystemObject> base) { DestroySystemObject(c, base, SystemKind::kB); }
void DestroyC(GuestContext& c, gp<SystemObject> base) { DestroySystemObject(c, base, SystemKind::kC); }

void Enable(GuestContext&, gp<SystemObject> base) { base->enabled = 1; }
void Disable(GuestContext&, gp<SystemObject> base) { base->enabled = 0; }

// Serves the update slot of all three proxy kinds. Disabling the owner leaves the proxy linked and
// running, so enabling it again takes effect at the proxy's next update.
void UpdateProxy(GuestContext& c, gp<OwnerProxy> proxy) {
  const gp<SystemObject> owner(proxy->owner);
  if (owner->enabled) c.CallVirtual(owner, kSystemObjectSlotStep);
}

// The guest routine takes only the proxy and its owner, so the kind is fixed by the template
// argument and each kind gets its own entry point.
template <SystemKind kKind>
void ProxyConstructor(GuestContext& c, gp<OwnerProxy> proxy, uint32_t owner) {
  ConstructProxy(c, proxy, owner, kKind);
}

// Neither the owner nor the list link is touched here, so the proxy must already be out of its
// list.
void ProxyDestructor(GuestContext& c, gp<OwnerProxy> proxy) {
  proxy->task.vtable = c.Address(sym::SystemProxy_vtable);
}

void DecrementOwner(GuestContext&, gp<OwnerProxy> proxy) {
  *gp<be<uint32_t>>(proxy->owner + 8) -= 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SystemObject_SystemObject, ConstructA);
XRT_GUEST_ROUTINE(sym::SystemObject_SystemObjectB, ConstructB);
XRT_GUEST_ROUTINE(sym::SystemObject_RegisterSecondProxy, ConstructC);
XRT_GUEST_ROUTINE(sym::SystemObject_Destructor, DestroyA);
XRT_GUEST_ROUTINE(sym::SystemObjectB_Destructor, DestroyB);
XRT_GUEST_ROUTINE(sym::SystemObjectC_Destructor, DestroyC);
XRT_GUEST_ROUTINE(sym::SystemObject_DeletingDestructorA, DeleteWithBody<DestroyA>);
XRT_GUEST_ROUTINE(sym::SystemObject_DeletingDestructorB, DeleteWithBody<DestroyB>);
XRT_GUEST_ROUTINE(sym::SystemObject_DeletingDestructorC, DeleteWithBody<DestroyC>);
XRT_GUEST_ROUTINE(sym::SystemObject_Enable, Enable);
XRT_GUEST_ROUTINE(sym::SystemObject_Disable, Disable);
XRT_GUEST_ROUTINE(sym::SystemProxyA_Update, UpdateProxy);
XRT_GUEST_ROUTINE(sym::SystemProxyB_Update, UpdateProxy);
XRT_GUEST_ROUTINE(sym::SystemProxyC_Update, UpdateProxy);
XRT_GUEST_ROUTINE(sym::SystemProxy_SystemProxyA, ProxyConstructor<SystemKind::kA>);
XRT_GUEST_ROUTINE(sym::SystemProxy_SystemProxyB, ProxyConstructor<SystemKind::kB>);
XRT_GUEST_ROUTINE(sym::SystemProxy_SystemProxyC, ProxyConstructor<SystemKind::kC>);
XRT_GUEST_ROUTINE(sym::SystemProxy_DeletingDestructor, DeleteWithBody<ProxyDestructor>);
XRT_GUEST_ROUTINE(sym::SystemProxy_DecrementOwner, DecrementOwner);

}  // namespace orvane::main_image
