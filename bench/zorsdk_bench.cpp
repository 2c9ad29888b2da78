// Many source objects on one object: enumeration by index with a class filter or criteria, and
// removal one by one (disconnect or destroy; front first, back first, from a snapshot, or front
// first through a class filter). Each case must take time linear in the number of objects; the
// complexity fit and the per-size times are recorded in bench/README.md.
//
// The removal cases run twice: warm (right after the untimed set-up, so 10,000 objects are still
// in the CPU caches while 1,000,000 are not) and cold (the caches are swept before the timed
// part), which compares sizes under the same memory conditions.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "zorsdk/zorsdk.h"

namespace {

using namespace zorsdk_cm_infra;

// A hub with count sources, alternately nodes and textures, so that filters select half.
struct Hub {
    explicit Hub(int count) : manager(std::make_unique<KZorSdkManager>()) {
        hub = KZorObject::Create(manager.get(), "hub");
        sources.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            KZorObject* source =
                i % 2 ? static_cast<KZorObject*>(KZorTexture::Create(manager.get(), "t"))
                      : static_cast<KZorObject*>(KZorNode::Create(manager.get(), "n"));
            hub->ConnectSrcObject(source);
            sources.push_back(source);
        }
    }
    std::unique_ptr<KZorSdkManager> manager;
    KZorObject* hub = nullptr;
    std::vector<KZorObject*> sources;
};

void EnumerateByClassId(benchmark::State& state) {
    Hub scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < scene.hub->GetSrcObjectCount(KZorNode::ClassId); ++i)
            benchmark::DoNotOptimize(scene.hub->GetSrcObject(KZorNode::ClassId, i));
    }
    state.SetComplexityN(state.range(0));
}

void EnumerateByCriteria(benchmark::State& state) {
    Hub scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Criteria made afresh, as callers do.
        KZorQuery* nodes = KZorQueryClassId::Create(KZorNode::ClassId);
        KZorQuery* lights = KZorQueryClassId::Create(KZorLight::ClassId);
        KZorCriteria criteria(KZorQueryOperator::Create(nodes, KZorQueryOperator::eOR, lights));
        nodes->Unref();
        lights->Unref();
        for (int i = 0; i < scene.hub->GetSrcObjectCount(criteria); ++i)
            benchmark::DoNotOptimize(scene.hub->GetSrcObject(criteria, i));
    }
    state.SetComplexityN(state.range(0));
}

// Writes a buffer twice the size of the last-level cache, so that the timed part starts cold.
void EvictCaches() {
    static std::vector<unsigned char> sweep(64u << 20);
    for (std::size_t i = 0; i < sweep.size(); i += 64)
        sweep[i] = static_cast<unsigned char>(sweep[i] + 1);
    benchmark::ClobberMemory();
}

enum class Order { kFront, kBack, kSnapshot, kFrontFiltered };

// Removes every source of a fresh hub per iteration; only the removals are timed.
template <bool kDestroy, Order kOrder>
void Remove(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Hub>(count);
        const std::vector<KZorObject*> snapshot = scene->sources;
        KZorObject* hub = scene->hub;
        if (state.range(1) != 0) EvictCaches();
        state.ResumeTiming();
        auto removeOne = [&](KZorObject* source) {
            if (kDestroy)
                source->Destroy(false, false);
            else
                hub->DisconnectSrcObject(source);
        };
        switch (kOrder) {
            case Order::kFront:
                while (hub->GetSrcObjectCount() > 0) removeOne(hub->GetSrcObject(0));
                break;
            case Order::kBack:
                while (hub->GetSrcObjectCount() > 0)
                    removeOne(hub->GetSrcObject(hub->GetSrcObjectCount() - 1));
                break;
            case Order::kSnapshot:
                for (KZorObject* source : snapshot) removeOne(source);
                break;
            case Order::kFrontFiltered:
                while (hub->GetSrcObjectCount(KZorNode::ClassId) > 0)
                    removeOne(hub->GetSrcObject(KZorNode::ClassId, 0));
                break;
        }
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)
        ->Arg(100000)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
}

void SizesWarmAndCold(benchmark::internal::Benchmark* b) {
    b->ArgNames({"objects", "cold"});
    for (int cold = 0; cold < 2; ++cold)
        for (int count : {10000, 100000, 1000000}) b->Args({count, cold});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(EnumerateByClassId)->Apply(Sizes);
BENCHMARK(EnumerateByCriteria)->Apply(Sizes);
BENCHMARK_TEMPLATE(Remove, false, Order::kFront)
    ->Name("DisconnectFrontFirst")
    ->Apply(SizesWarmAndCold);
BENCHMARK_TEMPLATE(Remove, false, Order::kBack)
    ->Name("DisconnectBackFirst")
    ->Apply(SizesWarmAndCold);
BENCHMARK_TEMPLATE(Remove, false, Order::kSnapshot)
    ->Name("DisconnectSnapshot")
    ->Apply(SizesWarmAndCold);
BENCHMARK_TEMPLATE(Remove, false, Order::kFrontFiltered)
    ->Name("DisconnectFilteredFrontFirst")
    ->Apply(SizesWarmAndCold);
BENCHMARK_TEMPLATE(Remove, true, Order::kFront)->Name("DestroyFrontFirst")->Apply(SizesWarmAndCold);
BENCHMARK_TEMPLATE(Remove, true, Order::kBack)->Name("DestroyBackFirst")->Apply(SizesWarmAndCold);
BENCHMARK_TEMPLATE(Remove, true, Order::kSnapshot)
    ->Name("DestroySnapshot")
    ->Apply(SizesWarmAndCold);
BENCHMARK_TEMPLATE(Remove, true, Order::kFrontFiltered)
    ->Name("DestroyFilteredFrontFirst")
    ->Apply(SizesWarmAndCold);

// ---------------------------------------------------------------------------------------------
// Memory and property creation, shaped like a loaded material scene: per material a phong
// material with a dozen properties of the usual kinds (one compound with two children), two
// textures with a file name each, connected to two of its properties, and a node with a mesh
// that uses the material; all of them members of one scene.

// Blocks in use, from the heap and mapped on their own.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct SceneShape {
    int objects = 0;
    int properties = 0;
    int connections = 0;
};

