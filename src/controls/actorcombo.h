#pragma once
// The lead-actor field: an editable combo box over the sorted actor list, with inline
// completion that ignores letter case: typing the first letters of an item shows the whole
// item, as the list spells it, with the part beyond the typed letters selected. Enter never
// adds an item; the list holds only what insertSorted puts in, duplicates included, since
// the callers decide what belongs in it. The edit text is empty at start; read it with
// currentText() and set it with setEditText().

#include <QCollator>
#include <QComboBox>
#include <QStringList>

namespace controls {

class ActorCombo : public QComboBox {
    Q_OBJECT
public:
    explicit ActorCombo(QWidget* parent = nullptr);

    // Puts an item at its place in the alphabetical order of the user's language,
    // keeping the edit text as it was.
    void insertSorted(const QString& actor);
    // The same for many items at once (loading a large catalog).
    void insertSorted(QStringList actors);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void showCompletion(const QString& item);
    void followText();
    template <class Change> void keepingEditText(Change change);

    QCollator collator_;
    bool following_ = false;
};

} // namespace controls
