// The large unit's wreck: three parts blown off, eight bursts while the
// body brightens, a flash to white, the final blast with its fading white
// flash over the screen, and the unit's removal.
#include <algorithm>
#include <cstddef>
#include <utility>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/composites/composite_debris.h"
#include "generated/module/composites/wreck_tables.h"
#include "generated/module/enemies/burst_table.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/enemies/timed_twin_core.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace large_unit_wreck {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The wreck task's own words.
struct WreckSequenceRecord {
  // The states run forward in the order of WreckState and none is entered twice; each handler
  // writes the next value itself when its work is done.
  be<int32_t> state;
  be<int32_t> burst_countdown;
  be<int32_t> burst_period;
  // Starts at a random point and steps on by one modulo 8, so the eight bursts use each point
  // once: from 5 the order is 5, 6, 7, 0, 1, 2, 3, 4.
  be<int32_t> burst_position;  // 0..7 into the burst points
  be<int32_t> burst_piece;     // 0..7 into the burst pieces
  be<int32_t> bursts_left;
  be<int32_t> countdown_a;  // part A's timer, then the general countdown
  be<int32_t> countdown_b;  // part B's timer, then a burst countdown
  be<int32_t> countdown_c;  // part C's timer
  uint8_t unused_36[20];
};
XRT_CHECK_OFFSET(WreckSequenceRecord, bursts_left, 20);
XRT_CHECK_OFFSET(WreckSequenceRecord, countdown_c, 32);
// The nine words take 36 bytes and the 20 spare bytes bring the record to 56. A word added above
// the spare bytes has to be taken out of them, or this check fails.
XRT_CHECK_SIZE(WreckSequenceRecord, 56);

enum WreckState : int32_t {
  kOpening = 0,
  kPartsOff = 1,
  kBeforeBursts = 2,
  kBursts = 10,
  kWhitening = 20,
  kWhite = 25,
  kFinalBlast = 30,
  kFading = 34,
  kLeaving = 35,
  kGone = 40,
};

constexpr uint32_t kUnitMode = 1;
constexpr uint32_t kUnitBeaten = 1;
constexpr uint32_t kCancelFrames = 96;
// The grey that the brightness word is added to while the bursts run: a brightness of 8 gives the
// body grey 136.
constexpr int32_t kNeutralBrightness = 128;
constexpr int32_t kFullBrightness = 255;
constexpr int32_t kFlashStart = 192;
// 192 falls to 0 in 64 steps of 3, one step a frame.
constexpr int32_t kFlashStep = 3;
constexpr int32_t kBurstSoundPeriod = 4;
// The blast loop reads this many rows of WreckBlastTable and has no other bound, so the number
// must not exceed the rows the table holds.
constexpr int32_t kBlastRows = 41;
// Serves both as the number of bursts and as the wrap point of the piece index. The index masks in
// Bursts are written as a plain 7, so a change here has to be carried over to them and to both
// burst tables.
constexpr int32_t kBurstRows = 8;
constexpr uint32_t kBlastAngle = 480;
constexpr int32_t kBlastRise = 32 * kUnit;
constexpr int32_t kBurstRise = 10 * kUnit;
constexpr uint32_t kBurstShardType = 2;
constexpr uint32_t kBlastShardType = 1;
constexpr uint32_t kEffectLayer = 140;
constexpr uint32_t kFinalSceneA = 4;
constexpr uint32_t kSceneWordB = 1, kSceneWordE = 4;  // the words at +4 and +16

// A part's throw and the task that takes the part's place.
struct PartOff {
  uint32_t part;
  CodeSymbol task;
};
constexpr PartOff kPartA{12, sym::ElementBurstStarterA};
constexpr PartOff kPartB{5, sym::ElementBurstStarterC};
constexpr PartOff kPartC{6, sym::ElementBurstStarterB};

// Built anew on each run of the task, so nothing kept here lasts to the next frame; what must last
// is written to r or to the unit's work. The layer is likewise taken afresh and follows a change
// of the draw-order words.
struct WreckFrame {
  GuestContext& c;
  gp<ObjectRecord> object;
  uint32_t manager;
  gp<TimedCoreWork> work;
  gp<WreckSequenceRecord> r;
  int32_t layer;  // L: the object's two draw-layer words plus 5

