// Creating an object's properties like all of another's in one call, and the name check of one
// property without making its name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

// Every property of the object in creation order: path, type, label, flags, value as text.
std::vector<std::string> Describe(const KZorObject& object) {
    std::vector<std::string> lines;
    for (KZorProperty property = object.GetFirstProperty(); property.IsValid();
         property = object.GetNextProperty(property)) {
        std::string line = property.GetHierarchicalName().Str() + " " +
                           property.GetPropertyDataType().GetName() + " [" +
                           property.GetLabel().Str() + "] " + std::to_string(property.GetFlags()) +
                           " items " + std::to_string(property.GetArraySize());
        KString text;
        if (property.Get(&text, eZorString)) line += " = " + text.Str();
        lines.push_back(line);
        // Found again by its path, in both objects alike.
        EXPECT_EQ(object.FindPropertyHierarchical(property.GetHierarchicalName(), true).GetData(),
                  property.GetData());
    }
    return lines;
}

// A template with leaves, a label, flags, an array, a compound with children (whose children
// the template's list also holds, so each is created at the root too) and a value to keep.
void MakeTemplate(KZorObject& object) {
    KZorProperty::Create(&object, "on", DTBool).Set(true);
    KZorProperty named = KZorProperty::Create(&object, "scale", DTDouble, "Scale");
    named.Set(2.5);
    named.ModifyFlag(eZorPropertyHidden, true);
    KZorProperty list = KZorProperty::Create(&object, "list", DTBool);
    list.SetArraySize(2, false);
    KZorProperty group = KZorProperty::Create(&object, "group", DTCompound);
    KZorProperty::Create(group, "inner", DTString).Set(KString("deep"));
    KZorProperty::Create(&object, "text", DTString).Set(KString("template"));
}

// The same objects before each kind of target: empty, with a few properties, one of which
// shares a name with the template's (kept as it is), and with more than a path index's worth.
struct TargetCase {
    const char* name;
    int ownProperties;
    bool sharesName;
};

class CreateAllTest : public ::testing::TestWithParam<TargetCase> {
protected:
    void MakeTarget(KZorObject& target) const {
        for (int i = 0; i < GetParam().ownProperties; ++i)
            KZorProperty::Create(&target, ("own" + std::to_string(i)).c_str(), DTDouble).Set(1.0);
        if (GetParam().sharesName)
            KZorProperty::Create(&target, "text", DTString).Set(KString("target's own"));
    }

    KZorSdkManager manager;
};

TEST_P(CreateAllTest, GivesWhatOneCreationAfterTheOtherGives) {
    KZorObject* source = KZorObject::Create(&manager, "template");
    MakeTemplate(*source);
    KZorObject* stepwise = KZorObject::Create(&manager, "stepwise");
    KZorObject* atOnce = KZorObject::Create(&manager, "at once");
    MakeTarget(*stepwise);
    MakeTarget(*atOnce);

    std::vector<KZorProperty> expected;
    for (KZorProperty property = source->GetFirstProperty(); property.IsValid();
         property = source->GetNextProperty(property))
        expected.push_back(KZorProperty::Create(stepwise, property, true));
    std::vector<KZorProperty> made{KZorProperty()};  // cleared first
    KZorProperty::CreateAll(atOnce, *source, made);

    EXPECT_EQ(Describe(*atOnce), Describe(*stepwise));
    ASSERT_EQ(made.size(), expected.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(made[i].IsValid());
        EXPECT_EQ(made[i].GetZorObject(), atOnce);
        EXPECT_EQ(made[i].GetHierarchicalName().Str(), expected[i].GetHierarchicalName().Str());
    }
}

const TargetCase kTargets[] = {
    {"Empty", 0, false},
    {"FewOwn", 3, false},
    {"SharesAName", 2, true},
    {"ManyOwn", 20, true},
};

INSTANTIATE_TEST_SUITE_P(Targets, CreateAllTest, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// Onto itself, the creations meet the template's own properties and its list grows while it is
// walked (a child is made again at the root): as one creation after the other does.
TEST(CreateAllEdgeTest, OntoItselfAsStepwiseAndOntoNoObjectNothing) {
    KZorSdkManager manager;
    KZorObject* stepwise = KZorObject::Create(&manager, "stepwise");
    KZorObject* atOnce = KZorObject::Create(&manager, "at once");
    MakeTemplate(*stepwise);
    MakeTemplate(*atOnce);
    std::size_t expected = 0;
    for (KZorProperty property = stepwise->GetFirstProperty(); property.IsValid();
         property = stepwise->GetNextProperty(property), ++expected)
        KZorProperty::Create(stepwise, property, true);
    std::vector<KZorProperty> made;
    KZorProperty::CreateAll(atOnce, *atOnce, made);
    EXPECT_EQ(Describe(*atOnce), Describe(*stepwise));
    EXPECT_EQ(made.size(), expected);

    KZorProperty::CreateAll(nullptr, *atOnce, made);
    EXPECT_TRUE(made.empty());
}

TEST(HasNameTest, ComparesTheNameAsGetNameGivesIt) {
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "object");
    MakeTemplate(*object);
    const KZorProperty inner = object->FindPropertyHierarchical("group|inner", true);
    EXPECT_TRUE(inner.HasName("inner"));
    EXPECT_FALSE(inner.HasName("group|inner"));
    EXPECT_FALSE(inner.HasName("Inner"));
    EXPECT_FALSE(inner.HasName("inne"));
    EXPECT_FALSE(inner.HasName(nullptr));
    const KZorProperty item = object->FindProperty("list").GetArrayItem(1);
    EXPECT_EQ(item.GetName().Str(), "list[1]");
    EXPECT_TRUE(item.HasName("list[1]"));
    EXPECT_FALSE(item.HasName(""));
    EXPECT_FALSE(KZorProperty().HasName(""));
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
