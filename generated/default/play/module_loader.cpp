// The module loader's construction and destruction: the base part that all
// eight classes share, the classes that load their module's image, and the
// one-line accessors the module and the tables reach.

#include "generated/default/play/module_loader.h"

#include <bit>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "xrt/guestlib/crt/strings.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// XexLoadImage's module-type flags and minimum version for a module image.
constexpr uint32_t kModuleImageFlags = 9;
constexpr uint32_t kAnyVersion = 0;
// The module's command entry is its procedure of ordinal 1.
constexpr uint32_t kEntryOrdinal = 1;

// A loader class: its table and the texts its module's path is made of.
struct LoaderClass {
  // The class constructor and destructor both write this table to the object, so virtual calls
  // reach the class's routines between those two points.
  DataSymbol vtable;
  DataSymbol prefix;
  DataSymbol name;
  // The name is copied by this count, while the prefix and suffix are read up to their terminating
  // zero. A changed name needs its count changed with it, or the path is cut short or runs on into
  // the bytes behind the name.
  uint32_t name_length;
  DataSymbol suffix;
};

// By class number 1 to 8. The two styles of a character are indices 2c and
// 2c + 1; the odd index's name is two characters longer.
constexpr LoaderClass kLoaderClasses[] = {
    {sym::ModuleLoader1_vtable, sym::ModuleLoader1_PathPrefix, sym::ModuleLoader1_Name, 13, sym::ModuleLoader1_PathSuffix},
    {sym::ModuleLoader2_vtable, sym::ModuleLoader2_PathPrefix, sym::ModuleLoader2_Name, 15, sym::ModuleLoader2_PathSuffix},
    {sym::ModuleLoader3_vtable, sym::ModuleLoader3_PathPrefix, sym::ModuleLoader3_Name, 13, sym::ModuleLoader3_PathSuffix},
    {sym::ModuleLoader4_vtable, sym::ModuleLoader4_PathPrefix, sym::ModuleLoader4_Name, 11, sym::ModuleLoader4_PathSuffix},
    {sym::ModuleLoader5_vtable, sym::ModuleLoader5_PathPrefix, sym::ModuleLoader5_Name, 13, sym::ModuleLoader5_PathSuffix},
    {sym::ModuleLoader6_vtable, sym::ModuleLoader6_PathPrefix, sym::ModuleLoader6_Name, 11, sym::ModuleLoader6_PathSuffix},
    {sym::ModuleLoader7_vtable, sym::ModuleLoader7_PathPrefix, sym::ModuleLoader7_Name, 14, sym::ModuleLoader7_PathSuffix},
    {sym::ModuleLoader8_vtable, sym::ModuleLoader8_PathPrefix, sym::ModuleLoader8_Name, 12, sym::ModuleLoader8_PathSuffix},
};

// The class number of each character and style index 0 to 7; index 0's
// class also takes every other value.
constexpr int kClassOfIndex[kModuleIndices] = {6, 5, 4, 1, 3, 2, 8, 7};

// The result is a class number counted from 1, so a caller indexing a table subtracts 1. Index 3
// gives class 1; index -1 or 8 fails the range test and gives class 6, the same as index 0.
int ClassOfIndex(int32_t index) {
  return index >= 1 && index < int32_t(kModuleIndices) ? kClassOfIndex[index] : kClassOfIndex[0];
}

// The two styles of the one character whose loaders mark the user context
// and hand the module the other text.
bool IsPairedIndex(int32_t index) { return index == 4 || index == 5; }

// Guards the address arithmetic of the two save data lookups. Unlike ClassOfIndex there is no
// fallback: index 9 still gets a class 6 loader, but no save entry and no save word.
bool IsSaveIndex(int32_t index) { return index >= 0 && index < int32_t(kModuleIndices); }

