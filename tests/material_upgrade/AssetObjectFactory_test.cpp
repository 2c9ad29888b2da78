/*
 * Checks how AssetObjectFactory turns asset instances into scene objects: the type, value and
 * flags of each property, the class and name of each object, and the objects made for connected
 * assets. Most tests load a small JSON library, take one instance of a definition from it, pass
 * that to CreateObject and inspect the resulting object; a few use fake or counting instances
 * instead. The factory remembers the objects it has made, so many tests place it in an inner block
 * that ends before the instance is released. Tests then compare the library's ledger with an empty
 * one, which requires each reference taken during the conversion to have been given back.
 */
#include "AssetObjectFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "FakeAssets.h"
#include "SceneTestSupport.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra {

// Readable failure messages for the SDK values compared below.
inline void PrintTo(double value, std::ostream* os) {
    *os << value;
}
// GoogleTest finds these overloads through the namespace of the printed value, so they have to
// stay in the SDK namespace and not in the test's own.
inline void PrintTo(const zorDistance& value, std::ostream* os) {
    *os << value.GetValue() << ' ' << value.GetUnitName().Buffer();
}
inline void PrintTo(const KZorColor& value, std::ostream* os) {
    *os << '(' << value.mRed << ", " << value.mGreen << ", " << value.mBlue << ", " << value.mAlpha
        << ')';
}
inline void PrintTo(const zorURI& value, std::ostream* os) {
    *os << '[';
    // The separator goes before each element except the first: three entries print as [a.png,
    // b.png, c.png], and an empty value prints as [].
    for (int i = 0; i < value.GetCount(); ++i) *os << (i ? ", " : "") << value.GetURI(i).Buffer();
    *os << ']';
}
// Only the size is printed, so two blobs of equal length and different content look the same in a
// failure message.
inline void PrintTo(const zorBlob& value, std::ostream* os) {
    *os << value.Size() << " bytes";
}
template <class T>
void PrintTo(const zorVectorTemplate2<T>& value, std::ostream* os) {
    *os << '(' << value[0] << ", " << value[1] << ')';
}
template <class T>
void PrintTo(const zorVectorTemplate3<T>& value, std::ostream* os) {
    *os << '(' << value[0] << ", " << value[1] << ", " << value[2] << ')';
}
template <class T>
void PrintTo(const zorVectorTemplate4<T>& value, std::ostream* os) {
    *os << '(';
    for (int i = 0; i < 4; ++i) {
        *os << (i ? ", " : "");
        // A plain double belongs to no namespace, so for such elements only overloads declared
        // above this template are found; the double overload must stay ahead of it. An element
        // that is itself a four-part vector comes back into this template and prints as a nested
        // group.
        PrintTo(value[i], os);
    }
    *os << ')';
}
}  // namespace zorsdk_cm_infra

namespace vlrnasset_converters::testing {
namespace {

using velorin::platform::assets::AssetLedger;
using velorin::platform::assets::AssetLibrary;
using velorin::platform::assets::IAssetDefinition;
using velorin::platform::assets::IAssetDefinitionCollection;
using velorin::platform::assets::IAssetInstance;
using velorin::platform::assets::UTF8String;
using namespace zorsdk_cm_infra;  // NOLINT(google-build-using-namespace): test source

// A library of the given schemas and definitions (JSON array bodies).
std::string LibraryText(const std::string& schemas, const std::string& definitions) {
    // Both arguments are spliced between the brackets as they are, so a caller that needs several
    // entries writes the commas between them itself.
    return R"({ "format": "vlrnassetlib", "version": 1, "name": "FactoryLibrary", "schemas": [)" +
           schemas + R"(], "definitions": [)" + definitions + "] }";
}

// GoogleTest builds a new fixture for each test, so no manager or library is shared between tests.
// The library pointer is null until Load has run, which is why Load comes before NewInstance in
// the tests.
class AssetObjectFactoryTest : public ::testing::Test {
protected:
    // ASSERT_NE returns from the function it stands in, so that function has to return void. It
    // leaves Load, not the test that called it.
    void Load(const std::string& text) {
        library = AssetLibrary::LoadFromText(manager, text, "factory test library");
        ASSERT_NE(library, nullptr);
    }

    // A new instance of the first definition of that name (a reference the test releases).
    IAssetInstance* NewInstance(const char* definitionName) {
        // An unknown name gives a null definition and therefore a null instance. The definition is
        // released and the collection handed back before returning, so the instance is the only
        // reference left to the caller; the ledger checks at the end of the tests depend on this.
        IAssetDefinitionCollection* found =
            library->FindDefinitionsByName(UTF8String(definitionName));
        IAssetDefinition* definition = found->Next();
        IAssetInstance* instance = definition ? definition->CreateInstance() : nullptr;
        if (definition) definition->Release();
        library->ReleaseCollection(found);
        return instance;
    }

