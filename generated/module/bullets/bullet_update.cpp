// The enemy-bullet manager's frame: it expands the queued shot requests into
// bullets, applies a running cancel, and walks the active list in creation
// order, shifting every bullet by the frame's drift and running its kind's
// start or update routine or the dying step; bullets that end or leave the
// screen are freed.
//   Frame     - UpdateBullets
//   Requests  - ProcessShotRequests
//   Bullets   - CreateBullet, FreeBullet

#include <cstring>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/bullets/common_bullet_pool.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {
namespace bullet_update {

// The screen a bounded bullet must stay on, 16.16.
constexpr int32_t kScreenRight = 240 << 16;
constexpr int32_t kScreenBottom = 320 << 16;

constexpr uint16_t kBaseLayer = 213;
constexpr uint16_t kBurstSprites = 2719;
// The hit registry's group of the enemy bullets, with one shape each.
constexpr uint32_t kBulletHitGroup = 20;

bool OffScreen(gp<LiveBullet> b) {
  const int32_t x = b->x, y = b->y;
  return x < 0 || x > kScreenRight || y < 0 || y > kScreenBottom;
}

// --- Frame ------------------------------------------------------------------

void UpdateBullets(GuestContext& c) {
  if (Build().bullet_pool == BulletPoolVersion::kCommon) return StepCommonBulletPool(c);
  const BulletManager manager = BulletManager::Current(c);
  if (!manager) return;
  Word(c, sym::BulletNumberCount) = 0;

  ProcessShotRequests(c, manager.address());

  // A running cancel reaches the bullets just made, before their start.
  if (manager->cancel_countdown != 0) {
    ApplyRequestWord(c, static_cast<uint32_t>(manager->cancel_value.get()), 0);
    manager->cancel_countdown = SubWrap(manager->cancel_countdown.get(), 1);
  }

  Word(c, sym::FrameTallies, kLiveBulletTally) = static_cast<uint32_t>(manager->count.get());
  if (manager->count == 0) return;

  const GameBlock block(manager->game_block);
  const int32_t drift = block.bullet_drift(block->stage == 0);

  gp<LiveBullet> b(manager->head);
  while (b) {
    b->x = AddWrap(b->x.get(), drift);
    switch (static_cast<int8_t>(b->state)) {
      case kBulletDying:
        if (UpdateDyingBullet(c, b) == 0) {
          b = gp<LiveBullet>(FreeBullet(c, manager.address(), b));
          continue;
        }
        break;
      case kBulletNew:
        c.Call(BulletKindOf(c, b->kind)->start.get(), b);
        b->state = kBulletLive;
        break;
      case kBulletLive:
        if (c.Call<uint32_t>(BulletKindOf(c, b->kind)->update.get(), b) == 0) {
          b = gp<LiveBullet>(FreeBullet(c, manager.address(), b));
          continue;
        }
        break;
      default:
        break;
    }
    if (b->bounded != 0 && OffScreen(b)) {
      b = gp<LiveBullet>(FreeBullet(c, manager.address(), b));
    } else {
      b = gp<LiveBullet>(b->next);
    }
  }
}

}  // namespace bullet_update

// --- Requests ---------------------------------------------------------------

// A pattern: ways of fans, every bullet of a fan at each speed step in turn,
// way by way from the first angle upward. Angles wrap in 16 bits; only the
// low 9 reach the bullet.
//
// A refused bullet ends the pattern: every reason for a refusal (no
// manager, fire held, the limit reached, a kind without a start routine)
// holds for the rest of the pattern, so its remaining bullets would all be
// refused. Stopping keeps a pattern of up to 65,535 x 65,535 x 65,535 from
// spinning on refusals; what it makes is the same.
static void CreatePattern(GuestContext& c, gp<BulletRequest> r, uint32_t bullet_template) {
  const uint32_t ways = r->ways, way_spacing = r->way_spacing;
  const uint32_t per_way = r->fan_count, spacing = r->fan_spacing;
  const uint32_t steps = r->speed_steps;
  const int16_t increment = r->speed_increment;
  if (ways == 0 || per_way == 0 || steps == 0) return;

  const auto half_before = [](uint32_t n, uint32_t step) {
    return step * ((n + 1) / 2 - 1) + (n % 2 == 0 ? step / 2 : 0);
  };
  auto a = static_cast<uint16_t>(r->direction.get() - half_before(ways, way_spacing));
  const auto inner = static_cast<uint16_t>(0u - half_before(per_way, spacing));

  for (uint32_t way = 0; way < ways; ++way) {
    auto s = static_cast<uint16_t>(a + inner);
    for (uint32_t k = 0; k < per_way; ++k) {
      int16_t speed = r->speed;
      for (uint32_t step = 0; step < steps; ++step) {
        if (CreateBullet(c, r->kind, r->x, r->y, speed, s, bullet_template,
                         static_cast<uint16_t>(r->layer_offset.get())) == 0) {
          return;
        }
        speed = static_cast<int16_t>(speed + increment);
      }
      s = static_cast<uint16_t>(s + spacing);
    }
    a = static_cast<uint16_t>(a + way_spacing);
  }
}

