/*
 * Builds the guest surroundings shared by the console tests: a service hub in guest memory and
 * fake system calls for notifications, sign-in, controllers, keystrokes and storage devices. The
 * fakes answer from host-side containers that a test fills, and several log their arguments in
 * imports_. Tests of tasks with overlapped calls add SeedOverlappedTasks, then run a task with
 * Step and ask Finished whether it has reached its end.
 */
#include "generated/default/tests/console_hub_test.h"

#include <cstring>

#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/frontend/online_screens.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

// Each number gets a space in front, so a label joins directly: "device data" + Words({3, 5})
// gives "device data 3 5".
std::string Words(std::initializer_list<uint64_t> words) {
  std::string out;
  for (uint64_t w : words) out += " " + std::to_string(w);
  return out;
}

namespace {
constexpr uint32_t kNotConnected = 0x48F;
constexpr uint32_t kNoKey = 0x10D2;
constexpr uint32_t kNoDevice = 1167;
}  // namespace

ConsoleHubTest::ConsoleHubTest() {
  SeedTaskModel();
  root_ = Alloc(sizeof(ServiceHub));
  hub_ = Alloc(sizeof(ConsoleServices));
  // Guest code reaches the services through two pointers, the global root word and the hub's
  // console field, so both are set.
  Poke<uint32_t>(Addr(sym::ConsoleServicesRoot), root_);
  Poke<uint32_t>(root_ + offsetof(ServiceHub, console), hub_);

  // The handle is computed from the requested areas, so a test can name a listener's queue without
  // having seen the handle.
  FakeImport("XNotifyCreateListener", [](PPCContext& ctx, uint8_t*) { ctx.r3 = kListenerBase + uint32_t(ctx.r3); });
  FakeImport("XNotifyGetNext", [this](PPCContext& ctx, uint8_t*) {
    // The key pairs the listener with the id asked for. A notification queued under another id
    // stays where it is.
    auto& queue = notifications_[{uint32_t(ctx.r3), uint32_t(ctx.r4)}];
    if (queue.empty()) {
      ctx.r3 = 0;
      return;
    }
    Poke<uint32_t>(uint32_t(ctx.r5), uint32_t(ctx.r4));
    Poke<uint32_t>(uint32_t(ctx.r6), queue.front());
    queue.pop_front();
    ctx.r3 = 1;
  });
  FakeImport("XUserGetSigninState", [this](PPCContext& ctx, uint8_t*) {
    const auto user = uint32_t(ctx.r3);
    ctx.r3 = user < kNoUser ? users_[user].state : 0;
  });
  FakeImport("XUserGetName", [this](PPCContext& ctx, uint8_t*) {
    const auto user = uint32_t(ctx.r3);
    imports_.push_back("name" + Words({user}));
    const std::string& name = users_[user].name;
    // Fills all r5 bytes: a three-letter name in 16 bytes is followed by 13 zeros.
    for (uint32_t i = 0; i < uint32_t(ctx.r5); ++i) {
      Poke<uint8_t>(uint32_t(ctx.r4) + i, i < name.size() ? uint8_t(name[i]) : 0);
    }
    ctx.r3 = 0;
  });
  FakeImport("XShowSigninUI", [this](PPCContext& ctx, uint8_t*) {
    imports_.push_back("sign-in UI" + Words({ctx.r3, ctx.r4}));
    ctx.r3 = 0;
  });
  FakeImport("XamInputGetState", [this](PPCContext& ctx, uint8_t*) {
    const auto controller = uint32_t(ctx.r3);
    const auto state = uint32_t(ctx.r4);
    if (controller >= 4 || !pads_[controller]) {
      ctx.r3 = kNotConnected;
      return;
    }
    Poke<uint32_t>(state, 1);
    PokeGamepad(state + offsetof(ControllerState, gamepad), *pads_[controller]);
    ctx.r3 = 0;
  });
  FakeImport("XInputGetKeystrokeEx", [this](PPCContext& ctx, uint8_t*) {
    const auto controller = uint32_t(ctx.r3);
    EXPECT_EQ(uint32_t(ctx.r4), 2u);
    if (controller >= 4 || !keys_[controller]) {
      ctx.r3 = kNoKey;
      return;
    }
    // The key goes to offset 0 and the flags to offset 4; the two bytes between keep their old
    // value.
    Poke<uint16_t>(uint32_t(ctx.r5), keys_[controller]->virtual_key);
    Poke<uint16_t>(uint32_t(ctx.r5) + 4, keys_[controller]->flags);
    // A keystroke is handed out once; later calls return kNoKey until a test sets another.
    keys_[controller].reset();
    ctx.r3 = 0;
  });
  FakeImport("XContentGetDeviceData", [this](PPCContext& ctx, uint8_t*) {
    const auto device = uint32_t(ctx.r3);
    imports_.push_back("device data" + Words({device}));
    const auto found = devices_.find(device);
    if (found == devices_.end()) {
      ctx.r3 = kNoDevice;
      return;
    }
    // Of the device record, just the 64-bit value at offset 16 is written.
    Poke<uint64_t>(uint32_t(ctx.r4) + 16, found->second);
    ctx.r3 = 0;
  });
}

