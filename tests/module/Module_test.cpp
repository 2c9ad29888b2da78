/*
 * Checks how calls to Module_ConvertersInit and Module_ConvertersRelease are counted, and how that
 * count decides whether the processor class is registered. Each table row lists calls on several
 * managers with their expected results, and the parameterised test replays them in order before it
 * compares the final state. Count and class id are shared by the whole process, so the fixture
 * insists on zero before a row and releases down to zero after it. The last test follows one
 * living processor past the end of the registration.
 */
#include "vlrnasset_converters/Module.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ModuleRegistration.h"
#include "vlrnasset_converters/KZorSceneProcessor.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters::testing {
namespace {

using zorsdk_cm_infra::kZorClassId;
using zorsdk_cm_infra::KZorObject;
using zorsdk_cm_infra::KZorSdkManager;

// The name under which the class is registered, which is spelled differently from the C++ class.
// The tests use it to look the class up and also to occupy the name on managerTaken.
constexpr const char* kClassName = "KZORSceneProcessor";

enum class Call { Init, Release };
// Taken: a manager on which another class already has the processor's class name.
enum class Target { A, B, Taken, Null };

// The result defaults to true, so a row spells it out just for calls that must be refused. Calls
// with a null manager are expected to return true although they change nothing.
struct Step {
    Call call;
    Target target;
    bool result = true;
};

// The count and the two flags describe the state after the last step, not after each one.
struct LifeCycleCase {
    const char* name;
    std::vector<Step> steps;
    int expectedCount;
    bool registeredWithA;
    bool registeredWithB;
};

// Names the row in failure messages.
void PrintTo(const LifeCycleCase& row, std::ostream* os) {
    *os << row.name;
}

// The count is module-wide, so every case starts and ends with it at zero.
class RegistrationLifeCycleTest : public ::testing::TestWithParam<LifeCycleCase> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a count left over from
    // elsewhere cannot distort a row.
    void SetUp() override { ASSERT_EQ(GetRegistrationCount(), 0); }
    // Rows may end with a count above one; SameManagerAgainIsCounted ends at two and needs two
    // passes. This runs while the managers, being members, still exist.
    void TearDown() override {
        while (GetRegistrationCount() > 0) Module_ConvertersRelease(&managerA);
    }

    KZorSdkManager* Manager(Target target) {
        switch (target) {
            case Target::A: return &managerA;
            case Target::B: return &managerB;
            case Target::Taken: return &managerTaken;
            case Target::Null: return nullptr;
        }
        // No enumerator gets here; the line gives the function a value on the path behind the
        // switch.
        return nullptr;
    }

    KZorSdkManager managerA;
    KZorSdkManager managerB;
    KZorSdkManager managerTaken;
    // Must stay below managerTaken, because members are initialised in the order of their
    // declaration and this initialiser uses that manager.
    const kZorClassId takenId = managerTaken.Internal_RegisterZorClass(
        kClassName, KZorObject::ClassId, &KZorObject::SdkManagerCreate, nullptr, nullptr);
};

TEST_P(RegistrationLifeCycleTest, CountAndRegistrationFollowTheCalls) {
    const LifeCycleCase& row = GetParam();
    for (const Step& step : row.steps) {
        KZorSdkManager* manager = Manager(step.target);
        const bool result = step.call == Call::Init ? Module_ConvertersInit(manager)
                                                    : Module_ConvertersRelease(manager);
        // EXPECT and not ASSERT, so the remaining steps and the final checks still run after a
        // mismatch.
        EXPECT_EQ(result, step.result);
    }
    // The other class keeps its name.
    EXPECT_EQ(managerTaken.FindClass(kClassName), takenId);

    EXPECT_EQ(GetRegistrationCount(), row.expectedCount);
    // The static id is valid exactly as long as the count is above zero.
    EXPECT_EQ(KZorSceneProcessor::ClassId.IsValid(), row.expectedCount > 0);
    EXPECT_EQ(managerA.FindClass(kClassName).IsValid(), row.registeredWithA);
    EXPECT_EQ(managerB.FindClass(kClassName).IsValid(), row.registeredWithB);
    // No row expects the class on managerB, so the id is compared for managerA alone.
    if (row.registeredWithA) {
        EXPECT_EQ(managerA.FindClass(kClassName), KZorSceneProcessor::ClassId);
        EXPECT_EQ(KZorSceneProcessor::ClassId.GetParent(), KZorObject::ClassId);
    }
}

