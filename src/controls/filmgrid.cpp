#include "controls/filmgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QWheelEvent>

namespace controls {

namespace {

// The room an item view leaves between a cell's edges and its text.
int textMargin(const QWidget* view) {
    return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

// Draws the grid's cells without the style's general item painting, which lays out a
// cell's text three times (for its size, for eliding and for drawing): with a full list
// that made the first sight of the window wait on painting more than on loading.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!option.widget) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        if (index.column() == 0)
            paintNumber(painter, option, index);
        else
            paintName(painter, option, index);
        painter->restore();
    }

private:
    // The number column looks like the header row: both were fixed cells of the classic
    // grid. The text stands where that grid wrote it, 2 pixels in from the cell's left edge
    // and cut only at its right edge: inside a header section's own margins a four-digit
    // number would have no room for its last digit.
    static void paintNumber(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) {
        QStyleOptionHeader header;
        header.initFrom(option.widget);
        header.rect = option.rect;
        header.state = (option.state & QStyle::State_Enabled) | QStyle::State_Raised;
        header.orientation = Qt::Vertical;
        header.position = QStyleOptionHeader::Middle;
        option.widget->style()->drawControl(QStyle::CE_HeaderSection, &header, painter,
                                            option.widget);
        painter->setClipRect(option.rect);
        painter->setFont(option.font);
        painter->setPen(header.palette.color(QPalette::ButtonText));
        painter->drawText(option.rect.adjusted(FilmGrid::kTextIndent, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
    }

    // A name as an item view draws a text-only item: the item's panel in the selection's
    // colours, the text at the view's text margin and cut at the cell's edge, and the
    // focus frame around the current cell.
    void paintName(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget->style();
        painter->setClipRect(item.rect);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
        const bool enabled = item.state & QStyle::State_Enabled;
        QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
        if (enabled && !(item.state & QStyle::State_Active))
            group = QPalette::Inactive;
        const bool selected = item.state & QStyle::State_Selected;
        painter->setPen(
            item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(item.font);
        const int margin = textMargin(widget);
        painter->drawText(item.rect.adjusted(margin, 0, -margin, 0),
                          int(item.displayAlignment) | Qt::TextSingleLine | Qt::TextDontClip,
                          item.text);
        if (item.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(item);
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor =
                item.palette.color(enabled ? QPalette::Normal : QPalette::Disabled,
                                   selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }
};

const int kRowHeight = 20;
const int kWheelNotch = 120;

} // namespace

FilmGrid::FilmGrid(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new CellDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The header row is the grid's row 0, as high as the others; it only labels.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setFixedHeight(kRowHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    // A name wider than its column is cut at the column's edge, as in the classic grid,
    // rather than losing further letters to an ellipsis; resting the pointer on it shows
    // it whole.
    setTextElideMode(Qt::ElideNone);
    // Tab leaves the grid instead of walking its cells.
    setTabKeyNavigation(false);
    // The current row stays visible while the focus is in the entry fields.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
}

int FilmGrid::currentRow() const {
    return row_;
}

void FilmGrid::setCurrentRow(int row) {
    moveTo(row, false);
}

int FilmGrid::rowCount() const {
    return model() ? model()->rowCount() + 1 : 1;
}

void FilmGrid::setModel(QAbstractItemModel* newModel) {
    if (newModel == model())
        return;
    for (const auto& connection : std::as_const(modelConnections_))
        disconnect(connection);
    modelConnections_.clear();
    QTableView::setModel(newModel);
    if (newModel) {
        // The header row shows no selection, but a header that shares the grid's selection
        // asks before each paint whether a column is wholly selected, which for the fixed
        // column means asking every row. One with a selection of its own, always empty,
        // answers at once.
        delete headerSelection_;
        headerSelection_ = new QItemSelectionModel(newModel, this);
        horizontalHeader()->setSelectionModel(headerSelection_);
        // Connected after the view's own handlers, so these run once the view and its
        // selection have caught up with the change. The row number is kept, not the
        // record: a deleted record's row then shows the record that followed it.
        const auto keepRow = [this] { showCurrentRow(false); };
        modelConnections_ << connect(newModel, &QAbstractItemModel::rowsInserted, this, keepRow)
                          << connect(newModel, &QAbstractItemModel::rowsRemoved, this, keepRow)
                          << connect(newModel, &QAbstractItemModel::rowsMoved, this, keepRow)
                          << connect(newModel, &QAbstractItemModel::modelReset, this, keepRow)
                          << connect(newModel, &QAbstractItemModel::layoutChanged, this, keepRow);
    }
    showCurrentRow(true);
}

void FilmGrid::showCurrentRow(bool scroll) {
    row_ = qBound(1, row_, qMax(1, lastRow()));
    if (!model() || !selectionModel())
        return;
    const QModelIndex index = model()->index(row_ - 1, 1);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    if (scroll)
        scrollTo(index);
}

void FilmGrid::moveTo(int row, bool byUser) {
    const int before = row_;
    row_ = row;
    showCurrentRow(true);
    if (byUser && row_ != before)
        emit selectionClick();
}

int FilmGrid::topVisibleRow() const {
    const int top = rowAt(0);
    return top < 0 ? 1 : top + 1;
}

void FilmGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    keepTopRowWhole();
}

void FilmGrid::updateGeometries() {
    QTableView::updateGeometries();
    keepTopRowWhole();
}

void FilmGrid::keepTopRowWhole() {
    // Scrolled to its end, a view that scrolls by rows lines the last row up with its
    // bottom edge, which leaves the top row half under the header and the bottoms of its
    // letters showing as dots below it. The classic grid scrolled by whole rows from the
    // top and let the space below the last row stay empty instead.
    QHeaderView* rows = verticalHeader();
    const int value = verticalScrollBar()->value();
    if (value < 0 || value >= rows->count())
        return;
    const int top = rows->sectionPosition(rows->logicalIndex(value));
    if (rows->offset() == top)
        return;
    rows->setOffset(top);
    viewport()->update();
}

int FilmGrid::fullyVisibleRows() const {
    int rows = 0;
    for (int r = topVisibleRow() - 1; r >= 0 && r < lastRow(); ++r) {
        if (rowViewportPosition(r) + rowHeight(r) > viewport()->height())
            break;
        ++rows;
    }
    return rows;
}

void FilmGrid::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int page = qMax(1, fullyVisibleRows() - 1);
    QScrollBar* scroll = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        // With Ctrl the classic grid scrolled and left the current row alone.
        if (ctrl)
            scroll->setValue(scroll->value() + step);
        else
            moveTo(row_ + step, true);
        break;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int step = event->key() == Qt::Key_PageUp ? -page : page;
        if (ctrl) {
            const int top = topVisibleRow();
            moveTo(step < 0 ? top : top + qMax(1, fullyVisibleRows()) - 1, true);
        } else {
            // The page scrolls with the current row, which keeps its place on screen.
            scroll->setValue(scroll->value() + step);
            moveTo(row_ + step, true);
        }
        break;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        // Without Ctrl these move along the row, which has one cell that can be current.
        if (ctrl)
            moveTo(event->key() == Qt::Key_Home ? 1 : lastRow(), true);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: break;
    default:
        // Enter belongs to the window's default button; letters do not search the list.
        event->ignore();
        return;
    }
    event->accept();
}

bool FilmGrid::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: return handleMouse(static_cast<QMouseEvent*>(event));
    case QEvent::Wheel: return handleWheel(static_cast<QWheelEvent*>(event));
    case QEvent::ToolTip: return showWholeText(static_cast<QHelpEvent*>(event));
    default: return QTableView::viewportEvent(event);
    }
}

