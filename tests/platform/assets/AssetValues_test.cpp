// Every value kind reads the same through the asset face (IProperty, IValue) and the scene face
// (the KZorProperty of the same name), and what is written through one face reads back through
// the other.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "AssetTestSupport.h"

namespace velorin::platform::assets::testing {
namespace {

// The elements as the scene face holds them, read in the property's own data type.
std::vector<std::string> SceneElements(const zor::KZorProperty& property) {
    // The branch follows the type the property itself reports, so each Get names a C++ type that
    // suits it. A type without a branch falls through to the end and gives an empty list.
    // DTReference is one of these, and the two reference rows of kKinds expect just that: no
    // elements.
    const zor::KZorDataType type = property.GetPropertyDataType();
    std::vector<std::string> elements;
    if (type == zor::DTDouble) {
        elements.push_back(Number(property.Get<double>()));
    } else if (type == zor::DTDouble2) {
        const auto v = property.Get<zor::zorDouble2>();
        for (int i = 0; i < 2; ++i) elements.push_back(Number(v[i]));
    } else if (type == zor::DTDouble3) {
        const auto v = property.Get<zor::zorDouble3>();
        for (int i = 0; i < 3; ++i) elements.push_back(Number(v[i]));
    } else if (type == zor::DTDouble4) {
        const auto v = property.Get<zor::zorDouble4>();
        for (int i = 0; i < 4; ++i) elements.push_back(Number(v[i]));
    } else if (type == zor::DTDouble44) {
        const auto m = property.Get<zor::zorDouble44>();
        // Flattens the matrix row by row: i / 4 is the first index and i % 4 the second, so i = 6
        // reads m[1][2]. The ScalarMatrix row loads 1 to 16 in this order and expects Number(7)
        // there.
        for (int i = 0; i < 16; ++i) elements.push_back(Number(m[i / 4][i % 4]));
    } else if (type == zor::DTDistance) {
        // Gives the bare number and drops the unit, because the expected elements hold no units.
        // Units are compared in the two distance tests of PropertyFacesTest instead.
        elements.push_back(Number(property.Get<zor::zorDistance>().GetValue()));
    } else if (type == zor::DTScalarList) {
        for (double v : property.Get<zor::zorScalarList>()) elements.push_back(Number(v));
    } else if (type == zor::DTInteger || type == zor::DTEnum) {
        // Enums come out as their number, just like integers. The two can't be told apart in the
        // result, so BothFacesShowTheLoadedValue also compares the data type names.
        elements.push_back(std::to_string(property.Get<int>()));
    } else if (type == zor::DTIntegerList) {
        for (int v : property.Get<zor::zorIntegerList>()) elements.push_back(std::to_string(v));
    } else if (type == zor::DTBool) {
        // Gives one element even when the asset value holds a boolean list. Compare it with
        // AssetElementsShownOnScene, which cuts the asset side down to match.
        elements.push_back(property.Get<bool>() ? "true" : "false");
    } else if (type == zor::DTColor4) {
        // A colour is one element, not four: its components are read as a zorDouble4 and joined
        // into one text by Color. The asset face counts colours the same way, so a single colour
        // has a count of 1.
        const auto c = property.Get<zor::zorDouble4>();
        elements.push_back(Color(c[0], c[1], c[2], c[3]));
    } else if (type == zor::DTColor4List) {
        for (const auto& c : property.Get<zor::zorColor4List>())
            elements.push_back(Color(c[0], c[1], c[2], c[3]));
    } else if (type == zor::DTString) {
        elements.push_back(property.Get<zor::KString>().Str());
    } else if (type == zor::DTStringList) {
        for (const auto& s : property.Get<zor::zorStringList>()) elements.push_back(s.Str());
    } else if (type == zor::DTXRefUri) {
        const auto uris = property.Get<zor::zorURI>();
        // One property can hold several URIs, and each becomes an element of its own. "a.png",
        // "b.png" and "c.png" therefore give three elements, as many as the asset value counts.
        for (int i = 0; i < uris.GetCount(); ++i) elements.push_back(uris.GetURI(i).Str());
    } else if (type == zor::DTBlob) {
        const auto blob = property.Get<zor::zorBlob>();
        elements.push_back(Hex(blob.Bytes().data(), blob.Size()));
    }
    return elements;
}

// A new value for the scene face, of the property's own data type (list lengths change).
void WriteThroughScene(zor::KZorProperty property) {
    // Each value here must differ from what the rows of kKinds load, because
    // SceneWritesReadBackOnTheAssetFace asserts that the elements changed. Check this function
    // when adding a row. The property comes in by value, but it is a handle: callers see the write
    // through their own copy of it.
    const zor::KZorDataType type = property.GetPropertyDataType();
    if (type == zor::DTDouble) {
        property.Set(7.25);
    } else if (type == zor::DTDouble2) {
        property.Set(zor::zorDouble2(7.25, 8.5));
    } else if (type == zor::DTDouble3) {
        property.Set(zor::zorDouble3(7.25, 8.5, 9.75));
    } else if (type == zor::DTDouble4) {
        property.Set(zor::zorDouble4(7.25, 8.5, 9.75, 10.0));
    } else if (type == zor::DTDouble44) {
        zor::zorDouble44 m;
        // Fills the matrix with 0, 0.5, 1 and so on up to 7.5, in the same row-by-row order that
        // SceneElements reads. Sixteen different numbers make a swapped row or column show;
        // m[2][1], for example, is i = 9 and holds 4.5.
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = 0.5 * i;
        property.Set(m);
    } else if (type == zor::DTDistance) {
        // Keeps the unit the property already has and changes just the number, so the Distance row
        // goes from 12.5 to 7.25 in its own unit.
        property.Set(zor::zorDistance(7.25, property.Get<zor::zorDistance>().GetUnitName()));
    } else if (type == zor::DTScalarList) {
        // Four elements, where the ScalarList row loads three and the DistanceList row two, so the
        // write has to change the length as well as the values.
        property.Set(zor::zorScalarList{1.5, 2.5, 3.5, 4.5});
    } else if (type == zor::DTInteger || type == zor::DTEnum) {
        property.Set(77);
    } else if (type == zor::DTIntegerList) {
        property.Set(zor::zorIntegerList{5, 6, 7, 8});
    } else if (type == zor::DTBool) {
        // Flips the present value, as a fixed one could equal what was loaded and leave nothing to
        // observe. For BooleanList the value read is element 0, the one that the scene face shows.
        property.Set(!property.Get<bool>());
    } else if (type == zor::DTColor4) {
        property.Set(zor::zorDouble4(0.9, 0.8, 0.7, 0.6));
    } else if (type == zor::DTColor4List) {
        property.Set(
            zor::zorColor4List{{0.1, 0.2, 0.3, 0.4}, {0.5, 0.6, 0.7, 0.8}, {0.9, 1.0, 0.0, 1.0}});
    } else if (type == zor::DTString) {
        property.Set(zor::KString("scene text"));
    } else if (type == zor::DTStringList) {
        property.Set(zor::zorStringList{"x", "y", "z"});
    } else if (type == zor::DTXRefUri) {
        // Two URIs replace the one of the Uri row and the three of UriWithThreeElements, so the
        // same write covers a list that grows and one that shrinks.
        zor::zorURI uris;
        uris.AddURI("scene/one.png");
        uris.AddURI("scene/two.png");
        property.Set(uris);
    } else if (type == zor::DTBlob) {
        const unsigned char bytes[] = {1, 2, 3, 255};
        property.Set(zor::zorBlob(bytes, 4));
    }
}

// Writes the last element through the asset face; gives the element as it should read back,
// or nothing for the kinds the asset API cannot write (strings, blobs).
std::string WriteThroughAsset(assets::IValue* value) {
    // The value must not be null and must hold at least one element, or last becomes -1; the
    // calling test asserts both first. Writing the last element rather than the first reaches into
    // lists: index 2 for three booleans, index 0 for a single value.
    const int last = value->GetCount() - 1;
    // The kind is found by asking which setter interface the object implements. A null cast moves
    // on to the next one, so no type code is needed here.
    if (auto* scalar = dynamic_cast<assets::IScalarValue*>(value)) {
        scalar->SetScalar(42.5, last);
        return Number(42.5);
    }
    if (auto* integer = dynamic_cast<assets::IIntegerValue*>(value)) {
        integer->SetInteger(-42, last);
        return "-42";
    }
    if (auto* boolean = dynamic_cast<assets::IBooleanValue*>(value)) {
        // The new value is derived from the old one so that the write is a real change. In
        // BooleanList the last element is true, so false is written and "false" is returned.
        const bool flipped = !boolean->GetBoolean(last);
        boolean->SetBoolean(flipped, last);
        return flipped ? "true" : "false";
    }
    if (auto* color = dynamic_cast<assets::IColorValue*>(value)) {
        // These four components are exact in binary, so a detour through a narrower floating-point
        // type would not alter them, and the text comparison stays exact.
        color->SetColor(0.125, 0.25, 0.375, 0.5, last);
        return Color(0.125, 0.25, 0.375, 0.5);
    }
    if (auto* uri = dynamic_cast<assets::IUriValue*>(value)) {
        // The path goes in as wide text and is expected back as narrow text. The é makes the
        // conversion between the two matter, which a path of plain ASCII letters would not.
        uri->SetUri(WideString(L"written/é.png"), last);
        return "written/é.png";
    }
    // An empty result stands for "no setter found", and AssetWritesReadBackOnTheSceneFace fails on
    // it. For that reason no branch above may return an empty text for a successful write.
    return std::string();
}

// Which faces can write a kind: the asset API has setters for numbers, booleans, colours and
// URIs, none for strings and blobs; a reference holds no value at all.
enum class Writable { BothFaces, SceneFaceOnly, Neither };

// One kind of property: how a library text spells it and what both faces must then show. Each row
// becomes a test case of its own in every suite whose Writable filter it passes. The name ends up
// in the test's name, so it must be unique and made of letters and digits.
struct KindRow {
    const char* name;
    // SetUp pastes this into a JSON object that it has already opened and closes afterwards, so it
    // carries no braces and no trailing comma.
    const char* members;  // the property's members after its name
    // The code GetType must return. It is kept apart from the scene type because several codes
    // share one: 2, 3 and 11 are all shown as DTString.
    int type;
    // Points at the library's own type object. AssetElementsShownOnScene and
    // BothFacesShowTheLoadedValue compare this address to pick out booleans and references, so a
    // row must point at the shared object and not at a copy.
    const zor::KZorDataType* dataType;
    std::vector<std::string> elements;  // as loaded
    // Rows that leave this out count as writable through both faces and so join the asset-write
    // suite. A kind without an asset setter has to say so.
    Writable writable = Writable::BothFaces;
};

// The rows pin down how type, flags, unit and array length choose the scene type. Three scalars
// without flags are a DTDouble3, while the same length with flag 4 is a DTScalarList. Flags 1028
// are 1024 + 4, distance and list together, and the list wins. A distance needs both flag 1024 and
// a length unit: UnitWithoutDistanceFlag and DistanceFlagWithOtherUnit each lack one of them and
// stay DTDouble.
const KindRow kKinds[] = {
    {"Blob",
     R"("type": "blob", "value": "00ff10")",
     1,
     &zor::DTBlob,
     {"00ff10"},
     Writable::SceneFaceOnly},
    {"String",
     R"("type": "string", "value": "plain")",
     2,
     &zor::DTString,
     {"plain"},
     Writable::SceneFaceOnly},
    {"StringCode3",
     R"("type": 3, "value": "three")",
     3,
     &zor::DTString,
     {"three"},
     Writable::SceneFaceOnly},
    {"StringCode11",
     R"("type": 11, "value": "eleven")",
     11,
     &zor::DTString,
     {"eleven"},
     Writable::SceneFaceOnly},
    {"StringList",
     R"("type": "string", "flags": 4, "value": ["a", "b"])",
     2,
     &zor::DTStringList,
     {"a", "b"},
     Writable::SceneFaceOnly},
    {"EmptyStringList",
     R"("type": "string", "flags": 4, "value": [])",
     2,
     &zor::DTStringList,
     {},
     Writable::SceneFaceOnly},
    {"Uri", R"("type": "uri", "value": "maps/brick.png")", 4, &zor::DTXRefUri, {"maps/brick.png"}},
    {"UriWithThreeElements",
     R"("type": "uri", "value": ["a.png", "b.png", "c.png"])",
     4,
     &zor::DTXRefUri,
     {"a.png", "b.png", "c.png"}},
    {"Boolean", R"("type": "boolean", "value": true)", 5, &zor::DTBool, {"true"}},
    {"BooleanList",
     R"("type": "boolean", "flags": 4, "value": [true, false, true])",
     5,
     &zor::DTBool,
     {"true", "false", "true"}},
    {"Integer", R"("type": "integer", "value": 7)", 6, &zor::DTInteger, {"7"}},
    {"IntegerList",
     R"("type": "integer", "flags": 4, "value": [1, 2, 3])",
     6,
     &zor::DTIntegerList,
     {"1", "2", "3"}},
    {"Enum", R"("type": "enum", "value": 2)", 10, &zor::DTEnum, {"2"}},
    {"EnumList",
     R"("type": "enum", "flags": 4, "value": [0, 3])",
     10,
     &zor::DTIntegerList,
     {"0", "3"}},
    {"Scalar", R"("type": "scalar", "value": 0.25)", 7, &zor::DTDouble, {Number(0.25)}},
    {"ScalarPair",
     R"("type": "scalar", "value": [1.5, 2.5])",
     7,
     &zor::DTDouble2,
     {Number(1.5), Number(2.5)}},
    {"ScalarTriple",
     R"("type": "scalar", "value": [1, 2, 3])",
     7,
     &zor::DTDouble3,
     {Number(1), Number(2), Number(3)}},
    {"ScalarQuadruple",
     R"("type": "scalar", "value": [1, 2, 3, 4])",
     7,
     &zor::DTDouble4,
     {Number(1), Number(2), Number(3), Number(4)}},
    {"ScalarMatrix",
     R"("type": "scalar", "value": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16])",
     7,
     &zor::DTDouble44,
     {Number(1), Number(2), Number(3), Number(4), Number(5), Number(6), Number(7), Number(8),
      Number(9), Number(10), Number(11), Number(12), Number(13), Number(14), Number(15),
      Number(16)}},
    {"Distance",
     R"("type": "scalar", "value": 12.5, "unit": 8214, "flags": 1024)",
     7,
     &zor::DTDistance,
     {Number(12.5)}},
    {"UnitWithoutDistanceFlag",
     R"("type": "scalar", "value": 2, "unit": 8214)",
     7,
     &zor::DTDouble,
     {Number(2)}},
    {"DistanceFlagWithOtherUnit",
     R"("type": "scalar", "value": 3, "unit": 12289, "flags": 1024)",
     7,
     &zor::DTDouble,
     {Number(3)}},
    {"ScalarList",
     R"("type": "scalar", "flags": 4, "value": [0.5, 1.5, 2.5])",
     7,
     &zor::DTScalarList,
     {Number(0.5), Number(1.5), Number(2.5)}},
    {"DistanceList",
     R"("type": "scalar", "flags": 1028, "unit": 8205, "value": [10, 20])",
     7,
     &zor::DTScalarList,
     {Number(10), Number(20)}},
    {"Color",
     R"("type": "color", "value": [0.1, 0.2, 0.3, 0.4])",
     8,
     &zor::DTColor4,
     {Color(0.1, 0.2, 0.3, 0.4)}},
    {"ColorList",
     R"("type": "color", "flags": 4, "value": [[1, 0, 0, 1], [0, 1, 0, 0.5]])",
     8,
     &zor::DTColor4List,
     {Color(1, 0, 0, 1), Color(0, 1, 0, 0.5)}},
    {"Reference", R"("type": "reference")", 9, &zor::DTReference, {}, Writable::Neither},
    {"ReferenceCode12", R"("type": 12)", 12, &zor::DTReference, {}, Writable::Neither},
};

// The rows of kKinds that a test applies to.
std::vector<KindRow> KindsWhere(std::initializer_list<Writable> writable) {
    // Returns copies in table order. Asking for BothFaces and SceneFaceOnly gives all rows but
    // Reference and ReferenceCode12, which are marked Neither.
    std::vector<KindRow> rows;
    for (const KindRow& row : kKinds)
        if (std::find(writable.begin(), writable.end(), row.writable) != writable.end())
            rows.push_back(row);
    return rows;
}

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of KindRow. Without it a failure message would show the row as raw bytes.
void PrintTo(const KindRow& row, std::ostream* out) {
    *out << row.name;
}

// Loads a library whose definition "D" has the single property "p" described by the row, and holds
// that property of one instance from both sides. The fixtures derived from it add nothing of their
// own; they exist so that their tests can run over different subsets of the rows.
class ValueKindTest : public LibraryTest, public ::testing::WithParamInterface<KindRow> {
protected:
    void SetUp() override {
        // For the Integer row the definition reads {"name": "D", "schema": "S", "properties":
        // [{"name": "p", "type": "integer", "value": 7}]}. The closing text ends the property, the
        // property list, the definition and the definition list, in that order.
        Load(LibraryText(
            R"([{"name": "S", "assetType": "texture"}])",
            std::string(R"([{"name": "D", "schema": "S", "properties": [{"name": "p", )") +
                GetParam().members + "}]}]"));
        instance = CreateInstance(*library, "D");
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
        // instance, property and scene without checking them again.
        ASSERT_NE(instance, nullptr);
        property = instance->GetMutableProperty(UTF8String("p"));
        ASSERT_NE(property, nullptr);
        scene = SceneFace(instance.get())->FindProperty("p", true);
        ASSERT_TRUE(scene.IsValid());
    }

