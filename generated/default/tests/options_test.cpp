/*
 * Sets up guest memory and routine doubles so that tests can drive menu code and then compare the
 * calls it made with the lines in events_. The constructor builds the loader and the save data
 * from the outside in, storing each address where the code under test will look it up. The doubles
 * read their arguments from the PPC registers and append to one shared log, so the order of lines
 * is the order of calls. SeedDerivedTable relies on container_table_, which must be filled before
 * it runs.
 */
#include "generated/default/tests/options_test.h"

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/menu_screen.h"

namespace orvane::main_image {

OptionsTest::OptionsTest() {
  // The module loader: its mode number and its records-cleared notice.
  const uint32_t loader_table = Alloc(4 * 32);
  // Reads mode_ at the time of the call, so a test may change it after construction. The cast
  // through uint32_t clears the upper half of r3: -1 comes back as 0x00000000FFFFFFFF.
  Poke<uint32_t>(loader_table + 4 * kLoaderSlotModeNumber,
                 NewRoutine([this](PPCContext& ctx, uint8_t*) { ctx.r3 = uint64_t(uint32_t(mode_)); }));
  Poke<uint32_t>(loader_table + 4 * kLoaderSlotRecordsCleared,
                 NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("records cleared"); }));
  loader_ = Alloc(sizeof(ModuleLoaderWords));
  Poke<uint32_t>(loader_, loader_table);

  save_data_ = Alloc(sizeof(SaveDataObject));
  settings_ = Alloc(sizeof(SaveDataBlock));
  Poke<uint32_t>(Addr(sym::SaveDataPointer), save_data_);
  Poke<uint32_t>(save_data_ + offsetof(SaveDataObject, block), settings_);
  for (uint32_t side = 0; side < 2; ++side) {
    assignments_[side] = Alloc(sizeof(KeyConfiguration));
    // The record addresses are consecutive four-byte words, so side 1 lies 4 bytes after side 0.
    Poke<uint32_t>(save_data_ + offsetof(SaveDataObject, key_configuration) + 4 * side, assignments_[side]);
  }

  RegisterRoutine(ThisImage(), sym::WidgetGroup_WidgetGroup, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back("blocker for " + std::to_string(uint32_t(ctx.r4)));
  });
  // The widget base's hide, logged; it makes its own hide task.
  RegisterRoutine(ThisImage(), sym::Widget_Hide, [this](PPCContext& ctx, uint8_t*) {
    // Logged before the real hide runs, so lines added during the hide follow this one.
    events_.push_back("hide " + std::to_string(uint32_t(ctx.r3)));
    GuestContext c = Guest();
    HideWidget(c, gp<Widget>(uint32_t(ctx.r3)));
  });
  RegisterRoutine(ThisImage(), sym::SaveDataTask_SaveDataTask, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back("save " + std::to_string(uint32_t(ctx.r4)) + " " + std::to_string(uint8_t(ctx.r5)));
  });
  RegisterRoutine(ThisImage(), sym::StringWidget_StringWidget, [this](PPCContext& ctx, uint8_t*) {
    // r6 is read as signed: 0xFFFFFFFC is logged as "pad -4".
    events_.push_back("question " + ReadString(uint32_t(ctx.r4)) + " answer " + std::to_string(uint32_t(ctx.r5)) +
                      " pad " + std::to_string(int32_t(ctx.r6)));
  });
  RegisterRoutine(ThisImage(), sym::TextWidget_TextWidget, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back("message " + ReadString(uint32_t(ctx.r4)) + " kind " + std::to_string(int32_t(ctx.r5)));
  });
}

// Needs text.size() + 1 writable bytes; an empty text writes only the zero.
void OptionsTest::PokeTextAt(uint32_t at, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) Poke<uint8_t>(at + uint32_t(i), uint8_t(text[i]));
  Poke<uint8_t>(at + uint32_t(text.size()), 0);
}

void OptionsTest::SeedDerivedTable(DataSymbol table, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    // Slots 0 to 23 are copied from the container and later ones get a new routine each: a count
    // of 26 adds two.
    Poke<uint32_t>(Addr(table) + 4 * i, i < 24 ? Peek<uint32_t>(container_table_ + 4 * i) : NewRoutine());
  }
  // Stored after the loop, which would otherwise overwrite this slot.
  Poke<uint32_t>(Addr(table) + 4 * kWidgetSlotAcknowledgeChoice,
                 NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("acknowledge"); }));
}

}  // namespace orvane::main_image
