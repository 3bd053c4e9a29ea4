/*
 * Turns a source file into a checked SQLite cache by running an importer program as a child
 * process. Start first looks for a usable cache and otherwise launches the child, which writes to
 * a temporary name next to the cache. The child's stderr feeds progress and diagnostics while it
 * runs, and ChildFinished renames the output into place and checks it. Every ending goes through
 * Finish, which sets the outcome and emits Finished once. OpenAccessFile wraps the same steps in a
 * local event loop.
 */
#include "AccessImport.h"

#include "Database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

#include <signal.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace mavrelon::data {
namespace {

constexpr qint64 MiB = 1024 * 1024;
// A progress line longer than this is no progress line; its bytes are dropped.
constexpr qsizetype MaxLineBytes = 4096;

// The child's output is "<cache>.import-<pid of the program>", its own temporary file
// that name with ".part-<pid of the child>".
const auto ImportSuffix = u".import-"_s;

// True for the import file of `cacheName` of a program that is still running.
bool ImportingNow(const QString &file, const QString &cacheName)
{
    const QString start = cacheName + ImportSuffix;
    if (!file.startsWith(start))
        return false;
    bool ok = false;
    // For "<cache>.import-123.part-456" the text after the suffix is "123.part-456", and its first
    // piece gives 123, so the child's own file also counts as belonging to program 123.
    const qint64 pid = QStringView(file).mid(start.size()).split(u'.').first().toLongLong(&ok);
    // Signal 0 delivers nothing and only asks whether the process exists. The program's own pid is
    // excluded, so its leftovers can be cleared.
    return ok && pid > 0 && pid != QCoreApplication::applicationPid() && ::kill(pid_t(pid), 0) == 0;
}

QString PathHash(const QString &absolutePath)
{
    // Hex digits contain no '-', which lets Start cut the name at its first '-' to find every
    // cache of this path.
    return QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(absolutePath), QCryptographicHash::Sha256).toHex().left(24));
}

} // namespace

QString AccessCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/Mavrelon"_s;
}

QString AccessCachePath(const QString &source, const QString &folder)
{
    const QFileInfo info(source);
    if (!info.isFile())
        return {};
    return folder + u'/' + PathHash(info.absoluteFilePath()) + u'-' + QString::number(info.size()) + u'-'
        + QString::number(info.lastModified().toMSecsSinceEpoch()) + u".sqlite"_s;
}

AccessImportLimits DefaultImportLimits(qint64 fileSize)
{
    // For 100 MiB the time is 15000 + 2000 * 100 = 215000 ms; from 893 MiB on, the 30 minute cap
    // applies.
    AccessImportLimits limits;
    // Far beyond what a sound file needs (a few seconds for 100 MB), short of for ever.
    limits.timeLimitMs = int(std::min<qint64>(15000 + 2000 * (fileSize / MiB), 30 * 60 * 1000));
#ifdef MAVRELON_NO_CHILD_MEMORY_LIMIT
    // The sanitizers reserve terabytes of address space.
    limits.memoryBytes = 0;
#else
    // A 100 MiB file gets 512 + 800 = 1312 MiB.
    limits.memoryBytes = 512 * MiB + 8 * fileSize;
#endif
    return limits;
}

QString ImporterBeside(const QString &executableDir)
{
    // Only joins the path; a missing program shows later, when the child fails to start.
    return QDir(executableDir).filePath(u"mavrelon-cli"_s);
}

AccessImport::AccessImport(const QString &source, const AccessImportSettings &settings, QObject *parent)
    : QObject(parent)
    , m_source(QFileInfo(source).absoluteFilePath())
    , m_settings(settings)
{
    if (m_settings.cacheFolder.isEmpty())
        m_settings.cacheFolder = AccessCacheFolder();
    // Limits given in the settings replace the computed ones as a whole, not field by field.
    m_limits = m_settings.limits.value_or(DefaultImportLimits(QFileInfo(source).size()));
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        m_process.kill();
    });
    connect(&m_process, &QProcess::readyReadStandardError, this, &AccessImport::ReadErrors);
    connect(&m_process, &QProcess::finished, this, &AccessImport::ChildFinished);
    // QProcess emits no finished signal when the program could not be started, so this case has to
    // end the import itself.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            m_diagnostics = u"cannot start "_s + m_settings.importer;
            Finish(Outcome::Failed);
        }
    });
}

AccessImport::~AccessImport()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Without this, waitForFinished would deliver the end of the child to ChildFinished and
        // emit Finished from a destructor.
        m_process.disconnect(this);
        m_process.kill();
        m_process.waitForFinished(5000);
        RemoveChildFiles();
    }
}

// A cache from an earlier start that passes the check; one that fails it is removed.
bool AccessImport::UseCache()
{
    if (!QFileInfo(m_cache).isFile())
        return false;
    if (CheckDatabase(m_cache).isEmpty())
        return true;
    QFile::remove(m_cache);
    return false;
}

