// Reading a scene file: one forward pass over the text makes the objects, their properties,
// layers and entries as their records are read; references, connections and root
// nodes follow once every object exists. No document tree and no copy of the records is kept:
// the memory the reader holds besides the text is one small entry per object. Should anything
// fail, every object made so far is destroyed again, newest first, so a failed load leaves the
// manager as it was; and so that a text that is not JSON is refused at its first fault, as if it
// had been checked first, the rest of the text is checked as JSON then, before any other fault
// is reported (the check costs nothing while the load succeeds).
//
// Members of a JSON object may come in any order. Where a member cannot be read before another
// one is known (properties before the class, a value before its data type, connections before
// the objects), the reader notes its place, passes over it, and comes back to it once the
// record is complete; files written by SceneFile come in the order that needs no second look.
//
// Objects of a class that no one registered are kept as plain objects of that class name, with
// their properties and connections, so that they are written back as they were read.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "SceneFileFormat.h"
#include "zorscene/SceneFile.h"

namespace velorin::platform::scenefile {

using namespace zorsdk_cm_infra;
using detail::FormatFault;
using detail::JsonCursor;
using detail::JsonNumber;
using detail::PropertyValue;
using detail::Quote;
using detail::SyntaxFault;

namespace {

using Kind = JsonCursor::Kind;

/// The format name of asset library files, which are often handed over by mistake.
constexpr std::string_view kLibraryFormat = "vlrnassetlib";

/// Thrown when the text is an asset library file.
struct LibraryFileGiven {};

/// Whether a member's key is name: the length first, then the bytes, with the compare of a
/// known length made in line (the member loops run once per member of every record).
template <std::size_t N>
[[gnu::always_inline]] inline bool KeyIs(std::string_view key, const char (&name)[N]) {
    return key.size() == N - 1 && std::memcmp(key.data(), name, N - 1) == 0;
}

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Object: return "an object";
        case Kind::Array: return "an array";
        case Kind::String: return "a string";
        case Kind::Number: return "a number";
        case Kind::True:
        case Kind::False: return "a boolean";
        case Kind::Null: return "null";
    }
    return "a value";
}

/// Object ids of the file to record numbers. Files number their objects from 1 without gaps,
/// so ids are kept in a vector while they stay dense, in a hash map past that.
class IdTable {
public:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    std::size_t Find(long long id) const {
        if (id >= 0 && static_cast<std::uint64_t>(id) < mDense.size())
            return mDense[static_cast<std::size_t>(id)];
        const auto found = mSparse.find(id);
        return found == mSparse.end() ? kNone : found->second;
    }

    void Insert(long long id, std::size_t record) {
        const auto index = static_cast<std::uint64_t>(id);
        if (index < mDense.size()) {
            mDense[index] = record;
            return;
        }
        // Dense while the vector stays within a small multiple of the records.
        if (index <= 2 * (record + 1) + 1024) {
            mDense.resize(std::max<std::size_t>(index + 1, mDense.size() * 2), kNone);
            mDense[index] = record;
            return;
        }
        mSparse.emplace(id, record);
    }

private:
    std::vector<std::size_t> mDense;
    std::unordered_map<long long, std::size_t> mSparse;
};

/// The paths listed by one object record, to refuse a path listed twice: an open-addressing
/// table of indices into the list of paths, cleared per record. Views point into the text, or
/// into mEscaped for paths that were written with escapes.
class ListedPaths {
public:
    void Clear() {
        mPaths.clear();
        if (!mEscaped.empty()) mEscaped.clear();
        // A table grown for a large record is dropped, so the records after it stay cheap.
        if (mSlots.size() != kFirstSlots)
            mSlots.assign(kFirstSlots, 0);
        else
            std::fill(mSlots.begin(), mSlots.end(), 0);
    }

    /// False when the path was listed before.
    bool Add(std::string_view path, bool stable) {
        if (2 * (mPaths.size() + 1) > mSlots.size()) Grow();
        const std::uint64_t hash = Hash(path);
        const std::size_t mask = mSlots.size() - 1;
        std::size_t slot = static_cast<std::size_t>(hash) & mask;
        for (; mSlots[slot] != 0; slot = (slot + 1) & mask) {
            const Listed& listed = mPaths[mSlots[slot] - 1];
            if (listed.hash == hash && listed.path == path) return false;
        }
        if (!stable) path = mEscaped.emplace_back(path);
        mPaths.push_back(Listed{path, hash});
        mSlots[slot] = static_cast<std::uint32_t>(mPaths.size());
        return true;
    }

private:
    struct Listed {
        std::string_view path;
        std::uint64_t hash;
    };
    static constexpr std::size_t kFirstSlots = 64;

    /// Eight bytes at a time; paths of one record share long prefixes, so every word is mixed.
    static std::uint64_t Hash(std::string_view text) {
        std::uint64_t hash = text.size() * 0x9E3779B97F4A7C15ULL;
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, sizeof word);
            hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
            hash ^= hash >> 32;
        }
        std::uint64_t tail = 0;
        for (std::size_t k = 0; i + k < text.size(); ++k)
            tail |= std::uint64_t(static_cast<unsigned char>(text[i + k])) << (8 * k);
        hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ULL;
        return hash ^ (hash >> 29);
    }

    void Grow() {
        mSlots.assign(mSlots.size() * 2, 0);
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t i = 0; i < mPaths.size(); ++i) {
            std::size_t slot = static_cast<std::size_t>(mPaths[i].hash) & mask;
            while (mSlots[slot] != 0) slot = (slot + 1) & mask;
            mSlots[slot] = static_cast<std::uint32_t>(i + 1);
        }
    }

    std::vector<Listed> mPaths;
    std::vector<std::uint32_t> mSlots = std::vector<std::uint32_t>(kFirstSlots, 0);
    std::deque<std::string> mEscaped;
};

/// A class name met in the file and the class the registry gave for it.
struct NamedClass {
    std::string name;
    kZorClassId classId;
};

enum List { kProperties, kLayerElements, kLayers, kEntries, kListCount };
constexpr std::string_view kListNames[kListCount] = {"properties", "layerElements", "layers",
                                                     "entries"};

/// What an object record has given so far. Members are flags in seen; each list once.
struct ObjectRecord {
    enum : unsigned {
        kId = 1,
        kClass = 2,
        kName = 4,
        kReference = 8,
        kRoot = 16,
        kListBits = 32  // and the next kListCount bits
    };
    std::size_t index = 0;
    unsigned seen = 0;
    long long id = 0, referenceTo = 0, rootNode = 0;
    const NamedClass* type = nullptr;
    KZorObject* object = nullptr;
    std::optional<JsonCursor::Place> deferred[kListCount];
};

