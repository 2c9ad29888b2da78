// Filling the "GenericPhotometricLight" properties from an Orrin photometric light, and the
// binding-table helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "HostConversionTestSupport.h"

namespace vlrnasset_converters::testing {
namespace {

using zorsdk_cm_infra::KString;
using zorsdk_cm_infra::KZorBindingsEntryView;
using zorsdk_cm_infra::KZorBindingTable;
using zorsdk_cm_infra::KZorBindingTableEntry;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorProperty;
using zorsdk_cm_infra::KZorPropertyEntryView;
using zorsdk_cm_infra::KZorSdkManager;
using zorsdk_cm_infra::KZorSemanticEntryView;
using zorsdk_cm_infra::KZorVector4;
using zorsdk_cm_infra::KZorXMatrix;
using zorsdk_cm_infra::zorDouble3;
using zorsdk_cm_infra::zorDouble4;
using zorsdk_cm_infra::zorDouble44;
using Access = KZorOrrinLightConverterTestAccess;

// Marks a row whose destination is an array property. CreateHolding and ExpectHolds branch on this
// type to size the array and go through its items.
struct BoolArray {
    std::vector<bool> items;
};

using Value = std::variant<bool, int, double, KString, zorDouble3, zorDouble44, BoolArray>;

// Brings a matrix into the type in which the "webTransform" property is stored and read back, with
// the rows in the same order.
zorDouble44 MatrixRows(const KZorXMatrix& matrix) {
    zorDouble44 rows;
    for (int row = 0; row < 4; ++row) rows[row] = matrix.GetRow(row);
    return rows;
}

// This and the constants below are copied into kTransferRows, so they have to be defined before
// it: objects in one source file are initialised in the order of their definitions.
const zorDouble44 kIdentity = MatrixRows(KZorXMatrix());
// The sentinel for the matrix row. It must differ from the identity, or a transform that was never
// written would pass.
const zorDouble44 kNines{zorDouble4(9, 9, 9, 9), zorDouble4(9, 9, 9, 9), zorDouble4(9, 9, 9, 9),
                         zorDouble4(9, 9, 9, 9)};
// No expected colour has a negative component, so a colour that was not written stands out.
const zorDouble3 kMinusOnes(-1.0, -1.0, -1.0);
const KString kUntouched("untouched");
const KString kThumbnail(
    "U:/dev/ZORMain/Assets/Materials/Content/Lights/GenericPhotometricLight/"
    "genericphotometriclight.png");

/// One row of the transfer. The destination property is created holding the sentinel; after
/// the transfer it holds withParameters (from a fully parameterised Orrin spotlight) or
/// withoutMarker (from a source without any Orrin marker; no value means the sentinel stays).
/// Angles and scales written in single precision land in double properties, so the rounding
/// to float shows in the value read back.
struct TransferRow {
    // Serves as the trace text when a row fails. The number in front makes the row easy to find in
    // the table.
    const char* name;
    const char* destination;
    // Also fixes the type of the property that is created, so it must hold the same variant
    // alternative as the expected values: -7 for an int, -7.5 for a double. It has to differ from
    // withParameters, or a missing write would go unnoticed.
    Value sentinel;
    Value withParameters;
    // A value here means that the transfer writes the property even without a marker, either as a
    // constant or as a default. std::nullopt means that it must leave the property alone.
    std::optional<Value> withoutMarker;
};

// The source values are set in MakeOrrinSpotlight and AddSpotlightRest. Distribution 1 feeds both
// "distribution" and "lightobjecttype". Intensity is 1500 * 50 / 100 = 750. The atmosphere values
// are percentages, so 75 becomes 0.75 and 40 becomes 0.4, while shadowDensity, contrast and
// softDiffEdges are copied unscaled. Colours lose their fourth component. The profile name and the
// transform stay at their defaults because a spotlight ignores the web parameters.
const TransferRow kTransferRows[] = {
    {"01_lightobjectareatype", "lightobjectareatype", -7, 0, Value(0)},
    {"02_lightobjectexponent", "lightobjectexponent", -7.5, 1.0, Value(1.0)},
    {"03_lightobjectvisible", "lightobjectvisible", false, true, Value(true)},
    {"04_distribution", "distribution", -7, 1, std::nullopt},
    {"05_keyword", "keyword", kUntouched, KString(":lights:orrin"),
     Value(KString(":lights:orrin"))},
    {"06_description", "description", kUntouched, KString("Generic Photometric Light"),
     Value(KString("Generic Photometric Light"))},
    {"07_thumbnail", "thumbnail", kUntouched, kThumbnail, Value(kThumbnail)},
    {"08_lightobjecttype", "lightobjecttype", -7, 1, std::nullopt},
    {"09_on", "on", false, true, std::nullopt},
    {"10_shadowOn", "shadowOn", true, false, std::nullopt},
    {"11_rgbLightColor", "rgbLightColor", kMinusOnes, zorDouble3(0.2, 0.4, 0.6), std::nullopt},
    {"12_lightColorUnits", "lightColorUnits", -7, 1, Value(1)},
    {"13_filterColor", "filterColor", kMinusOnes, zorDouble3(0.9, 0.8, 0.7), std::nullopt},
    {"14_intensityValue", "intensityValue", -7.5, 750.0, Value(1.0)},
    {"15_intensityUnits", "intensityUnits", -7, 0, Value(0)},
    {"16_atmosShadowOn", "atmosShadowOn", false, true, std::nullopt},
    {"17_atmosShadowOpacity", "atmosShadowOpacity", -7.5, 0.75, std::nullopt},
    {"18_atmosShadowColAmnt", "atmosShadowColAmnt", -7.5, 0.4, std::nullopt},
    {"19_shadowDensity", "shadowDensity", -7.5, 0.5, std::nullopt},
    {"20_useShadowColMap", "useShadowColMap", true, false, std::nullopt},
    {"21_shadowCol", "shadowCol", kMinusOnes, zorDouble3(0.1, 0.2, 0.3), std::nullopt},
    {"22_shadowColMap", "shadowColMap", kUntouched, KString(""), Value(KString(""))},
    {"23_hotSpot", "hotSpot", -7.5, static_cast<double>(0.471238911f), Value(0.0)},  // 27°
    {"24_fallOff", "fallOff", -7.5, static_cast<double>(0.890117943f), Value(0.0)},  // 51°
    {"25_lightProfileFileName", "lightProfileFileName", kUntouched, KString(""),
     Value(KString(""))},
    {"26_webTransform", "webTransform", kNines, kIdentity, Value(kIdentity)},
    {"27_webHasSymmetry", "webHasSymmetry", false, true, Value(true)},
    {"28_contrast", "contrast", -7.5, 25.0, std::nullopt},
    {"29_softDiffEdges", "softDiffEdges", -7.5, 12.5, std::nullopt},
    {"30_projMapOn", "projMapOn", false, true, std::nullopt},
    {"31_projMap", "projMap", kUntouched, KString(""), Value(KString(""))},
    {"32_diffuse", "diffuse", true, false, std::nullopt},
    {"33_specular", "specular", false, true, std::nullopt},
    {"34_ambientOnly", "ambientOnly", false, true, std::nullopt},
    {"35_physicalScale", "physicalScale", -7.5, static_cast<double>(3.14159274f),
     Value(static_cast<double>(3.14159274f))},
    {"36_meterScale", "meterScale", -7.5, static_cast<double>(0.0253999997f),
     Value(static_cast<double>(0.0253999997f))},
    {"37_exclusionList", "exclusionList", BoolArray{{true, true, true}}, BoolArray{{false}},
     Value(BoolArray{{false}})},
};

// The variant alternative picks the property type, so one table can create ints, doubles, strings,
// colours, matrices and arrays. The generic lambda is instantiated once for each alternative.
void CreateHolding(KZorObject& light, const char* name, const Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Has to be if constexpr: both branches are compiled for each alternative otherwise,
            // and v.items exists only in BoolArray.
            if constexpr (std::is_same_v<T, BoolArray>) {
                KZorProperty array = AddProperty(light, name, zorsdk_cm_infra::DTBool);
                // The size comes first, because the loop below writes to items that must already
                // exist.
                array.SetArraySize(static_cast<int>(v.items.size()), false);
                for (std::size_t i = 0; i < v.items.size(); ++i)
                    array.GetArrayItem(static_cast<int>(i)).Set(static_cast<bool>(v.items[i]));
            } else {
                SetProperty(light, name, v);
            }
        },
        value);
}

