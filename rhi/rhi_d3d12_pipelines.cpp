// Direct3D 12 shaders, pipeline layouts (root signatures), compute, graphics
// and ray-tracing pipelines, and the ray-tracing build information.
#include <cstdio>
#include <cstring>
#include <set>

#include "rhi/rhi_d3d12.h"
#include "rhi/rhi_formats.h"
#include "xrt/base/per_thread.h"

namespace rhi {
namespace {

// Adding 255 and clearing the low eight bits goes up to the next multiple of 256: 0 stays 0, 1
// gives 256, 256 stays 256 and 257 gives 512. The build information below uses it for buffer
// sizes; 256 bytes is also the address alignment Direct3D 12 asks of acceleration structures and
// scratch memory.
uint64_t RoundUp256(uint64_t value) { return (value + 255) & ~uint64_t(255); }

// A pipeline whose state was refused has no native object to take the name.
void SetPipelineName(ID3D12Object* object, const std::string& name) {
  if (object != nullptr) {
    object->SetName(toWide(name).c_str());
  }
}

}  // namespace

// --- shaders ------------------------------------------------------------------

D3D12Shader::D3D12Shader(D3D12Device* device, const void* data, uint64_t size, const char* entryPointName,
                         RenderShaderFormat format)
    : entryPointName(entryPointName != nullptr ? entryPointName : ""), device(device), format(format) {
  // With a size of 0 the data pointer isn't read, so it may be null, and the code stays empty.
  if (size > 0) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied, so the caller may release its own buffer once the constructor returns.
    code.assign(bytes, bytes + size);
  }
}

// --- pipeline layouts ---------------------------------------------------------

namespace {

// Sorts the render types into the register classes of HLSL: constant buffers (b), writable views
// (u) and read-only views (t). Whatever isn't listed becomes a read-only view, SAMPLER too, so the
// caller must pick out sampler ranges before it calls this.
D3D12_DESCRIPTOR_RANGE_TYPE ViewRangeType(RenderDescriptorRangeType type) {
  switch (type) {
    case RenderDescriptorRangeType::CONSTANT_BUFFER:
      return D3D12_DESCRIPTOR_RANGE_TYPE_CBV;
    case RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_TEXTURE:
    case RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER:
      return D3D12_DESCRIPTOR_RANGE_TYPE_UAV;
    default:
      return D3D12_DESCRIPTOR_RANGE_TYPE_SRV;
  }
}

// A static sampler is made visible to one stage or to all of them. A visibility not listed here
// widens to ALL, so the sampler is still found by whichever stage uses it.
D3D12_SHADER_VISIBILITY StaticSamplerVisibility(RenderShaderVisibility visibility) {
  switch (visibility) {
    case RenderShaderVisibility::VERTEX:
      return D3D12_SHADER_VISIBILITY_VERTEX;
    case RenderShaderVisibility::GEOMETRY:
      return D3D12_SHADER_VISIBILITY_GEOMETRY;
    case RenderShaderVisibility::PIXEL:
      return D3D12_SHADER_VISIBILITY_PIXEL;
    default:
      return D3D12_SHADER_VISIBILITY_ALL;
  }
}

// A static sampler can't hold a free border colour as a heap sampler does; the choice is among
// fixed ones. A colour not listed becomes transparent black.
D3D12_STATIC_BORDER_COLOR StaticBorderColor(RenderBorderColor color) {
  switch (color) {
    case RenderBorderColor::OPAQUE_WHITE:
      return D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE;
    case RenderBorderColor::OPAQUE_BLACK:
      return D3D12_STATIC_BORDER_COLOR_OPAQUE_BLACK;
    default:
      return D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK;
  }
}

// The parameter keeps the pointer and doesn't copy the ranges, so the range array must not move or
// be freed until the root signature has been serialised.
D3D12_ROOT_PARAMETER DescriptorTable(const D3D12_DESCRIPTOR_RANGE* ranges, uint32_t count) {
  D3D12_ROOT_PARAMETER parameter = {};
  parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
  parameter.DescriptorTable = {count, ranges};
  parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
  return parameter;
}

}  // namespace

