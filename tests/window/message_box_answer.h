#pragma once
// Answers the export's modal message box for a test.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>

// Watches for the export's modal message box, notes what it shows and presses OK once
// `ready` holds, or after a minute at the latest, so that a failing test ends.
class MessageBoxAnswer : public QObject {
public:
    explicit MessageBoxAnswer(std::function<bool()> ready = {}) : ready_(std::move(ready)), deadline_(60000)
    {
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || (ready_ && !ready_() && !deadline_.hasExpired())) {
                return;
            }
            text = box->text();
            title = box->windowTitle();
            buttons = box->buttons().size();
            ++shown;
            box->button(QMessageBox::Ok)->click();
        });
        poll_.start(5);
    }

    QString text;
    QString title;
    qsizetype buttons = 0;
    int shown = 0;

private:
    std::function<bool()> ready_;
    QDeadlineTimer deadline_;
    QTimer poll_;
};
