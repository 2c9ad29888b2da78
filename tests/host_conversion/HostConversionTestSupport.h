/*
 * Gives the host conversion tests their common ground: printers for SDK values, a forwarding
 * struct to the light converter's private steps, a class that can be made to fail, typed property
 * helpers and a small library in JSON. The printers sit in the SDK's own namespace because
 * googletest finds PrintTo by the namespace of the argument. A test usually sets properties with
 * SetProperty, which picks the SDK data type from the C++ type and builds the path through
 * AddProperty, then runs a conversion and reads values back. HostileObject keeps its state in
 * static members, so a test has to register it with its own manager before creating one, and
 * disarm it afterwards.
 */
#pragma once

// Shared by the host conversion tests: building Orrin parameter properties, a small asset
// library with the three light and environment definitions, and access to the light
// converter's private steps.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "vlrnasset_converters/KZorOrrinLightConverter.h"
#include "vlrnassetapi/AssetLibrary.h"
#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra {

// Readable failure messages for the SDK's value types.
inline void PrintTo(const zorDouble3& v, std::ostream* os) {
    *os << "(" << v[0] << ", " << v[1] << ", " << v[2] << ")";
}
inline void PrintTo(const zorDouble4& v, std::ostream* os) {
    *os << "(" << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3] << ")";
}
// The rows go through the overload for four components, which therefore has to be declared above.
// They follow one another without a separator, so an identity matrix starts as [(1, 0, 0, 0)(0, 1,
// 0, 0).
inline void PrintTo(const zorDouble44& m, std::ostream* os) {
    *os << "[";
    for (int row = 0; row < 4; ++row) PrintTo(m[row], os);
    *os << "]";
}
// The quotes make an empty string, or one with blanks at its ends, visible in a failure message.
inline void PrintTo(const KString& s, std::ostream* os) {
    *os << '"' << s.Str() << '"';
}

}  // namespace zorsdk_cm_infra

namespace vlrnasset_converters {

/// Reaches the light converter's private steps from the tests.
struct KZorOrrinLightConverterTestAccess {
    using KZorObject = zorsdk_cm_infra::KZorObject;

