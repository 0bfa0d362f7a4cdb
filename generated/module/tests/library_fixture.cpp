/*
 * Builds a temporary game folder of module images, loads a library from it into guest memory, and
 * lets a test call guest addresses or put recording doubles there. The constructor writes every
 * image and registers every library; ExportEntryAt has to rewrite an image before Load reads it.
 * ImageInfo depends on the library_ that Load opens and Unload drops. Doubles find their slots
 * through the static instance_, so only one fixture can be in use at a time.
 */
#include "generated/module/tests/library_fixture.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "xrt/kernel/exports.h"
#include "xrt/testkit/xex_builder.h"

namespace orvane::module::testing {
namespace {

std::string GuestPath(const BuildDescriptor& build) { return "game:\\media\\module\\" + ImageStem(build) + ".xex"; }

// The module image file: the library's image range, nothing in it but,
// where `entry` is given, an export table whose ordinal 1 is there.
std::vector<uint8_t> ModuleImageFile(const BuildDescriptor& build, std::optional<uint32_t> entry = std::nullopt) {
  xrt::testkit::XexSpec spec;
  spec.image_base = build.image_base;
  spec.image_size = build.image_size;
  spec.entry_point = build.code_base;
  spec.base_file.assign(0x100, 0);
  if (entry) {
    // The table holds offsets from the image base: entry 0x88012340 in an image at 0x88000000
    // becomes 0x12340. An entry below the base would wrap around.
    const uint32_t offsets[] = {*entry - build.image_base};
    const std::vector<uint8_t> table = xrt::testkit::ExportTableData(build.image_base, 1, offsets);
    // The copy does not grow base_file, so the table must fit in the 0x100 bytes assigned above.
    std::copy(table.begin(), table.end(), spec.base_file.begin());
    spec.export_table = build.image_base;
  }
  return xrt::testkit::BuildXex(spec).bytes;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::string ImageStem(const BuildDescriptor& build) { return std::string(build.library).substr(sizeof("orvane_") - 1); }

std::map<std::string, uint32_t> PlacedAddresses(const BuildDescriptor& build) {
  std::map<std::string, uint32_t> placed;
  std::ifstream file(std::filesystem::path(ORVANE_MODULE_SOURCE_DIR) / ImageStem(build) / "addresses.txt");
  for (std::string line; std::getline(file, line);) {
    std::istringstream fields(line.substr(0, line.find('#')));
    std::string name, address;
    // Accepts exactly two fields; the third read must fail and uses line only as scratch, since
    // fields holds its own copy. A repeated name keeps its last address, and a file that cannot be
    // opened gives an empty map.
    if (fields >> name >> address && name != "range" && name != "derive" && !(fields >> line)) {
      placed[name] = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
    }
  }
  return placed;
}

Doubles* Doubles::instance_ = nullptr;

void Doubles::Register(xrt::runtime::CodeSpace& space, uint32_t address, Behaviour behaviour) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < kCount; ++i) {
    // Slots fill from the front and are emptied only all together, so an address already
    // registered is met before the first free slot and keeps its index. Address 0 marks a free
    // slot and cannot have a double.
    if (slots_[static_cast<size_t>(i)].address == 0 || slots_[static_cast<size_t>(i)].address == address) {
      slots_[static_cast<size_t>(i)] = Slot{address, std::move(behaviour)};
      // A plain function pointer carries no state, so each slot has its own instantiation: slot 5
      // is reached through Run<5>.
      static const std::array<RecompiledFunction, kCount> functions =
          Functions(std::make_integer_sequence<int, kCount>{});
      space.RegisterFunction(address, functions[static_cast<size_t>(i)]);
      return;
    }
  }
  ADD_FAILURE() << "no room for another double";
}

std::vector<DoubleCall> Doubles::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void Doubles::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

// The code space keeps its registrations: a call through a cleared slot is recorded with address 0
// and runs no behaviour.
void Doubles::Clear() {
  std::lock_guard lock(mutex_);
  for (Slot& slot : slots_) slot = Slot{};
  calls_.clear();
}

LibraryTest::LibraryTest()
    : folder_(std::filesystem::temp_directory_path() /
              ("orvane_module_libraries_" + std::to_string(reinterpret_cast<uintptr_t>(this)))),
      kernel_(std::make_unique<xrt::system::KernelState>(memory())) {
  Doubles::instance_ = &doubles_;
  xrt::kernel::RegisterKernelExports();
  for (const BuildDescriptor* build : kBuilds) WriteFile(ImagePath(*build), ModuleImageFile(*build));
  EXPECT_EQ(xrt::vfs::RegisterGameDataDevices(file_system_, folder_), 0u);
  manager_ = std::make_unique<xrt::system::ModuleManager>(memory(), code_space(), file_system_,
                                                          ORVANE_MODULE_LIBRARY_FOLDER);
  for (const BuildDescriptor* build : kBuilds) {
    const std::string file = ImageStem(*build) + ".xex";
    manager_->RegisterRecompiledModule(file.c_str(), ("media/module/" + file).c_str(), build->library);
  }
}

LibraryTest::~LibraryTest() {
  // Unload goes through manager_, so it has to come before the resets below.
  if (module_) Unload();
  manager_.reset();
  kernel_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
  Doubles::instance_ = nullptr;
}

std::filesystem::path LibraryTest::ImagePath(const BuildDescriptor& build) const {
  return folder_ / "media" / "module" / (ImageStem(build) + ".xex");
}

void LibraryTest::ExportEntryAt(const BuildDescriptor& build, uint32_t entry) {
  WriteFile(ImagePath(build), ModuleImageFile(build, entry));
}

void LibraryTest::Load(const BuildDescriptor& build) {
  build_ = &build;
  // A failed ASSERT leaves only Load; the test body carries on with library_ empty.
  ASSERT_EQ(manager_->LoadUserModule(GuestPath(build), &module_), 0u) << build.library;
  std::string error;
  library_ = xrt::loader::ModuleLibrary::Open(
      std::filesystem::path(ORVANE_MODULE_LIBRARY_FOLDER) / xrt::loader::ModuleLibrary::FileName(build.library),
      &error);
  ASSERT_TRUE(library_) << error;
}

void LibraryTest::Unload() {
  library_.reset();
  EXPECT_EQ(manager_->UnloadUserModule(module_), 0u);
  module_ = {};
}

const PPCImageInfo& LibraryTest::ImageInfo() {
  auto describe = reinterpret_cast<XrtModuleGetImageInfoFunction>(library_->Symbol("XrtModule_GetImageInfo"));
  return *describe();
}

uint32_t LibraryTest::SymbolAddress(const std::string& name) {
  // A symbol located at address 0 counts as not found.
  if (const std::optional<uint32_t> address = code_space().Locate(name); address && *address) return *address;
  ADD_FAILURE() << name << " not found";
  return 0;
}

uint64_t LibraryTest::CallAt(uint32_t address, std::initializer_list<uint32_t> args) {
  RecompiledFunction function = xrt::runtime::ResolveIndirectFunction(address);
  if (!function) {
    ADD_FAILURE() << "nothing at " << std::hex << address;
    return 0;
  }
  // Arguments go into r3 upwards, so {command, argument} lands in r3 and r4; registers beyond the
  // list keep their earlier values.
  unsigned n = 3;
  for (uint32_t arg : args) ctx().gpr(n++) = arg;
  function(ctx(), base());
  return ctx().r3;
}

}  // namespace orvane::module::testing
