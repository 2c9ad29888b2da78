// Orrin daylight portals and the daylight system: recognition, the portal's values and sky
// map, and the removal of the compass assembly.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "HostConversionTestSupport.h"

namespace vlrnasset_converters::testing {
namespace {

using zorsdk_cm_infra::KZorLight;
using zorsdk_cm_infra::KZorMesh;
using zorsdk_cm_infra::KZorNode;
using zorsdk_cm_infra::KZorNull;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorProperty;
using zorsdk_cm_infra::KZorSdkManager;
using zorsdk_cm_infra::KZorTexture;
using zorsdk_cm_infra::zorDouble4;
using Access = KZorOrrinLightConverterTestAccess;

// Double precision on purpose: the rows cast it, or its half, to float just before use, so the
// rounding to single precision happens once and in plain sight.
constexpr double kPi = 3.14159265358979323846;
// The recognition test expects a portal when all three ids are present with exactly these values;
// a neighbouring value such as kClassIdA + 1 must be refused.
constexpr int kClassIdA = 861693276;
constexpr int kClassIdB = 941707697;
constexpr int kSuperClassId = 48;

// An id left as std::nullopt means that the property is never created on the object, which is a
// different situation from a property that holds the wrong number. The rows cover both.
struct PortalIdCase {
    const char* name;
    std::optional<int> classIdA;
    std::optional<int> classIdB;
    std::optional<int> superClassId;
    bool isPortal;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the row type. Without it a failure message would show the row as raw bytes instead of its
// name.
void PrintTo(const PortalIdCase& row, std::ostream* os) {
    *os << row.name;
}

class DaylightPortalRecognitionTest : public ::testing::TestWithParam<PortalIdCase> {};

// Builds a bare object that carries just the ids given by the row, so the answer can depend on
// nothing but which ids exist and what they hold.
TEST_P(DaylightPortalRecognitionTest, NeedsAllThreeIds) {
    const PortalIdCase& c = GetParam();
    KZorSdkManager manager;
    const KZorOrrinLightConverter converter(manager);
    KZorObject* object = KZorObject::Create(&manager, "Portal");
    if (c.classIdA) SetProperty(*object, "Orrin|ClassIDa", *c.classIdA);
    if (c.classIdB) SetProperty(*object, "Orrin|ClassIDb", *c.classIdB);
    if (c.superClassId) SetProperty(*object, "Orrin|SuperClassID", *c.superClassId);
    EXPECT_EQ(Access::IsOrrinDaylightPortal(converter, *object), c.isPortal);
}

// The first row is the accepted combination. The following six change or drop exactly one id of
// it, so a failing row points straight at the id whose check is broken, and the last row has no
// ids at all.
INSTANTIATE_TEST_SUITE_P(
    Ids, DaylightPortalRecognitionTest,
    ::testing::Values(PortalIdCase{"AllThree", kClassIdA, kClassIdB, kSuperClassId, true},
                      PortalIdCase{"NoClassIdB", kClassIdA, std::nullopt, kSuperClassId, false},
                      PortalIdCase{"NoClassIdA", std::nullopt, kClassIdB, kSuperClassId, false},
                      PortalIdCase{"NoSuperClass", kClassIdA, kClassIdB, std::nullopt, false},
                      PortalIdCase{"OtherClassIdA", kClassIdA + 1, kClassIdB, kSuperClassId, false},
                      PortalIdCase{"OtherClassIdB", kClassIdA, kClassIdB - 1, kSuperClassId, false},
                      PortalIdCase{"LightSuperClass", kClassIdA, kClassIdB, 0x40, false},
                      PortalIdCase{"Nothing", std::nullopt, std::nullopt, std::nullopt, false}),
    [](const ::testing::TestParamInfo<PortalIdCase>& info) {
        // GoogleTest builds the test name from this string, so row names must be unique within the
        // suite and free of spaces and punctuation.
        return std::string(info.param.name);
    });

// Gives the portal tests a source object and a target light whose values differ everywhere, so
// that a property the copy skipped shows up as a stale value. Tests that need a missing property
// build a smaller object by hand instead of using the two makers.
class DaylightPortalValuesTest : public ::testing::Test {
protected:
    /// The portal light appearance's properties, each holding a value no row writes.
    KZorObject* MakePortalAppearance() {
        // The starting values are the opposite or far away of what MakeOrrinPortal holds. If you
        // change a value in one maker, check the other, because an equal pair would let a missing
        // copy pass unnoticed.
        KZorObject* light = KZorObject::Create(&manager, "PortalShape");
        SetProperty(*light, "on", false);
        SetProperty(*light, "multiplier", -1.0);
        SetProperty(*light, "tint_color", zorDouble4(-1, -1, -1, -1));
        SetProperty(*light, "reverse", false);
        // Starts true, unlike the other flags, because the source portal has castShadows off and
        // the copy must be seen to clear it.
        SetProperty(*light, "shadows", true);
        SetProperty(*light, "visible", false);
        SetProperty(*light, "transparency", zorDouble4(-1, -1, -1, -1));
        SetProperty(*light, "length", -1.0);
        SetProperty(*light, "width", -1.0);
        // Lies outside the range of -1 to 1 that the cutoff rows expect, so a reading of 5 proves
        // that the threshold was not written.
        SetProperty(*light, "cutoff_threshold", 5.0f);
        SetProperty(*light, "use_custom_environment", false);
        SetProperty(*light, "lookup_using_fg_rays", false);
        // A reference property has no value to preset; the sky map tests look at the objects
        // connected to it instead.
        AddProperty(*light, "custom_environment", zorsdk_cm_infra::DTReference);
        return light;
    }

