#include "Cli.h"
// render: written with the rich text view.
namespace mavrelon::cli {
int RunRender(Context &ctx, const QStringList &) { ctx.err << "not yet built\n"; return 2; }
} // namespace mavrelon::cli
