// The burst unit: a player's burst, started by the player code and run once
// a frame as a process of the event list. Each frame it drains the player's
// item words, runs the burst's mode routine, completes the end of a burst
// the mode routine finished, and moves and draws the two particle blocks.
//
//   Particles       AddParticle, UpdateParticleBlock, the sprite-group drawers
//   Start           StartBurst
//   Frame           UpdateBursts, the bullet cancel the modes share
//   Set-up          InitBurstUnit, ClearParticleBlocks
#include <algorithm>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// ---------------------------------------------------------------------------
// Particles

namespace {

constexpr uint32_t kSparkSpeedBase = 48;
constexpr uint32_t kSparkSpeedRange = 80;
constexpr int32_t kParticleFullFade = 255;
constexpr uint32_t kSparkFadeRange = 17;
constexpr int32_t kParticleFadeStep = 6;
constexpr int32_t kBurstCloudWord24 = 4;
constexpr int32_t kBurstCloudFirstFrame = 10;
constexpr int32_t kBurstCloudFrameEnd = 18;

// The band a spark may fly in, edges excluded (16.16).
constexpr int32_t kSparkBandLeft = -40 * kUnit;
constexpr int32_t kSparkBandRight = 280 * kUnit;
constexpr int32_t kSparkBandTop = -40 * kUnit;
constexpr int32_t kSparkBandBottom = 360 * kUnit;

constexpr uint32_t kSparkLayer = 152;
constexpr uint32_t kParticleCloudLayer = 149;
constexpr uint32_t kBurstSparkColour = 255;
constexpr uint32_t kBurstGroupPattern = 0x213A000;
constexpr uint32_t kBurstGreyPattern = 0x2130000;

uint32_t ParticleSeedHalf(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

void RetireBurstParticle(gp<ParticleBlock> block, BurstParticle& p) {
  p.state = kParticleFree;
  block->live = SubWrap(block->live.get(), 1);
}

void StartBurstSpark(GuestContext& c, BurstParticle& p, int32_t x, int32_t y, uint32_t direction) {
  const uint32_t a = direction & kAngleMask;
  p.x = x;
  p.y = y;
  p.word_4 = 0;
  p.word_24 = 0;
  p.direction = static_cast<int32_t>(a);
  AdvanceRandomSeed(c);
  const int32_t speed = static_cast<int32_t>(kSparkSpeedBase + ParticleSeedHalf(c) % kSparkSpeedRange);
  p.speed = speed;
  const int32_t sine = Sine(c, a), cosine = Sine(c, a + 128);
  p.vy = MulWrap(cosine, speed);
  p.vx = MulWrap(sine, speed);
  // Each entry of the look table serves eight directions, centred on its own.
  const SparkLook look = *gp<SparkLook>(c.Address(sym::DirectionFrames) + sizeof(SparkLook) * (((a + 4) >> 3) & 63));
  p.sprite = look.sprite.get();
  p.flip = look.flip.get();
  const uint32_t u = ParticleSeedHalf(c);
  p.frame = 0;
  p.frame_countdown = 0;
  p.frame_reload = 0;
  p.x = AddWrap(x, static_cast<int32_t>(static_cast<uint32_t>(sine) << 8));
  p.y = AddWrap(y, static_cast<int32_t>(static_cast<uint32_t>(cosine) << 8));
  p.fade = kParticleFullFade - static_cast<int32_t>(u % kSparkFadeRange);
}

void StartBurstCloud(BurstParticle& p, int32_t x, int32_t y) {
  p.word_4 = 0;
  p.x = x;
  p.y = y;
  p.word_24 = kBurstCloudWord24;
  p.frame = kBurstCloudFirstFrame;
  p.frame_countdown = 1;
  p.frame_reload = 1;
  p.fade = kParticleFullFade;
}

void UpdateBurstSpark(GuestContext& c, gp<ParticleBlock> block, BurstParticle& p) {
  p.fade = SubWrap(p.fade.get(), kParticleFadeStep);
  if (p.fade.get() < 1) return RetireBurstParticle(block, p);
  p.x = AddWrap(p.x.get(), p.vx.get());
  p.y = AddWrap(p.y.get(), p.vy.get());
  const int32_t x = p.x.get(), y = p.y.get();
  if (x <= kSparkBandLeft || x >= kSparkBandRight || y <= kSparkBandTop || y >= kSparkBandBottom)
    return RetireBurstParticle(block, p);

  const uint32_t id = static_cast<uint32_t>(p.sprite.get()) + Build().burst_unit.spark_sprite_base;
  const uint32_t mode = static_cast<uint32_t>(p.flip.get()) << kTopBitsShift | kAdditivePattern |
                        (static_cast<uint32_t>(p.fade.get()) & 255) << kFadeShift;
  FlagSprite(c, DrawSprite(c, id, x, y, kSparkLayer), mode, kBurstSparkColour);
  FlagSprite(c, DrawSprite(c, id, x, y, kSparkLayer), mode);
}

void UpdateBurstCloud(GuestContext& c, gp<ParticleBlock> block, BurstParticle& p) {
  p.fade = SubWrap(p.fade.get(), kParticleFadeStep);
  if (p.fade.get() < 1) return RetireBurstParticle(block, p);
  p.frame_countdown = SubWrap(p.frame_countdown.get(), 1);
  if (p.frame_countdown.get() < 0) {
    p.frame = AddWrap(p.frame.get(), 1);
    p.frame_countdown = p.frame_reload.get();
    if (p.frame.get() >= kBurstCloudFrameEnd) p.frame = kBurstCloudFirstFrame;
  }
  const uint32_t frame = static_cast<uint32_t>(p.frame.get());
  const BytePixelOffset d = PixelOffsetAt(c, sym::BurstCloudOffsets, frame);
  DrawSpriteGroupGrey(c, SpriteGroupAt(c, sym::BurstCloudFrames, frame), ShiftedBy(p.x.get(), d.dx),
                      ShiftedBy(p.y.get(), d.dy), kParticleCloudLayer, static_cast<uint32_t>(p.fade.get()));
}

// Draws the group's sprites at their offsets and gives each drawn one its
// pattern and colour.
template <typename Finish>
void DrawBurstGroupSprites(GuestContext& c, gp<SpriteGroup> group, int32_t x, int32_t y, uint32_t layer,
                           Finish finish) {
  const uint32_t first = group->first_sprite.get();
  const uint32_t count = group->count.get();
  if (first == 0 || count == 0) return;
  const uint32_t offsets = group->offsets;
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t dx = gp<be<uint16_t>>(offsets + 4 * i)->get();
    const int32_t dy = gp<be<uint16_t>>(offsets + 4 * i + 2)->get();
    finish(DrawSprite(c, first + i, ShiftedBy(x, dx), ShiftedBy(y, dy), layer));
  }
}

}  // namespace