// The count does not drop below zero: ExtraReleaseThenInitRegistersAgain goes 1, 0, 0, 1. A
// refused init leaves it alone: SameManagerAgainIsCounted goes 1, 1, 2.
const LifeCycleCase kLifeCycleCases[] = {
    {"SingleInit", {{Call::Init, Target::A}}, 1, true, false},
    {"NestedInitsOneRelease",
     {{Call::Init, Target::A}, {Call::Init, Target::A}, {Call::Release, Target::A}},
     1,
     true,
     false},
    {"NestedPairs",
     {{Call::Init, Target::A},
      {Call::Init, Target::A},
      {Call::Release, Target::A},
      {Call::Release, Target::A}},
     0,
     false,
     false},
    {"UnmatchedRelease", {{Call::Release, Target::A}}, 0, false, false},
    {"InitAfterUnmatchedRelease",
     {{Call::Release, Target::A}, {Call::Init, Target::A}},
     1,
     true,
     false},
    {"ExtraReleaseThenInitRegistersAgain",
     {{Call::Init, Target::A},
      {Call::Release, Target::A},
      {Call::Release, Target::A},
      {Call::Init, Target::A}},
     1,
     true,
     false},
    // One registration serves the whole module: a second manager cannot make processors, so
    // its call fails and is not counted.
    {"SecondManagerIsRefused",
     {{Call::Init, Target::A}, {Call::Init, Target::B, false}},
     1,
     true,
     false},
    {"RefusedManagerLeavesTheCountToTheFirst",
     {{Call::Init, Target::A}, {Call::Init, Target::B, false}, {Call::Release, Target::A}},
     0,
     false,
     false},
    {"SameManagerAgainIsCounted",
     {{Call::Init, Target::A}, {Call::Init, Target::B, false}, {Call::Init, Target::A}},
     2,
     true,
     false},
    {"LastReleaseUnregistersFromItsManager",
     {{Call::Init, Target::A},
      {Call::Init, Target::A},
      {Call::Release, Target::B},
      {Call::Release, Target::A}},
     0,
     false,
     false},
    {"NameTakenOnTheManager", {{Call::Init, Target::Taken, false}}, 0, false, false},
    {"NameTakenThenFreeManager",
     {{Call::Init, Target::Taken, false}, {Call::Init, Target::A}},
     1,
     true,
     false},
    {"NullManagerInit", {{Call::Init, Target::Null}}, 0, false, false},
    {"NullManagerInitWhileRegistered",
     {{Call::Init, Target::A}, {Call::Init, Target::Null}},
     1,
     true,
     false},
    {"NullManagerReleaseWhileRegistered",
     {{Call::Init, Target::A}, {Call::Release, Target::Null}},
     1,
     true,
     false},
};

INSTANTIATE_TEST_SUITE_P(Module, RegistrationLifeCycleTest, ::testing::ValuesIn(kLifeCycleCases),
                         [](const ::testing::TestParamInfo<LifeCycleCase>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and wants them unique, which binds the names in the table.
                             return std::string(info.param.name);
                         });

TEST(ModuleRegistrationTest, ProcessorsOutliveTheRegistrationWithTheInvalidClassId) {
    KZorSdkManager manager;
    ASSERT_TRUE(Module_ConvertersInit(&manager));
    // The second init lifts the count to two, so the first release below keeps the class
    // registered and the second one ends the registration.
    ASSERT_TRUE(Module_ConvertersInit(&manager));
    KZorSceneProcessor* processor = KZorSceneProcessor::Create(&manager, "Processor");
    ASSERT_NE(processor, nullptr);
    // A copy is needed, because the static id turns invalid with the last release.
    const kZorClassId registered = KZorSceneProcessor::ClassId;
    EXPECT_EQ(processor->GetClassId(), registered);

    Module_ConvertersRelease(&manager);
    EXPECT_EQ(processor->GetClassId(), registered);

    Module_ConvertersRelease(&manager);
    EXPECT_FALSE(processor->GetClassId().IsValid());
    EXPECT_EQ(KZorSceneProcessor::Create(&manager, "After release"), nullptr);
    // Destroying a processor has to work without the registration too.
    processor->Destroy();
}

}  // namespace
}  // namespace vlrnasset_converters::testing
