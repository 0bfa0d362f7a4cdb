// The player event runner: a short-lived object that picks a player, waits
// the delay of each of its event entries and then runs the entry's routine,
// either with the runner itself or with a player slot once that player is
// checked to be still in play. It removes itself after its last entry, or at
// once when it found no player or the stage holds the players' events back.
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/object_units.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace event_runner {

struct RunnerWork {
  be<uint32_t> state;  // 0 not started, 1 running
  be<int32_t> delay;
  be<int32_t> entries_left;
  be<uint32_t> entry;  // the current EventEntry
  be<int32_t> slot;    // the player slot, -1 when no player was found
  be<uint32_t> stage;  // the game block
};
XRT_CHECK_OFFSET(RunnerWork, entry, 12);
XRT_CHECK_OFFSET(RunnerWork, stage, 20);
XRT_CHECK_SIZE(RunnerWork, 24);

// An entry of the module's event entries.
struct EventEntry {
  be<int32_t> delay;           // frames before its routine runs
  be<uint32_t> object_routine; // called with the runner, when player_routine is 0
  be<uint32_t> player_routine; // called with a player slot
  be<int32_t> slot_offset;     // added to the runner's slot for player_routine
};
XRT_CHECK_SIZE(EventEntry, 16);

constexpr uint32_t kWorkSize = sizeof(RunnerWork);
// A ship record keeps its task keys from +52, one per player number.
constexpr uint32_t kShipTaskKeys = 52;
constexpr uint32_t kPlayers = 2;
constexpr int32_t kNoPlayer = -1;
constexpr uint32_t kChoiceMode = 2;  // the player is picked by its kind byte

// The entries of the module's event entries each start picks, by index.
enum EntryIndex : uint32_t {
  kFirstKindEntry = 0,
  kSecondKindEntry = 1,
  kChoiceModeEntry = 2,  // followed by the second of its pair
  kRandomFirstKindEntry = 4,
  kRandomSecondKindEntry = 5,
};

// The spawn word (the record's word +32); the third choice is the third
// character's alone.
enum class SpawnWord : uint32_t { kFirstPlayer = 0, kRandomChoice = 1, kSecondChoice = 2 };

struct FoundPlayer {
  uint32_t kind;  // the found block's kind byte
  int32_t slot;
};

gp<RunnerWork> WorkOf(gp<ObjectRecord> object) { return gp<RunnerWork>(object->work_address); }

uint32_t EntryAddress(GuestContext& c, EntryIndex index) {
  return c.Address(sym::PlayerEventEntries) + static_cast<uint32_t>(sizeof(EventEntry)) * index;
}

// The player of the mode word's choice (by kind byte), or else the first
// player in play whose ship task runs and whose events are not held.
FoundPlayer FindPlayer(GuestContext& c, gp<RunnerWork> w, uint32_t choice) {
  const GameBlock stage(w->stage);
  FoundPlayer found{0, kNoPlayer};
  // The mode is read at the fixed game block, not through the runner's copy.
  if (GameBlock(c.Address(sym::SceneContext)).player_choice_mode() == kChoiceMode) {
    for (uint32_t slot = 0; slot < kPlayers; ++slot) {
      found.kind = stage.player(slot)->kind;
      if (found.kind == choice) {
        found.slot = static_cast<int32_t>(slot);
        break;
      }
    }
    return found;
  }
  for (uint32_t slot = 0; slot < kPlayers; ++slot) {
    const PlayerBlock player = stage.player(slot);
    if (!player.present()) continue;
    const uint32_t key = *gp<be<uint32_t>>(player.ship_record() + kShipTaskKeys +
                                           4 * static_cast<uint32_t>(static_cast<int32_t>(player->number)));
    if (c.Call<uint32_t>(sym::EventTableLookup, key) == 0 || player.event_hold() != 0) continue;
    found.slot = static_cast<int32_t>(slot);
    found.kind = player->kind;
    break;
  }
  return found;
}

struct FoundWords {
  be<uint32_t> kind;
  be<int32_t> slot;
};
XRT_CHECK_SIZE(FoundWords, 8);

// The player for the runner, through the finder routine, which hands its
// answers back in two words of the caller's frame.
FoundPlayer FindPlayerFor(GuestContext& c, gp<RunnerWork> w, uint32_t choice) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(FoundWords));
  const gp<FoundWords> found = frame.Alloc<FoundWords>();
  c.Call(sym::FindEventPlayer, w.address(), found.address() + offsetof(FoundWords, kind),
         found.address() + offsetof(FoundWords, slot), choice);
  return FoundPlayer{found->kind.get(), found->slot.get()};
}

void Start(gp<RunnerWork> w, const FoundPlayer& found, int32_t entries, uint32_t entry) {
  w->slot = found.slot;
  w->entries_left = entries;
  w->entry = entry;
}

// The third character's pairs of entries for its third spawn word, by the
// picked player's kind.
uint32_t AmbrelPairEntries(GuestContext& c, uint32_t kind) {
  return c.Address(sym::AmbrelChoicePairEntries) + 2 * static_cast<uint32_t>(sizeof(EventEntry)) * kind;
}

