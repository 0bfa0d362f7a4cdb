// The two-bar attacker's death: 65 dying steps in which it drifts upward
// ever slower, cancels the enemy bullets, plays its dying sounds and throws
// out debris, then one final burst of particles and 59 debris records laid
// out left and right of it, an effect pattern and the last sounds.
#include "generated/module/enemies/unit29_132_death.h"

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/cancel_request.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::unit29_132_death {
namespace {

constexpr int32_t kPixel = 0x10000;

// The dying phase.
constexpr int32_t kDyingSteps = 64;         // steps after the first
constexpr int32_t kFastDebrisSteps = 32;    // a debris piece every second step while more are left
constexpr int32_t kSlowDebrisPeriod = 4;
constexpr int32_t kStartDrift = 256;        // sixteen times the drift speed
constexpr int32_t kDriftFall = 8;           // per debris piece
constexpr uint32_t kDriftAngle = 256;       // toward smaller y
constexpr int32_t kFirstSoundWait = 4, kSoundPeriod = 8;
constexpr uint32_t kCancelRequest = 64;
constexpr uint32_t kChainMode = 1;
constexpr uint32_t kDebrisEntries = 4;
constexpr uint32_t kDebrisAlpha = 192;

struct Sound {
  uint32_t command, a, b, c;
};
constexpr Sound kDeathSound = {5, 92, 70, 34};
constexpr Sound kDyingSounds[2] = {{5, 94, 50, 33}, {5, 91, 30, 33}};  // by a coin
constexpr Sound kBurstSounds[2] = {{5, 96, 70, 37}, {6, 133, 100, 50}};
constexpr uint32_t kBurstPattern = 6;

// An entry of the dying phase's debris table (module data).
struct DyingDebrisEntry {
  be<uint32_t> routine_word;
  uint8_t unused_4[2];
  be<uint16_t> flags;         // the piece's flags while the fast spawns last
  uint8_t unused_8[8];
  be<int32_t> speed_quarters;
  be<uint32_t> angle;         // stored as it stands; its low 9 bits steer
  uint8_t unused_24[12];
  be<uint32_t> mirror;
};
XRT_CHECK_OFFSET(DyingDebrisEntry, flags, 6);
XRT_CHECK_OFFSET(DyingDebrisEntry, speed_quarters, 16);
XRT_CHECK_OFFSET(DyingDebrisEntry, mirror, 36);
XRT_CHECK_SIZE(DyingDebrisEntry, 40);

uint32_t Draw(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }
int32_t SignedDraw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(Draw(c, n)); }

void Push(GuestContext& c, const Sound& s) { c.Call(sym::PushSoundCommandC, s.command, s.a, s.b, s.c); }

void SetSpawnPoint(GuestContext& c, int32_t x, int32_t y) {
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
}

uint32_t SpawnDebris(GuestContext& c, uint32_t routine_word, int32_t priority) {
  return c.Call<uint32_t>(sym::SpawnDelayedEffect, routine_word, static_cast<uint32_t>(priority));
}

// The killing hit's attacker takes the credit for a piece (0 for none).
void CreditKiller(GuestContext& c, gp<ObjectRecord> object, const Unit29_132Work& w, uint32_t piece) {
  LinkKill(c, piece, object->class_word.get(), w.killer_word.get(), w.killer.get(),
         object->free_words[0].get(), object->free_words[1].get());
}

void Drift(Unit29_132Work& w) {
  w.move_angle = kDriftAngle;
  w.move_speed = w.death_drift.get() / 16;
}

// The bullets are cancelled on every dying step: through the killer's
// chain request in the chain mode, or all at once.
void RequestCancel(GuestContext& c, const Unit29_132Work& w) {
  const bool chain = w.killer_word.get() != 0 && GameBlock::Current(c)->mode.get() == kChainMode;
  if (!chain) {
    ApplyBulletRequest(c, kCancelRequest, 0);
  } else if (!Build().inline_death_request) {
    RequestBulletCancel(c, kCancelRequest, w.killer.get(), w.killer_word.get(), w.killer_copy_b.get());
  } else {
    // The vostik modules apply the request themselves, with the killer as
    // its value while the killer's word +176 is clear.
    const uint32_t killer = w.killer;
    const bool value = killer != 0 && PlayerBlock(killer).phase_end_word_b().get() == 0;
    ApplyBulletRequest(c, kCancelRequest, 0, value ? killer : 0);
  }
}

void ThrowDyingDebris(GuestContext& c, gp<ObjectRecord> object, Unit29_132Work& w, bool fast) {
  const int32_t p = DrawOrderOverride(object, 0), q = BaseDrawOrder(object);
  for (int i = 0; i < 2; ++i) {
    SetSpawnPoint(c, w.pos_x, w.pos_y);
    c.Call(sym::SpawnPooledEffect, 0u, static_cast<uint32_t>(AddWrap(p, 1)));
  }
  const int32_t g1 = SignedDraw(c, 128);
  const int32_t g2 = SignedDraw(c, 64);
  CreationWords& spawn = Creation(c);
  spawn.number = static_cast<uint32_t>(AddWrap(q, 1));
  SetSpawnPoint(c, AddWrap(w.pos_x, MulWrap(g1 - 64, kPixel)), AddWrap(w.pos_y, MulWrap(g2 - 24, kPixel)));

  const uint32_t index = static_cast<uint32_t>(w.debris_index.get());
  const DyingDebrisEntry& e = *gp<DyingDebrisEntry>(c.Address(sym::DyingDebrisTable) + sizeof(DyingDebrisEntry) * index);
  spawn.kind = e.routine_word.get();
  const gp<DelayedEffectRecord> piece(SpawnDebris(c, e.routine_word, AddWrap(q, 1)));
  if (piece) {
    const int32_t speed = MulWrap(4, e.speed_quarters);
    piece->alpha = static_cast<int32_t>(kDebrisAlpha);
    piece->angle1 = e.angle.get();
    piece->speed1 = speed;
    SetDelayedEffectVelocity(c, piece->vx1, piece->vy1, speed, e.angle);
    piece->mirror = e.mirror.get();
  }
  CreditKiller(c, object, w, piece.address());
  if (piece) {
    if (fast) piece->flags = e.flags.get();
    piece->anchor = w.layer.get();
  }
  w.debris_index = static_cast<int32_t>(index + 1 == kDebrisEntries ? 0 : index + 1);
  w.death_drift = SubWrap(w.death_drift, kDriftFall);
}

// ---- The final burst -------------------------------------------------------

// A range of drawn values: base + step x RandomInt(range); no draw for a
// range of 0.
struct Drawn {
  int32_t base, step;
  uint32_t range;
};
int32_t Value(GuestContext& c, const Drawn& d) {
  return d.range == 0 ? d.base : AddWrap(d.base, MulWrap(d.step, SignedDraw(c, d.range)));
}

constexpr int32_t kNoWrite = -1;
enum class Source : uint8_t { kFixed, kRandomKind, kListKind };

// A row of the burst: one piece at a fixed offset, or a group of pieces
// in a box beside the attacker. Fixed rows name their routine word; the
// groups draw one from the kind table or take the list's in order.
struct BurstRow {
  uint32_t count;             // 1 for a fixed row
  Source source;
  uint32_t routine_word;      // fixed rows
  int32_t priority;           // added to the attacker's draw order
  int32_t x, y;               // fixed rows: the offset; groups: x is the box's left edge in pixels
  Drawn speed, angle;
  int32_t flags, start_delay, alpha, mirror;  // kNoWrite leaves a word
  bool credit;                // the killer takes the row's last piece
  bool setter;                // speed and velocity through the setter routine
};

constexpr Drawn Fixed(int32_t v) { return {v, 0, 0}; }
constexpr BurstRow Piece(uint32_t word, int32_t priority, int32_t dx, int32_t dy, Drawn speed, Drawn angle,
                         int32_t start_delay, int32_t alpha, bool credit, bool setter = false, int32_t mirror = kNoWrite) {
  return {1, Source::kFixed, word, priority, dx, dy, speed, angle, 10, start_delay, alpha, mirror, credit, setter};
}
constexpr BurstRow Group(uint32_t count, Source source, int32_t left, Drawn speed, Drawn angle, int32_t start_delay,
                         bool credit) {
  return {count, source, 0, 2, left, 0, speed, angle, 10, start_delay, 160, kNoWrite, credit, false};
}
constexpr Source kRandom = Source::kRandomKind, kList = Source::kListKind;

constexpr BurstRow kBurstRows[] = {
    Piece(3, 2, -0x200000, 0x180000, Fixed(5), {-16, 1, 15}, kNoWrite, 192, true, true, 1),
    Piece(3, 2, 0x200000, 0x180000, Fixed(5), {16, 1, 15}, 6, 192, false, true),
    Piece(2, 2, 0x280000, 0, Fixed(10), Fixed(48), kNoWrite, 160, true, true),
    Piece(2, 2, 0x280000, 0, Fixed(10), Fixed(48), 3, 160, false, true),
    Group(4, kRandom, 32, {8, 1, 4}, {40, 2, 8}, 3, true),
    Group(4, kList, 32, {32, 1, 16}, {204, 1, 8}, 3, false),
    Piece(5, 2, 0x500000, 0, Fixed(5), Fixed(64), 6, 160, true),
    Piece(5, 1, 0x500000, 0, Fixed(20), Fixed(96), 6, 144, false),
    Piece(5, 1, 0x500000, 0, Fixed(20), Fixed(144), 6, 144, false),
    Group(4, kRandom, 72, {16, 1, 4}, {56, 2, 8}, 6, true),
    Group(3, kRandom, 72, {4, 1, 16}, {248, 2, 8}, 6, false),
    Piece(1, 2, 0x780000, 0, Fixed(5), Fixed(80), 9, 160, true),
    Group(4, kRandom, 112, {16, 1, 4}, {72, 2, 8}, 9, true),
    Group(3, kRandom, 112, {4, 1, 16}, {248, 2, 8}, 9, false),
    Piece(2, 2, -0x280000, 0, Fixed(10), Fixed(464), kNoWrite, 160, true),
    Piece(2, 2, -0x280000, 0, Fixed(10), Fixed(464), 3, 160, false),
    Group(4, kRandom, -48, {8, 1, 4}, {-56, 2, 8}, 3, true),
    Group(4, kList, -48, {32, 1, 16}, {300, 1, 8}, 3, false),
    Piece(5, 2, -0x500000, 0, Fixed(5), Fixed(448), 6, 160, true),
    Piece(5, 1, -0x500000, 0, Fixed(20), Fixed(416), 6, 144, false),
    Piece(5, 1, -0x500000, 0, Fixed(20), Fixed(368), 6, 144, false),
    Group(4, kRandom, -88, {16, 1, 4}, {-72, 2, 8}, 6, true),
    Group(3, kRandom, -88, {4, 1, 16}, {248, 2, 8}, 6, false),
    Piece(1, 2, -0x780000, 0, Fixed(5), Fixed(432), 9, 160, true),
    Group(4, kRandom, -128, {16, 1, 4}, {-88, 2, 8}, 9, true),
    Group(3, kRandom, -128, {4, 1, 16}, {248, 2, 8}, 9, false),
};
// The last piece: the parameter and routine words are set for it, and it
// writes only its motion.
constexpr BurstRow kLastPiece = {1, Source::kFixed, 6, 2, -0x40000, -0x200000, Fixed(3), Fixed(432),
                                 kNoWrite, kNoWrite, kNoWrite, kNoWrite, true, false};
// The burst's two routine-word tables: eight words drawn from, the last of
// which starts the four words of the list.
constexpr uint32_t kRandomKinds = 7, kListStart = 7;

void Write(be<int32_t>& word, int32_t value) {
  if (value != kNoWrite) word = value;
}
void Write(be<uint32_t>& word, int32_t value) {
  if (value != kNoWrite) word = static_cast<uint32_t>(value);
}

void ThrowBurstRow(GuestContext& c, gp<ObjectRecord> object, const Unit29_132Work& w, const BurstRow& row) {
  const int32_t priority = AddWrap(DrawOrderOverride(object, 0), row.priority);
  uint32_t piece = 0;
  for (uint32_t i = 0; i < row.count; ++i) {
    uint32_t routine_word = row.routine_word;
    if (row.source == Source::kFixed) {
      SetSpawnPoint(c, AddWrap(w.pos_x, row.x), AddWrap(w.pos_y, row.y));
    } else {
      const int32_t a = SignedDraw(c, 16), b = SignedDraw(c, 16);
      const uint32_t kinds = c.Address(sym::FinalBurstKindTable);
      routine_word = row.source == Source::kRandomKind ? Word(c, sym::FinalBurstKindTable, Draw(c, kRandomKinds)).get()
                                                       : gp<be<uint32_t>>(kinds + 4 * (kListStart + i))->get();
      SetSpawnPoint(c, AddWrap(w.pos_x, MulWrap(AddWrap(row.x, a), kPixel)),
                    AddWrap(w.pos_y, MulWrap(b - 8, 2 * kPixel)));
    }
    piece = SpawnDebris(c, routine_word, priority);
    const int32_t speed = Value(c, row.speed);
    const uint32_t angle = static_cast<uint32_t>(Value(c, row.angle));
    if (row.setter) {
      c.Call(sym::SetVelocityFromAngle, piece, speed, angle);
    } else if (const gp<DelayedEffectRecord> r(piece); r) {
      r->speed1 = speed;
      r->angle1 = angle;
      SetDelayedEffectVelocity(c, r->vx1, r->vy1, speed, angle);
    }
    if (const gp<DelayedEffectRecord> r(piece); r) {
      Write(r->flags, row.flags);
      Write(r->start_delay, row.start_delay);
      Write(r->alpha, row.alpha);
      Write(r->mirror, row.mirror);
    }
  }
  if (row.credit) CreditKiller(c, object, w, piece);
}

}  // namespace

