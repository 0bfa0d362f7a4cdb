// The four-part unit's end, in two tasks of its 5-record pool: the defeat
// (the body's first throws, then the four parts blown off one by one on
// drawn countdowns) and the wreck (the body flashes white, the final blast
// with its full-screen flash, the fade, the removal). Their wreck pieces are
// thrown by the unit's three throwers, each one style of the shared loop.
//
// Index: the throwers; the defeat task; the wreck task.

#include "generated/module/composites/part_layout_a.h"
#include "generated/module/composites/quad_unit.h"
#include "generated/module/composites/wreck_tables.h"
#include "generated/module/enemies/burst_table.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace quad_unit_wreck {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPartPieces = 5, kBodyPieces = 6, kClosingPieces = 12, kBlastPieces = 41;

gp<UnitCCoreWork> WorkOf(gp<ObjectRecord> object) { return gp<UnitCCoreWork>(object->work_address.get()); }

// Every piece of the wreck follows the hit that beat the unit.
WreckPieceLink HitLink(const UnitCCoreWork& w) {
  const gp<ObjectRecord> object(w.object.get());
  WreckPieceLink link;
  link.mode = WreckPieceLink::Mode::kAlways;
  link.hit_words_only = Build().quad_wreck_link == TargetLinkVersion::kTwoWords;
  link.words[0] = object->class_word.get();
  link.words[1] = w.hitter_word.get();
  link.words[2] = w.hitter.get();
  link.words[3] = object->free_words[0].get();
  link.words[4] = object->free_words[1].get();
  return link;
}

// The base layer of everything the end throws: the object's two draw-order
// words.
int32_t BaseLayer(gp<ObjectRecord> object) {
  return AddWrap(object->draw_order.get(), object->draw_order_offset.get());
}

void Sound(GuestContext& c, uint32_t command, uint32_t a, uint32_t b, uint32_t d) {
  c.Call(sym::PushSoundCommandC, command, a, b, d);
}

// ---- the throwers -------------------------------------------------------------

// A part blown off: both pieces keep the part's index (+148).
void ThrowPartWreckPieces(GuestContext& c, uint32_t work, uint32_t point, int32_t layer, int32_t scroll_layer,
                          int32_t part_index) {
  WreckThrowStyle style;
  style.value_low_half = true;
  style.main_drawn_bit = true;
  style.marks_part = true;
  style.part_index = part_index;
  style.small_layer_offset = 1;
  style.small_speed = 32;
  ThrowWreckPieces(c, c.Data<WreckPieceEntry>(sym::QuadPartPartWreckPieces), kPartPieces, point, layer,
                   scroll_layer, HitLink(*gp<UnitCCoreWork>(work)), style);
}

// The body's two throws at the start of the defeat: the small pieces get no
// drawn look.
void ThrowBodyWreckPieces(GuestContext& c, uint32_t work, gp<WreckPieceEntry> table, uint32_t point, int32_t layer,
                          int32_t scroll_layer) {
  WreckThrowStyle style;
  style.value_low_half = true;
  style.main_drawn_bit = true;
  style.small_layer_offset = 1;
  style.small_speed = 32;
  style.small_drawn_bit = false;
  ThrowWreckPieces(c, table, kBodyPieces, point, layer, scroll_layer, HitLink(*gp<UnitCCoreWork>(work)), style);
}

// The closing throw of the final blast: the main pieces keep their own
// alpha, the small ones leave up to 4 pixels off the point, faster and
// fainter.
void ThrowClosingWreckPieces(GuestContext& c, uint32_t work, uint32_t point, int32_t layer, int32_t scroll_layer) {
  WreckThrowStyle style;
  style.value_low_half = true;
  style.main_drawn_bit = true;
  style.main_alpha = false;
  style.small_layer_offset = 1;
  style.small_jitter = true;
  style.small_speed = 48;
  style.small_drawn_bit = false;
  style.small_alpha = 88;
  ThrowWreckPieces(c, c.Data<WreckPieceEntry>(sym::QuadPartClosingWreckPieces), kClosingPieces, point, layer,
                   scroll_layer, HitLink(*gp<UnitCCoreWork>(work)), style);
}

// ---- the defeat ---------------------------------------------------------------

enum DefeatState : int32_t { kDefeatStart = 0, kPartsGoing = 1, kPartsGone = 2, kDefeatWait = 3 };

