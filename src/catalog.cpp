#include "catalog.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <exception>
#include <utility>

#include "platform/backup.h"
#include "platform/contenthash.h"
#include "platform/cp1251.h"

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

namespace {

// The refusal of a file that holds more than its records, with the place named (UTF-8).
std::string unkeptMessage(const RecordStore::Unkept& u, const char* const titles[]) {
    using Kind = RecordStore::Unkept::Kind;
    const std::string keep = " Чтобы не потерять это, изменения в файл не записываются. "
                             "Закройте программу и проверьте файл.";
    switch (u.kind) {
    case Kind::Nothing: break;
    case Kind::TextAfterEnd:
        return "В файле базы \"base.txt\" строка " + std::to_string(u.line) +
               " начинается со знака конца файла (байт 26), а после него есть ещё текст, "
               "которого программа не показывает." + keep;
    case Kind::LongLine:
        return "В файле базы \"base.txt\" строка " + std::to_string(u.line) +
               " длиннее " + std::to_string(kLineLength) +
               " символов, и её конец программа не показывает." + keep;
    case Kind::ForeignCharacter:
        return "Файл базы \"base.txt\" сохранён в кодировке UTF-8, и в записи " +
               std::to_string(u.row) + " (строка " + std::to_string(u.line) + ") в поле «" +
               titles[u.column] +
               "» есть символы, которых нет в кодировке Windows-1251: программа показывает их "
               "знаком «?»." + keep;
    }
    return {};
}

} // namespace

const char kReadsAsUtf8Message[] =
    "Изменения не записаны: записанный так файл базы \"base.txt\" при следующем запуске "
    "прочитался бы как текст в кодировке UTF-8, и буквы в записях стали бы другими. "
    "Измените в записях сочетания букв и знаков вне латиницы.";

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

// A field of a catalog line, trimmed, as a view of the line; positions a short line does
// not reach count as spaces. In its written form when writing the field again gives the
// same characters: spaces and then the text, right up to the field's end.
struct LineField {
    std::string_view text;
    bool inWrittenForm = false;
};
LineField lineField(std::string_view line, int column) {
    // Runs for the fields of every line loaded, so it works on the bytes directly, inline.
    constexpr std::uint64_t kEightSpaces = 0x2020202020202020u;
    const auto start = static_cast<std::size_t>(kFieldStarts[column]);
    const auto width = static_cast<std::size_t>(kFieldWidths[column]);
    if (start >= line.size())
        return {};
    const char* const text = line.data();
    std::size_t begin = start;
    std::size_t end = std::min(line.size(), start + width);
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
    return {line.substr(begin, end - begin), onlySpaces && (begin == end || end == start + width)};
}

// True when no field of the line holds anything.
bool blankLine(std::string_view line) {
    for (int c = 0; c < kColumnCount; ++c) {
        if (!lineField(line, c).text.empty())
            return false;
    }
    return true;
}

// True when the line's first 165 characters are what writing its fields gives, apart from
// the number.
bool lineInWrittenForm(std::string_view line) {
    if (line.size() < static_cast<std::size_t>(kLineLength))
        return false;
    for (int c = colNum + 1; c < kColumnCount; ++c) {
        if (!lineField(line, c).inWrittenForm)
            return false;
    }
    return true;
}

} // namespace

Record readCatalogLine(std::string_view line) {
    Record record;
    for (int c = 0; c < kColumnCount; ++c)
        record[c].assign(lineField(line, c).text);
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
    for (int c = 0; c < kColumnCount; ++c)
        view[c] = loadedField(row, c);
    return view;
}

std::string_view RecordStore::field(int r, int column) const {
    if (r <= 0 || r >= entryRow())
        return {};
    const Row& row = rows_[static_cast<std::size_t>(r)];
    if (row.stored >= 0)
        return stored_[static_cast<std::size_t>(row.stored)][column];
    return loadedField(row, column);
}

std::string_view RecordStore::loadedLine(const Row& row) const {
    return {texts_[row.text]->data() + row.line, row.lineLength};
}

std::string_view RecordStore::loadedField(const Row& row, int column) const {
    if (column == colNum)
        return {row.num.data(), row.numLength};
    return lineField(loadedLine(row), column).text;
}