// Sets up the part shared by the classes without touching a module image. LoaderClassConstructor
// runs it first and then adds the class's table, the image handle and the command entry.
void LoaderBaseConstructor(GuestContext& c, LoaderRef loader, int32_t index) {
  ConstructTaskGroup(c, loader.at<TaskGroup>());
  loader->group.task.list_flag = 0;
  loader->group.task.finish_when_empty = 0;
  loader->group.task.system_list_flag = 0;
  loader->group.task.vtable = c.Address(sym::ModuleLoader_vtable);

  loader->module_index = index;
  // Zero means the module has not named its status bytes yet. StartModule later hands the module
  // the address of this field to fill, and the control step and status tests check it for zero
  // before reading through it.
  loader->status_address = 0;
  loader->result_address = 0;
  loader->second_slot_address = 0;
  loader->panel = 0;

  // The destructor repeats this test on module_index to take the mark back, so the index has to
  // stay the same for the loader's whole life.
  if (IsPairedIndex(index)) {
    loader->module_text = c.Address(sym::ModuleLoader_PairedModuleText);
    FrontEndServiceHub(c)->watch_content[0] = 1;
  } else {
    loader->module_text = c.Address(sym::ModuleLoader_ModuleText);
  }

  loader->frame_words[0] = 0;
  loader->frame_words[1] = 0;
  loader->float_pair[0] = *c.Data<be<float>>(sym::ModuleLoader_FirstFloat);
  loader->float_pair[1] = *c.Data<be<float>>(sym::ModuleLoader_SecondFloat);
  loader->current_player = 0;
  loader->words_96[0] = 0;
  loader->words_96[1] = 0;
  loader->close_request = 0;
  // With the latch at 0, a restart already reported in the first control step counts as a rising
  // edge and is acted on.
  loader->poll_latch = 0;
  loader->signed_in = 0;
  loader->request = kRequestNone;
  loader->mode = 0;
  loader->input_blocked = 0;
  // Any value but 3 works here: the control step calls the phase three slot on the change into
  // phase 3, and a start at 3 would hide the first such change.
  loader->previous_phase = 0;
  loader->previous_sub_phase = 0;
  loader->pause_player = 0;
  loader->pause_mask = 0;

  // Needs current_player to be set already, because it picks the controller slot by it. With the 0
  // stored above, slot 0 gets the active pad and slot 1 gets no controller.
  ResetPlayers(c, loader);

  loader->extra_buttons[0] = 0;
  loader->extra_buttons[1] = 0;
  loader->step_value = kDefaultStepValue;
  loader->second_pair_word = 0;
  std::fill(std::begin(loader->remembered_stage_select), std::end(loader->remembered_stage_select), uint8_t{0});

  // The first update goes through CallStart to the start-up, where CreateStepValueWidget replaces
  // this word with CallStep, so later updates run the control step instead.
  loader->state_routine = c.Address(sym::ModuleLoader_CallStart);

  // The save data has words for the eight indices only; another index
  // starts with the word 0.
  const uint32_t saved = SaveWordAddress(c, index);
  // The word is taken over as raw bits, without conversion; GetPairWord reads the same bits as a
  // float.
  loader->saved_word = saved ? gp<be<uint32_t>>(saved)->get() : 0;
}

// Undoes the base part after a class destructor has shut its module down. The base table goes in
// first, so a virtual call made from here on no longer reaches the class's routines.
void LoaderBaseDestructor(GuestContext& c, LoaderRef loader) {
  loader->group.task.vtable = c.Address(sym::ModuleLoader_vtable);
  if (IsPairedIndex(loader->module_index)) FrontEndServiceHub(c)->watch_content[0] = 0;
  DestroyGroupLists(c, loader.at<TaskGroup>());
  loader->group.task.vtable = c.Address(sym::Task_vtable);
}

