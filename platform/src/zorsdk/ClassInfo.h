#pragma once

// The records of the class registry.

#include <vector>

#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra {

/// One class of the registry. Built-in infos are constant-initialised globals, so the static
/// ClassId members that point at them are usable before main; custom infos are allocated on
/// registration and kept for the life of the process, so a class id never dangles.
struct KZorClassInfo {
    const char* name;
    KZorClassInfo* parent;
    kZorObjectCreateProc createProc;
    const char* fileType;
    const char* fileSubType;
    bool builtIn;
    KZorSdkManager* owner;  // the manager a custom class was registered with
    bool registered;        // a custom class still registered with its owner
};

namespace detail {

/// The built-in classes, parents before children.
const std::vector<KZorClassInfo*>& BuiltInClasses();
/// A new custom class info; it stays allocated until the process ends.
KZorClassInfo* NewCustomClassInfo(const char* name, KZorClassInfo* parent,
                                  kZorObjectCreateProc createProc, const char* fileType,
                                  const char* fileSubType, KZorSdkManager* owner);

}  // namespace detail

}  // namespace zorsdk_cm_infra
