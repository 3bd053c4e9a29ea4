#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <optional>

// An Access file is never opened as it is: it is imported once, by `mavrelon-cli
// import-mdb` in a child process, into an SQLite cache that the program then reads.
namespace mavrelon::data {

// The per-user cache folder, $XDG_CACHE_HOME/Mavrelon (~/.cache/Mavrelon): the generic
// cache location, so that both programs find the same caches.
QString AccessCacheFolder();

// The cache of `source` in `folder`: "<path hash>-<size>-<modification time>.sqlite".
// A file changed in any of the three gets a new name. Empty when `source` is no file.
QString AccessCachePath(const QString &source, const QString &folder);

// What bounds the child: a time that grows with the file's size, a memory limit
// (0: none) and a cap on the error text kept from it.
struct AccessImportLimits {
    int timeLimitMs = 0;
    qint64 memoryBytes = 0;
    qint64 diagnosticsBytes = 16 * 1024;
};
AccessImportLimits DefaultImportLimits(qint64 fileSize);

struct AccessImportSettings {
    QString importer;                         // the mavrelon-cli to run
    QString cacheFolder;                      // empty: AccessCacheFolder()
    std::optional<AccessImportLimits> limits; // unset: DefaultImportLimits of the file
};

// The mavrelon-cli beside the program in `executableDir`.
QString ImporterBeside(const QString &executableDir);

// One import: finds the cache, or runs the child, renames its file into place, and
// checks it as any database. Old caches of the same file are removed first. A failed,
// crashed, killed, timed-out or cancelled child leaves no file behind.
class AccessImport final : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Idle, Running, Ready, Failed, Cancelled };

    AccessImport(const QString &source, const AccessImportSettings &settings, QObject *parent = nullptr);
    ~AccessImport() override;
    Q_DISABLE_COPY_MOVE(AccessImport)

    // Ready (or Failed) before it returns when the cache is already there; otherwise
    // Running until Finished.
    void Start();
    // Ends the child; Cancelled follows with Finished.
    void Cancel();

    Outcome outcome() const { return m_outcome; }
    QString CachePath() const { return m_cache; }   // the checked cache, when Ready
    bool StartedChild() const { return m_startedChild; }
    QString Diagnostics() const { return m_diagnostics; }

signals:
    void Progress(const QString &table, qint64 done, qint64 total);
    void Finished();

private:
    void ReadErrors();
    void ChildFinished(int exitCode, QProcess::ExitStatus status);
    void Finish(Outcome outcome);
    void RemoveChildFiles();
    bool UseCache();

    QString m_source;
    AccessImportSettings m_settings;
    AccessImportLimits m_limits;
    QString m_cache;
    QString m_incoming;   // the child's output, renamed to m_cache when checked
    QProcess m_process;
    QTimer m_deadline;
    QByteArray m_partialLine;
    QString m_diagnostics;
    qint64 m_childPid = 0;
    Outcome m_outcome = Outcome::Idle;
    bool m_cancelled = false;
    bool m_timedOut = false;
    bool m_startedChild = false;
};

// The blocking form, for the companion and the tests: runs an event loop until the
// import ends. `imported` tells whether a child ran.
struct AccessOpenResult {
    QString cachePath;    // empty when the import failed
    bool imported = false;
    QString diagnostics;
};
AccessOpenResult OpenAccessFile(const QString &source, const AccessImportSettings &settings);

} // namespace mavrelon::data
