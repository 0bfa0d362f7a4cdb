// The eight libraries as the program uses them: loaded through the runtime's
// module loading from their module images, one after another.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/tests/library_fixture.h"
#include "generated/module/tests/program_exports.h"
#include "xrt/kernel/exports/module_imports.h"
#include "xrt/testkit/log_recorder.h"

namespace orvane::module {
namespace {

using testing::DoubleCall;
using testing::HookCalls;
using testing::kBuilds;
using testing::LibraryTest;
using testing::PlacedAddresses;
using testing::ProgramExports;
using testing::SetProgramExports;

class EveryLibraryTest : public LibraryTest, public ::testing::WithParamInterface<const BuildDescriptor*> {};

// A registry that keeps every pair it is handed, in order, and runs
// `at_first` when it is handed the first.
class RecordingRegistry final : public ModuleFunctionRegistry {
 public:
  void RegisterFunction(uint32_t guest_address, RecompiledFunction function) override {
    if (pairs.empty() && at_first) at_first();
    pairs.push_back(GuestFunctionMapping{guest_address, function});
  }
  std::vector<GuestFunctionMapping> pairs;
  std::function<void()> at_first;
};

TEST_P(EveryLibraryTest, RegistersItsTableInAscendingOrderEndingWithTheImportStubs) {
  const BuildDescriptor& build = *GetParam();
  Load(build);
  const PPCImageInfo& info = ImageInfo();
  EXPECT_EQ(info.code_base, build.code_base);
  EXPECT_EQ(info.code_size, build.code_size);
  EXPECT_EQ(info.image_base, 0x88000000u);
  EXPECT_EQ(info.image_size, build.image_size);
  EXPECT_EQ(info.register_modules, nullptr);
  EXPECT_FALSE(info.crt_heap);

  std::vector<GuestFunctionMapping> pairs;
  for (const GuestFunctionMapping* m = info.functions; m->guest || m->host; ++m) pairs.push_back(*m);
  // The routines whose addresses are known: the import stubs and the
  // routines the library's address file places or derives. Of the player
  // choice screen: its frame routine everywhere, and where the module has
  // the screen's start, the start, its empty removal routine and the
  // slide-in set-up (and the slide-in step in the base build). In the base
  // build 23 are the small object units', 25 the text page's, the page
  // sequence's and the ranking board's, with the save image's rebuild, 28
  // the item pool's, 5 the bullet firing routines'.
  const bool base = &build == &kSelaRuzareraBuild;
  const size_t others = base ? 711 : &build == &kSelaNormalBuild ? 80 : 72;
  const size_t choice_screen = base ? 5 : build.stage_lead_in == StageLeadInVersion::kThreeScreens ? 4 : 1;
  // The effect pool's 6 routines, the sprite effect pool's 9 and the sprite
  // effect kinds' 37, in the base build.
  const size_t effect_pools = base ? 52 : 0;
  // The selection screen's set-up and frame routine, in the base build;
  // the set-up of its third-row sub-event in the second and fourth
  // characters' libraries.
  const size_t selection_screen = base                                                       ? 2
                                  : build.controller_event_block == OwnRoutineVersion::kCarried ? 1
                                                                                             : 0;
  // The status panel's 5 routines and the segment gauge's step, and the
  // rising wave emitter's init, update and empty release routine, in the
  // base build.
  const size_t status_display = base ? 9 : 0;
  // The routines of the layer-bound sprite groups (12), the pattern mover
  // (5) and the tile structure (5), with their empty release routines, and
  // the sturdy target's 5, in the base build.
  const size_t sprite_groups = base ? 27 : 0;
  // The two-bar attacker's routines: its init, sub-entries, update, draw,
  // three attack routines, four sweep-emitter routines, animation event at
  // both addresses, release and hit routine, in the base build.
  const size_t two_bar_attacker = base ? 15 : 0;
  // The layer-bound types' 57 built routines (the debris bursts, the layer
  // targets, covers and decorations, their request routines and the three
  // empty releases), in the base build.
  const size_t layer_types = base ? 57 : 0;
  // The scenery sequence controller's 3 routines, the scenery pieces' 9,
  // the scrolling backdrop's 3 and the sideways shooter's 4 with its empty
  // release routine, in the base build.
  const size_t scenery_sequence = base ? 19 : 0;
  // The ground structures' 15 routines: the bursting structure's init,
  // update, draw and hit routine, the hit routines of H, J and K, the draws
  // of J to O and the tiled layer's update and draw, in the base build.
  const size_t ground_structures = base ? 15 : 0;
  // The segmented neck unit's 10 routines, in the base build.
  const size_t neck_unit = base ? 10 : 0;
  // The drifting shooter pod's 8 routines (its release at two addresses)
  // and the shadowed drifters' 12 (A's release at two), in the base build.
  const size_t drifters = base ? 20 : 0;
  // The path follower's 9 routines (its release at two addresses) and the
  // braking spinner's 7 (its release at two), in the base build.
  const size_t guided_children = base ? 16 : 0;
  // The stage-table loader's 8 routines with addresses (its table load and
  // release among them), the phase load's 3 and the difficulty level's and
  // demo input's 6, in the base build.
  const size_t stage_loading = base ? 17 : 0;
  // The heavy attacker's 6 routines and the player entry's 3 with its empty
  // release routine, in the base build.
  const size_t heavy_attacker = base ? 10 : 0;
  // The player's shot units: the ten pool resets and slot walks, the nine
  // slot releases, the spread shots' 11 routines and the gun shots' 6, in
  // the base build.
  const size_t shot_units = base ? 46 : 0;
  // The camera tables' 4 routines (the table pick at two addresses), the
  // running segment's 7 setters and its 3 player and tile-layer callbacks,
  // in the base build.
  const size_t segment_setters = base ? 15 : 0;
  // The player iterators A, B and D, the three counting routines and the
  // objects' target routine, in the base build.
  const size_t player_iterators = base ? 7 : 0;
  // The players' score, extends and stock routines (6), the per-frame step
  // of a player record and the tally and gauge routines (8), in the base
  // build.
  const size_t player_score = base ? 15 : 0;
  // The high-score tables' 14 routines, in the base build.
  const size_t high_scores = base ? 14 : 0;
  // The aimed gun shots' spawn, start, flight, launch flash, hit and spent
  // routines, in the base build.
  const size_t aimed_gun_shots = base ? 6 : 0;
  // The timed shooter's 9 routines (its animation event and release at two
  // addresses each) with its empty draw routine, in the base build.
  const size_t timed_shooter = base ? 11 : 0;
  // The trail shooter's 10 routines (its release at four addresses), in the
  // base build.
  const size_t trail_shooter = base ? 13 : 0;
  // The shot fragments' spawn, start and flight routines and the
  // fragmenting shot's 6, in the base build.
  const size_t shot_fragments = base ? 9 : 0;
  // The stage segments' start (the frame step's next-segment call), in the
  // base build.
  const size_t stage_segments = base ? 1 : 0;
  // The attract flow's screen cover and the 11 routines of its mode block,
  // in the base build.
  const size_t attract_flow = base ? 12 : 0;
  // The spreading shots' and the fused carrier shots' spawn, start, flight,
  // launch flash, hit and spent routines, in the base build.
  const size_t spreading_shots = base ? 12 : 0;
  // The player records' set-up, respawn, loss, continue, join, special and
  // control routines (18) and the accessors of the records, the game block
  // and the course table (122, three of them at two addresses), in the
  // base build.
  const size_t player_records = base ? 140 : 0;
  // The released shot's count query, spawn, start, flight, launch flash,
  // hit and spent routines and the releasing shot's 6, in the base build.
  const size_t released_shots = base ? 13 : 0;
  // The hit registry's 10 routines, the pool's 5 pairwise collision tests,
  // its reset and shape count, and the collision pass's 6 routines, in the
  // base build.
  const size_t hit_registry = base ? 23 : 0;
  // The difficulty level's update, which the play step runs, in the base
  // build.
  const size_t play_step = base ? 1 : 0;
  // The flow's player retirement, segment restart, snapshot and
  // fast-forward, in the base build.
  const size_t flow_routines = base ? 4 : 0;
  // The result screen's start, step, layout and banner routines (12) and the
  // 9 of its drawing, in the base build.
  const size_t result_screen = base ? 21 : 0;
  // The player ship's controller, type switch, hit, hit handler, removal,
  // unit slots' clearing, two sounds and spread reader, its pose routines (9)
  // and the routine that ends its destruction sequence, in the base build.
  const size_t player_ship = base ? 19 : 0;
  // The pending-event lookup and the event tables' reset, and the first
  // bullet kinds' 9 routines, in the base build.
  const size_t event_tables = base ? 2 : 0;
  const size_t bullet_kinds = base ? 9 : 0;
  // The emitter and shooter bullet kinds' 16 inits and the volley emitters'
  // 3 updates, and the firing family's accelerating member, in the base
  // build.
  const size_t emitter_bullet_kinds = base ? 20 : 0;
  // The option-launched objects' reset, walk, spawn and release and their
  // start, flight, hit and break-up routines, in the base build.
  const size_t stage_unit_a = base ? 8 : 0;
  // The stage change's four event routines and the stage-clear tally's six,
  // in the base build.
  const size_t stage_change = base ? 10 : 0;
  // The player ship's input and fire control, shot routine, destruction
  // and set-up, in the base build.
  const size_t ship_fire = base ? 4 : 0;
  // The stage-object hubs' 5 routines, the hit score award and
  // `StageUnitD`'s 8 routines, in the base build.
  const size_t stage_object_hubs = base ? 14 : 0;
  // `StageUnitC`'s walk and its spawn, start, flight, hit and break-up
  // routines, in the base build.
  const size_t stage_unit_c = base ? 6 : 0;
  // The shooter bullets' 4 updates, their aiming and its candidate
  // routine; the blast, bouncing, drift and delayed-turn bullets' 7
  // updates, in the base build.
  const size_t shooter_bullets = base ? 6 : 0;
  const size_t moving_bullets = base ? 7 : 0;
  // Unit B's reset, walk and spawn, the clear of unit C's pool and its
  // objects' start, flight, marker, hit and break-up, in the base build.
  const size_t stage_unit_b = base ? 9 : 0;
  // The ship-type-3 options' start, slot-clearing, hold, reset, read, lock,
  // path, steering and frame routines, in the base build.
  const size_t type3_options = base ? 14 : 0;
  // The ship-type-0 option unit's 8 routines, in the base build.
  const size_t type0_options = base ? 8 : 0;
  // The type-1 option unit's 13 routines, in the base build.
  const size_t type1_options = base ? 13 : 0;
  // The two full-screen sequences, the screen's label, string and sub-mode
  // routines and its release, in the base build.
  const size_t screen_sequences = base ? 7 : 0;
  // The effect manager's reset, spawn, spawn at a point, release of all, the
  // list's link and unlink, limit reset and count, and its frame, in the
  // base build.
  const size_t effect_manager = base ? 9 : 0;
  // The worker's main routine, its two frame callbacks, the word dump, the
  // slowdown estimate and the 18 services of the module interface, the
  // loader and the attract flow that the worker calls (the attract flow's
  // start-up and its frame routine, the worker's game frame), in the base
  // build.
  const size_t worker_main = base ? 23 : 0;
  // The score items' aim, player slot, two nearer-player tests and four
  // record accessors, their two hit routines and collect phase, and the two
  // counting numbers, the flying value and its drawing, in the base build.
  const size_t score_items = base ? 15 : 0;
  // The score item kinds' four set-ups and four updates and the value
  // pop-up, in the base build.
  const size_t score_item_kinds = base ? 9 : 0;
  // The enemy-bullet manager's 24 routines: the pool's requests, setters,
  // count, settings and reset (9), its frame, request expansion, creation
  // and release (4) and its cancels and dying bullets (11), in the base
  // build.
  const size_t bullet_manager = base ? 24 : 0;
  // The bullet kinds' shared routines (the timed speed change, the start
  // sprite step and its raised twin, the three sprite drawers and the two
  // kind-table readers), the 19 straight updates, the 46 start routines and
  // the 7 firing updates, in the base build.
  const size_t bullet_kind_routines = base ? 8 + 19 + 46 + 7 : 0;
  // The full-screen sequence's 9 drawing helpers, its 2 particle spawners
  // and particle pass, and its fading sprites' start, update and drawing, in
  // the base build.
  const size_t screen_effects = base ? 15 : 0;
  // The object emitters' 5 routines and the burst unit's 10 (its start,
  // frame and set-up, the particle area's clear, the two modes, the
  // particles' add and update and the two sprite-group drawers), in the
  // base build.
  const size_t burst_unit = base ? 15 : 0;
  // The full-screen sequence's two captions, its frame and its set-up, in
  // the base build.
  const size_t screen_frame = base ? 4 : 0;
  // The timed twin-block core's eleven routines and the formation unit's
  // set-up, update, motion and hit, in the base build.
  const size_t block_cores = base ? 11 + 4 : 0;
  // The composite cores' sub-tasks: the 20 element steps, the 5 element and
  // 7 twin bursts, the 28 part step, level ramp, fade restart and spray
  // routines, and the triple fade, in the base build.
  const size_t core_sub_tasks = base ? 61 : 0;
  // The seven-part-slot unit's init, its white-fade creator and the fade
  // worker the creator hands its task to, in the base build.
  const size_t part_slot_unit = base ? 3 : 0;
  // Unit C's pattern curves, its init and its phase end by damage, in the
  // base build.
  const size_t unit_c = base ? 3 : 0;
  // The three-block core's twelve routines and the five routines of the
  // composite enemy's part sequences, in the base build.
  const size_t three_block_core = base ? 12 + 5 : 0;
  // The two-block core's ten routines, the composites' twenty-seven
  // sub-task routines and the element records' piece burst, in the base
  // build.
  const size_t two_block_core = base ? 10 + 27 + 2 : 0;
  // The three-phase core's fourteen routines and the segment ring's nine,
  // its release routine at three addresses, in the base build.
  const size_t three_phase_core = base ? 14 + 9 + 3 : 0;
  // The satellites' draw routine, two firing motions and break-up step, in
  // the base build.
  const size_t part_objects = base ? 4 : 0;
  // The two-block core's element burst starter and worker, the orbit ring's
  // five routines and the landers' eleven (two inits, updates and draws,
  // the hit and release routines at two addresses each, the break-up), in
  // the base build.
  const size_t landers = base ? 2 + 5 + 11 : 0;
  // The cores' three fading controller starters and three fades, the drift
  // pod's 8 routines at 9 addresses, the swoop craft's 8 at 9 with its empty
  // routine, and the ricochet drone's 7, in the base build.
  const size_t core_children = base ? 6 + 9 + 10 + 7 : 0;
  // The composite body's layout step and its entry, its seven movement
  // phase routines and its eight arm accessors, in the base build.
  const size_t composite_body = base ? 2 + 7 + 8 : 0;
  // The three-phase core's escorts: the pivot dasher's seven routines and
  // its empty contact routine, the nine addresses of the release and remove
  // family, the shutter pod's eight and the escort flyer's five, in the base
  // build.
  const size_t core_escorts = base ? 7 + 1 + 9 + 8 + 5 : 0;
  // The turret classes' shared release (one body at three addresses), their
  // three directed-fire routines and their shot, in the base build.
  const size_t directed_fire = base ? 3 + 3 + 1 : 0;
  // The object utilities the enemy units call, placed with them.
  const size_t unit_utilities = base ? 15 : 0;
  // The opening gun pod's eight routines (its release is the segment
  // ring's) and the bouncing escort's five, in the base build.
  const size_t gun_pod_escort = base ? 8 + 5 : 0;
  // The turret crawlers: the heavy crawler's five routines (its script
  // event routine at a second address for the swaying crawler), the swaying
  // crawler's seven, in the base build; in the first character's normal
  // module the heavy crawler's init, update, draw, script event, hit and
  // release and the swaying crawler's init, update, draw, hit and release.
  const size_t turret_crawlers = base ? 5 + 1 + 7 : &build == &kSelaNormalBuild ? 6 + 5 : 0;
  // The twin-gun craft's eight routines, its escort fighter's five and the
  // fire-holding enemy's hit recorder and release, in the base build; the
  // craft's set-up and its mode 0 and 1 motions in the first character's
  // normal module.
  const size_t twin_gun_escorts = base ? 8 + 5 + 2 : &build == &kSelaNormalBuild ? 3 : 0;
  // The ground turret's seven routines of its own (its release and script
  // event are other types' bodies) and the turret crawler's nine (its
  // release is the turret classes' shared one), in the base build.
  const size_t ground_turrets = base ? 7 + 9 : 0;
  // The swarm drone's seven routines, the dropping launcher's nine and its
  // empty alternate motion, in the base build.
  const size_t launcher_drones = base ? 7 + 9 + 1 : 0;
  // The small gunners: eight script events (one body at five of them), the
  // part record, the gate, the frame step, the shot, eight updates, the hit
  // and draw routines, the common init, eight inits and sixteen creation
  // routines, in the base build.
  const size_t small_gunners = base ? 8 + 1 + 1 + 1 + 1 + 8 + 1 + 1 + 1 + 8 + 16 : 0;
  // The two-stage gunner's 10 routines and the hover gunship's 9 (its
  // release is the path follower's second one), in the base build.
  const size_t two_stage_hover = base ? 10 + 9 : 0;
  // The gun carrier's 9 routines (its script event and release at two
  // addresses each) and the side turret's 5 (its release is the listed-entry
  // release's second one), in the base build.
  const size_t gun_carrier_side_turret = base ? 9 + 2 + 5 : 0;
  // The large swaying gunship's nine routines (its script event routine is
  // another type's), in the base build.
  const size_t enemy_42a = base ? 9 : 0;
  // The hopping gunner's nine routines and the hatch gunship's eight (its
  // release is the shared one), in the base build; the hatch gunship's init,
  // update, draw, hit and release in the first character's normal module.
  const size_t hopper_hatch = base ? 9 + 8 : &build == &kSelaNormalBuild ? 5 : 0;
  // The six-legged walker's eleven routines, in the base build.
  const size_t walker = base ? 11 : 0;
  // The hatch enemy's seven routines (its hit routine and release are the
  // fire holder's), in the base build.
  const size_t enemy_41a = base ? 7 : 0;
  // Enemy42B's six routines and its drones' eleven (their removal routine
  // at a second address), in the base build.
  const size_t enemy_42b_drones = base ? 6 + 11 + 1 : 0;
  // The enemy 41E's ten routines and its script event routine's second
  // address, in the base build.
  const size_t enemy_41e = base ? 10 + 1 : 0;
  // Enemy41F's 10 routines and Enemy41G's 6, in the base build.
  const size_t enemy_41f_41g = base ? 10 + 6 : 0;
  // The small walker 42D's eight routines (its release is the trail
  // shooter's fourth registration), the jointed giant's update and the +212
  // entry release at its two addresses, in the base build.
  const size_t enemy_42de = base ? 8 + 1 + 2 : 0;
  // The jointed giant's seven other routines and the escort drone's eleven
  // (its release at a second address), in the base build.
  const size_t giant_drone = base ? 7 + 11 + 1 : 0;
  // The hatch walker's five routines and its hatch routine at three
  // addresses, and the takeoff gunship's nine, in the base build.
  const size_t walker_gunship = base ? 5 + 3 + 9 : 0;
  // The waypoint gunship's nine routines (its release is the drift pod's
  // second one) and the burst emitter's init, update and empty release, in
  // the base build.
  const size_t waypoint_emitter = base ? 9 + 3 : 0;
  // The ring tower's ten routines, and the panel's, the decoration's and the
  // haze layer's three each with their empty release routines, in the base
  // build.
  const size_t ring_tower_scenery = base ? 10 + 3 * 4 : 0;
  // The turning cruiser's eight routines and the burst gunner's eight
  // (their releases are shared ones), in the base build.
  const size_t cruiser_gunner = base ? 8 + 8 : 0;
  // The rising hoverer's five routines and its three empty alternate
  // motions, the trail hopper's seven (its release and script event are the
  // gun carrier's second ones) and the pair shooter's two firing routines,
  // in the base build.
  const size_t hoverer_hopper = base ? 5 + 3 + 7 + 2 : 0;
  // The opening turret's eight routines (its release is the listed-entry
  // release's third one) and the flank gunner's nine, in the base build.
  const size_t turret_flank = base ? 8 + 9 : 0;
  // The launched pod's five routines (its release is the listed child
  // release's second one, its firing routines the pair shooter's) and the
  // twin-gun cannon's seven (its script event and release are the shared
  // families' members), in the base build.
  const size_t pod_cannon = base ? 5 + 7 : 0;
  const size_t batch7_families = base ? 8 + 7 + 4 : 0;
  const size_t cannon_tank = base ? 7 : 0;
  // The diagonal carrier's twelve routines, in the base build.
  const size_t diagonal_carrier = base ? 12 : 0;
  // The chain-hook enemy's core hit handler, two bursts, chain drawing,
  // four script hooks and three attack routines, in the base build.
  const size_t chain_hook = base ? 1 + 2 + 1 + 4 + 3 : 0;
  // The heavy and light turrets' seven routines each and the turret
  // carrier's seven (its release and family members are shared ones), in
  // the base build.
  const size_t turrets_carrier = base ? 7 + 7 + 7 : 0;
  // The chain-hook enemy's update, in the base build.
  const size_t chain_hook_update = base ? 1 : 0;
  // The fixed turret's seven routines (its release is a family member) and
  // the turning charger's seven (its script event and defaults set-up are
  // family members), with the release routine of the units whose hit entry
  // lies at +200 at its three addresses, in the base build.
  const size_t fixed_charger = base ? 7 + 7 + 3 : 0;
  // The twin-turret fortress's seven routines, in the base build, and its
  // mode-2 attack, the base one's copy, at the address the sela normal-style
  // library places.
  const size_t twin_turret_fortress = base ? 7 : &build == &kSelaNormalBuild ? 1 : 0;
  // The composite enemies' attack sub-tasks: eight pairs, in the base build.
  const size_t attack_sub_tasks = base ? 8 * 2 : 0;
  // The second group's eight pairs and its cross fan, the third group's
  // four pairs, in the base build.
  const size_t attack_sub_tasks_bc = base ? 8 * 2 + 1 + 4 * 2 : 0;
  // Part-layout library C's fifteen routines in the base build, and the
  // starter of its hovering seek motion in the libraries that have one.
  const size_t part_layout_c = base ? 15 : build.seek_hover_starter == SeekHoverStarterVersion::kOwn ? 1 : 0;
  // The part-layout libraries A and B: twelve routines each, in the base
  // build.
  const size_t part_layouts_ab = base ? 12 + 12 : 0;
  // The chain-hook enemy's init, body hit handler and drawing, and the small
  // target's five routines, in the base build.
  const size_t chain_hook_init = base ? 3 + 5 : 0;
  // Composite enemy A's four phase starters and four phase routines and its
  // three debris bursts, in the base build.
  const size_t composite_a = base ? 4 + 4 + 3 : 0;
  // The debug menu's sound test and memory check pages, a starter and a
  // page routine each, in the base build.
  const size_t debug_pages = base ? 2 + 2 : 0;
  // Composite enemy B's three debris bursts, six entry and break phase
  // routines and three end phase routines, in the base build.
  const size_t composite_b = base ? 3 + 6 + 3 : 0;
  // Composite enemy G2B's body frame (two routines), its three movements'
  // starters and workers and its four volley pairs, in the base build.
  const size_t g2b = base ? 2 + 6 + 4 * 2 : 0;
  // Composite enemy G2B's sixteen fan, stream, ring and gun routines, in the
  // base build (the common build's copies have no addresses there yet).
  const size_t g2b_sub_tasks = base ? 16 : 0;
  // G2A's three body frame routines and eight movement routines, and the
  // six bursts of G2A and G2C, in the base build.
  const size_t g2a_frame = base ? 3 + 8 + 6 : 0;
  // The G2C core's entry, attack phase and final phase tasks (a starter and
  // a worker each), and the core's two drawing-task routines now placed at
  // their base addresses.
  const size_t g2c_phases = base ? 8 + 2 : 0;
  // G2A's attack sub-tasks: ten curve, eight body volley, four segment
  // volley and six side stream routines, in the base build.
  const size_t g2a_sub_tasks = base ? 10 + 8 + 4 + 6 : 0;
  // G2A's four phase starters and four phase routines, and the routines of
  // unit C they call at their addresses: the body-drawing pair's starter and
  // state setter, the attack cycle's starter and eight part-debris starters,
  // in the base build.
  const size_t g2a_phase_tasks = base ? 4 + 4 + 3 + 8 : 0;
  // Composite unit 3A's entry, watch and destruction starters, at the
  // two-block core's task addresses, in the base build.
  const size_t composite_3a = base ? 3 : 0;
  // G2C's arc, pair and muzzle attack sub-tasks: eight pairs, in the base
  // build.
  const size_t g2c_sub_tasks_a = base ? 8 * 2 : 0;
  // G2C's aimed sweeps and streams and its listed-object spawns: six pairs,
  // in the base build.
  const size_t g2c_sweeps_spawns = base ? 6 * 2 : 0;
  // G2C's fan volleys, twin-muzzle shots and object-spawning attacks: nine
  // pairs, in the base build.
  const size_t g2c_volleys_objects = base ? 9 * 2 : 0;
  // Composite unit D's starters of its entry, break and defeat, in the
  // base build.
  const size_t composite_d = base ? 3 : 0;
  // Composite enemy G4's entry, time limit, debris burst and attack steps,
  // in the base build.
  const size_t composite_g4 = base ? 5 + 8 : 0;
  // The drifting tile layers' three routines and the value-adjust and
  // colour-bar pages with their entries, in the base build.
  const size_t tiles_and_value_pages = base ? 3 + 4 : 0;
  // Type 1a-10's twin-point barrage, arc volley, stream and rings, and six-
  // and four-point fan steps: five pairs, in the base build.
  const size_t group1a_gun_point_steps = base ? 5 * 2 : 0;
  // G4's defeat pair, G5A's controller, time-out and defeat pairs and its
  // part debris, in the base build.
  const size_t g5a_and_g4_defeat = base ? 2 + 3 * 2 + 1 : 0;
  // G5B's sixteen attack steps, a starter and a worker each, in the base
  // build.
  const size_t g5b_steps = base ? 2 * 16 : 0;
  // The attack steps of enemies 1a-10 and 1a-3 (the barrage and the four
  // base-point shots) and G5A's twelve, a starter and a worker each, in the
  // base build.
  const size_t group1a_and_g5a_steps = base ? 2 * (1 + 4 + 12) : 0;
  // The type 1a-10 enemy's ring, opposite-pair, twin-gun, pair-wheel,
  // ellipse-fan and spiral-pair steps, a starter and a worker each, in the
  // base build.
  const size_t group1a_flank_and_salvo_steps = base ? 7 * 2 : 0;
  // Enemy type 1a-10's volley steps: six starter and worker pairs, in the
  // base build.
  const size_t group1a_twin_and_spiral_steps = base ? 6 * 2 : 0;
  // The group 1a enemies' attack steps: five starters and their workers, in
  // the base build.
  const size_t group1a_steps = base ? 5 + 5 : 0;
  // Composite enemy G5B's side-unit fire, side sweeps, object launches,
  // spread bursts and aimed shots: fourteen pairs, in the base build.
  const size_t g5b_sequences = base ? 2 * 14 : 0;
  // The boss's turret, wave and burst tasks: thirteen starters and their
  // workers, in the base build.
  const size_t boss_turret_waves = base ? 2 * 13 : 0;
  // The four-part unit's battle start, time limit, body guns, defeat, wreck
  // and wreck throwers, in the base build.
  const size_t quad_unit = base ? 19 : 0;
  // The boss's sweeping twin-muzzle shooters, missile fan, twin-muzzle
  // volleys and timed volleys: nine pairs, in the base build.
  const size_t boss_muzzle_volleys = base ? 2 * 9 : 0;
  // The boss's nineteen patterns on the countdown frame, a starter and a
  // worker each, in the base build.
  const size_t boss_countdown_patterns = base ? 2 * 19 : 0;
  // The part-mounted attack tasks: twelve starters and sixteen workers, in
  // the base build.
  const size_t part_mounted_attacks = base ? 12 + 16 : 0;
  // The composite enemies' part tasks: eight starters and their workers,
  // and the nearest-player query they reach, in the base build.
  const size_t part_volley_tasks = base ? 2 * 8 + 1 : 0;
  // The large unit's wreck thrower, wreck task and its starter, its battle
  // phase and time limit (a starter and a task each), its six attack
  // patterns (a starter and a worker each) and the run-state setter its
  // battle and wreck call, in the base build.
  const size_t large_unit_wreck = base ? 3 + 2 * 2 + 6 * 2 + 1 : 0;
  // The segmented unit's movement (a pose step, a heading move, four modes
  // and three starters) and its ten attack pairs, in the base build.
  const size_t segmented_unit = base ? 9 + 2 * 10 : 0;
  // The timed core's sway attacks: three sequences of three phases, a
  // starter and a worker each, in the base build.
  const size_t sway_attack_phases = base ? 3 * 3 * 2 : 0;
  // The three-phase core's three burst patterns and their directors, a
  // starter and a worker each, in the base build.
  const size_t burst_patterns = base ? 12 : 0;
  // The debug main menu (its two pages), the six menu item pages it gives
  // their addresses, and the two attack cycles (eight and four routines),
  // in the base build.
  const size_t debug_menu_cycles = base ? 2 + 6 + 8 + 4 : 0;
  // The salvo cycle's three phases (a starter and a worker each, three
  // variants) and the move-and-fire cycle's two legs (the same), in the base
  // build.
  const size_t salvo_and_move_fire_cycles = base ? 3 * 3 * 2 + 3 * 2 * 2 : 0;
  // The composite unit's attack programs: three strike-and-deploy starters
  // and workers, the roaming barrage's and the link chain's pairs.
  const size_t attack_programs = base ? 3 * 2 + 2 + 2 : 0;
  // Composite bodies A and B: four frame routines, body A's ten moves (rest
  // and cruise one routine at two addresses) and body B's seven.
  const size_t composite_body_moves = base ? 4 + 10 + 7 : 0;
  // Composite enemy B's attack sequences (nine starters and nine workers)
  // and composite enemy G4's three waypoint workers and their starters, in
  // the base build.
  const size_t variant_attack_tasks = base ? 9 + 9 + 3 + 3 : 0;
  // The composite unit's stage cycles: the burst, waypoint, centre and
  // side-switch stages (a starter and a worker each: 3 + 3 + 2 + 1), in the
  // base build.
  const size_t unit_stage_cycles = base ? 2 * (3 + 3 + 2 + 1) : 0;
  // The barrage cycle's roots, barrages, shifts, finales and their set-ups
  // (6 + 20), in the base build.
  const size_t barrage_cycle_routines = base ? 26 : 0;
  // The flank patterns and the sway patterns: three variants of four
  // routines each, in the base build.
  const size_t flank_and_sway_patterns = base ? 12 + 12 : 0;
  // Family B's attack cycles: two entries and sequencers, three drivers and
  // two driver starters, three pair and three sweep attacks with two
  // starters each, two alternate attacks and their starters.
  const size_t family_b_attack_cycles = base ? 4 + 5 + 5 + 5 + 4 : 0;
  // The paired-part unit's first pattern (root, cycle, four starters and
  // the fan attack) and the three-pattern unit's roots, cycles, tour
  // set-ups and tours (three variants each), in the base build.
  const size_t paired_and_trio_patterns = base ? 7 + 4 * 3 : 0;
  // The three-pattern cycle's volley and swing patterns (set-up and worker
  // of each, three variants) and the pod attack cycles (four routines, two
  // variants), in the base build.
  const size_t trio_volley_swing_and_pod_cycles = base ? 2 * 2 * 3 + 4 * 2 : 0;
  // The attack starters that the third family-B driver and the
  // three-pattern unit's first swing and tour start (the two-channel
  // turret attack, the scatter, the vee and the sweep), placed at those
  // places in the base build.
  const size_t driven_attack_starters = base ? 4 : 0;
  // The attack starters that the three-pattern unit's tours, volleys and
  // swings start (variant 0's stream and launcher, six of variant 1 and
  // five of variant 2: all but the aimed and fan rings) and the third
  // family-B driver's pair, cover and twin attacks, placed at those places
  // in the base build.
  const size_t driven_family_starters = base ? 2 + 6 + 5 + 3 : 0;
  // The three-block core's three-phase attack: roots, cycles, and the
  // volley, centre and stream phases' set-ups and workers, three variants
  // each, in the base build.
  const size_t triad_attack_cycle = base ? 3 * 8 : 0;
  // The four-phase attack cycle: root, cycle and the four phases' set-ups
  // and workers, three variants each, in the base build.
  const size_t four_phase_cycle = base ? 3 * 10 : 0;
  // The common build's attacks of the group drone, pulse gunner, formation
  // dart, snap-aim, locked-burst (its three modes), locked-volley and
  // muzzle-burst enemies and the drone's hit, placed in the first
  // character's normal module.
  const size_t batch5_common_attacks = base ? 0 : &build == &kSelaNormalBuild ? 21 : 0;
  // The volley pod's init, the twin-gun hatch's three attacks, the
  // paired-shot enemy's shot and two attacks, the twin-fan and sweep-gun
  // enemies' mode-2 attacks and the two-phase enemy's mode-2 motion, at the
  // first character's normal addresses.
  const size_t pod_to_sweep_forms = base ? 0 : &build == &kSelaNormalBuild ? 10 : 0;
  // The common build's spread gunner volleys, twin-gun init, swivel bursts,
  // spiral gunship attacks and burst-fire shots, placed in the first character's normal module
  // (2 + 1 + 3 + 2 + 3), and the fourth character's five-shot mode-1 volley.
  const size_t common_unit_volleys = base                                ? 0
                                     : &build == &kSelaNormalBuild       ? 11
                                     : build.spread_gunner_volleys == SpreadGunnerVolleyVersion::kFourShots ? 1
                                                                         : 0;
  // The group-4 composite enemy's common attack tasks, placed in the first
  // character's normal module (the base build's were placed before), and
  // there the starters of its five gun and stream workers and the first
  // starter of each of its first two phase drivers.
  const size_t g4_common_attack_tasks = base ? 0 : &build == &kSelaNormalBuild ? 16 + 7 : 0;
  // The common forms' callees that the first character's normal module
  // places: 80 routines, and the score routine of its kill awards.
  const size_t common_form_callees = base ? 0 : &build == &kSelaNormalBuild ? 80 + 1 : 0;
  // The common build's beam pools (segment update, stop and draw, long beam
  // draw and hit, clip beam hit, the group drawer) and composite one's phase
  // starter; then the three pools' resets, the segment beam's hit and the
  // stage update sequence that steps the segment beams.
  const size_t common_beam_pools = base ? 0 : &build == &kSelaNormalBuild ? 8 + 5 : 0;
  // The common build's hatch turret, heading, broad-wing and trail-gun attacks,
  // placed in the first character's normal module.
  const size_t hatch_and_heading_attacks = base ? 0 : &build == &kSelaNormalBuild ? 16 : 0;
  // The tri-gun, snap-turret, ring-burst, quad-gun and brood-carrier
  // routines of the common build, placed in the first character's normal
  // library.
  const size_t common_batch4_5_forms = base ? 0 : &build == &kSelaNormalBuild ? 3 + 4 + 1 + 2 + 3 : 0;
  // The two-phase enemy's hit callback of the common build, placed in the
  // first character's normal module.
  const size_t two_phase_common_hit = base ? 0 : &build == &kSelaNormalBuild ? 1 : 0;
  // The broad-wing and trail-gun enemies' hit callbacks of the base build,
  // placed in the base library.
  const size_t base_wing_and_trail_gun_hits = base ? 2 : 0;
  // The kill effect's link to the player, placed in the first character's
  // normal library.
  const size_t kill_entry_link = base ? 0 : &build == &kSelaNormalBuild ? 1 : 0;
  // The module's game flow, placed where the base image has its mode state
  // machine.
  const size_t game_flow_machine = base ? 1 : 0;
  // The callback channel's levels, and composite enemy B's open and close
  // sequences of its element 4.
  const size_t channel_levels_and_element_sequences = base ? 3 : 0;
  // Routines placed later at their known addresses: the base library's
  // stage, sprite, sound, enemy, composite-task, part-motion and barrage-fire
  // routines and the articulated enemy's move and hover routines (4), and
  // the first character's normal module's own versions of enemy and
  // composite routines.
  // The sub-task starters that the attack programs and cycles name by the
  // places of the routines they are: the sixteen part orders, the aim,
  // centre-aim, sweep and support tasks and the main part's open and close
  // runs (2 each), the entry move and the two closing part drains, the
  // three burst-pattern tasks, ten volley tasks and ten stepping tasks, and
  // the move-and-fire cycle's two moves and two launchers, in the base
  // build.
  const size_t named_sub_task_starters = base ? 16 + 2 * 5 + 1 + 2 + 3 + 10 + 10 + 4 : 0;
  const size_t placed_later = base ? 61 + 4 : &build == &kSelaNormalBuild ? 22 : 0;
  // Placed names that now reach the routine they name: the broad-wing and
  // trail-gun enemies' three weapons each (class J's and L's) and composite
  // enemy B's sub-task starters (six part breaks, three piece breaks, five
  // openings, two spark drains, two sequences, the timed call list and the
  // body animation) in the base library, and the broad-wing enemy's mode-1
  // and mode-2 weapons in the first character's normal library; the two
  // enemies' inits, updates and draws (class J's and L's) in both, and the
  // trail-gun enemy's side-gun shot (class L's) and composite enemy A's eight
  // sub-task starters (the tinted picture B's creator, frame runs A and C,
  // four bursts and collapse) and G2A's seven unit-C sub-tasks (the mover
  // pair, the picture's creator, phase A's closing timeline and phase B's
  // four side part steps) in the base library.
  const size_t joined_names =
      base ? 3 + 3 + 6 + 3 + 5 + 2 + 2 + 1 + 1 + 6 + 1 + 8 + 7 : &build == &kSelaNormalBuild ? 2 + 6 : 0;
  // The base library's names of routines it registers under other names:
  // the request list and the requests' idle test of the page sequence, the
  // fade channel and the two priority controllers, the join and the host
  // channel's sound request; the game flow's play-start job (the frame
  // step's starter) and the attract flow's title job (the blinking notice)
  // and quit job (the menu step driver's start).
  const size_t placed_by_other_names = base ? 7 + 3 : 0;
  // The base library's routines now placed at the addresses of the names
  // that reach them: the barrage cycle's seven third-set fire routines and
  // its volley starter (the attack family's), the escort flyer's init, the
  // four-part unit's drift start and its two piece sprays, the three-phase
  // core's phase and defeat tasks, the gauged core's body draw, the paired
  // parts' burst and sweep starters, unit C's last phase task and its
  // close, the fade of the tinted picture A (composite enemy B's flash), the
  // body's hop bounce (the orbit's), the four-part unit's battle flash (the
  // second composite's fade) and the two-block core's main task (composite
  // unit 3A's entry sequence).
  const size_t joined_call_names = base ? 8 + 1 + 3 + 3 + 1 + 2 + 2 + 1 + 3 : 0;
  // Placed addresses that reach the routines built for their roles: in the
  // base library composite enemy G4's four routines (the part-slot unit's),
  // the three composites' openings, the hatch turret's init and three
  // weapons (class K's), the object removal, the stage's set-up and update
  // (the segment job's), the two sprite preparations, the blend and the
  // emission, object type 1a-10's two draw-task creators, the saved
  // ranking's receipt, the fading body draw, the three-phase core's opening
  // task, the class C init and the start of the first composite's colour
  // effect (the task that keeps its handle in the tinted figure's word)
  // placed by their roles (the core's other tasks,
  // the paired parts, the part ends and the orbiting unit's body task, which
  // is the gauged core's body draw, are counted with the joined call names);
  // in the first character's normal library the
  // hatch turret's init and mode-1 weapon, the distance test with a given
  // distance and 28 update, draw, release and hit routines of the classes'
  // inits.
  const size_t placed_by_role =
      base ? 4 + 3 + 4 + 1 + 2 + 4 + 2 + 1 + 1 + 1 + 1 + 1 : &build == &kSelaNormalBuild ? 3 + 28 : 0;
  // Routines placed by the addresses the descriptions give for them under
  // other names: the gauged core's creation and defeat routines (composite
  // enemy G5A's), the clock screen's step routine, the sound channel's
  // opener (the cue slots' engine set-up), the two-block core's task that
  // starts the element burst (composite unit 3A's destruction step) and the
  // scene managers' empty node end in the base library, and G2A's burst
  // spawn at a fixed point in the second character's libraries (the normal
  // style's derived).
  const bool second_character = &build == &kTamoRuzareraBuild || &build == &kTamoNormalBuild;
  const size_t placed_by_given_address = base ? 2 + 1 + 1 + 1 + 1 : second_character ? 1 : 0;
  // Routines placed in the base library by the addresses their callers hand
  // on, start or install them at: the segment's player reset, the sprite
  // release, the pooled sprite command, the two debug text line draws, the
  // sound tick and the attract state's reset; type 2's draw and idle tasks
  // and type 4's ring-element task, unit C's cycle sequencer and
  // satellite-wave worker, the paired-part unit's two phase ends and its
  // part launch, the 3B/3C wing, turret-shot and spiral workers and the
  // four-part unit's drift.
  const size_t placed_by_caller_address = base ? 7 + 3 + 2 + 3 + 3 + 1 : 0;
  // In the first character's normal library also the object target pick,
  // the wander move, the two cue tasks' frame workers, the memory copy and
  // fill, and 22 script, alternate-motion, update, draw, release and hit
  // routines that the classes' inits install.
  const size_t placed_common_slots = &build == &kSelaNormalBuild ? 1 + 1 + 2 + 2 + 22 : 0;
  const size_t expected =
      others + choice_screen + effect_pools + selection_screen + status_display + sprite_groups + two_bar_attacker +
      layer_types + scenery_sequence + ground_structures + neck_unit + drifters + guided_children + stage_loading +
      heavy_attacker + shot_units + segment_setters + player_iterators + player_score + high_scores + aimed_gun_shots +
      timed_shooter + trail_shooter + shot_fragments + stage_segments + attract_flow + spreading_shots +
      player_records + released_shots + hit_registry + play_step + flow_routines + result_screen + player_ship +
      event_tables + bullet_kinds + emitter_bullet_kinds + stage_unit_a + stage_change + ship_fire + stage_object_hubs +
      shooter_bullets + moving_bullets + stage_unit_b + type3_options + type0_options + type1_options + effect_manager +
      worker_main + stage_unit_c + score_items + score_item_kinds + bullet_manager + bullet_kind_routines +
      screen_effects + burst_unit + screen_sequences + screen_frame + block_cores + core_sub_tasks + part_slot_unit +
      unit_c + three_block_core + two_block_core + three_phase_core + part_objects + landers + core_children +
      composite_body + core_escorts + directed_fire + unit_utilities + gun_pod_escort + turret_crawlers +
      twin_gun_escorts + ground_turrets + launcher_drones + small_gunners + two_stage_hover + hopper_hatch + walker +
      enemy_41a + enemy_42a + enemy_42b_drones + enemy_41e + enemy_41f_41g + enemy_42de + gun_carrier_side_turret +
      walker_gunship + waypoint_emitter + ring_tower_scenery + cruiser_gunner + hoverer_hopper + giant_drone +
      turret_flank + batch7_families + cannon_tank + chain_hook + turrets_carrier + diagonal_carrier + pod_cannon +
      chain_hook_update + fixed_charger + twin_turret_fortress + attack_sub_tasks + part_layout_c + part_layouts_ab +
      chain_hook_init + composite_a + attack_sub_tasks_bc + debug_pages + composite_b + g2b + g2b_sub_tasks +
      g2a_frame + g2c_phases + g2a_sub_tasks + g2a_phase_tasks + composite_3a + g2c_sub_tasks_a + g2c_sweeps_spawns +
      g2c_volleys_objects + composite_d + composite_g4 + tiles_and_value_pages + group1a_gun_point_steps +
      g5a_and_g4_defeat + g5b_steps + group1a_and_g5a_steps + group1a_flank_and_salvo_steps +
      group1a_twin_and_spiral_steps + group1a_steps + g5b_sequences + boss_turret_waves + large_unit_wreck + quad_unit +
      boss_muzzle_volleys + boss_countdown_patterns + part_mounted_attacks + part_volley_tasks + segmented_unit +
      sway_attack_phases + burst_patterns + debug_menu_cycles + salvo_and_move_fire_cycles + attack_programs +
      composite_body_moves + variant_attack_tasks + unit_stage_cycles + barrage_cycle_routines +
      flank_and_sway_patterns + family_b_attack_cycles + paired_and_trio_patterns + trio_volley_swing_and_pod_cycles +
      driven_attack_starters + driven_family_starters + triad_attack_cycle + four_phase_cycle + batch5_common_attacks +
      pod_to_sweep_forms + common_unit_volleys + g4_common_attack_tasks + common_form_callees + common_beam_pools +
      hatch_and_heading_attacks + common_batch4_5_forms + two_phase_common_hit + base_wing_and_trail_gun_hits +
      kill_entry_link + game_flow_machine + channel_levels_and_element_sequences + placed_later +
      named_sub_task_starters + joined_names + placed_by_other_names + joined_call_names + placed_by_role +
      placed_by_given_address + placed_by_caller_address + placed_common_slots;
  ASSERT_EQ(pairs.size(), expected);
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      EXPECT_LT(pairs[i - 1].guest, pairs[i].guest);
    }
    EXPECT_EQ(pairs[i].guest % 4, 0u);
    EXPECT_GE(pairs[i].guest, build.code_base);
    // Registered: the runtime finds the host function at the address.
    EXPECT_EQ(xrt::runtime::ResolveIndirectFunction(static_cast<uint32_t>(pairs[i].guest)), pairs[i].host);
  }
  // The 59 stubs close the code range, 16 bytes apart, 48 bytes before its
  // end, each with the runtime's own export.
  const auto imports = xrt::kernel::ModuleImports();
  ASSERT_EQ(imports.size(), 59u);
  const size_t first = pairs.size() - imports.size();
  for (size_t k = 0; k < imports.size(); ++k) {
    SCOPED_TRACE(imports[k].service);
    EXPECT_EQ(pairs[first + k].guest, uint64_t{build.code_base} + build.code_size - 48 - 16 * (imports.size() - k));
    EXPECT_EQ(pairs[first + k].host, imports[k].function);
  }

