// SPDX-License-Identifier: MIT
#pragma once

#include "capability/ModelCheck.h"
#include "capability/OutsideProbability.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The capability of position of one characteristic (a pattern's feature id), gathered sample by
// sample: the caller feeds each serial's final row and asks for the result at the end. Only
// sums and co-moments are kept, so the memory does not grow with the number of samples.
namespace holvane::capability {

// What makes a sample's zone: its tolerance, fit tolerance, size limits and modifier. A value
// that a row does not have is NaN (two NaN count as equal); the modifier is the caller's code.
struct ZoneDefinition
{
    double tolerance = 0;
    double fit_tolerance = 0;
    double size_min = 0;
    double size_max = 0;
    int modifier = 0;

    bool same_as(const ZoneDefinition &other) const;
};

// One sample of a characteristic: one serial's final row.
struct CapabilitySample
{
    double dx = 0, dy = 0;  // the final deviation (the fitted one when a fit is on)
    double zone_radius = 0; // half of the final allowed diameter, with this part's bonus
    double position = 0;    // the final true position
    bool error = false;     // the final result is ERROR
    bool out = false;       // the final result is FAIL, SIZE or (under a decision rule) UNDECIDED
    ZoneDefinition zone;
};

struct CapabilityResult
{
    std::int64_t n = 0;   // the samples that take part: not ERROR, a zone above 0
    std::int64_t out = 0; // of all samples
    // Of the final deviations of the n samples (standard deviations over n − 1); empty when
    // they cannot be given (no sample, one sample, a standard deviation of 0 for corr).
    std::optional<double> mean_dx, mean_dy, sd_dx, sd_dy, corr;
    std::optional<double> mean_position, max_position;
    // 10⁶·P(|U| > 1) for U normal with the mean and covariance of the deviations in zone units,
    // and its indices; empty with a message when n < 3 or the covariance is singular.
    std::optional<double> ppm;
    std::optional<CapabilityIndex> ppk, pp; // pp: the same with the mean at 0
    // The normal distribution fitted to the deviations in zone units, which ppm is of (the
    // zone is the unit circle); empty with ppm.
    std::optional<BivariateNormal> zone_units;
    // A lower one-sided 95 % confidence bound for ppk (capability/LowerBound.h); empty with ppk,
    // or when it cannot be given (a message says so).
    std::optional<CapabilityIndex> ppk_lower;
    // The check of the normal model behind ppm (Mardia's test of the deviations in zone units,
    // capability/ModelCheck.h): its p when there are at least model_check_samples samples and
    // a covariance that is not singular, else empty.
    std::optional<double> model_p;
    std::vector<std::string> messages; // plain English, in a fixed order

    std::string message() const; // the messages joined with "; "
};

// The target a characteristic's capability is judged against: --ppk-target and --by-lower-bound,
// or the Capability view's settings.
struct CapabilityTarget
{
    double ppk = 1.33;
    bool byLowerBound = false; // judge the lower bound rather than the estimate
};
inline constexpr double default_ppk_target = 1.33;

enum class CapabilityVerdict { Capable, NotCapable, TooFewParts };

// TooFewParts without a ppk (fewer than 3 samples, or a singular covariance); else whether the
// ppk (or its lower bound), rounded to the two decimals it is written with, reaches the target.
// Without a bound (beyond 12) the estimate counts.
CapabilityVerdict capability_verdict(const CapabilityResult &result,
                                     const CapabilityTarget &target);
// "capable", "not capable", "too few parts": the capable column's terms.
const char *verdict_text(CapabilityVerdict verdict);

enum class ModelVerdict { NotChecked, Normal, NotNormal };
// NotNormal when model_p is below model_check_level.
ModelVerdict model_verdict(const CapabilityResult &result);
// "normal", "not normal", or "" when not checked: the model column's terms.
const char *model_text(ModelVerdict verdict);

// 1 − corr² below this counts as a singular covariance (all samples on a line).
inline constexpr double singular_limit = 1e-9;

class CapabilityAccumulator
{
public:
    void add(const CapabilitySample &sample);
    // Whether a sample takes part in the statistics (not ERROR, a finite zone above 0, finite
    // values); the others count only towards out.
    static bool takes_part(const CapabilitySample &sample);
    // The caller found an id twice in one part: both rows were added as samples.
    void mark_repeated_id() { repeated_id_ = true; }
    // Adds another accumulator's samples (a part of the same characteristic's serials).
    void merge(const CapabilityAccumulator &other);

    std::int64_t count() const { return deviations_.n; }
    CapabilityResult result() const; // never throws but for memory

    // Mean and co-moments of 2-D points, updated one point at a time (Welford), merged by the
    // pairwise formula of Chan et al.
    struct Moments
    {
        std::int64_t n = 0;
        double mean_x = 0, mean_y = 0;
        double m2_x = 0, m2_y = 0, c_xy = 0; // sums of squared and crossed deviations
        void add(double x, double y);
        void merge(const Moments &other);
    };

private:
    Moments deviations_;   // in the drawing's length unit
    Moments units_;        // in zone units: the deviation over its zone radius
    PowerSums unitPowers_; // the same, for the model check
    double position_mean_ = 0;
    double position_max_ = 0;
    std::int64_t out_ = 0;
    std::optional<ZoneDefinition> zone_; // the first sample's
    bool mixed_zones_ = false;
    bool repeated_id_ = false;
};

// ">12" or "<-12" for an index beyond ±12, else nullptr: how the index is written and shown.
const char *beyond_text(const CapabilityIndex &index);

// The key a pattern, serial or id cell gives: the cell without its leading and trailing blanks
// (spaces and tabs), so that "S1", " S1" and "S1 " are one part. Every grouping of rows by these
// cells (patterns and parts in pattern/SheetEvaluation.h, characteristics here) goes through it;
// a row's own output keeps its cell as given.
inline std::string_view key_text(std::string_view cell)
{
    const auto blank = [](char c) {
        return c == ' ' || c == '\t';
    };
    while (!cell.empty() && blank(cell.front()))
        cell.remove_prefix(1);
    while (!cell.empty() && blank(cell.back()))
        cell.remove_suffix(1);
    return cell;
}

// The characteristics of a run of parts: each sample goes to its characteristic (its pattern and
// id), the characteristics in order of first appearance. An id found twice in one part is one
// whose characteristic had its last sample from the same part, or one the caller says is
// (repeatedId, where it knows every part's rows).
class CharacteristicSet
{
public:
    struct Characteristic
    {
        std::string pattern, id;
        std::string lastSerial; // the part of its last sample
        CapabilityAccumulator samples;
    };

    // Answers the index of the sample's characteristic. The cells are read as keys (key_text).
    std::size_t add(std::string_view pattern, std::string_view serial, std::string_view id,
                    const CapabilitySample &sample, bool repeatedId = false);

    const std::vector<Characteristic> &characteristics() const { return characteristics_; }

private:
    struct TransparentHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };

    std::vector<Characteristic> characteristics_;
    std::unordered_map<std::string, std::size_t, TransparentHash, std::equal_to<>> index_;
    std::string key_; // the key being looked up
};

} // namespace holvane::capability
