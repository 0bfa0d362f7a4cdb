#pragma once
// What differs between the eight module libraries, as one value per library.
//
// The module code is compiled once for all eight; a library's descriptor
// says what its module image has that the others don't: where its code lies,
// which variant of a routine it registers, the layout offsets and capacities
// of its records and the behaviour switches of its routines. Shared code
// reads the descriptor and never asks which library it is in.
//
// A routine whose steps differ between the libraries is one symbol with a
// function per version: the descriptor names the library's version with an
// enumeration, and the symbol's body runs it through RunVersion.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

namespace orvane::module {

// What command 2 does with the second file-name buffer.
enum class SecondFileName : uint8_t {
  kCleared,    // filled with zeros
  kImageText,  // the module image's second file-name text
};

// Where the aiming routines find the target player's position: in the
// player block, or in one of its 312-byte sub-entries (+220 / +224 of it),
// the current one for the target position routine, the proximity tests
// and the score items' aim (the items' own aiming routine, which shares the
// object aiming routine's name), and for the object aiming routine the one
// that a player block of the game block names.
enum class TargetPositionVersion : uint8_t { kPlayerBlock, kSubEntry };

// What command 2 does with the one-shot events: sets them up and clears the
// module state, or, in a module without them, zeroes their words; the
// module-state reset of such a module restarts only the fired count.
enum class StartVersion : uint8_t { kOneShotEvents, kNoOneShotEvents };

// How the ranking table keeps its scores: as a word, or as eleven decimal
// digits (their fields then lie further on).
enum class RankingScoreVersion : uint8_t { kWord, kDecimalDigits };

// How the record head and body reach the exchange buffer: by the streaming
// and copying routines of the record, or by the library's own routines that
// copy the head and a longer body together into one block (it then has none
// of the record's exchange routines).
enum class RecordExchangeVersion : uint8_t { kStreamed, kOwnBlock };

// The orbit pair's update: the base build's own, or the common build's
// (registered through the routine version table).
enum class OrbitPairVersion : uint8_t { kBase, kCommon };
// The game flow's routines: the base form, or the one on the slot records.
enum class GameFlowVersion : uint8_t { kBase, kSlotRecords };

// The three collision-free bullet inits that the normal style of the first
// character has as common-build routines: the base build's own, or the
// common build's (the same inits, then the overlay sprite word +188;
// registered through the routine version table).
enum class NoHitBulletInitVersion : uint8_t { kBase, kCommon };

// The side-stream, pair-drop and signal-pair shooter bullets' updates: the
// base build's own, or the common build's (the pair drop's is the trail
// shooter; the side stream's and the signal pair's are the base bodies;
// registered through the routine version table).
enum class ShooterUpdateVersion : uint8_t { kBase, kCommon };
// The blast, bouncing, drifting and delayed-turn bullet kinds: the three
// frame-countdown blasts (the base build's own, the common build's, which
// fire in full, or the third character's charging side shot); the
// decelerating burst's fan (by the firing-mode byte, always the full fan, or
// the full fan of the library whose burst bullet also drops a bullet each
// time its turning countdown runs out); the drift bullet's update (drawn by
// its sprite, or with the highlight of the library that highlights its
// bullets); and the afterimage trail of the delayed-turn, straight and
// firing bullets (the shared one, or the tinted one from a fixed speed that
// the bullet's word +156 holds back).
enum class BlastBulletVersion : uint8_t { kBase, kCommon, kAmbrel };
enum class DeceleratingBurstVersion : uint8_t { kFanByMode, kFullFan, kDroppedShots };
enum class DriftBulletVersion : uint8_t { kBase, kOwnDrawing };
enum class BulletTrail : uint8_t { kShared, kTinted };

// How a burst with end code 1 links its particles to the player who ended
// its parent: through the target routine with all four target words, or,
// in a library with a target routine of its own, with the first two.
enum class TargetLinkVersion : uint8_t { kFourWords, kTwoWords };

// The fixed turret's attack routines: the base build's, the common build's
// burst-fire shots (a height test before the distance test), or their form
// whose shots ask the firing-area test instead of the height test.
enum class FixedTurretAttackVersion : uint8_t { kBase, kCommon, kAreaTests };
// The spread gunner's volleys: the base build's, or the common build's
// with mode 2 fired as a mirrored pair, as one shaped shot along the
// heading, or as four shots (then with mode 1's five-shot form).
enum class SpreadGunnerVolleyVersion : uint8_t { kBase, kPair, kShapedShot, kFourShots };
// The swivel turret's (the cannon tank's) bursts: the base build's, or the
// common build's, with the library's firing lines and shot words.
enum class SwivelTurretBurstVersion : uint8_t { kBase, kCommon };
// The twin-gun cannon's init: the base build's, or the common build's,
// with the library's second tread frames, the modes below which it sets
// the hold-fire word, and fixed strengths where the library has them. The
// cannon's own description lists, for the other libraries, only their
// sprite ids, view words and kill steps (and the first character's normal
// module's longer work area); the description of the common build's init
// also gives the third character's tread frames 4 and 11 and the fourth
// character's fixed strengths and hold-fire word in modes 0 and 1 only,
// and it holds.
enum class TwinGunInitVersion : uint8_t { kBase, kCommon };
struct TwinGunInitValues {
  int32_t tread2_frames[2];  // work +104, +108
  uint32_t hold_fire_modes;
  bool fixed_hit_points;     // the strengths below, whatever the spawn word
  int32_t hit_points, second_form_hit_points;
};
struct SwivelTurretValues {
  int32_t fire_lines[3];         // the lowest pivot Y of each mode's routine
  int32_t mode0_word_18, mode0_word_20;
  int32_t mode2_shape;           // +124 at each burst start
  bool mode2_shape_adds_bit;     // the random bit added to the shape
  int32_t mode2_word_20;
  int32_t mode2_speed_step;      // +132 after each shot
};
// The turning charger's mode-2 attack: the shared one, or the side-gun one
// whose aimed burst fires from two side points and the nose and whose
// charge fires one nose shot.
enum class TurningChargerMode2Version : uint8_t { kShared, kSideGuns };

// The stage lead-in: three screens (the first sub-process, the drum choice
// and the player choice), or two in a module without the player choice's
// start (the sequencer then raises its finished word itself).
enum class StageLeadInVersion : uint8_t { kThreeScreens, kTwoScreens };

// The composite objects' pulse counter task: a rising step that reaches or
// passes 9 holds the counter at 9, or leaves it to grow (the normal styles
// of the second to fourth characters: the one code difference between a
// character's two styles). Registered through the routine version table.
enum class PulseCounterVersion : uint8_t { kClamped, kUnclamped };

// The drum choice of the lead-in: the common screen; with a fade-in as its
// first state and the faces also kept in the players' sub-entries; or with
// the players' picks written beside their faces.
enum class DrumChoiceVersion : uint8_t { kCommon, kFadeAndSubEntries, kPicks };

// The status overlay's frame routines: the common version (with the
// library's offsets), or a library's own version with scores kept as decimal
// digit bytes (the two digit-byte libraries differ in their other steps; the
// first character's normal module samples the positions of its players'
// current slot records, and its status panel is the side panel of the slots
// of its player in play).
enum class StatusOverlayVersion : uint8_t { kCommon, kDigitBytes, kDigitBytesAndEvents };
// The player panel and the join prompt: the common version, or a library's
// own (with its own states, or with scores kept as decimal digit bytes).
enum class PlayerPanelVersion : uint8_t { kCommon, kOwnStates, kDigitBytes, kDigitBytesAndEvents };

// The particle pool's spawn and update: the common routines, or a library's
// own (the spawn: the fourth character's load limit that ignores the hold
// word); and whether the library has the red cycling kind.
enum class ParticleSpawnVersion : uint8_t { kCommon, kOwn };
// The update: the base walk, or kPassOverCleared, the common walk that the
// seven other libraries run over their own pool: the base walk, passing
// over a record whose first-frame routine freed it.
enum class ParticleUpdateVersion : uint8_t { kBase, kPassOverCleared };
enum class ParticleRedStepVersion : uint8_t { kNone, kRedCycle };

// The particle kinds' sprites of a library: the one of steps A and C, the
// first frame of step B's second sprite and of step E's, and step F's.
struct ParticleSpriteIds {
  uint32_t steps_a_c;
  uint32_t step_b_second;
  uint32_t step_e_first;
  uint32_t step_f;
};

// The delayed effect pool: the burst rules of the object target routine and
// the pool's frame, each the base build's or a library's own (registered
// through the routine version table).
// The first character's normal module has a link of its own, which fills
// the three link words from the kill's switch word and player alone; the
// fourth character's links with a fixed step; the third character's (kOwn)
// credits by its attacker's mode.
enum class ObjectTargetVersion : uint8_t { kBase, kOwn, kSwitchAndPlayer, kFixedStep };
enum class DelayedEffectUpdateVersion : uint8_t { kBase, kOwn };

// The mode selection screen: the common screen; one that starts a sub-event
// for its third row (the tamo modules); one that hands the commit to a
// routine of its own and bounces its cursor faster (the first character's
// normal style); one that lays out two rows unless a module word asks for
// three, and starts the same sub-event for its third (the vostik modules).
enum class SelectionScreenVersion : uint8_t { kCommon, kThirdRowSubEvent, kOwnCommit, kTwoRowLayout };

// The player event runner's set-up: the common one, the first character's
// normal module's (its targeting unit's, which starts every first-player
// runner on the choice mode's pair), or the third character's, which also
// starts runners on a chosen player's own pair of entries (registered
// through the routine version table).
enum class EventRunnerSetUpVersion : uint8_t { kCommon, kOwn, kAmbrel };

// Part-layout library C's pulse flag task: the common one, or none in the
// libraries that have no such task (registered through the routine version
// table).
enum class PulseFlagsTaskVersion : uint8_t { kBase, kNone };
// The starter of library C's hovering seek motion: none (the motion is
// reached through the module's data only), or the library's own.
enum class SeekHoverStarterVersion : uint8_t { kNone, kOwn };
// Composite enemy B's end phase starter: when it installs the variant end
// (and with which flag). The base test (the last break by a hit, both
// players' continue words 0, play mode 2), play mode 2 alone, or the ambrel
// modules' test (play mode 2 and either the module's variant word or the
// last break by a hit with four player words 0; flag 2).
// The stage's beam pools (segment and long beams, the clip beam's hit) and
// composite one's phase starter: the base library's routines, the common
// build's, or the third character's own (its segment beam frame, its
// segment and long beam draws and its clip beam's hit).
enum class BeamPoolVersion : uint8_t { kBase, kCommon, kOwn };
enum class CompositeBEndTestVersion : uint8_t { kBase, kModeOnly, kAmbrel };
// The chain-hook enemy's attack routines and the trail shot tasks of the
// composite enemy with the eight trail attacks: the base library's, which
// read the player-state byte and fire through the firing services, or the
// common build's, which take the set byte's values and fire by the no-fire
// word alone.
enum class ChainHookAttackVersion : uint8_t { kBase, kCommon };
enum class TrailShotTaskVersion : uint8_t { kBase, kCommon };
// Composite enemy G2B's fan, ring and aimed sub-tasks: the base build's
// two blocks, or the common build's, whose workers are its own and whose
// first block (the sweep fan, ring volley and aimed shot) starts with the
// first copies of the second block's gap fan, twin ring and aimed fan
// starters (a shorter gap fan interval with a smaller drift, a longer twin
// ring burst of another kind); the ambrel modules' gap fan copy also opens
// a wider gap. The same choice takes G2C's pincer stream, twin scatter,
// flank stack, cross volley, twin fan and split fan tasks: the base build's,
// or the common build's own tasks at those symbols.
enum class G2BStarterVersion : uint8_t { kBase, kFirstCopy, kFirstCopyWideGap };
// Composite enemy G2B's gun sub-tasks: the base build's, or the common
// build's (the turning guns' first copy, whose fans have eleven shots,
// more closely spaced, in place of seven, at the first block's twin
// stream, a launcher whose interval doesn't grow while the
// player-state byte is clear, at the launcher and at the first block's
// spawn stream, whose starter's copy launches on every second frame,
// turning gun, twin stream and sweep stream starters that store a set
// byte's values, the last installing that build's second side burst); its
// sweep streams are its own.
enum class G2BGunVersion : uint8_t { kBase, kCommon };
// The large composites' attack-step workers whose common-build copies differ
// beyond the values the descriptor carries (the group 1a snipe-then-stream
// and spoke-ring workers, five of G5B's): the base build's, or the common
// build's own copies (registered through the routine version table).
enum class StepWorkerCopyVersion : uint8_t { kBase, kCommon };

// Which common sub-task starters and shot workers a library carries.
enum class CommonSubTaskVersion : uint8_t { kBase, kCommon, kVostik };

// The playable characters' display: the base library's (the second
// character's modules register it too), the first character's normal
// module's own, the fourth character's close variant of the base one, and
// the third character's own.
enum class CharacterDisplayVersion : uint8_t { kBase, kSelaNormal, kVostik, kAmbrel };

// The slow aimed item's set-up: the base build's, or none in a module whose
// items have four kinds (registered through the routine version table).
enum class AimedItemSlowVersion : uint8_t { kBase, kNone };

// The sturdy target's break-up: the base build's steps; the second and
// fourth characters' (the mode-2 bullet taken straight from the bullet pool,
// the pieces' velocity set in the other record layout); or the third
// character's five-bullet steps.
enum class SturdyTargetVersion : uint8_t { kBase, kPoolBullet, kFiveBullets };
// The group-4 composite enemy's attack tasks: the base build's, the common
// build's, or the common build's without the aimed ramp and the swing
// stream (the third character's libraries, whose enemy has neither).
enum class G4AttackVersion : uint8_t { kBase, kCommon, kCommonWithoutRampAndSwing };
// The large swaying enemy's per-mode set-up: the base rows; mode 2 always on
// the row of a set player-state byte; mode 2 on fixed volleys and streams;
// every mode's streams and waits from the level.
enum class UnitLSetUpVersion : uint8_t { kBase, kMode2StateSet, kMode2Fixed, kLevelStreams };
// Its attack routines: the base ones, or the build's own (the common
// build's trail-gun weapons). Its hit is one routine in every library, with
// the library's end effect (see UnitLHit).
enum class UnitLRoutineVersion : uint8_t { kBase, kOwn };
// The hopping gunner's init: the base build's, or the library's own, which
// never reads the player-state byte and so runs the same steps (registered
// through the routine version table).
enum class HoppingGunnerInitVersion : uint8_t { kBase, kCommon };
// The parent-guided path follower and the braking spinner: which of their
// routines a library has built (kOwn: the library's own, not built yet). The
// follower's attack routines for modes 1 and 2 are the base build's alone;
// the spinner's set-up waits 14 or 8 frames before its mode-2 shots, and its
// update softens those shots by the player-state byte or fires them fixed.
enum class FollowerUpdateVersion : uint8_t { kCommon, kOwn };
// The path follower's attacks: the base ones, the other libraries' own, or
// the first character's normal module's, firing straight from the pool.
enum class FollowerAttackVersion : uint8_t { kBase, kOwn, kDirectShots };
enum class SpinnerSetUpVersion : uint8_t { kLongFireDelay, kShortFireDelay, kOwn };
enum class SpinnerUpdateVersion : uint8_t { kPlayerState, kFixedShot, kOwn };

// The rings Enemy41G's kill leaves in game mode 2 (without the player-state
// rules' slower form): four rings of 32 steps, or two rings of 32 steps.
enum class Enemy41GMode2Rings : uint8_t { kFourRings, kTwoRings };

// The large swaying gunship (Enemy42A) of a library: whether its set-up
// raises both presence words in modes 1 and 2 (else the hold-fire word
// alone). The gunship's own account has every library but the base one
// raise one word there; the first character's normal module's summary of
// that init has it raise the hold-fire word and the presence word, as the
// base does. The gunship's account, which gives the routine by library,
// holds. (Its fatal hit cancels the bullets through the request word in the
// chain's modes, IsChainMode, else directly with `unit_cancel_flag`.)
struct Enemy42ARules {
  bool both_presence_words;
};

// The quad-gun enemy's (Enemy42A's) attack routines: the base build's or
// the common build's own.
enum class Enemy42AAttackVersion : uint8_t { kBase, kOwn };

// The large mirrored enemy 41E's three attack routines: the base build's,
// or the common build's own.
enum class Enemy41EAttackVersion : uint8_t { kBase, kCommon };
// The small walker 42D's three attack routines: the base build's, or the
// common build's own (registered through the routine version table).
enum class Enemy42DAttackVersion : uint8_t { kBase, kCommon };
// The opening turret's firing routines of game modes 1 and 2.
enum class OpeningTurretFireVersion : uint8_t { kBase, kCommon };
// The twin-turret fortress's attack routines: the base build's (by the
// player-state byte), or the common build's own for modes 0 and 1
// (registered through the routine version table).
// (kCommonOwnShots: the common build's mode-0 and mode-1 attacks with the
// fourth character's volley and arm-gun shots.)
enum class FortressAttackVersion : uint8_t { kBase, kCommon, kCommonOwnShots };

// The takeoff gunship's set-up and flight routines: the base build's, or the
// common build's (the player-state byte never read, the shots taken from the
// bullet pool directly).
enum class TakeoffGunshipVersion : uint8_t { kBase, kCommon };
// The waypoint gunship's routines that a library may have as its own: its
// set-up and attack routines (the common build's), its draw routine (the
// third character's) and its hit routine (the first character's normal
// style's); the base build's serve where the library has no own version
// (the hit routine there with the test of spent durability only where
// waypoint_gunship_spent_hits_pass says so).
enum class WaypointGunshipVersion : uint8_t { kBase, kOwn };

// The turning cruiser's and the burst gunner's firing routines of the three
// game modes: the base build's, or the common build's own.
enum class CruiserGunnerFireVersion : uint8_t { kBase, kCommon };

// The diagonal carrier's set-up and firing routines: the base build's, the
// common build's (the player-state byte never read, bullets taken from the
// pool by the routine itself), or the third character's (its own health
// values, and no bullets once the carrier is dead). The carrier's own
// description names only the first character's normal module as having
// routines of its own here and gives the second, third and fourth
// characters nothing but the moved record words; the description of the
// common build's routines gives them those routines (the third character's
// with the changes above), and it holds.
enum class DiagonalCarrierVersion : uint8_t { kBase, kCommon, kAmbrel };

// The heavy scripted attacker's set-up of its mode-2 rings: the first
// character's (spin and pace by the player-state byte and its side of the
// field), the spin's sign drawn at random at the faster pace, or a faster
// spin by its side at a pace of its own; and its frame routine: rings by the
// player-state byte and its height, or always the full ring straight from
// the bullet pool with the other record layout's velocity setter.
enum class HeavyAttackerInitVersion : uint8_t { kBase, kRandomSpin, kFastSpin };
enum class HeavyAttackerUpdateVersion : uint8_t { kBase, kFullRings };

// The ring tower: its init and attack routines (the base build's, or the
// common build's, which never reads the player-state byte), and the bullet cancel of its kill (a kill with
// a chain word in the chain's modes cancels through the request word): the
// flag of the direct cancel, and whether the direct cancel follows the
// closing effect in mode 2 only (else in every mode).
enum class RingTowerVersion : uint8_t { kBase, kCommon };
struct RingTowerCommonForm {
  int32_t box_side;
  bool ring_waits_for_line;
};
struct RingTowerCancel {
  uint32_t cancel_flag;
  bool mode_2_cancel_only;
};

// The chain-hook enemy's death request (see `chain_hook_death_request`).
struct ChainHookDeathRequest {
  uint32_t value;
};

// The six-legged walker: when its fatal hit hands the bullet cancel to the
// request routine (the kill has a scorer's chain word and the game mode is
// 1, or above 0) or cancels nothing at all (its direct cancel sets
// `unit_cancel_flag`); whether its set-up and attack tell game mode 2 from
// mode 1 (else mode 2 runs mode 1's); the turn of the right sweep's volley
// shots in mode 1 with the player-state byte set; and whether its fans skip
// the no-fire word.
enum class WalkerCancelRule : uint8_t { kModeOneRequest, kAnyModeRequest, kNone };
struct WalkerRules {
  WalkerCancelRule cancel;
  bool mode_2_apart;
  int32_t mode_1_volley_turn;
  bool fans_ignore_no_fire;
};

// The hatch gunship's routines: the base library's, on its work area, or
// the common build's, on theirs, whose attacks never read the player-state
// byte and also run the single shots of state 3.
enum class HatchGunshipVersion : uint8_t { kBase, kCommon };
// The common build's forms of the hatch gunship's three attacks: the line at
// or above which its open hatch holds or closes in each mode (0, 1, 2), the
// first term of the pauses after a burst in modes 0 and 1, and word +20 of
// mode 1's single shots.
struct HatchGunshipCommonRules {
  int32_t lines[3];
  int32_t mode_0_pause, mode_1_pause;
  int32_t mode_1_single_20;
};

// The work-area offsets of the hover gunship's two words that the
// libraries lay out differently.
struct HoverGunshipWords {
  uint32_t mode_copy, max_strength;
};

// A sprite whose id in a library differs from the common shift.
struct SpriteIdException {
  uint32_t base_id;  // as the first two characters' modules have it
  uint32_t id;       // in this library
};

// The aimed gun shot's spawn routine, which some libraries lack (nothing
// places their aimed gun shots).
enum class AimedGunShotSpawnVersion : uint8_t { kPlaced, kNone };

// The spreading and fused carrier shots: a spawn takes its group from the
// player's number and the shot launches briefly, or (the common build) the
// request's word +32 names the group and the launch lasts ten frames, its
// flash trailing the player and shown on the last frame only; and the
// spreading shot's delay counts down under a trailing echo of its body, or
// holds with the body alone.
enum class CarrierShotVersion : uint8_t { kPlayerGroups, kRequestGroups };
// The turret carrier's routines: the base build's, the common steps of the
// other libraries (their attack routines are their own), and the carrier
// with two hit boxes and a longer work area (its draw is its own too).
enum class TurretCarrierVersion : uint8_t { kBase, kCommon, kTwoBoxes };
enum class SpreadingShotDelayVersion : uint8_t { kCountedWithEcho, kHeld };

// The collision pass's side-body test: the base rules; the gauge moving on
// every touch of an untagged body shape; the longer reports with their own
// scaling; or the character code's own.
enum class SideBodyTestVersion : uint8_t { kBase, kGaugeOnEveryTouch, kLongReports, kCharacter };
// The stage change: the one-shot events its set-up raises (the counted
// event 1 on a real stage change, nothing, or the first character's normal
// module's own checks, whose controller also clears the game block's word
// +144 as the change ends), and the tally's values: the banner's two
// sprites, the icon line's bases (A and B of ship type 0, then of the other
// types), the points of a stock unit and of a bonus unit, how far left of the
// banner its number starts, whether a final award is multiplied by the
// player's stock, and the two player block words whose sum is the stock
// count (0 for the stock byte). The second character's set-up raises its
// section events instead (play mode 2, keyed on the section play began at).
enum class StageChangeVersion : uint8_t { kCountedEvent, kNoEvent, kSecondStageChecks, kSectionEvents };
struct StageTallyValues {
  uint32_t banner_sprites[2];
  uint32_t icon_bases[2][2];
  int32_t stock_points;
  int32_t bonus_points;
  int32_t bonus_number_left;
  bool award_by_stock;
  uint32_t stock_words[2];
};

// The player ship: the type switch as the base build has it, with only the
// type-1 and type-3 option units (types 0 and 1 take the first, 2 and 3 the
// second), or the slot units' level change alone (their set-up at creation
// is a routine of its own); the option units' slot clearing; and the ship's
// hit handler, the base build's, the second and fourth characters'
// side-object contact (no hit turned into a special) or the third
// character's player contact.
enum class ShipTypeVersion : uint8_t { kBase, kTwoUnits, kUnitLevel };
enum class ShipUnitSlotsVersion : uint8_t { kBase, kOwn };
enum class ShipHitHandlerVersion : uint8_t { kBase, kSideObject, kAmbrel };
// The type-1 option unit: the base build's; the one whose options publish
// themselves in their links and fire through the type-0 shots as well; or
// the one that reaches its owner through the module's owner block.
enum class Type1OptionVersion : uint8_t { kBase, kPublishing, kOwnerBlock };
// The option-launched stage objects: the plain break-up and the reset's
// ramp tables, or those of the first character's normal module and the
// third character's modules, whose break-up sounds, tints its marks red and
// lasts a frame less, with other ramp tables. Those modules' spawner,
// flight and hit are their own too; `slot_unit_shots` selects them.
enum class StageUnitAVersion : uint8_t { kShared, kModuleOwn };

// The player ship's fire control: the tap fire with its fire latch, the tap
// fire that serves a press at once, the hold-fire rules of the libraries
// whose first two ship types pair their spawners, or the first character's
// normal module's own (its short hold countdown, its own hold-fire units
// and wider spread, and the extra button); the ship type's shot routine, the
// one that pairs the first two types' spawners, or the slot units' side
// object kind effect (gated by the slots, its requests naming the unit);
// and the destruction sequence, or that module's own (its kinds raised by a
// ship word).
enum class ShipFireControlVersion : uint8_t { kLatched, kUnlatched, kPairedSpawners, kOwn };
enum class FireShipShotVersion : uint8_t { kBase, kPairedSpawners, kSlotUnits };
enum class ShipSpecialStepVersion : uint8_t { kBase, kOwn };

// The stage-object hubs: `StageUnitD`'s routines, which some modules lack
// (they keep its reset only).
enum class StageUnitDVersion : uint8_t { kPlaced, kNone };

// The stage level's limits, and the slot units' shots (see the fields).
enum class StageLevelVersion : uint8_t { kBase, kFixedTop };
enum class SlotUnitShotsVersion : uint8_t { kBase, kOwn, kSlotUnits };
// The ship-type-3 options: the base build's rules, the short charge (to 12,
// falling by 1, its threshold at 10, the ring turning back by 4), the unit
// without input handling whose shots all follow the paths, or the module's
// own rules over its owner block and side numbers.
enum class Type3OptionsVersion : uint8_t { kBase, kShortCharge, kNoInput, kOwn };

// The objects the type-3 options send off from their anchors: the shared
// routines; the common build's groups of 24 with its own spawner, its own
// homing flight and a break-up that halves the speed on both paths; the
// third character's shared groups with that break-up, a flight of its own
// and no spawner; the fourth character's shared routines with a break-up of
// its own.
enum class StageUnitCVersion : uint8_t { kShared, kWideGroups, kHalvedBreakUp, kOwnBreakUp };

// The ship-type-0 option unit: the base build's, the one of the libraries
// whose ship types fly only the other two units (no start or hold routines;
// its blocks are never bound), or the first character's normal module's
// start and per-frame routines, which reach the owner through that module's
// owner block (the side from the start request, the position in the side's
// sub-entry, its shot gate and the link after the shot request's side).
enum class Type0OptionsVersion : uint8_t { kBase, kUnbound, kOwnerBlock };
// The effect manager that holds the score items and value pop-ups
// (effects/effect_record.h). Its records' fields up to +88 lie at one offset
// in every build; the layout gives the rest: the record's size, the bytes by
// which its middle fields (the base build's +96 to +152) lie lower where the
// record has no catch distance (+92), and the offsets of its closing fields
// (0 for a field the build's record lacks). The block follows from the
// record size and count; the layout gives where its item tables and words
// lie after the free table, the further block words that a reset clears, and
// the value a reset gives the collect guard word.
struct EffectPoolLayout {
  uint32_t record_size;
  uint32_t records;       // the pool's records, and the limit a reset sets
  uint32_t middle_shift;  // 0, or 4 without a catch distance
  uint32_t second_countdown;
  uint32_t game_block;
  uint32_t player;
  uint32_t target_player;
  uint32_t colour_variant;
  uint32_t routine;
  uint32_t sprite_entry;
  uint32_t offset_pair;
  // Offsets in the manager block.
  uint32_t item_shift_table;
  uint32_t popup_draw_count;  // 0: the block has none
  uint32_t item_target_table;
  uint32_t collect_guard_word;
  std::span<const uint32_t> reset_cleared_words;
  int32_t collect_guard_reset;
  // The block word that the common build's frame sets to 250 every frame
  // (0: the block has none).
  uint32_t ceiling_word;
};
// The effect spawner and the frame update of the effect manager: the shared
// spawner, or the first character's normal module's own (no refusal at the
// players' end signals, the gauge or tally word, a faster pickup display);
// the frame update that counts the records spawned for a player and raises
// one-shot event 25 at 250 of them, the one that counts nothing (the third
// character's, without the module word of another account of it, see
// UpdateEffectsUncounted), the one
// that holds the collect guard word at 1 instead of counting it down (its
// block has no pop-up count), or that module's own (the chip display
// window, the ceiling word, the players' current forms); and the record
// release, the shared one in every library (kOwn is the same body on the
// larger pool). All three are registered through the routine version table.
enum class EffectSpawnVersion : uint8_t { kShared, kOwn };
enum class EffectUpdateVersion : uint8_t { kCountedEvent, kUncounted, kGuardHeld, kOwn };
enum class EffectReleaseVersion : uint8_t { kShared, kOwn };

// The full-screen sequence's set-up: the base build's, the common build's
// (the current player marks the progress mask, which raises events 36 and
// 33), the second character's (a second event by mode), the third
// character's (events by variant alone, the current player only), or the
// fourth character's (no events, no keyed signal).
enum class ScreenInitVersion : uint8_t { kBase, kCommon, kSecondCharacter, kThirdCharacter, kFourthCharacter };
// The player block words the set-up reads (0 where the build has no second
// event; in the common build, the word that, while 0, moves the player's
// progress mark two nibbles up).
struct ScreenInitWords {
  uint32_t busy;
  uint32_t second_event;
};
// The frame slowdown estimate that the frame-count query runs: the shared
// load model over the library's own words and tables; none (the module has
// no such routine); or the module's own larger model (not built yet). The
// debug word dump, which only the base build has.
enum class FrameSlowdownVersion : uint8_t { kShared, kNone, kOwn };
enum class WordDumpVersion : uint8_t { kBase, kNone };
// The score items' routines that a library has of its own: none; the
// collect phase, both hit routines with the second nearer-player test, and
// the counting display of a mode-0 pickup, with a six-digit display of a
// mode-1 pickup (the first character's normal module); both hit routines and
// the counting display of a mode-0 pickup (the third character's modules:
// the items' list of own routines names only the pickup's hit routine there,
// and the fourth character's account of its items gives them their own
// pop-up and pickup hit with the first character's normal module's routines
// in the other places, while the hit routines' own account, module by
// module, gives them their own drain routine too, which is followed; see
// item_collection.cpp); both hit routines and that
// display (the fourth character's modules). Registered through the routine
// version table.
enum class ItemRoutineSet : uint8_t { kShared, kOwnPickups, kOwnCollect, kOwnHits };

// The score item kinds A to D and their value pop-up: the shared routines;
// those with a second countdown that recolours the homing items, moves them
// to layer 125 and widens the falling items' catch distance when it runs
// out (the third character's modules, whose falling items start as
// launched items); those whose falling items catch at a fixed distance and
// drain less and whose homing items keep the spawn's early-pickup
// countdown (the fourth character's modules, whose homing items home in at
// speed 80 with a glow level and whose pop-up counts up by a third); or the
// library's own (the first character's normal module: the second countdown
// in its own record, falling items launched and caught from 120.0 at alpha
// 144; its pop-up the score chip's number). Registered through the routine
// version table. The second character's modules run the shared routines,
// here and for the items' hit routines (ItemRoutineSet). The score items'
// account of the other modules gives them the base module's items
// unchanged; the fourth character's account of its own items says the
// second character's modules carry the first character's normal module's
// routines in those places (items that home in at layer 125, a pop-up that
// closes half the gap, a touch handler without the play-mode switch). The
// items' own account, module by module, is followed.
enum class ScoreItemKindVersion : uint8_t { kShared, kSecondCountdown, kFixedCatch, kOwn };
// The bullet kinds' shared timed speed change and sprite drawer: the common
// ones, or the first character's normal module's own (the slowed motion and
// the highlight overlay). The falling, falling-volley, countdown and rising
// bullets' updates (FiringBulletVersion): the common ones, or that module's
// own, which draw through the pool's drawer. The sweep-firing bullet's
// update, by what holds its shots back: enemy fire held, or the player
// block's firing-mode byte clear while the bullet is high on the screen
// (kPlayerGate); enemy fire held alone (kNoFireOnly); or, held by enemy
// fire alone, drawn through the pool's drawer (kOwnDrawing).
enum class BulletKindStepsVersion : uint8_t { kCommon, kOwn };
enum class FiringBulletVersion : uint8_t { kCommon, kOwn };
enum class SweepFiringVersion : uint8_t { kPlayerGate, kNoFireOnly, kOwnDrawing };

// The enemy-bullet manager's bullet creation: the base steps, the two tamo
// modules' (the player block's drift and extra-speed words read where that
// layout has them, and no slowing of a new bullet in the first mode's reduced
// fire), or the two vostik modules' (the same words where their layout has
// them, and a start speed of their own: the first mode's eighth of the
// speed-up word and a flat 32 for the extra-speed switch).
enum class CreateBulletVersion : uint8_t { kBase, kLateWords, kVostik };

// The burst unit's frame: the one that drains the player's item words by the
// library's step, the first character's normal module's, which drains its
// gauge and tally words instead, or the fourth character's. That last one is
// told two ways: as the shared frame on that module's records, draining only
// the item value, by 11 and never below 1; and as the frame of its two
// per-player units, which lowers the flash counter of each unit's object by
// 11, never below 1, and runs the unit's routine by its kind. Both are one
// set of steps (the unit's object is the player record, its flash counter
// the item value), which kPlayerUnits runs, calling the mode routines and
// the particle step at their symbols.
enum class BurstUpdateVersion : uint8_t { kItemWords, kGaugeAndTally, kPlayerUnits };

// The common build's bullet pool (its reset, request words, emission,
// hit message, frame step, cancelled-bullet step, proximity callbacks and
// pooled-entry drawers with the overlay sprite): the base build's routines;
// the first character's normal style's; the base routines with the third
// character's changes (a hit with flag 8 stops the bullet too, the dying
// bullets' effects at layer 125 and, in mode 0, a row of effects along the
// bullet's path; the request word is the base's four-argument one; the
// pool's set-up and its spawner's start speed are its own, see
// ambrel_bullet_pool.cpp); or the base routines with the fourth character's
// request word (two arguments, flag 0, the tag only while its record's word
// +176 is clear).
enum class BulletPoolVersion : uint8_t { kBase, kCommon, kAmbrel, kVostik };

// A strength that grows with the stage: per_level x stage + base.
struct StageStrength {
  int32_t per_level;
  int32_t base;
};

// The burst unit of a library: the bytes of a burst record, the first
// sprites of its sparks, its burst sprite and its orb, the strengths set as
// a mode B burst breaks out and as a mode A orb blows up, what the frame
// drains of the player's item value and total (by how much, and whether
// only the value, never below 1; the third character's 5 where another
// account gives 55, see DrainBurstItemWords), the game block
// word a burst's end sets to 64, and whether the start copies the player
// number into the hit box's word +100. A burst record is 120 bytes, and 116
// in the fourth character's modules: so the burst unit's account gives it,
// module by module, while the account of the first character's normal
// module's frame gives every other library 116-byte records. The burst
// unit's own account is followed.
struct BurstUnitValues {
  uint32_t record_size;
  uint32_t spark_sprite_base;
  uint32_t burst_sprite_base;
  uint32_t orb_sprite_base;
  StageStrength break_out_strength;
  StageStrength blast_strength;
  int32_t drain_step;
  bool drain_first_word_only;
  uint32_t end_word;
  bool box_player_word;
};

// The composition screen of a library: its block's size; how far the
// block's fields from the fly-in pieces on lie behind the base layout, and
// whether the word they make room for is the hold counter (counted up to
// 128 while variant A's picture holds); whether the block has the comet's
// fields at its end and whether the emblem draws the comet; whether the
// emblem runs the ticker; the header row's sprite count and the x of its
// first sprite; how far the emblem's and the strip's sprite ids lie above
// the base build's; and whether the particles' colours are fixed.
struct CompositionValues {
  uint32_t block_size;
  uint32_t field_shift;
  bool hold_counter;
  bool comet_fields;
  bool comet;
  bool ticker;
  uint32_t header_row_sprites;
  int32_t header_row_x;
  int32_t sprite_shift;
  bool fixed_particle_colours;
};

// The frame of the composition screen's variant B: the common build's,
// which marks the finish on every frame while the progress is unfinished;
// the third character's start display; or the fourth character's, which
// marks it only once a button sequence has been entered.
enum class CompositionStepBVersion : uint8_t { kCommon, kThirdCharacter, kFourthCharacter };

// The timed twin-block core: its gauge maximum by mode (mode 0 and 3 or
// more, mode 1, mode 2, and mode 2 with the player-state byte at 0), how far
// its work words from +7680 on lie behind the base layout, the offsets of the
// two hitter words its defeat keeps in the object record, the layer of its
// defeat effect (0: none) and whether its defeat scores through the
// module's own rule. Its request goes through the request word in the
// chain's modes (IsChainMode: every mode above 0 in the third character's
// modules, whose own request is the base one with that rule, else mode 1
// only). Its request routine is the base one or the
// kill request of the first character's normal module, which the fourth
// character's modules run in their own form (PostKillRequest).
struct TimedCoreRules {
  int32_t gauge_maxima[4];
  uint32_t late_shift;
  uint32_t hitter_words[2];
  uint32_t defeat_effect_layer;
  bool own_score;
};
enum class TimedCoreRequestVersion : uint8_t { kBase, kCommon };

// The emitter ring's mode-1 set-up: its volleys, the reload of its volley
// interval, the turn of its drift angle per frame (either way), the base
// from which its drift speed is taken (four times the base less the spawn
// speed word, at least 4) and its first countdown frame.
struct EmitterRingMode1 {
  int32_t volleys;
  int32_t volley_reload;
  int32_t turn;
  int32_t drift_base;
  int32_t start_frame;
};

// The formation unit: its hit routine (the base one, or the common build's,
// which the second to fourth characters' modules share with the first
// character's normal module, copying less of the hit record, see
// ObjectShotRules), and the parent's work word that signals its end.
enum class FormationUnitHitVersion : uint8_t { kBase, kCommon };
// Class J: its weapons and its hit routine (the base ones, or the build's
// own: its weapons are the common build's broad-wing and nose-gunner
// motions).
enum class UnitJWeaponsVersion : uint8_t { kBase, kOwn };
// Where a hit's attacker record keeps the three words that the units copy
// into their link records.
struct HitSourceWords {
  uint32_t value, b, c;
};

// The twin child classes' first hit box, flags 1 and taking no damage: the
// thrown child's extent to each side, the rising child's extent, and the
// rising child's box count (with one box it has only that one).
struct TwinChildBoxes {
  int32_t thrown_inner_extent;
  int32_t rising_inner_extent;
  uint32_t rising_boxes;
};
// The unshootable child's update: the base build's, or the library's own
// (the common build's drifting gunner frame).
enum class UnshootableChildUpdateVersion : uint8_t { kBase, kOwn };

// The hatch enemy's mode-2 attack: the base build's own, or the common
// build's twin fans, which every other library runs at that symbol (their
// own mode-2 routine in place of the base one).
enum class Enemy41AAttackCVersion : uint8_t { kBase, kCommon };
// The mode-2 set-up of Enemy42B and its drones: by the player-state byte
// (42B's strength, the drone's first shot wait and reload), with 42B's two
// sign draws after both angles; or fixed, as for a set byte, with each sign
// drawn right after its angle.
enum class Enemy42SetUpVersion : uint8_t { kByPlayerState, kFixedMode2 };

// The boss's turret, wave and burst tasks (see `turret_wave_tasks`).
enum class TurretWaveVersion : uint8_t { kBase, kCommon };

// The volley pattern of the three-phase core: the interval between volleys
// at the start, its step down after each volley and its floor, the interval
// between the shots of a volley, and how the shots' third word rises after
// each volley up to its cap.
struct BurstVolleyRow {
  int32_t start_interval;
  int32_t interval_step;
  int32_t interval_floor;
  int32_t shot_interval;
  int32_t rise_step;
  int32_t rise_cap;
};

// The salvo cycle's bursting phase (variant A): the wait before the parts
// rise, the pause added between bursts and the frames between shots.
struct SalvoBurstTiming {
  int32_t rise_wait;
  int32_t burst_pause;
  int32_t shot_interval;
};

// The halfword setting store: none, or the first character's normal
// module's own.
enum class HalfwordSettingVersion : uint8_t { kNone, kOwn };
// The player units: one ship per player (the base form), or the first
// character's normal module's two slot units of one player record, each
// following, fading and linking with the other.
enum class PlayerUnitVersion : uint8_t { kShip, kSlotUnits };

// The first variant of the three-pattern cycle's volley and swing: the
// volley's first launch interval, its launch pairs and the interval's step
// per pair; the swing's gap word and its step after each pair.
struct TrioFirstVariantValues {
  int32_t launch_interval;
  int32_t launch_pairs;
  int32_t launch_interval_step;
  int32_t swing_gap_word;
  int32_t swing_gap_step;
};

// The best-score tables' routines: the word-score tables and their board;
// the decimal-digit tables with their insertion and the board over their
// cells; or the decimal-digit tables whose insertion is the library's own
// (not built), with the same board (the third character's modules).
enum class BestScoreRoutines : uint8_t { kWordScores, kDigitScores, kDigitScoresOwnInsertion };

// The status display of the first character's normal module and the unit
// routines around it (item pick-ups, the emitter unit, the side panel, the
// player status and its gauge panel): none in the other libraries, whose
// item hit routines and mode-2 head gun are the shared ones at those
// symbols; or that module's own, registered at them.
enum class SlotStatusVersion : uint8_t { kNone, kOwn };

// The player records' routines: the base build's, on the library's own
// record layout, or the first character's normal module's, whose record
// carries two slots (with a stock, a gauge and a trail each), a level and
// pick-up counters of six kinds.
enum class PlayerRecordVersion : uint8_t { kBase, kSlots };
// The player counters' routines: the base build's, those of the record with
// two slots, the third character's (counters A and C, the tallies of its
// score items), or the fourth character's, whose respawn keeps other shares
// of the pickup value and total.
enum class PlayerCounterVersion : uint8_t { kBase, kSlots, kAmbrel, kVostik };
// How a score award adds its points: to a 32-bit score word with the fixed
// cap and the hundred-million events, or to an eleven-digit decimal score
// up to the module's cap, with no events; or to the score word with a
// second, higher threshold per mode (the second character's); or to the
// score word with its cap but no events (the fourth character's).
enum class AddScoreVersion : uint8_t { kWord, kDecimalDigits, kWordHigherThresholds, kWordNoEvents };
// Where a record with a decimal score keeps the digits, the game block
// pointer and the scoring lock (the player number is byte +1 everywhere).
struct DecimalScoreLayout {
  uint32_t digits;
  uint32_t game_block;
  uint32_t lock;
};
// The side shots' test against the points of hit group 20: by the shot's
// box alone, or, in the library whose records have two slots, by distance
// for a shot of the other slot, with the longer messages.
// The table word-pair check: the word of the 14-entry table against 28, or
// always set. The curve shot's ending burst: tinted blue, or tinted red
// with its burst sound and the unit's own work table.
enum class SidePointTestVersion : uint8_t { kRectangle, kSlotDistance };
enum class TableWordPairVersion : uint8_t { kTableWord, kAlwaysSet };
enum class CurveShotEndVersion : uint8_t { kBlue, kRed };
// The shots of the group-3 objects and of the batch-1 and batch-2 enemies
// that take their bullets from the pool themselves: the base library's own
// routines at those symbols (the twin-block core's request, the escort
// flyer's death ring, the small gunners' shot, the drift gunner's volley and
// the shutter pod's three volleys), or the common build's, which every other
// library runs there.
enum class ObjectShotsVersion : uint8_t { kBase, kCommon };

struct ObjectShotRules {
  // The group-3a object D's fan reads the no-fire word before each bullet
  // (its library's own firing routine) instead of once per fan.
  bool fan_checks_each_bullet;
  // Bytes of the latest hit record the group-3b object D copies to its
  // parent: 36, or 32 in the second to fourth characters' modules. The
  // formation's account says those modules share the first character's
  // normal module's hit routine, which copies 36; the hit routine's own
  // account, library by library, says their copy takes 32. The routine's own
  // account is followed.
  uint32_t hit_record_copy;
  // Halfword +26 of the group-3d object G's single mode-0 bullets.
  uint16_t single_shot_word_26;
  // The batch-2 family shot is always of kind 15 and fires mode 2 like the
  // other modes (no-fire word honoured, the request left as the pool set it).
  bool family_plain_shot;
  // The long cancellation goes through SetRequestWord from mode 1 up, not
  // in mode 1 only.
  bool cancel_request_from_mode_1_up;
};

// The unit defeat handlers and their request routines: the base build's,
// or the first character's normal module's (the two-argument kill score,
// ordinary requests with flag 1, no one-shot events, its own layouts, and
// the orb ring's end burst through the three-word link). The other three
// characters' libraries keep the base build's handlers and request
// routines: so the handlers' account says, naming them. The fourth
// character's account of its request routines sets them beside a family of
// the common build's own, which the second and third characters' libraries
// would then carry too; that account gives only the fourth character's
// builds (phase_request_routines), and the handlers' account holds.
enum class UnitDefeatVersion : uint8_t { kBase, kCommon };
// The paired spread bursts: none (the base library has no such units), or
// the common build's.
enum class PairedSpreadVersion : uint8_t { kNone, kOwn };
// The words +20 of composite unit 2B's first side burst's two shots.
struct Unit2BSideBurstWords {
  int16_t first_word_20;
  int16_t second_word_20;
};
// The first two enemy batches' routines that the common build has as its
// own (the drifting pair gunner's frame, the nose-gun enemy's two weapons,
// the hit-point enemy's draw and hit): the base build's own at those
// symbols in the base library (kNone: no common form), the common build's in
// the others. The nose-gun
// enemy's fans: as the common build fires them, the eight-shot rakes of
// its second weapon, or the six-shot aimed fans of its first.
enum class CommonBatchEnemyVersion : uint8_t { kNone, kCommon };
enum class NoseGunFans : uint8_t { kCommon, kEightShotRakes, kSixShotFirst };

// The attack tasks of composite units 3B and 1C: the base module's, or the
// common build's. Where a common task stands in for a base worker it runs
// at the base worker's symbol; the base library keeps the base workers
// there. Tasks of the common build with no base worker built are
// registered under their own symbols, by the libraries that carry them
// only.
enum class CompositeTaskVersion : uint8_t { kBase, kCommon };
// Composite unit 1B's six workers that the common build replaces, at the
// base workers' symbols: the base module's, the common build's, or none
// (the third character's libraries have no unit 1B).
enum class Unit1BTaskVersion : uint8_t { kBase, kCommon, kNone };

struct CompositeTaskRules {
  // Word +16 of unit 3B's twin-fan template (the slowing countdown's reload).
  int32_t twin_fan_step_reload;
  // Unit 3B's split fan fires its side pairs beside the muzzle shot.
  bool split_fan_side_pairs;
  // Added to the parameter block's speed base by the split-fan starter.
  int32_t split_fan_speed_lift;
  // Offset in unit 1B's work area of the first of the aimed pair's eight
  // flag words.
  uint32_t aimed_pair_flags;
  // Offset in unit 1C's work area of gun B's x (gun A's x lies 8 on).
  uint32_t triple_gun_points;
  // The periods of the triple gun's third emitter.
  int32_t triple_gun_periods;
  // Unit 3B's escalating stream: the speed words of its first and second
  // shot as the starter leaves them.
  int32_t escalating_stream_first_speed;
  int32_t escalating_stream_second_speed;
  // Unit 3B's side spawns: the wait between bursts as the starter leaves it.
  int32_t side_spawn_pause;
};

// Composite unit 2A's sub-tasks: the base unit's, or the common build's.
// Those that stand in for a base sub-task run at its symbols; the others
// are registered under their own, by the libraries that carry them only.
enum class Unit2ACommonTasksVersion : uint8_t { kBase, kCommon };

struct Unit2ACommonTaskRules {
  // How much closer the crossing side streams start from volley to volley.
  int32_t cross_stream_close_step;
  // The four-gun burst grows by a volley at the end of every burst.
  bool four_gun_bursts_lengthen;
};

// Composite unit 1C's common-build escalating fan: its gun point and levels.

struct Unit1CFanRules {
  uint32_t gun_point;      // offset of the gun's x in the owner's work area (y 4 on)
  int32_t aim_point_drop;  // added to the second aim point's y
  int32_t speed_cut;       // taken from the speed level for the shots' speed
  int32_t level_step;      // added to the speed level at every phase
  int32_t ring_level;      // the speed level from which the forms are drawn
  int32_t start_level;     // the starter's speed level
  int32_t phase_volleys;   // the starter's volleys per phase, minus 1
};

// Composite unit 1C's common-build spiral and stream, carried where the
// escalating fan is: its guns and its growth from cycle to cycle.
struct Unit1CSpiralRules {
  uint32_t guns;               // offset of gun 1's x in the owner's work area (gun 2's 8 on)
  int32_t cycles;              // the starter's cycles, minus 1
  int32_t spiral_growth;       // volleys added to a spiral series
  int32_t spiral_speed_growth; // added to the spiral speed
  int32_t stream_growth;       // volleys added to a stream series
  int32_t stream_speed_growth; // added to the stream's start speed
};
// The composite unit 3A's attack workers: the base library's (the attack
// families' own workers), or the common build's, which fire the set byte's
// patterns and never read the byte.
enum class Unit3AWorkerVersion : uint8_t { kBase, kCommon };

// The worker of family 3B2's drop attack (the common build's listed-object
// worker): the shared one, or the library's own (the third character's
// libraries, not built).
enum class DropWorkerVersion : uint8_t { kShared, kOwn };

// Batch-6 enemy E's destruction at its hit routine: the base library's own
// (the last shot only while the player-state byte is set; the common
// build's form is absent there), or the common build's (the last shot in
// every case).
enum class Batch6EnemyEHitVersion : uint8_t { kAbsent, kBuilt };

// Composite unit 2B's small gun-point attacks in the common build: whether
// the scatter pair fires straight down at fixed angles without draws (the
// third character), the double aim's two words +18 (other ones for the
// third character) and the flank shot's words +18/+20 (volley shot,
// closing shot; other ones for the fourth character).
struct Unit2BFlankPairWords {
  bool fixed_scatter;
  int16_t double_aim_18[2];
  int16_t flank_volley_18, flank_volley_20;
  int16_t flank_closing_18, flank_closing_20;
};

// Composite unit 2B's rotating cross and twin fan in the common build: the
// cross shots' word +20, the frames added to the volley countdown between
// the bursts of a cycle, and how many volleys each twin fan burst adds.
struct Unit2BCrossFanWords {
  int16_t cross_20;
  int16_t burst_pause;
  int16_t twin_fan_growth;
};

// The group drone's attacks and hit, the formation dart's and the
// muzzle-burst enemy's attacks: the base build's, or the common build's.
enum class GroupDroneVersion : uint8_t { kBase, kCommon };
enum class FormationDartFireVersion : uint8_t { kBase, kCommon };
enum class MuzzleBurstFireVersion : uint8_t { kBase, kCommon };
// The walking machine's weapons for play modes 0 and 2: the base build's,
// the common build's hatch-turret fans, those with the third character's
// single side fans and narrower centre fans in mode 2, or those acting at
// any height above the screen's bottom (the fourth character's).
enum class HatchTurretMotionVersion : uint8_t { kBase, kCommon, kSingleSideFans, kAnyHeight };

// The trail-gun enemy's shot and motions: not built (the base library runs
// its own unit-L weapons at those symbols), as the common build fires them
// (the first and second characters), with the third character's narrower
// side fan and unsplit mode-2 streams, or with the fourth character's
// quicker streams, lower firing height and wider mode-0 bursts.
enum class TrailGunAttackVersion : uint8_t { kNotBuilt, kCommon, kUnsplitStreams, kQuickStreams };

// The tri-gun enemy's (Enemy41E's) common attack routines in a library:
// whether they wait until the unit is 112 pixels down the field, the +20
// word of mode 2's side shots, and the two words of the centre shots of
// modes 2 and 1.
struct TriGunCommonRules {
  bool height_gate;
  uint16_t mode2_side_20;
  uint16_t mode2_centre[2];
  uint16_t mode1_centre[2];
};

// The ring-burst enemy's (Enemy41G's) kill in a library: the third byte of
// its sound command (30 in the base build's form, 40 in the common
// build's), and whether its work area keeps the attacker record (+228).
// Two accounts: the enemy's own account lists what the other libraries'
// kill changes (the clearance, the rings, the score's form, the attacker's
// words, the effect) and leaves the sound and +228 as in the base form; the
// account of the common build's kill routine gives it sound 40 and the
// attacker kept at +228. The latter describes the routine those libraries
// run, so it holds for all of them; the third character's own kill in this
// place does the same by its account.
struct Enemy41GKillRules {
  uint32_t sound;
  bool keeps_attacker;
};

// The brood carrier's (Enemy42B's) routines in a library: whether its update
// flashes the carrier's colour word on hits and when badly damaged and
// steps the carrier's animation frame while it moves, and whether its
// ring's bullets head along their place on the ring plus the ring's
// direction offset (else along the offset alone). Two accounts: the
// carrier's own account has neither in the base form and says the other
// libraries differ from it only in the wreck's return volley and the
// ring's firing rules; the account of the common build's routines gives
// them the flash, the animation and the heading from the place (and says
// the base form differs only by the player-state byte), and the third
// character's own update flashes and animates too, without the volley.
// Each library follows the account of the routine it runs: the base form
// neither, every other library both.
struct BroodCarrierRules {
  bool flash_and_animation;
  bool ring_heading_from_place;
};

// Composite unit 2B's sub-tasks of the second block (the sweep pair with
// the pause shots it starts, the sweep shot, the arm swing, the twin
// column): the base build's, or the common build's (the player-state byte
// never read, bullets taken from the pool).
enum class Unit2BSubTaskVersion : uint8_t { kBase, kCommon };

// The common build's values of those sub-tasks: the pause shots' interval
// (a shot every interval + 1 frames) and whether the starter's word gives
// half as many shots; the sweep shot's speed rise per burst and its top.
struct Unit2BSweepWords {
  int16_t pause_interval;
  bool pause_shots_halved;
  int16_t sweep_speed_rise;
  int16_t sweep_speed_top;
};

// The wing-and-turret unit's barrages, turret burst and turret volleys: the
// base library's, which follow the player-state byte, or the common
// build's, which take the set byte's values, at the same symbols; the
// second turret-volley starter also in a form of the fourth character's
// own, which hands over to a worker of that character's own (not built).
enum class WingTurretTaskVersion : uint8_t { kBase, kCommon };
enum class WingTurretVolleyBVersion : uint8_t { kBase, kCommon, kOwn };
// The character values of those barrages.
struct WingTurretRules {
  // How many bytes lower the unit's wing, turret and spiral points lie (4
  // outside the first character's normal module).
  uint32_t point_drop;
  // The fan barrage's shortening cycles (4 for the third character, else
  // 6) and the angles its sway turns at (196 and 268 for the third
  // character, else 176 and 288).
  int32_t fan_cycles, fan_sway_low, fan_sway_high;
  // The sweep barrage's shortening cycles (6 for the fourth character, else
  // 4) and the drift's pause after a turn (64 volleys for the fourth
  // character, else 48).
  int32_t sweep_cycles, sweep_turn_pause;
  // The converge barrage's shortening cycles (5 for the fourth character,
  // else 3) and whether its aimed fans draw their spacing (not for the
  // fourth character, whose fans are always 3 apart).
  int32_t converge_cycles;
  bool converge_drawn_spacing;
};

// The sub-tasks that the type 1a-10 enemy's sequencer G starts (the
// escalating volley, the spot-cycle volley, the twin-ring spin and the
// crossing-fan spray) and sequencer H's twin-gun spray: the base build's,
// which consult the player-state byte and fire through the firing family,
// or the common build's, which take the pool's requests themselves.
enum class TwinGunSubTaskVersion : uint8_t { kBase, kCommon };
// The values of those common sub-tasks that differ between the libraries
// (the third character's lengthen the spot-cycle bursts more slowly and
// run one twin-ring cycle with their own timing and fans).
struct TwinGunSubTaskRules {
  int32_t spot_cycle_last_index;   // +120 from the starter: the first burst's last volley index
  int32_t spot_cycle_burst_growth; // added to +120 at each burst end
  int32_t ring_spin_b_reload;      // +12 from the starter
  int32_t ring_spin_sweep;         // +16, +20 from the starter, before the draw
  int32_t ring_spin_cycles;        // +24 from the starter
  int32_t ring_spin_b_interval;    // the ring clock's reload in phase B
  int32_t ring_spin_sweep_growth;  // added to +20 at each change to phase B
  int32_t ring_spin_fan_spacing;   // of the aimed fans
  int32_t ring_spin_fan_speed_step;
};

// The group-5 composite enemy's common side-gun, aimed-fan and spray
// sub-tasks: the base library's own, or the common build's at the same
// symbols, and the values the fourth character's libraries
// change: the side-switch volley's speed drop (23, there 20) and fan spacing
// (80, there 64), the wobble spray's first angle offset (32, there 0), and
// the lattice worker's second wide fan's speed drop (4, there 2) and
// lattice spacing (30, there 28).
enum class Group5SideTaskVersion : uint8_t { kBase, kCommon };
struct Group5SideTaskValues {
  int32_t side_switch_speed_drop;
  int32_t side_switch_fan_spacing;
  int32_t wobble_first_offset;
  int32_t lattice_second_fan_drop;
  int32_t lattice_spacing;
};
// The group-5 boss's fan and pair sub-tasks: the base library's own, or the
// common build's, which queue their shots themselves and never read the
// player-state byte.
enum class Unit5FanTaskVersion : uint8_t { kBase, kCommon };

// The group-5 and group-6 composites' fan workers: see `group56_fan_forms`.
enum class Group56FanFormVersion : uint8_t { kBase, kCommon, kAmbrel };
// The type 1a-10 enemy's second sequencer's arc volley, stream and rings
// and six-point fans: the base build's, or the common build's, which never
// read the player-state byte and take their bullets from the pool.
enum class TwinGunRingStepVersion : uint8_t { kBase, kCommon };
// G5A's mode-0 sweeping volley worker: the base build's, the common build's
// (which fires its four bullets from the pool itself), or the third
// character's, which fires four fans a quarter turn apart (registered
// through the routine version table).
enum class G5AFanVolleyVersion : uint8_t { kBase, kCommon, kAmbrel };
// The wandering twin-gun craft's hit callback: the base build's, or the
// first character's normal module's own.
enum class TwoPhaseHitVersion : uint8_t { kBase, kCommon };

// The second, third and fourth characters' section restart: the second
// character's (its layout with the section counters), or the third's and
// the fourth's on their own layouts.
enum class SectionRestartVersion : uint8_t { kNone, kSecondCharacter, kThirdCharacter, kFourthCharacter };

// The mode machine's stage-start state: the base module's, the first
// character's normal module's (its slot records' flow), or the fourth
// character's own (no one-shot events, the top score from its stage's table).
// The second and third characters' libraries run the base module's on their
// own layouts. No account gives their steps: the third character's routine
// is only named among the common build's variants of the module core, and
// the common build's form is described only for the first character's
// normal module (score digits compared, no one-shot events).
enum class StageStartStateVersion : uint8_t { kBase, kSlotRecords, kFourthCharacter };
// The third character's forms of two group units: the shadowed drifter B's
// hit (no death volley, the bullets' vanish effect for an uncredited kill)
// and the tiled layer's set-up (always at full intensity); the other
// libraries run the common routines.
enum class AmbrelUnitFormVersion : uint8_t { kCommon, kAmbrel };

// Whether a library carries a routine of its own kind (one of the common
// build's, or one a character's libraries alone have), in one form in every
// library that carries it. Without it the library registers nothing at the
// routine's symbol, or, where the routine stands in for another one at that
// symbol, runs the other one there (the base build's or the shared form).
enum class OwnRoutineVersion : uint8_t { kNotCarried, kCarried };

// The sound presets of a library: the base module's set; the first
// character's normal set, without three of the guarded presets and with
// four more cue-slot presets; or the third character's, without a fourth
// preset, with four other cue-slot presets and ten leading ones.
enum class SoundPresetSet : uint8_t { kBase, kSelaNormal, kAmbrel };

// The steering of a unit toward a point over the range bands: the base
// build's (on other words of its record, the band's speed as it stands), or
// the first character's normal module's slot units' (twice the band's
// speed).
enum class UnitSteeringVersion : uint8_t { kBase, kSlotUnit };
// The floating body of object group 1a, or the third character's showpiece
// unit in its place (with the item table's routines, which only it has).
enum class ShowpieceUnitVersion : uint8_t { kFloatingBody, kShowpiece };

// Where the player-record routines that the first character's normal
// module shares with other characters' modules find their words: the
// counter that counts up to 9 (also the third and fourth characters'), the
// spendable value that the per-player words publish (also the third
// character's; the fourth character's spend step lowers it, at its own
// offset) and the tally they publish, the call counter of the publishing object, and the
// three continue bytes of the game block that the entry preset fills (these
// three also the third character's).
struct PlayerRecordWordOffsets {
  uint32_t counter;
  uint32_t spendable;
  uint32_t tally;
  uint32_t publish_count;
  uint32_t entry_bytes;
};

// The two values of the unit shot step that differ between libraries: the
// height below which it still fires, and the bullet's speed.
struct UnitShotValues {
  int32_t height_limit;
  int32_t speed;
};

// Which libraries carry the common build's fire sub-tasks of the group-6
// units (converging twin streams, turning fan stream, twin-gun volleys, line
// and wing volleys, turret spawners): the base library its own, the vostik
// libraries the common code with their own counts and spacings.
enum class Group6SubTaskVersion : uint8_t { kBase, kCommon, kVostik };

// The roaming part gunner's two fan shapes (the unit's alternation flag
// picks one): with the flag clear the ways, spacing, bullets per line and
// speed step; with it set the ways added to the block's way base and the
// spacing.
struct RoamingGunnerShapes {
  int16_t clear_ways, clear_spacing, clear_per_line, clear_speed_step;
  int16_t set_extra_ways, set_spacing;
};
// The enemy-bullet firing family: the base library's members, which hold
// back or slow shots by the player-state byte, or the common form of the
// other libraries, which places every shot that passes the no-fire word with
// its values as passed.
enum class EnemyFiringVersion : uint8_t { kBase, kCommon };
// The routine every library but the base one shares in place of a base
// routine: the shot-damage burst, at the swoop craft's hit. (The two
// attached parts' mode-1 firing motions, which the same libraries share, are
// chosen by the player-state fire rules and by one body that reads them.)
enum class SharedCommonRoutineVersion : uint8_t { kBase, kCommon };
// The kill handling routines that differ by character: the base library's
// (not built here), the first character's normal module's, the third
// character's own (not built here; its kill request is the timed core's
// base request with the any-mode rule, TimedCoreRules) and the fourth
// character's.
enum class KillHandlingVersion : uint8_t { kBase, kSelaNormal, kOwn, kVostik };
// The eleven-digit scores: the libraries that keep a player's score as
// digit bytes carry the digit routines and their own high-score tables
// (44-byte entries in 220-byte tables of the game block); the others keep
// the word score's routines.
enum class ScoreDigitsVersion : uint8_t { kWord, kDecimal };
// The name entry's store and the readers of a player's place in the
// high-score tables: on the word score's 36-byte entries, with the second
// and fourth characters' own reader of word +28, on the first character's
// normal module's live digit tables (its place finder and its entry reader;
// nothing gives its name store or word readers), or none (the third
// character's digit tables, on which nothing gives them).
enum class RankedReaderVersion : uint8_t { kWordTables, kSecondLayout, kLiveTables, kNone };

struct DecimalHighScoreLayout {
  uint32_t tables;        // game-block offset of table 0
  uint32_t table_count;   // tables the game block holds
  uint32_t best_score;    // u64 best score, then its player as a word
  uint32_t best_player;
  uint32_t record_word;   // the record word an entry copies at +36
};

// The firing motions of the sixteen-piece formation and the zigzag
// shooter: the base module's own, the common build's, or the fourth
// character's (its own sideways motion, the spread over 36-byte pieces).
enum class FormationMotionVersion : uint8_t { kBase, kCommon, kFourthCharacter };

// The start routines of the ring C kinds that the first character's normal
// module adds to the base set, or the third character's two thrown kinds on
// its own entry layout (the other libraries carry none of them).
enum class RingCStartVersion : uint8_t { kNone, kFirstCharacterNormal, kThirdCharacter };

// Whether the library carries the common build's attack tasks of the
// composite enemies of unit groups 2, 3 and 5 (their starters and the
// sweeping, aimed, twin-fan, ring-burst and gun workers). Those that stand
// in for a base task run at its symbol, where the base library keeps its
// own; the others are registered by the libraries that carry them only.
enum class CommonAttackTaskVersion : uint8_t { kNone, kCommon };

// Their values that differ between the libraries: the second unit-group-2
// starter's wait, the first unit-group-3 starter's words +16, +60 and +84,
// the second sweep worker's longest burst, the aimed shot's +18 base and
// +20, whether the ring burst places its ring without the no-fire test
// (with its ring marks), the spiral bullets' +28, the twin guns' bullet
// speed, the object fan starter's pause, whether the twin-muzzle unit's
// narrow spin fan is the spaced one, that unit's aimed shots' +18 and +20,
// the part ring burst's pairs, the turn of a pair's second bullet and the
// ring's step, the lagging aim burst's speed step, and whether the cone
// launcher fires only its first pairs.
struct CommonAttackTaskWords {
  int32_t group2_b_wait;
  int32_t group3_a_word_16, group3_a_word_60, group3_a_word_84;
  int32_t sweep_b_longest_burst;
  int32_t aimed_shot_word_18, aimed_shot_word_20;
  bool ring_burst_marked_ring;
  int32_t spiral_word_28;
  int32_t twin_gun_speed;
  int32_t object_fan_pause;
  bool spaced_narrow_spin_fan;
  int32_t twin_aimed_word_18, twin_aimed_word_20;
  int32_t part_ring_pairs, part_ring_pair_turn, part_ring_step;
  int32_t lagging_aim_speed_step;
  bool cone_first_pairs_only;
};

// The group-5 composite enemy's aimed burst tasks and relocating part gun:
// the base library's own, or the common build's at the same symbols.
enum class Group5BurstGunVersion : uint8_t { kBase, kCommon };

// The large mirrored enemy 41E's set-up values: its strength, the spray
// shots of its game-mode-2 attack, and the end effect of the base hit
// routine. The first character's normal module alone runs a hit routine of
// its own (SegmentedEnemyHit) at the enemy's hit routine. Two accounts: the
// enemy's own account gives every library the base set-up (strength 2048,
// the table's mode-2 spray of 8 shots) and the base hit unchanged (end
// effect 140); the account of the common build's set-up and of the base
// hit's per-library forms gives the common build's libraries strength
// 0x80000, the third character's 4 spray shots in mode 2 and its hit the
// end effect 125. The latter is the one that names the libraries, and the
// values follow it.
struct Enemy41ESetUpValues {
  int32_t strength;
  int32_t mode_two_spray_shots;
  uint32_t end_effect;
};
enum class SegmentedEnemyHitVersion : uint8_t { kBase, kCommon };
// The group-2 composites' pattern ring and walk tasks and their aimed
// stream and four-point volley tasks, which the common build's libraries
// run at the places of the base unit's curve and segment workers (none in
// the base library, which runs those workers there); the fourth
// character's aimed stream ends without its heavy last shot and its walk
// marks its bullets with the moving shot's words.
enum class Unit2CommonTaskVersion : uint8_t { kNone, kCommon, kFourthCharacter };
// A routine that only some libraries carry, all in the same form. Without
// it the library registers nothing at the routine's symbol, or, where the
// routine stands in for a base routine at that symbol, runs the base one.
enum class CommonOwnRoutineVersion : uint8_t { kNone, kCommon };

// The first character's normal module's own versions of the two
// frame-table trail members, drawn through the pool's drawer.
enum class TrailEntryStepVersion : uint8_t { kBase, kSelaNormal };
// The quad ring part's initialiser: the base form, or the common build's
// (mode 1's bursts of 20 whatever the firing mode, on the words the shared
// update, drawing and motions read).
enum class QuadRingInitVersion : uint8_t { kBase, kCommon };
// The side object's contact routine at its own symbol: none, or the first
// character's normal module's, with its charging contacts and its kind
// effect step. In the other libraries the side object is the player's ship,
// and its contact runs as the ship's message routine (ship_hit_handler; the
// second and fourth characters' own form never starts an automatic special).
enum class SideObjectContactVersion : uint8_t { kNone, kSelaNormal };
// The heavy attacker's hit: the base form throws debris when it is killed
// in mode 1; the fourth character's throws none. The fourth character's
// account describes the common build's hit as always scattering debris and
// raising no effect request; the hit routine's own account raises the
// effect request in every mode and the debris in mode 1 only, and holds for
// every library but the fourth character's (heavy_attacker.cpp).
enum class HeavyAttackerHitVersion : uint8_t { kModeOneDebris, kNoDebris };
// The group-2b shooting unit's update and drawing: the base form, the common
// one (the first and second characters), the fourth character's and the
// third character's.
enum class ShootingUnitVersion : uint8_t { kBase, kCommon, kFourthCharacter, kThirdCharacter };

struct BuildDescriptor {
  const char* library;  // for messages only

