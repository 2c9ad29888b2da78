#pragma once

// The material upgrade's steps, for the scene processor that drives them: one legacy object at
// a time becomes a Tessel 2 object made from an asset library. Internal to the plug-in (not
// installed); the processor's private steps of the same names forward to these.

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "velorin/platform/core/string/UTF8String.h"
#include "zorsdk/KString.h"
#include "zorsdk/KZorProperty.h"

namespace zorsdk_cm_infra {
class KZorObject;
class KZorSdkManager;
}  // namespace zorsdk_cm_infra

namespace velorin::platform::assets {
class IAssetDefinition;
class IAssetLibrary;
}  // namespace velorin::platform::assets

namespace vlrnasset_converters::material_upgrade {

/// What one upgrade works with. The manager makes the new objects; the library is not owned
/// and must stay alive while the upgrade runs. With replacePhongLambert a Phong or Lambert
/// material without a definition of its own becomes a Generic one.
struct UpgradeSettings {
    zorsdk_cm_infra::KZorSdkManager* sdkManager = nullptr;
    const velorin::platform::assets::IAssetLibrary* assetLibrary = nullptr;
    bool replacePhongLambert = false;
};

/// Where the settings of a legacy object's properties go on clones of one prepared object: every
/// clone has the same property tree, so a property found by name on one clone is at the same
/// place (the same child indices from the root) on the next. The plan learns from the first
/// clone it serves, one step per legacy property in the legacy object's order, and follows
/// those steps for later clones while their legacy properties come under the same names; a
/// property under another name is looked up by name as without a plan. What each step finds
/// depends only on the legacy property's name, the texture prefix and the metallic-paint flag,
/// which are the same for every legacy object that one plan serves.
class PropertyPlan {
public:
    /// What a step does with the legacy property's setting.
    enum class Kind { kValue, kMetallicPaint, kRealWorldScale };
    /// A property of the clone as the child indices leading to it from the root; empty: none.
    using Place = std::vector<int>;
    struct Step {
        std::string legacyName;  // the legacy property's hierarchical name
        Kind kind = Kind::kValue;
        Place target;          // none: no target (the Y axis for the scale)
        Place scaleX;          // the real-world scale's X axis
        bool planned = false;  // false: the step is looked up by name each time
    };

    /// Starts a new object.
    void Begin(const zorsdk_cm_infra::KZorObject& newObject);
    /// Ends the object; a plan that was learning has learnt.
    void End() { mLearnt = true; }

    /// The step for the legacy property at that position when the plan has it under that
    /// property's name.
    const Step* Follow(std::size_t position, const zorsdk_cm_infra::KZorProperty& legacy) const;
    /// Records the step for the next legacy property while the plan is learning.
    void Learn(const Step& step);
    bool IsLearning() const { return !mLearnt; }

    /// The current object's property at a place (invalid for none).
    zorsdk_cm_infra::KZorProperty At(const Place& place) const;
    /// The place of one of the current object's properties (none for an invalid property or one
    /// of another object).
    Place PlaceOf(const zorsdk_cm_infra::KZorProperty& property) const;

private:
    std::vector<Step> mSteps;
    bool mLearnt = false;
    zorsdk_cm_infra::KZorProperty mRoot;  // of the current object
};

/// The objects made from definitions during one upgrade. Every instance a definition makes
/// carries the definition's values, so the object converted from the first one serves every
/// further legacy object of that definition: a clone of it has the same class, name,
/// properties, values and flags as a conversion of a new instance. An object made with
/// connected assets is not kept (its connected objects are its own), nor is a definition that
/// gave no object; those are converted afresh each time.
class PreparedObjects {
public:
    struct Prepared {
        zorsdk_cm_infra::KZorObject* object = nullptr;  // the object to clone; null: afresh
        bool metallicPaint = false;
        std::map<std::string, PropertyPlan> plans;  // by texture prefix
    };

    PreparedObjects() = default;
    PreparedObjects(const PreparedObjects&) = delete;
    PreparedObjects& operator=(const PreparedObjects&) = delete;
    // The kept objects were never part of the scene; the definitions found by name are released.
    ~PreparedObjects();

    // Definitions are told apart by address only; the library keeps them alive while it is set.
    Prepared* Find(const velorin::platform::assets::IAssetDefinition* definition);
    void Add(const velorin::platform::assets::IAssetDefinition* definition,
             zorsdk_cm_infra::KZorObject* object, bool metallicPaint);

