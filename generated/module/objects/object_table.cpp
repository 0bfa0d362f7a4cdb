/*
 * Fills, steps and empties the object table. The two spawn routines take the first free record,
 * reset it and write their own values over the defaults. StartFrameStep points an event at
 * RunFrameStep, which first releases the records on the removal list and then steps the active
 * ones in index order. An object enlisted during its step therefore keeps its record until the
 * next frame step begins, when ReleaseObject tears it down.
 */
#include "generated/module/objects/object_table.h"

#include <cstring>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/objects/work_block_heap.h"
#include "xrt/base/logging.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kDefaultScrollLayer = 2;
constexpr int32_t kDefaultDrawOrder = 130;
constexpr int32_t kTopScrollLayer = 3;
// A spawn script's first word: the packed spawn point, or none.
constexpr uint32_t kNoSpawnPoint = 0xFFFFFFFF;
constexpr int32_t kSpawnPointLeftEdge = 40;

gp<ObjectRecord> Object(const GuestContext& c, uint32_t index) {
  return gp<ObjectRecord>(c.Address(sym::ObjectTable) + index * kObjectRecordSize);
}

// The callback of FindTargetPlayer, which zeroes both fields first: each call counts one player,
// and a block whose number equals the preferred player becomes the target.
void MatchTargetPlayer(GuestContext&, uint32_t block, gp<ObjectRecord> object) {
  const int8_t player = PlayerBlock(block)->number;
  if (static_cast<int32_t>(object->preferred_player.get()) == player) object->target_player = block;
  object->players_in_play = object->players_in_play.get() + 1;
}

void CopyLayers(GuestContext& c) {
  const GameBlock block = GameBlock::Current(c);
  std::memcpy(HostOf(c.Address(sym::LayerStepCopy)), &block.layer_step(0), GameBlock::kLayers * 4);
  std::memcpy(HostOf(c.Address(sym::LayerPositionCopy)), &block.layer_x(0), GameBlock::kLayers * 8);
}

// One object's step; false when its script removed it.
bool StepObject(GuestContext& c, gp<ObjectRecord> object) {
  FindTargetPlayer(c, object);
  if (object->started.get() == 0) {
    // The first step runs only the update routine (the type's set-up). A
    // record made without one is started all the same, and its call is
    // left out rather than sent to address 0.
    if (const uint32_t update = object->update) {
      c.Call(update, object);
    } else {
      XRT_LOG_WARN(GameLog(), "object record {:08X} has no update routine; its first step skips the call",
                   object.address());
    }
    object->started = 1;
  } else {
    // A zero result skips the rest of the step, drawing included, and leaves the object out of the
    // stepped count.
    if (!ModulePaused(c) && c.Call<uint32_t>(sym::ScriptInterpreter, object) == 0) return false;
    if (const uint32_t manager = object->task_manager) {
      RunTasks(c, object.address(), gp<TaskManager>(manager));
    }
    if (!ModulePaused(c)) {
      if (const uint32_t update = object->update) c.Call(update, object);
      const uint32_t second = object->second_update;
      // The removal word is read after the update because that routine may have enlisted the
      // object, which then skips its second update and its draw routine.
      if (second && object->removal.get() == 0) c.Call(second, object);
    }
    const uint32_t draw = object->draw;
    if (draw && object->removal.get() == 0) c.Call(draw, object);
  }
  if (object->sprite_count_a.get() != 0) c.Call(sym::DrawSpriteEntriesA, object);
  if (object->overlay_count.get() != 0) c.Call(sym::DrawObjectOverlays, object);
  return true;
}

// Returns the lowest free record without claiming it, or null when all are active;
// ResetObjectRecord sets the active word.
gp<ObjectRecord> FirstFreeObject(GuestContext& c) {
  for (uint32_t i = 0; i < kObjectCount; ++i) {
    if (Object(c, i)->active.get() == 0) return Object(c, i);
  }
  return gp<ObjectRecord>();
}

uint32_t StartListedObject(GuestContext& c, uint32_t type, int32_t x, int32_t y,
                           uint32_t parameters) {
  if (type >= kObjectTypeCount) return 0;
  const gp<ObjectRecord> object = FirstFreeObject(c);
  if (!object) return 0;
  // Written while the record is still free: a type without a routine returns with active at 0, and
  // the reset below leaves update alone.
  object->update = Word(c, sym::ObjectTypeTable, type).get();
  if (object->update.get() == 0) return 0;
  ResetObjectRecord(c, object);
  object->x = x;
  object->y = y;
  object->type = type;
  if (parameters) std::memcpy(object->parameters, HostOf(parameters), sizeof(object->parameters));
  return object->handle;
}

