#include "Cli.h"
#include "CliOptions.h"

#include "data/NameSearch.h"
#include "data/QuerySession.h"

using namespace Qt::StringLiterals;

// complete: the spellings that begin with a prefix, as the list under the name box offers
// them. Exit codes as the look-up's: 0 found, 1 none, 2 usage or database.
namespace mavrelon::cli {

int RunComplete(Context &ctx, const QStringList &args)
{
    const QString usage = u"usage: complete --type M|F PREFIX"_s;
    const Options o = Parse(args, {u"type"_s}, {});
    if (!o.error.isEmpty())
        return UsageError(ctx, o.error);
    const QString type = o.value(u"type"_s);
    if (!ValidType(type) || o.positional.size() != 1)
        return UsageError(ctx, usage);
    if (data::CleanTypedName(o.positional.first()).isEmpty())
        return UsageError(ctx, u"the prefix is empty"_s);
    if (!DatabaseUsable(ctx))
        return ExitError;

    data::NameSearch search(ctx.databasePath);
    QStringList spellings;
    if (!search.Complete(type, o.positional.first(), spellings)) {
        ctx.err << "query failed: " << search.LastError() << '\n';
        return ExitError;
    }
    for (const QString &spelling : std::as_const(spellings))
        ctx.out << EscapeField(spelling) << '\n';
    return spellings.isEmpty() ? ExitNotFound : 0;
}

} // namespace mavrelon::cli
