#include "Cli.h"
// lookup, sources, names, books: written with the data layer.
namespace mavrelon::cli {
int RunLookup(Context &ctx, const QStringList &) { ctx.err << "not yet built\n"; return 2; }
int RunSources(Context &ctx, const QStringList &) { ctx.err << "not yet built\n"; return 2; }
int RunNames(Context &ctx, const QStringList &) { ctx.err << "not yet built\n"; return 2; }
int RunBooks(Context &ctx, const QStringList &) { ctx.err << "not yet built\n"; return 2; }
} // namespace mavrelon::cli
