#pragma once
// The particle pool: short-lived moving sprites that object code spawns, a
// ring pool of records whose kind selects a pair of routines from the
// particle kind table. In some libraries the record has six more bytes after
// parameter A, so every field from +30 on lies later by the library's shift.

#include <cstdint>

#include "generated/module/effects/free_ring.h"
#include "generated/module/module_image.h"

namespace orvane::module {

// The in-use flag a given velocity adds, which the first-frame routines test.
inline constexpr uint8_t kParticleVelocityGiven = 4;
inline constexpr int8_t kNoAnchor = -1;

// The record up to parameter A, the same in every library.
struct ParticleHead {
  uint8_t in_use;        // 0 free, 1 spawned; bit 2: velocity given
  uint8_t started;       // 1 once the first-frame routine has run
  uint8_t kind;
  uint8_t phase;         // kind-specific: fade phase or first frame
  int8_t timer;          // kind-specific frame countdown
  uint8_t reload;
  uint8_t padding_6[2];
  be<uint32_t> frames;   // guest address of the kind's frame table
  be<int32_t> x;         // 16.16
  be<int32_t> y;
  be<int32_t> vx;
  be<int32_t> vy;
  be<uint16_t> parameter;  // the draw layer word of its sprites
};
XRT_CHECK_OFFSET(ParticleHead, frames, 8);
XRT_CHECK_OFFSET(ParticleHead, x, 12);
XRT_CHECK_OFFSET(ParticleHead, vy, 24);
XRT_CHECK_OFFSET(ParticleHead, parameter, 28);
XRT_CHECK_SIZE(ParticleHead, 30);

// The fields from +30 on (from +36 where the record is 56 bytes).
struct ParticleTail {
  be<uint16_t> speed;    // kind-specific speed or timer
  be<uint16_t> angle;    // 512 units per turn
  be<int16_t> level;     // kind-specific lifetime or fade level
  be<uint16_t> mirror;   // 1: drawn mirrored in x
  be<int16_t> spread;    // width of the random angle range
  uint8_t frame;
  uint8_t frame_limit;
  uint8_t flash;
  int8_t anchor;         // -1 none, 0..3 one of the four anchor offsets
};
XRT_CHECK_OFFSET(ParticleTail, angle, 2);
XRT_CHECK_OFFSET(ParticleTail, level, 4);
XRT_CHECK_OFFSET(ParticleTail, spread, 8);
XRT_CHECK_OFFSET(ParticleTail, frame, 10);
XRT_CHECK_OFFSET(ParticleTail, anchor, 13);
XRT_CHECK_SIZE(ParticleTail, 14);

// The six bytes that the longer record keeps after parameter A: a flag word
// at +32, which only the library's own setter writes.
struct ParticleExtension {
  uint8_t reserved_30[2];
  be<uint32_t> flag_word;
};
XRT_CHECK_OFFSET(ParticleExtension, flag_word, 2);
XRT_CHECK_SIZE(ParticleExtension, 6);

// A particle record by its guest address, laid out for the library in force.
class Particle {
 public:
  explicit Particle(uint32_t address) : address_(address) {}
  uint32_t address() const { return address_; }

  ParticleHead* operator->() const { return gp<ParticleHead>(address_).operator->(); }
  ParticleTail& tail() const { return *gp<ParticleTail>(address_ + sizeof(ParticleHead) + Build().particle_tail_shift); }
  // Only in the libraries whose record has the six further bytes.
  ParticleExtension& extension() const { return *gp<ParticleExtension>(address_ + sizeof(ParticleHead)); }

  static uint32_t Size() { return Build().particle_record_size; }

 private:
  uint32_t address_;
};

inline FreeRing ParticleRing(const GuestContext& c) {
  return FreeRing{c.Data<be<uint32_t>>(sym::ParticlePoolRing), c.Data<be<uint32_t>>(sym::ParticlePoolTake),
                  c.Data<be<uint32_t>>(sym::ParticlePoolGive), c.Data<be<uint32_t>>(sym::ParticlePoolCount),
                  Build().particle_pool_size};
}

}  // namespace orvane::module
