// The third character's score award: a hit's points go to the player, then
// by the player's mode either a score effect marks the award (mode 0, on an
// alternating rule) or the player's counter C rises (modes 1 and 2).

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/score_award.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {
namespace {
namespace ambrel_score_award {

constexpr uint32_t kPointsPerUnit = 10;
constexpr uint32_t kPlainEffect = 4, kBoostedEffect = 5;
constexpr uint32_t kEffectLayer = 125;
constexpr uint32_t kLockedAwardState = 2;
constexpr int32_t kFullGauge = 40;
// Counter C's steps in mode 2 start at 10,000, each a share of the counter.
constexpr uint32_t kModeTwoThreshold = 10000;
constexpr uint32_t kLockedShare = 10000, kFlaggedShare = 1000, kPlainShare = 5000;
constexpr int32_t kCounterCTop = 9999;
constexpr int32_t kModeTwoCounterCTop = 30000;

uint32_t ModeOf(PlayerBlock player) { return GameBlock(player.game_block())->mode.get(); }

void AwardModeOne(GuestContext& c, PlayerBlock player, uint32_t flag, uint32_t state) {
  const int32_t gauge = player.gauge().get();
  if (player.award_rule_flag().get() != 0) {
    if (gauge != 0 || state == kLockedAwardState) return;
    if (flag != 0) AddToCounterC(c, player.address(), 3);
    return;
  }
  if (gauge < kFullGauge) return;
  if (state != kLockedAwardState) {
    AddToCounterC(c, player.address(), flag != 0 ? 2 : 1);
  } else if (flag != 0) {
    AddToCounterC(c, player.address(), 3);
  }
}

void AwardModeTwo(GuestContext& c, PlayerBlock player, uint32_t flag, uint32_t state) {
  const uint32_t g = player.counter_c().get();
  if (g < kModeTwoThreshold) return;
  const int32_t gauge = player.gauge().get();
  uint32_t step;
  if (player.award_rule_flag().get() != 0) {
    if (gauge != 0) return;
    step = state == kLockedAwardState ? 1 : flag != 0 ? 3 : 2;
  } else {
    if (gauge < kFullGauge) return;
    step = state == kLockedAwardState ? g / kLockedShare : flag != 0 ? g / kFlaggedShare : g / kPlainShare;
  }
  AddToCounterC(c, player.address(), step);
}

// Mode 0's effect: on the phases of counter A by the period word that the
// kill link and the status display divide the same counter by (the game
// flow sets it by course), odd phases for a flagged player, even ones
// otherwise (no period: phase 0).
void AwardModeZero(GuestContext& c, PlayerBlock player, uint32_t position, uint32_t flag, uint32_t state) {
  if (state != 0) return;
  const GameBlock block(player.game_block());
  const uint32_t kind = block.ambrel_bullet_variant_word(0).get() != 0 ? kBoostedEffect : kPlainEffect;
  if (flag == 0) return;
  const uint32_t period = Word(c, sym::SidePhaseDivisor);
  const uint32_t phase = period != 0 ? player.counter_a().get() / period : 0;
  const bool odd = (phase & 1) != 0;
  if (player.award_rule_flag().get() != 0 ? !odd : odd) return;
  CreationWords& spawn = Creation(c);
  spawn.x = gp<be<int32_t>>(position)->get();
  spawn.y = gp<be<int32_t>>(position + 4)->get();
  spawn.number = kEffectLayer;
  spawn.kind = kind;
  c.Call(sym::SpawnEffect, kind, kEffectLayer, 0u);
}

}  // namespace ambrel_score_award
}  // namespace

uint32_t AddToCounterC(GuestContext&, uint32_t record, uint32_t amount) {
  using namespace ambrel_score_award;
  const PlayerBlock player(record);
  const int32_t value = static_cast<int32_t>(player.counter_c().get() + amount);
  int32_t kept = value;
  switch (ModeOf(player)) {
    case 0:
    case 1: kept = value >= kCounterCTop ? kCounterCTop : value; break;
    case 2: kept = value >= kModeTwoCounterCTop ? kModeTwoCounterCTop : value; break;
    default: break;
  }
  player.counter_c() = static_cast<uint32_t>(kept);
  return static_cast<uint32_t>(kept);
}

void AmbrelAwardScoreWithEffect(GuestContext& c, gp<HitRecord> report, uint32_t owner, uint32_t units,
                                uint32_t position, uint32_t flag) {
  using namespace ambrel_score_award;
  // The hit's other party, and the shape it links: a shape that carries a
  // link of its own takes the party's word but scores nothing. A party
  // without a linked shape scores.
  const gp<HitEntry> other(report->other_body.get());
  if (!other) return;
  if (const gp<HitShape> shape{other->first_shape.get()}) {
    if (const uint32_t word = other->copy_word) shape->params.copy_word = word;
    if (shape->params.tag.get() != 0) return;
  }
  c.Call(sym::AddScore, owner, kPointsPerUnit * (units + 1));
  const PlayerBlock player(owner);
  const uint32_t state = Word(c, sym::AwardStateWord);
  switch (ModeOf(player)) {
    case 0: AwardModeZero(c, player, position, flag, state); break;
    case 1: AwardModeOne(c, player, flag, state); break;
    case 2: AwardModeTwo(c, player, flag, state); break;
    default: break;
  }
}

ORVANE_ROUTINE_VERSIONS(sym::AddToCounterC, &BuildDescriptor::ambrel_mode_routines, kNotBuilt, &AddToCounterC);

}  // namespace orvane::module
