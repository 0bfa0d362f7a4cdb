// The composite body's drawing task. Once per frame it puts the large
// composite object together from about forty sprites and sprite groups:
// two mirrored side assemblies that cycle through 32 phases (firing a side
// burst as each enters its last phase), fixed mirrored pairs, two sockets
// and two side pieces driven by their animation records' modes, a centre
// piece with five modes and two end pieces that sit on their sockets or
// hang on cables. Every position is the body's base point plus offsets from
// the body's table block plus offset words the owner's routines keep (most
// ten times the offset, some 5 to 30 times); the task writes the positions
// it drew back for the owner's logic.
//
// Index:
//   [tables]    the table block and the work-area words
//   [frame]     CompositeBodyFrame: the passes in the order they are drawn
//   [creators]  the task and its creators
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/enemies/draw_task_slots.h"
#include "generated/module/enemies/figure_curve_chains.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/math/bezier_point.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/phased_target_work.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
// Names of this file's own, apart from the folder's other sources.
namespace composite_body {

// ---- [tables] --------------------------------------------------------------

// The table block: signed words (whole pixels), signed byte pairs and
// halfword pairs (dx, dy) by frame, and the sprite groups.
struct PixelWords {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(PixelWords, 8);
struct BodyAndHead {
  PixelWords body, head;
};
XRT_CHECK_SIZE(BodyAndHead, 16);
struct BytePairEntry {
  int8_t dx, dy;
};
XRT_CHECK_SIZE(BytePairEntry, 2);
struct HalfPairEntry {
  be<int16_t> dx, dy;
};
XRT_CHECK_SIZE(HalfPairEntry, 4);

struct CompositeBodyTableBlock {
  BytePairEntry end_frame_pairs[17];
  uint8_t unused_34[4082];
  PixelWords upper_pair_b;  // dx (sprite 20648)
  PixelWords upper_pair_a;  // dx, dy (sprite 20649)
  PixelWords middle_pair;  // dx, dy (sprite 20650)
  PixelWords side_piece_at;
  PixelWords group_a_at;
  PixelWords group_c_at;
  PixelWords group_b_at;
  BodyAndHead open_body_at;  // offsets (dx, dy)
  BodyAndHead turn_at;
  BodyAndHead centre_at;
  PixelWords lower_pair_b;  // dx, dy (sprite 26922)
  PixelWords lower_pair_a;  // dx, dy (sprite 26921)
  PixelWords socket_sprite_at;
  PixelWords socket_at;
  PixelWords socket_record_at;
  PixelWords raised_side_at[2];  // per side
  uint8_t unused_4276[8];
  PixelWords swing_at;  // sprite 20652
  PixelWords middle_top_at;  // sprite 20651
  uint8_t unused_4300[8];
  BytePairEntry side_frame_pairs[24];
  BytePairEntry turn_body_pairs[32];
  BytePairEntry turn_head_pairs[32];
  BytePairEntry body_pairs[8];
  BytePairEntry head_pairs[8];
  HalfPairEntry group_a_pairs[32];
  BytePairEntry group_c_pairs[32];
  BytePairEntry group_b_pairs[32];
  uint8_t unused_4772[13616];
  SpriteGroup turn_body_groups[32];
  SpriteGroup turn_head_groups[32];
  SpriteGroup body_groups[8];
  SpriteGroup head_groups[8];
  SpriteGroup group_c_groups[32];
  SpriteGroup group_b_groups[32];
  SpriteGroup group_a_groups[32];
  SpriteGroup end_groups[17];
};
XRT_CHECK_OFFSET(CompositeBodyTableBlock, upper_pair_b, 0x1014);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, upper_pair_a, 0x101C);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, middle_pair, 0x1024);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, side_piece_at, 0x102C);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, group_a_at, 0x1034);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, group_c_at, 0x103C);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, group_b_at, 0x1044);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, open_body_at, 0x104C);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, turn_at, 0x105C);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, centre_at, 0x106C);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, lower_pair_b, 0x107C);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, lower_pair_a, 0x1084);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, socket_sprite_at, 0x108C);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, socket_at, 0x1094);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, socket_record_at, 0x109C);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, raised_side_at, 0x10A4);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, swing_at, 0x10BC);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, middle_top_at, 0x10C4);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, side_frame_pairs, 0x10D4);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, turn_body_pairs, 0x1104);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, turn_head_pairs, 0x1144);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, body_pairs, 0x1184);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, head_pairs, 0x1194);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, group_a_pairs, 0x11A4);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, group_c_pairs, 0x1224);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, group_b_pairs, 0x1264);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, turn_body_groups, 0x47D4);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, turn_head_groups, 0x48D4);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, body_groups, 0x49D4);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, head_groups, 0x4A14);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, group_c_groups, 0x4A54);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, group_b_groups, 0x4B54);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, group_a_groups, 0x4C54);
XRT_CHECK_OFFSET(CompositeBodyTableBlock, end_groups, 0x4D54);
XRT_CHECK_SIZE(CompositeBodyTableBlock, 19932);

