#include "forms/brelvo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include "controls/actorcombo.h"
#include "controls/application.h"
#include "controls/dialogs.h"
#include "controls/filedrop.h"
#include "controls/filmgrid.h"
#include "controls/keyhooks.h"
#include "controls/maskdateedit.h"
#include "controls/memo.h"
#include "controls/oneline.h"
#include "controls/spinedit.h"
#include "controls/textfit.h"
#include "controls/undokeys.h"
#include "core/catalogsearch.h"
#include "core/tableexport.h"
#include "forms/About.h"
#include "forms/Export.h"
#include "forms/Find.h"
#include "forms/Found.h"
#include "forms/Help.h"
#include "forms/Import.h"
#include "forms/Loans.h"
#include "forms/catalogmessages.h"
#include "forms/tabletransfer.h"
#include "regional/regional.h"

namespace {

using catalog::Record;
using regional::fromCp1251;
using regional::toCp1251;

// The film list's header row, as the store holds it in row 0.
const QString kNumberHeader = QStringLiteral("   №");
const QString kNameHeader = QStringLiteral("         Название фильма");

// Menu commands carry 40 x 40 pictures; the style's small icon size would shrink them.
class MenuPictureStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_SmallIconSize)
            return 40;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QLabel* makeLabel(QWidget* parent, const char* text, int left, int top) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* caption, QRect geometry) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setGeometry(geometry);
    return button;
}

} // namespace

const QStringList& TfmCatalog::presetActors() {
    static const QStringList actors = {
        QStringLiteral("Александр Абдулов"),
        QStringLiteral("Александр Демьяненко"),
        QStringLiteral("Алексей Баталов"),
        QStringLiteral("Алиса Фрейндлих"),
        QStringLiteral("Анатолий Папанов"),
        QStringLiteral("Андрей Миронов"),
        QStringLiteral("Армен Джигарханян"),
        QStringLiteral("Василий Шукшин"),
        QStringLiteral("Владимир Высоцкий"),
        QStringLiteral("Вячеслав Тихонов"),
        QStringLiteral("Георгий Вицин"),
        QStringLiteral("Георгий Жжёнов"),
        QStringLiteral("Евгений Евстигнеев"),
        QStringLiteral("Евгений Леонов"),
        QStringLiteral("Иннокентий Смоктуновский"),
        QStringLiteral("Инна Чурикова"),
        QStringLiteral("Леонид Куравлёв"),
        QStringLiteral("Леонид Филатов"),
        QStringLiteral("Людмила Гурченко"),
        QStringLiteral("Марина Неёлова"),
        QStringLiteral("Михаил Боярский"),
        QStringLiteral("Никита Михалков"),
        QStringLiteral("Николай Караченцов"),
        QStringLiteral("Нонна Мордюкова"),
        QStringLiteral("Олег Басилашвили"),
        QStringLiteral("Олег Даль"),
        QStringLiteral("Олег Табаков"),
        QStringLiteral("Олег Янковский"),
        QStringLiteral("Ролан Быков"),
        QStringLiteral("Савелий Крамаров"),
        QStringLiteral("Сергей Бондарчук"),
        QStringLiteral("Станислав Садальский"),
        QStringLiteral("Татьяна Доронина"),
        QStringLiteral("Фрунзик Мкртчян"),
        QStringLiteral("Юрий Никулин"),
        QStringLiteral("Юрий Яковлев"),
    };
    return actors;
}