    KZorSdkManager manager;
    AssetLibrary* library = nullptr;
};

// ---------------------------------------------------------------------------------------------
// One scene property per asset property: data type and value by kind and shape.

using SceneValue =
    std::variant<std::monostate, bool, int, double, zorDouble2, zorDouble3, zorDouble4, zorDouble44,
                 KZorColor, KString, zorBlob, zorDistance, zorURI, zorStringList, zorColor4List,
                 zorScalarList, zorIntegerList>;

// One row of the conversion table: a property as JSON, and the scene data type, flag word and
// value it must turn into.
struct ConversionCase {
    const char* name;
    // This text is placed straight after the name and a comma, so it starts with its first key and
    // has no surrounding braces.
    const char* property;  // the asset property's JSON, without its name
    const KZorDataType* dataType;
    unsigned int flags;
    // The alternative held here also selects how the scene property is read back: 7 is read as an
    // int and 0.5 as a double. The C++ type of the literal therefore matters as much as its
    // number.
    SceneValue expected;  // monostate: the property holds no value
};

// Names the row in failure messages.
void PrintTo(const ConversionCase& row, std::ostream* os) {
    *os << row.name;
}

zorDouble44 CountingMatrix() {
    zorDouble44 matrix;
    // The matrix is filled row by row: i = 6 writes 7 to row 1, column 2. Swapped rows and columns
    // would not match, because all sixteen numbers differ.
    for (int i = 0; i < 16; ++i) matrix[i / 4][i % 4] = i + 1;
    return matrix;
}

const std::vector<ConversionCase>& ConversionCases() {
    // Bit 4 in the flags asks for a list: three integers become an integer list, though a boolean
    // list still gives only its first element. Without that bit the number of scalars decides: 2
    // give the first one, 3 or 4 a vector, 16 a matrix. Bit 1024 together with a known unit gives
    // a distance, such as 8214 (0x2016) for inch or 8193 (0x2001) for m. If either is absent,
    // value and unit are kept as a pair. 1028 is 1024 + 4, and there the list wins.
    static const std::vector<ConversionCase> cases = {
        {"Blob", R"("type": "blob", "value": "00ff10")", &DTBlob, 0, zorBlob("\x00\xff\x10", 3)},
        {"String", R"("type": "string", "value": "oak")", &DTString, 0, KString("oak")},
        {"StringCode3", R"("type": 3, "value": "three")", &DTString, 0, KString("three")},
        {"StringCode11", R"("type": 11, "value": "eleven")", &DTString, 0, KString("eleven")},
        {"StringList", R"("type": "string", "value": ["a", "b"], "flags": 4)", &DTStringList, 4,
         zorStringList{"a", "b"}},
        {"EmptyStringList", R"("type": "string", "value": [], "flags": 4)", &DTStringList, 4,
         zorStringList{}},
        {"Uri", R"("type": "uri", "value": "maps/oak.png")", &DTXRefUri, 0,
         zorURI(KString("maps/oak.png"))},
        {"UriOfThree", R"("type": "uri", "value": ["a.png", "b.png", "c.png"])", &DTXRefUri, 0,
         [] {
             // A lambda called on the spot builds this value, since it takes one AddURI call per
             // element; the order of the calls is the order compared.
             zorURI uri;
             for (const char* element : {"a.png", "b.png", "c.png"}) uri.AddURI(element);
             return uri;
         }()},
        {"EmptyUri", R"("type": "uri", "value": [])", &DTXRefUri, 0, zorURI()},
        {"Boolean", R"("type": "boolean", "value": true)", &DTBool, 0, true},
        {"BooleanListGivesElementZero", R"("type": "boolean", "value": [false, true], "flags": 4)",
         &DTBool, 4, false},
        {"Integer", R"("type": "integer", "value": 7)", &DTInteger, 0, 7},
        {"IntegerList", R"("type": "integer", "value": [1, 2, 3], "flags": 4)", &DTIntegerList, 4,
         zorIntegerList{1, 2, 3}},
        {"Scalar", R"("type": "scalar", "value": 0.5)", &DTDouble, 0, 0.5},
        {"ScalarList", R"("type": "scalar", "value": [0.5, 1.5], "flags": 4)", &DTScalarList, 4,
         zorScalarList{0.5, 1.5}},
        {"ScalarListIgnoresItsUnit",
         R"("type": "scalar", "value": [0.5, 1.5], "unit": 8214, "flags": 1028)", &DTScalarList,
         1028, zorScalarList{0.5, 1.5}},
        {"DistanceInInches", R"("type": "scalar", "value": 2.0, "unit": 8214, "flags": 1024)",
         &DTDistance, 1024, zorDistance(2.0, KString("inch"))},
        {"DistanceInMetres", R"("type": "scalar", "value": 0.75, "unit": 8193, "flags": 1024)",
         &DTDistance, 1024, zorDistance(0.75, KString("m"))},
        {"UnitWithoutDistanceBit", R"("type": "scalar", "value": 2.0, "unit": 8214)", &DTDouble2, 0,
         zorDouble2(2.0, 8214.0)},
        {"DistanceBitWithOtherUnit", R"("type": "scalar", "value": 2.0, "unit": 77, "flags": 1024)",
         &DTDouble2, 1024, zorDouble2(2.0, 77.0)},
        {"TwoScalarsGiveElementZero", R"("type": "scalar", "value": [0.5, 1.5])", &DTDouble, 0,
         0.5},
        {"ThreeScalars", R"("type": "scalar", "value": [1, 2, 3])", &DTDouble3, 0,
         zorDouble3(1, 2, 3)},
        {"FourScalars", R"("type": "scalar", "value": [1, 2, 3, 4])", &DTDouble4, 0,
         zorDouble4(1, 2, 3, 4)},
        {"SixteenScalarsMakeAMatrix",
         R"("type": "scalar", "value": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16])",
         &DTDouble44, 0, CountingMatrix()},
        {"Color", R"("type": "color", "value": [0.1, 0.2, 0.3, 0.4])", &DTColor4, 0,
         KZorColor(0.1, 0.2, 0.3, 0.4)},
        {"ColorList",
         R"("type": "color", "value": [[0.1, 0.2, 0.3, 0.4], [0.5, 0.6, 0.7, 0.8]], "flags": 4)",
         &DTColor4List, 4,
         zorColor4List{zorVectorTemplate4<double>(0.1, 0.2, 0.3, 0.4),
                       zorVectorTemplate4<double>(0.5, 0.6, 0.7, 0.8)}},
        {"Reference", R"("type": "reference")", &DTReference, 0, std::monostate()},
        {"ReferenceCode12", R"("type": 12)", &DTReference, 0, std::monostate()},
        {"Enumeration", R"("type": "enum", "value": 2)", &DTEnum, 0, 2},
        {"EnumerationList", R"("type": "enum", "value": [2, 3], "flags": 4)", &DTIntegerList, 4,
         zorIntegerList{2, 3}},
        {"FlagWordKeptWhole", R"("type": "integer", "value": 1, "flags": 34816)", &DTInteger, 34816,
         1},
    };
    return cases;
}

// The shared fixture already derives from testing::Test, so only the parameter interface is added.
// Using TestWithParam here would bring in a second Test base.
class ConversionTableTest : public AssetObjectFactoryTest,
                            public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionTableTest, AssetKindBecomesSceneTypeAndValue) {
    const ConversionCase& row = GetParam();
    // The row's JSON is wrapped into a definition with the single property "subject", so whatever
    // is found under that name comes from this row.
    Load(LibraryText(R"({ "name": "S", "assetType": "materialappearance" })",
                     std::string(R"({ "name": "Everything", "schema": "S", "properties": [)") +
                         R"({ "name": "subject", )" + row.property + "}]}"));
    IAssetInstance* instance = NewInstance("Everything");
    ASSERT_NE(instance, nullptr);

    AssetObjectFactory factory;
    KZorObject* object = factory.CreateObject(instance, &manager);
    ASSERT_NE(object, nullptr);
    const KZorProperty property = object->FindProperty("subject");
    ASSERT_TRUE(property.IsValid());
    // The data types are compared by name, and the flag word below is compared whole, so a lost or
    // an added bit fails the row.
    EXPECT_STREQ(property.GetPropertyDataType().GetName(), row.dataType->GetName());
    EXPECT_EQ(property.GetTesselPropFlags(), row.flags);
    // The visitor is compiled once for each alternative of the variant, and the row's alternative
    // decides which version runs.
    std::visit(
        [&property](const auto& expected) {
            using T = std::decay_t<decltype(expected)>;
            // A row without a value must refuse to be read. Asking for a double stands for any
            // read here, as the property only has to report that it has nothing to give.
            if constexpr (std::is_same_v<T, std::monostate>) {
                double anything = 0.0;
                EXPECT_FALSE(property.Get(&anything, eZorDouble));
            } else {
                T actual{};
                // ZorTypeOf supplies the SDK type code that matches T, so the property is read as
                // exactly the type the row expects. A failed read returns from the lambda and
                // skips the comparison with a default value.
                ASSERT_TRUE(property.Get(&actual, ZorTypeOf<T>::value));
                EXPECT_EQ(actual, expected);
            }
        },
        row.expected);

    instance->Release();
    // The factory is still in scope at this point, so the ledger has to be empty without the help
    // of its destructor.
    EXPECT_EQ(library->GetLedger(), AssetLedger{});
}

INSTANTIATE_TEST_SUITE_P(AssetValueConversion, ConversionTableTest,
                         ::testing::ValuesIn(ConversionCases()),
                         [](const ::testing::TestParamInfo<ConversionCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique, which limits how rows of the table
                             // may be named.
                             return std::string(info.param.name);
                         });

TEST(DistanceUnitNameTest, NineDistanceUnitsHaveNames) {
    const struct {
        int code;
        const char* name;
    } rows[] = {{0x2001, "m"},    {0x2009, "km"}, {0x200C, "dm"}, {0x200D, "cm"},  {0x200E, "mm"},
                {0x2016, "inch"}, {0x2017, "ft"}, {0x201D, "yd"}, {0x2021, "mile"}};
    // The trace adds the unit name to each failure, which otherwise would not tell which pass of
    // the loop it came from.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const char* name = AssetObjectFactory::GetDistanceUnitName(row.code);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, row.name);
    }
    // The rejected codes include close neighbours of valid ones, such as 0x2000 and 0x2002 around
    // 0x2001. 8214 + 0x10000 has the same low 16 bits as the inch code, and -8214 the same
    // magnitude, so a lookup that cut the code to 16 bits or dropped its sign would be caught.
    for (int code : {0, 0x2000, 0x2002, 0x2010, 0x2020, 0x2022, 8214 + 0x10000, -8214}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(AssetObjectFactory::GetDistanceUnitName(code), nullptr);
    }
}

