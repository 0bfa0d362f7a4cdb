#pragma once
// Fixture of the large composite's attack cycles: the owner of the phase
// cycles' fixture placed at (100.0, 200.0) with player offset 8.0, a mover
// that arrives a set number of main-task runs after each move is set up,
// side parts that report ready on the frame after they are placed, and a
// snapshot of the parts at every 30-pool start.

#include <deque>
#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {

inline constexpr int32_t kFx = 0x10000;

class AttackCycleTest : public PhaseCycleTest {
 protected:
  // Where the parts and aim records stood when a 30-pool task started.
  struct PartShot {
    int frame;
    uint32_t routine;
    int32_t left_x, left_y, right_x, right_y, left_aim, right_aim, left_mode, right_mode;
  };

  explicit AttackCycleTest(const BuildDescriptor& build = kSelaRuzareraBuild) : PhaseCycleTest(build) {
    build_ = &build;
    game_ = Alloc(512);
    SetWord(sym::GameBlockPointer, game_);
    SetWord(sym::RandomSeed, 0x1357);
    Poke<int32_t>(work_ + 8, 100 * kFx);
    Poke<int32_t>(work_ + 12, 200 * kFx);
    Poke<uint32_t>(work_ + 36, manager_);
    Poke<int32_t>(work_ + 44, 1);
    Poke<int32_t>(game_ + build.layer_x_offsets + 4, 8 * kFx);
    RegisterRoutine(ThisImage(), sym::MainTaskWander);
    RegisterRoutine(ThisImage(), sym::StartMainTaskMoveTo, [this](PPCContext&, uint8_t*) {
      if (--travel_left_ <= 0) Manager()->main.routine = Addr(sym::MainTaskWander);
    });
    RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, [this](PPCContext& ctx, uint8_t*) {
      moves_.push_back({frame_, static_cast<uint32_t>(ctx.r4), Block(static_cast<uint32_t>(ctx.r5), 4)});
      moves_.back().words.push_back(static_cast<uint32_t>(Peek<int32_t>(work_ + 28)));  // the speed word
      travel_left_ = travel_;
      Manager()->main.routine = Addr(travel_ == 0 ? sym::MainTaskWander : sym::StartMainTaskMoveTo);
    });
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = draws_.empty() ? 0 : draws_.front();
      if (!draws_.empty()) draws_.pop_front();
    });
    RegisterRoutine(ThisImage(), sym::HasRunningTask20, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = running_.count(static_cast<uint32_t>(ctx.r4)) ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::StartTask20, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = Record(ctx); });
    RegisterRoutine(ThisImage(), sym::StartTask30, [this](PPCContext& ctx, uint8_t*) {
      shots_.push_back({frame_, static_cast<uint32_t>(ctx.r4), Peek<int32_t>(work_ + 128), Peek<int32_t>(work_ + 132),
                        Peek<int32_t>(work_ + 932), Peek<int32_t>(work_ + 936), Peek<int32_t>(work_ + 33072),
                        Peek<int32_t>(work_ + 33160), Peek<int32_t>(work_ + 120), Peek<int32_t>(work_ + 924)});
      ctx.r3 = Record(ctx);
    });
    RegisterRoutine(ThisImage(), sym::MarkTask30, [this](PPCContext& ctx, uint8_t*) {
      signals_.push_back({frame_, static_cast<uint32_t>(ctx.r4), {}});
      ctx.r3 = 0;
    });
  }

  // One frame; the parts placed on the frame before are ready now.
  void Frame() {
    if (parts_ready_) {
      for (uint32_t part : {76u, 880u}) {
        Poke<int32_t>(work_ + part, 1);
        Poke<int32_t>(work_ + part + 48, 4);
      }
    }
    PhaseCycleTest::Frame();
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until `done` holds, at most `limit`: the frame it held on, or -1.
  template <typename Done>
  int RunUntil(Done done, int limit = 5000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return frame_;
      Frame();
    }
    return -1;
  }
  // Starts `starter` in the 5-pool with parameter word 0 = `word`.
  uint32_t StartAttack(CodeSymbol starter, int32_t word) {
    const uint32_t params = Alloc(80);
    Poke<int32_t>(params, word);
    return Call<uint32_t>(sym::StartTask5, manager_, Addr(starter), params);
  }
  // The frame on which the 5-pool is empty again.
  int EndFrame(int limit = 3000) {
    return RunUntil([&] { return Pool5Routines().empty(); }, limit);
  }
  std::vector<int> FramesOf(CodeSymbol routine) const {
    std::vector<int> out;
    for (const Started& s : TasksOf(routine)) out.push_back(s.frame);
    return out;
  }
  std::vector<std::vector<uint32_t>> WordsOf(CodeSymbol routine) const {
    std::vector<std::vector<uint32_t>> out;
    for (const Started& s : TasksOf(routine)) out.push_back(s.words);
    return out;
  }
  std::vector<PartShot> ShotsOf(CodeSymbol routine) {
    std::vector<PartShot> out;
    for (const PartShot& s : shots_) {
      if (s.routine == Addr(routine)) out.push_back(s);
    }
    return out;
  }
  std::vector<int> MoveFrames() const {
    std::vector<int> out;
    for (const Started& m : moves_) out.push_back(m.frame);
    return out;
  }
  // The moves' (speed index, x, y, speed word).
  std::vector<std::vector<uint32_t>> MoveWords() const {
    std::vector<std::vector<uint32_t>> out;
    for (const Started& m : moves_) out.push_back({m.words[0], m.words[1], m.words[2], m.words[4]});
    return out;
  }
  // The offset of the owner word that moves 4 bytes on in the first
  // character's normal-style library.
  uint32_t Late(uint32_t offset) const { return offset + build().composite_late_shift; }
  const BuildDescriptor& build() const { return *build_; }

  static constexpr int32_t kPartX = 108 * kFx;  // owner x plus the player offset
  static constexpr int32_t kPartY = 200 * kFx;

  uint32_t game_ = 0;
  int travel_ = 0, travel_left_ = 0;
  bool parts_ready_ = true;
  std::deque<uint32_t> draws_;
  std::vector<PartShot> shots_;
  std::vector<Started> signals_;

 private:
  uint32_t Record(PPCContext& ctx) {
    const uint32_t handle = full_ ? 0 : next_handle_++;
    tasks_.push_back({frame_, static_cast<uint32_t>(ctx.r4), Block(static_cast<uint32_t>(ctx.r5), 4), handle});
    return handle;
  }

 protected:
  bool full_ = false;
  const BuildDescriptor* build_ = &kSelaRuzareraBuild;
};

}  // namespace orvane::module