// The ASSERT macros return from the current function only. A missing property therefore ends the
// check of this row, and the caller's loop goes on with the next one.
void ExpectHolds(const KZorObject& light, const char* name, const Value& expected) {
    // Looks the property up again instead of keeping a handle from its creation, so the check sees
    // what the light holds after the transfer.
    const KZorProperty property = light.FindPropertyHierarchical(name, true);
    ASSERT_TRUE(property.IsValid());
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, BoolArray>) {
                // Must stop here on a mismatch, since the loop below indexes the array by the
                // expected size. For "exclusionList" the sentinel has three items and the expected
                // value one, so the transfer has to shrink the array as well as set its item.
                ASSERT_EQ(property.GetArraySize(), static_cast<int>(v.items.size()));
                for (std::size_t i = 0; i < v.items.size(); ++i)
                    EXPECT_EQ(property.GetArrayItem(static_cast<int>(i)).Get<bool>(),
                              static_cast<bool>(v.items[i]));
            } else if constexpr (std::is_same_v<T, double>) {
                // The tolerance is a few steps of a double, far finer than float rounding, so
                // 0.0254 would not pass for 0.0253999997f.
                EXPECT_DOUBLE_EQ(property.Get<double>(), v);
            } else if constexpr (std::is_same_v<T, zorDouble3>) {
                const zorDouble3 actual = property.Get<zorDouble3>();
                // Compared by component so that each one gets the tolerance for doubles and a
                // failure names its index.
                for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(actual[i], v[i]) << "component " << i;
            } else {
                // The remaining types, bool, int, string and matrix, are compared exactly. The
                // matrix rows in the table expect the identity, which needs no tolerance.
                EXPECT_EQ(property.Get<T>(), v);
            }
        },
        expected);
}

