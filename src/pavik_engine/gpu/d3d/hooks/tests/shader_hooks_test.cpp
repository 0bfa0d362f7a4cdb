/*
 * Tests how guest shaders are tied to host records, through creation from a container and through
 * registration of an object whose microcode lies elsewhere. A container's hash selects a cache
 * entry in the fake renderer, and later lookups go by guest address and shader kind through caches
 * that also remember misses. The tests check that those caches follow creation, registration and
 * destruction. They also cover binding vertex declarations, deriving a layout from a shader's
 * fetch list, and host shaders that fail to build.
 */
#include <gtest/gtest.h>

#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/fake_renderer_link.h"
#include "src/pavik_engine/gpu/render/shader_library/shader_library.h"

namespace pavik::gpu {
namespace {

ShaderCacheEntry EntryOf(uint64_t hash) {
  ShaderCacheEntry entry{};
  entry.hash = hash;
  return entry;
}

class ShaderTest : public testing_support::DeviceTest {
 protected:
  ShaderTest() { EXPECT_TRUE(records::Init()); }
  // A container of `kind` whose microcode is one word.
  uint32_t Container(uint32_t kind, uint32_t code) {
    // Kind 0 sets the lowest flag bit. The header is 36 bytes long, so the single microcode word
    // lies at +36, and a different word gives a different hash.
    return Object({{0, 0x102A1100 | (kind == 0 ? 1u : 0u)}, {4, 36}, {8, 4}, {36, code}}, 64);
  }
  uint64_t HashOf(uint32_t container) { return HashShaderContainer(GuestToHost(container)); }
  // A guest pixel shader object whose container header lies at +40 and
  // whose microcode lies apart, in physical memory.
  uint32_t PixelObject(uint32_t code_word) {
    const uint32_t object = Object({{40, 0x102A1100}, {44, 36}, {48, 4}}, 128);
    // Kept in a member because RegisterPixel passes it as the second argument; PixelObject must
    // therefore run first.
    microcode_ = records::AllocPhysicalBlock(0x10000);
    Poke<uint32_t>(microcode_, code_word);
    return object;
  }
  void RegisterPixel(uint32_t object) {
    ctx().r3 = object, ctx().r4 = microcode_;
    XGRegisterPixelShader_hook(ctx(), base());
  }
  testing_support::FakeRendererLink renderer_;
  uint32_t microcode_ = 0;
};

TEST_F(ShaderTest, RecordsFindTheirBuiltInEntry) {
  const uint32_t known = Container(0, 7);
  // The entry is filed under the same hash that creating the record computes, which is how the two
  // meet.
  renderer_.entries[HashOf(known)] = EntryOf(HashOf(known));
  const uint32_t a = CreateShaderRecord(known, 0);
  ShaderRecord* record = FindShaderRecord(a);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->entry, &renderer_.entries[HashOf(known)]);
  // Pins the entry pointer at byte 40 of the record, so adding or moving a field before it fails
  // here.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(record) + 40,
            reinterpret_cast<const uint8_t*>(&record->entry));
  EXPECT_EQ(LookupShaderRecord(a, 0), record);
  EXPECT_EQ(LookupShaderRecord(a, 1), nullptr);  // not a pixel shader
  // Creating the record handed its entry to the renderer for building in advance, once.
  EXPECT_EQ(renderer_.prebuilt, std::vector<const ShaderCacheEntry*>{record->entry});
  ResourceDestroy(a);
  EXPECT_EQ(LookupShaderRecord(a, 0), nullptr);
}

TEST_F(ShaderTest, ANewRecordAtACachedAddressIsFound) {
  const uint32_t first = CreateShaderRecord(Container(1, 1), 1);
  ResourceDestroy(first);
  EXPECT_EQ(LookupShaderRecord(first, 1), nullptr);  // the caches now answer null
  const uint32_t second = CreateShaderRecord(Container(1, 2), 1);
  // The test depends on getting the same address back: the null cached for it above must give way
  // to the new record.
  ASSERT_EQ(second, first);  // the heap hands the block out again
  EXPECT_EQ(LookupShaderRecord(second, 1), FindShaderRecord(second));
}