// The tables indexed by a phase or frame, by offset: the index comes from
// the owner's records and is used as it stands.
constexpr uint32_t kEndFramePairs = offsetof(CompositeBodyTableBlock, end_frame_pairs);
constexpr uint32_t kSideFramePairs = offsetof(CompositeBodyTableBlock, side_frame_pairs);
constexpr uint32_t kTurnBodyPairs = offsetof(CompositeBodyTableBlock, turn_body_pairs);
constexpr uint32_t kTurnHeadPairs = offsetof(CompositeBodyTableBlock, turn_head_pairs);
constexpr uint32_t kBodyPairs = offsetof(CompositeBodyTableBlock, body_pairs);
constexpr uint32_t kHeadPairs = offsetof(CompositeBodyTableBlock, head_pairs);
constexpr uint32_t kGroupAPairs = offsetof(CompositeBodyTableBlock, group_a_pairs);
constexpr uint32_t kGroupCPairs = offsetof(CompositeBodyTableBlock, group_c_pairs);
constexpr uint32_t kGroupBPairs = offsetof(CompositeBodyTableBlock, group_b_pairs);
constexpr uint32_t kTurnBodyGroups = offsetof(CompositeBodyTableBlock, turn_body_groups);
constexpr uint32_t kTurnHeadGroups = offsetof(CompositeBodyTableBlock, turn_head_groups);
constexpr uint32_t kBodyGroups = offsetof(CompositeBodyTableBlock, body_groups);
constexpr uint32_t kHeadGroups = offsetof(CompositeBodyTableBlock, head_groups);
constexpr uint32_t kGroupCGroups = offsetof(CompositeBodyTableBlock, group_c_groups);
constexpr uint32_t kGroupBGroups = offsetof(CompositeBodyTableBlock, group_b_groups);
constexpr uint32_t kGroupAGroups = offsetof(CompositeBodyTableBlock, group_a_groups);
constexpr uint32_t kEndGroups = offsetof(CompositeBodyTableBlock, end_groups);

// The owner's work area (PhasedTargetWork), by offset.
constexpr uint32_t kBodyX = 8, kBodyY = 12, kBodyLift = 16;
constexpr uint32_t kBurstFlags = 92;    // one word per side
constexpr uint32_t kPartRecords = 100;  // two 372-byte part records
constexpr uint32_t kPartRecordStride = 372;
constexpr uint32_t kOffsetStride = 288;  // the offset words of the two sides
constexpr uint32_t kBaseShiftX = 852, kBaseShiftY = 856;
constexpr uint32_t kAnimRecordSize = 84;
constexpr uint32_t kCentreRecord = 6800;
constexpr uint32_t kSideRecords = 6884;
constexpr uint32_t kPhaseRecords = 7052;
constexpr uint32_t kSocketRecords = 7388;
constexpr uint32_t kBasePoint = 8144;   // x, y
constexpr uint32_t kHeadPoint = 8288;   // x, y
constexpr uint32_t kSidePoints = 8432;  // x, y per side, 144 bytes apart
constexpr uint32_t kEndPoints = 8720;
constexpr uint32_t kPointStride = 144;
constexpr uint32_t kUpperPoint = 6644;    // x, y
constexpr uint32_t kTargetColour = 8260;  // target element 0's colour word
constexpr uint32_t kFadeColour = 9008;

// What the body reads of an animation record and of a part record.
constexpr uint32_t kAnimFrame = 0, kAnimX = 12, kAnimY = 16, kAnimTurn = 48, kAnimMode = 64;
constexpr uint32_t kPartX = 8, kPartY = 12, kPartAngle = 88;
constexpr uint32_t kCableControls = 128;  // four (x, y) pairs, 48 bytes apart
constexpr uint32_t kCableControlStride = 48;
constexpr uint32_t kCableSprites = 320;

