// Orvane: the header at the top of every shader translated from Xenos
// microcode. It gives the generated code its vocabulary: the constant-buffer
// and descriptor contract of the draw pipelines, the shared per-draw
// constants by name, and the helpers the translation calls (vertex and
// texture fetches, memory export, alpha test, cube-map coordinates and the
// Xenos forms of a few ALU operations).
//
// Three compilers read it: the DirectX Shader Compiler for SPIR-V
// (__spirv__ and __HLSL_VERSION defined), glslang's HLSL front end for SPIR-V
// (__spirv__ defined by its caller) and the DirectX Shader Compiler for DXIL.
// Its text is searched by the tools like the generated code, so it names
// neither the kill intrinsic nor the depth output semantic.

#ifndef ORVANE_SHADER_COMMON_H
#define ORVANE_SHADER_COMMON_H

// HLSL 2021 has select() and and(); older front ends get the same meaning,
// component-wise, from the conditional and logical operators.
#if !defined(__HLSL_VERSION) || __HLSL_VERSION < 2021
#define select(COND, A, B) ((COND) ? (A) : (B))
#define and(A, B) ((A) && (B))
#endif

#define FLT_MAX asfloat(0x7F7FFFFFu)

// glslang's HLSL front end turns any() of a scalar into invalid SPIR-V.
#ifndef __HLSL_VERSION
bool pavikAny(bool v) { return v; }
bool pavikAny(bool2 v) { return v.x || v.y; }
bool pavikAny(bool3 v) { return v.x || v.y || v.z; }
bool pavikAny(bool4 v) { return v.x || v.y || v.z || v.w; }
#define any(V) pavikAny(V)
#endif

// ---------------------------------------------------------------------------
// Bindings. SPIR-V: descriptor sets 0-3 are the bindless texture and sampler
// tables, sets 5, 6 and 7 the vertex-stage constants, the pixel-stage
// constants and the shared constants. DXIL: the same tables in spaces 0-3,
// the constants at b0-b2 of space 4 (declared by each shader's prologue), the
// vertex fetch data at t0 of space 5 and the memory-export buffer at u0 of
// space 6.

#ifdef __spirv__
[[vk::binding(0, 0)]] Texture2D<float4> g_Texture2D[8192];
[[vk::binding(0, 1)]] Texture3D<float4> g_Texture3D[8192];
[[vk::binding(0, 2)]] TextureCube<float4> g_TextureCube[8192];
[[vk::binding(0, 3)]] SamplerState g_Samplers[256];

struct PavikStageConstants
{
	float4 v[256];
};
[[vk::binding(0, 5)]] ConstantBuffer<PavikStageConstants> g_UboVertex;
[[vk::binding(0, 6)]] ConstantBuffer<PavikStageConstants> g_UboPixel;

// The 1,360-byte shared constant block as 85 rows of four words.
[[vk::binding(0, 7)]] cbuffer PavikSharedConstants
{
	uint4 g_SharedWords[85];
};
#define PAVIK_SHARED_UINT(OFFSET) g_SharedWords[(OFFSET) >> 4][((OFFSET) >> 2) & 3]
#define PAVIK_SHARED_WORD(OFFSET) PAVIK_SHARED_UINT(OFFSET)
#else
Texture2D<float4> g_Texture2D[8192] : register(t0, space0);
Texture3D<float4> g_Texture3D[8192] : register(t0, space1);
TextureCube<float4> g_TextureCube[8192] : register(t0, space2);
SamplerState g_Samplers[256] : register(s0, space3);

// Bytes 512 on of the shared constant block, after the descriptor indices
// that the prologue declares.
#define DEFINE_SHARED_CONSTANTS() uint4 g_SharedTail[53] : packoffset(c32)
#define PAVIK_SHARED_WORD(OFFSET) g_SharedTail[((OFFSET) - 512) >> 4][((OFFSET) >> 2) & 3]
#endif

// Guest memory that vertex shaders fetch by address, and the buffer that
// memory exports write: device addresses under the DirectX Shader Compiler's
// SPIR-V, storage buffers elsewhere (glslang's HLSL front end has no device
// addresses; its SPIR-V takes them from set 8).
#if defined(__spirv__) && defined(__HLSL_VERSION)
#define PAVIK_FETCH_ADDRESSES 1
#elif defined(__spirv__)
[[vk::binding(0, 8)]] ByteAddressBuffer g_FetchData;
[[vk::binding(1, 8)]] RWByteAddressBuffer g_MemExportData;
#else
ByteAddressBuffer g_FetchData : register(t0, space5);
RWByteAddressBuffer g_MemExportData : register(u0, space6);
#endif

