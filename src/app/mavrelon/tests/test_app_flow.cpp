/*
 * Drives the real windows through one session: type a name, select the names found, ask for
 * sources, open an extract, ask again and close. The steps build on each other, so their order
 * matters. TypeText feeds the name box, and OpenResults finds the results window among the
 * top-level widgets, as the hooks do not return it.
 */
#include "Startup.h"
#include "Windows.h"

#include "query/frmMain.h"
#include "results/frmResults.h"
#include "richtext/VoroZuve.h"
#include "ui/NameBox.h"
#include "ui/NamesList.h"
#include "ui/PressButton.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace mavrelon;

namespace {

// The key code is 0 and the character travels as the event's text, so the receiver must go by the
// text. sendEvent delivers at once: the whole text has been handled on return.
void TypeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

results::frmResults *OpenResults()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Visibility counts, so a window that is closed but not yet deleted is passed over.
        if (w->isVisible() && w->objectName() == u"frmResults")
            return qobject_cast<results::frmResults *>(w);
    }
    return nullptr;
}

} // namespace

// The whole road of one request through the real windows, on the bundled sample database.
class TestAppFlow final : public QObject
{
    Q_OBJECT
    std::unique_ptr<query::frmMain> m_main;

private slots:
    void initTestCase()
    {
        if (!QFileInfo::exists(QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb")))
            QSKIP("the sample database is not built");
        // Passes WireWindows as the program does; without it the query window would have no hooks
        // to open the results.
        m_main = app::RunStartup(QStringLiteral(MAVRELON_PROGRAM_DIR), app::WireWindows);
        QVERIFY(m_main);
    }
    void cleanupTestCase() { m_main.reset(); }

    void lookUpAskForSourcesAndReadOne()
    {
        query::frmMain &main = *m_main;
        main.txtName()->setFocus();
        TypeText(main.txtName(), u"אברהם"_s);
        QTest::keyClick(main.txtName(), Qt::Key_Return);
        QVERIFY(main.lbNames()->ListCount() >= 2);
        QTest::mouseClick(main.cmdSelectAll(), Qt::LeftButton);
        // A disabled button ignores clicks, so this tells a failed selection from a failed query.
        QVERIFY(main.cmdBooks()->isEnabled());
        QTest::mouseClick(main.cmdBooks(), Qt::LeftButton);

        results::frmResults *results = OpenResults();
        QVERIFY(results);
        QCOMPARE(results->parentWidget(), &main);
        const int count = results->VoroZuve1()->SourceCount();
        QVERIFY(count > 0);
        QCOMPARE(results->pnlMofaim()->text(), u"סה\"כ "_s + QString::number(count) + u" מקורות"_s);

        // A double click on the second source opens its extract modally over the results.
        QString extractTitle;
        QString extractDocument;
        // Set before the double click, because the dialog's exec() blocks there; the timer fires
        // inside its loop, notes what is shown and closes it. With no dialog the two strings stay
        // empty and the checks below fail.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            extractTitle = dialog->windowTitle();
            if (auto *view = dialog->findChild<richtext::VoroZuve *>(u"VoroZuve1"_s))
                extractDocument = view->Caption();
            dialog->accept();
        });
        richtext::VoroZuve *view = results->VoroZuve1();
        view->ScrollToSource(1);
        QTest::mouseDClick(view, Qt::LeftButton, {}, view->SourceLineRect(1, 1).center());
        QCOMPARE(extractTitle, u"תקציר"_s);
        QVERIFY(extractDocument.contains(u"GeneralT0;"_s));
        // Positions count from 0, so 1 is the second source.
        QCOMPARE(main.Session().datNameCard.recordset().AbsolutePosition(), qsizetype(1));

        // Asking again replaces the results window.
        QPointer<results::frmResults> first(results);
        QTest::mouseClick(main.cmdBooks(), Qt::LeftButton);
        // Deletions put off with deleteLater() wait for the event loop, which this test does not
        // go back to, so they are carried out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull() || !first->isVisible());
        QVERIFY(OpenResults());

        // Closing the query window closes the results window too.
        main.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!OpenResults());
    }
};

QTEST_MAIN(TestAppFlow)
#include "test_app_flow.moc"
