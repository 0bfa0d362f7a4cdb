// The main image's side of the conversation with a running module: the
// start-up on the loader's first update, the command senders, the four
// routines the module calls back with the loader, and the draw step that
// lets the module draw its frame and puts the main image's drawing state
// back.
//
//   Start-up        CreateStepValueWidget, Start
//   Draw            Draw, RestoreDrawState, CopyFrameCounter
//   Senders         SendCommand10 .. SendCommand20, SetPause
//   State           EndPlay, the status tests, the player slots, RemapButtons
//   Callbacks       OnModuleHold, QueueModuleEvent, ReadPlayerInput, OnPlayerJoin

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/play/module_loader.h"
#include "generated/default/sound/sound_system.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kStepValueWidgetSize = 344;
constexpr int32_t kMaxStepValue = 8;
constexpr uint32_t kCapabilitiesSize = 304;
constexpr uint32_t kNoPadBit = 8;

struct StartBlock {
  be<uint32_t> device_word;
  be<uint32_t> device;
  be<uint32_t> capabilities;  // the copy on the start-up frame
  be<uint32_t> sound_engine;
  be<uint32_t> sound_lock;
  be<uint32_t> bank_records;
  be<uint32_t> set_module_value;
  be<uint32_t> sound_system;
};
XRT_CHECK_SIZE(StartBlock, 32);

struct CallbackPair {
  be<uint32_t> routine;
  be<uint32_t> loader;
};

struct StartParameters {
  uint8_t header[kStartBlockSize];
  be<uint32_t> selector;
};
XRT_CHECK_SIZE(StartParameters, 20);

struct RecordCheck {
  be<uint32_t> word;
  be<uint32_t> result;  // address of the result word
};

struct SaveEntryBlock {
  be<uint32_t> entry;  // 0: no entry to copy
  be<uint32_t> saved_word;
};

// The default selector of command 15: the module keeps its mode.
constexpr int32_t kKeepMode = -1;

// The buttons the key configuration can give a function, by code 1 to 8.
struct ButtonCode {
  uint32_t mask;
  uint32_t code;
};
constexpr ButtonCode kButtonCodes[] = {
    {0x0001, 1}, {0x0002, 2}, {0x0400, 3}, {0x0800, 4}, {0x0200, 5}, {0x0100, 6}, {0x4000, 7}, {0x8000, 8},
};
// Every bit except the eight of the code table passes unchanged.
constexpr uint32_t kUnmappedButtons = 0xFFFF30FC;
// The output bits of functions 0 to 3.
constexpr uint32_t kFunctionButtons[] = {0x0001, 0x0002, 0x0400, 0x0800};

// The command 10 value word and the request it leaves.
int32_t SendWord(GuestContext& c, LoaderRef loader, uint32_t command, uint32_t value) {
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  const gp<be<uint32_t>> word = frame.Alloc<be<uint32_t>>();
  *word = value;
  return SendModuleCommand(c, loader, command, word.address());
}

gp<ModuleStatus> StatusOf(LoaderRef loader) { return gp<ModuleStatus>(loader->status_address.get()); }

void CreateStepValueWidget(GuestContext& c, LoaderRef loader) {
  const gp<Task> panel = GuestNew<Task>(c, kStepValueWidgetSize);
  if (panel) c.Call(sym::StepValueWidget_StepValueWidget, panel);
  loader->panel = panel.address();
  if (panel) LinkAtTail(ParallelOf(TheStageOverlay(c).at<TaskGroup>()), panel);
  loader->state_routine = c.Address(sym::ModuleLoader_CallStep);
}

