// The code page at the widgets: what the program's own table makes of each byte is what
// the system's converter (ICU, in Debian's Qt) makes of it, and back.

#include <QStringDecoder>
#include <QtTest>

#include "gui_testmain.h"
#include "regional/regional.h"

class RegionalCodePageTest : public QObject {
    Q_OBJECT

private slots:
    void everyByteAsTheSystemReadsIt() {
        QStringDecoder decoder("windows-1251");
        if (!decoder.isValid())
            QSKIP("this Qt has no Windows-1251 converter to compare with");
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const QString system = decoder.decode(QByteArrayView(byte.data(), 1));
            QCOMPARE(regional::fromCp1251(byte), system);
            bool ok = false;
            QCOMPARE(regional::toCp1251(system, &ok), byte);
            QVERIFY(ok);
        }
    }

    void charactersWithoutAByteAreRefused() {
        // Text reaches the table one UTF-16 unit at a time: a character beyond U+FFFF (a
        // pair of surrogates) and half of such a pair alone must be refused as well.
        for (const QString& text : {QStringLiteral("Peña"), QStringLiteral("A\U0001F3ACB"),
                                    QString(QChar(0xD83C)), QString(QChar(0xDF2C))}) {
            bool ok = true;
            regional::toCp1251(text, &ok);
            QVERIFY2(!ok, qPrintable(text));
        }
    }
};

BRELVO_GUI_TEST_MAIN(RegionalCodePageTest)
#include "regional_codepage_test.moc"
