/*
 * Builds the VideoSetup object, keeps its address in a global word and fills the live
 * configuration that the getters hand out. CreateVideoSetup stores the address first and then runs
 * InitVideoSetup, which finds the object again through that word. The configuration, the frame
 * statistics and the profiler's address lie in the image's data, not in the object, so they are
 * filled even when the object could not be allocated. The destructor deletes the owned objects and
 * closes the network layers in the reverse of their start order.
 */
#include "generated/default/graphics/video_setup.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/frame_profiler.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kNotFound = 0xFFFFFFFF;
constexpr uint32_t kVariantNameLength = 4;
// Both halves are taken by count, so the path is 6 + 6 = 12 characters long.
constexpr uint32_t kRootHalfLength = 6;

gp<VideoSetup> TheVideoSetup(GuestContext& c) {
  return gp<VideoSetup>(c.Data<be<uint32_t>>(sym::VideoSetupPointer)->get());
}

be<uint32_t>& ProfilerWord(GuestContext& c) { return GetStatisticsRecord(c)->profiler; }

// Copies field by field, with the four strings going through AssignString, because a raw byte copy
// of a string would share its text buffer.
void CopyConfig(GuestContext& c, gp<VideoConfig> to, gp<VideoConfig> from) {
  AssignString(c, to.at<GuestString>(offsetof(VideoConfig, first_name)),
               from.at<GuestString>(offsetof(VideoConfig, first_name)));
  AssignString(c, to.at<GuestString>(offsetof(VideoConfig, second_name)),
               from.at<GuestString>(offsetof(VideoConfig, second_name)));
  to->display_width = from->display_width.get();
  to->back_buffer_height = from->back_buffer_height.get();
  to->large_texture = from->large_texture;
  to->display_height = from->display_height.get();
  to->back_buffer_width = from->back_buffer_width.get();
  to->video_mode = from->video_mode.get();
  to->first_float = from->first_float.get();
  to->second_float = from->second_float.get();
  to->widescreen = from->widescreen;
  AssignString(c, to.at<GuestString>(offsetof(VideoConfig, variant_name)),
               from.at<GuestString>(offsetof(VideoConfig, variant_name)));
  AssignString(c, to.at<GuestString>(offsetof(VideoConfig, fourth_name)),
               from.at<GuestString>(offsetof(VideoConfig, fourth_name)));
}

void ChooseDisplay(GuestContext& c, gp<VideoConfig> config) {
  DisplayMode mode{};
  {
    // The guest record lives only inside this block, so it is copied to a host value before the
    // frame goes.
    StackFrame frame(c.ctx, c.base, sizeof(DisplayMode));
    const gp<DisplayMode> record = frame.Alloc<DisplayMode>();
    c.Import("XGetVideoMode", record);
    mode = *record;
  }
  const BackBufferSize size = ChooseBackBuffer(mode);
  config->back_buffer_width = size.width;
  config->back_buffer_height = size.height;
  config->display_width = mode.width.get();
  config->display_height = mode.height.get();
  config->widescreen = mode.widescreen ? 1 : 0;
}

// The data root path: two halves of the image's text, with every
// occurrence of one character replaced by another.
void SetDataRoot(GuestContext& c) {
  StackFrame frame(c.ctx, c.base, 2 * sizeof(GuestString));
  const gp<GuestString> path = frame.Alloc<GuestString>(1, 4);
  const gp<GuestString> copy = frame.Alloc<GuestString>(1, 4);
  MakeEmpty(path);
  AssignChars(c, path, c.Address(sym::DataRootFirstHalf), kRootHalfLength);
  c.Call(sym::std_string_append_chars, path, c.Address(sym::DataRootSecondHalf), kRootHalfLength);
  const uint32_t from = c.Address(sym::DataRootFromChar);
  const uint32_t to = c.Address(sym::DataRootToChar);
  // Each search starts again at the position just replaced. One character replaces one, so later
  // positions do not shift. The loop needs the two characters to differ: an equal pair would be
  // found at the same place for ever.
  for (uint32_t at = c.Call<uint32_t>(sym::std_string_find_chars, path, from, uint32_t{0}, uint32_t{1});
       at != kNotFound;
       at = c.Call<uint32_t>(sym::std_string_find_chars, path, from, at, uint32_t{1})) {
    c.Call(sym::std_string_replace_chars, path, at, uint32_t{1}, to, uint32_t{1});
  }
  // The callee takes over the copy and releases it.
  MakeEmpty(copy);
  AssignString(c, copy, path);
  c.Call(sym::SetDataRootPath, copy);
  // Only path is released here; releasing copy as well would free its text twice.
  ReleaseString(c, path);
}

// Deletes the object named by the word through its virtual slot 0, then zeroes the word so that a
// second call does nothing.
void DeleteOwned(GuestContext& c, be<uint32_t>& word) {
  if (!word.get()) return;
  c.CallVirtual(gp<Task>(word.get()), 0, kDeleteObject);
  word = 0;
}

}  // namespace

// The width counts only for widescreen modes, and 1280 itself is not above the limit: widescreen
// 1280 gives 1280 x 720, widescreen 1920 gives 1920 x 1080, and a 1024 wide mode without the flag
// gives 1920 x 960.
BackBufferSize ChooseBackBuffer(const DisplayMode& mode) {
  if (!mode.widescreen) return {1920, 960};
  if (mode.width > 1280) return {1920, 1080};
  return {1280, 720};
}

