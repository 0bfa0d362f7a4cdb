// The enemy-bullet firing family: each member applies the module's firing
// rules, takes an entry of the bullet pool, fills its motion words and copies
// a bullet template into it whose first word is the shooting object.
#include <array>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {
namespace {

constexpr int32_t kLowestFiringY = 0xA00000;  // 160.0
constexpr uint32_t kTemplateSize = 72;
constexpr uint32_t kEntryTemplatePresent = 32;
constexpr uint32_t kEntryTemplate = 36;
constexpr uint32_t kEntryTag = 16;
constexpr uint8_t kEntryMoving = 2;

// What the slower-bullet rule does to a motion word.
enum class Slowed : uint8_t { kKept, kHalved, kDoubled, kHalvedSigned };

struct MotionWord {
  uint32_t offset;  // in the entry; 0 ends the list
  int argument;
  Slowed slowed;
};

// Where the template comes from and what is written into it.
enum class Template : uint8_t { kLocal, kCallers };

struct Member {
  bool no_fire_timer;
  bool height_limit;
  Template source;
  int template_argument;  // the caller's template, for kCallers
  uint16_t template_flag;
  bool parameters;       // P0..P3 written
  std::array<int, 4> p;  // argument numbers; 0 = the constant beside it
  std::array<int32_t, 4> p_value;
  std::array<MotionWord, 4> motion;
  int tag;                      // 0 = none
  bool tag_always;              // written even when the argument is 0
  bool copies_template_itself;  // without the slower-bullet rule
  bool has_common_form;         // the common form covers it (the six, and the eighth
                                // variant, which the common main member stands in for)
};

// The arguments, by their 1-based number.
using Args = std::array<uint32_t, 12>;

uint16_t Slow(uint32_t value, Slowed slowed, bool applies) {
  if (!applies) return static_cast<uint16_t>(value);
  switch (slowed) {
    case Slowed::kKept:
      return static_cast<uint16_t>(value);
    case Slowed::kHalved:
      return static_cast<uint16_t>(value >> 1);
    case Slowed::kDoubled:
      return static_cast<uint16_t>(value * 2);
    case Slowed::kHalvedSigned:
      return static_cast<uint16_t>(static_cast<int32_t>(value) / 2);
  }
  return static_cast<uint16_t>(value);
}

void Fire(GuestContext& c, const Member& m, const Args& a) {
  if (m.no_fire_timer && Word(c, sym::NoFireTimer).get() != 0) return;
  // The common form of the six main members fires as the base form does
  // while the player-state byte is set: at any height, with the values as
  // passed, and it never looks at the game block at all. These are the
  // common build's own versions of those members, which all seven libraries
  // but the base one carry; the base family's rules are the base library's.
  const bool common = m.has_common_form && Build().enemy_firing == EnemyFiringVersion::kCommon;
  // Only the members with a height limit or motion words read the game
  // block's player-state byte; the others never look at it.
  const bool reads_block =
      !common && (m.height_limit || m.motion[0].offset != 0 || m.copies_template_itself);
  const bool anywhere = reads_block && GameBlock::Current(c)->fire_anywhere != 0;
  if (!common && m.height_limit && !anywhere && static_cast<int32_t>(a[4]) < kLowestFiringY) return;
  const bool slower = reads_block && !anywhere && GameBlock::Current(c)->mode.get() == 1;

  // A local template is zeroed first: the words no member writes carry no
  // stale stack contents into the bullet.
  StackFrame frame(c.ctx, c.base, kTemplateSize);
  uint32_t buffer = m.source == Template::kLocal ? frame.Alloc<uint8_t>(kTemplateSize).address()
                                                 : a[m.template_argument];
  if (buffer) {
    *gp<be<uint32_t>>(buffer) = a[1];
    *gp<be<uint16_t>>(buffer + 6) = m.template_flag;
    if (m.parameters) {
      for (int i = 0; i < 4; ++i) {
        const uint32_t value = m.p[i] ? a[m.p[i]] : static_cast<uint32_t>(m.p_value[i]);
        *gp<be<uint32_t>>(buffer + 8 + 4 * i) = value;
      }
    }
  }

  const uint32_t entry =
      c.Call<uint32_t>(sym::AllocBullet, a[2] & 0xFF, a[3], a[4],
                       static_cast<int32_t>(static_cast<int16_t>(a[5])), a[6] & 0xFFFF);
  if (entry && m.motion[0].offset != 0) {
    for (const MotionWord& word : m.motion) {
      if (word.offset == 0) break;
      *gp<be<uint16_t>>(entry + word.offset) = Slow(a[word.argument], word.slowed, slower);
    }
    *HostOf(entry) = kEntryMoving;
  }
  if (m.copies_template_itself && !slower) {
    if (entry && buffer) {
      *gp<be<uint32_t>>(entry + kEntryTemplatePresent) = 1;
      std::memcpy(HostOf(entry + kEntryTemplate), HostOf(buffer), kTemplateSize);
    }
  } else {
    c.Call<uint32_t>(sym::CopyBulletTemplate, entry, buffer);
  }
  if (entry && m.tag && (m.tag_always || a[m.tag] != 0)) {
    *gp<be<uint16_t>>(entry + kEntryTag) = static_cast<uint16_t>(a[m.tag]);
  }
}

// The members, as the family's table has them. The seventh argument goes
// to +18 and the eighth to +20 for every caller of the first member and of
// the templated one, the third character's volleys among them, which pass
// their formation words in that order (a list of those two routines'
// arguments that names the seventh w20 and the eighth w18 has them the
// other way round; the family's own table holds).
const Member kFireEnemyBullet{.no_fire_timer = true,
                              .height_limit = true,
                              .source = Template::kLocal,
                              .template_argument = 0,
                              .template_flag = 0,
                              .parameters = false,
                              .p = {},
                              .p_value = {},
                              .motion = {{{18, 7, Slowed::kHalved}, {20, 8, Slowed::kDoubled}}},
                              .tag = 9,
                              .tag_always = false,
                              .copies_template_itself = false,
                              .has_common_form = true};
const Member kChecked{.no_fire_timer = true,
                      .height_limit = true,
                      .source = Template::kLocal,
                      .template_argument = 0,
                      .template_flag = 0,
                      .parameters = false,
                      .p = {},
                      .p_value = {},
                      .motion = {},
                      .tag = 7,
                      .tag_always = false,
                      .copies_template_itself = false,
                      .has_common_form = false};
const Member kVariant5{.no_fire_timer = false,
                       .height_limit = true,
                       .source = Template::kLocal,
                       .template_argument = 0,
                       .template_flag = 0,
                       .parameters = false,
                       .p = {},
                       .p_value = {},
                       .motion = {{{26, 7, Slowed::kKept}, {28, 8, Slowed::kHalvedSigned}}},
                       .tag = 9,
                       .tag_always = false,
                       .copies_template_itself = true,
                       .has_common_form = true};
const Member kAlt{.no_fire_timer = true,
                  .height_limit = true,
                  .source = Template::kLocal,
                  .template_argument = 0,
                  .template_flag = 0,
                  .parameters = false,
                  .p = {},
                  .p_value = {},
                  .motion = {{{22, 7, Slowed::kHalved},
                              {24, 8, Slowed::kDoubled},
                              {18, 9, Slowed::kHalved},
                              {20, 10, Slowed::kDoubled}}},
                  .tag = 11,
                  .tag_always = false,
                  .copies_template_itself = false,
                  .has_common_form = true};
const Member kVariant6{.no_fire_timer = true,
                       .height_limit = true,
                       .source = Template::kLocal,
                       .template_argument = 0,
                       .template_flag = 0,
                       .parameters = false,
                       .p = {},
                       .p_value = {},
                       .motion = {{{18, 7, Slowed::kHalved},
                                   {20, 8, Slowed::kDoubled},
                                   {26, 9, Slowed::kKept},
                                   {28, 10, Slowed::kHalvedSigned}}},
                       .tag = 11,
                       .tag_always = false,
                       .copies_template_itself = false,
                       .has_common_form = true};
const Member kBasic{.no_fire_timer = true,
                    .height_limit = true,
                    .source = Template::kCallers,
                    .template_argument = 7,
                    .template_flag = 0,
                    .parameters = false,
                    .p = {},
                    .p_value = {},
                    .motion = {},
                    .tag = 0,
                    .tag_always = false,
                    .copies_template_itself = false,
                    .has_common_form = false};
const Member kVariant4{.no_fire_timer = true,
                       .height_limit = true,
                       .source = Template::kLocal,
                       .template_argument = 0,
                       .template_flag = 1,
                       .parameters = true,
                       .p = {0, 8, 9, 7},
                       .p_value = {1, 0, 0, 0},
                       .motion = {},
                       .tag = 10,
                       .tag_always = false,
                       .copies_template_itself = false,
                       .has_common_form = false};
const Member kVariant3{.no_fire_timer = true,
                       .height_limit = true,
                       .source = Template::kLocal,
                       .template_argument = 0,
                       .template_flag = 1,
                       .parameters = true,
                       .p = {7, 8, 9, 0},
                       .p_value = {0, 0, 0, -1},
                       .motion = {},
                       .tag = 10,
                       .tag_always = false,
                       .copies_template_itself = false,
                       .has_common_form = false};
const Member kKind2{.no_fire_timer = true,
                    .height_limit = true,
                    .source = Template::kCallers,
                    .template_argument = 9,
                    .template_flag = 0,
                    .parameters = false,
                    .p = {},
                    .p_value = {},
                    .motion = {{{18, 7, Slowed::kHalved}, {20, 8, Slowed::kDoubled}}},
                    .tag = 0,
                    .tag_always = false,
                    .copies_template_itself = false,
                    .has_common_form = true};
const Member kVariant7{.no_fire_timer = true,
                       .height_limit = true,
                       .source = Template::kLocal,
                       .template_argument = 0,
                       .template_flag = 1,
                       .parameters = true,
                       .p = {9, 10, 11, 0},
                       .p_value = {0, 0, 0, -1},
                       .motion = {{{18, 7, Slowed::kHalved}, {20, 8, Slowed::kDoubled}}},
                       .tag = 0,
                       .tag_always = false,
                       .copies_template_itself = false,
                       .has_common_form = true};
const Member kVariant8{.no_fire_timer = true,
                       .height_limit = false,
                       .source = Template::kLocal,
                       .template_argument = 0,
                       .template_flag = 0,
                       .parameters = false,
                       .p = {},
                       .p_value = {},
                       .motion = {{{18, 7, Slowed::kHalved}, {20, 8, Slowed::kDoubled}}},
                       .tag = 9,
                       .tag_always = false,
                       .copies_template_itself = false,
                       .has_common_form = true};
const Member kVariant1{.no_fire_timer = true,
                       .height_limit = false,
                       .source = Template::kLocal,
                       .template_argument = 0,
                       .template_flag = 1,
                       .parameters = true,
                       .p = {0, 8, 9, 7},
                       .p_value = {1, 0, 0, 0},
                       .motion = {},
                       .tag = 10,
                       .tag_always = false,
                       .copies_template_itself = false,
                       .has_common_form = false};
// The third character's plain member: the ten-argument member's template
// with nine arguments, leaving the entry's field +16 as the pool set it.
Member Untagged(Member m) {
  m.tag = 0;
  return m;
}
const Member kPlain = Untagged(kVariant1);
const Member kVariant2{.no_fire_timer = true,
                       .height_limit = false,
                       .source = Template::kLocal,
                       .template_argument = 0,
                       .template_flag = 1,
                       .parameters = true,
                       .p = {0, 7, 0, 0},
                       .p_value = {2, 0, 0, -1},
                       .motion = {},
                       .tag = 8,
                       .tag_always = true,
                       .copies_template_itself = false,
                       .has_common_form = false};
const Member kNoHeight{.no_fire_timer = true,
                       .height_limit = false,
                       .source = Template::kLocal,
                       .template_argument = 0,
                       .template_flag = 0,
                       .parameters = false,
                       .p = {},
                       .p_value = {},
                       .motion = {},
                       .tag = 7,
                       .tag_always = false,
                       .copies_template_itself = false,
                       .has_common_form = false};

// The same two members without the low-shooter test: every library but the
// base one fires them at any height, whatever the player-state byte holds,
// and only the no-fire word holds them back.
Member AnyHeight(Member m) {
  m.height_limit = false;
  return m;
}
const Member kBasicAnyHeight = AnyHeight(kBasic);
const Member kVariant3AnyHeight = AnyHeight(kVariant3);

const Member& BasicMember() { return Build().basic_fire_low_shooter_test ? kBasic : kBasicAnyHeight; }
const Member& Variant3Member() {
  return Build().basic_fire_low_shooter_test ? kVariant3 : kVariant3AnyHeight;
}

using U = uint32_t;

void FireEnemyBullet(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7, U a8, U a9) {
  Fire(c, kFireEnemyBullet, {0, a1, a2, a3, a4, a5, a6, a7, a8, a9});
}
void FireEnemyBulletChecked(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7) {
  Fire(c, kChecked, {0, a1, a2, a3, a4, a5, a6, a7});
}
void FireEnemyBulletVariant5(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7, U a8,
                             U a9) {
  Fire(c, kVariant5, {0, a1, a2, a3, a4, a5, a6, a7, a8, a9});
}
void FireEnemyBulletAlt(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7, U a8, U a9,
                        U a10, U a11) {
  Fire(c, kAlt, {0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11});
}
void FireEnemyBulletVariant6(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7, U a8, U a9,
                             U a10, U a11) {
  Fire(c, kVariant6, {0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11});
}
void FireEnemyBulletBasic(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7) {
  Fire(c, BasicMember(), {0, a1, a2, a3, a4, a5, a6, a7});
}
void FireEnemyBulletVariant4(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7, U a8, U a9,
                             U a10) {
  Fire(c, kVariant4, {0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10});
}
void FireEnemyBulletVariant3(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7, U a8, U a9,
                             U a10) {
  Fire(c, Variant3Member(), {0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10});
}
void FireEnemyBulletKind2(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7, U a8, U a9) {
  Fire(c, kKind2, {0, a1, a2, a3, a4, a5, a6, a7, a8, a9});
}
void FireEnemyBulletVariant7(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7, U a8, U a9,
                             U a10, U a11) {
  Fire(c, kVariant7, {0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11});
}
void FireEnemyBulletVariant8(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7, U a8,
                             U a9) {
  Fire(c, kVariant8, {0, a1, a2, a3, a4, a5, a6, a7, a8, a9});
}
void FireEnemyBulletVariant1(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7, U a8, U a9,
                             U a10) {
  Fire(c, kVariant1, {0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10});
}
void FireEnemyBulletPlain(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7, U a8, U a9) {
  Fire(c, kPlain, {0, a1, a2, a3, a4, a5, a6, a7, a8, a9});
}
void FireEnemyBulletVariant2(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7, U a8) {
  Fire(c, kVariant2, {0, a1, a2, a3, a4, a5, a6, a7, a8});
}
void FireEnemyBulletNoHeight(GuestContext& c, U a1, U a2, U a3, U a4, U a5, U a6, U a7) {
  Fire(c, kNoHeight, {0, a1, a2, a3, a4, a5, a6, a7});
}

}  // namespace