TfmCatalog::TfmCatalog(catalog::Catalog& catalog, std::string folder, QWidget* parent)
    : QMainWindow(parent), catalog(catalog), folder_(std::move(folder)), editor_(catalog) {
    setWindowTitle(QStringLiteral("Каталог дисков"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icon16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icon32.png"), QSize(32, 32));
    setWindowIcon(icon);
    // A fixed-size window: minimise and close, nothing to maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    createControls();
    createMenu();
    setUpKeyboard();

    filmList_ = new CatalogModel(catalog.records, CatalogModel::Kind::FilmList, this);
    recordTable_ = new CatalogModel(catalog.records, CatalogModel::Kind::RecordTable, this);
    views_.add(filmList_);
    views_.add(recordTable_);
    catalog.records.setObserver(&views_);
    sgTabl->setModel(filmList_);
    sgTabl->horizontalHeader()->resizeSection(0, 30);
    sgTabl->horizontalHeader()->resizeSection(1, 150);
    sgTabl->setCurrentRow(1);
    sgTabl2->setModel(recordTable_);
    catalog.history.addListener([this] { showUndoSteps(); });
    showUndoSteps();

    for (const QString& actor : presetActors())
        catalog.actors.offer(toCp1251(actor));
    edRol->insertSorted(presetActors());
    actorsShown_ = catalog.actors.size();

    new controls::FileDrop(this, [this](const QString& path) {
        controls::guarded([this, &path] { FormFileDrop(path); })();
    });

    setFixedSize(574, 270 + mmMenu->sizeHint().height());
    controls::centreAtFirstShowing(this, [this] {
        const QScreen* desktop = screen() ? screen() : QApplication::primaryScreen();
        return desktop ? desktop->geometry() : QRect();
    });
}

TfmCatalog::~TfmCatalog() {
    // The models that the store tells of its changes go with the window; the store stays.
    catalog.records.setObserver(nullptr);
}

void TfmCatalog::createControls() {
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setFixedSize(574, 270);
    setCentralWidget(Panel1);

    edName = new QLineEdit(Panel1);
    edName->setGeometry(16, 24, 193, 21);
    edName->installEventFilter(this); // its click handler

    edRol = new controls::ActorCombo(Panel1);
    edRol->setGeometry(16, 72, 193, 21);

    mmText = new controls::Memo(Panel1);
    mmText->setGeometry(16, 120, 193, 89);

    edDate = new QLineEdit(Panel1);
    edDate->setGeometry(224, 72, 113, 21);
    edDate->setReadOnly(true);

    seKol = new controls::SpinEdit(Panel1);
    seKol->setGeometry(224, 24, 49, 22);

    edOut = new QLineEdit(Panel1);
    edOut->setGeometry(16, 240, 193, 21);

    edDatOut = new controls::MaskDateEdit(regional::dateSeparator(), Panel1);
    edDatOut->setGeometry(224, 240, 49, 21);
    // The form font fits the eight positions into the field's 49 pixels; should a style
    // draw a wider frame, the field grows to the right, where nothing stands, rather than
    // cut off its first digit.
    edDatOut->resize(
        std::max(49, controls::sizeToShow(edDatOut, QStringLiteral("00.00.00")).width()), 21);

    btAdd = makeButton(Panel1, "Добавить", {224, 184, 113, 25});
    btChange = makeButton(Panel1, "Изменить", {360, 240, 97, 25});
    btChange->setEnabled(false);
    Button1 = makeButton(Panel1, "Очистить", {224, 120, 113, 25});

    // The record table is the store itself; its grid is never shown.
    sgTabl2 = new QTableView(Panel1);
    sgTabl2->setGeometry(24, 264, 529, 9);
    sgTabl2->setFocusPolicy(Qt::NoFocus);
    // Headers that measure their sections from the model would lay out the text of a few
    // hundred of the records whenever the hidden grid is sized, as painting the window does.
    sgTabl2->horizontalHeader()->hide();
    sgTabl2->verticalHeader()->hide();
    sgTabl2->hide();

    sgTabl = new controls::FilmGrid(Panel1);
    sgTabl->setGeometry(360, 24, 201, 209);

    btDel = makeButton(Panel1, "Удалить", {464, 240, 97, 25});
    btDel->setEnabled(false);

    Label1 = makeLabel(Panel1, "Название фильма:", 16, 8);
    Label2 = makeLabel(Panel1, "В главной роли:", 16, 56);
    Label3 = makeLabel(Panel1, "Примечание:", 16, 104);
    Label4 = makeLabel(Panel1, "Количество дисков:", 224, 8);
    Label5 = makeLabel(Panel1, "Последнее изменение:", 224, 56);
    Label6 = makeLabel(Panel1, "Отдал (кому):", 16, 224);
    Label7 = makeLabel(Panel1, "Дата:", 224, 224);
    Label8 = makeLabel(Panel1, "Список фильмов:", 360, 8);

    // A screen reader announces each field by the label above it.
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {Label1, edName}, {Label2, edRol}, {Label3, mmText},   {Label4, seKol},
        {Label5, edDate}, {Label6, edOut}, {Label7, edDatOut}, {Label8, sgTabl}};
    for (auto [label, field] : buddies) {
        label->setBuddy(field);
        field->setAccessibleName(label->text());
    }

    for (QLineEdit* field : {edName, edRol->lineEdit(), edOut})
        controls::keepOnOneLine(field);

    QWidget* tabOrder[] = {edName,   edRol, mmText,   edDate,  seKol,  edOut,
                           edDatOut, btAdd, btChange, Button1, sgTabl, btDel};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(btAdd, &QPushButton::clicked, this, controls::guarded([this] { btAddClick(); }));
    connect(btChange, &QPushButton::clicked, this, controls::guarded([this] { btChangeClick(); }));
    connect(Button1, &QPushButton::clicked, this, controls::guarded([this] { Button1Click(); }));
    connect(btDel, &QPushButton::clicked, this, controls::guarded([this] { btDelClick(); }));
    connect(sgTabl, &controls::FilmGrid::selectionClick, this,
            controls::guarded([this] { sgTablClick(); }));
}

void TfmCatalog::createMenu() {
    mmMenu = new QMenuBar(this);
    setMenuBar(mmMenu);
    auto* pictureStyle = new MenuPictureStyle;
    pictureStyle->setParent(this);

    FileMenu = mmMenu->addMenu(QStringLiteral("&Файл"));
    FileMenu->setStyle(pictureStyle);
    asdsa1 =
        FileMenu->addAction(QIcon(QStringLiteral(":/export.png")), QStringLiteral("&Экспорт базы"));
    TableExportItem = FileMenu->addAction(QIcon(QStringLiteral(":/tableexport.png")),
                                          QStringLiteral("Экспорт в &таблицу..."));
    TableImportItem = FileMenu->addAction(QIcon(QStringLiteral(":/tableimport.png")),
                                          QStringLiteral("&Импорт из таблицы..."));
    Exit = FileMenu->addAction(QIcon(QStringLiteral(":/exit.png")), QStringLiteral("В&ыход"));

    Help = mmMenu->addMenu(QStringLiteral("&Помощь"));
    Help->setStyle(pictureStyle);
    HelpItem = Help->addAction(QIcon(QStringLiteral(":/help.png")), QStringLiteral("&Справка"));
    HelpItem->setShortcut(QKeySequence(Qt::Key_F1));
    About = Help->addAction(QIcon(QStringLiteral(":/about.png")), QStringLiteral("&О программе"));
    createEditMenu(pictureStyle);

    connect(asdsa1, &QAction::triggered, this, controls::guarded([this] { asdsa1Click(); }));
    connect(TableExportItem, &QAction::triggered, this,
            controls::guarded([this] { TableExportItemClick(); }));
    connect(TableImportItem, &QAction::triggered, this,
            controls::guarded([this] { TableImportItemClick(); }));
    connect(Exit, &QAction::triggered, this, controls::guarded([this] { ExitClick(); }));
    connect(HelpItem, &QAction::triggered, this, controls::guarded([this] { HelpItemClick(); }));
    connect(About, &QAction::triggered, this, controls::guarded([this] { AboutClick(); }));
}

void TfmCatalog::createEditMenu(QStyle* pictureStyle) {
    // Between "Файл" and "Помощь"; its letter is "Р", as "П" is taken by "Помощь".
    EditMenu = new QMenu(QStringLiteral("П&равка"), mmMenu);
    EditMenu->setStyle(pictureStyle);
    mmMenu->insertMenu(Help->menuAction(), EditMenu);
    UndoItem = EditMenu->addAction(QIcon(QStringLiteral(":/undo.png")), QString());
    UndoItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoItem = EditMenu->addAction(QIcon(QStringLiteral(":/redo.png")), QString());
    RedoItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EditMenu->addSeparator();
    FindItem =
        EditMenu->addAction(QIcon(QStringLiteral(":/find.png")), QStringLiteral("&Найти..."));
    FindItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    FindNextItem = EditMenu->addAction(QIcon(QStringLiteral(":/findnext.png")),
                                       QStringLiteral("Найти &далее"));
    FindNextItem->setShortcut(QKeySequence(Qt::Key_F3));
    EditMenu->addSeparator();
    LentItem = EditMenu->addAction(QIcon(QStringLiteral(":/lent.png")),
                                   QStringLiteral("Отданные д&иски..."));
    connect(FindItem, &QAction::triggered, this, controls::guarded([this] { FindItemClick(); }));
    connect(FindNextItem, &QAction::triggered, this,
            controls::guarded([this] { FindNextItemClick(); }));
    connect(LentItem, &QAction::triggered, this, controls::guarded([this] { LentItemClick(); }));
    connect(UndoItem, &QAction::triggered, this, controls::guarded([this] { UndoItemClick(); }));
    connect(RedoItem, &QAction::triggered, this, controls::guarded([this] { RedoItemClick(); }));
}

void TfmCatalog::setUpKeyboard() {
    controls::setKeyPressHandler(edName, [this](QChar& k) { edNameKeyPress(k); });
    controls::setKeyPressHandler(edRol, [this](QChar& k) { edRolKeyPress(k); });
    controls::setKeyPressHandler(mmText, [this](QChar& k) { mmTextKeyPress(k); });
    controls::setKeyPressHandler(edOut, [this](QChar& k) { edOutKeyPress(k); });
    controls::setKeyPressHandler(edDatOut, [this](QChar& k) { edDatOutKeyPress(k); });
    seKol->onKeyPress = [this](QChar& k) { seKolKeyPress(k); };
    controls::setDefaultButton(btAdd, {edName, edDate, edOut, edDatOut, sgTabl, edRol});
    controls::setEnterClicksFocusedButton({btAdd, btChange, Button1, btDel});
    // Ctrl+Z in a field undoes the typing there, if any; otherwise the catalog's last step.
    for (QWidget* field :
         std::initializer_list<QWidget*>{edName, edRol, mmText, seKol, edOut, edDatOut})
        controls::shareUndoKeys(field);
}

bool TfmCatalog::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        // Loading may show a message window: let the activation finish first.
        QMetaObject::invokeMethod(this, controls::guarded([this] { FormActivate(); }),
                                  Qt::QueuedConnection);
    }
    return QMainWindow::event(e);
}

