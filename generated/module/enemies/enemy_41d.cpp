// The side turret Enemy41D: a large ground turret that rides its scroll
// layer. It arrives closed and unharmed; after 64 frames above 280 pixels it
// opens with a flash of brightness, sends objects of type 108 in from the
// screen edges and fires rings of bullets by the game mode it started in.
// Once destroyed it cancels the enemy bullets, bursts in small explosions
// down its body and ends in a large blast. It publishes its position, its
// destruction, its exit and its firing pulse in the side record of its side.
//
// Index:
//   [records]  the work area, the side records, the blast tables
//   [set-up]   the init by game mode
//   [drawing]  the glow, the body and the base
//   [hits]     the fatal hit and the bullet cancel
//   [update]   exit countdown, death sequence, scroll, sight, opening, edge spawns
//   [firing]   the rings of the three modes and the side pulse

#include "generated/module/enemies/enemy_41d.h"

#include <algorithm>
#include <cstdint>

#include "generated/module/bullets/cancel_request.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace enemy41d {

// ---- [records] -------------------------------------------------------------

gp<Enemy41DWork> WorkOf(gp<ObjectRecord> object) { return gp<Enemy41DWork>(object->work_address); }
gp<HitEntry> EntryOf(const Enemy41DWork& w) { return gp<HitEntry>(w.entry); }

// A row of the small-explosion and final-blast tables.
struct BlastRecord {
  be<uint32_t> kind;   // handed to the debris spawner
  be<uint32_t> flags;  // for the piece's flags word (low 16 bits)
  be<int32_t> dx, dy;  // offsets, 16.16
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> delay_base;  // the piece's start delay (final blast only)
  uint8_t unused_28[8];
  be<uint32_t> mirror;  // for the piece's mirror word
};
XRT_CHECK_OFFSET(BlastRecord, delay_base, 24);
XRT_CHECK_OFFSET(BlastRecord, mirror, 36);
XRT_CHECK_SIZE(BlastRecord, 40);
inline constexpr uint32_t kSmallBlastRows = 4, kFinalBlastRows = 5;

const BlastRecord& BlastRow(const GuestContext& c, DataSymbol table, uint32_t i) {
  return *gp<BlastRecord>(c.Address(table) + i * static_cast<uint32_t>(sizeof(BlastRecord)));
}

constexpr UnitBox kBox{48, 48, 32, 26};
constexpr uint32_t kBoxHitWord = 0;
constexpr int32_t kBoxDy = 64 * kUnit;
constexpr int32_t kDepth = 50;
constexpr int32_t kClosedTime = 64;

uint32_t Level(const GuestContext& c) { return Word(c, sym::DifficultyLevel).get(); }
int32_t Random(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

// ---- [set-up] --------------------------------------------------------------

// The turret's strength and rings by the game mode at its start.
struct ModeSetUp {
  int32_t hit_points;
  int32_t first_ring, volley_period, rings;
  int32_t shot_speed;
  bool random_angle;  // the first ring's direction drawn at random, else 0
  bool random_turn;   // the rings turn by 1 a ring, in a direction drawn at random
};
constexpr ModeSetUp kModeSetUps[] = {
    {7104, 32, 6, 2, -20, true, false},    // mode 0
    {7168, 16, 6, 6, -15, true, true},     // mode 1
    {8448, 12, 4, 15, -20, false, false},  // mode 2
};
constexpr int32_t kPulsePeriod = 32, kSpawnPeriod = 2;
constexpr int32_t kHeldMode2ShotSpeed = -30;

void Enemy41DInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap or a hit target the object is enlisted and
  // the init goes no further.
  const gp<Enemy41DWork> work(
      TakeUnitWork(c, object, sizeof(Enemy41DWork), sym::Enemy41DInit, ScoreLink::kKeep).address());
  if (!work) return;
  Enemy41DWork& w = *work;
  const gp<HitEntry> entry =
      GiveUnitHitTarget(c, object, gp<UnitHead>(work.address()), 1, 0, sym::Enemy41DHitRoutine, kBox, kBoxHitWord);
  w.entry = entry.address();
  if (!entry) return;

  object->draw_order = kDepth;
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  w.layer = LayerIndex(object);
  w.side = static_cast<int32_t>(object->spawn_word_b.get());
  if (const gp<SideRecord> record = SideRecordOf(c, w.side)) *record = SideRecord{};

  w.anim_frame = static_cast<int32_t>(StepUnitSeed(c) & 1);
  w.stage_timer = kClosedTime;
  w.mode = GameBlock::Current(c)->mode.get();

  if (w.mode < 3) {
    const ModeSetUp& m = kModeSetUps[w.mode];
    w.hit_points = m.hit_points;
    w.volley_timer = m.first_ring;
    w.volley_period = m.volley_period;
    w.rings_left = m.rings;
    w.rings_per_volley = m.rings;
    w.pulse_timer = kPulsePeriod;
    w.pulse_period = kPulsePeriod;
    w.shot_speed = w.mode == 2 && PlayerStateHoldsFire(c) ? kHeldMode2ShotSpeed : m.shot_speed;
    if (m.random_angle) w.shot_angle = Random(c, 511);
    if (m.random_turn) w.ring_turn = Random(c, 1) == 0 ? 1 : -1;
    w.spawn_period = kSpawnPeriod;
  }

  w.break_hit_points = w.hit_points.get();
  SetClassRoutines(c, object, sym::Enemy41DUpdate, sym::Enemy41DDraw, sym::ReleaseListedEntryCTwin1);
}