void StartModule(GuestContext& c, LoaderRef loader) {
  CreateStepValueWidget(c, loader);

  // Each block of the frame starts on 8 bytes.
  StackFrame frame(c.ctx, c.base, 2 * 8 + kCapabilitiesSize + sizeof(StartBlock) + 4 * sizeof(CallbackPair));
  const gp<be<uint32_t>> first = frame.Alloc<be<uint32_t>>();
  const gp<be<uint32_t>> second = frame.Alloc<be<uint32_t>>();
  SendModuleCommand(c, loader, kCommandFirstWord, first.address());
  SendModuleCommand(c, loader, kCommandSecondWord, second.address());
  // A module that named no word (none is loaded) gets nothing written.
  if (first->get()) *gp<be<uint32_t>>(first->get()) = loader->frame_words[0];
  if (second->get()) *gp<be<uint32_t>>(second->get()) = loader->frame_words[1];

  const gp<GraphicsDevice> graphics = TheDrawContext(c)->graphics_device.get();
  const gp<uint8_t> capabilities = frame.Alloc<uint8_t>(kCapabilitiesSize);
  std::memcpy(c.base + capabilities.address(), graphics->caps, kCapabilitiesSize);
  const gp<StartBlock> block = frame.Alloc<StartBlock>();
  block->device_word = graphics->attempted;
  block->device = graphics->device;
  block->capabilities = capabilities.address();
  block->sound_engine = GetSoundEngine(c);
  block->sound_lock = c.Address(sym::SoundLock);
  block->bank_records = GetSoundBankRecords(c);
  block->set_module_value = c.Address(sym::SoundSystem_SetTickCallback);
  block->sound_system = TheSoundSystem(c).address();
  // The module copies the capabilities during the next command, while this
  // frame still holds them.
  SendModuleCommand(c, loader, kCommandStartBlock, block.address());
  SendModuleCommand(c, loader, kCommandModuleText, loader->module_text);
  SendModuleCommand(c, loader, kCommandStatusAddress,
                    loader.address() + uint32_t(offsetof(ModuleLoaderWords, status_address)));

  const gp<CallbackPair> pairs = frame.Alloc<CallbackPair>(4);
  const CodeSymbol callbacks[] = {sym::ModuleLoader_OnModuleHold, sym::ModuleLoader_QueueModuleEvent,
                                  sym::ModuleLoader_ReadPlayerInput, sym::ModuleLoader_OnPlayerJoin};
  for (int i = 0; i < 4; ++i) {
    pairs[i].routine = c.Address(callbacks[i]);
    pairs[i].loader = loader.address();
  }
  SendModuleCommand(c, loader, kCommandCallbacks, pairs.address());

  c.CallVirtual(loader, kLoaderSlotAfterStart);
}

void RestoreDrawState(GuestContext& c, LoaderRef) {
  const gp<GraphicsDevice> graphics = TheDrawContext(c)->graphics_device.get();
  const uint32_t device = graphics->device;
  c.Call(sym::D3DDevice_SetVertexDeclaration, device, uint32_t{0});
  c.Call(sym::D3DDevice_SetVertexShader, device, graphics->vertex_shader[1].get());
  c.Call(sym::D3DDevice_SetPixelShader, device, graphics->pixel_shader[0].get());
  c.Call(sym::D3DDevice_SetRenderState_ZEnable, device, uint32_t{0});
  c.Call(sym::D3DDevice_SetRenderState_AlphaRef, device, uint32_t{0});
  c.Call(sym::D3DDevice_SetRenderState_AlphaTestEnable, device, uint32_t{1});
  c.Call(sym::D3DDevice_SetRenderState_AlphaFunc, device, uint32_t{4});
  c.Call(sym::D3DDevice_SetRenderState_SrcBlend, device, uint32_t{6});
  c.Call(sym::D3DDevice_SetRenderState_DestBlend, device, uint32_t{7});
  c.Call(sym::D3DDevice_SetRenderState_AlphaBlendEnable, device, uint32_t{1});
  c.Call(sym::D3DDevice_SetRenderState_ViewportEnable, device, uint32_t{1});
}

// The word handed on is the draw depth, the graphics layer's counter that
// the off-screen draws raise and the depth scopes lower: its owner's
// description of it holds over the loader's "frame counter" and "object
// count" names for it.
void CopyFrameCounter(GuestContext& c, LoaderRef loader) {
  loader->frame_counter = c.Data<be<uint32_t>>(sym::DrawDepth)->get();
}

