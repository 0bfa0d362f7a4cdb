// The stage spawner: plays one layer's stage table up to the layer's time.
// Every call carries out, in table order, the entries whose time has come
// and stops at the first that is not yet due; the stage set-up calls it at
// time 0, the stage update whenever a layer's time moves on.
//
// Sections: the commands' layers and values / the loop and its replay /
// the host's words / the spawner.

#include "generated/module/input/play_words.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/stage_control.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

enum StageOpcode : int32_t {
  kStageOpStop = 0,
  kStageOpHalt = 1,
  kStageOpLoop = 2,
  kStageOpSetChannel0 = 3,
  kStageOpSetChannel3 = 6,
  kStageOpClearChannels = 7,
  kStageOpSetPosition = 8,
  kStageOpSetPair = 9,
  kStageOpPlaceLayer = 10,
  kStageOpModeOne = 11,
  kStageOpModeTwo = 12,
  kStageOpHoldTime = 13,
  kStageOpSetMotion = 14,
  kStageOpLoadTable = 15,
  kStageOpReleaseGroup = 16,
  kStageOpSelectPair = 17,
  kStageOpCall = 18,
  kStageOpPostLevel = 19,
  kStageOpSetColours = 20,
  kStageOpToggle = 21,
  kStageOpSpawn = 22,
  kStageOpJumpLayer = 23,
  kStageOpSetLayerWord = 24,
  kStageOpSetFlowWord = 25,
};

constexpr int32_t kAllStageLayers = -1;
constexpr uint32_t kLastStagePair = 7;
constexpr uint32_t kRecordedStages = 16;
constexpr uint32_t kHoldKeepsRunning = 2;
constexpr uint32_t kStageLevelMask = 255;
// The replay's bounds: frame steps, and entries read in one of them.
constexpr uint32_t kReplaySteps = 65536;
constexpr uint32_t kReplayEntries = 65536;
// One call carries out at most this many entries: a table whose jumps
// move its own cursor back over due entries would otherwise hold the
// worker for good. The next call goes on from where this one stopped.
constexpr uint32_t kStageEntriesPerCall = 65536;

int32_t TablePixels(uint32_t whole) { return static_cast<int32_t>(whole << 16); }

gp<StageTableEntry> StageEntryAt(uint32_t table, uint32_t index) {
  return gp<StageTableEntry>(table + index * sizeof(StageTableEntry));
}

// --- the commands' layers and values ---------------------------------------

StageControlBlock& StageControlOf(StageLayer& layer) { return *gp<StageControlBlock>(layer.control); }
StageFlowRecord& StageFlowOf(StageLayer& layer) { return *gp<StageFlowRecord>(StageControlOf(layer).flow); }
// The flow record as the game block: the layers' scroll steps, the play
// kind pair and the segment job word lie where this library keeps them.
GameBlock FlowBlockOf(StageLayer& layer) { return GameBlock(StageControlOf(layer).flow); }

// The layer a command names; the number comes from the table, so a layer
// outside the block's four is none and the command does nothing.
StageLayer* NamedStageLayer(StageLayer& own, uint32_t number) {
  return number < kStageLayers ? &StageControlOf(own).layers[number] : nullptr;
}

}  // namespace

void StopStageLayer(StageLayer& layer, bool clear_mode) {
  if (clear_mode) layer.display_mode = 0;
  layer.step_x = 0;
  layer.step_y = 0;
  // Only a layer of a segment has a step pair in the stage flow, and its
  // own index word picks one of the four pairs.
  if (layer.control.get() == 0 || layer.index.get() >= kStageLayers) return;
  const GameBlock flow = FlowBlockOf(layer);
  flow.scroll_x(layer.index) = 0;
  flow.scroll_y(layer.index) = 0;
}

