#pragma once
// The disk-count field: a spin edit whose value is its text, so that it can hold what the
// user typed ("1500", "-") until the field is left.

#include <QAbstractSpinBox>
#include <functional>

namespace controls {

class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    int minimum() const { return 1; }
    int maximum() const { return 999; }

    // Runs for each character the field accepts, before the field acts on it. Refused
    // characters (anything but digits, "+", "-", the decimal separator and control keys
    // other than Enter) beep and never reach it.
    std::function<void(QChar& key)> onKeyPress;

    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
};

} // namespace controls