std::string RecordStore::filmCell(int r, int column) const {
    if (r == 0)
        return header_[column == colNum ? 0 : 1];
    if (r >= entryRow() || r < 0)
        return {};
    std::string cell(" ");
    cell += field(r, column == colNum ? colNum : colName);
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

namespace {

// The column whose positions hold character pos (0-based) of a line.
int columnAt(std::size_t pos) {
    int c = kColumnCount - 1;
    while (c > 0 && static_cast<std::size_t>(kFieldStarts[c]) > pos)
        --c;
    return c;
}

// Where reading stopped after a line that ended at stop: past its line break, if any.
std::size_t pastLineBreak(std::string_view text, std::size_t stop) {
    if (stop < text.size() && text[stop] == '\r') {
        ++stop;
        if (stop < text.size() && text[stop] == '\n')
            ++stop;
    } else if (stop < text.size() && text[stop] == '\n') {
        ++stop;
    }
    return stop;
}

} // namespace

RecordStore::Unkept RecordStore::appendFileText(platform::Bytes text, ActorList& actors,
                                                const std::vector<std::size_t>& foreign) {
    Unkept unkept;
    const auto note = [&](Unkept::Kind kind, int line, int row = 0, int column = 0) {
        if (unkept.kind == Unkept::Kind::Nothing)
            unkept = {kind, line, row, column};
    };
    int lines = 0;
    std::size_t stop = 0; // where the last line read ended, before its break
    auto nextForeign = foreign.begin();
    const auto textIndex = static_cast<std::uint32_t>(texts_.size());
    // One line of 167 bytes per record in a catalog this program wrote: room for that many
    // rows saves moving them again and again as they come.
    rows_.reserve(rows_.size() + text.size() / (kLineLength + 2) + 1);
    Row entry = std::move(rows_.back());
    rows_.pop_back();
    const auto addLine = [&](std::string_view line, std::size_t offset) {
        ++lines;
        stop = offset + line.size();
        // What stands past position 165 is not read, but spaces are all a rewrite may drop.
        if (line.size() > static_cast<std::size_t>(kLineLength) &&
            line.find_first_not_of(' ', kLineLength) != std::string_view::npos)
            note(Unkept::Kind::LongLine, lines);
        line = line.substr(0, kLineLength);
        // Only the positions of the fields count: a line blank there carries no record,
        // whatever stands past them (it would be written back as a blank line). The other
        // fields are found when they are read.
        const std::string_view number = lineField(line, colNum).text;
        if (number.empty() && blankLine(line))
            return;
        // A character without a byte stands in the fields as "?": one in a field that is
        // read (positions the trimming drops hold only bytes 0..32) cannot be written back.
        for (; nextForeign != foreign.end() && *nextForeign < offset + line.size(); ++nextForeign) {
            if (*nextForeign >= offset)
                note(Unkept::Kind::ForeignCharacter, lines, static_cast<int>(rows_.size()),
                     columnAt(*nextForeign - offset));
        }
        Row& row = rows_.emplace_back();
        row.text = textIndex;
        row.line = offset;
        row.lineLength = static_cast<std::uint8_t>(line.size());
        number.copy(row.num.data(), number.size());
        row.numLength = static_cast<std::uint8_t>(number.size());
        actors.offer(lineField(line, colRol).text);
    };
    const std::string_view all(text.data(), text.size());
    platform::forEachLine(all, addLine);
    // Reading stops at the end, or at a byte 26 that starts a line: the end mark. Blank
    // text after it (more marks, line breaks, the padding of old editors) holds nothing.
    const std::size_t mark = lines == 0 ? 0 : pastLineBreak(all, stop);
    if (mark < all.size() &&
        std::any_of(all.begin() + static_cast<std::ptrdiff_t>(mark) + 1, all.end(),
                    [](char c) { return !isControlOrSpace(c); }))
        note(Unkept::Kind::TextAfterEnd, lines + 1);
    rows_.push_back(std::move(entry));
    texts_.push_back(std::make_shared<const platform::Bytes>(std::move(text)));
    return unkept;
}

bool RecordStore::inWrittenForm(const Row& row) const {
    if (row.form == Row::Form::Unknown)
        row.form = lineInWrittenForm(loadedLine(row)) ? Row::Form::Written : Row::Form::Other;
    return row.form == Row::Form::Written;
}

bool RecordStore::appendLine(int r, std::string& out) const {
    if (r <= 0 || r >= entryRow())
        return appendCatalogLine(RecordView{}, out);
    const Row& place = rows_[static_cast<std::size_t>(r)];
    if (place.stored >= 0 || !inWrittenForm(place))
        return appendCatalogLine(row(r), out);
    // A loaded line already in its written form, but for the number, which may have
    // changed since: the bytes as they are, the number put in its place.
    const std::size_t at = out.size();
    out.append(texts_[place.text]->data() + place.line, kLineLength);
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

std::uint64_t ActorList::hashOf(std::string_view v) {
    // Names are short: each eight bytes are multiplied by a constant of their own, all at
    // once rather than one after the other, and the sum is mixed.
    static constexpr std::uint64_t kOdd[8] = {
        0x9E3779B97F4A7C15u, 0xBF58476D1CE4E5B9u, 0x94D049BB133111EBu, 0xD6E8FEB86659FD93u,
        0xA0761D6478BD642Fu, 0xE7037ED1A0B428DBu, 0x8EBC6AF09C88C6E3u, 0x589965CC75374CC3u};
    const auto eightAt = [&](std::size_t at) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, v.data() + at, 8);
        return eight;
    };
    std::uint64_t sum = v.size();
    std::size_t at = 0;
    for (; at + 8 <= v.size(); at += 8)
        sum += eightAt(at) * kOdd[(at / 8) % 8];
    // The last eight bytes again rather than a copy of fewer: a fixed-size read is one load.
    std::uint64_t rest = 0;
    if (v.size() >= 8) {
        rest = eightAt(v.size() - 8);
    } else {
        for (const char c : v)
            rest = rest << 8 | static_cast<unsigned char>(c);
    }
    sum += (rest ^ kOdd[0]) * kOdd[7];
    sum ^= sum >> 32;
    sum *= kOdd[3];
    return sum ^ (sum >> 29);
}

