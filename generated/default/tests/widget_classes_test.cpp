/*
 * Sets up guest memory in which text widgets, list widgets and prompt tasks can run without the
 * real input, sound, text and font services. The constructor derives the text and list tables from
 * the widget table that the base fixture has already filled, then registers doubles that log to
 * events_, answer from texts_ or record in fonts_made_. The factory methods build objects on those
 * tables, and the text and list widgets also go into parent_, so an update of that list reaches
 * them. Tests change texts_, the pressed buttons or a table slot before the call that should see
 * the change.
 */
#include "generated/default/tests/widget_classes_test.h"

#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/graphics/guest_vector.h"

namespace orvane::main_image {

WidgetClassesTest::WidgetClassesTest() {
  mapping_ = SeedInputMapping(sizeof(InputMapping));
  Poke<int32_t>(mapping_ + offsetof(InputMapping, active_pad), kActivePad);

  panel_ = Alloc(sizeof(StageOverlay));
  Poke<uint32_t>(root_ + offsetof(FrontEndRoot, stage_overlay), panel_);
  // Only the low byte of the second argument is logged. A call on an object other than the panel
  // reads "elsewhere", so a wrong target fails the comparison as well as a wrong value.
  RegisterRoutine(ThisImage(), sym::SetByteOptionAndRefresh2, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back((uint32_t(ctx.r3) == panel_ ? "indicator A " : "indicator A elsewhere ") +
                      std::to_string(uint8_t(ctx.r4)));
  });
  RegisterRoutine(ThisImage(), sym::SetByteOptionAndRefresh, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back((uint32_t(ctx.r3) == panel_ ? "indicator B " : "indicator B elsewhere ") +
                      std::to_string(uint8_t(ctx.r4)));
  });
  RegisterRoutine(ThisImage(), sym::PlaySoundEffect, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back("sound " + std::to_string(uint32_t(ctx.r3)));
    ctx.r3 = 1;
  });
  // The result string is built at the address in r3, and that address is returned. Key and section
  // arrive in that order, but texts_ is keyed by section first. Both arguments are read before
  // they are released, since the release may free their characters. An unknown pair leaves the
  // result as the empty string.
  RegisterRoutine(ThisImage(), sym::LookUpText, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t out = uint32_t(ctx.r3);
    const std::string key = ReadString(uint32_t(ctx.r4));
    const std::string section = ReadString(uint32_t(ctx.r5));
    const auto it = texts_.find({section, key});
    const std::string text = it == texts_.end() ? "" : it->second;
    GuestContext c = Guest();
    ReleaseString(c, gp<GuestString>(uint32_t(ctx.r4)));
    ReleaseString(c, gp<GuestString>(uint32_t(ctx.r5)));
    MakeEmpty(gp<GuestString>(out));
    if (!text.empty()) AssignChars(c, gp<GuestString>(out), String(text), uint32_t(text.size()));
    ctx.r3 = out;
  });

  // The text widget: the base's table with its own destructor and Idle.
  text_table_ = Addr(sym::TextWidget_vtable);
  // Copies the slots as the base constructor left them, probes included. The build slot therefore
  // keeps the base's probe until UseTextWidgetBuild replaces it.
  for (uint32_t slot = 0; slot < 24; ++slot) {
    Poke<uint32_t>(text_table_ + 4 * slot, Peek<uint32_t>(widget_table_ + 4 * slot));
  }
  Poke<uint32_t>(text_table_, Addr(sym::TextWidget_DeletingDestructor));
  Poke<uint32_t>(text_table_ + 4 * kWidgetSlotIdle, Addr(sym::TextWidget_Idle));
  SeedTable(sym::TextPromptTask_vtable, {Addr(sym::TextPromptTask_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                         Addr(sym::TaskGroup_Draw), Addr(sym::Widget_RunState)});
  PokeText(sym::TextWidget_Name, "TxtWgt");

  // The list widget: the base's table with its build and the size
  // operation that stores the size.
  list_table_ = HeapAlloc(24 * 4);
  // This table is a separate heap block, so changing its slots leaves the base widget's table as
  // it was. NewListWidget points each list at it.
  for (uint32_t slot = 0; slot < 24; ++slot) {
    Poke<uint32_t>(list_table_ + 4 * slot, Peek<uint32_t>(widget_table_ + 4 * slot));
  }
  Poke<uint32_t>(list_table_ + 4 * kWidgetSlotBuild, Addr(sym::ListWidget_Build));
  Poke<uint32_t>(list_table_ + 4 * kWidgetSlotSetSize, Addr(sym::Widget_SetSize));

  // Fonts: glyphs from the test font's table, fixed metrics.
  SeedWidgetTables();
  SeedTable(sym::VisualList_vtable, {FreeingDestructor(), Addr(sym::ParallelList_Update), NewRoutine()});
  SeedTable(sym::PositionNode_vtable, {FreeingDestructor(), Addr(sym::ParallelList_Update), NewRoutine()});
  SeedTable(sym::SharedFontLabel_vtable,
            {Addr(sym::SharedFontLabel_DeletingDestructor), Addr(sym::TaskGroup_Update),
             Addr(sym::SharedFontLabel_Draw), NewRoutine(), Addr(sym::TextLabel_SetPosition),
             Addr(sym::TextLabel_GetPosition)});
  Poke<float>(Addr(sym::WidgetDisplayScale), kDisplayScale);
  Poke<float>(Addr(sym::TextCentreFactor), kTextCentre);
  Poke<float>(Addr(sym::LineHeightFactor), kLineFactor);
  Poke<float>(Addr(sym::ValueAnchorFactor), kValueAnchor);
  // The pairs are small whole numbers, so expected extents can be worked out by hand. The space
  // has a first value of 4 but a second value of 0.
  for (const auto& [code, size] : std::initializer_list<std::pair<char16_t, std::pair<float, float>>>{
           {u'a', {10.0f, 20.0f}}, {u'b', {6.0f, 18.0f}}, {u' ', {4.0f, 0.0f}}, {u'A', {14.0f, 20.0f}},
           {u'B', {14.0f, 20.0f}}, {u'o', {8.0f, 16.0f}}, {u'k', {8.0f, 16.0f}}}) {
    SetGlyph(code, size.first, size.second);
  }
  Poke<uint32_t>(TestFontTable() + 4, NewRoutine([this](PPCContext& ctx, uint8_t*) {
                   Poke<float>(uint32_t(ctx.r3), kMetricG);
                   Poke<float>(uint32_t(ctx.r3) + 4, kLineHeight);
                 }));
  // Records the definition and scale, then gives the new font the test font's table. Calls through
  // its slot 1 thus reach the routine above and get kMetricG and kLineHeight.
  RegisterRoutine(ThisImage(), sym::CreateSpriteFromDefinition, [this](PPCContext& ctx, uint8_t*) {
    fonts_made_.push_back({uint32_t(ctx.r4), float(ctx.f1)});
    Poke<uint32_t>(uint32_t(ctx.r3), TestFontTable());
    Poke<float>(uint32_t(ctx.r3) + 12, 1.0f);
  });
}

