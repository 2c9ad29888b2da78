/*
 * Translates between the asset face's typed values and the data that scene properties hold.
 * MakeValueIn picks a value class from the layout's type code; its objects keep a reference to
 * their property, go to it on each call and choose the SDK type by the layout's shape. Whole
 * values travel as a ValueModel: LoadSceneValue reads one, StoreSceneValue writes one, and
 * SettleCopiedValue joins the two for a property the SDK has copied. SceneDataType, the value
 * classes and the store functions have to agree on the SDK type of each shape.
 */
#include "AssetValues.h"

#include <array>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "AssetProperty.h"

namespace velorin::platform::assets::detail {

namespace zor = zorsdk_cm_infra;

namespace {

// Copies the value out of the scene property, lists included, so callers may change the result
// without touching the scene. T must be the C++ type that goes with code, because the two are
// passed separately. The braces make plain numbers start at zero.
template <class T>
T ReadScene(const AssetProperty& property, zor::EZorType code) {
    T value{};
    property.GetSceneProperty().Get(&value, code);
    return value;
}

// A const property is enough, since the write goes to the scene property behind a copied handle
// and the object itself keeps no value. T and code must go together as in ReadScene.
template <class T>
void WriteScene(const AssetProperty& property, const T& value, zor::EZorType code) {
    zor::KZorProperty scene = property.GetSceneProperty();
    scene.Set(&value, code, true);
}

bool InRange(int index, std::size_t count) {
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number. With
    // count 3, indexes 0 to 2 pass; with count 0 none does.
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// The unit code of a distance's unit name; the scene face may have been given another unit
// than the one the property was made with, and the scene face is what counts.
int UnitCodeOfName(const zor::KString& name, int fallback) {
    // A code of 0 is taken as a name without a known unit, and then the fallback is given.
    const int code = DistanceUnitCode(name.Str());
    return code != 0 ? code : fallback;
}

// Handles the shapes made of doubles, from one number to a list. Elements are addressed by one
// flat index, and the setter reads the whole value, changes one element and writes it all back,
// because the scene property is written as a unit.
class ScalarValue final : public IScalarValue {
public:
    explicit ScalarValue(AssetProperty& property) : mProperty(property) {}

    int GetCount() const override {
        switch (Shape()) {
            case SceneShape::Double:
            case SceneShape::Distance: return 1;
            case SceneShape::Double2: return 2;
            case SceneShape::Double3: return 3;
            case SceneShape::Double4: return 4;
            case SceneShape::Double44: return 16;
            case SceneShape::ScalarList:
                return static_cast<int>(
                    ReadScene<zor::zorScalarList>(mProperty, zor::eZorScalarList).size());
            default: return 0;
        }
    }

    int GetUnit() const override {
        // A distance carries its unit name in the scene property, so it is asked there first; the
        // other shapes have only the layout's unit.
        if (Shape() == SceneShape::Distance)
            return UnitCodeOfName(
                ReadScene<zor::zorDistance>(mProperty, zor::eZorDistance).GetUnitName(),
                mProperty.GetLayout().unit);
        return mProperty.GetLayout().unit;
    }

    // An index out of range gives 0.0, which cannot be told from a stored zero; GetCount makes the
    // difference when it matters.
    double GetScalar(int index) const override {
        switch (Shape()) {
            case SceneShape::Double:
                return index == 0 ? ReadScene<double>(mProperty, zor::eZorDouble) : 0.0;
            case SceneShape::Distance:
                return index == 0
                           ? ReadScene<zor::zorDistance>(mProperty, zor::eZorDistance).GetValue()
                           : 0.0;
            case SceneShape::Double2:
                return InRange(index, 2)
                           ? ReadScene<zor::zorDouble2>(mProperty, zor::eZorDouble2)[index]
                           : 0.0;
            case SceneShape::Double3:
                return InRange(index, 3)
                           ? ReadScene<zor::zorDouble3>(mProperty, zor::eZorDouble3)[index]
                           : 0.0;
            case SceneShape::Double4:
                return InRange(index, 4)
                           ? ReadScene<zor::zorDouble4>(mProperty, zor::eZorDouble4)[index]
                           : 0.0;
            case SceneShape::Double44:
                // The flat index runs row by row: 6 is row 6 / 4 = 1, column 6 % 4 = 2. SetScalar
                // and StoreScalars use the same order.
                return InRange(index, 16) ? ReadScene<zor::zorDouble44>(
                                                mProperty, zor::eZorDouble4x4)[index / 4][index % 4]
                                          : 0.0;
            case SceneShape::ScalarList: {
                const auto list = ReadScene<zor::zorScalarList>(mProperty, zor::eZorScalarList);
                return InRange(index, list.size()) ? list[static_cast<std::size_t>(index)] : 0.0;
            }
            default: return 0.0;
        }
    }

    void SetScalar(double value, int index) override {
        switch (Shape()) {
            case SceneShape::Double:
                if (index == 0) WriteScene(mProperty, value, zor::eZorDouble);
                break;
            case SceneShape::Distance:
                if (index == 0) {
                    // Only the number changes. The unit name is carried over from the scene
                    // property, so a distance held in another unit than the layout's keeps it
                    // here, unlike in StoreScalars.
                    const auto current = ReadScene<zor::zorDistance>(mProperty, zor::eZorDistance);
                    WriteScene(mProperty, zor::zorDistance(value, current.GetUnitName()),
                               zor::eZorDistance);
                }
                break;
            case SceneShape::Double2:
                SetComponent<zor::zorDouble2>(value, index, 2, zor::eZorDouble2);
                break;
            case SceneShape::Double3:
                SetComponent<zor::zorDouble3>(value, index, 3, zor::eZorDouble3);
                break;
            case SceneShape::Double4:
                SetComponent<zor::zorDouble4>(value, index, 4, zor::eZorDouble4);
                break;
            case SceneShape::Double44:
                if (InRange(index, 16)) {
                    auto matrix = ReadScene<zor::zorDouble44>(mProperty, zor::eZorDouble4x4);
                    matrix[index / 4][index % 4] = value;
                    WriteScene(mProperty, matrix, zor::eZorDouble4x4);
                }
                break;
            case SceneShape::ScalarList: {
                auto list = ReadScene<zor::zorScalarList>(mProperty, zor::eZorScalarList);
                // An index past the last element is ignored: this setter does not change a list's
                // length, StoreSceneValue does.
                if (InRange(index, list.size())) {
                    list[static_cast<std::size_t>(index)] = value;
                    WriteScene(mProperty, list, zor::eZorScalarList);
                }
                break;
            }
            default: break;
        }
    }

private:
    SceneShape Shape() const { return mProperty.GetLayout().shape; }

    // count has to be the number of components of Vector, since it is the only bound checked
    // before indexing.
    template <class Vector>
    void SetComponent(double value, int index, std::size_t count, zor::EZorType code) {
        if (!InRange(index, count)) return;
        auto vector = ReadScene<Vector>(mProperty, code);
        vector[index] = value;
        WriteScene(mProperty, vector, code);
    }

    AssetProperty& mProperty;
};

// Covers single integers, enumerations and integer lists. An enumeration is read and written as a
// plain integer, just like SceneShape::Integer.
class IntegerValue final : public IIntegerValue {
public:
    explicit IntegerValue(AssetProperty& property) : mProperty(property) {}

    int GetCount() const override {
        if (IsList()) return static_cast<int>(ReadList().size());
        return 1;
    }

    int GetInteger(int index) const override {
        if (IsList()) {
            const auto list = ReadList();
            return InRange(index, list.size()) ? list[static_cast<std::size_t>(index)] : 0;
        }
        return index == 0 ? ReadScene<int>(mProperty, zor::eZorInt) : 0;
    }

    void SetInteger(int value, int index) override {
        if (IsList()) {
            auto list = ReadList();
            if (!InRange(index, list.size())) return;
            list[static_cast<std::size_t>(index)] = value;
            WriteScene(mProperty, list, zor::eZorIntegerList);
        } else if (index == 0) {
            WriteScene(mProperty, value, zor::eZorInt);
        }
    }

private:
    bool IsList() const { return mProperty.GetLayout().shape == SceneShape::IntegerList; }
    zor::zorIntegerList ReadList() const {
        return ReadScene<zor::zorIntegerList>(mProperty, zor::eZorIntegerList);
    }

    AssetProperty& mProperty;
};

// Splits a list over two places: element 0 is the scene property's boolean, and element i above 0
// is entry i - 1 of the property's tail. Element 3, for example, is tail[2].
class BooleanValue final : public IBooleanValue {
public:
    explicit BooleanValue(AssetProperty& property) : mProperty(property) {}

    int GetCount() const override {
        // Element 0 exists even when an empty list was stored, so the count is at least 1; with
        // two entries in the tail it is 3.
        return 1 + static_cast<int>(mProperty.GetBooleanTail().size());
    }

    bool GetBoolean(int index) const override {
        if (index == 0) return ReadScene<bool>(mProperty, zor::eZorBool);
        const auto& tail = mProperty.GetBooleanTail();
        // The test for index > 0 comes first, so a negative index does not reach index - 1, which
        // would overflow for the smallest int.
        return index > 0 && InRange(index - 1, tail.size()) &&
               tail[static_cast<std::size_t>(index - 1)];
    }

    void SetBoolean(bool value, int index) override {
        if (index == 0) {
            WriteScene(mProperty, value, zor::eZorBool);
            return;
        }
        auto& tail = mProperty.GetBooleanTail();
        if (index > 0 && InRange(index - 1, tail.size()))
            tail[static_cast<std::size_t>(index - 1)] = value;
    }

private:
    AssetProperty& mProperty;
};

class ColorValue final : public IColorValue {
public:
    explicit ColorValue(AssetProperty& property) : mProperty(property) {}

    int GetCount() const override { return IsList() ? static_cast<int>(ReadList().size()) : 1; }

    void GetColor(double& red, double& green, double& blue, double& alpha,
                  int index) const override {
        // Starts as the default colour and stays so for an index out of range, so the four outputs
        // are written in either case.
        zor::zorDouble4 color;
        if (IsList()) {
            const auto list = ReadList();
            if (InRange(index, list.size())) color = list[static_cast<std::size_t>(index)];
        } else if (index == 0) {
            color = ReadScene<zor::zorDouble4>(mProperty, zor::eZorDouble4);
        }
        red = color[0];
        green = color[1];
        blue = color[2];
        alpha = color[3];
    }

    void SetColor(double red, double green, double blue, double alpha, int index) override {
        const zor::zorDouble4 color(red, green, blue, alpha);
        if (IsList()) {
            auto list = ReadList();
            if (!InRange(index, list.size())) return;
            list[static_cast<std::size_t>(index)] = color;
            WriteScene(mProperty, list, zor::eZorColor4List);
        } else if (index == 0) {
            WriteScene(mProperty, color, zor::eZorDouble4);
        }
    }

private:
    bool IsList() const { return mProperty.GetLayout().shape == SceneShape::ColorList; }
    zor::zorColor4List ReadList() const {
        return ReadScene<zor::zorColor4List>(mProperty, zor::eZorColor4List);
    }

    AssetProperty& mProperty;
};

// GetData hands out a pointer into a copy kept here: valid until the next call on this value.
class BinaryValue final : public IBinaryValue {
public:
    explicit BinaryValue(AssetProperty& property) : mProperty(property) {}

    int GetCount() const override { return 1; }

    int GetDataSize(int index) const override {
        // The size comes from the scene property and not from mCopy, so asking for it leaves a
        // pointer from GetData valid.
        return index == 0 ? ReadScene<zor::zorBlob>(mProperty, zor::eZorBlob).Size() : 0;
    }

    const void* GetData(int index) const override {
        if (index != 0) return nullptr;
        // Refills the buffer, which ends the life of a pointer handed out earlier. LoadSceneValue
        // comes through here too, so reading the whole value has the same effect on a pointer that
        // a caller still holds.
        mCopy = ReadScene<zor::zorBlob>(mProperty, zor::eZorBlob).Bytes();
        // An empty blob gives null, so the result has to be tested before it is read.
        return mCopy.empty() ? nullptr : mCopy.data();
    }

private:
    AssetProperty& mProperty;
    mutable std::vector<unsigned char> mCopy;
};

class StringValue final : public IStringValue {
public:
    explicit StringValue(AssetProperty& property) : mProperty(property) {}

    int GetCount() const override {
        return IsList() ? static_cast<int>(
                              ReadScene<zor::zorStringList>(mProperty, zor::eZorStringList).size())
                        : 1;
    }

    void GetString(UTF8String& value, int index) const override {
        if (IsList()) {
            const auto list = ReadScene<zor::zorStringList>(mProperty, zor::eZorStringList);
            value = InRange(index, list.size())
                        ? UTF8String(list[static_cast<std::size_t>(index)].Buffer())
                        : UTF8String();
        } else {
            value = index == 0
                        ? UTF8String(ReadScene<zor::KString>(mProperty, zor::eZorString).Buffer())
                        : UTF8String();
        }
    }

private:
    bool IsList() const { return mProperty.GetLayout().shape == SceneShape::StringList; }

    AssetProperty& mProperty;
};

class UriValue final : public IUriValue {
public:
    explicit UriValue(AssetProperty& property) : mProperty(property) {}

    int GetCount() const override {
        return ReadScene<zor::zorURI>(mProperty, zor::eZorURI).GetCount();
    }

    void GetUri(WideString& uri, int index) const override {
        const auto uris = ReadScene<zor::zorURI>(mProperty, zor::eZorURI);
        uri = index >= 0 && index < uris.GetCount()
                  ? WideString::FromUTF8(uris.GetURI(index).Buffer())
                  : WideString();
    }

    void SetUri(const WideString& uri, int index) override {
        const auto current = ReadScene<zor::zorURI>(mProperty, zor::eZorURI);
        // An index equal to the count is allowed and appends: with 2 URIs, 0 and 1 replace, 2 adds
        // a third and 3 is ignored.
        if (index < 0 || index > current.GetCount()) return;
        // The list is built again from the start, with the new text in place of the old one at
        // index, so the order and the other entries are kept.
        zor::zorURI updated;
        const zor::KString text(uri.toUTF8().str());
        for (int i = 0; i < current.GetCount(); ++i)
            updated.AddURI(i == index ? text : current.GetURI(i));
        if (index == current.GetCount()) updated.AddURI(text);
        WriteScene(mProperty, updated, zor::eZorURI);
    }

private:
    AssetProperty& mProperty;
};

}  // namespace

// CopyOnto creates scene properties with this type. It has to fit the type code that the value
// classes and store functions use for the same shape, for example DTDouble44 with eZorDouble4x4
// and DTXRefUri with eZorURI.
const zor::KZorDataType& SceneDataType(SceneShape shape) {
    switch (shape) {
        case SceneShape::Blob: return zor::DTBlob;
        case SceneShape::String: return zor::DTString;
        case SceneShape::StringList: return zor::DTStringList;
        case SceneShape::Uri: return zor::DTXRefUri;
        case SceneShape::Boolean: return zor::DTBool;
        case SceneShape::Integer: return zor::DTInteger;
        case SceneShape::Enum: return zor::DTEnum;
        case SceneShape::IntegerList: return zor::DTIntegerList;
        case SceneShape::Double: return zor::DTDouble;
        case SceneShape::Double2: return zor::DTDouble2;
        case SceneShape::Double3: return zor::DTDouble3;
        case SceneShape::Double4: return zor::DTDouble4;
        case SceneShape::Double44: return zor::DTDouble44;
        case SceneShape::Distance: return zor::DTDistance;
        case SceneShape::ScalarList: return zor::DTScalarList;
        case SceneShape::Color: return zor::DTColor4;
        case SceneShape::ColorList: return zor::DTColor4List;
        case SceneShape::Reference: return zor::DTReference;
    }
    // Reached only by a number outside the enumeration. Without a default in the switch, compilers
    // can warn about a shape that is not handled.
    return zor::DTReference;
}

template <class Value>
IValue* MakeIn(AssetProperty& property, void* storage) {
    // Stops the build when a value class outgrows the room AssetProperty sets aside, for instance
    // after it gains a member.
    static_assert(sizeof(Value) <= kValueStorageSize, "value storage too small");
    static_assert(alignof(Value) <= alignof(std::max_align_t), "value storage misaligned");
    return new (storage) Value(property);
}

// Runs inside AssetProperty's constructor, so only members initialised before mValue may be used
// here; the value constructors just keep the reference. The kind comes from the type code while
// the value classes go by shape, so a layout needs the two in agreement.
IValue* MakeValueIn(AssetProperty& property, void* storage) {
    // A type for which KindOfType sets no kind is treated as a reference and gets no value object.
    ValueKind kind = ValueKind::Reference;
    KindOfType(property.GetLayout().type, kind);
    switch (kind) {
        case ValueKind::Blob: return MakeIn<BinaryValue>(property, storage);
        case ValueKind::String: return MakeIn<StringValue>(property, storage);
        case ValueKind::Uri: return MakeIn<UriValue>(property, storage);
        case ValueKind::Boolean: return MakeIn<BooleanValue>(property, storage);
        case ValueKind::Integer: return MakeIn<IntegerValue>(property, storage);
        case ValueKind::Scalar: return MakeIn<ScalarValue>(property, storage);
        case ValueKind::Color: return MakeIn<ColorValue>(property, storage);
        case ValueKind::Reference: return nullptr;
    }
    return nullptr;
}

namespace {

void StoreText(AssetProperty& property, const ValueModel& value) {
    switch (property.GetLayout().shape) {
        case SceneShape::Blob:
            WriteScene(property,
                       zor::zorBlob(value.blob.data(), static_cast<int>(value.blob.size())),
                       zor::eZorBlob);
            break;
        case SceneShape::String:
            // A single string takes the first text, or an empty one when there is none; further
            // texts are not stored.
            WriteScene(property,
                       zor::KString(value.strings.empty() ? std::string() : value.strings.front()),
                       zor::eZorString);
            break;
        case SceneShape::StringList: {
            zor::zorStringList list;
            for (const std::string& text : value.strings) list.emplace_back(text);
            WriteScene(property, list, zor::eZorStringList);
            break;
        }
        case SceneShape::Uri: {
            zor::zorURI uris;
            for (const std::string& text : value.strings) uris.AddURI(zor::KString(text));
            WriteScene(property, uris, zor::eZorURI);
            break;
        }
        default: break;
    }
}

// The scene face holds the first boolean; the rest of a list is the property's own tail.
void StoreBooleans(AssetProperty& property, const ValueModel& value) {
    const bool first = !value.booleans.empty() && value.booleans.front();
    WriteScene(property, first, zor::eZorBool);
    auto& tail = property.GetBooleanTail();
    // From {true, false, true} the scene gets true and the tail becomes {false, true}. With one
    // element or none the range is empty, which clears the tail; begin() + 1 on an empty vector
    // would not be a valid iterator.
    tail.assign(value.booleans.size() > 1 ? value.booleans.begin() + 1 : value.booleans.end(),
                value.booleans.end());
}

void StoreIntegers(AssetProperty& property, const ValueModel& value) {
    // A list is replaced whole. An integer or enumeration takes the first element, or 0 when there
    // is none.
    if (property.GetLayout().shape == SceneShape::IntegerList)
        WriteScene(property, zor::zorIntegerList(value.integers), zor::eZorIntegerList);
    else
        WriteScene(property, value.integers.empty() ? 0 : value.integers.front(), zor::eZorInt);
}

// Missing elements of a vector or matrix are zero.
void StoreScalars(AssetProperty& property, const ValueModel& value) {
    const PropertyLayout& layout = property.GetLayout();
    // A Double3 given {1, 2} is stored as (1, 2, 0), and elements beyond the shape's count are not
    // used.
    auto scalar = [&](std::size_t i) { return i < value.scalars.size() ? value.scalars[i] : 0.0; };
    switch (layout.shape) {
        case SceneShape::Double: WriteScene(property, scalar(0), zor::eZorDouble); break;
        case SceneShape::Double2:
            WriteScene(property, zor::zorDouble2(scalar(0), scalar(1)), zor::eZorDouble2);
            break;
        case SceneShape::Double3:
            WriteScene(property, zor::zorDouble3(scalar(0), scalar(1), scalar(2)),
                       zor::eZorDouble3);
            break;
        case SceneShape::Double4:
            WriteScene(property, zor::zorDouble4(scalar(0), scalar(1), scalar(2), scalar(3)),
                       zor::eZorDouble4);
            break;
        case SceneShape::Double44: {
            zor::zorDouble44 matrix;
            for (std::size_t i = 0; i < 16; ++i)
                matrix[static_cast<int>(i / 4)][static_cast<int>(i % 4)] = scalar(i);
            WriteScene(property, matrix, zor::eZorDouble4x4);
            break;
        }
        case SceneShape::Distance: {
            // The unit is the layout's and not the one the scene property holds, and the number is
            // stored without conversion. RoundTripKeepsValue compares against this same name,
            // including the empty one used when DistanceUnitName gives null, so the two have to
            // change together.
            const char* unit = DistanceUnitName(layout.unit);
            WriteScene(property, zor::zorDistance(scalar(0), zor::KString(unit ? unit : "")),
                       zor::eZorDistance);
            break;
        }
        case SceneShape::ScalarList:
            // Unlike the vectors, a list keeps the model's length and is not padded.
            WriteScene(property, zor::zorScalarList(value.scalars), zor::eZorScalarList);
            break;
        default: break;
    }
}

void StoreColors(AssetProperty& property, const ValueModel& value) {
    if (property.GetLayout().shape == SceneShape::ColorList) {
        zor::zorColor4List list;
        for (const auto& color : value.colors)
            list.emplace_back(color[0], color[1], color[2], color[3]);
        WriteScene(property, list, zor::eZorColor4List);
        return;
    }
    // With no colour in the model all four components are 0, alpha too.
    const std::array<double, 4> color =
        value.colors.empty() ? std::array<double, 4>{} : value.colors.front();
    WriteScene(property, zor::zorDouble4(color[0], color[1], color[2], color[3]), zor::eZorDouble4);
}

}  // namespace

// Picks the store function by shape, so a model filled for another kind does not fail but writes
// defaults, such as 0 or an empty text. A reference has no value, and nothing is written for it.
void StoreSceneValue(AssetProperty& property, const ValueModel& value) {
    switch (property.GetLayout().shape) {
        case SceneShape::Blob:
        case SceneShape::String:
        case SceneShape::StringList:
        case SceneShape::Uri: StoreText(property, value); break;
        case SceneShape::Boolean: StoreBooleans(property, value); break;
        case SceneShape::Integer:
        case SceneShape::Enum:
        case SceneShape::IntegerList: StoreIntegers(property, value); break;
        case SceneShape::Double:
        case SceneShape::Double2:
        case SceneShape::Double3:
        case SceneShape::Double4:
        case SceneShape::Double44:
        case SceneShape::Distance:
        case SceneShape::ScalarList: StoreScalars(property, value); break;
        case SceneShape::Color:
        case SceneShape::ColorList: StoreColors(property, value); break;
        case SceneShape::Reference: break;
    }
}

// Counterpart of StoreSceneValue: fills the one list of the model that belongs to the property's
// kind and leaves the others as they were made. A distance gives its number only; its unit is not
// read here.
ValueModel LoadSceneValue(const AssetProperty& property) {
    ValueModel value;
    const IValue* typed = property.GetValue();
    if (!typed) return value;
    const int count = typed->GetCount();
    if (const auto* blob = dynamic_cast<const IBinaryValue*>(typed)) {
        // The pointer leads into the value object's own buffer, so the bytes are copied before
        // anything else reads the blob. An empty blob gives null and adds nothing to the model.
        const auto* data = static_cast<const unsigned char*>(blob->GetData(0));
        if (data) value.blob.assign(data, data + blob->GetDataSize(0));
    } else if (property.GetLayout().shape == SceneShape::String) {
        // Texts are read from the scene face as they are: the asset face passes them through C
        // strings and wide text, which would cut one at a NUL or replace bytes that are not
        // UTF-8, and a file is to get what the property holds (or refuse it).
        value.strings.push_back(ReadScene<zor::KString>(property, zor::eZorString).Str());
    } else if (property.GetLayout().shape == SceneShape::StringList) {
        for (const zor::KString& text :
             ReadScene<zor::zorStringList>(property, zor::eZorStringList))
            value.strings.push_back(text.Str());
    } else if (property.GetLayout().shape == SceneShape::Uri) {
        const auto uris = ReadScene<zor::zorURI>(property, zor::eZorURI);
        for (int i = 0; i < uris.GetCount(); ++i) value.strings.push_back(uris.GetURI(i).Str());
    } else if (const auto* boolean = dynamic_cast<const IBooleanValue*>(typed)) {
        // The count covers element 0 from the scene as well as the tail, so the model gets the
        // full list in order.
        for (int i = 0; i < count; ++i) value.booleans.push_back(boolean->GetBoolean(i));
    } else if (const auto* integer = dynamic_cast<const IIntegerValue*>(typed)) {
        for (int i = 0; i < count; ++i) value.integers.push_back(integer->GetInteger(i));
    } else if (const auto* scalar = dynamic_cast<const IScalarValue*>(typed)) {
        for (int i = 0; i < count; ++i) value.scalars.push_back(scalar->GetScalar(i));
    } else if (const auto* color = dynamic_cast<const IColorValue*>(typed)) {
        for (int i = 0; i < count; ++i) {
            std::array<double, 4> rgba{};
            color->GetColor(rgba[0], rgba[1], rgba[2], rgba[3], i);
            value.colors.push_back(rgba);
        }
    }
    return value;
}

namespace {

// True when text read through the asset face and stored back comes out the same: strings
// pass through C strings, so an embedded NUL ends them.
bool PassesAsString(const zor::KString& text) {
    return text.Str().find('\0') == std::string::npos;
}

// URIs pass through wide text as well, which replaces malformed UTF-8; plain ASCII always
// comes through.
bool PassesAsUri(const zor::KString& text) {
    // The cast matters where char is signed: byte 0xC3 would be -61 there and slip past the
    // comparison with 0x80. Well-formed text outside ASCII gives false too, which costs no more
    // than an extra store.
    for (const char c : text.Str())
        if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Tells whether the SDK's copy can be left as it is. False leads SettleCopiedValue to write the
// value again, so a needless false costs only time, while a wrong true would leave a form that a
// store would have changed.
bool RoundTripKeepsValue(const AssetProperty& property) {
    const PropertyLayout& layout = property.GetLayout();
    switch (layout.shape) {
        case SceneShape::String:
            return PassesAsString(ReadScene<zor::KString>(property, zor::eZorString));
        case SceneShape::StringList: {
            for (const zor::KString& text :
                 ReadScene<zor::zorStringList>(property, zor::eZorStringList))
                if (!PassesAsString(text)) return false;
            return true;
        }
        case SceneShape::Uri: {
            const auto uris = ReadScene<zor::zorURI>(property, zor::eZorURI);
            for (int i = 0; i < uris.GetCount(); ++i)
                if (!PassesAsUri(uris.GetURI(i))) return false;
            return true;
        }
        case SceneShape::Distance: {
            // This is the name StoreScalars would write. A scene property that was given another
            // unit than the layout's has to be stored again, so that the copy ends up with the
            // same unit name as one made by CopyOnto.
            const char* unit = DistanceUnitName(layout.unit);
            return ReadScene<zor::zorDistance>(property, zor::eZorDistance).GetUnitName() ==
                   zor::KString(unit ? unit : "");
        }
        default:
            // Numbers, booleans, blobs and their lists are read and written as they are held.
            return true;
    }
}

}  // namespace

void SettleCopiedValue(AssetProperty& property) {
    // The whole value is read into a model before the store begins, so writing to the same
    // property does not disturb the reading. For booleans, blobs and the plain number shapes
    // nothing is written, which also leaves the boolean tail given to the constructor as it is.
    if (!RoundTripKeepsValue(property)) StoreSceneValue(property, LoadSceneValue(property));
}

}  // namespace velorin::platform::assets::detail
