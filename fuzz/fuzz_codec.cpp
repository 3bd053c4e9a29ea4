// The Windows-1255 codec and the preparation of a full-text file.
#include "FuzzCommon.h"

#include "core/Codec1255.h"
#include "results/SourceDocuments.h"

#include <QByteArray>
#include <QString>

using namespace mavrelon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = core::cp1255::Decode(bytes);
    // The loop below reads text and back at each byte's own index, so both lengths have to equal
    // the input's before it starts.
    if (text.size() != bytes.size())
        fuzz::Fail("decoding changed the length");
    qsizetype replaced = 0;
    const QByteArray back = core::cp1255::Encode(text, &replaced);
    if (back.size() != bytes.size())
        fuzz::Fail("encoding changed the length");
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A byte that the code page leaves unassigned decodes to U+FFFD. It is exempt from the
        // round trip, but CodeOf has to answer -1 for it.
        const bool unassigned = text.at(i) == QChar(QChar::ReplacementCharacter);
        if (!unassigned && back.at(i) != bytes.at(i))
            fuzz::Fail("a byte does not survive the round trip");
        // Through quint8, because char may be signed: byte 0xE0 has to compare as 224, not as -32.
        if (core::cp1255::CodeOf(text.at(i)) != (unassigned ? -1 : int(quint8(bytes.at(i)))))
            fuzz::Fail("CodeOf disagrees with the decoder");
    }

    // Text of any Unicode, encoded: only known characters survive, the others count.
    const QString unicode = QString::fromUtf8(bytes);
    qsizetype unknown = 0;
    const QByteArray encoded = core::cp1255::Encode(unicode, &unknown);
    // Lengths count UTF-16 units, so a character stored as a surrogate pair has to give two bytes.
    if (encoded.size() != unicode.size() || unknown < 0 || unknown > unicode.size())
        fuzz::Fail("encoding of Unicode text out of step");

    const QString full = results::FullTextFromBytes(bytes);
    // An empty result passes, whatever the input was.
    if (!full.isEmpty() && full.front() != u' ')
        fuzz::Fail("a full text that does not start with a blank");
    if (full.contains(u'\r') || full.contains(u'\n') || full.contains(u'\t'))
        fuzz::Fail("a line end or tab left in a full text");
    return 0;
}
