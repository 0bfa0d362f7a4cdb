/*
 * Checks the file that remembers pipelines between runs: the bytes of one record, loading with its
 * upgrade and rejection paths, and appending. Tests build list files by hand with Header and
 * PutEntry, run a PipelineList on them, then compare the file's records and the jobs in the
 * prebuild registry. A list is used in the order Load, Append, Commit, and the file to append to
 * is chosen at the first Append from the pavik_pipeline_list setting. That setting and the
 * registry are shared by the process, so the fixture gives each test its own folder and restores
 * the setting. The last test covers the settings themselves.
 */
#include "src/pavik_engine/gpu/render/pipeline/pipeline_list.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_prebuild.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_record.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_settings.h"
#include "test_support.h"
#include "xrt/base/byte_order.h"
#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"
#include "xrt/testkit/log_recorder.h"

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace pavik::gpu {
namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::BasicKey;

using xrt::bytes::AppendLe32;
using xrt::bytes::Le32;

// Sixteen bytes: four letters and three little-endian words. Load accepts version 4 with 192-byte
// keys and version 3 with 184-byte ones; the other pairs are made for the rejection test.
Bytes Header(uint32_t version, uint32_t keySize) {
  Bytes out = {'R', 'N', 'P', 'L'};
  AppendLe32(out, version);
  AppendLe32(out, keySize);
  AppendLe32(out, 16);
  return out;
}
// The length counts the record alone and not its own four bytes, so a reader advances by 4 +
// length.
void PutEntry(Bytes& out, const Bytes& record) {
  AppendLe32(out, uint32_t(record.size()));
  out.insert(out.end(), record.begin(), record.end());
}

// A version 3 record: the version 4 one without key bytes 184 to 191.
Bytes OldRecord(const Bytes& record) {
  // Keeps key bytes 0 to 183 and goes on at 192, where the key ends and the layout begins, so a
  // 331-byte record shrinks to 323.
  Bytes out(record.begin(), record.begin() + 184);
  out.insert(out.end(), record.begin() + 192, record.end());
  return out;
}

// A file that cannot be opened comes back as empty bytes, hence the size checks before a test cuts
// out the header.
Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Replaces the whole file; empty bytes leave a file of length 0, which the empty-list cases need.
void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The records of a version 4 file, in order.
std::vector<Bytes> Records(const Bytes& file) {
  std::vector<Bytes> records;
  // The file must hold at least its 16 header bytes: the subtraction below is unsigned and would
  // wrap round on a shorter one.
  size_t at = 16;
  while (file.size() - at >= 4) {
    const uint32_t length = Le32(file.data() + at);
    // A length that runs past the end marks a torn entry, which is left out and ends the walk.
    if (file.size() - at - 4 < length) break;
    records.emplace_back(file.begin() + at + 4, file.begin() + at + 4 + length);
    at += 4 + length;
  }
  return records;
}

// Copies the keys under the registry's lock, so that callers can look at them without holding it.
std::vector<PipelineKey> InstalledKeys() {
  PrebuildRegistry& registry = Prebuild();
  std::lock_guard lock(registry.lock);
  std::vector<PipelineKey> keys;
  for (const auto& job : registry.jobs) keys.push_back(job->key);
  return keys;
}

// Points the list setting at a file in a fresh temporary folder. The two shaders are registered
// under hashes 0x1000 and 0x2000, because a record stores hashes and parsing has to find the
// shaders again by them.
class RecordFixture : public testing::Test {
 protected:
  void SetUp() override {
    vs = link.Add(0x1000);
    ps = link.Add(0x2000);
    layout = testing_support::TwoStreamLayout();
    xrt::cvar::SetFlagByName("drune_deko3d_alpha_spec", "false");
    drune::pavik_gpu::RefreshTuningSnapshot();
    // The test's name keeps the folders apart, and removing the folder first clears what an
    // interrupted run may have left.
    folder = std::filesystem::temp_directory_path() /
             ("pavik_pipeline_list_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    path = folder / "pipeline_list.bin";
    // Has to be read before UseList overwrites it.
    savedListSetting = pavik_pipeline_list();
    UseList(path);
  }
  void TearDown() override {
    xrt::cvar::SetFlagByName("pavik_pipeline_list", savedListSetting);
    std::filesystem::remove_all(folder);
  }

  static void UseList(const std::filesystem::path& list) {
    xrt::cvar::SetFlagByName("pavik_pipeline_list", xrt::path_to_utf8(list));
  }

  // Keys made here differ only in the layout hash, so a small number identifies a record in later
  // comparisons.
  PipelineKey Key(uint32_t hashValue) {
    PipelineKey key = BasicKey(vs, ps);
    key.vertexLayoutHash = hashValue;
    return key;
  }
  Bytes Record(uint32_t hashValue) { return SerializePipelineRecord(Key(hashValue), layout); }

  testing_support::ShaderTableLink link;
  const ShaderCacheEntry* vs = nullptr;
  const ShaderCacheEntry* ps = nullptr;
  HostVertexLayout layout;
  std::filesystem::path folder;
  std::filesystem::path path;
  std::string savedListSetting;
};

TEST_F(RecordFixture, RoundTripBringsTheKeyInLineWithTheSettings) {
  PipelineKey key = Key(7);
  key.reserved[3] = 9;
  key.alphaFunction = 3;
  key.variantFlags = kVariantNoGpr32;
  const Bytes record = SerializePipelineRecord(key, layout);
  // 276 bytes come before the elements, 192 of them the key. Each element takes 21 bytes plus the
  // letters of its name, 8 for POSITION and 5 for COLOR, so the record has 276 + 29 + 26 = 331
  // bytes.
  ASSERT_EQ(record.size(), 276u + (21 + 8) + (21 + 5));
  // The first 16 bytes hold the two shader hashes in place of the entry pointers, which would mean
  // nothing in another run.
  EXPECT_EQ(Le32(record.data()), 0x1000u);
  EXPECT_EQ(Le32(record.data() + 8), 0x2000u);

  PrebuildJob job;
  ASSERT_TRUE(ParsePipelineRecord(record.data(), record.size(), job));
  // Reserved bytes and variant flags do not survive the round trip, and keyHash has to be the hash
  // of the key after that clearing.
  PipelineKey expected = key;
  expected.reserved[3] = 0;
  expected.variantFlags = 0;
  expected.alphaFunction = 0;  // drune_deko3d_alpha_spec is off
  EXPECT_TRUE(job.key == expected);
  EXPECT_EQ(job.keyHash, PipelineKeyHash(expected));
  EXPECT_TRUE(job.layout.streams[0].used);
  EXPECT_EQ(job.layout.streams[3].stride, 8u);
  EXPECT_FALSE(job.layout.streams[1].used);
  ASSERT_EQ(job.layout.attributes.size(), 2u);
  EXPECT_STREQ(job.layout.attributes[0].semanticName, "POSITION");
  EXPECT_STREQ(job.layout.attributes[1].semanticName, "COLOR");
  EXPECT_EQ(job.layout.attributes[1].stream, 3u);
  EXPECT_EQ(job.layout.attributes[1].offset, 4u);
  EXPECT_EQ(job.layout.attributes[1].format, rhi::RenderFormat::R32G32B32A32_FLOAT);

  xrt::cvar::SetFlagByName("drune_deko3d_alpha_spec", "true");
  drune::pavik_gpu::RefreshTuningSnapshot();
  // The same bytes now give alpha function 3, so the record does store it and parsing drops it or
  // keeps it by the current setting. The variant flags are gone either way.
  PrebuildJob kept;
  ASSERT_TRUE(ParsePipelineRecord(record.data(), record.size(), kept));
  EXPECT_EQ(kept.key.alphaFunction, 3u);
  EXPECT_EQ(kept.key.variantFlags, 0u);
  xrt::cvar::SetFlagByName("drune_deko3d_alpha_spec", "false");
  drune::pavik_gpu::RefreshTuningSnapshot();
}

TEST_F(RecordFixture, RecordsThatDoNotParse) {
  HostVertexLayout many = layout;
  // 65 elements are one over the limit, and the 64 below are exactly on it.
  many.attributes.assign(65, {"TEXCOORD", 0, 2, rhi::RenderFormat::R32G32_FLOAT, 0, 0});
  HostVertexLayout most = many;
  most.attributes.resize(64);
  const Bytes good = Record(1);
  Bytes unknownVertex = good;
  // Turns the vertex hash 0x1000 into 0x1077, which is not in the shader table.
  unknownVertex[0] = 0x77;
  Bytes unknownPixel = good;
  unknownPixel[8] = 0x77;
  Bytes noPixel = good;
  // A pixel hash of 0 means that there is no pixel shader and parses, unlike a hash that is not
  // found.
  std::fill(noPixel.begin() + 8, noPixel.begin() + 16, 0);
  struct Case {
    const char* what;
    Bytes bytes;
    size_t length;
    bool parses;
  };
  // 191 is one byte short of the key, and 192 + 80 + 3 = 275 is one short of the 276 bytes before
  // the elements.
  const Case cases[] = {
      {"whole", good, good.size(), true},
      {"without pixel shader", noPixel, noPixel.size(), true},
      {"64 elements", SerializePipelineRecord(Key(1), most), 0, true},
      {"65 elements", SerializePipelineRecord(Key(1), many), 0, false},
      {"key cut short", good, 191, false},
      {"streams cut short", good, 192 + 80 + 3, false},
      {"element cut short", good, good.size() - 1, false},
      {"unknown vertex shader", unknownVertex, unknownVertex.size(), false},
      {"unknown pixel shader", unknownPixel, unknownPixel.size(), false},
  };
  for (const Case& c : cases) {
    PrebuildJob job;
    // A length of 0 in the table stands for the record's full size.
    const size_t length = c.length != 0 ? c.length : c.bytes.size();
    EXPECT_EQ(ParsePipelineRecord(c.bytes.data(), length, job), c.parses) << c.what;
  }
}

// Load rewrites the file in place: each key gets its missing bytes 184 to 191 as zeros, which
// makes the records equal to freshly serialized ones. No temporary file may stay beside the list.
TEST_F(RecordFixture, VersionThreeIsRewrittenAsVersionFour) {
  Bytes file = Header(3, 184);
  PutEntry(file, OldRecord(Record(1)));
  PutEntry(file, OldRecord(Record(2)));
  WriteFile(path, file);
  xrt::testkit::LogRecorder log;
  PipelineList list;
  list.Load();

  const Bytes rewritten = ReadFile(path);
  ASSERT_GE(rewritten.size(), 16u);
  EXPECT_EQ(Bytes(rewritten.begin(), rewritten.begin() + 16), Header(4, 192));
  const std::vector<Bytes> records = Records(rewritten);
  ASSERT_EQ(records.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(records[i].size(), OldRecord(Record(1)).size() + 8);
    for (size_t b = 184; b < 192; ++b) EXPECT_EQ(records[i][b], 0) << b;
    EXPECT_EQ(records[i], Record(uint32_t(i + 1)));
  }
  EXPECT_TRUE(log.Contains("Pipeline list " + path.string() +
                           ": version 3, 2 pipelines kept as version 4 (generic alpha test)"));
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
  EXPECT_EQ(InstalledKeys().size(), 2u);
}

// Version and key size have to agree, and a file of 15 bytes is one short of a header. Load
// removes such a list outright, without a .bad copy.
TEST_F(RecordFixture, BadHeadersAreDeletedWithoutAMessage) {
  const Bytes shortHeader = {'R', 'N', 'P', 'L', 4, 0, 0, 0, 192, 0, 0, 0, 16, 0, 0};
  struct Case {
    const char* what;
    Bytes header;
    bool entry;
  };
  const Case cases[] = {
      {"version 4 with 184-byte keys", Header(4, 184), true},
      {"version 3 with 192-byte keys", Header(3, 192), true},
      {"version 5", Header(5, 192), true},
      {"header cut short", {'R', 'N', 'P', 'L', 4, 0}, true},
      {"15 bytes", shortHeader, false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    Bytes file = c.header;
    // A valid record follows most headers, so that the rejection is due to the header and not to a
    // lack of records.
    if (c.entry) PutEntry(file, Record(1));
    WriteFile(path, file);
    xrt::testkit::LogRecorder log;
    PipelineList list;
    list.Load();
    EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".bad")) << c.what;
    EXPECT_FALSE(log.Contains("Pipeline list")) << c.what;
  }
}

TEST_F(RecordFixture, TornLastEntryDoesNotHideLaterAppends) {
  Bytes file = Header(4, 192);
  PutEntry(file, Record(1));
  Bytes torn;
  PutEntry(torn, Record(2));
  // The entry's length still says 331, but only 321 bytes follow it.
  torn.resize(torn.size() - 10);
  file.insert(file.end(), torn.begin(), torn.end());
  WriteFile(path, file);
  {
    // The inner block destroys this list before its file is read back.
    PipelineList list;
    list.Load();
    EXPECT_EQ(InstalledKeys().size(), 1u);
    // The torn tail has to be cut before this entry goes in. Otherwise its length of 331 would
    // take in the first 10 bytes of the new entry, and the rest would be read from the wrong
    // place.
    list.Append(Key(3), PipelineKeyHash(Key(3)), layout);
    list.Commit();
  }
  const std::vector<Bytes> records = Records(ReadFile(path));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], Record(1));
  EXPECT_EQ(records[1], Record(3));
  PipelineList again;
  again.Load();
  EXPECT_EQ(InstalledKeys().size(), 2u);
}