// The parts in the order their countdowns run: A, B, C, D.
struct BreakingPart {
  uint32_t countdown;  // QuadPartDefeatRecord::kA ...
  uint32_t break_part;  // UnitCCoreWork::break_part index: its point and its gone word
  int32_t index;        // handed to the pieces
  CodeSymbol end_task;  // started on the 20-pool with the part's number
  int32_t part_number;
  bool gone_first;  // the gone word is set before the end task starts, not after
  uint32_t sound;   // 0: none
};
constexpr uint32_t kNoSound = 0;
// The end tasks are the two piece sprays: the outer parts' (A and B, records
// 5 and 6) is the spray that the module's data also lists in a routine
// table, and the defeat starts it by its address all the same; the inner
// parts' (C and D, records 3 and 4) is the other one.
const BreakingPart kBreakingParts[] = {
    {QuadPartDefeatRecord::kA, 2, 3, sym::QuadPartOuterEndTask, 5, false, kNoSound},
    {QuadPartDefeatRecord::kB, 3, 2, sym::QuadPartOuterEndTask, 6, false, kNoSound},
    {QuadPartDefeatRecord::kC, 0, 1, sym::QuadPartInnerEndTask, 3, true, 94},
    {QuadPartDefeatRecord::kD, 1, 0, sym::QuadPartInnerEndTask, 4, true, 91},
};
constexpr uint32_t kBreakSoundB = 60, kBreakSoundC = 33;

void BreakOff(GuestContext& c, uint32_t manager, gp<UnitCCoreWork> work, int32_t layer, const BreakingPart& p) {
  UnitCBreakPart& part = work->break_part(p.break_part);
  const uint32_t point = work.address() + UnitCCoreWork::kBreakPartsOffset +
                         p.break_part * static_cast<uint32_t>(sizeof(UnitCBreakPart));
  ThrowPartWreckPieces(c, work.address(), point, AddWrap(layer, 4), work->layer.get(), p.index);
  if (p.gone_first) part.gone = 1;
  WithParameterBlock(
      c, kTaskParameterBytes, [&](gp<be<int32_t>> words) { words[0] = p.part_number; },
      [&](gp<be<int32_t>> words) { return c.Call<uint32_t>(sym::StartTask20, manager, c.Address(p.end_task), words); });
  if (!p.gone_first) part.gone = 1;
  if (p.sound != kNoSound) Sound(c, 5, p.sound, kBreakSoundB, kBreakSoundC);
}

uint32_t StartQuadPartDefeat(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  const gp<QuadPartDefeatRecord> r = run.TakeZeroed<QuadPartDefeatRecord>();
  if (!r) return run.End();  // no task memory: the defeat never starts
  UnitCCoreWork& w = *WorkOf(object);
  w.speed = w.speed.get() / 2;  // the unit's mode word, halved toward zero
  return run.SwitchTo(sym::QuadPartDefeatTask);
}

void DefeatStart(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, QuadPartDefeatRecord& r,
                 gp<UnitCCoreWork> work_area) {
  UnitCCoreWork& w = *work_area;
  Sound(c, 5, 92, 70, 34);
  r.spare_a = 0;
  r.spare_b = 3;
  ReinstallLayout(c, gp<TaskManager>(manager), sym::QuadPartDefeatMotion);

  w.push_speed = 48;
  const int32_t d = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
  w.push_angle = static_cast<uint32_t>(d - 5) & 511;

  const uint32_t work = work_area.address();
  const uint32_t body = work + static_cast<uint32_t>(offsetof(UnitCCoreWork, x));  // the body's point
  const int32_t layer = AddWrap(BaseLayer(object), 3);
  ThrowBodyWreckPieces(c, work, c.Data<WreckPieceEntry>(sym::QuadPartBodyWreckPiecesA), body, layer, w.layer);
  ThrowBodyWreckPieces(c, work, c.Data<WreckPieceEntry>(sym::QuadPartBodyWreckPiecesB), body, layer, w.layer);

  // Drawn in this order: B, A, D, C.
  auto draw = [&](int32_t least) { return least + static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 4u)); };
  r.countdowns[QuadPartDefeatRecord::kB] = draw(4);
  r.countdowns[QuadPartDefeatRecord::kA] = draw(10);
  r.countdowns[QuadPartDefeatRecord::kD] = draw(28);
  r.countdowns[QuadPartDefeatRecord::kC] = draw(40);
  r.state = kPartsGoing;
}

void PartsGoing(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, QuadPartDefeatRecord& r,
                gp<UnitCCoreWork> work) {
  for (const BreakingPart& p : kBreakingParts) {
    be<int32_t>& countdown = r.countdowns[p.countdown];
    if (countdown.get() <= 0) continue;
    countdown = countdown.get() - 1;
    if (countdown.get() == 0) BreakOff(c, manager, work, BaseLayer(object), p);
  }
  int32_t sum = 0;
  for (const be<int32_t>& countdown : r.countdowns) sum = AddWrap(sum, countdown.get());
  if (sum == 0) r.state = kPartsGone;
}

