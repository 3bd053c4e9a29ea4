#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>

class QRawFont;

namespace mavrelon::print {

// A face's glyphs as a TrueType program for embedding in a PDF file as a CIDFontType2
// (FontFile2), whatever the face's own format: new glyph i is glyphs[i] of the face, drawn
// from the outlines QRawFont gives, without hinting instructions and without a cmap (the
// PDF file maps CIDs to glyphs one to one). The program holds the tables OS/2, glyf, head,
// hhea, hmtx, loca (long offsets), maxp, name and post; OS/2 and the head's and hhea's
// font-wide values are the face's own where it has them.
struct EmbeddedFont final {
    QByteArray program;          // a complete TrueType font file (sfnt 0x00010000); empty when
                                 // the face is not valid
    QByteArray postScriptName;   // 'name' ID 6 if the face has it, else family-style; only
                                 // characters of PDF name syntax, never empty
    double unitsPerEm = 1000;
    QList<double> widths;        // advance of each new glyph in 1/1000 em (PDF W array units)
    QRectF box;                  // font bounding box in 1/1000 em, y up (FontBBox): the face's
                                 // 'head' box, else what the glyphs and a line of the face cover
    double ascent = 0, descent = 0, capHeight = 0;   // 1/1000 em; descent negative
    double italicAngle = 0;      // degrees, counter-clockwise from vertical (negative leans
                                 // right); from 'post', else -12 for a slanted face
    double stemV = 80;           // an estimate from the weight: 50 + (weight / 65)^2
    bool fixedPitch = false, serif = false, italic = false;   // for the descriptor's /Flags
};

// `glyphs[0]` must be 0 (the missing glyph); an empty list counts as {0}. `face` may be at
// any pixel size: outlines and advances are read at a pixel size of its units per em, so
// the result does not depend on it. The same face and glyphs give the same bytes.
// Glyph indexes the face does not have become empty glyphs of advance 0.
EmbeddedFont BuildEmbeddedFont(const QRawFont &face, const QList<quint32> &glyphs);

} // namespace mavrelon::print
