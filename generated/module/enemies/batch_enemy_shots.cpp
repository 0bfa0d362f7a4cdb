// The common build's shots of two enemy batches that take their bullets
// from the pool themselves: the ring of eight of the first batch's enemy A,
// and the ordinary shot of the second batch's family of eight.

#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/enemies/escort_flyer.h"
#include "generated/module/enemies/small_gunner.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace batch_enemy_shots {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

bool NoFire(const GuestContext& c) { return Word(c, sym::NoFireTimer).get() != 0; }

gp<BulletRequest> Take(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle) {
  return gp<BulletRequest>(c.Call<uint32_t>(sym::AllocBullet, kind, x, y,
                                            static_cast<int32_t>(static_cast<int16_t>(speed)),
                                            static_cast<uint32_t>(angle) & 0xFFFF));
}

void AttachTemplate(gp<BulletRequest> request, gp<BulletTemplate> t) {
  request->has_template = 1;
  std::memcpy(&request->bullet_template, t.get(), sizeof(BulletTemplate));
}

// ---- The first batch's enemy A -------------------------------------------------

constexpr uint32_t kRingBullet = 145;
constexpr int32_t kRingBullets = 8, kRingStep = 64;

// Eight bullets all round from a point of the enemy, at any height.
void Batch1EnemyARingShot(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = frame.Alloc<BulletTemplate>();
  t->owner = object.address();
  t->speed_step = -3;
  t->speed_limit = 19;
  t->kind_words[0] = 24;
  t->kind_words[1] = 1;
  t->kind_words[2] = AddWrap(static_cast<int32_t>(Word(c, sym::EmitterShotSpeed).get()), 16);
  t->kind_words[3] = 1;
  t->kind_words[4] = 1;
  t->kind_words[5] = 1;
  if (NoFire(c)) return;
  for (int32_t i = 0; i < kRingBullets; ++i) {
    const gp<BulletRequest> b = Take(c, kRingBullet, x, y, 0, i * kRingStep);
    if (b) AttachTemplate(b, t);
  }
}

// ---- The second batch's family ------------------------------------------------

constexpr uint32_t kSmallBullet = 15, kLargeBullet = 18;

// The family's one-bullet shot from (x, y): the larger bullet from the
// third stage on, slower in modes 1 and 2.
void Batch2FamilyFireShot(GuestContext& c, gp<SmallGunnerWork> work, gp<ObjectRecord> owner, int32_t x, int32_t y,
                          int32_t speed, uint32_t angle) {
  const bool plain = Build().object_shot_rules.family_plain_shot;
  const uint32_t kind = !plain && work->stage_index >= 2 ? kLargeBullet : kSmallBullet;
  const uint32_t mode = work->mode_word;
  if (mode > 2) return;
  // The second mode fires even while the no-fire word is set, with a
  // pattern request of its own (in the common build).
  const bool pattern = mode == 2 && !plain;
  if (!pattern && NoFire(c)) return;
  // Only the owner word is the shot's own; the rest of the block is zeroed.
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = frame.Alloc<BulletTemplate>();
  t->owner = owner.address();
  constexpr int32_t kSlowing[] = {0, 14, 6};
  const gp<BulletRequest> b = Take(c, kind, x, y, SubWrap(speed, kSlowing[mode]), angle);
  if (!pattern) {
    c.Call(sym::CopyBulletTemplate, b.address(), t.address());
    return;
  }
  if (!b) return;
  b->state = kRequestPattern;
  b->speed_steps = 2;
  b->speed_increment = 3;
  AttachTemplate(b, t);
}

}  // namespace batch_enemy_shots
}  // namespace

using namespace batch_enemy_shots;

// The ring takes the place of the escort flyer's death ring, which the
// flyer's hit fires through its symbol.
ORVANE_ROUTINE_VERSIONS(sym::EscortFlyerDeathRing, &BuildDescriptor::object_shots, &EscortFlyerDeathRing,
                        &Batch1EnemyARingShot);
// The family's shot takes the place of the small gunners' shot: every
// gunner's update fires through it.
ORVANE_ROUTINE_VERSIONS(sym::SmallGunner_FireShot, &BuildDescriptor::object_shots, &SmallGunnerFireShot,
                        &Batch2FamilyFireShot);

}  // namespace orvane::module
