/*
 * Builds a guest world in which the game flow's state machines can run without the real services,
 * screens or files. The constructor seeds the class tables, links hub, console, user state, device
 * and save data in guest memory, and registers fakes for the neighbouring routines. Fakes read
 * their results from fixture members when they are called, so a test can steer them at any point.
 * Tests step a task with Update or UpdateUntil, then inspect the recorded calls through CallCount,
 * Arguments and Order.
 */
#include "generated/default/tests/game_flow_test.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/graphics/video_config.h"
#include "generated/default/sound/sound_system.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kHubSize = 128;
constexpr uint32_t kSoundSetupSize = 96;
constexpr uint32_t kFileRecordSize = 48;
// A widget keeps its answer word's address here.
constexpr uint32_t kWidgetAnswerWord = 16;
constexpr float kFontHeight = 10.0f;
constexpr float kTextWidth = 100.0f;
constexpr float kTextHeight = 20.0f;

// Argument n of a guest call, counted from 0: integer arguments start at r3, and the low 32 bits
// are enough for an address or a word.
uint32_t R(PPCContext& ctx, unsigned n) { return static_cast<uint32_t>(ctx.gpr(3 + n)); }

}  // namespace

GameFlowTest::GameFlowTest() {
  SeedTaskClasses();
  // The critical section calls do nothing, as the tests need no locking.
  FakeImport("RtlEnterCriticalSection", [](PPCContext&, uint8_t*) {});
  FakeImport("RtlLeaveCriticalSection", [](PPCContext&, uint8_t*) {});
  FakeImport("XContentGetDeviceData", [this](PPCContext& ctx, uint8_t*) { ctx.r3 = device_data_result_; });
  FakeImport("XContentCalculateSize", [this](PPCContext& ctx, uint8_t*) { ctx.r3 = needed_bytes_; });

  // The flow's classes: the group operations with the shared step.
  const std::pair<DataSymbol, CodeSymbol> classes[] = {
      {sym::StateMachineTask_vtable, sym::StateMachineTask_DeletingDestructor},
      {sym::TextTable_vtable, sym::TextTable_DeletingDestructor},
      {sym::FrontEndPanelTask_vtable, sym::FrontEndPanelTask_DeletingDestructor},
      {sym::TitleTask_vtable, sym::TitleTask_DeletingDestructor},
  };
  // All four classes share update and draw; they differ in the destructor, and slot 3 holds the
  // state machine's own step.
  for (const auto& [table, destructor] : classes) {
    SeedTable(table, {Addr(destructor), Addr(sym::TaskGroup_Update), Addr(sym::TaskGroup_Draw),
                      Addr(sym::StateMachineTask_Update)});
  }
  for (DataSymbol table : {sym::ItemList_vtable, sym::ItemLayer_vtable}) {
    SeedTable(table, {FreeingDestructor(), Addr(sym::ParallelList_Update), Addr(sym::TaskList_DrawChildren)});
  }
  widget_class_ = Alloc(12);
  // A widget is finished by its first update, after writing notice_answer_ to its answer word if
  // it has one. While notices_stay_ is set it does neither, which keeps the flow waiting on it.
  const uint32_t widget_update = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    const uint32_t widget = R(ctx, 0);
    if (notices_stay_) return;
    if (const uint32_t answer = Peek<uint32_t>(widget + kWidgetAnswerWord)) Poke<uint32_t>(answer, notice_answer_);
    Poke<int32_t>(widget + offsetof(Task, state), kTaskFinished);
  });
  Poke<uint32_t>(widget_class_, FreeingDestructor());
  Poke<uint32_t>(widget_class_ + 4, widget_update);
  Poke<uint32_t>(widget_class_ + 8, NewRoutine());
  // Screens and lasting objects have separate tables although both do nothing when updated, so a
  // test can tell them apart by their first word. A file request finishes on its first update.
  screen_class_ = TaskClass(false);
  lasting_class_ = TaskClass(false);
  file_request_class_ = TaskClass(true);

  // The services task and what hangs from it.
  hub_ = HeapAlloc(kHubSize);
  console_ = Alloc(sizeof(ConsoleServices));
  user_state_ = Alloc(sizeof(UserState));
  input_ = Alloc(sizeof(InputMapping));
  device_ = Alloc(sizeof(StorageDevice));
  sound_setup_ = Alloc(kSoundSetupSize);
  // The flow reaches the services by following pointers from ServiceHubPointer to the hub, then
  // the console, then user state, input and device, so every link has to be in place before a task
  // runs.
  Poke<uint32_t>(hub_ + offsetof(ServiceHub, console), console_);
  Poke<uint32_t>(hub_ + offsetof(ServiceHub, file_queue), 0x7E00F11E);
  Poke<uint32_t>(hub_ + offsetof(ServiceHub, sound_setup), sound_setup_);
  Poke<uint32_t>(console_ + offsetof(ConsoleServices, user_state), user_state_);
  Poke<uint32_t>(console_ + offsetof(ConsoleServices, input_mapping), input_);
  Poke<uint32_t>(console_ + offsetof(ConsoleServices, storage_device), device_);
  Poke<uint32_t>(Addr(sym::ServiceHubPointer), hub_);
  save_data_ = Alloc(sizeof(SaveDataObject));
  screen_state_ = Alloc(sizeof(ScreenSettings));
  Poke<uint32_t>(save_data_ + offsetof(SaveDataObject, screen_settings), screen_state_);
  Poke<uint32_t>(Addr(sym::SaveDataPointer), save_data_);

  Poke<float>(Addr(sym::ZeroFloat), 0.0f);
  Poke<float>(Addr(sym::OneFloat), 1.0f);

  // The neighbours.
  RegisterRoutine(ThisImage(), sym::FileRequestQueue_Submit, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t name = R(ctx, 1), data = R(ctx, 2), done = R(ctx, 5);
    GuestContext c = Guest();
    ReleaseString(c, gp<GuestString>(name));
    Poke<uint32_t>(data, Alloc(kFileRecordSize));
    if (done) Poke<uint8_t>(done, 1);
  });
  RegisterRoutine(ThisImage(), sym::FileRequest_New,
                  [this](PPCContext& ctx, uint8_t*) { ctx.r3 = NewTask(file_request_class_); });
  RegisterRoutine(ThisImage(), sym::FourPartObject_FourPartObject,
                  [this](PPCContext& ctx, uint8_t*) { Poke<uint32_t>(R(ctx, 0), lasting_class_); });
  RegisterRoutine(ThisImage(), sym::BuildObjectsFromDefinition);
  // Besides its table the item gets a parts vector of exactly one part, last being one
  // kLayoutPartSize beyond first, and a fixed tint that tests can compare with.
  RegisterRoutine(ThisImage(), sym::NamedItem_NamedItem, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t item = R(ctx, 0), name = R(ctx, 2);
    GuestContext c = Guest();
    ReleaseString(c, gp<GuestString>(name));
    Poke<uint32_t>(item, lasting_class_);
    const uint32_t parts = item + offsetof(NamedItem, layout) + offsetof(AnimatedLayout, parts);
    const uint32_t first = Alloc(kLayoutPartSize);
    Poke<uint32_t>(parts + offsetof(GuestVector, first), first);
    Poke<uint32_t>(parts + offsetof(GuestVector, last), first + kLayoutPartSize);
    Poke<uint32_t>(item + offsetof(NamedItem, layout) + offsetof(AnimatedLayout, tint), 0x11223344);
  });
  RegisterRoutine(ThisImage(), sym::ReadParameterBlock);
  // Keeps the second argument of each call in colours_, in call order.
  RegisterRoutine(ThisImage(), sym::BuildNodeChain,
                  [this](PPCContext& ctx, uint8_t*) { colours_.push_back(R(ctx, 1)); });
  const uint32_t font_class = Alloc(8);
  Poke<uint32_t>(font_class, FreeingDestructor());
  // The caller passes the address of a two-float result; the second float is kFontHeight.
  Poke<uint32_t>(font_class + 4, NewRoutine([this](PPCContext& ctx, uint8_t*) {
    Poke<float>(R(ctx, 0), 3.0f);
    Poke<float>(R(ctx, 0) + 4, kFontHeight);
  }));
  RegisterRoutine(ThisImage(), sym::CreateSpriteFromDefinition,
                  [font_class, this](PPCContext& ctx, uint8_t*) { Poke<uint32_t>(R(ctx, 0), font_class); });
  const uint32_t label_class = Alloc(20);
  Poke<uint32_t>(label_class, FreeingDestructor());
  Poke<uint32_t>(label_class + 4, NewRoutine());
  Poke<uint32_t>(label_class + 8, NewRoutine());
  // The position arrives as two floats packed into one 64-bit register, the first in the high
  // half. An r4 of 0x3F80000040000000 is recorded as {1.0, 2.0}.
  Poke<uint32_t>(label_class + 16, NewRoutine([this](PPCContext& ctx, uint8_t*) {
    const uint64_t pair = ctx.r4;
    label_positions_.push_back({std::bit_cast<float>(uint32_t(pair >> 32)), std::bit_cast<float>(uint32_t(pair))});
  }));
  RegisterRoutine(ThisImage(), sym::TextLabel_TextLabel,
                  [label_class, this](PPCContext& ctx, uint8_t*) { Poke<uint32_t>(R(ctx, 0), label_class); });
  RegisterRoutine(ThisImage(), sym::TextLabel_SetTextUtf8, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t text = R(ctx, 1);
    GuestContext c = Guest();
    ReleaseString(c, gp<GuestString>(text));
  });
  // The first argument is the address of the result, which is also returned. Every text measures
  // 100 by 20 whatever it says, so positions worked out from it are fixed.
  RegisterRoutine(ThisImage(), sym::DrawText, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t result = R(ctx, 0), text = R(ctx, 2);
    GuestContext c = Guest();
    ReleaseString(c, gp<GuestString>(text));
    Poke<float>(result, kTextWidth);
    Poke<float>(result + 4, kTextHeight);
    ctx.r3 = result;
  });
  RegisterRoutine(ThisImage(), sym::LookUpText, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t out = R(ctx, 0), key = R(ctx, 1), group = R(ctx, 2);
    GuestContext c = Guest();
    // Key and group have to be read before they are released below. The answer is an empty string,
    // so tests check what was looked up and not the wording.
    looked_up_.emplace_back(ReadString(key), ReadString(group));
    MakeEmpty(gp<GuestString>(out));
    ReleaseString(c, gp<GuestString>(key));
    ReleaseString(c, gp<GuestString>(group));
    ctx.r3 = out;
  });
  // The answer word is cleared on construction and filled by the widget's update, so it stays 0
  // for as long as the notice is up.
  RegisterRoutine(ThisImage(), sym::TextWidget_TextWidget, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t widget = R(ctx, 0), text = R(ctx, 1), kind = R(ctx, 2), answer = R(ctx, 3);
    GuestContext c = Guest();
    ReleaseString(c, gp<GuestString>(text));
    widget_kinds_.push_back(kind);
    Poke<uint32_t>(widget, widget_class_);
    Poke<uint32_t>(widget + kWidgetAnswerWord, answer);
    if (answer) Poke<uint32_t>(answer, 0);
  });
  RegisterRoutine(ThisImage(), sym::PlaySoundById, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = play_result_; });
  RegisterRoutine(ThisImage(), sym::CheckContentChanged,
                  [this](PPCContext& ctx, uint8_t*) { ctx.r3 = content_changed_; });
  // These have no behaviour of their own; they are registered so that their calls are recorded and
  // can be counted or ordered.
  for (CodeSymbol recorded : {sym::StartMusicFade, sym::RequestBackdrop, sym::ContentTask_ReleaseContent,
                              sym::SaveInfoPanel_Create, sym::ResetModuleParameterStore, sym::PackedData_Release,
                              sym::PackedData_Split}) {
    RegisterRoutine(ThisImage(), recorded);
  }
  // Both objects take the widget's table, so they too finish on their first update unless
  // notices_stay_ is set.
  for (CodeSymbol blocking : {sym::UserLabel_UserLabel, sym::SaveLoadTask_SaveLoadTask}) {
    RegisterRoutine(ThisImage(), blocking,
                    [this](PPCContext& ctx, uint8_t*) { Poke<uint32_t>(R(ctx, 0), widget_class_); });
  }
  // A screen never finishes by itself, so a test that needs it to end must write its state.
  for (CodeSymbol screen : {sym::PlaySelectScreen_PlaySelectScreen, sym::StageSetupTask_StageSetupTask,
                            sym::OpeningSceneTask_OpeningSceneTask}) {
    RegisterRoutine(ThisImage(), screen,
                    [this](PPCContext& ctx, uint8_t*) { Poke<uint32_t>(R(ctx, 0), screen_class_); });
  }
  for (CodeSymbol lasting : {sym::BackdropLayer_BackdropLayer}) {
    RegisterRoutine(ThisImage(), lasting,
                    [this](PPCContext& ctx, uint8_t*) { Poke<uint32_t>(R(ctx, 0), lasting_class_); });
  }
  // The services task as its first state leaves it.
  RegisterRoutine(ThisImage(), sym::StorageTask_StorageTask, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t task = R(ctx, 0);
    Poke<uint32_t>(task, lasting_class_);
    Poke<uint32_t>(task + offsetof(ServiceHub, console), console_);
    Poke<uint32_t>(task + offsetof(ServiceHub, sound_setup), sound_setup_);
  });
  RegisterRoutine(ThisImage(), sym::FindPressingController,
                  [this](PPCContext& ctx, uint8_t*) { ctx.r3 = uint32_t(pressing_controller_); });
  // Signing in has two effects that must agree: the active user is stored in the user state and
  // the same number is returned.
  RegisterRoutine(ThisImage(), sym::UserState_CheckSignIn, [this](PPCContext& ctx, uint8_t*) {
    Poke<int32_t>(user_state_ + offsetof(UserState, active_user), signed_in_controller_);
    ctx.r3 = uint32_t(signed_in_controller_);
  });
  RegisterRoutine(ThisImage(), sym::StorageDevice_GetFreeBytes, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = free_bytes_; });
}

