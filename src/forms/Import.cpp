#include "forms/Import.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/application.h"
#include "forms/catalogmessages.h"

namespace {

// About as many rows as the window shows at its first size; the preview reads no further.
constexpr int kPreviewRows = 20;
// A column of long cells is shown this wide at most; the user may widen it.
constexpr int kWidestColumn = 240;
constexpr QSize kInitialSize{720, 480};
constexpr QSize kButtonSize{81, 25};

QLabel* makeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The first rows of the table as the choices read them: the cells as they will be stored,
// the columns headed by the table's own names, the rows by their lines in the file.
class ImportPreviewModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void load(const std::vector<tableimport::PreviewRow>& rows,
              const std::vector<std::string>& names) {
        beginResetModel();
        names_.clear();
        for (const std::string& name : names)
            names_ << QString::fromStdString(name);
        lines_.clear();
        cells_.clear();
        for (const tableimport::PreviewRow& row : rows) {
            lines_.push_back(row.line);
            QStringList cells;
            for (const std::string& cell : row.cells) {
                // A line break of a cell becomes a space as it is stored (or the row is
                // left out); a grid row has room for one line.
                QString text = QString::fromStdString(cell);
                text.replace(QLatin1String("\r\n"), QLatin1String(" "));
                text.replace(QLatin1Char('\r'), QLatin1Char(' '));
                text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                cells << text;
            }
            cells_.push_back(cells);
        }
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(cells_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(names_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return cells_[static_cast<std::size_t>(index.row())].value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section < static_cast<int>(lines_.size())
                       ? QVariant(lines_[static_cast<std::size_t>(section)])
                       : QVariant();
        // A table without a header row: its columns by their numbers.
        const QString name = names_.value(section);
        return name.isEmpty() ? QString::number(section + 1) : name;
    }

private:
    QStringList names_;
    std::vector<int> lines_;
    std::vector<QStringList> cells_;
};

TfmImport::TfmImport(QWidget* parent) : controls::Form(parent) {
    setWindowTitle(QStringLiteral("Импорт из таблицы"));
    // A table wider than the screen deserves all of it: the window can be sized and
    // maximised, and closing it cancels.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);

    lbFile = makeLabel(QString(), Panel1);
    lbEncoding = makeLabel(QStringLiteral("&Кодировка:"), Panel1);
    cbEncoding = new QComboBox(Panel1);
    cbEncoding->setAccessibleName(QStringLiteral("Кодировка:"));
    using tableimport::Encoding;
    const std::pair<QString, Encoding> encodings[] = {
        {QStringLiteral("Определить"), Encoding::Detect},
        {QStringLiteral("UTF-8"), Encoding::Utf8},
        {QStringLiteral("Windows-1251"), Encoding::Windows1251},
        {QStringLiteral("UTF-16"), Encoding::Utf16}};
    for (const auto& [text, encoding] : encodings)
        cbEncoding->addItem(text, static_cast<int>(encoding));
    lbEncoding->setBuddy(cbEncoding);

    lbSeparator = makeLabel(QStringLiteral("&Разделитель:"), Panel1);
    cbSeparator = new QComboBox(Panel1);
    cbSeparator->setAccessibleName(QStringLiteral("Разделитель:"));
    cbSeparator->addItem(QStringLiteral("Определить"), int(tableimport::kDetectSeparator));
    for (const char separator : tableimport::kSeparators)
        cbSeparator->addItem(separator == '\t' ? QStringLiteral("табуляция")
                                               : QString(QLatin1Char(separator)),
                             int(separator));
    lbSeparator->setBuddy(cbSeparator);

    chHeaderRow = new QCheckBox(QStringLiteral("Первая строка — &названия столбцов"), Panel1);
    chHeaderRow->setAccessibleName(QStringLiteral("Первая строка — названия столбцов"));

    lbNotice = makeLabel(QString(), Panel1);
    lbNotice->setWordWrap(true);
    lbNotice->hide();

    pnFields = new QWidget(Panel1);
    fieldsClip_ = new QWidget(pnFields);
    model_ = new ImportPreviewModel(this);
    sgPreview = new QTableView(Panel1);
    sgPreview->setModel(model_);
    sgPreview->setAccessibleName(QStringLiteral("Первые строки таблицы"));
    sgPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgPreview->setTabKeyNavigation(false);
    sgPreview->setWordWrap(false);
    // Pixel by pixel, so that the choices above the columns follow them smoothly.
    sgPreview->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    sgPreview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgPreview->horizontalHeader()->setSectionsClickable(false);
    sgPreview->horizontalHeader()->setHighlightSections(false);

    chFit = new QCheckBox(QStringLiteral("&Подогнать значения под поля каталога"), Panel1);
    chFit->setAccessibleName(QStringLiteral("Подогнать значения под поля каталога"));
    lbCounts = makeLabel(QString(), Panel1);
    lbCounts->setWordWrap(true);
    lbCounts->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    btAdd = new QPushButton(QStringLiteral("&Добавить"), Panel1);
    btAdd->setAccessibleName(QStringLiteral("Добавить"));
    btCancel = new QPushButton(QStringLiteral("Отмена"), Panel1);
    btCancel->setAccessibleName(QStringLiteral("Отмена"));
    btAdd->setDefault(true);
    for (QPushButton* button : {btAdd, btCancel})
        button->setMinimumSize(kButtonSize);

    auto* layout = new QVBoxLayout(Panel1);
    layout->addWidget(lbFile);
    auto* reading = new QHBoxLayout;
    reading->addWidget(lbEncoding);
    reading->addWidget(cbEncoding);
    reading->addSpacing(16);
    reading->addWidget(lbSeparator);
    reading->addWidget(cbSeparator);
    reading->addSpacing(16);
    reading->addWidget(chHeaderRow);
    reading->addStretch();
    layout->addLayout(reading);
    layout->addWidget(lbNotice);
    auto* table = new QVBoxLayout;
    table->setSpacing(0);
    table->addWidget(pnFields);
    table->addWidget(sgPreview, 1);
    layout->addLayout(table, 1);
    layout->addWidget(chFit);
    layout->addWidget(lbCounts);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btAdd);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);

