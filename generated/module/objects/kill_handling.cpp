// What happens as a unit is destroyed, in the libraries that carry their own
// forms of it: the score effect of a destroyed object and its link to the
// player who made the kill, the burst of an object that a player's shots
// wear down, and the kill request that cancels the enemy bullets.
//   Score effect  - DestroyedScoreEntry (first character's normal module,
//                   at the drift orb's end burst)
//   Damage burst  - ShotDamageBurst (every library but the base one, at the
//                   swoop craft's hit)
//   Kill request  - PostKillRequest (first character's normal module, and
//                   the fourth character's form)
#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/bullets/cancel_request.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/swoop_craft.h"
#include "generated/module/enemies/timed_twin_core.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace kill_handling {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The origin words of the next ring entry or effect, with the value and
// flag words after them.
void SetOrigin(const GuestContext& c, int32_t x, int32_t y) {
  CreationWords& origin = Creation(c);
  origin.x = x;
  origin.y = y;
}
void SetOrigin(const GuestContext& c, int32_t x, int32_t y, uint32_t value, uint32_t flag) {
  SetOrigin(c, x, y);
  Creation(c).number = value;
  Creation(c).kind = flag;
}

// An object's score words are the draw words the type's set-up fills:
// +168 and +184 its base score, +172 and +188 the score of a kill worth
// its bonus.
int32_t BaseScore(const ObjectRecord& o) { return AddWrap(o.draw_order.get(), o.draw_order_offset.get()); }

// --- Score effect -----------------------------------------------------------

// The kill of the destroyed unit: the kind word (1: a player made it), the
// switch word and the player's record, 1,624 bytes into the unit's block.
struct KillTripleBlock {
  uint8_t owned_0[1624];
  be<uint32_t> kind;
  be<uint32_t> switch_word;
  be<uint32_t> player;
};
XRT_CHECK_OFFSET(KillTripleBlock, kind, 1624);
XRT_CHECK_OFFSET(KillTripleBlock, player, 1632);

struct DestroyedScoreRecord {
  be<uint32_t> unit_block;  // holds the kill at +1624
  uint8_t owned_4[4];
  be<uint32_t> object;
  be<int32_t> x;
  be<int32_t> y;
};
XRT_CHECK_OFFSET(DestroyedScoreRecord, object, 8);
XRT_CHECK_OFFSET(DestroyedScoreRecord, y, 16);

constexpr uint32_t kScoreEntryKind = 1;
constexpr uint32_t kScoreValueBias = 2;
constexpr uint32_t kUnlinkedKillEffect = 125;

void ScoreEntryOfDestroyed(GuestContext& c, gp<DestroyedScoreRecord> record) {
  const DestroyedScoreRecord& r = *record;
  const ObjectRecord& o = *gp<ObjectRecord>(r.object);
  const int32_t bonus = o.draw_order_overrides[0];
  const int32_t value = bonus >= 0 ? AddWrap(bonus, o.draw_order_offsets[0].get())
                                   : AddWrap(o.draw_order_offset.get(), o.draw_order.get());
  const uint32_t shown = static_cast<uint32_t>(value) + kScoreValueBias;
  SetOrigin(c, r.x, r.y, shown, 1);
  const uint32_t entry = c.Call<uint32_t>(sym::SpawnDelayedEffect, kScoreEntryKind, shown);

  const KillTripleBlock& kill = *gp<KillTripleBlock>(r.unit_block);
  if (kill.kind != 1) return;
  // The link of this library takes the switch word and the player alone.
  LinkKill(c, entry, o.class_word, kill.switch_word, kill.player, o.free_words[0], o.free_words[1]);
  if (kill.switch_word == 0) {
    // A kill nobody is credited with gets the plain effect.
    SetOrigin(c, r.x, r.y, kUnlinkedKillEffect, 0);
    c.Call<uint32_t>(sym::SpawnEffect, 0u, kUnlinkedKillEffect, 0u);
  }
}

// --- Damage burst -------------------------------------------------------------