// The set-up: the spawn word picks the player and the entries the runner
// starts on. The versions differ in two branches: the first character's
// normal module starts every first-player runner on the choice mode's pair,
// whatever the mode and the player's kind; the third character's modules
// also take a third spawn word, which starts the runner on a pair of their
// own for the player whose kind is the second choice.
void SetUpRunner(GuestContext& c, gp<ObjectRecord> object, EventRunnerSetUpVersion version) {
  // Without room in the heap the runner is not set up: it goes with the next
  // frame step, with no routine to run.
  const gp<RunnerWork> w(TakeClassWork(c, object, kWorkSize, sym::InitPlayerEventRunner));
  if (!w) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  w->stage = Word(c, sym::GameBlockPointer).get();

  switch (static_cast<SpawnWord>(static_cast<uint32_t>(object->x.get()))) {
    case SpawnWord::kFirstPlayer: {
      const FoundPlayer found = FindPlayerFor(c, w, 0);
      // The mode is read at the fixed game block (the third character's mode
      // block's word +484).
      if (version == EventRunnerSetUpVersion::kOwn ||
          GameBlock(c.Address(sym::SceneContext)).player_choice_mode() == kChoiceMode) {
        Start(w, found, 2, EntryAddress(c, kChoiceModeEntry));
      } else if (found.kind == 0) {
        Start(w, found, 1, EntryAddress(c, kFirstKindEntry));
      } else if (found.kind == 1) {
        Start(w, found, 1, EntryAddress(c, kSecondKindEntry));
      }
      break;
    }
    case SpawnWord::kRandomChoice: {
      const uint32_t choice = (AdvanceRandomSeed(c) >> 16) & 1;
      const FoundPlayer found = FindPlayerFor(c, w, choice);
      if (found.kind == 0) {
        Start(w, found, 1, EntryAddress(c, kRandomFirstKindEntry));
      } else if (found.kind == 1) {
        Start(w, found, 1, EntryAddress(c, kRandomSecondKindEntry));
      }
      break;
    }
    case SpawnWord::kSecondChoice: {
      if (version != EventRunnerSetUpVersion::kAmbrel) break;
      const FoundPlayer found = FindPlayerFor(c, w, 1);
      if (found.kind <= 1) Start(w, found, 2, AmbrelPairEntries(c, found.kind));
      break;
    }
    default:
      break;
  }
  object->update = c.Address(sym::UpdatePlayerEventRunner);
  object->release = c.Address(sym::EmptyRoutinePlayerEventRunner);
}

// The first character's normal module's set-up, where the runner is its
// targeting unit.
void InitTargetingUnit(GuestContext& c, gp<ObjectRecord> object) {
  SetUpRunner(c, object, EventRunnerSetUpVersion::kOwn);
}

void AmbrelInitRunner(GuestContext& c, gp<ObjectRecord> object) {
  SetUpRunner(c, object, EventRunnerSetUpVersion::kAmbrel);
}

}  // namespace event_runner
}  // namespace

void FindEventPlayer(GuestContext& c, uint32_t work, gp<be<uint32_t>> kind, gp<be<int32_t>> slot,
                     uint32_t choice) {
  using namespace event_runner;
  *kind = 0;
  *slot = kNoPlayer;
  const FoundPlayer found = FindPlayer(c, gp<RunnerWork>(work), choice);
  *kind = found.kind;
  *slot = found.slot;
}

void InitPlayerEventRunner(GuestContext& c, gp<ObjectRecord> object) {
  event_runner::SetUpRunner(c, object, EventRunnerSetUpVersion::kCommon);
}

void UpdatePlayerEventRunner(GuestContext& c, gp<ObjectRecord> object) {
  using namespace event_runner;
  const gp<RunnerWork> w = WorkOf(object);
  const GameBlock stage(w->stage);
  if (w->slot == kNoPlayer) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  if (stage.special_mode()) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  // A runner whose set-up found no entry for its player has nothing to run:
  // it goes rather than read an entry at address 0.
  if (w->entry == 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }

  if (w->state == 0) {
    w->state = 1;
    w->delay = gp<EventEntry>(w->entry)->delay.get();
  } else if (w->state != 1) {
    return;
  }
  w->delay = w->delay - 1;
  if (w->delay >= 0) return;

  const gp<EventEntry> entry(w->entry);
  if (entry->player_routine != 0) {
    const int32_t slot = AddWrap(w->slot, entry->slot_offset) % static_cast<int32_t>(kPlayers);
    if (c.Call<uint32_t>(sym::EventTableLookupB, stage.player(static_cast<uint32_t>(slot)).address()) == 0) {
      c.Call(sym::EnlistObject, object);
      return;
    }
    c.Call(entry->player_routine.get(), slot);
  } else {
    c.Call(entry->object_routine.get(), object);
  }

  w->entry = (entry + 1).address();
  w->entries_left = w->entries_left - 1;
  if (w->entries_left > 0) {
    w->delay = gp<EventEntry>(w->entry)->delay.get();
    return;
  }
  c.Call(sym::EnlistObject, object);
}

// The first character's normal module and the third character's modules
// have set-ups of their own.
ORVANE_ROUTINE_VERSIONS(sym::InitPlayerEventRunner, &BuildDescriptor::event_runner_set_up, &InitPlayerEventRunner,
                        &event_runner::InitTargetingUnit, &event_runner::AmbrelInitRunner);
XRT_GUEST_ROUTINE(sym::UpdatePlayerEventRunner, UpdatePlayerEventRunner);
XRT_GUEST_ROUTINE(sym::FindEventPlayer, FindEventPlayer);

}  // namespace orvane::module
