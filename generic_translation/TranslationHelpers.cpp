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

    static bool Holds(const Entry& entry, const char* prefix, const char* suffix) {
        const char* text = entry.name.c_str();
        return std::strncmp(text, prefix, entry.prefixLength) == 0 &&
               prefix[entry.prefixLength] == '\0' &&
               std::strcmp(text + entry.prefixLength, suffix) == 0;
    }

    std::array<Entry, kSlots> mEntries;
};

NameCache& Names() {
    thread_local NameCache names;
    return names;
}

// The value of the material's property, or null when the material has no such property.
const assets::IValue* FindValue(const IAssetInstance& material, const char* name) {
    const IProperty* property = material.GetProperty(PropertyName(name));
    return property ? property->GetValue() : nullptr;
}

// The writable value of the Generic property when it exists with the required type.
assets::IValue* FindWritableValue(IAssetInstance& generic, const char* name, int requiredType) {
    IProperty* property = generic.GetMutableProperty(PropertyName(name));
    if (!property || property->GetType() != requiredType) return nullptr;
    return property->GetMutableValue();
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
    const IProperty* property = material.GetProperty(PropertyName(name));
    if (!property || property->GetType() != assets::kAssetTypeUri) return false;
    const auto* value = dynamic_cast<const assets::IUriValue*>(property->GetValue());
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
    if (!source) return;
    const assets::IValue* sourceValue = source->GetValue();
    if (!sourceValue) return;

    // The Generic value is reached through the reading accessor and set through the value it
    // hands out, which stays writable.
    const IProperty* target = generic.GetProperty(PropertyName("color_by_object"));
    if (!target) return;
    assets::IValue* targetValue = target->GetValue();
    if (!targetValue) return;
    const int targetType = target->GetType();
    if (targetType != assets::kAssetTypeBoolean && targetType != assets::kAssetTypeInteger) return;

    // A source of another kind than boolean reads as false.
    const auto* sourceBoolean = dynamic_cast<const assets::IBooleanValue*>(sourceValue);
    const bool byObject = sourceBoolean && sourceBoolean->GetBoolean(0);
    if (targetType == assets::kAssetTypeBoolean) {
        if (auto* value = dynamic_cast<assets::IBooleanValue*>(targetValue))
            value->SetBoolean(byObject, 0);
    } else if (auto* value = dynamic_cast<assets::IIntegerValue*>(targetValue)) {
        value->SetInteger(byObject ? 1 : 0, 0);
    }
}

int ReadInteger(const IAssetInstance& material, const char* name) {
    const auto* value = dynamic_cast<const assets::IIntegerValue*>(FindValue(material, name));
    return value ? value->GetInteger(0) : 0;
}

bool ReadBoolean(const IAssetInstance& material, const char* name) {
    const auto* value = dynamic_cast<const assets::IBooleanValue*>(FindValue(material, name));
    return value && value->GetBoolean(0);
}

float ReadScalar(const IAssetInstance& material, const char* name) {
    const auto* value = dynamic_cast<const assets::IScalarValue*>(FindValue(material, name));
    return value ? static_cast<float>(value->GetScalar(0)) : 0.0f;
}

Color ReadColor(const IAssetInstance& material, const char* name) {
    Color color;
    if (const auto* value = dynamic_cast<const assets::IColorValue*>(FindValue(material, name)))
        value->GetColor(color.red, color.green, color.blue, color.alpha, 0);
    return color;
}

TextureRead ReadTexture(const IAssetInstance& material, const char* name) {
    TextureRead read;
    if (const IProperty* property = material.GetProperty(PropertyName(name))) {
        read.texture.reset(property->GetConnectedInstance(0));
        read.enabled = property->IsConnectionEnabled();
    }
    return read;
}

bool HasPropertyOfType(const IAssetInstance& material, const char* name, int type) {
    const IProperty* property = material.GetProperty(PropertyName(name));
    return property && property->GetType() == type;
}

void WriteScalar(IAssetInstance& generic, const char* name, double value) {
    if (auto* target = dynamic_cast<assets::IScalarValue*>(
            FindWritableValue(generic, name, assets::kAssetTypeScalar)))
        target->SetScalar(value, 0);
}

void WriteInteger(IAssetInstance& generic, const char* name, int value) {
    if (auto* target = dynamic_cast<assets::IIntegerValue*>(
            FindWritableValue(generic, name, assets::kAssetTypeInteger)))
        target->SetInteger(value, 0);
}

void WriteBoolean(IAssetInstance& generic, const char* name, bool value) {
    if (auto* target = dynamic_cast<assets::IBooleanValue*>(
            FindWritableValue(generic, name, assets::kAssetTypeBoolean)))
        target->SetBoolean(value, 0);
}

void WriteColor(IAssetInstance& generic, const char* name, const Color& color) {
    if (auto* target = dynamic_cast<assets::IColorValue*>(
            FindWritableValue(generic, name, assets::kAssetTypeColor)))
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
    const TextureRead read = ReadTexture(material, colorName);
    if (read.texture) {
        // A disabled texture still travels (disabled), and the colour is then not written.
        ConnectTextureCopyTo(generic, "generic_diffuse", read);
        return;
    }
    if (HasPropertyOfType(material, colorName, assets::kAssetTypeColor))
        WriteColor(generic, "generic_diffuse", ReadColor(material, colorName));
}

void CopyGlossySamples(const IAssetInstance& material, const char* source, IAssetInstance& generic,
                       const char* target) {
    WriteInteger(generic, target, ReadInteger(material, source));
}

}  // namespace vlrnasset_converters::generic_translation
