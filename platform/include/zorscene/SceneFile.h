#pragma once

// Scene files: a scene of the scene SDK, with the documents it uses, as a JSON text.
//
// A file holds the scene document, the library documents its objects refer to (with their
// document information), the other documents reached from them, and every object reachable
// from those documents through object and property connections in either direction and through
// references (so the textures that only a material property holds are saved too). Per object
// it keeps the class, the name, the property tree (data types, labels, values, flags, the asset
// flag word, array items), the reference to a library object, the layers and layer elements of
// layer containers and the entries of binding tables; and it keeps every connection (object and
// property ends, connection types) in an order that gives each connection list its order again.
//
// Asset libraries are not part of a scene file: they are loaded on their own. Asset library
// documents, asset definitions and asset instances (and objects that belong to an asset library
// document) are left out, together with the connections to them.
//
// Writing is deterministic: objects are numbered in the order of a walk that follows the SDK's
// enumeration orders only, so the same scene gives the same bytes.
//
// Reading makes one forward pass over the text and builds no JSON document; writing streams the
// text. Neither recurses on anything the input controls: JSON nested deeper than 512 levels is
// refused, and scenes of any depth load and save.
//
// Errors: loading and saving throw SceneFileError; its message names the file, the place in it
// (line and column for faults of the text itself, such as syntax, nesting, a number too large
// for a double or a NUL character; the JSON path otherwise) and what is wrong. Names quoted in
// messages have their control characters escaped. A load that
// fails leaves no object of the file in the manager; a save that fails leaves the target file
// as it was.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "zorscene/Export.h"
#include "zorsdk/zorsdk.h"

namespace velorin::platform::scenefile {

/// A scene file that cannot be read, or a scene that cannot be written.
class ZORSCENEFILE_API SceneFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What a load gives back: the scene, and every document of the file (the scene first, then
/// the others in file order). The objects belong to the manager.
struct SceneDocuments {
    zorsdk_cm_infra::KZorScene* scene = nullptr;
    std::vector<zorsdk_cm_infra::KZorDocument*> documents;
    /// The class names, in first-seen order, that no one registered with the manager: their
    /// objects were read as plain objects that keep the class name, their properties and their
    /// connections, and are written back as they were.
    std::vector<std::string> unknownClasses;
};

class ZORSCENEFILE_API SceneFile {
public:
    /// The value of the file's "format" field, and the version this code reads and writes.
    static const char* const kFormatName;  // "zorscene"
    static const int kFormatVersion;       // 1

    /// Reads a scene file into the manager. Classes are found by name in the manager's class
    /// registry, so classes registered by plug-ins must be registered before the load; objects
    /// of a class no one registered are read as plain objects that keep the class name, their
    /// properties and connections (see SceneDocuments::unknownClasses).
    static SceneDocuments Load(zorsdk_cm_infra::KZorSdkManager& manager, const std::string& path);
    /// The same from text; sourceName names the text in messages.
    static SceneDocuments LoadFromText(zorsdk_cm_infra::KZorSdkManager& manager,
                                       const std::string& text, const std::string& sourceName);

    /// The text of the scene. Besides the documents reached from the scene, the documents of
    /// extraDocuments are written too (in that order, after the scene), so that a library
    /// document stays in the file after its objects no longer are referred to. A host that
    /// loaded the scene passes back SceneDocuments::documents without the scene, which keeps
    /// the file's documents in their places. Throws
    /// SceneFileError for what the format cannot hold (a text that is not UTF-8, a property
    /// name with "|", two sibling properties of one name, a connection to an array item).
    static std::string ToText(
        const zorsdk_cm_infra::KZorScene& scene,
        const std::vector<zorsdk_cm_infra::KZorDocument*>& extraDocuments = {});
    /// Hands the text of ToText to sink piece by piece (blocks of about a megabyte, in order),
    /// so that a caller who writes it somewhere never holds the whole text. Throws as ToText;
    /// what sink throws goes on unchanged. For a large scene the sink is called from a thread
    /// of the writer's (one call at a time, all of them before Write returns) while the
    /// calling thread goes on reading the scene: the sink must not change the SDK's objects.
    static void Write(const zorsdk_cm_infra::KZorScene& scene,
                      const std::function<void(std::string_view)>& sink,
                      const std::vector<zorsdk_cm_infra::KZorDocument*>& extraDocuments = {});
    /// Writes ToText to path: into a temporary file next to it, which is then renamed over
    /// path, so a reader never sees a partial file.
    static void Save(const zorsdk_cm_infra::KZorScene& scene, const std::string& path,
                     const std::vector<zorsdk_cm_infra::KZorDocument*>& extraDocuments = {});

    /// Writes text to path through a temporary file in the same folder and a rename. Throws
    /// SceneFileError when the file cannot be written; path is then unchanged.
    static void WriteFileAtomically(const std::string& path, const std::string& text);
};

}  // namespace velorin::platform::scenefile
