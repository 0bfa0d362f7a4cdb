// A screen's layout from its definition to its draw records: the library
// loads the definition and its resource sets, an item reads its block (an
// image part whose key tweens it along a curve and raises an event, a
// nested layout with an image of its own, an emitter), three frames run
// through the item's update, the item draws, and deleting the item and the
// library through their task entries gives back everything they took.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/engine/game_app.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/layouts/definition_library.h"
#include "generated/default/tests/layout_frame_test.h"

namespace orvane::main_image {
namespace {

using testing::Bytes;
using testing::Float;
using testing::Int;
using testing::StringRef;
using ::testing::ElementsAre;
using ::testing::Pair;

class LayoutChainTest : public LayoutFrameTest {
 protected:
  LayoutChainTest() {
    SeedDefinitionTexts();
    RegisterRoutine(ThisImage(), sym::LoadResourceSet,
                    [this](PPCContext& ctx, uint8_t*) { loaded_.push_back(uint32_t(ctx.r3)); });
    RegisterRoutine(ThisImage(), sym::ReleaseResourceSet,
                    [this](PPCContext& ctx, uint8_t*) { released_.push_back(uint32_t(ctx.r3)); });
    SeedTable(sym::FourPartObject_vtable, {Addr(sym::FourPartObject_DeletingDestructor), 0, 0, NewRoutine()});
    SeedTable(sym::NamedItem_vtable, {Addr(sym::NamedItem_Destructor)});
    SeedTable(sym::NamedItem_layoutVtable,
              {Addr(sym::NamedItem_LayoutDeletingDestructor), Addr(sym::AnimatedLayout_ForwardEvent)});
    SeedTable(sym::AnimatedLayout_vtable,
              {Addr(sym::AnimatedLayout_DeletingDestructor), Addr(sym::AnimatedLayout_ForwardEvent)});

    const uint32_t app = HeapAlloc(sizeof(GameApp));
    Poke<uint32_t>(Addr(sym::GameAppPointer), app);
    Poke<uint32_t>(app + offsetof(GameApp, frame_step), 1);

    // What the item's listener is told.
    const uint32_t table = HeapAlloc(8);
    Poke<uint32_t>(table + 4, NewRoutine([this](PPCContext& ctx, uint8_t*) {
      heard_.emplace_back(ReadCString(uint32_t(ctx.r4)), ReadCString(uint32_t(ctx.r5)));
    }));
    listener_ = HeapAlloc(4);
    Poke<uint32_t>(listener_, table);
  }

  // The image part's keys at frames 0 and 10, from x 0 to x 10 eased by the
  // curve; the first raises an event.
  std::vector<Bytes> ImageKeys(const std::string& event) {
    return {b_.KeyNode({.mode = 3, .event = event, .block = "button", .curve = 0}),
            b_.KeyNode({.frame = 10, .x = 10, .block = "button"})};
  }
  uint32_t ChainDefinition() {
    const Bytes main = b_.Block({{.name = "image", .keys = ImageKeys("start")},
                              {.name = "nest",
                               .kind = kNestedLayoutPart,
                               .keys = {b_.KeyNode({.block = "inner"}), b_.KeyNode({.frame = 100, .block = "inner"})}},
                              {.name = "emit",
                               .kind = kEmitterPart,
                               .keys = {b_.KeyNode({.interval = 1}), b_.KeyNode({.frame = 100, .interval = 1})},
                               .spawns = {{"menu", "spark"}}}});
    const Bytes inner = b_.Block({{.name = "dot", .keys = ImageKeys("inner")}});
    const Bytes spark = b_.Block({});
    const Bytes blocks = b_.Keyed({{"main", main}, {"inner", inner}, {"spark", spark}});
    const Bytes group = b_.Keyed({{"blocks", blocks}, {"lb", blocks}});
    const Bytes item = b_.Keyed({{"px", Float(0.5f)}, {"py", Float(0.25f)}, {"w", Int(16)},
                                 {"h", Int(8)},       {"u", Int(2)},        {"v", Int(4)}});
    const Bytes ease = b_.Keyed({{"x", b_.Indexed({Float(0), Float(1)})},
                                 {"y", b_.Indexed({Float(0), Float(0.5f)})},
                                 {"d", b_.Indexed({Float(0), Float(0)})}});
    return Open(b_.File(b_.Keyed(
        {{"format", StringRef(b_.AddString("LAYOUT"))},
         {"target", StringRef(b_.AddString("CONSOLE"))},
         {"version", Float(2)},
         {"m1", StringRef(b_.AddString("t"))},
         {"m2", StringRef(b_.AddString("o"))},
         {"m3", StringRef(b_.AddString("n"))},
         {"resources", b_.Keyed({{"menu", b_.Keyed({{"items", b_.Keyed({{"button", item}})}, {"res", Int(1)}})},
                                 {"spark", b_.Keyed({{"items", b_.Keyed({})}, {"res", Int(2)}})}})},
         {"groups", b_.Keyed({{"menu", group}})},
         {"lg", b_.Keyed({{"menu", group}})},
         {"curves", b_.Indexed({b_.Indexed({ease})})}})));
  }

