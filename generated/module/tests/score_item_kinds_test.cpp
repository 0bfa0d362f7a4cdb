// Tests of the score item kinds: the set-ups and their seed steps, the
// homing items' and the falling items' frames, the value pop-up, the
// set-ups without room in the sprite list, and each library's version.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "generated/module/effects/score_items.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/effect_manager_fixture.h"

namespace orvane::module {
namespace {

// Runs the score item set-ups, their per-frame updates and the value pop-up on guest records, with
// the routines they call replaced by doubles. The doubles record each request and answer from
// fixture fields, so a test chooses the nearest player, the heading, the random numbers and
// whether lists are full. The usual path is NewItem to spawn and set up a record, direct edits to
// its fields, then Run for a single frame and checks on the record and the requested sprites. The
// suites with a parameter repeat parts of this for other builds, whose differences are kept in a
// table of rows.
constexpr uint32_t kSeed = 0x13572468;

// Unsigned arithmetic wraps at 32 bits, as the seed word does. The set-ups use the upper half of
// the result, so tests shift it right by 16 first.
uint32_t Step(uint32_t seed) { return seed * 1103515245u + 12345u; }

class ScoreItemKindsTest : public EffectManagerTest {
 protected:
  // The doubles capture this fixture and share its fields, so a changed field takes effect from
  // the next guest call.
  explicit ScoreItemKindsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EffectManagerTest(build) {
    SetWord(sym::RandomSeed, kSeed);
    // Takes the number of boxes and the group and returns the entry's address; 0 stands for a full
    // list.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& ctx, uint8_t*) {
      list_requests.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4)});
      if (no_list_room) {
        ctx.r3 = 0;
        return;
      }
      // The word at 28 links the entry to its box, and the set-ups must follow it to write the
      // extents.
      const uint32_t entry = Alloc(40), box = Alloc(100);
      Poke<uint32_t>(entry + 28, box);
      Poke<uint32_t>(box + 68, 0xBAD);  // a stale word the set-up clears
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      // The request is recorded even when the command is 0, so sprites counts what was asked for
      // and not what found room.
      const uint32_t command = no_sprites ? 0 : NewDrawCommand();
      sprites.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                         static_cast<uint32_t>(ctx.r6), command});
      ctx.r3 = command;
    });
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      random_requests.push_back(static_cast<uint32_t>(ctx.r3));
      // An empty queue answers 0, so tests that do not care about random numbers need not fill it.
      uint32_t value = 0;
      if (!randoms.empty()) {
        value = randoms.front();
        randoms.pop_front();
      }
      ctx.r3 = value;
    });
    // The search: `searched` players tested, the nearest at `nearest`.
    RegisterRoutine(ThisImage(), sym::RunCallbackSlotD, [this](PPCContext& ctx, uint8_t*) {
      searches.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4)});
      const EffectRecord r(static_cast<uint32_t>(ctx.r5));
      // With no player found the record is left alone, so a test can see the values the update put
      // there before searching.
      if (searched != 0) {
        r->nearest_distance = nearest;
        r.target_player() = nearest_player;
      }
      ctx.r3 = searched;
    });
    RegisterRoutine(ThisImage(), sym::AimItemAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) {
      aims.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)});
      ctx.r3 = aim;
    });
  }

  struct Sprite {
    uint32_t id;
    int32_t x, y;
    uint32_t layer;
    // Guest address of the draw command, kept so that the pattern and colour written after the
    // request can be read once the frame is over.
    uint32_t command;
  };
  struct ListRequest {
    uint32_t boxes, group;
  };
  struct Search {
    uint32_t block, pick;
  };
  struct Aim {
    uint32_t item;
    int32_t x, y;
  };

  EffectRecord R(uint32_t record) { return EffectRecord(record); }
  GameBlock ModuleBlock() { return GameBlock(Addr(sym::PlayerBlock)); }
  // A record spawned at (x, y) and set up by `init`.
  uint32_t NewItem(CodeSymbol init, uint32_t player = 0, int32_t x = 100 * kU, int32_t y = 100 * kU) {
    const uint32_t record = Spawn(x, y, 0, player);
    EXPECT_EQ(Call<uint32_t>(init, record), 1u);
    return record;
  }
  // Only the sprites are cleared. Searches, aims and random requests pile up over frames until a
  // test clears them. The result is 1 while the item lives and 0 once it is to be removed.
  uint32_t Run(CodeSymbol update, uint32_t record) {
    sprites.clear();
    return Call<uint32_t>(update, record);
  }
  // Valid only for a sprite that got a command; with no_sprites set the address is 0.
  uint32_t Header(const Sprite& s) { return Peek<uint32_t>(s.command); }
  uint32_t Colour(const Sprite& s) { return Peek<uint32_t>(s.command + 48); }
  // A running tally that is not reset between calls, so tests compare it with a value taken before
  // the frame.
  uint32_t BlendCount() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  uint32_t HitBox(uint32_t record) { return Peek<uint32_t>(R(record).sprite_entry() + 28); }

  std::vector<Sprite> sprites;
  std::vector<ListRequest> list_requests;
  std::vector<uint32_t> random_requests;
  std::deque<uint32_t> randoms;
  std::vector<Search> searches;
  std::vector<Aim> aims;
  // What the search double returns; 0 means that no player was accepted.
  uint32_t searched = 0;
  int32_t nearest = 0;
  int32_t nearest_player = 0;
  // The heading that the aiming double returns, in the steps SineAt takes.
  uint32_t aim = 0;
  bool no_list_room = false;
  bool no_sprites = false;
};

// ---- Set-ups ----------------------------------------------------------------

struct SetUpRow {
  const char* name;
  CodeSymbol init;
  // Whether the item is spawned for player 0. The rows for C and D differ from their loose
  // versions only in the hit routine.
  bool owned;
  int32_t value;
  int32_t extent;
  int32_t early;
  // Goes into both the reload value and the first countdown: 1 changes the picture every second
  // frame, 0 on every frame.
  int32_t anim_reload;
  CodeSymbol update;
  CodeSymbol hit;
};

const SetUpRow kSetUps[] = {
    {"A", sym::InitItemKindA, false, 500, 24, 80, 1, sym::UpdateItemKindA, sym::CollectItem},
    {"B", sym::InitItemKindB, false, 200, 16, 80, 1, sym::UpdateItemKindB, sym::CollectItem},
    {"C", sym::InitItemKindC, false, 10, 20, 48, 1, sym::UpdateItemKindC, sym::CollectItem},
    {"D", sym::InitItemKindD, false, 5, 10, 48, 0, sym::UpdateItemKindD, sym::CollectItem},
    {"C for a player", sym::InitItemKindC, true, 10, 20, 48, 1, sym::UpdateItemKindC, sym::CollectDrainItem},
    {"D for a player", sym::InitItemKindD, true, 5, 10, 48, 0, sym::UpdateItemKindD, sym::CollectDrainItem},
};

