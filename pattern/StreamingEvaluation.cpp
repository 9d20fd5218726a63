// SPDX-License-Identifier: MIT
#include "pattern/StreamingEvaluation.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <limits>
#include <stdexcept>
#include <utility>

namespace holvane::pattern {

namespace {

// Rows fitted in one task: enough to pay for handing it to a thread.
constexpr std::size_t JobRows = 4096;
constexpr std::uint32_t NoPass = std::numeric_limits<std::uint32_t>::max();

} // namespace

// Parts' rows fitted in one task.
struct StreamingEvaluation::Job
{
    std::vector<std::size_t> patterns;
    std::vector<std::vector<RowResult>> rows;
    std::vector<std::vector<std::int64_t>> numbers;
    std::vector<char> final; // fitted from all its rows for certain (gathered)
    std::vector<PatternFit> fits;
    std::size_t rowCount = 0;
    std::future<void> done;
};

StreamingEvaluation::StreamingEvaluation(SheetEvaluation &sheet, Executor &executor,
                                         std::uint64_t mostGathered)
    : m_sheet(sheet)
    , m_executor(executor)
    , m_fitting(sheet.fitting())
    , m_mostGathered(std::max<std::uint64_t>(mostGathered, 1))
{}

StreamingEvaluation::~StreamingEvaluation()
{
    // No task may go on with a job being freed.
    for (const auto &job : m_inFlight)
        if (job->done.valid())
            job->done.wait();
}

// A row of pattern in input order; whether to keep it for the run's early fit.
bool StreamingEvaluation::track(std::size_t pattern)
{
    if (pattern >= m_parts.size()) {
        if (pattern >= std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("more than 4 billion parts");
        m_parts.resize(pattern + 1, Part::Open);
        m_rows.resize(pattern + 1, 0);
        m_fitted.resize(pattern + 1, 0);
        if (m_fitting)
            m_fits.resize(pattern + 1);
    }
    if (++m_rows[pattern] == 0)
        throw std::length_error("more than 4 billion rows in one part");
    if (pattern != m_current) {
        closeRun();
        m_current = pattern;
        if (m_parts[pattern] == Part::Closed) {
            // It came back: its early fit, if any, is dropped.
            m_parts[pattern] = Part::Scattered;
            m_fitted[pattern] = 0;
            ++m_scattered;
            // A shuffled file: fitting a run that will come back is wasted.
            if (m_scattered > 64 && m_scattered * 8 > m_parts.size())
                m_early = false;
        }
        m_keepRun = m_fitting && m_early && m_parts[pattern] == Part::Open;
    }
    return m_keepRun;
}

void StreamingEvaluation::add(std::size_t pattern, RowResult &&row, std::int64_t number)
{
    if (!track(pattern))
        return;
    m_runRows.push_back(std::move(row));
    m_runNumbers.push_back(number);
}

void StreamingEvaluation::add(std::size_t pattern)
{
    track(pattern);
}

void StreamingEvaluation::closeRun()
{
    if (m_current == SIZE_MAX)
        return;
    if (m_parts[m_current] == Part::Open) {
        m_parts[m_current] = Part::Closed;
        if (m_keepRun && m_early)
            queue(m_current, std::move(m_runRows), std::move(m_runNumbers), false);
    }
    m_runRows.clear();
    m_runNumbers.clear();
    m_keepRun = false;
}

void StreamingEvaluation::queue(std::size_t pattern, std::vector<RowResult> &&rows,
                                std::vector<std::int64_t> &&numbers, bool final)
{
    if (!m_job)
        m_job = std::make_unique<Job>();
    m_job->rowCount += rows.size();
    m_job->patterns.push_back(pattern);
    m_job->rows.push_back(std::move(rows));
    m_job->numbers.push_back(std::move(numbers));
    m_job->final.push_back(final ? 1 : 0);
    if (m_job->rowCount >= JobRows)
        submit();
}

void StreamingEvaluation::submit()
{
    if (!m_job)
        return;
    Job *job = m_job.get();
    job->fits.resize(job->patterns.size());
    m_inFlight.push_back(std::move(m_job));
    job->done = m_executor.submit([this, job] {
        std::vector<const RowResult *> members;
        for (std::size_t i = 0; i < job->patterns.size(); ++i) {
            members.clear();
            for (const RowResult &row : job->rows[i])
                members.push_back(&row);
            job->fits[i] = m_sheet.fit(members, job->numbers[i]);
            std::vector<RowResult>().swap(job->rows[i]);
        }
    });
    harvest(false);
}

// Takes the fits of the finished tasks in order; all: waits for every one.
void StreamingEvaluation::harvest(bool all)
{
    const std::size_t mostInFlight = 2 * static_cast<std::size_t>(m_executor.jobs());
    while (!m_inFlight.empty()) {
        Job &job = *m_inFlight.front();
        const bool ready = job.done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        if (!ready && !all && m_inFlight.size() <= mostInFlight)
            break;
        job.done.get();
        for (std::size_t i = 0; i < job.patterns.size(); ++i) {
            const std::size_t pattern = job.patterns[i];
            // An early fit of a part that came back since is no fit of it.
            if (!job.final[i] && m_parts[pattern] != Part::Closed)
                continue;
            m_fits[pattern] = std::move(job.fits[i]);
            m_fitted[pattern] = 1;
            m_sheet.set_fit(pattern, m_fits[pattern]);
        }
        m_inFlight.pop_front();
    }
}

void StreamingEvaluation::input_ended()
{
    closeRun();
    m_current = SIZE_MAX;
    submit();
    harvest(true);
    // The parts not fitted yet: those that came back a reading for so many of their rows, the
    // others (each one run) along with them.
    m_passOf.assign(m_parts.size(), NoPass);
    if (!m_fitting)
        return;
    std::uint32_t pass = 0;
    std::uint64_t rows = 0;
    bool any = false;
    for (std::size_t p = 0; p < m_parts.size(); ++p) {
        if (m_fitted[p])
            continue;
        if (m_parts[p] == Part::Scattered) {
            if (rows > 0 && rows + m_rows[p] > m_mostGathered) {
                ++pass;
                rows = 0;
            }
            rows += m_rows[p];
        }
        m_passOf[p] = pass;
        any = true;
    }
    m_passes = any ? pass + 1 : 0;
}

void StreamingEvaluation::gather(std::size_t pattern, RowResult &&row, std::int64_t number)
{
    Gathering &gathering = m_gathering[pattern];
    gathering.rows.push_back(std::move(row));
    gathering.numbers.push_back(number);
    if (gathering.rows.size() < m_rows[pattern])
        return;
    queue(pattern, std::move(gathering.rows), std::move(gathering.numbers), true);
    m_gathering.erase(pattern);
}

void StreamingEvaluation::pass_ended()
{
    submit();
    harvest(true);
    m_gathering.clear();
}

void StreamingEvaluation::sample(std::size_t pattern, std::size_t characteristic)
{
    if (characteristic >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("more than 4 billion characteristics");
    m_sampleBuffer.push_back(static_cast<std::uint32_t>(pattern));
    m_sampleBuffer.push_back(static_cast<std::uint32_t>(characteristic));
    if (m_sampleBuffer.size() >= 1 << 16) {
        if (!m_samples)
            m_samples = std::make_unique<TemporaryFile>();
        m_samples->append(m_sampleBuffer.data(), m_sampleBuffer.size() * sizeof(std::uint32_t));
        m_sampleBuffer.clear();
    }
}

std::vector<std::size_t> StreamingEvaluation::repeated_ids()
{
    std::vector<std::size_t> repeated;
    if (m_scattered == 0)
        return repeated;
    // The parts that came back, in blocks of so many samples at most (counted by their rows).
    std::vector<std::uint32_t> blockOf(m_parts.size(), NoPass);
    std::uint32_t blocks = 0;
    std::uint64_t rows = 0;
    for (std::size_t p = 0; p < m_parts.size(); ++p) {
        if (m_parts[p] != Part::Scattered)
            continue;
        if (rows > 0 && rows + m_rows[p] > 16 * m_mostGathered) {
            ++blocks;
            rows = 0;
        }
        rows += m_rows[p];
        blockOf[p] = blocks;
    }
    const std::uint64_t stored = m_samples ? m_samples->size() : 0;
    std::vector<std::uint32_t> buffer(1 << 16);
    std::vector<std::uint64_t> keys;
    for (std::uint32_t block = 0; block <= blocks; ++block) {
        keys.clear();
        const auto take = [&](const std::uint32_t *pairs, std::size_t count) {
            for (std::size_t i = 0; i + 1 < count; i += 2)
                if (blockOf[pairs[i]] == block)
                    keys.push_back(std::uint64_t(pairs[i]) << 32 | pairs[i + 1]);
        };
        for (std::uint64_t at = 0; at < stored;) {
            const std::size_t bytes = static_cast<std::size_t>(
                std::min<std::uint64_t>(stored - at, buffer.size() * sizeof(std::uint32_t)));
            m_samples->read(at, buffer.data(), bytes);
            take(buffer.data(), bytes / sizeof(std::uint32_t));
            at += bytes;
        }
        take(m_sampleBuffer.data(), m_sampleBuffer.size());
        // A (part, characteristic) pair twice: an id twice in one part.
        std::sort(keys.begin(), keys.end());
        for (std::size_t i = 1; i < keys.size(); ++i)
            if (keys[i] == keys[i - 1])
                repeated.push_back(static_cast<std::size_t>(keys[i] & 0xffffffffu));
    }
    std::sort(repeated.begin(), repeated.end());
    repeated.erase(std::unique(repeated.begin(), repeated.end()), repeated.end());
    return repeated;
}

} // namespace holvane::pattern
