#pragma once
// What the debug pages' tests share: recording doubles at the text queue
// and the number lines, text tables of known lines, and frames of the page
// in the debug menu's page slot with given pad words of the first player.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

// A line a page queued: a text (value 0) or a number of `width` digits.
struct DebugLine {
  int32_t x, y;
  uint32_t text, colour, value = 0, width = 0;
  bool operator==(const DebugLine&) const = default;
};

// The text colour a page finds set when its frame starts.
inline constexpr uint32_t kFoundTextColour = 0x12345678;

template <typename Base>
class DebugPageFixture : public Base {
 protected:
  DebugPageFixture() {
    this->RegisterRoutine(ThisImage(), sym::QueueDebugText, [this](PPCContext& c, uint8_t*) {
      EXPECT_EQ(c.r5, 250u);
      lines_.push_back({static_cast<int32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<uint32_t>(c.r6),
                        this->WordAt(sym::DebugTextColour)});
    });
    this->RegisterRoutine(ThisImage(), sym::QueueFormattedText, [this](PPCContext& c, uint8_t*) {
      EXPECT_EQ(c.r5, 250u);
      lines_.push_back({static_cast<int32_t>(c.r3), static_cast<int32_t>(c.r4), 0, this->WordAt(sym::DebugTextColour),
                        static_cast<uint32_t>(c.r6), static_cast<uint32_t>(c.r7)});
    });
  }

  // Line k of a text table stands at (k, 100 + 16 k) with text 0x1000 + k.
  void TextLine(DataSymbol table, uint32_t k) {
    this->template Poke<uint32_t>(this->Addr(table) + 12 * k, k);
    this->template Poke<uint32_t>(this->Addr(table) + 12 * k + 4, 100 + 16 * k);
    this->template Poke<uint32_t>(this->Addr(table) + 12 * k + 8, 0x1000 + k);
  }

  void Start(CodeSymbol starter, uint32_t argument = 0) {
    EXPECT_EQ(this->template Call<uint32_t>(starter, argument), 1u);
  }
  // One frame of the page in the slot, with these pad words.
  void Frame(uint32_t repeat = 0, uint32_t pressed = 0, uint32_t held = 0) {
    this->template Poke<uint32_t>(this->Addr(sym::PadStates) + 4, held);
    this->template Poke<uint32_t>(this->Addr(sym::PadStates) + 8, pressed);
    this->template Poke<uint32_t>(this->Addr(sym::PadStates) + 12, repeat);
    this->SetWord(sym::DebugTextColour, kFoundTextColour);
    lines_.clear();
    GuestContext c = this->Guest();
    EXPECT_EQ(c.Call<uint32_t>(this->WordAt(sym::StepState, 3), this->WordAt(sym::StepState, 4)), 1u);
  }
  std::vector<uint32_t> Slot() { return {this->WordAt(sym::StepState, 3), this->WordAt(sym::StepState, 4)}; }
  std::vector<uint32_t> Installed(CodeSymbol routine, uint32_t argument) { return {this->Addr(routine), argument}; }

  std::vector<DebugLine> lines_;
};

}  // namespace orvane::module
