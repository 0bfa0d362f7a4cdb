/*
 * Checks which vertex buffer range StreamBinder gives each slot of a draw: a queued upload, one
 * shared within the kick, a cached copy, a GPU-converted buffer or a small zero-filled range. Each
 * Run passes the fixture's inputs, ring, cache, queue and command list state through BindStreams,
 * and the test then looks at the recorded sink calls, the queue and the cache entry.
 * ConvertPendingStreams ends a kick, while NewCommandList only forgets what is bound, so tests use
 * them separately to tell the two kinds of reuse apart. The end of the file covers the stream
 * dump's log line and its ticket rule.
 */
#include <gtest/gtest.h>

#include <xxhash.h>

#include <array>
#include <cstring>
#include <vector>

#include "src/pavik_engine/gpu/render/draw/streams/stream_binding.h"
#include "src/pavik_engine/gpu/render/draw/streams/tests/stream_fixture.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using testing_support::CopyStream;
using testing_support::FakeStreamHost;

struct Bind {
  uint32_t slot;
  rhi::RenderVertexBufferView view;
  rhi::RenderInputSlot input;
};

class RecordingSink final : public VertexBufferSink {
 public:
  void SetVertexBuffer(uint32_t slot, const rhi::RenderVertexBufferView& view,
                       const rhi::RenderInputSlot& input) override {
    binds.push_back({slot, view, input});
  }
  // Searches from the newest call backwards, because a slot can be set several times in a test;
  // null when the slot was never set.
  const Bind* Last(uint32_t slot) const {
    for (auto it = binds.rbegin(); it != binds.rend(); ++it) {
      if (it->slot == slot) return &*it;
    }
    return nullptr;
  }
  std::vector<Bind> binds;
};

class StreamBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ring.Init(&host.device, "test ring", false));
    geometry.firstVertex = 0;
    geometry.vertexRange = 4;
    in.call = &call;
    in.layout = &layout;
    // This value becomes part of the stream's cache key, so CachedStreamTest has to look its entry
    // up with the same 0x77.
    in.layoutHash = 0x77;
    in.geometry = &geometry;
    in.vertexShaderHash = 0xABCD;
    // The lambda captures nothing and gets the fixture through its context argument. It reads
    // `sources` at the time of the call, so a test may change a stream's guest data between two
    // runs.
    in.guestData = [](void* context, uint32_t stream, FetchRange& out) {
      out = static_cast<StreamBindingTest*>(context)->sources[stream];
    };
    in.guestDataContext = this;
  }

  void UseStream(uint32_t s, uint32_t hostStride) {
    layout.streams[s] = CopyStream(hostStride);
    layout.streamMask |= 1u << s;
  }
  // Guest data of `vertices` vertices of 16 bytes for stream `s`.
  void GuestStream(uint32_t s, std::vector<uint8_t>& bytes, uint32_t stride = 16) {
    sources[s].data = bytes.data();
    sources[s].stride = stride;
    // 64 bytes at stride 16 give 4 elements. Stride 0 would divide by zero and stands for a single
    // element.
    sources[s].count = stride != 0 ? uint32_t(bytes.size() / stride) : 1;
  }
  bool Run() { return binder.BindStreams(in, rules, ring, sink, bound, cache, pending); }
  void NewCommandList() {
    // A fresh state with a new generation acts as a newly begun command list: the next Run has to
    // set its slots again even when the ranges are the same. The queue and the cache are left
    // alone.
    bound = CommandListState{};
    bound.generation = ++generation;
  }

  // Declared before the cache and the ring, which use it or its device, so that it is destroyed
  // after them.
  FakeStreamHost host;
  StreamCache cache{&host};
  PendingConversions pending;
  UploadRing ring;
  RecordingSink sink;
  CommandListState bound;
  uint64_t generation = 0;
  StreamBinder binder;
  StreamBindRules rules;
  DrawCall call;
  HostVertexLayout layout;
  DrawGeometry geometry;
  StreamBindInputs in;
  std::array<FetchRange, 16> sources{};
};

TEST_F(StreamBindingTest, ALayoutWithoutStreamsBindsOnlyTheDefaultSlot) {
  ASSERT_TRUE(Run());
  ASSERT_EQ(sink.binds.size(), 1u);
  EXPECT_EQ(sink.binds[0].slot, kDefaultAttributeSlot);
  EXPECT_EQ(sink.binds[0].view.size, 16u);
  // Stride 0 makes every vertex read the same 16 bytes.
  EXPECT_EQ(sink.binds[0].input.stride, 0u);
  // The same range again on the same list is not bound twice.
  ASSERT_TRUE(Run());
  EXPECT_EQ(sink.binds.size(), 1u);
  NewCommandList();
  ASSERT_TRUE(Run());
  ASSERT_EQ(sink.binds.size(), 2u);
  // The second list takes a new range of the ring for the default attributes instead of the first
  // list's range.
  EXPECT_NE(sink.binds[1].view.buffer.offset, sink.binds[0].view.buffer.offset);
}

