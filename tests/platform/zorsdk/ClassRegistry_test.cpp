/*
 * Exercises how a KZorSdkManager looks up, registers and unregisters classes, and how the ids it
 * hands out decide what an object is. Parameterized tables cover the built-in hierarchy and
 * refused registrations, while fixtures register a node class whose callback records what it was
 * given. A registration yields an id, the id goes to CreateClass or CreateClassFrom, and the
 * manager runs the callback to build the object. Tests make their own managers, but the static
 * members of Widget are shared by the whole program, so their values carry over from one test to
 * the next.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

// A class registered by the tests, as a plug-in would register its own.
class Widget : public KZorObject {
public:
    // Holds a valid id only while a CustomClassTest runs. The other tests use the callback without
    // setting it, so a widget made there returns an invalid id from GetClassId, yet is still
    // expected to answer Is correctly through the class it was created with.
    static kZorClassId ClassId;
    // Compare this pointer, don't dereference it: it keeps its last value after the source object
    // and its manager are gone.
    static const KZorObject* sLastSource;
    // Grows for the whole run and is never reset, so a test has to compare it with a count taken
    // beforehand.
    static int sCreated;
    kZorClassId GetClassId() const override { return ClassId; }
    // Has the signature the registry expects of a creation callback. Being a member, it can reach
    // the protected constructor. The two unnamed strings are ignored.
    static KZorObject* SdkManagerCreate(KZorSdkManager* manager, const char* name,
                                        const KZorObject* source, const char*, const char*) {
        sLastSource = source;
        ++sCreated;
        auto* widget = new Widget(*manager, name);
        // The constructor only receives manager and name, so this second step is where the source
        // gets in. The copied property checked in ObjectsAreMadeThroughTheCallback depends on it,
        // since nothing else here passes the source on.
        widget->Construct(source);
        return widget;
    }

protected:
    Widget(KZorSdkManager& manager, const char* name) : KZorObject(manager, name) {}
};
kZorClassId Widget::ClassId;
const KZorObject* Widget::sLastSource = nullptr;
int Widget::sCreated = 0;

// Ids are held by pointer because the address of a static is known before it is initialized.
// Copying the ids into a namespace-scope table could read them too early if they are set up in
// another translation unit.
struct HierarchyRow {
    const char* name;
    const kZorClassId* classId;
    const kZorClassId* ancestor;
    bool expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const HierarchyRow& row, std::ostream* os) {
    *os << row.name;
}

// Is runs from derived to base only, so some pairs appear in both directions: mesh to geometry is
// true, geometry to mesh is false. Other rows pin down classes whose names suggest a relation that
// does not exist, such as KZorProceduralGeometry and KZorGeometry.
const HierarchyRow kHierarchy[] = {
    {"ObjectIsObject", &KZorObject::ClassId, &KZorObject::ClassId, true},
    {"SceneIsDocument", &KZorScene::ClassId, &KZorDocument::ClassId, true},
    {"SceneIsObject", &KZorScene::ClassId, &KZorObject::ClassId, true},
    {"LibraryIsDocument", &KZorLibrary::ClassId, &KZorDocument::ClassId, true},
    {"LibraryIsNotScene", &KZorLibrary::ClassId, &KZorScene::ClassId, false},
    {"DocumentIsNotScene", &KZorDocument::ClassId, &KZorScene::ClassId, false},
    {"DocumentInfoIsNotDocument", &KZorDocumentInfo::ClassId, &KZorDocument::ClassId, false},
    {"NodeIsNotNodeAttribute", &KZorNode::ClassId, &KZorNodeAttribute::ClassId, false},
    {"NullIsNodeAttribute", &KZorNull::ClassId, &KZorNodeAttribute::ClassId, true},
    {"LightIsNodeAttribute", &KZorLight::ClassId, &KZorNodeAttribute::ClassId, true},
    {"LightIsNotNull", &KZorLight::ClassId, &KZorNull::ClassId, false},
    {"MeshIsGeometry", &KZorMesh::ClassId, &KZorGeometry::ClassId, true},
    {"MeshIsLayerContainer", &KZorMesh::ClassId, &KZorLayerContainer::ClassId, true},
    {"MeshIsNodeAttribute", &KZorMesh::ClassId, &KZorNodeAttribute::ClassId, true},
    {"GeometryIsNotMesh", &KZorGeometry::ClassId, &KZorMesh::ClassId, false},
    {"PhongIsLambert", &KZorSurfacePhong::ClassId, &KZorSurfaceLambert::ClassId, true},
    {"PhongIsSurfaceMaterial", &KZorSurfacePhong::ClassId, &KZorSurfaceMaterial::ClassId, true},
    {"LambertIsNotPhong", &KZorSurfaceLambert::ClassId, &KZorSurfacePhong::ClassId, false},
    {"TextureIsNotMaterial", &KZorTexture::ClassId, &KZorSurfaceMaterial::ClassId, false},
    {"ToneMapperIsImageProcess", &KZorImageProcessSimpleToneMapper::ClassId,
     &KZorImageProcess::ClassId, true},
    {"ImageProcessIsNotToneMapper", &KZorImageProcess::ClassId,
     &KZorImageProcessSimpleToneMapper::ClassId, false},
    {"ExposureControlIsNotImageProcess", &KZorExposureControl::ClassId, &KZorImageProcess::ClassId,
     false},
    {"BindingTableIsBase", &KZorBindingTable::ClassId, &KZorBindingTableBase::ClassId, true},
    {"ImplementationIsNotBindingTable", &KZorImplementation::ClassId,
     &KZorBindingTableBase::ClassId, false},
    {"EnvironmentIsObject", &KZorEnvironment::ClassId, &KZorObject::ClassId, true},
    {"SwatchSceneIsNotScene", &KZorSwatchScene::ClassId, &KZorScene::ClassId, false},
    {"SceneEffectIsObject", &KZorSceneEffect::ClassId, &KZorObject::ClassId, true},
    {"ProceduralGeometryIsNotGeometry", &KZorProceduralGeometry::ClassId, &KZorGeometry::ClassId,
     false},
};

class ClassHierarchyTest : public ::testing::TestWithParam<HierarchyRow> {};

TEST_P(ClassHierarchyTest, IdsAndObjectsAnswerIsAlike) {
    const HierarchyRow& row = GetParam();
    EXPECT_EQ(row.classId->Is(*row.ancestor), row.expected);
    KZorSdkManager manager;
    KZorObject* object = manager.CreateClass(*row.classId, "object");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Is(*row.ancestor), row.expected);
    // Is alone would not notice an object of the wrong class: if a mesh id produced a plain
    // geometry, the MeshIsGeometry row would still pass. The exact id closes that gap.
    EXPECT_EQ(object->GetRuntimeClassId(), *row.classId);
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, ClassHierarchyTest, ::testing::ValuesIn(kHierarchy),
                         [](const ::testing::TestParamInfo<HierarchyRow>& info) {
                             // The row name becomes the end of the test name, as in
                             // BuiltIn/ClassHierarchyTest.IdsAndObjectsAnswerIsAlike/SceneIsDocument.
                             // Names must therefore be unique within the table and hold only
                             // letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(ClassRegistryTest, BuiltInClassesAreFoundByTheirNames) {
    KZorSdkManager manager;
    const kZorClassId* all[] = {
        &KZorObject::ClassId,          &KZorDocument::ClassId,
        &KZorScene::ClassId,           &KZorLibrary::ClassId,
        &KZorDocumentInfo::ClassId,    &KZorNode::ClassId,
        &KZorNodeAttribute::ClassId,   &KZorNull::ClassId,
        &KZorLight::ClassId,           &KZorLayerContainer::ClassId,
        &KZorGeometry::ClassId,        &KZorMesh::ClassId,
        &KZorSurfaceMaterial::ClassId, &KZorSurfaceLambert::ClassId,
        &KZorSurfacePhong::ClassId,    &KZorTexture::ClassId,
        &KZorEnvironment::ClassId,     &KZorProceduralGeometry::ClassId,
        &KZorSwatchScene::ClassId,     &KZorSceneEffect::ClassId,
        &KZorImageProcess::ClassId,    &KZorImageProcessSimpleToneMapper::ClassId,
        &KZorExposureControl::ClassId, &KZorBindingTableBase::ClassId,
        &KZorBindingTable::ClassId,    &KZorImplementation::ClassId};
    for (const kZorClassId* id : all) {
        SCOPED_TRACE(id->GetName());
        // Stops here because a failed lookup also gives an invalid id, and comparing two invalid
        // ids could hide the failure.
        ASSERT_TRUE(id->IsValid());
        EXPECT_EQ(manager.FindClass(id->GetName()), *id);
    }
    // Ties the list to the registry: it has 26 entries, so a 27th built-in class fails here until
    // it is added above.
    EXPECT_EQ(manager.GetClassCount(), static_cast<int>(sizeof(all) / sizeof(all[0])));
    EXPECT_STREQ(KZorImageProcessSimpleToneMapper::ClassId.GetName(),
                 "KZorImageProcessSimpleToneMapper");
    EXPECT_EQ(KZorMesh::ClassId.GetParent(), KZorGeometry::ClassId);
    // KZorObject is the root, so a walk up the parents ends at an invalid id.
    EXPECT_FALSE(KZorObject::ClassId.GetParent().IsValid());
}

TEST(ClassRegistryTest, UnknownNamesAndInvalidIdsGiveNothing) {
    KZorSdkManager manager;
    EXPECT_FALSE(manager.FindClass("KZorUnknown").IsValid());
    EXPECT_FALSE(manager.FindClass("kzornode").IsValid());  // exact names only
    EXPECT_FALSE(manager.FindClass(nullptr).IsValid());
    const kZorClassId invalid;
    // The name is an empty string and not null, so callers can print or compare it without a
    // check.
    EXPECT_STREQ(invalid.GetName(), "");
    EXPECT_FALSE(invalid.Is(KZorObject::ClassId));
    EXPECT_FALSE(KZorObject::ClassId.Is(invalid));
    EXPECT_EQ(manager.CreateClass(invalid, "x"), nullptr);
    KZorObject* container = KZorObject::Create(&manager, "container");
    EXPECT_EQ(manager.CreateClass(container, invalid, "x"), nullptr);
    EXPECT_EQ(manager.CreateClassFrom(invalid, "x", container), nullptr);
    // Only the container exists, so the three refused creations left no object behind in the
    // manager.
    EXPECT_EQ(manager.GetObjectCount(), 1);
    EXPECT_EQ(container->GetSrcObjectCount(), 0);
}

// Describes the arguments of one registration. The flags stand in for the parent id and callback,
// which the test picks when it runs.
struct RegisterRow {
    const char* name;
    const char* className;
    bool validParent;
    bool withCallback;
};

void PrintTo(const RegisterRow& row, std::ostream* os) {
    *os << row.name;
}

// Each row breaks a single condition and keeps the rest valid, so a refusal can only come from
// that condition.
const RegisterRow kBadRegistrations[] = {
    {"NullName", nullptr, true, true},         {"EmptyName", "", true, true},
    {"BuiltInName", "KZorNode", true, true},   {"InvalidParent", "KZorWidget", false, true},
    {"NoCallback", "KZorWidget", true, false},
};

class BadRegistrationTest : public ::testing::TestWithParam<RegisterRow> {};

TEST_P(BadRegistrationTest, RegistersNothing) {
    const RegisterRow& row = GetParam();
    KZorSdkManager manager;
    const int classes = manager.GetClassCount();
    const kZorClassId id = manager.Internal_RegisterZorClass(
        row.className, row.validParent ? KZorObject::ClassId : kZorClassId(),
        row.withCallback ? &Widget::SdkManagerCreate : nullptr);
    EXPECT_FALSE(id.IsValid());
    EXPECT_EQ(manager.GetClassCount(), classes);
    // Matters for the BuiltInName row: the refused registration must not have replaced the
    // built-in class.
    EXPECT_EQ(manager.FindClass("KZorNode"), KZorNode::ClassId);
}

INSTANTIATE_TEST_SUITE_P(Registry, BadRegistrationTest, ::testing::ValuesIn(kBadRegistrations),
                         [](const ::testing::TestParamInfo<RegisterRow>& info) {
                             return std::string(info.param.name);
                         });

class CustomClassTest : public ::testing::Test {
protected:
    void SetUp() override {
        Widget::ClassId = manager.Internal_RegisterZorClass("KZorWidget", KZorNode::ClassId,
                                                            &Widget::SdkManagerCreate);
        // A fatal failure in SetUp skips the test body, so the tests can use the id unchecked.
        ASSERT_TRUE(Widget::ClassId.IsValid());
    }
    // The static outlives the manager, so it is cleared to keep a stale id from reaching later
    // tests.
    void TearDown() override { Widget::ClassId = kZorClassId(); }
    KZorSdkManager manager;
};

TEST_F(CustomClassTest, ObjectsAreMadeThroughTheCallback) {
    EXPECT_EQ(manager.FindClass("KZorWidget"), Widget::ClassId);
    // New classes go to the end of the list: with 26 built-in ones, this has index 26 and the
    // count is 27.
    EXPECT_EQ(manager.GetClass(manager.GetClassCount() - 1), Widget::ClassId);
    EXPECT_STREQ(Widget::ClassId.GetName(), "KZorWidget");
    EXPECT_EQ(Widget::ClassId.GetParent(), KZorNode::ClassId);

    const int before = Widget::sCreated;
    KZorObject* widget = manager.CreateClass(Widget::ClassId, "w");
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(Widget::sCreated, before + 1);
    EXPECT_EQ(Widget::sLastSource, nullptr);
    EXPECT_TRUE(widget->Is(Widget::ClassId));
    EXPECT_TRUE(widget->Is(KZorNode::ClassId));
    EXPECT_FALSE(widget->Is(KZorNodeAttribute::ClassId));
    // Index 0 holds because the widget is the first object made in this manager.
    EXPECT_EQ(manager.GetObject(0), widget);

    // Added to this one object and not by the class, so the copy can only have it by taking it
    // from the source.
    KZorProperty::Create(widget, "size", DTDouble).Set(4.0);
    KZorObject* copy = manager.CreateClassFrom(Widget::ClassId, "copy", widget);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Widget::sLastSource, widget);
    EXPECT_DOUBLE_EQ(copy->FindProperty("size").Get<double>(), 4.0);
}

TEST_F(CustomClassTest, UnregisteringStopsCreationButObjectsKeepTheirClass) {
    KZorObject* widget = manager.CreateClass(Widget::ClassId, "w");
    ASSERT_NE(widget, nullptr);
    const kZorClassId id = Widget::ClassId;
    const int classes = manager.GetClassCount();

    EXPECT_TRUE(manager.Internal_UnregisterZorClass(id));
    EXPECT_EQ(manager.GetClassCount(), classes - 1);
    EXPECT_FALSE(manager.FindClass("KZorWidget").IsValid());
    EXPECT_EQ(manager.CreateClass(id, "late"), nullptr);
    // Cloning needs a new object of the same class, so it fails like CreateClass once the class is
    // unregistered.
    EXPECT_EQ(widget->Clone(), nullptr);
    EXPECT_TRUE(widget->Is(id));
    EXPECT_TRUE(widget->Is(KZorNode::ClassId));
    EXPECT_STREQ(id.GetName(), "KZorWidget");
    // The first call already removed the class, so a repeat reports false.
    EXPECT_FALSE(manager.Internal_UnregisterZorClass(id));

    // The name is free again.
    const kZorClassId again = manager.Internal_RegisterZorClass("KZorWidget", KZorObject::ClassId,
                                                                &Widget::SdkManagerCreate);
    EXPECT_TRUE(again.IsValid());
    // The parent is now KZorObject instead of KZorNode, so the old info does not fit and the id
    // differs.
    EXPECT_NE(again, id);
}

// A host that registers a class on manager after manager (a batch makes one per input) reuses
// the class info of an unregistered class of the same name, parent and callback, so the infos
// stay bounded; a class that differs in any of them gets an info of its own.
TEST(ClassReuseTest, ARegistrationLikeAnUnregisteredOneTakesItsInfo) {
    // Declared outside the loop because it is compared with ids from managers that no longer exist
    // by then.
    kZorClassId first;
    for (int round = 0; round < 3; ++round) {
        KZorSdkManager manager;
        const kZorClassId id = manager.Internal_RegisterZorClass("KZorReused", KZorNode::ClassId,
                                                                 &Widget::SdkManagerCreate);
        ASSERT_TRUE(id.IsValid());
        if (round == 0) first = id;
        EXPECT_EQ(id, first) << "round " << round;
        KZorObject* object = manager.CreateClass(id, "made");
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->Is(KZorNode::ClassId));
        // Frees the info for the next round, even though an object of the class is still alive.
        EXPECT_TRUE(manager.Internal_UnregisterZorClass(id));
    }
    KZorSdkManager manager;
    const kZorClassId otherParent = manager.Internal_RegisterZorClass(
        "KZorReused", KZorObject::ClassId, &Widget::SdkManagerCreate);
    EXPECT_NE(otherParent, first);
    KZorSdkManager another;
    // The name, parent and callback match the first registration; the extra string alone is enough
    // to call for a separate info.
    const kZorClassId withFileType = another.Internal_RegisterZorClass(
        "KZorReused", KZorNode::ClassId, &Widget::SdkManagerCreate, "type");
    EXPECT_NE(withFileType, first);
    // The reused info serves one manager at a time: while it is registered, another manager
    // that registers the same class gets an info of its own.
    KZorSdkManager holder;
    const kZorClassId held = holder.Internal_RegisterZorClass("KZorReused", KZorNode::ClassId,
                                                              &Widget::SdkManagerCreate);
    // The last round unregistered the class, so its info is free and the holder gets it.
    EXPECT_EQ(held, first);
    KZorSdkManager second;
    const kZorClassId own = second.Internal_RegisterZorClass("KZorReused", KZorNode::ClassId,
                                                             &Widget::SdkManagerCreate);
    EXPECT_NE(own, first);
    // The holder has a class of the same name, parent and callback, yet refuses: creation goes by
    // the id, not by what it describes.
    EXPECT_EQ(holder.CreateClass(own, "foreign"), nullptr);
}

TEST_F(CustomClassTest, UnregisteringBuiltInInvalidOrForeignIdsDoesNothing) {
    const int classes = manager.GetClassCount();
    EXPECT_FALSE(manager.Internal_UnregisterZorClass(KZorNode::ClassId));
    EXPECT_FALSE(manager.Internal_UnregisterZorClass(kZorClassId()));
    KZorSdkManager other;
    // The id is valid and still registered, but with the fixture's manager, so another manager can
    // neither remove it nor create from it.
    EXPECT_FALSE(other.Internal_UnregisterZorClass(Widget::ClassId));
    EXPECT_EQ(other.CreateClass(Widget::ClassId, "foreign"), nullptr);
    EXPECT_FALSE(other.FindClass("KZorWidget").IsValid());
    EXPECT_EQ(manager.GetClassCount(), classes);
    EXPECT_EQ(manager.FindClass("KZorWidget"), Widget::ClassId);
    EXPECT_EQ(manager.FindClass("KZorNode"), KZorNode::ClassId);
}

TEST_F(CustomClassTest, TheSameNameCanBeRegisteredOnlyOncePerManager) {
    // The different parent makes no difference; the name alone causes the refusal.
    EXPECT_FALSE(
        manager
            .Internal_RegisterZorClass("KZorWidget", KZorObject::ClassId, &Widget::SdkManagerCreate)
            .IsValid());
    // Names are kept per manager, so this one accepts the name while the fixture's manager still
    // has it.
    KZorSdkManager other;
    EXPECT_TRUE(
        other
            .Internal_RegisterZorClass("KZorWidget", KZorObject::ClassId, &Widget::SdkManagerCreate)
            .IsValid());
}

TEST(ClassRegistryTest, CreateHelpersConnectToTheContainer) {
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "scene");
    KZorTexture* texture = KZorTexture::Create(scene, "tex");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(scene->IsConnectedSrcObject(texture));
    EXPECT_EQ(texture->GetDocument(), scene);
    // The casts choose between the container and manager overloads, as a bare nullptr would fit
    // both.
    EXPECT_EQ(KZorTexture::Create(static_cast<KZorObject*>(nullptr), "none"), nullptr);
    EXPECT_EQ(KZorTexture::Create(static_cast<KZorSdkManager*>(nullptr), "none"), nullptr);
    KZorObject* viaManager = manager.CreateClass(scene, KZorLight::ClassId, "light");
    // The index counts only objects of the given class, so the light is at 0 although the texture
    // was connected first.
    EXPECT_EQ(scene->GetSrcObject(KZorLight::ClassId, 0), viaManager);
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
