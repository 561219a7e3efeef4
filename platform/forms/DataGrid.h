#pragma once
// A read-only grid on a data control, in place of the original's data-bound
// grid: one line per row of the data control's recordset, the columns the
// form names (caption, field, how a value is shown), the whole row
// highlighted, no record selectors, the last column stretched to the
// grid's right edge (or shrunk to it, down to the width its caption needs,
// so that it does not reach under the vertical scroll bar). The grid's
// current row is the recordset's: a click moves the recordset, a move of
// the recordset moves the highlight. A double click on a line raises
// dblClick() after the click has made that row current.
//
// The grid paints from the recordset's rows without moving the current
// row; it follows the data control's signals (reset, rows added, changed
// and removed).

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QTableView>

#include <functional>

namespace cadrelle::forms {

class DataControl;

// The text a grid shows for a value when its column gives no mapping: Null
// as "", a date-time as the original showed a date value ("dd/mm/yyyy"
// for a date alone, "hh:nn:ss" for a time alone, both joined by a blank
// otherwise), a Boolean as "Vrai"/"Faux", numbers as a French system
// writes them (decimal comma, no grouping).
QString defaultDisplayText(const QVariant& value);

struct GridColumn {
    QString caption;
    QString field; // a field of the recordset (found without regard to case)
    // Text shown for a value; empty: defaultDisplayText.
    std::function<QString(const QVariant&)> display;
    // Width in twips; 0 leaves the grid's default. The last column always
    // stretches to the grid's right edge.
    double width = 0;
};

// The table model behind a DataGrid (also usable alone, for tests).
class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit DataGridModel(QObject* parent = nullptr);
    void setDataControl(DataControl* data);
    DataControl* dataControl() const { return data_; }
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    void reset();
    QPointer<DataControl> data_;
    QList<GridColumn> columns_;
    QList<int> fieldOfColumn_; // recordset field number, -1 when missing
    int rows_ = 0;
};

class DataGrid : public QTableView {
    Q_OBJECT
  public:
    explicit DataGrid(QWidget* parent = nullptr);
    void setDataControl(DataControl* data);
    DataControl* dataControl() const { return model_->dataControl(); }
    void setColumns(const QList<GridColumn>& columns);
    DataGridModel* gridModel() const { return model_; }

    // The text a cell shows (row and column from 0), "" outside the grid.
    QString cellText(int row, int column) const;
    // The highlighted row, -1 for none.
    int highlightedRow() const;

  signals:
    void dblClick();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void followDataControl(int row);
    // Lets the stretched last column shrink down to its caption's width.
    void fitLastColumn();
    DataGridModel* model_;
    bool following_ = false;
};

} // namespace cadrelle::forms
