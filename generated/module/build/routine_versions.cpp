/*
 * Keeps one shared list of rows and the last descriptor, so the two may arrive in either order: a
 * row made early waits for RegisterRoutineVersions, a later one registers in its constructor.
 */
#include "generated/module/build/routine_versions.h"

#include <algorithm>
#include <vector>

#include "xrt/base/logging.h"

namespace orvane::module {
namespace {

// The rows, made at static initialisation (and by tests), and the
// descriptor they were last registered for.
struct Table {
  std::vector<const RoutineVersions*> rows;
  const BuildDescriptor* build = nullptr;
};

Table& Rows() {
  // Built on first use, so a row in another source file can join during static initialisation,
  // whichever file is initialised first.
  static Table table;
  return table;
}

}  // namespace

RoutineVersions::RoutineVersions(xrt::kit::GuestImage& image, xrt::kit::CodeSymbol symbol,
                                 Selector version, std::span<const RecompiledFunction> entries)
    : image_(image), symbol_(symbol), version_(version), entries_(entries) {
  Table& table = Rows();
  table.rows.push_back(this);
  if (table.build) Register(*table.build);
}

RoutineVersions::~RoutineVersions() { std::erase(Rows().rows, this); }

void RoutineVersions::Register(const BuildDescriptor& build) const {
  const size_t version = Version(build);
  // With two entries, versions 0 and 1 pass; 2 is logged and registers null.
  if (version >= entries_.size()) {
    XRT_LOG_CRITICAL(xrt::GetLoggerRaw("game"), "{}: {} has no version {}", build.library,
                     image_.symbols()[symbol_.index].name, version);
    image_.AddRoutine(symbol_, nullptr);
    return;
  }
  image_.AddRoutine(symbol_, entries_[version]);
}

void RegisterRoutineVersions(const BuildDescriptor& build) {
  Table& table = Rows();
  // Only the address is kept, so the descriptor must outlive any later row's construction.
  table.build = &build;
  for (const RoutineVersions* row : table.rows) row->Register(build);
}

const std::vector<const RoutineVersions*>& RoutineVersionRows() { return Rows().rows; }

}  // namespace orvane::module
