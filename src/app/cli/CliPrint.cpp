#include "Cli.h"
// print-trace: written with the print engine.
namespace mavrelon::cli {
int RunPrintTrace(Context &ctx, const QStringList &) { ctx.err << "not yet built\n"; return 2; }
} // namespace mavrelon::cli