void VideoSetupConstructor(GuestContext& c, gp<VideoSetup> setup) {
  setup->owned = 0;
  setup->vtable = c.Address(sym::VideoSetup_vtable);
  setup->top_layer = gp<TaskGroup>();
}

void CreateVideoSetup(GuestContext& c, gp<VideoRequestRecord> request) {
  if (!TheVideoSetup(c)) {
    const gp<VideoSetup> setup = GuestNew<VideoSetup>(c, sizeof(VideoSetup));
    if (setup) VideoSetupConstructor(c, setup);
    *c.Data<be<uint32_t>>(sym::VideoSetupPointer) = setup.address();
    // Without the set-up there is nothing to clear; the configuration is
    // still filled below.
    if (setup) {
      setup->unused4 = 0;
      setup->unused8 = 0;
    }
  }
  InitVideoSetup(c, request);
}

void InitVideoSetup(GuestContext& c, gp<VideoRequestRecord> request) {
  const gp<VideoConfig> config = GetVideoConfig(c);
  // The template goes in first, so a null request leaves its mode and floats in force.
  // ChooseDisplay later overwrites the sizes and the widescreen flag.
  CopyConfig(c, config, c.Data<VideoConfig>(sym::VideoConfigTemplate));
  if (request) {
    config->video_mode = request->mode.get();
    config->first_float = request->first.get();
    config->second_float = request->second.get();
  }

  c.Call(sym::NetStartup, uint32_t{0});
  c.Call(sym::SocketStartup, c.Address(sym::SocketStartupBlock));

  ChooseDisplay(c, config);

  const gp<GuestString> variant = config.at<GuestString>(offsetof(VideoConfig, variant_name));
  // The pointer word below takes the text's address after this assignment, because assigning can
  // move a string's text.
  AssignChars(c, variant, c.Address(sym::VariantNameText), kVariantNameLength);
  *c.Data<be<uint32_t>>(sym::VariantNamePointer) = TextOf(variant);

  const gp<FrameProfiler> profiler = GuestNew<FrameProfiler>(c, sizeof(FrameProfiler));
  if (profiler) FrameProfilerConstructor(c, profiler);
  ProfilerWord(c) = profiler.address();

  SetDataRoot(c);

  // The group is only made for a set-up that exists to own it.
  const gp<VideoSetup> setup = TheVideoSetup(c);
  if (!setup) return;
  const gp<TaskGroup> group = GuestNew<TaskGroup>(c, sizeof(TaskGroup));
  if (group) TaskGroupConstructor(c, group);
  setup->top_layer = group;
}

void VideoSetupDestructor(GuestContext& c, gp<VideoSetup> setup) {
  setup->vtable = c.Address(sym::VideoSetup_vtable);
  be<uint32_t>& top_layer = *setup.at<be<uint32_t>>(offsetof(VideoSetup, top_layer));
  DeleteOwned(c, top_layer);
  DeleteOwned(c, setup->owned);
  DeleteOwned(c, ProfilerWord(c));
  c.Call(sym::SocketCleanup);
  c.Call(sym::NetCleanup);
}

// Appends at the tail of the group's parallel list. With no set-up or no group the task stays
// unlinked and the caller is not told.
void AddTopLayerTask(GuestContext& c, gp<Task> task) {
  const gp<VideoSetup> setup = TheVideoSetup(c);
  if (!setup || !setup->top_layer.get()) return;
  LinkAtTail(ParallelOf(setup->top_layer.get()), task);
}

gp<VideoConfig> GetVideoConfig(GuestContext& c) { return c.Data<VideoConfig>(sym::VideoConfigLive); }

gp<FrameStatisticsRecord> GetStatisticsRecord(GuestContext& c) {
  return c.Data<FrameStatisticsRecord>(sym::FrameStatistics);
}

// The profiler can exist without a set-up, since InitVideoSetup makes it before looking for one;
// the result is 0 in that case too.
uint32_t GetFrameProfiler(GuestContext& c) {
  return TheVideoSetup(c) ? ProfilerWord(c).get() : 0;
}

XRT_GUEST_ROUTINE(sym::CreateVideoSetup, CreateVideoSetup);
XRT_GUEST_ROUTINE(sym::VideoSetup_Init, InitVideoSetup);
XRT_GUEST_ROUTINE(sym::VideoSetup_VideoSetup, VideoSetupConstructor);
XRT_GUEST_ROUTINE(sym::VideoSetup_Destructor, VideoSetupDestructor);
XRT_GUEST_ROUTINE(sym::VideoSetup_DeletingDestructor, DeleteWithBody<VideoSetupDestructor>);
XRT_GUEST_ROUTINE(sym::VideoSetup_AddTopLayerTask, AddTopLayerTask);
XRT_GUEST_ROUTINE(sym::GetVideoConfig, GetVideoConfig);
XRT_GUEST_ROUTINE(sym::GetStatisticsRecord, GetStatisticsRecord);
XRT_GUEST_ROUTINE(sym::GetFrameProfiler, GetFrameProfiler);

}  // namespace orvane::main_image