const char* const kPropertyNames[] = {"Ambient",   "Emissive",   "Transparency", "Reflection",
                                      "Bump",      "NormalMap",  "Opacity",      "Roughness",
                                      "Metalness", "Anisotropy", "Sheen",        "Coat"};

SceneShape BuildMaterialScene(KZorSdkManager& manager, int materials) {
    SceneShape shape;
    KZorScene* scene = KZorScene::Create(&manager, "scene");
    KZorNode* root = scene->GetRootNode();
    for (int i = 0; i < materials; ++i) {
        const std::string name = "Material " + std::to_string(i);
        KZorSurfacePhong* material = KZorSurfacePhong::Create(scene, name.c_str());
        for (const char* property : kPropertyNames)
            KZorProperty::Create(material, property, DTDouble3).Set(zorDouble3(0.5, 0.5, 0.5));
        KZorProperty mapping = KZorProperty::Create(material, "Mapping", DTCompound);
        KZorProperty::Create(mapping, "Scale", DTDouble2).Set(zorDouble2(1.0, 1.0));
        KZorProperty::Create(mapping, "Angle", DTDouble).Set(0.0);
        for (const char* slot : {"Diffuse", "Bump"}) {
            KZorTexture* texture = KZorTexture::Create(scene, (name + " " + slot).c_str());
            KZorProperty::Create(texture, "FileName", DTString)
                .Set(KString("textures/" + name + "_" + slot + ".png"));
            KZorProperty::Create(texture, "UVSet", DTString).Set(KString("default"));
            material->FindProperty(slot).ConnectSrcObject(texture);
        }
        KZorNode* node = KZorNode::Create(scene, name.c_str());
        root->AddChild(node);
        node->SetNodeAttribute(KZorMesh::Create(scene, name.c_str()));
        node->AddMaterial(material);
    }
    for (int i = 0; i < manager.GetObjectCount(); ++i) {
        KZorObject* object = manager.GetObject(i);
        shape.properties += object->GetPropertyCount();
        for (KZorProperty p = object->GetRootProperty(); p.IsValid();
             p = object->GetNextProperty(p))
            shape.connections += p.GetSrcObjectCount() + p.GetSrcPropertyCount();
    }
    shape.objects = manager.GetObjectCount();
    return shape;
}

// The heap the SDK holds for such a scene, per object, property and connection; the time is
// building it (and is not the point). The counters divide the whole heap by each count, so
// they are comparable across versions, not additive. Later repetitions report the first
// build's figure, so that memory the allocator keeps for reuse does not hide the cost.
void MaterialSceneMemory(benchmark::State& state) {
    const int materials = static_cast<int>(state.range(0));
    static std::size_t firstBytes = 0;
    SceneShape shape;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = HeapInUse();
        auto manager = std::make_unique<KZorSdkManager>();
        state.ResumeTiming();
        shape = BuildMaterialScene(*manager, materials);
        state.PauseTiming();
        if (firstBytes == 0) firstBytes = HeapInUse() - before;
        manager.reset();
        state.ResumeTiming();
    }
    const double bytes = static_cast<double>(firstBytes);
    state.counters["objects"] = shape.objects;
    state.counters["properties"] = shape.properties;
    state.counters["connections"] = shape.connections;
    state.counters["MB"] = bytes / 1e6;
    state.counters["B/object"] = bytes / shape.objects;
    state.counters["B/property"] = bytes / shape.properties;
}

// Property creation alone: objects of twenty properties of mixed kinds, as a scene reader or
// the material upgrade makes them; the counter is the time per property.
void CreateProperties(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    static const KZorDataType* const kTypes[] = {&DTDouble, &DTDouble3, &DTColor4, &DTString,
                                                 &DTBool,   &DTInteger, &DTXRefUri};
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back("property_name_" + std::to_string(i));
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<KZorSdkManager>();
        std::vector<KZorObject*> made;
        for (int i = 0; i < objects; ++i) made.push_back(KZorObject::Create(manager.get(), "o"));
        state.ResumeTiming();
        for (KZorObject* object : made)
            for (std::size_t i = 0; i < names.size(); ++i)
                benchmark::DoNotOptimize(
                    KZorProperty::Create(object, names[i].c_str(), *kTypes[i % 7]));
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["per property"] = benchmark::Counter(
        static_cast<double>(objects) * 20,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every owned object of one class by index, among objects of other classes, as a host walks
// them: linear in the manager's objects.
void EnumerateOwnedByClass(benchmark::State& state) {
    Hub scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const int count = scene.manager->GetOwnedObjectCount(KZorTexture::ClassId);
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(scene.manager->GetOwnedObject(KZorTexture::ClassId, i));
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(EnumerateOwnedByClass)->Apply(Sizes);
BENCHMARK(MaterialSceneMemory)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CreateProperties)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
