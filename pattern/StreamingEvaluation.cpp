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

} // namespace holvane::pattern