    /// The first definition of the library's collection of that name (null when it has none),
    /// looked up once per name: the reference is held until the prepared objects end.
    velorin::platform::assets::IAssetDefinition* FirstDefinition(
        const velorin::platform::assets::IAssetLibrary& library,
        const velorin::platform::core::string::UTF8String& name);

private:
    std::unordered_map<const velorin::platform::assets::IAssetDefinition*, Prepared> mByDefinition;
    std::vector<zorsdk_cm_infra::KZorObject*> mMade;  // in the order made, destroyed in that order
    std::map<std::string, velorin::platform::assets::IAssetDefinition*> mFirstByName;
};

/// Replaces one legacy object by a Tessel 2 object made from the definition called name (the
/// legacy object's own name when empty). The legacy object stays untouched when no new object
/// can be made. With prepared objects (may be null) an object made before for the same
/// definition is cloned instead of converting a new asset instance.
void ReplaceWithTessel2Materials(const UpgradeSettings& settings, PreparedObjects* prepared,
                                 zorsdk_cm_infra::KZorObject* legacyObject,
                                 velorin::platform::core::string::UTF8String name);

/// A look-up name shared by many legacy objects (every scene texture of the library's bitmap,
/// say), with what its replacements find by the name alone, kept from the first of them: the
/// definition's name and texture prefix, the first definition of that name and, once that
/// definition has a prepared object, the prepared object and its plan for the prefix. A Phong
/// or Lambert material's fall-back to the Generic definition depends on the object and is
/// still decided for each. Serves one set of prepared objects only.
class NameLookup {
public:
    explicit NameLookup(velorin::platform::core::string::UTF8String name)
        : mName(std::move(name)) {}

private:
    friend void ReplaceWithTessel2Materials(const UpgradeSettings&, PreparedObjects*,
                                            zorsdk_cm_infra::KZorObject*, NameLookup&);
    velorin::platform::core::string::UTF8String mName;
    bool mFound = false;  // the fields below are set
    velorin::platform::core::string::UTF8String mDefinitionName;
    zorsdk_cm_infra::KString mTexturePrefix;
    // The first definition of mDefinitionName, held by the prepared objects (null: none).
    velorin::platform::assets::IAssetDefinition* mDefinition = nullptr;
    PreparedObjects::Prepared* mPrepared = nullptr;  // that of mDefinition, once there is one
    PropertyPlan* mPlan = nullptr;                   // mPrepared's plan for mTexturePrefix
};

/// The same as with the lookup's name, each legacy object of the name given the same lookup.
/// Without prepared objects every replacement looks its name up afresh.
void ReplaceWithTessel2Materials(const UpgradeSettings& settings, PreparedObjects* prepared,
                                 zorsdk_cm_infra::KZorObject* legacyObject, NameLookup& lookup);

/// Carries the legacy object's name, property values and property connections onto the new
/// object. prefix is the lower-case legacy texture kind ("bitmap", ...) or empty;
/// metallicPaint tells that the new asset is a metallic paint; with replacePhongLambert a
/// Phong or Lambert legacy material gives only its diffuse colour and maps. With a plan (may
/// be null; only for clones of the object the plan serves) the targets come from the plan.
void CopyProperties(zorsdk_cm_infra::KZorObject* newObject,
                    zorsdk_cm_infra::KZorObject* legacyObject,
                    const zorsdk_cm_infra::KString& prefix, bool metallicPaint,
                    bool replacePhongLambert, PropertyPlan* plan = nullptr);

/// Moves every connection of the legacy object onto the new object, binds the new object to
/// the nodes that used the legacy one as a material, and makes a new light the attribute of
/// the legacy light's node.
void CopyConnections(zorsdk_cm_infra::KZorObject* newObject,
                     zorsdk_cm_infra::KZorObject* legacyObject);

/// Rebuilds the node's material list with the new object in the legacy object's place and
/// resets the material layer element of layer 0 of the node's layer container. A node without
/// a layer container, or whose container has no layer 0, is left unchanged.
void BindMaterialToNode(zorsdk_cm_infra::KZorObject* newObject, zorsdk_cm_infra::KZorObject* node,
                        zorsdk_cm_infra::KZorObject* legacyObject);

}  // namespace vlrnasset_converters::material_upgrade