TEST_F(ScoreItemKindsTest, SetUpsGiveTheKindsValuesBoxAndUpdate) {
  for (const SetUpRow& row : kSetUps) {
    SCOPED_TRACE(row.name);
    // Each row expects exactly one request, so those of the row before must go.
    list_requests.clear();
    const uint32_t player = row.owned ? Player(0).address() : 0;
    const uint32_t record = NewItem(row.init, player);
    const EffectRecord r = R(record);
    EXPECT_EQ(r->value, row.value);
    EXPECT_EQ(r.early_countdown(), row.early);
    EXPECT_EQ(r->anim_reload, row.anim_reload);
    EXPECT_EQ(r->anim_countdown, row.anim_reload);
    EXPECT_EQ(r.routine(), Addr(row.update));

    ASSERT_EQ(list_requests.size(), 1u);
    EXPECT_EQ(list_requests[0].boxes, 1u);
    EXPECT_EQ(list_requests[0].group, 19u);
    const gp<HitEntry> entry(r.sprite_entry());
    ASSERT_TRUE(entry);
    // The entry holds the item's address as its context, which ties a hit on the box back to the
    // record.
    EXPECT_EQ(entry->context, record);
    EXPECT_EQ(entry->handler, Addr(row.hit));
    EXPECT_EQ(entry->enabled, 1u);
    const gp<HitShape> box(entry->first_shape);
    // All four extents are equal, so the box is a square around its position: 24 each way for kind
    // A gives a side of 48.
    EXPECT_EQ(box->params.extent_right, row.extent);
    EXPECT_EQ(box->params.extent_left, row.extent);
    EXPECT_EQ(box->params.extent_down, row.extent);
    EXPECT_EQ(box->params.extent_up, row.extent);
    // The box keeps an address inside the record instead of a copy, so it follows the item without
    // being updated.
    EXPECT_EQ(box->params.position, record + 68);
    // The list double leaves a stale value in the box, so 0 here shows that the set-up cleared it.
    EXPECT_EQ(box->params.recorded_box[0], 0u);
  }
}

TEST_F(ScoreItemKindsTest, FallingItemsDrainAndCatchByWhetherSpawnedForAPlayer) {
  const uint32_t loose = NewItem(sym::InitItemKindC);
  const uint32_t owned_c = NewItem(sym::InitItemKindC, Player(0).address());
  const uint32_t owned_d = NewItem(sym::InitItemKindD, Player(1).address());
  // Distances are 16.16 fixed point: 0xA80000 is 168.0 for a loose item and 0xF00000 is 240.0 for
  // one spawned for a player.
  EXPECT_EQ(R(loose).catch_distance(), 0xA80000);
  EXPECT_EQ(R(owned_c).catch_distance(), 0xF00000);
  EXPECT_EQ(R(owned_d).catch_distance(), 0xF00000);
  // Kind D gets half of kind C's amount, 15 against 30, in line with their values of 5 and 10.
  EXPECT_EQ(R(owned_c).pickup_mode(), 30);
  EXPECT_EQ(R(owned_d).pickup_mode(), 15);
  EXPECT_EQ(R(owned_c).alpha(), 80);
  EXPECT_EQ(R(owned_d).alpha(), 64);
}

// The seed after each inline step, and what each step's upper half gave.
TEST_F(ScoreItemKindsTest, SetUpsTakeTheirValuesFromTheSeedStepByStep) {
  // Host copies of the next three seeds. The seed word left after a set-up shows how many steps it
  // took, and a step added or removed would shift every later random value.
  const uint32_t s1 = Step(kSeed), s2 = Step(s1), s3 = Step(s2);

  const uint32_t a = NewItem(sym::InitItemKindA);
  EXPECT_EQ(WordAt(sym::RandomSeed), s2);
  // Kind A takes two steps: the first picks one of 16 frames, the second a tremble countdown from
  // 0 to 6.
  EXPECT_EQ(R(a)->anim_frame, static_cast<int32_t>(s1 >> 16 & 15));
  EXPECT_EQ(R(a)->jitter_countdown, static_cast<int32_t>((s2 >> 16) % 7));
  EXPECT_EQ(R(a)->jitter_reload, 7);

  SetWord(sym::RandomSeed, kSeed);
  const uint32_t b = NewItem(sym::InitItemKindB);
  // Kind B takes a single step, for its frame, and none for a tremble countdown.
  EXPECT_EQ(WordAt(sym::RandomSeed), s1);
  EXPECT_EQ(R(b)->anim_frame, static_cast<int32_t>(s1 >> 16 & 15));

  for (const CodeSymbol init : {sym::InitItemKindC, sym::InitItemKindD}) {
    SetWord(sym::RandomSeed, kSeed);
    const uint32_t c = NewItem(init);
    EXPECT_EQ(WordAt(sym::RandomSeed), s3);
    // The first step gives a speed of 3 to 33, the second a heading of 224 to 287 and the third a
    // frame from 0 to 15. Swapping the order would change all three.
    const int32_t speed = static_cast<int32_t>((s1 >> 16) % 31) + 3;
    const int32_t heading = static_cast<int32_t>((s2 >> 16) % 64) + 224;
    EXPECT_EQ(R(c)->speed, speed);
    EXPECT_EQ(R(c)->heading, heading);
    EXPECT_EQ(R(c)->anim_frame, static_cast<int32_t>((s3 >> 16) % 16));
    EXPECT_EQ(R(c)->vx, SineAt(heading) * speed);
    // The vertical part reads the same sine 128 steps further on, so heading 224 uses the sine at
    // 352.
    EXPECT_EQ(R(c)->vy, SineAt(heading + 128) * speed);
  }
}

// Without room in the sprite list an item has no entry: nothing is written
// through address 0, the rest of its set-up stands, and it lives on
// without ever being collectable.
TEST_F(ScoreItemKindsTest, AnItemWithoutAListEntryIsSetUpButNeverCollectable) {
  no_list_room = true;
  for (const SetUpRow& row : kSetUps) {
    SCOPED_TRACE(row.name);
    const uint32_t player = row.owned ? Player(0).address() : 0;
    const uint32_t record = NewItem(row.init, player);
    const EffectRecord r = R(record);
    EXPECT_EQ(r.sprite_entry(), 0u);
    EXPECT_EQ(r->value, row.value);
    EXPECT_EQ(r.routine(), Addr(row.update));
    // The update has to cope with entry address 0: the item still lives and asks for its sprites.
    EXPECT_EQ(Run(row.update, record), 1u);
    EXPECT_FALSE(sprites.empty());
  }
}

// ---- Homing items (kinds A and B) -------------------------------------------

struct HomingKind {
  const char* name;
  CodeSymbol init, update;
  // The nearer distance starts homing, the farther one trembling: 64.0 and 112.0 for kind A, 48.0
  // and 96.0 for kind B.
  int32_t homing, tremble;
  // The glow is one fixed sprite, while main is the first of the animated ones, to which the frame
  // number is added.
  uint32_t glow, main;
};
const HomingKind kHomingKinds[] = {
    {"A", sym::InitItemKindA, sym::UpdateItemKindA, 0x400000, 0x700000, 413, 827},
    {"B", sym::InitItemKindB, sym::UpdateItemKindB, 0x300000, 0x600000, 403, 875},
};

TEST_F(ScoreItemKindsTest, AHomingItemMarkedToFinishIsRemovedInEitherState) {
  for (const HomingKind& kind : kHomingKinds) {
    for (const int32_t state : {0, 1}) {
      SCOPED_TRACE(kind.name);
      const uint32_t record = NewItem(kind.init);
      R(record)->motion_state = state;
      // The mark is tested before anything else, so the frame neither moves, searches nor draws,
      // whether the item was drifting (0) or homing (1).
      R(record)->in_use = -1;
      const int32_t x = R(record)->x;
      EXPECT_EQ(Run(kind.update, record), 0u);
      EXPECT_TRUE(sprites.empty());
      EXPECT_TRUE(searches.empty());
      EXPECT_EQ(R(record)->x, x);
    }
  }
}