TEST_F(ShaderTest, RegisteringTheSameCodeKeepsTheRecord) {
  const uint32_t object = PixelObject(9);
  // Leaves a cached miss for this address, which the registration has to replace.
  EXPECT_EQ(LookupShaderRecord(object, 1), nullptr);  // cached null
  RegisterPixel(object);
  ShaderRecord* record = LookupShaderRecord(object, 1);
  ASSERT_NE(record, nullptr);
  // A registered object carries just the kind, 7, without the 0x00100000 that created shaders have
  // in this word.
  EXPECT_EQ(Peek<uint32_t>(object), 0x00000007u);
  EXPECT_EQ(Peek<uint32_t>(object + 24), microcode_);
  EXPECT_EQ(Peek<uint32_t>(object + 20), 0xFFFF0000u);
  const uint64_t hash = record->hash;
  RegisterPixel(object);
  // The microcode is unchanged, so registering again must keep the same record pointer.
  EXPECT_EQ(LookupShaderRecord(object, 1), record);
  // Changes the code in place at the same address. The next registration has to hash it anew and
  // replace the record.
  Poke<uint32_t>(microcode_, 10);
  RegisterPixel(object);
  ShaderRecord* replaced = LookupShaderRecord(object, 1);
  ASSERT_NE(replaced, nullptr);
  EXPECT_NE(replaced->hash, hash);
  ForgetRegisteredShader(object);
  EXPECT_EQ(LookupShaderRecord(object, 1), nullptr);
}

TEST_F(ShaderTest, RegisteringChecksTheContainer) {
  const uint32_t object = PixelObject(1);
  // The lowest flag bit is the one Container sets for kind 0; registration refuses it for a pixel
  // shader and leaves no record.
  Poke<uint32_t>(object + 40, 0x102A1101);  // a vertex container in a pixel shader
  RegisterPixel(object);
  EXPECT_TRUE(log().Contains(fmt::format("XGRegisterPixelShader {:08X}: no shader container at {:08X} (flags 102A1101)",
                                         object, object + 40)));
  EXPECT_EQ(LookupShaderRecord(object, 1), nullptr);
}

TEST_F(ShaderTest, AFailedHostShaderIsNotTriedAgain) {
  const uint32_t container = Container(1, 3);
  // The renderer knows the entry but hands out no host shader, so the first GetHostShader call
  // really attempts a creation.
  renderer_.entries[HashOf(container)] = EntryOf(HashOf(container));
  ShaderRecord* record = FindShaderRecord(CreateShaderRecord(container, 1));
  EXPECT_EQ(GetHostShader(record), nullptr);
  // The failure clears the entry, so the second call returns null without another attempt and the
  // counter stays at 1.
  EXPECT_EQ(record->entry, nullptr);
  EXPECT_EQ(GetHostShader(record), nullptr);
  EXPECT_EQ(renderer_.shaders_created, 1);
  EXPECT_TRUE(log().Contains(fmt::format("Creating shader {:016X} failed", record->hash)));
}

TEST_F(ShaderTest, BindingStoresTheDeclarationAndStreamWords) {
  const uint32_t shader = CreateShaderRecord(Container(0, 4), 0);
  // The first element is stream 0 at offset 0, the second stream 3 at offset 4; the type
  // 0xFFFFFFFF at +28 ends the list.
  const uint32_t list = Object({{0, 0x00010000}, {4, 0x002A23B9}, {12, 0x00030004}, {16, 0x002A23B9},
                                {28, 0xFFFFFFFF}},
                               64);
  const uint32_t declaration = CreateVertexDeclaration(list);
  // One word per stream: byte 4 belongs to stream 1 and byte 12 to stream 3. Stream 1 is copied
  // too, although the declaration does not use it.
  const uint32_t words = Object({{4, 0x11}, {12, 0x33}}, 64);
  ctx().r3 = shader, ctx().r5 = declaration, ctx().r6 = words;
  D3DVertexShader_Bind_hook(ctx(), base());
  ShaderRecord* record = LookupShaderRecord(shader, 0);
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->bound_declaration, nullptr);
  EXPECT_EQ(record->bound_declaration->layout_hash,
            FindVertexDeclarationRecord(declaration)->layout_hash);
  EXPECT_EQ(record->stream_words[1], 0x11u);
  EXPECT_EQ(record->stream_words[3], 0x33u);
  EXPECT_EQ(record->stream_words[0], 0u);
  ctx().r5 = shader;  // not a declaration: nothing
  D3DVertexShader_Bind_hook(ctx(), base());
  ResourceDestroy(declaration);
  // Destroying a declaration must tell the renderer to drop what it keeps for that address.
  EXPECT_EQ(renderer_.forgotten_streams, std::vector<uint32_t>{declaration});
}