TEST_F(AssetObjectFactoryTest, PropertiesFollowTheAssetOrder) {
    // The names are deliberately not in alphabetical order: sorting them would give alpha, mid,
    // zeta, which the comparison below would reject.
    Load(LibraryText(R"({ "name": "S", "assetType": "texture" })",
                     R"({ "name": "Ordered", "schema": "S", "properties": [
                           { "name": "zeta", "type": "scalar", "value": 1 },
                           { "name": "alpha", "type": "integer", "value": 2 },
                           { "name": "mid", "type": "string", "value": "m" } ] })"));
    IAssetInstance* instance = NewInstance("Ordered");
    AssetObjectFactory factory;
    KZorObject* object = factory.CreateObject(instance, &manager);
    ASSERT_NE(object, nullptr);
    std::vector<std::string> names;
    // The walk ends at the first invalid property, which is how the SDK object reports that there
    // are no more.
    for (KZorProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p)) {
        names.emplace_back(p.GetName().Buffer());
    }
    // The asset-type marker comes after the asset's own properties.
    EXPECT_EQ(names, (std::vector<std::string>{"zeta", "alpha", "mid", "assettype"}));
    instance->Release();
}

TEST_F(AssetObjectFactoryTest, TextAttributeRaisesTheFlagOnlyWithItsBitAndText) {
    // Three of the four combinations are covered: bit and text, the bit alone, and the text alone.
    // Only the first may raise the scene flag, so neither condition is enough by itself.
    Load(LibraryText(R"({ "name": "S", "assetType": "texture" })",
                     R"({ "name": "Texts", "schema": "S", "properties": [
      { "name": "bitAndText", "type": "string", "value": "x", "flags": 1,
        "textAttributes": { "": "shown to users" } },
      { "name": "bitWithoutText", "type": "string", "value": "x", "flags": 1 },
      { "name": "textWithoutBit", "type": "string", "value": "x",
        "textAttributes": { "": "shown to users" } } ] })"));
    IAssetInstance* instance = NewInstance("Texts");
    AssetObjectFactory factory;
    KZorObject* object = factory.CreateObject(instance, &manager);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->FindProperty("bitAndText").GetFlag(eZorPropertyTextAttribute));
    EXPECT_FALSE(object->FindProperty("bitWithoutText").GetFlag(eZorPropertyTextAttribute));
    EXPECT_FALSE(object->FindProperty("textWithoutBit").GetFlag(eZorPropertyTextAttribute));
    instance->Release();
}