TEST_F(StreamBindingTest, AFreshStreamIsQueuedAndSharedWithinTheKick) {
  std::vector<uint8_t> bytes(64, 3);
  UseStream(1, 16);
  GuestStream(1, bytes);
  ASSERT_TRUE(Run());
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_TRUE(pending[0].candidate);
  EXPECT_EQ(pending[0].count, 4u);
  const Bind* first = sink.Last(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->view.size, 64u);
  EXPECT_EQ(first->input.stride, 16u);
  // A second draw of the same data before the kick takes the same upload.
  NewCommandList();
  ASSERT_TRUE(Run());
  EXPECT_EQ(pending.size(), 1u);
  EXPECT_EQ(sink.Last(1)->view.buffer.offset, first->view.buffer.offset);
  // The same range on the same list for a tessellated draw steps per
  // instance: the slot is set again although buffer, offset, size and
  // stride are unchanged.
  const size_t bindsBefore = sink.binds.size();
  geometry.tessellated = 1;
  ASSERT_TRUE(Run());
  ASSERT_GT(sink.binds.size(), bindsBefore);
  EXPECT_EQ(sink.Last(1)->input.classification, rhi::RenderInputSlotClassification::PER_INSTANCE_DATA);
  geometry.tessellated = 0;
  // The pass empties the queue and moves the upload serial on, so the earlier upload is no longer
  // shared. The size of 1 expected below is therefore a newly queued conversion, not the first
  // one.
  pending.ConvertPendingStreams(cache);
  NewCommandList();
  ASSERT_TRUE(Run());
  EXPECT_EQ(pending.size(), 1u);
}

// The expected count is the smaller of the draw's range and the covered elements left after the
// first vertex: 4 covered, first 1 and range 8 give 3. The far row guards against unsigned wrap: 4
// - 0xFFFFFFF0 is 20 in 32 bits, which would let all 4 elements of the range through.
TEST_F(StreamBindingTest, TheElementsReadStayInsideTheFetchConstantsRange) {
  std::vector<uint8_t> bytes(64, 3);
  const struct {
    const char* what;
    uint32_t stride;
    uint32_t covered;    // elements the fetch constant covers
    uint32_t firstVertex;
    uint32_t range;
    bool data;
    uint32_t count;      // 0: zero-filled
    uint32_t bindStride;
    bool cached;         // gets a stream-cache entry
  } cases[] = {
      {"inside", 16, 4, 1, 3, true, 3, 16, true},
      {"the draw spans more vertices than covered", 16, 4, 1, 8, true, 3, 16, true},
      {"a range cut short by the fetch constant", 16, 2, 0, 4, true, 2, 16, true},
      {"stride 0 takes one element", 0, 1, 2, 4, true, 1, 0, false},
      {"first vertex at the end of the covered elements", 16, 4, 4, 4, true, 0, 16, false},
      {"first vertex far beyond them", 16, 4, 0xFFFFFFF0u, 4, true, 0, 16, false},
      {"nothing covered", 16, 0, 0, 4, true, 0, 16, false},
      {"no guest data", 0, 0, 0, 4, false, 0, 0, false},
  };
  for (const auto& c : cases) {
    // Every row gets its own cache, queue, list state and binder, so entry and queue counts start
    // at 0 and no upload of an earlier row can be shared.
    StreamCache fresh(&host);
    PendingConversions queue;
    CommandListState state;
    StreamBinder binder2;
    layout = HostVertexLayout{};
    UseStream(2, 16);
    sources[2] = {};
    if (c.data) {
      GuestStream(2, bytes, c.stride);
      // Replaces the count GuestStream worked out from the byte size, so a row can cover fewer
      // elements than the 64 bytes hold.
      sources[2].count = c.covered;
    }
    geometry.firstVertex = c.firstVertex;
    geometry.vertexRange = c.range;
    sink.binds.clear();
    ASSERT_TRUE(binder2.BindStreams(in, rules, ring, sink, state, fresh, queue)) << c.what;
    const Bind* bind = sink.Last(2);
    ASSERT_NE(bind, nullptr) << c.what;
    EXPECT_EQ(bind->input.stride, c.bindStride) << c.what;
    EXPECT_EQ(fresh.EntryCount(), c.cached ? 1u : 0u) << c.what;
    if (c.count == 0) {
      // Nothing is read from the guest here, but the slot still gets 16 bytes.
      EXPECT_EQ(queue.size(), 0u) << c.what;
      EXPECT_EQ(bind->view.size, 16u) << c.what;
    } else {
      ASSERT_EQ(queue.size(), 1u) << c.what;
      EXPECT_EQ(queue[0].count, c.count) << c.what;
      // First vertex 1 at stride 16 starts 16 bytes in; with stride 0 the source stays at the
      // start of the data whatever the first vertex is.
      EXPECT_EQ(queue[0].source, bytes.data() + size_t(c.stride == 0 ? 0 : c.firstVertex) * c.stride) << c.what;
      EXPECT_EQ(bind->view.size, c.count * 16u) << c.what;
    }
  }
}

