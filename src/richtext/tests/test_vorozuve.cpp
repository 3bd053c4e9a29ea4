/*
 * Drives a VoroZuve view with simulated mouse and key events and checks its signals, marks,
 * selection, geometry and pixels. Most tests take one path: size a view, fill it through Load from
 * a fixture document, show it, wait until its window is exposed, then send events to rectangles
 * the view reports. Those rectangles are in view coordinates and move with scrolling, so they are
 * asked for just before use. Sources count from 0 in the view's calls, but from 1 in
 * SourceActivated and in exported text. Each test builds its own view, while the settings file is
 * common to them.
 */
#include "Fixtures.h"
#include "richtext/VoroZuve.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mavrelon::richtext;

class TestVoroZuve final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clickOnNumberTogglesMark_data();
    void clickOnNumberTogglesMark();
    void clickSelects();
    void doubleClickActivates();
    void keys();
    void exportMarkedOnly();
    void relayoutKeepsSelectionInView();
    void largeDocumentScrolls();
    void longPassageDrawsEveryLineInView();
    void screenshot();
    void visualOrderReadsLeftToRight();

private:
    void Load(VoroZuve &view, const QString &doc);
    // Holds the settings file that Load gives to every view; the directory is removed along with
    // the test object.
    QTemporaryDir m_dir;
};

void TestVoroZuve::initTestCase()
{
    // When this fails, Qt Test runs none of the test functions, so no view works with a settings
    // path that could not be created.
    QVERIFY(m_dir.isValid());
}

// Turns on logical Hebrew and both results options, so a test that needs one of them off must
// switch it off after this call.
void TestVoroZuve::Load(VoroZuve &view, const QString &doc)
{
    view.setSettingsRoot(m_dir.filePath(u"settings.ini"_s));
    view.setBackColor(Qt::white);
    view.setLogicalHebrew(true);
    view.setCaption(doc);
    view.setResultsOption1(true);
    view.setResultsOption2(true);
}

void TestVoroZuve::clickOnNumberTogglesMark_data()
{
    QTest::addColumn<bool>("option1");
    QTest::newRow("results view") << true;
    QTest::newRow("marking switched off") << false;
}

void TestVoroZuve::clickOnNumberTogglesMark()
{
    QFETCH(bool, option1);
    VoroZuve view;
    view.resize(700, 500);
    Load(view, fixtures::ResultsDocument(4, 20));
    view.setResultsOption1(option1);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Created after loading and showing, so the count below covers the clicks alone.
    QSignalSpy selection(&view, &VoroZuve::SelectionChanged);
    const QRect number = view.NumberRect(1);
    QVERIFY(view.rect().contains(number));
    QTest::mouseClick(&view, Qt::LeftButton, {}, number.center());
    // The first click on the number always selects, but marks only with option1 on.
    QCOMPARE(view.IsMarked(1), option1);
    QCOMPARE(view.SelectedSource(), 1);
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.last().at(0).toInt(), 1);
    // With option1 on, this second click takes the mark away; with it off there was never one, so
    // the next check holds for both rows.
    QTest::mouseClick(&view, Qt::LeftButton, {}, number.center());
    QVERIFY(!view.IsMarked(1));
    // A click on the value next to the number's line does not mark.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.SourceLineRect(2, 1).center());
    QVERIFY(!view.IsMarked(2));
    QCOMPARE(view.SelectedSource(), 2);
}

void TestVoroZuve::clickSelects()
{
    VoroZuve view;
    view.resize(700, 900);
    Load(view, fixtures::ResultsDocument(2, 4));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy selection(&view, &VoroZuve::SelectionChanged);
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.SourceLineRect(1, 2).center());
    QCOMPARE(view.SelectedSource(), 1);
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.SourceLineRect(0, 0).center() + QPoint(0, 1));
    QCOMPARE(view.SelectedSource(), 0);
    // Below the last source: outside every source.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(350, 880));
    QCOMPARE(view.SelectedSource(), -1);
    // One signal for each change: index 1, index 0, then -1 for the click that hit no source.
    QCOMPARE(selection.count(), 3);
    QCOMPARE(selection.at(0).at(0).toInt(), 1);
    QCOMPARE(selection.at(1).at(0).toInt(), 0);
    QCOMPARE(selection.at(2).at(0).toInt(), -1);
    // Marking is on here, yet clicks on a source's lines only select.
    QVERIFY(view.MarkedSources().isEmpty());
}

void TestVoroZuve::doubleClickActivates()
{
    VoroZuve view;
    view.resize(700, 600);
    Load(view, fixtures::ResultsDocument(3, 10));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy activated(&view, &VoroZuve::SourceActivated);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, view.SourceLineRect(2, 1).center());
    QCOMPARE(activated.count(), 1);
    // The signal carries the number, one more than the index: 3 for the source at index 2.
    QCOMPARE(activated.first().at(0).toInt(), 3);
    QVERIFY(view.IsShown(2));
    QVERIFY(!view.IsShown(0));
}