TEST_F(AssetObjectFactoryTest, SwitchedOffConnectionIsMarkedAndStillConnected) {
    // The three properties differ in one respect each: "off" has a connection that is switched
    // off, "on" leaves the switch out, and "slot" is a reference with no value.
    Load(LibraryText(R"({ "name": "Material", "assetType": "materialappearance" },
                        { "name": "Texture", "assetType": "texture" })",
                     R"({ "name": "Checker", "schema": "Texture", "properties": [] },
                        { "name": "Tiles", "schema": "Material", "properties": [
      { "name": "off", "type": "color", "value": [1, 1, 1, 1], "connected": ["Checker"],
        "connectionEnabled": false },
      { "name": "on", "type": "color", "value": [1, 1, 1, 1], "connected": ["Checker"] },
      { "name": "slot", "type": "reference", "connected": ["Checker"] } ] })"));
    IAssetInstance* instance = NewInstance("Tiles");
    {
        AssetObjectFactory factory;
        KZorObject* object = factory.CreateObject(instance, &manager);
        ASSERT_NE(object, nullptr);

        const KZorProperty off = object->FindProperty("off");
        // The switched-off state is stored as a boolean child of the property, not by leaving out
        // the connection, so a reader of the scene has to look at both.
        const KZorProperty marker = off.FindChild("connectionEnabled");
        ASSERT_TRUE(marker.IsValid());
        EXPECT_STREQ(marker.GetPropertyDataType().GetName(), DTBool.GetName());
        // Starting from true means that the false checked below can only have come from the
        // marker.
        bool enabled = true;
        ASSERT_TRUE(marker.Get(&enabled, eZorBool));
        EXPECT_FALSE(enabled);
        ASSERT_EQ(off.GetSrcObjectCount(), 1);
        EXPECT_STREQ(off.GetSrcObject(0)->GetName(), "Checker");

        const KZorProperty on = object->FindProperty("on");
        // An active connection gets no marker at all, so a missing child has to be read as
        // enabled.
        EXPECT_FALSE(on.FindChild("connectionEnabled").IsValid());
        EXPECT_EQ(on.GetSrcObjectCount(), 1);

        // A reference has no value of its own; its connected asset makes it.
        const KZorProperty slot = object->FindProperty("slot");
        EXPECT_STREQ(slot.GetPropertyDataType().GetName(), DTReference.GetName());
        ASSERT_EQ(slot.GetSrcObjectCount(), 1);
        EXPECT_TRUE(slot.GetSrcObject(0)->Is(KZorTexture::ClassId));
    }
    instance->Release();
    EXPECT_EQ(library->GetLedger(), AssetLedger{});
}