class PhotometricLightTransferTest : public ::testing::Test {
protected:
    // A destination with each property of the table present and holding its sentinel. This matters
    // because the transfer fills existing properties and creates none.
    KZorObject* MakeLightAppearance() {
        KZorObject* light = KZorObject::Create(&manager, "LightShape");
        for (const TransferRow& row : kTransferRows)
            CreateHolding(*light, row.destination, row.sentinel);
        return light;
    }

    /// An Orrin free linear spotlight (base name "Orrin|FLinear") with every parameter the
    /// transfer reads, and web parameters that a spotlight ignores. With separatorNames, some
    /// parameters have their path through a name that holds the separator instead: "on" is a
    /// top-level property named "Orrin|FLinearParameters|on", "atmosOpacity" is named
    /// "FLinearShadows|atmosOpacity" below "Orrin" beside its group, and the spotlight angles
    /// likewise, with no group "Orrin|FLinearSpotlight" at all.
    KZorObject* MakeOrrinSpotlight(bool separatorNames = false) {
        KZorObject* source = KZorObject::Create(&manager, "Orrin spot");
        // Has to come first. It creates the group "Orrin|FLinearParameters", which is the marker
        // that gives the base name, and also the "Orrin" property that the branch below looks up.
        SetProperty(*source, "Orrin|FLinearParameters|BlockID_0_ParameterID_1", 1);
        if (separatorNames) {
            const KZorProperty orrin = source->FindPropertyHierarchical("Orrin", true);
            // KZorProperty::Create takes the text as one literal name under the given parent, so
            // the separators in it create no groups. SetProperty would build the path instead.
            KZorProperty::Create(source, "Orrin|FLinearParameters|on", zorsdk_cm_infra::DTBool)
                .Set(true);
            const auto& scalar = zorsdk_cm_infra::DTDouble;
            // AddSpotlightRest later creates a real group "FLinearShadows" beside this property. A
            // lookup that enters the group finds no "atmosOpacity" there and has to try the joined
            // name too.
            KZorProperty::Create(orrin, "FLinearShadows|atmosOpacity", scalar).Set(75.0);
            // Nothing else creates "FLinearSpotlight", so for the two angles the joined name is
            // the only way to reach them.
            KZorProperty::Create(orrin, "FLinearSpotlight|hotSpot", scalar).Set(27.0);
            KZorProperty::Create(orrin, "FLinearSpotlight|falloff", scalar).Set(51.0);
            AddSpotlightRest(*source);
            return source;
        }
        // The same four values as in the branch above, each on an ordinary path. They must stay
        // equal, because both forms are checked against the same table column.
        SetProperty(*source, "Orrin|FLinearParameters|on", true);
        SetProperty(*source, "Orrin|FLinearShadows|atmosOpacity", 75.0);
        SetProperty(*source, "Orrin|FLinearSpotlight|hotSpot", 27.0);
        SetProperty(*source, "Orrin|FLinearSpotlight|falloff", 51.0);
        AddSpotlightRest(*source);
        return source;
    }

