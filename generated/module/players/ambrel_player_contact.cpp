// The third character's contact callback of a player-side drawing entry: a
// pick-up contact steps the player's level (up to level 7) with its sound,
// or plays the second pick-up sound; any other contact with a hit bit hits
// the player, but only while neither protection countdown runs and the hit
// lock is off.

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/ship_routines.h"

namespace orvane::module {
namespace {
namespace ambrel_player_contact {

struct ContactEntry {
  be<uint32_t> flags;        // 0x40: a pick-up; 0xC18: the hit bits
  be<uint32_t> pickup_kind;  // 0 or 1
};
XRT_CHECK_OFFSET(ContactEntry, pickup_kind, 4);

// The player-side object's work area: the words the callback reads.
struct PlayerSideWork {
  uint8_t owned_0[56];
  be<uint32_t> level;
  uint8_t owned_60[20];
  be<uint32_t> player;       // its player record
  uint8_t hit_lock;          // non-zero ignores hits
};
XRT_CHECK_OFFSET(PlayerSideWork, level, 56);
XRT_CHECK_OFFSET(PlayerSideWork, player, 80);
XRT_CHECK_OFFSET(PlayerSideWork, hit_lock, 84);

constexpr uint32_t kPickupContact = 0x40;
constexpr uint32_t kHitContacts = 0xC18;
constexpr uint32_t kTopSteppedLevel = 6;

uint32_t AmbrelPlayerContactCallback(GuestContext& c, gp<ContactEntry> entry, uint32_t, gp<PlayerSideWork> work) {
  const uint32_t flags = entry->flags.get();
  if ((flags & kPickupContact) != 0) {
    const uint32_t kind = entry->pickup_kind.get();
    if (kind == 0) {
      if (work->level.get() <= kTopSteppedLevel) ApplyTypeToShip(c, work.address(), 0);
      c.Call(sym::PlayContactSoundA, work.address());
    } else if (kind == 1) {
      c.Call(sym::PlayContactSoundB, work.address());
    }
    return 1;
  }
  if (work->hit_lock != 0) return 1;
  const PlayerBlock player(work->player.get());
  // The player block's word +120 counts the protection down in these
  // modules; a hit counts only while it and the record's own are both out.
  const uint32_t protection =
      GameBlock(player.game_block())->body_leave_word.get() + player.protection_countdown().get();
  if (protection == 0 && (flags & kHitContacts) != 0) c.Call(sym::StartPlayerHit, work.address());
  return 1;
}

}  // namespace ambrel_player_contact
}  // namespace

uint32_t AmbrelShipContact(GuestContext& c, uint32_t entry, uint32_t params, uint32_t ship) {
  using namespace ambrel_player_contact;
  return AmbrelPlayerContactCallback(c, gp<ContactEntry>(entry), params, gp<PlayerSideWork>(ship));
}


}  // namespace orvane::module
