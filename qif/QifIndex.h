// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The QIF document's index: what the streaming reader (QifReader.cpp) kept of a file, each
// record by its QIF id, for the resolvers (QifResolvers.h) and the row builder (QifRows.h).
namespace holvane::qif {

// A text Holvane keeps (a number, a triple of coordinates, a name) is never longer than this;
// a longer one is kept as unreadable (TooLong) rather than grown without bound.
inline constexpr std::size_t MaxFieldText = 1024;
inline constexpr std::string_view TooLong = "\x01";

// What the children of an element are: the records the reader keeps.
enum class Kind : std::uint8_t {
    None,
    FeatureDefinition,
    FeatureNominal,
    FeatureItem,
    FeatureMeasurement,
    CharacteristicDefinition,
    CharacteristicNominal,
    CharacteristicItem,
    CharacteristicMeasurement,
    DatumDefinition,
    DatumReferenceFrame,
    ActualComponent,
    MeasurementResults,
};

// A record: one QIF object with an id (a feature nominal, a characteristic item...) and the few
// of its texts a row needs, by their path below it ("Axis/AxisPoint").
struct Record
{
    std::string type; // the element's name, e.g. "CylinderFeatureNominal"
    std::string id;
    std::string resultsId; // for what is measured: the MeasurementResults it belongs to
    std::size_t order = 0; // place in the file
    std::vector<std::pair<std::string, std::string>> fields;

    const std::string *field(std::string_view name) const
    {
        for (const auto &[key, value] : fields)
            if (key == name)
                return &value;
        return nullptr;
    }
    std::vector<const std::string *> all(std::string_view name) const
    {
        std::vector<const std::string *> found;
        for (const auto &[key, value] : fields)
            if (key == name)
                found.push_back(&value);
        return found;
    }
};

using Records = std::unordered_map<std::string, Record>;

// The record of an id, or nullptr (also when id is).
const Record *find(const Records &records, const std::string *id);
// A kept text, or empty when there is none or it was too long.
std::string text_or_empty(const std::string *text);
std::string_view trimmed(std::string_view text);
std::string strip_suffix(std::string_view text, std::string_view suffix);

struct QifIndex
{
    std::string version; // the root's versionQIF
    std::string units;   // the file's linear unit, as written (untrimmed)

    Records featureDefinitions, featureNominals, featureItems, featureMeasurements,
        characteristicDefinitions, characteristicNominals, characteristicItems, datumDefinitions,
        frames, components, results;
    // The position characteristics measured, in file order: one row each.
    std::vector<Record> positions;
    // Measured feature id -> the diameter characteristic item measured on it.
    std::unordered_map<std::string, std::string> diameterByMeasuredFeature;
    // Other characteristics measured: their kind ("Diameter") and how many, in order of first
    // sight.
    std::vector<std::pair<std::string, std::size_t>> leftAside;

    // Keeps a record the reader finished (the first of a repeated id counts).
    void store(Record &&record, Kind kind);
};

} // namespace holvane::qif
