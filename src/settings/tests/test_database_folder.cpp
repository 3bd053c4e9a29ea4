/*
 * Checks which folder is chosen for the database when up to three stores may name one, and which
 * stores are consulted. Each data row writes real INI files under one temporary folder, then
 * compares DatabaseFolder and ConfiguredDatabaseFolder with the expected folder. The stores are
 * passed in explicitly, so the folder test does not depend on the settings of the machine it runs
 * on.
 */
#include "settings/DatabaseFolder.h"
#include "settings/RegKeys.h"

#include "core/ProgramFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace mavrelon::settings;
using namespace Qt::StringLiterals;

class TestDatabaseFolder final : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString Path(const QString &relative) const { return m_dir.filePath(relative); }

private slots:
    void folder_data()
    {
        QTest::addColumn<QString>("user");       // the user's setting; null: none
        QTest::addColumn<QString>("system1");    // the first system-wide store's
        QTest::addColumn<QString>("system2");
        QTest::addColumn<QString>("expected");   // relative to the temporary folder; null: the program folder

        // A null string means that no store is written, unlike the empty string used in a row
        // below.
        const QString n;
        QTest::newRow("none: the program folder") << n << n << n << n;
        QTest::newRow("the user's") << Path(u"mine"_s) << n << n << u"mine/"_s;
        QTest::newRow("the office's") << n << Path(u"office"_s) << n << u"office/"_s;
        QTest::newRow("the user's before the office's") << Path(u"mine"_s) << Path(u"office"_s) << n << u"mine/"_s;
        QTest::newRow("the first system folder before the next") << n << Path(u"a"_s) << Path(u"b"_s) << u"a/"_s;
        // SetStringValue stores the empty text as a single blank, so the user's store does hold
        // the value, and the search must still go on to the third store.
        QTest::newRow("an empty setting names nothing") << u""_s << n << Path(u"b"_s) << u"b/"_s;
        // The store's folder is etc1/Mavrelon, so two steps up lead to the temporary folder
        // itself.
        QTest::newRow("relative to the store") << n << u"../../shared/db"_s << n << u"shared/db/"_s;
        QTest::newRow("a final separator is kept once") << Path(u"mine/"_s) << n << n << u"mine/"_s;
    }

    void folder()
    {
        QFETCH(QString, user);
        QFETCH(QString, system1);
        QFETCH(QString, system2);
        QFETCH(QString, expected);
        QVERIFY(m_dir.isValid());
        const QStringList roots = {Path(u"user/Mavrelon/settings.ini"_s), Path(u"etc1/Mavrelon/settings.ini"_s),
                                   Path(u"etc2/Mavrelon/settings.ini"_s)};
        const QStringList values = {user, system1, system2};
        for (qsizetype i = 0; i < roots.size(); ++i) {
            // The rows share one temporary folder, so a store left by an earlier row would
            // otherwise still name a folder.
            QFile::remove(roots.at(i));
            if (!values.at(i).isNull())
                QVERIFY(RegKeys::SetStringValue(roots.at(i), u"Database"_s, u"Folder"_s, values.at(i)));
        }
        // The program folder of a build tree: the executable's folder, holding the database.
        QVERIFY(QDir().mkpath(Path(u"bin"_s)));
        QFile db(Path(u"bin/Velmora.mdb"_s));
        QVERIFY(db.open(QIODevice::WriteOnly));
        db.close();

        const QString want = expected.isNull() ? mavrelon::core::FindProgramFolder(Path(u"bin"_s))
                                               : QDir::toNativeSeparators(m_dir.path() + u'/' + expected);
        QCOMPARE(DatabaseFolder(Path(u"bin"_s), roots), want);
        // Checked as well because DatabaseFolder alone hides whether its answer was configured or
        // is the program folder.
        QCOMPARE(ConfiguredDatabaseFolder(roots).isEmpty(), expected.isNull());
    }

    // The system-wide stores follow $XDG_CONFIG_DIRS, after the user's own.
    void rootsFollowTheConfigDirs()
    {
        qputenv("XDG_CONFIG_DIRS", "/opt/a:/opt/b");
        const QStringList roots = DatabaseSettingRoots();
        // Unset before the comparisons: a failing QCOMPARE leaves the function at once and would
        // leave the variable set.
        qunsetenv("XDG_CONFIG_DIRS");
        QCOMPARE(roots, (QStringList{UserRoot(), u"/opt/a/Mavrelon/settings.ini"_s, u"/opt/b/Mavrelon/settings.ini"_s}));
        // With the variable unset the default folder applies; value(1) gives an empty string, not
        // a crash, if the list is too short.
        QCOMPARE(DatabaseSettingRoots().value(1), u"/etc/xdg/Mavrelon/settings.ini"_s);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseFolder)
#include "test_database_folder.moc"
