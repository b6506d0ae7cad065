#include <QApplication>
#include <QLabel>

#include "vlt_version.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlanta"));
    QApplication::setApplicationVersion(QStringLiteral(VLT_VERSION_TEXT));

    QLabel window(QStringLiteral("Vorlanta " VLT_VERSION_TEXT));
    window.setWindowTitle(QStringLiteral("Vorlanta " VLT_VERSION_TEXT));
    window.setAlignment(Qt::AlignCenter);
    window.setStyleSheet(QStringLiteral("background:#332A29; color:white; font-size:24px;"));
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}