// Root parameters are laid out in a fixed order: push constants, then for each set a view table
// and a sampler table where it has such ranges, then root descriptors. The index lists filled on
// the way tell later code where each one landed. Example: one push constant range, a set with a
// texture and a sampler, a set with a buffer and one root descriptor give constants at 0, tables
// at 1, 2 and 3, and the root descriptor at 4.
D3D12PipelineLayout::D3D12PipelineLayout(D3D12Device* device, const RenderPipelineLayoutDesc& desc) : device(device) {
  // The lists are scratch vectors kept per thread, so their storage can serve the next layout made
  // on the same thread. The tag types tell the two range lists apart, which have the same vector
  // type.
  std::vector<D3D12_ROOT_PARAMETER>& parameters =
      xrt::base::PerThread<std::vector<D3D12_ROOT_PARAMETER>, struct ParametersScratch>();
  std::vector<D3D12_DESCRIPTOR_RANGE>& viewRanges =
      xrt::base::PerThread<std::vector<D3D12_DESCRIPTOR_RANGE>, struct ViewRangesScratch>();
  std::vector<D3D12_DESCRIPTOR_RANGE>& samplerRanges =
      xrt::base::PerThread<std::vector<D3D12_DESCRIPTOR_RANGE>, struct SamplerRangesScratch>();
  std::vector<D3D12_STATIC_SAMPLER_DESC>& staticSamplers =
      xrt::base::PerThread<std::vector<D3D12_STATIC_SAMPLER_DESC>, struct StaticSamplersScratch>();
  // These two lists grow by push_back, so what an earlier layout left in them has to go first;
  // otherwise its parameters would come ahead of the new ones and shift the recorded indices.
  parameters.clear();
  staticSamplers.clear();

  // Push constants come first, so push constant range i is root parameter i.
  for (uint32_t i = 0; i < desc.pushConstantRangesCount; i++) {
    const RenderPushConstantRange& range = desc.pushConstantRanges[i];
    D3D12_ROOT_PARAMETER parameter = {};
    parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
    // Root constants are counted in 32-bit values, so the byte size is rounded up: 16 bytes give 4
    // values and 6 bytes give 2. The set number serves as the register space.
    parameter.Constants = {range.binding, range.set, (range.size + 3) / 4};
    parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
    parameters.push_back(parameter);
    pushConstantRanges.push_back(range);
  }

  // Both range lists are sized first, so the tables can point into them.
  size_t viewRangeCount = 0;
  size_t samplerRangeCount = 0;
  for (uint32_t s = 0; s < desc.descriptorSetDescsCount; s++) {
    const RenderDescriptorSetDesc& set = desc.descriptorSetDescs[s];
    for (uint32_t r = 0; r < set.descriptorRangesCount; r++) {
      const RenderDescriptorRange& range = set.descriptorRanges[r];
      // Ranges with immutable samplers become static samplers and take no place in a table. The
      // filling loop below must leave out the same ranges as this count, or its cursors would run
      // past the lists.
      if (range.immutableSampler != nullptr) {
        continue;
      }
      (range.type == RenderDescriptorRangeType::SAMPLER ? samplerRangeCount : viewRangeCount)++;
    }
  }
  // Entries of an earlier layout can survive a resize, so the loop below has to write all five
  // fields of each range. No resize may follow once a table points into these lists.
  viewRanges.resize(viewRangeCount);
  samplerRanges.resize(samplerRangeCount);

  size_t viewCursor = 0;
  size_t samplerCursor = 0;
  setCount = desc.descriptorSetDescsCount;
  for (uint32_t s = 0; s < desc.descriptorSetDescsCount; s++) {
    const RenderDescriptorSetDesc& set = desc.descriptorSetDescs[s];
    // The cursors run on through the whole layout, while the offsets start again at 0 for each
    // set. The two start values mark the slice of each list that belongs to this set, and its
    // tables point at those slices.
    const size_t setViewStart = viewCursor;
    const size_t setSamplerStart = samplerCursor;
    uint32_t viewOffset = 0;
    uint32_t samplerOffset = 0;
    for (uint32_t r = 0; r < set.descriptorRangesCount; r++) {
      const RenderDescriptorRange& range = set.descriptorRanges[r];
      // Just the last range of a set can be boundless. A descriptor count of UINT_MAX means
      // unbounded to Direct3D 12, and since no range follows it in the set, no later offset
      // depends on its real length.
      const bool boundless = set.lastRangeIsBoundless && r + 1 == set.descriptorRangesCount;
      if (range.immutableSampler != nullptr) {
        // One static sampler per sampler. How the samplers of a range of
        // several are numbered is not given: all on the range's one register
        // the serialiser refuses the layout, so they take consecutive
        // registers from the range's binding, as a sampler array declared at
        // that register does.
        for (uint32_t i = 0; i < range.count; i++) {
          const auto* sampler = static_cast<const D3D12Sampler*>(range.immutableSampler[i]);
          const D3D12_SAMPLER_DESC& native = sampler->samplerDesc;
          D3D12_STATIC_SAMPLER_DESC staticSampler = {};
          staticSampler.Filter = native.Filter;
          staticSampler.AddressU = native.AddressU;
          staticSampler.AddressV = native.AddressV;
          staticSampler.AddressW = native.AddressW;
          staticSampler.MipLODBias = native.MipLODBias;
          staticSampler.MaxAnisotropy = native.MaxAnisotropy;
          staticSampler.ComparisonFunc = native.ComparisonFunc;
          // The border colour and the visibility come from the sampler object, because the native
          // sampler description holds the border as four floats and has no visibility at all.
          staticSampler.BorderColor = StaticBorderColor(sampler->borderColor);
          staticSampler.MinLOD = native.MinLOD;
          staticSampler.MaxLOD = native.MaxLOD;
          // A range with binding 3 and two samplers gives registers 3 and 4.
          staticSampler.ShaderRegister = range.binding + i;
          // The set index is the register space, here as for the table ranges below, so shaders
          // must declare the resources of set 2 in space2.
          staticSampler.RegisterSpace = s;
          staticSampler.ShaderVisibility = StaticSamplerVisibility(sampler->shaderVisibility);
          staticSamplers.push_back(staticSampler);
        }
        // A static sampler is part of the root signature and uses no descriptor heap slot, so
        // neither cursor nor offset moves.
        continue;
      }
      const bool sampler = range.type == RenderDescriptorRangeType::SAMPLER;
      // Samplers sit in a descriptor heap of their own, and Direct3D 12 doesn't let a table mix
      // them with views. That is why a set can need two tables.
      D3D12_DESCRIPTOR_RANGE& native = sampler ? samplerRanges[samplerCursor++] : viewRanges[viewCursor++];
      native.RangeType = sampler ? D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER : ViewRangeType(range.type);
      native.NumDescriptors = boundless ? UINT_MAX : range.count;
      native.BaseShaderRegister = range.binding;
      native.RegisterSpace = s;
      uint32_t& offset = sampler ? samplerOffset : viewOffset;
      // Offsets count descriptors from the start of the set's own table: view ranges of 3 and 2
      // descriptors start at 0 and 3. Sampler ranges count separately, so a sampler range between
      // those two changes nothing.
      native.OffsetInDescriptorsFromTableStart = offset;
      offset += range.count;
    }
    // The index is noted before the table is added and even when the set has no views, so that the
    // list can be looked up by set number. For a set without views the value is the index of
    // whatever parameter comes next, or the parameter count if none does; it doesn't prove that a
    // table exists.
    setViewRootIndices.push_back(uint32_t(parameters.size()));
    if (viewCursor > setViewStart) {
      parameters.push_back(DescriptorTable(&viewRanges[setViewStart], uint32_t(viewCursor - setViewStart)));
    }
    // The same rule holds as for views: without samplers in the set this is just the next free
    // index. Readers must also check that the set has sampler descriptors.
    setSamplerRootIndices.push_back(uint32_t(parameters.size()));
    if (samplerCursor > setSamplerStart) {
      parameters.push_back(
          DescriptorTable(&samplerRanges[setSamplerStart], uint32_t(samplerCursor - setSamplerStart)));
    }
  }

  for (uint32_t i = 0; i < desc.rootDescriptorDescsCount; i++) {
    const RenderRootDescriptorDesc& root = desc.rootDescriptorDescs[i];
    D3D12_ROOT_PARAMETER parameter = {};
    switch (root.type) {
      case RenderRootDescriptorType::CONSTANT_BUFFER:
        parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV;
        break;
      case RenderRootDescriptorType::SHADER_RESOURCE:
        parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_SRV;
        break;
      case RenderRootDescriptorType::UNORDERED_ACCESS:
        parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_UAV;
        break;
      // An unknown type becomes a table without ranges. It still takes a place, so the index list
      // keeps one entry per root descriptor of the layout description.
      default:
        parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
        break;
    }
    if (parameter.ParameterType != D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE) {
      parameter.Descriptor = {root.shaderRegister, root.registerSpace};
    }
    parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
    // The type is kept next to the index because command lists have a different call for constant
    // buffer, shader resource and unordered access root views.
    rootDescriptorRootIndices.emplace_back(uint32_t(parameters.size()), root.type);
    parameters.push_back(parameter);
  }

  // The count covers constants, tables and root descriptors. The shader binding table reserves 8
  // bytes per root parameter from this number.
  rootCount = uint32_t(parameters.size());
  D3D12_ROOT_SIGNATURE_DESC rootDesc = {};
  rootDesc.NumParameters = rootCount;
  rootDesc.pParameters = parameters.data();
  rootDesc.NumStaticSamplers = UINT(staticSamplers.size());
  rootDesc.pStaticSamplers = staticSamplers.data();
  rootDesc.Flags = D3D12_ROOT_SIGNATURE_FLAG_NONE;
  // A local root signature takes its arguments from the records of a shader binding table instead
  // of from the command list. Ray-tracing pipelines use such layouts for their library symbols.
  if (desc.isLocal) {
    rootDesc.Flags = rootDesc.Flags | D3D12_ROOT_SIGNATURE_FLAG_LOCAL_ROOT_SIGNATURE;
  }
  // Pipelines that read vertex data through an input layout need this flag in their root
  // signature.
  if (desc.allowInputLayout) {
    rootDesc.Flags = rootDesc.Flags | D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;
  }
  ComPtr<ID3DBlob> signature;
  ComPtr<ID3DBlob> error;
  // Serialising writes parameters, ranges and static samplers into a blob of its own, so the
  // scratch lists are free for reuse afterwards.
  HRESULT res = D3D12SerializeRootSignature(&rootDesc, D3D_ROOT_SIGNATURE_VERSION_1_0, signature.GetAddressOf(),
                                            error.GetAddressOf());
  if (FAILED(res)) {
    // The serialiser's error text is printed; a failure that comes without
    // one (the runtime gave no text) is named by the call instead of
    // printing from a text that isn't there.
    if (error) {
      // The blob's size limits the print, so the text doesn't have to end with a zero byte.
      fprintf(stderr, "%.*s\n", int(error->GetBufferSize()), static_cast<const char*>(error->GetBufferPointer()));
    } else {
      PrintD3D12Failure("D3D12SerializeRootSignature", res);
    }
    // The object still exists after a failure: its index lists and counts are filled, while
    // rootSignature stays null.
    return;
  }
  res = device->d3dDevice->CreateRootSignature(0, signature->GetBufferPointer(), signature->GetBufferSize(),
                                               IID_PPV_ARGS(rootSignature.GetAddressOf()));
  if (FAILED(res)) {
    PrintD3D12Failure("CreateRootSignature", res);
  }
}