bool TfmCatalog::eventFilter(QObject* watched, QEvent* e) {
    if (watched == edName && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
        edName->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint()))
        edNameClick();
    return QMainWindow::eventFilter(watched, e);
}

// --- Menu ------------------------------------------------------------------------------

void TfmCatalog::closeEvent(QCloseEvent* e) {
    // A change that base.txt does not hold yet is written now, and the backup that the saves
    // of this run could not make; or the user hears that they are not.
    showMessages(catalogmessages::atEnd(editor_.finish()));
    QMainWindow::closeEvent(e);
}

void TfmCatalog::ExitClick() {
    close();
}

void TfmCatalog::AboutClick() {
    if (fmAbout)
        fmAbout->exec();
}

void TfmCatalog::HelpItemClick() {
    if (!fmHelp)
        fmHelp = new TfmHelp(this);
    fmHelp->present();
}

void TfmCatalog::asdsa1Click() {
    if (fmExport)
        fmExport->exec();
}

// --- The catalog as a table -----------------------------------------------------------

void TfmCatalog::TableExportItemClick() {
    const QString path = tabletransfer::chooseTableToWrite(this, folder_);
    if (path.isEmpty())
        return;
    // A failed write escapes as platform::EInOutError: the application shows the system's
    // message, and an older file of that name stays whole.
    const tableformat::Refusal refused = tableexport::writeTable(
        path.toStdString(), catalog.records, regional::listSeparator(), catalog.BasePath);
    if (refused != tableformat::Refusal::None)
        controls::showMessage(catalogmessages::tableRefused(refused));
}