  // The module image.
  uint32_t code_base;
  uint32_t code_size;
  uint32_t image_base;
  uint32_t image_size;
  // Routine entries of the complete module image: all pairs, and the game
  // routines among them (the rest are 660 system library routines, 45
  // Direct3D thunks and 59 import stubs in every library).
  uint32_t image_pairs;
  uint32_t image_game_routines;

  // Command 2 (start the module).
  bool installs_frame_count_query;
  SecondFileName second_file_name;
  StartVersion start;

  // Layout of the game block (offsets in bytes).
  uint32_t player_block_a;
  uint32_t player_block_b;
  // The players' ship records (base 248 bytes, two back to back).
  uint32_t player_ship_size;
  // The scroll layers' per-frame steps (+208 + 4k) and movement pairs
  // (+272 + 8k, +276 + 8k) in the first character's modules; like every
  // game-block word from +156 on they lie 4 bytes lower in the other
  // characters' modules (+204 + 4k, +268 + 8k), for every reader. The
  // group-1b reader's own list of these words gives the movement pairs at
  // +272 + 8k without that note, though it lowers the words beside them;
  // the layer updates' per-build layouts place them at +268 + 8k there, and
  // those describe the routines that read them, so +268 + 8k holds.
  uint32_t layer_step_words;
  uint32_t layer_positions;
  // The count word of the routine entry table, from the table's start.
  uint32_t routine_entry_count_offset;

