/*
 * Runs ParallelList_Update on task lists laid out by hand in guest memory and checks which
 * children it calls, deletes and keeps. The fixture writes list and task fields at raw offsets, so
 * the tests pin the layout as well as the behaviour. Children are probes: calls to their slots are
 * recorded, and a handler set with OnSlot can change a task or the list in the middle of a pass.
 * Afterwards the tests compare the call log, the chain of next links and the tail link.
 */
#include "generated/default/engine/task_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xrt/testkit/guest_fixture.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAreArray;

class ParallelListTest : public xrt::testkit::GuestTest {
 protected:
  ParallelListTest() { BindImage(ThisImage(), ImageInfo()); }

  uint32_t NewList(bool finish_when_empty) {
    const uint32_t list = Alloc(sizeof(TaskList));
    Poke<uint8_t>(list + 14, finish_when_empty ? 1 : 0);
    Poke<uint32_t>(list + 20, list + 16);  // empty: tail link at head
    return list;
  }
  uint32_t NewChild(int32_t state) {
    const uint32_t task = NewProbe(3, sizeof(Task));
    Poke<int32_t>(task + 8, state);
    return task;
  }
  // The tail link at offset 20 holds the address of the word that must receive the next task. For
  // an empty list that word is the head at list + 16; later it is the last task's next word at
  // task + 4. The task must be stored before the tail moves, or it would be linked to itself.
  void Append(uint32_t list, uint32_t task) {
    Poke<uint32_t>(Peek<uint32_t>(list + 20), task);
    Poke<uint32_t>(list + 20, task + 4);
    // Children walks until it reads a zero link, so the new last task has to end the chain.
    Poke<uint32_t>(task + 4, 0);
  }
  std::vector<uint32_t> Children(uint32_t list) {
    std::vector<uint32_t> out;
    for (uint32_t t = Peek<uint32_t>(list + 16); t; t = Peek<uint32_t>(t + 4)) out.push_back(t);
    return out;
  }
  void Update(uint32_t list) {
    // The routine is called directly, so its first argument is placed in r3 by hand.
    ctx().r3 = list;
    ThisImage().RoutineOf(sym::ParallelList_Update)(ctx(), base());
  }
  // (child index, slot) of every call, in order.
  std::vector<std::pair<int, int>> CallLog(const std::vector<uint32_t>& children) {
    std::vector<std::pair<int, int>> log;
    for (const auto& call : calls()) {
      for (size_t i = 0; i < children.size(); ++i) {
        // Calls with a negative slot, or on an object outside the given children, are left out.
        if (call.slot >= 0 && call.r[0] == children[i]) log.emplace_back(int(i), call.slot);
      }
    }
    return log;
  }
};

TEST_F(ParallelListTest, EmptyListKeepsTailAtHeadAndFinishesWhenAsked) {
  for (bool finish : {false, true}) {
    const uint32_t list = NewList(finish);
    Update(list);
    EXPECT_EQ(Peek<uint32_t>(list + 16), 0u);
    EXPECT_EQ(Peek<uint32_t>(list + 20), list + 16);
    EXPECT_EQ(Peek<int32_t>(list + 8), finish ? kTaskFinished : kTaskRunning);
  }
}

// What a child does when it is updated.
enum class OnUpdate { kNothing, kFinish, kFinishSibling, kAppendNew };

struct PassCase {
  std::string name;
  std::vector<int32_t> states;
  // Matched to states by index. kFinishSibling acts on child i + 1, so it cannot stand on the last
  // child.
  std::vector<OnUpdate> behaviour;
  std::vector<std::pair<int, int>> calls;  // (child, slot); child 3 is an appended task
  std::vector<int> remaining;              // children left in the list, in order
};

class ParallelListPass : public ParallelListTest,
                         public ::testing::WithParamInterface<PassCase> {};

