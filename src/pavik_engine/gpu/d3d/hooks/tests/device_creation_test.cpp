/*
 * Creates guest devices through the creation hook and checks the record, the guest's output word,
 * the library's device holder and what the renderer is told. The fixture supplies the library
 * tables that creation reads and remembers the devices made, so that its destructor can destroy
 * their surfaces and check that no EDRAM stays taken. Other tests release a device and create
 * again to see whether the record's address comes back, which depends on the reference count and
 * on whether a renderer holds the device. The rest cover private devices, missing parameters, a
 * set-up that fails midway and the capability copy.
 */
#include <gtest/gtest.h>

#include <functional>

#include "src/pavik_engine/gpu/d3d/hooks/device/device_creation.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/draw_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/fences.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/edram.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/fake_renderer_link.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/resource_fixture.h"

namespace pavik::gpu {
namespace {

// Tests that create devices need no clean-up of their own for the front buffer and default
// surfaces, as long as the device address is in the created list.
class CreationFixture : public testing_support::ResourceFixture {
 protected:
  CreationFixture() {
    GuestLibrary().render_state_table = Alloc(12 * kRenderStateCount);
    GuestLibrary().sampler_state_table = Alloc(12 * kSamplerStateCount);
    GuestLibrary().library_words = Object({{0, 0x1111}, {4, 0x2222}}, 8);
    // A recognisable value, so that a test can tell a holder left alone from one that was
    // overwritten.
    Poke<uint32_t>(device_holder_, 0xD0D0);  // an earlier device
  }
  ~CreationFixture() override {
    // A record made twice is listed twice; its objects go once.
    for (uint32_t address : created_) {
      // The words are cleared through references into the record itself, so a second visit to the
      // same address finds zeros and destroys nothing twice.
      GuestDeviceState& d = *GuestDeviceRef::FromGuest(address).host;
      for (be<uint32_t>* word : {&d.front_buffer, &d.default_render_target, &d.default_depth_surface}) {
        if (*word != 0) ResourceDestroy(*word);
        *word = 0;
      }
    }
    // Runs after every test of this fixture, so a surface that keeps its EDRAM fails the test that
    // made it.
    EXPECT_EQ(EdramFreeUnits(), kEdramUnitCount);
  }
  // Presentation parameters of a 1280 x 720 back buffer.
  uint32_t Parameters(uint32_t multisample, bool depth) {
    return Object({{0, 1280}, {4, 720}, {8, 6}, {16, multisample}, {36, depth ? 1u : 0u},
                   {40, 0x16}, {64, 0x18280186}, {96, 0xABCDEF01}, {120, 1}},
                  128);
  }
  // Passes the type in r4, creation flags in r6, parameters in r7 and the output address in r8.
  // The device is read from the output word, the status from r3. A failed creation returns 0 and
  // is not listed for clean-up.
  uint32_t Create(uint32_t type, uint32_t parameters, uint32_t* status = nullptr) {
    const uint32_t out = Alloc(4);
    // Stored before the hook runs, because a renderer link may read the output word in the middle
    // of the call.
    last_output_ = out;
    ctx().r4 = type, ctx().r6 = 0x10, ctx().r7 = parameters, ctx().r8 = out;
    Direct3D_CreateDevice_hook(ctx(), base());
    if (status) *status = static_cast<uint32_t>(ctx().r3);
    const uint32_t device = Peek<uint32_t>(out);
    if (device != 0) created_.push_back(device);
    return device;
  }
  GuestDeviceState& Record(uint32_t device) { return *GuestDeviceRef::FromGuest(device).host; }
  std::vector<uint32_t> created_;
  uint32_t last_output_ = 0;
};

// The renderer as told the device, noting what the game's output word holds
// at that moment.
struct OutputWatchingLink : testing_support::FakeRendererLink {
  // Must be set before a device is created with this link, since calling an empty function object
  // throws.
  std::function<void()> on_device;
  // The callback runs before the base class records the device, so it sees guest memory as it
  // stands at the hand-over.
  void SetGuestDevice(uint32_t device) override {
    on_device();
    FakeRendererLink::SetGuestDevice(device);
  }
};

TEST_F(CreationFixture, ACreatedDeviceCarriesItsInitialWords) {
  OutputWatchingLink renderer;
  uint32_t output_when_handed_over = 0;
  // Captures by reference and reads the output address only when called, by which time Create has
  // set it.
  renderer.on_device = [&] { output_when_handed_over = Peek<uint32_t>(last_output_); };
  uint32_t status = 1;
  const uint32_t device = Create(0, Parameters(0, true), &status);
  ASSERT_NE(device, 0u);
  EXPECT_EQ(status, 0u);
  GuestDeviceState& d = Record(device);
  struct Row {
    uint32_t offset, value;
  };
  // The expected values mix constants with words taken from the inputs, such as 0x1111 and 0x2222
  // from the library words and 1280 × 720 from the parameters. Others are addresses inside the new
  // record or the dummy ring, so the rows can only be built once the device exists.
  for (const Row& row : {Row{60, 1}, Row{10880, 0x1111}, Row{10884, 0x2222}, Row{10892, 0},
                         Row{10896, device + 29184}, Row{16936, device + 24320},
                         Row{24192, 0x0C000010}, Row{21768, 0xFFFFFFFF}, Row{21772, 0xFFFFFFFF},
                         Row{21752, 1280}, Row{21756, 720}, Row{21760, 1280}, Row{21764, 60},
                         Row{23592, 0xFFFFFFFF}, Row{23752, 0xFFFFFFFF}, Row{16916, 0xFFFFFFFF},
                         Row{10428, 0x20002000},
                         Row{11992, device + 12368}, Row{12424, 0x002A23B9}, Row{12884, 0xFFFFFFFF},
                         Row{13752, 1280}, Row{13756, 720}, Row{13816, 0x28280106},
                         Row{13956, 3}, Row{13972, 3}, Row{48, DummyRing()},
                         Row{52, DummyRing() + kDummyRingSize}, Row{56, DummyRing() + 0x3C0000}}) {
    EXPECT_EQ(d.Word(row.offset), row.value) << "word " << row.offset;
  }
  EXPECT_EQ(d.Float(21796), 50000000.0f);
  EXPECT_EQ(d.Float(21800), 1.0f / 50000000.0f);
  EXPECT_EQ(d.Word(13932), 0xABCDEF01u);
  EXPECT_EQ(d.device_flags & 0x02, 0);   // ready
  EXPECT_EQ(d.target_flags & 0x80, 0x80);
  EXPECT_EQ(d.shader_flags & 0x10, 0x10);
  EXPECT_NE(d.front_buffer.get(), 0u);
  // With depth asked for, a new device starts with its own default surfaces bound.
  EXPECT_EQ(d.render_targets[0].get(), d.default_render_target.get());
  EXPECT_EQ(d.depth_surface.get(), d.default_depth_surface.get());
  EXPECT_NE(d.default_depth_surface.get(), 0u);
  // The vector comparison also fixes the order; the two sections lie 28 bytes apart.
  EXPECT_EQ(critical_sections, (std::vector<uint32_t>{device + 15152, device + 15180}));
  EXPECT_EQ(Peek<uint32_t>(device_holder_), device);
  EXPECT_EQ(renderer.GuestDevice(), device);
  EXPECT_EQ(output_when_handed_over, device);  // the game's word is written first
  EXPECT_NE(d.Bytes()[16919] & 0x02, 0);  // a gamma ramp was set
  EXPECT_TRUE(log().Contains(fmt::format("Guest D3D device (type 0) created at {:#010x}", device)));
}

TEST_F(CreationFixture, ReleasedRecordsAreReused) {
  const uint32_t device = Create(0, 0);
  ASSERT_NE(device, 0u);
  // The count is written directly: from 3 a release leaves 2 and the record stays in use, while
  // from 1 it leaves 0 and the next creation takes the same address with its count back at 1.
  Record(device).reference_count = 3;
  ctx().r3 = device;
  D3DDevice_Release_hook(ctx(), base());
  EXPECT_EQ(ctx().r3, 2u);
  Record(device).reference_count = 1;
  ctx().r3 = device;
  D3DDevice_Release_hook(ctx(), base());
  EXPECT_EQ(ctx().r3, 0u);
  EXPECT_EQ(Create(0, 0), device);
  EXPECT_EQ(Record(device).reference_count.get(), 1u);
  // Releasing no device must simply answer 0.
  ctx().r3 = 0;
  D3DDevice_Release_hook(ctx(), base());
  EXPECT_EQ(ctx().r3, 0u);
}

TEST_F(CreationFixture, AReleasedDeviceKeepsItsVertexArea) {
  const uint32_t device = Create(0, 0);
  ASSERT_NE(device, 0u);
  const uint32_t area = DeviceBeginVertices(device, 4, 3, 16);
  ASSERT_NE(area, 0u);
  DeviceEndVertices(device);
  // A new device holds one reference, so this single release gives the record up.
  ctx().r3 = device;
  D3DDevice_Release_hook(ctx(), base());
  // The block still belongs to the device address: another reservation of
  // its size gets other memory.
  const uint32_t other = records::AllocPhysicalBlock(kVertexAreaSize);
  EXPECT_NE(other, area);
  // The record, made again, gets the same area at its next Begin.
  EXPECT_EQ(Create(0, 0), device);
  EXPECT_EQ(DeviceBeginVertices(device, 4, 3, 16), area);
  DeviceEndVertices(device);
  ForgetVertexArea(device);  // this guest memory ends with the test
}

TEST_F(CreationFixture, TheRenderersDeviceIsNotReused) {
  // A live renderer link makes the difference from the reuse test: creation hands it the address,
  // and the record must then not be given to another device even after its last release.
  testing_support::FakeRendererLink renderer;
  const uint32_t device = Create(0, 0);
  ctx().r3 = device;
  D3DDevice_Release_hook(ctx(), base());
  EXPECT_NE(Create(0, 0), device);
}

// The parameters ask for a back buffer and depth, yet type 2 gets no front buffer, no critical
// sections, and no entry in the library's holder or the renderer.
TEST_F(CreationFixture, DeviceTypeTwoStaysPrivate) {
  testing_support::FakeRendererLink renderer;
  const uint32_t device = Create(2, Parameters(0, true));
  ASSERT_NE(device, 0u);
  GuestDeviceState& d = Record(device);
  EXPECT_TRUE(critical_sections.empty());
  EXPECT_EQ(Peek<uint32_t>(device_holder_), 0xD0D0u);
  EXPECT_EQ(renderer.GuestDevice(), 0u);
  EXPECT_EQ(d.front_buffer.get(), 0u);
  EXPECT_EQ(d.device_flags & 0x02, 0x02);  // stays not ready
  EXPECT_EQ(d.Word(15144), 0xFFFFFFFFu);
  EXPECT_EQ(d.creation_flags.get(), 0u);
}

TEST_F(CreationFixture, NoParametersMakeNoSurfacesAndNoRamp) {
  const uint32_t device = Create(0, 0);
  GuestDeviceState& d = Record(device);
  EXPECT_EQ(d.front_buffer.get(), 0u);
  EXPECT_EQ(d.default_render_target.get(), 0u);
  // An untouched ramp is all zero bytes; the first other byte ends the test.
  for (uint8_t byte : d.gamma_ramp) ASSERT_EQ(byte, 0);
}

// A failed set-up keeps the record as the library's current device, with
// the surfaces made for it so far, and no later creation takes it.
TEST_F(CreationFixture, AFailedSetUpKeepsItsRecord) {
  // Leaves a released record for the failing creation to take up, so its address is known although
  // that creation returns 0.
  const uint32_t released = Create(0, 0);
  ctx().r3 = released;
  D3DDevice_Release_hook(ctx(), base());
  Poke<uint32_t>(device_holder_, 0xD0D0);
  testing_support::FakeRendererLink renderer;
  uint32_t status = 0;
  // At one sample 1280 × 720 needs 16 × 45 = 720 tiles of 80 × 16; multisample setting 2 takes
  // four times as many.
  EXPECT_EQ(Create(0, Parameters(2, false), &status), 0u);  // 2,880 tiles do not fit
  EXPECT_EQ(status, kOutOfMemory);
  EXPECT_TRUE(log().Contains("Direct3D_CreateDevice: InitializePresentationParameters failed"));
  EXPECT_EQ(Peek<uint32_t>(device_holder_), released);
  EXPECT_EQ(renderer.GuestDevice(), 0u);
  ASSERT_EQ(allocations.size(), 1u);  // the front buffer
  EXPECT_NE(Record(released).front_buffer.get(), 0u);
  // The front buffer made before the failure is kept, not rolled back, while the EDRAM is whole
  // again.
  EXPECT_TRUE(physical_freed.empty());
  EXPECT_EQ(EdramFreeUnits(), kEdramUnitCount);
  created_.push_back(released);  // its front buffer goes at the end
  const uint32_t device = Create(0, Parameters(0, false));
  EXPECT_NE(device, released);
  EXPECT_EQ(Peek<uint32_t>(device_holder_), device);
}

TEST_F(CreationFixture, TheCapabilityBlockIsCopiedOnlyToARecord) {
  // Marks the first and last words of the 304-byte block, so a copy that stops short is noticed.
  GuestLibrary().capabilities = Object({{0, 0xCAFE}, {300, 0xF00D}}, 304);
  const uint32_t record = Alloc(304);
  ctx().r4 = record;
  D3DDevice_GetDeviceCaps_hook(ctx(), base());
  EXPECT_EQ(Peek<uint32_t>(record), 0xCAFEu);
  EXPECT_EQ(Peek<uint32_t>(record + 300), 0xF00Du);
  // Passes when the call returns without writing through a null record.
  ctx().r4 = 0;
  D3DDevice_GetDeviceCaps_hook(ctx(), base());
}

}  // namespace
}  // namespace pavik::gpu
