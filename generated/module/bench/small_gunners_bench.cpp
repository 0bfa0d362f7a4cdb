// One frame of 128 small gunners of the type that follows its script with
// single aimed shots, each on its frame step, course with its layer's
// drift, gun tracking, shot every few frames and draw of shadow, part and
// body, half of them on a stage of the mirrored bodies and half on one of
// the full circle's, against the same loop written as plain host code over
// host structures. Both sides start from the same set-up and must draw the
// same sprites and make the same shots.
//
// Every gunner flies along +x or -x at the speed its layer drifts back by,
// so that the frames can repeat without a gunner leaving the visible area.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/game_sine.h"
#include "generated/module/bench/recorded_sprites.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/small_gunner.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

// Steps and draws 128 gunners on each side from one shared set of formulas for tables, places and
// timers, and checks one frame of sprites and shots before the timings count. GuestFrame fills the
// guest tables and game block, registers doubles for the neighbouring routines, initialises the
// gunners and then overwrites part of their work blocks with the shared values. HostFrame fills
// arrays from the same formulas and runs Step, Move, Machine and Draw for each gunner. Both clear
// their records of sprites and shots at the start of Run, so these hold one frame in gunner order.
constexpr uint32_t kGunners = 128;
constexpr uint32_t kLevel = 288;  // the intensity word: a shot every six frames
constexpr uint32_t kDriftLayer = 2;
constexpr int32_t kDrift = -4096;  // one speed step along +x, taken back

// The set-up both sides start from.
int32_t MuzzleValue(uint32_t j) { return static_cast<int32_t>((j * 37) % 41) * kUnit / 4 - 5 * kUnit; }
// Gives -11 to 11: j = 0 gives -11 and j = 1 gives 13 - 11 = 2.
int8_t OffsetByte(uint32_t j) { return static_cast<int8_t>((j * 13) % 23) - 11; }
uint32_t AnimFrameValue(uint32_t i) { return i % 4; }
// Stage 1 has its line at 110 units and stage 2 at 120.
int32_t FiringLine(uint32_t stage) { return static_cast<int32_t>(100 + 10 * stage) * kUnit; }
int32_t AimFrom(int32_t x, int32_t y) { return ((x / kUnit) * 3 + y / kUnit) & 511; }

// Alternates with i while the heading changes every two gunners, so each pairing of stage and
// heading occurs 32 times.
uint32_t StageOf(uint32_t i) { return i % 2 == 0 ? 1 : 2; }
int32_t StartX(uint32_t i) { return static_cast<int32_t>(20 + 16 * (i % 16)) * kUnit; }
// Eight rows from 40 to 250 units. The first three, at 40, 70 and 100, lie above both stages'
// firing lines, so their 48 gunners run their timers without making a shot; the other 80 do shoot.
int32_t StartY(uint32_t i) { return static_cast<int32_t>(40 + 30 * (i / 16)) * kUnit; }
// Paired with SpeedOf: heading 128 at speed 1 and heading 384 at speed -1 both come to +4096 in x,
// since the sine changes sign with the speed. The drift of -4096 then brings the gunner back to
// where it was.
int32_t HeadingOf(uint32_t i) { return i % 4 < 2 ? 128 : 384; }
int32_t SpeedOf(uint32_t i) { return i % 4 < 2 ? 1 : -1; }
// Spreads the shots over the frames. Timers 0 and 1 both run out in the first frame, and 2 to 6 in
// the second to the sixth.
int32_t FireTimerOf(uint32_t i) { return static_cast<int32_t>(i % 7); }
int32_t AnimTickOf(uint32_t i) { return static_cast<int32_t>(i % 3); }
int32_t AnimFrameOf(uint32_t i) { return static_cast<int32_t>(i % 6); }

// Compared field by field, so a difference in kind, place, speed or angle makes the sides
// disagree.
struct ShotMade {
  uint32_t kind;
  int32_t x, y, speed;
  uint32_t angle;
  bool operator==(const ShotMade&) const = default;
};

// --- the guest frame -------------------------------------------------------

uint32_t g_hit_areas = 0;
std::vector<ShotMade> g_guest_shots;

