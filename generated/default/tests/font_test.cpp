/*
 * Tests the image's font: constructing it from a packed definition, finding and caching glyphs,
 * scaling sizes and releasing everything. Load encodes a Definition into file bytes, Open copies
 * them to guest memory and attaches a tree, and NewFont runs the constructor on that tree. Page
 * loads, page releases and abort go to routines that record them in the fixture. The number of
 * UTF-8 conversions tells whether a glyph came from the definition or from the cache.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "generated/default/tests/font_image_data.h"
#include "generated/default/tests/packed_tree_builder.h"
#include "generated/default/tests/text_ui_test.h"
#include "generated/default/text/font.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using testing::Bytes;
using testing::KeyForm;
using testing::TreeBuilder;

// One glyph as the file stores it: the page index and a rectangle in page units, before the font's
// scale is applied.
struct GlyphDef {
  std::string text;  // UTF-8 key
  int page;
  float x, y, w, h;
};

// A font definition; keys in `omit` are left out.
struct Definition {
  // The defaults make a definition that constructs without an abort: the kind and the variant
  // equal the image's texts, and at thresholds of 0.5 neither of the texts "xa" and "xb" is
  // required.
  std::string kind = "font";
  std::string variant = "jp";
  float threshold_a = 0.5f;
  float threshold_b = 0.5f;
  float metric_x = 10.0f;
  float metric_y = 20.0f;
  // The second key is the UTF-8 form of U+00E9, which the tests look up by its code 0x00E9.
  std::vector<GlyphDef> glyphs = {{"A", 0, 1, 2, 8, 16}, {"\xC3\xA9", 1, 5, 6, 7, 9}};
  int pages = 2;
  uint32_t claimed_pages = 0;  // a count the page list claims instead of its own
  std::set<std::string> omit;
};

// `list` (an indexed container of fewer than 256 children) with its count
// replaced by a four-byte `count`.
Bytes WithClaimedCount(const Bytes& list, uint32_t count) {
  // The header is a container byte, a count type and a one-byte count, so the rest starts at byte
  // 3 and is copied unchanged. The new count is written low byte first: 100000 is 0x000186A0 and
  // becomes A0 86 01 00.
  EXPECT_EQ(list[1], 13) << "a one-byte count";
  Bytes out = {list[0], 16};
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(count >> (8 * i)));
  out.insert(out.end(), list.begin() + 3, list.end());
  return out;
}

// The keys a definition can use. They have to agree with the texts in kFontKeyTexts that the
// fixture writes into the image, or the font won't find its entries.
const std::vector<std::string> kDefinitionKeys = {"kind", "var",    "oth",   "ta", "xa", "tb", "xb", "my",
                                                  "mx",   "glyphs", "pages", "p",  "x",  "y",  "w",  "h"};

// Thrown by the abort handler. A handler that simply returned would let the font routine run on
// past a point it never passes in the program.
struct ProgramEnded {};

class FontTest : public TextUiTest {
 protected:
  FontTest() {
    for (const auto& [symbol, text] : kFontKeyTexts) PokeText(symbol, text);
    variant_ = String(kFontVariantName);
    // The image's word holds the address of the variant text, not the text itself.
    Poke<uint32_t>(Addr(sym::VariantNamePointer), variant_);
    // abort() ends the program: here it ends the routine under test.
    RegisterRoutine(ThisImage(), sym::abort, [this](PPCContext&, uint8_t*) {
      ++aborts_;
      throw ProgramEnded{};
    });
    RegisterRoutine(ThisImage(), sym::printf);
    // Records each page in load order and gives it a word of its own at offset 16, 0x7E000001 for
    // the first.
    RegisterRoutine(ThisImage(), sym::LoadResourceSet, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t set = uint32_t(ctx.r3);
      loaded_pages_.push_back(set);
      Poke<uint32_t>(set + 16, 0x7E000000u + uint32_t(loaded_pages_.size()));
    });
    // Counts as the release of a page here: the argument goes to released_pages_, which the
    // destruction tests compare with the font's pages.
    RegisterRoutine(ThisImage(), sym::LoadResourceEntry,
                    [this](PPCContext& ctx, uint8_t*) { released_pages_.push_back(uint32_t(ctx.r3)); });
    SeedTable(sym::Font_vtable, {Addr(sym::Font_DeletingDestructor), Addr(sym::Font_GetScaledMetrics),
                                 Addr(sym::Font_GetGlyphSize)});
  }

  // Copies the file into guest memory because the tree is attached to a guest address and a size.
  // Neither block is freed here, so fonts can go on reading through the tree.
  uint32_t Open(const Bytes& file) {
    const uint32_t data = HeapAlloc(uint32_t(file.size()));
    for (size_t i = 0; i < file.size(); ++i) Poke<uint8_t>(data + uint32_t(i), file[i]);
    const uint32_t tree = HeapAlloc(48);
    Call(sym::PackedTree_Attach, tree, data, uint32_t(file.size()));
    return tree;
  }

  uint32_t Load(const Definition& d) {
    std::vector<std::string> keys = kDefinitionKeys;
    for (const GlyphDef& g : d.glyphs) {
      // A glyph's text can equal a definition key: the cache test has glyphs for "h", "p", "w",
      // "x" and "y". Such a text is listed only once.
      if (std::find(keys.begin(), keys.end(), g.text) == keys.end()) keys.push_back(g.text);
    }
    // The builder takes its whole key list up front, so the glyph texts have to be collected
    // before the first keyed container is made.
    TreeBuilder b(KeyForm::kSortedList, keys);
    std::vector<std::pair<std::string, Bytes>> glyphs;
    for (const GlyphDef& g : d.glyphs) {
      glyphs.push_back({g.text, b.Keyed({{"p", testing::Int(g.page)},
                                         {"x", testing::Float(g.x)},
                                         {"y", testing::Float(g.y)},
                                         {"w", testing::Float(g.w)},
                                         {"h", testing::Float(g.h)}})});
    }
    std::vector<Bytes> pages;
    for (int i = 0; i < d.pages; ++i) pages.push_back(b.Keyed({{"p", testing::Int(i)}}));
    // All entries are built, texts included, before `omit` is applied. Leaving a key out therefore
    // removes only its entry in the root, while its string has still been added to the builder.
    const std::vector<std::pair<std::string, Bytes>> all = {
        {"kind", testing::StringRef(b.AddString(d.kind))},
        {"var", testing::StringRef(b.AddString(d.variant))},
        {"oth", testing::StringRef(b.AddString("other"))},
        {"ta", testing::Float(d.threshold_a)},
        {"xa", testing::StringRef(b.AddString("a"))},
        {"tb", testing::Float(d.threshold_b)},
        {"xb", testing::StringRef(b.AddString("b"))},
        {"my", testing::Float(d.metric_y)},
        {"mx", testing::Float(d.metric_x)},
        {"glyphs", b.Keyed(glyphs)},
        {"pages", d.claimed_pages ? WithClaimedCount(b.Indexed(pages), d.claimed_pages) : b.Indexed(pages)}};
    std::vector<std::pair<std::string, Bytes>> root;
    // Only root entries are filtered; naming a glyph key such as "w" in `omit` has no effect.
    for (const auto& entry : all) {
      if (!d.omit.count(entry.first)) root.push_back(entry);
    }
    return Open(b.File(b.Keyed(root)));
  }

  // The constructor has to return the object it was given. The font keeps the tree's address, so
  // the tree must stay alive as long as the font is used.
  uint32_t NewFont(uint32_t tree, float scale) {
    const uint32_t font = HeapAlloc(sizeof(Font));
    EXPECT_EQ(Call<uint32_t>(sym::Font_Font, font, tree, scale), font);
    return font;
  }

  std::vector<uint32_t> Pages(uint32_t font) { return VectorWords(font + 36); }

  struct Glyph {
    uint32_t found;
    int32_t page;
    float x, y, w, h;
  };
  // Reads back the five words the routine fills in: page, x, y, w, h. For a missing glyph the
  // routine writes nothing, so only `found` means anything then.
  Glyph Lookup(uint32_t font, uint32_t code) {
    const uint32_t out = Alloc(sizeof(GlyphInfo));
    Glyph g{};
    g.found = Call<uint32_t>(sym::Font_GetGlyph, font, code, out);
    g.page = Peek<int32_t>(out);
    g.x = Peek<float>(out + 4);
    g.y = Peek<float>(out + 8);
    g.w = Peek<float>(out + 12);
    g.h = Peek<float>(out + 16);
    return g;
  }

  // The pair is returned through memory: the result address goes in before the font and is also
  // what the call returns.
  std::pair<float, float> Size(uint32_t font, uint32_t code) {
    const uint32_t out = Alloc(8);
    EXPECT_EQ(Call<uint32_t>(sym::Font_GetGlyphSize, out, font, code), out);
    return PeekVec(out);
  }

  int aborts_ = 0;
  uint32_t variant_ = 0;
  std::vector<uint32_t> loaded_pages_;
  std::vector<uint32_t> released_pages_;
};

TEST_F(FontTest, ConstructsFromItsDefinition) {
  const uint32_t tree = Load({});
  const uint32_t font = NewFont(tree, 0.5f);
  EXPECT_EQ(aborts_, 0);
  EXPECT_EQ(Peek<uint32_t>(font), Addr(sym::Font_vtable));
  EXPECT_EQ(PeekFloat(font + 4), 0.0f);
  EXPECT_EQ(Peek<uint32_t>(font + 8), 0xFFFFFFFFu);
  EXPECT_EQ(Peek<uint32_t>(font + 12), tree);
  EXPECT_EQ(PeekFloat(font + 16), 0.5f);
  // The metrics 10 and 20 are stored already multiplied by the scale of 0.5, unlike glyph sizes,
  // which are scaled when asked for.
  EXPECT_EQ(PeekVec(font + 20), std::pair(5.0f, 10.0f)) << "scaled metrics x, y";
  EXPECT_EQ(Peek<uint32_t>(font + 28), tree) << "glyph table handle";
  EXPECT_NE(Peek<uint32_t>(font + 32), 0u);
  EXPECT_EQ(Pages(font), loaded_pages_);
  EXPECT_EQ(loaded_pages_.size(), 2u);
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(font + 36)), font + 36) << "the vector's proxy points back";
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(font + 60)), font + 60) << "the cache's proxy points back";
  // In an empty cache the head node is its own first node, root and last node. Offset 36 is the
  // colour, where 1 is black, and offset 37 marks the head, which ends each walk down the tree.
  const uint32_t head = Peek<uint32_t>(font + 84);
  EXPECT_EQ(Peek<uint32_t>(head), head);
  EXPECT_EQ(Peek<uint32_t>(head + 4), head);
  EXPECT_EQ(Peek<uint32_t>(head + 8), head);
  EXPECT_EQ(Peek<uint8_t>(head + 36), 1);
  EXPECT_EQ(Peek<uint8_t>(head + 37), 1);
  EXPECT_EQ(Peek<uint32_t>(font + 88), 0u);
}

struct DefinitionCase {
  std::string name;
  std::function<void(Definition&)> change;
  // Either 0 or 1: the first abort throws, and the exception ends the construction.
  int aborts;
};

class DefinitionCases : public FontTest, public ::testing::WithParamInterface<DefinitionCase> {};

TEST_P(DefinitionCases, RequireTheirKeys) {
  Definition d;
  GetParam().change(d);
  const uint32_t tree = Load(d);
  // Constructs without NewFont, since the call may end in ProgramEnded. The font may then be half
  // built, so only the abort count is read afterwards.
  const uint32_t font = HeapAlloc(sizeof(Font));
  try {
    Call(sym::Font_Font, font, tree, 1.0f);
  } catch (const ProgramEnded&) {
  }
  EXPECT_EQ(aborts_, GetParam().aborts);
}

// Raising a threshold from 0.5 to 2.0 makes its missing text end the program. The near misses
// guard the text comparisons: "fonts" only begins like "font", and "j" is only the start of "jp".
// If "j" passed as a match, the missing "oth" would go unnoticed and the case would count 0 aborts
// instead of 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefinitionCases,
    ::testing::Values(
        DefinitionCase{"WellFormed", [](Definition&) {}, 0},
        DefinitionCase{"OtherKindEndsTheProgram", [](Definition& d) { d.kind = "sprite"; }, 1},
        DefinitionCase{"LongerKindEndsTheProgram", [](Definition& d) { d.kind = "fonts"; }, 1},
        DefinitionCase{"MissingKindEndsTheProgram", [](Definition& d) { d.omit = {"kind"}; }, 1},
        DefinitionCase{"MatchingVariantAboveFirstThresholdNeedsFirstText",
                       [](Definition& d) { d.threshold_a = 2.0f, d.omit = {"xa", "tb", "xb", "oth"}; }, 1},
        DefinitionCase{"MatchingVariantAboveSecondThresholdNeedsSecondText",
                       [](Definition& d) { d.threshold_b = 2.0f, d.omit = {"xb", "xa", "oth"}; }, 1},
        DefinitionCase{"MatchingVariantBelowBothThresholdsNeedsNoText",
                       [](Definition& d) { d.omit = {"xa", "xb", "oth"}; }, 0},
        DefinitionCase{"OtherVariantNeedsOnlyItsText",
                       [](Definition& d) { d.variant = "us", d.omit = {"ta", "tb", "xa", "xb"}; }, 0},
        DefinitionCase{"OtherVariantWithoutItsText", [](Definition& d) { d.variant = "j", d.omit = {"oth"}; }, 1},
        DefinitionCase{"MissingMetric", [](Definition& d) { d.omit = {"mx"}; }, 1},
        DefinitionCase{"MissingGlyphTable", [](Definition& d) { d.omit = {"glyphs"}; }, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(FontTest, FirstLookupReadsTheDefinitionAndLaterOnesTheCache) {
  const uint32_t font = NewFont(Load({}), 1.0f);
  // The second round has to give the same values without another search. Two characters over two
  // rounds are four lookups, yet the conversions stay at 2 and the cache holds two nodes.
  for (int round = 0; round < 2; ++round) {
    const Glyph a = Lookup(font, 'A');
    EXPECT_EQ(a.found, 1u);
    EXPECT_EQ(a.page, 0);
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.y, 2.0f);
    EXPECT_EQ(a.w, 8.0f);
    EXPECT_EQ(a.h, 16.0f);
    const Glyph e = Lookup(font, 0x00E9);
    EXPECT_EQ(e.found, 1u) << "a two-byte UTF-8 key";
    EXPECT_EQ(e.page, 1);
    EXPECT_EQ(e.w, 7.0f);
  }
  EXPECT_EQ(conversions_to_utf8_, 2) << "one definition search per character";
  EXPECT_EQ(Peek<uint32_t>(font + 88), 2u);
}

TEST_F(FontTest, MissingGlyphIsSearchedForEveryTimeAndHasNoSize) {
  const uint32_t font = NewFont(Load({}), 2.0f);
  const uint32_t out = Alloc(sizeof(GlyphInfo));
  // A marker value, so a write to the output of a failed lookup would show.
  Poke<uint32_t>(out, 0xABCD);
  EXPECT_EQ(Call<uint32_t>(sym::Font_GetGlyph, font, uint32_t('Z'), out), 0u);
  EXPECT_EQ(Peek<uint32_t>(out), 0xABCDu) << "the output is untouched";
  EXPECT_EQ(Call<uint32_t>(sym::Font_HasGlyph, font, uint32_t('Z')), 0u);
  EXPECT_EQ(Size(font, 'Z'), std::pair(0.0f, 0.0f));
  // GetGlyph, HasGlyph and GetGlyphSize each convert 'Z' once, which makes three. A miss isn't
  // remembered, so the cache count stays 0.
  EXPECT_EQ(conversions_to_utf8_, 3);
  EXPECT_EQ(Peek<uint32_t>(font + 88), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::Font_HasGlyph, font, uint32_t('A')), 1u);
}

TEST_F(FontTest, SizesScaleAtQueryTime) {
  const uint32_t tree = Load({});
  // Both fonts read the same tree but keep their own scale and cache. The glyph is 8 by 16 page
  // units, which gives 4 by 8 at scale 0.5 and 24 by 48 at scale 3.
  const uint32_t half = NewFont(tree, 0.5f);
  const uint32_t triple = NewFont(tree, 3.0f);
  EXPECT_EQ(Size(half, 'A'), std::pair(4.0f, 8.0f));
  EXPECT_EQ(Size(triple, 'A'), std::pair(24.0f, 48.0f));
  // Changes the scale after 'A' has been cached; the next size has to follow the new scale.
  Poke<float>(half + 16, 1.0f);
  EXPECT_EQ(Size(half, 'A'), std::pair(8.0f, 16.0f)) << "the cache keeps page units";
}

// A damaged count can't make the font load pages the file has no room for.
TEST_F(FontTest, PageCountPastTheFileLoadsOnlyThePagesItHolds) {
  Definition d;
  // The list still holds two real pages and only its count is false.
  d.claimed_pages = 100000;
  const uint32_t tree = Load(d);
  const uint32_t font = NewFont(tree, 1.0f);
  EXPECT_EQ(aborts_, 0);
  const uint32_t file_size = Peek<uint32_t>(tree + 4);
  // A bound and not an exact number: it is taken from the size of the whole file, while the list
  // fills only a part of it.
  EXPECT_LE(loaded_pages_.size(), file_size / 2) << "two bytes of offset each";
  EXPECT_GE(loaded_pages_.size(), 2u) << "the pages the file does hold";
  EXPECT_EQ(Pages(font), loaded_pages_);
}

TEST_F(FontTest, FontWithoutPagesStillMeasures) {
  Definition d;
  // Glyph 'A' names page 0, which doesn't exist here; its size comes from the glyph table alone.
  d.pages = 0;
  const uint32_t font = NewFont(Load(d), 1.0f);
  EXPECT_TRUE(Pages(font).empty());
  EXPECT_EQ(Size(font, 'A'), std::pair(8.0f, 16.0f));
}

// The cache is a red-black tree: ordered keys, a black root, no red node
// with a red child and one black height, with the head's links on the first
// node, the root and the last node.
TEST_F(FontTest, CacheStaysABalancedOrderedTree) {
  Definition d;
  d.glyphs.clear();
  std::vector<uint32_t> codes;
  // 37 and 80 share no factor, so each of the 80 codes comes up exactly once, in scattered order:
  // 0x30, 0x55, 0x7A, 0x4F and so on. The highest is 0x7F, so each code is a single UTF-8 byte.
  for (uint32_t i = 0; i < 80; ++i) codes.push_back(0x30 + (i * 37) % 80);
  // Each glyph's x is its own code, which lets the walk below check that a node's value belongs to
  // its key.
  for (uint32_t code : codes) d.glyphs.push_back({std::string(1, char(code)), 0, float(code), 0, 1, 1});
  const uint32_t font = NewFont(Load(d), 1.0f);
  for (uint32_t code : codes) ASSERT_EQ(Lookup(font, code).found, 1u);
  ASSERT_EQ(Peek<uint32_t>(font + 88), codes.size());

  const uint32_t head = Peek<uint32_t>(font + 84);
  std::vector<uint32_t> in_order;
  // Returns the black height below a node: 1 for the head that ends a branch, plus 1 for each
  // black node. It goes left, node, right, so in_order comes out sorted if the keys are in order.
  // A node holds left, parent and right at 0, 4 and 8, the key at 12 and the glyph from 16 on,
  // with x at 20.
  std::function<int(uint32_t)> walk = [&](uint32_t node) -> int {
    if (Peek<uint8_t>(node + 37)) return 1;
    const bool red = Peek<uint8_t>(node + 36) == 0;
    for (uint32_t child : {Peek<uint32_t>(node), Peek<uint32_t>(node + 8)}) {
      if (!Peek<uint8_t>(child + 37)) {
        EXPECT_EQ(Peek<uint32_t>(child + 4), node) << "parent link";
        if (red) {
          EXPECT_NE(Peek<uint8_t>(child + 36), 0) << "red node with a red child";
        }
      }
    }
    const int left = walk(Peek<uint32_t>(node));
    in_order.push_back(Peek<uint32_t>(node + 12));
    EXPECT_EQ(Peek<float>(node + 20), float(Peek<uint32_t>(node + 12))) << "the value travels with its key";
    const int right = walk(Peek<uint32_t>(node + 8));
    EXPECT_EQ(left, right) << "black height";
    return left + (red ? 0 : 1);
  };
  const uint32_t root = Peek<uint32_t>(head + 4);
  EXPECT_EQ(Peek<uint8_t>(root + 36), 1) << "black root";
  EXPECT_EQ(Peek<uint32_t>(root + 4), head);
  walk(root);
  std::vector<uint32_t> sorted = codes;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(in_order, sorted);
  // The head's word at offset 0 leads to the smallest key and the one at offset 8 to the largest.
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(head) + 12), sorted.front());
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(head + 8) + 12), sorted.back());
}

TEST_F(FontTest, DestructionReleasesPagesCacheAndContainers) {
  const uint32_t font = NewFont(Load({}), 1.0f);
  // Puts one node into the cache, so the destruction has a node to free besides the head.
  Lookup(font, 'A');
  const std::vector<uint32_t> pages = Pages(font);
  // These addresses have to be read now, because the destructor sets the font's words for the
  // cache and the page storage to 0.
  const uint32_t head = Peek<uint32_t>(font + 84);
  const uint32_t node = Peek<uint32_t>(head + 4);
  const uint32_t storage = Peek<uint32_t>(font + 48);
  EXPECT_EQ(Call<uint32_t>(sym::Font_DeletingDestructor, font, 0u), font);
  EXPECT_EQ(released_pages_, pages);
  for (uint32_t page : pages) EXPECT_FALSE(IsLiveBlock(page));
  for (uint32_t block : {head, node, storage}) EXPECT_FALSE(IsLiveBlock(block));
  EXPECT_EQ(Peek<uint32_t>(font + 84), 0u);
  EXPECT_EQ(Peek<uint32_t>(font + 88), 0u);
  EXPECT_EQ(Peek<uint32_t>(font + 48), 0u);
  // The object ends with the base class's table, as the base part is destroyed last.
  EXPECT_EQ(Peek<uint32_t>(font), Addr(sym::FontBase_vtable));
  EXPECT_TRUE(IsLiveBlock(font)) << "flags 0 keep the storage";
  // Constructs a second font in the block that was kept, then destroys it with flag 1, which frees
  // the block as well.
  Call(sym::Font_Font, font, Load({}), 1.0f);
  Call(sym::Font_DeletingDestructor, font, 1u);
  EXPECT_FALSE(IsLiveBlock(font));
}

TEST_F(FontTest, PageWithoutRoomIsKeptAsANullEntry) {
  const uint32_t tree = Load({});
  const uint32_t font = HeapAlloc(sizeof(Font));
  {
    // The proxy, the cache's proxy and head, then the first page.
    xrt::testkit::FailingAllocator fail(4);
    // The fourth allocation is the first page; the constructor carries on and loads the second.
    Call(sym::Font_Font, font, tree, 1.0f);
  }
  const std::vector<uint32_t> pages = Pages(font);
  ASSERT_EQ(pages.size(), 2u);
  // The entry stays in the vector as 0, so the second page keeps index 1.
  EXPECT_EQ(pages[0], 0u);
  EXPECT_NE(pages[1], 0u);
  // The destructor has to skip the 0 entry: only the page that was made is released.
  Call(sym::Font_DeletingDestructor, font, 1u);
  EXPECT_EQ(released_pages_, std::vector<uint32_t>{pages[1]});
}

TEST_F(FontTest, CacheWithoutRoomLooksGlyphsUpEachTime) {
  const uint32_t font = NewFont(Load({}), 1.0f);
  {
    xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
    // With no room for a cache node the lookup still answers from the definition.
    EXPECT_EQ(Lookup(font, 'A').w, 8.0f);
  }
  EXPECT_EQ(Peek<uint32_t>(font + 88), 0u);
  // With allocation working again the same glyph is searched for once more and now gets its node,
  // so the count goes from 0 to 1.
  EXPECT_EQ(Lookup(font, 'A').found, 1u);
  EXPECT_EQ(Peek<uint32_t>(font + 88), 1u);
}

TEST_F(FontTest, PropertyRoutines) {
  const uint32_t font = NewFont(Load({}), 2.0f);
  Call(sym::Font_SetColour, font, 0x11223344u);
  EXPECT_EQ(Peek<uint32_t>(font + 8), 0x11223344u);
  // The arguments are doubles, but 0.25 and 1.5 are exact as floats, so the values read back can
  // be compared for equality.
  Call(sym::Font_SetFloat, font, 0.25);
  EXPECT_EQ(Call<float>(sym::Font_GetFloat, font), 0.25f);
  Call(sym::Font_SetFloatTwin, font, 1.5);
  EXPECT_EQ(PeekFloat(font + 4), 1.5f);
  const uint32_t metrics = Alloc(8);
  Call(sym::Font_GetScaledMetrics, metrics, font);
  // The metrics 10 and 20 at scale 2.
  EXPECT_EQ(PeekVec(metrics), std::pair(20.0f, 40.0f));
  // A base on its own takes 12 bytes: the table, the float at offset 4 and the colour at offset 8,
  // which starts as 0xFFFFFFFF.
  const uint32_t base = Alloc(12);
  Call(sym::FontBase_FontBase, base);
  EXPECT_EQ(Peek<uint32_t>(base), Addr(sym::FontBase_vtable));
  EXPECT_EQ(Peek<uint32_t>(base + 8), 0xFFFFFFFFu);
}

TEST_F(FontTest, FrameStepAsFloatFollowsTheLatch) {
  const uint32_t app = Alloc(160);
  Poke<uint32_t>(Addr(sym::GameAppPointer), app);
  Poke<uint32_t>(app + 4, 0xFFFFFFFFu);
  Poke<float>(app + 12, 2.5f);
  // While the byte at offset 28 isn't set, the step comes from the word at offset 4. 0xFFFFFFFF is
  // 4294967295, which rounds to 4294967296 as a float; read as signed it would be -1.
  EXPECT_EQ(Call<float>(sym::FrameStepAsFloat), 4294967296.0f) << "unsigned, widened";
  // With the byte set, the float at offset 12 is returned instead.
  Poke<uint8_t>(app + 28, 1);
  EXPECT_EQ(Call<float>(sym::FrameStepAsFloat), 2.5f);
}

}  // namespace
}  // namespace orvane::main_image
