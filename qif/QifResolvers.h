// SPDX-License-Identifier: MIT
#pragma once

#include "qif/QifIndex.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The resolvers: what a row needs, found by following the ids of the document's index
// (QifIndex.h) from a measurement to its feature, its diameter, its datum reference frame and
// its part. The row builder (QifRows.h) calls them; none of them writes a row.
namespace holvane::qif {

// ---- Numbers as QIF writes them ----

// The doubles of a QIF list ("1 2.5 -3e-2"), exactly N of them, all finite.
template <std::size_t N> std::optional<std::array<double, N>> numbers(const std::string *text)
{
    if (!text)
        return std::nullopt;
    std::array<double, N> values{};
    std::string_view rest = *text;
    for (std::size_t i = 0; i < N; ++i) {
        rest = trimmed(rest);
        if (!rest.empty() && rest.front() == '+')
            rest.remove_prefix(1);
        double value = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (ec != std::errc() || !std::isfinite(value))
            return std::nullopt;
        const std::size_t used = static_cast<std::size_t>(end - rest.data());
        if (used < rest.size() && rest[used] != ' ' && rest[used] != '\t' && rest[used] != '\n' &&
            rest[used] != '\r')
            return std::nullopt;
        values[i] = value;
        rest.remove_prefix(used);
    }
    if (!trimmed(rest).empty())
        return std::nullopt;
    return values;
}

std::optional<double> number(const std::string *text);
// A size limit: the sum of two decimal texts, written with 15 significant digits so that
// 25.4 + 0.15 reads 25.55 rather than the binary sum's 25.549999999999997.
std::string format_sum(double value);
// The shortest text that reads back as the same double.
std::string format(double value);

// ---- The pattern's plane ----

using Vec = std::array<double, 3>;

double dot(const Vec &a, const Vec &b);
std::optional<Vec> normalised(const Vec &v);
// The pattern's plane: e1 is the coordinate axis least aligned with n (X before Y before Z on a
// tie) with its n component removed, e2 = n x e1.
std::pair<Vec, Vec> basis(const Vec &n);

// ---- Why a row cannot be evaluated ----

// The first reason given is the row's: later ones follow from it.
struct Problem
{
    std::string text;

