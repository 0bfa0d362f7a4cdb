// The second and fourth characters' small player routines on their record
// layout (player records and tables 4 bytes lower than the base layout):
// the side object's contact, which never sets off an automatic bomb, the
// test that neither player is busy, a high-score entry getter, the pair
// getter (the third character's too). Their option-byte comparison that can
// pass over byte 3 is the record head's default test. The first character's normal module has its own
// side object contact under the same symbol (pickups, charging contacts
// and automatic specials on its two-side records) and a hit that is the
// slot unit's miss; the side object's kind effect step is its ship's shot
// routine (fire_control.cpp).

#include "generated/module/players/second_layout_side_routines.h"

#include <algorithm>
#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/players/ship_routines.h"
#include "xrt/kit/numeric.h"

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

struct SecondLayoutTables {
  uint8_t block_owned_0[368];
  SecondLayoutHighScoreEntry high_scores[1][kHighScoreRanks];  // table = mode + 3 x selector
};
XRT_CHECK_OFFSET(SecondLayoutTables, high_scores, 368);

// The player's side object is its ship record (PlayerShip): in the first
// character's normal module, a slot unit's record with its tail. Its player
// record is the ship's status word, and its special state makes it ignore
// harmful contacts; the normal module's contact also reads its side (the
// unit number), position, level (the shot level) and kind (the shot type),
// and keeps its timers, marks and heat in the tail.

// What touched the side object.
struct SideContact {
  be<uint32_t> flags;
  be<uint32_t> pickup_kind;
  uint8_t contact_owned_8[12];
  be<int32_t> x, y;  // 16.16
};
XRT_CHECK_OFFSET(SideContact, x, 20);
constexpr uint32_t kPickupContact = 0x40;
constexpr uint32_t kChargeableContact = 0x10;
constexpr uint32_t kHarmfulContact = 0x0C18;

SecondLayoutPlayerWords& PlayerWords(const PlayerBlock& player) {
  return *gp<SecondLayoutPlayerWords>(player.address());
}

// A pickup of kind 0 raises the side's level and plays its sound; a harmful
// contact that no guard stops is a hit, whatever bombs the player holds.
uint32_t SideObjectContact(GuestContext& c, gp<SideContact> contact, uint32_t, gp<PlayerShip> side) {
  const uint32_t flags = contact->flags;
  if ((flags & kPickupContact) != 0) {
    if (contact->pickup_kind.get() == 0) {
      ApplyTypeToShip(c, side.address(), 0);
      c.Call(sym::SideKindSound, side.address());
    }
    return 1;
  }
  if (side->special_state != 0) return 1;
  const PlayerBlock player(side->status);
  const GameBlock block(player.game_block());
  // The two guards are summed as the game does, unsigned.
  if (block->body_leave_word.get() + PlayerWords(player).guard.get() != 0) return 1;
  if ((flags & kHarmfulContact) == 0) return 1;
  c.Call(sym::PlayerSideHit, side.address());
  return 1;
}

// ---- The first character's normal module: two side objects per player --

constexpr int32_t kTopSideLevel = 7;
constexpr uint32_t kSideSoundCommand = 5;
struct SoundArguments {
  uint32_t a, b, c;
};
constexpr SoundArguments kPlainPickupSound{240, 95, 254};
constexpr SoundArguments kMarkedPickupSound{200, 105, 254};

constexpr int32_t kHeatStep = 8, kHottest = 255;
constexpr int32_t kNearReach = 8 * 0x10000;
constexpr int32_t kNearDrain = -111;
constexpr int32_t kNearHold = 32, kFarRest = 5;
constexpr uint32_t kNearFrameSpread = 2;
constexpr int32_t kNearFramesLeast = 2;
constexpr int32_t kFullChargeMarkStep = 16;
constexpr uint32_t kChargeModes = 3;
constexpr int32_t kChargedGlow = 47;
constexpr int32_t kFastModeWord = 2;
constexpr int32_t kFastFill = 3, kSecondModeFill = 2, kSlowFill = 1;
constexpr uint32_t kSideKinds = 4;

// The state of a side's automatic special, one 160-byte entry per side.
struct SideAutoSpecial {
  uint8_t entry_owned_0[80];
  be<uint32_t> started;
  be<uint32_t> word_84;
  be<uint32_t> word_88;
  be<uint32_t> word_92;
  be<uint32_t> held;
  uint8_t entry_owned_100[60];
};
XRT_CHECK_OFFSET(SideAutoSpecial, started, 80);
XRT_CHECK_OFFSET(SideAutoSpecial, held, 96);
XRT_CHECK_SIZE(SideAutoSpecial, 160);

