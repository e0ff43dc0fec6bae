#pragma once
// The window of every match of a search, "Найдено: N", in the film list's order and
// sortable by any column; "Перейти" hands the chosen record back to the main window, which
// selects it as a search does.

#include <QString>
#include <vector>

#include "forms/recordlist.h"

class TfmFound : public RecordListForm {
    Q_OBJECT
public:
    explicit TfmFound(const catalog::RecordStore& records, QWidget* parent = nullptr);

    // Lists the rows that the text was found in, in the film list's order, the first current.
    void showFound(const QString& text, const std::vector<int>& rows);
};