// Makes a three-slot table of destructor, update and draw. The flag is captured by value, so each
// class keeps its own behaviour; when it is set, the first update marks the task finished.
uint32_t GameFlowTest::TaskClass(bool finishes) {
  const uint32_t table = Alloc(12);
  Poke<uint32_t>(table, FreeingDestructor());
  Poke<uint32_t>(table + 4, NewRoutine([this, finishes](PPCContext& ctx, uint8_t*) {
    if (finishes) Poke<int32_t>(R(ctx, 0) + offsetof(Task, state), kTaskFinished);
  }));
  Poke<uint32_t>(table + 8, NewRoutine());
  return table;
}

// The block comes from the guest heap because the class's destructor frees it.
uint32_t GameFlowTest::NewTask(uint32_t vtable) {
  const uint32_t task = HeapAlloc(sizeof(Task));
  Poke<uint32_t>(task, vtable);
  return task;
}

// Goes through the task's own table, as a parent list would, so whichever class the task has
// decides what runs.
void GameFlowTest::Update(uint32_t task) {
  GuestContext c = Guest();
  c.CallVirtual(gp<Task>(task), kTaskSlotUpdate);
}

// Tests the state before each update, so it returns 0 if the task is already there. With a limit
// of 5, a task that arrives on the fifth update and one that never arrives both return 5; check
// StateRoutine to tell them apart.
int GameFlowTest::UpdateUntil(uint32_t task, uint32_t routine, int limit) {
  int updates = 0;
  while (updates < limit && StateRoutine(task) != routine) {
    Update(task);
    ++updates;
  }
  return updates;
}

