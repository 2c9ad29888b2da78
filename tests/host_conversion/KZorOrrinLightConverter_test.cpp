// The scene walk of the light conversion, the asset lookup and the copying steps.

#include "vlrnasset_converters/KZorOrrinLightConverter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "HostConversionTestSupport.h"

namespace vlrnasset_converters::testing {
namespace {

using velorin::platform::assets::AssetLibrary;
using velorin::platform::assets::IAssetDefinition;
using velorin::platform::assets::IAssetDefinitionCollection;
using velorin::platform::assets::IAssetInstance;
using velorin::platform::assets::UTF8String;
using zorsdk_cm_infra::KString;
using zorsdk_cm_infra::KZorEnvironment;
using zorsdk_cm_infra::KZorImplementation;
using zorsdk_cm_infra::KZorLibrary;
using zorsdk_cm_infra::KZorLight;
using zorsdk_cm_infra::KZorMesh;
using zorsdk_cm_infra::KZorNode;
using zorsdk_cm_infra::KZorNull;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorProperty;
using zorsdk_cm_infra::KZorScene;
using zorsdk_cm_infra::KZorSdkManager;
using zorsdk_cm_infra::KZorTexture;
using Access = KZorOrrinLightConverterTestAccess;

// MarkPortal writes these three ids together as one set, and the tests expect an object that
// carries the set, together with the sky parameters, to be converted as a portal.
constexpr int kClassIdA = 861693276;
constexpr int kClassIdB = 941707697;
constexpr int kSuperClassId = 48;

// Takes any object, so a test can put the markers on a light or on the node that holds it. The
// distribution is not written here; a test that needs one sets it itself, and otherwise the light
// ends with the default of 0.
void MarkPhotometric(KZorObject& object, double intensity) {
    SetProperty(object, "Orrin|TPointParameters|intensity", intensity);
    SetProperty(object, "Orrin|TPointParameters|on", true);
}

// Writes no sky map. A test that needs one adds the "map" property to the same group and connects
// a texture to it.
void MarkPortal(KZorObject& object, double multiplier) {
    SetProperty(object, "Orrin|ClassIDa", kClassIdA);
    SetProperty(object, "Orrin|ClassIDb", kClassIdB);
    SetProperty(object, "Orrin|SuperClassID", kSuperClassId);
    SetProperty(object, "Orrin|TexSkyParams|multiplier", multiplier);
    SetProperty(object, "Orrin|TexSkyParams|mode", 1);
}

// An asset arrives as a plain object, so the cast goes sideways to the definition interface. A
// failed cast gives a readable text instead of null, which lets EXPECT_EQ print a useful message.
std::string DefinitionName(const KZorObject* asset) {
    const auto* definition = dynamic_cast<const IAssetDefinition*>(asset);
    if (!definition) return "<not a definition>";
    UTF8String name;
    definition->GetName(name);
    return name.str();
}

class LightConverterTest : public ::testing::Test {
protected:
    // Runs after every test of this fixture and of those derived from it, so a test must release
    // each definition or instance it took before it ends. The null check is an ASSERT because the
    // next line dereferences the library.
    void TearDown() override {
        ASSERT_NE(library, nullptr);
        EXPECT_TRUE(library->GetLedger().IsBalanced()) << "an asset reference was not given back";
    }

    /// A node under parent carrying a new light.
    KZorLight* AddLightNode(KZorNode& parent, const char* name) {
        KZorNode* node = KZorNode::Create(&manager, name);
        parent.AddChild(node);
        KZorLight* light = KZorLight::Create(&manager, (std::string(name) + " light").c_str());
        // Setting the light as the node's attribute also links it back to the node, which is why
        // tests can get the node again with light->GetNode(0).
        node->SetNodeAttribute(light);
        return light;
    }

    /// A compass assembly (node, child, two light nodes) under parent.
    KZorNode* AddDaylightSystem(KZorNode& parent, const char* name, bool meshOnChild = false) {
        // Each call overwrites sunLight and skyLight, so after several calls the two members point
        // at the lights of the latest system. A test that needs the earlier ones must save them
        // between calls.
        KZorNode* system = KZorNode::Create(&manager, name);
        parent.AddChild(system);
        KZorNode* child = KZorNode::Create(&manager, "Daylight rig");
        system->AddChild(child);
        // A mesh on the rig gives the assembly a shape that the conversion does not remove. The
        // name stays free, so a test can combine a matching name with a shape that does not match.
        if (meshOnChild) child->SetNodeAttribute(KZorMesh::Create(&manager, "Rig mesh"));
        sunLight = AddLightNode(*child, "Sun");
        skyLight = AddLightNode(*child, "Sky");
        MarkPhotometric(*sunLight, 100.0);
        MarkPhotometric(*skyLight, 200.0);
        return system;
    }

    // MarkPhotometric writes "intensity" inside the Orrin group and never a top-level
    // "intensityValue", so the presence of the latter shows that the light appearance was applied.
    // A test that creates this property itself cannot use the check.
    static bool IsConvertedPhotometric(const KZorObject& light) {
        return light.FindProperty("intensityValue").IsValid();
    }
    // MarkPortal writes no property of this name, so its presence can only come from the portal
    // appearance. It tells the kind of conversion, not whether the values are right.
    static bool IsConvertedPortal(const KZorObject& light) {
        return light.FindProperty("cutoff_threshold").IsValid();
    }

    // Counts environments connected to the scene's root property. An environment that the manager
    // owns without such a connection is not counted here; MissingSunAndSkyTest checks for that
    // separately.
    int SceneEnvironmentCount() const {
        return scene->GetRootProperty().GetSrcObjectCount(KZorEnvironment::ClassId);
    }

