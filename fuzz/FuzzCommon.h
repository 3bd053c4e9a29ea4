#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What the fuzz targets share: a GUI application on the offscreen platform (the layout
// measures with real fonts), a private settings store, and a way to cut an input in two.
namespace mavrelon::fuzz {

// Once per process: the application and a settings store with the default settings.
void Initialise();
// The settings store of this process (an INI file in a private temporary folder).
const QString &SettingsRoot();

// Stops the process with a message, so that libFuzzer records the input.
[[noreturn]] void Fail(const char *what, const QString &detail = {});

// An input in two parts: up to the first zero byte, and after it (`second` empty when
// there is none).
struct Split final {
    QByteArray first;
    QByteArray second;
    bool hasSecond = false;
};
Split SplitAtZero(const uint8_t *data, size_t size);

// Stores `value` as the font style `valueName` of the "DataBases\Velmora" key; an empty
// value restores the default.
void SetFontStyle(const QString &valueName, const QString &value);

} // namespace mavrelon::fuzz