// --- compute pipelines --------------------------------------------------------

D3D12ComputePipeline::D3D12ComputePipeline(D3D12Device* device, const RenderComputePipelineDesc& desc)
    : D3D12Pipeline(device, RenderPipelineType::COMPUTE) {
  // Layout and shader are used without a null check, and the casts need objects made by this
  // Direct3D 12 backend.
  const auto* layout = static_cast<const D3D12PipelineLayout*>(desc.pipelineLayout);
  const auto* shader = static_cast<const D3D12Shader*>(desc.computeShader);
  D3D12_COMPUTE_PIPELINE_STATE_DESC stateDesc = {};
  stateDesc.pRootSignature = layout->rootSignature.Get();
  stateDesc.CS = shader->bytecode();
  stateDesc.NodeMask = 0;
  stateDesc.Flags = D3D12_PIPELINE_STATE_FLAG_NONE;
  // A refused state leaves pipelineState null.
  device->d3dDevice->CreateComputePipelineState(&stateDesc, IID_PPV_ARGS(pipelineState.GetAddressOf()));
}

void D3D12ComputePipeline::setName(const std::string& name) const { SetPipelineName(pipelineState.Get(), name); }

// A compute pipeline has a single program, so the name is ignored and the answer is 0.
RenderPipelineProgram D3D12ComputePipeline::getProgram(const std::string&) const { return {0}; }

// --- graphics pipelines -------------------------------------------------------

namespace {

// Maps factor by factor and so doesn't depend on how RenderBlend is numbered. Direct3D 12 has no
// blend factor with the value 0, so the fallback has to be a real factor: values not listed give
// ZERO.
D3D12_BLEND toBlend(RenderBlend blend) {
  switch (blend) {
    case RenderBlend::ONE:
      return D3D12_BLEND_ONE;
    case RenderBlend::SRC_COLOR:
      return D3D12_BLEND_SRC_COLOR;
    case RenderBlend::INV_SRC_COLOR:
      return D3D12_BLEND_INV_SRC_COLOR;
    case RenderBlend::SRC_ALPHA:
      return D3D12_BLEND_SRC_ALPHA;
    case RenderBlend::INV_SRC_ALPHA:
      return D3D12_BLEND_INV_SRC_ALPHA;
    case RenderBlend::DEST_ALPHA:
      return D3D12_BLEND_DEST_ALPHA;
    case RenderBlend::INV_DEST_ALPHA:
      return D3D12_BLEND_INV_DEST_ALPHA;
    case RenderBlend::DEST_COLOR:
      return D3D12_BLEND_DEST_COLOR;
    case RenderBlend::INV_DEST_COLOR:
      return D3D12_BLEND_INV_DEST_COLOR;
    case RenderBlend::SRC_ALPHA_SAT:
      return D3D12_BLEND_SRC_ALPHA_SAT;
    case RenderBlend::BLEND_FACTOR:
      return D3D12_BLEND_BLEND_FACTOR;
    case RenderBlend::INV_BLEND_FACTOR:
      return D3D12_BLEND_INV_BLEND_FACTOR;
    case RenderBlend::SRC1_COLOR:
      return D3D12_BLEND_SRC1_COLOR;
    case RenderBlend::INV_SRC1_COLOR:
      return D3D12_BLEND_INV_SRC1_COLOR;
    case RenderBlend::SRC1_ALPHA:
      return D3D12_BLEND_SRC1_ALPHA;
    case RenderBlend::INV_SRC1_ALPHA:
      return D3D12_BLEND_INV_SRC1_ALPHA;
    default:
      return D3D12_BLEND_ZERO;
  }
}

// From SUBTRACT to MAX the number is passed on as it is, so RenderBlendOperation must be numbered
// like D3D12_BLEND_OP there. Anything outside, a zeroed field included, means ADD.
D3D12_BLEND_OP toBlendOp(RenderBlendOperation operation) {
  return operation >= RenderBlendOperation::SUBTRACT && operation <= RenderBlendOperation::MAX
             ? D3D12_BLEND_OP(operation)
             : D3D12_BLEND_OP_ADD;
}

// The render enum counts one higher than Direct3D 12, hence the minus one: D3D12_LOGIC_OP_SET is
// 1, so SET has to be 2 here. Values outside the range give CLEAR, which is 0 in Direct3D 12.
D3D12_LOGIC_OP toLogicOp(RenderLogicOperation operation) {
  return operation >= RenderLogicOperation::SET && operation <= RenderLogicOperation::OR_INVERTED
             ? D3D12_LOGIC_OP(uint32_t(operation) - 1)
             : D3D12_LOGIC_OP_CLEAR;
}

// Relies on the same numbering as D3D12_COMPARISON_FUNC from LESS (2) to ALWAYS (8). Other values
// become NEVER, since 0 names no comparison function that a pipeline could use.
D3D12_COMPARISON_FUNC toComparison(RenderComparisonFunction function) {
  return function >= RenderComparisonFunction::LESS && function <= RenderComparisonFunction::ALWAYS
             ? D3D12_COMPARISON_FUNC(function)
             : D3D12_COMPARISON_FUNC_NEVER;
}

// The numbers must match D3D12_STENCIL_OP from ZERO (2) to DECREMENT_AND_WRAP (8); other values
// keep the stencil content.
D3D12_STENCIL_OP toStencilOp(RenderStencilOp operation) {
  return operation >= RenderStencilOp::ZERO && operation <= RenderStencilOp::DECREMENT_AND_WRAP
             ? D3D12_STENCIL_OP(operation)
             : D3D12_STENCIL_OP_KEEP;
}

// The order is that of the native fields: stencil fail, depth fail, pass, then the comparison. The
// first three have the same type, so a swap would compile without a word.
D3D12_DEPTH_STENCILOP_DESC toStencilFace(const RenderStencilOpDesc& face) {
  return {toStencilOp(face.failOp), toStencilOp(face.depthFailOp), toStencilOp(face.passOp),
          toComparison(face.compareFunction)};
}

// An absent shader gives empty bytecode, which tells Direct3D 12 that the stage isn't used. This
// lets a pipeline do without a pixel or geometry shader.
D3D12_SHADER_BYTECODE Bytecode(const RenderShader* shader) {
  return shader != nullptr ? static_cast<const D3D12Shader*>(shader)->bytecode() : D3D12_SHADER_BYTECODE{};
}

}  // namespace

