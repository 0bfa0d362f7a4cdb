// The image's static initialisers, with the list of them that the C
// runtime's start-up runs, and the exit-time destructors of its globals: the
// table of definition files, the video configuration template, two vectors,
// two lists, the frame statistics, and the screen builders' static string
// tables.

#include <array>

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/graphics/video_config.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

// Prepares the image's globals before main and releases what they hold at exit. kInitializers
// fixes the start-up order; an initialiser whose global needs teardown hands the matching Destroy
// routine to atexit, which runs such routines in reverse order of registration. Two entries only
// register a destructor and build nothing themselves. The guest symbols bound at the end are what
// RegisterAtExit and the initialiser list use to refer to these functions.
struct DefinitionLoadEntry {
  GuestString path;
  be<uint32_t> index;
  be<uint32_t> kind;
  be<uint32_t> reserved[4];
};
// The string takes 28 bytes, the two words 8 and the reserved words 16: 28 + 8 + 16 = 52, the
// stride of the guest table.
XRT_CHECK_OFFSET(DefinitionLoadEntry, index, 28);
XRT_CHECK_OFFSET(DefinitionLoadEntry, kind, 32);
XRT_CHECK_SIZE(DefinitionLoadEntry, 52);

// Host-side source for one guest entry. `length` is the number of characters handed to
// AssignChars, so it has to change along with the text.
struct DefinitionFile {
  uint32_t kind;
  DataSymbol path;
  uint32_t length;
};
// A row's position becomes the entry's index. The array's size also drives both loops over the
// guest table, so eight rows cover 8 * 52 = 416 bytes there and a ninth would need 52 more.
constexpr std::array<DefinitionFile, 8> kDefinitionFiles = {{
    {1, sym::DefinitionPath0, 20},
    {2, sym::DefinitionPath1, 17},
    {2, sym::DefinitionPath2, 17},
    {2, sym::DefinitionPath3, 17},
    {2, sym::DefinitionPath4, 16},
    {3, sym::DefinitionPath5, 21},
    {3, sym::DefinitionPath6, 21},
    {3, sym::DefinitionPath7, 22},
}};

// The image's initialiser list, in the order the C runtime's start-up runs
// it before main.
constexpr std::array<CodeSymbol, 9> kInitializers = {
    sym::InitDefinitionLoadTable, sym::InitSharedVector,     sym::InitVideoConfigTemplate,
    sym::RegisterLiveVideoConfig, sym::InitFrameStatistics,  sym::InitFirstList,
    sym::InitSecondList,          sym::RegisterDataRootPath, sym::InitTextureRegistry,
};

// atexit takes a guest address, so the symbol is resolved first. Registration order matters: what
// is registered later is destroyed earlier.
void RegisterAtExit(GuestContext& c, CodeSymbol routine) { c.Call(sym::atexit, c.Address(routine)); }

// The target is static memory on which no string has been set up yet, so it is made a valid empty
// string before characters are assigned. Meant for first set-up, not for changing a string in use.
void AssignLiteral(GuestContext& c, gp<GuestString> s, DataSymbol text, uint32_t length) {
  MakeEmpty(s);
  AssignChars(c, s, c.Address(text), length);
}

}  // namespace

void InitDefinitionLoadTable(GuestContext& c) {
  const gp<DefinitionLoadEntry> table = c.Data<DefinitionLoadEntry>(sym::DefinitionLoadTable);
  for (uint32_t i = 0; i < kDefinitionFiles.size(); ++i) {
    const gp<DefinitionLoadEntry> entry = table + int32_t(i);
    // The path is the entry's first member, so `at` needs no offset. For i = 5 the entry gets the
    // 21 characters of DefinitionPath5, index 5 and kind 3.
    AssignLiteral(c, entry.at<GuestString>(), kDefinitionFiles[i].path, kDefinitionFiles[i].length);
    entry->index = i;
    entry->kind = kDefinitionFiles[i].kind;
    for (auto& word : entry->reserved) word = 0;
  }
  // Registered after the loop, when all the strings that the destructor will release exist.
  RegisterAtExit(c, sym::DestroyDefinitionLoadTable);
}