void AddParticle(GuestContext& c, gp<ParticleBlock> block, int32_t kind, int32_t x, int32_t y, uint32_t direction) {
  // The search starts after the record last handed out, so that
  // consecutive adds take consecutive records.
  BurstParticle* p = nullptr;
  for (uint32_t probe = 0; probe < kBurstParticles && p == nullptr; ++probe) {
    const uint32_t cursor = (static_cast<uint32_t>(block->cursor.get()) + 1) % kBurstParticles;
    block->cursor = static_cast<int32_t>(cursor);
    if (block->particles[cursor].state.get() == kParticleFree) p = &block->particles[cursor];
  }
  if (p == nullptr) return;

  p->state = kind;
  if (kind == kSpark) StartBurstSpark(c, *p, x, y, direction);
  if (kind == kCloud) StartBurstCloud(*p, x, y);
  block->live = AddWrap(block->live.get(), 1);
}

void UpdateParticleBlock(GuestContext& c, gp<ParticleBlock> block) {
  if (block->live.get() == 0) return;
  for (BurstParticle& p : block->particles) {
    if (p.state.get() == kSpark) {
      UpdateBurstSpark(c, block, p);
    } else if (p.state.get() == kCloud) {
      UpdateBurstCloud(c, block, p);
    }
  }
}