    connect(cbEncoding, &QComboBox::activated, this,
            controls::guarded([this] { encodingChosen(); }));
    connect(cbSeparator, &QComboBox::activated, this,
            controls::guarded([this] { separatorChosen(); }));
    connect(chHeaderRow, &QCheckBox::clicked, this,
            controls::guarded([this] { headerRowChosen(); }));
    connect(chFit, &QCheckBox::clicked, this, controls::guarded([this] { recount(); }));
    connect(btAdd, &QPushButton::clicked, this, controls::guarded([this] { btAddClick(); }));
    connect(btCancel, &QPushButton::clicked, this, controls::guarded([this] { btCancelClick(); }));

    // The choices follow the columns under them wherever the preview puts them.
    connect(sgPreview->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { placeFieldChoices(); });
    connect(sgPreview->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { placeFieldChoices(); });
    sgPreview->viewport()->installEventFilter(this);
    pnFields->installEventFilter(this);

    resize(kInitialSize);
    layOutControls();
}

TfmImport::~TfmImport() = default;

void TfmImport::load(const QString& path, platform::Bytes bytes, tableimport::Rules rules,
                     int recordsBefore) {
    bytes_ = std::move(bytes);
    rules_ = std::move(rules);
    recordsBefore_ = recordsBefore;
    choices_ = {};
    cbEncoding->setCurrentIndex(0);
    cbSeparator->setCurrentIndex(0);
    chFit->setChecked(true);
    lbFile->setText(QStringLiteral("Файл: ") + QFileInfo(path).fileName());
    lbFile->setToolTip(QDir::toNativeSeparators(path));
    reread();
    // Every table starts at its top left, wherever the last one was left.
    sgPreview->scrollToTop();
    sgPreview->horizontalScrollBar()->setValue(0);
}

