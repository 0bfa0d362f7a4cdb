#pragma once
// Fixture of the result screen's tests: the work block read by its
// offsets, a sine table in the game's unit (a quarter turn is 4,096), a
// double of the angle routine that logs the points it is asked about and
// answers from a list, and a double of the sprite drawing that logs each
// sprite and makes a command whose drawn position lies 8 pixels left of and
// above the requested one (so that anchoring shows), or none for one id.

#include <cmath>
#include <cstdint>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

namespace result {
// Offsets in the work block, a panel and a banner.
inline constexpr uint32_t kPhase = 0, kSelector = 4, kVariant = 8, kRunning = 16, kShade = 20, kFrame = 408;
inline constexpr uint32_t kPanels = 24, kPanelSize = 48;
inline constexpr uint32_t kDelay = 0, kSpeed = 4, kAngle = 8, kAlpha = 12, kState = 16, kOffsetX = 20,
                          kOffsetY = 24, kBaseX = 28, kBaseY = 32, kFirstId = 36, kTable = 40, kCount = 44;
inline constexpr uint32_t kBannerA = 264, kBannerB = 300, kBannerC = 336, kBannerD = 372;
inline constexpr uint32_t kAmplitude = 4, kDeceleration = 8, kBannerAngle = 12, kFlash = 20, kBannerState = 24,
                          kX = 28, kY = 32;
inline constexpr int32_t kPixel = 0x10000;
inline constexpr int32_t Px(int32_t pixels) { return pixels * kPixel; }
inline constexpr uint32_t kMadeHeader = 0x11000000, kMadeColour = 0x808080;
inline constexpr uint32_t kFlagged = 9;  // the frame tally of patched sprites
}  // namespace result

class ResultScreenTest : public ModuleTest {
 protected:
  static constexpr uint32_t kLayer = 230;

  explicit ResultScreenTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    for (uint32_t a = 0; a < 512; ++a) {
      const double turn = 2.0 * 3.14159265358979323846 * a / 512.0;
      SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(4096.0 * std::sin(turn)))),
              a);
    }
    pool_ = Alloc(52 * 1024);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t id = static_cast<uint32_t>(ctx.r3);
      const int32_t x = static_cast<int32_t>(ctx.r4), y = static_cast<int32_t>(ctx.r5);
      uint32_t entry = 0;
      if (id != failing_id_) {
        entry = pool_ + 52 * static_cast<uint32_t>(drawn_.size() % 1024);
        Poke<uint32_t>(entry, result::kMadeHeader);
        Poke<int32_t>(entry + 4, x - 8 * result::kPixel);
        Poke<int32_t>(entry + 8, y - 8 * result::kPixel);
        Poke<int32_t>(entry + 12, x);
        Poke<int32_t>(entry + 16, y);
        Poke<uint32_t>(entry + 48, result::kMadeColour);
      }
      drawn_.push_back({id, x, y, static_cast<uint32_t>(ctx.r6), entry});
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                       static_cast<int32_t>(ctx.r6)});
      ctx.r3 = 100 + 7 * static_cast<uint32_t>(aims_.size());
    });
  }

  uint32_t W() { return Addr(sym::StageResultWork); }
  int32_t Field(uint32_t offset) { return Peek<int32_t>(W() + offset); }
  void SetField(uint32_t offset, int32_t value) { Poke<int32_t>(W() + offset, value); }
  int32_t Panel(uint32_t p, uint32_t field) { return Field(result::kPanels + p * result::kPanelSize + field); }
  void SetPanel(uint32_t p, uint32_t field, int32_t value) {
    SetField(result::kPanels + p * result::kPanelSize + field, value);
  }

  void Start(uint32_t selector, uint32_t variant = 0) { Call(sym::StartResultScreen, selector, variant); }
  uint32_t Step() { return Call<uint32_t>(sym::StepResultScreen); }
  // The set-up frame, then `frames` run frames.
  void Run(uint32_t frames) {
    Step();
    for (uint32_t i = 0; i < frames; ++i) Step();
  }

  // A sprite as the drawing double saw it, and the command it made (0: none).
  struct Drawn {
    uint32_t id;
    int32_t x, y;
    uint32_t layer, entry;
  };
  struct Aim {
    int32_t px, py, qx, qy;
  };
  void Draw() {
    drawn_.clear();
    Call(sym::DrawResultScreen, kLayer);
  }
  std::vector<Drawn> Of(uint32_t id) const {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn_) {
      if (d.id == id) out.push_back(d);
    }
    return out;
  }
  uint32_t Header(const Drawn& d) { return Peek<uint32_t>(d.entry); }
  uint32_t Colour(const Drawn& d) { return Peek<uint32_t>(d.entry + 48); }
  // Whether the command was placed by its corner at the requested point.
  bool Anchored(const Drawn& d) { return Peek<int32_t>(d.entry + 4) == d.x && Peek<int32_t>(d.entry + 8) == d.y; }
  uint32_t Patched() { return WordAt(sym::FrameTallies, result::kFlagged); }

  // A layout table of `count` entries (dx, dy) = (i, -2i) in scratch memory.
  uint32_t RampTable(uint32_t count) {
    const uint32_t table = Alloc(4 * count);
    for (uint32_t i = 0; i < count; ++i) {
      Poke<int16_t>(table + 4 * i, static_cast<int16_t>(i));
      Poke<int16_t>(table + 4 * i + 2, static_cast<int16_t>(-2 * static_cast<int32_t>(i)));
    }
    return table;
  }

  uint32_t pool_ = 0;
  uint32_t failing_id_ = 0xFFFFFFFF;
  std::vector<Drawn> drawn_;
  std::vector<Aim> aims_;
};

}  // namespace orvane::module