  // Capacities.
  uint32_t sprite_pool_capacity;   // sprite commands per frame
  uint32_t sprite_list_entries;    // entries (and nodes) of the sprite list
  uint32_t sprite_list_node_size;  // bytes

  // Behaviour switches of the task system and the object step.
  bool counts_task_runs;    // the task tick counts its calls in the frame tallies
  bool doubled_pool_run;    // the pools may run twice in one tick in speed mode
  bool marks_step_running;  // the object step keeps its running word
  RankingScoreVersion ranking_scores;

  // Game block layout of the object utilities (offsets in bytes).
  uint32_t view_offsets;       // view offset x, then y
  uint32_t layer_x_offsets;    // x offsets of scroll layers 1 to 3
  uint32_t shared_game_words;  // game-wide words that a play starts with cleared
  // Player block layout (offsets in bytes).
  uint32_t player_position;    // x, then y
  uint32_t player_game_block;  // back pointer to the game block
  uint32_t player_walk_lock;   // non-zero: the frame step's walk passes the player over
  uint32_t player_chain_counter;
  uint32_t player_chain_level;
  // The kill bonus below stage 4, then from stage 4 on: +160/+164 in the
  // base layout. The units that read it through KillBonus give only the base
  // words; the third character's record keeps the same two counters at
  // +180/+184 (counter C, counter A), where the phased target's transition
  // reads them there, and each library's routines address its own record:
  // +180 in those libraries.
  uint32_t player_bonus_values;
  // Behaviour switches of the object utilities.
  bool chain_in_every_mode;       // the kill chain runs in any mode from 1 up, not only in 1
  bool flags_game_block_144;      // stop-and-flag also raises the game block's word 144
  // Sprites and hit tests.
  uint32_t sprite_table_entries;  // valid sprite ids are below this
  uint32_t hit_mode_word;         // the game block word the player hit pass tests for 2
  uint32_t player_hit_percent;    // share of the probe value a player hit sends in that mode
  uint32_t player_b_hit_flag;     // node flag of the second player pass's hits
  uint32_t player_b_hit_kind;     // the kind it sends to the probe entry
  bool long_hit_messages;         // hit messages carry a ninth word
  // The record head.
  uint32_t record_head_size;     // bytes, also its size word
  uint32_t record_head_flags;    // offset of the flag array
  uint32_t record_head_values;   // offset of the value array
  bool default_test_may_skip_3;  // a non-zero argument leaves value 3 out of the default test
  RecordExchangeVersion record_exchange;
  // The two-choice prompt.
  int32_t prompt_sprite_shift;  // added to its sprite ids (all but the backdrop tile)
  bool prompt_b_arms_event;     // its second routine arms one-shot event 40 as the panel leaves
  TargetPositionVersion target_position;