bool FilmGrid::handleMouse(QMouseEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (event->button() != Qt::LeftButton)
            break;
        clickPending_ = false;
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid() || index.column() != 1)
            break;
        // Shift only widened the highlighted range in the classic grid; the current row
        // stayed, and the release still counted as a click.
        if (!(event->modifiers() & Qt::ShiftModifier))
            moveTo(index.row() + 1, false);
        clickPending_ = true;
        break;
    }
    case QEvent::MouseButtonDblClick:
        // The second press of a double click; the first click has already counted.
        clickPending_ = false;
        break;
    case QEvent::MouseButtonRelease:
        if (event->button() == Qt::LeftButton && clickPending_) {
            clickPending_ = false;
            emit selectionClick();
        }
        break;
    default:
        // Moving with a button held would drag the current row along; hovering is harmless.
        if (event->buttons() == Qt::NoButton)
            return QTableView::viewportEvent(event);
        break;
    }
    event->accept();
    return true;
}

bool FilmGrid::showWholeText(QHelpEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    const QRect cell = visualRect(index);
    if (!text.isEmpty() &&
        fontMetrics().horizontalAdvance(text) > cell.width() - 2 * textMargin(this))
        QToolTip::showText(event->globalPos(), text, viewport(), cell);
    else
        QToolTip::hideText();
    return true;
}

bool FilmGrid::handleWheel(QWheelEvent* event) {
    // The classic platform sent the wheel to the focused control only.
    if (hasFocus()) {
        wheelAngle_ += event->angleDelta().y();
        for (; wheelAngle_ >= kWheelNotch; wheelAngle_ -= kWheelNotch)
            moveTo(row_ - 1, true);
        for (; wheelAngle_ <= -kWheelNotch; wheelAngle_ += kWheelNotch)
            moveTo(row_ + 1, true);
    }
    event->accept();
    return true;
}

} // namespace controls
