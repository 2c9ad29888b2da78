// The checker passes a sound scene and names each invariant that is broken. The faults are made
// through the private records, the way a faulty operation would leave them, and undone before
// the manager goes.

#include "zorinvariants/InvariantChecker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "SdkInternal.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorsdk/zorsdk.h"

namespace velorin::platform::invariants::testing {
namespace {

// The faults are made in the SDK's own records, named as the SDK names them.
using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): test source
using velorin::platform::core::string::UTF8String;

// M names T in its "map" property, so an instance of M has a connected instance to hold as well as
// plain values. The fault rows look up both names and expect "TestLibrary" in their messages.
const char* const kLibraryText = R"({"format": "vlrnassetlib", "version": 1, "name": "TestLibrary",
    "schemas": [{"name": "TextureSchema", "assetType": "texture"},
                {"name": "MaterialSchema", "assetType": "materialappearance"}],
    "definitions": [
        {"name": "T", "schema": "TextureSchema", "properties": [{"name": "t_file", "type": "uri", "value": "t.png"}]},
        {"name": "M", "schema": "MaterialSchema", "properties": [
            {"name": "color", "type": "color", "value": [0.5, 0.5, 0.5, 1]},
            {"name": "map", "type": "reference", "connected": ["T"]}]}]})";

// One message to a line; no messages give an empty string, which is what the tests compare with
// for a sound scene.
std::string Joined(const std::vector<std::string>& messages) {
    std::string text;
    for (const std::string& message : messages) text += message + "\n";
    return text;
}

// A scene with every kind of tie the checker follows: node hierarchy, materials, a texture on
// a property, a property-to-property connection, a reference into a library, array items, a
// nested compound, and an asset library with a saved instance whose property holds another.
class InvariantTest : public ::testing::Test {
public:
    // The names given here reappear word for word in the expected messages of the fault table, so
    // renaming an object or a property means changing those rows too.
    void SetUp() override {
        scene = KZorScene::Create(&manager, "scene");
        child = KZorNode::Create(scene, "child");
        scene->GetRootNode()->AddChild(child);
        material = KZorSurfacePhong::Create(scene, "material");
        child->AddMaterial(material);
        texture = KZorTexture::Create(scene, "texture");
        diffuse = material->FindProperty("Diffuse");
        // Makes an edge from the texture to Diffuse, which the edge faults later pick up from the
        // source object list of Diffuse.
        diffuse.ConnectSrcObject(texture);
        holder = KZorObject::Create(scene, "holder");
        value = KZorProperty::Create(holder, "value", DTDouble);
        // Shininess is the source and value the destination, so the edge is found in the source
        // property list of value.
        material->FindProperty("Shininess").ConnectDstProperty(value);
        library = KZorLibrary::Create(&manager, "library");
        libraryMaterial = KZorSurfaceMaterial::Create(library, "libraryMaterial");
        material->SetReferenceTo(libraryMaterial);
        // From here holder has four counted properties: value, list, group and leaf. The two array
        // items are not part of that count, as the message of the missing child row shows.
        list = KZorProperty::Create(holder, "list", DTDouble);
        list.SetArraySize(2, false);
        group = KZorProperty::Create(holder, "group", DTCompound);
        leaf = KZorProperty::Create(group, "leaf", DTInteger);

        assetLibrary = assets::AssetLibrary::LoadFromText(manager, kLibraryText, "test library");
        assets::IAssetDefinitionCollection* found =
            assetLibrary->FindDefinitionsByName(UTF8String("M"));
        assets::IAssetDefinition* definition = found->Next();
        // The collection is given back while the definition is still in use; the definition
        // carries a reference of its own, which is released separately below. Either one left out
        // would be reported as a leak by the checker.
        assetLibrary->ReleaseCollection(found);
        instance = definition->CreateInstance();
        definition->Release();
        assetLibrary->AddSavedInstance(instance);
        // Drops the reference from CreateInstance once the library has saved the instance, leaving
        // a count of 1 that is held by the library. The pointer stays usable only as long as the
        // library keeps it.
        instance->Release();
    }