  // The registration hands over exactly the table's pairs, in its order,
  // and the same ones again on a second load. Before the first pair and
  // after the last it does nothing: the loaded module's data keeps what it
  // holds and stays where it is, and nothing is logged.
  auto register_functions = reinterpret_cast<XrtModuleRegisterFunction>(library_->Symbol("XrtModule_Register"));
  ASSERT_NE(register_functions, nullptr);
  const uint32_t datum = SymbolAddress("ModuleTargetTexture");
  xrt::testkit::LogRecorder log;
  const auto untouched = [&] {
    EXPECT_EQ(SymbolAddress("ModuleTargetTexture"), datum);
    EXPECT_EQ(Peek<uint32_t>(datum), 0x5EED0001u);
    EXPECT_TRUE(log.lines().empty());
  };
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    Poke<uint32_t>(datum, 0x5EED0001);
    log.Clear();
    RecordingRegistry registry;
    registry.at_first = untouched;
    register_functions(&registry);
    untouched();
    ASSERT_EQ(registry.pairs.size(), pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(registry.pairs[i].guest, pairs[i].guest) << i;
      EXPECT_EQ(registry.pairs[i].host, pairs[i].host) << i;
    }
  }

  // The dispatcher is reachable at its symbol.
  const uint32_t out = Alloc(4);
  EXPECT_EQ(Command(6, out), 0u);
  EXPECT_EQ(code_space().Describe(Peek<uint32_t>(out)), "ModuleTargetTexture");
  EXPECT_EQ(Command(4), 0xFFFFFFFFu);
}

