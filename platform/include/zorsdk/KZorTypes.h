#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zorsdk/Export.h"
#include "zorsdk/KString.h"

namespace zorsdk_cm_infra {

/// Value type codes given with every typed property read and write.
enum EZorType {
    eZorUndefined = 0,
    eZorBool = 9,
    eZorInt = 10,
    eZorFloat = 11,
    eZorDouble = 12,
    eZorDouble2 = 13,
    eZorDouble3 = 14,
    eZorDouble4 = 15,  // four doubles, also KZorColor
    eZorDouble4x4 = 16,
    eZorEnum = 17,
    eZorString = 18,
    eZorReference = 20,
    eZorBlob = 21,
    eZorDistance = 22,
    eZorURI = 24,
    eZorStringList = 25,
    eZorColor4List = 27,
    eZorScalarList = 28,
    eZorIntegerList = 29,
};

/// Connection types. The module always connects with type 0.
enum EZorConnectionType { eZorConnectionNone = 0, eZorConnectionReference = 1 };

/// Fixed-size vectors of two, three and four values (zero by default), indexed from 0 without
/// a range check, compared element by element.
template <class T>
class zorVectorTemplate2 {
public:
    zorVectorTemplate2() : mData{T(), T()} {}
    zorVectorTemplate2(T a, T b) : mData{a, b} {}
    T& operator[](int i) { return mData[i]; }
    const T& operator[](int i) const { return mData[i]; }
    friend bool operator==(const zorVectorTemplate2& a, const zorVectorTemplate2& b) {
        return a.mData[0] == b.mData[0] && a.mData[1] == b.mData[1];
    }
    friend bool operator!=(const zorVectorTemplate2& a, const zorVectorTemplate2& b) {
        return !(a == b);
    }
    T mData[2];
};

template <class T>
class zorVectorTemplate3 {
public:
    zorVectorTemplate3() : mData{T(), T(), T()} {}
    zorVectorTemplate3(T a, T b, T c) : mData{a, b, c} {}
    T& operator[](int i) { return mData[i]; }
    const T& operator[](int i) const { return mData[i]; }
    friend bool operator==(const zorVectorTemplate3& a, const zorVectorTemplate3& b) {
        return a.mData[0] == b.mData[0] && a.mData[1] == b.mData[1] && a.mData[2] == b.mData[2];
    }
    friend bool operator!=(const zorVectorTemplate3& a, const zorVectorTemplate3& b) {
        return !(a == b);
    }
    T mData[3];
};

template <class T>
class zorVectorTemplate4 {
public:
    zorVectorTemplate4() : mData{T(), T(), T(), T()} {}
    zorVectorTemplate4(T a, T b, T c, T d) : mData{a, b, c, d} {}
    T& operator[](int i) { return mData[i]; }
    const T& operator[](int i) const { return mData[i]; }
    friend bool operator==(const zorVectorTemplate4& a, const zorVectorTemplate4& b) {
        return a.mData[0] == b.mData[0] && a.mData[1] == b.mData[1] && a.mData[2] == b.mData[2] &&
               a.mData[3] == b.mData[3];
    }
    friend bool operator!=(const zorVectorTemplate4& a, const zorVectorTemplate4& b) {
        return !(a == b);
    }
    T mData[4];
};

using zorDouble2 = zorVectorTemplate2<double>;
using zorDouble3 = zorVectorTemplate3<double>;
using zorDouble4 = zorVectorTemplate4<double>;
/// Four rows of four doubles (type code 16).
using zorDouble44 = zorVectorTemplate4<zorVectorTemplate4<double>>;

/// A four-component vector; the default is (0, 0, 0, 0).
class KZorVector4 : public zorVectorTemplate4<double> {
public:
    KZorVector4() = default;
    KZorVector4(double x, double y, double z, double w = 0.0)
        : zorVectorTemplate4<double>(x, y, z, w) {}
};

/// An RGBA colour of four doubles; read and written with type code 15.
class KZorColor {
public:
    KZorColor() = default;
    KZorColor(double red, double green, double blue, double alpha = 1.0)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}
    friend bool operator==(const KZorColor& a, const KZorColor& b) {
        return a.mRed == b.mRed && a.mGreen == b.mGreen && a.mBlue == b.mBlue &&
               a.mAlpha == b.mAlpha;
    }
    double mRed = 0.0;
    double mGreen = 0.0;
    double mBlue = 0.0;
    double mAlpha = 1.0;
};

/// An affine 4x4 matrix, row-major (row 3 holds the translation).
class ZORSDK_API KZorXMatrix {
public:
    /// The identity.
    KZorXMatrix() { SetIdentity(); }
    void SetIdentity();
    /// Sets the rotation part from Euler angles in degrees, applied in the order X, then Y,
    /// then Z (R = Rx * Ry * Rz for row vectors). Translation and the last column are kept.
    void SetR(const KZorVector4& eulerDegrees);
    /// Row row (0 to 3) as a vector, and its replacement; out of range, GetRow gives zeros and
    /// SetRow does nothing.
    KZorVector4 GetRow(int row) const;
    void SetRow(int row, const KZorVector4& value);
    /// One element, row and column from 0 to 3.
    double Get(int row, int column) const { return mData[row][column]; }
    // Inline: a friend declared here would not be exported with the class.
    friend bool operator==(const KZorXMatrix& a, const KZorXMatrix& b) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (a.mData[r][c] != b.mData[r][c]) return false;
        return true;
    }
    friend bool operator!=(const KZorXMatrix& a, const KZorXMatrix& b) { return !(a == b); }

