// One frame of command-script steps over 128 scripted objects, as the
// frame step runs them, against the same steps written as plain host code
// over host structures. Every object runs the same looping script from its
// own place in it: values, events, parameters, registers and frames that
// hold for a step or two, so that a frame mixes counting down with
// interpreting; the animation-event routine does nothing on both sides.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>

#include "generated/module/bench/first_build.h"
#include "generated/module/objects/object_table.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::module {
namespace {

// Times the stepping of 128 objects through one looping command script, once by calling the guest
// interpreter for each object record and once with HostScriptStep over HostScripted structures. Op
// packs the script's words; the guest side stores them big-endian in guest memory, while the host
// side reads kScript in place. Both constructors stagger the starting places in the same way. A
// Run steps each object once and adds the returned values to kept_, which the benchmark loops
// consume. Nothing is reset between runs, so the objects move on through the script from frame to
// frame.
constexpr uint32_t Op(uint32_t opcode, uint32_t field, uint32_t operand) {
  return opcode << 25 | field << 16 | operand;
}
// One pass takes five steps. The hold Op(2, 10, 1) shows its frame for the step that reads it and
// one more, Op(3, 11, 2) for that step and two more, and the final Op(8, 0, 0) jumps back to word
// 0 within the step that reads it.
constexpr uint32_t kScript[] = {
    Op(4, 0, 0x0123), Op(5, 0, 1),  Op(7, 152, 3), Op(10, 2, 7), Op(2, 10, 1),
    Op(4, 0, 0x0456), Op(6, 0, 0),  Op(7, 130, 2), Op(3, 11, 2), Op(8, 0, 0),
};
constexpr uint32_t kScriptLength = static_cast<uint32_t>(std::size(kScript));

void Empty(PPCContext&, uint8_t*) {}

// --- the guest frame -------------------------------------------------------

class GuestScripts {
 public:
  GuestScripts() {
    GuestContext c = Context();
    // The image's code base is used as the address of the empty routine, so the records can hold a
    // guest address that leads to host code.
    const uint32_t event_routine = ImageInfo().code_base;
    space_.code().RegisterFunction(event_routine, &Empty);
    const uint32_t script = space_.Alloc(sizeof(kScript));
    for (uint32_t i = 0; i < kScriptLength; ++i) *gp<be<uint32_t>>(script + 4 * i) = kScript[i];
    for (uint32_t i = 0; i < kObjectCount; ++i) {
      const gp<ObjectRecord> object(c.Address(sym::ObjectTable) + i * kObjectRecordSize);
      object->active = 1;
      object->script = script;
      // With ten words and 128 objects, places 0 to 7 get 13 objects each and places 8 and 9 get
      // 12.
      object->script_position = i % kScriptLength;
      object->script_running = 1;
      object->script_step = event_routine;
    }
  }

  void Run() {
    GuestContext c = Context();
    for (uint32_t i = 0; i < kObjectCount; ++i) {
      kept_ += c.Call<uint32_t>(sym::ScriptInterpreter, c.Address(sym::ObjectTable) + i * kObjectRecordSize);
    }
  }
  uint32_t kept() const { return kept_; }

