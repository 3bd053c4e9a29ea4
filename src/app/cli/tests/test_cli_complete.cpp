/*
 * Starts the built program once per table row and compares its exit code and output with what the
 * row expects. commands_data holds the argument lists and results, and commands runs them;
 * damagedDatabase is a separate case with a file of its own. Every run gets the same temporary
 * directory as its home. The expected names come from the sample database, so changing that data
 * can break these rows.
 */
#include "CliRunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// complete and lookup --suggest, on the built program and the sample database.
class TestCliComplete final : public QObject
{
    Q_OBJECT

private slots:
    // If a check here fails, Qt Test runs none of the test functions, so a missing sample database
    // is reported once and not for each row.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QFile::exists(QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb")));
    }

    void commands_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");   // null: any message

        // Rows append the type and the prefix: complete + {M, אבר} runs complete --type M אבר.
        const QStringList complete{u"complete"_s, u"--type"_s};
        const QStringList suggest{u"lookup"_s, u"--suggest"_s, u"--type"_s};
        QTest::newRow("complete: a whole spelling") << complete + QStringList{u"M"_s, u"אברהם"_s} << 0
                                                    << u"אברהם\n"_s << QString();
        QTest::newRow("complete: a prefix of several spellings")
            << complete + QStringList{u"M"_s, u"אבר"_s} << 0 << u"אברהם\nאברם\nאברמקה\nאברמל\nאברמצי\n"_s << QString();
        QTest::newRow("complete: pointed and quoted")
            << complete + QStringList{u"F"_s, u"\"שִׂמְח"_s} << 0 << u"שמחה\nשמחלה\n"_s << QString();
        // The names are not in alphabetical order and the output is compared as one text, so a
        // changed order fails this row just as a sixteenth name would.
        QTest::newRow("complete: at most 15") << complete + QStringList{u"M"_s, u"א"_s} << 0
                                              << u"אהרן\nאהרון\nארקה\nאהרל\nאריה\nאברהם\nאברם\nאברמקה\nאברמל\n"
                                                 "אברמצי\nאפרים\nאליא\nאליעזר\nאליה\nאליהו\n"_s
                                              << QString();
        QTest::newRow("complete: nothing begins so") << complete + QStringList{u"M"_s, u"צק"_s} << 1 << QString()
                                                     << QString();
        // The argument is two quote characters, not an empty string. It counts as a wrong call
        // (2), not as a search without result (1).
        QTest::newRow("complete: an empty prefix") << complete + QStringList{u"M"_s, u"\"\""_s} << 2 << QString()
                                                   << u"the prefix is empty\n"_s;
        QTest::newRow("complete: no type") << QStringList{u"complete"_s, u"אבר"_s} << 2 << QString()
                                           << u"usage: complete --type M|F PREFIX\n"_s;

        // Suggestions do not make a failed look-up a success: the exit code stays 1 and the
        // message stays on standard error, while standard output has spelling, tab and family
        // title.
        QTest::newRow("suggest: the nearest with their titles")
            << suggest + QStringList{u"M"_s, u"אברהאם"_s} << 1 << u"אברהם\tאברהם\nאברם\tאברהם\n"_s
            << u"לא נמצא\n"_s;
        QTest::newRow("suggest: pointed, another family's title")
            << suggest + QStringList{u"M"_s, u"יַעֲנְקֶעל"_s} << 1 << u"יענקל\tיעקב (קופל)\n"_s << u"לא נמצא\n"_s;
        QTest::newRow("suggest: the option after the type")
            << QStringList{u"lookup"_s, u"--type"_s, u"F"_s, u"--suggest"_s, u"רבקא"_s} << 1
            << u"רבקה\tרבקה\nריבקה\tרבקה\n"_s << u"לא נמצא\n"_s;
        QTest::newRow("suggest: nothing near") << suggest + QStringList{u"M"_s, u"קקקקק"_s} << 1 << QString()
                                               << u"לא נמצא\n"_s;
        QTest::newRow("suggest: found, the look-up as without it")
            << suggest + QStringList{u"F"_s, u"שמחה"_s} << 0 << u"קבוצה: שמחה\nשמחה\nשמחלה\n"_s << QString();
        QTest::newRow("without suggest: nothing but the message")
            << QStringList{u"lookup"_s, u"--type"_s, u"M"_s, u"אברהאם"_s} << 1 << QString() << u"לא נמצא\n"_s;
    }

    void commands()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const auto run = mavrelon::cli::testing::RunCli(args, m_home.path());
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.outText(), out);
        // A null err still demands silence when the exit code is 0. With another code, as for the
        // prefix that nothing begins with, standard error goes unchecked.
        if (!err.isNull())
            QCOMPARE(run.errText(), err);
        else if (exitCode == 0)
            QCOMPARE(run.errText(), QString());
    }

    void damagedDatabase()
    {
        QFile text(m_home.filePath(u"text.mdb"_s));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("just some text\n");
        // Closing writes out the buffered text, so the program started next finds it in the file.
        text.close();
        const auto run = mavrelon::cli::testing::RunCli(
            {u"--db"_s, text.fileName(), u"complete"_s, u"--type"_s, u"M"_s, u"א"_s}, m_home.path());
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.errText(), u"File "_s + text.fileName() + u" is damaged or is not a Velmora database!\n"_s);
    }

private:
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(TestCliComplete)
#include "test_cli_complete.moc"
