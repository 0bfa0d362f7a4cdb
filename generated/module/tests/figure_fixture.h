#pragma once
// Fixture of the figure drawing tasks' tests: an owner on layer 105 with a
// work area large enough for the figures and their satellite table, both
// figures' module tables zeroed, a double at the arm launch, and the
// parameter blocks of the instances.

#include <cstdint>
#include <vector>

#include "generated/module/tests/assembly_draw_fixture.h"

namespace orvane::module {

class FigureTaskTest : public AssemblyDrawTest {
 protected:
  explicit FigureTaskTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : AssemblyDrawTest(build) {
    work_ = Alloc(kFigureWorkSize);
    Poke<uint32_t>(owner_ + 2304, work_);
    Poke<uint32_t>(work_, owner_);
    colour_ = work_ + kColourWord;
    blend_ = work_ + kBlendWord;
    Poke<uint32_t>(colour_, 0x00405060);
    Poke<uint32_t>(blend_, 0x1280);
    RegisterRoutine(ThisImage(), sym::LaunchFromArm);
  }

  uint32_t Params(bool colour, bool blend) {
    return Words({colour ? colour_ : 0, blend ? blend_ : 0});
  }
  // Where part state j lies, and placement point n's x and y words.
  static uint32_t State(uint32_t j) { return 0x75FC + 88 * j; }
  static uint32_t PointX(uint32_t n) { return 288 * n - 4; }
  static uint32_t PointY(uint32_t n) { return 288 * n; }
  // The drawn ids, each less the library's shift.
  std::vector<uint32_t> BaseIds(const BuildDescriptor& build) const {
    std::vector<uint32_t> ids;
    for (const Drawn& d : drawn_)
      ids.push_back(d.id - static_cast<uint32_t>(LibrarySpriteShift(build)));
    return ids;
  }

  static constexpr uint32_t kFigureWorkSize = 0xC800;
  // Colour and blend words of the tests' instances, past the figures' words.
  static constexpr uint32_t kColourWord = 0xC700;
  static constexpr uint32_t kBlendWord = 0xC704;
  uint32_t colour_ = 0, blend_ = 0;
};

}  // namespace orvane::module