// Far from every player (or with none accepted) the item animates every
// second frame, does not tremble, and its frame wraps from 15 to 0.
TEST_F(ScoreItemKindsTest, AFarHomingItemAnimatesEverySecondFrame) {
  for (const HomingKind& kind : kHomingKinds) {
    SCOPED_TRACE(kind.name);
    const uint32_t record = NewItem(kind.init);
    R(record)->anim_frame = 15;
    // With a countdown of 0 a near item of kind A would tremble at once, so the zero offsets below
    // come from the distance alone.
    R(record)->jitter_countdown = 0;
    std::vector<uint32_t> drawn;
    for (int frame = 0; frame < 5; ++frame) {
      EXPECT_EQ(Run(kind.update, record), 1u);
      ASSERT_EQ(sprites.size(), 1u);
      drawn.push_back(sprites[0].id - kind.main);
      EXPECT_EQ(R(record)->jitter_x, 0);
      EXPECT_EQ(R(record)->anim_reload, 1);
    }
    // The countdown starts at 1: the first frame uses it up and still shows 15, the second wraps
    // to 0 and reloads 1, and from there each picture lasts two frames.
    EXPECT_EQ(drawn, (std::vector<uint32_t>{15, 0, 0, 1, 1}));
    EXPECT_TRUE(random_requests.empty());
    ASSERT_EQ(searches.size(), 5u);
    EXPECT_EQ(searches[0].block, stage_);
    EXPECT_EQ(searches[0].pick, Addr(sym::PickNearerPlayerA));
    // The update resets the distance to 320.0 and the target to -1 before it searches. The double
    // found nobody, so both values stand.
    EXPECT_EQ(R(record)->nearest_distance, 0x1400000);
    EXPECT_EQ(R(record).target_player(), -1);
    // Run does not clear the searches, so without this the second kind would count ten of them.
    searches.clear();
  }
}

struct ThresholdRow {
  int32_t beyond;  // added to the kind's homing distance
  int32_t state;
};

TEST_F(ScoreItemKindsTest, HomingStartsAtTheKindsDistance) {
  // The limit is inclusive: homing starts at the exact distance, and a single fixed-point unit
  // more, 1/65536, keeps the item drifting.
  const ThresholdRow rows[] = {{-1, 1}, {0, 1}, {1, 0}};
  for (const HomingKind& kind : kHomingKinds) {
    for (const ThresholdRow& row : rows) {
      SCOPED_TRACE(kind.name);
      SCOPED_TRACE(row.beyond);
      const uint32_t record = NewItem(kind.init);
      searched = 1;
      nearest = kind.homing + row.beyond;
      nearest_player = 1;
      Run(kind.update, record);
      EXPECT_EQ(R(record)->motion_state, row.state);
      // The countdown drops from 80 to 79 even on the frame that starts homing, because that frame
      // still began as a drifting one.
      EXPECT_EQ(R(record).early_countdown(), 79);
      if (row.state == 1) {
        EXPECT_EQ(R(record)->speed, 72);
        EXPECT_EQ(R(record).layer(), 140);
        // A reload of 0 makes the item animate on every frame while it homes.
        EXPECT_EQ(R(record)->anim_reload, 0);
        EXPECT_EQ(R(record).target_player(), 1);
      }
    }
  }
}

// Kind A trembles on the frames its countdown runs out, by -2.0 to 1.0;
// the other frames clear the offsets.
TEST_F(ScoreItemKindsTest, KindATremblesWhenItsCountdownRunsOut) {
  const uint32_t record = NewItem(sym::InitItemKindA);
  const EffectRecord r = R(record);
  r->jitter_countdown = 1;
  searched = 1;
  // Exactly kind A's tremble distance, which is inclusive, and well outside its homing distance of
  // 0x400000, so the item keeps drifting.
  nearest = 0x700000;
  // Each offset is a number from 0 to 3 less 2, so 0 gives -2.0 and 3 gives 1.0. The last two
  // numbers stay in the queue, as the third frame does not tremble.
  randoms = {0, 3, 1, 2};
  const int32_t view_x = 5 * kU, view_y = 7 * kU;
  ModuleBlock().view_x() = view_x;
  ModuleBlock().view_y() = view_y;

  Run(sym::UpdateItemKindA, record);  // countdown 1 to 0
  EXPECT_EQ(r->jitter_x, 0);
  EXPECT_EQ(r->anim_reload, 1);
  EXPECT_TRUE(random_requests.empty());
  Run(sym::UpdateItemKindA, record);  // runs out: reloaded from 7
  EXPECT_EQ(r->jitter_countdown, 7);
  EXPECT_EQ(r->jitter_x, -2 * kU);
  EXPECT_EQ(r->jitter_y, 1 * kU);
  EXPECT_EQ(r->anim_reload, 0);
  EXPECT_EQ(random_requests, (std::vector<uint32_t>{3, 3}));
  ASSERT_EQ(sprites.size(), 1u);
  // The sprite is displaced by the tremble relative to the record's position, and the view offset
  // is then taken off.
  EXPECT_EQ(sprites[0].x, r->x - 2 * kU - view_x);
  EXPECT_EQ(sprites[0].y, r->y + 1 * kU - view_y);
  Run(sym::UpdateItemKindA, record);
  EXPECT_EQ(r->jitter_x, 0);
  EXPECT_EQ(r->jitter_y, 0);
  EXPECT_EQ(r->jitter_countdown, 6);
}

TEST_F(ScoreItemKindsTest, KindBTremblesOnEveryNearFrame) {
  const uint32_t record = NewItem(sym::InitItemKindB);
  const EffectRecord r = R(record);
  searched = 1;
  nearest = 0x600000;
  // Kind B asks for 0 or 1 and takes 1 off, so its offsets are -1.0 or 0. It has no countdown and
  // draws two numbers on each near frame.
  randoms = {0, 1, 1, 0};
  Run(sym::UpdateItemKindB, record);
  EXPECT_EQ(r->jitter_x, -1 * kU);
  EXPECT_EQ(r->jitter_y, 0);
  Run(sym::UpdateItemKindB, record);
  EXPECT_EQ(r->jitter_x, 0);
  EXPECT_EQ(r->jitter_y, -1 * kU);
  EXPECT_EQ(r->anim_reload, 0);
  EXPECT_EQ(random_requests, (std::vector<uint32_t>{1, 1, 1, 1}));
  // Just beyond the tremble distance it is far again.
  nearest = 0x600001;
  Run(sym::UpdateItemKindB, record);
  EXPECT_EQ(r->jitter_x, 0);
  EXPECT_EQ(r->anim_reload, 1);
  // Still the four requests of the two near frames: a far frame draws no random numbers.
  EXPECT_EQ(random_requests.size(), 4u);
}

TEST_F(ScoreItemKindsTest, AHomingItemSteersAtItsTargetUntilThePlayerTurnsBusy) {
  for (const HomingKind& kind : kHomingKinds) {
    SCOPED_TRACE(kind.name);
    const uint32_t record = NewItem(kind.init);
    const EffectRecord r = R(record);
    r->motion_state = 1;
    r->speed = 72;
    r.target_player() = 1;
    r.early_countdown() = 5;
    aim = 40;
    aims.clear();
    const int32_t x = r->x, y = r->y;
    Run(kind.update, record);
    ASSERT_EQ(aims.size(), 1u);
    EXPECT_EQ(aims[0].item, record);
    EXPECT_EQ(aims[0].x, x);
    // The aim is taken from the position before the move. The heading, the velocity and the move
    // then follow within the same frame.
    EXPECT_EQ(aims[0].y, y);
    EXPECT_EQ(r->heading, 40);
    EXPECT_EQ(r->vx, SineAt(40) * 72);
    // 168 is the heading of 40 plus the 128 steps for the vertical part.
    EXPECT_EQ(r->vy, SineAt(168) * 72);
    EXPECT_EQ(r->x, x + SineAt(40) * 72);
    EXPECT_EQ(r->y, y + SineAt(168) * 72);
    // The early-pickup countdown holds while homing.
    EXPECT_EQ(r.early_countdown(), 5);
    EXPECT_TRUE(searches.empty());

    ModuleBlock().player(1).item_busy() = 1;
    Run(kind.update, record);
    // A busy target sends the item back to drifting with speed 0, and the aim count stays at 1
    // because this frame no longer steers.
    EXPECT_EQ(r->motion_state, 0);
    EXPECT_EQ(r->speed, 0);
    EXPECT_EQ(aims.size(), 1u);
    // Player 1 is shared by both kinds, so a word left set would stop the second kind from homing.
    ModuleBlock().player(1).item_busy() = 0;
  }
}

