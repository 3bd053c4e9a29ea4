/*
 * Calls app::RunStartup() on temporary program folders and checks how start-up ends, with a query
 * window or without one. A test puts a database of some kind, or none, into its folder and then
 * looks at the window returned, the messages recorded and the windows still on screen.
 * RunStartup() returns only when start-up is over, so what happens meanwhile is observed from
 * message callbacks, timers and the callback for the loaded window. init() resets only
 * core::State(); the settings file, the import cache and the application's icon last from one test
 * to the next.
 */
#include "Startup.h"
#include "frmSplash.h"

#include "../../../query/tests/QueryFixture.h"

#include "core/AppState.h"
#include "data/AccessImport.h"
#include "data/Database.h"
#include "query/frmMain.h"
#include "settings/RegKeys.h"
#include "ui/Hourglass.h"
#include "ui/ImportProgress.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QFileInfo>
#include <QElapsedTimer>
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

// A sound SQLite file that lacks the program's tables: it opens without error, so start-up has to
// look at what is in it.
bool MakeForeignSqlite(const QString &path)
{
    sqlite3 *db = nullptr;
    const bool opened = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
    const bool ok = opened && sqlite3_exec(db, "CREATE TABLE Other (a TEXT); INSERT INTO Other VALUES ('x');",
                                           nullptr, nullptr, nullptr) == SQLITE_OK;
    // Runs after a failed open too, since SQLite may hand back a handle then; closing a null one
    // does nothing.
    sqlite3_close(db);
    return ok;
}

// A program folder for an Access Velmora.mdb: the file, and the built mavrelon-cli beside
// the "program" (start-up runs the importer found beside it).
bool MakeAccessFolder(const QString &dir, const QString &source)
{
    // The folder must be fresh, because copy() does not overwrite a file. The importer is linked
    // only when the copy has worked.
    return QFile::copy(source, dir + u"/Velmora.mdb"_s)
        && QFile::link(QStringLiteral(MAVRELON_PROGRAM_DIR "/mavrelon-cli"), dir + u"/mavrelon-cli"_s);
}

