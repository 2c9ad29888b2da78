// Asset libraries, definitions and instances are scene objects as well: the casts between the
// faces, connected instances as source objects, copies, and the translation hook.

#include <stdexcept>
#include <string>
#include <vector>

#include "AssetTestSupport.h"

namespace velorin::platform::assets::testing {
namespace {

// A texture "T" (itself with a connected "U"), and a material "M" whose "map" gets a fresh
// "T" and a fresh "U".
const char* const kSchemas = R"([{"name": "TextureSchema", "assetType": "texture"},
                                 {"name": "MaterialSchema", "assetType": "materialappearance"}])";
// Creating one "M" brings three more instances with it: a "T", the "U" under that "T"'s "t_mask",
// and a second "U" directly on "map". "bump" has neither a value nor connections, so tests use it
// as the property that starts empty. Several tests count on this order of definitions, properties
// and connections.
const char* const kDefinitions = R"([
    {"name": "U", "schema": "TextureSchema", "properties": [{"name": "u_amount", "type": "scalar", "value": 1}]},
    {"name": "T", "schema": "TextureSchema", "properties": [
        {"name": "t_file", "type": "uri", "value": "t.png"},
        {"name": "t_mask", "type": "reference", "connected": ["U"]}]},
    {"name": "M", "schema": "MaterialSchema", "properties": [
        {"name": "color", "type": "color", "value": [0.5, 0.5, 0.5, 1]},
        {"name": "map", "type": "color", "value": [0, 0, 0, 1], "connected": ["T", "U"]},
        {"name": "bump", "type": "reference"}]}])";

// The names of the object's properties, in their order.
std::vector<std::string> PropertyNames(const zor::KZorObject& object) {
    // Follows the property chain from the first property until it gets an invalid one, so an
    // object without properties gives an empty list. The order is kept because callers compare it
    // with the definition's order.
    std::vector<std::string> names;
    for (zor::KZorProperty p = object.GetFirstProperty(); p.IsValid();
         p = object.GetNextProperty(p))
        names.push_back(p.GetName().Buffer());
    return names;
}

// Loads the three definitions afresh for each test, so a test may alter a definition or destroy
// the library without affecting the next one. The two helpers turn instances into definition
// names, which lets tests compare connections as plain string lists.
class InstanceFacesTest : public LibraryTest {
protected:
    void SetUp() override { Load(LibraryText(kSchemas, kDefinitions)); }

    // Gives an empty string when the instance has no definition any more, instead of failing.
    // InstancesOutliveTheirLibrary depends on that. The reference from GetDefinition is held in a
    // DefinitionRef, so it is given back on return.
    static std::string DefinitionName(const assets::IAssetInstance* instance) {
        DefinitionRef definition(instance->GetDefinition());
        UTF8String name;
        if (definition) definition->GetName(name);
        return name.str();
    }

    // The connected instances' definition names, in order.
    static std::vector<std::string> ConnectedNames(const assets::IAssetInstance* instance,
                                                   const char* property) {
        // The property must exist, since the pointer found here is used unchecked. Each connection
        // adds exactly one entry, even if its definition is gone and the name is empty, so the
        // size of the result equals the number of connected instances.
        std::vector<std::string> names;
        const assets::IProperty* found = instance->GetProperty(UTF8String(property));
        for (int i = 0; i < found->GetConnectedInstanceCount(); ++i) {
            InstanceRef connected(found->GetConnectedInstance(i));
            names.push_back(DefinitionName(connected.get()));
        }
        return names;
    }
};

