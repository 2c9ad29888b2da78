/*
 * Provides what the translation tests share: typed access to instance properties, edits of the
 * fixture's JSON, checks on ledgers and textures, and the bodies of two table-driven tests.
 * SetUp() loads a library from the fixture text, a test may replace it with ReloadLibrary(),
 * instances are made from whichever library is current, and TearDown() expects all references to
 * be gone. The helpers report a missing property or a wrong type as a test failure and then return
 * a neutral value, so the caller can go on.
 */
#include "TranslationTestSupport.h"

#include <fstream>
#include <sstream>

namespace vlrnasset_converters::generic_translation::testing {

namespace assets = velorin::platform::assets;
using velorin::platform::core::string::UTF8String;

namespace {

// Records a failure that does not stop the test and returns null, so callers still have to check
// the pointer.
const IProperty* FindProperty(const IAssetInstance& instance, const char* property) {
    const IProperty* found = instance.GetProperty(UTF8String(property));
    if (!found) ADD_FAILURE() << "the instance has no property \"" << property << "\"";
    return found;
}

// The dynamic_cast tests the kind of value, and it also passes on a null value as null, so a
// property without a value is reported by the same message.
template <class Typed>
const Typed* FindTypedValue(const IAssetInstance& instance, const char* property) {
    const IProperty* found = FindProperty(instance, property);
    if (!found) return nullptr;
    const auto* value = dynamic_cast<const Typed*>(found->GetValue());
    if (!value) ADD_FAILURE() << "\"" << property << "\" holds another kind of value";
    return value;
}

// Goes through the mutable accessors, which the setters below need. It reports the same two
// failures as the reading pair above, so a misspelled setting cannot go unnoticed.
template <class Typed>
Typed* FindWritableValue(IAssetInstance& instance, const char* property) {
    IProperty* found = instance.GetMutableProperty(UTF8String(property));
    if (!found) {
        ADD_FAILURE() << "the instance has no property \"" << property << "\"";
        return nullptr;
    }
    auto* value = dynamic_cast<Typed*>(found->GetMutableValue());
    if (!value) ADD_FAILURE() << "\"" << property << "\" holds another kind of value";
    return value;
}

}  // namespace

std::string TestDataFolder() {
    return VLRN_GENERIC_TRANSLATION_TEST_DATA;
}

// The returned Connection owns a reference to the connected instance. While it lives the ledger is
// higher, so let it go before comparing ledgers.
Connection GetConnection(const IAssetInstance& instance, const char* property) {
    Connection connection;
    if (const IProperty* found = FindProperty(instance, property)) {
        connection.count = found->GetConnectedInstanceCount();
        connection.instance.reset(found->GetConnectedInstance(0));
        connection.enabled = found->IsConnectionEnabled();
    }
    return connection;
}

// The 0.0 only lets the test go on: a failure has already been recorded, so a test that expects
// 0.0 cannot pass because of a missing property.
double GetScalar(const IAssetInstance& instance, const char* property) {
    const auto* value = FindTypedValue<assets::IScalarValue>(instance, property);
    return value ? value->GetScalar(0) : 0.0;
}

int GetInteger(const IAssetInstance& instance, const char* property) {
    const auto* value = FindTypedValue<assets::IIntegerValue>(instance, property);
    return value ? value->GetInteger(0) : 0;
}

bool GetBoolean(const IAssetInstance& instance, const char* property) {
    const auto* value = FindTypedValue<assets::IBooleanValue>(instance, property);
    return value && value->GetBoolean(0);
}

Color GetColor(const IAssetInstance& instance, const char* property) {
    Color color;
    if (const auto* value = FindTypedValue<assets::IColorValue>(instance, property))
        value->GetColor(color.red, color.green, color.blue, color.alpha, 0);
    return color;
}

std::wstring GetUri(const IAssetInstance& instance, const char* property) {
    WideString uri;
    if (const auto* value = FindTypedValue<assets::IUriValue>(instance, property))
        value->GetUri(uri, 0);
    return uri.str();
}

std::string GetDefinitionName(const IAssetInstance& instance) {
    assets::IAssetDefinition* definition = instance.GetDefinition();
    if (!definition) return std::string();
    UTF8String name;
    definition->GetName(name);
    // GetDefinition() hands out a reference, which is released here by hand once the name has been
    // read.
    definition->Release();
    return name.str();
}

// The type held by the variant selects the value interface, and nothing is converted. A setting
// written as 3 needs an integer property and one written as 3.0 a scalar property; otherwise
// FindWritableValue() records a failure.
void SetValue(IAssetInstance& instance, const char* property, const Value& value) {
    if (const auto* integer = std::get_if<int>(&value)) {
        if (auto* target = FindWritableValue<assets::IIntegerValue>(instance, property))
            target->SetInteger(*integer, 0);
    } else if (const auto* scalar = std::get_if<double>(&value)) {
        if (auto* target = FindWritableValue<assets::IScalarValue>(instance, property))
            target->SetScalar(*scalar, 0);
    } else if (const auto* boolean = std::get_if<bool>(&value)) {
        if (auto* target = FindWritableValue<assets::IBooleanValue>(instance, property))
            target->SetBoolean(*boolean, 0);
    } else if (const auto* color = std::get_if<Color>(&value)) {
        if (auto* target = FindWritableValue<assets::IColorValue>(instance, property))
            target->SetColor(color->red, color->green, color->blue, color->alpha, 0);
    }
}

void SetUri(IAssetInstance& instance, const char* property, const wchar_t* uri) {
    if (auto* target = FindWritableValue<assets::IUriValue>(instance, property))
        target->SetUri(WideString(uri), 0);
}

void ExpectColor(const IAssetInstance& instance, const char* property, const Color& expected) {
    SCOPED_TRACE(property);
    const Color actual = GetColor(instance, property);
    EXPECT_DOUBLE_EQ(actual.red, expected.red);
    EXPECT_DOUBLE_EQ(actual.green, expected.green);
    EXPECT_DOUBLE_EQ(actual.blue, expected.blue);
    EXPECT_DOUBLE_EQ(actual.alpha, expected.alpha);
}

// Mirrors SetValue(): the type of the expected value decides how the property is read, so 1 and
// true are different expectations.
void ExpectValue(const IAssetInstance& instance, const char* property, const Value& expected) {
    if (const auto* integer = std::get_if<int>(&expected)) {
        EXPECT_EQ(GetInteger(instance, property), *integer) << property;
    } else if (const auto* scalar = std::get_if<double>(&expected)) {
        EXPECT_DOUBLE_EQ(GetScalar(instance, property), *scalar) << property;
    } else if (const auto* boolean = std::get_if<bool>(&expected)) {
        EXPECT_EQ(GetBoolean(instance, property), *boolean) << property;
    } else if (const auto* color = std::get_if<Color>(&expected)) {
        ExpectColor(instance, property, *color);
    }
}

// Each new instance may have exactly one reference. For a result with two texture copies
// newInstances is 3, so both counts rise by 3 and whatever else the ledger compares has to stay
// the same.
void ExpectOnlyNewInstances(const AssetLedger& before, const AssetLedger& after, int newInstances) {
    AssetLedger expected = before;
    expected.liveInstances += newInstances;
    expected.instanceReferences += newInstances;
    EXPECT_EQ(after, expected);
}

void TranslationTest::SetUp() {
    mLibrary = AssetLibrary::LoadFromText(mManager, FixtureText(), "materials.vlrnlib.json",
                                          TestDataFolder());
    ASSERT_NE(mLibrary, nullptr);
}

void TranslationTest::TearDown() {
    // TearDown() also runs after a fatal failure in SetUp(), when there may be no library to ask.
    if (!mLibrary) return;
    SCOPED_TRACE("the library's ledger at the end of the test");
    // The local variables of the test body have ended by now, so any count other than zero is a
    // reference that something failed to give back.
    EXPECT_EQ(Ledger(), AssetLedger{});
}

// Call this before making instances, because the library they would belong to is destroyed here.
void TranslationTest::ReloadLibrary(const LibraryEdit& edit) {
    if (mLibrary) mLibrary->Destroy();
    mLibrary =
        AssetLibrary::LoadFromText(mManager, FixtureText(edit), "edited fixture", TestDataFolder());
    ASSERT_NE(mLibrary, nullptr);
}

// Without an edit the text is passed on as it was read. With one it is parsed, changed in memory
// and written out again, so the fixture file itself stays the same for the other tests.
std::string TranslationTest::FixtureText(const LibraryEdit& edit) {
    std::ifstream file(TestDataFolder() + "/materials.vlrnlib.json");
    std::stringstream text;
    text << file.rdbuf();
    if (!edit) return text.str();
    nlohmann::json library = nlohmann::json::parse(text.str());
    edit(library);
    return library.dump(2);
}

void TranslationTest::RemoveDefinition(nlohmann::json& library, const std::string& name) {
    auto& definitions = library["definitions"];
    for (auto it = definitions.begin(); it != definitions.end(); ++it) {
        if ((*it)["name"] == name) {
            // Erasing invalidates the iterator, so the loop is left at once; only the first
            // definition of that name goes.
            definitions.erase(it);
            return;
        }
    }
    // Without this failure a renamed definition would turn the edit into a no-op, and the test
    // would run on the unedited library.
    ADD_FAILURE() << "the fixture has no definition \"" << name << "\"";
}

// Returns a reference into the given JSON, so an assignment through it changes the library text.
// Use it before adding or erasing entries in the same arrays, which can invalidate it.
nlohmann::json& TranslationTest::DefinitionProperty(nlohmann::json& library,
                                                    const std::string& definition,
                                                    const std::string& property) {
    for (auto& entry : library["definitions"]) {
        if (entry["name"] != definition) continue;
        for (auto& candidate : entry["properties"])
            if (candidate["name"] == property) return candidate;
    }
    ADD_FAILURE() << "the fixture's \"" << definition << "\" has no property \"" << property
                  << "\"";
    // The function has to return a reference even after a failure. The static object outlives the
    // call and takes the caller's writes without touching the fixture.
    static nlohmann::json nothing;
    return nothing;
}

void TranslationTest::RemoveProperty(nlohmann::json& library, const std::string& definition,
                                     const std::string& property) {
    for (auto& entry : library["definitions"]) {
        if (entry["name"] != definition) continue;
        auto& properties = entry["properties"];
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            if ((*it)["name"] == property) {
                // As in RemoveDefinition(), the return has to follow the erase because the
                // iterator is no longer valid.
                properties.erase(it);
                return;
            }
        }
    }
    ADD_FAILURE() << "the fixture's \"" << definition << "\" has no property \"" << property
                  << "\"";
}

