#include "PathIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zorsdk_cm_infra::detail::testing {
namespace {

std::string Folded(const std::string& text) {
    std::string folded = text;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// An index over a list of paths, as an object keeps one over its records.
struct IndexedPaths {
    std::vector<std::string> paths;
    std::vector<std::uint32_t> hashes;
    PathIndex index;

    void Add(const std::string& path, std::uint32_t hash) {
        paths.push_back(path);
        hashes.push_back(hash);
        index.Insert(hash, static_cast<std::uint32_t>(paths.size() - 1));
    }
    void Add(const std::string& path) { Add(path, PathHash::Of(path)); }

    std::uint32_t FindExact(const std::string& path) const {
        return index.Probe(PathHash::Of(path), [&](std::uint32_t at) { return paths[at] == path; });
    }
    std::uint32_t FindNoCase(const std::string& path) const {
        return index.Probe(PathHash::Of(path),
                           [&](std::uint32_t at) { return Folded(paths[at]) == Folded(path); });
    }
};

TEST(PathHashTest, ChildStateFollowsFromTheParentsAndSpellsTheJoinedPath) {
    struct Row {
        std::vector<const char*> names;  // from the root down
        const char* path;
    };
    const Row rows[] = {
        {{"Diffuse"}, "Diffuse"},
        {{"Diffuse", "Color"}, "Diffuse|Color"},
        {{"a", "b", "c"}, "a|b|c"},
        {{"Bump", "Map|Amount"}, "Bump|Map|Amount"},
    };
    for (const Row& row : rows) {
        std::uint32_t state = PathHash::kSeed;
        bool atRoot = true;
        for (const char* name : row.names) {
            state = PathHash::Child(state, atRoot, name);
            atRoot = false;
        }
        EXPECT_EQ(state, PathHash::Of(row.path)) << row.path;
    }
}

TEST(PathHashTest, IgnoresAsciiCaseOnly) {
    EXPECT_EQ(PathHash::Of("Diffuse|Color"), PathHash::Of("dIFFUSE|cOLOR"));
    EXPECT_NE(PathHash::Of("Diffuse|Color"), PathHash::Of("Diffuse|Colour"));
    EXPECT_NE(PathHash::Of("ab"), PathHash::Of("a|b"));
    // Bytes outside A-Z are not folded: "@" sits right before "A", "[" right after "Z".
    EXPECT_NE(PathHash::Of("@"), PathHash::Of("`"));
    EXPECT_NE(PathHash::Of("["), PathHash::Of("{"));
    EXPECT_NE(PathHash::Of("\xC3\x89"), PathHash::Of("\xC3\xA9"));  // É and é
}

// The hash is FNV-1a over the text with ASCII upper case taken as lower case: every byte value
// folds as that definition says, alone and after others.
TEST(PathHashTest, EveryByteFoldsAsFnvOverLowerCaseSays) {
    const auto reference = [](const std::string& text) {
        std::uint32_t state = 2166136261u;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            state ^= byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
            state *= 16777619u;
        }
        return state;
    };
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(PathHash::Of(one), reference(one)) << "byte " << byte;
        all += one;
    }
    EXPECT_EQ(PathHash::Of(all), reference(all));
    EXPECT_EQ(PathHash::Of("Orrin|Exposure"), reference("orrin|exposure"));
}

TEST(PathIndexTest, AnEmptyIndexFindsNothing) {
    const PathIndex index;
    int visits = 0;
    EXPECT_EQ(index.Probe(PathHash::Of("a"), [&](std::uint32_t) { return ++visits, true; }),
              PathIndex::kNone);
    EXPECT_EQ(visits, 0);
    EXPECT_EQ(index.Count(), 0u);
}

TEST(PathIndexTest, FindsExactlyAndRegardlessOfCase) {
    IndexedPaths indexed;
    for (const char* path : {"Diffuse", "Diffuse|Color", "diffuse|color|r", "Bump", "bump"})
        indexed.Add(path);
    EXPECT_EQ(indexed.FindExact("Diffuse|Color"), 1u);
    EXPECT_EQ(indexed.FindExact("diffuse|color"), PathIndex::kNone);
    EXPECT_EQ(indexed.FindNoCase("DIFFUSE|COLOR"), 1u);
    // "Bump" and "bump" share a hash: each exact look-up finds its own record.
    EXPECT_EQ(indexed.FindExact("Bump"), 3u);
    EXPECT_EQ(indexed.FindExact("bump"), 4u);
    EXPECT_EQ(indexed.FindExact("Specular"), PathIndex::kNone);
    EXPECT_EQ(indexed.FindNoCase("Diffuse|Color|R"), 2u);
}

