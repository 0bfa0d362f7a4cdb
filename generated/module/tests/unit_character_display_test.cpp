// The first character's normal module's character display: the sprites it
// asks for and the edits it makes to each drawn record, for the current
// unit's record and the other unit's, both sizes and every display mode;
// its sparkle bursts, charge ring and meter; and which libraries register
// which display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <ostream>
#include <vector>

#include "generated/module/effects/particles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {
namespace unit_character_display_test {

constexpr int32_t kX = 0x500000, kY = 0x600000;
constexpr uint32_t kUnitSprite = 900;
constexpr uint32_t kH = kSpriteCommandHeader;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kDisplayGameBlockBytes = 6200;
constexpr int32_t kRingStrength = 40;
constexpr uint32_t kOrnamentColour = 0x112233;

struct Sprite {
  uint32_t id;
  int32_t x, y;
  uint32_t layer;
  uint32_t header, colour;  // of the drawn record; 0 for a refused one
  bool operator==(const Sprite&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Sprite& s) {
  return os << std::hex << "{" << s.id << " (" << s.x << ", " << s.y << ") layer " << s.layer << " header "
            << s.header << " colour " << s.colour << "}";
}

struct Drawn {
  uint32_t id;
  int32_t x, y;
  uint32_t layer;
  uint32_t entry;
};

class UnitCharacterDisplay : public ModuleTest {
 protected:
  UnitCharacterDisplay() : ModuleTest(kSelaNormalBuild) {
    game_block_ = Alloc(kDisplayGameBlockBytes);
    std::fill_n(HostOf(game_block_), kDisplayGameBlockBytes, 0);
    SetWord(sym::GameBlockPointer, game_block_);
    player_ = gp<SlotPlayerRecord>(Alloc(kSlotPlayerRecordSize));
    std::fill_n(HostOf(player_.address()), kSlotPlayerRecordSize, 0);
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, a * 3, a);
    for (uint32_t k = 0; k < 8; ++k) SetWord(sym::CharacterRingMarkers, 1000 + 10 * k, k);
    SetWord(sym::SideOverlayBases, 7, 2);
    SetWord(sym::SidePairFrames, 5, 5);
    GameBlock::Fixed(Guest())->start_gate = 0;
    SetWord(sym::StageFrameCounter, 0);
    SetUp(0);
    SetUp(1);

    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      Drawn d{static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
              static_cast<uint32_t>(ctx.r6), 0};
      if (std::find(refused_.begin(), refused_.end(), d.id) == refused_.end()) {
        d.entry = Alloc(52);
        Poke<uint32_t>(d.entry, kH);
        Poke<uint32_t>(d.entry + 48, kGrey);
      }
      drawn_.push_back(d);
      ctx.r3 = d.entry;
    });
    for (CodeSymbol set : {sym::DrawPlayerEffectSetA, sym::DrawPlayerEffectSetC, sym::DrawPlayerEffectSetB}) {
      RegisterRoutine(ThisImage(), set, [this, set](PPCContext& ctx, uint8_t*) {
        effects_.push_back({Addr(set), static_cast<uint32_t>(ctx.r3)});
      });
    }
    RegisterRoutine(ThisImage(), sym::GetCharacterSpriteFrame, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t out = static_cast<uint32_t>(ctx.r4);
      EXPECT_EQ(ctx.r3, PoseRecordOf(Guest(), record_slot_));
      for (uint32_t i = 0; i < 20; i += 4) EXPECT_EQ(Peek<uint32_t>(out + i), 0u);  // handed over zeroed
      Poke<uint32_t>(out, kUnitSprite);
      Poke<uint32_t>(out + 4, mirror_);
      Poke<int32_t>(out + 12, 0x20000);
      Poke<int32_t>(out + 16, 0x30000);
      ctx.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::SelectModeConstants, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(ctx.r3, game_block_);
      ctx.r3 = 55;
    });
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = direction_; });
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      random_args_.push_back(static_cast<uint32_t>(ctx.r3));
      ctx.r3 = 0;
      if (!randoms_.empty()) {
        ctx.r3 = randoms_.front();
        randoms_.pop_front();
      }
    });
    RegisterRoutine(ThisImage(), sym::AllocParticleEntry, [this](PPCContext& ctx, uint8_t*) {
      particle_args_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                                static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6)});
      ctx.r3 = 0;
      if (particle_args_.size() == 2) return;  // the pool refuses the second
      const uint32_t p = Alloc(56);
      std::fill_n(HostOf(p), 56, 0);
      Poke<uint8_t>(p, 1);
      particles_.push_back(p);
      ctx.r3 = p;
    });
  }

  // Slot 0's record is the current unit's, small; slot 1's the other's,
  // large. Both stand at (kX, kY) in display mode 0.
  void SetUp(uint32_t slot) {
    const gp<PlayerShip> r = ShipOf(Guest(), slot);
    std::fill_n(HostOf(r.address()), 1928, 0);
    const gp<PlayerShipTail> t = TailOf(r);
    r->player = static_cast<uint8_t>(slot);
    r->x = kX;
    r->y = kY;
    r->status = player_.address();
    r->hold_gauge = 150;
    r->anchor_timer = 5;
    r->anchor_period = 5;
    r->anchor_frame = 3;
    r->ship_type = slot == 0 ? 0 : 2;
    r->level_timer = 0;
    r->level_period = 3;
    r->level_frame = 4;
    r->cycle_index = 5;
    r->ship_parameter = kOrnamentColour;
    r->second_cycle_index = 2;
    r->hit_entry = NewEntry(r);
    t->blend_factor = slot == 0 ? 64 : 0;
    t->swap_pending = slot == 0 ? 0 : 1;
    t->was_current = slot == 0 ? 1 : 0;
    t->fade_level = slot == 0 ? 255 : 32;
    t->side_sign = slot == 0 ? 1 : -1;
    t->meter_value() = 10;
    t->heat = 6;
    t->swap_angle = 50;
    player_->game_block = game_block_;
    player_->link_value = 2;
    player_->link_word = 0;
    Poke<uint32_t>(game_block_ + 120, 10);  // the mode record's level word
    player_->current_slot = 0;
    player_->slot(0).gauge = 3000;
    player_->slot(1).gauge = 6000;
  }
  // The unit's display entry: one shape tied to the unit's position, its
  // ring point one pixel right and two down, ring strength 40.
  uint32_t NewEntry(gp<PlayerShip> r) {
    const gp<HitEntry> entry(Alloc(sizeof(HitEntry)));
    const gp<HitShape> shape(Alloc(sizeof(LongHitShape)));
    std::fill_n(HostOf(entry.address()), sizeof(HitEntry), 0);
    std::fill_n(HostOf(shape.address()), sizeof(LongHitShape), 0);
    entry->first_shape = shape.address();
    entry->copy_word = 0x55;
    shape->params.position = r.address() + 4;
    shape->params.offset_word_x = 0x10000;
    shape->params.offset_word_y = 0x20000;
    shape->params.extent_right = kRingStrength;
    return entry.address();
  }

  gp<PlayerShip> Record(uint32_t slot) { return ShipOf(Guest(), slot); }
  gp<PlayerShipTail> Tail(uint32_t slot) { return TailOf(Record(slot)); }
  void Draw(uint32_t slot) {
    record_slot_ = slot;
    drawn_.clear();
    effects_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Call(sym::DrawPlayerCharacter, 0u, Record(slot).address());
  }
  std::vector<Sprite> Sprites(size_t from = 0, size_t count = SIZE_MAX) {
    std::vector<Sprite> out;
    for (size_t k = from; k < drawn_.size() && out.size() < count; ++k) {
      const Drawn& d = drawn_[k];
      out.push_back({d.id, d.x, d.y, d.layer, d.entry ? Peek<uint32_t>(d.entry) : 0u,
                     d.entry ? Peek<uint32_t>(d.entry + 48) : 0u});
    }
    return out;
  }
  std::vector<uint32_t> Ids() {
    std::vector<uint32_t> out;
    for (const Drawn& d : drawn_) out.push_back(d.id);
    return out;
  }
  uint32_t Flagged() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }

  struct EffectCall {
    uint32_t routine, slot;
    bool operator==(const EffectCall&) const = default;
  };
  struct ParticleCall {
    uint32_t kind, p1, p2, p3;
    bool operator==(const ParticleCall&) const = default;
  };

  uint32_t game_block_ = 0;
  gp<SlotPlayerRecord> player_{0u};
  uint32_t record_slot_ = 0;
  uint32_t mirror_ = 0;
  uint32_t direction_ = 0;
  std::vector<Drawn> drawn_;
  std::vector<uint32_t> refused_;
  std::vector<EffectCall> effects_;
  std::deque<uint32_t> randoms_;
  std::vector<uint32_t> random_args_;
  std::vector<ParticleCall> particle_args_;
  std::vector<uint32_t> particles_;
};