// The stage's layers shift the item and the pair it follows moves it, but
// not while the game is paused; it animates and draws either way.
TEST_F(ScoreItemKindsTest, AHomingItemFollowsTheStageExceptWhilePaused) {
  const uint32_t record = NewItem(sym::InitItemKindA);
  const EffectRecord r = R(record);
  // The index counts pairs of shifts: 2 selects item_shift(4) for x and item_shift(5) for y.
  r->shift_index = 2;
  Manager().item_shift(4) = 3 * kU;
  Manager().item_shift(5) = -2 * kU;
  const uint32_t pair = Words({static_cast<uint32_t>(10 * kU), static_cast<uint32_t>(20 * kU)});
  // The record receives the address of the pair, and its two words are added to the position on
  // each unpaused frame.
  Call(sym::SetEffectWord176, record, pair);
  const int32_t x = r->x, y = r->y;
  Run(sym::UpdateItemKindA, record);
  // The layer shift is subtracted and the pair added: x moves by -3 + 10 = 7 units and y by 2 + 20
  // = 22.
  EXPECT_EQ(r->x, x - 3 * kU + 10 * kU);
  EXPECT_EQ(r->y, y + 2 * kU + 20 * kU);

  SetWord(sym::ModulePauseWord, 1);
  const int32_t frame = r->anim_frame, countdown = r->anim_countdown;
  Run(sym::UpdateItemKindA, record);
  EXPECT_EQ(r->x, x + 7 * kU);
  EXPECT_EQ(r->y, y + 22 * kU);
  EXPECT_EQ(sprites.size(), 1u);
  // With a reload of 1 a single frame may change only the countdown and not the picture, so a
  // change in either one is accepted.
  EXPECT_TRUE(r->anim_frame != frame || r->anim_countdown != countdown);
}

struct HomingDrawRow {
  const char* name;
  int32_t state;
  int32_t early;
  bool glow;
  uint32_t main_colour, main_pattern;
};

TEST_F(ScoreItemKindsTest, AHomingItemGlowsWhileItCanBePickedUpEarly) {
  // The glow needs both homing and a running early countdown; a drifting item with the same
  // countdown gets the plain colours.
  const HomingDrawRow rows[] = {
      {"homing, early", 1, 3, true, 0x288028, 0x02137000},
      {"homing, late", 1, 0, false, 0x606060, 0x02136000},
      {"drifting, early", 0, 3, false, 0x606060, 0x02136000},
  };
  for (const HomingKind& kind : kHomingKinds) {
    for (const HomingDrawRow& row : rows) {
      SCOPED_TRACE(kind.name);
      SCOPED_TRACE(row.name);
      const uint32_t record = NewItem(kind.init);
      const EffectRecord r = R(record);
      r->motion_state = row.state;
      r.early_countdown() = row.early;
      r.target_player() = 0;
      r.layer() = 133;
      ModuleBlock().view_x() = 4 * kU;
      const uint32_t count = BlendCount();
      Run(kind.update, record);
      ASSERT_EQ(sprites.size(), row.glow ? 2u : 1u);
      // The main sprite is requested last, after the glow if there is one.
      const Sprite& main = sprites.back();
      EXPECT_EQ(main.id, kind.main + static_cast<uint32_t>(r->anim_frame.get()));
      EXPECT_EQ(main.x, r->x - 4 * kU);
      EXPECT_EQ(main.layer, 133u);
      EXPECT_EQ(Colour(main), row.main_colour);
      EXPECT_EQ(Header(main), row.main_pattern);
      if (row.glow) {
        EXPECT_EQ(sprites[0].id, kind.glow);
        // The view offset of 4.0 applies to the main sprite only; the glow is expected at the
        // item's own position.
        EXPECT_EQ(sprites[0].x, r->x);
        EXPECT_EQ(sprites[0].y, r->y);
        EXPECT_EQ(Colour(sprites[0]), 0x288028u);
        EXPECT_EQ(Header(sprites[0]), 0x02217000u);
      }
      EXPECT_EQ(BlendCount(), count + sprites.size());
    }
  }
  // Sprites the list had no room for are not counted.
  no_sprites = true;
  const uint32_t record = NewItem(sym::InitItemKindA);
  const uint32_t count = BlendCount();
  Run(sym::UpdateItemKindA, record);
  // A request answered with command 0 must not be written through or added to the tally.
  EXPECT_EQ(BlendCount(), count);
}

// ---- Falling items (kinds C and D) ------------------------------------------

struct FallingKind {
  const char* name;
  CodeSymbol init, update;
  int32_t cap;
  // The alpha from the set-up and the one that replaces it when the item catches a player.
  int32_t start_alpha, catch_alpha;
  uint32_t glow, main;
};
const FallingKind kFallingKinds[] = {
    {"C", sym::InitItemKindC, sym::UpdateItemKindC, 84, 80, 112, 413, 843},
    {"D", sym::InitItemKindD, sym::UpdateItemKindD, 88, 64, 80, 403, 859},
};

// The speed grows by 2 up to its cap; the pull of 3.0 and the velocity move
// it down; it moves sideways only below a speed of 48.
TEST_F(ScoreItemKindsTest, AFallingItemSpeedsUpToItsCapAndFalls) {
  struct Row {
    int32_t speed, next;
    bool sideways;
  };
  for (const FallingKind& kind : kFallingKinds) {
    // The tests use the speed after it has grown: 45 becomes 47 and still moves sideways, 46
    // becomes 48 and does not. One below the cap grows by 1 only, so kind C goes from 83 to 84 and
    // not to 85.
    const Row rows[] = {{10, 12, true},
                        {45, 47, true},
                        {46, 48, false},
                        {kind.cap - 2, kind.cap, false},
                        {kind.cap - 1, kind.cap, false},
                        {kind.cap, kind.cap, false}};
    for (const Row& row : rows) {
      SCOPED_TRACE(kind.name);
      SCOPED_TRACE(row.speed);
      const uint32_t record = NewItem(kind.init);
      const EffectRecord r = R(record);
      r->speed = row.speed;
      r->heading = 250;
      // Marker velocities, which show whether the frame computed new ones.
      r->vx = 0x1234;
      r->vy = 0x5678;
      const int32_t x = r->x, y = r->y;
      Run(kind.update, record);
      EXPECT_EQ(r->speed, row.next);
      // At the cap the velocity is no longer recomputed, so the stored one, here the marker, keeps
      // moving the item down.
      const bool recomputed = row.speed < kind.cap;
      const int32_t vx = recomputed ? SineAt(250) * row.next : 0x1234;
      const int32_t vy = recomputed ? SineAt(378) * row.next : 0x5678;
      EXPECT_EQ(r->vx, vx);
      EXPECT_EQ(r->vy, vy);
      // The pull of 3.0 is added to the position and not to the velocity, so it does not build up
      // from frame to frame.
      EXPECT_EQ(r->y, y + 3 * kU + vy);
      EXPECT_EQ(r->x, row.sideways ? x + vx : x);
      EXPECT_EQ(r.early_countdown(), 47);
    }
  }
}