// ---------------------------------------------------------------------------
// The shared constants by name (byte offsets in the block).

#define BOOL_BIT(INDEX) (((PAVIK_SHARED_WORD(512 + 4 * ((INDEX) >> 5)) >> ((INDEX) & 31)) & 1u) != 0u)
#define g_ScreenOffset asfloat(uint2(PAVIK_SHARED_WORD(544), PAVIK_SHARED_WORD(548)))
#define g_AlphaThreshold asfloat(PAVIK_SHARED_WORD(552))
#define g_AlphaTestFunc PAVIK_SHARED_WORD(556)
#define g_ScreenScale asfloat(uint2(PAVIK_SHARED_WORD(568), PAVIK_SHARED_WORD(572)))
#define g_VertexFetchSlot(INDEX) PAVIK_SHARED_WORD(576 + 4 * (INDEX))
#define g_ScreenSpace PAVIK_SHARED_WORD(968)
#define g_MemExportStream(INDEX) uint4(PAVIK_SHARED_WORD(976 + 16 * (INDEX)), PAVIK_SHARED_WORD(980 + 16 * (INDEX)), PAVIK_SHARED_WORD(984 + 16 * (INDEX)), PAVIK_SHARED_WORD(988 + 16 * (INDEX)))
#define g_Tessellation uint4(PAVIK_SHARED_WORD(1040), PAVIK_SHARED_WORD(1044), PAVIK_SHARED_WORD(1048), PAVIK_SHARED_WORD(1052))
#define g_BoundFetch(INDEX) uint4(PAVIK_SHARED_WORD(1056 + 16 * (INDEX)), PAVIK_SHARED_WORD(1060 + 16 * (INDEX)), PAVIK_SHARED_WORD(1064 + 16 * (INDEX)), PAVIK_SHARED_WORD(1068 + 16 * (INDEX)))
#define g_ViewportSize asfloat(uint2(PAVIK_SHARED_WORD(1328), PAVIK_SHARED_WORD(1332)))
#define g_ResolutionScale asfloat(PAVIK_SHARED_WORD(1336))
#define g_PixelOrigin asfloat(uint2(PAVIK_SHARED_WORD(1344), PAVIK_SHARED_WORD(1348)))

// ---------------------------------------------------------------------------
// Words of guest memory. `endian` is the Xenos endian mode: 0 none, 1 bytes
// swapped in 16-bit units, 2 in 32-bit units, 3 16-bit halves swapped.

uint pavikSwapWord(uint word, uint endian)
{
	if (endian == 1u || endian == 2u)
	{
		word = ((word & 0x00FF00FFu) << 8) | ((word >> 8) & 0x00FF00FFu);
	}
	if (endian == 2u || endian == 3u)
	{
		word = (word << 16) | (word >> 16);
	}
	return word;
}

#ifdef PAVIK_FETCH_ADDRESSES
uint pavikFetchWord(uint byteOffset)
{
	uint64_t base = (uint64_t(PAVIK_SHARED_WORD(564)) << 32) | uint64_t(PAVIK_SHARED_WORD(560));
	return vk::RawBufferLoad<uint>(base + byteOffset);
}

void pavikExportWord(uint byteOffset, uint word)
{
	uint64_t base = (uint64_t(PAVIK_SHARED_WORD(964)) << 32) | uint64_t(PAVIK_SHARED_WORD(960));
	vk::RawBufferStore<uint>(base + byteOffset, word);
}
#else
uint pavikFetchWord(uint byteOffset)
{
	return g_FetchData.Load(byteOffset);
}

void pavikExportWord(uint byteOffset, uint word)
{
	g_MemExportData.Store(byteOffset, word);
}
#endif

// ---------------------------------------------------------------------------
// Vertex fetches. The data formats are the Xenos vertex formats; components a
// format does not have read as (0, 0, 0, 1).