struct DamageBurstWork {
  uint8_t owned_0[16];
  be<int32_t> x, y;
  uint8_t owned_24[12];
  be<int32_t> speed;
  be<int32_t> direction;  // 512 units a turn
  uint8_t owned_44[48];
  be<int32_t> hit_points;
  be<uint32_t> object;         // the object's own record
  uint8_t owned_100[12];
  be<uint32_t> hit_entry;      // its collision entry, or 0
  uint8_t owned_116[36];
  be<int32_t> bullet_style;    // 0 a plain bullet, 1 one with a timed speed step
};
XRT_CHECK_OFFSET(DamageBurstWork, x, 16);
XRT_CHECK_OFFSET(DamageBurstWork, speed, 36);
XRT_CHECK_OFFSET(DamageBurstWork, hit_points, 92);
XRT_CHECK_OFFSET(DamageBurstWork, object, 96);
XRT_CHECK_OFFSET(DamageBurstWork, hit_entry, 112);
XRT_CHECK_OFFSET(DamageBurstWork, bullet_style, 152);

struct PlayerShotHit {
  uint8_t owned_0[4];
  be<int32_t> damage;
};
XRT_CHECK_OFFSET(PlayerShotHit, damage, 4);

constexpr uint32_t kDebrisKind = 4, kFlashKind = 0;
constexpr int32_t kTumbleSpeed = 20;
constexpr uint32_t kBurstBulletKind = 25;
constexpr int32_t kPlainBurstBulletSpeed = -7;

// Every shard of the burst drifts; the debris and the flash keep their
// values as the ring's entry hands them out, and a full ring skips them.
void ThrowShard(GuestContext& c, uint32_t entry, int32_t speed, uint32_t angle, int32_t delay, int32_t alpha) {
  if (entry) gp<DelayedEffectRecord>(entry)->flags = 2;
  c.Call<uint32_t>(sym::SetVelocityFromAngle, entry, speed, angle);
  if (!entry) return;
  if (delay >= 0) gp<DelayedEffectRecord>(entry)->start_delay = delay;
  gp<DelayedEffectRecord>(entry)->alpha = alpha;
}

void FireBurstBullet(GuestContext& c, const DamageBurstWork& w) {
  if (Word(c, sym::NoFireTimer) != 0) return;
  const int32_t style = w.bullet_style;
  if (style != 0 && style != 1) return;
  StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> shot = frame.Alloc<BulletTemplate>();
  shot->owner = w.object.get();
  int32_t speed = kPlainBurstBulletSpeed;
  if (style == 1) {
    // A bullet that speeds up from 1: the bullets add the speed bias of the
    // game mode to the speed they are asked for.
    speed = static_cast<int16_t>(SubWrap(1, static_cast<int32_t>(Word(c, sym::BulletSpeedBias).get())));
    shot->timed_motion = 1;
    shot->speed_step = 1;
    shot->step_counter = 8;
    shot->step_reload = 1;
    shot->speed_limit = -1;
  }
  const uint32_t entry = c.Call<uint32_t>(sym::AllocBullet, kBurstBulletKind, w.x.get(), w.y.get(), speed,
                                          static_cast<uint32_t>(w.direction.get()) & 0xFFFF);
  c.Call<uint32_t>(sym::CopyBulletTemplate, entry, shot.address());
  if (entry) *gp<be<uint16_t>>(entry + 16) = 1;
}

// --- Kill request ---------------------------------------------------------------

struct KillRequestWords {
  be<uint32_t> cancel;
  uint8_t owned_4[8];
  be<uint32_t> switch_word;
  be<uint32_t> player;
};
XRT_CHECK_OFFSET(KillRequestWords, switch_word, 12);
XRT_CHECK_OFFSET(KillRequestWords, player, 16);

constexpr int32_t kCancelFrames = 96;
constexpr int32_t kKillFrames = 176;

void PostRequest(GuestContext& c, int32_t frames, int32_t flag) {
  const BulletManager manager = BulletManager::Current(c);
  if (!manager) return;
  manager->cancel_countdown = frames;
  manager->cancel_value = flag;
  c.Call(sym::ApplyRequestWord, static_cast<uint32_t>(flag), 0u);
}

}  // namespace kill_handling
}  // namespace