// No address file places the command dispatcher: with the game's own module
// image it stands where the image's export table puts ordinal 1, the
// procedure the main image's loader asks the module for, and the loader's
// commands reach it there.
TEST_P(EveryLibraryTest, PlacesTheDispatcherAtTheImagesFirstExport) {
  const BuildDescriptor& build = *GetParam();
  const std::map<std::string, uint32_t> placed = PlacedAddresses(build);
  EXPECT_EQ(placed.count("ModuleEntry"), 0u);
  // An instruction of the code range below the import stubs that the
  // library places nothing at.
  const uint32_t entry = build.code_base + build.code_size - 48 - 16 * 59 - 0x100;
  ASSERT_TRUE(std::none_of(placed.begin(), placed.end(), [&](const auto& p) { return p.second == entry; }));
  ExportEntryAt(build, entry);
  Load(build);

  uint32_t found = 0;
  ASSERT_EQ(manager_->XexGetProcedureAddress(module_->handle(), 1, &found), 0u);
  EXPECT_EQ(found, entry);
  EXPECT_EQ(SymbolAddress("ModuleEntry"), entry);
  EXPECT_EQ(code_space().Describe(entry), "ModuleEntry");
  const uint32_t out = Alloc(4);
  EXPECT_EQ(CallAt(entry, {8, out}), 0u);
  EXPECT_EQ(Peek<uint32_t>(out), SymbolAddress("ModuleStatusBytes"));
  EXPECT_EQ(CallAt(entry, {4}), 0xFFFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Libraries, EveryLibraryTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param->library); });

