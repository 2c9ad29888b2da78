/*
 * Tests the lookup by schema name, then runs the translations of the schema table over materials
 * that lack the properties, that have textures connected, or that come fresh from the default
 * library. The lookup tests bring small tables of their own, while the others take their rows from
 * SchemaTableRows() or look them up by name. Around a translation the library's ledger is compared
 * before and after, so a reference that is kept or given back once too often fails the test. The
 * first ledger is taken with the material ready, which makes the material part of the baseline.
 */
#include "SchemaTranslationTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TranslationTestSupport.h"
#include "Translations.h"

namespace vlrnasset_converters::generic_translation::testing {
namespace {

// A null function closes the table, not a null name: the first row has a name but no function, so
// the search for "Stone" has to stop there although a usable row follows.
TEST(FindSchemaTranslationTest, ATableClosedAtItsFirstRowFindsNothing) {
    const SchemaTranslation table[] = {
        {"Ceramic", nullptr}, {"Stone", &TranslateStone}, {nullptr, nullptr}};
    EXPECT_EQ(FindSchemaTranslation(table, "Ceramic"), nullptr);
    EXPECT_EQ(FindSchemaTranslation(table, "Stone"), nullptr);
}

TEST(FindSchemaTranslationTest, RowsAfterTheClosingRowAreNotReached) {
    const SchemaTranslation table[] = {
        {"Ceramic", &TranslateCeramic}, {nullptr, nullptr}, {"Stone", &TranslateStone}};
    EXPECT_EQ(FindSchemaTranslation(table, "Ceramic"), &TranslateCeramic);
    EXPECT_EQ(FindSchemaTranslation(table, "Stone"), nullptr);
}

// Names need not be unique, so the order of the rows decides: row 0 hides row 1.
TEST(FindSchemaTranslationTest, TheFirstEqualRowWins) {
    const SchemaTranslation table[] = {
        {"Ceramic", &TranslateCeramic}, {"Ceramic", &TranslateStone}, {nullptr, nullptr}};
    EXPECT_EQ(FindSchemaTranslation(table, "Ceramic"), &TranslateCeramic);
}

class EveryTranslationTest : public TranslationTest {};

TEST_F(EveryTranslationTest, GivesNullAndTakesNothingWithoutAGenericDefinition) {
    // The reload comes first because it replaces the library that the material is made from.
    ReloadLibrary([](nlohmann::json& library) { RemoveDefinition(library, "Generic"); });
    const InstanceRef material = Make("Ceramic");
    // The same Ceramic material goes through the function of every row, whatever its schema, since
    // the missing Generic definition has to give null in all of them.
    for (const SchemaTranslation& row : SchemaTableRows()) {
        SCOPED_TRACE(row.schemaName);
        const AssetLedger before = Ledger();
        // No InstanceRef takes the result because null is the expected answer; the ledger check
        // then shows that the failed attempt left no reference behind.
        EXPECT_EQ(row.translate(*material, *mLibrary), nullptr);
        EXPECT_EQ(Ledger(), before);
    }
}

TEST_F(EveryTranslationTest, TranslatesAMaterialThatHasNoneOfTheRequiredProperties) {
    // The readers meet no property at all: every value reads as 0, false, black or no texture,
    // and the translation still gives a Generic instance.
    const InstanceRef material = Make("Empty");
    for (const SchemaTranslation& row : SchemaTableRows()) {
        SCOPED_TRACE(row.schemaName);
        const InstanceRef generic = Translate(row.translate, *material);
        ASSERT_NE(generic, nullptr);
        ExpectNoTexture(*generic, "generic_diffuse");
        ExpectNoTexture(*generic, "generic_bump_map");
    }
}

// A material of each schema with a texture on every texture property and the choices that
// make the translation read them, and how many texture copies (or bitmaps) the result holds.
struct TexturedMaterial {
    // Serves both as the key into the schema table and as the name of the fixture definition the
    // material is made from.
    const char* schema;
    std::vector<Setting> settings;
    std::vector<const char*> textured;
    // Counts what arrives, not what was connected: the first Ceramic row connects three textures
    // and expects 2 on generic_diffuse and generic_bump_map together, while Mirror connects one
    // and expects 0.
    int newTextures;
};

// clang-format off
const TexturedMaterial kTexturedMaterials[] = {
    {"Ceramic", {{"ceramic_bump", 2},
    {"ceramic_pattern", 1}},
     {"ceramic_color", "ceramic_bump_map", "ceramic_pattern_map"}, 2},
    {"Concrete", {{"concrete_finish", 4}},
    {"concrete_color", "concrete_bump_map"}, 2},
    {"Concrete", {{"concrete_finish", 0}},
    {"concrete_color"}, 2},  // the broom bitmap,
    {"Glazing", {{"glazing_transmittance_color", 6}},
    {"glazing_transmittance_map"}, 1},
    {"Hardwood", {{"hardwood_imperfections", 1}},
    {"hardwood_color"}, 2},
    {"Hardwood", {{"hardwood_imperfections", 2}},
    {"hardwood_color", "hardwood_imperfections_shader"}, 2},
    {"MasonryCMU", {{"masonrycmu_pattern", 1}},
    {"masonrycmu_color", "masonrycmu_pattern_map"}, 2},
    {"Metal", {{"metal_type", 1},
    {"metal_pattern", 4}},
    {"metal_color", "metal_pattern_shader"}, 1},
    {"MetallicPaint", {{"metallicpaint_finish", 1}},
    {"metallicpaint_base_color"}, 2},  // copy and peel bitmap,
    {"Mirror", {},
    {"mirror_tintcolor"}, 0},
    {"PlasticVinyl", {{"plasticvinyl_bump", 1},
    {"plasticvinyl_pattern", 1}},
     {"plasticvinyl_color", "plasticvinyl_bump_map", "plasticvinyl_pattern_map"}, 2},
    {"SolidGlass", {{"solidglass_transmittance", 6},
    {"solidglass_bump_enable", 3}},
     {"solidglass_transmittance_custom_color", "solidglass_bump_map"}, 2},
    {"Stone", {{"stone_bump", 1},
    {"stone_pattern", 1}},
    {"stone_color", "stone_bump_map", "stone_pattern_map"}, 2},
    {"WallPaint", {},
    {"wallpaint_color"}, 0},
    {"Water", {{"water_tint_enable", 7}},
    {"water_tint_color"}, 0},
    {"Decal", {},
    {"decal_opacity"}, 0},
    {"DecalAppearance", {},
    {"decApp_diffuse", "decApp_bump_map", "decApp_self_illum_filter_map"}, 1},
    {"Fabric", {{"fabric_bump", 2}},
    {"fabric_color", "fabric_bump_map"}, 2},
};
// clang-format on

TEST_F(EveryTranslationTest, HoldsNewReferencesOnlyInTheResultAndItsTextureCopies) {
    // Filled as the rows run and compared with the schema table at the end, so a schema added to
    // that table without a row here fails the test.
    std::vector<std::string> covered;
    for (const TexturedMaterial& row : kTexturedMaterials) {
        SCOPED_TRACE(row.schema);
        covered.emplace_back(row.schema);
        const TranslationFunction translate =
            FindSchemaTranslation(kSchemaTranslationTable, row.schema);
        ASSERT_NE(translate, nullptr);
        const InstanceRef material = MakeMaterial(row.schema, row.settings);
        for (const char* property : row.textured)
            ConnectBitmap(*material, property, L"texture.png");

        const AssetLedger before = Ledger();
        // Translate() checks for 1 + newTextures new instances, 3 for the Ceramic row. The loop
        // below then shows that the copies hang on these two properties and are not held
        // elsewhere.
        InstanceRef generic = Translate(translate, *material, row.newTextures);
        ASSERT_NE(generic, nullptr);
        int connected = 0;
        for (const char* property : {"generic_diffuse", "generic_bump_map"})
            connected += GetConnection(*generic, property).count;
        EXPECT_EQ(connected, row.newTextures);

        // Ending the result ends everything the translation made.
        generic.reset();
        EXPECT_EQ(Ledger(), before);
    }
    // "Generic" shares its connected objects instead of copying them; it has tests of its own.
    for (const SchemaTranslation& row : SchemaTableRows()) {
        // The std::string makes this a comparison of text instead of addresses.
        if (std::string(row.schemaName) == "Generic") continue;
        EXPECT_NE(std::find(covered.begin(), covered.end(), row.schemaName), covered.end())
            << row.schemaName;
    }
}

TEST(DefaultLibraryTest, TranslatesAFreshMaterialOfEverySchemaAndGivesEverythingBack) {
    zorsdk_cm_infra::KZorSdkManager manager;
    AssetLibrary* library = AssetLibrary::LoadDefault(manager);
    ASSERT_NE(library, nullptr);
    for (const SchemaTranslation& row : SchemaTableRows()) {
        SCOPED_TRACE(row.schemaName);
        InstanceRef material = CreateDefinitionInstance(*library, row.schemaName);
        ASSERT_NE(material, nullptr) << "the default library has no such material";
        const AssetLedger before = library->GetLedger();
        // The InstanceRef takes over the reference that the translation returns, so the reset()
        // below can end the result before the ledgers are compared.
        InstanceRef generic(row.translate(*material, *library));
        ASSERT_NE(generic, nullptr);
        EXPECT_EQ(GetDefinitionName(*generic), "Generic");
        generic.reset();
        EXPECT_EQ(library->GetLedger(), before);
    }
    // Each material goes out of scope at the end of its round, so nothing may be left here.
    EXPECT_EQ(library->GetLedger(), AssetLedger{});
}

}  // namespace
}  // namespace vlrnasset_converters::generic_translation::testing
