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
//
// Every asset object is also a scene object. An IAssetLibrary is a KZorLibrary document of an
// SDK manager, and every IAssetDefinition and IAssetInstance is a KZorObject of that manager,
// with one scene property per asset property, of the same name. Code holding either face
// reaches the other with dynamic_cast (IAssetInstance* to KZorObject* and back); a scene object
// is an asset object exactly when the cast to IAssetInstance* or IAssetDefinition* succeeds.
// What is written through one face reads back through the other. The converters rely on this
// to connect instances into a scene and to tell the objects they made from legacy ones.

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

/// The value of an asset property: one or more elements of one kind. The derived interfaces
/// read and write element index (see the file comment for indices out of range); which one a
/// value implements follows from its property's type code (dynamic_cast).
class VLRN_ASSETAPI_API IValue {
public:
    /// Values belong to their property; callers never delete them.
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
    /// Element index, in the value's unit.
    virtual double GetScalar(int index) const = 0;
    virtual void SetScalar(double value, int index) = 0;
};

/// Integers and enumeration choices.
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

/// RGBA colours; GetColor fills the four components of element index.
class VLRN_ASSETAPI_API IColorValue : public IValue {
public:
    virtual void GetColor(double& red, double& green, double& blue, double& alpha,
                          int index) const = 0;
    virtual void SetColor(double red, double green, double blue, double alpha, int index) = 0;
};

class VLRN_ASSETAPI_API IBinaryValue : public IValue {
public:
    /// Size in bytes of blob index (0 out of range).
    virtual int GetDataSize(int index) const = 0;
    /// Null for an empty blob or an index out of range.
    virtual const void* GetData(int index) const = 0;
};

class VLRN_ASSETAPI_API IStringValue : public IValue {
public:
    /// Fills value with string index.
    virtual void GetString(UTF8String& value, int index) const = 0;
};

class VLRN_ASSETAPI_API IUriValue : public IValue {
public:
    /// Fills uri with element index.
    virtual void GetUri(WideString& uri, int index) const = 0;
    /// Writes element index; index == GetCount() appends.
    virtual void SetUri(const WideString& uri, int index) = 0;
};

/// One property of an asset instance or definition: a name, a type code, flags, a value and
/// the instances connected to it (textures feeding a colour, say). Borrowed from its owner.
class VLRN_ASSETAPI_API IProperty {
public:
    virtual ~IProperty();
    IProperty(const IProperty&) = delete;
    IProperty& operator=(const IProperty&) = delete;

    /// The name, the type code (AssetPropertyType) and the flag word (AssetPropertyFlag bits).
    virtual void GetName(UTF8String& name) const = 0;
    virtual int GetType() const = 0;
    virtual unsigned int GetFlags() const = 0;
    /// The value (null for reference properties). Writable even through a const property.
    virtual IValue* GetValue() const = 0;
    /// The same value, through a non-const property.
    virtual IValue* GetMutableValue() = 0;
    /// Whether the connected instances are in use; a switched-off connection keeps them.
    virtual bool IsConnectionEnabled() const = 0;
    virtual void SetConnectionEnabled(bool enabled) = 0;
    /// Number of connected instances.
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

/// Walks an instance's properties; given back with IAssetInstance::ReleasePropertyIterator.
class VLRN_ASSETAPI_API IPropertyIterator {
public:
    virtual ~IPropertyIterator();
    IPropertyIterator(const IPropertyIterator&) = delete;
    IPropertyIterator& operator=(const IPropertyIterator&) = delete;

    /// The current property (borrowed); null when the iterator is not valid.
    virtual IProperty* GetCurrent() = 0;
    /// Moves to the next property; IsValid is false once past the last.
    virtual void Next() = 0;
    virtual bool IsValid() const = 0;

protected:
    IPropertyIterator() = default;
};

/// What kind of asset a definition makes ("Ceramic", "UnifiedBitmap", ...), and its asset type
/// ("material", "texture", ...).
class VLRN_ASSETAPI_API IAssetSchema {
public:
    virtual ~IAssetSchema();
    IAssetSchema(const IAssetSchema&) = delete;
    IAssetSchema& operator=(const IAssetSchema&) = delete;

    /// The schema this one derives from; null at the root.
    virtual const IAssetSchema* GetParentSchema() const = 0;
    /// Fill name and assetType.
    virtual void GetName(UTF8String& name) const = 0;
    virtual void GetAssetType(UTF8String& assetType) const = 0;

protected:
    IAssetSchema() = default;
};

/// A Tessel 2 asset (a material, texture, light appearance...) made from a definition: values
/// of its own, reference-counted (see the file comment).
class VLRN_ASSETAPI_API IAssetInstance {
public:
    /// Properties in the definition's order. The flags argument is reserved (pass 0).
    virtual IPropertyIterator* CreatePropertyIterator(int flags) = 0;
    /// Gives back an iterator of this instance; the library's ledger counts any other.
    virtual void ReleasePropertyIterator(IPropertyIterator* iterator) = 0;
    /// The property of that exact name (borrowed), or null; GetProperty is its const form.
    virtual IProperty* GetMutableProperty(const UTF8String& name) = 0;
    /// Null when the instance has no property of that name.
    virtual const IProperty* GetProperty(const UTF8String& name) const = 0;
    /// Drops one reference; the instance is destroyed, with every connection, when the last goes.
    virtual void Release() = 0;
    /// A new reference to the definition the instance was made from.
    virtual IAssetDefinition* GetDefinition() const = 0;
    /// Adds a reference, to be ended with Release.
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

/// A named recipe of an asset library from which instances are made.
class VLRN_ASSETAPI_API IAssetDefinition {
public:
    /// Ends a reference handed out by a collection's Next or by GetDefinition.
    virtual void Release() = 0;
    /// Fills name with the definition's name ("Hardwood", "UnifiedBitmap", ...).
    virtual void GetName(UTF8String& name) const = 0;
    /// A new instance (a new reference), or null.
    virtual IAssetInstance* CreateInstance() = 0;

    IAssetDefinition(const IAssetDefinition&) = delete;
    IAssetDefinition& operator=(const IAssetDefinition&) = delete;

protected:
    IAssetDefinition() = default;
    virtual ~IAssetDefinition();
};

/// The result of a find: definitions handed out one by one.
class VLRN_ASSETAPI_API IAssetDefinitionCollection {
public:
    /// True when the find matched nothing; HasMore while Next has definitions left.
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

/// A set of definitions to make assets from.
class VLRN_ASSETAPI_API IAssetLibrary {
public:
    /// The definitions of that asset type. Never null, possibly empty.
    virtual IAssetDefinitionCollection* FindDefinitionsByAssetType(
        const UTF8String& assetType) const = 0;
    /// Gives back a collection of this library (with what is left in it).
    virtual void ReleaseCollection(IAssetDefinitionCollection* collection) const = 0;
    /// A new instance of the definition (a new reference), or null.
    virtual IAssetInstance* CreateInstance(IAssetDefinition* definition) const = 0;
    /// The definitions of that name. Never null, possibly empty.
    virtual IAssetDefinitionCollection* FindDefinitionsByName(const UTF8String& name) const = 0;

    IAssetLibrary(const IAssetLibrary&) = delete;
    IAssetLibrary& operator=(const IAssetLibrary&) = delete;

protected:
    IAssetLibrary() = default;
    virtual ~IAssetLibrary();
};

/// Turns the URIs of asset values (texture files, web files) into file paths.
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

/// The asset API's process-wide services.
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
