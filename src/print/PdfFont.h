#pragma once
#include <QByteArray>
#include <QList>
#include <QRawFont>
#include <QRectF>
namespace mavrelon::print {
struct EmbeddedFont {
    QByteArray program;
    QByteArray postScriptName;
    double unitsPerEm = 1000;
    QList<double> widths;
    QRectF box;
    double ascent = 0, descent = 0, capHeight = 0;
    double italicAngle = 0;
    double stemV = 80;
    bool fixedPitch = false, serif = false, italic = false;
};
EmbeddedFont BuildEmbeddedFont(const QRawFont &face, const QList<quint32> &glyphs);
}