void ConsoleHubTest::PokeGamepad(uint32_t at, const Pad& pad) {
  Poke<uint16_t>(at + offsetof(Gamepad, buttons), pad.buttons);
  Poke<uint8_t>(at + offsetof(Gamepad, left_trigger), pad.left_trigger);
  Poke<uint8_t>(at + offsetof(Gamepad, right_trigger), pad.right_trigger);
  Poke<int16_t>(at + offsetof(Gamepad, left_x), pad.left_x);
  Poke<int16_t>(at + offsetof(Gamepad, left_y), pad.left_y);
  Poke<int16_t>(at + offsetof(Gamepad, right_x), pad.right_x);
  Poke<int16_t>(at + offsetof(Gamepad, right_y), pad.right_y);
}

void ConsoleHubTest::SeedOverlappedTasks() {
  const uint32_t text_table = Alloc(16);
  Poke<uint32_t>(text_table, FreeingDestructor());
  RegisterRoutine(ThisImage(), sym::LookUpText);
  RegisterRoutine(ThisImage(), sym::TextWidget_TextWidget, [this, text_table](PPCContext& ctx, uint8_t*) {
    imports_.push_back("wait text" + Words({ctx.r5, ctx.r6 - task_base_, ctx.r7, ctx.r8}));
    Poke<uint32_t>(uint32_t(ctx.r3), text_table);
    GuestContext g = Guest();
    // The fake takes over the string in r4 and releases it at once, since it keeps nothing of the
    // text.
    ReleaseString(g, gp<GuestString>(uint32_t(ctx.r4)));
  });
  RegisterRoutine(ThisImage(), sym::StateMachineTask_CheckAndAdvance, [this](PPCContext& ctx, uint8_t*) {
    imports_.push_back("close wait text" + Words({ctx.r4}));
    ctx.r3 = 1;
  });
  // Returns the first word of the overlapped block, so a test completes a call by poking that
  // word.
  FakeImport("XGetOverlappedResult", [this](PPCContext& ctx, uint8_t*) { ctx.r3 = Peek<uint32_t>(uint32_t(ctx.r3)); });
  FakeImport("XCancelOverlapped", [this](PPCContext& ctx, uint8_t*) {
    // Liveness is sampled during the call, so cancelling after the watched block was freed logs
    // "freed".
    imports_.push_back(std::string("cancel, block ") + (IsLiveBlock(watched_) ? "live" : "freed"));
    // Replaces the pending value, so a task that polls after cancelling sees the call ended.
    Poke<uint32_t>(uint32_t(ctx.r3), 1223);
  });
}

void ConsoleHubTest::Step(uint32_t task) {
  GuestContext c = Guest();
  c.Call(gp<StateMachineTask>(task)->state_routine.get(), task);
}

bool ConsoleHubTest::Finished(uint32_t task) {
  // The end shows as a SetStateDelete callback for this task at the head of its sequence. The task
  // is still allocated then, so tests can read it and delete it themselves. An empty sequence
  // counts as not finished.
  const gp<CallbackTask> callback(gp<TaskGroup>(task)->sequence.head.address());
  return callback && callback->target == task && callback->routine == Addr(sym::SetStateDelete);
}

uint32_t ConsoleHubTest::SeedSettings() {
  const uint32_t settings = Alloc(sizeof(SaveDataObject));
  // The screen settings are a block of their own, reached through a pointer in the save data.
  Poke<uint32_t>(settings + offsetof(SaveDataObject, screen_settings), Alloc(sizeof(ScreenSettings)));
  Poke<uint32_t>(Addr(sym::GameSettingsRoot), settings);
  return settings;
}

}  // namespace orvane::main_image