    // Members are initialised in the order of declaration and destroyed in reverse. The manager
    // must stay first, because the library, the scene and the converter are all made from it, and
    // the converter goes away before it does.
    KZorSdkManager manager;
    AssetLibrary* library =
        AssetLibrary::LoadFromText(manager, SmallLightLibraryText(), "small light library");
    // The library is loaded before the scene and the converter are made, so every test starts with
    // the definitions in place.
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    KZorNode* root = scene->GetRootNode();
    KZorOrrinLightConverter converter{manager};
    KZorLight* sunLight = nullptr;
    KZorLight* skyLight = nullptr;
};

TEST_F(LightConverterTest, NullSceneOrSceneWithoutRootChangesNothing) {
    // The lamp and the compass give a walk something to change, so an unchanged object count means
    // that nothing was converted and not that nothing was there.
    MarkPhotometric(*AddLightNode(*root, "Lamp"), 10.0);
    AddDaylightSystem(*root, "Compass01");
    root->Destroy(false, false);
    ASSERT_EQ(scene->GetRootNode(), nullptr);
    // Counted after the root is destroyed, so the objects that went with it do not disturb the
    // comparison. Both calls are covered by the one count.
    const int objectsBefore = manager.GetObjectCount();
    converter.Convert(nullptr);
    converter.Convert(scene);
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
    EXPECT_EQ(SceneEnvironmentCount(), 0);
}

TEST_F(LightConverterTest, PhotometricLightGetsTheLightAppearance) {
    KZorLight* light = AddLightNode(*root, "Lamp");
    MarkPhotometric(*light, 1200.0);

    converter.Convert(scene);

    // No multiplier is set, so the intensity of 1200 must arrive unchanged.
    EXPECT_DOUBLE_EQ(light->FindProperty("intensityValue").Get<double>(), 1200.0);
    EXPECT_TRUE(light->FindProperty("on").Get<bool>());
    EXPECT_EQ(light->FindProperty("keyword").Get<KString>(), KString(":lights:orrin"));
    // The library's first light appearance is "SpotDecoy", as the lookup cases further down show.
    // A lookup that ignored the name would therefore apply another definition than the one whose
    // implementation is expected below.
    EXPECT_FALSE(light->FindProperty("decoy").IsValid());
    ASSERT_EQ(light->GetImplementationCount(), 1);
    EXPECT_STREQ(light->GetImplementation(0)->GetName(), "GenericPhotometricLight_impl");
    // The Orrin parameters stay.
    EXPECT_TRUE(light->FindPropertyHierarchical("Orrin|TPointParameters|intensity").IsValid());
}

TEST_F(LightConverterTest, MarkersOnTheNodeAreTransferredOntoTheLight) {
    KZorLight* light = AddLightNode(*root, "Lamp");
    KZorNode* node = light->GetNode(0);
    // The light itself has no markers here. The values have to be read from the node but written
    // to the light, and the node must end with neither the new properties nor an implementation.
    MarkPhotometric(*node, 640.0);

    converter.Convert(scene);

    ASSERT_TRUE(IsConvertedPhotometric(*light));
    EXPECT_DOUBLE_EQ(light->FindProperty("intensityValue").Get<double>(), 640.0);
    EXPECT_TRUE(light->FindProperty("on").Get<bool>());
    EXPECT_FALSE(IsConvertedPhotometric(*node));
    EXPECT_EQ(node->GetImplementationCount(), 0);
}

TEST_F(LightConverterTest, MarkersOnTheLightWinOverThoseOfTheNode) {
    KZorLight* light = AddLightNode(*root, "Lamp");
    MarkPhotometric(*light, 80.0);
    // Both objects are marked with different intensities, so the result tells which was read: 80
    // comes from the light, 640 would come from the node.
    MarkPhotometric(*light->GetNode(0), 640.0);
    converter.Convert(scene);
    EXPECT_DOUBLE_EQ(light->FindProperty("intensityValue").Get<double>(), 80.0);
}

TEST_F(LightConverterTest, PhotometricAndPortalTogetherIsConvertedAsPhotometric) {
    KZorLight* light = AddLightNode(*root, "Lamp");
    MarkPhotometric(*light, 80.0);
    MarkPortal(*light, 3.0);
    converter.Convert(scene);
    EXPECT_TRUE(IsConvertedPhotometric(*light));
    EXPECT_FALSE(IsConvertedPortal(*light));
    // A count of one shows that the portal's implementation was not attached beside the
    // photometric one.
    EXPECT_EQ(light->GetImplementationCount(), 1);
}

TEST_F(LightConverterTest, PortalOnTheNodeGetsThePortalAppearanceAndItsSkyMap) {
    KZorLight* light = AddLightNode(*root, "Window");
    KZorNode* node = light->GetNode(0);
    MarkPortal(*node, 3.0);
    // The property has to exist before a texture can be connected to it, since MarkPortal leaves
    // it out.
    AddProperty(*node, "Orrin|TexSkyParams|map", zorsdk_cm_infra::DTReference);
    KZorTexture* sky = KZorTexture::Create(&manager, "Sky map");
    node->FindPropertyHierarchical("Orrin|TexSkyParams|map").ConnectSrcObject(sky);

    converter.Convert(scene);

    ASSERT_TRUE(IsConvertedPortal(*light));
    EXPECT_FALSE(IsConvertedPhotometric(*light));
    EXPECT_DOUBLE_EQ(light->FindProperty("multiplier").Get<double>(), 3.0);
    EXPECT_TRUE(light->FindProperty("use_custom_environment").Get<bool>());
    const KZorProperty customEnvironment = light->FindProperty("custom_environment");
    ASSERT_EQ(customEnvironment.GetSrcObjectCount(), 1);
    // The comparison is by pointer: the light must refer to the very texture object that the node
    // had, not to a copy of it.
    EXPECT_EQ(customEnvironment.GetSrcObject(0), sky);
    // The connection is moved and not shared, so the node's map ends with no source.
    EXPECT_EQ(node->FindPropertyHierarchical("Orrin|TexSkyParams|map").GetSrcObjectCount(), 0);
    ASSERT_EQ(light->GetImplementationCount(), 1);
    EXPECT_STREQ(light->GetImplementation(0)->GetName(), "DaylightPortal_impl");
}

// One walk finds each definition once and reads each light's parameters afresh: nothing of one
// light (its kind, its distribution, where its markers are, its implementation) reaches the next.
TEST_F(LightConverterTest, LightsOfOneWalkKeepTheirOwnValuesAndImplementations) {
    // The four lights differ in kind, in parameter group, in which parameters they have and in
    // where the markers sit. Anything carried over from one to the next would show up as a wrong
    // value in a later row.
    KZorLight* spot = AddLightNode(*root, "Spot");
    SetProperty(*spot, "Orrin|TPointParameters|intensity", 100.0);
    SetProperty(*spot, "Orrin|TPointParameters|useMultiplier", true);
    SetProperty(*spot, "Orrin|TPointParameters|multiplier", 50.0);
    SetProperty(*spot, "Orrin|TPointParameters|BlockID_0_ParameterID_1", 1);
    SetProperty(*spot, "Orrin|TPointParameters|on", true);
    KZorLight* window = AddLightNode(*root, "Window");
    MarkPortal(*window, 3.0);
    KZorLight* area = AddLightNode(*root, "Area");
    // These markers are on the node while the lights before and after carry their own, so the
    // source of the values has to be decided again for each light.
    SetProperty(*area->GetNode(0), "Orrin|FAreaParameters|intensity", 700.0);
    KZorLight* web = AddLightNode(*root, "Web");
    SetProperty(*web, "Orrin|TLinearParameters|BlockID_0_ParameterID_1", 3);

    converter.Convert(scene);

    struct Expected {
        KZorLight* light;
        double intensity;
        int distribution;
        bool on;
    };
    // Spot has intensity 100 with a multiplier of 50 in use and must end at 50. Area sets just an
    // intensity, so distribution and "on" stay at 0 and false. Web sets just distribution 3, so
    // its intensity becomes the default 1.0.
    const Expected expected[] = {
        {spot, 50.0, 1, true}, {area, 700.0, 0, false}, {web, 1.0, 3, false}};
    for (const Expected& row : expected) {
        SCOPED_TRACE(row.light->GetName());
        EXPECT_DOUBLE_EQ(row.light->FindProperty("intensityValue").Get<double>(), row.intensity);
        EXPECT_EQ(row.light->FindProperty("distribution").Get<int>(), row.distribution);
        EXPECT_EQ(row.light->FindProperty("on").Get<bool>(), row.on);
        ASSERT_EQ(row.light->GetImplementationCount(), 1);
        EXPECT_STREQ(row.light->GetImplementation(0)->GetName(), "GenericPhotometricLight_impl");
    }
    // The area light's markers were on its node, which must not receive the converted properties
    // itself.
    EXPECT_FALSE(IsConvertedPhotometric(*area->GetNode(0)));
    ASSERT_TRUE(IsConvertedPortal(*window));
    EXPECT_DOUBLE_EQ(window->FindProperty("multiplier").Get<double>(), 3.0);
    ASSERT_EQ(window->GetImplementationCount(), 1);
    EXPECT_STREQ(window->GetImplementation(0)->GetName(), "DaylightPortal_impl");

    // Every light has an implementation of its own: renaming one leaves the others as they were.
    EXPECT_NE(spot->GetImplementation(0), area->GetImplementation(0));
    EXPECT_NE(area->GetImplementation(0), web->GetImplementation(0));
    spot->GetImplementation(0)->SetName("changed");
    EXPECT_STREQ(area->GetImplementation(0)->GetName(), "GenericPhotometricLight_impl");
    EXPECT_STREQ(web->GetImplementation(0)->GetName(), "GenericPhotometricLight_impl");
}

// The walk tries each Orrin parameter where the lights before held it in its group; a light
// whose parameters stand in another order (or are fewer) still gives its own values.
TEST_F(LightConverterTest, ParametersInAnotherOrderThanTheLightBeforeAreReadByName) {
    enum Parameter { kIntensity, kDistribution, kOn };
    // The first value fields are what the test writes, the last three what it expects. They differ
    // where "order" leaves a parameter out, since its value is then never written.
    struct Row {
        const char* name;
        std::vector<Parameter> order;  // the parameters made, in this order
        double intensity;
        int distribution;
        bool on;
        double intensityValue;  // what the light appearance gets
        int distributionValue;
        bool onValue;
    };
    // "Fewer" writes just distribution 2. Its 300.0 and true never reach the light, so it must end
    // with intensity 1.0 and "on" false rather than with 200.0 left from "Reversed". "Again" goes
    // back to the first order after a light with fewer parameters.
    const Row rows[] = {
        {"First", {kIntensity, kDistribution, kOn}, 100.0, 1, true, 100.0, 1, true},
        {"Reversed", {kOn, kDistribution, kIntensity}, 200.0, 3, false, 200.0, 3, false},
        {"Fewer", {kDistribution}, 300.0, 2, true, 1.0, 2, false},
        {"Again", {kIntensity, kDistribution, kOn}, 400.0, 0, true, 400.0, 0, true},
    };
    std::vector<KZorLight*> lights;
    for (const Row& row : rows) {
        KZorLight* light = AddLightNode(*root, row.name);
        // The order of the SetProperty calls decides the order in which the parameters stand in
        // their group, and that is what varies between the rows.
        for (const Parameter parameter : row.order) {
            switch (parameter) {
                case kIntensity:
                    SetProperty(*light, "Orrin|TPointParameters|intensity", row.intensity);
                    break;
                case kDistribution:
                    SetProperty(*light, "Orrin|TPointParameters|BlockID_0_ParameterID_1",
                                row.distribution);
                    break;
                case kOn: SetProperty(*light, "Orrin|TPointParameters|on", row.on); break;
            }
        }
        // The lights are stored in row order, so the checks below can pair lights[i] with rows[i].
        lights.push_back(light);
    }

    converter.Convert(scene);

    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        // A parameter the light lacks gives the stated default, or leaves the definition's.
        EXPECT_DOUBLE_EQ(lights[i]->FindProperty("intensityValue").Get<double>(),
                         rows[i].intensityValue);
        EXPECT_EQ(lights[i]->FindProperty("distribution").Get<int>(), rows[i].distributionValue);
        EXPECT_EQ(lights[i]->FindProperty("on").Get<bool>(), rows[i].onValue);
    }
}

TEST_F(LightConverterTest, OrdinaryLightIsLeftAlone) {
    KZorLight* light = AddLightNode(*root, "Lamp");
    // Comparing the whole count catches any added property, not just those that
    // IsConvertedPhotometric looks for.
    const int propertiesBefore = light->GetPropertyCount();
    converter.Convert(scene);
    EXPECT_EQ(light->GetPropertyCount(), propertiesBefore);
    EXPECT_EQ(light->GetImplementationCount(), 0);
}

TEST_F(LightConverterTest, MarkersOnObjectsOtherThanLightsAreIgnored) {
    KZorNode* node = KZorNode::Create(&manager, "Helper");
    root->AddChild(node);
    // In an earlier test markers on a node were used because the node held a light. This node has
    // no attribute, so there is nothing to convert and the markers must have no effect.
    MarkPhotometric(*node, 10.0);
    converter.Convert(scene);
    EXPECT_FALSE(IsConvertedPhotometric(*node));
}

// One way of placing a light behind an object that is not a node, with the outcome expected for
// it.
struct ContainerCase {
    const char* name;
    bool assetInstance;
    bool lightConverted;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. Without it a failing case would be printed as raw bytes.
void PrintTo(const ContainerCase& row, std::ostream* os) {
    *os << row.name;
}

// LightConverterTest already derives from ::testing::Test, so the parameter is added through
// WithParamInterface. TestWithParam would bring in a second Test base.
class LightBehindContainerTest : public LightConverterTest,
                                 public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(LightBehindContainerTest, AssetInstancesAreNotEntered) {
    IAssetInstance* instance = nullptr;
    KZorObject* container = nullptr;
    if (GetParam().assetInstance) {
        IAssetDefinitionCollection* definitions =
            library->FindDefinitionsByName(UTF8String("SunAndSky"));
        ASSERT_TRUE(definitions->HasMore());
        IAssetDefinition* definition = definitions->Next();
        // The definition has a reference of its own from Next, so the collection can be given back
        // first. The definition in turn is released once the instance exists, and after that only
        // the instance is held.
        library->ReleaseCollection(definitions);
        instance = definition->CreateInstance();
        definition->Release();
        container = dynamic_cast<KZorObject*>(instance);
    } else {
        container = KZorObject::Create(&manager, "Group");
    }
    ASSERT_NE(container, nullptr);
    // The container is connected as a plain source of the root, not added as a child node, and the
    // light hangs below it in the same way. The light is thus reachable through general
    // connections alone.
    root->ConnectSrcObject(container);
    KZorLight* light = KZorLight::Create(&manager, "Lamp");
    MarkPhotometric(*light, 10.0);
    container->ConnectSrcObject(light);

    converter.Convert(scene);

    EXPECT_EQ(IsConvertedPhotometric(*light), GetParam().lightConverted);
    // Only the asset case holds an instance. It is released after the checks and before TearDown,
    // which expects the ledger to balance.
    if (instance) instance->Release();
}

INSTANTIATE_TEST_SUITE_P(Containers, LightBehindContainerTest,
                         ::testing::Values(ContainerCase{"AssetInstance", true, false},
                                           ContainerCase{"PlainObject", false, true}),
                         [](const ::testing::TestParamInfo<ContainerCase>& info) {
                             // The result becomes part of the test's name, so the case names must
                             // be unique and made of letters, digits or underscores, without
                             // spaces.
                             return std::string(info.param.name);
                         });

TEST_F(LightConverterTest, DaylightSystemBecomesASunAndSkyEnvironment) {
    AddDaylightSystem(*root, "Compass01");

    converter.Convert(scene);

    // The assembly was the root's only child, so a count of zero shows that it was removed as a
    // whole.
    EXPECT_EQ(root->GetChildCount(false), 0);
    ASSERT_EQ(SceneEnvironmentCount(), 1);
    KZorObject* environment = scene->GetRootProperty().GetSrcObject(KZorEnvironment::ClassId, 0);
    EXPECT_STREQ(environment->GetName(), "Default Sun And Sky");
    // This property belongs to the environment definition, so finding it here shows that the
    // definition's properties were copied onto the new environment.
    EXPECT_DOUBLE_EQ(environment->FindProperty("sun_intensity").Get<double>(), 1.0);
    ASSERT_EQ(environment->GetImplementationCount(), 1);
    EXPECT_STREQ(environment->GetImplementation(0)->GetName(), "SunAndSky_impl");
    // The lights of the assembly are not converted: the walk does not enter the system.
    EXPECT_FALSE(IsConvertedPhotometric(*sunLight));
    // Both light pointers are read after the nodes of the system are gone, so the removal must
    // leave the light attributes themselves alive.
    EXPECT_FALSE(IsConvertedPhotometric(*skyLight));
}

TEST_F(LightConverterTest, DaylightSystemOfAnotherShapeStaysAndIsNotEntered) {
    // The name still marks it as a daylight system, but the mesh on the rig gives it another
    // shape. Name and shape are therefore judged separately: the name keeps the walk out, the
    // shape decides on removal.
    KZorNode* system = AddDaylightSystem(*root, "DaylightCompass", true);

    converter.Convert(scene);

    // The system has a rig and two light nodes below it, yet the count is 1, so
    // GetChildCount(false) counts direct children only.
    ASSERT_EQ(root->GetChildCount(false), 1);
    EXPECT_EQ(root->GetChild(0), system);
    // The environment is set up even though the system itself stays in the scene.
    EXPECT_EQ(SceneEnvironmentCount(), 1);
    EXPECT_FALSE(IsConvertedPhotometric(*sunLight));
    EXPECT_FALSE(IsConvertedPhotometric(*skyLight));
}

TEST_F(LightConverterTest, SiblingAfterARemovedDaylightSystemIsStillConverted) {
    // The root's sources are Compass01, Lamp and Window. Once the compass at index 0 is removed,
    // Lamp moves from index 1 to 0, and a walk that simply went on with index 1 would skip it.
    AddDaylightSystem(*root, "Compass01");
    KZorLight* lamp = AddLightNode(*root, "Lamp");
    MarkPhotometric(*lamp, 10.0);
    KZorLight* window = AddLightNode(*root, "Window");
    MarkPortal(*window, 2.0);

    converter.Convert(scene);

    EXPECT_EQ(root->GetChildCount(false), 2);
    EXPECT_TRUE(IsConvertedPhotometric(*lamp));
    EXPECT_TRUE(IsConvertedPortal(*window));
    EXPECT_EQ(lamp->GetImplementationCount(), 1);
    EXPECT_EQ(window->GetImplementationCount(), 1);
}

TEST_F(LightConverterTest, SecondDaylightSystemAndLaterConversionsReuseTheEnvironment) {
    AddDaylightSystem(*root, "Compass01");
    // The upper-case name without a number shows that neither the case nor a suffix matters for
    // recognising the system.
    AddDaylightSystem(*root, "COMPASS");
    converter.Convert(scene);
    EXPECT_EQ(root->GetChildCount(false), 0);
    ASSERT_EQ(SceneEnvironmentCount(), 1);
    KZorObject* environment = scene->GetRootProperty().GetSrcObject(KZorEnvironment::ClassId, 0);

    // The second conversion meets an environment made by the first one. It has to find and reuse
    // it, which the pointer comparison below confirms.
    AddDaylightSystem(*root, "Compass02");
    converter.Convert(scene);
    EXPECT_EQ(root->GetChildCount(false), 0);
    ASSERT_EQ(SceneEnvironmentCount(), 1);
    EXPECT_EQ(scene->GetRootProperty().GetSrcObject(KZorEnvironment::ClassId, 0), environment);
    // The definition's implementation is cloned onto it once, whatever the number of systems.
    EXPECT_EQ(environment->GetImplementationCount(), 1);
}

TEST_F(LightConverterTest, ExistingEnvironmentOfTheSceneIsUsed) {
    // Created with the scene as its container, so it already counts as the scene's environment.
    // Its name differs from the one the conversion gives, so it cannot be found by that name.
    KZorEnvironment* studio = KZorEnvironment::Create(scene, "Studio sky");
    AddDaylightSystem(*root, "Compass01");
    converter.Convert(scene);
    ASSERT_EQ(SceneEnvironmentCount(), 1);
    // The existing environment takes on the definition's properties and implementation instead of
    // being replaced by a new one.
    EXPECT_TRUE(studio->FindProperty("sun_intensity").IsValid());
    EXPECT_EQ(studio->GetImplementationCount(), 1);
}

TEST_F(LightConverterTest, CyclesEndAndSharedObjectsAreConvertedOnEveryPath) {
    // root -> A -> B -> A loops back; the lamp under B is converted once.
    KZorNode* a = KZorNode::Create(&manager, "A");
    KZorNode* b = KZorNode::Create(&manager, "B");
    root->AddChild(a);
    a->AddChild(b);
    // A becomes a source of its own descendant. When the walk stands on B, A is still on the
    // current path and must not be entered again.
    b->ConnectSrcObject(a);
    KZorLight* lamp = AddLightNode(*b, "Lamp");
    MarkPhotometric(*lamp, 10.0);
    // One light attribute shared by two nodes is reached along two paths.
    KZorLight* shared = AddLightNode(*root, "Left");
    MarkPhotometric(*shared, 20.0);
    KZorNode* right = KZorNode::Create(&manager, "Right");
    root->AddChild(right);
    // The light stays connected to "Left" as well. The object is no ancestor of itself on either
    // path, so the cycle check must let the second visit through.
    right->ConnectSrcObject(shared);

    converter.Convert(scene);

    EXPECT_EQ(lamp->GetImplementationCount(), 1);
    // Converted on both paths, but the second finds the clone the first attached.
    EXPECT_EQ(shared->GetImplementationCount(), 1);
    EXPECT_TRUE(IsConvertedPhotometric(*shared));
}

TEST_F(LightConverterTest, AHierarchyAMillionNodesDeepIsWalkedToTheBottom) {
    // The walk keeps its path on a stack of its own: neither the depth nor the cycle check
    // at every step depends on the call stack or on the length of the path.
    constexpr int kDepth = 1000000;
    KZorNode* parent = root;
    for (int i = 0; i < kDepth; ++i) {
        KZorNode* node = KZorNode::Create(&manager, "Level");
        parent->AddChild(node);
        parent = node;
    }
    // A connection from the bottom back to the top, which the walk must not follow.
    parent->ConnectSrcObject(root->GetChild(0));
    // The lamp is connected after the looping source, so the walk must step over that source and
    // go on with the next one instead of ending at the bottom node.
    KZorLight* lamp = AddLightNode(*parent, "Lamp");
    MarkPhotometric(*lamp, 10.0);

    converter.Convert(scene);

    EXPECT_TRUE(IsConvertedPhotometric(*lamp));
    EXPECT_EQ(lamp->GetImplementationCount(), 1);
}

TEST_F(LightConverterTest, DaylightSystemReachedFromInsideItselfStays) {
    // The compass is reached only from inside its own rig, which the walk reaches through
    // another node: removing the system then would destroy the objects the walk stands on.
    KZorNode* system = AddDaylightSystem(*root, "Compass01");
    root->DisconnectSrcObject(system);
    KZorNode* rig = system->GetChild(0);
    KZorNode* elsewhere = KZorNode::Create(&manager, "Elsewhere");
    root->AddChild(elsewhere);
    elsewhere->ConnectSrcObject(rig);
    // With this connection the path is root, Elsewhere, rig, Sun, Compass01. The rig and the Sun
    // node belong to the compass and are on the path at the moment the compass is visited.
    sunLight->GetNode(0)->ConnectSrcObject(system);

    converter.Convert(scene);

    // The system still has its rig and the rig both light nodes, so nothing of the assembly was
    // destroyed.
    ASSERT_EQ(system->GetChildCount(false), 1);
    EXPECT_EQ(system->GetChild(0), rig);
    EXPECT_EQ(rig->GetChildCount(false), 2);
}

// Many daylight systems among the lamps under one node: each visit destroys the source it
// visited, and every source after it must still be visited, once and in order. With
// earlierSources 1 the sun node of each system is also a source of the node, just before the
// system, and with 2 the sky node as well: removing the system then takes away sources the
// walk has already passed too.
struct ManySystemsCase {
    // Becomes part of the test's name through the lambda at the instantiation.
    const char* name;
    int earlierSources;
};

void PrintTo(const ManySystemsCase& row, std::ostream* os) {
    *os << row.name;
}

class ManyDaylightSystemsTest : public LightConverterTest,
                                public ::testing::WithParamInterface<ManySystemsCase> {};

TEST_P(ManyDaylightSystemsTest, EverySystemIsRemovedAndEveryLampConvertedInOrder) {
    constexpr int kSystems = 60;
    constexpr int kLampsPerSystem = 9;
    // The lights in the order in which the walk must convert them.
    std::vector<KZorLight*> expectedOrder;
    std::vector<KZorLight*> lamps;
    for (int s = 0; s < kSystems; ++s) {
        for (int l = 0; l < kLampsPerSystem; ++l) {
            // The factor 10 keeps the names apart because l stays below 9: system 2 and lamp 3
            // give "Lamp 23".
            KZorLight* lamp = AddLightNode(*root, ("Lamp " + std::to_string(s * 10 + l)).c_str());
            MarkPhotometric(*lamp, 1.0 + l);
            lamps.push_back(lamp);
            expectedOrder.push_back(lamp);
        }
        KZorNode* system = AddDaylightSystem(*root, "Compass01");
        if (GetParam().earlierSources > 0) {
            // AddDaylightSystem has already connected the system to the root. It is taken off and
            // connected again at the end, so that the light nodes come before it in the root's
            // sources.
            root->DisconnectSrcObject(system);
            root->ConnectSrcObject(sunLight->GetNode(0));
            // The sun node is now reached directly and before its system, so its light is
            // converted like a lamp's and has a place in the order. Without this it would be
            // inside the system, which is not entered.
            expectedOrder.push_back(sunLight);
            if (GetParam().earlierSources > 1) {
                root->ConnectSrcObject(skyLight->GetNode(0));
                expectedOrder.push_back(skyLight);
            }
            // For the first system the lamps have indices 0 to 8. With one earlier source the sun
            // is 9 and the system 10, and removing it drops both, so the next lamp moves to 9.
            // With two, indices 9 to 11 go and the next lamp is again at 9.
            root->ConnectSrcObject(system);
        }
    }

    converter.Convert(scene);

    // Only the lamps' nodes are left: the systems went, and the sun nodes with them.
    ASSERT_EQ(root->GetChildCount(false), kSystems * kLampsPerSystem);
    for (int i = 0; i < root->GetChildCount(false); ++i)
        EXPECT_EQ(root->GetChild(i)->GetLight(), lamps[static_cast<std::size_t>(i)]) << i;
    ASSERT_EQ(SceneEnvironmentCount(), 1);
    EXPECT_EQ(scene->GetRootProperty()
                  .GetSrcObject(KZorEnvironment::ClassId, 0)
                  ->GetImplementationCount(),
              1);
    // Each conversion clones the light's implementation into the scene, so the scene's clones
    // tell the order of the conversions; a light converted twice would have two.
    std::vector<const KZorObject*> expectedClones;
    // Light and clone are paired through the light itself, so this list states which clone must
    // stand at which position in the scene.
    for (KZorLight* light : expectedOrder) {
        ASSERT_TRUE(IsConvertedPhotometric(*light)) << light->GetName();
        ASSERT_EQ(light->GetImplementationCount(), 1) << light->GetName();
        expectedClones.push_back(light->GetImplementation(0));
    }
    std::vector<const KZorObject*> clones;
    const KZorProperty sceneRoot = scene->GetRootProperty();
    for (int i = 0; i < sceneRoot.GetSrcObjectCount(KZorImplementation::ClassId); ++i) {
        const KZorObject* clone = sceneRoot.GetSrcObject(KZorImplementation::ClassId, i);
        // The environment gets an implementation as well, "SunAndSky_impl", which is not in the
        // expected list and has to be left out by name.
        if (std::string(clone->GetName()) == "GenericPhotometricLight_impl")
            clones.push_back(clone);
    }
    // Comparing the vectors checks number, identity and order at once. The three cases expect 540,
    // 600 and 660 clones.
    EXPECT_EQ(clones, expectedClones);
}

INSTANTIATE_TEST_SUITE_P(LightConverter, ManyDaylightSystemsTest,
                         ::testing::Values(ManySystemsCase{"SystemsBetweenLamps", 0},
                                           ManySystemsCase{"SystemAlsoTakesAPassedSource", 1},
                                           ManySystemsCase{"SystemAlsoTakesTwoPassedSources", 2}),
                         [](const ::testing::TestParamInfo<ManySystemsCase>& info) {
                             return std::string(info.param.name);
                         });

// A light library without the "SunAndSky" environment (and a manager with no library at all):
// lights are converted as far as their definitions go, and the daylight system, its settings
// and the scene's environments stay as they were.
struct MissingDefinitionCase {
    // With no asset library even the plain lamp stays unconverted; with a library that just lacks
    // the environment the lamp is converted.
    const char* name;
    bool withLibrary;
};

void PrintTo(const MissingDefinitionCase& row, std::ostream* os) {
    *os << row.name;
}

// Not derived from LightConverterTest, because that fixture loads a library in which "SunAndSky"
// can be found.
class MissingSunAndSkyTest : public ::testing::TestWithParam<MissingDefinitionCase> {};

TEST_P(MissingSunAndSkyTest, DaylightSystemAndEnvironmentStay) {
    KZorSdkManager bare;
    AssetLibrary* lightsOnly = nullptr;
    if (GetParam().withLibrary) {
        std::string text = SmallLightLibraryText();
        // The environment definition is renamed out of reach.
        const std::size_t at = text.find("\"SunAndSky\"");
        ASSERT_NE(at, std::string::npos);
        // The 11 characters replaced are the nine letters of the name and its two quotes.
        // Searching with the quotes avoids hitting longer names that merely contain it.
        text.replace(at, 11, "\"Studio\"");
        lightsOnly = AssetLibrary::LoadFromText(bare, text, "lights only");
        ASSERT_NE(lightsOnly, nullptr);
    } else {
        // The manager still holds a library document, but a plain one, so the lookup has to pass
        // over it without finding any asset library.
        KZorLibrary::Create(&bare, "VLRNLibrary");
    }
    KZorScene* bareScene = KZorScene::Create(&bare, "Scene");
    KZorNode* bareRoot = bareScene->GetRootNode();
    KZorNode* node = KZorNode::Create(&bare, "Lamp");
    bareRoot->AddChild(node);
    KZorLight* light = KZorLight::Create(&bare, "Lamp light");
    node->SetNodeAttribute(light);
    MarkPhotometric(*light, 10.0);
    KZorNode* system = KZorNode::Create(&bare, "Compass01");
    bareRoot->AddChild(system);
    // A setting on the system itself, checked after the conversion to show that the system's
    // parameters were not touched either.
    SetProperty(*system, "Orrin|SunPosition|latitude", 48.2);
    KZorNode* rig = KZorNode::Create(&bare, "Rig");
    system->AddChild(rig);
    KZorLight* sun = nullptr;
    for (const char* name : {"Sun", "Sky"}) {
        KZorNode* lightNode = KZorNode::Create(&bare, name);
        rig->AddChild(lightNode);
        KZorLight* systemLight = KZorLight::Create(&bare, name);
        lightNode->SetNodeAttribute(systemLight);
        MarkPhotometric(*systemLight, 100.0);
        // Keeps the light of the first pass, "Sun", for the check that the system was not entered.
        if (!sun) sun = systemLight;
    }
    // Const on purpose for the check as well: Convert can be called on a const converter, so it
    // keeps no result in ordinary members.
    const KZorOrrinLightConverter bareConverter(bare);

    bareConverter.Convert(bareScene);

    EXPECT_EQ(light->FindProperty("intensityValue").IsValid(), GetParam().withLibrary);
    EXPECT_EQ(light->GetImplementationCount(), GetParam().withLibrary ? 1 : 0);
    // Lamp and system are both still there, in the same order, though the system has a name that
    // would otherwise lead to its removal.
    ASSERT_EQ(bareRoot->GetChildCount(false), 2);
    EXPECT_EQ(bareRoot->GetChild(1), system);
    EXPECT_DOUBLE_EQ(GetProperty<double>(*system, "Orrin|SunPosition|latitude"), 48.2);
    ASSERT_EQ(rig->GetChildCount(false), 2);
    // The system is still not entered.
    EXPECT_FALSE(sun->FindProperty("intensityValue").IsValid());
    EXPECT_EQ(bareScene->GetRootProperty().GetSrcObjectCount(KZorEnvironment::ClassId), 0);
    // Asks the manager and not the scene, so an environment that was created and then left
    // unconnected would be noticed too.
    EXPECT_EQ(bare.GetOwnedObjectCount(KZorEnvironment::ClassId), 0);
    // In the other case no library was loaded and there is no ledger to ask.
    if (lightsOnly) {
        EXPECT_TRUE(lightsOnly->GetLedger().IsBalanced());
    }
}

INSTANTIATE_TEST_SUITE_P(LightConverter, MissingSunAndSkyTest,
                         ::testing::Values(MissingDefinitionCase{"NoAssetLibrary", false},
                                           MissingDefinitionCase{"NoSunAndSkyDefinition", true}),
                         [](const ::testing::TestParamInfo<MissingDefinitionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LightConverterTest, ConvertingAgainWritesTheValuesButAttachesNoMoreImplementations) {
    KZorLight* lamp = AddLightNode(*root, "Lamp");
    MarkPhotometric(*lamp, 10.0);
    KZorLight* window = AddLightNode(*root, "Window");
    MarkPortal(*window, 2.0);
    // An implementation of the host's own is kept beside the clone.
    auto* own = zorsdk_cm_infra::KZorImplementation::Create(&manager, "Host shader");
    // Added before the first conversion, so it takes index 0 and the clone must come after it.
    lamp->AddImplementation(own);
    AddDaylightSystem(*root, "Compass01");

    converter.Convert(scene);
    ASSERT_EQ(SceneEnvironmentCount(), 1);
    KZorObject* environment = scene->GetRootProperty().GetSrcObject(KZorEnvironment::ClassId, 0);
    const double firstIntensity = lamp->FindProperty("intensityValue").Get<double>();
    // Both parameters are changed between the conversions, so the second one must write new values
    // although the implementations are already there.
    SetProperty(*window, "Orrin|TexSkyParams|multiplier", 5.0);
    SetProperty(*lamp, "Orrin|TPointParameters|intensity", 40.0);

    converter.Convert(scene);

    // One implementation of the host and one clone. A second clone would make it three.
    ASSERT_EQ(lamp->GetImplementationCount(), 2);
    EXPECT_EQ(lamp->GetImplementation(0), own);
    EXPECT_STREQ(lamp->GetImplementation(1)->GetName(), "GenericPhotometricLight_impl");
    EXPECT_EQ(window->GetImplementationCount(), 1);
    EXPECT_EQ(environment->GetImplementationCount(), 1);
    ASSERT_EQ(SceneEnvironmentCount(), 1);
    // The values come from the Orrin parameters again.
    EXPECT_DOUBLE_EQ(window->FindProperty("multiplier").Get<double>(), 5.0);
    EXPECT_NE(lamp->FindProperty("intensityValue").Get<double>(), firstIntensity);
}

TEST_F(LightConverterTest, AnImplementationThatOnlySharesTheNameIsNoClone) {
    KZorLight* lamp = AddLightNode(*root, "Lamp");
    MarkPhotometric(*lamp, 10.0);
    const KZorObject* asset =
        Access::FindAssetByName(converter, "GenericPhotometricLight", "lightappearance");
    ASSERT_NE(asset, nullptr);
    ASSERT_EQ(asset->GetImplementationCount(), 1);
    // The clone starts as an exact double of the definition's implementation, so the language
    // changed below is the single difference besides its identity.
    auto* lookalike = dynamic_cast<zorsdk_cm_infra::KZorImplementation*>(
        asset->GetImplementation(0)->Clone(scene));
    ASSERT_NE(lookalike, nullptr);
    KZorProperty language = lookalike->FindProperty("Language");
    ASSERT_TRUE(language.IsValid());
    language.Set(KString("another language"));
    lamp->AddImplementation(lookalike);
    // The lookup returned a const object with an open reference. Release is called on the
    // non-const definition interface, hence the two casts, and the ledger would not balance in
    // TearDown without it.
    const_cast<IAssetDefinition*>(dynamic_cast<const IAssetDefinition*>(asset))->Release();

    converter.Convert(scene);

    // The lookalike stays and a real clone is added. A check by name alone would have taken the
    // lookalike for the clone and left the count at 1.
    EXPECT_EQ(lamp->GetImplementationCount(), 2);
}

// "name" labels the case, while "definitionName" and "assetType" are the arguments of the lookup.
struct FindCase {
    const char* name;
    const char* definitionName;  // may be null
    const char* assetType;
    const char* expected;  // null: nothing found
};

void PrintTo(const FindCase& row, std::ostream* os) {
    *os << row.name;
}

class FindAssetByNameTest : public LightConverterTest,
                            public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindAssetByNameTest, FindsTheFirstDefinitionOfTheTypeWithThatName) {
    const FindCase& c = GetParam();
    const KZorObject* asset = Access::FindAssetByName(converter, c.definitionName, c.assetType);
    // When nothing is found there is no reference to release, and TearDown still checks that the
    // search itself gave back all it took.
    if (!c.expected) {
        EXPECT_EQ(asset, nullptr);
        return;
    }
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(DefinitionName(asset), c.expected);
    // The caller holds the one reference handed out; nothing else is left open.
    EXPECT_EQ(library->GetLedger().definitionReferences, 1);
    EXPECT_EQ(library->GetLedger().openCollections, 0);
    const_cast<IAssetDefinition*>(dynamic_cast<const IAssetDefinition*>(asset))->Release();
}

// The type limits the search before the name is looked at: "SunAndSky" is not found as a light
// appearance, and an empty name finds nothing for an unknown type. Names match as a whole and
// without regard to case, while an empty or null name takes the first definition of the type.
INSTANTIATE_TEST_SUITE_P(
    Lookups, FindAssetByNameTest,
    ::testing::Values(FindCase{"ExactName", "GenericPhotometricLight", "lightappearance",
                               "GenericPhotometricLight"},
                      FindCase{"EmptyNameTakesTheFirst", "", "lightappearance", "SpotDecoy"},
                      FindCase{"NullNameTakesTheFirst", nullptr, "lightappearance", "SpotDecoy"},
                      FindCase{"LowerCase", "sunandsky", "environment", "SunAndSky"},
                      FindCase{"UpperCase", "DAYLIGHTPORTAL", "lightappearance", "DaylightPortal"},
                      FindCase{"OtherAssetType", "SunAndSky", "lightappearance", nullptr},
                      FindCase{"PrefixIsNoMatch", "GenericPhotometric", "lightappearance", nullptr},
                      FindCase{"LongerIsNoMatch", "SunAndSkyX", "environment", nullptr},
                      FindCase{"UnknownType", "", "texture", nullptr}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(FindAssetByNameLibrariesTest, FirstAssetLibraryAmongTheDocumentsWins) {
    KZorSdkManager manager;
    // Created first, so it stands before both asset libraries and the lookup must pass over it
    // rather than stop there.
    KZorLibrary::Create(&manager, "VLRNLibrary");  // a library document that is no asset library
    AssetLibrary* first = AssetLibrary::LoadFromText(manager, SmallLightLibraryText(), "first");
    // Both libraries are loaded from the same text, so names and values cannot tell them apart.
    // The test has to compare definition pointers.
    AssetLibrary* second = AssetLibrary::LoadFromText(manager, SmallLightLibraryText(), "second");
    const KZorOrrinLightConverter converter(manager);

    const KZorObject* asset = Access::FindAssetByName(converter, "SunAndSky", "environment");

    ASSERT_NE(asset, nullptr);
    auto* definition = const_cast<IAssetDefinition*>(dynamic_cast<const IAssetDefinition*>(asset));
    bool inFirst = false;
    for (int i = 0; i < first->GetDefinitionCount(); ++i)
        inFirst = inFirst || first->GetDefinition(i) == definition;
    EXPECT_TRUE(inFirst);
    // Checked while the definition is still held: the open reference belongs to the first library,
    // so the second one's ledger must already balance.
    EXPECT_TRUE(second->GetLedger().IsBalanced());
    // There is no fixture here to check the ledger, so the test releases the definition and checks
    // the first library itself.
    definition->Release();
    EXPECT_TRUE(first->GetLedger().IsBalanced());
}

// The small library's photometric definition lacks most of the properties written whatever the
// parameters: the light's own property of such a name is written, for every light of the walk.
TEST_F(LightConverterTest, FixedValuesReachTheLightsOwnPropertiesThatTheDefinitionLacks) {
    KZorLight* plain = AddLightNode(*root, "Plain");
    MarkPhotometric(*plain, 10.0);
    // Comes after a light without these properties, so what was found missing on the first light
    // must not be assumed for this one.
    KZorLight* own = AddLightNode(*root, "Own");
    MarkPhotometric(*own, 20.0);
    SetProperty(*own, "thumbnail", KString("host.png"));
    SetProperty(*own, "meterScale", 2.0);

    converter.Convert(scene);

    for (KZorLight* light : {plain, own}) {
        SCOPED_TRACE(light->GetName());
        EXPECT_STREQ(light->FindProperty("keyword").Get<KString>().Buffer(), ":lights:orrin");
    }
    EXPECT_STREQ(own->FindProperty("thumbnail").Get<KString>().Buffer(),
                 "U:/dev/ZORMain/Assets/Materials/Content/Lights/GenericPhotometricLight/"
                 "genericphotometriclight.png");
    // The value passes through a float, and 0.0254f widened to double is not the double 0.0254.
    // Comparing with the plain literal would fail at EXPECT_DOUBLE_EQ's precision.
    EXPECT_DOUBLE_EQ(own->FindProperty("meterScale").Get<double>(), static_cast<double>(0.0254f));
    // A property missing from both the definition and the light is not created; the fixed value is
    // simply not written.
    EXPECT_FALSE(plain->FindProperty("thumbnail").IsValid());
}

TEST_F(LightConverterTest, CopyCreateAllPropertiesKeepsWhatTheTargetHas) {
    const KZorObject* asset =
        Access::FindAssetByName(converter, "GenericPhotometricLight", "lightappearance");
    ASSERT_NE(asset, nullptr);
    KZorObject* target = KZorObject::Create(&manager, "Target");
    // Set before the copy, so the target already has a property that the definition also has. Its
    // 5.0 must survive, while the missing properties are created with the definition's values.
    SetProperty(*target, "intensityValue", 5.0);

    Access::CopyCreateAllProperties(converter, *asset, *target);

    EXPECT_DOUBLE_EQ(target->FindProperty("intensityValue").Get<double>(), 5.0);
    EXPECT_FALSE(target->FindProperty("on").Get<bool>());
    EXPECT_EQ(target->FindProperty("distribution").Get<int>(), 0);
    EXPECT_TRUE(target->FindProperty("keyword").IsValid());
    const_cast<IAssetDefinition*>(dynamic_cast<const IAssetDefinition*>(asset))->Release();
}

TEST_F(LightConverterTest, CopyAssetImplementationClonesIntoTheScene) {
    const KZorObject* asset =
        Access::FindAssetByName(converter, "DaylightPortal", "lightappearance");
    ASSERT_NE(asset, nullptr);
    // A plain object is enough: the copying step does not depend on the target being a light.
    KZorObject* target = KZorObject::Create(&manager, "Target");

    Access::CopyAssetImplementation(converter, *asset, *target, *scene);

    ASSERT_EQ(target->GetImplementationCount(), 1);
    zorsdk_cm_infra::KZorImplementation* clone = target->GetImplementation(0);
    EXPECT_NE(clone, asset->GetImplementation(0));
    EXPECT_STREQ(clone->GetName(), "DaylightPortal_impl");
    // The clone is connected to the scene as well as to the target, which is what the ordering
    // test for many systems relies on when it reads clones from the scene.
    EXPECT_TRUE(scene->IsConnectedSrcObject(clone));
    EXPECT_EQ(clone->GetTableCount(), 1);
    // The definition keeps its own implementation, so it can be cloned again for the next light.
    EXPECT_EQ(asset->GetImplementationCount(), 1);
    const_cast<IAssetDefinition*>(dynamic_cast<const IAssetDefinition*>(asset))->Release();
}

// Lights of one walk converted with the default library, whose photometric definition holds
// every property written: each ends with the properties and values that the copy of the
// definition's properties and the transfer give one light at a time, whether it had none of the
// definition's properties before, some of them (with values and items of its own), or comes
// after such lights in the walk.
class DefaultLibraryLightTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(library->GetLedger().IsBalanced()); }

    /// A light with the markers and the own properties of the case, on a node under the root
    /// when it is one the walk converts.
    KZorLight* MakeLight(const char* name, int ownProperties, bool inScene) {
        KZorLight* light = KZorLight::Create(&manager, name);
        // A light outside the scene is never met by the walk. The test uses such lights to build
        // the expected result by hand.
        if (inScene) {
            KZorNode* node = KZorNode::Create(&manager, name);
            scene->GetRootNode()->AddChild(node);
            node->SetNodeAttribute(light);
        }
        MarkPhotometric(*light, 300.0);
        SetProperty(*light, "Orrin|TPointParameters|BlockID_0_ParameterID_1", 1);
        // The flags are tested bit by bit, so one value can ask for both groups of properties.
        if (ownProperties & kOwnTexts) {
            SetProperty(*light, "keyword", KString("host keyword"));
            // Written as an int, whereas MarkPhotometric passes a bool for the Orrin parameter of
            // the same name. The comparison of data types later shows whether both ways of
            // converting treat it alike.
            SetProperty(*light, "on", 0);
        }
        if (ownProperties & kOwnList) {
            KZorProperty list =
                KZorProperty::Create(light, "exclusionList", zorsdk_cm_infra::DTBool);
            // Three items, the last of them true, give the list a size and content of its own that
            // the conversion has to deal with.
            list.SetArraySize(3, false);
            list.GetArrayItem(2).Set(true);
        }
        return light;
    }

    // Walks both property lists in step, so the order of the properties must match too. An ASSERT
    // here leaves only this helper, and the calling test goes on with its next light.
    static void ExpectSameProperties(const KZorObject& actual, const KZorObject& expected) {
        // The loop ends as soon as either list does, so without equal counts surplus properties in
        // one of them would go unnoticed.
        ASSERT_EQ(actual.GetPropertyCount(), expected.GetPropertyCount());
        for (KZorProperty a = actual.GetFirstProperty(), e = expected.GetFirstProperty();
             a.IsValid() && e.IsValid();
             a = actual.GetNextProperty(a), e = expected.GetNextProperty(e)) {
            const std::string path = e.GetHierarchicalName().Str();
            SCOPED_TRACE(path);
            EXPECT_EQ(a.GetHierarchicalName().Str(), path);
            EXPECT_STREQ(a.GetPropertyDataType().GetName(), e.GetPropertyDataType().GetName());
            EXPECT_EQ(a.GetFlags(), e.GetFlags());
            // Fatal, because the item loop below uses the expected size to index both properties.
            ASSERT_EQ(a.GetArraySize(), e.GetArraySize());
            // Compounds and references are left out of the value comparison; for them the path,
            // type, flags and array size are compared.
            const bool holdsValue = !e.GetPropertyDataType().Is(zorsdk_cm_infra::DTCompound) &&
                                    !e.GetPropertyDataType().Is(zorsdk_cm_infra::DTReference);
            if (holdsValue) {
                EXPECT_TRUE(a.CompareValue(e));
            }
            for (int i = 0; i < e.GetArraySize(); ++i)
                EXPECT_TRUE(a.GetArrayItem(i).CompareValue(e.GetArrayItem(i))) << "item " << i;
        }
    }

    // Separate bits, so that 1 | 2 = 3 asks for both groups.
    static constexpr int kOwnTexts = 1;
    static constexpr int kOwnList = 2;

    KZorSdkManager manager;
    AssetLibrary* library = AssetLibrary::LoadDefault(manager);
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    KZorOrrinLightConverter converter{manager};
};

TEST_F(DefaultLibraryLightTest, EveryLightOfTheWalkGetsWhatOneLightsConversionGives) {
    // "Plain after" repeats "Plain" behind the lights with properties of their own, so anything
    // left over from those would make the two plain lights differ.
    const struct {
        const char* name;
        int ownProperties;
    } cases[] = {{"Plain", 0},
                 {"Own texts", kOwnTexts},
                 {"Own list", kOwnList},
                 {"Both", kOwnTexts | kOwnList},
                 {"Plain after", 0}};
    std::vector<KZorLight*> converted;
    for (const auto& row : cases) converted.push_back(MakeLight(row.name, row.ownProperties, true));

    converter.Convert(scene);

    const KZorObject* asset =
        Access::FindAssetByName(converter, "GenericPhotometricLight", "lightappearance");
    ASSERT_NE(asset, nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // A twin with the same markers and properties, made after the walk and outside the scene.
        // It goes through the two steps alone, with no other light before it.
        KZorLight* expected = MakeLight(cases[i].name, cases[i].ownProperties, false);
        Access::CopyCreateAllProperties(converter, *asset, *expected);
        // Must follow the copy, which creates the properties that the transfer then fills. The
        // same light is passed for both arguments, and it carries its markers itself.
        Access::PhotometricTransferPropertyValues(converter, expected, expected);
        ExpectSameProperties(*converted[i], *expected);
        EXPECT_EQ(converted[i]->GetImplementationCount(), 1);
    }
    // The light came with "host keyword", so the transfer overwrites an existing text although the
    // copy step keeps it.
    EXPECT_STREQ(converted[1]->FindProperty("keyword").Get<KString>().Buffer(), ":lights:orrin");
    // The list had three items before the conversion and must be cut down to one.
    EXPECT_EQ(converted[2]->FindProperty("exclusionList").GetArraySize(), 1);
    const_cast<IAssetDefinition*>(dynamic_cast<const IAssetDefinition*>(asset))->Release();
}

}  // namespace
}  // namespace vlrnasset_converters::testing
