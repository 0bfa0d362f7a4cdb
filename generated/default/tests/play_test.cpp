/*
 * Builds a small guest-memory world in which the module loader's own code can run without a real
 * module. The constructor lays out the objects a play reads, publishes them through the game's
 * global pointers, fills the loader classes' tables, and registers routines in place of neighbours
 * and system imports. A loader then asks the image imports for an entry, sends it numbered
 * commands, and the entry answers through the memory it is given. The routines look up the
 * fixture's answer members when they are called, so a test may change those members after
 * construction. What they see goes into shared members that the tests compare.
 */
#include "generated/default/tests/play_test.h"

#include <cstring>

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/graphics_device.h"

namespace orvane::main_image {
namespace {

// Per class 1 to 8: the name's length as the table gives it.
constexpr uint32_t kNameLengths[] = {13, 15, 13, 11, 13, 11, 14, 12};

struct ClassSymbols {
  DataSymbol vtable, prefix, name, suffix;
  CodeSymbol deleting_destructor;
};
// Row order is class 1 to 8 and must match kNameLengths, because both are indexed by cls - 1.
// Nothing checks the range, so class 0 or 9 would read outside the arrays.
const ClassSymbols kClasses[] = {
    {sym::ModuleLoader1_vtable, sym::ModuleLoader1_PathPrefix, sym::ModuleLoader1_Name, sym::ModuleLoader1_PathSuffix,
     sym::ModuleLoader1_DeletingDestructor},
    {sym::ModuleLoader2_vtable, sym::ModuleLoader2_PathPrefix, sym::ModuleLoader2_Name, sym::ModuleLoader2_PathSuffix,
     sym::ModuleLoader2_DeletingDestructor},
    {sym::ModuleLoader3_vtable, sym::ModuleLoader3_PathPrefix, sym::ModuleLoader3_Name, sym::ModuleLoader3_PathSuffix,
     sym::ModuleLoader3_DeletingDestructor},
    {sym::ModuleLoader4_vtable, sym::ModuleLoader4_PathPrefix, sym::ModuleLoader4_Name, sym::ModuleLoader4_PathSuffix,
     sym::ModuleLoader4_DeletingDestructor},
    {sym::ModuleLoader5_vtable, sym::ModuleLoader5_PathPrefix, sym::ModuleLoader5_Name, sym::ModuleLoader5_PathSuffix,
     sym::ModuleLoader5_DeletingDestructor},
    {sym::ModuleLoader6_vtable, sym::ModuleLoader6_PathPrefix, sym::ModuleLoader6_Name, sym::ModuleLoader6_PathSuffix,
     sym::ModuleLoader6_DeletingDestructor},
    {sym::ModuleLoader7_vtable, sym::ModuleLoader7_PathPrefix, sym::ModuleLoader7_Name, sym::ModuleLoader7_PathSuffix,
     sym::ModuleLoader7_DeletingDestructor},
    {sym::ModuleLoader8_vtable, sym::ModuleLoader8_PathPrefix, sym::ModuleLoader8_Name, sym::ModuleLoader8_PathSuffix,
     sym::ModuleLoader8_DeletingDestructor},
};

std::string Prefix(int cls) { return "p" + std::to_string(cls) + "/"; }
// One more character than the length: the loader must take exactly its length.
std::string Name(int cls) { return std::string(kNameLengths[cls - 1], char('a' + cls)) + "Z"; }
// Prefix and suffix both carry the class number and the name a class letter, so a path mixing the
// parts of two classes matches no expected path.
std::string Suffix(int cls) { return ".m" + std::to_string(cls); }

}  // namespace

PlayTest::PlayTest() {
  SeedTaskModel();

  // The user services and their pad events.
  hub_ = Alloc(128);
  const uint32_t console = Alloc(84);
  user_state_ = Alloc(44);
  pads_ = Alloc(sizeof(InputMapping));
  Poke<uint32_t>(hub_ + 76, console);
  Poke<uint32_t>(console + 76, user_state_);
  Poke<uint32_t>(console + 80, pads_);
  Poke<uint32_t>(Addr(sym::ServiceHubPointer), hub_);
  // Pad 2 is active while -1 means no pad is pressing. FindPadPressing below overwrites the second
  // field with the answer the test chose.
  Poke<int32_t>(pads_ + offsetof(InputMapping, active_pad), 2);
  Poke<int32_t>(pads_ + offsetof(InputMapping, pressing_pad), -1);

  // Save data: word i of index i is 0x100 + i.
  save_data_ = Alloc(16);
  save_block_ = Alloc(sizeof(SaveDataBlock));
  key_config_[0] = Alloc(16);
  key_config_[1] = Alloc(16);
  game_state_ = Alloc(sizeof(ScreenSettings));
  // The save object holds only pointers here: the block at +0 and the two key configurations at +4
  // and +8. A test changes the data through the members that keep these addresses.
  Poke<uint32_t>(save_data_, save_block_);
  Poke<uint32_t>(save_data_ + 4, key_config_[0]);
  Poke<uint32_t>(save_data_ + 8, key_config_[1]);
  Poke<uint32_t>(save_data_ + offsetof(SaveDataObject, screen_settings), game_state_);
  Poke<uint32_t>(Addr(sym::SaveDataPointer), save_data_);
  for (uint32_t i = 0; i < kModuleIndices; ++i) {
    Poke<uint32_t>(save_block_ + offsetof(SaveDataBlock, words) + 4 * i, 0x100 + i);
  }
  // Each byte differs from its neighbour, so a copy that starts at the wrong offset shows. The
  // first four bytes are B0 B1 B2 B3, which the big-endian guest reads as the word 0xB0B1B2B3.
  for (uint32_t i = 0; i < kStartBlockSize; ++i) Poke<uint8_t>(save_block_ + i, uint8_t(0xB0 + i));

  // The draw context's graphics object.
  const uint32_t dc = Alloc(160);
  graphics_ = Alloc(sizeof(GraphicsDevice));
  Poke<uint32_t>(dc + 152, graphics_);
  Poke<uint32_t>(Addr(sym::DrawContextPointer), dc);
  Poke<uint32_t>(graphics_ + 4, 0xD0);
  // The state setter doubles further down expect this word in r3, so drawing code has to fetch the
  // device from here.
  Poke<uint32_t>(graphics_ + 8, kDevice);
  Poke<uint32_t>(graphics_ + 152, 0xCAFE0001);
  Poke<uint32_t>(graphics_ + 500, 0x500A);
  Poke<uint32_t>(graphics_ + 504, 0x504B);

  // The front-end root and its stage overlay.
  const uint32_t root = Alloc(500);
  overlay_ = Alloc(120);
  // The game's own constructor sets up the overlay as a task group before the root makes it
  // reachable.
  Call(sym::TaskGroup_TaskGroup, overlay_);
  Poke<uint32_t>(root + 496, overlay_);
  Poke<uint32_t>(Addr(sym::FrontEndRootPointer), root);
  sound_ = Alloc(108);
  Poke<uint32_t>(sound_, 0xE0);
  Poke<uint32_t>(Addr(sym::SoundSystemPointer), sound_);

  // The texts of the eight classes' paths and the module texts.
  auto text = [this](DataSymbol symbol, const std::string& s) {
    // Writes exactly the characters of s and adds no terminator. Callers that need a C string
    // append the '\0' themselves.
    for (size_t i = 0; i < s.size(); ++i) Poke<uint8_t>(Addr(symbol) + uint32_t(i), uint8_t(s[i]));
  };
  for (int cls = 1; cls <= 8; ++cls) {
    text(kClasses[cls - 1].prefix, Prefix(cls) + '\0');
    // Left unterminated, unlike the prefix and suffix. For class 1 the bytes are thirteen 'b' and
    // a 'Z', so reading one character too many puts the 'Z' into the path.
    text(kClasses[cls - 1].name, Name(cls));
    text(kClasses[cls - 1].suffix, Suffix(cls) + '\0');
  }
  text(sym::ModuleLoader_ModuleText, std::string("mt") + '\0');
  text(sym::ModuleLoader_PairedModuleText, std::string("pm") + '\0');
  // Both values are exact in binary floating point, so tests can compare them for equality.
  Poke<float>(Addr(sym::ModuleLoader_FirstFloat), 1.5f);
  Poke<float>(Addr(sym::ModuleLoader_SecondFloat), -2.25f);

  // The image exports.
  FakeImport("XexLoadImage", [this](PPCContext& ctx, uint8_t* b) {
    // r3 is a guest address and b the base of guest memory, so their sum is a host pointer to the
    // path. The text is copied up to its terminator, so later changes to the guest buffer do not
    // alter the record.
    paths_.push_back(reinterpret_cast<const char*>(b + uint32_t(ctx.r3)));
    EXPECT_EQ(uint32_t(ctx.r4), 9u);
    EXPECT_EQ(uint32_t(ctx.r5), 0u);
    // On failure the handle word stays untouched, and only the returned status tells the caller
    // that there is no image.
    if (image_present_) Poke<uint32_t>(uint32_t(ctx.r6), kModuleImageHandle);
    ctx.r3 = image_present_ ? 0 : 0xC000000F;
  });
  FakeImport("XexGetProcedureAddress", [this](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(uint32_t(ctx.r3), kModuleImageHandle);
    EXPECT_EQ(uint32_t(ctx.r4), 1u);
    // Unlike the image load, a failed lookup does write its result word, as 0, besides returning a
    // failure status.
    Poke<uint32_t>(uint32_t(ctx.r5), entry_present_ ? entry_ : 0);
    ctx.r3 = entry_present_ ? 0 : 0xC0000225;
  });
  FakeImport("XexUnloadImage", [this](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(uint32_t(ctx.r3), kModuleImageHandle);
    // Shares the log with the entry's commands, so a test can check that the unload comes after
    // the last command.
    log_.push_back("unload");
    ctx.r3 = 0;
  });

  // The module's entry.
  status_ = Alloc(8);
  module_words_ = Alloc(8);
  entry_ = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    const auto command = uint32_t(ctx.r3);
    const auto argument = uint32_t(ctx.r4);
    std::string line = std::to_string(command);
    // These commands are logged with the signed word their argument points to, so command 10 on a
    // word of -1 gives "10(-1)". Their argument must therefore be a readable address, as no null
    // check is made.
    if (command == 10 || command == 11 || command == 16 || command == 19) {
      line += "(" + std::to_string(Peek<int32_t>(argument)) + ")";
    }
    log_.push_back(line);
    // Values up to 0x10000 are taken as plain numbers or null and are not followed. The copy
    // happens before the switch, so it shows what the caller passed and not what a command writes
    // back. Each later command with a block overwrites it, while one without leaves the old words.
    if (argument > 0x10000) {
      for (uint32_t i = 0; i < 5; ++i) argument_words_[i] = Peek<uint32_t>(argument + 4 * i);
    }
    // Every command answers 0 unless its case sets r3 again, which only command 19 does.
    ctx.r3 = 0;
    switch (command) {
      case 1:
        for (uint32_t i = 0; i < 8; ++i) start_block_[i] = Peek<uint32_t>(argument + 4 * i);
        // The third word of the start block is itself a pointer. It is followed during the call,
        // while the caller's data is sure to be in place.
        capabilities_seen_ = Peek<uint32_t>(start_block_[2]);
        break;
      case 6: Poke<uint32_t>(argument, module_words_); break;
      case 7: Poke<uint32_t>(argument, module_words_ + 4); break;
      // The argument may be null here, in which case the command is only logged.
      case 8:
        if (argument) Poke<uint32_t>(argument, status_);
        break;
      case 9:
        for (uint32_t i = 0; i < 8; ++i) callbacks_[i] = Peek<uint32_t>(argument + 4 * i);
        break;
      // The second word of the block is the address of a result word, so the 1 is written through
      // that pointer and not into the block.
      case 17: Poke<uint32_t>(Peek<uint32_t>(argument + 4), 1); break;
      case 19: ctx.r3 = uint32_t(select_answer_); break;
      default: break;
    }
  });

  // The loader classes' tables: the loader's own routines, and recording
  // slots where another routine of the game answers (the update, which
  // runs the state routine, is the state-machine tasks' one).
  run_state_ = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    const auto object = uint32_t(ctx.r3);
    // A task whose state routine is null is left alone, so its update does nothing.
    if (const uint32_t routine = Peek<uint32_t>(object + 72)) {
      GuestContext c = Guest();
      c.Call(routine, object);
    }
  });
  // Every slot gets a recorder at its own index, though the tables below use only some. A test
  // finds the routine of slot 9 as recorder_[9] without a second mapping.
  for (uint32_t slot = 0; slot < kLoaderSlots; ++slot) recorder_[slot] = NewRoutine();
  auto own = [this](CodeSymbol symbol) { return Addr(symbol); };
  for (int cls = 1; cls <= 8; ++cls) {
    // The position in this list is the slot number, so an entry added or dropped shifts all that
    // follow. The classes differ only in slot 0, their deleting destructor.
    const uint32_t slots[kLoaderSlots] = {
        own(kClasses[cls - 1].deleting_destructor), run_state_, own(sym::ModuleLoader_Draw), recorder_[3],
        own(sym::ModuleLoader_GetCharacterIndex), own(sym::ModuleLoader_SetPause), own(sym::ModuleLoader_EndPlay),
        own(sym::ModuleLoader_SendCommand10), own(sym::ModuleLoader_SendCommand15Value), recorder_[9],
        own(sym::ModuleLoader_SendCommand17), own(sym::ModuleLoader_SendCommand18), recorder_[12], recorder_[13],
        own(sym::ModuleLoader_IsSubPhaseFour), recorder_[15], recorder_[16], own(sym::ModuleLoader_IsSubPhaseOne),
        recorder_[18], recorder_[19], own(sym::ModuleLoader_SendCommand11), own(sym::ModuleLoader_GetModuleAddress),
        own(sym::ModuleLoader_FirstSlot), own(sym::ModuleLoader_SecondSlot), own(sym::ModuleLoader_GetPairWord),
        recorder_[25], recorder_[26], own(sym::ModuleLoader_RemapButtons), own(sym::ModuleLoader_Start),
        own(sym::ModuleLoader_Step)};
    for (uint32_t slot = 0; slot < kLoaderSlots; ++slot) Poke<uint32_t>(ClassTable(cls) + 4 * slot, slots[slot]);
  }
  SeedTable(sym::ModuleStage_vtable, {Addr(sym::ModuleStage_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                      Addr(sym::TaskGroup_Draw), run_state_});
  SeedTable(sym::CameraList_vtable, {FreeingDestructor(), NewRoutine(), NewRoutine()});
  SeedTable(sym::TransformList_vtable, {FreeingDestructor(), NewRoutine(), NewRoutine()});

  // The frame: owns the loader, updates it and lets it draw into its surface.
  const uint32_t frame_table = Alloc(12);
  Poke<uint32_t>(frame_table, NewRoutine([this](PPCContext& ctx, uint8_t*) {
    const auto frame = uint32_t(ctx.r3);
    const auto flags = uint32_t(ctx.r4);
    // The frame deletes its loader, and this must come before the frame's own memory is released
    // because the pointer is read from it. A test that deletes the frame must not delete the
    // loader as well.
    if (const uint32_t loader = Peek<uint32_t>(frame + 16)) Delete(loader);
    GuestContext c = Guest();
    if (flags & kDeleteObject) c.Call(sym::operator_delete, frame);
  }));
  Poke<uint32_t>(frame_table + 4, NewRoutine([this](PPCContext& ctx, uint8_t*) {
    const uint32_t loader = Peek<uint32_t>(uint32_t(ctx.r3) + 16);
    // The state is checked once, before the update. A loader that finishes during its update is
    // still drawn in that same pass.
    if (Peek<int32_t>(loader + 8) != kTaskRunning) return;
    CallSlot(loader, kTaskSlotUpdate);
    CallSlot(loader, kTaskSlotDraw, uint32_t{0});
  }));
  Poke<uint32_t>(frame_table + 8, NewRoutine());
  // Replaces the frame's constructor: r3 is the frame's memory and r4 the loader it takes over.
  // The loader goes to +16, where the destructor and update above look for it.
  RegisterRoutine(ThisImage(), sym::ModuleFrame_ModuleFrame, [this, frame_table](PPCContext& ctx, uint8_t*) {
    const auto frame = uint32_t(ctx.r3);
    const uint32_t surface = Alloc(20);
    Poke<uint32_t>(surface + 8, kFrameTexture);
    Poke<uint32_t>(surface + 12, kFrameSurface);
    Poke<uint32_t>(frame, frame_table);
    Poke<uint32_t>(frame + 16, uint32_t(ctx.r4));
    Poke<uint32_t>(frame + 92, surface);
  });

  // A task that leaves its list on its first update.
  const uint32_t finishing = Alloc(12);
  Poke<uint32_t>(finishing, FreeingDestructor());
  Poke<uint32_t>(finishing + 4, NewRoutine([this](PPCContext& ctx, uint8_t*) {
    Poke<int32_t>(uint32_t(ctx.r3) + 8, kTaskFinished);
  }));
  Poke<uint32_t>(finishing + 8, NewRoutine());
  auto task_double = [this, finishing](CodeSymbol symbol, std::string name) {
    // The table address and name are captured by value because the routine runs after this
    // constructor has returned. Only the object's first word is written, so its other fields keep
    // what the memory held.
    RegisterRoutine(ThisImage(), symbol, [this, finishing, name](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(uint32_t(ctx.r3), finishing);
      log_.push_back(name);
    });
  };
  task_double(sym::PauseScreen_PauseScreen, "pause screen");
  task_double(sym::PlayEndScreen_PlayEndScreen, "end screen");
  task_double(sym::PlaySavePanel_PlaySavePanel, "save panel");
  task_double(sym::ChoiceTask_ChoiceTask, "choice task");
  task_double(sym::StepValueWidget_StepValueWidget, "panel");
  // Needs its own double since it also sets a byte at +12 and records the flags from r5. It shares
  // the finishing table, so a quad too ends on its first update.
  RegisterRoutine(ThisImage(), sym::FrameQuad_FrameQuad, [this, finishing](PPCContext& ctx, uint8_t*) {
    Poke<uint32_t>(uint32_t(ctx.r3), finishing);
    Poke<uint8_t>(uint32_t(ctx.r3) + 12, 1);
    quad_flags_.push_back(uint32_t(ctx.r5));
    log_.push_back("quad");
  });
  RegisterRoutine(ThisImage(), sym::StepValueWidget_Show, [this](PPCContext& ctx, uint8_t*) {
    log_.push_back("panel show " + std::to_string(uint32_t(ctx.r4)));
  });
  RegisterRoutine(ThisImage(), sym::StepValueWidget_HandleInput,
                  [this](PPCContext& ctx, uint8_t*) { ctx.r3 = panel_changed_; });
  RegisterRoutine(ThisImage(), sym::PresenceContext_Set,
                  [this](PPCContext& ctx, uint8_t*) { presence_.push_back(uint32_t(ctx.r4)); });
  RegisterRoutine(ThisImage(), sym::SpriteBatchDraw, [this](PPCContext&, uint8_t*) { log_.push_back("batch"); });
  // The mask keeps the pad number inside the four entries, so pad 5 would read entry 1.
  RegisterRoutine(ThisImage(), sym::ReadControllerButtons,
                  [this](PPCContext& ctx, uint8_t*) { ctx.r3 = buttons_[uint32_t(ctx.r4) & 3]; });
  // The answer is stored in the input mapping and not returned in r3, so callers have to read the
  // field after the call.
  RegisterRoutine(ThisImage(), sym::FindPadPressing, [this](PPCContext& ctx, uint8_t*) {
    Poke<int32_t>(uint32_t(ctx.r3) + offsetof(InputMapping, pressing_pad), pad_found_);
  });
  RegisterRoutine(ThisImage(), sym::StageOverlay_SetShown, [this](PPCContext& ctx, uint8_t*) {
    Poke<uint8_t>(uint32_t(ctx.r3) + offsetof(StageOverlay, shown), uint8_t(ctx.r4));
  });
  const std::pair<CodeSymbol, const char*> setters[] = {
      {sym::D3DDevice_SetVertexDeclaration, "declaration"},
      {sym::D3DDevice_SetVertexShader, "vertex shader"},
      {sym::D3DDevice_SetPixelShader, "pixel shader"},
      {sym::D3DDevice_SetRenderState_ZEnable, "z enable"},
      {sym::D3DDevice_SetRenderState_AlphaRef, "alpha ref"},
      {sym::D3DDevice_SetRenderState_AlphaTestEnable, "alpha test"},
      {sym::D3DDevice_SetRenderState_AlphaFunc, "alpha func"},
      {sym::D3DDevice_SetRenderState_SrcBlend, "source blend"},
      {sym::D3DDevice_SetRenderState_DestBlend, "destination blend"},
      {sym::D3DDevice_SetRenderState_AlphaBlendEnable, "alpha blend"},
      {sym::D3DDevice_SetRenderState_ViewportEnable, "viewport enable"},
  };
  for (const auto& [symbol, name] : setters) {
    // Each call becomes one line such as "z enable 1", in call order. The name is copied into a
    // std::string, which the joining with + needs and which stays valid after the loop.
    RegisterRoutine(ThisImage(), symbol, [this, name = std::string(name)](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), kDevice);
      draw_states_.push_back(name + " " + std::to_string(uint32_t(ctx.r4)));
    });
  }
}

