#pragma once

#include <QString>

class QWidget;

// The small "Đang thực hiện..." window with a busy cursor, up for as long as the object lives. Only one
// shows at a time: a wait window made while another is up keeps the first one's text and leaves it to
// the first to take down.
class WaitWindow {
public:
    explicit WaitWindow(const QString& text = QString());
    ~WaitWindow();
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;

    // Takes the window down while a message box waits for the user, and puts it back afterwards.
    void pause();
    void resume();

    // The wait window on the screen, or null.
    static QWidget* current();

private:
    QString m_text;
    bool m_opened = false; // this object put the window up and takes it down
};