    /// The spotlight's parameters that MakeOrrinSpotlight always makes the same way.
    static void AddSpotlightRest(KZorObject& spot) {
        KZorObject* source = &spot;
        SetProperty(*source, "Orrin|FLinearParameters|castShadows", false);
        // Colours are stored with four components here and transferred as three, so the last
        // number of each colour must have no effect.
        SetProperty(*source, "Orrin|FLinearParameters|rgb", zorDouble4(0.2, 0.4, 0.6, 1.0));
        SetProperty(*source, "Orrin|FLinearParameters|rgbFilter", zorDouble4(0.9, 0.8, 0.7, 0.5));
        SetProperty(*source, "Orrin|FLinearParameters|intensity", 1500.0);
        // Intensity, flag and multiplier belong together: without the flag the expected intensity
        // would be 1500, not 750.
        SetProperty(*source, "Orrin|FLinearParameters|useMultiplier", true);
        SetProperty(*source, "Orrin|FLinearParameters|multiplier", 50.0);
        SetProperty(*source, "Orrin|FLinearShadows|atmosShadows", true);
        SetProperty(*source, "Orrin|FLinearShadows|atmosColorAmt", 40.0);
        SetProperty(*source, "Orrin|FLinearShadows|shadowMultiplier", 0.5);
        SetProperty(*source, "Orrin|FLinearShadows|shadowColorMapEnable", false);
        SetProperty(*source, "Orrin|FLinearShadows|shadowColor", zorDouble4(0.1, 0.2, 0.3, 0.4));
        // Present so that a transfer which reads web parameters for a spotlight shows up in
        // "webTransform" and "lightProfileFileName".
        SetProperty(*source, "Orrin|FLinearWeb|xRotation", 45.0);
        SetProperty(*source, "Orrin|FLinearWeb|webFile", KString("C:/ies/ignored.ies"));
        SetProperty(*source, "Orrin|FLinearExtParameters|contrast", 25.0);
        SetProperty(*source, "Orrin|FLinearExtParameters|softenDiffuseEdge", 12.5);
        SetProperty(*source, "Orrin|FLinearExtParameters|projector", true);
        SetProperty(*source, "Orrin|FLinearExtParameters|affectDiffuse", false);
        SetProperty(*source, "Orrin|FLinearExtParameters|affectSpecular", true);
        SetProperty(*source, "Orrin|FLinearExtParameters|ambientOnly", true);
        // Parameters under the bare suffixes belong to no marker and must not be read.
        SetProperty(*source, "Parameters|intensity", 5.0);
    }

    // Declared before the converter, which takes it at construction. Members are initialised in
    // this order.
    KZorSdkManager manager;
    KZorOrrinLightConverter converter{manager};
};

