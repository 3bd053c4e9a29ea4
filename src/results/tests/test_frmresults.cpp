/*
 * Drives the results window with real mouse and key events against the sample database and checks
 * the view, the buttons and the session's current row. One session is prepared for the whole run
 * and shared, while each test opens its own window through Open(), which also puts the row back at
 * the start. The extract and bibliography windows are replaced by hooks that record what they
 * would have seen.
 */
#include "ResultsFixture.h"
#include "data/DataSource.h"
#include "results/frmResults.h"
#include "richtext/VoroZuve.h"
#include "ui/PressButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace mavrelon;
using namespace Qt::StringLiterals;

class TestFrmResults final : public QObject
{
    Q_OBJECT

    data::QuerySession m_session;
    // The window deletes itself on close. QPointer then becomes null, so a later delete does
    // nothing instead of freeing the window twice.
    QPointer<results::frmResults> m_window;

    // Gives a test a newly built, visible window, so line counts, selection and hooks from an
    // earlier test don't carry over. A window that isn't exposed in time brings a warning, not a
    // failure.
    results::frmResults *Open()
    {
        delete m_window;
        m_session.datNameCard.recordset().MoveFirst();
        // The frame starts at (40, 40) and the names list at 6600 twips, which is 440 pixels. The
        // load test expects the resulting corner.
        m_window = new results::frmResults(m_session, {QRect(40, 40, 609, 431), 6600});
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window))
            qWarning("results window not exposed");
        return m_window;
    }

    // The record of source `index`, read without the window.
    QVariant FieldOf(int index, const QString &name)
    {
        data::Recordset rs = m_session.datNameCard.recordset();
        rs.MoveFirst();
        rs.Move(index);
        return rs.Field(name);
    }

