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
    void screenshot();

private:
    void Load(VoroZuve &view, const QString &doc);
    QTemporaryDir m_dir;
};

void TestVoroZuve::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestVoroZuve::Load(VoroZuve &view, const QString &doc)
{
    view.setSettingsRoot(m_dir.filePath(u"settings.ini"_s));
    view.setBackColor(Qt::white);
    view.setLogicalHebrew(true);
    view.setCaption(doc);
    view.setResultsOption1(true);
    view.setResultsOption2(true);
}

void TestVoroZuve::screenshot()
{
    VoroZuve view;
    view.resize(760, 620);
    Load(view, fixtures::ResultsDocument(12));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.NumberRect(0).center());
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.SourceLineRect(1, 1).center());
    QTest::mouseDClick(&view, Qt::LeftButton, {}, view.SourceLineRect(1, 1).center());
    QVERIFY(view.IsMarked(0));
    QDir().mkpath(QStringLiteral(MAVRELON_TEST_OUTPUT_DIR));
    const QImage image = view.grab().toImage();
    QVERIFY(image.save(QStringLiteral(MAVRELON_TEST_OUTPUT_DIR) + u"/vorozuve-results.png"_s));
}

QTEST_MAIN(TestVoroZuve)
#include "test_vorozuve.moc"
