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
  kCleared,     // filled with zeros
  kImageText,   // the module image's second file-name text
};

// Where the aiming routines find the target player's position: in the
// player block, or in one of its 312-byte sub-entries (+220 / +224 of it),
// the current one for the target position routine, and for the aiming
// routine the one that a player block of the game block names.
enum class TargetPositionVersion : uint8_t { kPlayerBlock, kSubEntry };

// What command 2 does with the one-shot events: sets them up and clears the
// module state, or, in a module without them, zeroes their words.
enum class StartVersion : uint8_t { kOneShotEvents, kNoOneShotEvents };

// How the ranking table keeps its scores: as a word, or as eleven decimal
// digits (their fields then lie further on).
enum class RankingScoreVersion : uint8_t { kWord, kDecimalDigits };

// The ranking image and name routines: the first character's own, which the
// other characters' modules share, or its normal style's (not built yet).
enum class RankingImageVersion : uint8_t { kShared, kCommon };

// The orbit pair's update: the base build's own, or the common build's
// (registered through the routine version table).
enum class OrbitPairVersion : uint8_t { kBase, kCommon };

// How a burst with end code 1 links its particles to the player who ended
// its parent: through the target routine with all four target words, or,
// in a library with a target routine of its own, with the first two.
enum class TargetLinkVersion : uint8_t { kFourWords, kTwoWords };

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

// The delayed effect pool: the burst rules of the object target routine and
// the pool's frame, each the base build's or a library's own (registered
// through the routine version table).
enum class ObjectTargetVersion : uint8_t { kBase, kOwn };
enum class DelayedEffectUpdateVersion : uint8_t { kBase, kOwn };