TEST_F(AssetObjectFactoryTest, PropertiesThatCannotBeReadAreLeftOut) {
    // A fake asset can pair a type code with a value object of another kind, or with none. Codes 7
    // and 6 with matching values frame the list; between them stand codes 0 and 13, a null value,
    // and two properties whose value object does not fit their code.
    FakeAssetInstance asset;
    asset.AddProperty(std::make_unique<FakeProperty>(
        "before", 7, std::make_unique<FakeScalarValue>(std::vector<double>{1.5})));
    asset.AddProperty(std::make_unique<FakeProperty>(
        "unknownCode0", 0, std::make_unique<FakeScalarValue>(std::vector<double>{1.0})));
    asset.AddProperty(std::make_unique<FakeProperty>(
        "unknownCode13", 13, std::make_unique<FakeScalarValue>(std::vector<double>{1.0})));
    asset.AddProperty(std::make_unique<FakeProperty>("missingValue", 2, nullptr));
    asset.AddProperty(std::make_unique<FakeProperty>("scalarReadAsInteger", 7,
                                                     std::make_unique<FakeIntegerValue>(3)));
    asset.AddProperty(std::make_unique<FakeProperty>(
        "colorReadAsScalar", 8, std::make_unique<FakeScalarValue>(std::vector<double>{1.0})));
    asset.AddProperty(
        std::make_unique<FakeProperty>("after", 6, std::make_unique<FakeIntegerValue>(4)));

    KZorObject* object = KZorObject::Create(&manager, "Target");
    AssetObjectFactory factory;
    // ConvertProperties is called directly on an object that already exists. It adds only the
    // asset's properties, so no "assettype" entry is expected in the names below.
    factory.ConvertProperties(&asset, object, &manager);

    std::vector<std::string> names;
    for (KZorProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p)) {
        names.emplace_back(p.GetName().Buffer());
    }
    // The property after the unreadable ones must be present too, which shows that a bad entry is
    // skipped and does not end the conversion.
    EXPECT_EQ(names, (std::vector<std::string>{"before", "after"}));
    EXPECT_DOUBLE_EQ(object->FindProperty("before").Get<double>(), 1.5);
    EXPECT_EQ(object->FindProperty("after").Get<int>(), 4);
    // The iterator taken from the asset has to be given back even though several properties were
    // passed over.
    EXPECT_EQ(asset.openIterators, 0);
}

// ---------------------------------------------------------------------------------------------
// Asset objects: class by asset type, name, cache and connected assets.

struct AssetTypeCase {
    const char* name;
    const char* assetType;
    // Compared with the name of the runtime class, so it tells a derived class from a plain
    // KZorObject, which a test for the base class would not.
    const char* className;
};

// Names the row in failure messages.
void PrintTo(const AssetTypeCase& row, std::ostream* os) {
    *os << row.name;
}

// Combines the library fixture with a parameter in the same way as the conversion table test does.
class AssetTypeClassTest : public AssetObjectFactoryTest,
                           public ::testing::WithParamInterface<AssetTypeCase> {};

TEST_P(AssetTypeClassTest, AssetTypeChoosesTheClassAndTheDefinitionNamesTheObject) {
    const AssetTypeCase& row = GetParam();
    // The row's asset type is inserted into the schema, not the definition. The definition reaches
    // its type through the schema it names.
    Load(LibraryText(std::string(R"({ "name": "S", "assetType": ")") + row.assetType + "\" }",
                     R"({ "name": "Made from this", "schema": "S", "properties": [
                           { "name": "p", "type": "integer", "value": 1 } ] })"));
    IAssetInstance* instance = NewInstance("Made from this");
    ASSERT_NE(instance, nullptr);
    {
        AssetObjectFactory factory;
        KZorObject* object = factory.CreateObject(instance, &manager);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->GetRuntimeClassId().GetName(), row.className);
        EXPECT_STREQ(object->GetName(), "Made from this");
        EXPECT_TRUE(object->FindProperty("p").IsValid());
        // Every made object carries its asset type, as it was read, under the asset-type flag:
        // the mark by which a later upgrade tells it from a legacy object.
        const KZorProperty marker = object->FindProperty("assettype");
        ASSERT_TRUE(marker.IsValid());
        EXPECT_EQ(marker.Get<KString>(), KString(row.assetType));
        EXPECT_TRUE(marker.GetFlag(eZorPropertyAssetType));
    }
    instance->Release();
    EXPECT_EQ(library->GetLedger(), AssetLedger{});
}

