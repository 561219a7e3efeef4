#pragma once
// The calendar widget: day, work-week, week and month views of the
// appointments it is given. It lays them out with the plain layout functions,
// paints the precomputed rectangles (only what is visible), answers hit tests
// and raises its notices synchronously while it draws and while the user
// selects, drags, resizes or edits in place. It never reaches the store:
// changes the user makes are offered through editRequested() after the
// edit-operation query, and the owner applies them.
//
// While the user drags or resizes an appointment it is drawn where it would
// land (snapped to the time scale, see draggedTimes); Escape ends the drag
// and leaves it where it was; a mouse held near the top or bottom of the
// time grid scrolls it. The day views scroll with a vertical scroll bar (the
// wheel too) and open on the first working hour, their rows growing when
// the window is taller than the rest of the day. A week or month day that
// holds more appointments than its box shows carries a mark; a click on it
// opens that day in the day view. The mouse handling lives in
// CalendarViewMouse.cpp.

#include "platform/calendar/views/CalendarNotices.h"
#include "platform/calendar/views/CalendarOptions.h"
#include "platform/calendar/views/CalendarTheme.h"
#include "platform/calendar/views/DisplayItem.h"
#include "platform/calendar/views/TextLayoutCache.h"
#include "platform/calendar/views/ViewGeometry.h"
#include "platform/calendar/views/ViewLayout.h"

#include <QPointer>
#include <QTime>
#include <QWidget>

#include <memory>
#include <optional>

class QLineEdit;
class QScrollBar;
class QTimer;

namespace cadrelle::calendar {

struct Selection {
    QDateTime begin;
    QDateTime end;
    bool allDay = false;
    int scheduleId = 0;
    int group = 0; // resource column the selection lies in
    bool isValid() const { return begin.isValid() && end.isValid(); }
};

class CalendarView : public QWidget {
    Q_OBJECT
  public:
    explicit CalendarView(QWidget* parent = nullptr);
    ~CalendarView() override;

    // --- what is shown -------------------------------------------------
    ViewType viewType() const { return view_; }
    void setViewType(ViewType view);
    QDate anchorDate() const { return anchor_; }
    void setAnchorDate(const QDate& date); // shows the view around the date
    ViewRange viewRange() const { return range_; }
    void setViewRange(const ViewRange& range);
    QList<QDate> shownDays() const { return days_; }

    // Appointments to show (the owner gives those of the shown days). Raises
    // the pre-populate notice for each shown day before laying them out.
    void setItems(const QList<DisplayItem>& items);
    const QList<DisplayItem>& items() const { return items_; }
    // Items as laid out, after the pre-populate answers.
    const QList<DisplayItem>& laidOutItems() const {
        ensureLayout();
        return laidOut_;
    }

    // --- time scale and hours -------------------------------------------
    int timeScaleMinutes() const { return geomOptions_.timeScaleMinutes; }
    void setTimeScaleMinutes(int minutes);
    QTime workDayStart() const { return workStart_; }
    QTime workDayEnd() const { return workEnd_; }
    // The working hours; the day views scroll to put the first at the top.
    void setWorkDayHours(const QTime& start, const QTime& end);
    bool showMinutes() const { return showMinutes_; }
    void setShowMinutes(bool on);
    // The day views' opening and closing times: only the rows from the
    // opening time (its row) to the closing time are shown. A closing time
    // at or before the opening, or midnight, shows the day to its end.
    // Invalid times keep the present value.
    QTime dayViewOpeningTime() const;
    QTime dayViewClosingTime() const;
    void setDayViewHours(const QTime& opening, const QTime& closing);
    QString timeScaleCaption() const { return scaleCaption_; }
    void setTimeScaleCaption(const QString& caption);
    // The second time scale: shown or not, caption, and its offset from the
    // main scale in minutes.
    bool secondTimeScaleShown() const { return geomOptions_.secondTimeScale; }
    void setSecondTimeScale(bool shown, const QString& caption, int offsetMinutes);
    QString secondTimeScaleCaption() const { return scaleCaption2_; }
    int secondTimeScaleOffset() const { return scaleOffset2_; }
    // First visible row of the time grid.
    int scrollRow() const {
        ensureLayout();
        return geometry_.options.scrollRow;
    }
    void setScrollRow(int row);
    void scrollToTime(const QTime& time);

