/*
 * Runs a modal information box on the stack and returns only once the user has closed it.
 */
#include "gui/messagebox.h"

#include <QCoreApplication>
#include <QMessageBox>

void showAboutBox(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QCoreApplication::translate("MainWindow", "About"),
                    text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::NoButton);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.exec();
}
