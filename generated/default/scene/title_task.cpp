// The title task up to the start press: load and build the title picture,
// fade it in, blink "press start" and answer the press.
//
//   Set-up      TitleTask, LoadState, BuildState
//   Title       FadeInState, TitleScreenState, StartPressedState
//   Removal     ~TitleTask

#include "generated/default/scene/title_task.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/sound/sound_system.h"
#include "generated/default/text/font.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kTitleNameLength = 16;
constexpr uint32_t kTitleReadLimit = 0x800000;
constexpr uint32_t kTextLabelSize = 128;

// The buttons that skip the fade and start the game: bits 0 and 3 of a
// press mask.
constexpr uint32_t kStartButtons = 0x9;
constexpr uint32_t kLastFadeStep = 60;
constexpr uint32_t kTitleBlinkPeriod = 20;
constexpr uint32_t kPressedBlinkPeriod = 2;
constexpr uint32_t kPressedSteps = 30;
constexpr uint32_t kStartSound = 2;
constexpr uint32_t kFirstEffectSlot = 1;

// The two labels: the font's text-table id, the texts and the line factor.
struct TitleLabelSpec {
  uint32_t font_table;
  DataSymbol measured;
  uint32_t measured_length;
  DataSymbol shown;
  uint32_t shown_length;
  DataSymbol line_factor;
};
constexpr TitleLabelSpec kTitleLabels[2] = {
    {1, sym::TitleLabel1Measure, 18, sym::TitleLabel1Text, 18, sym::TitleLabel1LineFactor},
    {3, sym::TitleLabel2Measure, 24, sym::TitleLabel2Text, 24, sym::TitleLabel2LineFactor},
};
constexpr uint32_t kBlinkingLabel = 0;


void SetLabelHidden(gp<TitleTask> task, uint32_t label, uint8_t hidden) {
  if (const gp<Task> text = gp<Task>(task->labels[label].get())) text->hidden = hidden;
}

// A string of `length` characters of an image text, in a frame.
gp<GuestString> FrameText(GuestContext& c, StackFrame& frame, DataSymbol text, uint32_t length) {
  const gp<GuestString> s = frame.Alloc<GuestString>();
  MakeEmpty(s);
  AssignChars(c, s, c.Address(text), length);
  return s;
}

// A label with a font made from a text-table file, placed by its measured
// text and showing its own text; 0 when it could not be allocated, and a
// label whose font could not be allocated is neither measured nor placed.
uint32_t NewTitleLabel(GuestContext& c, const TitleLabelSpec& spec) {
  const gp<Task> label = GuestNew<Task>(c, kTextLabelSize);
  if (!label) return 0;
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const uint32_t definition = FindTextTableData(TheFrontEndRoot(c), spec.font_table);
  const gp<FontBase> font = GuestNew<FontBase>(c, kSpriteObjectSize);
  if (font) c.Call(sym::CreateSpriteFromDefinition, font, definition, ImageFloat(c, sym::OneFloat));
  c.Call(sym::TextLabel_TextLabel, label, font, ByValue<Vec2>{MakeVec2(zero, zero)});

  if (font) {
    StackFrame frame(c.ctx, c.base, kFrameStringSize + 2 * sizeof(Vec2));
    const gp<Vec2> metrics = frame.Alloc<Vec2>();
    const gp<Vec2> extent = frame.Alloc<Vec2>();
    c.CallVirtual(Hidden<Vec2>{metrics}, font, kFontSlotScaledMetrics);
    const float height = metrics->y;
    c.Call(sym::DrawText, Hidden<Vec2>{extent}, font, FrameText(c, frame, spec.measured, spec.measured_length),
           ByValue<Vec2>{MakeVec2(zero, zero)});
    const float factor = ImageFloat(c, sym::TitleExtentFactor);
    const float x = Single(extent->x.get() * factor);
    const float y = Single(Single(ImageFloat(c, spec.line_factor) * height) + Single(factor * extent->y.get()));
    SetPositionOf(c, label, x, y);
  }
  {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    c.Call(sym::TextLabel_SetTextUtf8, label, FrameText(c, frame, spec.shown, spec.shown_length));
  }
  label->hidden = 1;
  return label.address();
}

