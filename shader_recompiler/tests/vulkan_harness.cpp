/*
 * Draws one triangle with recompiled shaders on a Vulkan device and reads the targets back, so
 * that tests can compare pixel values. The suite setup makes the compiler and the pipeline layout,
 * and the first test to get through SetUp builds a vertex shader that the later ones share. Render
 * then goes from container to HLSL, to a pipeline, to a Frame. The options given to CreatePipeline
 * and Draw must agree, since both derive the targets and depth from them. The microcode helpers at
 * the end build pixel programs whose operands come from the constants that PixelOperands puts into
 * DrawInputs.
 */
#include "vulkan_harness.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "shader_recompiler/tools/glslang_compiler.h"
#include "spirv_compile.h"

namespace orvane::shader_recompiler::testing {
namespace {

using namespace rhi;

// Byte offsets in the shared constant block that the harness fills.
constexpr uint32_t kBoolWords = 512;
// These are byte offsets while sharedWords holds 32-bit words, so users divide by 4. The offsets
// must match the layout that the shader common header declares.
constexpr uint32_t kAlphaTestFunc = 556;
constexpr uint32_t kVertexFetchSlots = 576;
constexpr uint32_t kFetchDataSize = 972;
constexpr uint32_t kResolutionScale = 1336;

// The corners' fetch slot word is the data's byte offset (0) with the endian
// mode in its low bits (2: words byte-swapped, as guest memory holds them).
constexpr uint32_t kCornerSlotWord = 2;
constexpr Float4 kCorners[3] = {{-1, -1, 0.5f, 1}, {-1, 3, 0.5f, 1}, {3, -1, 0.5f, 1}};

// 256 registers of four floats, 16 bytes each, which makes 4096 bytes per stage.
constexpr uint32_t kStageConstantsSize = 256 * 16;
// Draw uploads this many bytes straight from sharedWords, so that array must hold at least 340
// words.
constexpr uint32_t kSharedSize = 1360;
constexpr uint32_t kExportSize = 256;

// The sets the generated shaders bind under glslang (see the shader common
// header): 0-3 the bindless tables (no harness shader samples), 4 unused,
// 5-7 the vertex, pixel and shared constants, 8 the fetch data and the
// memory-export buffer.
constexpr uint32_t kSetCount = 9;
constexpr uint32_t kVertexConstantsSet = 5, kPixelConstantsSet = 6, kSharedSet = 7, kBuffersSet = 8;
const RenderDescriptorRange kConstantRange[] = {{RenderDescriptorRangeType::CONSTANT_BUFFER, 1, 0}};
const RenderDescriptorRange kBufferRanges[] = {
    {RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER, 1, 0},
    {RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER, 1, 1},
};

// The pipeline layout and the descriptor sets are both made from this one description, which keeps
// them compatible. Sets outside 5 to 8 come back empty. The description points at the file-level
// range arrays, so it stays valid after the return.
RenderDescriptorSetDesc SetDesc(uint32_t set) {
  RenderDescriptorSetDesc desc;
  if (set >= kVertexConstantsSet && set <= kSharedSet) {
    desc.descriptorRanges = kConstantRange;
    desc.descriptorRangesCount = 1;
  } else if (set == kBuffersSet) {
    desc.descriptorRanges = kBufferRanges;
    desc.descriptorRangesCount = 2;
  }
  return desc;
}

// Reverses the four bytes, so 0x11223344 becomes 0x44332211.
uint32_t ByteSwap(uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

}  // namespace

// Three slots share one fetch constant, so the slot number is split into a constant (slot / 3) and
// a selector (slot % 3). The slot must be the one that DrawInputs fills with kCornerSlotWord.
VertexFetch CornerFetch() {
  VertexFetch corner;
  corner.dest = 1;
  corner.fetchConstant = kCornerSlot / 3;
  corner.selector = kCornerSlot % 3;
  corner.format = 38;  // 32_32_32_32_FLOAT
  // The stride counts words: four floats for each corner.
  corner.stride = 4;
  corner.swizzle = DestSwizzle("xyzw");
  return corner;
}

// Fetches a corner into r1 and exports r1 unchanged to 62. The sequence 0x1 marks the first
// instruction as a fetch.
ContainerSpec HarnessVertexShader() {
  return SimpleShader(true, {Encode(CornerFetch()), Encode(ExportTemp(62, 1))}, 0x1);
}

DrawInputs::DrawInputs() {
  // PixelOperands::placeIn writes constants 0 to 47, so these two must lie outside that range or
  // the operands would replace them. LoadPixelOperands relies on the 4.
  pixelConstants[kFourConstant] = {4, 4, 4, 4};
  pixelConstants[kOneConstant] = {1, 1, 1, 1};
  sharedWords[kAlphaTestFunc / 4] = 7;  // always passes
  sharedWords[kResolutionScale / 4] = std::bit_cast<uint32_t>(1.0f);
  sharedWords[kVertexFetchSlots / 4 + kCornerSlot] = kCornerSlotWord;
  // The size is in bytes: three corners of 16 bytes give 48.
  sharedWords[kFetchDataSize / 4] = sizeof(kCorners);
}

// Changes one bit and keeps the others in its word. Key 37 is bit 5 of word 129, as the bool words
// start at 512 / 4 = 128.
void DrawInputs::setBool(uint32_t key, bool value) {
  uint32_t& word = sharedWords[kBoolWords / 4 + key / 32];
  word = value ? word | (1u << (key % 32)) : word & ~(1u << (key % 32));
}

void ShaderHarnessTest::SetUpTestSuite() {
  VulkanTest::SetUpTestSuite();
  // Without a device the compiler and the layout stay null, and the tests must not get past SetUp.
  if (device_ == nullptr) return;
  compiler_ = deridivevov::CreateGlslangCompiler();
  std::vector<RenderDescriptorSetDesc> sets;
  // All nine sets go into the layout, the empty ones included, because a set's position in this
  // list is its set number in the shader.
  for (uint32_t set = 0; set < kSetCount; ++set) sets.push_back(SetDesc(set));
  RenderPipelineLayoutDesc desc;
  desc.descriptorSetDescs = sets.data();
  desc.descriptorSetDescsCount = kSetCount;
  layout_ = device_->createPipelineLayout(desc);
}

void ShaderHarnessTest::TearDownTestSuite() {
  // The shader and the layout came from the device, so they are released before the base class
  // tears down its own state.
  harnessVertexShader_.reset();
  layout_.reset();
  compiler_.reset();
  VulkanTest::TearDownTestSuite();
}

void ShaderHarnessTest::SetUp() {
  VulkanTest::SetUp();
  // A skip or fatal failure in the base SetUp returns from that function only, so it has to be
  // checked here before going on.
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_NE(layout_, nullptr);
  if (harnessVertexShader_ == nullptr) {
    harnessVertexShader_ = CreateShader(Recompile(HarnessVertexShader()), false);
  }
  ASSERT_NE(harnessVertexShader_, nullptr);
}

// A caller that wants more than the text, such as the shader flags, passes its own recompiler;
// otherwise a local one is used. A failed recompile marks the test as failed but still returns
// whatever text there is.
std::string ShaderHarnessTest::Recompile(const ContainerSpec& spec, ShaderRecompiler* recompiler) {
  ShaderRecompiler local;
  ShaderRecompiler& target = recompiler != nullptr ? *recompiler : local;
  std::string error;
  EXPECT_TRUE(target.recompile(BuildContainer(spec).bytes, ShaderCommonHeader(), error)) << error;
  return target.out;
}

std::unique_ptr<RenderShader> ShaderHarnessTest::CreateShader(const std::string& hlsl, bool pixelShader) {
  const std::vector<std::string> arguments = deridivevov::CompileArguments(pixelShader, false);
  const deridivevov::CompileOutput compiled = compiler_->Compile(hlsl, arguments);
  EXPECT_FALSE(compiled.object.empty()) << compiled.errors << "\n" << hlsl;
  // EXPECT_FALSE does not stop the function, so this return keeps an empty object away from
  // createShader. Callers must handle the null.
  if (compiled.object.empty()) return nullptr;
  return device().createShader(compiled.object.data(), compiled.object.size(), "main",
                               RenderShaderFormat::SPIRV);
}

// Returns null as soon as a shader fails to compile. The shaders made here are released on return,
// and the pipeline has been created by then.
std::unique_ptr<RenderPipeline> ShaderHarnessTest::CreatePipeline(const std::string& pixelHlsl,
                                                                  const PipelineOptions& options) {
  const std::unique_ptr<RenderShader> pixelShader = CreateShader(pixelHlsl, true);
  if (pixelShader == nullptr) return nullptr;
  std::unique_ptr<RenderShader> vertexShader;
  if (!options.vertexHlsl.empty()) {
    vertexShader = CreateShader(options.vertexHlsl, false);
    if (vertexShader == nullptr) return nullptr;
  }
  RenderGraphicsPipelineDesc desc;
  desc.pipelineLayout = layout_.get();
  // An empty vertexHlsl selects the shared vertex shader, which SetUp must have built.
  desc.vertexShader = vertexShader != nullptr ? vertexShader.get() : harnessVertexShader_.get();
  desc.pixelShader = pixelShader.get();
  for (uint32_t t = 0; t < options.targets; ++t) {
    desc.renderTargetFormat[t] = RenderFormat::R32G32B32A32_FLOAT;
  }
  desc.renderTargetCount = options.targets;
  if (options.depth) {
    desc.depthTargetFormat = RenderFormat::D32_FLOAT;
    desc.depthEnabled = true;
    desc.depthWriteEnabled = true;
    // With ALWAYS the depth test rejects nothing, so the depth read back is what the shader or the
    // triangle wrote, whatever the clear value was.
    desc.depthFunction = RenderComparisonFunction::ALWAYS;
  }
  desc.specConstants = options.specConstants.data();
  desc.specConstantsCount = static_cast<uint32_t>(options.specConstants.size());
  auto pipeline = device().createGraphicsPipeline(desc);
  EXPECT_NE(pipeline, nullptr);
  return pipeline;
}

Frame ShaderHarnessTest::Draw(const RenderPipeline& pipeline, const DrawInputs& inputs,
                              const PipelineOptions& options) {
  std::array<uint32_t, 12> corners{};
  // The slot word asks the shader to swap bytes on fetch, so the corners are stored swapped and
  // come out right. In the index, i / 4 picks the corner and i % 4 its component.
  for (uint32_t i = 0; i < 12; ++i) corners[i] = ByteSwap(std::bit_cast<uint32_t>(kCorners[i / 4][i % 4]));
  const std::vector<uint8_t> zeros(kStageConstantsSize, 0);
  auto vertexConstants = UploadBuffer(zeros.data(), kStageConstantsSize, RenderBufferFlag::CONSTANT);
  auto pixelConstants =
      UploadBuffer(inputs.pixelConstants.data(), kStageConstantsSize, RenderBufferFlag::CONSTANT);
  auto shared = UploadBuffer(inputs.sharedWords.data(), kSharedSize, RenderBufferFlag::CONSTANT);
  auto fetchData = UploadBuffer(corners.data(), sizeof(corners), RenderBufferFlag::STORAGE);
  // Bound because the layout declares a writable buffer at binding 1. Its contents are not read
  // back.
  auto exportData = CreateBuffer(kExportSize, RenderHeapType::DEFAULT, RenderBufferFlag::STORAGE);

  std::array<std::unique_ptr<RenderDescriptorSet>, kSetCount> sets;
  // Sets 0 to 4 stay null in the array and are not bound, because the harness shaders do not use
  // them.
  for (uint32_t set = kVertexConstantsSet; set < kSetCount; ++set) {
    sets[set] = device().createDescriptorSet(SetDesc(set));
  }
  sets[kVertexConstantsSet]->setBuffer(0, vertexConstants.get(), kStageConstantsSize);
  sets[kPixelConstantsSet]->setBuffer(0, pixelConstants.get(), kStageConstantsSize);
  sets[kSharedSet]->setBuffer(0, shared.get(), kSharedSize);
  sets[kBuffersSet]->setBuffer(0, fetchData.get(), sizeof(corners));
  sets[kBuffersSet]->setBuffer(1, exportData.get(), kExportSize);

  RenderTextureDesc textureDesc;
  textureDesc.dimension = RenderTextureDimension::TEXTURE_2D;
  textureDesc.width = kTargetSize;
  textureDesc.height = kTargetSize;
  textureDesc.depth = 1;
  textureDesc.mipLevels = 1;
  textureDesc.arraySize = 1;
  std::vector<std::unique_ptr<RenderTexture>> colours;
  std::vector<const RenderTexture*> attachments;
  for (uint32_t t = 0; t < options.targets; ++t) {
    textureDesc.format = RenderFormat::R32G32B32A32_FLOAT;
    textureDesc.flags = RenderTextureFlag::RENDER_TARGET;
    colours.push_back(device().createTexture(textureDesc));
    attachments.push_back(colours.back().get());
  }
  std::unique_ptr<RenderTexture> depth;
  if (options.depth) {
    textureDesc.format = RenderFormat::D32_FLOAT;
    textureDesc.flags = RenderTextureFlag::DEPTH_TARGET;
    depth = device().createTexture(textureDesc);
  }
  RenderFramebufferDesc framebufferDesc;
  framebufferDesc.colorAttachments = attachments.data();
  framebufferDesc.colorAttachmentsCount = options.targets;
  framebufferDesc.depthAttachment = depth.get();
  auto framebuffer = device().createFramebuffer(framebufferDesc);

  Run([&](RenderCommandList& list) {
    // New textures have to be moved to a writable layout before the clears and the draw.
    std::vector<RenderTextureBarrier> barriers;
    for (const auto& colour : colours) barriers.push_back({colour.get(), RenderTextureLayout::COLOR_WRITE});
    if (depth != nullptr) barriers.push_back({depth.get(), RenderTextureLayout::DEPTH_WRITE});
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers.data(), uint32_t(barriers.size()));
    list.setFramebuffer(framebuffer.get());
    for (uint32_t t = 0; t < options.targets; ++t) {
      // Pixels that the shader kills keep this clear colour, which is how a test can tell them
      // from drawn ones.
      list.clearColor(t, {kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]});
    }
    if (depth != nullptr) list.clearDepthStencil(true, false, kClearDepth, 0);
    const RenderViewport viewport = {0, 0, float(kTargetSize), float(kTargetSize), 0, 1};
    const RenderRect scissor = {0, 0, int32_t(kTargetSize), int32_t(kTargetSize)};
    list.setViewports(&viewport, 1);
    list.setScissors(&scissor, 1);
    list.setGraphicsPipelineLayout(layout_.get());
    for (uint32_t set = kVertexConstantsSet; set < kSetCount; ++set) {
      list.setGraphicsDescriptorSet(sets[set].get(), set);
    }
    list.setPipeline(&pipeline);
    // Three vertices without a vertex buffer: the vertex shader reads the corners itself from the
    // fetch data in set 8.
    list.drawInstanced(3, 1, 0, 0);
  });

