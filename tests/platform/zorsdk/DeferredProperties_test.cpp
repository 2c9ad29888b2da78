// Objects whose property tree is built on first use: which operations build it, what the
// detached records it is built from can do, and what attaching refuses.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

// Holds detached copies of a prototype's properties and attaches them, under the prototype's
// names, when its tree is first used.
class Deferred : public KZorObject {
public:
    // Copies the direct children of the prototype's root in order, each with its name, since the
    // name is passed separately when a record is attached. The caller must destroy the object.
    static Deferred* Make(KZorSdkManager& manager, const KZorObject& prototype) {
        auto* object = new Deferred(manager);
        for (int i = 0; i < prototype.GetRootProperty().GetChildCount(); ++i) {
            const KZorProperty source = prototype.GetRootProperty().GetChild(i);
            object->mRecords.push_back({object->CreateDetachedProperty(source), source.GetName()});
        }
        // From here on the tree counts as unbuilt, and its first use leads to
        // BuildDeferredProperties.
        object->SetPropertiesDeferred(true);
        return object;
    }

    // Gives the handle without going through the tree, so it does not trigger a build. The index
    // is not checked and must be within the copied properties.
    KZorProperty Record(int index) const { return mRecords[index].record; }
    int builds = 0;

    // The protected operations, for the tests of their refusals.
    using KZorObject::AttachProperty;
    using KZorObject::CreateDetachedProperty;

protected:
    // Attaches in the order of the records, which gives the tree the prototype's order. The
    // counter lets a test tell no build, one build and a repeated build apart.
    void BuildDeferredProperties() override {
        ++builds;
        for (const Named& named : mRecords) AttachProperty(named.record, named.name.Buffer());
    }

private:
    explicit Deferred(KZorSdkManager& manager) : KZorObject(manager, "deferred") {}

    struct Named {
        KZorProperty record;
        KString name;
    };
    std::vector<Named> mRecords;
};

class DeferredPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        prototype = KZorObject::Create(&manager, "prototype");
        // The three properties differ in type and value, and one carries a flag, so a copy that
        // lost its value, type or flags would be noticed.
        KZorProperty::Create(prototype, "Amount", DTDouble).Set(2.5);
        KZorProperty tint = KZorProperty::Create(prototype, "tint", DTColor4);
        tint.Set(KZorColor(0.1, 0.2, 0.3, 1.0));
        tint.SetTesselPropFlags(0x40);
        KZorProperty::Create(prototype, "count", DTInteger).Set(7);
        deferred = Deferred::Make(manager, *prototype);
    }
    // Runs after each test, so a test that destroys this object itself has to put a new one in its
    // place.
    void TearDown() override { deferred->Destroy(); }

    // The names of the tree's properties in creation order.
    static std::vector<std::string> Names(const KZorObject& object) {
        std::vector<std::string> names;
        // Walking the properties is itself a use of the tree, so calling this on an unbuilt object
        // builds it.
        for (KZorProperty p = object.GetFirstProperty(); p.IsValid(); p = object.GetNextProperty(p))
            names.push_back(p.GetName().Buffer());
        return names;
    }
    const std::vector<std::string> kPrototypeNames{"Amount", "tint", "count"};

    KZorSdkManager manager;
    KZorObject* prototype = nullptr;
    Deferred* deferred = nullptr;
};

struct BuildingUse {
    const char* name;
    std::function<void(KZorObject&)> use;
};