// ---- [drawing] -------------------------------------------------------------

constexpr uint32_t kGlowSprite = 1334, kBodySprite = 1302, kBaseSprite = 1270;
constexpr uint32_t kFrontDepth = 95, kBackDepth = 139;
constexpr int32_t kUpperGlowDy = -16 * kUnit, kBaseDy = 64 * kUnit, kLowerGlowDy = 72 * kUnit;
constexpr int32_t kGreyBase = 64;

void Enemy41DDraw(GuestContext& c, gp<ObjectRecord> object) {
  const Enemy41DWork& w = *WorkOf(object);
  const ScreenPoint p = ToScreen(object, w.head.x, w.head.y);
  const auto depth = static_cast<uint32_t>(BaseDrawOrder(object));
  const auto grey = static_cast<uint32_t>(AddWrap(w.brightness, kGreyBase));
  const uint32_t colour = grey << 16 | grey << 8 | grey;
  const auto frame = static_cast<uint32_t>(w.anim_frame.get());

  DrawFadedSprite(c, kGlowSprite, p.x, AddWrap(p.y, kUpperGlowDy), kFrontDepth,
                  static_cast<uint32_t>(w.brightness / 3));
  if (const gp<SpriteCommand> body = DrawSprite(c, kBodySprite + frame, p.x, p.y, depth)) body->colour = colour;
  if (const gp<SpriteCommand> base = DrawSprite(c, kBaseSprite + frame, p.x, AddWrap(p.y, kBaseDy), kFrontDepth)) {
    base->colour = colour;
  }
  DrawFadedSprite(c, kGlowSprite, p.x, AddWrap(p.y, kLowerGlowDy), kBackDepth,
                  static_cast<uint32_t>(w.brightness.get()));
}

// ---- [hits] ----------------------------------------------------------------

constexpr uint32_t kKillPoints = 8230;
constexpr uint32_t kCancelValue = 32;

// Every live enemy bullet goes: through the killer's chain request when the
// kill counts for the chain, else cancelled outright.
void CancelBullets(GuestContext& c, const Enemy41DWork& w) {
  if (!IsChainKill(c, w.attacker_tag)) {
    ApplyBulletRequest(c, kCancelValue, Build().unit_cancel_flag);
  } else {
    RequestBulletCancel(c, kCancelValue, w.attacker.get(), w.attacker_tag.get(), w.attacker_chain.get());
  }
}