void ProcessShotRequests(GuestContext& c, uint32_t address) {
  const BulletManager manager(address);
  for (int32_t i = 0; i < manager->request_count; ++i) {
    const gp<BulletRequest> r = manager.request(static_cast<uint32_t>(i));
    const uint32_t bullet_template =
        r->has_template != 0 ? r.address() + static_cast<uint32_t>(offsetof(BulletRequest, bullet_template)) : 0;
    if (r->state == kRequestSingle) {
      CreateBullet(c, r->kind, r->x, r->y, r->speed, r->direction, bullet_template,
                   static_cast<uint16_t>(r->layer_offset.get()));
    } else if (r->state == kRequestPattern) {
      CreatePattern(c, r, bullet_template);
    }
    r->state = kRequestEmpty;
  }
  manager->request_count = 0;
}

// --- Bullets ----------------------------------------------------------------

namespace bullet_update {

// The fourth character's modules start a bullet by a rule of their own. Read
// one way, the manager's creation differs from the base steps only in the
// second character's modules, so these would raise the first mode's speed by
// the base shifts of the speed-up word and the level, cut the reduced fire to
// two thirds and test the extra-speed word at the base offset. Read the other
// way, the emitter's list of what each library does gives these modules their
// own rule. That list names the libraries and this routine one by one, so it
// holds: the first mode adds an eighth of the speed-up word, whatever the
// level, and holds the speed at 16 or more; the extra-speed switch (where
// their layout has it) adds a flat 32 to the moving speed; nothing slows the
// reduced fire.
void SetVostikStartSpeed(gp<LiveBullet> b, GameBlock block, uint32_t mode, uint32_t speed_up) {
  if (mode == 0) {
    int16_t base = static_cast<int16_t>(b->requested_speed.get() + static_cast<int32_t>(speed_up >> 3));
    if (base < 16) base = 16;
    b->requested_speed = base;
  }
  const int16_t base = b->requested_speed;
  b->speed = base >= 3 ? base : int16_t{2};
  if (mode == 0 && block.bullet_extra_speed(true) != 0) b->speed = static_cast<int16_t>(b->speed.get() + 32);
}

// The speed a new bullet moves at: the request's speed with the pool's
// bonus, raised in the first mode by the speed-up word (and held at 16 or
// more there), never below 2, and with the first mode's extra speed or the
// slowing of the reduced fire.
void SetStartSpeed(const GuestContext& c, gp<LiveBullet> b, GameBlock block, bool own_layout) {
  const uint32_t mode = Word(c, sym::BulletModeCopy);
  const uint32_t speed_up = Word(c, sym::BulletSpeedUpWord);

  if (Build().create_bullet == CreateBulletVersion::kVostik) {
    SetVostikStartSpeed(b, block, mode, speed_up);
    return;
  }
  if (mode == 0) {
    int16_t base = b->requested_speed;
    base = static_cast<int16_t>(base + static_cast<int32_t>(speed_up >> 5));
    if (static_cast<uint32_t>(block->stage.get()) > 2) {
      base = static_cast<int16_t>(base + static_cast<int32_t>(speed_up >> 4));
    }
    if (base <= 16) base = 16;
    b->requested_speed = base;
  }
  const int16_t base = b->requested_speed;
  b->speed = base >= 3 ? base : int16_t{2};
  if (mode == 0 && block.bullet_extra_speed(own_layout) != 0) {
    b->speed = static_cast<int16_t>(b->speed.get() + static_cast<int32_t>((speed_up >> 4) + (speed_up >> 5) + 8));
  }
  if (!own_layout && mode == 1 && GameBlock::Current(c)->fire_anywhere == 0) {
    b->speed = static_cast<int16_t>(2 * (b->speed.get() / 3));
  }
}

// The afterimages: one for every fifth of the speed beyond the mode's
// threshold, at most five.
void SetTrailLength(const GuestContext& c, gp<LiveBullet> b) {
  const auto mode = static_cast<int32_t>(Word(c, sym::BulletModeCopy).get());
  const int32_t threshold = mode < 1 ? 44 : 96;
  int32_t t = b->speed.get() - threshold;
  if (t > threshold) t = threshold;
  b->trail_length = static_cast<int8_t>(t / (threshold / 5));
}

void TakeTemplate(gp<LiveBullet> b, uint32_t address) {
  if (address == 0) {
    b->timed_motion = 0;
    return;
  }
  const gp<BulletTemplate> t(address);
  b->owner = t->owner.get();
  b->template_word_4 = t->word_4.get();
  b->timed_motion = t->timed_motion.get();
  std::memcpy(HostOf(b.address() + offsetof(LiveBullet, speed_step)),
              HostOf(address + offsetof(BulletTemplate, speed_step)),
              sizeof(BulletTemplate) - offsetof(BulletTemplate, speed_step));
}

// The bullet's entry in the hit registry, its shape following the bullet's
// position. Without an entry (the registry full) the bullet flies without
// one; an entry without a shape gets no shape words.
void RegisterBullet(GuestContext& c, gp<LiveBullet> b) {
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddSpriteToList, 1u, kBulletHitGroup));
  b->hit_entry = entry.address();
  if (!entry) return;
  if (const gp<HitShape> shape(entry->first_shape); shape) {
    if (entry->copy_word != 0) shape->params.copy_word = entry->copy_word.get();
    shape->params.position = b.address() + static_cast<uint32_t>(offsetof(LiveBullet, x));
  }
  entry->handler = c.Address(sym::BulletHitRoutine);
  entry->context = b.address();
  entry->enabled = 1;
}

