/*
 * Implements the document classes on top of object connections: a document's members, its info and
 * a scene's nodes are source objects connected to it. Getters read those connections or the
 * object's data, and setters change the connections, so most of the state lives in the connection
 * lists rather than in fields here.
 */
#include <unordered_set>

#include "SdkInternal.h"

namespace zorsdk_cm_infra {

// ---------------------------------------------------------------------------------------------
// KZorDocument

KZorDocument::KZorDocument(KZorSdkManager& manager, const char* name) : ParentClass(manager, name) {
    detail::ListDocument(*GetData());
}

int KZorDocument::GetReferencedDocuments(std::vector<KZorDocument*>& documents) const {
    documents.clear();
    std::unordered_set<const KZorDocument*> seen;
    const int members = GetSrcObjectCount();
    for (int i = 0; i < members; ++i) {
        const KZorObject* member = GetSrcObject(i);
        const KZorObject* referred = member ? member->GetReferenceTo() : nullptr;
        KZorDocument* holder = referred ? referred->GetDocument() : nullptr;
        if (holder == nullptr || holder == this) continue;
        // Lists each holder once, in the order its first reference is met: members referring into
        // B, C and B again give B, C.
        if (seen.insert(holder).second) documents.push_back(holder);
    }
    return static_cast<int>(documents.size());
}

KZorDocumentInfo* KZorDocument::GetDocumentInfo() const {
    // The class filter is what makes the cast valid.
    return static_cast<KZorDocumentInfo*>(GetSrcObject(KZorDocumentInfo::ClassId, 0));
}

void KZorDocument::SetDocumentInfo(KZorDocumentInfo* info) {
    KZorDocumentInfo* previous = GetDocumentInfo();
    if (previous == info) return;
    // Asks again after each removal, so every connected info goes, not just the first. A null info
    // therefore just clears them.
    while (previous != nullptr) {
        DisconnectSrcObject(previous);
        previous = GetDocumentInfo();
    }
    if (info) ConnectSrcObject(info);
}

ZORSDK_OBJECT_IMPLEMENT(KZorDocument)

// ---------------------------------------------------------------------------------------------
// KZorScene

KZorScene::KZorScene(KZorSdkManager& manager, const char* name) : ParentClass(manager, name) {}

void KZorScene::Construct(const KZorObject* source) {
    ParentClass::Construct(source);
    // Only a scene made from scratch gets a root node here; one copied from a source does not.
    if (source == nullptr && GetData()->SceneRootNode() == nullptr) {
        detail::SetSceneRootNode(*GetData(), KZorNode::Create(this, "RootNode"));
    }
}

KZorNode* KZorScene::GetRootNode() const {
    return static_cast<KZorNode*>(GetData()->SceneRootNode());
}

void KZorScene::SetRootNode(KZorNode* node) {
    // Connects the node if needed, then records it as root. This method disconnects nothing, so a
    // former root remains a member.
    if (node && !IsConnectedSrcObject(node)) ConnectSrcObject(node);
    detail::SetSceneRootNode(*GetData(), node);
}

ZORSDK_OBJECT_IMPLEMENT(KZorScene)

// ---------------------------------------------------------------------------------------------
// KZorLibrary, KZorDocumentInfo

KZorLibrary::KZorLibrary(KZorSdkManager& manager, const char* name) : ParentClass(manager, name) {}

ZORSDK_OBJECT_IMPLEMENT(KZorLibrary)

KZorDocumentInfo::KZorDocumentInfo(KZorSdkManager& manager, const char* name)
    : ParentClass(manager, name) {
    // Made in the constructor under the name GetUrlProperty searches for; the two must match.
    KZorProperty::Create(this, "Url", DTXRefUri);
}

KZorProperty KZorDocumentInfo::GetUrlProperty() const {
    return FindProperty("Url");
}

ZORSDK_OBJECT_IMPLEMENT(KZorDocumentInfo)

}  // namespace zorsdk_cm_infra