float pavikNormalised(uint bits, uint width, bool isSigned, bool isInteger, bool signedRange)
{
	float maximum = float((1u << width) - 1u);
	if (!isSigned)
	{
		return isInteger ? float(bits) : float(bits) / maximum;
	}
	int value = int(bits << (32u - width)) >> (32u - width);
	if (isInteger)
	{
		return float(value);
	}
	if (signedRange)
	{
		return (2.0 * float(value) + 1.0) / maximum;
	}
	return max(float(value) / float((1u << (width - 1u)) - 1u), -1.0);
}

float4 pavikDecodeVertex(uint4 words, uint format, bool isSigned, bool isInteger, bool signedRange, int expAdjust)
{
	float4 value = float4(0.0, 0.0, 0.0, 1.0);
	bool fixedPoint = true;
	switch (format)
	{
	case 6: // 8_8_8_8
		value = float4(pavikNormalised(words.x & 0xFFu, 8u, isSigned, isInteger, signedRange),
			pavikNormalised((words.x >> 8) & 0xFFu, 8u, isSigned, isInteger, signedRange),
			pavikNormalised((words.x >> 16) & 0xFFu, 8u, isSigned, isInteger, signedRange),
			pavikNormalised(words.x >> 24, 8u, isSigned, isInteger, signedRange));
		break;
	case 7: // 2_10_10_10
		value = float4(pavikNormalised(words.x & 0x3FFu, 10u, isSigned, isInteger, signedRange),
			pavikNormalised((words.x >> 10) & 0x3FFu, 10u, isSigned, isInteger, signedRange),
			pavikNormalised((words.x >> 20) & 0x3FFu, 10u, isSigned, isInteger, signedRange),
			pavikNormalised(words.x >> 30, 2u, isSigned, isInteger, signedRange));
		break;
	case 25: // 16_16
		value.xy = float2(pavikNormalised(words.x >> 16, 16u, isSigned, isInteger, signedRange),
			pavikNormalised(words.x & 0xFFFFu, 16u, isSigned, isInteger, signedRange));
		break;
	case 26: // 16_16_16_16
		value = float4(pavikNormalised(words.x >> 16, 16u, isSigned, isInteger, signedRange),
			pavikNormalised(words.x & 0xFFFFu, 16u, isSigned, isInteger, signedRange),
			pavikNormalised(words.y >> 16, 16u, isSigned, isInteger, signedRange),
			pavikNormalised(words.y & 0xFFFFu, 16u, isSigned, isInteger, signedRange));
		break;
	case 31: // 16_16_FLOAT
		value.xy = float2(f16tof32(words.x >> 16), f16tof32(words.x & 0xFFFFu));
		fixedPoint = false;
		break;
	case 32: // 16_16_16_16_FLOAT
		value = float4(f16tof32(words.x >> 16), f16tof32(words.x & 0xFFFFu),
			f16tof32(words.y >> 16), f16tof32(words.y & 0xFFFFu));
		fixedPoint = false;
		break;
	case 33: // 32
		value.x = isSigned ? float(int(words.x)) : float(words.x);
		break;
	case 34: // 32_32
		value.xy = isSigned ? float2(int2(words.xy)) : float2(words.xy);
		break;
	case 35: // 32_32_32_32
		value = isSigned ? float4(int4(words)) : float4(words);
		break;
	case 36: // 32_FLOAT
		value.x = asfloat(words.x);
		fixedPoint = false;
		break;
	case 37: // 32_32_FLOAT
		value.xy = asfloat(words.xy);
		fixedPoint = false;
		break;
	case 38: // 32_32_32_32_FLOAT
		value = asfloat(words);
		fixedPoint = false;
		break;
	case 57: // 32_32_32_FLOAT
		value.xyz = asfloat(words.xyz);
		fixedPoint = false;
		break;
	default:
		break;
	}
	if (fixedPoint && expAdjust != 0)
	{
		value *= exp2(float(expAdjust));
	}
	return value;
}

uint pavikVertexWords(uint format)
{
	switch (format)
	{
	case 26: case 32: case 34: case 37: return 2u;
	case 57: return 3u;
	case 35: case 38: return 4u;
	default: return 1u;
	}
}