TEST_F(ScoreItemKindsTest, AFallingItemLooksForAPlayerFastAndOnEveryEighthFrame) {
  struct Row {
    int32_t speed;
    uint32_t frame;
    bool searches;
  };
  // The speed grows before the test: 78 becomes 80, 79 becomes 81.
  const Row rows[] = {{78, 0, false}, {79, 0, true}, {84, 8, true}, {84, 1, false}, {84, 7, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.speed);
    SCOPED_TRACE(row.frame);
    const uint32_t record = NewItem(sym::InitItemKindC);
    R(record)->speed = row.speed;
    SetWord(sym::StageFrameCounter, row.frame);
    searches.clear();
    Run(sym::UpdateItemKindC, record);
    ASSERT_EQ(searches.size(), row.searches ? 1u : 0u);
    if (row.searches) {
      // Falling items choose with a different pick routine from the homing kinds, which use
      // PickNearerPlayerA.
      EXPECT_EQ(searches[0].pick, Addr(sym::PickNearerPlayerB));
    }
  }
}

TEST_F(ScoreItemKindsTest, AFallingItemCatchesAPlayerWithinItsCatchDistance) {
  for (const FallingKind& kind : kFallingKinds) {
    for (const int32_t beyond : {0, 1}) {
      SCOPED_TRACE(kind.name);
      SCOPED_TRACE(beyond);
      const uint32_t record = NewItem(kind.init);
      const EffectRecord r = R(record);
      r->speed = kind.cap;
      searched = 1;
      // 168.0 is a loose item's catch distance and still counts as within reach; one fixed-point
      // unit more does not.
      nearest = 0xA80000 + beyond;
      Run(kind.update, record);
      EXPECT_EQ(r->motion_state, beyond == 0 ? 1 : 0);
      // The alpha changes only when a player is caught. A search that finds one too far away
      // leaves the starting value.
      EXPECT_EQ(r.alpha(), beyond == 0 ? kind.catch_alpha : kind.start_alpha);
      if (beyond == 0) {
        EXPECT_EQ(r->anim_reload, 0);
      }
    }
  }
}

// A busy target lets the item go with a fresh launch; its velocity follows
// on the next falling frame.
TEST_F(ScoreItemKindsTest, AFallingItemHomesAndIsRelaunchedByABusyPlayer) {
  for (const FallingKind& kind : kFallingKinds) {
    SCOPED_TRACE(kind.name);
    const uint32_t record = NewItem(kind.init);
    const EffectRecord r = R(record);
    r->motion_state = 1;
    // One below the cap shows that homing speeds the item up as well, by 1 here because of the
    // cap.
    r->speed = kind.cap - 1;
    r.target_player() = 0;
    aim = 300;
    const int32_t x = r->x, y = r->y;
    Run(kind.update, record);
    EXPECT_EQ(r->speed, kind.cap);
    EXPECT_EQ(r->heading, 300);
    EXPECT_EQ(r->x, x + SineAt(300) * kind.cap);
    // While homing there is no pull of 3.0, and the item moves sideways at full speed, unlike a
    // falling one. 428 is the heading of 300 plus 128.
    EXPECT_EQ(r->y, y + SineAt(428) * kind.cap);

    ModuleBlock().player(0).item_busy() = 1;
    // The largest answers for each range: 30 + 3 gives speed 33 and 63 + 224 gives heading 287,
    // the same ranges the set-ups draw from.
    randoms = {30, 63};
    random_requests.clear();
    const int32_t vx = r->vx;
    Run(kind.update, record);
    EXPECT_EQ(random_requests, (std::vector<uint32_t>{30, 63}));
    EXPECT_EQ(r->motion_state, 0);
    EXPECT_EQ(r->speed, 33);
    EXPECT_EQ(r->heading, 287);
    EXPECT_EQ(r->vx, vx);
    ModuleBlock().player(0).item_busy() = 0;
    Run(kind.update, record);
    // The next falling frame first raises the speed from 33 to 35 and then computes the velocity
    // with it.
    EXPECT_EQ(r->vx, SineAt(287) * 35);
  }
}

struct FallingDrawRow {
  const char* name;
  bool owned;
  int32_t state, early;
  // The sprites in order (0 main, 1 glow), with their colour and pattern
  // (0 for an entry left unchanged).
  std::vector<uint32_t> order;
  std::vector<uint32_t> colours, patterns;
};

TEST_F(ScoreItemKindsTest, AFallingItemIsDrawnByWhoItIsForAndItsState) {
  // Alpha 0x1A5: its low byte goes into the pattern, all of it into the colour.
  constexpr uint32_t v = 0x1A5;
  // The overlapping shifts give 0x01A5A5A5 for a homing item and, with 4 added in the middle,
  // 0x01A5A9A5 for a falling one. An item for a player asks for its main sprite first and leaves
  // it unchanged; a loose one asks for the glow first.
  const std::vector<FallingDrawRow> rows = {
      {"for a player, homing", true, 1, 0, {0, 1}, {0, 0x101080}, {0, 0x0221C000}},
      {"for a player, falling", true, 0, 5, {0, 1}, {0, 0x101080}, {0, 0x02216000}},
      {"homing, early", false, 1, 5, {1, 0}, {0x288028, 0x288028}, {0x02217000, 0x0213A500}},
      {"homing, late", false, 1, 0, {0}, {v << 16 | v << 8 | v}, {0x0213A500}},
      {"falling", false, 0, 5, {0}, {v << 16 | (v + 4) << 8 | v}, {0x0213A500}},
  };
  for (const FallingKind& kind : kFallingKinds) {
    for (const FallingDrawRow& row : rows) {
      SCOPED_TRACE(kind.name);
      SCOPED_TRACE(row.name);
      const uint32_t record = NewItem(kind.init, row.owned ? Player(0).address() : 0);
      const EffectRecord r = R(record);
      r->motion_state = row.state;
      r->speed = 10;
      r.early_countdown() = row.early;
      r.alpha() = static_cast<int32_t>(v);
      r.target_player() = 0;
      const uint32_t count = BlendCount();
      Run(kind.update, record);
      ASSERT_EQ(sprites.size(), row.order.size());
      uint32_t counted = 0;
      for (size_t k = 0; k < sprites.size(); ++k) {
        SCOPED_TRACE(k);
        const uint32_t id = row.order[k] == 0 ? kind.main + static_cast<uint32_t>(r->anim_frame.get()) : kind.glow;
        EXPECT_EQ(sprites[k].id, id);
        EXPECT_EQ(sprites[k].x, r->x);
        EXPECT_EQ(sprites[k].y, r->y);
        EXPECT_EQ(Colour(sprites[k]), row.colours[k]);
        EXPECT_EQ(Header(sprites[k]), row.patterns[k]);
        // An unchanged entry is not tallied, so an item for a player adds 1 for its two sprites,
        // while a loose item with its glow adds 2.
        if (row.patterns[k] != 0) ++counted;
      }
      EXPECT_EQ(BlendCount(), count + counted);
    }
  }
}

// ---- The value pop-up -------------------------------------------------------

