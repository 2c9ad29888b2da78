#pragma once

// The asset API: pure interfaces, reached through GetIAssetLibraryManager and through the
// asset libraries that are documents of an SDK manager (dynamic_cast from KZorLibrary).
//
// Ownership: Next, both CreateInstance, Clone, GetDefinition and GetConnectedInstance hand
// out a new reference that the caller ends with Release; SetConnectedInstance takes a
// reference of its own. Collections go back through IAssetLibrary::ReleaseCollection and
// iterators through IAssetInstance::ReleasePropertyIterator. Properties, values and schemas
// are borrowed from their owner. Element indices come last in the typed value operations;
// an index out of range reads as 0, false, black or empty and writes nothing.

#include "velorin/platform/core/string/UTF8String.h"
#include "velorin/platform/core/string/WideString.h"
#include "vlrnassetapi/Export.h"

namespace velorin::platform::assets {

using core::string::UTF8String;
using core::string::WideString;

class IAssetDefinition;
class IAssetInstance;

/// Asset property type codes (IProperty::GetType).
enum AssetPropertyType : int {
    kAssetTypeBlob = 1,
    kAssetTypeString = 2,
    kAssetTypeString2 = 3,
    kAssetTypeUri = 4,
    kAssetTypeBoolean = 5,
    kAssetTypeInteger = 6,
    kAssetTypeScalar = 7,
    kAssetTypeColor = 8,
    kAssetTypeReference = 9,
    kAssetTypeEnum = 10,
    kAssetTypeString3 = 11,
    kAssetTypeReference2 = 12,
};

/// Asset property flag bits (IProperty::GetFlags).
enum AssetPropertyFlag : unsigned int {
    kAssetFlagTextAttribute = 0x1,
    kAssetFlagList = 0x4,
    kAssetFlagDistance = 0x400,
};

class VLRN_ASSETAPI_API IValue {
public:
    virtual ~IValue();
    /// Number of elements.
    virtual int GetCount() const = 0;

protected:
    IValue() = default;
    IValue(const IValue&) = default;
    IValue& operator=(const IValue&) = default;
};

class VLRN_ASSETAPI_API IScalarValue : public IValue {
public:
    /// Unit code; 0 when the scalar has no unit.
    virtual int GetUnit() const = 0;
    virtual double GetScalar(int index) const = 0;
    virtual void SetScalar(double value, int index) = 0;
};

class VLRN_ASSETAPI_API IIntegerValue : public IValue {
public:
    virtual int GetInteger(int index) const = 0;
    virtual void SetInteger(int value, int index) = 0;
};

class VLRN_ASSETAPI_API IBooleanValue : public IValue {
public:
    virtual bool GetBoolean(int index) const = 0;
    virtual void SetBoolean(bool value, int index) = 0;
};

class VLRN_ASSETAPI_API IColorValue : public IValue {
public:
    virtual void GetColor(double& red, double& green, double& blue, double& alpha,
                          int index) const = 0;
    virtual void SetColor(double red, double green, double blue, double alpha, int index) = 0;
};

class VLRN_ASSETAPI_API IBinaryValue : public IValue {
public:
    virtual int GetDataSize(int index) const = 0;
    /// Null for an empty blob or an index out of range.
    virtual const void* GetData(int index) const = 0;
};

class VLRN_ASSETAPI_API IStringValue : public IValue {
public:
    virtual void GetString(UTF8String& value, int index) const = 0;
};

class VLRN_ASSETAPI_API IUriValue : public IValue {
public:
    virtual void GetUri(WideString& uri, int index) const = 0;
    /// Writes element index; index == GetCount() appends.
    virtual void SetUri(const WideString& uri, int index) = 0;
};

class VLRN_ASSETAPI_API IProperty {
public:
    virtual ~IProperty();
    IProperty(const IProperty&) = delete;
    IProperty& operator=(const IProperty&) = delete;

    virtual void GetName(UTF8String& name) const = 0;
    virtual int GetType() const = 0;
    virtual unsigned int GetFlags() const = 0;
    /// The value (null for reference properties). Writable even through a const property.
    virtual IValue* GetValue() const = 0;
    virtual IValue* GetMutableValue() = 0;
    virtual bool IsConnectionEnabled() const = 0;
    virtual void SetConnectionEnabled(bool enabled) = 0;
    virtual int GetConnectedInstanceCount() const = 0;
    /// Makes instance the only connected instance, taking a reference of its own on it and
    /// dropping those on the instances it replaces. Null disconnects all.
    virtual void SetConnectedInstance(IAssetInstance* instance) = 0;
    /// A new reference, or null when index is out of range.
    virtual IAssetInstance* GetConnectedInstance(int index) const = 0;
    /// The text attribute stored under key ("" is the main one); empty when there is none.
    virtual void GetTextAttribute(UTF8String& text, const UTF8String& key) const = 0;

protected:
    IProperty() = default;
};

class VLRN_ASSETAPI_API IPropertyIterator {
public:
    virtual ~IPropertyIterator();
    IPropertyIterator(const IPropertyIterator&) = delete;
    IPropertyIterator& operator=(const IPropertyIterator&) = delete;

