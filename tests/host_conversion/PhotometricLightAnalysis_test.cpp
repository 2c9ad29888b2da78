// Recognising Orrin photometric lights and reading their base name, intensity, spot angles and
// photometric web.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "HostConversionTestSupport.h"

namespace vlrnasset_converters::testing {
namespace {

using zorsdk_cm_infra::KString;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorSdkManager;
using zorsdk_cm_infra::KZorVector4;
using zorsdk_cm_infra::KZorXMatrix;
using Access = KZorOrrinLightConverterTestAccess;

// Used only to build the expected radians for round angles such as 30°, 60° and 90°.
constexpr double kPi = 3.14159265358979323846;

// googletest builds a new fixture for each test and each parameter row, so a light starts without
// the properties that another case added.
class PhotometricLightAnalysisTest : public ::testing::Test {
protected:
    // Must stay the first member. Members are initialised in declaration order, and both the
    // converter and the light are built from this manager.
    KZorSdkManager manager;
    KZorOrrinLightConverter converter{manager};
    KZorObject* light = KZorObject::Create(&manager, "Light");
};

// One light described by the marker properties it carries. A row that is not photometric expects
// an empty base name.
struct MarkerCase {
    const char* name;
    // Listed in the order of creation, which a row may choose to differ from the order in which
    // the converter prefers them.
    std::vector<const char*> markers;
    bool isPhotometric;
    const char* baseName;
};

// googletest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const MarkerCase& row, std::ostream* os) {
    *os << row.name;
}

class PhotometricMarkerTest : public PhotometricLightAnalysisTest,
                              public ::testing::WithParamInterface<MarkerCase> {};

// The markers are bare compounds with no parameters inside, so recognition has to rest on the
// presence of the property alone.
TEST_P(PhotometricMarkerTest, RecognisesTheKindAndItsBaseName) {
    // EarliestMarkerWins creates TLinear before FPoint and still expects FPoint, so the order of
    // creation must not decide which marker is taken.
    for (const char* marker : GetParam().markers)
        AddProperty(*light, marker, zorsdk_cm_infra::DTCompound);
    EXPECT_EQ(Access::IsOrrinPhotometricLight(converter, light), GetParam().isPhotometric);
    // The base name is the marker's path without its "Parameters" ending: "Orrin|TPointParameters"
    // gives "Orrin|TPoint". Other group names are then formed by adding a suffix to it, as in
    // "Orrin|TPointSpotlight".
    EXPECT_EQ(Access::PhotometricGetPropertyBaseName(converter, light),
              KString(GetParam().baseName));
}

// The rows cover the T and F forms of Point, Linear and Area. The last argument turns each row's
// name into the test's suffix, so names have to be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Markers, PhotometricMarkerTest,
    ::testing::Values(MarkerCase{"TPoint", {"Orrin|TPointParameters"}, true, "Orrin|TPoint"},
                      MarkerCase{"FPoint", {"Orrin|FPointParameters"}, true, "Orrin|FPoint"},
                      MarkerCase{"TLinear", {"Orrin|TLinearParameters"}, true, "Orrin|TLinear"},
                      MarkerCase{"FLinear", {"Orrin|FLinearParameters"}, true, "Orrin|FLinear"},
                      MarkerCase{"TArea", {"Orrin|TAreaParameters"}, true, "Orrin|TArea"},
                      MarkerCase{"FAreaOnly", {"Orrin|FAreaParameters"}, true, "Orrin|FArea"},
                      MarkerCase{"EarliestMarkerWins",
                                 {"Orrin|TLinearParameters", "Orrin|FPointParameters"},
                                 true,
                                 "Orrin|FPoint"},
                      MarkerCase{"NoMarker", {}, false, ""},
                      // The marker must sit under "Orrin"; the same name elsewhere, or another
                      // letter case, is no marker.
                      MarkerCase{"MarkerAtRoot", {"TPointParameters"}, false, ""},
                      MarkerCase{"OtherLetterCase", {"orrin|tpointparameters"}, false, ""},
                      MarkerCase{"OtherOrrinGroup", {"Orrin|TexSkyParams"}, false, ""}),
    [](const ::testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

TEST_F(PhotometricLightAnalysisTest, NullObjectIsNoPhotometricLight) {
    EXPECT_FALSE(Access::IsOrrinPhotometricLight(converter, nullptr));
}

// Each "has" flag says whether the property is created at all. Where it is false, the value beside
// it is ignored, which keeps an absent property distinct from one that holds 0 or false.
struct IntensityCase {
    const char* name;
    bool hasIntensity;
    double intensity;
    bool hasUseMultiplier;
    bool useMultiplier;
    bool hasMultiplier;
    double multiplier;
    double expected;
};

void PrintTo(const IntensityCase& row, std::ostream* os) {
    *os << row.name;
}

class PhotometricIntensityTest : public PhotometricLightAnalysisTest,
                                 public ::testing::WithParamInterface<IntensityCase> {};

// The expected value is intensity times multiplier / 100, for example 1500 * 50 / 100 = 750. The
// factor applies only if the use flag is present and true and a multiplier exists.
TEST_P(PhotometricIntensityTest, AppliesTheMultiplierInPercentWhenUsed) {
    const IntensityCase& c = GetParam();
    // The marker is created in every row, so the base name is "Orrin|TArea" even in the row that
    // sets no parameter.
    AddProperty(*light, "Orrin|TAreaParameters", zorsdk_cm_infra::DTCompound);
    if (c.hasIntensity) SetProperty(*light, "Orrin|TAreaParameters|intensity", c.intensity);
    if (c.hasUseMultiplier)
        SetProperty(*light, "Orrin|TAreaParameters|useMultiplier", c.useMultiplier);
    if (c.hasMultiplier) SetProperty(*light, "Orrin|TAreaParameters|multiplier", c.multiplier);
    EXPECT_DOUBLE_EQ(Access::PhotometricGetIntensity(converter, light), c.expected);
}

// A missing intensity counts as 1, so a multiplier of 200 alone gives 1 * 200 / 100 = 2 and a
// light with no parameters gives 1. A missing multiplier leaves 1500 as it is instead of scaling
// it to 0.
INSTANTIATE_TEST_SUITE_P(
    Intensity, PhotometricIntensityTest,
    ::testing::Values(
        IntensityCase{"HalfMultiplier", true, 1500.0, true, true, true, 50.0, 750.0},
        IntensityCase{"MultiplierNotUsed", true, 1500.0, true, false, true, 50.0, 1500.0},
        IntensityCase{"NoUseFlag", true, 1500.0, false, false, true, 50.0, 1500.0},
        IntensityCase{"NoIntensityDoubleMultiplier", false, 0.0, true, true, true, 200.0, 2.0},
        IntensityCase{"UsedButNoMultiplier", true, 1500.0, true, true, false, 0.0, 1500.0},
        IntensityCase{"Nothing", false, 0.0, false, false, false, 0.0, 1.0}),
    [](const ::testing::TestParamInfo<IntensityCase>& info) {
        return std::string(info.param.name);
    });

// With no marker there is no base name to put in front, so the lookup falls back to
// "Parameters|..." at the root. The percent rule still holds: 40 * 25 / 100 = 10.
TEST_F(PhotometricLightAnalysisTest, WithoutMarkerParametersAreReadUnderTheBareSuffixes) {
    SetProperty(*light, "Parameters|intensity", 40.0);
    SetProperty(*light, "Parameters|useMultiplier", true);
    SetProperty(*light, "Parameters|multiplier", 25.0);
    EXPECT_DOUBLE_EQ(Access::PhotometricGetIntensity(converter, light), 10.0);
}

// Setting a nested value also creates its group, so this light carries two markers. FPoint takes
// precedence, and the 7 under TLinear must not be read.
TEST_F(PhotometricLightAnalysisTest, ParametersAreReadUnderTheBaseNameOfTheFirstMarker) {
    SetProperty(*light, "Orrin|FPointParameters|intensity", 300.0);
    SetProperty(*light, "Orrin|TLinearParameters|intensity", 7.0);
    EXPECT_DOUBLE_EQ(Access::PhotometricGetIntensity(converter, light), 300.0);
}

// Source angles are in degrees, expected ones in radians as float. The distribution value is
// unused when hasDistribution is false.
struct SpotCase {
    const char* name;
    int distribution;
    bool hasDistribution;  // false: the light has no distribution property at all
    double hotSpotDegrees;
    double fallOffDegrees;
    float expectedHotSpot;
    float expectedFallOff;
};

void PrintTo(const SpotCase& row, std::ostream* os) {
    *os << row.name;
}

class PhotometricSpotTest : public PhotometricLightAnalysisTest,
                            public ::testing::WithParamInterface<SpotCase> {};

// Both angles are set in every row, so only the distribution can make the result zero. The row
// without one also lacks the group "Orrin|TPointParameters", and with it the marker.
TEST_P(PhotometricSpotTest, ConvertsTheConeAnglesOfASpotlightOnly) {
    const SpotCase& c = GetParam();
    if (c.hasDistribution)
        SetProperty(*light, "Orrin|TPointParameters|BlockID_0_ParameterID_1", c.distribution);
    SetProperty(*light, "Orrin|TPointSpotlight|hotSpot", c.hotSpotDegrees);
    SetProperty(*light, "Orrin|TPointSpotlight|falloff", c.fallOffDegrees);
    // No row expects -1, so an output that the call leaves unwritten fails, also in the rows that
    // expect 0.
    float hotSpot = -1.0f;
    float fallOff = -1.0f;
    Access::PhotometricGetSpotParams(converter, light, hotSpot, fallOff);
    // The comparison is exact on purpose: a tolerance of a few float steps would hide the
    // difference between rounding once and converting in float.
    EXPECT_EQ(hotSpot, c.expectedHotSpot);
    EXPECT_EQ(fallOff, c.expectedFallOff);
}

// The angles are converted in double precision and then rounded to float: for 27° and 51°
// that differs from a conversion in float.
INSTANTIATE_TEST_SUITE_P(
    Spot, PhotometricSpotTest,
    ::testing::Values(SpotCase{"Spotlight", 1, true, 30.0, 60.0, static_cast<float>(kPi / 6.0),
                               static_cast<float>(kPi / 3.0)},
                      SpotCase{"RoundedOnce", 1, true, 27.0, 51.0, 0.471238911f, 0.890117943f},
                      SpotCase{"Isotropic", 0, true, 30.0, 60.0, 0.0f, 0.0f},
                      SpotCase{"Diffuse", 2, true, 30.0, 60.0, 0.0f, 0.0f},
                      SpotCase{"Web", 3, true, 30.0, 60.0, 0.0f, 0.0f},
                      SpotCase{"NoDistribution", 0, false, 30.0, 60.0, 0.0f, 0.0f}),
    [](const ::testing::TestParamInfo<SpotCase>& info) { return std::string(info.param.name); });

// Each angle has its own default. Only hotSpot is missing here, so it becomes 0 while the falloff
// of 90° still becomes pi / 2.
TEST_F(PhotometricLightAnalysisTest, SpotlightWithoutAnglesGivesZero) {
    SetProperty(*light, "Orrin|TPointParameters|BlockID_0_ParameterID_1", 1);
    SetProperty(*light, "Orrin|TPointSpotlight|falloff", 90.0);
    float hotSpot = -1.0f;
    float fallOff = -1.0f;
    Access::PhotometricGetSpotParams(converter, light, hotSpot, fallOff);
    EXPECT_EQ(hotSpot, 0.0f);
    EXPECT_EQ(fallOff, static_cast<float>(kPi / 2.0));
}

// Compares cell by cell with the small tolerance of EXPECT_DOUBLE_EQ, since the rotation cells
// come from trigonometric functions.
void ExpectMatrixEq(const KZorXMatrix& actual, const KZorXMatrix& expected) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // A failure is reported at the line below whatever the cell, so the trace adds its
            // position to the message.
            SCOPED_TRACE(::testing::Message() << "row " << row << ", column " << column);
            EXPECT_DOUBLE_EQ(actual.Get(row, column), expected.Get(row, column));
        }
}

