#pragma once
// A bullet pool for the tests of shots taken straight from it: every entry
// taken is recorded with the pool's arguments, a fresh 108-byte entry (or
// none once the pool is told how many it has left), and the shooter and
// stray bytes of the template copied into it.

#include <cstdint>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

template <typename Base>
class DirectShotsTest : public Base {
 protected:
  struct PoolShot {
    uint32_t kind;
    int32_t x, y, first;
    uint32_t second;
    uint32_t entry;    // 0: the pool was full
    uint32_t shooter;  // from the template
    uint32_t stray;    // template bytes past the shooter that are not 0
  };

  explicit DirectShotsTest(const BuildDescriptor& build) : Base(build) {
    this->RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      const uint32_t entry = entries_left_ > 0 ? this->Alloc(108) : 0;
      if (entries_left_ > 0) --entries_left_;
      pool_shots_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                             static_cast<int32_t>(c.r6), static_cast<uint32_t>(c.r7), entry, 0, 0});
      c.r3 = entry;
    });
    this->RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
      const uint32_t block = static_cast<uint32_t>(c.r4);
      pool_shots_.back().shooter = this->template Peek<uint32_t>(block);
      for (uint32_t i = 4; i < 72; ++i) pool_shots_.back().stray += this->template Peek<uint8_t>(block + i) != 0 ? 1 : 0;
      c.r3 = 1;
    });
  }

  // An entry's byte and 16-bit words.
  uint8_t EntryByte(const PoolShot& s, uint32_t offset) { return this->template Peek<uint8_t>(s.entry + offset); }
  int32_t EntryHalf(const PoolShot& s, uint32_t offset) {
    return static_cast<int16_t>(this->template Peek<uint16_t>(s.entry + offset));
  }
  size_t Copied() const { return this->CallsOf(sym::CopyBulletTemplate).size(); }

  std::vector<PoolShot> pool_shots_;
  uint32_t entries_left_ = 100000;
};

}  // namespace orvane::module