uint32_t PlayTest::NewLoader(int32_t index) {
  GuestContext c = Guest();
  return NewModuleLoader(c, index).address();
}

// No constructor runs on this record: only the two controllers and the step value are set, giving
// one player on controller 0 and none as the second. A test that needs other fields has to write
// them itself.
uint32_t PlayTest::ProbeLoader() {
  const uint32_t loader = NewProbe(int(kLoaderSlots), kModuleLoaderSize);
  OnSlot(loader, int(kLoaderSlotPollRestart), [this](PPCContext& ctx, uint8_t*) { ctx.r3 = poll_answer_; });
  Poke<int32_t>(loader + offsetof(ModuleLoaderWords, player_controllers), 0);
  Poke<int32_t>(loader + offsetof(ModuleLoaderWords, player_controllers) + 4, kNoController);
  Poke<int32_t>(loader + offsetof(ModuleLoaderWords, step_value), kDefaultStepValue);
  return loader;
}

std::vector<std::vector<uint32_t>> PlayTest::SlotArguments(uint32_t probe, int slot) const {
  std::vector<std::vector<uint32_t>> out;
  for (const auto& call : calls()) {
    if (call.slot != slot || uint32_t(call.r[0]) != probe) continue;
    // r[0] is the loader and the next three registers are its arguments. Three words are returned
    // whatever the slot takes, so those beyond its real arguments carry no meaning.
    out.push_back({uint32_t(call.r[1]), uint32_t(call.r[2]), uint32_t(call.r[3])});
  }
  return out;
}

// Cuts the extra 'Z' off the name. Class 4 has length 11 and letter 'e', which gives
// "p4/eeeeeeeeeee.m4".
std::string PlayTest::ExpectedPath(int cls) const {
  return Prefix(cls) + Name(cls).substr(0, kNameLengths[cls - 1]) + Suffix(cls);
}

uint32_t PlayTest::ClassTable(int cls) const { return ThisImage().Address(kClasses[cls - 1].vtable); }

size_t PlayTest::CallCount(uint32_t address) const {
  size_t n = 0;
  // The comparison adds 1 or 0, so calls are counted for the routine's address whichever object
  // they were made on.
  for (const auto& call : calls()) n += call.address == address;
  return n;
}

}  // namespace orvane::main_image