void DrawModule(GuestContext& c, LoaderRef loader, uint32_t) {
  // The front end's own draw step clears the flag again, so the batch is
  // drawn once per frame.
  const gp<be<uint32_t>> drawn = c.Data<be<uint32_t>>(sym::SpriteBatchDrawn);
  if (c.Data<be<uint32_t>>(sym::SpriteBatchPointer)->get() && !drawn->get()) {
    *drawn = 1;
    c.Call(sym::SpriteBatchDraw);
  }
  CopyFrameCounter(c, loader);
  SendModuleCommand(c, loader, kCommandFrame, 0);
  RestoreDrawState(c, loader);
}

void SendCommand10(GuestContext& c, LoaderRef loader, uint32_t flag) {
  loader->request = flag ? kRequestHold : kRequestNone;
  loader->input_blocked = flag;
  SendWord(c, loader, kCommandHold, flag);
}

void SetPause(GuestContext& c, LoaderRef loader, uint32_t flag, int32_t player, uint32_t mask) {
  loader->request = kRequestNone;
  if (flag) {
    loader->pause_player = player;
    loader->pause_mask = mask;
    loader->request = kRequestPause;
  } else {
    loader->pause_player = 0;
    loader->pause_mask = 0;
  }
  loader->input_blocked = flag;
  SendWord(c, loader, kCommandHold, flag);
}

void SendCommand11(GuestContext& c, LoaderRef loader, int32_t value) {
  if (value < 0 || value > kMaxStepValue) value = kDefaultStepValue;
  loader->step_value = value;
  // The module steps by a power of two: 1 at the middle value, halving and
  // doubling away from it (negative below).
  const int32_t factor = value >= kDefaultStepValue ? 1 << (value - kDefaultStepValue)
                                                    : -(1 << (kDefaultStepValue - value));
  SendWord(c, loader, kCommandStepValue, uint32_t(factor));
}

void SendCommand12(GuestContext& c, LoaderRef loader) { SendModuleCommand(c, loader, kCommandReset, 0); }
void SendCommand13(GuestContext& c, LoaderRef loader) { SendModuleCommand(c, loader, kCommandStateOne, 0); }
void SendCommand14(GuestContext& c, LoaderRef loader) { SendModuleCommand(c, loader, kCommandStateTwo, 0); }

void SendCommand15Value(GuestContext& c, LoaderRef loader, uint32_t header, int32_t selector) {
  StackFrame frame(c.ctx, c.base, sizeof(StartParameters));
  const gp<StartParameters> block = frame.Alloc<StartParameters>();
  std::memcpy(block->header, c.base + header, kStartBlockSize);
  block->selector = selector;
  SendModuleCommand(c, loader, kCommandStartParameters, block.address());
}

void SendCommand15(GuestContext& c, LoaderRef loader) {
  SendCommand15Value(c, loader, TheSaveData(c)->block.get().address(), kKeepMode);
}

void SendCommand16(GuestContext& c, LoaderRef loader, uint32_t word) {
  SendWord(c, loader, kCommandParameter, word);
}

uint32_t SendCommand17(GuestContext& c, LoaderRef loader, uint32_t word) {
  StackFrame frame(c.ctx, c.base, 8 + sizeof(RecordCheck));
  const gp<be<uint32_t>> result = frame.Alloc<be<uint32_t>>();
  const gp<RecordCheck> block = frame.Alloc<RecordCheck>();
  *result = 0;
  block->word = word;
  block->result = result.address();
  SendModuleCommand(c, loader, kCommandCheckRecord, block.address());
  return result->get();
}

void SendCommand18(GuestContext& c, LoaderRef loader, uint32_t block) {
  SendModuleCommand(c, loader, kCommandParameterBlock, block);
}

int32_t SendCommand19(GuestContext& c, LoaderRef loader, uint32_t word) {
  return SendWord(c, loader, kCommandSelect, word);
}

