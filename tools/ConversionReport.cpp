#include "ConversionReport.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "ToolText.h"

#ifndef ZORCONVERT_VERSION
#error "ZORCONVERT_VERSION names the tool's version; the build defines it"
#endif

namespace zorconvert {

using velorin::platform::assets::AssetLedger;
using Json = nlohmann::ordered_json;

int UpgradeReport::CountReplaced() const {
    return static_cast<int>(
        std::count_if(objects.begin(), objects.end(), [](const LegacyObjectOutcome& o) {
            return o.result == LegacyObjectOutcome::Result::Replaced;
        }));
}

int LightReport::CountConverted(LightOutcome::Kind kind) const {
    return static_cast<int>(
        std::count_if(lights.begin(), lights.end(), [kind](const LightOutcome& l) {
            return l.kind == kind && l.result == LightOutcome::Result::Converted;
        }));
}

LedgerBalance Balance(const AssetLedger& before, const AssetLedger& after) {
    LedgerBalance balance;
    balance.outstanding = after - before;
    return balance;
}

namespace {

/// The ledger fields with their names, for both formats.
struct LedgerField {
    const char* key;
    const char* words;
    int AssetLedger::*field;
};
constexpr LedgerField kLedgerFields[] = {
    {"liveInstances", "live instances", &AssetLedger::liveInstances},
    {"instanceReferences", "instance references", &AssetLedger::instanceReferences},
    {"definitionReferences", "definition references", &AssetLedger::definitionReferences},
    {"openCollections", "open collections", &AssetLedger::openCollections},
    {"openIterators", "open property iterators", &AssetLedger::openIterators},
    {"overReleases", "releases past zero", &AssetLedger::overReleases},
    {"invalidCollectionReleases", "invalid collection releases",
     &AssetLedger::invalidCollectionReleases},
    {"invalidIteratorReleases", "invalid iterator releases", &AssetLedger::invalidIteratorReleases},
};

const char* ReasonCode(LegacyObjectOutcome::Result result) {
    switch (result) {
        case LegacyObjectOutcome::Result::Replaced: return "";
        case LegacyObjectOutcome::Result::NoDefinition: return "no-definition";
        case LegacyObjectOutcome::Result::CreationFailed: return "creation-failed";
        case LegacyObjectOutcome::Result::BaseLibrary: return "base-library";
        case LegacyObjectOutcome::Result::NotRequested: return "not-requested";
        case LegacyObjectOutcome::Result::NoLegacyLibrary: return "no-legacy-library";
    }
    return "";
}

std::string Quoted(const std::string& text) {
    return "\"" + EscapeText(text) + "\"";
}

std::string Describe(const LegacyObjectOutcome& o) {
    using Result = LegacyObjectOutcome::Result;
    switch (o.result) {
        case Result::Replaced:
            return "replaced by " + o.definition +
                   (o.newClass.empty() ? "" : " (" + o.newClass + ")");
        case Result::NoDefinition:
            return "left: no definition named " + Quoted(GetDefinitionName(o));
        case Result::CreationFailed: return "left: creation from " + o.definition + " failed";
        case Result::BaseLibrary: return "left: base asset library";
        case Result::NotRequested:
            return "left: own Phong/Lambert material (--replace-phong-lambert not given)";
        case Result::NoLegacyLibrary: return "left: the scene refers to no legacy library";
    }
    return "";
}

std::string FormatNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

std::string ExposureModeWords(int mode) {
    switch (mode) {
        case -1: return "no exposure mode";
        case 0: return "exposure value mode";
        case 1: return "camera mode";
        default: return "mode " + std::to_string(mode);
    }
}

/// Rows of cells as aligned columns, two spaces in from the left; every cell escaped.
void WriteTable(std::ostringstream& out, std::vector<std::vector<std::string>> rows) {
    for (auto& row : rows)
        for (std::string& cell : row) cell = EscapeText(cell);
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], row[c].size());
        }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string line = " ";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            line += ' ';
            line += rows[r][c];
            if (c + 1 < rows[r].size()) line += std::string(widths[c] - rows[r][c].size() + 1, ' ');
        }
        out << line << "\n";
        if (r == 0) {
            std::string rule = " ";
            for (std::size_t c = 0; c < widths.size(); ++c)
                rule += " " + std::string(widths[c], '-') + (c + 1 < widths.size() ? " " : "");
            out << rule << "\n";
        }
    }
}

