#include "xrt/loader/module_plugin.h"

#include <string>
#include <utility>

#include "xrt/base/filesystem.h"
#include "xrt/kit/guest_image.h"
#include "xrt/loader/refusal.h"
#include "xrt/loader/status.h"

namespace xrt::loader {
namespace {

constexpr char kGetImageInfoExport[] = "XrtModule_GetImageInfo";
constexpr char kRegisterExport[] = "XrtModule_Register";

// Fills the module's table. A pair outside the module's code range (or not
// on an instruction) has no slot; it is counted and dropped.
class TableRegistry final : public ModuleFunctionRegistry {
 public:
  TableRegistry(runtime::CodeSpace& code_space, const PPCImageInfo& info)
      : code_space_(code_space), info_(info) {}

  void RegisterFunction(uint32_t guest_address, RecompiledFunction function) override {
    const uint32_t offset = guest_address - info_.code_base;
    if (offset >= info_.code_size || offset % 4 != 0) {
      ++dropped_;
      return;
    }
    code_space_.RegisterFunction(guest_address, function);
  }

  uint32_t dropped() const { return dropped_; }

 private:
  runtime::CodeSpace& code_space_;
  const PPCImageInfo& info_;
  uint32_t dropped_ = 0;
};

}  // namespace

uint32_t ModulePlugin::Load(memory::Memory& memory, runtime::CodeSpace& code_space,
                            const std::filesystem::path& library_path, std::string_view name,
                            std::vector<uint8_t> file, const AesKey& retail_key,
                            std::unique_ptr<ModulePlugin>* out) {
  const std::string library_text = path_to_utf8(library_path);
  std::unique_ptr<ModulePlugin> plugin(new ModulePlugin());
  std::string error;
  plugin->library_ = ModuleLibrary::Open(library_path, &error);
  if (!plugin->library_) {
    return XRT_LOADER_REFUSE(kStatusDllNotFound, "the library {} of {} could not be loaded: {}",
                             library_text, name, error);
  }
  auto get_image_info = reinterpret_cast<XrtModuleGetImageInfoFunction>(
      plugin->library_->Symbol(kGetImageInfoExport));
  auto register_functions =
      reinterpret_cast<XrtModuleRegisterFunction>(plugin->library_->Symbol(kRegisterExport));
  for (auto [found, export_name] : {std::pair{get_image_info != nullptr, kGetImageInfoExport},
                                    std::pair{register_functions != nullptr, kRegisterExport}}) {
    if (!found) {
      return XRT_LOADER_REFUSE(kStatusEntryPointNotFound, "the library {} of {} lacks the export {}",
                               library_text, name, export_name);
    }
  }
  const PPCImageInfo* described = get_image_info();
  if (!described) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat, "the library {} of {} describes no image",
                             library_text, name);
  }
  // The routines come from the registration, not from the description's
  // table.
  PPCImageInfo info = *described;
  info.functions = nullptr;
  if (const uint32_t status = LoadedImage::Load(memory, code_space, name, std::move(file), info,
                                                retail_key, &plugin->image_)) {
    return status;
  }
  TableRegistry registry(code_space, info);
  register_functions(&registry);
  if (registry.dropped() != 0) {
    XRT_LOG_WARN(GetLoggerRaw("core"),
                 "{}: {} routines registered outside its code range {:08X}-{:08X} were ignored",
                 name, registry.dropped(), info.code_base, uint64_t{info.code_base} + info.code_size);
  }
  // The registration hands over only the routines with an address in the
  // image. Those the library's code has without one, and its data without
  // one, are placed now, in the code space that holds the table, with the
  // data's first contents: the module's data is in its initial state before
  // any of its code runs.
  // A routine the library exports under an ordinal and has no address for
  // takes the address the image's export table gives that ordinal.
  if (kit::GuestImage* code = kit::GuestImage::OwnerOf(described->functions)) {
    const LoadedImage& image = *plugin->image_;
    if (!code->Attach(code_space, info, [&image](uint32_t ordinal) { return image.ProcedureAddress(ordinal); })) {
      return XRT_LOADER_REFUSE(kStatusNoMemory, "the routines and data of {} without an address cannot be placed",
                               name);
    }
    plugin->code_ = code;
  }
  *out = std::move(plugin);
  return kStatusSuccess;
}

ModulePlugin::~ModulePlugin() {
  if (code_) code_->Unbind();
}

}  // namespace xrt::loader