void DrawBurstSpriteGroup(GuestContext& c, gp<SpriteGroup> group, int32_t x, int32_t y, uint32_t layer,
                          uint32_t colour) {
  DrawBurstGroupSprites(c, group, x, y, layer, [&](gp<SpriteCommand> e) {
    if (e && colour != 0) e->colour = colour;
    FlagSprite(c, e, kBurstGroupPattern);
  });
}

void DrawSpriteGroupGrey(GuestContext& c, gp<SpriteGroup> group, int32_t x, int32_t y, uint32_t layer, uint32_t level) {
  DrawBurstGroupSprites(c, group, x, y, layer, [&](gp<SpriteCommand> e) {
    FlagSprite(c, e, kBurstGreyPattern | ((level << 8) & 0xFFFF), level << 16 | level << 8 | level);
  });
}

// ---------------------------------------------------------------------------
// Start

namespace {

constexpr int32_t kBurstHitGroupBase = 16;
constexpr int32_t kBurstFirstCountdown = 10;
constexpr int32_t kBurstFirstSize = 12;
constexpr int32_t kBurstStrengthA = 8;
constexpr int32_t kBurstStrengthB = 5;
constexpr int32_t kBurstOrbRise = 0x500000;  // 80.0 above the given point
constexpr int32_t kBurstOrbSpeed = 80;
constexpr int32_t kBurstOrbSpeedStep = 8;
constexpr uint32_t kOrbFasterButton = 1;
constexpr uint32_t kOrbSlowerButton = 2;
// The hit box's word after its params in the libraries whose start names
// the burst's player there.
constexpr uint32_t kBurstBoxPlayerWord = 100;

}  // namespace

ButtonWords ReadBurstButtons(GuestContext& c, PlayerBlock player) {
  StackFrame frame(c.ctx, c.base, 2 * sizeof(be<uint32_t>));
  const gp<be<uint32_t>> words = frame.Alloc<be<uint32_t>>(2);
  words[0] = 0;
  words[1] = 0;
  c.Call(sym::ReadPlayerControls, player.address(), words.address(), words.address() + 4);
  return {words[0].get(), words[1].get()};
}