// The match is exact, including letter case: "texture" gives a KZorTexture, while "Texture" falls
// back to KZorObject. The lower-case "rpcgeometry" row is an unknown type for the same reason and
// so does not need the registered class that "RPCGeometry" does.
const AssetTypeCase kAssetTypeCases[] = {
    {"Texture", "texture", "KZorTexture"},
    {"MaterialAppearance", "materialappearance", "KZorSurfaceMaterial"},
    {"LightAppearance", "lightappearance", "KZorLight"},
    {"ProceduralGeometry", "proceduralgeometry", "KZorProceduralGeometry"},
    {"SceneEffect", "sceneeffect", "KZorSceneEffect"},
    {"SwatchScene", "swatchscene", "KZorSwatchScene"},
    {"Environment", "environment", "KZorEnvironment"},
    {"PhysicalMaterial", "physicalmaterial", "KZorObject"},
    {"UnknownType", "mystery", "KZorObject"},
    {"TypeInOtherLetterCase", "Texture", "KZorObject"},
    {"RpcGeometryInOtherLetterCase", "rpcgeometry", "KZorObject"},
};

INSTANTIATE_TEST_SUITE_P(AssetObjectFactory, AssetTypeClassTest,
                         ::testing::ValuesIn(kAssetTypeCases),
                         [](const ::testing::TestParamInfo<AssetTypeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AssetObjectFactoryTest, AssetWithoutSchemaOrDefinitionBecomesAPlainObject) {
    // With no schema there is no asset type to choose a class from, so the object falls back to
    // KZorObject; its properties are converted all the same.
    FakeAssetInstance asset;
    asset.AddProperty(
        std::make_unique<FakeProperty>("value", 6, std::make_unique<FakeIntegerValue>(4)));
    AssetObjectFactory factory;
    KZorObject* object = factory.CreateObject(&asset, &manager);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetRuntimeClassId(), KZorObject::ClassId);
    EXPECT_STREQ(object->GetName(), "");
    EXPECT_EQ(object->FindProperty("value").Get<int>(), 4);
}

// The letter case matters: this spelling takes the path that needs a registered class, unlike the
// lower-case form in the table above.
constexpr const char* kRpcSchemas = R"({ "name": "Rpc", "assetType": "RPCGeometry" })";
constexpr const char* kRpcDefinitions = R"({ "name": "Tree", "schema": "Rpc", "properties": [
    { "name": "rpc_height", "type": "scalar", "value": 4.5 },
    { "name": "rpc_kind", "type": "string", "value": "oak" } ] })";

TEST_F(AssetObjectFactoryTest, RpcGeometryNeedsItsClassAndIsMarked) {
    Load(LibraryText(kRpcSchemas, kRpcDefinitions));
    IAssetInstance* instance = NewInstance("Tree");
    ASSERT_NE(instance, nullptr);
    {
        AssetObjectFactory factory;
        const int objectsBefore = manager.GetObjectCount();
        EXPECT_EQ(factory.CreateObject(instance, &manager), nullptr);
        // An unchanged object count shows that the failed request left no half-built object behind
        // in the manager.
        EXPECT_EQ(manager.GetObjectCount(), objectsBefore);

        // Nothing was remembered, so the same factory tries again once the class exists.
        ASSERT_TRUE(manager
                        .Internal_RegisterZorClass("RPCGeometry", KZorObject::ClassId,
                                                   &KZorObject::SdkManagerCreate)
                        .IsValid());
        KZorObject* object = factory.CreateObject(instance, &manager);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->GetRuntimeClassId().GetName(), "RPCGeometry");

        std::vector<std::string> names;
        // The loop variable is invalid when the walk ends, so the last valid property is kept
        // separately for the marker checks below.
        KZorProperty last;
        for (KZorProperty p = object->GetFirstProperty(); p.IsValid();
             p = object->GetNextProperty(p)) {
            names.emplace_back(p.GetName().Buffer());
            last = p;
        }
        EXPECT_EQ(names, (std::vector<std::string>{"rpc_height", "rpc_kind", "assettype"}));
        EXPECT_STREQ(last.GetPropertyDataType().GetName(), DTString.GetName());
        EXPECT_EQ(last.Get<KString>(), KString("RPCGeometry"));
        EXPECT_TRUE(last.GetFlag(eZorPropertyAssetType));
    }
    instance->Release();
    EXPECT_EQ(library->GetLedger(), AssetLedger{});
}

// The creation callback is registered as a plain function and cannot carry state of its own, so
// the count has to live outside it.
int nullCreations = 0;

KZorObject* CreateNothing(KZorSdkManager*, const char*, const KZorObject*, const char*,
                          const char*) {
    ++nullCreations;
    return nullptr;
}

