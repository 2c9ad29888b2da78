#pragma once

// The before-and-after comparisons behind the report. An observer is made right before the
// module runs, notes what it will compare, and is asked for its findings right after.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ConversionReport.h"
#include "SceneConventions.h"

namespace zorconvert {

/// A set of unique ids, kept as a sorted list: eight bytes an object, where a tree set takes
/// six times that (a scene of a few hundred thousand objects is noted twice at once).
class ObjectIdSet {
public:
    explicit ObjectIdSet(std::vector<std::uint64_t> ids);
    ObjectIdSet() = default;
    bool Contains(std::uint64_t id) const;

private:
    std::vector<std::uint64_t> mIds;  // ascending, each once
};

/// Every object the manager owns, by unique id: an object destroyed by the module is missing
/// from it afterwards (its pointer is then never looked at).
ObjectIdSet GetLiveObjectIds(const zorsdk_cm_infra::KZorSdkManager& manager);

class UpgradeObserver {
public:
    /// Notes the legacy objects and which definitions the library has for them. The look-ups
    /// are made here, before the ledger is read, so they do not count against the module.
    UpgradeObserver(const zorsdk_cm_infra::KZorScene& scene,
                    const velorin::platform::assets::IAssetLibrary& library,
                    bool replacePhongLambert);
    // Noted objects point into mTexts.
    UpgradeObserver(const UpgradeObserver&) = delete;
    UpgradeObserver& operator=(const UpgradeObserver&) = delete;
    UpgradeReport Finish(const zorsdk_cm_infra::KZorSdkManager& manager, bool processed) const;

private:
    struct Noted {
        std::uint64_t id = 0;
        const zorsdk_cm_infra::KZorDocument* document = nullptr;
        // Texts that many objects share (a scene has few documents, classes and definitions)
        // are kept once, in mTexts.
        const std::string* documentName = nullptr;
        const std::string* className = nullptr;
        const std::string* definition = nullptr;
        std::string name, lookupName;
        bool candidate = true;
        bool withoutLibrary = false;  // a Phong or Lambert material of a scene with no library
    };
    const std::string* Shared(const std::string& text);
    UpgradeReport mReport;
    std::vector<Noted> mObjects;
    std::set<std::string> mTexts;
    ObjectIdSet mIdsBefore;
};

class LightObserver {
public:
    explicit LightObserver(const zorsdk_cm_infra::KZorScene& scene);
    LightReport Finish(const zorsdk_cm_infra::KZorScene& scene) const;

private:
    struct Noted {
        std::uint64_t id = 0;
        zorsdk_cm_infra::KZorObject* object = nullptr;  // looked at only while its id is alive
        OrrinElement::Kind kind = OrrinElement::Kind::PhotometricLight;
        std::string photometricKind, name, node;
        int implementations = 0;
    };
    static LightOutcome GetLightOutcome(const Noted& noted, bool alive);
    std::vector<Noted> mElements;
    ObjectIdSet mIdsBefore;
    std::set<std::uint64_t> mEnvironmentsBefore;
    std::uint64_t mToneMapperBefore = 0;
};

}  // namespace zorconvert
