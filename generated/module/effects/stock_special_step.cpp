// The stock specials' frame step: every active slot drains its player's
// words, runs its kind's routine, and, on the frame its routine ends it,
// gives back its sprite-list record, clears the player's word +12, lowers
// the active count and sets the game block's burst end word to 64; then
// both particle pools step.
#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace stock_special_step {

constexpr uint32_t kSlots = 2;
constexpr uint32_t kParticlePools = 2;
constexpr uint32_t kParticlePoolSize = 15368;
// Kinds 0 and 1 run the first routine, 2 and 3 the second; larger kinds
// nothing.
constexpr uint32_t kFirstKinds = 2, kKinds = 4;
constexpr uint32_t kEndedSlotWord = 64;
// The common build's drains: the gauge word falls by 3 and the item tally
// rises by 1 while the mode word B is below 2; the tally then falls by 3 in
// every mode.
constexpr int32_t kGaugeDrain = 3, kTallyRise = 1, kTallyDrain = 3;
constexpr int32_t kTallyCeiling = 999999;
constexpr int32_t kTallyModeWord = 2;

// A slot's words the step reads (the others belong to the start and the
// kind routines).
struct StockSpecialSlot {
  be<uint32_t> kind;
  be<int32_t> active;         // its kind routine clears it to end the slot
  be<uint32_t> player_index;  // the player that started it, by number
  uint8_t owned_12[44];
  be<uint32_t> player;  // the player record that started it
  uint8_t owned_60[20];
  be<uint32_t> sprite_entry;  // 0 for none
};
XRT_CHECK_OFFSET(StockSpecialSlot, active, 4);
XRT_CHECK_OFFSET(StockSpecialSlot, player_index, 8);
XRT_CHECK_OFFSET(StockSpecialSlot, player, 56);
XRT_CHECK_OFFSET(StockSpecialSlot, sprite_entry, 80);

const StockSpecialStepRules& Rules() { return Build().stock_special_step; }

gp<StockSpecialSlot> Slot(const GuestContext& c, uint32_t k) {
  return gp<StockSpecialSlot>(c.Address(sym::StockSpecialSlots) + Rules().slot_size * k);
}
// The particle pools follow the slots.
uint32_t ParticlePool(const GuestContext& c, uint32_t k) {
  return c.Address(sym::StockSpecialSlots) + Rules().slot_size * kSlots + kParticlePoolSize * k;
}

int32_t AtLeast(int32_t value, int32_t floor) { return value < floor ? floor : value; }

void DrainCommon(const PlayerBlock& p, bool tally_mode) {
  if (!tally_mode) {
    p.common_gauge() = AtLeast(SubWrap(p.common_gauge(), kGaugeDrain), 0);
    const int32_t tally = AddWrap(p.common_tally(), kTallyRise);
    p.common_tally() = tally >= kTallyCeiling ? kTallyCeiling : tally;
  }
  p.common_tally() = AtLeast(SubWrap(p.common_tally(), kTallyDrain), 0);
}

void DrainBaseForm(const PlayerBlock& p) {
  const StockSpecialStepRules& rules = Rules();
  const int32_t mode = GameBlock(p.game_block())->mode;
  const bool in_mode = rules.mode_test == StockSpecialModeTest::kModeOne ? mode == 1 : mode != 0;
  for (const StockSpecialDrainWord& word : rules.drained) {
    if (word.offset == 0) continue;
    be<int32_t>& value = *gp<be<int32_t>>(p.address() + word.offset);
    const int32_t drained = SubWrap(value.get(), rules.step);
    const int32_t floor = in_mode ? word.floor_in_mode : word.floor_otherwise;
    value = floor == kUnbounded ? drained : AtLeast(drained, floor);
  }
}

void StepSlots(GuestContext& c, bool common) {
  // The mode word is read once, before the slots.
  const bool tally_mode = static_cast<int32_t>(Word(c, sym::ModeWordB).get()) >= kTallyModeWord;
  for (uint32_t k = 0; k < kSlots; ++k) {
    const gp<StockSpecialSlot> slot = Slot(c, k);
    if (slot->active == 0) continue;
    const PlayerBlock p(slot->player);
    if (common) {
      DrainCommon(p, tally_mode);
    } else {
      DrainBaseForm(p);
    }

    const uint32_t kind = slot->kind;
    if (kind < kFirstKinds) {
      c.Call(sym::StepStockSpecialKindA, slot.address());
    } else if (kind < kKinds) {
      c.Call(sym::StepStockSpecialKindB, slot.address());
    }
    if (slot->active != 0) continue;

    // Ended this frame. The slot keeps its record's address; with the
    // stack full the record is switched off where it stands, so that no hit
    // reaches a slot that has ended.
    if (slot->sprite_entry != 0) RetireHitEntry(c, gp<HitEntry>(slot->sprite_entry.get()));
    const GameBlock stage(Word(c, sym::StockSpecialGameBlock));
    const PlayerBlock ended = common ? p : stage.player(slot->player_index);
    ended->end_signal = 0;
    be<uint32_t>& active = Word(c, sym::StockSpecialCount);
    active = active.get() - 1;
    stage.burst_end_word() = kEndedSlotWord;
  }
  for (uint32_t k = 0; k < kParticlePools; ++k) c.Call(sym::StepStockSpecialParticles, ParticlePool(c, k));
}

}  // namespace stock_special_step

void StepStockSpecialsCommon(GuestContext& c) { stock_special_step::StepSlots(c, true); }
void StepStockSpecialsBaseForm(GuestContext& c) { stock_special_step::StepSlots(c, false); }

}  // namespace

// The base module's own step is not built here.
ORVANE_ROUTINE_VERSIONS(sym::StepStockSpecials, &BuildDescriptor::stock_special_version, kNotBuilt,
                        &StepStockSpecialsCommon, &StepStockSpecialsBaseForm);

}  // namespace orvane::module
