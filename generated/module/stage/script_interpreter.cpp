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
constexpr uint32_t kLastScriptCommand = 10;
constexpr uint32_t kScriptFrameMask = 0x1FF;
constexpr uint32_t kScriptFrameFlag = 0x200;
constexpr uint32_t kScriptParameterEntries = 9;
constexpr uint32_t kScriptTableField = 129;
constexpr uint32_t kScriptByteField = 152;
constexpr uint32_t kScriptParameterCount = 4;
// The script's own coordinates start 40 pixels left of the layer's.
constexpr int32_t kScriptLayerLeftEdge = 40 << 16;
// A step carries out at most this many words: a cycle of jumps with no
// word that ends the step would otherwise hold the worker for good.
constexpr uint32_t kScriptWordsPerStep = 65536;

// What the animation-event routine is told.
enum ScriptEvent : uint32_t {
  kScriptNoEvent = 0,
  kScriptRegisterWritten = 3,
  kScriptEventWithOperand = 4,
  kScriptEventWithoutOperand = 5,
};

enum ScriptOpcode : uint32_t {
  kScriptHalt = 0,
  kScriptRemoveObject = 1,
  kScriptFlaggedFrame = 2,
  kScriptFrame = 3,
  kScriptSetValue = 4,
  kScriptEvent = 5,
  kScriptEventB = 6,
  kScriptSetParameter = 7,
  kScriptJump = 8,
  kScriptLayerShift = 9,
  kScriptSetRegister = 10,
};

// Fields 129 to 132 and 152 to 155 name the four draw orders and the four
// draw-order offsets.
be<int32_t>& DrawOrderWord(ObjectRecord& o, uint32_t n) {
  return n == 0 ? o.draw_order : o.draw_order_overrides[n - 1];
}
be<int32_t>& DrawOrderOffsetWord(ObjectRecord& o, uint32_t n) {
  return n == 0 ? o.draw_order_offset : o.draw_order_offsets[n - 1];
}

void SetScriptParameter(GuestContext& c, ObjectRecord& o, uint32_t field, uint32_t operand) {
  if (field - kScriptTableField < kScriptParameterCount) {
    if (operand < kScriptParameterEntries) {
      DrawOrderWord(o, field - kScriptTableField) =
          static_cast<int32_t>(Word(c, sym::ScriptParameterTable, operand).get());
    }
  } else if (field - kScriptByteField < kScriptParameterCount) {
    DrawOrderOffsetWord(o, field - kScriptByteField) = static_cast<int8_t>(operand & 0xFF);
  }
}

}  // namespace

uint32_t ScriptInterpreter(GuestContext& c, gp<ObjectRecord> object) {
  ObjectRecord& o = *object;
  const uint32_t event_routine = o.script_step;
  if (event_routine == 0) return 1;
  if (o.script_running.get() == 0) return 1;

  uint32_t event = kScriptNoEvent;
  uint32_t event_operand = 0;

  o.script_countdown = SubWrap(o.script_countdown, 1);
  if (o.script_countdown.get() < 0) {
    for (uint32_t words = 0; words < kScriptWordsPerStep; ++words) {
      const uint32_t address = o.script.get() + 4 * o.script_position.get();
      if (address == 0) break;
      const uint32_t w = gp<be<uint32_t>>(address)->get();
      if (w == kScriptEnd) break;
      const uint32_t opcode = w >> 25;
      const uint32_t field = (w >> 16) & kScriptFrameMask;
      const uint32_t operand = w & 0xFFFF;
      if (opcode > kLastScriptCommand || opcode == kScriptHalt) break;

      if (opcode == kScriptRemoveObject) {
        c.Call(sym::EnlistObject, object);
        return 0;
      }
      if (opcode == kScriptFlaggedFrame || opcode == kScriptFrame) {
        o.script_words[1] = opcode == kScriptFlaggedFrame ? field + kScriptFrameFlag : field;
        o.script_countdown = static_cast<int32_t>(operand);
        if (operand == 0) o.script_running = 0;
        o.script_position = o.script_position.get() + 1;
        break;
      }
      switch (opcode) {
        case kScriptSetValue:
          o.script_words[0] = operand;
          o.script_words[1] = o.script_words[1].get() & kScriptFrameMask;
          break;
        case kScriptEvent:
        case kScriptEventB:
          event = operand != 0 ? kScriptEventWithOperand : kScriptEventWithoutOperand;
          event_operand = operand;
          break;
        case kScriptSetParameter:
          SetScriptParameter(c, o, field, operand);
          break;
        case kScriptJump:
          o.script_position = operand;
          continue;
        case kScriptLayerShift: {
          // The layer's x offset, taken from the block the object was made
          // in, moves the object with its layer: the block's word at
          // 220 + 4 x layer, which in the libraries whose game block has
          // its layer words 4 bytes lower lies 4 bytes lower too.
          const GameBlock block(o.game_block);
          const int32_t shift = block.layer_x_offset(static_cast<uint32_t>(o.scroll_layer.get()) - 1);
          o.x = AddWrap(AddWrap(o.x, shift), kScriptLayerLeftEdge);
          break;
        }
        case kScriptSetRegister:
          if ((field & 0xF) < ObjectRecord::kScriptRegisters) o.script_register(field & 0xF) = operand;
          event = kScriptRegisterWritten;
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
