#include "TranslationHelpers.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace vlrnasset_converters::generic_translation {

namespace assets = velorin::platform::assets;
using velorin::platform::core::string::UTF8String;

namespace {

/// The asset face finds properties by UTF8String, and most property names are longer than a
/// string holds without an allocation. Each name is made once per thread and kept in a slot
/// chosen by the address of its text (the translations name properties with literals); a slot
/// is used only when its text is the one asked for, so any text gives the right name.
class NameCache {
public:
    const UTF8String& Get(const char* prefix, const char* suffix) {
        if (!prefix) prefix = "";
        if (!suffix) suffix = "";
        Entry& entry = mEntries[SlotOf(prefix, suffix)];
        if (entry.prefix != prefix || entry.suffix != suffix || !Holds(entry, prefix, suffix)) {
            entry.prefix = prefix;
            entry.suffix = suffix;
            entry.prefixLength = std::strlen(prefix);
            entry.name = UTF8String(prefix);
            entry.name.concat(UTF8String(suffix));
        }
        return entry.name;
    }

private:
    struct Entry {
        const char* prefix = nullptr;
        const char* suffix = nullptr;
        std::size_t prefixLength = 0;
        UTF8String name;
    };
    static constexpr std::size_t kSlots = 512;

    static std::size_t SlotOf(const char* prefix, const char* suffix) {
        const auto key = reinterpret_cast<std::uintptr_t>(prefix) ^
                         (reinterpret_cast<std::uintptr_t>(suffix) * 31u);
        return static_cast<std::size_t>((key >> 3) ^ (key >> 12)) % kSlots;
    }

    // The entry's name is prefix followed by suffix when its first prefixLength bytes are
    // prefix's, prefix ends there, and the rest is suffix. Most names have no suffix: the name
    // is then prefix itself, one compare.
    static bool Holds(const Entry& entry, const char* prefix, const char* suffix) {
        const char* text = entry.name.c_str();
        if (*suffix == '\0') return std::strcmp(text, prefix) == 0;
        const std::size_t length = entry.prefixLength;
        if (std::strncmp(text, prefix, length) != 0 || prefix[length] != '\0') return false;
        return std::strcmp(text + length, suffix) == 0;
    }

    std::array<Entry, kSlots> mEntries;
};

NameCache& Names() {
    thread_local NameCache names;
    return names;
}

// Whether a property of that type code holds a value of the interface Value: the asset API ties
// each type code to one value interface, so the code answers what a dynamic_cast of the value
// would, without walking the value's type information on every read and write.
template <class Value>
bool HoldsKind(int type);
template <>
bool HoldsKind<assets::IIntegerValue>(int type) {
    return type == assets::kAssetTypeInteger || type == assets::kAssetTypeEnum;
}
template <>
bool HoldsKind<assets::IBooleanValue>(int type) {
    return type == assets::kAssetTypeBoolean;
}
template <>
bool HoldsKind<assets::IScalarValue>(int type) {
    return type == assets::kAssetTypeScalar;
}
template <>
bool HoldsKind<assets::IColorValue>(int type) {
    return type == assets::kAssetTypeColor;
}
template <>
bool HoldsKind<assets::IUriValue>(int type) {
    return type == assets::kAssetTypeUri;
}

// The property's value as Value, or null when the property is missing or of another kind.
template <class Value>
Value* ValueAs(const IProperty* property) {
    if (!property || !HoldsKind<Value>(property->GetType())) return nullptr;
    return static_cast<Value*>(property->GetValue());
}

// The material's value of that name as Value, or null when it has none of that kind.
template <class Value>
const Value* FindValue(const IAssetInstance& material, const char* name) {
    return ValueAs<Value>(material.GetProperty(PropertyName(name)));
}

// The writable value of the Generic property when it exists with the required type.
template <class Value>
Value* FindWritableValue(IAssetInstance& generic, const char* name, int requiredType) {
    IProperty* property = generic.GetMutableProperty(PropertyName(name));
    if (!property || property->GetType() != requiredType) return nullptr;
    return ValueAs<Value>(property);
}

}  // namespace

const UTF8String& PropertyName(const char* name) {
    return Names().Get(name, "");
}

void InstanceReleaser::operator()(IAssetInstance* instance) const {
    if (instance) instance->Release();
}

InstanceRef CreateDefinitionInstance(const IAssetLibrary& library, const char* definitionName) {
    InstanceRef instance;
    assets::IAssetDefinitionCollection* definitions =
        library.FindDefinitionsByName(UTF8String(definitionName));
    if (!definitions) return instance;
    if (!definitions->IsEmpty()) {
        // Only the first definition of that name is used.
        if (assets::IAssetDefinition* definition = definitions->Next()) {
            instance.reset(library.CreateInstance(definition));
            definition->Release();
        }
    }
    library.ReleaseCollection(definitions);
    return instance;
}

InstanceRef CreateBitmapFromFile(const IAssetLibrary& library, const WideString& path) {
    InstanceRef bitmap = CreateDefinitionInstance(library, "UnifiedBitmap");
    if (!bitmap) return bitmap;
    if (IProperty* property = bitmap->GetMutableProperty(PropertyName("unifiedbitmap_Bitmap"))) {
        if (auto* uri = dynamic_cast<assets::IUriValue*>(property->GetMutableValue()))
            uri->SetUri(path, 0);
    }
    return bitmap;
}

