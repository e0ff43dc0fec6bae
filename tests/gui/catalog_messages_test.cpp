// The main window's words for what the catalog decides, text for text: each value the core
// returns (a refusal of the rewrite and where, a record that does not fit, a save not
// confirmed, a stale backup) against the exact message the user reads.

#include <QtTest>

#include "forms/catalogmessages.h"
#include "gui_testmain.h"

using catalog::Refusal;
using Unkept = catalog::RecordStore::Unkept;

Q_DECLARE_METATYPE(catalog::Refusal)

class CatalogMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void refusals_data() {
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("text");
        const QString keep = QStringLiteral(" Чтобы не потерять это, изменения в файл не "
                                            "записываются. Закройте программу и проверьте файл.");
        QTest::newRow("unread") << Refusal{Refusal::Kind::Unread}
                                << QStringLiteral(
                                       "Файл базы \"base.txt\" не удалось прочитать. Чтобы не "
                                       "потерять записи в нём, изменения в файл не записываются. "
                                       "Закройте программу и проверьте файл.");
        QTest::newRow("incomplete")
            << Refusal{Refusal::Kind::Incomplete}
            << QStringLiteral("Файл базы \"base.txt\" прочитан не полностью. Чтобы не потерять "
                              "непрочитанные записи, изменения в файл не записываются. Закройте "
                              "программу и проверьте файл.");
        QTest::newRow("changed by another program")
            << Refusal{Refusal::Kind::Changed}
            << QStringLiteral("Файл базы \"base.txt\" изменила другая программа (или другая копия "
                              "этой) после того, как эта его прочитала. Чтобы не стереть те "
                              "изменения, запись в файл не сделана. Закройте программу и откройте "
                              "её снова.");
        QTest::newRow("text after the end mark")
            << Refusal{Refusal::Kind::Unkept, {Unkept::Kind::TextAfterEnd, 2}}
            << QStringLiteral("В файле базы \"base.txt\" строка 2 начинается со знака конца файла "
                              "(байт 26), а после него есть ещё текст, которого программа не "
                              "показывает.") +
                   keep;
        QTest::newRow("a long line")
            << Refusal{Refusal::Kind::Unkept, {Unkept::Kind::LongLine, 12}}
            << QStringLiteral("В файле базы \"base.txt\" строка 12 длиннее 165 символов, и её конец "
                              "программа не показывает.") +
                   keep;
        QTest::newRow("a line break inside a line")
            << Refusal{Refusal::Kind::Unkept, {Unkept::Kind::LineBreakInside, 1}}
            << QStringLiteral("В файле базы \"base.txt\" строки кончаются знаками CR LF (или LF), а "
                              "в строке 1 есть ещё одиночный знак CR или LF: такой строки "
                              "программа не записывает, и её поля могут быть показаны не на своих "
                              "местах.") +
                   keep;
        QTest::newRow("a character Windows-1251 lacks")
            << Refusal{Refusal::Kind::Unkept,
                       {Unkept::Kind::ForeignCharacter, 3, 2, catalog::colRol}}
            << QStringLiteral("Файл базы \"base.txt\" сохранён в кодировке UTF-8, и в записи 2 "
                              "(строка 3) в поле «В главной роли» есть символы, которых нет в "
                              "кодировке Windows-1251: программа показывает их знаком «?».") +
                   keep;
        QTest::newRow("an encoding not read")
            << Refusal{Refusal::Kind::UnreadableEncoding, {}, 7}
            << QStringLiteral("Файл базы \"base.txt\" сохранён в кодировке, которую программа не "
                              "читает (ни в Windows-1251, ни в UTF-8): начиная со строки 7, его "
                              "текст прочитать не удаётся, и записи с этой строки программа не "
                              "показывает. Чтобы не потерять их, изменения в файл не "
                              "записываются. Закройте программу и сохраните файл в кодировке "
                              "Windows-1251.");
    }
    void refusals() {
        QFETCH(Refusal, refusal);
        QFETCH(QString, text);
        QCOMPARE(catalogmessages::refusal(refusal), text);
    }

    void recordThatDoesNotFit() {
        // The user is told which record and which fields, by the names of the fields they
        // typed them in.
        using catalog::FieldFault;
        QCOMPARE(catalogmessages::recordNotWritable(2, {{catalog::colNum, FieldFault::TooWide},
                                                        {catalog::colName, FieldFault::TooWide},
                                                        {catalog::colText, FieldFault::LineBreak},
                                                        {catalog::colDatOut, FieldFault::TooWide}}),
                 QStringLiteral("Запись 2 не помещается в строку файла базы: «Номер» (длиннее 4 "
                                "символов), «Название фильма» (длиннее 35 символов), «Примечание» "
                                "(перевод строки), «Дата» (длиннее 8 символов)."));
    }

    void saveNotConfirmedAndStaleBackup() {
        QCOMPARE(catalogmessages::notDurable(5),
                 QStringLiteral("Изменения записаны в файл базы \"base.txt\", но система не "
                                "подтвердила, что они сохранятся при внезапном отключении "
                                "питания (File access denied)."));
        QCOMPARE(catalogmessages::staleBackup(112),
                 QStringLiteral("Не удалось обновить резервную копию \"base.bak\" (I/O error "
                                "112): в ней осталась более старая база, чем та, с которой была "
                                "запущена программа."));
    }
};

BRELVO_GUI_TEST_MAIN(CatalogMessagesTest)
#include "catalog_messages_test.moc"