/// What a property record has given so far.
struct PropertyRecord {
    enum : unsigned {
        kPath = 1,
        kType = 2,
        kLabel = 4,
        kValue = 8,
        kFlags = 16,
        kAssetFlags = 32,
        kArray = 64
    };
    unsigned seen = 0;
    std::string_view path;
    bool pathStable = true;                        // the path points into the text
    std::size_t lastBar = std::string_view::npos;  // of the path: its parent's path ends there
    KZorDataType type;
    unsigned int flags = 0, assetFlags = 0;
    PropertyValue value;
    std::optional<JsonCursor::Place> deferredValue, deferredArray;
};

/// What a connection record has given so far (its property paths are kept by the reader).
struct ConnectionRecord {
    enum : unsigned { kSrc = 1, kDst = 2, kSrcProperty = 4, kDstProperty = 8, kType = 16 };
    unsigned seen = 0;
    long long sourceId = 0, destinationId = 0;
    KZorObject* source = nullptr;
    KZorObject* destination = nullptr;
    int type = 0;
};

/// The parent of the next property of an object, found without a look-up by path: a file
/// lists a compound before its children, so the parent of a property is most often the
/// property made just before it or the parent of that one.
class ParentCache {
public:
    void Clear() {
        mMade = Entry();
        mParent = Entry();
    }

    /// The property at the path if it is one of the two kept, else an invalid property.
    KZorProperty Find(std::string_view path) const {
        if (mParent.property.IsValid() && mParent.path == path) return mParent.property;
        if (mMade.property.IsValid() && mMade.path == path) return mMade.property;
        return KZorProperty();
    }

    /// Notes a property made (or found) at path; stable when path points into the text.
    void NoteMade(std::string_view path, bool stable, const KZorProperty& property) {
        mMade.Set(path, stable, property);
    }
    void NoteParent(std::string_view path, bool stable, const KZorProperty& property) {
        mParent.Set(path, stable, property);
    }

private:
    struct Entry {
        std::string_view path;
        std::string owned;  // the path, when it is not in the text
        KZorProperty property;
        void Set(std::string_view at, bool stable, const KZorProperty& made) {
            if (!stable) at = owned.assign(at);
            path = at;
            property = made;
        }
    };
    Entry mMade, mParent;
};

/// Reading of what a record gives at a cursor without any SDK object: the plain members, and
/// property records with their values.
class RecordReader {
public:
    explicit RecordReader(std::string_view text) : mText(text), mIn(text) {}

protected:
    [[noreturn]] static void Fault(std::string path, const std::string& what) {
        throw FormatFault(std::move(path), what);
    }

    [[noreturn]] void UnknownKey(std::string_view key) const {
        Fault(mIn.Path(), "unknown key " + Quote(key));
    }

    void Expect(Kind kind, const char* what) {
        if (mIn.Peek() != kind) Fault(mIn.Path(), std::string("expected ") + what);
    }

    std::string_view ReadString() {
        Expect(Kind::String, "a string");
        return mIn.String();
    }

    /// An integer from low to high; anything else (a fraction, a text, a number past 64 bits)
    /// is refused with the message given.
    long long ReadInteger(long long low, long long high, const char* what) {
        long long value = 0;
        if (mIn.SmallInteger(value)) {
            if (value < low || value > high) Fault(mIn.Path(), what);
            return value;
        }
        if (mIn.Peek() != Kind::Number) Fault(mIn.Path(), what);
        const JsonNumber number = mIn.Number();
        if (!number.ToInt64(value) || value < low || value > high) Fault(mIn.Path(), what);
        return value;
    }

    long long ReadId() {
        return ReadInteger(1, std::numeric_limits<long long>::max(),
                           "expected an object id (an integer from 1)");
    }

    int ReadSmallInteger(int low, int high) {
        long long value = 0;
        if (mIn.SmallInteger(value)) {
            if (value >= low && value <= high) return static_cast<int>(value);
        } else if (mIn.Peek() == Kind::Number) {
            const JsonNumber number = mIn.Number();
            if (number.ToInt64(value) && value >= low && value <= high)
                return static_cast<int>(value);
        }
        Fault(mIn.Path(),
              "expected an integer from " + std::to_string(low) + " to " + std::to_string(high));
    }

    unsigned int ReadWord() {
        return static_cast<unsigned int>(
            ReadInteger(0, 0xFFFFFFFFLL, "expected a flag word (an integer from 0 to 4294967295)"));
    }

    /// Reads a property record up to what needs the object: the members, the values given
    /// before the data type, and the check against the paths listed before it. The label and
    /// the items are left in mLabel and mItems.
    void ReadPropertyRecord(PropertyRecord& record) {
        Expect(Kind::Object, "a property object");
        mIn.BeginObject();
        mLabel.clear();
        mItems.clear();
        std::string_view key;
        while (mIn.NextMember(key)) {
            const unsigned member = ReadPropertyMember(key, record);
            if (record.seen & member)
                Fault(mIn.Path(), "the key " + Quote(key) + " is given twice");
            record.seen |= member;
        }
        if (!(record.seen & PropertyRecord::kPath)) Fault(mIn.Path(), "missing \"path\"");
        if (!(record.seen & PropertyRecord::kType)) Fault(mIn.Path(), "missing \"type\"");
        ReadDeferredValues(record);
        if (!mListed.Add(record.path, record.pathStable))
            Fault(mIn.PathTo("path"), "property " + Quote(record.path) + " is listed twice");
    }

    KZorDataType TypeNamed(std::string_view name) {
        // The few names of a file, most often told apart by their first letter.
        for (const auto& [known, type] : mTypes)
            if (known.size() == name.size() && !name.empty() && known[0] == name[0] &&
                known == name)
                return type;
        const KZorDataType type = KZorDataType::FindByName(std::string(name).c_str());
        if (!type.IsValid()) Fault(mIn.Path(), "unknown data type " + Quote(name));
        mTypes.emplace_back(std::string(name), type);
        return type;
    }

    void ReadPropertyItems(const KZorDataType& type) {
        Expect(Kind::Array, "an array");
        mIn.BeginArray();
        const bool holdsValue = detail::HoldsValue(type);
        while (mIn.NextItem()) {
            if (!holdsValue) {
                if (mIn.Peek() != Kind::Null)
                    Fault(mIn.Path(), "items of this data type hold no value (null)");
                mIn.Null();
                mItems.emplace_back();
            } else {
                mItems.push_back(detail::DecodeValue(mIn, type));
            }
        }
    }

