#include "Cli.h"
#include "CliOptions.h"

#include "core/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using namespace mavrelon;
using namespace Qt::StringLiterals;

namespace {

void PrintUsage(QTextStream &err)
{
    err << "usage: mavrelon-cli [--db FILE] COMMAND [ARGS]\n"
           "commands:\n"
           "  lookup --type M|F NAME\n"
           "  sources --type M|F --name SPELLING [--name ...] [--kind R|S] [--community A|S]\n"
           "          [--format rows|markup|text|rtf|print|pdf] [--lines N] [--marked 1,3,...] [--width PIXELS]\n"
           "          [--print-width PIXELS] [--output FILE | --printer]\n"
           "  extract --type M|F --name SPELLING [--name ...] [--kind R|S] [--community A|S] --source N [--full-text]\n"
           "  bibliography --type M|F --name SPELLING [--name ...] --source N | bibliography --book NUM\n"
           "  names --type M|F\n"
           "  books\n"
           "  mark [--name SPELLING ...] [--logical-hebrew 0|1]\n"
           "  render [--format text|rtf|print] [--width PIXELS] [--lines N] [--marked 1,3,...] [--print-width PIXELS]\n"
           "  print-trace [options] FILE\n"
           "  import-mdb IN OUT [--progress] [--all-tables] [--jet3-charset NAME]\n";
}

// Commands that lay text out or draw need a GUI application; the others do not, and run
// without a display.
bool NeedsGui(const QString &command, const QStringList &args)
{
    if (command == u"render" || command == u"print-trace")
        return true;
    if (command != u"sources")
        return false;
    const qsizetype at = args.indexOf(u"--format"_s);
    const QString format = at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    return format != u"rows" && format != u"markup" && !format.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    QString command;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == u"--db") {
            ++i;   // its file name is no command
        } else if (!args.at(i).startsWith(u"--")) {
            command = args.at(i);
            break;
        }
    }
    if (NeedsGui(command, args) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session (a service, a shell as root) there is no runtime folder; Qt would
    // fall back to /tmp/runtime-<user> with a warning on every run. Use that folder
    // quietly when it is ours and private, as a runtime folder must be.
    if (NeedsGui(command, args) && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = "/tmp/runtime-" + QByteArray::number(uint(getuid()));
        if (mkdir(runtime.constData(), 0700) == 0 || errno == EEXIST) {
            struct stat info {};
            if (lstat(runtime.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid()
                && (info.st_mode & 077) == 0)
                qputenv("XDG_RUNTIME_DIR", runtime);
        }
    }

    std::unique_ptr<QCoreApplication> app;
    if (NeedsGui(command, args))
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);

    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    QString dbPath;
    qsizetype i = 0;
    while (i < args.size() && args.at(i).startsWith(u"--")) {
        if (args.at(i) == u"--db" && i + 1 < args.size()) {
            dbPath = args.at(i + 1);
            i += 2;
        } else if (args.at(i) == u"--help") {
            PrintUsage(out);
            return 0;
        } else {
            err << "unknown option: " << args.at(i) << '\n';
            PrintUsage(err);
            return 2;
        }
    }
    if (i >= args.size()) {
        PrintUsage(err);
        return 2;
    }
    command = args.at(i);
    const QStringList rest = args.mid(i + 1);

    if (dbPath.isEmpty()) {
        const QString folder = core::FindProgramFolder(QCoreApplication::applicationDirPath());
        dbPath = QDir::fromNativeSeparators(folder) + QString::fromUtf16(core::DatabaseFileName);
    }
    const QString folder = QDir::toNativeSeparators(QFileInfo(dbPath).absolutePath() + u'/');
    cli::Context ctx{dbPath, folder, out, err};

    int rc = 2;
    if (command == u"lookup")
        rc = cli::RunLookup(ctx, rest);
    else if (command == u"sources")
        rc = cli::RunSources(ctx, rest);
    else if (command == u"names")
        rc = cli::RunNames(ctx, rest);
    else if (command == u"books")
        rc = cli::RunBooks(ctx, rest);
    else if (command == u"mark")
        rc = cli::RunMark(ctx, rest);
    else if (command == u"extract")
        rc = cli::RunExtract(ctx, rest);
    else if (command == u"bibliography")
        rc = cli::RunBibliography(ctx, rest);
    else if (command == u"render")
        rc = cli::RunRender(ctx, rest);
    else if (command == u"print-trace")
        rc = cli::RunPrintTrace(ctx, rest);
    else if (command == u"import-mdb")
        rc = cli::RunImportMdb(ctx, rest);
    else {
        err << "unknown command: " << command << '\n';
        PrintUsage(err);
    }
    return cli::FinishOutput(out, err, rc);
}
