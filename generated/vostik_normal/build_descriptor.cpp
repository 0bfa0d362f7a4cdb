// orvane_vostik_normal: the fourth character's module, normal style.
#include "generated/module/build/build_descriptor.h"

namespace orvane::module {

// Sprites that keep their common ids: the shadowed drifters' bodies.
constexpr SpriteIdException kSpriteIdExceptions[] = {
    {10894, 10894}, {10966, 10966}, {10990, 10990}, {11014, 11014}};

// Describes this build to shared code, picking a version of a routine where a number or switch is
// not enough. Each sprite shift stands alone: several are -2, others 0, so one cannot be inferred
// from another. Under sprite_id_shift, 10894 would become 10892; the exception table maps it to
// itself instead, and as a namespace-scope constant it outlives any view of it. stage_tally is
// filled by position, so reordering its members would silently move values. Other initializers are
// named but must keep declaration order; members left out take their defaults.
const BuildDescriptor kVostikNormalBuild = {
    .library = "orvane_vostik_normal",
    .code_base = 0x88070000,
    .code_size = 0x1DBE30,
    .image_base = 0x88000000,
    .image_size = 0x7B0000,
    .image_pairs = 5578,
    .image_game_routines = 4814,
    .installs_frame_count_query = true,
    .second_file_name = SecondFileName::kCleared,
    .start = StartVersion::kNoOneShotEvents,
    .player_block_a = 1448,
    .player_block_b = 1644,
    .player_ship_size = 240,
    .layer_step_words = 204,
    .layer_positions = 268,
    .routine_entry_count_offset = 3952,
    .sprite_pool_capacity = 5000,
    .sprite_list_entries = 3000,
    .sprite_list_node_size = 100,
    .counts_task_runs = true,
    .doubled_pool_run = false,
    .marks_step_running = false,
    .ranking_scores = RankingScoreVersion::kWord,
    .ranking_image = RankingImageVersion::kShared,
    .view_offsets = 156,
    .layer_x_offsets = 220,
    .shared_game_words = 22,
    .player_position = 64,
    .player_game_block = 128,
    .player_chain_counter = 176,
    .player_chain_level = 184,
    .player_bonus_values = 160,
    .chain_in_every_mode = false,
    .bonus_player_from_source = false,
    .flags_game_block_144 = false,
    .sprite_table_entries = 49587,
    .hit_mode_word = 324,
    .player_hit_percent = 70,
    .player_b_hit_flag = 0x80,
    .player_b_hit_kind = 128,
    .long_hit_messages = false,
    .record_head_size = 28,
    .record_head_flags = 13,
    .record_head_values = 20,
    .default_test_may_skip_3 = false,
    .prompt_sprite_shift = -2,
    .prompt_b_arms_event = false,
    .target_position = TargetPositionVersion::kPlayerBlock,
    .sprite_id_shift = -2,
    .sprite_id_exceptions = {kSpriteIdExceptions},
    .end_effect_value = 140,
    .core_gauge_maximum = 193024,
    .core_gauge_maximum_mode_2 = 189312,
    .core_defeat_event = false,
    .player_state_fire_rules = false,
    .pod_node_extent = 16,
    .barrier_counts_pairs = false,
    .sweep_pod_single_node = true,
    .chain_ring_ignore_flagged_hits = false,
    .orbit_pair_update = OrbitPairVersion::kCommon,
    .target_link = TargetLinkVersion::kFourWords,

    .assembly4_ring_shift = 0,

    .satellite_area_shift = 0,

    .pulse_counter = PulseCounterVersion::kUnclamped,
    .figure_head_chains_gated = false,

    .stage_lead_in = StageLeadInVersion::kThreeScreens,
    .late_words_shift = 4,
    .stage_screen_sprite_shift = -2,
    .request_block_words = 0x48450,
    .drum_countdown = 60,
    .drum_choice = DrumChoiceVersion::kCommon,
    .result_screen_sprite_shift = -2,

    .target_attacker_word = 164,
    .target_attacker_power = 176,
    .target_bonus_early = 160,
    .target_bonus_late = 160,
    .target_final_event = false,

    .overlay_block_size = 320,
    .overlay_shared_size = 44,
    .overlay_continue_dim = 4,
    .overlay_samples = 20,
    .overlay_continue_marker = false,
    .side_panel_size = 36,
    .overlay_clears_extra_word = false,
    .ship_continue_countdown = 364,
    .overlay_panel_sprite_shift = -2,
    .continue_prompt_sprite_shift = 0,
    .status_overlay = StatusOverlayVersion::kCommon,
    .player_panel = PlayerPanelVersion::kOwnStates,

    .spawn_load_limit = false,
    .sprite_effect_pool_size = 128,
    .sprite_effect_sprite_shift = 0,
    .sprite_effect_high_id_shift = -2,

    .particle_pool_size = 64,
    .particle_record_size = 52,
    .particle_tail_shift = 0,
    .particle_spawn = ParticleSpawnVersion::kOwn,
    .particle_update = ParticleUpdateVersion::kOwn,
    .particle_red_step = ParticleRedStepVersion::kNone,
    .particle_sprites = {.steps_a_c = 44290, .step_b_second = 44274, .step_e_first = 12086, .step_f = 43815},

    .object_target = ObjectTargetVersion::kOwn,
    .delayed_effect_update = DelayedEffectUpdateVersion::kOwn,
    .delayed_burst_effect = 140,

    .selection_sprite_shift = -2,
    .selection_sweep_sprite = 1815,
    .selection_time_up_event = false,
    .selection_screen = SelectionScreenVersion::kTwoRowLayout,

    .name_entry_block = 11880,
    .name_entry_player_size = 2912,
    .name_entry_flying_letters = 1674,
    .name_entry_sprite_shift = -2,

    .runner_stop_mode_word = 1844,
    .runner_stop_hold_word = 1872,
    .event_runner_set_up = EventRunnerSetUpVersion::kCommon,
    .drift_draw_parameter = 138,
    .drift_field_stage_end = false,

    .ranking_board_words = 2076,
    .ranking_board_sprite_shift = -2,
    .ranking_tab_shadow = false,
    .ranking_third_category_optional = true,

    .item_pool_block_word = 3956,
    .item_kinds = 4,
    .item_kind1_in_kind0_entries = false,
    .item_tag_draw_parameter = 139,
    .item_near_screen_word = false,
    .aimed_item_fast_box_word = 0,
    .ship_item_stop_word = 1868,
    .pickup_sprite_shift = 0,
    .item_hit_events = false,
    .aimed_item_slow = AimedItemSlowVersion::kNone,

    .status_sprite_shift = 0,
    .gauge_display_word = 12,

    .sturdy_target = SturdyTargetVersion::kPoolBullet,
    .inline_death_request = true,

    .layer_target_killer_words = 164,

    .follower_hit_points = {10496, 10496, 9728},
    .follower_update = FollowerUpdateVersion::kCommon,
    .follower_attacks = FollowerAttackVersion::kOwn,
    .spinner_set_up = SpinnerSetUpVersion::kOwn,
    .spinner_update = SpinnerUpdateVersion::kFixedShot,

    .heavy_attacker_init = HeavyAttackerInitVersion::kRandomSpin,
    .heavy_attacker_update = HeavyAttackerUpdateVersion::kFullRings,
    .player_entry_sprites = {49563, 49539},

    .spreading_shot_slots = 40,
    .aimed_gun_shot_spawn = AimedGunShotSpawnVersion::kPlaced,
    .aimed_gun_flash_sprite = 43319,
    .type1_option_block_size = 3768,
    .shot_hit_score = ShotHitScore::kLevel,

    .carrier_shots = CarrierShotVersion::kPlayerGroups,
    .spreading_shot_delay = SpreadingShotDelayVersion::kCountedWithEcho,

    .side_body_test = SideBodyTestVersion::kCharacter,
    .contact_gates = false,
    .slot_groups_of_both_sides = false,
    .player_gauge = 176,

    .ship_idle_event = false,
    .ship_loss_flag_pair = false,
    .ship_type = ShipTypeVersion::kBase,
    .ship_unit_slots = ShipUnitSlotsVersion::kBase,
    .ship_hit_handler = ShipHitHandlerVersion::kCharacter,

    .bullet_inits_mark_188 = false,
    .countdown_bullet_one_form = true,

    .bullet_kind_sprite_shift = 0,
    .pair_drop_interval_by_mode = false,
    .no_hit_bullet_inits = NoHitBulletInitVersion::kBase,

    .aimed_fan_by_mode = false,
    .shooter_updates = ShooterUpdateVersion::kCommon,

    .stage_unit_a = StageUnitAVersion::kShared,

    .stage_change = StageChangeVersion::kNoEvent,
    .stage_tally = {{8023, 8022}, {{5212, 5244}, {5292, 5260}}, 50000, 10000, 0x280000, false, {0, 0}},

    .ship_fire_control = ShipFireControlVersion::kUnlatched,
    .fire_ship_shot = FireShipShotVersion::kBase,
    .ship_special_step = ShipSpecialStepVersion::kBase,

    .stage_unit_d = StageUnitDVersion::kPlaced,
    .hit_score_award = HitScoreAwardVersion::kShared,
    .stage_unit_c = StageUnitCVersion::kOwnBreakUp,
};

}  // namespace orvane::module
