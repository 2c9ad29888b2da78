/*
 * These tests create objects through a manager, then check names, one-way references, cloning,
 * copying and the properties that built-in classes start with. For the tree tests, MakeTree builds
 * a property tree whose creation order differs from its depth-first order, and Describe turns each
 * property into one line of text. DepthFirst and CreationOrder list those lines, so two trees can
 * be compared as plain lists. Path look-ups are then checked on clones, and on clones of clones,
 * both by exact spelling and regardless of case.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

// A null name reads back as the empty string rather than as null, both at creation and after a
// rename.
TEST(ObjectTest, NamesAndIds) {
    KZorSdkManager manager;
    KZorObject* a = KZorObject::Create(&manager, "a");
    KZorObject* b = KZorObject::Create(&manager, nullptr);
    EXPECT_STREQ(a->GetName(), "a");
    EXPECT_STREQ(b->GetName(), "");
    a->SetName("renamed");
    EXPECT_STREQ(a->GetName(), "renamed");
    a->SetName(nullptr);
    EXPECT_STREQ(a->GetName(), "");
    EXPECT_NE(a->GetUniqueID(), b->GetUniqueID());
    EXPECT_EQ(a->GetZorSdkManager(), &manager);
    EXPECT_EQ(a->GetDocument(), nullptr);
}

TEST(ObjectTest, ReferencesAreOneWayAndCounted) {
    KZorSdkManager manager;
    KZorObject* target = KZorObject::Create(&manager, "target");
    KZorObject* a = KZorObject::Create(&manager, "a");
    KZorObject* b = KZorObject::Create(&manager, "b");
    EXPECT_TRUE(a->SetReferenceTo(target));
    EXPECT_TRUE(b->SetReferenceTo(target));
    // An object can't refer to itself: the call returns false and, as the next check shows, leaves
    // the earlier reference to target in place.
    EXPECT_FALSE(a->SetReferenceTo(a));
    EXPECT_EQ(a->GetReferenceTo(), target);
    EXPECT_EQ(target->GetReferencedByCount(), 2);
    // Referrers are listed in the order they were made, so a is at 0 and b at 1. An index past the
    // end gives null.
    EXPECT_EQ(target->GetReferencedBy(1), b);
    EXPECT_EQ(target->GetReferencedBy(2), nullptr);
    EXPECT_EQ(target->GetReferenceTo(), nullptr);
    // An object holds one reference at a time, so pointing a at b also takes a off target's list.
    // The list closes up: b moves from index 1 to index 0.
    EXPECT_TRUE(a->SetReferenceTo(b));
    EXPECT_EQ(target->GetReferencedByCount(), 1);
    EXPECT_EQ(target->GetReferencedBy(0), b);
    EXPECT_TRUE(a->SetReferenceTo(nullptr));
    EXPECT_EQ(b->GetReferencedByCount(), 0);
    EXPECT_EQ(target->GetSrcObjectCount() + target->GetDstObjectCount(), 0);  // not a connection
}

// A material with a value, a flag and a connection, cloned and copied.
class CloneTest : public ::testing::Test {
protected:
    // Runs before each test on a fresh fixture. The connection on Diffuse is there to show what a
    // clone leaves behind, and "child" sits under "extra" so that nested properties have to be
    // carried over as well.
    void SetUp() override {
        scene = KZorScene::Create(&manager, "scene");
        original = KZorSurfacePhong::Create(scene, "phong");
        original->FindProperty("Diffuse").Set(zorDouble3(0.1, 0.2, 0.3));
        KZorProperty extra = KZorProperty::Create(original, "extra", DTString, "Extra");
        extra.Set(KString("text"));
        extra.ModifyFlag(eZorPropertyUser, true);
        extra.SetTesselPropFlags(0x4);
        KZorProperty::Create(extra, "child", DTInteger).Set(5);
        original->FindProperty("Diffuse").ConnectSrcObject(
            KZorTexture::Create(&manager, "texture"));
    }
    KZorSdkManager manager;
    KZorScene* scene = nullptr;
    KZorSurfacePhong* original = nullptr;
};

TEST_F(CloneTest, CloneIsANewManagedObjectOfTheSameClass) {
    // Counted after SetUp but before the container is made, so the expected growth of 2 is the
    // container plus the clone.
    const int objects = manager.GetObjectCount();
    KZorObject* container = KZorObject::Create(&manager, "container");
    KZorObject* clone = original->Clone(container);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(manager.GetObjectCount(), objects + 2);
    EXPECT_EQ(clone->GetRuntimeClassId(), KZorSurfacePhong::ClassId);
    EXPECT_STREQ(clone->GetName(), "phong");
    EXPECT_EQ(clone->FindProperty("Diffuse").Get<zorDouble3>(), zorDouble3(0.1, 0.2, 0.3));
    KZorProperty extra = clone->FindProperty("extra");
    EXPECT_EQ(extra.Get<KString>(), "text");
    EXPECT_EQ(extra.GetLabel(), "Extra");
    EXPECT_TRUE(extra.GetFlag(eZorPropertyUser));
    EXPECT_EQ(extra.GetTesselPropFlags(), 0x4u);
    EXPECT_EQ(clone->FindPropertyHierarchical("extra|child").Get<int>(), 5);
    // Equal counts show that the properties the class makes for itself were matched by name and
    // not added a second time by the cloning.
    EXPECT_EQ(clone->GetPropertyCount(), original->GetPropertyCount());
    // Connections are not copied; the container is the clone's only connection.
    EXPECT_EQ(clone->FindProperty("Diffuse").GetSrcObjectCount(), 0);
    EXPECT_EQ(clone->GetDstObjectCount(), 1);
    EXPECT_EQ(clone->GetDstObject(0), container);
    // The original was created in a scene, but the clone doesn't take over that membership.
    EXPECT_EQ(clone->GetDocument(), nullptr);
    // The clone's values are its own.
    clone->FindProperty("Diffuse").Set(zorDouble3(1, 1, 1));
    // Read from the original after the clone's Diffuse became (1, 1, 1): storage shared between
    // the two would show the new value here.
    EXPECT_EQ(original->FindProperty("Diffuse").Get<zorDouble3>(), zorDouble3(0.1, 0.2, 0.3));

    // Without a container there is nothing to connect to, so this clone starts with no destination
    // objects at all.
    KZorObject* loose = original->Clone();
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetDstObjectCount(), 0);
}

// Gives the tests a way to copy-construct a material directly. It declares no class id of its own,
// so a copy still reports the id of KZorSurfacePhong.
class CopyablePhong : public KZorSurfacePhong {
public:
    explicit CopyablePhong(const KZorSurfacePhong& other) : KZorSurfacePhong(other) {}
};

TEST_F(CloneTest, CopyIsDetachedFromTheManager) {
    const int objects = manager.GetObjectCount();
    CopyablePhong copy(*original);
    // Unlike Clone, copy construction leaves the manager's object count as it was, although the
    // copy has its own unique id and its own properties.
    EXPECT_EQ(manager.GetObjectCount(), objects);
    EXPECT_EQ(copy.GetClassId(), KZorSurfacePhong::ClassId);
    EXPECT_TRUE(copy.Is(KZorSurfaceLambert::ClassId));
    EXPECT_STREQ(copy.GetName(), "phong");
    EXPECT_EQ(copy.FindProperty("extra").Get<KString>(), "text");
    EXPECT_EQ(copy.FindPropertyHierarchical("extra|child").Get<int>(), 5);
    EXPECT_EQ(copy.GetDocument(), nullptr);
    EXPECT_EQ(copy.FindProperty("Diffuse").GetSrcObjectCount(), 0);
    EXPECT_NE(copy.GetUniqueID(), original->GetUniqueID());
    // A clone of a copy is made through the manager like any other.
    KZorObject* clone = copy.Clone();
    ASSERT_NE(clone, nullptr);
    // Only the clone adds to the count. The copy it was made from was never included, hence 1 and
    // not 2.
    EXPECT_EQ(manager.GetObjectCount(), objects + 1);
    EXPECT_EQ(clone->FindProperty("extra").Get<KString>(), "text");
}

// One line per property: its path, label, data type, value, flags and array items.
std::string Describe(const KZorProperty& property) {
    std::string line = property.GetHierarchicalName().Buffer();
    line += " '" + std::string(property.GetLabel().Buffer()) + "' ";
    line += property.GetPropertyDataType().GetName();
    line += " flags " + std::to_string(property.GetFlags()) + "/" +
            std::to_string(property.GetTesselPropFlags());
    // Values are written out only for integers and strings, which are the types MakeTree gives
    // values to. Other types are compared by path, label, type name and flags.
    if (property.GetPropertyDataType().Is(DTInteger))
        line += " = " + std::to_string(property.Get<int>());
    if (property.GetPropertyDataType().Is(DTString))
        line += " = " + std::string(property.Get<KString>().Buffer());
    // Items are read as integers, so an array property must hold integers. The "Items" property of
    // MakeTree ends in " [10] [11] [12]".
    for (int i = 0; i < property.GetArraySize(); ++i)
        line += " [" + std::to_string(property.GetArrayItem(i).Get<int>()) + "]";
    return line;
}

// The tree depth first, children in order: the order a copy makes its properties in.
std::vector<std::string> DepthFirst(const KZorObject& object) {
    std::vector<std::string> lines;
    // Each entry pairs a property with the index of its next child to visit. The root is only the
    // starting point and gets no line of its own.
    std::vector<std::pair<KZorProperty, int>> stack{{object.GetRootProperty(), 0}};
    while (!stack.empty()) {
        // These are references into the top of the stack, and both pop_back and emplace_back can
        // invalidate them. That is why the child is copied out and next is advanced before the
        // push, and why neither name is used afterwards in the same round.
        auto& [parent, next] = stack.back();
        if (next == parent.GetChildCount()) {
            stack.pop_back();
            continue;
        }
        KZorProperty child = parent.GetChild(next++);
        lines.push_back(Describe(child));
        stack.emplace_back(child, 0);
    }
    return lines;
}

// Follows the object's own first/next chain until it yields an invalid property. On a tree from
// MakeTree this differs from DepthFirst: "Plain" was made before "Group|Inner", yet depth first it
// comes after everything under "Group".
std::vector<std::string> CreationOrder(const KZorObject& object) {
    std::vector<std::string> lines;
    for (KZorProperty p = object.GetFirstProperty(); p.IsValid(); p = object.GetNextProperty(p))
        lines.push_back(Describe(p));
    return lines;
}

// A tree made out of depth-first order (children added after later siblings), with labels,
// flags, values, array items, a name holding "|" and enough properties for a path index.
void MakeTree(KZorObject* object) {
    KZorProperty group = KZorProperty::Create(object, "Group", DTCompound, "A group");
    KZorProperty::Create(object, "Plain", DTInteger).Set(1);
    // A single top-level property whose path reads like a child "Name" under a parent "Other". No
    // such parent exists, so a look-up that merely splits paths at "|" would miss it.
    KZorProperty::Create(object, "Other|Name", DTString).Set(KString("piped"));
    KZorProperty inner = KZorProperty::Create(group, "Inner", DTCompound);
    KZorProperty::Create(group, "Level", DTInteger, "Level label").Set(2);
    KZorProperty deep = KZorProperty::Create(inner, "Deep", DTInteger);
    deep.Set(3);
    deep.ModifyFlag(eZorPropertyUser, true);
    deep.SetTesselPropFlags(0x8);
    KZorProperty items = KZorProperty::Create(object, "Items", DTInteger);
    items.SetArraySize(3, false);
    for (int i = 0; i < 3; ++i) items.GetArrayItem(i).Set(10 + i);
    const KZorProperty root = object->GetRootProperty();
    // Even numbers go to the root and odd ones under "Group", so "Group" keeps gaining children
    // after its later siblings exist. With the seven properties above, that makes 19 named ones.
    for (int i = 0; i < 12; ++i)
        KZorProperty::Create(i % 2 ? group : root, ("p" + std::to_string(i)).c_str(), DTInteger)
            .Set(100 + i);
}

TEST(ObjectCopyTest, ACloneHasTheTreeInDepthFirstOrderAndFindsEveryPath) {
    struct Row {
        const char* name;
        const kZorClassId* classId;  // a class that makes no properties, or one that does
    };
    const Row rows[] = {{"empty class", &KZorObject::ClassId},
                        {"class with properties", &KZorSurfacePhong::ClassId}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KZorSdkManager manager;
        KZorObject* original = manager.CreateClass(*row.classId, "original");
        // Taken before MakeTree runs, so it counts just the properties the class made itself: 0
        // tells the empty class from the other.
        const int own = original->GetPropertyCount();
        MakeTree(original);
        KZorObject* clone = original->Clone();
        ASSERT_NE(clone, nullptr);
        std::vector<std::string> expected = DepthFirst(*original);
        std::vector<std::string> made = CreationOrder(*clone);
        // A class's own properties come first in both; the copies follow depth first.
        EXPECT_EQ(DepthFirst(*clone), expected);
        ASSERT_EQ(made.size(), expected.size());
        // The full creation order is compared only when every property came from the copying. For
        // a class with properties of its own, the tree comparison and the size check above have to
        // do.
        if (own == 0) {
            EXPECT_EQ(made, expected);
        }
        for (KZorProperty p = original->GetFirstProperty(); p.IsValid();
             p = original->GetNextProperty(p)) {
            const KString path = p.GetHierarchicalName();
            KZorProperty found = clone->FindPropertyHierarchical(path.Buffer());
            ASSERT_TRUE(found.IsValid()) << path.Buffer();
            EXPECT_EQ(Describe(found), Describe(p));
            std::string upper = path.Buffer();
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Comparing the data pointers proves that both spellings reach the same record, which
            // equal descriptions alone would not.
            EXPECT_EQ(clone->FindPropertyHierarchical(upper.c_str(), false).GetData(),
                      found.GetData());
            bool wasFound = false;
            // Asks for a property that already exists, with the duplicate check on. The existing
            // record must come back even where its type isn't DTInteger, as with "Group". The
            // count compared after the loop shows that nothing was added.
            KZorProperty again = KZorProperty::Create(found.GetParent(), found.GetName().Buffer(),
                                                      DTInteger, nullptr, true, &wasFound);
            EXPECT_TRUE(wasFound) << path.Buffer();
            EXPECT_EQ(again.GetData(), found.GetData());
        }
        EXPECT_EQ(clone->GetPropertyCount(), original->GetPropertyCount());
    }
}

// Every path of the object found in another, exactly and regardless of case, as the property
// that describes the same.
void ExpectEveryPathFound(const KZorObject& original, const KZorObject& copy) {
    for (KZorProperty p = original.GetFirstProperty(); p.IsValid();
         p = original.GetNextProperty(p)) {
        const KString path = p.GetHierarchicalName();
        const KZorProperty found = copy.FindPropertyHierarchical(path.Buffer());
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller
        // carries on with its next check.
        ASSERT_TRUE(found.IsValid()) << path.Buffer();
        EXPECT_EQ(Describe(found), Describe(p));
        std::string upper = path.Buffer();
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(copy.FindPropertyHierarchical(upper.c_str(), false).GetData(), found.GetData())
            << path.Buffer();
    }
    // The loop walks the original alone and would not notice extra properties in the copy; the
    // count does.
    EXPECT_EQ(copy.GetPropertyCount(), original.GetPropertyCount());
}

// A clone of a clone has its source's tree in the same order and may take its source's path
// index as it is; each clone along a chain must still find every path as the first one did,
// whatever the size (no index, one that never grew, one that grew) and the order of the tree.
TEST(ObjectCopyTest, EveryCloneOfAChainFindsEveryPath) {
    struct Row {
        const char* name;
        int flat;         // top-level integers made one by one
        bool outOfOrder;  // the tree of MakeTree first (children added after later siblings)
    };
    // The sizes follow the index's limit of three quarters full. With 32 slots, 24 entries fit (24
    // * 4 = 32 * 3) and the 25th forces 64 slots. Those hold 48, so 60 entries grow it again. The
    // last row reaches 59 named properties, the 19 of MakeTree plus 40.
    const Row rows[] = {{"without an index", 5, false},      {"just indexed", 9, false},
                        {"index full", 24, false},           {"index grown", 25, false},
                        {"index grown twice", 60, false},    {"out of order", 0, true},
                        {"out of order and grown", 40, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KZorSdkManager manager;
        KZorObject* original = KZorObject::Create(&manager, "original");
        if (row.outOfOrder) MakeTree(original);
        for (int i = 0; i < row.flat; ++i)
            KZorProperty::Create(original, ("flat" + std::to_string(i)).c_str(), DTInteger).Set(i);
        const KZorObject* source = original;
        for (int generation = 1; generation <= 3; ++generation) {
            SCOPED_TRACE(generation);
            KZorObject* clone = source->Clone();
            ASSERT_NE(clone, nullptr);
            // Compared with the first object and not with the direct source, so a small change in
            // one generation can't be passed on unnoticed.
            EXPECT_EQ(DepthFirst(*clone), DepthFirst(*original));
            ExpectEveryPathFound(*original, *clone);
            // A property added to a clone of it is found there, and not in the one it copies.
            KZorObject* extended = clone->Clone();
            ASSERT_NE(extended, nullptr);
            // If the clone and its own clone shared one index, this insertion would show up in
            // both. The checks below look for it in the new object, then make sure the older one
            // neither finds it nor lost any path.
            KZorProperty::Create(extended, "added", DTInteger).Set(-1);
            EXPECT_TRUE(extended->FindPropertyHierarchical("added").IsValid());
            EXPECT_FALSE(clone->FindPropertyHierarchical("added").IsValid());
            ExpectEveryPathFound(*original, *clone);
            // The next round clones this clone, which makes a chain three deep rather than three
            // clones of one object.
            source = clone;
        }
    }
}

struct ClassPropertyRow {
    const char* name;
    // Held by address because the table is a namespace-scope constant: an id copied into it could
    // be read before the id itself was initialised, while its address is valid at any time.
    const kZorClassId* classId;
    const char* property;
    const KZorDataType* type;
    double x;  // expected value (first component for vectors)
};

// GoogleTest finds this by argument-dependent look-up and uses it to print a parameter. Without
// it, a failure would show the row's raw bytes.
void PrintTo(const ClassPropertyRow& row, std::ostream* os) {
    *os << row.name;
}

// Expected values straight after creation, before anything is set. "Diffuse" is listed for both
// Lambert and Phong, since the second must carry it with the same default.
const ClassPropertyRow kClassProperties[] = {
    {"LambertDiffuse", &KZorSurfaceLambert::ClassId, "Diffuse", &DTDouble3, 0.8},
    {"PhongDiffuse", &KZorSurfacePhong::ClassId, "Diffuse", &DTDouble3, 0.8},
    {"PhongSpecular", &KZorSurfacePhong::ClassId, "Specular", &DTDouble3, 0.2},
    {"PhongShininess", &KZorSurfacePhong::ClassId, "Shininess", &DTDouble, 20.0},
    {"ToneMapperExposureValue", &KZorImageProcessSimpleToneMapper::ClassId, "ExposureValue",
     &DTDouble, 0.0},
    {"ToneMapperHighlights", &KZorImageProcessSimpleToneMapper::ClassId, "Highlights", &DTDouble,
     0.25},
    {"ToneMapperMidtones", &KZorImageProcessSimpleToneMapper::ClassId, "Midtones", &DTDouble, 1.0},
    {"ToneMapperShadows", &KZorImageProcessSimpleToneMapper::ClassId, "Shadows", &DTDouble, 0.2},
    {"ToneMapperWhitePoint", &KZorImageProcessSimpleToneMapper::ClassId, "WhitePoint", &DTDouble,
     6500.0},
    {"ToneMapperSaturation", &KZorImageProcessSimpleToneMapper::ClassId, "Saturation", &DTDouble,
     1.0},
};

class ClassPropertyTest : public ::testing::TestWithParam<ClassPropertyRow> {};

TEST_P(ClassPropertyTest, BuiltInClassesCarryTheirProperties) {
    const ClassPropertyRow& row = GetParam();
    KZorSdkManager manager;
    KZorObject* object = manager.CreateClass(*row.classId, "object");
    ASSERT_NE(object, nullptr);
    KZorProperty property = object->FindProperty(row.property);
    ASSERT_TRUE(property.IsValid());
    EXPECT_EQ(property.GetPropertyDataType(), *row.type);
    // The row stores one number, and a vector must hold it in all three components: 0.8 stands for
    // (0.8, 0.8, 0.8).
    if (*row.type == DTDouble3) {
        EXPECT_EQ(property.Get<zorDouble3>(), zorDouble3(row.x, row.x, row.x));
    } else {
        EXPECT_DOUBLE_EQ(property.Get<double>(), row.x);
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, ClassPropertyTest, ::testing::ValuesIn(kClassProperties),
                         [](const ::testing::TestParamInfo<ClassPropertyRow>& info) {
                             // The row's name becomes part of the test's name, so it must be
                             // unique and made of letters, digits or underscores. The names in the
                             // table therefore have no spaces, unlike those used with
                             // SCOPED_TRACE.
                             return std::string(info.param.name);
                         });

// The counterpart of the table above: creating an object of these classes must add no properties
// at all.
TEST(ObjectTest, PlainClassesCarryNoProperties) {
    KZorSdkManager manager;
    EXPECT_EQ(KZorSurfaceMaterial::Create(&manager, "m")->GetPropertyCount(), 0);
    EXPECT_EQ(KZorImageProcess::Create(&manager, "p")->GetPropertyCount(), 0);
    EXPECT_EQ(KZorExposureControl::Create(&manager, "e")->GetPropertyCount(), 0);
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
