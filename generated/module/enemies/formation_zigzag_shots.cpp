// The firing motions of the sixteen-piece formation and the zigzag shooter
// in the common build. The formation idles until its idle countdown runs
// out, then fires a burst from every alive piece each time its burst
// countdown does: sideways from each piece in mode 1, a two- or three-way
// spread in mode 2. The zigzag shooter fires one shot per interval, turned
// to alternate sides of its base direction. The no-fire word is read once
// per burst and holds every bullet of it back; a full bullet pool only
// skips the bullet it refused. The fourth character's formation fires
// straight from every piece, and its pieces take their hits one by one.

#include "generated/module/enemies/formation_zigzag_shots.h"

#include <cstring>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/enemies/fourth_formation.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace formation_zigzag_shots {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr uint32_t kPieces = 16;

struct FormationWork {
  uint8_t unknown_0[52];
  be<int32_t> idle_gate;        // the spread motion's idle countdown runs only while non-zero
  uint8_t unknown_56[16];
  be<int32_t> idle_countdown;
  be<int32_t> idle_length;
  be<int32_t> burst_countdown;
  be<int32_t> burst_interval;
  be<int32_t> firing;           // 0 idle, otherwise firing
  be<int32_t> firing_value;     // taken by `firing` when the idle countdown runs out
  be<int32_t> burst_count;      // the spread motion's bursts so far
  uint8_t unknown_100[68];
  uint8_t pieces[1];            // sixteen pieces from here, of the library's size
};
XRT_CHECK_OFFSET(FormationWork, idle_gate, 52);
XRT_CHECK_OFFSET(FormationWork, idle_countdown, 72);
XRT_CHECK_OFFSET(FormationWork, firing, 88);
XRT_CHECK_OFFSET(FormationWork, burst_count, 96);
XRT_CHECK_OFFSET(FormationWork, pieces, 168);

// The sideways motion's words behind the pieces.
struct FormationSideWords {
  be<int32_t> side;         // above 0: to the right of a piece's heading
  uint8_t unknown_952[20];
  be<int32_t> bullet_kind;
  be<int32_t> bullet_speed;  // low half used
};
XRT_CHECK_OFFSET(FormationSideWords, bullet_kind, 24);
XRT_CHECK_OFFSET(FormationSideWords, bullet_speed, 28);
constexpr uint32_t kSideWords = 948;

struct FormationPiece {
  be<uint32_t> alive;
  be<uint32_t> direction;  // low half used
  uint8_t unknown_8[8];
  be<int32_t> x;
  be<int32_t> y;
};
XRT_CHECK_OFFSET(FormationPiece, direction, 4);
XRT_CHECK_OFFSET(FormationPiece, x, 16);
XRT_CHECK_OFFSET(FormationPiece, y, 20);

struct ZigzagWork {
  uint8_t unknown_0[16];
  be<int32_t> x;
  be<int32_t> y;
  uint8_t unknown_24[36];
  be<int32_t> base_direction;
  uint8_t unknown_64[24];
  be<int32_t> shot_countdown;
  be<int32_t> shot_interval;
  be<int32_t> firing;        // 0: no shots
  uint8_t unknown_100[8];
  be<int32_t> zigzag;        // its sign flips after every shot
  uint8_t unknown_112[12];
  be<int32_t> phase;         // shots from phase 3 on
};
XRT_CHECK_OFFSET(ZigzagWork, x, 16);
XRT_CHECK_OFFSET(ZigzagWork, base_direction, 60);
XRT_CHECK_OFFSET(ZigzagWork, shot_countdown, 88);
XRT_CHECK_OFFSET(ZigzagWork, firing, 96);
XRT_CHECK_OFFSET(ZigzagWork, zigzag, 108);
XRT_CHECK_OFFSET(ZigzagWork, phase, 124);

// Counts a countdown down by one: true when it went below 0.
bool RunsOut(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() < 0;
}

bool FireHeld(GuestContext& c) { return Word(c, sym::NoFireWord).get() != 0; }

// One bullet with a template naming the shooter; the placed entry or 0.
uint32_t Shoot(GuestContext& c, uint32_t object, int32_t kind, int32_t x, int32_t y, int32_t speed,
               uint32_t direction) {
  const uint32_t entry =
      c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(kind) & 0xFF, x, y,
                       static_cast<int32_t>(static_cast<int16_t>(speed)), direction & 0xFFFF);
  if (entry == 0) return 0;
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> shot_template = frame.Alloc<BulletTemplate>();
  std::memset(shot_template.get(), 0, sizeof(BulletTemplate));
  shot_template->owner = object;
  c.Call(sym::CopyBulletTemplate, entry, shot_template.address());
  return entry;
}

gp<FormationPiece> Piece(uint32_t work, uint32_t index) {
  return gp<FormationPiece>(work + offsetof(FormationWork, pieces) + Build().formation_piece_bytes * index);
}