// This is the counterpart of the missing-class case: there a later request tries again, while here
// the class exists and its null result is stored as the answer for the asset.
TEST_F(AssetObjectFactoryTest, CreationThatGivesNoObjectIsRememberedAsNull) {
    Load(LibraryText(kRpcSchemas, kRpcDefinitions));
    ASSERT_TRUE(
        manager.Internal_RegisterZorClass("RPCGeometry", KZorObject::ClassId, &CreateNothing)
            .IsValid());
    IAssetInstance* instance = NewInstance("Tree");
    {
        AssetObjectFactory factory;
        // The counter outlives a single test run, so it is reset here to keep the count correct
        // when the tests are repeated in one process.
        nullCreations = 0;
        EXPECT_EQ(factory.CreateObject(instance, &manager), nullptr);
        EXPECT_EQ(factory.CreateObject(instance, &manager), nullptr);
        // Two requests with a single call of the creation function show that the second null came
        // from the factory's memory.
        EXPECT_EQ(nullCreations, 1);
    }
    instance->Release();
    EXPECT_EQ(library->GetLedger(), AssetLedger{});
}

TEST_F(AssetObjectFactoryTest, SecondRequestForAnAssetGivesTheSameObjectWithoutAskingIt) {
    Load(LibraryText(R"({ "name": "S", "assetType": "texture" })",
                     R"({ "name": "Checker", "schema": "S", "properties": [
                           { "name": "p", "type": "integer", "value": 1 } ] })"));
    IAssetInstance* instance = NewInstance("Checker");
    {
        // The wrapper counts what the factory asks of the instance. It is declared before both
        // factories and so outlives them, as locals are destroyed in reverse order. Both requests
        // pass the same address, so they count as the same asset.
        CountingInstance counted(*instance);
        AssetObjectFactory factory;
        KZorObject* first = factory.CreateObject(&counted, &manager);
        ASSERT_NE(first, nullptr);
        const int questionsAfterFirst = counted.questions;
        const int objectsAfterFirst = manager.GetObjectCount();
        // Without this check, the equality below would also hold if the wrapper had counted
        // nothing at all.
        EXPECT_GT(questionsAfterFirst, 0);

        EXPECT_EQ(factory.CreateObject(&counted, &manager), first);
        EXPECT_EQ(counted.questions, questionsAfterFirst);
        EXPECT_EQ(manager.GetObjectCount(), objectsAfterFirst);

        // Another factory knows nothing of the first one's objects.
        AssetObjectFactory other;
        KZorObject* second = other.CreateObject(&counted, &manager);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second, first);
    }
    instance->Release();
    EXPECT_EQ(library->GetLedger(), AssetLedger{});
}

constexpr const char* kConnectedSchemas =
    R"({ "name": "Material", "assetType": "materialappearance" },
                                             { "name": "Texture", "assetType": "texture" })";
// Shared by the connection tests. The colour and the bump each name the same texture definition,
// while "tiles_self" starts without a connection so that a test can link it to whatever instance
// it needs.
constexpr const char* kConnectedDefinitions = R"(
    { "name": "Checker", "schema": "Texture", "properties": [
        { "name": "checker_UVScale", "type": "scalar", "value": 2 } ] },
    { "name": "Tiles", "schema": "Material", "properties": [
        { "name": "tiles_color", "type": "color", "value": [1, 1, 1, 1], "connected": ["Checker"] },
        { "name": "tiles_bump", "type": "reference", "connected": ["Checker"] },
        { "name": "tiles_self", "type": "reference" } ] })";

TEST_F(AssetObjectFactoryTest, ConnectedAssetsBecomeObjectsConnectedToTheirProperties) {
    Load(LibraryText(kConnectedSchemas, kConnectedDefinitions));
    IAssetInstance* instance = NewInstance("Tiles");
    {
        const int objectsBefore = manager.GetObjectCount();
        AssetObjectFactory factory;
        KZorObject* object = factory.CreateObject(instance, &manager);
        ASSERT_NE(object, nullptr);
        // Each property holds a fresh instance of the texture: two texture objects.
        EXPECT_EQ(manager.GetObjectCount(), objectsBefore + 3);
        // The three new objects are the material and one texture for each of the two connected
        // properties. Sharing goes by instance, not by definition, so two instances of "Checker"
        // stay two objects.
        const auto color = SourceObjects(object->FindProperty("tiles_color"));
        const auto bump = SourceObjects(object->FindProperty("tiles_bump"));
        ASSERT_EQ(color.size(), 1u);
        ASSERT_EQ(bump.size(), 1u);
        EXPECT_NE(color[0], bump[0]);
        EXPECT_STREQ(color[0]->GetName(), "Checker");
        EXPECT_TRUE(color[0]->Is(KZorTexture::ClassId));
        EXPECT_DOUBLE_EQ(color[0]->FindProperty("checker_UVScale").Get<double>(), 2.0);
    }
    instance->Release();
    EXPECT_EQ(library->GetLedger(), AssetLedger{});
}

