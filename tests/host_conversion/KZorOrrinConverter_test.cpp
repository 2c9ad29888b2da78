// The facade over the light and exposure conversions, end to end on the default asset library.

#include "vlrnasset_converters/KZorOrrinConverter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "HostConversionTestSupport.h"

namespace vlrnasset_converters::testing {
namespace {

using velorin::platform::assets::AssetLibrary;
using zorsdk_cm_infra::kZorClassId;
using zorsdk_cm_infra::KZorEnvironment;
using zorsdk_cm_infra::KZorExposureControl;
using zorsdk_cm_infra::KZorImageProcess;
using zorsdk_cm_infra::KZorLight;
using zorsdk_cm_infra::KZorNode;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorScene;
using zorsdk_cm_infra::KZorSdkManager;
using zorsdk_cm_infra::zorDouble4;

// Sets up a manager with the default asset library, an empty scene and the facade under test. The
// order of the members matters: the manager is initialised first because the others are made from
// it, and is destroyed last. Library and scene are plain pointers that the fixture does not
// delete. Every test gets a new set of them.
class OrrinConverterTest : public ::testing::Test {
protected:
    // The node and its light share one name. The light is returned because most properties are set
    // and checked on it; a test that needs the node gets it back with GetNode(0).
    KZorLight* AddLightNode(KZorNode& parent, const char* name) {
        KZorNode* node = KZorNode::Create(&manager, name);
        parent.AddChild(node);
        KZorLight* light = KZorLight::Create(&manager, name);
        node->SetNodeAttribute(light);
        return light;
    }

