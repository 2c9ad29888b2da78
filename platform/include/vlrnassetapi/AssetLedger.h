#pragma once

// The bookkeeping an asset library keeps of what it has handed out (AssetLibrary::GetLedger):
// a test or an invariant check takes one before an operation and compares after it.

#include <ostream>

namespace velorin::platform::assets {

/// What a library has handed out and not had back. Counts only grow and shrink through the
/// asset API, so a test can take one before an operation and compare after it.
struct AssetLedger {
    int liveInstances = 0;              // instances made from this library and not yet destroyed
    int instanceReferences = 0;         // references held on those instances, by anybody
    int definitionReferences = 0;       // references handed out on definitions, not yet released
    int openCollections = 0;            // collections not yet given back
    int openIterators = 0;              // property iterators not yet given back
    int overReleases = 0;               // Release calls on an object without references (ignored)
    int invalidCollectionReleases = 0;  // collections given back twice or not of this library
    int invalidIteratorReleases = 0;    // iterators given back twice or to another instance

    /// True when nothing is outstanding and no misuse was caught.
    bool IsBalanced() const { return *this == AssetLedger(); }

    /// What changed from before to after, count by count.
    friend AssetLedger operator-(const AssetLedger& after, const AssetLedger& before) {
        AssetLedger change;
        for (int AssetLedger::*count : kCounts) change.*count = after.*count - before.*count;
        return change;
    }
    /// Equal when every count is; printed as "{liveInstances 0, instanceReferences 0, ...}".
    friend bool operator==(const AssetLedger& a, const AssetLedger& b) {
        for (int AssetLedger::*count : kCounts)
            if (a.*count != b.*count) return false;
        return true;
    }
    friend bool operator!=(const AssetLedger& a, const AssetLedger& b) { return !(a == b); }
    friend std::ostream& operator<<(std::ostream& out, const AssetLedger& ledger) {
        return out << "{liveInstances " << ledger.liveInstances << ", instanceReferences "
                   << ledger.instanceReferences << ", definitionReferences "
                   << ledger.definitionReferences << ", openCollections " << ledger.openCollections
                   << ", openIterators " << ledger.openIterators << ", overReleases "
                   << ledger.overReleases << ", invalidCollectionReleases "
                   << ledger.invalidCollectionReleases << ", invalidIteratorReleases "
                   << ledger.invalidIteratorReleases << "}";
    }

private:
    static constexpr int AssetLedger::*kCounts[] = {
        &AssetLedger::liveInstances,
        &AssetLedger::instanceReferences,
        &AssetLedger::definitionReferences,
        &AssetLedger::openCollections,
        &AssetLedger::openIterators,
        &AssetLedger::overReleases,
        &AssetLedger::invalidCollectionReleases,
        &AssetLedger::invalidIteratorReleases,
    };
};

}  // namespace velorin::platform::assets
