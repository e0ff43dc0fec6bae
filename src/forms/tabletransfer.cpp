#include "forms/tabletransfer.h"

#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <array>

#include "core/tableformat.h"
#include "platform/errors.h"
#include "regional/dategiven.h"
#include "regional/regional.h"

namespace tabletransfer {

namespace {

const QString kTableFilter = QStringLiteral("Таблица CSV (*.csv)");

QString firstSelected(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

bool blankOrDigits(const QString& part, qsizetype most) {
    return part.size() <= most && std::all_of(part.cbegin(), part.cend(), [](QChar c) {
               return c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
           });
}

} // namespace

QString chooseTableToWrite(QWidget* parent, const std::string& folder) {
    // A dialog object rather than the static function, so that it is the same dialog
    // everywhere (the system's own where there is one) and can be found while it is open.
    QFileDialog dialog(parent, QStringLiteral("Экспорт в таблицу"), QString::fromStdString(folder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(kTableFilter);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QString::fromUtf8(tableformat::kTableFileName));
    return firstSelected(dialog);
}

QString chooseTableToRead(QWidget* parent, const std::string& folder) {
    QFileDialog dialog(parent, QStringLiteral("Импорт из таблицы"), QString::fromStdString(folder));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({kTableFilter, QStringLiteral("Все файлы (*)")});
    return firstSelected(dialog);
}

std::optional<std::string> dateGivenToStore(std::string_view cell) {
    const QString text = regional::fromCp1251(cell);
    const QChar separator = regional::dateSeparator();
    const QString format = regional::shortDateFormat();
    // Split as the date field splits a stored date: on its own two separators, whatever
    // they are, so that a catalog's "05/01/24" comes back as it went out.
    const QStringList parts = regional::dateGivenParts(text, separator).value_or(QStringList{});
    if (parts.size() == 3 && blankOrDigits(parts[0], 2) && blankOrDigits(parts[1], 2) &&
        parts[2].size() == 2 && blankOrDigits(parts[2], 2) &&
        !parts[2].contains(QLatin1Char(' '))) {
        // What the date field stores: a date with blank positions is one the field took;
        // a full one must be a day of the calendar.
        const bool full = !parts[0].trimmed().isEmpty() && !parts[1].trimmed().isEmpty();
        if (!full || regional::readDateGiven(text, format, separator))
            return std::string(cell);
        return std::nullopt;
    }
    const std::optional<QDate> date = regional::readDateGiven(text, format, separator);
    if (!date)
        return std::nullopt;
    // Day, month and year in the order of the user's format, two digits each.
    std::array<std::pair<qsizetype, QString>, 3> fields{
        {{format.indexOf(QLatin1Char('d')), QStringLiteral("dd")},
         {format.indexOf(QLatin1Char('M')), QStringLiteral("MM")},
         {format.indexOf(QLatin1Char('y')), QStringLiteral("yy")}}};
    std::sort(fields.begin(), fields.end());
    QString stored;
    for (const auto& [at, field] : fields)
        stored += (stored.isEmpty() ? QString() : QString(separator)) + date->toString(field);
    return regional::toCp1251(stored);
}

std::optional<std::string> dateOfChangeToStore(std::string_view cell) {
    // A day of the calendar, its three numbers in the user's order or in one a spreadsheet
    // or another PC writes (day first, month first, year first), as wide as the field.
    if (cell.size() > static_cast<std::size_t>(catalog::kFieldWidths[catalog::colDate]))
        return std::nullopt;
    const QString text = regional::fromCp1251(cell);
    for (const QString& order : {regional::shortDateFormat(), QStringLiteral("d.M.y"),
                                 QStringLiteral("M.d.y"), QStringLiteral("y.M.d")})
        if (regional::readDateGiven(text, order, regional::dateSeparator()))
            return std::string(cell);
    return std::nullopt;
}

tableimport::Rules importRules() {
    tableimport::Rules rules;
    rules.today = regional::toCp1251(regional::todayDateText());
    rules.emptyDateGiven = regional::toCp1251(regional::emptyDateGiven());
    rules.dateGiven = dateGivenToStore;
    rules.dateOfChange = dateOfChangeToStore;
    rules.listSeparator = regional::listSeparator();
    rules.decimalSeparator = regional::toCp1251(QString(regional::decimalSeparator())).front();
    return rules;
}

platform::Bytes readTableFile(const QString& path) {
    platform::TextFile file;
    file.assign(path.toStdString());
    file.reset();
    platform::Bytes bytes;
    file.readAll(bytes);
    file.close();
    return bytes;
}

catalogmessages::ImportReport writeImportReport(const QString& tablePath, std::string_view bytes,
                                                const tableimport::Layout& layout,
                                                const tableimport::Result& result,
                                                const std::string& folder,
                                                const std::string& catalogPath) {
    // Written as the export writes its table, so that the same double-click opens it right.
    const std::string text = tableimport::reportText(
        bytes, layout, result, regional::listSeparator(), [](const tableimport::RowReport& row) {
            return catalogmessages::reportWhatDone(row).toStdString();
        });
    catalogmessages::ImportReport report;
    if (text.empty())
        return report;
    report.name = QString::fromStdString(
        tableimport::reportFileName(QFileInfo(tablePath).fileName().toStdString()));
    try {
        report.path = QString::fromStdString(
            tableimport::writeReport(tablePath.toStdString(), folder, text, catalogPath));
        report.besideTable =
            QFileInfo(report.path).absolutePath() == QFileInfo(tablePath).absolutePath();
    } catch (const platform::EInOutError& e) {
        report.errorCode = e.ErrorCode;
    }
    return report;
}

} // namespace tabletransfer