// Translates the description into one native pipeline state. Topology and stencil reference are
// also kept in the object, because Direct3D 12 takes their exact values from the command list and
// not from the pipeline state.
D3D12GraphicsPipeline::D3D12GraphicsPipeline(D3D12Device* device, const RenderGraphicsPipelineDesc& desc)
    : D3D12Pipeline(device, RenderPipelineType::GRAPHICS) {
  const uint32_t topology = uint32_t(desc.primitiveTopology);
  // In Direct3D, 1 to 5 are point list, line list, line strip, triangle list and triangle strip.
  // Other numbers become 0, the undefined topology.
  primitiveTopology = topology >= 1 && topology <= 5 ? topology : 0;
  stencilReference = desc.stencilReference;
  // The cull mode is cast straight to the native enum further down, so a value outside its range
  // stops here. The pipeline then has no native object, but topology and stencil reference are
  // already set.
  if (desc.cullMode < RenderCullMode::NONE || desc.cullMode > RenderCullMode::BACK) {
    return;
  }

  D3D12_GRAPHICS_PIPELINE_STATE_DESC stateDesc = {};
  stateDesc.pRootSignature = static_cast<const D3D12PipelineLayout*>(desc.pipelineLayout)->rootSignature.Get();
  stateDesc.VS = Bytecode(desc.vertexShader);
  stateDesc.PS = Bytecode(desc.pixelShader);
  stateDesc.GS = Bytecode(desc.geometryShader);

  // Two readings meet here. The pipeline's own translation has independent
  // blending off, so that every target takes the first target's blend state
  // and write mask; the renderer makes its depth-only resolve pipeline by
  // giving the second target a write mask of 0, and a draw's targets take
  // the game's blend controls and write masks one by one. With the first
  // target's state for all, the depth-only resolve would draw over the
  // second target and a draw would write targets the game keeps: every
  // target keeps its own blend state and write mask, as on Vulkan. Logic
  // operations apply to all targets alike (Direct3D 12 allows them only
  // without independent blending), so they take target 0's.
  const uint32_t targetCount = std::min(desc.renderTargetCount, 8u);
  stateDesc.BlendState.AlphaToCoverageEnable = desc.alphaToCoverageEnabled;
  stateDesc.BlendState.IndependentBlendEnable = !desc.logicOpEnabled;
  // The native arrays have eight entries, which is what the clamp on the count protects. Entries
  // past the count keep their zeros and aren't used, as NumRenderTargets gets the same count
  // below.
  for (uint32_t i = 0; i < targetCount; i++) {
    const RenderBlendDesc& blend = desc.renderTargetBlend[i];
    D3D12_RENDER_TARGET_BLEND_DESC& target = stateDesc.BlendState.RenderTarget[i];
    target.BlendEnable = blend.blendEnabled;
    target.LogicOpEnable = desc.logicOpEnabled;
    target.SrcBlend = toBlend(blend.srcBlend);
    target.DestBlend = toBlend(blend.dstBlend);
    target.BlendOp = toBlendOp(blend.blendOp);
    // Factors go through unchanged, so the caller must give alpha factors here: Direct3D 12
    // refuses the colour factors for the alpha channel.
    target.SrcBlendAlpha = toBlend(blend.srcBlendAlpha);
    target.DestBlendAlpha = toBlend(blend.dstBlendAlpha);
    target.BlendOpAlpha = toBlendOp(blend.blendOpAlpha);
    target.LogicOp = toLogicOp(desc.logicOp);
    // The mask is passed on bit for bit, so it must follow the native order: red 1, green 2, blue
    // 4, alpha 8.
    target.RenderTargetWriteMask = blend.renderTargetWriteMask;
  }
  // Lets every sample through. The description starts zeroed, and a mask of 0 would discard
  // everything drawn.
  stateDesc.SampleMask = 0xFFFFFFFFu;

  D3D12_RASTERIZER_DESC& rasterizer = stateDesc.RasterizerState;
  rasterizer.FillMode = D3D12_FILL_MODE_SOLID;
  rasterizer.CullMode = D3D12_CULL_MODE(desc.cullMode);
  rasterizer.FrontCounterClockwise = desc.frontFace == RenderFrontFace::COUNTER_CLOCKWISE;
  rasterizer.DepthBias = desc.depthBias;
  rasterizer.DepthBiasClamp = desc.depthBiasClamp;
  rasterizer.SlopeScaledDepthBias = desc.slopeScaledDepthBias;
  rasterizer.DepthClipEnable = desc.depthClipEnabled;
  // This switch concerns how lines are drawn. Multisampling itself follows from SampleDesc below.
  rasterizer.MultisampleEnable = FALSE;
  rasterizer.AntialiasedLineEnable = FALSE;
  rasterizer.ForcedSampleCount = 0;
  rasterizer.ConservativeRaster = D3D12_CONSERVATIVE_RASTERIZATION_MODE_OFF;

  D3D12_DEPTH_STENCIL_DESC& depthStencil = stateDesc.DepthStencilState;
  // With the depth test off Direct3D 12 writes no depth either, whatever the write mask says. A
  // pass that should write depth without testing needs the test on with ALWAYS.
  depthStencil.DepthEnable = desc.depthEnabled;
  depthStencil.DepthWriteMask = desc.depthWriteEnabled ? D3D12_DEPTH_WRITE_MASK_ALL : D3D12_DEPTH_WRITE_MASK_ZERO;
  depthStencil.DepthFunc = toComparison(desc.depthFunction);
  depthStencil.StencilEnable = desc.stencilEnabled;
  // Stencil values have eight bits, so higher mask bits are dropped: 0x1FF becomes 0xFF.
  depthStencil.StencilReadMask = UINT8(desc.stencilReadMask);
  depthStencil.StencilWriteMask = UINT8(desc.stencilWriteMask);
  depthStencil.FrontFace = toStencilFace(desc.stencilFrontFace);
  depthStencil.BackFace = toStencilFace(desc.stencilBackFace);

  std::vector<D3D12_INPUT_ELEMENT_DESC>& inputElements =
      xrt::base::PerThread<std::vector<D3D12_INPUT_ELEMENT_DESC>, struct InputElementsScratch>();
  inputElements.clear();
  for (uint32_t i = 0; i < desc.inputElementsCount; i++) {
    const RenderInputElement& element = desc.inputElements[i];
    bool perInstance = false;
    // The step mode belongs to the slot in the render description but to the element in Direct3D
    // 12, so each element looks up its slot. The first slot with a matching index decides; an
    // element whose slot isn't listed is read per vertex.
    for (uint32_t s = 0; s < desc.inputSlotsCount; s++) {
      if (desc.inputSlots[s].index == element.slotIndex) {
        perInstance = desc.inputSlots[s].classification == RenderInputSlotClassification::PER_INSTANCE_DATA;
        break;
      }
    }
    // The semantic name is borrowed, so the caller's string must live until the pipeline is
    // created. The last value is the step rate: 1 moves on with each instance, and Direct3D 12
    // demands 0 for data read per vertex.
    inputElements.push_back({element.semanticName, element.semanticIndex, DXGI_FORMAT(toDXGIFormat(element.format)),
                             element.slotIndex, element.alignedByteOffset,
                             perInstance ? D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA
                                         : D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA,
                             perInstance ? 1u : 0u});
  }
  stateDesc.InputLayout = {inputElements.data(), UINT(inputElements.size())};

  // The pipeline state needs just the kind of primitive; whether it is a list or a strip is set on
  // the command list and must fit this kind.
  switch (desc.primitiveTopology) {
    case RenderPrimitiveTopology::POINT_LIST:
      stateDesc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_POINT;
      break;
    case RenderPrimitiveTopology::LINE_LIST:
    case RenderPrimitiveTopology::LINE_STRIP:
      stateDesc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE;
      break;
    case RenderPrimitiveTopology::TRIANGLE_LIST:
    case RenderPrimitiveTopology::TRIANGLE_STRIP:
    case RenderPrimitiveTopology::TRIANGLE_FAN:
      stateDesc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
      break;
    default:
      stateDesc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_UNDEFINED;
      break;
  }
  // In a strip, index 0xFFFF ends the current strip and starts a new one. For the other topologies
  // cutting is off, so 0xFFFF is an ordinary index.
  const bool strip = desc.primitiveTopology == RenderPrimitiveTopology::LINE_STRIP ||
                     desc.primitiveTopology == RenderPrimitiveTopology::TRIANGLE_STRIP;
  stateDesc.IBStripCutValue =
      strip ? D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_0xFFFF : D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED;

  // Number, formats and sample count must agree with the targets bound when the pipeline draws.
  stateDesc.NumRenderTargets = targetCount;
  for (uint32_t i = 0; i < targetCount; i++) {
    stateDesc.RTVFormats[i] = DXGI_FORMAT(toDXGIFormat(desc.renderTargetFormat[i]));
  }
  stateDesc.DSVFormat = toDepthStencilFormat(DXGI_FORMAT(toDXGIFormat(desc.depthTargetFormat)));
  stateDesc.SampleDesc = {desc.multisampling.sampleCount, 0};
  stateDesc.NodeMask = 0;
  stateDesc.Flags = D3D12_PIPELINE_STATE_FLAG_NONE;
  // Bytecode, semantic names and the scratch input elements are read during this call, so they
  // have to stay in place until it returns. A refused state leaves pipelineState null.
  device->d3dDevice->CreateGraphicsPipelineState(&stateDesc, IID_PPV_ARGS(pipelineState.GetAddressOf()));
}

