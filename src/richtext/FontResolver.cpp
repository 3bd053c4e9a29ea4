#include "FontResolver.h"

#include "core/LegacyLayout.h"
#include "settings/FontStyle.h"

#include <QFontDatabase>
#include <QHash>

#include <mutex>

namespace mavrelon::richtext {
namespace {

// First installed face of each list wins; the lists hold faces that place vowel points
// well (TrueType/OpenType Culmus faces, then Liberation and DejaVu) and that carry Latin
// letters and digits too, so that a mixed line stays in one face.
struct Mapping {
    const char16_t *face;
    std::initializer_list<const char16_t *> candidates;
};

const QHash<QString, QString> &Substitutes()
{
    static const QHash<QString, QString> map = [] {
        const Mapping mappings[] = {
            {u"Narkisim", {u"Simple CLM", u"Nachlieli CLM", u"Liberation Sans", u"DejaVu Sans"}},
            {u"David", {u"David CLM", u"Frank Ruehl CLM", u"Liberation Serif", u"DejaVu Serif"}},
            {u"Arial", {u"Liberation Sans", u"DejaVu Sans", u"Miriam CLM"}},
            {PointedFontFace, {u"Frank Ruehl CLM", u"David CLM", u"Keter YG", u"Liberation Serif", u"DejaVu Sans"}},
        };
        const QStringList installed = QFontDatabase::families();
        QHash<QString, QString> result;
        for (const Mapping &m : mappings) {
            for (const char16_t *candidate : m.candidates) {
                const QString name = QString::fromUtf16(candidate);
                if (installed.contains(name, Qt::CaseInsensitive)) {
                    result.insert(QString::fromUtf16(m.face), name);
                    break;
                }
            }
        }
        return result;
    }();
    return map;
}

// The exports measure on several threads, each building its fonts here.
std::mutex &CacheLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

void InstallFontSubstitutions()
{
    static std::once_flag done;
    std::call_once(done, [] {
        const auto &map = Substitutes();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            QFont::insertSubstitutions(it.key(), {it.value()});
    });
}

QString ResolvedFamily(const QString &face)
{
    // Faces come from a handful of settings, and printing asks for them run after run.
    static QHash<QString, QString> resolved;
    const std::lock_guard<std::mutex> guard(CacheLock());
    const auto known = resolved.constFind(face);
    if (known != resolved.constEnd())
        return known.value();
    const QString trimmed = face.trimmed();
    QString family = trimmed;
    const auto &map = Substitutes();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key().compare(trimmed, Qt::CaseInsensitive) == 0) {
            family = it.value();
            break;
        }
    }
    if (resolved.size() < 256)
        resolved.insert(face, family);
    return family;
}

QFont FontForStyle(const settings::FontStyle &style)
{
    // One font per style: building a QFont and resolving its face costs more than most
    // runs it is used for.
    struct Entry {
        settings::FontStyle style;
        QFont font;
    };
    static QList<Entry> fonts;
    {
        const std::lock_guard<std::mutex> guard(CacheLock());
        for (const Entry &e : std::as_const(fonts)) {
            if (e.style == style)
                return e.font;
        }
    }
    QFont font(ResolvedFamily(style.face));
    font.setPointSizeF(style.size > 0 ? style.size : 12);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    const std::lock_guard<std::mutex> guard(CacheLock());
    if (fonts.size() < 64)
        fonts.append({style, font});
    return font;
}

QFont WindowFont(const QString &face, qreal pointSize, bool bold)
{
    QFont font(ResolvedFamily(face));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QString DrawableText(const QString &text)
{
    return core::LegacyToUnicode(text);
}

} // namespace mavrelon::richtext