TEST_F(InstanceFacesTest, LibraryIsALibraryDocumentOfItsManagerHoldingItsDefinitions) {
    // SetUp has loaded one library into the manager, so it has to be document 0.
    ASSERT_EQ(manager.GetDocumentCount(), 1);
    zor::KZorDocument* document = manager.GetDocument(0);
    ASSERT_TRUE(document->Is(zor::KZorLibrary::ClassId));
    // The document is narrowed to KZorLibrary first, which the class check above allows, and then
    // cast across to the asset face. Both sides are compared as IAssetLibrary pointers, because
    // two base classes of one object can sit at different addresses.
    EXPECT_EQ(dynamic_cast<assets::IAssetLibrary*>(static_cast<zor::KZorLibrary*>(document)),
              static_cast<assets::IAssetLibrary*>(library));
    EXPECT_STREQ(document->GetRuntimeClassId().GetName(), "VLRNAssetLibrary");
    EXPECT_STREQ(document->GetName(), "TestLibrary");
    // "U", "T" and "M" are the three source objects. The loop below also requires that a
    // definition has the same index on both faces.
    ASSERT_EQ(document->GetSrcObjectCount(), 3);
    for (int i = 0; i < library->GetDefinitionCount(); ++i) {
        zor::KZorObject* definition = SceneFace(library->GetDefinition(i));
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->GetDocument(), document);
        EXPECT_EQ(document->GetSrcObject(i), definition);
    }
}