std::string LightKindWords(const LightOutcome& l) {
    return l.kind == LightOutcome::Kind::DaylightPortal ? "daylight portal"
                                                        : "photometric " + l.photometricKind;
}

std::string Describe(const LightOutcome& l) {
    switch (l.result) {
        case LightOutcome::Result::Converted:
            return "converted to " + l.definition +
                   (l.customEnvironment.empty()
                        ? ""
                        : " (custom_environment: " + l.customEnvironment + ")");
        case LightOutcome::Result::Unchanged:
            return "left: no " + l.definition + " definition found";
        case LightOutcome::Result::Removed: return "removed";
    }
    return "";
}

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string GetDefinitionName(const LegacyObjectOutcome& outcome) {
    return outcome.definition.empty() ? GetDefinitionNameForLegacyName(outcome.lookupName)
                                      : outcome.definition;
}

std::string FormatReportTable(const ConversionReport& report) {
    std::ostringstream out;
    out << "zorconvert " << report.command << ": " << EscapeText(report.input) << " -> "
        << (report.dryRun ? "(dry run, nothing written)" : EscapeText(report.output)) << "\n";

    if (report.upgrade) {
        const UpgradeReport& u = *report.upgrade;
        out << "\nMaterial upgrade";
        if (u.libraryDocument.empty()) {
            out << ": no library document named " << Quoted(conventions::kLibraryDocumentName)
                << "; nothing to upgrade\n";
            if (!u.objects.empty()) {
                std::vector<std::vector<std::string>> rows{
                    {"Document", "Class", "Name", "Outcome"}};
                for (const LegacyObjectOutcome& o : u.objects)
                    rows.push_back({o.document, o.className, o.name, Describe(o)});
                WriteTable(out, rows);
                out << "  0 replaced, " << u.CountLeft() << " left\n";
            }
        } else {
            out << ": library document " << Quoted(u.libraryDocument);
            if (!u.libraryFile.empty()) out << " (" << EscapeText(u.libraryFile) << ")";
            out << "\n";
            if (u.baseLibrary)
                out << "  the document is the base asset library: the scene stays as it is\n";
            if (!u.objects.empty()) {
                std::vector<std::vector<std::string>> rows{
                    {"Document", "Class", "Name", "Outcome"}};
                for (const LegacyObjectOutcome& o : u.objects)
                    rows.push_back({o.document, o.className, o.name, Describe(o)});
                WriteTable(out, rows);
            }
            out << "  " << u.CountReplaced() << " replaced, " << u.CountLeft() << " left\n";
        }
    }

    if (report.lights) {
        const LightReport& l = *report.lights;
        out << "\nLights and exposure\n";
        if (!l.lights.empty()) {
            std::vector<std::vector<std::string>> rows{{"Node", "Light", "Kind", "Outcome"}};
            for (const LightOutcome& light : l.lights)
                rows.push_back({light.node.empty() ? "-" : light.node, light.name,
                                LightKindWords(light), Describe(light)});
            WriteTable(out, rows);
        }
        out << "  "
            << Plural(l.CountConverted(LightOutcome::Kind::PhotometricLight), "photometric light",
                      "photometric lights")
            << " and "
            << Plural(l.CountConverted(LightOutcome::Kind::DaylightPortal), "portal", "portals")
            << " converted\n";
        if (l.daylightSystems.empty()) out << "  no daylight system\n";
        for (const DaylightSystemOutcome& d : l.daylightSystems)
            out << "  daylight system " << Quoted(d.name) << ": "
                << (d.removed ? "removed" : "left (not of the removable shape)") << "\n";
        for (const std::string& environment : l.environmentsMade)
            out << "  environment made: " << Quoted(environment) << "\n";
        const ToneMapperOutcome& t = l.toneMapper;
        switch (t.result) {
            case ToneMapperOutcome::Result::NoExposureControl:
                out << "  no exposure control: no tone mapper\n";
                break;
            case ToneMapperOutcome::Result::Missing:
                out << "  exposure control " << Quoted(t.exposureControl)
                    << ": no tone mapper could be made\n";
                break;
            case ToneMapperOutcome::Result::Made:
            case ToneMapperOutcome::Result::Reused:
                out << "  tone mapper " << Quoted(t.name) << ": "
                    << (t.result == ToneMapperOutcome::Result::Made ? "made" : "reused")
                    << ", exposure value "
                    << (t.exposureValue ? FormatNumber(*t.exposureValue)
                                        : std::string("unreadable"))
                    << " (from " << Quoted(t.exposureControl) << ", "
                    << ExposureModeWords(t.exposureMode) << ")\n";
                break;
        }
    }

    if (report.ledger) {
        out << "\nAsset ledger: ";
        if (report.ledger->IsBalanced()) {
            out << "balanced (everything handed out was given back)\n";
        } else {
            out << "NOT balanced:";
            bool first = true;
            for (const LedgerField& f : kLedgerFields) {
                const int value = report.ledger->outstanding.*f.field;
                if (value == 0) continue;
                out << (first ? " " : ", ") << value << " " << f.words;
                first = false;
            }
            out << "\n";
        }
    }
    return out.str();
}