TEST_F(AssetObjectFactoryTest, TextureReachedTwiceBecomesOneObject) {
    Load(LibraryText(kConnectedSchemas, kConnectedDefinitions));
    IAssetInstance* instance = NewInstance("Tiles");
    // The call hands over a reference that the test must release. Once the second property has
    // been connected to the same instance, the test's own reference is no longer needed.
    IAssetInstance* shared =
        instance->GetProperty(UTF8String("tiles_color"))->GetConnectedInstance(0);
    ASSERT_NE(shared, nullptr);
    instance->GetMutableProperty(UTF8String("tiles_bump"))->SetConnectedInstance(shared);
    shared->Release();
    {
        const int objectsBefore = manager.GetObjectCount();
        AssetObjectFactory factory;
        KZorObject* object = factory.CreateObject(instance, &manager);
        ASSERT_NE(object, nullptr);
        // Two new objects, the material and one texture, against three when each property has its
        // own instance: the factory recognised the instance the second time it met it.
        EXPECT_EQ(manager.GetObjectCount(), objectsBefore + 2);
        const auto color = SourceObjects(object->FindProperty("tiles_color"));
        ASSERT_EQ(color.size(), 1u);
        // The lists hold pointers, so equality means the very same object and not merely one with
        // equal content.
        EXPECT_EQ(SourceObjects(object->FindProperty("tiles_bump")), color);
    }
    instance->Release();
    EXPECT_EQ(library->GetLedger(), AssetLedger{});
}

TEST_F(AssetObjectFactoryTest, AssetLeadingBackToItselfEndsWithItsOwnObject) {
    Load(LibraryText(kConnectedSchemas, kConnectedDefinitions));
    IAssetInstance* instance = NewInstance("Tiles");
    // The instance now holds a reference to itself. The conversion can end only if the factory
    // already knows the object when it comes back to the instance through this property.
    instance->GetMutableProperty(UTF8String("tiles_self"))->SetConnectedInstance(instance);
    {
        AssetObjectFactory factory;
        KZorObject* object = factory.CreateObject(instance, &manager);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(SourceObjects(object->FindProperty("tiles_self")),
                  std::vector<KZorObject*>{object});
    }
    // Break the loop so that the instance can go.
    instance->GetMutableProperty(UTF8String("tiles_self"))->SetConnectedInstance(nullptr);
    instance->Release();
    EXPECT_EQ(library->GetLedger(), AssetLedger{});
}

TEST_F(AssetObjectFactoryTest, ChainOfConnectedAssetsIsConvertedWithoutDeepRecursion) {
    // Each instance holds the next one: converting the first reaches all of them, one level
    // deeper each time, far deeper than a call per level could go.
    constexpr int kLength = 50000;
    Load(LibraryText(kConnectedSchemas, kConnectedDefinitions));
    std::vector<IAssetInstance*> chain;
    // Each instance brings its own two textures, so the whole conversion covers 50000 materials
    // and 100000 textures.
    for (int i = 0; i < kLength; ++i) chain.push_back(NewInstance("Tiles"));
    // The bound i + 1 < kLength leaves the last instance without a successor, which gives 49999
    // links and a definite end for the walk below.
    for (int i = 0; i + 1 < kLength; ++i)
        chain[i]->GetMutableProperty(UTF8String("tiles_self"))->SetConnectedInstance(chain[i + 1]);
    {
        AssetObjectFactory factory;
        KZorObject* object = factory.CreateObject(chain[0], &manager);
        ASSERT_NE(object, nullptr);
        // The first object is counted before the loop, and each link followed adds one, so a
        // complete chain ends at exactly kLength.
        int length = 1;
        for (auto next = SourceObjects(object->FindProperty("tiles_self")); !next.empty();
             next = SourceObjects(object->FindProperty("tiles_self"))) {
            ASSERT_EQ(next.size(), 1u);
            // An object connected to itself would keep this walk going for ever, so that case
            // stops the test.
            ASSERT_NE(next[0], object);
            // Every object of the chain is complete: its textures and its marker.
            ASSERT_EQ(SourceObjects(next[0]->FindProperty("tiles_color")).size(), 1u);
            ASSERT_TRUE(next[0]->FindProperty("assettype").IsValid());
            object = next[0];
            ++length;
        }
        EXPECT_EQ(length, kLength);
    }
    // All links are cut before the first release, so each Release below concerns one instance and
    // does not depend on its neighbours. For the last instance this changes nothing, as it never
    // had a successor.
    for (IAssetInstance* instance : chain)
        instance->GetMutableProperty(UTF8String("tiles_self"))->SetConnectedInstance(nullptr);
    for (IAssetInstance* instance : chain) instance->Release();
    EXPECT_EQ(library->GetLedger(), AssetLedger{});
}

TEST_F(AssetObjectFactoryTest, NullAssetOrManagerGivesNull) {
    Load(LibraryText(R"({ "name": "S", "assetType": "texture" })",
                     R"({ "name": "Checker", "schema": "S", "properties": [] })"));
    IAssetInstance* instance = NewInstance("Checker");
    AssetObjectFactory factory;
    // Each argument is null in turn while the other is valid, so each check is exercised by
    // itself. The same factory is then used for the valid request, which a remembered null would
    // spoil.
    EXPECT_EQ(factory.CreateObject(nullptr, &manager), nullptr);
    EXPECT_EQ(factory.CreateObject(instance, nullptr), nullptr);
    // The refusal was not remembered.
    EXPECT_NE(factory.CreateObject(instance, &manager), nullptr);
    instance->Release();
    EXPECT_EQ(library->GetLedger(), AssetLedger{});
}

}  // namespace
}  // namespace vlrnasset_converters::testing
