#pragma once
// Fixture of the drawing layer's tests: a draw context whose graphics device
// and draw target hold a fake device record, and recording doubles of the
// graphics library's routines. Every call is logged as "Name(arguments)",
// the device argument as "dev"; the creating routines hand out fresh
// addresses, which tests can make fail.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "generated/default/graphics/screen_effect_settings.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {

// A field of the screen settings as an offset from the effects' settings
// address.
constexpr size_t EffectField(size_t screen_field) { return screen_field - kEffectSettingsOffset; }

class DrawingLayerTest : public MainImageTest {
 protected:
  DrawingLayerTest();

  void SetFloat(DataSymbol symbol, float value) { Poke<float>(Addr(symbol), value); }
  float GetFloat(DataSymbol symbol) { return Peek<float>(Addr(symbol)); }
  uint32_t Word(DataSymbol symbol, uint32_t index = 0) { return Peek<uint32_t>(Addr(symbol) + 4 * index); }
  void SetWord(DataSymbol symbol, uint32_t value, uint32_t index = 0) {
    Poke<uint32_t>(Addr(symbol) + 4 * index, value);
  }

  // A double at `symbol` that logs its first `arguments` arguments from r3
  // and then runs `then`.
  void Log(CodeSymbol symbol, int arguments, std::function<void(PPCContext&)> then = {});
  // A double that logs and returns a fresh address (0 while `fail` is
  // true); the addresses handed out are kept in `made_`.
  void LogMaker(CodeSymbol symbol, int arguments, const bool* fail = nullptr);
  uint32_t NextResource();
  // Argument `position` (from 0) of a call with more than eight arguments.
  uint32_t StackArgument(PPCContext& ctx, unsigned position);
  // A save data object whose game state block holds the screen-effect
  // settings; returns the settings' address.
  uint32_t SeedScreenEffectSettings();

  // Doubles of the viewport and scissor setters that keep the records they
  // get (the rectangle filled by a double of SetRect).
  void RecordViewports();
  std::vector<std::vector<uint32_t>> viewports_;  // x, y, width, height, depth range as bits
  std::vector<std::vector<uint32_t>> scissors_;   // left, top, right, bottom

  // The log lines of one routine, in order.
  std::vector<std::string> EventsOf(const std::string& name) const;

  std::vector<std::string> events_;
  std::vector<uint32_t> made_;
  std::vector<uint32_t> released_;
  uint32_t aborts_ = 0;

  uint32_t device_ = 0;
  uint32_t gd_ = 0;
  uint32_t dt_ = 0;
  uint32_t dc_ = 0;

 private:
  uint32_t next_resource_ = 0x50000000;
};

}  // namespace orvane::main_image
