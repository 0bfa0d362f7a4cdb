/*
 * Gives the settings screens a small guest world to run in: save data, a service hub, seeded
 * constants, and lambdas in place of the routines the screens call. The constructor allocates the
 * blocks, links them by the pointers guest code follows, then registers the lambdas. These write
 * the fields that later code reads and append each call to log_, which Logged filters by name.
 * Derived fixtures start from this state, add their own routines and build screens on it. SetItems
 * and the literal helpers prepare the items and texts that tests compare against.
 */
#include "generated/default/tests/settings_test.h"

#include <cstring>

namespace orvane::main_image {

// Two pointer chains are laid out. The holder leads to the save data, whose words at 12, 16 and 20
// hold the live settings, sound levels and save options. The hub leads through offset 76 to the
// console, which holds input and device at 80 and 84.
SettingsTest::SettingsTest() {
  save_data_ = Alloc(24);
  live_ = Alloc(sizeof(ScreenSettings));
  sound_levels_ = Alloc(sizeof(SoundLevels));
  save_options_ = Alloc(sizeof(SaveOptions));
  Poke<uint32_t>(Addr(sym::SettingsHolder), save_data_);
  Poke<uint32_t>(save_data_ + 12, live_);
  Poke<uint32_t>(save_data_ + 16, sound_levels_);
  Poke<uint32_t>(save_data_ + 20, save_options_);
  list_ = Alloc(300);
  SeedConstants();
  const uint32_t hub = Alloc(128);
  console_ = Alloc(128);
  input_ = Alloc(720);
  device_ = Alloc(64);
  Poke<uint32_t>(Addr(sym::ServiceHubPointer), hub);
  Poke<uint32_t>(hub + 76, console_);
  Poke<uint32_t>(console_ + 80, input_);
  Poke<uint32_t>(console_ + 84, device_);

  // Writes the base fields that a screen's own constructor and the tests rely on. The task lists
  // are not built here, so a test that links children must construct them itself.
  RegisterRoutine(ThisImage(), sym::ContainerWidget_ContainerWidget, [this](PPCContext& ctx, uint8_t*) {
    const auto s = uint32_t(ctx.r3);
    MakeEmpty(gp<GuestString>(s + 220));
    Poke<uint32_t>(s + 312, HeapAlloc(4));
    Poke<uint32_t>(s + 128, list_);
    Poke<uint32_t>(s + 132, uint32_t(ctx.r4));
    Poke<int32_t>(s + 336, 0);
    Poke<int32_t>(s + 340, -1);
    // A negative starting index becomes 0, so -1 selects the first item.
    Poke<int32_t>(s + 344, int32_t(ctx.r5) < 0 ? 0 : int32_t(ctx.r5));
    Poke<uint32_t>(s + 348, uint32_t(ctx.r6));
    Poke<uint8_t>(s + 352, uint8_t(ctx.r7));
    log_.push_back({"base", uint32_t(ctx.r6), uint32_t(ctx.r7 & 0xFF)});
  });
  RegisterRoutine(ThisImage(), sym::MenuItemVector_Construct, [this](PPCContext& ctx, uint8_t*) {
    // Stands for the copy: the children words point at the choice array.
    const auto vector = uint32_t(ctx.r3);
    // Begin and end of the choices, 80 bytes each. They point into the caller's array, so the
    // vector owns nothing and is valid only while that array is.
    Poke<uint32_t>(vector + 12, uint32_t(ctx.r4));
    Poke<uint32_t>(vector + 16, uint32_t(ctx.r4) + 80 * uint32_t(ctx.r5));
    log_.push_back({"construct", uint32_t(ctx.r4), uint32_t(ctx.r5)});
  });
  RegisterRoutine(ThisImage(), sym::MenuItemVector_Assign, [this](PPCContext& ctx, uint8_t*) {
    const auto vector = uint32_t(ctx.r3), first = uint32_t(ctx.r4), count = uint32_t(ctx.r5);
    // Keeps the last assignment only.
    assigned_.clear();
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t r = first + 80 * i;
      // The words at 68 and 72 bound the item's choices, so a distance of 240 bytes gives a count
      // of 3.
      assigned_.push_back({ReadString(r), Peek<int32_t>(r + 28), Peek<int32_t>(r + 32), Peek<int32_t>(r + 36),
                           Peek<int32_t>(r + 40), Peek<int32_t>(r + 44), Peek<int32_t>(r + 48),
                           Peek<int32_t>(r + 52), (Peek<uint32_t>(r + 72) - Peek<uint32_t>(r + 68)) / 80});
    }
    const uint32_t storage = HeapAlloc(80 * count);
    // A plain byte copy: addresses inside the records still point to what the source records
    // pointed to.
    std::memcpy(base() + storage, base() + first, 80 * count);
    Poke<uint32_t>(vector + 12, storage);
    Poke<uint32_t>(vector + 16, storage + 80 * count);
    Poke<uint32_t>(vector + 20, storage + 80 * count);
    log_.push_back({"assign", first, count});
  });
  // Makes the reader for both record kinds. The target vector is captured by reference and must
  // outlive the registration, which a fixture member does; the sizes are captured by value because
  // the parameters are gone once this returns.
  auto records = [this](auto& out, uint32_t size, uint32_t strings_at, uint32_t strings) {
    return [this, &out, size, strings_at, strings](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), list_);
      out.clear();
      for (uint32_t i = 0; i < ctx.r5; ++i) {
        const uint32_t r = uint32_t(ctx.r4) + size * i;
        std::vector<std::string> texts;
        // Strings are 28 bytes apart. Three after a 4-byte head make the 88-byte text record, and
        // five after 8 bytes make the 148-byte row record.
        for (uint32_t k = 0; k < strings; ++k) texts.push_back(ReadString(r + strings_at + 28 * k));
        out.push_back({Peek<int32_t>(r), texts});
      }
      log_.push_back({size == 88 ? "text records" : "row records", uint32_t(ctx.r4), uint32_t(ctx.r5)});
    };
  };
  RegisterRoutine(ThisImage(), sym::ListWidget_AssignTextRecords, records(text_records_, 88, 4, 3));
  RegisterRoutine(ThisImage(), sym::ListWidget_AssignRowRecords, records(row_records_, 148, 8, 5));
  auto logging = [this](const char* what) {
    return [this, what](PPCContext& ctx, uint8_t*) { log_.push_back({what, uint32_t(ctx.r3), uint32_t(ctx.r4)}); };
  };
  // The destructors registered from here on only leave a log entry; they release nothing.
  RegisterRoutine(ThisImage(), sym::MenuItemRecord_Destructor, logging("item destructor"));
  RegisterRoutine(ThisImage(), sym::ListTextRecord_Destructor, logging("text destructor"));
  RegisterRoutine(ThisImage(), sym::ListRowRecord_Destructor, logging("row destructor"));
  RegisterRoutine(ThisImage(), sym::ApplyScreenSettings, logging("apply"));
  RegisterRoutine(ThisImage(), sym::ContainerWidget_DeletingDestructor, logging("base destructor"));
  RegisterRoutine(ThisImage(), sym::ContainerWidget_SetItemFlags, [this](PPCContext& ctx, uint8_t*) {
    log_.push_back({"flags", uint32_t(ctx.r4), uint32_t(ctx.r5)});
    // The caller gets 1 as the return value.
    ctx.r3 = 1;
  });
  RegisterRoutine(ThisImage(), sym::ContainerWidget_SetItemState, [this](PPCContext& ctx, uint8_t*) {
    // The value sits in the upper half of the register, as SetItemState callers pass it.
    log_.push_back({"base value", uint32_t(ctx.r3), uint32_t(ctx.r4 >> 32)});
  });
}

