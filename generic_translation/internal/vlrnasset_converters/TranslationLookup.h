#pragma once

// The translator's schema look-up for this project's own hosts: the zorconvert tool and the
// fuzz targets. The look-up is a private member of GenericMaterialTranslator, exported with the
// class, so a host calls it through the plug-in's symbol; this header is not installed.

#include "vlrnasset_converters/GenericMaterialTranslator.h"

namespace vlrnasset_converters {

struct GenericMaterialTranslatorHostAccess {
    /// The translation for the name of a material's schema, or null for a name without one
    /// (see GenericMaterialTranslator::GetGenericMaterialTranslationFunction). schemaName must
    /// not be null.
    static TranslationFunction Find(const GenericMaterialTranslator& translator,
                                    const char* schemaName) noexcept {
        return translator.GetGenericMaterialTranslationFunction(schemaName);
    }
};

}  // namespace vlrnasset_converters
