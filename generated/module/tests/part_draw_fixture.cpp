/*
 * Puts doubles in place of the module's sprite, random, direction, particle and velocity routines,
 * so that a test can run drawing code and see what it asked for. The constructor installs them
 * once; a test then fills the queues, refused ids or the pool flag before it calls the module.
 * Results come back two ways: through the lists the doubles append to, and through argument lists
 * rebuilt from the recorded calls.
 */
#include "generated/module/tests/part_draw_fixture.h"

namespace orvane::module {
namespace {

// A routine that returns the next scripted result, then 0.
xrt::testkit::TestRoutine Scripted(std::deque<uint32_t>& results) {
  // The queue is held by reference because it is still empty when the constructor registers the
  // routine; results pushed later by a test are seen, and the queue must outlive the routine.
  return [&results](PPCContext& c, uint8_t*) {
    c.r3 = 0;
    if (!results.empty()) {
      c.r3 = results.front();
      results.pop_front();
    }
  };
}

}  // namespace

PartDrawTest::PartDrawTest(const BuildDescriptor& build) : ModuleTest(build) {
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
    const auto id = static_cast<uint32_t>(c.r3);
    uint32_t entry = 0;
    if (refused_ids_.count(id) == 0) {
      entry = Alloc(kSpriteCommandSize);
      Poke<uint32_t>(entry, kSpriteCommandHeader);
      Poke<uint32_t>(entry + 48, kNeutralSpriteColour);
    }
    // A refused id is recorded too, with entry 0, so its attempt still counts in the order of
    // draws.
    drawn_.push_back({id, static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                      static_cast<int32_t>(c.r6), entry});
    c.r3 = entry;
  });
  RegisterRoutine(ThisImage(), sym::RandomInt, Scripted(random_results_));
  RegisterRoutine(ThisImage(), sym::PointDirection, Scripted(direction_results_));
  RegisterRoutine(ThisImage(), sym::SpawnSpriteEffect, [this](PPCContext& c, uint8_t*) {
    const uint32_t entry = particles_full_ ? 0 : Alloc(128);
    spawned_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4),
                        static_cast<uint32_t>(c.r5), entry});
    c.r3 = entry;
  });
  RegisterRoutine(ThisImage(), sym::SetVelocityFromAngleB,
                  [](PPCContext& c, uint8_t*) { c.r3 = 1; });
}

std::vector<uint32_t> PartDrawTest::RandomRanges() const {
  std::vector<uint32_t> ranges;
  for (const auto& call : CallsOf(sym::RandomInt))
    ranges.push_back(static_cast<uint32_t>(call.r[0]));
  return ranges;
}

std::vector<std::vector<uint32_t>> PartDrawTest::Velocities() const {
  std::vector<std::vector<uint32_t>> out;
  for (const auto& call : CallsOf(sym::SetVelocityFromAngleB)) {
    out.push_back({static_cast<uint32_t>(call.r[0]), static_cast<uint32_t>(call.r[1]),
                   static_cast<uint32_t>(call.r[2])});
  }
  return out;
}

std::vector<std::vector<int32_t>> PartDrawTest::Directions() const {
  std::vector<std::vector<int32_t>> out;
  for (const auto& call : CallsOf(sym::PointDirection)) {
    out.push_back({static_cast<int32_t>(call.r[0]), static_cast<int32_t>(call.r[1]),
                   static_cast<int32_t>(call.r[2]), static_cast<int32_t>(call.r[3])});
  }
  return out;
}

}  // namespace orvane::module
