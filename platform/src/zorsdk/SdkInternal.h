#pragma once

// The SDK's own records behind the public handles (class infos, objects, properties and the
// connection edges between them), one header each, and the operations that span them. Nothing
// here is part of the public headers.

#include <cstddef>
#include <memory>

#include "ClassInfo.h"
#include "EdgeRecords.h"
#include "ManagerRecord.h"
#include "ObjectRecord.h"
#include "PathIndex.h"
#include "PropertyName.h"
#include "PropertyRecord.h"
#include "PropertyValue.h"
#include "SlotList.h"
#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::detail {

/// Creates a property under parent (never duplicating a name among its siblings).
KZorPropertyData* CreateProperty(KZorPropertyData* parent, const char* name,
                                 const KZorDataType& type, const char* label, bool* wasFound);
/// A new record of the object (its object set), from the object's pool when it has one.
RecordPtr NewRecord(KZorObjectData& object);
/// Puts a nameless record (made for parent's object) into the tree as parent's last child,
/// named name: no look-up, the caller knows the name is free.
KZorPropertyData* InsertProperty(KZorPropertyData* parent, RecordPtr record, const char* name);
KZorPropertyData* InsertProperty(KZorPropertyData* parent, RecordPtr record, const Name& name);
/// The same, given the path hash of parent's child named name (PathHash::Child).
KZorPropertyData* InsertProperty(KZorPropertyData* parent, RecordPtr record, const Name& name,
                                 std::uint32_t hash);
/// Creates a property like from (its name, label and data type) under parent, or finds the one
/// of that path, as CreateProperty does; a new one's value is left empty for the caller to copy
/// (CopyContents). The name is shared with from's, not looked up again.
KZorPropertyData* CopyProperty(KZorPropertyData* parent, const KZorPropertyData& from,
                               bool* wasFound);
/// Copies value, flags, asset flags and array items of src onto dst, converting the value
/// when the data types differ.
void CopyContents(KZorPropertyData* dst, const KZorPropertyData* src);
/// Makes dst's children like src's (creating those it lacks), recursively.
void CopyChildren(KZorPropertyData* dst, const KZorPropertyData* src);
/// Lists the object with its manager (objects made through a manager are owned by it).
void AdoptObject(KZorObjectData& data);
/// Everything Destruct does: connections, references, the manager's lists.
void ReleaseObject(KZorObjectData& data);
/// Calls visit for each record of the object: its root, its tree's records with their array
/// items, its detached records.
template <class F>
void ForEachRecord(KZorObjectData& data, F&& visit) {
    visit(&data.root);
    for (const auto& property : data.properties) {
        visit(property.get());
        for (std::size_t i = 0; i < property->ItemCount(); ++i) visit(property->Item(i));
    }
    if (data.detached)
        for (const auto& record : *data.detached)
            if (record) visit(record.get());
}
bool IsRegisteredWith(const KZorSdkManager* manager, const KZorClassInfo* info);
/// Takes an object that leaves its manager out of the class indexes (see ClassIndex).
void LeaveClassIndexes(KZorSdkManagerData& records, const KZorObjectData& data);
/// Lists a document with its manager (called by KZorDocument's constructor).
void ListDocument(KZorObjectData& data);
/// Makes node (or nothing) the scene's root node; the node knows the scenes it is root of, so
/// that its destruction clears them whether or not it is still their member.
void SetSceneRootNode(KZorObjectData& scene, KZorObject* node);

}  // namespace zorsdk_cm_infra::detail
