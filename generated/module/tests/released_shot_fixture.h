/*
 * Builds the level tables in guest memory and then resets the pool, so that a derived test can
 * spawn a released shot straight away. The constructor writes one entry per member, sets the
 * tables' addresses at the level that the tests' spawn requests name, and calls the reset last.
 * Two of the addresses are kept so that the setters can rewrite a member's limit or drift frames
 * later. As a base class it is complete before a derived constructor's body runs.
 */
#pragma once
// Fixture of the released and releasing shots' tests: the shot units'
// fixture with the released shot's level tables filled for every member
// number at one level, player 1's sideways step, and the released shots'
// pool reset.

#include <cstdint>

#include "generated/module/players/shot_units.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module {

namespace released_shot_fixture {
constexpr int32_t kPx = kUnit;
constexpr uint32_t kLevel = 3;
constexpr uint8_t kMember = 2;
constexpr uint32_t kMembers = 5;
constexpr int32_t kReleasedSpeed = 40;
constexpr int16_t kReleasedLimit = 6;
constexpr int32_t kDamage = 12, kHitPoints = 4;
constexpr int32_t kDriftStep = 3 * kPx;
constexpr int32_t kSideways = 5 * kPx;
constexpr uint32_t kReleasedDebris = 1000, kReleasedContact = 2000, kReleasedFlash = 3000, kReleasedBody = 4000,
                   kReleasedTrail = 5000;
}  // namespace released_shot_fixture

class ReleasedShotFixture : public ShotUnitTest {
 protected:
  ReleasedShotFixture() {
    using namespace released_shot_fixture;
    // A member entry is two halfwords, the speed and then the live limit. An offset entry is four
    // words, the first two being the x and y offsets, so a request at 100, 200 pixels places its
    // shot at 103, 198.
    released_members_ = Alloc(4 * kMembers);
    released_offsets_ = Alloc(16 * kMembers);
    const uint32_t damage = Alloc(8 * kMembers), sets = Alloc(8 * kMembers), boxes = Alloc(8 * kMembers);
    for (uint32_t m = 0; m < kMembers; ++m) {
      Poke<int16_t>(released_members_ + 4 * m, static_cast<int16_t>(kReleasedSpeed));
      Poke<int16_t>(released_members_ + 4 * m + 2, kReleasedLimit);
      Poke<int32_t>(released_offsets_ + 16 * m, 3 * kPx);
      Poke<int32_t>(released_offsets_ + 16 * m + 4, -2 * kPx);
      Poke<int32_t>(damage + 8 * m, kDamage);
      Poke<int32_t>(damage + 8 * m + 4, kHitPoints);
      Poke<int32_t>(sets + 8 * m, 1);
      Poke<int32_t>(sets + 8 * m + 4, 0x55);
      Poke<int32_t>(boxes + 8 * m, 11);
      Poke<int32_t>(boxes + 8 * m + 4, 13);
    }
    SetWord(sym::ReleasedShotMembers, released_members_, kLevel);
    SetWord(sym::ReleasedShotOffsets, released_offsets_, kLevel);
    SetWord(sym::ReleasedShotDamagePairs, damage, kLevel);
    SetWord(sym::ReleasedShotSpriteSets, sets, kLevel);
    SetWord(sym::ReleasedShotHitBoxes, boxes, kLevel);
    // Entry i holds 0x170 + i, so the low byte tells which entry was picked: entry 1 leaves 0x71
    // in the slot.
    for (uint32_t i = 0; i < 14; ++i) SetWord(sym::ReleasedShotSpreadTable, 0x170 + i, i);
    SpriteTable(sym::ReleasedShotDebrisSprites, kReleasedDebris);
    SpriteTable(sym::ReleasedShotContactSprites, kReleasedContact);
    SpriteTable(sym::ReleasedShotFlashSprites, kReleasedFlash);
    SpriteTable(sym::ReleasedShotBodySprites, kReleasedBody);
    SpriteTable(sym::ReleasedShotTrailSprites, kReleasedTrail);
    Poke<int32_t>(player_ + Build().player_position + 8, kSideways);
    Call(sym::ResetReleasedShots);
  }

  void SetReleasedLimit(uint32_t member, int16_t limit) { Poke<int16_t>(released_members_ + 4 * member + 2, limit); }
  // Writes the word at +12 of the offset entries, which the constructor leaves alone. Call it
  // before the spawn, as the drift test does.
  void SetDriftFrames(int32_t frames) {
    for (uint32_t m = 0; m < released_shot_fixture::kMembers; ++m) Poke<int32_t>(released_offsets_ + 16 * m + 12, frames);
  }
  // Player 1's released-shot group of `member`.
  ShotGroup ReleasedGroup(uint32_t member) { return ShotGroupOf(Guest(), kReleasedShotShape, 5 + member); }

 private:
  uint32_t released_members_ = 0, released_offsets_ = 0;
};

}  // namespace orvane::module
