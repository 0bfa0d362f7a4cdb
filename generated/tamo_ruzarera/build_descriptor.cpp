// orvane_tamo_ruzarera: the second character's module, abnormal style.
#include "generated/module/build/build_descriptor.h"

namespace orvane::module {

// Gives shared code the address ranges, layout numbers and behaviour switches of this build.
// Compared with the first character's build of the same style, both player blocks and both layer
// values are 4 lower, while the routine entry count offset and the sprite pool figures are equal,
// so a layout difference applies to some members and not to others.
const BuildDescriptor kTamoRuzareraBuild = {
    .library = "orvane_tamo_ruzarera",
    .code_base = 0x88070000,
    .code_size = 0x1DEEB8,
    .image_base = 0x88000000,
    .image_size = 0x7B0000,
    .image_pairs = 5595,
    .image_game_routines = 4831,
    .installs_frame_count_query = true,
    .second_file_name = SecondFileName::kCleared,
    .one_shot_events = true,
    .player_block_a = 1448,
    .player_block_b = 1644,
    .layer_step_words = 204,
    .layer_positions = 268,
    .routine_entry_count_offset = 3956,
    .sprite_pool_capacity = 5000,
    .sprite_list_entries = 3000,
    .sprite_list_node_size = 100,
    .counts_task_runs = true,
    .doubled_pool_run = false,
    .marks_step_running = false,
    .decimal_ranking_scores = false,
};

}  // namespace orvane::module