size_t GameFlowTest::CallCount(CodeSymbol symbol) const {
  const uint32_t address = ThisImage().Address(symbol);
  return size_t(std::count_if(calls().begin(), calls().end(),
                              [address](const auto& call) { return call.address == address; }));
}

// Writes the bytes and a closing 0, so the symbol needs room for text.size() + 1 bytes: "ab" takes
// three.
void GameFlowTest::PokeText(DataSymbol symbol, const std::string& text) {
  const uint32_t at = Addr(symbol);
  for (size_t i = 0; i < text.size(); ++i) Poke<uint8_t>(at + uint32_t(i), uint8_t(text[i]));
  Poke<uint8_t>(at + uint32_t(text.size()), 0);
}

// One inner vector per call, in call order, holding the low 32 bits of every recorded argument
// register, including those the routine does not use.
std::vector<std::vector<uint32_t>> GameFlowTest::Arguments(CodeSymbol symbol) const {
  const uint32_t address = ThisImage().Address(symbol);
  std::vector<std::vector<uint32_t>> out;
  for (const auto& call : calls()) {
    if (call.address != address) continue;
    std::vector<uint32_t> words;
    for (uint64_t r : call.r) words.push_back(static_cast<uint32_t>(r));
    out.push_back(words);
  }
  return out;
}

