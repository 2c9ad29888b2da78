/*
 * Takes a text snapshot of a material, runs the translations on it, takes a second snapshot and
 * requires the two to be equal. Only after that is each non-null result checked by schema name and
 * passed to the caller's keep function. The snapshot goes through the instance's own property
 * iterator and turns values into characters, so two states are compared as plain strings. Nothing
 * is stored between calls.
 */
#pragma once

// Runs the generic translations on one material for the fuzz targets and checks what the
// translator promises: the material is left as it was, every result is of the "Generic"
// schema, and nothing handed out stays outstanding.

#include <cstdio>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "vlrnasset_converters/GenericMaterialTranslator.h"
#include "vlrnasset_converters/TranslationLookup.h"
#include "vlrnassetapi/AssetLibrary.h"

namespace fuzzcheck {

namespace assets = velorin::platform::assets;

// An instance without a schema gives an empty name. Such a result therefore fails the "Generic"
// comparison in TranslateAndCheck instead of being dereferenced.
inline std::string GetSchemaName(const assets::IAssetInstance& instance) {
    const assets::IAssetSchema* schema = instance.GetSchema();
    if (!schema) return std::string();
    assets::UTF8String name;
    schema->GetName(name);
    return name.str();
}

/// Every value, flag and connection count of the instance as text, to compare before and after.
inline std::string DescribeInstance(assets::IAssetInstance& instance) {
    // Each property becomes one line: a header with name, type, flags and connections, then its
    // values. The comparison relies on the iterator visiting unchanged properties in the same
    // order both times.
    std::string text;
    char number[64];
    const auto add = [&](double value) {
        // 17 significant digits tell any two different finite doubles apart. As text NaN equals
        // itself and -0 differs from 0, neither of which holds for a numeric comparison. The
        // longest output is about 25 characters, well within the buffer.
        std::snprintf(number, sizeof number, " %.17g", value);
        text += number;
    };
    assets::IPropertyIterator* iterator = instance.CreatePropertyIterator(0);
    for (; iterator && iterator->IsValid(); iterator->Next()) {
        const assets::IProperty* property = iterator->GetCurrent();
        if (!property) continue;
        assets::UTF8String name;
        property->GetName(name);
        text += name.str() + " type " + std::to_string(property->GetType()) + " flags " +
                std::to_string(property->GetFlags()) + " connected " +
                std::to_string(property->GetConnectedInstanceCount()) +
                (property->IsConnectionEnabled() ? " enabled" : " disabled") + ":";
        const assets::IValue* value = property->GetValue();
        // A property without a value counts as having zero entries, so only its header line is
        // written.
        const int count = value ? value->GetCount() : 0;
        for (int i = 0; i < count; ++i) {
            if (const auto* scalar = dynamic_cast<const assets::IScalarValue*>(value)) {
                add(scalar->GetScalar(i));
            } else if (const auto* integer = dynamic_cast<const assets::IIntegerValue*>(value)) {
                add(integer->GetInteger(i));
            } else if (const auto* boolean = dynamic_cast<const assets::IBooleanValue*>(value)) {
                add(boolean->GetBoolean(i));
            } else if (const auto* color = dynamic_cast<const assets::IColorValue*>(value)) {
                double r = 0, g = 0, b = 0, a = 0;
                color->GetColor(r, g, b, a, i);
                add(r), add(g), add(b), add(a);
            } else if (const auto* string = dynamic_cast<const assets::IStringValue*>(value)) {
                assets::UTF8String s;
                string->GetString(s, i);
                text += " \"" + s.str() + "\"";
            } else if (const auto* uri = dynamic_cast<const assets::IUriValue*>(value)) {
                assets::WideString s;
                uri->GetUri(s, i);
                // The length and then each character code are written as numbers, so no conversion
                // to a narrow encoding can hide a change.
                text += " <" + std::to_string(s.str().size()) + " wide characters>";
                for (wchar_t c : s.str()) add(static_cast<double>(c));
            } else if (const auto* binary = dynamic_cast<const assets::IBinaryValue*>(value)) {
                const int bytes = binary->GetDataSize(i);
                const auto* data = static_cast<const unsigned char*>(binary->GetData(i));
                text += " blob";
                // A null data pointer leaves just the word "blob", and the bytes are not read.
                for (int b = 0; data && b < bytes; ++b) add(data[b]);
            }
        }
        text += "\n";
    }
    // The iterator goes back to the instance that created it; a null one is skipped and gives an
    // empty description.
    if (iterator) instance.ReleasePropertyIterator(iterator);
    return text;
}

/// Translates the material through its schema's translation, when there is one, and through
/// the asset API's own TranslateMaterial. Each result is checked and then handed to keep
/// (which then owns the reference) or released.
template <class Keep>
void TranslateAndCheck(zorsdk_cm_infra::KZorSdkManager& manager, assets::AssetLibrary& library,
                       assets::IAssetInstance& material, Keep keep) {
    vlrnasset_converters::GenericMaterialTranslator translator(manager, library);
    // The snapshot must come before either translation runs, as it is the reference for the check
    // below.
    const std::string before = DescribeInstance(material);
    const std::string schema = GetSchemaName(material);

    std::vector<assets::IAssetInstance*> results;
    // A null function means that the schema has no translation of its own; then TranslateMaterial
    // gives the only result.
    if (const vlrnasset_converters::TranslationFunction translate =
            vlrnasset_converters::GenericMaterialTranslatorHostAccess::Find(translator,
                                                                            schema.c_str()))
        results.push_back(translate(material, library));
    results.push_back(translator.TranslateMaterial(material));

    Require(DescribeInstance(material) == before,
            "translating a \"" + schema + "\" material changed the material");
    for (assets::IAssetInstance* result : results) {
        // A translation may return null, which counts as no result and not as a failure.
        if (!result) continue;
        Require(GetSchemaName(*result) == "Generic", "translating a \"" + schema +
                                                         "\" material gave a \"" +
                                                         GetSchemaName(*result) + "\" instance");
        keep(result);
    }
}

}  // namespace fuzzcheck