// Lists names, hidden ones included, in sorted order, so two calls can be compared to find files
// left behind. A file rewritten under the same name does not show.
QStringList CacheFiles()
{
    return QDir(mavrelon::data::AccessCacheFolder()).entryList(QDir::Files | QDir::Hidden);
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
        // The kind "missing" matches no branch in the test, so its folder stays empty.
        QTest::newRow("missing") << QByteArray("missing") << u"File Velmora.mdb not found!"_s;
        QTest::newRow("text file") << QByteArray("text") << data::DatabaseDamagedMessage();
        QTest::newRow("truncated SQLite") << QByteArray("truncated") << data::DatabaseDamagedMessage();
        QTest::newRow("SQLite of another program") << QByteArray("foreign") << data::DatabaseDamagedMessage();
        QTest::newRow("Access of another program") << QByteArray("northwind") << data::DatabaseDamagedMessage();
        QTest::newRow("truncated Access") << QByteArray("truncated access") << data::DatabaseDamagedMessage();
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
            // ReadWrite keeps the contents on opening, where WriteOnly alone would empty the file
            // before it could be cut.
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Half of 40960 bytes leaves 20480: the header at the start is still that of SQLite,
            // and the loss shows only further on.
            QVERIFY(f.resize(f.size() / 2));
        } else if (kind == "foreign") {
            QVERIFY(MakeForeignSqlite(db));
        } else if (kind == "northwind") {
            const QString nwind = QStringLiteral(MAVRELON_SHARED_TESTDATA "/mdb/nwind.mdb");
            if (!QFile::exists(nwind))
                QSKIP("the shared Access samples are not there");
            // The importer lies beside the file, so the refusal comes from the contents and not
            // from a missing importer.
            QVERIFY(MakeAccessFolder(dir.path(), nwind));
        } else if (kind == "truncated access") {
            QVERIFY(MakeAccessFolder(dir.path(), QStringLiteral(MAVRELON_JET4_FIXTURE)));
            QFile f(db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() / 3));
        }

        // The cache may hold files from earlier runs, so it is compared with its state before and
        // not expected to be empty.
        const QStringList cacheBefore = CacheFiles();
        ui::MessageRecorder recorder;
        // Both start with the value the test does not want, so it fails if the callback never
        // runs.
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
        QCOMPARE(CacheFiles(), cacheBefore);
    }

    void startsOnTheAccessFile()
    {
        QTemporaryDir dir;
        QVERIFY(MakeAccessFolder(dir.path(), QStringLiteral(MAVRELON_JET4_FIXTURE)));
        ui::MessageRecorder recorder;
        bool dialogShown = false;
        QTimer watch;
        // Looks every 20 milliseconds, as far as start-up lets events run, and keeps the answer
        // once the dialog has been seen.
        connect(&watch, &QTimer::timeout, this, [&] { dialogShown = dialogShown || VisibleWindow(u"frmImport"_s); });
        watch.start(20);
        const auto window = app::RunStartup(dir.path());
        watch.stop();
        QVERIFY(window);
        QVERIFY(recorder.messages.isEmpty());
        // Well under a second: no dialog.
        QVERIFY(!dialogShown);
        // For an Access file DatabasePath names the imported copy in the cache, while
        // ProgramFolder stays the folder of the original.
        const QString cache = core::State().DatabasePath;
        QVERIFY(cache.startsWith(data::AccessCacheFolder() + u'/'));
        QCOMPARE(window->Session().datNameCard.DatabaseName(), cache);
        QCOMPARE(core::State().ProgramFolder, dir.path() + u'/');
        QVERIFY(window->Session().Lookup(u"M"_s, u"אברמצי"_s).found);
        const QDateTime imported = QFileInfo(cache).lastModified();

        // The second start reads the cache: it needs no importer any more.
        QVERIFY(QFile::remove(dir.filePath(u"mavrelon-cli"_s)));
        // init() runs once for each test, so the second start needs its reset here.
        core::State() = core::AppState();
        const auto again = app::RunStartup(dir.path());
        QVERIFY(again);
        QCOMPARE(core::State().DatabasePath, cache);
        QCOMPARE(QFileInfo(cache).lastModified(), imported);
        QVERIFY(recorder.messages.isEmpty());
    }

    // A slow import shows the dialog; its Cancel ends the import and start-up, quietly.
    void cancelTheImport()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QStringLiteral(MAVRELON_JET4_FIXTURE), dir.filePath(u"Velmora.mdb"_s)));
        QFile script(dir.filePath(u"mavrelon-cli"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Plays the importer: it reports row 5 of 10 of NameCard on standard error, writes the
        // beginning of an output to the path in its third argument and then hangs. With exec the
        // sleep takes over the shell's process, so ending that process leaves no sleep running.
        script.write("#!/bin/sh\nprintf 'progress\\tNameCard\\t5\\t10\\n' >&2\necho x > \"$3\"\nexec sleep 30\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        const QStringList cacheBefore = CacheFiles();
        ui::MessageRecorder recorder;
        QString table;
        QString rows;
        QString title;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<ui::ImportProgress *>(VisibleWindow(u"frmImport"_s));
            if (!dialog)
                return;
            // Stopped first, so that events handled during the click cannot start a second one.
            watch.stop();
            // The texts are copied now, because the dialog is no longer on screen when
            // RunStartup() returns.
            title = dialog->windowTitle();
            table = dialog->lblTable->text();
            rows = dialog->lblRows->text();
            QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
        });
        watch.start(50);
        QElapsedTimer timer;
        timer.start();
        const auto window = app::RunStartup(dir.path());
        QVERIFY(!window);
        // The script would run for 30 seconds, so ending within 10 shows that Cancel stopped it.
        QVERIFY(timer.elapsed() < 10000);
        QVERIFY(recorder.messages.isEmpty());
        QCOMPARE(title, u"קריאת מסד הנתונים"_s);
        QCOMPARE(table, u"קורא את הטבלה NameCard"_s);
        QCOMPARE(rows, u"5 מתוך 10 שורות"_s);
        QVERIFY(!VisibleWindow(u"frmSplash"_s));
        QVERIFY(!VisibleWindow(u"frmImport"_s));
        QCOMPARE(CacheFiles(), cacheBefore);
    }

    void startupShowsTheQueryWindow()
    {
        QTemporaryDir dir;
        QVERIFY(query::testing::MakeQueryDatabase(dir.filePath(u"Velmora.mdb"_s)));
        QFile::remove(settings::UserRoot());
        ui::MessageRecorder recorder;
        bool hourglassWhileLoaded = false;
        bool splashWhileLoaded = false;
        // Called when the window is loaded and not yet shown; the hourglass and the splash must
        // both still be up.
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
        // A SQLite file is opened where it lies, with no copy in the cache.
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
        // The program folder has a database in both rows, so a fallback to it would show as a
        // window in the second row.
        QVERIFY(query::testing::MakeQueryDatabase(program.filePath(u"Velmora.mdb"_s)));
        if (configuredHasDatabase)
            QVERIFY(query::testing::MakeQueryDatabase(office.filePath(u"Velmora.mdb"_s)));
        const QString root = settings::UserRoot();
        QFile::remove(root);
        QVERIFY(settings::RegKeys::SetStringValue(root, u"Database"_s, u"Folder"_s, office.path()));

        ui::MessageRecorder recorder;
        // The first start writes the defaults into the settings; the second shows that the
        // configured folder has outlived that.
        for (int start = 0; start < 2; ++start) {
            const auto window = app::RunStartup(program.path());
            QCOMPARE(bool(window), configuredHasDatabase);
            if (!window) {
                // The recorder serves both starts: the first message is at 0, the second at 1.
                // value() gives an empty string when there is none.
                QCOMPARE(recorder.messages.value(start), u"File Velmora.mdb not found!"_s);
                continue;
            }
            QCOMPARE(core::State().ProgramFolder, office.path() + u'/');
            QCOMPARE(window->Session().datNameCard.DatabaseName(), office.path() + u"/Velmora.mdb"_s);
        }
        // The settings file outlasts this test; with the folder left in it, later tests would look
        // for their databases there.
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
        // Changes the value between two starts, so finding the default again shows that the second
        // start wrote it.
        QVERIFY(settings::RegKeys::SetStringValue(root, key, u"TaktzirText"_s, u"1, 2, 3"_s));
        QVERIFY(app::RunStartup(dir.path()));
        QCOMPARE(settings::RegKeys::GetValue(root, key, u"TaktzirText"_s, QString()), u"192, 192, 192"_s);
    }

    // The icon is looked up only once the query window has been painted.
    void iconAfterTheQueryWindowIsPainted()
    {
        QTemporaryDir dir;
        QVERIFY(query::testing::MakeQueryDatabase(dir.filePath(u"Velmora.mdb"_s)));
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        const QIcon icon(picture);
        int made = 0;
        QApplication::setWindowIcon(QIcon());
        // The function is handed over before start-up and must not be called until the window is
        // painted: made is still 0 when RunStartup() returns and 1 after events have run.
        app::SetWindowIconWhenShown([&] {
            ++made;
            return icon;
        });
        const auto window = app::RunStartup(dir.path());
        QVERIFY(window);
        QCOMPARE(made, 0);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(made, 1);
        QCOMPARE(QApplication::windowIcon().cacheKey(), icon.cacheKey());
        QCOMPARE(window->windowIcon().cacheKey(), icon.cacheKey());
        window->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(made, 1);
        QApplication::setWindowIcon(QIcon());
    }

    // A start-up message shows before the query window: it has the icon from the start;
    // the splash shows none and leaves it unset.
    void iconBeforeAStartupMessage()
    {
        QPixmap picture(16, 16);
        picture.fill(Qt::blue);
        const QIcon icon(picture);
        QApplication::setWindowIcon(QIcon());
        app::SetWindowIconWhenShown([&] { return icon; });
        app::frmSplash splash;
        splash.show();
        // The splash is shown first, to see that it does not use up the function meant for the
        // next window.
        QVERIFY(QApplication::windowIcon().isNull());
        QWidget message;
        message.setObjectName(u"message"_s);
        message.show();
        // No events are run between show() and this check, so the icon has to be set while the
        // window is being shown.
        QCOMPARE(QApplication::windowIcon().cacheKey(), icon.cacheKey());
        QApplication::setWindowIcon(QIcon());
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
        // save() fails if the folder does not exist.
        QDir().mkpath(folder);
        QVERIFY(splash.grab().save(folder + u"/frmSplash.png"_s));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
