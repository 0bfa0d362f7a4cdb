// Scene group 2's spawn: one volley of the kind's elements from the
// caller's position, each with its own start offset, angle, sprite and value
// records, while the block stays below the kind's limit of active elements.
#include "generated/module/math/random_angles.h"
#include "generated/module/stage/scene_groups.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// The kind's records of one element of a volley.
struct VolleySpriteRecord {
  be<uint32_t> sprite_set;
  be<uint32_t> sprite_word;
};
XRT_CHECK_SIZE(VolleySpriteRecord, 8);
struct VolleyValueRecord {
  be<uint32_t> value;
  be<int32_t> hit_points;
};
XRT_CHECK_SIZE(VolleyValueRecord, 8);

constexpr uint32_t kPlainVolleys = 2;
constexpr uint32_t kVolleyCounts = 3;   // the spawn's counter 0..2
constexpr uint32_t kByteCounts = 14;    // the spawn's counter 0..13
constexpr uint32_t kVolleyCounter = 3;  // each volley index's counter 0..2
constexpr uint8_t kVolleyReload = 2;
constexpr uint32_t kFirstVolleyLayer = 4;
constexpr uint32_t kVolleySound = 68;
constexpr uint32_t kVolleyVolume = 20;
constexpr uint32_t kVolleyPriority = 16;
constexpr uint32_t kVolleySoundHold = 3;

uint32_t Next(uint32_t value, uint32_t count) { return value + 1 == count ? 0 : value + 1; }

uint32_t SceneGroup2Spawn(GuestContext& c, gp<SceneSpawnRecord> s) {
  const uint32_t side = OwnerSide(*s);
  // The side is the owner's: any other value lies outside the pool.
  if (side >= kSceneSides) return 0;
  const uint32_t kind = s->kind;
  uint32_t n = *HostOf(c.Address(sym::SceneGroup2Counts) + kind);
  uint32_t volleys = *HostOf(c.Address(sym::SceneGroup2Volleys) + kind);
  if (PlainPlayMode(c) && volleys > kPlainVolleys) volleys = kPlainVolleys;
  const int32_t speed = static_cast<int16_t>(TableHalf(c, sym::SceneGroup2Speeds, kind));
  // The count is the game data's: a volley has no more elements than the
  // block has volley indices.
  if (n > kGroup2Volleys) n = kGroup2Volleys;

  const gp<SceneGroup2Block> block = Group2Blocks(c) + static_cast<int32_t>(side);
  if (block->active.get() >= n * volleys) return 0;

  // The search goes on from where the last volley's stopped.
  uint32_t found[kGroup2Volleys];
  uint32_t count = 0;
  for (uint32_t step = 0; step < kGroup2Elements && count < n; ++step) {
    const uint32_t ring = Next(block->ring, kGroup2Elements);
    block->ring = ring;
    if (block->elements[ring].head.state == kElementFree) found[count++] = ring;
  }
  block->counter3 = Next(block->counter3, kVolleyCounts);
  block->counter14 = Next(block->counter14, kByteCounts);

  // Only the elements found start.
  for (uint32_t j = 0; j < count; ++j) {
    SceneGroup2Element& element = block->elements[found[j]];
    SceneElement& e = element.head;
    const uint32_t o = VolleyElementAddress(block, found[j]);
    const gp<VolleySpriteRecord> sprite =
        KindRecord<VolleySpriteRecord>(c, sym::SceneGroup2SpriteTable, kind) +
        static_cast<int32_t>(j);
    const gp<ScenePositionRecord> position =
        KindRecord<ScenePositionRecord>(c, sym::SceneGroup2PositionTable, kind) +
        static_cast<int32_t>(j);
    const gp<VolleyValueRecord> value =
        KindRecord<VolleyValueRecord>(c, sym::SceneGroup2ValueTable, kind) +
        static_cast<int32_t>(j);

    e.slot = static_cast<uint8_t>(j);
    block->use_count[j] = block->use_count[j].get() + 1;
    block->active = block->active.get() + 1;
    block->volley_counter[j] = Next(block->volley_counter[j], kVolleyCounter);
    e.flicker = static_cast<uint8_t>(block->volley_counter[j].get());

    e.frame = static_cast<uint8_t>(block->counter3.get());
    e.table_byte = static_cast<uint8_t>(Word(c, sym::SceneGroup2ByteTable, block->counter14).get());
    e.timer = 0;
    e.reload = kVolleyReload;

    e.sprite_set = sprite->sprite_set;
    e.sprite_word = sprite->sprite_word;
    e.owner = s->owner;
    e.state = kElementStarted;
    e.side = static_cast<uint8_t>(side);

    e.x = AddWrap(position->x, s->x);
    e.y = AddWrap(position->y, s->y);
    e.kind = static_cast<uint8_t>(kind);
    e.growth = speed;
    e.angle = position->angle.get() & kAngleMask;

    e.value_b = MulWrap(value->value.get(), 100u) / 100;
    e.value = value->value;
    e.hit_points = value->hit_points;

    const uint32_t angle = static_cast<uint32_t>(e.angle.get());
    e.velocity_y = MulWrap(Sine(c, angle + 128), speed);
    e.velocity_x = MulWrap(Sine(c, angle), speed);

    const gp<HitEntry> entry(
        c.Call<uint32_t>(sym::RegisterHitEntry, 1u, side + kFirstVolleyLayer));
    e.entry = entry.address();
    // A full display list: the element ends at once, as one that flew out
    // of the field would.
    if (!entry) {
      EndVolleyElement(c, *block, element);
      continue;
    }
    FirstCell(entry)->params.tag = 0;
    entry->context = o;
    entry->handler = c.Address(sym::SceneGroup2Hit);

    e.sub_state = 0;
    e.routine = c.Address(sym::SceneGroup2Main);
  }

  be<uint32_t>& hold = Word(c, sym::SoundRepeatGuardB);
  if (hold == 0 && Word(c, sym::SoundRepeatGuardA) == 0) {
    hold = kVolleySoundHold;
    c.Call(sym::PushSoundCommandB, side + kSideSoundSlot, kVolleySound, kVolleyVolume,
           kVolleyPriority);
  }
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SceneGroup2Spawn, SceneGroup2Spawn);

}  // namespace orvane::module
