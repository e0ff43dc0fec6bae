#pragma once
// The export dialog: writes the film list as an HTML page in the program's folder.

#include <string>

#include "controls/form.h"
#include "core/catalog.h"

class QLabel;
class QPushButton;
class QFrame;

class TfmExport : public controls::Form {
    Q_OBJECT
public:
    // records: the catalog's record table, read on every export; folder: where the page goes.
    TfmExport(const catalog::RecordStore& records, std::string folder, QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

    // Writes the page and closes the dialog. A failed write escapes as
    // platform::EInOutError, so the application shows it and the dialog stays open.
    void Button1Click();
    // Closes the dialog; nothing is written.
    void Button2Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QWidget* firstFocus() const override;
    void layOutControls() override;

private:
    const catalog::RecordStore& records_;
    std::string folder_;
};