Json FormatReportEntry(const ConversionReport& report) {
    Json json = Json::object();
    json["input"] = report.input;
    json["output"] = report.dryRun ? Json(nullptr) : Json(report.output);
    json["status"] = "done";
    json["exitCode"] = 0;
    json["error"] = nullptr;
    if (report.upgrade) {
        const UpgradeReport& u = *report.upgrade;
        Json upgrade = Json::object();
        upgrade["libraryDocument"] =
            u.libraryDocument.empty() ? Json(nullptr) : Json(u.libraryDocument);
        upgrade["libraryFile"] = u.libraryFile;
        upgrade["baseLibrary"] = u.baseLibrary;
        upgrade["replacePhongLambert"] = u.replacePhongLambert;
        upgrade["processed"] = u.processed;
        Json objects = Json::array();
        for (const LegacyObjectOutcome& o : u.objects) {
            Json object = Json::object();
            object["document"] = o.document;
            object["class"] = o.className;
            object["name"] = o.name;
            object["lookupName"] = o.lookupName;
            if (o.result == LegacyObjectOutcome::Result::Replaced) {
                object["result"] = "replaced";
                object["definition"] = o.definition;
                object["newClass"] = o.newClass;
            } else {
                object["result"] = "left";
                object["reason"] = ReasonCode(o.result);
                object["definition"] = o.definition.empty() ? Json(nullptr) : Json(o.definition);
            }
            objects.push_back(std::move(object));
        }
        upgrade["objects"] = std::move(objects);
        upgrade["replaced"] = u.CountReplaced();
        upgrade["left"] = u.CountLeft();
        json["upgrade"] = std::move(upgrade);
    }
    if (report.lights) {
        const LightReport& l = *report.lights;
        Json lights = Json::object();
        Json list = Json::array();
        for (const LightOutcome& light : l.lights) {
            Json entry = Json::object();
            entry["name"] = light.name;
            entry["node"] = light.node;
            entry["kind"] = light.kind == LightOutcome::Kind::DaylightPortal ? "daylight-portal"
                                                                             : "photometric";
            if (light.kind == LightOutcome::Kind::PhotometricLight)
                entry["photometricKind"] = light.photometricKind;
            entry["result"] = light.result == LightOutcome::Result::Converted ? "converted"
                              : light.result == LightOutcome::Result::Removed ? "removed"
                                                                              : "unchanged";
            entry["definition"] = light.definition;
            if (!light.customEnvironment.empty())
                entry["customEnvironment"] = light.customEnvironment;
            list.push_back(std::move(entry));
        }
        lights["lights"] = std::move(list);
        lights["photometricLightsConverted"] =
            l.CountConverted(LightOutcome::Kind::PhotometricLight);
        lights["portalsConverted"] = l.CountConverted(LightOutcome::Kind::DaylightPortal);
        Json systems = Json::array();
        for (const DaylightSystemOutcome& d : l.daylightSystems)
            systems.push_back(Json{{"name", d.name}, {"removed", d.removed}});
        lights["daylightSystems"] = std::move(systems);
        lights["daylightSystemsRemoved"] = static_cast<int>(
            std::count_if(l.daylightSystems.begin(), l.daylightSystems.end(),
                          [](const DaylightSystemOutcome& d) { return d.removed; }));
        lights["environmentsMade"] = l.environmentsMade;
        Json toneMapper = Json::object();
        const ToneMapperOutcome& t = l.toneMapper;
        toneMapper["result"] = t.result == ToneMapperOutcome::Result::NoExposureControl
                                   ? "no-exposure-control"
                               : t.result == ToneMapperOutcome::Result::Missing ? "missing"
                               : t.result == ToneMapperOutcome::Result::Made    ? "made"
                                                                                : "reused";
        toneMapper["exposureControl"] =
            t.exposureControl.empty() ? Json(nullptr) : Json(t.exposureControl);
        toneMapper["exposureMode"] = t.exposureMode < 0 ? Json(nullptr) : Json(t.exposureMode);
        toneMapper["name"] = t.name.empty() ? Json(nullptr) : Json(t.name);
        toneMapper["exposureValue"] = t.exposureValue ? Json(*t.exposureValue) : Json(nullptr);
        lights["toneMapper"] = std::move(toneMapper);
        json["lights"] = std::move(lights);
    }
    if (report.ledger) {
        Json ledger = Json::object();
        ledger["balanced"] = report.ledger->IsBalanced();
        for (const LedgerField& f : kLedgerFields)
            ledger[f.key] = report.ledger->outstanding.*f.field;
        json["assetLedger"] = std::move(ledger);
    }
    return json;
}