// Sprites as the first two characters' modules number them.
constexpr uint32_t kSideStrip = 20622;
constexpr uint32_t kRaisedSide = 20646;
constexpr uint32_t kUpperSpriteB = 20648, kUpperSpriteA = 20649, kMiddleSprite = 20650;
constexpr uint32_t kMiddleTop = 20651, kSwingSprite = 20652;
constexpr uint32_t kOpenHead = 26919, kOpenBody = 26920;
constexpr uint32_t kLowerSpriteA = 26921, kLowerSpriteB = 26922, kCableSprite = 26923;
constexpr uint32_t kSocketSprite = 27202;
constexpr uint32_t kPulseStrip = 27212;  // counts down by the pulse counter

constexpr uint32_t kDrawTaskPriority = 30;
constexpr uint32_t kFadeWhite = 0x00FFFFFF;
constexpr uint32_t kSides = 2;
constexpr uint32_t kPhases = 32;
constexpr uint32_t kBurstPhase = kPhases - 1;
constexpr uint32_t kSubSteps = 16;

// The side burst: an effect of kind 5 or 6 and a sound.
constexpr uint32_t kBurstKindBase = 5;
constexpr uint32_t kBurstSound[] = {6, 122, 60, 50};

be<int32_t>& At(uint32_t address) { return *gp<be<int32_t>>(address); }

int32_t P(int32_t pixels) { return PixelsToFixed(pixels); }

// The sum of the terms, wrapping as the game's adds do.
template <typename... T>
int32_t Sum(int32_t first, T... rest) {
  int32_t total = first;
  ((total = AddWrap(total, rest)), ...);
  return total;
}

struct Pair {
  int32_t x, y;
};

// The modes of a socket, a side piece and the centre piece.
constexpr uint32_t kModeRest = 0, kModeOpen = 1, kModeOpened = 2, kModeTurning = 3,
                   kModeOpenWide = 4;

// ---- [frame] ---------------------------------------------------------------

class CompositeBodyFrame {
 public:
  CompositeBodyFrame(GuestContext& c, gp<ObjectRecord> owner, gp<be<uint32_t>> params)
      : c_(c),
        owner_(owner),
        w_(owner->work_address),
        view_(owner->work_address),
        tables_(c.Address(sym::CompositeBodyTables)),
        layer_(AddWrap(owner->draw_order, owner->draw_order_offset)),
        colour_(params[0].get()),
        blend_(params[1].get()) {}

  // The base point: the body's place, moved against the view by a quarter
  // of its x and half its y (the body stands further back than the view).
  void SetUp() {
    const GameBlock reference(owner_->game_block);
    x0_ = Sum(W(kBaseShiftX), W(kBodyX), -(reference.view_x().get() / 4));
    y0_ = Sum(W(kBaseShiftY), W(kBodyLift), W(kBodyY), -(reference.view_y().get() / 2));
    W(kBasePoint) = x0_;
    W(kBasePoint + 4) = y0_;
  }

  void DrawSideAssembly(uint32_t i) {
    const int32_t s = SideSign(i);
    const uint32_t m = SideFlip(i);
    const uint32_t record = w_ + kPhaseRecords + kAnimRecordSize * i;
    // The owner keeps the phase counter non-negative.
    const auto counter = static_cast<uint32_t>(At(record + kAnimFrame).get());
    const uint32_t p = (counter / kSubSteps) % kPhases;
    const auto u = static_cast<int32_t>(counter % kSubSteps);
    const uint32_t n = (p + 1) % kPhases;

    be<int32_t>& fired = W(kBurstFlags + 4 * i);
    if (p == kBurstPhase && fired == 0) FireSideBurst(i);
    fired = p == kBurstPhase ? 1 : 0;

    // Only y moves toward the next phase's entry; x keeps the phase's own.
    const Pair a = HalfPair(kGroupAPairs, p);
    const int32_t a_next = HalfPair(kGroupAPairs, n).y;
    int32_t ay = Sum(y0_, P(AddWrap(D(T().group_a_at.y), a.y)));
    if (u != 0) ay = AddWrap(ay, P(MulWrap(u, SubWrap(a_next, a.y)) / 16));
    const int32_t ax = AddWrap(x0_, P(MulWrap(s, AddWrap(D(T().group_a_at.x), a.x))));
    At(record + kAnimX) = ax;
    At(record + kAnimY) = ay;
    Group(kGroupAGroups, p, ax, ay, layer_, m);

    const Pair b = InterpolatedPair(kGroupBPairs, p, n, u);
    const uint32_t b_offsets = kOffsetStride * i;
    Group(kGroupBGroups, p,
          Sum(x0_, P(MulWrap(s, AddWrap(D(T().group_b_at.x), b.x))), W(3304 + b_offsets) / 10),
          Sum(y0_, P(AddWrap(D(T().group_b_at.y), b.y)), W(3308 + b_offsets) / 10, W(6380) / 30),
          Layer(2), m);

    const Pair cp = InterpolatedPair(kGroupCPairs, p, n, u);
    Group(kGroupCGroups, p,
          Sum(x0_, P(MulWrap(s, AddWrap(D(T().group_c_at.x), cp.x))), W(2680 + b_offsets) / 10),
          Sum(y0_, P(AddWrap(D(T().group_c_at.y), cp.y)), W(2684 + b_offsets) / 10, W(6476) / 14),
          Layer(2), m);
  }

