// The property calls that do in one step what other calls do together: the name check without
// making the name, and the value copy that converts once.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

// A double with its sign and every bit of its value, so that -0.0 and 0.0 differ.
std::string Exact(double value) {
    // The "%a" form writes a finite double in hexadecimal without rounding, so two values give the
    // same text only when they are the same. For example 0.0 and -0.0, which compare equal with
    // ==, differ here by the leading minus sign. A float argument widens to double exactly first.
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// The property's type code and held value, exactly.
std::string Describe(const KZorProperty& property) {
    // Reading with the property's own code avoids any conversion, so the text shows what is held.
    // The code leads the text, which keeps equal-looking values of different types apart, and "-"
    // marks a failed read so that it cannot pass for a zero or an empty value.
    const EZorType code = property.GetPropertyDataType().GetType();
    std::string text = std::to_string(static_cast<int>(code)) + ":";
    switch (code) {
        case eZorBool: {
            bool value = false;
            return text + (property.Get(&value, code) ? (value ? "true" : "false") : "-");
        }
        case eZorInt:
        case eZorEnum: {
            int value = 0;
            return text + (property.Get(&value, code) ? std::to_string(value) : "-");
        }
        case eZorFloat: {
            float value = 0;
            return text + (property.Get(&value, code) ? Exact(value) : "-");
        }
        case eZorDouble: {
            double value = 0;
            return text + (property.Get(&value, code) ? Exact(value) : "-");
        }
        case eZorDouble4: {
            zorDouble4 value;
            if (!property.Get(&value, code)) return text + "-";
            for (int i = 0; i < 4; ++i) text += Exact(value[i]) + " ";
            return text;
        }
        // The unit is part of the text, so 1 cm and 1 m differ although their numbers are equal.
        case eZorDistance: {
            zorDistance value;
            if (!property.Get(&value, code)) return text + "-";
            return text + Exact(value.GetValue()) + " " + value.GetUnitName().Str();
        }
        // A URI is read as a string here, which gives its first entry only. That is enough for the
        // rows below, which set a URI property from a single text.
        case eZorString:
        case eZorURI: {
            KString value;
            return text + (property.Get(&value, eZorString) ? value.Str() : "-");
        }
        // Each item ends with a semicolon, so {"x", "y"} becomes "x;y;", and an empty list adds
        // nothing, unlike the "-" of a failed read.
        case eZorStringList: {
            zorStringList value;
            if (!property.Get(&value, code)) return text + "-";
            for (const KString& item : value) text += item.Str() + ";";
            return text;
        }
        // References end here. Their text is the same before and after any call, so the test
        // expects the copy to report no change for them.
        default: return text + "?";
    }
}

using Setter = void (*)(KZorProperty&);

// The setters are plain function pointers, which the lambdas in the table convert to because they
// capture nothing. Target and source are set independently, each in its own type.
struct CopyRow {
    const char* name;
    const KZorDataType* targetType;
    Setter setTarget;
    const KZorDataType* sourceType;
    Setter setSource;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// messages instead of the bytes of the struct.
void PrintTo(const CopyRow& row, std::ostream* os) {
    *os << row.name;
}

// Fills the setter columns for types without a value. The test calls both setters unconditionally,
// so a null pointer there would crash.
void Nothing(KZorProperty&) {}

// The rows hold no expected results; those come from the twin target that takes the two separate
// calls. Neighbouring rows differ in whether a change is due: 7.9 reads as the integer 7 and
// replaces 1, while 7.2 also reads as 7 and meets a target that already holds 7.
const CopyRow kCopyRows[] = {
    {"SameTypeDiffers", &DTDouble, [](KZorProperty& p) { p.Set(1.0); }, &DTDouble,
     [](KZorProperty& p) { p.Set(2.5); }},
    {"SameTypeEqual", &DTDouble, [](KZorProperty& p) { p.Set(2.5); }, &DTDouble,
     [](KZorProperty& p) { p.Set(2.5); }},
    {"NegativeZeroLeavesZero", &DTDouble, [](KZorProperty& p) { p.Set(0.0); }, &DTDouble,
     [](KZorProperty& p) { p.Set(-0.0); }},
    {"NegativeZeroFloatIntoDouble", &DTDouble, [](KZorProperty& p) { p.Set(0.0); }, &DTFloat,
     [](KZorProperty& p) { p.Set(-0.0f); }},
    {"FloatIntoDouble", &DTDouble, [](KZorProperty& p) { p.Set(3.0); }, &DTFloat,
     [](KZorProperty& p) { p.Set(0.1f); }},
    {"DoubleIntoInteger", &DTInteger, [](KZorProperty& p) { p.Set(1); }, &DTDouble,
     [](KZorProperty& p) { p.Set(7.9); }},
    {"DoubleIntoEqualInteger", &DTInteger, [](KZorProperty& p) { p.Set(7); }, &DTDouble,
     [](KZorProperty& p) { p.Set(7.2); }},
    {"DoubleIntoDistanceKeepsUnit", &DTDistance,
     [](KZorProperty& p) { p.Set(zorDistance(1.0, "cm")); }, &DTDouble,
     [](KZorProperty& p) { p.Set(2.0); }},
    {"DistanceOfOtherUnit", &DTDistance, [](KZorProperty& p) { p.Set(zorDistance(1.0, "cm")); },
     &DTDistance, [](KZorProperty& p) { p.Set(zorDistance(1.0, "m")); }},
    {"TextIntoUri", &DTXRefUri, [](KZorProperty& p) { p.Set(KString("a.png")); }, &DTString,
     [](KZorProperty& p) { p.Set(KString("b.png")); }},
    {"TextIntoEqualUri", &DTXRefUri, [](KZorProperty& p) { p.Set(KString("a.png")); }, &DTString,
     [](KZorProperty& p) { p.Set(KString("a.png")); }},
    {"TextIntoTextList", &DTStringList,
     [](KZorProperty& p) {
         // Two items, because text converts to a list of one. The copy has to replace the whole
         // list, not just its first item.
         p.Set(zorStringList{"x", "y"});
     },
     &DTString, [](KZorProperty& p) { p.Set(KString("z")); }},
    {"Double3IntoColourIsOpaque", &DTColor4,
     [](KZorProperty& p) { p.Set(zorDouble4(0, 0, 0, 0.5)); }, &DTDouble3,
     [](KZorProperty& p) { p.Set(zorDouble3(0.1, 0.2, 0.3)); }},
    {"TextIntoDoubleDoesNotConvert", &DTDouble, [](KZorProperty& p) { p.Set(4.0); }, &DTString,
     [](KZorProperty& p) { p.Set(KString("5")); }},
    {"ReferenceHoldsNothing", &DTReference, Nothing, &DTReference, Nothing},
};

class CopyValueWhenDifferentTest : public ::testing::TestWithParam<CopyRow> {};

// Two twin targets: one takes the source through CompareValue and CopyValue, the other
// through CopyValueWhenDifferent; they must end alike, and the call tells whether it changed.
TEST_P(CopyValueWhenDifferentTest, DoesWhatCompareAndCopyDo) {
    const CopyRow& row = GetParam();
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "o");
    KZorProperty source = KZorProperty::Create(object, "source", *row.sourceType);
    KZorProperty byTwoCalls = KZorProperty::Create(object, "twoCalls", *row.targetType);
    KZorProperty byOneCall = KZorProperty::Create(object, "oneCall", *row.targetType);
    // Stops the test before the setters and the comparisons run on invalid handles, where two
    // failures could look like agreement.
    ASSERT_TRUE(source.IsValid() && byTwoCalls.IsValid() && byOneCall.IsValid());
    row.setSource(source);
    row.setTarget(byTwoCalls);
    row.setTarget(byOneCall);
    // Taken after the target is set and before the copy, since this text is what the reported
    // change is judged against below.
    const std::string before = Describe(byOneCall);
    const std::string sourceBefore = Describe(source);

    // The reference behaviour: copy only when the comparison says the values differ. Where the
    // types do not convert, the comparison is false too, so the copy is tried and fails. Its
    // result is ignored because only the final state counts.
    if (!byTwoCalls.CompareValue(source)) byTwoCalls.CopyValue(source);
    const bool changed = byOneCall.CopyValueWhenDifferent(source);

    EXPECT_EQ(Describe(byOneCall), Describe(byTwoCalls));
    // The returned flag has to match what became of the held value. A target of 7 that meets 7.2
    // keeps its text, so the call must return false, as it must when no conversion exists.
    EXPECT_EQ(changed, Describe(byOneCall) != before);
    EXPECT_EQ(Describe(source), sourceBefore);
}

// The last argument turns each row's name into the test's name, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Values, CopyValueWhenDifferentTest, ::testing::ValuesIn(kCopyRows),
                         [](const ::testing::TestParamInfo<CopyRow>& info) {
                             return std::string(info.param.name);
                         });