    KZorSdkManager manager;
    AssetLibrary* library = AssetLibrary::LoadDefault(manager);
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    kZorClassId toneMapperClass = manager.FindClass("KZorImageProcessSimpleToneMapper");
    const KZorOrrinConverter converter{manager};
};

// The facade runs two conversions, and a failure in the first must not keep the second from
// running. The hostile object is connected between two lights to show where the light conversion
// stopped.
TEST_F(OrrinConverterTest, AFailingHostClassEndsTheLightConversionButNotTheExposure) {
    ASSERT_TRUE(HostileObject::Register(manager, KZorObject::ClassId).IsValid());
    KZorNode* root = scene->GetRootNode();
    KZorLight* lamp = AddLightNode(*root, "Lamp");
    SetProperty(*lamp, "Orrin|FPointParameters|intensity", 1500.0);
    // It is connected as a plain source object of the root, after Lamp and before Late Lamp. This
    // order is what the two implementation counts at the end rely on.
    root->ConnectSrcObject(HostileObject::Create(manager, "Hostile"));
    KZorLight* late = AddLightNode(*root, "Late Lamp");
    SetProperty(*late, "Orrin|FPointParameters|intensity", 900.0);
    KZorExposureControl* exposure = KZorExposureControl::Create(scene, "Exposure");
    SetProperty(*exposure, "Orrin|p|exposure_mode", 0);
    SetProperty(*exposure, "Orrin|p|exposure_value", 11.0);

    // Convert never throws: a failure in it would end the test binary.
    HostileObject::sThrows = 0;
    // Armed only around the conversion, because the calls before and after it may ask objects for
    // their class as well.
    HostileObject::sArmed = true;
    converter.Convert(scene, nullptr);
    HostileObject::sArmed = false;
    EXPECT_GT(HostileObject::sThrows, 0);

    // The walk ended at the hostile object: what came before it is converted, what came after
    // it is not, and the exposure conversion still ran.
    EXPECT_EQ(lamp->GetImplementationCount(), 1);
    EXPECT_EQ(late->GetImplementationCount(), 0);
    EXPECT_EQ(scene->GetRootProperty().GetSrcObjectCount(toneMapperClass), 1);
    // The balance has to hold on this path too, where an exception cut the light conversion short.
    EXPECT_TRUE(library->GetLedger().IsBalanced());
}

// Here the hostile class derives from the tone mapper class, so it is met when the converter looks
// for a tone mapper the scene already has. The exposure converter is called directly, without the
// facade, and so has to cope with the exception itself.
TEST_F(OrrinConverterTest, AFailingToneMapperClassEndsTheExposureConversionQuietly) {
    ASSERT_TRUE(HostileObject::Register(manager, toneMapperClass).IsValid());
    scene->ConnectSrcObject(HostileObject::Create(manager, "Hostile tone mapper"));
    KZorExposureControl* exposure = KZorExposureControl::Create(scene, "Exposure");
    SetProperty(*exposure, "Orrin|p|exposure_mode", 0);
    SetProperty(*exposure, "Orrin|p|exposure_value", 11.0);
    // Counted after the hostile object and the exposure control exist, so an equal count
    // afterwards means that the failed conversion left no new object behind.
    const int objectsBefore = manager.GetObjectCount();

    HostileObject::sThrows = 0;
    HostileObject::sArmed = true;
    KZorOrrinExposureControlConverter(manager).Convert(scene, nullptr);
    HostileObject::sArmed = false;
    EXPECT_GT(HostileObject::sThrows, 0);

    EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
}

// The library is loaded here, so the unchanged count shows that the null scene, and not a lack of
// definitions, kept anything from being created.
TEST_F(OrrinConverterTest, NullSceneChangesNothing) {
    const int objectsBefore = manager.GetObjectCount();
    converter.Convert(nullptr, nullptr);
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
    EXPECT_TRUE(library->GetLedger().IsBalanced());
}

// One scene holds a case for each conversion, so the test also shows that they do not disturb each
// other: the daylight nodes go while the lamp and the window stay.
TEST_F(OrrinConverterTest, ConvertsLightsPortalsDaylightAndExposureInOneCall) {
    KZorNode* root = scene->GetRootNode();
    KZorLight* lamp = AddLightNode(*root, "Lamp");
    // With the multiplier switched on, 50 counts as a percentage: 1500 * 50 / 100 gives the 750
    // expected below.
    SetProperty(*lamp, "Orrin|FPointParameters|intensity", 1500.0);
    SetProperty(*lamp, "Orrin|FPointParameters|useMultiplier", true);
    SetProperty(*lamp, "Orrin|FPointParameters|multiplier", 50.0);
    SetProperty(*lamp, "Orrin|FPointParameters|BlockID_0_ParameterID_1", 1);
    SetProperty(*lamp, "Orrin|FPointParameters|rgb", zorDouble4(0.2, 0.4, 0.6, 1.0));
    SetProperty(*lamp, "Orrin|FPointSpotlight|hotSpot", 30.0);

    KZorLight* window = AddLightNode(*root, "Window");
    // The portal's parameters go on the node and not on the light, as they do for the lamp. The
    // converted properties are nevertheless expected on the light.
    KZorObject* windowNode = window->GetNode(0);
    SetProperty(*windowNode, "Orrin|ClassIDa", 861693276);
    SetProperty(*windowNode, "Orrin|ClassIDb", 941707697);
    SetProperty(*windowNode, "Orrin|SuperClassID", 48);
    SetProperty(*windowNode, "Orrin|TexSkyParams|multiplier", 2.0);
    SetProperty(*windowNode, "Orrin|TexSkyParams|mode", 2);

    // The daylight system is a subtree: Compass01 holds Rig, and Rig holds the nodes of Sun and
    // Sky. It hangs beside Lamp and Window, which gives the root three children before the
    // conversion.
    KZorNode* compass = KZorNode::Create(&manager, "Compass01");
    root->AddChild(compass);
    KZorNode* rig = KZorNode::Create(&manager, "Rig");
    compass->AddChild(rig);
    AddLightNode(*rig, "Sun");
    AddLightNode(*rig, "Sky");

    KZorExposureControl* exposure =
        KZorExposureControl::Create(scene, "Photographic Exposure Control");
    // Mode 1 computes the exposure from the camera settings. With f-stop 1, shutter speed 1 and
    // ISO 100 the product is 1 and its logarithm exactly 0, so the value can be compared without a
    // tolerance.
    SetProperty(*exposure, "Orrin|p|exposure_mode", 1);
    SetProperty(*exposure, "Orrin|p|f_stop", 1.0);
    SetProperty(*exposure, "Orrin|p|shutter_speed", 1.0);
    SetProperty(*exposure, "Orrin|p|film_isoUI", 100.0);
    SetProperty(*exposure, "Orrin|p|gammaOnOff", true);
    SetProperty(*exposure, "Orrin|p|gamma", 2.2);

    converter.Convert(scene, nullptr);

    // The photometric light, with values read through the default library's data types.
    EXPECT_DOUBLE_EQ(lamp->FindProperty("intensityValue").Get<double>(), 750.0);
    // This is the integer set above as BlockID_0_ParameterID_1.
    EXPECT_EQ(lamp->FindProperty("distribution").Get<int>(), 1);
    // The 30 degrees arrive in radians, as pi / 6 or about 0.5236. The expected value is rounded
    // to float first, as the property is read as one.
    EXPECT_EQ(lamp->FindProperty("hotSpot").Get<float>(),
              static_cast<float>(3.14159265358979323846 / 6.0));
    EXPECT_EQ(lamp->FindProperty("physicalScale").Get<float>(), 3.14159274f);
    EXPECT_EQ(lamp->FindProperty("meterScale").Get<float>(), 0.0253999997f);
    // The source colour has four components; the first three are expected here and the fourth is
    // dropped.
    const zorsdk_cm_infra::zorDouble3 color =
        lamp->FindProperty("rgbLightColor").Get<zorsdk_cm_infra::zorDouble3>();
    EXPECT_DOUBLE_EQ(color[0], 0.2);
    EXPECT_DOUBLE_EQ(color[1], 0.4);
    EXPECT_DOUBLE_EQ(color[2], 0.6);
    const zorsdk_cm_infra::KZorProperty exclusionList = lamp->FindProperty("exclusionList");
    // Fatal, since the array size below means nothing without the property.
    ASSERT_TRUE(exclusionList.IsValid());
    EXPECT_EQ(exclusionList.GetArraySize(), 1);
    EXPECT_GE(lamp->GetImplementationCount(), 1);

    // The portal.
    EXPECT_DOUBLE_EQ(window->FindProperty("multiplier").Get<double>(), 2.0);
    // Both flags follow from mode 2 set on the node.
    EXPECT_FALSE(window->FindProperty("use_custom_environment").Get<bool>());
    EXPECT_TRUE(window->FindProperty("lookup_using_fg_rays").Get<bool>());
    EXPECT_GE(window->GetImplementationCount(), 1);

    // The daylight system became the scene's environment.
    EXPECT_EQ(root->GetChildCount(false), 2);
    // Fatal if the count is wrong, because the next statement dereferences the first environment.
    ASSERT_EQ(scene->GetRootProperty().GetSrcObjectCount(KZorEnvironment::ClassId), 1);
    EXPECT_GE(scene->GetRootProperty()
                  .GetSrcObject(KZorEnvironment::ClassId, 0)
                  ->GetImplementationCount(),
              1);

    // The exposure control became a tone mapper of the scene.
    ASSERT_EQ(scene->GetRootProperty().GetSrcObjectCount(toneMapperClass), 1);
    const KZorObject* toneMapper = scene->GetRootProperty().GetSrcObject(toneMapperClass, 0);
    EXPECT_EQ(toneMapper->FindProperty("ExposureValue").Get<double>(), 0.0);
    // Gamma is on, and 2.2 / 2.2 gives midtones of 1.
    EXPECT_DOUBLE_EQ(toneMapper->FindProperty("Midtones").Get<double>(), 1.0);

    EXPECT_TRUE(library->GetLedger().IsBalanced());
}

TEST_F(OrrinConverterTest, GivenImageProcessReceivesTheExposure) {
    KZorExposureControl* exposure =
        KZorExposureControl::Create(scene, "Photographic Exposure Control");
    SetProperty(*exposure, "Orrin|p|exposure_mode", 0);
    SetProperty(*exposure, "Orrin|p|exposure_value", 9.0);
    // The static_cast relies on the tone mapper class being derived from KZorImageProcess. The
    // object is created on the manager alone, so the scene has no connection to it.
    auto* toneMapper =
        static_cast<KZorImageProcess*>(manager.CreateClass(toneMapperClass, "Given"));

    converter.Convert(scene, toneMapper);

    EXPECT_DOUBLE_EQ(toneMapper->FindProperty("ExposureValue").Get<double>(), 9.0);
    // Zero shows two things: the given tone mapper was not connected to the scene, and no second
    // one was made for it.
    EXPECT_EQ(scene->GetRootProperty().GetSrcObjectCount(toneMapperClass), 0);
}

}  // namespace
}  // namespace vlrnasset_converters::testing