void D3D12GraphicsPipeline::setName(const std::string& name) const { SetPipelineName(pipelineState.Get(), name); }

// As for compute, there is one program and the name plays no part.
RenderPipelineProgram D3D12GraphicsPipeline::getProgram(const std::string&) const { return {0}; }

// --- ray-tracing pipelines ----------------------------------------------------

D3D12RaytracingPipeline::D3D12RaytracingPipeline(D3D12Device* device, const RenderRaytracingPipelineDesc& desc,
                                                 const RenderPipeline* previousPipeline)
    : D3D12Pipeline(device, RenderPipelineType::RAYTRACING) {
  // Everything the sub-objects point at lives here until creation is done.
  std::vector<std::wstring> names;
  // The room for names is reserved in full, because the pointers handed out by keep must stay
  // good. If the vector grew, its strings would move, and short ones carry their characters inside
  // the string object. A symbol needs up to 2 names and a hit group up to 4, so 3 symbols and 2
  // hit groups reserve 6 + 8 = 14.
  size_t nameCount = 0;
  for (uint32_t l = 0; l < desc.librariesCount; l++) {
    nameCount += 2 * desc.libraries[l].symbolsCount;
  }
  nameCount += 4 * desc.hitGroupsCount;
  names.reserve(nameCount);
  // Stores the wide form of a name and returns a pointer to it. Null stays null, which is how a
  // hit group says that it has no shader of some kind. Whoever adds a further call must raise the
  // reservation above.
  auto keep = [&](const char* text) -> LPCWSTR {
    if (text == nullptr) {
      return nullptr;
    }
    names.push_back(toWide(text));
    return names.back().c_str();
  };
  // These three have their final length from the start, because sub-objects point at their
  // elements.
  std::vector<std::vector<D3D12_EXPORT_DESC>> libraryExports(desc.librariesCount);
  std::vector<D3D12_DXIL_LIBRARY_DESC> libraryDescs(desc.librariesCount);
  std::vector<D3D12_HIT_GROUP_DESC> hitGroupDescs(desc.hitGroupsCount);
  std::vector<LPCWSTR> exportNames;
  std::vector<LPCWSTR> symbolNames;
  // The set removes duplicate names and sorts them. Its nodes don't move on insertion, so pointers
  // to its strings stay good as well.
  std::set<std::wstring> exportNameSet;

  std::vector<D3D12_STATE_SUBOBJECT> subobjects;
  // The 8 stands for the sub-objects pushed after libraries and hit groups: shader config and its
  // association, local root signature and its association, global root signature, default local
  // root signature, state object config and pipeline config. The associations hold the address of
  // an element of this vector, so a reallocation would leave them dangling; raise the number when
  // adding another sub-object.
  subobjects.reserve(desc.librariesCount + desc.hitGroupsCount + 8);
  for (uint32_t l = 0; l < desc.librariesCount; l++) {
    const RenderRaytracingPipelineLibrary& library = desc.libraries[l];
    for (uint32_t s = 0; s < library.symbolsCount; s++) {
      const RenderRaytracingPipelineLibrarySymbol& symbol = library.symbols[s];
      // A symbol is exported under its export name if it has one, else under its import name. At
      // least one must be given, since the set below builds a string from the result.
      LPCWSTR visible = keep(symbol.exportName != nullptr ? symbol.exportName : symbol.importName);
      libraryExports[l].push_back({visible, keep(symbol.importName), D3D12_EXPORT_FLAG_NONE});
      exportNameSet.insert(visible);
      // This list gets library symbols without hit groups, and it keeps duplicates. The local root
      // signature is associated with exactly these names.
      symbolNames.push_back(visible);
    }
    libraryDescs[l].DXILLibrary = static_cast<const D3D12Shader*>(library.shader)->bytecode();
    libraryDescs[l].NumExports = UINT(libraryExports[l].size());
    // The pointer is taken after the loop has added the last export; taken earlier, it could be
    // left behind when the list grows.
    libraryDescs[l].pExports = libraryExports[l].data();
    subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_DXIL_LIBRARY, &libraryDescs[l]});
  }
  for (uint32_t h = 0; h < desc.hitGroupsCount; h++) {
    const RenderRaytracingPipelineHitGroup& group = desc.hitGroups[h];
    D3D12_HIT_GROUP_DESC& hitGroup = hitGroupDescs[h];
    // The group's name is required because it also goes into the export set. The three shader
    // names after it may be null.
    hitGroup.HitGroupExport = keep(group.hitGroupName);
    hitGroup.Type = D3D12_HIT_GROUP_TYPE_TRIANGLES;
    hitGroup.AnyHitShaderImport = keep(group.anyHitName);
    hitGroup.ClosestHitShaderImport = keep(group.closestHitName);
    hitGroup.IntersectionShaderImport = keep(group.intersectionName);
    exportNameSet.insert(hitGroup.HitGroupExport);
    subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_HIT_GROUP, &hitGroup});
  }
  for (const std::wstring& name : exportNameSet) {
    exportNames.push_back(name.c_str());
  }

  D3D12_RAYTRACING_SHADER_CONFIG shaderConfig = {desc.maxPayloadSize, desc.maxAttributeSize};
  subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_RAYTRACING_SHADER_CONFIG, &shaderConfig});
  // The association must point at the sub-object pushed just before it, so nothing may come
  // between that push and back(). The payload and attribute sizes apply to hit groups as well as
  // to library symbols.
  D3D12_SUBOBJECT_TO_EXPORTS_ASSOCIATION shaderConfigAssociation = {&subobjects.back(), UINT(exportNames.size()),
                                                                     exportNames.data()};
  subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_SUBOBJECT_TO_EXPORTS_ASSOCIATION, &shaderConfigAssociation});

  const auto* layout = static_cast<const D3D12PipelineLayout*>(desc.pipelineLayout);
  // The pipeline's own layout serves as a local root signature, so it must have been made with
  // isLocal set.
  D3D12_LOCAL_ROOT_SIGNATURE localRootSignature = {layout->rootSignature.Get()};
  subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_LOCAL_ROOT_SIGNATURE, &localRootSignature});
  D3D12_SUBOBJECT_TO_EXPORTS_ASSOCIATION localRootAssociation = {&subobjects.back(), UINT(symbolNames.size()),
                                                                  symbolNames.data()};
  subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_SUBOBJECT_TO_EXPORTS_ASSOCIATION, &localRootAssociation});

  // One global root signature, shared through the device, holds what the command list binds for
  // the whole dispatch. The device's global and local ray-tracing layouts must exist before a
  // pipeline is made.
  D3D12_GLOBAL_ROOT_SIGNATURE globalRootSignature = {
      static_cast<const D3D12PipelineLayout*>(device->globalRaytracingLayout.get())->rootSignature.Get()};
  subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_GLOBAL_ROOT_SIGNATURE, &globalRootSignature});
  // No association names this signature, so it acts as the default for exports that the explicit
  // association above leaves out.
  D3D12_LOCAL_ROOT_SIGNATURE defaultLocalRootSignature = {
      static_cast<const D3D12PipelineLayout*>(device->localRaytracingLayout.get())->rootSignature.Get()};
  subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_LOCAL_ROOT_SIGNATURE, &defaultLocalRootSignature});
  // Direct3D 12 extends a state object only if both the existing one and the addition were made
  // with this flag. A pipeline that is to be extended later must therefore have stateUpdateEnabled
  // from the start.
  D3D12_STATE_OBJECT_CONFIG stateObjectConfig = {desc.stateUpdateEnabled ? D3D12_STATE_OBJECT_FLAG_ALLOW_STATE_OBJECT_ADDITIONS
                                                                         : D3D12_STATE_OBJECT_FLAG_NONE};
  subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_STATE_OBJECT_CONFIG, &stateObjectConfig});
  D3D12_RAYTRACING_PIPELINE_CONFIG pipelineConfig = {desc.maxRecursionDepth};
  subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_RAYTRACING_PIPELINE_CONFIG, &pipelineConfig});

  const D3D12_STATE_OBJECT_DESC stateObjectDesc = {D3D12_STATE_OBJECT_TYPE_RAYTRACING_PIPELINE,
                                                   UINT(subobjects.size()), subobjects.data()};
  const auto* previous = static_cast<const D3D12RaytracingPipeline*>(previousPipeline);
  // Both conditions are needed to extend: with a previous pipeline but without stateUpdateEnabled
  // a complete new state object is made. When extending, the previous pipeline must have a state
  // object of its own.
  if (previous != nullptr && desc.stateUpdateEnabled) {
    const HRESULT res = device->d3dDevice->AddToStateObject(&stateObjectDesc, previous->stateObject.Get(),
                                                            IID_PPV_ARGS(stateObject.GetAddressOf()));
    if (FAILED(res)) {
      PrintD3D12Failure("AddToStateObject", res);
      return;
    }
  } else {
    const HRESULT res = device->d3dDevice->CreateStateObject(&stateObjectDesc, IID_PPV_ARGS(stateObject.GetAddressOf()));
    if (FAILED(res)) {
      PrintD3D12Failure("CreateStateObject", res);
      return;
    }
  }
  // Shader identifiers are reached through this second interface of the same object.
  const HRESULT res = stateObject.As(&stateObjectProperties);
  if (FAILED(res)) {
    PrintD3D12Failure("QueryInterface", res);
    return;
  }
  // Program numbers follow the sorted names, not the order of the description. ClosestHit,
  // HitGroup, Miss and RayGen get 0, 1, 2 and 3, whatever order they were given in. Shaders used
  // just inside hit groups take a number too.
  for (const std::wstring& name : exportNameSet) {
    programs[toNarrow(name)] = uint32_t(shaderIdentifiers.size());
    // What is kept is a pointer into the state object, not the identifier's bytes, so it holds
    // good as long as the state object lives.
    shaderIdentifiers.push_back(stateObjectProperties->GetShaderIdentifier(name.c_str()));
  }
  // Set last, so a failed creation returns before it gets here. The plain pointer doesn't keep the
  // layout alive; the layout must outlast the use of this pipeline for binding tables.
  pipelineLayout = layout;
}

