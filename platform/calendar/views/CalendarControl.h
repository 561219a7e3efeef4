#pragma once
// The calendar control: the caption bar and the calendar view over a data
// provider. It re-reads the shown range from the provider (populate), lays
// the appointments out, raises the notices with appointment handles, applies
// the user's drags, resizes and subject edits through the provider (so each
// raises exactly one changed notice), and offers cut, copy and paste of
// appointments, the paint themes, and printing of the active view.
//
// A drag, a resize, a subject edit or a cut is stored only while the store
// still holds the appointment as the view showed it when the user began
// (the press of the drag or resize, the opening of the subject editor, the
// cut command), whatever re-read came in between: another workstation may
// have changed or deleted it since. Then nothing is written or deleted,
// the shown days are read again at once (a dragged appointment shows where
// it is stored) and editNotStored says why; a refused cut leaves the
// clipboard as it was.
//
// Appointments are known by an ItemKey (event id and occurrence, see
// ItemKey.h), never by a list position: the selection, an in-place edit, the
// edit operations and the hit test name the same appointment before and
// after any re-read (a drag, the refresh, another workstation's change), and
// name none once it is gone. eventOfKey() turns a key into the live handle
// of the provider that shows it.

#include "platform/calendar/model/CalendarTypes.h"
#include "platform/calendar/resources/CalendarResource.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarNotices.h"
#include "platform/calendar/views/CalendarPrinter.h"
#include "platform/calendar/views/CalendarTheme.h"
#include "platform/calendar/views/CalendarView.h"
#include "platform/calendar/views/PrintOptions.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class QPrinter;

namespace cadrelle::calendar {

class CaptionBar;
class DatePicker;

class CalendarControl : public QWidget {
    Q_OBJECT
  public:
    explicit CalendarControl(QWidget* parent = nullptr);
    ~CalendarControl() override;

    // --- data ------------------------------------------------------------
    CalendarDataProvider* dataProvider() const { return provider_.get(); }
    // Chooses the store from the connection string (the provider stays
    // closed until opened).
    bool setDataProvider(const QString& connection);
    // Re-reads the shown days from the store and lays them out again; the
    // read is skipped when the store has not changed.
    bool populate();
    void redrawControl();
    // Lays the shown appointments out again with the provider's present
    // label list (its names and colours), after the program rebuilt it.
    void labelsChanged();

    // Resources shown side by side in the day views, each a provider and a
    // set of its schedules (an empty list shows the control's own provider).
    void setResources(const QList<CalendarResourcePtr>& resources);
    const QList<CalendarResourcePtr>& resources() const { return resources_; }
    // The provider that holds a shown appointment (a resource's, or the
    // control's own); null when the key names no shown appointment.
    CalendarDataProvider* providerOfKey(const ItemKey& key) const;

    // --- views -------------------------------------------------------------
    CalendarView* activeView() const { return view_; }
    ViewType viewType() const;
    void setViewType(ViewType view);
    // The active view shows the day in the day view; with `select` the
    // whole day becomes the selection, otherwise nothing stays selected.
    void showDay(const QDate& day, bool select);
    CaptionBar* captionBar() const { return caption_; }
    bool showCaptionBar() const;
    void setShowCaptionBar(bool on);
    CalendarOptions& options() { return view_->options; }
    PrintOptions& printOptions() { return print_; }

    // The live handle of a shown appointment, or null when the key names
    // none (a null key, or an appointment gone since).
    CalendarEventPtr eventOfKey(const ItemKey& key) const;
    // The key of a shown appointment handle (null when not shown).
    ItemKey keyOfEvent(const CalendarEventPtr& event) const;
    // What lies under a point of the active view: the hit code (4096 the
    // day views' time scale, see HitCode), the day and the time cell, and
    // the appointment with its key (null handle and key for none).
    struct Hit {
        int code = HitNone;
        QDate date;
        QDateTime cellStart;
        bool allDay = false;
        CalendarEventPtr event;
        ItemKey key;
    };
    Hit hitTest(const QPoint& viewPoint) const;
    // Hit test at the mouse cursor's present position.
    Hit hitTestAtCursor() const;
    // The selected appointment (null: none) and its key; select() selects
    // one by its key (a null key, or one not shown, selects none).
    CalendarEventPtr selectedEvent() const;
    ItemKey selectedKey() const;
    void select(const ItemKey& key);