TEST_F(InstanceFacesTest, InstancesCastBetweenTheirFacesAndAreNamedAfterTheirDefinition) {
    InstanceRef instance = CreateInstance(*library, "M");
    zor::KZorObject* object = SceneFace(instance.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(dynamic_cast<assets::IAssetInstance*>(object), instance.get());
    EXPECT_STREQ(object->GetName(), "M");
    EXPECT_STREQ(object->GetRuntimeClassId().GetName(), "VLRNAssetInstance");
    EXPECT_TRUE(object->Is(zor::KZorObject::ClassId));
    // The instance is made from a library's definition but does not belong to the library's
    // document, unlike the definitions checked in the test above.
    EXPECT_EQ(object->GetDocument(), nullptr);
    EXPECT_EQ(DefinitionName(instance.get()), "M");
    UTF8String schema;
    instance->GetSchema()->GetName(schema);
    EXPECT_EQ(schema.str(), "MaterialSchema");
    // Neither entry in kSchemas names a parent, so the parent schema is null.
    EXPECT_EQ(instance->GetSchema()->GetParentSchema(), nullptr);

    DefinitionRef definition = FindDefinition(*library, "M");
    EXPECT_EQ(dynamic_cast<assets::IAssetDefinition*>(SceneFace(definition.get())),
              definition.get());
    EXPECT_STREQ(SceneFace(definition.get())->GetRuntimeClassId().GetName(), "VLRNAssetDefinition");
}

// Each instance gets fresh instances of the definition's connected definitions, recursively,
// as source objects of the property's scene face.
TEST_F(InstanceFacesTest, ConnectedDefinitionsGiveEachInstanceFreshConnectedInstances) {
    // Two instances of the same definition are needed to tell fresh connected instances from
    // shared ones.
    InstanceRef first = CreateInstance(*library, "M");
    InstanceRef second = CreateInstance(*library, "M");
    EXPECT_EQ(ConnectedNames(first.get(), "map"), (std::vector<std::string>{"T", "U"}));
    EXPECT_EQ(ConnectedNames(first.get(), "bump"), std::vector<std::string>{});

    // The scene property has to list the very same two objects, in the same order, as the asset
    // face's connected instances.
    const zor::KZorProperty scene = SceneFace(first.get())->FindProperty("map", true);
    ASSERT_EQ(scene.GetSrcObjectCount(), 2);
    InstanceRef texture(first->GetProperty(UTF8String("map"))->GetConnectedInstance(0));
    InstanceRef otherTexture(second->GetProperty(UTF8String("map"))->GetConnectedInstance(0));
    EXPECT_EQ(scene.GetSrcObject(0), SceneFace(texture.get()));
    // Both are a "T", yet different objects: a change to the texture of one material cannot reach
    // the other.
    EXPECT_NE(texture.get(), otherTexture.get());
    EXPECT_EQ(ConnectedNames(texture.get(), "t_mask"), (std::vector<std::string>{"U"}));
}

// Connecting through the scene face is connecting instances; objects that are not asset
// instances are no connected instances.
// An instance's scene face is built only when first used; until then its values live apart
// from its definition's, and what the asset face wrote in the meantime is what the scene face
// then shows.
TEST_F(InstanceFacesTest, AnInstanceKeepsTheValuesItWasMadeWithAndShowsItsWritesOnTheSceneFace) {
    DefinitionRef definition = FindDefinition(*library, "M");
    // Both instances are made before the definition is changed below. The first is written through
    // its asset face, while the second stays untouched as a control.
    InstanceRef first(definition->CreateInstance());
    InstanceRef second(definition->CreateInstance());
    zor::KZorProperty definitionColor = SceneFace(definition.get())->FindProperty("color");
    definitionColor.Set(zor::KZorColor(1, 0, 0, 1));
    // The definition turns red and gets flag 0x8 only now, so neither change may show up in the
    // two existing instances.
    definitionColor.SetTesselPropFlags(0x8);

    // Reading and writing through the asset face alone leaves the scene face of this instance
    // unused up to this point. The colour must still be the 0.5 grey it was made with, not the
    // definition's new red.
    auto* color = dynamic_cast<assets::IColorValue*>(
        first->GetMutableProperty(UTF8String("color"))->GetMutableValue());
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(AssetElements(color), (std::vector<std::string>{Color(0.5, 0.5, 0.5, 1)}));
    color->SetColor(0.25, 0.5, 0.75, 1, 0);

    // This is where the scene face of the first instance comes into use. It has to show the colour
    // written just before, with the properties in the definition's order.
    const zor::KZorObject* scene = SceneFace(first.get());
    EXPECT_EQ(PropertyNames(*scene), (std::vector<std::string>{"color", "map", "bump"}));
    EXPECT_EQ(scene->FindProperty("color").Get<zor::KZorColor>(),
              zor::KZorColor(0.25, 0.5, 0.75, 1));
    EXPECT_EQ(scene->FindProperty("color").GetTesselPropFlags(),
              first->GetProperty(UTF8String("color"))->GetFlags());
    // The flags must be those the instance was made with. Taking them from the definition at this
    // late moment would give 0x8.
    EXPECT_NE(scene->FindProperty("color").GetTesselPropFlags(), 0x8u);
    // The second instance was never written, and its scene face is first used here, after the
    // definition turned red. It still has to show 0.5 grey.
    EXPECT_EQ(SceneFace(second.get())->FindProperty("color").Get<zor::KZorColor>(),
              zor::KZorColor(0.5, 0.5, 0.5, 1));
    // The connected instances made with it are source objects of the built property.
    EXPECT_EQ(scene->FindProperty("map").GetSrcObjectCount(), 2);
    EXPECT_EQ(ConnectedNames(first.get(), "map"), (std::vector<std::string>{"T", "U"}));
}

TEST_F(InstanceFacesTest, SceneFaceSourceObjectsAreTheConnectedInstances) {
    InstanceRef material = CreateInstance(*library, "M");
    InstanceRef texture = CreateInstance(*library, "T");
    zor::KZorProperty bump = SceneFace(material.get())->FindProperty("bump", true);
    const assets::IProperty* property = material->GetProperty(UTF8String("bump"));

    zor::KZorTexture* plain = zor::KZorTexture::Create(&manager, "plain");
    // A plain texture is a valid source object but not an asset instance, so the scene face has
    // one source object while the asset face counts zero connected instances.
    bump.ConnectSrcObject(plain);
    EXPECT_EQ(property->GetConnectedInstanceCount(), 0);

    // Whoever connects through the scene face gives the connection its reference.
    texture->AddRef();
    // The property now has two source objects, and the asset face skips the plain one: the texture
    // is connected instance 0 although it was connected second.
    bump.ConnectSrcObject(SceneFace(texture.get()));
    ASSERT_EQ(property->GetConnectedInstanceCount(), 1);
    InstanceRef connected(property->GetConnectedInstance(0));
    EXPECT_EQ(connected.get(), texture.get());

    // Disconnecting through the scene face leaves the connection's reference with the caller, so
    // the Release below balances the earlier AddRef. The texture stays alive through its own
    // InstanceRef.
    bump.DisconnectSrcObject(SceneFace(texture.get()));
    texture->Release();
    EXPECT_EQ(property->GetConnectedInstanceCount(), 0);
    EXPECT_EQ(bump.GetSrcObjectCount(), 1);
    plain->Destroy();
}

TEST_F(InstanceFacesTest, SetConnectedInstanceReplacesTheConnectedInstancesOnly) {
    InstanceRef material = CreateInstance(*library, "M");
    InstanceRef replacement = CreateInstance(*library, "U");
    assets::IProperty* map = material->GetMutableProperty(UTF8String("map"));
    zor::KZorProperty scene = SceneFace(material.get())->FindProperty("map", true);
    zor::KZorTexture* plain = zor::KZorTexture::Create(&manager, "plain");
    // "map" now has three source objects: the "T" and "U" it was created with, and the plain
    // texture.
    scene.ConnectSrcObject(plain);

    // Replaces "T" and "U" together by one instance. The scene face goes from three source objects
    // to two, the plain texture and the replacement.
    map->SetConnectedInstance(replacement.get());
    EXPECT_EQ(map->GetConnectedInstanceCount(), 1);
    InstanceRef connected(map->GetConnectedInstance(0));
    EXPECT_EQ(connected.get(), replacement.get());
    EXPECT_TRUE(scene.IsConnectedSrcObject(plain));
    EXPECT_EQ(scene.GetSrcObjectCount(), 2);

    // Setting the one already connected keeps it.
    map->SetConnectedInstance(replacement.get());
    EXPECT_EQ(map->GetConnectedInstanceCount(), 1);

    // Null clears the connected instances and again leaves the plain texture, which is the one
    // source object left.
    map->SetConnectedInstance(nullptr);
    EXPECT_EQ(map->GetConnectedInstanceCount(), 0);
    EXPECT_EQ(scene.GetSrcObjectCount(), 1);
    plain->Destroy();
}

TEST_F(InstanceFacesTest, CloneCopiesValuesAndSharesConnectedInstances) {
    InstanceRef original = CreateInstance(*library, "M");
    auto* color = dynamic_cast<assets::IColorValue*>(
        original->GetMutableProperty(UTF8String("color"))->GetMutableValue());
    // The value and the connection switch are both changed away from the definition's, so a copy
    // built afresh from the definition would fail the checks below.
    color->SetColor(0.1, 0.2, 0.3, 0.4, 0);
    original->GetMutableProperty(UTF8String("map"))->SetConnectionEnabled(false);

    InstanceRef copy(original->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(DefinitionName(copy.get()), "M");
    auto* copied = dynamic_cast<assets::IColorValue*>(
        copy->GetMutableProperty(UTF8String("color"))->GetMutableValue());
    double r = 0, g = 0, b = 0, a = 0;
    copied->GetColor(r, g, b, a, 0);
    EXPECT_DOUBLE_EQ(r, 0.1);
    EXPECT_DOUBLE_EQ(a, 0.4);
    EXPECT_FALSE(copy->GetProperty(UTF8String("map"))->IsConnectionEnabled());

    // Writing to the copy must not reach the original, whose red is read again and is still 0.1.
    copied->SetColor(0.9, 0.9, 0.9, 0.9, 0);
    color->GetColor(r, g, b, a, 0);
    EXPECT_DOUBLE_EQ(r, 0.1);

    // Unlike values, connected instances are not duplicated: both materials point at the same "T"
    // object.
    InstanceRef shared(original->GetProperty(UTF8String("map"))->GetConnectedInstance(0));
    InstanceRef sharedByCopy(copy->GetProperty(UTF8String("map"))->GetConnectedInstance(0));
    EXPECT_EQ(shared.get(), sharedByCopy.get());
    EXPECT_EQ(ConnectedNames(copy.get(), "map"), (std::vector<std::string>{"T", "U"}));

    // The copy's connections hold references of their own: the texture outlives the original.
    shared.reset();
    sharedByCopy.reset();
    original.reset();
    EXPECT_EQ(ConnectedNames(copy.get(), "map"), (std::vector<std::string>{"T", "U"}));
}

// A copy of an instance whose scene face was never used is made without building the
// original's tree; whatever the copy is made from, both faces of the copy show the original's
// values, in the definition's order, and the two instances keep their own stores.
class InstanceCopyTest : public LibraryTest {};

TEST_F(InstanceCopyTest, CloneOfAnInstanceNeverSeenOnItsSceneFaceHoldsItsValuesOnBothFaces) {
    Load(LibraryText(kSchemas, R"([{"name": "P", "schema": "TextureSchema", "properties": [
        {"name": "amount", "type": "scalar", "value": 1},
        {"name": "weights", "type": "scalar", "flags": 4, "value": [1, 3]},
        {"name": "tint", "type": "color", "value": [0, 0, 0, 1]}]}])"));
    // One way of preparing the original before it is copied. The expected results are the same for
    // each case except for the second weight.
    struct Case {
        const char* name;
        bool changeList;  // a list element written through the asset face
        bool seenFirst;   // the original's scene face used before the copy
    };
    const Case cases[] = {
        {"plain", false, false}, {"list written", true, false}, {"tree built", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstanceRef original = CreateInstance(*library, "P");
        ASSERT_NE(original, nullptr);
        dynamic_cast<assets::IScalarValue*>(
            original->GetMutableProperty(UTF8String("amount"))->GetMutableValue())
            ->SetScalar(0.25, 0);
        original->GetMutableProperty(UTF8String("tint"))->SetConnectionEnabled(false);
        if (c.changeList)
            dynamic_cast<assets::IScalarValue*>(
                original->GetMutableProperty(UTF8String("weights"))->GetMutableValue())
                ->SetScalar(2, 1);
        // The count itself is not needed. The call makes use of the original's scene face, so that
        // the copy is made from an instance whose property tree already exists.
        if (c.seenFirst) SceneFace(original.get())->GetPropertyCount();

        InstanceRef copy(original->Clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(AssetElements(copy->GetProperty(UTF8String("amount"))->GetValue()),
                  std::vector<std::string>{Number(0.25)});
        // "weights" starts as [1, 3]. SetScalar(2, 1) writes 2 at index 1, so the copy must hold
        // [1, 2] in the "list written" case and [1, 3] otherwise.
        const std::vector<std::string> weights = {Number(1), Number(c.changeList ? 2 : 3)};
        EXPECT_EQ(AssetElements(copy->GetProperty(UTF8String("weights"))->GetValue()), weights);
        EXPECT_FALSE(copy->GetProperty(UTF8String("tint"))->IsConnectionEnabled());

        // Writing the copy leaves the original alone, on either face.
        dynamic_cast<assets::IScalarValue*>(
            copy->GetMutableProperty(UTF8String("amount"))->GetMutableValue())
            ->SetScalar(0.75, 0);
        // The copy's scene face is first used here, after 0.75 was written through the asset face,
        // so it must show that value and not the 0.25 it was copied with.
        const zor::KZorObject* scene = SceneFace(copy.get());
        EXPECT_EQ(PropertyNames(*scene), (std::vector<std::string>{"amount", "weights", "tint"}));
        EXPECT_DOUBLE_EQ(scene->FindProperty("amount").Get<double>(), 0.75);
        EXPECT_EQ(scene->FindProperty("amount").GetTesselPropFlags(),
                  copy->GetProperty(UTF8String("amount"))->GetFlags());
        // Unless the case used it earlier, the original's scene face comes into use only now,
        // after the copy was made and changed. It still has to give 0.25.
        EXPECT_DOUBLE_EQ(SceneFace(original.get())->FindProperty("amount").Get<double>(), 0.25);
        EXPECT_EQ(AssetElements(original->GetProperty(UTF8String("amount"))->GetValue()),
                  std::vector<std::string>{Number(0.25)});
    }
}

TEST_F(InstanceFacesTest, SceneFaceCloneIsAnInstanceWithOneReferenceAndNoConnections) {
    InstanceRef original = CreateInstance(*library, "M");
    // The scene face's Clone differs from the asset face's: it copies the object without its
    // connections, so "map" ends up empty instead of sharing "T" and "U".
    zor::KZorObject* object = SceneFace(original.get())->Clone();
    auto* copy = dynamic_cast<assets::IAssetInstance*>(object);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(DefinitionName(copy), "M");
    EXPECT_EQ(copy->GetProperty(UTF8String("map"))->GetConnectedInstanceCount(), 0);
    // Counted after the clone exists. A single Release must lower the count by exactly one, which
    // shows that the clone held one reference and took no connected instances along.
    const int before = library->GetLedger().liveInstances;
    copy->Release();
    EXPECT_EQ(library->GetLedger().liveInstances, before - 1);
}

TEST_F(InstanceFacesTest, TranslateToGenericCallsTheLibrarysHook) {
    InstanceRef material = CreateInstance(*library, "M");
    // Without a hook there is no translation, and the result is null.
    EXPECT_EQ(material->TranslateToGeneric(), nullptr);

    assets::IAssetInstance* seen = nullptr;
    // The hook gives up its reference with release(), and the caller takes it over in
    // "translated". It captures locals by reference, so it must be replaced or cleared before this
    // test returns.
    library->SetTranslateToGenericHook(
        [&](assets::IAssetInstance& given) -> assets::IAssetInstance* {
            seen = &given;
            return CreateInstance(*library, "U").release();
        });
    InstanceRef translated(material->TranslateToGeneric());
    EXPECT_EQ(seen, material.get());
    EXPECT_EQ(DefinitionName(translated.get()), "U");

    // An exception from the hook does not reach the caller of TranslateToGeneric, which gets null
    // just as if no hook were set.
    library->SetTranslateToGenericHook([](assets::IAssetInstance&) -> assets::IAssetInstance* {
        throw std::runtime_error("no translation");
    });
    EXPECT_EQ(material->TranslateToGeneric(), nullptr);
    library->SetTranslateToGenericHook(nullptr);
}

// Instances outlive their library: their values and schema stay, their definition is gone.
TEST_F(InstanceFacesTest, InstancesOutliveTheirLibrary) {
    InstanceRef material = CreateInstance(*library, "M");
    // Counts the library and its definitions together with the material and its connected
    // instances, as the baseline for the comparison after the library is destroyed.
    const int objects = manager.GetObjectCount();
    library->Destroy();
    // The fixture's pointer would otherwise dangle after Destroy.
    library = nullptr;
    EXPECT_EQ(manager.GetDocumentCount(), 0);
    EXPECT_LT(manager.GetObjectCount(), objects);
    EXPECT_EQ(material->GetDefinition(), nullptr);
    UTF8String schema;
    material->GetSchema()->GetName(schema);
    EXPECT_EQ(schema.str(), "MaterialSchema");
    // Both connections are still there, but their definitions are gone, so DefinitionName gives an
    // empty string for each. An empty list would mean that the connections were lost.
    EXPECT_EQ(ConnectedNames(material.get(), "map"), (std::vector<std::string>{"", ""}));
    // Dropping the material must also free the instances connected below it, since the manager is
    // expected to hold no objects afterwards.
    material.reset();
    EXPECT_EQ(manager.GetObjectCount(), 0);
}

}  // namespace
}  // namespace velorin::platform::assets::testing