namespace {

void SetUpBurstModeB(gp<BurstRecord> r, uint32_t player, int32_t x, int32_t y) {
  r->aura = 0;
  r->player_record = player;
  r->strength = kBurstStrengthB;
  r->x = x;
  r->y = y;
  r->hit_y = y;
  r->step = 0;
  r->sub_state = 0;
  r->countdown = kBurstFirstCountdown;
  r->frames = 0;
  r->size = kBurstFirstSize;
  r->step_countdown = 0;
  r->step_reload = 0;
  r->cycles = 1;
  r->hit_x = x;
  r->cloud = 0;
  r->pull = 0;
}

void SetUpBurstModeA(GuestContext& c, gp<BurstRecord> r, uint32_t player, int32_t x, int32_t y) {
  r->player_record = player;
  r->x = x;
  r->y = SubWrap(y, kBurstOrbRise);
  r->distance = kBurstOrbRise;
  r->step = 0;
  r->sub_state = 0;
  r->countdown = kBurstFirstCountdown;
  r->contraction = 0;
  r->strength = kBurstStrengthA;
  r->frames = 0;
  r->size = kBurstFirstSize;
  r->speed = kBurstOrbSpeed;
  c.Call(sym::PushSoundCommandB, 6u, 104u, 30u, 70u);
  const ButtonWords buttons = ReadBurstButtons(c, PlayerBlock(player));
  if ((buttons.held & kOrbFasterButton) != 0) r->speed = AddWrap(r->speed.get(), kBurstOrbSpeedStep);
  if ((buttons.held & kOrbSlowerButton) != 0) r->speed = SubWrap(r->speed.get(), kBurstOrbSpeedStep);
  r->side_velocity = 0;
  r->step_countdown = 0;
  r->step_reload = 0;
  r->cycles = StarterFlag(r) != 0 ? 1 : 2;
  r->hit_x = r->x.get();
  r->hit_y = r->y.get();
}

// The burst's hit entry: one box in the burst player's group, following the
// record's hit pair.
void RegisterBurstHitEntry(GuestContext& c, gp<BurstRecord> r, uint32_t player) {
  const int32_t number = PlayerBlock(player)->number;
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, kBurstHitGroupBase + number));
  r->hit_entry = entry.address();
  // Without room in the registry the burst runs without a hit entry: no
  // entry word is written through address 0.
  if (!entry) return;
  const gp<HitShape> box(entry->first_shape);
  SyncBurstHitBox(r);
  box->params.position = r.address() + offsetof(BurstRecord, hit_x);
  if (Build().burst_unit.box_player_word) {
    *gp<be<int32_t>>(box.address() + kBurstBoxPlayerWord) = r->player.get();
  }
  entry->enabled = 1;
}

uint32_t StartBurst(GuestContext& c, uint32_t player, int32_t number, uint32_t mode, int32_t x, int32_t y,
                    int32_t flag) {
  be<uint32_t>& running = Word(c, sym::BurstActiveCount);
  if (running != 0) return 0;
  gp<BurstRecord> r(0);
  for (uint32_t k = 0; k < kBurstRecords && !r; ++k) {
    if (BurstRecordAt(c, k)->active.get() == 0) r = BurstRecordAt(c, k);
  }
  if (!r) return 0;
  std::memset(r.get(), 0, BurstRecordSize());

  r->mode = static_cast<int32_t>(mode);
  r->player = number;
  r->active = 1;
  if (BurstRecordSize() > offsetof(BurstRecord, starter_flag)) r->starter_flag = flag;
  if (mode > static_cast<uint32_t>(kLastBurstMode)) {
    running = 1;
    return r.address();
  }

  if (mode > static_cast<uint32_t>(kLastBurstModeA)) {
    SetUpBurstModeB(r, player, x, y);
  } else {
    SetUpBurstModeA(c, r, player, x, y);
  }
  RegisterBurstHitEntry(c, r, player);
  running = 1;
  return r.address();
}

}  // namespace

// ---------------------------------------------------------------------------
// Frame

