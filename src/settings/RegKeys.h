#pragma once

#include <QString>

#include <memory>

class QSettings;

// The per-user settings store: keys named by backslash-separated paths, each holding
// named text or 32-bit number values. `root` names the store (the path of its file);
// tests pass a file in a temporary folder.
//
// The file is an INI file: one section per key path, one entry per value. Key paths and
// value names are kept exactly (letters, digits and "-" as they are, "\" as ".", any
// other character as "_" and four hex digits), and found again regardless of case, as
// key and value names always were. A text value is a plain entry; a 32-bit number is
// written as "@ByteArray(dword:XXXXXXXX)", which no text value can be mistaken for.
namespace mavrelon::settings {

inline constexpr auto ProductPrefix = u"Software\\Tamrisk\\Velmora\\VoroZuve\\";

// The store of the current user: one INI file under the per-user configuration folder.
QString UserRoot();

class RegKeys final
{
public:
    RegKeys() = delete;

    static bool SetStringValue(const QString &root, const QString &keyPath, const QString &valueName,
                               const QString &text);
    static bool SetNumberValue(const QString &root, const QString &keyPath, const QString &valueName,
                               qint32 value);
    // The stored value as text (a number as its decimal digits, a value of another type
    // as empty text), or `defaultText` when the key or value is missing or longer than
    // 1023 bytes in Windows-1255.
    static QString GetValue(const QString &root, const QString &keyPath, const QString &valueName,
                            const QString &defaultText);
};

// Several writes to one store that reach its file together, in one write: start-up
// writes some thirty values. Values are stored as by RegKeys.
class RegKeysBatch final
{
public:
    explicit RegKeysBatch(const QString &root);
    ~RegKeysBatch();
    RegKeysBatch(const RegKeysBatch &) = delete;
    RegKeysBatch &operator=(const RegKeysBatch &) = delete;

    void SetStringValue(const QString &keyPath, const QString &valueName, const QString &text);
    void SetNumberValue(const QString &keyPath, const QString &valueName, qint32 value);
    // Writes the file; True when every value reached it.
    bool Commit();

private:
    std::unique_ptr<QSettings> m_settings;
    bool m_writable = false;
};

} // namespace mavrelon::settings