void D3D12RaytracingPipeline::setName(const std::string& name) const { SetPipelineName(stateObject.Get(), name); }

// An unknown name gives 0, which is also the number of the first export in sorted order, so the
// result doesn't tell the two cases apart.
RenderPipelineProgram D3D12RaytracingPipeline::getProgram(const std::string& name) const {
  const auto found = programs.find(name);
  return {found != programs.end() ? found->second : 0};
}

// --- ray-tracing build information --------------------------------------------

namespace {

// Direct3D 12 doesn't accept both preferences together. They are passed on as given, so the caller
// must choose at most one.
D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAGS BuildFlags(bool preferFastBuild, bool preferFastTrace) {
  D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAGS flags = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_NONE;
  if (preferFastBuild) {
    flags = flags | D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_BUILD;
  }
  if (preferFastTrace) {
    flags = flags | D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE;
  }
  return flags;
}

// A reference without a buffer gives address 0, the null address of Direct3D 12; its offset is
// then ignored.
uint64_t BufferAddress(const RenderBufferReference& reference) {
  return reference.ref != nullptr ? reference.ref->getDeviceAddress() + reference.offset : 0;
}

}  // namespace

// Writes the native geometry descriptions into buildData, then asks the driver how much memory a
// build from them needs. The descriptions hold GPU addresses, so the mesh buffers must still exist
// when the build runs.
void D3D12Device::fillBottomLevelBuildInfo(RenderBottomLevelASBuildInfo& buildInfo,
                                           const RenderBottomLevelASMesh* meshes, uint32_t meshCount,
                                           bool preferFastBuild, bool preferFastTrace) {
  // Assigning clears what an earlier fill left behind, so fields not set below are zero.
  buildInfo.buildData.assign(sizeof(D3D12_RAYTRACING_GEOMETRY_DESC) * meshCount, 0);
  auto* geometries = reinterpret_cast<D3D12_RAYTRACING_GEOMETRY_DESC*>(buildInfo.buildData.data());
  for (uint32_t i = 0; i < meshCount; i++) {
    const RenderBottomLevelASMesh& mesh = meshes[i];
    D3D12_RAYTRACING_GEOMETRY_DESC& geometry = geometries[i];
    geometry.Type = D3D12_RAYTRACING_GEOMETRY_TYPE_TRIANGLES;
    // Any-hit shaders then run at most once for a triangle and ray, which matters where they count
    // or accumulate. Opaque meshes skip any-hit shaders altogether.
    geometry.Flags = D3D12_RAYTRACING_GEOMETRY_FLAG_NO_DUPLICATE_ANYHIT_INVOCATION;
    if (mesh.isOpaque) {
      geometry.Flags = geometry.Flags | D3D12_RAYTRACING_GEOMETRY_FLAG_OPAQUE;
    }
    D3D12_RAYTRACING_GEOMETRY_TRIANGLES_DESC& triangles = geometry.Triangles;
    // Address 0 means no transform: the vertices are used as they are.
    triangles.Transform3x4 = 0;
    // A mesh without an index buffer gets no index format, whatever its
    // `indexFormat` holds: an index format with no index data is an invalid
    // geometry that the size query and the build would refuse.
    triangles.IndexFormat = mesh.indexBuffer.ref != nullptr ? DXGI_FORMAT(toDXGIFormat(mesh.indexFormat))
                                                            : DXGI_FORMAT_UNKNOWN;
    triangles.VertexFormat = DXGI_FORMAT(toDXGIFormat(mesh.vertexFormat));
    triangles.IndexCount = mesh.indexCount;
    triangles.VertexCount = mesh.vertexCount;
    triangles.IndexBuffer = BufferAddress(mesh.indexBuffer);
    triangles.VertexBuffer = {BufferAddress(mesh.vertexBuffer), mesh.vertexStride};
  }
  D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs = {};
  inputs.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL;
  inputs.Flags = BuildFlags(preferFastBuild, preferFastTrace);
  inputs.NumDescs = meshCount;
  inputs.DescsLayout = D3D12_ELEMENTS_LAYOUT_ARRAY;
  inputs.pGeometryDescs = geometries;
  D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO prebuild = {};
  d3dDevice->GetRaytracingAccelerationStructurePrebuildInfo(&inputs, &prebuild);
  // Count and preferences are kept because the build must use the same inputs as this query; with
  // others the sizes might not suffice.
  buildInfo.geometryCount = meshCount;
  buildInfo.preferFastBuild = preferFastBuild;
  buildInfo.preferFastTrace = preferFastTrace;
  // A reported size of 1000 bytes becomes 1024, so structures placed one after another in a buffer
  // stay on 256-byte boundaries.
  buildInfo.scratchSize = RoundUp256(prebuild.ScratchDataSizeInBytes);
  buildInfo.accelerationStructureSize = RoundUp256(prebuild.ResultDataMaxSizeInBytes);
}