// A sprite whose id in a library differs from the common shift.
struct SpriteIdException {
  uint32_t base_id;  // as the first two characters' modules have it
  uint32_t id;       // in this library
};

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
  uint32_t layer_step_words;
  uint32_t layer_positions;
  // The count word of the routine entry table, from the table's start.
  uint32_t routine_entry_count_offset;

  // Capacities.
  uint32_t sprite_pool_capacity;    // sprite commands per frame
  uint32_t sprite_list_entries;     // entries (and nodes) of the sprite list
  uint32_t sprite_list_node_size;   // bytes

  // Behaviour switches of the task system and the object step.
  bool counts_task_runs;            // the task tick counts its calls in the frame tallies
  bool doubled_pool_run;            // the pools may run twice in one tick in speed mode
  bool marks_step_running;          // the object step keeps its running word
  RankingScoreVersion ranking_scores;
  RankingImageVersion ranking_image;

  // Game block layout of the object utilities (offsets in bytes).
  uint32_t view_offsets;            // view offset x, then y
  uint32_t layer_x_offsets;         // x offsets of scroll layers 1 to 3
  uint32_t shared_game_words;       // game-wide words that a play starts with cleared
  // Player block layout (offsets in bytes).
  uint32_t player_position;         // x, then y
  uint32_t player_game_block;       // back pointer to the game block
  uint32_t player_chain_counter;
  uint32_t player_chain_level;
  uint32_t player_bonus_values;     // bonus below stage 4, then from stage 4 on
  // Behaviour switches of the object utilities.
  bool chain_in_every_mode;         // the kill chain runs in any mode from 1 up, not only in 1
  bool bonus_player_from_source;    // the bonus goes to the source's player block (+8)
  bool flags_game_block_144;        // stop-and-flag also raises the game block's word 144
  // Sprites and hit tests.
  uint32_t sprite_table_entries;    // valid sprite ids are below this
  uint32_t hit_mode_word;           // the game block word the player hit pass tests for 2
  uint32_t player_hit_percent;      // share of the probe value a player hit sends in that mode
  uint32_t player_b_hit_flag;       // node flag of the second player pass's hits
  uint32_t player_b_hit_kind;       // the kind it sends to the probe entry
  bool long_hit_messages;           // hit messages carry a ninth word
  // The record head.
  uint32_t record_head_size;        // bytes, also its size word
  uint32_t record_head_flags;       // offset of the flag array
  uint32_t record_head_values;      // offset of the value array
  bool default_test_may_skip_3;     // a non-zero argument leaves value 3 out of the default test
  // The two-choice prompt.
  int32_t prompt_sprite_shift;      // added to its sprite ids (all but the backdrop tile)
  bool prompt_b_arms_event;         // its second routine arms one-shot event 40 as the panel leaves
  TargetPositionVersion target_position;

  // Object types of the sprite assemblies and the object classes around them.
  // Their sprite ids are written as the first two characters' modules have
  // them; a library moves every id of 1,000 and more by the shift, except
  // the listed ones (BuildSpriteId, build/sprite_ids.h).
  int32_t sprite_id_shift;
  std::span<const SpriteIdException> sprite_id_exceptions;
  uint32_t end_effect_value;        // the parameter of the effect a burst with end code 1 spawns
  uint32_t core_gauge_maximum;      // the gauged core's hit points outside mode 2
  uint32_t core_gauge_maximum_mode_2;
  bool core_defeat_event;           // the gauged core's defeat signals its one-shot event
  bool player_state_fire_rules;     // the classes soften their fire while the playerStateByte is 0
  uint32_t pod_node_extent;         // the budding pod's four node extents, in pixels
  bool barrier_counts_pairs;        // the chain barrier keeps its pair count (+180) and fires its
                                    // risen pairs by it, not one every 33rd frame
  bool sweep_pod_single_node;       // one hit node, and in mode 2 a spread of 6 with step +48 = 85
  bool chain_ring_ignore_flagged_hits;  // the grapple chain's and satellite ring's hit routines
                                        // ignore hit records with flag bit 0x20
  OrbitPairVersion orbit_pair_update;
  TargetLinkVersion target_link;   // the bursts' link of their particles to the target

  // The sprite assemblies: bytes by which the type-4 owner's element ring,
  // its cursor and the type-4A instances' words lie later in its work area.
  uint32_t assembly4_ring_shift;

  // The satellite table of the large composite objects: bytes by which the
  // table, its cursor and the words around it lie later in the owner's work area.
  uint32_t satellite_area_shift;

  // The composite objects' pulse counter.
  PulseCounterVersion pulse_counter;

  // The posed figure: its side heads draw their curve chains only while the
  // owner's pattern level (work area +0x28) is not 0.
  bool figure_head_chains_gated;

  // The stage lead-in.
  StageLeadInVersion stage_lead_in;
  uint32_t late_words_shift;        // bytes by which the game block's words from +156 lie lower
  int32_t stage_screen_sprite_shift;  // added to the stage screens' backdrop and digit sprites
  uint32_t request_block_words;     // the request manager's flag word, then its request code
  int32_t drum_countdown;           // the drum choice's countdown at its start and its restarts
  DrumChoiceVersion drum_choice;

  // The phased target: the words of its attacker's player block that its
  // damage handler keeps (with the chain word +20, the same everywhere), the
  // bonus words its phase ends score before stage 4 and from stage 4 on, and
  // whether its final blow raises one-shot event 1.
  uint32_t target_attacker_word;
  uint32_t target_attacker_power;
  uint32_t target_bonus_early;
  uint32_t target_bonus_late;
  bool target_final_event;

  // The delayed effect pool.
  ObjectTargetVersion object_target;
  DelayedEffectUpdateVersion delayed_effect_update;
  uint32_t delayed_burst_effect;    // the effect value each start burst spawns

  // The mode selection screen.
  int32_t selection_sprite_shift;   // added to its own sprite ids (not to the grid and spark sprite)

  // The effect and sprite effect pools.
  bool spawn_load_limit;            // the effect spawns are refused under the load limit
  uint32_t sprite_effect_pool_size; // records of the sprite effect pool
  int32_t sprite_effect_sprite_shift;   // added to the sprite effects' ids from 4,900 on
  int32_t sprite_effect_high_id_shift;  // added to their two ids of the 43,6xx range

  // The status panel and the segment gauge.
  int32_t status_sprite_shift;      // added to the panel's strip sprites and the gauge's own sprites
  uint32_t gauge_display_word;      // the display record's word the gauge reports its visibility in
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
