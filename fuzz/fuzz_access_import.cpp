// The Access import that mavrelon-cli import-mdb runs as the programs' child: any file
// read through libmdb into a new SQLite file, every table of it. The seeds are a small
// Jet 4 file of the five tables (written by mavrelon-mkmdb) and, when they are there, the
// public sample files, which scripts/fuzz.sh adds to the corpus without copying them
// into the repository.
#include "mdbimport/MdbImport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace mavrelon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString in = dir.filePath(u"in.mdb"_s);
    const QString out = dir.filePath(u"out.sqlite"_s);
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QFile::remove(out);
    mdbimport::ImportOptions options;
    options.tables = size % 2 ? mdbimport::TableSet::All : mdbimport::TableSet::Velmora;
    QString error;
    const mdbimport::ImportResult result = mdbimport::ImportAccessFile(in, out, options, &error);
    // Nothing is left under the output name unless the import is complete.
    if (result != mdbimport::ImportResult::Done && QFile::exists(out))
        std::abort();
    return 0;
}
