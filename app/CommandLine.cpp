// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"

#include "version.h"

#include <QCommandLineParser>
#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace holvane {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CommandLine", text);
}

// The one description of the command line, for both passes.
struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption help;
    QCommandLineOption version;

    Parser()
        : help({u"h"_s, u"help"_s}, tr("Shows this help and exits."))
        , version({u"v"_s, u"version"_s}, tr("Shows the version and exits."))
    {
        // "-platform" is one unknown word, not -p -l -a -t -f -o -r -m (nor is "-reverse" a -v).
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(
            tr("Holvane checks a hole's location against its position tolerance."));
        parser.addOption(help);
        parser.addOption(version);
        parser.addPositionalArgument(u"file"_s,
                                     tr("A data file (.hvfile) to open in the main window; a "
                                        "pattern file (.csv, .tsv, .txt) opens in the Pattern "
                                        "window."),
                                     u"[file...]"_s);
    }

    QString usage() const
    {
        // QCommandLineParser's own help text names the program from the running application,
        // which does not exist yet here.
        QString text = parser.helpText();
        const qsizetype firstLineEnd = text.indexOf(u'\n');
        return tr("Usage: holvane [options] [file...]") + text.mid(firstLineEnd);
    }
};

} // namespace

std::optional<CommandLineAnswer> early_answer(const QStringList &arguments)
{
    Parser p;
    // Qt's own options (-platform, -style...) are unknown here and not an error: the application
    // takes them later.
    p.parser.parse(arguments);
    if (p.parser.isSet(p.help))
        return CommandLineAnswer{p.usage(), 0};
    if (p.parser.isSet(p.version))
        return CommandLineAnswer{
            u"%1 %2\n"_s.arg(QStringLiteral(HOLVANE_PRODUCT), QStringLiteral(HOLVANE_VERSION)), 0};
    return std::nullopt;
}

StartRequest start_request(const QStringList &arguments)
{
    Parser p;
    StartRequest request;
    if (!p.parser.parse(arguments)) {
        request.answer =
            CommandLineAnswer{u"holvane: %1\n%2"_s.arg(p.parser.errorText(), p.usage()), 2, true};
        return request;
    }
    request.files = p.parser.positionalArguments();
    return request;
}

} // namespace holvane