// Writes the instance descriptions as bytes for an instance buffer and asks for the sizes of the
// build. The bottom-level structures must have their buffers by now, since their addresses go into
// the entries.
void D3D12Device::fillTopLevelBuildInfo(RenderTopLevelASBuildInfo& buildInfo,
                                        const RenderTopLevelASInstance* instances, uint32_t instanceCount,
                                        bool preferFastBuild, bool preferFastTrace) {
  // An instance description has 64 bytes, so 5 instances need 320 and get 512. Resizing keeps
  // bytes from an earlier fill, so the loop below has to write every field of each entry.
  buildInfo.instancesBufferData.resize(RoundUp256(sizeof(D3D12_RAYTRACING_INSTANCE_DESC) * instanceCount), 0);
  auto* entries = reinterpret_cast<D3D12_RAYTRACING_INSTANCE_DESC*>(buildInfo.instancesBufferData.data());
  for (uint32_t i = 0; i < instanceCount; i++) {
    const RenderTopLevelASInstance& instance = instances[i];
    D3D12_RAYTRACING_INSTANCE_DESC& entry = entries[i];
    // The copy takes 48 bytes as they are, so the source must already be a 3x4 matrix of floats in
    // row order.
    std::memcpy(entry.Transform, instance.transform, sizeof(entry.Transform));
    // ID and hit group contribution are 24-bit fields and share their 32-bit words with the 8-bit
    // mask and flags. Higher bits are cut off: an ID of 0x1000001 becomes 1. An instance with a
    // mask of 0 isn't hit by any ray.
    entry.InstanceID = instance.instanceID & 0xFFFFFFu;
    entry.InstanceMask = instance.instanceMask & 0xFFu;
    entry.InstanceContributionToHitGroupIndex = instance.instanceContributionToHitGroupIndex & 0xFFFFFFu;
    entry.Flags = instance.instanceFlags & 0xFFu;
    // An instance without a bottom-level structure gets address 0, which Direct3D 12 treats as an
    // inactive instance.
    entry.AccelerationStructure = BufferAddress(instance.bottomLevelAS);
  }
  D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs = {};
  inputs.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL;
  inputs.Flags = BuildFlags(preferFastBuild, preferFastTrace);
  // The size query needs just the number of instances, so the address of the instance buffer stays
  // 0 here; the build itself has to supply it.
  inputs.NumDescs = instanceCount;
  inputs.DescsLayout = D3D12_ELEMENTS_LAYOUT_ARRAY;
  D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO prebuild = {};
  d3dDevice->GetRaytracingAccelerationStructurePrebuildInfo(&inputs, &prebuild);
  buildInfo.instanceCount = instanceCount;
  buildInfo.preferFastBuild = preferFastBuild;
  buildInfo.preferFastTrace = preferFastTrace;
  buildInfo.scratchSize = RoundUp256(prebuild.ScratchDataSizeInBytes);
  buildInfo.accelerationStructureSize = RoundUp256(prebuild.ResultDataMaxSizeInBytes);
}