// Tries the invalid property on both sides, as source and as target. The value is read back at the
// end to show that neither call touched it.
TEST(CopyValueWhenDifferentTest, ChangesNothingForAnInvalidProperty) {
    KZorSdkManager manager;
    KZorProperty value = KZorProperty::Create(KZorObject::Create(&manager, "o"), "v", DTDouble);
    value.Set(1.5);
    KZorProperty invalid;
    EXPECT_FALSE(value.CopyValueWhenDifferent(invalid));
    EXPECT_FALSE(invalid.CopyValueWhenDifferent(value));
    double read = 0;
    ASSERT_TRUE(value.Get(&read, eZorDouble));
    EXPECT_EQ(read, 1.5);
}

// Each property's own hierarchical name matches, and only that one.
TEST(HasHierarchicalNameTest, MatchesExactlyTheHierarchicalName) {
    KZorSdkManager manager;
    KZorObject* object = KZorObject::Create(&manager, "o");
    const KZorProperty top = KZorProperty::Create(object, "Diffuse", DTColor4);
    const KZorProperty group = KZorProperty::Create(object, "Orrin", DTCompound);
    const KZorProperty inner = KZorProperty::Create(group, "p", DTCompound);
    const KZorProperty leaf = KZorProperty::Create(inner, "exposure_mode", DTInteger);
    const std::vector<KZorProperty> properties = {top, group, inner, leaf};
    // Four of these are real names; the others are near misses: wrong case, a tail or a head of a
    // path, and separators added, doubled or left out. They catch a comparison that walks the path
    // piece by piece and stops too early at either end.
    const std::vector<std::string> paths = {"Diffuse",
                                            "diffuse",
                                            "Orrin",
                                            "Orrin|p",
                                            "Orrin|p|exposure_mode",
                                            "p|exposure_mode",
                                            "p",
                                            "",
                                            "|p",
                                            "Orrin|",
                                            "Orrin||p",
                                            "Orrin|p|exposure_mode|",
                                            "Orrinp",
                                            "rrin|p",
                                            "Diff",
                                            "Diffusex",
                                            "exposure_mode"};
    // The expected answer is whether the fully built name equals the path, so the 68 pairs need no
    // table of results and exactly four of them match.
    for (const KZorProperty& property : properties) {
        ASSERT_TRUE(property.IsValid());
        for (const std::string& path : paths)
            EXPECT_EQ(property.HasHierarchicalName(path.c_str()),
                      property.GetHierarchicalName().Str() == path)
                << property.GetHierarchicalName().Str() << " against \"" << path << "\"";
    }
    // States one match as a literal, since the loop takes its expectation from GetHierarchicalName
    // and would not notice if both calls used another separator.
    EXPECT_TRUE(leaf.HasHierarchicalName("Orrin|p|exposure_mode"));
    // A null name and an invalid property both give false and do not crash.
    EXPECT_FALSE(top.HasHierarchicalName(nullptr));
    EXPECT_FALSE(KZorProperty().HasHierarchicalName("Diffuse"));
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
