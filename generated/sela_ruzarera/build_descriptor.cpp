// orvane_sela_ruzarera: the first character's module, abnormal style (the base build).
#include "generated/module/build/build_descriptor.h"

namespace orvane::module {

// Gives shared code the address ranges, layout numbers and behaviour switches of this build. Its
// code starts at 0x88080000 and ends at 0x882688A0, within an image ending at 0x887D0000. The
// offsets belong to this build's own layout: player_block_a is 1452 here but 1712 in the same
// character's normal build, so values cannot be copied across.
const BuildDescriptor kSelaRuzareraBuild = {
    .library = "orvane_sela_ruzarera",
    .code_base = 0x88080000,
    .code_size = 0x1E88A0,
    .image_base = 0x88000000,
    .image_size = 0x7D0000,
    .image_pairs = 5602,
    .image_game_routines = 4838,
    .installs_frame_count_query = true,
    .second_file_name = SecondFileName::kCleared,
    .one_shot_events = true,
    .player_block_a = 1452,
    .player_block_b = 1648,
    .layer_step_words = 208,
    .layer_positions = 272,
    .routine_entry_count_offset = 3956,
    .sprite_pool_capacity = 5000,
    .sprite_list_entries = 3000,
    .sprite_list_node_size = 100,
    .counts_task_runs = true,
    .doubled_pool_run = false,
    .marks_step_running = true,
    .decimal_ranking_scores = false,
};

}  // namespace orvane::module
