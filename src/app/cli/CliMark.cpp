/*
 * Turns the arguments into a list of spellings and a yes/no switch, then passes standard input
 * through core::MarkNames to the output stream. The arguments are checked in full before any input
 * is read, so a wrong one ends with 2 and no output.
 */
#include "Cli.h"

#include "core/TextUtils.h"

using namespace Qt::StringLiterals;

namespace mavrelon::cli {

// mark [--name SPELLING ...] [--logical-hebrew 0|1]: the passage on standard input with
// the names marked, exactly as the results document gets it.
int RunMark(Context &ctx, const QStringList &args)
{
    QStringList names;
    bool logicalHebrew = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == u"--name" && hasValue) {
            // Taken as it stands, even with leading dashes: `--name --name` gives one spelling,
            // "--name".
            names.append(args.at(++i));
        } else if (arg == u"--logical-hebrew" && hasValue) {
            const QString value = args.at(++i);
            if (value != u"0" && value != u"1") {
                ctx.err << "mark: --logical-hebrew takes 0 or 1, not " << value << '\n';
                return 2;
            }
            logicalHebrew = value == u"1";
        } else if (arg == u"--name" || arg == u"--logical-hebrew") {
            // Reached only when the option is the last argument.
            ctx.err << "mark: " << arg << " needs a value\n";
            return 2;
        } else {
            ctx.err << "mark: unknown argument " << arg << '\n';
            return 2;
        }
    }
    ctx.out << core::MarkNames(ReadStandardInput(), names, logicalHebrew);
    return 0;
}

} // namespace mavrelon::cli