// The module's image path: prefix, the class's name of its exact length,
// suffix. 0 when the image can't be loaded.
uint32_t LoadModuleImage(GuestContext& c, const LoaderClass& cls) {
  // Each block of the frame starts on 8 bytes.
  StackFrame frame(c.ctx, c.base, 2 * 32 + 8);
  const gp<GuestString> name = frame.Alloc<GuestString>();
  const gp<GuestString> path = frame.Alloc<GuestString>();
  const gp<be<uint32_t>> handle = frame.Alloc<be<uint32_t>>();
  MakeEmpty(name);
  // Copies exactly name_length characters and does not look for a terminator.
  AssignChars(c, name, c.Address(cls.name), cls.name_length);
  c.Call(sym::std_string_from_cstring, path, c.Address(cls.prefix));
  c.Call(sym::std_string_append_chars, path, TextOf(name), name->size.get());
  const gp<char> suffix(c.Address(cls.suffix));
  c.Call(sym::std_string_append_chars, path, suffix.address(), xrt::crt::Strlen(c, suffix));

  // A negative status is a failure. The path's text has to live through this call, so both strings
  // are released after it, and on failure as well as success.
  const auto status = c.Import<int32_t>("XexLoadImage", TextOf(path), kModuleImageFlags, kAnyVersion, handle);
  ReleaseString(c, path);
  ReleaseString(c, name);
  return status >= 0 ? handle->get() : 0;
}

// Returns the guest address that SendModuleCommand calls, or 0 when the module has no procedure of
// that ordinal.
uint32_t FindModuleEntry(GuestContext& c, uint32_t handle) {
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  const gp<be<uint32_t>> entry = frame.Alloc<be<uint32_t>>();
  const auto status = c.Import<int32_t>("XexGetProcedureAddress", handle, kEntryOrdinal, entry);
  return status >= 0 ? entry->get() : 0;
}

template <int Class>
void LoaderClassConstructor(GuestContext& c, LoaderRef loader, int32_t index) {
  const LoaderClass& cls = kLoaderClasses[Class - 1];
  // The base constructor writes the base table, so the class's own table must be stored after it
  // or the class's overrides would be lost.
  LoaderBaseConstructor(c, loader, index);
  loader->group.task.vtable = c.Address(cls.vtable);
  loader->module_handle = 0;

  const uint32_t handle = LoadModuleImage(c, cls);
  // Kept even when the entry lookup then fails: commands do nothing in that case, but the
  // destructor still has a handle to unload.
  loader->module_handle = handle;
  // A missing image or entry is not reported: the loader stays silent.
  loader->module_entry = handle ? FindModuleEntry(c, handle) : 0;
}

template <int Class>
void LoaderClassDestructor(GuestContext& c, LoaderRef loader) {
  loader->group.task.vtable = c.Address(kLoaderClasses[Class - 1].vtable);
  // The shut-down command must come before the unload, because the command entry lies inside the
  // image. With no entry the command does nothing.
  SendModuleCommand(c, loader, kCommandShutDown, 0);
  if (loader->module_handle) {
    c.Import("XexUnloadImage", loader->module_handle.get());
    loader->module_handle = 0;
  }
  LoaderBaseDestructor(c, loader);
}

using ClassConstructor = void (*)(GuestContext&, LoaderRef, int32_t);
// Ordered by class number, so class n stands at element n - 1.
constexpr ClassConstructor kClassConstructors[] = {
    LoaderClassConstructor<1>, LoaderClassConstructor<2>, LoaderClassConstructor<3>, LoaderClassConstructor<4>,
    LoaderClassConstructor<5>, LoaderClassConstructor<6>, LoaderClassConstructor<7>, LoaderClassConstructor<8>,
};

// The member-routine references of the loader's state word.
void CallStart(GuestContext& c, LoaderRef loader) { c.CallVirtual(loader, kLoaderSlotStart); }
void CallStep(GuestContext& c, LoaderRef loader) { c.CallVirtual(loader, kLoaderSlotStep); }

