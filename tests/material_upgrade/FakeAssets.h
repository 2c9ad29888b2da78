/*
 * Implements the asset interfaces with small objects held in memory. A test fills a
 * FakeAssetInstance with properties that own their values; code that reads the instance reaches
 * them through an iterator it has to give back, and a counter shows whether it did.
 * CountingInstance works differently: it forwards to another instance and adds up the calls. The
 * setters of the fake values and properties are empty, so their contents stay as constructed.
 */
#pragma once

// Hand-made asset instances for what a library file cannot express: property type codes
// outside the known ones, missing values and values of the wrong interface, and an instance
// that counts how often it is asked.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vlrnassetapi/AssetInterfaces.h"

namespace vlrnasset_converters::testing {

namespace assets = velorin::platform::assets;

class FakeScalarValue : public assets::IScalarValue {
public:
    // An empty list is allowed and gives a value with a count of 0.
    explicit FakeScalarValue(std::vector<double> values, int unit = 0)
        : mValues(std::move(values)), mUnit(unit) {}
    int GetCount() const override { return static_cast<int>(mValues.size()); }
    int GetUnit() const override { return mUnit; }
    // An index outside the list gives 0.0 instead of failing: for {1.5, 2.5}, both -1 and 2 return
    // 0.0. The sign is tested before the cast to an unsigned type.
    double GetScalar(int index) const override {
        return index >= 0 && index < GetCount() ? mValues[static_cast<std::size_t>(index)] : 0.0;
    }
    void SetScalar(double, int) override {}

private:
    std::vector<double> mValues;
    int mUnit;
};

class FakeIntegerValue : public assets::IIntegerValue {
public:
    explicit FakeIntegerValue(int value) : mValue(value) {}
    int GetCount() const override { return 1; }
    int GetInteger(int index) const override { return index == 0 ? mValue : 0; }
    void SetInteger(int, int) override {}

private:
    int mValue;
};

class FakeProperty : public assets::IProperty {
public:
    // Type code and value are stored without being checked against each other. That is what lets a
    // test pair a type with a value of another interface, or pass a null value.
    FakeProperty(std::string name, int type, std::unique_ptr<assets::IValue> value,
                 unsigned int flags = 0)
        : mName(std::move(name)), mType(type), mValue(std::move(value)), mFlags(flags) {}
    void GetName(assets::UTF8String& name) const override { name = assets::UTF8String(mName); }
    int GetType() const override { return mType; }
    unsigned int GetFlags() const override { return mFlags; }
    // May be null. The property keeps ownership, so the pointer is valid only while the property
    // lives.
    assets::IValue* GetValue() const override { return mValue.get(); }
    assets::IValue* GetMutableValue() override { return mValue.get(); }
    // Reports connections as enabled although the instance count is 0, so a reader finds nothing
    // to follow.
    bool IsConnectionEnabled() const override { return true; }
    void SetConnectionEnabled(bool) override {}
    int GetConnectedInstanceCount() const override { return 0; }
    void SetConnectedInstance(assets::IAssetInstance*) override {}
    assets::IAssetInstance* GetConnectedInstance(int) const override { return nullptr; }
    void GetTextAttribute(assets::UTF8String& text, const assets::UTF8String&) const override {
        text = assets::UTF8String();
    }

private:
    std::string mName;
    int mType;
    std::unique_ptr<assets::IValue> mValue;
    unsigned int mFlags;
};

/// An instance with a fixed list of properties, no schema and no definition. Counts the
/// iterators it hands out and gets back.
class FakeAssetInstance : public assets::IAssetInstance {
public:
    FakeAssetInstance() = default;
    ~FakeAssetInstance() override = default;

    // Takes ownership; the iterator later visits the properties in the order they were added.
    void AddProperty(std::unique_ptr<FakeProperty> property) {
        mProperties.push_back(std::move(property));
    }