namespace {

constexpr uint32_t kBurstSingleMode = 1;
constexpr uint32_t kBurstEndValue = 64;
constexpr int32_t kBurstCancelFrames = 4;
constexpr int32_t kBurstCancelAll = -1;
// The first character's normal module drains the gauge word by 3 and raises
// the item tally by 1 (up to its ceiling) while the mode word B is below 2;
// the tally then falls by 3 in every mode.
constexpr int32_t kGaugeDrain = 3, kTallyRise = 1, kTallyDrain = 3;
constexpr int32_t kTallyCeiling = 999999;
constexpr int32_t kTallyModeWord = 2;

// The burst wears the player's items down: in the single mode the first
// word stops at 1 and the second keeps falling; otherwise both stop at 0.
// Where only the first word is drained, it never falls below 1.
//
// The third character's modules have two accounts of this drain. The burst
// unit's own account of every library's frame drains their two words by 5
// with the bounds above (the first at 1 and the second unbounded in mode 1,
// both at 0 otherwise). The account of the first character's normal module's
// frame, in its list of the other libraries, drains them by 55, holding the
// first at 1 and leaving the second unbounded in every mode but 0. That
// account describes its own module's frame and only lists the others, while
// the unit's account describes this routine in each library, so the unit's
// account is followed: 5, with the mode-1 bounds.
void DrainBurstItemWords(PlayerBlock p) {
  const BurstUnitValues& unit = Build().burst_unit;
  const uint32_t mode = GameBlock(p.game_block())->mode.get();
  be<int32_t>& first = p.item_value();
  int32_t left = SubWrap(first.get(), unit.drain_step);
  if (unit.drain_first_word_only || mode == kBurstSingleMode) {
    left = std::max(left, 1);
  } else {
    left = std::max(left, 0);
  }
  first = left;
  if (unit.drain_first_word_only) return;

  be<int32_t>& second = p.item_total();
  left = SubWrap(second.get(), unit.drain_step);
  if (mode != kBurstSingleMode) left = std::max(left, 0);
  second = left;
}

void DrainGaugeAndTally(PlayerBlock p, bool tally_mode) {
  if (!tally_mode) {
    p.common_gauge() = std::max(SubWrap(p.common_gauge(), kGaugeDrain), 0);
    p.common_tally() = std::min(AddWrap(p.common_tally(), kTallyRise), kTallyCeiling);
  }
  p.common_tally() = std::max(SubWrap(p.common_tally(), kTallyDrain), 0);
}

// The player whose word +12 the end of a burst clears: the one its number
// names in the unit's game block, or, where the library says so, the
// burst's own player record.
void EndBurstRecord(GuestContext& c, gp<BurstRecord> r, bool by_record) {
  // With the release queue full the entry stays registered but is switched
  // off at once, so that the finished burst takes no more contacts.
  if (const gp<HitEntry> entry(r->hit_entry); entry) RetireHitEntry(c, entry);
  const GameBlock block = BurstGameBlock(c);
  // The word that holds new effects back while the burst runs. The player
  // number comes from the burst's starter: only players 0 and 1 have a
  // record to clear.
  constexpr uint32_t kRecordedPlayers = 2;
  const uint32_t number = static_cast<uint32_t>(r->player.get());
  if (by_record) {
    BurstPlayer(r)->end_signal = 0;
  } else if (number < kRecordedPlayers) {
    block.player(number)->end_signal = 0;
  }
  block.burst_end_word() = kBurstEndValue;
  be<uint32_t>& running = Word(c, sym::BurstActiveCount);
  running = running.get() - 1;
}

// How the frame reaches the mode routines and the particle step: the unit's
// own frame calls their bodies; the first and fourth characters' frames,
// routines of the module core built apart from the unit, call them through
// their symbols.
enum class BurstCalls : uint8_t { kBodies, kSymbols };

void RunBurstMode(GuestContext& c, gp<BurstRecord> r, BurstCalls calls) {
  const uint32_t mode = static_cast<uint32_t>(r->mode.get());
  const bool by_symbol = calls == BurstCalls::kSymbols;
  if (mode <= static_cast<uint32_t>(kLastBurstModeA)) {
    if (by_symbol) {
      c.Call(sym::RunBurstModeA, r.address());
    } else {
      RunBurstModeA(c, r);
    }
  } else if (mode <= static_cast<uint32_t>(kLastBurstMode)) {
    if (by_symbol) {
      c.Call(sym::RunBurstModeB, r.address());
    } else {
      RunBurstModeB(c, r);
    }
  }
}

// The sparks' block, then the clouds'.
void StepParticleBlocks(GuestContext& c, BurstCalls calls) {
  for (const uint32_t k : {0u, 1u}) {
    if (calls == BurstCalls::kSymbols) {
      c.Call(sym::UpdateParticleBlock, ParticleBlockAt(c, k).address());
    } else {
      UpdateParticleBlock(c, ParticleBlockAt(c, k));
    }
  }
}

// Both records in turn: the running one drains its player's words, runs its
// mode routine and, on the frame that routine ends it, is completed; then
// both particle blocks move.
template <typename Drain>
void StepBurstRecords(GuestContext& c, Drain drain, BurstCalls calls, bool end_by_record) {
  for (uint32_t k = 0; k < kBurstRecords; ++k) {
    const gp<BurstRecord> r = BurstRecordAt(c, k);
    if (r->active.get() == 0) continue;
    // A burst of a larger mode is started without its set-up and has no
    // player record: nothing is drained through address 0.
    if (const PlayerBlock p = BurstPlayer(r); p.address() != 0) drain(p);
    RunBurstMode(c, r, calls);
    if (r->active.get() == 0) EndBurstRecord(c, r, end_by_record);
  }
  StepParticleBlocks(c, calls);
}

void UpdateBursts(GuestContext& c) { StepBurstRecords(c, DrainBurstItemWords, BurstCalls::kBodies, false); }

// The fourth character's modules run their two player units on these
// records and blocks, with the mode routines and the particle step called
// as the module core's routines.
void StepPlayerUnits(GuestContext& c) { StepBurstRecords(c, DrainBurstItemWords, BurstCalls::kSymbols, false); }

// The first character's normal module drains the gauge and the tally, by
// the mode word B read once before the records, and its end clears the
// burst's own player record.
void UpdateBurstsGaugeForm(GuestContext& c) {
  const bool tally_mode = static_cast<int32_t>(Word(c, sym::ModeWordB).get()) >= kTallyModeWord;
  StepBurstRecords(c, [tally_mode](PlayerBlock p) { DrainGaugeAndTally(p, tally_mode); }, BurstCalls::kSymbols,
                   true);
}

}  // namespace