// Replaces the screen's items with bare records: an empty text, the first number of the pair as
// the id at 28 and the second at 40. Storage from an earlier call is not released.
void SettingsTest::SetItems(uint32_t screen, const std::vector<std::pair<int32_t, int32_t>>& items) {
  const auto count = uint32_t(items.size());
  // Without items begin, end and capacity all become 0, which reads as an empty vector.
  const uint32_t storage = count ? HeapAlloc(80 * count) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    MakeEmpty(gp<GuestString>(storage + 80 * i));
    Poke<int32_t>(storage + 80 * i + 28, items[i].first);
    Poke<int32_t>(storage + 80 * i + 40, items[i].second);
  }
  if (!Peek<uint32_t>(screen + 312)) Poke<uint32_t>(screen + 312, HeapAlloc(4));
  Poke<uint32_t>(screen + 324, storage);
  Poke<uint32_t>(screen + 328, storage + 80 * count);
  Poke<uint32_t>(screen + 332, storage + 80 * count);
}

// Derives a text from the literal's address, so different literals get recognisable texts and a
// test can recompute what SeedLiteral stored. The tag is the low 20 bits as five hex digits:
// address 0x82012345 gives "12345".
std::string SettingsTest::LiteralText(const Literal& literal) {
  char tag[8];
  std::snprintf(tag, sizeof(tag), "%05X", Addr(literal.text) & 0xFFFFF);
  if (literal.length == kZeroTerminated) return tag;
  std::string text;
  while (text.size() < literal.length) text += tag;
  // Cuts the repeated tag to the exact count: length 7 turns "1234512345" into "1234512".
  text.resize(literal.length);
  return text;
}

// Stores the text where guest code expects it. An absent literal is skipped before its address is
// used. The '#' behind a counted text shows up in the result if a reader runs past the count.
void SettingsTest::SeedLiteral(const Literal& literal) {
  if (literal.length == kAbsent) return;
  const std::string text = LiteralText(literal);
  const uint32_t at = Addr(literal.text);
  std::memcpy(base() + at, text.data(), text.size());
  // Zero-terminated texts end; counted ones go on past their count.
  Poke<uint8_t>(at + uint32_t(text.size()), literal.length == kZeroTerminated ? 0 : '#');
}

void SettingsTest::SeedConstants() {
  Poke<float>(Addr(sym::Settings_K0), 1.5f);
  Poke<float>(Addr(sym::Settings_K1), 2.5f);
  Poke<float>(Addr(sym::Settings_K2), 3.5f);
  Poke<float>(Addr(sym::Settings_K3), 4.5f);
  // No code equals its own index, so returning the index instead of the table entry would be
  // noticed.
  const int32_t codes[] = {4, 9, 6, 3};
  for (uint32_t i = 0; i < 4; ++i) Poke<int32_t>(Addr(sym::Settings_RowCodeTable) + 4 * i, codes[i]);
  Poke<float>(Addr(sym::Settings_RowThreshold), 0.01f);
  Poke<float>(Addr(sym::Settings_RowScale), 90.0f);
  Poke<float>(Addr(sym::Settings_RowOffset), 45.0f);
  Poke<float>(Addr(sym::Settings_KEven), 1.0f);
  Poke<float>(Addr(sym::Settings_KOdd), 0.75f);
}

// Entries come back in the order they were logged, not the order of the names, which lets tests
// check call order across routines. A name that was never logged simply adds nothing, so a
// misspelt one makes a check for emptiness pass.
std::vector<LoggedCall> SettingsTest::Logged(std::initializer_list<std::string> names) const {
  std::vector<LoggedCall> out;
  for (const LoggedCall& call : log_) {
    for (const std::string& name : names) {
      if (call.what == name) out.push_back(call);
    }
  }
  return out;
}

}  // namespace orvane::main_image
