#include "RegKeys.h"

#include "core/Codec1255.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <cctype>

using namespace Qt::StringLiterals;

namespace mavrelon::settings {
namespace {

constexpr qsizetype MaxValueBytes = 1023;
constexpr auto NumberTag = "dword:";

// QSettings gives "/" and "\" in keys a meaning of their own, so names are escaped into
// characters it passes through untouched. The empty name (which QSettings refuses) is "_",
// which no other name escapes to.
QString EscapeName(const QString &name)
{
    if (name.isEmpty())
        return u"_"_s;
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-')
            out += c;
        else if (u == u'\\')
            out += u'.';
        else
            out += u'_' + QString::number(u, 16).toUpper().rightJustified(4, u'0');
    }
    return out;
}

QString UnescapeName(const QString &escaped)
{
    if (escaped == u"_")
        return {};
    QString out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c == u'.') {
            out += u'\\';
        } else if (c == u'_' && i + 4 < escaped.size()) {
            bool ok = false;
            const uint u = QStringView(escaped).mid(i + 1, 4).toUInt(&ok, 16);
            out += ok ? QChar(char16_t(u)) : c;
            if (ok)
                i += 4;
        } else {
            out += c;
        }
    }
    return out;
}

// The stored name that `name` refers to: itself when it is there, else one that differs
// from it in case only, else the new name to create.
QString FindName(const QStringList &stored, const QString &name)
{
    const QString escaped = EscapeName(name);
    if (stored.contains(escaped))
        return escaped;
    for (const QString &s : stored) {
        if (UnescapeName(s).compare(name, Qt::CaseInsensitive) == 0)
            return s;
    }
    return escaped;
}

QString GroupOf(QSettings &settings, const QString &keyPath)
{
    return FindName(settings.childGroups(), keyPath);
}

// Full key (group "/" entry) for a value, resolving the case of both names.
QString EntryOf(QSettings &settings, const QString &keyPath, const QString &valueName)
{
    const QString group = GroupOf(settings, keyPath);
    settings.beginGroup(group);
    const QString entry = FindName(settings.childKeys(), valueName);
    settings.endGroup();
    return group + u'/' + entry;
}

QVariant NumberVariant(qint32 value)
{
    return QVariant(QByteArray(NumberTag) + QByteArray::number(quint32(value), 16).rightJustified(8, '0'));
}

// A value already stored as it would be written is left alone: a store that holds every
// value of a batch is then not written at all (writing locks the file and waits for the
// disk, which start-up would otherwise do at every start).
void Store(QSettings &settings, const QString &keyPath, const QString &valueName, const QVariant &value)
{
    const QString entry = EntryOf(settings, keyPath, valueName);
    const QVariant stored = settings.value(entry);
    if (stored.typeId() == value.typeId() && stored == value)
        return;
    settings.setValue(entry, value);
}

void StoreString(QSettings &settings, const QString &keyPath, const QString &valueName, const QString &text)
{
    Store(settings, keyPath, valueName, text.isEmpty() ? u" "_s : text);
}

void StoreNumber(QSettings &settings, const QString &keyPath, const QString &valueName, qint32 value)
{
    Store(settings, keyPath, valueName, NumberVariant(value));
}

// The text of an entry as it stands in the file, for a value typed by hand without quotes
// such as "C1=0, 0, 255", which QSettings reads as a list: commas are kept as text, quotes
// are dropped, and backslash escapes mean what they mean to QSettings. Null when the
// entry is not found.
QString RawEntryText(const QString &root, const QString &group, const QString &entry)
{
    QFile file(root);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool inGroup = false;
    QString value;
    bool found = false;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QChar(0xFEFF)))    // a byte-order mark left by an editor
            line = line.mid(1).trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line.endsWith(u']') && line.mid(1, line.size() - 2).trimmed() == group;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || equals < 0 || line.left(equals).trimmed() != entry)
            continue;
        value = line.mid(equals + 1).trimmed();
        found = true;    // the last entry of a name wins, as in QSettings
    }
    if (!found)
        return {};

    QString text(u""_s);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'"') {
            continue;
        } else if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            if (next == u'n')
                text += u'\n';
            else if (next == u't')
                text += u'\t';
            else if (next == u'r')
                text += u'\r';
            else if (next == u'0')
                text += QChar(u'\0');
            else if (next == u'x') {
                qsizetype end = i + 1;
                while (end < value.size() && end - i <= 4 && std::isxdigit(static_cast<unsigned char>(value.at(end).toLatin1())))
                    ++end;
                bool ok = false;
                const uint code = QStringView(value).mid(i + 1, end - i - 1).toUInt(&ok, 16);
                if (ok) {
                    text += QChar(char16_t(code));
                    i = end - 1;
                }
            } else {
                text += next;
            }
        } else {
            text += c;
        }
    }
    return text;
}

bool Flush(QSettings &settings)
{
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

QString UserRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Mavrelon/settings.ini"_s;
}

bool RegKeys::SetStringValue(const QString &root, const QString &keyPath, const QString &valueName,
                             const QString &text)
{
    RegKeysBatch batch(root);
    batch.SetStringValue(keyPath, valueName, text);
    return batch.Commit();
}

bool RegKeys::SetNumberValue(const QString &root, const QString &keyPath, const QString &valueName,
                             qint32 value)
{
    RegKeysBatch batch(root);
    batch.SetNumberValue(keyPath, valueName, value);
    return batch.Commit();
}

QString RegKeys::GetValue(const QString &root, const QString &keyPath, const QString &valueName,
                          const QString &defaultText)
{
    QSettings settings(root, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return defaultText;
    const QStringList groups = settings.childGroups();
    const QString group = FindName(groups, keyPath);
    if (!groups.contains(group))
        return defaultText;
    settings.beginGroup(group);
    const QStringList entries = settings.childKeys();
    const QString entry = FindName(entries, valueName);
    if (!entries.contains(entry))
        return defaultText;
    QVariant value = settings.value(entry);
    if (value.typeId() == QMetaType::QStringList)
        value = RawEntryText(root, group, entry);

    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        // The limit is the value's size in the 8-bit code page, as it was always stored.
        if (core::cp1255::Encode(text).size() > MaxValueBytes)
            return defaultText;
        const qsizetype zero = text.indexOf(QChar(u'\0'));
        if (zero >= 0)
            text.truncate(zero);
        return text;
    }
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        if (bytes.startsWith(NumberTag) && bytes.size() == qsizetype(qstrlen(NumberTag)) + 8) {
            bool ok = false;
            const uint number = bytes.mid(qstrlen(NumberTag)).toUInt(&ok, 16);
            if (ok)
                return QString::number(qint32(number));
        }
    }
    return {};
}

RegKeysBatch::RegKeysBatch(const QString &root)
    : m_settings(std::make_unique<QSettings>(root, QSettings::IniFormat))
{
    m_writable = m_settings->status() == QSettings::NoError && m_settings->isWritable();
}

RegKeysBatch::~RegKeysBatch() = default;

void RegKeysBatch::SetStringValue(const QString &keyPath, const QString &valueName, const QString &text)
{
    StoreString(*m_settings, keyPath, valueName, text);
}

void RegKeysBatch::SetNumberValue(const QString &keyPath, const QString &valueName, qint32 value)
{
    StoreNumber(*m_settings, keyPath, valueName, value);
}

bool RegKeysBatch::Commit()
{
    return Flush(*m_settings) && m_writable;
}

} // namespace mavrelon::settings