// Label 1 shows or hides at every multiple of the period: hidden on the odd
// multiples.
void BlinkLabel(gp<TitleTask> task) {
  const uint32_t count = task->blink_counter + 1;
  task->blink_counter = count;
  const uint32_t period = task->blink_period;
  if (period != 0 && count % period == 0) SetLabelHidden(task, kBlinkingLabel, uint8_t((count / period) & 1));
}

// The first empty effect slot, 1 to 7; slot 1 when all hold a cue or
// there is no sound system.
uint32_t StartSoundSlot(GuestContext& c) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  if (!sound) return kFirstEffectSlot;
  for (uint32_t slot = kFirstEffectSlot; slot < kSoundSlotCount; ++slot) {
    if (sound->slots[slot].cue == 0u) return slot;
  }
  return kFirstEffectSlot;
}

}  // namespace

void TitleTaskConstructor(GuestContext& c, gp<TitleTask> task) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->machine.group.task.vtable = c.Address(sym::TitleTask_vtable);
  task->definition = 0;
  task->labels[0] = 0;
  task->labels[1] = 0;
  NextTitleState(c, task, sym::TitleTask_LoadState);
}

void TitleLoadState(GuestContext& c, gp<TitleTask> task) {
  {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    c.Call(sym::FileRequestQueue_Submit, FrontEndServiceHub(c)->file_queue.get(),
           FrameText(c, frame, sym::TitleDefinitionName, kTitleNameLength),
           task.address() + uint32_t(offsetof(TitleTask, definition)), uint32_t{0}, uint32_t{1}, uint32_t{0},
           kTitleReadLimit);
  }
  QueueTask(TitleMachine(task).at<TaskGroup>(), c.Call<gp<Task>>(sym::FileRequest_New));
  NextTitleState(c, task, sym::TitleTask_BuildState);
}

// A part that could not be allocated is left out of its list.
void TitleBuildState(GuestContext& c, gp<TitleTask> task) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  const float view = ImageFloat(c, sym::TitlePeriodicView);
  *c.Data<be<float>>(sym::PublishedEasedPeriodicValue) = zero;
  *c.Data<be<float>>(sym::PublishedEasedPlainValue) = one;
  const gp<ScreenSettings> screen = TheSaveData(c)->screen_settings;
  screen->angle_b = view;
  screen->angle_b_now = view;
  screen->aspect_b = one;
  screen->aspect_b_now = one;

  const gp<TaskList> item_list = NewItemList(c);
  task->item_list = item_list;
  const gp<ItemLayer> layer = NewItemLayer(c);
  task->item_layer = layer.address();
  const auto add = [&](uint32_t part) {
    if (layer && part) LinkAtTail(layer.at<TaskList>(), gp<Task>(part));
  };

  const gp<Task> objects = GuestNew<Task>(c, kDefinitionObjectSize);
  if (objects) {
    c.Call(sym::FourPartObject_FourPartObject, objects);
    c.Call(sym::BuildObjectsFromDefinition, objects, task->definition.get());
    objects->hidden = 0;
  }
  task->objects = objects.address();
  add(objects.address());

  const gp<NamedItem> item = NewNamedItem(c, objects.address(), sym::TitleItemName, sym::TitleItemParameters);
  task->title_item = item.address();
  if (item) ShowItem(item, false);
  add(item.address());

  for (uint32_t i = 0; i < 2; ++i) {
    task->labels[i] = NewTitleLabel(c, kTitleLabels[i]);
    add(task->labels[i]);
  }

  if (item_list && layer) LinkAtTail(item_list, layer.at<Task>());
  if (item_list) LinkAtTail(ParallelOf(task.at<TaskGroup>()), item_list.at<Task>());

  task->fade_step = 0;
  task->blink_counter = 0;
  task->blink_period = kTitleBlinkPeriod;
  NextTitleState(c, task, sym::TitleTask_FadeInState);
}