class ValuePopupTest : public ScoreItemKindsTest {
 protected:
  // An item of kind C spawned for player 0, its pop-up at (50.0, 60.0)
  // moving by (1.0, -2.0), showing `shown` of `target` at fade `fade`.
  uint32_t Popup(int32_t shown, int32_t target, int32_t fade = 200) {
    const uint32_t record = NewItem(sym::InitItemKindC, Player(0).address());
    const EffectRecord r = R(record);
    r.display_x() = 50 * kU;
    r.display_y() = 60 * kU;
    r.display_vx() = 1 * kU;
    r.display_vy() = -2 * kU;
    r.shown_number() = shown;
    r.target_number() = target;
    r.fade() = fade;
    r.corner_x() = 8 * kU;
    // The count carries over between pop-ups of a frame, so it is reset for the tests that check
    // the limit.
    Manager().popup_draw_count() = 0;
    // Draw does not clear the sprites as Run does, so they are dropped here before the pop-up is
    // drawn.
    sprites.clear();
    return record;
  }
  uint32_t Draw(uint32_t record) { return Call<uint32_t>(sym::DrawValuePopup, record); }
  // Goes up by one for a pop-up that is still on its way after its frame, not for one that ends.
  uint32_t Travelling() { return WordAt(sym::FrameTallies, 4); }
};

struct CountRow {
  int32_t shown, target, next;
};

TEST_F(ValuePopupTest, TheNumberCountsTowardItsTarget) {
  // In these rows a step is a third of the gap, rounded up: a gap of 100 adds 34, and gaps of 1
  // and 2 both add 1. A target below the number does not count down, so 7 stays 7.
  const CountRow rows[] = {{0, 100, 34}, {99, 100, 100}, {0, 1, 1}, {100, 100, 100}, {7, 3, 7}, {0, 2, 1}};
  for (const CountRow& row : rows) {
    SCOPED_TRACE(row.shown);
    SCOPED_TRACE(row.target);
    const uint32_t record = Popup(row.shown, row.target);
    Draw(record);
    EXPECT_EQ(R(record).shown_number(), row.next);
  }
}

struct DigitsRow {
  int32_t number;
  std::vector<uint32_t> ids;
  std::vector<int32_t> offsets;  // whole units right of the pop-up
};

TEST_F(ValuePopupTest, TheNumberIsDrawnAsDigitsWithoutLeadingZeros) {
  // Below 1000 a digit is sprite 1712 plus its value, 8 units apart; from 1000 on it is 1722 plus
  // its value, 12 apart. There are at most five places here, so 123456 starts with the single
  // sprite 1722 + 12 = 1734 and goes on with 3, 4, 5 and 6.
  const DigitsRow rows[] = {
      {7, {1719}, {10}},
      {30, {1715, 1712}, {10, 18}},
      {999, {1721, 1721, 1721}, {10, 18, 26}},
      {1000, {1723, 1722, 1722, 1722}, {11, 23, 35, 47}},
      {10203, {1723, 1722, 1724, 1722, 1725}, {11, 23, 35, 47, 59}},
      {123456, {1734, 1725, 1726, 1727, 1728}, {11, 23, 35, 47, 59}},
  };
  for (const DigitsRow& row : rows) {
    SCOPED_TRACE(row.number);
    const uint32_t record = Popup(row.number, row.number, 101);
    const uint32_t count = BlendCount();
    EXPECT_EQ(Draw(record), 1u);
    ASSERT_EQ(sprites.size(), row.ids.size() + 1);
    EXPECT_EQ(sprites[0].id, 1742u);
    EXPECT_EQ(sprites[0].x, 50 * kU);
    // The first sprite sits 3.0 above the digits, at 57.0 against 60.0.
    EXPECT_EQ(sprites[0].y, 57 * kU);
    for (size_t k = 0; k < sprites.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(sprites[k].layer, 154u);
      // The fade of 101 is 0x65 and appears as a byte of the pattern, while the colour uses 101 /
      // 2 + 32 = 82, which is 0x52, in its three low bytes.
      EXPECT_EQ(Header(sprites[k]), 0x02236500u);
      EXPECT_EQ(Colour(sprites[k]), 0x00525252u);  // 101 / 2 + 32
      if (k == 0) continue;
      EXPECT_EQ(sprites[k].id, row.ids[k - 1]);
      EXPECT_EQ(sprites[k].x, (50 + row.offsets[k - 1]) * kU);
      EXPECT_EQ(sprites[k].y, 60 * kU);
    }
    EXPECT_EQ(BlendCount(), count + sprites.size());
    // The move follows the drawing: the sprites stand at the old position and the record already
    // holds the next one.
    EXPECT_EQ(R(record).display_x(), 51 * kU);
    EXPECT_EQ(R(record).display_y(), 58 * kU);
    // The number has reached its target, so the fade drops by 16, from 101 to 85.
    EXPECT_EQ(R(record).fade(), 85);
  }
}

TEST_F(ValuePopupTest, APopupWithNothingToShowEndsAtOnce) {
  const uint32_t record = Popup(0, 0);
  EXPECT_EQ(Draw(record), 0u);
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(R(record).fade(), 200);
  // Even a pop-up that ends at once makes its move and is counted for the frame, although its fade
  // is untouched.
  EXPECT_EQ(R(record).display_x(), 51 * kU);
  EXPECT_EQ(Manager().popup_draw_count(), 1);
}

TEST_F(ValuePopupTest, AFadedPopupOnlyCounts) {
  const uint32_t record = Popup(10, 20, 0);
  EXPECT_EQ(Draw(record), 1u);
  EXPECT_TRUE(sprites.empty());
  // With the fade at 0 the number stands still too; what goes up is the frame's count of pop-ups.
  // The result stays 1, so the item itself lives on.
  EXPECT_EQ(R(record).shown_number(), 10);
  EXPECT_EQ(Manager().popup_draw_count(), 1);
}

// From the 450th pop-up of a frame on, the number still counts and fades,
// but nothing is drawn and the pop-up does not move.
TEST_F(ValuePopupTest, PopupsBeyondTheFramesLimitCountAndFadeWithoutDrawing) {
  for (const int32_t before : {448, 449}) {
    SCOPED_TRACE(before);
    const uint32_t record = Popup(50, 50);
    Manager().popup_draw_count() = before;
    Draw(record);
    // The pop-up counts itself before the limit is tested: 448 becomes 449 and is drawn, 449
    // becomes 450 and is not.
    const bool drawn = before + 1 < 450;
    EXPECT_EQ(sprites.empty(), !drawn);
    EXPECT_EQ(R(record).display_x(), drawn ? 51 * kU : 50 * kU);
    EXPECT_EQ(R(record).fade(), 184);
    EXPECT_EQ(Manager().popup_draw_count(), before + 1);
  }
}

struct EndRow {
  const char* name;
  int32_t shown, target, fade;
  int32_t item_x;  // whole units; the corner is at (8.0, 280.0), the item at y 280.0
  uint32_t result;
  int32_t fade_after;
  uint32_t travelling;
};