    /// Reads one member of a property record; gives its flag.
    unsigned ReadPropertyMember(std::string_view key, PropertyRecord& record) {
        if (KeyIs(key, "path")) {
            ReadPath(record);
            return PropertyRecord::kPath;
        }
        if (KeyIs(key, "type")) {
            record.type = TypeNamed(ReadString());
            return PropertyRecord::kType;
        }
        if (KeyIs(key, "label")) {
            mLabel.assign(ReadString());
            return PropertyRecord::kLabel;
        }
        if (KeyIs(key, "flags")) {
            record.flags = ReadWord();
            return PropertyRecord::kFlags;
        }
        if (KeyIs(key, "assetFlags")) {
            record.assetFlags = ReadWord();
            return PropertyRecord::kAssetFlags;
        }
        if (KeyIs(key, "value") || KeyIs(key, "array")) {
            const bool isValue = KeyIs(key, "value");
            const unsigned member = isValue ? PropertyRecord::kValue : PropertyRecord::kArray;
            if (record.seen & member) {
                // Given twice: refused by the caller.
            } else if (!(record.seen & PropertyRecord::kType)) {
                (isValue ? record.deferredValue : record.deferredArray) = mIn.Here();
                mIn.Skip();
            } else if (isValue) {
                record.value = detail::DecodeValue(mIn, record.type);
            } else {
                ReadPropertyItems(record.type);
            }
            return member;
        }
        UnknownKey(key);
    }

    void ReadPath(PropertyRecord& record) {
        std::string_view path = ReadString();
        record.pathStable =
            path.data() >= mText.data() && path.data() < mText.data() + mText.size();
        if (!record.pathStable) path = mEscapedPath.assign(path);
        // Every level named: no bar at either end, none right after another.
        record.lastBar = std::string_view::npos;
        bool emptyLevel = path.empty() || path.back() == '|';
        for (std::size_t bar = path.find('|'); bar != std::string_view::npos && !emptyLevel;
             bar = path.find('|', bar + 1)) {
            emptyLevel = bar == 0 || path[bar + 1] == '|';
            record.lastBar = bar;
        }
        if (emptyLevel) Fault(mIn.Path(), "property path " + Quote(path) + " has an empty level");
        record.path = path;
    }

    /// A value or items given before the data type are read now that it is known.
    void ReadDeferredValues(PropertyRecord& record) {
        if (!record.deferredValue && !record.deferredArray) return;
        const JsonCursor::Place after = mIn.Here();
        if (record.deferredValue) {
            mIn.Return(*record.deferredValue);
            record.value = detail::DecodeValue(mIn, record.type);
        }
        if (record.deferredArray) {
            mIn.Return(*record.deferredArray);
            ReadPropertyItems(record.type);
        }
        mIn.Return(after);
    }

    std::string_view mText;
    JsonCursor mIn;
    std::vector<std::pair<std::string, KZorDataType>> mTypes;
    std::string mLabel;
    std::string mEscapedPath;
    std::vector<PropertyValue> mItems;
    ListedPaths mListed;
};

class SceneReader : public RecordReader {
public:
    /// giveBack, when not null, is the text's own buffer, which the reader may hand back to the
    /// system page by page once read (the caller owns it and reads it no more).
    SceneReader(KZorSdkManager& manager, std::string_view text, char* giveBack)
        : RecordReader(text),
          mManager(manager),
          mObjectsBefore(manager.GetObjectCount()),
          mGiveBack(giveBack) {}

    SceneDocuments Read() {
        // One pass makes the objects as their records come. A text that is not JSON is still
        // refused at its first fault: whatever else fails, CheckText runs over the text before
        // the failure is reported.
        if (mIn.Peek() != Kind::Object) Fault("", "expected a JSON object at the top");
        mIn.BeginObject();
        const unsigned seen = ReadTopMembers();
        mIn.Finish();
        if (!(seen & kFormat)) Fault("", "missing \"format\"");
        if (!(seen & kVersion)) Fault("", "missing \"version\"");
        if (!(seen & kScene)) Fault("", "missing \"scene\"");
        if (!(seen & kObjects)) Fault("", "missing \"objects\"");
        const std::size_t sceneRecord = FindSceneRecord();
        ResolveReferences();
        if (mDeferredConnections) {
            // The text after the connections was read already; none of it is given back now.
            mGiveBack = nullptr;
            mIn.Return(*mDeferredConnections);
            ReadConnections();
        }
        for (const Pending& root : mRootNodes)
            static_cast<KZorScene*>(mRecords[root.record])
                ->SetRootNode(static_cast<KZorNode*>(mRecords[mIds.Find(root.target)]));
        return Documents(sceneRecord);
    }

    /// Destroys every object made so far, newest first (so those made as parts of others go
    /// before them).
    void Undo() {
        while (mManager.GetObjectCount() > mObjectsBefore)
            mManager.GetObject(mManager.GetObjectCount() - 1)->Destroy(false, false);
        ForgetUnknownClasses();
    }

    /// After a failure: checks the text as JSON (syntax, nesting, UTF-8) from the last place
    /// known to be sound to its end, so that a fault of the text itself is the one reported,
    /// with its own message, wherever the failure was met. Everything before that place was
    /// read, and so checked, on the way.
    void CheckText() const {
        JsonCursor check(mText);
        if (mCheckFrom) check.Return(*mCheckFrom);
        check.SkipToEnd();
    }

    std::size_t Offset() { return mIn.Offset(); }

