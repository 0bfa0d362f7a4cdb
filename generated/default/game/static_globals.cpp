// The image's static initialisers and the exit-time destructors of its
// globals: the table of definition files, the video configuration template,
// two vectors, two lists, the frame statistics, and the screen builders'
// static string tables.

#include <array>

#include "generated/default/crt_calls.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

struct DefinitionLoadEntry {
  GuestString path;
  be<uint32_t> index;
  be<uint32_t> kind;
  be<uint32_t> reserved[4];
};
XRT_CHECK_OFFSET(DefinitionLoadEntry, index, 28);
XRT_CHECK_OFFSET(DefinitionLoadEntry, kind, 32);
XRT_CHECK_SIZE(DefinitionLoadEntry, 52);

struct VideoConfig {
  GuestString variant;
  GuestString second_name;
  be<uint32_t> width;
  be<uint32_t> height;
  be<uint32_t> mode_a;
  be<uint32_t> mode_b;
  uint8_t flag_a;
  uint8_t flag_b;
  uint8_t pad74[2];
  be<uint32_t> word76;
  be<float> float80;
  be<float> float84;
  GuestString third_name;
  GuestString fourth_name;
};
XRT_CHECK_OFFSET(VideoConfig, second_name, 28);
XRT_CHECK_OFFSET(VideoConfig, width, 56);
XRT_CHECK_OFFSET(VideoConfig, mode_b, 68);
XRT_CHECK_OFFSET(VideoConfig, flag_a, 72);
XRT_CHECK_OFFSET(VideoConfig, word76, 76);
XRT_CHECK_OFFSET(VideoConfig, float80, 80);
XRT_CHECK_OFFSET(VideoConfig, third_name, 88);
XRT_CHECK_OFFSET(VideoConfig, fourth_name, 116);
XRT_CHECK_SIZE(VideoConfig, 144);

// A guest vector: its proxy object, then first, last and end of storage.
struct GuestVector {
  be<uint32_t> proxy;
  be<uint32_t> unused[2];
  be<uint32_t> first;
  be<uint32_t> last;
  be<uint32_t> end;
};
XRT_CHECK_OFFSET(GuestVector, first, 12);
XRT_CHECK_SIZE(GuestVector, 24);

struct FrameStatistics {
  be<uint32_t> words[4];  // +8: the frame counter
  be<uint32_t> unused;
  be<uint32_t> profiler;
};
XRT_CHECK_OFFSET(FrameStatistics, profiler, 20);

struct DefinitionFile {
  uint32_t kind;
  DataSymbol path;
  uint32_t length;
};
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

void RegisterAtExit(GuestContext& c, CodeSymbol routine) { c.Call(sym::atexit, c.Address(routine)); }

void AssignLiteral(GuestContext& c, gp<GuestString> s, DataSymbol text, uint32_t length) {
  MakeEmpty(s);
  AssignChars(c, s, c.Address(text), length);
}

void ConstructVector(GuestContext& c, gp<GuestVector> vector) {
  const gp<be<uint32_t>> proxy = GuestNew<be<uint32_t>>(c, 4);
  // A proxy that could not be allocated is stored as 0.
  if (proxy) *proxy = vector.address();
  vector->proxy = proxy.address();
  vector->first = 0;
  vector->last = 0;
  vector->end = 0;
}

void DestroyVector(GuestContext& c, gp<GuestVector> vector) {
  if (vector->first) GuestDelete(c, vector->first);
  vector->first = 0;
  vector->last = 0;
  vector->end = 0;
  GuestDelete(c, vector->proxy);
}

}  // namespace

void InitDefinitionLoadTable(GuestContext& c) {
  const gp<DefinitionLoadEntry> table = c.Data<DefinitionLoadEntry>(sym::DefinitionLoadTable);
  for (uint32_t i = 0; i < kDefinitionFiles.size(); ++i) {
    const gp<DefinitionLoadEntry> entry = table + int32_t(i);
    AssignLiteral(c, entry.at<GuestString>(), kDefinitionFiles[i].path, kDefinitionFiles[i].length);
    entry->index = i;
    entry->kind = kDefinitionFiles[i].kind;
    for (auto& word : entry->reserved) word = 0;
  }
  RegisterAtExit(c, sym::DestroyDefinitionLoadTable);
}

void DestroyDefinitionLoadTable(GuestContext& c) {
  const gp<DefinitionLoadEntry> table = c.Data<DefinitionLoadEntry>(sym::DefinitionLoadTable);
  for (uint32_t i = kDefinitionFiles.size(); i-- > 0;) {
    ReleaseString(c, (table + int32_t(i)).at<GuestString>());
  }
}