  // Each target read back through a buffer, rows packed.
  auto readBack = [&](RenderTexture& texture, RenderFormat format, uint32_t texelBytes, void* into) {
    // The buffer holds kPixels texels without padding, so kPixels must be the square of
    // kTargetSize. Pixel (x, y) ends up at element y * kTargetSize + x.
    auto readback = CreateBuffer(uint64_t(kPixels) * texelBytes, RenderHeapType::READBACK, 0);
    Run([&](RenderCommandList& list) {
      const RenderTextureBarrier toSource = {&texture, RenderTextureLayout::COPY_SOURCE};
      list.barriers(RenderBarrierStage::COPY, nullptr, 0, &toSource, 1);
      const auto rows = RenderCopyLocation::PlacedFootprint(readback.get(), format, kTargetSize,
                                                            kTargetSize, 1, kTargetSize);
      list.copyTextureRegion(rows, RenderCopyLocation::Subresource(&texture));
    });
    // Mapping here depends on Run having finished the copy on the GPU.
    std::memcpy(into, readback->map(), size_t(kPixels) * texelBytes);
    readback->unmap();
  };
  Frame frame;
  // The targets must be sized before readBack gets a pointer into each of them. Without depth,
  // frame.depth keeps its initial contents.
  frame.targets.resize(options.targets);
  for (uint32_t t = 0; t < options.targets; ++t) {
    readBack(*colours[t], RenderFormat::R32G32B32A32_FLOAT, sizeof(Float4), frame.targets[t].data());
  }
  if (depth != nullptr) readBack(*depth, RenderFormat::D32_FLOAT, sizeof(float), frame.depth.data());
  return frame;
}