TEST_F(ValuePopupTest, APopupEndsAsItsFadeRunsOutOrTheItemNearsItsCorner) {
  // A finished number fades by 16 a frame and ends at 0 or below, with the stored fade held at 0:
  // 10 - 16 gives 0. A number still counting keeps its fade but ends within 32.0 of the corner: x
  // 40 is 32 away and ends, x 41 is 33 away and goes on.
  const EndRow rows[] = {
      {"fades out", 50, 50, 16, 100, 0, 0, 0},         {"fades below zero", 50, 50, 10, 100, 0, 0, 0},
      {"still fading, far", 50, 50, 17, 100, 1, 1, 1}, {"counting, far", 10, 50, 200, 41, 1, 200, 1},
      {"counting, at 32.0", 10, 50, 200, 40, 0, 0, 0}, {"counting, near", 10, 50, 200, 8, 0, 0, 0},
  };
  for (const EndRow& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t record = Popup(row.shown, row.target, row.fade);
    R(record)->x = row.item_x * kU;
    R(record)->y = 280 * kU;
    const uint32_t travelling = Travelling();
    EXPECT_EQ(Draw(record), row.result);
    EXPECT_EQ(R(record).fade(), row.fade_after);
    EXPECT_EQ(Travelling(), travelling + row.travelling);
  }
}

TEST_F(ValuePopupTest, AnItemSpawnedForAPlayerRunsItsPopupEachFrame) {
  for (const FallingKind& kind : kFallingKinds) {
    SCOPED_TRACE(kind.name);
    const uint32_t owned = NewItem(kind.init, Player(0).address());
    const uint32_t loose = NewItem(kind.init);
    Manager().popup_draw_count() = 0;
    Run(kind.update, owned);
    Run(kind.update, loose);
    // Both items ran a frame but only the one for a player runs a pop-up, so the count is 1 and
    // not 2.
    EXPECT_EQ(Manager().popup_draw_count(), 1);
  }
}

// ---- Each library's version -------------------------------------------------

struct KindsLibraryRow {
  const BuildDescriptor* build;
  bool homing_set_ups, homing_updates, falling_set_ups, falling_updates, popup;
  // The homing set-up leaves the early countdown as it found it instead of writing 80.
  bool keeps_early_countdown;
  bool second_countdown;
  // The catch distance is a constant of 144.0 in the update, so the record's own distance is not
  // what decides.
  bool fixed_catch;
  int32_t drain_c, drain_d;  // of an item spawned for a player
};

// The static table is built once and keeps its address, so the reference to it stays valid. Rows
// are found by descriptor, so a new build needs a row of its own.
const std::vector<KindsLibraryRow>& KindsLibraryRows() {
  static const std::vector<KindsLibraryRow> rows = {
      {&kSelaRuzareraBuild, true, true, true, true, true, false, false, false, 30, 15},
      {&kSelaNormalBuild, true, true, true, true, true, false, true, false, 15, 8},
      {&kTamoRuzareraBuild, true, true, true, true, true, false, false, false, 30, 15},
      {&kTamoNormalBuild, true, true, true, true, true, false, false, false, 30, 15},
      {&kAmbrelRuzareraBuild, true, true, true, true, true, false, true, false, 30, 15},
      {&kAmbrelNormalBuild, true, true, true, true, true, false, true, false, 30, 15},
      {&kVostikRuzareraBuild, true, true, true, true, true, true, false, true, 16, 8},
      {&kVostikNormalBuild, true, true, true, true, true, true, false, true, 16, 8},
  };
  return rows;
}

class ScoreItemLibraryTest : public ScoreItemKindsTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ScoreItemLibraryTest() : ScoreItemKindsTest(*GetParam()) {}
  const KindsLibraryRow& Row() { return LibraryRow(KindsLibraryRows(), GetParam()); }
  bool Registered(CodeSymbol symbol) { return ThisImage().RoutineOf(symbol) != nullptr; }
};

TEST_P(ScoreItemLibraryTest, RegistersItsOwnVersionsOrNothing) {
  // Each flag is compared in both directions, so a routine registered where the row says false
  // fails as well.
  const KindsLibraryRow& row = Row();
  EXPECT_EQ(Registered(sym::InitItemKindA), row.homing_set_ups);
  EXPECT_EQ(Registered(sym::InitItemKindB), row.homing_set_ups);
  EXPECT_EQ(Registered(sym::UpdateItemKindA), row.homing_updates);
  EXPECT_EQ(Registered(sym::UpdateItemKindB), row.homing_updates);
  EXPECT_EQ(Registered(sym::InitItemKindC), row.falling_set_ups);
  EXPECT_EQ(Registered(sym::InitItemKindD), row.falling_set_ups);
  EXPECT_EQ(Registered(sym::UpdateItemKindC), row.falling_updates);
  EXPECT_EQ(Registered(sym::UpdateItemKindD), row.falling_updates);
  EXPECT_EQ(Registered(sym::DrawValuePopup), row.popup);
}

TEST_P(ScoreItemLibraryTest, HomingItemsSetUpInTheLibrarysRecord) {
  if (!Row().homing_set_ups) return;
  const uint32_t record = Spawn();
  // 33 is written between the spawn and the set-up, which NewItem would not allow. It differs from
  // 80, so a kept value can be told from a written one.
  R(record).early_countdown() = 33;
  Call(sym::InitItemKindA, record);
  EXPECT_EQ(R(record).early_countdown(), Row().keeps_early_countdown ? 33 : 80);
  EXPECT_EQ(R(record).routine(), Addr(sym::UpdateItemKindA));
  EXPECT_EQ(gp<HitEntry>(R(record).sprite_entry())->context, record);
  EXPECT_EQ(Peek<uint32_t>(HitBox(record) + 60), record + 68);
}

// The target player's busy word and the view offsets, wherever the
// library keeps them, and the homing layer.
TEST_P(ScoreItemLibraryTest, HomingItemsReadTheLibrarysPlayerWords) {
  if (!Row().homing_updates) return;
  const uint32_t record = Spawn();
  Call(sym::InitItemKindB, record);
  searched = 1;
  // Exactly kind B's homing distance, so the first frame already homes and the second can show the
  // effect of the busy word.
  nearest = 0x300000;
  nearest_player = 1;
  // The offsets are written at the raw address from the descriptor, so the test checks the
  // library's layout and not the accessor.
  Poke<int32_t>(Addr(sym::PlayerBlock) + GetParam()->view_offsets, 4 * kU);
  Poke<int32_t>(Addr(sym::PlayerBlock) + GetParam()->view_offsets + 4, 6 * kU);
  Run(sym::UpdateItemKindB, record);
  // Libraries with the second countdown put a homing item on layer 125, the others on 140.
  EXPECT_EQ(R(record).layer(), Row().second_countdown ? 125 : 140);
  ASSERT_FALSE(sprites.empty());
  EXPECT_EQ(sprites.back().x, R(record)->x - 4 * kU);
  EXPECT_EQ(sprites.back().y, R(record)->y - 6 * kU);
  const uint32_t player = ModuleBlock().player(1).address();
  Poke<uint32_t>(player + GetParam()->player_busy_word, 1);
  Run(sym::UpdateItemKindB, record);
  EXPECT_EQ(R(record)->motion_state, 0);
}

