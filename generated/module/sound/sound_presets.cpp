// The sound presets: routines that each push one fixed command into the
// sound ring, some of them only while their repeat guard has run down or
// their held sound is not playing.
#include <array>
#include <utility>

#include "generated/module/build/routine_versions.h"
#include "generated/module/sound/sound_ring.h"

namespace orvane::module {
namespace {

// Each row of constants becomes its own guest routine at compile time: RunPreset is instantiated
// once per command and registered under the row's symbol. When a routine runs, it first applies
// any slot 6 check, then asks PassGuard, and last works out slot and priority and hands the
// command to one of the four push functions. The state that carries over between calls is the
// repeat guards and the held-sound flags in guest memory, which many presets share, so one preset
// can hold back another. A guard is set before its command is pushed. Rows in kPresets register
// together, while those further down choose a version per library.
enum class Push : uint8_t { kPreferred, kSameIdFirst, kByPriority, kMarked };

// The guard a preset tests before it pushes, and sets.
enum class Guard : uint8_t {
  kNone,
  kA,       // guard A free; sets A to 3
  kBThenA,  // guards B and A free; sets B to 3
  kB2,      // guard B free; sets B to 2
  kC,       // guard C free; sets C to 3
  kDThenC,  // guards D and C free; sets D to 3
  kHeld,    // held sound x not playing; marks it playing
};

// kWhenSlot6Free looks at slot 6 whatever slot the command itself names. Both commands that use
// it, kPresetLead6 and kPresetLead8, also push to slot 6, so for them it means "only if my own
// slot is free".
enum class When : uint8_t { kAlways, kWhenSlot6Free };

// The command a preset pushes, and what it waits for.
struct Command {
  // Rows fill this struct by position, and the order here (slot, priority, sound, volume) is not
  // the order the push functions take (slot, sound, volume, priority). The numbers are all
  // uint8_t, so the compiler accepts two swapped values, but it rejects a constant above 255 as a
  // narrowing conversion.
  Push push;
  uint8_t slot;
  // When true, the caller's x is added to slot. Base 5 gives slot 5 for x = 0 and slot 6 for x =
  // 1; base 3 gives 3 and 4. With eight cue slots, numbered 0 to 7, base 5 has room for x up to 2.
  bool slot_plus_x;
  uint8_t priority;
  // Set only in the held-sound rows, whose base is 73: x = 0 is pushed with priority 73 and x = 1
  // with 74.
  bool priority_plus_x;
  // A preset with Guard::kHeld depends on x being 0 or 1; with a larger x it pushes nothing.
  Guard guard;
  uint8_t sound;
  uint8_t volume;
  // The default lets ordinary rows stop at volume, so only commands that wait for slot 6 spell
  // this field out.
  When when = When::kAlways;
};

// Command has to stay a plain struct with public members, because a row's command is used as a
// template argument.
struct Preset {
  CodeSymbol symbol;
  Command command;
};

// Given to guards A, B, C and D. Guard B can also receive the shorter value below, depending on
// which preset took it.
constexpr uint32_t kGuardTurns = 3;
// Used for guard B by presets 85, 86 and 87. While it has not reached 0, it also keeps preset 81
// out, since that preset tests B too.
constexpr uint32_t kShortGuardTurns = 2;
// Must stay in step with the name When::kWhenSlot6Free, which is the only case that reads it.
constexpr uint32_t kCheckedSlot = 6;

// A guard is free only at exactly 0, so any value left in it still blocks.
bool Free(GuestContext& c, DataSymbol guard) { return Word(c, guard).get() == 0; }

// Tests the preset's guard and, when it lets the sound through, sets it.
bool PassGuard(GuestContext& c, Guard guard, uint32_t x) {
  // The guards belong to the module, not to a slot or to x. Preset 97 called with x = 0 sets guard
  // C, and preset 99 called with x = 1 is then refused until C is 0 again, although the two would
  // go to slots 3 and 4. A refused call changes nothing, so repeated attempts do not lengthen the
  // wait.
  switch (guard) {
    case Guard::kNone:
      return true;
    case Guard::kA:
      if (!Free(c, sym::SoundRepeatGuardA)) return false;
      Word(c, sym::SoundRepeatGuardA) = kGuardTurns;
      return true;
    case Guard::kBThenA:
      // Guard A is tested but left alone, which makes the relation one-sided. After preset 80 sets
      // A to 3, preset 81 is refused; after preset 81 sets B to 3, preset 80 can still play,
      // because it looks only at A.
      if (!Free(c, sym::SoundRepeatGuardB) || !Free(c, sym::SoundRepeatGuardA)) return false;
      Word(c, sym::SoundRepeatGuardB) = kGuardTurns;
      return true;
    case Guard::kB2:
      // Guard A plays no part here. Presets 85, 86 and 87 shut each other out through B even
      // though 87 goes to slot 5 and the other two to slot 6.
      if (!Free(c, sym::SoundRepeatGuardB)) return false;
      Word(c, sym::SoundRepeatGuardB) = kShortGuardTurns;
      return true;
    case Guard::kC:
      if (!Free(c, sym::SoundRepeatGuardC)) return false;
      Word(c, sym::SoundRepeatGuardC) = kGuardTurns;
      return true;
    case Guard::kDThenC:
      // The same one-sided pairing as B and A: a sound that took guard C holds these presets back,
      // but these set only D and so do not hold back the guard C presets. Most rows pair guard C
      // with priority 17 and this case with 16; preset 113 uses this case with priority 17.
      if (!Free(c, sym::SoundRepeatGuardD) || !Free(c, sym::SoundRepeatGuardC)) return false;
      Word(c, sym::SoundRepeatGuardD) = kGuardTurns;
      return true;
    // One flag serves all held presets with the same x. If preset 96 has marked x = 0, presets 102
    // and 112 are refused for x = 0 but can still start for x = 1. The range test has to come
    // first, as it keeps the flag lookup within the two entries; x is unsigned, so a negative
    // value passed by a caller arrives as a large one and is refused too.
    case Guard::kHeld: {
      // Only the two held sounds have a flag.
      if (x > 1 || Word(c, sym::HeldSoundFlags, x).get() != 0) return false;
      // Nothing in these presets resets the flag, so a held sound stays marked until other code
      // writes 0 there.
      Word(c, sym::HeldSoundFlags, x) = 1;
      return true;
    }
  }
  // The cases above cover all the enumerators and each returns, so this is reached only for a
  // value outside the enum, and then no sound is pushed.
  return false;
}

// The command is a template argument, so its fields are constants inside each instance and x is
// the only input at run time. Equal commands share one instance: presets 74 and 74B both hold
// sound 100 at volume 110 with priority 50, so two symbols lead to the same function.
template <Command p>
void RunPreset(GuestContext& c, uint32_t x) {
  // Presets that always play are compiled without the GetSlotRequest call. The check stands before
  // PassGuard so that a preset stopped here would leave its guard unset.
  if constexpr (p.when == When::kWhenSlot6Free) {
    // Only the first word of the slot's record is read, which is SlotRequest's requested field,
    // where 0 means free. GetSlotRequest clears the record when its cue no longer plays, so a
    // finished sound does not keep the preset waiting.
    if (gp<be<uint32_t>>(c.Call<uint32_t>(sym::GetSlotRequest, kCheckedSlot))->get() != 0) return;
  }
  // Passing also sets the guard, so this must be the last test before the push. Another early
  // return after it would use up the guard without a sound.
  if (!PassGuard(c, p.guard, x)) return;
  // The sum is formed in 32 bits, so it does not wrap at 255 as the uint8_t fields would. Preset
  // 96 with x = 1 gives slot 3 + 1 = 4 and priority 73 + 1 = 74, while preset 97 with x = 1 gives
  // slot 4 but keeps priority 17.
  const uint32_t slot = p.slot + (p.slot_plus_x ? x : 0);
  const uint32_t priority = p.priority + (p.priority_plus_x ? x : 0);
  // There is no default case, so a new Push value needs its own case here; without one its presets
  // would still set their guard but push nothing.
  switch (p.push) {
    case Push::kPreferred:
      PushSoundCommand(c, slot, p.sound, p.volume, priority);
      break;
    case Push::kSameIdFirst:
      PushSoundCommandB(c, slot, p.sound, p.volume, priority);
      break;
    case Push::kByPriority:
      PushSoundCommandC(c, slot, p.sound, p.volume, priority);
      break;
    case Push::kMarked:
      PushSoundCommandD(c, slot, p.sound, p.volume, priority);
      break;
  }
}

// The presets every library carries, in the order of the base image, then
// the second entry of preset 74.
constexpr Preset kPresets[] = {
    {sym::SoundPreset1, {Push::kPreferred, 6, false, 254, false, Guard::kNone, 220, 135}},
    {sym::SoundPreset2, {Push::kPreferred, 6, false, 254, false, Guard::kNone, 219, 140}},
    {sym::SoundPreset3, {Push::kPreferred, 6, false, 254, false, Guard::kNone, 218, 125}},
    {sym::SoundPreset4, {Push::kPreferred, 6, false, 254, false, Guard::kNone, 217, 125}},
    {sym::SoundPreset5, {Push::kPreferred, 6, false, 254, false, Guard::kNone, 216, 125}},
    {sym::SoundPreset6, {Push::kPreferred, 6, false, 254, false, Guard::kNone, 215, 125}},
    {sym::SoundPreset8, {Push::kPreferred, 6, false, 254, false, Guard::kNone, 213, 140}},
    {sym::SoundPreset9, {Push::kPreferred, 6, false, 254, false, Guard::kNone, 212, 125}},
    {sym::SoundPreset10, {Push::kPreferred, 6, false, 254, false, Guard::kNone, 211, 140}},
    {sym::SoundPreset11, {Push::kPreferred, 6, false, 254, false, Guard::kNone, 210, 140}},
    {sym::SoundPreset12, {Push::kPreferred, 6, false, 254, false, Guard::kNone, 208, 125}},
    {sym::SoundPreset13, {Push::kPreferred, 6, false, 254, false, Guard::kNone, 207, 125}},
    {sym::SoundPreset14, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 198, 105}},
    {sym::SoundPreset15, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 197, 105}},
    {sym::SoundPreset16, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 196, 105}},
    {sym::SoundPreset17, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 195, 105}},
    {sym::SoundPreset18, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 194, 105}},
    {sym::SoundPreset19, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 193, 105}},
    {sym::SoundPreset20, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 192, 105}},
    {sym::SoundPreset21, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 191, 105}},
    {sym::SoundPreset22, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 190, 105}},
    {sym::SoundPreset23, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 189, 105}},
    {sym::SoundPreset24, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 188, 105}},
    {sym::SoundPreset25, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 187, 105}},
    {sym::SoundPreset26, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 186, 105}},
    {sym::SoundPreset27, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 185, 105}},
    {sym::SoundPreset28, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 184, 105}},
    {sym::SoundPreset29, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 183, 105}},
    {sym::SoundPreset30, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 204, 105}},
    {sym::SoundPreset31, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 206, 105}},
    {sym::SoundPreset32, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 205, 105}},
    {sym::SoundPreset33, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 203, 105}},
    {sym::SoundPreset34, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 202, 105}},
    {sym::SoundPreset35, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 200, 105}},
    {sym::SoundPreset36, {Push::kPreferred, 5, true, 85, false, Guard::kNone, 181, 105}},
    {sym::SoundPreset37, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 238, 95}},
    {sym::SoundPreset38, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 237, 95}},
    {sym::SoundPreset39, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 236, 95}},
    {sym::SoundPreset40, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 235, 95}},
    {sym::SoundPreset41, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 234, 95}},
    {sym::SoundPreset42, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 233, 95}},
    {sym::SoundPreset43, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 232, 95}},
    {sym::SoundPreset44, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 231, 95}},
    {sym::SoundPreset45, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 230, 95}},
    {sym::SoundPreset46, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 229, 95}},
    {sym::SoundPreset47, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 228, 95}},
    {sym::SoundPreset48, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 227, 95}},
    {sym::SoundPreset49, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 226, 95}},
    {sym::SoundPreset50, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 225, 95}},
    {sym::SoundPreset51, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 224, 95}},
    {sym::SoundPreset52, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 223, 95}},
    {sym::SoundPreset53, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 244, 95}},
    {sym::SoundPreset54, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 246, 95}},
    {sym::SoundPreset55, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 245, 95}},
    {sym::SoundPreset56, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 243, 95}},
    {sym::SoundPreset57, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 242, 95}},
    {sym::SoundPreset58, {Push::kPreferred, 5, true, 254, false, Guard::kNone, 240, 95}},
    {sym::SoundPreset59, {Push::kPreferred, 5, true, 85, false, Guard::kNone, 221, 95}},
    {sym::SoundPreset60, {Push::kSameIdFirst, 6, false, 50, false, Guard::kNone, 128, 80}},
    {sym::SoundPreset61, {Push::kSameIdFirst, 6, false, 50, false, Guard::kNone, 127, 80}},
    {sym::SoundPreset62, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 126, 72}},
    {sym::SoundPreset63, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 125, 85}},
    {sym::SoundPreset64, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 124, 60}},
    {sym::SoundPreset65, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 123, 90}},
    {sym::SoundPreset66, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 122, 60}},
    {sym::SoundPreset67, {Push::kSameIdFirst, 6, false, 50, false, Guard::kNone, 121, 70}},
    {sym::SoundPreset68, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 103, 70}},
    {sym::SoundPreset69, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 133, 100}},
    {sym::SoundPreset70, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 102, 60}},
    {sym::SoundPreset71, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 132, 103}},
    {sym::SoundPreset72, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 101, 100}},
    {sym::SoundPreset73, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 100, 95}},
    {sym::SoundPreset74, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 100, 110}},
    {sym::SoundPreset75, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 100, 54}},
    {sym::SoundPreset76, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 131, 115}},
    {sym::SoundPreset77, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 99, 100}},
    {sym::SoundPreset78, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 130, 90}},
    {sym::SoundPreset79, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 98, 85}},
    {sym::SoundPreset80, {Push::kSameIdFirst, 6, false, 17, false, Guard::kA, 112, 24}},
    {sym::SoundPreset81, {Push::kSameIdFirst, 6, false, 16, false, Guard::kBThenA, 111, 24}},
    {sym::SoundPreset82, {Push::kByPriority, 7, false, 254, false, Guard::kNone, 113, 100}},
    {sym::SoundPreset83, {Push::kSameIdFirst, 6, false, 90, false, Guard::kNone, 109, 60}},
    {sym::SoundPreset84, {Push::kSameIdFirst, 6, false, 80, false, Guard::kNone, 129, 45}},
    {sym::SoundPreset85, {Push::kSameIdFirst, 6, false, 71, false, Guard::kB2, 120, 40}},
    {sym::SoundPreset86, {Push::kSameIdFirst, 6, false, 71, false, Guard::kB2, 119, 53}},
    {sym::SoundPreset87, {Push::kSameIdFirst, 5, false, 70, false, Guard::kB2, 118, 40}},
    {sym::SoundPreset88, {Push::kSameIdFirst, 6, false, 90, false, Guard::kNone, 67, 55}},
    {sym::SoundPreset89, {Push::kSameIdFirst, 6, false, 90, false, Guard::kNone, 66, 55}},
    {sym::SoundPreset90, {Push::kSameIdFirst, 6, false, 240, false, Guard::kNone, 65, 42}},
    {sym::SoundPreset91, {Push::kSameIdFirst, 6, false, 80, false, Guard::kNone, 108, 70}},
    {sym::SoundPreset92, {Push::kSameIdFirst, 6, false, 80, false, Guard::kNone, 107, 70}},
    {sym::SoundPreset93, {Push::kSameIdFirst, 6, false, 80, false, Guard::kNone, 106, 70}},
    {sym::SoundPreset94, {Push::kSameIdFirst, 6, false, 80, false, Guard::kNone, 105, 90}},
    {sym::SoundPreset95, {Push::kSameIdFirst, 6, false, 70, false, Guard::kNone, 104, 30}},
    {sym::SoundPreset96, {Push::kMarked, 3, true, 73, true, Guard::kHeld, 88, 20}},
    {sym::SoundPreset97, {Push::kSameIdFirst, 3, true, 17, false, Guard::kC, 87, 22}},
    {sym::SoundPreset98, {Push::kSameIdFirst, 3, true, 16, false, Guard::kDThenC, 86, 18}},
    {sym::SoundPreset99, {Push::kSameIdFirst, 3, true, 17, false, Guard::kC, 85, 22}},
    {sym::SoundPreset102, {Push::kMarked, 3, true, 73, true, Guard::kHeld, 82, 25}},
    {sym::SoundPreset103, {Push::kSameIdFirst, 3, true, 17, false, Guard::kC, 81, 26}},
    {sym::SoundPreset104, {Push::kSameIdFirst, 3, true, 17, false, Guard::kC, 80, 24}},
    {sym::SoundPreset105, {Push::kSameIdFirst, 3, true, 16, false, Guard::kDThenC, 79, 20}},
    {sym::SoundPreset106, {Push::kSameIdFirst, 3, true, 17, false, Guard::kC, 78, 28}},
    {sym::SoundPreset107, {Push::kSameIdFirst, 3, true, 16, false, Guard::kDThenC, 77, 20}},
    {sym::SoundPreset108, {Push::kSameIdFirst, 3, true, 17, false, Guard::kC, 76, 23}},
    {sym::SoundPreset109, {Push::kSameIdFirst, 3, true, 16, false, Guard::kDThenC, 75, 24}},
    {sym::SoundPreset110, {Push::kSameIdFirst, 3, true, 17, false, Guard::kC, 74, 44}},
    {sym::SoundPreset111, {Push::kSameIdFirst, 3, true, 16, false, Guard::kDThenC, 73, 10}},
    {sym::SoundPreset112, {Push::kMarked, 3, true, 73, true, Guard::kHeld, 72, 3}},
    {sym::SoundPreset113, {Push::kSameIdFirst, 3, true, 17, false, Guard::kDThenC, 71, 25}},
    {sym::SoundPreset115, {Push::kSameIdFirst, 3, true, 17, false, Guard::kC, 69, 24}},
    {sym::SoundPreset116, {Push::kSameIdFirst, 3, true, 16, false, Guard::kDThenC, 68, 20}},
    {sym::SoundPreset117, {Push::kByPriority, 3, true, 42, false, Guard::kNone, 89, 40}},
    {sym::SoundPreset118, {Push::kByPriority, 5, false, 37, false, Guard::kNone, 97, 70}},
    {sym::SoundPreset119, {Push::kByPriority, 5, false, 37, false, Guard::kNone, 96, 70}},
    {sym::SoundPreset120, {Push::kByPriority, 5, false, 35, false, Guard::kNone, 95, 50}},
    {sym::SoundPreset121, {Push::kByPriority, 5, false, 33, false, Guard::kNone, 94, 40}},
    {sym::SoundPreset122, {Push::kByPriority, 5, false, 33, false, Guard::kNone, 94, 50}},
    {sym::SoundPreset123, {Push::kByPriority, 5, false, 33, false, Guard::kNone, 94, 60}},
    {sym::SoundPreset124, {Push::kByPriority, 5, false, 32, false, Guard::kNone, 93, 40}},
    {sym::SoundPreset125, {Push::kByPriority, 5, false, 34, false, Guard::kNone, 92, 70}},
    {sym::SoundPreset126, {Push::kByPriority, 5, false, 33, false, Guard::kNone, 91, 20}},
    {sym::SoundPreset127, {Push::kByPriority, 5, false, 33, false, Guard::kNone, 91, 30}},
    {sym::SoundPreset128, {Push::kByPriority, 5, false, 33, false, Guard::kNone, 91, 60}},
    {sym::SoundPreset129, {Push::kSameIdFirst, 5, false, 32, false, Guard::kNone, 90, 30}},
    {sym::SoundPreset130, {Push::kSameIdFirst, 5, false, 32, false, Guard::kNone, 90, 40}},
    {sym::SoundPreset74B, {Push::kByPriority, 6, false, 50, false, Guard::kNone, 100, 110}},
};

