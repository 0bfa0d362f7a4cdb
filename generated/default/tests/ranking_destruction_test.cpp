#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/ranking_menu.h"
#include "generated/default/tests/ranking_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAreArray;

// The deleting destructors of the ranking screens, their menu and their
// work tasks: the chain from the class down to its base runs with every
// flag word, the children of the second list go before those of the
// first, and the storage is freed only when bit 0 is set.
class RankingDestructionTest : public RankingTest {
 protected:
  RankingDestructionTest() {
    GiveUserState(kNoUser);
    probe_table_ = Alloc(16);
    Poke<uint32_t>(probe_table_, NewRoutine([this](PPCContext& ctx, uint8_t*) {
      const uint32_t task = uint32_t(ctx.r3);
      events_.push_back("delete " + probes_[task] + " " + std::to_string(uint32_t(ctx.r4)));
      if (ctx.r4 & 1) heap().Free(task);
    }));
  }

  // A probe child linked into the object's first or second list.
  void GiveChild(uint32_t object, bool second, const std::string& name) {
    const uint32_t task = HeapAlloc(sizeof(Task));
    Poke<uint32_t>(task, probe_table_);
    probes_[task] = name;
    LinkAtTail(gp<TaskList>(object + (second ? offsetof(TaskGroup, parallel) : offsetof(TaskGroup, sequence))),
               gp<Task>(task));
  }

  uint32_t probe_table_ = 0;
  std::map<uint32_t, std::string> probes_;
};

TEST_F(RankingDestructionTest, EveryChainRunsAndFreesOnlyWithBitZero) {
  struct Case {
    const char* name;
    std::function<uint32_t()> make;
    CodeSymbol deleting;
    std::vector<std::string> tail;  // after the children, the chain's own end
    DataSymbol left_as;
  };
  const std::vector<Case> cases = {
      {"ranking list", [this] { return NewList(); }, sym::RankingList_DeletingDestructor, {}, sym::RankingList_vtable},
      {"local ranking screen", [this] { return NewLocalScreen(0, 1, -1); }, sym::LocalRankingScreen_DeletingDestructor,
       {}, sym::RankingList_vtable},
      {"online ranking screen", [this] { return NewOnlineScreen(3, 0, Alloc(4), 0); },
       sym::OnlineRankingScreen_DeletingDestructor, {}, sym::RankingList_vtable},
      {"ranking player menu",
       [this] {
         const uint32_t entry = Alloc(sizeof(ListItemRecord));
         MakeEmpty(gp<GuestString>(entry + offsetof(ListItemRecord, gamer_tag)));
         const uint32_t menu = HeapAlloc(sizeof(RankingPlayerMenu));
         Call(sym::RankingPlayerMenu_RankingPlayerMenu, menu, entry, 3);
         return menu;
       },
       sym::RankingPlayerMenu_DeletingDestructor, {}, sym::ContainerWidget_vtable},
      {"name fill task",
       [this] {
         const uint32_t task = HeapAlloc(sizeof(NameFillTask));
         Call(sym::NameFillTask_NameFillTask, task, Alloc(4));
         return task;
       },
       sym::NameFillTask_DeletingDestructor, {}, sym::Task_vtable},
      {"prompt task",
       [this] {
         const uint32_t task = HeapAlloc(sizeof(PromptTask));
         Call(sym::PromptTask_PromptTask, task, 5, 0u);
         return task;
       },
       sym::PromptTask_DeletingDestructor, {}, sym::Task_vtable},
  };
  for (const Case& test : cases) {
    for (const uint32_t flags : {0u, 1u, 2u}) {
      SCOPED_TRACE(std::string(test.name) + " with flags " + std::to_string(flags));
      const uint32_t object = test.make();
      GiveChild(object, false, "first");
      GiveChild(object, true, "second");
      events_.clear();
      EXPECT_EQ(Call<uint32_t>(test.deleting, object, flags), object);
      // The widgets' chains end in the widget body, whose double deletes
      // the children; the task groups delete theirs themselves.
      std::vector<std::string> got;
      for (const std::string& event : events_) {
        if (event == "widget destructor" || event.rfind("delete ", 0) == 0) got.push_back(event);
      }
      const bool widget = Addr(test.left_as) != Addr(sym::Task_vtable);
      std::vector<std::string> expected;
      if (widget) expected.push_back("widget destructor");
      expected.push_back("delete second 1");
      expected.push_back("delete first 1");
      EXPECT_THAT(got, ElementsAreArray(expected));
      EXPECT_EQ(IsLiveBlock(object), (flags & 1) == 0);
      if ((flags & 1) == 0) {
        EXPECT_EQ(Peek<uint32_t>(object), Addr(test.left_as)) << "the base's table, last";
        EXPECT_EQ(Peek<uint32_t>(object + offsetof(TaskGroup, sequence) + offsetof(TaskList, head)), 0u);
        EXPECT_EQ(Peek<uint32_t>(object + offsetof(TaskGroup, parallel) + offsetof(TaskList, head)), 0u);
      }
    }
  }
}

