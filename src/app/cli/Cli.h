#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// The headless companion: each command is a function over its own arguments.
namespace mavrelon::cli {

struct Context {
    QString databasePath;    // --db, or Velmora.mdb in the program folder
    QString programFolder;   // the folder of the database, ending with a separator
    QTextStream &out;
    QTextStream &err;
};

// Each returns the process exit code. `args` are the arguments after the command name.
int RunLookup(Context &ctx, const QStringList &args);
int RunSources(Context &ctx, const QStringList &args);
int RunNames(Context &ctx, const QStringList &args);
int RunBooks(Context &ctx, const QStringList &args);
int RunMark(Context &ctx, const QStringList &args);
int RunRender(Context &ctx, const QStringList &args);
int RunPrintTrace(Context &ctx, const QStringList &args);

// A value written into a tab-separated line: backslash, tab, CR and LF escaped.
QString EscapeField(const QString &value);

// Reads all of standard input as UTF-8.
QString ReadStandardInput();

} // namespace mavrelon::cli
