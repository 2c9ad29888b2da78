/*
 * Checks how a scene processor is created, cloned, copied and destroyed, and which parts of its
 * state survive each of these. PrepareSource gives the fixture's processor a library, two set
 * flags and a property, and ExpectFreshFields then shows whether a clone started anew. The name
 * and the property belong to the SDK object and travel with a clone, while the C++ fields travel
 * only through the copy constructor. Two tests change the class registrations of the shared
 * manager and put them back before they end, because the fixture's teardown releases the module
 * once more.
 */
#include "vlrnasset_converters/KZorSceneProcessor.h"

#include <gtest/gtest.h>

#include "SceneProcessorTestAccess.h"
#include "vlrnasset_converters/Module.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters::testing {
namespace {

using zorsdk_cm_infra::DTDouble;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorProperty;
using zorsdk_cm_infra::KZorScene;
using zorsdk_cm_infra::KZorSdkManager;
using Access = KZorSceneProcessorTestAccess;

constexpr const char* kMinimalLibrary = R"({
  "format": "vlrnassetlib", "version": 1, "name": "Minimal", "schemas": [], "definitions": []
})";

class SceneProcessorLifeCycleTest : public ProcessorFixture {
protected:
    // A processor that has been given a library and has both flags set, with one property of
    // its own so that the SDK-level state of a clone can be seen.
    void PrepareSource() {
        // The library differs from the null that a fresh processor holds, so a clone that wrongly
        // carried the pointer over would be noticed. ASSERT_NE returns from the enclosing
        // function, which is why this helper returns void.
        UseLibrary(kMinimalLibrary);
        ASSERT_NE(library, nullptr);
        Access::SetReplacePhongLambert(*processor, true);
        Access::SetConnectedToScene(*processor, true);
        // The property hangs on the SDK object and is not a C++ member, so it reaches a clone
        // through the SDK's own copying. Reading 2.5 back from the clone proves that this copying
        // ran.
        KZorProperty weight = KZorProperty::Create(processor, "Weight", DTDouble);
        weight.Set(2.5);
    }

    // The state right after creation: the manager pointer is set, the library is null and both
    // flags are false. It serves created processors as well as clones.
    static void ExpectFreshFields(const KZorSceneProcessor& clone, KZorSdkManager* manager) {
        EXPECT_EQ(Access::GetSdkManager(clone), manager);
        EXPECT_EQ(Access::GetAssetLibrary(clone), nullptr);
        EXPECT_FALSE(Access::IsConnectedToScene(clone));
        EXPECT_FALSE(Access::GetReplacePhongLambert(clone));
    }
};

TEST_F(SceneProcessorLifeCycleTest, CreateGivesARegisteredProcessorWithEmptyFields) {
    EXPECT_STREQ(processor->GetName(), "Processor");
    EXPECT_EQ(processor->GetClassId(), KZorSceneProcessor::ClassId);
    EXPECT_TRUE(processor->Is(KZorSceneProcessor::ClassId));
    EXPECT_TRUE(processor->Is(KZorObject::ClassId));
    EXPECT_EQ(processor->GetZorSdkManager(), &manager);
    // The fixture's processor has no library at this point, so this fixes the baseline that the
    // clone tests compare against.
    ExpectFreshFields(*processor, &manager);
}

TEST_F(SceneProcessorLifeCycleTest, CreateInAContainerConnectsTheProcessorToIt) {
    KZorObject* container = KZorObject::Create(&manager, "Container");
    KZorSceneProcessor* inContainer = KZorSceneProcessor::Create(container, "Inside");
    ASSERT_NE(inContainer, nullptr);
    EXPECT_TRUE(container->IsConnectedSrcObject(inContainer));
    EXPECT_EQ(Access::GetSdkManager(*inContainer), &manager);
    // The cast picks the overload that takes a container. A bare nullptr would fit the manager
    // overload equally well and not compile.
    EXPECT_EQ(KZorSceneProcessor::Create(static_cast<KZorObject*>(nullptr), "None"), nullptr);
}

// The class id is shared by the whole module and belongs to the fixture's manager, so another
// manager has no class to make the processor from.
TEST_F(SceneProcessorLifeCycleTest, SecondManagerCannotCreateProcessors) {
    KZorSdkManager other;
    EXPECT_EQ(KZorSceneProcessor::Create(&other, "Elsewhere"), nullptr);
}

TEST_F(SceneProcessorLifeCycleTest, ClonesTakeTheSdkStateButNoneOfTheFields) {
    PrepareSource();
    // Without arguments the clone keeps the source's name, whereas CreateForClone below takes the
    // new name from its caller.
    KZorSceneProcessor* typed = processor->TypedClone();
    ASSERT_NE(typed, nullptr);
    EXPECT_NE(typed, processor);
    EXPECT_EQ(typed->GetClassId(), KZorSceneProcessor::ClassId);
    EXPECT_STREQ(typed->GetName(), "Processor");
    EXPECT_DOUBLE_EQ(typed->FindProperty("Weight").Get<double>(), 2.5);
    ExpectFreshFields(*typed, &manager);

    KZorSceneProcessor* forClone = KZorSceneProcessor::CreateForClone(&manager, "Copy", processor);
    ASSERT_NE(forClone, nullptr);
    EXPECT_STREQ(forClone->GetName(), "Copy");
    EXPECT_DOUBLE_EQ(forClone->FindProperty("Weight").Get<double>(), 2.5);
    ExpectFreshFields(*forClone, &manager);
}

