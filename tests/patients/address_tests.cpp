// The identity forms' address services: the postal-code lookup in
// System/cp.mdb (built by make-cp from a small copy of the package's data)
// and the map page (escaped, in a private folder, gone when its window
// closes); and the patient-base link dialogs with their Agenda.ini keys.

#include "PatientBases.h"

#include "foundation/CurrentPatient.h"
#include "foundation/IniFiles.h"
#include "patients/IdentityRules.h"
#include "patients/MapPage.h"
#include "patients/frmMB_AG2.h"
#include "patients/frmMaps.h"
#include "patients/frmSignaletiques_AG.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QTimer>
#include <QUrl>

using namespace cadrelle;
using namespace cadrelle::patients;
namespace ct = cadrelle::testing;

namespace {

// A program folder (CADRELLE_HOME) with System/cp.mdb and System/Maps.htm.
class PatientProgramFolder : public ct::PatientFolders {
  protected:
    // Builds the program folder under tmp and points CADRELLE_HOME at it, so the postal-code
    // lookup and the map template are read from files the test controls and may delete.
    void SetUp() override {
        PatientFolders::SetUp();
        home = tmp.path() + "/Programme";
        QDir().mkpath(home + "/System");
        // The environment belongs to the whole test process, so the old value is kept for TearDown
        // to put back.
        oldHome = qgetenv("CADRELLE_HOME");
        qputenv("CADRELLE_HOME", QFile::encodeName(home));
        const QString json = tmp.file("cp.json");
        // 69003 stands twice and AFFOUX comes last, so a lookup of "69" shows both that duplicates
        // are dropped and that the rows are sorted.
        ct::writeBytes(json, QString::fromUtf8(
                                 R"([{"codePostal":"75001","libelleAcheminement":"PARIS"},
            {"codePostal":"75002","libelleAcheminement":"PARIS"},
            {"codePostal":"69001","libelleAcheminement":"LYON"},
            {"codePostal":"69003","libelleAcheminement":"LYON"},
            {"codePostal":"69003","libelleAcheminement":"LYON"},
            {"codePostal":"01000","libelleAcheminement":"BOURG EN BRESSE"},
            {"codePostal":"69170","libelleAcheminement":"AFFOUX"}])")
                                 .toUtf8());
        QProcess make;
        make.start(ct::binFolder() + "/make-cp", {json, home + "/System/cp.mdb"});
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its postal-code base.
        ASSERT_TRUE(make.waitForFinished(60000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
        // The placeholder stands once as text and twice inside a URL, which lets a test tell the
        // two kinds of escaping apart.
        ct::writeBytes(
            home + "/System/Maps.htm",
            "<p>------ADRESSE------</p><a href=\"https://m.example/?q=------ADRESSE------\">"
            "l</a><iframe src='https://m.example/e?q=------ADRESSE------'></iframe>");
    }
    void TearDown() override {
        // The form is unloaded before the program folder setting and the patient base settings are
        // taken away.
        frmSignaletiques_AG().unload(forms::UnloadMode::FromCode, true);
        // qgetenv returns an empty array for an unset variable as well as for an empty one; both
        // end up unset here.
        if (oldHome.isEmpty())
            qunsetenv("CADRELLE_HOME");
        else
            qputenv("CADRELLE_HOME", oldHome);
        PatientFolders::TearDown();
    }
    QString home;
    QByteArray oldHome;
};

} // namespace

TEST_F(PatientProgramFolder, PostalCodesAreLookedUpAndPicked) {
    // Sorted by town before code: 69170 AFFOUX precedes 69001 LYON. The doubled 69003 appears
    // once.
    EXPECT_EQ(postalRows("69"), (QStringList{"69170   AFFOUX", "69001   LYON", "69003   LYON"}));
    EXPECT_EQ(postalRows("75001"), QStringList{"75001   PARIS"});
    EXPECT_TRUE(postalRows("99").isEmpty());
    // A new patient needs no row in the base, so the form can be loaded on the empty one.
    foundation::PatientChoice() = foundation::PatientChoiceNewPatient;
    AgendaIdentityForm& form = frmSignaletiques_AG();
    form.load();
    auto* code = form.control<QLineEdit>("txtFields(10)");
    auto* town = form.control<QLineEdit>("txtFields(11)");
    auto* list = form.control<QListWidget>("List2");
    struct Case {
        const char* typed;
        const char* message;
    };
    // The first three inputs do not begin with two digits and are asked for the department. "98"
    // does, but no row of the base built in SetUp starts with it, so it gets the other message.
    const Case refused[] = {{"7", "Veuillez saisir au moins le département"},
                            {"7a", "Veuillez saisir au moins le département"},
                            {"' OR 1=1 --", "Veuillez saisir au moins le département"},
                            {"98", "Code postal non connu"}};
    for (const Case& c : refused) {
        // Recorded messages pile up, so they are cleared for the count below to cover this case
        // alone.
        ui.clear();
        code->setText(QString::fromUtf8(c.typed));
        // The argument is the index of the code box, txtFields(10), whose text is looked up.
        form.LookupPostalCode(10);
        ASSERT_EQ(ui.messages().size(), 1u) << c.typed;
        EXPECT_EQ(ui.messages()[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(list->isHidden());
    }
    // Two rows match, 75001 and 75002, so both are offered. Picking "75001   PARIS" splits it: the
    // code is the first five characters, three blanks follow, and the town starts at the ninth.
    code->setText("75");
    form.LookupPostalCode(10);
    ASSERT_FALSE(list->isHidden());
    ASSERT_EQ(list->count(), 2);
    list->setCurrentRow(0);
    form.List2_Pick();
    EXPECT_EQ(code->text(), "75001");
    EXPECT_EQ(town->text(), "PARIS");
    EXPECT_TRUE(list->isHidden());
    // A row of fewer than 9 characters fills the code and empties the town.
    list->clear();
    list->addItem("75");
    // The row was added by hand and not by a lookup, so the current row and the Tag property are
    // set by hand as well before the pick.
    list->setCurrentRow(0);
    list->setProperty("Tag", "CodPostPriv");
    form.List2_Pick();
    EXPECT_EQ(code->text(), "75");
    EXPECT_EQ(town->text(), "");
    // The base missing: said, never created.
    QFile::remove(home + "/System/cp.mdb");
    ui.clear();
    code->setText("69");
    form.LookupPostalCode(10);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              "La base des codes postaux est introuvable : " + home + "/System/cp.mdb");
    EXPECT_FALSE(QFile::exists(home + "/System/cp.mdb"));
}

TEST(MapPage, AddressesAreEscapedWhereTheyStand) {
    // mapAddress only joins the parts and escapes nothing. The empty second part still brings its
    // blank, hence two blanks before 75008, and one more blank ends the string.
    const QString address = mapAddress("1 rue <b>\"Élysée\"</b> & 'co'", "", "75008", "PARIS");
    EXPECT_EQ(address, "1 rue <b>\"Élysée\"</b> & 'co'  75008 PARIS ");
    // Four places are filled: element text, a quoted URL, a single-quoted title and a URL without
    // quotes. In text and title "é" becomes the reference &#233;, in the URLs its UTF-8 bytes
    // %C3%A9.
    const QByteArray page = fillMapTemplate(
        "<title>------ADRESSE------</title><a href=\"x?q=------ADRESSE------\" title="
        "'------ADRESSE------'>l</a><img src=x?------ADRESSE------>",
        "a é<&\"'");
    EXPECT_EQ(page, "<title>a &#233;&lt;&amp;&quot;&#39;</title><a href=\"x?q=a%20%C3%A9%3C%26%22%"
                    "27\" title='a &#233;&lt;&amp;&quot;&#39;'>l</a><img src=x?a%20%C3%A9%3C%26%22%"
                    "27>");
    // Bytes around the placeholder are kept as they are.
    EXPECT_EQ(fillMapTemplate("\xE9t\xE9 ------ADRESSE------ ------adresse------", "x"),
              "\xE9t\xE9 x ------adresse------");
}

TEST(MapPage, InAScriptOrAnEventAttributeTheAddressIsAJavaScriptStringBody) {
    // Five places of the placeholder: text, a URL attribute, another
    // attribute, a script element and an event attribute.
    const QString address = QString::fromUtf8("12 rue d'Arc \"É\" <b>&\\ 😀\t");
    // In HTML text the backslash and the tab pass unchanged, and the emoji is one reference,
    // 128512, rather than two halves.
    const QByteArray asText = "12 rue d&#39;Arc &quot;&#201;&quot; &lt;b&gt;&amp;\\ &#128512;\t";
    // In a URL each UTF-8 byte is percent-encoded on its own: the emoji gives the four bytes F0 9F
    // 98 80.
    const QByteArray asUrl = "12%20rue%20d%27Arc%20%22%C3%89%22%20%3Cb%3E%26%5C%20%F0%9F%98%80%09";
    const QByteArray asScript = "12 rue d\\u0027Arc \\u0022\\u00C9\\u0022 \\u003Cb\\u003E\\u0026"
                                "\\u005C \\uD83D\\uDE00\\u0009";
    struct Case {
        const char* page;
        QByteArray filled;
    };
    // The surrounding markup decides the encoding. The src of a script element is still a URL,
    // while the element's body is script. In the mixed-case example the "<" of "n < 2" opens no
    // tag, and "</Script >" ends the script, so the placeholder after it is plain text again.
    const Case cases[] = {
        {"<p>------ADRESSE------</p>", "<p>" + asText + "</p>"},
        {"<a href=\"x?q=------ADRESSE------\">", "<a href=\"x?q=" + asUrl + "\">"},
        {"<img title='------ADRESSE------'>", "<img title='" + asText + "'>"},
        {"<script>var a = \"------ADRESSE------\";</script>",
         "<script>var a = \"" + asScript + "\";</script>"},
        {"<body onload=\"geocode('------ADRESSE------')\">",
         "<body onload=\"geocode('" + asScript + "')\">"},
        // Markup of the script itself, letter case, the element's end.
        {"<SCRIPT type=\"text/javascript\">if (n < 2 && m > 1) go('------ADRESSE------');"
         "</Script >------ADRESSE------",
         "<SCRIPT type=\"text/javascript\">if (n < 2 && m > 1) go('" + asScript + "');</Script >" +
             asText},
        {"<script src=\"m.js?------ADRESSE------\"></script><b>------ADRESSE------</b>",
         "<script src=\"m.js?" + asUrl + "\"></script><b>" + asText + "</b>"},
        {"<button ONCLICK='show(\"------ADRESSE------\")' title=\"------ADRESSE------\">",
         "<button ONCLICK='show(\"" + asScript + "\")' title=\"" + asText + "\">"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fillMapTemplate(c.page, address), c.filled) << c.page;
}

TEST_F(PatientProgramFolder, TheMapPageLivesWhileItsWindowIsOpen) {
    QUrl opened;
    // Replacing the opener keeps the page from being opened outside the test and records the URL
    // it would have been given.
    mapPageOpener() = [&](const QUrl& url) {
        opened = url;
        return true;
    };
    auto page =
        std::make_unique<MapPageFile>(mapTemplatePath(), mapAddress("1 rue", "", "75001", "PARIS"));
    ASSERT_TRUE(page->isValid()) << page->error().toStdString();
    // The path is copied now because page is moved into the window further down.
    const QString path = page->path();
    EXPECT_EQ(QFileInfo(path).fileName(), "~maps.htm");
    EXPECT_FALSE(path.startsWith(home)); // a private folder, not the program folder
    // The folder holding the page must not be readable by the group or by others: masking its
    // permissions with those two bits has to leave nothing.
    EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions() &
                  (QFile::ReadOther | QFile::ReadGroup),
              QFileDevice::Permissions());
    // One address in two encodings: the text keeps its blanks, the URL turns each into %20. The
    // double blank comes from the empty second address part.
    EXPECT_TRUE(ct::readBytes(path).contains("<p>1 rue  75001 PARIS </p>"));
    EXPECT_TRUE(ct::readBytes(path).contains("q=1%20rue%20%2075001%20PARIS%20"));
    const int counter = forms::ModalFormsRunningCounter();
    bool existedWhileOpen = false;
    // The timer fires only once showPage runs its event loop, so these checks see the window while
    // it is open. The click at the end closes it; without it showPage would not return.
    QTimer::singleShot(0, [&] {
        existedWhileOpen = QFile::exists(path);
        EXPECT_EQ(forms::ModalFormsRunningCounter(), counter + 1);
        EXPECT_EQ(frmMaps().window()->windowTitle(), "Localisation de l'adresse : © Google Maps");
        frmMaps().Knobwell1_Click(); // "Quitter"
    });
    frmMaps().showPage(std::move(page), nullptr); // returns once the window closed
    EXPECT_TRUE(existedWhileOpen);
    EXPECT_EQ(forms::ModalFormsRunningCounter(), counter);
    EXPECT_EQ(opened, QUrl::fromLocalFile(path));
    // The page file goes with its window, and so does the private folder made for it.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QDir(QFileInfo(path).path()).exists());
    // The template missing: said.
    QFile::remove(home + "/System/Maps.htm");
    // A missing template does not throw: the object reports itself as invalid and carries the
    // message for the user.
    MapPageFile missing(mapTemplatePath(), "x");
    EXPECT_FALSE(missing.isValid());
    EXPECT_EQ(missing.error(), "Le modèle de carte est introuvable : " + home + "/System/Maps.htm");
    // The opener captures the local variable opened by reference, so it is removed before that
    // variable ceases to exist.
    mapPageOpener() = {};
}

TEST_F(PatientProgramFolder, LinkDialogsWriteTheLinksOrSayWhyNot) {
    auto& p = foundation::program();
    p.AgendaName = "Cabinet Demo";
    p.MirabethFolder = tmp.path() + "/Mirabeth";
    // The chooser takes the doctor's name from [Medecin]; the link dialog takes the base's folder
    // and identity from [Base].
    ct::writeBytes(p.MirabethFolder + "/cabinet.dr.mrb",
                   "[Medecin]\r\nTitre=Dr\r\nNom=MARTIN\r\nPrenom=Paul\r\n[Base]\r\nPatients=" +
                       QFile::encodeName(p.MirabethFolder) +
                       "/Cabinet\r\nIdentifiantBase=Cabinet\r\n");
    // A user file with no values must still be listed, with blanks in place of the name.
    ct::writeBytes(p.MirabethFolder + "/secretariat1.mrb", "[Base]\r\n");
    UserFileChooser& chooser = frm_OuvrirBase_AG();
    chooser.load();
    ASSERT_TRUE(chooser.isLoaded());
    auto* lines = chooser.control<QListWidget>("List1");
    ASSERT_EQ(lines->count(), 2);
    // The file name is cut at its first dot and brought to eight characters: "cabinet" gains a
    // blank, "secretariat1" becomes "secretar". Title, name and first name follow, joined by
    // blanks that remain even when all three are empty.
    EXPECT_EQ(lines->item(0)->text(), "cabinet  : Dr MARTIN Paul");
    EXPECT_EQ(lines->item(1)->text(), "secretar :   ");
    EXPECT_EQ(chooser.control<QLabel>("Label1")->text(), p.MirabethFolder + "/cabinet.dr.mrb");
    chooser.Btn_Ok_Click();
    EXPECT_TRUE(p.UserFileChosen);

    LinkDialog& dialog = frmMB_AG2();
    dialog.load();
    // "..." of row 1 shows the chooser modally: choose its first file.
    QTimer::singleShot(0, [&] { frm_OuvrirBase_AG().Btn_Ok_Click(); });
    // This call returns only after the chooser has closed, so the timer that answers it has to be
    // set beforehand.
    dialog.DBpathDialog_Click(1);
    // The user file names only a folder; the dialog appends Patients.mdb to it.
    EXPECT_EQ(dialog.control<QLineEdit>("DBPath(1)")->text(),
              p.MirabethFolder + "/Cabinet/Patients.mdb");
    EXPECT_EQ(dialog.control<QLineEdit>("DBIdentity(1)")->text(), "Cabinet");
    EXPECT_EQ(dialog.control<QLineEdit>("TextMRB(1)")->text(),
              p.MirabethFolder + "/cabinet.dr.mrb");
    // Dialog rows count from 0 and the program's links from 1, so DBPath(0) ends up in
    // LinkedBasePath1 and DBPath(2) in LinkedBasePath3.
    dialog.control<QLineEdit>("DBPath(0)")->setText(agenda);
    // Agenda.ini that cannot be written (here a folder stands in its
    // place): said, nothing changes, the dialog stays open.
    const QString ini = foundation::agendaIniPath();
    QDir().mkpath(ini);
    const QString before = p.LinkedBasePath1;
    dialog.Btn_Valider_Click();
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back().text,
              "Impossible d'écrire dans " + ini + " : la liaison n'a pas été enregistrée.");
    EXPECT_TRUE(dialog.isLoaded());
    EXPECT_EQ(p.LinkedBasePath1, before);
    // With the folder gone, Agenda.ini can be created as a file and the next attempt succeeds.
    QDir().rmdir(ini);
    dialog.load();
    dialog.control<QLineEdit>("DBPath(0)")->setText(agenda);
    dialog.control<QLineEdit>("DBIdentity(0)")->setText("Agenda");
    dialog.control<QLineEdit>("DBPath(2)")->clear();
    dialog.Btn_Valider_Click();
    EXPECT_FALSE(dialog.isLoaded());
    EXPECT_EQ(p.LinkedBasePath1, agenda);
    EXPECT_EQ(p.LinkedBaseIdentity1, "Agenda");
    EXPECT_EQ(p.LinkedBasePath3, "");
    // Read back from the ini file under the agenda's name, so the link is known to be stored and
    // not just held in the program values.
    EXPECT_EQ(foundation::ReadAgendaIni("Cabinet Demo", "Identity1", "x"), "Agenda");
    // No user file: said, and the chooser closes uncounted.
    p.MirabethFolder = tmp.path() + "/Vide";
    const int counter = forms::ModalFormsRunningCounter();
    ui.clear();
    // With no user file in the folder, load() gives its message and leaves the form unloaded, so
    // the count of modal forms must be where it was.
    chooser.load();
    EXPECT_FALSE(chooser.isLoaded());
    EXPECT_FALSE(p.UserFileChosen);
    EXPECT_EQ(forms::ModalFormsRunningCounter(), counter);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Aucune base n'a été trouvée.");
    EXPECT_EQ(ui.messages()[0].title, "Mirabeth");
    // PatientFolders::TearDown does not reset this program-wide name, so the test does.
    p.AgendaName.clear();
}
