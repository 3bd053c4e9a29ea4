#include "Cli.h"
#include "CliOptions.h"

#include "mdbimport/MdbImport.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace mavrelon::cli {
namespace {

const auto ImportUsage = u"usage: import-mdb IN OUT [--progress] [--all-tables] [--jet3-charset NAME]"_s;

} // namespace

// The child that the programs start for an Access file: the file is read here, in a
// process of its own, so that a damaged file can hang or crash only this process.
// Progress lines on the error stream: "progress", the table, rows done and the table's
// row count, separated by tabs.
int RunImportMdb(Context &ctx, const QStringList &args)
{
    mdbimport::ImportOptions options;
    bool progress = false;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--progress") {
            progress = true;
        } else if (a == u"--all-tables") {
            options.tables = mdbimport::TableSet::All;
        } else if (a == u"--jet3-charset" && i + 1 < args.size()) {
            options.jet3Charset = args.at(++i);
        } else if (a.startsWith(u"--")) {
            return UsageError(ctx, ImportUsage);
        } else {
            files.append(a);
        }
    }
    if (files.size() != 2)
        return UsageError(ctx, ImportUsage);
    if (progress) {
        options.progress = [](const QString &table, qint64 done, qint64 total) {
            // Straight to the stream and flushed: the parent reads it as it comes.
            std::fprintf(stderr, "progress\t%s\t%lld\t%lld\n", table.toUtf8().constData(), static_cast<long long>(done),
                         static_cast<long long>(total));
            std::fflush(stderr);
        };
    }
    ctx.err.flush();
    QString error;
    switch (mdbimport::ImportAccessFile(files.at(0), files.at(1), options, &error)) {
    case mdbimport::ImportResult::Done: return 0;
    case mdbimport::ImportResult::OutputFailed: ctx.err << error << '\n'; return ExitNotWritten;
    case mdbimport::ImportResult::NotVelmora:
    case mdbimport::ImportResult::Unreadable: break;
    }
    ctx.err << files.at(0) << ": " << error << '\n';
    return ExitError;
}

} // namespace mavrelon::cli
