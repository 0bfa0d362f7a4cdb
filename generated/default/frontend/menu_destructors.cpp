// Destructor bodies of the menu screens and the two-choice dialog: the
// class's own table, then the base's body; and the menu screens' deleting
// destructors, which run the body and free the storage when asked to.

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/menu_screen.h"

namespace orvane::main_image {
namespace {

// Tears down the menu screens and the choice dialog, each through one shared helper. The helper
// first puts the class's own vtable back, so that virtual calls made at this level find this
// class's routines, and then calls the base destructor body on the same object. The bodies free no
// storage themselves; the deleting variants wrap them through DeleteWithBody.
void DestroyWithBase(GuestContext& c, gp<Task> screen, DataSymbol table, CodeSymbol base) {
  screen->vtable = c.Address(table);
  c.Call(base, screen);
}

}  // namespace

void MenuScreenADestructor(GuestContext& c, gp<Task> screen) {
  DestroyWithBase(c, screen, sym::MenuScreenA_vtable, sym::CompositeWidget_Destructor);
}
void MenuScreenBDestructor(GuestContext& c, gp<Task> screen) {
  DestroyWithBase(c, screen, sym::MenuScreenB_vtable, sym::CompositeWidget_Destructor);
}
void MenuScreenCDestructor(GuestContext& c, gp<Task> screen) {
  DestroyWithBase(c, screen, sym::MenuScreenC_vtable, sym::CompositeWidget_Destructor);
}
void MenuScreenDDestructor(GuestContext& c, gp<Task> screen) {
  DestroyWithBase(c, screen, sym::MenuScreenD_vtable, sym::CompositeWidget_Destructor);
}
void MenuScreenEDestructor(GuestContext& c, gp<Task> screen) {
  DestroyWithBase(c, screen, sym::MenuScreenE_vtable, sym::CompositeWidget_Destructor);
}
// The dialog is built on DialogWidget, so it has to go down through that base; the screens use
// CompositeWidget. Each pairing must match the base constructor called when the object was built.
void ChoiceDialogDestructor(GuestContext& c, gp<Task> dialog) {
  DestroyWithBase(c, dialog, sym::ChoiceDialog_vtable, sym::DialogWidget_Destructor);
}

XRT_GUEST_ROUTINE(sym::MenuScreenA_Destructor, MenuScreenADestructor);
XRT_GUEST_ROUTINE(sym::MenuScreenB_Destructor, MenuScreenBDestructor);
XRT_GUEST_ROUTINE(sym::MenuScreenC_Destructor, MenuScreenCDestructor);
XRT_GUEST_ROUTINE(sym::MenuScreenD_Destructor, MenuScreenDDestructor);
XRT_GUEST_ROUTINE(sym::MenuScreenE_Destructor, MenuScreenEDestructor);
XRT_GUEST_ROUTINE(sym::ChoiceDialog_Destructor, ChoiceDialogDestructor);
// The wrapper takes the body as a template argument, so each deleting destructor is bound to its
// own class's body at compile time.
XRT_GUEST_ROUTINE(sym::MenuScreenA_DeletingDestructor, DeleteWithBody<MenuScreenADestructor>);
XRT_GUEST_ROUTINE(sym::MenuScreenB_DeletingDestructor, DeleteWithBody<MenuScreenBDestructor>);
XRT_GUEST_ROUTINE(sym::MenuScreenC_DeletingDestructor, DeleteWithBody<MenuScreenCDestructor>);
XRT_GUEST_ROUTINE(sym::MenuScreenD_DeletingDestructor, DeleteWithBody<MenuScreenDDestructor>);
XRT_GUEST_ROUTINE(sym::MenuScreenE_DeletingDestructor, DeleteWithBody<MenuScreenEDestructor>);

}  // namespace orvane::main_image