    // --- switches --------------------------------------------------------
    bool rightToLeft() const { return geomOptions_.rightToLeft; }
    void setRightToLeft(bool on);
    // Wheel scrolling: vertical (hours of the day views, weeks of the week and
    // month views) and horizontal (days of the day views).
    // enableScrollV: the day views' hours; enableScrollVWeek and
    // enableScrollVMonth: the week and month views' weeks.
    bool enableScrollV = true;
    bool enableScrollH = true;
    bool enableScrollVWeek = true;
    bool enableScrollVMonth = true;
    // The current-time mark of the day views (CurrentTimeMark* flags).
    int currentTimeMark = CurrentTimeMarkToday;
    // In-place editing of an appointment's subject: by F2, by a click on
    // the selected appointment, right after the user resized it, by Tab
    // (which goes to the next appointment of the view, Shift+Tab to the
    // previous one); typing on an empty selection creates an appointment.
    bool editSubjectOnF2 = true;
    bool editSubjectOnClick = false;
    bool editSubjectAfterResize = false;
    bool editSubjectByTab = false;
    bool createInPlace = false;
    // The appointment icons drawn as font glyphs instead of pictures.
    bool useFontGlyphs = false;
    // Buttons at the day views' left and right edges that go to the
    // previous and next appointment, shown while the shown days hold none
    // (see adjacentAppointmentRequested).
    bool prevNextEventButtons = false;
    bool dragEnabled = true;
    bool tooltipsEnabled = true;
    int itemTextFlags = 0;   // which item texts are asked of the owner
    int beforeDrawFlags = 0; // which theme parts raise the before-draw notice
    bool markupEnabled = false;
    // Resources shown side by side in the day views: one column per name in
    // each day (none: one column per day). Items carry their column in
    // DisplayItem::group.
    QStringList resourceNames() const { return geomOptions_.groups; }
    void setResourceNames(const QStringList& names);
    // Week and month view options, day-header formats; a change shows at
    // the next repaint (or after setOptionsChanged() for the layout ones).
    CalendarOptions options;
    void optionsChanged() { relayout(); }

    // --- looks ------------------------------------------------------------
    int paintTheme() const { return paintTheme_; }
    void setPaintTheme(int theme);
    // Theme object used by paint theme 4 (none: the view draws theme 3).
    std::shared_ptr<ThemeObject> themeObject() const { return themeObject_; }
    void setThemeObject(std::shared_ptr<ThemeObject> theme);
    Palette palette() const;

    // --- selection and hit test ----------------------------------------------
    Selection selection() const { return selection_; }
    void setSelection(const Selection& selection);
    // The appointment the user selected by a click (a null key: none). It
    // is known by its key, so it stays on its appointment when setItems()
    // gives the appointments again in another order, and is dropped (with
    // selectionChanged) when they no longer hold it.
    ItemKey selectedItem() const { return selectedKey_; }
    // Selects an appointment (a null key or one not shown: none). Selecting
    // one ends the slot selection, so that one thing is selected at a time.
    void setSelectedItem(const ItemKey& key);
    struct Hit {
        int code = HitNone;
        QDate date;
        QDateTime cellStart;
        bool allDay = false;
        int group = 0; // resource column (0 with a single resource)
        ItemKey key;   // appointment under the point, null for none
    };
    Hit hitTest(const QPoint& point) const;
    const ViewGeometry& geometry() const {
        ensureLayout();
        return geometry_;
    }

    // Where the previous (-1) or next (+1) appointment button lies; empty
    // when it is not shown (switch off, not a day view, or an appointment
    // among the shown days).
    QRect adjacentAppointmentButton(int direction) const;

    // Starts in-place editing of an appointment's subject. The editor stays
    // on that appointment across setItems() and is closed, changing
    // nothing, when the appointment is gone.
    void beginEditSubject(const ItemKey& key);
    // The appointment whose subject is being edited in place (null: none).
    ItemKey editedItem() const;

    // The view laid out for another size (printing, images): with a valid
    // time range the day views show exactly the rows from `from` to `to`,
    // stretched to the height; a boxLineHeight above 0 sets the height of
    // the lines of the week and month day boxes. Nothing scrolls.
    ViewGeometry layoutFor(const QSize& size, const QTime& from = {}, const QTime& to = {},
                           int boxLineHeight = 0) const;
    // Paints the view laid out so on a painter (at the geometry's size),
    // without the on-screen selection; the second form lays it out first.
    void render(QPainter& painter, const ViewGeometry& geometry);
    void render(QPainter& painter, const QSize& size, const QTime& from = {},
                const QTime& to = {}) {
        render(painter, layoutFor(size, from, to));
    }

    // Whether render() is drawing (printing, images) rather than the screen.
    bool isRendering() const { return rendering_; }
    // The appointments' text as laid out by the last paints.
    TextLayoutCache& textLayouts() { return textCache_; }

