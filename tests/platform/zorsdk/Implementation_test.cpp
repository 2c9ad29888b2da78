/*
 * Checks binding tables, their entries, the typed views that write to an entry, and the
 * implementations that hold tables, through the SDK's public header. An entry carries four texts:
 * a source, a destination and a type for either side. Views set a type and a value on one side,
 * tables hand out entries by reference, and implementations hand out tables by pointer. Much of
 * the checking is about identity as well as content: entries must keep their addresses while a
 * table grows, and a copy must hold equal texts in separate objects. Tests that need SDK objects
 * create them from a manager local to the test, so no objects pass from one test to another.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

// The reference to the first entry is taken before a hundred more additions and read after them.
// Storage that relocated its elements while growing would leave it dangling, and callers do hold
// such references.
TEST(BindingTableTest, EntriesStayWhereTheyWereAdded) {
    KZorSdkManager manager;
    KZorBindingTable* table = KZorBindingTable::Create(&manager, "table");
    EXPECT_TRUE(table->FindProperty("TargetName").IsValid());
    EXPECT_TRUE(table->FindProperty("TargetType").IsValid());
    KZorBindingTableEntry& first = table->AddNewEntry();
    first.SetSource("src");
    std::vector<KZorBindingTableEntry*> added;
    for (int i = 0; i < 100; ++i) added.push_back(&table->AddNewEntry());
    // Earlier entries are not moved by later additions.
    EXPECT_STREQ(first.GetSource(), "src");
    EXPECT_EQ(&table->GetEntry(0), &first);
    // The first entry took index 0, so the hundred added later occupy 1 to 100 and the count is
    // 101.
    EXPECT_EQ(&table->GetEntry(100), added.back());
    EXPECT_EQ(table->GetEntryCount(), 101);
}

// A row picks the view class through kind and the side through asSource. expectedType is the text
// the view must report and also leave on that side of the entry.
struct ViewRow {
    const char* name;
    const char* kind;  // "semantic", "bindings" or "property"
    bool asSource;
    const char* expectedType;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the row type's
// namespace. Without it a failing case would be described by the raw bytes of the row.
void PrintTo(const ViewRow& row, std::ostream* os) {
    *os << row.name;
}

const ViewRow kViewRows[] = {
    {"SemanticDestination", "semantic", false, "KZorSemanticEntry"},
    {"SemanticSource", "semantic", true, "KZorSemanticEntry"},
    {"BindingsSource", "bindings", true, "KZorBindingsEntry"},
    {"PropertySource", "property", true, "KZorPropertyEntry"},
    {"PropertyDestination", "property", false, "KZorPropertyEntry"},
};

class EntryViewTest : public ::testing::TestWithParam<ViewRow> {};

// The three view classes have different setters and getters, so a branch runs the matching one on
// a blank entry and leaves its results in shared variables. The checks after the branches then
// look at the entry itself, which shows that the view wrote through to it.
TEST_P(EntryViewTest, CreatingMarksOneSideAndValuesGoToThatSide) {
    const ViewRow& row = GetParam();
    KZorBindingTableEntry entry;
    const std::string kind = row.kind;
    const char* value = "the value";
    bool valid = false;
    // Held as a string rather than a pointer, so the text is copied out before the view goes out
    // of scope at the end of its branch.
    std::string read;
    if (kind == "semantic") {
        KZorSemanticEntryView view(&entry, row.asSource, true);
        view.SetSemantic(value);
        valid = view.IsValid();
        read = view.GetSemantic();
        EXPECT_STREQ(view.EntryType(), row.expectedType);
    } else if (kind == "bindings") {
        KZorBindingsEntryView view(&entry, row.asSource, true);
        view.SetBindingTableName(value);
        valid = view.IsValid();
        read = view.GetBindingTableName();
    } else {
        KZorPropertyEntryView view(&entry, row.asSource, true);
        view.SetProperty(value);
        valid = view.IsValid();
        read = view.GetProperty();
    }
    EXPECT_TRUE(valid);
    EXPECT_EQ(read, value);
    EXPECT_STREQ(entry.GetEntryType(row.asSource), row.expectedType);
    // The opposite side must stay untouched. For SemanticSource, GetEntryType(true) gives
    // "KZorSemanticEntry" while GetEntryType(false) and GetDestination() both give "".
    EXPECT_STREQ(entry.GetEntryType(!row.asSource), "");
    EXPECT_STREQ(row.asSource ? entry.GetSource() : entry.GetDestination(), value);
    EXPECT_STREQ(row.asSource ? entry.GetDestination() : entry.GetSource(), "");
}

INSTANTIATE_TEST_SUITE_P(Views, EntryViewTest, ::testing::ValuesIn(kViewRows),
                         [](const ::testing::TestParamInfo<ViewRow>& info) {
                             // The suffix becomes part of the test's name, so row names must be
                             // unique and free of spaces and punctuation.
                             return std::string(info.param.name);
                         });

TEST(EntryViewTest, ViewsWithoutCreateOnlyReadTheType) {
    KZorBindingTableEntry entry;
    KZorSemanticEntryView semantic(&entry, false, true);
    // With the last argument false a view does not claim the side. The destination already has the
    // semantic type, so a property view on it is invalid and the type stays as it was.
    KZorPropertyEntryView looking(&entry, false, false);
    EXPECT_FALSE(looking.IsValid());
    EXPECT_STREQ(entry.GetEntryType(false), "KZorSemanticEntry");
    // The source side has no type at all, which also leaves a view made without create invalid.
    KZorPropertyEntryView other(&entry, true, false);
    EXPECT_FALSE(other.IsValid());
    // A null entry gives an invalid view even with create set. Its setter does nothing and its
    // getter returns an empty string, not null, so both can be called without a check.
    KZorSemanticEntryView none(nullptr, true, true);
    EXPECT_FALSE(none.IsValid());
    none.SetSemantic("ignored");
    EXPECT_STREQ(none.GetSemantic(), "");
}

TEST(ImplementationTest, TablesAndStrings) {
    KZorSdkManager manager;
    KZorImplementation* implementation = KZorImplementation::Create(&manager, "impl");
    // A new implementation has these four properties before anything is set on it, and they are
    // typed as strings.
    for (const char* name : {"Language", "LanguageVersion", "RenderAPI", "RenderAPIVersion"})
        EXPECT_EQ(implementation->FindProperty(name).GetPropertyDataType(), DTString) << name;
    KZorBindingTable* table = implementation->AddNewTable("root", "shader");
    ASSERT_NE(table, nullptr);
    // The two arguments of AddNewTable end up as the new table's TargetName and TargetType, in
    // that order.
    EXPECT_EQ(table->FindProperty("TargetName").Get<KString>(), "root");
    EXPECT_EQ(table->FindProperty("TargetType").Get<KString>(), "shader");
    EXPECT_EQ(implementation->GetTableCount(), 1);
    EXPECT_EQ(implementation->GetTable(0), table);
    // An index past the last table gives null, whereas a table's GetEntry throws for an index out
    // of range.
    EXPECT_EQ(implementation->GetTable(1), nullptr);
}

TEST(ImplementationTest, AClonedImplementationHasClonedTables) {
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "scene");
    KZorImplementation* implementation = KZorImplementation::Create(&manager, "impl");
    implementation->FindProperty("Language").Set(KString("MDL"));
    KZorBindingTable* table = implementation->AddNewTable("root", "shader");
    KZorBindingTableEntry& entry = table->AddNewEntry();
    // The views are temporaries. What they write stays in the entry, which now has a semantic on
    // its destination side and a property on its source side.
    KZorSemanticEntryView(&entry, false, true).SetSemantic("color");
    KZorPropertyEntryView(&entry, true, true).SetProperty("generic_diffuse");

    auto* clone =
        static_cast<KZorImplementation*>(implementation->Clone(scene, KZorObject::eReferenceClone));
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->Is(KZorImplementation::ClassId));
    // The object passed to Clone becomes the clone's destination, so the scene lists the clone
    // among its sources.
    EXPECT_TRUE(scene->IsConnectedSrcObject(clone));
    EXPECT_EQ(clone->FindProperty("Language").Get<KString>(), "MDL");
    ASSERT_EQ(clone->GetTableCount(), 1);
    KZorBindingTable* clonedTable = clone->GetTable(0);
    // A different table with an equal entry shows a deep copy. Had the clone merely been connected
    // to the original's table, the contents would match too, but so would the pointer.
    EXPECT_NE(clonedTable, table);
    EXPECT_EQ(clonedTable->FindProperty("TargetName").Get<KString>(), "root");
    ASSERT_EQ(clonedTable->GetEntryCount(), 1);
    EXPECT_EQ(clonedTable->GetEntry(0), entry);
    EXPECT_EQ(implementation->GetTableCount(), 1);
}

/// The object's properties in GetFirstProperty / GetNextProperty order, each as
/// "path:value" (the value read as a string, "-" when it is not one).
std::vector<std::string> PropertyList(const KZorObject& object) {
    std::vector<std::string> list;
    for (KZorProperty property = object.GetFirstProperty(); property.IsValid();
         property = object.GetNextProperty(property)) {
        KString value;
        // The type is tested first, so Get runs only on string properties; a property of another
        // type is listed as "-".
        const bool isText =
            property.GetPropertyDataType() == DTString && property.Get(&value, eZorString);
        // The hierarchical name includes the parents, so a nested property appears as
        // "extra|below:y", after its parent in the same walk.
        list.push_back(property.GetHierarchicalName().Str() + ":" +
                       (isText ? value.Str() : std::string("-")));
    }
    return list;
}

// An object made from a source has its class's strings first, whatever the source is: those
// the source has take its values, and the source's other properties follow in its order.
struct MadeFromRow {
    const char* name;
    bool implementation;  // the class made: an implementation, else a binding table
    bool sourceOfClass;   // the source is an object of that class, else a plain object
    // The whole list is compared, so a missing, surplus or misplaced property fails the case.
    std::vector<std::string> expected;
};

void PrintTo(const MadeFromRow& row, std::ostream* os) {
    *os << row.name;
}

// In ImplementationFromPlainObject the source holds extra, extra|below and RenderAPI, in that
// order. The made object still lists its four own strings first, with MDL at RenderAPI in third
// place, and only then extra and extra|below.
const MadeFromRow kMadeFromRows[] = {
    {"ImplementationFromImplementation",
     true,
     true,
     {"Language:MDL", "LanguageVersion:", "RenderAPI:", "RenderAPIVersion:", "extra:x",
      "extra|below:y"}},
    {"ImplementationFromPlainObject",
     true,
     false,
     {"Language:", "LanguageVersion:", "RenderAPI:MDL", "RenderAPIVersion:", "extra:x",
      "extra|below:y"}},
    {"TableFromTable", false, true, {"TargetName:MDL", "TargetType:", "extra:x", "extra|below:y"}},
    {"TableFromPlainObject",
     false,
     false,
     {"TargetName:", "TargetType:MDL", "extra:x", "extra|below:y"}},
};

class MadeFromTest : public ::testing::TestWithParam<MadeFromRow> {};

TEST_P(MadeFromTest, HasItsStringsFirstWithTheSourcesValues) {
    const MadeFromRow& row = GetParam();
    KZorSdkManager manager;
    const kZorClassId classId =
        row.implementation ? KZorImplementation::ClassId : KZorBindingTable::ClassId;
    KZorObject* source = row.sourceOfClass ? manager.CreateClass(classId, "source")
                                           : manager.CreateClass(KZorObject::ClassId, "source");
    ASSERT_NE(source, nullptr);
    // A plain object gets a later one of the strings, made after a property of its own; an
    // object of the class sets its first.
    const char* valued = row.implementation ? (row.sourceOfClass ? "Language" : "RenderAPI")
                                            : (row.sourceOfClass ? "TargetName" : "TargetType");
    KZorProperty extra = KZorProperty::Create(source, "extra", DTString);
    extra.Set(KString("x"));
    KZorProperty::Create(extra, "below", DTString).Set(KString("y"));
    // On a source of the class this property already exists, and the expected lists show it once,
    // in its usual place, so Create must yield the existing one. On a plain object it is new and
    // comes after extra.
    KZorProperty::Create(source, valued, DTString).Set(KString("MDL"));

    KZorObject* made = manager.CreateClassFrom(classId, "made", source);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->Is(classId));
    EXPECT_EQ(PropertyList(*made), row.expected);
    // Made again from the copy, the same list: a copy of a copy loses and reorders nothing.
    KZorObject* again = manager.CreateClassFrom(classId, "again", made);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(PropertyList(*again), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, MadeFromTest, ::testing::ValuesIn(kMadeFromRows),
                         [](const ::testing::TestParamInfo<MadeFromRow>& info) {
                             return std::string(info.param.name);
                         });

// Both directions are tried: the original's entry is changed on its source, the copy's on its
// destination and source type. Each table must then show its own change and the old text wherever
// only the other one was changed.
TEST(BindingTableTest, ACopysEntriesChangeApartFromTheOriginals) {
    KZorSdkManager manager;
    KZorBindingTable* table = KZorBindingTable::Create(&manager, "table");
    KZorBindingTableEntry& entry = table->AddNewEntry();
    entry.SetSource("diffuse");
    entry.SetEntryType("KZorPropertyEntry", true);
    entry.SetDestination("color");

    auto* copy = static_cast<KZorBindingTable*>(table->Clone(nullptr, KZorObject::eReferenceClone));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetEntryCount(), 1);
    EXPECT_EQ(copy->GetEntry(0), entry);

    // The original's entry, through the reference held from before the copy, and the copy's.
    entry.SetSource("specular");
    copy->GetEntry(0).SetDestination("tint");
    copy->GetEntry(0).SetEntryType("", true);
    EXPECT_STREQ(table->GetEntry(0).GetSource(), "specular");
    EXPECT_STREQ(table->GetEntry(0).GetDestination(), "color");
    EXPECT_STREQ(table->GetEntry(0).GetEntryType(true), "KZorPropertyEntry");
    EXPECT_STREQ(copy->GetEntry(0).GetSource(), "diffuse");
    EXPECT_STREQ(copy->GetEntry(0).GetDestination(), "tint");
    EXPECT_STREQ(copy->GetEntry(0).GetEntryType(true), "");
    EXPECT_FALSE(copy->GetEntry(0) == table->GetEntry(0));

    // Equal texts held apart compare equal, and an emptied text equals one never set.
    KZorBindingTableEntry same;
    same.SetSource("specular");
    same.SetEntryType("KZorPropertyEntry", true);
    same.SetDestination("color");
    EXPECT_EQ(same, table->GetEntry(0));
    // Null is accepted and clears the text, which then reads as "" and compares equal to a
    // destination that was never set.
    same.SetDestination(nullptr);
    KZorBindingTableEntry unset;
    unset.SetSource("specular");
    unset.SetEntryType("KZorPropertyEntry", true);
    EXPECT_EQ(same, unset);
    EXPECT_STREQ(same.GetDestination(), "");
}

TEST(BindingTableTest, CopiesOfAnEntryChangeApartAndKeepTheTextsReadFromThem) {
    // Held by pointer so that it can be destroyed midway, while its copies are still in use.
    auto original = std::make_unique<KZorBindingTableEntry>();
    original->SetSource("diffuse");
    original->SetDestination("color");
    original->SetEntryType("KZorPropertyEntry", true);
    original->SetEntryType("KZorSemanticEntry", false);
    // Copy construction and copy assignment are both used, in a chain, so three entries hold the
    // same four texts before one of them changes.
    KZorBindingTableEntry copy(*original);
    KZorBindingTableEntry copyOfCopy;
    copyOfCopy = copy;
    // These pointers are taken before copy's source is changed. Setting one text must not
    // invalidate pointers read from the others.
    const char* destination = copy.GetDestination();
    const char* sourceType = copy.GetEntryType(true);

    copy.SetSource("specular");
    EXPECT_STREQ(original->GetSource(), "diffuse");
    EXPECT_STREQ(copyOfCopy.GetSource(), "diffuse");
    EXPECT_STREQ(copy.GetSource(), "specular");
    EXPECT_EQ(copyOfCopy, *original);
    EXPECT_FALSE(copy == *original);

    // What was read from the copy's other sides outlives every entry it was shared with.
    original.reset();
    copyOfCopy = KZorBindingTableEntry();
    EXPECT_STREQ(destination, "color");
    EXPECT_STREQ(sourceType, "KZorPropertyEntry");
    EXPECT_STREQ(copy.GetDestination(), "color");
    EXPECT_STREQ(copyOfCopy.GetSource(), "");
    EXPECT_STREQ(copyOfCopy.GetEntryType(false), "");

    // Moved and assigned to itself, an entry keeps its texts; one emptied equals a new one.
    KZorBindingTableEntry moved(std::move(copy));
    EXPECT_STREQ(moved.GetSource(), "specular");
    // Assigns the entry to itself. An assignment that released its old texts before taking the new
    // ones would lose them here.
    moved = *&moved;
    EXPECT_STREQ(moved.GetEntryType(false), "KZorSemanticEntry");
    copyOfCopy = std::move(moved);
    EXPECT_STREQ(copyOfCopy.GetDestination(), "color");
    KZorBindingTableEntry emptied;
    emptied.SetSource("diffuse");
    emptied.SetSource("");
    EXPECT_EQ(emptied, KZorBindingTableEntry());
}

/// Gives the table count entries whose four texts name the entry and the mark.
void FillEntries(KZorBindingTableBase& table, int count, const std::string& mark) {
    // With the mark "added", entry 0 gets "added0s", "added0d", "added0st" and "added0dt". The
    // strings passed in are temporaries that end with their statement, so the setters must keep
    // copies of the text.
    for (int i = 0; i < count; ++i) {
        KZorBindingTableEntry& entry = table.AddNewEntry();
        const std::string text = mark + std::to_string(i);
        entry.SetSource((text + "s").c_str());
        entry.SetDestination((text + "d").c_str());
        entry.SetEntryType((text + "st").c_str(), true);
        entry.SetEntryType((text + "dt").c_str(), false);
    }
}

// Records where the entries are, so that a later comparison can tell an entry left in place from
// an equal one elsewhere.
std::vector<const KZorBindingTableEntry*> EntryAddresses(const KZorBindingTableBase& table) {
    std::vector<const KZorBindingTableEntry*> addresses;
    for (int i = 0; i < table.GetEntryCount(); ++i) addresses.push_back(&table.GetEntry(i));
    return addresses;
}

// A table made equal to another (a clone, or Construct on a table that already has entries)
// holds the other's entries in order; the entries it had keep their places up to the other's
// count; entries added afterwards move none of them.
struct EntryCopyRow {
    const char* name;
    int sourceCount;  // filled one at a time, so across several blocks when large
    int targetCount;  // the target's own entries before; 0 means a clone
};

void PrintTo(const EntryCopyRow& row, std::ostream* os) {
    *os << row.name;
}

// The clone rows include 8 and 9 entries, one on either side of a block's end. The others
// construct onto a table that must shrink from 40 to 5, grow from 3 to 30, or empty from 12 to 0.
const EntryCopyRow kEntryCopyRows[] = {
    {"CloneOfEmpty", 0, 0},
    {"CloneOfOne", 1, 0},
    {"CloneOfOneBlock", 8, 0},
    {"CloneOfTwoBlocks", 9, 0},
    {"CloneOfManyBlocks", 70, 0},
    {"OntoMoreThanTheSource", 5, 40},
    {"OntoFewerThanTheSource", 30, 3},
    {"OntoSomeWithNone", 0, 12},
};

class EntryCopyTest : public ::testing::TestWithParam<EntryCopyRow> {};

TEST_P(EntryCopyTest, HoldsTheSourcesEntriesInOrderAndGrowsWithoutMovingThem) {
    const EntryCopyRow& row = GetParam();
    KZorSdkManager manager;
    KZorBindingTable* source = KZorBindingTable::Create(&manager, "source");
    FillEntries(*source, row.sourceCount, "source");
    KZorBindingTable* target = nullptr;
    std::vector<const KZorBindingTableEntry*> before;
    // A clone has no earlier entries, so before stays empty and the comparison of kept places
    // passes over nothing.
    if (row.targetCount == 0) {
        target =
            static_cast<KZorBindingTable*>(source->Clone(nullptr, KZorObject::eReferenceClone));
    } else {
        target = KZorBindingTable::Create(&manager, "target");
        FillEntries(*target, row.targetCount, "target");
        before = EntryAddresses(*target);
        // Construct replaces the target's contents instead of appending: with 40 entries before
        // and 5 in the source, the count must come out as 5.
        target->Construct(source);
    }
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->GetEntryCount(), row.sourceCount);
    for (int i = 0; i < row.sourceCount; ++i) {
        EXPECT_EQ(target->GetEntry(i), source->GetEntry(i)) << i;
        EXPECT_NE(&target->GetEntry(i), &source->GetEntry(i)) << i;
    }
    std::vector<const KZorBindingTableEntry*> kept = EntryAddresses(*target);
    // Stops at the shorter list, so 5 places are compared for 40 onto 5 and 3 for 3 onto 30. Only
    // addresses are compared; pointers to entries that were dropped are not followed.
    for (std::size_t i = 0; i < kept.size() && i < before.size(); ++i)
        EXPECT_EQ(kept[i], before[i]) << i;

    FillEntries(*target, 25, "added");
    ASSERT_EQ(target->GetEntryCount(), row.sourceCount + 25);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(&target->GetEntry(static_cast<int>(i)), kept[i]) << i;
        EXPECT_EQ(*kept[i], source->GetEntry(static_cast<int>(i))) << i;
    }
    // With 9 source entries the added ones take indexes 9 to 33, so "added0s" is at 9, "added24dt"
    // belongs to 33, and 34 is the first index that throws.
    EXPECT_STREQ(target->GetEntry(row.sourceCount).GetSource(), "added0s");
    EXPECT_STREQ(target->GetEntry(row.sourceCount + 24).GetEntryType(false), "added24dt");
    EXPECT_THROW(target->GetEntry(row.sourceCount + 25), std::out_of_range);
    EXPECT_THROW(target->GetEntry(-1), std::out_of_range);
    // The source is left as it was.
    ASSERT_EQ(source->GetEntryCount(), row.sourceCount);
    // An empty source has no last entry, and index -1 would throw.
    if (row.sourceCount > 0) {
        EXPECT_STREQ(source->GetEntry(row.sourceCount - 1).GetDestination(),
                     ("source" + std::to_string(row.sourceCount - 1) + "d").c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, EntryCopyTest, ::testing::ValuesIn(kEntryCopyRows),
                         [](const ::testing::TestParamInfo<EntryCopyRow>& info) {
                             return std::string(info.param.name);
                         });

TEST(ImplementationTest, ObjectsListTheirImplementations) {
    KZorSdkManager manager;
    KZorObject* light = KZorLight::Create(&manager, "light");
    KZorImplementation* first = KZorImplementation::Create(&manager, "first");
    KZorImplementation* second = KZorImplementation::Create(&manager, "second");
    // A source of another class is connected first. Implementation indexes must skip it, so second
    // is at index 1 although it is the light's third source.
    light->ConnectSrcObject(KZorTexture::Create(&manager, "not an implementation"));
    EXPECT_TRUE(light->AddImplementation(first));
    EXPECT_TRUE(light->AddImplementation(second));
    EXPECT_FALSE(light->AddImplementation(nullptr));
    EXPECT_EQ(light->GetImplementationCount(), 2);
    EXPECT_EQ(light->GetImplementation(1), second);
    KZorCriteria all;
    EXPECT_EQ(light->GetImplementationCount(&all), 2);
    // The criteria narrow the implementations and do not replace that restriction, so asking for
    // textures finds none even though one is connected.
    KZorCriteria textures = KZorCriteria::ObjectType(KZorTexture::ClassId);
    EXPECT_EQ(light->GetImplementationCount(&textures), 0);
    EXPECT_EQ(light->GetImplementation(0, &textures), nullptr);
    EXPECT_TRUE(light->RemoveImplementation(first));
    // Removal closes the gap, and second moves from index 1 to 0.
    EXPECT_EQ(light->GetImplementation(0), second);
    EXPECT_EQ(light->GetImplementation(-1), nullptr);
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