TEST_F(RankingDestructionTest, TheOnlineScreenGivesBackBothEntryLists) {
  const uint32_t screen = NewOnlineScreen(3, 0, Alloc(4), 0);
  GiveRecords(screen, {{1, 0x11}, {2, 0x22}});
  const uint32_t page = Peek<uint32_t>(screen + offsetof(OnlineRankingScreen, records) + 12);
  GuestContext c = Guest();
  const gp<GuestVector> own(screen + offsetof(OnlineRankingScreen, own_records));
  std::vector<uint8_t> record(sizeof(ListItemRecord), 0);
  AppendElement(c, kImageHeap, own, record);
  MakeEmpty(gp<GuestString>(own->first + offsetof(ListItemRecord, gamer_tag)));
  AssignText(c, gp<GuestString>(own->first + offsetof(ListItemRecord, gamer_tag)),
             String("a gamer tag longer than sixteen"));
  const uint32_t tag = Peek<uint32_t>(own->first + offsetof(ListItemRecord, gamer_tag) + offsetof(GuestString, buffer));
  const uint32_t own_first = own->first;
  ASSERT_TRUE(IsLiveBlock(tag));
  Call(sym::OnlineRankingScreen_DeletingDestructor, screen, 0u);
  EXPECT_FALSE(IsLiveBlock(page));
  EXPECT_FALSE(IsLiveBlock(own_first));
  EXPECT_FALSE(IsLiveBlock(tag)) << "every record's text is released";
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(OnlineRankingScreen, records) + 12), 0u);
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(OnlineRankingScreen, own_records) + 12), 0u);
}

TEST_F(RankingDestructionTest, TheMenuAndSettingsScreensFreeOnlyWithBitZero) {
  uint32_t table_at_base = 0;
  RegisterRoutine(ThisImage(), sym::CompositeWidget_Destructor, [&](PPCContext& ctx, uint8_t*) {
    events_.push_back("composite body");
    table_at_base = Peek<uint32_t>(uint32_t(ctx.r3));
  });
  struct Case {
    const char* name;
    CodeSymbol deleting;
    DataSymbol table;
    bool container;  // a settings screen on the menu container, else a menu screen
  };
  const std::vector<Case> cases = {
      {"menu screen A", sym::MenuScreenA_DeletingDestructor, sym::MenuScreenA_vtable, false},
      {"menu screen B", sym::MenuScreenB_DeletingDestructor, sym::MenuScreenB_vtable, false},
      {"menu screen C", sym::MenuScreenC_DeletingDestructor, sym::MenuScreenC_vtable, false},
      {"menu screen D", sym::MenuScreenD_DeletingDestructor, sym::MenuScreenD_vtable, false},
      {"menu screen E", sym::MenuScreenE_DeletingDestructor, sym::MenuScreenE_vtable, false},
      {"settings screen D", sym::Settings_MenuScreenD_Destructor, sym::Settings_MenuScreenD_vtable, true},
      {"save options", sym::Settings_MenuScreenI_Destructor, sym::Settings_MenuScreenI_vtable, true},
      {"sound levels", sym::Settings_MenuScreenJ_Destructor, sym::Settings_MenuScreenJ_vtable, true},
  };
  for (const Case& test : cases) {
    for (const uint32_t flags : {0u, 1u, 2u}) {
      SCOPED_TRACE(std::string(test.name) + " with flags " + std::to_string(flags));
      const uint32_t screen = test.container ? NewContainer({}) : HeapAlloc(200);
      events_.clear();
      table_at_base = 0;
      Call(test.deleting, screen, flags);
      if (test.container) {
        EXPECT_EQ(std::count(events_.begin(), events_.end(), "widget destructor"), 1);
      } else {
        EXPECT_THAT(events_, ElementsAreArray({"composite body"}));
        EXPECT_EQ(table_at_base, Addr(test.table)) << "the class's table while its base runs";
      }
      EXPECT_EQ(IsLiveBlock(screen), (flags & 1) == 0);
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