// The load counters A and B that units add to are the frame tallies' words
// 16 and 17 in every library, so a unit counting through the counter's name
// and one counting through the tallies reach the same word, and the frame's
// clearing of the tallies clears both.
TEST(FrameTallyPlacementTest, TheLoadCountersAreTheTalliesWords16And17InEveryLibrary) {
  for (const BuildDescriptor* build : kBuilds) {
    SCOPED_TRACE(build->library);
    const std::map<std::string, uint32_t> placed = PlacedAddresses(*build);
    const auto tallies = placed.find("FrameTallies");
    ASSERT_NE(tallies, placed.end());
    for (const auto& [name, word] : {std::pair{"ChainModeCounter", 16u}, std::pair{"ArrivalMarkerCounter", 17u}}) {
      const auto counter = placed.find(name);
      ASSERT_NE(counter, placed.end()) << name;
      EXPECT_EQ(counter->second, tallies->second + 4 * word) << name;
    }
  }
}

// Names that the descriptions give by address, under the symbols the module
// code reaches them by: the word at the symbol plus the offset lies at the
// address in that library, and a routine's address holds its routine. The
// first character's normal library's stage change tests one-shot event 35's
// key and armed word (entry 35 of the key table). The
// choice screen's countdown display word is the stage sequencer's counter
// word (+32), its finished flag the lead-in's third finished flag, and its
// pick flag a word of the game record (+308 in the first character's
// libraries, +304 in the others); where the screen runs, it joins the
// frame-callback list whose head is the event tables' list head.
TEST_F(LibraryTest, PlacesTheNamesTheDescriptionsGiveByAddress) {
  struct Row {
    const BuildDescriptor* build;
    const char* name;
    uint32_t offset, address;
  };
  const Row rows[] = {
      {&kSelaRuzareraBuild, "CompositeEnemyG5AInit", 0, 0x880B58C8},
      {&kSelaRuzareraBuild, "CompositeEnemyG5ADefeat", 0, 0x880B5540},
      {&kSelaRuzareraBuild, "SetSoundEngine", 0, 0x880A0080},
      {&kSelaRuzareraBuild, "LiveCoreWord", 0, 0x887CD1B8},
      {&kSelaRuzareraBuild, "RecordHeadDefaultFlags", 0, 0x88070DD4},
      {&kSelaRuzareraBuild, "RecordHeadDefaultValues", 0, 0x88070DDB},
      {&kTamoRuzareraBuild, "G2ASpawnBurstFixed", 0, 0x881F5A48},
      // Words that two descriptions of one step name, one symbol each.
      {&kSelaRuzareraBuild, "SequenceModeWord", 0, 0x88588C44},
      {&kSelaRuzareraBuild, "SequenceEndFlag", 0, 0x88588C74},
      {&kSelaRuzareraBuild, "PhaseBFlag", 0, 0x88588C70},
      {&kSelaRuzareraBuild, "PriorityEffectHandleB", 0, 0x8850B6CC},
      {&kSelaRuzareraBuild, "TwinChildFrameOffsets", 0, 0x882A3F18},
      {&kSelaRuzareraBuild, "TwinChildFrameOffsets", 48, 0x882A3F48},
      {&kSelaNormalBuild, "OneShotEnabled", 0, 0x889019E0},
      {&kSelaNormalBuild, "OneShotCount", 0, 0x889019D8},
      {&kSelaNormalBuild, "OneShotKeys", 8 * 35, 0x889003E0},
      {&kSelaNormalBuild, "OneShotKeys", 8 * 35 + 4, 0x889003E4},
      {&kSelaRuzareraBuild, "StageSequencerBlock", 32, 0x8850A258},
      {&kSelaRuzareraBuild, "LeadInDoneFlags", 8, 0x887CD194},
      {&kSelaRuzareraBuild, "PlayerBlock", 0, 0x884F67C8},
      {&kSelaRuzareraBuild, "PlayerBlock", 308, 0x884F68FC},
      {&kSelaNormalBuild, "StageSequencerBlock", 32, 0x8863E398},
      {&kSelaNormalBuild, "LeadInDoneFlags", 8, 0x889014CC},
      {&kSelaNormalBuild, "PlayerBlock", 0, 0x8861AD00},
      {&kSelaNormalBuild, "PlayerBlock", 308, 0x8861AE34},
      {&kTamoRuzareraBuild, "StageSequencerBlock", 32, 0x884EA220},
      {&kTamoRuzareraBuild, "LeadInDoneFlags", 8, 0x887AD158},
      {&kTamoRuzareraBuild, "PlayerBlock", 0, 0x884D67A0},
      {&kTamoRuzareraBuild, "PlayerBlock", 304, 0x884D68D0},
      {&kTamoRuzareraBuild, "EventListHead", 0, 0x88449DAC},
      {&kTamoNormalBuild, "StageSequencerBlock", 32, 0x884EA1C0},
      {&kTamoNormalBuild, "LeadInDoneFlags", 8, 0x887AD0F8},
      {&kTamoNormalBuild, "PlayerBlock", 0, 0x884D6740},
      {&kTamoNormalBuild, "PlayerBlock", 304, 0x884D6870},
      {&kTamoNormalBuild, "EventListHead", 0, 0x88449D4C},
      {&kAmbrelRuzareraBuild, "StageSequencerBlock", 32, 0x884DFEF8},
      {&kAmbrelRuzareraBuild, "LeadInDoneFlags", 8, 0x887A3010},
      {&kAmbrelRuzareraBuild, "PlayerBlock", 0, 0x884CC0F8},
      {&kAmbrelRuzareraBuild, "PlayerBlock", 304, 0x884CC228},
      {&kAmbrelNormalBuild, "StageSequencerBlock", 32, 0x884DFDF8},
      {&kAmbrelNormalBuild, "LeadInDoneFlags", 8, 0x887A2F10},
      {&kAmbrelNormalBuild, "PlayerBlock", 0, 0x884CBFF8},
      {&kAmbrelNormalBuild, "PlayerBlock", 304, 0x884CC128},
      {&kVostikRuzareraBuild, "StageSequencerBlock", 32, 0x884E8CC8},
      {&kVostikRuzareraBuild, "LeadInDoneFlags", 8, 0x887ABBE8},
      {&kVostikRuzareraBuild, "PlayerBlock", 0, 0x884D5280},
      {&kVostikRuzareraBuild, "PlayerBlock", 304, 0x884D53B0},
      {&kVostikRuzareraBuild, "EventListHead", 0, 0x88448888},
      {&kVostikNormalBuild, "StageSequencerBlock", 32, 0x884E8C68},
      {&kVostikNormalBuild, "LeadInDoneFlags", 8, 0x887ABB88},
      {&kVostikNormalBuild, "PlayerBlock", 0, 0x884D5220},
      {&kVostikNormalBuild, "PlayerBlock", 304, 0x884D5350},
      {&kVostikNormalBuild, "EventListHead", 0, 0x88448828},
  };
  for (const BuildDescriptor* build : kBuilds) {
    SCOPED_TRACE(build->library);
    Load(*build);
    for (const Row& row : rows) {
      if (row.build != build) continue;
      SCOPED_TRACE(row.name);
      EXPECT_EQ(SymbolAddress(row.name) + row.offset, row.address);
      if (row.address >= build->code_base && row.address < build->code_base + build->code_size) {
        EXPECT_NE(xrt::runtime::ResolveIndirectFunction(row.address), nullptr);
      }
    }
    Unload();
  }
}

