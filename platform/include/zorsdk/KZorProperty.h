#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "zorsdk/Export.h"
#include "zorsdk/KString.h"
#include "zorsdk/KZorClassId.h"
#include "zorsdk/KZorDataType.h"
#include "zorsdk/KZorQuery.h"
#include "zorsdk/KZorTypes.h"

namespace zorsdk_cm_infra {

class KZorObject;
struct KZorPropertyData;

/// Property flags (ModifyFlag, GetFlag). Any other bit may be used as well; the SDK keeps
/// the whole word.
enum EZorPropertyFlag : unsigned int {
    eZorPropertyNone = 0,
    eZorPropertyAnimatable = 0x1,
    eZorPropertyUser = 0x2,
    eZorPropertyHidden = 0x10,
    eZorPropertyTextAttribute = 0x2000,  // the asset property carries a text attribute
    eZorPropertyAssetType = 0x4000,      // marks the "assettype" property of asset objects
};

/// A handle to one property of an SDK object: a plain value, cheap to copy. A default handle
/// is not valid and stands for a property that does not exist; every operation on an invalid
/// handle does nothing and returns false, 0, null or an invalid handle. A handle must not be
/// used after its object is destroyed.
///
/// Every object has a root property, which carries the object's own connections; the other
/// properties form a tree under it. Hierarchical names join the levels with "|" and do not
/// include the root.
///
/// Connections join a source to a destination; either end is an object (its root property) or
/// a property. On a property, the "object" operations list the ends that are objects and the
/// "property" operations those that are properties. Indices follow connection order; every
/// connect or disconnect renumbers them. Connecting a pair that is already connected changes
/// nothing and returns true.
class ZORSDK_API KZorProperty {
public:
    /// An invalid handle.
    KZorProperty() = default;

    /// Creates a child property of the object's root. With checkForDuplicate (the usual case)
    /// an existing property of that name is returned instead, whatever its type; wasFound then
    /// receives true. Invalid handle for a null object, an empty name or an invalid data type.
    static KZorProperty Create(KZorObject* object, const char* name, const KZorDataType& dataType,
                               const char* label = "", bool checkForDuplicate = true,
                               bool* wasFound = nullptr);
    /// The same under a parent property.
    static KZorProperty Create(const KZorProperty& parent, const char* name,
                               const KZorDataType& dataType, const char* label = "",
                               bool checkForDuplicate = true, bool* wasFound = nullptr);
    /// Internal, for readers that make an object's properties from a list that names each path
    /// once: creates the child of parent named name (length characters, no "|") without
    /// looking for one of that name, which the caller knows parent's object does not hold (it
    /// had no property when the list began). Otherwise as Create.
    static KZorProperty Internal_CreateUnique(const KZorProperty& parent, const char* name,
                                              std::size_t length, const KZorDataType& dataType,
                                              const char* label);
    /// The same, given the value as Set takes it: when valueType is the data type's own code,
    /// the property starts with that value (as if Set right after) and valueTaken receives
    /// true; otherwise it starts with its default and valueTaken receives false.
    static KZorProperty Internal_CreateUnique(const KZorProperty& parent, const char* name,
                                              std::size_t length, const KZorDataType& dataType,
                                              const char* label, const void* value,
                                              EZorType valueType, bool& valueTaken);
    /// Creates a property like the template (name, data type, label, value, flags, asset flag
    /// word, array items and child properties, recursively) under the object's root. When the
    /// object already has a property of that name, that property is returned unchanged.
    static KZorProperty Create(KZorObject* object, const KZorProperty& templateProperty,
                               bool checkForDuplicate = true);
    /// Does Create(object, property, true) for each property of the template object, in
    /// GetFirstProperty / GetNextProperty order, and hands back each result in made (cleared
    /// first), with the same results; the object's room for the new properties is made once.
    static void CreateAll(KZorObject* object, const KZorObject& templateObject,
                          std::vector<KZorProperty>& made);

    /// False for a default handle (a property that does not exist).
    bool IsValid() const;
    /// True for the root property, which carries the object's own connections.
    bool IsRoot() const;
    /// The object the property belongs to.
    KZorObject* GetZorObject() const;
    /// The name, the "|"-joined path below the root, and the label given at creation.
    KString GetName() const;
    KString GetHierarchicalName() const;
    /// True when GetHierarchicalName would give exactly path (case-sensitive), without making
    /// the name; false for an invalid property.
    bool HasHierarchicalName(const char* path) const;
    /// True when GetName would give exactly name (case-sensitive), without making the name;
    /// false for an invalid property.
    bool HasName(const char* name) const;
    KString GetLabel() const;
    KZorDataType GetPropertyDataType() const;
    /// The parent property; invalid for the root.
    KZorProperty GetParent() const;
    /// Child properties in creation order; GetChild is invalid out of range.
    int GetChildCount() const;
    KZorProperty GetChild(int index) const;
    /// The child of that name (exactly, or ASCII case-insensitively); invalid when absent, for
    /// an empty name and below an array item.
    KZorProperty FindChild(const char* name, bool caseSensitive = true) const;

    /// Reads the value converted to the type of the code. False when the handle is invalid,
    /// the property holds no value (DTReference, DTCompound) or no conversion exists.
    /// Conversions: bool, int, enum, float and double among each other; three and four doubles
    /// (three to four adds 1.0 for a colour, 0.0 otherwise); colour and four doubles; a string
    /// from a URI (its first element) and a URI from a string; a double from a distance's
    /// value and a distance from a double (unit kept); a one-element string list from a string.
    bool Get(void* value, EZorType valueType) const;
    /// Writes the value converted to the property's type; same conversions and failures as Get.
    /// checkForValueEquality only spares notifications and does not change the outcome.
    bool Set(const void* value, EZorType valueType, bool checkForValueEquality = true);

