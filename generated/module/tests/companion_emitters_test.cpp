// The companions of composite enemies A and B: what each set-up hands to
// AddObjectEmitter, the slots it fills and leaves alone, and what the
// releases remove and clear.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/composites/part_layout_a.h"
#include "generated/module/composites/part_layout_c.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Adding copies the parameter block out of guest memory while the call runs, so a later reuse of
// that memory cannot change what was recorded. r4 carries the parameter block for an add and the
// serial for a removal.
class CompanionEmitterTest : public ModuleTest {
 protected:
  CompanionEmitterTest() {
    owner_ = gp<ObjectRecord>(Addr(sym::ObjectTable));
    owner_->active = 1;
    // The two words sum to 25. The tests expect priorities of 25 and 24 for the head pair, 26 for
    // the part pairs, and 29 with 33 for the attachment, that is the sum plus 0, -1, 1, 4 and 8.
    owner_->draw_order = 20;
    owner_->draw_order_offset = 5;
    // One block is read through both layouts by A() and C(), so a write through one can show
    // through the other.
    area_ = Alloc(10400);
    owner_->work_address = area_;
    RegisterRoutine(ThisImage(), sym::AddObjectEmitter, [this](PPCContext& ctx, uint8_t*) {
      added_.push_back(*gp<EmitterParameters>(static_cast<uint32_t>(ctx.r4)));
      // A refused add returns 0 and does not use up a serial, so the first add to succeed
      // afterwards still gets the next one in turn.
      ctx.r3 = table_full_ ? 0 : next_serial_++;
    });
    RegisterRoutine(ThisImage(), sym::RemoveObjectEmitter,
                    [this](PPCContext& ctx, uint8_t*) { removed_.push_back(static_cast<uint32_t>(ctx.r4)); });
  }
  gp<PartLayoutArea> A() const { return gp<PartLayoutArea>(area_); }
  gp<PartLayoutAreaC> C() const { return gp<PartLayoutAreaC>(area_); }
  // Gives the guest address of a field of record k, not its value, because the expected follow and
  // angle words are addresses.
  uint32_t Element(uint32_t k, size_t field) const {
    return area_ + static_cast<uint32_t>(offsetof(PartLayoutAreaC, elements) + k * sizeof(UnitPartRecord) + field);
  }

  gp<ObjectRecord> owner_{0};
  uint32_t area_ = 0;
  std::vector<EmitterParameters> added_;
  std::vector<uint32_t> removed_;
  bool table_full_ = false;
  uint32_t next_serial_ = 1;
};

struct Expected {
  uint32_t follow, angle_word;
  int32_t offset_y, priority, particle_priority;
};

void ExpectCompanion(const EmitterParameters& p, const Expected& e) {
  EXPECT_EQ(p.sprite_set.get(), 2);
  EXPECT_EQ(p.follow.get(), e.follow);
  EXPECT_EQ(p.offset_x.get(), 0);
  EXPECT_EQ(p.offset_y.get(), e.offset_y);
  EXPECT_EQ(p.priority.get(), e.priority);
  EXPECT_EQ(p.particle_priority.get(), e.particle_priority);
  EXPECT_EQ(p.angle_word.get(), e.angle_word);
  EXPECT_EQ(p.base_angle.get(), 256);
  EXPECT_EQ(p.effect_lane.get(), 0);
}

