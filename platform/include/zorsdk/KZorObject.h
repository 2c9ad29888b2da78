#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "zorsdk/Export.h"
#include "zorsdk/KString.h"
#include "zorsdk/KZorClassId.h"
#include "zorsdk/KZorProperty.h"
#include "zorsdk/KZorQuery.h"

namespace zorsdk_cm_infra {

class KZorDocument;
class KZorImplementation;
class KZorSdkManager;
struct KZorObjectData;

/// Declares what every built-in SDK class has: its class id, its type in the registry and the
/// two creation helpers (without a container, and connected to a container as a source object).
#define ZORSDK_OBJECT_DECLARE(Class, Parent)                                                 \
public:                                                                                      \
    static kZorClassId ClassId;                                                              \
    kZorClassId GetClassId() const override {                                                \
        return ClassId;                                                                      \
    }                                                                                        \
    static Class* Create(KZorSdkManager* manager, const char* name);                         \
    static Class* Create(KZorObject* container, const char* name);                           \
    static KZorObject* SdkManagerCreate(KZorSdkManager* manager, const char* name,           \
                                        const KZorObject* source, const char*, const char*); \
                                                                                             \
protected:                                                                                   \
    Class(KZorSdkManager& manager, const char* name);                                        \
                                                                                             \
private:                                                                                     \
    using ParentClass = Parent;

/// The root of the SDK's class hierarchy: class identity and destruction.
class ZORSDK_API KZorPlug {
public:
    virtual ~KZorPlug() = default;
    /// The id of the object's C++ class (for a class registered by a plug-in, the id it was
    /// registered under).
    virtual kZorClassId GetClassId() const = 0;
    /// Removes the object with all its connections and frees it. The flags (recursive,
    /// dependents) are passed to Destruct; the SDK's own classes destroy nothing else.
    virtual void Destroy(bool recursive = false, bool dependents = false) = 0;
    /// The manager that made the object; the other's manager for a detached copy.
    virtual KZorSdkManager* GetZorSdkManager() const = 0;
    /// True when the object's class is the class or derives from it.
    virtual bool Is(const kZorClassId& classId) const = 0;

protected:
    KZorPlug() = default;
    KZorPlug(const KZorPlug&) = default;
};

/// An SDK object: a name, a tree of properties, connections, a document, an optional reference
/// to an object of a library document, and implementations. Objects made through the manager
/// (CreateClass, Create, Clone) are owned by it until Destroy. A copy-constructed object is
/// detached: it has the other's class, name and property values but no connections, is unknown
/// to the manager and is freed by its owner.
class ZORSDK_API KZorObject : public KZorPlug {
public:
    /// What ZORSDK_OBJECT_DECLARE gives every built-in class: the class id, a new object made
    /// by the manager (null for a null manager or container; with a container, connected to it
    /// as a source object), and the creation callback registered for the class.
    static kZorClassId ClassId;
    static KZorObject* Create(KZorSdkManager* manager, const char* name);
    static KZorObject* Create(KZorObject* container, const char* name);
    static KZorObject* SdkManagerCreate(KZorSdkManager* manager, const char* name,
                                        const KZorObject* source, const char*, const char*);

    /// An object is allocated with room for its SDK record right before it, so that the two
    /// share one allocation (an object made any other way gets its record apart).
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* room) noexcept;
    static void operator delete(void* room, std::align_val_t alignment) noexcept;

    /// How Clone copies; both copy the same (values, flags, no connections) here.
    enum ECloneType { eDeepClone = 0, eReferenceClone = 1 };

    /// Frees the object's records; objects made through the manager end with Destroy instead.
    ~KZorObject() override;
    KZorObject& operator=(const KZorObject&) = delete;

    // KZorPlug
    kZorClassId GetClassId() const override { return ClassId; }
    void Destroy(bool recursive = false, bool dependents = false) override;
    KZorSdkManager* GetZorSdkManager() const override;
    bool Is(const kZorClassId& classId) const override;

    /// The class the manager created the object as (its registered class); falls back to
    /// GetClassId for detached objects.
    kZorClassId GetRuntimeClassId() const;