// The step lists: what each step of the frame draws for the fixture's two
// records.
constexpr int32_t kRingX = kX + 0x10000, kRingY = kY + 0x20000;
constexpr int32_t kLeft = kX - 0xC0000, kRight = kX + 0xC0000;
const std::vector<Sprite> kCurrentAura = {
    {419, kX, kY, 161, kH | 0x02215000, 0x001080},
    {379, kX, kY, 161, kH | 0x02216000, 0x001080},
    {5215, kRingX, kRingY, 163, kH | 0x02210000 | 150 << 8, kGrey},
    {5231, kRingX, kRingY, 163, kH | 0x06130000 | 50 << 8, 0x468C46},
    {5254, kRingX, kRingY, 219, kH | 0x02130000 | 80 << 8, 0x508C50},
    {5247, kRingX, kRingY, 219, kH | 0x02130000 | 100 << 8, 0x648C64},
};
const std::vector<Sprite> kCurrentUnit = {{kUnitSprite, kX + 0x20000, kY + 0x30000, 161, kH, 0x717171}};
const std::vector<Sprite> kCurrentOverlay = {{419, kX, kY, 159, kH | 0x02210800, kGrey}};
const std::vector<Sprite> kCurrentLevelRing = {
    {42671, kX, kY, 157, kH | 0x02230000 | 12 << 10, 0xFF8040},
    {42682, kX, kY, 159, kH | 0x02210000 | 12 << 9, 0xFF8040},
};
const std::vector<Sprite> kSmallOrnaments = {
    {43693, kLeft, kY - 0x10000, 160, kH | 0x02218000, kGrey},
    {43693, kLeft, kY - 0x10000, 160, kH | 0x02138000, kOrnamentColour},
    {43701, kRight, kY - 0x10000, 160, kH | 0x06218000, kGrey},
    {43701, kRight, kY - 0x10000, 160, kH | 0x06138000, kOrnamentColour},
};
// The other unit: coloured by its full charge (6,000 held at 5,000).
const std::vector<Sprite> kOtherUnit = {{kUnitSprite, kX + 0x20000, kY + 0x30000, 159, kH | 0x0223FF00, kGrey}};
const std::vector<Sprite> kOtherOverlay = {{419, kX, kY, 157, kH | 0x02210000, kGrey}};
// The meter steps from 10 to 11 toward 47; the third sprite's level is
// 192 x 6,000 / 9,999.
const std::vector<Sprite> kOtherMeter = {
    {380, kX, kY, 157, kH | 0x02901000, 0x804080},
    {383, kX, kY, 159, kH | 0x02901000, 0x708080},
    {380, kX, kY, 159, kH | 0x02210000 | 115 << 8, 0x802000},
};
const std::vector<Sprite> kOtherLevelRing = {
    {42671, kX, kY, 155, kH | 0x02230000 | 12 << 10, 0xFF8040},
    {42682, kX, kY, 157, kH | 0x02210000 | 12 << 9, 0xFF8040},
};
const std::vector<Sprite> kLargeOrnaments = {
    {43709, kLeft, kY - 0x90000, 158, kH | 0x02218000, kGrey},
    {43709, kLeft, kY - 0x90000, 158, kH | 0x02138000, kOrnamentColour},
    {43717, kRight, kY - 0x90000, 158, kH | 0x06218000, kGrey},
    {43717, kRight, kY - 0x90000, 158, kH | 0x06138000, kOrnamentColour},
};