// Returns 1 for a started object, not its handle as StartListedObject does, and 0 on failure.
// Layers count from 1, so the offset is read at layer - 1.
uint32_t StartScriptedObject(GuestContext& c, uint32_t type, uint32_t spawn_a, int32_t dx,
                             int32_t dy, int32_t layer, uint32_t spawn_b, uint32_t script) {
  if (layer == 0) layer = kTopScrollLayer;
  const int32_t layer_x = GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(layer) - 1);
  const gp<ObjectRecord> object = FirstFreeObject(c);
  if (!object) return 0;
  // The type comes from the stage's spawn data: one past the table is no
  // type, never a routine word read from beyond it.
  if (type >= kObjectTypeCount) return 0;
  object->update = Word(c, sym::ObjectTypeTable, type).get();
  if (object->update.get() == 0) return 0;
  const uint32_t point = gp<be<uint32_t>>(script)->get();
  if (point == kNoSpawnPoint) return 0;
  // The low half is x, unsigned; the high half is y, signed. With dx and dy 0, the point
  // 0xFFF00078 gives x = 120 - 40 = 80, in 16.16 0x500000 less the layer's offset, and y = -16.
  const int32_t x =
      static_cast<int32_t>(static_cast<uint32_t>((point & 0xFFFF) + dx - kSpawnPointLeftEdge) << 16) -
      layer_x;
  const int32_t y =
      static_cast<int32_t>(static_cast<uint32_t>((static_cast<int32_t>(point) >> 16) + dy) << 16);
  // Has to come before the fields below: the reset puts scroll_layer back to 2 and clears script
  // and spawn_word_b.
  ResetObjectRecord(c, object);
  object->scroll_layer = layer;
  object->x = x;
  object->active = 1;
  object->y = y;
  object->script = script + 4;
  object->type = type;
  object->spawn_word_a = spawn_a;
  object->spawn_word_b = spawn_b;
  return 1;
}

// Starts the play: the event that runs it turns into the frame step.
void StartFrameStep(GuestContext& c, uint32_t serial, uint32_t state) {
  Word(c, sym::GameBlockPointer) = state;
  Word(c, sym::RemovalCount) = 0;
  ResetGamePools(c, state);
  if (const gp<EventNode> node(FindEventNode(c, serial)); node) {
    node->routine = c.Address(sym::RunFrameStep);
  }
}

void ReleaseAllObjects(GuestContext& c) {
  for (uint32_t i = 0; i < kObjectCount; ++i) {
    if (Object(c, i)->active.get() != 0) ReleaseObject(c, Object(c, i));
  }
}

uint32_t RequestStageSegment(GuestContext& c) {
  *HostOf(c.Address(sym::StageSegmentRequest)) = 1;
  return 1;
}

}  // namespace

// The object's target player: the player block of its preferred player, or
// without one in play the block that stands for that player.
void FindTargetPlayer(GuestContext& c, gp<ObjectRecord> object) {
  object->players_in_play = 0;
  object->target_player = 0;
  const GameBlock block = GameBlock::Current(c);
  c.Call(sym::RunCallbackSlotD, block.address(), c.Address(sym::MatchTargetPlayer), object);
  // Without its player in play, an object that prefers player 1 takes
  // player 0's block, and the other way round.
  if (object->target_player.get() == 0) {
    object->target_player = block.player(object->preferred_player.get() != 0 ? 0 : 1).address();
  }
}

void RunFrameStep(GuestContext& c) {
  be<uint32_t>& removals = Word(c, sym::RemovalCount);
  // Objects that a release routine enlists are released in the same pass.
  for (uint32_t i = 0; i < removals.get() && i < kObjectCount; ++i) {
    ReleaseObject(c, gp<ObjectRecord>(Word(c, sym::RemovalList, i)));
  }
  // Zeroed only after the loop: a release routine's additions go to the list's tail, and
  // EnlistObject still finds the records already handled.
  removals = 0;

  const bool marks = Build().marks_step_running;
  if (marks) Word(c, sym::StepRunningWord) = 1;
  CopyLayers(c);
  uint32_t stepped = 0;
  for (uint32_t i = 0; i < kObjectCount; ++i) {
    // An object spawned during the walk takes its first step in this frame if its slot lies ahead,
    // otherwise in the next.
    const gp<ObjectRecord> object = Object(c, i);
    if (object->active.get() != 0 && StepObject(c, object)) ++stepped;
  }
  *gp<be<uint16_t>>(c.Address(sym::SteppedObjectCount)) = static_cast<uint16_t>(stepped);
  if (marks) Word(c, sym::StepRunningWord) = 0;
  Word(c, sym::FrameTallies, kSteppedObjectTally) = stepped;

  uint8_t& request = *HostOf(c.Address(sym::StageSegmentRequest));
  if (request != 0) {
    // Cleared before the call, so a request raised while the segment starts is kept for the next
    // frame step.
    request = 0;
    const GameBlock block = GameBlock::Current(c);
    c.Call(sym::StartStageSegment, block.address(), AddWrap(block->stage, 1));
  }
}