  gp<TimedCoreLateWords> late() const { return TimedCoreLate(work); }
  uint32_t Random(uint32_t n) const { return c.Call<uint32_t>(sym::RandomInt, n); }
  uint32_t Point(uint32_t part) const { return TimedCorePart(work, part).address(); }
  void Sound(uint32_t command, uint32_t a, uint32_t b, uint32_t d) const {
    c.Call(sym::PushSoundCommandC, command, a, b, d);
  }
  // The point is passed as a guest address, not as coordinates. Beside the layer for this throw,
  // the unit's own start layer goes along unchanged.
  void Throw(DataSymbol table, int32_t count, uint32_t point, int32_t at_layer, uint32_t link) const {
    SpawnWreckPieces(c, work.address(), c.Data<WreckPieceEntry>(table), count, point, at_layer,
                     static_cast<int32_t>(work->start_layer.get()), link);
  }
  uint32_t Spawn(uint32_t type, int32_t at_layer) const {
    return c.Call<uint32_t>(sym::SpawnDelayedEffect, type, static_cast<uint32_t>(at_layer));
  }
  void Launch(uint32_t piece, int32_t speed, uint32_t angle) const {
    c.Call(sym::SetVelocityFromAngle, piece, static_cast<uint32_t>(speed), angle);
  }
};

// Both body colour words take the grey level v.
void SetGrey(const WreckFrame& f, int32_t v) {
  // The same byte goes into the three low bytes: 136 is 0x88 and gives 0x888888, with the top byte
  // 0. There is no mask, so v has to lie in 0 to 255; a larger one would carry into the next byte.
  const uint32_t g = static_cast<uint32_t>(v);
  const uint32_t colour = g << 16 | g << 8 | g;
  for (TwinBlock& b : f.work->blocks) b.colour = colour;
}

void Opening(const WreckFrame& f) {
  GuestContext& c = f.c;
  f.Sound(5, 95, 50, 35);
  // The body stops whatever its main task did, unless it already holds.
  const gp<TaskManager> manager(f.manager);
  const uint32_t hold = c.Address(sym::G2BRiseStarter);
  MainTaskRecord& main = manager->main;
  // A main task that already has the hold routine is left alone, with its memory. Otherwise the
  // routine and the initial routine are both replaced, and the memory held for the old routine is
  // given back if its count is not 0.
  if (main.initial.get() != hold) {
    main.manager = f.manager;
    main.routine = hold;
    main.initial = hold;
    if (main.memory.count.get() != 0) {
      c.Call(sym::FreeTaskMemory, f.manager + offsetof(TaskManager, main) + offsetof(MainTaskRecord, memory));
    }
  }
  const uint32_t body = f.Point(0);
  f.Throw(sym::WreckBodyThrowA, 4, body, AddWrap(f.layer, 1), 1);
  f.Throw(sym::WreckBodyThrowB, 6, body, f.layer, 1);
  f.Throw(sym::WreckBodyThrowC, 6, body, f.layer, 1);
  // While a draw stays within 0 to 4 the three ranges can't overlap: B falls due first (10 to 14),
  // then C (16 to 20), then A (34 to 38). PartsOff also runs on the opening frame, so a countdown
  // of 10 reaches 0 on the tenth frame, counting that one as the first.
  f.r->countdown_a = AddWrap(34, static_cast<int32_t>(f.Random(4)));
  f.r->countdown_b = AddWrap(10, static_cast<int32_t>(f.Random(4)));
  f.r->countdown_c = AddWrap(16, static_cast<int32_t>(f.Random(4)));
  f.r->state = kPartsOff;
}

