#include "LocaleWarning.h"

#include <QMessageBox>

QString LocaleWarning::text(const QString& country)
{
    return QStringLiteral("Anda menggunakan Regional Setting ") + country + QStringLiteral("... ") +
           QStringLiteral("\r\n") + QStringLiteral("Anda harus mengganti Regional Setting menjadi Indonesia");
}

void MessageBoxLocaleWarning::show(const QString& country)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vemtra"), text(country), QMessageBox::Ok);
    // Vemtra knows nothing of Lakri's clock, which may be kept above every window: over it all the same.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}
