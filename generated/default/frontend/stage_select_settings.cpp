// The stage select screen's settings block: which field each item edits,
// the defaults, the effective values of the options that fall back on the
// stage's defaults, the start time and the start record.

#include "generated/default/frontend/stage_select_screen.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kFramesPerSecond = 60;
// At 60 frames a second this is 225 seconds.
constexpr int32_t kSectionFrames = 13500;
constexpr uint8_t kNoLimit = 255;
// Both limits are compared with >, so option 5 passes 8 through unchanged and turns 9 into 255,
// while option 4 still counts 7 as plain and turns 8 into 255.
constexpr uint8_t kLastPlainOption5 = 8;
constexpr uint8_t kLastPlainOption4 = 7;
constexpr uint8_t kDefaultOption5 = 2;

// In these modes option 2 is a plain number; in the others its lowest bit is the part. Reading and
// storing item 2 must use the same test, or a stored number comes back changed.
bool SingleChoiceMode(int32_t mode) { return mode == 2 || mode == 4 || mode == 5; }
bool ModeFourOrFive(int32_t mode) { return mode == 4 || mode == 5; }

// The per-part tables of the game data, indexed by 2 x stage + part.
uint32_t PartIndex(gp<StageSelectSettings> s) { return 2u * s->stage + s->stage_part; }
// Stage 4, part 1 reads word 9, so stages 0 to 4 need ten words in a table. The words are 32 bits
// wide and only the lowest 8 bits are kept.
uint8_t PartDefault(GuestContext& c, DataSymbol table, gp<StageSelectSettings> s) {
  return uint8_t(c.Data<be<uint32_t>>(table)[PartIndex(s)].get());
}

}  // namespace

int32_t OwnerMode(GuestContext& c, gp<StageSelectScreen> screen) {
  return int32_t(LoaderModeNumber(c, screen->owner));
}

// The result points into the screen itself, so writing through it changes the live settings.
gp<StageSelectSettings> StageSettingsOf(gp<StageSelectScreen> screen) {
  return screen.at<StageSelectSettings>(offsetof(StageSelectScreen, settings));
}

int32_t StageSelectGetItemValue(GuestContext& c, gp<StageSelectScreen> screen, int32_t id) {
  const gp<StageSelectSettings> s = StageSettingsOf(screen);
  // Unsigned, so a negative id such as -1 falls to the default and reads as 0.
  switch (uint32_t(id)) {
    case 0: return 2 * s->stage + s->stage_part;
    case 1: return s->option1;
    case 2:
      // Only this item asks for the mode.
      if (SingleChoiceMode(OwnerMode(c, screen))) return s->option2;
      return 2 * s->option2 + s->option2_part;
    case 3: return s->option3;
    case 4: return s->option4;
    case 5: return s->option5;
    // Option 1 decides which of these three ids is on the screen, so they share one number, while
    // items 9, 10 and 11 each keep their own.
    case 6:
    case 7:
    case 8: return s->value6;
    case 9: return s->value9;
    case 10: return s->value10;
    case 11: return s->value11;
    case 12: return s->value12;
    case 13: return s->value13;
    case 14: return s->value14;
    case 15: return s->option15;
    case 16: return s->value16;
    default: return 0;
  }
}

// Byte fields keep the value's lowest 8 bits.
void StoreItemValue(GuestContext& c, gp<StageSelectScreen> screen, int32_t id, int32_t v) {
  const gp<StageSelectSettings> s = StageSettingsOf(screen);
  const auto byte = uint8_t(uint32_t(v));
  switch (uint32_t(id)) {
    case 0:
      // Undoes the packing in StageSelectGetItemValue: 7 becomes stage 3, part 1, and reads back
      // as 2 * 3 + 1.
      s->stage = uint8_t(uint32_t(v >> 1));
      s->stage_part = uint8_t(v & 1);
      break;
    case 1: s->option1 = byte; break;
    case 2:
      if (SingleChoiceMode(OwnerMode(c, screen))) {
        s->option2 = byte;
        // Clears a part that a two-part mode may have left behind.
        s->option2_part = 0;
      } else {
        s->option2 = uint8_t(uint32_t(v >> 1));
        s->option2_part = uint8_t(v & 1);
      }
      break;
    case 3: s->option3 = byte; break;
    case 4: s->option4 = byte; break;
    case 5: s->option5 = byte; break;
    case 6:
    case 7:
    case 8: s->value6 = v; break;
    case 9: s->value9 = v; break;
    case 10: s->value10 = v; break;
    case 11: s->value11 = v; break;
    case 12: s->value12 = v; break;
    case 13: s->value13 = v; break;
    case 14: s->value14 = v; break;
    case 15: s->option15 = byte; break;
    case 16: s->value16 = v; break;
    default: break;
  }
}

