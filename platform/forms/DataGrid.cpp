/*
 * Shows the rows of a DataControl in a table and keeps the highlighted line and the control's
 * current row in step. The model stores only the columns, their field numbers and a row count;
 * cell values are fetched from the control when the view paints. Control signals update the model
 * first and the highlight second, an order that comes from the order of the connections. A
 * selection made in the view goes the other way, to setCurrentRow(), and following_ breaks the
 * loop between the two directions.
 */
#include "platform/forms/DataGrid.h"

#include "platform/forms/DataControl.h"
#include "platform/jet/JetError.h"
#include "platform/text/Twips.h"
#include "platform/text/VbValues.h"

#include <QDateTime>
#include <QHeaderView>
#include <QMouseEvent>

namespace cadrelle::forms {

QString defaultDisplayText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime t = value.toDateTime();
        // 30 December 1899 is day zero of OLE dates, so a value on that day is taken as a time
        // alone. A value at 00:00 on another day shows just its date; day zero at midnight falls
        // through to the time form.
        const bool hasDate = t.date() != QDate(1899, 12, 30);
        const bool hasTime = t.time() != QTime(0, 0);
        if (hasDate && hasTime)
            return text::formatDateTime(t);
        if (hasDate)
            return text::formatDate(t.date());
        return text::formatTime(t.time());
    }
    case QMetaType::QDate:
        return text::formatDate(value.toDate());
    case QMetaType::QTime:
        return text::formatTime(value.toTime());
    case QMetaType::Bool:
        return text::boolWord(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0,3 and 1234.5
        // as 1234,5.
        return QString::number(value.toDouble(), 'g', 15)
            .replace(QLatin1Char('.'), QLatin1Char(','));
    default:
        return value.toString();
    }
}

// ---- model ------------------------------------------------------------------

DataGridModel::DataGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataGridModel::setDataControl(DataControl* data) {
    // Removes all connections from the old control to this model, the lambdas included, because
    // they were made with this as context. The view's own connections have another receiver and
    // stay.
    if (data_)
        disconnect(data_, nullptr, this, nullptr);
    data_ = data;
    if (data_) {
        connect(data_, &DataControl::rowsReset, this, &DataGridModel::reset);
        connect(data_, &DataControl::rowAppended, this, [this](int row) {
            // Qt wants the count to change between the begin and end calls. The control already
            // has the new row, so rows_ is what keeps rowCount() at the old number until then.
            beginInsertRows({}, row, row);
            rows_ = data_->recordCount();
            endInsertRows();
        });
        connect(data_, &DataControl::rowRemoved, this, [this](int row) {
            // A row outside the known range cannot be announced as a single removal, so everything
            // is read again.
            if (row < 0 || row >= rows_)
                return reset();
            beginRemoveRows({}, row, row);
            rows_ = data_->recordCount();
            endRemoveRows();
        });
        connect(data_, &DataControl::rowChanged, this, [this](int row) {
            // Without columns there is no last cell to name, and the index for column -1 would be
            // invalid.
            if (row >= 0 && !columns_.isEmpty())
                emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
        });
    }
    reset();
}

void DataGridModel::setColumns(const QList<GridColumn>& columns) {
    columns_ = columns;
    reset();
}

void DataGridModel::reset() {
    beginResetModel();
    rows_ = data_ ? data_->recordCount() : 0;
    // Field numbers are looked up once per reset, as a new recordset may order its fields
    // differently. With fields Compteur and Jour, columns Jour and Autre give 1 and -1; a column
    // at -1 stays blank.
    fieldOfColumn_.clear();
    for (const GridColumn& c : columns_)
        fieldOfColumn_ << (data_ ? data_->fieldIndex(c.field) : -1);
    endResetModel();
}

int DataGridModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gets 0; columnCount() follows the same rule.
    return parent.isValid() ? 0 : rows_;
}

int DataGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || !data_ || index.row() >= rows_)
        return {};
    // The default of -1 also covers a column number beyond the list, which then gives an empty
    // cell.
    const int field = fieldOfColumn_.value(index.column(), -1);
    if (field < 0)
        return {};
    QVariant value;
    try {
        value = data_->valueAt(index.row(), field);
    } catch (const jet::JetError&) {
        return {}; // the rows changed under the grid; the next reset redraws
    }
    const GridColumn& c = columns_[index.column()];
    return c.display ? c.display(value) : defaultDisplayText(value);
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 &&
        section < columns_.size())
        return columns_[section].caption;
    return {};
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable; // never editable
}

// ---- view -------------------------------------------------------------------

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new DataGridModel(this)) {
    // Must precede the connect below: setModel() creates the selection model whose signal is used
    // there.
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // While followDataControl() sets the highlight, the change came from the control
                // and must not be sent back to it. An invalid index means that nothing is
                // selected, which moves no row.
                if (following_ || !dataControl() || !current.isValid())
                    return;
                if (current.row() != dataControl()->currentRow())
                    dataControl()->setCurrentRow(current.row());
            });
}

void DataGrid::setDataControl(DataControl* data) {
    if (DataControl* old = dataControl())
        disconnect(old, nullptr, this, nullptr);
    // Comes before the connects below because Qt calls slots in connection order: the model has to
    // count the new rows before followDataControl() checks a row against rowCount().
    model_->setDataControl(data);
    if (data) {
        connect(data, &DataControl::currentRowChanged, this, &DataGrid::followDataControl);
        // After the model took the new rows in, highlight the current one.
        connect(data, &DataControl::rowsReset, this,
                [this] { followDataControl(dataControl()->currentRow()); });
        followDataControl(data->currentRow());
    }
}

void DataGrid::setColumns(const QList<GridColumn>& columns) {
    // The model reset drops the selection, so the highlight is set again further down. Widths are
    // applied after it, once the header has a section for each column.
    model_->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].width > 0)
            setColumnWidth(c, text::twipsToPixels(columns[c].width));
    if (dataControl())
        followDataControl(dataControl()->currentRow());
    // A grid that is not yet shown is fitted by showEvent() instead.
    if (isVisible())
        fitLastColumn();
}

void DataGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    fitLastColumn();
}

void DataGrid::fitLastColumn() {
    // The header stretches its last section to fill the grid but never
    // below the size that section had: left at the default width, it would
    // reach past the grid's edge whenever the other columns leave less.
    QHeaderView* header = horizontalHeader();
    // Goes by visual position, as header sections may stand in another order than the model's
    // columns. The first visible one from the right is the stretched one.
    for (int visual = header->count() - 1; visual >= 0; --visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        header->resizeSection(logical, header->sectionSizeHint(logical));
        break;
    }
}

void DataGrid::followDataControl(int row) {
    following_ = true;
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clearSelection();
        // clearSelection() leaves the current index in place. If it stayed, a later click on that
        // same line would raise no currentRowChanged and the control would not move.
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    } else {
        const QModelIndex at = model_->index(row, 0);
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
        scrollTo(at);
    }
    following_ = false;
}

QString DataGrid::cellText(int row, int column) const {
    // Outside the grid index() is invalid, data() returns an empty variant and the text is "".
    return model_->data(model_->index(row, column)).toString();
}

int DataGrid::highlightedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    // Double clicks on the empty area below the rows are left out. The base class has handled the
    // event by then.
    if (indexAt(event->position().toPoint()).isValid())
        emit dblClick();
}

} // namespace cadrelle::forms
