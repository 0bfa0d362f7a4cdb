/*
 * Lays out one game block and one player record in emulated memory and puts them in a quiet state
 * that the score tests then change field by field. Noise goes down first and the named fields are
 * written over it, so a routine that reads some other field gets a repeatable but meaningless
 * value. Job liveness is answered from alive_jobs_, and events and sounds are recorded by doubles
 * for Events() and Sounds() to return.
 */
#include "generated/module/tests/player_score_fixture.h"

#include <algorithm>
#include <random>

namespace orvane::module {
namespace {

constexpr uint32_t kBlockSize = 2048;
constexpr uint32_t kRecordSize = 196;

void Scatter(uint8_t* bytes, uint32_t size, uint32_t seed) {
  std::mt19937 noise(seed);
  for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(noise());
}

}  // namespace

PlayerRecordTest::PlayerRecordTest(const BuildDescriptor& build) : ModuleTest(build) {
  block_ = Alloc(kBlockSize);
  record_ = Alloc(kRecordSize);
  // Separate seeds keep the record from repeating the block's opening bytes, so mixing up the two
  // addresses changes what is read.
  Scatter(base() + block_, kBlockSize, 0x5EED0001);
  Scatter(base() + record_, kRecordSize, 0x5EED0002);
  // The fields every routine reads, in a quiet state: player 0 in play, no
  // extends, no holds, course 0, segment 0.
  Poke<uint8_t>(record_ + kFlags, 1);
  Poke<int8_t>(record_ + kNumber, 0);
  Poke<uint8_t>(record_ + kShip, 0);
  SetStock(3, 3);
  for (uint32_t offset : {kFrameFlagA, kFrameFlagB, kScore, kExtendIndex, kCueState, kCountdown, kOutOfPlay,
                          kContinueWait, kTallyValue, kTallyTotal, kTallyCountdown, kGauge, kGaugeHold,
                          kGaugeCountdown, kIdle}) {
    SetR(offset, 0);
  }
  for (uint32_t i = 0; i < 4; ++i) SetR(kCounts + 4 * i, 0);
  // No score lies above 0xFFFFFFFF, so this threshold cannot be crossed.
  SetR(kExtends, 0xFFFFFFFF);
  SetR(kExtendMode, 2);
  // The pointer's place depends on the build, so it comes from the descriptor.
  SetR(build.player_game_block, block_);
  SetB(kPlayerJobs, kPlayerJob);
  SetB(kPlayerJobs + 4, kOtherJob);
  SetB(kSegmentJob, kSegmentJobId);
  for (uint32_t offset : {kCourse, kSegment, kRespawnHold, kCueClock, kSequenceClock, kEnding, kHighTally,
                          kStockFrozen}) {
    SetB(offset, 0);
  }
  SetB(kPlayers, 1);
  SetB(kContinueCount, 0);
  SetWord(sym::EnemyDefeatWord, 1);
  RegisterRoutine(ThisImage(), sym::IsJobAlive, [this](PPCContext& c, uint8_t*) {
    const uint32_t job = static_cast<uint32_t>(c.r3);
    // Job 0 is dead even if a test lists it.
    c.r3 = job != 0 && std::count(alive_jobs_.begin(), alive_jobs_.end(), job) ? 1 : 0;
  });
  RegisterRoutine(ThisImage(), sym::ArmOneShotEvent);
  RegisterRoutine(ThisImage(), sym::PushSoundCommand);
  RegisterRoutine(ThisImage(), sym::PushSoundCommandC);
}

std::vector<uint32_t> PlayerRecordTest::Events() const {
  std::vector<uint32_t> events;
  for (const auto& call : CallsOf(sym::ArmOneShotEvent)) events.push_back(static_cast<uint32_t>(call.r[0]));
  return events;
}

// The symbol passed in selects which of the two sound routines' calls are returned.
std::vector<Sound> PlayerRecordTest::Sounds(CodeSymbol push) const {
  std::vector<Sound> sounds;
  for (const auto& call : CallsOf(push)) {
    sounds.push_back({static_cast<uint32_t>(call.r[0]), static_cast<uint32_t>(call.r[1]),
                      static_cast<uint32_t>(call.r[2]), static_cast<uint32_t>(call.r[3])});
  }
  return sounds;
}

}  // namespace orvane::module