void SendCommand20(GuestContext& c, LoaderRef loader) {
  StackFrame frame(c.ctx, c.base, sizeof(SaveEntryBlock));
  const gp<SaveEntryBlock> block = frame.Alloc<SaveEntryBlock>();
  // An index past the save data's eight entries hands on no entry.
  block->entry = SaveEntryAddress(c, loader->module_index);
  block->saved_word = loader->saved_word;
  SendModuleCommand(c, loader, kCommandSaveEntry, block.address());
}

void EndPlay(GuestContext& c, LoaderRef loader, uint32_t flag, int32_t mode) {
  loader->request = kRequestNone;
  if (flag) {
    loader->request = kRequestEnd;
    if (mode == kModeRestarted || mode == kModeStepped) {
      loader->request = mode;
      // The field is cleared, whatever the argument.
      loader->mode = 0;
    }
    ResetPlayers(c, loader);
    c.CallVirtual(loader, kLoaderSlotSendCommand11, kDefaultStepValue);
  }
  loader->input_blocked = flag;
}

// The status tests read the module's status bytes; before the module has
// named them (none is loaded) they are false.
uint32_t IsSubPhaseFour(GuestContext&, LoaderRef loader) {
  const gp<ModuleStatus> status = StatusOf(loader);
  if (!status) return 0;
  return status->phase == kPhaseResult && status->sub_phase == 4 && status->byte3 == 0;
}

uint32_t IsSubPhaseOne(GuestContext&, LoaderRef loader) {
  const gp<ModuleStatus> status = StatusOf(loader);
  if (!status) return 0;
  return status->phase == kPhaseResult && status->sub_phase == 1;
}

int32_t GetOtherPlayerController(GuestContext&, LoaderRef loader) {
  return loader->player_controllers[uint32_t(loader->current_player.get()) ^ 1];
}

}  // namespace

int32_t SlotForController(GuestContext&, LoaderRef loader, int32_t controller) {
  const uint32_t p = uint32_t(loader->current_player.get());
  const uint32_t o = p ^ 1;
  if (controller < 0 || controller == loader->player_controllers[p]) return int32_t(p);
  if (loader->player_controllers[o] < 0) loader->player_controllers[o] = controller;
  return int32_t(o);
}