    /// Line and column (from 1) of a byte offset at or after the text given back.
    std::pair<std::size_t, std::size_t> LineAndColumn(std::size_t offset) const {
        offset = std::min(std::max(offset, mGivenBack), mText.size());
        const char* const from = mText.data() + mGivenBack;
        const char* const end = mText.data() + offset;
        const char* lineStart = nullptr;
        const std::size_t lines = CountLines(from, end, lineStart);
        if (lines == 0)
            return {mGivenBackLine, mGivenBackColumn + static_cast<std::size_t>(end - from)};
        return {mGivenBackLine + lines, 1 + static_cast<std::size_t>(end - lineStart)};
    }

private:
    /// The line breaks in [at, end), and where the line after the last one starts (left as it
    /// was when there is none). Counted 64 bytes at a time with SSE2: the reader counts
    /// the lines of every text it gives back, which is most of the file.
    static std::size_t CountLines(const char* at, const char* end, const char*& lineStart) {
        std::size_t lines = 0;
#if defined(__SSE2__)
        const __m128i newline = _mm_set1_epi8('\n');
        const auto breaks = [&](const char* block) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
            return static_cast<std::uint64_t>(
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline))));
        };
        for (; end - at >= 64; at += 64) {
            const std::uint64_t mask =
                breaks(at) | breaks(at + 16) << 16 | breaks(at + 32) << 32 | breaks(at + 48) << 48;
            if (mask == 0) continue;
            lineStart = at + (64 - __builtin_clzll(mask));
            // A line holds dozens of bytes: a block has a break or two, counted one by one
            // (the processors built for have no bit count instruction).
            for (std::uint64_t left = mask; left != 0; left &= left - 1) ++lines;
        }
