// SPDX-License-Identifier: MIT
#include "capability/Capability.h"

#include "capability/LowerBound.h"

#include <algorithm>
#include <cmath>

namespace holvane::capability {
namespace {

// Gathers position deviations sample by sample and turns them into capability figures and
// verdicts. CharacteristicSet routes each sample by pattern and id to an accumulator, which folds
// it into running sums. result() derives the statistics, the indices, their lower bound and the
// model check from those sums without changing them, so it can be asked for between adds too. The
// verdict and text functions need only a finished result or a value taken from it.
bool same_value(double a, double b)
{
    // Without the NaN case a zone lacking a size limit would differ from itself, and its second
    // sample would set mixed_zones_.
    return a == b || (std::isnan(a) && std::isnan(b));
}

std::optional<double> corr_of(const CapabilityAccumulator::Moments &m)
{
    // Written as !(x > 0) so that a NaN sum is turned away as well.
    if (m.n < 2 || !(m.m2_x > 0) || !(m.m2_y > 0))
        return std::nullopt;
    // Rounding can carry the quotient just past ±1 for samples on a line.
    return std::clamp(m.c_xy / std::sqrt(m.m2_x * m.m2_y), -1.0, 1.0);
}

} // namespace

bool ZoneDefinition::same_as(const ZoneDefinition &other) const
{
    return same_value(tolerance, other.tolerance) &&
           same_value(fit_tolerance, other.fit_tolerance) && same_value(size_min, other.size_min) &&
           same_value(size_max, other.size_max) && modifier == other.modifier;
}

void CapabilityAccumulator::Moments::add(double x, double y)
{
    ++n;
    const double inverse = 1.0 / static_cast<double>(n);
    // Taken before the means move, while ex and ey are taken after; the sums need one of each. For
    // x = 1 then 3: dx = 2, the mean becomes 2, ex = 1, so m2_x = 2 = (1 − 2)² + (3 − 2)².
    const double dx = x - mean_x, dy = y - mean_y;
    mean_x += dx * inverse;
    mean_y += dy * inverse;
    const double ex = x - mean_x, ey = y - mean_y;
    m2_x += dx * ex;
    m2_y += dy * ey;
    c_xy += dx * ey;
}

void CapabilityAccumulator::Moments::merge(const Moments &other)
{
    // The two early returns also keep total above 0 in the divisions below.
    if (other.n == 0)
        return;
    if (n == 0) {
        *this = other;
        return;
    }
    const double na = static_cast<double>(n), nb = static_cast<double>(other.n);
    const double total = na + nb;
    // Both differences must be read before the means change. Merging {5} into {1, 3}: dx = 3,
    // weight = 2/3, so m2_x = 2 + 0 + 9·2/3 = 8 and mean_x = 2 + 3·1/3 = 3, as for {1, 3, 5} at
    // once.
    const double dx = other.mean_x - mean_x, dy = other.mean_y - mean_y;
    const double weight = na * nb / total;
    m2_x += other.m2_x + dx * dx * weight;
    m2_y += other.m2_y + dy * dy * weight;
    c_xy += other.c_xy + dx * dy * weight;
    mean_x += dx * nb / total;
    mean_y += dy * nb / total;
    n += other.n;
}

bool CapabilityAccumulator::takes_part(const CapabilitySample &sample)
{
    const double a = sample.zone_radius;
    return !sample.error && a > 0 && std::isfinite(a) && std::isfinite(sample.dx) &&
           std::isfinite(sample.dy) && std::isfinite(sample.position);
}

void CapabilityAccumulator::add(const CapabilitySample &sample)
{
    // Counted before the filter, so out can exceed n.
    if (sample.out)
        ++out_;
    if (!takes_part(sample))
        return;
    const double a = sample.zone_radius;
    deviations_.add(sample.dx, sample.dy);
    const double ux = sample.dx / a, uy = sample.dy / a;
    units_.add(ux, uy);
    unitPowers_.add(ux, uy);
    // deviations_.n already includes this sample, so the first one replaces the initial 0
    // outright.
    position_mean_ += (sample.position - position_mean_) / static_cast<double>(deviations_.n);
    position_max_ = deviations_.n == 1 ? sample.position : std::max(position_max_, sample.position);
    if (!zone_)
        zone_ = sample.zone;
    else if (!mixed_zones_ && !zone_->same_as(sample.zone))
        mixed_zones_ = true;
}

void CapabilityAccumulator::merge(const CapabilityAccumulator &other)
{
    // Kept from before the merge: an empty accumulator's position_max_ of 0 must not compete with
    // the other's real maximum.
    const std::int64_t before = deviations_.n;
    deviations_.merge(other.deviations_);
    units_.merge(other.units_);
    unitPowers_.merge(other.unitPowers_);
    if (other.deviations_.n > 0) {
        const double total = static_cast<double>(deviations_.n);
        position_mean_ += (other.position_mean_ - position_mean_) *
                          static_cast<double>(other.deviations_.n) / total;
        position_max_ =
            before == 0 ? other.position_max_ : std::max(position_max_, other.position_max_);
    }
    out_ += other.out_;
    // Comparing the two first zones is enough, since a difference within either side is already in
    // its mixed_zones_ flag.
    if (!zone_)
        zone_ = other.zone_;
    else if (other.zone_ && !zone_->same_as(*other.zone_))
        mixed_zones_ = true;
    mixed_zones_ = mixed_zones_ || other.mixed_zones_;
    repeated_id_ = repeated_id_ || other.repeated_id_;
}

CapabilityResult CapabilityAccumulator::result() const
{
    CapabilityResult r;
    const Moments &d = deviations_;
    r.n = d.n;
    r.out = out_;
    if (d.n >= 1) {
        r.mean_dx = d.mean_x;
        r.mean_dy = d.mean_y;
        r.mean_position = position_mean_;
        r.max_position = position_max_;
    }
    if (d.n >= 2) {
        const double dof = static_cast<double>(d.n - 1);
        r.sd_dx = std::sqrt(d.m2_x / dof);
        r.sd_dy = std::sqrt(d.m2_y / dof);
        r.corr = corr_of(d);
    }

    // The probability uses the deviations in zone units: each part's own zone.
    const Moments &u = units_;
    // Two points always lie on a line, so fewer than 3 can give no usable covariance.
    if (u.n < 3) {
        r.messages.emplace_back("fewer than 3 samples");
    } else if (!(u.m2_x > 0) && !(u.m2_y > 0)) {
        // Tested before the line case, whose condition would also match when both spreads are 0.
        r.messages.emplace_back("the samples lie at one point: the covariance is singular");
    } else if (!(u.m2_x > 0) || !(u.m2_y > 0) ||
               (u.m2_x * u.m2_y - u.c_xy * u.c_xy) < singular_limit * u.m2_x * u.m2_y) {
        // The last test is 1 − corr² < singular_limit with the division multiplied out: sums 4 and
        // 9 with c_xy = 6 give 36 − 36 = 0, below 3.6e-8. A spread of 0 in one axis needs its own
        // test, as both sides would then be 0.
        r.messages.emplace_back("the samples lie on a line: the covariance is singular");
    } else {
        const double dof = static_cast<double>(u.n - 1);
        BivariateNormal normal{u.mean_x, u.mean_y, u.m2_x / dof, u.m2_y / dof, u.c_xy / dof};
        const CircleProbability probability = circle_probability(normal);
        // Copied before the mean is zeroed: zone_units and the lower bound need the real mean, pp
        // only the covariance.
        const BivariateNormal fitted = normal;
        normal.mean_x = 0;
        normal.mean_y = 0;
        const CircleProbability centred = circle_probability(normal);
        if (std::isnan(probability.outside) || std::isnan(centred.outside)) {
            r.messages.emplace_back("the covariance cannot be used");
        } else {
            r.ppm = 1e6 * probability.outside;
            r.ppk = capability_index(probability);
            r.pp = capability_index(centred);
            r.zone_units = fitted;
            r.ppk_lower = ppk_lower_bound(fitted, u.n);
            if (!r.ppk_lower)
                r.messages.emplace_back(r.ppk->above_12 ? "no lower bound for a ppk above 12"
                                                        : "the lower bound of ppk cannot be given");
        }
        // Independent of the probability above: model_p can be set even where ppm stayed empty.
        if (u.n >= model_check_samples)
            if (const std::optional<NormalityTest> test = mardia_test(unitPowers_))
                r.model_p = test->p;
    }
    if (repeated_id_)
        r.messages.emplace_back("the id appears twice in one part");
    if (mixed_zones_)
        r.messages.emplace_back("the samples do not share one zone definition");
    return r;
}

std::string CapabilityResult::message() const
{
    std::string text;
    for (const std::string &m : messages) {
        if (!text.empty())
            text += "; ";
        text += m;
    }
    return text;
}

CapabilityVerdict capability_verdict(const CapabilityResult &result, const CapabilityTarget &target)
{
    if (!result.ppk)
        return CapabilityVerdict::TooFewParts;
    const CapabilityIndex &index =
        target.byLowerBound && result.ppk_lower ? *result.ppk_lower : *result.ppk;
    bool reached = false;
    // The flags are read before the value, so an index above 12 reaches any target and one below
    // −12 reaches none.
    if (index.above_12)
        reached = true;
    else if (!index.below_minus_12 && std::isfinite(index.value))
        reached = std::round(index.value * 100) / 100 >= target.ppk;
    return reached ? CapabilityVerdict::Capable : CapabilityVerdict::NotCapable;
}

const char *verdict_text(CapabilityVerdict verdict)
{
    switch (verdict) {
    case CapabilityVerdict::Capable:
        return "capable";
    case CapabilityVerdict::NotCapable:
        return "not capable";
    case CapabilityVerdict::TooFewParts:
        break;
    }
    return "too few parts";
}

ModelVerdict model_verdict(const CapabilityResult &result)
{
    if (!result.model_p)
        return ModelVerdict::NotChecked;
    // A p exactly at the level still counts as normal.
    return *result.model_p < model_check_level ? ModelVerdict::NotNormal : ModelVerdict::Normal;
}

const char *model_text(ModelVerdict verdict)
{
    switch (verdict) {
    case ModelVerdict::Normal:
        return "normal";
    case ModelVerdict::NotNormal:
        return "not normal";
    case ModelVerdict::NotChecked:
        break;
    }
    return "";
}

const char *beyond_text(const CapabilityIndex &index)
{
    if (index.above_12)
        return ">12";
    if (index.below_minus_12)
        return "<-12";
    return nullptr;
}

std::size_t CharacteristicSet::add(std::string_view pattern, std::string_view serial,
                                   std::string_view id, const CapabilitySample &sample,
                                   bool repeatedId)
{
    pattern = key_text(pattern);
    serial = key_text(serial);
    id = key_text(id);
    // The pattern's length first, so that no two (pattern, id) pairs give the same key.
    const std::size_t length = pattern.size();
    // Pattern "ab" with id "c" and pattern "a" with id "bc" both join to "abc"; the leading
    // lengths 2 and 1 keep them apart.
    key_.assign(reinterpret_cast<const char *>(&length), sizeof length);
    key_.append(pattern);
    key_.append(id);
    auto found = index_.find(key_);
    if (found == index_.end()) {
        // The size before emplace_back is the new element's index, so the map entry has to come
        // first.
        found = index_.emplace(key_, characteristics_.size()).first;
        Characteristic &added = characteristics_.emplace_back();
        added.pattern.assign(pattern);
        added.id.assign(id);
        added.lastSerial.assign(serial);
    } else {
        Characteristic &known = characteristics_[found->second];
        // Only the latest serial is remembered: parts A, A are noticed, but A, B, A needs the
        // caller's repeatedId. Two blank serials in a row count as one part.
        if (known.lastSerial == serial)
            repeatedId = true;
        known.lastSerial.assign(serial);
    }
    // Looked up after any emplace_back, which may move the elements; for the same reason callers
    // get an index, not a reference.
    Characteristic &characteristic = characteristics_[found->second];
    characteristic.samples.add(sample);
    if (repeatedId)
        characteristic.samples.mark_repeated_id();
    return found->second;
}

} // namespace holvane::capability
