#include "Cli.h"
#include "CliOptions.h"
#include "CliResults.h"

#include "core/AppState.h"
#include "core/TextUtils.h"
#include "data/Database.h"
#include "data/NameSearch.h"
#include "data/DataSource.h"
#include "data/Query.h"
#include "data/QuerySession.h"
#include "query/frmMain.h"
#include "results/SourceDocuments.h"

#include <cstdio>

using namespace Qt::StringLiterals;

// lookup, sources, names, books: the data commands. Exit codes: 0 done, 1 nothing found,
// 2 a usage error or a database that cannot be used.
namespace mavrelon::cli {
namespace {

// One value as rows writes it: Null empty, numbers as the recordset's text of them, text
// and blobs as their UTF-8 with the field escapes. Bytes that are not valid UTF-8 go the
// way of a recordset's string, which reads them with replacement characters.
void AppendRowValue(QByteArray &out, const data::RawValue &value)
{
    using Kind = data::RawValue::Kind;
    switch (value.kind) {
    case Kind::Null:
        return;
    case Kind::Integer:
        out += QByteArray::number(value.integer);
        return;
    case Kind::Text:
    case Kind::Blob:
        if (AppendEscapedUtf8(out, value.bytes))
            return;
        break;
    case Kind::Float:
        break;
    }
    out += EscapeField(value.ToVariant().toString()).toUtf8();
}

// One line per row: the columns in their order, tab-separated, Null as empty. Straight
// from the statement into one buffer, written once the query has succeeded, so that a
// query failing part way writes nothing.
int WriteSourcesRows(Context &ctx, const Options &o, const QStringList &formatArgs)
{
    const data::Query query =
        data::SourcesQuery(o.value(u"type"_s), o.all(u"name"_s), o.value(u"kind"_s), o.value(u"community"_s));
    QByteArray text;
    qsizetype rows = 0;
    QString error;
    const bool ok = data::ForEachRow(
        ctx.databasePath, query,
        [&](const QList<data::RawValue> &values) {
            ++rows;
            for (qsizetype c = 0; c < values.size(); ++c) {
                if (c > 0)
                    text += '\t';
                AppendRowValue(text, values.at(c));
            }
            text += '\n';
        },
        &error);
    if (!ok)
        return QueryFailed(ctx, error);
    if (rows == 0)
        return NoSourcesFound(ctx);
    if (!formatArgs.isEmpty())
        return UsageError(ctx, u"unknown option: "_s + formatArgs.first());
    ctx.out.flush();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

// The output formats of `sources`. A format reads the session as the results window
// would find it: the rows in datNameCard with the first current, the family of the first
// spelling in datName and datFamily, NameType, and SelectedNames and the filters in the
// application state. `formatArgs` are the options the command itself did not know.
// Further formats (markup, text, rtf, print, pdf) add their entry here.
struct SourcesFormat {
    const char16_t *name;
    int (*write)(Context &ctx, data::QuerySession &session, const QStringList &formatArgs);
    // Reads the rows itself, a source at a time (CliResults.cpp): the session's datNameCard
    // is left empty, and the format says when nothing was found.
    bool streamed = false;
};
constexpr SourcesFormat SourcesFormats[] = {
    {u"rows", nullptr},   // WriteSourcesRows, without a session
    {u"markup", WriteSourcesMarkup, true},
#ifndef MAVRELON_CLI_DATA_ONLY
    // The data-only program hands these to the full one before it gets here.
    {u"text", WriteSourcesText, true},
    {u"rtf", WriteSourcesRtf, true},
    {u"print", WriteSourcesPrint, true},
    {u"pdf", WriteSourcesPdf, true},
#endif
};

const SourcesFormat *FindSourcesFormat(const QString &name)
{
    for (const SourcesFormat &f : SourcesFormats) {
        if (name == QStringView(f.name))
            return &f;
    }
    return nullptr;
}

} // namespace

// With --suggest, a name that is not found is followed by its nearest spellings, one a
// line with the family's title after a tab; the exit code is still 1.
int RunLookup(Context &ctx, const QStringList &args)
{
    QStringList rest = args;
    const bool suggest = rest.removeAll(u"--suggest"_s) > 0;
    const Options o = Parse(rest, {u"type"_s}, {});
    if (!o.error.isEmpty())
        return UsageError(ctx, o.error);
    const QString type = o.value(u"type"_s);
    if (!ValidType(type))
        return UsageError(ctx, u"usage: lookup --type M|F [--suggest] NAME"_s);
    if (o.positional.size() != 1)
        return UsageError(ctx, u"usage: lookup --type M|F [--suggest] NAME"_s);
    const QString name = data::CleanTypedName(o.positional.first());
    if (name.isEmpty())
        return UsageError(ctx, u"the name is empty"_s);
    if (!DatabaseUsable(ctx))
        return ExitError;

    data::QuerySession session;
    session.SetDatabase(ctx.databasePath);
    const data::QuerySession::LookupResult result = session.Lookup(type, name);
    if (result.failed)
        return QueryFailed(ctx, session.LastError());
    if (!result.found) {
        ctx.err << QString::fromUtf8(NameNotFoundMessage) << '\n';
        if (suggest) {
            data::NameSearch search(ctx.databasePath);
            QList<data::NearSpelling> nearest;
            if (!search.Nearest(type, name, nearest)) {
                ctx.err << "query failed: " << search.LastError() << '\n';
                return ExitError;
            }
            for (const data::NearSpelling &s : std::as_const(nearest))
                ctx.out << EscapeField(s.name) << '\t' << EscapeField(s.description) << '\n';
        }
        return ExitNotFound;
    }
    ctx.out << query::FamilyCaption(result.hasFamilyRow, result.description, true) << '\n';
    for (const QString &spelling : result.names)
        ctx.out << spelling << '\n';
    return 0;
}

namespace {

// The options of a sources query checked, and the database found usable.
int CheckSourcesOptions(Context &ctx, const Options &o, const QString &usage, int *sourceNumber)
{
    const QString type = o.value(u"type"_s);
    const QStringList names = o.all(u"name"_s);
    const QString kind = o.value(u"kind"_s);
    const QString community = o.value(u"community"_s);
    if (!ValidType(type) || names.isEmpty() || !o.positional.isEmpty())
        return UsageError(ctx, usage);
    if (!kind.isEmpty() && kind != u"R" && kind != u"S")
        return UsageError(ctx, usage);
    if (!community.isEmpty() && community != u"A" && community != u"S")
        return UsageError(ctx, usage);
    if (sourceNumber) {
        bool ok = false;
        *sourceNumber = o.value(u"source"_s).toInt(&ok);
        if (!ok)
            return UsageError(ctx, usage);
    }
    if (!DatabaseUsable(ctx))
        return ExitError;
    return 0;
}

} // namespace

int PrepareSourcesQuery(Context &ctx, const Options &o, const QString &usage, data::QuerySession &session,
                        int *sourceNumber)
{
    const int checked = CheckSourcesOptions(ctx, o, usage, sourceNumber);
    if (checked != 0)
        return checked;
    const QString type = o.value(u"type"_s);
    const QStringList names = o.all(u"name"_s);
    session.SetDatabase(ctx.databasePath);
    // The window looks the family up before it asks for sources; so does this, so that
    // a format finds the family row where the results window reads it.
    session.Lookup(type, names.first());
    core::AppState &state = core::State();
    state.SelectedNames = names;
    state.BookKindFilter = o.value(u"kind"_s);
    state.CommunityFilter = o.value(u"community"_s);
    session.NameType = type;
    return 0;
}

int RunSourcesQuery(Context &ctx, const Options &o, const QString &usage, data::QuerySession &session,
                    int *sourceNumber)
{
    const int prepared = PrepareSourcesQuery(ctx, o, usage, session, sourceNumber);
    if (prepared != 0)
        return prepared;
    const QStringList names = o.all(u"name"_s);
    if (!session.RunSources(names, o.value(u"kind"_s), o.value(u"community"_s)))
        return QueryFailed(ctx, session.LastError());
    if (session.datNameCard.recordset().Eof())
        return NoSourcesFound(ctx);
    return 0;
}

int NoSourcesFound(Context &ctx)
{
    ctx.err << QString::fromUtf8(NoSourcesMessage) << '\n';
    return ExitNotFound;
}

int RunSources(Context &ctx, const QStringList &args)
{
    QStringList formatArgs;
    const Options o =
        Parse(args, {u"type"_s, u"kind"_s, u"community"_s, u"format"_s}, {u"name"_s}, &formatArgs);
    if (!o.error.isEmpty())
        return UsageError(ctx, o.error);
    const QString usage = u"usage: sources --type M|F --name SPELLING [--name SPELLING ...] [--kind R|S] "
                          "[--community A|S] [--format rows|markup|text|rtf|print|pdf]"_s;
    const QString formatName = o.values.contains(u"format"_s) ? o.value(u"format"_s) : u"rows"_s;
    const SourcesFormat *format = FindSourcesFormat(formatName);
    if (!format)
        return UsageError(ctx, u"unknown format: "_s + formatName);
    if (!format->write) {
        const int checked = CheckSourcesOptions(ctx, o, usage, nullptr);
        return checked != 0 ? checked : WriteSourcesRows(ctx, o, formatArgs);
    }
    data::QuerySession session;
    const int rc = format->streamed ? PrepareSourcesQuery(ctx, o, usage, session, nullptr)
                                    : RunSourcesQuery(ctx, o, usage, session);
    if (rc != 0)
        return rc;
    return format->write(ctx, session, formatArgs);
}

int RunNames(Context &ctx, const QStringList &args)
{
    const Options o = Parse(args, {u"type"_s}, {});
    if (!o.error.isEmpty())
        return UsageError(ctx, o.error);
    const QString type = o.value(u"type"_s);
    if (!ValidType(type) || !o.positional.isEmpty())
        return UsageError(ctx, u"usage: names --type M|F"_s);
    if (!DatabaseUsable(ctx))
        return ExitError;

    data::DataSource source;
    source.SetDatabaseName(ctx.databasePath);
    source.SetRecordSource(data::NamesListQuery(type));
    if (!source.Refresh())
        return QueryFailed(ctx, source);
    for (data::Recordset &rs = source.recordset(); !rs.Eof(); rs.MoveNext())
        ctx.out << EscapeField(data::GetFieldText(rs, u"Name"_s)) << '\n';
    return 0;
}

int RunBooks(Context &ctx, const QStringList &args)
{
    const Options o = Parse(args, {}, {});
    if (!o.error.isEmpty())
        return UsageError(ctx, o.error);
    if (!o.positional.isEmpty())
        return UsageError(ctx, u"usage: books"_s);
    if (!DatabaseUsable(ctx))
        return ExitError;

    data::DataSource source;
    source.SetDatabaseName(ctx.databasePath);
    source.SetRecordSource(data::BooksListQuery());
    if (!source.Refresh())
        return QueryFailed(ctx, source);
    for (data::Recordset &rs = source.recordset(); !rs.Eof(); rs.MoveNext()) {
        const QStringList fields = {
            results::CommunityWord(data::GetFieldText(rs, u"EzorSefer"_s)),
            results::KindWord(data::GetFieldText(rs, u"SugSefer"_s)),
            EscapeField(data::GetFieldText(rs, u"Author"_s)),
            EscapeField(data::GetFieldText(rs, u"Name"_s)),
        };
        ctx.out << fields.join(u'\t') << '\n';
    }
    return 0;
}

} // namespace mavrelon::cli