  void DrawUpperPairs() {
    y1_ = AddWrap(y0_, W(6524) / 10);
    W(kUpperPoint) = x0_;
    W(kUpperPoint + 4) = y1_;
    MirroredPair(kUpperSpriteA, AddWrap(x0_, W(5608) / 10),
                 Sum(y1_, W(1196) / 10, P(D(T().upper_pair_a.y))), P(D(T().upper_pair_a.x)), Layer(2));
    MirroredPair(kUpperSpriteB, AddWrap(x0_, W(5656) / 10), AddWrap(y1_, W(908) / 10),
                 P(D(T().upper_pair_b.x)), Layer(2));
  }

  void DrawSocket(uint32_t i) {
    const int32_t s = SideSign(i);
    const uint32_t record = w_ + kSocketRecords + kAnimRecordSize * i;
    const auto mode = static_cast<uint32_t>(At(record + kAnimMode).get());
    if (mode > kModeOpened) return;
    const uint32_t offsets = kOffsetStride * i;
    const int32_t u = W(4456 + offsets) / 10, v = W(4460 + offsets) / 10;
    if (mode == kModeRest) {
      W(kEndPoints + kPointStride * i) = Sum(x0_, P(MulWrap(s, D(T().socket_at.x))), W(5704) / 10, u);
      W(kEndPoints + kPointStride * i + 4) = Sum(y1_, P(D(T().socket_at.y)), v);
    } else {
      Tinted(kSocketSprite, Sum(x0_, P(MulWrap(s, D(T().socket_sprite_at.x))), W(5704) / 10, u),
             Sum(y1_, P(D(T().socket_sprite_at.y)), v), Layer(2), SideFlip(i));
    }
    At(record + kAnimX) =
        Sum(x0_, P(MulWrap(s, D(T().socket_record_at.x))), W(5752) / 10, W(4552 + offsets) / 10);
    At(record + kAnimY) = Sum(y1_, P(D(T().socket_record_at.y)), W(4556 + offsets) / 10);
  }

  void DrawMiddlePieces() {
    const int32_t sine = Sine(c_, static_cast<uint32_t>(W(6716).get()));
    const int32_t xm = AddWrap(x0_, W(5656) / 10);
    const int32_t ym = AddWrap(y1_, W(908) / 10);
    MirroredPair(kMiddleSprite, xm, AddWrap(ym, P(D(T().middle_pair.y))), P(D(T().middle_pair.x)),
                 Layer(2));
    // The swinging pair: the flipped copy stands 4 pixels right of the
    // exact mirror place.
    const int32_t swing = AddWrap(P(D(T().swing_at.x)), MulWrap(400, sine));
    const int32_t ys = Sum(ym, P(D(T().swing_at.y)), MulWrap(240, sine));
    Tinted(kSwingSprite, AddWrap(xm, swing), ys, Layer(2), 0);
    Tinted(kSwingSprite, Sum(SubWrap(xm, swing), 0x40000), ys, Layer(2), 1);
    Tinted(kMiddleTop, AddWrap(xm, P(D(T().middle_top_at.x))),
           Sum(ym, P(D(T().middle_top_at.y)), MulWrap(352, sine)), Layer(2), 0);
  }