  // The routines whose sprite ids move with the library (most of the sprite
  // assemblies, enemy types and units): their ids are written as the first
  // two characters' modules have them, and a library moves every id of 1,000
  // and more by the shift, except the listed ones (BuildSpriteId,
  // build/sprite_ids.h). Routines whose ids are the same in every library
  // draw them as they stand.
  int32_t sprite_id_shift;
  std::span<const SpriteIdException> sprite_id_exceptions;
  // The parameter of the ordinary destruction effect that the enemies' kills,
  // bursts and end movers spawn (140; 125 in the first character's normal
  // module and the third character's modules).
  uint32_t end_effect_value;
  // The same effect's parameter where only the first character's normal
  // module gives 125 and every other library, the third character's too,
  // keeps 140: the kind-0 effect that unit J, the takeoff gunship, the
  // flank gunner (dying alone or with its parent) and the launched pod leave
  // at a kill without a chain word, and that the shrinking ring's break-up and the
  // common build's break-up of a formation unit on its last hit leave where
  // their parent's killer left no first kill word.
  uint32_t unit_end_effect;
  uint32_t core_gauge_maximum;  // the gauged core's hit points outside mode 2
  uint32_t core_gauge_maximum_mode_2;
  bool core_defeat_event;               // the gauged core's defeat signals its one-shot event
  bool player_state_fire_rules;         // the classes soften their fire while the playerStateByte is 0
  uint32_t pod_node_extent;             // the budding pod's four node extents, in pixels
  bool barrier_counts_pairs;            // the chain barrier keeps its pair count (+180) and fires its
                                        // risen pairs by it, not one every 33rd frame
  bool sweep_pod_single_node;           // one hit node, and in mode 2 a spread of 6 with step +48 = 85
  bool chain_ring_ignore_flagged_hits;  // the grapple chain's and satellite ring's hit routines
                                        // ignore hit records with flag bit 0x20
  OrbitPairVersion orbit_pair_update;
  TargetLinkVersion target_link;      // the bursts' link of their particles to the target
  TargetLinkVersion part_burst_link;  // the part bursts' link of their first debris to the
                                      // parent's target
  // The enemy units of the first character's common build make their chain
  // requests with the scorer and its word alone (the library's own request
  // routine), and their direct bullet cancel of a fatal hit without a
  // chaining scorer sets the flag word `unit_cancel_flag` (1 there, 0
  // elsewhere).
  bool short_kill_calls;
  uint32_t unit_cancel_flag;

