#pragma once
// The main window: the entry fields, the film list and the record operations on them.

#include <QMainWindow>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "core/catalogsearch.h"
#include "core/editor.h"
#include "forms/catalogmessages.h"
#include "forms/catalogmodel.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QStyle;
class QTableView;
class TfmAbout;
class TfmExport;
class TfmFind;
class TfmFound;
class TfmHelp;
class TfmImport;
class TfmLoans;

namespace controls {
class ActorCombo;
class FilmGrid;
class MaskDateEdit;
class Memo;
class SpinEdit;
} // namespace controls

class TfmCatalog : public QMainWindow {
    Q_OBJECT
public:
    // The window shows and edits the catalog, which outlives it and every window it owns;
    // folder: where the catalog file lives (the program's own folder in the real program).
    TfmCatalog(catalog::Catalog& catalog, std::string folder, QWidget* parent = nullptr);
    ~TfmCatalog() override;

    // The catalog: the record table, the film list, the actor list and the shared state.
    catalog::Catalog& catalog;

    // The secondary windows, created after this one and shown from the menu.
    TfmAbout* fmAbout = nullptr;
    TfmExport* fmExport = nullptr;
    // The search dialog and the lent-disks window, made at their first use.
    TfmFind* fmFind = nullptr;
    TfmLoans* fmLoans = nullptr;
    TfmFound* fmFound = nullptr;   // every match of a search, made at its first use
    TfmHelp* fmHelp = nullptr;     // the help window, made at its first use
    TfmImport* fmImport = nullptr; // the import window, made at its first use

    QFrame* Panel1 = nullptr;
    QLineEdit* edName = nullptr;
    controls::ActorCombo* edRol = nullptr;
    controls::Memo* mmText = nullptr;
    QLineEdit* edDate = nullptr;
    controls::SpinEdit* seKol = nullptr;
    QLineEdit* edOut = nullptr;
    controls::MaskDateEdit* edDatOut = nullptr;
    QPushButton* btAdd = nullptr;
    QPushButton* btChange = nullptr;
    QPushButton* Button1 = nullptr;
    QTableView* sgTabl2 = nullptr;
    controls::FilmGrid* sgTabl = nullptr;
    QPushButton* btDel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QMenuBar* mmMenu = nullptr;
    QMenu* FileMenu = nullptr;
    QMenu* Help = nullptr;
    QMenu* EditMenu = nullptr;
    QAction* asdsa1 = nullptr;
    QAction* TableExportItem = nullptr;
    QAction* TableImportItem = nullptr;
    QAction* Exit = nullptr;
    QAction* HelpItem = nullptr;
    QAction* About = nullptr;
    QAction* UndoItem = nullptr;
    QAction* RedoItem = nullptr;
    QAction* FindItem = nullptr;
    QAction* FindNextItem = nullptr;
    QAction* LentItem = nullptr;

    // Event handlers.
    void FormActivate();
    void ExitClick();
    void AboutClick();
    // Shows the help window beside the main window, or brings it to the front.
    void HelpItemClick();
    void asdsa1Click();
    // The catalog written out as a spreadsheet table, and a table's rows read in as films.
    void TableExportItemClick();
    void TableImportItemClick();
    // A file dropped onto the window: imported as a table chosen in the open dialog is.
    void FormFileDrop(const QString& path);
    void btAddClick();
    void Button1Click();
    void edNameClick();
    void sgTablClick();
    void edNameKeyPress(QChar& key);
    void edRolKeyPress(QChar& key);
    void seKolKeyPress(QChar& key);
    void mmTextKeyPress(QChar& key);
    void edOutKeyPress(QChar& key);
    void edDatOutKeyPress(QChar& key);
    void btChangeClick();
    void btDelClick();
    void FindItemClick();
    void FindNextItemClick();
    void LentItemClick();
    void UndoItemClick();
    void RedoItemClick();

    // The actors offered at start, sorted.
    static const QStringList& presetActors();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createMenu();
    void setUpKeyboard();
    void enableChangeInEditMode();
    // The record the entry fields describe, in the catalog's code page.
    catalog::Entry entryFromFields();
    QString noteFromMemo() const;
    // Shows what an edit did, in the order it happened; true when base.txt holds the change.
    bool tell(const catalog::EditOutcome& outcome);
    // Each message in its window, one after the other.
    static void showMessages(const std::vector<catalogmessages::Message>& messages);
    // The table file at path shown in the import window; on "Добавить" its rows appended as
    // one edit, the report table written and the summary shown.
    void importTable(const QString& path);
    // The actors that the actor list has gained since the combo box last showed it, put
    // into the box at their sorted places.
    void showNewActors();
    // After Add and Delete, which reset the fields: Change is off until the next selection.
    void fieldsLeaveTheRecord();
    void createEditMenu(QStyle* pictureStyle);
    // The search for the text, kept as the last one (F3 repeats it); nothing when the text
    // holds a character the code page lacks, which no record holds.
    std::optional<catalog::TextSearch> searchFor(const QString& text);
    // Looks for the text from the record after the current row on; a record found becomes
    // the current row, shown as a click on it shows it. Not found, says so.
    bool findFromCurrentRow(const QString& text);
    // Looks for every record with the text; found, keeps them for the window that lists
    // them. Not found, says so.
    bool findEveryRecord(const QString& text);
    // Selects the film a search (or the lent disks' "Перейти") went to, with the focus on
    // its row in the film list.
    void showFoundFilm(int row);
    // Lists the records the last "Найти все" found; the one chosen there is selected.
    void showFoundRecords();
    // Marks the disks of the record in row returned, as one step; false when nothing
    // changed (after the message).
    bool returnFilm(int row);
    // After an undo or a redo: the record it touched is current, or the entry row.
    void showStepTaken(const catalog::EditOutcome& outcome);
    // The menu's undo and redo items name the steps they would take.
    void showUndoSteps();
    // The fields as a Delete leaves them.
    void emptyFields();
    // Makes row current, scrolled into view, and shows its record in the entry fields.
    void selectRecord(int row);
    // Empties the memo, which then no longer shows a selected record's note.
    void clearNote();

    std::string folder_;
    // Every change of the catalog goes through it.
    catalog::Editor editor_;
    // How many of the actor list's actors the combo box shows.
    std::size_t actorsShown_ = 0;
    bool activated_ = false;
    // The note as the last selection put it into the memo, and whether the memo still
    // holds it (as it was, unless its document says it was modified since).
    QString shownNote_;
    // The text of the last search, for "Найти далее"; empty before the first one.
    QString lastSearch_;
    // What the last "Найти все" found, until the dialog has closed.
    std::vector<int> foundRows_;
    bool noteShown_ = false;
    CatalogModel* filmList_ = nullptr;
    CatalogModel* recordTable_ = nullptr;
    CatalogModel::Observers views_;
};
