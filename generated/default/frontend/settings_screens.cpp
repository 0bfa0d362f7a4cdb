// The settings screens' classes: which settings word each item edits, the
// loading of the items' values, the storing of a changed value and the
// destructors.
//
// Sections: SETTINGS WORDS, ITEM VALUES, DESTRUCTORS, ENTRIES.

#include "generated/default/frontend/settings_screens.h"

#include "generated/default/frontend/front_end_services.h"

namespace orvane::main_image {

// Connects menu items to the words of a screen settings record and moves values both ways.
// FindSettingWord turns an item id into a guest address, or 0 when the item has no word;
// ReadItemValues fills the items through it, and SetItemState stores a changed value and applies
// the record to the live settings. SettingsOf picks the record by class, so the same code edits a
// copy inside the screen or a record owned elsewhere. Layout and style rows are reached through a
// repaired index, so a mere lookup can write to the record.
gp<ScreenSettings> LiveScreenSettings(GuestContext& c) { return TheSaveData(c)->screen_settings.get(); }

template <SettingsClass K>
gp<ScreenSettingsRecord> SettingsOf(gp<ContainerScreen> screen) {
  // The branch is taken at compile time, since the two screen structs hold different things at
  // offset 360.
  if constexpr (K == SettingsClass::kA || K == SettingsClass::kB) {
    // The copy is part of the screen object, so this pointer is good only while the screen exists.
    return screen.at<ScreenSettingsRecord>(offsetof(SettingsCopyScreen, copy));
  } else {
    // The screen stores just a pointer here, so an edit on F opened from A lands in A's working
    // copy.
    return screen.at<SettingsEditScreen>()->settings.get();
  }
}

// A stored -3 becomes 0 and a stored 9 becomes 7; an index already in range is returned without a
// write.
int32_t RepairRowIndex(be<int32_t>& index) {
  const int32_t stored = index;
  if (stored < 0) {
    index = 0;
  } else if (stored >= kScreenSettingsSlots) {
    index = kScreenSettingsSlots - 1;
  }
  return index;
}

// The index is converted to unsigned, so a negative one becomes a huge number and counts as past
// the last item.
gp<MenuItemRecord> ItemAt(GuestContext& c, gp<ContainerScreen> screen, int32_t index) {
  return gp<MenuItemRecord>(CheckedElement(c, screen.at<GuestVector>(offsetof(ContainerScreen, container.items)),
                                           uint32_t(index), sizeof(MenuItemRecord)));
}

int32_t ItemCount(gp<ContainerScreen> screen) {
  return int32_t(VectorCount(screen.at<GuestVector>(offsetof(ContainerScreen, container.items)), sizeof(MenuItemRecord)));
}

void ApplyLiveSettings(GuestContext& c, gp<ScreenSettingsRecord> settings) {
  c.Call(sym::ApplyScreenSettings, LiveScreenSettings(c), settings);
}

void SetScreenState(GuestContext& c, gp<ContainerScreen> screen, CodeSymbol stub) {
  screen->container.widget.state_routine = c.Address(stub);
}

// The access of a selection outside the items raises the library's error;
// the activation goes no further.
std::optional<int32_t> TakeSelectedItem(GuestContext& c, gp<ContainerScreen> screen, int32_t argument) {
  // The item is fetched before the hook runs, so a selection outside the items returns without any
  // acknowledgement.
  const gp<MenuItemRecord> item = ItemAt(c, screen, screen->container.current);
  if (!item) return std::nullopt;
  c.CallVirtual(screen, kWidgetSlotAcknowledgeChoice);
  // A cancel also needs a valid selection and also runs the hook; just the id is replaced by -1.
  return argument == kActivationCancelled ? kActivationCancelled : item->id.get();
}

void ReportActivation(gp<ContainerScreen> screen, int32_t id) {
  if (const uint32_t target = screen->container.widget.first) *gp<be<int32_t>>(target) = id;
}

// ---------------------------------------------------------------------------
// SETTINGS WORDS
// ---------------------------------------------------------------------------

namespace {

// The index is repaired before it is multiplied, which keeps the address inside the eight rows: a
// stored 12 gives row 7.
gp<ScreenLayout> ActiveLayout(gp<ScreenSettingsRecord> s) {
  return gp<ScreenLayout>(s.address() + offsetof(ScreenSettingsRecord, layouts) +
                          uint32_t(RepairRowIndex(s->layout_index)) * sizeof(ScreenLayout));
}

gp<PictureStyle> ActiveStyle(gp<ScreenSettingsRecord> s) {
  return gp<PictureStyle>(s.address() + offsetof(ScreenSettingsRecord, styles) +
                          uint32_t(RepairRowIndex(s->style_index)) * sizeof(PictureStyle));
}

// This word belongs to the screen, not to the record. F and H keep the chosen preset or source row
// here until their load item is activated.
uint32_t ClassWord(gp<ContainerScreen> screen) { return screen.address() + offsetof(SettingsEditScreen, class_word); }

}  // namespace

template <SettingsClass K>
uint32_t FindSettingWord(GuestContext&, gp<ContainerScreen> screen, int32_t id) {
  const gp<ScreenSettingsRecord> s = SettingsOf<K>(screen);
  const auto n = uint32_t(id);  // negative ids compare above every mapped one
  if constexpr (K == SettingsClass::kA) {
    if (n == 0) return s.address() + offsetof(ScreenSettingsRecord, layout_index);
    if (n == 1) return s.address() + offsetof(ScreenSettingsRecord, style_index);
    return 0;
  } else if constexpr (K == SettingsClass::kD) {
    RepairRowIndex(s->style_index);  // checked although no row is used
    // The ids follow the storage order of the record's first five words: id 3 gives offset 12.
    return n < 5 ? s.address() + 4 * n : 0;
  } else if constexpr (K == SettingsClass::kE) {
    const uint32_t row = ActiveStyle(s).address();
    // E's items edit five consecutive words starting 24 bytes into the active style row, so id 2
    // gives offset 32.
    return n < 5 ? row + 24 + 4 * n : 0;
  } else if constexpr (K == SettingsClass::kF) {
    const uint32_t row = ActiveStyle(s).address();
    // Indexed by item id. The last three are out of storage order: ids 3, 4 and 5 edit offsets 16,
    // 20 and 12.
    constexpr int32_t kWords[] = {0, 4, 8, 16, 20, 12};
    if (n < 6) return row + uint32_t(kWords[n]);
    return n == 7 ? ClassWord(screen) : 0;
  } else if constexpr (K == SettingsClass::kG) {
    const uint32_t row = ActiveLayout(s).address();
    // On G the class word is the mode and selects which layout item of the row is edited.
    const auto mode = uint32_t(screen.at<SettingsEditScreen>()->class_word.get());
    // With mode 2, id 3 gives the word 12 bytes into the row's third layout item.
    return n < 6 ? row + offsetof(ScreenLayout, items) + mode * sizeof(LayoutItem) + 4 * n : 0;
  } else if constexpr (K == SettingsClass::kH) {
    const uint32_t row = ActiveLayout(s).address();
    // Offset 0 is a real word, the one of id 0, so a missing word needs a marker of its own.
    constexpr int32_t kNone = -1;
    // Indexed by item id; id 6 is the gap and edits nothing.
    constexpr int32_t kWords[] = {0, 4, 20, 12, 16, 8, kNone, 24, 28};
    if (n < 9) return kWords[n] == kNone ? 0 : row + uint32_t(kWords[n]);
    return n == 13 ? ClassWord(screen) : 0;
  } else {
    // B is the one class left for this branch.
    const uint32_t row = ActiveLayout(s).address();
    constexpr int32_t kWords[] = {0, 4, 8, 24, 28};
    if (n < 5) return row + uint32_t(kWords[n]);
    // Item 5 edits a word of the record itself, so it does not depend on the active layout row.
    return n == 5 ? s.address() + offsetof(ScreenSettingsRecord, mode_index) : 0;
  }
}

// ---------------------------------------------------------------------------
// ITEM VALUES
// ---------------------------------------------------------------------------

void LoadItemValues(GuestContext& c, gp<ContainerScreen> screen, SettingWordFinder find, int32_t unshown) {
  // The count is taken again before every step.
  for (int32_t i = 0; i < ItemCount(screen); ++i) {
    const gp<MenuItemRecord> item = ItemAt(c, screen, i);
    // An item without a word, such as one that just opens a page, keeps its value and its marker.
    if (const uint32_t word = find(c, screen, item->id)) {
      item->value = gp<be<int32_t>>(word)->get();
      item->previous_value = unshown;
    }
  }
}

template <SettingsClass K>
void ReadItemValues(GuestContext& c, gp<ContainerScreen> screen) {
  LoadItemValues(c, screen, FindSettingWord<K>, kValueNotSet);
}

template <SettingsClass K>
void SetItemState(GuestContext& c, gp<ContainerScreen> screen, uint64_t entry_high, uint64_t entry_low) {
  // The new value is the upper half of the register pair's first word: 0x0000000500000000 gives 5.
  const auto value = int32_t(uint32_t(entry_high >> 32));
  c.Call(sym::ContainerWidget_SetItemState, screen, entry_high, entry_low);

  const gp<MenuItemRecord> item = ItemAt(c, screen, screen->container.current);
  if (!item) return;

  // On B and H, items 0 and 1 edit the first two words of the active layout row, which hold row
  // codes.
  constexpr bool kRowCodeItems = K == SettingsClass::kB || K == SettingsClass::kH;
  if constexpr (kRowCodeItems) {
    // A row code item never rests on 0 or 16: it shows 8 next frame, which
    // then lands in the settings word too.
    const auto id = uint32_t(item->id.get());
    const int32_t shown = item->value;
    if (id <= 1 && (shown == 0 || shown == 16)) {
      item->value = 8;
      item->previous_value = -1;
    }
  }

  // The reported value is stored, not the 8 set above: after a reported 16 the word holds 16 while
  // the item already holds 8.
  if (const uint32_t word = FindSettingWord<K>(c, screen, item->id)) {
    *gp<be<int32_t>>(word) = value;
    ApplyLiveSettings(c, SettingsOf<K>(screen));
  }

  // Runs even when the item has no settings word, and after the store, so the sync sees the new
  // value.
  if constexpr (kRowCodeItems || K == SettingsClass::kA) SyncRowCodes<K>(c, screen);
}

// ---------------------------------------------------------------------------
// DESTRUCTORS
// ---------------------------------------------------------------------------

template <SettingsClass K>
void DestroySettingsScreen(GuestContext& c, gp<ContainerScreen> screen, uint32_t flags) {
  *screen.at<be<uint32_t>>() = c.Address(kSettingsScreenTables[size_t(K)]);
  if constexpr (K == SettingsClass::kA || K == SettingsClass::kB) {
    LiveScreenSettings(c)->run_counter = 0;
  } else if constexpr (K == SettingsClass::kG) {
    const gp<ScreenSettings> live = LiveScreenSettings(c);
    // The mode is read before the base destructor below, which may release the screen's memory.
    const int32_t mode = screen.at<SettingsEditScreen>()->class_word;
    live->items[mode].counter = 0;
    live->run_counter = 1;
  }
  c.Call(sym::ContainerWidget_DeletingDestructor, screen, flags);
}

// ---------------------------------------------------------------------------
// ENTRIES
// ---------------------------------------------------------------------------

#define ORVANE_SETTINGS_CLASS(letter)                                                                   \
  template uint32_t FindSettingWord<SettingsClass::k##letter>(GuestContext&, gp<ContainerScreen>, int32_t); \
  template void ReadItemValues<SettingsClass::k##letter>(GuestContext&, gp<ContainerScreen>);             \
  template gp<ScreenSettingsRecord> SettingsOf<SettingsClass::k##letter>(gp<ContainerScreen>);           \
  XRT_GUEST_ROUTINE(sym::Settings_MenuScreen##letter##_FindSettingWord, FindSettingWord<SettingsClass::k##letter>); \
  XRT_GUEST_ROUTINE(sym::Settings_MenuScreen##letter##_ReadItemValues, ReadItemValues<SettingsClass::k##letter>);   \
  XRT_GUEST_ROUTINE(sym::Settings_MenuScreen##letter##_SetItemState, SetItemState<SettingsClass::k##letter>);       \
  XRT_GUEST_ROUTINE(sym::Settings_MenuScreen##letter##_Destructor, DestroySettingsScreen<SettingsClass::k##letter>);

// The template bodies are in this source, so the other sources can link to them only through these
// explicit instantiations. Each line also binds the class's four guest routines.
ORVANE_SETTINGS_CLASS(A)
ORVANE_SETTINGS_CLASS(B)
ORVANE_SETTINGS_CLASS(D)
ORVANE_SETTINGS_CLASS(E)
ORVANE_SETTINGS_CLASS(F)
ORVANE_SETTINGS_CLASS(G)
ORVANE_SETTINGS_CLASS(H)

#undef ORVANE_SETTINGS_CLASS

}  // namespace orvane::main_image
