// SPDX-License-Identifier: MIT
#include "qif/QifResolvers.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

namespace holvane::qif {

namespace {

// Directions that agree this closely belong to one pattern.
constexpr double SameDirection = 1e-9;

// Compares component by component, so both vectors must have the same length for the answer to
// mean a direction. The sign counts: (0,0,1) and (0,0,-1) are different directions. A NaN
// component makes the answer false.
bool same_direction(const Vec &a, const Vec &b)
{
    return std::abs(a[0] - b[0]) <= SameDirection && std::abs(a[1] - b[1]) <= SameDirection &&
           std::abs(a[2] - b[2]) <= SameDirection;
}

// The order of the operands sets the sign: cross(x, y) is z and cross(y, x) is -z. basis() relies
// on this for a right-handed result.
Vec cross(const Vec &a, const Vec &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

} // namespace

std::optional<double> number(const std::string *text)
{
    const auto values = numbers<1>(text);
    return values ? std::optional<double>((*values)[0]) : std::nullopt;
}

// For values that come out of arithmetic: 15 significant digits hide the rounding of the last
// binary places. 0.1 + 0.2 is written 0.3 here, where format() would write 0.30000000000000004.
std::string format_sum(double value)
{
    // The comparison is also true for negative zero, which the assignment turns into plain 0 so
    // that no minus sign is printed.
    if (value == 0)
        value = 0;
    // Sign, 15 digits, decimal point and an exponent such as e-308 stay well below 32 characters,
    // so the conversion cannot run out of room and the error code is not looked at.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, 15);
    return std::string(buffer.data(), result.ptr);
}

// Writes the shortest text that reads back as exactly the same double, for values to be passed on
// without loss. Sums go through format_sum() instead.
std::string format(double value)
{
    if (value == 0)
        value = 0; // no "-0"
    // The shortest form of a double needs at most 24 characters, sign and exponent included, so 32
    // are enough.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

double dot(const Vec &a, const Vec &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

std::optional<Vec> normalised(const Vec &v)
{
    const double length = std::sqrt(dot(v, v));
    // Written as a negated comparison so that a NaN length is refused along with zero. The finite
    // test refuses vectors whose squares overflow, such as a component of 1e200; one whose squares
    // underflow to zero is refused by the first test.
    if (!(length > 0) || !std::isfinite(length))
        return std::nullopt;
    return Vec{v[0] / length, v[1] / length, v[2] / length};
}

// Gives two unit vectors that span the plane perpendicular to n, with e1 x e2 = n. n must already
// have unit length. The result depends on n alone, so equal directions get equal axes. For n =
// (0,0,1), e1 is (1,0,0) and e2 is (0,1,0).
std::pair<Vec, Vec> basis(const Vec &n)
{
    std::size_t axis = 0;
    // Starts from the coordinate axis least aligned with n, so that enough of it is left once its
    // part along n is removed. The strict comparison keeps the lowest index on a tie, which makes
    // the choice repeatable.
    for (std::size_t i = 1; i < 3; ++i)
        if (std::abs(n[i]) < std::abs(n[axis]))
            axis = i;
    Vec e1{};
    e1[axis] = 1;
    // The dot product of n and the chosen coordinate axis is just this component. Taking that much
    // of n away from e1 leaves it perpendicular to n; its length is then at least sqrt(2/3) before
    // it is normalised.
    const double along = n[axis];
    for (std::size_t i = 0; i < 3; ++i)
        e1[i] -= along * n[i];
    e1 = normalised(e1).value_or(Vec{1, 0, 0}); // never zero: |n[axis]| <= 1/sqrt(3)
    return {e1, cross(n, e1)};
}

// The axis point is used only when there is no Location at all. A Location that does not hold
// three numbers is not replaced by it, so the bad value shows up as an unread point.
std::optional<Vec> point_of(const Record &feature)
{
    const std::string *point = feature.field("Location");
    return numbers<3>(point ? point : feature.field("Axis/AxisPoint"));
}

// Finds what a measurement was made on. Both feature_of() and FeatureIds go through here, so the
// item id that a row shows and the one its suffix was built for are the same.
MeasuredOn measured_on(const QifIndex &index, const Record &measurement, const Record *item)
{
    MeasuredOn on;
    const auto measuredIds = measurement.all("FeatureMeasurementIds/Id");
    // Only the first id counts when a measurement lists several measured features.
    on.measured =
        measuredIds.empty() ? nullptr : find(index.featureMeasurements, measuredIds.front());
    // The measured feature decides when it is found, even if it names no item; the characteristic
    // item's first feature is used only when no measured feature was found.
    on.featureItemId = on.measured ? on.measured->field("FeatureItemId")
                       : item      ? item->field("FeatureItemIds/Id")
                                   : nullptr;
    return on;
}

// Follows the links measured feature, feature item, nominal, definition, each step starting from
// the record before it. A broken link leaves the later pointers null without a message;
// geometry_of() reports the gaps.
Feature feature_of(const QifIndex &index, const Record &measurement, const Record *item)
{
    Feature feature;
    const MeasuredOn on = measured_on(index, measurement, item);
    feature.measured = on.measured;
    feature.itemId = on.featureItemId;
    feature.item = find(index.featureItems, feature.itemId);
    feature.nominal = feature.item
                          ? find(index.featureNominals, feature.item->field("FeatureNominalId"))
                          : nullptr;
    feature.definition = feature.nominal ? find(index.featureDefinitions,
                                                feature.nominal->field("FeatureDefinitionId"))
                                         : nullptr;
    feature.name = feature.item ? text_or_empty(feature.item->field("FeatureName")) : std::string();
    // Messages and rows need something to call the feature by, so an unnamed one is shown by its
    // item id: item 12 becomes "#12".
    if (feature.name.empty())
        feature.name = "#" + text_or_empty(feature.itemId);
    return feature;
}

// Reads the nominal point and direction and the measured point, filling in whatever can be read
// even when another part is missing. Each of the three blocks passes on at most one reason to
// problem, the earliest in its chain.
FeatureGeometry geometry_of(const Feature &feature, Problem &problem)
{
    FeatureGeometry geometry;
    const std::string &featureName = feature.name;
    // The tests follow the order of the links, so only the first broken one is reported and not
    // the others it entails. The second test makes feature.measured safe to use in its message.
    if (!feature.measured)
        problem.missing("the measurement names no measured feature");
    else if (!feature.item)
        problem.missing("the file has no feature item of measured feature " + feature.measured->id);
    else if (!feature.nominal)
        problem.missing("the file has no nominal of feature " + featureName);
    if (const Record *nominal = feature.nominal) {
        const std::string kind = strip_suffix(nominal->type, "FeatureNominal");
        const std::string *point = nominal->field("Location");
        if (!point)
            point = nominal->field("Axis/AxisPoint");
        const std::string *axis = nominal->field("Normal");
        if (!axis)
            axis = nominal->field("Axis/Direction");
        geometry.nominalPoint = numbers<3>(point);
        // A vector of zero length leaves the direction empty, just as unreadable text does, which
        // is why one message further down covers both.
        if (const auto raw = numbers<3>(axis))
            geometry.direction = normalised(*raw);
        if (!point)
            problem.missing("the nominal " + kind + " feature " + featureName +
                            " has no Location or AxisPoint");
        else if (!geometry.nominalPoint)
            problem.missing("the nominal location of feature " + featureName +
                            " is not three numbers");
        else if (!axis)
            problem.missing("the nominal " + kind + " feature " + featureName +
                            " has no Normal or axis Direction");
        else if (!geometry.direction)
            problem.missing("the nominal direction of feature " + featureName +
                            " is not a non-zero vector of three numbers");
    }
    // Does not depend on the nominal: a measured point is still read when the nominal is missing.
    if (const Record *measured = feature.measured) {
        const std::string *point = measured->field("Location");
        if (!point)
            point = measured->field("Axis/AxisPoint");
        geometry.measuredPoint = numbers<3>(point);
        if (!point)
            problem.missing("the measured feature " + featureName +
                            " has no Location or AxisPoint");
        else if (!geometry.measuredPoint)
            problem.missing("the measured location of feature " + featureName +
                            " is not three numbers");
    }
    return geometry;
}

// A characteristic item measured on several features would give several rows the same id, so each
// of those features gets a suffix. Item 7 measured on features named H1 and H2 gets "/H1" and
// "/H2". All suffixes are worked out here, once, from all position measurements.
FeatureIds::FeatureIds(const QifIndex &index)
{
    std::unordered_map<std::string, std::vector<std::string>> featuresOf; // item id -> features
    {
        // Needed only to drop repeats, as when one feature is measured in several parts;
        // featuresOf keeps the order of first sight, which a set would lose.
        std::unordered_map<std::string, std::unordered_set<std::string>> seen;
        for (const Record &measurement : index.positions) {
            const std::string itemId = text_or_empty(measurement.field("CharacteristicItemId"));
            const MeasuredOn on =
                measured_on(index, measurement, find(index.characteristicItems, &itemId));
            const std::string feature = text_or_empty(on.featureItemId);
            if (seen[itemId].insert(feature).second)
                featuresOf[itemId].push_back(feature);
        }
    }
    // The order in which this map is walked is unspecified, but each item is handled on its own,
    // so the suffixes do not depend on it.
    for (const auto &[itemId, features] : featuresOf) {
        // An item with a single feature gets no entry, and suffix() then returns an empty text.
        if (features.size() < 2)
            continue;
        // The features listed by the item come first, measured or not, then those that only
        // measurements name. A place thus follows the item's list: with 11, 12, 13 listed and only
        // 12 and 13 measured, 12 still has place 2.
        std::vector<std::string> order;
        std::unordered_set<std::string> listed;
        if (const Record *item = find(index.characteristicItems, &itemId))
            for (const std::string *feature : item->all("FeatureItemIds/Id"))
                if (listed.insert(*feature).second)
                    order.push_back(*feature);
        for (const std::string &feature : features)
            if (listed.insert(feature).second)
                order.push_back(feature);
        // Names are counted over the whole list before any suffix is chosen, since a name shared
        // by two features can identify neither.
        std::unordered_map<std::string, int> nameCount;
        std::vector<std::string> names(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            const Record *featureItem = find(index.featureItems, &order[i]);
            names[i] = featureItem ? text_or_empty(featureItem->field("FeatureName")) : "";
            ++nameCount[names[i]];
        }
        std::unordered_map<std::string, std::string> &suffix = m_suffix[itemId];
        std::unordered_set<std::string> used;
        bool clash = false;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const bool named = !names[i].empty() && nameCount[names[i]] == 1;
            // Features named A, A and B become 1, 2 and B; an unnamed feature also takes its
            // place, counted from 1.
            suffix[order[i]] = named ? names[i] : std::to_string(i + 1);
            // The insertion stands on the left of the || so that it runs for every suffix, even
            // after a clash. Example of a clash: a first feature named "2" followed by an unnamed
            // one, whose place is 2.
            clash = !used.insert(suffix[order[i]]).second || clash;
        }
        if (clash) // a name that reads as another feature's place: places for all of them
            for (std::size_t i = 0; i < order.size(); ++i)
                suffix[order[i]] = std::to_string(i + 1);
    }
}

std::string FeatureIds::suffix(const std::string &itemId, const std::string &featureItemId) const
{
    const auto suffixes = m_suffix.find(itemId);
    if (suffixes == m_suffix.end())
        return {};
    // The feature must be one that the constructor saw for this item, under the id measured_on()
    // gives; at() throws std::out_of_range for any other.
    return '/' + suffixes->second.at(featureItemId);
}

// Maps each feature item to the diameter characteristic that lists it. The map holds pointers to
// the index's own records, so the index must outlive this object and its characteristic items must
// stay in place.
Diameters::Diameters(const QifIndex &index)
    : m_index(index)
{
    for (const auto &[id, item] : index.characteristicItems) {
        if (item.type != "DiameterCharacteristicItem")
            continue;
        for (const std::string *feature : item.all("FeatureItemIds/Id")) {
            auto [it, inserted] = m_byFeatureItem.try_emplace(*feature, &item);
            // When several diameters list one feature, the one with the lowest order wins. The
            // comparison is needed because the walk over the unordered map comes in no fixed
            // order.
            if (!inserted && item.order < it->second->order)
                it->second = &item;
        }
    }
}

// The diameter tied to the measured feature itself is preferred; the one found through the feature
// item is the fallback, also when the tied id leads to no characteristic item. Either argument may
// be null.
const Record *Diameters::of(const Record *measured, const Record *featureItem) const
{
    if (measured) {
        const auto it = m_index.diameterByMeasuredFeature.find(measured->id);
        if (it != m_index.diameterByMeasuredFeature.end())
            if (const Record *item = find(m_index.characteristicItems, &it->second))
                return item;
    }
    if (featureItem) {
        const auto it = m_byFeatureItem.find(featureItem->id);
        if (it != m_byFeatureItem.end())
            return it->second;
    }
    return nullptr;
}

// Returns the limits of size as text, the maximum first and the minimum second.
std::optional<std::pair<std::string, std::string>>
Diameters::limits(const Record &diameter, const Record *featureDefinition,
                  const Record *featureNominal) const
{
    const Record *nominal =
        find(m_index.characteristicNominals, diameter.field("CharacteristicNominalId"));
    const Record *definition = nominal ? find(m_index.characteristicDefinitions,
                                              nominal->field("CharacteristicDefinitionId"))
                                       : nullptr;
    // A definition is reached only through a nominal, so past this test both pointers are set.
    if (!definition)
        return std::nullopt;
    // The characteristic's own target value comes first, then the diameter of the feature's
    // definition, then that of its nominal.
    std::optional<double> size = number(nominal->field("TargetValue"));
    if (!size && featureDefinition)
        size = number(featureDefinition->field("Diameter"));
    if (!size && featureNominal)
        size = number(featureNominal->field("Diameter"));
    const auto max = number(definition->field("Tolerance/MaxValue"));
    const auto min = number(definition->field("Tolerance/MinValue"));
    const bool limits = text_or_empty(definition->field("Tolerance/DefinedAsLimit")) == "true";
    // A size is required only when the tolerance is given as deviations from it; limits stand by
    // themselves.
    if (!max || !min || (!limits && !size))
        return std::nullopt;
    // With size 10 and deviations 0.1 and -0.1 the result is "10.1" and "9.9". When the tolerance
    // is defined as limits, the base is 0 and the two values are taken as they are. The fallback
    // of value_or is not reached, since a missing size has returned above.
    const double base = limits ? 0 : size.value_or(0);
    return std::pair(format_sum(base + *max), format_sum(base + *min));
}

// The records link from measured feature to item to nominal, while a datum starts from the
// nominal. These two maps turn the links round so that of() needs only lookups.
DatumFeatures::DatumFeatures(const QifIndex &index, const Diameters &diameters)
    : m_index(index)
    , m_diameters(diameters)
{
    // Keeps the record with the lowest order for each key, whatever order the unordered maps are
    // walked in.
    auto keep_first = [](std::unordered_map<std::string, const Record *> &map, std::string key,
                         const Record &record) {
        auto [it, inserted] = map.try_emplace(std::move(key), &record);
        if (!inserted && record.order < it->second->order)
            it->second = &record;
    };
    for (const auto &[id, item] : index.featureItems)
        if (const std::string *nominalId = item.field("FeatureNominalId"))
            keep_first(m_itemByNominal, *nominalId, item);
    // An item can be measured in several results, so the key holds both ids. The line break
    // between them keeps pairs apart that would otherwise join to the same text, such as 1 with 23
    // and 12 with 3.
    for (const auto &[id, measured] : index.featureMeasurements)
        if (const std::string *itemId = measured.field("FeatureItemId"))
            keep_first(m_measuredByItem, *itemId + '\n' + measured.resultsId, measured);
}

// Goes from the nominal to its item and to that item's measurement within the given results, the
// opposite way to feature_of(). The feature is returned even when something is missing, with the
// reason passed to problem.
DatumFeature DatumFeatures::of(const std::string &nominalId, const std::string &resultsId,
                               const std::string &datum, Problem &problem) const
{
    auto found = [](const std::unordered_map<std::string, const Record *> &map,
                    const std::string &key) -> const Record * {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : it->second;
    };
    DatumFeature feature;
    feature.nominal = find(m_index.featureNominals, &nominalId);
    feature.item = found(m_itemByNominal, nominalId);
    // The key must be put together exactly as in the constructor.
    feature.measured =
        feature.item ? found(m_measuredByItem, feature.item->id + '\n' + resultsId) : nullptr;
    feature.name = feature.item ? text_or_empty(feature.item->field("FeatureName")) : std::string();
    const std::string shownId = text_or_empty(&nominalId);
    const std::string named =
        "feature " + (feature.name.empty() ? "nominal " + shownId : feature.name);
    if (!feature.nominal)
        problem.missing(datum + " names feature nominal " + shownId +
                        " (FeatureNominalIds): the file has no such feature");
    else if (!feature.item)
        problem.missing("the file has no feature item of " + datum + "'s " + named);
    else if (!feature.measured)
        problem.missing(datum + "'s " + named + " is not measured in these results");
    feature.definition = feature.nominal ? find(m_index.featureDefinitions,
                                                feature.nominal->field("FeatureDefinitionId"))
                                         : nullptr;
    // These flags tell a point that was read from one left at its initial value.
    bool nominalRead = false, measuredRead = false;
    if (const auto point = feature.nominal ? point_of(*feature.nominal) : std::nullopt)
        std::tie(feature.nominalPoint, nominalRead) = std::pair(*point, true);
    if (const auto point = feature.measured ? point_of(*feature.measured) : std::nullopt)
        std::tie(feature.measuredPoint, measuredRead) = std::pair(*point, true);
    const Record *measured = feature.measured;
    const auto size = measured ? number(measured->field("Diameter")) : std::nullopt;
    const Record *diameter = measured ? m_diameters.of(measured, feature.item) : nullptr;
    feature.limits = diameter ? m_diameters.limits(*diameter, feature.definition, feature.nominal)
                              : std::nullopt;
    // The tests on nominal and measured keep quiet about values of records that are not there,
    // since the chain above has already reported those.
    if (feature.nominal && !nominalRead)
        problem.missing("the nominal location of " + datum + "'s " + named +
                        " is not three numbers");
    else if (measured && !measuredRead)
        problem.missing("the measured location of " + datum + "'s " + named +
                        " is not three numbers");
    else if (measured && !size)
        problem.missing("the measured " + named + " of " + datum + " gives no diameter");
    else if (measured && !feature.limits)
        problem.missing("the file gives no size limits for " + datum + "'s " + named);
    return feature;
}

// Names a part by the first non-empty serial number among the components of its results, and by
// the id of the results when there is none.
std::string serial_of(const QifIndex &index, const std::string &resultsId)
{
    if (const Record *results = find(index.results, &resultsId))
        for (const std::string *componentId : results->all("ActualComponentIds/Id"))
            if (const Record *component = find(index.components, componentId)) {
                std::string serial = text_or_empty(component->field("SerialNumber"));
                if (!serial.empty())
                    return serial;
            }
    return resultsId;
}

// The frame's fields are a flat list, so their order carries the structure: each "Datum" opens an
// entry and the fields after it belong to that entry. Datum, definition 3, definition 4, Datum,
// definition 5 gives two datums, with 3 and 4 in the first. Entries stay in field order, not
// sorted by precedence.
std::vector<FrameDatum> frame_datums(const Record &frame)
{
    std::vector<FrameDatum> datums;
    for (const auto &[key, value] : frame.fields)
        if (key == "Datum")
            datums.emplace_back();
        else if (datums.empty())
            continue;
        else if (key == "DatumDefinitionId")
            datums.back().definitions.push_back(value);
        else if (key == "MaterialModifier" && datums.back().modifier.empty())
            datums.back().modifier = value;
    return datums;
}

Patterns::Patterns(const QifIndex &index)
    : m_index(index)
{}

std::string Patterns::unique_name(const std::string &base)
{
    // The first use of "A|B" keeps the name bare, the next gives "A|B (2)".
    const int uses = ++m_nameUses[base];
    return uses == 1 ? base : base + " (" + std::to_string(uses) + ")";
}

// Builds a name from the datum labels in order of precedence: a secondary B listed before a
// primary A gives "A|B", and a datum with two definitions A and B reads "A-B". If the frame is not
// found, has no datums or has a definition without a label, the name is "DRF" and the frame's id.
std::string Patterns::frame_name(const std::string &frameId) const
{
    const Record *frame = find(m_index.frames, &frameId);
    std::vector<std::pair<int, std::string>> datums; // precedence, label
    bool labelled = frame != nullptr;
    if (frame) {
        for (const auto &[key, value] : frame->fields) {
            // A datum without a known precedence keeps 3 and so sorts after the tertiary one.
            if (key == "Datum")
                datums.emplace_back(3, std::string());
            else if (datums.empty())
                continue;
            else if (key == "PrecedenceEnum")
                datums.back().first = value == "PRIMARY"     ? 0
                                      : value == "SECONDARY" ? 1
                                      : value == "TERTIARY"  ? 2
                                                             : 3;
            else if (key == "DatumDefinitionId") {
                const Record *definition = find(m_index.datumDefinitions, &value);
                const std::string label =
                    definition ? text_or_empty(definition->field("DatumLabel")) : "";
                // One missing label is enough to give up the whole name, as a partial one could
                // pass for another frame.
                if (label.empty())
                    labelled = false;
                std::string &text = datums.back().second;
                text += (text.empty() ? "" : "-") + label;
            }
        }
    }
    if (!labelled || datums.empty())
        return "DRF" + frameId;
    // The sort must be stable so that datums of equal precedence keep their order in the file.
    std::stable_sort(datums.begin(), datums.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::string name;
    for (const auto &datum : datums)
        name += (name.empty() ? "" : "|") + datum.second;
    return name;
}

// Returns the group for a frame, a part's results and a direction, making it at first need.
// Without a frame or a direction there is nothing to match on, so each such call makes a new
// group.
const Group &Patterns::of(const std::string &frameId, const std::string &resultsId,
                          const std::optional<Vec> &direction, const std::string &fallbackName)
{
    if (!frameId.empty() && direction)
        for (const Group &candidate : m_groups)
            if (candidate.frameId == frameId && candidate.resultsId == resultsId && candidate.n &&
                same_direction(*candidate.n, *direction))
                return candidate;
    Group created;
    created.frameId = frameId;
    created.resultsId = resultsId;
    created.n = direction;
    // Without a direction n stays empty and the two axes keep their initial values.
    if (direction)
        std::tie(created.e1, created.e2) = basis(*direction);
    // One frame and direction is one pattern name in every part, so that the parts of a
    // characteristic meet under one (pattern, id); other patterns are numbered within their
    // part.
    if (!frameId.empty() && direction) {
        // The results id is left out of this comparison on purpose: frame 5 along z is "A|B" in
        // every part, while the same frame along x becomes "A|B (2)".
        const auto named = std::find_if(
            m_patternNames.begin(), m_patternNames.end(), [&](const PatternName &known) {
                return known.frameId == frameId && same_direction(known.n, *direction);
            });
        if (named != m_patternNames.end()) {
            created.name = named->name;
        } else {
            created.name = unique_name(frame_name(frameId));
            m_patternNames.push_back({frameId, *direction, created.name});
        }
    } else {
        // The count is kept per part and base name, so the numbering starts afresh in each part.
        const std::string base = frameId.empty() ? fallbackName : frame_name(frameId);
        const int uses = ++m_usesInPart[resultsId + '\n' + base];
        created.name = uses == 1 ? base : base + " (" + std::to_string(uses) + ")";
    }
    m_groups.push_back(std::move(created));
    return m_groups.back();
}

} // namespace holvane::qif
