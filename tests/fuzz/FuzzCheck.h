#pragma once

// What the fuzz targets share: a check that stops the run with a message, so that libFuzzer
// (or the corpus replay) records the input as a finding, and the invariant check run after
// every step of a target.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "zorinvariants/InvariantChecker.h"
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

/// Fails with every broken invariant of the manager's objects (see InvariantChecker.h).
inline void RequireInvariants(zorsdk_cm_infra::KZorSdkManager& manager, const std::string& step) {
    const std::vector<std::string> problems =
        velorin::platform::invariants::CheckInvariants(manager);
    if (problems.empty()) return;
    std::string text = step + ":";
    for (const std::string& problem : problems) text += "\n  " + problem;
    Fail(text);
}

}  // namespace fuzzcheck
