// The start step of the bullet kinds and the family of start routines built
// on it. The start step runs in the bullet's first frame: it takes the
// direction frame and flip code of the bullet's angle, steps the bullet 64
// steps along it and draws the appearance flash (one of four phases that
// every start moves on). Each start routine of the family then turns the
// direction frame into its kind's base sprite, sets the animation reload
// and, for the kinds that fire or count, their words.

#include <span>

#include "generated/module/bullets/kind_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace bullet_starts {

// --- The start step -------------------------------------------------------------

constexpr int32_t kStepAhead = 64;
constexpr uint32_t kFlashSprites = 2635;  // four phases per direction frame
constexpr uint32_t kBurstSprites = 2719;  // the dying burst's base sprite
constexpr uint32_t kPhases = 4;

void StartSprite(GuestContext& c, gp<LiveBullet> b, int32_t layer_raise) {
  const uint32_t a = b->angle.get();
  const BulletDirection d = BulletDirectionOf(c, a);
  b->sprite = static_cast<uint16_t>(d.sprite);
  b->flags = d.flags;

  b->x = AddWrap(b->x.get(), MulWrap(Sine(c, a), kStepAhead));
  b->y = AddWrap(b->y.get(), MulWrap(Sine(c, a + 128), kStepAhead));

  // One phase step per start, shared by all bullets.
  be<uint32_t>& phase = Word(c, sym::BulletAnimPhase);
  const uint32_t p = phase.get();
  const uint32_t flash_id =
      kFlashSprites + static_cast<uint32_t>(Build().bullet_kind_sprite_shift) + kPhases * d.sprite + p;
  const gp<SpriteCommand> flash =
      DrawSprite(c, flash_id, b->x.get(), b->y.get(), static_cast<uint32_t>(b->layer.get() + layer_raise));
  MirrorSprite(flash, b->flags);

  b->sprite_mode = KindSprite(kBurstSprites);
  phase = (p + 1) & (kPhases - 1);
}

void StartBulletSprite(GuestContext& c, gp<LiveBullet> b) { StartSprite(c, b, 0); }
void StartBulletSpriteRaised(GuestContext& c, gp<LiveBullet> b) { StartSprite(c, b, 1); }

// --- The start routines ---------------------------------------------------------

// A start routine's further writes: the animation countdown, the kind words
// from +64 on, the words +56 and +60 of the kinds that use them, and
// whether the bullet takes its start frame from the shared start counter.
struct KindWord {
  be<int32_t> BulletKindWords::*word;
  int32_t value;
};
struct StartRow {
  KindLook look;
  std::span<const KindWord> words = {};
  bool countdown_1 = false;   // b+40 := 1
  bool word_56_zero = false;  // the rising bullet's extra speed starts at 0
  bool slowed = false;        // +60 := minus the speed bonus
  bool start_frame = false;
};

using W = BulletKindWords;
constexpr KindWord kSpreadFiring[] = {{&W::word_68, 0}, {&W::word_72, 8},   {&W::word_76, 1}, {&W::word_80, 0},
                                      {&W::word_84, 0}, {&W::word_88, -44}, {&W::word_92, 1}};
constexpr KindWord kFallingFiring[] = {{&W::word_68, 28}, {&W::word_72, 4}, {&W::word_76, 7},
                                       {&W::word_80, 0},  {&W::word_84, 0}, {&W::word_88, -30}};
constexpr KindWord kCounting[] = {{&W::word_72, 0}, {&W::word_76, 6}, {&W::word_80, 3}};
constexpr KindWord kSweepFiring[] = {{&W::word_80, 16}, {&W::word_76, 16}, {&W::word_64, 256}, {&W::word_68, 0},
                                     {&W::word_72, 2},  {&W::word_88, 4},  {&W::word_84, 4}};

constexpr KindStart kS = KindStart::kSprite;
constexpr KindStart kR = KindStart::kSpriteRaised;

