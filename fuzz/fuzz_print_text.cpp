// The print-text reader and the whole print job on the recording device. The input is a
// font style for "N0" (up to a zero byte, when there is one) and then the print text.
#include "FuzzCommon.h"

#include "print/PrintJob.h"
#include "print/RecordingDevice.h"

#include <QString>

using namespace Qt::StringLiterals;
using namespace mavrelon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    fuzz::Initialise();
    const fuzz::Split input = fuzz::SplitAtZero(data, size);
    const QByteArray &textBytes = input.hasSecond ? input.second : input.first;
    fuzz::SetFontStyle(u"N0"_s, input.hasSecond ? QString::fromUtf8(input.first) : QString());

    print::RecordingDevice device(12240 - 720, 15840 - 720);
    print::PrintSetup setup;
    setup.SettingsRoot = fuzz::SettingsRoot();
    setup.Heading.TypedName = u"משה"_s;
    setup.Heading.FamilyType = u"M"_s;
    setup.Heading.ListNames = {u"משה"_s, u"מוזס"_s};
    setup.Heading.SelectedNames = {u"משה"_s};
    print::PrintJob job(device, setup);
    const QString text = QString::fromUtf8(textBytes);
    job.PrintDocument(u"DataBases\\Velmora\r\n0\r\n"_s + text, size % 2 == 0);
    if (!device.Ended())
        fuzz::Fail("the job did not end its document");

    qint32 pos = 1;
    qint32 last = 0;
    while (pos <= text.size()) {
        print::PrintJob::ReadLine(text, pos);
        if (pos <= last)
            fuzz::Fail("ReadLine did not move on");
        last = pos;
    }
    return 0;
}