// `limit` is the number of bytes that may be read from the slot's data on,
// or 0 for no limit.
float4 pavikFetch(uint slotWord, float index, bool rounded, int offset, uint stride, uint format,
	bool isSigned, bool isInteger, bool signedRange, int expAdjust, uint limit)
{
	int element = int(rounded ? floor(index + 0.5) : floor(index));
	int wordOffset = element * int(stride) + offset;
	uint count = pavikVertexWords(format);
	if (limit != 0u)
	{
		int last = int(limit / 4u) - int(count);
		wordOffset = clamp(wordOffset, 0, max(last, 0));
	}
	uint base = (slotWord & ~3u) + uint(wordOffset) * 4u;
	uint endian = slotWord & 3u;
	uint4 words = uint4(0u, 0u, 0u, 0u);
	words.x = pavikSwapWord(pavikFetchWord(base), endian);
	if (count > 1u) words.y = pavikSwapWord(pavikFetchWord(base + 4u), endian);
	if (count > 2u) words.z = pavikSwapWord(pavikFetchWord(base + 8u), endian);
	if (count > 3u) words.w = pavikSwapWord(pavikFetchWord(base + 12u), endian);
	return pavikDecodeVertex(words, format, isSigned, isInteger, signedRange, expAdjust);
}

#define vfetchMemory(SLOT, INDEX, ROUNDED, OFFSET, STRIDE, FORMAT, SIGNED, INTEGER, SIGNED_RANGE, EXP_ADJUST) \
	pavikFetch(SLOT, INDEX, ROUNDED, OFFSET, STRIDE, FORMAT, SIGNED, INTEGER, SIGNED_RANGE, EXP_ADJUST, 0u)

// The form that runs whatever the predicate says: the read stays inside the
// fetch data.
uint pavikFetchRemaining(uint dataSize, uint slotWord)
{
	uint base = slotWord & ~3u;
	return dataSize > base + 16u ? dataSize - base : 16u;
}

#define vfetchMemoryClamped(SLOT, INDEX, ROUNDED, OFFSET, STRIDE, FORMAT, SIGNED, INTEGER, SIGNED_RANGE, EXP_ADJUST) \
	pavikFetch(SLOT, INDEX, ROUNDED, OFFSET, STRIDE, FORMAT, SIGNED, INTEGER, SIGNED_RANGE, EXP_ADJUST, \
		pavikFetchRemaining(PAVIK_SHARED_WORD(972), SLOT))

// A fetch through one of the draw's bound inputs: x the vertex fetch
// constant, y the element's offset and z the stream stride in words, w the
// element type, whose low six bits are the data format.
float4 vfetchBound(uint4 bound, uint slotWord, float index, bool rounded, bool signedRange, int expAdjust)
{
	return pavikFetch(slotWord, index, rounded, int(bound.y), bound.z, bound.w & 0x3Fu, false, false,
		signedRange, expAdjust, 0u);
}

// Register set-up at the start of a vertex shader: r0.x is the vertex index
// the guest draw counts from its own first vertex (the block's base vertex
// and first vertex are in z and w of the tessellation parameters).
void pavikVertexRegisters(uint vertexId, uint instanceId, uint4 tessellation, inout float4 r0, inout float4 r1)
{
	r0.x = float(int(vertexId) - int(tessellation.w) + int(tessellation.z));
}

// ---------------------------------------------------------------------------
// Memory export: eA holds the stream constant (x the base address in words
// with the stream marker, y the element index, z the format and endian
// words), eMn the data of element index + n. The address is placed in the
// export buffer through the stream descriptor whose guest range holds it.

uint pavikPackUnorm(float value, uint width)
{
	return uint(round(saturate(value) * float((1u << width) - 1u)));
}