void TfmImport::release() {
    platform::Bytes().swap(bytes_);
    result_ = {};
    layout_ = {};
    model_->load({}, {});
    showFieldChoices();
}

void TfmImport::reread() {
    layout_ = tableimport::settle(bytes(), rules_, choices_);
    // Fields chosen for the columns of another reading (another separator) mean nothing
    // for these: they are guessed anew.
    if (choices_.fields && choices_.fields->size() != layout_.columnNames.size()) {
        choices_.fields.reset();
        layout_ = tableimport::settle(bytes(), rules_, choices_);
    }
    chHeaderRow->setChecked(layout_.headerRow);
    const bool disagree =
        choices_.encoding == tableimport::Encoding::Detect && layout_.disagreeingLine > 0;
    lbNotice->setText(
        disagree ? catalogmessages::encodingDisagrees(layout_.encoding, layout_.disagreeingLine)
                 : QString());
    lbNotice->setVisible(disagree);
    model_->load(tableimport::preview(bytes(), layout_, kPreviewRows), layout_.columnNames);
    showFieldChoices();
    sizeColumns();
    recount();
}

void TfmImport::recount() {
    result_ = tableimport::readTable(bytes(), rules_, recordsBefore_,
                                     layout_.asChoices(chFit->isChecked()));
    lbCounts->setText(catalogmessages::importCounts(result_));
    // Without film names (or rows) there is nothing to add: the line says why.
    btAdd->setEnabled(result_.refusal == tableimport::TableRefusal::None);
}

void TfmImport::encodingChosen() {
    choices_.encoding = static_cast<tableimport::Encoding>(cbEncoding->currentData().toInt());
    reread();
}

void TfmImport::separatorChosen() {
    choices_.separator = static_cast<char>(cbSeparator->currentData().toInt());
    reread();
}

void TfmImport::headerRowChosen() {
    choices_.headerRow = chHeaderRow->isChecked();
    reread();
}

void TfmImport::fieldChosen(int c) {
    std::vector<int> fields = layout_.fields;
    const auto show = [this, &fields](int column, int field) {
        fields[static_cast<std::size_t>(column)] = field;
        fieldChoice(column)->setCurrentIndex(fieldChoice(column)->findData(field));
    };
    // Arrow keys on a closed choice pass over the fields on their way: one passed over
    // goes back to the column that filled it.
    if (taken_.column == c && taken_.from >= 0)
        show(taken_.from, taken_.field);
    taken_ = {c, -1, tableimport::kNotRead};
    const int field = fieldChoice(c)->currentData().toInt();
    // Each field comes from one column only.
    if (field != tableimport::kNotRead)
        for (int other = 0; other < columnCount(); ++other)
            if (other != c && fields[static_cast<std::size_t>(other)] == field) {
                show(other, tableimport::kNotRead);
                taken_ = {c, other, field};
            }
    fields[static_cast<std::size_t>(c)] = field;
    layout_.fields = fields;
    choices_.fields = std::move(fields);
    recount();
}

void TfmImport::showFieldChoices() {
    const int columns = static_cast<int>(layout_.fields.size());
    while (columnCount() > columns) {
        delete fieldChoices_.back();
        fieldChoices_.pop_back();
    }
    while (columnCount() < columns) {
        const int c = columnCount();
        auto* box = new QComboBox(fieldsClip_);
        box->addItem(QStringLiteral("Не читать"), tableimport::kNotRead);
        for (int field = catalog::colName; field < catalog::kColumnCount; ++field)
            box->addItem(catalogmessages::columnTitle(field), field);
        connect(box, &QComboBox::activated, this, controls::guarded([this, c] { fieldChosen(c); }));
        box->installEventFilter(this);
        box->show();
        fieldChoices_.push_back(box);
    }
    // In the order of the columns, between the reading's choices and the preview.
    QWidget* before = chHeaderRow;
    for (int c = 0; c < columns; ++c) {
        QComboBox* box = fieldChoice(c);
        const QString name = layout_.columnNames[static_cast<std::size_t>(c)].empty()
                                 ? QString()
                                 : QStringLiteral(": ") +
                                       QString::fromStdString(layout_.columnNames[std::size_t(c)]);
        box->setAccessibleName(QStringLiteral("Столбец %1").arg(c + 1) + name);
        box->setCurrentIndex(std::max(0, box->findData(layout_.fields[std::size_t(c)])));
        setTabOrder(before, box);
        before = box;
    }
    setTabOrder(before, sgPreview);
    setTabOrder(sgPreview, chFit);
    setTabOrder(chFit, btAdd);
    setTabOrder(btAdd, btCancel);
}

