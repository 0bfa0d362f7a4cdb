// The ship's hits: the loss of a ship and the start of its destruction, the
// hit entry's handler (a type re-apply, a hit, or a hit turned into the
// special attack), the ship's removal and its sounds.
#include "generated/module/build/routine_versions.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/players/player_pose.h"
#include "generated/module/players/ship_routines.h"
#include "generated/module/players/slot_units.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace ship_hits {

constexpr uint32_t kFireHoldOnHit = 224;
constexpr int8_t kHoldCountdown = 16;
constexpr uint32_t kLastShipEffect = 1;
constexpr uint32_t kReapplyKind = 0x40;
constexpr uint32_t kHitKinds = 0xC18;
constexpr uint32_t kSoundChannel = 5;  // + the player number
constexpr uint32_t kSoundTail = 254;
constexpr int8_t kShipTypes = 4;

// A sound's two argument bytes for ship types 0 and 1, then 2 and 3.
struct ShipSound {
  uint32_t first_pair[2];
  uint32_t second_pair[2];
};
constexpr ShipSound kChangeSound = {{240, 95}, {200, 105}};
constexpr ShipSound kLostSoundLateStage = {{246, 95}, {206, 105}};  // from stage 2 on
constexpr ShipSound kLostSound = {{245, 95}, {205, 105}};

void Play(GuestContext& c, gp<PlayerShip> ship, const ShipSound& sound) {
  const uint32_t* bytes = FirstShipPair(ship->ship_type) ? sound.first_pair : sound.second_pair;
  c.Call(sym::PushSoundCommand, kSoundChannel + ship->player, bytes[0], bytes[1], kSoundTail);
}

void PlayerShipHitRoutine(GuestContext& c, uint32_t ship) { PlayerShipHit(c, gp<PlayerShip>(ship)); }
void PlayShipChangeSoundRoutine(GuestContext& c, uint32_t ship) { PlayShipChangeSound(c, gp<PlayerShip>(ship)); }
void PlayShipLostSoundRoutine(GuestContext& c, uint32_t ship) { PlayShipLostSound(c, gp<PlayerShip>(ship)); }

// The special attack a hit starts while the player has stock: the pose's
// special sequence and the ship type's attack, the ship left alive.
void TurnHitIntoSpecial(GuestContext& c, gp<PlayerShip> ship, PlayerBlock status) {
  StartPoseSpecial(gp<PlayerPose>(PoseRecordOf(c, ship->player)));
  status->end_signal = 1;
  const int8_t type = ship->ship_type;
  if (type >= 0 && type < kShipTypes) {
    c.Call<uint32_t>(sym::TriggerSpecial, status.address(), static_cast<int32_t>(type), 1u);
  }
}

uint32_t PlayerShipMessage(GuestContext& c, uint32_t report, uint32_t, uint32_t address) {
  const gp<PlayerShip> ship(address);
  const uint32_t kinds = *gp<be<uint32_t>>(report);
  if (kinds & kReapplyKind) {
    if (gp<be<uint32_t>>(report + 4)->get() == 0) {
      ApplyTypeToShip(c, address, 0);
      PlayShipChangeSound(c, ship);
    }
    return 1;
  }

  const PlayerBlock status(ship->status);
  const GameBlock block(status.game_block());
  if (ship->special_state != kShipNormal) return 1;
  if (block->body_leave_word.get() + status.countdown().get() != 0) return 1;
  if ((kinds & kHitKinds) == 0) return 1;

  if (status.stock_items() == 0 || block.player(0)->end_signal.get() != 0 || block.player(1)->end_signal.get() != 0) {
    c.Call(sym::PlayerShipHit, ship.address());
  } else {
    TurnHitIntoSpecial(c, ship, status);
  }
  return 1;
}

void PlayerShipRemove(GuestContext& c, uint32_t key) {
  // A key that no node carries has no ship to remove.
  const gp<EventNode> node(FindEventNode(c, key));
  if (!node) return;
  const gp<PlayerShip> ship(node->argument);
  // With the removal queue full the entry is switched off at once, so that
  // it never reports a contact to a ship that has gone.
  RetireHitEntry(c, gp<HitEntry>(ship->hit_entry));
  c.Call(sym::CallTableEntryRoutine, ship->linked_entry.get());
}

}  // namespace ship_hits

void PlayerShipHit(GuestContext& c, gp<PlayerShip> ship) {
  using namespace ship_hits;
  const PlayerBlock status(ship->status);
  const GameBlock block(status.game_block());
  Word(c, sym::NoFireTimer) = kFireHoldOnHit;
  status.event_hold() = 1;
  status.segment_word_32() = 1;
  status.loss_counter() = status.loss_counter().get() + 1;

  const uint32_t value = block->level_frames;
  block->level_frames = (value & ~0xFu) - (value >> 4);

  c.Call(sym::LoseLife, status.address());
  ClearOptionSlots(c, status);

  ship->hold_fire_mode = 0;
  ship->hold_countdown = kHoldCountdown;
  ship->speed = ship->normal_speed.get();
  if (const gp<HitEntry> entry(ship->hit_entry); entry) entry->enabled = 0;
  ship->special_step_timer = 1;
  ship->special_step_count = 0;
  ship->special_state = kShipDestroyed;

  if (status.stock().get() == 0) {
    c.Call<uint32_t>(sym::SpawnItem, kLastShipEffect, ship->x.get(), ship->y.get());
    if (Build().ship_loss_flag_pair && block.item_near_screen().get() != 0) block.playing_word() = 1;
  }

  StartPoseDestruction(c, gp<PlayerPose>(PoseRecordOf(c, ship->player)), ship.address());
}

void PlayShipChangeSound(GuestContext& c, gp<PlayerShip> ship) { ship_hits::Play(c, ship, ship_hits::kChangeSound); }

void PlayShipLostSound(GuestContext& c, gp<PlayerShip> ship) {
  const GameBlock block(PlayerBlock(ship->status).game_block());
  ship_hits::Play(c, ship, block->stage.get() > 1 ? ship_hits::kLostSoundLateStage : ship_hits::kLostSound);
}

// A side object's hit: the ship's where the player's side object is the
// ship; in the first character's normal module the side objects are the
// player's two slot units, and the hit is the unit's miss.
ORVANE_ROUTINE_VERSIONS(sym::PlayerShipHit, &BuildDescriptor::player_units, &ship_hits::PlayerShipHitRoutine,
                        &StartUnitMiss);
// In the second to fourth characters' libraries the ship's hit entry runs
// the character's own contact routine.
ORVANE_ROUTINE_VERSIONS(sym::PlayerShipMessage, &BuildDescriptor::ship_hit_handler, &ship_hits::PlayerShipMessage,
                        &SideObjectShipContact, &AmbrelShipContact);
XRT_GUEST_ROUTINE(sym::PlayerShipRemove, ship_hits::PlayerShipRemove);
XRT_GUEST_ROUTINE(sym::PlayShipChangeSound, ship_hits::PlayShipChangeSoundRoutine);
XRT_GUEST_ROUTINE(sym::PlayShipLostSound, ship_hits::PlayShipLostSoundRoutine);

}  // namespace orvane::module