// The presets that only some libraries carry. Their rows give the base
// set's, the first character's normal set's and the third character's
// versions; a library without the preset registers nothing at its symbol.
//
// Preset 7 (all but the third character's) and presets 100, 101 and 114
// (the base set only).
constexpr Command kPreset7 = {Push::kPreferred, 6, false, 254, false, Guard::kNone, 214, 125};
// Shares guard C with presets 97, 99, 103 and the other kC rows, so in the base set it also takes
// turns with them.
constexpr Command kPreset100 = {Push::kSameIdFirst, 3, true, 17, false, Guard::kC, 84, 22};
// Waits for guards D and C like preset 98, and setting D holds back the other kDThenC presets.
constexpr Command kPreset101 = {Push::kSameIdFirst, 3, true, 16, false, Guard::kDThenC, 83, 14};
constexpr Command kPreset114 = {Push::kSameIdFirst, 3, true, 16, false, Guard::kDThenC, 70, 30};
// The first character's normal module's cue-slot presets, which lie after
// presets 29, 34, 52 and 57.
constexpr Command kPreset182v105 = {Push::kPreferred, 5, true, 254, false, Guard::kNone, 182, 105};
// The name carries sound and volume: sound 201 at volume 105. The third character's kPreset201v115
// differs from it only in volume, so the two need separate symbols and commands.
constexpr Command kPreset201v105 = {Push::kPreferred, 5, true, 254, false, Guard::kNone, 201, 105};
constexpr Command kPreset222v95 = {Push::kPreferred, 5, true, 254, false, Guard::kNone, 222, 95};
constexpr Command kPreset241v95 = {Push::kPreferred, 5, true, 254, false, Guard::kNone, 241, 95};
// The third character's cue-slot presets, after presets 13, 34, 36 and 57,
// and the ten that lead its presets; two of these push only while cue slot
// 6 has no request.
constexpr Command kPreset199v125 = {Push::kPreferred, 5, true, 254, false, Guard::kNone, 199, 125};
constexpr Command kPreset201v115 = {Push::kPreferred, 5, true, 254, false, Guard::kNone, 201, 115};
constexpr Command kPreset239v95 = {Push::kPreferred, 5, true, 254, false, Guard::kNone, 239, 95};
// The counterpart of kPreset241v95, with the same sound, slots and priority but volume 105 instead
// of 95.
constexpr Command kPreset241v105 = {Push::kPreferred, 5, true, 254, false, Guard::kNone, 241, 105};
// Sound 122 is also preset 66's, which pushes it by priority to slot 6 with priority 50 and volume
// 60. Here it goes to slot 4 with priority 254 and volume 61, and it is the only one of the ten
// leading presets not pushed as kPreferred.
constexpr Command kPresetLead1 = {Push::kSameIdFirst, 4, false, 254, false, Guard::kNone, 122, 61};
// Slot 4 is also where the base 3 presets land for x = 1, so this command shares its slot with
// those sounds.
constexpr Command kPresetLead2 = {Push::kPreferred, 4, false, 254, false, Guard::kNone, 254, 125};
constexpr Command kPresetLead3 = {Push::kPreferred, 6, false, 254, false, Guard::kNone, 253, 125};
constexpr Command kPresetLead4 = {Push::kPreferred, 6, false, 254, false, Guard::kNone, 252, 125};
constexpr Command kPresetLead5 = {Push::kPreferred, 4, false, 254, false, Guard::kNone, 251, 125};
// Same sound, volume and priority as kPresetLead5, but sent to slot 6 and dropped while that slot
// has a request. kPresetLead5 goes to slot 4 without any such check.
constexpr Command kPresetLead6 = {Push::kPreferred, 6, false, 254, false, Guard::kNone, 251, 125, When::kWhenSlot6Free};
constexpr Command kPresetLead7 = {Push::kPreferred, 6, false, 254, false, Guard::kNone, 250, 125};
constexpr Command kPresetLead8 = {Push::kPreferred, 6, false, 254, false, Guard::kNone, 249, 125, When::kWhenSlot6Free};
constexpr Command kPresetLead9 = {Push::kPreferred, 6, false, 254, false, Guard::kNone, 248, 125};
constexpr Command kPresetLead10 = {Push::kPreferred, 6, false, 254, false, Guard::kNone, 247, 125};