// Base sprite ids: constant, 4f, 12f, 3 x (f + k) and 4 x (f + k) on the
// direction frame f, or 3 and 4 times f / 2 (two frames share a base).
constexpr StartRow kStart1{{kS, 4, false, 2363, 1, 27}, kSpreadFiring, true};
constexpr StartRow kStart2{{kS, 0, false, 3229, 1, 27}, kFallingFiring, true};
constexpr StartRow kStart3{{kS, 0, false, 3147, 1, 16}, kCounting};
constexpr StartRow kStart4{{kS, 3, true, 3112, 1, 21}, kCounting};
constexpr StartRow kStart5{{kS, 0, false, 3169, 1, 27}, kCounting};
constexpr StartRow kStart6{{kS, 0, false, 3169, 1, 27}, {}, false, true};
constexpr StartRow kStart7{{kS, 0, false, 3169, 1, 27}, kSweepFiring, false, false, true};
constexpr StartRow kStart8{{kS, 0, false, 3847, 1, 21}};
constexpr StartRow kStart9{{kS, 0, false, 3843, 1, 16}};
constexpr StartRow kStart10{{kS, 4, true, 2991, 2, 16}};
constexpr StartRow kStart11{{kS, 0, false, 2979, 2, 16}};
constexpr StartRow kStart12{{kS, 4, true, 2943, 2, 21}};
constexpr StartRow kStart13{{kS, 12, false, 2747, 2, 21}};
constexpr StartRow kStart14{{kS, 3, true, 3112, 2, 21}};
constexpr StartRow kStart15{{kS, 3, true, 3031, 2, 16}};
constexpr StartRow kStart16{{kS, 4, false, 3555, 1, 27}};
constexpr StartRow kStart17{{kS, 3, false, 3 * 1168, 1, 16}};
constexpr StartRow kStart18{{kS, 4, false, 4 * 859, 1, 16}};
constexpr StartRow kStart19{{kS, 4, false, 3385, 1, 16}};
constexpr StartRow kStart20{{kS, 4, false, 3759, 1, 21}};
constexpr StartRow kStart21{{kS, 4, false, 3691, 1, 21}};
constexpr StartRow kStart22{{kS, 4, false, 3623, 1, 16}};
constexpr StartRow kStart23{{kS, 4, false, 3317, 1, 21}};
constexpr StartRow kStart24{{kS, 0, false, 3209, 0, 21}, {}, false, false, false, true};
constexpr StartRow kStart25{{kS, 0, false, 3201, 0, 16}, {}, false, false, false, true};
constexpr StartRow kStart26{{kS, 0, false, 3193, 0, 16}, {}, false, false, false, true};
constexpr StartRow kStart27{{kS, 0, false, 3185, 0, 21}, {}, false, false, false, true};
constexpr StartRow kStart28{{kS, 0, false, 3245, 1, 21}};
constexpr StartRow kStart29{{kS, 0, false, 3241, 1, 21}};
constexpr StartRow kStart30{{kS, 0, false, 3237, 1, 16}};
constexpr StartRow kStart31{{kS, 0, false, 3233, 1, 27}};
constexpr StartRow kStart32{{kS, 0, false, 3229, 1, 21}};
constexpr StartRow kStart33{{kS, 0, false, 3221, 1, 16}};
constexpr StartRow kStart34{{kS, 0, false, 3217, 1, 16}};
constexpr StartRow kStart35{{kS, 0, false, 3177, 1, 21}};
constexpr StartRow kStart36{{kS, 0, false, 3169, 1, 27}};
constexpr StartRow kStart37{{kS, 0, false, 3159, 1, 21}};
constexpr StartRow kStart38{{kS, 0, false, 3153, 1, 16}};
constexpr StartRow kStart39{{kS, 0, false, 3147, 1, 16}};
constexpr StartRow kStart40{{kS, 0, false, 3143, 1, 27}};
constexpr StartRow kStart41{{kR, 4, false, 2363, 1, 27}};
constexpr StartRow kStart42{{kR, 4, false, 2295, 1, 21}};
constexpr StartRow kStart43{{kR, 4, false, 2431, 1, 16}};
constexpr StartRow kStart44{{kR, 4, false, 2499, 1, 10}};
constexpr StartRow kStart45{{kR, 4, false, 1747, 1, 16}};
constexpr StartRow kStart46{{kS, 0, false, 3139, 1, 21}};

// Consecutive bullets of the start-frame kinds begin their eight-frame
// animation at consecutive frames.
void TakeStartFrame(const GuestContext& c, gp<LiveBullet> b) {
  be<uint32_t>& counter = Word(c, sym::BulletStartFrame);
  const uint32_t frame = counter.get();
  b->frame = static_cast<int8_t>(frame);
  counter = (frame + 1) & 7;
}

template <const StartRow& Row>
uint32_t StartBulletKind(GuestContext& c, gp<LiveBullet> b) {
  const gp<BulletKindWords> w = BeginKind(c, b, Row.look);
  if (Row.countdown_1) b->timer = 1;
  for (const KindWord& k : Row.words) (*w).*k.word = k.value;
  if (Row.word_56_zero) b->step_counter = 0;
  if (Row.slowed) b->step_reload = NegatedSpeedBias(c);
  if (Row.start_frame) TakeStartFrame(c, b);
  return 1;
}

}  // namespace bullet_starts

XRT_GUEST_ROUTINE(sym::StartBulletSprite, bullet_starts::StartBulletSprite);
XRT_GUEST_ROUTINE(sym::StartBulletSpriteRaised, bullet_starts::StartBulletSpriteRaised);

#define ORVANE_START_KIND(n) \
  XRT_GUEST_ROUTINE(sym::StartBulletKind##n, bullet_starts::StartBulletKind<bullet_starts::kStart##n>)
ORVANE_START_KIND(1);
ORVANE_START_KIND(2);
ORVANE_START_KIND(3);
ORVANE_START_KIND(4);
ORVANE_START_KIND(5);
ORVANE_START_KIND(6);
ORVANE_START_KIND(7);
ORVANE_START_KIND(8);
ORVANE_START_KIND(9);
ORVANE_START_KIND(10);
ORVANE_START_KIND(11);
ORVANE_START_KIND(12);
ORVANE_START_KIND(13);
ORVANE_START_KIND(14);
ORVANE_START_KIND(15);
ORVANE_START_KIND(16);
ORVANE_START_KIND(17);
ORVANE_START_KIND(18);
ORVANE_START_KIND(19);
ORVANE_START_KIND(20);
ORVANE_START_KIND(21);
ORVANE_START_KIND(22);
ORVANE_START_KIND(23);
ORVANE_START_KIND(24);
ORVANE_START_KIND(25);
ORVANE_START_KIND(26);
ORVANE_START_KIND(27);
ORVANE_START_KIND(28);
ORVANE_START_KIND(29);
ORVANE_START_KIND(30);
ORVANE_START_KIND(31);
ORVANE_START_KIND(32);
ORVANE_START_KIND(33);
ORVANE_START_KIND(34);
ORVANE_START_KIND(35);
ORVANE_START_KIND(36);
ORVANE_START_KIND(37);
ORVANE_START_KIND(38);
ORVANE_START_KIND(39);
ORVANE_START_KIND(40);
ORVANE_START_KIND(41);
ORVANE_START_KIND(42);
ORVANE_START_KIND(43);
ORVANE_START_KIND(44);
ORVANE_START_KIND(45);
ORVANE_START_KIND(46);
#undef ORVANE_START_KIND

}  // namespace orvane::module