// The task managers' routines stand at each library's own addresses: the
// base library's, and those the first character's normal style places;
// neither library has anything at the other's.
TEST_F(LibraryTest, PlacesTheTaskRoutinesAtTheLibrarysOwnAddresses) {
  struct Row {
    const char* routine;
    uint32_t base, normal;
  };
  const Row rows[] = {
      {"StartTask20", 0x880A6800, 0x88096B50},
      {"StartTask30", 0x880A6B28, 0x88096F10},
      {"InitMainTaskRecord", 0x880A6320, 0x88096540},
      {"KillTask30", 0x880A6A48, 0x88096D98},
      {"RunTasks", 0x880A5E68, 0},
      {"MarkTask30", 0x880A6918, 0},
      // The sprite assemblies' type-0 creators are draw task 1a-11's.
      {"StartAssembly0Base", 0x880B41F8, 0},
      {"StartAssembly0Overlay", 0x880B41A0, 0},
  };
  for (const BuildDescriptor* build : {&kSelaRuzareraBuild, &kSelaNormalBuild}) {
    SCOPED_TRACE(build->library);
    const bool base = build == &kSelaRuzareraBuild;
    Load(*build);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.routine);
      const uint32_t own = base ? row.base : row.normal;
      const uint32_t other = base ? row.normal : row.base;
      if (own != 0) {
        EXPECT_NE(xrt::runtime::ResolveIndirectFunction(own), nullptr);
        EXPECT_EQ(code_space().Describe(own), row.routine);
      }
      if (other != 0) {
        EXPECT_EQ(xrt::runtime::ResolveIndirectFunction(other), nullptr);
      }
    }
    Unload();
  }
}