// The main check of the table: a fully set source must replace each sentinel with the value in
// withParameters.
TEST_F(PhotometricLightTransferTest, EveryRowFromAnOrrinSpotlight) {
    KZorObject* source = MakeOrrinSpotlight();
    KZorObject* light = MakeLightAppearance();
    Access::PhotometricTransferPropertyValues(converter, source, light);
    for (const TransferRow& row : kTransferRows) {
        // The failing line lies inside ExpectHolds and is shared by all rows, so the trace has to
        // tell which row it was.
        SCOPED_TRACE(row.name);
        ExpectHolds(*light, row.destination, row.withParameters);
    }
}

// The expected values are the same as for ordinary paths, so how a parameter is nested must make
// no difference to the result.
TEST_F(PhotometricLightTransferTest, ParametersWhosePathGoesThroughASeparatorInANameAreRead) {
    KZorObject* source = MakeOrrinSpotlight(true);
    // These two checks confirm the shape of the source before the transfer runs: the spotlight
    // group is absent, while the shadow group exists but lacks "atmosOpacity". If either changed,
    // the test could pass without exercising the lookup it is meant for.
    ASSERT_FALSE(source->FindPropertyHierarchical("Orrin|FLinearSpotlight").IsValid());
    ASSERT_TRUE(source->FindPropertyHierarchical("Orrin|FLinearShadows").IsValid());
    KZorObject* light = MakeLightAppearance();
    Access::PhotometricTransferPropertyValues(converter, source, light);
    for (const TransferRow& row : kTransferRows) {
        SCOPED_TRACE(row.name);
        ExpectHolds(*light, row.destination, row.withParameters);
    }
}

// The source has no properties of its own, so whatever is written comes from constants and
// defaults: intensity becomes 1, both angles 0 and the transform the identity.
TEST_F(PhotometricLightTransferTest, EveryRowFromASourceWithoutMarker) {
    KZorObject* source = KZorObject::Create(&manager, "Plain light");
    KZorObject* light = MakeLightAppearance();
    Access::PhotometricTransferPropertyValues(converter, source, light);
    for (const TransferRow& row : kTransferRows) {
        SCOPED_TRACE(row.name);
        // For a row without an expected value the sentinel itself is expected, which proves that
        // the transfer did not touch the property.
        ExpectHolds(*light, row.destination, row.withoutMarker.value_or(row.sentinel));
    }
}

