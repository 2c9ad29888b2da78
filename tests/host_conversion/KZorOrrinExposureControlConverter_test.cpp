// Orrin's photographic exposure control onto the simple tone mapper.

#include "vlrnasset_converters/KZorOrrinExposureControlConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "HostConversionTestSupport.h"

namespace vlrnasset_converters::testing {
namespace {

using zorsdk_cm_infra::kZorClassId;
using zorsdk_cm_infra::KZorExposureControl;
using zorsdk_cm_infra::KZorImageProcess;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorScene;
using zorsdk_cm_infra::KZorSdkManager;

constexpr const char* kToneMapperClass = "KZorImageProcessSimpleToneMapper";

// Prepares a scene without an asset library, which this conversion does not need. The manager
// comes first among the members, since scene, class id and converter are made from it. Tests write
// the parameters to an exposure control, convert, and read the tone mapper's properties.
class ExposureControlTest : public ::testing::Test {
protected:
    // The default name matters to the test that expects a newly made tone mapper to carry the name
    // of its exposure control.
    KZorExposureControl* AddExposureControl(const char* name = "Photographic Exposure Control") {
        return KZorExposureControl::Create(scene, name);
    }

    /// A tone mapper the scene does not know, with a recognisable value in every property.
    KZorImageProcess* MakeToneMapper() {
        auto* toneMapper = static_cast<KZorImageProcess*>(
            manager.CreateClass(toneMapperClass, "Given tone mapper"));
        // The mark -99 lies outside the range of -6 to 16 to which camera exposures are clamped,
        // and no test uses it as an input. Finding it after a conversion therefore means that the
        // property was not written.
        for (const char* name :
             {"ExposureValue", "Highlights", "Midtones", "Shadows", "WhitePoint", "Saturation"})
            toneMapper->FindProperty(name).Set(-99.0);
        return toneMapper;
    }

    // Counts only tone mappers connected to the scene, so one from MakeToneMapper does not show up
    // here.
    int SceneToneMapperCount() const {
        return scene->GetRootProperty().GetSrcObjectCount(toneMapperClass);
    }