#endif
        for (; at != end; ++at) {
            if (*at != '\n') continue;
            ++lines;
            lineStart = at + 1;
        }
        return lines;
    }

    struct Pending {
        std::size_t record = 0;
        long long target = 0;
    };

    enum : unsigned { kFormat = 1, kVersion = 2, kScene = 4, kObjects = 8, kConnections = 16 };

    // ---- The top level ----------------------------------------------------------------

    unsigned ReadTopMembers() {
        unsigned seen = 0;
        std::string_view key;
        while (mIn.NextMember(key)) {
            const unsigned member = ReadTopMember(key, seen);
            if (seen & member) Fault(mIn.Path(), "the key " + Quote(key) + " is given twice");
            seen |= member;
        }
        return seen;
    }

    unsigned ReadTopMember(std::string_view key, unsigned seen) {
        if (KeyIs(key, "format")) {
            ReadFormat();
            return kFormat;
        }
        if (KeyIs(key, "version")) {
            ReadVersion();
            return kVersion;
        }
        if (KeyIs(key, "scene")) {
            mSceneId = ReadId();
            return kScene;
        }
        if (KeyIs(key, "objects")) {
            ReadObjects();
            return kObjects;
        }
        if (KeyIs(key, "connections")) {
            if (seen & kObjects) {
                ReadConnections();
            } else {
                mDeferredConnections = mIn.Here();
                mKeepFrom = mDeferredConnections->position;
                mIn.Skip();
            }
            return kConnections;
        }
        if (KeyIs(key, "definitions") || KeyIs(key, "schemas") || KeyIs(key, "instances") ||
            KeyIs(key, "searchFolders"))
            throw LibraryFileGiven{};
        UnknownKey(key);
    }

    std::size_t FindSceneRecord() const {
        const std::size_t sceneRecord = mIds.Find(mSceneId);
        if (sceneRecord == IdTable::kNone)
            Fault("/scene", "no object has the id " + std::to_string(mSceneId));
        if (!mRecords[sceneRecord]->Is(KZorScene::ClassId))
            Fault("/scene", "object " + std::to_string(mSceneId) + " is not a scene");
        return sceneRecord;
    }

    SceneDocuments Documents(std::size_t sceneRecord) {
        SceneDocuments documents;
        documents.scene = static_cast<KZorScene*>(mRecords[sceneRecord]);
        documents.documents.push_back(documents.scene);
        for (std::size_t record : mDocumentRecords)
            if (record != sceneRecord)
                documents.documents.push_back(static_cast<KZorDocument*>(mRecords[record]));
        documents.unknownClasses = mUnknownClassNames;
        ForgetUnknownClasses();
        return documents;
    }

    void ReadFormat() {
        const std::string wanted = std::string("not a scene file (the format must be ") +
                                   Quote(SceneFile::kFormatName) + ")";
        if (mIn.Peek() != Kind::String) Fault(mIn.Path(), wanted);
        const std::string_view format = mIn.String();
        if (format == kLibraryFormat) throw LibraryFileGiven{};
        if (format != SceneFile::kFormatName) Fault(mIn.Path(), wanted);
    }

    void ReadVersion() {
        const std::string supported = " is not supported; this build reads version " +
                                      std::to_string(SceneFile::kFormatVersion);
        const Kind kind = mIn.Peek();
        if (kind == Kind::Number) {
            const JsonNumber number = mIn.Number();
            long long version = 0;
            if (!number.ToInt64(version) || version != SceneFile::kFormatVersion)
                Fault(mIn.Path(), "version " + std::string(number.text) + supported);
            return;
        }
        if (kind == Kind::String) Fault(mIn.Path(), "version " + Quote(mIn.String()) + supported);
        // The value itself is not shown: it may be nested without end.
        Fault(mIn.Path(), std::string("expected the version number, found ") + KindName(kind));
    }

    // ---- Objects ----------------------------------------------------------------------

    void ReadObjects() {
        Expect(Kind::Array, "an array");
        mIn.BeginArray();
        while (mIn.NextItem()) {
            GiveBack();
            ReadObject();
        }
    }

    /// Hands the pages of text before the next record back to the system: nothing before it is
    /// read again, except a place noted for later (mKeepFrom). The line and column where they
    /// end are kept for messages, and the place for CheckText.
    void GiveBack() {
        if (!mGiveBack) return;
        const std::size_t until = std::min(mIn.Offset(), mKeepFrom);
        if (until < mGivenBack + kGiveBackStep) return;
        const auto [line, column] = LineAndColumn(until);
        ReleaseText(until);
        mGivenBackLine = line;
        mGivenBackColumn = column;
        mCheckFrom = until == mKeepFrom ? *mDeferredConnections : mIn.Here();
    }

    /// Hands back the pages before until (and before a place noted for later).
    void ReleaseText(std::size_t until) {
        until = std::min(until, mKeepFrom);
        if (!mGiveBack || until < mGivenBack + kGiveBackStep) return;
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto base = reinterpret_cast<std::uintptr_t>(mGiveBack);
        const std::uintptr_t from = (base + mGivenBack + page - 1) / page * page;
        const std::uintptr_t to = (base + until) / page * page;
        // NOLINTNEXTLINE(performance-no-int-to-ptr): page bounds are computed as integers
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        mGivenBack = until;
    }

    const NamedClass* ClassNamed(std::string_view name) {
        for (std::size_t i = 0; i < mClassCount; ++i)
            if (mClasses[i].name == name) return &mClasses[i];
        // A file names few classes. One that names many (another plug-in's) replaces the
        // oldest entry, so the search stays short; the registry finds a replaced one again.
        NamedClass& named = mClasses[mNextClass];
        mNextClass = (mNextClass + 1) % mClasses.size();
        mClassCount = std::min(mClassCount + 1, mClasses.size());
        named.name.assign(name);
        named.classId = mManager.FindClass(named.name.c_str());
        if (!named.classId.IsValid()) {
            if (name.empty()) Fault(mIn.Path(), "the class name is empty");
            // Another plug-in's class: its objects are kept as plain objects of that name.
            named.classId = mManager.Internal_RegisterZorClass(
                named.name.c_str(), KZorObject::ClassId, &KZorObject::SdkManagerCreate);
            if (!named.classId.IsValid())
                Fault(mIn.Path(), "unknown class " + Quote(name) + " cannot be kept");
            mUnknownClasses.push_back(named.classId);
            mUnknownClassNames.push_back(named.name);
        }
        return &named;
    }

    KZorObject* Create(kZorClassId classId) {
        const int before = mManager.GetObjectCount();
        KZorObject* object = mManager.CreateClass(classId, mName.c_str());
        if (!object)
            Fault(mIn.Path(), std::string("class ") + Quote(classId.GetName()) + " made no object");
        // A class may make objects of its own at creation (a scene makes a root node). The file
        // lists every object it holds, so those are dropped again.
        for (int i = mManager.GetObjectCount() - 1; i >= before; --i) {
            KZorObject* made = mManager.GetObject(i);
            if (made != object) made->Destroy(false, false);
        }
        return object;
    }

    void ReadObject() {
        Expect(Kind::Object, "an object record");
        mIn.BeginObject();
        ObjectRecord record;
        record.index = mRecords.size();
        mName.clear();
        mElements.clear();
        std::string_view key;
        while (mIn.NextMember(key)) {
            const unsigned member = ReadObjectMember(key, record);
            if (record.seen & member)
                Fault(mIn.Path(), "the key " + Quote(key) + " is given twice");
            record.seen |= member;
        }
        FinishObject(record);
    }

    /// Reads one member of an object record; gives its flag.
    unsigned ReadObjectMember(std::string_view key, ObjectRecord& record) {
        if (KeyIs(key, "id")) {
            record.id = ReadId();
            const std::size_t taken = mIds.Find(record.id);
            if (taken != IdTable::kNone)
                Fault(mIn.Path(), "duplicate id " + std::to_string(record.id) +
                                      " (also at /objects/" + std::to_string(taken) + ")");
            return ObjectRecord::kId;
        }
        if (KeyIs(key, "class")) {
            record.type = ClassNamed(ReadString());
            return ObjectRecord::kClass;
        }
        if (KeyIs(key, "name")) {
            mName.assign(ReadString());
            return ObjectRecord::kName;
        }
        if (KeyIs(key, "referenceTo")) {
            record.referenceTo = ReadId();
            return ObjectRecord::kReference;
        }
        if (KeyIs(key, "rootNode")) {
            record.rootNode = ReadId();
            return ObjectRecord::kRoot;
        }
        for (int list = 0; list < kListCount; ++list)
            if (key == kListNames[list]) return ReadOrDeferList(static_cast<List>(list), record);
        UnknownKey(key);
    }

    /// A list is read once the object can be made (its class and name are known), and layers
    /// once their elements are read; until then its place is noted.
    unsigned ReadOrDeferList(List list, ObjectRecord& record) {
        const unsigned member = ObjectRecord::kListBits << list;
        const unsigned classAndName = ObjectRecord::kClass | ObjectRecord::kName;
        if (!record.object && (record.seen & classAndName) == classAndName)
            record.object = Create(record.type->classId);
        const bool waits =
            list == kLayers && !(record.seen & (ObjectRecord::kListBits << kLayerElements));
        if (record.object && !waits && !(record.seen & member)) {
            ReadList(list, record);
        } else {
            record.deferred[list] = mIn.Here();
            mIn.Skip();
        }
        return member;
    }

    void FinishObject(ObjectRecord& record) {
        PlaceObject(record);
        ReadDeferredLists(record);
        NoteObject(record);
    }

    /// Makes the object of a complete record if its lists did not, and gives it its id.
    void PlaceObject(ObjectRecord& record) {
        if (!(record.seen & ObjectRecord::kId)) Fault(mIn.Path(), "missing \"id\"");
        if (!(record.seen & ObjectRecord::kClass)) Fault(mIn.Path(), "missing \"class\"");
        const kZorClassId classId = record.type->classId;
        if ((record.seen & ObjectRecord::kRoot) && !classId.Is(KZorScene::ClassId))
            Fault(mIn.PathTo("rootNode"),
                  "only a scene has a root node, not a " + record.type->name);
        if (!record.object) record.object = Create(classId);
        mIds.Insert(record.id, record.index);
        mRecords.push_back(record.object);
    }

    /// Notes what the record refers to, for once every object exists.
    void NoteObject(const ObjectRecord& record) {
        const kZorClassId classId = record.type->classId;
        if (record.referenceTo) mReferences.push_back(Pending{record.index, record.referenceTo});
        if (record.rootNode) mRootNodes.push_back(Pending{record.index, record.rootNode});
        if (classId.Is(KZorDocument::ClassId)) mDocumentRecords.push_back(record.index);
    }

    void ReadDeferredLists(ObjectRecord& record) {
        if (std::none_of(std::begin(record.deferred), std::end(record.deferred),
                         [](const auto& place) { return place.has_value(); }))
            return;
        const JsonCursor::Place after = mIn.Here();
        for (int list = 0; list < kListCount; ++list) {
            if (!record.deferred[list]) continue;
            mIn.Return(*record.deferred[list]);
            ReadList(static_cast<List>(list), record);
        }
        mIn.Return(after);
    }

    void ReadList(List list, const ObjectRecord& record) {
        KZorObject& object = *record.object;
        CheckListOwner(list, record);
        switch (list) {
            case kProperties: ReadProperties(object, record.type->name); break;
            case kLayerElements: ReadLayerElements(static_cast<KZorLayerContainer&>(object)); break;
            case kLayers: ReadLayers(static_cast<KZorLayerContainer&>(object)); break;
            case kEntries: ReadEntries(static_cast<KZorBindingTableBase&>(object)); break;
            case kListCount: break;
        }
    }

    /// Layers and entries belong to objects of the classes that hold them.
    void CheckListOwner(List list, const ObjectRecord& record) const {
        const kZorClassId classId = record.type->classId;
        const std::string& className = record.type->name;
        if ((list == kLayerElements || list == kLayers) && !classId.Is(KZorLayerContainer::ClassId))
            Fault(mIn.Path(), "a " + className + " is not a layer container");
        if (list == kEntries && !classId.Is(KZorBindingTableBase::ClassId))
            Fault(mIn.Path(), "a " + className + " is not a binding table");
    }

    // ---- Properties -------------------------------------------------------------------

    void ReadProperty(KZorObject& object, const std::string& className) {
        PropertyRecord record;
        ReadPropertyRecord(record);
        bool valueSet = false;
        KZorProperty property = MakeProperty(object, className, record, valueSet);
        SetContents(property, record, valueSet, mItems.data(), mItems.size());
    }

    void ReadProperties(KZorObject& object, const std::string& className) {
        Expect(Kind::Array, "an array");
        mIn.BeginArray();
        mListed.Clear();
        BeginProperties(object);
        while (mIn.NextItem()) ReadProperty(object, className);
    }

    /// Before an object's property list: the list names each path once (ListedPaths), so
    /// when the object has no property yet, none of the list's can exist before it is made.
    void BeginProperties(KZorObject& object) {
        mParents.Clear();
        mRoot = object.GetRootProperty();
        mFresh = mRoot.GetChildCount() == 0;
    }

    /// The property of the record, found or made; valueSet: made with the record's value.
    KZorProperty MakeProperty(KZorObject& object, const std::string& className,
                              const PropertyRecord& record, bool& valueSet) {
        const std::string_view path = record.path;
        const std::size_t bar = record.lastBar;
        if (mFresh) return MakeUniqueProperty(object, record, valueSet);
        mPropertyName.assign(bar == std::string_view::npos ? path : path.substr(bar + 1));
        bool found = false;
        KZorProperty property;
        if (bar == std::string_view::npos) {
            property = KZorProperty::Create(&object, mPropertyName.c_str(), record.type,
                                            mLabel.c_str(), true, &found);
        } else {
            const KZorProperty parent = ParentOf(object, path.substr(0, bar), record.pathStable);
            property = KZorProperty::Create(parent, mPropertyName.c_str(), record.type,
                                            mLabel.c_str(), true, &found);
        }
        if (!property.IsValid())
            Fault(mIn.Path(), "property " + Quote(path) + " cannot be created");
        if (found && property.GetPropertyDataType() != record.type)
            Fault(mIn.PathTo("type"), "a " + className + " has the property " + Quote(path) +
                                          " with data type " +
                                          Quote(property.GetPropertyDataType().GetName()));
        mParents.NoteMade(path, record.pathStable, property);
        return property;
    }

    /// MakeProperty for a property that the object cannot hold yet: no look-up of its name.
    KZorProperty MakeUniqueProperty(KZorObject& object, const PropertyRecord& record,
                                    bool& valueSet) {
        const std::string_view path = record.path;
        const std::size_t bar = record.lastBar;
        const bool top = bar == std::string_view::npos;
        const std::string_view name = top ? path : path.substr(bar + 1);
        const KZorProperty parent =
            top ? mRoot : ParentOf(object, path.substr(0, bar), record.pathStable);
        // Made with its value at once, when the record gives one.
        const detail::RawValue value =
            record.seen & PropertyRecord::kValue ? detail::RawOf(record.value) : detail::RawValue();
        KZorProperty property =
            KZorProperty::Internal_CreateUnique(parent, name.data(), name.size(), record.type,
                                                mLabel.c_str(), value.data, value.code, valueSet);
        if (!property.IsValid())
            Fault(mIn.Path(), "property " + Quote(path) + " cannot be created");
        mParents.NoteMade(path, record.pathStable, property);
        return property;
    }

    KZorProperty ParentOf(KZorObject& object, std::string_view parentPath, bool stable) {
        KZorProperty parent = mParents.Find(parentPath);
        if (parent.IsValid()) return parent;
        mParentPath.assign(parentPath);
        parent = object.FindPropertyHierarchical(mParentPath.c_str(), true);
        if (!parent.IsValid())
            Fault(mIn.PathTo("path"),
                  "the parent property " + Quote(mParentPath) + " is not defined before it");
        mParents.NoteParent(parentPath, stable, parent);
        return parent;
    }

    /// Gives the property its value (unless it was made with it), flags and items (count of
    /// them at items).
    void SetContents(KZorProperty& property, const PropertyRecord& record, bool valueSet,
                     const PropertyValue* items, std::size_t count) {
        if ((record.seen & PropertyRecord::kValue) && !valueSet &&
            !detail::WriteValue(property, record.value))
            Fault(mIn.PathTo("value"), "the value cannot be written to " + Quote(record.path));
        // Only the flags that differ are changed: most properties have none.
        const unsigned int flags = record.flags;
        for (unsigned int differ = property.GetFlags() ^ flags; differ != 0; differ &= differ - 1) {
            const unsigned int flag = differ & (~differ + 1);
            property.ModifyFlag(flag, (flags & flag) != 0);
        }
        if (property.GetTesselPropFlags() != record.assetFlags)
            property.SetTesselPropFlags(record.assetFlags);
        if (!(record.seen & PropertyRecord::kArray)) return;
        property.SetArraySize(static_cast<int>(count), false);
        for (std::size_t i = 0; i < count; ++i) {
            KZorProperty item = property.GetArrayItem(static_cast<int>(i));
            if (!detail::WriteValue(item, items[i]))
                Fault(mIn.PathTo("array") + "/" + std::to_string(i),
                      "the value cannot be written to an item of " + Quote(record.path));
        }
    }

    // ---- Layers and entries -----------------------------------------------------------

    void ReadLayerElements(KZorLayerContainer& container) {
        Expect(Kind::Array, "an array");
        mIn.BeginArray();
        while (mIn.NextItem()) {
            Expect(Kind::Object, "a layer element object");
            mIn.BeginObject();
            std::string name;
            int mapping = 0, reference = 0;
            mIndices.clear();
            std::string_view key;
            while (mIn.NextMember(key)) {
                if (KeyIs(key, "name")) {
                    name.assign(ReadString());
                } else if (KeyIs(key, "mapping")) {
                    mapping = ReadSmallInteger(0, 5);
                } else if (KeyIs(key, "reference")) {
                    reference = ReadSmallInteger(0, 2);
                } else if (KeyIs(key, "indices")) {
                    Expect(Kind::Array, "an array");
                    mIn.BeginArray();
                    while (mIn.NextItem()) mIndices.push_back(detail::DecodeInteger(mIn));
                } else {
                    UnknownKey(key);
                }
            }
            MakeLayerElement(container, name.c_str(), mapping, reference, mIndices.data(),
                             mIndices.size());
        }
    }

    void MakeLayerElement(KZorLayerContainer& container, const char* name, int mapping,
                          int reference, const int* indices, std::size_t count) {
        KZorLayerElementMaterial* element = KZorLayerElementMaterial::Create(&container, name);
        if (!element) Fault(mIn.Path(), "a layer element cannot be made");
        element->SetMappingMode(static_cast<KZorLayerElement::EMappingMode>(mapping));
        element->SetReferenceMode(static_cast<KZorLayerElement::EReferenceMode>(reference));
        element->GetIndexArray().SetCount(static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i)
            element->GetIndexArray().SetAt(static_cast<int>(i), &indices[i], eZorInt);
        mElements.push_back(element);
    }

    void ReadLayers(KZorLayerContainer& container) {
        Expect(Kind::Array, "an array");
        mIn.BeginArray();
        while (mIn.NextItem()) {
            Expect(Kind::Object, "a layer object");
            mIn.BeginObject();
            int materials = -1;
            std::string_view key;
            while (mIn.NextMember(key)) {
                if (!KeyIs(key, "materials")) UnknownKey(key);
                materials = ReadSmallInteger(0, static_cast<int>(mElements.size()) - 1);
            }
            MakeLayer(container, materials);
        }
    }

    /// A layer with the layer element of that index as its materials (none when negative).
    void MakeLayer(KZorLayerContainer& container, int materials) {
        KZorLayer* layer = container.GetLayer(container.CreateLayer());
        if (!layer) Fault(mIn.Path(), "a layer cannot be made");
        layer->SetMaterials(materials < 0 ? nullptr
                                          : mElements[static_cast<std::size_t>(materials)]);
    }

    void ReadEntries(KZorBindingTableBase& table) {
        Expect(Kind::Array, "an array");
        mIn.BeginArray();
        while (mIn.NextItem()) {
            Expect(Kind::Object, "an entry object");
            mIn.BeginObject();
            std::string source, sourceType, destination, destinationType;
            std::string_view key;
            while (mIn.NextMember(key)) {
                if (KeyIs(key, "source"))
                    source.assign(ReadString());
                else if (KeyIs(key, "sourceType"))
                    sourceType.assign(ReadString());
                else if (KeyIs(key, "destination"))
                    destination.assign(ReadString());
                else if (KeyIs(key, "destinationType"))
                    destinationType.assign(ReadString());
                else
                    UnknownKey(key);
            }
            AddEntry(table, source.c_str(), sourceType.c_str(), destination.c_str(),
                     destinationType.c_str());
        }
    }

    static void AddEntry(KZorBindingTableBase& table, const char* source, const char* sourceType,
                         const char* destination, const char* destinationType) {
        KZorBindingTableEntry& entry = table.AddNewEntry();
        entry.SetSource(source);
        entry.SetEntryType(sourceType, true);
        entry.SetDestination(destination);
        entry.SetEntryType(destinationType, false);
    }

    // ---- References and connections --------------------------------------------------

    void ResolveReferences() {
        // The objects that refer were made long before; each is asked into the cache a few
        // references ahead of its turn.
        for (std::size_t i = 0; i < mReferences.size() && i < kFetchAhead; ++i)
            mRecords[mReferences[i].record]->Internal_Prefetch();
        for (std::size_t i = 0; i < mReferences.size(); ++i) {
            const Pending& reference = mReferences[i];
            if (i + kFetchAhead < mReferences.size())
                mRecords[mReferences[i + kFetchAhead].record]->Internal_Prefetch();
            const std::string path = "/objects/" + std::to_string(reference.record);
            const std::size_t target = mIds.Find(reference.target);
            if (target == IdTable::kNone)
                Fault(path + "/referenceTo",
                      "no object has the id " + std::to_string(reference.target));
            if (!mRecords[reference.record]->SetReferenceTo(mRecords[target]))
                Fault(path + "/referenceTo", "the reference cannot be set");
        }
        for (const Pending& root : mRootNodes) {
            const std::size_t target = mIds.Find(root.target);
            const std::string path = "/objects/" + std::to_string(root.record) + "/rootNode";
            if (target == IdTable::kNone)
                Fault(path, "no object has the id " + std::to_string(root.target));
            if (!mRecords[target]->Is(KZorNode::ClassId))
                Fault(path, "object " + std::to_string(root.target) + " is not a node");
        }
    }

    void ReadConnections() {
        Expect(Kind::Array, "an array");
        mIn.BeginArray();
        while (mIn.NextItem()) {
            GiveBack();
            ReadConnection();
        }
    }

    KZorProperty EndOf(KZorObject& object, long long id, bool hasProperty, const std::string& path,
                       const char* key) {
        if (!hasProperty) return object.GetRootProperty();
        KZorProperty property = object.FindPropertyHierarchical(path.c_str(), true);
        if (!property.IsValid())
            Fault(mIn.PathTo(key),
                  "object " + std::to_string(id) + " (" + object.GetRuntimeClassId().GetName() +
                      " " + Quote(object.GetName()) + ") has no property " + Quote(path));
        return property;
    }

    /// Known for an end of a connection. Files list connections in runs that follow the
    /// objects' order (each object to its document, nodes to their parents, textures to their
    /// materials), long after those objects were made: the object kFetchAhead records after
    /// an end is asked into the cache when the end moves on, so that it is there when a later
    /// connection reaches it. The guess decides the speed only.
    KZorObject* KnownEnd(long long id, std::size_t& last) {
        const std::size_t record = mIds.Find(id);
        if (record == IdTable::kNone)
            Fault(mIn.Path(), "no object has the id " + std::to_string(id));
        if (record != last) {
            last = record;
            if (record + kFetchAhead < mRecords.size())
                mRecords[record + kFetchAhead]->Internal_Prefetch();
        }
        return mRecords[record];
    }

    void ReadConnection() {
        Expect(Kind::Object, "a connection object");
        mIn.BeginObject();
        ConnectionRecord record;
        std::string_view key;
        while (mIn.NextMember(key)) {
            const unsigned member = ReadConnectionMember(key, record);
            if (record.seen & member)
                Fault(mIn.Path(), "the key " + Quote(key) + " is given twice");
            record.seen |= member;
        }
        if (!(record.seen & ConnectionRecord::kSrc)) Fault(mIn.Path(), "missing \"src\"");
        if (!(record.seen & ConnectionRecord::kDst)) Fault(mIn.Path(), "missing \"dst\"");
        Connect(record);
    }

    /// Reads one member of a connection record; gives its flag.
    unsigned ReadConnectionMember(std::string_view key, ConnectionRecord& record) {
        if (KeyIs(key, "src")) {
            record.sourceId = ReadId();
            record.source = KnownEnd(record.sourceId, mLastSource);
            return ConnectionRecord::kSrc;
        }
        if (KeyIs(key, "dst")) {
            record.destinationId = ReadId();
            record.destination = KnownEnd(record.destinationId, mLastDestination);
            return ConnectionRecord::kDst;
        }
        if (KeyIs(key, "srcProperty")) {
            mSourcePath.assign(ReadString());
            return ConnectionRecord::kSrcProperty;
        }
        if (KeyIs(key, "dstProperty")) {
            mDestinationPath.assign(ReadString());
            return ConnectionRecord::kDstProperty;
        }
        if (KeyIs(key, "type")) {
            record.type = ReadSmallInteger(0, 1);
            return ConnectionRecord::kType;
        }
        UnknownKey(key);
    }

    void Connect(const ConnectionRecord& record) {
        const bool fromProperty =
            (record.seen & ConnectionRecord::kSrcProperty) && !mSourcePath.empty();
        if (fromProperty && record.type != 0)
            Fault(mIn.PathTo("type"), "only connections from an object have a connection type");
        // A connection from the object itself needs no property of its source.
        const KZorProperty sourceEnd =
            fromProperty ? EndOf(*record.source, record.sourceId, true, mSourcePath, "srcProperty")
                         : KZorProperty();
        KZorProperty destinationEnd =
            EndOf(*record.destination, record.destinationId,
                  (record.seen & ConnectionRecord::kDstProperty) && !mDestinationPath.empty(),
                  mDestinationPath, "dstProperty");
        // Connecting a pair again changes nothing; the list not growing shows it.
        bool connected = false, added = false;
        if (fromProperty) {
            const int before = destinationEnd.GetSrcPropertyCount();
            connected = destinationEnd.ConnectSrcProperty(sourceEnd);
            added = destinationEnd.GetSrcPropertyCount() > before;
        } else {
            const int before = destinationEnd.GetSrcObjectCount();
            connected = destinationEnd.ConnectSrcObject(
                record.source, static_cast<EZorConnectionType>(record.type));
            added = destinationEnd.GetSrcObjectCount() > before;
        }
        if (!connected) Fault(mIn.Path(), "the connection cannot be made");
        if (!added) Fault(mIn.Path(), "the same connection is listed twice");
    }

    void ForgetUnknownClasses() {
        // The objects keep their class; the name is free again for a plug-in that brings the
        // class itself, and a later load names the class as unknown again.
        for (const kZorClassId& classId : mUnknownClasses)
            mManager.Internal_UnregisterZorClass(classId);
        mUnknownClasses.clear();
    }

    /// How far ahead objects are asked into the cache (see KnownEnd): enough records to cover
    /// a memory load while those before are connected.
    static constexpr std::size_t kFetchAhead = 8;
    /// Pages are given back in steps of this many bytes at least.
    static constexpr std::size_t kGiveBackStep = std::size_t(1) << 22;

    KZorSdkManager& mManager;
    const int mObjectsBefore;
    char* mGiveBack = nullptr;
    std::size_t mGivenBack = 0;  // offset before which the text is no longer read
    std::size_t mGivenBackLine = 1, mGivenBackColumn = 1;
    std::size_t mKeepFrom = std::numeric_limits<std::size_t>::max();

    long long mSceneId = 0;
    IdTable mIds;
    std::vector<KZorObject*> mRecords;  // per object record, in file order
    std::vector<std::size_t> mDocumentRecords;
    std::vector<Pending> mReferences;
    std::vector<Pending> mRootNodes;
    std::vector<kZorClassId> mUnknownClasses;
    std::vector<std::string> mUnknownClassNames;

    std::optional<JsonCursor::Place> mDeferredConnections;  // connections before the objects
    std::optional<JsonCursor::Place> mCheckFrom;  // where CheckText starts (text given back)

    // Reused from record to record, so reading allocates nothing per record in the usual case.
    std::array<NamedClass, 16> mClasses;  // the classes named last, mClassCount of them
    std::size_t mClassCount = 0, mNextClass = 0;
    ParentCache mParents;
    KZorProperty mRoot;   // of the object whose properties are being made
    bool mFresh = false;  // that object had no property when its list began
    std::string mName;
    std::string mParentPath;
    std::string mPropertyName;
    std::size_t mLastSource = IdTable::kNone, mLastDestination = IdTable::kNone;
    std::string mSourcePath;
    std::string mDestinationPath;
    std::vector<int> mIndices;
    std::vector<KZorLayerElementMaterial*> mElements;
};

}  // namespace

