#include "Cli.h"
#include "CliOptions.h"

#include "core/OutputFile.h"
#include "data/AccessImport.h"
#include "data/Database.h"
#include "data/DataSource.h"
#include "richtext/Exports.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace mavrelon::cli {

void AppendEscapedField(QString &out, const QString &value)
{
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

namespace {

#ifdef __SSE2__
// How many of the sixteen bytes at `p` can be copied as they are: ASCII other than the
// four escaped characters, and whole two-byte sequences. 0 when the bytes need a closer
// look; 15 when the last byte starts a sequence.
int PlainBytes(const uchar *p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Bit i of each mask is about byte i: its top bit, and bits 6 and 5 moved up to it.
    const unsigned top = unsigned(_mm_movemask_epi8(v));
    const unsigned bit6 = unsigned(_mm_movemask_epi8(_mm_slli_epi16(v, 1)));
    const unsigned bit5 = unsigned(_mm_movemask_epi8(_mm_slli_epi16(v, 2)));
    const unsigned continuation = top & ~bit6;
    const unsigned lead = top & bit6 & ~bit5;
    // C0 and C1 would start an overlong form.
    const __m128i overlong = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xFE))), _mm_set1_epi8(char(0xC0)));
    // A byte up to 0x0D (tab, LF, CR among them) or a backslash.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x0D)), v);
    const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
    if ((top & bit6 & bit5) != 0 || continuation != ((lead << 1) & 0xFFFF)
        || _mm_movemask_epi8(_mm_or_si128(overlong, _mm_or_si128(control, backslash))) != 0)
        return 0;
    return (lead & 0x8000) != 0 ? 15 : 16;
}
constexpr qsizetype PlainWindow = 16;
#else
// How many of the eight bytes at `p` can be copied as they are: ASCII other than the
// four escaped characters, and whole two-byte sequences. 0 when the bytes need a closer
// look; 7 when the last byte starts a sequence.
int PlainBytes(const uchar *p)
{
    quint64 w;
    std::memcpy(&w, p, 8);
    w = qFromLittleEndian(w);
    constexpr quint64 Ones = 0x0101010101010101ULL;
    constexpr quint64 High = 0x8080808080808080ULL;
    const quint64 top = w & High;
    const quint64 bit6 = (w << 1) & High;
    const quint64 bit5 = (w << 2) & High;
    const quint64 continuation = top & ~bit6;
    const quint64 lead = top & bit6 & ~bit5;
    // C0 and C1 would start an overlong form.
    const quint64 notOverlong = ((w & (Ones * 0x1E)) + Ones * 0x7F) & High;
    if ((top & bit6 & bit5) != 0 || (lead & ~notOverlong) != 0 || continuation != (lead << 8))
        return 0;
    // A byte below 0x0E (tab, LF, CR among them) or a backslash: exact as to whether
    // there is one, which is all that is asked.
    const quint64 backslash = w ^ (Ones * '\\');
    if ((((w - Ones * 0x0E) & ~w) | ((backslash - Ones) & ~backslash)) & High)
        return 0;
    return (lead >> 56) != 0 ? 7 : 8;
}
constexpr qsizetype PlainWindow = 8;
#endif

} // namespace

bool AppendEscapedUtf8(QByteArray &out, QByteArrayView value)
{
    // One pass that checks the sequences as it copies: the four escaped characters are
    // ASCII, never part of a longer sequence. Overlong forms, surrogates and code points
    // past U+10FFFF are not valid.
    const qsizetype start = out.size();
    const auto *p = reinterpret_cast<const uchar *>(value.data());
    const qsizetype n = value.size();
    // Decoding drops a byte order mark at the start, and only there.
    const qsizetype bom = value.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype copied = bom;
    qsizetype i = bom;
    while (i < n) {
        if (i + PlainWindow <= n) {
            if (const int plain = PlainBytes(p + i)) {
                i += plain;
                continue;
            }
        }
        const uchar c = p[i];
        if (c < 0x80) {
            if (c <= '\\' && (c == '\\' || c == '\t' || c == '\r' || c == '\n')) {
                out.append(value.sliced(copied, i - copied));
                out.append('\\');
                out.append(c == '\\' ? '\\' : c == '\t' ? 't' : c == '\r' ? 'r' : 'n');
                copied = i + 1;
            }
            ++i;
            continue;
        }
        // Two bytes first: the Hebrew block and its points.
        if (c >= 0xC2 && c < 0xE0) {
            if (i + 1 >= n || (p[i + 1] & 0xC0) != 0x80)
                break;
            i += 2;
            continue;
        }
        qsizetype length = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (c >= 0xE0 && c < 0xF0) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c < 0xF5) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        }
        bool valid = length > 0 && i + length <= n && p[i + 1] >= low && p[i + 1] <= high;
        for (qsizetype k = 2; valid && k < length; ++k)
            valid = (p[i + k] & 0xC0) == 0x80;
        if (!valid)
            break;
        i += length;
    }
    if (i < n) {
        out.truncate(start);
        return false;
    }
    out.append(value.sliced(copied));
    return true;
}

QString EscapeField(const QString &value)
{
    QString out;
    out.reserve(value.size());
    AppendEscapedField(out, value);
    return out;
}

void WriteLarge(QTextStream &out, const QString &text)
{
    // The stream copies what it is given into its buffer before it encodes it; in slices,
    // a document of many megabytes is not held twice more on its way out.
    constexpr qsizetype Slice = 1 << 16;
    for (qsizetype at = 0; at < text.size(); at += Slice)
        out << QStringView(text).mid(at, Slice);
}

QString ReadStandardInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readAll());
}

int UsageError(Context &ctx, const QString &message)
{
    ctx.err << message << '\n';
    return ExitError;
}

QStringList Options::all(const QString &key) const
{
    QStringList list = values.values(key);
    std::reverse(list.begin(), list.end());   // QMultiHash gives the last one first
    return list;
}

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
        if (!repeatable.contains(key) && o.values.contains(key)) {
            o.error = u"option "_s + a + u" given twice"_s;
            return o;
        }
        o.values.insert(key, args.at(++i));
    }
    return o;
}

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
        settings.importer = data::ImporterBeside(QCoreApplication::applicationDirPath());
        const data::AccessOpenResult result = data::OpenAccessFile(ctx.databasePath, settings);
        if (result.cachePath.isEmpty()) {
            ctx.err << data::DatabaseDamagedMessage(data::DatabaseDisplayName(ctx.databasePath)) << '\n';
            return false;
        }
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
    errno = 0;
    out.flush();
    const bool streamFailed = out.status() != QTextStream::Ok;
    const bool fileFailed = std::fflush(stdout) != 0 || std::ferror(stdout);
    if (streamFailed || fileFailed) {
        const int code = errno != 0 ? errno : EIO;
        err << core::CannotWriteMessage(u"standard output"_s, QString::fromLocal8Bit(std::strerror(code))) << '\n';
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

bool ParseExportOptions(Context &ctx, const QStringList &args, richtext::ExportRequest &request,
                        ExportOptions &options, bool printTargets)
{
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