// The idle countdown: its end starts the firing.
void Idle(gp<FormationWork> w) {
  if (!RunsOut(w->idle_countdown)) return;
  w->idle_countdown = w->idle_length.get();
  w->firing = w->firing_value.get();
}

// The burst countdown: true when a burst is due (the countdown reloaded).
bool BurstDue(gp<FormationWork> w) {
  if (!RunsOut(w->burst_countdown)) return false;
  w->burst_countdown = w->burst_interval.get();
  return true;
}

}  // namespace formation_zigzag_shots
}  // namespace

void FormationSideShotMotion(GuestContext& c, uint32_t object) {
  using namespace formation_zigzag_shots;
  const uint32_t work = gp<ObjectRecord>(object)->work_address.get();
  const gp<FormationWork> w(work);
  if (w->firing.get() == 0) return Idle(w);
  if (!BurstDue(w)) return;
  if (FireHeld(c)) return;
  const gp<FormationSideWords> side(work + kSideWords);
  for (uint32_t i = 0; i < kPieces; ++i) {
    const gp<FormationPiece> p = Piece(work, i);
    if (p->alive.get() == 0) continue;
    // An even heading, turned a quarter to the side.
    const uint32_t even = (p->direction.get() + 1) & 0x1FE;
    const uint32_t direction = side->side.get() > 0 ? even + 128 : even - 128;
    Shoot(c, object, side->bullet_kind.get(), p->x.get(), p->y.get(), side->bullet_speed.get(), direction);
  }
}

void FormationSpreadMotion(GuestContext& c, uint32_t object) {
  using namespace formation_zigzag_shots;
  const uint32_t work = gp<ObjectRecord>(object)->work_address.get();
  const gp<FormationWork> w(work);
  if (w->firing.get() == 0) {
    if (w->idle_gate.get() != 0) Idle(w);
    return;
  }
  if (!BurstDue(w)) return;
  if (!FireHeld(c)) {
    const bool third = (w->burst_count.get() & 1) != 0;
    for (uint32_t i = 0; i < kPieces; ++i) {
      const gp<FormationPiece> p = Piece(work, i);
      if (p->alive.get() == 0) continue;
      const uint32_t d = p->direction.get();
      Shoot(c, object, 27, p->x.get(), p->y.get(), -20, d);
      Shoot(c, object, 27, p->x.get(), p->y.get(), -24, d + 32);
      if (third) Shoot(c, object, 55, p->x.get(), p->y.get(), -28, d + 256);
    }
  }
  w->burst_count = AddWrap(w->burst_count.get(), 1);
}

void ZigzagShotMotion(GuestContext& c, uint32_t object) {
  using namespace formation_zigzag_shots;
  const gp<ZigzagWork> w(gp<ObjectRecord>(object)->work_address.get());
  if (w->phase.get() < 3 || w->firing.get() == 0) return;
  if (!RunsOut(w->shot_countdown)) return;
  w->shot_countdown = w->shot_interval.get();
  if (!FireHeld(c)) {
    const int32_t turn = MulWrap(Build().zigzag_turn_scale, w->zigzag.get());
    const uint32_t entry = Shoot(c, object, 28, w->x.get(), w->y.get(), -36,
                                 static_cast<uint32_t>(AddWrap(w->base_direction.get(), turn)));
    if (entry != 0) gp<BulletRequest>(entry)->layer_offset = -1;
  }
  w->zigzag = SubWrap(0, w->zigzag.get());
}

namespace {
namespace formation_zigzag_shots {

// ---- the fourth character's formation -----------------------------------------------
//
// Its pieces are 36 bytes with their own hit points (fourth_formation.h);
// each piece has a collision handler record of its own, so a shot hits one
// piece, and a piece that runs out of hit points bursts alone.

XRT_CHECK_OFFSET(FourthFormationWork, pieces, offsetof(FormationWork, pieces));

struct FormationShot {
  uint8_t unknown_0[4];
  be<int32_t> damage;
};
XRT_CHECK_OFFSET(FormationShot, damage, 4);

// A piece's collision handler record: the next record of the chain, the
// word that shows the piece's sprite, and the piece it stands for.
struct PieceHandlerRecord {
  be<uint32_t> next;
  uint8_t unknown_4[4];
  be<uint32_t> sprite_shown;
  uint8_t unknown_12[28];
  be<uint32_t> piece;
};
XRT_CHECK_OFFSET(PieceHandlerRecord, sprite_shown, 8);
XRT_CHECK_OFFSET(PieceHandlerRecord, piece, 40);

// What the burst writes into the ring entries it gets.
struct BurstRingEntry {
  uint8_t unknown_0[100];
  be<uint32_t> word_100;
  uint8_t unknown_104[36];
  be<uint32_t> word_140;
};
XRT_CHECK_OFFSET(BurstRingEntry, word_100, 100);
XRT_CHECK_OFFSET(BurstRingEntry, word_140, 140);

constexpr uint32_t kBurstSound[] = {5, 90, 40, 32};
constexpr uint32_t kBurstEntryKind = 20, kBurstFlashKind = 21;
constexpr uint32_t kBurstEntryWord = 8, kBurstFlashWord = 2, kBurstFlashWord140 = 144;

}  // namespace formation_zigzag_shots
}  // namespace