// Hits before the turret opens are absorbed; once its strength is used up
// (from the start in modes of 3 or more) they are ignored.
uint32_t Enemy41DHitRoutine(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<Enemy41DWork> work) {
  Enemy41DWork& w = *work;
  if (w.hit_points <= 0) return 1;
  if (w.vulnerable != 0) w.hit_points = SubWrap(w.hit_points, hit->damage);
  if (w.hit_points > 0) return 1;

  const gp<ObjectRecord> object(w.head.owner);
  TakeKillAttribution(object, hit, w.attacker_tag, w.attacker);
  w.attacker_chain = object->free_words[1].get();
  c.Call(sym::PushSoundCommandC, 5u, 94u, 60u, 33u);
  AwardKill(c, object, hit, kKillPoints);

  EntryOf(w)->enabled = 0;
  if (const gp<SideRecord> record = SideRecordOf(c, w.side)) record->destroyed = 1;
  w.death_stage = kJustDestroyed;
  CancelBullets(c, w);
  w.exit_state = kDestroyed;
  w.exit_timer = 0;
  return 1;
}

// ---- [update] --------------------------------------------------------------

constexpr int32_t kExitFrames = 16;
constexpr int32_t kSmallBlastFrames = 20, kSmallBlastPeriod = 3;
constexpr int32_t kBlastStepY = 11 * kUnit;
constexpr int32_t kOpeningLine = 280 * kUnit, kSpawnLine = 120 * kUnit, kFireLine = 90 * kUnit;
constexpr int32_t kOpenedAt = 69, kSwellFrom = 45;
constexpr int32_t kOpenBrightness = 128;
constexpr int32_t kBrightnessFall = 8;
constexpr int32_t kAnimFrames = 32, kLastDelay = 7;
constexpr uint32_t kEdgeType = 108;
constexpr int32_t kLeftEdge = -8 * kUnit, kRightEdge = 248 * kUnit;
constexpr int32_t kChainStep = 80, kArrivalStep = 200;
constexpr int32_t kSightTop = -96 * kUnit, kSightBottom = 416 * kUnit;
constexpr int32_t kSightLeft = -56 * kUnit, kSightRight = 296 * kUnit;

// A debris piece at the creation words' position.
gp<DelayedEffectRecord> SpawnPiece(GuestContext& c, uint32_t kind, int32_t depth) {
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
}
// A piece's velocity along `direction` (nothing for no piece).
void Launch(GuestContext& c, gp<DelayedEffectRecord> piece, int32_t speed, int32_t direction) {
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, speed, direction);
}
// The killer's credit for a piece.
void Credit(GuestContext& c, gp<ObjectRecord> object, const Enemy41DWork& w, gp<DelayedEffectRecord> piece) {
  LinkKill(c, piece, object->class_word.get(), w.attacker_tag.get(), w.attacker.get(),
                   object->free_words[0].get(), object->free_words[1].get());
}

// One of the small explosions that march down the body, a row of the table
// each, 11 pixels lower each time.
void SmallBlast(GuestContext& c, gp<ObjectRecord> object, Enemy41DWork& w) {
  const BlastRecord& b = BlastRow(c, sym::Enemy41DSmallBlasts, static_cast<uint32_t>(w.blast_index.get()));
  if (Random(c, 1) != 0) {
    c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);
  } else {
    c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  }

  CreationWords& words = Creation(c);
  words.kind = b.kind;
  const int32_t x = AddWrap(w.head.x, SubWrap(Random(c, 16), 8) * kUnit);
  const int32_t y = AddWrap(AddWrap(w.head.y, w.blast_offset_y), SubWrap(Random(c, 4), 16) * kUnit);
  SetSpawnPosition(c, x, y);
  words.number = 96;
  const gp<DelayedEffectRecord> piece = SpawnPiece(c, b.kind, 96);
  if (piece) piece->alpha = 192;

  const int32_t turn = Random(c, 8);
  Launch(c, piece, MulWrap(4, b.speed.get()), SubWrap(AddWrap(b.direction, turn), 4));
  if (piece) piece->mirror = b.mirror.get();

  Credit(c, object, w, piece);
  if (piece) {
    piece->flags = b.flags.get() & 0xFFFF;
    piece->anchor = w.layer.get();
  }

  w.blast_index = AddWrap(w.blast_index, 1);
  if (static_cast<uint32_t>(w.blast_index.get()) >= kSmallBlastRows) w.blast_index = 0;
  w.blast_offset_y = AddWrap(w.blast_offset_y, kBlastStepY);
}