    void TearDown() override {
        // Lets go of the instance before the base class cleans up, so that it does not outlive
        // what the base fixture releases. The members property and scene belong to it and must not
        // be used after this line.
        instance.reset();
        LibraryTest::TearDown();
    }

    // The scene face has no boolean list: it shows element 0, and the asset face the rest.
    std::vector<std::string> AssetElementsShownOnScene() const {
        std::vector<std::string> elements = AssetElements(property->GetValue());
        // Turns {"true", "false", "true"} of BooleanList into {"true"} and leaves a single boolean
        // as it is. Both rows are recognised by their shared scene type DTBool.
        if (GetParam().dataType == &zor::DTBool) elements.resize(1);
        return elements;
    }

    InstanceRef instance;
    // Borrowed from instance, so it is valid just as long as that reference is held.
    assets::IProperty* property = nullptr;
    zor::KZorProperty scene;
};

TEST_P(ValueKindTest, BothFacesShowTheLoadedValue) {
    const KindRow& row = GetParam();
    // The code must survive as it was written: "type": 3 and "type": 11 both look like strings on
    // the scene face, yet the asset face still reports 3 and 11.
    EXPECT_EQ(property->GetType(), row.type);
    EXPECT_STREQ(scene.GetPropertyDataType().GetName(), row.dataType->GetName());
    // For a reference GetValue gives null, so AssetElements is called with a null pointer here and
    // has to answer with no elements.
    EXPECT_EQ(AssetElements(property->GetValue()), row.elements);
    if (row.dataType == &zor::DTReference) {
        EXPECT_EQ(property->GetValue(), nullptr);
    } else {
        // An empty list is not the same as no value. EmptyStringList must have a value object with
        // a count of 0, while a reference has no object at all.
        ASSERT_NE(property->GetValue(), nullptr);
        EXPECT_EQ(property->GetValue()->GetCount(), static_cast<int>(row.elements.size()));
    }
    EXPECT_EQ(SceneElements(scene), AssetElementsShownOnScene());
}

// Kinds the asset face can write.
class AssetWritableKindTest : public ValueKindTest {};
// Kinds that hold a value, which the scene face can always write.
class SceneWritableKindTest : public ValueKindTest {};
// Kinds that only the scene face can write.
class SceneOnlyKindTest : public ValueKindTest {};

TEST_P(AssetWritableKindTest, AssetWritesReadBackOnTheSceneFace) {
    assets::IValue* value = property->GetMutableValue();
    ASSERT_NE(value, nullptr);
    ASSERT_GT(value->GetCount(), 0);
    const std::string written = WriteThroughAsset(value);
    ASSERT_FALSE(written.empty()) << "the asset face has no setter for this kind";
    // WriteThroughAsset writes at the last index, so the written text is looked for at the back.
    EXPECT_EQ(AssetElements(value).back(), written);
    // For BooleanList the write went to element 2, which the scene face doesn't show. There this
    // line proves that element 0 stayed as it was.
    EXPECT_EQ(SceneElements(scene), AssetElementsShownOnScene());
}

// Goes through the same five setter interfaces that WriteThroughAsset tries. A new setter
// interface has to be added in both places, or a kind marked SceneFaceOnly could gain a setter
// without this test noticing.
TEST_P(SceneOnlyKindTest, TheAssetFaceHasNoSetter) {
    assets::IValue* value = property->GetMutableValue();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(dynamic_cast<assets::IScalarValue*>(value), nullptr);
    EXPECT_EQ(dynamic_cast<assets::IIntegerValue*>(value), nullptr);
    EXPECT_EQ(dynamic_cast<assets::IBooleanValue*>(value), nullptr);
    EXPECT_EQ(dynamic_cast<assets::IColorValue*>(value), nullptr);
    EXPECT_EQ(dynamic_cast<assets::IUriValue*>(value), nullptr);
}

TEST_P(SceneWritableKindTest, SceneWritesReadBackOnTheAssetFace) {
    ASSERT_NE(property->GetValue(), nullptr);
    // Taken before the write so that the assertion below can prove that something changed. Without
    // it, a write that was silently dropped would leave both faces equal and the test would pass.
    const std::vector<std::string> before = SceneElements(scene);
    WriteThroughScene(scene);
    ASSERT_NE(SceneElements(scene), before);
    EXPECT_EQ(AssetElementsShownOnScene(), SceneElements(scene));
}

// Other instances and the definition keep their own values.
TEST_P(SceneWritableKindTest, WritesStayWithTheirInstance) {
    ASSERT_NE(property->GetValue(), nullptr);
    // Created before the write, so it would reveal a value shared between instances and not just
    // one copied late from a changed definition.
    InstanceRef other = CreateInstance(*library, "D");
    WriteThroughScene(scene);
    EXPECT_EQ(AssetElements(other->GetProperty(UTF8String("p"))->GetValue()), GetParam().elements);
    DefinitionRef definition = FindDefinition(*library, "D");
    // The definition is compared with the other instance, whose elements were just found equal to
    // the loaded ones. Through that step the definition is shown to be unchanged too.
    EXPECT_EQ(SceneElements(SceneFace(definition.get())->FindProperty("p", true)),
              SceneElements(SceneFace(other.get())->FindProperty("p", true)));
}

// Supplies the last part of the test name, so a case appears as
// EveryKind/ValueKindTest.BothFacesShowTheLoadedValue/Blob. GoogleTest rejects duplicate names
// within one instantiation.
std::string KindName(const ::testing::TestParamInfo<KindRow>& info) {
    return info.param.name;
}

// A TEST_P belongs to the fixture it names, so the derived fixtures don't run
// BothFacesShowTheLoadedValue again over their own subsets.
INSTANTIATE_TEST_SUITE_P(EveryKind, ValueKindTest, ::testing::ValuesIn(kKinds), KindName);
INSTANTIATE_TEST_SUITE_P(KindsWithAnAssetSetter, AssetWritableKindTest,
                         ::testing::ValuesIn(KindsWhere({Writable::BothFaces})), KindName);
INSTANTIATE_TEST_SUITE_P(
    KindsWithAValue, SceneWritableKindTest,
    ::testing::ValuesIn(KindsWhere({Writable::BothFaces, Writable::SceneFaceOnly})), KindName);
INSTANTIATE_TEST_SUITE_P(KindsWithoutAnAssetSetter, SceneOnlyKindTest,
                         ::testing::ValuesIn(KindsWhere({Writable::SceneFaceOnly})), KindName);

// ---------------------------------------------------------------------------------------------

class PropertyFacesTest : public LibraryTest {};

// A unit as both faces know it: the numeric code of the asset face and the name of the scene face.
// The test also uses the name as the property's name.
struct UnitRow {
    int code;
    const char* name;
};

constexpr UnitRow kDistanceUnits[] = {{0x2001, "m"},  {0x2009, "km"}, {0x200C, "dm"},
                                      {0x200D, "cm"}, {0x200E, "mm"}, {0x2016, "inch"},
                                      {0x2017, "ft"}, {0x201D, "yd"}, {0x2021, "mile"}};

TEST_F(PropertyFacesTest, DistancesCarryTheirUnitOnBothFaces) {
    std::string properties;
    // Builds one distance property per unit, with a comma before all but the first. The codes are
    // written in decimal because JSON has no hexadecimal numbers: 0x2009 becomes "unit": 8201 in
    // the property named "km".
    for (const UnitRow& unit : kDistanceUnits)
        properties += std::string(properties.empty() ? "" : ", ") + R"({"name": ")" + unit.name +
                      R"(", "type": "scalar", "value": 1.5, "flags": 1024, "unit": )" +
                      std::to_string(unit.code) + "}";
    Load(LibraryText(R"([{"name": "S", "assetType": "texture"}])",
                     R"([{"name": "D", "schema": "S", "properties": [)" + properties + "]}]"));
    InstanceRef instance = CreateInstance(*library, "D");
    for (const UnitRow& unit : kDistanceUnits) {
        SCOPED_TRACE(unit.name);
        const auto* value = dynamic_cast<const assets::IScalarValue*>(
            instance->GetProperty(UTF8String(unit.name))->GetValue());
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetUnit(), unit.code);
        const zor::zorDistance distance =
            SceneFace(instance.get())->FindProperty(unit.name, true).Get<zor::zorDistance>();
        EXPECT_EQ(distance.GetUnitName(), zor::KString(unit.name));
        EXPECT_DOUBLE_EQ(distance.GetValue(), 1.5);
    }
}

