/*
 * Shared plumbing for the commands: argument parsing, database checks, error messages and text
 * output. A command parses its arguments, then calls DatabaseUsable before it opens anything,
 * because that call may replace ctx.databasePath. Failures are written to ctx.err and come back as
 * an exit code or false, so callers can return at once. Output can go through the text stream,
 * straight to its device or to stdout, so FinishOutput has to run after the last write, when it
 * flushes these layers and settles the exit code.
 */
#include "Cli.h"
#include "CliOptions.h"
#include "EscapeUtf8.h"

#include "core/OutputFile.h"
#include "data/AccessImport.h"
#include "data/Database.h"
#include "data/DataSource.h"
#include "data/Utf8.h"
#include "richtext/Exports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace mavrelon::cli {

void AppendEscapedField(QString &out, const QString &value)
{
    // Start of the run not yet appended. Plain characters are only passed over, and a run is
    // copied whole when an escape or the end is reached. For a, tab, b: at i = 1 the run "a" and
    // then \t go out, copied becomes 2, and the tail "b" follows after the loop.
    qsizetype copied = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        const char16_t *escape = c == u'\\' ? u"\\\\" : c == u'\t' ? u"\\t" : c == u'\r' ? u"\\r" : c == u'\n' ? u"\\n" : nullptr;
        if (!escape)
            continue;
        out += QStringView(value).sliced(copied, i - copied);
        out += QStringView(escape);
        copied = i + 1;
    }
    out += QStringView(value).sliced(copied);
}

bool AppendEscapedUtf8(QByteArray &out, QByteArrayView value)
{
    return utf8::AppendEscaped(out, value.data(), value.size());
}

QString EscapeField(const QString &value)
{
    QString out;
    // A lower bound: each escaped character adds one more, so the string may still grow.
    out.reserve(value.size());
    AppendEscapedField(out, value);
    return out;
}

void WriteLarge(QTextStream &out, const QString &text)
{
    // In slices, a document of many megabytes is not held twice more on its way out.
    constexpr qsizetype Slice = 1 << 16;
    QIODevice *device = out.device();
    // The direct path bypasses the stream's encoder, so it is right only for plain UTF-8 going to
    // a device. A stream over a string, another encoding or a pending byte order mark stays with
    // the stream.
    if (!device || out.encoding() != QStringConverter::Utf8 || out.generateByteOrderMark()) {
        for (qsizetype at = 0; at < text.size(); at += Slice)
            out << QStringView(text).mid(at, Slice);
        return;
    }
    // The UTF-8 made in one pass and written past the stream, after what the stream
    // holds: the stream's own encoder took longer than a long export's layout threads. A
    // slice never ends between the two halves of a pair.
    out.flush();
    QByteArray bytes;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = std::min(text.size(), at + Slice);
        // If the character at 65535 is a high surrogate, the first slice ends at 65537 instead of
        // 65536, taking the low half along. Encoded apart, the two halves would not give the
        // character.
        if (end < text.size() && text.at(end - 1).isHighSurrogate())
            ++end;
        bytes.clear();
        data::AppendUtf8(bytes, QStringView(text).mid(at, end - at));
        // A short write stops the output and is recorded in the stream's status, which
        // FinishOutput later turns into the exit code.
        if (device->write(bytes) != bytes.size()) {
            out.setStatus(QTextStream::WriteFailed);
            return;
        }
        at = end;
    }
}

QString ReadStandardInput()
{
    // If standard input cannot be opened the result is empty, which a caller cannot tell from
    // empty input.
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readAll());
}

QString CompanionFolder()
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString name = u"/mavrelon-cli"_s;
    if (QFileInfo(dir + name).isExecutable())
        return dir;
    // Installed, this program is in libexec/mavrelon and mavrelon-cli in bin.
    const QString bin = QDir::cleanPath(dir + u"/../../bin"_s);
    // From /usr/libexec/mavrelon the cleaned path is /usr/bin. When mavrelon-cli is in neither
    // place, the program's own folder is the answer.
    return QFileInfo(bin + name).isExecutable() ? bin : dir;
}

int UsageError(Context &ctx, const QString &message)
{
    ctx.err << message << '\n';
    return ExitError;
}

// Values in command-line order, empty when the key was not given. The order matters:
// PrepareSourcesQuery looks the family up by the first name.
QStringList Options::all(const QString &key) const
{
    QStringList list = values.values(key);
    std::reverse(list.begin(), list.end());   // QMultiHash gives the last one first
    return list;
}

// Stops at the first error and leaves it in `error`, which callers must check before using the
// rest. With `extra`, unknown options are collected there for a later parser instead of being
// errors.
Options Parse(const QStringList &args, const QStringList &keys, const QStringList &repeatable, QStringList *extra)
{
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (!a.startsWith(u"--")) {
            o.positional.append(a);
            continue;
        }
        const QString key = a.mid(2);
        const bool known = keys.contains(key) || repeatable.contains(key);
        // Whether an unknown option takes a value is not known here, so a following argument is
        // taken along unless it begins with "--". `--width 80` puts both into `extra`, while in
        // `--printer --width 80` the first stands alone.
        if (!known && extra) {
            extra->append(a);
            if (i + 1 < args.size() && !args.at(i + 1).startsWith(u"--"))
                extra->append(args.at(++i));
            continue;
        }
        if (!known) {
            o.error = u"unknown option: "_s + a;
            return o;
        }
        if (i + 1 >= args.size()) {
            o.error = u"option "_s + a + u" needs a value"_s;
            return o;
        }
        // Only repeatable keys may gather several values; a second `--type` is an error rather
        // than silently replacing the first.
        if (!repeatable.contains(key) && o.values.contains(key)) {
            o.error = u"option "_s + a + u" given twice"_s;
            return o;
        }
        // A known option takes the next argument whatever it looks like, even one beginning with
        // "--".
        o.values.insert(key, args.at(++i));
    }
    return o;
}