void DestroyDefinitionLoadTable(GuestContext& c) {
  const gp<DefinitionLoadEntry> table = c.Data<DefinitionLoadEntry>(sym::DefinitionLoadTable);
  // The test comes before the decrement, so the unsigned counter visits 7 down to 0 without
  // wrapping into the body. Only the paths need releasing; the other members are plain words.
  for (uint32_t i = kDefinitionFiles.size(); i-- > 0;) {
    ReleaseString(c, (table + int32_t(i)).at<GuestString>());
  }
}

// Vector and lock are set up together before main, so a worker started by the game finds both
// ready.
void InitSharedVector(GuestContext& c) {
  ConstructVector(c, c.Data<GuestVector>(sym::SharedWordVector));
  // A running module appends to the vector from its worker thread.
  c.Import("RtlInitializeCriticalSection", c.Address(sym::PendingModuleEventsLock));
  RegisterAtExit(c, sym::DestroySharedVector);
}
void DestroySharedVector(GuestContext& c) { DestroyVector(c, c.Data<GuestVector>(sym::SharedWordVector)); }

// Last in kInitializers, so among the globals here this vector is the first to be destroyed at
// exit.
void InitTextureRegistry(GuestContext& c) {
  ConstructVector(c, c.Data<GuestVector>(sym::TextureRegistry));
  RegisterAtExit(c, sym::DestroyTextureRegistry);
}
void DestroyTextureRegistry(GuestContext& c) { DestroyVector(c, c.Data<GuestVector>(sym::TextureRegistry)); }

// Fills the template field by field. All four strings must be set up here, even the one left
// empty, because the destructor releases all four.
void InitVideoConfigTemplate(GuestContext& c) {
  const gp<VideoConfig> config = c.Data<VideoConfig>(sym::VideoConfigTemplate);
  AssignLiteral(c, config.at<GuestString>(offsetof(VideoConfig, first_name)), sym::VideoVariantName, 5);
  AssignLiteral(c, config.at<GuestString>(offsetof(VideoConfig, second_name)), sym::VideoSecondName, 5);
  config->display_width = 640;
  config->display_height = 480;
  config->back_buffer_width = -1;
  config->back_buffer_height = -1;
  config->large_texture = 0;
  config->widescreen = 0;
  config->video_mode = 0;
  // Read from the image's own constant and used for both float fields.
  const float zero = *c.Data<be<float>>(sym::ZeroFloat);
  config->first_float = zero;
  config->second_float = zero;
  AssignLiteral(c, config.at<GuestString>(offsetof(VideoConfig, variant_name)), sym::VideoThirdName, 3);
  MakeEmpty(config.at<GuestString>(offsetof(VideoConfig, fourth_name)));
  RegisterAtExit(c, sym::DestroyVideoConfigTemplate);
}

// Shared by the template and the live configuration. Strings are released from the last to the
// first, the reverse of their set-up in the template; the configuration's own memory is static and
// is not freed.
void VideoConfigDestructor(GuestContext& c, gp<VideoConfig> config) {
  for (size_t offset : {offsetof(VideoConfig, fourth_name), offsetof(VideoConfig, variant_name),
                        offsetof(VideoConfig, second_name), offsetof(VideoConfig, first_name)}) {
    ReleaseString(c, config.at<GuestString>(int32_t(offset)));
  }
}

void DestroyVideoConfigTemplate(GuestContext& c) {
  VideoConfigDestructor(c, c.Data<VideoConfig>(sym::VideoConfigTemplate));
}
// Builds nothing: by exit the live configuration's four strings must be in a state that
// ReleaseString can take. Registered after the template's destructor, this one runs before it.
void RegisterLiveVideoConfig(GuestContext& c) { RegisterAtExit(c, sym::DestroyLiveVideoConfig); }
void DestroyLiveVideoConfig(GuestContext& c) {
  VideoConfigDestructor(c, c.Data<VideoConfig>(sym::VideoConfigLive));
}