// The accessors.
int32_t GetCharacterIndex(GuestContext&, LoaderRef loader) { return loader->module_index; }
uint32_t GetModuleAddress(GuestContext&, LoaderRef loader) { return loader->status_address; }
// Setter and getter in one: a nonzero address is stored, zero only reads, so the field can't be
// cleared this way. The stored address is the result block that GetResultKind and GetResultRow
// read.
uint32_t FirstSlot(GuestContext&, LoaderRef loader, uint32_t address) {
  if (address) loader->result_address = address;
  return loader->result_address;
}
uint32_t SecondSlot(GuestContext&, LoaderRef loader, uint32_t address) {
  if (address) loader->second_slot_address = address;
  return loader->second_slot_address;
}
// Reinterprets the bits rather than converting the number: the word 0x3F800000 reads as 1.0.
float GetPairWord(GuestContext&, LoaderRef loader) { return std::bit_cast<float>(loader->saved_word.get()); }
// The first half shares saved_word with OnModuleHold and SendCommand20, so setting the pair also
// changes the word the next command 20 hands to the module.
void SetPair(GuestContext&, LoaderRef loader, ByValue<Vec2> pair) {
  loader->saved_word = std::bit_cast<uint32_t>(pair.value.x.get());
  loader->second_pair_word = std::bit_cast<uint32_t>(pair.value.y.get());
}
void SetValue(GuestContext&, LoaderRef loader, uint32_t slot, uint32_t value) {
  // Only the two player slots have a word.
  if (slot < 2) loader->extra_buttons[slot] = value;
}
// Values given to SetValue stay in force until this call or another SetValue; ReadPlayerInput adds
// them to every input word, even while input is blocked.
void ClearValues(GuestContext&, LoaderRef loader) {
  loader->extra_buttons[0] = 0;
  loader->extra_buttons[1] = 0;
}

}  // namespace

// Index 5 gives class 2 and so element 1 of the constructor table. The loader keeps the index as
// passed, even one outside 0 to 7 that fell back to class 6. A failed allocation is returned as
// null with nothing constructed.
LoaderRef NewModuleLoader(GuestContext& c, int32_t index) {
  const LoaderRef loader = GuestNew<ModuleLoaderWords>(c, kModuleLoaderSize);
  if (loader) kClassConstructors[ClassOfIndex(index) - 1](c, loader, index);
  return loader;
}

// Without an entry the result is 0 and the argument's memory stays untouched, so callers that read
// an answer from it depend on what they stored there beforehand, as SendCommand17 does with its 0.
int32_t SendModuleCommand(GuestContext& c, LoaderRef loader, uint32_t command, uint32_t argument) {
  const uint32_t entry = loader->module_entry;
  if (!entry) return 0;
  return c.Call<int32_t>(entry, command, argument);
}

gp<InputMapping> PadEvents(GuestContext& c) { return InputMappingObject(c); }

uint32_t SaveEntryAddress(GuestContext& c, int32_t index) {
  if (!IsSaveIndex(index)) return 0;
  return TheSaveData(c)->block.get().address() + uint32_t(offsetof(SaveDataBlock, entries)) +
         uint32_t(index) * kSaveEntrySize;
}

// One 4-byte word per index: index 3 lies 12 bytes past the start of the words. The result 0 means
// there is no word, and callers must test for it before reading.
uint32_t SaveWordAddress(GuestContext& c, int32_t index) {
  if (!IsSaveIndex(index)) return 0;
  return TheSaveData(c)->block.get().address() + uint32_t(offsetof(SaveDataBlock, words)) + uint32_t(index) * 4;
}

// The slots are p and p ^ 1, so current_player must be 0 or 1. With current player 1, slot 1 takes
// the active pad, slot 0 is emptied, and both joined bits are dropped.
void ResetPlayers(GuestContext& c, LoaderRef loader) {
  const uint32_t p = uint32_t(loader->current_player.get());
  loader->player_controllers[p] = ActivePad(c);
  loader->player_controllers[p ^ 1] = kNoController;
  loader->joined_players = 0;
}