// The last blast: two heavy pieces flung apart, a fragment of each table
// row (with a spark burst on the first and fourth), the wreck item and the
// object's removal.
void FinalBlast(GuestContext& c, gp<ObjectRecord> object, Enemy41DWork& w) {
  const int32_t x0 = w.head.x, y0 = w.head.y;
  const int32_t low = AddWrap(y0, 72 * kUnit), mid = AddWrap(y0, 48 * kUnit);

  const int32_t sides[] = {-32 * kUnit, 32 * kUnit};
  for (int k = 0; k < 2; ++k) {
    SetSpawnPosition(c, AddWrap(x0, sides[k]), low);
    const gp<DelayedEffectRecord> piece = SpawnPiece(c, 3, 95);
    const int32_t draw = Random(c, 15);
    Launch(c, piece, 10, k == 0 ? SubWrap(draw, 24) : AddWrap(draw, 24));
    if (piece) {
      piece->alpha = 192;
      piece->flags = 10;
      if (k == 0) {
        piece->mirror = 1;
      } else {
        piece->start_delay = 6;
      }
      piece->anchor = w.layer.get();
    }
    Credit(c, object, w, piece);
  }

  for (uint32_t i = 0; i < kFinalBlastRows; ++i) {
    const BlastRecord& b = BlastRow(c, sym::Enemy41DFinalBlasts, i);
    SetSpawnPosition(c, AddWrap(x0, MulWrap(5, b.dx.get()) / 10), AddWrap(mid, b.dy / 3));
    const gp<DelayedEffectRecord> piece = SpawnPiece(c, b.kind, 95);
    if (piece) piece->flags = b.flags.get() & 0xFFFF;
    const int32_t speed = AddWrap(MulWrap(9, b.speed.get()) / 10, Random(c, 16));
    const int32_t direction = SubWrap(AddWrap(b.direction, Random(c, 16)), 40);
    Launch(c, piece, speed, direction);
    const int32_t r = Random(c, 1);
    if (piece) {
      piece->start_delay = AddWrap(MulWrap(2, b.delay_base.get()), r);
      piece->alpha = 112;
      piece->mirror = b.mirror.get();
      piece->anchor = w.layer.get();
    }
    Credit(c, object, w, piece);

    if (i == 0 || i == 3) {
      SetSpawnPosition(c, x0, mid);
      const gp<DelayedEffectRecord> spark = SpawnPiece(c, 11, 96);
      if (spark) spark->flags = 4;
      Launch(c, spark, 48, Random(c, 511));
      if (spark) {
        spark->alpha = 160;
        spark->start_delay = 0;
        spark->anchor = w.layer.get();
      }
    }
  }

  const int32_t depth = BaseDrawOrder(object);
  CreationWords& words = Creation(c);
  words.kind = 2;
  SetSpawnPosition(c, x0, SubWrap(y0, 16 * kUnit));
  words.number = static_cast<uint32_t>(depth);
  if (const gp<LayerSpriteEntry> item{c.Call<uint32_t>(sym::SpawnLayerSprite, 2u, depth)}) {
    item->layer = static_cast<uint8_t>(w.layer.get());
  }

  c.Call(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
  c.Call(sym::EnlistObject, object);
}

// The delay before animation step n (n of 0 to 7): the table's signed
// bytes, the last one for every later step.
int32_t AnimDelay(const GuestContext& c, int32_t n) {
  return *gp<int8_t>(c.Address(sym::Enemy41DAnimDelays) + static_cast<uint32_t>(n));
}

// The turret's own play area: -96 < y < 416 and -56 < x < 296 pixels, x
// moved by its layer's offset.
bool InPlayArea(const GuestContext& c, const Enemy41DWork& w, uint32_t layer) {
  const int32_t x = AddWrap(w.head.x, GameBlock::Current(c).layer_x_offset(layer).get());
  return kSightTop < w.head.y && w.head.y < kSightBottom && kSightLeft < x && x < kSightRight;
}

// The opening: the closed countdown runs only while the turret is above
// 280 pixels; then 69 frames, the brightness swelling along the sine from
// the 45th.
void StepOpening(GuestContext& c, Enemy41DWork& w) {
  if (w.open_stage == kClosed) {
    if (w.head.y >= kOpeningLine) return;
    w.stage_timer = SubWrap(w.stage_timer, 1);
    if (w.stage_timer > 0) return;
    w.stage_timer = 0;
    w.open_stage = kOpening;
    w.delay_index = 0;
    return;
  }
  w.stage_timer = AddWrap(w.stage_timer, 1);
  if (w.stage_timer == kOpenedAt) {
    w.open_stage = kOpen;
    w.brightness = kOpenBrightness;
    w.vulnerable = 1;
    w.edge_toggle = Random(c, 1);
  } else if (w.stage_timer >= kSwellFrom) {
    const auto k = static_cast<uint32_t>(SubWrap(w.stage_timer, kSwellFrom - 1));
    w.brightness = MulWrap(Sine(c, (8 * k) & kAngleMask), 3056) / 65536;
  }
}

// An object of type 108 in from the left or the right edge every third
// frame, 0 to 128 pixels below the turret, told the side and the turret.
void SpawnEdgeObject(GuestContext& c, gp<ObjectRecord> object, Enemy41DWork& w) {
  w.spawn_timer = SubWrap(w.spawn_timer, 1);
  if (w.spawn_timer >= 0) return;
  w.spawn_timer = w.spawn_period.get();
  const int32_t x = (w.edge_toggle & 1) == 0 ? kLeftEdge : kRightEdge;
  const int32_t r = Random(c, 16);
  w.edge_toggle = AddWrap(w.edge_toggle, 1);
  StackFrame frame(c.ctx, c.base, 44);
  const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(11);
  block[3] = static_cast<uint32_t>(w.side.get());
  block[4] = object.address();
  c.Call<uint32_t>(sym::StartListedObject, kEdgeType, x, AddWrap(w.head.y, MulWrap(r, 8 * kUnit)), block);
}

void Enemy41DFire(GuestContext& c, gp<Enemy41DWork> work, gp<ObjectRecord> object, gp<SideRecord> record);

void Enemy41DUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy41DWork> work = WorkOf(object);
  Enemy41DWork& w = *work;
  const gp<SideRecord> record = SideRecordOf(c, w.side);

  if (w.mode == 0) {
    be<uint32_t>& chain = Word(c, sym::ChainModeCounter);
    chain = chain.get() + kChainStep;
    be<uint32_t>& arrival = Word(c, sym::ArrivalMarkerCounter);
    if (arrival != static_cast<uint32_t>(kArrivalStep)) arrival = arrival.get() + kArrivalStep;
  }

  // Once out of the play area the turret only counts down to its removal.
  if (w.exit_state == kLeft) {
    w.exit_timer = SubWrap(w.exit_timer, 1);
    if (w.exit_timer <= 0) c.Call(sym::EnlistObject, object);
    return;
  }

  const gp<HitEntry> entry = EntryOf(w);
  const uint32_t bits = UnitHitFlash(entry, w.tint, w.flash_count);
  if ((bits & kCellHitFlags) == 0 && UnitLowStrengthBlink(c, w.hit_points, w.break_hit_points)) {
    w.tint = kLowHealthColour;
  }

  if (w.death_stage == kJustDestroyed) {
    w.death_stage = kSmallBlasts;
    w.blast_index = 0;
    w.death_timer = kSmallBlastFrames;
    w.blast_timer = 0;
    w.blast_period = kSmallBlastPeriod;
    w.blast_offset_y = 0;
  } else if (w.death_stage == kSmallBlasts) {
    w.blast_timer = SubWrap(w.blast_timer, 1);
    if (w.blast_timer < 0) {
      w.blast_timer = w.blast_period.get();
      SmallBlast(c, object, w);
    }
    w.death_timer = SubWrap(w.death_timer, 1);
    if (w.death_timer < 0) {
      w.death_timer = 0;
      w.death_stage = kFinalBlast;
    }
  } else if (w.death_stage == kFinalBlast) {
    w.death_timer = SubWrap(w.death_timer, 1);
    if (w.death_timer < 0) return FinalBlast(c, object, w);
  }

  MoveUnit(c, gp<UnitHead>(work.address()), w.speed, static_cast<uint32_t>(w.heading.get()),
           static_cast<uint32_t>(w.layer.get()));
  if (record) record->pulse = 0;

  if (InPlayArea(c, w, static_cast<uint32_t>(LayerIndex(object)))) {
    w.entered = 1;
  } else if (w.entered == 1) {
    if (record) record->left = 1;
    if (entry) entry->enabled = 0;
    w.exit_state = kLeft;
    w.exit_timer = kExitFrames;
    object->draw = 0;
    object->second_update = 0;
    return;
  }

  if (w.death_stage != kAlive) {
    w.brightness = SubWrap(w.brightness, kBrightnessFall);
    if (w.brightness <= 0) w.brightness = 0;
  } else if (w.open_stage == kOpen) {
    w.anim_timer = SubWrap(w.anim_timer, 1);
    if (w.anim_timer < 0) {
      w.anim_timer = AnimDelay(c, w.delay_index);
      w.delay_index = std::min(AddWrap(w.delay_index, 1), kLastDelay);
      w.anim_frame = AddWrap(w.anim_frame, 1);
      if (w.anim_frame == kAnimFrames) w.anim_frame = 0;
    }
  }

  if (record) {
    record->x = w.head.x.get();
    record->y = w.head.y.get();
  }

  if (w.open_stage == kClosed || w.open_stage == kOpening) {
    StepOpening(c, w);
  } else if (w.open_stage == kOpen && w.death_stage <= 0) {
    if (w.head.y >= kSpawnLine) SpawnEdgeObject(c, object, w);
    if (w.head.y > kFireLine) Enemy41DFire(c, work, object, record);
  }

  if (const gp<HitShape> box{entry ? entry->first_shape.get() : 0}) box->params.offset_word_y = kBoxDy;
}

