#include "generated/default/tests/text_ui_test.h"

#include "generated/default/engine/task_list.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

// Conversions of well-formed text in the Basic Multilingual Plane.
std::u16string Utf16Of(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    // The lead byte tells how many bytes follow: none below 0x80, one below 0xE0, otherwise two.
    // Four-byte sequences are outside the range handled here.
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : 2;
    // The mask keeps the lead byte's payload: 0x1F with one byte following, 0x0F with two. For E2
    // 82 AC the unit grows from 0x2 to 0x82 and then to 0x20AC.
    char16_t unit = extra == 0 ? b : static_cast<char16_t>(b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      unit = static_cast<char16_t>((unit << 6) | (static_cast<uint8_t>(utf8[i + size_t(k)]) & 0x3F));
    }
    out.push_back(unit);
    i += size_t(extra) + 1;
  }
  return out;
}

std::string Utf8Of(const std::u16string& utf16) {
  std::string out;
  for (const char16_t unit : utf16) {
    if (unit < 0x80) {
      out.push_back(char(unit));
    } else if (unit < 0x800) {
      // Two bytes hold 5 + 6 bits: 0xE9 becomes C3 A9. From 0x800 on, three bytes hold 4 + 6 + 6
      // bits.
      out.push_back(char(0xC0 | (unit >> 6)));
      out.push_back(char(0x80 | (unit & 0x3F)));
    } else {
      out.push_back(char(0xE0 | (unit >> 12)));
      out.push_back(char(0x80 | ((unit >> 6) & 0x3F)));
      out.push_back(char(0x80 | (unit & 0x3F)));
    }
  }
  return out;
}

}  // namespace