void Mark(TrailMark& m, uint32_t state, int32_t x, int32_t y, int32_t fade, int32_t speed) {
  m.state = state;
  m.x = x;
  m.y = y;
  m.fade = fade;
  m.speed = speed;
}

std::vector<Sprite> Join(std::initializer_list<const std::vector<Sprite>*> parts) {
  std::vector<Sprite> out;
  for (const std::vector<Sprite>* p : parts) out.insert(out.end(), p->begin(), p->end());
  return out;
}
size_t Extended(const std::vector<Sprite>& sprites) {
  return static_cast<size_t>(
      std::count_if(sprites.begin(), sprites.end(), [](const Sprite& s) { return (s.header & 0x02000000) != 0; }));
}

struct ModeRow {
  uint8_t mode;
  bool full;    // aura (current unit), trail, level ring and ornaments
  bool hidden;  // only the effect sets
};
const ModeRow kModeRows[] = {{0, true, false},  {1, true, false},  {2, true, false}, {3, false, false},
                             {4, false, false}, {5, false, true}, {6, false, false}};


// Every display mode of both records: the effect sets always run, in the
// order A, C, B with the slot; mode 5 stops there; from 3 on the aura,
// level ring and ornaments are left out. The current unit's record has its
// layers one above, the other's one below.
TEST_F(UnitCharacterDisplay, EachModeDrawsItsStepsForBothRecordsAndSizes) {
  for (const ModeRow& row : kModeRows) {
    for (uint32_t slot : {0u, 1u}) {
      SetUp(0);
      SetUp(1);
      Record(slot)->special_state = row.mode;
      Draw(slot);
      EXPECT_EQ(effects_, (std::vector<EffectCall>{{Addr(sym::DrawPlayerEffectSetA), slot},
                                                   {Addr(sym::DrawPlayerEffectSetC), slot},
                                                   {Addr(sym::DrawPlayerEffectSetB), slot}}));
      std::vector<Sprite> expected;
      if (!row.hidden && slot == 0) {
        expected = row.full ? Join({&kCurrentAura, &kCurrentUnit, &kCurrentOverlay, &kCurrentLevelRing,
                                    &kSmallOrnaments})
                            : Join({&kCurrentUnit, &kCurrentOverlay});
      }
      if (!row.hidden && slot == 1) {
        expected = row.full ? Join({&kOtherUnit, &kOtherOverlay, &kOtherMeter, &kOtherLevelRing, &kLargeOrnaments})
                            : Join({&kOtherUnit, &kOtherOverlay, &kOtherMeter});
      }
      EXPECT_EQ(Sprites(), expected) << "mode " << int(row.mode) << " slot " << slot;
      EXPECT_EQ(Flagged(), Extended(expected)) << "mode " << int(row.mode) << " slot " << slot;
    }
  }
}