uint32_t QuadPartDefeatTask(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  return RunWorker<QuadPartDefeatRecord>(run, [&](gp<QuadPartDefeatRecord> block) -> uint32_t {
    QuadPartDefeatRecord& r = *block;
    const gp<UnitCCoreWork> w = WorkOf(object);
    be<int32_t>& wait = r.countdowns[QuadPartDefeatRecord::kA];
    switch (r.state.get()) {
      case kDefeatStart:
        DefeatStart(c, object, manager, r, w);
        break;
      case kPartsGoing:
        PartsGoing(c, object, manager, r, w);
        break;
      case kPartsGone:
        wait = 16;
        r.state = kDefeatWait;
        break;
      case kDefeatWait:
        wait = SubWrap(wait.get(), 1);
        if (wait.get() > 0) break;
        // With the 5-pool full the wreck doesn't start: the defeat ends all
        // the same and the unit stays on the field, never removed.
        c.Call<uint32_t>(sym::StartTask5, manager, c.Address(sym::StartQuadPartWreck), 0u);
        run.End();
        break;
      default:
        break;
    }
    return 1;
  });
}

// ---- the wreck ----------------------------------------------------------------

enum WreckState : int32_t { kWhitening = 2, kBlast = 3, kFade = 4 };
constexpr int32_t kWhiteningWait = 16, kBlastWait = 1, kFadeFrames = 96;
constexpr int32_t kStartBrightness = 128, kBrightnessStep = 16, kFullBrightness = 255;
constexpr int32_t kFlashAlpha = 192, kFlashFade = 3, kFlashOffFrames = 16;
constexpr int32_t kBlastAlpha = 112, kEffectLayer = 140;

uint32_t StartQuadPartWreck(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  const gp<QuadPartWreckRecord> r = run.TakeZeroed<QuadPartWreckRecord>();
  if (!r) return run.End();
  r->countdown = kWhiteningWait;
  r->state = kWhitening;

  UnitCCoreWork& w = *WorkOf(object);
  w.brightness = kStartBrightness;
  object->script_running = 0;
  if (w.speed.get() > 0) w.speed = 1;
  HoldEndFlag(c) = 0;
  return run.SwitchTo(sym::QuadPartWreckTask);
}

void Whitening(QuadPartWreckRecord& r, UnitCCoreWork& w) {
  if (r.countdown.get() > 0) {
    r.countdown = r.countdown.get() - 1;
  } else {
    w.brightness = AddWrap(w.brightness.get(), kBrightnessStep);
    if (w.brightness.get() >= kFullBrightness) {
      w.brightness = kFullBrightness;
      r.countdown = kBlastWait;
      r.state = kBlast;
    }
  }
  w.tint = MulWrap(static_cast<uint32_t>(w.brightness.get()), 0x010101u);
}

// The 41 pieces of the final blast, each with twice its table's count of
// sparks.
void ThrowBlast(GuestContext& c, const UnitCCoreWork& w, int32_t layer) {
  CreationWords& spawn = Creation(c);
  const gp<WreckBlastEntry> table = c.Data<WreckBlastEntry>(sym::QuadPartWreckBlast);
  const WreckPieceLink link = HitLink(w);
  for (int32_t i = 0; i < kBlastPieces; ++i) {
    const WreckBlastEntry& e = table[i];
    const int32_t x = AddWrap(w.x.get(), e.offset_x.get()), y = AddWrap(w.y.get(), e.offset_y.get());
    spawn.number = static_cast<uint32_t>(layer);
    spawn.x = x;
    spawn.y = y;
    spawn.kind = static_cast<uint32_t>(e.type.get());
    const gp<DebrisRecord> piece(
        c.Call<uint32_t>(sym::SpawnDelayedEffect, static_cast<uint32_t>(e.type.get()), static_cast<uint32_t>(layer)));
    c.Call(sym::SetVelocityFromAngle, piece, e.speed.get(), MulWrap(e.direction.get(), 8));
    if (piece) {
      piece->look = e.word_112.get() / 3;
      piece->link = static_cast<uint32_t>(w.layer.get());
      piece->alpha = kBlastAlpha;
      piece->mark = static_cast<uint32_t>(e.word_148.get());
      piece->value = static_cast<uint32_t>(e.word_100.get()) & 0xFFFF;
    }
    LinkWreckPiece(c, link, piece.address());

    const int32_t sparks = MulWrap(e.spark_count.get(), 2);
    if (sparks <= 0) continue;
    const int32_t spark_layer = AddWrap(layer, 1);
    spawn.number = static_cast<uint32_t>(spark_layer);
    for (int32_t k = 0; k < sparks; ++k) {
      spawn.x = x;
      spawn.y = y;
      spawn.kind = static_cast<uint32_t>(e.spark_type.get());
      c.Call(sym::SpawnPooledEffect, static_cast<uint32_t>(e.spark_type.get()), static_cast<uint32_t>(spark_layer));
    }
  }
}

