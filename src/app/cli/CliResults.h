#pragma once

#include "Cli.h"

#include <QStringList>

namespace mavrelon::data {
class QuerySession;
}

// The formats of `sources` that go through the results document.
namespace mavrelon::cli {

// markup: the exact results document.
int WriteSourcesMarkup(Context &ctx, data::QuerySession &session, const QStringList &formatArgs);
// text, rtf, print: its export through the view's layout.
int WriteSourcesText(Context &ctx, data::QuerySession &session, const QStringList &formatArgs);
int WriteSourcesRtf(Context &ctx, data::QuerySession &session, const QStringList &formatArgs);
int WriteSourcesPrint(Context &ctx, data::QuerySession &session, const QStringList &formatArgs);
// pdf: a whole results print, heading included, to a PDF file or the default printer.
int WriteSourcesPdf(Context &ctx, data::QuerySession &session, const QStringList &formatArgs);

} // namespace mavrelon::cli
