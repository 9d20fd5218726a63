// SPDX-License-Identifier: MIT
#include "qif/QifRows.h"

#include "qif/QifIndex.h"
#include "qif/QifResolvers.h"

#include <array>
#include <tuple>

namespace holvane::qif {

namespace {

// The columns of a row, in order: a new column is a name here and its entry in Cell. (A
// row's reader's error is no column: it is the row's error, written after qif_id.)
const std::array<std::string_view, 16> Header = {
    "pattern", "serial", "id", "feature", "modifier", "tolerance",    "size_max",   "size_min",
    "size",    "x",      "y",  "mx",      "my",       "cmm_position", "cmm_status", "qif_id"};
enum Cell {
    CPattern,
    CSerial,
    CId,
    CFeature,
    CModifier,
    CTolerance,
    CSizeMax,
    CSizeMin,
    CSize,
    CX,
    CY,
    CMx,
    CMy,
    CCmmPosition,
    CCmmStatus,
    CQifId,
};

// A row's cells (one per Cell, and the datum's label on a datum row) and its reader's error.
struct Row
{
    std::vector<std::string> cells = std::vector<std::string>(Header.size());
    std::string error;
};

// A row's coordinates: the nominal and measured points in the pattern's plane.
void place(std::vector<std::string> &row, const Group &group, const Vec &nominal,
           const Vec &measured)
{
    row[CX] = format(dot(group.e1, nominal));
    row[CY] = format(dot(group.e2, nominal));
    row[CMx] = format(dot(group.e1, measured));
    row[CMy] = format(dot(group.e2, measured));
}

class RowBuilder
{
public:
    explicit RowBuilder(const QifIndex &index)
        : m_index(index)
        , m_featureIds(index)
        , m_diameters(index)
        , m_datumFeatures(index, m_diameters)
        , m_patterns(index)
    {}

    // One row per position characteristic measured, in file order.
    void position_rows(std::vector<Row> &rows);
    // Datum features of size referenced at MMB or LMB, a row in each pattern of their frame.
    void datum_rows(std::vector<Row> &rows);

private:
    Row position_row(const Record &measurement);

