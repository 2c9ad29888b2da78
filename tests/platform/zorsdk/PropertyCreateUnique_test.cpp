// Creating a property that the caller knows to be new (no look-up of its name) makes the tree
// that Create makes: the same names, labels, data types, default values and order, and every
// property is found by its path afterwards, also past the size at which an object indexes
// its paths; one made with its value holds what Set would have given it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

struct Made {
    int parent;  // index of the parent in the table, -1 for the object's root
    const char* name;
    const KZorDataType* type;
    const char* label;
};

// More properties than an object searches without its path index, nested three deep.
const Made kTree[] = {
    {-1, "Diffuse", &DTDouble3, ""},
    {-1, "Orrin", &DTCompound, "Orrin settings"},
    {1, "exposure", &DTDouble, "Exposure"},
    {1, "group", &DTCompound, ""},
    {3, "mode", &DTInteger, ""},
    {3, "file", &DTString, "File"},
    {-1, "scale", &DTDistance, ""},
    {-1, "bump_map", &DTReference, ""},
    {-1, "list[1]", &DTBool, ""},
    {1, "Exposure", &DTFloat, ""},
    {3, "unit", &DTDistance, "Unit"},
    {-1, "exposure", &DTColor4, ""},
};

std::string Describe(const KZorProperty& property) {
    std::string text = std::string(property.GetHierarchicalName().Buffer()) + "/" +
                       property.GetLabel().Buffer() + "/" +
                       property.GetPropertyDataType().GetName() + "/" +
                       std::to_string(property.GetChildCount());
    KString asText;
    if (property.Get(&asText, eZorString)) text += "=" + std::string(asText.Buffer());
    return text;
}

std::vector<std::string> DescribeAll(const KZorObject& object) {
    std::vector<std::string> all;
    for (KZorProperty p = object.GetFirstProperty(); p.IsValid(); p = object.GetNextProperty(p))
        all.push_back(Describe(p));
    return all;
}

TEST(CreateUniqueTest, MakesTheTreeCreateMakes) {
    KZorSdkManager manager;
    KZorObject* byCreate = KZorObject::Create(&manager, "a");
    KZorObject* byUnique = KZorObject::Create(&manager, "b");
    std::vector<KZorProperty> created, unique;
    for (const Made& made : kTree) {
        const KZorProperty parent = made.parent < 0
                                        ? byCreate->GetRootProperty()
                                        : created[static_cast<std::size_t>(made.parent)];
        created.push_back(made.parent < 0
                              ? KZorProperty::Create(byCreate, made.name, *made.type, made.label)
                              : KZorProperty::Create(parent, made.name, *made.type, made.label));
        const KZorProperty uniqueParent = made.parent < 0
                                              ? byUnique->GetRootProperty()
                                              : unique[static_cast<std::size_t>(made.parent)];
        unique.push_back(KZorProperty::Internal_CreateUnique(
            uniqueParent, made.name, std::strlen(made.name), *made.type, made.label));
        ASSERT_TRUE(unique.back().IsValid()) << made.name;
    }
    EXPECT_EQ(DescribeAll(*byUnique), DescribeAll(*byCreate));
    for (std::size_t i = 0; i < unique.size(); ++i) {
        const KString path = unique[i].GetHierarchicalName();
        EXPECT_EQ(byUnique->FindPropertyHierarchical(path.Buffer()), unique[i]) << path.Buffer();
        EXPECT_EQ(unique[i].GetParent(), kTree[i].parent < 0
                                             ? byUnique->GetRootProperty()
                                             : unique[static_cast<std::size_t>(kTree[i].parent)]);
        // Create finds what was made without a look-up.
        bool found = false;
        const KZorProperty again =
            kTree[i].parent < 0
                ? KZorProperty::Create(byUnique, kTree[i].name, *kTree[i].type, "", true, &found)
                : KZorProperty::Create(unique[static_cast<std::size_t>(kTree[i].parent)],
                                       kTree[i].name, *kTree[i].type, "", true, &found);
        EXPECT_TRUE(found) << path.Buffer();
        EXPECT_EQ(again, unique[i]) << path.Buffer();
    }
}

TEST(CreateUniqueTest, TakesTheNameByItsLength) {
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "o");
    const char text[] = "colour_map";
    const KZorProperty made =
        KZorProperty::Internal_CreateUnique(object->GetRootProperty(), text, 6, DTDouble, "");
    EXPECT_STREQ(made.GetName().Buffer(), "colour");
    EXPECT_EQ(object->FindPropertyHierarchical("colour"), made);
}

// Made with a value: a value of the data type's own code is what the property starts with, as
// Create followed by Set gives; any other (another code, none) leaves the default for the caller
// to set, as Create alone gives.
TEST(CreateUniqueTest, StartsWithAValueOfItsOwnTypeCodeOnly) {
    const double number = 2.5;
    const int whole = 3;
    const KString text("maps/Diffuse 0.png");
    const zorDouble4 colour(0.25, 0.5, 0.75, 1.0);
    const struct {
        const char* name;
        const KZorDataType* type;
        const void* value;
        EZorType code;
        bool taken;
    } kCases[] = {
        {"double", &DTDouble, &number, eZorDouble, true},
        {"string", &DTString, &text, eZorString, true},
        {"colour", &DTColor4, &colour, eZorDouble4, true},
        {"int_to_double", &DTDouble, &whole, eZorInt, false},
        {"int_to_enum", &DTEnum, &whole, eZorInt, false},
        {"none", &DTDouble, nullptr, eZorDouble, false},
        {"reference", &DTReference, nullptr, eZorUndefined, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        KZorSdkManager manager;
        KZorObject* byCreate = KZorObject::Create(&manager, "a");
        KZorObject* byUnique = KZorObject::Create(&manager, "b");
        KZorProperty expected = KZorProperty::Create(byCreate, c.name, *c.type, "Label");
        if (c.taken) {
            ASSERT_TRUE(expected.Set(c.value, c.code, true));
        }
        bool taken = !c.taken;
        const KZorProperty made = KZorProperty::Internal_CreateUnique(
            byUnique->GetRootProperty(), c.name, std::strlen(c.name), *c.type, "Label", c.value,
            c.code, taken);
        ASSERT_TRUE(made.IsValid());
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(DescribeAll(*byUnique), DescribeAll(*byCreate));
        // A reference holds no value to compare.
        if (c.type != &DTReference) {
            EXPECT_TRUE(made.CompareValue(expected));
        }
    }
}

TEST(CreateUniqueTest, RefusesWhatCreateRefuses) {
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "o");
    const KZorProperty root = object->GetRootProperty();
    const KZorProperty list = KZorProperty::Create(object, "list", DTDouble);
    KZorProperty array = list;
    array.SetArraySize(2, false);
    EXPECT_FALSE(
        KZorProperty::Internal_CreateUnique(KZorProperty(), "p", 1, DTDouble, "").IsValid());
    EXPECT_FALSE(KZorProperty::Internal_CreateUnique(root, "", 0, DTDouble, "").IsValid());
    EXPECT_FALSE(KZorProperty::Internal_CreateUnique(root, nullptr, 1, DTDouble, "").IsValid());
    EXPECT_FALSE(KZorProperty::Internal_CreateUnique(root, "p", 1, KZorDataType(), "").IsValid());
    EXPECT_FALSE(
        KZorProperty::Internal_CreateUnique(array.GetArrayItem(0), "p", 1, DTDouble, "").IsValid());
    EXPECT_EQ(object->GetPropertyCount(), 1);
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