// ---- [firing] --------------------------------------------------------------

constexpr uint32_t kRingKind = 46;
constexpr int32_t kMuzzleDy = 72 * kUnit;
constexpr uint32_t kNoExtra = 0, kMode2Extra = 0xFFFFFFFF;
constexpr int32_t kHeldVolleyWait = 20;

// A ring of `count` directions `step` apart from the muzzle.
void FireRing(GuestContext& c, gp<ObjectRecord> object, const Enemy41DWork& w, int32_t speed, int32_t angle,
              uint32_t count, uint32_t step, uint32_t extra = kNoExtra) {
  FireUnitShot(c, object,
               {kRingKind, w.head.x, AddWrap(w.head.y, kMuzzleDy), speed, static_cast<uint32_t>(angle), true, count,
                step, extra});
}

// Mode 0: two rings a volley 21 units apart, faster each; the player-state
// rules give a slower, sparser ring and a longer wait between rings.
void FireMode0(GuestContext& c, gp<ObjectRecord> object, Enemy41DWork& w) {
  const bool held = PlayerStateHoldsFire(c);
  w.volley_timer = SubWrap(w.volley_timer, 1);
  if (w.volley_timer >= 0) return;
  w.volley_timer = held ? AddWrap(w.volley_period, kHeldVolleyWait) : w.volley_period.get();
  if (held) {
    FireRing(c, object, w, -25, w.shot_angle, 8, 64);
  } else {
    FireRing(c, object, w, w.shot_speed, w.shot_angle, 12, 42);
  }
  w.shot_angle = AddWrap(w.shot_angle, 21);
  w.shot_speed = AddWrap(w.shot_speed, 18);
  w.rings_left = SubWrap(w.rings_left, 1);
  if (w.rings_left > 0) return;
  w.rings_left = w.rings_per_volley.get();
  w.volley_timer = SubWrap(64, static_cast<int32_t>(Level(c) >> 3));
  w.shot_angle = Random(c, 511);
  w.shot_speed = -20;
}

