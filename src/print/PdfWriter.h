#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QRawFont>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mavrelon::print {

// A PDF file written as it is drawn: each page goes to the file when the next begins, so
// memory does not grow with the page count; the fonts follow the last page, each as the
// subset of glyphs the document used, with a map back to the text for copying.
// Lengths are in twips, y down from the top of the printable area.
class PdfWriter final
{
public:
    struct Page {
        double widthPoints = 595;
        double heightPoints = 842;
        double areaLeftTwips = 720;   // the printable area's top left corner on the page
        double areaTopTwips = 720;
    };
    // A run of glyphs of one face, as a layout placed them.
    struct Glyphs {
        const QRawFont *face = nullptr;
        const quint32 *glyphs = nullptr;
        const QPointF *positions = nullptr;    // each glyph's origin on its baseline
        qsizetype count = 0;
        QStringView text;                      // what the glyphs show, for the copied text
    };

    PdfWriter();
    ~PdfWriter();
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    // Opens the file and starts the first page. False (and Error()) when it cannot be written.
    bool Begin(const QString &path, const Page &page, const QString &title);
    void Draw(const Glyphs &run);
    // A black line `width` twips thick with flat ends.
    void Line(double x1, double y1, double x2, double y2, double width);
    // Fills an outline in black.
    void Fill(const QPainterPath &path);
    void NewPage();
    // Writes the last page, the fonts and the trailer. True when every write succeeded.
    bool Finish();
    bool Failed() const { return m_failed; }
    QString Error() const { return m_error; }

private:
    struct Face;
    // A face as the font engine draws it at one size: a bold or an italic it was asked
    // for and the face has not of its own is drawn thickened or slanted, as the painter
    // draws it. An upright face's engine outlines lean by 0.21255 (a shear of 0x366A /
    // 65536); the page adds what takes them to the painter's 0.3.
    struct Drawn {
        QRawFont raw;
        Face *face = nullptr;
        bool emboldened = false;
        bool slanted = false;
    };
    // What the writing thread puts in the file, in the order given: an object's body (or
    // bytes outside any object), deflated as a stream with `extra` in its dictionary.
    struct Piece {
        Piece() = default;
        Piece(int object, QByteArray bytes, bool deflate = false, QByteArray extra = {})
            : object(object), bytes(std::move(bytes)), deflate(deflate), extra(std::move(extra))
        {
        }
        int object = 0;
        QByteArray bytes;
        bool deflate = false;
        QByteArray extra;
    };
    int NewObject();
    void Queue(Piece piece);
    void WriteQueued();
    void StopWriting();
    void Write(const QByteArray &bytes);
    void FinishPage();
    const Drawn &DrawnOf(const QRawFont &face);
    void WriteFace(Face &face);

    // Compressing and writing run on a thread of their own, a few pieces behind the drawing.
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<Piece> m_queue;
    bool m_closing = false;
    QFile m_file;                    // the writing thread's, until it has stopped
    qint64 m_offset = 0;             // likewise
    std::vector<qint64> m_offsets;   // likewise: each object's place in the file, by number - 1
    int m_lastObject = 0;
    int m_pages = 0;                 // the page tree's object
    QList<int> m_kids;
    Page m_page;
    QByteArray m_header;             // the page transform every page starts with
    QByteArray m_content;            // the page being drawn
    QList<int> m_pageFaces;          // faces the page uses, by index
    std::vector<std::unique_ptr<Face>> m_faces;
    std::vector<Drawn> m_drawn;      // per size and face as drawn
    double m_lineWidth = -1;
    bool m_open = false;
    std::atomic<bool> m_failed = false;
    QString m_error;                 // written before m_failed is set
};

} // namespace mavrelon::print
