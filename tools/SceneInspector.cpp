/*
 * Turns a loaded scene into text in two forms, a summary made of tables and a graph in DOT. For
 * the summary, SummarizeScene writes a heading and then lets one writer per section append to the
 * same string stream; each writer gathers its cells into Rows and leaves alignment and escaping to
 * WriteColumns. The graph goes to a stream of its own, with class, object and property names
 * passing through DotText. It needs a first pass that numbers the manager's objects, because nodes
 * and edges are written by number. Nothing is kept between calls.
 */
#include "SceneInspector.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "SceneConventions.h"
#include "ToolText.h"

namespace zorconvert {

using namespace zorsdk_cm_infra;
using velorin::platform::scenefile::SceneDocuments;

namespace {

// A control without the property, or with a value that cannot be read as an integer, counts as
// having no mode. A value that is neither of the two known modes is shown as its number instead of
// being hidden.
std::string ExposureMode(const KZorObject& control) {
    const KZorProperty mode =
        control.FindPropertyHierarchical(conventions::kExposureModePath, true);
    int value = 0;
    if (!mode.IsValid() || !mode.Get(&value, eZorInt)) return "no exposure mode";
    if (value == conventions::kExposureModeValue) return "exposure value mode";
    if (value == conventions::kExposureModeCamera) return "camera mode";
    return "mode " + std::to_string(value);
}

/// Escapes a text for a DOT string: quotes and backslashes for DOT, and control characters
/// shown as their escapes (a line end as DOT's own "\n"), so that the graph stays one valid
/// statement per line.
std::string DotText(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        // A lone backslash would be read by DOT together with the character after it, and a lone
        // quote would end the label, so a\b goes out as a\\b.
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            // EscapeText supplies one backslash and the code. The backslash added here keeps DOT
            // from taking that one as its own escape: a tab goes out as \\t and is shown as \t.
            escaped += "\\" + EscapeText(std::string(1, c));  // DOT shows "\x1b"
        } else {
            // Bytes from 0x80 up arrive here because the test above compares them unsigned, so
            // UTF-8 names stay readable.
            escaped += c;
        }
    }
    return escaped;
}

// The first match decides, so the order counts for an object that answers to several of these
// classes: KZorLight is asked before the more general KZorNodeAttribute.
const char* DotShape(const KZorObject& object) {
    if (object.Is(KZorDocument::ClassId)) return "tab";
    if (object.Is(KZorNode::ClassId)) return "ellipse";
    if (object.Is(KZorLight::ClassId)) return "diamond";
    if (object.Is(KZorSurfaceMaterial::ClassId)) return "box";
    if (object.Is(KZorTexture::ClassId)) return "note";
    if (object.Is(KZorNodeAttribute::ClassId)) return "hexagon";
    return "component";
}

using Rows = std::vector<std::vector<std::string>>;

void WriteDocuments(std::ostream& out, const SceneDocuments& documents) {
    out << "\nDocuments\n";
    Rows rows;
    for (const KZorDocument* document : documents.documents) {
        std::string file = GetDocumentFileName(*document);
        // The scene is recognised by its pointer before its file is looked at, so it is marked as
        // the scene whether or not it has a file name.
        rows.push_back({document->GetRuntimeClassId().GetName(), document->GetName(),
                        document == documents.scene ? "(the scene)"
                        : file.empty()              ? "(no file)"
                                                    : file});
    }
    WriteColumns(out, rows, false);
}

void WriteClassCounts(std::ostream& out, const KZorSdkManager& manager) {
    // The ordered map lists the classes by name, whatever order the manager holds its objects in.
    std::map<std::string, int> classes;
    for (int i = 0; i < manager.GetObjectCount(); ++i)
        ++classes[manager.GetObject(i)->GetRuntimeClassId().GetName()];
    out << "\nObjects by class (" << manager.GetObjectCount() << " in all)\n";
    Rows rows;
    for (const auto& [name, count] : classes) rows.push_back({name, std::to_string(count)});
    WriteColumns(out, rows, false);
}

