#pragma once
// Fixture of the barrage cycle's tests: the phase cycles' owner and task
// manager, with probe sub-tasks that live a set number of frames (or never,
// or are refused), a mover whose moves arrive after a set number of frames,
// a scripted random bit, and a probe that clears the unit's shift flag a
// set number of frames after the shift fire started.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {

class BarrageCycleTest : public PhaseCycleTest {
 protected:
  static constexpr int kNever = -1;
  // Work-area offsets of the unit.
  static constexpr uint32_t kShiftWord = 20, kShiftFlag = 24, kOwnManager = 36, kLevelTarget = 88;
  static constexpr uint32_t kCount2B = 864, kCount2A = 868, kSide = 9100, kBarrageDone = 9104;

  struct Sub {
    int pool;
    uint32_t manager;
  };

  explicit BarrageCycleTest(const BuildDescriptor& build = kSelaRuzareraBuild) : PhaseCycleTest(build) {
    game_block_ = Alloc(2048);
    SetWord(sym::GameBlockPointer, game_block_);
    SetPlayers(true);
    Poke<uint32_t>(work_ + kOwnManager, manager_);
    for (int pool : {20, 30}) {
      RegisterRoutine(ThisImage(), pool == 20 ? sym::StartTask20 : sym::StartTask30,
                      [this, pool](PPCContext& ctx, uint8_t*) {
                        const uint32_t routine = static_cast<uint32_t>(ctx.r4);
                        const uint32_t handle = refused_.count(routine) ? 0 : next_handle_++;
                        tasks_.push_back({frame_, routine, Block(static_cast<uint32_t>(ctx.r5), 4), handle});
                        subs_.push_back({pool, static_cast<uint32_t>(ctx.r3)});
                        const auto life = lifetimes_.find(routine);
                        if (handle != 0 && life != lifetimes_.end() && life->second != 0) {
                          running_.insert(handle);
                          if (life->second != kNever) ends_[handle] = frame_ + life->second;
                        }
                        if (routine == Addr(sym::CycleShiftFire2) || routine == Addr(sym::CycleShiftFire1) ||
                            routine == Addr(sym::CycleShiftFire0)) {
                          shift_fire_frame_ = frame_;
                        }
                        ctx.r3 = handle;
                      });
    }
    RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, [this](PPCContext& ctx, uint8_t*) {
      moves_.push_back({frame_, static_cast<uint32_t>(ctx.r4), Block(static_cast<uint32_t>(ctx.r5), 3)});
      Manager()->main.routine = static_cast<uint32_t>(ctx.r4);
      Manager()->main.initial = static_cast<uint32_t>(ctx.r4);
      move_frame_ = frame_;
    });
    RegisterRoutine(ThisImage(), sym::StartMainTaskMoveToC);
    RegisterRoutine(ThisImage(), sym::MainTaskHoverAtPoint);
    RegisterRoutine(ThisImage(), sym::MarkTask30);
    // The hand-overs run the module's own services, recorded.
    UseModuleRoutine(sym::StartTask5);
    UseModuleRoutine(sym::SetTaskRoutine5);
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = bit_; });
  }

  void SetPlayers(bool set) { gp<GameBlockFixed>(game_block_)->fire_anywhere = set ? 1 : 0; }
  int32_t WorkWord(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  void SetWorkWord(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }

  // One frame: probe tasks whose time is up end, the mover arrives, the
  // unit clears its shift flag, then the owner's tasks run.
  void Step() {
    for (auto it = ends_.begin(); it != ends_.end();) {
      if (it->second <= frame_) {
        running_.erase(it->first);
        it = ends_.erase(it);
      } else {
        ++it;
      }
    }
    if (arrive_after_ != kNever && move_frame_ >= 0 && frame_ - move_frame_ >= arrive_after_) {
      Manager()->main.initial = Addr(sym::MainTaskHoverAtPoint);
      move_frame_ = -1;
    }
    if (clear_flag_after_ != kNever && shift_fire_frame_ >= 0 && frame_ - shift_fire_frame_ >= clear_flag_after_) {
      SetWorkWord(kShiftFlag, 0);
      shift_fire_frame_ = -1;
    }
    Frame();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  template <typename Done>
  bool StepUntil(Done done, int limit = 5000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step();
    }
    return false;
  }

  // Starts `routine` as a 5-pool task with a block of `words` in its task
  // memory, as a set-up would have left it; its handle.
  uint32_t StartWithMemory(CodeSymbol routine, const std::vector<int32_t>& words) {
    const uint32_t handle = StartCycle(routine);
    const uint32_t memory = Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, uint32_t{64});
    for (size_t i = 0; i < words.size(); ++i) Poke<int32_t>(memory + 4 * static_cast<uint32_t>(i), words[i]);
    return handle;
  }
  // The task memory words of the running 5-pool task with `routine`.
  std::vector<int32_t> MemoryOf(CodeSymbol routine, uint32_t words) {
    std::vector<int32_t> out;
    const gp<be<int32_t>> m = BlockOf<be<int32_t>>(routine);
    if (!m) return out;
    for (uint32_t i = 0; i < words; ++i) out.push_back(m[i].get());
    return out;
  }
  // The routine of the last 5-pool start.
  uint32_t LastStarted5() const {
    const auto calls = CallsOf(sym::StartTask5);
    return calls.empty() ? 0 : static_cast<uint32_t>(calls.back().r[1]);
  }
  // Forgets what the last run recorded and ends its tasks.
  void Reset() {
    KillAll();
    tasks_.clear();
    subs_.clear();
    moves_.clear();
    ends_.clear();
    running_.clear();
    frame_ = 0;
    move_frame_ = -1;
    shift_fire_frame_ = -1;
  }
  // Ends every running 5-pool task, its memory freed.
  void KillAll() {
    for (const TaskRecord& record : Manager()->pool5) {
      if (record.state.get() != 0) Call(sym::KillTask5, manager_, uint32_t{record.handle.get()});
    }
  }
  bool Pool5Has(CodeSymbol routine) {
    for (uint32_t r : Pool5Routines()) {
      if (r == Addr(routine)) return true;
    }
    return false;
  }
  std::vector<int> FramesOf(CodeSymbol routine) const {
    std::vector<int> out;
    for (const Started& s : TasksOf(routine)) out.push_back(s.frame);
    return out;
  }
  std::vector<std::vector<uint32_t>> WordsOf(CodeSymbol routine, size_t n) const {
    std::vector<std::vector<uint32_t>> out;
    for (const Started& s : TasksOf(routine)) out.emplace_back(s.words.begin(), s.words.begin() + n);
    return out;
  }
  // The managers that the tasks with `routine` were started on.
  std::vector<uint32_t> ManagersOf(CodeSymbol routine) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < tasks_.size(); ++i) {
      if (tasks_[i].routine == Addr(routine)) out.push_back(subs_[i].manager);
    }
    return out;
  }

  uint32_t game_block_ = 0;
  uint32_t bit_ = 1;  // what RandomInt(1) gives
  std::map<uint32_t, int> lifetimes_;  // routine -> frames its probe tasks live (kNever: until killed)
  std::set<uint32_t> refused_;         // routines whose starts fail
  std::map<uint32_t, int> ends_;       // handle -> frame after which it has ended
  std::vector<Sub> subs_;              // beside tasks_
  int arrive_after_ = kNever, move_frame_ = -1;
  int clear_flag_after_ = kNever, shift_fire_frame_ = -1;
};

}  // namespace orvane::module
