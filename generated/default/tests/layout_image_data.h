/*
 * Supplies the constant data that layout code reads from the image, as pairs of a data symbol and
 * its value. A test setup can walk the tables and store each value at its symbol. The key texts
 * must match the strings DefinitionBuilder writes, since a definition's fields are found by these
 * texts. Where the two differ, a lookup does not find the field, so a renamed key has to change on
 * both sides.
 */
#pragma once
// What the layouts' tests, benchmarks and fuzz targets give the image's data
// for the layout code: its float constants and the key texts of the
// definition trees (the tree builders' keys).

#include <numbers>
#include <utility>

#include "generated/default/image.h"

namespace orvane::main_image {

// DefinitionFile writes its curve under "curves" with "x", "y" and "d". The texts "t" and "r"
// below are not in DefinitionBuilder::Keys(), so its curves carry neither.
inline constexpr const char* kCurveListKey = "curves";
inline constexpr const char* kKnotKey = "x";
inline constexpr const char* kValueKey = "y";
inline constexpr const char* kSecondDerivativeKey = "d";
inline constexpr const char* kSegmentTimeKey = "t";
inline constexpr const char* kReparameterisationKey = "r";

// Both factors are computed in double and rounded to float once, at the end.
inline constexpr float kRadiansToAngle = float(180 / std::numbers::pi);
inline constexpr float kAngleToRadians = float(std::numbers::pi / 180);

// Each symbol has its own entry even when values repeat, as 0.5 does for OneHalf, RadiusScale and
// RetentionScale, because the code reads them from separate places. AngleScale is divided in float
// from a float pi, while AngleToRadians is rounded from double, so keep the two expressions apart
// where results are compared bit by bit. TangentLast is seven steps of TangentStep: 7 * 0.125 =
// 0.875.
inline constexpr std::pair<DataSymbol, float> kLayoutFloats[] = {
    {sym::ZeroFloat, 0.0f},      {sym::OneFloat, 1.0f},     {sym::OneHalf, 0.5f},
    {sym::SplineSixth, 1.0f / 6}, {sym::BezierThree, 3.0f}, {sym::FullTurn, 360.0f},
    {sym::HalfTurn, 180.0f},     {sym::AngleScale, 3.14159265f / 180}, {sym::ClipEdge, 1.0f},
    {sym::ShapeEdge, 1.0f},      {sym::RadiusScale, 0.5f},  {sym::RetentionScale, 0.5f},
    {sym::RadiansToAngle, kRadiansToAngle}, {sym::AngleToRadians, kAngleToRadians},
    {sym::TangentStep, 0.125f},  {sym::TangentLast, 0.875f}, {sym::AreaExtent, 1.0f},
    {sym::AreaLow, -1.0f},       {sym::RadianTurn, float(2 * std::numbers::pi)}};

// Different symbols may share a text because they are looked up in different nodes: "fl" names the
// flags of a part and, inside a key's "p" table, those of the key. The table is wider than
// DefinitionBuilder's dictionary: texts such as "dw", "sx" or "cue" have no entry in Keys(), and
// KeyNode writes none of them. The entries ending in ">", "<", "=" or "?" are labels and default
// names, not keys.
inline constexpr std::pair<DataSymbol, const char*> kLayoutKeyTexts[] = {
    {sym::CurveListKey, kCurveListKey},
    {sym::KnotKey, kKnotKey},
    {sym::ValueKey, kValueKey},
    {sym::SecondDerivativeKey, kSecondDerivativeKey},
    {sym::SegmentTimeKey, kSegmentTimeKey},
    {sym::ReparameterisationKey, kReparameterisationKey},
    {sym::KeyFrameKey, "f"},
    {sym::KeyModeKey, "m"},
    {sym::KeyPropertiesKey, "p"},
    {sym::KeyFirstNameKey, "n1"},
    {sym::KeySecondNameKey, "n2"},
    {sym::KeyFlagsKey, "fl"},
    {sym::KeyPivotXKey, "px"},
    {sym::KeyPivotYKey, "py"},
    {sym::KeyPositionKey, "pos"},
    {sym::KeyAlphaKey, "a"},
    {sym::KeyDrawWordKey, "dw"},
    {sym::KeyColoursKey, "c"},
    {sym::KeyFlipXKey, "fx"},
    {sym::KeyFlipYKey, "fy"},
    {sym::KeyAngleKey, "an"},
    {sym::KeyScaleXKey, "sx"},
    {sym::KeyScaleYKey, "sy"},
    {sym::KeyShearXKey, "hx"},
    {sym::KeyShearYKey, "hy"},
    {sym::KeyPositionCurveKey, "cp"},
    {sym::KeyColourCurveKey, "cc"},
    {sym::KeyAngleCurveKey, "ca"},
    {sym::KeyScaleCurveKey, "cs"},
    {sym::KeyShearCurveKey, "ch"},
    {sym::KeyEventKey, "ev"},
    {sym::KeyPathKey, "pa"},
    {sym::KeyNestedTableKey, "nk"},
    {sym::NestedBlockFlagsKey, "bf"},
    {sym::NestedOrientationKey, "or"},
    {sym::NestedAngleOffsetKey, "ao"},
    {sym::NestedOffsetBlendKey, "ob"},
    {sym::NestedTargetPartKey, "tp"},
    {sym::NestedFrameOffsetKey, "fo"},
    {sym::KeyEmitterTableKey, "ek"},
    {sym::EmitterIntervalMinKey, "i0"},
    {sym::EmitterIntervalMaxKey, "i1"},
    {sym::EmitterSpeedMinKey, "s0"},
    {sym::EmitterSpeedMaxKey, "s1"},
    {sym::EmitterSpreadKey, "sp"},
    {sym::TrackFrameKey, "f"},
    {sym::CueKindKey, "k"},
    {sym::CueTableKey, "cue"},
    {sym::CueNameKey, "name"},
    {sym::OrderTableKey, "order"},
    {sym::ForwardCueLabel, "cue>"},
    {sym::BackwardCueLabel, "cue<"},
    {sym::SeekCueLabel, "cue="},
    {sym::PartNameKey, "name"},
    {sym::PartKeyListKey, "keys"},
    {sym::PartFlagsKey, "fl"},
    {sym::PartOrderKey, "order"},
    {sym::PartKindKey, "kind"},
    {sym::PartPlaneKey, "plane"},
    {sym::PartImageValueKey, "image"},
    {sym::PartShapeModeKey, "shape"},
    {sym::EmitterAreaKey, "area"},
    {sym::EmitterChildLimitKey, "limit"},
    {sym::EmitterRetentionKey, "keep"},
    {sym::EmitterInitialAngleKey, "turn"},
    {sym::EmitterInheritVelocityKey, "carry"},
    {sym::EmitterRadialKey, "radial"},
    {sym::EmitterFourthFlagKey, "fourth"},
    {sym::EmitterSpawnListKey, "spawn"},
    {sym::OrderTrackKey, "ot"},
    {sym::CueTrackKey, "ct"},
    {sym::LoopFrameKey, "loop"},
    {sym::EndFrameKey, "end"},
    {sym::PartNameTableKey, "names"},
    {sym::ValueTableKey, "values"},
    {sym::BlockValue1Key, "v1"},
    {sym::BlockValue2Key, "v2"},
    {sym::BlockValue3Key, "v3"},
    {sym::BlockValue4Key, "v4"},
    {sym::PartListKey, "parts"},
    {sym::PartChildListKey, "children"},
    {sym::PartDefaultSetName, "set?"},
    {sym::PartDefaultItemName, "item?"},
    {sym::RememberedGroupTableKey, "lg"},
    {sym::RememberedBlockTableKey, "lb"},
    {sym::GroupTableKey, "groups"},
    {sym::BlockTableKey, "blocks"},
    {sym::BlockKindKey, "bk"},
    {sym::SectorBoundsKey, "bounds"},
    {sym::SectorNamesKey, "sectors"}};

// The definition header's and resource table's key texts and messages, and
// the image items' keys; the header's target (the text DefinitionTargetText
// points at) and version.
inline constexpr std::pair<DataSymbol, const char*> kDefinitionTexts[] = {
    {sym::DefinitionFormatKey, "format"},    {sym::DefinitionFormatText, "LAYOUT"},
    {sym::DefinitionTargetKey, "target"},    {sym::DefinitionVersionKey, "version"},
    {sym::DefinitionTargetMessageKey, "m1"}, {sym::DefinitionOldMessageKey, "m2"},
    {sym::DefinitionNewMessageKey, "m3"},    {sym::DefinitionTargetMismatchFormat, "for %s"},
    {sym::DefinitionTooOldFormat, "old %s"}, {sym::DefinitionTooNewFormat, "new %s"},
    {sym::ResourceTableKey, "resources"},    {sym::ResourceItemTableKey, "items"},
    {sym::ResourceDescriptionKey, "res"},    {sym::ImagePivotXKey, "px"},
    {sym::ImagePivotYKey, "py"},             {sym::ImageItemKey1, "w"},
    {sym::ImageItemKey2, "h"},               {sym::ImageItemKey3, "u"},
    {sym::ImageItemKey4, "v"}};
// Kept out of the table above because that table pairs symbols with the texts stored at them,
// while this one is reached through a pointer.
inline constexpr const char* kDefinitionTarget = "CONSOLE";
// A float, as the header's version is a number and not a text. A header that fits these data has
// "LAYOUT" under "format", kDefinitionTarget under "target" and this value under "version"; the
// root node DefinitionFile builds holds none of the three.
inline constexpr float kDefinitionVersion = 2.0f;

}  // namespace orvane::main_image