void PartsOff(const WreckFrame& f) {
  const std::pair<be<int32_t>*, PartOff> parts[] = {
      {&f.r->countdown_a, kPartA}, {&f.r->countdown_b, kPartB}, {&f.r->countdown_c, kPartC}};
  for (const auto& [countdown, part] : parts) {
    // Zero means the part is already gone. Skipping it here makes each part go off once, on the
    // frame its countdown steps from 1 to 0, and keeps the countdowns from going negative.
    if (countdown->get() <= 0) continue;
    *countdown = countdown->get() - 1;
    if (countdown->get() != 0) continue;
    f.Throw(sym::WreckPartThrow, 7, f.Point(part.part), AddWrap(f.layer, 2), 1);
    f.c.Call(sym::StartTask20, f.manager, f.c.Address(part.task), 0u);
  }
  // As no countdown goes below 0, the sum is 0 just when all three parts are off. A negative
  // countdown could cancel a positive one and end this state too early.
  if (AddWrap(AddWrap(f.r->countdown_a.get(), f.r->countdown_b.get()), f.r->countdown_c.get()) == 0) {
    f.r->countdown_a = 0;
    f.r->state = kBeforeBursts;
  }
}

void BeforeBursts(const WreckFrame& f) {
  if (!CountDown(f.r->countdown_a)) return;
  // A countdown of 0 is due at once, so the first burst comes on the first frame of the next
  // state.
  f.r->burst_countdown = 0;
  f.r->burst_period = 4;
  f.r->burst_position = static_cast<int32_t>(f.Random(7));
  f.r->burst_piece = 0;
  f.r->bursts_left = kBurstRows;
  f.r->state = kBursts;
  f.work->burst_sound_period = kBurstSoundPeriod;
  f.work->burst_sound_countdown = kBurstSoundPeriod;
}

void Bursts(const WreckFrame& f) {
  GuestContext& c = f.c;
  WreckSequenceRecord& r = *f.r;
  TimedCoreWork& w = *f.work;
  // The sound has its own countdown in the unit's work and is stepped before the burst test below,
  // so it keeps time on frames without a burst too.
  if (CountDown(w.burst_sound_countdown)) {
    w.burst_sound_countdown = w.burst_sound_period.get();
    if (f.Random(1) == 0) {
      f.Sound(5, 91, 60, 33);
    } else {
      f.Sound(5, 93, 40, 32);
    }
  }
  // Everything below runs once a burst, not once a frame, including the brightening and the count
  // of bursts left.
  if (!CountDown(r.burst_countdown)) return;
  r.burst_countdown = r.burst_period.get();

  // The piece and point indices only ever hold 0..7.
  const uint32_t direction = f.Random(511);
  const gp<WreckPieceEntry> entry = c.Data<WreckPieceEntry>(sym::WreckBurstPieces) + (r.burst_piece.get() & 7);
  const gp<BurstPosition> point = c.Data<BurstPosition>(sym::WreckBurstPoints) + (r.burst_position.get() & 7);
  CreationWords& spawn = Creation(c);
  // The spawn calls are given a type and a layer but no position, so the position has to be in the
  // shared creation words before each call. Only x is halved; y is taken whole, less 10 * kUnit.
  spawn.x = AddWrap(point->x.get() / 2, w.x.get());
  spawn.y = SubWrap(AddWrap(point->y.get(), w.y.get()), kBurstRise);
  const gp<DebrisRecord> piece(f.Spawn(static_cast<uint32_t>(entry->type.get()), f.layer));
  f.Launch(piece.address(), AddWrap(16, static_cast<int32_t>(f.Random(16))), direction);
  if (piece) piece->value = static_cast<uint32_t>(entry->word_100.get());

  const gp<TimedCorePartPoint> body = TimedCorePart(f.work, 0);
  // The shard starts at a random point around body part 0, up to about 16 units off on each axis,
  // and not at the table point the piece used.
  spawn.x = AddWrap(body->x.get(), MulWrap(static_cast<int32_t>(f.Random(32)) - 16, kUnit));
  spawn.y = AddWrap(body->y.get(), MulWrap(static_cast<int32_t>(f.Random(32)) - 16, kUnit));
  spawn.kind = kBurstShardType;
  spawn.number = static_cast<uint32_t>(f.layer);
  const gp<DebrisRecord> shard(f.Spawn(kBurstShardType, f.layer));
  if (shard) shard->link = 0;
  f.Launch(shard.address(), 28, direction);
  if (shard) shard->look = 3;

  if (CountDown(r.countdown_b)) r.countdown_b = AddWrap(40, static_cast<int32_t>(f.Random(5)));
  r.burst_position = (r.burst_position.get() + 1) & 7;
  // After row 7 the index returns to 0. Having started at 0, eight bursts take each row of the
  // piece table once.
  r.burst_piece = r.burst_piece.get() + 1 >= kBurstRows ? 0 : r.burst_piece.get() + 1;

  const int32_t spark_layer = AddWrap(f.layer, 1);
  // The entry was fetched before the piece index moved on, so these are still the sparks of the
  // burst just fired. A row with a count of 0 sends none.
  for (int32_t k = 0; k < entry->spark_count.get(); ++k) {
    spawn.x = AddWrap(w.x.get(), entry->offset_x.get());
    spawn.y = AddWrap(w.y.get(), entry->offset_y.get());
    spawn.kind = static_cast<uint32_t>(entry->spark_type.get());
    spawn.number = static_cast<uint32_t>(spark_layer);
    const uint32_t spark = c.Call<uint32_t>(sym::SpawnPooledEffect, static_cast<uint32_t>(entry->spark_type.get()),
                                            static_cast<uint32_t>(spark_layer));
    // The direction is stored as a 16-bit word at +26 of the effect; a result of 0 means there is
    // no effect to write to.
    if (spark != 0) *gp<be<uint16_t>>(spark + 26) = static_cast<uint16_t>(direction);
  }

  be<int32_t>& brightness = f.late()->brightness;
  // One step brighter for each burst, held at 255.
  brightness = std::min(AddWrap(brightness.get(), 1), kFullBrightness);
  SetGrey(f, AddWrap(brightness.get(), kNeutralBrightness));

  r.bursts_left = r.bursts_left.get() - 1;
  if (r.bursts_left.get() != 0) return;
  // The last burst sets the wait that Whitening holds before its ramp starts, and throws one more
  // set of pieces from body part 0, this time with a link of 0.
  r.countdown_a = 24;
  f.Throw(sym::WreckPartThrow, 7, f.Point(0), AddWrap(f.layer, 2), 0);
  brightness = SubWrap(kNeutralBrightness, brightness.get());
  r.state = kWhitening;
}

