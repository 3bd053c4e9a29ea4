#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace mavrelon::ui {

// Every message of the program: a box with an OK button only and the program's title.
// Modal; returns when the user has pressed OK.
void ShowMessage(QWidget *parent, const QString &text);
// The box that ShowMessage shows, not yet shown.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget *parent, const QString &text);

// The message of a query that could not run because the database file could not be read
// (removed, replaced or damaged after start-up): never the message of an empty result.
QString DatabaseUnreadableText();

// Replaces the box, so that tests see the messages without a modal loop. Returns the
// handler that was set before (empty for the real box).
using MessageHandler = std::function<void(QWidget *parent, const QString &text)>;
MessageHandler SetMessageHandler(MessageHandler handler);

// Records the messages while it lives, instead of showing them.
class MessageRecorder final
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QStringList messages;
    // Runs at each message, while the caller waits as it would on the real box.
    std::function<void(const QString &text)> onMessage;

private:
    MessageHandler m_previous;
};

} // namespace mavrelon::ui