// Expands to one registrar for each index. kPresets must stay constexpr, since each row's command
// becomes a template argument of RunPreset.
template <size_t... kIndex>
std::array<RoutineRegistrar, sizeof...(kIndex)> RegisterPresets(std::index_sequence<kIndex...>) {
  // Entry wraps the typed function for the guest side, so the symbol and the command of a
  // registrar must come from the same row; using kIndex for both ensures that.
  return {RoutineRegistrar(ThisImage(), kPresets[kIndex].symbol,
                           &Entry<&RunPreset<kPresets[kIndex].command>, &ThisImage>)...};
}

// The index count comes from the table's size, so a new row is registered without any change here.
// The array is not read again in these presets; it is a namespace-scope object so that its
// registrars are constructed during static initialisation.
const auto kRegistrars = RegisterPresets(std::make_index_sequence<sizeof(kPresets) / sizeof(kPresets[0])>());

}  // namespace

// The three functions stand for the base set, the first character's normal set and the third
// character's, in that order. Both of the first two name RunPreset<kPreset7>, which is one and the
// same instance. All the version rows from here on use the same descriptor member, sound_presets,
// so a library's choice applies to the whole group.
ORVANE_ROUTINE_VERSIONS(sym::SoundPreset7, &BuildDescriptor::sound_presets, &RunPreset<kPreset7>, &RunPreset<kPreset7>,
                        kNotBuilt);