namespace {

int32_t GetResultKind(GuestContext&, LoaderRef loader) {
  const gp<ModuleResult> result(loader->result_address.get());
  if (!result) return 0;
  const uint8_t kind = result->kind;
  return kind == 1 || kind == 2 ? kind : 0;
}

uint32_t RemapButtons(GuestContext& c, LoaderRef, uint32_t player, uint32_t buttons) {
  const gp<KeyConfiguration> config = TheSaveData(c)->key_configuration[player].get();
  uint32_t out = buttons & kUnmappedButtons;
  for (uint32_t k = 0; k < 4; ++k) {
    const uint32_t code = config->codes[k];
    for (const ButtonCode& entry : kButtonCodes) {
      if (entry.code != code) continue;
      if (buttons & entry.mask) out |= kFunctionButtons[k];
      break;
    }
  }
  return out;
}

void OnModuleHold(GuestContext& c, LoaderRef loader, uint32_t result, uint32_t second, uint32_t value) {
  c.CallVirtual(loader, kLoaderSlotFirstSlot, result);
  c.CallVirtual(loader, kLoaderSlotSecondSlot, second);
  c.CallVirtual(loader, kLoaderSlotSendCommand10, uint32_t{1});
  ResetPlayers(c, loader);
  loader->saved_word = value;
}

// The module calls this from its worker thread; the console services queue
// the event under the queue's lock and drain it on the main thread.
void QueueModuleEvent(GuestContext& c, LoaderRef, uint32_t event) { c.Call(sym::QueueAchievement, event); }

void ReadPlayerInput(GuestContext& c, LoaderRef loader, gp<be<uint32_t>> out) {
  if (out) {
    // Without a pad part every player reads as one whose controller is not
    // there: the loader's extra buttons alone.
    const gp<InputMapping> pads = PadEvents(c);
    for (uint32_t s = 0; s < 2; ++s) {
      const int32_t controller = loader->player_controllers[s];
      if (!pads || controller < 0 || controller > 3) {
        out[s] = loader->extra_buttons[s];
        continue;
      }
      const uint32_t raw = c.Call<uint32_t>(sym::ReadControllerButtons, pads, controller);
      uint32_t word = 0;
      if (!loader->input_blocked) {
        word = c.CallVirtual<uint32_t>(loader, kLoaderSlotRemapButtons,
                                       uint32_t(loader->current_player.get()) ^ s, raw & ~kNoPadBit);
        word |= ModuleInputWord(pads->pads[controller]) & 0xFF000000;
      }
      out[s] = word | loader->extra_buttons[s];
    }
  }
  c.CallVirtual(loader, kLoaderSlotAfterInputRead);
}

void OnPlayerJoin(GuestContext& c, LoaderRef loader, int32_t slot, uint32_t joined) {
  const uint32_t bit = ShiftedBit(slot);
  if (joined) {
    if (uint32_t(slot) == (uint32_t(loader->current_player.get()) ^ 1)) {
      SlotForController(c, loader, PressingPad(c));
    }
    loader->joined_players = loader->joined_players | bit;
  } else {
    loader->joined_players = loader->joined_players & ~bit;
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ModuleLoader_CreateStepValueWidget, CreateStepValueWidget);
XRT_GUEST_ROUTINE(sym::ModuleLoader_Start, StartModule);
XRT_GUEST_ROUTINE(sym::ModuleLoader_Draw, DrawModule);
XRT_GUEST_ROUTINE(sym::ModuleLoader_RestoreDrawState, RestoreDrawState);
XRT_GUEST_ROUTINE(sym::ModuleLoader_RestoreBaseDrawState, RestoreDrawState);
XRT_GUEST_ROUTINE(sym::ModuleLoader_CopyFrameCounter, CopyFrameCounter);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SendCommand10, SendCommand10);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SetPause, SetPause);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SendCommand11, SendCommand11);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SendCommand12, SendCommand12);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SendCommand13, SendCommand13);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SendCommand14, SendCommand14);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SendCommand15, SendCommand15);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SendCommand15Value, SendCommand15Value);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SendCommand16, SendCommand16);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SendCommand17, SendCommand17);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SendCommand18, SendCommand18);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SendCommand19, SendCommand19);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SendCommand20, SendCommand20);
XRT_GUEST_ROUTINE(sym::ModuleLoader_EndPlay, EndPlay);
XRT_GUEST_ROUTINE(sym::ModuleLoader_IsSubPhaseFour, IsSubPhaseFour);
XRT_GUEST_ROUTINE(sym::ModuleLoader_IsSubPhaseOne, IsSubPhaseOne);
XRT_GUEST_ROUTINE(sym::ModuleLoader_GetOtherPlayerController, GetOtherPlayerController);
XRT_GUEST_ROUTINE(sym::ModuleLoader_SlotForController, SlotForController);
XRT_GUEST_ROUTINE(sym::ModuleLoader_ResetPlayers, ResetPlayers);
XRT_GUEST_ROUTINE(sym::ModuleLoader_GetResultKind, GetResultKind);
XRT_GUEST_ROUTINE(sym::ModuleLoader_RemapButtons, RemapButtons);
XRT_GUEST_ROUTINE(sym::ModuleLoader_OnModuleHold, OnModuleHold);
XRT_GUEST_ROUTINE(sym::ModuleLoader_QueueModuleEvent, QueueModuleEvent);
XRT_GUEST_ROUTINE(sym::ModuleLoader_ReadPlayerInput, ReadPlayerInput);
XRT_GUEST_ROUTINE(sym::ModuleLoader_OnPlayerJoin, OnPlayerJoin);

}  // namespace orvane::main_image