    // Like the other forwarders here, this adds no check or default of its own, so a test sees
    // just what the converter's step does with its arguments, null pointers included.
    static bool IsOrrinPhotometricLight(const KZorOrrinLightConverter& c,
                                        const KZorObject* object) {
        return c.IsOrrinPhotometricLight(object);
    }
    static zorsdk_cm_infra::KString PhotometricGetPropertyBaseName(const KZorOrrinLightConverter& c,
                                                                   KZorObject* object) {
        return c.PhotometricGetPropertyBaseName(object);
    }
    static double PhotometricGetIntensity(const KZorOrrinLightConverter& c, KZorObject* object) {
        return c.PhotometricGetIntensity(object);
    }
    // Both references go straight through to the converter. A value that the step leaves alone
    // keeps what the caller put in, so a test should initialise both before the call.
    static void PhotometricGetSpotParams(const KZorOrrinLightConverter& c, KZorObject* object,
                                         float& hotSpot, float& fallOff) {
        c.PhotometricGetSpotParams(object, hotSpot, fallOff);
    }
    // The file name and the rotation are also outputs by reference, and nothing is reset here
    // before the step runs.
    static void PhotometricGetWebParams(const KZorOrrinLightConverter& c, KZorObject* object,
                                        zorsdk_cm_infra::KString& webFile,
                                        zorsdk_cm_infra::KZorXMatrix& rotation) {
        c.PhotometricGetWebParams(object, webFile, rotation);
    }
    static void PhotometricTransferPropertyValues(const KZorOrrinLightConverter& c,
                                                  KZorObject* source, KZorObject* destination) {
        c.PhotometricTransferPropertyValues(source, destination);
    }
    // The entry lands in the caller's table, which the test can then inspect; the converter itself
    // is const and is only the object the step is called on.
    static void AddTableEntry(const KZorOrrinLightConverter& c,
                              zorsdk_cm_infra::KZorBindingTable& table, const char* name,
                              const char* semantic) {
        c.AddTableEntry(table, name, semantic);
    }
    static void AddPropertyEntry(const KZorOrrinLightConverter& c,
                                 zorsdk_cm_infra::KZorBindingTable& table, const char* name,
                                 const char* semantic) {
        c.AddPropertyEntry(table, name, semantic);
    }
    // The object is taken by reference here, unlike in the photometric check, so this step has no
    // null case to test.
    static bool IsOrrinDaylightPortal(const KZorOrrinLightConverter& c, const KZorObject& object) {
        return c.IsOrrinDaylightPortal(object);
    }
    static bool IsOrrinDaylightSystem(const KZorOrrinLightConverter& c, const KZorObject& object) {
        return c.IsOrrinDaylightSystem(object);
    }
    static void CopyDaylightPortalPropertyValues(const KZorOrrinLightConverter& c,
                                                 const KZorObject& source, KZorObject& target) {
        c.CopyDaylightPortalPropertyValues(source, target);
    }
    static void DeleteDaylightSystem(const KZorOrrinLightConverter& c, KZorObject* object) {
        c.DeleteDaylightSystem(object);
    }
    // The result points to a const object: a test can read the definition that was found, or hand
    // it to the two copy steps below, but not change it through this pointer.
    static const KZorObject* FindAssetByName(const KZorOrrinLightConverter& c, const char* name,
                                             const char* type) {
        return c.FindAssetByName(name, type);
    }
    static void CopyCreateAllProperties(const KZorOrrinLightConverter& c, const KZorObject& asset,
                                        KZorObject& target) {
        c.CopyCreateAllProperties(asset, target);
    }
    // Besides the target this step takes the scene, and takes it as non-const, so a test has to
    // supply a real scene even when it only looks at the target.
    static void CopyAssetImplementation(const KZorOrrinLightConverter& c, const KZorObject& asset,
                                        KZorObject& target, zorsdk_cm_infra::KZorScene& scene) {
        c.CopyAssetImplementation(asset, target, scene);
    }
};

namespace testing {

/// An object whose class answers every Is question with an exception while armed: a stand-in
/// for a host class, or an SDK, that fails in the middle of a conversion. Registered under the
/// parent class of the caller's choosing, so that it turns up where that class is looked for.
class HostileObject : public zorsdk_cm_infra::KZorObject {
public:
    /// Registers the class with the manager under parent; the id is kept for GetClassId.
    static zorsdk_cm_infra::kZorClassId Register(zorsdk_cm_infra::KZorSdkManager& manager,
                                                 const zorsdk_cm_infra::kZorClassId& parent) {
        // Registering again replaces the id kept from an earlier manager. Each test that uses the
        // class must therefore register it with its own manager first, and objects under two
        // managers at once would share the id of the last registration.
        sClassId =
            manager.Internal_RegisterZorClass("HostileObject", parent, &Make, nullptr, nullptr);
        return sClassId;
    }
    // Works only after Register with the same manager, since it asks for the class by the stored
    // id. The dynamic_cast turns an object of another class into null instead of a wrongly typed
    // pointer.
    static HostileObject* Create(zorsdk_cm_infra::KZorSdkManager& manager, const char* name) {
        return dynamic_cast<HostileObject*>(manager.CreateClass(sClassId, name));
    }

    zorsdk_cm_infra::kZorClassId GetClassId() const override { return sClassId; }
    // Class searches ask this question of the objects they pass, which is how the failure reaches
    // the middle of a conversion. Disarmed, the object answers like its base class, so a test can
    // set up and inspect the scene without exceptions.
    bool Is(const zorsdk_cm_infra::kZorClassId& classId) const override {
        if (sArmed) {
            // Counted before the throw, so the count holds even when the converter swallows the
            // exception. Without it a test could pass merely because the object was never asked.
            ++sThrows;
            throw std::runtime_error("the host's class failed");
        }
        return zorsdk_cm_infra::KZorObject::Is(classId);
    }

