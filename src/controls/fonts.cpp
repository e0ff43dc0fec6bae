#include "controls/fonts.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace controls {

namespace {

// Registers the faces compiled into the program, once. A face of the same family
// installed on the system stays in the database, but an application font registered
// with the same family and foundry takes its place there, so the compiled-in file is
// the one drawn.
void loadBundledFaces() {
    static const bool loaded = [] {
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/LiberationSans-Regular.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/LiberationSerif-Bold.ttf"));
        return true;
    }();
    (void)loaded;
}

bool systemHas(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

// The system's face when it has it, else the compiled-in one. The compiled-in faces are
// fully hinted: every glyph then advances by whole pixels, as a bitmap face does, and
// each text takes the width the windows were drawn for (unhinted, the export dialog's
// first line would be a pixel wider than its box).
QFont face(const QString& systemFamily, const QString& bundledFamily, QFont::StyleHint hint) {
    QFont font;
    if (systemHas(systemFamily)) {
        font.setFamily(systemFamily);
    } else {
        loadBundledFaces();
        font.setFamily(bundledFamily);
        font.setHintingPreference(QFont::PreferFullHinting);
    }
    // Should even the compiled-in face be missing, a face of the same kind.
    font.setStyleHint(hint);
    return font;
}

} // namespace

QFont formFont() {
    QFont font =
        face(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont titleFont(int pixelSize) {
    QFont font =
        face(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), QFont::Serif);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

} // namespace controls