    /// The current property (borrowed); null when the iterator is not valid.
    virtual IProperty* GetCurrent() = 0;
    virtual void Next() = 0;
    virtual bool IsValid() const = 0;

protected:
    IPropertyIterator() = default;
};

class VLRN_ASSETAPI_API IAssetSchema {
public:
    virtual ~IAssetSchema();
    IAssetSchema(const IAssetSchema&) = delete;
    IAssetSchema& operator=(const IAssetSchema&) = delete;

    /// The schema this one derives from; null at the root.
    virtual const IAssetSchema* GetParentSchema() const = 0;
    virtual void GetName(UTF8String& name) const = 0;
    virtual void GetAssetType(UTF8String& assetType) const = 0;

protected:
    IAssetSchema() = default;
};

class VLRN_ASSETAPI_API IAssetInstance {
public:
    /// Properties in the definition's order. The flags argument is reserved (pass 0).
    virtual IPropertyIterator* CreatePropertyIterator(int flags) = 0;
    virtual void ReleasePropertyIterator(IPropertyIterator* iterator) = 0;
    virtual IProperty* GetMutableProperty(const UTF8String& name) = 0;
    /// Null when the instance has no property of that name.
    virtual const IProperty* GetProperty(const UTF8String& name) const = 0;
    /// Drops one reference; the instance is destroyed, with every connection, when the last goes.
    virtual void Release() = 0;
    /// A new reference to the definition the instance was made from.
    virtual IAssetDefinition* GetDefinition() const = 0;
    virtual void AddRef() = 0;
    /// A new instance with a deep copy of the values (see the library's documentation for what
    /// happens to connected instances); a new reference.
    virtual IAssetInstance* Clone() const = 0;
    /// A new Generic-schema counterpart, or null.
    virtual IAssetInstance* TranslateToGeneric() = 0;
    /// Borrowed; may be null.
    virtual const IAssetSchema* GetSchema() const = 0;

    IAssetInstance(const IAssetInstance&) = delete;
    IAssetInstance& operator=(const IAssetInstance&) = delete;

protected:
    IAssetInstance() = default;
    virtual ~IAssetInstance();
};

class VLRN_ASSETAPI_API IAssetDefinition {
public:
    virtual void Release() = 0;
    virtual void GetName(UTF8String& name) const = 0;
    /// A new instance (a new reference), or null.
    virtual IAssetInstance* CreateInstance() = 0;

    IAssetDefinition(const IAssetDefinition&) = delete;
    IAssetDefinition& operator=(const IAssetDefinition&) = delete;

protected:
    IAssetDefinition() = default;
    virtual ~IAssetDefinition();
};

class VLRN_ASSETAPI_API IAssetDefinitionCollection {
public:
    virtual bool IsEmpty() const = 0;
    virtual bool HasMore() const = 0;
    /// The next definition as a new reference, or null at the end.
    virtual IAssetDefinition* Next() = 0;

    IAssetDefinitionCollection(const IAssetDefinitionCollection&) = delete;
    IAssetDefinitionCollection& operator=(const IAssetDefinitionCollection&) = delete;

protected:
    IAssetDefinitionCollection() = default;
    virtual ~IAssetDefinitionCollection();
};

class VLRN_ASSETAPI_API IAssetLibrary {
public:
    /// Never null, possibly empty.
    virtual IAssetDefinitionCollection* FindDefinitionsByAssetType(
        const UTF8String& assetType) const = 0;
    virtual void ReleaseCollection(IAssetDefinitionCollection* collection) const = 0;
    /// A new instance of the definition (a new reference), or null.
    virtual IAssetInstance* CreateInstance(IAssetDefinition* definition) const = 0;
    /// Never null, possibly empty.
    virtual IAssetDefinitionCollection* FindDefinitionsByName(const UTF8String& name) const = 0;

    IAssetLibrary(const IAssetLibrary&) = delete;
    IAssetLibrary& operator=(const IAssetLibrary&) = delete;

protected:
    IAssetLibrary() = default;
    virtual ~IAssetLibrary();
};

class VLRN_ASSETAPI_API IAssetPathResolver {
public:
    /// Fills path and returns true when the URI resolves to a file path; computes only.
    virtual bool ResolvePath(const WideString& uri, WideString& path) const = 0;

    IAssetPathResolver(const IAssetPathResolver&) = delete;
    IAssetPathResolver& operator=(const IAssetPathResolver&) = delete;

protected:
    IAssetPathResolver() = default;
    virtual ~IAssetPathResolver();
};

class VLRN_ASSETAPI_API IAssetLibraryManager {
public:
    /// Borrowed; never null.
    virtual IAssetPathResolver* GetPathResolver() = 0;

    IAssetLibraryManager(const IAssetLibraryManager&) = delete;
    IAssetLibraryManager& operator=(const IAssetLibraryManager&) = delete;

protected:
    IAssetLibraryManager() = default;
    virtual ~IAssetLibraryManager();
};

/// The process-wide asset library manager.
VLRN_ASSETAPI_API IAssetLibraryManager* GetIAssetLibraryManager();

}  // namespace velorin::platform::assets