    // The filter argument is ignored, so the iterator covers the full list. It is allocated here
    // and must come back through ReleasePropertyIterator, which deletes it.
    assets::IPropertyIterator* CreatePropertyIterator(int) override {
        ++openIterators;
        return new Iterator(mProperties);
    }
    void ReleasePropertyIterator(assets::IPropertyIterator* iterator) override {
        --openIterators;
        delete iterator;
    }
    // Lookup by name finds nothing, even for a property that was added; the iterator is the one
    // way to reach them.
    assets::IProperty* GetMutableProperty(const assets::UTF8String&) override { return nullptr; }
    const assets::IProperty* GetProperty(const assets::UTF8String&) const override {
        return nullptr;
    }
    // Does not end the object's life, since no references are counted. The test that creates the
    // instance owns it.
    void Release() override {}
    assets::IAssetDefinition* GetDefinition() const override { return nullptr; }
    void AddRef() override {}
    assets::IAssetInstance* Clone() const override { return nullptr; }
    assets::IAssetInstance* TranslateToGeneric() override { return nullptr; }
    const assets::IAssetSchema* GetSchema() const override { return nullptr; }

    // Back at 0 once each iterator has been returned; a positive value means some are still out.
    int openIterators = 0;

private:
    // Refers to the instance's own list instead of copying it, so it must not outlive the
    // instance.
    class Iterator : public assets::IPropertyIterator {
    public:
        explicit Iterator(const std::vector<std::unique_ptr<FakeProperty>>& properties)
            : mProperties(properties) {}
        assets::IProperty* GetCurrent() override {
            return IsValid() ? mProperties[mIndex].get() : nullptr;
        }
        // May run past the end: the index just grows, IsValid stays false and GetCurrent returns
        // null.
        void Next() override { ++mIndex; }
        bool IsValid() const override { return mIndex < mProperties.size(); }

    private:
        const std::vector<std::unique_ptr<FakeProperty>>& mProperties;
        std::size_t mIndex = 0;
    };

    std::vector<std::unique_ptr<FakeProperty>> mProperties;
};

/// Wraps an instance of a library and counts every question asked of it.
class CountingInstance : public assets::IAssetInstance {
public:
    // Keeps a reference, so the inner instance must outlive the wrapper.
    explicit CountingInstance(assets::IAssetInstance& inner) : mInner(inner) {}
    ~CountingInstance() override = default;

    assets::IPropertyIterator* CreatePropertyIterator(int flags) override {
        ++questions;
        return mInner.CreatePropertyIterator(flags);
    }
    // Goes back to the inner instance, which made the iterator, and is not counted. A full walk
    // over the properties thus adds 1, however many there are.
    void ReleasePropertyIterator(assets::IPropertyIterator* iterator) override {
        mInner.ReleasePropertyIterator(iterator);
    }
    assets::IProperty* GetMutableProperty(const assets::UTF8String& name) override {
        ++questions;
        return mInner.GetMutableProperty(name);
    }
    const assets::IProperty* GetProperty(const assets::UTF8String& name) const override {
        ++questions;
        return mInner.GetProperty(name);
    }
    void Release() override { mInner.Release(); }
    assets::IAssetDefinition* GetDefinition() const override {
        ++questions;
        return mInner.GetDefinition();
    }
    void AddRef() override { mInner.AddRef(); }
    // The result comes straight from the inner instance and is not wrapped, so calls on the clone
    // no longer count.
    assets::IAssetInstance* Clone() const override {
        ++questions;
        return mInner.Clone();
    }
    assets::IAssetInstance* TranslateToGeneric() override {
        ++questions;
        return mInner.TranslateToGeneric();
    }
    const assets::IAssetSchema* GetSchema() const override {
        ++questions;
        return mInner.GetSchema();
    }

    // Mutable because the const getters count as well.
    mutable int questions = 0;

private:
    assets::IAssetInstance& mInner;
};

}  // namespace vlrnasset_converters::testing