bool ResolveUriProperty(const IAssetInstance& material, const char* name, WideString& path) {
    const auto* value = FindValue<assets::IUriValue>(material, name);
    if (!value) return false;
    WideString uri;
    value->GetUri(uri, 0);
    assets::IAssetLibraryManager* manager = assets::GetIAssetLibraryManager();
    if (!manager) return false;
    const assets::IAssetPathResolver* resolver = manager->GetPathResolver();
    return resolver && resolver->ResolvePath(uri, path);
}

void CopyColorByObject(const char* prefix, const IAssetInstance& material,
                       IAssetInstance& generic) {
    const IProperty* source = material.GetProperty(Names().Get(prefix, "_color_by_object"));
    if (!source || !source->GetValue()) return;

    // The Generic value is reached through the reading accessor and set through the value it
    // hands out, which stays writable.
    const IProperty* target = generic.GetProperty(PropertyName("color_by_object"));
    if (!target) return;
    assets::IValue* targetValue = target->GetValue();
    if (!targetValue) return;
    const int targetType = target->GetType();
    if (targetType != assets::kAssetTypeBoolean && targetType != assets::kAssetTypeInteger) return;

    // A source of another kind than boolean reads as false.
    const auto* sourceBoolean = ValueAs<assets::IBooleanValue>(source);
    const bool byObject = sourceBoolean && sourceBoolean->GetBoolean(0);
    if (targetType == assets::kAssetTypeBoolean) {
        static_cast<assets::IBooleanValue*>(targetValue)->SetBoolean(byObject, 0);
    } else {
        static_cast<assets::IIntegerValue*>(targetValue)->SetInteger(byObject ? 1 : 0, 0);
    }
}

int ReadInteger(const IAssetInstance& material, const char* name) {
    const auto* value = FindValue<assets::IIntegerValue>(material, name);
    return value ? value->GetInteger(0) : 0;
}

bool ReadBoolean(const IAssetInstance& material, const char* name) {
    const auto* value = FindValue<assets::IBooleanValue>(material, name);
    return value && value->GetBoolean(0);
}

float ReadScalar(const IAssetInstance& material, const char* name) {
    const auto* value = FindValue<assets::IScalarValue>(material, name);
    return value ? static_cast<float>(value->GetScalar(0)) : 0.0f;
}

Color ReadColor(const IAssetInstance& material, const char* name) {
    Color color;
    if (const auto* value = FindValue<assets::IColorValue>(material, name))
        value->GetColor(color.red, color.green, color.blue, color.alpha, 0);
    return color;
}

namespace {

TextureRead ReadTextureOf(const IProperty* property) {
    TextureRead read;
    if (property) {
        read.texture.reset(property->GetConnectedInstance(0));
        read.enabled = property->IsConnectionEnabled();
    }
    return read;
}

}  // namespace

TextureRead ReadTexture(const IAssetInstance& material, const char* name) {
    return ReadTextureOf(material.GetProperty(PropertyName(name)));
}

bool HasPropertyOfType(const IAssetInstance& material, const char* name, int type) {
    const IProperty* property = material.GetProperty(PropertyName(name));
    return property && property->GetType() == type;
}

void WriteScalar(IAssetInstance& generic, const char* name, double value) {
    if (auto* target =
            FindWritableValue<assets::IScalarValue>(generic, name, assets::kAssetTypeScalar))
        target->SetScalar(value, 0);
}

void WriteInteger(IAssetInstance& generic, const char* name, int value) {
    if (auto* target =
            FindWritableValue<assets::IIntegerValue>(generic, name, assets::kAssetTypeInteger))
        target->SetInteger(value, 0);
}

void WriteBoolean(IAssetInstance& generic, const char* name, bool value) {
    if (auto* target =
            FindWritableValue<assets::IBooleanValue>(generic, name, assets::kAssetTypeBoolean))
        target->SetBoolean(value, 0);
}

void WriteColor(IAssetInstance& generic, const char* name, const Color& color) {
    if (auto* target =
            FindWritableValue<assets::IColorValue>(generic, name, assets::kAssetTypeColor))
        target->SetColor(color.red, color.green, color.blue, color.alpha, 0);
}

void ConnectTextureCopy(IProperty& property, const IAssetInstance& texture, bool enabled) {
    const InstanceRef copy(texture.Clone());
    if (!copy) return;
    // The property takes a reference of its own; ours goes when copy does.
    property.SetConnectedInstance(copy.get());
    property.SetConnectionEnabled(enabled);
}

void ConnectTextureCopyTo(IAssetInstance& generic, const char* name, const TextureRead& texture) {
    if (!texture.texture) return;
    if (IProperty* property = generic.GetMutableProperty(PropertyName(name)))
        ConnectTextureCopy(*property, *texture.texture, texture.enabled);
}

void TransferDiffuse(const IAssetInstance& material, const char* colorName,
                     IAssetInstance& generic) {
    // The material's property is looked up once for its texture, type and colour.
    const IProperty* property = material.GetProperty(PropertyName(colorName));
    const TextureRead read = ReadTextureOf(property);
    if (read.texture) {
        // A disabled texture still travels (disabled), and the colour is then not written.
        ConnectTextureCopyTo(generic, "generic_diffuse", read);
        return;
    }
    if (!property || property->GetType() != assets::kAssetTypeColor) return;
    Color color;
    if (const auto* value = ValueAs<assets::IColorValue>(property))
        value->GetColor(color.red, color.green, color.blue, color.alpha, 0);
    WriteColor(generic, "generic_diffuse", color);
}

void CopyGlossySamples(const IAssetInstance& material, const char* source, IAssetInstance& generic,
                       const char* target) {
    WriteInteger(generic, target, ReadInteger(material, source));
}

}  // namespace vlrnasset_converters::generic_translation