// The recorded calls drive the outer loop, so names come out in the order the calls happened and
// not in the order of watched. Calls to other routines are left out.
std::vector<std::string> GameFlowTest::Order(const std::vector<std::pair<CodeSymbol, std::string>>& watched) const {
  std::vector<std::string> out;
  for (const auto& call : calls()) {
    for (const auto& [symbol, name] : watched) {
      if (call.address == ThisImage().Address(symbol)) out.push_back(name);
    }
  }
  return out;
}

// Follows the next words from the list's head until 0, giving the tasks in list order; an empty
// list gives an empty vector.
std::vector<uint32_t> GameFlowTest::Children(uint32_t list) {
  std::vector<uint32_t> out;
  for (uint32_t task = Peek<uint32_t>(list + offsetof(TaskList, head)); task;
       task = Peek<uint32_t>(task + offsetof(Task, next))) {
    out.push_back(task);
  }
  return out;
}

uint32_t GameFlowTest::NewItem(uint32_t parts) {
  const uint32_t item = Alloc(sizeof(NamedItem));
  const uint32_t vector = item + offsetof(NamedItem, layout) + offsetof(AnimatedLayout, parts);
  const uint32_t first = Alloc(kLayoutPartSize);
  // The part count is not stored but follows from the distance between the two pointers, so with
  // parts 0 they are equal and the vector is empty.
  Poke<uint32_t>(vector + offsetof(GuestVector, first), first);
  Poke<uint32_t>(vector + offsetof(GuestVector, last), first + parts * kLayoutPartSize);
  return item;
}

