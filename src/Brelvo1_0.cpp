// The program's entry: the application object, the three windows in their order, and the
// event loop. Nothing from the command line, the environment or a configuration is read.

#include "controls/application.h"
#include "core/catalog.h"
#include "forms/About.h"
#include "forms/Export.h"
#include "forms/brelvo.h"
#include "platform/files.h"

int main(int argc, char** argv) {
    controls::Application application(argc, argv);
    // The catalog and the export page live beside the executable: a portable program.
    const std::string folder = platform::executableFolder();

    // The catalog outlives the windows that show it.
    catalog::Catalog catalog;
    TfmCatalog fmCatalog(catalog, folder);
    // The secondary windows show the main window's icon.
    application.setWindowIcon(fmCatalog.windowIcon());
    TfmAbout fmAbout(&fmCatalog);
    TfmExport fmExport(fmCatalog.catalog.records, folder, &fmCatalog);
    fmCatalog.fmAbout = &fmAbout;
    fmCatalog.fmExport = &fmExport;

    fmCatalog.show();
    return application.exec();
}
