#pragma once
// What differs between the eight module libraries, as one value per library.
//
// The module code is compiled once for all eight; a library's descriptor
// says what its module image has that the others don't: where its code lies,
// which variant of a routine it registers, the layout offsets and capacities
// of its records and the behaviour switches of its routines. Shared code
// reads the descriptor and never asks which library it is in.

#include <cstdint>

namespace orvane::module {

// What command 2 does with the second file-name buffer.
enum class SecondFileName : uint8_t {
  kCleared,     // filled with zeros
  kImageText,   // the module image's second file-name text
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
  // The one-shot events exist: command 2 sets them up and clears the module
  // state; without them it zeroes their words and the state routine only
  // resets the fired count.
  bool one_shot_events;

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
  bool decimal_ranking_scores;      // ranking scores are eleven decimal digits
};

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