  std::vector<uint32_t> loaded_, released_;
  std::vector<std::pair<std::string, std::string>> heard_;
  uint32_t listener_ = 0;
};

TEST_F(LayoutChainTest, FromTheDefinitionToTheDrawRecordsAndBack) {
  const uint32_t tree = ChainDefinition();
  LiveBlocks live;
  GuestContext c = Guest();

  const uint32_t library = HeapAlloc(sizeof(FourPartObject));
  Call(sym::FourPartObject_FourPartObject, library);
  ASSERT_EQ(Call<uint32_t>(sym::BuildObjectsFromDefinition, library, tree), 0u);
  ASSERT_EQ(loaded_.size(), 2u);
  const uint32_t item = HeapAlloc(sizeof(NamedItem));
  Call(sym::NamedItem_NamedItem, item, library, NewString("menu"));
  const uint32_t layout = item + offsetof(NamedItem, layout);
  PushBackWord(c, gp<GuestVector>(layout + offsetof(AnimatedLayout, listeners)), listener_);
  Call(sym::ReadParameterBlock, layout, String("main"), 0u);
  Call(sym::NamedItem_Show, item);

  for (int frame = 0; frame < 3; ++frame) Call(sym::NamedItem_Update, item);

  // The image's and the nested image's keys raised their events once, in
  // the first frame, the nested one passed up.
  EXPECT_THAT(heard_, ElementsAre(Pair("image", "start"), Pair("dot", "inner")));
  EXPECT_EQ(Peek<float>(layout + offsetof(AnimatedLayout, time)), 2) << "the first frame only sought";
  const uint32_t emitter = Peek<uint32_t>(Part(layout, 3) + offsetof(LayoutPart, payload));
  EXPECT_EQ(VectorWords(emitter + offsetof(EmitterState, children)).size(), 2u)
      << "started in the first frame, a child in each frame after";

  Call(sym::NamedItem_Draw, item, 0u);
  // Collected last part first: the nested layout's image, then the image.
  const std::vector<uint32_t> drawn = VectorWords(library + offsetof(FourPartObject, draw_list));
  ASSERT_EQ(drawn.size(), 2u);
  const uint32_t nested = Peek<uint32_t>(Peek<uint32_t>(Part(layout, 2) + offsetof(LayoutPart, payload)));
  EXPECT_EQ(drawn[0], Peek<uint32_t>(nested + offsetof(AnimatedLayout, draw_records) + 12));
  EXPECT_EQ(drawn[1], Peek<uint32_t>(layout + offsetof(AnimatedLayout, draw_records) + 12));
  for (uint32_t record : drawn) {
    EXPECT_EQ(Peek<uint32_t>(record + offsetof(DrawRecord, resource_set)), loaded_[0]) << "the set named menu";
    const uint32_t at = record + offsetof(DrawRecord, item);
    EXPECT_THAT((std::vector<float>{Peek<float>(at), Peek<float>(at + 4), Peek<float>(at + 8), Peek<float>(at + 12)}),
                ElementsAre(16, 8, 2, 4));
    EXPECT_EQ(Peek<float>(record + offsetof(DrawRecord, pivot)), 0.5f);
    EXPECT_EQ(Peek<float>(record + offsetof(DrawRecord, pivot) + 4), 0.25f);
  }
  // Two frames into the ten-frame tween, eased to half: a tenth of the way.
  EXPECT_FLOAT_EQ(Peek<float>(drawn[1] + offsetof(DrawRecord, position)), 1.0f);

  // Deleted through their task entries, the item and the library give back
  // every block, each set released once.
  c.CallVirtual(gp<uint32_t>(item), 0, 1u);
  c.CallVirtual(gp<uint32_t>(library), 0, 1u);
  std::vector<uint32_t> sets = loaded_, freed = released_;
  std::sort(sets.begin(), sets.end());
  std::sort(freed.begin(), freed.end());
  EXPECT_EQ(freed, sets);
  EXPECT_EQ(live.count(), 0u);
}

}  // namespace
}  // namespace orvane::main_image