  void DrawSidePiece(uint32_t i) {
    const int32_t s = SideSign(i);
    const uint32_t record = w_ + kSideRecords + kAnimRecordSize * i;
    const int32_t t = At(record + kAnimFrame);
    const auto mode = static_cast<uint32_t>(At(record + kAnimMode).get());
    const int32_t e_off = W(3784 + kOffsetStride * i) / 10;
    const int32_t f_off = W(3788 + kOffsetStride * i) / 10;
    if (mode == kModeTurning) {
      const int32_t x = Sum(x0_, P(D(T().raised_side_at[i].x)), W(5704) / 14, e_off);
      const int32_t y = Sum(y1_, P(D(T().raised_side_at[i].y)), f_off);
      At(record + kAnimX) = x;
      At(record + kAnimY) = y;
      Tinted(kRaisedSide + i, x, y, Layer(2), 0);
      return;
    }
    if (mode > kModeOpened) return;
    // At rest the piece rocks through frames 0, 1, 2, 3, 4, 3, 2, 1, six
    // counts each.
    int32_t e = t;
    if (mode == kModeRest) {
      e = (t / 6) & 7;
      if (e >= 4) e = 8 - e;
    }
    const int32_t x = Sum(x0_, P(MulWrap(s, D(T().side_piece_at.x))), W(5704) / 14, e_off);
    const int32_t y = Sum(y1_, P(D(T().side_piece_at.y)), f_off);
    At(record + kAnimX) = x;
    At(record + kAnimY) = y;
    W(kSidePoints + kPointStride * i) = x;
    W(kSidePoints + kPointStride * i + 4) = y;
    const Pair d = BytePair(kSideFramePairs, static_cast<uint32_t>(e));
    Tinted(BuildSpriteId(kSideStrip) + static_cast<uint32_t>(e), AddWrap(x, P(MulWrap(s, d.x))),
           AddWrap(y, P(d.y)), Layer(2), SideFlip(i), false);
  }

  // The lower pairs hang from the base point, not from the upper one.
  void DrawLowerPairs() {
    MirroredPair(kLowerSpriteA, Sum(x0_, W(5704) / 12, W(6328) / 30),
                 Sum(y0_, P(D(T().lower_pair_a.y)), W(1772) / 10, W(6044) / 30, W(6332) / 30,
                     W(6572) / 10, -std::abs(W(5656) / 11)),
                 P(D(T().lower_pair_a.x)), Layer(2));
    MirroredPair(kLowerSpriteB, Sum(x0_, W(5752) / 16, W(6232) / 20),
                 Sum(y0_, P(D(T().lower_pair_b.y)), W(1484) / 10, W(5948) / 20, W(6236) / 20,
                     W(6572) / 10, -std::abs(W(5704) / 8)),
                 P(D(T().lower_pair_b.x)), Layer(2));
    MirroredPair(kLowerSpriteB, Sum(x0_, W(5752) / 20, W(6136) / 10),
                 Sum(y0_, P(SubWrap(D(T().lower_pair_b.y), 20)), W(1580) / 10, W(5852) / 10,
                     W(6140) / 10, W(6620) / 10, -std::abs(W(5752) / 6)),
                 P(D(T().lower_pair_b.x)), Layer(2));
  }

  void DrawCentre() {
    const uint32_t record = w_ + kCentreRecord;
    const int32_t f = At(record + kAnimFrame);
    const auto mode = static_cast<uint32_t>(At(record + kAnimMode).get());
    xc_ = Sum(x0_, W(5752) / 10, W(6088) / 10);
    yc_ = AddWrap(y0_, W(6620) / 20);
    rise_ = Sum(W(5804) / 10, W(6092) / 10, -std::abs(W(5752) / 5));
    switch (mode) {
      case kModeOpen:
      case kModeOpened:
        DrawCentreFacing(static_cast<uint32_t>(f));
        break;
      case kModeRest: {
        // Breathing: frames 0, 1, 2, 3, 2, 1, four counts each.
        int32_t e = (f / 4) % 6;
        if (e >= 3) e = 6 - e;
        DrawCentreFacing(static_cast<uint32_t>(e));
        DrawPulse();
        break;
      }
      case kModeTurning:
        DrawCentreTurning();
        break;
      case kModeOpenWide:
        DrawCentreOpenWide();
        break;
      default:
        break;
    }
  }

