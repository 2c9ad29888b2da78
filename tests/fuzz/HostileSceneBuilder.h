#pragma once

// Turns fuzz bytes into a scene built through the scene SDK the way legacy libraries, Orrin
// and careless hosts leave them: legacy library documents ("VLRNLibrary" and others) with
// objects that scene objects refer to, properties that are missing or of the wrong type,
// nodes with many materials and odd material layers, Orrin lights, portals, daylight systems
// and exposure controls with odd values, and connections that form cycles. Every name is
// ASCII without "|", so whatever the builder makes the scene file format can hold.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace fuzzscene {

/// Reads the fuzz input front to back. Past the end every read gives 0, so any input is a
/// complete build.
class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    bool IsEmpty() const { return mOffset >= mSize; }
    std::uint8_t TakeByte() { return mOffset < mSize ? mData[mOffset++] : 0; }
    bool TakeBool() { return (TakeByte() & 1) != 0; }
    /// A number in [0, count); 0 when count is not positive.
    int TakeIndex(int count) { return count > 0 ? TakeByte() % count : 0; }
    template <class T, std::size_t N>
    const T& Pick(const T (&table)[N]) {
        return table[TakeIndex(static_cast<int>(N))];
    }
    template <class T>
    T* Pick(const std::vector<T*>& items) {
        return items.empty() ? nullptr : items[TakeIndex(static_cast<int>(items.size()))];
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mOffset = 0;
};

/// A built scene and what the fuzz target does with it.
struct HostileScene {
    zorsdk_cm_infra::KZorScene* scene = nullptr;
    /// The legacy library documents, for saving them with the scene.
    std::vector<zorsdk_cm_infra::KZorDocument*> libraryDocuments;
    /// Given to the exposure conversion; null as often as not.
    zorsdk_cm_infra::KZorImageProcess* imageProcess = nullptr;
};

/// Builds the scene in manager from the bytes, reading at most maxSteps building steps.
HostileScene BuildHostileScene(zorsdk_cm_infra::KZorSdkManager& manager, FuzzBytes& bytes,
                               int maxSteps);

/// A value read from the bytes among the odd ones (zero, signs, extremes, infinities, NaN, the
/// Orrin class ids and their neighbours), for the asset values of the translations as well.
double TakeOddDouble(FuzzBytes& bytes);
int TakeOddInteger(FuzzBytes& bytes);

}  // namespace fuzzscene
