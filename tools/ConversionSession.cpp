#include "ConversionSession.h"

#include <filesystem>
#include <fstream>
#include <regex>

#include "ToolError.h"
#include "vlrnasset_converters/Module.h"
#include "zorinvariants/InvariantChecker.h"

namespace zorconvert {

using velorin::platform::assets::AssetLibrary;
using velorin::platform::scenefile::SceneDocuments;
using velorin::platform::scenefile::SceneFile;

ConversionSession::~ConversionSession() {
    if (mModuleRegistered) vlrnasset_converters::Module_ConvertersRelease(&mManager);
}

void ConversionSession::InitModule() {
    if (mModuleRegistered) return;
    // A manager the module cannot serve (it serves another one) is not counted, so it must not
    // be released either.
    mModuleRegistered = vlrnasset_converters::Module_ConvertersInit(&mManager);
}

namespace {

/// A folder is refused before a reader sees it: reading one gives no useful message.
void RefuseFolder(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw ToolError(kExitBadInput, path + ": is a folder, not a file");
}

/// The "format" member near the start of a file, or "" when there is none: to tell a scene
/// file given as a library, and the reverse, from a broken file.
std::string FindFormatName(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    static const std::regex format("\"format\"\\s*:\\s*\"([a-z]+)\"");
    std::smatch match;
    return std::regex_search(head, match, format) ? match[1].str() : "";
}

/// The message for a file of the other format, or the reader's own.
std::string WordWrongFormat(const std::string& path, const std::string& message,
                            const char* otherFormat, const char* words) {
    if (message.find(words) != std::string::npos || FindFormatName(path) != otherFormat)
        return message;
    return path + ": " + words;
}

/// The reader's message names the file; anything else it raised is named with it here.
std::string NameInMessage(const std::string& path, const std::string& message) {
    return message.compare(0, path.size(), path) == 0 ? message : path + ": " + message;
}

}  // namespace

AssetLibrary& ConversionSession::LoadLibrary(const std::string& path) {
    if (!path.empty()) RefuseFolder(path);
    const std::string name = path.empty() ? "the default asset library" : path;
    try {
        AssetLibrary* library =
            path.empty() ? AssetLibrary::LoadDefault(mManager) : AssetLibrary::Load(mManager, path);
        if (!library) throw ToolError(kExitBadInput, name + ": no library");
        return *library;
    } catch (const ToolError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw ToolError(kExitBadInput,
                        WordWrongFormat(path, NameInMessage(name, e.what()), SceneFile::kFormatName,
                                        "is a scene file, not an asset library file"));
    }
}

SceneDocuments ConversionSession::LoadScene(const std::string& path) {
    RefuseFolder(path);
    try {
        return SceneFile::Load(mManager, path);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw ToolError(kExitBadInput,
                        WordWrongFormat(path, NameInMessage(path, e.what()), "vlrnassetlib",
                                        "is an asset library file, not a scene file"));
    }
}

void ConversionSession::CheckInvariants(const std::string& input) {
    const std::vector<std::string> broken =
        velorin::platform::invariants::CheckInvariants(mManager);
    if (broken.empty()) return;
    std::string message = input + ": after the conversion " + std::to_string(broken.size()) +
                          (broken.size() == 1 ? " invariant is" : " invariants are") + " broken: ";
    for (std::size_t i = 0; i < broken.size(); ++i) message += (i ? "; " : "") + broken[i];
    throw ToolError(kExitInternal, message);
}

std::string ConversionSession::GetSceneText(const SceneDocuments& documents,
                                            const std::string& output) {
    std::vector<zorsdk_cm_infra::KZorDocument*> others(documents.documents.begin() + 1,
                                                       documents.documents.end());
    try {
        return SceneFile::ToText(*documents.scene, others);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw ToolError(kExitFailure, output + ": cannot be written: " + e.what());
    }
}

void ConversionSession::WriteSceneText(const SceneDocuments& documents, const std::string& output,
                                       const std::function<void(std::string_view)>& sink) {
    std::vector<zorsdk_cm_infra::KZorDocument*> others(documents.documents.begin() + 1,
                                                       documents.documents.end());
    // What the sink raises (the output's own failure) is already the tool's error.
    bool inSink = false;
    try {
        SceneFile::Write(
            *documents.scene,
            [&](std::string_view block) {
                inSink = true;
                sink(block);
                inSink = false;
            },
            others);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        if (inSink) throw;
        throw ToolError(kExitFailure, output + ": cannot be written: " + e.what());
    }
}

void ConversionSession::LeaveToProcessExit(std::unique_ptr<ConversionSession> session) {
    // Never freed: the list is what keeps the sessions reachable until the process ends.
    static auto* const left = new std::vector<std::unique_ptr<ConversionSession>>();
    left->push_back(std::move(session));
}

std::string ConversionSession::GetLibraryText(const AssetLibrary& library,
                                              const std::string& output) {
    try {
        return library.ToText();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw ToolError(kExitFailure, output + ": cannot be written: " + e.what());
    }
}

}  // namespace zorconvert