namespace {

void SetLayerMotion(GuestContext& c, StageLayer& own, uint32_t number, uint32_t direction,
               int32_t speed) {
  StageLayer* layer = NamedStageLayer(own, number);
  if (!layer) return;
  layer->direction = direction & kAngleMask;
  layer->speed = speed;
  layer->step_x = MulWrap(speed, Sine(c, layer->direction));
  layer->step_y = MulWrap(speed, Sine(c, layer->direction + 128));
  const GameBlock flow = FlowBlockOf(own);
  flow.scroll_x(number) = layer->step_x.get();
  flow.scroll_y(number) = SubWrap(0, layer->step_y);
}

void HoldLayerTimes(StageLayer& own, int32_t layer_index) {
  // The play kind and the fast-forward word, where this library keeps them.
  const GameBlock flow = FlowBlockOf(own);
  if (flow.play_kind().get() == kHoldKeepsRunning && flow.late_phases().get() != 0) return;
  StageControlBlock& control = StageControlOf(own);
  if (layer_index == kAllStageLayers) {
    // All four, however many the stage has.
    for (StageLayer& layer : control.layers) layer.end_flag = 1;
  } else {
    control.layers[layer_index].end_flag = 1;
  }
}

void SelectStagePair(GuestContext& c, uint32_t entry) {
  const uint32_t pair = c.Address(sym::StagePairTable) + 8 * (entry < kLastStagePair ? entry : kLastStagePair);
  Word(c, sym::CurrentStagePair, 0) = gp<be<uint32_t>>(pair)->get();
  Word(c, sym::CurrentStagePair, 1) = gp<be<uint32_t>>(pair + 4)->get();
}

// A routine named by the table; after the host-sound request a recording
// marks the stage's checkpoint.
void CallStageRoutine(GuestContext& c, uint32_t routine, int32_t layer_index, int32_t time,
                 gp<StageLayer> layer) {
  c.Call(routine, layer_index, time, layer);
  if (routine != c.Address(sym::HostSoundCue)) return;
  const uint32_t stage = StageFlowOf(*layer).stage;
  if (stage < kRecordedStages) NotePlayCheckpoint(c, 2 * stage + 1);
}

void ToggleStageWords(StageControlBlock& control, uint32_t a1) {
  if (control.toggle.get() == 0 && control.toggle_flag.get() != 0) {
    if (a1 != 0) control.toggle = 1;
  } else if (a1 == 0) {
    control.toggle_flag = 1;
    control.toggle = 0;
  }
}

// --- the loop and its replay ----------------------------------------------

// Puts the layer where it would have been at `target` by stepping its
// table from the first entry, and continues the table from `resume`.
void ReplayLayer(GuestContext& c, StageLayer& layer, gp<StageCursor> cursor, int32_t target,
            uint32_t resume) {
  int32_t x = layer.start_x, y = layer.start_y;
  int32_t distance = 0, speed = 0, dx = 0, dy = 0;
  gp<StageTableEntry> p = StageEntryAt(cursor->table, 0);
  for (uint32_t step = 0; step < kReplaySteps; ++step) {
    const int32_t t = distance / 16 / 8;
    if (target <= t || p->opcode.get() < 0) break;
    for (uint32_t n = 0; n < kReplayEntries && p->time.get() <= t; ++n) {
      if (p->opcode.get() == kStageOpSetPosition) {
        x = TablePixels(p->a1);
        y = TablePixels(p->a2);
      } else if (p->opcode.get() == kStageOpSetMotion) {
        speed = static_cast<int32_t>(p->a3.get());
        dx = MulWrap(speed, Sine(c, p->a2));
        dy = MulWrap(speed, Sine(c, p->a2 + 128));
      }
      p = StageEntryAt(p.address(), 1);
      if (p->opcode.get() < 0) break;
    }
    distance = AddWrap(distance, speed);
    x = AddWrap(x, dx);
    y = AddWrap(y, dy);
    if (speed == 0) break;
  }
  layer.y = y;
  layer.distance = distance;
  layer.x = x;
  cursor->index = resume;
}

// The loop entry: true when it replayed (the call ends there), false when
// the cursor goes on past it.
bool LoopLayer(GuestContext& c, StageLayer& layer, gp<StageCursor> cursor, const StageTableEntry& e) {
  if (layer.loop_inhibit.get() != 0) return false;
  if (layer.loop_counter.get() == 0) {
    // A counted loop that has just run out is not armed again.
    if (layer.loop_time.get() == e.time.get()) return false;
    if (static_cast<int32_t>(e.a2.get()) > 0) {
      layer.loop_counter = static_cast<int32_t>(e.a2.get());
      layer.loop_time = e.time.get();
    }
  } else {
    layer.loop_counter = SubWrap(layer.loop_counter, 1);
    if (layer.loop_counter.get() <= 0) {
      layer.loop_counter = 0;
      return false;
    }
  }
  ReplayLayer(c, layer, cursor, static_cast<int32_t>(e.a1.get()), e.a3);
  return true;
}

}  // namespace