private:
    double mData[4][4];
};

/// A length with the name of its unit ("m", "cm", "inch", ...).
class zorDistance {
public:
    /// 0 without a unit by default.
    zorDistance() = default;
    zorDistance(double value, KString unitName) : mValue(value), mUnit(std::move(unitName)) {}
    /// The number, in the unit GetUnitName names.
    double GetValue() const { return mValue; }
    const KString& GetUnitName() const { return mUnit; }
    friend bool operator==(const zorDistance& a, const zorDistance& b) {
        return a.mValue == b.mValue && a.mUnit == b.mUnit;
    }

private:
    double mValue = 0.0;
    KString mUnit;
};

/// Binary data of a given size.
class zorBlob {
public:
    /// Empty by default; the other copies size bytes from data (nothing for null or size 0).
    zorBlob() = default;
    zorBlob(const void* data, int size)
        : mData(static_cast<const unsigned char*>(data),
                static_cast<const unsigned char*>(data) + (data && size > 0 ? size : 0)) {}
    /// The bytes (Access may be null for an empty blob) and their number.
    const void* Access() const { return mData.data(); }
    int Size() const { return static_cast<int>(mData.size()); }
    const std::vector<unsigned char>& Bytes() const { return mData; }
    friend bool operator==(const zorBlob& a, const zorBlob& b) { return a.mData == b.mData; }

private:
    std::vector<unsigned char> mData;
};

/// A list of URIs (external references); usually one file path or URL.
class ZORSDK_API zorURI {
public:
    /// An empty list, or a list of one URI.
    zorURI() = default;
    explicit zorURI(const KString& uri) { AddURI(uri); }
    /// Appends a URI.
    void AddURI(const KString& uri) { mUris.push_back(uri); }
    /// The URIs in the order added; GetURI does not check the index.
    int GetCount() const { return static_cast<int>(mUris.size()); }
    const KString& GetURI(int index) const { return mUris[static_cast<std::size_t>(index)]; }
    /// The local file name of the first URI: a "file://" scheme is removed and %XX escapes
    /// are decoded; other text is returned as it stands. Empty for an empty list.
    KString ConvertToFileName() const;
    friend bool operator==(const zorURI& a, const zorURI& b) { return a.mUris == b.mUris; }

private:
    std::vector<KString> mUris;
};

/// The list value types.
using zorStringList = std::vector<KString>;
using zorScalarList = std::vector<double>;
using zorIntegerList = std::vector<int>;
using zorColor4List = std::vector<zorVectorTemplate4<double>>;

/// The type code of each value type, for the typed Get and Set helpers.
// clang-format off
template <class T>
struct ZorTypeOf;
template <> struct ZorTypeOf<bool> { static constexpr EZorType value = eZorBool; };
template <> struct ZorTypeOf<int> { static constexpr EZorType value = eZorInt; };
template <> struct ZorTypeOf<float> { static constexpr EZorType value = eZorFloat; };
template <> struct ZorTypeOf<double> { static constexpr EZorType value = eZorDouble; };
template <> struct ZorTypeOf<zorDouble2> { static constexpr EZorType value = eZorDouble2; };
template <> struct ZorTypeOf<zorDouble3> { static constexpr EZorType value = eZorDouble3; };
template <> struct ZorTypeOf<zorDouble4> { static constexpr EZorType value = eZorDouble4; };
template <> struct ZorTypeOf<KZorVector4> { static constexpr EZorType value = eZorDouble4; };
template <> struct ZorTypeOf<KZorColor> { static constexpr EZorType value = eZorDouble4; };
template <> struct ZorTypeOf<zorDouble44> { static constexpr EZorType value = eZorDouble4x4; };
template <> struct ZorTypeOf<KString> { static constexpr EZorType value = eZorString; };
template <> struct ZorTypeOf<zorBlob> { static constexpr EZorType value = eZorBlob; };
template <> struct ZorTypeOf<zorDistance> { static constexpr EZorType value = eZorDistance; };
template <> struct ZorTypeOf<zorURI> { static constexpr EZorType value = eZorURI; };
template <> struct ZorTypeOf<zorStringList> { static constexpr EZorType value = eZorStringList; };
template <> struct ZorTypeOf<zorColor4List> { static constexpr EZorType value = eZorColor4List; };
template <> struct ZorTypeOf<zorScalarList> { static constexpr EZorType value = eZorScalarList; };
template <> struct ZorTypeOf<zorIntegerList> { static constexpr EZorType value = eZorIntegerList; };
// clang-format on

}  // namespace zorsdk_cm_infra