TEST_F(SceneProcessorLifeCycleTest, TypedCloneIntoAContainerConnectsTheClone) {
    KZorObject* container = KZorObject::Create(&manager, "Container");
    KZorSceneProcessor* clone = processor->TypedClone(container, KZorObject::eDeepClone);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(container->IsConnectedSrcObject(clone));
}

TEST_F(SceneProcessorLifeCycleTest, CopyConstructionCarriesEveryField) {
    PrepareSource();
    // Built directly by the C++ constructor and not through Create, so it lives on the stack and
    // ends with the test.
    const KZorSceneProcessor copy(*processor);
    EXPECT_STREQ(copy.GetName(), "Processor");
    EXPECT_EQ(copy.GetClassId(), KZorSceneProcessor::ClassId);
    EXPECT_EQ(Access::GetSdkManager(copy), &manager);
    // The same pointer is expected: the copy shares the library with its source and gets none of
    // its own.
    EXPECT_EQ(Access::GetAssetLibrary(copy), library);
    EXPECT_TRUE(Access::IsConnectedToScene(copy));
    EXPECT_TRUE(Access::GetReplacePhongLambert(copy));
}

TEST_F(SceneProcessorLifeCycleTest, TypedCloneGivesNullOnceTheClassIsUnregistered) {
    // Undoes the fixture's single init, so the count falls to zero and the class is unregistered
    // while the processor itself lives on.
    Module_ConvertersRelease(&manager);
    const int objectsBefore = manager.GetObjectCount();
    EXPECT_EQ(processor->TypedClone(), nullptr);
    EXPECT_EQ(KZorSceneProcessor::CreateForClone(&manager, "Copy", processor), nullptr);
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
    Module_ConvertersInit(&manager);  // for TearDown's release
}

// A processor whose SDK clone comes out as an object of another class.
class ForeignCloningProcessor : public KZorSceneProcessor {
public:
    // The factory the manager calls for this class. Its parameter list is the one that
    // registration expects, hence the two unnamed strings. Construct runs as a second step, once
    // the object exists.
    static KZorObject* CreateForeign(KZorSdkManager* manager, const char* name,
                                     const KZorObject* source, const char*, const char*) {
        auto* object = new ForeignCloningProcessor(*manager, name);
        object->Construct(source);
        return object;
    }
    // Gives back a plain KZorObject, so the result cannot be cast to a processor. That is the case
    // TypedClone has to detect.
    KZorObject* Clone(KZorObject* container, ECloneType) const override {
        return container ? KZorObject::Create(container, "Foreign")
                         : KZorObject::Create(GetZorSdkManager(), "Foreign");
    }

private:
    ForeignCloningProcessor(KZorSdkManager& manager, const char* name)
        : KZorSceneProcessor(manager, name) {}
};

TEST_F(SceneProcessorLifeCycleTest, TypedCloneDestroysAndRefusesACloneOfAnotherClass) {
    const auto foreignClass =
        manager.Internal_RegisterZorClass("ForeignCloningProcessor", KZorSceneProcessor::ClassId,
                                          &ForeignCloningProcessor::CreateForeign);
    ASSERT_TRUE(foreignClass.IsValid());
    auto* foreign =
        dynamic_cast<KZorSceneProcessor*>(manager.CreateClass(foreignClass, "Foreign source"));
    ASSERT_NE(foreign, nullptr);

    // Taken while the source already exists. Clone adds one object and TypedClone has to remove it
    // again, so the count must come out unchanged.
    const int objectsBefore = manager.GetObjectCount();
    EXPECT_EQ(foreign->TypedClone(), nullptr);
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
    // Goes before the unregistration, so that no object of the class is left when the class
    // disappears.
    foreign->Destroy();
    manager.Internal_UnregisterZorClass(foreignClass);
}

TEST_F(SceneProcessorLifeCycleTest, DestroyRemovesTheProcessorAndItsConnections) {
    KZorObject* container = KZorObject::Create(&manager, "Container");
    KZorSceneProcessor* inContainer = KZorSceneProcessor::Create(container, "Inside");
    ASSERT_NE(inContainer, nullptr);
    // Counts the container and the processor inside it. Destroy lowers the total by one and the
    // container's sources from one to zero.
    const int objectsBefore = manager.GetObjectCount();
    inContainer->Destroy();
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore - 1);
    EXPECT_EQ(container->GetSrcObjectCount(), 0);
}

TEST_F(SceneProcessorLifeCycleTest, SetAssetLibraryStoresAndClears) {
    UseLibrary(kMinimalLibrary);
    EXPECT_EQ(Access::GetAssetLibrary(*processor), library);
    processor->SetAssetLibrary(nullptr);
    EXPECT_EQ(Access::GetAssetLibrary(*processor), nullptr);
    KZorScene* scene = KZorScene::Create(&manager, "Scene");
    EXPECT_FALSE(processor->Process(scene, false, false));
}

}  // namespace
}  // namespace vlrnasset_converters::testing