void TfmCatalog::TableImportItemClick() {
    const QString path = tabletransfer::chooseTableToRead(this, folder_);
    if (!path.isEmpty())
        importTable(path);
}

void TfmCatalog::FormFileDrop(const QString& path) {
    importTable(path);
}

void TfmCatalog::importTable(const QString& path) {
    if (!fmImport)
        fmImport = new TfmImport(this);
    // A table that cannot be read escapes as platform::EInOutError: the application shows
    // the system's message, and nothing has changed.
    fmImport->load(path, tabletransfer::readTableFile(path), tabletransfer::importRules(),
                   catalog.records.recordCount());
    const auto letGo = qScopeGuard([this] { fmImport->release(); });
    if (fmImport->exec() != QDialog::Accepted)
        return;
    // The whole table is one change of the catalog: read without touching it, then one edit.
    tableimport::Result& read = fmImport->importResult();
    const catalog::EditOutcome outcome = editor_.import(std::move(read.records));
    showNewActors();
    if (outcome.changed()) {
        catalog.CurRow = catalog.records.entryRow();
        fieldsLeaveTheRecord();
    }
    const catalogmessages::ImportReport report =
        outcome.changed()
            ? tabletransfer::writeImportReport(path, fmImport->bytes(), fmImport->layout(), read,
                                               folder_, catalog.BasePath)
            : catalogmessages::ImportReport{};
    showMessages(catalogmessages::ofImport(outcome, read, report));
}

