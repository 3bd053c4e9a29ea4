#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mavrelon::core;
using namespace Qt::StringLiterals;

class TestProgramFolder final : public QObject
{
    Q_OBJECT

    static void Touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void folderOfTheExecutableWhenItHoldsTheDatabase()
    {
        QTemporaryDir dir;
        Touch(dir.filePath(u"bin/Velmora.mdb"_s));
        Touch(dir.filePath(u"share/mavrelon/Velmora.mdb"_s));
        QCOMPARE(FindProgramFolder(dir.filePath(u"bin"_s)), QDir::toNativeSeparators(dir.filePath(u"bin/"_s)));
    }

    void installedProgramUsesItsShareFolder()
    {
        QTemporaryDir dir;
        Touch(dir.filePath(u"share/mavrelon/Velmora.mdb"_s));
        QDir().mkpath(dir.filePath(u"bin"_s));
        QCOMPARE(FindProgramFolder(dir.filePath(u"bin"_s)),
                 QDir::toNativeSeparators(dir.filePath(u"share/mavrelon/"_s)));
    }

    void withoutDatabaseTheExecutableFolderIsKept()
    {
        QTemporaryDir dir;
        const QString folder = FindProgramFolder(dir.path());
        QCOMPARE(folder, QDir::toNativeSeparators(dir.path() + u'/'));
        QVERIFY(folder.endsWith(QDir::separator()));
    }
};

QTEST_APPLESS_MAIN(TestProgramFolder)
#include "test_program_folder.moc"
