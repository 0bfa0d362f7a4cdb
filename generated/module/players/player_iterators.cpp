// The player iterators: each visits the two player records of a game block,
// player 0 first, and calls a routine (a guest code address, with the record
// and the caller's argument) for the records it selects. Two test only the
// in-play bit (slots A and B); two also need the player's job alive, and
// the frame step's slot D also skips a player that is out of play. The
// counting routines are written to be passed to them: the play step counts
// its players with them.

#include "generated/module/players/player_iterators.h"

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_side_routines.h"

namespace orvane::module {
namespace player_iterators {

enum class Visit : uint8_t {
  kInPlay,         // the in-play bit set
  kNotInPlay,      // the in-play bit clear
  kLiveJob,        // in play, with the player's job alive
  kLiveJobInPlay,  // in play, job alive and not out of play
};

bool Selects(GuestContext& c, const GameBlock& block, uint32_t k, Visit visit) {
  const PlayerBlock record = block.player(k);
  // Only bit 0 of the flag byte counts; its other bits say nothing of play.
  const bool in_play = record.present();
  if (visit == Visit::kNotInPlay) return !in_play;
  if (!in_play) return false;
  if (visit == Visit::kInPlay) return true;
  if (c.Call<uint32_t>(sym::IsJobAlive, block->player_jobs[k].get()) == 0) return false;
  return visit == Visit::kLiveJob || record.walk_lock().get() == 0;
}

uint32_t VisitPlayers(GuestContext& c, uint32_t block_address, uint32_t routine, uint32_t argument,
                      Visit visit) {
  const GameBlock block(block_address);
  uint32_t called = 0;
  for (uint32_t k = 0; k < 2; ++k) {
    if (!Selects(c, block, k, visit)) continue;
    c.Call(routine, block.player(k).address(), argument);
    called = 1;
  }
  return called;
}

uint32_t RunCallbackSlotA(GuestContext& c, uint32_t block, uint32_t routine, uint32_t argument) {
  return VisitPlayers(c, block, routine, argument, Visit::kNotInPlay);
}

uint32_t RunCallbackSlotB(GuestContext& c, uint32_t block, uint32_t routine, uint32_t argument) {
  return VisitPlayers(c, block, routine, argument, Visit::kInPlay);
}

uint32_t RunCallbackSlotC(GuestContext& c, uint32_t block, uint32_t routine, uint32_t argument) {
  return VisitPlayers(c, block, routine, argument, Visit::kLiveJob);
}

// The frame step's iterator: runs once per live object to pick its target.
uint32_t RunCallbackSlotD(GuestContext& c, uint32_t block, uint32_t routine, uint32_t argument) {
  return VisitPlayers(c, block, routine, argument, Visit::kLiveJobInPlay);
}

// The play step's counts: players in play with a live job, ...
void CountLivePlayer(GuestContext&, uint32_t, uint32_t block) {
  be<uint32_t>& count = GameBlock(block).live_players();
  count = count.get() + 1;
}

// ... the joined players (their flag and tally total copied beside), ...
void CountJoinedPlayer(GuestContext&, uint32_t record_address, uint32_t block_address) {
  const PlayerBlock record(record_address);
  const GameBlock block(block_address);
  const uint32_t k = static_cast<uint8_t>(record->number);
  block.players_in_game() = block.players_in_game().get() + 1;
  if (record->end_signal.get() != 0) block.player_flag(k) = 1;
  block.tally_total(k) = record.tally_total().get();
}

// ... and those also not out of play.
void CountActivePlayer(GuestContext&, uint32_t, uint32_t block) {
  be<uint32_t>& count = GameBlock(block).player_choice_mode();
  count = count.get() + 1;
}

XRT_GUEST_ROUTINE(sym::RunCallbackSlotA, RunCallbackSlotA);
XRT_GUEST_ROUTINE(sym::RunCallbackSlotB, RunCallbackSlotB);
XRT_GUEST_ROUTINE(sym::RunCallbackSlotC, RunCallbackSlotC);
XRT_GUEST_ROUTINE(sym::RunCallbackSlotD, RunCallbackSlotD);
XRT_GUEST_ROUTINE(sym::CountLivePlayer, CountLivePlayer);
// The libraries of the two-side and the third character's records count a
// joined player on their own layout.
ORVANE_ROUTINE_VERSIONS(sym::CountJoinedPlayer, &BuildDescriptor::player_words_routines, &CountJoinedPlayer,
                        &PublishPlayerWords);
XRT_GUEST_ROUTINE(sym::CountActivePlayer, CountActivePlayer);

}  // namespace player_iterators
}  // namespace orvane::module