void AccessImport::Start()
{
    m_cache = AccessCachePath(m_source, m_settings.cacheFolder);
    if (m_cache.isEmpty() || !QDir().mkpath(m_settings.cacheFolder)) {
        m_diagnostics = u"cannot read "_s + m_source;
        Finish(Outcome::Failed);
        return;
    }
    if (UseCache()) {
        Finish(Outcome::Ready);
        return;
    }
    // Caches of earlier versions of the same file, and what a killed import left; not
    // what another running program is importing now.
    const QString name = QFileInfo(m_cache).fileName();
    // The prefix is the path hash with its '-', so it matches any size and modification time of
    // the same path.
    const QString prefix = name.left(name.indexOf(u'-') + 1);
    const QDir folder(m_settings.cacheFolder);
    for (const QString &old : folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (old != name && !ImportingNow(old, name))
            QFile::remove(folder.filePath(old));
    }

    // The pid keeps two programs importing the same file from writing to one output.
    m_incoming = m_cache + ImportSuffix + QString::number(QCoreApplication::applicationPid());
    m_process.setProgram(m_settings.importer);
    m_process.setArguments({u"import-mdb"_s, m_source, m_incoming, u"--progress"_s});
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardInputFile(QProcess::nullDevice());
    const qint64 memory = m_limits.memoryBytes;
    m_process.setChildProcessModifier([memory] {
        // Between fork and exec: only async-signal-safe calls.
        struct rlimit none {0, 0};
        // Resource limits survive exec, so they bind the importer itself; this one stops a crash
        // from leaving a core dump.
        setrlimit(RLIMIT_CORE, &none);
        if (memory > 0) {
            struct rlimit limit {rlim_t(memory), rlim_t(memory)};
            setrlimit(RLIMIT_AS, &limit);
        }
    });
    // Must come before start(): a failure reported from within it sets Failed, which a later
    // assignment would turn back into Running.
    m_outcome = Outcome::Running;
    m_startedChild = true;
    m_deadline.start(m_limits.timeLimitMs);
    m_process.start(QIODevice::ReadOnly);
    // Kept now because processId() returns 0 once the child has ended, when RemoveChildFiles needs
    // it.
    m_childPid = m_process.processId();
}

void AccessImport::Cancel()
{
    if (m_outcome != Outcome::Running)
        return;
    // The outcome stays Running until ChildFinished sees this flag, which wins even over a child
    // that had just succeeded.
    m_cancelled = true;
    m_process.kill();
}

void AccessImport::ReadErrors()
{
    // Output arrives in arbitrary pieces: "progress\tBooks\t5" followed by "0\t200\n" is joined
    // here and reported as 50 of 200.
    QByteArray bytes = m_partialLine + m_process.readAllStandardError();
    qsizetype from = 0;
    for (qsizetype end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', from)) {
        const QByteArray line = bytes.mid(from, end - from);
        from = end + 1;
        const QList<QByteArray> parts = line.split('\t');
        bool doneOk = false;
        bool totalOk = false;
        if (parts.size() == 4 && parts.at(0) == "progress") {
            const qint64 done = parts.at(2).toLongLong(&doneOk);
            const qint64 total = parts.at(3).toLongLong(&totalOk);
            if (doneOk && totalOk) {
                emit Progress(QString::fromUtf8(parts.at(1)), done, total);
                continue;
            }
        }
        // With a cap of 16384 and 16380 characters kept, a 10-byte line is cut to 4; later lines
        // are dropped.
        if (m_diagnostics.size() < m_limits.diagnosticsBytes)
            m_diagnostics += QString::fromUtf8(line.left(m_limits.diagnosticsBytes - m_diagnostics.size())) + u'\n';
    }
    m_partialLine = bytes.mid(from);
    if (m_partialLine.size() > MaxLineBytes)
        m_partialLine.clear();
}

void AccessImport::ChildFinished(int exitCode, QProcess::ExitStatus status)
{
    m_deadline.stop();
    // Takes what the child wrote just before it ended, so its last error lines reach the
    // diagnostics.
    ReadErrors();
    if (m_cancelled) {
        RemoveChildFiles();
        Finish(Outcome::Cancelled);
        return;
    }
    const bool done = !m_timedOut && status == QProcess::NormalExit && exitCode == 0;
    // Both names are in one folder, so the rename is a single step that also replaces an existing
    // cache.
    if (done && QFileInfo(m_incoming).isFile()
        && std::rename(QFile::encodeName(m_incoming).constData(), QFile::encodeName(m_cache).constData()) == 0) {
        if (CheckDatabase(m_cache).isEmpty()) {
            Finish(Outcome::Ready);
            return;
        }
        QFile::remove(m_cache);
    }
    // Tested before the crash case, since a child killed at the deadline does not exit normally
    // either.
    if (m_timedOut)
        m_diagnostics += u"the import took longer than %1 ms\n"_s.arg(m_limits.timeLimitMs);
    else if (status != QProcess::NormalExit)
        m_diagnostics += u"the import crashed\n"_s;
    RemoveChildFiles();
    Finish(Outcome::Failed);
}

void AccessImport::RemoveChildFiles()
{
    if (m_incoming.isEmpty())
        return;
    QFile::remove(m_incoming);
    if (m_childPid > 0)
        QFile::remove(m_incoming + u".part-"_s + QString::number(m_childPid));
}

void AccessImport::Finish(Outcome outcome)
{
    // The first ending wins. Idle is accepted because Start can finish without running a child.
    if (m_outcome != Outcome::Idle && m_outcome != Outcome::Running)
        return;
    m_deadline.stop();
    m_outcome = outcome;
    emit Finished();
}

AccessOpenResult OpenAccessFile(const QString &source, const AccessImportSettings &settings)
{
    AccessImport import(source, settings);
    QEventLoop loop;
    QObject::connect(&import, &AccessImport::Finished, &loop, &QEventLoop::quit);
    import.Start();
    // If Start has already finished, its quit() reached a loop that was not running, and exec()
    // would then wait for ever.
    if (import.outcome() == AccessImport::Outcome::Running)
        loop.exec();
    AccessOpenResult result;
    result.imported = import.StartedChild();
    result.diagnostics = import.Diagnostics();
    if (import.outcome() == AccessImport::Outcome::Ready)
        result.cachePath = import.CachePath();
    return result;
}

} // namespace mavrelon::data
