#pragma once
// Fixture of the composition screen, the notice texts and the sparks: the
// event list with the screen's node second, a sine table of known values,
// recording doubles at the sprite drawing (which can refuse sprites), the
// angle routine (which answers a set angle), the text queue, the physical
// blocks (which can fail) and the channel flushes.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/screens/composition_screen.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class CompositionTest : public ModuleTest {
 protected:
  static constexpr int32_t kPixel = 0x10000;
  static constexpr uint32_t kKey = 7, kOtherKey = 3;
  static constexpr uint8_t kFill = 0xA5;

  struct Drawn {
    uint32_t id;
    int32_t x, y;
    uint32_t layer;
    uint32_t item;  // 0 when refused
  };
  struct Queued {
    int32_t x, y;
    uint32_t layer;
    uint32_t text;   // the text's address (QueueDebugText)
    uint32_t value;  // the number (QueueFormattedText), else 0
    bool number;
  };

  explicit CompositionTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      const uint32_t id = static_cast<uint32_t>(c.r3);
      const uint32_t item = refuse_all_ || refused_.count(id) != 0 ? 0 : NewDrawCommand();
      if (item != 0) {
        Poke<uint32_t>(item, 0x11000000);
        Poke<uint32_t>(item + 12, static_cast<uint32_t>(c.r4));
        Poke<uint32_t>(item + 16, static_cast<uint32_t>(c.r5));
        Poke<uint32_t>(item + 48, 0x808080);
      }
      drawn_.push_back({id, static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5), static_cast<uint32_t>(c.r6), item});
      c.r3 = item;
    });
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& c, uint8_t*) { c.r3 = angle_; });
    RegisterRoutine(ThisImage(), sym::QueueDebugText, [this](PPCContext& c, uint8_t*) {
      queued_.push_back({static_cast<int32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<uint32_t>(c.r5),
                         static_cast<uint32_t>(c.r6), 0, false});
    });
    RegisterRoutine(ThisImage(), sym::QueueFormattedText, [this](PPCContext& c, uint8_t*) {
      queued_.push_back({static_cast<int32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<uint32_t>(c.r5), 0,
                         static_cast<uint32_t>(c.r6), true});
      EXPECT_EQ(c.r7, 1u) << "one digit";
    });
    RegisterRoutine(ThisImage(), sym::AllocPhysicalBlock, [this](PPCContext& c, uint8_t*) {
      const uint32_t size = static_cast<uint32_t>(c.r3);
      block_ = 0;
      if (!fail_alloc_) {
        block_ = Alloc(size + 64);
        std::memset(HostOf(block_), kFill, size + 64);
      }
      c.r3 = block_;
    });
    for (const CodeSymbol symbol : {sym::FreePhysicalBlock, sym::SendChannelTripleNoWait, sym::HostChannelRequest64}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(Sine(a)), a);
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    nodes_ = ListEventNodes(kKey, kOtherKey);
  }

  // Sine entry a is 1000 + a, so every product names its angle.
  static int32_t Sine(uint32_t a) { return 1000 + static_cast<int32_t>(a & 511); }
  static int32_t Cosine(uint32_t a) { return Sine(a + 128); }
  static uint32_t NextDraw(uint32_t& seed) {
    seed = NextSeed(seed);
    return seed >> 16;
  }

  // A block as an init leaves it: allocated through the double and set up.
  uint32_t NewScreen(CodeSymbol init = sym::CompositionInitA) {
    Call(init, kKey, 0u);
    return block_;
  }
  Composition Screen() { return Composition(block_); }
  CompositionState& State() { return Screen().state(); }
  CompositionScene& Scene() { return Screen().scene(); }
  ProgressRecord& Progress() { return *gp<ProgressRecord>(Addr(sym::ProgressRecord)).get(); }
  EventNode& Node() { return *gp<EventNode>(nodes_.node); }
  EventNode& OtherNode() { return *gp<EventNode>(nodes_.other); }
  uint32_t Stops() { return WordAt(sym::EventRequestCount); }
  EventRequest& Stop(uint32_t i) { return gp<EventRequest>(Addr(sym::EventRequestList))[i]; }

  uint32_t BlendCount() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  uint32_t Header(const Drawn& d) { return Peek<uint32_t>(d.item); }
  uint32_t Colour(const Drawn& d) { return Peek<uint32_t>(d.item + 48); }
  std::vector<Drawn> DrawnOf(uint32_t id) const {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn_) {
      if (d.id == id) out.push_back(d);
    }
    return out;
  }
  void Forget() {
    drawn_.clear();
    queued_.clear();
    ClearCalls();
  }

  ListedNodes nodes_{};
  uint32_t block_ = 0, angle_ = 0;
  bool fail_alloc_ = false, refuse_all_ = false;
  std::set<uint32_t> refused_;
  std::vector<Drawn> drawn_;
  std::vector<Queued> queued_;
};

}  // namespace orvane::module
