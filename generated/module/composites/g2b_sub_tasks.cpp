// The steps that G2B's sub-tasks share: the split fans, the side launches,
// the rings and the twin streams.
#include "generated/module/composites/g2b_sub_tasks.h"

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/enemies/body_layout.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2b_sub_tasks {

constexpr uint32_t kSideLaunchType = 141;
// Must stay a power of two: the table index is wrapped by masking with this count less one.
constexpr uint32_t kSideLaunchTableEntries = 4;

constexpr uint32_t kRingBullets = 32;
// 32 bullets 16 units apart span 512 units, twice the 256 that turns a bullet back through the
// centre, so the ring closes evenly.
constexpr uint32_t kRingSpacing = 16;
// The ring starts 64 pixels left, and an odd side word adds 128, which puts it 64 pixels right.
constexpr int32_t kRingLeft = 0x400000, kRingSideStep = 0x800000, kRingRise = 0x440000;

constexpr int32_t kStreamSide = 0xC0000, kStreamRise = 0x1C0000;
constexpr uint32_t kStreamTurn = 2;

}  // namespace g2b_sub_tasks
}  // namespace

void FireG2BSplitFan(GuestContext& c, gp<ObjectRecord> owner, const G2BSplitFan& fan) {
  // Read once, so a set word holds back the whole fan, while the height test and the pool are
  // tried again for every bullet.
  const bool blocked = Word(c, sym::NoFireTimer).get() != 0;
  auto fire = [&](int32_t heading) {
    if (blocked) return;
    if (!FiresAtHeight(PlayerStateSet(c), fan.at.y)) return;
    // Speed keeps its sign through the 16-bit narrowing, while a heading below 0 wraps: -8 is
    // passed as 0xFFF8.
    const uint32_t entry = c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(fan.kind) & 0xFF, fan.at.x,
                                            fan.at.y, static_cast<int32_t>(static_cast<int16_t>(fan.speed)),
                                            static_cast<uint32_t>(heading) & 0xFFFF);
    // A failed allocation drops only this bullet; the loop still tries the others.
    if (entry == 0) return;
    // The template lives in a zeroed frame: only its owner word is the
    // fan's own, and no stale stack bytes reach the bullet.
    WithParameterBlock(
        c, sizeof(BulletTemplate), [&](gp<be<int32_t>> t) { t[0] = static_cast<int32_t>(owner.address()); },
        [&](gp<be<int32_t>> t) { return c.Call<uint32_t>(sym::CopyBulletTemplate, entry, t.address()); });
  };
  // With centre 288, half gap 32 and step 8, the first pair leaves at 256 and 320 and the second
  // at 248 and 328. A negative half gap swaps the two edges, so the fans cross.
  const int32_t first = SubWrap(fan.centre, fan.half_gap);
  const int32_t second = AddWrap(fan.centre, fan.half_gap);
  for (int32_t k = 0; k < fan.pairs; ++k) {
    const int32_t spread = MulWrap(fan.step, k);
    fire(SubWrap(first, spread));
    fire(AddWrap(second, spread));
  }
}