TEST_P(ParallelListPass, UpdatesDeletesAndRelinks) {
  const PassCase& p = GetParam();
  const uint32_t list = NewList(false);
  std::vector<uint32_t> children;
  for (int32_t state : p.states) {
    children.push_back(NewChild(state));
    Append(list, children.back());
  }
  // Created up front but not linked, so that a handler can append it while the pass is running.
  const uint32_t appended = NewChild(kTaskRunning);
  for (size_t i = 0; i < children.size(); ++i) {
    const uint32_t self = children[i];
    switch (p.behaviour[i]) {
      case OnUpdate::kNothing:
        break;
      case OnUpdate::kFinish:
        OnSlot(self, 1, [this, self](PPCContext&, uint8_t*) { Poke<int32_t>(self + 8, 2); });
        break;
      case OnUpdate::kFinishSibling:
        OnSlot(self, 1, [this, sibling = children[i + 1]](PPCContext&, uint8_t*) {
          Poke<int32_t>(sibling + 8, 2);
        });
        break;
      case OnUpdate::kAppendNew:
        OnSlot(self, 1, [this, list, appended](PPCContext&, uint8_t*) { Append(list, appended); });
        break;
    }
  }
  // Added after the handlers are set, so its log index equals the number of listed states: 2 in
  // the case that starts with two children.
  children.push_back(appended);

  Update(list);

  EXPECT_THAT(CallLog(children), ElementsAreArray(p.calls));
  for (const auto& call : calls()) {
    if (call.slot == 0) {
      EXPECT_EQ(call.r[1], 1u) << "deleting destructors get flags 1";
    }
  }
  std::vector<uint32_t> expected;
  for (int i : p.remaining) expected.push_back(children[static_cast<size_t>(i)]);
  EXPECT_THAT(Children(list), ElementsAreArray(expected));
  // With nothing left the tail link must point back at the head word; otherwise it points at the
  // next word of the last survivor.
  const uint32_t tail = expected.empty() ? list + 16 : expected.back() + 4;
  EXPECT_EQ(Peek<uint32_t>(list + 20), tail);
}

// In FinishedInOwnUpdateIsDeletedAtOnce child 1 sets its state to 2 during slot 1, and its slot 0
// call comes before child 2 is updated; children 0 and 2 stay linked. States 1 and 7 are both
// passed over without a call and kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParallelListPass,
    ::testing::Values(
        PassCase{"AllRunning", {0, 0, 0}, {OnUpdate::kNothing, OnUpdate::kNothing, OnUpdate::kNothing},
                 {{0, 1}, {1, 1}, {2, 1}}, {0, 1, 2}},
        PassCase{"FinishedInOwnUpdateIsDeletedAtOnce", {0, 0, 0},
                 {OnUpdate::kNothing, OnUpdate::kFinish, OnUpdate::kNothing},
                 {{0, 1}, {1, 1}, {1, 0}, {2, 1}}, {0, 2}},
        PassCase{"LastFinishedMovesTail", {0, 0}, {OnUpdate::kNothing, OnUpdate::kFinish},
                 {{0, 1}, {1, 1}, {1, 0}}, {0}},
        PassCase{"SuspendedIsSkippedAndKept", {0, 1, 7}, {OnUpdate::kNothing, OnUpdate::kNothing, OnUpdate::kNothing},
                 {{0, 1}}, {0, 1, 2}},
        PassCase{"FinishedBeforeItsTurnIsDeletedWithoutUpdate", {0, 0, 0},
                 {OnUpdate::kFinishSibling, OnUpdate::kNothing, OnUpdate::kNothing},
                 {{0, 1}, {1, 0}, {2, 1}}, {0, 2}},
        PassCase{"AlreadyFinishedIsDeleted", {2, 0}, {OnUpdate::kNothing, OnUpdate::kNothing},
                 {{0, 0}, {1, 1}}, {1}},
        PassCase{"TaskAppendedDuringPassIsVisited", {0, 0}, {OnUpdate::kNothing, OnUpdate::kAppendNew},
                 {{0, 1}, {1, 1}, {2, 1}}, {0, 1, 2}},
        PassCase{"AllFinishedLeavesEmptyList", {2, 2}, {OnUpdate::kNothing, OnUpdate::kNothing},
                 {{0, 0}, {1, 0}}, {}}),
    [](const auto& info) { return info.param.name; });

// The emptiness check has to follow the deletions: the list holds a child when the pass starts and
// must still be finished when that same pass ends.
TEST_F(ParallelListTest, ListThatEmptiesFinishesItself) {
  const uint32_t list = NewList(true);
  const uint32_t child = NewChild(kTaskRunning);
  Append(list, child);
  OnSlot(child, 1, [this, child](PPCContext&, uint8_t*) { Poke<int32_t>(child + 8, 2); });
  Update(list);
  EXPECT_EQ(Peek<uint32_t>(list + 16), 0u);
  EXPECT_EQ(Peek<int32_t>(list + 8), kTaskFinished);
}

TEST_F(ParallelListTest, IsReachedThroughTheDispatcherAtItsAddress) {
  EXPECT_EQ(ThisImage().Address(sym::ParallelList_Update), 0x82173C20u);
  EXPECT_EQ(xrt::runtime::ResolveIndirectFunction(0x82173C20),
            ThisImage().RoutineOf(sym::ParallelList_Update));
}

}  // namespace
}  // namespace orvane::main_image
