// SPDX-License-Identifier: MIT
// holvane-batch: the command-line front of the pattern computation. Opens the input, runs the
// batch, writes the summary file and maps the outcome to the exit status.
#include "batch/BatchInput.h"
#include "batch/BatchRun.h"
#include "batch/CommandLine.h"
#include "batch/OutputFile.h"

#include "datafile/SafeFile.h"

#include <QByteArrayView>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

void complain(const std::string &text)
{
    std::fprintf(stderr, "holvane-batch: %s\n", text.c_str());
}

bool writeAll(int fd, std::string_view data)
{
    return holvane::writeAllTo(fd, QByteArrayView(data.data(), qsizetype(data.size()))) == 0;
}

} // namespace

// SIGINT and SIGTERM while a summary or capability file is written: its new file beside the old
// one goes, then the signal ends the program as it would have.
extern "C" void endOnSignal(int signal)
{
    holvane::removeNewFileBeingWritten();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

int main(int argc, char *argv[])
{
    // One malloc arena for all the threads: each thread's own arena keeps what it freed, some
    // 15 MB more at the peak of a fit over 10,000,000 rows (109-118 MB against 97 MB), for no
    // CPU time saved.
    mallopt(M_ARENA_MAX, 1);
    std::signal(SIGINT, endOnSignal);
    std::signal(SIGTERM, endOnSignal);
    using namespace holvane::batch;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLine line = parse_command_line(arguments);
    switch (line.action) {
    case CommandLineAction::Help:
        return writeAll(STDOUT_FILENO, usage_text()) ? AllPassed : CannotProcess;
    case CommandLineAction::Version:
        return writeAll(STDOUT_FILENO, "holvane-batch " HOLVANE_VERSION "\n") ? AllPassed
                                                                              : CannotProcess;
    case CommandLineAction::Error:
        complain(line.error);
        complain("try holvane-batch --help");
        return CannotProcess;
    case CommandLineAction::Run:
        break;
    }

    line.options.summaryInFile = true;
    const BatchOptions &options = line.options;
    BatchInput input;
    if (std::string error; !input.open(options.input, error)) {
        complain(error);
        return CannotProcess;
    }
    // An output file that is the input or standard output would replace it: refused before
    // anything is read.
    const auto refused = [&](bool wanted, const std::string &path, const char *what) {
        if (!wanted)
            return false;
        const std::string refusal = output_file_refusal(
            path, {{input.fd(), "the input"}, {STDOUT_FILENO, "standard output"}});
        if (refusal.empty())
            return false;
        complain(std::string("cannot write the ") + what + " " + path + ": " + refusal);
        return true;
    };
    if (refused(options.summary, options.summaryPath, "summary") ||
        refused(options.capability, options.capabilityPath, "capability file")) {
        return CannotProcess;
    }
    // Nor may one output file replace the other.
    if (options.summary && options.capability &&
        same_output_file(options.summaryPath, options.capabilityPath)) {
        complain("cannot write the capability file " + options.capabilityPath +
                 ": it is the same file as the summary " + options.summaryPath);
        return CannotProcess;
    }
    if (std::string error; !input.read_qif(error)) {
        complain(error);
        return CannotProcess;
    }
    BatchStreams streams;
    input.connect(streams);
    streams.write = [](std::string_view data) {
        return writeAll(STDOUT_FILENO, data);
    };

    BatchOutcome outcome = run_batch(options, streams);
    if (outcome.status == CannotProcess) {
        complain(outcome.error);
        return CannotProcess;
    }
    if (!outcome.advice.empty())
        complain(outcome.advice);
    if (options.summary) {
        // A QIF file's comment lines (the characteristics left aside) head its summary, which
        // comes from its temporary file a piece at a time.
        std::string comments;
        for (const std::string &comment : input.comments())
            comments.append(comment).push_back('\n');
        std::vector<char> buffer(1 << 20);
        bool commentsGiven = comments.empty(), readFailed = false;
        const std::string error = write_output_file(options.summaryPath, [&]() -> std::string_view {
            if (!std::exchange(commentsGiven, true))
                return comments;
            const std::size_t got =
                std::fread(buffer.data(), 1, buffer.size(), outcome.summaryFile.get());
            readFailed = readFailed || std::ferror(outcome.summaryFile.get());
            return {buffer.data(), readFailed ? 0 : got};
        });
        if (!error.empty()) {
            complain("cannot write the summary " + options.summaryPath + ": " + error);
            return CannotProcess;
        }
        if (readFailed) {
            complain("cannot write the summary " + options.summaryPath +
                     ": its temporary file cannot be read");
            return CannotProcess;
        }
    }
    if (options.capability) {
        const std::string error = write_output_file(options.capabilityPath, outcome.capability);
        if (!error.empty()) {
            complain("cannot write the capability file " + options.capabilityPath + ": " + error);
            return CannotProcess;
        }
    }
    return outcome.status;
}