Frame ShaderHarnessTest::Render(const ContainerSpec& pixel, const DrawInputs& inputs,
                                const PipelineOptions& options) {
  const auto pipeline = CreatePipeline(Recompile(pixel), options);
  // The failure has already been recorded by then. The Frame returned has no target data, so a
  // caller must check before indexing into it.
  if (pipeline == nullptr) return {};
  return Draw(*pipeline, inputs, options);
}

// --- pixel programs ------------------------------------------------------------

PixelOperands::PixelOperands() {
  static constexpr float kValues[8] = {-2.0f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 1.5f, 2.25f};
  for (uint32_t p = 0; p < kPixels; ++p) {
    for (uint32_t i = 0; i < 4; ++i) {
      // For pixel 1 and component 2 the index is (3 + 10) % 8 = 5, which gives 1.0. The indices of
      // a and b differ by 2p - 2i + p / 8. For pixels 0 to 7 that is a multiple of 8 just where i
      // equals p % 4, and for pixels 8 to 15 it is odd, so it never is.
      a[p][i] = kValues[(3 * p + 5 * i) % 8];
      // Pixels 0-7 have one component equal to a's, pixels 8-15 none.
      b[p][i] = kValues[(5 * p + 3 * i + p / 8) % 8];
      c[p][i] = kValues[(7 * p + i + 2) % 8];
    }
  }
  // These overrides must follow the loop, which would otherwise overwrite them. They add cases the
  // pattern lacks: two pixels with all components equal, and one where two zeros meet. For pixel
  // 9, a.x has index 27 % 8 = 3, which is already 0.0, so b.x is the one to set.
  b[6] = a[6];  // equal operands
  b[13] = a[13];
  b[9][0] = 0.0f;  // a.x and b.x both 0
}

