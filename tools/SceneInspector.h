#pragma once

// What `zorconvert inspect` shows: a summary of a scene (its documents, its objects by class,
// the legacy objects the upgrade would work on, the Orrin lights and settings the light
// conversion would work on), and the scene graph in Graphviz DOT.

#include <string>

#include "zorscene/SceneFile.h"

namespace zorconvert {

/// The summary as text. path names the file in the heading.
std::string SummarizeScene(const zorsdk_cm_infra::KZorSdkManager& manager,
                           const velorin::platform::scenefile::SceneDocuments& documents,
                           const std::string& path);

/// Every object of the manager as a DOT node (class and name), every connection as an edge from
/// source to destination (labelled with the properties at its ends), and references as dashed
/// edges. Nodes are numbered in the manager's creation order, so the same file gives the same
/// graph.
std::string WriteSceneGraphDot(const zorsdk_cm_infra::KZorSdkManager& manager,
                               const velorin::platform::scenefile::SceneDocuments& documents);

}  // namespace zorconvert