// Hit areas of one box, laid out one after another.
void TakeGunnerHitArea(PPCContext& ctx, uint8_t* base) {
  // One area is a 40-byte header and a single 100-byte node, with the header's word at offset 28
  // pointing to the node. The block allocated in GuestFrame has room for one area per gunner, and
  // the end is not checked here.
  const uint32_t entry = g_hit_areas;
  g_hit_areas += 40 + 100;
  xrt::StoreBE<uint32_t>(base, entry + 28, entry + 40);
  ctx.r3 = entry;
}
void AimFromPosition(PPCContext& ctx, uint8_t*) {
  ctx.r3 = static_cast<uint32_t>(AimFrom(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)));
}
void RecordShot(PPCContext& ctx, uint8_t*) {
  // Reads the shot from r4 to r8 in the order of ShotMade's fields; r3 is not recorded.
  g_guest_shots.push_back({static_cast<uint32_t>(ctx.r4), static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6),
                           static_cast<int32_t>(ctx.r7), static_cast<uint32_t>(ctx.r8)});
}

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    bench::g_sprite_entries = space_.Alloc(bench::kSpriteEntrySize * bench::kSpriteEntries);
    g_hit_areas = space_.Alloc(140 * kGunners);
    // The doubles are registered before the first init call, so that the init routine already
    // meets them.
    space_.code().RegisterFunction(c.Address(sym::DrawSpriteById), &bench::RecordSprite);
    space_.code().RegisterFunction(c.Address(sym::RegisterHitEntry), &TakeGunnerHitArea);
    space_.code().RegisterFunction(c.Address(sym::ScriptInterpreter), &bench::ReturnsZero);
    space_.code().RegisterFunction(c.Address(sym::AddObjectEmitter), &bench::ReturnsZero);
    space_.code().RegisterFunction(c.Address(sym::SetObjectEmitterPosition), &bench::ReturnsZero);
    space_.code().RegisterFunction(c.Address(sym::AimAtTargetPlayer), &AimFromPosition);
    space_.code().RegisterFunction(c.Address(sym::FireEnemyBulletChecked), &RecordShot);
    space_.code().RegisterFunction(c.Address(sym::EnlistObject), &bench::ReturnsZero);
    const GameBlock game(space_.Alloc(4096));
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = game.address();
    game->mode = 0;
    game->fire_anywhere = 1;
    game.layer_step(kDriftLayer) = kDrift;
    Word(c, sym::DifficultyLevel) = kLevel;
    bench::FillGameSineTable(c);
    for (uint32_t j = 0; j < 64; ++j) Word(c, sym::SmallGunnerMuzzleOffsets, j) = static_cast<uint32_t>(MuzzleValue(j));
    for (uint32_t i = 0; i < 6; ++i) Word(c, sym::SmallGunnerAnimFrames, i) = AnimFrameValue(i);
    for (uint32_t s = 0; s < 8; ++s) Word(c, sym::SmallGunnerFiringLines, s) = static_cast<uint32_t>(FiringLine(s));
    for (uint32_t j = 0; j < 34; ++j) *gp<int8_t>(c.Address(sym::SmallGunnerShadowOffsets) + j) = OffsetByte(j);
    // The starting shifts of 7 and 3 make the two body tables differ from each other and from the
    // shadow table. HostFrame must use the same shifts, or the sprites would land in different
    // places.
    for (uint32_t j = 0; j < 136; ++j) *gp<int8_t>(c.Address(sym::SmallGunnerBodyOffsets) + j) = OffsetByte(j + 7);
    for (uint32_t j = 0; j < 256; ++j) *gp<int8_t>(c.Address(sym::SmallGunnerBodyOffsetsB) + j) = OffsetByte(j + 3);
    for (uint32_t i = 0; i < kGunners; ++i) {
      const gp<ObjectRecord> o(c.Address(sym::ObjectTable) + i * kObjectRecordSize);
      o->active = 1;
      o->x = StartX(i);
      o->y = StartY(i);
      o->scroll_layer = 1;
      o->game_block = game.address();
      // One game block serves all the gunners, so the stage has to be set again before each init
      // call. After the loop it stays at the last gunner's stage, 2, while the host keeps a stage
      // per gunner.
      game->stage = static_cast<int32_t>(StageOf(i));
      c.Call(sym::SmallGunnerC_Init, o.address());
      objects_[i] = o.address();
      const gp<SmallGunnerWork> w = SmallGunnerWorkOf(o);
      // Written after the init call, so that the shared start values replace whatever it left in
      // these fields.
      w->speed = SpeedOf(i);
      w->heading = HeadingOf(i);
      w->fire_timer = FireTimerOf(i);
      w->anim_tick = AnimTickOf(i);
      w->anim_frame = AnimFrameOf(i);
    }
  }

  void Run() {
    GuestContext c = Context();
    bench::g_guest_drawn.clear();
    g_guest_shots.clear();
    for (uint32_t object : objects_) {
      const gp<ObjectRecord> o(object);
      // The routine addresses are read from the record at each call, so a change made by the
      // update already applies to the draw that follows it.
      c.Call(o->update.get(), object);
      c.Call(o->draw.get(), object);
    }
  }
  // Despite the name this is the list of sprites drawn in the last frame, not of coordinates.
  const std::vector<bench::DrawnSprite>& Positions() const { return bench::g_guest_drawn; }
  const std::vector<ShotMade>& Shots() const { return g_guest_shots; }

 private:
  GuestContext Context() { return space_.Context(); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t objects_[kGunners] = {};
};

