/*
 * Checks how a draw target manages its texture records: destroying one, drawing a task into one,
 * and releasing them all. The fixture lays the target out by offset, with the vector of records at
 * 0x1C8, the default surface at 0x1E0 and the cached texture at 0x1E8. The replaced D3D routines
 * add a line to events_, so a test compares the order of device calls as text. That text comes
 * from names_, so names must be set before the call under test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "generated/default/engine/task_list.h"
#include "generated/default/graphics/draw_target.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint32_t kDefaultSurface = 0x4000A000;

class TextureRecordsTest : public MainImageTest {
 protected:
  TextureRecordsTest() {
    device_ = Alloc(64);
    // The target comes from the heap, since its deleting destructor is expected to free it.
    dt_ = HeapAlloc(sizeof(DrawTarget));
    Poke<uint32_t>(dt_, 0);
    Poke<uint32_t>(dt_ + 8, device_);
    Poke<uint32_t>(dt_ + 0x1E0, kDefaultSurface);
    // The clear colour, which the replaced Clear expects to receive unchanged along with the depth
    // 1.0 stored below.
    Poke<uint32_t>(dt_ + 0x218, 0xFF102030);
    // The vector and its proxy point at each other: the first word of the vector holds the proxy,
    // and the proxy holds the vector's address. The destructor has to free this block as well.
    const uint32_t proxy = HeapAlloc(4);
    Poke<uint32_t>(proxy, dt_ + 0x1C8);
    Poke<uint32_t>(dt_ + 0x1C8, proxy);
    Poke<float>(Addr(sym::OneFloat), 1.0f);

    RegisterRoutine(ThisImage(), sym::D3DResource_Release, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("release " + Name(uint32_t(ctx.r3)));
      ctx.r3 = 0;
    });
    RegisterRoutine(ThisImage(), sym::D3DResource_IsSet, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r4), device_);
      // Answers yes for one chosen texture, so a test can have a texture bound on the device while
      // the target's cached word says otherwise.
      ctx.r3 = uint32_t(ctx.r3) == bound_elsewhere_ ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::D3DDevice_SetTexture, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), device_);
      EXPECT_EQ(ctx.r6, 0x80000000u);
      events_.push_back("set texture " + std::to_string(ctx.r4) + " " + Name(uint32_t(ctx.r5)));
    });
    RegisterRoutine(ThisImage(), sym::D3DDevice_GetRenderTarget, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(ctx.r4, 0u);
      events_.push_back("get target");
      // In Direct3D this call adds a reference to the surface it returns, which is why each query
      // in the expected events is matched by a release.
      ctx.r3 = current_target_;
    });
    RegisterRoutine(ThisImage(), sym::D3DDevice_SetRenderTarget, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), device_);
      EXPECT_EQ(ctx.r4, 0u);
      events_.push_back("set target " + Name(uint32_t(ctx.r5)));
    });
    RegisterRoutine(ThisImage(), sym::D3DDevice_Clear, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(ctx.r4, 0u);
      EXPECT_EQ(ctx.r5, 0u);
      EXPECT_EQ(ctx.r7, 0xFF102030u);
      EXPECT_EQ(ctx.f1, 1.0);
      events_.push_back("clear " + std::to_string(ctx.r6));
    });
  }

  // A record with its texture and surface, listed in the draw target.
  uint32_t Record(uint32_t texture, uint32_t surface) {
    const uint32_t record = HeapAlloc(20);
    Poke<uint32_t>(record + 8, texture);
    Poke<uint32_t>(record + 12, surface);
    names_[texture] = "texture" + std::to_string(names_.size());
    if (surface) names_[surface] = "surface" + std::to_string(names_.size());
    records_.push_back(record);
    // Every call writes the whole list into a new block of exactly the right size. With three
    // records the end lies 12 bytes after the start and equals the end of the capacity.
    const uint32_t storage = HeapAlloc(uint32_t(records_.size()) * 4);
    for (size_t i = 0; i < records_.size(); ++i) Poke<uint32_t>(storage + 4 * uint32_t(i), records_[i]);
    Poke<uint32_t>(dt_ + 0x1D4, storage);
    Poke<uint32_t>(dt_ + 0x1D8, storage + 4 * uint32_t(records_.size()));
    Poke<uint32_t>(dt_ + 0x1DC, storage + 4 * uint32_t(records_.size()));
    return record;
  }
  std::string Name(uint32_t resource) {
    // These two checks come before the map, so a record made with texture 0 is still reported as
    // "none".
    if (resource == kDefaultSurface) return "default";
    if (resource == 0) return "none";
    return names_.count(resource) ? names_[resource] : "other";
  }
  std::vector<uint32_t> Listed() { return VectorWords(dt_ + 0x1C8); }

  uint32_t device_ = 0, dt_ = 0, bound_elsewhere_ = 0, current_target_ = 0;
  std::map<uint32_t, std::string> names_;
  std::vector<uint32_t> records_;
  std::vector<std::string> events_;
};

TEST_F(TextureRecordsTest, DestroyingARecordUnbindsItAndGivesItsSurfaceBack) {
  struct Case {
    std::string name;
    bool cached, bound, drawn_into;
    std::vector<std::string> events;
  };
  // When the record's surface is the current target, the default has to be set before the surface
  // goes. The surface is then released twice: once for the reference taken by the query and once
  // for the record's own. In the other rows the query returns an unnamed surface, logged as
  // "other".
  const std::vector<Case> cases = {
      {"idle", false, false, false, {"get target", "release other", "release texture0", "release surface1"}},
      {"cached", true, false, false,
       {"set texture 0 none", "get target", "release other", "release texture0", "release surface1"}},
      {"bound elsewhere", false, true, false,
       {"set texture 0 none", "get target", "release other", "release texture0", "release surface1"}},
      {"drawn into", false, false, true,
       {"get target", "set target default", "release surface1", "release texture0", "release surface1"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    records_.clear();
    names_.clear();
    events_.clear();
    const uint32_t keep = Record(0x40001000, 0);
    const uint32_t record = Record(0x40002000, 0x40003000);
    names_[0x40001000] = "kept";
    names_[0x40002000] = "texture0";
    names_[0x40003000] = "surface1";
    const uint32_t last = Record(0x40004000, 0);
    names_[0x40004000] = "last";
    Poke<uint32_t>(dt_ + 0x1E8, k.cached ? 0x40002000 : 0x40001000);
    bound_elsewhere_ = k.bound ? 0x40002000 : 0;
    current_target_ = k.drawn_into ? 0x40003000 : 0x40005000;
    Call(sym::DrawTarget_DestroyTexture, dt_, record);
    EXPECT_THAT(events_, ::testing::ElementsAreArray(k.events));
    // The record sat between two others, and both must remain in their order.
    EXPECT_THAT(Listed(), ElementsAre(keep, last));
    // Unbinding empties the cached word even in the bound row, where it held the kept texture and
    // not the destroyed one.
    EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1E8), k.cached || k.bound ? 0u : 0x40001000u);
    EXPECT_FALSE(IsLiveBlock(record));
  }
}

TEST_F(TextureRecordsTest, ARecordThatIsNotListedIsLeftAlone) {
  Record(0x40001000, 0);
  // The fields of this record are never filled in, so the list must be searched by address before
  // anything is read from it. It is not freed either and stays with the caller.
  const uint32_t stranger = HeapAlloc(20);
  Call(sym::DrawTarget_DestroyTexture, dt_, stranger);
  EXPECT_THAT(events_, IsEmpty());
  EXPECT_TRUE(IsLiveBlock(stranger));
  EXPECT_EQ(Listed().size(), 1u);
}

TEST_F(TextureRecordsTest, DrawingATaskIntoATexture) {
  const uint32_t task = NewProbe(3, sizeof(Task));
  int32_t depth_seen = 0;
  OnSlot(task, 2, [&](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r4, 0u);
    // The depth is sampled inside the draw call, as it is raised from 4 to 5 for the draw only and
    // is back at 4 afterwards.
    depth_seen = Peek<int32_t>(Addr(sym::DrawDepth));
    events_.push_back("draw");
  });
  const uint32_t with_surface = Record(0x40001000, 0x40002000);
  names_[0x40002000] = "surface";
  const uint32_t without_surface = Record(0x40003000, 0);
  struct Case {
    std::string name;
    uint32_t record, clear;
    uint8_t hidden;
    uint32_t result;
    std::vector<std::string> events;
    uint32_t default_surface = kDefaultSurface;
  };
  // A hidden task still has its target set and cleared, and the call answers 1. A record without a
  // surface is turned down with 0 before any device call.
  const std::vector<Case> cases = {
      {"into the record", with_surface, 1, 0, 1, {"set target surface", "clear 63", "draw"}},
      {"no clear", with_surface, 0, 0, 1, {"set target surface", "draw"}},
      {"hidden", with_surface, 1, 1, 1, {"set target surface", "clear 63"}},
      {"back to the default", 0, 0, 0, 1, {"set target default", "draw"}},
      {"no surface", without_surface, 1, 0, 0, {}},
      // Only a record is checked for its surface: without one, the default
      // surface is bound whatever it holds.
      {"back to a default that is gone", 0, 0, 0, 1, {"set target none", "draw"}, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    events_.clear();
    Poke<uint32_t>(dt_ + 0x1E0, k.default_surface);
    Poke<int32_t>(Addr(sym::DrawDepth), 4);
    Poke<uint8_t>(task + 12, k.hidden);
    EXPECT_EQ(Call<uint32_t>(sym::DrawTarget_DrawTaskToTexture, dt_, task, k.record, k.clear), k.result);
    EXPECT_THAT(events_, ::testing::ElementsAreArray(k.events));
    // The sampled depth would be left over from an earlier row if no draw took place, so it is
    // compared only when one did.
    if (!k.hidden && k.result) {
      EXPECT_EQ(depth_seen, 5);
    }
    EXPECT_EQ(Peek<int32_t>(Addr(sym::DrawDepth)), 4);
  }
}

TEST_F(TextureRecordsTest, TheDestructorReleasesEveryTextureButNoSurface) {
  const uint32_t first = Record(0x40001000, 0x40002000);
  // A record with neither texture nor surface causes no release, but its block must be freed like
  // the other.
  const uint32_t second = Record(0, 0);
  // The addresses are fetched now, because the target's memory is gone after the call.
  const uint32_t storage = Peek<uint32_t>(dt_ + 0x1D4);
  const uint32_t proxy = Peek<uint32_t>(dt_ + 0x1C8);
  names_[0x40001000] = "texture";
  EXPECT_EQ(Call<uint32_t>(sym::DrawTarget_DeletingDestructor, dt_, uint32_t{1}), dt_);
  EXPECT_THAT(events_, ElementsAre("release texture", "release default"));
  for (uint32_t block : {first, second, storage, proxy, dt_}) EXPECT_FALSE(IsLiveBlock(block));
}

TEST_F(TextureRecordsTest, ReleasingAllTexturesEmptiesTheList) {
  Record(0x40001000, 0);
  names_[0x40001000] = "texture";
  Poke<uint32_t>(dt_ + 0x1E0, 0);
  Call(sym::DrawTarget_ReleaseAllTextures, dt_);
  EXPECT_THAT(events_, ElementsAre("release texture"));
  EXPECT_THAT(Listed(), IsEmpty());
  EXPECT_NE(Peek<uint32_t>(dt_ + 0x1D4), 0u) << "the storage stays";

  Call(sym::DrawTarget_Destructor, dt_);
  // The fixture left this word 0, so the destructor itself must have stored the table's address.
  EXPECT_EQ(Peek<uint32_t>(dt_), Addr(sym::DrawTarget_vtable));
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1D4), 0u);
  EXPECT_TRUE(IsLiveBlock(dt_)) << "the body does not free the object";
}

TEST_F(TextureRecordsTest, DeletingDestructorsOfTheSmallOwners) {
  const uint32_t lock = HeapAlloc(8);
  Poke<uint32_t>(lock + 4, 0x40001000);
  RegisterRoutine(ThisImage(), sym::D3DTexture_UnlockRect, [this](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r4, 0u);
    events_.push_back("unlock " + std::to_string(ctx.r3));
  });
  // With flag 0 the destructor unlocks but keeps the block, so the same object can be destroyed
  // again with flag 1. That is why two unlocks are expected.
  EXPECT_EQ(Call<uint32_t>(sym::TextureLock_DeletingDestructor, lock, uint32_t{0}), lock);
  EXPECT_EQ(Peek<uint32_t>(lock), Addr(sym::TextureLock_vtable));
  EXPECT_TRUE(IsLiveBlock(lock));
  Call(sym::TextureLock_DeletingDestructor, lock, uint32_t{1});
  EXPECT_FALSE(IsLiveBlock(lock));
  EXPECT_THAT(events_, ElementsAre("unlock " + std::to_string(0x40001000), "unlock " + std::to_string(0x40001000)));

  const uint32_t holder = HeapAlloc(12);
  const uint32_t owned = NewProbe(1, sizeof(Task));
  Poke<uint32_t>(holder + 8, owned);
  EXPECT_EQ(Call<uint32_t>(sym::OwnedObjectHolder_DeletingDestructor, holder, uint32_t{1}), holder);
  // The holder gets rid of the object at offset 8 through its first virtual slot, called once and
  // with no other slot used.
  EXPECT_EQ(SlotsCalledOn(owned), std::vector<int>{0});
  EXPECT_FALSE(IsLiveBlock(holder));
}

}  // namespace
}  // namespace orvane::main_image
