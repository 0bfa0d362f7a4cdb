#pragma once
// The memory-compression calls of the title's system library, on the codec
// of xmem_codec.h: XMemCreateCompressionContext,
// XMemCreateDecompressionContext, XMemCompress, XMemDecompress,
// XMemResetCompressionContext, XMemResetDecompressionContext,
// XMemDestroyCompressionContext and XMemDestroyDecompressionContext.
// The codec type is LZX (1; 0, the default codec, is LZX as well); its
// parameters (flags, window size, partition size: big-endian words) come
// from guest memory, a null pointer or a 0 size meaning the defaults of
// 131072 and 524288. Results are HRESULTs: 0, 0x81DE2001 when the output
// does not fit, a failure for damaged data or a bad argument.

namespace xrt::system::xam {

// Registers the calls with runtime::RegisterImport; RemoveXMemExports
// takes them away again.
void RegisterXMemExports();
void RemoveXMemExports();

}  // namespace xrt::system::xam
