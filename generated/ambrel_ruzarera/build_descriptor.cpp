// orvane_ambrel_ruzarera: the third character's module, abnormal style.
#include "generated/module/build/build_descriptor.h"

namespace orvane::module {

// Sprites that lie apart from the common shift: the kind-2 ring element of
// the fourth assembly type, whose strip the satellites share, and the
// satellites' beam sprites.
constexpr SpriteIdException kSpriteIdExceptions[] = {
    {45166, 45373},
    {45181, 45388}, {45189, 45396}, {45197, 45404}, {45213, 45420}};

const BuildDescriptor kAmbrelRuzareraBuild = {
    .library = "orvane_ambrel_ruzarera",
    .code_base = 0x88070000,
    .code_size = 0x1DDEAC,
    .image_base = 0x88000000,
    .image_size = 0x7B0000,
    .image_pairs = 5568,
    .image_game_routines = 4804,
    .installs_frame_count_query = true,
    .second_file_name = SecondFileName::kImageText,
    .start = StartVersion::kOneShotEvents,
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
    .ranking_scores = RankingScoreVersion::kDecimalDigits,
    .ranking_image = RankingImageVersion::kShared,
    .view_offsets = 156,
    .layer_x_offsets = 220,
    .shared_game_words = 22,
    .player_position = 84,
    .player_game_block = 148,
    .player_chain_counter = 196,
    .player_chain_level = 204,
    .player_bonus_values = 160,
    .chain_in_every_mode = true,
    .bonus_player_from_source = false,
    .flags_game_block_144 = false,
    .sprite_table_entries = 49796,
    .hit_mode_word = 324,
    .player_hit_percent = 70,
    .player_b_hit_flag = 0x80,
    .player_b_hit_kind = 128,
    .long_hit_messages = false,
    .record_head_size = 32,
    .record_head_flags = 14,
    .record_head_values = 21,
    .default_test_may_skip_3 = false,
    .prompt_sprite_shift = 16,
    .prompt_b_arms_event = false,
    .target_position = TargetPositionVersion::kPlayerBlock,
    .sprite_id_shift = 19,
    .sprite_id_exceptions = {kSpriteIdExceptions},
    .end_effect_value = 125,
    .core_gauge_maximum = 237568,
    .core_gauge_maximum_mode_2 = 233856,
    .core_defeat_event = false,
    .player_state_fire_rules = false,
    .pod_node_extent = 24,
    .barrier_counts_pairs = true,
    .sweep_pod_single_node = false,
    .chain_ring_ignore_flagged_hits = true,
    .orbit_pair_update = OrbitPairVersion::kCommon,
    .target_link = TargetLinkVersion::kFourWords,

    .assembly4_ring_shift = 0,

    .satellite_area_shift = 0,

    .pulse_counter = PulseCounterVersion::kClamped,
    .figure_head_chains_gated = true,

    .stage_lead_in = StageLeadInVersion::kTwoScreens,
    .late_words_shift = 4,
    .stage_screen_sprite_shift = 16,
    .request_block_words = 0x48450,
    .drum_countdown = 10,
    .drum_choice = DrumChoiceVersion::kPicks,

    .target_attacker_word = 184,
    .target_attacker_power = 196,
    .target_bonus_early = 180,
    .target_bonus_late = 184,
    .target_final_event = false,

    .object_target = ObjectTargetVersion::kOwn,
    .delayed_effect_update = DelayedEffectUpdateVersion::kBase,
    .delayed_burst_effect = 140,

    .selection_sprite_shift = 16,

    .spawn_load_limit = true,
    .sprite_effect_pool_size = 128,
    .sprite_effect_sprite_shift = 16,
    .sprite_effect_high_id_shift = 207,

    .status_sprite_shift = 16,
    .gauge_display_word = 20,
};

}  // namespace orvane::module