    /// Typed forms of Get and Set; the type code follows from T (see ZorTypeOf). Get gives a
    /// value-initialised T when the read fails.
    template <class T>
    T Get() const {
        T value{};
        Get(&value, ZorTypeOf<T>::value);
        return value;
    }
    // Not for pointers, so that Set(&value, code) always means the untyped form above.
    template <class T, class = std::enable_if_t<!std::is_pointer<T>::value>>
    bool Set(const T& value, bool checkForValueEquality = true) {
        return Set(&value, ZorTypeOf<T>::value, checkForValueEquality);
    }

    /// True when both are valid and hold equal values after converting the other's value to
    /// this property's type; false when no conversion exists.
    bool CompareValue(const KZorProperty& other) const;
    /// Copies the other's value, converting where the types allow; false otherwise.
    bool CopyValue(const KZorProperty& other);
    /// What `if (!CompareValue(other)) CopyValue(other);` does, converting other's value once
    /// (not at all for the same type code); true when the value changed.
    bool CopyValueWhenDifferent(const KZorProperty& other);

    /// Sets (value true) or clears the bits of flag; false only for an invalid handle.
    bool ModifyFlag(unsigned int flag, bool value);
    /// True when any bit of flag is set.
    bool GetFlag(unsigned int flag) const;
    /// The whole flag word.
    unsigned int GetFlags() const;
    /// The asset property flag word, kept as given (0 until set).
    void SetTesselPropFlags(unsigned int flags);
    unsigned int GetTesselPropFlags() const;

    /// Gives the property size array items, each of the property's data type (existing items
    /// keep their values). variableArray is kept but has no other effect.
    bool SetArraySize(int size, bool variableArray);
    int GetArraySize() const;
    /// Handle to array item index; invalid when out of range. Items are not enumerated by
    /// GetFirstProperty/GetNextProperty.
    KZorProperty GetArrayItem(int index) const;

    /// Bracket around a series of creations and look-ups on one object. Brackets nest; they
    /// change no result.
    bool BeginCreateOrFindProperty();
    bool EndCreateOrFindProperty();

    // Object connections: the ends that are objects (their root properties). Connect and
    // Disconnect are false for a null object or an invalid handle, and Disconnect also when the
    // pair was not connected; a property cannot connect to itself. The counts and Get forms
    // take every end, the ends of a class (or a derived one), or those a criteria accepts; Get
    // gives null when the index is out of range.
    bool ConnectSrcObject(KZorObject* object, EZorConnectionType type = eZorConnectionNone);
    bool IsConnectedSrcObject(const KZorObject* object) const;
    bool DisconnectSrcObject(KZorObject* object);
    int GetSrcObjectCount() const;
    int GetSrcObjectCount(const kZorClassId& classId) const;
    int GetSrcObjectCount(const KZorCriteria& criteria) const;
    KZorObject* GetSrcObject(int index = 0) const;
    KZorObject* GetSrcObject(const kZorClassId& classId, int index = 0) const;
    KZorObject* GetSrcObject(const KZorCriteria& criteria, int index = 0) const;
    /// The first source object at or after startIndex with that exact name, or null.
    KZorObject* FindSrcObject(const char* name, int startIndex = 0) const;

    bool ConnectDstObject(KZorObject* object, EZorConnectionType type = eZorConnectionNone);
    bool IsConnectedDstObject(const KZorObject* object) const;
    bool DisconnectDstObject(KZorObject* object);
    int GetDstObjectCount() const;
    int GetDstObjectCount(const kZorClassId& classId) const;
    int GetDstObjectCount(const KZorCriteria& criteria) const;
    KZorObject* GetDstObject(int index = 0) const;
    KZorObject* GetDstObject(const kZorClassId& classId, int index = 0) const;
    KZorObject* GetDstObject(const KZorCriteria& criteria, int index = 0) const;
    KZorObject* FindDstObject(const char* name, int startIndex = 0) const;

    // Property connections: the other end is a property that is not a root (false for a root or
    // an invalid handle); GetSrcProperty and GetDstProperty are invalid out of range.
    bool ConnectSrcProperty(const KZorProperty& property);
    bool DisconnectSrcProperty(const KZorProperty& property);
    int GetSrcPropertyCount() const;
    KZorProperty GetSrcProperty(int index = 0) const;
    bool ConnectDstProperty(const KZorProperty& property);
    bool DisconnectDstProperty(const KZorProperty& property);
    int GetDstPropertyCount() const;
    KZorProperty GetDstProperty(int index = 0) const;

    /// Connection type of the connection to that source object, or eZorConnectionNone.
    EZorConnectionType GetSrcObjectConnectionType(const KZorObject* object) const;

    /// Handles are equal when they name the same property record; the order is that of the
    /// records' addresses, for keys of ordered containers within one run only.
    friend bool operator==(const KZorProperty& a, const KZorProperty& b) {
        return a.mData == b.mData;
    }
    friend bool operator!=(const KZorProperty& a, const KZorProperty& b) {
        return a.mData != b.mData;
    }
    friend bool operator<(const KZorProperty& a, const KZorProperty& b) {
        return a.mData < b.mData;
    }

    /// Internal: wraps the SDK's own property record.
    explicit KZorProperty(KZorPropertyData* data) : mData(data) {}
    KZorPropertyData* GetData() const { return mData; }

private:
    KZorPropertyData* mData = nullptr;
};

}  // namespace zorsdk_cm_infra
