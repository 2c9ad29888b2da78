/*
 * Implements the out-of-line parts of the matrix, URI and data type classes. The matrix code
 * treats rows as row vectors, and its row accessors tolerate bad indices instead of failing. Each
 * data type constant pairs a name with a storage code, and the name is the identity: Double4 and
 * Color4 share one code, so Is and FindByName compare names. FindByName searches a table of those
 * same constants and hands back a copy of the match.
 */
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "TextCoding.h"
#include "zorsdk/KZorDataType.h"
#include "zorsdk/KZorTypes.h"

namespace zorsdk_cm_infra {

// ---------------------------------------------------------------------------------------------
// KZorXMatrix

void KZorXMatrix::SetIdentity() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) mData[r][c] = r == c ? 1.0 : 0.0;
}

// Multiplies the three axis rotations into the upper-left 3x3 block, overwriting any scale or
// rotation there. Row 3 and column 3 are not touched, so a translation survives, and the caller
// must have given them sensible values beforehand. For angles (0, 0, 90), cz is about 0 and sz is
// 1, so row 0 becomes (0, 1, 0): X turns onto Y.
void KZorXMatrix::SetR(const KZorVector4& eulerDegrees) {
    constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
    const double x = eulerDegrees[0] * kRadiansPerDegree;
    const double y = eulerDegrees[1] * kRadiansPerDegree;
    const double z = eulerDegrees[2] * kRadiansPerDegree;
    const double cx = std::cos(x), sx = std::sin(x);
    const double cy = std::cos(y), sy = std::sin(y);
    const double cz = std::cos(z), sz = std::sin(z);
    // Row-vector rotations (v' = v * R), so the product Rx * Ry * Rz turns about X first.
    const double rx[3][3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
    const double ry[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
    const double rz[3][3] = {{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}};
    double xy[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            xy[r][c] = 0.0;
            for (int k = 0; k < 3; ++k) xy[r][c] += rx[r][k] * ry[k][c];
        }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += xy[r][k] * rz[k][c];
            mData[r][c] = sum;
        }
}

KZorVector4 KZorXMatrix::GetRow(int row) const {
    // An index outside 0 to 3 yields a default vector, which the caller cannot tell from a stored
    // row with the same values.
    if (row < 0 || row > 3) return KZorVector4();
    return KZorVector4(mData[row][0], mData[row][1], mData[row][2], mData[row][3]);
}

void KZorXMatrix::SetRow(int row, const KZorVector4& value) {
    if (row < 0 || row > 3) return;
    for (int c = 0; c < 4; ++c) mData[row][c] = value[c];
}

// ---------------------------------------------------------------------------------------------
// zorURI

KString zorURI::ConvertToFileName() const {
    // Only the first URI counts. If it cannot be decoded, its stored text is returned unchanged,
    // so a non-empty result does not prove that decoding succeeded.
    if (mUris.empty()) return KString();
    std::string path;
    if (!velorin::platform::core::text::DecodeFileUri(mUris.front().Str(), path))
        return mUris.front();
    return KString(path);
}

// ---------------------------------------------------------------------------------------------
// Data types

const KZorDataType DTBool("Bool", eZorBool);
const KZorDataType DTInteger("Integer", eZorInt);
const KZorDataType DTEnum("Enum", eZorEnum);
const KZorDataType DTFloat("Float", eZorFloat);
const KZorDataType DTDouble("Double", eZorDouble);
const KZorDataType DTDouble2("Double2", eZorDouble2);
const KZorDataType DTDouble3("Double3", eZorDouble3);
const KZorDataType DTDouble4("Double4", eZorDouble4);
const KZorDataType DTDouble44("Double44", eZorDouble4x4);
// Same storage code as Double4, so code that cares about colour must use Is and not the code.
const KZorDataType DTColor4("Color4", eZorDouble4);
const KZorDataType DTString("String", eZorString);
const KZorDataType DTStringList("StringList", eZorStringList);
const KZorDataType DTBlob("Blob", eZorBlob);
const KZorDataType DTDistance("Distance", eZorDistance);
const KZorDataType DTXRefUri("XRefUri", eZorURI);
const KZorDataType DTReference("Reference", eZorReference);
const KZorDataType DTScalarList("ScalarList", eZorScalarList);
const KZorDataType DTIntegerList("IntegerList", eZorIntegerList);
const KZorDataType DTColor4List("Color4List", eZorColor4List);
const KZorDataType DTCompound("Compound", eZorUndefined);

bool KZorDataType::Is(const KZorDataType& other) const {
    // Covers the same constant on both sides, two unnamed types (equal) and one unnamed type
    // (different), which keeps null away from strcmp.
    if (mName == nullptr || other.mName == nullptr || mName == other.mName)
        return mName == other.mName;
    // Most types told apart differ in their first letter.
    return mName[0] == other.mName[0] && std::strcmp(mName, other.mName) == 0;
}

KZorDataType KZorDataType::FindByName(const char* name) {
    if (name == nullptr) return KZorDataType();
    // A new constant must be added here as well, or looking up its name gives the default type.
    const KZorDataType* const all[] = {&DTBool,       &DTInteger,     &DTEnum,       &DTFloat,
                                       &DTDouble,     &DTDouble2,     &DTDouble3,    &DTDouble4,
                                       &DTDouble44,   &DTColor4,      &DTString,     &DTStringList,
                                       &DTBlob,       &DTDistance,    &DTXRefUri,    &DTReference,
                                       &DTScalarList, &DTIntegerList, &DTColor4List, &DTCompound};
    // Readers call this per property: the first letter rules out all but a few before strcmp.
    for (const KZorDataType* type : all)
        if (type->GetName()[0] == name[0] && std::strcmp(type->GetName(), name) == 0) return *type;
    // An unknown name gives the same result as null. Matching is case-sensitive, so "double4" ends
    // here.
    return KZorDataType();
}

}  // namespace zorsdk_cm_infra
