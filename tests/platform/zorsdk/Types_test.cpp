/*
 * Pins down the behaviour of the SDK's value types that other code builds on: strings, URIs,
 * distances, blobs, colours, matrices and data types. Much of it concerns edge input, where a null
 * pointer, a position past the end or an unknown name has to give a quiet result such as -1, an
 * empty value or an invalid type. The matrix tests fix the row-vector convention and the order in
 * which Euler angles apply. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::testing {
namespace {

TEST(KStringTest, SearchAndSlices) {
    const KString text("unifiedbitmap_Bitmap");
    EXPECT_EQ(text.Find("bitmap"), 7);
    // Matching is case-sensitive: starting at 8 skips the match at 7, and "Bitmap" at 14 does not
    // count.
    EXPECT_EQ(text.Find("bitmap", 8), -1);
    EXPECT_EQ(text.Find("Bitmap"), 14);
    EXPECT_EQ(text.Find('_'), 13);
    EXPECT_EQ(text.Find("x"), -1);
    EXPECT_EQ(text.Find("u", 100), -1);
    EXPECT_EQ(text.Find(static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(text.Left(7), "unified");
    // A length beyond the end is cut to what is there, and Mid from beyond the end gives an empty
    // string.
    EXPECT_EQ(text.Left(100), text);
    EXPECT_EQ(text.Right(6), "Bitmap");
    EXPECT_EQ(text.Mid(7, 6), "bitmap");
    EXPECT_EQ(text.Mid(100), "");
    EXPECT_EQ(KString("MiXeD 1_a").Lower(), "mixed 1_a");
    EXPECT_EQ(KString("MiXeD").Upper(), "MIXED");
}

TEST(KStringTest, FindAndReplaceChangesTheFirstMatchOnly) {
    KString name("bumpmap_UOffset_bumpmap_");
    // Returns whether something was replaced. The second "bumpmap_" stays until the next call,
    // which removes it by putting an empty string in its place.
    EXPECT_TRUE(name.FindAndReplace("bumpmap_", "unifiedbitmap_"));
    EXPECT_EQ(name, "unifiedbitmap_UOffset_bumpmap_");
    EXPECT_TRUE(name.FindAndReplace("bumpmap_", "", 1));
    EXPECT_EQ(name, "unifiedbitmap_UOffset_");
    // An empty search text matches nothing, so the name stays as it is.
    EXPECT_FALSE(name.FindAndReplace("", "x"));
    EXPECT_FALSE(name.FindAndReplace("absent", "x"));
    EXPECT_EQ(name, "unifiedbitmap_UOffset_");
}

TEST(KStringTest, CompareAndConcatenate) {
    EXPECT_EQ(KString("a").Compare("b"), -1);
    EXPECT_EQ(KString("b").Compare("a"), 1);
    EXPECT_EQ(KString("a").Compare("a"), 0);
    // Compare goes by character code, where "A" (65) comes before "a" (97); only CompareNoCase
    // treats them as equal.
    EXPECT_EQ(KString("A").Compare("a"), -1);
    EXPECT_EQ(KString("A").CompareNoCase("a"), 0);
    EXPECT_EQ(KString("").Compare(nullptr), 0);
    EXPECT_TRUE(KString().IsEmpty());
    EXPECT_TRUE(KString(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_EQ(KString("Orrin") + "|" + KString("p"), "Orrin|p");
    EXPECT_EQ(KString("abc", 2), "ab");
}

struct FileNameRow {
    const char* name;
    const char* uri;
    const char* expected;
};

void PrintTo(const FileNameRow& row, std::ostream* os) {
    *os << row.name;
}

// Only a file URI is converted: its scheme is dropped in either case and its escapes are decoded,
// so %2B becomes "+". An escape without two hex digits, such as %zz or a final %4, stays as
// written. Text with another scheme or none comes back whole, with even its valid escapes left
// alone.
const FileNameRow kFileNames[] = {
    {"FileScheme", "file:///lib/a.vlrnlib", "/lib/a.vlrnlib"},
    {"EscapesDecoded", "file:///my%20lib/a%2Bb.vlrnlib", "/my lib/a+b.vlrnlib"},
    {"SchemeInUpperCase", "FILE:///x", "/x"},
    {"BadEscapeKept", "file:///a%zz%4", "/a%zz%4"},
    {"PlainPathAsItStands", "C:/libs/assetlibrary_base.vlrnlib",
     "C:/libs/assetlibrary_base.vlrnlib"},
    {"OtherSchemeAsItStands", "http://host/a%20b", "http://host/a%20b"},
    {"Empty", "", ""},
};

class FileNameTest : public ::testing::TestWithParam<FileNameRow> {};

TEST_P(FileNameTest, ConvertsTheFirstUri) {
    const FileNameRow& row = GetParam();
    zorURI uri(KString(row.uri));
    // The second URI must not affect the result. In the "Empty" row this also shows that an empty
    // first entry is not skipped in favour of the next one.
    uri.AddURI("file:///second");
    EXPECT_EQ(uri.ConvertToFileName(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Uri, FileNameTest, ::testing::ValuesIn(kFileNames),
                         [](const ::testing::TestParamInfo<FileNameRow>& info) {
                             return std::string(info.param.name);
                         });

TEST(ValueTypesTest, UriDistanceBlobAndColour) {
    EXPECT_EQ(zorURI().ConvertToFileName(), "");
    EXPECT_EQ(zorURI().GetCount(), 0);
    zorURI uri;
    uri.AddURI("a");
    uri.AddURI("b");
    EXPECT_EQ(uri.GetCount(), 2);
    EXPECT_EQ(uri.GetURI(1), "b");
    const zorDistance distance(2.5, "inch");
    EXPECT_DOUBLE_EQ(distance.GetValue(), 2.5);
    EXPECT_EQ(distance.GetUnitName(), "inch");
    const char bytes[] = "abc";
    const zorBlob blob(bytes, 3);
    EXPECT_EQ(blob.Size(), 3);
    EXPECT_EQ(std::string(static_cast<const char*>(blob.Access()), 3), "abc");
    // With no data the stated size of 5 is ignored, so Size never promises bytes that are not
    // there.
    EXPECT_EQ(zorBlob(nullptr, 5).Size(), 0);
    EXPECT_DOUBLE_EQ(KZorColor(1, 0, 0).mAlpha, 1.0);
    EXPECT_EQ(KZorVector4(), KZorVector4(0, 0, 0, 0));
}

// Compares with a tolerance because the sine and cosine of 90 degrees, computed from a rounded pi,
// are not exactly 1 and 0.
void ExpectRow(const KZorXMatrix& m, int row, double a, double b, double c, double d) {
    const KZorVector4 r = m.GetRow(row);
    EXPECT_NEAR(r[0], a, 1e-12) << "row " << row;
    EXPECT_NEAR(r[1], b, 1e-12) << "row " << row;
    EXPECT_NEAR(r[2], c, 1e-12) << "row " << row;
    EXPECT_NEAR(r[3], d, 1e-12) << "row " << row;
}

TEST(MatrixTest, RotationFromEulerDegrees) {
    KZorXMatrix m;
    m.SetR(KZorVector4(0, 0, 0, 0));
    EXPECT_EQ(m, KZorXMatrix());
    m.SetR(KZorVector4(0, 0, 90));
    // Row vectors: x turns into y about Z.
    ExpectRow(m, 0, 0, 1, 0, 0);
    // Row i is the image of axis i, so this row says that y turns into -x about Z.
    ExpectRow(m, 1, -1, 0, 0, 0);
    ExpectRow(m, 2, 0, 0, 1, 0);
    m.SetR(KZorVector4(90, 0, 0));
    // SetR replaces the earlier rotation. Were the 90 degrees about Z still in effect, y would not
    // land on z here.
    ExpectRow(m, 1, 0, 0, 1, 0);
    ExpectRow(m, 2, 0, -1, 0, 0);
    // X first, then Z: y goes to z about X, and z stays on the Z axis.
    m.SetR(KZorVector4(90, 0, 90));
    // Shows the order: x stays put about X, then turns into y about Z. With Z first, x would go to
    // y and then to z, giving 0, 0, 1.
    ExpectRow(m, 0, 0, 1, 0, 0);
    ExpectRow(m, 1, 0, 0, 1, 0);
    ExpectRow(m, 2, 1, 0, 0, 0);
    // X then Y: z goes to -y about X, which the turn about Y leaves alone.
    m.SetR(KZorVector4(90, 90, 0));
    ExpectRow(m, 0, 0, 0, -1, 0);
    // y goes to z about X, and the turn about Y then takes z to x.
    ExpectRow(m, 1, 1, 0, 0, 0);
    ExpectRow(m, 2, 0, -1, 0, 0);
}

TEST(MatrixTest, SetRKeepsTheTranslation) {
    KZorXMatrix m;
    // Row 3 holds the translation, which SetR must leave alone while it rewrites the rotation in
    // rows 0 to 2.
    m.SetRow(3, KZorVector4(1, 2, 3, 1));
    m.SetR(KZorVector4(30, 40, 50));
    ExpectRow(m, 3, 1, 2, 3, 1);
    EXPECT_DOUBLE_EQ(m.Get(0, 3), 0.0);
    const KZorVector4 r0 = m.GetRow(0);
    // A squared length of 1 shows that the rotation brings in no scale.
    EXPECT_NEAR(r0[0] * r0[0] + r0[1] * r0[1] + r0[2] * r0[2], 1.0, 1e-12);
    m.SetIdentity();
    EXPECT_EQ(m, KZorXMatrix());
    // Rows run from 0 to 3; an index past them gives a zero vector.
    EXPECT_EQ(m.GetRow(4), KZorVector4());
}

TEST(DataTypeTest, TypesAreComparedByName) {
    // Both share one type code and differ only by name, so code that must tell a colour from four
    // plain numbers has to compare the data types, not GetType.
    EXPECT_EQ(DTColor4.GetType(), DTDouble4.GetType());
    EXPECT_NE(DTColor4, DTDouble4);
    EXPECT_EQ(KZorDataType::FindByName("Color4"), DTColor4);
    EXPECT_EQ(KZorDataType::FindByName("XRefUri").GetType(), eZorURI);
    EXPECT_FALSE(KZorDataType::FindByName("NoSuchType").IsValid());
    EXPECT_FALSE(KZorDataType::FindByName(nullptr).IsValid());
    // Two types without a name are equal to each other, and differ from a named one.
    EXPECT_EQ(KZorDataType(), KZorDataType());
    EXPECT_NE(KZorDataType(), DTBool);
    EXPECT_EQ(DTEnum.GetType(), eZorEnum);
    EXPECT_EQ(DTCompound.GetType(), eZorUndefined);
}

}  // namespace
}  // namespace zorsdk_cm_infra::testing