    // The source side of the copy, with a value for each property that the tests expect on the
    // light. Mode 1 and the cutoff of π with cutoff_rr on are defaults that the parameterized
    // tests overwrite before converting.
    KZorObject* MakeOrrinPortal() {
        KZorObject* source = KZorObject::Create(&manager, "Orrin portal");
        SetProperty(*source, "Orrin|TexSkyParams|on", true);
        SetProperty(*source, "Orrin|TexSkyParams|multiplier", 2.5);
        SetProperty(*source, "Orrin|TexSkyParams|rgbFilter", zorDouble4(0.9, 0.8, 0.7, 0.6));
        SetProperty(*source, "Orrin|TexSkyParams|reversed", true);
        SetProperty(*source, "Orrin|TexSkyParams|castShadows", false);
        SetProperty(*source, "Orrin|TexSkyParams|Area_Visible", true);
        SetProperty(*source, "Orrin|TexSkyParams|transparency", zorDouble4(0.1, 0.2, 0.3, 0.4));
        SetProperty(*source, "Orrin|TexSkyParams|light_length", 120.0);
        SetProperty(*source, "Orrin|TexSkyParams|light_width", 80.0);
        SetProperty(*source, "Orrin|TexSkyParams|cutoff", static_cast<float>(kPi));
        SetProperty(*source, "Orrin|TexSkyParams|cutoff_rr", true);
        SetProperty(*source, "Orrin|TexSkyParams|mode", 1);
        AddProperty(*source, "Orrin|TexSkyParams|map", zorsdk_cm_infra::DTReference);
        return source;
    }

