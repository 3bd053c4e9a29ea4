#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// The desktop program's two options answer on a machine without any display: the
// platform would abort the program if it got as far as opening one.
class TestProgramOptions final : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("out");   // what standard output starts with
        QTest::newRow("--version") << u"--version"_s << u"mavrelon "_s + QStringLiteral(MAVRELON_VERSION) + u"\n"_s;
        QTest::newRow("--help") << u"--help"_s << u"usage: mavrelon [--help | --version]\n"_s;
    }

    void answersWithoutDisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, out);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
            env.remove(name);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(MAVRELON_PROGRAM_DIR "/mavrelon"), {option});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).startsWith(out));
        QCOMPARE(process.readAllStandardError(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestProgramOptions)
#include "test_program_options.moc"