std::size_t ActorList::slotOf(std::string_view v, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (slots_[i] == 0)
            return i;
        const Item& item = items_[slots_[i] - 1];
        if (item.hash == hash && item.bytes == v)
            return i;
    }
}

bool ActorList::contains(std::string_view v) const {
    return !v.empty() && !slots_.empty() && slots_[slotOf(v, hashOf(v))] != 0;
}

namespace {

// The table size that holds n items at most three quarters full.
std::size_t slotsFor(std::size_t n) {
    return std::bit_ceil(std::max<std::size_t>(64, n + n / 3 + 1));
}

} // namespace

void ActorList::reserve(std::size_t n) {
    items_.reserve(size() + n);
    if (slotsFor(size() + n) > slots_.size())
        rehash(slotsFor(size() + n));
}

std::string_view ActorList::add(std::string_view v) {
    if (v.empty())
        return {};
    if (slotsFor(size() + 1) > slots_.size())
        rehash(2 * slotsFor(size() + 1));
    const std::uint64_t hash = hashOf(v);
    std::uint32_t& slot = slots_[slotOf(v, hash)];
    if (slot != 0)
        return {};
    items_.push_back({hash, keep(v)});
    slot = static_cast<std::uint32_t>(items_.size());
    return items_.back().bytes;
}

void ActorList::rehash(std::size_t slots) {
    slots_.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::size_t k = 0; k < items_.size(); ++k) {
        std::size_t i = items_[k].hash & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = static_cast<std::uint32_t>(k + 1);
    }
}

std::string_view ActorList::keep(std::string_view v) {
    constexpr std::size_t kBlock = 64 * 1024;
    // A long item gets a block of its own, so that the current block's room is not wasted.
    if (v.size() > kBlock / 4) {
        blocks_.insert(blocks_.begin(), std::make_unique_for_overwrite<char[]>(v.size()));
        v.copy(blocks_.front().get(), v.size());
        return {blocks_.front().get(), v.size()};
    }
    if (v.size() > blockLeft_) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
        blockLeft_ = kBlock;
    }
    char* at = blocks_.back().get() + (kBlock - blockLeft_);
    v.copy(at, v.size());
    blockLeft_ -= v.size();
    return {at, v.size()};
}

