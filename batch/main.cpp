// SPDX-License-Identifier: MIT
// holvane-batch: the command-line front of the pattern computation. Opens the input, runs the
// batch, writes the summary file and maps the outcome to the exit status.
#include "batch/BatchRun.h"
#include "batch/CommandLine.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

void complain(const std::string &text)
{
    std::fprintf(stderr, "holvane-batch: %s\n", text.c_str());
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The summary replaces FILE only once it is complete: QSaveFile writes a temporary file beside
// it and renames it over FILE, so a failed write leaves the old file as it was.
bool writeSummary(const std::string &path, const std::string &text, std::string &error)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString().toStdString();
        return false;
    }
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        error = file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace holvane::batch;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLine line = parse_command_line(arguments);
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

    const BatchOptions &options = line.options;
    int input = STDIN_FILENO;
    if (!options.input.empty() && options.input != "-") {
        input = ::open(options.input.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0) {
            complain("cannot open " + options.input + ": " + std::strerror(errno));
            return CannotProcess;
        }
    }
    int readErrno = 0;
    BatchStreams streams;
    streams.read = [&](char *buffer, std::size_t size) -> long {
        for (;;) {
            const ssize_t got = ::read(input, buffer, size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                readErrno = errno;
            return static_cast<long>(got);
        }
    };
    streams.readErrorText = [&] {
        return std::string(std::strerror(readErrno));
    };
    streams.write = [](std::string_view data) {
        return writeAll(STDOUT_FILENO, data);
    };

    const BatchOutcome outcome = run_batch(options, streams);
    if (input != STDIN_FILENO)
        ::close(input);
    if (outcome.status == CannotProcess) {
        complain(outcome.error);
        return CannotProcess;
    }
    if (options.summary) {
        std::string error;
        if (!writeSummary(options.summaryPath, outcome.summary, error)) {
            complain("cannot write the summary " + options.summaryPath + ": " + error);
            return CannotProcess;
        }
    }
    if (options.capability) {
        std::string error;
        if (!writeSummary(options.capabilityPath, outcome.capability, error)) {
            complain("cannot write the capability file " + options.capabilityPath + ": " + error);
            return CannotProcess;
        }
    }
    return outcome.status;
}