void memExport(float4 address, float4 data, uint element, uint4 stream0, uint4 stream1, uint4 stream2, uint4 stream3)
{
	uint format = (asuint(address.z) >> 8) & 0x3Fu;
	uint endian = asuint(address.z) & 0x7u;
	uint4 words = uint4(0u, 0u, 0u, 0u);
	uint count = 0u;
	switch (format)
	{
	case 6:
		words.x = pavikPackUnorm(data.x, 8u) | (pavikPackUnorm(data.y, 8u) << 8) |
			(pavikPackUnorm(data.z, 8u) << 16) | (pavikPackUnorm(data.w, 8u) << 24);
		count = 1u;
		break;
	case 7:
		words.x = pavikPackUnorm(data.x, 10u) | (pavikPackUnorm(data.y, 10u) << 10) |
			(pavikPackUnorm(data.z, 10u) << 20) | (pavikPackUnorm(data.w, 2u) << 30);
		count = 1u;
		break;
	case 31:
		words.x = (f32tof16(data.x) << 16) | f32tof16(data.y);
		count = 1u;
		break;
	case 32:
		words.xy = uint2((f32tof16(data.x) << 16) | f32tof16(data.y), (f32tof16(data.z) << 16) | f32tof16(data.w));
		count = 2u;
		break;
	case 36: words.x = asuint(data.x); count = 1u; break;
	case 37: words.xy = asuint(data.xy); count = 2u; break;
	case 38: words = asuint(data); count = 4u; break;
	default: break;
	}
	uint guest = (asuint(address.x) & 0x3FFFFFFFu) * 4u + (uint(address.y) + element) * count * 4u;
	uint4 streams[4] = { stream0, stream1, stream2, stream3 };
	for (uint s = 0u; s < 4u && count != 0u; ++s)
	{
		uint4 stream = streams[s];
		if (guest >= stream.x && guest - stream.x + count * 4u <= stream.y)
		{
			uint at = stream.z + guest - stream.x;
			for (uint w = 0u; w < count; ++w)
			{
				pavikExportWord(at + 4u * w, pavikSwapWord(words[w], endian & 3u));
			}
			break;
		}
	}
}

// ---------------------------------------------------------------------------
// ALU forms without an HLSL intrinsic of the same meaning.

float max4(float4 v)
{
	return max(max(v.x, v.y), max(v.z, v.w));
}

// The fixed forms: a result that would be infinite is zero of the same sign
// (taken from the sign bit: infinity times zero would be NaN, and compilers
// may fold it to +0).
float signed_zero_if_infinite(float r)
{
	return isinf(r) ? asfloat(asuint(r) & 0x80000000u) : r;
}

float rcpf(float v)
{
	return signed_zero_if_infinite(rcp(v));
}

float rsqf(float v)
{
	return signed_zero_if_infinite(rsqrt(v));
}

// Cube-map coordinates. `v` holds the direction in xyz; the result is
// (t, s, 2 x major axis, face) with face 0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z.
struct CubeMapData
{
	float3 direction;
};

float4 cube(float4 v, inout CubeMapData data)
{
	float3 d = v.xyz;
	float3 a = abs(d);
	data.direction = d;
	if (a.z >= a.x && a.z >= a.y)
	{
		return float4(-d.y, d.z >= 0.0 ? d.x : -d.x, 2.0 * d.z, d.z >= 0.0 ? 4.0 : 5.0);
	}
	if (a.y >= a.x)
	{
		return float4(d.y >= 0.0 ? d.z : -d.z, d.x, 2.0 * d.y, d.y >= 0.0 ? 2.0 : 3.0);
	}
	return float4(-d.y, d.x >= 0.0 ? -d.z : d.z, 2.0 * d.x, d.x >= 0.0 ? 0.0 : 1.0);
}

// The direction of cube-map coordinates as the shaders pass them to a fetch:
// x = s and y = t scaled into [1, 2], z = the face.
float3 pavikCubeDirection(float3 coords)
{
	float s = (coords.x - 1.5) * 2.0;
	float t = (coords.y - 1.5) * 2.0;
	uint face = uint(clamp(coords.z, 0.0, 5.0) + 0.5);
	switch (face)
	{
	case 0: return float3(1.0, -t, -s);
	case 1: return float3(-1.0, -t, s);
	case 2: return float3(s, 1.0, t);
	case 3: return float3(s, -1.0, -t);
	case 4: return float3(s, -t, 1.0);
	default: return float3(-s, -t, -1.0);
	}
}

// ---------------------------------------------------------------------------
// Texture fetches. Offsets are in texels.

float2 pavikSize2D(uint textureIndex)
{
	uint width, height;
	g_Texture2D[textureIndex].GetDimensions(width, height);
	return float2(max(width, 1u), max(height, 1u));
}

float3 pavikSize3D(uint textureIndex)
{
	uint width, height, depth;
	g_Texture3D[textureIndex].GetDimensions(width, height, depth);
	return float3(max(width, 1u), max(height, 1u), max(depth, 1u));
}

float2 texelToUV2D(uint textureIndex, float2 texel)
{
	return texel / pavikSize2D(textureIndex);
}

float3 texelToUV3D(uint textureIndex, float3 texel)
{
	return texel / pavikSize3D(textureIndex);
}

float2 texelToUV1D(uint textureIndex, float texel)
{
	return float2(texel / pavikSize2D(textureIndex).x, 0.5);
}

