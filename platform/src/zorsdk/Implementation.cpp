#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <utility>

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
    // Read from the records: every clone asks, and the handles' getters make strings.
    source->EnsureProperties();
    const KZorPropertyData& root = source->GetData()->root;
    if (root.children.size() < Count) return false;
    for (std::size_t i = 0; i < Count; ++i) {
        const KZorPropertyData& child = *root.children[i];
        if (child.name.View() != names[i] || child.Type() != DTString || !child.Label().empty() ||
            !child.children.empty())
            return false;
    }
    return true;
}

/// What the creation calls of a class made from the manager have in common.
template <class Class>
Class* CreateOf(KZorSdkManager* manager, const char* name) {
    return manager ? static_cast<Class*>(manager->CreateClass(Class::ClassId, name)) : nullptr;
}

template <class Class>
Class* CreateIn(KZorObject* container, const char* name) {
    if (!container) return nullptr;
    return static_cast<Class*>(
        container->GetZorSdkManager()->CreateClass(container, Class::ClassId, name));
}

/// The manager's creation of a class that makes strings in its constructor: made without them
/// (make(true)) when the source begins with them, then constructed from the source.
template <std::size_t Count, class Make>
KZorObject* CreateFrom(KZorSdkManager* manager, const KZorObject* source,
                       const char* const (&strings)[Count], Make make) {
    if (!manager) return nullptr;
    auto* object = make(StartsWithStrings(source, strings));
    object->Construct(source);
    return object;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Binding table entries

KZorBindingTableEntry::KZorBindingTableEntry(KZorBindingTableEntry&& other) noexcept
    : mTexts(std::exchange(other.mTexts, nullptr)) {}

KZorBindingTableEntry& KZorBindingTableEntry::operator=(KZorBindingTableEntry&& other) noexcept {
    if (this != &other) Release(std::exchange(mTexts, std::exchange(other.mTexts, nullptr)));
    return *this;
}

KZorBindingTableEntry::~KZorBindingTableEntry() {
    Release(mTexts);
}

void KZorBindingTableEntry::Release(Texts* texts) noexcept {
    if (texts && texts->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete texts;
}

void KZorBindingTableEntry::SetText(Side side, const char* value) {
    Text text = value && *value ? std::make_shared<const std::string>(value) : Text();
    if (mTexts == nullptr) {
        if (!text) return;
        mTexts = new Texts();
    } else if (mTexts->holders.load(std::memory_order_acquire) != 1) {
        auto* own = new Texts();
        for (int i = 0; i < kSides; ++i) own->text[i] = mTexts->text[i];
        Release(std::exchange(mTexts, own));
    }
    mTexts->text[side] = std::move(text);
}

// ---------------------------------------------------------------------------------------------
// Binding tables

KZorBindingTableBase::KZorBindingTableBase(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {}

void KZorBindingTableBase::Construct(const KZorObject* source) {
    ParentClass::Construct(source);
    const auto* other = dynamic_cast<const KZorBindingTableBase*>(source);
    if (other && other != this) mEntries.Assign(other->mEntries);
}

KZorBindingTableEntry& KZorBindingTableBase::AddNewEntry() {
    return mEntries.Add();
}

// The entries' blocks

namespace {

// The first block of a table filled one entry at a time: a definition's tables hold a few.
constexpr std::size_t kFirstBlockRoom = 8;

}  // namespace

KZorBindingTableBase::Entries::~Entries() {
    // The blocks go one after the other: a long chain must not unwind recursively.
    std::unique_ptr<Block> next = std::move(mFirst.next);
    while (next) next = std::move(next->next);
}

const KZorBindingTableEntry& KZorBindingTableBase::Entries::At(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= mSize)
        throw std::out_of_range("binding table entry index out of range");
    auto at = static_cast<std::size_t>(index);
    const Block* block = &mFirst;
    while (at >= block->count) {
        at -= block->count;
        block = block->next.get();
    }
    return block->items[at];
}

KZorBindingTableEntry& KZorBindingTableBase::Entries::At(int index) {
    return const_cast<KZorBindingTableEntry&>(  // NOLINT(cppcoreguidelines-pro-type-const-cast)
        static_cast<const Entries&>(*this).At(index));
}

KZorBindingTableEntry& KZorBindingTableBase::Entries::Add() {
    if (mLast->count == mLast->capacity && mLast->next) mLast = mLast->next.get();
    if (mLast->count == mLast->capacity) {
        const std::size_t room = mSize < kFirstBlockRoom ? kFirstBlockRoom : mSize;
        Block* block = mLast;
        if (block->capacity != 0) {
            block->next = std::make_unique<Block>();
            block = block->next.get();
        }
        block->items = std::make_unique<KZorBindingTableEntry[]>(room);
        block->capacity = room;
        mLast = block;
    }
    ++mSize;
    return mLast->items[mLast->count++];
}

void KZorBindingTableBase::Entries::Assign(const Entries& other) {
    if (&other == this) return;
    const std::size_t size = other.mSize;
    if (mSize == 0 && mFirst.capacity == 0 && size > 0) {
        // The usual case, a copy in the making: one block of the source's number of entries.
        mFirst.items = std::make_unique<KZorBindingTableEntry[]>(size);
        mFirst.capacity = size;
        for (const Block* block = &other.mFirst; block; block = block->next.get())
            for (std::size_t i = 0; i < block->count; ++i)
                mFirst.items[mFirst.count++] = block->items[i];
        mSize = size;
        return;
    }
    Truncate(size < mSize ? size : mSize);
    const std::size_t kept = mSize;
    std::size_t index = 0;
    for (const Block* block = &other.mFirst; block && index < size; block = block->next.get()) {
        for (std::size_t i = 0; i < block->count; ++i, ++index) {
            if (index < kept)
                At(static_cast<int>(index)) = block->items[i];
            else
                Add() = block->items[i];
        }
    }
}

void KZorBindingTableBase::Entries::Truncate(std::size_t size) {
    std::size_t seen = 0;
    for (Block* block = &mFirst; block; block = block->next.get()) {
        if (seen + block->count > size) {
            const std::size_t keep = size > seen ? size - seen : 0;
            for (std::size_t i = keep; i < block->count; ++i)
                block->items[i] = KZorBindingTableEntry();
            block->count = keep;
        }
        if (seen < size || block == &mFirst) mLast = block;
        seen += block->count;
    }
    mSize = size;
}

ZORSDK_OBJECT_IMPLEMENT(KZorBindingTableBase)

KZorBindingTable::KZorBindingTable(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {
    for (const char* string : kTableStrings) KZorProperty::Create(this, string, DTString);
}

KZorBindingTable::KZorBindingTable(KZorSdkManager& manager, const char* name, CopyTag)
    : ParentClass(manager, name) {}

KZorBindingTable* KZorBindingTable::Create(KZorSdkManager* manager, const char* name) {
    return CreateOf<KZorBindingTable>(manager, name);
}

KZorBindingTable* KZorBindingTable::Create(KZorObject* container, const char* name) {
    return CreateIn<KZorBindingTable>(container, name);
}

KZorObject* KZorBindingTable::SdkManagerCreate(KZorSdkManager* manager, const char* name,
                                               const KZorObject* source, const char*, const char*) {
    return CreateFrom(manager, source, kTableStrings, [&](bool withoutStrings) {
        return withoutStrings ? new KZorBindingTable(*manager, name, CopyTag{})
                              : new KZorBindingTable(*manager, name);
    });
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
    return CreateOf<KZorImplementation>(manager, name);
}

KZorImplementation* KZorImplementation::Create(KZorObject* container, const char* name) {
    return CreateIn<KZorImplementation>(container, name);
}

KZorObject* KZorImplementation::SdkManagerCreate(KZorSdkManager* manager, const char* name,
                                                 const KZorObject* source, const char*,
                                                 const char*) {
    return CreateFrom(manager, source, kImplementationStrings, [&](bool withoutStrings) {
        return withoutStrings ? new KZorImplementation(*manager, name, CopyTag{})
                              : new KZorImplementation(*manager, name);
    });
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