XRT_GUEST_ROUTINE(sym::FireEnemyBullet, FireEnemyBullet);
XRT_GUEST_ROUTINE(sym::FireEnemyBulletChecked, FireEnemyBulletChecked);
XRT_GUEST_ROUTINE(sym::FireEnemyBulletVariant5, FireEnemyBulletVariant5);
XRT_GUEST_ROUTINE(sym::FireEnemyBulletAlt, FireEnemyBulletAlt);
XRT_GUEST_ROUTINE(sym::FireEnemyBulletVariant6, FireEnemyBulletVariant6);
XRT_GUEST_ROUTINE(sym::FireEnemyBulletBasic, FireEnemyBulletBasic);
XRT_GUEST_ROUTINE(sym::FireEnemyBulletVariant4, FireEnemyBulletVariant4);
XRT_GUEST_ROUTINE(sym::FireEnemyBulletVariant3, FireEnemyBulletVariant3);
XRT_GUEST_ROUTINE(sym::FireEnemyBulletKind2, FireEnemyBulletKind2);
XRT_GUEST_ROUTINE(sym::FireEnemyBulletVariant7, FireEnemyBulletVariant7);
XRT_GUEST_ROUTINE(sym::FireEnemyBulletVariant8, FireEnemyBulletVariant8);
// The third character's modules fire the plain member there instead.
ORVANE_ROUTINE_VERSIONS(sym::FireEnemyBulletVariant1, &BuildDescriptor::ambrel_mode_routines,
                        &FireEnemyBulletVariant1, &FireEnemyBulletPlain);
XRT_GUEST_ROUTINE(sym::FireEnemyBulletVariant2, FireEnemyBulletVariant2);
XRT_GUEST_ROUTINE(sym::FireEnemyBulletNoHeight, FireEnemyBulletNoHeight);

}  // namespace orvane::module