// Works in two passes: the first places the four groups one after another and sizes the table, the
// second writes the records. A record is a shader identifier followed by one 8-byte argument per
// root parameter of the pipeline's layout.
void D3D12Device::fillShaderBindingTableInfo(RenderShaderBindingTableInfo& tableInfo,
                                             const RenderShaderBindingGroups& groups, const RenderPipeline* pipeline,
                                             RenderDescriptorSet* const* descriptorSets,
                                             uint32_t descriptorSetCount) {
  const auto* raytracingPipeline = static_cast<const D3D12RaytracingPipeline*>(pipeline);
  const D3D12PipelineLayout* layout = raytracingPipeline->pipelineLayout;
  const uint32_t rootCount = layout != nullptr ? layout->rootCount : 0;
  constexpr uint32_t kIdentifierSize = D3D12_SHADER_IDENTIFIER_SIZE_IN_BYTES;
  // 32 bytes of identifier plus arguments, rounded up to 64: four root parameters give 64, five
  // give 72 and so 128. Direct3D 12 wants record strides in multiples of 32 but table starts on
  // 64; with strides in multiples of 64 each group starts on such a boundary without padding
  // between groups.
  const uint32_t stride = (kIdentifierSize + 8 * rootCount + 63) & ~63u;

  // The two arrays must list the groups in the same order, as one index k serves both.
  const RenderShaderBindingGroup* kinds[4] = {&groups.rayGen, &groups.miss, &groups.hitGroup, &groups.callable};
  RenderShaderBindingGroupInfo* infos[4] = {&tableInfo.groups.rayGen, &tableInfo.groups.miss,
                                            &tableInfo.groups.hitGroup, &tableInfo.groups.callable};
  uint64_t total = 0;
  for (int k = 0; k < 4; k++) {
    // With a stride of 64, one ray generation record and two miss records, miss starts at 64 and
    // takes 128 bytes, and the hit groups follow at 192. An empty group takes no room and gets a
    // cleared info.
    if (kinds[k]->count > 0) {
      *infos[k] = {total, uint64_t(stride) * kinds[k]->count, stride, 0};
      total += infos[k]->size;
    } else {
      *infos[k] = {};
    }
  }
  // Clearing first makes the resize write zeros everywhere. Records skipped below rely on that: an
  // identifier of zeros means that no shader runs, whereas old bytes would name some earlier
  // shader.
  tableInfo.tableBufferData.clear();
  tableInfo.tableBufferData.resize(RoundUp256(total), 0);

  std::vector<uint64_t>& rootArguments = xrt::base::PerThread<std::vector<uint64_t>, struct RootArgumentsScratch>();
  // One list of arguments is made for the whole table and copied into each record. Root parameters
  // that aren't filled from a descriptor set stay 0.
  rootArguments.assign(rootCount, 0);
  if (layout != nullptr) {
    // Sets beyond the layout's count are ignored, and a null entry in the list leaves its
    // arguments at 0.
    for (uint32_t s = 0; s < std::min(descriptorSetCount, layout->setCount); s++) {
      const auto* set = static_cast<const D3D12DescriptorSet*>(descriptorSets[s]);
      if (set == nullptr) {
        continue;
      }
      // The layout notes an index even for a set without views, and it can equal rootCount. The
      // check on the descriptor count rules out sets with nothing to bind, and the bound keeps the
      // write inside the list.
      if (set->viewAllocation.count > 0 && layout->setViewRootIndices[s] < rootCount) {
        // In a record, a descriptor table is given by its 64-bit GPU handle. The handle points
        // into the device's view heap, so that heap must be bound when rays are dispatched.
        rootArguments[layout->setViewRootIndices[s]] = viewHeapAllocator->gpuHandle(set->viewAllocation.offset).ptr;
      }
      if (set->samplerAllocation.count > 0 && layout->setSamplerRootIndices[s] < rootCount) {
        rootArguments[layout->setSamplerRootIndices[s]] =
            samplerHeapAllocator->gpuHandle(set->samplerAllocation.offset).ptr;
      }
    }
  }
  for (int k = 0; k < 4; k++) {
    for (uint32_t i = 0; i < kinds[k]->count; i++) {
      const uint32_t program = kinds[k]->indices[i];
      // An index the pipeline has no identifier for (a pipeline whose
      // creation failed has none) leaves its entry zero instead of reading
      // past the identifiers.
      if (program >= raytracingPipeline->shaderIdentifiers.size()) {
        continue;
      }
      // Group offset plus stride times position: with a stride of 64 and the miss group at 64, its
      // second record starts at 128.
      uint8_t* entry = tableInfo.tableBufferData.data() + infos[k]->offset + uint64_t(stride) * i;
      // Direct3D 12 fixes this order: the identifier comes first and the local root arguments
      // follow directly after it.
      std::memcpy(entry, raytracingPipeline->shaderIdentifiers[program], kIdentifierSize);
      if (rootCount > 0) {
        std::memcpy(entry + kIdentifierSize, rootArguments.data(), rootCount * sizeof(uint64_t));
      }
    }
  }
}

}  // namespace rhi