    // Time the current-time marker shows; tests fix it.
    void setNowForTesting(const QDateTime& now) { now_ = now; }
    QDateTime currentTime() const;

  signals:
    // Raised while painting (synchronously, arguments by reference).
    void beforeDrawCell(cadrelle::calendar::CellDrawInfo& cell);
    void itemTextRequested(cadrelle::calendar::ItemTextRequest& request);
    void beforeDrawThemePart(int kind, const QVariantMap& parameter);
    // Raised for each shown day before the items are laid out.
    void prePopulate(const QDate& day, QList<cadrelle::calendar::DisplayItem>& items);
    // Navigation and input.
    void shownDaysChanged();
    void selectionChanged();
    void contextMenuRequested(const QPoint& position);
    void doubleClicked();
    void mouseDown(int button, int shift, int x, int y);
    void mouseMoved(int button, int shift, int x, int y);
    void mouseUp(int button, int shift, int x, int y);
    void viewTypeChanged();
    // The work week or the first day of the week changed (setViewRange).
    void viewRangeChanged();
    // A previous (-1) or next (+1) appointment button was clicked: the
    // owner shows the day of the nearest appointment before the first or
    // after the last shown day (setAnchorDate), if there is one.
    void adjacentAppointmentRequested(int direction);
    // An edit about to happen: a handler may cancel it.
    void editOperationQuery(cadrelle::calendar::EditOperation& operation);
    // An edit that nobody cancelled: the owner applies it.
    void editRequested(const cadrelle::calendar::EditOperation& operation);
    // The user begins an action on an appointment: a press of the left
    // button on it (a drag or a resize may follow) or its subject editor
    // opening. Its edit, if any, is offered later through editRequested.
    void itemActionBegun(const cadrelle::calendar::ItemKey& key);
    // A re-read took away the appointment that a drag, a resize or its
    // subject editor was acting on: the action ended there, nothing was
    // offered. `operation` names the action and the appointment.
    void itemActionLost(const cadrelle::calendar::EditOperation& operation);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    enum class Drag { None, Select, Move, ResizeStart, ResizeEnd };
    void relayout();
    void ensureLayout() const;
    void layoutNow();
    void refreshDays();
    QDateTime pointTime(const QPoint& p, bool* allDay) const;
    ItemKey keyOfIndex(int index) const;
    int indexOfKey(const ItemKey& key) const;
    void forgetMissingKeys();
    void followDrag(const QPoint& p);
    void scrollAtEdge(const QPoint& p);
    void edgeScrollTick();
    void finishDrag(Drag kind);
    void cancelDrag();
    void clearPreview();
    void placeScrollBar();
    void commitEditor();
    void beginCreateInPlace(const QString& firstText);
    void openEditor(const ItemKey& key, const QString& text, const QRect& rect);
    void placeEditor();

    ViewType view_ = ViewType::WorkWeek;
    QDate anchor_;
    ViewRange range_;
    QList<QDate> days_;
    QList<DisplayItem> items_;
    QList<DisplayItem> laidOut_;
    GeometryOptions geomOptions_;
    ViewGeometry geometry_;
    bool dirty_ = true;
    QTime workStart_{8, 0};
    QTime workEnd_{17, 0};
    bool showMinutes_ = false;
    bool rendering_ = false; // render() is drawing (printing, images)
    QString scaleCaption_;
    QString scaleCaption2_;
    int scaleOffset2_ = 0;
    int paintTheme_ = 3;
    std::shared_ptr<ThemeObject> themeObject_;
    Selection selection_;
    ItemKey selectedKey_;
    QDateTime now_;

    // mouse state
    Drag drag_ = Drag::None;
    bool dragStarted_ = false;
    QPoint pressPoint_;
    QDateTime pressTime_;
    bool pressAllDay_ = false;
    ItemKey dragKey_;
    QDateTime dragStart_, dragEnd_; // the appointment's times when the drag began
    bool previewing_ = false;       // the dragged appointment is drawn at:
    QDateTime previewStart_, previewEnd_;
    QPoint lastDragPos_;
    int edgeDirection_ = 0; // -1 up, 1 down while the mouse is held at an edge
    QTimer* edgeTimer_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    QPointer<QLineEdit> editor_;
    ItemKey editorKey_; // null: a new appointment typed in place
    QDateTime createStart_, createEnd_;
    TextLayoutCache textCache_;

    friend class CalendarPainter;
};

} // namespace cadrelle::calendar