// A refused sprite gets no edit and no count; the rest are drawn as ever.
TEST_F(UnitCharacterDisplay, ARefusedSpriteIsLeftOutWithoutAnEditOrACount) {
  refused_ = {419, 5231};
  Draw(0);
  std::vector<Sprite> expected =
      Join({&kCurrentAura, &kCurrentUnit, &kCurrentOverlay, &kCurrentLevelRing, &kSmallOrnaments});
  for (Sprite& s : expected) {
    if (s.id == 419 || s.id == 5231) s.header = s.colour = 0;
  }
  EXPECT_EQ(Sprites(), expected);
  EXPECT_EQ(Flagged(), 10u);
}

// A unit whose display entry is missing, or has no shape, shows neither
// the aura's rings nor the charge ring; everything else is drawn.
TEST_F(UnitCharacterDisplay, WithoutADisplayShapeTheRingsAreLeftOut) {
  for (const bool no_entry : {true, false}) {
    SetUp(0);
    SetUp(1);
    for (uint32_t slot : {0u, 1u}) {
      if (no_entry) {
        Record(slot)->hit_entry = 0;
      } else {
        gp<HitEntry>(Record(slot)->hit_entry)->first_shape = 0;
      }
    }
    Draw(0);
    const std::vector<Sprite> aura_base(kCurrentAura.begin(), kCurrentAura.begin() + 2);
    EXPECT_EQ(Sprites(),
              Join({&aura_base, &kCurrentUnit, &kCurrentOverlay, &kCurrentLevelRing, &kSmallOrnaments}));
    Tail(1)->blend_factor = 64;  // the other unit's ring would show
    Draw(1);
    EXPECT_EQ(Sprites(0, 1), kOtherUnit);
    EXPECT_EQ(drawn_[1].id, 419u);  // the overlay follows at once: no markers
  }
}

