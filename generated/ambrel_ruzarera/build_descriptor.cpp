// orvane_ambrel_ruzarera: the third character's module, abnormal style.
#include "generated/module/build/build_descriptor.h"

namespace orvane::module {

// Sprites that lie apart from the common shift: the kind-2 ring element of
// the fourth assembly type, whose strip the satellites share, and the
// satellites' beam sprites; and the options' bodies.
constexpr SpriteIdException kSpriteIdExceptions[] = {
    {45166, 45373},
    {45181, 45388}, {45189, 45396}, {45197, 45404}, {45213, 45420},
    // The options' bodies: the idle frames, the hold-mode turns and the
    // steered turns.
    {42683, 42890}, {42687, 42894}, {42720, 42927}};

// Designated initializers must follow the members' declaration order, and a member left out takes
// its default. The code range ends at 0x8824DEAC, inside the image's end at 0x887B0000. Sprite ids
// hang together: the common shift is 19, while each pair in kSpriteIdExceptions lies 207 apart
// (45166 to 45373, 42683 to 42890), the same 207 as sprite_effect_high_id_shift. Both
// burst_sprite_base values, 45373 and 45404, are second ids of such pairs, and steps_a_c and
// spark_sprite_base share 44499, so a changed id has to be followed through all of these places.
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
    .player_ship_size = 252,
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
    .drum_countdown = 10,
    .drum_choice = DrumChoiceVersion::kPicks,
    .result_screen_sprite_shift = 16,

    .target_attacker_word = 184,
    .target_attacker_power = 196,
    .target_bonus_early = 180,
    .target_bonus_late = 184,
    .target_final_event = false,

    .overlay_block_size = 332,
    .overlay_shared_size = 56,
    .overlay_continue_dim = 12,
    .overlay_samples = 28,
    .overlay_continue_marker = false,
    .side_panel_size = 36,
    .overlay_clears_extra_word = false,
    .ship_continue_countdown = 376,
    .overlay_panel_sprite_shift = 0,
    .continue_prompt_sprite_shift = 16,
    .status_overlay = StatusOverlayVersion::kDigitBytes,
    .player_panel = PlayerPanelVersion::kDigitBytes,

    .spawn_load_limit = true,
    .sprite_effect_pool_size = 128,
    .sprite_effect_sprite_shift = 16,
    .sprite_effect_high_id_shift = 207,

    .particle_pool_size = 64,
    .particle_record_size = 52,
    .particle_tail_shift = 0,
    .particle_spawn = ParticleSpawnVersion::kCommon,
    .particle_update = ParticleUpdateVersion::kOwn,
    .particle_red_step = ParticleRedStepVersion::kNone,
    .particle_sprites = {.steps_a_c = 44499, .step_b_second = 44483, .step_e_first = 12088, .step_f = 44024},

    .object_target = ObjectTargetVersion::kOwn,
    .delayed_effect_update = DelayedEffectUpdateVersion::kBase,
    .delayed_burst_effect = 140,

    .selection_sprite_shift = 16,
    .selection_sweep_sprite = 1831,
    .selection_time_up_event = false,
    .selection_screen = SelectionScreenVersion::kCommon,

    .name_entry_block = 12512,
    .name_entry_player_size = 2920,
    .name_entry_flying_letters = 1676,
    .name_entry_sprite_shift = 16,

    .runner_stop_mode_word = 2136,
    .runner_stop_hold_word = 2168,
    .event_runner_set_up = EventRunnerSetUpVersion::kOwn,
    .drift_draw_parameter = 123,
    .drift_field_stage_end = true,

    .ranking_board_words = 2316,
    .ranking_board_sprite_shift = 16,
    .ranking_tab_shadow = true,
    .ranking_third_category_optional = false,

    .item_pool_block_word = 3952,
    .item_kinds = 4,
    .item_kind1_in_kind0_entries = false,
    .item_tag_draw_parameter = 124,
    .item_near_screen_word = false,
    .aimed_item_fast_box_word = 1,
    .ship_item_stop_word = 2164,
    .pickup_sprite_shift = 16,
    .item_hit_events = false,
    .aimed_item_slow = AimedItemSlowVersion::kNone,

