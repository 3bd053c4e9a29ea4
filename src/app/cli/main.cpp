#include "Cli.h"
#include "CliOptions.h"

#include "core/ProgramFolder.h"
#include "settings/DatabaseFolder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#ifndef MAVRELON_CLI_DATA_ONLY
#include <QGuiApplication>
#endif

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace mavrelon;
using namespace Qt::StringLiterals;

namespace {

bool Never(const QStringList &) { return false; }
bool Always(const QStringList &) { return true; }

// Two programs are built from this file. mavrelon-cli-core links no GUI library, so that
// the data commands start without loading fonts or a platform; it hands every command
// that lays text out or draws to mavrelon-cli-gui, which has them all. mavrelon-cli runs
// mavrelon-cli-core with its own arguments.
#ifdef MAVRELON_CLI_DATA_ONLY
#define MAVRELON_GUI_COMMAND(function) nullptr
#else
#define MAVRELON_GUI_COMMAND(function) function
#endif

// The sources formats that lay text out or draw; rows and markup are data only.
bool SourcesFormatNeedsGui(const QStringList &args)
{
    const qsizetype at = args.indexOf(u"--format"_s);
    const QString format = at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    return format != u"rows" && format != u"markup" && !format.isEmpty();
}

// The commands. `needsGui` says from the command's arguments whether it lays text out or
// draws, which takes a GUI application; the others run on a core application.
struct Command {
    const char16_t *name;
    int (*run)(cli::Context &ctx, const QStringList &args);
    bool (*needsGui)(const QStringList &args);
    const char16_t *usage;   // after "mavrelon-cli "; continuation lines indented
};

constexpr Command Commands[] = {
    {u"lookup", cli::RunLookup, Never, u"lookup --type M|F [--suggest] NAME"},
    {u"complete", cli::RunComplete, Never, u"complete --type M|F PREFIX"},
    {u"sources", cli::RunSources, SourcesFormatNeedsGui,
     u"sources --type M|F --name SPELLING [--name ...] [--kind R|S] [--community A|S]\n"
     u"          [--format rows|markup|text|rtf|print|pdf] [--lines N] [--marked 1,3,...] [--width PIXELS]\n"
     u"          [--print-width PIXELS] [--output FILE | --printer]"},
    {u"extract", cli::RunExtract, Never,
     u"extract --type M|F --name SPELLING [--name ...] [--kind R|S] [--community A|S] --source N [--full-text]"},
    {u"bibliography", cli::RunBibliography, Never,
     u"bibliography --type M|F --name SPELLING [--name ...] --source N | bibliography --book NUM"},
    {u"names", cli::RunNames, Never, u"names --type M|F"},
    {u"books", cli::RunBooks, Never, u"books"},
    {u"mark", cli::RunMark, Never, u"mark [--name SPELLING ...] [--logical-hebrew 0|1]"},
    {u"render", MAVRELON_GUI_COMMAND(cli::RunRender), Always,
     u"render [--format text|rtf|print|pdf] [--width PIXELS] [--lines N] [--marked 1,3,...]\n"
     u"          [--print-width PIXELS] [--output FILE | --printer]"},
    {u"print-trace", MAVRELON_GUI_COMMAND(cli::RunPrintTrace), Always,
     u"print-trace [--page-width TWIPS] [--page-height TWIPS] [--heading]\n"
     u"          [--typed-name T] [--family-type M|F] [--family-description D] [--list-name N ...]\n"
     u"          [--selected-name N ...] [--kind R|S] [--community A|S] [--marked-only]\n"
     u"          [--pdf FILE | --printer] FILE"},
    {u"import-mdb", cli::RunImportMdb, Never, u"import-mdb IN OUT [--progress] [--all-tables] [--jet3-charset NAME]"},
};

const Command *FindCommand(const QString &name)
{
    for (const Command &c : Commands) {
        if (name == QStringView(c.name))
            return &c;
    }
    return nullptr;
}

void PrintUsage(QTextStream &stream)
{
    stream << "usage: mavrelon-cli [--db FILE] COMMAND [ARGS]\n"
              "       mavrelon-cli COMMAND --help\n"
              "options:\n"
              "  --db FILE, --db=FILE  the database (default: Velmora.mdb in the folder the settings name,\n"
              "                        else in the program folder)\n"
              "  --help                this text\n"
              "  --version             the program's version\n"
              "commands:\n";
    for (const Command &c : Commands)
        stream << "  " << QStringView(c.usage) << '\n';
}

void PrintVersion(QTextStream &stream)
{
    stream << "mavrelon-cli " << MAVRELON_VERSION << '\n';
}

// "--key=value" as the two arguments "--key" "value", the form every command reads.
QStringList SplitAssignments(const QStringList &args)
{
    QStringList out;
    for (const QString &a : args) {
        const qsizetype eq = a.indexOf(u'=');
        if (a.startsWith(u"--") && a.size() > 2 && eq > 2) {
            out.append(a.left(eq));
            out.append(a.mid(eq + 1));
        } else {
            out.append(a);
        }
    }
    return out;
}

#ifndef MAVRELON_CLI_DATA_ONLY
// The companion never shows a window: what it lays out or draws goes to its output, so
// it uses the offscreen platform unless told otherwise, with or without a display.
void PrepareGuiPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session (a service, a shell as root) there is no runtime folder; Qt would
    // fall back to /tmp/runtime-<user> with a warning on every run. Use that folder
    // quietly when it is ours and private, as a runtime folder must be.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = "/tmp/runtime-" + QByteArray::number(uint(getuid()));
        if (mkdir(runtime.constData(), 0700) == 0 || errno == EEXIST) {
            struct stat info {};
            if (lstat(runtime.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid()
                && (info.st_mode & 077) == 0)
                qputenv("XDG_RUNTIME_DIR", runtime);
        }
    }
}
#endif