// The trail marks, from the last to the first, and the flying markers'
// echoes, the last marker faintest; a mirrored frame turns the unit's
// offset and mirrors the unit's copies but not the echo glows. Mode 3
// draws no trail.
TEST_F(UnitCharacterDisplay, TheTrailAndEchoesFollowTheMarksAndMarkers) {
  mirror_ = 1;
  const gp<PlayerShipTail> t = Tail(0);
  Mark(t->trail_marks[63], 1, 0x100000, 0x200000, 100, 176);  // at the near speed's edge: the near look
  Mark(t->trail_marks[10], 1, 0x110000, 0x210000, 201, 177);
  Mark(t->trail_marks[5], 0, 0x120000, 0x220000, 50, 0);  // free
  t->markers[7].state = 10;
  t->markers[7].x = 0x300000;
  t->markers[7].y = 0x400000;
  t->markers[0].state = 10;
  t->markers[0].x = 0x700000;
  t->markers[0].y = 0x800000;
  t->markers[3].state = 1;  // waiting: no echo
  Draw(0);
  const std::vector<Sprite> expected = {
      {kUnitSprite, 0x100000 - 0x20000, 0x200000 + 0x30000, 160, kH | 0x06216400, 0x0C0C80},
      {kUnitSprite, 0x110000 - 0x20000, 0x210000 + 0x30000, 163, kH | 0x06236400, 0x208080},
      {kUnitSprite, 0x300000 - 0x20000, 0x400000 + 0x30000, 163, kH | 0x06231F00, 0x408040},
      {419, 0x300000, 0x400000, 163, kH | 0x02210700, 0x408040},
      {kUnitSprite, 0x700000 - 0x20000, 0x800000 + 0x30000, 163, kH | 0x0623FF00, 0x408040},
      {419, 0x700000, 0x800000, 163, kH | 0x02213F00, 0x408040},
      {kUnitSprite, kX - 0x20000, kY + 0x30000, 161, kH | 0x04000000, 0x717171},
  };
  EXPECT_EQ(Sprites(6, expected.size()), expected);

  // The large size's echoes take the other colour.
  SetUp(0);
  Tail(0)->markers[2].state = 10;
  Record(0)->ship_type = 2;
  Draw(0);
  const std::vector<Sprite> large = Sprites(6, 2);
  EXPECT_EQ(large[0].colour, 0x804040u);
  EXPECT_EQ(large[0].header, kH | 0x0623BF00);  // mirrored; j = 6: 255 x 6 / 8

  SetUp(0);
  Mark(Tail(0)->trail_marks[63], 1, 0x100000, 0x200000, 100, 176);
  Record(0)->special_state = 3;
  Draw(0);
  const std::vector<uint32_t> ids = Ids();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), kUnitSprite), 1);
}

