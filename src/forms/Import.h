#pragma once
// The import window: a table shown before anything of it comes in. The user says how it is
// to be read (its encoding, its separator, whether its first row names the columns, the
// catalog field each column fills, whether values are fitted to the fields) and reads, as
// the choices change, what "Добавить" would add. The window changes nothing: the main
// window appends what it read once it closes with "Добавить".

#include <QString>
#include <string_view>
#include <vector>

#include "controls/form.h"
#include "core/tableimport.h"
#include "platform/files.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;

class ImportPreviewModel;

class TfmImport : public controls::Form {
    Q_OBJECT
public:
    explicit TfmImport(QWidget* parent = nullptr);
    ~TfmImport() override;

    QFrame* Panel1 = nullptr;
    QLabel* lbFile = nullptr;
    QLabel* lbEncoding = nullptr;
    QComboBox* cbEncoding = nullptr;
    QLabel* lbSeparator = nullptr;
    QComboBox* cbSeparator = nullptr;
    QCheckBox* chHeaderRow = nullptr;
    QLabel* lbNotice = nullptr;  // where the rows disagree on their encoding
    QWidget* pnFields = nullptr; // the field choices, one above each column of the preview
    QTableView* sgPreview = nullptr;
    QCheckBox* chFit = nullptr;
    QLabel* lbCounts = nullptr;
    QPushButton* btAdd = nullptr;
    QPushButton* btCancel = nullptr;

    // The table file at path, whose bytes these are, to be read into a catalog that holds
    // recordsBefore records, under rules; every choice starts from what the table suggests.
    void load(const QString& path, platform::Bytes bytes, tableimport::Rules rules,
              int recordsBefore);
    // Lets go of the table once its import is over.
    void release();

    // The field choice above column c of the preview (0 <= c < columnCount()).
    QComboBox* fieldChoice(int c) const { return fieldChoices_[static_cast<std::size_t>(c)]; }
    int columnCount() const { return static_cast<int>(fieldChoices_.size()); }

    // The table as the window holds it, how the choices read it and what they read, up to
    // date with every choice: what "Добавить" accepts.
    std::string_view bytes() const { return {bytes_.data(), bytes_.size()}; }
    const tableimport::Layout& layout() const { return layout_; }
    tableimport::Result& importResult() { return result_; }

    void btAddClick();
    void btCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* firstFocus() const override;
    void layOutControls() override;

private:
    // The table read again as the choices say, with every guess they leave open: the
    // preview, the choices shown, the counts.
    void reread();
    // What the choices read, counted again.
    void recount();
    void encodingChosen();
    void separatorChosen();
    void headerRowChosen();
    // Column c is to fill the field its choice shows: a column that filled it before is not
    // read any more.
    void fieldChosen(int c);
    // One choice above each column, each showing the field of layout_.
    void showFieldChoices();
    // The choices over their columns, as the preview is scrolled and its columns sized.
    void placeFieldChoices();
    void sizeColumns();
    void scrollToColumn(int c);

    platform::Bytes bytes_;
    tableimport::Rules rules_;
    int recordsBefore_ = 0;
    // What the user has chosen; the rest is guessed.
    tableimport::Choices choices_;
    tableimport::Layout layout_;
    tableimport::Result result_;
    // The field that the choice of one column took from another, while the user steps through
    // that choice's list: it goes back once the choice moves on to another field.
    struct Taken {
        int column = -1;
        int from = -1;
        int field = tableimport::kNotRead;
    };
    Taken taken_;
    ImportPreviewModel* model_ = nullptr;
    QWidget* fieldsClip_ = nullptr; // the choices' room: the width of the preview's cells
    std::vector<QComboBox*> fieldChoices_;
};
