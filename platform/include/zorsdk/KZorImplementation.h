#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "zorsdk/Export.h"
#include "zorsdk/KString.h"
#include "zorsdk/KZorObject.h"

namespace zorsdk_cm_infra {

/// One row of a binding table: a source side and a destination side, each a value with the
/// type of entry that describes it (set through the entry views).
class ZORSDK_API KZorBindingTableEntry {
public:
    KZorBindingTableEntry() = default;
    // Copies are made inline: a table's copy makes one for each entry.
    KZorBindingTableEntry(const KZorBindingTableEntry& other) noexcept : mTexts(other.mTexts) {
        if (mTexts) mTexts->holders.fetch_add(1, std::memory_order_relaxed);
    }
    KZorBindingTableEntry(KZorBindingTableEntry&& other) noexcept;
    KZorBindingTableEntry& operator=(const KZorBindingTableEntry& other) noexcept {
        if (this == &other) return *this;
        if (other.mTexts) other.mTexts->holders.fetch_add(1, std::memory_order_relaxed);
        Texts* old = mTexts;
        mTexts = other.mTexts;
        Release(old);
        return *this;
    }
    KZorBindingTableEntry& operator=(KZorBindingTableEntry&& other) noexcept;
    ~KZorBindingTableEntry();

    /// The values of the two sides and the entry type of each ("" until set).
    const char* GetSource() const { return Buffer(kSource); }
    void SetSource(const char* value) { SetText(kSource, value); }
    const char* GetDestination() const { return Buffer(kDestination); }
    void SetDestination(const char* value) { SetText(kDestination, value); }
    const char* GetEntryType(bool asSource) const {
        return Buffer(asSource ? kSourceType : kDestinationType);
    }
    void SetEntryType(const char* type, bool asSource) {
        SetText(asSource ? kSourceType : kDestinationType, type);
    }
    /// Equal when both sides' values and entry types are.
    friend bool operator==(const KZorBindingTableEntry& a, const KZorBindingTableEntry& b) {
        if (a.mTexts == b.mTexts) return true;
        for (int side = 0; side < kSides; ++side)
            if (std::strcmp(a.Buffer(side), b.Buffer(side)) != 0) return false;
        return true;
    }

private:
    // A table's entries are copied with every clone of it and seldom changed afterwards, so
    // copies share one record of the four texts, and an entry is a pointer to it. A change
    // to an entry whose record others hold gives it a record of its own, which still shares
    // the texts of the other sides: a text is never changed in place, so what GetSource and
    // the others returned stays valid until that side of this entry is set. No record, or a
    // null text, stands for "".
    enum Side : int { kSource, kDestination, kSourceType, kDestinationType, kSides };
    using Text = std::shared_ptr<const std::string>;
    struct Texts {
        std::atomic<std::size_t> holders{1};
        Text text[kSides];
    };
    const char* Buffer(int side) const {
        const Text* text = mTexts ? &mTexts->text[side] : nullptr;
        return text && *text ? (*text)->c_str() : "";
    }
    void SetText(Side side, const char* value);
    static void Release(Texts* texts) noexcept;

    Texts* mTexts = nullptr;
};

/// An ordered list of binding entries.
class ZORSDK_API KZorBindingTableBase : public KZorObject {
    ZORSDK_OBJECT_DECLARE(KZorBindingTableBase, KZorObject)

public:
    /// Copies the entries as well.
    void Construct(const KZorObject* source) override;
    /// Appends an empty entry; references to entries stay valid as more are added.
    KZorBindingTableEntry& AddNewEntry();
    /// The entries in the order they were added. GetEntry throws std::out_of_range out of
    /// range, so check GetEntryCount first.
    int GetEntryCount() const { return static_cast<int>(mEntries.Size()); }
    KZorBindingTableEntry& GetEntry(int index) { return mEntries.At(index); }
    const KZorBindingTableEntry& GetEntry(int index) const { return mEntries.At(index); }

private:
    /// The entries, in blocks that never move, so that a reference stays valid as more are
    /// added. A copy takes all of its source's entries into one block of their number; a table
    /// filled one entry at a time grows by blocks as large as all the blocks before together.
    /// Reading is plain: no cursor or cache is written, whatever the number of readers.
    class ZORSDK_API Entries {
    public:
        Entries() = default;
        Entries(const Entries&) = delete;
        Entries& operator=(const Entries&) = delete;
        ~Entries();

