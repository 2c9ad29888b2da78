// Conversion of an asset's properties into scene properties of its object.

#include <string>
#include <vector>

#include "AssetObjectFactory.h"
#include "velorin/platform/core/string/UTF8String.h"
#include "velorin/platform/core/string/WideString.h"
#include "vlrnassetapi/AssetInterfaces.h"
#include "vlrnconventions/DistanceUnits.h"
#include "zorsdk/zorsdk.h"

namespace vlrnasset_converters {

using namespace velorin::platform::assets;  // NOLINT(google-build-using-namespace): source only
using namespace zorsdk_cm_infra;            // NOLINT(google-build-using-namespace): source only
using velorin::platform::core::string::UTF8String;
using velorin::platform::core::string::WideString;

namespace {

constexpr const char* kConnectionEnabledName = "connectionEnabled";

KZorProperty CreateSceneProperty(KZorObject* object, const UTF8String& name,
                                 const KZorDataType& dataType) {
    return KZorProperty::Create(object, name.c_str(), dataType, "", true, nullptr);
}

template <class T>
KZorProperty CreateWithValue(KZorObject* object, const UTF8String& name,
                             const KZorDataType& dataType, const T& value) {
    KZorProperty property = CreateSceneProperty(object, name, dataType);
    property.Set(&value, ZorTypeOf<T>::value, true);
    return property;
}

KString ToKString(const UTF8String& text) {
    return KString(text.str());
}

KZorProperty ConvertBlob(KZorObject* object, const UTF8String& name, const IBinaryValue& value) {
    return CreateWithValue(object, name, DTBlob, zorBlob(value.GetData(0), value.GetDataSize(0)));
}

KZorProperty ConvertString(KZorObject* object, const UTF8String& name, const IStringValue& value,
                           bool isList) {
    if (isList) {
        zorStringList list;
        for (int i = 0; i < value.GetCount(); ++i) {
            UTF8String element;
            value.GetString(element, i);
            list.push_back(ToKString(element));
        }
        return CreateWithValue(object, name, DTStringList, list);
    }
    UTF8String element;
    value.GetString(element, 0);
    return CreateWithValue(object, name, DTString, ToKString(element));
}

// A URI value is always one zorURI holding every element; the list bit plays no part.
KZorProperty ConvertUri(KZorObject* object, const UTF8String& name, const IUriValue& value) {
    zorURI uri;
    for (int i = 0; i < value.GetCount(); ++i) {
        WideString element;
        value.GetUri(element, i);
        uri.AddURI(ToKString(element.toUTF8()));
    }
    return CreateWithValue(object, name, DTXRefUri, uri);
}

KZorProperty ConvertIntegers(KZorObject* object, const UTF8String& name, const IIntegerValue& value,
                             bool isList, const KZorDataType& singleType) {
    if (isList) {
        zorIntegerList list;
        for (int i = 0; i < value.GetCount(); ++i) list.push_back(value.GetInteger(i));
        return CreateWithValue(object, name, DTIntegerList, list);
    }
    return CreateWithValue(object, name, singleType, value.GetInteger(0));
}

// The list bit is tested first, then the unit (single values only), then the element count
// (only without a unit).
KZorProperty ConvertScalar(KZorObject* object, const UTF8String& name, const IScalarValue& value,
                           unsigned int flags) {
    if ((flags & kAssetFlagList) != 0) {
        zorScalarList list;
        for (int i = 0; i < value.GetCount(); ++i) list.push_back(value.GetScalar(i));
        return CreateWithValue(object, name, DTScalarList, list);
    }
    const int unit = value.GetUnit();
    if (unit != 0) {
        const char* unitName = AssetObjectFactory::GetDistanceUnitName(unit);
        if ((flags & kAssetFlagDistance) != 0 && unitName) {
            return CreateWithValue(object, name, DTDistance,
                                   zorDistance(value.GetScalar(0), KString(unitName)));
        }
        // Any other unit travels as a number beside the value.
        return CreateWithValue(object, name, DTDouble2,
                               zorDouble2(value.GetScalar(0), static_cast<double>(unit)));
    }
    switch (value.GetCount()) {
        case 3:
            return CreateWithValue(
                object, name, DTDouble3,
                zorDouble3(value.GetScalar(0), value.GetScalar(1), value.GetScalar(2)));
        case 4:
            return CreateWithValue(object, name, DTDouble4,
                                   zorDouble4(value.GetScalar(0), value.GetScalar(1),
                                              value.GetScalar(2), value.GetScalar(3)));
        case 16: {
            zorDouble44 matrix;
            for (int i = 0; i < 16; ++i) matrix[i / 4][i % 4] = value.GetScalar(i);
            return CreateWithValue(object, name, DTDouble44, matrix);
        }
        default: return CreateWithValue(object, name, DTDouble, value.GetScalar(0));
    }
}

KZorProperty ConvertColor(KZorObject* object, const UTF8String& name, const IColorValue& value,
                          bool isList) {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;
    if (isList) {
        zorColor4List list;
        for (int i = 0; i < value.GetCount(); ++i) {
            value.GetColor(red, green, blue, alpha, i);
            list.emplace_back(red, green, blue, alpha);
        }
        return CreateWithValue(object, name, DTColor4List, list);
    }
    value.GetColor(red, green, blue, alpha, 0);
    return CreateWithValue(object, name, DTColor4, KZorColor(red, green, blue, alpha));
}

// The scene property for one asset property, with its value; an invalid handle when the type
// code is unknown or the value is not of the interface the code names.
KZorProperty ConvertValue(KZorObject* object, const IProperty& property, const UTF8String& name) {
    const unsigned int flags = property.GetFlags();
    const bool isList = (flags & kAssetFlagList) != 0;
    const IValue* value = property.GetValue();
    switch (property.GetType()) {
        case kAssetTypeBlob:
            if (const auto* blob = dynamic_cast<const IBinaryValue*>(value)) {
                return ConvertBlob(object, name, *blob);
            }
            break;
        case kAssetTypeString:
        case kAssetTypeString2:
        case kAssetTypeString3:
            if (const auto* text = dynamic_cast<const IStringValue*>(value)) {
                return ConvertString(object, name, *text, isList);
            }
            break;
        case kAssetTypeUri:
            if (const auto* uri = dynamic_cast<const IUriValue*>(value)) {
                return ConvertUri(object, name, *uri);
            }
            break;
        case kAssetTypeBoolean:
            // A boolean is always single, whatever the list bit says.
            if (const auto* boolean = dynamic_cast<const IBooleanValue*>(value)) {
                return CreateWithValue(object, name, DTBool, boolean->GetBoolean(0));
            }
            break;
        case kAssetTypeInteger:
            if (const auto* integer = dynamic_cast<const IIntegerValue*>(value)) {
                return ConvertIntegers(object, name, *integer, isList, DTInteger);
            }
            break;
        case kAssetTypeScalar:
            if (const auto* scalar = dynamic_cast<const IScalarValue*>(value)) {
                return ConvertScalar(object, name, *scalar, flags);
            }
            break;
        case kAssetTypeColor:
            if (const auto* color = dynamic_cast<const IColorValue*>(value)) {
                return ConvertColor(object, name, *color, isList);
            }
            break;
        case kAssetTypeReference:
        case kAssetTypeReference2:
            // A reference carries no value; its connected assets make it.
            return CreateSceneProperty(object, name, DTReference);
        case kAssetTypeEnum:
            if (const auto* integer = dynamic_cast<const IIntegerValue*>(value)) {
                return ConvertIntegers(object, name, *integer, isList, DTEnum);
            }
            break;
        default: break;
    }
    return KZorProperty();
}

}  // namespace

const char* AssetObjectFactory::GetDistanceUnitName(int unitCode) {
    return conventions::GetDistanceUnitName(unitCode);
}

namespace {

// The scene property for one asset property, with its flags and connection marker, before its
// connected assets; an invalid handle when the property is left out.
KZorProperty ConvertProperty(KZorObject* object, const IProperty& property) {
    UTF8String name;
    property.GetName(name);

    KZorProperty sceneProperty = ConvertValue(object, property, name);
    if (!sceneProperty.IsValid()) return sceneProperty;

    const unsigned int flags = property.GetFlags();
    sceneProperty.SetTesselPropFlags(flags);

    UTF8String textAttribute;
    property.GetTextAttribute(textAttribute, UTF8String(""));
    if ((flags & kAssetFlagTextAttribute) != 0 && !textAttribute.isEmpty()) {
        sceneProperty.ModifyFlag(eZorPropertyTextAttribute, true);
    }

    // Only a switched-off connection is written down; the marker never holds true.
    if (!property.IsConnectionEnabled()) {
        KZorProperty marker =
            KZorProperty::Create(sceneProperty, kConnectionEnabledName, DTBool, "", true, nullptr);
        const bool enabled = false;
        marker.Set(&enabled, eZorBool, true);
    }
    return sceneProperty;
}

/// One asset whose properties are being converted: where its property walk stands, and the
/// connected asset whose new object is being converted above it on the stack.
struct ConversionFrame {
    IAssetInstance* asset = nullptr;
    KZorObject* object = nullptr;
    std::string assetType;
    bool mark = false;
    IPropertyIterator* iterator = nullptr;
    const IProperty* property = nullptr;  // the property whose connected assets are next
    KZorProperty sceneProperty;
    int nextConnected = 0;
    IAssetInstance* pendingAsset = nullptr;  // a reference, given back once its object is done
    KZorObject* pendingObject = nullptr;
};

ConversionFrame OpenFrame(IAssetInstance* asset, KZorObject* object, const std::string* markType) {
    ConversionFrame frame;
    frame.asset = asset;
    frame.object = object;
    frame.mark = markType != nullptr;
    if (markType) frame.assetType = *markType;
    frame.iterator = asset->CreatePropertyIterator(0);
    return frame;
}

// The connected asset's object is complete: it is connected where the asset was found, and the
// asset's reference goes back.
void ConnectPendingObject(ConversionFrame& frame) {
    if (frame.pendingObject) frame.sceneProperty.ConnectSrcObject(frame.pendingObject);
    frame.pendingAsset->Release();
    frame.pendingAsset = nullptr;
    frame.pendingObject = nullptr;
}

// The next connected asset of the frame's property (null when the property gives none at that
// index); once the property has no more, the frame moves on to the next property.
IAssetInstance* TakeNextConnected(ConversionFrame& frame) {
    // Connected assets are made whatever the connection state says.
    if (frame.nextConnected < frame.property->GetConnectedInstanceCount())
        return frame.property->GetConnectedInstance(frame.nextConnected++);
    frame.property = nullptr;
    frame.iterator->Next();
    return nullptr;
}

// Converts the iterator's current property; its connected assets come next. A property left
// out is passed.
void EnterNextProperty(ConversionFrame& frame) {
    const IProperty* property = frame.iterator->GetCurrent();
    KZorProperty sceneProperty =
        property ? ConvertProperty(frame.object, *property) : KZorProperty();
    if (!sceneProperty.IsValid()) {
        frame.iterator->Next();
        return;
    }
    frame.sceneProperty = sceneProperty;
    frame.property = property;
    frame.nextConnected = 0;
}

}  // namespace

void AssetObjectFactory::ConvertProperties(IAssetInstance* asset, KZorObject* object,
                                           KZorSdkManager* manager) {
    if (!asset || !object) return;
    ConvertDepthFirst(asset, object, nullptr, manager);
}

void AssetObjectFactory::ConvertDepthFirst(IAssetInstance* asset, KZorObject* object,
                                           const std::string* markType, KZorSdkManager* manager) {
    std::vector<ConversionFrame> stack;
    stack.push_back(OpenFrame(asset, object, markType));
    while (!stack.empty()) {
        ConversionFrame& frame = stack.back();
        if (frame.pendingAsset) {
            ConnectPendingObject(frame);
        } else if (frame.property) {
            IAssetInstance* connected = TakeNextConnected(frame);
            if (!connected) continue;
            std::string connectedType;
            bool made = false;
            KZorObject* connectedObject =
                manager ? MakeObject(connected, manager, connectedType, made) : nullptr;
            frame.pendingAsset = connected;
            frame.pendingObject = connectedObject;
            // The connected asset's properties come first; the push moves the frames.
            if (made) stack.push_back(OpenFrame(connected, connectedObject, &connectedType));
        } else if (frame.iterator && frame.iterator->IsValid()) {
            EnterNextProperty(frame);
        } else {
            // Every property is done.
            if (frame.iterator) frame.asset->ReleasePropertyIterator(frame.iterator);
            if (frame.mark) MarkAssetType(*frame.object, frame.assetType);
            stack.pop_back();
        }
    }
}

}  // namespace vlrnasset_converters