// Each call makes a new font and string, so measurements do not affect each other. The extent is
// two floats, hence the 8 bytes.
std::pair<float, float> WidgetClassesTest::Measure(const std::string& text) {
  const uint32_t extent = Alloc(8);
  Call(sym::MeasureText, extent, NewTestFont(), NewString(text), PairArgument(0.0f, 0.0f));
  return PeekVec(extent);
}

// Puts the list together by hand: the base constructor runs first, then its table is replaced and
// the list's own members are made. The text definition is looked up here and stored in the list,
// so a test that seeds the common text table must do so before this call.
uint32_t WidgetClassesTest::NewListWidget() {
  const uint32_t list = HeapAlloc(sizeof(ListWidget));
  Call(sym::Widget_Widget, list, uint32_t{0}, uint8_t{1});
  Poke<uint32_t>(list, list_table_);
  GuestContext c = Guest();
  ConstructVector(c, gp<GuestVector>(list + offsetof(ListWidget, rows)));
  ConstructVector(c, gp<GuestVector>(list + offsetof(ListWidget, row_texts)));
  MakeEmpty(gp<GuestString>(list + offsetof(ListWidget, caption)));
  const uint32_t definition = TextTableRoot(c, kCommonTextTableId);
  Poke<uint32_t>(list + offsetof(ListWidget, caption_text_definition), definition);
  Poke<uint32_t>(list + offsetof(ListWidget, value_text_definition), definition);
  LinkAtTail(gp<TaskList>(parent_), gp<Task>(list));
  return list;
}

// Changes the shared table, not a single widget, so text widgets that already exist and have yet
// to build are affected too.
void WidgetClassesTest::UseTextWidgetBuild() {
  Poke<uint32_t>(text_table_ + 4 * kWidgetSlotBuild, Addr(sym::TextWidget_Build));
}

uint32_t WidgetClassesTest::NewTextWidget(const std::string& text, uint32_t input_kind, uint32_t result_out,
                                          int32_t build_delay, uint32_t indicator_mode) {
  const uint32_t widget = HeapAlloc(sizeof(TextWidget));
  Call(sym::TextWidget_TextWidget, widget, NewString(text), input_kind, result_out, build_delay, indicator_mode);
  LinkAtTail(gp<TaskList>(parent_), gp<Task>(widget));
  return widget;
}

// As the task is not in parent_, UpdateParent does not reach it until the test links it somewhere.
uint32_t WidgetClassesTest::NewPrompt(const std::string& text, uint32_t result_out, int32_t pad) {
  const uint32_t prompt = HeapAlloc(sizeof(TextPromptTask));
  Call(sym::TextPromptTask_TextPromptTask, prompt, NewString(text), result_out, pad);
  return prompt;
}

// Overwrites the whole button mask of that pad. Nothing here clears it after a frame, so the
// buttons stay pressed until a test calls this again, with 0 to let go.
void WidgetClassesTest::Press(uint32_t pad, uint32_t buttons) {
  Poke<uint32_t>(mapping_ + offsetof(InputMapping, pads) + pad * uint32_t(sizeof(PadEntry)) +
                     offsetof(PadEntry, pressed),
                 buttons);
}

}  // namespace orvane::main_image