// Does the lookup itself instead of calling CreateDefinitionInstance(), so the tests of that
// function do not depend on it for their materials. An unknown name gives a failure and an empty
// reference.
InstanceRef TranslationTest::Make(const char* definition) const {
    InstanceRef instance;
    assets::IAssetDefinitionCollection* definitions =
        mLibrary->FindDefinitionsByName(UTF8String(definition));
    if (assets::IAssetDefinition* found = definitions->Next()) {
        instance.reset(mLibrary->CreateInstance(found));
        found->Release();
    }
    // Runs whether or not a definition was found, so the collection goes back on both paths.
    mLibrary->ReleaseCollection(definitions);
    if (!instance) ADD_FAILURE() << "no instance of \"" << definition << "\"";
    return instance;
}

// Settings are applied in order, so a later one for the same property replaces an earlier one.
InstanceRef TranslationTest::MakeMaterial(const char* definition,
                                          const std::vector<Setting>& settings) const {
    InstanceRef material = Make(definition);
    if (material)
        for (const Setting& setting : settings)
            SetValue(*material, setting.property, setting.value);
    return material;
}

// The returned pointer carries no reference of its own. It stays valid only while the property
// holds the bitmap, so do not release it or use it after the material has ended or the connection
// was replaced.
IAssetInstance* TranslationTest::ConnectBitmap(IAssetInstance& material, const char* property,
                                               const wchar_t* file, bool enabled) const {
    InstanceRef bitmap = Make("UnifiedBitmap");
    IProperty* target = material.GetMutableProperty(UTF8String(property));
    if (!bitmap || !target) {
        ADD_FAILURE() << "cannot connect a bitmap to \"" << property << "\"";
        return nullptr;
    }
    SetUri(*bitmap, "unifiedbitmap_Bitmap", file);
    IAssetInstance* const connected = bitmap.get();
    target->SetConnectedInstance(connected);
    target->SetConnectionEnabled(enabled);
    return connected;  // still held by the property once bitmap gives its reference back
}