 private:
  GuestContext Context() { return space_.Context(); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t kept_ = 0;
};

// --- the same frame in host code ------------------------------------------

struct HostScripted;
using EventRoutine = void (*)(uint32_t event, uint32_t value, uint32_t frame, uint32_t operand,
                              HostScripted& object);

struct HostScripted {
  const uint32_t* script = nullptr;
  uint32_t index = 0;
  int32_t countdown = 0;
  uint32_t running = 0;
  EventRoutine event_routine = nullptr;
  uint32_t value = 0;
  uint32_t frame = 0;
  int32_t draw_orders[4] = {};
  int32_t draw_order_offsets[4] = {};
  uint32_t registers[8] = {};
  int32_t x = 0;
  uint32_t removed = 0;
};

void HostEmptyEvent(uint32_t, uint32_t, uint32_t, uint32_t, HostScripted&) {}

// Returns 0 only when opcode 1 removes the object, and then without calling the event routine. A
// running object calls it on counting steps too, with event 0. When one step reads several events
// the last one wins: words 1 and 3 of kScript set events 4 and 3, and event 3 with operand 7 is
// delivered.
uint32_t HostScriptStep(HostScripted& o, const int32_t* parameters) {
  if (!o.event_routine || !o.running) return 1;
  uint32_t event = 0, event_operand = 0;
  if (--o.countdown < 0) {
    // The bound ends a step whose script jumps in circles without ever reaching a hold.
    for (uint32_t words = 0; words < 65536; ++words) {
      if (!o.script) break;
      const uint32_t w = o.script[o.index];
      if (w == 0xFFFFFFFF) break;
      const uint32_t opcode = w >> 25, field = (w >> 16) & 0x1FF, operand = w & 0xFFFF;
      if (opcode > 10 || opcode == 0) break;
      if (opcode == 1) {
        o.removed = 1;
        return 0;
      }
      if (opcode == 2 || opcode == 3) {
        o.frame = opcode == 2 ? field + 0x200 : field;
        o.countdown = static_cast<int32_t>(operand);
        // A hold of zero stops the object after this step; later calls return 1 at the top.
        if (operand == 0) o.running = 0;
        ++o.index;
        break;
      }
      switch (opcode) {
        case 4:
          o.value = operand;
          o.frame &= 0x1FF;
          break;
        case 5:
        case 6:
          event = operand ? 4 : 5;
          event_operand = operand;
          break;
        case 7:
          // The subtraction is unsigned, so a field below 129 wraps to a huge number and one
          // comparison covers 129 to 132. Field 130 with operand 2 stores parameters[2], which is
          // 3, in draw_orders[1].
          if (field - 129 < 4) {
            if (operand < 9) o.draw_orders[field - 129] = parameters[operand];
          } else if (field - 152 < 4) {
            o.draw_order_offsets[field - 152] = static_cast<int8_t>(operand & 0xFF);
          }
          break;
        case 8:
          o.index = operand;
          // Skips the ++o.index below, which would otherwise step past the jump's target.
          continue;
        case 9:
          o.x += 0x280000;
          break;
        case 10:
          if ((field & 0xF) < 8) o.registers[field & 0xF] = operand;
          event = 3;
          event_operand = operand;
          break;
        default:
          break;
      }
      ++o.index;
    }
  }
  o.event_routine(event, o.value, o.frame, event_operand, o);
  return 1;
}

class HostScripts {
 public:
  HostScripts() {
    for (uint32_t i = 0; i < kObjectCount; ++i) {
      objects_[i].script = kScript;
      objects_[i].index = i % kScriptLength;
      objects_[i].running = 1;
      objects_[i].event_routine = &HostEmptyEvent;
    }
  }
  void Run() {
    for (HostScripted& object : objects_) kept_ += HostScriptStep(object, parameters_);
  }
  uint32_t kept() const { return kept_; }

 private:
  HostScripted objects_[kObjectCount];
  int32_t parameters_[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  uint32_t kept_ = 0;
};

void BM_GuestScriptFrame(benchmark::State& state) {
  // Static, so the set-up is done once even though the library may call this function several
  // times while it settles on an iteration count.
  static GuestScripts scripts;
  for (auto _ : state) {
    scripts.Run();
    benchmark::DoNotOptimize(scripts.kept());
  }
  state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_GuestScriptFrame);

void BM_HostScriptFrame(benchmark::State& state) {
  static HostScripts scripts;
  for (auto _ : state) {
    scripts.Run();
    benchmark::DoNotOptimize(scripts.kept());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_HostScriptFrame);
ORVANE_BENCH_RATIO("one frame of command-script steps over 128 objects, guest code against host code",
                   "BM_GuestScriptFrame", "BM_HostScriptFrame", 3.0);

}  // namespace
}  // namespace orvane::module
