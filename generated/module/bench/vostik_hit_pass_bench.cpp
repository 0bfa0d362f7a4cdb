// One pass of the fourth character's hit test of an attacking box against
// a side's body group of 256 boxes (32 bodies of 8 boxes each, about half of
// them under the attacker's box), registered through the registry, against
// the same walk written as plain host code over host structures. Both sides'
// handlers accept every hit, so every pass does the same work; before the
// runs the messages of one pass of each side are compared (the same handlers
// told the same kinds and values in the same order), or the benchmarks
// report an error.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "generated/module/bench/told_handlers.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

// Times one walk of an attacking box over a side's bodies, first as guest code and then as a host
// loop. BoxAt and the constants here feed both sides, so GuestPass writes into guest memory the
// same boxes that HostPass keeps in vectors. The constructors do the set-up, and Run then makes
// nothing but the walk. The reports of the two first passes meet through bench::g_told, where body
// b has context b and the attacker has context 32.
constexpr uint32_t kBodies = 32, kBoxesPerBody = 8;
constexpr uint32_t kBoxes = kBodies * kBoxesPerBody;
constexpr uint32_t kBodyGroup = 4, kAttackerGroup = 0;
constexpr uint32_t kHitBits = 8, kAttackerTouch = 2;
constexpr uint32_t kTwoPlayers = 2;
// The attacker: a box of 120 x 160 pixels around (120, 160), level 10
// under a line of 1,000.
constexpr int32_t kAttackerX = 120, kAttackerY = 160, kAttackerHalfX = 60, kAttackerHalfY = 80;
constexpr int32_t kAttackerLevel = 10, kLevelLine = 1000;
constexpr uint32_t kAttackerValue = 3;

// A body box's place, size and contact value.
struct Placement {
  int32_t x, y, half;
  uint32_t value;
};
// Gives both sides the same box for index i, counted across bodies as b * 8 + k. Box 2 lies at
// (74, 106) with half size 6 and value 10. Values run from 0 to 30 in steps of 5, so the zero case
// of the two-player scaling occurs too.
Placement BoxAt(uint32_t i) {
  return {static_cast<int32_t>(i * 37 % 240), static_cast<int32_t>(i * 53 % 320), 4 + static_cast<int32_t>(i % 3),
          static_cast<uint32_t>(i % 7) * 5};
}


// The fourth character's module image, made the build in force.
PPCImageInfo FourthCharacterImage() {
  // SetBuild has to come before ImageInfo, and space_'s initializer calls this before the
  // constructor body runs, so the code base and symbols used there belong to this build.
  SetBuild(kVostikNormalBuild);
  return ImageInfo();
}

// --- the guest pass ----------------------------------------------------------

class GuestPass {
 public:
  GuestPass() {
    GuestContext c = space_.Context();
    const uint32_t handler = ImageInfo().code_base;
    space_.code().RegisterFunction(handler, &bench::RecordingGuestHandler);
    Word(c, sym::SideRecordPointers, 0) = kSideRecord;
    Word(c, sym::PassModeWord) = kTwoPlayers;
    Word(c, sym::PassThresholdIndex) = 0;
    Word(c, sym::SideThresholdTable) = static_cast<uint32_t>(kLevelLine);
    c.Call(sym::ResetHitRegistry);
    for (uint32_t b = 0; b < kBodies; ++b) {
      const gp<HitEntry> body(c.Call<uint32_t>(sym::RegisterHitEntry, kBoxesPerBody, kBodyGroup));
      for (uint32_t k = 0; k < kBoxesPerBody; ++k) {
        const Placement p = BoxAt(b * kBoxesPerBody + k);
        Place(*gp<HitShapeParams>(c.Call<uint32_t>(sym::GetHitShapeParams, body.address(), k)), p.x, p.y, p.half,
              p.half, p.value);
      }
      Enable(c, body, handler, b);
    }
    attacker_entry_ = gp<HitEntry>(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, kAttackerGroup));
    attacker_ = gp<HitShape>(attacker_entry_->first_shape);
    Place(attacker_->params, kAttackerX, kAttackerY, kAttackerHalfX, kAttackerHalfY, kAttackerValue);
    Enable(c, attacker_entry_, handler, kBodies);
    box_ = gp<HitShapeBox>(space_.Alloc(sizeof(HitShapeBox)));
    // The box is worked out once, after the attacker's parameters are placed, and Run reuses it.
    // Moving the attacker later would need another FillBox.
    FillBox(*attacker_, *box_);
  }
  void Run() {
    GuestContext c = space_.Context();
    // The last four arguments (level 10, then 0, 1 and 8) are the ones HostPass::Run hands to
    // TestHits as level, kind, gate and bits. Change them on both sides together.
    c.Call(sym::CollideWithSideBodies, 0u, box_.address(), attacker_.address(), attacker_entry_.address(),
           static_cast<uint32_t>(kAttackerLevel), 0u, 1u, kHitBits);
  }

  static constexpr uint32_t kSideRecord = 0x1000;

 private:
  static void Place(HitShapeParams& params, int32_t x, int32_t y, int32_t half_x, int32_t half_y,
                    uint32_t value) {
    // Coordinates go into the upper 16 bits of the offset word, so x = 120 is stored as 0x780000,
    // while the extents below stay plain pixels.
    params.offset_word_x = static_cast<uint32_t>(x) << 16;
    params.offset_word_y = static_cast<uint32_t>(y) << 16;
    params.extent_right = params.extent_left = half_x;
    params.extent_down = params.extent_up = half_y;
    params.value = value;
  }
  static void Enable(GuestContext& c, gp<HitEntry> entry, uint32_t handler, uint32_t context) {
    c.Call(sym::SetHitHandler, entry.address(), handler, context);
    c.Call(sym::SetHitEntryEnabled, entry.address(), 1u);
  }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), FourthCharacterImage()};
  gp<HitEntry> attacker_entry_;
  gp<HitShape> attacker_;
  gp<HitShapeBox> box_;
};