// Mode 1: full rings of 32 directions, faster each and turning by one unit
// a ring in a direction drawn anew for every volley.
void FireMode1(GuestContext& c, gp<ObjectRecord> object, Enemy41DWork& w) {
  w.volley_timer = SubWrap(w.volley_timer, 1);
  if (w.volley_timer >= 0) return;
  w.volley_timer = w.volley_period.get();
  FireRing(c, object, w, w.shot_speed, w.shot_angle, 32, 16);
  w.shot_speed = AddWrap(w.shot_speed, 5);
  w.shot_angle = AddWrap(w.shot_angle, w.ring_turn);
  w.rings_left = SubWrap(w.rings_left, 1);
  if (w.rings_left > 0) return;
  w.rings_left = w.rings_per_volley.get();
  w.volley_timer = SubWrap(80, static_cast<int32_t>(Level(c) >> 3));
  w.shot_angle = Random(c, 511);
  w.ring_turn = 1;
  if (Random(c, 1) != 0) w.ring_turn = -1;
  w.shot_speed = -15;
}

// Mode 2: volleys aimed at the player as they start: dense rings with a
// single bullet each, or under the player-state rules sparser, slower rings
// from below 120 pixels only.
void FireMode2(GuestContext& c, gp<ObjectRecord> object, Enemy41DWork& w) {
  w.volley_timer = SubWrap(w.volley_timer, 1);
  if (w.volley_timer >= 0) return;
  w.volley_timer = w.volley_period.get();
  const int32_t muzzle_y = AddWrap(w.head.y, kMuzzleDy);
  if (w.rings_left == w.rings_per_volley) {
    const auto aim = static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), muzzle_y));
    w.shot_angle = SubWrap(AddWrap(aim, Random(c, 16)), 8);
  }

  if (!PlayerStateHoldsFire(c)) {
    // The ring goes through the library's form of the firing routine: the
    // other libraries' own has no player-state rules.
    c.Call(sym::FireEnemyBullet, object, kRingKind, w.head.x.get(), muzzle_y, w.shot_speed.get(), w.shot_angle.get(), 46u, 11u,
           kMode2Extra);
    FireUnitShot(c, object,
                 {kRingKind, w.head.x, muzzle_y, w.shot_speed, static_cast<uint32_t>(SubWrap(w.shot_angle, 5)), false,
                  0, 0, kMode2Extra});
    w.shot_speed = AddWrap(w.shot_speed, 5);
    w.rings_left = SubWrap(w.rings_left, 1);
    if (w.rings_left > 0) return;
    w.shot_speed = -20;
    w.rings_left = w.rings_per_volley.get();
    w.volley_timer = SubWrap(64, static_cast<int32_t>(MulWrap(3u, Level(c)) >> 4));
    return;
  }

  if (w.head.y >= kSpawnLine) FireRing(c, object, w, w.shot_speed, w.shot_angle, 16, 32, kMode2Extra);
  w.rings_left = SubWrap(w.rings_left, 1);
  w.shot_speed = AddWrap(w.shot_speed, 2);
  if (w.rings_left > 0) return;
  w.volley_timer = 48;
  w.shot_speed = -30;
  w.rings_left = w.rings_per_volley.get();
}