// The grey level rises in 61 steps; a start button makes this step the last.
void TitleFadeInState(GuestContext& c, gp<TitleTask> task) {
  uint32_t n = task->fade_step;
  const gp<NamedItem> item(task->title_item.get());
  if (n == 0 && item) ShowItem(item, true);
  if (ControllerButtons(c, kAllPads).pressed & kStartButtons) {
    n = kLastFadeStep;
    task->fade_step = kLastFadeStep;
  }

  const float step = Single(static_cast<float>(static_cast<int64_t>(n)) * ImageFloat(c, sym::PanelFadeStep));
  const float scaled = Single(step * ImageFloat(c, sym::TitleGreyScale));
  const uint32_t grey = static_cast<uint32_t>(TruncateSaturate64(scaled)) & 0xFF;
  if (item) {
    c.Call(sym::BuildNodeChain, item.address() + uint32_t(offsetof(NamedItem, layout)),
           grey << 24 | grey << 16 | grey << 8 | 0x80);
  }
  task->fade_step = n + 1;

  if (n < kLastFadeStep) return;
  SetLabelHidden(task, 0, 0);
  SetLabelHidden(task, 1, 0);
  c.Call(sym::ResetModuleParameterStore);
  // The program wraps this state's routine: it is reached through its
  // address, never called directly.
  NextTitleState(c, task, sym::TitleScreenState);
}

void TitleScreenState(GuestContext& c, gp<TitleTask> task) {
  BlinkLabel(task);
  // Without a pad part no controller is found pressing start.
  const gp<InputMapping> mapping = InputMappingObject(c);
  const int32_t controller = mapping ? c.Call<int32_t>(sym::FindPressingController, mapping) : kNoPad;
  task->pressing_controller = controller;
  if (uint32_t(controller) >= kTitleControllers) return;

  task->blink_counter = 0;
  task->blink_period = kPressedBlinkPeriod;
  c.Call<uint32_t>(sym::PlaySoundById, StartSoundSlot(c), kStartSound);
  NextTitleState(c, task, sym::TitleTask_StartPressedState);
}

void TitleStartPressedState(GuestContext& c, gp<TitleTask> task) {
  BlinkLabel(task);
  if (task->blink_counter < kPressedSteps) return;
  ResetStorageDevice(StorageDeviceObject(c));
  NextTitleState(c, task, sym::TitleTask_SignInState);
}

void TitleTaskDestructor(GuestContext& c, gp<TitleTask> task) {
  task->machine.group.task.vtable = c.Address(sym::TitleTask_vtable);
  if (task->definition) {
    c.Call(sym::PackedData_Release, task->definition.get());
    task->definition = 0;
  }
  DestroyFlow(c, TitleMachine(task));
}

XRT_GUEST_ROUTINE(sym::TitleTask_TitleTask, TitleTaskConstructor);
XRT_GUEST_ROUTINE(sym::TitleTask_LoadState, TitleLoadState);
XRT_GUEST_ROUTINE(sym::TitleTask_BuildState, TitleBuildState);
XRT_GUEST_ROUTINE(sym::TitleTask_FadeInState, TitleFadeInState);
XRT_GUEST_ROUTINE(sym::TitleScreenState, TitleScreenState);
XRT_GUEST_ROUTINE(sym::TitleTask_StartPressedState, TitleStartPressedState);
XRT_GUEST_ROUTINE(sym::TitleTask_Destructor, TitleTaskDestructor);
XRT_GUEST_ROUTINE(sym::TitleTask_DeletingDestructor, DeleteWithBody<TitleTaskDestructor>);

constexpr auto kTitleTaskTable = TaskGroupTable(sym::TitleTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::TitleTask_vtable, FillRoutineTable<kTitleTaskTable>);

}  // namespace orvane::main_image
