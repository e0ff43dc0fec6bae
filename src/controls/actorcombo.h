#pragma once
// The lead-actor field: an editable combo box over the sorted actor list, with inline
// completion that ignores letter case. The edit text is empty at start.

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
    void insertSorted(const QStringList& actors);

private:
    QCollator collator_;
};

} // namespace controls