SlotPlayerRecord& PlayerOf(const PlayerShip& side) { return *gp<SlotPlayerRecord>(side.status.get()); }
GameBlock BlockOf(const SlotPlayerRecord& player) { return GameBlock(player.game_block.get()); }
bool FullCharge(const PlayerSlotRecord& slot) { return slot.gauge.get() >= kSlotGaugeMaximum; }

// The side's own copy of the ring-burst flag; the side index is the
// object's byte, of which only the low bit names a side.
void ClearRingBurst(SlotPlayerRecord& player, uint32_t side) {
  be<uint32_t>& flag = player.ring_burst[side & 1];
  if (flag.get() != 0) flag = 0;
}

// The larger of the two distances plus half the smaller, in 32 bits as
// the game measures it.
int32_t ContactDistance(const SideContact& contact, const PlayerShip& side) {
  const auto magnitude = [](int32_t d) { return d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d); };
  const uint32_t dx = magnitude(SubWrap(contact.x.get(), side.x.get()));
  const uint32_t dy = magnitude(SubWrap(contact.y.get(), side.y.get()));
  return static_cast<int32_t>(std::max(dx, dy) + std::min(dx, dy) / 2);
}

uint32_t SideOf(const PlayerShip& side) { return side.player; }
// The kind is the unsigned byte: only 0 to 3 name a kind.
uint32_t KindOf(const PlayerShip& side) { return static_cast<uint8_t>(side.ship_type); }

void AddCharge(GuestContext& c, gp<PlayerShip> side, int32_t amount) {
  c.Call(sym::AdjustSlotGauge, side->status.get(), SideOf(*side), static_cast<uint32_t>(amount));
}

// A pickup: kind 0 raises the side's level up to the top one and plays the
// pickup sound (brighter once the current side's word is set), kind 1 the
// kind's own sound.
void SidePickup(GuestContext& c, const SideContact& contact, gp<PlayerShip> side) {
  const uint32_t kind = contact.pickup_kind.get();
  if (kind == 1) {
    c.Call(sym::SideKindSound, side.address());
    return;
  }
  if (kind != 0) return;
  if (static_cast<uint32_t>(side->formation.get()) < static_cast<uint32_t>(kTopSideLevel)) {
    ApplyTypeToShip(c, side.address(), 0);
  }
  SlotPlayerRecord& player = PlayerOf(*side);
  const bool marked = static_cast<int32_t>(player.slot(player.current_slot.get()).flag.get()) >= 1;
  const SoundArguments& sound = marked ? kMarkedPickupSound : kPlainPickupSound;
  c.Call(sym::PushSoundCommand, kSideSoundCommand + SideOf(*side), sound.a, sound.b, sound.c);
}

// A charging contact in contact mode 1 fills the side's charge by 1 (with
// the full-charge mark by the mode when the other side is full), until both
// sides are full.
void FillingContact(GuestContext& c, gp<PlayerShip> side) {
  SlotPlayerRecord& player = PlayerOf(*side);
  PlayerShipTail& t = *TailOf(side);
  const GameBlock block = BlockOf(player);
  if (block.slot_gauge_gate().get() == 0 && FullCharge(player.slot(0)) && FullCharge(player.slot(1))) return;
  if (t.full_charge_mark().get() != 0) return;
  t.full_charge_mark() = 0;
  const uint32_t mode = block->mode.get();
  if (mode < kChargeModes) {
    if (player.link_word.get() == 0 && FullCharge(player.other())) {
      t.full_charge_mark() = kFullChargeMarkStep * static_cast<int32_t>(mode + 1);
    }
    AddCharge(c, side, 1);
  }
  ClearRingBurst(player, SideOf(*side));
}

// Otherwise, while the other side is not full: a near contact drains the
// charge once per hold, a far one fills it a little on every other frame
// after a short rest.
void GrazingContact(GuestContext& c, const SideContact& contact, gp<PlayerShip> side) {
  SlotPlayerRecord& player = PlayerOf(*side);
  PlayerShipTail& t = *TailOf(side);
  if (player.link_word.get() != 0 || FullCharge(player.other())) return;
  if (ContactDistance(contact, *side) <= kNearReach) {
    if (t.near_timer().get() != 0) return;
    AddCharge(c, side, kNearDrain);
    t.sparkle_switch() = 1;
    const int32_t spread = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kNearFrameSpread));
    t.near_timer() = kNearHold;
    t.short_timer() = kNearHold;
    t.far_countdown = kFarRest;
    t.sparkle_frames() = AddWrap(spread, kNearFramesLeast);
    ClearRingBurst(player, SideOf(*side));
    return;
  }
  if (t.short_timer().get() != 0) return;
  t.short_timer() = 1;
  if (t.far_countdown.get() != 0) {
    t.far_countdown = SubWrap(t.far_countdown.get(), 1);
    return;
  }
  // Either of the module's two gauge mode words fills faster.
  int32_t fill = kSlowFill;
  if (static_cast<int32_t>(Word(c, sym::GaugeModeWordA).get()) >= kFastModeWord ||
      static_cast<int32_t>(Word(c, sym::GaugeModeWordB).get()) >= kFastModeWord) {
    fill = kFastFill;
  } else if (BlockOf(player)->mode.get() == 1) {
    fill = kSecondModeFill;
  }
  AddCharge(c, side, fill);
}