using namespace kill_handling;

// The first character's normal module's end burst of the drift orb (it
// runs at the burst's symbol): the orb's work area begins with the parent's
// work area, its own record and its position, as the record read here.
void DestroyedScoreEntry(GuestContext& c, uint32_t record) {
  ScoreEntryOfDestroyed(c, gp<DestroyedScoreRecord>(record));
}

// The common build's destruction of the swoop craft (it runs at the craft's
// hit symbol): 1 while the hit points last, 0 for the hit that uses them up.
uint32_t ShotDamageBurst(GuestContext& c, uint32_t shot_address, uint32_t, uint32_t object_address) {
  const gp<PlayerShotHit> shot(shot_address);
  const gp<ObjectRecord> object(object_address);
  DamageBurstWork& w = *gp<DamageBurstWork>(object->work_address);
  const gp<ObjectRecord> own(w.object);
  const int32_t score = BaseScore(*own);
  if (w.hit_points <= 0) return 1;
  w.hit_points = SubWrap(w.hit_points.get(), shot->damage.get());
  if (w.hit_points > 0) return 1;

  c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);
  // The first shard flies off to one side of the object's heading, never
  // along it.
  const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 14u));
  const int32_t offset = r < 7 ? r - 11 : r - 3;
  const int32_t x = w.x, y = w.y, direction = w.direction;
  const auto score_word = static_cast<uint32_t>(score);

  SetOrigin(c, x, y);
  ThrowShard(c, c.Call<uint32_t>(sym::SpawnDelayedEffect, kDebrisKind, score_word), w.speed,
             static_cast<uint32_t>(AddWrap(direction, MulWrap(4, offset))), -1, 144);
  SetOrigin(c, x, y);
  ThrowShard(c, c.Call<uint32_t>(sym::SpawnDelayedEffect, kFlashKind, score_word), w.speed / 2,
             static_cast<uint32_t>(direction), 2, 80);
  SetOrigin(c, x, y, score_word, 0);
  const uint32_t last = c.Call<uint32_t>(sym::SpawnDelayedEffect, kFlashKind, score_word);
  if (last) gp<DelayedEffectRecord>(last)->flags = 2;
  const uint32_t tumble = 8 * c.Call<uint32_t>(sym::RandomInt, 63u);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, last, kTumbleSpeed, tumble);
  if (last) {
    gp<DelayedEffectRecord>(last)->start_delay = 1;
    gp<DelayedEffectRecord>(last)->alpha = 64;
  }

  FireBurstBullet(c, w);

  if (w.hit_entry != 0) gp<HitEntry>(w.hit_entry)->enabled = 0;
  c.Call(sym::EnlistObject, own.address());
  return 0;
}

// The timed core's request in the first character's normal library and the
// fourth character's (they run it at the core's request symbol): a cancel
// while the core's time ran out, else the kill, credited to the player who
// made it through the switch in mode 1.
//
// The fourth character's modules have two accounts of this request. The
// timed core's account says they run the first character's normal module's
// request as it stands. The kill handling's account gives them their own
// build of it: the kill flag 0 where that module posts 1, the base layout's
// work words (from +7688, not +7692) and their own request word. The kill
// handling's account is the one that describes this routine, library by
// library, so the fourth character's form is followed.
void PostKillRequest(GuestContext& c, gp<ObjectRecord> object) {
  const bool vostik = Build().post_kill_request == KillHandlingVersion::kVostik;
  const KillRequestWords& w = *gp<KillRequestWords>(object->work_address + Build().post_kill_request_words);
  if (w.cancel != 0) {
    PostRequest(c, kCancelFrames, -1);
    return;
  }
  if (w.switch_word != 0 && GameBlock::Current(c)->mode == 1) {
    // The player who made the kill through the switch is credited.
    RequestBulletCancel(c, static_cast<uint32_t>(kKillFrames), w.player.get(), w.switch_word.get(), 0);
    return;
  }
  PostRequest(c, kKillFrames, vostik ? 0 : 1);
}


}  // namespace orvane::module
