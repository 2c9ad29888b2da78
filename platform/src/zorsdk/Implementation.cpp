#include <cstring>

#include "SdkInternal.h"

namespace zorsdk_cm_infra {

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
    KZorProperty::Create(this, "TargetName", DTString);
    KZorProperty::Create(this, "TargetType", DTString);
}

ZORSDK_OBJECT_IMPLEMENT(KZorBindingTable)

// ---------------------------------------------------------------------------------------------
// KZorImplementation

KZorImplementation::KZorImplementation(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {
    KZorProperty::Create(this, "Language", DTString);
    KZorProperty::Create(this, "LanguageVersion", DTString);
    KZorProperty::Create(this, "RenderAPI", DTString);
    KZorProperty::Create(this, "RenderAPIVersion", DTString);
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

ZORSDK_OBJECT_IMPLEMENT(KZorImplementation)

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
