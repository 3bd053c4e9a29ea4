#include "PdfFont.h"
namespace mavrelon::print {
EmbeddedFont BuildEmbeddedFont(const QRawFont &face, const QList<quint32> &) { EmbeddedFont f; f.postScriptName = face.familyName().remove(u' ').toLatin1(); f.box = QRectF(0, -200, 1000, 1000); f.ascent = 800; f.descent = -200; return f; }
}
