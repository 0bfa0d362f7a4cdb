// The second and fourth characters' small player routines on their record
// layout (player records and tables 4 bytes lower than the base layout):
// the side object's contact, which never sets off an automatic bomb, the
// test that neither player is busy, a high-score entry getter, the pair
// getter (the third character's too) and the option-byte comparison that
// can pass over byte 3.

#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {
namespace {
namespace second_layout_side_routines {

// The words of this layout's player record that these routines read.
struct SecondLayoutPlayerWords {
  uint8_t record_owned_0[28];
  be<uint32_t> busy;  // non-zero: the player is busy
  uint8_t record_owned_32[80];
  be<uint32_t> guard;  // with the block's guard word: contacts are ignored
};
XRT_CHECK_OFFSET(SecondLayoutPlayerWords, busy, 28);
XRT_CHECK_OFFSET(SecondLayoutPlayerWords, guard, 112);

// The high-score tables and the pair table of this layout's block.
constexpr uint32_t kHighScoreRanks = 5;
struct SecondLayoutHighScoreEntry {
  uint8_t entry_owned_0[28];
  be<uint32_t> word_28;
  uint8_t entry_owned_32[4];
};
XRT_CHECK_OFFSET(SecondLayoutHighScoreEntry, word_28, 28);
XRT_CHECK_SIZE(SecondLayoutHighScoreEntry, 36);

struct SecondLayoutPair {
  be<uint32_t> first;
  be<uint32_t> second;
};
XRT_CHECK_SIZE(SecondLayoutPair, 8);

struct SecondLayoutTables {
  uint8_t block_owned_0[268];
  SecondLayoutPair pairs[1];  // indexed by the caller
  uint8_t block_owned_276[92];
  SecondLayoutHighScoreEntry high_scores[1][kHighScoreRanks];  // table = mode + 3 x selector
};
XRT_CHECK_OFFSET(SecondLayoutTables, pairs, 268);
XRT_CHECK_OFFSET(SecondLayoutTables, high_scores, 368);

// The player's side object: its player record and the switch that makes it
// ignore harmful contacts.
struct SideObject {
  uint8_t object_owned_0[80];
  be<uint32_t> player_record;
  uint8_t ignore_harm;
};
XRT_CHECK_OFFSET(SideObject, player_record, 80);
XRT_CHECK_OFFSET(SideObject, ignore_harm, 84);

// What touched the side object.
struct SideContact {
  be<uint32_t> flags;
  be<uint32_t> pickup_kind;
};
constexpr uint32_t kPickupContact = 0x40;
constexpr uint32_t kHarmfulContact = 0x0C18;

SecondLayoutPlayerWords& PlayerWords(const PlayerBlock& player) {
  return *gp<SecondLayoutPlayerWords>(player.address());
}

// A pickup of kind 0 raises the side's level and plays its sound; a harmful
// contact that no guard stops is a hit, whatever bombs the player holds.
uint32_t SideObjectContact(GuestContext& c, gp<SideContact> contact, uint32_t, gp<SideObject> side) {
  const uint32_t flags = contact->flags;
  if ((flags & kPickupContact) != 0) {
    if (contact->pickup_kind.get() == 0) {
      c.Call(sym::RaiseSideLevel, side.address(), 0u);
      c.Call(sym::SideKindSound, side.address());
    }
    return 1;
  }
  if (side->ignore_harm != 0) return 1;
  const PlayerBlock player(side->player_record);
  const GameBlock block(player.game_block());
  // The two guards are summed as the game does, unsigned.
  if (block->body_leave_word.get() + PlayerWords(player).guard.get() != 0) return 1;
  if ((flags & kHarmfulContact) == 0) return 1;
  c.Call(sym::PlayerSideHit, side.address());
  return 1;
}

// The argument's word +4 is the block; 1 when neither player is busy.
struct BlockHolder {
  uint8_t holder_owned_0[4];
  be<uint32_t> block;
};
XRT_CHECK_OFFSET(BlockHolder, block, 4);

uint32_t BothPlayersIdle(GuestContext&, gp<BlockHolder> holder) {
  const GameBlock block(holder->block);
  return PlayerWords(block.player(0)).busy.get() == 0 && PlayerWords(block.player(1)).busy.get() == 0 ? 1 : 0;
}

// Word +28 of the player's own entry in its high-score table, 0 without one.
uint32_t GetHighScoreEntryWord28(GuestContext& c, uint32_t record) {
  const uint32_t rank = c.Call<uint32_t>(sym::FindPlayerHighScoreRank, record);
  if (rank == 0) return 0;
  const PlayerBlock player(record);
  const GameBlock block(player.game_block());
  const uint32_t table = block->mode.get() + 3u * player->kind;
  // The entry address as the game computes it, 32-bit.
  const uint32_t entry = block.address() + uint32_t{offsetof(SecondLayoutTables, high_scores)} +
                         table * uint32_t{sizeof(SecondLayoutHighScoreEntry) * kHighScoreRanks} +
                         (rank - 1) * uint32_t{sizeof(SecondLayoutHighScoreEntry)};
  return gp<SecondLayoutHighScoreEntry>(entry)->word_28;
}

// Copies pair i of the record's pair table to the output.
uint32_t GetPairEntry(GuestContext&, uint32_t record, gp<SecondLayoutPair> out, uint32_t index) {
  const uint32_t at = record + uint32_t{offsetof(SecondLayoutTables, pairs)} + index * uint32_t{sizeof(SecondLayoutPair)};
  const SecondLayoutPair& pair = *gp<SecondLayoutPair>(at);
  out->first = pair.first.get();
  out->second = pair.second.get();
  return 1;
}

// The stored header's option bytes against the expected pattern; with the
// skip flag byte 3 may differ.
constexpr uint32_t kOptionByteOffset = 20;
constexpr uint32_t kOptionBytes = 8;
constexpr uint32_t kSkippableOptionByte = 3;

uint32_t OptionBytesMatch(GuestContext&, uint32_t skip) {
  const uint8_t* header = xrt::kit::HostOf(ThisImage().Address(sym::StoredHeader) + kOptionByteOffset);
  const uint8_t* pattern = xrt::kit::HostOf(ThisImage().Address(sym::OptionBytePattern));
  for (uint32_t k = 0; k < kOptionBytes; ++k) {
    if (skip != 0 && k == kSkippableOptionByte) continue;
    if (header[k] != pattern[k]) return 0;
  }
  return 1;
}

}  // namespace second_layout_side_routines
}  // namespace

#define ORVANE_SECOND_LAYOUT_ROUTINE(field, name)                               \
  ORVANE_ROUTINE_VERSIONS(sym::name, &BuildDescriptor::field, kNotBuilt, \
                          &second_layout_side_routines::name)
ORVANE_SECOND_LAYOUT_ROUTINE(second_layout_side_routines, SideObjectContact);
ORVANE_SECOND_LAYOUT_ROUTINE(second_layout_side_routines, BothPlayersIdle);
ORVANE_SECOND_LAYOUT_ROUTINE(second_layout_side_routines, GetHighScoreEntryWord28);
ORVANE_SECOND_LAYOUT_ROUTINE(second_layout_pair_getter, GetPairEntry);
ORVANE_SECOND_LAYOUT_ROUTINE(option_bytes_skip, OptionBytesMatch);
#undef ORVANE_SECOND_LAYOUT_ROUTINE

}  // namespace orvane::module
