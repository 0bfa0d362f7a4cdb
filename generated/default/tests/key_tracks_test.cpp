/*
 * Moves a layout's cue, order and part tracks with the time and checks where they stop and which
 * events they queue. The fixture packs the keys into a tree, points the layout at them and sets up
 * the first pair by hand. A step walks from the present keys to their neighbours, so its outcome
 * depends on the calls before it, while a seek searches afresh. A track holds a current key and a
 * next one, so the last key can only be the next. Events pile up in the layout's queue in the
 * order they were raised.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/layouts/layout_records.h"
#include "generated/default/tests/layout_test.h"

namespace orvane::main_image {
namespace {

using testing::Bytes;
using testing::Float;
using testing::Int;
using testing::KeyForm;
using testing::StringRef;
using testing::TreeBuilder;
using Event = std::pair<std::string, std::string>;

// A key raises its event only with this bit in its flags. The name is not enough: PartKeyAt gives
// "bang" to keys that must stay silent as well.
constexpr uint32_t kRaisesEvent = 0x40000;

// A layout whose cue track has keys at 0 (cue "start"), 10 (no cue), 20 (an
// empty cue) and 30 (cue "end"), whose order track has keys at 0, 15 and 40,
// and whose part 1 has keys at 0, 10 (raising "bang"), 20 and 30.
class KeyTracksTest : public LayoutTest {
 protected:
  KeyTracksTest()
      : b_(KeyForm::kSortedList, {"f", "m", "p", "fl", "ev", "k", "cue", "name", "order", "cues", "orders", "keys",
                                  "short"}) {
    const Bytes root = b_.Keyed(
        {{"cues", b_.Indexed({Cue(0, 1, "start"), Cue(10, 0, "x"), Cue(20, 1, ""), Cue(30, 1, "end")})},
         {"orders", b_.Indexed({Order(0, 5), Order(15, 6), Order(40, 7)})},
         {"keys", b_.Indexed({PartKeyAt(0, 0), PartKeyAt(10, kRaisesEvent), PartKeyAt(20, 0), PartKeyAt(30, 0)})},
         {"short", b_.Indexed({Cue(0, 1, "alone")})}});
    tree_ = Open(b_.File(root));
    layout_ = NewLayout(2);
    SetRef(layout_ + offsetof(AnimatedLayout, cue_keys), "cues");
    SetRef(layout_ + offsetof(AnimatedLayout, order_keys), "orders");
    // The cursors stand at key 0, so these are the frames of key 1, the first that a forward step
    // compares the time with.
    Poke<int32_t>(layout_ + offsetof(AnimatedLayout, cue_next_frame), 10);
    Poke<int32_t>(layout_ + offsetof(AnimatedLayout, order_next_frame), 15);
    part_ = Part(layout_, 1);
    Poke<uint32_t>(part_ + offsetof(LayoutPart, kind), 5);
    Poke<uint32_t>(part_, String("arm"));
    SetRef(part_ + offsetof(LayoutPart, keys), "keys");
    // Slot 0 gets key 0 and slot 1 gets key 1. Stepping then changes which slot is current, so
    // tests look it up through current_key.
    for (uint32_t slot = 0; slot < 2; ++slot) Load(slot, slot);
  }

  Bytes Cue(int64_t frame, int64_t kind, const std::string& name) {
    return b_.Keyed({{"f", Int(frame)}, {"k", Int(kind)}, {"cue", b_.Keyed({{"name", StringRef(b_.AddString(name))}})}});
  }
  Bytes Order(int64_t frame, int64_t first) { return b_.Keyed({{"f", Int(frame)}, {"order", b_.Indexed({Int(first)})}}); }
  Bytes PartKeyAt(float frame, uint32_t flags) {
    return b_.Keyed({{"f", Float(frame)}, {"m", Int(2)},
                     {"p", b_.Keyed({{"fl", Int(flags)}, {"ev", StringRef(b_.AddString("bang"))}})}});
  }
  void SetRef(uint32_t at, const std::string& key) {
    const uint32_t ref = Find(Root(tree_), key);
    std::memcpy(base() + at, base() + ref, 8);
  }
  void Load(uint32_t slot, uint32_t index) {
    PackedNode keys;
    std::memcpy(&keys, base() + part_ + offsetof(LayoutPart, keys), 8);
    Call(sym::ReadPartKey, part_, part_ + kKeys + slot * sizeof(PartKey), ByValue<PackedNode>{keys}, index);
  }
  void Step(bool forward, float t) {
    Poke<float>(layout_ + offsetof(AnimatedLayout, key_time), t);
    Call(forward ? sym::StepKeysForward : sym::StepKeysBackward, layout_);
  }
  uint32_t Word(uint32_t offset) { return Peek<uint32_t>(layout_ + offset); }
  // The first word of a loaded key is its index in the track, which is not the same as the number
  // of the slot it sits in.
  uint32_t CurrentIndex() {
    return Peek<uint32_t>(part_ + kKeys + Peek<uint32_t>(part_ + offsetof(LayoutPart, current_key)) * sizeof(PartKey));
  }
  std::vector<Event> Events() {
    std::vector<Event> out;
    const uint32_t queue = layout_ + offsetof(AnimatedLayout, events);
    // The queue's begin and end pointers are at 12 and 16. An entry takes 12 bytes: a zero word,
    // the name of the source and the text of the event.
    for (uint32_t at = Peek<uint32_t>(queue + 12); at < Peek<uint32_t>(queue + 16); at += 12) {
      EXPECT_EQ(Peek<uint32_t>(at), 0u);
      out.push_back({ReadCString(Peek<uint32_t>(at + 4)), ReadCString(Peek<uint32_t>(at + 8))});
    }
    return out;
  }

  TreeBuilder b_;
  uint32_t tree_ = 0, layout_ = 0, part_ = 0;
};

TEST_F(KeyTracksTest, ForwardPassesOntoKeysTheTimeHasReached) {
  Step(true, 9.5f);
  EXPECT_EQ(Word(offsetof(AnimatedLayout, cue_cursor)), 0u);
  EXPECT_EQ(CurrentIndex(), 0u);
  EXPECT_EQ(Peek<uint8_t>(part_ + offsetof(LayoutPart, key_changed)), 0);

  Step(true, 10);  // exactly on the next key
  EXPECT_EQ(Word(offsetof(AnimatedLayout, cue_cursor)), 1u);
  EXPECT_EQ(CurrentIndex(), 1u);
  EXPECT_EQ(Peek<uint8_t>(part_ + offsetof(LayoutPart, key_changed)), 1) << "changed, though no image";
  EXPECT_EQ(Events(), (std::vector<Event>{{"arm", "bang"}}));

  // A long step passes every key up to the last pair.
  Step(true, 100);
  // Four cue keys make 2 and 3 the last pair, so the cursor stops at 2 and the cue "end" is not
  // queued. The order track has three keys and stops at 1.
  EXPECT_EQ(Word(offsetof(AnimatedLayout, cue_cursor)), 2u);
  EXPECT_EQ(Word(offsetof(AnimatedLayout, cue_frame)), 20u);
  EXPECT_EQ(Word(offsetof(AnimatedLayout, cue_next_frame)), 30u);
  EXPECT_EQ(Word(offsetof(AnimatedLayout, order_cursor)), 1u);
  EXPECT_EQ(Word(offsetof(AnimatedLayout, order_next_frame)), 40u);
  EXPECT_EQ(CurrentIndex(), 2u);
  EXPECT_EQ(Peek<float>(part_ + kKeys + (1 - Peek<uint32_t>(part_ + offsetof(LayoutPart, current_key))) * sizeof(PartKey) + 4), 30)
      << "the last key is only ever the next";
  EXPECT_EQ(Events().size(), 1u) << "an empty cue queues nothing";
  // The table must follow the cursor: order key 1, at frame 15, was built with 6 as its first
  // entry.
  const uint32_t order = Word(offsetof(AnimatedLayout, order_table) + 4);
  EXPECT_EQ(Call<int64_t>(sym::PackedTree_GetInt, Child(Ref(tree_, order), 0)), 6);
}

TEST_F(KeyTracksTest, BackwardLeavesKeysThatLieAfterTheTime) {
  Step(true, 100);
  Step(false, 20);  // on the current key: nothing moves
  EXPECT_EQ(Word(offsetof(AnimatedLayout, cue_cursor)), 2u);
  EXPECT_EQ(CurrentIndex(), 2u);

  // Walking down from key 2, the cue track crosses key 1, which has no cue, and lands on key 0,
  // the latest that is not after 5.
  Step(false, 5);
  EXPECT_EQ(Word(offsetof(AnimatedLayout, cue_cursor)), 0u);
  EXPECT_EQ(Word(offsetof(AnimatedLayout, order_cursor)), 0u);
  EXPECT_EQ(CurrentIndex(), 0u);
  // The cue first, then the part's key 1 on the way back down.
  const std::vector<Event> events = Events();
  ASSERT_GE(events.size(), 2u);
  // The forward step has already queued "bang" once, so the end of the list is read. A cue reached
  // backward has "cue<" as its source; a seek uses "cue=".
  EXPECT_EQ(events[events.size() - 2], (Event{"cue<", "start"}));
  EXPECT_EQ(events[events.size() - 1], (Event{"arm", "bang"}));

  // Before the first key nothing goes below it.
  Step(false, -50);
  EXPECT_EQ(Word(offsetof(AnimatedLayout, cue_cursor)), 0u);
  EXPECT_EQ(CurrentIndex(), 0u);
}

TEST_F(KeyTracksTest, TracksOfFewerThanTwoKeysAreLeftAlone) {
  // A single key makes no pair. The 10 from the fixture has to survive both steps, as there is no
  // key 1 to take a next frame from.
  SetRef(layout_ + offsetof(AnimatedLayout, cue_keys), "short");
  Step(true, 100);
  Step(false, -100);
  EXPECT_EQ(Word(offsetof(AnimatedLayout, cue_cursor)), 0u);
  EXPECT_EQ(Word(offsetof(AnimatedLayout, cue_next_frame)), 10u);
  EXPECT_EQ(aborts_, 0);

  // An event queued by a part keeps the events before it.
  Call(sym::AnimatedLayout_QueuePartEvent, layout_, 0u, String("zero"));
  Call(sym::AnimatedLayout_QueuePartEvent, layout_, 1u, String("one"));
  const std::vector<Event> events = Events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 1], (Event{"arm", "one"}));
  EXPECT_EQ(events[events.size() - 2].second, "zero");
}

TEST_F(KeyTracksTest, ASeekFindsEveryKeyAfresh) {
  struct Case {
    const char* name;
    float t;
    uint32_t cue, order, part;
    std::vector<Event> events;
  };
  // The cursors start at 2 and 1 to tell a kept position from a found one. Time 12 lies in the cue
  // pair 10 to 20 and the order pair 0 to 15, giving 1 and 0. Time 100 lies in no pair, so both
  // tracks stay put while the part falls back to its first pair. NaN fails every ordered
  // comparison and ends the same way.
  const Case cases[] = {
      {"on a key", 10, 1, 0, 1, {{"arm", "bang"}}},
      {"between keys: the earlier", 12, 1, 0, 1, {{"arm", "bang"}}},
      {"on the last key: it stays the next", 30, 2, 1, 2, {}},
      {"the current cue is queued again", 0, 0, 0, 0, {{"cue=", "start"}}},
      {"before the first key: the first", -5, 0, 0, 0, {{"cue=", "start"}}},
      {"after every key: the tracks keep theirs", 100, 2, 1, 0, {}},
      {"an unordered time likewise", kNaN, 2, 1, 0, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Poke<uint32_t>(layout_ + offsetof(AnimatedLayout, cue_cursor), 2);
    Poke<uint32_t>(layout_ + offsetof(AnimatedLayout, order_cursor), 1);
    const uint32_t queue = layout_ + offsetof(AnimatedLayout, events);
    // Setting the end to the beginning empties the queue, so test.events lists what this seek
    // alone adds.
    Poke<uint32_t>(queue + 16, Peek<uint32_t>(queue + 12));
    // Starts on slot 1 so that the seek is seen to put the current key into slot 0 and the next
    // one into slot 1.
    Poke<uint32_t>(part_ + offsetof(LayoutPart, current_key), 1);
    Poke<float>(layout_ + offsetof(AnimatedLayout, key_time), test.t);
    Call(sym::SeekKeys, layout_);
    EXPECT_EQ(Word(offsetof(AnimatedLayout, cue_cursor)), test.cue);
    EXPECT_EQ(Word(offsetof(AnimatedLayout, order_cursor)), test.order);
    EXPECT_EQ(Peek<uint32_t>(part_ + offsetof(LayoutPart, current_key)), 0u);
    EXPECT_EQ(CurrentIndex(), test.part);
    EXPECT_EQ(Peek<uint32_t>(part_ + kKeys + sizeof(PartKey)), test.part + 1) << "the next key";
    EXPECT_EQ(Peek<uint8_t>(part_ + offsetof(LayoutPart, key_changed)), 1);
    EXPECT_EQ(Events(), test.events);
  }
}

}  // namespace
}  // namespace orvane::main_image
