#include "catalog.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <exception>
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

const char* const kColumnTitles[kColumnCount] = {"Номер",
                                                 "Название фильма",
                                                 "Количество дисков",
                                                 "В главной роли",
                                                 "Последнее изменение",
                                                 "Примечание",
                                                 "Отдал (кому)",
                                                 "Дата"};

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

std::string problemList(const std::vector<FieldProblem>& problems) {
    std::string out;
    for (const FieldProblem& p : problems) {
        out += out.empty() ? "«" : ", «";
        out += kColumnTitles[p.column];
        out += p.fault == FieldFault::TooWide
                   ? "» (длиннее " + std::to_string(kFieldWidths[p.column]) + " символов)"
                   : "» (перевод строки)";
    }
    return out;
}

} // namespace

Record::Record(std::string num, std::string name, std::string kol, std::string rol,
               std::string date, std::string text, std::string out, std::string datOut)
    : Num(std::move(num)), Name(std::move(name)), Kol(std::move(kol)), Rol(std::move(rol)),
      Date(std::move(date)), Text(std::move(text)), Out(std::move(out)), DatOut(std::move(datOut)) {
}

Record::Record(const RecordView& view) {
    for (int c = 0; c < kColumnCount; ++c)
        (*this)[c].assign(view[c]);
}

RecordView::RecordView(const Record& record) {
    for (int c = 0; c < kColumnCount; ++c)
        (*this)[c] = record[c];
}

bool operator==(const RecordView& view, const Record& record) {
    return view == RecordView(record);
}

bool operator==(const Record& record, const RecordView& view) {
    return view == RecordView(record);
}

namespace {

// The field of a record or a view by its column.
template <class R> auto& fieldOf(R& record, int column) {
    switch (column) {
    case colNum: return record.Num;
    case colName: return record.Name;
    case colKol: return record.Kol;
    case colRol: return record.Rol;
    case colDate: return record.Date;
    case colText: return record.Text;
    case colOut: return record.Out;
    default: assert(column == colDatOut); return record.DatOut;
    }
}

} // namespace

std::string_view& RecordView::operator[](int column) {
    return fieldOf(*this, column);
}

std::string_view RecordView::operator[](int column) const {
    return fieldOf(*this, column);
}

std::string& Record::operator[](int column) {
    return fieldOf(*this, column);
}

