#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The database's text in and out of UTF-16. A result of thousands of passages is mostly
// two-byte sequences (Hebrew), which the general converters take a character at a time
// with every check; these take valid text in one pass and give anything else to them.
namespace mavrelon::data {

// QString::fromUtf8(bytes), the same text in every case (a leading byte order mark
// dropped, invalid sequences replaced as it replaces them), into `out`, whose room is
// kept for the next call.
void DecodeUtf8(QString &out, QByteArrayView bytes);
QString DecodeUtf8(QByteArrayView bytes);

// Appends `text` to `out` as QString::toUtf8 writes it (a lone surrogate replaced).
void AppendUtf8(QByteArray &out, QStringView text);

} // namespace mavrelon::data