        std::size_t Size() const { return mSize; }
        /// Throws std::out_of_range out of range.
        KZorBindingTableEntry& At(int index);
        const KZorBindingTableEntry& At(int index) const;
        KZorBindingTableEntry& Add();
        /// Makes these entries equal to other's: the entries there are given the values in
        /// place, those past other's count are dropped, the rest are added.
        void Assign(const Entries& other);

    private:
        struct Block {
            std::size_t count = 0;
            std::size_t capacity = 0;
            std::unique_ptr<KZorBindingTableEntry[]> items;
            std::unique_ptr<Block> next;
        };
        void Truncate(std::size_t size);

        Block mFirst;
        Block* mLast = &mFirst;  // the block the next entry goes to, or a full one before it
        std::size_t mSize = 0;
    };

    Entries mEntries;
};

/// A binding table; carries the strings "TargetName" and "TargetType".
class ZORSDK_API KZorBindingTable : public KZorBindingTableBase {
    ZORSDK_OBJECT_DECLARE(KZorBindingTable, KZorBindingTableBase)

private:
    struct CopyTag {};
    /// A copy in the making, without the strings: it takes them with the rest of its source's
    /// properties.
    KZorBindingTable(KZorSdkManager& manager, const char* name, CopyTag);
};

/// A shading implementation: binding tables (its KZorBindingTable source objects) and the
/// strings "Language", "LanguageVersion", "RenderAPI", "RenderAPIVersion".
class ZORSDK_API KZorImplementation : public KZorObject {
    ZORSDK_OBJECT_DECLARE(KZorImplementation, KZorObject)

public:
    /// Clones the binding tables as well (the clones become source objects of this object).
    void Construct(const KZorObject* source) override;
    /// A new binding table named targetName, with "TargetName" and "TargetType" set, connected
    /// to this implementation; null when the table class cannot be made.
    KZorBindingTable* AddNewTable(const char* targetName, const char* targetType);
    /// The binding tables in connection order; GetTable is null out of range.
    int GetTableCount() const;
    KZorBindingTable* GetTable(int index) const;

private:
    struct CopyTag {};
    /// A copy in the making, without the strings: it takes them with the rest of its source's
    /// properties.
    KZorImplementation(KZorSdkManager& manager, const char* name, CopyTag);
};

/// A view of one side of an entry. With create true, the constructor marks that side as being
/// of the view's entry type.
class ZORSDK_API KZorEntryView {
public:
    /// A view of the source side (asSource) or the destination side of entry, which may be null
    /// (the view is then not valid and reads "").
    KZorEntryView(KZorBindingTableEntry* entry, bool asSource = true, bool create = false,
                  const char* entryType = "");
    virtual ~KZorEntryView() = default;
    /// True when the entry exists and its side is of this view's type.
    bool IsValid() const;
    /// The entry type this view stands for.
    const char* EntryType() const { return mEntryType; }

protected:
    KZorBindingTableEntry* mEntry;
    bool mAsSource;
    const char* mEntryType;
    /// The value of the viewed side ("" without an entry); SetValue writes it.
    const char* GetValue() const;
    void SetValue(const char* value);
};

// The three kinds of entry side: a semantic (a name saying what the value means), a binding
// table (by name) and a property (by name). Each reads and writes the value of its side.

class ZORSDK_API KZorSemanticEntryView : public KZorEntryView {
public:
    static const char* const sEntryType;  // "KZorSemanticEntry"
    KZorSemanticEntryView(KZorBindingTableEntry* entry, bool asSource = true, bool create = false)
        : KZorEntryView(entry, asSource, create, sEntryType) {}
    void SetSemantic(const char* semantic) { SetValue(semantic); }
    const char* GetSemantic() const { return GetValue(); }
};

class ZORSDK_API KZorBindingsEntryView : public KZorEntryView {
public:
    static const char* const sEntryType;  // "KZorBindingsEntry"
    KZorBindingsEntryView(KZorBindingTableEntry* entry, bool asSource = true, bool create = false)
        : KZorEntryView(entry, asSource, create, sEntryType) {}
    void SetBindingTableName(const char* name) { SetValue(name); }
    const char* GetBindingTableName() const { return GetValue(); }
};

class ZORSDK_API KZorPropertyEntryView : public KZorEntryView {
public:
    static const char* const sEntryType;  // "KZorPropertyEntry"
    KZorPropertyEntryView(KZorBindingTableEntry* entry, bool asSource = true, bool create = false)
        : KZorEntryView(entry, asSource, create, sEntryType) {}
    void SetProperty(const char* name) { SetValue(name); }
    const char* GetProperty() const { return GetValue(); }
};

}  // namespace zorsdk_cm_infra
