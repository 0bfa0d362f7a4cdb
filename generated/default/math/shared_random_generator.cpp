// The definition-driven set-up's generator: made and seeded on the first
// draw, then kept for the rest of the run.

#include "generated/default/crt_calls.h"
#include "generated/default/math/random_generator.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kGeneratorSize = sizeof(MersenneTwister);

gp<MersenneTwister> GetRandomGenerator(GuestContext& c) {
  be_gp<MersenneTwister>& shared = *c.Data<be_gp<MersenneTwister>>(sym::RandomGeneratorPointer);
  if (shared.get()) return shared;

  // A failed allocation leaves the pointer 0, so the next call tries again.
  const gp<MersenneTwister> block = GuestNew<MersenneTwister>(c, kGeneratorSize);
  if (!block) return gp<MersenneTwister>();
  const auto generator = gp<MersenneTwister>(c.Call<uint32_t>(sym::MersenneTwister_SeedByArray, block));
  // The same when its state block could not be allocated: the generator is
  // given back rather than kept without state.
  if (!generator->state.get()) {
    GuestDelete(c, generator.address());
    return gp<MersenneTwister>();
  }
  shared = generator;
  return generator;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::GetRandomGenerator, GetRandomGenerator);

}  // namespace orvane::main_image
