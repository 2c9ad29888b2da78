// The ledger counts what the library hands out and gets back, catches misuse without crashing,
// and instances go when their last reference goes.

#include <functional>
#include <memory>
#include <string>

#include "AssetTestSupport.h"

namespace velorin::platform::assets::testing {
namespace {

// Kept apart from the definitions because LibraryText takes the two as separate JSON arrays and
// pastes them into one library text. The definitions name these schemas, so renaming one means
// changing both strings.
const char* const kSchemas = R"([{"name": "TextureSchema", "assetType": "texture"},
                                 {"name": "MaterialSchema", "assetType": "materialappearance"}])";
// M's map is connected to T by default, so creating an M creates a T as well: two live instances
// and two references, one held by the caller and one by the map property. T connects to nothing
// and counts as one and one. bump starts empty, which leaves a slot for the tests that make their
// own connection. Many of the numbers below follow from this shape.
const char* const kDefinitions = R"([
    {"name": "T", "schema": "TextureSchema", "properties": [{"name": "t_file", "type": "uri", "value": "t.png"}]},
    {"name": "M", "schema": "MaterialSchema", "properties": [
        {"name": "color", "type": "color", "value": [0.5, 0.5, 0.5, 1]},
        {"name": "map", "type": "reference", "connected": ["T"]},
        {"name": "bump", "type": "reference"}]}])";

// The ledgers are compared as wholes, so a counter that moves unexpectedly can fail a row too, not
// just the one the row is about.
void ExpectLedger(const assets::AssetLedger& expected, const assets::AssetLedger& actual) {
    EXPECT_EQ(actual, expected);
}

class LedgerTest : public LibraryTest {
protected:
    // A fatal failure inside Load also counts against SetUp, and gtest then skips the test body,
    // so no test here runs with a null library.
    void SetUp() override { Load(LibraryText(kSchemas, kDefinitions)); }

    zor::KZorObject* MapObject(assets::IAssetInstance* material) {
        InstanceRef texture(material->GetProperty(UTF8String("map"))->GetConnectedInstance(0));
        return SceneFace(texture.get());
    }
};

// ---------------------------------------------------------------------------------------------
// Every operation that hands something out shows in the ledger until it is given back.

struct HandOutRow {
    // Becomes part of the gtest test name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Takes one thing from the library (given a material instance to work on); returns what
    // gives it back.
    std::function<std::function<void()>(assets::AssetLibrary&, assets::IAssetInstance&)> take;
    // The difference the hand-out makes, not the totals: the material passed to take is already in
    // the counts this is added to.
    assets::AssetLedger added;
};

// Sets the five counters that a correct hand-out can move. The misuse counters are left at their
// defaults and the test does not add them, so every row expects them to stay as they were.
assets::AssetLedger Added(int instances, int instanceReferences, int definitionReferences,
                          int collections, int iterators) {
    assets::AssetLedger ledger;
    ledger.liveInstances = instances;
    ledger.instanceReferences = instanceReferences;
    ledger.definitionReferences = definitionReferences;
    ledger.openCollections = collections;
    ledger.openIterators = iterators;
    return ledger;
}