namespace detail {

SceneDocuments LoadText(KZorSdkManager& manager, std::string_view text,
                        const std::string& sourceName, GivenText giveBack) {
    SceneReader reader(manager, text, giveBack.bytes);
    const auto at = [&](std::size_t offset) {
        const auto [line, column] = reader.LineAndColumn(offset);
        return sourceName + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
    };
    try {
        try {
            return reader.Read();
        } catch (...) {
            reader.Undo();
            // A fault of the text itself, wherever it is, is reported before any other.
            reader.CheckText();
            throw;
        }
    } catch (const SyntaxFault& fault) {
        throw SceneFileError(at(fault.GetOffset()) + fault.what());
    } catch (const FormatFault& fault) {
        throw SceneFileError(sourceName + ": " +
                             (fault.GetJsonPath().empty() ? "/" : fault.GetJsonPath()) + ": " +
                             fault.what());
    } catch (const LibraryFileGiven&) {
        throw SceneFileError(sourceName + ": is an asset library file, not a scene file");
    } catch (const std::exception& e) {
        // Whatever else reading can raise (memory running out, a fault of the SDK) names the
        // file and the place reached.
        throw SceneFileError(at(reader.Offset()) + "cannot be read: " + e.what());
    }
}

}  // namespace detail

SceneDocuments SceneFile::LoadFromText(KZorSdkManager& manager, const std::string& text,
                                       const std::string& sourceName) {
    return detail::LoadText(manager, text, sourceName, detail::GivenText{});
}

}  // namespace velorin::platform::scenefile