void PushLayerScroll(GuestContext& c, uint32_t layer, int32_t increase) {
  StageControlBlock& control = *c.Data<StageControlBlock>(sym::StageControlBlock);
  StageLayer& record = control.layers[layer];
  const uint32_t d = record.direction.get() & kAngleMask;
  record.direction = d;
  const int32_t m = AddWrap(record.speed.get(), increase);
  record.speed = m;
  record.step_x = MulWrap(Sine(c, d), m);
  record.step_y = MulWrap(Sine(c, d + 128), m);
  const GameBlock flow(control.flow.get());
  flow.scroll_x(layer) = MulWrap(Sine(c, d), m);
  flow.scroll_y(layer) = SubWrap(0, MulWrap(Sine(c, d + 128), m));
}

void SetLayerPolarMotion(GuestContext& c, uint32_t layer, int32_t direction, int32_t speed, int32_t step_x,
                         int32_t step_y) {
  StageControlBlock& control = *c.Data<StageControlBlock>(sym::StageControlBlock);
  StageLayer& record = control.layers[layer];
  record.direction = static_cast<uint32_t>(direction);
  record.speed = speed;
  record.step_x = step_x;
  record.step_y = step_y;

  // The flow record's address is module data that the game sets: none, or
  // one whose pair doesn't lie in the module image, takes no pair.
  const uint32_t flow = control.flow.get();
  const uint64_t pair = uint64_t{flow} + GameBlock::ScrollStepOffset(layer);
  if (flow == 0 || pair > UINT32_MAX || !c.image.Holds(static_cast<uint32_t>(pair), sizeof(StageScrollStep))) return;
  GameBlock(flow).scroll_x(layer) = step_x;
  GameBlock(flow).scroll_y(layer) = SubWrap(0, step_y);
}

// --- the spawner ------------------------------------------------------------