// A unit given on the scene face is the distance's unit on the asset face too, and asset writes
// keep it.
TEST_F(PropertyFacesTest, DistanceUnitChangedOnTheSceneFaceIsTheAssetUnit) {
    Load(LibraryText(R"([{"name": "S", "assetType": "texture"}])",
                     R"([{"name": "D", "schema": "S", "properties": [
                         {"name": "d", "type": "scalar", "value": 1, "flags": 1024, "unit": 8214}]}])"));
    InstanceRef instance = CreateInstance(*library, "D");
    zor::KZorProperty scene = SceneFace(instance.get())->FindProperty("d", true);
    // The definition gave unit 8214, which is 0x2016 or inch. Setting 30 cm replaces number and
    // unit together, so the asset face must now report 0x200D.
    scene.Set(zor::zorDistance(30.0, "cm"));
    auto* value = dynamic_cast<assets::IScalarValue*>(
        instance->GetMutableProperty(UTF8String("d"))->GetMutableValue());
    EXPECT_EQ(value->GetUnit(), 0x200D);
    // SetScalar carries a number and no unit. The 45 is therefore taken in the present unit, cm,
    // and is not converted from the unit that the definition had.
    value->SetScalar(45.0, 0);
    EXPECT_EQ(scene.Get<zor::zorDistance>().GetUnitName(), zor::KString("cm"));
    EXPECT_DOUBLE_EQ(scene.Get<zor::zorDistance>().GetValue(), 45.0);
}