// kNotBuilt holds the place of a set without the preset. The positions matter: moving the function
// one place to the right would give preset 100 to the first character's normal set instead of the
// base set.
ORVANE_ROUTINE_VERSIONS(sym::SoundPreset100, &BuildDescriptor::sound_presets, &RunPreset<kPreset100>, kNotBuilt,
                        kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::SoundPreset101, &BuildDescriptor::sound_presets, &RunPreset<kPreset101>, kNotBuilt,
                        kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::SoundPreset114, &BuildDescriptor::sound_presets, &RunPreset<kPreset114>, kNotBuilt,
                        kNotBuilt);
// From here to sound 241 at volume 95 the middle place is filled, so these four exist only in the
// first character's normal set.
ORVANE_ROUTINE_VERSIONS(sym::SoundPreset182v105, &BuildDescriptor::sound_presets, kNotBuilt, &RunPreset<kPreset182v105>,
                        kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::SoundPreset201v105, &BuildDescriptor::sound_presets, kNotBuilt, &RunPreset<kPreset201v105>,
                        kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::SoundPreset222v95, &BuildDescriptor::sound_presets, kNotBuilt, &RunPreset<kPreset222v95>,
                        kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::SoundPreset241v95, &BuildDescriptor::sound_presets, kNotBuilt, &RunPreset<kPreset241v95>,
                        kNotBuilt);
