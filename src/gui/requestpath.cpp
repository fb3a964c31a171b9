#include "mainwindow.h"

#include "mainwindowform.h"

#include <QComboBox>

// Every request to the board leaves through here, on the selected port.
void MainWindow::sendRequest(const QString &request)
{
    constexpr int replyWaitMs = 50;
    serialThread.submit(form->comboBox->currentText(), replyWaitMs, request);
}