// While the level switch word is set the unit's sprite takes the level
// word's low byte (and counts); its colouring follows as ever.
TEST_F(UnitCharacterDisplay, TheLevelSwitchExtendsTheUnitSprite) {
  GameBlock::Fixed(Guest())->start_gate = 1;
  SetWord(sym::SideFlashLevel, 0x1234);
  mirror_ = 1;
  Draw(0);
  EXPECT_EQ(Sprites(6, 1)[0], (Sprite{kUnitSprite, kX - 0x20000, kY + 0x30000, 161, kH | 0x06233400, 0x717171}));
  EXPECT_EQ(Flagged(), 14u);
  Draw(1);
  EXPECT_EQ(Sprites(0, 1)[0].header, kH | 0x06233400 | 0x0223FF00);
}

// The aura's frame: the small size counts its reload down, the large size
// advances every frame, and 63 wraps to 0.
TEST_F(UnitCharacterDisplay, TheAuraFrameWrapsAndTheLargeSizeAdvancesEveryFrame) {
  Record(0)->ship_type = 2;
  Record(0)->anchor_timer = 0;
  Record(0)->anchor_frame = 63;
  std::vector<int32_t> frames;
  for (int k = 0; k < 3; ++k) {
    Draw(0);
    frames.push_back(Record(0)->anchor_frame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2}));
  // Frame 2: the large rings at 5292 + 2 and 5292 + 34, the grey of the level.
  EXPECT_EQ(Sprites(2, 1)[0], (Sprite{5294, kRingX, kRingY, 219, kH | 0x02139600, 0x969696}));
  EXPECT_EQ(Sprites(4, 1)[0], (Sprite{5326, kRingX, kRingY, 219, kH | 0x0A133200, 0x283232}));
}

// The level ring's strength is held at 63 (levels 252 and 126); with a
// strength of 0 the ring is not drawn and its animation stands.
TEST_F(UnitCharacterDisplay, TheLevelRingIsHeldAt63AndStandsAtZero) {
  Poke<uint32_t>(game_block_ + 120, 60);
  player_->link_value = 10;
  Draw(0);
  EXPECT_EQ(Sprites(8, 2), (std::vector<Sprite>{{42671, kX, kY, 157, kH | 0x0223FC00, 0xFF8040},
                                                {42682, kX, kY, 159, kH | 0x02217E00, 0xFF8040}}));
  SetUp(0);
  Poke<uint32_t>(game_block_ + 120, 0);
  player_->link_value = 0;
  Draw(0);
  EXPECT_EQ(Sprites(8), kSmallOrnaments);
  EXPECT_EQ(Record(0)->level_frame, 4);
  EXPECT_EQ(Record(0)->level_timer, 0);
}