// --- The catalog ------------------------------------------------------------------------

bool Catalog::createEmptyFile() {
    BaseFile.assign(BasePath);
    if (!BaseFile.createNew())
        return false;
    remember(*BaseFile.stamp(), platform::contentHash({}));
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
    platform::Bytes text;
    std::exception_ptr failure;
    try {
        BaseFile.readAll(text);
    } catch (const platform::Exception&) {
        failure = std::current_exception();
        text.resize(platform::wholeLinesLength({text.data(), text.size()}));
    }
    const int firstNew = records.entryRow();
    // Room for a new actor on every line, counting lines of the length this program writes.
    actors.reserve(text.size() / (kLineLength + 2) + 1);
    std::optional<std::uint64_t> hash;
    std::vector<std::size_t> foreign;
    std::shared_ptr<const platform::Bytes> asRead;
    if (codepage::isUtf8Text({text.data(), text.size()})) {
        hash = platform::contentHash({text.data(), text.size()}); // of the bytes on disk
        // Another editor saved the catalog in UTF-8: its characters, one byte each, are
        // what the records hold, and the next rewrite writes them in Windows-1251. The
        // bytes as read stay for the backup.
        platform::Bytes converted(text.size());
        converted.resize(codepage::utf8ToCp1251({text.data(), text.size()}, converted.data(), foreign));
        asRead = std::make_shared<const platform::Bytes>(std::move(text));
        text = std::move(converted);
    }
    const RecordStore::Unkept unkept = records.appendFileText(std::move(text), actors, foreign);
    CurRow += records.entryRow() - firstNew;
    if (failure)
        std::rethrow_exception(failure);
    const auto stamp = BaseFile.stamp();
    BaseFile.close();
    CurRow = records.entryRow();
    loaded_ = Loaded::Whole;
    unkept_ = unkeptMessage(unkept, kColumnTitles);
    if (hash)
        remember(*stamp, *hash);
    else
        remember(*stamp, 0, records.lastText()); // the store holds the bytes as they were read
    if (!asRead)
        asRead = records.lastText();
    // The backup keeps the file that the run's first rewrite replaces: the one read before.
    if (!rewritten_)
        readAtStart_ = asRead && !asRead->empty() ? std::move(asRead) : nullptr;
}

void Catalog::remember(const platform::FileStamp& stamp, std::uint64_t hash,
                       std::shared_ptr<const platform::Bytes> unhashed) const {
    known_ = KnownVersion{stamp, hash, std::move(unhashed), platform::os::timeMayRepeat(stamp)};
}

std::uint64_t Catalog::knownHash() const {
    if (known_->unhashed) {
        known_->hash = platform::contentHash({known_->unhashed->data(), known_->unhashed->size()});
        known_->unhashed.reset();
    }
    return known_->hash;
}

namespace {
constexpr std::size_t kComparedPiece = 64 * 1024;
// How long a comparison of the bytes stands: the check before an operation changes the
// records in memory and the rewrite that ends it are this close, and a write by another
// program in between is no likelier than one during the rewrite itself.
constexpr auto kComparisonStands = std::chrono::milliseconds(50);
} // namespace

bool Catalog::fileChangedSinceKnown() const {
    const auto now = platform::os::currentStamp(BasePath);
    if (!known_ || !now)
        return false;
    if (*now == known_->stamp &&
        (!known_->timeMayRepeat ||
         std::chrono::steady_clock::now() - known_->compared < kComparisonStands))
        return false;
    if (now->size != known_->stamp.size)
        return true;
    // A piece at a time: a buffer for the whole file would cost more in fresh pages than
    // reading and hashing it.
    platform::TextFile file;
    file.assign(BasePath);
    file.reset();
    const auto piece = std::make_unique_for_overwrite<char[]>(kComparedPiece);
    platform::ContentHasher hasher;
    while (const std::size_t n = file.readSome(piece.get(), kComparedPiece))
        hasher.add({piece.get(), n});
    const platform::FileStamp read = *file.stamp();
    file.close();
    const std::uint64_t hash = hasher.value();
    if (hash != knownHash())
        return true;
    // The same bytes: this is the known version, by the stamp it has now.
    remember(read, hash);
    known_->compared = std::chrono::steady_clock::now();
    return false;
}