TEST_F(ShaderTest, TheFetchListImpliesADeclaration) {
  const uint32_t container = Container(0, 6);
  ShaderCacheEntry entry = EntryOf(HashOf(container));
  // The shader's part of the shared input list starts at index 1, so the empty entry at index 0 is
  // skipped.
  entry.vertexInputOffset = 1;
  entry.vertexInputCount = 3;
  renderer_.vertex_inputs = {{},
                             {0, 0, 95, 57, 0, 5, 0},    // stream 0, position
                             {5, 0, 94, 6, 0, 2, 3},     // stream 1
                             {3, 0, 60, 57, 0, 5, 0}};   // not a vertex fetch
  renderer_.entries[entry.hash] = entry;
  ShaderRecord* record = FindShaderRecord(CreateShaderRecord(container, 0));
  const VertexDeclarationRecord* implied = BuildShaderVertexLayout(record);
  // Fetch constants count down from 95: 95 is stream 0 and 94 is stream 1, while 60 is left out,
  // so two elements remain.
  ASSERT_NE(implied, nullptr);
  ASSERT_EQ(implied->elements.size(), 2u);
  EXPECT_EQ(implied->elements[0].stream.get(), 0u);
  EXPECT_EQ(implied->elements[1].stream.get(), 1u);
  // Offsets and strides are in words in the fetch list and in bytes here: offset 3 becomes 12,
  // strides 5 and 2 become 20 and 8.
  EXPECT_EQ(implied->elements[1].offset.get(), 12u);
  EXPECT_EQ(record->implied_strides[0], 20u);
  EXPECT_EQ(record->implied_strides[1], 8u);
  // The layout is built once; a second call returns the same declaration.
  EXPECT_EQ(BuildShaderVertexLayout(record), implied);
}

TEST_F(ShaderTest, RegisteringAVertexShaderRebuildsItsBindingTable) {
  const uint32_t microcode = records::AllocPhysicalBlock(0x10000);
  const uint32_t object = Alloc(1024);
  Poke<uint32_t>(object + 100, 0xAAAA);  // cleared by the reset
  // The container header lies at +872 in a vertex shader object, not at +40 as in a pixel shader
  // object.
  Poke<uint32_t>(object + 872, 0x102A1101);
  Poke<uint32_t>(object + 876, 36);
  Poke<uint32_t>(object + 880, 4);
  Poke<uint32_t>(object + 888, 0x40);  // the table, from the microcode
  Poke<uint32_t>(object + 896, 16);    // x
  Poke<uint32_t>(object + 912, 0);     // list start
  Poke<uint32_t>(object + 916, 2);     // two entries
  // The list names the table entries in the order 1, 0, so the copied table is reversed.
  Poke<uint32_t>(object + 924, 1);
  Poke<uint32_t>(object + 928, 0);
  // Entries are three words long: entry 0 is 0x100 to 0x102, entry 1 is 0x103 to 0x105. Entry 1
  // lands at +68 and entry 0 follows 12 bytes later, at +80.
  for (uint32_t i = 0; i < 6; ++i) Poke<uint32_t>(microcode + 0x40 + 4 * i, 0x100 + i);
  ctx().r3 = object, ctx().r4 = microcode;
  XGRegisterVertexShader_hook(ctx(), base());
  EXPECT_EQ(Peek<uint32_t>(object), 0x00000006u);
  EXPECT_EQ(Peek<uint32_t>(object + 32), microcode);
  EXPECT_EQ(Peek<uint32_t>(object + 40), 0xFFFFFFFFu);
  EXPECT_EQ(Peek<uint32_t>(object + 68), 0x103u);  // entry 1 first
  EXPECT_EQ(Peek<uint32_t>(object + 80), 0x100u);
  EXPECT_EQ(Peek<uint32_t>(object + 100), 0u);
  EXPECT_NE(LookupShaderRecord(object, 0), nullptr);
}

}  // namespace
}  // namespace pavik::gpu
