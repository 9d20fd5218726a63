// SPDX-License-Identifier: MIT
#include "qif/QifIndex.h"

#include <algorithm>

namespace holvane::qif {

// Sorts finished records by kind and supplies the lookups and text helpers used on them. store()
// puts a record with an id into its kind's map, lists position measurements, and reduces other
// measured characteristics to a count. find() accepts a null id and returns null for an unknown
// one, so a chain of references can be followed without a test at each step.
const Record *find(const Records &records, const std::string *id)
{
    if (!id)
        return nullptr;
    const auto it = records.find(*id);
    return it == records.end() ? nullptr : &it->second;
}

std::string text_or_empty(const std::string *text)
{
    // The TooLong marker must not pass for real text, so it reads as empty.
    return text && *text != TooLong ? *text : std::string();
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // For "  mm\n" first is 2 and the last kept character is at 3, giving length 2. The result
    // views the caller's text and must not outlive it.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string strip_suffix(std::string_view text, std::string_view suffix)
{
    if (text.ends_with(suffix))
        text.remove_suffix(suffix.size());
    return std::string(text);
}

void QifIndex::store(Record &&record, Kind kind)
{
    auto keep = [&](Records &records) {
        // A record without an id is dropped, as no reference could reach it.
        if (!record.id.empty())
            records.try_emplace(record.id, std::move(record)); // the first of a repeated id counts
    };
    switch (kind) {
    case Kind::FeatureDefinition:
        keep(featureDefinitions);
        break;
    case Kind::FeatureNominal:
        keep(featureNominals);
        break;
    case Kind::FeatureItem:
        keep(featureItems);
        break;
    case Kind::FeatureMeasurement:
        keep(featureMeasurements);
        break;
    case Kind::CharacteristicDefinition:
        keep(characteristicDefinitions);
        break;
    case Kind::CharacteristicNominal:
        keep(characteristicNominals);
        break;
    case Kind::CharacteristicItem:
        keep(characteristicItems);
        break;
    case Kind::DatumDefinition:
        keep(datumDefinitions);
        break;
    case Kind::DatumReferenceFrame:
        keep(frames);
        break;
    case Kind::ActualComponent:
        keep(components);
        break;
    case Kind::MeasurementResults:
        keep(results);
        break;
    case Kind::CharacteristicMeasurement: {
        const std::string kindName = strip_suffix(record.type, "CharacteristicMeasurement");
        if (kindName == "Position") {
            // Positions are kept even without an id or with a repeated one, since each is a row.
            positions.push_back(std::move(record));
            break;
        }
        // A diameter is linked to every feature it measured, the first item winning, and is still
        // counted below.
        if (kindName == "Diameter")
            for (const std::string *measured : record.all("FeatureMeasurementIds/Id"))
                if (const std::string *item = record.field("CharacteristicItemId"))
                    diameterByMeasuredFeature.try_emplace(*measured, *item);
        // A linear search keeps first-sight order: Diameter, Flatness, Diameter gives Diameter 2,
        // Flatness 1.
        auto it = std::find_if(leftAside.begin(), leftAside.end(),
                               [&](const auto &entry) { return entry.first == kindName; });
        if (it == leftAside.end())
            leftAside.emplace_back(kindName, 1);
        else
            ++it->second;
        break;
    }
    case Kind::None:
        break;
    }
}

} // namespace holvane::qif