// --- Finding and the lent disks --------------------------------------------------------

void TfmCatalog::FindItemClick() {
    if (!fmFind) {
        fmFind = new TfmFind(this);
        fmFind->findText = [this](const QString& text) { return findFromCurrentRow(text); };
        fmFind->findAll = [this](const QString& text) { return findEveryRecord(text); };
    }
    fmFind->edFind->setText(lastSearch_);
    fmFind->exec();
    if (!foundRows_.empty())
        showFoundRecords();
}

void TfmCatalog::FindNextItemClick() {
    if (lastSearch_.isEmpty()) {
        FindItemClick();
        return;
    }
    findFromCurrentRow(lastSearch_);
}

void TfmCatalog::LentItemClick() {
    if (!fmLoans) {
        fmLoans = new TfmLoans(catalog.records, this);
        fmLoans->returnFilm = [this](int row) { return returnFilm(row); };
    }
    fmLoans->refresh();
    if (fmLoans->exec() == QDialog::Accepted && fmLoans->chosenRow() > 0)
        showFoundFilm(fmLoans->chosenRow());
}

std::optional<catalog::TextSearch> TfmCatalog::searchFor(const QString& text) {
    lastSearch_ = text;
    bool encodable = true;
    const std::string bytes = toCp1251(text, &encodable);
    // A character the code page lacks is in no record.
    return encodable ? std::optional<catalog::TextSearch>(std::in_place, bytes) : std::nullopt;
}