// The closures hold raw pointers rather than InstanceRef or DefinitionRef because std::function
// needs a copyable callable and unique_ptr is not copyable. They capture the library and the
// material by reference, which works because the test calls them while both are still in scope.
const HandOutRow kHandOuts[] = {
    {"FindDefinitionsByName",
     [](assets::AssetLibrary& library, assets::IAssetInstance&) {
         assets::IAssetDefinitionCollection* found = library.FindDefinitionsByName(UTF8String("M"));
         return std::function<void()>([&library, found] { library.ReleaseCollection(found); });
     },
     Added(0, 0, 0, 1, 0)},
    {"FindDefinitionsByAssetType",
     [](assets::AssetLibrary& library, assets::IAssetInstance&) {
         // No schema has this asset type, yet a search without results still opens a collection
         // that has to be given back.
         assets::IAssetDefinitionCollection* found =
             library.FindDefinitionsByAssetType(UTF8String("nothing"));
         return std::function<void()>([&library, found] { library.ReleaseCollection(found); });
     },
     Added(0, 0, 0, 1, 0)},
    {"Next",
     [](assets::AssetLibrary& library, assets::IAssetInstance&) {
         assets::IAssetDefinitionCollection* found = library.FindDefinitionsByName(UTF8String("M"));
         assets::IAssetDefinition* definition = found->Next();
         // The collection goes back at once, so what is left to show is the definition's own
         // reference, which outlives the collection it came from.
         library.ReleaseCollection(found);
         return std::function<void()>([definition] { definition->Release(); });
     },
     Added(0, 0, 1, 0, 0)},
    {"DefinitionCreateInstance",
     [](assets::AssetLibrary& library, assets::IAssetInstance&) {
         // The temporary DefinitionRef gives its reference back at the end of this statement, so
         // the row adds the instance and its one reference but no definition reference.
         assets::IAssetInstance* instance = FindDefinition(library, "T")->CreateInstance();
         return std::function<void()>([instance] { instance->Release(); });
     },
     Added(1, 1, 0, 0, 0)},
    {"LibraryCreateInstanceWithConnectedDefinitions",
     [](assets::AssetLibrary& library, assets::IAssetInstance&) {
         // The default T comes along with the M. The caller holds one reference and the map
         // property the other, so releasing the M alone has to bring both pairs of counts back.
         assets::IAssetInstance* instance =
             library.CreateInstance(FindDefinition(library, "M").get());
         return std::function<void()>([instance] { instance->Release(); });
     },
     Added(2, 2, 0, 0, 0)},
    {"GetDefinition",
     [](assets::AssetLibrary&, assets::IAssetInstance& material) {
         assets::IAssetDefinition* definition = material.GetDefinition();
         return std::function<void()>([definition] { definition->Release(); });
     },
     Added(0, 0, 1, 0, 0)},
    {"GetConnectedInstance",
     [](assets::AssetLibrary&, assets::IAssetInstance& material) {
         // The texture is live already, so this adds a reference but no instance.
         assets::IAssetInstance* texture =
             material.GetProperty(UTF8String("map"))->GetConnectedInstance(0);
         return std::function<void()>([texture] { texture->Release(); });
     },
     Added(0, 1, 0, 0, 0)},
    {"AddRef",
     [](assets::AssetLibrary&, assets::IAssetInstance& material) {
         material.AddRef();
         return std::function<void()>([&material] { material.Release(); });
     },
     Added(0, 1, 0, 0, 0)},
    // The copy, and one more reference on the shared texture held by the copy's property.
    {"Clone",
     [](assets::AssetLibrary&, assets::IAssetInstance& material) {
         assets::IAssetInstance* copy = material.Clone();
         return std::function<void()>([copy] { copy->Release(); });
     },
     Added(1, 2, 0, 0, 0)},
    {"SetConnectedInstance",
     [](assets::AssetLibrary& library, assets::IAssetInstance& material) {
         // This handle gives its reference back when the lambda returns, and from then on the
         // property's reference alone keeps the texture alive: one instance, one reference.
         // Connecting null later drops that reference, and the texture goes with it.
         InstanceRef texture = CreateInstance(library, "T");
         material.GetMutableProperty(UTF8String("bump"))->SetConnectedInstance(texture.get());
         return std::function<void()>([&material] {
             material.GetMutableProperty(UTF8String("bump"))->SetConnectedInstance(nullptr);
         });
     },
     Added(1, 1, 0, 0, 0)},
    {"CreatePropertyIterator",
     [](assets::AssetLibrary&, assets::IAssetInstance& material) {
         // An iterator goes back to the instance that made it, not to the library, so the closure
         // needs the material too.
         assets::IPropertyIterator* iterator = material.CreatePropertyIterator(0);
         return std::function<void()>(
             [&material, iterator] { material.ReleasePropertyIterator(iterator); });
     },
     Added(0, 0, 0, 0, 1)},
};