// Runs each use on a fresh object and expects exactly one build, with the prototype's properties
// in front of anything the use itself adds.
TEST_F(DeferredPropertiesTest, EveryUseOfTheTreeBuildsItOnce) {
    const BuildingUse uses[] = {
        {"GetRootProperty", [](KZorObject& o) { o.GetRootProperty(); }},
        {"FindProperty", [](KZorObject& o) { o.FindProperty("amount", false); }},
        {"FindPropertyHierarchical", [](KZorObject& o) { o.FindPropertyHierarchical("count"); }},
        {"GetFirstProperty", [](KZorObject& o) { o.GetFirstProperty(); }},
        {"GetPropertyCount", [](KZorObject& o) { o.GetPropertyCount(); }},
        {"EnsureProperties", [](KZorObject& o) { o.EnsureProperties(); }},
        {"Create", [](KZorObject& o) { KZorProperty::Create(&o, "extra", DTBool); }},
        {"CreateFromTemplate",
         [](KZorObject& o) {
             // The template lives on another object, so the one build that is counted comes from
             // creating the copy on the deferred object.
             KZorObject* other = KZorObject::Create(o.GetZorSdkManager(), "other");
             KZorProperty::Create(&o, KZorProperty::Create(other, "extra", DTBool));
             other->Destroy();
         }},
        {"Clone", [](KZorObject& o) { o.Clone()->Destroy(); }},
        {"ConstructFrom",
         [](KZorObject& o) {
             KZorObject* copy = KZorObject::Create(o.GetZorSdkManager(), "copy");
             // Constructing from an unbuilt object must build its tree first; otherwise the copy
             // would have no properties instead of three.
             copy->Construct(&o);
             EXPECT_EQ(copy->GetPropertyCount(), 3);
             copy->Destroy();
         }},
    };
    for (const BuildingUse& row : uses) {
        SCOPED_TRACE(row.name);
        Deferred* object = Deferred::Make(manager, *prototype);
        row.use(*object);
        // Must come before the names are read, because reading them would build the tree and hide
        // a use that failed to do so.
        EXPECT_EQ(object->builds, 1);
        std::vector<std::string> names = Names(*object);
        // Cuts off an added property. If there were fewer than three, it would fill up with empty
        // names and the comparison would still fail.
        names.resize(3);  // "Create" adds a fourth
        EXPECT_EQ(names, kPrototypeNames);
        EXPECT_EQ(object->FindProperty("Amount").Get<double>(), 2.5);
        EXPECT_EQ(object->builds, 1);
        object->Destroy();
    }
}

// Connections between objects, and the document found through them, belong to the object and not
// to its properties. Both directions are used, and the build count must still be 0.
TEST_F(DeferredPropertiesTest, ObjectConnectionsLeaveTheTreeUnbuilt) {
    KZorObject* hub = KZorObject::Create(&manager, "hub");
    KZorScene* scene = KZorScene::Create(&manager, "scene");
    EXPECT_TRUE(hub->ConnectSrcObject(deferred));
    EXPECT_TRUE(deferred->ConnectSrcObject(scene));
    EXPECT_TRUE(scene->ConnectSrcObject(deferred));
    EXPECT_EQ(deferred->GetDstObjectCount(), 2);
    EXPECT_EQ(deferred->GetSrcObject(0), scene);
    EXPECT_EQ(deferred->GetDocument(), scene);
    EXPECT_TRUE(deferred->DisconnectDstObject(hub));
    EXPECT_EQ(deferred->builds, 0);
}

TEST_F(DeferredPropertiesTest, TheTreeIsMadeOfTheRecordsWithWhatWasWrittenToThem) {
    const KZorProperty amount = deferred->Record(0);
    EXPECT_EQ(amount.Get<double>(), 2.5);
    EXPECT_EQ(deferred->Record(1).GetTesselPropFlags(), 0x40u);
    // Writes through a copy of the handle, since amount is const. Both handles refer to the same
    // record, so the tree shows 4.0 once it is built.
    KZorProperty(amount).Set(4.0);
    // The prototype keeps its own value.
    EXPECT_EQ(prototype->FindProperty("Amount").Get<double>(), 2.5);

    // This call builds the tree; the checks above it work on the detached records.
    ASSERT_EQ(Names(*deferred), kPrototypeNames);
    EXPECT_EQ(deferred->FindProperty("Amount").Get<double>(), 4.0);
    EXPECT_EQ(deferred->FindProperty("count").Get<int>(), 7);
    EXPECT_EQ(deferred->FindProperty("tint").Get<KZorColor>(), KZorColor(0.1, 0.2, 0.3, 1.0));
    EXPECT_EQ(deferred->FindProperty("tint").GetTesselPropFlags(), 0x40u);
    const KZorProperty found = deferred->FindProperty("AMOUNT", false);
    // The tree takes in the record itself and not a copy, so handles obtained before the build
    // stay valid. The look-up ignores case, yet the property keeps the spelling Amount.
    EXPECT_EQ(found, amount);
    EXPECT_EQ(std::string(found.GetHierarchicalName().Buffer()), "Amount");
    EXPECT_EQ(found.GetParent(), deferred->GetRootProperty());
    EXPECT_EQ(deferred->GetRootProperty().GetChild(2), deferred->Record(2));
}