bool TfmCatalog::findFromCurrentRow(const QString& text) {
    const auto search = searchFor(text);
    const int row = search ? search->findAfter(catalog.records, sgTabl->currentRow()) : 0;
    if (row == 0) {
        controls::showMessage(catalogmessages::notFound(text));
        return false;
    }
    showFoundFilm(row);
    return true;
}

void TfmCatalog::showFoundFilm(int row) {
    selectRecord(row);
    // The user looks for the film in the list next, and the keys go on from there: the
    // focus left where it was before the search (the menu bar, say) would take the letters
    // typed next. Set while the search dialog is still open, it is where the focus comes
    // back to when the main window is active again.
    sgTabl->setFocus();
}

bool TfmCatalog::findEveryRecord(const QString& text) {
    const auto search = searchFor(text);
    foundRows_ = search ? search->allMatches(catalog.records) : std::vector<int>();
    if (foundRows_.empty()) {
        controls::showMessage(catalogmessages::notFound(text));
        return false;
    }
    return true;
}

void TfmCatalog::showFoundRecords() {
    if (!fmFound)
        fmFound = new TfmFound(catalog.records, this);
    fmFound->showFound(lastSearch_, std::exchange(foundRows_, {}));
    if (fmFound->exec() == QDialog::Accepted && fmFound->chosenRow() > 0)
        showFoundFilm(fmFound->chosenRow());
}

bool TfmCatalog::returnFilm(int row) {
    const catalog::EditOutcome outcome =
        editor_.returnFilm(row, toCp1251(regional::emptyDateGiven()));
    if (outcome.changed() && catalog.EditMode == 1 && sgTabl->currentRow() == row) {
        edOut->setText(QString());
        edDatOut->setFromStored(regional::emptyDateGiven());
    }
    tell(outcome);
    return outcome.changed();
}

// --- Undo and redo ---------------------------------------------------------------------

void TfmCatalog::UndoItemClick() {
    const catalog::EditOutcome outcome = editor_.undo();
    showStepTaken(outcome);
    tell(outcome);
}

void TfmCatalog::RedoItemClick() {
    const catalog::EditOutcome outcome = editor_.redo();
    showStepTaken(outcome);
    tell(outcome);
}

void TfmCatalog::showStepTaken(const catalog::EditOutcome& outcome) {
    // The fields follow the records, whether or not the file could be written: the records
    // hold the step taken either way, and the next save writes it.
    if (!outcome.changed())
        return;
    if (outcome.current > 0) {
        selectRecord(outcome.current);
    } else {
        sgTabl->setCurrentRow(catalog.records.entryRow());
        fieldsLeaveTheRecord();
        emptyFields();
    }
}

void TfmCatalog::showUndoSteps() {
    const catalog::UndoHistory::Step* undo = catalog.history.toUndo();
    const catalog::UndoHistory::Step* redo = catalog.history.toRedo();
    UndoItem->setText(catalogmessages::undoItemText(undo));
    UndoItem->setEnabled(undo != nullptr);
    RedoItem->setText(catalogmessages::redoItemText(redo));
    RedoItem->setEnabled(redo != nullptr);
}

void TfmCatalog::selectRecord(int row) {
    sgTabl->setCurrentRow(row);
    sgTablClick();
}

// --- Loading ---------------------------------------------------------------------------

void TfmCatalog::FormActivate() {
    catalog.BasePath = platform::joinPath(folder_, catalog::kCatalogFileName);
    catalog.BackupPath = platform::joinPath(folder_, catalog::kBackupFileName);
    edDate->setText(regional::todayDateText());
    edName->setFocus();
    catalog.records.setHeader(toCp1251(kNumberHeader), toCp1251(kNameHeader));
    catalog.CurRow = 1;

    if (!platform::fileExists(catalog.BasePath)) {
        controls::showMessage(catalogmessages::noCatalogFile());
        // Another copy of the program, started at the same time, may have made the file
        // and stored records in it while the message was open: then it is read, not
        // replaced by an empty one.
        if (catalog.createEmptyFile())
            return;
    }

    // The actors new to the list go into the combo box in one sorted batch, also those read
    // before a failure, and only once the window has shown the catalog: sorting thousands of
    // names need not hold up its first sight. The actor rule itself has them at once.
    const auto showActorsRead =
        qScopeGuard([this] { QTimer::singleShot(0, this, [this] { showNewActors(); }); });
    catalog.loadRecords();
}