private slots:
    // Runs once before the tests. A skip here skips all of them, so a build without the sample
    // database doesn't count as failed.
    void initTestCase()
    {
        if (!results::testing::PrepareDemonstration(m_session))
            QSKIP("the sample database is not built");
    }
    // Runs after each test, including the one in which the window has already deleted itself; the
    // pointer is null then.
    void cleanup() { delete m_window; }

    void loadFillsPanelsAndDocument()
    {
        auto *w = Open();
        QCOMPARE(w->objectName(), u"frmResults"_s);
        QCOMPARE(w->windowTitle(), u"מקורות"_s);
        QCOMPARE(w->pnlFamily()->text(), data::GetFieldText(m_session.datFamily.recordset(), u"Description"_s));
        const auto count = m_session.datNameCard.recordset().RecordCount();
        // More than one source is needed for the count and selection checks to mean anything.
        QVERIFY(count > 1);
        QCOMPARE(w->pnlMofaim()->text(), u"סה\"כ "_s + QString::number(count) + u" מקורות"_s);
        QCOMPARE(w->VoroZuve1()->SourceCount(), int(count));
        // Nothing is selected after loading, so both commands that need a source must be off.
        QVERIFY(!w->cmdFullText()->isEnabled());
        QVERIFY(!w->cmdBibliography()->isEnabled());
        QCOMPARE(w->SavedExtractLines(), -1);
        // Step 3: over the query window, up to its names list.
        QCOMPARE(w->frameGeometry().topLeft(), QPoint(44, 44));
    }

    // Tests both ends of the range, 7 and 1, and that leaving an end enables the button again.
    void linesBetweenOneAndSeven()
    {
        auto *w = Open();
        richtext::VoroZuve *view = w->VoroZuve1();
        // Set on the view directly to reach the edge in one click. This bypasses the handlers, so
        // the buttons' enabled state doesn't follow.
        view->setExtractLines(6);
        QTest::mouseClick(w->cmdLinePlus(), Qt::LeftButton);
        QCOMPARE(view->ExtractLines(), 7);
        QVERIFY(!w->cmdLinePlus()->isEnabled());
        QVERIFY(w->cmdLineMinus()->isEnabled());

        view->setExtractLines(2);
        // Plus was disabled at 7 lines and the direct change to 2 didn't enable it. It is enabled
        // by hand to give a known start.
        w->cmdLinePlus()->setEnabled(true);
        QTest::mouseClick(w->cmdLineMinus(), Qt::LeftButton);
        QCOMPARE(view->ExtractLines(), 1);
        QVERIFY(!w->cmdLineMinus()->isEnabled());
        QTest::mouseClick(w->cmdLinePlus(), Qt::LeftButton);
        QCOMPARE(view->ExtractLines(), 2);
        QVERIFY(w->cmdLineMinus()->isEnabled());
    }

    // A full round trip: 3 lines are saved, 32000 are shown, and the release brings back 3. As 3
    // lies inside the range, both line buttons must work again.
    void wholeExtractsAndBack()
    {
        auto *w = Open();
        richtext::VoroZuve *view = w->VoroZuve1();
        view->setExtractLines(3);
        QTest::mouseClick(w->cmdFullTamlilim(), Qt::LeftButton);
        QVERIFY(w->cmdFullTamlilim()->isChecked());
        QCOMPARE(view->ExtractLines(), 32000);
        QCOMPARE(w->SavedExtractLines(), 3);
        QVERIFY(!w->cmdLinePlus()->isEnabled());
        QVERIFY(!w->cmdLineMinus()->isEnabled());
        QTest::mouseClick(w->cmdFullTamlilim(), Qt::LeftButton);
        QCOMPARE(view->ExtractLines(), 3);
        QVERIFY(w->cmdLinePlus()->isEnabled());
        QVERIFY(w->cmdLineMinus()->isEnabled());
    }

    // Covers the fallback. The view is already at 32000 when the button goes down, so nothing is
    // saved, and the release has to choose the default of 5.
    void releaseWithoutSavedLinesGivesFive()
    {
        auto *w = Open();
        richtext::VoroZuve *view = w->VoroZuve1();
        view->setExtractLines(32000);
        QTest::mouseClick(w->cmdFullTamlilim(), Qt::LeftButton); // already whole: nothing saved
        QCOMPARE(w->SavedExtractLines(), -1);
        QTest::mouseClick(w->cmdFullTamlilim(), Qt::LeftButton);
        QCOMPARE(view->ExtractLines(), 5);
    }

    void markedOnlyTurnsRed()
    {
        auto *w = Open();
        QTest::mouseClick(w->chkMarkedOnly(), Qt::LeftButton);
        QVERIFY(w->chkMarkedOnly()->isChecked());
        // For a check box, WindowText is the palette role that colours the caption.
        QCOMPARE(w->chkMarkedOnly()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QTest::mouseClick(w->chkMarkedOnly(), Qt::LeftButton);
        QCOMPARE(w->chkMarkedOnly()->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    }

    // Clicks up to six sources and checks that the session's row follows the view's selection. The
    // expected button states come from the record's own fields, so the test holds whichever
    // sources have files or bibliographies.
    void selectingASourcePositionsAndEnables()
    {
        auto *w = Open();
        richtext::VoroZuve *view = w->VoroZuve1();
        const int count = view->SourceCount();
        for (int i = 0; i < std::min(count, 6); ++i) {
            // The line must be scrolled into view first, or its rectangle may lie outside the area
            // that can be clicked.
            view->ScrollToSource(i);
            QTest::mouseClick(view, Qt::LeftButton, {}, view->SourceLineRect(i, 1).center());
            QCOMPARE(view->SelectedSource(), i);
            QCOMPARE(m_session.datNameCard.recordset().AbsolutePosition(), qsizetype(i));
            const bool hasFile = !FieldOf(i, u"File_Name"_s).toString().isEmpty();
            const bool hasBibliography = !FieldOf(i, u"Author"_s).toString().isEmpty()
                || !FieldOf(i, u"Bibliographic"_s).toString().isEmpty();
            QCOMPARE(w->cmdFullText()->isEnabled(), hasFile);
            QCOMPARE(w->cmdBibliography()->isEnabled(), hasBibliography);
        }
    }

    void doubleClickOnSourceThreeOpensItsExtract()
    {
        auto *w = Open();
        QVariant opened;
        // Starts as true, so the final check passes only if the hook ran and saw the flag cleared.
        bool fullText = true;
        w->SetExtractHook([&](results::frmResults &window) {
            opened = window.Session().datNameCard.recordset().Field(u"Num"_s);
            fullText = core::State().ShowFullText;
        });
        richtext::VoroZuve *view = w->VoroZuve1();
        // Index 2 is the block numbered 3. The view reports 3 and the window turns it back into
        // row 2, which the comparison of Num confirms.
        view->ScrollToSource(2);
        QTest::mouseDClick(view, Qt::LeftButton, {}, view->SourceLineRect(2, 1).center());
        QCOMPARE(opened, FieldOf(2, u"Num"_s));
        QVERIFY(!fullText);
    }

    void fullTextAndBibliographyNeedASelection()
    {
        auto *w = Open();
        int opened = 0;
        w->SetExtractHook([&](results::frmResults &) { ++opened; });
        w->SetBibliographyHook([&](results::frmResults &) { ++opened; });
        // The slots are called directly because the buttons are disabled without a selection, and
        // a mouse click on them would never reach the check inside.
        w->cmdFullText_Click();
        w->cmdBibliography_Click();
        QCOMPARE(opened, 0);
    }

    void escapeInTheViewCloses()
    {
        auto *w = Open();
        w->VoroZuve1()->setFocus();
        QTest::keyClick(w->VoroZuve1(), Qt::Key_Escape);
        // Closing only schedules the deletion. The deferred delete event is sent by hand here,
        // since the test function doesn't return to the event loop before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_window.isNull());
    }

    // Checks the layout after a resize in pixels. QRect::right() is one less than the true edge,
    // hence the + 1 throughout.
    void resizeKeepsTheRightEdges()
    {
        auto *w = Open();
        w->resize(900, 640);
        QCoreApplication::processEvents();
        const int width = w->width();
        // 60 twips are 4 pixels; 35 twips round to 2.
        QCOMPARE(w->cmdFullText()->geometry().right() + 1, width - 4);
        // The two buttons at the right touch: bibliography ends where full text begins.
        QCOMPARE(w->cmdBibliography()->geometry().right() + 1, w->cmdFullText()->geometry().left());
        // Position and width are converted from twips separately, so rounding may move these edges
        // by one pixel. The three checks allow for that.
        QVERIFY(std::abs(w->pnlFamilyTitle()->geometry().right() + 1 - (width - 2)) <= 1);
        QVERIFY(std::abs(w->pnlMofaim()->geometry().right() + 1 - (width - 2)) <= 1);
        QVERIFY(std::abs(w->lblTamlil()->geometry().right() + 1 - (width - 2)) <= 1);
        // The view starts at 2100 twips, which is 140 pixels at 15 twips to the pixel, and takes
        // the rest of the height.
        QCOMPARE(w->VoroZuve1()->geometry(), QRect(0, 140, width, w->height() - 140));
        QCOMPARE(w->cmdLinePlus()->geometry().left(), w->cmdClose()->geometry().right() + 1);
    }

    // Saves a picture of the window for viewing by eye. The test fails only if the file can't be
    // written; the picture isn't compared with anything.
    void screenshot()
    {
        auto *w = Open();
        QDir().mkpath(QStringLiteral(MAVRELON_TEST_OUTPUT_DIR));
        QVERIFY(w->grab().save(QStringLiteral(MAVRELON_TEST_OUTPUT_DIR "/frmResults.png")));
    }
};

// Supplies main() with an application object and runs the private slots as tests. The moc file is
// included below because the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestFrmResults)
#include "test_frmresults.moc"