// Runs the translation between two ledgers. With newTextures at 2 the library must hold exactly 3
// new instances afterwards, the Generic and two copies; if the result is null it must hold none.
// The caller receives the only reference to the result.
InstanceRef TranslationTest::Translate(TranslationFunction translate,
                                       const IAssetInstance& material, int newTextures) {
    const AssetLedger before = Ledger();
    InstanceRef generic(translate(material, *mLibrary));
    EXPECT_NE(generic, nullptr);
    {
        SCOPED_TRACE("only the result and its texture copies hold new references");
        ExpectOnlyNewInstances(before, Ledger(), generic ? 1 + newTextures : 0);
    }
    if (generic) {
        EXPECT_EQ(GetDefinitionName(*generic), "Generic");
    }
    return generic;
}

// A copy is recognised by two facts together: it is a different instance from the original, and it
// shows the same file. The flag is compared with the caller's expectation, not with the original's
// connection.
void TranslationTest::ExpectTextureCopy(const IAssetInstance& generic, const char* property,
                                        const IAssetInstance* original, bool enabled) {
    SCOPED_TRACE(property);
    ASSERT_NE(original, nullptr);
    const Connection connection = GetConnection(generic, property);
    EXPECT_EQ(connection.count, 1);
    // Stops here, because the checks below dereference the instance.
    ASSERT_NE(connection.instance, nullptr);
    EXPECT_NE(connection.instance.get(), original) << "the material's own texture, not a copy";
    EXPECT_EQ(GetDefinitionName(*connection.instance), "UnifiedBitmap");
    EXPECT_EQ(GetUri(*connection.instance, "unifiedbitmap_Bitmap"),
              GetUri(*original, "unifiedbitmap_Bitmap"));
    EXPECT_EQ(connection.enabled, enabled);
}

