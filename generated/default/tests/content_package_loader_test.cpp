/*
 * Drives the content package loader step by step against a simulated content store and checks its
 * results, states and clean-up. A loader gets a kind, which selects the display name to search
 * for, and an optional root name, which decides whether the package stays mounted. Each update
 * call advances its state routine until it is idle and a result can be read. Tests set the store's
 * packages and answers beforehand, then look at the call log, the mounted state and the open
 * handles.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/services/content_package_loader.h"
#include "generated/default/tests/content_store_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

// Holds one loader at a time in loader_. NewLoader overwrites that pointer without releasing
// anything, so a test calls Destroy before it makes the next one.
class ContentPackageLoaderTest : public ContentStoreTest {
 protected:
  ContentPackageLoaderTest() {
    SeedTable(sym::ContentPackageLoader_vtable, {Addr(sym::ContentPackageLoader_DeletingDestructor)});
    // The name table is indexed by kind in steps of four bytes: kind 0 finds "Extra Stages" and
    // kind 1 "Extra Ships".
    Poke<uint32_t>(Addr(sym::ContentPackageLoader_DisplayNames), WideText(u"Extra Stages"));
    Poke<uint32_t>(Addr(sym::ContentPackageLoader_DisplayNames) + 4, WideText(u"Extra Ships"));
  }

  uint32_t WideText(const std::u16string& text) {
    // Two bytes per unit and two more for the terminator, so the eleven characters of "Extra
    // Ships" take 24 bytes.
    const uint32_t at = Alloc(2 * uint32_t(text.size()) + 2);
    for (size_t i = 0; i < text.size(); ++i) Poke<uint16_t>(at + 2 * uint32_t(i), text[i]);
    return at;
  }
  gp<ContentPackageLoader> NewLoader(uint32_t kind, uint32_t root_name) {
    loader_ = gp<ContentPackageLoader>(HeapAlloc(sizeof(ContentPackageLoader)));
    Call(sym::ContentPackageLoader_ContentPackageLoader, loader_, kind, root_name);
    return loader_;
  }
  void Step() { Call(sym::ContentPackageLoader_Update, loader_); }
  bool Idle() { return Call<uint32_t>(sym::ContentPackageLoader_IsIdle, loader_) == 1; }
  // Steps until the loader is idle, at most 100 times, so a loader that gets stuck fails the test
  // and doesn't hang it.
  uint32_t Run() {
    for (int i = 0; i < 100 && !Idle(); ++i) Step();
    EXPECT_TRUE(Idle());
    return Call<uint32_t>(sym::ContentPackageLoader_GetResult, loader_);
  }
  uint32_t State() { return loader_->state_routine; }
  uint8_t CheckDevice() { return Call<uint8_t>(sym::ContentPackageLoader_CheckDevice, loader_); }
  // Runs the destructor and frees the block. loader_ keeps the old address, so its fields must not
  // be read afterwards.
  void Destroy() { Call(sym::ContentPackageLoader_DeletingDestructor, loader_, kDeleteObject); }

  gp<ContentPackageLoader> loader_;
};

TEST_F(ContentPackageLoaderTest, ALoaderThatCannotSearchIsIdleAtOnceWithoutASystemCall) {
  struct Case {
    uint32_t user, kind, result;
  };
  // The first two cases have a kind with a name but no usable user, the last two a valid user and
  // a kind outside 0 and 1.
  for (const Case& k : {Case{4, 0, kContentPackageNoUser}, Case{0xFFFFFFFF, 1, kContentPackageNoUser},
                        Case{0, 2, kContentKindUnknown}, Case{0, 0xFFFFFFFF, kContentKindUnknown}}) {
    // Must come before construction, where the loader already decides whether it can search.
    SetUser(k.user);
    NewLoader(k.kind, 0);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(State(), Addr(sym::ContentPackageLoader_IdleState));
    EXPECT_EQ(loader_->result.get(), k.result);
    EXPECT_EQ(loader_->open_when_found.get(), 0u);
    EXPECT_EQ(CheckDevice(), 0);
    Destroy();
  }
  // The log collects calls over all four loaders, their device checks and destruction included.
  EXPECT_TRUE(log_.empty());
}

TEST_F(ContentPackageLoaderTest, ConstructionTakesTheKindsNameAndTheRoot) {
  // A root name given by the caller means that the package stays open for use, so close_after_open
  // is 0.
  NewLoader(1, String("extra"));
  EXPECT_EQ(loader_->group.task.vtable.get(), Addr(sym::ContentPackageLoader_vtable));
  EXPECT_EQ(ReadWideString(loader_.address() + offsetof(ContentPackageLoader, display_name)), u"Extra Ships");
  EXPECT_EQ(ReadString(loader_.address() + offsetof(ContentPackageLoader, root_name)), "extra");
  EXPECT_EQ(loader_->close_after_open.get(), 0u);
  EXPECT_EQ(loader_->open_when_found.get(), 1u);
  EXPECT_EQ(loader_->handle.get(), 0xFFFFFFFFu);
  EXPECT_EQ(State(), Addr(sym::ContentPackageLoader_CreateEnumeratorState));
  EXPECT_FALSE(Idle());
  Destroy();

  // Without a root name the loader makes up one of eight characters and closes the package again
  // after opening it.
  NewLoader(0, 0);
  EXPECT_EQ(ReadWideString(loader_.address() + offsetof(ContentPackageLoader, display_name)), u"Extra Stages");
  EXPECT_EQ(ReadString(loader_.address() + offsetof(ContentPackageLoader, root_name)).size(), 8u);
  EXPECT_EQ(loader_->close_after_open.get(), 1u);
  Destroy();
}

TEST_F(ContentPackageLoaderTest, SearchOutcomes) {
  struct Case {
    std::vector<std::u16string> names;
    uint32_t end;
    uint32_t create_answer;
    std::vector<uint32_t> outcomes;
    uint32_t result;
  };
  // The first three rows show that no match means missing, even if the enumeration ends in an
  // error, and that names are compared with case. A create call can fail at once, through its
  // answer, or later, through an outcome after a pending answer. The last row finds its package in
  // second place.
  const Case cases[] = {
      {{u"Other"}, kCallSucceeded, kCallPending, {}, kContentPackageMissing},
      {{u"Other"}, kEnumerationFailed, kCallPending, {}, kContentPackageMissing},
      {{u"extra ships"}, kCallSucceeded, kCallPending, {}, kContentPackageMissing},
      {{}, 1223, kCallPending, {}, kContentPackageCallFailed},
      {{u"Extra Ships"}, kCallSucceeded, kPackageCorrupt, {}, kContentPackageUnopenable},
      {{u"Extra Ships"}, kCallSucceeded, 87, {}, kContentPackageCallFailed},
      {{u"Extra Ships"}, kCallSucceeded, kCallPending, {1392}, kContentPackageUnopenable},
      {{u"Other", u"Extra Ships"}, kCallSucceeded, kCallPending, {}, kContentPackageFound},
  };
  for (const Case& k : cases) {
    // The store outlives each loader, so packages, answers and the close flag are set again for
    // every row.
    packages_.clear();
    for (const std::u16string& name : k.names) AddPackage("F", name);
    enumeration_end_ = k.end;
    create_answer_ = k.create_answer;
    create_outcomes_ = k.outcomes;
    waited_for_close_ = false;
    NewLoader(1, String("extra"));
    EXPECT_EQ(Run(), k.result);
    // Picks out the row whose open call starts and then fails. Here the loader must also wait for
    // a close and clear its open mark.
    if (k.outcomes == std::vector<uint32_t>{1392}) {
      EXPECT_TRUE(waited_for_close_) << "a failed open closes what it started";
      EXPECT_EQ(loader_->package_open.get(), 0u);
    }
    Destroy();
    EXPECT_TRUE(NoOpenHandles());
  }
}

TEST_F(ContentPackageLoaderTest, TheFirstPackageOfTheNameIsMountedUnderTheGivenRootAndItsDeviceWatched) {
  AddPackage("FIRST", u"Extra Ships");
  AddPackage("SECOND", u"Extra Ships");
  NewLoader(1, String("extra"));
  EXPECT_EQ(Run(), kContentPackageFound);
  // One enumeration call is enough: the search ends at the first match and never asks for the
  // second package.
  EXPECT_EQ(CallCount("XEnumerate"), 1u);
  EXPECT_EQ(std::string(gp<ContentData>(loader_->enum_buffer)->file_name), "FIRST");
  EXPECT_EQ(roots_, std::vector<std::string>{"extra"});
  EXPECT_EQ(State(), Addr(sym::ContentPackageLoader_WatchDeviceState));
  EXPECT_TRUE(package_mounted_);

  Step();
  EXPECT_EQ(CheckDevice(), 0);
  // From here on the simulated system reports the device as gone; the step before this still saw
  // it present.
  device_data_result_ = 1167;
  Step();
  EXPECT_EQ(loader_->device_lost, 1);
  // The count is taken before the answer goes back to success. Without the latch in device_lost,
  // the next step would ask again and the device would seem to have returned.
  const size_t asked = CallCount("XContentGetDeviceData");
  device_data_result_ = kCallSucceeded;
  EXPECT_EQ(CheckDevice(), 1) << "a lost device stays lost";
  Step();
  EXPECT_EQ(CallCount("XContentGetDeviceData"), asked) << "and the system is not asked again";
  EXPECT_TRUE(package_mounted_) << "the package stays mounted until the owner closes it";

  Destroy();
  EXPECT_TRUE(waited_for_close_);
  EXPECT_FALSE(package_mounted_);
  EXPECT_TRUE(NoOpenHandles());
}

TEST_F(ContentPackageLoaderTest, WithTheDefaultRootThePackageIsClosedAtOnceAndItsDeviceNeverLost) {
  AddPackage("FIRST", u"Extra Stages");
  // Set from the start, so that a single device query would mark the device as lost. The loader
  // has closed its package and must not ask.
  device_data_result_ = 1167;
  NewLoader(0, 0);
  EXPECT_EQ(Run(), kContentPackageFound);
  EXPECT_FALSE(package_mounted_);
  EXPECT_TRUE(waited_for_close_);
  // Two entries are recorded, the opening and the closing, and both must carry the made-up root
  // name.
  EXPECT_EQ(roots_[0], roots_[1]) << "closed under the root it was opened under";
  Step();
  EXPECT_EQ(CheckDevice(), 0);
  EXPECT_FALSE(Called("XContentGetDeviceData"));
  Destroy();
}

TEST_F(ContentPackageLoaderTest, TheDeviceCheckOfALoaderWithoutAFoundPackageReadsNothing) {
  AddPackage("FIRST", u"Extra Ships");
  NewLoader(1, String("extra"));
  Run();
  Call(sym::ContentPackageLoader_Close, loader_);
  // The precondition for the rest: the device to ask about comes from the enumeration buffer,
  // which the close has released.
  ASSERT_EQ(loader_->enum_buffer.get(), 0u);
  device_data_result_ = 1167;
  EXPECT_EQ(CheckDevice(), 0);
  EXPECT_FALSE(Called("XContentGetDeviceData"));
  Destroy();
}

TEST_F(ContentPackageLoaderTest, WithoutRoomForTheEnumerationBufferTheSearchFails) {
  AddPackage("FIRST", u"Extra Ships");
  NewLoader(1, String("extra"));
  {
    // Covers only the one step that allocates the buffer. The loader and its root name were
    // allocated before, so they aren't counted.
    xrt::testkit::FailingAllocator fail(1);
    Step();
  }
  EXPECT_TRUE(Idle());
  EXPECT_EQ(loader_->result.get(), kContentPackageCallFailed);
  EXPECT_EQ(CheckDevice(), 0);
  EXPECT_FALSE(Called("XEnumerate"));
  Destroy();
  // The search fails after it has begun, so any handle it had opened by then must be closed as
  // well.
  EXPECT_TRUE(NoOpenHandles());
}

TEST_F(ContentPackageLoaderTest, ReleaseClosesTheLoaderAndMarksItForDeletion) {
  AddPackage("FIRST", u"Extra Ships");
  NewLoader(1, String("extra"));
  Run();
  // Kept aside because the release frees the buffer, and its address is needed to check that.
  const uint32_t buffer = loader_->enum_buffer;
  Call(sym::ContentPackageLoader_Release, loader_);
  EXPECT_EQ(loader_->group.task.state.get(), kTaskFinished);
  EXPECT_FALSE(package_mounted_);
  EXPECT_FALSE(IsLiveBlock(buffer));
  EXPECT_EQ(loader_->result.get(), kContentPackageFound) << "the close keeps the result";
  // Empties the log of the first close, so that any call made by the second one stands out.
  log_.clear();
  Call(sym::ContentPackageLoader_Close, loader_);
  EXPECT_TRUE(log_.empty()) << "a second close finds nothing to release";
  Destroy();
}

TEST_F(ContentPackageLoaderTest, ALongRootNameIsReleasedWithTheLoader) {
  NewLoader(1, String("a root name long enough for the heap"));
  // A root name too long for the inline buffer lives in a heap block, with its address at offset 4
  // of the string. It must be read before Destroy frees the loader that holds it.
  const uint32_t text = Peek<uint32_t>(loader_.address() + offsetof(ContentPackageLoader, root_name) + 4);
  ASSERT_TRUE(IsLiveBlock(text));
  Destroy();
  EXPECT_FALSE(IsLiveBlock(text));
  EXPECT_FALSE(IsLiveBlock(loader_.address()));
}

}  // namespace
}  // namespace orvane::main_image