    /// Copies properties, their values and flags from source (when not null) onto this object,
    /// creating the ones it lacks. Classes with data of their own extend it. Called by creation
    /// callbacks right after construction.
    virtual void Construct(const KZorObject* source);
    /// A new object of the same class, named alike, with copies of the properties, values and
    /// flags (and the class's own data), connected to container as a source object when given.
    /// Connections are not copied. Null when the class is no longer registered.
    virtual KZorObject* Clone(KZorObject* container = nullptr,
                              ECloneType cloneType = eDeepClone) const;

    /// The name; never null. SetName takes null as "".
    const char* GetName() const;
    void SetName(const char* name);
    /// Process-unique, never reused id; stable for the object's life.
    std::uint64_t GetUniqueID() const;
    /// The id the next object made (by any manager) will get: above every id given so far.
    static std::uint64_t GetNextUniqueID();

    /// The document the object belongs to: its first destination object that is a document,
    /// or null.
    KZorDocument* GetDocument() const;
    /// The object (normally of a library document) this one stands for, or null. References are
    /// cleared when the referred object is destroyed.
    KZorObject* GetReferenceTo() const;
    /// Makes the object stand for another (null clears the reference). False, and nothing
    /// changed, for the object itself.
    bool SetReferenceTo(KZorObject* object);
    /// The objects whose reference is this one; GetReferencedBy is null out of range.
    int GetReferencedByCount() const;
    KZorObject* GetReferencedBy(int index) const;

    // Properties.
    /// The root property: the object's own connections; the properties are its children.
    KZorProperty GetRootProperty() const;
    /// A child of the root by exact name (or ASCII case-insensitively); invalid when absent.
    KZorProperty FindProperty(const char* name, bool caseSensitive = true) const;
    /// A property by "|"-joined path below the root; invalid when absent. Case-insensitive
    /// look-ups take the first property created among those that match.
    KZorProperty FindPropertyHierarchical(const char* path, bool caseSensitive = true) const;
    /// Every property of the tree (root excluded) in creation order; invalid at the end.
    KZorProperty GetFirstProperty() const;
    KZorProperty GetNextProperty(const KZorProperty& property) const;
    /// Number of properties of the tree, root excluded.
    int GetPropertyCount() const;
    /// Builds a deferred property tree now (see SetPropertiesDeferred); does nothing otherwise.
    /// Every operation above, creating a property on the object and copying the object (Clone,
    /// Construct from it, the copy constructor) do this first.
    void EnsureProperties() const;
    /// Whether the tree is still deferred (see SetPropertiesDeferred): the next use of it
    /// builds it. A plain read, which builds nothing.
    bool HasDeferredProperties() const;

    // Object connections, through the root property: the same rules as KZorProperty's. The
    // DisconnectAll forms remove every connection of that direction and always give true;
    // the templates take the class from T.
    bool ConnectSrcObject(KZorObject* object, EZorConnectionType type = eZorConnectionNone);
    bool IsConnectedSrcObject(const KZorObject* object) const;
    bool DisconnectSrcObject(KZorObject* object);
    bool DisconnectAllSrcObject();
    int GetSrcObjectCount() const;
    int GetSrcObjectCount(const kZorClassId& classId) const;
    int GetSrcObjectCount(const KZorCriteria& criteria) const;
    KZorObject* GetSrcObject(int index = 0) const;
    KZorObject* GetSrcObject(const kZorClassId& classId, int index = 0) const;
    KZorObject* GetSrcObject(const KZorCriteria& criteria, int index = 0) const;
    KZorObject* FindSrcObject(const char* name, int startIndex = 0) const;

    bool ConnectDstObject(KZorObject* object, EZorConnectionType type = eZorConnectionNone);
    bool IsConnectedDstObject(const KZorObject* object) const;
    bool DisconnectDstObject(KZorObject* object);
    bool DisconnectAllDstObject();
    int GetDstObjectCount() const;
    int GetDstObjectCount(const kZorClassId& classId) const;
    int GetDstObjectCount(const KZorCriteria& criteria) const;
    KZorObject* GetDstObject(int index = 0) const;
    KZorObject* GetDstObject(const kZorClassId& classId, int index = 0) const;
    KZorObject* GetDstObject(const KZorCriteria& criteria, int index = 0) const;
    KZorObject* FindDstObject(const char* name, int startIndex = 0) const;

