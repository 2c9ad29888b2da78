#pragma once

// Shared fixture of the translation tests: the fixture library (one definition per translated
// schema, see tests/data/generic_translation/README.md), materials made from it with values set
// through the asset API, bitmaps connected to their texture properties, readers of the values
// and connections of a Generic result, and the two kinds of translation table (decision tables
// and bump-versus-pattern tables) with the one test of each that the test files instantiate.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "SchemaTranslationTable.h"
#include "TranslationHelpers.h"
#include "vlrnasset_converters/GenericMaterialTranslator.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters::generic_translation::testing {

using velorin::platform::assets::AssetLedger;
using velorin::platform::assets::AssetLibrary;
using velorin::platform::core::string::UTF8String;

/// A value set on a material or expected on a Generic instance: integers (and enumerations),
/// scalars, booleans and colours.
using Value = std::variant<int, double, bool, Color>;

struct Setting {
    const char* property;
    Value value;
};

/// The folder of the test data.
std::string TestDataFolder();

/// What a property of an instance holds as a connection.
struct Connection {
    InstanceRef instance;  // the first connected instance (a reference of our own), or null
    int count = 0;
    bool enabled = false;
};

Connection GetConnection(const IAssetInstance& instance, const char* property);

/// Typed reads of an instance's value at index 0; a missing property or another kind of value
/// is reported as a test failure.
double GetScalar(const IAssetInstance& instance, const char* property);
int GetInteger(const IAssetInstance& instance, const char* property);
bool GetBoolean(const IAssetInstance& instance, const char* property);
Color GetColor(const IAssetInstance& instance, const char* property);
std::wstring GetUri(const IAssetInstance& instance, const char* property);
/// The name of the definition the instance was made from.
std::string GetDefinitionName(const IAssetInstance& instance);

/// Sets a value through the asset API; a missing property or another kind of value is a test
/// failure.
void SetValue(IAssetInstance& instance, const char* property, const Value& value);
void SetUri(IAssetInstance& instance, const char* property, const wchar_t* uri);

/// Expects the instance's property to hold the value: scalars and colour components with
/// EXPECT_DOUBLE_EQ, the rest with EXPECT_EQ.
void ExpectValue(const IAssetInstance& instance, const char* property, const Value& expected);
void ExpectColor(const IAssetInstance& instance, const char* property, const Color& expected);

/// Expects that, from before to after, exactly newInstances instances came to life each holding
/// exactly one reference, and that no definition, collection or iterator was left open.
void ExpectOnlyNewInstances(const AssetLedger& before, const AssetLedger& after, int newInstances);

/// The rows of the schema table before its closing row.
std::vector<SchemaTranslation> SchemaTableRows();

/// A single-precision value as it reads back from a double property.
constexpr double Float(float value) {
    return static_cast<double>(value);
}

/// The guarded translation the schema table gives for the schema, as the host reaches it; a
/// schema without a row is a test failure (and null).
TranslationFunction TranslationOf(const char* schema);

/// One case of a decision table: the choices set on a material and the values its Generic
/// translation must hold, and how many texture copies (or bitmaps) the translation makes.
struct DecisionCase {
    const char* name;
    std::vector<Setting> choices;
    std::vector<Setting> expected;
    int newTextures = 0;
};

/// How a translation's enumerated choices select Generic values. Every case also sets the
/// common choices and expects the common values.
struct DecisionTable {
    using Case = DecisionCase;
    const char* schema;
    std::vector<Setting> commonChoices;
    std::vector<Setting> commonExpected;
    std::vector<DecisionCase> cases;
};

/// Which of a material's two textures (or amounts) a translation chose for the bump map.
enum class Chosen { kNone, kBump, kPattern };

/// One combination of choices and connected textures, and what the Generic bump map and
/// amount must be. The fixture's bump amounts are 0.3 and its pattern amounts 0.7.
struct BumpPatternCase {
    const char* name;
    int bumpChoice;
    int patternChoice;
    bool bumpTexture;
    bool patternTexture;
    bool enabled;  // the connection flag of both textures
    Chosen map;
    Chosen amount;
};