// A harmful contact spends one of the side's specials automatically while
// no player holds one back; without one both of the player's side objects
// take the hit.
void HarmfulContact(GuestContext& c, uint32_t flags, gp<PlayerShip> side) {
  PlayerShip& o = *side;
  if (o.special_state != 0) return;
  SlotPlayerRecord& player = PlayerOf(o);
  const GameBlock block = BlockOf(player);
  // The two guards are summed as the game does, unsigned.
  if (block->body_leave_word.get() + static_cast<uint32_t>(player.link_value.get()) != 0) return;
  if ((flags & kHarmfulContact) == 0) return;

  const uint32_t s = SideOf(o) & 1;
  const auto held_back = [&](uint32_t k) { return gp<SlotPlayerRecord>(block.player(k).address())->word_12.get() != 0; };
  if (player.slot(s).stock.get() != 0 && !held_back(0) && !held_back(1)) {
    SideAutoSpecial& special = gp<SideAutoSpecial>(c.Address(sym::SideAutoSpecials))[s];
    if (special.started.get() == 0 && special.held.get() == 0) {
      special.started = 1;
      special.word_88 = 1;
      special.word_92 = 1;
      special.word_84 = 0;
    }
    player.word_12 = 1;
    c.Call(sym::SpendSlotGauge, o.status.get());
    if (KindOf(o) < kSideKinds) c.Call(sym::TriggerSpecial, o.status.get(), KindOf(o), 1u);
    return;
  }
  c.Call(sym::PlayerSideHit, side.address());
  const uint32_t other = c.Address(sym::PlayerShipRecords) + (s ^ 1) * Build().player_ship_size;
  c.Call(sym::PlayerSideHit, other);
}

uint32_t CommonSideObjectContact(GuestContext& c, gp<SideContact> contact, uint32_t, gp<PlayerShip> side) {
  const uint32_t flags = contact->flags;
  if ((flags & kPickupContact) != 0) {
    SidePickup(c, *contact, side);
    return 1;
  }
  if (TailOf(side)->swap_pending.get() == 0) {
    HarmfulContact(c, flags, side);
    return 1;
  }
  if ((flags & kChargeableContact) == 0) return 1;
  PlayerShipTail& t = *TailOf(side);
  t.heat = std::min(AddWrap(t.heat.get(), kHeatStep), kHottest);
  if (side->hold_fire_mode == 1) {
    FillingContact(c, side);
  } else {
    GrazingContact(c, *contact, side);
  }
  t.charged() = 1;
  t.glow_a() = kChargedGlow;
  if (t.glow_b().get() == 0) t.glow_b() = kChargedGlow;
  return 1;
}

// The argument's word +4 is the block.
struct BlockHolder {
  uint8_t holder_owned_0[4];
  be<uint32_t> block;
};
XRT_CHECK_OFFSET(BlockHolder, block, 4);

}  // namespace second_layout_side_routines
}  // namespace

uint32_t BothPlayersIdle(GuestContext&, uint32_t holder_address) {
  using namespace second_layout_side_routines;
  const GameBlock block(gp<BlockHolder>(holder_address)->block);
  return PlayerWords(block.player(0)).busy.get() == 0 && PlayerWords(block.player(1)).busy.get() == 0 ? 1 : 0;
}

// Word +28 of the player's own entry in its high-score table, 0 without one.
uint32_t GetHighScoreEntryWord28(GuestContext& c, uint32_t record) {
  using namespace second_layout_side_routines;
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

uint32_t SideObjectShipContact(GuestContext& c, uint32_t contact, uint32_t params, uint32_t ship) {
  using namespace second_layout_side_routines;
  return SideObjectContact(c, gp<SideContact>(contact), params, gp<PlayerShip>(ship));
}

// On the second layout the side object is the player's ship: its contact is
// the ship's hit handler and stands at that symbol alone (ship_hits.cpp).
ORVANE_ROUTINE_VERSIONS(sym::SideObjectContact, &BuildDescriptor::side_object_contact, kNotBuilt,
                        &second_layout_side_routines::CommonSideObjectContact);

}  // namespace orvane::module