TextUiTest::TextUiTest() {
  SeedTaskModel();
  Poke<float>(Addr(sym::ZeroFloat), 0.0f);
  Poke<float>(Addr(sym::OneFloat), 1.0f);
  Poke<float>(Addr(sym::OneHalf), 0.5f);
  Poke<float>(Addr(sym::TextLineSpacing), kLine);
  Poke<float>(Addr(sym::TextBoxMargin), kMargin);
  Poke<float>(Addr(sym::TextBoxInset), kInset);
  Poke<float>(Addr(sym::TextBoxOutset), kOutset);
  Poke<float>(Addr(sym::MenuSpacing), kSpacing);
  Poke<float>(Addr(sym::MenuPlacementFactor), kPlacement);
  Poke<float>(Addr(sym::TwoChoiceMargin), kTwoChoiceMargin);
  SeedTable(sym::Layer_vtable, {Addr(sym::TaskGroup_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                Addr(sym::TaskGroup_Draw), NewRoutine()});

  dc_ = Alloc(160);
  // Two rectangles of four floats lie back to back, at 76 and 92, and both cover the whole view.
  for (uint32_t rect : {76u, 92u}) {
    Poke<float>(dc_ + rect, 0.0f);
    Poke<float>(dc_ + rect + 4, 0.0f);
    Poke<float>(dc_ + rect + 8, kViewWidth);
    Poke<float>(dc_ + rect + 12, kViewHeight);
  }
  // The last word of the 160-byte context points to a second block, which must exist before the
  // context is published through the global pointer.
  Poke<uint32_t>(dc_ + 156, Alloc(544));
  Poke<uint32_t>(Addr(sym::DrawContextPointer), dc_);

  RegisterConversionDoubles();
  RegisterTestFont();
}

// Both doubles follow the guest convention for a string returned by value: r3 holds the address
// for the result and comes back unchanged, and r4 holds an input string that the callee has to
// release.
void TextUiTest::RegisterConversionDoubles() {
  RegisterRoutine(ThisImage(), sym::Utf8ToWide, [this](PPCContext& ctx, uint8_t*) {
    ++conversions_to_wide_;
    const uint32_t result = uint32_t(ctx.r3);
    const uint32_t input = uint32_t(ctx.r4);
    const std::u16string units = Utf16Of(ReadString(input));
    // Two bytes for each unit and two more, so the size is not zero even for an empty text.
    const uint32_t scratch = Alloc(uint32_t(units.size() * 2 + 2));
    for (size_t i = 0; i < units.size(); ++i) Poke<uint16_t>(scratch + uint32_t(i * 2), units[i]);
    GuestContext c = Guest();
    // The result's storage is raw at this point, so it is made a valid empty string before
    // anything is assigned.
    MakeEmptyWide(gp<GuestString>(result));
    AssignWideUnits(c, gp<GuestString>(result), scratch, uint32_t(units.size()));
    ReleaseString(c, gp<GuestString>(input));
    ctx.r3 = result;
  });
  RegisterRoutine(ThisImage(), sym::WideToUtf8, [this](PPCContext& ctx, uint8_t*) {
    ++conversions_to_utf8_;
    const uint32_t result = uint32_t(ctx.r3);
    const uint32_t input = uint32_t(ctx.r4);
    const std::string text = Utf8Of(ReadWideString(input));
    GuestContext c = Guest();
    MakeEmpty(gp<GuestString>(result));
    AssignChars(c, gp<GuestString>(result), String(text), uint32_t(text.size()));
    // Released last, after its text has been copied out; the caller leaves this to the conversion.
    ReleaseWideString(c, gp<GuestString>(input));
    ctx.r3 = result;
  });
}

// Builds an eight-entry routine table for a font whose glyph sizes come from a map the test fills,
// which makes text measurements predictable.
void TextUiTest::RegisterTestFont() {
  font_table_ = Alloc(8 * 4);
  const auto slot = [this](int index, xrt::testkit::TestRoutine routine) {
    Poke<uint32_t>(font_table_ + uint32_t(index) * 4, NewRoutine(std::move(routine)));
  };
  slot(0, [this](PPCContext& ctx, uint8_t*) {
    font_events_.push_back({FontEvent::kDelete, uint32_t(ctx.r3)});
    // Bit 0 of the flags asks for the memory to be freed too; without it the deletion is just
    // logged.
    if (ctx.r4 & 1) {
      GuestContext c = Guest();
      c.Call(sym::operator_delete, uint32_t(ctx.r3));
    }
  });
  slot(2, [this](PPCContext& ctx, uint8_t*) {
    // The size is returned through memory, so r3 is the result address and the font moves to r4. A
    // glyph of 10 by 20 at scale 0.5 measures 5 by 10, and an unlisted character measures zero.
    const uint32_t result = uint32_t(ctx.r3);
    const float scale = Peek<float>(uint32_t(ctx.r4) + 12);
    const auto it = glyphs_.find(char16_t(ctx.r5));
    Poke<float>(result, it == glyphs_.end() ? 0.0f : it->second.first * scale);
    Poke<float>(result + 4, it == glyphs_.end() ? 0.0f : it->second.second * scale);
  });
  slot(5, [this](PPCContext& ctx, uint8_t*) {
    const auto [x, y] = PairOf(ctx.r4);
    font_events_.push_back({FontEvent::kGlyph, uint32_t(ctx.r3), x, y, uint16_t(ctx.r5)});
  });
  slot(6, [this](PPCContext& ctx, uint8_t*) { font_events_.push_back({FontEvent::kBegin, uint32_t(ctx.r3)}); });
  slot(7, [this](PPCContext& ctx, uint8_t*) { font_events_.push_back({FontEvent::kEnd, uint32_t(ctx.r3)}); });
  // These entries still get an address, so the table has no empty word.
  for (int unused : {1, 3, 4}) slot(unused, {});

  // Fonts that guest code constructs for itself become test fonts as well, with scale 1, and so
  // end up in the same log.
  RegisterRoutine(ThisImage(), sym::SubpartObject_SubpartObject, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t font = uint32_t(ctx.r3);
    Poke<uint32_t>(font, font_table_);
    Poke<float>(font + 12, 1.0f);
  });
}