void StageSpawner(GuestContext& c, int32_t layer_index, int32_t time, gp<StageLayer> layer,
                  gp<StageCursor> cursor) {
  StageLayer& own = *layer;
  for (uint32_t entries = 0; entries < kStageEntriesPerCall; ++entries) {
    const StageTableEntry& e = *StageEntryAt(cursor->table, cursor->index);
    const int32_t opcode = e.opcode;
    if (opcode < 0) return;
    if (e.time.get() > time) return;
    // Some commands act only at their exact time, by a signed or an
    // unsigned compare: an entry the time has passed is consumed unread.
    const bool signed_due = e.time.get() == time;
    const bool unsigned_due = static_cast<uint32_t>(e.time.get()) >= static_cast<uint32_t>(time);
    const uint32_t a1 = e.a1, a2 = e.a2, a3 = e.a3;

    switch (opcode) {
      case kStageOpStop:
      case kStageOpHalt:
        StopStageLayer(own, opcode == kStageOpStop);
        break;
      case kStageOpLoop:
        if (signed_due && LoopLayer(c, own, cursor, e)) return;
        break;
      case kStageOpClearChannels:
        if (StageLayer* named = NamedStageLayer(own, a1)) {
          for (auto& enable : named->channel_enable) enable = 0;
        }
        break;
      case kStageOpSetPosition:
        if (signed_due) {
          own.x = TablePixels(a1);
          own.y = TablePixels(a2);
        }
        break;
      case kStageOpSetPair:
        if (StageLayer* named = NamedStageLayer(own, a1); named && signed_due) {
          named->pair[0] = TablePixels(a2);
          named->pair[1] = TablePixels(a3);
        }
        break;
      case kStageOpPlaceLayer:
        if (StageLayer* named = NamedStageLayer(own, a1); named && signed_due) {
          named->x = TablePixels(a2);
          named->y = TablePixels(a3);
        }
        break;
      case kStageOpModeOne:
        own.display_mode = 1;
        break;
      case kStageOpModeTwo:
        own.display_mode = 2;
        break;
      case kStageOpHoldTime:
        HoldLayerTimes(own, layer_index);
        break;
      case kStageOpSetMotion:
        SetLayerMotion(c, own, a1, a2, static_cast<int32_t>(a3));
        break;
      case kStageOpLoadTable:
        if (unsigned_due) {
          c.Call(sym::LoadStageTable, a1, 1u);
          SelectStagePair(c, a2);
        }
        break;
      case kStageOpReleaseGroup:
        if (unsigned_due) c.Call(sym::ReleaseStageGroup, a1);
        break;
      case kStageOpSelectPair:
        if (unsigned_due) SelectStagePair(c, a1);
        break;
      case kStageOpCall:
        if (unsigned_due) CallStageRoutine(c, a1, layer_index, time, layer);
        break;
      case kStageOpPostLevel:
        if (unsigned_due) c.Call(sym::PostHostRequest, a2 & kStageLevelMask);
        break;
      case kStageOpSetColours:
        own.colours[1] = a1;
        own.colours[2] = a2;
        break;
      case kStageOpToggle:
        ToggleStageWords(StageControlOf(own), a1);
        break;
      case kStageOpSpawn:
        if (unsigned_due && StageControlOf(own).hold.get() == 0) {
          c.Call(sym::StartListedObject, a1, a2, a3, 0u);
        }
        break;
      case kStageOpJumpLayer:
        if (StageLayer* named = NamedStageLayer(own, a1)) named->cursor.index = a2;
        break;
      case kStageOpSetLayerWord:
        if (StageLayer* named = NamedStageLayer(own, a1)) named->layer_word = a2;
        break;
      case kStageOpSetFlowWord:
        FlowBlockOf(own).segment_job_word() = a1;
        break;
      default:
        if (opcode >= kStageOpSetChannel0 && opcode <= kStageOpSetChannel3) {
          if (StageLayer* named = NamedStageLayer(own, a1)) {
            const uint32_t channel = static_cast<uint32_t>(opcode - kStageOpSetChannel0);
            named->channel_enable[channel] = 1;
            named->channel_first[channel] = TablePixels(a2);
            named->channel_second[channel] = TablePixels(a3);
          }
        }
        // Opcode 26 and anything above the format's 26 do nothing.
        break;
    }
    cursor->index = cursor->index.get() + 1;
  }
}

// Runs the spawner for a layer whose time has moved since its last run.
void StageSpawnerStep(GuestContext& c, int32_t layer_index, gp<StageLayer> layer,
                      gp<StageCursor> cursor) {
  if (layer->time.get() == layer->last_time.get()) return;
  layer->last_time = layer->time.get();
  StageSpawner(c, layer_index, layer->time, layer, cursor);
}

XRT_GUEST_ROUTINE(sym::StageSpawner, StageSpawner);
XRT_GUEST_ROUTINE(sym::StageSpawnerStep, StageSpawnerStep);

}  // namespace orvane::module