// The pulse counter's step at each library's own address. The normal styles
// of the second to fourth characters take their routines from the abnormal
// style's address file: those after the pulse counter's step, which is 8
// bytes shorter there, lie 8 bytes lower.
struct PulseCounterRow {
  const BuildDescriptor* build;
  uint32_t address;
  const BuildDescriptor* derived_from;  // null: placed by its own file
};

const PulseCounterRow kPulseCounterRows[] = {
    {&kSelaRuzareraBuild, 0x880D00B8, nullptr},   {&kSelaNormalBuild, 0x880DE8E0, nullptr},
    {&kTamoRuzareraBuild, 0x880DEF90, nullptr},   {&kTamoNormalBuild, 0x880DEF90, &kTamoRuzareraBuild},
    {&kAmbrelRuzareraBuild, 0x880E1B70, nullptr}, {&kAmbrelNormalBuild, 0x880E1B70, &kAmbrelRuzareraBuild},
    {&kVostikRuzareraBuild, 0x880DE3E8, nullptr}, {&kVostikNormalBuild, 0x880DE3E8, &kVostikRuzareraBuild},
};

class PulseCounterPlacementTest : public LibraryTest, public ::testing::WithParamInterface<PulseCounterRow> {};

TEST_P(PulseCounterPlacementTest, PlacesThePulseCounterStepAndDerivesTheRoutinesAfterIt) {
  const PulseCounterRow& row = GetParam();
  Load(*row.build);
  EXPECT_EQ(code_space().Describe(row.address), "PulseCounterTask");
  EXPECT_NE(xrt::runtime::ResolveIndirectFunction(row.address), nullptr);
  if (!row.derived_from) return;
  const BuildDescriptor& sibling = *row.derived_from;
  for (const auto& [name, address] : PlacedAddresses(sibling)) {
    if (address < sibling.code_base || address >= sibling.code_base + sibling.code_size) continue;
    SCOPED_TRACE(name);
    const uint32_t derived = address > row.address ? address - 8 : address;
    EXPECT_EQ(code_space().Describe(derived), name);
    EXPECT_NE(xrt::runtime::ResolveIndirectFunction(derived), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, PulseCounterPlacementTest, ::testing::ValuesIn(kPulseCounterRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

// The selection screen's third-row sub-event starts at the controller
// event's set-up, at each second and fourth character's library's own
// address.
TEST_F(LibraryTest, PlacesTheSelectionSubEventAtEachLibrarysOwnAddress) {
  const struct {
    const BuildDescriptor* build;
    uint32_t address;
  } rows[] = {
      {&kTamoRuzareraBuild, 0x880E7328},
      {&kTamoNormalBuild, 0x880E7320},
      {&kVostikRuzareraBuild, 0x880E6758},
      {&kVostikNormalBuild, 0x880E6750},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.build->library);
    Load(*row.build);
    EXPECT_EQ(code_space().Describe(row.address), "InitControllerEventBlock");
    EXPECT_NE(xrt::runtime::ResolveIndirectFunction(row.address), nullptr);
    EXPECT_EQ(SymbolAddress("SelectionRowEvent"), row.address);
    Unload();
  }
}

// What command 2 and 3 call outside the module core, and a worker main
// routine that only hands frames over.
class StartedLibraryTest : public LibraryTest {
 protected:
  void Start() {
    for (const char* name : {"PlaySetUp", "RunInputStep", "InitModuleSound", "ModuleSoundTick", "ShutdownCueSlots",
                             "SetUpModuleRender", "ShutdownModuleRender", "RenderModuleFrame", "BuildDrawList",
                             "CloseArchive", "ReleaseSpritePools", "ReleaseTileLayers", "ReleaseSlotTexture"}) {
      Double(SymbolAddress(name));
    }
    Double(SymbolAddress("EstimateFrameSlowdown"), [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    const uint32_t hand_over = SymbolAddress("HandOverFrame");
    Double(SymbolAddress("ModuleWorkerMain"), [hand_over](PPCContext& c, uint8_t* base) {
      for (;;) {
        c.r3 = 1;
        xrt::runtime::ResolveIndirectFunction(hand_over)(c, base);
      }
    });
    const uint32_t out = Alloc(4);
    ASSERT_EQ(Command(8, out), 0u);
    status_bytes_ = Peek<uint32_t>(out);
    ASSERT_EQ(Command(2, 0), 0u);
  }
  void Stop() { EXPECT_EQ(Command(3), 0u); }

  uint32_t status_bytes_ = 0;
};

TEST_F(StartedLibraryTest, ALibraryLoadedAfterAnotherRunsUnderItsOwnDescriptor) {
  // The base build installs the frame-count query at start, into the word
  // +28 of the block command 8 reports (0x887CD600), and its installer
  // answers that word's address; the first character's normal style
  // installs none; the second character's base style installs it into its
  // own block's word +28.
  Load(kSelaRuzareraBuild);
  Start();
  EXPECT_EQ(status_bytes_, 0x887CD5E4u);
  EXPECT_EQ(Peek<uint32_t>(0x887CD600), 0x88145BE0u);
  EXPECT_EQ(CallAt(0x8809F770), 0x887CD600u);
  EXPECT_EQ(Peek<uint8_t>(status_bytes_), 1u);
  Stop();
  const uint32_t unplaced = SymbolAddress("ModuleTargetTexture");
  Unload();
  // Unloading takes the library's symbols out of the code space.
  EXPECT_EQ(code_space().Locate("ModuleTargetTexture"), std::nullopt);
  EXPECT_EQ(code_space().Describe(unplaced), "");

  Load(kSelaNormalBuild);
  Start();
  EXPECT_EQ(Peek<uint32_t>(status_bytes_ + 28), 0u);
  EXPECT_EQ(Peek<uint8_t>(status_bytes_), 1u);
  Stop();
  Unload();

  Load(kTamoRuzareraBuild);
  Start();
  EXPECT_EQ(status_bytes_, 0x887AD5A4u);
  EXPECT_EQ(Peek<uint32_t>(0x887AD5C0), SymbolAddress("EstimateFrameSlowdown"));
  Stop();
}

// The Direct3D thunks against this program's exports.
class HookThunkTest : public LibraryTest {
 protected:
  // Calls the thunk of `slot` (at its entry point `name`); the module's own
  // copy of the entry point and its memory-free routine record their calls.
  void CallThunk(const std::string& name) {
    own_copy_ = SymbolAddress("ModuleD3D::" + name);
    memory_free_ = SymbolAddress("XMemFree");
    Double(own_copy_);
    Double(memory_free_);
    doubles_.ClearCalls();
    CallAt(SymbolAddress(name), {0x1234});
  }
  uint32_t own_copy_ = 0;
  uint32_t memory_free_ = 0;
};

TEST_F(HookThunkTest, CallTheProgramsHooksWhenItHandsOutAFullTable) {
  SetProgramExports(ProgramExports{45, true});
  Load(kTamoRuzareraBuild);
  CallThunk("D3DDevice_Clear");
  ASSERT_EQ(HookCalls().size(), 1u);
  EXPECT_EQ(HookCalls()[0].slot, 2u);
  EXPECT_FALSE(HookCalls()[0].with_free);
  EXPECT_TRUE(doubles_.calls().empty());

  // The two slots that may free guest objects hand over the module's own
  // memory-free routine.
  for (auto [name, slot] : {std::pair{"D3DResource_Destroy", 19u}, {"D3DResource_Release", 21u}}) {
    SCOPED_TRACE(slot);
    SetProgramExports(ProgramExports{45, true});
    CallThunk(name);
    const auto hooks = HookCalls();
    ASSERT_EQ(hooks.size(), 2u);
    EXPECT_TRUE(hooks[0].with_free);
    EXPECT_EQ(hooks[1].slot, slot);
    ASSERT_EQ(doubles_.calls().size(), 1u);
    EXPECT_EQ(doubles_.calls()[0].address, memory_free_);
  }

  // The table is looked up once: a later change of the program's answer
  // changes nothing.
  SetProgramExports(ProgramExports{44, true});
  CallThunk("D3DDevice_SetTexture");
  ASSERT_EQ(HookCalls().size(), 1u);
  EXPECT_EQ(HookCalls()[0].slot, 14u);
}

TEST_F(HookThunkTest, RunTheModulesOwnCopyWithoutAUsableTable) {
  const std::pair<const char*, ProgramExports> cases[] = {
      {"44 slots", {44, true}}, {"46 slots", {46, true}}, {"no table", {45, false}}};
  for (const auto& [what, exports] : cases) {
    SCOPED_TRACE(what);
    SetProgramExports(exports);
    Load(kVostikNormalBuild);
    for (const char* name : {"D3DDevice_Clear", "D3DResource_Release", "XGRegisterVertexShader"}) {
      CallThunk(name);
      const std::vector<DoubleCall> calls = doubles_.calls();
      ASSERT_EQ(calls.size(), 1u) << name;
      EXPECT_EQ(calls[0].address, own_copy_);
      EXPECT_EQ(calls[0].r3, 0x1234u);
    }
    EXPECT_TRUE(HookCalls().empty());
    Unload();
  }
}

// The Direct3D library routines in this program, which hands out none of
// them: a call stops the guest thread with a report naming the routine.
TEST_F(LibraryTest, StopTheGuestThreadAtALibraryRoutineTheProgramDoesNotHandOut) {
  xrt::testkit::LogRecorder log;
  Load(kAmbrelNormalBuild);
  for (const char* name :
       {"D3DDevice_SetRenderState_ZEnable", "D3DDevice_SetSamplerState_MagFilter", "D3DDevice_SetBlendControl"}) {
    SCOPED_TRACE(name);
    const uint32_t address = SymbolAddress(name);
    log.Clear();
    std::optional<uint32_t> stopped_at;
    try {
      CallAt(address, {0x1234, 1, 2});
    } catch (const xrt::runtime::GuestThreadStop& stop) {
      stopped_at = stop.address;
    }
    EXPECT_EQ(stopped_at, address);
    EXPECT_TRUE(log.Contains(std::string("The program hands out no Direct3D library routine ") + name));
    EXPECT_TRUE(log.Contains("(" + std::string(name) + ") in image project from image module reached no host code"));
  }
}

}  // namespace
}  // namespace orvane::module