// Taken from the guest heap because the deletion routine may hand the block to the guest's
// operator delete. The scale fills the last of its 16 bytes.
uint32_t TextUiTest::NewTestFont(float scale) {
  const uint32_t font = HeapAlloc(16);
  Poke<uint32_t>(font, font_table_);
  Poke<float>(font + 12, scale);
  return font;
}

// Writes one byte more than the text has, for the terminating zero, so the symbol needs that much
// room.
void TextUiTest::PokeText(DataSymbol symbol, const std::string& text) {
  const uint32_t at = Addr(symbol);
  for (size_t i = 0; i < text.size(); ++i) Poke<uint8_t>(at + uint32_t(i), uint8_t(text[i]));
  Poke<uint8_t>(at + uint32_t(text.size()), 0);
}

void TextUiTest::SeedWidgetTables() {
  const uint32_t step = NewRoutine();
  // Turns position and size into two corners: a label at (10, 20) with size (30, 5) gives 10, 20,
  // 40, 25.
  const uint32_t label_rect = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    const uint32_t result = uint32_t(ctx.r3);
    const uint32_t label = uint32_t(ctx.r4);
    const float x = Peek<float>(label + 120), y = Peek<float>(label + 124);
    Poke<float>(result, x);
    Poke<float>(result + 4, y);
    Poke<float>(result + 8, x + Peek<float>(label + 72));
    Poke<float>(result + 12, y + Peek<float>(label + 76));
  });
  // Virtual calls choose by index, so the entries must keep their places: in all four tables 4 and
  // 5 set and get the position, and unused places are filled with blank routines to hold the later
  // ones in line.
  SeedTable(sym::TextLabel_vtable,
            {Addr(sym::TextLabel_DeletingDestructor), Addr(sym::TaskGroup_Update), Addr(sym::TextLabel_Draw), step,
             Addr(sym::TextLabel_SetPosition), Addr(sym::TextLabel_GetPosition), Addr(sym::Layer_SetSize),
             Addr(sym::Layer_GetSize), label_rect, Addr(sym::TextLabel_SetFontFloat),
             Addr(sym::TextLabel_GetFontFloat)});
  SeedTable(sym::FrameBox_vtable,
            {Addr(sym::TaskGroup_DeletingDestructor), Addr(sym::TaskGroup_Update), Addr(sym::FrameBox_Draw), step,
             Addr(sym::FrameBox_SetPosition), Addr(sym::FrameBox_GetPosition), Addr(sym::FrameBox_SetSize),
             Addr(sym::FrameBox_GetSize), NewRoutine(), NewRoutine(), Addr(sym::ReadFloatAt72)});
  SeedTable(sym::TextBox_vtable,
            {Addr(sym::TaskGroup_DeletingDestructor), Addr(sym::TaskGroup_Update), Addr(sym::TaskGroup_Draw), step,
             Addr(sym::TextBox_SetPosition), Addr(sym::TextBox_GetPosition), Addr(sym::Layer_SetSize),
             Addr(sym::Layer_GetSize), Addr(sym::TextBox_GetRect), Addr(sym::TextBox_SetLayerValue),
             Addr(sym::TextBox_GetLayerValue)});
  SeedTable(sym::CursorLayer_vtable,
            {Addr(sym::TaskGroup_DeletingDestructor), Addr(sym::TaskGroup_Update), Addr(sym::CursorLayer_Draw), step,
             Addr(sym::CursorLayer_SetPosition), Addr(sym::CursorLayer_GetPosition), NewRoutine(), NewRoutine(),
             NewRoutine(), NewRoutine(), Addr(sym::ReadFloatAt88)});
}

// Follows the links at offset 4 from the head at offset 16 until a zero, giving children in list
// order. The argument is the list's address, so passing an object plus 44 reads the head at 60.
std::vector<uint32_t> TextUiTest::ListChildren(uint32_t list) {
  std::vector<uint32_t> out;
  for (uint32_t task = Peek<uint32_t>(list + 16); task; task = Peek<uint32_t>(task + 4)) out.push_back(task);
  return out;
}

}  // namespace orvane::main_image
