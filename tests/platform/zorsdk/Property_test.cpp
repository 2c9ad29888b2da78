/*
 * Exercises the property tree of a KZorObject through KZorProperty handles: creation, look-up by
 * name or path, the walk, copies from a template, flags, connections, array items and handles that
 * refer to nothing. A shared fixture builds the same eight properties before each test that uses
 * it, so the literal counts, child indexes and paths below follow from the order of creation in
 * SetUp. Look-ups run from a table with one row per case, while the other tests add what they need
 * to the tree. Comparing two handles asks whether they denote the same property, not whether they
 * hold equal values.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

// A small tree:  Orrin { p { exposure_mode }, Exposure }, Diffuse, diffuse (a second,
// lower-case root property created later), Parameters { rgb }.
class PropertyTreeTest : public ::testing::Test {
protected:
    // The order of these calls is part of what the tests expect. A parent has to exist before its
    // children, because Create on an invalid parent gives an invalid handle. Root children get
    // their index by creation (Orrin 0, Diffuse 1, diffuse 2, Parameters 3), and Diffuse must come
    // before diffuse for the look-up that ignores case to find it first.
    void SetUp() override {
        object = KZorObject::Create(&manager, "object");
        orrin = KZorProperty::Create(object, "Orrin", DTCompound);
        p = KZorProperty::Create(orrin, "p", DTCompound);
        mode = KZorProperty::Create(p, "exposure_mode", DTInteger);
        exposure = KZorProperty::Create(orrin, "Exposure", DTDouble);
        upperDiffuse = KZorProperty::Create(object, "Diffuse", DTDouble3);
        lowerDiffuse = KZorProperty::Create(object, "diffuse", DTColor4);
        parameters = KZorProperty::Create(object, "Parameters", DTCompound);
        rgb = KZorProperty::Create(parameters, "rgb", DTDouble4);
    }
    // Googletest constructs a new fixture for every test, so each one starts with its own manager.
    // Objects are created through it, and the tests hold them as plain pointers that they never
    // delete.
    KZorSdkManager manager;
    KZorObject* object = nullptr;
    // Default-constructed handles are invalid until SetUp assigns them.
    KZorProperty orrin, p, mode, exposure, upperDiffuse, lowerDiffuse, parameters, rgb;
};

TEST_F(PropertyTreeTest, TreeShapeAndNames) {
    const KZorProperty root = object->GetRootProperty();
    EXPECT_TRUE(root.IsRoot());
    EXPECT_FALSE(orrin.IsRoot());
    // Only direct children count here. The object's own count further down is 8: these four plus
    // p, exposure_mode, Exposure and rgb, with the root itself left out.
    EXPECT_EQ(root.GetChildCount(), 4);
    EXPECT_EQ(root.GetChild(0), orrin);
    EXPECT_EQ(root.GetChild(3), parameters);
    // Valid indexes run from 0 to 3. One past the end and a negative index both give an invalid
    // handle.
    EXPECT_FALSE(root.GetChild(4).IsValid());
    EXPECT_FALSE(root.GetChild(-1).IsValid());
    EXPECT_EQ(orrin.GetParent(), root);
    EXPECT_EQ(mode.GetParent(), p);
    EXPECT_FALSE(root.GetParent().IsValid());
    EXPECT_EQ(mode.GetZorObject(), object);
    EXPECT_EQ(mode.GetName(), "exposure_mode");
    // The path joins the names from the top level down with '|' and has no part for the root, so a
    // top-level property's path is just its name.
    EXPECT_EQ(mode.GetHierarchicalName(), "Orrin|p|exposure_mode");
    EXPECT_EQ(upperDiffuse.GetHierarchicalName(), "Diffuse");
    EXPECT_EQ(mode.GetPropertyDataType(), DTInteger);
    EXPECT_EQ(object->GetPropertyCount(), 8);
}

// One look-up and its expected outcome. When expectedPath is null the test stops after checking
// for a miss, so expectedType is not read and may be null too.
struct LookupRow {
    const char* name;
    const char* path;
    // Chooses the call: true runs FindPropertyHierarchical, false runs FindProperty, which sees
    // only top-level names.
    bool hierarchical;
    bool caseSensitive;
    const char* expectedPath;  // null: not found
    const char* expectedType;
};

// Googletest finds this by argument-dependent look-up, so it must stay in the namespace of
// LookupRow. Without it, a failing row would be printed as the raw bytes of the struct.
void PrintTo(const LookupRow& row, std::ostream* os) {
    *os << row.name;
}

// The first field also becomes part of the test's name, so it must be unique and hold only letters
// and digits. Several rows differ in a single setting to isolate one rule: "DIFFUSE" finds Diffuse
// when case is ignored, since that was created before diffuse, and finds nothing when case counts.
const LookupRow kLookups[] = {
    {"ExactRootName", "Diffuse", false, true, "Diffuse", "Double3"},
    {"ExactOtherCase", "diffuse", false, true, "diffuse", "Color4"},
    {"NoCaseTakesFirstCreated", "DIFFUSE", false, false, "Diffuse", "Double3"},
    {"CaseMismatchNotFound", "DIFFUSE", false, true, nullptr, nullptr},
    {"FindPropertyDoesNotDescend", "Exposure", false, true, nullptr, nullptr},
    {"FindPropertyTakesNoPath", "Orrin|Exposure", false, true, nullptr, nullptr},
    {"PathExact", "Orrin|p|exposure_mode", true, true, "Orrin|p|exposure_mode", "Integer"},
    {"PathNoCase", "orrin|P|EXPOSURE_MODE", true, false, "Orrin|p|exposure_mode", "Integer"},
    {"PathCaseMismatch", "orrin|p|exposure_mode", true, true, nullptr, nullptr},
    {"PathToCompound", "Orrin|p", true, true, "Orrin|p", "Compound"},
    {"PathOfOneLevel", "Parameters", true, true, "Parameters", "Compound"},
    {"PathMissingLeaf", "Orrin|p|missing", true, true, nullptr, nullptr},
    {"PathWrongParent", "Parameters|Exposure", true, true, nullptr, nullptr},
    {"EmptyPath", "", true, true, nullptr, nullptr},
    {"EmptyName", "", false, false, nullptr, nullptr},
};

// Adds only the parameter interface, because PropertyTreeTest already derives from ::testing::Test
// and TestWithParam would bring in that base a second time. The tree is built anew for each row.
class PropertyLookupTest : public PropertyTreeTest,
                           public ::testing::WithParamInterface<LookupRow> {};

TEST_P(PropertyLookupTest, FindsByNameOrPath) {
    const LookupRow& row = GetParam();
    const KZorProperty found = row.hierarchical
                                   ? object->FindPropertyHierarchical(row.path, row.caseSensitive)
                                   : object->FindProperty(row.path, row.caseSensitive);
    if (row.expectedPath == nullptr) {
        EXPECT_FALSE(found.IsValid());
        return;
    }
    // A fatal check, so that a failed look-up is reported once rather than again by the
    // comparisons below.
    ASSERT_TRUE(found.IsValid());
    // The path tells apart properties that differ only in case, such as Diffuse and diffuse, which
    // a check for validity alone would not.
    EXPECT_EQ(found.GetHierarchicalName(), row.expectedPath);
    // Compares the text of the names; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(found.GetPropertyDataType().GetName(), row.expectedType);
}

INSTANTIATE_TEST_SUITE_P(Lookups, PropertyLookupTest, ::testing::ValuesIn(kLookups),
                         [](const ::testing::TestParamInfo<LookupRow>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PropertyTreeTest, FindChildLooksBelowOneProperty) {
    EXPECT_EQ(orrin.FindChild("Exposure"), exposure);
    EXPECT_EQ(orrin.FindChild("exposure", false), exposure);
    // With the second argument left out, case counts: the same name was found just above with
    // false.
    EXPECT_FALSE(orrin.FindChild("exposure").IsValid());
    // exposure_mode sits below p, two levels under Orrin, and FindChild looks one level down only.
    EXPECT_FALSE(orrin.FindChild("exposure_mode").IsValid());
    EXPECT_EQ(object->GetRootProperty().FindChild("Parameters"), parameters);
    EXPECT_FALSE(KZorProperty().FindChild("x").IsValid());
}

TEST_F(PropertyTreeTest, CaseInsensitiveLookupKeepsToTheParentAsked) {
    // "ORRIN|exposure" differs from "Orrin|Exposure" only in case and is created later, so a
    // case-insensitive path look-up finds the older one; a look-up below "ORRIN" must not.
    KZorProperty other = KZorProperty::Create(object, "ORRIN", DTCompound);
    KZorProperty otherExposure = KZorProperty::Create(other, "exposure", DTBool);
    EXPECT_EQ(other.FindChild("EXPOSURE", false), otherExposure);
    EXPECT_EQ(orrin.FindChild("EXPOSURE", false), exposure);
    EXPECT_EQ(object->FindPropertyHierarchical("orrin|exposure", false), exposure);
    // With exact case the newer property is reachable by path, so the older one does not hide it
    // for good.
    EXPECT_EQ(object->FindPropertyHierarchical("ORRIN|exposure", true), otherExposure);
}

TEST_F(PropertyTreeTest, WalkVisitsEveryPropertyInCreationOrder) {
    // In the fixture, creation order and a depth-first walk happen to give the same sequence. This
    // property separates them: depth first would visit it right after exposure_mode, while the
    // walk must reach it last, after Parameters|rgb.
    KZorProperty late = KZorProperty::Create(p, "late", DTString);  // nested, created last
    std::vector<std::string> seen;
    for (KZorProperty at = object->GetFirstProperty(); at.IsValid();
         at = object->GetNextProperty(at))
        seen.push_back(at.GetHierarchicalName().Str());
    const std::vector<std::string> expected = {
        "Orrin",   "Orrin|p",    "Orrin|p|exposure_mode", "Orrin|Exposure", "Diffuse",
        "diffuse", "Parameters", "Parameters|rgb",        "Orrin|p|late"};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(object->GetNextProperty(late).IsValid());
    // A property of another object is not a position in this walk.
    KZorObject* other = KZorObject::Create(&manager, "other");
    EXPECT_FALSE(other->GetNextProperty(orrin).IsValid());
    // A new object has no first property, since the walk does not visit the root.
    EXPECT_FALSE(other->GetFirstProperty().IsValid());
}

TEST_F(PropertyTreeTest, CreateNeverDuplicatesAName) {
    bool found = false;
    // The type and label differ from those of the existing Diffuse on purpose, to show that Create
    // hands back the old property instead of replacing or altering it.
    KZorProperty again = KZorProperty::Create(object, "Diffuse", DTString, "label", true, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(again, upperDiffuse);
    EXPECT_EQ(again.GetPropertyDataType(), DTDouble3);  // the existing type stays
    // Cleared so that a true afterwards can only come from the next call.
    found = false;
    EXPECT_EQ(KZorProperty::Create(object, "Diffuse", DTDouble3, "", false, &found), upperDiffuse);
    EXPECT_TRUE(found);
    EXPECT_EQ(KZorProperty::Create(p, "exposure_mode", DTInteger, "", true, &found), mode);
    EXPECT_TRUE(found);
    // The same name under another parent is another property.
    KZorProperty nested = KZorProperty::Create(parameters, "Diffuse", DTDouble3, "", true, &found);
    EXPECT_FALSE(found);
    EXPECT_NE(nested, upperDiffuse);
    // The eight from SetUp plus the nested Diffuse; the calls that found an existing property
    // added none.
    EXPECT_EQ(object->GetPropertyCount(), 9);
}

TEST_F(PropertyTreeTest, CreateRejectsMissingArguments) {
    // Starts as true to show that a rejected call still writes false to it.
    bool found = true;
    // Create takes either an object or a parent property as its first argument, and the cast
    // states that a null object is meant.
    EXPECT_FALSE(
        KZorProperty::Create(static_cast<KZorObject*>(nullptr), "x", DTDouble, "", true, &found)
            .IsValid());
    EXPECT_FALSE(found);
    EXPECT_FALSE(KZorProperty::Create(object, "", DTDouble).IsValid());
    EXPECT_FALSE(KZorProperty::Create(object, nullptr, DTDouble).IsValid());
    EXPECT_FALSE(KZorProperty::Create(object, "x", KZorDataType()).IsValid());
    // An invalid parent is refused rather than taken to mean the root.
    EXPECT_FALSE(KZorProperty::Create(KZorProperty(), "x", DTDouble).IsValid());
    // None of the rejected calls left a property behind.
    EXPECT_EQ(object->GetPropertyCount(), 8);
}

TEST_F(PropertyTreeTest, TemplateCreateCopiesTheWholeProperty) {
    rgb.Set(zorDouble4(1, 2, 3, 4));
    parameters.ModifyFlag(eZorPropertyUser | eZorPropertyHidden, true);
    parameters.SetTesselPropFlags(0x405);
    KZorProperty list = KZorProperty::Create(parameters, "list", DTBool, "the list");
    list.SetArraySize(2, false);
    list.GetArrayItem(1).Set(true);

    KZorObject* target = KZorObject::Create(&manager, "target");
    KZorProperty made = KZorProperty::Create(target, parameters);
    ASSERT_TRUE(made.IsValid());
    EXPECT_EQ(made.GetName(), "Parameters");
    EXPECT_EQ(made.GetPropertyDataType(), DTCompound);
    EXPECT_EQ(made.GetFlags(), eZorPropertyUser | eZorPropertyHidden);
    EXPECT_EQ(made.GetTesselPropFlags(), 0x405u);
    KZorProperty madeRgb = target->FindPropertyHierarchical("Parameters|rgb");
    EXPECT_EQ(madeRgb.Get<zorDouble4>(), zorDouble4(1, 2, 3, 4));
    KZorProperty madeList = target->FindPropertyHierarchical("Parameters|list");
    EXPECT_EQ(madeList.GetLabel(), "the list");
    ASSERT_EQ(madeList.GetArraySize(), 2);
    // Item 0 was never set in the template, so the copy shows the default false beside the true of
    // item 1, which proves that items keep their positions.
    EXPECT_FALSE(madeList.GetArrayItem(0).Get<bool>());
    EXPECT_TRUE(madeList.GetArrayItem(1).Get<bool>());

    // An existing property of that name is returned unchanged.
    KZorProperty existing = KZorProperty::Create(target, "Diffuse", DTString);
    existing.Set(KString("kept"));
    EXPECT_EQ(KZorProperty::Create(target, upperDiffuse), existing);
    EXPECT_EQ(existing.GetPropertyDataType(), DTString);
    EXPECT_EQ(existing.Get<KString>(), "kept");
    EXPECT_FALSE(KZorProperty::Create(target, KZorProperty()).IsValid());
    EXPECT_FALSE(KZorProperty::Create(nullptr, upperDiffuse).IsValid());
}

// A copy's path is that of where it is made, not of where its template sits: a compound from
// below another lands under the target's root with its children below it, found by its new
// path only (exactly and regardless of case), in the template's own object and in another; a
// whole compound copied keeps the paths it had.
TEST_F(PropertyTreeTest, TemplateCopiesAreFoundByTheirNewPaths) {
    mode.Set(7);
    KZorObject* target = KZorObject::Create(&manager, "target");
    // The second pass copies p within its own object, where the original stays at Orrin|p and the
    // copy appears at the top level. That pass is the one in which confusing the copy with the
    // original is possible, hence the comparison with mode.
    for (KZorObject* into : {target, object}) {
        SCOPED_TRACE(into->GetName());
        const KZorProperty made = KZorProperty::Create(into, p);
        ASSERT_TRUE(made.IsValid());
        EXPECT_EQ(made.GetParent(), into->GetRootProperty());
        const KZorProperty child = into->FindPropertyHierarchical("p|exposure_mode");
        ASSERT_TRUE(child.IsValid());
        EXPECT_NE(child, mode);
        EXPECT_EQ(child.GetParent(), made);
        EXPECT_EQ(child.Get<int>(), 7);
        EXPECT_EQ(into->FindPropertyHierarchical("P|EXPOSURE_MODE", false), child);
        EXPECT_EQ(made.FindChild("exposure_mode"), child);
        EXPECT_EQ(into->FindProperty("p"), made);
    }
    EXPECT_FALSE(target->FindPropertyHierarchical("Orrin|p|exposure_mode").IsValid());
    EXPECT_EQ(object->FindPropertyHierarchical("Orrin|p|exposure_mode"), mode);

    // The whole compound, path for path as in its own object, beside the copy of p.
    const KZorProperty madeOrrin = KZorProperty::Create(target, orrin);
    const KZorProperty nested = target->FindPropertyHierarchical("Orrin|p|exposure_mode");
    ASSERT_TRUE(nested.IsValid());
    EXPECT_EQ(nested.GetParent().GetParent(), madeOrrin);
    EXPECT_NE(nested, target->FindPropertyHierarchical("p|exposure_mode"));
    EXPECT_EQ(target->FindPropertyHierarchical("orrin|EXPOSURE", false).GetParent(), madeOrrin);
    // Two from the copy of p (p and exposure_mode) and four from the copy of Orrin (Orrin, p,
    // exposure_mode and Exposure).
    EXPECT_EQ(target->GetPropertyCount(), 6);
}

// Connections, a label, array items and asset flags live outside the record, the connections
// in one part and the rest in another made on demand: each kind survives the others coming
// and going, in either order, and a template copy takes all but the connections.
TEST_F(PropertyTreeTest, ConnectionsLabelItemsAndAssetFlagsLiveTogether) {
    KZorObject* source = KZorObject::Create(&manager, "source");
    KZorProperty list = KZorProperty::Create(parameters, "list", DTBool, "the list");
    // list already has its label when it is first connected; rgb below takes the opposite order,
    // connected before it gets asset flags.
    ASSERT_TRUE(list.ConnectSrcObject(source));
    ASSERT_TRUE(list.ConnectSrcProperty(exposure));
    ASSERT_TRUE(list.SetArraySize(3, false));
    list.GetArrayItem(2).Set(true);
    list.SetTesselPropFlags(0x9u);
    ASSERT_TRUE(exposure.ConnectDstProperty(rgb));  // connections first, then asset flags
    rgb.SetTesselPropFlags(0x30u);

    EXPECT_EQ(list.GetSrcObjectCount(), 1);
    EXPECT_EQ(list.GetLabel(), "the list");
    ASSERT_EQ(list.GetArraySize(), 3);
    EXPECT_TRUE(list.GetArrayItem(2).Get<bool>());
    EXPECT_EQ(list.GetTesselPropFlags(), 0x9u);
    EXPECT_EQ(rgb.GetTesselPropFlags(), 0x30u);
    EXPECT_EQ(rgb.GetLabel(), "");
    // exposure is an end of two connections by now, yet reading flags that were never set must
    // still give 0.
    EXPECT_EQ(exposure.GetTesselPropFlags(), 0u);  // connected, nothing else

    // Removes the object connection only. The link to exposure is not undone, so the zero property
    // count on the copy later shows that copying left it out.
    ASSERT_TRUE(list.DisconnectSrcObject(source));
    EXPECT_EQ(list.GetSrcObjectCount(), 0);
    EXPECT_EQ(list.GetLabel(), "the list");
    EXPECT_EQ(list.GetArraySize(), 3);
    EXPECT_EQ(list.GetTesselPropFlags(), 0x9u);

    KZorObject* target = KZorObject::Create(&manager, "target");
    ASSERT_TRUE(KZorProperty::Create(target, parameters).IsValid());
    KZorProperty copy = target->FindPropertyHierarchical("Parameters|list");
    EXPECT_EQ(copy.GetLabel(), "the list");
    ASSERT_EQ(copy.GetArraySize(), 3);
    EXPECT_TRUE(copy.GetArrayItem(2).Get<bool>());
    EXPECT_EQ(copy.GetTesselPropFlags(), 0x9u);
    EXPECT_EQ(copy.GetSrcObjectCount(), 0);
    EXPECT_EQ(copy.GetSrcPropertyCount(), 0);
    EXPECT_EQ(target->FindPropertyHierarchical("Parameters|rgb").GetTesselPropFlags(), 0x30u);
}

TEST_F(PropertyTreeTest, FlagsKeepTheWholeWord) {
    EXPECT_EQ(exposure.GetFlags(), 0u);
    EXPECT_TRUE(exposure.ModifyFlag(eZorPropertyAssetType, true));
    // The top bit of a 32-bit word, which a narrower field would drop. Clearing the asset type
    // flag afterwards must leave this bit alone.
    EXPECT_TRUE(exposure.ModifyFlag(0x80000000u, true));
    EXPECT_TRUE(exposure.GetFlag(eZorPropertyAssetType));
    EXPECT_FALSE(exposure.GetFlag(eZorPropertyAnimatable));
    EXPECT_EQ(exposure.GetFlags(), eZorPropertyAssetType | 0x80000000u);
    EXPECT_TRUE(exposure.ModifyFlag(eZorPropertyAssetType, false));
    EXPECT_EQ(exposure.GetFlags(), 0x80000000u);
    exposure.SetTesselPropFlags(0xFFFFFFFFu);
    EXPECT_EQ(exposure.GetTesselPropFlags(), 0xFFFFFFFFu);
    EXPECT_EQ(exposure.GetFlags(), 0x80000000u);  // the two words are separate

    KZorProperty invalid;
    EXPECT_FALSE(invalid.ModifyFlag(eZorPropertyUser, true));
    EXPECT_FALSE(invalid.GetFlag(eZorPropertyUser));
    // Setting through an invalid handle has no effect: the read that follows gives 0, not 3.
    invalid.SetTesselPropFlags(3);
    EXPECT_EQ(invalid.GetTesselPropFlags(), 0u);
}

// Records keep their data type's name by a table of names shared by all records: a host's
// own types, many more than the built-in ones (the table grows several times), each keep the
// very name they were given and their code, and a second name of the same text stays apart.
TEST_F(PropertyTreeTest, HostDataTypesKeepTheirNameAndCode) {
    const EZorType codes[] = {eZorDouble, eZorString, eZorDouble4, eZorInt};
    std::vector<std::string> names;
    // All names are added before the first c_str() is taken. Growing the vector can move short
    // strings and so change their addresses, and the checks below compare addresses.
    for (int i = 0; i < 300; ++i) names.push_back("HostType" + std::to_string(i));
    names.push_back("HostType7");  // the same text as names[7], at another address
    std::vector<KZorProperty> made;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const KZorDataType type(names[i].c_str(), codes[i % 4]);
        made.push_back(KZorProperty::Create(object, ("host" + std::to_string(i)).c_str(), type));
        ASSERT_TRUE(made.back().IsValid()) << i;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const KZorDataType type = made[i].GetPropertyDataType();
        // Both sides are C strings, so this compares pointers: the record must give back the very
        // name it was given, not an equal copy.
        EXPECT_EQ(type.GetName(), names[i].c_str()) << i;
        EXPECT_EQ(type.GetType(), codes[i % 4]) << i;
    }
    // Types are expected to compare equal by the text of their names. Both are called HostType7,
    // though their addresses differ and so do their codes: index 7 has eZorInt (7 % 4 = 3) and
    // index 300 has eZorDouble (300 % 4 = 0).
    EXPECT_EQ(made[7].GetPropertyDataType(), made.back().GetPropertyDataType());
    // mode was created in SetUp, before the 301 host types, so this checks that adding them left
    // an earlier record's name as it was.
    EXPECT_EQ(mode.GetPropertyDataType().GetName(), DTInteger.GetName());
}

TEST_F(PropertyTreeTest, ArrayItemsHoldValuesOfThePropertyType) {
    EXPECT_EQ(exposure.GetArraySize(), 0);
    EXPECT_FALSE(exposure.GetArrayItem(0).IsValid());
    ASSERT_TRUE(exposure.SetArraySize(3, true));
    ASSERT_EQ(exposure.GetArraySize(), 3);
    // Stores 0.0, 1.5 and 3.0, distinct values that let the resizing below show which items were
    // kept.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(exposure.GetArrayItem(i).Set(1.5 * i));
    EXPECT_EQ(exposure.GetArrayItem(2).GetPropertyDataType(), DTDouble);
    EXPECT_FALSE(exposure.GetArrayItem(3).IsValid());
    EXPECT_FALSE(exposure.GetArrayItem(-1).IsValid());

    // Growing keeps existing items; shrinking drops the tail.
    ASSERT_TRUE(exposure.SetArraySize(4, false));
    EXPECT_DOUBLE_EQ(exposure.GetArrayItem(2).Get<double>(), 3.0);
    // The item added by growing from 3 to 4 starts at zero.
    EXPECT_DOUBLE_EQ(exposure.GetArrayItem(3).Get<double>(), 0.0);
    ASSERT_TRUE(exposure.SetArraySize(2, false));
    EXPECT_EQ(exposure.GetArraySize(), 2);
    EXPECT_DOUBLE_EQ(exposure.GetArrayItem(1).Get<double>(), 1.5);
    // A negative size is refused.
    EXPECT_FALSE(exposure.SetArraySize(-1, false));

    // Items are not part of the property walk.
    EXPECT_EQ(object->GetPropertyCount(), 8);
    int walked = 0;
    for (KZorProperty at = object->GetFirstProperty(); at.IsValid();
         at = object->GetNextProperty(at))
        ++walked;
    EXPECT_EQ(walked, 8);
}

// Begin and End are counted: two Begins need two Ends, and a third End returns false just as one
// with nothing open does. Creating and finding inside the brackets must give the same results as
// outside.
TEST_F(PropertyTreeTest, BracketsNestAndChangeNoResult) {
    KZorProperty root = object->GetRootProperty();
    EXPECT_FALSE(root.EndCreateOrFindProperty());  // nothing open
    EXPECT_TRUE(root.BeginCreateOrFindProperty());
    EXPECT_TRUE(root.BeginCreateOrFindProperty());
    KZorProperty made = KZorProperty::Create(object, "inside", DTBool);
    EXPECT_EQ(object->FindProperty("inside"), made);
    EXPECT_EQ(object->FindPropertyHierarchical("Orrin|Exposure"), exposure);
    EXPECT_TRUE(root.EndCreateOrFindProperty());
    EXPECT_TRUE(root.EndCreateOrFindProperty());
    EXPECT_FALSE(root.EndCreateOrFindProperty());
    EXPECT_FALSE(KZorProperty().BeginCreateOrFindProperty());
}

// Uses no fixture, because a default-constructed handle needs neither manager nor object. Queries
// give empty, zero or null answers, and changes report failure.
TEST(PropertyHandleTest, InvalidHandleAnswersNothing) {
    KZorProperty invalid;
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_FALSE(invalid.IsRoot());
    EXPECT_EQ(invalid.GetZorObject(), nullptr);
    EXPECT_TRUE(invalid.GetName().IsEmpty());
    EXPECT_TRUE(invalid.GetHierarchicalName().IsEmpty());
    EXPECT_FALSE(invalid.GetPropertyDataType().IsValid());
    EXPECT_EQ(invalid.GetChildCount(), 0);
    EXPECT_EQ(invalid.GetArraySize(), 0);
    EXPECT_FALSE(invalid.SetArraySize(2, false));
    // A recognisable value, checked after the failed Get to show that the caller's variable was
    // not written.
    double value = 7.0;
    EXPECT_FALSE(invalid.Get(&value, eZorDouble));
    EXPECT_FALSE(invalid.Set(&value, eZorDouble));
    EXPECT_DOUBLE_EQ(value, 7.0);
    EXPECT_EQ(invalid.GetSrcObjectCount(), 0);
    EXPECT_EQ(invalid.GetSrcObject(0), nullptr);
    EXPECT_FALSE(invalid.ConnectSrcObject(nullptr));
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