// Exact and case-sensitive; an empty type fails too, so callers need no separate check for a
// missing option.
bool ValidType(const QString &type)
{
    return type == u"M" || type == u"F";
}

// The database check of start-up; its message and exit code 2 when the file cannot be used.
// An Access file is imported into its cache first (or its cache found), and the commands
// read the cache from then on.
bool DatabaseUsable(Context &ctx)
{
    if (data::DetectFormat(ctx.databasePath) == data::DatabaseFormat::Access) {
        data::AccessImportSettings settings;
        settings.importer = data::ImporterBeside(CompanionFolder());
        const data::AccessOpenResult result = data::OpenAccessFile(ctx.databasePath, settings);
        if (result.cachePath.isEmpty()) {
            ctx.err << data::DatabaseDamagedMessage(data::DatabaseDisplayName(ctx.databasePath)) << '\n';
            return false;
        }
        // Replaced only after the import succeeded, so the damage message above still names the
        // file the user gave. Code that copies the path before this call would keep the Access
        // file.
        ctx.databasePath = result.cachePath;
    }
    const QString message = data::CheckDatabase(ctx.databasePath);
    if (message.isEmpty())
        return true;
    ctx.err << message << '\n';
    return false;
}

int FinishOutput(QTextStream &out, QTextStream &err, int rc)
{
    // Cleared so that a code left by some earlier call is not reported as the reason for a failed
    // write.
    errno = 0;
    out.flush();
    // What was written past the stream (WriteLarge) may still be in the device's buffer.
    auto *file = qobject_cast<QFileDevice *>(out.device());
    if (file && !file->flush())
        out.setStatus(QTextStream::WriteFailed);
    const bool streamFailed = out.status() != QTextStream::Ok;
    // WriteSourcesRows writes to stdout directly and does not look at the result; the error flag
    // brings such an earlier failure to light even when this flush succeeds.
    const bool fileFailed = std::fflush(stdout) != 0 || std::ferror(stdout);
    if (streamFailed || fileFailed) {
        // A failure noticed only through a status or flag may leave errno at 0, and EIO then
        // stands in for the reason.
        const int code = errno != 0 ? errno : EIO;
        err << core::CannotWriteMessage(u"standard output"_s, QString::fromLocal8Bit(std::strerror(code))) << '\n';
        // Overrides even a successful code, since the caller did not get the whole output.
        rc = ExitNotWritten;
    }
    err.flush();
    return rc;
}

int QueryFailed(Context &ctx, const data::DataSource &source)
{
    return QueryFailed(ctx, source.LastError());
}

int QueryFailed(Context &ctx, const QString &error)
{
    ctx.err << "query failed: " << error << '\n';
    return ExitError;
}

// Reads the options directly rather than through Parse: a repeated option is accepted and the last
// value wins, except that `--marked` adds to its set. On false the message is written, and
// `request` and `options` may be partly filled.
bool ParseExportOptions(Context &ctx, const QStringList &args, richtext::ExportRequest &request,
                        ExportOptions &options, bool printTargets)
{
    // A batch command has the machine to itself: long documents are laid out on every core.
    request.layoutThreads = 0;
    // Both bounds are included, and `out` is assigned only when the value passes.
    auto number = [&ctx](const QString &option, const QString &value, int low, int high, int &out) {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < low || n > high) {
            ctx.err << option << " takes a number from " << low << " to " << high << ", not " << value << '\n';
            return false;
        }
        out = n;
        return true;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Without `printTargets`, `--printer` and `--output` end up as unknown arguments.
        if (printTargets && arg == u"--printer") {
            options.toPrinter = true;
            continue;
        }
        const bool takesValue = arg == u"--width" || arg == u"--lines" || arg == u"--marked"
            || arg == u"--print-width" || (printTargets && arg == u"--output");
        if (!takesValue) {
            ctx.err << "unknown argument " << arg << '\n';
            return false;
        }
        if (i + 1 >= args.size()) {
            ctx.err << arg << " needs a value\n";
            return false;
        }
        const QString value = args.at(++i);
        if (arg == u"--width") {
            int w = 0;
            if (!number(arg, value, 40, 100000, w))
                return false;
            request.width = w;
        } else if (arg == u"--lines") {
            if (!number(arg, value, 1, 32000, request.extractLines))
                return false;
        } else if (arg == u"--output") {
            options.output = value;
        } else if (arg == u"--print-width") {
            if (!number(arg, value, 1, 1000000, request.printWidth))
                return false;
        } else {
            options.haveMarks = true;
            // Numbers are counted from 1 on the command line and from 0 in the set: `--marked "3,
            // 5,"` inserts 2 and 4, the blank being trimmed and the empty last piece skipped.
            for (const QString &piece : value.split(u',', Qt::SkipEmptyParts)) {
                int n = 0;
                if (!number(arg, piece.trimmed(), 1, 1000000, n))
                    return false;
                request.marked.insert(n - 1);
            }
        }
    }
    request.markedOnly = options.haveMarks;
    return true;
}

} // namespace mavrelon::cli