void Whitening(const WreckFrame& f) {
  be<int32_t>& brightness = f.late()->brightness;
  // The grey is held for 24 frames, then rises by 8 a frame. The last step can overshoot and is
  // cut to 255: from 120 the seventeenth step gives 256, which becomes 255.
  if (f.r->countdown_a.get() > 0) {
    f.r->countdown_a = f.r->countdown_a.get() - 1;
  } else {
    brightness = AddWrap(brightness.get(), 8);
    if (brightness.get() >= kFullBrightness) {
      brightness = kFullBrightness;
      f.r->countdown_a = 16;
      f.r->state = kWhite;
    }
  }
  // Written on the holding frames as well as during the ramp. White writes no colour, so the body
  // keeps the full 255 set here.
  SetGrey(f, brightness.get());
}

void White(const WreckFrame& f) {
  if (!CountDown(f.r->countdown_a)) return;
  // Leaves the countdown due, so FinalBlast acts on its first frame instead of waiting again.
  f.r->countdown_a = 0;
  f.r->state = kFinalBlast;
}

void FinalBlast(const WreckFrame& f) {
  GuestContext& c = f.c;
  if (!CountDown(f.r->countdown_a)) return;
  TimedCoreWork& w = *f.work;
  f.Sound(5, 97, 70, 37);
  f.Sound(6, 133, 100, 50);
  CreationWords& spawn = Creation(c);
  const int32_t blast_layer = AddWrap(f.layer, 4), spark_layer = AddWrap(f.layer, 5);
  const gp<WreckBlastEntry> rows = c.Data<WreckBlastEntry>(sym::WreckBlastTable);
  for (int32_t i = 0; i < kBlastRows; ++i) {
    const WreckBlastEntry& e = rows[i];
    // Kept in locals because the shard step below moves the creation words to the blast's centre;
    // the sparks of the same row need the row's own point again.
    const int32_t x = AddWrap(w.x.get(), e.offset_x.get());
    const int32_t y = AddWrap(SubWrap(w.y.get(), kBlastRise), e.offset_y.get());
    spawn.x = x;
    spawn.y = y;
    spawn.number = static_cast<uint32_t>(blast_layer);
    spawn.kind = static_cast<uint32_t>(e.type.get());
    const gp<DebrisRecord> piece(f.Spawn(static_cast<uint32_t>(e.type.get()), blast_layer));
    // Table speeds and directions are relative: a row with speed 20 and direction 10 is launched
    // with 36 and 490.
    f.Launch(piece.address(), AddWrap(e.speed.get(), 16),
             static_cast<uint32_t>(AddWrap(e.direction.get(), static_cast<int32_t>(kBlastAngle))));
    if (piece) {
      piece->link = 0;
      piece->look = e.word_112.get() / 2;
      piece->alpha = 112;
      piece->mark = static_cast<uint32_t>(e.word_148.get());
      piece->value = static_cast<uint32_t>(e.word_100.get());
    }
    // Every third row also sends a shard off the blast's centre.
    if (i % 3 == 0) {
      // Rows 0, 3 and so on up to 39 qualify, which makes 14 shards for the 41 rows.
      spawn.x = w.x.get();
      spawn.y = SubWrap(w.y.get(), kBlastRise);
      const gp<DebrisRecord> shard(f.Spawn(kBlastShardType, blast_layer));
      if (shard) shard->link = 0;
      f.Launch(shard.address(), 64, kBlastAngle + f.Random(63));
      if (shard) {
        shard->alpha = 80;
        shard->value = 4;
        shard->look = 2;
      }
    }
    for (int32_t k = 0; k < e.spark_count.get(); ++k) {
      spawn.x = x;
      spawn.y = y;
      spawn.number = static_cast<uint32_t>(spark_layer);
      spawn.kind = static_cast<uint32_t>(e.spark_type.get());
      const uint32_t spark = c.Call<uint32_t>(sym::SpawnPooledEffect, static_cast<uint32_t>(e.spark_type.get()),
                                              static_cast<uint32_t>(spark_layer));
      // The mask leaves 0 to 63, so headings run from 480 to 543. The seed is advanced before the
      // test of the spark, so it moves on once per spark even when none was spawned.
      const uint32_t heading = kBlastAngle + ((AdvanceRandomSeed(c) >> 16) & 63);
      if (spark != 0) *gp<be<uint16_t>>(spark + 26) = static_cast<uint16_t>(heading);
    }
  }
  if (f.late()->hitter_word_20.get() == 0) {
    spawn.x = w.x.get();
    spawn.y = w.y.get();
    spawn.number = kEffectLayer;
    spawn.kind = 0;
    c.Call(sym::SpawnEffect, 0u, kEffectLayer, 0u);
  }
  // The address of the unit's own x word takes the place of a part's point, so the closing pieces
  // are thrown from the unit's position.
  SpawnWreckPieces(c, f.work.address(), c.Data<WreckPieceEntry>(sym::WreckClosingThrow), 12,
                   f.work.address() + offsetof(TimedCoreWork, x), spark_layer, static_cast<int32_t>(w.start_layer.get()),
                   1);
  Word(c, sym::CameraTableState, 0) = kFinalSceneA;
  Word(c, sym::CameraTableState, kSceneWordB) = 0;
  Word(c, sym::CameraTableState, kSceneWordE) = Word(c, sym::G2CFlashSceneValue).get();
  f.r->state = kFading;
  f.r->countdown_a = 18;
  // Set on the blast frame itself, and the task tests this word after the handler has run, so the
  // overlay is first drawn at the full 192 in that same frame.
  w.flash_alpha = kFlashStart;
}