TEST_F(CompanionEmitterTest, SetUpsHandOverTheirCompanionsAndKeepTheSerials) {
  struct Row {
    const char* name;
    CodeSymbol create;
    std::vector<Expected> expected;
    be<uint32_t>* slots;
  };
  const uint32_t head = area_ + 8, turn = area_ + 20;
  const Row rows[] = {
      {"head pair",
       sym::CreateCompanionObjects,
       {{head, turn, 0x100000, 25, 25}, {head, turn, -0x200000, 24, 24}},
       A()->companions},
      {"first part pair",
       sym::CreateCompanionObjectsB1,
       {{Element(12, offsetof(UnitPartRecord, pos_x)), Element(12, offsetof(UnitPartRecord, turn_angle)), 0, 26, 26},
        {Element(13, offsetof(UnitPartRecord, pos_x)), Element(13, offsetof(UnitPartRecord, turn_angle)), 0, 26, 26}},
       C()->first_companions},
      {"second part pair",
       sym::CreateCompanionObjectsB2,
       {{Element(3, offsetof(UnitPartRecord, pos_x)), Element(3, offsetof(UnitPartRecord, turn_angle)), 0, 26, 26},
        {Element(2, offsetof(UnitPartRecord, pos_x)), Element(2, offsetof(UnitPartRecord, turn_angle)), 0, 26, 26}},
       C()->second_companions},
      {"attachment",
       sym::AddUnitAttachment,
       {{Element(2, offsetof(UnitPartRecord, pos_x)), Element(2, offsetof(UnitPartRecord, turn_angle)), 0x100000, 29,
         33}},
       &C()->attachment},
  };
  // Nothing clears the area between rows, so a row's slots must be untouched by the rows before
  // it. A slot already holding a serial would make the row's first call add too few companions.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    added_.clear();
    // Slot i has to hold 7 + i, so a slot filled with its own index or with a count from 1 fails.
    next_serial_ = 7;
    Call(r.create, owner_.address());
    ASSERT_EQ(added_.size(), r.expected.size());
    for (size_t i = 0; i < added_.size(); ++i) {
      ExpectCompanion(added_[i], r.expected[i]);
      EXPECT_EQ(r.slots[i].get(), 7 + i);
    }
    // Once they are there, a second call adds nothing.
    added_.clear();
    Call(r.create, owner_.address());
    EXPECT_TRUE(added_.empty());
  }
}

TEST_F(CompanionEmitterTest, AFullTableLeavesTheSlotFreeForALaterTry) {
  table_full_ = true;
  Call(sym::CreateCompanionObjects, owner_.address());
  EXPECT_EQ(A()->companions[0].get(), 0u);
  table_full_ = false;
  Call(sym::CreateCompanionObjects, owner_.address());
  // The log is not cleared between the two calls: two refused adds, then two that succeed with
  // serials 1 and 2.
  EXPECT_EQ(added_.size(), 4u);
  EXPECT_EQ(A()->companions[1].get(), 2u);
}

TEST_F(CompanionEmitterTest, ReleasesRemoveTheHeldSerialsAndClearEverySlot) {
  struct Row {
    const char* name;
    CodeSymbol release;
    be<uint32_t>* slots;
    uint32_t count;
  };
  const Row rows[] = {
      {"head pair", sym::ReleaseCompanionObjects, A()->companions, 2},
      {"first part pair", sym::ReleaseCompanionObjectsB1, C()->first_companions, 2},
      {"second part pair", sym::ReleaseCompanionObjectsB2, C()->second_companions, 2},
      {"attachments", sym::RemoveUnitAttachments, C()->part_attachments, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    removed_.clear();
    std::vector<uint32_t> held;
    for (uint32_t i = 0; i < r.count; ++i) {
      // Slot 1 starts empty, so four slots hold 40, 0, 42 and 43 while held is 40, 42, 43. A
      // release that passed the 0 on would fail the comparison, which also fixes the order of
      // removal.
      r.slots[i] = i == 1 ? 0 : 40 + i;
      if (i != 1) held.push_back(40 + i);
    }
    // Lies outside the serials 40 to 43 used in the rows, so it would stand out in removed_ if a
    // release took it.
    C()->attachment = 99;
    Call(r.release, owner_.address());
    EXPECT_EQ(removed_, held);
    for (uint32_t i = 0; i < r.count; ++i) EXPECT_EQ(r.slots[i].get(), 0u);
    // The single attachment is not one of the part attachments.
    EXPECT_EQ(C()->attachment.get(), 99u);
  }
}

}  // namespace
}  // namespace orvane::module
