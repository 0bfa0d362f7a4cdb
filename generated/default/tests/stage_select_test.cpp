/*
 * Builds the guest-side surroundings the stage select tests run in: an owner probe, seeded tables,
 * and logging doubles in place of the container routines. The constructor sets these up but makes
 * no screen; a test calls NewScreen next, then SetItems when it needs menu items. The doubles read
 * mode_ and pressed_ when they are called, so a test can change either between calls. What the
 * screen does is then visible in log_, previews_ and guest memory.
 */
#include "generated/default/tests/stage_select_test.h"

#include "generated/default/frontend/front_end_services.h"

namespace orvane::main_image {

StageSelectTest::StageSelectTest() {
  SeedTaskModel();
  SeedTables();
  owner_ = NewProbe(30, sizeof(ModuleLoaderWords));
  OnSlot(owner_, kLoaderSlotModeNumber, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = uint32_t(mode_); });
  OnSlot(owner_, kLoaderSlotStagePreview,
         [this](PPCContext& ctx, uint8_t*) { previews_.push_back(int32_t(uint32_t(ctx.r4))); });
  holder_ = Alloc(72);

  // The hook sits in entry 9 of the table; the entries before it are zero, so the tests can only
  // go through this one.
  const uint32_t hook = NewRoutine([this](PPCContext&, uint8_t*) { log_.push_back({"pre-decision"}); });
  SeedTable(sym::StageSelectScreen_vtable, {0, 0, 0, 0, 0, 0, 0, 0, 0, hook});

  // The pads: controller 0's buttons through the services chain.
  const uint32_t mapping = SeedInputMapping(sizeof(InputMapping));

  auto logged = [this](const char* what) {
    return [this, what](PPCContext& ctx, uint8_t*) {
      log_.push_back({what, int32_t(uint32_t(ctx.r4)), int32_t(uint32_t(ctx.r5))});
    };
  };
  RegisterRoutine(ThisImage(), sym::ContainerWidget_Build, logged("build"));
  RegisterRoutine(ThisImage(), sym::ContainerWidget_RefreshItemTexts, logged("texts"));
  RegisterRoutine(ThisImage(), sym::ContainerWidget_RefreshItems, logged("refresh"));
  RegisterRoutine(ThisImage(), sym::ContainerWidget_Destructor, logged("container destructor"));
  // The container's step finds the buttons of this frame on every entry.
  RegisterRoutine(ThisImage(), sym::ContainerWidget_InputState, [this, mapping](PPCContext&, uint8_t*) {
    log_.push_back({"input"});
    // The same buttons are written on every call, so they count as newly pressed again until the
    // test changes pressed_.
    for (uint32_t entry = 0; entry < kPadEntries; ++entry) {
      Poke<uint32_t>(mapping + offsetof(InputMapping, pads) + entry * sizeof(PadEntry) + offsetof(PadEntry, pressed),
                     pressed_);
    }
  });
  RegisterRoutine(ThisImage(), sym::ContainerWidget_SetItemState, [this](PPCContext& ctx, uint8_t*) {
    // The value is in the upper 32 bits of r4, the way ChangeValue packs it; the lower half is not
    // logged.
    log_.push_back({"base value", int32_t(uint32_t(ctx.r4 >> 32)), int32_t(uint32_t(ctx.r5))});
  });
  // The definition's id and maximum.
  RegisterRoutine(ThisImage(), sym::ContainerWidget_ReplaceItem, [this](PPCContext& ctx, uint8_t*) {
    const auto record = uint32_t(ctx.r5);
    log_.push_back({"replace " + std::to_string(int32_t(uint32_t(ctx.r4))), Peek<int32_t>(record + 28),
                    Peek<int32_t>(record + 52)});
  });
  // Routines handed to atexit are only noted by address, not run.
  RegisterRoutine(ThisImage(), sym::atexit,
                  [this](PPCContext& ctx, uint8_t*) { exit_routines_.push_back(uint32_t(ctx.r3)); });
}