// gtest finds this overload by argument-dependent lookup and uses it in its messages instead of
// dumping the row's bytes.
void PrintTo(const HandOutRow& row, std::ostream* out) {
    *out << row.name;
}

// WithParamInterface is used instead of TestWithParam because LedgerTest already derives from
// testing::Test, and TestWithParam would bring in a second copy of that base.
class HandOutTest : public LedgerTest, public ::testing::WithParamInterface<HandOutRow> {};

TEST_P(HandOutTest, ShowsInTheLedgerUntilGivenBack) {
    InstanceRef material = CreateInstance(*library, "M");
    // Taken after the material is made, so its two instances and two references are in both
    // ledgers. For Clone, which adds one and two, the expected totals are three instances and four
    // references.
    const assets::AssetLedger before = library->GetLedger();
    const std::function<void()> giveBack = GetParam().take(*library, *material);
    assets::AssetLedger expected = before;
    expected.liveInstances += GetParam().added.liveInstances;
    expected.instanceReferences += GetParam().added.instanceReferences;
    expected.definitionReferences += GetParam().added.definitionReferences;
    expected.openCollections += GetParam().added.openCollections;
    expected.openIterators += GetParam().added.openIterators;
    {
        // The inner block ends this trace before anything is given back, so a failure names just
        // the phase it belongs to.
        SCOPED_TRACE("taken");
        ExpectLedger(expected, library->GetLedger());
    }
    giveBack();
    SCOPED_TRACE("given back");
    ExpectLedger(before, library->GetLedger());
}

