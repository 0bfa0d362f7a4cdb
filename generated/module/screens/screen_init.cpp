// The full-screen sequence's set-up, run once when its process starts: the
// work block with its ring of free fading sprites, the variant the active
// player's record chooses, the one-shot events of reaching the screen, the
// variant's stage tables and label records, and then the node's release and
// frame routines.
#include "generated/module/build/routine_versions.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/page_nodes.h"
#include "generated/module/screens/screen_captions.h"
#include "xrt/base/logging.h"

namespace orvane::module {
namespace {
namespace screen_init {

constexpr int32_t kWhiteFlash = 255;
constexpr uint32_t kEndChoiceCourse = 5;
// The word of the mode's 24-byte course entry that picks the sequence's
// end: word +16. The fourth character's stage event reads it as the first
// word of the mode rows that begin 16 bytes into the course table, which is
// the same word.
constexpr uint32_t kCourseWord = 4;
constexpr uint32_t kCourseEntryWords = 6;
constexpr uint32_t kScreenStagePairWord = 12;  // in the stage pair table
constexpr uint32_t kPanelTables[] = {3, 4};    // by variant
constexpr uint32_t kHoldOffTable = 6;
constexpr uint32_t kTableMode = 1;
constexpr uint32_t kScreenEventKey = 2;

struct PageSources {
  DataSymbol table;
  uint32_t pages;
};
const PageSources kPageSources[] = {{sym::PageSourceTableA, 19}, {sym::PageSourceTableB, 17}};

// The one-shot event of reaching the screen, by mode word (rows) and
// variant byte (columns); the second character's builds add a second one
// in the first two modes.
constexpr uint32_t kReachedModes = 3, kSecondEventModes = 2, kVariants = 2;
constexpr uint32_t kReachedEvents[kReachedModes][kVariants] = {
    {9, 10},
    {12, 13},
    {17, 18},
};
constexpr uint32_t kSecondEvents[kSecondEventModes][kVariants] = {
    {11, 16},
    {14, 15},
};
// The third character's builds know no modes: an event by variant byte, and
// a second one while the player's word is 0.
constexpr uint32_t kVariantEvent = 50, kSecondVariantEvent = 54;

// A player counts while its job is alive and it is not held out.
bool Counts(GuestContext& c, const PlayerBlock& player) {
  const uint32_t number = static_cast<uint32_t>(static_cast<int32_t>(player->number));
  const uint32_t jobs = player.game_block() + static_cast<uint32_t>(offsetof(GameBlockFixed, player_jobs));
  const uint32_t job = *gp<be<uint32_t>>(jobs + 4 * number);
  return c.Call<uint32_t>(sym::EventTableLookup, job) != 0 && player.screen_busy() == 0;
}

void Raise(GuestContext& c, uint32_t event) { c.Call(sym::ArmOneShotEvent, event); }

void RaiseByMode(GuestContext& c, const PlayerBlock& player, uint32_t mode) {
  const uint8_t variant = player->kind;
  if (mode < kReachedModes && variant < kVariants) Raise(c, kReachedEvents[mode][variant]);
}
void RaiseByModeWithSecond(GuestContext& c, const PlayerBlock& player, uint32_t mode) {
  RaiseByMode(c, player, mode);
  const uint8_t variant = player->kind;
  if (player.screen_second_event() == 0 && mode < kSecondEventModes && variant < kVariants) {
    Raise(c, kSecondEvents[mode][variant]);
  }
}
void RaiseByVariant(GuestContext& c, const PlayerBlock& player, uint32_t) {
  const uint8_t variant = player->kind;
  if (variant >= kVariants) return;
  Raise(c, kVariantEvent + variant);
  if (player.screen_second_event() == 0) Raise(c, kSecondVariantEvent + variant);
}

// The first character's normal module marks the stage in a mask of bits
// instead: for each mode (the bit within a nibble), the nibble of the
// player's variant, 2 higher while the player's word is 0; a mark in nibble
// 2 or 3 also marks nibble 0 or 1. Event 36 follows once every mode is
// marked in some nibble, event 33 once every mode is marked in nibble 2 or 3.
constexpr uint32_t kMaskNibbleBits = 4;
constexpr uint32_t kSecondNibbles = 2;
constexpr uint32_t kEveryNibbleModes[] = {0x1111, 0x2222, 0x4444};
constexpr uint32_t kSecondNibbleModes[] = {0x1100, 0x2200, 0x4400};
constexpr uint32_t kEveryNibbleEvent = 36, kSecondNibbleEvent = 33;

bool MarksEveryMode(uint32_t mask, const uint32_t (&modes)[3]) {
  for (const uint32_t m : modes) {
    if ((mask & m) == 0) return false;
  }
  return true;
}

void MarkProgress(GuestContext& c, const PlayerBlock& player, uint32_t mode) {
  const uint32_t nibble = static_cast<uint32_t>(player->kind) + (player.screen_second_event() == 0 ? kSecondNibbles : 0);
  const uint32_t n = mode + kMaskNibbleBits * nibble;
  // The shift takes the low six bits of n: from 32 to 63 it leaves no bit.
  const uint32_t shift = n & 63;
  const uint32_t bit = shift < 32 ? 1u << shift : 0;
  be<uint32_t>& mask = Word(c, sym::ProgressMaskWord);
  mask = mask.get() | bit | (bit >> 8);
  if (MarksEveryMode(mask, kEveryNibbleModes)) Raise(c, kEveryNibbleEvent);
  if (MarksEveryMode(mask, kSecondNibbleModes)) Raise(c, kSecondNibbleEvent);
}

void NoEvents(GuestContext&, const PlayerBlock&, uint32_t) {}

using ReachedEvents = void (*)(GuestContext& c, const PlayerBlock& player, uint32_t mode);

// What a library's set-up does about events: the routine that raises the
// events of reaching the screen, whether it looks at the current player
// only (else at both, the current one first), and whether it ends by
// signalling the screen's keyed events.
struct ScreenEvents {
  ReachedEvents raise;
  bool current_only = false;
  bool keyed = true;
};

void SetUpScreen(GuestContext& c, uint32_t key, uint32_t game_block, ScreenEvents events) {
  // Without its block the screen is not built: no node receives a block or
  // the routines, and the process asks for its own end.
  const gp<ScreenWorkBlock> block(AllocPageBlock(c, key, sizeof(ScreenWorkBlock), 0));
  if (!block) {
    XRT_LOG_ERROR(GameLog(), "No physical memory for the stage's work block; the stage screen is not set up");
    return;
  }
  SetPageNodeBlock(c, key, block.address());

  c.Call(sym::memset, block.address(), 0u, static_cast<uint32_t>(sizeof(ScreenWorkBlock)));
  ScreenWorkBlock& b = *block;
  b.game_block = game_block;

  for (uint32_t i = 0; i < kFadeSprites; ++i) {
    b.fade_sprite_ring[i] = block.address() + offsetof(ScreenWorkBlock, fade_sprites) + i * sizeof(FadeSprite);
  }
  b.ring_return = 0;
  b.ring_take = 0;
  b.fade_level = 0;

  const GameBlock game(game_block);
  const bool content = game.play_kind() == 0;
  b.phase = content ? kScreenOpening : kScreenClosing;
  b.sequence_state = 0;
  b.sub_mode = kScreenSequence;
  b.end_choice = 0;

  const uint32_t mode = game->mode;
  if (content && game->segment_word_104 >= 2 &&
      Word(c, sym::CourseTable, kCourseEntryWords * mode + kCourseWord) == kEndChoiceCourse) {
    b.end_choice = 1;
  }

  const uint32_t first = static_cast<uint32_t>(game->current_player.get());
  const PlayerBlock looked_at = game.player(first);
  const PlayerBlock chosen = Counts(c, looked_at) ? looked_at : game.player(~first & 1);
  b.variant = chosen->kind;

  if (content) {
    for (uint32_t i = 0; i < (events.current_only ? 1u : 2u); ++i) {
      const PlayerBlock player = game.player((i + first) & 1);
      if (Counts(c, player)) events.raise(c, player, mode);
    }

    if (b.variant < 2) {
      b.panel_table = c.Call<uint32_t>(sym::LoadStageTable, kPanelTables[b.variant], kTableMode);
      const PageSources& sources = kPageSources[b.variant];
      const gp<PageSourceEntry> entries = c.Data<PageSourceEntry>(sources.table);
      for (uint32_t page = 0; page < sources.pages; ++page) {
        c.Call(sym::CopyRecordArrays, entries[page].labels.get(), entries[page].count.get());
      }
    }
    Word(c, sym::CurrentStagePair, 0) = Word(c, sym::StagePairTable, kScreenStagePairWord).get();
    Word(c, sym::CurrentStagePair, 1) = Word(c, sym::StagePairTable, kScreenStagePairWord + 1).get();
    b.hold_off_table = c.Call<uint32_t>(sym::LoadStageTable, kHoldOffTable, kTableMode);
  }

  b.sparkles_stopped = 0;
  b.white_alpha = kWhiteFlash;

  InstallPageNode(c, key, block.address(), c.Address(sym::ReleaseScreenBlock), c.Address(sym::RunScreenFrame));
  if (events.keyed) c.Call(sym::SignalKeyedEvents, kScreenEventKey);
}

}  // namespace screen_init
}  // namespace

void InitScreen(GuestContext& c, uint32_t key, uint32_t game_block) {
  screen_init::SetUpScreen(c, key, game_block, {.raise = &screen_init::RaiseByMode});
}
void InitScreenWithProgressMask(GuestContext& c, uint32_t key, uint32_t game_block) {
  screen_init::SetUpScreen(c, key, game_block, {.raise = &screen_init::MarkProgress, .current_only = true});
}
void InitScreenWithSecondEvents(GuestContext& c, uint32_t key, uint32_t game_block) {
  screen_init::SetUpScreen(c, key, game_block, {.raise = &screen_init::RaiseByModeWithSecond});
}
// The third character's modules raise their events by variant byte for
// each counting player, the looked-at one first, as the other libraries do.
// Their set-up is read as the base set-up carried with the third
// character's layout and events, whose walk takes both players; the first
// character's normal-style set-up, the only one that looks at the
// looked-at player alone, is not the one these libraries carry, although
// that set-up's own description lists their events beside it as its
// variant.
void InitScreenByVariant(GuestContext& c, uint32_t key, uint32_t game_block) {
  screen_init::SetUpScreen(c, key, game_block, {.raise = &screen_init::RaiseByVariant});
}
// The fourth character's modules raise no event of reaching the screen and
// signal no keyed events; this set-up is also the start of their stage
// event that runs the twin routines.
void InitScreenWithoutEvents(GuestContext& c, uint32_t key, uint32_t game_block) {
  screen_init::SetUpScreen(c, key, game_block, {.raise = &screen_init::NoEvents, .keyed = false});
}

ORVANE_ROUTINE_VERSIONS(sym::InitScreen, &BuildDescriptor::screen_init, &InitScreen, &InitScreenWithProgressMask,
                        &InitScreenWithSecondEvents, &InitScreenByVariant, &InitScreenWithoutEvents);

}  // namespace orvane::module