TEST_F(PropertyFacesTest, FlagWordIsTheSceneFacesAssetFlagWord) {
    Load(LibraryText(R"([{"name": "S", "assetType": "texture"}])",
                     R"([{"name": "D", "schema": "S", "properties": [
                         {"name": "f", "type": "scalar", "value": [1], "flags": 4294967295},
                         {"name": "g", "type": "boolean", "value": true}]}])"));
    InstanceRef instance = CreateInstance(*library, "D");
    // 4294967295 has all 32 bits set and does not fit a signed 32-bit integer, so this fails if
    // the flags pass through one on the way in.
    EXPECT_EQ(instance->GetProperty(UTF8String("f"))->GetFlags(), 0xFFFFFFFFu);
    // The property "g" has no "flags" member, which counts as 0.
    EXPECT_EQ(instance->GetProperty(UTF8String("g"))->GetFlags(), 0u);
    zor::KZorProperty scene = SceneFace(instance.get())->FindProperty("f", true);
    EXPECT_EQ(scene.GetTesselPropFlags(), 0xFFFFFFFFu);
    // 0x401 replaces the whole word instead of being merged into it; merged with the old bits the
    // result would still be 0xFFFFFFFF.
    scene.SetTesselPropFlags(0x401);
    EXPECT_EQ(instance->GetProperty(UTF8String("f"))->GetFlags(), 0x401u);
}