void CancelBulletsForBurst(GuestContext& c) {
  const BulletManager manager = BulletManager::Current(c);
  if (!manager) return;
  manager->cancel_countdown = kBurstCancelFrames;
  manager->cancel_value = kBurstCancelAll;
  c.Call(sym::ApplyRequestWord, static_cast<uint32_t>(kBurstCancelAll), 0u);
}

// ---------------------------------------------------------------------------
// Set-up

namespace {

void ClearParticleBlocks(GuestContext& c) {
  std::memset(ParticleBlockAt(c, 0).get(), 0, kBurstRecords * sizeof(ParticleBlock));
}

// The unit's process starts here once and turns itself into the frame
// routine.
void InitBurstUnit(GuestContext& c, uint32_t key, uint32_t game_block) {
  Word(c, sym::BurstPlayerBlock) = game_block;
  std::memset(BurstRecordAt(c, 0).get(), 0, kBurstRecords * BurstRecordSize());
  Word(c, sym::BurstActiveCount) = 0;
  ClearParticleBlocks(c);
  if (const gp<EventNode> node(FindEventNode(c, key)); node) node->routine = c.Address(sym::UpdateBursts);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::AddParticle, AddParticle);
XRT_GUEST_ROUTINE(sym::UpdateParticleBlock, UpdateParticleBlock);
XRT_GUEST_ROUTINE(sym::DrawSpriteGroupGrey, DrawSpriteGroupGrey);
XRT_GUEST_ROUTINE(sym::DrawBurstSpriteGroup, DrawBurstSpriteGroup);
XRT_GUEST_ROUTINE(sym::StartBurst, StartBurst);
// The first character's normal module runs its bursts with a frame routine
// of its own; the fourth character's run their player units there.
ORVANE_ROUTINE_VERSIONS(sym::UpdateBursts, &BuildDescriptor::burst_update, &UpdateBursts, &UpdateBurstsGaugeForm,
                        &StepPlayerUnits);
XRT_GUEST_ROUTINE(sym::InitBurstUnit, InitBurstUnit);
XRT_GUEST_ROUTINE(sym::ClearParticleBlocks, ClearParticleBlocks);

}  // namespace orvane::module