TEST_F(RecordFixture, EachKeyIsAppendedOnceAndReachesTheFileBeforeItsCommit) {
  Bytes file = Header(4, 192);
  PutEntry(file, Record(1));
  WriteFile(path, file);
  PipelineList list;
  list.Load();
  // Taken from the registry, so this is the key as Load parsed it and the list should already know
  // it.
  const PipelineKey loaded = InstalledKeys().at(0);
  list.Append(loaded, PipelineKeyHash(loaded), layout);  // read from the file
  // The first new append commits (no commit yet this run); the next ones
  // come within the second after it and wait for the next commit.
  list.Append(Key(2), PipelineKeyHash(Key(2)), layout);
  list.Append(Key(2), PipelineKeyHash(Key(2)), layout);
  list.Append(Key(3), PipelineKeyHash(Key(3)), layout);
  // Read while the list is still open and before Commit: the entries are in the file already, and
  // the Commit below may not add or repeat a record.
  const std::vector<Bytes> records = Records(ReadFile(path));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], Record(1));
  EXPECT_EQ(records[1], Record(2));
  EXPECT_EQ(records[2], Record(3));
  list.Commit();
  EXPECT_EQ(Records(ReadFile(path)), records);
}

TEST_F(RecordFixture, AppendsGoToTheFileTheSettingNamesAtTheFirstAppend) {
  // The loaded file ends in a torn entry: only that file would be cut.
  Bytes file = Header(4, 192);
  PutEntry(file, Record(1));
  file.insert(file.end(), {200, 0, 0, 0, 1, 2});
  WriteFile(path, file);
  PipelineList list;
  list.Load();
  const std::filesystem::path other = folder / "other_list.bin";
  // The setting changes between Load and the first Append, so the append creates the new file with
  // its own header.
  UseList(other);
  list.Append(Key(3), PipelineKeyHash(Key(3)), layout);
  list.Commit();
  // Equal byte for byte, torn end included, since the loaded file is not the one appended to.
  EXPECT_EQ(ReadFile(path), file);
  const Bytes written = ReadFile(other);
  ASSERT_GE(written.size(), 16u);
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 16), Header(4, 192));
  EXPECT_EQ(Records(written), std::vector<Bytes>{Record(3)});
}

