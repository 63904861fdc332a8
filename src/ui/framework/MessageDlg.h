#pragma once

#include "Messages.h"

#include <QString>

// Placement rules of MessageDlgIntEx (the platform's form positions).
enum MsgDlgPosition : int { poDesigned = 0, poScreenCenter = 4 };

// The program's own message box: buttons in a fixed order with Vietnamese captions.
int MessageDlgEx(MsgDlgBtn DefaultButton, const QString& Msg, MsgDlgType DlgType, MsgDlgButtons Buttons,
                 const QString& Title);
int MessageDlgIntEx(const QString& Title, const QString& Msg, MsgDlgType DlgType, MsgDlgButtons Buttons,
                    int HelpCtx, int X, int Y, MsgDlgBtn DefaultButton, int Position);

// Shows a styled box for real (the facade calls this when no responder answers).
int runMessageDlg(QWidget* parent, const MessageRequest& request);