// A detached record can hold a value but no structure. Each attempt fails without building the
// tree as a side effect.
TEST_F(DeferredPropertiesTest, ADetachedRecordIsNoPlaceForChildrenOrItems) {
    KZorProperty record = deferred->Record(0);
    EXPECT_FALSE(KZorProperty::Create(record, "child", DTBool).IsValid());
    EXPECT_FALSE(record.SetArraySize(2, true));
    EXPECT_FALSE(record.FindChild("child").IsValid());
    EXPECT_FALSE(deferred->GetNextProperty(record).IsValid());
    EXPECT_EQ(deferred->builds, 0);
}

TEST_F(DeferredPropertiesTest, CreateDetachedPropertyRefusesTreesAndRoots) {
    KZorObject* source = KZorObject::Create(&manager, "source");
    KZorProperty parent = KZorProperty::Create(source, "parent", DTCompound);
    KZorProperty::Create(parent, "child", DTBool);
    KZorProperty array = KZorProperty::Create(source, "array", DTDouble);
    array.SetArraySize(2, true);
    EXPECT_FALSE(deferred->CreateDetachedProperty(parent).IsValid());
    EXPECT_FALSE(deferred->CreateDetachedProperty(array).IsValid());
    EXPECT_FALSE(deferred->CreateDetachedProperty(array.GetArrayItem(0)).IsValid());
    EXPECT_FALSE(deferred->CreateDetachedProperty(source->GetRootProperty()).IsValid());
    EXPECT_FALSE(deferred->CreateDetachedProperty(KZorProperty()).IsValid());
    // What counts is that the property has no children or items and is not an item or a root
    // itself. Being nested in a compound is no obstacle.
    EXPECT_TRUE(deferred->CreateDetachedProperty(parent.GetChild(0)).IsValid());
    source->Destroy();
}

TEST_F(DeferredPropertiesTest, AttachPropertyRefusesWhatIsNotItsOwnFreeRecord) {
    Deferred* other = Deferred::Make(manager, *prototype);
    const KZorProperty spare = deferred->CreateDetachedProperty(prototype->FindProperty("count"));
    // Builds the tree first, so that the name count is taken and record 0 is already attached when
    // the refusals are tried.
    deferred->EnsureProperties();
    EXPECT_FALSE(deferred->AttachProperty(other->Record(0), "foreign"));
    EXPECT_FALSE(deferred->AttachProperty(spare, "count"));  // taken
    EXPECT_FALSE(deferred->AttachProperty(spare, ""));
    EXPECT_FALSE(deferred->AttachProperty(deferred->Record(0), "again"));  // already in the tree
    EXPECT_FALSE(deferred->AttachProperty(deferred->GetRootProperty(), "root"));
    EXPECT_EQ(deferred->GetPropertyCount(), 3);
    // The refused attempts left spare detached, so it can still be attached under a free name, and
    // the count goes from 3 to 4.
    EXPECT_TRUE(deferred->AttachProperty(spare, "spare"));
    EXPECT_EQ(deferred->FindProperty("spare"), spare);
    EXPECT_EQ(deferred->GetPropertyCount(), 4);
    other->Destroy();
}

TEST_F(DeferredPropertiesTest, DestroyingUnbuiltRecordsRemovesTheirConnections) {
    KZorObject* texture = KZorObject::Create(&manager, "texture");
    // This record is not among those the object attaches, so it stays detached. Its connection
    // must still be removed when its owner is destroyed.
    KZorProperty record = deferred->CreateDetachedProperty(prototype->FindProperty("count"));
    ASSERT_TRUE(record.ConnectSrcObject(texture));
    EXPECT_EQ(texture->GetDstPropertyCount(), 1);
    deferred->Destroy();
    EXPECT_EQ(texture->GetDstPropertyCount(), 0);
    // TearDown destroys this member, so it needs a live object again.
    deferred = Deferred::Make(manager, *prototype);
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