// Registers no exit routine, since the record is only zeroed and nothing is allocated for it.
void InitFrameStatistics(GuestContext& c) {
  const gp<FrameStatisticsRecord> stats = c.Data<FrameStatisticsRecord>(sym::FrameStatistics);
  // The two leading words no code reads are cleared with the rest.
  for (uint8_t& byte : stats->pad0) byte = 0;
  stats->frames_last_second = 0;
  stats->drawing_word = 0;
  stats->profiler = 0;
}

// The list is constructed in place by the guest's own constructor, and its destructor later gets
// the same static address.
void InitFirstList(GuestContext& c) {
  c.Call(sym::List8_List8, c.Address(sym::FirstList8));
  RegisterAtExit(c, sym::DestroyFirstList);
}
void DestroyFirstList(GuestContext& c) { c.Call(sym::List8_Destructor, c.Address(sym::FirstList8)); }
// Follows the first list in kInitializers, so at exit this list is destroyed before it.
void InitSecondList(GuestContext& c) {
  c.Call(sym::List8_List8, c.Address(sym::SecondList8));
  RegisterAtExit(c, sym::DestroySecondList);
}
void DestroySecondList(GuestContext& c) { c.Call(sym::List8_Destructor, c.Address(sym::SecondList8)); }

// Only arranges the release of the path at exit; the string gets its value elsewhere.
void RegisterDataRootPath(GuestContext& c) { RegisterAtExit(c, sym::DestroyDataRootPath); }
void DestroyDataRootPath(GuestContext& c) { ReleaseString(c, c.Data<GuestString>(sym::DataRootPath)); }

// Start-up finds the initialisers through this table, not through the bindings below: a new one
// must be added to kInitializers as well, at the place where it should run.
XRT_GUEST_DATA_FILLER(sym::crt_initializers, FillRoutineTable<kInitializers>);
XRT_GUEST_ROUTINE(sym::InitDefinitionLoadTable, InitDefinitionLoadTable);
XRT_GUEST_ROUTINE(sym::DestroyDefinitionLoadTable, DestroyDefinitionLoadTable);
XRT_GUEST_ROUTINE(sym::InitSharedVector, InitSharedVector);
XRT_GUEST_ROUTINE(sym::DestroySharedVector, DestroySharedVector);
XRT_GUEST_ROUTINE(sym::InitVideoConfigTemplate, InitVideoConfigTemplate);
// The one routine here that takes an argument besides the context, so it can serve more than one
// configuration; the others act on fixed globals.
XRT_GUEST_ROUTINE(sym::VideoConfig_Destructor, VideoConfigDestructor);
XRT_GUEST_ROUTINE(sym::DestroyVideoConfigTemplate, DestroyVideoConfigTemplate);
XRT_GUEST_ROUTINE(sym::RegisterLiveVideoConfig, RegisterLiveVideoConfig);
XRT_GUEST_ROUTINE(sym::DestroyLiveVideoConfig, DestroyLiveVideoConfig);
XRT_GUEST_ROUTINE(sym::InitFrameStatistics, InitFrameStatistics);
XRT_GUEST_ROUTINE(sym::InitFirstList, InitFirstList);
XRT_GUEST_ROUTINE(sym::DestroyFirstList, DestroyFirstList);
XRT_GUEST_ROUTINE(sym::InitSecondList, InitSecondList);
XRT_GUEST_ROUTINE(sym::DestroySecondList, DestroySecondList);
XRT_GUEST_ROUTINE(sym::RegisterDataRootPath, RegisterDataRootPath);
XRT_GUEST_ROUTINE(sym::DestroyDataRootPath, DestroyDataRootPath);
XRT_GUEST_ROUTINE(sym::InitTextureRegistry, InitTextureRegistry);
XRT_GUEST_ROUTINE(sym::DestroyTextureRegistry, DestroyTextureRegistry);

}  // namespace orvane::main_image
