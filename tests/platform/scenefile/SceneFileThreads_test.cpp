// The writer on several threads: generated scenes give the same bytes whatever the thread count
// and the size of the blocks the work is cut into, and a scene that cannot be written fails with
// the message of the one-thread writer, the first fault in the text's order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "OrderedBlocks.h"
#include "SceneGenerator.h"
#include "zorscene/SceneFile.h"

namespace velorin::platform::scenefile::testing {
namespace {

using namespace zorsdk_cm_infra;
using detail::WriteThreading;
namespace generator = velorin::bench::generator;

/// Sets the writer's threading for the life of the object.
class ThreadingScope {
public:
    explicit ThreadingScope(const WriteThreading& threading) {
        detail::OverrideWriteThreading(threading);
    }
    ~ThreadingScope() { detail::OverrideWriteThreading(WriteThreading()); }
    ThreadingScope(const ThreadingScope&) = delete;
    ThreadingScope& operator=(const ThreadingScope&) = delete;
};

struct Threading {
    const char* name;
    WriteThreading threading;
};

void PrintTo(const Threading& row, std::ostream* os) {
    *os << row.name;
}

const WriteThreading kOneThread{1, 0, 0, 0};

// Blocks of one object and one connection make a block of every line; odd sizes put block
// ends at every place of the lists; more threads than blocks leave threads without work. A
// relay from one member hands the text of SceneFile::Write to the sink from a thread of its
// own while the calling thread goes on making it (ToText never relays).
const Threading kThreadings[] = {
    {"FourThreadsMidBlocks", {4, 64, 512, 0}},
    {"FourThreadsABlockPerLineRelayed", {4, 1, 1, 1}},
    {"ThreeThreadsOddBlocksRelayed", {3, 7, 13, 1}},
    {"TwelveThreadsFewerBlocksRelayed", {12, 180, 1000, 1}},
    {"TwoThreadsRelayedWholeBlocks", {2, 0, 0, 1}},
    {"OneThreadManyBlocks", {1, 3, 5, 1}},
};

struct GeneratedKind {
    const char* name;
    std::function<generator::GeneratedScene(KZorSdkManager&)> generate;
};

const GeneratedKind kScenes[] = {
    {"Materials",
     [](KZorSdkManager& m) { return generator::GenerateLegacyMaterialScene(m, 400, 17); }},
    {"Lights", [](KZorSdkManager& m) { return generator::GenerateOrrinLightScene(m, 150, 23); }},
    {"DeepHierarchyAndChain",
     [](KZorSdkManager& m) { return generator::GenerateDeepScene(m, 300, 200, 5); }},
};

std::string Text(const generator::GeneratedScene& generated) {
    return SceneFile::ToText(*generated.scene, generated.extraDocuments);
}

std::string WrittenText(const generator::GeneratedScene& generated) {
    std::string joined;
    SceneFile::Write(
        *generated.scene, [&](std::string_view block) { joined.append(block); },
        generated.extraDocuments);
    return joined;
}

class SceneFileThreads : public ::testing::TestWithParam<Threading> {};

TEST_P(SceneFileThreads, GeneratedScenesGiveTheBytesOfOneThread) {
    for (const GeneratedKind& kind : kScenes) {
        SCOPED_TRACE(kind.name);
        KZorSdkManager manager;
        const generator::GeneratedScene generated = kind.generate(manager);
        std::string expected;
        {
            const ThreadingScope scope(kOneThread);
            expected = Text(generated);
        }
        const ThreadingScope scope(GetParam().threading);
        const std::string text = Text(generated);
        EXPECT_EQ(text.size(), expected.size());
        EXPECT_TRUE(text == expected)
            << "the texts differ first at byte "
            << std::mismatch(text.begin(), text.end(), expected.begin(), expected.end()).first -
                   text.begin();
        EXPECT_TRUE(WrittenText(generated) == expected);
    }
}

/// An object whose property tree is built on first use, as asset instances build theirs.
class DeferredObject : public KZorObject {
public:
    static DeferredObject* Make(KZorSdkManager& manager, const std::string& name, double value) {
        auto* object = new DeferredObject(manager, name.c_str());
        object->mValue = value;
        object->SetPropertiesDeferred(true);
        return object;
    }

protected:
    void BuildDeferredProperties() override {
        KZorProperty::Create(this, "Amount", DTDouble).Set(mValue);
    }

private:
    DeferredObject(KZorSdkManager& manager, const char* name) : KZorObject(manager, name) {}
    double mValue = 0;
};

/// A generated scene with deferred objects among the scene's members (the writer looks at them
/// before its walk reaches them) and hanging from members (the walk meets them first).
generator::GeneratedScene SceneWithDeferredObjects(KZorSdkManager& manager,
                                                   std::vector<KZorObject*>& deferred) {
    generator::GeneratedScene generated = generator::GenerateLegacyMaterialScene(manager, 300, 29);
    KZorScene& scene = *generated.scene;
    const int members = scene.GetSrcObjectCount();
    for (int i = 0; i < members; i += 37) {
        KZorObject* member = scene.GetSrcObject(i);
        DeferredObject* hanging = DeferredObject::Make(manager, "Hanging " + std::to_string(i), i);
        member->ConnectSrcObject(hanging);
        DeferredObject* inScene = DeferredObject::Make(manager, "Member " + std::to_string(i), -i);
        scene.ConnectSrcObject(inScene);
        deferred.push_back(hanging);
        deferred.push_back(inScene);
    }
    return generated;
}

TEST_P(SceneFileThreads, DeferredTreesBuiltWhileWritingGiveTheBytesOfOneThread) {
    std::string expected;
    {
        KZorSdkManager manager;
        std::vector<KZorObject*> deferred;
        const generator::GeneratedScene generated = SceneWithDeferredObjects(manager, deferred);
        const ThreadingScope scope(kOneThread);
        expected = Text(generated);
    }
    KZorSdkManager manager;
    std::vector<KZorObject*> deferred;
    const generator::GeneratedScene generated = SceneWithDeferredObjects(manager, deferred);
    const ThreadingScope scope(GetParam().threading);
    // Through the sink: relayed, the trees are built while the sink's thread writes.
    const std::string text = WrittenText(generated);
    EXPECT_TRUE(text == expected);
    EXPECT_TRUE(Text(generated) == expected);
    for (const KZorObject* object : deferred) {
        EXPECT_FALSE(object->HasDeferredProperties()) << object->GetName();
        EXPECT_NE(text.find(std::string("\"name\": \"") + object->GetName() + "\""),
                  std::string::npos);
    }
    EXPECT_NE(text.find("{\"path\": \"Amount\", \"type\": \"Double\", \"value\": -37.0"),
              std::string::npos);
}

/// A fault put into one object of a scene that can otherwise be written.
enum class Fault { kBarInName, kNotUtf8, kNulInText, kArrayItemConnection };

struct PlacedFault {
    double at;  // where the object is among the scene's members, 0 to 1
    Fault fault;
};

struct FaultCase {
    const char* name;
    std::vector<PlacedFault> faults;
};

void PrintTo(const FaultCase& row, std::ostream* os) {
    *os << row.name;
}

/// Puts the fault into the object. A text the format cannot hold is named in the message by
/// itself, not by its object: it holds the object's name.
void Inject(KZorObject& object, Fault fault, KZorObject& other) {
    const std::string name = object.GetName();
    switch (fault) {
        case Fault::kBarInName: KZorProperty::Create(&object, "a|b", DTDouble); return;
        case Fault::kNotUtf8:
            KZorProperty::Create(&object, "text", DTString).Set(KString(name + " \xc3("));
            return;
        case Fault::kNulInText:
            KZorProperty::Create(&object, "text", DTString)
                .Set(KString(name + std::string("\0b", 2)));
            return;
        case Fault::kArrayItemConnection: {
            KZorProperty list = KZorProperty::Create(&object, "list", DTDouble);
            list.SetArraySize(2, false);
            list.GetArrayItem(1).ConnectSrcObject(&other);
            return;
        }
    }
}

const FaultCase kFaultCases[] = {
    {"OneObject", {{0.5, Fault::kBarInName}}},
    {"TheEarliestOfThreeWins",
     {{0.8, Fault::kBarInName}, {0.2, Fault::kNotUtf8}, {0.5, Fault::kNulInText}}},
    {"TwoNeighbours", {{0.41, Fault::kNotUtf8}, {0.4, Fault::kBarInName}}},
    {"AnArrayItemConnection", {{0.3, Fault::kArrayItemConnection}}},
    {"AnObjectFaultBeforeTheConnectionsAreChecked",
     {{0.1, Fault::kArrayItemConnection}, {0.9, Fault::kNotUtf8}}},
};

/// The fault the message names: of those in objects' lines, the one whose object comes first
/// in the text; a connection to an array item is found only once the walk is over, after
/// every object's line.
std::size_t FirstFault(const FaultCase& row, const std::string& cleanText) {
    std::size_t first = row.faults.size();
    std::size_t firstAt = std::string::npos;
    for (std::size_t i = 0; i < row.faults.size(); ++i) {
        const std::size_t at = cleanText.find("\"name\": \"Faulty " + std::to_string(i) + "\"");
        EXPECT_NE(at, std::string::npos);
        if (row.faults[i].fault == Fault::kArrayItemConnection) {
            if (first == row.faults.size()) first = i;
        } else if (firstAt == std::string::npos || at < firstAt) {
            first = i;
            firstAt = at;
        }
    }
    return first;
}

class SceneFileThreadFaults : public ::testing::TestWithParam<FaultCase> {};

std::string FailureOf(const generator::GeneratedScene& generated, const WriteThreading& threading,
                      const std::function<std::string(const generator::GeneratedScene&)>& write) {
    const ThreadingScope scope(threading);
    try {
        write(generated);
    } catch (const SceneFileError& e) {
        return e.what();
    }
    return "no error";
}

TEST_P(SceneFileThreadFaults, FailWithTheFirstFaultInTheTextsOrder) {
    const FaultCase& row = GetParam();
    KZorSdkManager manager;
    const generator::GeneratedScene generated =
        generator::GenerateLegacyMaterialScene(manager, 300, 41);
    KZorScene& scene = *generated.scene;
    const int members = scene.GetSrcObjectCount();
    std::vector<KZorObject*> faulty;
    for (std::size_t i = 0; i < row.faults.size(); ++i) {
        KZorObject* object = scene.GetSrcObject(static_cast<int>(row.faults[i].at * (members - 1)));
        object->SetName(("Faulty " + std::to_string(i)).c_str());
        faulty.push_back(object);
    }
    const std::size_t first = FirstFault(row, Text(generated));
    for (std::size_t i = 0; i < row.faults.size(); ++i)
        Inject(*faulty[i], row.faults[i].fault, *scene.GetSrcObject(0));

    const std::string expected = FailureOf(generated, kOneThread, Text);
    EXPECT_NE(expected.find("Faulty " + std::to_string(first)), std::string::npos) << expected;
    for (const Threading& threading : kThreadings) {
        SCOPED_TRACE(threading.name);
        EXPECT_EQ(FailureOf(generated, threading.threading, Text), expected);
        EXPECT_EQ(FailureOf(generated, threading.threading, WrittenText), expected);
    }
}

/// A sink that fails at one of its calls: the write ends with its exception, the sink is
/// called no more, and what it got before is the text's start. Relayed, the sink runs on a
/// thread of its own, and the walk has to learn of the failure and stop.
struct SinkFailure {
    const char* name;
    std::size_t failingCall;  // counted from 1
};

void PrintTo(const SinkFailure& row, std::ostream* os) {
    *os << row.name;
}

class SceneFileRelayedSink : public ::testing::TestWithParam<SinkFailure> {};

TEST_P(SceneFileRelayedSink, EndsTheWriteWithTheSinksException) {
    KZorSdkManager manager;
    const generator::GeneratedScene generated =
        generator::GenerateOrrinLightScene(manager, 2000, 31);
    std::string expected;
    {
        const ThreadingScope scope(kOneThread);
        expected = Text(generated);
    }
    struct Full {};
    const ThreadingScope scope(WriteThreading{4, 16, 64, 1});
    std::size_t calls = 0;
    std::string received;
    EXPECT_THROW(SceneFile::Write(
                     *generated.scene,
                     [&](std::string_view block) {
                         if (++calls == GetParam().failingCall) throw Full{};
                         received.append(block);
                     },
                     generated.extraDocuments),
                 Full);
    EXPECT_EQ(calls, GetParam().failingCall);
    EXPECT_TRUE(expected.compare(0, received.size(), received) == 0);
    // The writer is whole again afterwards: the next write gives the whole text.
    EXPECT_TRUE(WrittenText(generated) == expected);
}

// The first call comes while the maker is still walking, later ones while it waits for room.
const SinkFailure kSinkFailures[] = {{"AtTheFirstBlock", 1}, {"AtTheSecond", 2}, {"Later", 4}};

INSTANTIATE_TEST_SUITE_P(Threadings, SceneFileThreads, ::testing::ValuesIn(kThreadings));
INSTANTIATE_TEST_SUITE_P(Faults, SceneFileThreadFaults, ::testing::ValuesIn(kFaultCases));
INSTANTIATE_TEST_SUITE_P(Failures, SceneFileRelayedSink, ::testing::ValuesIn(kSinkFailures));

}  // namespace
}  // namespace velorin::platform::scenefile::testing