void FinalBlast(GuestContext& c, uint32_t manager, QuadPartWreckRecord& r, gp<UnitCCoreWork> work_area,
                int32_t layer) {
  UnitCCoreWork& w = *work_area;
  w.flash_alpha = kFlashAlpha;
  Word(c, sym::SpawnVetoWord) = 0;  // the battle is over
  SetEndScene(c, 1, 1, 0);
  Sound(c, 5, 97, 70, 37);
  Sound(c, 6, 100, 110, 50);

  ThrowBlast(c, w, layer);

  // A unit that no player's shot beat leaves no big explosion.
  if (w.hitter_word.get() == 0) {
    CreationWords& spawn = Creation(c);
    spawn.x = w.x.get();
    spawn.y = w.y.get();
    spawn.number = kEffectLayer;
    spawn.kind = 0;
    c.Call(sym::SpawnEffect, 0u, static_cast<uint32_t>(kEffectLayer), 0u);
  }
  const uint32_t work = work_area.address();
  ThrowClosingWreckPieces(c, work, work + static_cast<uint32_t>(offsetof(UnitCCoreWork, x)), AddWrap(layer, 1),
                          w.layer.get());
  c.Call(sym::StopMirroredDraw, manager);  // the body's battle behaviour stops

  Word(c, sym::CameraTableState, 1) = 0;
  Word(c, sym::CameraTableState, 0) = 4;
  Word(c, sym::CameraTableState, 4) = Word(c, sym::G2CFlashSceneValue).get();
  r.state = kFade;
  r.countdown = kFadeFrames;
}

uint32_t QuadPartWreckTask(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  return RunWorker<QuadPartWreckRecord>(run, [&](gp<QuadPartWreckRecord> block) -> uint32_t {
    QuadPartWreckRecord& r = *block;
    const gp<UnitCCoreWork> work = WorkOf(object);
    UnitCCoreWork& w = *work;
    const int32_t layer = AddWrap(BaseLayer(object), 5);
    switch (r.state.get()) {
      case kWhitening:
        Whitening(r, w);
        break;
      case kBlast:
        r.countdown = SubWrap(r.countdown.get(), 1);
        if (r.countdown.get() < 0) FinalBlast(c, manager, r, work, layer);
        break;
      case kFade:
        w.flash_alpha = SubWrap(w.flash_alpha.get(), kFlashFade);
        if (w.flash_alpha.get() <= 0) w.flash_alpha = 0;
        if (r.countdown.get() < kFlashOffFrames) EndSceneGate(c) = 0;
        r.countdown = SubWrap(r.countdown.get(), 1);
        if (r.countdown.get() < 0) {
          // The wreck is not ended: it runs on, returning 0, until the unit
          // and its task manager go.
          c.Call(sym::EnlistObject, object);
          return 0;
        }
        break;
      default:
        break;
    }
    return 1;
  });
}

}  // namespace quad_unit_wreck
}  // namespace

XRT_GUEST_ROUTINE(sym::ThrowPartWreckPieces, quad_unit_wreck::ThrowPartWreckPieces);
XRT_GUEST_ROUTINE(sym::ThrowBodyWreckPieces, quad_unit_wreck::ThrowBodyWreckPieces);
XRT_GUEST_ROUTINE(sym::ThrowClosingWreckPieces, quad_unit_wreck::ThrowClosingWreckPieces);
XRT_GUEST_ROUTINE(sym::StartQuadPartDefeat, quad_unit_wreck::StartQuadPartDefeat);
XRT_GUEST_ROUTINE(sym::QuadPartDefeatTask, quad_unit_wreck::QuadPartDefeatTask);
XRT_GUEST_ROUTINE(sym::StartQuadPartWreck, quad_unit_wreck::StartQuadPartWreck);
XRT_GUEST_ROUTINE(sym::QuadPartWreckTask, quad_unit_wreck::QuadPartWreckTask);

}  // namespace orvane::module