Json FormatFailedEntry(const std::string& input, const std::string& output, int exitCode,
                       const std::string& error) {
    Json json = Json::object();
    json["input"] = input;
    json["output"] = output.empty() ? Json(nullptr) : Json(output);
    json["status"] = "failed";
    json["exitCode"] = exitCode;
    json["error"] = error;
    return json;
}

namespace {

/// A count of the summary, and where it is found in an entry.
struct SummaryCount {
    const char* key;
    const char* section;
    const char* count;
};
constexpr SummaryCount kSummaryCounts[] = {
    {"replaced", "upgrade", "replaced"},
    {"left", "upgrade", "left"},
    {"photometricLightsConverted", "lights", "photometricLightsConverted"},
    {"portalsConverted", "lights", "portalsConverted"},
    {"daylightSystemsRemoved", "lights", "daylightSystemsRemoved"},
    {"translated", "translation", "translated"},
    {"untranslated", "translation", "left"},
};

}  // namespace

Json MakeReportDocument(const std::string& command, bool dryRun, const std::vector<Json>& entries) {
    Json json = Json::object();
    json["reportVersion"] = kReportVersion;
    json["tool"] = "zorconvert";
    json["toolVersion"] = ZORCONVERT_VERSION;
    json["command"] = command;
    json["dryRun"] = dryRun;
    json["inputs"] = Json::array();
    Json summary = Json::object();
    int done = 0;
    for (const Json& entry : entries) {
        if (entry.value("status", "") == "done") ++done;
        json["inputs"].push_back(entry);
    }
    summary["inputs"] = static_cast<int>(entries.size());
    summary["done"] = done;
    summary["failed"] = static_cast<int>(entries.size()) - done;
    for (const SummaryCount& c : kSummaryCounts) {
        long long total = 0;
        for (const Json& entry : entries) {
            const auto section = entry.find(c.section);
            if (section == entry.end() || !section->is_object()) continue;
            const auto count = section->find(c.count);
            if (count != section->end() && count->is_number_integer())
                total += count->get<long long>();
        }
        summary[c.key] = total;
    }
    json["summary"] = std::move(summary);
    return json;
}