// The rings of the game mode the turret started in, then the side record's
// fire pulse every 33 frames; nothing in modes of 3 or more.
void Enemy41DFire(GuestContext& c, gp<Enemy41DWork> work, gp<ObjectRecord> object, gp<SideRecord> record) {
  Enemy41DWork& w = *work;
  switch (w.mode.get()) {
    case 0:
      FireMode0(c, object, w);
      break;
    case 1:
      FireMode1(c, object, w);
      break;
    case 2:
      FireMode2(c, object, w);
      break;
    default:
      return;
  }
  w.pulse_timer = SubWrap(w.pulse_timer, 1);
  if (w.pulse_timer >= 0) return;
  w.pulse_timer = w.pulse_period.get();
  if (record) record->pulse = 1;
}

}  // namespace enemy41d

XRT_GUEST_ROUTINE(sym::Enemy41DDraw, enemy41d::Enemy41DDraw);
XRT_GUEST_ROUTINE(sym::Enemy41DHitRoutine, enemy41d::Enemy41DHitRoutine);
XRT_GUEST_ROUTINE(sym::Enemy41DFire, enemy41d::Enemy41DFire);
XRT_GUEST_ROUTINE(sym::Enemy41DUpdate, enemy41d::Enemy41DUpdate);
XRT_GUEST_ROUTINE(sym::Enemy41DInit, enemy41d::Enemy41DInit);

}  // namespace orvane::module
