/*
 * Turns a finished ConversionReport into text: a table for reading, a JSON entry or whole
 * document, and a one-line summary. The same outcome rows feed each form, and shared helpers for
 * codes, words and counts keep the forms in agreement. A document is either streamed from one
 * report through JsonTextWriter or assembled from parsed entries by MakeReportDocument, so both
 * paths must write the same keys in the same order. ReportTexts stores the characters that row
 * views point to, and must therefore outlive the rows being written.
 */
#include "ConversionReport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <unordered_map>

#include "JsonText.h"
#include "ToolText.h"

#ifndef ZORCONVERT_VERSION
#error "ZORCONVERT_VERSION names the tool's version; the build defines it"
#endif

namespace zorconvert {

using velorin::platform::assets::AssetLedger;
using Json = nlohmann::ordered_json;

// Walks the rows on each call and keeps no running total, so it can be asked at any time after the
// results are filled in. CreationFailed does not count: only an object that was really replaced
// does.
int UpgradeReport::CountReplaced() const {
    return static_cast<int>(
        std::count_if(objects.begin(), objects.end(), [](const LegacyObjectOutcome& o) {
            return o.result == LegacyObjectOutcome::Result::Replaced;
        }));
}

// Both tests must hold: a portal that was found but left Unchanged counts for neither kind. An
// empty list gives 0.
int LightReport::CountConverted(LightOutcome::Kind kind) const {
    return static_cast<int>(
        std::count_if(lights.begin(), lights.end(), [kind](const LightOutcome& l) {
            return l.kind == kind && l.result == LightOutcome::Result::Converted;
        }));
}

// Holding the base keeps its blocks alive, so views into them stay valid as long as this object
// does. Keep and Share below write to and search only this object's own store, so a text the base
// already has is stored again when it is asked for here.
ReportTexts::ReportTexts(std::shared_ptr<const ReportTexts> base) : mBase(std::move(base)) {}

// Frees the blocks, and with them the characters behind every view that Keep and Share handed out.
ReportTexts::~ReportTexts() = default;

namespace {

/// The size of the blocks texts are kept in; a longer text gets a block of its own.
constexpr std::size_t kTextBlockSize = 1 << 16;

}  // namespace

// Copies the text into the current block and moves the write position on. The characters stay
// where they are when mBlocks grows, because the list holds pointers to the blocks. The view
// carries its length, and no ending null is stored.
std::string_view ReportTexts::Keep(std::string_view text) {
    // An empty text takes no space and opens no block; its view has a null data pointer, so all
    // empty views from here also compare as the same place in OutcomeTexts.
    if (text.empty()) return {};
    // A text is never split, so what remains of the old block is given up when it does not fit.
    // With 40 bytes left, a text of 100 opens a block of 65536 and leaves 65436. A text of 70000
    // gets exactly 70000 and leaves 0, so the next text opens a block again.
    if (text.size() > mLeft) {
        const std::size_t size = std::max(text.size(), kTextBlockSize);
        mBlocks.push_back(std::make_unique<char[]>(size));
        mNext = mBlocks.back().get();
        mLeft = size;
    }
    char* kept = mNext;
    std::copy(text.begin(), text.end(), kept);
    mNext += text.size();
    mLeft -= text.size();
    return {kept, text.size()};
}

// Gives equal texts one place in memory, which OutcomeTexts relies on to recognise rows by
// address. Use Keep for texts that seldom repeat, since it spares the look-up and the set entry.
std::string_view ReportTexts::Share(std::string_view text) {
    const auto found = mShared.find(text);
    if (found != mShared.end()) return *found;
    const std::string_view kept = Keep(text);
    // The set must hold the kept view and not the caller's, whose characters may be gone by the
    // next look-up.
    mShared.insert(kept);
    return kept;
}

// What was already held before the run cancels out: 3 live instances before and 5 after leave 2
// outstanding. The order matters, as swapping the two would turn every sign around.
LedgerBalance Balance(const AssetLedger& before, const AssetLedger& after) {
    LedgerBalance balance;
    balance.outstanding = after - before;
    return balance;
}

namespace {

/// The ledger fields with their names, for both formats.
struct LedgerField {
    // The name in the JSON report, which programs read; the words beside it are only for the
    // table.
    const char* key;
    const char* words;
    // A pointer to the member, so that one loop can read every counter of any AssetLedger with
    // ledger.*field.
    int AssetLedger::*field;
};
// The order here is the order in both formats. A counter added to AssetLedger appears in neither
// until it has a row here.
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

// The values of "reason" in the JSON entry, so changing one changes the report format. Replaced
// has none, because WriteLegacyObjectJson asks only for objects that were left.
const char* ReasonCode(LegacyObjectOutcome::Result result) {
    switch (result) {
        case LegacyObjectOutcome::Result::Replaced: return "";
        case LegacyObjectOutcome::Result::NoDefinition: return "no-definition";
        case LegacyObjectOutcome::Result::CreationFailed: return "creation-failed";
        case LegacyObjectOutcome::Result::BaseLibrary: return "base-library";
        case LegacyObjectOutcome::Result::NotRequested: return "not-requested";
        case LegacyObjectOutcome::Result::NoLegacyLibrary: return "no-legacy-library";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new result is added without a code.
    return "";
}

const char* LightKindCode(LightOutcome::Kind kind) {
    switch (kind) {
        case LightOutcome::Kind::PhotometricLight: return "photometric";
        case LightOutcome::Kind::DaylightPortal: return "daylight-portal";
    }
    return "";
}

const char* LightResultCode(LightOutcome::Result result) {
    switch (result) {
        case LightOutcome::Result::Converted: return "converted";
        case LightOutcome::Result::Unchanged: return "unchanged";
        case LightOutcome::Result::Removed: return "removed";
    }
    return "";
}

// Used by both formats: the table line for a tone mapper prints "made" or "reused" straight from
// here.
const char* ToneMapperResultCode(ToneMapperOutcome::Result result) {
    switch (result) {
        case ToneMapperOutcome::Result::NoExposureControl: return "no-exposure-control";
        case ToneMapperOutcome::Result::Made: return "made";
        case ToneMapperOutcome::Result::Reused: return "reused";
        case ToneMapperOutcome::Result::Missing: return "missing";
    }
    return "";
}

/// What became of a legacy object, in words, into text (which it replaces).
void Describe(const LegacyObjectOutcome& outcome, std::string& text) {
    using Result = LegacyObjectOutcome::Result;
    // Each case starts with assign, so whatever the string held is dropped while its storage can
    // be used again. The texts read here decide what OutcomeTexts::Key must contain: a case that
    // reads a further field needs that field in the key too.
    switch (outcome.result) {
        case Result::Replaced:
            text.assign("replaced by ").append(outcome.definition);
            // The class is an addition in brackets and is left out when it was not noted, so that
            // no empty pair of brackets appears.
            if (!outcome.newClass.empty()) text.append(" (").append(outcome.newClass).append(")");
            return;
        case Result::NoDefinition:
            // Here the definition was not found and may be empty, so the name comes from
            // GetDefinitionName, which can derive it from the lookup name. This is the one case
            // whose text depends on lookupName.
            text.assign("left: no definition named ").append(QuoteText(GetDefinitionName(outcome)));
            return;
        case Result::CreationFailed:
            text.assign("left: creation from ").append(outcome.definition).append(" failed");
            return;
        case Result::BaseLibrary: text.assign("left: base asset library"); return;
        case Result::NotRequested:
            text.assign("left: own Phong/Lambert material (--replace-phong-lambert not given)");
            return;
        case Result::NoLegacyLibrary:
            text.assign("left: the scene refers to no legacy library");
            return;
    }
    text.clear();
}

// For the table only, with four decimals: 12.5 becomes "12.5000". The JSON report writes the
// number itself through JsonTextWriter::Double.
std::string FormatNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// -1 marks that there is no mode; a mode without words of its own is shown by its number, so 7
// reads "mode 7".
std::string ExposureModeWords(int mode) {
    switch (mode) {
        case -1: return "no exposure mode";
        case conventions::kExposureModeValue: return "exposure value mode";
        case conventions::kExposureModeCamera: return "camera mode";
        default: return "mode " + std::to_string(mode);
    }
}

void LightKindWords(const LightOutcome& light, std::string& text) {
    // Only a photometric light has a photometricKind worth showing; WriteLightJson makes the same
    // distinction.
    if (light.kind == LightOutcome::Kind::DaylightPortal)
        text.assign("daylight portal");
    else
        text.assign("photometric ").append(light.photometricKind);
}

/// What became of a light, in words, into text (which it replaces).
void Describe(const LightOutcome& light, std::string& text) {
    switch (light.result) {
        case LightOutcome::Result::Converted:
            text.assign("converted to ").append(light.definition);
            if (!light.customEnvironment.empty())
                text.append(" (custom_environment: ").append(light.customEnvironment).append(")");
            return;
        // For an unchanged light, definition holds the name that was looked for, not one that was
        // used.
        case LightOutcome::Result::Unchanged:
            text.assign("left: no ").append(light.definition).append(" definition found");
            return;
        case LightOutcome::Result::Removed: text.assign("removed"); return;
    }
    text.clear();
}

/// A table of a heading and a row per item, each row's cells made when it is written.
template <typename Item, typename RowOf>
void WriteItemTable(std::ostream& out, const std::vector<std::string>& heading,
                    const std::vector<Item>& items, RowOf rowOf) {
    // Row 0 is the heading and row n is items[n - 1], hence the one row more than there are items.
    // The table may ask for the same row more than once, so rowOf must fill in the same cells each
    // time and have no other effect.
    WriteColumnViews(
        out, items.size() + 1,
        [&](std::size_t row, TableRow& cells) {
            // The cells object is passed in again for each row, so it is set to the heading's
            // column count before anything is filled in.
            cells.Reset(heading.size());
            if (row == 0)
                for (std::size_t column = 0; column < heading.size(); ++column)
                    cells.Set(column, heading[column]);
            else
                rowOf(items[row - 1], cells);
        },
        true);
}

// Only exactly 1 takes the singular: "1 portal", but "0 portals" and "2 portals".
std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

int CountDaylightSystemsRemoved(const LightReport& lights) {
    return static_cast<int>(
        std::count_if(lights.daylightSystems.begin(), lights.daylightSystems.end(),
                      [](const DaylightSystemOutcome& system) { return system.removed; }));
}

/// The scene's own Phong and Lambert materials left because there was no legacy library.
int CountLeftWithoutLibrary(const UpgradeReport& upgrade) {
    return static_cast<int>(std::count_if(
        upgrade.objects.begin(), upgrade.objects.end(), [](const LegacyObjectOutcome& object) {
            return object.result == LegacyObjectOutcome::Result::NoLegacyLibrary;
        }));
}

// Shared by the table and the summary line so that they read alike. Zero counts are spelled out as
// well: "0 photometric lights and 1 portal converted".
std::string ConvertedLightsWords(const LightReport& lights) {
    return Plural(lights.CountConverted(LightOutcome::Kind::PhotometricLight), "photometric light",
                  "photometric lights") +
           " and " +
           Plural(lights.CountConverted(LightOutcome::Kind::DaylightPortal), "portal", "portals") +
           " converted";
}

// The table report, section by section ------------------------------------------------------

/// The texts of the outcome column: rows share a few (a definition and the class made from it,
/// a reason), so each is composed once and the table, which reads every row twice, takes it
/// from here. Rows are told apart by where their texts lie: rows that share a text share where
/// it lies (ReportTexts::Share), and equal texts that lie apart only make another entry.
class OutcomeTexts {
public:
    // The returned view points into the map's string, so it is valid as long as this object lives.
    // A thousand rows replaced by one definition and one class, both shared, take one entry and
    // one call of Describe.
    std::string_view Of(const LegacyObjectOutcome& outcome) {
        // The lookup name is part of the key only where the text depends on it. Otherwise objects
        // with different names but the same outcome would each get an entry of their own.
        const bool byLookupName = outcome.result == LegacyObjectOutcome::Result::NoDefinition;
        const Key key{outcome.result, outcome.definition, outcome.newClass,
                      byLookupName ? outcome.lookupName : std::string_view()};
        // A new key starts with an empty string, filled at once below; a known key is left as it
        // is, and its text is not composed again.
        const auto [found, isNew] = mTexts.try_emplace(key);
        if (isNew) Describe(outcome, found->second);
        return found->second;
    }

private:
    // Holds views and no copies, so the rows must stay alive and unmoved while this object is in
    // use.
    struct Key {
        LegacyObjectOutcome::Result result;
        std::string_view definition, newClass, lookupName;
        bool operator==(const Key& other) const {
            // Compares address and length without reading a character. That is enough for
            // correctness, since a view of the same place and length has the same text.
            const auto same = [](std::string_view a, std::string_view b) {
                return a.data() == b.data() && a.size() == b.size();
            };
            return result == other.result && same(definition, other.definition) &&
                   same(newClass, other.newClass) && same(lookupName, other.lookupName);
        }
    };
    struct KeyHash {
        // Uses just what the comparison uses, so equal keys hash equally. Multiplying after each
        // text makes its position count: the same view as definition and as newClass gives
        // different hashes.
        std::size_t operator()(const Key& key) const {
            std::size_t hash = static_cast<std::size_t>(key.result);
            for (const std::string_view text : {key.definition, key.newClass, key.lookupName})
                hash = (hash ^ reinterpret_cast<std::uintptr_t>(text.data()) ^ text.size()) *
                       UINT64_C(0x9E3779B97F4A7C15);
            // Brings the high bits down into the low ones, for a map that picks its bucket by the
            // low bits.
            return hash ^ (hash >> 29);
        }
    };
    std::unordered_map<Key, std::string, KeyHash> mTexts;  // the strings stay put as it grows
};

void WriteLegacyObjectTable(std::ostream& out, const UpgradeReport& upgrade) {
    // Without rows nothing is written, not even the heading.
    if (upgrade.objects.empty()) return;
    // Must outlive the WriteItemTable call, because the outcome cells refer to strings stored in
    // it.
    OutcomeTexts outcomes;
    WriteItemTable(out, {"Document", "Class", "Name", "Outcome"}, upgrade.objects,
                   [&](const LegacyObjectOutcome& object, TableRow& cells) {
                       cells.Set(0, object.document);
                       cells.Set(1, object.className);
                       cells.Set(2, object.name);
                       cells.Set(3, outcomes.Of(object));
                   });
}

void WriteUpgradeSection(std::ostream& out, const UpgradeReport& upgrade) {
    out << "\nMaterial upgrade";
    // Rows are possible without a library document: the scene's own Phong and Lambert materials,
    // noted as NoLegacyLibrary. They are listed here too, and none can have been replaced, so the
    // 0 is written as it stands. Two such materials end in "0 replaced, 2 left".
    if (upgrade.libraryDocument.empty()) {
        out << ": no library document named " << QuoteText(conventions::kLibraryDocumentName)
            << "; nothing to upgrade\n";
        if (upgrade.objects.empty()) return;
        WriteLegacyObjectTable(out, upgrade);
        out << "  0 replaced, " << upgrade.CountLeft() << " left\n";
        return;
    }
    // Names from the scene are quoted and paths escaped before they reach the output, as they may
    // hold any characters.
    out << ": library document " << QuoteText(upgrade.libraryDocument);
    if (!upgrade.libraryFile.empty()) out << " (" << EscapeText(upgrade.libraryFile) << ")";
    out << "\n";
    if (upgrade.baseLibrary)
        out << "  the document is the base asset library: the scene stays as it is\n";
    WriteLegacyObjectTable(out, upgrade);
    out << "  " << upgrade.CountReplaced() << " replaced, " << upgrade.CountLeft() << " left\n";
}

void WriteToneMapperLine(std::ostream& out, const ToneMapperOutcome& toneMapper) {
    switch (toneMapper.result) {
        case ToneMapperOutcome::Result::NoExposureControl:
            out << "  no exposure control: no tone mapper\n";
            break;
        case ToneMapperOutcome::Result::Missing:
            out << "  exposure control " << QuoteText(toneMapper.exposureControl)
                << ": no tone mapper could be made\n";
            break;
        case ToneMapperOutcome::Result::Made:
        case ToneMapperOutcome::Result::Reused:
            // Made and Reused share one line and differ in a single word. An absent exposure value
            // means it could not be read and is shown as "unreadable", so that it is not mistaken
            // for 0.
            out << "  tone mapper " << QuoteText(toneMapper.name) << ": "
                << ToneMapperResultCode(toneMapper.result) << ", exposure value "
                << (toneMapper.exposureValue ? FormatNumber(*toneMapper.exposureValue)
                                             : std::string("unreadable"))
                << " (from " << QuoteText(toneMapper.exposureControl) << ", "
                << ExposureModeWords(toneMapper.exposureMode) << ")\n";
            break;
    }
}

void WriteLightsSection(std::ostream& out, const LightReport& lights) {
    out << "\nLights and exposure\n";
    // The table is left out when there are no lights, but the lines after it are written all the
    // same, so the section says that nothing was converted.
    if (!lights.lights.empty())
        WriteItemTable(out, {"Node", "Light", "Kind", "Outcome"}, lights.lights,
                       [](const LightOutcome& light, TableRow& cells) {
                           // A light without a node gets a dash, so the column does not look as if
                           // it had been forgotten. The JSON keeps the empty string.
                           cells.Set(0, light.node.empty() ? "-" : light.node);
                           cells.Set(1, light.name);
                           // These words are composed for the row and stored nowhere else, so they
                           // are written into strings that belong to the cells, unlike the node
                           // and name, which lie in the report.
                           LightKindWords(light, cells.Own(2));
                           Describe(light, cells.Own(3));
                       });
    out << "  " << ConvertedLightsWords(lights) << "\n";
    if (lights.daylightSystems.empty()) out << "  no daylight system\n";
    // Systems that were left are listed too, while the summary mentions only those removed.
    for (const DaylightSystemOutcome& system : lights.daylightSystems)
        out << "  daylight system " << QuoteText(system.name) << ": "
            << (system.removed ? "removed" : "left (not of the removable shape)") << "\n";
    for (const std::string& environment : lights.environmentsMade)
        out << "  environment made: " << QuoteText(environment) << "\n";
    WriteToneMapperLine(out, lights.toneMapper);
}

void WriteLedgerSection(std::ostream& out, const LedgerBalance& ledger) {
    out << "\nAsset ledger: ";
    // The verdict comes from IsBalanced; the loop below only says what is outstanding.
    if (ledger.IsBalanced()) {
        out << "balanced (everything handed out was given back)\n";
        return;
    }
    out << "NOT balanced:";
    bool first = true;
    for (const LedgerField& field : kLedgerFields) {
        // Reads the counter that this row of the table points to. Zeros are skipped: 2 live
        // instances and 3 open iterators give "NOT balanced: 2 live instances, 3 open property
        // iterators".
        const int value = ledger.outstanding.*field.field;
        if (value == 0) continue;
        out << (first ? " " : ", ") << value << " " << field.words;
        first = false;
    }
    out << "\n";
}

// The JSON entry, section by section, written as text (see JsonTextWriter) ------------------

void WriteLegacyObjectJson(JsonTextWriter& json, const LegacyObjectOutcome& outcome) {
    // Each Key call must be followed by exactly one value, here and in the functions below, or the
    // text is no longer JSON.
    json.BeginObject();
    json.Key("document");
    json.String(outcome.document);
    json.Key("class");
    json.String(outcome.className);
    json.Key("name");
    json.String(outcome.name);
    json.Key("lookupName");
    json.String(outcome.lookupName);
    json.Key("result");
    // "result" has only two values, and whatever was not replaced reads "left" with the finer
    // distinction in "reason". A replaced object has "newClass" and no "reason", so a reader
    // should look at "result" first.
    if (outcome.result == LegacyObjectOutcome::Result::Replaced) {
        json.String("replaced");
        json.Key("definition");
        json.String(outcome.definition);
        json.Key("newClass");
        json.String(outcome.newClass);
    } else {
        json.String("left");
        json.Key("reason");
        json.String(ReasonCode(outcome.result));
        json.Key("definition");
        json.StringOrNull(outcome.definition);
    }
    json.EndObject();
}

void WriteUpgradeJson(JsonTextWriter& json, const UpgradeReport& upgrade) {
    json.BeginObject();
    json.Key("libraryDocument");
    json.StringOrNull(upgrade.libraryDocument);
    json.Key("libraryFile");
    json.String(upgrade.libraryFile);
    json.Key("baseLibrary");
    json.Bool(upgrade.baseLibrary);
    json.Key("replacePhongLambert");
    json.Bool(upgrade.replacePhongLambert);
    json.Key("processed");
    json.Bool(upgrade.processed);
    json.Key("objects");
    json.BeginArray();
    for (const LegacyObjectOutcome& outcome : upgrade.objects) WriteLegacyObjectJson(json, outcome);
    json.EndArray();
    // SumCount finds this key and "left" by name through kSummaryCounts. Renamed here alone, the
    // count would silently become 0 in the summary of a document made from entries.
    json.Key("replaced");
    json.Integer(upgrade.CountReplaced());
    json.Key("left");
    json.Integer(upgrade.CountLeft());
    json.EndObject();
}

void WriteLightJson(JsonTextWriter& json, const LightOutcome& light) {
    json.BeginObject();
    json.Key("name");
    json.String(light.name);
    json.Key("node");
    json.String(light.node);
    json.Key("kind");
    json.String(LightKindCode(light.kind));
    // Left out for a portal, not written as empty, so a reader must allow for the key being
    // absent.
    if (light.kind == LightOutcome::Kind::PhotometricLight) {
        json.Key("photometricKind");
        json.String(light.photometricKind);
    }
    json.Key("result");
    json.String(LightResultCode(light.result));
    json.Key("definition");
    json.String(light.definition);
    if (!light.customEnvironment.empty()) {
        json.Key("customEnvironment");
        json.String(light.customEnvironment);
    }
    json.EndObject();
}

void WriteToneMapperJson(JsonTextWriter& json, const ToneMapperOutcome& toneMapper) {
    json.BeginObject();
    json.Key("result");
    json.String(ToneMapperResultCode(toneMapper.result));
    json.Key("exposureControl");
    json.StringOrNull(toneMapper.exposureControl);
    json.Key("exposureMode");
    // A negative mode means there is none, and becomes null so that -1 is not read as a mode.
    if (toneMapper.exposureMode < 0)
        json.Null();
    else
        json.Integer(toneMapper.exposureMode);
    json.Key("name");
    json.StringOrNull(toneMapper.name);
    json.Key("exposureValue");
    // The key is there in either case; null says that no value could be read, which is different
    // from an exposure value of 0.
    if (toneMapper.exposureValue)
        json.Double(*toneMapper.exposureValue);
    else
        json.Null();
    json.EndObject();
}

void WriteDaylightSystemsJson(JsonTextWriter& json, const LightReport& lights) {
    json.BeginArray();
    for (const DaylightSystemOutcome& system : lights.daylightSystems) {
        json.BeginObject();
        json.Key("name");
        json.String(system.name);
        json.Key("removed");
        json.Bool(system.removed);
        json.EndObject();
    }
    json.EndArray();
}

void WriteLightsJson(JsonTextWriter& json, const LightReport& lights) {
    json.BeginObject();
    json.Key("lights");
    json.BeginArray();
    for (const LightOutcome& light : lights.lights) WriteLightJson(json, light);
    json.EndArray();
    // This count, the next one and "daylightSystemsRemoved" below are also looked up by name in
    // kSummaryCounts.
    json.Key("photometricLightsConverted");
    json.Integer(lights.CountConverted(LightOutcome::Kind::PhotometricLight));
    json.Key("portalsConverted");
    json.Integer(lights.CountConverted(LightOutcome::Kind::DaylightPortal));
    json.Key("daylightSystems");
    WriteDaylightSystemsJson(json, lights);
    json.Key("daylightSystemsRemoved");
    json.Integer(CountDaylightSystemsRemoved(lights));
    json.Key("environmentsMade");
    json.BeginArray();
    for (const std::string& environment : lights.environmentsMade) json.String(environment);
    json.EndArray();
    json.Key("toneMapper");
    WriteToneMapperJson(json, lights.toneMapper);
    json.EndObject();
}

void WriteLedgerJson(JsonTextWriter& json, const LedgerBalance& ledger) {
    json.BeginObject();
    json.Key("balanced");
    json.Bool(ledger.IsBalanced());
    // Unlike the table, this lists the zeros too, so the same keys are present whether or not the
    // ledger balances.
    for (const LedgerField& field : kLedgerFields) {
        json.Key(field.key);
        json.Integer(ledger.outstanding.*field.field);
    }
    json.EndObject();
}

void WriteReportEntryJson(JsonTextWriter& json, const ConversionReport& report) {
    json.BeginObject();
    json.Key("input");
    json.String(report.input);
    json.Key("output");
    // A dry run writes no scene, so the output path is null even if the report holds one.
    if (report.dryRun)
        json.Null();
    else
        json.String(report.output);
    // These are constants because a ConversionReport describes a run that succeeded. A failed run
    // goes through FormatFailedEntry, which starts with the same five keys in the same order.
    json.Key("status");
    json.String("done");
    json.Key("exitCode");
    json.Integer(0);
    json.Key("error");
    json.Null();
    // A section whose report is absent is omitted and not written as null. SumCount allows for
    // that and adds nothing for it.
    if (report.upgrade) {
        json.Key("upgrade");
        WriteUpgradeJson(json, *report.upgrade);
    }
    if (report.lights) {
        json.Key("lights");
        WriteLightsJson(json, *report.lights);
    }
    if (report.ledger) {
        json.Key("assetLedger");
        WriteLedgerJson(json, *report.ledger);
    }
    json.EndObject();
}

/// About the length of an entry's text, so that it is reserved once: a row takes about 300
/// bytes, most of it the layout.
std::size_t EstimateEntrySize(const ConversionReport& report) {
    // A thousand objects and ten lights give 2048 + 320000 + 3200 = 325248 bytes. A poor estimate
    // only costs a reallocation or some spare memory; the text is the same.
    std::size_t size = 2048;
    if (report.upgrade) size += report.upgrade->objects.size() * 320;
    if (report.lights) size += report.lights->lights.size() * 320;
    return size;
}

}  // namespace

std::string GetDefinitionName(const LegacyObjectOutcome& outcome) {
    // The definition noted for the object comes first, and only without one is the name derived
    // from the legacy name. The result is a string of its own, independent of the report's texts.
    return std::string(outcome.definition.empty()
                           ? GetDefinitionNameForLegacyName(outcome.lookupName)
                           : outcome.definition);
}

// The first line is written in every case, and then only the sections whose reports are present.
void WriteReportTable(std::ostream& out, const ConversionReport& report) {
    out << "zorconvert " << report.command << ": " << EscapeText(report.input) << " -> "
        << (report.dryRun ? "(dry run, nothing written)" : EscapeText(report.output)) << "\n";
    if (report.upgrade) WriteUpgradeSection(out, *report.upgrade);
    if (report.lights) WriteLightsSection(out, *report.lights);
    if (report.ledger) WriteLedgerSection(out, *report.ledger);
}

std::string FormatReportTable(const ConversionReport& report) {
    std::ostringstream out;
    WriteReportTable(out, report);
    return out.str();
}

// The tree form of an entry, for a document of several inputs put together by MakeReportDocument.
// Being ordered_json, it keeps the keys in the order they were written.
Json FormatReportEntry(const ConversionReport& report) {
    // Parsed from its own text, so that the tree and the text are one format.
    std::string text;
    text.reserve(EstimateEntrySize(report));
    JsonTextWriter json(text);
    WriteReportEntryJson(json, report);
    return Json::parse(text);
}

Json FormatFailedEntry(const std::string& input, const std::string& output, int exitCode,
                       const std::string& error) {
    // Has no sections, so it adds nothing to the sums. An empty output path becomes null, as for a
    // dry run.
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
    // The name in the summary, which may differ from the name in the entry: "untranslated" is the
    // "left" of the "translation" section, as "left" is already taken by the upgrade.
    const char* key;
    const char* section;
    const char* count;
};
// The order of the summary's keys. WriteSingleSummaryJson repeats these keys by hand, so a row
// added here must be added there too.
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

/// The sum of one count over the entries that have it.
long long SumCount(const std::vector<Json>& entries, const SummaryCount& summaryCount) {
    long long total = 0;
    for (const Json& entry : entries) {
        const auto section = entry.find(summaryCount.section);
        // Entries of failed runs have no sections, and others only those of the steps reported.
        // Counts of 3 and 4 with a failed entry between them add up to 7.
        if (section == entry.end() || !section->is_object()) continue;
        const auto count = section->find(summaryCount.count);
        if (count != section->end() && count->is_number_integer()) total += count->get<long long>();
    }
    return total;
}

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
        // An entry without a status is read as "" and so is not done.
        if (entry.value("status", "") == "done") ++done;
        json["inputs"].push_back(entry);
    }
    summary["inputs"] = static_cast<int>(entries.size());
    summary["done"] = done;
    // Whatever is not done counts as failed, so the two always add up to the number of inputs.
    summary["failed"] = static_cast<int>(entries.size()) - done;
    for (const SummaryCount& summaryCount : kSummaryCounts)
        summary[summaryCount.key] = SumCount(entries, summaryCount);
    json["summary"] = std::move(summary);
    return json;
}

