#pragma once

#include "zorsdk/Export.h"
#include "zorsdk/KZorClassId.h"

namespace zorsdk_cm_infra {

class KZorObject;

/// A reference-counted object filter. Create gives a query with one reference owned by the
/// caller; Unref drops one and frees the query when the last goes.
class ZORSDK_API KZorQuery {
public:
    KZorQuery(const KZorQuery&) = delete;
    KZorQuery& operator=(const KZorQuery&) = delete;

    /// Adds a reference; Unref drops one and frees the query with the last.
    void Ref();
    void Unref();
    /// References held on the query.
    int GetRefCount() const { return mRefCount; }
    /// True when the object passes the filter; false for null.
    virtual bool IsValid(const KZorObject* object) const = 0;

    /// Number of queries alive in the process, for leak checks.
    static int GetLiveCount();

protected:
    KZorQuery();
    virtual ~KZorQuery();

private:
    int mRefCount = 1;
};

/// Matches objects that are of the class or of a class derived from it.
class ZORSDK_API KZorQueryClassId : public KZorQuery {
public:
    /// A new query with one reference, the caller's.
    static KZorQuery* Create(const kZorClassId& classId);
    bool IsValid(const KZorObject* object) const override;
    /// The class the query matches.
    const kZorClassId& GetClassId() const { return mClassId; }

private:
    explicit KZorQueryClassId(const kZorClassId& classId) : mClassId(classId) {}
    kZorClassId mClassId;
};

/// Combines two queries; holds a reference to each operand.
class ZORSDK_API KZorQueryOperator : public KZorQuery {
public:
    enum EType { eAND = 0, eOR = 1 };
    /// A null operand makes the operator match nothing.
    static KZorQuery* Create(KZorQuery* left, EType op, KZorQuery* right);
    bool IsValid(const KZorObject* object) const override;
    /// The operands (borrowed) and the operator.
    KZorQuery* GetLeft() const { return mLeft; }
    KZorQuery* GetRight() const { return mRight; }
    EType GetOperator() const { return mOp; }

private:
    KZorQueryOperator(KZorQuery* left, EType op, KZorQuery* right);
    ~KZorQueryOperator() override;
    KZorQuery* mLeft;
    KZorQuery* mRight;
    EType mOp;
};

/// A filter value for connection enumeration. It holds one reference to its query: the
/// constructor from a query adopts the caller's reference, copies add one, and the
/// destructor drops one. A default criteria matches every object.
class ZORSDK_API KZorCriteria {
public:
    KZorCriteria() = default;
    explicit KZorCriteria(KZorQuery* adoptedQuery) : mQuery(adoptedQuery) {}
    KZorCriteria(const KZorCriteria& other);
    KZorCriteria& operator=(const KZorCriteria& other);
    ~KZorCriteria();

    /// Matches objects of the class or of a class derived from it.
    static KZorCriteria ObjectType(const kZorClassId& classId);
    /// True when the object passes the query (any object without one); false for null.
    bool IsValid(const KZorObject* object) const;
    /// The query (borrowed), or null for a criteria that matches everything.
    KZorQuery* GetQuery() const { return mQuery; }

private:
    KZorQuery* mQuery = nullptr;
};

}  // namespace zorsdk_cm_infra
