#include "Startup.h"
#include "frmSplash.h"

#include "../../../query/tests/QueryFixture.h"

#include "core/AppState.h"
#include "data/Database.h"
#include "query/frmMain.h"
#include "settings/RegKeys.h"
#include "ui/Hourglass.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace mavrelon;

namespace {

QWidget *VisibleWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == name)
            return w;
    }
    return nullptr;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool MakeForeignSqlite(const QString &path)
{
    sqlite3 *db = nullptr;
    const bool opened = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
    const bool ok = opened && sqlite3_exec(db, "CREATE TABLE Other (a TEXT); INSERT INTO Other VALUES ('x');",
                                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

class TestStartup final : public QObject
{
    Q_OBJECT
private slots:
    void init() { core::State() = core::AppState(); }

    void aBadDatabaseStopsStartup_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray("missing") << u"File Velmora.mdb not found!"_s;
        QTest::newRow("text file") << QByteArray("text") << data::DatabaseDamagedMessage();
        QTest::newRow("truncated SQLite") << QByteArray("truncated") << data::DatabaseDamagedMessage();
        QTest::newRow("SQLite of another program") << QByteArray("foreign") << data::DatabaseDamagedMessage();
    }
    void aBadDatabaseStopsStartup()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString db = dir.filePath(u"Velmora.mdb"_s);
        if (kind == "text") {
            QVERIFY(WriteFile(db, "These are not the names you are looking for.\n"));
        } else if (kind == "truncated") {
            QVERIFY(query::testing::MakeQueryDatabase(db));
            QFile f(db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() / 2));
        } else if (kind == "foreign") {
            QVERIFY(MakeForeignSqlite(db));
        }

        ui::MessageRecorder recorder;
        bool splashDuringMessage = false;
        bool mainDuringMessage = true;
        recorder.onMessage = [&](const QString &) {
            splashDuringMessage = VisibleWindow(u"frmSplash"_s) != nullptr;
            mainDuringMessage = VisibleWindow(u"frmMain"_s) != nullptr;
        };
        const auto window = app::RunStartup(dir.path());
        QVERIFY(!window);
        QCOMPARE(recorder.messages, QStringList{message});
        QVERIFY(splashDuringMessage);
        QVERIFY(!mainDuringMessage);
        QVERIFY(!VisibleWindow(u"frmSplash"_s));
        QVERIFY(!ui::HourglassShown());
    }

    void startupShowsTheQueryWindow()
    {
        QTemporaryDir dir;
        QVERIFY(query::testing::MakeQueryDatabase(dir.filePath(u"Velmora.mdb"_s)));
        QFile::remove(settings::UserRoot());
        ui::MessageRecorder recorder;
        bool hourglassWhileLoaded = false;
        bool splashWhileLoaded = false;
        const auto window = app::RunStartup(dir.path(), [&](query::frmMain &loaded) {
            hourglassWhileLoaded = ui::HourglassShown();
            splashWhileLoaded = VisibleWindow(u"frmSplash"_s) != nullptr;
            QVERIFY(!loaded.isVisible());
        });
        QVERIFY(window);
        QVERIFY(recorder.messages.isEmpty());
        QVERIFY(hourglassWhileLoaded);
        QVERIFY(splashWhileLoaded);
        QVERIFY(!ui::HourglassShown());
        QVERIFY(!VisibleWindow(u"frmSplash"_s));
        QVERIFY(window->isVisible());

        const core::AppState &state = core::State();
        QCOMPARE(state.ProgramFolder, dir.path() + u'/');
        QVERIFY(state.HebrewInterface);
        QVERIFY(state.HebrewDisplay);
        QCOMPARE(state.PrintMargin, qint16(200));
        QCOMPARE(state.DefaultFontName, u"Narkisim"_s);
        QCOMPARE(state.DefaultFontSize, 12);
        QCOMPARE(state.DefaultFontSizeText, u"12"_s);
        QVERIFY(QFileInfo::exists(settings::UserRoot()));
        QCOMPARE(window->Session().datNameCard.DatabaseName(), dir.path() + u"/Velmora.mdb"_s);
    }

    // A folder named in the settings holds the database instead of the program folder,
    // also after start-up has rewritten the defaults; when it holds none, start-up stops
    // rather than fall back to the sample in the program folder.
    void aConfiguredFolderHoldsTheDatabase_data()
    {
        QTest::addColumn<bool>("configuredHasDatabase");
        QTest::newRow("the configured folder's database") << true;
        QTest::newRow("a configured folder without one") << false;
    }
    void aConfiguredFolderHoldsTheDatabase()
    {
        QFETCH(bool, configuredHasDatabase);
        QTemporaryDir program;
        QTemporaryDir office;
        QVERIFY(query::testing::MakeQueryDatabase(program.filePath(u"Velmora.mdb"_s)));
        if (configuredHasDatabase)
            QVERIFY(query::testing::MakeQueryDatabase(office.filePath(u"Velmora.mdb"_s)));
        const QString root = settings::UserRoot();
        QFile::remove(root);
        QVERIFY(settings::RegKeys::SetStringValue(root, u"Database"_s, u"Folder"_s, office.path()));

        ui::MessageRecorder recorder;
        for (int start = 0; start < 2; ++start) {
            const auto window = app::RunStartup(program.path());
            QCOMPARE(bool(window), configuredHasDatabase);
            if (!window) {
                QCOMPARE(recorder.messages.value(start), u"File Velmora.mdb not found!"_s);
                continue;
            }
            QCOMPARE(core::State().ProgramFolder, office.path() + u'/');
            QCOMPARE(window->Session().datNameCard.DatabaseName(), office.path() + u"/Velmora.mdb"_s);
        }
        settings::RegKeys::SetStringValue(root, u"Database"_s, u"Folder"_s, QString());
    }

    void defaultsAreWrittenAtEveryStart()
    {
        QTemporaryDir dir;
        QVERIFY(query::testing::MakeQueryDatabase(dir.filePath(u"Velmora.mdb"_s)));
        const QString root = settings::UserRoot();
        const QString key = QString::fromUtf16(settings::ProductPrefix) + u"Results\\BackColors"_s;
        QVERIFY(app::RunStartup(dir.path()));
        QCOMPARE(settings::RegKeys::GetValue(root, key, u"TaktzirText"_s, QString()), u"192, 192, 192"_s);
        QVERIFY(settings::RegKeys::SetStringValue(root, key, u"TaktzirText"_s, u"1, 2, 3"_s));
        QVERIFY(app::RunStartup(dir.path()));
        QCOMPARE(settings::RegKeys::GetValue(root, key, u"TaktzirText"_s, QString()), u"192, 192, 192"_s);
    }

    void theSplash()
    {
        app::frmSplash splash;
        QCOMPARE(splash.objectName(), u"frmSplash"_s);
        QCOMPARE(splash.size(), QSize(471, 307));
        QCOMPARE(splash.minimumSize(), splash.maximumSize());
        QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(splash.windowType(), Qt::SplashScreen);
        splash.show();
        const QString folder = QStringLiteral(MAVRELON_TEST_OUTPUT_DIR);
        QDir().mkpath(folder);
        QVERIFY(splash.grab().save(folder + u"/frmSplash.png"_s));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