// Indents by two spaces and leaves characters beyond ASCII unescaped. The closing newline matches
// the one WriteReportDocument sends.
std::string DumpReportJson(const Json& json) {
    // Names from a scene need not be UTF-8; a report must be written all the same.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

namespace {

/// The summary of a document of one entry: kSummaryCounts added up over it.
void WriteSingleSummaryJson(JsonTextWriter& json, const ConversionReport& report) {
    // A null pointer stands for a step that was not reported; its counts are then 0, just as
    // SumCount gives for a missing section.
    const UpgradeReport* upgrade = report.upgrade ? &*report.upgrade : nullptr;
    const LightReport* lights = report.lights ? &*report.lights : nullptr;
    // The first three are fixed, because the document has a single input and it succeeded. The
    // keys and their order must equal those of MakeReportDocument, so that a reader cannot tell
    // which way a document was made.
    const std::pair<const char*, long long> counts[] = {
        {"inputs", 1},
        {"done", 1},
        {"failed", 0},
        {"replaced", upgrade ? upgrade->CountReplaced() : 0},
        {"left", upgrade ? upgrade->CountLeft() : 0},
        {"photometricLightsConverted",
         lights ? lights->CountConverted(LightOutcome::Kind::PhotometricLight) : 0},
        {"portalsConverted",
         lights ? lights->CountConverted(LightOutcome::Kind::DaylightPortal) : 0},
        {"daylightSystemsRemoved", lights ? CountDaylightSystemsRemoved(*lights) : 0},
        {"translated", 0},
        {"untranslated", 0},
    };
    json.BeginObject();
    for (const auto& [key, count] : counts) {
        json.Key(key);
        json.Integer(count);
    }
    json.EndObject();
}

}  // namespace

// Hands the document on in pieces, without holding a tree of it. The sink must append them in the
// order they come, and must not keep a view after its call returns.
void WriteReportDocument(const ConversionReport& report,
                         const std::function<void(std::string_view)>& sink) {
    JsonTextWriter json(sink);
    json.BeginObject();
    json.Key("reportVersion");
    json.Integer(kReportVersion);
    json.Key("tool");
    json.String("zorconvert");
    json.Key("toolVersion");
    json.String(ZORCONVERT_VERSION);
    json.Key("command");
    json.String(report.command);
    json.Key("dryRun");
    json.Bool(report.dryRun);
    json.Key("inputs");
    json.BeginArray();
    WriteReportEntryJson(json, report);
    json.EndArray();
    json.Key("summary");
    WriteSingleSummaryJson(json, report);
    json.EndObject();
    // The newline goes straight to the sink, past the writer, so anything the writer still holds
    // must be sent first or it would come after the newline.
    json.Flush();
    sink("\n");
}

std::string FormatReportDocument(const ConversionReport& report) {
    std::string text;
    // The extra 1024 bytes are for what surrounds the entry: the leading keys and the summary.
    text.reserve(EstimateEntrySize(report) + 1024);
    WriteReportDocument(report, [&](std::string_view piece) { text += piece; });
    return text;
}

namespace {

/// What --replace-phong-lambert did not do, or "" when it was not given or did its work.
std::string PhongLambertNote(const UpgradeReport& upgrade, int leftWithoutLibrary) {
    // Each note starts with "; " because it is appended directly to the counts.
    if (!upgrade.replacePhongLambert) return "";
    // Must be tested before the empty library document: a scene with such materials but no library
    // has both, and the next test would claim that it has no Phong or Lambert materials.
    if (leftWithoutLibrary > 0)
        return "; " +
               Plural(leftWithoutLibrary, "Phong/Lambert material", "Phong/Lambert materials") +
               " left: the scene refers to no legacy library, so --replace-phong-lambert had "
               "no effect";
    if (upgrade.libraryDocument.empty())
        return "; --replace-phong-lambert had no effect: the scene has no Phong or Lambert "
               "materials";
    if (upgrade.baseLibrary)
        return "; --replace-phong-lambert had no effect: the scene uses the base asset library, "
               "which is left as it is";
    return "";
}

std::string UpgradeSummary(const UpgradeReport& upgrade) {
    std::string part = std::to_string(upgrade.CountReplaced()) + " replaced, " +
                       std::to_string(upgrade.CountLeft()) + " left";
    const int leftWithoutLibrary = CountLeftWithoutLibrary(upgrade);
    // When materials were left for want of a library, PhongLambertNote gives that as its reason,
    // so this remark is kept for scenes without such rows.
    if (upgrade.libraryDocument.empty() && leftWithoutLibrary == 0)
        part += " (the scene refers to no \"" + std::string(conventions::kLibraryDocumentName) +
                "\" document)";
    // With the option given, the note covers the base library as well. The else keeps the summary
    // from saying it twice.
    if (upgrade.replacePhongLambert)
        part += PhongLambertNote(upgrade, leftWithoutLibrary);
    else if (upgrade.baseLibrary)
        part += " (the scene uses the base asset library, which is left as it is)";
    return part;
}

std::string LightsSummary(const LightReport& lights) {
    std::string part = ConvertedLightsWords(lights);
    const int removed = CountDaylightSystemsRemoved(lights);
    if (removed > 0)
        part += ", " + Plural(removed, "daylight system", "daylight systems") + " removed";
    // Only a new tone mapper is worth mentioning here; a reused or missing one is found in the
    // table and the JSON.
    if (lights.toneMapper.result == ToneMapperOutcome::Result::Made) part += ", tone mapper made";
    return part;
}

/// Why a --library file was given for nothing, or "" when something was made from it.
std::string UnusedLibraryNote(const ConversionReport& report) {
    if (report.libraryFile.empty()) return "";
    // The library counts as used once there was something to look up in it, even if no object was
    // replaced in the end. A base library is left as it is, so it does not count.
    const bool upgradeUsed =
        report.upgrade && !report.upgrade->libraryDocument.empty() && !report.upgrade->baseLibrary;
    // Any listed light counts, including one left because no definition was found.
    const bool lightsUsed = report.lights && !report.lights->lights.empty();
    if (upgradeUsed || lightsUsed) return "";
    // The message speaks only of the steps that were reported: without a light report it blames
    // the missing legacy library, without an upgrade report the missing lights, and with both it
    // names both.
    if (!report.lights) return "--library had no effect: the scene refers to no legacy library";
    if (!report.upgrade) return "--library had no effect: the scene has no Orrin lights or portals";
    return "--library had no effect: the scene refers to no legacy library and has no Orrin "
           "lights or portals";
}

}  // namespace

std::string FormatReportSummary(const ConversionReport& report) {
    std::vector<std::string> parts;
    if (report.upgrade) parts.push_back(UpgradeSummary(*report.upgrade));
    if (report.lights) parts.push_back(LightsSummary(*report.lights));
    // A library file given for nothing to be made from it is worth a word.
    if (std::string note = UnusedLibraryNote(report); !note.empty())
        parts.push_back(std::move(note));
    // A balanced ledger is passed over in silence, so its mention always means that something is
    // outstanding.
    if (report.ledger && !report.ledger->IsBalanced())
        parts.push_back("the asset ledger is NOT balanced");
    std::string text;
    // The separator goes before each part but the first. With no parts at all the summary is an
    // empty string.
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

}  // namespace zorconvert
