#pragma once

// The before-and-after comparisons behind the report. An observer is made right before the
// module runs, notes what it will compare, and is asked for its findings right after.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ConversionReport.h"
#include "SceneConventions.h"

namespace zorconvert {

/// A set of unique ids, kept as a sorted list: eight bytes an object, where a tree set takes
/// six times that (a scene of a few hundred thousand objects is noted twice at once).
class ObjectIdSet {
public:
    explicit ObjectIdSet(std::vector<std::uint64_t> ids);
    /// For ids known to be ascending already.
    enum SortedTag { kSorted };
    ObjectIdSet(std::vector<std::uint64_t> ids, SortedTag);
    ObjectIdSet() = default;
    bool Contains(std::uint64_t id) const;
    /// The same for ids asked mostly in ascending order (as a manager lists its objects):
    /// position is where the previous answer was found (0 at first), and the search starts
    /// there when the id is not below it.
    bool Contains(std::uint64_t id, std::size_t& position) const;
    std::size_t Size() const { return mIds.size(); }

private:
    std::vector<std::uint64_t> mIds;  // ascending, each once
};

/// Where a manager's objects stood at a moment: how many there were, and the id the next object
/// made would get. The manager lists its objects in creation order and never gives an id twice,
/// so the objects made since are the tail of its list with ids from that one on, and the rest
/// of the list is what is left of the objects of the moment. Nothing is walked to make a mark.
class ObjectsMark {
public:
    ObjectsMark() = default;
    explicit ObjectsMark(const zorsdk_cm_infra::KZorSdkManager& manager);

    /// Whether the object was made after the mark.
    bool IsMadeSince(const zorsdk_cm_infra::KZorObject& object) const {
        return object.GetUniqueID() >= mNextId;
    }

    struct Changes {
        std::size_t kept = 0;  // objects of the moment still there: the list up to the first made
        std::size_t gone = 0;  // objects of the moment destroyed since
        std::size_t end = 0;   // the objects made are those listed from kept up to end
        std::size_t CountMade() const { return end - kept; }
    };
    /// What became of the manager's objects since the mark. The first object made is found by
    /// halving the list, so that the objects made are met only by whoever reads them.
    Changes FindChanges(const zorsdk_cm_infra::KZorSdkManager& manager) const;
    /// The ids of the objects of the moment still there; an object destroyed since is missing
    /// (its pointer is then never looked at). Walks those objects: ask only when some are gone.
    static ObjectIdSet GetKeptIds(const zorsdk_cm_infra::KZorSdkManager& manager,
                                  const Changes& changes);

private:
    std::size_t mCount = 0;
    std::uint64_t mNextId = 0;
};

class UpgradeObserver {
public:
    /// Notes the legacy objects and which definitions the library has for them. The look-ups
    /// are made here, before the ledger is read, so they do not count against the module.
    UpgradeObserver(const zorsdk_cm_infra::KZorScene& scene,
                    const velorin::platform::assets::IAssetLibrary& library,
                    bool replacePhongLambert);
    /// The rows with what became of each object; an observer finished once as an rvalue hands
    /// them over instead of copying them.
    UpgradeReport Finish(const zorsdk_cm_infra::KZorSdkManager& manager, bool processed) const&;
    UpgradeReport Finish(const zorsdk_cm_infra::KZorSdkManager& manager, bool processed) &&;

private:
    /// What Finish needs of a legacy object beside its row: the row is made here, its result
    /// and the class of its replacement there.
    struct Noted {
        std::uint64_t id = 0;
        const zorsdk_cm_infra::KZorDocument* document = nullptr;
        bool candidate = true;
        bool withoutLibrary = false;  // a Phong or Lambert material of a scene with no library
    };
    class Rows;
    void NoteLegacyObjects(const zorsdk_cm_infra::KZorScene& scene, Rows& rows);
    void NoteWithoutLibrary(const zorsdk_cm_infra::KZorScene& scene, Rows& rows);
    void Complete(UpgradeReport& report, const zorsdk_cm_infra::KZorSdkManager& manager,
                  bool processed) const;
    static LegacyObjectOutcome::Result GetResult(const Noted& noted, const LegacyObjectOutcome& row,
                                                 bool baseLibrary, bool alive);
    UpgradeReport mReport;        // its rows all but their results and new classes
    std::vector<Noted> mObjects;  // one per row
    std::shared_ptr<ReportTexts> mTexts;
    ObjectsMark mMark;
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
        std::string_view photometricKind, name, node;  // in mTexts
        int implementations = 0;
    };
    LightOutcome GetLightOutcome(const Noted& noted, bool alive, ReportTexts& texts) const;
    std::vector<Noted> mElements;
    std::shared_ptr<ReportTexts> mTexts;
    ObjectsMark mMark;
    bool mHadExposureControl = false;
    std::uint64_t mToneMapperBefore = 0;  // the first tone mapper, when there is a control
};

}  // namespace zorconvert