TEST_F(PropertyFacesTest, TextAttributesAreFoundByKey) {
    Load(LibraryText(R"([{"name": "S", "assetType": "texture"}])",
                     R"([{"name": "D", "schema": "S", "properties": [
                         {"name": "t", "type": "string", "value": "v", "flags": 1,
                          "textAttributes": {"": "main text", "tooltip": "a tip"}},
                         {"name": "u", "type": "string", "value": "w"}]}])"));
    InstanceRef instance = CreateInstance(*library, "D");
    const assets::IProperty* property = instance->GetProperty(UTF8String("t"));
    UTF8String text("stale");
    property->GetTextAttribute(text, UTF8String(""));
    EXPECT_EQ(text.str(), "main text");
    property->GetTextAttribute(text, UTF8String("tooltip"));
    EXPECT_EQ(text.str(), "a tip");
    // The variable still holds "a tip" from the call before. An unknown key must overwrite it, so
    // callers can't mistake an old text for an answer.
    property->GetTextAttribute(text, UTF8String("missing"));
    EXPECT_EQ(text.str(), "");
    instance->GetProperty(UTF8String("u"))->GetTextAttribute(text, UTF8String(""));
    EXPECT_EQ(text.str(), "");
}

TEST_F(PropertyFacesTest, ConnectionStateStartsAsTheDefinitionSaysAndIsPerInstance) {
    Load(LibraryText(R"([{"name": "S", "assetType": "texture"}])",
                     R"([{"name": "D", "schema": "S", "properties": [
                         {"name": "on", "type": "color", "value": [0, 0, 0, 1]},
                         {"name": "off", "type": "color", "value": [0, 0, 0, 1], "connectionEnabled": false}]}])"));
    InstanceRef first = CreateInstance(*library, "D");
    InstanceRef second = CreateInstance(*library, "D");
    // "on" says nothing about connections in its definition, so this also fixes the default:
    // enabled unless the definition turns it off.
    EXPECT_TRUE(first->GetProperty(UTF8String("on"))->IsConnectionEnabled());
    EXPECT_FALSE(first->GetProperty(UTF8String("off"))->IsConnectionEnabled());
    // Changes the first instance alone. The second was created from the same definition earlier
    // and must still report the definition's false.
    first->GetMutableProperty(UTF8String("off"))->SetConnectionEnabled(true);
    EXPECT_TRUE(first->GetProperty(UTF8String("off"))->IsConnectionEnabled());
    EXPECT_FALSE(second->GetProperty(UTF8String("off"))->IsConnectionEnabled());
}