    .status_sprite_shift = 16,
    .gauge_display_word = 20,

    .sturdy_target = SturdyTargetVersion::kFiveBullets,
    .inline_death_request = false,

    .layer_target_killer_words = 184,

    .follower_hit_points = {13568, 11008, 12288},
    .follower_update = FollowerUpdateVersion::kCommon,
    .follower_attacks = FollowerAttackVersion::kOwn,
    .spinner_set_up = SpinnerSetUpVersion::kShortFireDelay,
    .spinner_update = SpinnerUpdateVersion::kOwn,

    .heavy_attacker_init = HeavyAttackerInitVersion::kFastSpin,
    .heavy_attacker_update = HeavyAttackerUpdateVersion::kFullRings,
    .player_entry_sprites = {49772, 49748},

    .spreading_shot_slots = 30,
    .aimed_gun_shot_spawn = AimedGunShotSpawnVersion::kNone,
    .aimed_gun_flash_sprite = 43528,
    .type1_option_block_size = 3768,
    .shot_hit_score = ShotHitScore::kLevelPositionLaunch,

    .carrier_shots = CarrierShotVersion::kPlayerGroups,
    .spreading_shot_delay = SpreadingShotDelayVersion::kHeld,

    .side_body_test = SideBodyTestVersion::kGaugeOnEveryTouch,
    .contact_gates = true,
    .slot_groups_of_both_sides = false,
    .player_gauge = 196,

    .ship_idle_event = false,
    .ship_loss_flag_pair = false,
    .ship_type = ShipTypeVersion::kTwoUnits,
    .ship_unit_slots = ShipUnitSlotsVersion::kBase,
    .ship_hit_handler = ShipHitHandlerVersion::kCharacter,

    .bullet_inits_mark_188 = false,
    .countdown_bullet_one_form = true,

    .bullet_kind_sprite_shift = 16,
    .pair_drop_interval_by_mode = false,
    .no_hit_bullet_inits = NoHitBulletInitVersion::kBase,
    .aimed_fan_by_mode = false,
    .shooter_updates = ShooterUpdateVersion::kCommon,
    .blast_bullets = BlastBulletVersion::kCommon,
    .decelerating_burst = DeceleratingBurstVersion::kFullFan,
    .burst_sprite_base = 45373,
    .drift_bullet_update = DriftBulletVersion::kBase,
    .delayed_turn_trail = DelayedTurnTrail::kShared,

    .stage_unit_a = StageUnitAVersion::kModuleOwn,
    .stage_unit_b_cooldown = 2,

    .stage_change = StageChangeVersion::kCountedEvent,
    .stage_tally = {{8041, 8040}, {{5228, 5260}, {5308, 5276}}, 500000, 100000, 0x210000, true, {0, 0}},

    .ship_fire_control = ShipFireControlVersion::kPairedSpawners,
    .fire_ship_shot = FireShipShotVersion::kPairedSpawners,
    .ship_special_step = ShipSpecialStepVersion::kBase,

    .stage_unit_d = StageUnitDVersion::kNone,
    .hit_score_award = HitScoreAwardVersion::kOwn,

    .type3_options = Type3OptionsVersion::kNoInput,
    .type0_options = Type0OptionsVersion::kUnbound,

    .bullet_record_size = 148,
    .bullet_dying_mark = false,
    .create_bullet = CreateBulletVersion::kBase,

    .burst_unit = {.record_size = 120,
                   .spark_sprite_base = 44499,
                   .burst_sprite_base = 45404,
                   .orb_sprite_base = 44027,
                   .break_out_strength = {32, 272},
                   .blast_strength = {32, 312},
                   .drain_step = 5,
                   .item_words = 180,
                   .drain_first_word_only = false,
                   .end_word = 116,
                   .box_player_word = false},
    .burst_update = BurstUpdateVersion::kCommon,
};

}  // namespace orvane::module
