/*
 * Filters objects through reference-counted query nodes: a class test is a leaf, and an operator
 * node joins two other queries. A criteria object holds one such query, or none, and passes each
 * check down to it. Copies of a criteria share the same query and only raise its count.
 */
#include "zorsdk/KZorObject.h"
#include "zorsdk/KZorQuery.h"

namespace zorsdk_cm_infra {

namespace {
// Counts queries of every kind, since the base constructor and destructor adjust it.
int gLiveQueries = 0;
}

KZorQuery::KZorQuery() {
    ++gLiveQueries;
}
KZorQuery::~KZorQuery() {
    --gLiveQueries;
}

void KZorQuery::Ref() {
    ++mRefCount;
}

void KZorQuery::Unref() {
    // Nothing may touch the query after this call unless the caller holds another reference.
    if (--mRefCount <= 0) delete this;
}

int KZorQuery::GetLiveCount() {
    return gLiveQueries;
}

KZorQuery* KZorQueryClassId::Create(const kZorClassId& classId) {
    return new KZorQueryClassId(classId);
}

bool KZorQueryClassId::IsValid(const KZorObject* object) const {
    return object && object->Is(mClassId);
}

KZorQueryOperator::KZorQueryOperator(KZorQuery* left, EType op, KZorQuery* right)
    : mLeft(left), mRight(right), mOp(op) {
    // The node takes its own references, so the caller's references to the operands stay the
    // caller's to release.
    if (mLeft) mLeft->Ref();
    if (mRight) mRight->Ref();
}

KZorQueryOperator::~KZorQueryOperator() {
    if (mLeft) mLeft->Unref();
    if (mRight) mRight->Unref();
}

KZorQuery* KZorQueryOperator::Create(KZorQuery* left, EType op, KZorQuery* right) {
    return new KZorQueryOperator(left, op, right);
}

bool KZorQueryOperator::IsValid(const KZorObject* object) const {
    // A missing operand fails the whole test, even for eOR with a matching other side.
    if (!object || !mLeft || !mRight) return false;
    if (mOp == eOR) return mLeft->IsValid(object) || mRight->IsValid(object);
    // Every operator other than eOR is evaluated as AND.
    return mLeft->IsValid(object) && mRight->IsValid(object);
}

KZorCriteria::KZorCriteria(const KZorCriteria& other) : mQuery(other.mQuery) {
    if (mQuery) mQuery->Ref();
}

// Taking the new reference before giving back the old one makes self-assignment safe.
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): safe as said above
KZorCriteria& KZorCriteria::operator=(const KZorCriteria& other) {
    if (other.mQuery) other.mQuery->Ref();
    if (mQuery) mQuery->Unref();
    mQuery = other.mQuery;
    return *this;
}

KZorCriteria::~KZorCriteria() {
    if (mQuery) mQuery->Unref();
}

KZorCriteria KZorCriteria::ObjectType(const kZorClassId& classId) {
    return KZorCriteria(KZorQueryClassId::Create(classId));
}

bool KZorCriteria::IsValid(const KZorObject* object) const {
    if (!object) return false;
    // Without a query every non-null object passes.
    return mQuery ? mQuery->IsValid(object) : true;
}

}  // namespace zorsdk_cm_infra
