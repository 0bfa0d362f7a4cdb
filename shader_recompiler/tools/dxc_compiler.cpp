/*
 * Wraps the DirectX Shader Compiler's COM interface as a ShaderCompiler. CreateDxcCompiler obtains
 * the compiler object and hands its reference to a DxcCompiler, whose Compile widens the
 * arguments, runs the compiler and copies either the object code or the error text into a
 * CompileOutput. Interfaces received during a compile sit in Ref, so each return path releases
 * them.
 */
#include "shader_recompiler/tools/dxc_compiler.h"

namespace deridivevov {
namespace {

// Holds one interface reference and releases it.
template <typename Interface>
class Ref {
 public:
  Ref() = default;
  ~Ref() {
    if (pointer_) pointer_->Release();
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // For an empty Ref only: a call that writes through it replaces the pointer without releasing
  // the old one.
  void** out() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

class DxcCompiler final : public ShaderCompiler {
 public:
  // Takes over the caller's reference, which the destructor releases; the pointer must not be
  // null.
  explicit DxcCompiler(dxc::Compiler3* compiler) : compiler_(compiler) {}
  ~DxcCompiler() override { compiler_->Release(); }
  DxcCompiler(const DxcCompiler&) = delete;
  DxcCompiler& operator=(const DxcCompiler&) = delete;

  CompileOutput Compile(std::string_view hlsl, std::span<const std::string> arguments) override {
    // The arguments are ASCII; each becomes one wide string.
    std::vector<std::wstring> wide;
    wide.reserve(arguments.size());
    for (const std::string& argument : arguments) wide.emplace_back(argument.begin(), argument.end());
    std::vector<const wchar_t*> pointers;
    // Pointers are gathered only once wide is complete, since growing it could move the strings
    // and leave earlier pointers dangling.
    for (const std::wstring& argument : wide) pointers.push_back(argument.c_str());

    const dxc::Buffer source{hlsl.data(), hlsl.size(), 0};
    CompileOutput output;
    Ref<dxc::CompileResult> result;
    if (compiler_->Compile(&source, pointers.data(), static_cast<uint32_t>(pointers.size()),
                           nullptr, dxc::kIidDxcResult, result.out()) < 0 ||
        !result) {
      // The call itself failed, so both object and errors stay empty.
      return output;
    }
    // Starts as a failure, so a status that was never written does not pass for success.
    dxc::Result status = -1;
    if (result->GetStatus(&status) < 0) return output;
    if (status >= 0) {
      Ref<dxc::Blob> object;
      if (result->GetOutput(dxc::kOutObject, dxc::kIidDxcBlob, object.out(), nullptr) >= 0 &&
          object) {
        const auto* bytes = static_cast<const uint8_t*>(object->GetBufferPointer());
        // The bytes are copied because the blob may go away when object releases it at the end of
        // this block.
        output.object.assign(bytes, bytes + object->GetBufferSize());
      }
      return output;
    }
    if (result->HasOutput(dxc::kOutErrors)) {
      Ref<dxc::BlobUtf8> errors;
      if (result->GetOutput(dxc::kOutErrors, dxc::kIidDxcBlobUtf8, errors.out(), nullptr) >= 0 &&
          errors) {
        if (const char* text = errors->GetStringPointer()) output.errors = text;
      }
    }
    return output;
  }

 private:
  dxc::Compiler3* compiler_;
};

}  // namespace

std::unique_ptr<ShaderCompiler> CreateDxcCompiler(dxc::CreateInstanceProc create_instance) {
  dxc::Compiler3* compiler = nullptr;
  if (!create_instance ||
      create_instance(dxc::kClsidDxcCompiler, dxc::kIidDxcCompiler3,
                      reinterpret_cast<void**>(&compiler)) < 0 ||
      !compiler) {
    // Null covers a missing entry point, a failed call and a call that succeeded without giving an
    // object.
    return nullptr;
  }
  return std::make_unique<DxcCompiler>(compiler);
}

}  // namespace deridivevov
