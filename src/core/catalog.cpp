#include "core/catalog.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <exception>
#include <functional>
#include <utility>

#include "platform/backup.h"
#include "platform/contenthash.h"
#include "platform/cp1251.h"

namespace catalog {

namespace {

// How the catalog file's text is written, as far as its lines tell.
struct TextEncoding {
    bool utf8 = false;
    int unreadLine = 0;         // the line from which it cannot be read, or 0
    std::size_t unreadFrom = 0; // where that line starts in the bytes
    // A Windows-1251 file whose lines after the first that told are still to be looked at.
    bool longLinesUnread = false;
};

enum class Says { Nothing, Cp1251, Utf8 };

// What a line beyond ASCII says of the file's encoding (Nothing for ASCII), after a first
// line with a byte-order mark or not; anyUtf8 is set where it is valid UTF-8.
Says whatLineSays(std::string_view line, bool marked, bool& anyUtf8) {
    const auto length = static_cast<std::size_t>(kLineLength);
    const codepage::Utf8Reading utf8 = codepage::readAsUtf8(line);
    if (utf8.valid && utf8.characters == line.size())
        return Says::Nothing; // ASCII
    anyUtf8 |= utf8.valid;
    // Spaces past position 165 (which may follow a record) make either reading as
    // long, so only a line of the exact length tells.
    return !utf8.valid                 ? Says::Cp1251
           : marked                    ? Says::Utf8
           : line.size() == length     ? Says::Cp1251
           : utf8.characters == length ? Says::Utf8
                                       : Says::Nothing;
}

// True when a line of a Windows-1251 file says UTF-8 after all: one longer than 165 bytes
// whose 165 characters are UTF-8.
bool saysUtf8InWindows1251(std::string_view line) {
    const auto length = static_cast<std::size_t>(kLineLength);
    if (line.size() <= length)
        return false;
    const codepage::Utf8Reading utf8 = codepage::readAsUtf8(line);
    return utf8.valid && utf8.characters == length;
}

// Lines this program writes are 165 bytes long, so a line of 165 bytes is Windows-1251,
// even where its bytes happen to be valid UTF-8; an editor that saves the catalog in
// UTF-8 makes its lines 165 characters long, and more bytes. A file is read as UTF-8 when
// it starts with the byte-order mark, or when the first line that tells the two apart is
// such a line. A later line that is the other, or one that is no UTF-8 at all in a UTF-8
// file, is where the file stops making sense. Once a line says Windows-1251, the lines
// after it are left to the walk that loads them (longLinesUnread).
TextEncoding encodingOf(std::string_view bytes) {
    const auto length = static_cast<std::size_t>(kLineLength);
    const platform::LineEnds ends = platform::lineEndsOf(bytes);
    // The byte-order marks are also letters a record's number may start with ("п»ї",
    // "яю"): a first line of 165 bytes is a line this program wrote, whatever they are.
    std::size_t firstLine = 0;
    bool marked = false;
    std::optional<Says> file;
    TextEncoding encoding;
    int lines = 0;
    bool anyUtf8 = false; // a line beyond ASCII that is valid UTF-8
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] != platform::kEndOfText && encoding.unreadLine == 0) {
        const platform::TextLine read = platform::lineAt(bytes, ends, at);
        const std::string_view line = read.text;
        if (++lines == 1) {
            firstLine = line.size();
            marked = line.starts_with(codepage::kUtf8ByteOrderMark) && firstLine != length;
            if (marked)
                file = Says::Utf8;
        }
        if (const Says says = whatLineSays(line, marked, anyUtf8); says != Says::Nothing) {
            if (!file)
                file = says;
            else if (*file != says)
                encoding.unreadLine = lines, encoding.unreadFrom = at;
        }
        at = read.next;
        // Once the file is Windows-1251, only a line longer than 165 bytes may be UTF-8
        // that says otherwise (saysUtf8InWindows1251()): the walk that loads the lines
        // looks at those.
        if (file == Says::Cp1251 && encoding.unreadLine == 0) {
            encoding.longLinesUnread = at < bytes.size();
            break;
        }
    }
    if (firstLine != length && codepage::isUtf16Text(bytes))
        return {false, 1, 0}; // no line of it reads in either
    // Valid UTF-8 throughout whose lines tell nothing (short lines written by hand) is
    // taken for UTF-8, as another editor writes it: this program never writes such a file.
    encoding.utf8 = file ? *file == Says::Utf8 : anyUtf8;
    return encoding;
}

} // namespace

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
    // What the backup is made of: the bytes as read (a file cut short by an encoding
    // that stops making sense refuses every rewrite, and so never comes to a backup).
    std::shared_ptr<const platform::Bytes> asRead;
    const TextEncoding encoding = encodingOf({text.data(), text.size()});
    if (encoding.utf8 || encoding.unreadLine != 0)
        hash = platform::contentHash({text.data(), text.size()}); // of the bytes on disk
    if (encoding.unreadLine != 0)
        text.resize(encoding.unreadFrom); // the records from there on would be nonsense
    if (encoding.utf8) {
        // Another editor saved the catalog in UTF-8: its characters, one byte each, are
        // what the records hold, and the next rewrite writes them in Windows-1251. The
        // bytes as read stay for the backup.
        platform::Bytes converted(text.size());
        converted.resize(
            codepage::utf8ToCp1251({text.data(), text.size()}, converted.data(), foreign));
        asRead = std::make_shared<const platform::Bytes>(std::move(text));
        text = std::move(converted);
    }
    // The lines after the first that told a Windows-1251 file are looked at as they load:
    // a long one that says UTF-8 is where the file stops making sense, as if cut there.
    int unreadLine = encoding.unreadLine;
    std::function<bool(std::string_view, int)> endsBefore;
    if (encoding.longLinesUnread) {
        endsBefore = [&unreadLine](std::string_view line, int number) {
            if (!saysUtf8InWindows1251(line))
                return false;
            unreadLine = number;
            return true;
        };
    }
    const RecordStore::Unkept unkept =
        records.appendFileText(std::move(text), actors, foreign, endsBefore);
    if (unreadLine != 0 && !hash)
        hash = platform::contentHash({records.lastText()->data(), records.lastText()->size()});
    CurRow += records.entryRow() - firstNew;
    if (failure)
        std::rethrow_exception(failure);
    const auto stamp = BaseFile.stamp();
    BaseFile.close();
    CurRow = records.entryRow();
    loaded_ = Loaded::Whole;
    if (unreadLine != 0)
        unkept_ = {Refusal::Kind::UnreadableEncoding, {}, unreadLine};
    else if (unkept.kind != RecordStore::Unkept::Kind::Nothing)
        unkept_ = {Refusal::Kind::Unkept, unkept, 0};
    else
        unkept_ = {};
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