    template <class T>
    int GetSrcObjectCount() const {
        return GetSrcObjectCount(T::ClassId);
    }
    template <class T>
    T* GetSrcObject(int index = 0) const {
        return static_cast<T*>(GetSrcObject(T::ClassId, index));
    }
    template <class T>
    int GetDstObjectCount() const {
        return GetDstObjectCount(T::ClassId);
    }
    template <class T>
    T* GetDstObject(int index = 0) const {
        return static_cast<T*>(GetDstObject(T::ClassId, index));
    }

    /// Properties connected to this object: as its sources, and as its destinations (this
    /// object is then a source object of the property).
    bool ConnectSrcProperty(const KZorProperty& property);
    bool DisconnectSrcProperty(const KZorProperty& property);
    int GetSrcPropertyCount() const;
    KZorProperty GetSrcProperty(int index = 0) const;
    bool ConnectDstProperty(const KZorProperty& property);
    bool DisconnectDstProperty(const KZorProperty& property);
    int GetDstPropertyCount() const;
    KZorProperty GetDstProperty(int index = 0) const;

    // Implementations: KZorImplementation source objects, in connection order, all of them or
    // those the criteria accepts; GetImplementation is null out of range. Add connects and
    // Remove disconnects one; both are false for null.
    int GetImplementationCount(const KZorCriteria* criteria = nullptr) const;
    KZorImplementation* GetImplementation(int index, const KZorCriteria* criteria = nullptr) const;
    bool AddImplementation(KZorImplementation* implementation);
    bool RemoveImplementation(KZorImplementation* implementation);

    /// Internal: the SDK's record of this object.
    KZorObjectData* GetData() const { return mData.get(); }
    /// Internal: asks the processor to bring the object and its record into the cache, for a
    /// caller that is about to use them after working elsewhere in memory (the scene reader
    /// connecting objects made long before). Changes nothing and reads nothing.
    void Internal_Prefetch() const;

protected:
    /// Creation callbacks construct objects with the manager that will own them.
    KZorObject(KZorSdkManager& manager, const char* name);
    /// A detached copy (see the class comment).
    KZorObject(const KZorObject& other);
    /// Called by Destroy before the object is freed: removes every connection and reference
    /// and makes the manager and documents forget the object.
    virtual void Destruct(bool recursive, bool dependents);

    /// For classes that keep their values elsewhere until someone looks at the property tree:
    /// while deferred, the first use of the tree (see EnsureProperties) calls
    /// BuildDeferredProperties once. Object connections do not count as a use.
    void SetPropertiesDeferred(bool deferred);
    virtual void BuildDeferredProperties() {}
    /// A property record of this object outside its tree, nameless, with the prototype's data
    /// type, label, value, flags and asset flag word; it reads and writes like any property and
    /// is freed with the object. Invalid for a root, an array item, or a prototype with
    /// children or array items.
    KZorProperty CreateDetachedProperty(const KZorProperty& prototype);
    /// Moves a detached record of this object into the tree as the last child of the root,
    /// named name. False (the record stays detached) when it is not one, or when the name is
    /// empty or taken.
    bool AttachProperty(const KZorProperty& detached, const char* name);

private:
    friend class KZorSdkManager;
    /// The root without building a deferred tree, for the object's own connections.
    KZorProperty Root() const;
    /// Ends the record wherever it was made (see operator new).
    struct ZORSDK_API DataDisposer {
        void operator()(KZorObjectData* data) const;
    };
    std::unique_ptr<KZorObjectData, DataDisposer> mData;
};

/// Defines what ZORSDK_OBJECT_DECLARE declares, for classes whose constructor takes (manager,
/// name).
#define ZORSDK_OBJECT_IMPLEMENT(Class)                                                        \
    Class* Class::Create(KZorSdkManager* manager, const char* name) {                         \
        return manager ? static_cast<Class*>(manager->CreateClass(Class::ClassId, name))      \
                       : nullptr;                                                             \
    }                                                                                         \
    Class* Class::Create(KZorObject* container, const char* name) {                           \
        if (!container) return nullptr;                                                       \
        return static_cast<Class*>(                                                           \
            container->GetZorSdkManager()->CreateClass(container, Class::ClassId, name));     \
    }                                                                                         \
    KZorObject* Class::SdkManagerCreate(KZorSdkManager* manager, const char* name,            \
                                        const KZorObject* source, const char*, const char*) { \
        if (!manager) return nullptr;                                                         \
        Class* object = new Class(*manager, name);                                            \
        object->Construct(source);                                                            \
        return object;                                                                        \
    }

}  // namespace zorsdk_cm_infra