// States 34 to 40: the flash fades while the unit takes its leave. False on
// the frame the unit is enlisted for removal.
bool Leaving(const WreckFrame& f) {
  GuestContext& c = f.c;
  TimedCoreWork& w = *f.work;
  // The fade comes before the countdown test and so goes on through the waits. Its 64 steps
  // outlast the 18-frame wait of the first state and end during the 72-frame wait of the second.
  const int32_t alpha = SubWrap(w.flash_alpha.get(), kFlashStep);
  w.flash_alpha = alpha <= 0 ? 0 : alpha;
  if (!CountDown(f.r->countdown_a)) return true;
  // Reached only on the frame a wait runs out, so each case holds what is done as its state ends,
  // and the countdown it sets belongs to the next state.
  switch (f.r->state.get()) {
    case kFading:
      c.Call(sym::SetOwnTaskStateE, f.manager, 0u);
      for (const be<uint32_t>& key : w.attachments) {
        // A key of 0 marks an empty slot and is passed over.
        if (key.get() != 0) c.Call(sym::RemoveObjectEmitter, f.object.address(), key.get());
      }
      f.r->countdown_a = 72;
      f.r->state = kLeaving;
      return true;
    case kLeaving:
      f.r->state = kGone;
      f.r->countdown_a = 120;
      // Stays 1 for the whole of the last wait and is put back to 0 on the frame the unit is
      // enlisted.
      Word(c, sym::SpawnVetoWord) = 1;
      Word(c, sym::ThirdHoldWord) = 0;
      return true;
    // Stands for the end of kGone, since the task calls this function in no other state than the
    // three.
    default:
      Word(c, sym::SpawnVetoWord) = 0;
      Word(c, sym::ThirdHoldWord) = 0;
      c.Call(sym::EnlistObject, f.object.address());
      return false;
  }
}

}  // namespace large_unit_wreck
}  // namespace

