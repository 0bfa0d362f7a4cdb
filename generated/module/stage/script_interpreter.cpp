// The command script of an object record: one step per frame, run by the
// frame step before the object's tasks and update routine, and once by the
// object initialisers right after they install the animation-event routine.
//
// A script is an array of big-endian words: opcode in bits 31 to 25, a
// 9-bit field in bits 24 to 16 and a 16-bit operand. Frame commands (2, 3)
// hold the script for a number of steps; the other commands run on within
// the same step. Every step that gets past the entry checks ends by calling
// the object's animation-event routine with what the script raised.

#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kScriptEnd = 0xFFFFFFFF;
constexpr uint32_t kLastCommand = 10;
constexpr uint32_t kFrameMask = 0x1FF;
constexpr uint32_t kFrameFlag = 0x200;
constexpr uint32_t kParameterEntries = 9;
constexpr uint32_t kTableParameterField = 129;
constexpr uint32_t kByteParameterField = 152;
constexpr uint32_t kParameterCount = 4;
// The script's own coordinates start 40 pixels left of the layer's.
constexpr int32_t kLayerLeftEdge = 40 << 16;
// A step carries out at most this many words: a cycle of jumps with no
// word that ends the step would otherwise hold the worker for good.
constexpr uint32_t kWordsPerStep = 65536;

// What the animation-event routine is told.
enum ScriptEvent : uint32_t {
  kNoEvent = 0,
  kRegisterWritten = 3,
  kEventWithOperand = 4,
  kEventWithoutOperand = 5,
};

enum ScriptOpcode : uint32_t {
  kHalt = 0,
  kRemoveObject = 1,
  kFlaggedFrame = 2,
  kFrame = 3,
  kSetValue = 4,
  kEvent = 5,
  kEventB = 6,
  kSetParameter = 7,
  kJump = 8,
  kLayerShift = 9,
  kSetRegister = 10,
};

// Fields 129 to 132 and 152 to 155 name the four draw orders and the four
// draw-order offsets.
be<int32_t>& DrawOrderWord(ObjectRecord& o, uint32_t n) {
  return n == 0 ? o.draw_order : o.draw_order_overrides[n - 1];
}
be<int32_t>& DrawOrderOffsetWord(ObjectRecord& o, uint32_t n) {
  return n == 0 ? o.draw_order_offset : o.draw_order_offsets[n - 1];
}

void SetParameter(GuestContext& c, ObjectRecord& o, uint32_t field, uint32_t operand) {
  if (field - kTableParameterField < kParameterCount) {
    if (operand < kParameterEntries) {
      DrawOrderWord(o, field - kTableParameterField) =
          static_cast<int32_t>(Word(c, sym::ScriptParameterTable, operand).get());
    }
  } else if (field - kByteParameterField < kParameterCount) {
    DrawOrderOffsetWord(o, field - kByteParameterField) = static_cast<int8_t>(operand & 0xFF);
  }
}

}  // namespace

uint32_t ScriptInterpreter(GuestContext& c, gp<ObjectRecord> object) {
  ObjectRecord& o = *object;
  const uint32_t event_routine = o.script_step;
  if (event_routine == 0) return 1;
  if (o.script_running.get() == 0) return 1;

  uint32_t event = kNoEvent;
  uint32_t event_operand = 0;

  o.script_countdown = SubWrap(o.script_countdown, 1);
  if (o.script_countdown.get() < 0) {
    for (uint32_t words = 0; words < kWordsPerStep; ++words) {
      const uint32_t address = o.script.get() + 4 * o.script_position.get();
      if (address == 0) break;
      const uint32_t w = gp<be<uint32_t>>(address)->get();
      if (w == kScriptEnd) break;
      const uint32_t opcode = w >> 25;
      const uint32_t field = (w >> 16) & kFrameMask;
      const uint32_t operand = w & 0xFFFF;
      if (opcode > kLastCommand || opcode == kHalt) break;

      if (opcode == kRemoveObject) {
        c.Call(sym::EnlistObject, object);
        return 0;
      }
      if (opcode == kFlaggedFrame || opcode == kFrame) {
        o.script_words[1] = opcode == kFlaggedFrame ? field + kFrameFlag : field;
        o.script_countdown = static_cast<int32_t>(operand);
        if (operand == 0) o.script_running = 0;
        o.script_position = o.script_position.get() + 1;
        break;
      }
      switch (opcode) {
        case kSetValue:
          o.script_words[0] = operand;
          o.script_words[1] = o.script_words[1].get() & kFrameMask;
          break;
        case kEvent:
        case kEventB:
          event = operand != 0 ? kEventWithOperand : kEventWithoutOperand;
          event_operand = operand;
          break;
        case kSetParameter:
          SetParameter(c, o, field, operand);
          break;
        case kJump:
          o.script_position = operand;
          continue;
        case kLayerShift: {
          // The layer's x offset, taken from the block the object was made
          // in, moves the object with its layer.
          const GameBlock block(o.game_block);
          const int32_t shift = block.layer_x_offset(static_cast<uint32_t>(o.scroll_layer.get()) - 1);
          o.x = AddWrap(AddWrap(o.x, shift), kLayerLeftEdge);
          break;
        }
        case kSetRegister:
          if ((field & 0xF) < ObjectRecord::kScriptRegisters) o.script_register(field & 0xF) = operand;
          event = kRegisterWritten;
          event_operand = operand;
          break;
        default:
          break;
      }
      o.script_position = o.script_position.get() + 1;
    }
  }

  c.Call(event_routine, event, o.script_words[0].get(), o.script_words[1].get(), event_operand,
         object);
  return 1;
}

XRT_GUEST_ROUTINE(sym::ScriptInterpreter, ScriptInterpreter);

}  // namespace orvane::module
