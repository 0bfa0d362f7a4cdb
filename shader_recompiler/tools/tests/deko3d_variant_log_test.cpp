/*
 * Checks the text of a deko3d variant line and the file that collects such lines. Formatting is
 * tested on a filled-in variant and again with its optional parts cleared; the log is tested by
 * recording repeated lines through two log objects on one path.
 */
#include <gtest/gtest.h>

#include "shader_recompiler/tools/deko3d_variant_log.h"
#include "tools_test_support.h"

namespace pavik::gpu {
namespace {

TEST(Deko3dVariantLogTest, FormatsTheLine) {
  // The second value is the largest 32-bit number and has to be printed as unsigned, not as -1.
  const Deko3dSpecConstant constants[] = {{1000, 1}, {1003, 4294967295u}};
  Deko3dVariant variant;
  variant.vertexShader = 0x1234;
  variant.pixelShader = 0xFEDCBA9876543210;
  variant.specConstants = constants;
  variant.colorCount = 2;
  variant.colorFormat0 = 20;
  variant.blendControl0 = 0x10001;
  variant.colorWriteMask = 0xF;
  variant.depthControl = 0x700;
  variant.alphaToCoverage = 1;
  variant.expansionStage = true;
  EXPECT_EQ(FormatDeko3dVariantLine(variant),
            "vs 0000000000001234 ps FEDCBA9876543210 1000=1 1003=4294967295 | targets 2 format0 20 "
            "blend0 00010001 mask 000F depth 00000700 a2c 1 gs 1");
  // With no constants the line goes straight from the pixel hash to the bar, and a pixel shader of
  // 0 is still padded to 16 digits.
  variant.specConstants = {};
  variant.pixelShader = 0;
  variant.expansionStage = false;
  EXPECT_EQ(FormatDeko3dVariantLine(variant),
            "vs 0000000000001234 ps 0000000000000000 | targets 2 format0 20 blend0 00010001 mask "
            "000F depth 00000700 a2c 1 gs 0");
}

TEST(Deko3dVariantLogTest, WritesEachLineOncePerRunAndAppends) {
  deridivevov::test::TempFolder folder;
  const std::filesystem::path path = folder / "deko3d_variants.txt";
  // The lines already seen belong to the log object, not to the file. Each run drops its own
  // repeated line, but the second run appends both lines again, which makes four in all.
  for (int run = 0; run < 2; ++run) {
    Deko3dVariantLog log(path);
    log.Record("vs 1 ps 2 | a");
    log.Record("vs 1 ps 2 | b");
    log.Record("vs 1 ps 2 | a");
  }
  // A text file: Windows ends its lines with a carriage return too.
#ifdef _WIN32
  const std::string end = "\r\n";
#else
  const std::string end = "\n";
#endif
  EXPECT_EQ(deridivevov::test::ReadText(path), "vs 1 ps 2 | a" + end + "vs 1 ps 2 | b" + end +
                                                   "vs 1 ps 2 | a" + end + "vs 1 ps 2 | b" + end);

  // A file that cannot be opened is skipped.
  Deko3dVariantLog missing(folder / "no_such_folder" / "deko3d_variants.txt");
  // Record has to return without an error and without making the folder.
  missing.Record("vs 1 ps 2 | a");
  EXPECT_FALSE(std::filesystem::exists(folder / "no_such_folder"));
}

}  // namespace
}  // namespace pavik::gpu