  // The sprite assemblies: bytes by which the type-4 owner's element ring,
  // its cursor and the type-4A instances' words lie later in its work area
  // (4 in the first character's normal module, by the owner's work-area
  // layout, where the ring's update and drawing say every value is the same
  // in every module; see Assembly4Owner).
  uint32_t assembly4_ring_shift;

  // The satellite table of the large composite objects: bytes by which the
  // table, its cursor and the words around it lie later in the owner's work area.
  uint32_t satellite_area_shift;

  // The large composite enemies' work area: bytes by which its words from
  // +35,232 on, and its target link records (+35,136), lie later.
  uint32_t composite_late_shift;
  uint32_t composite_link_shift;

  // The composite objects' pulse counter.
  PulseCounterVersion pulse_counter;

  // The posed figure: its side heads draw their curve chains only while the
  // owner's pattern level (work area +0x28) is not 0.
  bool figure_head_chains_gated;

  // The stage lead-in.
  StageLeadInVersion stage_lead_in;
  uint32_t late_words_shift;          // bytes by which the game block's words from +156 lie lower
  // Up to three runs of the game block's words that a library keeps `extra`
  // bytes lower still (higher where `extra` is negative): the base offsets
  // from `from` up to `to` (0, 0, 0: none).
  // The second character's block has one word fewer after the play kind
  // (+1864): its words from the result value to the result bytes (+1872 to
  // +1915) lie 8 bytes lower in all.
  // The third and fourth characters' blocks have neither the +1848 pair nor
  // the five section counters (+1848 to +1863 of the base layout). The
  // fourth character's keeps the play kind right after the top dim request
  // (+1844) and its words from the result value on 24 bytes lower in all
  // (its best score, its result word and its job-alive words fill the room
  // between the play kind and the freeze-step word, and between the last
  // play-kind flag and the result bytes). The third character's keeps the
  // play kind and everything after it to the result bytes 272 bytes higher
  // (+2136 to +2187), past its longer player records, its continue
  // countdown, the flag byte after it and the high-score tables 8 bytes
  // higher (+376 to +1459), and the segment-entry words, the quit word, the
  // segment meter's reload and the high-tally mark 4 bytes higher (+352 to
  // +371), where its mode block's start words, its quit test and its bullet
  // boost read them.
  struct LateWordsGap {
    uint32_t from;
    uint32_t to;
    int32_t extra;
  };
  LateWordsGap late_words_gap[3];
  // The stage change's word raised as the next stage's table set starts
  // (a game block word in every library), and the segment restart word and
  // the loading transition's 32 bytes, which are module words of their own
  // (offset 0) unless the library's layout keeps them in its game block.
  // The base module's two module words lie where its block's +5828 and
  // +6856 are; the second character's block keeps all three 16 bytes lower
  // than the base layout has them.
  struct StageBlockWords {
    uint32_t table_set_started;
    uint32_t segment_restart;
    uint32_t transition;
  };
  StageBlockWords stage_block_words;
  // Where the library's game block keeps the play kind (0 a normal play, 2
  // a play set up from the start table, 3 a play without a result; 1 and 2
  // also hide the join prompt, 2 also its button; while it is not 0 the
  // full-screen sequence runs without its content) and the three flags a
  // start from the table sets with it: the fixed-lives flag, the
  // unlimited-stock flag (no stock is used up, and in the two-slot library
  // none is added; it also keeps the aimed item's level) and the late-phases
  // flag (with the play kind at 2 it stops the player event runner, holds
  // the scenery and moves the stage's first phase to its late ones).
  struct PlayKindWords {
    uint32_t kind;
    uint32_t fixed_lives;
    uint32_t unlimited_stock;
    uint32_t late_phases;
  };
  PlayKindWords play_kind_words;
  int32_t stage_screen_sprite_shift;  // added to the stage screens' backdrop and digit sprites
  int32_t drum_countdown;             // the drum choice's countdown at its start and its restarts
  DrumChoiceVersion drum_choice;

  // The result screen between stages: added to its sprite ids (all but the
  // background tile).
  int32_t result_screen_sprite_shift;

  // The phased target: the bonus words its phase ends score before stage 4
  // and from stage 4 on, and whether its final blow raises one-shot event 1.
  // The words of its attacker that its damage handler keeps are
  // `hit_source_words`.
  uint32_t target_bonus_early;
  uint32_t target_bonus_late;
  bool target_final_event;

  // The status overlay: its block's size and the length of the block's
  // shared part (the two panel records follow it, the stage block's address
  // is its last word), where the continue dim level lies (the header word
  // the set-up clears last) and where the position samples lie (x, y of
  // slot 0, of slot 1, then their count), whether the block has the
  // continue marker word, the side panel block's size and where in the game
  // block it lies (0: the library keeps it as a block of its own,
  // `StatusPanelBlock`), whether the set-up turns the status display's
  // score glow off, the ship record's continue countdown bytes, the shifts
  // of the bottom panel's sprites and of the continue prompt's sprites, and
  // which versions of the frame routines and of the player panel and join
  // prompt the library runs.
  uint32_t overlay_block_size;
  uint32_t overlay_shared_size;
  uint32_t overlay_continue_dim;
  uint32_t overlay_samples;
  bool overlay_continue_marker;
  uint32_t side_panel_size;
  uint32_t side_panel_in_game_block;
  bool overlay_clears_glow_enable;
  uint32_t ship_continue_countdown;
  int32_t overlay_panel_sprite_shift;
  int32_t continue_prompt_sprite_shift;
  StatusOverlayVersion status_overlay;
  PlayerPanelVersion player_panel;

  // The effect and sprite effect pools.
  bool spawn_load_limit;                // the effect spawns are refused under the load limit
  uint32_t sprite_effect_pool_size;     // records of the sprite effect pool
  // The first character's normal module steers a sprite effect's x velocity
  // toward its lane's y target; the lane's x target only switches the step
  // on. The others steer it toward the x target. The pool's own account,
  // and the summary of that module's own pool, give it only its larger pool,
  // so its x step would compare with the x target too; the steps of that
  // module's own pool routine compare with the y target, and they describe
  // the routine that module runs, so the y target holds there.
  bool sprite_effect_x_steers_by_y = false;
  int32_t sprite_effect_sprite_shift;   // added to the sprite effects' ids from 4,900 on
  int32_t sprite_effect_high_id_shift;  // added to their two ids of the 43,6xx range

  // The particle pool: its records and their size, the bytes by which the
  // fields from +30 on lie later in a record, its routine versions and the
  // kinds' sprites.
  uint32_t particle_pool_size;
  uint32_t particle_record_size;
  uint32_t particle_tail_shift;
  ParticleSpawnVersion particle_spawn;
  ParticleUpdateVersion particle_update;
  ParticleRedStepVersion particle_red_step;
  // The setter of the flag word that the longer record keeps at +32 (the
  // first character's normal module's only).
  OwnRoutineVersion particle_flag_word;
  ParticleSpriteIds particle_sprites;

  // The delayed effect pool.
  ObjectTargetVersion object_target;
  DelayedEffectUpdateVersion delayed_effect_update;
  uint32_t delayed_burst_effect;  // the effect value each start burst spawns

  // The mode selection screen.
  int32_t selection_sprite_shift;   // added to its own sprite ids (not to the grid and spark sprite)
  uint32_t selection_sweep_sprite;  // the first of the intro's 32 sweep sprites
  bool selection_time_up_event;     // the countdown's end signals its one-shot event
  SelectionScreenVersion selection_screen;

  // The ranking name entry screen: where its block lies in the game block,
  // the size of each player's record in it (the fields after the key lie
  // further on in the larger one), and the first sprite of the letters that
  // fly to their place in the name.
  uint32_t name_entry_block;
  uint32_t name_entry_player_size;
  uint32_t name_entry_flying_letters;
  int32_t name_entry_sprite_shift;  // added to its backdrop, title, frame and countdown sprites

  // The small object units: the runner's set-up, the draw parameter of the
  // drift field's particles and whether the drift field fades out and
  // removes itself at the stage's end.
  EventRunnerSetUpVersion event_runner_set_up;
  uint32_t drift_draw_parameter;
  bool drift_field_stage_end;

  // The ranking board.
  uint32_t ranking_board_words;          // where the drawing's words follow the cells in the board block
  int32_t ranking_board_sprite_shift;    // added to the board's own sprite ids (not to the name letters)
  bool ranking_tab_shadow;               // the last category tab's middle sprite is shadowed, not pulsed
  bool ranking_third_category_optional;  // the third category is offered only while its control word is set
  // The control block's two category words are the library's mode block's
  // +28 and +32 (the third character's ModeBlock), not module words of their
  // own, and the ranking board writes the set chosen on it to that block's
  // +144 instead of the set word.
  bool ranking_words_in_mode_block;

  // The item pool: the word after its entries that keeps its game block
  // (its count is the word at routine_entry_count_offset; where the count
  // lies directly after the entries, the block word follows it, at +3956:
  // the accounts of those libraries give only the count's place), how many item
  // kinds a spawn accepts (4 or 5), whether kind 1 takes the entries of kind
  // 0 instead of its own, the draw parameter of the items' tag sprites,
  // whether the fixed item keeps the game block's near-screen word, the box
  // word the fast aimed item's set-up writes, the shift of the pickup effect's sprites,
  // whether the hits raise their one-shot events, and the slow aimed item's
  // set-up.
  uint32_t item_pool_block_word;
  uint32_t item_kinds;
  bool item_kind1_in_kind0_entries;
  uint32_t item_tag_draw_parameter;
  bool item_near_screen_word;
  uint32_t aimed_item_fast_box_word;
  int32_t pickup_sprite_shift;
  bool item_hit_events;
  AimedItemSlowVersion aimed_item_slow;

  // The status panel and the segment gauge.
  int32_t status_sprite_shift;  // added to the panel's strip sprites and the gauge's own sprites
  uint32_t gauge_display_word;  // the display record's word the gauge reports its visibility in