// Reads out of range give 0, false, black or empty; writes out of range change nothing.
TEST_F(PropertyFacesTest, IndicesOutOfRangeReadNothingAndWriteNothing) {
    Load(LibraryText(R"([{"name": "S", "assetType": "texture"}])",
                     R"([{"name": "D", "schema": "S", "properties": [
                         {"name": "s", "type": "scalar", "value": [1, 2, 3]},
                         {"name": "i", "type": "integer", "flags": 4, "value": [4, 5]},
                         {"name": "b", "type": "boolean", "value": true},
                         {"name": "c", "type": "color", "value": [1, 1, 1, 1]},
                         {"name": "t", "type": "string", "flags": 4, "value": ["x"]},
                         {"name": "u", "type": "uri", "value": ["a", "b"]},
                         {"name": "x", "type": "blob", "value": "ab"}]}])"));
    InstanceRef instance = CreateInstance(*library, "D");
    // Fetches a value by property name without checking for null on the way, so it may be asked
    // just for names in the definition above that hold a value.
    auto value = [&](const char* name) {
        return instance->GetMutableProperty(UTF8String(name))->GetMutableValue();
    };
    const zor::KZorObject* object = SceneFace(instance.get());

    auto* scalar = dynamic_cast<assets::IScalarValue*>(value("s"));
    // Three elements make 2 the last valid index. Index 3 is the first one past the end and -1
    // lies before the start, so both borders are tried.
    EXPECT_DOUBLE_EQ(scalar->GetScalar(3), 0.0);
    EXPECT_DOUBLE_EQ(scalar->GetScalar(-1), 0.0);
    scalar->SetScalar(9.0, 3);
    scalar->SetScalar(9.0, -1);
    EXPECT_EQ(SceneElements(object->FindProperty("s", true)),
              (std::vector<std::string>{Number(1), Number(2), Number(3)}));

    auto* integer = dynamic_cast<assets::IIntegerValue*>(value("i"));
    EXPECT_EQ(integer->GetInteger(2), 0);
    integer->SetInteger(9, 2);
    EXPECT_EQ(SceneElements(object->FindProperty("i", true)), (std::vector<std::string>{"4", "5"}));

    auto* boolean = dynamic_cast<assets::IBooleanValue*>(value("b"));
    // The one stored boolean is true, so a false here can't be element 0 read by mistake. The
    // write at index 1 must neither change element 0 nor lengthen the value.
    EXPECT_FALSE(boolean->GetBoolean(1));
    boolean->SetBoolean(false, 1);
    EXPECT_EQ(boolean->GetCount(), 1);
    EXPECT_TRUE(boolean->GetBoolean(0));

    auto* color = dynamic_cast<assets::IColorValue*>(value("c"));
    // The components start at 5 so that an output left untouched would show up in the sum. The
    // zero sum includes alpha.
    double r = 5, g = 5, b = 5, a = 5;
    color->GetColor(r, g, b, a, 1);
    EXPECT_DOUBLE_EQ(r + g + b + a, 0.0);
    color->SetColor(0, 0, 0, 0, 1);
    EXPECT_EQ(SceneElements(object->FindProperty("c", true)),
              (std::vector<std::string>{Color(1, 1, 1, 1)}));

    UTF8String text("stale");
    dynamic_cast<assets::IStringValue*>(value("t"))->GetString(text, 1);
    EXPECT_EQ(text.str(), "");

    // A URI grows by one when written just past its end, and not further.
    auto* uri = dynamic_cast<assets::IUriValue*>(value("u"));
    WideString path(L"stale");
    // This read has to come before the write at index 2, which makes that index valid. With two
    // URIs, index 4 is refused and the count stays 2, while index 2 equals the count and appends
    // "c".
    uri->GetUri(path, 2);
    EXPECT_EQ(path.str(), L"");
    uri->SetUri(WideString(L"far"), 4);
    EXPECT_EQ(uri->GetCount(), 2);
    uri->SetUri(WideString(L"c"), 2);
    EXPECT_EQ(SceneElements(object->FindProperty("u", true)),
              (std::vector<std::string>{"a", "b", "c"}));

    auto* blob = dynamic_cast<assets::IBinaryValue*>(value("x"));
    // The index counts blobs, not bytes. "ab" is one blob with a single byte, so index 1 asks for
    // a second blob and gets a null pointer and size 0.
    EXPECT_EQ(blob->GetData(1), nullptr);
    EXPECT_EQ(blob->GetDataSize(1), 0);
}