    const QifIndex &m_index;
    FeatureIds m_featureIds;
    Diameters m_diameters;
    DatumFeatures m_datumFeatures;
    Patterns m_patterns;
};

void RowBuilder::position_rows(std::vector<Row> &rows)
{
    for (const Record &measurement : m_index.positions)
        rows.push_back(position_row(measurement));
}

Row RowBuilder::position_row(const Record &measurement)
{
    Row built;
    std::vector<std::string> &row = built.cells;
    Problem problem;
    row[CQifId] = measurement.id;
    row[CCmmPosition] = text_or_empty(measurement.field("Value"));
    row[CCmmStatus] = text_or_empty(measurement.field("Status/CharacteristicStatusEnum"));

    row[CSerial] = serial_of(m_index, measurement.resultsId);

    // The characteristic: its item, nominal and definition.
    const std::string *itemId = measurement.field("CharacteristicItemId");
    const Record *item = find(m_index.characteristicItems, itemId);
    const Record *nominal =
        item ? find(m_index.characteristicNominals, item->field("CharacteristicNominalId"))
             : nullptr;
    const Record *definition = nominal ? find(m_index.characteristicDefinitions,
                                              nominal->field("CharacteristicDefinitionId"))
                                       : nullptr;
    if (item) {
        row[CId] = text_or_empty(item->field("Name"));
        if (row[CId].empty())
            row[CId] = text_or_empty(item->field("CharacteristicDesignator/Designator"));
        if (row[CId].empty())
            row[CId] = "#" + item->id;
    } else {
        row[CId] = "#" + text_or_empty(itemId);
        problem.missing("the file has no characteristic item " + text_or_empty(itemId) +
                        " for this measurement");
    }
    if (item && !nominal)
        problem.missing("the file has no nominal of characteristic " + row[CId]);
    if (nominal && !definition)
        problem.missing("the file has no definition of characteristic " + row[CId]);

    std::string frameId;
    if (definition) {
        row[CTolerance] = text_or_empty(definition->field("ToleranceValue"));
        if (row[CTolerance].empty())
            problem.missing("the characteristic's definition gives no ToleranceValue");
        const std::string condition = text_or_empty(definition->field("MaterialCondition"));
        row[CModifier] = condition == "MAXIMUM" ? "MMC" : condition == "LEAST" ? "LMC" : "RFS";
        frameId = text_or_empty(definition->field("DatumReferenceFrameId"));
        const std::string zone = text_or_empty(definition->field("ZoneShape"));
        if (zone == "NonDiametricalZone")
            problem.missing("the tolerance zone is not diametrical (NonDiametricalZone); only "
                            "diametrical zones are evaluated");
        else if (zone == "SphericalZone")
            problem.missing(
                "the tolerance zone is spherical; only diametrical zones are evaluated");
        else if (!zone.empty() && zone != "DiametricalZone")
            problem.missing("the tolerance zone is a " + zone +
                            "; only diametrical zones are "
                            "evaluated");
    }

    // The feature: measured, its item, nominal and definition, and its geometry.
    const Feature feature = feature_of(m_index, measurement, item);
    row[CId] += m_featureIds.suffix(text_or_empty(itemId), text_or_empty(feature.itemId));
    const std::string side =
        feature.definition ? text_or_empty(feature.definition->field("InternalExternal")) : "";
    row[CFeature] = side == "EXTERNAL" ? "pin" : "hole";
    const FeatureGeometry geometry = geometry_of(feature, problem);
    if (feature.measured && number(feature.measured->field("Diameter")))
        row[CSize] = text_or_empty(feature.measured->field("Diameter"));

    // The size limits: the diameter characteristic on the same feature.
    const Record *diameter = m_diameters.of(feature.measured, feature.item);
    const bool needsSize = row[CModifier] == "MMC" || row[CModifier] == "LMC";
    if (diameter) {
        if (const auto limits =
                m_diameters.limits(*diameter, feature.definition, feature.nominal)) {
            row[CSizeMax] = limits->first;
            row[CSizeMin] = limits->second;
        } else if (needsSize) {
            problem.missing("the diameter characteristic of feature " + feature.name +
                            " gives no size limits (a nominal size with MaxValue and MinValue)");
        }
    } else if (needsSize) {
        problem.missing("the file gives no size limits for feature " + feature.name +
                        " (no diameter characteristic on it)");
    }

    // The pattern and its plane.
    const Group &group =
        m_patterns.of(frameId, measurement.resultsId, geometry.direction, row[CId]);
    row[CPattern] = group.name;

    const bool located = geometry.nominalPoint && geometry.direction && geometry.measuredPoint;
    const bool evaluable =
        problem.empty() || (located && problem.text.find("size limits") != std::string::npos);
    if (located && evaluable)
        place(row, group, *geometry.nominalPoint, *geometry.measuredPoint);
    built.error = std::move(problem.text);
    return built;
}

void RowBuilder::datum_rows(std::vector<Row> &rows)
{
    // Datum features of size referenced at MMB or LMB: where the datum's definition names its
    // feature and the file holds that feature's nominal and measured geometry and size, a datum
    // row in each pattern of that frame, so that a datum fit works on the file as it stands.
    std::vector<Row> datumRows;
    for (const Group &group : m_patterns.all()) {
        const Record *frame = group.n ? find(m_index.frames, &group.frameId) : nullptr;
        if (!frame)
            continue;
        for (const auto &[definitions, modifier] : frame_datums(*frame)) {
            if (definitions.size() != 1 || (modifier != "MAXIMUM" && modifier != "LEAST"))
                continue;
            const Record *definition = find(m_index.datumDefinitions, &definitions.front());
            const std::string *nominalId =
                definition ? definition->field("FeatureNominalIds/Id") : nullptr;
            if (!nominalId)
                continue; // the datum names no feature: the file gives nothing to fit
            // A datum that names its feature gets its row; what the file lacks for it makes the
            // row an ERROR that says so, rather than a datum silently left out of the fit.
            const std::string label = text_or_empty(definition->field("DatumLabel"));
            const std::string datum = "datum " + (label.empty() ? "#" + definition->id : label);
            Problem problem;
            const DatumFeature feature =
                m_datumFeatures.of(*nominalId, group.resultsId, datum, problem);

            Row built;
            std::vector<std::string> &row = built.cells;
            row[CPattern] = group.name;
            row[CSerial] = serial_of(m_index, group.resultsId);
            row[CId] = feature.name.empty() ? datum : feature.name;
            const std::string side =
                feature.definition ? text_or_empty(feature.definition->field("InternalExternal"))
                                   : "";
            row[CFeature] = side == "EXTERNAL" ? "pin" : "hole";
            row[CModifier] = modifier == "MAXIMUM" ? "MMB" : "LMB";
            if (problem.empty() && feature.limits) {
                row[CSizeMax] = feature.limits->first;
                row[CSizeMin] = feature.limits->second;
                row[CSize] = text_or_empty(feature.measured->field("Diameter"));
                place(row, group, feature.nominalPoint, feature.measuredPoint);
            }
            row[CQifId] = feature.measured ? feature.measured->id : std::string();
            row.push_back(label.empty() ? "#" + definition->id : label);
            built.error = std::move(problem.text);
            datumRows.push_back(std::move(built));
        }
    }
    if (datumRows.empty())
        return;
    for (auto &row : rows)
        row.cells.emplace_back();
    for (auto &row : datumRows)
        rows.push_back(std::move(row));
}

} // namespace

QifTable build_table(const QifIndex &index, std::string_view sourceName)
{
    QifTable table;
    table.leftAside = index.leftAside;
    table.comments.push_back("# Units: " + (index.units.empty()
                                                ? std::string("not given in the file")
                                                : std::string(trimmed(index.units))));
    table.comments.push_back("# Source: " + std::string(sourceName) + ", QIF " +
                             (index.version.empty() ? std::string("3") : index.version));
    if (!table.leftAside.empty())
        table.comments.push_back("# Other characteristics, not rows: " + table.left_aside_text());

    std::vector<Row> rows;
    RowBuilder builder(index);
    builder.position_rows(rows);
    const std::size_t positions = rows.size();
    builder.datum_rows(rows);
    std::vector<std::string> names(Header.begin(), Header.end());
    if (rows.size() > positions)
        names.emplace_back("datum");
    table.set_header(std::move(names));
    table.readerErrorAt = std::size_t(CQifId) + 1;
    table.rows.reserve(rows.size());
    table.readerErrors.reserve(rows.size());
    for (Row &row : rows)
        table.add_row(std::move(row.cells), std::move(row.error));
    return table;
}

} // namespace holvane::qif