TEST(PathIndexTest, EveryEntryIsFoundAcrossEachGrowth) {
    IndexedPaths indexed;
    std::size_t slots = 0;
    int growths = 0;
    for (int i = 0; i < 3000; ++i) {
        indexed.Add("Group" + std::to_string(i % 7) + "|Param" + std::to_string(i));
        ASSERT_LE(indexed.index.Count() * 4, indexed.index.SlotCount() * 3) << i;
        const std::size_t now = indexed.index.SlotCount();
        ASSERT_EQ(now & (now - 1), 0u) << "slot count " << now << " is not a power of two";
        if (now == slots) continue;
        slots = now;
        ++growths;
        // Right after a rehash, every entry placed before it is still found.
        for (std::size_t at = 0; at < indexed.paths.size(); ++at)
            ASSERT_EQ(indexed.FindExact(indexed.paths[at]), at) << indexed.paths[at];
    }
    EXPECT_GE(growths, 7);  // 32 slots up to 4096
    EXPECT_EQ(indexed.index.Count(), 3000u);
    EXPECT_EQ(indexed.FindNoCase("GROUP4|PARAM1999"), 1999u);
}

TEST(PathIndexTest, ReserveMakesRoomSoThatInsertingRehashesNothing) {
    PathIndex index;
    index.Reserve(1000);
    const std::size_t slots = index.SlotCount();
    EXPECT_GE(slots * 3, 1000u * 4);
    for (std::uint32_t i = 0; i < 1000; ++i) index.Insert(PathHash::Of(std::to_string(i)), i);
    EXPECT_EQ(index.SlotCount(), slots);
    index.Reserve(10);  // never shrinks
    EXPECT_EQ(index.SlotCount(), slots);
}

// Whether an index is laid out as filling it in position order would lay it out: what lets a
// copy of an object's tree take its source's index instead of filling one.
TEST(PathIndexTest, InsertionOrderLastsUntilGrowingMovesEntries) {
    const auto probeOrder = [](const PathIndex& index, std::uint32_t hash) {
        std::vector<std::uint32_t> visited;
        index.Probe(hash, [&](std::uint32_t at) { return visited.push_back(at), false; });
        return visited;
    };
    struct Row {
        const char* name;
        std::size_t reserved;  // made room for before the first entry (0: none)
        std::uint32_t entries;
        bool inOrder;
    };
    const Row rows[] = {{"empty", 0, 0, true},
                        {"a few", 0, 5, true},
                        {"up to full", 0, 24, true},
                        {"grown once", 0, 25, false},
                        {"reserved, then filled", 100, 70, true},
                        {"reserved too little", 30, 50, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PathIndex index;
        if (row.reserved > 0) index.Reserve(row.reserved);
        // Every fifth entry shares one hash: the order they are visited in is the layout's.
        for (std::uint32_t i = 0; i < row.entries; ++i)
            index.Insert(i % 5 == 0 ? 0x5151u : PathHash::Of(std::to_string(i)), i);
        EXPECT_EQ(index.InInsertionOrder(), row.inOrder);
        if (!row.inOrder || row.entries == 0) continue;
        // Filled at once with room for all, as an object's first index is, the same layout.
        PathIndex filled;
        filled.Reserve(row.reserved > 0 ? row.reserved : row.entries);
        for (std::uint32_t i = 0; i < row.entries; ++i)
            filled.Insert(i % 5 == 0 ? 0x5151u : PathHash::Of(std::to_string(i)), i);
        ASSERT_EQ(filled.SlotCount(), index.SlotCount());
        EXPECT_EQ(probeOrder(filled, 0x5151u), probeOrder(index, 0x5151u));
        const PathIndex copy = index;
        EXPECT_TRUE(copy.InInsertionOrder());
        EXPECT_EQ(probeOrder(copy, 0x5151u), probeOrder(index, 0x5151u));
    }
    for (const std::size_t count : {0, 1, 24, 25, 48, 49, 1000}) {
        PathIndex reserved;
        reserved.Reserve(count);
        EXPECT_EQ(PathIndex::SlotCountFor(count), reserved.SlotCount()) << count;
    }
}

TEST(PathIndexTest, EntriesOfOneHashAreEachVisitedOnceAndOthersNotAtAll) {
    // Forced hashes: 0xAAAA five times, and other hashes that probe through the same run.
    IndexedPaths indexed;
    for (int i = 0; i < 40; ++i) {
        const bool shared = i % 8 == 0;
        indexed.Add("p" + std::to_string(i), shared ? 0xAAAAu : 0xAAAAu + 64u * i);
    }
    std::vector<std::uint32_t> visited;
    EXPECT_EQ(indexed.index.Probe(0xAAAAu,
                                  [&](std::uint32_t at) {
                                      visited.push_back(at);
                                      return false;
                                  }),
              PathIndex::kNone);
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, (std::vector<std::uint32_t>{0, 8, 16, 24, 32}));
    // The visit picks among them; the probe stops at the one it accepts.
    EXPECT_EQ(indexed.index.Probe(0xAAAAu, [&](std::uint32_t at) { return at == 24; }), 24u);
    EXPECT_EQ(indexed.index.Probe(0xAAAAu + 64u * 3, [](std::uint32_t) { return true; }), 3u);
}

}  // namespace
}  // namespace zorsdk_cm_infra::detail::testing