void LaunchG2BSide(GuestContext& c, gp<ObjectRecord> owner, G2BSideLaunchBlock& b, const G2BLaunchTables& tables,
                   int32_t wobble, int32_t speed) {
  const G2BPoint body = G2BBodyPoint(owner);
  const uint32_t aim = SubTaskAim(c, owner, body.x, SubWrap(body.y, kG2BMuzzleRise));
  // The block keeps the heading without the wobble, so the wobble shifts this launch only and
  // never builds up in the turn toward the aim.
  b.heading = TurnSubTaskAngle(c, aim, b.heading, 4) & 0xFFFF;
  const int32_t heading = AddWrap(b.heading.get(), wobble);

  const bool right = (b.side_counter.get() & 1) != 0;
  be<int32_t>& index = right ? b.indices.right_index : b.indices.left_index;
  // Masking keeps the read inside the four entries whatever the stored word holds.
  const uint32_t k = static_cast<uint32_t>(index.get()) & (g2b_sub_tasks::kSideLaunchTableEntries - 1);
  // Each entry is two signed bytes, so entry 3 reads bytes 6 and 7.
  const gp<int8_t> offset(c.Address(tables.offsets) + 2 * k);
  const int32_t dx = MulWrap(offset[0], 0x10000), dy = MulWrap(offset[1], 0x10000);
  const int32_t turn = static_cast<int32_t>(Word(c, tables.turns, k).get());
  const int32_t spread = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 8u)) + 8;
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> init) {
        init[3] = static_cast<int32_t>(owner.address());
        init[4] = speed;
        // The left side mirrors the right: the X offset, the turn and the spread change sign,
        // while the Y offset is shared.
        init[5] = right ? SubWrap(heading, turn) : AddWrap(heading, turn);
        init[6] = right ? spread : -spread;
      },
      [&](gp<be<int32_t>> init) {
        return c.Call<uint32_t>(sym::StartListedObject, g2b_sub_tasks::kSideLaunchType,
                                right ? AddWrap(body.x, dx) : SubWrap(body.x, dx), AddWrap(body.y, dy), init.address());
      });
  // Only the side that launched moves on, from entry 3 back to 0, and it does so whatever the
  // start call returned.
  index = static_cast<int32_t>((k + 1) & (g2b_sub_tasks::kSideLaunchTableEntries - 1));
  b.side_counter = AddWrap(b.side_counter.get(), 1);
}

void FireG2BRing(GuestContext& c, const G2BWorkArea& w, G2BVolleyBlock& b, int32_t speed) {
  // One random starting angle turns the whole ring, leaving the spacing between its bullets
  // unchanged.
  const uint32_t a0 = 2 * c.Call<uint32_t>(sym::RandomInt, 255u);
  const int32_t x0 =
      AddWrap(SubWrap(w.x.get(), g2b_sub_tasks::kRingLeft), (b.side.get() & 1) * g2b_sub_tasks::kRingSideStep);
  const int32_t y0 = SubWrap(w.y.get(), g2b_sub_tasks::kRingRise);
  for (uint32_t k = 0; k < g2b_sub_tasks::kRingBullets; ++k) {
    const uint32_t a = a0 + g2b_sub_tasks::kRingSpacing * k;
    c.Call(sym::FireEnemyBulletChecked, w.owner.get(), static_cast<uint32_t>(b.kind.get()),
           AddWrap(x0, MulWrap(SinTimes(c, a, 3), 128)), AddWrap(y0, MulWrap(CosTimes(c, a, 3), 128)),
           static_cast<uint32_t>(speed), a + 256, static_cast<uint32_t>(-1));
  }
  b.side = AddWrap(b.side.get(), 1);
}

void FireG2BTwinStreams(GuestContext& c, gp<ObjectRecord> owner, const G2BWorkArea& w, G2BVolleyBlock& b, int32_t ways,
                        int32_t spacing) {
  const int32_t xr = AddWrap(w.x.get(), g2b_sub_tasks::kStreamSide),
                xl = SubWrap(w.x.get(), g2b_sub_tasks::kStreamSide);
  const int32_t y = SubWrap(w.y.get(), g2b_sub_tasks::kStreamRise);
  const uint32_t ar = SubTaskAim(c, owner, xr, y);
  const uint32_t al = SubTaskAim(c, owner, xl, y);
  G2BStreamWords& s = b.streams;
  // This test needs the volley not yet counted off the steps left. It seeds both directions with
  // the fresh aims, replacing what the last burst left in these words.
  if (FirstOfSeries(b.counters)) {
    s.right_direction = static_cast<int32_t>(ar);
    s.left_direction = static_cast<int32_t>(al);
  }
  // The turned direction is stored before the fan is fired, so the next volley carries on from it.
  // Each stream follows the aim from its own muzzle, so the two can differ.
  s.right_direction = TurnSubTaskAngle(c, ar, s.right_direction.get(), g2b_sub_tasks::kStreamTurn) & 0xFFFF;
  FireSubTaskFan(c, owner, {b.kind.get(), xr, y, b.speed.get(), s.right_direction.get(), ways, spacing, -1});
  s.left_direction = TurnSubTaskAngle(c, al, s.left_direction.get(), g2b_sub_tasks::kStreamTurn) & 0xFFFF;
  FireSubTaskFan(c, owner, {b.kind.get(), xl, y, b.speed.get(), s.left_direction.get(), ways, spacing, -1});
}

}  // namespace orvane::module
