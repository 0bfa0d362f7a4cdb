#pragma once
// What the font tests and fuzz targets give the image's data for the font
// reader: the key texts of a font definition and the variant the image
// names (the text VariantNamePointer points at).

#include <utility>

#include "generated/default/image.h"

namespace orvane::main_image {

inline constexpr std::pair<DataSymbol, const char*> kFontKeyTexts[] = {
    {sym::FontKindKey, "kind"},         {sym::FontKindName, "font"},         {sym::FontVariantKey, "var"},
    {sym::FontOtherVariantText, "oth"}, {sym::FontVariantThresholdA, "ta"}, {sym::FontVariantTextA, "xa"},
    {sym::FontVariantThresholdB, "tb"}, {sym::FontVariantTextB, "xb"},      {sym::FontMetricYKey, "my"},
    {sym::FontMetricXKey, "mx"},        {sym::FontGlyphTableKey, "glyphs"}, {sym::FontPageListKey, "pages"},
    {sym::GlyphPageKey, "p"},           {sym::GlyphXKey, "x"},              {sym::GlyphYKey, "y"},
    {sym::GlyphWidthKey, "w"},          {sym::GlyphHeightKey, "h"}};
inline constexpr const char* kFontVariantName = "jp";

}  // namespace orvane::main_image