void StageSelectTest::SeedTables() {
  for (uint32_t i = 0; i < 12; ++i) {
    // The 0xAB00 above the low byte shows whether a reader cuts the word down to a byte: entry 5
    // is 0xAB23, and its low byte is 35.
    Poke<uint32_t>(Addr(sym::StageSelectScreen_Option3Defaults) + 4 * i, 0xAB00 + 30 + i);
    Poke<uint32_t>(Addr(sym::StageSelectScreen_Option4DefaultsMode3) + 4 * i, 60 + i);
    Poke<uint32_t>(Addr(sym::StageSelectScreen_Option4Defaults) + 4 * i, 90 + i);
  }
  // Unequal durations make a skipped or extra part change the sum.
  for (uint32_t i = 0; i < 10; ++i) Poke<uint32_t>(Addr(sym::StageSelectScreen_PartDurations) + 4 * i, 100 * (i + 1));
  for (uint32_t i = 0; i < 3; ++i) {
    Poke<uint32_t>(Addr(sym::StageSelectScreen_PartOffsets) + 4 * i, 5 * i);
    Poke<uint32_t>(Addr(sym::StageSelectScreen_FirstItemIds) + 4 * i, 9 + i);
    Poke<uint32_t>(Addr(sym::StageSelectScreen_SecondItemIds) + 4 * i, 6 + i);
  }
}

uint32_t StageSelectTest::NewScreen() {
  screen_ = HeapAlloc(sizeof(StageSelectScreen));
  // The block is cleared first because the table, owner and holder words are written into it
  // afterwards; no guest constructor runs.
  for (uint32_t i = 0; i < sizeof(StageSelectScreen); i += 4) Poke<uint32_t>(screen_ + i, 0);
  Poke<uint32_t>(screen_, Addr(sym::StageSelectScreen_vtable));
  Poke<uint32_t>(screen_ + offsetof(StageSelectScreen, owner), owner_);
  Poke<uint32_t>(screen_ + offsetof(StageSelectScreen, start_record_holder), holder_);
  return screen_;
}

void StageSelectTest::SetItems(const std::vector<int32_t>& ids) {
  const auto count = uint32_t(ids.size());
  const uint32_t storage = HeapAlloc(80 * count);
  for (uint32_t i = 0; i < count; ++i) {
    // Zeroing comes before MakeEmpty and the id, which would otherwise be wiped. The string lies
    // at the start of the 80-byte record.
    for (uint32_t b = 0; b < 80; b += 4) Poke<uint32_t>(storage + 80 * i + b, 0);
    MakeEmpty(gp<GuestString>(storage + 80 * i));
    Poke<int32_t>(storage + 80 * i + offsetof(MenuItemRecord, id), ids[i]);
  }
  const uint32_t items = screen_ + offsetof(ContainerScreen, container.items);
  Poke<uint32_t>(items, HeapAlloc(4));
  // Begin, end and end of capacity, in that order. Three ids give an end at storage + 240, and an
  // empty list gives begin equal to end.
  Poke<uint32_t>(items + 12, storage);
  Poke<uint32_t>(items + 16, storage + 80 * count);
  Poke<uint32_t>(items + 20, storage + 80 * count);
}

uint32_t StageSelectTest::Item(uint32_t index) {
  // The start is read from the vector at each call, so the address follows a new SetItems. The
  // index is not checked against the item count.
  return Peek<uint32_t>(screen_ + offsetof(ContainerScreen, container.items) + 12) + 80 * index;
}

std::vector<uint8_t> StageSelectTest::Bytes(gp<StageSelectSettings> block) {
  std::vector<uint8_t> out;
  // Reading byte by byte keeps guest order, so expected offsets can be written without regard to
  // the host's byte order.
  for (uint32_t i = 0; i < sizeof(StageSelectSettings); ++i) out.push_back(Peek<uint8_t>(block.address() + i));
  return out;
}

void StageSelectTest::ChangeValue(int32_t value) {
  // The cast to uint32_t keeps a negative value from spreading its sign: -2 gives
  // 0xFFFFFFFE00001234. The 0x1234 and 0x5678 are markers that differ from the value, so a routine
  // reading the wrong half shows.
  Call(sym::StageSelectScreen_SetItemState, screen_, uint64_t(uint32_t(value)) << 32 | 0x1234u, uint64_t{0x5678});
}

}  // namespace orvane::main_image
