// orvane_ambrel_normal: the third character's module, normal style.
#include "generated/module/build/build_descriptor.h"

namespace orvane::module {

// Gives the module's fixed figures as designated initializers, which C++ requires in the members'
// declaration order; a member left out takes its default. The code range, 0x88070000 plus
// 0x1DDEA4, ends at 0x8824DEA4, inside the image, which ends at 0x887B0000.
const BuildDescriptor kAmbrelNormalBuild = {
    .library = "orvane_ambrel_normal",
    .code_base = 0x88070000,
    .code_size = 0x1DDEA4,
    .image_base = 0x88000000,
    .image_size = 0x7B0000,
    .image_pairs = 5568,
    .image_game_routines = 4804,
    .installs_frame_count_query = true,
    .second_file_name = SecondFileName::kImageText,
    .one_shot_events = true,
    .player_block_a = 1700,
    .player_block_b = 1916,
    .layer_step_words = 204,
    .layer_positions = 268,
    .routine_entry_count_offset = 3956,
    .sprite_pool_capacity = 5000,
    .sprite_list_entries = 3000,
    .sprite_list_node_size = 100,
    .counts_task_runs = true,
    .doubled_pool_run = true,
    .marks_step_running = false,
    .decimal_ranking_scores = true,
};

}  // namespace orvane::module