    void missing(std::string why)
    {
        if (text.empty())
            text = std::move(why);
    }
    bool empty() const { return text.empty(); }
};

// ---- Features ----

// A feature's nominal or measured point: its Location, else its axis point.
std::optional<Vec> point_of(const Record &feature);

// The feature a position measurement is on: the feature item of its (first) measured feature,
// else its characteristic item's first feature.
struct MeasuredOn
{
    const Record *measured = nullptr;
    const std::string *featureItemId = nullptr;
};
MeasuredOn measured_on(const QifIndex &index, const Record &measurement, const Record *item);

// The feature a position is measured on, resolved through the index: its item, nominal and
// definition, its name as a row's messages give it.
struct Feature
{
    const Record *measured = nullptr;
    const std::string *itemId = nullptr;
    const Record *item = nullptr;
    const Record *nominal = nullptr;
    const Record *definition = nullptr;
    std::string name; // its FeatureName, else "#" and its item's id
};
Feature feature_of(const QifIndex &index, const Record &measurement, const Record *item);

// The nominal point and direction and the measured point of a position's feature, each empty
// where the file does not give it as three numbers; problem says what is missing, in the order
// a reader looks for it.
struct FeatureGeometry
{
    std::optional<Vec> nominalPoint, direction, measuredPoint;
};
FeatureGeometry geometry_of(const Feature &feature, Problem &problem);

// The id a position characteristic's row takes on each of its features. A characteristic whose
// rows lie on several features (three holes under one position characteristic "18") gives each
// of them its own id, "18/HOLE_3": the feature's name, or its place among the characteristic's
// features (its own list of features first, then the others as its rows meet them) when the
// feature has no name or shares it. The features are counted over the whole file, so that a
// feature has the same id in every part.
class FeatureIds
{
public:
    explicit FeatureIds(const QifIndex &index);
    // "/HOLE_3" for a characteristic on several features, else empty.
    std::string suffix(const std::string &itemId, const std::string &featureItemId) const;

private:
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> m_suffix;
};

// ---- Diameters ----

class Diameters
{
public:
    explicit Diameters(const QifIndex &index);
    // The diameter characteristic of a measured feature: the one measured on it, else the first
    // on its feature item.
    const Record *of(const Record *measured, const Record *featureItem) const;
    // A diameter characteristic's limits as texts (maximum, minimum): its nominal, else the
    // feature's nominal diameter, plus its tolerance's deviations, or the limits themselves.
    std::optional<std::pair<std::string, std::string>> limits(const Record &diameter,
                                                              const Record *featureDefinition,
                                                              const Record *featureNominal) const;

private:
    const QifIndex &m_index;
    // The first diameter characteristic item of each feature item.
    std::unordered_map<std::string, const Record *> m_byFeatureItem;
};

// ---- Datum features ----

// The feature a datum names (FeatureNominalIds: a datum feature of size) as one part measured
// it.
struct DatumFeature
{
    const Record *nominal = nullptr;
    const Record *item = nullptr;
    const Record *measured = nullptr;
    const Record *definition = nullptr;
    std::string name; // its FeatureName, may be empty
    // Where the file gives what a row needs (no problem): the nominal and measured points and
    // the size limits. (Points as plain arrays: GCC 12 takes an empty optional's payload for
    // uninitialised where it is dot()'s argument.)
    Vec nominalPoint{}, measuredPoint{};
    std::optional<std::pair<std::string, std::string>> limits;
};

class DatumFeatures
{
public:
    DatumFeatures(const QifIndex &index, const Diameters &diameters);
    // The feature of nominal nominalId in the results resultsId; problem says what the file
    // lacks for its row, naming the datum as datum ("datum B").
    DatumFeature of(const std::string &nominalId, const std::string &resultsId,
                    const std::string &datum, Problem &problem) const;

private:
    const QifIndex &m_index;
    const Diameters &m_diameters;
    // The first feature item of each feature nominal, the first measured feature of each
    // feature item and results ("item\nresults").
    std::unordered_map<std::string, const Record *> m_itemByNominal, m_measuredByItem;
};

// ---- Parts ----

// The part: its serial number, else the results' id.
std::string serial_of(const QifIndex &index, const std::string &resultsId);

// ---- Datum reference frames and the patterns they make ----

// A pattern: the rows of one datum reference frame (and one part) whose features share one
// direction, and their plane.
struct Group
{
    std::string frameId;
    std::string resultsId;
    std::optional<Vec> n;
    Vec e1{}, e2{};
    std::string name;
};

// A frame's simple and compound datums in order: their definitions' ids and the first material
// modifier.
struct FrameDatum
{
    std::vector<std::string> definitions;
    std::string modifier;
};
std::vector<FrameDatum> frame_datums(const Record &frame);

// The patterns rows are grouped into, made as the rows meet them.
class Patterns
{
public:
    explicit Patterns(const QifIndex &index);
    // The pattern of a row of this frame (may be empty), part and nominal direction, made when
    // it is the first; fallbackName names a pattern without frame. The reference is valid until
    // the next call.
    const Group &of(const std::string &frameId, const std::string &resultsId,
                    const std::optional<Vec> &direction, const std::string &fallbackName);
    const std::vector<Group> &all() const { return m_groups; }

private:
    // The frame's datum labels in precedence order ("A|B|C"), else "DRF" and its id.
    std::string frame_name(const std::string &frameId) const;
    std::string unique_name(const std::string &base);

    struct PatternName
    {
        std::string frameId;
        Vec n{};
        std::string name;
    };
    const QifIndex &m_index;
    std::vector<Group> m_groups;
    std::unordered_map<std::string, int> m_nameUses;
    std::vector<PatternName> m_patternNames;           // the named frames and directions
    std::unordered_map<std::string, int> m_usesInPart; // part and name -> patterns so named
};

} // namespace holvane::qif
