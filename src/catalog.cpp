#include "catalog.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace catalog {

const char kIncompleteCatalogMessage[] =
    "Файл базы \"base.txt\" прочитан не полностью. Чтобы не потерять непрочитанные "
    "записи, изменения в файл не записываются. Закройте программу и проверьте файл.";
const char kUnreadCatalogMessage[] =
    "Файл базы \"base.txt\" не удалось прочитать. Чтобы не потерять записи в нём, "
    "изменения в файл не записываются. Закройте программу и проверьте файл.";
const char kChangedCatalogMessage[] =
    "Файл базы \"base.txt\" изменила другая программа (или другая копия этой) после того, "
    "как эта его прочитала. Чтобы не стереть те изменения, запись в файл не сделана. "
    "Закройте программу и откройте её снова.";

const char* const kColumnTitles[kColumnCount] = {
    "Номер",      "Название фильма", "Количество дисков", "В главной роли",
    "Последнее изменение", "Примечание", "Отдал (кому)", "Дата"};

namespace {

// Where each field starts in a catalog line (0-based), in column order.
constexpr std::array<int, kColumnCount> fieldStarts() {
    std::array<int, kColumnCount> starts{};
    int pos = 0;
    for (int c = 0; c < kColumnCount; ++c) {
        starts[c] = pos;
        pos += kFieldWidths[c];
    }
    return starts;
}
constexpr auto kFieldStarts = fieldStarts();
static_assert(kFieldStarts[kColumnCount - 1] + kFieldWidths[kColumnCount - 1] == kLineLength);

bool isControlOrSpace(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

const Record kEmptyRecord{};

std::string problemList(const std::vector<FieldProblem>& problems) {
    std::string out;
    for (const FieldProblem& p : problems) {
        out += out.empty() ? "«" : ", «";
        out += kColumnTitles[p.column];
        out += p.fault == FieldFault::TooWide ? "» (длиннее " + std::to_string(kFieldWidths[p.column]) + " символов)"
                                              : "» (перевод строки)";
    }
    return out;
}

} // namespace

std::string& Record::operator[](int column) {
    return const_cast<std::string&>(std::as_const(*this)[column]);
}

const std::string& Record::operator[](int column) const {
    switch (column) {
    case colNum: return Num;
    case colName: return Name;
    case colKol: return Kol;
    case colRol: return Rol;
    case colDate: return Date;
    case colText: return Text;
    case colOut: return Out;
    default: assert(column == colDatOut); return DatOut;
    }
}

// --- The catalog line -------------------------------------------------------------------

std::string_view trimControls(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isControlOrSpace(text[begin]))
        ++begin;
    while (end > begin && isControlOrSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool isBlankLine(std::string_view line) {
    return trimControls(line).empty();
}

Record readCatalogLine(std::string_view line) {
    Record record;
    for (int c = 0; c < kColumnCount; ++c) {
        const std::size_t start = static_cast<std::size_t>(kFieldStarts[c]);
        if (start >= line.size())
            break; // positions a short line does not reach count as spaces
        record[c].assign(trimControls(line.substr(start, kFieldWidths[c])));
    }
    return record;
}

std::vector<FieldProblem> unwritableFields(const Record& record) {
    std::vector<FieldProblem> problems;
    for (int c = 0; c < kColumnCount; ++c) {
        const std::string& field = record[c];
        const auto width = static_cast<std::size_t>(kFieldWidths[c]);
        if (field.size() > width)
            problems.push_back({c, FieldFault::TooWide});
        // Reading ends a line at a CR or LF, and the catalog at a byte 26 that starts a
        // line, which a number filling its whole width would.
        else if (field.find_first_of("\r\n") != std::string::npos ||
                 (c == colNum && field.size() == width && field.front() == 26))
            problems.push_back({c, FieldFault::LineBreak});
    }
    return problems;
}

RecordNotWritable::RecordNotWritable(int r, std::vector<FieldProblem> p)
    : platform::Exception("Запись " + std::to_string(r) +
                          " не помещается в строку файла базы: " + problemList(p) + "."),
      row(r), problems(std::move(p)) {}

bool appendCatalogLine(const Record& record, std::string& out) {
    for (int c = 0; c < kColumnCount; ++c) {
        if (record[c].size() > static_cast<std::size_t>(kFieldWidths[c]))
            return false;
    }
    const std::size_t at = out.size();
    out.append(kLineLength, ' ');
    char* line = out.data() + at;
    for (int c = 0; c < kColumnCount; ++c) {
        const std::string& field = record[c];
        field.copy(line + kFieldStarts[c] + kFieldWidths[c] - field.size(), field.size());
    }
    // A break in a field is one in the line; a byte 26 can start the line only as the first
    // byte of a number that fills its width. One pass over the line finds either.
    if (std::memchr(line, '\n', kLineLength) || std::memchr(line, '\r', kLineLength) ||
        line[0] == 26) {
        out.resize(at);
        return false;
    }
    out.append("\r\n");
    return true;
}

std::string catalogLine(const Record& record) {
    std::string line;
    line.reserve(kLineLength + 2);
    if (!appendCatalogLine(record, line))
        throw RecordNotWritable(0, unwritableFields(record));
    line.resize(kLineLength);
    return line;
}

// --- The store --------------------------------------------------------------------------

RecordStore::RecordStore() : rows_(2) {}

const Record& RecordStore::row(int r) const {
    if (r <= 0 || r >= entryRow())
        return kEmptyRecord;
    return rows_[static_cast<std::size_t>(r)];
}

std::string RecordStore::filmCell(int r, int column) const {
    if (r == 0)
        return header_[column == colNum ? 0 : 1];
    if (r >= entryRow() || r < 0)
        return {};
    const Record& record = rows_[static_cast<std::size_t>(r)];
    return " " + (column == colNum ? record.Num : record.Name);
}

void RecordStore::setHeader(std::string numberHeader, std::string nameHeader) {
    header_[0] = std::move(numberHeader);
    header_[1] = std::move(nameHeader);
    if (observer_)
        observer_->rowsChanged(0, 0);
}

void RecordStore::append(Record record) {
    const int r = entryRow();
    rows_[static_cast<std::size_t>(r)] = std::move(record);
    if (observer_) {
        observer_->rowsChanged(r, r);
        observer_->beginInsertRow(r + 1);
    }
    rows_.emplace_back();
    if (observer_)
        observer_->endInsertRow();
}

void RecordStore::replace(int r, Record record) {
    assert(r >= 1 && r <= recordCount());
    rows_[static_cast<std::size_t>(r)] = std::move(record);
    if (observer_)
        observer_->rowsChanged(r, r);
}

void RecordStore::remove(int r) {
    assert(r >= 1 && r <= recordCount());
    if (observer_)
        observer_->beginRemoveRow(r);
    rows_.erase(rows_.begin() + r);
    for (int i = r; i < entryRow(); ++i)
        rows_[static_cast<std::size_t>(i)].Num = std::to_string(i);
    if (observer_) {
        observer_->endRemoveRow();
        if (r < entryRow())
            observer_->rowsChanged(r, entryRow() - 1);
    }
}

// --- The actor list rule ----------------------------------------------------------------

bool ActorList::offer(const std::string& v) {
    if (v.empty())
        return false;
    return items_.insert(v).second;
}

// --- The catalog ------------------------------------------------------------------------

bool Catalog::createEmptyFile() {
    BaseFile.assign(BasePath);
    if (!BaseFile.createNew())
        return false;
    known_ = BaseFile.stamp();
    return true;
}

void Catalog::loadRecords() {
    // Until the whole file is read, the records in memory are not the whole catalog.
    loaded_ = Loaded::NotOpened;
    BaseFile.assign(BasePath);
    BaseFile.reset();
    loaded_ = Loaded::Partly;

    // Views over the store refresh once at the end rather than once per record: they are
    // told of a reset and hear nothing more until it ends (a Qt model may not report rows
    // inserted in the middle of a reset). The guard also ends the refresh when reading
    // fails part-way.
    struct ResetGuard {
        RecordStore& store;
        StoreObserver* observer;
        explicit ResetGuard(RecordStore& s) : store(s), observer(s.observer()) {
            if (observer)
                observer->beginReset();
            store.setObserver(nullptr);
        }
        ~ResetGuard() {
            store.setObserver(observer);
            if (observer)
                observer->endReset();
        }
    } guard(records);

    // A catalog this program wrote has one line of 167 bytes per record; room for that many
    // saves moving the records again and again as the store grows.
    const std::uint64_t expected = BaseFile.fileSize() / (kLineLength + 2) + 1;
    records.reserve(records.recordCount() +
                    static_cast<int>(std::min<std::uint64_t>(expected, kMaxRecords)));

    std::string line;
    while (!BaseFile.eof()) {
        BaseFile.readLine(line);
        // Only the positions of the fields count: a line blank there carries no record,
        // whatever stands past them (it would be written back as a blank line).
        if (isBlankLine(std::string_view(line).substr(0, kLineLength)))
            continue;
        records.append(readCatalogLine(line));
        ++CurRow;
        const std::string& rol = records.row(records.recordCount()).Rol;
        if (actors.offer(rol) && onActorAdded)
            onActorAdded(rol);
    }
    const auto stamp = BaseFile.stamp();
    BaseFile.close();
    CurRow = records.entryRow();
    loaded_ = Loaded::Whole;
    known_ = stamp;
}

std::string Catalog::whyNotWritable() const {
    switch (loaded_) {
    case Loaded::NotOpened: return kUnreadCatalogMessage;
    case Loaded::Partly: return kIncompleteCatalogMessage;
    case Loaded::Whole: break;
    }
    // A file that has gone leaves nothing on disk to lose: the rewrite makes it anew.
    if (const auto now = platform::os::currentStamp(BasePath); known_ && now && now != known_)
        return kChangedCatalogMessage;
    return {};
}

void Catalog::rewrite(int n) {
    if (loaded_ != Loaded::Whole)
        throw platform::Exception(whyNotWritable());
    // The whole text first: a record that cannot be written stops the rewrite before the
    // file is touched.
    std::string text;
    text.reserve(static_cast<std::size_t>(n) * (kLineLength + 2));
    for (int r = 1; r <= n; ++r) {
        if (!appendCatalogLine(records.row(r), text))
            throw RecordNotWritable(r, unwritableFields(records.row(r)));
    }
    BaseFile.assign(BasePath);
    BaseFile.rewrite(known_);
    BaseFile.write(text);
    BaseFile.close();
    known_ = BaseFile.stamp();
}

} // namespace catalog
