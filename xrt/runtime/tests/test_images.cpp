#include "test_images.h"

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>

#include "xrt/testkit/xex_builder.h"

namespace xrt::runtime::testing {
namespace {

std::vector<uint8_t> ExecutionInfo(uint32_t title_id) {
  testkit::BeWriter w;
  w.U32(0).U32(0x00010000).U32(0).U32(title_id).U8(0).U8(0).U8(1).U8(1).U32(0);
  return w.bytes;
}

}  // namespace

std::vector<uint8_t> ModuleImageFile() {
  testkit::XexSpec spec;
  spec.image_base = kModuleImageBase;
  spec.image_size = kModuleImageSize;
  spec.entry_point = kModuleCodeBase;
  spec.base_file.assign(0x800, kModuleFill);
  const uint32_t offsets[] = {kModuleCallBackRoutine - kModuleImageBase};
  const std::vector<uint8_t> table = testkit::ExportTableData(kModuleImageBase, 1, offsets);
  std::copy(table.begin(), table.end(), spec.base_file.begin() + 0x100);
  spec.export_table = kModuleImageBase + 0x100;
  return testkit::BuildXex(spec).bytes;
}

std::vector<uint8_t> MainImageFile() {
  testkit::XexSpec spec;
  spec.image_base = kMainImageBase;
  spec.image_size = kMainImageSize;
  spec.entry_point = kMainCodeBase;
  spec.base_file.assign(0x400, 0x11);
  spec.data_headers.push_back({loader::kHeaderExecutionInfo, ExecutionInfo(kTitleId)});
  return testkit::BuildXex(spec).bytes;
}

PPCImageInfo MainImageInfo(const GuestFunctionMapping* functions) {
  return PPCImageInfo{kMainCodeBase, 0x100, kMainImageBase, kMainImageSize, functions, false, {},
                      nullptr};
}

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("xrt_runtime_test_" + std::to_string(random()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::filesystem::path TempFolder::Write(const std::string& relative,
                                        const std::vector<uint8_t>& bytes) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

}  // namespace xrt::runtime::testing
