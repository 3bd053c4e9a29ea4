#include "MessageBox.h"

#include "Language.h"

#include "core/AppState.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace mavrelon::ui {
namespace {

// The title bar's buttons (close, and often minimise and maximise) and its margins.
constexpr int TitleBarButtonsRoom = 160;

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
    // The keyboard goes back where it was when the box closes, whichever window the
    // window manager activates then.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    MakeMessageBox(parent, text)->exec();
    if (focus && focus->isVisible()) {
        focus->window()->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
    }
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget *parent, const QString &text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, ProgramTitle(), text, QMessageBox::Ok, parent);
    box->setLayoutDirection(core::State().HebrewInterface ? Qt::RightToLeft : Qt::LeftToRight);
    // A box as narrow as a short message has its title cut by the window manager: the box
    // keeps room for the title and the title bar's buttons. QMessageBox sets its own size,
    // so the room goes into its layout.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        const int titleRoom = QFontMetrics(QApplication::font()).horizontalAdvance(ProgramTitle()) + TitleBarButtonsRoom;
        grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return box;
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
