// The pulse widget: construction, destruction, its build and its step.

#include "generated/default/widgets/pulse_widget.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/widgets/layer_slots.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kPulseTypeWord = 7;
constexpr int32_t kPulsePhases = 4;

// Phases 0 and 1 fade the first colour in and out, 2 and 3 the second; any
// other phase shows as 0.
struct PulsePhase {
  uint32_t colour;
  bool fading_out;
};
constexpr PulsePhase kPulsePhaseTable[kPulsePhases] = {
    {kPulseColourA, false},
    {kPulseColourA, true},
    {kPulseColourB, false},
    {kPulseColourB, true},
};

// Each byte in its place: (byte x factor) x the colour factor, truncated,
// low 8 bits.
uint32_t ScaleColour(uint32_t colour, float factor, float colour_factor) {
  uint32_t scaled = 0;
  for (uint32_t shift = 0; shift < 32; shift += 8) {
    const float byte = static_cast<float>((colour >> shift) & 0xFF) * factor;
    const int64_t value = static_cast<int64_t>(byte * colour_factor);
    scaled |= (static_cast<uint32_t>(value) & 0xFF) << shift;
  }
  return scaled;
}

}  // namespace

// A hidden widget without a result; the size is stored before there is a
// model to scale.
gp<PulseWidget> PulseWidgetConstructor(GuestContext& c, gp<PulseWidget> pulse) {
  WidgetConstructor(c, pulse.at<Widget>(), 0, 1);
  pulse->widget.group.task.vtable = c.Address(sym::PulseWidget_vtable);
  pulse->widget.name_word = kPulseTypeWord;
  AssignText(c, pulse.at<GuestString>(offsetof(Widget, name)), c.Address(sym::PulseWidget_Name));
  SetWidgetSize(c, pulse.at<Widget>(),
                ByValue<Vec2>{MakeVec2(ImageFloat(c, sym::PulseWidth), ImageFloat(c, sym::PulseHeight))});
  return pulse;
}

void PulseWidgetDestructor(GuestContext& c, gp<PulseWidget> pulse) {
  pulse->widget.group.task.vtable = c.Address(sym::PulseWidget_vtable);
  WidgetDestructor(c, pulse.at<Widget>());
}

void BuildPulseWidget(GuestContext& c, gp<PulseWidget> pulse) {
  BuildWidget(c, pulse.at<Widget>());
  pulse->progress = ImageFloat(c, sym::WidgetNeutral);
  pulse->phase = 0;
}

// A phase lasts until the progress has reached the rest value, shown once
// at exactly that value.
void StepPulseWidget(GuestContext& c, gp<PulseWidget> pulse) {
  const float rest = ImageFloat(c, sym::WidgetRestOffset);
  if (pulse->progress.get() > rest) pulse->progress = rest;
  const float progress = pulse->progress.get();

  const int32_t phase = pulse->phase.get();
  const PulsePhase& row = kPulsePhaseTable[phase >= 0 && phase < kPulsePhases ? phase : 0];
  const float factor = row.fading_out ? rest - progress : progress;
  const uint32_t colour = ScaleColour(row.colour, factor, ImageFloat(c, sym::PulseColourFactor));
  // The build made the model this step needs; a widget whose build could
  // not make one has no colour to set.
  if (const uint32_t model = pulse->widget.named_item.get(); model) {
    c.Call(sym::SetColourRecursive, model + kModelEntryList, colour);
  }

  if (progress == rest) {
    const int32_t next = phase + 1;
    pulse->phase = next >= kPulsePhases ? 0 : next;
    pulse->progress = ImageFloat(c, sym::WidgetNeutral);
  } else {
    pulse->progress = progress + ImageFloat(c, sym::PulseStep);
  }

  if (const gp<DisplayNode> node = DisplayNodeOf(pulse.at<Widget>()); node) {
    node->offset = pulse->widget.offset;
    node->second_position = pulse->widget.position;
    node->position = pulse->widget.position;
  }
}

XRT_GUEST_ROUTINE(sym::PulseWidget_PulseWidget, PulseWidgetConstructor);
XRT_GUEST_ROUTINE(sym::PulseWidget_Destructor, PulseWidgetDestructor);
XRT_GUEST_ROUTINE(sym::PulseWidget_DeletingDestructor, DeleteWithBody<PulseWidgetDestructor>);
XRT_GUEST_ROUTINE(sym::PulseWidget_Build, BuildPulseWidget);
XRT_GUEST_ROUTINE(sym::PulseWidget_Step, StepPulseWidget);

}  // namespace orvane::main_image
