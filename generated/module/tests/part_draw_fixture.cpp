#include "generated/module/tests/part_draw_fixture.h"

namespace orvane::module {

PartDrawTest::PartDrawTest() {
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
    const auto id = static_cast<uint32_t>(c.r3);
    uint32_t entry = 0;
    if (refused_ids_.count(id) == 0) {
      entry = Alloc(kSpriteCommandSize);
      Poke<uint32_t>(entry, kSpriteCommandHeader);
      Poke<uint32_t>(entry + 48, kNeutralSpriteColour);
    }
    drawn_.push_back({id, static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                      static_cast<int32_t>(c.r6), entry});
    c.r3 = entry;
  });
  RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& c, uint8_t*) {
    c.r3 = 0;
    if (!random_results_.empty()) {
      c.r3 = random_results_.front();
      random_results_.pop_front();
    }
  });
  RegisterRoutine(ThisImage(), sym::SpawnParticle, [this](PPCContext& c, uint8_t*) {
    const uint32_t entry = particles_full_ ? 0 : Alloc(128);
    spawned_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4),
                        static_cast<uint32_t>(c.r5), entry});
    c.r3 = entry;
  });
  RegisterRoutine(ThisImage(), sym::SetVelocityFromAngleB, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
}

std::vector<uint32_t> PartDrawTest::RandomRanges() const {
  std::vector<uint32_t> ranges;
  for (const auto& call : calls()) {
    if (call.address == ThisImage().Address(sym::RandomInt)) {
      ranges.push_back(static_cast<uint32_t>(call.r[0]));
    }
  }
  return ranges;
}

std::vector<std::vector<uint32_t>> PartDrawTest::Velocities() const {
  std::vector<std::vector<uint32_t>> out;
  for (const auto& call : calls()) {
    if (call.address == ThisImage().Address(sym::SetVelocityFromAngleB)) {
      out.push_back({static_cast<uint32_t>(call.r[0]), static_cast<uint32_t>(call.r[1]),
                     static_cast<uint32_t>(call.r[2])});
    }
  }
  return out;
}

}  // namespace orvane::module
