// A library standing in for the DirectX Shader Compiler in the tests. Its
// compiler keeps the arguments of the last compile (FakeDxcLastArguments),
// and answers by the source text:
//   "#fake-fail-call"      the Compile call itself fails
//   "#fake-error"          compilation fails with the error text kFakeError
//   "#fake-deko3d-error"   the same, but only for the deko3d variant
//   anything else          a small SPIR-V module whose entry point has the
//                          stage of the target profile

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shader_recompiler/tools/dxc_interfaces.h"

#ifdef _WIN32
// C linkage keeps the names unmangled, so that a loader can look them up as written.
#define FAKE_EXPORT extern "C" __declspec(dllexport)
#else
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using namespace deridivevov::dxc;

constexpr const char* kFakeError = "fake.hlsl(1,1): error: the shader asked to fail\n";
// Negative once cast to the signed Result. FakeResult goes by the sign alone to tell failure from
// success.
constexpr Result kFailed = static_cast<Result>(0x80004005);

// Guards g_last_arguments, which Compile replaces and FakeDxcLastArguments reads.
std::mutex g_mutex;
std::string g_last_arguments;

// Reference counting shared by the fake objects.
template <typename Interface>
class Counted : public Interface {
 public:
  // Has to be virtual: Release deletes through this base, and the derived objects own vectors.
  virtual ~Counted() = default;
  Result DXC_CALL QueryInterface(const Guid&, void**) override { return kFailed; }
  uint32_t DXC_CALL AddRef() override { return ++references_; }
  uint32_t DXC_CALL Release() override {
    // The count is copied because the object, and references_ with it, may be gone by the return.
    // Taking the value from the decrement itself also means that only one caller can see zero.
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  // Starts at one, the reference of whoever receives the new object. That holder must call Release
  // once, without an AddRef first.
  std::atomic<uint32_t> references_{1};
};

class FakeBlob final : public Counted<BlobUtf8> {
 public:
  // The added zero lets GetStringPointer serve as a C string. GetBufferSize leaves it out: a
  // module of 60 bytes is stored as 61 and reported as 60.
  explicit FakeBlob(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) { bytes_.push_back(0); }
  void* DXC_CALL GetBufferPointer() override { return bytes_.data(); }
  size_t DXC_CALL GetBufferSize() override { return bytes_.size() - 1; }
  Result DXC_CALL GetEncoding(Bool* known, uint32_t* code_page) override {
    *known = 1;
    *code_page = 65001;
    return 0;
  }
  const char* DXC_CALL GetStringPointer() override {
    return reinterpret_cast<const char*>(bytes_.data());
  }

 private:
  std::vector<uint8_t> bytes_;  // with a terminating zero
};

// Holds a single output whose kind follows from the status: the object after a success, the error
// text after a failure.
class FakeResult final : public Counted<CompileResult> {
 public:
  FakeResult(Result status, std::vector<uint8_t> output)
      : status_(status), output_(std::move(output)) {}
  // The return value tells that the question was answered; how the compilation went is passed
  // through the pointer.
  Result DXC_CALL GetStatus(Result* status) override {
    *status = status_;
    return 0;
  }
  // The result and the error text can be had only through GetOutput; these two getters always
  // fail.
  Result DXC_CALL GetResult(Blob**) override { return kFailed; }
  Result DXC_CALL GetErrorBuffer(BlobEncoding**) override { return kFailed; }
  Bool DXC_CALL HasOutput(int32_t kind) override {
    return kind == (status_ >= 0 ? kOutObject : kOutErrors);
  }
  Result DXC_CALL GetOutput(int32_t kind, const Guid& iid, void** object, Unknown**) override {
    const bool wanted = status_ >= 0 ? kind == kOutObject && iid == kIidDxcBlob
                                     : kind == kOutErrors && iid == kIidDxcBlobUtf8;
    // Both the kind and the interface have to match, otherwise `object` is left untouched. A match
    // makes a new blob with its own copy of the bytes, which the caller has to release.
    if (!wanted) return kFailed;
    *object = static_cast<BlobUtf8*>(new FakeBlob(output_));
    return 0;
  }

