#pragma once
// What a flank gunner reads and writes of its parent, the diagonal carrier:
// the fire word that starts its bursts, the end word that dismisses it, the
// carrier's table of its gunners, the position of the gunner's slot and the
// carrier's kill words that the gunner's last fragment is linked to.
//
// The gunner keeps the carrier's record and work area from its set-up.
// Every use goes through ParentOfGunner, which gives the carrier's words only
// while that record is still the live object holding that work area, and
// each word only where the carrier's work area (its size in the record)
// reaches it: the slot and table indices come from the spawner.

#include <cstdint>

#include "generated/module/objects/object_table.h"

namespace orvane::module {

class CarrierOfGunner {
 public:
  static constexpr uint32_t kFireWord = 556;
  static constexpr uint32_t kEndWord = 568;
  static constexpr uint32_t kGunnerTable = 572;  // one word per gunner
  static constexpr uint32_t kSlots = 636;        // x, y (16.16) of each slot
  static constexpr uint32_t kSlotSize = 144;
  static constexpr uint32_t kKillWords = 2416;  // four words
  static constexpr uint32_t kKillWordCount = 4;

  CarrierOfGunner() = default;
  CarrierOfGunner(uint32_t work, uint32_t size) : work_(work), size_(size) {}

  // False once the carrier has gone.
  bool present() const { return work_ != 0; }
  // The carrier's words, 0 where there is none.
  uint32_t fire_word() const { return Read(kFireWord); }
  uint32_t end_word() const { return Read(kEndWord); }
  uint32_t kill_word(uint32_t k) const { return Read(kKillWords + 4 * static_cast<uint64_t>(k)); }

  // Frees gunner `index`'s place in the carrier's table.
  void ClearGunner(uint32_t index) const {
    if (const gp<be<uint32_t>> word = At(kGunnerTable + 4 * static_cast<uint64_t>(index))) *word = 0;
  }

  // The position of slot `index`; false when there is none to read.
  bool SlotPosition(uint32_t index, int32_t& x, int32_t& y) const {
    const uint64_t slot = kSlots + static_cast<uint64_t>(kSlotSize) * index;
    const gp<be<uint32_t>> sx = At(slot), sy = At(slot + 4);
    if (!sx || !sy) return false;
    x = static_cast<int32_t>(sx->get());
    y = static_cast<int32_t>(sy->get());
    return true;
  }

 private:
  gp<be<uint32_t>> At(uint64_t offset) const {
    if (work_ == 0 || offset + 4 > size_) return gp<be<uint32_t>>();
    return gp<be<uint32_t>>(work_ + static_cast<uint32_t>(offset));
  }
  uint32_t Read(uint64_t offset) const {
    const gp<be<uint32_t>> word = At(offset);
    return word ? word->get() : 0;
  }

  uint32_t work_ = 0;
  uint32_t size_ = 0;
};

// The carrier of a gunner whose set-up took the carrier `record`'s work area
// `kept`; none when the record no longer holds it.
CarrierOfGunner ParentOfGunner(uint32_t record, uint32_t kept);

}  // namespace orvane::module
