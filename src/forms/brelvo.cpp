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
#include "forms/Loans.h"
#include "forms/catalogmessages.h"
#include "forms/tabletransfer.h"
#include "regional/regional.h"

namespace {

using catalog::Record;
using regional::fromCp1251;
using regional::toCp1251;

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

TfmCatalog::TfmCatalog(std::string folder, QWidget* parent)
    : QMainWindow(parent), folder_(std::move(folder)) {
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
    catalog.history.changed = [this] { showUndoSteps(); };
    showUndoSteps();

    for (const QString& actor : presetActors())
        catalog.actors.offer(toCp1251(actor));
    edRol->insertSorted(presetActors());

    setFixedSize(574, 270 + mmMenu->sizeHint().height());
    controls::centreAtFirstShowing(this, [this] {
        const QScreen* desktop = screen() ? screen() : QApplication::primaryScreen();
        return desktop ? desktop->geometry() : QRect();
    });
}

TfmCatalog::~TfmCatalog() {
    delete fmFind;
    delete fmLoans;
    delete fmFound;
    // The views and their models read the catalog, a member, which is gone before the
    // window's base class deletes its children: take them down while it is still here.
    catalog.records.setObserver(nullptr);
    delete Panel1;
    delete filmList_;
    delete recordTable_;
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
    // The backup that the saves of this run could not make is made now, or the user hears
    // that base.bak is older than the catalog they started with.
    catalog.endRun();
    tellOfStaleBackup();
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
    tableexport::writeTable(path.toStdString(), catalog.records, regional::listSeparator(),
                            catalog.BasePath);
}

void TfmCatalog::TableImportItemClick() {
    const QString path = tabletransfer::chooseTableToRead(this, folder_);
    if (path.isEmpty())
        return;
    platform::TextFile file;
    file.assign(path.toStdString());
    file.reset();
    platform::Bytes text;
    file.readAll(text);
    file.close();
    if (!catalogMayBeRewritten())
        return;
    // The whole table is one change of the catalog: the records go into the store, then
    // one rewrite puts them in the file.
    const std::size_t known = catalog.actors.size();
    const tableimport::Result result = tableimport::importTable(
        {text.data(), text.size()}, catalog.records, catalog.actors, tabletransfer::importRules());
    QStringList actors;
    for (std::size_t i = known; i < catalog.actors.size(); ++i)
        actors.append(fromCp1251(catalog.actors.item(i)));
    if (!actors.isEmpty())
        edRol->insertSorted(std::move(actors));
    if (result.added > 0) {
        // One step of the undo, as it is one change of the file.
        catalog.history.appended(catalog.records, result.firstRow, catalog::StepKind::Import);
        catalog.CurRow = catalog.records.entryRow();
        fieldsLeaveTheRecord();
        if (!rewriteCatalog())
            return;
    }
    controls::showMessage(catalogmessages::importSummary(result));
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
        sayNotFound(text);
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

void TfmCatalog::sayNotFound(const QString& text) {
    const QString message = QStringLiteral("Ничего не найдено: «%1».");
    controls::showMessage(message.arg(controls::fitForMessage(text, message.arg(QString()))));
}

bool TfmCatalog::findEveryRecord(const QString& text) {
    const auto search = searchFor(text);
    foundRows_ = search ? search->allMatches(catalog.records) : std::vector<int>();
    if (foundRows_.empty()) {
        sayNotFound(text);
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
    if (!catalogMayBeRewritten())
        return false;
    Record record(catalog.records.row(row));
    record.Out.clear();
    record.DatOut.clear();
    catalog.history.replace(catalog.records, row, std::move(record), catalog::StepKind::Return);
    if (catalog.EditMode == 1 && sgTabl->currentRow() == row) {
        edOut->setText(QString());
        edDatOut->setFromStored(QString());
    }
    rewriteCatalog();
    return true;
}

// --- Undo and redo ---------------------------------------------------------------------

void TfmCatalog::UndoItemClick() {
    undoOrRedo(false);
}

void TfmCatalog::RedoItemClick() {
    undoOrRedo(true);
}

void TfmCatalog::undoOrRedo(bool redo) {
    using catalog::UndoHistory;
    UndoHistory& history = catalog.history;
    if (!(redo ? history.toRedo() : history.toUndo()) || !catalogMayBeRewritten())
        return;
    const UndoHistory::Step* step =
        redo ? history.redo(catalog.records) : history.undo(catalog.records);
    const int row = redo ? UndoHistory::rowAfterRedo(*step) : UndoHistory::rowAfterUndo(*step);
    // The fields follow memory before the rewrite, which may fail: memory holds the step
    // taken back either way, and the next rewrite writes it.
    if (row > 0) {
        selectRecord(row);
    } else {
        sgTabl->setCurrentRow(catalog.records.entryRow());
        fieldsLeaveTheRecord();
        emptyFields();
    }
    rewriteCatalog();
}

void TfmCatalog::showUndoSteps() {
    using catalog::StepKind;
    using catalog::UndoHistory;
    const auto caption = [](const QString& verb, const UndoHistory::Step* step,
                            const std::string& name) {
        if (!step)
            return verb;
        const char* what = "";
        switch (step->kind) {
        case StepKind::Add: what = "добавление"; break;
        case StepKind::Change: what = "изменение"; break;
        case StepKind::Delete: what = "удаление"; break;
        case StepKind::Return: what = "возврат"; break;
        case StepKind::Import: return verb + QStringLiteral(" импорт");
        }
        // A "&" of the name is a character, not the mark of an access key.
        return verb + QLatin1Char(' ') + QString::fromUtf8(what) +
               QStringLiteral(" «%1»").arg(
                   fromCp1251(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
    };
    const UndoHistory::Step* undo = catalog.history.toUndo();
    const UndoHistory::Step* redo = catalog.history.toRedo();
    UndoItem->setText(caption(QStringLiteral("&Отменить"), undo,
                              undo ? UndoHistory::nameBeforeUndo(*undo) : std::string()));
    UndoItem->setEnabled(undo != nullptr);
    RedoItem->setText(caption(QStringLiteral("&Повторить"), redo,
                              redo ? UndoHistory::nameBeforeRedo(*redo) : std::string()));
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
    catalog.records.setHeader(toCp1251(QStringLiteral("   №")),
                              toCp1251(QStringLiteral("         Название фильма")));
    catalog.CurRow = 1;

    if (!platform::fileExists(catalog.BasePath)) {
        controls::showMessage(
            QStringLiteral("Нет файла базы \"base.txt\" в папке программы. Список пуст."));
        // Another copy of the program, started at the same time, may have made the file
        // and stored records in it while the message was open: then it is read, not
        // replaced by an empty one.
        if (catalog.createEmptyFile())
            return;
    }

    // The actors new to the list go into the combo box in one sorted batch, also those read
    // before a failure, and only once the window has shown the catalog: sorting thousands of
    // names need not hold up its first sight. The actor rule itself has them at once.
    const std::size_t known = catalog.actors.size();
    const auto showNewActors = qScopeGuard([this, known] {
        const std::size_t loaded = catalog.actors.size();
        if (loaded == known)
            return;
        QTimer::singleShot(0, this, [this, known, loaded] {
            QStringList names;
            names.reserve(qsizetype(loaded - known));
            for (std::size_t i = known; i < loaded; ++i)
                names.append(fromCp1251(catalog.actors.item(i)));
            edRol->insertSorted(std::move(names));
        });
    });
    catalog.loadRecords();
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

bool TfmCatalog::recordFromFields(int r, Record& record) {
    const QString texts[catalog::kColumnCount] = {
        QString::number(r), edName->text(), seKol->text(), edRol->currentText(),
        edDate->text(),     noteFromMemo(), edOut->text(), edDatOut->textToStore()};

    QStringList problems;
    bool foreign[catalog::kColumnCount] = {};
    for (int c = 0; c < catalog::kColumnCount; ++c) {
        bool encodable = true;
        record[c] = toCp1251(texts[c], &encodable);
        foreign[c] = !encodable;
        if (!encodable)
            problems << QStringLiteral("в поле «%1» есть символы, которых нет в кодировке "
                                       "Windows-1251")
                            .arg(catalogmessages::columnTitle(c));
    }
    for (const catalog::FieldProblem& p : catalog::unwritableFields(record)) {
        const QString title = catalogmessages::columnTitle(p.column);
        if (foreign[p.column])
            continue; // one complaint a field is enough
        if (p.column == catalog::colNum && r == catalog.records.entryRow())
            problems << QStringLiteral("в каталоге может быть не более %1 записей")
                            .arg(catalog::kMaxRecords);
        else if (p.column == catalog::colNum)
            // A Change gives the record its row's number, and a row past 9999 has a number
            // the line has no room for: nothing is added, only this record stays as it was.
            problems << QStringLiteral("номер записи %1 длиннее четырёх цифр, отведённых для "
                                       "него в файле базы: запись с номером больше %2 не может "
                                       "быть записана в файл")
                            .arg(r)
                            .arg(catalog::kMaxRecords);
        else if (p.fault == catalog::FieldFault::TooWide)
            problems << QStringLiteral("в поле «%1» не более %2 символов")
                            .arg(title)
                            .arg(catalog::kFieldWidths[p.column]);
        else
            problems << QStringLiteral("в поле «%1» есть перевод строки").arg(title);
    }
    if (problems.isEmpty())
        return true;
    QString text = problems.join(QStringLiteral("; "));
    text[0] = text[0].toUpper();
    controls::showMessage(QStringLiteral("Запись не сохранена. ") + text + QLatin1Char('.'));
    return false;
}

bool TfmCatalog::catalogMayBeRewritten() {
    const catalog::Refusal why = catalog.whyNotWritable();
    if (!why)
        return true;
    controls::showMessage(catalogmessages::refusal(why));
    return false;
}

bool TfmCatalog::rewriteCatalog() {
    try {
        catalog.rewrite(catalog.records.recordCount());
        tellOfStaleBackup();
        return true;
    } catch (const platform::FileChanged&) {
        // Another program replaced the file between the check before the change and now:
        // the change stays in memory, the file as the other program left it.
        controls::showMessage(catalogmessages::refusal({catalog::Refusal::Kind::Changed}));
        return false;
    } catch (const catalog::CatalogNotDurable& e) {
        // The changes are in the file all the same: the handler goes on as after a save (an
        // Add clears its fields, so that pressing it again adds no second copy), once the
        // user has heard what the system could not confirm.
        controls::showErrorBox(catalogmessages::notDurable(e.ErrorCode));
        tellOfStaleBackup();
        return true;
    } catch (const catalog::CatalogRefused& e) {
        // Refusals the handlers did not see coming stop them as any failure does, in the
        // error box, in the window's own words.
        throw platform::Exception(catalogmessages::refusal(e.refusal).toStdString());
    } catch (const catalog::RecordNotWritable& e) {
        throw platform::Exception(
            catalogmessages::recordNotWritable(e.row, e.problems).toStdString());
    }
}

void TfmCatalog::tellOfStaleBackup() {
    if (const auto stale = catalog.takeBackupNotice())
        controls::showMessage(catalogmessages::staleBackup(stale->code));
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

void TfmCatalog::offerActor(const QString& actor) {
    if (catalog.actors.offer(toCp1251(actor)))
        edRol->insertSorted(actor);
}

void TfmCatalog::btAddClick() {
    if (!edDatOut->validateEdit()) // Enter in the field adds without leaving it
        return;
    catalog.CurRow = catalog.records.entryRow();
    if (edName->text().isEmpty()) {
        controls::showMessage(QStringLiteral("Введите хоть какое-нибудь название фильма"));
        edName->setFocus();
        return;
    }
    Record record;
    if (!catalogMayBeRewritten() || !recordFromFields(catalog.CurRow, record))
        return;

    const QString actor = edRol->currentText();
    catalog.history.append(catalog.records, {std::move(record)});
    fieldsLeaveTheRecord();
    offerActor(actor);
    if (!rewriteCatalog())
        return;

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
    Record record;
    if (!catalogMayBeRewritten() || !recordFromFields(r, record))
        return;
    btChange->setEnabled(false);
    catalog.history.replace(catalog.records, r, std::move(record));
    rewriteCatalog();
}

// --- Deleting --------------------------------------------------------------------------

void TfmCatalog::btDelClick() {
    const int s = sgTabl->currentRow();
    const int entry = catalog.records.entryRow();
    if (s != entry) {
        if (!catalogMayBeRewritten())
            return;
        // The records below move up and take the numbers of their rows; a number that
        // needs five digits cannot be written.
        if (s < catalog.records.recordCount() &&
            catalog.records.recordCount() - 1 > catalog::kMaxRecords) {
            controls::showMessage(
                QStringLiteral("Запись не удалена: после удаления записи получили бы номера "
                               "больше %1, а номер записи в файле базы не длиннее четырёх "
                               "цифр.")
                    .arg(catalog::kMaxRecords));
            return;
        }
        catalog.history.remove(catalog.records, s);
        sgTabl->setCurrentRow(std::min(s, catalog.records.entryRow()));
        // Before the rewrite, which may fail: the fields still show the deleted record.
        fieldsLeaveTheRecord();
        if (!rewriteCatalog())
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
