#pragma once

namespace mavrelon::query {
class frmMain;
}
namespace mavrelon::results {
class frmResults;
}

namespace mavrelon::app {

// Connects the query window to the windows it opens: the results window after a sources
// query, and from there the extract and bibliography windows; the names list and the
// books list (and from it the bibliography window), modally.
void WireWindows(query::frmMain &main);
void WireResultsWindow(results::frmResults &window, query::frmMain &main);

} // namespace mavrelon::app