// A burst: five draws, then a direction per particle, also for the one the
// pool refuses; the particles fly at 28 + i. With one frame left the switch
// goes off after the burst; between bursts only the counters run.
TEST_F(UnitCharacterDisplay, ASparkleBurstDrawsItsNumbersAndSpawnsItsParticles) {
  const gp<PlayerShipTail> t = Tail(0);
  t->sparkle_switch() = 1;
  t->sparkle_countdown() = 0;
  t->sparkle_frames() = 1;
  randoms_ = {2, 5, 13, 7, 3};  // next burst 2, direction 40, offset (3, -3), 51 particles
  for (int i = 0; i < 51; ++i) randoms_.push_back(i == 0 ? 12 : 10);
  Draw(0);
  std::vector<uint32_t> args = {2, 63, 20, 20, 16};
  args.insert(args.end(), 51, 20);
  EXPECT_EQ(random_args_, args);
  ASSERT_EQ(particle_args_.size(), 51u);
  for (const ParticleCall& p : particle_args_) EXPECT_EQ(p, (ParticleCall{19, 215, 40, 8}));
  const CreationWords& spawn = *gp<CreationWords>(Addr(sym::ParticleSpawnBlock));
  EXPECT_EQ(spawn.x.get(), kX + 0x30000);
  EXPECT_EQ(spawn.value.get(), 40u);
  EXPECT_EQ(spawn.y.get(), kY - 0x30000);
  EXPECT_EQ(spawn.number.get(), 215u);
  EXPECT_EQ(spawn.kind.get(), 19u);
  EXPECT_EQ(spawn.extra.get(), 8u);
  // Particle 0 turned 2 units (42), particle 2 (the second spawned) at 40.
  ASSERT_EQ(particles_.size(), 50u);
  const Particle first(particles_[0]), third(particles_[1]);
  EXPECT_EQ(first->vx.get(), 28 * 42 * 3);
  EXPECT_EQ(first->vy.get(), 28 * 170 * 3);
  EXPECT_EQ(first.tail().speed.get(), 28u);
  EXPECT_EQ(first.tail().angle.get(), 42u);
  EXPECT_EQ(first->in_use, 5u);
  EXPECT_EQ(third.tail().speed.get(), 30u);
  EXPECT_EQ(third->vx.get(), 30 * 40 * 3);
  EXPECT_EQ(t->sparkle_countdown().get(), 2);
  EXPECT_EQ(t->sparkle_frames().get(), 0);
  EXPECT_EQ(t->sparkle_switch().get(), 0u);

  random_args_.clear();
  t->sparkle_switch() = 1;
  t->sparkle_countdown() = 1;
  t->sparkle_frames() = 3;
  Draw(0);
  EXPECT_TRUE(random_args_.empty());
  EXPECT_EQ(t->sparkle_countdown().get(), 0);
  EXPECT_EQ(t->sparkle_frames().get(), 2);
  EXPECT_EQ(t->sparkle_switch().get(), 1u);
}

// The other unit's charge ring: 128 inner markers while its slot charges,
// an arc of outer markers once the charge passes 9,749 (the arc value
// jumps up and falls by one), 64 marker pairs at full charge, and every
// other marker with a second pair while the slots are linked. The ring
// direction turns toward the slots' direction by at most 16.
TEST_F(UnitCharacterDisplay, TheChargeRingMarksTheChargeAndTurnsTowardTheCurrentUnit) {
  struct Row {
    int32_t charge;   // slot 1's
    uint32_t linked;
    int32_t arc_before, arc_after;
    size_t markers;
  };
  const Row rows[] = {
      {5000, 0, 0, 0, 128},        // D = 0: the inner markers alone
      {9998, 0, 100, 249, 259},    // D = 126: three markers at each end, 125 between
      {9800, 0, 249, 248, 259},    // the arc falls by one: still D = 126
      {9999, 0, 7, 7, 128},        // full: 64 pairs
      {9999, 1, 7, 7, 192},        // linked: a second pair at the odd markers
      {5000, 1, 7, 7, 192},
  };
  for (const Row& row : rows) {
    SetUp(1);
    Tail(1)->blend_factor = 64;
    Tail(1)->arc_value() = row.arc_before;
    player_->slot(1).gauge = row.charge;
    player_->link_word = row.linked;
    direction_ = 100;
    Draw(1);
    EXPECT_EQ(drawn_.size(), 1 + row.markers + 1 + 3 + 2 + 4) << row.charge;
    EXPECT_EQ(Tail(1)->arc_value().get(), row.arc_after) << row.charge;
    EXPECT_EQ(Tail(1)->swap_angle.get(), 66u);
  }
  // The charging case's markers: the table's sprites, level w, blue.
  SetUp(1);
  Tail(1)->blend_factor = 64;
  player_->slot(1).gauge = 5000;
  Draw(1);
  EXPECT_EQ(drawn_[1].id, 1373u);
  EXPECT_EQ(drawn_[2].id, 1383u);
  EXPECT_EQ(Sprites(1, 1)[0].header, kH | 0x02212800u);
  EXPECT_EQ(Sprites(1, 1)[0].colour, 0x0000FFu);
  // Within 20 pixels of the current unit's slot a marker is drawn at the
  // record's layer + 159, beyond it at 215.
  for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, 0, a);
  for (const int32_t gap : {0x140000, 0x150000}) {
    SetUp(1);
    Tail(1)->blend_factor = 64;
    player_->slot(0).x = kX + gap;
    player_->slot(0).y = kY;
    Draw(1);
    EXPECT_EQ(drawn_[1].layer, gap == 0x140000 ? 158u : 215u);
  }
}