  void DrawEndPiece(uint32_t i) {
    if (W(4944 + kOffsetStride * i) != 0) return;
    const uint32_t socket = w_ + kSocketRecords + kAnimRecordSize * i;
    const auto mode = static_cast<uint32_t>(At(socket + kAnimMode).get());
    const uint32_t part = w_ + kPartRecords + kPartRecordStride * i;

    // The piece's frame and facing from the part's angle: 16 steps each way
    // from straight down, the far side mirrored.
    const int32_t a = (At(part + kPartAngle).get() / 4) & 127;
    uint32_t g = 16;
    uint32_t q = 0;
    if (a >= 48 && a <= 64) {
      g = static_cast<uint32_t>(64 - a);
    } else if (a > 64) {
      q = 1;
      if (a <= 80) g = static_cast<uint32_t>(a - 64);
    }
    const int32_t sg = q == 1 ? -1 : 1;
    const Pair d = BytePair(kEndFramePairs, g);
    const int32_t dx = P(MulWrap(sg, AddWrap(d.x, 4)));

    be<int32_t>& end_x = W(kEndPoints + kPointStride * i);
    be<int32_t>& end_y = W(kEndPoints + kPointStride * i + 4);
    if (mode == kModeOpen) {
      const int32_t x = At(socket + kAnimX), y = At(socket + kAnimY);
      At(part + kPartX) = x;
      At(part + kPartY) = y;
      end_x = x;
      end_y = y;
      Group(kEndGroups, g, Sum(x, view_->follow_x, dx), Sum(y, view_->follow_y, P(d.y)), Layer(5),
            q);
    } else if (mode == kModeOpened) {
      DrawCable(i, part);
      const int32_t x = At(part + kPartX);
      const int32_t y = AddWrap(At(part + kPartY), W(4940 + kOffsetStride * i) / 5);
      end_x = x;
      end_y = y;
      Group(kEndGroups, g, AddWrap(x, dx), AddWrap(y, P(d.y)), Layer(5), q);
    }
  }

 private:
  // Side 0 is drawn mirrored, side 1 as it stands.
  static int32_t SideSign(uint32_t side) { return side == 0 ? -1 : 1; }
  static uint32_t SideFlip(uint32_t side) { return side == 0 ? 1 : 0; }

  be<int32_t>& W(uint32_t offset) const { return At(w_ + offset); }
  const CompositeBodyTableBlock& T() const { return *gp<CompositeBodyTableBlock>(tables_); }
  static int32_t D(const be<int32_t>& word) { return word.get(); }
  int32_t Layer(int32_t raise) const { return AddWrap(layer_, raise); }

  Pair BytePair(uint32_t table, uint32_t k) const {
    const BytePairEntry& e = *gp<BytePairEntry>(tables_ + table + sizeof(BytePairEntry) * k);
    return {e.dx, e.dy};
  }
  Pair HalfPair(uint32_t table, uint32_t k) const {
    const HalfPairEntry& e = *gp<HalfPairEntry>(tables_ + table + sizeof(HalfPairEntry) * k);
    return {e.dx.get(), e.dy.get()};
  }
  // Phase p's pair, its y moved u sixteenths toward phase n's (rounded
  // toward zero).
  Pair InterpolatedPair(uint32_t table, uint32_t p, uint32_t n, int32_t u) const {
    Pair pair = BytePair(table, p);
    if (u != 0) pair.y += u * (BytePair(table, n).y - pair.y) / 16;
    return pair;
  }

  void FireSideBurst(uint32_t i) {
    const uint32_t kind = kBurstKindBase + ((AdvanceRandomSeed(c_) >> 16) & 1);
    StartEffectPattern(c_, kind);
    c_.Call(sym::AnimPieceBurst, owner_, i);
    c_.Call(sym::PushSoundCommandC, kBurstSound[0], kBurstSound[1], kBurstSound[2], kBurstSound[3]);
  }

  void Tinted(uint32_t base_id, int32_t x, int32_t y, int32_t layer, uint32_t flip,
              bool map_id = true) {
    DrawTintedSprite(c_, map_id ? BuildSpriteId(base_id) : base_id, x, y, layer, colour_, blend_,
                     flip);
  }
  void MirroredPair(uint32_t base_id, int32_t xc, int32_t y, int32_t dx, int32_t layer) {
    Tinted(base_id, AddWrap(xc, dx), y, layer, 0);
    Tinted(base_id, SubWrap(xc, dx), y, layer, 1);
  }
  void Group(uint32_t groups, uint32_t k, int32_t x, int32_t y, int32_t layer, uint32_t flags) {
    DrawSpriteGroupMirror(c_, gp<SpriteGroup>(tables_ + groups + sizeof(SpriteGroup) * k), x, y,
                          layer, colour_, blend_, flags);
  }