void TfmCatalog::showNewActors() {
    const std::size_t known = catalog.actors.size();
    if (actorsShown_ >= known)
        return;
    QStringList names;
    names.reserve(qsizetype(known - actorsShown_));
    for (std::size_t i = actorsShown_; i < known; ++i)
        names.append(fromCp1251(catalog.actors.item(i)));
    actorsShown_ = known;
    edRol->insertSorted(std::move(names));
}

// --- Adding and clearing ---------------------------------------------------------------

QString TfmCatalog::noteFromMemo() const {
    // A note shown by a selection and left as it was goes back as it came: built from the
    // display lines it would gain a space at every place where it wraps. Whether it was
    // left so is the memo's own word, not a comparison of texts: the memo shows some
    // characters (a non-breaking space) as others, and would never compare equal. A loaded
    // note has lost the space that the note's last line ends with in the file; it gets it
    // back where the field has room, so that its bytes stay as they were.
    if (noteShown_ && !mmText->document()->isModified()) {
        if (shownNote_.isEmpty() || shownNote_.endsWith(QLatin1Char(' ')) ||
            shownNote_.size() >= catalog::kFieldWidths[catalog::colText])
            return shownNote_;
        return shownNote_ + QLatin1Char(' ');
    }
    // Each display line and one space; an empty last line (Enter after the text) adds
    // nothing, so a note never holds a line break.
    QStringList lines = mmText->displayLines();
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    QString note;
    for (const QString& line : lines)
        note += line + QLatin1Char(' ');
    return note;
}

catalog::Entry TfmCatalog::entryFromFields() {
    const QString texts[catalog::kColumnCount] = {
        QString(),      edName->text(), seKol->text(), edRol->currentText(),
        edDate->text(), noteFromMemo(), edOut->text(), edDatOut->textToStore()};
    catalog::Entry entry;
    for (int c = 0; c < catalog::kColumnCount; ++c) {
        bool encodable = true;
        entry.record[c] = toCp1251(texts[c], &encodable);
        entry.foreign[c] = !encodable;
    }
    return entry;
}

bool TfmCatalog::tell(const catalog::EditOutcome& outcome) {
    showMessages(catalogmessages::ofEdit(outcome));
    return outcome.saved();
}

void TfmCatalog::showMessages(const std::vector<catalogmessages::Message>& messages) {
    for (const catalogmessages::Message& m : messages)
        m.error ? controls::showErrorBox(m.text) : controls::showMessage(m.text);
}

void TfmCatalog::fieldsLeaveTheRecord() {
    // The fields no longer show the current row's record, so nothing typed from now on may
    // be stored into it: Change waits for the next selection.
    catalog.EditMode = 0;
    btChange->setEnabled(false);
}

void TfmCatalog::clearNote() {
    mmText->clear();
    noteShown_ = false;
}

void TfmCatalog::btAddClick() {
    if (!edDatOut->validateEdit()) // Enter in the field adds without leaving it
        return;
    catalog.CurRow = catalog.records.entryRow();
    const catalog::EditOutcome outcome = editor_.add(entryFromFields());
    if (outcome.changed()) {
        fieldsLeaveTheRecord();
        showNewActors();
    }
    if (!tell(outcome)) {
        if (outcome.kind == catalog::EditOutcome::Kind::NoName)
            edName->setFocus();
        return;
    }
    // Set anew rather than cleared, which a field would offer to undo: the fields are filled
    // afresh, and Ctrl+Z in them takes back the Add itself.
    edName->setText(QString());
    seKol->setText(QStringLiteral("1"));
    edRol->setEditText(QString());
    edDate->setText(regional::todayDateText());
    clearNote();
    edOut->setText(QString());
    edDatOut->clearPositions();
    edName->setFocus();
}