    // Declared first and so destroyed last, after the property handles below, which refer to
    // records that belong to it.
    KZorSdkManager manager;
    KZorScene* scene = nullptr;
    KZorNode* child = nullptr;
    KZorSurfacePhong* material = nullptr;
    KZorTexture* texture = nullptr;
    KZorObject* holder = nullptr;
    KZorLibrary* library = nullptr;
    KZorSurfaceMaterial* libraryMaterial = nullptr;
    KZorProperty diffuse, value, list, group, leaf;
    assets::AssetLibrary* assetLibrary = nullptr;
    assets::IAssetInstance* instance = nullptr;  // held by the library's saved instances
};

TEST_F(InvariantTest, ASoundSceneHoldsThemAll) {
    EXPECT_EQ(Joined(CheckInvariants(manager)), "");
    // Operations through the API keep them, whatever they remove.
    texture->Destroy();
    // The child carries the material, and the library material destroyed next is the target of
    // that material's reference, so the removals cut hierarchy, connection and reference ties in
    // turn.
    child->Destroy();
    libraryMaterial->Destroy();
    holder->DisconnectAllDstObject();
    EXPECT_EQ(Joined(CheckInvariants(manager)), "");
}

// Each row breaks one invariant as a faulty operation would, and gives back what undoes it.
struct FaultRow {
    const char* name;
    // Takes the fixture, makes the fault and returns the function that takes it back. What the
    // undo captures must still be alive when the test calls it.
    std::function<std::function<void()>(InvariantTest&)> breakIt;
    const char* expected;  // a part of the message that names the fault
};

void PrintTo(const FaultRow& row, std::ostream* out) {
    *out << row.name;
}

// The property must have at least one edge of this kind, since the first entry is read without a
// check.
detail::Edge* FirstEdge(const KZorProperty& property, detail::EdgeListKind kind) {
    return property.GetData()->List(kind)->all.At(0);
}

// Takes the object out of the manager's list, as if it were freed without leaving its ties.
std::function<void()> Unlist(KZorObject* object) {
    KZorObjectData* data = object->GetData();
    KZorSdkManagerData& records = *object->GetZorSdkManager()->GetData();
    // Only the list entry goes; the record itself stays allocated, so the ties that still point to
    // it can be followed and the undo can put it back.
    records.objects.Remove(data->managerSlot);
    return [data, &records] {
        // Append may give another slot than the one left, so the record has to learn its new place
        // or it would disagree with the list.
        data->managerSlot = static_cast<std::uint32_t>(records.objects.Append(data));
    };
}

