#pragma once
// Assembly type 2: a figure of mirrored side pairs, a centre column, two
// pairs that swing along a sine, parts whose sprite set the owner picks by a
// variant word, and two curve chains hanging from root sprites. The owner
// keeps every frame, offset, angle and curve in its work area and reads the
// part positions the figure writes back.
//
// The layout tables lie in the image back to back: the offset pairs
// (Assembly2OffsetPairs, s32 pairs) and then the frame-offset run
// (Assembly2FrameOffsets, s8 pairs indexed by a part's frame), whose last
// tables are the curve chains' end-piece and root tables and part 20's.
// Part 14's third table lies elsewhere (Assembly2Part14cOffsets).

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// ---- The frame-offset run --------------------------------------------------

// Tables of the run, in their order there.
enum class Assembly2Table : uint32_t {
  k14a, k14b, k23, k24, k31, k32, k8b, k8a, k9b, k9a, k29, k30, k21, k22,
  k6, k16, k18, k4, k5, k2, k3, k0, k10, k12, kChainEnd, kChainRoot, k20,
  k14c,  // not in the run
};
inline constexpr uint32_t kAssembly2TablePairs[] = {14, 14, 40, 40, 24, 24, 16, 12, 16,
                                                    12, 8,  8,  28, 28, 16, 32, 32, 20,
                                                    20, 12, 12, 18, 12, 12, 18, 18};
// The guest address of a table's first pair.
uint32_t Assembly2TableAddress(const GuestContext& c, Assembly2Table table);

// ---- The owner's work area -------------------------------------------------

// A curve chain's record as the chain reads it: its part of the owner's
// work words from +72 (chain 1's lie 1,204 bytes later).
struct CurveChainRecord {
  be<int32_t> end_x, end_y;  // the end piece's point, 16.16
  uint8_t owner_8[32];
  be<uint32_t> end_angle;  // the end piece's, 512 units a turn
  uint8_t owner_44[8];
  be<int32_t> controls[4][2];  // whole pixels
  be<int32_t> points;          // sampled points, 0 to 7
};
XRT_CHECK_OFFSET(CurveChainRecord, end_angle, 40);
XRT_CHECK_OFFSET(CurveChainRecord, controls, 52);
XRT_CHECK_SIZE(CurveChainRecord, 88);

inline constexpr int32_t kCurveChainMaxPoints = 7;

// One of the figure's 35 part records.
struct Assembly2Part {
  be<uint32_t> frame;
  uint8_t owner_4[8];
  be<int32_t> x, y;                // written, 16.16
  be<int32_t> second_x, second_y;  // written, 16.16
  uint8_t owner_28[40];
  be<uint32_t> variant;
  uint8_t owner_72[16];
};
XRT_CHECK_OFFSET(Assembly2Part, x, 12);
XRT_CHECK_OFFSET(Assembly2Part, variant, 68);
XRT_CHECK_SIZE(Assembly2Part, 88);

inline constexpr uint32_t kAssembly2Parts = 35;
inline constexpr uint32_t kAssembly2OffsetEntries = 30;

class Assembly2Owner {
 public:
  explicit Assembly2Owner(uint32_t work) : work_(work) {}
  uint32_t address() const { return work_; }

  be<int32_t>& base_x() const { return Word(kBase); }
  be<int32_t>& base_y() const { return Word(kBase + 4); }
  be<int32_t>& fade() const { return Word(kFade); }
  // Offset entry n's displacement in tenths of 16.16 units.
  be<int32_t>& offset_x(uint32_t n) const { return Word(kOffsets + kOffsetStride * n); }
  be<int32_t>& offset_y(uint32_t n) const { return Word(kOffsets + kOffsetStride * n + 4); }
  gp<Assembly2Part> part(uint32_t k) const {
    return gp<Assembly2Part>(work_ + kPartRecords + sizeof(Assembly2Part) * k);
  }
  be<int32_t>& second_anchor_x() const { return Word(kSecondAnchor); }
  be<int32_t>& second_anchor_y() const { return Word(kSecondAnchor + 4); }
  be<int32_t>& centre_copy_x() const { return Word(kCentreCopy); }
  be<int32_t>& centre_copy_y() const { return Word(kCentreCopy + 4); }
  be<int32_t>& upper_swing() const { return Word(kUpperSwing); }
  be<int32_t>& lower_swing() const { return Word(kLowerSwing); }
  gp<CurveChainRecord> chain(uint32_t index) const {
    return gp<CurveChainRecord>(work_ + kChains + kChainStride * index);
  }

 private:
  be<int32_t>& Word(uint32_t offset) const { return *gp<be<int32_t>>(work_ + offset); }

  static constexpr uint32_t kBase = 8;
  static constexpr uint32_t kChains = 72;
  static constexpr uint32_t kChainStride = 1204;
  static constexpr uint32_t kFade = 2832;
  static constexpr uint32_t kOffsets = 2928;
  static constexpr uint32_t kOffsetStride = 288;
  static constexpr uint32_t kPartRecords = 11536;
  static constexpr uint32_t kSecondAnchor = 14664;
  static constexpr uint32_t kCentreCopy = 15204;
  static constexpr uint32_t kUpperSwing = 15528;  // the pair of parts 21 and 22
  static constexpr uint32_t kLowerSwing = 15532;  // the pair of parts 23 and 24
  uint32_t work_;
};

// ---- Drawing ----------------------------------------------------------------

// Draws chain `index` (0 the left chain, drawn mirrored; 1 the right) of
// the owner's work area `work` on `layer` and turns its end piece.
void DrawCurveChain(GuestContext& c, uint32_t index, uint32_t work, uint32_t layer,
                    uint32_t colour, uint32_t alpha);

}  // namespace orvane::module