INSTANTIATE_TEST_SUITE_P(EveryHandOut, HandOutTest, ::testing::ValuesIn(kHandOuts),
                         [](const ::testing::TestParamInfo<HandOutRow>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------

TEST_F(LedgerTest, ShowsAMissingRelease) {
    // Taking the pointer out of its handle leaves nobody to release it, which is the mistake this
    // test plays through. The AddRef and Release that follow cancel out, so one reference is still
    // missing.
    assets::IAssetInstance* forgotten = CreateInstance(*library, "T").release();
    forgotten->AddRef();
    forgotten->Release();
    const assets::AssetLedger ledger = library->GetLedger();
    EXPECT_FALSE(ledger.IsBalanced());
    EXPECT_EQ(ledger.liveInstances, 1);
    EXPECT_EQ(ledger.instanceReferences, 1);
    forgotten->Release();
    EXPECT_TRUE(library->GetLedger().IsBalanced());
}

TEST_F(LedgerTest, CountsAndIgnoresADefinitionReleasedPastZero) {
    DefinitionRef definition = FindDefinition(*library, "M");
    // The first call gives back the one reference FindDefinition took. The second has nothing left
    // to give back, so it is counted as an over-release and the reference count stays at 0 instead
    // of dropping to -1.
    definition->Release();
    definition->Release();
    static_cast<void>(definition.release());  // its reference is given back already
    const assets::AssetLedger ledger = library->GetLedger();
    EXPECT_EQ(ledger.overReleases, 1);
    EXPECT_EQ(ledger.definitionReferences, 0);
    // The definition is unharmed.
    InstanceRef instance = CreateInstance(*library, "M");
    EXPECT_NE(instance, nullptr);
}

TEST_F(LedgerTest, CountsACollectionGivenBackTwiceOrToAnotherLibrary) {
    assets::IAssetDefinitionCollection* found = library->FindDefinitionsByName(UTF8String("M"));
    library->ReleaseCollection(found);
    // Nothing is open any more, so the repeat raises the invalid count to 1 and must not push
    // openCollections below 0.
    library->ReleaseCollection(found);
    EXPECT_EQ(library->GetLedger().invalidCollectionReleases, 1);
    EXPECT_EQ(library->GetLedger().openCollections, 0);

    // Made in the same manager, so that both libraries are live and the collection differs only in
    // which of them it belongs to.
    assets::AssetLibrary* other =
        assets::AssetLibrary::LoadFromText(manager, LibraryText(kSchemas, kDefinitions), "other");
    assets::IAssetDefinitionCollection* foreign = other->FindDefinitionsByName(UTF8String("M"));
    // The refusal is charged to the library that was called, whose count goes from 1 to 2, while
    // the owner still counts its collection as open.
    library->ReleaseCollection(foreign);
    EXPECT_EQ(library->GetLedger().invalidCollectionReleases, 2);
    EXPECT_EQ(other->GetLedger().openCollections, 1);
    // Still open where it belongs, and still usable.
    DefinitionRef definition(foreign->Next());
    EXPECT_NE(definition, nullptr);
    // The reference has to go before the balance check, as it counts in the other library's
    // ledger. TearDown looks at the fixture's library only, so this one is checked by hand.
    definition.reset();
    other->ReleaseCollection(foreign);
    EXPECT_TRUE(other->GetLedger().IsBalanced());
}

TEST_F(LedgerTest, CountsAnIteratorGivenBackTwiceOrToAnotherInstance) {
    InstanceRef first = CreateInstance(*library, "T");
    InstanceRef second = CreateInstance(*library, "T");
    assets::IPropertyIterator* iterator = first->CreatePropertyIterator(0);
    // The wrong instance must leave the iterator open and usable, so that the one that made it can
    // still take it back.
    second->ReleasePropertyIterator(iterator);
    EXPECT_EQ(library->GetLedger().invalidIteratorReleases, 1);
    EXPECT_EQ(library->GetLedger().openIterators, 1);
    EXPECT_TRUE(iterator->IsValid());
    first->ReleasePropertyIterator(iterator);
    // The call before this one closes the iterator properly. This repeat is the second invalid
    // release, after the one through the other instance.
    first->ReleasePropertyIterator(iterator);
    EXPECT_EQ(library->GetLedger().invalidIteratorReleases, 2);
    EXPECT_EQ(library->GetLedger().openIterators, 0);
    // A given-back iterator no longer walks anything.
    EXPECT_FALSE(iterator->IsValid());
    EXPECT_EQ(iterator->GetCurrent(), nullptr);
}

TEST_F(LedgerTest, TheLastReleaseDestroysTheInstanceAndDisconnectsIt) {
    InstanceRef material = CreateInstance(*library, "M");
    assets::IAssetInstance* texture = CreateInstance(*library, "T").release();
    // Counted once everything exists, including the material's default texture, so the only change
    // to expect is the extra texture going.
    const int objects = manager.GetObjectCount();
    zor::KZorProperty bump = SceneFace(material.get())->FindProperty("bump", true);
    bump.ConnectSrcObject(SceneFace(texture));  // through the scene face: no reference taken
    texture->AddRef();
    // Not the last reference, so the object count must not move yet.
    texture->Release();
    EXPECT_EQ(manager.GetObjectCount(), objects);
    // Now the last one goes. The scene connection took no reference and cannot keep the texture
    // alive, so the connection has to vanish with it, as seen from both the scene and the asset
    // face.
    texture->Release();
    EXPECT_EQ(manager.GetObjectCount(), objects - 1);
    EXPECT_EQ(bump.GetSrcObjectCount(), 0);
    EXPECT_EQ(material->GetProperty(UTF8String("bump"))->GetConnectedInstanceCount(), 0);
}

TEST_F(LedgerTest, ReplacingAConnectionReleasesTheInstanceItReplaces) {
    InstanceRef material = CreateInstance(*library, "M");
    // Covers the M and its default T. The replacement raises the count by one and the loss of the
    // default lowers it again, which is why the same number is expected after the swap.
    const int objects = manager.GetObjectCount();
    InstanceRef replacement = CreateInstance(*library, "T");
    material->GetMutableProperty(UTF8String("map"))->SetConnectedInstance(replacement.get());
    // The default texture had only the property's reference: it is gone.
    EXPECT_EQ(manager.GetObjectCount(), objects);
    // The property took its own reference, so the replacement survives this and two instances stay
    // live: the M and its new texture.
    replacement.reset();
    EXPECT_EQ(library->GetLedger().liveInstances, 2);
}

TEST_F(LedgerTest, DestroyingAnInstanceReleasesItsConnectedInstances) {
    InstanceRef material = CreateInstance(*library, "M");
    // A second reference on the texture, next to the one the map property holds. Destroying the
    // material takes away the property's, leaving one.
    InstanceRef kept(material->GetProperty(UTF8String("map"))->GetConnectedInstance(0));
    material.reset();
    // The texture lives on with the caller's reference only.
    ASSERT_EQ(library->GetLedger().liveInstances, 1);
    EXPECT_EQ(library->GetLedger().instanceReferences, 1);
    kept.reset();
    EXPECT_EQ(library->GetLedger().liveInstances, 0);
}

// A caller may release a connected instance's reference on the property's behalf without
// disconnecting it: the instance goes, disconnected, and the property holds nothing stale.
TEST_F(LedgerTest, ReleasingAConnectedInstanceForItsPropertyIsSafe) {
    InstanceRef material = CreateInstance(*library, "M");
    assets::IAssetInstance* texture =
        material->GetProperty(UTF8String("map"))->GetConnectedInstance(0);
    // This gives back the reference just handed out; the next call gives back the one the property
    // holds, which destroys the texture.
    texture->Release();
    texture->Release();
    EXPECT_EQ(material->GetProperty(UTF8String("map"))->GetConnectedInstanceCount(), 0);
    // The material must not release the lost texture again on its way out, or this would show as
    // an over-release.
    material.reset();
    EXPECT_EQ(library->GetLedger().overReleases, 0);
}

TEST_F(LedgerTest, IteratorsOfADestroyedInstanceStayCountedAsOpen) {
    assets::IAssetInstance* instance = CreateInstance(*library, "T").release();
    assets::IPropertyIterator* iterator = instance->CreatePropertyIterator(0);
    // Destroys the instance while its iterator is out. The iterator must still answer, as not
    // valid, and still show as never given back.
    instance->Release();
    EXPECT_EQ(library->GetLedger().openIterators, 1);
    EXPECT_FALSE(iterator->IsValid());
    // The instance that could take the iterator back is gone, so one stays open for good and the
    // check in TearDown would fail.
    checkBalanceAtEnd = false;
}

TEST_F(LedgerTest, AnInstanceDestroyedThroughItsSceneFaceLeavesTheLedger) {
    assets::IAssetInstance* instance = CreateInstance(*library, "M").release();
    instance->AddRef();
    // Destroys the object whatever its reference count. Two references on the M and one on its
    // texture are outstanding here, and all three must leave the ledger.
    SceneFace(instance)->Destroy();
    // Its texture had only the destroyed instance's reference.
    EXPECT_EQ(library->GetLedger().liveInstances, 0);
    EXPECT_EQ(library->GetLedger().instanceReferences, 0);
}

// The manager destroys whatever is left, connected instances, cycles and libraries included.
TEST(LedgerTeardownTest, ManagerGoesWithLiveInstancesAndConnectionCycles) {
    // Made by hand instead of through the fixture, because the test itself has to end the manager
    // while instances are still live.
    auto* manager = zor::KZorSdkManager::Create();
    assets::AssetLibrary* library = assets::AssetLibrary::LoadFromText(
        *manager, LibraryText(kSchemas, kDefinitions), "teardown");
    InstanceRef first = CreateInstance(*library, "M");
    InstanceRef second = CreateInstance(*library, "M");
    first->GetMutableProperty(UTF8String("bump"))->SetConnectedInstance(second.get());
    second->GetMutableProperty(UTF8String("bump"))->SetConnectedInstance(first.get());
    // The two hold each other; neither is given back here.
    static_cast<void>(first.release());
    // If the handles kept their pointers, they would release instances the manager has already
    // destroyed, since they go out of scope after Destroy.
    static_cast<void>(second.release());
    // Two materials with a default texture each. The bump connections add references but no
    // instances.
    EXPECT_EQ(library->GetLedger().liveInstances, 4);
    // There is no ledger left to ask afterwards; the test passes if taking the cycle apart does
    // not crash.
    manager->Destroy();
}

}  // namespace
}  // namespace velorin::platform::assets::testing
