#include "Cli.h"
// mark: written with the text functions.
namespace mavrelon::cli {
int RunMark(Context &ctx, const QStringList &) { ctx.err << "not yet built\n"; return 2; }
} // namespace mavrelon::cli
