#pragma once

#include <QString>

// The per-user settings store: keys named by backslash-separated paths, each holding
// named text or 32-bit number values. `root` names the store (the path of its file);
// tests pass a file in a temporary folder.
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
    // The stored value as text (a number as its decimal digits), or `defaultText` when the
    // key or value is missing or longer than 1023 bytes.
    static QString GetValue(const QString &root, const QString &keyPath, const QString &valueName,
                            const QString &defaultText);
};

} // namespace mavrelon::settings