TEST_P(ScoreItemLibraryTest, FallingItemsCatchAtTheLibrarysDistance) {
  if (!Row().falling_updates || !Row().falling_set_ups) return;
  const uint32_t owned = NewItem(sym::InitItemKindC, Player(0).address());
  EXPECT_EQ(R(owned).pickup_mode(), Row().drain_c);
  const uint32_t owned_d = NewItem(sym::InitItemKindD, Player(0).address());
  EXPECT_EQ(R(owned_d).pickup_mode(), Row().drain_d);

  // A loose item set up by hand where the library's set-up is its own.
  for (const int32_t beyond : {0, 1}) {
    SCOPED_TRACE(beyond);
    const uint32_t record = NewItem(sym::InitItemKindC);
    // Speed 84 is kind C's cap and above the 80 that the search requires.
    R(record)->speed = 84;
    // The launched items' start gives a loose item a distance by mode.
    if (!Row().fixed_catch) R(record).catch_distance() = 0xA80000;
    searched = 1;
    // The limit tested is 144.0 for the libraries with a fixed distance and 168.0 for the others,
    // both inclusive.
    nearest = (Row().fixed_catch ? 0x900000 : 0xA80000) + beyond;
    Run(sym::UpdateItemKindC, record);
    EXPECT_EQ(R(record)->motion_state, beyond == 0 ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, ScoreItemLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- The second countdown ---------------------------------------------------

// The libraries with the second countdown: the third character's modules
// and the first character's normal module, which widens the catch distance
// to 120.0 instead of 200.0 and gives both falling kinds alpha 144 on
// catching a player.
class SecondCountdownTest : public ScoreItemKindsTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SecondCountdownTest() : ScoreItemKindsTest(*GetParam()) {}
  bool SelaNormal() const { return GetParam() == &kSelaNormalBuild; }
  // A falling item as the library's own set-up leaves it.
  uint32_t FallingItem(CodeSymbol update, int32_t second) {
    // The record is only spawned, not set up, so each field a falling frame depends on is written
    // by hand.
    const uint32_t record = Spawn();
    const EffectRecord r = R(record);
    r.routine() = Addr(update);
    r->speed = 10;
    r.alpha() = 80;
    r.catch_distance() = 0xA80000;
    r.early_countdown() = 5;
    r.second_countdown() = second;
    return record;
  }
};

struct HomingColourRow {
  const char* name;
  int32_t second, variant;
  uint32_t glow, main;
};

TEST_P(SecondCountdownTest, HomingItemsColourByTheSecondCountdown) {
  // Once the second countdown is out, both sprites share one colour even with the variant set;
  // while it runs, the variant chooses between two pairs. The early countdown is still 80 from the
  // set-up, so the glow is drawn in all three rows.
  const HomingColourRow rows[] = {
      {"second countdown out", 0, 1, 0x088008, 0x088008},
      {"running, variant", 3, 1, 0xF00000, 0x808080},
      {"running, no variant", 3, 0, 0x282880, 0x2040C0},
  };
  for (const HomingColourRow& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t record = NewItem(sym::InitItemKindA);
    const EffectRecord r = R(record);
    r->motion_state = 1;
    r.target_player() = 0;
    r.second_countdown() = row.second;
    r.colour_variant() = row.variant;
    Run(sym::UpdateItemKindA, record);
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(Colour(sprites[0]), row.glow);
    EXPECT_EQ(Colour(sprites[1]), row.main);
    EXPECT_EQ(Header(sprites[0]), 0x02217000u);
    EXPECT_EQ(Header(sprites[1]), 0x02137000u);
    // The second countdown holds its value while the item homes, as the early one does.
    EXPECT_EQ(r.second_countdown(), row.second);
  }
}

TEST_P(SecondCountdownTest, TheSecondCountdownRunsWhileAHomingItemDrifts) {
  const uint32_t record = NewItem(sym::InitItemKindB);
  R(record).second_countdown() = 2;
  Run(sym::UpdateItemKindB, record);
  Run(sym::UpdateItemKindB, record);
  Run(sym::UpdateItemKindB, record);
  // Three frames bring 2 down to 1, 0 and 0: it stops at 0 instead of going negative, while the
  // early countdown goes on from 80 to 77.
  EXPECT_EQ(R(record).second_countdown(), 0);
  EXPECT_EQ(R(record).early_countdown(), 77);
}

// As the second countdown reaches 0 the falling item catches from further.
TEST_P(SecondCountdownTest, TheSecondCountdownWidensTheCatchDistance) {
  const uint32_t record = FallingItem(sym::UpdateItemKindC, 2);
  Run(sym::UpdateItemKindC, record);
  EXPECT_EQ(R(record).second_countdown(), 1);
  EXPECT_EQ(R(record).catch_distance(), 0xA80000);
  // A marker distance shows the exact frame of the change: it is replaced as the countdown goes
  // from 1 to 0, and set again below it survives, because a countdown already at 0 does not write.
  R(record).catch_distance() = 0x123;
  Run(sym::UpdateItemKindC, record);
  EXPECT_EQ(R(record).second_countdown(), 0);
  EXPECT_EQ(R(record).catch_distance(), SelaNormal() ? 0x780000 : 0xC80000);
  R(record).catch_distance() = 0x123;
  Run(sym::UpdateItemKindC, record);
  EXPECT_EQ(R(record).catch_distance(), 0x123);
}

struct SecondDrawRow {
  const char* name;
  int32_t state, early, second;
  std::vector<uint32_t> colours, patterns;  // main first; 0: unchanged
};

TEST_P(SecondCountdownTest, FallingItemsShowTheirGlowOnlyWhileEarly) {
  // A homing item that is still early leaves its main sprite unchanged and adds the glow, coloured
  // by the second countdown. A late one has no glow and puts its alpha of 0x50 into both words of
  // the main sprite. A falling one is drawn unchanged.
  const std::vector<SecondDrawRow> rows = {
      {"homing, early, running", 1, 5, 9, {0, 0xF00000}, {0, 0x0221F000}},
      {"homing, early, out", 1, 5, 0, {0, 0x088008}, {0, 0x02217000}},
      {"homing, late", 1, 0, 9, {0x505050}, {0x02135000}},
      {"falling", 0, 5, 9, {0}, {0}},
  };
  for (const CodeSymbol update : {sym::UpdateItemKindC, sym::UpdateItemKindD}) {
    for (const SecondDrawRow& row : rows) {
      SCOPED_TRACE(row.name);
      const uint32_t record = FallingItem(update, row.second);
      R(record)->motion_state = row.state;
      R(record).early_countdown() = row.early;
      R(record).alpha() = 0x50;
      R(record).target_player() = 0;
      const uint32_t count = BlendCount();
      Run(update, record);
      ASSERT_EQ(sprites.size(), row.colours.size());
      uint32_t counted = 0;
      for (size_t k = 0; k < sprites.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Colour(sprites[k]), row.colours[k]);
        EXPECT_EQ(Header(sprites[k]), row.patterns[k]);
        // Only the sprites whose pattern was written are tallied, so the plain falling item adds
        // nothing.
        if (row.patterns[k] != 0) ++counted;
      }
      EXPECT_EQ(BlendCount(), count + counted);
    }
  }
}

// Catching a player: the kind's own alpha level, or 144 for both kinds in
// the first character's normal module.
TEST_P(SecondCountdownTest, ACaughtFallingItemTakesTheLibrarysAlpha) {
  for (const auto& [update, own_alpha] : {std::pair{sym::UpdateItemKindC, 112}, std::pair{sym::UpdateItemKindD, 80}}) {
    const uint32_t record = FallingItem(update, 0);
    // At 84 kind C stays at its cap and kind D goes on to 86, so both are above 80 and search. The
    // player at 16.0 is well inside the catch distance of 168.0.
    R(record)->speed = 84;
    searched = 1;
    nearest = 0x100000;
    Run(update, record);
    EXPECT_EQ(R(record)->motion_state, 1);
    EXPECT_EQ(R(record).alpha(), SelaNormal() ? 144 : own_alpha);
  }
}

// The two builds cover both outcomes: kSelaNormalBuild widens to 120.0 and uses alpha 144,
// kAmbrelRuzareraBuild widens to 200.0 and keeps each kind's own alpha.
INSTANTIATE_TEST_SUITE_P(Libraries, SecondCountdownTest, ::testing::Values(&kAmbrelRuzareraBuild, &kSelaNormalBuild),
                         BuildName);

}  // namespace
}  // namespace orvane::module