    static double Value(const KZorObject& toneMapper, const char* name) {
        return toneMapper.FindProperty(name).Get<double>();
    }

    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    kZorClassId toneMapperClass = manager.FindClass(kToneMapperClass);
    KZorOrrinExposureControlConverter converter{manager};
};

/// The exposure value the tone mapper ends with. Mode 1 takes the camera settings; the
/// logarithm of 2 is a float, so EV is log2(N² s ISO/100) scaled by ln 2 / logf(2): f/8 at
/// 1/125 s and ISO 100 gives about 13 (12.9658), 3.5e-8 off the exact base-2 logarithm, which
/// the tolerance of 1e-12 tells apart.
struct ExposureCase {
    const char* name;
    // An empty optional means that the property is not created at all, which is a different case
    // from a property holding zero.
    std::optional<int> mode;
    std::optional<double> exposureValue;
    std::optional<double> fStop;
    std::optional<double> shutterSpeed;
    std::optional<double> filmIso;
    double expected;  // -99 is the tone mapper's own value, left untouched
    // Zero asks for exact equality.
    double tolerance;
};

// Without this googletest would print the bytes of the row in a failure message.
void PrintTo(const ExposureCase& row, std::ostream* os) {
    *os << row.name;
}

// The float overload of std::log rounds ln 2 slightly up, so this ratio is about 2.7e-9 below 1.
// Times 12.9658 that makes the difference of 3.5e-8 described above. Dividing by the double
// logarithm in the converter would fail the two rows that use this scale.
const double kSinglePrecisionScale = std::log(2.0) / static_cast<double>(std::log(2.0f));

class ExposureValueTest : public ExposureControlTest,
                          public ::testing::WithParamInterface<ExposureCase> {};

TEST_P(ExposureValueTest, ComesFromTheModeAndTheCameraSettings) {
    const ExposureCase& c = GetParam();
    KZorExposureControl* control = AddExposureControl();
    // Only the parameters that the row holds are created; the rest are really absent from the
    // control.
    if (c.mode) SetProperty(*control, "Orrin|p|exposure_mode", *c.mode);
    if (c.exposureValue) SetProperty(*control, "Orrin|p|exposure_value", *c.exposureValue);
    if (c.fStop) SetProperty(*control, "Orrin|p|f_stop", *c.fStop);
    if (c.shutterSpeed) SetProperty(*control, "Orrin|p|shutter_speed", *c.shutterSpeed);
    if (c.filmIso) SetProperty(*control, "Orrin|p|film_isoUI", *c.filmIso);
    KZorImageProcess* toneMapper = MakeToneMapper();

    converter.Convert(scene, toneMapper);

    const double ev = Value(*toneMapper, "ExposureValue");
    // Clamped values, values passed through and the untouched -99 have to match exactly. A
    // tolerance is used only where the logarithm is not a round number.
    if (c.tolerance == 0.0)
        EXPECT_EQ(ev, c.expected);
    else
        EXPECT_NEAR(ev, c.expected, c.tolerance);
}

// Converts to an empty optional of whichever type the field has, so the rows below can leave out
// any parameter.
constexpr auto kNone = std::nullopt;

// ClampedHigh computes 256 * 500 * 8 = 1024000, whose logarithm of about 19.97 is cut to 16;
// ClampedLow has about -9.97 and is raised to -6. FStopZero takes the logarithm of 0, which is
// minus infinity and also ends at -6. A negative speed or ISO gives not-a-number, and then nothing
// is written. ValueMode copies the value as it is, so 21 stays 21 although it lies above the
// clamp.
INSTANTIATE_TEST_SUITE_P(
    Modes, ExposureValueTest,
    ::testing::Values(
        ExposureCase{"F8_125_Iso100", 1, kNone, 8.0, 125.0, 100.0,
                     std::log2(8000.0) * kSinglePrecisionScale, 1e-12},
        ExposureCase{"F8_125_Iso400", 1, kNone, 8.0, 125.0, 400.0,
                     (std::log2(8000.0) + 2.0) * kSinglePrecisionScale, 1e-12},
        ExposureCase{"F1_1s_Iso100", 1, kNone, 1.0, 1.0, 100.0, 0.0, 0.0},
        ExposureCase{"ClampedHigh", 1, kNone, 16.0, 500.0, 800.0, 16.0, 0.0},
        ExposureCase{"ClampedLow", 1, kNone, 1.0, 0.001, 100.0, -6.0, 0.0},
        ExposureCase{"FStopZero", 1, kNone, 0.0, 125.0, 100.0, -6.0, 0.0},
        ExposureCase{"NegativeShutterSpeedIsNotANumber", 1, kNone, 8.0, -125.0, 100.0, -99.0, 0.0},
        ExposureCase{"NegativeIsoIsNotANumber", 1, kNone, 8.0, 125.0, -100.0, -99.0, 0.0},
        ExposureCase{"NoFStop", 1, kNone, kNone, 125.0, 100.0, -99.0, 0.0},
        ExposureCase{"NoShutterSpeed", 1, kNone, 8.0, kNone, 100.0, -99.0, 0.0},
        ExposureCase{"NoFilmIso", 1, kNone, 8.0, 125.0, kNone, -99.0, 0.0},
        ExposureCase{"CameraModeIgnoresTheValue", 1, 3.0, 1.0, 1.0, 100.0, 0.0, 0.0},
        ExposureCase{"ValueMode", 0, 7.25, 8.0, 125.0, 100.0, 7.25, 0.0},
        ExposureCase{"ValueModeNotClamped", 0, 21.0, kNone, kNone, kNone, 21.0, 0.0},
        ExposureCase{"ValueModeWithoutValue", 0, kNone, 8.0, 125.0, 100.0, -99.0, 0.0},
        ExposureCase{"OtherMode", 2, 7.25, 8.0, 125.0, 100.0, -99.0, 0.0},
        ExposureCase{"NoMode", kNone, 7.25, 8.0, 125.0, 100.0, -99.0, 0.0}),
    [](const ::testing::TestParamInfo<ExposureCase>& info) {
        // The name becomes part of the test's name, so each row needs its own, made of letters,
        // digits and underscores only.
        return std::string(info.param.name);
    });

// A mode other than 0 and 1 holds back the exposure value alone; the other five properties do not
// depend on it.
TEST_F(ExposureControlTest, OtherModeStillTransfersTheOtherValues) {
    KZorExposureControl* control = AddExposureControl();
    SetProperty(*control, "Orrin|p|exposure_mode", 2);
    SetProperty(*control, "Orrin|p|exposure_value", 7.0);
    SetProperty(*control, "Orrin|p|burn_highlights", 0.4);
    // The switch has to exist and be off for the midtones to be taken: with it on they would come
    // from the gamma, and without it they would not be written.
    SetProperty(*control, "Orrin|p|gammaOnOff", false);
    SetProperty(*control, "Orrin|p|midtones", 0.9);
    SetProperty(*control, "Orrin|p|shadows", 0.3);
    SetProperty(*control, "Orrin|p|whitepointKelvin", 5200.0);
    SetProperty(*control, "Orrin|p|saturation", 1.3);
    KZorImageProcess* toneMapper = MakeToneMapper();

    converter.Convert(scene, toneMapper);

    // The control does have an exposure_value of 7, so the mark shows that mode 2 ignored it.
    EXPECT_DOUBLE_EQ(Value(*toneMapper, "ExposureValue"), -99.0);
    EXPECT_DOUBLE_EQ(Value(*toneMapper, "Highlights"), 0.4);
    EXPECT_DOUBLE_EQ(Value(*toneMapper, "Midtones"), 0.9);
    EXPECT_DOUBLE_EQ(Value(*toneMapper, "Shadows"), 0.3);
    EXPECT_DOUBLE_EQ(Value(*toneMapper, "WhitePoint"), 5200.0);
    EXPECT_DOUBLE_EQ(Value(*toneMapper, "Saturation"), 1.3);
}

// The control exists but has no Orrin properties, so the converter finds something to convert and
// yet has nothing to write. A scene with no control is a separate test.
TEST_F(ExposureControlTest, MissingParametersLeaveTheirValues) {
    AddExposureControl();
    KZorImageProcess* toneMapper = MakeToneMapper();
    converter.Convert(scene, toneMapper);
    for (const char* name :
         {"ExposureValue", "Highlights", "Midtones", "Shadows", "WhitePoint", "Saturation"}) {
        SCOPED_TRACE(name);
        EXPECT_DOUBLE_EQ(Value(*toneMapper, name), -99.0);
    }
}

struct MidtonesCase {
    const char* name;
    // Three states count here: on, off and absent.
    std::optional<bool> gammaOnOff;
    std::optional<double> gamma;
    std::optional<double> midtones;
    // The mark -99 again stands for midtones that were not written.
    double expected;
};

void PrintTo(const MidtonesCase& row, std::ostream* os) {
    *os << row.name;
}

class MidtonesTest : public ExposureControlTest,
                     public ::testing::WithParamInterface<MidtonesCase> {};

// With the switch on, the midtones are the gamma divided by 2.2, and the midtones parameter is
// ignored.
TEST_P(MidtonesTest, ComeFromTheGammaWhenItIsOn) {
    const MidtonesCase& c = GetParam();
    KZorExposureControl* control = AddExposureControl();
    if (c.gammaOnOff) SetProperty(*control, "Orrin|p|gammaOnOff", *c.gammaOnOff);
    if (c.gamma) SetProperty(*control, "Orrin|p|gamma", *c.gamma);
    if (c.midtones) SetProperty(*control, "Orrin|p|midtones", *c.midtones);
    KZorImageProcess* toneMapper = MakeToneMapper();
    converter.Convert(scene, toneMapper);
    EXPECT_DOUBLE_EQ(Value(*toneMapper, "Midtones"), c.expected);
}

// A gamma of 2.2 gives 1 and one of 1.1 gives 0.5, although midtones of 0.7 are present in both
// rows. If the parameter that the switch selects is missing, the other one does not step in: the
// property keeps its mark.
INSTANTIATE_TEST_SUITE_P(
    Gamma, MidtonesTest,
    ::testing::Values(MidtonesCase{"GammaOn", true, 2.2, 0.7, 1.0},
                      MidtonesCase{"GammaOnOtherValue", true, 1.1, 0.7, 0.5},
                      MidtonesCase{"GammaOnWithoutGamma", true, kNone, 0.7, -99.0},
                      MidtonesCase{"GammaOff", false, 2.2, 0.7, 0.7},
                      MidtonesCase{"GammaOffWithoutMidtones", false, 2.2, kNone, -99.0},
                      MidtonesCase{"NoGammaSwitch", kNone, 2.2, 0.7, -99.0}),
    [](const ::testing::TestParamInfo<MidtonesCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(ExposureControlTest, NullSceneCreatesNothing) {
    const int objectsBefore = manager.GetObjectCount();
    converter.Convert(nullptr, nullptr);
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
}

// Both ways of calling are tried: without a tone mapper none may be created, and a given one may
// not be written.
TEST_F(ExposureControlTest, SceneWithoutExposureControlCreatesAndWritesNothing) {
    KZorImageProcess* toneMapper = MakeToneMapper();
    // Taken after MakeToneMapper, so that the test's own object is already in the count.
    const int objectsBefore = manager.GetObjectCount();
    converter.Convert(scene, nullptr);
    converter.Convert(scene, toneMapper);
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
    EXPECT_DOUBLE_EQ(Value(*toneMapper, "ExposureValue"), -99.0);
}

// Converts the same scene twice. The first run has to make a tone mapper and connect it to the
// scene, since the second can find it only there.
TEST_F(ExposureControlTest, ToneMapperIsMadeOnceAndReused) {
    KZorExposureControl* control = AddExposureControl();
    SetProperty(*control, "Orrin|p|exposure_mode", 0);
    SetProperty(*control, "Orrin|p|exposure_value", 11.5);

    converter.Convert(scene, nullptr);
    ASSERT_EQ(SceneToneMapperCount(), 1);
    KZorObject* toneMapper = scene->GetRootProperty().GetSrcObject(toneMapperClass, 0);
    EXPECT_STREQ(toneMapper->GetName(), "Photographic Exposure Control");
    EXPECT_TRUE(toneMapper->Is(KZorImageProcess::ClassId));
    EXPECT_DOUBLE_EQ(Value(*toneMapper, "ExposureValue"), 11.5);

    // The new value proves that the second run wrote to the tone mapper: 11.5 would still be there
    // if it had only found it.
    control->FindPropertyHierarchical("Orrin|p|exposure_value").Set(4.0);
    converter.Convert(scene, nullptr);
    ASSERT_EQ(SceneToneMapperCount(), 1);
    // The same pointer, and not just a count of one, rules out that the old tone mapper was
    // replaced by a new one.
    EXPECT_EQ(scene->GetRootProperty().GetSrcObject(toneMapperClass, 0), toneMapper);
    EXPECT_DOUBLE_EQ(Value(*toneMapper, "ExposureValue"), 4.0);
}

TEST_F(ExposureControlTest, ExistingToneMapperOfTheSceneIsUsed) {
    KZorExposureControl* control = AddExposureControl();
    SetProperty(*control, "Orrin|p|shadows", 0.35);
    // Passing the scene instead of the manager is what makes the tone mapper one of the scene's,
    // as the count of 1 below confirms.
    KZorObject* existing = manager.CreateClass(scene, toneMapperClass, "Studio tone mapper");
    converter.Convert(scene, nullptr);
    ASSERT_EQ(SceneToneMapperCount(), 1);
    EXPECT_DOUBLE_EQ(Value(*existing, "Shadows"), 0.35);
}

// The caller's tone mapper takes the place of the search in the scene, so the scene must end
// without any: neither the given one nor a new one.
TEST_F(ExposureControlTest, GivenImageProcessIsWrittenAndNotConnected) {
    KZorExposureControl* control = AddExposureControl();
    SetProperty(*control, "Orrin|p|saturation", 0.8);
    KZorImageProcess* toneMapper = MakeToneMapper();
    converter.Convert(scene, toneMapper);
    EXPECT_DOUBLE_EQ(Value(*toneMapper, "Saturation"), 0.8);
    EXPECT_EQ(SceneToneMapperCount(), 0);
    EXPECT_FALSE(scene->IsConnectedSrcObject(toneMapper));
}

// The second control sets the saturation and the first does not. The mark in Saturation shows that
// the second is not used to fill gaps either, and the 5000 that it does not overwrite the first.
TEST_F(ExposureControlTest, OnlyTheFirstExposureControlIsConverted) {
    KZorExposureControl* first = AddExposureControl("First");
    KZorExposureControl* second = AddExposureControl("Second");
    SetProperty(*first, "Orrin|p|whitepointKelvin", 5000.0);
    SetProperty(*second, "Orrin|p|whitepointKelvin", 9000.0);
    SetProperty(*second, "Orrin|p|saturation", 2.0);
    KZorImageProcess* toneMapper = MakeToneMapper();
    converter.Convert(scene, toneMapper);
    EXPECT_DOUBLE_EQ(Value(*toneMapper, "WhitePoint"), 5000.0);
    EXPECT_DOUBLE_EQ(Value(*toneMapper, "Saturation"), -99.0);
}

}  // namespace
}  // namespace vlrnasset_converters::testing
