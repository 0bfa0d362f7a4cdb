// One frame of the console services' hub: the status, sign-in, pad and
// storage-device parts updated once each, with four controllers holding
// buttons on every auto-repeating bit, against the same work written as
// plain host code over host structures. Both sides ask a system whose
// calls cost as little as a host function: no notification is queued, the
// four controllers always read, the keyboards have no key.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "generated/default/frontend/front_end_services.h"
#include "xrt/guest/imports.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::main_image {
namespace {

// Times one frame of the same work twice: GuestHub calls the guest routines by symbol on
// structures in a guest memory space, with four imports stubbed, and HostFrame works on a HostHub.
// Both sides take their input from these constants and ButtonBit, so they stay comparable only
// while both use them. Each hub is a static, so pad history and repeat counters carry on from
// frame to frame. The closing line pairs the two benchmarks by name.
constexpr uint32_t kControllers = 4;
constexpr uint16_t kHeldButtons = 0xF00F;  // the direction pad and four face buttons
// 20000 lies beyond each stick threshold in HostMap (8689, 12288 and 16384), so one deflection
// sets both the direction bits and the separate stick bits.
constexpr int16_t kStickX = 20000;
constexpr int16_t kStickY = -20000;

// The button table both sides use: button i gives bit i.
constexpr uint32_t ButtonBit(uint32_t i) { return 1u << i; }

// --- the guest hub ---------------------------------------------------------

class GuestHub {
 public:
  GuestHub() {
    // A guest call returns its result in r3, so a stub only has to set that register.
    xrt::runtime::RegisterImport("XNotifyGetNext", [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    xrt::runtime::RegisterImport("XUserGetSigninState", [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    xrt::runtime::RegisterImport("XInputGetKeystrokeEx", [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0x10D2; });
    // The buffer's address arrives in r4. The fields go in big-endian from byte 4, in
    // HostGamepad's order; bytes 0 to 3 are left as they were.
    xrt::runtime::RegisterImport("XamInputGetState", [](PPCContext& ctx, uint8_t* base) {
      const auto state = uint32_t(ctx.r4);
      xrt::StoreBE<uint16_t>(base, state + 4, kHeldButtons);
      xrt::StoreBE<uint8_t>(base, state + 6, 200);
      xrt::StoreBE<uint8_t>(base, state + 7, 200);
      xrt::StoreBE<int16_t>(base, state + 8, kStickX);
      xrt::StoreBE<int16_t>(base, state + 10, kStickY);
      xrt::StoreBE<int16_t>(base, state + 12, kStickX);
      xrt::StoreBE<int16_t>(base, state + 14, kStickY);
      ctx.r3 = 0;
    });
    GuestContext c = space_.Context();
    for (uint32_t i = 0; i < 16; ++i) c.Data<be<uint32_t>>(sym::ButtonTable)[i] = ButtonBit(i);
    const gp<SaveDataObject> settings(space_.Alloc(sizeof(SaveDataObject)));
    settings->screen_settings = gp<ScreenSettings>(space_.Alloc(sizeof(ScreenSettings)));
    settings->screen_settings->quarter_b = 1;
    *c.Data<be<uint32_t>>(sym::GameSettingsRoot) = settings.address();

    // The parts are linked and the root stored before the constructors run, so a constructor that
    // reaches the hub through the root finds the pointers set.
    root_ = gp<ServiceHub>(space_.Alloc(sizeof(ServiceHub)));
    hub_ = gp<ConsoleServices>(space_.Alloc(sizeof(ConsoleServices)));
    root_->console = hub_;
    *c.Data<be<uint32_t>>(sym::ConsoleServicesRoot) = root_.address();
    hub_->status = gp<SystemStatus>(space_.Alloc(sizeof(SystemStatus)));
    hub_->user_state = gp<UserState>(space_.Alloc(sizeof(UserState)));
    hub_->input_mapping = gp<InputMapping>(space_.Alloc(sizeof(InputMapping)));
    hub_->storage_device = gp<StorageDevice>(space_.Alloc(sizeof(StorageDevice)));
    c.Call(sym::SigninState_SigninState, hub_->user_state.get(), uint32_t{1});
    c.Call(sym::PadInput_PadInput, hub_->input_mapping.get(), uint32_t{1});
    c.Call(sym::DeviceSelect_DeviceSelect, hub_->storage_device.get(), uint32_t{1});
    // Set after the pad constructor has run, so that this value is the one that stands; it equals
    // HostHub's default.
    hub_->input_mapping->repeat_mask = 0xFFFFFFFF;
  }
  ~GuestHub() {
    // Import handlers are registered by name outside this object, so the stubs are replaced with
    // empty handlers when the hub goes.
    for (const char* name : {"XNotifyGetNext", "XUserGetSigninState", "XInputGetKeystrokeEx", "XamInputGetState"}) {
      xrt::runtime::RegisterImport(name, {});
    }
  }

  // Updates the parts in the order HostFrame follows, and returns the same result: the repeat word
  // of the combined pad.
  uint32_t Frame() {
    GuestContext c = space_.Context();
    c.Call(sym::SystemStatus_Update, hub_->status.get());
    c.Call(sym::SigninState_Update, hub_->user_state.get());
    c.Call(sym::PadInput_Update, hub_->input_mapping.get());
    c.Call(sym::DeviceSelect_Update, hub_->storage_device.get());
    return hub_->input_mapping->pads[kAllPads].repeat;
  }

 private:
  // Declared first, so it exists before the constructor body allocates from it.
  xrt::testkit::BenchGuestSpace space_{ThisImage(), ImageInfo()};
  gp<ServiceHub> root_;
  gp<ConsoleServices> hub_;
};

// --- the same hub in host code ---------------------------------------------

struct HostGamepad {
  uint16_t buttons;
  uint8_t left_trigger, right_trigger;
  int16_t left_x, left_y, right_x, right_y;
};
struct HostPad {
  uint32_t connected, current, previous, pressed, repeat;
  // Frames left until the next repeat, one counter per bit; 0 while the bit is up.
  std::array<uint32_t, 24> counters;
  uint32_t key_code;
  HostGamepad gamepad;
};
struct HostHub {
  uint32_t system_ui_shown = 0, reachable = 0, reachable_previous = 0, request_state = 1, devices_changed = 0,
           select_state = 1, connected_mask = 0, recheck = 0;
  uint32_t repeat_mask = 0xFFFFFFFF, repeat_delay = 20, repeat_interval = 5;
  // Entries 0 to 3 are the controllers, entry 4 their union.
  std::array<HostPad, 5> pads{};
  std::array<uint32_t, 16> table{};
  uint32_t rotation = 1;
};

// Kept out of line so that the host side also makes a call here, as the guest side does for its
// import.
[[gnu::noinline]] bool HostNotification(uint32_t, uint32_t) { return false; }
[[gnu::noinline]] uint32_t HostReadPad(uint32_t, HostGamepad& pad) {
  pad = {kHeldButtons, 200, 200, kStickX, kStickY, kStickX, kStickY};
  return 0;
}
[[gnu::noinline]] uint32_t HostKeystroke(uint32_t) { return 0x10D2; }

// Builds the 24-bit button word from table bits, triggers and sticks. The held input with rotation
// 1 gives 0x9FF05F.
uint32_t HostMap(const HostHub& hub, const HostGamepad& pad) {
  uint32_t m = 0;
  for (uint32_t b = 0; b < 16; ++b) {
    if (pad.buttons & (1u << b)) m |= hub.table[b];
  }
  // The direction pad also sets bits 16 to 19, the ones the left stick sets further down.
  if (pad.buttons & 0x1) m |= 1u << 18;
  if (pad.buttons & 0x2) m |= 1u << 19;
  if (pad.buttons & 0x4) m |= 1u << 17;
  if (pad.buttons & 0x8) m |= 1u << 16;
  if (pad.left_trigger > 30) m |= 1u << 14;
  if (pad.right_trigger > 30) m |= 1u << 15;
  // Read before bits 4 to 7 are cleared, since the table may have put directions there; they are
  // then written back turned.
  const bool right = pad.left_x > 8689 || (m & 0x10), left = pad.left_x < -8689 || (m & 0x20);
  const bool up = pad.left_y > 8689 || (m & 0x40), down = pad.left_y < -8689 || (m & 0x80);
  m &= ~0xF0u;
  // Rows are rotations, columns right, left, up and down. In row 1, right becomes 0x40 and down
  // 0x10. A rotation of 4 or more leaves the four bits clear.
  static constexpr uint32_t kTurns[4][4] = {
      {0x10, 0x20, 0x40, 0x80}, {0x40, 0x80, 0x20, 0x10}, {0x20, 0x10, 0x80, 0x40}, {0x80, 0x40, 0x10, 0x20}};
  if (hub.rotation < 4) {
    if (right) m |= kTurns[hub.rotation][0];
    if (left) m |= kTurns[hub.rotation][1];
    if (up) m |= kTurns[hub.rotation][2];
    if (down) m |= kTurns[hub.rotation][3];
  }
  if (pad.left_x > 16384) m |= 1u << 16;
  if (pad.left_x < -16384) m |= 1u << 17;
  if (pad.left_y > 16384) m |= 1u << 18;
  if (pad.left_y < -16384) m |= 1u << 19;
  if (pad.right_x > 12288) m |= 1u << 20;
  if (pad.right_x < -12288) m |= 1u << 21;
  if (pad.right_y > 12288) m |= 1u << 22;
  if (pad.right_y < -12288) m |= 1u << 23;
  return m;
}

[[gnu::noinline]] uint32_t HostFrame(HostHub& hub, uint32_t reachable_flag) {
  if (HostNotification(1, 9)) hub.system_ui_shown = 1;
  // The results are unused, so DoNotOptimize keeps them from being discarded.
  for (uint32_t id : {0x02000001u, 0x02000003u, 0x02000007u}) benchmark::DoNotOptimize(HostNotification(2, id));
  benchmark::DoNotOptimize(HostNotification(0x20, 0x0A000003));
  hub.reachable_previous = hub.reachable;
  hub.reachable = reachable_flag;

  benchmark::DoNotOptimize(HostNotification(1, 10));

  HostPad& all = hub.pads[4];
  // The old word must be saved before the clearing, as the loop gathers the new one by OR.
  all.previous = all.current;
  all.current = 0;
  for (uint32_t c = 0; c < kControllers; ++c) {
    HostPad& pad = hub.pads[c];
    if (HostReadPad(c, pad.gamepad) == 0) pad.connected = 1;
    pad.previous = pad.current;
    pad.current = HostMap(hub, pad.gamepad);
    // Keeps the bits that are down now and were up last frame; with constant input that is every
    // held bit in the first frame and none later.
    pad.pressed = pad.repeat = pad.current & (pad.previous ^ pad.current);
    all.current |= pad.current;
    pad.key_code = HostKeystroke(c) == 0 ? 1 : 0;
  }
  // Edges are taken on the union, so a button pressed on one pad while another already holds it is
  // no new press here.
  all.pressed = all.repeat = all.current & (all.previous ^ all.current);
  // The combined pad is included and repeats from its own counters.
  for (HostPad& pad : hub.pads) {
    for (uint32_t bit = 0; bit < 24; ++bit) {
      const uint32_t mask = 1u << bit;
      if (!(hub.repeat_mask & mask)) continue;
      uint32_t& counter = pad.counters[bit];
      if (pad.pressed & mask) {
        counter = hub.repeat_delay;
      } else if (pad.current & mask) {
        // Restarts a counter that stands at 0 under a held bit, as after a repeat interval of 0;
        // otherwise the decrement would wrap.
        if (counter == 0) counter = hub.repeat_delay;
        // With delay 20 and interval 5, a bit pressed in frame 1 repeats in frames 21, 26, 31 and
        // so on.
        if (--counter == 0) {
          counter = hub.repeat_interval;
          pad.repeat |= mask;
        }
      } else {
        counter = 0;
      }
    }
  }
  if (HostNotification(1, 0x12) || hub.recheck) hub.recheck = 0;

  if (HostNotification(1, 0x0B)) hub.devices_changed = 1;
  return all.repeat;
}

void BM_GuestHubFrame(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count; the
  // static keeps set-up to one run, outside the timed loop.
  static GuestHub hub;
  for (auto _ : state) benchmark::DoNotOptimize(hub.Frame());
}
BENCHMARK(BM_GuestHubFrame);

void BM_HostHubFrame(benchmark::State& state) {
  static HostHub hub = [] {
    HostHub made;
    for (uint32_t i = 0; i < 16; ++i) made.table[i] = ButtonBit(i);
    return made;
  }();
  for (auto _ : state) {
    benchmark::DoNotOptimize(HostFrame(hub, 0));
    // Makes the compiler treat memory as read, so the frame's stores to the hub can't be dropped.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HostHubFrame);

// The benchmarks are found by these strings, so renaming either function means changing its name
// here too.
ORVANE_BENCH_RATIO("one frame of the console services' hub", "BM_GuestHubFrame", "BM_HostHubFrame", 3.0);

}  // namespace
}  // namespace orvane::main_image