void TestVoroZuve::keys()
{
    VoroZuve view;
    view.resize(700, 400);
    Load(view, fixtures::ResultsDocument(3, 10));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy keys(&view, &VoroZuve::KeyPressed);
    QSignalSpy selection(&view, &VoroZuve::SelectionChanged);
    QSignalSpy activated(&view, &VoroZuve::SourceActivated);

    QTest::keyClick(&view, Qt::Key_Escape);
    QCOMPARE(keys.count(), 1);
    QCOMPARE(keys.last().at(0).toInt(), 27);

    // With nothing selected, Down starts at the first source. Four presses give 0, 1, 2 and 2
    // again, as the selection stops at the last one.
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.SelectedSource(), 0);
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.SelectedSource(), 2);
    QVERIFY(view.rect().intersects(view.NumberRect(2)));
    QTest::keyClick(&view, Qt::Key_Up);
    QCOMPARE(view.SelectedSource(), 1);
    QCOMPARE(selection.last().at(0).toInt(), 1);

    QTest::keyClick(&view, Qt::Key_Space);
    QCOMPARE(view.MarkedSources(), QList<int>{1});
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.last().at(0).toInt(), 2);

    // End and Home are judged by what is in view, not by the selection.
    QTest::keyClick(&view, Qt::Key_End);
    QVERIFY(view.rect().intersects(view.SourceLineRect(2, 2)));
    QTest::keyClick(&view, Qt::Key_Home);
    QVERIFY(view.rect().contains(view.NumberRect(0)));
    // Every key is reported, with the codes the windows test for.
    QCOMPARE(keys.count(), 10);
    QCOMPARE(keys.at(1).at(0).toInt(), 40);
    QCOMPARE(keys.at(5).at(0).toInt(), 38);
    QCOMPARE(keys.at(6).at(0).toInt(), 32);
    QCOMPARE(keys.at(7).at(0).toInt(), 13);
}

void TestVoroZuve::exportMarkedOnly()
{
    VoroZuve view;
    view.resize(700, 600);
    Load(view, fixtures::ResultsDocument(3, 10));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.NumberRect(1).center());
    QCOMPARE(view.MarkedSources(), QList<int>{1});

    // form is read back after each export and must still hold the value passed in.
    int form = 0, second = 1;
    view.Export(form, second, 0, -1, -1, 1, false, QString());
    QCOMPARE(form, 0);
    // The marked source keeps its number from the whole document: index 1 is written as "2.", not
    // renumbered to "1.".
    QVERIFY(view.ExportText().startsWith(u"2.\r\n"_s));
    QVERIFY(!view.ExportText().contains(u"1.\r\n"_s));

    form = 1;
    view.Export(form, second, 0, -1, -1, 0, false, QString());
    QCOMPARE(form, 1);
    QVERIFY(view.ExportText().startsWith(u"{\\rtf1"_s));

    form = 2;
    second = 0;
    // The print width is set for this one export and put back to 0 right after it.
    view.setPrintWidth(4000);
    view.Export(form, second, 0, -1, -1, 0, false, QString());
    view.setPrintWidth(0);
    QCOMPARE(form, 2);
    QVERIFY(view.ExportText().startsWith(u"DataBases\\Velmora\r\n0\r\n*HEBREW*\r\n"_s));
    QCOMPARE(view.ExportText().count(u"*HARDCR*"_s) >= 11, true);
}

void TestVoroZuve::relayoutKeepsSelectionInView()
{
    VoroZuve view;
    view.resize(700, 500);
    Load(view, fixtures::ResultsDocument(300, 80));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Source 150 has to be scrolled into view first, or the click below would land outside the
    // widget.
    view.ScrollToSource(150);
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.SourceLineRect(150, 1).center());
    QCOMPARE(view.SelectedSource(), 150);
    const int y = view.NumberRect(150).top();
    // The line counts rise and then fall, so the layout above source 150 can grow as well as
    // shrink; its number must stay at the same y each time.
    for (int lines : {1, 7, 32000, 5}) {
        view.setExtractLines(lines);
        QCOMPARE(view.ExtractLines(), lines);
        QVERIFY(view.rect().contains(view.NumberRect(150)));
        QCOMPARE(view.NumberRect(150).top(), y);
    }
    // A new width may wrap the text differently, so here the number only has to be in view, not at
    // the old y.
    view.resize(520, 500);
    view.Relayout();
    QVERIFY(view.rect().contains(view.NumberRect(150)));
}