XRT_GUEST_ROUTINE(sym::ModuleLoader_ModuleLoader, LoaderBaseConstructor);
XRT_GUEST_ROUTINE(sym::ModuleLoader_Destructor, LoaderBaseDestructor);
XRT_GUEST_ROUTINE(sym::ModuleLoader_CallStart, CallStart);
XRT_GUEST_ROUTINE(sym::ModuleLoader_CallStep, CallStep);
XRT_GUEST_ROUTINE(sym::ModuleLoader1_ModuleLoader1, LoaderClassConstructor<1>);
XRT_GUEST_ROUTINE(sym::ModuleLoader2_ModuleLoader2, LoaderClassConstructor<2>);
XRT_GUEST_ROUTINE(sym::ModuleLoader3_ModuleLoader3, LoaderClassConstructor<3>);
XRT_GUEST_ROUTINE(sym::ModuleLoader4_ModuleLoader4, LoaderClassConstructor<4>);
XRT_GUEST_ROUTINE(sym::ModuleLoader5_ModuleLoader5, LoaderClassConstructor<5>);
XRT_GUEST_ROUTINE(sym::ModuleLoader6_ModuleLoader6, LoaderClassConstructor<6>);
XRT_GUEST_ROUTINE(sym::ModuleLoader7_ModuleLoader7, LoaderClassConstructor<7>);
XRT_GUEST_ROUTINE(sym::ModuleLoader8_ModuleLoader8, LoaderClassConstructor<8>);
XRT_GUEST_ROUTINE(sym::ModuleLoader1_Destructor, LoaderClassDestructor<1>);
XRT_GUEST_ROUTINE(sym::ModuleLoader2_Destructor, LoaderClassDestructor<2>);
XRT_GUEST_ROUTINE(sym::ModuleLoader3_Destructor, LoaderClassDestructor<3>);
XRT_GUEST_ROUTINE(sym::ModuleLoader4_Destructor, LoaderClassDestructor<4>);
XRT_GUEST_ROUTINE(sym::ModuleLoader5_Destructor, LoaderClassDestructor<5>);
XRT_GUEST_ROUTINE(sym::ModuleLoader6_Destructor, LoaderClassDestructor<6>);
XRT_GUEST_ROUTINE(sym::ModuleLoader7_Destructor, LoaderClassDestructor<7>);
XRT_GUEST_ROUTINE(sym::ModuleLoader8_Destructor, LoaderClassDestructor<8>);
// The deleting forms run the same class destructors as their body, so the order of shut-down,
// unload and base clean-up holds for them too.
XRT_GUEST_ROUTINE(sym::ModuleLoader1_DeletingDestructor, DeleteWithBody<LoaderClassDestructor<1>>);
XRT_GUEST_ROUTINE(sym::ModuleLoader2_DeletingDestructor, DeleteWithBody<LoaderClassDestructor<2>>);
XRT_GUEST_ROUTINE(sym::ModuleLoader3_DeletingDestructor, DeleteWithBody<LoaderClassDestructor<3>>);
XRT_GUEST_ROUTINE(sym::ModuleLoader4_DeletingDestructor, DeleteWithBody<LoaderClassDestructor<4>>);
XRT_GUEST_ROUTINE(sym::ModuleLoader5_DeletingDestructor, DeleteWithBody<LoaderClassDestructor<5>>);
XRT_GUEST_ROUTINE(sym::ModuleLoader6_DeletingDestructor, DeleteWithBody<LoaderClassDestructor<6>>);
XRT_GUEST_ROUTINE(sym::ModuleLoader7_DeletingDestructor, DeleteWithBody<LoaderClassDestructor<7>>);
XRT_GUEST_ROUTINE(sym::ModuleLoader8_DeletingDestructor, DeleteWithBody<LoaderClassDestructor<8>>);
XRT_GUEST_ROUTINE(sym::ModuleLoader_GetCharacterIndex, GetCharacterIndex);
XRT_GUEST_ROUTINE(sym::ModuleLoader_GetModuleAddress, GetModuleAddress);
XRT_GUEST_ROUTINE(sym::ModuleLoader_FirstSlot, FirstSlot);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SecondSlot, SecondSlot);
XRT_GUEST_ROUTINE(sym::ModuleLoader_GetPairWord, GetPairWord);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SetPair, SetPair);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SetValue, SetValue);
XRT_GUEST_ROUTINE(sym::ModuleLoader_ClearValues, ClearValues);

}  // namespace orvane::main_image