uint32_t WreckSequenceTask(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace large_unit_wreck;
  // The pool has to be the one the starter names: the record resumed here is the one it took from
  // k5.
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  const gp<WreckSequenceRecord> r = run.Resume<WreckSequenceRecord>();
  // The starter ends the task when it gets no record, so a running wreck
  // always has one; none left means there is nothing to step.
  if (!r) return run.End();
  const gp<TimedCoreWork> work(object->work_address.get());
  const WreckFrame f{c, object, manager, work, r,
                     AddWrap(AddWrap(object->draw_order.get(), object->draw_order_offset.get()), 5)};
  // The state is read once a run, so a state set by a handler is first acted on in the next frame.
  // The opening is the exception: it calls PartsOff itself.
  switch (r->state.get()) {
    case kOpening:
      Opening(f);
      PartsOff(f);
      break;
    case kPartsOff:
      PartsOff(f);
      break;
    case kBeforeBursts:
      BeforeBursts(f);
      break;
    case kBursts:
      Bursts(f);
      break;
    case kWhitening:
      Whitening(f);
      break;
    case kWhite:
      White(f);
      break;
    case kFinalBlast:
      FinalBlast(f);
      break;
    case kFading:
    case kLeaving:
    case kGone:
      // Returns before the overlay test, so the unit's work isn't read again once the object has
      // been enlisted for removal.
      if (!Leaving(f)) return 0;
      break;
    default:
      break;
  }
  if (work->flash_alpha.get() != 0) DrawWhiteOutOverlay(c, work->flash_alpha.get());
  return 1;
}

uint32_t StartWreckSequence(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace large_unit_wreck;
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  // Without task memory there is no sequence to run: the starter writes
  // nothing and ends its task.
  const gp<WreckSequenceRecord> r = run.Take<WreckSequenceRecord>();
  if (!r) return run.End();
  // The one record word that needs a value here: Opening writes the three countdowns and
  // BeforeBursts the burst words before anything reads them.
  r->state = kOpening;
  object->script_running = 0;
  const gp<TimedCoreWork> work(object->work_address.get());
  // A positive value becomes 1, while 0 and negative values stay: 3 turns into 1, 0 remains 0.
  if (work->word_20.get() > 0) work->word_20 = static_cast<int32_t>(kUnitMode);
  HoldEndFlag(c) = 0;
  Word(c, sym::BreakUpSignal) = kUnitBeaten;
  ApplyBulletRequest(c, kCancelFrames, 0);
  run.SwitchTo(sym::WreckSequenceTask);
  return 1;
}

// The starter switches to the task through this symbol, not through the C++ function, so both
// routines are bound to their symbols here.
XRT_GUEST_ROUTINE(sym::WreckSequenceTask, WreckSequenceTask);
XRT_GUEST_ROUTINE(sym::StartWreckSequence, StartWreckSequence);

}  // namespace orvane::module