void TranslationTest::ExpectNoTexture(const IAssetInstance& generic, const char* property) {
    SCOPED_TRACE(property);
    const Connection connection = GetConnection(generic, property);
    EXPECT_EQ(connection.count, 0);
    EXPECT_EQ(connection.instance, nullptr);
}

std::vector<SchemaTranslation> SchemaTableRows() {
    std::vector<SchemaTranslation> rows;
    // Ends at the first null function, the same rule that the lookup tests expect of
    // FindSchemaTranslation(), so the closing row is not among the results.
    for (const SchemaTranslation* row = kSchemaTranslationTable; row->translate; ++row)
        rows.push_back(*row);
    return rows;
}

// The failure recorded here does not stop the test, so callers check the result again before using
// it.
TranslationFunction TranslationOf(const char* schema) {
    const TranslationFunction translate = FindSchemaTranslation(kSchemaTranslationTable, schema);
    EXPECT_NE(translate, nullptr) << "the schema table has no row for " << schema;
    return translate;
}

TEST_P(DecisionTableTest, GivesTheValuesOfTheChoices) {
    const DecisionTable& table = *GetParam().table;
    const DecisionCase& row = *GetParam().row;
    const TranslationFunction translate = TranslationOf(table.schema);
    ASSERT_NE(translate, nullptr);
    std::vector<Setting> choices = table.commonChoices;
    // The row's choices come after the common ones, and MakeMaterial() applies them in order, so a
    // row can override a common choice.
    choices.insert(choices.end(), row.choices.begin(), row.choices.end());
    const InstanceRef material = MakeMaterial(table.schema, choices);
    const InstanceRef generic = Translate(translate, *material, row.newTextures);
    ASSERT_NE(generic, nullptr);
    for (const Setting& expected : row.expected)
        ExpectValue(*generic, expected.property, expected.value);
    // Common expectations hold for every row without exception: unlike the choices, a row's own
    // expectation does not replace them, and two different values for one property would fail.
    for (const Setting& expected : table.commonExpected)
        ExpectValue(*generic, expected.property, expected.value);
}

// Builds a material from one bump choice and one pattern choice, connects the textures that the
// row asks for, and checks which map and which amount reach the Generic. Map and amount are
// separate columns, so a row can expect an amount without any map.
TEST_P(BumpPatternTest, ChoosesTheMapAndTheAmount) {
    const BumpPatternTable& table = *GetParam().table;
    const BumpPatternCase& row = *GetParam().row;
    const TranslationFunction translate = TranslationOf(table.schema);
    ASSERT_NE(translate, nullptr);
    const InstanceRef material = MakeMaterial(
        table.schema,
        {{table.bumpChoice, row.bumpChoice}, {table.patternChoice, row.patternChoice}});
    // The two bitmaps get different file names, so the comparison of files in ExpectTextureCopy()
    // can tell which one was copied. Both connections share the row's enabled flag.
    IAssetInstance* bump = row.bumpTexture
                               ? ConnectBitmap(*material, table.bumpMap, L"bump.png", row.enabled)
                               : nullptr;
    IAssetInstance* pattern =
        row.patternTexture ? ConnectBitmap(*material, table.patternMap, L"pattern.png", row.enabled)
                           : nullptr;

    // At most one map can be chosen, so the number of copies is 0 or 1 even when both textures are
    // connected.
    const InstanceRef generic = Translate(translate, *material, row.map == Chosen::kNone ? 0 : 1);
    ASSERT_NE(generic, nullptr);
    if (row.map == Chosen::kNone) {
        ExpectNoTexture(*generic, "generic_bump_map");
    } else {
        ExpectTextureCopy(*generic, "generic_bump_map", row.map == Chosen::kBump ? bump : pattern,
                          row.enabled);
    }
    // Any choice but the pattern, kNone included, expects the bump amount of 0.3. The literals are
    // floats because 0.7f widened to double is about 0.69999999, which EXPECT_DOUBLE_EQ does not
    // accept as 0.7.
    const double amount = row.amount == Chosen::kPattern ? Float(0.7f) : Float(0.3f);
    EXPECT_DOUBLE_EQ(GetScalar(*generic, "generic_bump_amount"), amount);
}

}  // namespace vlrnasset_converters::generic_translation::testing
