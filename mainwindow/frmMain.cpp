#include "frmMain.h"

#include "DataFolderCheck.h"
#include "DisplayAnswers.h"
#include "MainLayout.h"
#include "MirrorCatchUp.h"
#include "RuleColours.h"
#include "StartupValues.h"

#include "databases/frmCalendarDataChooser.h"
#include "databases/modCreerBaseConfig.h"
#include "databases/modCreerBasePatients.h"
#include "databases/sqlstore/providerMySQL.h"
#include "databases/sqlstore/providerSQLServer.h"
#include "foundation/ConfigStore.h"
#include "foundation/IniFiles.h"
#include "foundation/OperationsFichiers.h"
#include "foundation/SlotRules.h"
#include "foundation/modAPI.h"
#include "foundation/modCadrelle.h"
#include "frmResourcesManager.h"
#include "platform/calendar/reminders/CalendarReminders.h"
#include "platform/calendar/resources/ResourcesManager.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/ConnectionString.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/DatePicker.h"
#include "platform/calendar/views/dialogs/CalendarKitDialogs.h"
#include "platform/forms/IndexedToolBar.h"
#include "platform/jet/Database.h"
#include "platform/mail/SmtpSender.h"
#include "platform/richtext/HighEdit.h"
#include "platform/richtext/PrinterFormat.h"
#include "platform/settings/UserSettings.h"
#include "platform/text/Files.h"
#include "platform/text/Twips.h"
#include "platform/text/VbValues.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include <exception>

