#pragma once

// What the fuzz targets share: a check that stops the run with a message, so that libFuzzer
// (or the corpus replay) records the input as a finding, and the structural checks run after
// every step of a target.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace fuzzcheck {

/// Prints what broke and aborts: libFuzzer saves the input as a crash, the replay test fails.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Require(bool holds, const std::string& what) {
    if (!holds) Fail(what);
}

/// Every connection of the manager's objects that is not seen from both ends, one message
/// each: an end lists the other, but the other does not list it back.
inline std::vector<std::string> CheckConnectionsSeenFromBothEnds(
    const zorsdk_cm_infra::KZorSdkManager& manager) {
    using zorsdk_cm_infra::KZorObject;
    using zorsdk_cm_infra::KZorProperty;
    // An end that is an object is its root property; the property operations list only the
    // ends that are not roots, the object operations only the roots.
    const auto listsSource = [](const KZorProperty& destination, const KZorProperty& source) {
        if (source.IsRoot()) return destination.IsConnectedSrcObject(source.GetZorObject());
        for (int i = 0; i < destination.GetSrcPropertyCount(); ++i)
            if (destination.GetSrcProperty(i) == source) return true;
        return false;
    };
    const auto listsDestination = [](const KZorProperty& source, const KZorProperty& destination) {
        if (destination.IsRoot()) return source.IsConnectedDstObject(destination.GetZorObject());
        for (int i = 0; i < source.GetDstPropertyCount(); ++i)
            if (source.GetDstProperty(i) == destination) return true;
        return false;
    };
    const auto describe = [](const KZorProperty& property) {
        const KZorObject* object = property.GetZorObject();
        return std::string("\"") + (object ? object->GetName() : "?") + "\"" +
               (property.IsRoot() ? std::string() : "|" + property.GetHierarchicalName().Str());
    };

    std::vector<std::string> problems;
    const auto check = [&](const KZorProperty& end, const KZorProperty& other, bool otherIsSource) {
        if (!other.IsValid()) {
            problems.push_back(describe(end) + " lists an end that is no valid property");
            return;
        }
        const bool seen = otherIsSource ? listsDestination(other, end) : listsSource(other, end);
        if (!seen)
            problems.push_back(describe(end) + " lists " + describe(other) + " as its " +
                               (otherIsSource ? "source" : "destination") +
                               ", which does not list it back");
    };
    const auto checkProperty = [&](const KZorProperty& p) {
        for (int i = 0; i < p.GetSrcObjectCount(); ++i) {
            const KZorObject* source = p.GetSrcObject(i);
            if (!source)
                problems.push_back(describe(p) + " lists a null source object");
            else
                check(p, source->GetRootProperty(), true);
        }
        for (int i = 0; i < p.GetSrcPropertyCount(); ++i) check(p, p.GetSrcProperty(i), true);
        for (int i = 0; i < p.GetDstObjectCount(); ++i) {
            const KZorObject* destination = p.GetDstObject(i);
            if (!destination)
                problems.push_back(describe(p) + " lists a null destination object");
            else
                check(p, destination->GetRootProperty(), false);
        }
        for (int i = 0; i < p.GetDstPropertyCount(); ++i) check(p, p.GetDstProperty(i), false);
    };
    for (int i = 0; i < manager.GetObjectCount(); ++i) {
        const KZorObject* object = manager.GetObject(i);
        checkProperty(object->GetRootProperty());
        for (KZorProperty p = object->GetFirstProperty(); p.IsValid();
             p = object->GetNextProperty(p))
            checkProperty(p);
    }
    return problems;
}

inline void RequireNoProblems(const std::vector<std::string>& problems, const std::string& step) {
    if (problems.empty()) return;
    std::string text = step + ":";
    for (const std::string& problem : problems) text += "\n  " + problem;
    Fail(text);
}

}  // namespace fuzzcheck