// The three rotation properties are Euler angles in degrees, in the form that SetR takes, and must
// end up together in one matrix.
TEST_F(PhotometricLightAnalysisTest, WebDistributionGivesTheFileAndTheRotationOfTheEulerAngles) {
    SetProperty(*light, "Orrin|FAreaParameters|BlockID_0_ParameterID_1", 3);
    SetProperty(*light, "Orrin|FAreaWeb|xRotation", 10.0);
    SetProperty(*light, "Orrin|FAreaWeb|yRotation", 20.0);
    SetProperty(*light, "Orrin|FAreaWeb|zRotation", 90.0);
    SetProperty(*light, "Orrin|FAreaWeb|webFile", KString("C:/ies/downlight.ies"));

    KString webFile("stale");
    KZorXMatrix rotation;
    // Gives the output an old translation. The expected matrix starts from a default one, so 5, 6
    // and 7 must be gone: setting only the rotation of the matrix passed in would not be enough.
    rotation.SetRow(3, KZorVector4(5.0, 6.0, 7.0, 1.0));
    Access::PhotometricGetWebParams(converter, light, webFile, rotation);

    EXPECT_EQ(webFile, KString("C:/ies/downlight.ies"));
    KZorXMatrix expected;
    expected.SetR(KZorVector4(10.0, 20.0, 90.0, 0.0));
    ExpectMatrixEq(rotation, expected);
}