// --- the same frame in host code ------------------------------------------

struct HostGunner {
  int32_t x = 0, y = 0, speed = 0, heading = 0;
  int32_t anim_tick = 0, anim_reload = 2, anim_frame = 0;
  int32_t fire_timer = 0, gun = 0, unseen = 0;
  uint32_t stage = 0, mode = 0, tint = 0, contact_flags = 0, seen = 0;
  int32_t flash_count = 0;
  int32_t part_x = 0, part_y = 0;
};

// The neighbours' routines, reached through pointers as the guest side
// reaches them through the dispatcher.
int32_t HostAim(const HostGunner&, int32_t x, int32_t y) { return AimFrom(x, y); }
void HostShot(std::vector<ShotMade>& shots, const ShotMade& s) { shots.push_back(s); }
void HostPlacePart(HostGunner& g, int32_t dx, int32_t dy) {
  g.part_x = dx;
  g.part_y = dy;
}
using HostAimRoutine = int32_t (*)(const HostGunner&, int32_t, int32_t);
using HostShotRoutine = void (*)(std::vector<ShotMade>&, const ShotMade&);
using HostPartRoutine = void (*)(HostGunner&, int32_t, int32_t);

// The bounds themselves count as out of sight, since Step compares with strict signs. The starting
// places, x from 20 to 260 and y from 40 to 250 units, lie well inside.
constexpr int32_t kHostSightTop = -16 * kUnit, kHostSightBottom = 336 * kUnit;
constexpr int32_t kHostSightLeft = -56 * kUnit, kHostSightRight = 296 * kUnit;

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = bench::GameSineValue(a);
    for (uint32_t j = 0; j < 64; ++j) muzzle_[j] = MuzzleValue(j);
    for (uint32_t i = 0; i < 6; ++i) anim_frames_[i] = AnimFrameValue(i);
    for (uint32_t s = 0; s < 8; ++s) firing_lines_[s] = FiringLine(s);
    for (uint32_t j = 0; j < 34; ++j) shadow_[j] = OffsetByte(j);
    for (uint32_t j = 0; j < 136; ++j) body_[j] = OffsetByte(j + 7);
    for (uint32_t j = 0; j < 256; ++j) body_b_[j] = OffsetByte(j + 3);
    layer_steps_[kDriftLayer] = kDrift;
    for (uint32_t i = 0; i < kGunners; ++i) {
      HostGunner& g = gunners_[i];
      g.x = StartX(i);
      g.y = StartY(i);
      g.stage = StageOf(i);
      g.mode = mode_;
      // The gun starts on its aim. It is set after x, y and stage because the aim routine reads
      // the gunner's place.
      g.gun = aim_(g, g.x, g.y);
      g.speed = SpeedOf(i);
      g.heading = HeadingOf(i);
      g.fire_timer = FireTimerOf(i);
      g.anim_tick = AnimTickOf(i);
      g.anim_frame = AnimFrameOf(i);
    }
    // Two sprites per gunner, the shadow and the body.
    list_.drawn.reserve(kGunners * 2);
  }

  void Run() {
    // Keeps the compiler from seeing which routines the pointers lead to, so the calls stay
    // indirect.
    benchmark::DoNotOptimize(aim_);
    benchmark::DoNotOptimize(shot_);
    benchmark::DoNotOptimize(place_part_);
    list_.drawn.clear();
    shots_.clear();
    for (HostGunner& g : gunners_) {
      // A gunner whose step ends early is neither moved nor fired, but it is still drawn.
      if (Step(g)) {
        Move(g);
        Machine(g);
      }
      Draw(g);
    }
  }
  const std::vector<bench::DrawnSprite>& Positions() const { return list_.drawn; }
  const std::vector<ShotMade>& Shots() const { return shots_; }

 private:
  int32_t Sin(uint32_t a) const { return sine_[a & 511]; }

  bool Step(HostGunner& g) {
    const int32_t sx = g.x + layer_x_offset_;
    if (kHostSightTop < g.y && g.y < kHostSightBottom && kHostSightLeft < sx && sx < kHostSightRight) {
      g.seen = 1;
    } else if (g.seen == 1 || ++g.unseen == 300) {
      return false;
    }
    // The flags are taken and cleared in one go, so a contact affects a single step.
    const uint32_t bits = g.contact_flags;
    g.contact_flags = 0;
    g.tint = kPartColour;
    // The counter moves only on steps with one of these bits set, and its old value is tested, so
    // the first such step keeps the normal colour and the second flashes.
    if ((bits & 0x83F) != 0 && (g.flash_count++ & 1) != 0) g.tint = kHitFlashColour;
    // A reload of 2 holds each animation frame for three steps, so the cycle of six frames takes
    // 18.
    if (--g.anim_tick < 0) {
      g.anim_tick = g.anim_reload;
      if (++g.anim_frame >= 6) g.anim_frame = 0;
    }
    return true;
  }

  void Move(HostGunner& g) {
    const uint32_t a = static_cast<uint32_t>(g.heading) & 511;
    g.x += Sin(a) * g.speed;
    // A quarter of the 512-step circle ahead turns the sine into a cosine. Headings 128 and 384
    // give entries 256 and 0, so the gunners do not move in y.
    g.y += Sin(a + 128) * g.speed;
    g.x += layer_steps_[kDriftLayer];
  }

  bool Held(const HostGunner& g) const { return fire_rules_ && fire_anywhere_ == 0 && g.mode != 0; }

  void Machine(HostGunner& g) {
    if (g.mode != 1 && --g.fire_timer <= 0) {
      // At level 288 this is 132 - (2016 >> 4) = 132 - 126 = 6 frames. A held gunner would wait
      // 70, but fire_anywhere_ is 1 here, so Held is false.
      const int32_t wait = 132 - static_cast<int32_t>((7 * level_) >> 4);
      // The timer is restarted before the firing line is looked at, so a gunner that may not shoot
      // from its place keeps the same rhythm.
      g.fire_timer = Held(g) ? wait + 64 : wait;
      const int32_t a = aim_(g, g.x, g.y);
      if (a >= 0 && no_fire_ == 0) Shot(g, 6, a);
    }
    // The gun turns after the shot, and the shot itself flies along the fresh aim, not along the
    // gun's angle.
    g.gun = static_cast<int32_t>(TurnAngle(static_cast<uint32_t>(aim_(g, g.x, g.y)), static_cast<uint32_t>(g.gun), 8));
  }

  // The mode-0 shot with the player-state byte letting every shot through.
  void Shot(HostGunner& g, int32_t b, int32_t a) {
    // Cuts the angle down to one of 32 directions, each with an x and a y offset in muzzle_. An
    // angle of 100 gives 6 and uses entries 12 and 13. The angle must not be negative, which
    // Machine tests before the call.
    const uint32_t i = static_cast<uint32_t>(a / 16);
    if (g.y <= firing_lines_[g.stage]) return;
    const bool held = fire_rules_ && fire_anywhere_ == 0;
    if (g.mode == 0 && !held) {
      shot_(shots_,
            {g.stage <= 1 ? 15u : 18u, g.x + muzzle_[2 * i], g.y + muzzle_[2 * i + 1], b, static_cast<uint32_t>(a)});
    }
  }

  void Draw(HostGunner& g) {
    const int32_t depth = 130;
    // Rounds to the nearest of 32 directions, where Shot cuts off: an angle of 108 is direction 7
    // here and 6 there. The mask brings angles from 504 up round to direction 0.
    uint32_t k = static_cast<uint32_t>((g.gun + 8) / 16) & 31;
    const bool mirrored = k >= 16;
    // Folds directions 17 to 31 onto 15 to 1, so k runs from 0 to 16 and the tables need 17 poses:
    // 34 shadow bytes and 17 * 4 * 2 = 136 body bytes. Direction 16 keeps its number but is still
    // drawn mirrored.
    if (mirrored) k = 32 - k;
    const int32_t s = mirrored ? -1 : 1;
    const uint32_t mirror_bit = mirrored ? kMirrorBit : 0;

    const int32_t shadow_dx = shadow_[2 * k], shadow_dy = shadow_[2 * k + 1];
    // The mirror sign applies to the table's offset alone; the shift of 24 units to the side is
    // the same for both facings. The shadow lies one depth below the body.
    list_.Flag(list_.Sprite(15785 + k, g.x + (s * shadow_dx + 24) * kUnit, g.y + (shadow_dy - 88) * kUnit, depth - 1),
               kShadowPattern | mirror_bit);

    // Turns the gun's angle by half a circle. For an angle below 256 the unsigned value wraps, and
    // the mask in Sin puts it right: 100 becomes 356.
    const uint32_t back = static_cast<uint32_t>(g.gun - 256);
    place_part_(g, 192 * Sin(back), 192 * Sin(back + 128));

    const uint32_t f = anim_frames_[g.anim_frame];
    bench::HostSprite* body = nullptr;
    if (g.stage == 2 || g.stage == 3) {
      // These stages have a picture for each of the 32 directions, so the unfolded direction is
      // used and nothing is mirrored; the table needs 32 * 4 * 2 = 256 bytes. Angle 400 with f = 2
      // gives direction 25, n = 102 and sprite 12247.
      const uint32_t k2 = static_cast<uint32_t>((g.gun + 8) >> 4) & 31;
      const uint32_t n = 4 * k2 + f;
      body = list_.Sprite(12145 + n, g.x + body_b_[2 * n] * kUnit, g.y + body_b_[2 * n + 1] * kUnit, depth);
    } else {
      // For angle 400 and f = 2, direction 25 is folded to k = 7, so n = 30 and the sprite is
      // 10013, with its x offset negated and the mirror bit set.
      const uint32_t n = 4 * k + f;
      body = list_.Sprite(9983 + n, g.x + s * body_[2 * n] * kUnit, g.y + body_[2 * n + 1] * kUnit, depth);
      if (body && mirrored) body->header |= kMirrorBit;
    }
    // Sprite may return null, so the colour, like the mirror bit above, is set only on a sprite
    // that was recorded.
    if (body) body->colour = g.tint;
  }

  HostAimRoutine aim_ = &HostAim;
  HostShotRoutine shot_ = &HostShot;
  HostPartRoutine place_part_ = &HostPlacePart;
  int32_t sine_[512] = {};
  int32_t muzzle_[64] = {};
  uint32_t anim_frames_[6] = {};
  int32_t firing_lines_[8] = {};
  int8_t shadow_[34] = {}, body_[136] = {}, body_b_[256] = {};
  int32_t layer_steps_[GameBlock::kLayers] = {};
  int32_t layer_x_offset_ = 0;
  // Mode, level and fire_anywhere_ repeat what GuestFrame writes into guest memory; a change on
  // one side has to be made on the other, or the shots will differ.
  uint32_t mode_ = 0, level_ = kLevel, no_fire_ = 0;
  bool fire_rules_ = true;
  uint8_t fire_anywhere_ = 1;
  HostGunner gunners_[kGunners];
  std::vector<ShotMade> shots_;
  bench::HostSpriteList list_;
};

bool SidesAgree() {
  // Runs once, on the first call, and both benchmarks share the answer. The frames are stepped one
  // time each from the same set-up, which is what makes their records comparable.
  static const bool agree = [] {
    GuestFrame& guest = xrt::testkit::TheSide<GuestFrame>();
    HostFrame& host = xrt::testkit::TheSide<HostFrame>();
    guest.Run();
    host.Run();
    // Two empty shot lists would also be equal, so at least one shot is required. Gunner 49, with
    // timer 0 and a start at 130 units, below its firing line, makes one in the first frame.
    return !guest.Shots().empty() && guest.Shots() == host.Shots() &&
           bench::SameSprites(guest.Positions(), host.Positions());
  }();
  return agree;
}
constexpr const char* kDisagree = "the guest and host frames drew different sprites or made different shots";

void BM_GuestSmallGunners(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kGunners);
}
BENCHMARK(BM_GuestSmallGunners);

void BM_HostSmallGunners(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kGunners);
}
BENCHMARK(BM_HostSmallGunners);
ORVANE_BENCH_RATIO("one frame of 128 small gunners, guest code against host code", "BM_GuestSmallGunners",
                   "BM_HostSmallGunners", 3.0);

}  // namespace
}  // namespace orvane::module