namespace cadrelle::mainwindow {

using foundation::program;
using foundation::ProgramValues;

namespace {

const QString kTitle = QStringLiteral("Cadrelle");

int px(double twips) {
    return text::twipsToPixels(twips);
}

QLabel* makeLabel(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(px(x), px(y), px(w), px(h));
    // Names and dates from the settings are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFont arial(double points, bool bold, bool italic) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent), pause_(std::make_unique<LunchBreak>()),
      mirrorCatchUp_(std::make_unique<MirrorCatchUp>()) {
    setObjectName(QStringLiteral("frmMain"));
    createControls();
}

frmMain::~frmMain() {
    unloadCommandWindows();
    // The calendar outlives this member: it must not keep asking the SQL store.
    if (SqlStoreHandler)
        CalendarControl->dataProvider()->setCustomHandler(nullptr);
}

void frmMain::createControls() {
    auto* client = new QWidget(this);
    setCentralWidget(client);

    createToolBar(client);
    Label1 = makeLabel(ZentaToolbar1, "Label1", 60, 60, 9000, 420);
    Label1->setFont(arial(15.75, true, true));
    Label1->setStyleSheet(QStringLiteral("color: #008080;")); // &H808000
    ZentaToolbar1->addWidget(Label1);                         // after the sixteen slots

    lblCaption = makeLabel(client, "lblCaption", 0, 510, 1620, 255);
    lblCaption->setFont(arial(12, true, false));
    lblCaption->setText(kTitle);
    lblNom = makeLabel(client, "lblNom", 1890, 510, 6390, 300);
    lblNom->setFont(arial(12, true, true));
    lblNom->setStyleSheet(QStringLiteral("color: #FFC080;")); // &H0080C0FF
    lblDate = makeLabel(client, "lblDate", 2640, 540, 6135, 255);
    // Its text stands at its right end, clear of the patient's name.
    lblDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblDate->hide();
    dateRowLeft_ = lblDate->x();
    dateRowWidth_ = lblDate->width();

    CalendarControl = new calendar::CalendarControl(client);
    CalendarControl->setGeometry(0, px(810), px(10680), px(4215));
    CalendarControl->hide();
    wndDatePicker = new calendar::DatePicker(client);
    wndDatePicker->setObjectName(QStringLiteral("wndDatePicker"));
    wndDatePicker->setGeometry(px(10680), px(810), px(2415), px(4215));
    wndDatePicker->hide();

    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(px(255));
    StatusBar->setSizeGripEnabled(false);
    lblSettingsBusy = new QLabel(QStringLiteral("Paramètres occupés"), StatusBar);
    lblSettingsBusy->setObjectName(QStringLiteral("lblSettingsBusy"));
    StatusBar->addPermanentWidget(lblSettingsBusy);
    lblSettingsBusy->hide();
    ruleColours_ = new RuleColours(this);
    connect(ruleColours_, &RuleColours::busyChanged, lblSettingsBusy, &QLabel::setVisible);
    connect(ruleColours_, &RuleColours::freed, this, [this] { CalendarControl->redrawControl(); });
    // Key preview: the window sees the keys of its controls first.
    qApp->installEventFilter(this);

    HighEdit = new richtext::HighEdit(this);
    HighEdit->setObjectName(QStringLiteral("HighEdit"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        CalendarControl->populate();
        // Rows of Patients.mdb that earlier changes could not write.
        catchUpMirror(false);
        // The reminder windows show what the other workstations left due
        // (read only while one is on screen: it queries the store).
        if (reminders_ && reminderWindowShown())
            reminders_->reread();
        // The booking rules kept for painting, read again when another
        // workstation changed them.
        foundation::RefreshSlotRules();
        CalendarControl->redrawControl();
    });
    timerRMDForm = new QTimer(this);
    timerRMDForm->setObjectName(QStringLiteral("timerRMDForm"));
    timerRMDForm->setInterval(1000);

    reminders_ = std::make_unique<calendar::CalendarReminders>(*CalendarControl->dataProvider());
    connectNotices();
    createCommands();
    createAppointmentCommands();
    createHiddenCommands();
}

bool frmMain::Initialize(const QString& commandLine) {
    foundation::InitDefaults();
    // Something planted at the name of Agenda.ini would read as a file
    // without the key and without the agenda: said as what it is.
    if (const QString problem = foundation::agendaIniProblem(); !problem.isEmpty()) {
        ui::Ui::instance().msgBox(problem, ui::vbCritical, kTitle);
        return false;
    }
    ProgramValues& p = program();
    const QString n = agendaNumberFromPlainText(foundation::DecryptParameter(commandLine));
    p.DataFolder = foundation::ReadAgendaIni(QStringLiteral("Agenda") + n,
                                             QStringLiteral("PathDB") + n, QString());
    p.AgendaName = foundation::ReadAgendaIni(QStringLiteral("Agenda") + n,
                                             QStringLiteral("AgendaName") + n, QString());
    if (p.DataFolder.isEmpty() || p.AgendaName.isEmpty()) {
        ui::Ui::instance().msgBox(QStringLiteral("Agenda non configuré !"), ui::vbCritical, kTitle);
        return false;
    }
    p.DataFolder = foundation::AddTrailingBackslash(p.DataFolder);
    p.LogFolder =
        foundation::ReadAgendaIni(QStringLiteral("Sauvegarge"), QStringLiteral("CheminLog"), {});
    p.PatientFolder = foundation::AddTrailingBackslash(
        foundation::ReadAgendaIni(QStringLiteral("Base"), QStringLiteral("BasePatientAG"),
                                  foundation::AddTrailingBackslash(text::programFolder())));
    poSendMail_ = new mail::SmtpSender(this);
    poSendMail_->setObjectName(QStringLiteral("poSendMail"));
    return true;
}

bool frmMain::Load() {
    ProgramValues& p = program();
    Label1->setText(p.AgendaName);
    setWindowTitle(QStringLiteral("Cadrelle : ") + p.AgendaName);

    // What creations that died left in the folders goes first, so that it is
    // never taken for a database.
    jet::removeCreationLitter(p.DataFolder);
    jet::removeCreationLitter(p.PatientFolder);
    // Copies of linked bases that readers of an agenda killed earlier left
    // in the temporary folder.
    jet::removeLeftAccessCopies();
    const QString configPath = p.DataFolder + QStringLiteral("Config.mdb");
    if (!foundation::FileExists(configPath))
        configCreated_ = databases::CreateConfigDatabase(p.DataFolder).createdNow();
    if (!foundation::OpenConfigDatabase(text::resolvePath(configPath))) {
        ui::Ui::instance().msgBox(
            QStringLiteral("La base de donnée n'est pas trouvée dans le chemin : \r\n  ") +
                p.DataFolder,
            ui::vbCritical, kTitle);
        return false;
    }
    // No dialog is open yet: reservations still held under this
    // workstation's name were left by a run that ended with one open.
    try {
        foundation::ClearLeftReservations(foundation::ReservationHolder());
    } catch (const std::exception&) {
        // They stay until a dialog of this workstation closes, or their age.
    }
    if (!foundation::FileExists(p.PatientFolder + QStringLiteral("Patients.mdb"))) {
        QString folder = p.PatientFolder;
        databases::CreatePatientsDatabase(folder); // reports its own failure; start-up goes on
    }

    DisableDragging_ForRecurrenceEvents = false;
    DisableInPlaceCreateEvents_ForSaSu = false;
    EnableScrollV_DayView = EnableScrollH_DayView = true;
    EnableScrollV_WeekView = EnableScrollV_MonthView = true;
    g_bUseBuiltInCalendarDialogs = false;
    m_eActiveDataProvider = 0;

    // The label list belongs to the provider, not to the store: it is built
    // before the store is read, so that the first layout has its colours.
    buildEventLabels(CalendarControl->dataProvider()->labels(), &foundation::ReadConfigValue);
    // The folder is quoted as connection strings quote a value, so that any
    // folder name reads back exactly; a store path that would not be this
    // folder's Events.mdb is never opened, let alone created.
    const QString store = p.DataFolder + QStringLiteral("Events.mdb");
    const QString connection = calendar::accessConnectionString(store);
    if (calendar::parseConnectionString(connection).dataSource !=
        text::normaliseSeparators(store)) {
        ui::Ui::instance().msgBox(
            QStringLiteral("Le chemin du calendrier ne peut pas être lu : \r\n  ") + store,
            ui::vbCritical, kTitle);
        return false;
    }
    if (!OpenProvider(ProviderAccess, connection))
        return false;
    setUpCalendar(configCreated_);
    InitHighEdit();
    // Rows of Patients.mdb that a run that ended could not write, here or
    // on another workstation, from what the calendar holds now.
    mirrorCatchUp_->load();
    if (QString why; !catchUpMirror(true, &why))
        reportMirrorFailure(
            QStringLiteral("L'historique des patients (Patients.mdb) n'est pas encore à jour : ") +
            why + QStringLiteral(" Il sera mis à jour au prochain rafraîchissement."));
    Timer1->start();
    // Said now, not when the first appointment cannot be saved.
    const QString problem = dataFolderProblem(
        p.DataFolder, {QStringLiteral("Config.mdb"), QStringLiteral("Events.mdb")});
    if (!problem.isEmpty()) {
        StatusBar->showMessage(problem);
        ui::Ui::instance().msgBox(
            QStringLiteral("Les rendez-vous ne pourront pas être enregistrés.\r\n") + problem,
            ui::vbExclamation, kTitle);
    }
    return true;
}

void frmMain::setUpCalendar(bool firstRunOptions) {
    ProgramValues& p = program();
    calendar::CalendarControl& cal = *CalendarControl;
    auto config = [](const char* section, const char* item, const char* def) {
        return foundation::ReadConfigValue(QString::fromUtf8(section), QString::fromUtf8(item),
                                           QString::fromUtf8(def));
    };
    auto agendaIni = [&p](const char* key, const QString& def) {
        return foundation::ReadAgendaIni(p.AgendaName, QString::fromUtf8(key), def);
    };

    cal.setViewType(calendar::ViewType::WorkWeek);
    p.DefaultDuration = static_cast<std::int16_t>(text::valInt(config("RDV", "Duree", "0")));
    cal.populate();

    const bool remindersOn =
        agendaIni("RemindersManEnabled", QStringLiteral("Faux")) == text::boolWord(true);
    p.MailsEnabled = agendaIni("MAILS", QStringLiteral("Non")) == QStringLiteral("Oui");
    p.SmsEnabled = agendaIni("SMS", QStringLiteral("Non")) == QStringLiteral("Oui");
    reminders_->setMonitoring(remindersOn);

    wndDatePicker->attachToCalendar(cal.activeView());

    // The opening hours bound the day views (the working day is another
    // value of the calendar); a text that is not a time keeps the view's own.
    const auto open = text::parseTime(config("Ouverture", "Debut", "08:00:00"));
    const auto close = text::parseTime(config("Ouverture", "Fin", "20:00:00"));
    cal.activeView()->setDayViewHours(open.value_or(QTime()), close.value_or(QTime()));

    calendar::PrintOptions& print = cal.printOptions();
    if (const auto from = text::parseTime(agendaIni("PrintOptions.PrintFrom", "08:00:00")))
        print.printFrom = *from;
    if (const auto to = text::parseTime(agendaIni("PrintOptions.PrintTo", "20:00:00")))
        print.printTo = *to;
    print.printFromToExactly = text::val(agendaIni("PrintOptions.PrintFromToExactly", "-1")) != 0;
    const double margin = print.marginsInMillimetres ? 5 : 50;
    print.marginLeft = print.marginTop = print.marginRight = print.marginBottom = margin;

    p.PauseStart = config("Ouverture", "PauseDebut", "12:00:00");
    p.PauseEnd = config("Ouverture", "PauseFin", "14:00:00");
    *pause_ = LunchBreak::fromTexts(p.PauseStart, p.PauseEnd);

    readLinkedBases();

    calendar::CalendarOptions& options = cal.options();
    options.monthDayHeaderFormats[0] = QStringLiteral("d");
    options.monthDayHeaderFormats[1] = QStringLiteral("MMM d");
    options.monthDayHeaderFormats[2] = QStringLiteral("MMMM d");
    options.monthDayHeaderFormats[3] = QStringLiteral("d");
    options.dayHeaderFormatLong = QStringLiteral("ddd, dd MMMM");
    options.weekViewDayHeaderFormat = QStringLiteral("ddd, dd MMMM");

    if (firstRunOptions) {
        for (int flag : {4, 8, 128, 64, 256, 1, 2})
            options.alwaysShowTimes |= flag;
        options.weekShowTimeAsClock = true;
        options.weekShowEndTime = true;
        options.monthShowTimeAsClock = true;
        options.monthShowEndTime = true;
        options.monthCompressWeekendDays = false;
    }
    cal.activeView()->optionsChanged();

    calendar::CalendarView& view = *cal.activeView();
    view.editSubjectOnClick = false;
    view.editSubjectOnF2 = true;
    view.createInPlace = false;

    menuClick(QStringLiteral("mnuOffice2013Theme"));
    onShownDaysChanged();
}

void frmMain::readLinkedBases() {
    ProgramValues& p = program();
    auto agendaIni = [&p](const QString& key) {
        return foundation::ReadAgendaIni(p.AgendaName, key, {});
    };
    QString* const paths[] = {&p.LinkedBasePath1, &p.LinkedBasePath2, &p.LinkedBasePath3,
                              &p.LinkedBasePath4};
    QString* const identities[] = {&p.LinkedBaseIdentity1, &p.LinkedBaseIdentity2,
                                   &p.LinkedBaseIdentity3, &p.LinkedBaseIdentity4};
    QString* const userFiles[] = {&p.LinkedBaseUserFile1, &p.LinkedBaseUserFile2,
                                  &p.LinkedBaseUserFile3, &p.LinkedBaseUserFile4};
    for (int i = 0; i < 4; ++i) {
        *paths[i] = agendaIni(QStringLiteral("Path%1").arg(i + 1));
        // A save that spanned a linked base and the agenda's may have been
        // killed on another workstation: the agenda base, which is written
        // before any linked base is opened, must find what it left.
        jet::noteRelatedDatabase(*paths[i]);
    }
    for (int i = 0; i < 4; ++i)
        *identities[i] = agendaIni(QStringLiteral("Identity%1").arg(i + 1));
    for (int i = 0; i < 4; ++i)
        *userFiles[i] = agendaIni(QStringLiteral("Mrb%1").arg(i + 1));
}

void frmMain::InitHighEdit() {
    richtext::InitHighEdit(foundation::ReadAgendaIni(program().AgendaName,
                                                     QStringLiteral("PrinterFormat"),
                                                     QStringLiteral("A4")),
                           *HighEdit);
}

bool frmMain::OpenProvider(int eDataProviderType, const QString& strConnectionString) {
    calendar::CalendarDataProvider& provider = *CalendarControl->dataProvider();
    std::unique_ptr<databases::SqlCalendarProvider> handler;
    if (eDataProviderType == ProviderSqlServer)
        handler = std::make_unique<databases::providerSQLServer>();
    else if (eDataProviderType == ProviderMySql)
        handler = std::make_unique<databases::providerMySQL>();
    // A SQL store whose database does not open has said why; the calendar
    // stays on the store it has.
    if (handler && !handler->OpenDB(strConnectionString))
        return false;
    // The previous SQL store goes once the calendar has left it.
    const std::unique_ptr<databases::SqlCalendarProvider> previous = std::move(SqlStoreHandler);
    if (handler)
        handler->SetCalendar(&provider);
    else
        provider.setCustomHandler(nullptr);
    SqlStoreHandler = std::move(handler);

    bool ok = CalendarControl->setDataProvider(strConnectionString);
    if (ok && !provider.open()) {
        // Only a store that does not exist yet is created; one that exists
        // but failed to open is reported, never replaced.
        ok = provider.create();
    }
    if (!ok) {
        ui::Ui::instance().msgBox(QStringLiteral("Le calendrier ne peut pas être ouvert : \r\n  ") +
                                      provider.lastError(),
                                  ui::vbCritical, QStringLiteral("Cadrelle"));
        return false;
    }
    m_eActiveDataProvider = eDataProviderType;
    CalendarControl->populate();
    wndDatePicker->redrawControl();
    return true;
}

void frmMain::setToolTips_Mode(int mode) {
    toolTipsMode_ = mode;
    calendar::CalendarView& view = *CalendarControl->activeView();
    view.tooltipsEnabled = mode < 2;
    if (mode == 1)
        view.itemTextFlags |= calendar::ItemTextTooltip;
    else
        view.itemTextFlags &= ~calendar::ItemTextTooltip;
}

void frmMain::Resize() {
    LayoutInput in;
    in.outerHeight = text::pixelsToTwips(frameGeometry().height());
    in.innerWidth = text::pixelsToTwips(centralWidget()->width());
    in.statusBarHeight = text::pixelsToTwips(StatusBar->height());
    in.calendarTop = text::pixelsToTwips(CalendarControl->y());
    in.captionWidth = text::pixelsToTwips(lblCaption->width());
    in.datePickerWidth = text::pixelsToTwips(wndDatePicker->width());
    const LayoutResult r = computeLayout(in);
    wndDatePicker->setGeometry(px(r.datePickerLeft), wndDatePicker->y(), wndDatePicker->width(),
                               px(r.height));
    CalendarControl->setGeometry(0, CalendarControl->y(), px(r.calendarWidth), px(r.height));
    lblDate->setGeometry(px(r.dateLabelLeft), lblDate->y(), px(r.dateLabelWidth),
                         lblDate->height());
    dateRowLeft_ = lblDate->x();
    dateRowWidth_ = lblDate->width();
    placeHeaderRow();
    ZentaToolbar1->setGeometry(0, 0, centralWidget()->width(), ZentaToolbar1->height());
    CalendarControl->show();
    wndDatePicker->show();
    lblDate->show();
}

void frmMain::showPatientName(const QString& name) {
    patientName_ = name;
    placeHeaderRow();
}

void frmMain::placeHeaderRow() {
    // What each label needs to show its whole text (its own margins included).
    lblNom->setText(patientName_);
    const int nameNeeds = lblNom->sizeHint().width();
    HeaderRowInput in;
    in.nameLeft = lblNom->x();
    in.nameMaxWidth = px(6390);
    in.nameTextWidth = patientName_.isEmpty() ? 0 : nameNeeds;
    in.dateLeft = dateRowLeft_;
    in.dateWidth = dateRowWidth_;
    in.dateTextWidth = lblDate->text().isEmpty() ? 0 : lblDate->sizeHint().width();
    in.gap = px(120);
    const HeaderRowResult r = computeHeaderRow(in);
    if (r.nameWidth < in.nameTextWidth) {
        const int margins = nameNeeds - lblNom->fontMetrics().horizontalAdvance(patientName_);
        lblNom->setText(
            lblNom->fontMetrics().elidedText(patientName_, Qt::ElideRight, r.nameWidth - margins));
        lblNom->setToolTip(patientName_);
    } else {
        lblNom->setToolTip(QString());
    }
    lblNom->setGeometry(lblNom->x(), lblNom->y(), patientName_.isEmpty() ? px(6390) : r.nameWidth,
                        lblNom->height());
    lblDate->setGeometry(r.dateLeft, lblDate->y(), r.dateWidth, lblDate->height());
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Resize();
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    Resize();
}

void frmMain::Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    calendar::CalendarDataProvider& provider = *CalendarControl->dataProvider();
    Timer1->stop();
    unloadCommandWindows();
    // A last try; what stays is noted for the next start.
    catchUpMirror(false);
    provider.save();
    provider.close();
    const QString word = text::boolWord(reminders_ && reminders_->monitoring());
    settings::saveSetting(QStringLiteral("Cadrelle"), QStringLiteral("AdvancedOptions"),
                          QStringLiteral("RemindersEnabled"), word);
    foundation::WriteAgendaIni(program().AgendaName, QStringLiteral("RemindersManEnabled"), word);
    foundation::CloseConfigDatabase();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Once per key: an event the focus widget leaves goes on to its parents.
        if (key != previewedKey_ || key->timestamp() != previewedKeyTime_) {
            previewedKey_ = key;
            previewedKeyTime_ = key->timestamp();
            const Qt::KeyboardModifiers m = key->modifiers();
            emit KeyUp(key->key(), (m & Qt::ShiftModifier ? 1 : 0) |
                                       (m & Qt::ControlModifier ? 2 : 0) |
                                       (m & Qt::AltModifier ? 4 : 0));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // A batch of reminders still sending: the window closes at its end.
    if (ReminderWindow* busy = busyReminderWindow()) {
        event->ignore();
        busy->whenIdle([self = QPointer<frmMain>(this)] {
            if (self)
                self->close();
        });
        return;
    }
    Unload();
    event->accept();
}

} // namespace cadrelle::mainwindow