TEST_F(StreamBindingTest, UserVerticesAreConvertedAtOnceAndNeverCached) {
  std::vector<uint8_t> user(64, 4);
  std::vector<uint8_t> buffer(64, 5);
  call.user_vertex_data = user.data();
  UseStream(0, 16);
  UseStream(1, 16);
  GuestStream(0, user);
  GuestStream(1, buffer);
  ASSERT_TRUE(Run());
  // Only stream 1 is queued and given a cache entry; stream 0 holds the draw's user vertices.
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].source, buffer.data());
  EXPECT_EQ(cache.EntryCount(), 1u);
  const Bind* userBind = sink.Last(0);
  ASSERT_NE(userBind, nullptr);
  const auto* fake = static_cast<const testing_support::FakeBuffer*>(userBind->view.buffer.ref);
  ASSERT_NE(fake, nullptr);
  // Turns the bound offset into a host pointer in the ring's first chunk. No ConvertPendingStreams
  // has run yet, so matching bytes show that the conversion took place inside Run.
  const uint8_t* converted = ring.chunks()[0].cpu + userBind->view.buffer.offset;
  EXPECT_EQ(std::memcmp(converted, user.data(), 64), 0);
}

TEST_F(StreamBindingTest, AnExportedStreamBindsTheGpuConvertedBuffer) {
  UseStream(3, 32);
  ConvertedStreamBindings exported;
  // The ring's buffer merely serves as a buffer to refer to. Stream 3 has no guest data in
  // `sources`, so the expected offset 512 and size 320 can only come from these bindings.
  exported.views[3] = rhi::RenderBufferReference(ring.chunks()[0].buffer.get(), 512);
  exported.sizes[3] = 320;
  in.exported = &exported;
  ASSERT_TRUE(Run());
  const Bind* bind = sink.Last(3);
  ASSERT_NE(bind, nullptr);
  EXPECT_EQ(bind->view.buffer.offset, 512u);
  EXPECT_EQ(bind->view.size, 320u);
  EXPECT_EQ(bind->input.stride, 32u);
  EXPECT_EQ(pending.size(), 0u);
}

// A stream that already has its copy in the cache.
class CachedStreamTest : public StreamBindingTest {
 protected:
  void SetUp() override {
    // The base SetUp has to come first: it readies the ring and the inputs that the runs below
    // need.
    StreamBindingTest::SetUp();
    UseStream(1, 16);
    GuestStream(1, bytes);
    // The first kick hashes the bytes, and the next two find them equal, raising stableCount to 1
    // and then 2, at which the copy is made. Fewer rounds would leave the entry without a copy.
    for (int kick = 0; kick < 3; ++kick) {
      NewCommandList();
      ASSERT_TRUE(Run());
      pending.ConvertPendingStreams(cache);
    }
    // The key is the source, layout hash, stream 1, stride 16, 4 elements and endian 0. The
    // pointer can be kept for the whole test because an unordered_map does not move its elements
    // when others are added.
    entry = cache.FindStreamEntry({uint64_t(uintptr_t(bytes.data())), 0x77, 1, 16, 4, 0});
    ASSERT_NE(entry, nullptr);
    ASSERT_FALSE(entry->copy.empty());
  }
  bool BoundTheCopy() const {
    const Bind* bind = sink.Last(1);
    return bind != nullptr && bind->view.buffer.ref == entry->copy.buffer &&
           bind->view.buffer.offset == entry->copy.offset;
  }

  std::vector<uint8_t> bytes = std::vector<uint8_t>(64, 6);
  StreamEntry* entry = nullptr;
};