void TestVoroZuve::largeDocumentScrolls()
{
    VoroZuve view;
    view.resize(700, 500);
    Load(view, fixtures::ResultsDocument(5000, 40));
    QCOMPARE(view.SourceCount(), 5000);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::keyClick(&view, Qt::Key_End);
    QVERIFY(view.rect().intersects(view.SourceLineRect(4999, 2)));
    // Grabbing paints the view. The check is repeated after it because painting must not move the
    // end of the document out of view.
    view.grab();
    QVERIFY(view.rect().intersects(view.SourceLineRect(4999, 2)));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&view, Qt::Key_PageUp);
    QTest::keyClick(&view, Qt::Key_Home);
    QVERIFY(view.rect().contains(view.NumberRect(0)));
}

// A passage of one long paragraph: the view shapes only the lines in view, and every
// line there is drawn, at the top, in the middle and at the end of the passage.
void TestVoroZuve::longPassageDrawsEveryLineInView()
{
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += u"מילה "_s + QString::number(i) + u' ';
    VoroZuve view;
    view.resize(600, 400);
    Load(view, fixtures::ExtractDocument(u"ספר"_s, u"דף א"_s, text));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Counts pixels darker than grey 100 in the rows from top up to, but not including, bottom,
    // leaving out the rightmost 30 columns.
    auto inkIn = [](const QImage &image, int top, int bottom) {
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width() - 30; ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        return dark;
    };
    const QList<Qt::Key> keys{Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_End};
    for (Qt::Key key : keys) {
        QTest::keyClick(&view, key);
        const QImage image = view.grab().toImage();
        // Every band of 40 pixels holds a line of text, the last one of the passage apart.
        const int bands = key == Qt::Key_End ? 5 : 9;
        // Band 0 covers rows 10 to 49 and band 8 rows 330 to 369, which stays inside the view's
        // height of 400. After End only rows 10 to 209 are checked.
        for (int band = 0; band < bands; ++band)
            QVERIFY2(inkIn(image, 10 + band * 40, 50 + band * 40) > 20,
                     qPrintable(u"no text in band "_s + QString::number(band)));
    }
}

void TestVoroZuve::screenshot()
{
    VoroZuve view;
    view.resize(760, 620);
    Load(view, fixtures::ResultsDocument(12));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Marks source 0, then selects and activates source 1, so the picture shows both states.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.NumberRect(0).center());
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.SourceLineRect(1, 1).center());
    QTest::mouseDClick(&view, Qt::LeftButton, {}, view.SourceLineRect(1, 1).center());
    QVERIFY(view.IsMarked(0));
    QDir().mkpath(QStringLiteral(MAVRELON_TEST_OUTPUT_DIR));
    const QImage image = view.grab().toImage();
    // Also catches a directory that could not be made, since saving then fails.
    QVERIFY(image.save(QStringLiteral(MAVRELON_TEST_OUTPUT_DIR) + u"/vorozuve-results.png"_s));
}

// The moc include has to follow the class definition. The slot defined after it still runs,
// because it is declared in the class.
QTEST_MAIN(TestVoroZuve)
#include "test_vorozuve.moc"

// Text already in display order (LogicalHebrew off) is drawn as stored, left to right
// across the runs of a line: a marked word stored after the plain one is drawn to its right.
void TestVoroZuve::visualOrderReadsLeftToRight()
{
    VoroZuve view;
    view.resize(700, 300);
    const QString value = u"ABCDEFGH "_s + fixtures::C(u"C1") + u"WXYZ"_s + fixtures::C(u"C0");
    Load(view, fixtures::ResultsHeader() + fixtures::SourceBlock(1, value, {}, u"x"_s));
    // Has to follow Load, which turns logical Hebrew on.
    view.setLogicalHebrew(false);
    const QImage image = view.grab().toImage();
    // The row of the book's value, left of its label: the plain word's ink and the marked
    // word's background.
    const QRect row = view.SourceLineRect(0, 1);
    // Both start at values that mean "not found", which the checks at the end reject.
    int plainRight = -1, markedLeft = INT_MAX;
    // Column 2 of the row is taken as bare page; every pixel of that colour is skipped.
    const QColor page = image.pixelColor(2, row.center().y());
    for (int x = 0; x < image.width() - 60; ++x) {
        for (int y = row.top(); y <= row.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c == page)
                continue;
            // Colour is tested before darkness: a saturated pixel belongs to the marked word's
            // background, a dark grey one to plain ink. Paler greys, such as the soft edges of
            // letters, count as neither.
            if (c.saturation() > 60)
                markedLeft = std::min(markedLeft, x);
            else if (qGray(c.rgb()) < 100)
                plainRight = std::max(plainRight, x);
        }
    }
    QVERIFY(markedLeft < INT_MAX);
    // Plain ink ending at x = 180 with a background from 190 passes. Without the test for 0, a row
    // with no plain ink would pass too, as -1 is less than any column.
    QVERIFY2(plainRight >= 0 && plainRight < markedLeft,
             qPrintable(QString::number(plainRight) + u" "_s + QString::number(markedLeft)));
}