Refusal Catalog::whyNotFromMemory() const {
    switch (loaded_) {
    case Loaded::NotOpened: return {Refusal::Kind::Unread, {}, 0};
    case Loaded::Partly: return {Refusal::Kind::Incomplete, {}, 0};
    case Loaded::Whole: break;
    }
    return unkept_;
}

Refusal Catalog::whyNotWritable() const {
    if (Refusal why = whyNotFromMemory())
        return why;
    // A file that has gone leaves nothing on disk to lose: the rewrite makes it anew.
    if (fileChangedSinceKnown())
        return {Refusal::Kind::Changed, {}, 0};
    return {};
}

namespace {

RewriteOutcome refused(const Refusal& why) {
    RewriteOutcome outcome;
    outcome.kind = RewriteOutcome::Kind::Refused;
    outcome.refusal = why;
    return outcome;
}

} // namespace

RewriteOutcome Catalog::rewrite(int n) {
    using Kind = RewriteOutcome::Kind;
    if (const Refusal why = whyNotFromMemory())
        return refused(why);
    // The whole text first: a record that cannot be written stops the rewrite before the
    // file is touched.
    std::string text;
    text.reserve(static_cast<std::size_t>(n) * (kLineLength + 2));
    for (int r = 1; r <= n; ++r) {
        if (!records.appendLine(r, text))
            return {Kind::NotWritable, {}, r, unwritableFields(records.row(r)), 0};
    }
    const RewriteOutcome changed = refused({Refusal::Kind::Changed, {}, 0});
    // Where the stamp says "maybe", the bytes decide before the file is held; the held file
    // must then still have the stamp that the bytes were found under.
    if (fileChangedSinceKnown())
        return changed;
    BaseFile.assign(BasePath);
    RewriteOutcome outcome;
    try {
        BaseFile.rewrite(known_ ? std::optional(known_->stamp) : std::nullopt);
        BaseFile.write(text);
        BaseFile.close();
    } catch (const platform::VersionChanged&) {
        // Another program wrote it between the look above and the replace, which left it be.
        return changed;
    } catch (const platform::os::ReplacedNotDurable& e) {
        // The new file is in place all the same: it is the version to replace next time.
        remember(e.placed, platform::contentHash(text));
        replaced();
        outcome.notDurable = e.ErrorCode;
        return outcome;
    }
    remember(*BaseFile.stamp(), platform::contentHash(text));
    replaced();
    return outcome;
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