  // The sturdy target's break-up.
  SturdyTargetVersion sturdy_target;

  // The two-bar attacker: its dying steps apply the killer's chain request
  // themselves instead of handing it to the request routine.
  bool inline_death_request;

  // The parent-guided path follower and the braking spinner: the follower's
  // hit points in modes 0 to 2 (in the base build those while the
  // player-state byte is not 0), and the versions of their routines.
  int32_t follower_hit_points[3];
  FollowerUpdateVersion follower_update;
  FollowerAttackVersion follower_attacks;
  SpinnerSetUpVersion spinner_set_up;
  SpinnerUpdateVersion spinner_update;

  // The heavy scripted attacker and the player entry sequence: the
  // attacker's versions (its hit routine keeps the killing attacker's words
  // as the layer targets do), and the first sprite of each player kind's
  // entry animation.
  HeavyAttackerInitVersion heavy_attacker_init;
  HeavyAttackerUpdateVersion heavy_attacker_update;
  uint32_t player_entry_sprites[2];

  // The player's shot units: the slots of a spreading shot group (40, or 30
  // where its groups are shorter).
  uint32_t spreading_shot_slots;

  // The aimed gun shot: its spawn routine's version, its launch flash's
  // first sprite; and the bytes of a side's type-1 option block, whose
  // options are its guns.
  AimedGunShotSpawnVersion aimed_gun_shot_spawn;
  uint32_t aimed_gun_flash_sprite;
  uint32_t type1_option_block_size;

  // The type-1 option unit: its version, and the first of its body's
  // direction sprites and of its idle sprites.
  Type1OptionVersion type1_options;
  uint32_t type1_body_sprite;
  uint32_t type1_idle_sprite;

  // The spreading and fused carrier shots' versions.
  CarrierShotVersion carrier_shots;
  SpreadingShotDelayVersion spreading_shot_delay;

  // The collision pass: its side-body test, whether it lowers the contact
  // gates each frame, whether each present side's hostile shapes are tested
  // against both sides' slot groups, and where a side record keeps its
  // gauge (the full flag follows 8 bytes on).
  SideBodyTestVersion side_body_test;
  bool contact_gates;
  bool slot_groups_of_both_sides;
  uint32_t player_gauge;

  // The player ship: whether its controller counts idle frames toward
  // one-shot event 41, whether the loss of the last ship raises the game
  // block's follow-up word (the +1848 pair: false where the library's block
  // layout has no such pair, and then the game flow leaves the pair and the
  // section counters alone), and its routines' versions.
  bool ship_idle_event;
  bool ship_loss_flag_pair;
  ShipTypeVersion ship_type;
  ShipUnitSlotsVersion ship_unit_slots;
  ShipHitHandlerVersion ship_hit_handler;

  // The first bullet kinds: whether the plain and turning kinds' inits set
  // the bullet's word +188 to 16, and whether the countdown kind fires its
  // one bullet in the first form always, whatever the game block's word 144
  // and the frame.
  bool bullet_inits_mark_188;
  bool countdown_bullet_one_form;

  // The emitter, shooter and start-family bullet kinds: how far their fixed
  // base sprite ids (and the start sprite's flash and burst ids) lie above
  // the base build's, whether the pair-drop shooter's init
  // reads the game block's firing-mode byte (else it takes the full-fire
  // interval always), and which version of the three collision-free inits
  // the library has. Whether their inits mark word +188 (with 27) follows
  // `bullet_inits_mark_188`: it is the one library whose bullet drawing
  // reads that word.
  int32_t bullet_kind_sprite_shift;
  bool pair_drop_interval_by_mode;
  NoHitBulletInitVersion no_hit_bullet_inits;

  // The shooter bullet kinds: whether the aimed-fan shooter holds its fans
  // back in reduced enemy fire (else it requests them whatever the firing
  // mode, the firing routine keeping its own tests), and which version of
  // the three other shooters' updates the library has.
  bool aimed_fan_by_mode;
  ShooterUpdateVersion shooter_updates;
  // The blast, bouncing, drifting and delayed-turn bullet kinds' versions,
  // and the base id of the decelerating burst's sprite strip.
  BlastBulletVersion blast_bullets;
  DeceleratingBurstVersion decelerating_burst;
  uint32_t burst_sprite_base;
  DriftBulletVersion drift_bullet_update;
  BulletTrail bullet_trail;

  // The option-launched stage objects' version.
  StageUnitAVersion stage_unit_a;

  // Unit B, the objects the ship-type-3 hold fire launches: the frames a
  // side's spawn waits before its next (2, or 3 in the fourth character's
  // modules).
  int32_t stage_unit_b_cooldown;

  // The stage change and its tally.
  StageChangeVersion stage_change;
  StageTallyValues stage_tally;

  // The player ship's fire control, shot routine and destruction sequence.
  ShipFireControlVersion ship_fire_control;
  FireShipShotVersion fire_ship_shot;
  ShipSpecialStepVersion ship_special_step;

  // The stage-object hubs: whether the module has `StageUnitD` and the
  // ship-type-3 shots (beyond the reset of its table).
  StageUnitDVersion stage_unit_d;

  // The anchored objects' version.
  StageUnitCVersion stage_unit_c;

  // The ship-type-3 options' version.
  Type3OptionsVersion type3_options;
  // The ship-type-0 option unit's version.
  Type0OptionsVersion type0_options;

  // The effect manager: its layout, the player block word that holds the
  // item value (the item total follows it), and its routines' versions.
  EffectPoolLayout effect_pool;
  uint32_t player_item_value;
  EffectSpawnVersion effect_spawn;
  EffectUpdateVersion effect_update;
  EffectReleaseVersion effect_release;
  // The worker's word dump and the frame slowdown estimate: their versions,
  // and the bytes by which the load model's constants from its first area
  // factor on lie later in their block.
  WordDumpVersion word_dump;
  FrameSlowdownVersion frame_slowdown;
  uint32_t slowdown_constants_shift;

  // The score items: the routines the library has of its own, and the draw
  // layer of an item in its collect phase.
  ItemRoutineSet item_routines;
  uint32_t collect_phase_layer;

  // The score item kinds' version, and the player block word that holds a
  // homing item back while it is not 0 (the items drop their target).
  ScoreItemKindVersion score_item_kinds;
  uint32_t player_busy_word;

  // The enemy-bullet manager: the bytes of a bullet record (the manager's
  // words follow its 2,000 records), whether a bullet that starts dying
  // sets its byte +212, and the version of the bullet creation.
  uint32_t bullet_record_size;
  bool bullet_dying_mark;
  CreateBulletVersion create_bullet;

  // The bullet kinds' shared steps and firing updates (their start sprite
  // ids and start-family bases follow `bullet_kind_sprite_shift`).
  BulletKindStepsVersion bullet_kind_steps;
  FiringBulletVersion firing_bullets;
  SweepFiringVersion sweep_firing;
  // The full-screen sequence: how far the fixed sprite ids of its cluster,
  // its centre panel and its particles lie above the base build's, the
  // styled particles' colour word and the colour word of the glow under a
  // fading sprite of kind 3.
  int32_t screen_sprite_shift;
  uint32_t styled_particle_colour;
  uint32_t fade_sprite_glow_colour;
  // The burst unit, and the version of its frame.
  BurstUnitValues burst_unit;
  BurstUpdateVersion burst_update;

  // The full-screen sequence's set-up: its version and its words.
  ScreenInitVersion screen_init;
  ScreenInitWords screen_init_words;

  TimedCoreRules timed_core;
  TimedCoreRequestVersion timed_core_request;
  FormationUnitHitVersion formation_unit_hit;
  uint32_t formation_end_signal;
  // The byte offsets in a hit's attacker record of the three words that the
  // defeats reading it by the library's record layout keep (`value`, `b`,
  // `c`; `HitSourceOf`). Whether the build's kill score takes the hit report
  // and the score alone (no object): its award routine's form, which every
  // kill passes through `AwardKill`.
  HitSourceWords hit_source_words;
  bool kill_score_from_report;

  // The enemy classes of the first batch: the emitter ring's mode-1 set-up,
  // and whether the boss core's death request goes through the request word
  // in every mode but 0, a negative mode word too (else in mode 1 only).
  EmitterRingMode1 emitter_ring_mode1;
  bool boss_core_request_any_mode;
  // Class J: whether its set-up's mode 2 turns calmer while the player
  // state byte is 0, and the version of its weapons (its kill's blast
  // without an attacker is `unit_end_effect`).
  bool unit_j_calm_mode_2;
  UnitJWeaponsVersion unit_j_weapons;
  // The twin child classes' hit boxes (their second box where they have
  // one is the same everywhere), and whether the unshootable child's update
  // is the base build's or the library's own.
  TwinChildBoxes twin_child_boxes;
  UnshootableChildUpdateVersion unshootable_child_update;
  // The composition screen, and its variant B's frame.
  CompositionValues composition;
  CompositionStepBVersion composition_step_b;
  // The large swaying enemy: its per-mode set-up and its attack routines
  // (the effect its kill leaves without a chain is the ordinary destruction
  // effect, `end_effect_value`).
  UnitLSetUpVersion unit_l_set_up;
  UnitLRoutineVersion unit_l_attacks;
  // The large swaying gunship's set-up, attacks and bullet cancel.
  Enemy42ARules enemy_42a;
  // The hopping gunner's init.
  HoppingGunnerInitVersion hopping_gunner_init;
  // The six-legged walker. Where it doesn't tell mode 2 from mode 1, its
  // init gives mode 2 the mode-1 column and the second attack: the walker's
  // own account of the init says so by library; the common build's outline
  // of that init has it install its own mode-2 motion with counters of its
  // own. The walker's account holds (see WalkerSetUpMode).
  WalkerRules walker;
  // The hatch enemy: its mode-2 attack, and whether its mode 0
  // and 1 attacks fire four-gun volleys with their tighter aimed spreads
  // and fans.
  Enemy41AAttackCVersion enemy41a_attack_c;
  bool enemy41a_four_gun_volleys;
  // Enemy42B and its drones: their mode-2 set-up, whether the wreck fires
  // its return volley, and the points of 42B's kill. Only the first
  // character's normal module fixes the mode-2 set-up: the accounts of 42B
  // and of its drones give their inits by library and name that module
  // alone; the common build's outlines of both inits (which the other
  // characters' libraries also carry) have mode 2 never read the byte. The
  // units' own accounts hold.
  Enemy42SetUpVersion enemy_42_set_up;
  bool enemy_42b_return_volley;
  int32_t enemy_42b_points;
  // The large mirrored enemy 41E's attack routines.
  Enemy41EAttackVersion enemy41e_attacks;
  // Enemy41G: its mode-2 revenge rings (Enemy41F's chain kill leaves its
  // item effect out in the chain's modes, IsChainMode).
  Enemy41GMode2Rings enemy41g_mode2_rings;
  // The small walker 42D's attack routines, and the shift of its draw's
  // sprites: 19 in the third character's modules; the others, the fourth
  // character's too, keep the first two characters' ids.
  Enemy42DAttackVersion enemy_42d_attacks;
  int32_t enemy_42d_sprite_shift;
  // The takeoff gunship: its set-up and flight routines, and whether its
  // kill adds the score itself (else through the kill score routine); the
  // effect a kill without a chain leaves is `unit_end_effect`.
  TakeoffGunshipVersion takeoff_gunship;
  bool takeoff_gunship_scores_itself;
  // The waypoint gunship's set-up with its three attack routines, its draw
  // routine and its hit routine.
  WaypointGunshipVersion waypoint_gunship_set_up;
  WaypointGunshipVersion waypoint_gunship_draw;
  WaypointGunshipVersion waypoint_gunship_hit;
  // Whether the hit routine passes over a hit while the gunship's
  // durability is already 0 or below: the first character's abnormal
  // style's routine does; the other libraries' routine, whose steps their
  // by-library account gives, takes the damage whatever is left, where the
  // gunship's own account would give them the base routine's test (see
  // GunshipHitIsFatal).
  bool waypoint_gunship_spent_hits_pass;
  // Whether the burst emitter clears the spawn variant word of each object
  // it starts itself (a library whose start service does it leaves it).
  bool burst_emitter_clears_variant;
  // The ring tower's routines and its kill's bullet cancel, and the haze
  // layer's tile scroll per frame (16.16: forward it wraps once past 256.0,
  // backward once no longer above 0). The tower's hit account gives the
  // first character's normal module a direct cancel with flag 1; that
  // module's account of the tower's common routines calls its hit routine
  // the same as the base build's. The hit account, which gives that routine
  // by library, holds.
  RingTowerVersion ring_tower;
  RingTowerCancel ring_tower_cancel;
  int32_t haze_tile_scroll;
  // The turning cruiser's and the burst gunner's firing routines.
  CruiserGunnerFireVersion cruiser_gunner_fire;
  // The opening turret's firing routines of game modes 1 and 2.
  OpeningTurretFireVersion opening_turret_fire;
  // The twin-gun cannon and its launched pods: where the cannon's work area
  // keeps the killer's words B and C (it ends with them, and the pods copy
  // their contacts up to them), whether the first form's end also makes the
  // chain request of word 4, whether the destruction's debris take their
  // velocity through the other record layout's setter, and whether mode 0's
  // aimed shot at a spread cycle's end is made at any height. (The common
  // build's outline calls the cannon's hit and update routines plain copies
  // of the base build's; the cannon's own account, which lists what each
  // library changes in them, holds.) A pod's burst
  // without a chain word leaves `unit_end_effect`. The third character's
  // libraries destroy the pod with a routine of their own (its wreck flies
  // on, and the effect it leaves is 125): the pod's account gives them the
  // common burst with only the killer's words moved, the account of their
  // own destruction routine gives that routine; the latter, which names the
  // routine they run, holds.
  uint32_t cannon_killer_words;
  bool cannon_first_form_request;
  bool cannon_debris_velocity_b;
  bool cannon_aimed_shot_anywhere;
  // The chain-hook enemy's death: the value of its bullet request, made
  // through the request word for a chain kill and as a direct cancel
  // otherwise.
  ChainHookDeathRequest chain_hook_death_request;
  // Whether the cannon tank's init takes the bursts of the player-state
  // byte set whatever the byte holds (else the shorter ones while it is 0).
  // The tank's own account names only the first character's normal module
  // for this; the summary of the common build's init has that build (which
  // the other characters' libraries also carry) never read the byte. The
  // tank's account, which gives the init by library, holds: the other
  // characters' libraries read the byte as the base build does.
  bool cannon_tank_full_bursts;
  // The diagonal carrier: its set-up and firing routines, and how many
  // bytes further its work-area words from +136 on lie (its flank gunners
  // read them there too).
  DiagonalCarrierVersion diagonal_carrier_set_up;
  uint32_t diagonal_carrier_shift;

  // The chain-hook enemy: its core's burst also sends a request word (the
  // killer's, or a plain bullet cancel without a chaining killer).
  bool chain_hook_core_request;
  // The turret carrier's version of its routines.
  TurretCarrierVersion turret_carrier;
  // The fixed turret's attack routines and the turning charger's mode-2
  // attack.
  FixedTurretAttackVersion fixed_turret_attacks;
  TurningChargerMode2Version turning_charger_mode2;
  // The twin-turret fortress's three attack routines.
  FortressAttackVersion fortress_attacks;
  // Part-layout library C: the work-area offset of its four wander box
  // words (a word later in the first character's normal module; the common
  // build's move task, in an account that names no library, writes them
  // there in every library of that build, but the work area's own layout
  // keeps every module but that one at the earlier place, and that holds),
  // the work-area offset of the eight words its pulse flag task raises (0
  // where there is no such task), and which libraries have the pulse flag
  // task and the starter that installs the hovering seek motion.
  uint32_t part_layout_c_wander_box;
  uint32_t pulse_flag_words;
  PulseFlagsTaskVersion pulse_flags_task;
  SeekHoverStarterVersion seek_hover_starter;
  // Composite enemy B (its owner's words lie as type1a10_tail_shift says):
  // the end phase starter's test.
  CompositeBEndTestVersion composite_b_end_test;
  // The work-area word of the live floating body (or of the showpiece that
  // takes its place) that starts its end sequence; type 1a-10's signal and
  // composite B's variant end set it.
  uint32_t floating_body_signal_word;
  // Composite enemy G2B: which copies of its starters and gun sub-tasks the
  // library carries.
  G2BStarterVersion g2b_starters;
  G2BGunVersion g2b_guns;
  // The swing value G2C's arc stream starts from (80, 64 in the vostik
  // modules).
  int32_t g2c_arc_stream_swing;

  // G2A's track movement stores the target's x as it is, without holding
  // it between 80 and 160 pixels.
  bool g2a_track_unclamped;
  // G2A's growing fan: while the player-state byte is clear it fires half
  // as often (the base library), or as often as ever (the others).
  bool g2a_growing_fan_slows;
  // G2A's entry task: the libraries whose entry clears the first stage
  // switch word right after starting the first follow-up.
  bool g2a_entry_clears_stage_switch;

