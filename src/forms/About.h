#pragma once
// The About window: the program's name, a two-line description, the version and a picture.

#include "controls/form.h"

class QFrame;
class QLabel;
class QLineEdit;

class TfmAbout : public controls::Form {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Image1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QWidget* firstFocus() const override;
    void layOutControls() override;
};
