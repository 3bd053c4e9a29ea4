/*
 * Gives the query window and the results window the hooks through which they open other windows.
 * Each hook is handed the window that calls it, so it need not capture one. The results window
 * lives on after its hook returns, owned by the query window; the other windows are local dialogs
 * that end with exec().
 */
#include "Windows.h"

#include "lists/frmBooks.h"
#include "lists/frmNamesData.h"
#include "print/PrintJob.h"
#include "query/frmMain.h"
#include "results/frmBibliography.h"
#include "results/frmResults.h"
#include "results/frmTaktzir.h"
#include "ui/MessageBox.h"
#include "ui/NameBox.h"
#include "ui/NamesList.h"
#include "ui/OptionGroup.h"

namespace mavrelon::app {

void WireWindows(query::frmMain &main)
{
    main.SetResultsHook([](query::frmMain &window) {
        // A child window of the query window, so that closing the query window closes it.
        auto *results = new results::frmResults(window.Session(),
                                                {window.frameGeometry(), window.lbNamesLeftTwips()}, &window);
        // Each new results window needs its own hooks, set before it is shown and can call them.
        WireResultsWindow(*results, window);
        results->show();
        results->activateWindow();
    });
    // The two lists are modal over the query window.
    main.SetBooksListHook([](query::frmMain &window) {
        lists::frmBooks books(&window);
        if (!books.DatabaseRead()) {
            ui::ShowMessage(&window, ui::DatabaseUnreadableText());
            return;
        }
        books.exec();
    });
    main.SetNamesListHook([](query::frmMain &window) {
        lists::frmNamesData names(lists::NameTypeOf(*window.optMale()), &window);
        // Connected before exec(), which does not return until the dialog closes.
        QObject::connect(&names, &lists::frmNamesData::NameTaken, &window, &query::frmMain::TakeName);
        // txtName() is the context object, so the connection ends with whichever goes first, the
        // dialog or the name box.
        QObject::connect(&names, &lists::frmNamesData::NameBoxFocusRequested, window.txtName(),
                         [&window] { window.txtName()->setFocus(Qt::OtherFocusReason); });
        // A list that could not be read is reported and never shown.
        if (!names.DatabaseRead()) {
            ui::ShowMessage(&window, ui::DatabaseUnreadableText());
            return;
        }
        names.exec();
    });
}

void WireResultsWindow(results::frmResults &window, query::frmMain &main)
{
    window.SetExtractHook([](results::frmResults &owner) {
        results::frmTaktzir extract(owner.Session().datNameCard.recordset(), &owner);
        extract.exec();
    });
    window.SetBibliographyHook([](results::frmResults &owner) {
        results::frmBibliography bibliography(owner.Session().BibliographyRecordset, &owner);
        bibliography.exec();
    });
    // The query window outlives the results window, its child.
    window.SetHeadingSource([&main] {
        // Read when the heading is asked for, so it carries what the query window holds at that
        // moment, not what it held when the results were opened.
        print::QueryHeading heading;
        heading.TypedName = main.txtName()->text();
        heading.ListNames = main.lbNames()->Items();
        return heading;
    });
}

} // namespace mavrelon::app