  // The attack-step workers of the large composites that take the values of
  // a non-zero mode byte whatever the byte holds (every library but the
  // base one), and bullet word B of G5A's mode-1 sweeping launch (6 there,
  // 8 in the others).
  bool step_workers_ignore_mode_byte;
  int32_t g5a_sweep_launch_word_b;
  // Which copies of the attack-step workers above the library registers.
  StepWorkerCopyVersion step_worker_copies;
  // The boss's turret, wave and burst tasks: the base library's, whose
  // starters and shots follow the player-state byte, or the others', whose
  // starters take the set byte's values and whose shots test the no-fire
  // word alone.
  TurretWaveVersion turret_wave_tasks;
  // How the four-part unit's wreck ties its pieces to the hit that beat it:
  // with the object's and the hit's five words, or, in a library with a
  // link routine of its own, with the two hit words alone.
  TargetLinkVersion quad_wreck_link;
  // The boss's template volley: its term ramp always grows by 8, whatever
  // the player-state byte (every library but the base one).
  bool twin_volley_ramp_ignores_byte;
  // The composite enemies' part tasks (launched parts, part volleys, twin
  // part bursts, sweep guns, spawn bursts) take the set player-state byte's
  // values whatever the byte holds (every library but the base one).
  bool part_tasks_ignore_player_byte;
  // The large unit's single aimed fan asks the bullet pool for its fan
  // directly, whatever the player-state byte holds (every library but the
  // base one).
  bool large_unit_fan_direct;
  // The timed core's sway attacks: the cover attack's second word when
  // sequence A brings it back after a series (7; 15 in vostik), sequence
  // C's burst step (1; 4 in vostik), and whether sequence B's burst steps
  // follow the player-state byte (the base library only; elsewhere 4).
  int32_t sway_cover_restart_spread;
  int32_t sway_c_burst_step;
  bool sway_b_reads_player_byte;
  // The three-phase core's burst patterns: the second pattern fires at half
  // the rate while the player-state byte is clear (where the build reads
  // it), the work-area word that counts the finished runs, and the volley
  // pattern's timing.
  bool burst_reload_by_player_byte;
  uint32_t burst_run_counter;
  BurstVolleyRow burst_volleys;
  // The libraries without the resting composite enemy's four-phase attack
  // cycle (the third character's): they register none of its routines.
  bool no_attack_phase_cycle;
  // The salvo cycle's bursting phase: 64, 0 and 12; the vostik modules'
  // parts rise at once, bursts are 40 frames further apart and shots come
  // every 9 frames (0, 40, 8).
  SalvoBurstTiming salvo_burst_timing;
  // Where composite body B's cruise start copies the two flung records'
  // velocities in the record the stage block points at (the second pair
  // 16 bytes on).
  uint32_t fling_copy_words;
  // The third word of variant 0's closing volley in the barrage cycle (4;
  // 8 in the vostik modules).
  int32_t barrage_cycle_closing_volley_word;
  // How far from the centre line, in whole units, the sway pattern 2's
  // swings send the three-block core (10; 20 as in the other two patterns).
  int32_t sway_pattern_near_step;

  // The module core of the first character's normal module and its kin:
  // whether FireEnemyBulletBasic and FireEnemyBulletVariant3 hold back the
  // shot of a shooter above 160.0 while the player-state byte is 0 (the
  // base library only; the others fire at any height), and whether the
  // library keeps the halfword setting store (the first character's normal
  // module only).
  bool basic_fire_low_shooter_test;
  HalfwordSettingVersion halfword_setting;
  // The large composite's sweep counter (work +50,660): which of the attack
  // cycles clear it as their sequencer starts and which sweep attacks count
  // it up as they end.
  struct SweepCountRules {
    bool cycle_a_clears, cycle_b_clears;
    bool sweep_a_raises, sweep_b_raises;
  };
  SweepCountRules sweep_counts;
  // The paired-part unit's fan attack: the words of its two sweeps and the
  // frames from the first sweep to the second.
  struct PairFanSweeps {
    int32_t first_word, second_word, second_after;
  } pair_fan_sweeps;
  // The three-pattern cycle's first volley and swing: 96, 5, 5, 48, 4; the
  // vostik libraries' launch faster and more often, with closer gaps
  // falling faster (64, 7, 3, 24, 8).
  TrioFirstVariantValues trio_first_variant;

  // Which best-score table routines the library registers.
  BestScoreRoutines best_score_routines;

  // The item pick-ups' hits and the neck unit's mode-2 head gun: the base
  // build's, or the first character's normal module's own (its stock, full
  // power and power pick-ups, and its emitter unit's frame in the head
  // gun's place). Its status display and side panel go by the status
  // overlay and player panel fields.
  SlotStatusVersion slot_status;
  // Which player units the library runs: its ship controller and set-up
  // keep their symbols; the slot units' own routines register only where
  // the library runs them.
  PlayerUnitVersion player_units;
  // The player units' shots of the first character's normal module: the
  // stage level's limits by play mode (the base caps, or the fixed top of
  // 255 outside the plain mode), and the curve and homing shots with the
  // score award they share: the base build's, the third character's own
  // (its award and curve flight; its curve shot's hit and volley are not
  // built), or the slot units' (their unit number names the work records, a
  // halo and a layered drawing, the award marked with an effect).
  StageLevelVersion stage_level;
  SlotUnitShotsVersion slot_unit_shots;

  // The player records: the version of their set-up, stock, pick-up and
  // miss routines (and whether the slot, gauge and level routines exist),
  // how a score award adds its points and where the decimal score lies,
  // and how many bytes further the continue countdown's three bytes lie in
  // the game block (20 in the first character's normal module).
  PlayerRecordVersion player_records;
  AddScoreVersion add_score;
  DecimalScoreLayout decimal_score;
  uint32_t continue_countdown_shift;
  // The units that fire by the rule of the modules that never read the
  // player-state byte (only the no-fire word holds a shot back, and their
  // choices take the set byte's values): the sideways shooter's update and
  // the two fire patterns of the firing child of type 1a-2 (the first
  // character's normal module), and the two-bar attacker's mode-1 and
  // mode-2 attacks (also the third character's modules).
  bool side_shooter_fires_by_rule;
  bool type1a2_fires_by_rule;
  bool two_bar_fires_by_rule;
  // The side shots' point test, the table word-pair check and the curve
  // shot's ending burst (see their enumerations).
  SidePointTestVersion side_point_test;
  TableWordPairVersion table_word_pair;
  CurveShotEndVersion curve_shot_end;
  // The bullet kinds that fire: whether they fire as in full enemy fire
  // whatever the player block's firing-mode byte, with the held-fire word as
  // their shots' only check (every library but the base build's).
  bool kind_fire_in_full;
  // Whether a bullet whose word +156 is set is drawn highlighted (tinted,
  // under an overlay sprite): only in the library with the longer record.
  bool bullet_highlight;
  // The common build's group-3 object and batch enemy shots, and their
  // per-library values.
  ObjectShotsVersion object_shots;
  ObjectShotRules object_shot_rules;
  // The game flow and its player routines: the base form on the library's
  // own layout, or the first character's normal module's, whose records
  // carry two slots (its flow states 1, 3 and 4, its reset, side starts and
  // placement, stock use, player step and block accessors).
  GameFlowVersion game_flow;
  // The group-2b units of the first character's normal module take the
  // values of a set player-state byte whatever the byte holds (the two-bar
  // attacker's start words, the ring bursts, the hit handler's follower).
  bool unit_2b_ignore_player_byte;
  // The bullet pool's routines (`BulletPoolVersion`).
  BulletPoolVersion bullet_pool;
  // The chain-hook enemy's attack routines (see ChainHookAttackVersion), and
  // whether the common version's volleys take the vostik modules' form: the
  // mode-0 mount shots are moving bullets (words 3 and 4), and the mode-2
  // volleys' aim step keeps its sign through a burst and flips as a burst
  // starts.
  ChainHookAttackVersion chain_hook_attacks;
  bool chain_hook_vostik_volleys;
  // The trail shot tasks (see TrailShotTaskVersion), and the kind of ring
  // burst A's aimed side shots in the common version (33; 34 in the third
  // character's modules).
  TrailShotTaskVersion trail_shot_tasks;
  int32_t trail_side_shot_kind;

  // The unit defeat handlers and request routines, and how many bytes
  // further the single-part three-phase enemy's words from its first
  // health threshold on lie (4 in the first character's normal module).
  UnitDefeatVersion unit_defeat;
  uint32_t type1a10_tail_shift;
  // The paired spread bursts, and the bullet kind of the first form's shots
  // (49; 35 in the ambrel modules).
  PairedSpreadVersion paired_spread;
  uint32_t paired_spread_a_kind;
  // Whether the group-1a orbiting children's fire patterns follow the
  // player-state byte (the base library and the ambrel modules; elsewhere
  // they fire as for a set byte), and where the orbit pair finds its
  // parent's end code (15452; 15456 in the first character's normal
  // module).
  bool unit_fire_ab_player_state_rules;
  uint32_t orbit_parent_end;
  // How many bytes further object type 1a-3 keeps its words after its
  // pending hit record, from its first health threshold to its step signal
  // (4 in the first character's normal module, whose hit records have nine
  // words). The enemy's own layout gives these words one place in every
  // library; that module's account of the children's fire reads the step
  // signal a word later, and the nine-word records put every word after
  // the kept record there. The later place holds (Type1a3LateShift).
  uint32_t type1a3_late_words_shift;
  // Whether the chain barrier's mode-1 motion is the twin-pod form (the
  // first character's normal module, the tamo and the ambrel modules). The
  // barrier's own motion account gives these modules the plain mode-1 form
  // without the state byte's rules; the twin-pod account names them for its
  // form and holds (see ChainBarrierMirrorMotion).
  bool barrier_twin_pod_fire;
  // How many bytes further the gauged core keeps the words of its deciding
  // hit (4 in the first character's normal module).
  uint32_t gauged_core_kill_shift;

