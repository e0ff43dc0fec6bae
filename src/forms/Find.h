#pragma once
// The search dialog: asks for a piece of text to look for in the catalog's records. The
// main window does the looking; the dialog closes once a record was found.

#include <QString>
#include <functional>

#include "controls/form.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TfmFind : public controls::Form {
    Q_OBJECT
public:
    explicit TfmFind(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edFind = nullptr;
    QPushButton* btFind = nullptr;
    QPushButton* btFindAll = nullptr;
    QPushButton* btCancel = nullptr;

    // Looks for the text; true when a record was found and selected. Set by the owner.
    std::function<bool(const QString&)> findText;
    // Looks for every record with the text; true when there is one, which the owner lists
    // once the dialog has closed. Set by the owner.
    std::function<bool(const QString&)> findAll;

    // Looks for the typed text: found, the dialog closes; not found, it stays open with
    // the text selected for another try. An empty text does nothing.
    void btFindClick();
    // The same for every match at once.
    void btFindAllClick();
    void btCancelClick();

protected:
    // Closes the dialog when look found something; otherwise keeps it for another try.
    void lookFor(const std::function<bool(const QString&)>& look);

    void showEvent(QShowEvent* event) override;
    QWidget* firstFocus() const override;
    void layOutControls() override;
};
