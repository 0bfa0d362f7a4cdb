#pragma once
// The few interfaces of the DirectX Shader Compiler that the compiler wrapper
// calls, declared from their public binary layout: COM interfaces with the
// methods in vtable order. Only what the wrapper uses is named; methods before
// a used one keep their place.

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#define DXC_CALL __stdcall
#else
#define DXC_CALL
#endif

namespace deridivevov::dxc {

using Result = int32_t;  // HRESULT: negative values are failures
using Bool = int32_t;

struct Guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

inline bool operator==(const Guid& a, const Guid& b) {
  if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.data4[i] != b.data4[i]) return false;
  }
  return true;
}

constexpr Guid kClsidDxcCompiler = {
    0x73E22D93, 0xE6CE, 0x47F3, {0xB5, 0xBF, 0xF0, 0x66, 0x4F, 0x39, 0xC1, 0xB0}};
constexpr Guid kIidDxcCompiler3 = {
    0x228B4687, 0x5A6A, 0x4730, {0x90, 0x0C, 0x97, 0x02, 0xB2, 0x20, 0x3F, 0x54}};
constexpr Guid kIidDxcResult = {
    0x58346CDA, 0xDDE7, 0x4497, {0x94, 0x61, 0x6F, 0x87, 0xAF, 0x5E, 0x06, 0x59}};
constexpr Guid kIidDxcBlob = {
    0x8BA5FB08, 0x5195, 0x40E2, {0xAC, 0x58, 0x0D, 0x98, 0x9C, 0x3A, 0x01, 0x02}};
constexpr Guid kIidDxcBlobUtf8 = {
    0x3DA636C9, 0xBA71, 0x4024, {0xA3, 0x01, 0x30, 0xCB, 0xF1, 0x25, 0x30, 0x5B}};

constexpr int32_t kOutObject = 1;  // DXC_OUT_OBJECT
constexpr int32_t kOutErrors = 2;  // DXC_OUT_ERRORS

struct Unknown {
  virtual Result DXC_CALL QueryInterface(const Guid& iid, void** object) = 0;
  virtual uint32_t DXC_CALL AddRef() = 0;
  virtual uint32_t DXC_CALL Release() = 0;
#ifndef _WIN32
  // Outside Windows the compiler's base interface has a virtual destructor
  // after Release, which takes two vtable slots.
  virtual ~Unknown() = default;
#endif
};

struct Blob : Unknown {
  virtual void* DXC_CALL GetBufferPointer() = 0;
  virtual size_t DXC_CALL GetBufferSize() = 0;
};

struct BlobEncoding : Blob {
  virtual Result DXC_CALL GetEncoding(Bool* known, uint32_t* code_page) = 0;
};

struct BlobUtf8 : BlobEncoding {
  virtual const char* DXC_CALL GetStringPointer() = 0;  // zero-terminated
};

struct OperationResult : Unknown {
  virtual Result DXC_CALL GetStatus(Result* status) = 0;
  virtual Result DXC_CALL GetResult(Blob** result) = 0;
  virtual Result DXC_CALL GetErrorBuffer(BlobEncoding** errors) = 0;
};

struct CompileResult : OperationResult {
  virtual Bool DXC_CALL HasOutput(int32_t kind) = 0;
  virtual Result DXC_CALL GetOutput(int32_t kind, const Guid& iid, void** object,
                                    Unknown** output_name) = 0;
};

struct Buffer {
  const void* data;
  size_t size;
  uint32_t encoding;  // 0: not given
};

struct Compiler3 : Unknown {
  virtual Result DXC_CALL Compile(const Buffer* source, const wchar_t** arguments,
                                  uint32_t argument_count, Unknown* include_handler,
                                  const Guid& iid, void** result) = 0;
};

using CreateInstanceProc = Result(DXC_CALL*)(const Guid& clsid, const Guid& iid, void** object);

}  // namespace deridivevov::dxc