float4 tfetch2D(uint textureIndex, uint samplerIndex, float2 uv, float2 offset)
{
	return g_Texture2D[textureIndex].Sample(g_Samplers[samplerIndex], uv + offset / pavikSize2D(textureIndex));
}

float4 tfetch2DLevel(uint textureIndex, uint samplerIndex, float2 uv, float2 offset, float level)
{
	return g_Texture2D[textureIndex].SampleLevel(g_Samplers[samplerIndex], uv + offset / pavikSize2D(textureIndex), level);
}

float4 tfetch3D(uint textureIndex, uint samplerIndex, float3 uvw, float3 offset)
{
	return g_Texture3D[textureIndex].Sample(g_Samplers[samplerIndex], uvw + offset / pavikSize3D(textureIndex));
}

float4 tfetch3DLevel(uint textureIndex, uint samplerIndex, float3 uvw, float3 offset, float level)
{
	return g_Texture3D[textureIndex].SampleLevel(g_Samplers[samplerIndex], uvw + offset / pavikSize3D(textureIndex), level);
}

float4 tfetchCube(uint textureIndex, uint samplerIndex, float3 coords, CubeMapData data)
{
	return g_TextureCube[textureIndex].Sample(g_Samplers[samplerIndex], pavikCubeDirection(coords));
}

float4 tfetchCubeLevel(uint textureIndex, uint samplerIndex, float3 coords, CubeMapData data, float level)
{
	return g_TextureCube[textureIndex].SampleLevel(g_Samplers[samplerIndex], pavikCubeDirection(coords), level);
}

// Bilinear filter weights: the fractional texel position, as the textureIndex
// unit would blend.
float4 getWeights2D(uint textureIndex, uint samplerIndex, float2 uv, float2 offset)
{
	float2 texel = (uv * pavikSize2D(textureIndex)) + offset - 0.5;
	return float4(frac(texel), 0.0, 0.0);
}

float4 getWeights3D(uint textureIndex, uint samplerIndex, float3 uvw, float3 offset)
{
	float3 texel = (uvw * pavikSize3D(textureIndex)) + offset - 0.5;
	return float4(frac(texel), 0.0);
}

float4 getWeightsCube(uint textureIndex, uint samplerIndex, float3 coords, CubeMapData data)
{
	uint width, height, levels;
	g_TextureCube[textureIndex].GetDimensions(0u, width, height, levels);
	float2 texel = (coords.xy - 1.0) * float2(max(width, 1u), max(height, 1u)) - 0.5;
	return float4(frac(texel), 0.0, 0.0);
}

// The level of detail the hardware would compute (pixel shaders only).
float4 getCompTexLod2D(uint textureIndex, uint samplerIndex, float2 uv, float2 offset)
{
	return g_Texture2D[textureIndex].CalculateLevelOfDetail(g_Samplers[samplerIndex], uv).xxxx;
}

float4 getCompTexLod3D(uint textureIndex, uint samplerIndex, float3 uvw, float3 offset)
{
	return g_Texture3D[textureIndex].CalculateLevelOfDetail(g_Samplers[samplerIndex], uvw).xxxx;
}

float4 getCompTexLodCube(uint textureIndex, uint samplerIndex, float3 coords, CubeMapData data)
{
	return g_TextureCube[textureIndex].CalculateLevelOfDetail(g_Samplers[samplerIndex], data.direction).xxxx;
}

// ---------------------------------------------------------------------------
// End of a pixel shader.

// Functions 0-7: never, less, equal, less or equal, greater, not equal,
// greater or equal, always.
void alphaTest(float alpha, uint func, float threshold)
{
	bool pass;
	switch (func)
	{
	case 0: pass = false; break;
	case 1: pass = alpha < threshold; break;
	case 2: pass = alpha == threshold; break;
	case 3: pass = alpha <= threshold; break;
	case 4: pass = alpha > threshold; break;
	case 5: pass = alpha != threshold; break;
	case 6: pass = alpha >= threshold; break;
	default: pass = true; break;
	}
	if (!pass)
	{
		discard;
	}
}

// Hooks of the renderer's tuning variants; the plain build blends every
// pixel and writes each target's colour as the shader computed it.
void druneBlendSkip(float4 color)
{
}

float4 druneTrim(float4 color, uint target)
{
	return color;
}

#endif
