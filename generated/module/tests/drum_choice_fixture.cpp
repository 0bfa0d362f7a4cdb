/*
 * Sets up the memory the drum choice screen runs in and records what the screen does there. The
 * constructor allocates the blocks and replaces the drawing, random, sound and callback routines
 * with doubles. Frame empties the logs and runs the screen's frame routine once, so the logs then
 * describe that frame alone. The drawing doubles return an entry in emulated memory, which the
 * caller can change and a test can read back.
 */
#include "generated/module/tests/drum_choice_fixture.h"

#include <cmath>


namespace orvane::module {

DrumChoiceTest::DrumChoiceTest(const BuildDescriptor& build) : ModuleTest(build) {
  const ListedNodes nodes = ListEventNodes(kKey, 4);
  node_ = nodes.node;
  other_node_ = nodes.other;
  game_ = Alloc(4096);
  pool_ = Alloc(52 * 4096);
  display_list_ = Alloc(256);
  SetWord(sym::DisplayListStart, display_list_);
  SetWord(sym::DisplayListWrite, display_list_);
  for (uint32_t a = 0; a < 512; ++a) {
    const double angle = 2.0 * 3.14159265358979323846 * a / 512.0;
    // Angle 128 gives 65536, and angle 384 gives -65536, stored as 0xFFFF0000.
    SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(65536.0 * std::sin(angle)))), a);
  }
  // The slot comes from both logs' sizes before the push, so drawn and prepared sprites share no
  // entry until 4096 are logged; the third sits at pool_ + 104. Header and colour are reset
  // because cleared logs make slots repeat.
  const auto entry_for = [this](std::vector<Drawn>& log, PPCContext& ctx, uint32_t layer) {
    const uint32_t entry = pool_ + 52 * static_cast<uint32_t>((drawn_.size() + prepared_.size()) % 4096);
    Poke<uint32_t>(entry, 0x11000000);
    Poke<uint32_t>(entry + 48, 0x808080);
    log.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                   layer, entry});
    ctx.r3 = entry;
  };
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this, entry_for](PPCContext& ctx, uint8_t*) {
    entry_for(drawn_, ctx, static_cast<uint32_t>(ctx.r6));
  });
  RegisterRoutine(ThisImage(), sym::DrawSpriteByIdB, [this, entry_for](PPCContext& ctx, uint8_t*) {
    entry_for(prepared_, ctx, 0);
  });
  // Copies the fields at the call, so an entry emitted twice with changes between logs both
  // states.
  RegisterRoutine(ThisImage(), sym::EmitSpriteCommandSplit, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t e = static_cast<uint32_t>(ctx.r3);
    if (e == 0) return;
    emitted_.push_back({e, Peek<uint32_t>(e), Peek<int32_t>(e + 4), Peek<int32_t>(e + 8), Peek<uint32_t>(e + 48)});
  });
  // Scripted values come back whatever the bound asked for, then 0 once they run out.
  RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
    uint32_t value = 0;
    if (!random_values_.empty()) {
      value = random_values_.front();
      random_values_.pop_front();
    }
    ctx.r3 = value;
  });
  // The spark and the block sprite's page give no entry here.
  for (CodeSymbol symbol : {sym::StartEffectRecord, sym::BuildSpriteCommandForId}) {
    RegisterRoutine(ThisImage(), symbol, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  }
  for (CodeSymbol symbol : {sym::PushSoundCommand, sym::PushSoundCommandB, sym::EndFrameCallback,
                            sym::QueueDeferredCall}) {
    RegisterRoutine(ThisImage(), symbol);
  }
}

void DrumChoiceTest::SetPad(uint32_t p, uint32_t held, uint32_t pressed, uint32_t third) {
  const uint32_t pad = Addr(sym::PadStates) + 88 * p;
  Poke<uint32_t>(pad + 4, held);
  Poke<uint32_t>(pad + 8, pressed);
  Poke<uint32_t>(pad + 12, third);
}

void DrumChoiceTest::Frame() {
  drawn_.clear();
  prepared_.clear();
  emitted_.clear();
  ClearCalls();
  Call(sym::DrumChoiceFrame, kKey, game_);
}

// Returns 0 if already there; reaching the limit or the entry's end also stops it, so check the
// state afterwards.
int DrumChoiceTest::RunUntilState(int32_t state, int limit) {
  int frames = 0;
  while (Field(drum::kState) != state && frames < limit && !EndedSelf()) {
    Frame();
    ++frames;
  }
  return frames;
}

// Sees only the calls since the last clear, in practice the latest frame's.
bool DrumChoiceTest::EndedSelf() {
  for (const auto& call : CallsOf(sym::EndFrameCallback)) {
    if (call.r[0] == kKey) return true;
  }
  return false;
}

std::vector<uint32_t> DrumChoiceTest::DrawnIds() const {
  std::vector<uint32_t> ids;
  for (const Drawn& d : drawn_) ids.push_back(d.id);
  return ids;
}

}  // namespace orvane::module