/// Library first, then the scene; within each by class and name. (After an upgrade the
/// members' order follows the order of replacement, which follows object addresses.)
void SortForListing(std::vector<LegacyObject>& legacy, const KZorDocument* library) {
    // Names are copied into std::string so that their letters are compared and not their
    // addresses. Objects equal in document, class and name keep the order they were collected in,
    // since the sort is stable.
    std::stable_sort(
        legacy.begin(), legacy.end(), [&](const LegacyObject& a, const LegacyObject& b) {
            const bool aInLibrary = a.document == library, bInLibrary = b.document == library;
            if (aInLibrary != bInLibrary) return aInLibrary;
            const std::string classA = a.object->GetRuntimeClassId().GetName();
            const std::string classB = b.object->GetRuntimeClassId().GetName();
            if (classA != classB) return classA < classB;
            return std::string(a.object->GetName()) < b.object->GetName();
        });
}

/// Where a legacy object's definition is looked for, in words.
std::string LookedUpAs(const LegacyObject& legacy) {
    // A lookup name of Bitmap reads "Bitmap" as UnifiedBitmap; a name that is looked up unchanged
    // stands alone in its quotes.
    const std::string_view definition = GetDefinitionNameForLegacyName(legacy.lookupName);
    std::string from = QuoteText(legacy.lookupName);
    if (definition != legacy.lookupName) from += " as " + std::string(definition);
    if (!legacy.candidate) from += ", only with --replace-phong-lambert";
    return from;
}

void WriteLegacyObjects(std::ostream& out, const KZorScene& scene) {
    const KZorDocument* library = FindLegacyLibrary(scene);
    out << "\nLegacy objects";
    if (!library) {
        out << ": none (no library document named " << QuoteText(conventions::kLibraryDocumentName)
            << ")\n";
        return;
    }
    // With false for the replacement request, the scene's own Phong and Lambert materials still
    // come back, but with candidate unset, which LookedUpAs turns into the remark about the
    // option.
    std::vector<LegacyObject> legacy = CollectLegacyObjects(scene, library, false);
    SortForListing(legacy, library);
    const std::string file = GetDocumentFileName(*library);
    out << " (" << legacy.size() << ", library document " << QuoteText(library->GetName());
    // The marker in the library's file name changes only the heading; the objects are listed all
    // the same.
    if (file.find(conventions::kBaseLibraryMarker) != std::string::npos)
        out << ", the base asset library: left as they are";
    out << ")\n";
    Rows rows = {{"Document", "Class", "Name", "Looked up as"}};
    for (const LegacyObject& object : legacy)
        rows.push_back({object.document->GetName(), object.object->GetRuntimeClassId().GetName(),
                        object.object->GetName(), LookedUpAs(object)});
    WriteColumns(out, rows, false);
}

std::string OrrinKindWords(const OrrinElement& element) {
    switch (element.kind) {
        case OrrinElement::Kind::PhotometricLight:
            return "photometric light (" + std::string(element.photometricKind) + ")";
        case OrrinElement::Kind::DaylightPortal: return "daylight portal";
        case OrrinElement::Kind::DaylightSystem: return "daylight system";
    }
    // The switch has no default, so a compiler can warn when a kind is added without words for it.
    // This return serves a value outside the enumeration.
    return "";
}

void WriteOrrinElements(std::ostream& out, const KZorScene& scene) {
    const std::vector<OrrinElement> orrin = CollectOrrinElements(scene);
    const KZorObject* exposure = FindExposureControl(scene);
    out << "\nOrrin lights and settings";
    // The exposure control is found apart from the elements, so a scene with nothing but an
    // exposure control still gets its table.
    if (orrin.empty() && !exposure) {
        out << ": none\n";
        return;
    }
    out << "\n";
    Rows rows = {{"Node", "Object", "Kind"}};
    // An element's node may be null, which shows as a dash; its object is used without a test and
    // must be set.
    for (const OrrinElement& element : orrin)
        rows.push_back({element.node ? element.node->GetName() : "-", element.object->GetName(),
                        OrrinKindWords(element)});
    if (exposure)
        rows.push_back(
            {"-", exposure->GetName(), "exposure control (" + ExposureMode(*exposure) + ")"});
    WriteColumns(out, rows, false);
}

}  // namespace

