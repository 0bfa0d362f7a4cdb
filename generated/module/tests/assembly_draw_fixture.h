#pragma once
// Fixture of the sprite assemblies' drawing tests: an owner on layer 105
// with a zeroed work area and a game block, the sprite doubles of the part
// drawing, and a double at the part sprites' routine that records its
// sprites among the others.

#include <cstdint>
#include <vector>

#include "generated/module/tests/part_draw_fixture.h"

namespace orvane::module {

inline constexpr int32_t kAssemblyLayer = 105;  // the owner's draw order plus its offset

// Whole and half pixels in 16.16.
constexpr int32_t Px(int32_t pixels) { return pixels * kPixel; }
constexpr int32_t H(int32_t halves) { return halves * (kPixel / 2); }

class AssemblyDrawTest : public PartDrawTest {
 protected:
  // What a part sprite was drawn with; `drawn` indexes drawn_.
  struct PartArgs {
    size_t drawn;
    uint32_t colour, alpha, mirror;
  };

  explicit AssemblyDrawTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  // The instances' parameter blocks: the base one with only a colour word.
  uint32_t BaseParams(uint32_t colour_offset) { return Words({work_ + colour_offset, 0}); }
  uint32_t OverlayParams(uint32_t colour_offset, uint32_t alpha_offset) {
    return Words({work_ + colour_offset, work_ + alpha_offset});
  }
  uint32_t Run(CodeSymbol routine, uint32_t params) {
    return Call<uint32_t>(routine, owner_, 0u, 0u, params);
  }
  std::vector<uint32_t> Ids() const;
  // The draws with one id, in order.
  std::vector<Drawn> DrawsOf(uint32_t id) const;
  // Whether drawn_[i] came through the part sprites' routine, and with what.
  const PartArgs* PartOf(size_t i) const;
  void SetWorkWord(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }
  int32_t WorkWord(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  // Pair i of a table of signed byte pairs, and of word pairs.
  void SetBytePair(DataSymbol table, uint32_t i, int8_t dx, int8_t dy);
  void SetWordPair(DataSymbol table, uint32_t i, int32_t x, int32_t y);

  static constexpr uint32_t kWorkSize = 8192;
  uint32_t owner_ = 0, work_ = 0, game_block_ = 0;
  std::vector<PartArgs> parts_;
};

}  // namespace orvane::module