// Turns the spotlight into a web light by changing its distribution. The 27° and 51° remain on the
// source, so the zero angles checked below show that they are ignored.
TEST_F(PhotometricLightTransferTest, WebDistributionCarriesTheFileAndRotationAndNoSpotAngles) {
    KZorObject* source = MakeOrrinSpotlight();
    // Changes the existing property in place. The same value 3 is then expected in both
    // "distribution" and "lightobjecttype".
    source->FindPropertyHierarchical("Orrin|FLinearParameters|BlockID_0_ParameterID_1").Set(3);
    SetProperty(*source, "Orrin|FLinearWeb|zRotation", 30.0);
    // Replaces the file name that the spotlight tests expect to be ignored, so the check below
    // cannot be met by the old value.
    source->FindPropertyHierarchical("Orrin|FLinearWeb|webFile")
        .Set(KString("C:/ies/downlight.ies"));
    KZorObject* light = MakeLightAppearance();

    Access::PhotometricTransferPropertyValues(converter, source, light);

    EXPECT_EQ(light->FindProperty("distribution").Get<int>(), 3);
    EXPECT_EQ(light->FindProperty("lightobjecttype").Get<int>(), 3);
    // The sentinel was -7.5, so 0 means that the angle was written as zero, not skipped.
    EXPECT_DOUBLE_EQ(light->FindProperty("hotSpot").Get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(light->FindProperty("fallOff").Get<double>(), 0.0);
    EXPECT_EQ(light->FindProperty("lightProfileFileName").Get<KString>(),
              KString("C:/ies/downlight.ies"));
    KZorXMatrix rotation;
    // The x angle of 45 comes from AddSpotlightRest and the z angle of 30 from this test. No y
    // angle is set, and it counts as 0.
    rotation.SetR(KZorVector4(45.0, 0.0, 30.0, 0.0));
    const zorDouble44 expected = MatrixRows(rotation);
    const zorDouble44 actual = light->FindProperty("webTransform").Get<zorDouble44>();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_DOUBLE_EQ(actual[row][column], expected[row][column])
                << "row " << row << ", column " << column;
    // Guards the comparison above: if both sides were the identity, the loop would pass without
    // any rotation having been carried over.
    EXPECT_NE(actual, kIdentity);
}

// A destination without the properties is valid input. The transfer skips what it does not find,
// the array property included, and the light stays empty.
TEST_F(PhotometricLightTransferTest, CreatesNoPropertyTheLightAppearanceLacks) {
    KZorObject* light = KZorObject::Create(&manager, "Bare light");
    Access::PhotometricTransferPropertyValues(converter, MakeOrrinSpotlight(), light);
    EXPECT_EQ(light->GetPropertyCount(), 0);
    EXPECT_FALSE(light->FindProperty("exclusionList").IsValid());
}

// The second run starts from the results of the first instead of the sentinels. Values must be
// derived from the source each time, so 75 gives 0.75 again and is not scaled twice, and
// "exclusionList" must keep its single item instead of growing.
TEST_F(PhotometricLightTransferTest, RepeatingTheTransferGivesTheSameValues) {
    KZorObject* source = MakeOrrinSpotlight();
    KZorObject* light = MakeLightAppearance();
    Access::PhotometricTransferPropertyValues(converter, source, light);
    Access::PhotometricTransferPropertyValues(converter, source, light);
    for (const TransferRow& row : kTransferRows) {
        SCOPED_TRACE(row.name);
        ExpectHolds(*light, row.destination, row.withParameters);
    }
}

// Both helpers take the name of the source first and the semantic second, and append one entry per
// call. They differ only in the type of the source side: another table or a property.
TEST(PhotometricBindingTableTest, TableAndPropertyEntriesBindTheirSourceToASemantic) {
    KZorSdkManager manager;
    // Being const, it also requires that both helpers can be called without changing the
    // converter.
    const KZorOrrinLightConverter converter(manager);
    KZorBindingTable* table = KZorBindingTable::Create(&manager, "root");
    ASSERT_NE(table, nullptr);

    Access::AddTableEntry(converter, *table, "shadow_table", "shadow");
    Access::AddPropertyEntry(converter, *table, "intensityValue", "intensity");
    // An ASSERT, because the lines below take entries 0 and 1 by index and rely on the order of
    // the two calls above.
    ASSERT_EQ(table->GetEntryCount(), 2);

    KZorBindingTableEntry& tableEntry = table->GetEntry(0);
    // The argument selects the side of the entry: true is the source and false the destination.
    // The views below must be given the same side, or they would read the wrong half.
    EXPECT_STREQ(tableEntry.GetEntryType(true), KZorBindingsEntryView::sEntryType);
    EXPECT_STREQ(KZorBindingsEntryView(&tableEntry, true).GetBindingTableName(), "shadow_table");
    EXPECT_STREQ(tableEntry.GetEntryType(false), KZorSemanticEntryView::sEntryType);
    EXPECT_STREQ(KZorSemanticEntryView(&tableEntry, false).GetSemantic(), "shadow");

    // The destination side is a semantic just as in the first entry, so only the source type tells
    // a property entry from a table entry.
    KZorBindingTableEntry& propertyEntry = table->GetEntry(1);
    EXPECT_STREQ(propertyEntry.GetEntryType(true), KZorPropertyEntryView::sEntryType);
    EXPECT_STREQ(KZorPropertyEntryView(&propertyEntry, true).GetProperty(), "intensityValue");
    EXPECT_STREQ(propertyEntry.GetEntryType(false), KZorSemanticEntryView::sEntryType);
    EXPECT_STREQ(KZorSemanticEntryView(&propertyEntry, false).GetSemantic(), "intensity");
}

}  // namespace
}  // namespace vlrnasset_converters::testing