void TfmImport::sizeColumns() {
    // Every column at least as wide as its choice, so that each choice can be read.
    const int least = fieldChoices_.empty() ? 0 : fieldChoices_.front()->sizeHint().width();
    QHeaderView* header = sgPreview->horizontalHeader();
    const QAbstractItemView* view = sgPreview; // where the measure of a column is public
    for (int c = 0; c < columnCount(); ++c) {
        const int content = std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c));
        header->resizeSection(c, std::max(least, std::min(content, kWidestColumn)));
    }
    placeFieldChoices();
}

void TfmImport::placeFieldChoices() {
    // The room of the choices is that of the preview's cells, beside its row numbers.
    const QRect cells =
        sgPreview->viewport()->geometry().translated(sgPreview->pos() - pnFields->pos());
    fieldsClip_->setGeometry(cells.left(), 0, cells.width(), pnFields->height());
    for (int c = 0; c < columnCount(); ++c)
        fieldChoice(c)->setGeometry(sgPreview->columnViewportPosition(c), 0,
                                    sgPreview->columnWidth(c), pnFields->height());
}

void TfmImport::scrollToColumn(int c) {
    QScrollBar* bar = sgPreview->horizontalScrollBar();
    const int left = sgPreview->horizontalHeader()->sectionPosition(c);
    const int right = left + sgPreview->columnWidth(c);
    const int shown = sgPreview->viewport()->width();
    if (left < bar->value())
        bar->setValue(left);
    else if (right > bar->value() + shown)
        bar->setValue(std::min(left, right - shown));
}

bool TfmImport::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((watched == sgPreview->viewport() || watched == pnFields) &&
        (type == QEvent::Resize || type == QEvent::Move))
        placeFieldChoices();
    // A choice reached with Tab scrolls its column into view; one left keeps what it took.
    const auto found = std::find(fieldChoices_.begin(), fieldChoices_.end(), watched);
    if (found != fieldChoices_.end() && type == QEvent::FocusIn)
        scrollToColumn(static_cast<int>(found - fieldChoices_.begin()));
    if (found != fieldChoices_.end() && type == QEvent::FocusOut)
        taken_ = {};
    return controls::Form::eventFilter(watched, event);
}

void TfmImport::layOutControls() {
    // The choices' row is as tall as a choice in the window's font.
    pnFields->setFixedHeight(cbEncoding->sizeHint().height());
    // Room for the counts' three lines, so that the window does not jump as they come.
    lbCounts->setMinimumHeight(3 * lbCounts->fontMetrics().lineSpacing());
    sgPreview->verticalHeader()->setDefaultSectionSize(sgPreview->fontMetrics().height() + 6);
    sizeColumns();
}

void TfmImport::showEvent(QShowEvent* event) {
    controls::Form::showEvent(event);
    // Every table starts at its first choice; Enter adds at once.
    if (!event->spontaneous())
        cbEncoding->setFocus();
}

void TfmImport::btAddClick() {
    if (btAdd->isEnabled())
        done(QDialog::Accepted);
}

void TfmImport::btCancelClick() {
    done(QDialog::Rejected);
}

QWidget* TfmImport::firstFocus() const {
    return cbEncoding;
}