TEST_F(PropertyFacesTest, PropertiesComeInTheDefinitionsOrderAndAbsentNamesAreNull) {
    Load(LibraryText(R"([{"name": "S", "assetType": "texture"}])",
                     R"([{"name": "D", "schema": "S", "properties": [
                         {"name": "zeta", "type": "integer", "value": 1},
                         {"name": "alpha", "type": "integer", "value": 2},
                         {"name": "mid", "type": "reference"}]}])"));
    InstanceRef instance = CreateInstance(*library, "D");
    // The definition lists zeta, alpha, mid on purpose out of alphabetical order; a container
    // sorted by name would give alpha first and fail the comparison.
    std::vector<std::string> names;
    assets::IPropertyIterator* iterator = instance->CreatePropertyIterator(0);
    for (; iterator->IsValid(); iterator->Next()) {
        UTF8String name;
        iterator->GetCurrent()->GetName(name);
        names.push_back(name.str());
    }
    // An iterator that has run past the end answers with null. This must be asked before the
    // iterator is handed back to the instance below.
    EXPECT_EQ(iterator->GetCurrent(), nullptr);
    instance->ReleasePropertyIterator(iterator);
    EXPECT_EQ(names, (std::vector<std::string>{"zeta", "alpha", "mid"}));
    // The definition has "alpha", so a null for "Alpha" shows that names are compared with regard
    // to case.
    EXPECT_EQ(instance->GetProperty(UTF8String("Alpha")), nullptr);
    EXPECT_EQ(instance->GetMutableProperty(UTF8String("")), nullptr);
}

}  // namespace
}  // namespace velorin::platform::assets::testing
