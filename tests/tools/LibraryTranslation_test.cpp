// Which saved materials `zorconvert translate` translates, run in-process on the default library.

#include "LibraryTranslation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlrnassetapi/AssetLibrary.h"
#include "zorsdk/zorsdk.h"

namespace zorconvert::testing {
namespace {

namespace assets = velorin::platform::assets;
using Result = TranslationOutcome::Result;

// One saved instance to set up: AddSaved looks definition up by name in the library and gives the
// new instance the name in name.
struct SavedMaterial {
    const char* name;
    const char* definition;
};

// One row of the test: the materials saved beforehand, the option passed to
// TranslateSavedInstances, and what must come back.
struct TranslationCase {
    const char* name;
    bool includeGeneric;
    std::vector<SavedMaterial> saved;
    std::vector<Result> expected;  // one per saved material, in order
    // Equals the saved materials plus one for each Translated in expected, since a translation is
    // saved beside its original. In the first row that is 2 + 1 = 3.
    int savedAfter;
};

// GoogleTest finds this by argument-dependent lookup, so a failing row is printed by its name.
void PrintTo(const TranslationCase& row, std::ostream* os) {
    *os << row.name;
}

class TranslateSavedInstancesTest : public ::testing::TestWithParam<TranslationCase> {
protected:
    // Returns void because the ASSERT macros return from the function they stand in. Every
    // reference taken here is given back here, as the test later expects a ledger of zeros.
    void AddSaved(const SavedMaterial& material) {
        assets::IAssetDefinitionCollection* found =
            library->FindDefinitionsByName(assets::UTF8String(material.definition));
        ASSERT_NE(found, nullptr);
        // Only the first match is used. The definition carries a reference of its own, so the
        // collection can be released before the null check, which keeps that release on both
        // paths.
        assets::IAssetDefinition* definition = found->Next();
        library->ReleaseCollection(found);
        ASSERT_NE(definition, nullptr);
        assets::IAssetInstance* instance = definition->CreateInstance();
        definition->Release();
        ASSERT_NE(instance, nullptr);
        // The cast is to a reference, so an instance that is not a KZorObject throws std::bad_cast
        // instead of giving a null pointer.
        dynamic_cast<zorsdk_cm_infra::KZorObject&>(*instance).SetName(material.name);
        library->AddSavedInstance(instance);
        instance->Release();
    }

    // Declared before library because members are initialized in declaration order and LoadDefault
    // needs a constructed manager.
    zorsdk_cm_infra::KZorSdkManager manager;
    assets::AssetLibrary* library = assets::AssetLibrary::LoadDefault(manager);
};

TEST_P(TranslateSavedInstancesTest, GenericMaterialsAndEarlierTranslationsAreLeft) {
    const TranslationCase& row = GetParam();
    // AddSaved and the call under test both dereference library, so a failed load has to end the
    // test here.
    ASSERT_NE(library, nullptr);
    for (const SavedMaterial& material : row.saved) AddSaved(material);

    const std::vector<TranslationOutcome> outcomes =
        TranslateSavedInstances(manager, *library, row.includeGeneric);

    std::vector<Result> results;
    for (const TranslationOutcome& outcome : outcomes) results.push_back(outcome.result);
    EXPECT_EQ(results, row.expected);
    EXPECT_EQ(library->GetSavedInstanceCount(), row.savedAfter);
    // The saved instances and the translations are the library's; nothing else stays taken.
    const assets::AssetLedger ledger = library->GetLedger();
    // These counts also cover what AddSaved took, because it worked on the same library.
    EXPECT_EQ(ledger.definitionReferences, 0);
    EXPECT_EQ(ledger.openCollections, 0);
    EXPECT_EQ(ledger.openIterators, 0);
}

// Outcomes are compared by position, so expected follows the order of saved. In the fourth row
// only Grey gains a translation: 3 saved materials become 4, although includeGeneric is true and
// two of them are Generic.
const TranslationCase kTranslationCases[] = {
    {"GenericIsLeftByDefault",
     false,
     {{"Tiles", "Ceramic"}, {"Grey", "Generic"}},
     {Result::Translated, Result::AlreadyGeneric},
     3},
    {"GenericIsTranslatedOnRequest",
     true,
     {{"Tiles", "Ceramic"}, {"Grey", "Generic"}},
     {Result::Translated, Result::Translated},
     4},
    {"AnEarlierTranslationIsKept",
     false,
     {{"Tiles", "Ceramic"}, {"Tiles (Generic)", "Generic"}},
     {Result::AlreadyTranslated, Result::AlreadyGeneric},
     2},
    {"AnEarlierTranslationIsNotTranslatedOnRequest",
     true,
     {{"Tiles", "Ceramic"}, {"Tiles (Generic)", "Generic"}, {"Grey", "Generic"}},
     {Result::AlreadyTranslated, Result::Translation, Result::Translated},
     4},
    // Only a Generic instance of that name is a translation: a Ceramic one is not.
    {"ATranslationMustBeGeneric",
     false,
     {{"Tiles", "Ceramic"}, {"Tiles (Generic)", "Ceramic"}},
     {Result::Translated, Result::Translated},
     4},
    // A Generic "(Generic)" material whose original is not in the library is translated.
    {"AnOrphanedTranslationIsAMaterialLikeAnyOther",
     true,
     {{"Lost (Generic)", "Generic"}},
     {Result::Translated},
     2},
};

INSTANTIATE_TEST_SUITE_P(LibraryTranslation, TranslateSavedInstancesTest,
                         ::testing::ValuesIn(kTranslationCases),
                         [](const ::testing::TestParamInfo<TranslationCase>& info) {
                             // Becomes part of the test's name, so each row's name must be unique
                             // and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zorconvert::testing