// Links the bullet at the tail of the active list. An empty list is known by
// its count, not by its head.
void LinkBullet(BulletManager manager, gp<LiveBullet> b) {
  if (manager->count != 0) {
    gp<LiveBullet>(manager->tail)->next = b.address();
    b->previous = manager->tail.get();
  } else {
    manager->head = b.address();
    b->previous = 0;
  }
  b->next = 0;
  manager->tail = b.address();
  manager->count = manager->count + 1;
}

}  // namespace bullet_update

uint32_t CreateBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int16_t speed, uint16_t angle,
                      uint32_t bullet_template, uint16_t priority) {
  using namespace bullet_update;
  if (Build().bullet_pool == BulletPoolVersion::kCommon) {
    return EmitCommonBullet(c, kind, x, y, speed, angle, bullet_template, priority);
  }
  if (Build().bullet_pool == BulletPoolVersion::kAmbrel) {
    return AmbrelSpawnLiveBullet(c, kind, x, y, speed, angle, bullet_template, priority);
  }
  kind &= 0xFF;
  const BulletManager manager = BulletManager::Current(c);
  if (!BulletMayStart(c, manager, kind)) return 0;

  be<uint32_t>& take = Word(c, sym::BulletRingTake);
  const gp<LiveBullet> b(Word(c, sym::BulletFreeRing, take));
  take = take + 1 == kBullets ? 0 : take + 1;
  be<uint32_t>& created = Word(c, sym::FrameTallies, kCreatedBulletTally);
  created = created + 1;

  // The second and fourth characters' creation reads the drift and
  // extra-speed words where their own layout has them; the other libraries
  // that run these steps read them at the base build's offsets.
  const bool own_layout = Build().create_bullet != CreateBulletVersion::kBase;
  const GameBlock block(b->game_block);
  b->y = y;
  b->priority = priority;
  b->state = kBulletNew;
  b->kind = static_cast<uint8_t>(kind);
  b->number_mode = 0;
  b->bounded = 1;
  b->created = 1;
  b->base_layer = kBaseLayer;
  b->layer = static_cast<int16_t>((priority + kBaseLayer) & 511);
  b->x = SubWrap(x, block.bullet_start_drift(own_layout).get());
  b->requested_speed = static_cast<int16_t>(AddWrap(speed, static_cast<int32_t>(Word(c, sym::BulletSpeedBonus).get())));

  SetStartSpeed(c, b, block, own_layout);
  SetTrailLength(c, b);

  b->angle = static_cast<uint16_t>(angle & kAngleMask);
  const int32_t s = b->speed;
  b->vy = MulWrap(Sine(c, angle + 128u), s);
  b->vx = MulWrap(Sine(c, angle), s);

  b->frame = 0;
  b->timer = 0;
  b->sprite_mode = kBurstSprites;
  b->timer_reload = 1;

  TakeTemplate(b, bullet_template);
  RegisterBullet(c, b);
  LinkBullet(manager, b);
  return b.address();
}

uint32_t FreeBullet(GuestContext& c, uint32_t address, gp<LiveBullet> b) {
  const BulletManager manager(address);
  be<uint32_t>& back = Word(c, sym::BulletRingReturn);
  Word(c, sym::BulletFreeRing, back) = b.address();
  back = back + 1 == kBullets ? 0 : back + 1;
  b->state = kBulletFree;

  // With the release queue full the entry stays registered but switched off,
  // so no hit reaches the record once it is reused. The bullet keeps its
  // entry word (a dying bullet has already given it up).
  if (b->hit_entry != 0) RetireHitEntry(c, gp<HitEntry>(b->hit_entry));

  manager->count = manager->count - 1;
  const uint32_t next = b->next, previous = b->previous;
  if (previous != 0) {
    gp<LiveBullet>(previous)->next = next;
  } else {
    manager->head = next;
  }
  if (next != 0) {
    gp<LiveBullet>(next)->previous = previous;
  } else {
    manager->tail = previous;
  }
  return next;
}

XRT_GUEST_ROUTINE(sym::UpdateBullets, bullet_update::UpdateBullets);
XRT_GUEST_ROUTINE(sym::ProcessShotRequests, ProcessShotRequests);
XRT_GUEST_ROUTINE(sym::CreateBullet, CreateBullet);
XRT_GUEST_ROUTINE(sym::FreeBullet, FreeBullet);

}  // namespace orvane::module
