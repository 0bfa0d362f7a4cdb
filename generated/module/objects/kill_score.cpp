// Kill score awards: points to a player, and in the chain mode the player's
// chain counter (0 to 48) with its level (1, 3 or 6).
#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kNoAward = 0x400;
constexpr uint32_t kTenthPoints = 0x20;
constexpr uint32_t kModeWord = 84;  // in the game block
constexpr uint32_t kStageIndex = 88;
constexpr uint32_t kHoldWord = 20;  // in the player block
constexpr uint32_t kSourceClassWord = 12;
constexpr uint32_t kSourcePlayer = 8;
constexpr int32_t kChainTop = 48;
constexpr uint32_t kBonusStages = 4;  // stages below this take the first bonus value
constexpr uint32_t kBonusScale = 100;

struct AwardRecord {
  be<uint32_t> flags;
  uint8_t unused_4[4];
  be<uint32_t> player;  // the PlayerBlock that gets the points
};

be<int32_t>& PlayerWord(uint32_t player, uint32_t offset) {
  return *gp<be<int32_t>>(player + offset);
}

uint32_t GameBlockWord(uint32_t block, uint32_t offset) {
  return *gp<be<uint32_t>>(block + offset);
}

bool ChainMode(uint32_t mode) {
  return Build().chain_in_every_mode ? static_cast<int32_t>(mode) >= 1 : mode == 1;
}

void StepChain(uint32_t source, uint32_t player) {
  const BuildDescriptor& build = Build();
  const bool enemy = gp<be<uint32_t>>(source + kSourceClassWord)->get() != 0;
  be<int32_t>& counter = PlayerWord(player, build.player_chain_counter);
  be<int32_t>& level = PlayerWord(player, build.player_chain_level);
  const int32_t count = counter;
  if (PlayerWord(player, kHoldWord).get() != 0) {
    level = enemy || count >= kChainTop ? 6 : 3;
    if (count > kChainTop) counter = kChainTop;
    return;
  }
  const uint32_t block = PlayerWord(player, build.player_game_block).get();
  const uint32_t stage = GameBlockWord(block, kStageIndex);
  // Above stage 4 the step is 0x7FFFFFFF and the sums wrap.
  const int32_t step = static_cast<int32_t>((4u - stage) >> 1);
  int32_t next;
  if (!enemy) {
    level = 1;
    next = count == 0 ? AddWrap(step, 4) : AddWrap(AddWrap(count, step), 3);
  } else if (count == 0) {
    level = 6;
    next = AddWrap(step, 12);
  } else {
    level = 3;
    next = AddWrap(AddWrap(count, step), 10);
  }
  counter = next;
  if (next >= kChainTop) {
    counter = kChainTop;
    level = 3;
  }
}

uint32_t AwardKillScore(GuestContext& c, uint32_t source, gp<AwardRecord> award, uint32_t points) {
  const uint32_t flags = award->flags;
  if (flags & kNoAward) return 0;
  const uint32_t player = award->player;
  const uint32_t block = Word(c, sym::GameBlockPointer);
  // The chain lives in the player block: an award without one has no chain.
  if (ChainMode(GameBlockWord(block, kModeWord)) && player != 0) StepChain(source, player);
  if (flags & kTenthPoints) points /= 10;
  c.Call<uint32_t>(sym::AddScore, player, points, 0u);
  return 1;
}

uint32_t AwardKillScoreWithBonus(GuestContext& c, uint32_t source, gp<AwardRecord> award,
                                 uint32_t points) {
  const uint32_t block = Word(c, sym::GameBlockPointer);
  if (GameBlockWord(block, kModeWord) != 1) {
    const BuildDescriptor& build = Build();
    const uint32_t player = build.bonus_player_from_source
                                ? gp<be<uint32_t>>(source + kSourcePlayer)->get()
                                : award->player.get();
    if (player != 0) {
      const uint32_t stage = GameBlockWord(block, kStageIndex);
      const uint32_t value = build.player_bonus_values + (stage < kBonusStages ? 0 : 4);
      points += kBonusScale * static_cast<uint32_t>(PlayerWord(player, value).get());
    }
  }
  return AwardKillScore(c, source, award, points);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::AwardKillScore, AwardKillScore);
XRT_GUEST_ROUTINE(sym::AwardKillScoreWithBonus, AwardKillScoreWithBonus);

}  // namespace orvane::module
