/*
 * Checks what a property's value becomes when it is written under one type code and read under
 * another, and which pairs of type and code are refused. Three tables drive parameterized tests:
 * scalars and vectors are set, read back and compared with the row's result, while the failure
 * rows must change neither the caller's variable nor the property. Plain tests then cover the
 * colour, text, distance and list classes, comparing and copying between properties, and the
 * values new properties start with. Each test builds its own manager and objects, so no state
 * passes between tests and their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

// Scalars of every scalar code, passed through a double so that one table covers them all.
bool SetScalar(KZorProperty& property, EZorType code, double value) {
    // The value is cast to the C++ type that belongs to the code before the property sees it, so
    // conversion to the property's own type is left to Set. Under eZorInt, for example, a fraction
    // would already be lost here, which is why the rows that test truncation on setting use
    // eZorDouble.
    switch (code) {
        case eZorBool: return property.Set(value != 0.0);
        case eZorInt:
        // Integers and enums are both passed as int, so the typed Set could not tell them apart.
        // The code is therefore given explicitly, together with a pointer.
        case eZorEnum: {
            const int i = static_cast<int>(value);
            return property.Set(&i, code);
        }
        case eZorFloat: return property.Set(static_cast<float>(value));
        case eZorDouble: return property.Set(value);
        // A code that is not scalar counts as a failed set, which stops the calling test.
        default: return false;
    }
}

// Reads into a variable of the code's own C++ type, since pointer and code must agree, then widens
// it to double without loss. When Get fails, the bool, int and float branches still overwrite the
// value with zero, so a caller must check the result before using the value.
bool GetScalar(const KZorProperty& property, EZorType code, double& value) {
    bool ok = false;
    switch (code) {
        case eZorBool: {
            bool b = false;
            ok = property.Get(&b, code);
            value = b ? 1.0 : 0.0;
            break;
        }
        case eZorInt:
        case eZorEnum: {
            int i = 0;
            ok = property.Get(&i, code);
            value = i;
            break;
        }
        case eZorFloat: {
            float f = 0;
            ok = property.Get(&f, code);
            value = f;
            break;
        }
        case eZorDouble: ok = property.Get(&value, code); break;
        default: break;
    }
    return ok;
}

// The value goes in under one code, is held as the property's type and comes out under the other
// code, so a row can test a conversion on the way in, on the way out or both.
struct ScalarRow {
    const char* name;
    const KZorDataType* type;
    EZorType setCode;
    double setValue;
    EZorType getCode;
    double expected;
};

void PrintTo(const ScalarRow& row, std::ostream* os) {
    *os << row.name;
}

const ScalarRow kScalarRows[] = {
    {"DoubleAsInt", &DTDouble, eZorDouble, 2.75, eZorInt, 2.0},
    {"DoubleAsNegativeInt", &DTDouble, eZorDouble, -2.75, eZorInt, -2.0},
    {"DoubleAsFloat", &DTDouble, eZorDouble, 0.5, eZorFloat, 0.5},
    {"DoubleAsBoolTrue", &DTDouble, eZorDouble, 0.25, eZorBool, 1.0},
    {"DoubleAsBoolFalse", &DTDouble, eZorDouble, 0.0, eZorBool, 0.0},
    {"DoubleAsEnum", &DTDouble, eZorDouble, 3.0, eZorEnum, 3.0},
    {"IntFromDouble", &DTInteger, eZorDouble, 7.9, eZorInt, 7.0},
    {"IntAsDouble", &DTInteger, eZorInt, -12, eZorDouble, -12.0},
    {"IntFromBool", &DTInteger, eZorBool, 1, eZorInt, 1.0},
    {"IntAsBool", &DTInteger, eZorInt, 5, eZorBool, 1.0},
    {"IntFromHugeDoubleClamps", &DTInteger, eZorDouble, 1e12, eZorInt, 2147483647.0},
    {"BoolFromInt", &DTBool, eZorInt, 2, eZorBool, 1.0},
    {"BoolFromZeroFloat", &DTBool, eZorFloat, 0.0, eZorBool, 0.0},
    {"BoolAsDouble", &DTBool, eZorBool, 1, eZorDouble, 1.0},
    {"FloatFromDouble", &DTFloat, eZorDouble, 0.125, eZorFloat, 0.125},
    {"FloatAsDouble", &DTFloat, eZorFloat, 1.5, eZorDouble, 1.5},
    {"FloatAsInt", &DTFloat, eZorFloat, 9.99, eZorInt, 9.0},
    {"EnumFromInt", &DTEnum, eZorInt, 4, eZorEnum, 4.0},
    {"EnumAsInt", &DTEnum, eZorEnum, 2, eZorInt, 2.0},
    {"EnumAsDouble", &DTEnum, eZorInt, 6, eZorDouble, 6.0},
};

// The fixture is empty because the manager, object and property are made in the test body for each
// row.
class ScalarConversionTest : public ::testing::TestWithParam<ScalarRow> {};

TEST_P(ScalarConversionTest, ConvertsAmongScalars) {
    const ScalarRow& row = GetParam();
    KZorSdkManager manager;
    KZorProperty property =
        KZorProperty::Create(KZorObject::Create(&manager, "o"), "value", *row.type);
    ASSERT_TRUE(SetScalar(property, row.setCode, row.setValue));
    // No row expects -99, so a read that reports success without writing a value fails the
    // comparison.
    double read = -99.0;
    ASSERT_TRUE(GetScalar(property, row.getCode, read));
    EXPECT_DOUBLE_EQ(read, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Scalars, ScalarConversionTest, ::testing::ValuesIn(kScalarRows),
                         [](const ::testing::TestParamInfo<ScalarRow>& info) {
                             return std::string(info.param.name);
                         });

// Vectors of three or four doubles (a colour is read and written as four doubles).
struct VectorRow {
    const char* name;
    const KZorDataType* type;
    EZorType setCode;
    zorDouble4 setValue;  // the first three components for three doubles
    EZorType getCode;
    // For a read as three doubles the fourth component is not compared; the table writes 0 there.
    zorDouble4 expected;
};

void PrintTo(const VectorRow& row, std::ostream* os) {
    *os << row.name;
}

// What fills the missing fourth component depends on the property's type, not on the code: a
// colour gets alpha 1, a plain four-double vector gets 0. The 9 in rows set from three doubles is
// never passed on, so it could only appear in a result if the table were used wrongly.
const VectorRow kVectorRows[] = {
    {"Double3AsDouble4AddsZero", &DTDouble3, eZorDouble3, {1, 2, 3, 9}, eZorDouble4, {1, 2, 3, 0}},
    {"Double3FromDouble4DropsW", &DTDouble3, eZorDouble4, {1, 2, 3, 4}, eZorDouble3, {1, 2, 3, 0}},
    {"ColourFromDouble3AddsOpaqueAlpha",
     &DTColor4,
     eZorDouble3,
     {0.1, 0.2, 0.3, 9},
     eZorDouble4,
     {0.1, 0.2, 0.3, 1}},
    {"ColourAsDouble3",
     &DTColor4,
     eZorDouble4,
     {0.1, 0.2, 0.3, 0.4},
     eZorDouble3,
     {0.1, 0.2, 0.3, 0}},
    {"Double4FromDouble3AddsZero",
     &DTDouble4,
     eZorDouble3,
     {5, 6, 7, 9},
     eZorDouble4,
     {5, 6, 7, 0}},
    {"Double4Identical", &DTDouble4, eZorDouble4, {5, 6, 7, 8}, eZorDouble4, {5, 6, 7, 8}},
    {"ColourIdentical",
     &DTColor4,
     eZorDouble4,
     {0.5, 0.25, 0.125, 0.75},
     eZorDouble4,
     {0.5, 0.25, 0.125, 0.75}},
};

class VectorConversionTest : public ::testing::TestWithParam<VectorRow> {};

TEST_P(VectorConversionTest, ConvertsBetweenThreeAndFourDoubles) {
    const VectorRow& row = GetParam();
    KZorSdkManager manager;
    KZorProperty property =
        KZorProperty::Create(KZorObject::Create(&manager, "o"), "value", *row.type);
    // Built for every row but used only when the row sets three doubles. It leaves out the fourth
    // component, so the property has to supply one itself.
    const zorDouble3 three(row.setValue[0], row.setValue[1], row.setValue[2]);
    ASSERT_TRUE(row.setCode == eZorDouble3 ? property.Set(three) : property.Set(row.setValue));
    // The two codes need variables of different C++ types, hence the separate branches. Exact
    // equality is fine in both, because the components are copied and not computed.
    if (row.getCode == eZorDouble3) {
        zorDouble3 read;
        ASSERT_TRUE(property.Get(&read, eZorDouble3));
        EXPECT_EQ(read, zorDouble3(row.expected[0], row.expected[1], row.expected[2]));
    } else {
        zorDouble4 read;
        ASSERT_TRUE(property.Get(&read, eZorDouble4));
        EXPECT_EQ(read, row.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, VectorConversionTest, ::testing::ValuesIn(kVectorRows),
                         [](const ::testing::TestParamInfo<VectorRow>& info) {
                             return std::string(info.param.name);
                         });

// The colour class, the vector class and the plain four doubles are interchangeable on both
// property types, because all of them travel under the same code.
TEST(PropertyValueTest, ColourAndVectorClassesShareTheFourDoubleCode) {
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "o");
    KZorProperty colour = KZorProperty::Create(object, "colour", DTColor4);
    EXPECT_EQ(colour.Get<KZorColor>(), KZorColor(0, 0, 0, 1));  // a new colour is opaque black
    ASSERT_TRUE(colour.Set(KZorColor(0.1, 0.2, 0.3, 0.4)));
    EXPECT_EQ(colour.Get<zorDouble4>(), zorDouble4(0.1, 0.2, 0.3, 0.4));
    const KZorVector4 vector = colour.Get<KZorVector4>();
    EXPECT_DOUBLE_EQ(vector[3], 0.4);
    KZorProperty plain = KZorProperty::Create(object, "plain", DTDouble4);
    ASSERT_TRUE(plain.Set(KZorVector4(1, 2, 3, 4)));
    // The components map by position, x to red and w to alpha. All four are present, so no opaque
    // alpha is filled in, and the 4.0 is not clamped to 1.
    const KZorColor asColour = plain.Get<KZorColor>();
    EXPECT_DOUBLE_EQ(asColour.mRed, 1.0);
    EXPECT_DOUBLE_EQ(asColour.mAlpha, 4.0);
}

TEST(PropertyValueTest, TextDistanceAndListConversions) {
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "o");

    KZorProperty uri = KZorProperty::Create(object, "uri", DTXRefUri);
    ASSERT_TRUE(uri.Set(KString("file:///a/b.png")));
    EXPECT_EQ(uri.Get<zorURI>(), zorURI(KString("file:///a/b.png")));
    EXPECT_EQ(uri.Get<KString>(), "file:///a/b.png");
    // A URI can hold several entries, but read as text it gives only the first, so "second" does
    // not show below.
    zorURI two(KString("first"));
    two.AddURI("second");
    ASSERT_TRUE(uri.Set(two));
    EXPECT_EQ(uri.Get<KString>(), "first");
    // A URI without entries still converts to text: the read succeeds and gives an empty string.
    // The variable starts as "unchanged" so that a read which wrote nothing would be noticed.
    ASSERT_TRUE(uri.Set(zorURI()));
    KString text("unchanged");
    EXPECT_TRUE(uri.Get(&text, eZorString));
    EXPECT_TRUE(text.IsEmpty());

    // A string property accepts a URI and can be read as text, as a URI with one entry or as a
    // list with one item.
    KZorProperty string = KZorProperty::Create(object, "string", DTString);
    ASSERT_TRUE(string.Set(zorURI(KString("c:/x"))));
    EXPECT_EQ(string.Get<KString>(), "c:/x");
    EXPECT_EQ(string.Get<zorURI>().GetURI(0), "c:/x");
    EXPECT_EQ(string.Get<zorStringList>(), zorStringList{KString("c:/x")});

    // The conversion goes one way only. A list accepts a single text as its one item, yet cannot
    // be read back as text even though it holds just that item, and the failed read leaves the
    // caller's variable as it was.
    KZorProperty list = KZorProperty::Create(object, "list", DTStringList);
    ASSERT_TRUE(list.Set(KString("only")));
    EXPECT_EQ(list.Get<zorStringList>(), zorStringList{KString("only")});
    KString notRead("before");
    EXPECT_FALSE(list.Get(&notRead, eZorString));
    EXPECT_EQ(notRead, "before");

    KZorProperty distance = KZorProperty::Create(object, "distance", DTDistance);
    ASSERT_TRUE(distance.Set(zorDistance(2.5, "cm")));
    EXPECT_DOUBLE_EQ(distance.Get<double>(), 2.5);
    // A plain double carries no unit, so it replaces only the number: 2.5 cm becomes 4.0 cm.
    ASSERT_TRUE(distance.Set(4.0));
    EXPECT_EQ(distance.Get<zorDistance>(), zorDistance(4.0, "cm"));  // the unit is kept
    // In the other direction a double has no unit to offer, so it reads as a distance with an
    // empty unit name.
    KZorProperty number = KZorProperty::Create(object, "number", DTDouble);
    number.Set(1.25);
    EXPECT_EQ(number.Get<zorDistance>(), zorDistance(1.25, ""));
}

// Value types read and written as themselves.
TEST(PropertyValueTest, EveryTypeRoundTripsAsItself) {
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "o");
    // Every cell gets its own number, for example 11 at row 2, column 3, so swapped rows and
    // columns or a shifted copy would show.
    zorDouble44 matrix;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) matrix[r][c] = r * 4 + c;
    // The zero byte at the front would end the data early if it were handled as text, and 250 does
    // not fit a signed byte. The length is therefore passed separately.
    const unsigned char bytes[] = {0, 1, 2, 250};

    KZorProperty p2 = KZorProperty::Create(object, "d2", DTDouble2);
    ASSERT_TRUE(p2.Set(zorDouble2(1.5, 8193)));
    EXPECT_EQ(p2.Get<zorDouble2>(), zorDouble2(1.5, 8193));
    KZorProperty p44 = KZorProperty::Create(object, "d44", DTDouble44);
    ASSERT_TRUE(p44.Set(matrix));
    EXPECT_EQ(p44.Get<zorDouble44>(), matrix);
    KZorProperty blob = KZorProperty::Create(object, "blob", DTBlob);
    ASSERT_TRUE(blob.Set(zorBlob(bytes, 4)));
    EXPECT_EQ(blob.Get<zorBlob>().Size(), 4);
    EXPECT_EQ(blob.Get<zorBlob>(), zorBlob(bytes, 4));
    KZorProperty scalars = KZorProperty::Create(object, "scalars", DTScalarList);
    ASSERT_TRUE(scalars.Set(zorScalarList{0.5, 1.5}));
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping:
    // without them the comma inside the list would split the macro's arguments.
    EXPECT_EQ(scalars.Get<zorScalarList>(), (zorScalarList{0.5, 1.5}));
    KZorProperty ints = KZorProperty::Create(object, "ints", DTIntegerList);
    ASSERT_TRUE(ints.Set(zorIntegerList{3, -4}));
    EXPECT_EQ(ints.Get<zorIntegerList>(), (zorIntegerList{3, -4}));
    KZorProperty colours = KZorProperty::Create(object, "colours", DTColor4List);
    ASSERT_TRUE(colours.Set(zorColor4List{zorDouble4(1, 0, 0, 1)}));
    EXPECT_EQ(colours.Get<zorColor4List>(), zorColor4List{zorDouble4(1, 0, 0, 1)});
    KZorProperty strings = KZorProperty::Create(object, "strings", DTStringList);
    ASSERT_TRUE(strings.Set(zorStringList{KString("a"), KString("b")}));
    EXPECT_EQ(strings.Get<zorStringList>(), (zorStringList{KString("a"), KString("b")}));
}

// One code serves both directions: the property must refuse to be read as it and to be set from
// it.
struct FailureRow {
    const char* name;
    const KZorDataType* type;
    EZorType code;
};

void PrintTo(const FailureRow& row, std::ostream* os) {
    *os << row.name;
}

// Numbers are not formatted as text or parsed from it, vectors convert only between three and four
// doubles, and lists do not convert to a single element or to another kind of list. References and
// compounds hold no value, so any code fails on them, and an undefined code fails even on a
// double.
const FailureRow kFailures[] = {
    {"StringAsDouble", &DTString, eZorDouble},
    {"DoubleAsString", &DTDouble, eZorString},
    {"BoolAsDouble3", &DTBool, eZorDouble3},
    {"Double3AsDouble2", &DTDouble3, eZorDouble2},
    {"Double3AsDouble", &DTDouble3, eZorDouble},
    {"Double44AsDouble4", &DTDouble44, eZorDouble4},
    {"Double4AsDouble44", &DTDouble4, eZorDouble4x4},
    {"DistanceAsInt", &DTDistance, eZorInt},
    {"DistanceAsString", &DTDistance, eZorString},
    {"UriAsStringList", &DTXRefUri, eZorStringList},
    {"BlobAsString", &DTBlob, eZorString},
    {"ScalarListAsDouble", &DTScalarList, eZorDouble},
    {"IntegerListAsScalarList", &DTIntegerList, eZorScalarList},
    {"ColourListAsDouble4", &DTColor4List, eZorDouble4},
    {"ReferenceHoldsNoValue", &DTReference, eZorReference},
    {"ReferenceAsDouble", &DTReference, eZorDouble},
    {"CompoundHoldsNoValue", &DTCompound, eZorDouble},
    {"UndefinedCode", &DTDouble, eZorUndefined},
};

class FailedConversionTest : public ::testing::TestWithParam<FailureRow> {};

// Get must leave the caller's variable alone and Set must leave the property alone.
template <class T>
void ExpectNoConversion(KZorProperty& property, EZorType code, const T& sentinel) {
    // One variable serves both checks: Get must leave it equal to the sentinel, and Set must then
    // refuse it as input. T has to be the C++ type the code stands for, which the switch in the
    // test below takes care of.
    T value = sentinel;
    EXPECT_FALSE(property.Get(&value, code));
    EXPECT_EQ(value, sentinel);
    EXPECT_FALSE(property.Set(&value, code));
}

TEST_P(FailedConversionTest, GetAndSetFailAndChangeNothing) {
    const FailureRow& row = GetParam();
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "o");
    KZorProperty property = KZorProperty::Create(object, "value", *row.type);
    // A twin of the same type that is never written to. It still holds the default at the end and
    // shows what the first property should hold.
    KZorProperty untouched = KZorProperty::Create(object, "untouched", *row.type);
    ASSERT_TRUE(property.IsValid());
    switch (row.code) {
        case eZorInt: ExpectNoConversion(property, row.code, 41); break;
        case eZorDouble2: ExpectNoConversion(property, row.code, zorDouble2(1, 2)); break;
        case eZorDouble3: ExpectNoConversion(property, row.code, zorDouble3(1, 2, 3)); break;
        case eZorDouble4: ExpectNoConversion(property, row.code, zorDouble4(1, 2, 3, 4)); break;
        case eZorDouble4x4: {
            zorDouble44 matrix;
            // One cell off the diagonal makes the sentinel differ from both a zero matrix and an
            // identity matrix, so an unwanted write of either would be seen.
            matrix[1][2] = 5.0;
            ExpectNoConversion(property, row.code, matrix);
            break;
        }
        case eZorString: ExpectNoConversion(property, row.code, KString("before")); break;
        case eZorStringList:
            ExpectNoConversion(property, row.code, zorStringList{KString("before")});
            break;
        case eZorScalarList: ExpectNoConversion(property, row.code, zorScalarList{1.0}); break;
        default:
            // Reached for eZorDouble, eZorReference and eZorUndefined. The last two do not
            // describe a double, but the call has to fail without using the variable.
            ExpectNoConversion(property, row.code, 41.5);
            break;  // codes of plain doubles or of no value
    }
    // Comparing a property that holds no value gives false even against itself, so a plain
    // EXPECT_TRUE would fail for references and compounds. The twin's comparison with itself
    // supplies the right answer for each type: true for a double, false for a reference.
    EXPECT_EQ(property.CompareValue(untouched), untouched.CompareValue(untouched));
}

INSTANTIATE_TEST_SUITE_P(Conversions, FailedConversionTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureRow>& info) {
                             return std::string(info.param.name);
                         });

// The comparison is not symmetric, because the other value is first converted to this property's
// type. Several pairs are therefore checked in both directions.
TEST(PropertyValueTest, CompareValueConvertsTheOtherToThisType) {
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "o");
    KZorProperty d = KZorProperty::Create(object, "d", DTDouble);
    KZorProperty i = KZorProperty::Create(object, "i", DTInteger);
    KZorProperty s = KZorProperty::Create(object, "s", DTString);
    KZorProperty d3 = KZorProperty::Create(object, "d3", DTDouble3);
    KZorProperty c = KZorProperty::Create(object, "c", DTColor4);
    KZorProperty r = KZorProperty::Create(object, "r", DTReference);
    d.Set(2.0);
    i.Set(2);
    EXPECT_TRUE(d.CompareValue(i));
    EXPECT_TRUE(i.CompareValue(d));
    // Seen from the double, the integer 2 becomes 2.0, which is not 2.5, so the values differ;
    // seen from the integer they are equal.
    d.Set(2.5);
    EXPECT_FALSE(d.CompareValue(i));
    EXPECT_TRUE(i.CompareValue(d));   // 2.5 read as an integer is 2
    EXPECT_FALSE(d.CompareValue(s));  // no conversion
    EXPECT_FALSE(r.CompareValue(r));  // no value
    EXPECT_FALSE(d.CompareValue(KZorProperty()));
    d3.Set(zorDouble3(0.1, 0.2, 0.3));
    c.Set(KZorColor(0.1, 0.2, 0.3, 1.0));
    EXPECT_TRUE(c.CompareValue(d3));  // the three doubles gain an opaque alpha
    // With alpha 0.5 the colour no longer equals the three doubles, which convert with alpha 1.
    // The reverse comparison drops the alpha and still finds them equal.
    c.Set(KZorColor(0.1, 0.2, 0.3, 0.5));
    EXPECT_FALSE(c.CompareValue(d3));
    EXPECT_TRUE(d3.CompareValue(c));
}

TEST(PropertyValueTest, CopyValueConvertsWhereTheTypesAllow) {
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "o");
    KZorProperty diffuse = KZorProperty::Create(object, "Diffuse", DTDouble3);
    KZorProperty generic = KZorProperty::Create(object, "generic_diffuse", DTColor4);
    diffuse.Set(zorDouble3(0.8, 0.7, 0.6));
    ASSERT_TRUE(generic.CopyValue(diffuse));
    EXPECT_EQ(generic.Get<KZorColor>(), KZorColor(0.8, 0.7, 0.6, 1.0));

    KZorProperty f = KZorProperty::Create(object, "f", DTFloat);
    KZorProperty e = KZorProperty::Create(object, "e", DTEnum);
    f.Set(3.0f);
    // The float 3.0 becomes the enum value 3, and the check below reads it as an int, which an
    // enum property also allows.
    ASSERT_TRUE(e.CopyValue(f));
    EXPECT_EQ(e.Get<int>(), 3);

    KZorProperty s = KZorProperty::Create(object, "s", DTString);
    KZorProperty u = KZorProperty::Create(object, "u", DTXRefUri);
    s.Set(KString("c:/maps/wood.png"));
    ASSERT_TRUE(u.CopyValue(s));
    EXPECT_EQ(u.Get<zorURI>().GetURI(0), "c:/maps/wood.png");

    KZorProperty blob = KZorProperty::Create(object, "blob", DTBlob);
    // Text does not convert to a blob, so the copy reports failure and the blob stays empty. The
    // lines after it show the same for an invalid property on either side, and the text survives
    // its failed copy.
    EXPECT_FALSE(blob.CopyValue(s));
    EXPECT_EQ(blob.Get<zorBlob>().Size(), 0);
    EXPECT_FALSE(KZorProperty().CopyValue(s));
    EXPECT_FALSE(s.CopyValue(KZorProperty()));
    EXPECT_EQ(s.Get<KString>(), "c:/maps/wood.png");
}

// Between two properties of one type the value is taken as it is held, whatever the target held
// before: what reading it and setting it gives, a -0.0, a unit and a whole list included.
TEST(PropertyValueTest, CopyValueOfTheSameTypeTakesTheValueAsHeld) {
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "o");
    const auto make = [&](const char* name, const KZorDataType& type) {
        return KZorProperty::Create(object, name, type);
    };
    KZorProperty fromDistance = make("d1", DTDistance);
    KZorProperty toDistance = make("d2", DTDistance);
    // The target starts with the opposite zero and another unit, so both parts must change.
    // Setting a plain number would have kept "inch"; copying a whole distance has to bring "cm"
    // along.
    fromDistance.Set(zorDistance(-0.0, KString("cm")));
    toDistance.Set(zorDistance(0.0, KString("inch")));
    ASSERT_TRUE(toDistance.CopyValue(fromDistance));
    const zorDistance copied = toDistance.Get<zorDistance>();
    // The sign bit is checked because -0.0 == 0.0 is true, so an equality check would pass even if
    // the target had kept its own zero.
    EXPECT_TRUE(std::signbit(copied.GetValue()));
    EXPECT_EQ(copied.GetUnitName(), "cm");

    KZorProperty fromDouble = make("x1", DTDouble);
    KZorProperty toDouble = make("x2", DTDouble);
    fromDouble.Set(-0.0);
    toDouble.Set(0.0);
    ASSERT_TRUE(toDouble.CopyValue(fromDouble));
    EXPECT_TRUE(std::signbit(toDouble.Get<double>()));

    KZorProperty fromText = make("t1", DTString);
    KZorProperty toText = make("t2", DTString);
    fromText.Set(KString("a text longer than a short string holds"));
    toText.Set(KString("old"));
    ASSERT_TRUE(toText.CopyValue(fromText));
    EXPECT_EQ(toText.Get<KString>(), "a text longer than a short string holds");
    fromText.Set(KString("changed"));  // a copy, not a share
    EXPECT_EQ(toText.Get<KString>(), "a text longer than a short string holds");

    KZorProperty fromList = make("l1", DTStringList);
    KZorProperty toList = make("l2", DTStringList);
    fromList.Set(zorStringList{KString("a"), KString("b")});
    // The target list is still empty here, so both items have to arrive through the copy.
    ASSERT_TRUE(toList.CopyValue(fromList));
    EXPECT_EQ(toList.Get<zorStringList>(), (zorStringList{KString("a"), KString("b")}));
}

TEST(PropertyValueTest, NewPropertiesStartAtTheirTypesDefault) {
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "o");
    EXPECT_DOUBLE_EQ(KZorProperty::Create(object, "d", DTDouble).Get<double>(), 0.0);
    EXPECT_EQ(KZorProperty::Create(object, "s", DTString).Get<KString>(), "");
    EXPECT_EQ(KZorProperty::Create(object, "v", DTDouble3).Get<zorDouble3>(), zorDouble3(0, 0, 0));
    // A new URI has no entries at all, which is not the same as one empty entry, although both
    // would read as empty text.
    EXPECT_EQ(KZorProperty::Create(object, "u", DTXRefUri).Get<zorURI>().GetCount(), 0);
    // A new matrix starts as the identity and not as zeros; its first and last rows are enough to
    // tell the two apart.
    const zorDouble44 matrix = KZorProperty::Create(object, "m", DTDouble44).Get<zorDouble44>();
    EXPECT_EQ(matrix[0], zorDouble4(1, 0, 0, 0));
    EXPECT_EQ(matrix[3], zorDouble4(0, 0, 0, 1));
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
