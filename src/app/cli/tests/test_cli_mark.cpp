/*
 * Sends text to the mark command on standard input and compares what comes back, with codes set
 * around chosen names and pointed words. The tests share RunCli, which puts the command's name
 * before their arguments. Good input must give exit code 0 and no error text, bad options exit
 * code 2, a message and no output. The last test looks at the home folder after a run.
 */
#include "CliRunner.h"
#include "core/TextUtils.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace mavrelon::core;
using namespace Qt::StringLiterals;

namespace {

// Wraps a code's name in the opening and closing marks, so expected texts can be put together from
// readable pieces.
QString M(QStringView name)
{
    return CodeOpen + name.toString() + CodeClose;
}

using Run = mavrelon::cli::testing::CliRun;

Run RunCli(const QStringList &args, const QByteArray &input, const QString &home)
{
    return mavrelon::cli::testing::RunCli(QStringList{u"mark"_s} + args, home, input);
}

} // namespace

class TestCliMark final : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;

private slots:
    void marks_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");

        const QString david = u"דוד"_s;
        // shin, shin dot, qamats, lamed, vav, holam, final mem: in the legacy layout
        const QString shalomPointed = u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD"_s;
        // Seven characters become six: shin and its dot merge into U+F0FC, the two vowels move to
        // U+F0B8 and U+F0B9, and the other letters stay.
        const QString shalomLegacy = u"\uF0FC\uF0B8\u05DC\u05D5\uF0B9\u05DD"_s;

        // Only the word standing alone is marked; "ודוד", with a letter before the name, stays as
        // it is. The codes close in reverse order.
        QTest::newRow("chosen name") << QStringList{u"--name"_s, david} << u"ר' דוד, ודוד\n"_s
                                     << u"ר' "_s + M(u"C1") + M(u"N1") + david + M(u"N0") + M(u"C0")
                                            + u", ודוד\n"_s;
        // The name is given without points and still matches the pointed word, which gets N5 in
        // place of N1.
        QTest::newRow("pointed chosen name as private-use characters")
            << QStringList{u"--name"_s, david, u"--name"_s, u"שלום"_s} << shalomPointed
            << M(u"C1") + M(u"N5") + shalomLegacy + M(u"N0") + M(u"C0");
        QTest::newRow("no names: pointed words still switch font") << QStringList() << shalomPointed + u" x"_s
                                                                   << M(u"N5") + shalomLegacy + M(u"N0") + u" x"_s;
        QTest::newRow("logical hebrew 1 keeps latin") << QStringList{u"--logical-hebrew"_s, u"1"_s} << u"abc"_s
                                                      << u"abc"_s;
        // Only the Latin run is turned round; the Hebrew word keeps its order.
        QTest::newRow("logical hebrew 0 reverses latin") << QStringList{u"--logical-hebrew"_s, u"0"_s}
                                                         << u"abc דוד"_s << u"cba דוד"_s;
        QTest::newRow("empty input") << QStringList{u"--name"_s, david} << QString() << QString();
    }
    void marks()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        QFETCH(QString, output);
        const Run run = RunCli(args, input.toUtf8(), m_home.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.out), output);
        QVERIFY(run.err.isEmpty());
    }

    void badOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("logical hebrew 2") << QStringList{u"--logical-hebrew"_s, u"2"_s};
        QTest::newRow("logical hebrew without value") << QStringList{u"--logical-hebrew"_s};
        QTest::newRow("name without value") << QStringList{u"--name"_s};
        QTest::newRow("unknown option") << QStringList{u"--colour"_s, u"1"_s};
        QTest::newRow("stray argument") << QStringList{u"דוד"_s};
    }
    void badOptions()
    {
        QFETCH(QStringList, args);
        const Run run = RunCli(args, "x", m_home.path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
    }

    void neverWritesTheSettingsStore()
    {
        // A folder of its own, since other runs may have used m_home.
        QTemporaryDir home;
        const Run run = RunCli({u"--name"_s, u"דוד"_s}, "דוד", home.path());
        QCOMPARE(run.exitCode, 0);
        // Hidden entries count too, so a dot folder for settings would be noticed.
        QVERIFY(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliMark)
#include "test_cli_mark.moc"