// This row and those after it fill only the last place, for the third character's set.
ORVANE_ROUTINE_VERSIONS(sym::SoundPreset199v125, &BuildDescriptor::sound_presets, kNotBuilt, kNotBuilt,
                        &RunPreset<kPreset199v125>);
ORVANE_ROUTINE_VERSIONS(sym::SoundPreset201v115, &BuildDescriptor::sound_presets, kNotBuilt, kNotBuilt,
                        &RunPreset<kPreset201v115>);
ORVANE_ROUTINE_VERSIONS(sym::SoundPreset239v95, &BuildDescriptor::sound_presets, kNotBuilt, kNotBuilt,
                        &RunPreset<kPreset239v95>);
ORVANE_ROUTINE_VERSIONS(sym::SoundPreset241v105, &BuildDescriptor::sound_presets, kNotBuilt, kNotBuilt,
                        &RunPreset<kPreset241v105>);
ORVANE_ROUTINE_VERSIONS(sym::SoundPresetLead1, &BuildDescriptor::sound_presets, kNotBuilt, kNotBuilt,
                        &RunPreset<kPresetLead1>);
ORVANE_ROUTINE_VERSIONS(sym::SoundPresetLead2, &BuildDescriptor::sound_presets, kNotBuilt, kNotBuilt,
                        &RunPreset<kPresetLead2>);