void InitSharedVector(GuestContext& c) {
  ConstructVector(c, c.Data<GuestVector>(sym::SharedWordVector));
  RegisterAtExit(c, sym::DestroySharedVector);
}
void DestroySharedVector(GuestContext& c) { DestroyVector(c, c.Data<GuestVector>(sym::SharedWordVector)); }

void InitTextureRegistry(GuestContext& c) {
  ConstructVector(c, c.Data<GuestVector>(sym::TextureRegistry));
  RegisterAtExit(c, sym::DestroyTextureRegistry);
}
void DestroyTextureRegistry(GuestContext& c) { DestroyVector(c, c.Data<GuestVector>(sym::TextureRegistry)); }

void InitVideoConfigTemplate(GuestContext& c) {
  const gp<VideoConfig> config = c.Data<VideoConfig>(sym::VideoConfigTemplate);
  AssignLiteral(c, config.at<GuestString>(offsetof(VideoConfig, variant)), sym::VideoVariantName, 5);
  AssignLiteral(c, config.at<GuestString>(offsetof(VideoConfig, second_name)), sym::VideoSecondName, 5);
  config->width = 640;
  config->height = 480;
  config->mode_a = 0xFFFFFFFF;
  config->mode_b = 0xFFFFFFFF;
  config->flag_a = 0;
  config->flag_b = 0;
  config->word76 = 0;
  const float zero = *c.Data<be<float>>(sym::ZeroFloat);
  config->float80 = zero;
  config->float84 = zero;
  AssignLiteral(c, config.at<GuestString>(offsetof(VideoConfig, third_name)), sym::VideoThirdName, 3);
  MakeEmpty(config.at<GuestString>(offsetof(VideoConfig, fourth_name)));
  RegisterAtExit(c, sym::DestroyVideoConfigTemplate);
}

void VideoConfigDestructor(GuestContext& c, gp<VideoConfig> config) {
  for (size_t offset : {offsetof(VideoConfig, fourth_name), offsetof(VideoConfig, third_name),
                        offsetof(VideoConfig, second_name), offsetof(VideoConfig, variant)}) {
    ReleaseString(c, config.at<GuestString>(int32_t(offset)));
  }
}

void DestroyVideoConfigTemplate(GuestContext& c) {
  c.Call(sym::VideoConfig_Destructor, c.Data<VideoConfig>(sym::VideoConfigTemplate));
}
void RegisterLiveVideoConfig(GuestContext& c) { RegisterAtExit(c, sym::DestroyLiveVideoConfig); }
void DestroyLiveVideoConfig(GuestContext& c) {
  c.Call(sym::VideoConfig_Destructor, c.Data<VideoConfig>(sym::VideoConfigLive));
}

void InitFrameStatistics(GuestContext& c) {
  const gp<FrameStatistics> stats = c.Data<FrameStatistics>(sym::FrameStatistics);
  for (auto& word : stats->words) word = 0;
  stats->profiler = 0;
}

void InitFirstList(GuestContext& c) {
  c.Call(sym::List8_List8, c.Address(sym::FirstList8));
  RegisterAtExit(c, sym::DestroyFirstList);
}
void DestroyFirstList(GuestContext& c) { c.Call(sym::List8_Destructor, c.Address(sym::FirstList8)); }
void InitSecondList(GuestContext& c) {
  c.Call(sym::List8_List8, c.Address(sym::SecondList8));
  RegisterAtExit(c, sym::DestroySecondList);
}
void DestroySecondList(GuestContext& c) { c.Call(sym::List8_Destructor, c.Address(sym::SecondList8)); }

void RegisterDataRootPath(GuestContext& c) { RegisterAtExit(c, sym::DestroyDataRootPath); }
void DestroyDataRootPath(GuestContext& c) { ReleaseString(c, c.Data<GuestString>(sym::DataRootPath)); }

XRT_GUEST_ROUTINE(sym::InitDefinitionLoadTable, InitDefinitionLoadTable);
XRT_GUEST_ROUTINE(sym::DestroyDefinitionLoadTable, DestroyDefinitionLoadTable);
XRT_GUEST_ROUTINE(sym::InitSharedVector, InitSharedVector);
XRT_GUEST_ROUTINE(sym::DestroySharedVector, DestroySharedVector);
XRT_GUEST_ROUTINE(sym::InitVideoConfigTemplate, InitVideoConfigTemplate);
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