    // Must stay declared before the converter: members are initialized in declaration order, and
    // the converter is constructed from the manager.
    KZorSdkManager manager;
    KZorOrrinLightConverter converter{manager};
};

TEST_F(DaylightPortalValuesTest, CopiesEveryPortalValue) {
    KZorObject* light = MakePortalAppearance();
    Access::CopyDaylightPortalPropertyValues(converter, *MakeOrrinPortal(), *light);

    EXPECT_TRUE(light->FindProperty("on").Get<bool>());
    EXPECT_DOUBLE_EQ(light->FindProperty("multiplier").Get<double>(), 2.5);
    // All four components differ from each other, so a swapped or dropped component, the fourth
    // included, fails the comparison.
    EXPECT_EQ(light->FindProperty("tint_color").Get<zorDouble4>(), zorDouble4(0.9, 0.8, 0.7, 0.6));
    EXPECT_TRUE(light->FindProperty("reverse").Get<bool>());
    EXPECT_FALSE(light->FindProperty("shadows").Get<bool>());
    EXPECT_TRUE(light->FindProperty("visible").Get<bool>());
    EXPECT_EQ(light->FindProperty("transparency").Get<zorDouble4>(),
              zorDouble4(0.1, 0.2, 0.3, 0.4));
    EXPECT_DOUBLE_EQ(light->FindProperty("length").Get<double>(), 120.0);
    EXPECT_DOUBLE_EQ(light->FindProperty("width").Get<double>(), 80.0);
    // The source cutoff is π as a float: divided by π it gives 1, and since cutoff_rr is on the
    // sign flips to -1.
    EXPECT_EQ(light->FindProperty("cutoff_threshold").Get<float>(), -1.0f);
    // Both flags follow from the single source property mode, which is 1 here; PortalModeTest
    // covers the other values.
    EXPECT_TRUE(light->FindProperty("use_custom_environment").Get<bool>());
    EXPECT_TRUE(light->FindProperty("lookup_using_fg_rays").Get<bool>());
}

struct CutoffCase {
    const char* name;
    float cutoff;
    bool reversed;
    float expected;
};

void PrintTo(const CutoffCase& row, std::ostream* os) {
    *os << row.name;
}

// Takes the parameter through WithParamInterface, because the fixture already derives from
// ::testing::Test and TestWithParam would bring in a second Test base. PortalModeTest does the
// same.
class PortalCutoffTest : public DaylightPortalValuesTest,
                         public ::testing::WithParamInterface<CutoffCase> {};

// The cutoff is divided by π in single precision, then negated when cutoff_rr is on.
TEST_P(PortalCutoffTest, IsAFractionOfPiSignedByTheReverseFlag) {
    KZorObject* source = MakeOrrinPortal();
    source->FindPropertyHierarchical("Orrin|TexSkyParams|cutoff").Set(GetParam().cutoff);
    source->FindPropertyHierarchical("Orrin|TexSkyParams|cutoff_rr").Set(GetParam().reversed);
    KZorObject* light = MakePortalAppearance();
    Access::CopyDaylightPortalPropertyValues(converter, *source, *light);
    // Exact equality is intended. A tolerant comparison would accept a result that was divided in
    // double precision and rounded afterwards, which is the difference the DividedInFloat row
    // exists to catch.
    EXPECT_EQ(light->FindProperty("cutoff_threshold").Get<float>(), GetParam().expected);
}

// The expected value of the row One repeats the single-precision division, 1 / 3.1415927, about
// 0.318. In DividedInFloat the two ways of dividing differ by a single float step. For
// ZeroReversed the comparison treats 0 and -0 as equal, so that row fixes the magnitude and not
// the sign.
INSTANTIATE_TEST_SUITE_P(
    Cutoff, PortalCutoffTest,
    ::testing::Values(CutoffCase{"PiReversed", static_cast<float>(kPi), true, -1.0f},
                      CutoffCase{"PiForward", static_cast<float>(kPi), false, 1.0f},
                      CutoffCase{"HalfPi", static_cast<float>(kPi / 2), false, 0.5f},
                      CutoffCase{"One", 1.0f, false, 1.0f / 3.1415927f},
                      // Dividing in double and rounding would give 0.270563424.
                      CutoffCase{"DividedInFloat", 0.85f, true, -0.270563394f},
                      CutoffCase{"ZeroReversed", 0.0f, true, -0.0f}),
    [](const ::testing::TestParamInfo<CutoffCase>& info) { return std::string(info.param.name); });

// The source has a cutoff but no cutoff_rr property. An absent flag does not count as off: the
// threshold must keep its 5 rather than become 1/π.
TEST_F(DaylightPortalValuesTest, CutoffNeedsTheReverseFlag) {
    KZorObject* sourceWithoutFlag = KZorObject::Create(&manager, "No flag");
    SetProperty(*sourceWithoutFlag, "Orrin|TexSkyParams|cutoff", 1.0f);
    KZorObject* light = MakePortalAppearance();
    Access::CopyDaylightPortalPropertyValues(converter, *sourceWithoutFlag, *light);
    EXPECT_EQ(light->FindProperty("cutoff_threshold").Get<float>(), 5.0f);
}

// One value of the source's mode and the two light flags it must lead to.
struct ModeCase {
    const char* name;
    int mode;
    bool useCustomEnvironment;
    bool lookupUsingFgRays;
};

void PrintTo(const ModeCase& row, std::ostream* os) {
    *os << row.name;
}

class PortalModeTest : public DaylightPortalValuesTest,
                       public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PortalModeTest, SetsBothLookupFlags) {
    KZorObject* source = MakeOrrinPortal();
    source->FindPropertyHierarchical("Orrin|TexSkyParams|mode").Set(GetParam().mode);
    KZorObject* light = MakePortalAppearance();
    // Start from the opposite of the expected values, so that each flag must be written.
    light->FindProperty("use_custom_environment").Set(!GetParam().useCustomEnvironment);
    light->FindProperty("lookup_using_fg_rays").Set(!GetParam().lookupUsingFgRays);
    Access::CopyDaylightPortalPropertyValues(converter, *source, *light);
    EXPECT_EQ(light->FindProperty("use_custom_environment").Get<bool>(),
              GetParam().useCustomEnvironment);
    EXPECT_EQ(light->FindProperty("lookup_using_fg_rays").Get<bool>(),
              GetParam().lookupUsingFgRays);
}

// Mode 0 clears both flags and mode 1 sets both. Mode 2 sets just the lookup flag, and 7 stands
// for values without a rule of their own, which must behave like 2.
INSTANTIATE_TEST_SUITE_P(Mode, PortalModeTest,
                         ::testing::Values(ModeCase{"SkyOnly", 0, false, false},
                                           ModeCase{"Custom", 1, true, true},
                                           ModeCase{"SkyWithFinalGather", 2, false, true},
                                           ModeCase{"Other", 7, false, true}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                             return std::string(info.param.name);
                         });

// The light has use_custom_environment but not lookup_using_fg_rays. The source's mode 1 would
// turn the first flag on, so its staying false shows that neither is touched unless the pair is
// complete.
TEST_F(DaylightPortalValuesTest, ModeFlagsAreWrittenOnlyWhenBothExist) {
    KZorObject* light = KZorObject::Create(&manager, "Half portal");
    SetProperty(*light, "use_custom_environment", false);
    Access::CopyDaylightPortalPropertyValues(converter, *MakeOrrinPortal(), *light);
    EXPECT_FALSE(light->FindProperty("use_custom_environment").Get<bool>());
}

TEST_F(DaylightPortalValuesTest, SkyMapMovesToTheCustomEnvironment) {
    KZorObject* source = MakeOrrinPortal();
    KZorTexture* sky = KZorTexture::Create(&manager, "Sky map");
    // The property object is a handle onto the source's property: the count read through it after
    // the copy reflects what the converter disconnected.
    KZorProperty map = source->FindPropertyHierarchical("Orrin|TexSkyParams|map");
    ASSERT_TRUE(map.ConnectSrcObject(sky));
    KZorObject* light = MakePortalAppearance();

    Access::CopyDaylightPortalPropertyValues(converter, *source, *light);

    const KZorProperty customEnvironment = light->FindProperty("custom_environment");
    // The texture is moved and not shared, so the source must have let go of it by the time the
    // light holds it.
    EXPECT_EQ(map.GetSrcObjectCount(), 0);
    ASSERT_EQ(customEnvironment.GetSrcObjectCount(), 1);
    EXPECT_EQ(customEnvironment.GetSrcObject(0), sky);
}

// The connection order matters. The plain object sits at index 0, so the converter has to look
// past it to find the first texture at index 1. Afterwards the two objects left behind keep their
// order, and the second texture slides from index 2 to 1.
TEST_F(DaylightPortalValuesTest, OnlyTexturesMoveAndOnlyTheFirst) {
    KZorObject* source = MakeOrrinPortal();
    KZorProperty map = source->FindPropertyHierarchical("Orrin|TexSkyParams|map");
    KZorObject* notATexture = KZorObject::Create(&manager, "Helper");
    KZorTexture* first = KZorTexture::Create(&manager, "First sky");
    KZorTexture* second = KZorTexture::Create(&manager, "Second sky");
    map.ConnectSrcObject(notATexture);
    map.ConnectSrcObject(first);
    map.ConnectSrcObject(second);
    KZorObject* light = MakePortalAppearance();

    Access::CopyDaylightPortalPropertyValues(converter, *source, *light);

    const KZorProperty customEnvironment = light->FindProperty("custom_environment");
    ASSERT_EQ(customEnvironment.GetSrcObjectCount(), 1);
    EXPECT_EQ(customEnvironment.GetSrcObject(0), first);
    ASSERT_EQ(map.GetSrcObjectCount(), 2);
    EXPECT_EQ(map.GetSrcObject(0), notATexture);
    EXPECT_EQ(map.GetSrcObject(1), second);
}

// This light has none of the portal properties, so the copy must cope with missing targets. The
// sky map must remain connected to the source, since disconnecting it before finding a destination
// would lose it.
TEST_F(DaylightPortalValuesTest, SkyMapStaysWithoutACustomEnvironment) {
    KZorObject* source = MakeOrrinPortal();
    KZorTexture* sky = KZorTexture::Create(&manager, "Sky map");
    KZorProperty map = source->FindPropertyHierarchical("Orrin|TexSkyParams|map");
    map.ConnectSrcObject(sky);
    KZorObject* light = KZorObject::Create(&manager, "No environment");

    Access::CopyDaylightPortalPropertyValues(converter, *source, *light);

    ASSERT_EQ(map.GetSrcObjectCount(), 1);
    EXPECT_EQ(map.GetSrcObject(0), sky);
}

// The object name is kept apart from the row name because GoogleTest would not accept every object
// name, such as an empty one, as a test name.
struct CompassCase {
    const char* name;
    const char* objectName;
    bool isDaylightSystem;
};

void PrintTo(const CompassCase& row, std::ostream* os) {
    *os << row.name;
}

class DaylightSystemNameTest : public ::testing::TestWithParam<CompassCase> {};

TEST_P(DaylightSystemNameTest, NameContainsCompassInAnyCase) {
    KZorSdkManager manager;
    const KZorOrrinLightConverter converter(manager);
    KZorNode* node = KZorNode::Create(&manager, GetParam().objectName);
    EXPECT_EQ(Access::IsOrrinDaylightSystem(converter, *node), GetParam().isDaylightSystem);
}

// The matching rows place the word at the start, at the end, in the middle and in capitals.
// Compas, one letter short, guards against a match on a mere prefix.
INSTANTIATE_TEST_SUITE_P(Names, DaylightSystemNameTest,
                         ::testing::Values(CompassCase{"Compass01", "Compass01", true},
                                           CompassCase{"DaylightCompass", "DaylightCompass", true},
                                           CompassCase{"Upper", "COMPASS", true},
                                           CompassCase{"Inside", "my_compass_rose", true},
                                           CompassCase{"Compas", "Compas", false},
                                           CompassCase{"Empty", "", false}),
                         [](const ::testing::TestParamInfo<CompassCase>& info) {
                             return std::string(info.param.name);
                         });

/// Builds a compass assembly: system -> child (with the given attribute) -> two nodes, each
/// with a light unless told otherwise.
struct CompassAssembly {
    KZorNode* system = nullptr;
    KZorNode* child = nullptr;
    KZorNode* first = nullptr;
    KZorNode* second = nullptr;
};

// What the system's child node carries. With kNone no attribute is set at all, which the removal
// accepts just as it accepts a null; a mesh makes it leave the assembly alone.
enum class ChildAttribute { kNone, kNull, kMesh };

// The first light goes to the Sun node and the second to the Sky node, so a lightCount of 1 leaves
// Sky without an attribute. The extra children are added below the child, next to Sun and Sky;
// extra children of the system itself are up to the caller.
CompassAssembly MakeCompass(KZorSdkManager& manager, ChildAttribute attribute, int lightCount,
                            int extraChildren) {
    CompassAssembly assembly;
    assembly.system = KZorNode::Create(&manager, "Compass01");
    assembly.child = KZorNode::Create(&manager, "Compass child");
    assembly.system->AddChild(assembly.child);
    if (attribute == ChildAttribute::kNull)
        assembly.child->SetNodeAttribute(KZorNull::Create(&manager, "Null"));
    if (attribute == ChildAttribute::kMesh)
        assembly.child->SetNodeAttribute(KZorMesh::Create(&manager, "Mesh"));
    assembly.first = KZorNode::Create(&manager, "Sun");
    assembly.second = KZorNode::Create(&manager, "Sky");
    assembly.child->AddChild(assembly.first);
    assembly.child->AddChild(assembly.second);
    if (lightCount > 0) assembly.first->SetNodeAttribute(KZorLight::Create(&manager, "Sun light"));
    if (lightCount > 1) assembly.second->SetNodeAttribute(KZorLight::Create(&manager, "Sky light"));
    for (int i = 0; i < extraChildren; ++i)
        assembly.child->AddChild(KZorNode::Create(&manager, "Extra"));
    return assembly;
}

// The two extra counts act on different levels: extraGrandchildren adds nodes beside the two light
// nodes, extraChildrenOfSystem adds siblings of the single child. The expected shape has neither.
struct ShapeCase {
    const char* name;
    ChildAttribute attribute;
    int lightCount;
    int extraGrandchildren;
    int extraChildrenOfSystem;
    bool removed;
};

void PrintTo(const ShapeCase& row, std::ostream* os) {
    *os << row.name;
}

class DeleteDaylightSystemTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(DeleteDaylightSystemTest, RemovesOnlyTheExpectedShape) {
    const ShapeCase& c = GetParam();
    KZorSdkManager manager;
    const KZorOrrinLightConverter converter(manager);
    // The assembly hangs below a parent so that the test can see whether it was detached from the
    // scene tree, separately from whether its objects are gone from the manager.
    KZorNode* parent = KZorNode::Create(&manager, "Parent");
    CompassAssembly compass = MakeCompass(manager, c.attribute, c.lightCount, c.extraGrandchildren);
    parent->AddChild(compass.system);
    for (int i = 0; i < c.extraChildrenOfSystem; ++i)
        compass.system->AddChild(KZorNode::Create(&manager, "Extra"));
    // Taken after the last object has been created, so that any later difference comes from the
    // deletion alone.
    const int objectsBefore = manager.GetObjectCount();