// The charge ring turns with the stage's frame counter: four frames on, a
// charging ring's first marker stands where its second stood (the markers
// are four directions apart). The worker's tick counter plays no part.
TEST_F(UnitCharacterDisplay, TheChargeRingTurnsWithTheStageFrameCounter) {
  std::vector<Drawn> at_frame[2];
  for (uint32_t k = 0; k < 2; ++k) {
    SetUp(1);
    Tail(1)->blend_factor = 64;
    player_->slot(1).gauge = 5000;
    SetWord(sym::StageFrameCounter, 4 * k);
    SetWord(sym::TickCounter, 40);
    Draw(1);
    at_frame[k] = drawn_;
  }
  ASSERT_GT(at_frame[0].size(), 3u);
  ASSERT_EQ(at_frame[1].size(), at_frame[0].size());
  EXPECT_NE(at_frame[1][1].x, at_frame[0][1].x);
  EXPECT_EQ(at_frame[1][1].x, at_frame[0][2].x);
  EXPECT_EQ(at_frame[1][1].y, at_frame[0][2].y);
}

// The meter steps once per frame toward its target and its countdown falls
// by 4 to 0; with no charge nothing is drawn and the countdown stays.
TEST_F(UnitCharacterDisplay, TheMeterStepsTowardItsTargetAndNeedsACharge) {
  struct Row {
    int32_t charge, before, after;
    bool drawn;
    int32_t countdown_after;
  };
  for (const Row& row : {Row{6000, 47, 47, true, 2}, Row{2000, 20, 19, true, 2}, Row{0, 5, 4, false, 6}}) {
    SetUp(1);
    player_->slot(1).gauge = row.charge;
    Tail(1)->meter_value() = row.before;
    Draw(1);
    EXPECT_EQ(Tail(1)->meter_value().get(), row.after);
    EXPECT_EQ(Tail(1)->heat.get(), row.countdown_after);
    const size_t meter = static_cast<size_t>(std::count_if(drawn_.begin(), drawn_.end(), [](const Drawn& d) {
      return d.id >= 372 && d.id < 420 && d.layer != 157;
    }));
    EXPECT_EQ(meter, row.drawn ? 2u : 0u) << row.charge;
  }
}

// Which display each library registers: the base one in the base library
// and the second character's modules, the first character's normal
// module's own there, none in the third and fourth characters' modules.
class UnitCharacterDisplayLibraries : public ModuleTest,
                                      public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  UnitCharacterDisplayLibraries() : ModuleTest(*GetParam()) {}
};

TEST_P(UnitCharacterDisplayLibraries, EachLibraryRegistersItsOwnDisplayOrNone) {
  const BuildDescriptor* b = GetParam();
  const bool built = b == &kSelaRuzareraBuild || b == &kSelaNormalBuild || b == &kTamoRuzareraBuild ||
                     b == &kTamoNormalBuild;
  EXPECT_EQ(ThisImage().RoutineOf(sym::DrawPlayerCharacter) != nullptr, built);
  EXPECT_EQ(Addr(sym::DrawPlayerCharacter), Addr(sym::SideDisplayDraw));
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, UnitCharacterDisplayLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace unit_character_display_test
}  // namespace
}  // namespace orvane::module
