// Builds the sample database and its full-text files from the text sources:
//   mavrelon-mkdb DATABASE SQL... --texts MANIFEST SOURCE_DIR OUTPUT_DIR
// Each output is written under a temporary name and renamed when complete, so a failed
// build never leaves a half-written database behind.
#include "core/Codec1255.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

using namespace Qt::StringLiterals;
using namespace mavrelon;

namespace {

// Returns the exit code, so that main can report and leave in one statement.
int Fail(const QString &message)
{
    std::fprintf(stderr, "mavrelon-mkdb: %s\n", message.toLocal8Bit().constData());
    return 1;
}

bool ReadAll(const QString &path, QByteArray *bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *bytes = f.readAll();
    return true;
}

// The callers pass a temporary name beside the target, so the rename stays in one directory; an
// existing target is replaced. The error_code overload reports failure without throwing.
bool ReplaceWith(const QString &temporary, const QString &target)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(target).toStdString(), ec);
    return !ec;
}

// Returns an empty string on success. The first error is kept, and each later step runs or reports
// only while there is none.
QString BuildDatabase(const QString &target, const QStringList &sqlFiles)
{
    const QString temporary = target + u".tmp"_s;
    // SQLite would open a leftover file as an existing database and run the scripts on top of its
    // old tables.
    QFile::remove(temporary);
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(temporary).constData(), &db) != SQLITE_OK) {
        // A failed open can still hand back a handle that needs closing; closing a null one does
        // nothing.
        sqlite3_close(db);
        return u"cannot create "_s + temporary;
    }
    QString error;
    for (const QString &file : sqlFiles) {
        QByteArray sql;
        if (!ReadAll(file, &sql)) {
            error = u"cannot read "_s + file;
            break;
        }
        char *message = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            error = file + u": "_s + QString::fromUtf8(message);
            sqlite3_free(message);
            break;
        }
    }
    // After all the scripts, so that the planner's statistics count the rows they inserted.
    if (error.isEmpty())
        sqlite3_exec(db, "ANALYZE;", nullptr, nullptr, nullptr);
    // Closed before the rename, so the file gets its final name with no connection open on it.
    if (sqlite3_close(db) != SQLITE_OK && error.isEmpty())
        error = u"cannot close "_s + temporary;
    if (error.isEmpty() && !ReplaceWith(temporary, target))
        error = u"cannot rename "_s + temporary;
    if (!error.isEmpty())
        QFile::remove(temporary);
    return error;
}

// The sources are UTF-8 with LF line ends; each file is written in Windows-1255 with
// the line ends its manifest line names ("crlf" or "cr").
QString BuildTexts(const QString &manifest, const QString &sourceDir, const QString &outputDir)
{
    QByteArray list;
    if (!ReadAll(manifest, &list))
        return u"cannot read "_s + manifest;
    const QStringList lines = QString::fromUtf8(list).split(u'\n');
    // Files are replaced one by one: an error at a later line leaves the earlier ones already
    // renamed.
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u'\t');
        // The manifest itself needs LF line ends, since a trailing CR would make the second field
        // "crlf\r", which is refused.
        if (parts.size() != 2 || (parts.at(1) != u"crlf" && parts.at(1) != u"cr"))
            return u"bad manifest line: "_s + line;
        const QString name = parts.at(0);
        QByteArray source;
        if (!ReadAll(sourceDir + u'/' + name, &source))
            return u"cannot read "_s + name;
        QString text = QString::fromUtf8(source);
        // CRLF is folded to LF first; otherwise "a\r\nb" would become "a\r\r\nb" in the next step.
        text.replace(u"\r\n"_s, u"\n"_s);
        text.replace(u'\n', parts.at(1) == u"crlf" ? u"\r\n"_s : u"\r"_s);
        qsizetype replaced = 0;
        const QByteArray bytes = core::cp1255::Encode(text, &replaced);
        if (replaced > 0)
            return name + u": characters without a Windows-1255 form"_s;
        const QString target = outputDir + u'/' + name;
        const QString temporary = target + u".tmp"_s;
        QFile out(temporary);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
            out.remove();
            return u"cannot write "_s + temporary;
        }
        // Flushes what QFile still buffers before the file takes its final name.
        out.close();
        if (!ReplaceWith(temporary, target))
            return u"cannot rename "_s + temporary;
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const qsizetype texts = args.indexOf(u"--texts"_s);
    // The option and its three values have to come last: in DB a.sql --texts M S O the index is 2
    // and the size 6.
    if (args.size() < 2 || (texts >= 0 && texts + 4 != args.size()))
        return Fail(u"usage: mavrelon-mkdb DATABASE SQL... [--texts MANIFEST SOURCE_DIR OUTPUT_DIR]"_s);

    // Everything between the database and --texts: with the option at index 3, mid(1, 2) gives two
    // scripts.
    const QStringList sqlFiles = args.mid(1, (texts < 0 ? args.size() : texts) - 1);
    if (const QString error = BuildDatabase(args.at(0), sqlFiles); !error.isEmpty())
        return Fail(error);
    if (texts >= 0) {
        if (const QString error = BuildTexts(args.at(texts + 1), args.at(texts + 2), args.at(texts + 3));
            !error.isEmpty())
            return Fail(error);
    }
    return 0;
}
