// Fuzz target for the scene file reader. Whatever the text, a load either throws
// SceneFileError and leaves nothing of the file in the manager, or gives a scene that keeps
// the invariants (see InvariantChecker.h) and whose text loads again into the same text.
// The reader reads the text once and checks the rest of it as JSON only after a failure; the
// message must still be the one a check of the whole text first gives, at its first fault, and
// a text that is not JSON must never load.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "JsonCursor.h"
#include "vlrnasset_converters/Module.h"
#include "zorscene/SceneFile.h"
#include "zorsdk/zorsdk.h"

namespace {

using velorin::platform::scenefile::SceneDocuments;
using velorin::platform::scenefile::SceneFile;
using velorin::platform::scenefile::SceneFileError;
using zorsdk_cm_infra::KZorDocument;
using zorsdk_cm_infra::KZorSdkManager;

using velorin::platform::scenefile::detail::JsonCursor;
using velorin::platform::scenefile::detail::SyntaxFault;

/// The message of the text's first fault as JSON (syntax, nesting, UTF-8), as the load reports
/// it ("name:line:column: what"), or nothing when the whole text is one JSON value.
std::optional<std::string> FirstSyntaxFault(const std::string& text, const std::string& name) {
    JsonCursor check(text);
    try {
        check.Skip();
        check.Finish();
    } catch (const SyntaxFault& fault) {
        const std::size_t offset = std::min(fault.GetOffset(), text.size());
        std::size_t line = 1, lineStart = 0;
        for (std::size_t i = 0; i < offset; ++i)
            if (text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        return name + ":" + std::to_string(line) + ":" + std::to_string(offset - lineStart + 1) +
               ": " + fault.what();
    }
    return std::nullopt;
}

std::vector<KZorDocument*> OtherDocuments(const SceneDocuments& documents) {
    return std::vector<KZorDocument*>(documents.documents.begin() + 1, documents.documents.end());
}

/// A manager with the plug-in's classes registered, as the tool reads scenes. The plug-in keeps
/// one registration for the module: while another manager holds it, Init gives false and this
/// manager reads the plug-in's objects as stand-ins.
class ReadingManager {
public:
    ReadingManager() : mRegistered(vlrnasset_converters::Module_ConvertersInit(&mManager)) {}
    ~ReadingManager() {
        if (mRegistered) vlrnasset_converters::Module_ConvertersRelease(&mManager);
    }
    ReadingManager(const ReadingManager&) = delete;
    ReadingManager& operator=(const ReadingManager&) = delete;
    KZorSdkManager& Get() { return mManager; }

private:
    KZorSdkManager mManager;
    bool mRegistered;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadingManager reading;
    KZorSdkManager& manager = reading.Get();
    const int objectsBefore = manager.GetObjectCount();

    const std::optional<std::string> syntaxFault = FirstSyntaxFault(text, "input.zorscene");
    SceneDocuments documents;
    try {
        documents = SceneFile::LoadFromText(manager, text, "input.zorscene");
    } catch (const SceneFileError& e) {
        fuzzcheck::Require(manager.GetObjectCount() == objectsBefore,
                           "a failed load left objects of the file in the manager");
        if (syntaxFault && *syntaxFault != e.what())
            fuzzcheck::Fail("the load reported \"" + std::string(e.what()) +
                            "\" instead of the text's first fault \"" + *syntaxFault + "\"");
        return 0;
    }
    if (syntaxFault) fuzzcheck::Fail("a text that is not JSON loaded (" + *syntaxFault + ")");
    fuzzcheck::Require(documents.scene != nullptr, "a load gave no scene and threw nothing");
    fuzzcheck::Require(
        !documents.documents.empty() && documents.documents.front() == documents.scene,
        "the scene is not the first document of the load");
    fuzzcheck::RequireInvariants(manager, "after loading");

    std::string saved;
    try {
        saved = SceneFile::ToText(*documents.scene, OtherDocuments(documents));
    } catch (const SceneFileError&) {
        return 0;  // what the file format cannot hold is refused on writing, with a message
    }

    ReadingManager again;
    SceneDocuments reloaded;
    try {
        reloaded = SceneFile::LoadFromText(again.Get(), saved, "saved.zorscene");
    } catch (const SceneFileError& e) {
        fuzzcheck::Fail(std::string("the saved scene does not load again: ") + e.what());
    }
    const std::string savedAgain = SceneFile::ToText(*reloaded.scene, OtherDocuments(reloaded));
    fuzzcheck::Require(savedAgain == saved, "saving the reloaded scene gives another text");
    return 0;
}
