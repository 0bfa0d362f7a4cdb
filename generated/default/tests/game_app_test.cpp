/*
 * Checks how the guest GameApp and the system objects build, step and tear down their task lists.
 * The fixture constructs one app on the guest heap, with probe tables that record which virtual
 * slots are called on an object. A system object allocates a proxy, which joins one of lists A to
 * C and passes the list's update on to the object. The app has to exist before a system object is
 * constructed. Tests then read the lists straight from guest memory by offset.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "generated/default/engine/game_app.h"
#include "generated/default/engine/system_object.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

constexpr uint32_t kListA = offsetof(GameApp, list_a);
constexpr uint32_t kListB = offsetof(GameApp, list_b);
constexpr uint32_t kListC = offsetof(GameApp, list_c);
constexpr uint32_t kListD = offsetof(GameApp, list_d);

class GameAppTest : public MainImageTest {
 protected:
  GameAppTest() {
    SeedTaskModel();
    // The proxy's table gets a destructor that really frees, so IsLiveBlock can tell whether the
    // app deleted it.
    SeedTable(sym::ApplicationProxy_vtable, {FreeingDestructor()});
    SeedSystemProxies();
    app_ = HeapAlloc(sizeof(GameApp));
    Call(sym::GameApp_GameApp, app_);
  }
  // Follows the links from the head at list + 16 through the next word at + 4 of each task until
  // it meets 0, so the result is in list order.
  std::vector<uint32_t> Children(uint32_t list) {
    std::vector<uint32_t> out;
    for (uint32_t t = Peek<uint32_t>(list + 16); t; t = Peek<uint32_t>(t + 4)) out.push_back(t);
    return out;
  }
  // A singleton base with a probe table: slot 1 is its step.
  uint32_t NewBase() { return NewProbe(2, 16); }

  uint32_t app_ = 0;
};

TEST_F(GameAppTest, ConstructsFourEmptyListsAndItsProxy) {
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::GameAppPointer)), app_);
  EXPECT_EQ(Peek<uint32_t>(app_ + 4), 1u);
  EXPECT_EQ(Peek<uint32_t>(app_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(app_ + 152), 0u);
  for (uint32_t list : {kListA, kListB, kListC, kListD}) {
    const uint32_t at = app_ + list;
    EXPECT_EQ(Peek<uint32_t>(at), Addr(sym::ParallelList_vtable));
    // The tail word holds the address of the link to fill next. In an empty list that is the head
    // itself, at + 16.
    EXPECT_EQ(Peek<uint32_t>(at + 20), at + 16);
    // Lists A to C have the bytes at 13 and 15 set, list D has them clear, and the byte at 14 is 0
    // in all four.
    const uint8_t system = list == kListD ? 0 : 1;
    EXPECT_EQ(Peek<uint8_t>(at + 13), system);
    EXPECT_EQ(Peek<uint8_t>(at + 15), system);
    EXPECT_EQ(Peek<uint8_t>(at + 14), 0);
  }
  const uint32_t proxy = Peek<uint32_t>(app_ + 144);
  EXPECT_EQ(Peek<uint32_t>(proxy), Addr(sym::ApplicationProxy_vtable));
  EXPECT_EQ(Peek<uint32_t>(proxy + 16), app_);
}

TEST_F(GameAppTest, DestroyedAppEmptiesItsListsDeletesItsProxyAndKeepsTheWord) {
  const uint32_t task = NewProbe(3, 16);
  Call(sym::GameApp_AppendToListD, task);
  const uint32_t proxy = Peek<uint32_t>(app_ + 144);
  Call(sym::GameApp_Destructor, app_);
  // Slot 0 is the destructor, so the list deletes its remaining task once and makes no other
  // virtual call on it.
  EXPECT_THAT(SlotsCalledOn(task), ElementsAre(0));
  EXPECT_FALSE(IsLiveBlock(proxy));
  EXPECT_EQ(Peek<uint32_t>(app_ + kListD + 16), 0u);
  // The global word still holds the app's address after destruction; the destructor does not clear
  // it.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::GameAppPointer)), app_);
}

TEST_F(GameAppTest, ProxyThatCannotBeAllocatedIsZero) {
  // The app's own block is taken before the allocator starts to fail, so the failure falls on the
  // proxy.
  const uint32_t other = HeapAlloc(sizeof(GameApp));
  {
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::GameApp_GameApp, other);
  }
  EXPECT_EQ(Peek<uint32_t>(other + 144), 0u);
  // The destructor has to cope with a proxy word of 0.
  Call(sym::GameApp_Destructor, other);
}

TEST_F(GameAppTest, ListDAppendsAtItsTailAndUpdatesOnlyWhileRunning) {
  const uint32_t first = NewProbe(3, 16);
  const uint32_t second = NewProbe(3, 16);
  Call(sym::GameApp_AppendToListD, first);
  Call(sym::GameApp_AppendToListD, second);
  EXPECT_THAT(Children(app_ + kListD), ElementsAre(first, second));
  // The state word of the list itself, at + 8, decides whether its children are updated; the
  // children's own states are not touched here.
  Poke<int32_t>(app_ + kListD + 8, kTaskSuspended);
  Call(sym::GameApp_UpdateListD, app_);
  EXPECT_TRUE(SlotsCalledOn(first).empty());
  Poke<int32_t>(app_ + kListD + 8, kTaskRunning);
  Call(sym::GameApp_UpdateListD, app_);
  EXPECT_THAT(SlotsCalledOn(first), ElementsAre(1));
  EXPECT_THAT(SlotsCalledOn(second), ElementsAre(1));
}

// One kind of system object: its constructor, the offset of its list within the app, and the
// tables that the object and its proxy must end up with.
struct KindCase {
  CodeSymbol constructor;
  uint32_t list;
  DataSymbol base_vtable;
  DataSymbol proxy_vtable;
};

class SystemObjectKinds : public GameAppTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(SystemObjectKinds, RegisterAProxyInTheirList) {
  const KindCase& p = GetParam();
  const uint32_t base = Alloc(12);
  // This constructor takes an enabled word as well, while the other two take the object alone. All
  // three must leave the byte at + 8 set to 1.
  if (p.constructor.index == sym::SystemObject_SystemObject.index) {
    Call(p.constructor, base, uint32_t{1});
  } else {
    Call(p.constructor, base);
  }
  const uint32_t proxy = Peek<uint32_t>(base + 4);
  EXPECT_EQ(Peek<uint32_t>(base), Addr(p.base_vtable));
  EXPECT_EQ(Peek<uint8_t>(base + 8), 1);
  EXPECT_EQ(Peek<uint32_t>(proxy), Addr(p.proxy_vtable));
  EXPECT_EQ(Peek<uint32_t>(proxy + 16), base);
  EXPECT_THAT(Children(app_ + p.list), ElementsAre(proxy));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemObjectKinds,
    ::testing::Values(KindCase{sym::SystemObject_SystemObject, kListA, sym::SystemObjectA_vtable, sym::SystemProxyA_vtable},
                      KindCase{sym::SystemObject_SystemObjectB, kListB, sym::SystemObjectB_vtable, sym::SystemProxyB_vtable},
                      KindCase{sym::SystemObject_RegisterSecondProxy, kListC, sym::SystemObjectC_vtable,
                               sym::SystemProxyC_vtable}));

TEST_F(GameAppTest, DisabledBaseIsNotSteppedUntilEnabled) {
  const uint32_t base = NewBase();
  // Constructing the object overwrites its first word, so the probe table is read beforehand and
  // put back afterwards.
  const uint32_t table = ProbeTable(base);
  GuestContext c = Guest();
  ConstructSystemObject(c, gp<SystemObject>(base), SystemKind::kA, 0);
  Poke<uint32_t>(base, table);  // the singleton's own table over the base's
  Call(sym::ParallelList_Update, app_ + kListA);
  EXPECT_TRUE(SlotsCalledOn(base).empty());
  Call(sym::SystemObject_Enable, base);
  Call(sym::ParallelList_Update, app_ + kListA);
  EXPECT_THAT(SlotsCalledOn(base), ElementsAre(1));
}

TEST_F(GameAppTest, SingletonsOfOneKindStepInConstructionOrder) {
  const uint32_t first = NewBase();
  const uint32_t second = NewBase();
  GuestContext c = Guest();
  for (uint32_t base : {first, second}) {
    const uint32_t table = ProbeTable(base);
    ConstructSystemObject(c, gp<SystemObject>(base), SystemKind::kC, 1);
    Poke<uint32_t>(base, table);
  }
  Call(sym::ParallelList_Update, app_ + kListC);
  std::vector<uint32_t> order;
  // Keeps the slot 1 calls, the steps, and takes the object from the first argument, which gives
  // the order across both objects.
  for (const auto& call : calls()) {
    if (call.slot == 1) order.push_back(uint32_t(call.r[0]));
  }
  EXPECT_THAT(order, ElementsAre(first, second));
}

TEST_F(GameAppTest, DestroyedBaseLeavesItsListWithTheTailFixed) {
  const uint32_t first = Alloc(12);
  const uint32_t last = Alloc(12);
  Call(sym::SystemObject_SystemObjectB, first);
  Call(sym::SystemObject_SystemObjectB, last);
  const uint32_t first_proxy = Peek<uint32_t>(first + 4);
  const uint32_t last_proxy = Peek<uint32_t>(last + 4);
  // The last object goes first, so the tail must move back to the first proxy's next word,
  // first_proxy + 4. Removing the first one too brings the tail back to the head's address.
  Call(sym::SystemObjectB_Destructor, last);
  EXPECT_THAT(Children(app_ + kListB), ElementsAre(first_proxy));
  EXPECT_EQ(Peek<uint32_t>(app_ + kListB + 20), first_proxy + 4);
  EXPECT_FALSE(IsLiveBlock(last_proxy));
  Call(sym::SystemObject_DeletingDestructorB, first, 0u);
  EXPECT_TRUE(Children(app_ + kListB).empty());
  EXPECT_EQ(Peek<uint32_t>(app_ + kListB + 20), app_ + kListB + 16);
}

// When the proxy cannot be allocated the object keeps 0 at + 4 and the list stays empty; its
// destructor must accept that state.
TEST_F(GameAppTest, BaseWithoutAProxyIsNeverRegistered) {
  const uint32_t base = Alloc(12);
  {
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::SystemObject_SystemObjectB, base);
  }
  EXPECT_EQ(Peek<uint32_t>(base + 4), 0u);
  EXPECT_TRUE(Children(app_ + kListB).empty());
  Call(sym::SystemObjectB_Destructor, base);
}

// The proxy finds its owner through the word at + 16, and the owner's word at + 8 goes from 5 to
// 4.
TEST_F(GameAppTest, DecrementOwnerLowersTheOwnersThirdWord) {
  const uint32_t owner = Alloc(12);
  Poke<uint32_t>(owner + 8, 5);
  const uint32_t proxy = Alloc(20);
  Poke<uint32_t>(proxy + 16, owner);
  Call(sym::SystemProxy_DecrementOwner, proxy);
  EXPECT_EQ(Peek<uint32_t>(owner + 8), 4u);
}

}  // namespace
}  // namespace orvane::main_image