  // The body and the head facing straight, each a mirrored pair of groups;
  // the head's place (kept for the owner) and the head group's offset.
  struct Head {
    Pair at;
    int32_t dx, dy;
  };
  Head DrawFacingPair(uint32_t e) {
    const Pair body = BytePair(kBodyPairs, e);
    const int32_t bdx = P(AddWrap(body.x, D(T().centre_at.body.x)));
    const int32_t by = Sum(yc_, P(AddWrap(body.y, D(T().centre_at.body.y))), W(2348) / 10, rise_);
    Group(kBodyGroups, e, AddWrap(xc_, bdx), by, Layer(2), 0);
    Group(kBodyGroups, e, SubWrap(xc_, bdx), by, Layer(2), 1);

    const Pair head = StoreHead(Sum(yc_, P(D(T().centre_at.head.y)), W(2060) / 10, rise_));
    const Pair h = BytePair(kHeadPairs, e);
    const int32_t hdx = P(AddWrap(h.x, D(T().centre_at.head.x)));
    const int32_t hy = AddWrap(head.y, P(h.y));
    Group(kHeadGroups, e, AddWrap(head.x, hdx), hy, Layer(5), 0);
    Group(kHeadGroups, e, SubWrap(head.x, hdx), hy, Layer(5), 1);
    return {head, hdx, P(h.y)};
  }
  void DrawCentreFacing(uint32_t e) { last_head_ = DrawFacingPair(e); }

  // The head's place goes to the owner's head point and the centre record.
  Pair StoreHead(int32_t y) {
    W(kHeadPoint) = xc_;
    W(kHeadPoint + 4) = y;
    At(w_ + kCentreRecord + kAnimX) = xc_;
    At(w_ + kCentreRecord + kAnimY) = y;
    return {xc_, y};
  }

  // The pulse sprites beside the head while the pulse counter runs.
  void DrawPulse() {
    const int32_t pulse = view_->pulse_counter;
    if (pulse == 0) return;
    const uint32_t id = BuildSpriteId(kPulseStrip) - static_cast<uint32_t>(pulse);
    const Head& h = last_head_;
    const int32_t y = SubWrap(AddWrap(h.at.y, h.dy), 0x40000);
    Tinted(id, Sum(h.at.x, h.dx, 0x80000), y, Layer(5), 0, false);
    Tinted(id, SubWrap(SubWrap(h.at.x, h.dx), 0x80000), y, Layer(5), 1, false);
  }

  // Open and turning: the turn value folded about its middle gives the step
  // (entry step - 1 of the turn tables) and the side; straight on at the
  // middle itself.
  void DrawCentreTurning() {
    const HalfFold fold = FoldHalf(static_cast<uint32_t>(At(w_ + kCentreRecord + kAnimTurn).get()));
    if (fold.step == 0) {
      DrawCentreFacing(7);
      return;
    }
    const auto k = static_cast<uint32_t>(fold.step - 1);
    const int32_t side = fold.direction;
    const uint32_t q = static_cast<uint32_t>(fold.side);
    // The far side's pieces stand 9 pixels further left.
    const int32_t correction = side == -1 ? -0x90000 : 0;
    const Pair ub = BytePair(kTurnBodyPairs, k);
    Group(kTurnBodyGroups, k, Sum(xc_, P(AddWrap(MulWrap(side, ub.x), D(T().turn_at.body.x))), correction),
          Sum(yc_, P(AddWrap(D(T().turn_at.body.y), ub.y)), W(2348) / 10, rise_), Layer(2), q);
    const Pair head = StoreHead(Sum(yc_, P(D(T().turn_at.head.y)), W(2060) / 10, rise_));
    const Pair vh = BytePair(kTurnHeadPairs, k);
    Group(kTurnHeadGroups, k,
          Sum(head.x, P(AddWrap(MulWrap(side, vh.x), D(T().turn_at.head.x))), correction),
          AddWrap(head.y, P(vh.y)), Layer(5), q);
  }