const FaultRow kFaults[] = {
    {"EdgeUnknownToItsDestination",
     [](InvariantTest& test) -> std::function<void()> {
         detail::Edge* edge = FirstEdge(test.diffuse, detail::kSrcObjectList);
         // Only the destination's list forgets the edge, while the source still lists it. The undo
         // stores the slot that Append returns, because the edge must know its own index in that
         // list.
         edge->DstList()->all.Remove(edge->dstSlot);
         return [edge] {
             edge->dstSlot = static_cast<std::uint32_t>(edge->DstList()->all.Append(edge));
         };
     },
     "the connection from object \"texture\" to property \"Diffuse\" of object \"material\" is "
     "not seen from its destination"},
    {"EdgeUnknownToItsSource",
     [](InvariantTest& test) -> std::function<void()> {
         detail::Edge* edge = FirstEdge(test.value, detail::kSrcPropertyList);
         // The mirror of the row above: value still lists the edge as incoming, but Shininess no
         // longer lists it as outgoing.
         edge->SrcList()->all.Remove(edge->srcSlot);
         return [edge] {
             edge->srcSlot = static_cast<std::uint32_t>(edge->SrcList()->all.Append(edge));
         };
     },
     "the connection from property \"Shininess\" of object \"material\" to property \"value\" "
     "of object \"holder\" is not seen from its source"},
    {"EdgeRecordsTheWrongSlot",
     [](InvariantTest& test) -> std::function<void()> {
         detail::Edge* edge = FirstEdge(test.diffuse, detail::kSrcObjectList);
         // The edge stays in both lists and only its recorded index is wrong, so the fault is one
         // of bookkeeping and not of a missing tie.
         edge->srcSlot += 5;
         return [edge] { edge->srcSlot -= 5; };
     },
     "a connection listed by object \"texture\" does not lead from it"},
    {"ConnectedObjectFreedWithoutLeaving", [](InvariantTest& test) { return Unlist(test.texture); },
     "an object reachable from document \"scene\" through a connection of property \"Diffuse\" "
     "of object \"material\" was destroyed"},
    {"ReferredObjectFreedWithoutLeaving",
     [](InvariantTest& test) { return Unlist(test.libraryMaterial); },
     "object \"material\" refers to an object that was destroyed"},
    {"DestroyedObjectStillListed",
     [](InvariantTest& test) -> std::function<void()> {
         KZorObjectData* data = test.child->GetData();
         // Only the flag changes; the node still hangs under the root, so the walk from the scene
         // arrives at an object marked as gone.
         data->destructed = true;
         return [data] { data->destructed = false; };
     },
     "object \"child\", reachable from document \"scene\", was destroyed"},
    {"ReferenceUnknownToItsTarget",
     [](InvariantTest& test) -> std::function<void()> {
         KZorObjectData* data = test.material->GetData();
         // Must be a reference: a copy would lose the entry while the real list of referrers
         // stayed whole, and no fault would arise.
         auto& referrers = *test.libraryMaterial->GetData()->ReferencedBy();
         referrers.Remove(data->referenceSlot);
         return [data, &referrers] {
             data->referenceSlot = static_cast<std::uint32_t>(referrers.Append(data));
         };
     },
     "object \"material\" refers to object \"libraryMaterial\", which does not list it"},
    {"PathNoLongerFound",
     [](InvariantTest& test) -> std::function<void()> {
         KZorPropertyData* record = test.leaf.GetData();
         // Copied before the overwrite, and captured by value, so that the undo still has the old
         // name after this function has returned.
         const detail::Name name = record->name;
         record->name = detail::Name("other");
         return [record, name] { record->name = name; };
     },
     "property \"group|other\" of object \"holder\" is not found by its path"},
    {"ChildMissingFromItsParent",
     [](InvariantTest& test) -> std::function<void()> {
         KZorPropertyData* parent = test.group.GetData();
         // leaf is the only child of group, so the last entry is leaf, and pushing it back
         // restores the same order. Without it the walk over children finds value, list and group,
         // 3 against the 4 recorded properties.
         KZorPropertyData* leaf = parent->children.back();
         parent->children.pop_back();
         return [parent, leaf] { parent->children.push_back(leaf); };
     },
     "object \"holder\" has 4 properties but lists 3 as children"},
    {"ChildUnderTheWrongParent",
     [](InvariantTest& test) -> std::function<void()> {
         KZorPropertyData* leaf = test.leaf.GetData();
         // The path in the message follows the parent pointer and becomes "value|leaf", while the
         // stored hash still belongs to "group|leaf".
         leaf->parent = test.value.GetData();
         return [leaf, group = test.group.GetData()] { leaf->parent = group; };
     },
     "property \"value|leaf\" of object \"holder\" has a path hash that does not follow from "
     "its parent and name"},
    {"CreationOrderOutOfStep",
     [](InvariantTest& test) -> std::function<void()> {
         KZorPropertyData* record = test.value.GetData();
         // One step is enough: the number no longer agrees with the property's position among
         // those of holder.
         ++record->order;
         return [record] { --record->order; };
     },
     "property \"value\" of object \"holder\" is out of its place in creation order"},
    {"ArrayItemOfNobody",
     [](InvariantTest& test) -> std::function<void()> {
         // Index 1 is the second and last item of the array that SetUp sized to 2. The list still
         // holds the item, but the item no longer names the list as its parent.
         KZorPropertyData* item = test.list.GetArrayItem(1).GetData();
         item->parent = nullptr;
         return [item, list = test.list.GetData()] { item->parent = list; };
     },
     "array item 1 of property \"list\" of object \"holder\" does not belong to it"},
    {"InstanceReferenceLeaked",
     [](InvariantTest& test) -> std::function<void()> {
         // Raises the count from 1 to 2 with no holder to account for it, since the library's
         // saved instances explain only one reference.
         test.instance->AddRef();
         return [&test] { test.instance->Release(); };
     },
     "asset instance \"M\" of asset library \"TestLibrary\" has 2 references but 1 held by "
     "connections and saved instances"},
    {"CollectionNotGivenBack",
     [](InvariantTest& test) -> std::function<void()> {
         // The undo needs this very pointer to give the collection back, so it is captured by
         // value, and the fixture by reference.
         assets::IAssetDefinitionCollection* found =
             test.assetLibrary->FindDefinitionsByName(UTF8String("T"));
         return [&test, found] { test.assetLibrary->ReleaseCollection(found); };
     },
     "asset library \"TestLibrary\": 1 collections are not given back"},
    {"DefinitionReferenceNotReleased",
     [](InvariantTest& test) -> std::function<void()> {
         assets::IAssetDefinitionCollection* found =
             test.assetLibrary->FindDefinitionsByName(UTF8String("T"));
         assets::IAssetDefinition* definition = found->Next();
         // The collection is given back at once, so the definition reference taken by Next is the
         // only thing left outstanding and the count in the message is 1.
         test.assetLibrary->ReleaseCollection(found);
         return [definition] { definition->Release(); };
     },
     "asset library \"TestLibrary\": 1 definition references are not released"},
};

