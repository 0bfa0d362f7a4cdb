// orvane_sela_normal: the first character's module, normal style.
#include "generated/module/build/build_descriptor.h"

namespace orvane::module {

// Describes one module build to code shared between builds: where its code and image lie, and
// which sizes, offsets and behaviours it uses. The code range, 0x88070000 up to 0x88252560, falls
// inside the image, which ends at 0x88910000. Initializers must follow the struct's declaration
// order, and members not named take their defaults.
const BuildDescriptor kSelaNormalBuild = {
    .library = "orvane_sela_normal",
    .code_base = 0x88070000,
    .code_size = 0x1E2560,
    .image_base = 0x88000000,
    .image_size = 0x910000,
    .image_pairs = 5647,
    .image_game_routines = 4883,
    .installs_frame_count_query = false,
    .second_file_name = SecondFileName::kCleared,
    .one_shot_events = true,
    .player_block_a = 1712,
    .player_block_b = 2580,
    .layer_step_words = 208,
    .layer_positions = 272,
    .routine_entry_count_offset = 3952,
    .sprite_pool_capacity = 20000,
    .sprite_list_entries = 10000,
    .sprite_list_node_size = 104,
    .counts_task_runs = false,
    .doubled_pool_run = false,
    .marks_step_running = false,
    .decimal_ranking_scores = true,
};

}  // namespace orvane::module
