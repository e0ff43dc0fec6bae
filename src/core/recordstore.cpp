#include "core/recordstore.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/actorlist.h"

namespace catalog {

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
        observer_->beginInsertRows(r + 1, r + 1);
    }
    rows_.emplace_back();
    if (observer_)
        observer_->endInsertRows();
}

void RecordStore::append(std::span<const Record> records) {
    if (records.empty())
        return;
    // The entry row takes the first record; the rows of the others and a new entry row
    // come after it.
    const auto r = static_cast<std::size_t>(entryRow());
    store(rows_[r], records.front());
    if (observer_) {
        observer_->rowsChanged(entryRow(), entryRow());
        observer_->beginInsertRows(entryRow() + 1, entryRow() + static_cast<int>(records.size()));
    }
    rows_.resize(rows_.size() + records.size());
    for (std::size_t i = 1; i < records.size(); ++i)
        store(rows_[r + i], records[i]);
    if (observer_)
        observer_->endInsertRows();
}

void RecordStore::removeLast(int n) {
    assert(n >= 0 && n <= recordCount());
    if (n == 0)
        return;
    // The last records carry the numbers of their rows whatever they are: none to renumber.
    const int first = entryRow() - n;
    if (observer_)
        observer_->beginRemoveRows(first, entryRow() - 1);
    for (int r = first; r < entryRow(); ++r)
        release(rows_[static_cast<std::size_t>(r)]);
    rows_.erase(rows_.begin() + first, rows_.begin() + entryRow());
    if (observer_)
        observer_->endRemoveRows();
}

namespace {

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

RecordStore::Unkept
RecordStore::appendFileText(platform::Bytes text, ActorList& actors,
                            const std::vector<std::size_t>& foreign,
                            const std::function<bool(std::string_view, int)>& endsBefore) {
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
    const std::string_view all(text.data(), text.size());
    const platform::LineEnds ends = platform::lineEndsOf(all);
    const auto addLine = [&](const platform::TextLine& read, std::size_t offset) {
        std::string_view line = read.text;
        ++lines;
        stop = offset + line.size();
        // A break the file's lines do not end with is part of the line, and no line this
        // program writes holds one: a field with a line break of its own, whose fields are
        // then shown as they stand, out of place past it. (Finding the line's end has
        // already met any LF alone in it.)
        if (ends != platform::LineEnds::Cr &&
            (read.holdsLf || std::memchr(line.data(), '\r', line.size()) != nullptr))
            note(Unkept::Kind::LineBreakInside, lines);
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
    bool endedBefore = false;
    for (std::size_t at = 0; at < all.size() && all[at] != platform::kEndOfText;) {
        const platform::TextLine read = platform::lineAt(all, ends, at);
        if (read.text.size() > static_cast<std::size_t>(kLineLength) && endsBefore &&
            endsBefore(read.text, lines + 1)) {
            endedBefore = true;
            break;
        }
        addLine(read, at);
        at = read.next;
    }
    // Reading stops at the end, or at a byte 26 that starts a line: the end mark. Blank
    // text after it (more marks, line breaks, the padding of old editors) holds nothing.
    const std::size_t mark = lines == 0 ? 0 : pastLineBreak(all, stop);
    if (!endedBefore && mark < all.size() &&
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
    // One resize and plain copies: every line of a rewrite comes through here.
    const std::size_t at = out.size();
    out.resize(at + kLineLength + 2);
    char* const line = out.data() + at;
    std::memcpy(line, texts_[place.text]->data() + place.line, kLineLength);
    std::memset(line, ' ', kFieldWidths[colNum] - place.numLength);
    std::memcpy(line + kFieldWidths[colNum] - place.numLength, place.num.data(), place.numLength);
    line[kLineLength] = '\r';
    line[kLineLength + 1] = '\n';
    return true;
}

void RecordStore::replace(int r, Record record) {
    assert(r >= 1 && r <= recordCount());
    store(rows_[static_cast<std::size_t>(r)], std::move(record));
    if (observer_)
        observer_->rowsChanged(r, r);
}

void RecordStore::setNumber(int r, std::string number) {
    Row& place = rows_[static_cast<std::size_t>(r)];
    if (place.stored < 0 && number.size() <= place.num.size()) {
        number.copy(place.num.data(), number.size());
        place.numLength = static_cast<std::uint8_t>(number.size());
        return;
    }
    if (place.stored < 0) // a number too long to keep beside a loaded record
        store(place, Record(row(r)));
    stored_[static_cast<std::size_t>(place.stored)].Num = std::move(number);
}

void RecordStore::remove(int r) {
    assert(r >= 1 && r <= recordCount());
    if (observer_)
        observer_->beginRemoveRows(r, r);
    release(rows_[static_cast<std::size_t>(r)]);
    rows_.erase(rows_.begin() + r);
    for (int i = r; i < entryRow(); ++i)
        setNumber(i, std::to_string(i));
    if (observer_) {
        observer_->endRemoveRows();
        if (r < entryRow())
            observer_->rowsChanged(r, entryRow() - 1);
    }
}

std::vector<RecordStore::RowNumber> RecordStore::unusualNumbers(int from) const {
    std::vector<RowNumber> numbers;
    // Runs over every row below a deleted one: to_chars rather than a formatted print.
    char digits[16];
    for (int i = std::max(from, 1); i < entryRow(); ++i) {
        const std::string_view number = field(i, colNum);
        const char* const end = std::to_chars(digits, digits + sizeof digits, i).ptr;
        if (number != std::string_view(digits, static_cast<std::size_t>(end - digits)))
            numbers.push_back({i, std::string(number)});
    }
    return numbers;
}

void RecordStore::insert(int r, Record record, const std::vector<RowNumber>& numbers) {
    assert(r >= 1 && r <= entryRow());
    if (observer_)
        observer_->beginInsertRows(r, r);
    rows_.emplace(rows_.begin() + r);
    store(rows_[static_cast<std::size_t>(r)], std::move(record));
    auto given = numbers.begin();
    for (int i = r + 1; i < entryRow(); ++i) {
        while (given != numbers.end() && given->row < i)
            ++given;
        setNumber(i, given != numbers.end() && given->row == i ? given->number : std::to_string(i));
    }
    if (observer_) {
        observer_->endInsertRows();
        if (r + 1 < entryRow())
            observer_->rowsChanged(r + 1, entryRow() - 1);
    }
}

} // namespace catalog
