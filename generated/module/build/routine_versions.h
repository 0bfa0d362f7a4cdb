#pragma once
// Which version of a routine each library registers.
//
// A routine whose steps differ between the libraries keeps one symbol. Where
// every version is built and they share most steps, the symbol's one entry
// picks its steps with RunVersion. Where the versions are whole routines of
// their own, and some are not built yet, the symbol is registered through
// this table instead: the descriptor names the library's version with an
// enumeration, and the routine's row gives the body of each version in the
// enumeration's order, or kNotBuilt. A library whose version is not built
// registers nothing at the symbol, so a call there is reported as a call of
// a missing routine and never runs another library's version.
//
//   enum class OrbitPairVersion : uint8_t { kBase, kCommon };  // in the descriptor
//   ORVANE_ROUTINE_VERSIONS(sym::OrbitPairUpdate, &BuildDescriptor::orbit_pair_update,
//                           &OrbitPairUpdate, kNotBuilt);
//
// The rows register the versions of the descriptor in force: SetBuild
// registers every row anew, and a row made after it registers itself.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "xrt/kit/guest_image.h"
#include "xrt/kit/routine.h"

namespace orvane::module {

// The body of a version that no library's code has yet.
inline constexpr std::nullptr_t kNotBuilt = nullptr;

// One row of the table: a routine symbol of an image and the entry of each
// version (null for one not built).
class RoutineVersions {
 public:
  using Selector = size_t (*)(const BuildDescriptor& build);

  RoutineVersions(xrt::kit::GuestImage& image, xrt::kit::CodeSymbol symbol, Selector version,
                  std::span<const RecompiledFunction> entries);
  ~RoutineVersions();
  RoutineVersions(const RoutineVersions&) = delete;
  RoutineVersions& operator=(const RoutineVersions&) = delete;

  // Registers at the symbol the entry of `build`'s version, or nothing.
  void Register(const BuildDescriptor& build) const;

  xrt::kit::CodeSymbol symbol() const { return symbol_; }
  // The index of `build`'s version in the row.
  size_t Version(const BuildDescriptor& build) const { return version_(build); }

 private:
  xrt::kit::GuestImage& image_;
  xrt::kit::CodeSymbol symbol_;
  Selector version_;
  std::span<const RecompiledFunction> entries_;
};

// Registers every row's version for `build` (SetBuild calls it).
void RegisterRoutineVersions(const BuildDescriptor& build);

// Every row, in the order they were made: which body a library runs at a
// symbol is the row's entry at the library's version.
const std::vector<const RoutineVersions*>& RoutineVersionRows();

namespace detail {

template <auto Body, xrt::kit::GuestImage& (*Image)()>
constexpr RecompiledFunction VersionEntry() {
  if constexpr (std::is_null_pointer_v<decltype(Body)>) {
    return nullptr;
  } else {
    return &xrt::kit::Entry<Body, Image>;
  }
}

}  // namespace detail

// A row whose versions are `Bodies` (body pointers or kNotBuilt), selected
// by the descriptor's enumeration field `Field`.
template <auto Field, xrt::kit::GuestImage& (*Image)(), auto... Bodies>
class RoutineVersionRow : public RoutineVersions {
 public:
  explicit RoutineVersionRow(xrt::kit::CodeSymbol symbol)
      : RoutineVersions(Image(), symbol, &Version, kEntries) {}

 private:
  static size_t Version(const BuildDescriptor& build) { return static_cast<size_t>(build.*Field); }
  static constexpr RecompiledFunction kEntries[] = {detail::VersionEntry<Bodies, Image>()...};
};

}  // namespace orvane::module

// The row of `symbol` in ThisImage(): the descriptor field that names the
// library's version, then each version's body (&Body or kNotBuilt).
#define ORVANE_ROUTINE_VERSIONS(symbol, field, ...)                                           \
  static const ::orvane::module::RoutineVersionRow<field, &ThisImage, __VA_ARGS__> XRT_KIT_CONCAT( \
      orvane_versions_, __COUNTER__)(symbol)