// On a block the constructor has cleared.
void StageSelectResetSettings(GuestContext& c, gp<StageSelectScreen> screen) {
  const gp<StageSelectSettings> s = StageSettingsOf(screen);
  s->option5 = kDefaultOption5;
  s->option4 = 0;
  // The starting values agree with the minimums in the row tables: item 10 begins at 1, and item
  // 11 does so only in modes 4 and 5. Fields not written here rely on the cleared block.
  const int32_t mode = OwnerMode(c, screen);
  if (mode == 2) {
    s->value9 = 0;
    s->value10 = 0;
    s->value11 = 0;
  } else if (ModeFourOrFive(mode)) {
    s->value10 = 1;
    s->value11 = 1;
  } else {
    s->value10 = 1;
  }
}

uint8_t EffectiveOption3(GuestContext& c, gp<StageSelectScreen> screen) {
  const gp<StageSelectSettings> s = StageSettingsOf(screen);
  // Choices are stored one higher to leave 0 free for the default: 3 gives 2, and 0 at stage 2,
  // part 1 reads word 5.
  if (s->option3 != 0) return uint8_t(s->option3 - 1);
  return PartDefault(c, sym::StageSelectScreen_Option3Defaults, s);
}

uint8_t EffectiveOption4(GuestContext& c, gp<StageSelectScreen> screen) {
  const gp<StageSelectSettings> s = StageSettingsOf(screen);
  const uint8_t option4 = s->option4;
  if (option4 > kLastPlainOption4) return kNoLimit;
  if (option4 != 0) return uint8_t(option4 - 1);
  const bool mode_three = OwnerMode(c, screen) == 3;
  return PartDefault(c, mode_three ? sym::StageSelectScreen_Option4DefaultsMode3 : sym::StageSelectScreen_Option4Defaults,
                     s);
}

// In frames at 60 a second: a chosen section, or the parts before the
// chosen one, each with the offset of option 1.
int32_t StageSelectStartTime(GuestContext& c, gp<StageSelectScreen> screen) {
  const gp<StageSelectSettings> s = StageSettingsOf(screen);
  // Section 1 starts at frame 0 and section 3 at 2 * 13500 = 27000. Option 1 has no influence
  // here.
  if (s->value14 != 0) return MulWrap(SubWrap(s->value14.get(), 1), kSectionFrames);
  const uint32_t parts_before = 2u * s->stage + (s->stage_part != 0 ? 1u : 0u);
  const gp<be<int32_t>> durations = c.Data<be<int32_t>>(sym::StageSelectScreen_PartDurations);
  const int32_t offset = c.Data<be<int32_t>>(sym::StageSelectScreen_PartOffsets)[s->option1];
  int32_t seconds = 0;
  // The offset counts once per earlier part: stage 1, part 1 sums parts 0 to 2, so an offset of 5
  // adds 15 seconds. Stage 0, part 0 gives 0.
  for (uint32_t i = 0; i < parts_before; ++i) seconds = AddWrap(seconds, AddWrap(durations[i].get(), offset));
  return MulWrap(seconds, kFramesPerSecond);
}

// The screen's own block keeps the raw values.
void WriteStartRecord(GuestContext& c, gp<StageSelectScreen> screen, uint32_t holder) {
  const gp<StageSelectSettings> record(holder + kReturnStartRecord);
  // The copy must come first, as the lines below overwrite some of its fields. The helpers read
  // the screen's block, not the record, so they still see the raw choices.
  c.Call(sym::memcpy, record, StageSettingsOf(screen), uint32_t(sizeof(StageSelectSettings)));
  // In the record this field holds a start time in frames, no longer a section number.
  record->value14 = StageSelectStartTime(c, screen);
  if (record->option5 > kLastPlainOption5) record->option5 = kNoLimit;
  record->option3 = EffectiveOption3(c, screen);
  record->option4 = EffectiveOption4(c, screen);
  // In mode 2 the number of item 9 serves for all three fields.
  if (OwnerMode(c, screen) == 2) {
    record->value10 = record->value9.get();
    record->value11 = record->value9.get();
  }
}

XRT_GUEST_ROUTINE(sym::StageSelectScreen_GetItemValue, StageSelectGetItemValue);
XRT_GUEST_ROUTINE(sym::StageSelectScreen_ResetSettings, StageSelectResetSettings);
XRT_GUEST_ROUTINE(sym::StageSelectScreen_EffectiveOption3, EffectiveOption3);
XRT_GUEST_ROUTINE(sym::StageSelectScreen_EffectiveOption4, EffectiveOption4);
XRT_GUEST_ROUTINE(sym::StageSelectScreen_StartTime, StageSelectStartTime);

}  // namespace orvane::main_image