 private:
  Result status_;
  std::vector<uint8_t> output_;
};

// Least significant byte first, so 0x07230203 becomes 03 02 23 07.
void PutWord(std::vector<uint8_t>& out, uint32_t word) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

// The first five words are the SPIR-V header, with an id bound of 2 because %1 is the only id. An
// instruction's first word has its length in the upper half and its opcode in the lower:
// 0x0005000F is five words of opcode 15. 0x6E69616D spells "main" in little-endian order, and the
// zero word after it ends the string.
std::vector<uint8_t> Module(uint32_t execution_model) {
  std::vector<uint8_t> out;
  for (uint32_t word : {0x07230203u, 0x00010000u, 0u, 2u, 0u,
                        // OpCapability Shader; OpMemoryModel Logical GLSL450
                        0x00020011u, 1u, 0x0003000Eu, 0u, 1u,
                        // OpEntryPoint <model> %1 "main"
                        0x0005000Fu, execution_model, 1u, 0x6E69616Du, 0u}) {
    PutWord(out, word);
  }
  return out;
}

class FakeCompiler final : public Counted<Compiler3> {
 public:
  Result DXC_CALL Compile(const Buffer* source, const wchar_t** arguments, uint32_t count,
                          Unknown*, const Guid& iid, void** result) override {
    std::string joined;
    bool pixel = false;
    bool deko3d = false;
    // Narrowing character by character is enough for arguments in plain ASCII. The profile is
    // matched as one argument, "-T ps_6_0" with its space, and anything else counts as a vertex
    // shader.
    for (uint32_t i = 0; i < count; ++i) {
      std::wstring_view wide(arguments[i]);
      std::string argument(wide.begin(), wide.end());
      pixel = pixel || argument == "-T ps_6_0";
      deko3d = deko3d || argument == "-DDRUNE_DEKO3D";
      joined += argument + "\n";
    }
    {
      // The text is put together before the lock is taken and stored in one step, so overlapping
      // compiles replace each other's list and never mix them. It is stored before the markers are
      // looked at, so a failing call is recorded too.
      std::lock_guard lock(g_mutex);
      g_last_arguments = joined;
    }
    // Bounded by the given size, since the source need not end in a zero.
    const std::string_view text(static_cast<const char*>(source->data), source->size);
    if (!(iid == kIidDxcResult) || text.find("#fake-fail-call") != std::string_view::npos) {
      return kFailed;
    }
    // "#fake-deko3d-error" does not contain "#fake-error", so a shader with the longer marker
    // still compiles in the plain variant.
    const bool fail = text.find("#fake-error") != std::string_view::npos ||
                      (deko3d && text.find("#fake-deko3d-error") != std::string_view::npos);
    auto* compiled = fail ? new FakeResult(kFailed, std::vector<uint8_t>(
                                                        kFakeError, kFakeError + std::strlen(kFakeError)))
                          : new FakeResult(0, Module(pixel ? 4 : 0));
    *result = static_cast<CompileResult*>(compiled);
    // A failed compilation is still a successful call; the caller learns of the failure from
    // GetStatus.
    return 0;
  }
};

}  // namespace

// Makes only this one class through this one interface. Each call gives a new compiler that
// already holds the caller's reference.
FAKE_EXPORT Result DXC_CALL DxcCreateInstance(const Guid& clsid, const Guid& iid, void** object) {
  if (!(clsid == kClsidDxcCompiler) || !(iid == kIidDxcCompiler3)) return kFailed;
  *object = static_cast<Compiler3*>(new FakeCompiler());
  return 0;
}

FAKE_EXPORT const char* FakeDxcLastArguments() {
  static std::string copy;  // read by one test thread
  std::lock_guard lock(g_mutex);
  // The copy keeps the returned pointer usable after the lock is released, while compiles go on
  // replacing the original. It is good until the next call here.
  copy = g_last_arguments;
  return copy.c_str();
}
