/*
 * Turns the outcomes of catalog edits, saves, table imports and searches into the Russian text
 * shown to the user. Small helpers build fragments or single sentences, and ofEdit, ofImport and
 * atEnd assemble those into a list of messages whose order is the order of showing. ofImport
 * starts from ofEdit's list and rewrites its first entry, so ofEdit has to put the edit's own
 * message ahead of the backup notice. The import texts share word tables indexed by enum value,
 * which ties their order to the enums. Apart from those constant tables nothing is kept between
 * calls.
 */
#include "forms/catalogmessages.h"

#include <QStringList>

#include "controls/dialogs.h"
#include "platform/errors.h"
#include "regional/regional.h"

namespace catalogmessages {

namespace {

// Qt reads the std::string as UTF-8 here. The result is a fragment that callers put in brackets
// inside their own sentence, so it gets no period here.
QString ioError(int code) {
    return QString::fromStdString(platform::ioErrorText(code));
}

// What each refusal of a file that holds more than its records ends with.
const QString kNothingWritten = QStringLiteral(
    " Чтобы не потерять это, изменения в файл не записываются. Закройте программу и проверьте "
    "файл.");

// Each sentence is filled in before kNothingWritten is joined on, because arg binds tighter than
// the plus sign: the markers belong to the first literal alone. The line or record number comes
// from the store, so the user can find the place in the file.
QString unkept(const catalog::RecordStore::Unkept& u) {
    using Kind = catalog::RecordStore::Unkept::Kind;
    // There is no default label, so a compiler can warn when a new Kind is added without a
    // sentence of its own. Nothing falls through to the empty string at the end.
    switch (u.kind) {
    case Kind::Nothing: break;
    case Kind::TextAfterEnd:
        return QStringLiteral("В файле базы \"base.txt\" строка %1 начинается со знака конца файла "
                              "(байт 26), а после него есть ещё текст, которого программа не "
                              "показывает.")
                   .arg(u.line) +
               kNothingWritten;
    case Kind::LineBreakInside:
        return QStringLiteral(
                   "В файле базы \"base.txt\" строки кончаются знаками CR LF (или LF), а "
                   "в строке %1 есть ещё одиночный знак CR или LF: такой строки "
                   "программа не записывает, и её поля могут быть показаны не на своих "
                   "местах.")
                   .arg(u.line) +
               kNothingWritten;
    case Kind::LongLine:
        return QStringLiteral("В файле базы \"base.txt\" строка %1 длиннее %2 символов, и её конец "
                              "программа не показывает.")
                   .arg(u.line)
                   .arg(catalog::kLineLength) +
               kNothingWritten;
    // Here the record number and the file line are both given, as the two need not be equal. The
    // column goes through columnTitle, so the message names the field in the same words as the
    // other messages do.
    case Kind::ForeignCharacter:
        return QStringLiteral("Файл базы \"base.txt\" сохранён в кодировке UTF-8, и в записи %1 "
                              "(строка %2) в поле «%3» есть символы, которых нет в кодировке "
                              "Windows-1251: программа показывает их знаком «?».")
                   .arg(u.row)
                   .arg(u.line)
                   .arg(columnTitle(u.column)) +
               kNothingWritten;
    }
    return {};
}

} // namespace

// The order of the titles is the catalog's column numbering: catalog::colName must land on
// "Название фильма" and catalog::colNum on "Номер". A column moved in the catalog has to be moved
// here as well, or messages would blame the wrong field.
QString columnTitle(int column) {
    static const QString titles[catalog::kColumnCount] = {QStringLiteral("Номер"),
                                                          QStringLiteral("Название фильма"),
                                                          QStringLiteral("Количество дисков"),
                                                          QStringLiteral("В главной роли"),
                                                          QStringLiteral("Последнее изменение"),
                                                          QStringLiteral("Примечание"),
                                                          QStringLiteral("Отдал (кому)"),
                                                          QStringLiteral("Дата")};
    // A column outside 0 to kColumnCount - 1 gives an empty title instead of a read past the
    // array. This matters to whyNotAdded, which asks for the title before it looks at which fault
    // it has.
    return column >= 0 && column < catalog::kColumnCount ? titles[column] : QString();
}

// Gives the whole sentence for a refusal to write, and an empty string for None. Callers therefore
// ask only when they have a refusal to explain; ofEdit and whyNotSaved look at the system error
// first and come here when there is none.
QString refusal(const catalog::Refusal& why) {
    using Kind = catalog::Refusal::Kind;
    switch (why.kind) {
    case Kind::None: break;
    case Kind::Unread:
        return QStringLiteral("Файл базы \"base.txt\" не удалось прочитать. Чтобы не потерять "
                              "записи в нём, изменения в файл не записываются. Закройте программу "
                              "и проверьте файл.");
    case Kind::Incomplete:
        return QStringLiteral("Файл базы \"base.txt\" прочитан не полностью. Чтобы не потерять "
                              "непрочитанные записи, изменения в файл не записываются. Закройте "
                              "программу и проверьте файл.");
    case Kind::Unkept: return unkept(why.unkept);
    case Kind::UnreadableEncoding:
        return QStringLiteral("Файл базы \"base.txt\" сохранён в кодировке, которую программа не "
                              "читает (ни в Windows-1251, ни в UTF-8): начиная со строки %1, его "
                              "текст прочитать не удаётся, и записи с этой строки программа не "
                              "показывает. Чтобы не потерять их, изменения в файл не записываются. "
                              "Закройте программу и сохраните файл в кодировке Windows-1251.")
            .arg(why.line);
    // Unlike the cases above, the file itself was read properly here; it is the copy in memory
    // that is out of date. whyNotSaved singles this kind out too, and gives it a different flag
    // from the other refusals.
    case Kind::Changed:
        return QStringLiteral("Файл базы \"base.txt\" изменила другая программа (или другая копия "
                              "этой) после того, как эта его прочитала. Чтобы не стереть те "
                              "изменения, запись в файл не сделана. Закройте программу и откройте "
                              "её снова.");
    }
    return {};
}

// Names every faulty field in one sentence. Each problem must carry a real column number, because
// the width is read straight from kFieldWidths, without the range check that columnTitle makes.
QString recordNotWritable(int row, const std::vector<catalog::FieldProblem>& problems) {
    QString list;
    for (const catalog::FieldProblem& p : problems) {
        // The opening quote is added here and the closing one by whichever branch follows, so a
        // new fault needs a text that starts with "»". A line break in the note after a foreign
        // character in the name gives: «Название фильма» (символы не из Windows-1251),
        // «Примечание» (перевод строки).
        list += list.isEmpty() ? QStringLiteral("«") : QStringLiteral(", «");
        list += columnTitle(p.column);
        list += p.fault == catalog::FieldFault::TooWide
                    ? QStringLiteral("» (длиннее %1 символов)").arg(catalog::kFieldWidths[p.column])
                : p.fault == catalog::FieldFault::LineBreak
                    ? QStringLiteral("» (перевод строки)")
                    : QStringLiteral("» (символы не из Windows-1251)");
    }
    return QStringLiteral("Запись %1 не помещается в строку файла базы: %2.").arg(row).arg(list);
}

// Says that the write itself went through and only its survival of a power cut is unconfirmed, so
// it must not be used for a failed save. Both ofEdit and atEnd use it when notDurable is not zero.
QString notDurable(int code) {
    return QStringLiteral("Изменения записаны в файл базы \"base.txt\", но система не подтвердила, "
                          "что они сохранятся при внезапном отключении питания (%1).")
        .arg(ioError(code));
}

QString staleBackup(int code) {
    return QStringLiteral("Не удалось обновить резервную копию \"base.bak\" (%1): в ней осталась "
                          "более старая база, чем та, с которой была запущена программа.")
        .arg(ioError(code));
}

namespace {

// Joins names as «A», «B», with the comma tied to every name but the first. An empty vector gives
// an empty string, which is why importSummary puts in "нет названий" itself when the table has no
// column names.
QString quotedList(const std::vector<std::string>& names) {
    QString list;
    for (const std::string& name : names)
        list += (list.isEmpty() ? QStringLiteral("«") : QStringLiteral(", «")) +
                QString::fromStdString(name) + QStringLiteral("»");
    return list;
}

// Gives the reason as a fragment with no capital and no period, because importSummary puts it
// after "строка N: " and reportWhatDone after "не добавлена: ". The field and value are prepared
// for every fault, though some sentences use neither.
QString whyNotAdded(const tableimport::NotAdded& row) {
    using tableimport::RowFault;
    const QString field = columnTitle(row.column);
    const QString value = QString::fromStdString(row.value);
    switch (row.why) {
    case RowFault::OpenQuote: return QStringLiteral("кавычка не закрыта до конца файла");
    case RowFault::ForeignCharacter:
        return QStringLiteral("в поле «%1» есть символы, которых нет в кодировке Windows-1251")
            .arg(field);
    case RowFault::NoName: return QStringLiteral("нет названия фильма");
    case RowFault::NotADiskCount:
        return QStringLiteral("количество дисков «%1» — не число от 1 до 999").arg(value);
    case RowFault::DateNotRead: return QStringLiteral("дата «%1» не читается как дата").arg(value);
    // The name is called simply "название", other fields by their quoted title. The second arg
    // applies only to the literal with the width, so the two %1 markers do not meet. The column
    // must be valid, as it indexes kFieldWidths.
    case RowFault::TooLong:
        return (row.column == catalog::colName ? QStringLiteral("название")
                                               : QStringLiteral("«%1»").arg(field)) +
               QStringLiteral(" длиннее %1 знаков").arg(catalog::kFieldWidths[row.column]);
    case RowFault::LineBreak: return QStringLiteral("в поле «%1» есть перевод строки").arg(field);
    case RowFault::ControlCharacter:
        return QStringLiteral("в поле «%1» есть управляющие символы или байты без знака")
            .arg(field);
    }
    return {};
}

} // namespace

namespace {

// What fitting did to a value, by its kind: the report table's words, and the counts'.
const QString& fitWords(tableimport::FitKind kind) {
    // Indexed by the numeric value of FitKind, so the strings must stand in the enum's order. Too
    // few strings would still compile and leave empty words at the end, so a new kind needs its
    // line here, at the matching place.
    static const QString words[tableimport::kFitKindCount] = {
        QStringLiteral("укорочено"),
        QStringLiteral("заменены символы"),
        QStringLiteral("переводы строк заменены пробелами"),
        QStringLiteral("убраны управляющие символы"),
        QStringLiteral("количество дисков заменено на 1"),
        QStringLiteral("дата не читается и оставлена пустой"),
        QStringLiteral("дата не читается, поставлена сегодняшняя"),
    };
    // Returning a reference is sound because the array is static and lives until the program ends.
    return words[static_cast<int>(kind)];
}

// Why rows are left out, by the fault alone, for the counts (the summary names each row's
// field and value).
const QString& faultWords(tableimport::RowFault fault) {
    // Follows the numeric order of RowFault in the same way as the table in fitWords. The wording
    // differs from whyNotAdded because a count covers many rows and has no single field or value
    // to name.
    static const QString words[tableimport::kRowFaultCount] = {
        QStringLiteral("кавычка не закрыта до конца файла"),
        QStringLiteral("символы не из Windows-1251"),
        QStringLiteral("нет названия фильма"),
        QStringLiteral("количество дисков не число от 1 до 999"),
        QStringLiteral("дата не читается"),
        QStringLiteral("значение длиннее своего поля"),
        QStringLiteral("перевод строки в значении"),
        QStringLiteral("управляющие символы"),
    };
    return words[static_cast<int>(fault)];
}

// A fragment without a period, shared by importCounts and reportWhatDone, so that rows beyond the
// catalog's limit are explained alike in both.
QString catalogFull() {
    return QStringLiteral("в каталоге может быть не более %1 записей").arg(catalog::kMaxRecords);
}

// " (what: n; what: n)" for the kinds counted, or nothing.
QString countedKinds(const QStringList& parts) {
    // The leading space comes together with the bracket, so with no parts the caller's period
    // follows the number directly, as in "Не будет добавлено: 3."
    return parts.isEmpty()
               ? QString()
               : QStringLiteral(" (") + parts.join(QStringLiteral("; ")) + QLatin1Char(')');
}

// Gives a line to add to the end of the summary, starting with its own line break, or nothing when
// no report table was written and none failed.
QString reportNamed(const ImportReport& report) {
    // The error is tested before the path, so a failed write is reported whatever the path holds.
    // Name and error text go in through one arg call: with two chained calls, a "%2" within the
    // table's name would be taken for a marker.
    if (report.errorCode != 0)
        return QStringLiteral("\nТаблицу отчёта «%1» записать не удалось (%2).")
            .arg(report.name, ioError(report.errorCode));
    if (report.path.isEmpty())
        return {};
    // Both folders are known to the user: the one the table was chosen in, and the
    // program's, which holds the catalog. A path would not wrap in the message's box.
    return QStringLiteral("\nЧто сделано с этими строками, записано в таблицу «%1» %2.")
        .arg(report.name, report.besideTable ? QStringLiteral("рядом с импортированной таблицей")
                                             : QStringLiteral("в папке программы"));
}

} // namespace

// Describes a finished import, one fact to a line: films added, rows left out with reasons, the
// stop at the limit, columns not read, the report table. A table refused as a whole gets a single
// sentence and returns early, without the line about the report.
QString importSummary(const tableimport::Result& result, const ImportReport& report) {
    using tableimport::TableRefusal;
    switch (result.refusal) {
    case TableRefusal::None: break;
    case TableRefusal::Empty:
        return QStringLiteral("Таблица пуста: в ней нет даже строки с названиями столбцов.");
    case TableRefusal::NoFilmNames:
        return QStringLiteral("В таблице нет столбца с названием фильма (\"Название фильма\" или "
                              "\"Title\"), и из неё ничего не добавлено. Столбцы в таблице: %1.")
            .arg(result.columnNames.empty() ? QStringLiteral("нет названий")
                                            : quotedList(result.columnNames));
    }
    // Limits how many rows are spelled out, so that a bad table does not make an endless message.
    // With 13 rows left out, ten are named and the last line reads "(и ещё строк: 3)"; with
    // exactly ten, that line is absent.
    constexpr std::size_t kRowsNamed = 10;
    QString text = QStringLiteral("Добавлено фильмов: %1.").arg(result.added);
    if (const int fitted = tableimport::countsOf(result).fitted; fitted > 0)
        text += QStringLiteral(" Из них подогнано: %1.").arg(fitted);
    if (!result.notAdded.empty()) {
        text += QStringLiteral("\nНе добавлено: %1.").arg(result.notAdded.size());
        for (std::size_t i = 0; i < result.notAdded.size() && i < kRowsNamed; ++i)
            text += QStringLiteral("\nстрока %1: ").arg(result.notAdded[i].line) +
                    whyNotAdded(result.notAdded[i]);
        if (result.notAdded.size() > kRowsNamed)
            text += QStringLiteral("\n(и ещё строк: %1)").arg(result.notAdded.size() - kRowsNamed);
    }
    // A stop line of zero means the import was not cut short by the catalog's limit.
    if (result.stoppedAtLine > 0)
        text += QStringLiteral("\nИмпорт остановлен на строке %1: в каталоге может быть не более "
                               "%2 записей.")
                    .arg(result.stoppedAtLine)
                    .arg(catalog::kMaxRecords);
    if (!result.unknownColumns.empty())
        text +=
            QStringLiteral("\nНе прочитаны столбцы: %1.").arg(quotedList(result.unknownColumns));
    return text + reportNamed(report);
}

// Speaks of the same kind of result as importSummary, but in the future tense and in totals: rows
// are counted by kind and not named one by one. A refused table again returns early, here with
// advice on choosing the name column.
QString importCounts(const tableimport::Result& result) {
    using tableimport::TableRefusal;
    switch (result.refusal) {
    case TableRefusal::None: break;
    case TableRefusal::Empty: return QStringLiteral("Таблица пуста: добавить нечего.");
    case TableRefusal::NoFilmNames:
        return QStringLiteral("Ни один столбец не выбран как «Название фильма»: выберите это поле "
                              "над столбцом с названиями фильмов, без него добавить нечего.");
    }
    const tableimport::Counts counts = tableimport::countsOf(result);
    QString text =
        QStringLiteral("Будет добавлено фильмов: %1 из %2.").arg(counts.added).arg(counts.rows);
    if (counts.fitted > 0) {
        QStringList kinds;
        // Goes through the kinds in enum order and skips those with no rows, so the brackets list
        // only what occurs, such as "укорочено: 2". The cast back to FitKind holds because k stays
        // below kFitKindCount.
        for (int k = 0; k < tableimport::kFitKindCount; ++k)
            if (const int rows = counts.rowsFitted[static_cast<std::size_t>(k)]; rows > 0)
                kinds << fitWords(static_cast<tableimport::FitKind>(k)) +
                             QStringLiteral(": %1").arg(rows);
        text += QStringLiteral("\nИз них будет подогнано: %1").arg(counts.fitted) +
                countedKinds(kinds) + QLatin1Char('.');
    }
    if (counts.notAdded > 0) {
        QStringList faults;
        for (int f = 0; f < tableimport::kRowFaultCount; ++f)
            if (const int rows = counts.rowsNotAdded[static_cast<std::size_t>(f)]; rows > 0)
                faults << faultWords(static_cast<tableimport::RowFault>(f)) +
                              QStringLiteral(": %1").arg(rows);
        // Rows past the catalog's limit have no RowFault of their own, so they are added by hand
        // as one more part, after the faults.
        if (counts.pastFull > 0)
            faults << catalogFull() + QStringLiteral(": %1").arg(counts.pastFull);
        text += QStringLiteral("\nНе будет добавлено: %1").arg(counts.notAdded) +
                countedKinds(faults) + QLatin1Char('.');
    }
    return text;
}

QString encodingDisagrees(tableimport::Encoding detected, int line) {
    const bool utf8 = detected != tableimport::Encoding::Windows1251;
    return QStringLiteral("Кодировка определена как %1, но строка %2 читается как %3: проверьте "
                          "текст в таблице ниже и, если он искажён, выберите кодировку.")
        .arg(utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1251"))
        .arg(line)
        .arg(utf8 ? QStringLiteral("Windows-1251") : QStringLiteral("UTF-8"));
}

// Gives the report table's words for one row. The reasons for leaving a row out come first and end
// the matter; otherwise the fitted values are described. A row added just as it was gives an empty
// string.
QString reportWhatDone(const tableimport::RowReport& row) {
    if (row.notAdded)
        return QStringLiteral("не добавлена: ") + whyNotAdded(*row.notAdded);
    if (row.pastFull)
        return QStringLiteral("не добавлена: ") + catalogFull();
    using tableimport::FitKind;
    // Each kind once, with the fields it touched.
    QStringList parts;
    // The outer loop runs over kinds and the inner over the row's fitted values, which groups the
    // fields under each kind whatever order they were fitted in. Two shortened fields and a
    // replaced count give "укорочено: Название фильма, Примечание; количество дисков заменено на
    // 1".
    for (int kind = 0; kind < tableimport::kFitKindCount; ++kind) {
        QStringList fields;
        for (const tableimport::Fitted& f : row.fitted)
            if (static_cast<int>(f.what) == kind && !fields.contains(columnTitle(f.column)))
                fields << columnTitle(f.column);
        if (fields.isEmpty())
            continue;
        // The words for these three kinds already say which field they concern, so listing the
        // field after them would only repeat it.
        const bool oneField = kind == static_cast<int>(FitKind::CountMadeOne) ||
                              kind == static_cast<int>(FitKind::DateEmptied) ||
                              kind == static_cast<int>(FitKind::DateMadeToday);
        const QString& what = fitWords(static_cast<FitKind>(kind));
        parts << (oneField ? what : what + QStringLiteral(": ") + fields.join(", "));
    }
    return parts.join(QStringLiteral("; "));
}

// Returns an empty string when the chosen file name is acceptable, so the result can only be shown
// for the other two kinds.
QString tableRefused(tableformat::Refusal refusal) {
    switch (refusal) {
    case tableformat::Refusal::None: break;
    case tableformat::Refusal::CatalogFile:
        return QStringLiteral("Таблицу нельзя записать в файл базы \"base.txt\": она заменила бы "
                              "каталог. Выберите другое имя файла.");
    case tableformat::Refusal::BackupFile:
        return QStringLiteral("Таблицу нельзя записать в файл \"base.bak\": в нём каталог, каким "
                              "он был при запуске программы, и эта копия пропала бы. Выберите "
                              "другое имя файла.");
    }
    return {};
}

namespace {

// A record typed into the fields that cannot be stored: every field named at once.
QString recordNotSaved(const catalog::EditOutcome& o) {
    // The order of the tests below matters. A foreign character is reported as such in any field;
    // after that, a problem in the number column means the catalog's limit, worded by whether a
    // record was being appended or changed. Only then are width and, as the remaining case, line
    // breaks considered.
    QStringList problems;
    for (const catalog::FieldProblem& p : o.problems) {
        const QString title = columnTitle(p.column);
        if (p.fault == catalog::FieldFault::ForeignCharacter)
            problems << QStringLiteral("в поле «%1» есть символы, которых нет в кодировке "
                                       "Windows-1251")
                            .arg(title);
        else if (p.column == catalog::colNum && o.appending)
            problems << QStringLiteral("в каталоге может быть не более %1 записей")
                            .arg(catalog::kMaxRecords);
        else if (p.column == catalog::colNum)
            // A Change gives the record its row's number, and a row past 9999 has a number
            // the line has no room for: nothing is added, only this record stays as it was.
            problems << QStringLiteral("номер записи %1 длиннее четырёх цифр, отведённых для "
                                       "него в файле базы: запись с номером больше %2 не может "
                                       "быть записана в файл")
                            .arg(o.row)
                            .arg(catalog::kMaxRecords);
        else if (p.fault == catalog::FieldFault::TooWide)
            problems << QStringLiteral("в поле «%1» не более %2 символов")
                            .arg(title)
                            .arg(catalog::kFieldWidths[p.column]);
        else
            problems << QStringLiteral("в поле «%1» есть перевод строки").arg(title);
    }
    // The fragments begin in lower case so that they can follow one another after "; ", and only
    // the first letter of the joined text is raised. At least one problem must be present, since
    // the first character is taken without a check.
    QString text = problems.join(QStringLiteral("; "));
    text[0] = text[0].toUpper();
    return QStringLiteral("Запись не сохранена. ") + text + QLatin1Char('.');
}

// Why the file does not hold a change that the records do.
Message whyNotSaved(const catalog::EditOutcome& o) {
    // The causes are tried from the most specific: the system's own error text, then fields that
    // do not fit the line, then a refusal. Each gives one message with its flag, which is false
    // only for a file changed by another program.
    if (!o.systemError.empty())
        return {QString::fromUtf8(o.systemError), true};
    if (!o.problems.empty())
        return {recordNotWritable(o.row, o.problems), true};
    // Another program wrote the file between the look before the change and the save: the
    // change stays in memory, the file as the other program left it. Any other refusal at
    // that point was not foreseen by the look, and stops the edit as a failure does.
    return {refusal(o.refusal), o.refusal.kind != catalog::Refusal::Kind::Changed};
}

void appendBackupNotice(std::vector<Message>& messages, const catalog::EditOutcome& o) {
    if (o.staleBackup)
        messages.push_back({staleBackup(o.staleBackup->code)});
}

// Builds a menu item's text from the verb, the kind of step and the film's name. The name comes in
// the catalog's code page, hence fromCp1251 and not the UTF-8 conversion used for a table's
// strings.
QString stepText(const QString& verb, const catalog::UndoHistory::Step* step,
                 const std::string& name) {
    using catalog::StepKind;
    // With nothing to undo or redo the item keeps its bare verb, and the name is not looked at.
    if (!step)
        return verb;
    // An import leaves the function from inside the switch, because it covers many films and has
    // no one name to quote. For the others, deleting "Tom & Jerry" gives "&Отменить удаление «Tom
    // && Jerry»", where only the verb's single "&" marks an access key.
    QString what;
    switch (step->kind) {
    case StepKind::Add: what = QStringLiteral("добавление"); break;
    case StepKind::Change: what = QStringLiteral("изменение"); break;
    case StepKind::Delete: what = QStringLiteral("удаление"); break;
    case StepKind::Return: what = QStringLiteral("возврат"); break;
    case StepKind::Import: return verb + QStringLiteral(" импорт");
    }
    // A "&" of the name is a character, not the mark of an access key.
    return verb + QLatin1Char(' ') + what +
           QStringLiteral(" «%1»").arg(
               regional::fromCp1251(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

} // namespace

// Puts the edit's own message first and the backup notice last. The list is empty when the edit
// went through, or had nothing to do, and the backup is up to date. Refused and NotSaved always
// put in a message of their own, which ofImport counts on when it takes the front of the list.
std::vector<Message> ofEdit(const catalog::EditOutcome& o) {
    using Kind = catalog::EditOutcome::Kind;
    std::vector<Message> messages;
    switch (o.kind) {
    case Kind::Done:
        if (o.notDurable != 0)
            // The changes are in the file all the same, once the user has heard what the
            // system could not confirm.
            messages.push_back({notDurable(o.notDurable), true});
        break;
    case Kind::NotSaved: messages.push_back(whyNotSaved(o)); break;
    case Kind::Refused:
        // A system error is shown in the system's words and flagged; a refusal by the program
        // leaves the flag at its default.
        messages.push_back(o.systemError.empty() ? Message{refusal(o.refusal)}
                                                 : Message{QString::fromUtf8(o.systemError), true});
        break;
    case Kind::NotWritable: messages.push_back({recordNotSaved(o)}); break;
    case Kind::NoName:
        messages.push_back({QStringLiteral("Введите хоть какое-нибудь название фильма")});
        break;
    case Kind::NumbersTooLong:
        messages.push_back({QStringLiteral("Запись не удалена: после удаления записи получили бы "
                                           "номера больше %1, а номер записи в файле базы не "
                                           "длиннее четырёх цифр.")
                                .arg(catalog::kMaxRecords)});
        break;
    case Kind::NothingToDo: break;
    }
    appendBackupNotice(messages, o);
    return messages;
}

namespace {

// The first message of an edit with what it meant for the import said before it: the
// system's bare word in brackets after it, a sentence of the program's own as one more.
Message importPrefaced(const QString& lead, const catalog::EditOutcome& o, Message why) {
    // The message is taken by value, so the text can be rewritten while the flag set by ofEdit
    // stays. With a system error "X" the result is "lead (X).", otherwise it is "lead. " and the
    // full sentence.
    why.text = o.systemError.empty() ? lead + QStringLiteral(". ") + why.text
                                     : QStringLiteral("%1 (%2).").arg(lead, why.text);
    return why;
}

} // namespace

// Takes ofEdit's messages and adds what they mean for an import. A refused edit ends there, with
// no summary, because nothing was added; an unsaved one continues to the summary, because the
// films are in the list.
std::vector<Message> ofImport(const catalog::EditOutcome& o, const tableimport::Result& result,
                              const ImportReport& report) {
    using Kind = catalog::EditOutcome::Kind;
    std::vector<Message> messages = ofEdit(o);
    if (o.kind == Kind::Refused) {
        // The front exists here because ofEdit puts in a message for every refusal. A backup
        // notice, if present, stays behind it untouched.
        messages.front() =
            importPrefaced(QStringLiteral("Из таблицы ничего не добавлено"), o, messages.front());
        return messages;
    }
    if (o.kind == Kind::NotSaved) {
        // The films stay in the list, as every change that could not be saved does: the next
        // save writes them. Importing them again would add them twice.
        messages.front() = importPrefaced(
            QStringLiteral("Импорт не записан в файл базы \"base.txt\""), o, messages.front());
        messages.front().text +=
            QStringLiteral(" Фильмы из таблицы есть в списке: программа запишет их со следующим "
                           "изменением каталога или при закрытии, а «Правка» → «Отменить "
                           "импорт» уберёт их.");
    }
    // Comes last, so trouble with the file is read before the counts. It is added also when the
    // edit had nothing to do, since importSummary is what explains an empty table or one without
    // film names.
    messages.push_back({importSummary(result, report)});
    return messages;
}

// The messages for the last save, when the program closes. A failed save gets a text of its own,
// warning that the changes will be lost, with the cause from whyNotSaved after a blank line; that
// message's flag is not carried over. Outcomes that neither failed to save nor lack confirmation
// give at most the backup notice.
std::vector<Message> atEnd(const catalog::EditOutcome& o) {
    std::vector<Message> messages;
    if (o.kind == catalog::EditOutcome::Kind::NotSaved)
        messages.push_back({QStringLiteral("Последние изменения каталога не удалось записать в "
                                           "файл базы \"base.txt\": в нём их нет, и с закрытием "
                                           "программы они пропадут.\n\n") +
                            controls::withPeriod(whyNotSaved(o).text)});
    else if (o.saved() && o.notDurable != 0)
        messages.push_back({notDurable(o.notDurable), true});
    appendBackupNotice(messages, o);
    return messages;
}

// The name is looked up only when there is a step, since the call dereferences the pointer;
// without one an empty name is passed, which stepText ignores.
QString undoItemText(const catalog::UndoHistory::Step* step) {
    return stepText(QStringLiteral("&Отменить"), step,
                    step ? catalog::UndoHistory::nameBeforeUndo(*step) : std::string());
}

// Mirrors undoItemText, but asks for the film's name as it stands before a redo, so the two items
// may quote different names for the same step.
QString redoItemText(const catalog::UndoHistory::Step* step) {
    return stepText(QStringLiteral("&Повторить"), step,
                    step ? catalog::UndoHistory::nameBeforeRedo(*step) : std::string());
}

QString noCatalogFile() {
    return QStringLiteral("Нет файла базы \"base.txt\" в папке программы. Список пуст.");
}

// The sentence is first filled with an empty string, giving "Ничего не найдено: «».", so that
// fitForMessage knows the words that will surround the search text. The fitted text goes in last,
// so a "%1" typed by the user is shown as typed.
QString notFound(const QString& text) {
    const QString message = QStringLiteral("Ничего не найдено: «%1».");
    return message.arg(controls::fitForMessage(text, message.arg(QString())));
}

} // namespace catalogmessages