    // --- looks --------------------------------------------------------------
    int paintTheme() const;
    void setPaintTheme(int theme);
    std::shared_ptr<ThemeObject> themeObject() const;
    void setThemeObject(std::shared_ptr<ThemeObject> theme);

    // --- edit commands --------------------------------------------------------
    bool canCut() const;
    bool canCopy() const;
    bool canPaste() const;
    // Deletes the selected appointment as the kit's deletion of the
    // selection (asking first through beforeEditOperation) and keeps it for
    // paste; nothing is deleted or kept when it changed in the store since
    // it was shown (editNotStored).
    void cut();
    void copy();
    // Adds a copy of the clipboard appointment at the selection's start,
    // keeping its duration.
    void paste();

    // --- printing ---------------------------------------------------------------
    // The page-setup dialog on the print options; true when confirmed.
    bool showPageSetup();
    // The print preview of the active view on that printer, with the print
    // options' title; how it ended, and why a print from it could not be
    // done (CalendarPrinter::preview).
    CalendarPrinter::PreviewEnd printPreview(QPrinter& printer, QString* failure = nullptr);
    bool printToPdf(const QString& path);
    // Prints the active view on the printer; false when it cannot print or
    // the print system refused the job (*refusal says why).
    bool printCalendar(QPrinter& printer, QString* refusal = nullptr);

  signals:
    // Notices, raised synchronously.
    void prePopulate(int group, QList<cadrelle::calendar::CalendarEventPtr>& events);
    void beforeDrawDayViewCell(cadrelle::calendar::CellDrawInfo& cell);
    void getItemText(cadrelle::calendar::ItemTextRequest& request,
                     const cadrelle::calendar::CalendarEventPtr& event);
    void beforeDrawThemeObject(int kind, const QVariantMap& parameter);
    void contextMenu(const QPoint& position);
    void dblClick();
    void mouseDown(int button, int shift, int x, int y);
    void mouseMove(int button, int shift, int x, int y);
    void selectionChanged();
    void viewChanged(); // shown days changed
    void isEditOperationDisabled(cadrelle::calendar::EditOperation& operation,
                                 const cadrelle::calendar::CalendarEventPtr& event);
    // A drag, a resize or a subject edit that was not stored, or a cut
    // (operation DeleteSelected) that deleted nothing, because the
    // appointment was changed or deleted in the store since the action
    // began (since: Changed or Deleted). Raised after the view re-read the
    // store, so that it shows the appointment as stored now.
    void editNotStored(const cadrelle::calendar::EditOperation& operation,
                       cadrelle::calendar::StoredSince since);

  private:
    void rebuildItems();
    void actionBegun(const ItemKey& key);
    void actionLost(const EditOperation& op);
    void applyEdit(const EditOperation& op);
    // After a change or deletion that the store refused because it no
    // longer held what was shown: re-reads, then raises editNotStored.
    void notStored(const EditOperation& op, StoredSince since);
    void watch(CalendarDataProvider* provider);
    // Where new appointments of the selection go, and their schedule.
    CalendarDataProvider* targetProvider(int* scheduleId) const;

    std::unique_ptr<CalendarDataProvider> provider_;
    CaptionBar* caption_ = nullptr;
    CalendarView* view_ = nullptr;
    QList<CalendarEventPtr> shown_;
    QList<int> shownGroup_;
    QList<CalendarDataProvider*> shownProvider_;
    QHash<ItemKey, int> shownIndex_; // key -> index into shown_
    QList<CalendarResourcePtr> resources_;
    QList<CalendarDataProvider*> watched_;
    // The month range around the anchor, read a moment after the shown days.
    QDate wideFirst_, wideLast_;
    bool wideLoaded_ = false;
    bool wideReadDue_ = false;
    bool wideTimerPending_ = false;
    CalendarEventPtr clipboard_;
    // The appointment an action of the user (drag, resize, subject edit)
    // starts from, copied when it began, and its provider.
    struct Begun {
        ItemKey key;
        CalendarEventPtr read;
        QPointer<CalendarDataProvider> owner;
    } begun_;
    PrintOptions print_;
};

} // namespace cadrelle::calendar
