#pragma once
// Fixture of the drum choice screen's tests: the callback list with the
// screen's node, a game block with its two player blocks at the build's
// offsets, a sine table, scripted pads and random values, and doubles that
// log the sprites the screen draws, prepares and emits, its sounds, its
// spark and its queued panel routine.

#include <cstdint>
#include <deque>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

// Offsets in the work block.
namespace drum {
inline constexpr uint32_t kState = 4, kTimer = 8, kRepeat = 12, kSlide = 16, kAngle = 24, kDirection = 28;
inline constexpr uint32_t kTurnPosition = 32, kFace = 36, kFade = 40, kLastPad = 44, kPlayerMode = 48;
inline constexpr uint32_t kCurrentPlayer = 52, kCountFrames = 56, kCountReload = 60, kCountdown = 64;
inline constexpr uint32_t kOutroMark = 68, kTurning = 72, kScroll = 76, kScrollSpeed = 80;
inline constexpr uint32_t kSlides = 92, kPulse = 164, kFlash = 168, kPanelFlash = 172, kJoinFade = 176;
inline constexpr uint32_t kBoost = 184, kIntroAlpha = 188, kIntroAngle = 192, kIntroStep = 196;
inline constexpr uint32_t kOutroAngle = 200, kOutroSpeed = 204, kOutroFade = 208, kLabelAlpha = 212;
// Offsets in a slide-in record.
inline constexpr uint32_t kSlideState = 0, kSlideDelay = 4, kSlideAngle = 8, kSlideStep = 12;
inline constexpr uint32_t kSlideSpeed = 16, kSlideA = 20, kSlideB = 24, kSlideSteps = 28;
}  // namespace drum

class DrumChoiceTest : public ModuleTest {
 protected:
  static constexpr uint32_t kKey = 502;
  static constexpr uint32_t kPixel = 0x10000;

  explicit DrumChoiceTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  // A sprite as a drawing double saw it, and the entry it returned.
  struct Drawn {
    uint32_t id;
    int32_t x, y;
    uint32_t layer, entry;
  };
  // A sprite entry as it was emitted into the draw stream.
  struct Emitted {
    uint32_t address, header;
    int32_t x, y;
    uint32_t colour;
  };

  uint32_t W() { return Addr(sym::DrumChoiceWork); }
  int32_t Field(uint32_t offset) { return Peek<int32_t>(W() + offset); }
  void SetField(uint32_t offset, int32_t value) { Poke<int32_t>(W() + offset, value); }
  uint32_t PlayerBlock(uint32_t p) {
    return game_ + Build().player_block_a + p * (Build().player_block_b - Build().player_block_a);
  }
  void SetActive(uint32_t p, bool active) { Poke<uint8_t>(PlayerBlock(p), active ? 1 : 0); }
  // Pad p's held, pressed and third words for the next frames.
  void SetPad(uint32_t p, uint32_t held, uint32_t pressed, uint32_t third = 0);
  void Init() { Call(sym::DrumChoiceInit, kKey, game_); }
  // One frame of the screen, with the logs of that frame only.
  void Frame();
  // Frames until the state is `state` (at most `limit`); the frames run.
  int RunUntilState(int32_t state, int limit = 400);
  bool EndedSelf();
  // Sprite ids drawn in the last frame, in order.
  std::vector<uint32_t> DrawnIds() const;
  size_t Sounds(CodeSymbol routine) { return CallsOf(routine).size(); }

  uint32_t game_ = 0, node_ = 0, other_node_ = 0;
  uint32_t pool_ = 0, display_list_ = 0;
  std::vector<Drawn> drawn_, prepared_;
  std::vector<Emitted> emitted_;
  std::deque<uint32_t> random_values_;
};

}  // namespace orvane::module
