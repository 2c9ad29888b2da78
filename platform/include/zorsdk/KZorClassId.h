#pragma once

#include "zorsdk/Export.h"

namespace zorsdk_cm_infra {

class KZorObject;
class KZorSdkManager;
struct KZorClassInfo;

/// Creation callback of a registered class: manager, object name, the object to copy from
/// (null for a fresh object), and the file type and sub-type names (which callbacks may ignore).
/// It allocates the object with new, calls its Construct(source) and returns it.
using kZorObjectCreateProc = KZorObject* (*)(KZorSdkManager* manager, const char* name,
                                             const KZorObject* source, const char* fileType,
                                             const char* fileSubType);

/// A class id handed out by the class registry. A default-constructed id is invalid.
class ZORSDK_API kZorClassId {
public:
    constexpr kZorClassId() = default;
    /// Internal: the registry makes ids from its records.
    constexpr explicit kZorClassId(KZorClassInfo* info) : mInfo(info) {}

    /// False for a default id. An id stays valid after its class is unregistered; the manager
    /// then makes no objects of it.
    bool IsValid() const;
    /// The class name, or "" for an invalid id.
    const char* GetName() const;
    /// The parent class, or an invalid id at the root (KZorObject).
    kZorClassId GetParent() const;
    /// True when this class is the other class or derives from it; false if either is invalid.
    bool Is(const kZorClassId& other) const;
    /// Internal: the registry's record, or null.
    KZorClassInfo* GetInfo() const { return mInfo; }

    /// Ids are equal when they name the same registration; the order is that of the records'
    /// addresses, for keys of ordered containers within one run only.
    friend bool operator==(const kZorClassId& a, const kZorClassId& b) {
        return a.mInfo == b.mInfo;
    }
    friend bool operator!=(const kZorClassId& a, const kZorClassId& b) {
        return a.mInfo != b.mInfo;
    }
    friend bool operator<(const kZorClassId& a, const kZorClassId& b) { return a.mInfo < b.mInfo; }

private:
    KZorClassInfo* mInfo = nullptr;
};

}  // namespace zorsdk_cm_infra
