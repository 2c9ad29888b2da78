#include <cstddef>
#include <cstring>

#include "SdkInternal.h"

namespace zorsdk_cm_infra {

namespace {

// The strings each class is made with, in the order its constructor makes them.
constexpr const char* kTableStrings[] = {"TargetName", "TargetType"};
constexpr const char* kImplementationStrings[] = {"Language", "LanguageVersion", "RenderAPI",
                                                  "RenderAPIVersion"};

/// True when the source's first top-level properties are the strings a new object of the class
/// is made with, each as its constructor makes it (no label, nothing below it). A copy of such
/// a source needs no strings of its own first: the copy of the source's tree into an empty
/// object gives the same tree, in the same order, as the merge into one that has them (the
/// merge would find each of them where it stands, take its value and flags, and add the rest
/// after them in the source's order), and the copy into an empty object is the fast one.
template <std::size_t Count>
bool StartsWithStrings(const KZorObject* source, const char* const (&names)[Count]) {
    if (source == nullptr) return false;
    const KZorProperty root = source->GetRootProperty();
    if (root.GetChildCount() < static_cast<int>(Count)) return false;
    for (std::size_t i = 0; i < Count; ++i) {
        const KZorProperty child = root.GetChild(static_cast<int>(i));
        if (child.GetName() != names[i] || child.GetPropertyDataType() != DTString ||
            !child.GetLabel().IsEmpty() || child.GetChildCount() != 0)
            return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Binding tables

KZorBindingTableBase::KZorBindingTableBase(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {}

void KZorBindingTableBase::Construct(const KZorObject* source) {
    ParentClass::Construct(source);
    const auto* other = dynamic_cast<const KZorBindingTableBase*>(source);
    if (other && other != this) mEntries = other->mEntries;
}

KZorBindingTableEntry& KZorBindingTableBase::AddNewEntry() {
    mEntries.emplace_back();
    return mEntries.back();
}

ZORSDK_OBJECT_IMPLEMENT(KZorBindingTableBase)

KZorBindingTable::KZorBindingTable(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {
    for (const char* string : kTableStrings) KZorProperty::Create(this, string, DTString);
}

KZorBindingTable::KZorBindingTable(KZorSdkManager& manager, const char* name, CopyTag)
    : ParentClass(manager, name) {}

KZorBindingTable* KZorBindingTable::Create(KZorSdkManager* manager, const char* name) {
    return manager ? static_cast<KZorBindingTable*>(manager->CreateClass(ClassId, name)) : nullptr;
}

KZorBindingTable* KZorBindingTable::Create(KZorObject* container, const char* name) {
    if (!container) return nullptr;
    return static_cast<KZorBindingTable*>(
        container->GetZorSdkManager()->CreateClass(container, ClassId, name));
}

KZorObject* KZorBindingTable::SdkManagerCreate(KZorSdkManager* manager, const char* name,
                                               const KZorObject* source, const char*, const char*) {
    if (!manager) return nullptr;
    auto* table = StartsWithStrings(source, kTableStrings)
                      ? new KZorBindingTable(*manager, name, CopyTag{})
                      : new KZorBindingTable(*manager, name);
    table->Construct(source);
    return table;
}

// ---------------------------------------------------------------------------------------------
// KZorImplementation

KZorImplementation::KZorImplementation(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {
    for (const char* string : kImplementationStrings) KZorProperty::Create(this, string, DTString);
}

KZorImplementation::KZorImplementation(KZorSdkManager& manager, const char* name, CopyTag)
    : ParentClass(manager, name) {}

KZorImplementation* KZorImplementation::Create(KZorSdkManager* manager, const char* name) {
    return manager ? static_cast<KZorImplementation*>(manager->CreateClass(ClassId, name))
                   : nullptr;
}

KZorImplementation* KZorImplementation::Create(KZorObject* container, const char* name) {
    if (!container) return nullptr;
    return static_cast<KZorImplementation*>(
        container->GetZorSdkManager()->CreateClass(container, ClassId, name));
}

KZorObject* KZorImplementation::SdkManagerCreate(KZorSdkManager* manager, const char* name,
                                                 const KZorObject* source, const char*,
                                                 const char*) {
    if (!manager) return nullptr;
    auto* implementation = StartsWithStrings(source, kImplementationStrings)
                               ? new KZorImplementation(*manager, name, CopyTag{})
                               : new KZorImplementation(*manager, name);
    implementation->Construct(source);
    return implementation;
}

void KZorImplementation::Construct(const KZorObject* source) {
    ParentClass::Construct(source);
    const auto* other = dynamic_cast<const KZorImplementation*>(source);
    if (other == nullptr || other == this) return;
    for (int i = 0, count = other->GetTableCount(); i < count; ++i) other->GetTable(i)->Clone(this);
}

KZorBindingTable* KZorImplementation::AddNewTable(const char* targetName, const char* targetType) {
    KZorBindingTable* table = KZorBindingTable::Create(this, targetName ? targetName : "");
    if (table == nullptr) return nullptr;
    table->FindProperty("TargetName").Set(KString(targetName ? targetName : ""));
    table->FindProperty("TargetType").Set(KString(targetType ? targetType : ""));
    return table;
}

int KZorImplementation::GetTableCount() const {
    return GetSrcObjectCount(KZorBindingTable::ClassId);
}

KZorBindingTable* KZorImplementation::GetTable(int index) const {
    return static_cast<KZorBindingTable*>(GetSrcObject(KZorBindingTable::ClassId, index));
}

// ---------------------------------------------------------------------------------------------
// Entry views

const char* const KZorSemanticEntryView::sEntryType = "KZorSemanticEntry";
const char* const KZorBindingsEntryView::sEntryType = "KZorBindingsEntry";
const char* const KZorPropertyEntryView::sEntryType = "KZorPropertyEntry";

KZorEntryView::KZorEntryView(KZorBindingTableEntry* entry, bool asSource, bool create,
                             const char* entryType)
    : mEntry(entry), mAsSource(asSource), mEntryType(entryType ? entryType : "") {
    if (create && mEntry) mEntry->SetEntryType(mEntryType, mAsSource);
}

bool KZorEntryView::IsValid() const {
    return mEntry != nullptr && std::strcmp(mEntry->GetEntryType(mAsSource), mEntryType) == 0;
}

const char* KZorEntryView::GetValue() const {
    if (mEntry == nullptr) return "";
    return mAsSource ? mEntry->GetSource() : mEntry->GetDestination();
}

void KZorEntryView::SetValue(const char* value) {
    if (mEntry == nullptr) return;
    if (mAsSource)
        mEntry->SetSource(value);
    else
        mEntry->SetDestination(value);
}

}  // namespace zorsdk_cm_infra