// Rows of 16 constants: a from 0, b from 16 and c from 32. LoadPixelOperands reads with the same
// spacing, so the two must change together.
void PixelOperands::placeIn(DrawInputs& inputs) const {
  for (uint32_t p = 0; p < kPixels; ++p) {
    inputs.pixelConstants[p] = a[p];
    inputs.pixelConstants[16 + p] = b[p];
    inputs.pixelConstants[32 + p] = c[p];
  }
}

AluSource Temp(uint32_t reg, std::string_view swizzle) {
  return AluSource{reg, true, SourceSwizzle(swizzle)};
}
AluSource Constant(uint32_t index) { return AluSource{index, false, 0}; }

// Op 2 takes two operands, and given the same source twice it returns that source unchanged.
Alu Move(uint32_t dest, AluSource source, uint32_t mask) {
  Alu alu;
  alu.vectorOp = 2;
  alu.vectorDest = dest;
  alu.vectorMask = mask;
  alu.src1 = source;
  alu.src2 = source;
  return alu;
}

// With the export flag set, the destination number names an export register and no longer a
// temporary.
Alu ExportTemp(uint32_t target, uint32_t source, uint32_t mask) {
  Alu alu = Move(target, Temp(source), mask);
  alu.exports = true;
  return alu;
}

// Leaves the pixel's a, b and c in r10, r11 and r12, and overwrites r1 and a0 on the way. It needs
// the pixel position in r0, which PixelProgram arranges, and constants filled by placeIn. A pixel
// with x 2 and y 1 gets index 1 * 4 + 2 = 6 and so loads constants 6, 22 and 38.
std::vector<InstructionWords> LoadPixelOperands() {
  // r1.x = r0.y * 4 + r0.x
  Alu index;
  index.vectorOp = 11;
  index.vectorDest = 1;
  index.vectorMask = 0x1;
  index.src1 = Temp(0, "y");
  index.src2 = Constant(kFourConstant);
  index.src3 = Temp(0, "x");
  // ps = r1.x and a0 = floor(r1.x + 0.5): scalar operands A and B both r1.x.
  Alu address;
  // The address register must be set before the loads below, which index with it. Adding 0.5
  // before the floor keeps a value slightly under a whole number from dropping to the one below.
  address.scalarOp = 23;
  address.src3 = AluSource{1, true, 0x40};
  std::vector<InstructionWords> list = {Encode(index), Encode(address)};
  for (uint32_t row = 0; row < 3; ++row) {
    Alu load = Move(10 + row, Constant(16 * row));
    // Move reads its source through both operands, so both must be relative. With just one
    // flagged, the op would mix two different constants.
    load.relativeFirst = load.relativeSecond = load.relativeA0 = true;
    list.push_back(Encode(load));
  }
  return list;
}

ContainerSpec PixelProgram(const std::vector<InstructionWords>& instructions, uint32_t outputs) {
  std::vector<uint64_t> controlFlow;
  for (size_t at = 0; at < instructions.size(); at += 6) {
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(6, instructions.size() - at));
    // Splits the program into blocks of six, and the last one ends it. The five instructions of
    // LoadPixelOperands leave one place free in the first block.
    controlFlow.push_back(Exec(static_cast<uint32_t>(at), count, at + 6 >= instructions.size()));
  }
  ContainerSpec spec;
  spec.microcode = BuildMicrocode(controlFlow, instructions);
  spec.pixelOutputs = outputs;
  // Requests the pixel position in r0, where LoadPixelOperands expects it, so a program must not
  // overwrite r0 before that code has run.
  spec.pixelPositionInfo = kPixelPositionInR0;
  return spec;
}

}  // namespace orvane::shader_recompiler::testing
