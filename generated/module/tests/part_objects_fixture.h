#pragma once
// Fixture of the part objects' tests: the drifters' fixture (sine table,
// seed, the spawners, the target link, the effect, the sound and the
// bullets recorded) with a parent object whose work area is unit C's, and
// recording doubles at the plain bullet routine, the listed-object start,
// the hit-box list and the aiming.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/enemies/unit_c.h"
#include "generated/module/tests/drifters_fixture.h"

namespace orvane::module {

// An object started through StartListedObject: its kind, place and the six
// words that become its spawn words (parent, then spawn parameters 1 to 5).
struct ListedStart {
  uint32_t kind;
  int32_t x, y;
  uint32_t words[6];
};

// The parent's link records that end the parts, and its satellite slots, in
// unit C's work area.
inline constexpr uint32_t kFirstLink = 15472, kSecondLink = 15492;
inline constexpr uint32_t kSatelliteSlots = 2472;

class PartObjectTest : public DrifterTest {
 protected:
  static constexpr int32_t kU = 0x10000;

  explicit PartObjectTest(const BuildDescriptor& build = kSelaRuzareraBuild) : DrifterTest(build) {
    parent_ = object_ + 2336;
    Poke<uint32_t>(parent_, 1);
    parent_work_ = Alloc(G2AWorkArea::Size());
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    RegisterRoutine(ThisImage(), sym::FireEnemyBullet, [this](PPCContext& c, uint8_t*) {
      const uint32_t sp = static_cast<uint32_t>(c.r1);
      bullets_.push_back({Addr(sym::FireEnemyBullet),
                          static_cast<uint32_t>(c.r3),
                          static_cast<uint32_t>(c.r4),
                          static_cast<int32_t>(c.r5),
                          static_cast<int32_t>(c.r6),
                          static_cast<int32_t>(c.r7),
                          static_cast<uint32_t>(c.r8),
                          {static_cast<uint32_t>(c.r9), static_cast<uint32_t>(c.r10), Peek<uint32_t>(sp + 84), 0}});
    });
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      ListedStart s{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5), {}};
      for (uint32_t i = 0; i < 6; ++i) s.words[i] = Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 12 + 4 * i);
      starts_.push_back(s);
    });
    RegisterRoutine(ThisImage(), sym::AddSpriteToList, [this](PPCContext& c, uint8_t*) {
      c.r3 = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::AimAtPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
  }

  // The spawned object's position and its parent.
  void Spawn(int32_t x, int32_t y, std::vector<uint32_t> parameters) {
    Poke<int32_t>(object_ + 32, x);
    Poke<int32_t>(object_ + 36, y);
    Poke<uint32_t>(object_ + 132, parent_);
    for (uint32_t i = 0; i < parameters.size(); ++i) Poke<uint32_t>(object_ + 136 + 4 * i, parameters[i]);
  }
  void SetMode(uint32_t mode) { SetGameWord(84, mode); }
  void SetStrong(bool strong) { Poke<uint8_t>(game_block_ + 144, strong ? 1 : 0); }
  void SetLink(uint32_t link, std::vector<uint32_t> words) {
    for (uint32_t i = 0; i < words.size(); ++i) Poke<uint32_t>(parent_work_ + link + 4 * i, words[i]);
  }
  void SetEndSignal(uint32_t player, uint32_t value) { Poke<uint32_t>(PlayerRecord(player) + 12, value); }

  int32_t W(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(Work() + offset)); }
  void SetW(uint32_t offset, int32_t v) { Poke<int32_t>(Work() + offset, v); }
  int16_t W16(uint32_t offset) { return static_cast<int16_t>(Peek<uint16_t>(Work() + offset)); }
  void SetW16(uint32_t offset, int32_t v) { Poke<uint16_t>(Work() + offset, static_cast<uint16_t>(v)); }

  uint32_t parent_ = 0, parent_work_ = 0;
  std::vector<ListedStart> starts_;
};

}  // namespace orvane::module
