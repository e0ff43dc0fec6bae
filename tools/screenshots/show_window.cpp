// Shows one of the program's secondary windows over a stand-in for the main window, the
// way the program shows them, so that tools/screenshots.sh can photograph it. A developer
// tool, not part of the program: the script builds it against a build folder.
//
//   show_window export|about

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "About.h"
#include "Export.h"
#include "catalog.h"

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "export") != 0 && std::strcmp(argv[1], "about") != 0)) {
        std::fprintf(stderr, "usage: show_window export|about\n");
        return 2;
    }
    QApplication app(argc, argv);

    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Каталог дисков"));
    mainWindow.setGeometry(60, 60, 582, 319);
    mainWindow.show();

    catalog::RecordStore records;
    TfmExport fmExport(records, QDir::tempPath().toStdString(), &mainWindow);
    TfmAbout fmAbout(&mainWindow);
    QDialog* window = std::strcmp(argv[1], "export") == 0 ? static_cast<QDialog*>(&fmExport)
                                                          : static_cast<QDialog*>(&fmAbout);
    // Shown modally, as the program does, once the main window is up.
    QTimer::singleShot(300, window, [window] {
        window->exec();
        QApplication::quit();
    });
    return app.exec();
}