std::string Catalog::whyNotFromMemory() const {
    switch (loaded_) {
    case Loaded::NotOpened: return kUnreadCatalogMessage;
    case Loaded::Partly: return kIncompleteCatalogMessage;
    case Loaded::Whole: break;
    }
    return unkept_;
}

std::string Catalog::whyNotWritable() const {
    if (std::string why = whyNotFromMemory(); !why.empty())
        return why;
    // A file that has gone leaves nothing on disk to lose: the rewrite makes it anew.
    if (fileChangedSinceKnown())
        return kChangedCatalogMessage;
    return {};
}

CatalogNotDurable::CatalogNotDurable(int code)
    : platform::EInOutError(
          code, "Изменения записаны в файл базы \"base.txt\", но система не подтвердила, что "
                "они сохранятся при внезапном отключении питания (" +
                    platform::ioErrorText(code) + ").") {}

void Catalog::rewrite(int n) {
    if (std::string why = whyNotFromMemory(); !why.empty())
        throw platform::Exception(why);
    // The whole text first: a record that cannot be written stops the rewrite before the
    // file is touched.
    std::string text;
    text.reserve(static_cast<std::size_t>(n) * (kLineLength + 2));
    for (int r = 1; r <= n; ++r) {
        if (!records.appendLine(r, text))
            throw RecordNotWritable(r, unwritableFields(records.row(r)));
    }
    // Loading takes a file that is valid UTF-8 with letters of several bytes for UTF-8:
    // Windows-1251 text that happens to be so would come back as other letters.
    if (codepage::isUtf8Text(text))
        throw platform::Exception(kReadsAsUtf8Message);
    // Where the stamp says "maybe", the bytes decide before the file is held; the held file
    // must then still have the stamp that the bytes were found under.
    if (fileChangedSinceKnown())
        throw platform::FileChanged();
    BaseFile.assign(BasePath);
    BaseFile.rewrite(known_ ? std::optional(known_->stamp) : std::nullopt);
    BaseFile.write(text);
    try {
        BaseFile.close();
    } catch (const platform::os::ReplacedNotDurable& e) {
        // The new file is in place all the same: it is the version to replace next time.
        remember(e.placed, platform::contentHash(text));
        replaced();
        throw CatalogNotDurable(e.ErrorCode);
    }
    remember(*BaseFile.stamp(), platform::contentHash(text));
    replaced();
}

void Catalog::replaced() {
    // Whatever the user does today, the catalog they started with can be had back. The
    // backup changes only once the new catalog has replaced the one read (a failed save
    // leaves it as it was), and it is written from the bytes read, never made a name of
    // the live file, which an editor writing base.txt in place would change with it.
    if (!rewritten_) {
        rewritten_ = true;
        backupDue_ = readAtStart_ && !BackupPath.empty();
    }
    keepTheCatalogAsRead(false);
}

void Catalog::keepTheCatalogAsRead(bool atEnd) {
    if (!backupDue_)
        return;
    const platform::BackupOutcome outcome =
        platform::writeBackup(BackupPath, {readAtStart_->data(), readAtStart_->size()}, BasePath);
    if (outcome.kind != platform::BackupOutcome::Kind::Failed) {
        backupDue_ = false;
        readAtStart_.reset();
        return;
    }
    // Another program that had the backup open a moment too long (a scan, a backup tool)
    // has let go by the next save: only a backup refused again is worth a word.
    if ((backupFailedBefore_ || atEnd) && !backupToldOf_) {
        backupToldOf_ = true;
        backupNotice_ = StaleBackup{outcome.code};
    }
    backupFailedBefore_ = true;
}

void Catalog::endRun() {
    keepTheCatalogAsRead(true);
}

std::optional<StaleBackup> Catalog::takeBackupNotice() {
    return std::exchange(backupNotice_, std::nullopt);
}

} // namespace catalog
