#pragma once

#include "Messages.h"

#include <QString>

// Where styledMessageAt puts the box: at the point it is given, or centred on the screen.
enum MsgDlgPosition : int { poDesigned = 0, poScreenCenter = 4 };

// The program's own message box: buttons in a fixed order with Vietnamese captions.
int styledMessage(MsgDlgBtn defaultButton, const QString& text, MsgDlgType type, MsgDlgButtons buttons,
                  const QString& title);
// The same box at (x, y), or centred on the screen with poScreenCenter.
int styledMessageAt(const QString& title, const QString& text, MsgDlgType type, MsgDlgButtons buttons, int x,
                    int y, MsgDlgBtn defaultButton, int position);

// Shows a styled box for real (the facade calls this when no responder answers).
int runStyledMessage(QWidget* parent, const MessageRequest& request);
