#pragma once
// The enemy-bullet manager: one block with the 2,000 bullet records, the
// active list that links the live ones in creation order, the pool's limit,
// the running cancel and the queue of up to 500 shot requests that the
// manager's frame turns into bullets. Free records wait in a ring of their
// addresses (taken and returned at two indices), so allocation and release
// never search.
//
// The records are 148 bytes in most libraries, 216 in one; the manager's
// words follow the records, so their place moves with the record size.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/bullets/live_bullet.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {

inline constexpr uint32_t kBullets = 2000;
inline constexpr uint32_t kShotRequests = 500;
// The limit of live bullets in the first mode (2,000 in the others).
inline constexpr int32_t kFirstModeBulletLimit = 64;

// The bullet states.
inline constexpr uint8_t kBulletFree = 0;
inline constexpr uint8_t kBulletNew = 1;  // linked, its start routine not run yet
inline constexpr uint8_t kBulletLive = 2;
inline constexpr uint8_t kBulletDying = 3;

// The request states.
inline constexpr uint8_t kRequestEmpty = 0;
inline constexpr uint8_t kRequestSingle = 1;
inline constexpr uint8_t kRequestPattern = 2;

// The frame tallies the bullets add to: the live bullets (copied once a
// frame), the bullets made and the bullets that started dying.
inline constexpr uint32_t kLiveBulletTally = 0;
inline constexpr uint32_t kCreatedBulletTally = 1;
inline constexpr uint32_t kDyingBulletTally = 18;

// The manager's words after the records.
struct BulletManagerWords {
  be<uint32_t> head;  // first active bullet, 0 when none
  be<uint32_t> tail;
  be<int32_t> count;             // bullets in the active list
  be<int32_t> limit;             // no bullet is made while count is not below it
  be<int32_t> cancel_value;      // the effect kind every cancelled bullet is given
  be<int32_t> cancel_countdown;  // frames the cancel still runs
  be<uint32_t> game_block;       // given to the pool's reset
  BulletRequest requests[kShotRequests];
  be<int32_t> request_count;
};
XRT_CHECK_OFFSET(BulletManagerWords, cancel_value, 16);
XRT_CHECK_OFFSET(BulletManagerWords, game_block, 24);
XRT_CHECK_OFFSET(BulletManagerWords, requests, 28);
XRT_CHECK_OFFSET(BulletManagerWords, request_count, 54028);
XRT_CHECK_SIZE(BulletManagerWords, 54032);

class BulletManager {
 public:
  explicit BulletManager(uint32_t address) : address_(address) {}
  // The manager the pool's reset placed, or none (address 0).
  static BulletManager Current(const GuestContext& c) { return BulletManager(Word(c, sym::BulletManagerPtr)); }
  explicit operator bool() const { return address_ != 0; }
  uint32_t address() const { return address_; }

  static uint32_t RecordSize() { return Build().bullet_record_size; }
  static uint32_t Size() { return kBullets * RecordSize() + static_cast<uint32_t>(sizeof(BulletManagerWords)); }

  gp<LiveBullet> record(uint32_t k) const { return gp<LiveBullet>(address_ + k * RecordSize()); }
  BulletManagerWords* operator->() const { return gp<BulletManagerWords>(address_ + kBullets * RecordSize()).get(); }
  gp<BulletRequest> request(uint32_t i) const {
    return gp<BulletRequest>(address_ + kBullets * RecordSize() + offsetof(BulletManagerWords, requests) +
                             i * static_cast<uint32_t>(sizeof(BulletRequest)));
  }

 private:
  uint32_t address_;
};

// A kind's two routines in the bullet kind table.
struct BulletKindRoutines {
  be<uint32_t> start;   // run once, in the bullet's first frame
  be<uint32_t> update;  // run every later frame; 0 frees the bullet
};
XRT_CHECK_SIZE(BulletKindRoutines, 8);

inline gp<BulletKindRoutines> BulletKindOf(const GuestContext& c, uint32_t kind) {
  return gp<BulletKindRoutines>(c.Address(sym::BulletKindTable) + 8 * kind);
}

// The gates every bullet start passes: a manager, fire not held, room under
// the manager's limit and a start routine for the kind.
inline bool BulletMayStart(const GuestContext& c, const BulletManager& manager, uint32_t kind) {
  return manager && Word(c, sym::NoFireWord) == 0 && manager->count < manager->limit &&
         BulletKindOf(c, kind)->start != 0;
}

// The base module's play settings of a scene (the pool's limit, the mode's
// speed bonus and tint, the afterimages by the level).
void ConfigureBulletPool(GuestContext& c);
// The manager's routines the pool, the frame and the cancels share.
void ProcessShotRequests(GuestContext& c, uint32_t manager);
uint32_t CreateBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int16_t speed, uint16_t angle,
                      uint32_t bullet_template, uint16_t priority);
uint32_t FreeBullet(GuestContext& c, uint32_t manager, gp<LiveBullet> b);
void ApplyRequestWord(GuestContext& c, uint32_t kind, uint32_t argument);
void SetBulletDying(GuestContext& c, gp<LiveBullet> b, uint32_t kind, uint32_t argument);
uint32_t UpdateDyingBullet(GuestContext& c, gp<LiveBullet> b);
namespace bullet_update {
// A new bullet's words from its request's template (none: no timed motion),
// and its link at the tail of the active list.
void TakeTemplate(gp<LiveBullet> b, uint32_t address);
void LinkBullet(BulletManager manager, gp<LiveBullet> b);
// The bullet's entry of the hit registry (none when the registry is full).
void RegisterBullet(GuestContext& c, gp<LiveBullet> b);
}  // namespace bullet_update

// The third character's set-up and spawner, which the pool's own run in its
// modules.
void AmbrelSetUpBulletPool(GuestContext& c);
uint32_t AmbrelSpawnLiveBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int16_t speed, uint16_t angle,
                               uint32_t bullet_template, uint16_t spin);
// The fourth character's play settings, which the pool's set-up runs in its
// modules.
void VostikApplyPlaySettings(GuestContext& c);

}  // namespace orvane::module
