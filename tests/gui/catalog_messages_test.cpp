// The main window's words for what the catalog decides, text for text: each value the core
// returns (a refusal of the rewrite and where, a record that does not fit, a save not
// confirmed, a stale backup, what an import from a table did) against the exact message
// the user reads.

#include <QtTest>

#include "forms/catalogmessages.h"
#include "gui_testmain.h"

using catalog::Refusal;
using Unkept = catalog::RecordStore::Unkept;

// QTest::addColumn and QFETCH pass these types through Qt's meta-type system, which has to know a
// type before a test table can hold it. The declarations stand at global scope, ahead of the first
// addColumn that names them. QString and QStringList need no such line because Qt registers them
// itself.
Q_DECLARE_METATYPE(catalog::Refusal)
Q_DECLARE_METATYPE(tableimport::Result)
Q_DECLARE_METATYPE(catalog::EditOutcome)
Q_DECLARE_METATYPE(catalogmessages::ImportReport)

namespace {

using EditKind = catalog::EditOutcome::Kind;

// Sets nothing but the kind, so the other members keep their defaults and a test row fills in just
// the ones it is about. The expected texts rely on those defaults meaning "nothing to report": a
// plain Done outcome has to give an empty list in editOutcomes.
catalog::EditOutcome outcomeOf(EditKind kind) {
    catalog::EditOutcome outcome;
    outcome.kind = kind;
    return outcome;
}

// A message as the user sees it: "!" before an error box's text.
QStringList shown(const std::vector<catalogmessages::Message>& messages) {
    QStringList texts;
    // Order is kept and the error flag becomes part of the string, so one list comparison checks
    // the number of messages, their order, their text and the kind of box. A message that is not
    // an error gets no prefix.
    for (const catalogmessages::Message& m : messages)
        texts << (m.error ? QStringLiteral("!") : QString()) + m.text;
    return texts;
}

// The count of added rows is independent of the list: it stays 1 unless given, however many rows
// are left out. The member rows is not set here, so the importCounts rows whose text says "из N"
// set it themselves.
tableimport::Result addedWithout(std::vector<tableimport::NotAdded> notAdded, int added = 1) {
    tableimport::Result result;
    result.added = added;
    result.notAdded = std::move(notAdded);
    return result;
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data: the _data slot fills a
// table, then the other slot runs once for every row of it. Slots without such a partner run once.
// Because a class with Q_OBJECT is defined in a .cpp file, its moc output has to be included at
// the end of that file.
class CatalogMessagesTest : public QObject {
    Q_OBJECT

private slots:
    // The column names given here must match the variable names in the QFETCH calls of refusals(),
    // and so must the types; a mismatch shows up when the test runs, not when it compiles.
    void refusals_data() {
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("text");
        // The shared ending of the four Unkept texts below. It starts with a space because it is
        // joined straight after a full stop. The other kinds of refusal word their own ending,
        // since what would be lost, or what the user should do next, differs.
        const QString keep = QStringLiteral(" Чтобы не потерять это, изменения в файл не "
                                            "записываются. Закройте программу и проверьте файл.");
        QTest::newRow("unread") << Refusal{Refusal::Kind::Unread, {}}
                                << QStringLiteral(
                                       "Файл базы \"base.txt\" не удалось прочитать. Чтобы не "
                                       "потерять записи в нём, изменения в файл не записываются. "
                                       "Закройте программу и проверьте файл.");
        QTest::newRow("incomplete")
            << Refusal{Refusal::Kind::Incomplete, {}}
            << QStringLiteral("Файл базы \"base.txt\" прочитан не полностью. Чтобы не потерять "
                              "непрочитанные записи, изменения в файл не записываются. Закройте "
                              "программу и проверьте файл.");
        // This text ends differently from its neighbours: the file itself is sound, so the user is
        // told to close the program and open it again rather than to check the file.
        QTest::newRow("changed by another program")
            << Refusal{Refusal::Kind::Changed, {}}
            << QStringLiteral("Файл базы \"base.txt\" изменила другая программа (или другая копия "
                              "этой) после того, как эта его прочитала. Чтобы не стереть те "
                              "изменения, запись в файл не сделана. Закройте программу и откройте "
                              "её снова.");
        // The second value inside the inner braces is the line number in the file, which the
        // message repeats: 2 here, 12 and 1 in the next two rows.
        QTest::newRow("text after the end mark")
            << Refusal{Refusal::Kind::Unkept, {Unkept::Kind::TextAfterEnd, 2}}
            << QStringLiteral("В файле базы \"base.txt\" строка 2 начинается со знака конца файла "
                              "(байт 26), а после него есть ещё текст, которого программа не "
                              "показывает.") +
                   keep;
        QTest::newRow("a long line")
            << Refusal{Refusal::Kind::Unkept, {Unkept::Kind::LongLine, 12}}
            << QStringLiteral(
                   "В файле базы \"base.txt\" строка 12 длиннее 165 символов, и её конец "
                   "программа не показывает.") +
                   keep;
        QTest::newRow("a line break inside a line")
            << Refusal{Refusal::Kind::Unkept, {Unkept::Kind::LineBreakInside, 1}}
            << QStringLiteral(
                   "В файле базы \"base.txt\" строки кончаются знаками CR LF (или LF), а "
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
        // The line number is the third member of Refusal itself, not part of the Unkept value,
        // which stays empty for this kind. The 7 must come out as the line from which the text
        // cannot be read.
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
        // Faults are listed in the order given, joined by commas. A TooWide fault brings the width
        // of its own field, so the three of them give 4, 35 and 8, while LineBreak has no number
        // to show.
        QCOMPARE(catalogmessages::recordNotWritable(2, {{catalog::colNum, FieldFault::TooWide},
                                                        {catalog::colName, FieldFault::TooWide},
                                                        {catalog::colText, FieldFault::LineBreak},
                                                        {catalog::colDatOut, FieldFault::TooWide}}),
                 QStringLiteral("Запись 2 не помещается в строку файла базы: «Номер» (длиннее 4 "
                                "символов), «Название фильма» (длиннее 35 символов), «Примечание» "
                                "(перевод строки), «Дата» (длиннее 8 символов)."));
    }

    // The texts here are those of importSummary, which tells what an import has done; the wording
    // before anything is added is checked separately in importCounts.
    void importSummaries_data() {
        using tableimport::NotAdded;
        using tableimport::Result;
        using tableimport::RowFault;
        using tableimport::TableRefusal;
        QTest::addColumn<Result>("result");
        QTest::addColumn<QString>("text");

        Result empty;
        empty.refusal = TableRefusal::Empty;
        QTest::newRow("an empty table")
            << empty
            << QStringLiteral("Таблица пуста: в ней нет даже строки с названиями столбцов.");
        // The names found in the table are listed in their own order and quoted, so the user can
        // see which column was meant to hold the film names.
        Result noNames;
        noNames.refusal = TableRefusal::NoFilmNames;
        noNames.columnNames = {"Year", "Жанр"};
        QTest::newRow("no film names")
            << noNames
            << QStringLiteral("В таблице нет столбца с названием фильма (\"Название фильма\" или "
                              "\"Title\"), и из неё ничего не добавлено. Столбцы в таблице: "
                              "«Year», «Жанр».");
        // The same object can be changed and used again because streaming into a row stores a
        // copy: the row above keeps its two column names. With no names left, the list is replaced
        // by words instead of ending in nothing after the colon.
        noNames.columnNames.clear();
        QTest::newRow("no film names, no names at all")
            << noNames
            << QStringLiteral("В таблице нет столбца с названием фильма (\"Название фильма\" или "
                              "\"Title\"), и из неё ничего не добавлено. Столбцы в таблице: нет "
                              "названий.");

        // With nothing left out, the summary is a single line: there is no "Не добавлено: 0".
        QTest::newRow("every row added")
            << addedWithout({}, 3) << QStringLiteral("Добавлено фильмов: 3.");
        // Each entry is the line in the table, the fault, the field and the value as read. NoName
        // and OpenQuote concern no field, so theirs is 0 and does not reach the text. The value is
        // quoted for a disk count and for a date. TooLong takes its limit from the field: 35 for
        // the name, 50 for the note, 35 for the leading role; the film name alone is called
        // «название» there.
        QTest::newRow("each reason a row is left out")
            << addedWithout({{2, RowFault::NoName, 0, ""},
                             {3, RowFault::TooLong, catalog::colName, ""},
                             {4, RowFault::ForeignCharacter, catalog::colName, ""},
                             {5, RowFault::NotADiskCount, catalog::colKol, "abc"},
                             {9, RowFault::DateNotRead, catalog::colDatOut, "31.02"},
                             {10, RowFault::LineBreak, catalog::colName, ""},
                             {12, RowFault::TooLong, catalog::colText, ""},
                             {13, RowFault::TooLong, catalog::colRol, ""},
                             {15, RowFault::OpenQuote, 0, ""}})
            << QStringLiteral("Добавлено фильмов: 1.\nНе добавлено: 9."
                              "\nстрока 2: нет названия фильма"
                              "\nстрока 3: название длиннее 35 знаков"
                              "\nстрока 4: в поле «Название фильма» есть символы, которых нет в "
                              "кодировке Windows-1251"
                              "\nстрока 5: количество дисков «abc» — не число от 1 до 999"
                              "\nстрока 9: дата «31.02» не читается как дата"
                              "\nстрока 10: в поле «Название фильма» есть перевод строки"
                              "\nстрока 12: «Примечание» длиннее 50 знаков"
                              "\nстрока 13: «В главной роли» длиннее 35 знаков"
                              "\nстрока 15: кавычка не закрыта до конца файла");

        std::vector<NotAdded> twelve;
        QString named;
        for (int line = 2; line < 14; ++line) {
            twelve.push_back({line, RowFault::NotADiskCount, catalog::colKol, "0"});
            // The bound 12 is the first line number past the ten named ones (2 + 10), not the
            // number of faults. If the limit on named rows changes, this bound and the 2 in the
            // closing words change together.
            if (line < 12)
                named += QStringLiteral("\nстрока %1: количество дисков «0» — не число от 1 до "
                                        "999")
                             .arg(line);
        }
        // The total still says 12, because the limit applies to the rows named and not to the rows
        // counted. The columns that were not read come last, after the count of unnamed rows.
        Result many = addedWithout(twelve);
        many.unknownColumns = {"Genre"};
        QTest::newRow("ten rows named, the columns left out")
            << many
            << QStringLiteral("Добавлено фильмов: 1.\nНе добавлено: 12.") + named +
                   QStringLiteral("\n(и ещё строк: 2)\nНе прочитаны столбцы: «Genre».");

        QTest::newRow("a control character")
            << addedWithout({{3, RowFault::ControlCharacter, catalog::colRol, ""}})
            << QStringLiteral("Добавлено фильмов: 1.\nНе добавлено: 1.\nстрока 3: в поле «В "
                              "главной роли» есть управляющие символы или байты без знака");
        Result fitted = addedWithout({}, 2);
        fitted.fitted = {{2, tableimport::FitKind::Shortened, catalog::colName},
                         {2, tableimport::FitKind::Replaced, catalog::colRol}};
        QTest::newRow("rows fitted")
            << fitted << QStringLiteral("Добавлено фильмов: 2. Из них подогнано: 1.");

        // A line number in stoppedAtLine adds the closing sentence about the limit. No rows are
        // listed as left out here, so the sentence follows the count of films directly.
        Result stopped = addedWithout({});
        stopped.stoppedAtLine = 4;
        QTest::newRow("stopped at 9,999 records")
            << stopped
            << QStringLiteral("Добавлено фильмов: 1.\nИмпорт остановлен на строке 4: в каталоге "
                              "может быть не более 9999 записей.");
    }
    void importSummaries() {
        QFETCH(tableimport::Result, result);
        QFETCH(QString, text);
        // importSummary needs nothing but the result, so the table can be built by hand without
        // reading a real file.
        QCOMPARE(catalogmessages::importSummary(result), text);
    }

    // The import window's line: every kind of fit and fault counted by rows, in the order
    // the core names them; or why nothing can be added.
    void importCounts_data() {
        using tableimport::FitKind;
        using tableimport::Result;
        using tableimport::RowFault;
        using tableimport::TableRefusal;
        QTest::addColumn<Result>("result");
        QTest::addColumn<QString>("text");
        // The same refusals as in importSummaries get other words here, because the user is still
        // choosing: this text says there is nothing to add, and the next one says which field to
        // pick above the column.
        Result empty;
        empty.refusal = TableRefusal::Empty;
        QTest::newRow("an empty table")
            << empty << QStringLiteral("Таблица пуста: добавить нечего.");
        Result noNames;
        noNames.refusal = TableRefusal::NoFilmNames;
        QTest::newRow("no column of film names")
            << noNames
            << QStringLiteral("Ни один столбец не выбран как «Название фильма»: выберите это поле "
                              "над столбцом с названиями фильмов, без него добавить нечего.");
        // rows is the total read and added the part that will go in, so both must be set for "1500
        // из 1500". With no fits and no faults the line stops there.
        Result whole = addedWithout({}, 1500);
        whole.rows = 1500;
        QTest::newRow("every row as it stands")
            << whole << QStringLiteral("Будет добавлено фильмов: 1500 из 1500.");

        // Row 2 shortened in two fields and its characters replaced; row 3 every other fit.
        Result fitted = addedWithout({}, 2);
        fitted.rows = 2;
        fitted.fitted = {{2, FitKind::Shortened, catalog::colName},
                         {2, FitKind::Shortened, catalog::colText},
                         {2, FitKind::Replaced, catalog::colName},
                         {3, FitKind::LineBreaks, catalog::colText},
                         {3, FitKind::ControlCharacters, catalog::colName},
                         {3, FitKind::CountMadeOne, catalog::colKol},
                         {3, FitKind::DateEmptied, catalog::colDatOut},
                         {3, FitKind::DateMadeToday, catalog::colDate}};
        // A date that cannot be read has two outcomes with separate words: DateEmptied leaves the
        // field empty, DateMadeToday puts in today's date. Merging them would hide from the user
        // that a date was made up.
        QTest::newRow("each fit, counted by rows")
            << fitted
            << QStringLiteral("Будет добавлено фильмов: 2 из 2.\nИз них будет подогнано: 2 "
                              "(укорочено: 1; заменены символы: 1; переводы строк заменены "
                              "пробелами: 1; убраны управляющие символы: 1; количество дисков "
                              "заменено на 1: 1; дата не читается и оставлена пустой: 1; дата не "
                              "читается, поставлена сегодняшняя: 1).");

        Result leftOut = addedWithout({{2, RowFault::OpenQuote, 0, {}},
                                       {3, RowFault::ForeignCharacter, catalog::colName, {}},
                                       {4, RowFault::NoName, 0, {}},
                                       {5, RowFault::NoName, 0, {}},
                                       {6, RowFault::NotADiskCount, catalog::colKol, "0"},
                                       {7, RowFault::DateNotRead, catalog::colDate, "x"},
                                       {8, RowFault::TooLong, catalog::colRol, {}},
                                       {9, RowFault::LineBreak, catalog::colText, {}},
                                       {10, RowFault::ControlCharacter, catalog::colOut, {}}},
                                      0);
        // The numbers have to agree with each other: 9 rows with faults and 3 past the full
        // catalog make the 12 that will not be added, and with none added that is also the 12 rows
        // in all.
        leftOut.rows = 12;
        leftOut.stoppedAtLine = 11;
        // Rows past the limit have no entries in notAdded, so their number is carried here and
        // comes last in the brackets. The line where the import stops, 11, is not mentioned in
        // this text, unlike in importSummary.
        leftOut.rowsPastFull = 3;
        QTest::newRow("each fault, and rows past a full catalog")
            << leftOut
            << QStringLiteral("Будет добавлено фильмов: 0 из 12.\nНе будет добавлено: 12 "
                              "(кавычка не закрыта до конца файла: 1; символы не из "
                              "Windows-1251: 1; нет названия фильма: 2; количество дисков не "
                              "число от 1 до 999: 1; дата не читается: 1; значение длиннее "
                              "своего поля: 1; перевод строки в значении: 1; управляющие "
                              "символы: 1; в каталоге может быть не более 9999 записей: 3).");
    }
    void importCounts() {
        QFETCH(tableimport::Result, result);
        QFETCH(QString, text);
        QCOMPARE(catalogmessages::importCounts(result), text);
    }

    void encodingDisagrees() {
        // The first argument is the encoding that was settled on; the message works out the other
        // one by itself. Both directions are checked because the two names trade places in the
        // sentence. The number is the line that reads as the other encoding.
        QCOMPARE(catalogmessages::encodingDisagrees(tableimport::Encoding::Utf8, 57),
                 QStringLiteral("Кодировка определена как UTF-8, но строка 57 читается как "
                                "Windows-1251: проверьте текст в таблице ниже и, если он искажён, "
                                "выберите кодировку."));
        QCOMPARE(catalogmessages::encodingDisagrees(tableimport::Encoding::Windows1251, 2),
                 QStringLiteral("Кодировка определена как Windows-1251, но строка 2 читается как "
                                "UTF-8: проверьте текст в таблице ниже и, если он искажён, "
                                "выберите кодировку."));
    }

    // After "Добавить": the edit's word with what it meant for the import, then the
    // summary, which names the report table.
    void importOutcomes_data() {
        // A row holds the outcome of the edit and the report written about it. The result of
        // reading the table is the same for all rows and is built in importOutcomes().
        QTest::addColumn<catalog::EditOutcome>("outcome");
        QTest::addColumn<catalogmessages::ImportReport>("report");
        QTest::addColumn<QStringList>("messages");
        const QString summary = QStringLiteral(
            "Добавлено фильмов: 2.\nНе добавлено: 1.\nстрока 3: нет названия фильма");
        const QString besideTable = QStringLiteral(
            "\nЧто сделано с этими строками, записано в таблицу «films - отчёт импорта.csv» рядом "
            "с импортированной таблицей.");
        // Path, file name and a flag for the folder. The message shows the name and describes the
        // place in words, so the path does not appear in any expected text.
        catalogmessages::ImportReport beside{QStringLiteral("/tables/films - отчёт импорта.csv"),
                                             QStringLiteral("films - отчёт импорта.csv"), true};
        catalogmessages::ImportReport inProgram = beside;
        inProgram.besideTable = false;
        // A report that could not be written has no path, but it keeps its name, which the message
        // needs to say what is missing. The error code 112 appears there as "I/O error 112".
        catalogmessages::ImportReport failed{{}, QStringLiteral("films - отчёт импорта.csv")};
        failed.errorCode = 112;

        // The sentence about the report is part of the summary's own message, after a line break,
        // so the user gets one box and not two.
        QTest::newRow("done, the report beside the table")
            << outcomeOf(EditKind::Done) << beside << QStringList{summary + besideTable};
        QTest::newRow("done, the report in the program's folder")
            << outcomeOf(EditKind::Done) << inProgram
            << QStringList{summary + QStringLiteral("\nЧто сделано с этими строками, записано в "
                                                    "таблицу «films - отчёт импорта.csv» в папке "
                                                    "программы.")};
        QTest::newRow("done, no report written")
            << outcomeOf(EditKind::Done) << failed
            << QStringList{summary + QStringLiteral("\nТаблицу отчёта «films - отчёт "
                                                    "импорта.csv» записать не удалось (I/O error "
                                                    "112).")};
        // The warning that the save is not confirmed comes first and as an error; the summary
        // follows as a message of its own. The films are in the file's text either way, so the
        // summary does not change.
        catalog::EditOutcome late = outcomeOf(EditKind::Done);
        late.notDurable = 112;
        QTest::newRow("done, not confirmed")
            << late << beside
            << QStringList{QStringLiteral("!") + catalogmessages::notDurable(112),
                           summary + besideTable};

        // Added when the import is in the list but not in the file. It tells the user both ways
        // on: leave the films to be written at the next save or at closing, or take them out with
        // undo.
        const QString kept = QStringLiteral(
            " Фильмы из таблицы есть в списке: программа запишет их со следующим изменением "
            "каталога или при закрытии, а «Правка» → «Отменить импорт» уберёт их.");
        // The system's error goes into the brackets of an error box. The summary still follows,
        // because NotSaved leaves the films in the list and what happened to the rows remains
        // true.
        catalog::EditOutcome full = outcomeOf(EditKind::NotSaved);
        full.systemError = "I/O error 112";
        QTest::newRow("not saved: a full disk")
            << full << beside
            << QStringList{QStringLiteral("!Импорт не записан в файл базы \"base.txt\" (I/O "
                                          "error 112).") +
                               kept,
                           summary + besideTable};
        // A refusal in place of a system error: the box is not an error, hence no "!", and the
        // refusal's whole text is set between the opening sentence and the advice. Calling
        // refusal() for the expected text is enough, since refusals() checks its wording
        // literally.
        catalog::EditOutcome overtaken = outcomeOf(EditKind::NotSaved);
        overtaken.refusal = {Refusal::Kind::Changed};
        QTest::newRow("not saved: another program wrote the file meanwhile")
            << overtaken << beside
            << QStringList{QStringLiteral("Импорт не записан в файл базы \"base.txt\". ") +
                               catalogmessages::refusal({Refusal::Kind::Changed}) + kept,
                           summary + besideTable};

        // Refused means nothing entered the catalog, so there is one message and no summary, even
        // though importOutcomes() passes a result that says 2 were added. An empty report fits
        // this: there was nothing to report on.
        catalog::EditOutcome refused = outcomeOf(EditKind::Refused);
        refused.refusal = {Refusal::Kind::Changed};
        QTest::newRow("refused: changed by another program")
            << refused << catalogmessages::ImportReport{}
            << QStringList{QStringLiteral("Из таблицы ничего не добавлено. ") +
                           catalogmessages::refusal({Refusal::Kind::Changed})};
        // With a system error instead of a refusal the box becomes an error and the reason moves
        // into brackets, the same split as in the NotSaved rows above.
        catalog::EditOutcome unread = outcomeOf(EditKind::Refused);
        unread.systemError = "I/O error 32";
        QTest::newRow("refused: the file could not be read")
            << unread << catalogmessages::ImportReport{}
            << QStringList{QStringLiteral("!Из таблицы ничего не добавлено (I/O error 32).")};
    }
    void importOutcomes() {
        QFETCH(catalog::EditOutcome, outcome);
        QFETCH(catalogmessages::ImportReport, report);
        QFETCH(QStringList, messages);
        // Two added and one left out, the numbers that the shared summary text above spells out.
        const tableimport::Result read =
            addedWithout({{3, tableimport::RowFault::NoName, 0, {}}}, 2);
        QCOMPARE(shown(catalogmessages::ofImport(outcome, read, report)), messages);
    }

    void reportSaysWhatWasDoneToARow() {
        using tableimport::FitKind;
        using tableimport::RowReport;
        // RowReport takes the address of this object and does not own it, so it has to be a named
        // variable that outlives the report, not a temporary.
        const tableimport::NotAdded noName{3, tableimport::RowFault::NoName, 0, ""};
        RowReport out{3, &noName, false, {}};
        QCOMPARE(catalogmessages::reportWhatDone(out),
                 QStringLiteral("не добавлена: нет названия фильма"));
        // A row past the limit has no fault of its own: the pointer is null and the flag that
        // follows it is what gives the reason.
        RowReport full{9, nullptr, true, {}};
        QCOMPARE(catalogmessages::reportWhatDone(full),
                 QStringLiteral("не добавлена: в каталоге может быть не более 9999 записей"));
        // The fits are given out of order to show that the text sorts them by kind. Shortened
        // comes third and fourth here but first in the text, with its two fields, name and
        // borrower, under one heading; the replaced characters follow, then the disk count and the
        // date. Those last two name no field, because their words already say which value was
        // changed.
        RowReport fitted{4,
                         nullptr,
                         false,
                         {{4, FitKind::Replaced, catalog::colOut},
                          {4, FitKind::CountMadeOne, catalog::colKol},
                          {4, FitKind::Shortened, catalog::colName},
                          {4, FitKind::Shortened, catalog::colOut},
                          {4, FitKind::DateEmptied, catalog::colDatOut}}};
        QCOMPARE(catalogmessages::reportWhatDone(fitted),
                 QStringLiteral("укорочено: Название фильма, Отдал (кому); заменены символы: "
                                "Отдал (кому); количество дисков заменено на 1; дата не читается "
                                "и оставлена пустой"));
    }

    void tableRefusals() {
        // The two protected files get different reasons: writing over base.txt would replace the
        // catalog, writing over base.bak would lose the copy from the program's start. Both end by
        // asking for another name.
        QCOMPARE(catalogmessages::tableRefused(tableformat::Refusal::CatalogFile),
                 QStringLiteral("Таблицу нельзя записать в файл базы \"base.txt\": она заменила "
                                "бы каталог. Выберите другое имя файла."));
        QCOMPARE(catalogmessages::tableRefused(tableformat::Refusal::BackupFile),
                 QStringLiteral("Таблицу нельзя записать в файл \"base.bak\": в нём каталог, "
                                "каким он был при запуске программы, и эта копия пропала бы. "
                                "Выберите другое имя файла."));
    }

    // After an edit: what stopped it or its save, in the window it shows in, and the word
    // on base.bak after the save.
    void editOutcomes_data() {
        // The expected lists use the "!" prefix of shown(), so a row fails if a message moves from
        // an error box to a plain one, even with the same text.
        QTest::addColumn<catalog::EditOutcome>("outcome");
        QTest::addColumn<QStringList>("messages");
        // These two texts are taken from the functions under test because other slots compare them
        // literally. Here they serve to check which message is chosen and where it stands.
        const QString stale = catalogmessages::staleBackup(32);
        const QString changed = catalogmessages::refusal({Refusal::Kind::Changed});

        QTest::newRow("done") << outcomeOf(EditKind::Done) << QStringList{};
        // Two independent troubles after one successful save give two messages: first that the
        // save is not confirmed, as an error, then the word on base.bak, which is not one.
        catalog::EditOutcome late = outcomeOf(EditKind::Done);
        late.notDurable = 112;
        late.staleBackup = catalog::StaleBackup{32};
        QTest::newRow("done, not durable, base.bak stale")
            << late << QStringList{QStringLiteral("!") + catalogmessages::notDurable(112), stale};

        // The system's error stands alone here, without a sentence around it; after an import the
        // same kind of outcome is wrapped in words about the import.
        catalog::EditOutcome held = outcomeOf(EditKind::NotSaved);
        held.systemError = "I/O error 32";
        QTest::newRow("not saved: the system's error")
            << held << QStringList{QStringLiteral("!I/O error 32")};
        catalog::EditOutcome overtaken = outcomeOf(EditKind::NotSaved);
        overtaken.refusal = {Refusal::Kind::Changed};
        QTest::newRow("not saved: another program wrote the file meanwhile")
            << overtaken << QStringList{changed};
        // A save can fail on a record other than the one being edited, so the message names record
        // 7 and its fields through recordNotWritable and is shown as an error.
        catalog::EditOutcome unfit = outcomeOf(EditKind::NotSaved);
        unfit.row = 7;
        unfit.problems = {{catalog::colName, catalog::FieldFault::TooWide}};
        QTest::newRow("not saved: a record that does not fit its line")
            << unfit
            << QStringList{QStringLiteral("!") +
                           catalogmessages::recordNotWritable(7, unfit.problems)};

        catalog::EditOutcome refused = outcomeOf(EditKind::Refused);
        refused.refusal = {Refusal::Kind::Changed};
        QTest::newRow("refused: changed by another program") << refused << QStringList{changed};
        catalog::EditOutcome unread = outcomeOf(EditKind::Refused);
        unread.systemError = "I/O error 32";
        QTest::newRow("refused: the file could not be read")
            << unread << QStringList{QStringLiteral("!I/O error 32")};

        // Record 10000 needs five digits and the number field holds four, so the fault arrives as
        // a number that is too wide. For an add this means that the catalog is full, and the user
        // is told of the limit of 9999 instead of the width of a field they did not type in.
        catalog::EditOutcome full = outcomeOf(EditKind::NotWritable);
        full.appending = true;
        full.row = 10000;
        full.problems = {{catalog::colNum, catalog::FieldFault::TooWide}};
        QTest::newRow("an add past 9999 records")
            << full
            << QStringList{QStringLiteral(
                   "Запись не сохранена. В каталоге может быть не более 9999 записей.")};
        // The faults keep the order they are given in, leading role before name, and are joined by
        // semicolons into one sentence with a single capital at its start. The record number 3 is
        // not mentioned: the user is still at the record being changed.
        catalog::EditOutcome fields = outcomeOf(EditKind::NotWritable);
        fields.row = 3;
        fields.problems = {{catalog::colRol, catalog::FieldFault::ForeignCharacter},
                           {catalog::colName, catalog::FieldFault::TooWide},
                           {catalog::colText, catalog::FieldFault::LineBreak}};
        QTest::newRow("a change whose fields do not fit")
            << fields
            << QStringList{QStringLiteral(
                   "Запись не сохранена. В поле «В главной роли» есть символы, которых нет в "
                   "кодировке Windows-1251; в поле «Название фильма» не более 35 символов; в "
                   "поле «Примечание» есть перевод строки.")};
        QTest::newRow("no name") << outcomeOf(EditKind::NoName)
                                 << QStringList{QStringLiteral(
                                        "Введите хоть какое-нибудь название фильма")};
        // Deleting can make numbers longer, since the records get new ones afterwards; the outcome
        // needs no row or field, because the message speaks of the whole catalog.
        QTest::newRow("numbers too long")
            << outcomeOf(EditKind::NumbersTooLong)
            << QStringList{QStringLiteral("Запись не удалена: после удаления записи получили бы "
                                          "номера больше 9999, а номер записи в файле базы не "
                                          "длиннее четырёх цифр.")};
        // Having nothing to undo is not a failure, so the user sees no box at all.
        QTest::newRow("nothing to undo") << outcomeOf(EditKind::NothingToDo) << QStringList{};
    }
    void editOutcomes() {
        QFETCH(catalog::EditOutcome, outcome);
        QFETCH(QStringList, messages);
        QCOMPARE(shown(catalogmessages::ofEdit(outcome)), messages);
    }

    void theEndOfTheRun() {
        // At the end of the run a failed save has no later save to make up for it, so the text
        // says that the changes will be lost. The system's error goes into a paragraph of its own
        // and gets a full stop. The word on base.bak still follows as a second message, and
        // neither is an error box.
        catalog::EditOutcome lost = outcomeOf(EditKind::NotSaved);
        lost.systemError = "File access denied";
        lost.staleBackup = catalog::StaleBackup{5};
        QCOMPARE(shown(catalogmessages::atEnd(lost)),
                 (QStringList{QStringLiteral("Последние изменения каталога не удалось записать в "
                                             "файл базы \"base.txt\": в нём их нет, и с закрытием "
                                             "программы они пропадут.\n\nFile access denied."),
                              catalogmessages::staleBackup(5)}));
        // Closing with nothing to save and closing after a good save are both silent.
        QCOMPARE(shown(catalogmessages::atEnd(outcomeOf(EditKind::NothingToDo))), QStringList{});
        QCOMPARE(shown(catalogmessages::atEnd(outcomeOf(EditKind::Done))), QStringList{});
    }

    void saveNotConfirmedAndStaleBackup() {
        // The code is turned into words where there are some: 5 becomes "File access denied",
        // while 112 below is shown as "I/O error 112". Using both codes covers the two forms.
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
