#pragma once

#include "Cli.h"
#include "CliTexts.h"

#include <QMultiHash>
#include <QString>
#include <QStringList>

namespace mavrelon::data {
class DataSource;
class QuerySession;
}
namespace mavrelon::richtext {
struct ExportRequest;
}

// What the commands share: exit codes, options, the database check.
namespace mavrelon::cli {

// The end of every command: standard output flushed and checked. A failed write (a full
// disk, a closed pipe) is "cannot write standard output: reason" and ExitNotWritten;
// otherwise `rc` as it was.
int FinishOutput(QTextStream &out, QTextStream &err, int rc);

int UsageError(Context &ctx, const QString &message);

// Options of the form "--key VALUE"; `repeatable` keys may come more than once, the
// others once. Anything else is positional, or, where `extra` is given, passed on
// untouched for a later reader.
struct Options {
    QMultiHash<QString, QString> values;
    QStringList positional;
    QString error;

    QString value(const QString &key) const { return values.value(key); }
    QStringList all(const QString &key) const;
};

Options Parse(const QStringList &args, const QStringList &keys, const QStringList &repeatable,
              QStringList *extra = nullptr);

bool ValidType(const QString &type);

// The database check of start-up; its message on the error stream when the file cannot
// be used.
bool DatabaseUsable(Context &ctx);

int QueryFailed(Context &ctx, const data::DataSource &source);
int QueryFailed(Context &ctx, const QString &error);

// The sources query that `sources`, `extract` and `bibliography` share, from --type,
// --name (repeatable), --kind and --community: the family looked up as the query window
// does, SelectedNames and the filters set, the rows in the session's datNameCard. With
// `sourceNumber`, --source N is required and read into it. Returns 0, or the exit code
// after a message ("לא נמצאו מקורות" and 1 when nothing was found).
int RunSourcesQuery(Context &ctx, const Options &options, const QString &usage, data::QuerySession &session,
                    int *sourceNumber = nullptr);
// RunSourcesQuery without the sources query itself: the options checked, the family looked
// up, the state set, for a format that reads the rows itself.
int PrepareSourcesQuery(Context &ctx, const Options &options, const QString &usage, data::QuerySession &session,
                        int *sourceNumber = nullptr);
// "לא נמצאו מקורות" and ExitNotFound.
int NoSourcesFound(Context &ctx);

// The layout options of the exports: --width PIXELS, --lines N, --marked 1,3,...,
// --print-width PIXELS, and with `printTargets` --output FILE and --printer.
struct ExportOptions {
    QString output;
    bool toPrinter = false;
    bool haveMarks = false;
};
bool ParseExportOptions(Context &ctx, const QStringList &args, richtext::ExportRequest &request,
                        ExportOptions &options, bool printTargets);

int RunExtract(Context &ctx, const QStringList &args);
int RunBibliography(Context &ctx, const QStringList &args);

} // namespace mavrelon::cli