/// How a schema that has both a bump texture and a pattern texture chooses between them.
struct BumpPatternTable {
    using Case = BumpPatternCase;
    const char* schema;
    const char* bumpChoice;
    const char* bumpMap;
    const char* patternChoice;
    const char* patternMap;
    std::vector<BumpPatternCase> cases;
};

/// A case of a table as a test parameter, named after the case.
template <class Table>
struct TableCase {
    const char* name;
    const Table* table;
    const typename Table::Case* row;
};

/// Every case of the table, for INSTANTIATE_TEST_SUITE_P. The table must outlive the tests.
template <class Table>
std::vector<TableCase<Table>> CasesOf(const Table& table) {
    std::vector<TableCase<Table>> cases;
    for (const auto& row : table.cases) cases.push_back({row.name, &table, &row});
    return cases;
}

/// A test with its own SDK manager and the fixture library. TearDown checks that the library's
/// ledger is balanced, so every test gives back all it took.
class TranslationTest : public ::testing::Test {
protected:
    using LibraryEdit = std::function<void(nlohmann::json& library)>;

    void SetUp() override;
    void TearDown() override;

    /// Replaces the library by the fixture library changed by edit.
    void ReloadLibrary(const LibraryEdit& edit);
    /// The fixture library's text after edit.
    static std::string FixtureText(const LibraryEdit& edit = nullptr);
    /// Removes the definition of that name from a library text.
    static void RemoveDefinition(nlohmann::json& library, const std::string& name);
    /// The property object of a definition, for edits; fails the test when absent.
    static nlohmann::json& DefinitionProperty(nlohmann::json& library,
                                              const std::string& definition,
                                              const std::string& property);
    /// Removes one property of a definition.
    static void RemoveProperty(nlohmann::json& library, const std::string& definition,
                               const std::string& property);

    /// A new instance of the library's definition of that name; fails the test when absent.
    InstanceRef Make(const char* definition) const;
    /// Makes a material and sets the values on it.
    InstanceRef MakeMaterial(const char* definition, const std::vector<Setting>& settings) const;
    /// Connects a new "UnifiedBitmap" showing file to the material's property with the enabled
    /// flag. Returns the bitmap (borrowed: the property holds it) so that tests can tell it from
    /// a copy.
    IAssetInstance* ConnectBitmap(IAssetInstance& material, const char* property,
                                  const wchar_t* file, bool enabled = true) const;

    /// Translates with ledger checks: afterwards the library holds exactly 1 + newTextures new
    /// instances (the result and the texture copies connected to it) and nothing else open.
    InstanceRef Translate(TranslationFunction translate, const IAssetInstance& material,
                          int newTextures = 0);

    /// Expects the property to hold a single copy of original (another instance showing the same
    /// file) with the enabled flag.
    static void ExpectTextureCopy(const IAssetInstance& generic, const char* property,
                                  const IAssetInstance* original, bool enabled);
    /// Expects the property to hold no connection.
    static void ExpectNoTexture(const IAssetInstance& generic, const char* property);

    AssetLedger Ledger() const { return mLibrary->GetLedger(); }

    zorsdk_cm_infra::KZorSdkManager mManager;
    AssetLibrary* mLibrary = nullptr;
};

/// The decision tables of the translations: each file instantiates it with the cases of its
/// tables (INSTANTIATE_TEST_SUITE_P(<Table>, DecisionTableTest, ValuesIn(CasesOf(table)), ...)).
class DecisionTableTest : public TranslationTest,
                          public ::testing::WithParamInterface<TableCase<DecisionTable>> {};

/// The bump-versus-pattern tables, instantiated the same way.
class BumpPatternTest : public TranslationTest,
                        public ::testing::WithParamInterface<TableCase<BumpPatternTable>> {};

/// Prints a table-driven case by its name in failure messages. A test file whose rows live in
/// an unnamed namespace makes it visible there with a using-declaration.
template <class Row, class = decltype(std::declval<const Row&>().name)>
std::ostream& operator<<(std::ostream& os, const Row& row) {
    return os << row.name;
}

/// Names table-driven cases after their name member.
struct CaseName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};

}  // namespace vlrnasset_converters::generic_translation::testing