  void DrawCentreOpenWide() {
    MirroredPair(kOpenBody, xc_, Sum(yc_, P(AddWrap(D(T().open_body_at.body.y), 16)), W(2348) / 10, rise_),
                 P(D(T().open_body_at.body.x)), Layer(2));
    const Pair head = StoreHead(Sum(yc_, P(AddWrap(D(T().open_body_at.head.y), 16)), W(2060) / 10, rise_));
    Tinted(kOpenHead, AddWrap(head.x, P(D(T().open_body_at.head.x))), head.y, Layer(5), 0);
  }

  // The cable from the socket to the hanging end piece: n sprites on the
  // part's cubic curve at t = 128 j / n, the end point itself not drawn.
  void DrawCable(uint32_t i, uint32_t part) {
    const int32_t n = At(part + kCableSprites);
    BezierControls controls{};
    for (uint32_t k = 0; k < 4; ++k) {
      controls.x[k] = At(part + kCableControls + kCableControlStride * k);
      controls.y[k] = At(part + kCableControls + kCableControlStride * k + 4);
    }
    const int32_t sag = W(5180 + kOffsetStride * i) / 10;
    const uint32_t id = BuildSpriteId(kCableSprite);
    for (int32_t j = 0; j < n; ++j) {
      const BezierPoint point = BezierCurvePoint(
          static_cast<uint32_t>(MulWrap(static_cast<int32_t>(kBezierSteps), j) / n), controls);
      DrawSprite(c_, id, point.x, AddWrap(point.y, sag), static_cast<uint32_t>(Layer(5)));
    }
  }

  GuestContext& c_;
  gp<ObjectRecord> owner_;
  uint32_t w_;
  gp<PhasedTargetWork> view_;  // the words the owner's task routines animate
  uint32_t tables_;
  int32_t layer_;
  uint32_t colour_, blend_;
  int32_t x0_ = 0, y0_ = 0, y1_ = 0;
  int32_t xc_ = 0, yc_ = 0, rise_ = 0;
  Head last_head_{};
};

}  // namespace composite_body
}  // namespace

// ---- [creators] ------------------------------------------------------------

uint32_t DrawCompositeBody(GuestContext& c, gp<ObjectRecord> owner, uint32_t, uint32_t,
                           gp<be<uint32_t>> params) {
  composite_body::CompositeBodyFrame body(c, owner, params);
  body.SetUp();
  for (uint32_t i = 0; i < composite_body::kSides; ++i) body.DrawSideAssembly(i);
  body.DrawUpperPairs();
  for (uint32_t i = 0; i < composite_body::kSides; ++i) body.DrawSocket(i);
  body.DrawMiddlePieces();
  for (uint32_t i = 0; i < composite_body::kSides; ++i) body.DrawSidePiece(i);
  body.DrawLowerPairs();
  body.DrawCentre();
  for (uint32_t i = 0; i < composite_body::kSides; ++i) body.DrawEndPiece(i);
  return 1;
}

// Reached through its routine address in module data. The owner sets the
// alpha word (work +9004) itself.
uint32_t StartCompositeBodyDraw(GuestContext& c, uint32_t manager, uint32_t work) {
  using namespace composite_body;
  At(work + kFadeColour) = static_cast<int32_t>(kFadeWhite);
  const uint32_t handle =
      StartTintedDrawTask(c, manager, sym::DrawCompositeBody, work + kFadeColour,
                          work + offsetof(PhasedTargetWork, alpha));
  Word(c, sym::CompositeBodyDrawHandle) = handle;
  return handle;
}

// The body tinted with target element 0's colour, no blend, and the spark
// ring beside it; the caller pauses the body task at once.
uint32_t StartCompositeBodyDrawPair(GuestContext& c, uint32_t manager, uint32_t work) {
  using namespace composite_body;
  Word(c, sym::CompositeBodyPairDrawHandle) =
      StartTintedDrawTask(c, manager, sym::DrawCompositeBody, work + kTargetColour, 0);
  const uint32_t handle = c.Call<uint32_t>(sym::CreatePriorityTask, manager, kDrawTaskPriority,
                                           c.Address(sym::SparkRingDrawTask), 0u);
  Word(c, sym::SparkRingDrawHandle) = handle;
  return handle;
}

XRT_GUEST_ROUTINE(sym::DrawCompositeBody, DrawCompositeBody);
XRT_GUEST_ROUTINE(sym::StartCompositeBodyDraw, StartCompositeBodyDraw);
XRT_GUEST_ROUTINE(sym::StartCompositeBodyDrawPair, StartCompositeBodyDrawPair);

}  // namespace orvane::module
