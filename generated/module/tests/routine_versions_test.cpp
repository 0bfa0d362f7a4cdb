// The routine version table: under each library's descriptor a versioned
// symbol holds that library's version, or nothing when it isn't built.

#include <gtest/gtest.h>

#include <optional>

#include "generated/module/build/routine_versions.h"
#include "generated/module/tests/module_fixture.h"
#include "xrt/guest/code_space.h"
#include "xrt/testkit/guest_fixture.h"

namespace orvane::module {
namespace {

const SymbolInfo kVersionSymbols[] = {
    {"BaseOnlyRoutine", SymbolKind::kCode, 0, 0},
    {"TwoVersionRoutine", SymbolKind::kCode, 0, 0},
};
constexpr CodeSymbol kBaseOnly{0};
constexpr CodeSymbol kTwoVersions{1};

GuestImage& VersionImage() {
  static GuestImage image("versions", kVersionSymbols);
  return image;
}

PPCImageInfo VersionImageInfo() {
  PPCImageInfo info{};
  info.image_base = 0x82000000;
  info.image_size = 0x20000;
  info.code_base = 0x82010000;
  info.code_size = 0x1000;
  return info;
}

uint32_t FirstVersion(GuestContext&, uint32_t x) { return x + 1; }
uint32_t SecondVersion(GuestContext&, uint32_t x) { return x + 2; }

// A row per routine: the orbit pair's field names the base build's version
// (built) or the common one (not built); the target position field names
// two versions, both built.
using BaseOnlyRow =
    RoutineVersionRow<&BuildDescriptor::orbit_pair_update, &VersionImage, &FirstVersion, kNotBuilt>;
using TwoVersionRow = RoutineVersionRow<&BuildDescriptor::target_position, &VersionImage,
                                        &FirstVersion, &SecondVersion>;

class RoutineVersionsTest : public xrt::testkit::GuestTest,
                            public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The routine's result for 5, or nothing when the call stopped as a call of
  // a missing routine.
  std::optional<uint32_t> CallWithFive(CodeSymbol symbol) {
    GuestContext c{ctx(), base(), VersionImage()};
    try {
      return c.Call<uint32_t>(symbol, 5u);
    } catch (const xrt::runtime::GuestThreadStop&) {
      return std::nullopt;
    }
  }
};

TEST_P(RoutineVersionsTest, EachLibraryRegistersItsOwnVersionOrNothing) {
  const BuildDescriptor& build = *GetParam();
  const bool base_version = build.orbit_pair_update == OrbitPairVersion::kBase;
  const std::optional<uint32_t> base_only =
      base_version ? std::optional<uint32_t>(6) : std::nullopt;
  const uint32_t two_versions =
      build.target_position == TargetPositionVersion::kPlayerBlock ? 6 : 7;

  // One row is made before the descriptor is set, the other after it: both
  // register the library's version.
  const BaseOnlyRow base_only_row(kBaseOnly);
  SetBuild(build);
  const TwoVersionRow two_version_row(kTwoVersions);
  BindImage(VersionImage(), VersionImageInfo());

  EXPECT_EQ(VersionImage().RoutineOf(kBaseOnly) != nullptr, base_version);
  EXPECT_EQ(CallWithFive(kBaseOnly), base_only);
  EXPECT_EQ(CallWithFive(kTwoVersions), two_versions);
}

INSTANTIATE_TEST_SUITE_P(Libraries, RoutineVersionsTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

TEST_F(RoutineVersionsTest, ABoundImageFollowsADescriptorSetLater) {
  const BaseOnlyRow row(kBaseOnly);
  SetBuild(kSelaRuzareraBuild);
  BindImage(VersionImage(), VersionImageInfo());
  EXPECT_EQ(CallWithFive(kBaseOnly), 6u);

  // Another library's descriptor takes the base build's version away again,
  // and the base build's brings it back.
  SetBuild(kTamoNormalBuild);
  EXPECT_EQ(CallWithFive(kBaseOnly), std::nullopt);
  SetBuild(kSelaRuzareraBuild);
  EXPECT_EQ(CallWithFive(kBaseOnly), 6u);
}

}  // namespace
}  // namespace orvane::module
