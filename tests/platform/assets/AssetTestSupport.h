/*
 * Builds library texts, loads them, fetches instances from them and turns values into strings that
 * tests can compare. A test on LibraryTest calls Load first, usually with text from LibraryText,
 * and then gets instances through CreateInstance, which looks the definition up and gives that
 * reference back itself. SceneFace crosses from an asset interface to the scene object behind it.
 * TearDown reads the library's ledger, so references must be given back by then; handles that are
 * locals of the test body are gone in time.
 */
#pragma once

// Shared pieces of the asset API tests: a manager with a library loaded from text, and owning
// handles for the references the asset API hands out.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vlrnassetapi/AssetLibrary.h"
#include "zorsdk/zorsdk.h"

namespace velorin::platform::assets::testing {

namespace assets = velorin::platform::assets;
namespace zor = zorsdk_cm_infra;
using velorin::platform::core::string::UTF8String;
using velorin::platform::core::string::WideString;

// Gives back one reference instead of deleting, so the instance lives on while others still hold
// it.
struct ReleaseInstance {
    void operator()(assets::IAssetInstance* instance) const {
        if (instance) instance->Release();
    }
};
struct ReleaseDefinition {
    void operator()(assets::IAssetDefinition* definition) const {
        if (definition) definition->Release();
    }
};
using InstanceRef = std::unique_ptr<assets::IAssetInstance, ReleaseInstance>;
using DefinitionRef = std::unique_ptr<assets::IAssetDefinition, ReleaseDefinition>;

// Seventeen significant digits tell any two different doubles apart, so 0.1 prints as
// 0.10000000000000001. The longest finite values take 24 characters, which fits the buffer with
// its terminator.
inline std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

inline std::string Color(double red, double green, double blue, double alpha) {
    return "(" + Number(red) + ", " + Number(green) + ", " + Number(blue) + ", " + Number(alpha) +
           ")";
}

// Two digits per byte, high half first: 0x3F gives "3f". A size of zero gives an empty string.
inline std::string Hex(const unsigned char* data, int size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < size; ++i) {
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 0xF];
    }
    return text;
}

// The elements as the asset face shows them, printed.
inline std::vector<std::string> AssetElements(const assets::IValue* value) {
    std::vector<std::string> elements;
    if (!value) return elements;
    for (int i = 0; i < value->GetCount(); ++i) {
        // The kind of value is found by trying one interface after another. A value that matches
        // none adds no element, so the result is then shorter than GetCount().
        if (const auto* scalar = dynamic_cast<const assets::IScalarValue*>(value)) {
            elements.push_back(Number(scalar->GetScalar(i)));
        } else if (const auto* integer = dynamic_cast<const assets::IIntegerValue*>(value)) {
            elements.push_back(std::to_string(integer->GetInteger(i)));
        } else if (const auto* boolean = dynamic_cast<const assets::IBooleanValue*>(value)) {
            elements.push_back(boolean->GetBoolean(i) ? "true" : "false");
        } else if (const auto* color = dynamic_cast<const assets::IColorValue*>(value)) {
            double r = 0, g = 0, b = 0, a = 0;
            color->GetColor(r, g, b, a, i);
            elements.push_back(Color(r, g, b, a));
        } else if (const auto* text = dynamic_cast<const assets::IStringValue*>(value)) {
            UTF8String element;
            text->GetString(element, i);
            elements.push_back(element.str());
        } else if (const auto* uri = dynamic_cast<const assets::IUriValue*>(value)) {
            WideString element;
            uri->GetUri(element, i);
            elements.push_back(element.toUTF8().str());
        } else if (const auto* blob = dynamic_cast<const assets::IBinaryValue*>(value)) {
            elements.push_back(
                Hex(static_cast<const unsigned char*>(blob->GetData(i)), blob->GetDataSize(i)));
        }
    }
    return elements;
}

// An empty name gives the data folder itself with a trailing slash, which serves as a base folder
// for libraries.
inline std::string TestData(const std::string& name) {
    return std::string(VLRN_ASSETS_TEST_DATA) + "/" + name;
}

/// A library file text with the given schemas and definitions (JSON array texts).
inline std::string LibraryText(const std::string& schemas, const std::string& definitions,
                               const std::string& extra = "") {
    // The extra text lands between the definitions array and the closing brace, so it has to start
    // with its own comma.
    return R"({"format": "vlrnassetlib", "version": 1, "name": "TestLibrary", "schemas": )" +
           schemas + R"(, "definitions": )" + definitions + extra + "}";
}

/// The first definition of that name, as a new reference (null when there is none).
inline DefinitionRef FindDefinition(const assets::IAssetLibrary& library, const char* name) {
    assets::IAssetDefinitionCollection* found = library.FindDefinitionsByName(UTF8String(name));
    // The definition carries its own reference, so it stays usable after the collection is given
    // back on the next line.
    DefinitionRef definition(found->Next());
    library.ReleaseCollection(found);
    return definition;
}

// Leaves the caller with an instance reference only, as the definition's goes back on return. An
// unknown name gives a null handle.
inline InstanceRef CreateInstance(const assets::IAssetLibrary& library, const char* name) {
    DefinitionRef definition = FindDefinition(library, name);
    return InstanceRef(definition ? definition->CreateInstance() : nullptr);
}

// A cast across to another base of the same object: it takes no reference, and gives null for a
// null pointer or an object that has no such base.
inline zor::KZorObject* SceneFace(assets::IAssetInstance* instance) {
    return dynamic_cast<zor::KZorObject*>(instance);
}
inline zor::KZorObject* SceneFace(assets::IAssetDefinition* definition) {
    return dynamic_cast<zor::KZorObject*>(definition);
}

/// A manager that holds one library loaded from text; the library's ledger must balance at the
/// end of every test that uses it.
class LibraryTest : public ::testing::Test {
protected:
    void Load(const std::string& text) {
        library = assets::AssetLibrary::LoadFromText(manager, text, "test library");
        ASSERT_NE(library, nullptr);
    }

    void TearDown() override {
        if (library && checkBalanceAtEnd) {
            // The fixture's members are still alive here, so the library can be asked. The misuse
            // counters are left out because some tests raise them on purpose.
            const assets::AssetLedger ledger = library->GetLedger();
            EXPECT_EQ(ledger.liveInstances, 0);
            EXPECT_EQ(ledger.instanceReferences, 0);
            EXPECT_EQ(ledger.definitionReferences, 0);
            EXPECT_EQ(ledger.openCollections, 0);
            EXPECT_EQ(ledger.openIterators, 0);
        }
    }

    zor::KZorSdkManager manager;
    // Not owned here: the manager destroys it. Stays null until Load succeeds, which TearDown
    // checks for.
    assets::AssetLibrary* library = nullptr;
    // Cleared by a test that ends with something still out on purpose.
    bool checkBalanceAtEnd = true;
};

}  // namespace velorin::platform::assets::testing