// --- the same pass in host code ------------------------------------------------

struct HostBox {
  int32_t x, y, half_x, half_y;
  uint32_t value, tag = 0, flags = 0;
  bool enabled = true, active = true;
  uint32_t contact_flags = 0;
  int32_t Right() const { return x + half_x; }
  int32_t Left() const { return x - half_x; }
  int32_t Bottom() const { return y + half_y; }
  int32_t Top() const { return y - half_y; }
};
struct HostBody {
  bool enabled = true;
  std::vector<HostBox> boxes;
  uint32_t context;
};
struct HostMessage {
  uint32_t kind, value, side_record, other_entry;
  int32_t other_top;
  uint32_t tag;
};

using HostHandler = uint32_t (*)(const HostMessage&, HostBox&, uint32_t);
// The answer 1 leaves the told box active. An answer of 0 would switch it off for later passes as
// well, since Run restores nothing.
uint32_t TellHost(const HostMessage& message, HostBox&, uint32_t context) {
  bench::RecordTold(context, message.kind, message.value);
  return 1;
}

class HostPass {
 public:
  HostPass() {
    for (uint32_t b = 0; b < kBodies; ++b) {
      HostBody body{true, {}, b};
      for (uint32_t k = 0; k < kBoxesPerBody; ++k) {
        const Placement p = BoxAt(b * kBoxesPerBody + k);
        body.boxes.push_back(HostBox{p.x, p.y, p.half, p.half, p.value});
      }
      bodies_.push_back(body);
    }
  }
  void Run() { TestHits(attacker_, kAttackerLevel, 0, 1, kHitBits); }

 private:
  void TestHits(HostBox& a, int32_t level, uint32_t kind, uint32_t gate, uint32_t bits) {
    // With a non-zero gate and a level at or over the line, the body would be told 0 and the
    // attacker 1, because the two-player minimum below still applies. Level 10 keeps the real
    // values.
    const bool beyond = gate != 0 && level >= level_line_;
    const bool two_players = mode_ == kTwoPlayers;
    for (HostBody& body : bodies_) {
      if (!body.enabled) continue;
      for (HostBox& b : body.boxes) {
        // This leaves just the current body's boxes. The outer loop goes on, but each later body
        // stops here at once.
        if (!a.active) break;
        if (!b.enabled) continue;
        if (kind == 21 && (b.flags & 0x20) != 0) continue;
        // Edges count as touching. The attacker covers x 60 to 180 and y 80 to 240, so box 2 (68
        // to 80, 100 to 112) is hit, while box 1 ends at x = 42 and is missed.
        if (!b.active || !(a.Top() <= b.Bottom() && b.Top() <= a.Bottom() && b.Left() <= a.Right() &&
                           a.Left() <= b.Right())) {
          continue;
        }
        b.contact_flags |= bits;
        a.contact_flags |= kAttackerTouch;
        const HostMessage to_body{bits, beyond ? 0 : a.value, 0, attacker_context_, a.Top(), b.tag};
        uint32_t value = beyond ? 0 : b.value;
        if (two_players) {
          // Integer division rounds down, so 5 becomes 3 and 30 becomes 21; a value of 0 is lifted
          // to 1.
          value = value * 70 / 100;
          if (value == 0) value = 1;
        }
        const HostMessage to_attacker{kAttackerTouch, value, side_record_, 0, 0, 0};
        // The attacker is told before the body. The recorded lists are compared in order, so
        // swapping these two calls would make the sides disagree.
        if (handler_(to_attacker, a, attacker_context_) == 0) a.active = false;
        if (handler_(to_body, b, body.context) == 0) b.active = false;
      }
    }
  }

  std::vector<HostBody> bodies_;
  HostBox attacker_{kAttackerX, kAttackerY, kAttackerHalfX, kAttackerHalfY, kAttackerValue};
  uint32_t attacker_context_ = kBodies;
  HostHandler handler_ = &TellHost;
  uint32_t side_record_ = GuestPass::kSideRecord, mode_ = kTwoPlayers;
  int32_t level_line_ = kLevelLine;
};

bool SidesAgree() { return bench::HandlersToldAlike<GuestPass, HostPass>(); }

constexpr const char* kDisagreement = "the guest and host passes disagree";

void BM_GuestFourthCharacterHitPass(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestPass>(state, SidesAgree, kDisagreement, kBoxes);
}
BENCHMARK(BM_GuestFourthCharacterHitPass);

void BM_HostFourthCharacterHitPass(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostPass>(state, SidesAgree, kDisagreement, kBoxes);
}
BENCHMARK(BM_HostFourthCharacterHitPass);
// The strings repeat the function names that BENCHMARK registers, so renaming a function means
// changing its string here.
ORVANE_BENCH_RATIO("one fourth-character hit pass of a box against 256 body boxes, guest code against host code",
                   "BM_GuestFourthCharacterHitPass", "BM_HostFourthCharacterHitPass", 3.0);

}  // namespace
}  // namespace orvane::module