// Every alive piece fires one plain bullet along its own heading.
void FourthFormationSideShotMotion(GuestContext& c, uint32_t object) {
  using namespace formation_zigzag_shots;
  const uint32_t work = gp<ObjectRecord>(object)->work_address.get();
  const gp<FormationWork> w(work);
  if (w->firing.get() == 0) return Idle(w);
  if (!BurstDue(w)) return;
  if (FireHeld(c)) return;
  for (uint32_t i = 0; i < kPieces; ++i) {
    const gp<FormationPiece> p = Piece(work, i);
    if (p->alive.get() == 0) continue;
    Shoot(c, object, 27, p->x.get(), p->y.get(), -20, p->direction.get());
  }
}

namespace {
namespace formation_zigzag_shots {

// A ring entry takes its position from the creation words: their x and the
// y two words on.
void PlaceOrigin(GuestContext& c, const FourthFormationPiece& piece) {
  CreationWords& origin = Creation(c);
  origin.x = piece.x.get();
  origin.y = piece.y.get();
}

// The piece's burst: its two ring entries, and its sprite hidden.
void BurstPiece(GuestContext& c, const gp<FourthFormationWork> w, uint32_t k, uint32_t score) {
  FourthFormationPiece& piece = w->pieces[k];
  piece.alive = 0;
  c.Call(sym::PushSoundCommandB, kBurstSound[0], kBurstSound[1], kBurstSound[2], kBurstSound[3]);
  const uint32_t value = score + 1;
  PlaceOrigin(c, piece);
  if (const gp<BurstRingEntry> entry(c.Call<uint32_t>(sym::AddKillEntry, kBurstEntryKind, value)); entry) {
    entry->word_100 = kBurstEntryWord;
  }
  PlaceOrigin(c, piece);
  // The value and flag words are the two after y.
  CreationWords& origin = Creation(c);
  origin.kind = kBurstFlashKind;
  origin.number = value;
  if (const gp<BurstRingEntry> entry(c.Call<uint32_t>(sym::AddKillEntry, kBurstFlashKind, value)); entry) {
    entry->word_100 = kBurstFlashWord;
    entry->word_140 = kBurstFlashWord140;
  }
  // The piece's handler record is the k-th of the chain; a shorter chain
  // hides nothing.
  gp<PieceHandlerRecord> node(gp<HitEntry>(w->hit_entry.get())->first_shape.get());
  for (uint32_t step = 0; step < k && node; ++step) node = gp<PieceHandlerRecord>(node->next.get());
  if (node) node->sprite_shown = 0;
}

}  // namespace formation_zigzag_shots
}  // namespace

uint32_t FormationPieceHit(GuestContext& c, uint32_t shot_address, uint32_t handler, uint32_t object) {
  using namespace formation_zigzag_shots;
  const gp<FourthFormationWork> w(gp<ObjectRecord>(object)->work_address.get());
  const uint32_t k = gp<PieceHandlerRecord>(handler)->piece.get();
  // The score words of the score object (where its draw order words lie).
  const gp<ObjectRecord> scorer(w->score_object.get());
  const uint32_t score = static_cast<uint32_t>(scorer->draw_order.get()) +
                         static_cast<uint32_t>(scorer->draw_order_offset.get());
  const gp<FormationShot> shot(shot_address);
  const gp<FormationDamageBlock> damage(w->damage_block.get());
  damage->damage_total = AddWrap(damage->damage_total.get(), shot->damage.get());
  c.Call(sym::memcpy, damage.address() + static_cast<uint32_t>(offsetof(FormationDamageBlock, last_shot)),
         shot_address, kFormationLastShotBytes);
  // A handler record naming no piece of the sixteen hits nothing more.
  if (k >= kPieces) return 1;
  FourthFormationPiece& piece = w->pieces[k];
  if (piece.hit_points.get() <= 0) return 1;
  piece.hit_flag = 1;
  if (w->guard_countdown.get() == 0) piece.hit_points = SubWrap(piece.hit_points.get(), shot->damage.get());
  if (piece.hit_points.get() > 0) return 1;
  BurstPiece(c, w, k, score);
  return 1;
}

// (The sideways, spread and zigzag motions and the piece hit run at the
// base routines' symbols, segment_ring.cpp and pivot_dasher.cpp.)

}  // namespace orvane::module