void TfmCatalog::Button1Click() {
    edName->setText(QString());
    edDate->setText(regional::todayDateText());
    edRol->setEditText(QString());
    seKol->setText(QStringLiteral("1"));
    clearNote();
    catalog.EditMode = 0;
    btDel->setEnabled(false);
}

void TfmCatalog::edNameClick() {
    edDate->setText(regional::todayDateText());
    seKol->setText(QStringLiteral("1"));
}

// --- Selecting and changing ------------------------------------------------------------

void TfmCatalog::sgTablClick() {
    catalog.EditMode = 1;
    btChange->setEnabled(false);
    btDel->setEnabled(true);
    const catalog::RecordView record = catalog.records.row(sgTabl->currentRow());
    edName->setText(fromCp1251(record.Name));
    seKol->setText(fromCp1251(record.Kol));
    edRol->setEditText(fromCp1251(record.Rol));
    edDate->setText(fromCp1251(record.Date));
    shownNote_ = fromCp1251(record.Text);
    mmText->setPlainText(shownNote_); // which leaves its document unmodified
    noteShown_ = true;
    edOut->setText(fromCp1251(record.Out));
    edDatOut->setFromStored(fromCp1251(record.DatOut));
    // A long name shows from its start, as it reads.
    for (QLineEdit* field : {edName, edRol->lineEdit(), edDate, edOut})
        field->setCursorPosition(0);
}

void TfmCatalog::enableChangeInEditMode() {
    if (catalog.EditMode == 1)
        btChange->setEnabled(true);
}

void TfmCatalog::edNameKeyPress(QChar&) {
    enableChangeInEditMode();
}
void TfmCatalog::edRolKeyPress(QChar&) {
    enableChangeInEditMode();
}
void TfmCatalog::seKolKeyPress(QChar&) {
    enableChangeInEditMode();
}
void TfmCatalog::mmTextKeyPress(QChar&) {
    enableChangeInEditMode();
}
void TfmCatalog::edOutKeyPress(QChar&) {
    enableChangeInEditMode();
}
void TfmCatalog::edDatOutKeyPress(QChar&) {
    enableChangeInEditMode();
}

void TfmCatalog::btChangeClick() {
    if (!edDatOut->validateEdit())
        return;
    const int r = sgTabl->currentRow();
    if (r == catalog.records.entryRow()) {
        // The entry row holds no record: storing into it would lose the text at the next
        // loading, so the fields become a new record instead (which then ends the edit).
        btAddClick();
        return;
    }
    const catalog::EditOutcome outcome = editor_.change(r, entryFromFields());
    if (outcome.changed())
        btChange->setEnabled(false);
    tell(outcome);
}

// --- Deleting --------------------------------------------------------------------------

void TfmCatalog::btDelClick() {
    const int s = sgTabl->currentRow();
    if (s != catalog.records.entryRow()) {
        const catalog::EditOutcome outcome = editor_.remove(s);
        if (outcome.changed()) {
            sgTabl->setCurrentRow(std::min(s, catalog.records.entryRow()));
            // Whether or not the file holds it: the fields still show the deleted record.
            fieldsLeaveTheRecord();
        }
        if (!tell(outcome))
            return;
    } else {
        fieldsLeaveTheRecord();
    }
    emptyFields();
}

void TfmCatalog::emptyFields() {
    edName->setText(QString());
    edDate->setText(regional::todayDateText());
    edRol->setEditText(QString());
    seKol->setText(QStringLiteral("1"));
    clearNote();
}