std::string DumpReportJson(const Json& json) {
    // Names from a scene need not be UTF-8; a report must be written all the same.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string FormatReportSummary(const ConversionReport& report) {
    std::vector<std::string> parts;
    if (report.upgrade) {
        const UpgradeReport& u = *report.upgrade;
        std::string part = std::to_string(u.CountReplaced()) + " replaced, " +
                           std::to_string(u.CountLeft()) + " left";
        const int phongLambert = static_cast<int>(
            std::count_if(u.objects.begin(), u.objects.end(), [](const LegacyObjectOutcome& o) {
                return o.result == LegacyObjectOutcome::Result::NoLegacyLibrary;
            }));
        if (u.libraryDocument.empty() && phongLambert == 0)
            part += " (the scene refers to no \"" + std::string(conventions::kLibraryDocumentName) +
                    "\" document)";
        if (u.replacePhongLambert) {
            if (phongLambert > 0)
                part += "; " +
                        Plural(phongLambert, "Phong/Lambert material", "Phong/Lambert materials") +
                        " left: the scene refers to no legacy library, so "
                        "--replace-phong-lambert had no effect";
            else if (u.libraryDocument.empty())
                part +=
                    "; --replace-phong-lambert had no effect: the scene has no Phong or "
                    "Lambert materials";
            else if (u.baseLibrary)
                part +=
                    "; --replace-phong-lambert had no effect: the scene uses the base asset "
                    "library, which is left as it is";
        } else if (u.baseLibrary) {
            part += " (the scene uses the base asset library, which is left as it is)";
        }
        parts.push_back(part);
    }
    if (report.lights) {
        const LightReport& l = *report.lights;
        std::string part =
            Plural(l.CountConverted(LightOutcome::Kind::PhotometricLight), "photometric light",
                   "photometric lights") +
            " and " +
            Plural(l.CountConverted(LightOutcome::Kind::DaylightPortal), "portal", "portals") +
            " converted";
        const auto removed =
            std::count_if(l.daylightSystems.begin(), l.daylightSystems.end(),
                          [](const DaylightSystemOutcome& d) { return d.removed; });
        if (removed > 0)
            part += ", " +
                    Plural(static_cast<int>(removed), "daylight system", "daylight systems") +
                    " removed";
        if (l.toneMapper.result == ToneMapperOutcome::Result::Made) part += ", tone mapper made";
        parts.push_back(part);
    }
    // A library file given for nothing to be made from it is worth a word.
    if (!report.libraryFile.empty()) {
        const bool upgradeUsed = report.upgrade && !report.upgrade->libraryDocument.empty() &&
                                 !report.upgrade->baseLibrary;
        const bool lightsUsed = report.lights && !report.lights->lights.empty();
        if (!upgradeUsed && !lightsUsed)
            parts.push_back("--library had no effect: " +
                            std::string(report.lights && !report.upgrade
                                            ? "the scene has no Orrin lights or portals"
                                        : !report.lights
                                            ? "the scene refers to no legacy library"
                                            : "the scene refers to no legacy library and has no "
                                              "Orrin lights or portals"));
    }
    if (report.ledger && !report.ledger->IsBalanced())
        parts.push_back("the asset ledger is NOT balanced");
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

}  // namespace zorconvert