#ifdef MAVRELON_CLI_DATA_ONLY
// The full program: beside this one in a build tree, in libexec/mavrelon when installed.
QString GuiProgram()
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QStringList candidates = {dir + u"/mavrelon-cli-gui"_s, dir + u"/../libexec/mavrelon/mavrelon-cli-gui"_s};
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isExecutable())
            return QDir::cleanPath(candidate);
    }
    return {};
}

// Replaces this process by the full program on the same command, with the database this
// one found, so that both read the same file. Returns only when that fails.
int RunInGuiProgram(const QString &dbPath, const QStringList &positional, QTextStream &err)
{
    const QString program = GuiProgram();
    if (program.isEmpty()) {
        err << "mavrelon-cli: mavrelon-cli-gui, which lays text out and draws, is not installed\n";
        return cli::ExitError;
    }
    QList<QByteArray> args = {QFile::encodeName(program), "--db", QFile::encodeName(dbPath)};
    for (const QString &a : positional)
        args.append(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    execv(argv.front(), argv.data());
    err << "mavrelon-cli: cannot run " << program << '\n';
    return cli::ExitError;
}
#endif

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    // The global options come before the command; everything from the command on is the
    // command's own.
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption dbOption(u"db"_s, u"the database"_s, u"FILE"_s);
    const QCommandLineOption helpOption({u"h"_s, u"help"_s}, u"this text"_s);
    const QCommandLineOption versionOption(u"version"_s, u"the program's version"_s);
    parser.addOptions({dbOption, helpOption, versionOption});
    if (!parser.parse(args)) {
        err << "mavrelon-cli: " << parser.errorText() << '\n';
        PrintUsage(err);
        return cli::ExitError;
    }
    if (parser.isSet(helpOption)) {
        PrintUsage(out);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        PrintVersion(out);
        return 0;
    }
    const QStringList dbValues = parser.values(dbOption);
    if (dbValues.size() > 1) {
        err << "mavrelon-cli: --db given twice\n";
        return cli::ExitError;
    }
    if (!dbValues.isEmpty() && dbValues.first().isEmpty()) {
        err << "mavrelon-cli: --db needs a file name\n";
        return cli::ExitError;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        PrintUsage(err);
        return cli::ExitError;
    }
    const Command *command = FindCommand(positional.first());
    if (!command) {
        err << "unknown command: " << positional.first() << '\n';
        PrintUsage(err);
        return cli::ExitError;
    }
    const QStringList rest = SplitAssignments(positional.mid(1));
    if (rest.contains(u"--help"_s)) {
        out << "usage: mavrelon-cli [--db FILE] " << QStringView(command->usage) << '\n';
        return 0;
    }
    if (rest.contains(u"--version"_s)) {
        PrintVersion(out);
        return 0;
    }

    const bool gui = command->needsGui(rest);
#ifdef MAVRELON_CLI_DATA_ONLY
    QCoreApplication app(argc, argv);
#else
    if (gui)
        PrepareGuiPlatform();
    std::unique_ptr<QCoreApplication> app;
    if (gui)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
#endif

    QString dbPath = dbValues.value(0);
    if (dbPath.isEmpty()) {
        const QString folder = settings::DatabaseFolder(cli::CompanionFolder());
        dbPath = QDir::fromNativeSeparators(folder) + QString::fromUtf16(core::DatabaseFileName);
    }
    const QString folder = QDir::toNativeSeparators(QFileInfo(dbPath).absolutePath() + u'/');
    cli::Context ctx{dbPath, folder, out, err};
#ifdef MAVRELON_CLI_DATA_ONLY
    if (gui)
        return RunInGuiProgram(dbPath, positional, err);
#endif

    const int rc = command->run(ctx, rest);
    return cli::FinishOutput(out, err, rc);
}
