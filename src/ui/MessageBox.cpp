#include "MessageBox.h"

#include "Language.h"

#include "core/AppState.h"

#include <QMessageBox>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace mavrelon::ui {
namespace {

MessageHandler &Handler()
{
    static MessageHandler handler;
    return handler;
}

} // namespace

void ShowMessage(QWidget *parent, const QString &text)
{
    if (Handler()) {
        Handler()(parent, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, ProgramTitle(), text, QMessageBox::Ok, parent);
    box.setLayoutDirection(core::State().HebrewInterface ? Qt::RightToLeft : Qt::LeftToRight);
    box.exec();
}

QString DatabaseUnreadableText()
{
    return Text(u"לא ניתן לקרוא את קובץ הנתונים Velmora.mdb."_s, u"The database file Velmora.mdb could not be read."_s);
}

MessageHandler SetMessageHandler(MessageHandler handler)
{
    return std::exchange(Handler(), std::move(handler));
}

MessageRecorder::MessageRecorder()
{
    m_previous = SetMessageHandler([this](QWidget *, const QString &text) {
        messages.append(text);
        if (onMessage)
            onMessage(text);
    });
}

MessageRecorder::~MessageRecorder()
{
    SetMessageHandler(std::move(m_previous));
}

} // namespace mavrelon::ui
