/*
 * Builds models and entry lists in guest memory for screen tests and puts doubles in place of the
 * routines that would act on them. The constructor hands the console services a user state of its
 * own and registers the doubles; NewModel, InitModel and AddNested then fill the tables that those
 * doubles consult. Keys are filed under the model's address, but labels and carried blocks under
 * that of the entry list, kModelEntryList bytes further on. Most doubles append a line to one
 * shared log, which TakeEvents hands over and empties.
 */
#include "generated/default/tests/screens_test.h"

#include <cstdio>

namespace orvane::main_image {
namespace {

constexpr uint32_t kModelSize = kModelEntryList + sizeof(AnimatedLayout);
constexpr uint32_t kNestedParts = 4;

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%08X", value);
  return text;
}

}  // namespace

ScreensTest::ScreensTest() {
  mapping_ = SeedInputMapping(sizeof(InputMapping));
  hub_ = Peek<uint32_t>(Addr(sym::ServiceHubPointer));
  const uint32_t services = Peek<uint32_t>(hub_ + offsetof(ServiceHub, console));
  user_state_ = Alloc(sizeof(UserState));
  Poke<uint32_t>(services + offsetof(ConsoleServices, user_state), user_state_);
  SetUser(kNoUser, false);

  RegisterRoutine(ThisImage(), sym::ListWidget_ShowRowText, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back("row text " + std::to_string(int32_t(ctx.r4)) + " " + std::to_string(uint32_t(ctx.r5)));
  });
  RegisterRoutine(ThisImage(), sym::Entry524List_FindByKey, [this](PPCContext& ctx, uint8_t*) {
    const std::string key = ReadText(uint32_t(ctx.r4));
    // The routine receives the entry list, not the model, so the offset that ListOf added is taken
    // off again before the look-up.
    const auto& keys = keys_[uint32_t(ctx.r3) - kModelEntryList];
    const auto found = keys.find(key);
    // On a miss the output word keeps whatever the caller put there; r3 alone tells the two cases
    // apart.
    if (found != keys.end()) Poke<uint32_t>(uint32_t(ctx.r5), found->second);
    ctx.r3 = found != keys.end() ? 1 : 0;
  });
  RegisterRoutine(ThisImage(), sym::Entry524List_At, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t list = uint32_t(ctx.r3);
    ctx.r3 = Peek<uint32_t>(list + offsetof(AnimatedLayout, parts) + 12) + uint32_t(ctx.r4) * kNamedItemEntrySize;
  });
  RegisterRoutine(ThisImage(), sym::ReadParameterBlock, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t list = uint32_t(ctx.r3);
    const std::string name = ReadText(uint32_t(ctx.r4));
    const uint32_t mode = uint32_t(ctx.r5);
    events_.push_back("block " + labels_[list] + " " + name + " " + std::to_string(mode));
    const auto found = carried_[list].find(name);
    if (found == carried_[list].end()) {
      // An uncarried block stops the list but leaves its name and end frame as they were.
      SetPlaying(list, false);
      return;
    }
    // Bit 0x10 starts the block without renaming: with mode 0x10 Primary still returns the earlier
    // block, with mode 0 it returns this one.
    if (!(mode & 0x10)) StandOn(list, name);
    Poke<int32_t>(list + offsetof(AnimatedLayout, end_frame), found->second);
    SetPlaying(list, true);
  });
  RegisterRoutine(ThisImage(), sym::SetColourRecursive, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back("colour " + labels_[uint32_t(ctx.r3)] + " " + Hex(uint32_t(ctx.r4)));
  });
  RegisterRoutine(ThisImage(), sym::Entry524List_Seek, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t list = uint32_t(ctx.r3);
    const float t = float(ctx.f1);
    events_.push_back("seek " + labels_[list] + " " + std::to_string(int(t)));
    SetPlayPosition(list, t);
  });
  RegisterRoutine(ThisImage(), sym::PlaySoundEffect, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back("sound " + std::to_string(uint32_t(ctx.r3)));
  });
}

uint32_t ScreensTest::NewModel(const std::string& label, const std::vector<std::string>& keys) {
  const uint32_t model = Alloc(kModelSize);
  InitModel(model, label, keys);
  return model;
}

void ScreensTest::InitModel(uint32_t model, const std::string& label, const std::vector<std::string>& keys) {
  // The extra entry is part 0, which has no key: two keys give three entries, and the second key
  // maps to part 2.
  const uint32_t count = uint32_t(keys.size()) + 1;
  const uint32_t parts = Alloc(count * kNamedItemEntrySize);
  Poke<uint32_t>(model + offsetof(NamedItemEntries, first), parts);
  Poke<uint32_t>(model + offsetof(NamedItemEntries, end), parts + count * kNamedItemEntrySize);
  for (uint32_t i = 0; i < keys.size(); ++i) keys_[model][keys[i]] = i + 1;
  labels_[ListOf(model)] = label;
  // StandOn assigns through the guest's string routine, so the name has to be a valid empty string
  // first.
  MakeEmpty(gp<GuestString>(ListOf(model) + offsetof(AnimatedLayout, shown_block_name)));
  StandOn(ListOf(model), "");
}

uint32_t ScreensTest::AddNested(uint32_t model, const std::string& key, const std::string& label) {
  const uint32_t list = Alloc(sizeof(AnimatedLayout));
  const uint32_t parts = Alloc(kNestedParts * kNamedItemEntrySize);
  Poke<uint32_t>(list + offsetof(AnimatedLayout, parts) + 12, parts);
  Poke<uint32_t>(list + offsetof(AnimatedLayout, parts) + 16, parts + kNestedParts * kNamedItemEntrySize);
  // A part reaches its list in two hops, payload to holder to list, hence the one-word holder. The
  // at() below throws for a key the model was not given.
  const uint32_t holder = Alloc(4);
  Poke<uint32_t>(holder, list);
  Poke<uint32_t>(PartAt(model, keys_[model].at(key)) + offsetof(LayoutPart, payload), holder);
  labels_[list] = label;
  StandOn(list, "");
  return list;
}

void ScreensTest::StandOn(uint32_t list, const std::string& block) {
  const uint32_t name = list + offsetof(AnimatedLayout, shown_block_name);
  Call(sym::std_string_assign_chars, name, String(block), uint32_t(block.size()));
}

std::string ScreensTest::Primary(uint32_t list) {
  return ReadString(list + offsetof(AnimatedLayout, shown_block_name));
}

void ScreensTest::Press(int32_t pad, uint32_t pressed, uint32_t repeated) {
  // The other pads are zeroed as well, so each call replaces the whole input; a pad outside the
  // range, such as -1, clears them all.
  for (uint32_t i = 0; i < kPadEntries; ++i) {
    const uint32_t entry = mapping_ + offsetof(InputMapping, pads) + i * uint32_t(sizeof(PadEntry));
    Poke<uint32_t>(entry + offsetof(PadEntry, pressed), int32_t(i) == pad ? pressed : 0);
    Poke<uint32_t>(entry + offsetof(PadEntry, repeat), int32_t(i) == pad ? repeated : 0);
  }
}

std::vector<std::string> ScreensTest::TakeEvents() {
  std::vector<std::string> taken;
  taken.swap(events_);
  return taken;
}

}  // namespace orvane::main_image
