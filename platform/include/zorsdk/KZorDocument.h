#pragma once

#include <vector>

#include "zorsdk/Export.h"
#include "zorsdk/KZorObject.h"

namespace zorsdk_cm_infra {

class KZorDocumentInfo;
class KZorNode;

/// A document: the objects connected to it as source objects are its members.
class ZORSDK_API KZorDocument : public KZorObject {
    ZORSDK_OBJECT_DECLARE(KZorDocument, KZorObject)

public:
    /// Fills documents with the other documents that hold objects referred to (GetReferenceTo)
    /// by this document's members, each once, in the order of the members. Returns the count.
    int GetReferencedDocuments(std::vector<KZorDocument*>& documents) const;
    /// The document information (a source object of class KZorDocumentInfo), or null.
    KZorDocumentInfo* GetDocumentInfo() const;
    /// Replaces the document information; null removes it (the old one stays alive).
    void SetDocumentInfo(KZorDocumentInfo* info);
};

/// A scene: a document with a root node. A scene created through the manager gets a root node
/// named "RootNode" as a member.
class ZORSDK_API KZorScene : public KZorDocument {
    ZORSDK_OBJECT_DECLARE(KZorScene, KZorDocument)

public:
    /// Gives a new scene (one not copied from a source) its root node.
    void Construct(const KZorObject* source) override;
    /// The root node, or null when it was destroyed.
    KZorNode* GetRootNode() const;
    /// Makes node the root node, connecting it to the scene as a member when it is not one yet.
    /// Null leaves the scene without a root node.
    void SetRootNode(KZorNode* node);
};

/// A library document, such as the legacy material library or an asset library.
class ZORSDK_API KZorLibrary : public KZorDocument {
    ZORSDK_OBJECT_DECLARE(KZorLibrary, KZorDocument)
};

/// Information about a document, with the URL of its source file in the property "Url".
class ZORSDK_API KZorDocumentInfo : public KZorObject {
    ZORSDK_OBJECT_DECLARE(KZorDocumentInfo, KZorObject)

public:
    /// The "Url" property (DTXRefUri).
    KZorProperty GetUrlProperty() const;
};

}  // namespace zorsdk_cm_infra