const std::string& Record::operator[](int column) const {
    return fieldOf(*this, column);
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

namespace {

// Where the fields of a catalog line are, trimmed: offset and length of each from the
// line's start. Positions a short line does not reach count as spaces; characters after
// position 165 are ignored. The line is written as it stands when its first 165
// characters are what writing its fields gives, apart from the number: each field after
// it right-aligned behind spaces, nothing else in it.
struct FieldPlaces {
    std::array<std::uint8_t, kColumnCount> start{}, length{};
    bool writtenAsItStands = false;
};
FieldPlaces fieldPlaces(std::string_view line) {
    // Loading runs this for every line, so it works on the bytes directly, inline.
    constexpr std::uint64_t kEightSpaces = 0x2020202020202020u;
    FieldPlaces places;
    places.writtenAsItStands = line.size() >= static_cast<std::size_t>(kLineLength);
    const char* const text = line.data();
    const std::size_t size = line.size();
    for (int c = 0; c < kColumnCount; ++c) {
        std::size_t begin = static_cast<std::size_t>(kFieldStarts[c]);
        if (begin >= size)
            break;
        const std::size_t fieldEnd =
            std::min(size, begin + static_cast<std::size_t>(kFieldWidths[c]));
        std::size_t end = fieldEnd;
        // Fields are right-aligned: most of a field's leading part is spaces.
        for (std::uint64_t eight = 0; end - begin >= 8; begin += 8) {
            std::memcpy(&eight, text + begin, 8);
            if (eight != kEightSpaces)
                break;
        }
        bool onlySpaces = true;
        while (begin < end && isControlOrSpace(text[begin]))
            onlySpaces &= text[begin++] == ' ';
        while (end > begin && isControlOrSpace(text[end - 1]))
            --end;
        // Written again, a field is spaces and then its text: anything else before the
        // text (or in an empty field), or after it, makes the line another one.
        if (c != colNum && (!onlySpaces || (begin != end && end != fieldEnd)))
            places.writtenAsItStands = false;
        places.start[c] = static_cast<std::uint8_t>(begin);
        places.length[c] = static_cast<std::uint8_t>(end - begin);
    }
    return places;
}

} // namespace

Record readCatalogLine(std::string_view line) {
    const FieldPlaces places = fieldPlaces(line);
    Record record;
    for (int c = 0; c < kColumnCount; ++c)
        record[c].assign(line.substr(places.start[c], places.length[c]));
    return record;
}

std::vector<FieldProblem> unwritableFields(const RecordView& record) {
    std::vector<FieldProblem> problems;
    for (int c = 0; c < kColumnCount; ++c) {
        const std::string_view field = record[c];
        const auto width = static_cast<std::size_t>(kFieldWidths[c]);
        if (field.size() > width)
            problems.push_back({c, FieldFault::TooWide});
        // Reading ends a line at a CR or LF, and the catalog at a byte 26 that starts a
        // line, which a number filling its whole width would.
        else if (field.find_first_of("\r\n") != std::string_view::npos ||
                 (c == colNum && field.size() == width && field.front() == 26))
            problems.push_back({c, FieldFault::LineBreak});
    }
    return problems;
}

RecordNotWritable::RecordNotWritable(int r, std::vector<FieldProblem> p)
    : platform::Exception("Запись " + std::to_string(r) +
                          " не помещается в строку файла базы: " + problemList(p) + "."),
      row(r), problems(std::move(p)) {}

bool appendCatalogLine(const RecordView& record, std::string& out) {
    for (int c = 0; c < kColumnCount; ++c) {
        if (record[c].size() > static_cast<std::size_t>(kFieldWidths[c]))
            return false;
    }
    const std::size_t at = out.size();
    out.append(kLineLength, ' ');
    char* line = out.data() + at;
    for (int c = 0; c < kColumnCount; ++c) {
        const std::string_view field = record[c];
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

std::string catalogLine(const RecordView& record) {
    std::string line;
    line.reserve(kLineLength + 2);
    if (!appendCatalogLine(record, line))
        throw RecordNotWritable(0, unwritableFields(record));
    line.resize(kLineLength);
    return line;
}

// --- The store --------------------------------------------------------------------------

RecordStore::RecordStore() : rows_(2) {}

RecordView RecordStore::row(int r) const {
    if (r <= 0 || r >= entryRow())
        return {};
    const Row& row = rows_[static_cast<std::size_t>(r)];
    if (row.stored >= 0)
        return stored_[static_cast<std::size_t>(row.stored)];
    RecordView view;
    view.Num = std::string_view(row.num.data(), row.numLength);
    const char* line = texts_[row.text].data() + row.line;
    for (int c = 1; c < kColumnCount; ++c)
        view[c] = std::string_view(line + row.start[c - 1], row.length[c - 1]);
    return view;
}

std::string RecordStore::filmCell(int r, int column) const {
    if (r == 0)
        return header_[column == colNum ? 0 : 1];
    if (r >= entryRow() || r < 0)
        return {};
    const RecordView record = row(r);
    std::string cell(" ");
    cell += column == colNum ? record.Num : record.Name;
    return cell;
}

void RecordStore::setHeader(std::string numberHeader, std::string nameHeader) {
    header_[0] = std::move(numberHeader);
    header_[1] = std::move(nameHeader);
    if (observer_)
        observer_->rowsChanged(0, 0);
}

void RecordStore::store(Row& row, Record record) {
    if (row.stored < 0) {
        if (freeStored_.empty()) {
            row.stored = static_cast<std::int32_t>(stored_.size());
            stored_.emplace_back();
        } else {
            row.stored = freeStored_.back();
            freeStored_.pop_back();
        }
    }
    stored_[static_cast<std::size_t>(row.stored)] = std::move(record);
}

void RecordStore::release(Row& row) {
    if (row.stored >= 0) {
        stored_[static_cast<std::size_t>(row.stored)] = Record{};
        freeStored_.push_back(row.stored);
        row.stored = -1;
    }
}

void RecordStore::append(Record record) {
    const int r = entryRow();
    store(rows_[static_cast<std::size_t>(r)], std::move(record));
    if (observer_) {
        observer_->rowsChanged(r, r);
        observer_->beginInsertRow(r + 1);
    }
    rows_.emplace_back();
    if (observer_)
        observer_->endInsertRow();
}

void RecordStore::appendFileText(std::string text,
                                 const std::function<void(const RecordView&)>& added) {
    const auto textIndex = static_cast<std::uint32_t>(texts_.size());
    // One line of 167 bytes per record in a catalog this program wrote: room for that many
    // rows saves moving them again and again as they come.
    rows_.reserve(rows_.size() + text.size() / (kLineLength + 2) + 1);
    Row entry = std::move(rows_.back());
    rows_.pop_back();
    platform::forEachLine(text, [&](std::string_view line, std::size_t offset) {
        const std::string_view fields = line.substr(0, kLineLength);
        const FieldPlaces places = fieldPlaces(fields);
        // Only the positions of the fields count: a line blank there carries no record,
        // whatever stands past them (it would be written back as a blank line).
        if (std::all_of(places.length.begin(), places.length.end(),
                        [](std::uint8_t length) { return length == 0; }))
            return;
        Row& row = rows_.emplace_back();
        row.text = textIndex;
        row.line = offset;
        std::copy(places.start.begin() + 1, places.start.end(), row.start.begin());
        std::copy(places.length.begin() + 1, places.length.end(), row.length.begin());
        row.numLength = places.length[colNum];
        row.writtenAsItStands = places.writtenAsItStands;
        fields.copy(row.num.data(), row.numLength, places.start[colNum]);
        if (added) {
            RecordView record;
            record.Num = std::string_view(row.num.data(), row.numLength);
            for (int c = 1; c < kColumnCount; ++c)
                record[c] = line.substr(row.start[c - 1], row.length[c - 1]);
            added(record);
        }
    });
    rows_.push_back(std::move(entry));
    texts_.push_back(std::move(text));
}

bool RecordStore::appendLine(int r, std::string& out) const {
    const Row& place = rows_[static_cast<std::size_t>(r)];
    if (r <= 0 || r >= entryRow() || place.stored >= 0 || !place.writtenAsItStands)
        return appendCatalogLine(row(r), out);
    // A loaded line already in its written form, but for the number, which may have
    // changed since: the bytes as they are, the number put in its place.
    const std::size_t at = out.size();
    out.append(texts_[place.text], place.line, kLineLength);
    char* number = out.data() + at;
    std::memset(number, ' ', kFieldWidths[colNum] - place.numLength);
    std::memcpy(number + kFieldWidths[colNum] - place.numLength, place.num.data(), place.numLength);
    out.append("\r\n");
    return true;
}

void RecordStore::replace(int r, Record record) {
    assert(r >= 1 && r <= recordCount());
    store(rows_[static_cast<std::size_t>(r)], std::move(record));
    if (observer_)
        observer_->rowsChanged(r, r);
}

void RecordStore::remove(int r) {
    assert(r >= 1 && r <= recordCount());
    if (observer_)
        observer_->beginRemoveRow(r);
    release(rows_[static_cast<std::size_t>(r)]);
    rows_.erase(rows_.begin() + r);
    for (int i = r; i < entryRow(); ++i) {
        Row& place = rows_[static_cast<std::size_t>(i)];
        std::string number = std::to_string(i);
        if (place.stored < 0 && number.size() <= place.num.size()) {
            number.copy(place.num.data(), number.size());
            place.numLength = static_cast<std::uint8_t>(number.size());
            continue;
        }
        if (place.stored < 0) // a number too long to keep beside a loaded record
            store(place, Record(row(i)));
        stored_[static_cast<std::size_t>(place.stored)].Num = std::move(number);
    }
    if (observer_) {
        observer_->endRemoveRow();
        if (r < entryRow())
            observer_->rowsChanged(r, entryRow() - 1);
    }
}

// --- The actor list rule ----------------------------------------------------------------

const std::string* ActorList::add(std::string_view v) {
    if (v.empty() || contains(v))
        return nullptr;
    return &*items_.emplace(v).first;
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

    // The whole file at once; when reading fails part-way, the lines read whole before the
    // failure still count, each a complete record, and the failure is reported after.
    std::string text;
    std::exception_ptr failure;
    try {
        BaseFile.readAll(text);
    } catch (const platform::Exception&) {
        failure = std::current_exception();
        text.resize(platform::wholeLinesLength(text));
    }
    records.appendFileText(std::move(text), [this](const RecordView& record) {
        ++CurRow;
        const std::string* added = actors.add(record.Rol);
        if (added && onActorAdded)
            onActorAdded(*added);
    });
    if (failure)
        std::rethrow_exception(failure);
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
        if (!records.appendLine(r, text))
            throw RecordNotWritable(r, unwritableFields(records.row(r)));
    }
    BaseFile.assign(BasePath);
    BaseFile.rewrite(known_);
    BaseFile.write(text);
    BaseFile.close();
    known_ = BaseFile.stamp();
}

} // namespace catalog
