#include "forms/catalogmessages.h"

#include "platform/errors.h"

namespace catalogmessages {

namespace {

QString ioError(int code) {
    return QString::fromStdString(platform::ioErrorText(code));
}

// What each refusal of a file that holds more than its records ends with.
const QString kNothingWritten = QStringLiteral(
    " Чтобы не потерять это, изменения в файл не записываются. Закройте программу и проверьте "
    "файл.");

QString unkept(const catalog::RecordStore::Unkept& u) {
    using Kind = catalog::RecordStore::Unkept::Kind;
    switch (u.kind) {
    case Kind::Nothing: break;
    case Kind::TextAfterEnd:
        return QStringLiteral("В файле базы \"base.txt\" строка %1 начинается со знака конца файла "
                              "(байт 26), а после него есть ещё текст, которого программа не "
                              "показывает.")
                   .arg(u.line) +
               kNothingWritten;
    case Kind::LineBreakInside:
        return QStringLiteral("В файле базы \"base.txt\" строки кончаются знаками CR LF (или LF), а "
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

QString columnTitle(int column) {
    static const QString titles[catalog::kColumnCount] = {
        QStringLiteral("Номер"),          QStringLiteral("Название фильма"),
        QStringLiteral("Количество дисков"), QStringLiteral("В главной роли"),
        QStringLiteral("Последнее изменение"), QStringLiteral("Примечание"),
        QStringLiteral("Отдал (кому)"),    QStringLiteral("Дата")};
    return column >= 0 && column < catalog::kColumnCount ? titles[column] : QString();
}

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
    case Kind::Changed:
        return QStringLiteral("Файл базы \"base.txt\" изменила другая программа (или другая копия "
                              "этой) после того, как эта его прочитала. Чтобы не стереть те "
                              "изменения, запись в файл не сделана. Закройте программу и откройте "
                              "её снова.");
    }
    return {};
}

QString recordNotWritable(int row, const std::vector<catalog::FieldProblem>& problems) {
    QString list;
    for (const catalog::FieldProblem& p : problems) {
        list += list.isEmpty() ? QStringLiteral("«") : QStringLiteral(", «");
        list += columnTitle(p.column);
        list += p.fault == catalog::FieldFault::TooWide
                    ? QStringLiteral("» (длиннее %1 символов)").arg(catalog::kFieldWidths[p.column])
                    : QStringLiteral("» (перевод строки)");
    }
    return QStringLiteral("Запись %1 не помещается в строку файла базы: %2.").arg(row).arg(list);
}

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

} // namespace catalogmessages