std::string SummarizeScene(const KZorSdkManager& manager, const SceneDocuments& documents,
                           const std::string& path) {
    // documents.scene is dereferenced here without a test, so the caller must pass documents with
    // a scene.
    const KZorScene& scene = *documents.scene;
    std::ostringstream out;
    out << "Scene " << QuoteText(scene.GetName()) << " in " << EscapeText(path) << "\n";
    WriteDocuments(out, documents);
    WriteClassCounts(out, manager);
    WriteLegacyObjects(out, scene);
    WriteOrrinElements(out, scene);
    return out.str();
}

std::string WriteSceneGraphDot(const KZorSdkManager& manager, const SceneDocuments& documents) {
    // Numbers start at 1 in the manager's order, so its first object is o1. The lookup in id
    // throws for an object that has no number, which is why the edges below test ids.count first.
    std::map<const KZorObject*, int> ids;
    for (int i = 0; i < manager.GetObjectCount(); ++i) ids.emplace(manager.GetObject(i), i + 1);
    auto id = [&](const KZorObject* object) { return "o" + std::to_string(ids.at(object)); };

    std::ostringstream out;
    out << "digraph \"" << DotText(documents.scene->GetName()) << "\" {\n";
    out << "  rankdir=LR;\n";
    out << "  node [fontname=\"Helvetica\", fontsize=10];\n";
    out << "  edge [fontname=\"Helvetica\", fontsize=8];\n";
    for (int i = 0; i < manager.GetObjectCount(); ++i) {
        const KZorObject* object = manager.GetObject(i);
        out << "  " << id(object) << " [label=\"" << DotText(object->GetRuntimeClassId().GetName())
            << "\\n"
            << DotText(object->GetName()) << "\", shape=" << DotShape(*object) << "];\n";
    }
    // Each connection once, from its destination's lists: source objects and source properties
    // of the root and of every property.
    for (int i = 0; i < manager.GetObjectCount(); ++i) {
        const KZorObject* object = manager.GetObject(i);
        // The root property stands for the object as a whole, so its sources are the connections
        // made to the object itself.
        std::vector<KZorProperty> ends{object->GetRootProperty()};
        for (KZorProperty p = object->GetFirstProperty(); p.IsValid();
             p = object->GetNextProperty(p))
            ends.push_back(p);
        for (const KZorProperty& end : ends) {
            const std::string into = end.IsRoot() ? "" : end.GetHierarchicalName().Str();
            for (int s = 0; s < end.GetSrcObjectCount(); ++s) {
                const KZorObject* source = end.GetSrcObject(s);
                // A source that the manager does not list has no node to draw an edge from.
                if (!ids.count(source)) continue;
                out << "  " << id(source) << " -> " << id(object);
                // An empty name means the root. A connection into a named property of a document
                // is therefore labelled, and only one to the document as a whole is drawn gray.
                if (!into.empty())
                    out << " [label=\"" << DotText(into) << "\"]";
                else if (object->Is(KZorDocument::ClassId))
                    out << " [color=gray70]";  // membership, drawn faintly: every object has one
                out << ";\n";
            }
            // Here the source end is a property too, so the label names both ends: Out feeding In
            // reads "Out -> In", and Out feeding the object itself reads "Out -> (object)".
            for (int s = 0; s < end.GetSrcPropertyCount(); ++s) {
                const KZorProperty source = end.GetSrcProperty(s);
                if (!ids.count(source.GetZorObject())) continue;
                out << "  " << id(source.GetZorObject()) << " -> " << id(object) << " [label=\""
                    << DotText(source.GetHierarchicalName().Str()) << " -> "
                    << DotText(into.empty() ? "(object)" : into) << "\"];\n";
            }
        }
        // This arrow runs from the object to what it refers to, while the connections above run
        // from source to destination object.
        if (const KZorObject* referred = object->GetReferenceTo(); referred && ids.count(referred))
            out << "  " << id(object) << " -> " << id(referred)
                << " [style=dashed, label=\"refers to\"];\n";
    }
    out << "}\n";
    return out.str();
}

}  // namespace zorconvert