// Several draws in one kick keep the copy, with the entry's hash stamp at the current epoch and
// nothing queued.
TEST_F(CachedStreamTest, TheExactRuleHashesOncePerKick) {
  rules.exact = true;
  for (int draw = 0; draw < 3; ++draw) {
    NewCommandList();
    ASSERT_TRUE(Run());
    EXPECT_TRUE(BoundTheCopy());
    EXPECT_EQ(entry->lastHashedEpoch, cache.CardsEpoch());
  }
  EXPECT_EQ(pending.size(), 0u);
  // Changed bytes found at the next kick: the copy goes and the stream is
  // uploaded fresh in the same call.
  pending.ConvertPendingStreams(cache);
  // The pass above advanced the epoch, which makes the entry's stamp out of date, so the next Run
  // hashes again and sees this change. Within the same kick the earlier hash would still count.
  bytes[0] = 1;
  NewCommandList();
  ASSERT_TRUE(Run());
  EXPECT_TRUE(entry->copy.empty());
  EXPECT_EQ(entry->rebuildCount, 1u);
  // The dropped copy's 64 bytes were the whole total.
  EXPECT_EQ(cache.TotalBytes(), 0u);
  EXPECT_EQ(pending.size(), 1u);
  EXPECT_FALSE(BoundTheCopy());
}

TEST_F(CachedStreamTest, WithoutTheExactRuleTheVerifierChecksEveryFourthFrame) {
  // The guest bytes never change in this test, so the copy stays bound in all twelve frames while
  // checks are queued beside it.
  rules.exact = false;
  std::vector<uint64_t> queuedAt;
  for (int frame = 0; frame < 12; ++frame) {
    const uint64_t before = entry->lastCheckedFrame;
    NewCommandList();
    ASSERT_TRUE(Run());
    EXPECT_TRUE(BoundTheCopy());
    // A moved stamp shows that this Run queued a check. The copy was made and stamped at frame 0,
    // so with an interval of 4 the checks can come at frames 4 and 8 at the earliest, which leaves
    // room for the two expected below.
    if (entry->lastCheckedFrame != before) queuedAt.push_back(cache.Frame());
    cache.AdvanceFrame();
  }
  ASSERT_FALSE(queuedAt.empty());
  for (size_t i = 1; i < queuedAt.size(); ++i) EXPECT_GE(queuedAt[i] - queuedAt[i - 1], kStreamCheckInterval);
  EXPECT_GE(queuedAt.size(), 2u);
}

TEST_F(StreamBindingTest, TheDumpLogsGuestAndConvertedWordsOfTheFirstTwoVertices) {
  // Each word repeats one byte, so it reads the same in either byte order. At stride 8 the last
  // two words belong to the third vertex, which the expected text leaves out although the draw
  // counts 3.
  const uint32_t words[6] = {0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555, 0x66666666};
  std::vector<uint8_t> bytes(sizeof(words));
  std::memcpy(bytes.data(), words, sizeof(words));
  UseStream(1, 8);
  GuestStream(1, bytes, 8);
  sources[1].guestAddress = 0x1234;
  geometry.vertexRange = 3;
  call.primitive_type = 4;
  call.count_word = 6;
  rules.dumpLooked = true;
  rules.dumpHash = in.vertexShaderHash;
  xrt::testkit::LogRecorder log;
  ASSERT_TRUE(Run());
  // The guest words go to the queue; the dump converts its own copy.
  EXPECT_TRUE(log.Contains("[streamdump] vs 000000000000ABCD stream 1 cpu 00001234 stride 8 host stride 8 endian 0 "
                           "first 0 count 3 prim 4 draw count 6: guest 11111111 22222222 | 33333333 44444444 | "
                           "host 11111111 22222222 33333333 44444444 "))
      << (log.lines().empty() ? std::string("no line") : log.lines().back().text);
  // The dump picks draws by vertex shader hash, so the same draw on a new list now logs nothing.
  rules.dumpHash = 0x1;
  log.Clear();
  NewCommandList();
  ASSERT_TRUE(Run());
  EXPECT_FALSE(log.Contains("[streamdump]"));
}

// After ticket 15 the next one written is 63, then every 64th: those whose remainder by 64 is 63,
// so 16 to 62 stay silent.
TEST(StreamDumpTicketTest, WritesTheFirstSixteenThenEverySixtyFourth) {
  std::vector<uint32_t> written;
  for (uint32_t ticket = 0; ticket < 200; ++ticket) {
    if (StreamDumpTicketWritten(ticket)) written.push_back(ticket);
  }
  const std::vector<uint32_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 63, 127, 191};
  EXPECT_EQ(written, expected);
}

}  // namespace
}  // namespace pavik::gpu