ORVANE_ROUTINE_VERSIONS(sym::SoundPresetLead3, &BuildDescriptor::sound_presets, kNotBuilt, kNotBuilt,
                        &RunPreset<kPresetLead3>);
ORVANE_ROUTINE_VERSIONS(sym::SoundPresetLead4, &BuildDescriptor::sound_presets, kNotBuilt, kNotBuilt,
                        &RunPreset<kPresetLead4>);
ORVANE_ROUTINE_VERSIONS(sym::SoundPresetLead5, &BuildDescriptor::sound_presets, kNotBuilt, kNotBuilt,
                        &RunPreset<kPresetLead5>);
// The slot 6 condition is part of kPresetLead6 itself, so this row looks like its neighbours
// although the routine can return without pushing.
ORVANE_ROUTINE_VERSIONS(sym::SoundPresetLead6, &BuildDescriptor::sound_presets, kNotBuilt, kNotBuilt,
                        &RunPreset<kPresetLead6>);
ORVANE_ROUTINE_VERSIONS(sym::SoundPresetLead7, &BuildDescriptor::sound_presets, kNotBuilt, kNotBuilt,
                        &RunPreset<kPresetLead7>);
ORVANE_ROUTINE_VERSIONS(sym::SoundPresetLead8, &BuildDescriptor::sound_presets, kNotBuilt, kNotBuilt,
                        &RunPreset<kPresetLead8>);
ORVANE_ROUTINE_VERSIONS(sym::SoundPresetLead9, &BuildDescriptor::sound_presets, kNotBuilt, kNotBuilt,
                        &RunPreset<kPresetLead9>);
ORVANE_ROUTINE_VERSIONS(sym::SoundPresetLead10, &BuildDescriptor::sound_presets, kNotBuilt, kNotBuilt,
                        &RunPreset<kPresetLead10>);

}  // namespace orvane::module