    Access::DeleteDaylightSystem(converter, compass.system);

    if (c.removed) {
        EXPECT_EQ(parent->GetChildCount(false), 0);
        // The four are the system, its child and the two light nodes. The drop is the same for
        // ChildWithNull, which creates one object more, so attributes are not part of it.
        EXPECT_EQ(manager.GetObjectCount(), objectsBefore - 4);
    } else {
        // Stops the test here when the count is wrong, so that GetChild(0) is not asked for a
        // child that is not there.
        ASSERT_EQ(parent->GetChildCount(false), 1);
        EXPECT_EQ(parent->GetChild(0), compass.system);
        EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
    }
}

// Two shapes are removed, and each refused row departs from them in one respect: the child's
// attribute, a missing light, a third grandchild or a second child of the system. This keeps a
// user's own node with a similar name from being deleted along with its contents.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DeleteDaylightSystemTest,
    ::testing::Values(ShapeCase{"ChildWithoutAttribute", ChildAttribute::kNone, 2, 0, 0, true},
                      ShapeCase{"ChildWithNull", ChildAttribute::kNull, 2, 0, 0, true},
                      ShapeCase{"ChildWithMesh", ChildAttribute::kMesh, 2, 0, 0, false},
                      ShapeCase{"OneLightOnly", ChildAttribute::kNone, 1, 0, 0, false},
                      ShapeCase{"ThreeGrandchildren", ChildAttribute::kNone, 2, 1, 0, false},
                      ShapeCase{"TwoChildren", ChildAttribute::kNone, 2, 0, 1, false}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// The null call has no expectation of its own; returning without a crash is the whole check. The
// second object has a name that contains compass but is not a node, so the name alone must not be
// enough to delete it.
TEST(DeleteDaylightSystemNullTest, IgnoresNullAndObjectsThatAreNoNodes) {
    KZorSdkManager manager;
    const KZorOrrinLightConverter converter(manager);
    Access::DeleteDaylightSystem(converter, nullptr);
    KZorObject* compass = KZorObject::Create(&manager, "Compass");
    const int objectsBefore = manager.GetObjectCount();
    Access::DeleteDaylightSystem(converter, compass);
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
}

}  // namespace
}  // namespace vlrnasset_converters::testing
