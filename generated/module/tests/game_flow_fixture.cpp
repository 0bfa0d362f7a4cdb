/*
 * Builds the starting state for game flow tests and replaces the routines the flow calls. The job
 * doubles share alive_: StartJob adds an id, CancelJob removes it and IsJobAlive looks it up, so
 * code under test sees its own starts and cancels. The helpers read the start list and the
 * recorded calls back.
 */
#include "generated/module/tests/game_flow_fixture.h"

namespace orvane::module {

GameFlowTest::GameFlowTest(const BuildDescriptor& build) : ModuleTest(build) {
  block_ = Addr(sym::PlayerBlock);
  SetWord(sym::GameBlockPointer, block_);
  for (uint32_t k = 0; k < 2; ++k) {
    SetRByte(k, kRecordNumber, static_cast<uint8_t>(k));
    // Points the record back at the block that contains it.
    SetR(k, kRecordOwner, block_);
    // No extends: an empty threshold list.
    SetR(k, 88, 0xFFFFFFFF);
    SetR(k, 104, 2);
  }
  // Every extend setting of every course has no extends, like the records.
  for (uint32_t entry = 0; entry < 15; ++entry) {
    // The index counts words: an entry has four, three thresholds of 0xFFFFFFFF and then a 2, so
    // entry 14 fills words 56 to 59.
    for (uint32_t i = 0; i < 3; ++i) SetWord(sym::ExtendSettingTables, 0xFFFFFFFF, 4 * entry + i);
    SetWord(sym::ExtendSettingTables, 2, 4 * entry + 3);
  }
  // Every segment's meter entries are present, so that selecting one shows.
  for (uint32_t n = 0; n < 6; ++n) {
    // Room for four course entries of 20 bytes; the first word of each is set to 1.
    const uint32_t entries = Alloc(4 * 20);
    for (uint32_t course = 0; course < 4; ++course) Poke<uint32_t>(entries + 20 * course, 1);
    SetWord(sym::SegmentEntryTables, entries, n);
  }
  RegisterRoutine(ThisImage(), sym::StartJob, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t id = next_job_++;
    // All three arguments must be saved before r3 is overwritten with the new id.
    started_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                        static_cast<uint32_t>(ctx.r5), id});
    alive_.insert(id);
    ctx.r3 = id;
  });
  RegisterRoutine(ThisImage(), sym::IsJobAlive, [this](PPCContext& ctx, uint8_t*) {
    ctx.r3 = alive_.count(static_cast<uint32_t>(ctx.r3)) != 0 ? 1 : 0;
  });
  RegisterRoutine(ThisImage(), sym::CancelJob,
                  [this](PPCContext& ctx, uint8_t*) { alive_.erase(static_cast<uint32_t>(ctx.r3)); });
  for (CodeSymbol neighbour :
       {sym::NotifyPlayerPresence, sym::PushSoundCommand, sym::PushSoundCommandB, sym::PushSoundCommandC, sym::ArmOneShotEvent,
        sym::ReportGameResult, sym::ClearStartRecord, sym::StoreStartRecord, sym::SignalCountedEvent,
        sym::SignalOneShotEvent, sym::UpdateBulletPool, sym::SceneReset, sym::SceneStep,
        sym::ResetEffectRecord, sym::ReleaseEffects, sym::PostHostRequest, sym::ResetSpriteList}) {
    RegisterRoutine(ThisImage(), neighbour);
  }
}

// Ids 0x80 and 0x81 lie below 0x100, where started jobs begin, so they cannot collide. Player k's
// job goes to +52 or +56, so k must be 0 or 1.
void GameFlowTest::Enter(uint32_t k) {
  SetRByte(k, kRecordFlags, 1);
  const uint32_t job = 0x80 + k;
  SetB(52 + 4 * k, job);
  alive_.insert(job);
}

// Ended jobs are found too, since started_ keeps its entries.
uint32_t GameFlowTest::JobOf(CodeSymbol routine) const {
  const uint32_t address = ThisImage().Address(routine);
  for (const StartedJob& job : started_) {
    if (job.routine == address) return job.id;
  }
  return 0;
}

std::vector<uint32_t> GameFlowTest::Cancelled() const { return FirstArguments(sym::CancelJob); }

std::vector<uint32_t> GameFlowTest::FirstArguments(CodeSymbol symbol) const {
  std::vector<uint32_t> arguments;
  for (const auto& call : CallsOf(symbol)) arguments.push_back(static_cast<uint32_t>(call.r[0]));
  return arguments;
}

}  // namespace orvane::module