// A web light without web parameters is valid input. Both outputs are reset, not left as the
// caller passed them.
TEST_F(PhotometricLightAnalysisTest, WebWithoutRotationOrFileGivesIdentityAndEmptyFile) {
    SetProperty(*light, "Orrin|FAreaParameters|BlockID_0_ParameterID_1", 3);
    KString webFile("stale");
    KZorXMatrix rotation;
    // Starting from 45° makes an untouched output differ from the expected identity.
    rotation.SetR(KZorVector4(45.0, 0.0, 0.0, 0.0));
    Access::PhotometricGetWebParams(converter, light, webFile, rotation);
    EXPECT_EQ(webFile, KString(""));
    ExpectMatrixEq(rotation, KZorXMatrix());
}

// The web parameters are present for each distribution, so the distribution alone must cause them
// to be ignored.
TEST_F(PhotometricLightAnalysisTest, OtherDistributionsIgnoreTheWebParameters) {
    for (const int distribution : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "distribution " << distribution);
        // A new object for each pass, so no property carries over from the previous distribution.
        KZorObject* spot = KZorObject::Create(&manager, "Spot");
        SetProperty(*spot, "Orrin|FAreaParameters|BlockID_0_ParameterID_1", distribution);
        SetProperty(*spot, "Orrin|FAreaWeb|xRotation", 30.0);
        SetProperty(*spot, "Orrin|FAreaWeb|webFile", KString("C:/ies/spot.ies"));
        KString webFile("stale");
        KZorXMatrix rotation;
        rotation.SetR(KZorVector4(45.0, 0.0, 0.0, 0.0));
        Access::PhotometricGetWebParams(converter, spot, webFile, rotation);
        EXPECT_EQ(webFile, KString(""));
        ExpectMatrixEq(rotation, KZorXMatrix());
    }
}

}  // namespace
}  // namespace vlrnasset_converters::testing