  // The common build's ring tower: the side of its hit box's two horizontal
  // extents, and whether its main ring waits until the tower is low enough
  // (the fourth character's modules fire it on every run of the countdown).
  RingTowerCommonForm ring_tower_common;
  // The boxes of the common build's waypoint gunship: 2, or 1 in the third
  // character's modules.
  uint32_t waypoint_gunship_boxes;
  // Composite unit 2B's first side burst: its shots' words +20
  // (composites/unit_2b_aimed_bursts.cpp).
  Unit2BSideBurstWords unit_2b_side_burst_words;
  // The first two enemy batches' common-build routines, and the nose-gun
  // enemy's fans.
  CommonBatchEnemyVersion common_batch_enemies;
  NoseGunFans nose_gun_fans;
  // Where the shrinking ring finds its parent's end word in the parent's
  // work area (+35,176 as the base build has it, +35,180 in the first
  // character's normal module).
  uint32_t ring_parent_end_word;
  // The second batch's family enemies as their inits set them up: their
  // objects' draw order (130; 141 in the third character's modules), and
  // whether enemy G's frame routine, which its init stores, is the library's
  // own (the fourth character's, not built) rather than the base build's.
  uint32_t batch2_family_draw_order;
  bool batch2_g_own_update;
  // Composite units 3B, 1B and 1C: which libraries carry the common build's
  // attack tasks, and their per-library values.
  CompositeTaskVersion unit3b_tasks;
  Unit1BTaskVersion unit1b_tasks;
  CompositeTaskVersion unit1c_tasks;
  CompositeTaskRules composite_task_rules;
  // Composite unit 2A's common-build sub-tasks and their per-library steps.
  Unit2ACommonTasksVersion unit2a_common_tasks;
  Unit2ACommonTaskRules unit2a_common_task_rules;
  // Composite unit 1C's common-build escalating fan's per-library values
  // (whether the library carries it is `unit1c_tasks`).
  Unit1CFanRules unit1c_fan_rules;
  Unit1CSpiralRules unit1c_spiral_rules;
  // Offset in unit 1C's work area of the barrage's left gun x (its y 4 on,
  // the right gun 8 on).
  uint32_t unit1c_barrage_guns;
  // How many bytes further unit C keeps its words from the first health
  // threshold on (4 in the first character's normal module, whose work area
  // has one more word before them).
  uint32_t unit_c_tail_shift;
  // The composite unit 3A's attack workers, and whether its fixed-aim pair
  // fires one bullet a shot (the fourth character's libraries).
  Unit3AWorkerVersion unit3a_workers;
  DropWorkerVersion drop_worker;
  bool unit3a_single_fixed_aim_shot;
  // Batch-6 enemy E's destruction (enemies/batch6_enemy_e_hit.cpp): whether
  // the library has it, whether it links its first fragment and tests for a
  // target in the first character's normal forms (the common link, the
  // one-word target test) or the library's target link and two-word test.
  // Its explosion is the ordinary destruction effect, `end_effect_value`.
  Batch6EnemyEHitVersion batch6_enemy_e_hit;
  bool batch6_enemy_e_common_forms;
  // The speed word of the batch-2 family member K's marked shot (the one
  // fired in play modes other than 0).
  int32_t batch2_k_marked_shot_speed;
  // The first batch's enemy E: its first body and overlay sprite ids, and
  // the two-shot spray of its wreck. The part's own account says it behaves
  // the same in every character's module, only the game block's scroll
  // words moving; the account of the common build's draw and hit, which
  // the seven libraries other than the base one run in their place, gives
  // the third character's modules ids 19 higher and a mode-2 spray of two
  // shots (not four), and the fourth character's ids 2 lower. That
  // by-library account holds.
  uint32_t batch1_e_body_sprite;
  uint32_t batch1_e_overlay_sprite;
  bool batch1_e_two_shot_spray;
  Unit2BFlankPairWords unit_2b_flank_pairs;
  Unit2BCrossFanWords unit_2b_cross_fans;
  // How many sweep steps the composite unit 3A's third sweeping fan turns per
  // shot (2, twice as far in the fourth character's libraries).
  int32_t unit3a_sweep_c_turn;
  // Whether unit 3A's first part-orbit burst flies faster and spreads wider
  // (the third character's libraries).
  bool unit3a_fast_part_orbit;
  // The speed of unit 3A's two-stage emitter's small bullets (24 in the
  // fourth character's libraries).
  int32_t unit3a_two_stage_small_speed;
  // The word +56 that the common starter of unit 3A's endless scattered
  // stream stores, its bullets' request +22 (3 in orvane_ambrel_ruzarera and
  // orvane_ambrel_normal, 5 elsewhere).
  int32_t unit3a_random_spread_word_56;
  // The group drone's three attacks and its hit, the formation dart's and
  // the muzzle-burst enemy's attacks. The formation dart's base description
  // says its routines are the same in all eight libraries but for the layer
  // offsets, which would keep the player-state byte's rules in its attacks;
  // the common build's three attacks, told on their own, never read the
  // byte and are carried by all seven other libraries. Those decide.
  GroupDroneVersion group_drone_forms;
  FormationDartFireVersion formation_dart_fire;
  MuzzleBurstFireVersion muzzle_burst_fire;
  // The hopping gunner's shots per hop by play mode 0, 1, 2 where the
  // player-state byte is set or not read (3, 6, 8; 8 in each for the fourth
  // character).
  int32_t hopping_gunner_shots[3];
  // The hatch gunship's attacks where the player-state byte is not read.
  HatchGunshipVersion hatch_gunship;
  HatchGunshipCommonRules hatch_gunship_common;
  // The lowest turret y from which the turret crawler's mode-1 shot goes
  // (128 pixels; 96 for the fourth character).
  int32_t turret_crawler_mode_1_low_y;
  // The walker's mode-2 sweeps where the player-state byte is not read: the
  // kind of the aimed four-bullet spread (18, or 17 with layer word 1 for
  // the third character) and whether the end of its aimed triples raises
  // the volley start word. These libraries carry that motion at the third
  // attack's symbol, but their walker init gives mode 2 the mode-1 set-up
  // and the second attack, so the init leaves it unused; the outline of
  // their init names this motion for mode 2 instead (WalkerSetUpMode keeps
  // the init as it is laid out word by word).
  uint32_t walker_mode_2_spread_kind;
  bool walker_mode_2_start_word;
  // The spread gunner's volley routines.
  SpreadGunnerVolleyVersion spread_gunner_volleys;
  // The swivel turret's burst routines and their values.
  SwivelTurretBurstVersion swivel_turret_bursts;
  SwivelTurretValues swivel_turret;
  // The twin-gun cannon's init and its values. The cannon's own description
  // lists what its copies in the other libraries change, and for the init
  // that is only the first character's normal module's larger work area;
  // the common build's init, told on its own with its libraries, also gives
  // the third character's second tread frames 4 and 11 and the fourth
  // character's fixed strengths (0x6000, 0xB000) with the hold-fire word
  // set in modes 0 and 1 only. The common build's init decides; the values
  // follow it.
  TwinGunInitVersion twin_gun_init;
  TwinGunInitValues twin_gun_init_values;
  // The group-4 composite enemy's common attack tasks: which version each
  // library carries, whether attack A2's burst gun flies every shot along
  // its first aim (the third character), and
  // the sweep periods and sweep parameter that the fourth character's
  // starters write (attack B2's period and parameter, attack C2's period).
  G4AttackVersion g4_attacks;
  bool g4_sweep_a_fixed_burst;
  int32_t g4_sweep_b_period;
  int32_t g4_sweep_b_parameter;
  int32_t g4_sweep_c_period;
  // Which form of the segment beams' update and draw, the long beams' draw
  // and the clip beam's hit the library carries (the common form's clip
  // beam reset also points each beam at its point block).
  BeamPoolVersion beam_pools;
  // Which form of the long beam's hit the library carries, and how far below
  // its origin a cut still counts as near for the score's effect (0xA00000;
  // 0x580000 in the third character's libraries).
  BeamPoolVersion long_beam_hit;
  int32_t long_beam_near_reach;
  // Whether the heading enemies snap their aim twice as finely in play modes
  // 1 and 2 (the third character's libraries; the timed heading enemy
  // there also keeps its mode-1 aim unsnapped and fires one shot of its
  // mode-2 pair).
  bool heading_enemies_fine_aim;
  // The bits of the halved intensity word that the timed heading enemy's
  // mode-0 period takes off: all of them in the base build, the low 28 bits
  // where the player-state byte is not read.
  uint32_t heading_mode_0_level_mask;
  // Which weapons the walking machine fires in play modes 0 and 2. The
  // machine's own description says its copies in the other libraries
  // behave as the base build's but for the mode-0 weapon of the first
  // character's normal module and of the fourth character's abnormal-style
  // module (that one without the lower band bound and with its first fan
  // word alternating 4 and 5 by burst). The common build's two weapons,
  // told routine by routine, are carried by all seven other libraries (no
  // player-state byte), the fourth character's two acting at any height
  // with the values unchanged. That telling of the two routines decides;
  // the values follow it.
  HatchTurretMotionVersion hatch_turret_motions;
  // Which trail-gun enemy shot and motions the library carries.
  TrailGunAttackVersion trail_gun_attacks;
  // The tri-gun enemy's common attack routines.
  TriGunCommonRules tri_gun_common;
  // The ring-burst enemy's (Enemy41G's) kill.
  Enemy41GKillRules enemy41g_kill;
  // The brood carrier's (Enemy42B's) common update and ring.
  BroodCarrierRules brood_carrier;
  // Whether the quad-gun enemy's (Enemy42A's) common mode-0 attack raises
  // the hold-fire and presence words when its announce countdown runs out.
  bool quad_gun_announces;
  // The quad-gun enemy's (Enemy42A's) three attack routines: the base
  // build's, which read the player-state byte, or the common build's own.
  Enemy42AAttackVersion quad_gun_attacks;
  // Which character display the library registers for its playable
  // characters (kNotBuilt for the third and fourth characters' own).
  CharacterDisplayVersion character_display;
  // Composite unit 2B's sweeping sub-tasks: the version and its values.
  Unit2BSubTaskVersion unit_2b_sweeps;
  Unit2BSweepWords unit_2b_sweep_words;
  // Its arm swing and twin column: the version, and whether the arm swing
  // reads the unit's tempo word one word later (+15648, not +15644).
  Unit2BSubTaskVersion unit_2b_arm_columns;
  bool unit_2b_late_tempo_word;
  // The wing-and-turret unit's barrages and starters of the common build.
  WingTurretTaskVersion wing_turret_tasks;
  WingTurretVolleyBVersion wing_turret_volley_b;
  WingTurretRules wing_turret_rules;
  // Which twin-gun sequencers' sub-tasks the library registers, and the
  // common ones' per-library values.
  TwinGunSubTaskVersion twin_gun_sub_tasks;
  TwinGunSubTaskRules twin_gun_sub_task_rules;
  // The group-5 composite enemy's common side-gun, aimed-fan and spray
  // sub-tasks and their per-library values.
  Group5SideTaskVersion group5_side_tasks;
  Group5SideTaskValues group5_side_values;
  // The group-5 boss's fan and pair sub-tasks, and the work-area word that
  // opens the mirror point stream's spread (+7700 in the first character's
  // normal library, +7696 elsewhere).
  Unit5FanTaskVersion unit5_fan_tasks;
  uint32_t mirror_stream_spread_flag;
  // The group-5 and group-6 composites' fan workers, sweeps and launch trio:
  // the base library's, the common build's (the set byte's patterns, their
  // own bullet requests), or the third character's (tighter groups, two
  // sweep streams).
  Group56FanFormVersion group56_fan_forms;
  // Which arc volley, stream and rings and six-point fans the library runs.
  TwinGunRingStepVersion twin_gun_ring_steps;
  // Which mode-0 sweeping volley worker of G5A the library registers.
  G5AFanVolleyVersion g5a_fan_volley;
  // The wandering twin-gun craft's hit callback: the base build's, or the
  // first character's normal module's own (scored by the hit alone, inline
  // draws and shots, the closing effect at 125, the request with flag 1).
  TwoPhaseHitVersion two_phase_hit;
  // The integer square root and the range band (the first character's
  // normal module only).
  OwnRoutineVersion range_band_routines;
  // The steering of a unit toward a point (see the enumeration).
  UnitSteeringVersion unit_steering;
  // The routines of the two-side player record (the first character's
  // normal module only), the counter step (also the third and fourth
  // characters'), the per-player words and entry preset (also the third
  // character's), and where those find their words.
  OwnRoutineVersion player_side_routines;
  OwnRoutineVersion player_counter_step;
  OwnRoutineVersion player_words_routines;
  PlayerRecordWordOffsets player_record_words;
  // The unit shot step that places its bullet directly, and its values;
  // the dropping launcher's ring fire that always fires the ring straight
  // from the pool (kNotCarried: the ring under the player-state byte's rules).
  OwnRoutineVersion unit_shot_step;
  UnitShotValues unit_shot_values;
  OwnRoutineVersion ring_burst_step;
  // The stored-data check and transfer steps that keep no stored copy, and
  // the bytes of their header (0 where they are not carried).
  OwnRoutineVersion stored_data_steps;
  uint32_t stored_header_bytes;
  // The fading sprite effects (the first character's normal module), the
  // two that count down without fading (also the third character's), and
  // where their entries keep the fade level.
  OwnRoutineVersion fading_sprite_steps;
  OwnRoutineVersion fading_countdown_steps;
  uint32_t fading_sprite_fade_level;
  // The group-6 units' common fire sub-tasks, and the vostik values. The
  // base description of the part volley and part sweep tasks says their
  // counterparts in the other libraries differ only in not reading the
  // player-state byte; the common build's own telling of those starters and
  // workers gives the fourth character's libraries other starter values and
  // workers of their own. The common build's telling decides.
  Group6SubTaskVersion group6_sub_tasks;
  // The roaming part gunner's fan shapes in the common build's libraries.
  RoamingGunnerShapes roaming_gunner_shapes;
  // The firing family's form: FireEnemyBullet, FireEnemyBulletKind2,
  // FireEnemyBulletAlt and FireEnemyBulletVariant5 to 7.
  EnemyFiringVersion enemy_firing;
  // The shot-damage burst of the common build's libraries.
  SharedCommonRoutineVersion shared_common_routines;
  // The score entry of a destroyed object, and the kill request with where
  // its three work-area words start (the cancel word; the switch word 12
  // bytes on and the player 16 bytes on).
  KillHandlingVersion destroyed_score_entry;
  KillHandlingVersion post_kill_request;
  uint32_t post_kill_request_words;
  // The eleven-digit score routines and high-score tables (see their types).
  // The fourth character's telling of its score routines sets its plain
  // word score against the common build as a whole, which would give the
  // second character's libraries the digit score too; the telling of the
  // digit routines names the libraries that carry them (the first
  // character's normal module and the third character's two) and has the
  // second character's keep the base word score. That telling decides.
  ScoreDigitsVersion score_digits;
  DecimalHighScoreLayout decimal_high_scores;
  RankedReaderVersion ranked_readers;
  // The formation's and zigzag shooter's firing motions, and the
  // formation's update, growth and piece hit: their version, the size of a
  // formation piece and how far a zigzag shot turns per unit of the zigzag
  // offset.
  FormationMotionVersion formation_motions;
  uint32_t formation_piece_bytes;
  int32_t zigzag_turn_scale;
  RingCStartVersion ring_c_starts;
  // The composite enemies' common attack tasks and their values.
  CommonAttackTaskVersion common_attack_tasks;
  CommonAttackTaskWords common_attack_task_words;
  // The group-5 composite enemy's common aimed burst tasks and relocating
  // part gun.
  Group5BurstGunVersion group5_burst_guns;
  // The large mirrored enemy 41E's set-up values and its hit routine. The
  // enemy's own description has the other libraries run its init and hit
  // routine unchanged but for the byte they don't read (strength 2048, the
  // base hit routine with end effect 140 wherever the first character's
  // normal module doesn't run its own). The common build's init and hit
  // routine, told on their own, start the enemy at 0x80000 and have the
  // base hit routine end with effect 125 in the third character's
  // libraries; those decide, and the values follow them.
  Enemy41ESetUpValues enemy41e_set_up;
  SegmentedEnemyHitVersion segmented_enemy_hit;
  // The group-2 composites' common pattern ring, walk, aimed stream and
  // four-point volley tasks (see Unit2CommonTaskVersion), and the pair
  // counts and pair spacing of the common wide and dense fan barrages
  // (which `g2b_starters` selects).
  Unit2CommonTaskVersion unit_2_common_tasks;
  int32_t unit_2_wide_fan_pairs, unit_2_wide_fan_spacing;
  int32_t unit_2_dense_fan_pairs, unit_2_dense_fan_spacing;
  // The group-2 pattern tasks' three work-area words (the unit's pattern
  // direction, its aim direction and the pattern's end word) start here.
  uint32_t unit_2_pattern_words;
  // The group-1 composites' common attack tasks (the side stream pair, and
  // the scissor burst and listed volley A in their common form) and the
  // group-3a object's two-way rotating shot (every library but the base
  // one).
  CommonOwnRoutineVersion group_1_side_streams;
  CommonOwnRoutineVersion two_way_rotating_shot;
  // The composite units' common sub-task starters and their twin-stream,
  // swing-stream and rotating emitter workers: none in the base library, the
  // common ones elsewhere, the fourth character's with its own aimed pair and
  // emitter shots. Also which starter of the large unit's cross sweep runs
  // (the swinging pair's, the fourth character's own in its libraries).
  CommonSubTaskVersion common_sub_tasks;

  // The fourth character's spend step with its floor of 1.
  OwnRoutineVersion spend_floor_one;
  // The second and fourth characters' idle test (their side contact is
  // their ship's hit handler, see side_object_contact; their high-score
  // getter goes by ranked_readers).
  OwnRoutineVersion second_layout_side_routines;
  // The fourth character's player routines: the kill bonus from the pickup
  // value and the pickup counters (its player's entry into play goes by
  // player_counters). The description of the kill awards has the fourth
  // character's libraries award the bonus as the base library does (the
  // pickup value below stage 4, the second bonus word from then on); the
  // fourth character's own telling of its score routines gives it a bonus
  // build that takes the pickup value whatever the stage. The character's
  // own telling decides, and its libraries carry that build.
  OwnRoutineVersion pickup_player_routines;
  // The fourth character's phase-end requests of the large units (with and
  // without clearing a unit's target marks) and their phase-end routines.
  // The first character's normal module's telling of its defeat handlers
  // has the other three characters keep the base build's form of these
  // request routines; the fourth character's own telling gives its
  // libraries builds of their own (flag 0 where the common build's give 1,
  // on its own block and work-area offsets). The fourth character's
  // telling decides, and its libraries carry those builds.
  OwnRoutineVersion phase_request_routines;
  // The third character's own runner part, mode state machine, player-record
  // set-up, score award, counter C and plain bullet firing (its libraries
  // carry them; the others keep their own routines at the shared symbols
  // and register none at the third character's own: its two info latches,
  // counter C and the task-pool runner).
  OwnRoutineVersion ambrel_mode_routines;

  // The first character's normal module's frame-table trail members.
  TrailEntryStepVersion trail_entry_steps;
  // The quad ring part's initialiser, and where its work area keeps the
  // four guns' aim angles (200 in the base library, 204 in the others).
  QuadRingInitVersion quad_ring_init;
  uint32_t quad_ring_gun_angles;
  // The digit-array score drawing (the first character's normal module and
  // the third character's): whether the library has it, where its pen
  // starts right of x and how far it moves left per digit (16.16).
  OwnRoutineVersion score_digit_array;
  int32_t score_digit_pen_start, score_digit_pen_step;
  // The side object's contact routine, and with the first character's
  // normal one its kind effect step.
  SideObjectContactVersion side_object_contact;
  // The common build's facing-shot and facing-burst motions of four enemy
  // types and their shot routines: none in the base library. The third
  // character's kind-17 volley fires its two jittered shots only while the
  // work word +12 is 16; the fourth character's play-mode 1 and 2 bursts
  // don't hold on the fourth hold word.
  CommonOwnRoutineVersion facing_shot_motions;
  bool kind_17_volley_needs_word_16;
  // The hover gunship's spread shot is that kind-17 volley in the libraries
  // that carry the motions above, and it reads the game mode the gunship's
  // init copies at work +100, where the base library keeps the maximum
  // strength (its mode copy lies at +88). Nothing else of those libraries'
  // work area is known: their init keeps the base layout and puts the
  // maximum strength at the +88 the mode copy leaves.
  HoverGunshipWords hover_gunship_words;
  bool facing_bursts_skip_hold_word_d;
  // The floating body or the showpiece unit in its place.
  ShowpieceUnitVersion showpiece_unit;

  // The third character's phase unit: its set-up, frame, phase change,
  // items, burst rings, attack tasks, motion, volley phase and crossing
  // cycle (the ambrel modules only), and its sequences, composite A's
  // phases 1 to 3, which start those two in the unit's mode 2.
  OwnRoutineVersion phase_unit_routines;
  // The stage-start state of the mode machine. The third character's
  // libraries run the base form: their own mode state machine names its
  // states 3 and 4 among the first character's normal module's routines,
  // but those are given for that module and its slot records alone, and
  // no form on the third character's own block layout is given.
  StageStartStateVersion stage_start_state;
  // The second and fourth characters' controller event, and the section
  // restart.
  OwnRoutineVersion controller_event_block;
  SectionRestartVersion section_restart;

  // The fourth character's own object routines: the meter target's hit, the
  // aimed shot its turret crawler runs as the mode-0 motion, and the
  // first-break entry that stands at composite B's first break starter; the
  // heavy attacker's hit; the group-2b shooting unit.
  OwnRoutineVersion fourth_character_objects;
  HeavyAttackerHitVersion heavy_attacker_hit;
  ShootingUnitVersion shooting_unit;
  // The third character's scoring objects' burst phase (its libraries carry
  // it; the others register nothing at its symbol). Their flights and its
  // player-side contact callback run at the routines whose symbols they
  // share.
  OwnRoutineVersion ambrel_object_routines;
  // The player counters' routines (the score-item tallies, the lowering of
  // the counters, their reset and the restart set-up): the base build's,
  // the two-slot record's, the third character's counters A and C, or the
  // fourth character's, whose restart keeps other shares of the pickup value
  // and total; the third character's small mode and stage setters are
  // carried by its libraries alone.
  PlayerCounterVersion player_counters;
  // The third character's own weapon-table, composite main-task and
  // enemy-unit routines, and its form of the seven-part-slot unit's defeat
  // (its libraries carry them; the others keep their own routines at the
  // shared symbols and register none at the third character's own: the
  // composite main-task starter, large enemy D's attack and the info
  // block's snapshot). The launched pod's own description has its destroy
  // routine in the third character's libraries differ only in where the
  // killer's words lie; the third character's own telling gives them a
  // destroy routine of their own at its symbol (a moving effect record,
  // the credit through their own target setter). The third character's
  // telling decides.
  OwnRoutineVersion ambrel_unit_variants;
  // The third character's coasting motion of the first composite unit: its
  // starter and per-frame routine (the ambrel modules only).
  OwnRoutineVersion coast_task_routines;
  // The third character's drifter hit and tiled layer set-up. The drifter
  // hits' own description has the second to fourth characters' libraries
  // run the same logic with only the sequence clock one word lower; the
  // third character's own telling gives its libraries a hit callback of
  // their own at drifter B's hit. The third character's telling decides.
  AmbrelUnitFormVersion ambrel_unit_forms;
  // Leaf routines that only some libraries carry: the motion track's set-up
  // (with the controller set-up that calls it; not in the first character's
  // normal module nor the third character's), the point projection and the
  // three rotations (not the third character's), and the decimal digit
  // count (neither the third character's nor the first character's normal
  // module).
  OwnRoutineVersion motion_track_setup;
  OwnRoutineVersion point_rotations;
  OwnRoutineVersion decimal_digit_count;
  // The sound presets the library carries.
  SoundPresetSet sound_presets;
};

// Runs the version that `version` names of a routine with the functions
// `Versions`, one per enumerator in its order.
template <auto... Versions, typename Version, typename... A>
decltype(auto) RunVersion(Version version, A&&... args) {
  using Function = std::common_type_t<decltype(Versions)...>;
  static constexpr Function kVersions[] = {Versions...};
  return kVersions[static_cast<size_t>(version)](std::forward<A>(args)...);
}

// The descriptor of the library the code runs in. A library sets its own
// once, when it is loaded; tests set any of the eight.
const BuildDescriptor& Build();
void SetBuild(const BuildDescriptor& build);

// The eight libraries' descriptors (each defined in its library's folder).
extern const BuildDescriptor kSelaRuzareraBuild;
extern const BuildDescriptor kSelaNormalBuild;
extern const BuildDescriptor kTamoRuzareraBuild;
extern const BuildDescriptor kTamoNormalBuild;
extern const BuildDescriptor kAmbrelRuzareraBuild;
extern const BuildDescriptor kAmbrelNormalBuild;
extern const BuildDescriptor kVostikRuzareraBuild;
extern const BuildDescriptor kVostikNormalBuild;

}  // namespace orvane::module
