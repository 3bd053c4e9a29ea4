/*
 * Gives fuzz targets one Qt application and one temporary settings file for the process, and
 * helpers to report a finding, cut an input in two and change a font style. Initialise() has to
 * come before SettingsRoot() and SetFontStyle(), because it sets the path they use and writes the
 * default settings. Fail() aborts, so nothing after it runs.
 */
#include "FuzzCommon.h"

#include "core/AppState.h"
#include "settings/DefaultSettings.h"
#include "settings/RegKeys.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace mavrelon::fuzz {
namespace {

std::unique_ptr<QTemporaryDir> g_dir;
QString g_root;

} // namespace

void Initialise()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, because QGuiApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives as long as the process
    g_dir = std::make_unique<QTemporaryDir>();
    g_root = g_dir->filePath(u"settings.ini"_s);
    core::AppState state;
    state.DefaultFontName = u"Narkisim"_s;
    state.DefaultFontSize = 12;
    settings::WriteDefaultSettings(g_root, state);
}

const QString &SettingsRoot()
{
    return g_root;
}

void Fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "finding: %s %s\n", what, detail.left(400).toUtf8().constData());
    std::abort();
}

Split SplitAtZero(const uint8_t *data, size_t size)
{
    const QByteArray all(reinterpret_cast<const char *>(data), qsizetype(size));
    Split s;
    // Only the first zero byte divides: "a", 0, "b", 0, "c" gives "a" and the three bytes after
    // it. hasSecond tells an empty second part from a missing one.
    const qsizetype zero = all.indexOf('\0');
    if (zero < 0) {
        s.first = all;
        return s;
    }
    s.first = all.left(zero);
    s.second = all.mid(zero + 1);
    s.hasSecond = true;
    return s;
}

void SetFontStyle(const QString &valueName, const QString &value)
{
    static const QString key = QString::fromUtf16(settings::ProductPrefix) + u"DataBases\\Velmora"_s;
    static QHash<QString, QString> defaults;
    // The default is saved before the first write to this value, so that an empty value can
    // restore it later and one input's style does not carry over.
    if (!defaults.contains(valueName))
        defaults.insert(valueName, settings::RegKeys::GetValue(g_root, key, valueName, QString()));
    settings::RegKeys::SetStringValue(g_root, key, valueName, value.isEmpty() ? defaults.value(valueName) : value);
}

} // namespace mavrelon::fuzz
