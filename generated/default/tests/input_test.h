#pragma once
// Fixture of the input tests: four fake controller ports behind the input
// service, the pad manager's button map, and doubles of the system-object
// bases that log which base was built or torn down; remap tables filled
// with the guest library's insertion.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/crt_calls.h"
#include "generated/default/input/pad_manager.h"
#include "generated/default/input/player_input.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {

// What one controller reports.
struct Controller {
  uint16_t buttons = 0;
  uint8_t left_trigger = 0;
  uint8_t right_trigger = 0;
  int16_t left_x = 0;
  int16_t left_y = 0;
  int16_t right_x = 0;
  int16_t right_y = 0;
};

inline constexpr uint32_t kNotConnected = 1167;  // the service's "device not connected"

// Logical bits the tests use.
inline constexpr uint32_t kConfirm = 0x1;
inline constexpr uint32_t kCancel = 0x2;

class InputTest : public MainImageTest {
 protected:
  InputTest() {
    FakeImport("XInputGetState", [this](PPCContext& ctx, uint8_t*) {
      const auto port = uint32_t(ctx.r3);
      const auto state = uint32_t(ctx.r4);
      polls_.push_back(port);
      for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(Peek<uint8_t>(state + i), 0) << "the record is zeroed first";
      if (port >= ports_.size() || !ports_[port]) {
        ctx.r3 = kNotConnected;
        return;
      }
      const Controller& pad = *ports_[port];
      Poke<uint32_t>(state, 77);
      Poke<uint16_t>(state + 4, pad.buttons);
      Poke<uint8_t>(state + 6, pad.left_trigger);
      Poke<uint8_t>(state + 7, pad.right_trigger);
      Poke<int16_t>(state + 8, pad.left_x);
      Poke<int16_t>(state + 10, pad.left_y);
      Poke<int16_t>(state + 12, pad.right_x);
      Poke<int16_t>(state + 14, pad.right_y);
      ctx.r3 = 0;
    });
    for (uint32_t b = 0; b < 16; ++b) SetButtonMap(b, 0xFFFFFFFF);
    LogBase(sym::SystemObject_RegisterSecondProxy, "C");
    LogBase(sym::SystemObject_SystemObject, "A");
    LogBase(sym::SystemObjectC_Destructor, "~C");
    LogBase(sym::SystemObject_Destructor, "~A");
  }

  void SetButtonMap(uint32_t button, uint32_t bits) { Poke<uint32_t>(Addr(sym::PadButtonMap) + 4 * button, bits); }

  uint32_t PadManagerPointer() { return Peek<uint32_t>(Addr(sym::PadManagerPointer)); }
  uint32_t PadWord(uint32_t pads, uint32_t port) {
    return Peek<uint32_t>(pads + offsetof(PadManager, pad_words) + 4 * port);
  }
  uint8_t Polled(uint32_t pads) { return Peek<uint8_t>(pads + offsetof(PadManager, polled)); }

  // A pad manager as the start-up makes it.
  uint32_t MakePadManager() {
    Call(sym::CreatePadManager);
    const uint32_t pads = PadManagerPointer();
    EXPECT_NE(pads, 0u);
    return pads;
  }

  // Fills a remap table with the guest library's insertion.
  void Remap(uint32_t table, const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    GuestContext c = Guest();
    for (const auto& [key, value] : entries) {
      const gp<xrt::containers::TreeNode> node =
          xrt::containers::InsertIntoTree(c, kImageHeap, gp<RemapTable>(table), kRemapTableShape, key);
      ASSERT_TRUE(node);
      *xrt::containers::ValueOf<be<uint32_t>>(node) = value;
    }
  }

  // A log line of a base double: its kind and the base's address.
  static std::string Base(const std::string& kind, uint32_t base) { return kind + "@" + std::to_string(base); }

  std::array<std::optional<Controller>, kControllerPorts> ports_;
  std::vector<uint32_t> polls_;   // the ports asked, in order
  std::vector<std::string> log_;  // bases built and torn down

 private:
  // A base that takes an enabled flag logs it after the address.
  void LogBase(CodeSymbol symbol, const std::string& kind) {
    RegisterRoutine(ThisImage(), symbol, [this, kind](PPCContext& ctx, uint8_t*) {
      std::string line = Base(kind, uint32_t(ctx.r3));
      if (kind == "A") line += "(" + std::to_string(uint32_t(ctx.r4 & 0xFF)) + ")";
      log_.push_back(line);
    });
  }
};

}  // namespace orvane::main_image