// Puts a new sound system behind the global pointer. cues[i] becomes the first word of slot i, so
// {0, 5} leaves slot 0 without a cue and gives slot 1 the value 5.
void GameFlowTest::SetSoundSystem(const std::vector<uint32_t>& cues, uint32_t music_active) {
  sound_ = Alloc(sizeof(SoundSystem));
  for (uint32_t slot = 0; slot < cues.size(); ++slot) {
    Poke<uint32_t>(sound_ + offsetof(SoundSystem, slots) + sizeof(SoundSlot) * slot, cues[slot]);
  }
  // No slot index is added here, so the flag belongs to slot 0.
  Poke<uint32_t>(sound_ + offsetof(SoundSystem, slots) + offsetof(SoundSlot, active), music_active);
  Poke<uint32_t>(Addr(sym::SoundSystemPointer), sound_);
}

// Fills every text table slot with its own index as id and a distinct non-zero file word, so slot
// 2 gets id 2 and file 0x7102. It also makes the object the current front end root, replacing any
// set earlier.
uint32_t GameFlowTest::NewLoadedTextTable() {
  const uint32_t table = Alloc(sizeof(FrontEndRoot));
  for (uint32_t i = 0; i < kTextTableSlots; ++i) {
    const uint32_t slot = table + kFirstTextTableSlot + kTextTableSlotSize * i;
    Poke<uint32_t>(slot + offsetof(TextTableSlot, id), i);
    Poke<uint32_t>(slot + offsetof(TextTableSlot, file), 0x7100 + i);
  }
  Poke<uint32_t>(Addr(sym::FrontEndRootPointer), table);
  return table;
}

}  // namespace orvane::main_image