    /// While armed, every Is throws; disarm before the manager goes.
    static inline bool sArmed = false;
    /// How many exceptions were thrown, to show that the failure did happen.
    static inline int sThrows = 0;

private:
    // Private, so that objects come from Make, which the manager calls for this class, and not
    // from a plain new in a test.
    HostileObject(zorsdk_cm_infra::KZorSdkManager& manager, const char* name)
        : zorsdk_cm_infra::KZorObject(manager, name) {}
    static zorsdk_cm_infra::KZorObject* Make(zorsdk_cm_infra::KZorSdkManager* manager,
                                             const char* name,
                                             const zorsdk_cm_infra::KZorObject* source, const char*,
                                             const char*) {
        // Construction has two steps: the constructor sets manager and name, then Construct runs
        // on the complete object and gets the source. The raw pointer goes back to the manager's
        // creation call; nothing here deletes it.
        auto* object = new HostileObject(*manager, name);
        object->Construct(source);
        return object;
    }
    // Holds a default id until Register has run, and being static it outlives the manager that
    // issued it.
    static inline zorsdk_cm_infra::kZorClassId sClassId;
};

// Declared but not defined, so SetProperty with a type that has no specialisation below fails to
// compile. A string literal is such a type: it deduces a char array, and the caller has to pass a
// KString.
template <class T>
struct DataTypeOf;
template <>
struct DataTypeOf<bool> {
    static const zorsdk_cm_infra::KZorDataType& Get() { return zorsdk_cm_infra::DTBool; }
};
template <>
struct DataTypeOf<int> {
    static const zorsdk_cm_infra::KZorDataType& Get() { return zorsdk_cm_infra::DTInteger; }
};
template <>
struct DataTypeOf<float> {
    static const zorsdk_cm_infra::KZorDataType& Get() { return zorsdk_cm_infra::DTFloat; }
};
template <>
struct DataTypeOf<double> {
    static const zorsdk_cm_infra::KZorDataType& Get() { return zorsdk_cm_infra::DTDouble; }
};
template <>
struct DataTypeOf<zorsdk_cm_infra::zorDouble3> {
    static const zorsdk_cm_infra::KZorDataType& Get() { return zorsdk_cm_infra::DTDouble3; }
};
template <>
struct DataTypeOf<zorsdk_cm_infra::zorDouble4> {
    static const zorsdk_cm_infra::KZorDataType& Get() { return zorsdk_cm_infra::DTDouble4; }
};
template <>
struct DataTypeOf<zorsdk_cm_infra::zorDouble44> {
    static const zorsdk_cm_infra::KZorDataType& Get() { return zorsdk_cm_infra::DTDouble44; }
};
template <>
struct DataTypeOf<zorsdk_cm_infra::KString> {
    static const zorsdk_cm_infra::KZorDataType& Get() { return zorsdk_cm_infra::DTString; }
};

/// Creates the property at the "|"-joined path, with compound properties for the levels above
/// it (reusing those that exist).
inline zorsdk_cm_infra::KZorProperty AddProperty(zorsdk_cm_infra::KZorObject& object,
                                                 const std::string& path,
                                                 const zorsdk_cm_infra::KZorDataType& type) {
    using zorsdk_cm_infra::KZorProperty;
    // The path is cut at the bars: "Orrin|p|gamma" gives the levels Orrin, p and gamma.
    std::vector<std::string> levels;
    std::size_t start = 0;
    // The body moves start past the bar just found before the loop searches again from start;
    // without that step the same bar would be found forever.
    for (std::size_t bar = path.find('|'); bar != std::string::npos; bar = path.find('|', start)) {
        levels.push_back(path.substr(start, bar - start));
        start = bar + 1;
    }
    // The rest after the last bar is the leaf. A path without a bar ends up here whole, as the
    // single level.
    levels.push_back(path.substr(start));

    // An invalid handle stands for "no level made yet", which makes the first level hang on the
    // object itself and the later ones on the property before them.
    KZorProperty parent;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Only the last level gets the requested type. For "Orrin|p|gamma" with a double, Orrin
        // and p become compounds and gamma the double.
        const bool leaf = i + 1 == levels.size();
        const zorsdk_cm_infra::KZorDataType& levelType = leaf ? type : zorsdk_cm_infra::DTCompound;
        parent = parent.IsValid() ? KZorProperty::Create(parent, levels[i].c_str(), levelType)
                                  : KZorProperty::Create(&object, levels[i].c_str(), levelType);
    }
    return parent;
}

/// Creates the property with the data type that holds T and gives it the value.
template <class T>
zorsdk_cm_infra::KZorProperty SetProperty(zorsdk_cm_infra::KZorObject& object,
                                          const std::string& path, const T& value) {
    // T follows from the argument, so the literal decides the stored type: 1500.0 makes a double
    // property, 1 an integer and true a boolean. A test that needs a float has to write 1.0f.
    zorsdk_cm_infra::KZorProperty property = AddProperty(object, path, DataTypeOf<T>::Get());
    // EXPECT and not ASSERT, because the fatal macros can be used only in functions that return
    // void. The path is added to the message since many calls differ in nothing else.
    EXPECT_TRUE(property.IsValid()) << path;
    EXPECT_TRUE(property.Set(value)) << path;
    return property;
}

/// The value of the property at the path read as T (T() when it is missing).
template <class T>
T GetProperty(const zorsdk_cm_infra::KZorObject& object, const char* path) {
    return object.FindPropertyHierarchical(path, true).Get<T>();
}

/// Three lightappearance definitions (a decoy first, so that a find by name must look past
/// it) and one environment, each light and environment with an implementation and a few of
/// the light appearance's properties.
inline const char* SmallLightLibraryText() {
    // The raw string has its own delimiter, so the quotes inside need no escapes. A definition
    // names its schema and the schema carries the asset type, so both names must stay in step when
    // one is edited. Each implementation has one root table with a single entry that leads from a
    // property of the same definition to a semantic; renaming the property means renaming the
    // entry's source too. SpotDecoy has no implementation, which tells it from the other
    // definitions.
    return R"json({
  "format": "vlrnassetlib",
  "version": 1,
  "name": "SmallLightLibrary",
  "schemas": [
    { "name": "LightSchema", "assetType": "lightappearance" },
    { "name": "EnvironmentSchema", "assetType": "environment" }
  ],
  "definitions": [
    { "name": "SpotDecoy", "schema": "LightSchema",
      "properties": [ { "name": "decoy", "type": "boolean", "value": true } ] },
    { "name": "GenericPhotometricLight", "schema": "LightSchema",
      "properties": [
        { "name": "intensityValue", "type": "scalar", "value": 1000.0 },
        { "name": "on", "type": "boolean", "value": false },
        { "name": "distribution", "type": "integer", "value": 0 },
        { "name": "keyword", "type": "string", "value": "" }
      ],
      "implementations": [
        { "name": "GenericPhotometricLight_impl", "language": "vlrn", "languageVersion": "1.0",
          "renderAPI": "", "renderAPIVersion": "",
          "tables": [ { "name": "root", "targetName": "light", "targetType": "shader",
                        "entries": [ { "source": "intensityValue", "sourceType": "KZorPropertyEntry",
                                       "destination": "intensity", "destinationType": "KZorSemanticEntry" } ] } ] }
      ] },
    { "name": "DaylightPortal", "schema": "LightSchema",
      "properties": [
        { "name": "on", "type": "boolean", "value": false },
        { "name": "multiplier", "type": "scalar", "value": 1.0 },
        { "name": "cutoff_threshold", "type": "scalar", "value": 0.0 },
        { "name": "use_custom_environment", "type": "boolean", "value": false },
        { "name": "lookup_using_fg_rays", "type": "boolean", "value": false },
        { "name": "custom_environment", "type": "reference" }
      ],
      "implementations": [
        { "name": "DaylightPortal_impl", "language": "vlrn", "languageVersion": "1.0",
          "renderAPI": "", "renderAPIVersion": "",
          "tables": [ { "name": "root", "targetName": "portal", "targetType": "shader",
                        "entries": [ { "source": "multiplier", "sourceType": "KZorPropertyEntry",
                                       "destination": "scale", "destinationType": "KZorSemanticEntry" } ] } ] }
      ] },
    { "name": "SunAndSky", "schema": "EnvironmentSchema",
      "properties": [ { "name": "sun_intensity", "type": "scalar", "value": 1.0 } ],
      "implementations": [
        { "name": "SunAndSky_impl", "language": "vlrn", "languageVersion": "1.0",
          "renderAPI": "", "renderAPIVersion": "",
          "tables": [ { "name": "root", "targetName": "environment", "targetType": "shader",
                        "entries": [ { "source": "sun_intensity", "sourceType": "KZorPropertyEntry",
                                       "destination": "sun", "destinationType": "KZorSemanticEntry" } ] } ] }
      ] }
  ]
})json";
}

}  // namespace testing
}  // namespace vlrnasset_converters