// The header has to come first in both cases, because a later Load would delete a list without
// one.
TEST_F(RecordFixture, MissingOrEmptyFileGetsTheHeaderFirst) {
  for (const bool empty : {false, true}) {
    std::filesystem::remove(path);
    PipelineList list;
    list.Load();
    if (empty) WriteFile(path, {});  // made after the load, which deletes an empty list
    list.Append(Key(5), PipelineKeyHash(Key(5)), layout);
    list.Commit();
    const Bytes written = ReadFile(path);
    ASSERT_GE(written.size(), 16u) << empty;
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 16), Header(4, 192));
    EXPECT_EQ(Records(written).size(), 1u);
  }
}

// The folder does not exist and appending does not create it. The first failed append gives the
// warning; the second append and the commit stay silent.
TEST_F(RecordFixture, UnwritableListTurnsAppendingOff) {
  const std::filesystem::path missing = folder / "no such folder" / "pipeline_list.bin";
  UseList(missing);
  xrt::testkit::LogRecorder log;
  PipelineList list;
  list.Load();
  list.Append(Key(1), PipelineKeyHash(Key(1)), layout);
  list.Append(Key(2), PipelineKeyHash(Key(2)), layout);
  list.Commit();
  size_t warnings = 0;
  for (const xrt::testkit::LogLine& line : log.lines()) {
    warnings += line.text.find("cannot be written; pipelines are not built ahead next time") != std::string::npos;
  }
  EXPECT_EQ(warnings, 1u);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

#if defined(__linux__)
TEST_F(RecordFixture, AnAppendThatCannotBeWrittenTurnsAppendingOff) {
  // Under a file-size limit of 8 bytes (its signal ignored) the header
  // reaches the file only in part.
  xrt::testkit::LogRecorder log;
  PipelineList list;
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process when a write goes past the limit; when it is ignored, the
  // write fails with an error instead.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, so the process can raise it again afterwards.
  small.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  list.Append(Key(1), PipelineKeyHash(Key(1)), layout);
  list.Append(Key(2), PipelineKeyHash(Key(2)), layout);
  // From here on writing would work again, yet the size is still 8 at the end: once turned off,
  // appending stays off even for Commit.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);
  list.Commit();
  size_t warnings = 0;
  for (const xrt::testkit::LogLine& line : log.lines()) {
    warnings += line.text == "Pipeline list " + path.string() +
                                 " cannot be written; pipelines are not built ahead next time";
  }
  EXPECT_EQ(warnings, 1u);
  EXPECT_EQ(std::filesystem::file_size(path), 8u);
}
#endif

// Relative paths are taken from the executable's folder and absolute ones as they stand. Nothing
// is normalised, so the expected path for ../elsewhere.bin keeps its parent step. There is no
// fixture here, so the test saves and restores the list setting itself.
TEST(PipelineSettings, ListPathAndVariantLogSwitch) {
  const std::string saved = pavik_pipeline_list();
  const std::filesystem::path folder = xrt::filesystem::GetExecutableFolder();
  const std::filesystem::path elsewhere = std::filesystem::temp_directory_path() / "elsewhere.bin";
  struct PathCase {
    std::string value;
    std::filesystem::path expected;
  };
  for (const PathCase& c : std::vector<PathCase>{
           {(folder / "lists" / "absolute.bin").string(), folder / "lists" / "absolute.bin"},
           {"lists/pipelines.bin", folder / "lists" / "pipelines.bin"},
           // Places outside the program's folder are used as they are.
           {elsewhere.string(), elsewhere},
           {"../elsewhere.bin", folder / ".." / "elsewhere.bin"},
       }) {
    xrt::cvar::SetFlagByName("pavik_pipeline_list", c.value);
    EXPECT_EQ(PipelineListPath(), c.expected) << c.value;
  }
  xrt::cvar::SetFlagByName("pavik_pipeline_list", saved);

  struct Case {
    const char* text;
    bool value;
  };
  // The match is case-sensitive, so TRUE gives false where true gives true, and on is not among
  // the accepted words.
  for (const Case& c : {Case{"on", false}, Case{"1", true}, Case{"yes", true}, Case{"true", true}, Case{"TRUE", false},
                        Case{"0", false}}) {
    xrt::cvar::SetFlagByName("drune_deko3d_variant_log", c.text);
    EXPECT_EQ(drune_deko3d_variant_log(), c.value) << c.text;
  }
  xrt::cvar::SetFlagByName("drune_deko3d_variant_log", "false");
}

}  // namespace
}  // namespace pavik::gpu