// The fixture is reused by the plain tests above, so the parameter comes in through the interface
// class and not through TestWithParam, which would bring in a second Test base.
class InvariantFaultTest : public InvariantTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(InvariantFaultTest, IsReportedAndGoneOnceUndone) {
    // A scene that is already unsound would make the row meaningless, so the test stops before
    // anything is broken.
    ASSERT_EQ(Joined(CheckInvariants(manager)), "");
    const std::function<void()> undo = GetParam().breakIt(*this);
    const std::string messages = Joined(CheckInvariants(manager));
    // One fault may upset several invariants, so the expected text has to appear somewhere among
    // the messages and need not be the only one. This is an EXPECT and not an ASSERT so that a
    // mismatch still reaches the undo below.
    EXPECT_NE(messages.find(GetParam().expected), std::string::npos) << messages;
    undo();
    // An empty result here proves that the undo is complete, so the manager is torn down with
    // consistent records.
    EXPECT_EQ(Joined(CheckInvariants(manager)), "");
}

INSTANTIATE_TEST_SUITE_P(Faults, InvariantFaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultRow>& info) {
                             return std::string(info.param.name);
                         });

// The walk from the documents keeps its own stack: a scene a million nodes deep is checked in
// constant native stack, and a fault at the bottom is still found.
TEST(InvariantDepthTest, AMillionNodesDeepIsWalked) {
    KZorSdkManager manager;
    KZorScene* scene = KZorScene::Create(&manager, "deep");
    KZorNode* parent = scene->GetRootNode();
    // Each node becomes the parent of the next, giving one chain without branches. A walk that
    // recursed would need a native stack frame for every level.
    for (int i = 0; i < 1000000; ++i) {
        KZorNode* node = KZorNode::Create(&manager, "n");
        parent->AddChild(node);
        parent = node;
    }
    EXPECT_EQ(Joined(CheckInvariants(manager)), "");
    KZorObjectData* bottom = parent->GetData();
    // Marks the deepest node, so the message can appear only if the walk gets all the way down the
    // chain.
    bottom->destructed = true;
    EXPECT_NE(Joined(CheckInvariants(manager)).find("reachable from document \"deep\""),
              std::string::npos);
    // Restored before the manager is destroyed, so that teardown meets the node in its true state.
    bottom->destructed = false;
}

}  // namespace
}  // namespace velorin::platform::invariants::testing