// Does not touch update, type, x, y, parameters or spawn_word_a, so a caller has to set the ones
// it needs.
void ResetObjectRecord(GuestContext& c, gp<ObjectRecord> object) {
  object->removal = 0;
  object->script = 0;
  object->script_position = 0;
  object->active = 1;
  object->class_word = 1;
  object->work_count = 0;
  be<uint32_t>& counter = Word(c, sym::CreationCounter);
  // Alternates by creation: counter 6 prefers player 0, counter 7 player 1. FindTargetPlayer below
  // reads this word, so it is set first.
  object->preferred_player = counter.get() & 1;
  counter = counter.get() + 1;
  object->script_step = 0;
  object->game_block = GameBlock::Current(c).address();
  object->release = 0;
  object->draw = 0;
  object->second_update = 0;
  object->free_words[0] = 0;
  object->free_words[1] = 0;
  object->spawn_word_b = 0;
  object->script_running = 0;
  object->scroll_layer = kDefaultScrollLayer;
  object->script_countdown = 0;
  object->started = 0;
  object->sprite_count_a = 0;
  object->overlay_count = 0;
  object->task_manager = 0;
  object->draw_order = kDefaultDrawOrder;
  // -1 means unset: DrawOrderOverride falls back to the base order for negative values, while 0
  // would be a real override.
  for (auto& order : object->draw_order_overrides) order = -1;
  object->draw_order_offset = 0;
  for (auto& offset : object->draw_order_offsets) offset = 0;
  FindTargetPlayer(c, object);
  object->handle = object.address();
  object->work_size = 0;
  object->work_tag = 0;
}

// Defers the release to RunFrameStep. A record already listed is not added twice, and with a full
// list the call returns before the removal word is set.
void EnlistObject(GuestContext& c, gp<ObjectRecord> object) {
  be<uint32_t>& count = Word(c, sym::RemovalCount);
  if (count.get() >= kObjectCount) return;
  object->removal = 1;
  for (uint32_t i = 0; i < count.get(); ++i) {
    if (Word(c, sym::RemovalList, i) == object.address()) return;
  }
  Word(c, sym::RemovalList, count.get()) = object.address();
  count = count.get() + 1;
}

void ReleaseObject(GuestContext& c, gp<ObjectRecord> object) {
  if (object->active.get() == 0) return;
  // Cleared before the release routine runs, so a nested release of the same record returns at
  // once.
  object->active = 0;
  if (const uint32_t release = object->release) c.Call(release, object);
  if (const uint32_t manager = object->task_manager) {
    ReleaseTaskManager(c, gp<TaskManager>(manager));
    object->task_manager = 0;
  }
  object->sprite_count_a = 0;
  object->overlay_count = 0;
  for (auto& entry : object->sprite_entries_a) std::memset(entry, 0, 4);
  // Clears just the first word of each slot, in_use, by which AddObjectOverlay searches. Were slot
  // 0 left set with the count at 0, the next add would take slot 1 and raise the count to 1, and
  // DrawObjectOverlays would stop before reaching it.
  for (auto& entry : object->overlays) std::memset(entry, 0, 4);
  // Freed last, so the release routine and the task manager's release run before the object's work
  // blocks go.
  FreeWorkBlocks(c, object.address());
}

// Registered routines are reached through their sym names: StartFrameStep stores the address of
// RunFrameStep in an event, and FindTargetPlayer passes on that of MatchTargetPlayer.
XRT_GUEST_ROUTINE(sym::RunFrameStep, RunFrameStep);
XRT_GUEST_ROUTINE(sym::StartListedObject, StartListedObject);
XRT_GUEST_ROUTINE(sym::StartScriptedObject, StartScriptedObject);
XRT_GUEST_ROUTINE(sym::StartFrameStep, StartFrameStep);
XRT_GUEST_ROUTINE(sym::ResetObjectRecord, ResetObjectRecord);
XRT_GUEST_ROUTINE(sym::EnlistObject, EnlistObject);
XRT_GUEST_ROUTINE(sym::ReleaseObject, ReleaseObject);
XRT_GUEST_ROUTINE(sym::ReleaseAllObjects, ReleaseAllObjects);
XRT_GUEST_ROUTINE(sym::RequestStageSegment, RequestStageSegment);
XRT_GUEST_ROUTINE(sym::MatchTargetPlayer, MatchTargetPlayer);

}  // namespace orvane::module
