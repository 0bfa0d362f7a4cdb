#pragma once
// The shader hooks: the creation of shader and vertex-declaration records,
// binding a vertex shader, and the register routines with which the game
// announces shader code it built itself.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

void D3DDevice_CreateVertexShader_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_CreatePixelShader_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_CreateVertexDeclaration_hook(PPCContext& ctx, uint8_t* base);
void D3DVertexShader_Bind_hook(PPCContext& ctx, uint8_t* base);
void XGRegisterVertexShader_hook(PPCContext& ctx, uint8_t* base);
void XGRegisterPixelShader_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
