#pragma once

#include <cstddef>
#include <memory>

#include "zorsdk/Export.h"
#include "zorsdk/KZorClassId.h"

namespace zorsdk_cm_infra {

class KZorDocument;
class KZorObject;
struct KZorSdkManagerData;

/// Owns every object made through it, holds the class registry and lists its documents.
/// Destroying the manager destroys the objects it still owns. The built-in classes are
/// registered at construction; their class ids are the same for every manager.
class ZORSDK_API KZorSdkManager {
public:
    /// A new manager on the heap, for hosts that hand managers around by pointer; end it with
    /// Destroy, not delete.
    static KZorSdkManager* Create();
    /// Destroys a manager made by Create, with every object it still owns (newest first).
    void Destroy();

    /// A manager with the built-in classes registered and no objects.
    KZorSdkManager();
    /// Destroys every object the manager still owns, newest first, documents and asset
    /// libraries included. Pointers to them are stale afterwards.
    ~KZorSdkManager();
    KZorSdkManager(const KZorSdkManager&) = delete;
    KZorSdkManager& operator=(const KZorSdkManager&) = delete;

    /// Registers a class under a name not yet registered with this manager, derived from a
    /// valid parent. Objects of the class are then made only through its callback. Gives an
    /// invalid id (and registers nothing) for a null or taken name, an invalid parent or a
    /// null callback.
    kZorClassId Internal_RegisterZorClass(const char* className, const kZorClassId& parentClassId,
                                          kZorObjectCreateProc createProc,
                                          const char* fileTypeName = nullptr,
                                          const char* fileSubTypeName = nullptr);
    /// Unregisters a class registered with this manager; its objects stay alive and keep their
    /// class. False (and nothing done) for an invalid, built-in or foreign id.
    bool Internal_UnregisterZorClass(const kZorClassId& classId);
    /// The class registered under that exact name, or an invalid id.
    kZorClassId FindClass(const char* className) const;
    /// Every registered class, built-in ones first, then in registration order; an invalid id
    /// for an index out of range.
    int GetClassCount() const;
    kZorClassId GetClass(int index) const;

    /// A new object of the class through its callback, or null when the id is invalid or not
    /// registered with this manager. The variant with a container connects the new object to
    /// it as a source object.
    KZorObject* CreateClass(const kZorClassId& classId, const char* name,
                            const char* fileType = nullptr, const char* fileSubType = nullptr);
    KZorObject* CreateClass(KZorObject* container, const kZorClassId& classId, const char* name,
                            const char* fileType = nullptr, const char* fileSubType = nullptr);
    /// As CreateClass, the callback receiving source to copy from.
    KZorObject* CreateClassFrom(const kZorClassId& classId, const char* name,
                                const KZorObject* source, const char* fileType = nullptr,
                                const char* fileSubType = nullptr);

    /// Every object the manager owns, in creation order.
    int GetObjectCount() const;
    KZorObject* GetObject(int index) const;
    /// The documents among them, in creation order.
    int GetDocumentCount() const;
    KZorDocument* GetDocument(int index) const;

    /// Objects of class T (documents when T is KZorDocument); the pointer argument only selects
    /// the type and is normally null.
    template <class T>
    int GetSrcObjectCount(T* /*typeSelector*/) const {
        return GetOwnedObjectCount(T::ClassId);
    }
    template <class T>
    T* GetSrcObject(T* /*typeSelector*/, int index) const {
        return static_cast<T*>(GetOwnedObject(T::ClassId, index));
    }
    /// The same by class id (a derived class counts); GetOwnedObject is null out of range.
    int GetOwnedObjectCount(const kZorClassId& classId) const;
    KZorObject* GetOwnedObject(const kZorClassId& classId, int index) const;

    /// Connections of its objects whose other end was not one of its objects when they were
    /// made (another manager's, or one it does not list). While there are none, a walk along
    /// connections from one of its objects meets only its objects.
    std::size_t GetOutsideConnectionCount() const;

    /// Internal: the manager's records.
    KZorSdkManagerData* GetData() const { return mData.get(); }

private:
    std::unique_ptr<KZorSdkManagerData> mData;
};

}  // namespace zorsdk_cm_infra