void Start(GuestContext& c, Unit29_132Work& w) {
  w.death_timer = kDyingSteps;
  w.debris_index = 0;
  w.debris_timer = 0;
  w.debris_period = kSlowDebrisPeriod;
  w.death_drift = kStartDrift;
  w.death_state = Unit29_132Work::kDying;
  w.death_sound_timer = kFirstSoundWait;
  w.death_sound_period = kSoundPeriod;
  Word(c, sym::Unit29_132Word) = 0;
  Push(c, kDeathSound);
}

void StepDying(GuestContext& c, gp<ObjectRecord> object, Unit29_132Work& w) {
  Drift(w);
  RequestCancel(c, w);
  w.death_sound_timer = SubWrap(w.death_sound_timer, 1);
  if (w.death_sound_timer.get() < 0) {
    w.death_sound_timer = w.death_sound_period.get();
    Push(c, kDyingSounds[Draw(c, 1) & 1]);
  }
  w.debris_timer = SubWrap(w.debris_timer, 1);
  if (w.debris_timer.get() < 0) {
    const bool fast = w.death_timer.get() > kFastDebrisSteps;
    w.debris_timer = fast ? 1 : w.debris_period.get();
    ThrowDyingDebris(c, object, w, fast);
  }
  w.death_timer = SubWrap(w.death_timer, 1);
  if (w.death_timer.get() < 0) {
    w.death_timer = 0;
    w.death_state = Unit29_132Work::kFinalBurst;
  }
}

void FinalBurst(GuestContext& c, gp<ObjectRecord> object, Unit29_132Work& w) {
  Drift(w);
  const int32_t p = DrawOrderOverride(object, 0);
  for (int i = 0; i < 4; ++i) {
    SetSpawnPoint(c, w.pos_x, w.pos_y);
    const uint32_t variant = i < 2 ? Draw(c, 1) : 0;
    c.Call(sym::SpawnPooledEffect, variant, static_cast<uint32_t>(AddWrap(p, 1)));
  }
  for (const BurstRow& row : kBurstRows) ThrowBurstRow(c, object, w, row);
  CreationWords& spawn = Creation(c);
  spawn.number = static_cast<uint32_t>(AddWrap(p, kLastPiece.priority));
  spawn.kind = kLastPiece.routine_word;
  ThrowBurstRow(c, object, w, kLastPiece);

  StartEffectPattern(c, kBurstPattern);
  w.remove_when_clear = 1;
  w.death_state = AddWrap(w.death_state, 1);
  for (const Sound& s : kBurstSounds) Push(c, s);
}

}  // namespace orvane::module::unit29_132_death
