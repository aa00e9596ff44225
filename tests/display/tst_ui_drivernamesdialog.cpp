/*
 * Tests DriverNamesDialog by typing into the name column of its table through the real line editor
 * and reading names() back. The list holds one entry per kart, with kart k at index k - 1.
 * ScriptedPrompt records the prompts the dialog raises, so a refused name can be checked by its
 * caption, icon and text.
 */
#include "common/ui/drivernamesdialog.h"
#include "support/scriptedprompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

// This caption marks the warning for a name containing a comma.
const QString kCommaRefusal = QStringLiteral("Neplatné jméno jezdce");

// Gives 99 karts, with only karts 3 and 6 named.
QStringList startNames()
{
    QStringList names(99);
    names[2] = QStringLiteral("Novák");
    names[5] = QStringLiteral("Svoboda");
    return names;
}

} // namespace

// The driver names of the running race as the operator edits them in the table.
class DriverNamesDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedName_data();
    void typedName();
    void namesShownAsTheyWillBeStored();

private:
    static void type(DriverNamesDialog &dialog, int kart, const QString &text);
};

// Column 1 of row kart - 1 holds the kart's name. editItem opens the editor, which takes focus, so
// the editor is found as the focus widget.
void DriverNamesDialogTest::type(DriverNamesDialog &dialog, int kart, const QString &text)
{
    QTableWidget *table = dialog.table();
    QTableWidgetItem *item = table->item(kart - 1, 1);
    table->setCurrentItem(item);
    table->editItem(item);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    editor->insert(text); // as typed or pasted: the editor's length limit applies
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits the editor's text in a queued call
}

// A comma makes the dialog refuse the name and keep the old one, which is empty on an unnamed
// kart; a semicolon is taken.
void DriverNamesDialogTest::typedName_data()
{
    QTest::addColumn<int>("kart");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("refused");

    QTest::newRow("plain") << 3 << "Novák Jan"
                           << "Novák Jan" << false;
    QTest::newRow("semicolon") << 3 << "Novák; Jan"
                               << "Novák; Jan" << false;
    QTest::newRow("comma keeps the old name") << 3 << "Novák, Jan"
                                              << "Novák" << true;
    QTest::newRow("comma on an empty kart") << 4 << "Dvořák, Petr"
                                            << "" << true;
    QTest::newRow("comma at the end") << 6 << "Svoboda,"
                                      << "Svoboda" << true;
    // The emoji is two UTF-16 units past the name. The editor's limit falls inside it, so none of
    // the emoji is kept.
    QTest::newRow("emoji beyond the length limit")
        << 4 << QString(QStringLiteral("Kateřina Nováková 1") + QString::fromUtf8("🏁")) << "Kateřina Nováková 1"
        << false;
}

// After the typed name, the test types "Eva" into the same row. It must be taken, and no second
// prompt may appear.
void DriverNamesDialogTest::typedName()
{
    QFETCH(int, kart);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(bool, refused);
    ScriptedPrompt prompt;
    DriverNamesDialog dialog(QStringLiteral("Hala"), startNames());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    type(dialog, kart, typed);
    QCOMPARE(prompt.captions(), refused ? QStringList { kCommaRefusal } : QStringList());
    if (refused) {
        QCOMPARE(prompt.asked.first().icon, Prompt::Icon::Warning);
        QVERIFY(prompt.texts().first().contains(QStringLiteral("čárku")));
    }
    QStringList expectedNames = startNames();
    expectedNames[kart - 1] = expected;
    QCOMPARE(dialog.names(), expectedNames);

    // The refusal does not stick: the next name typed in the same row is taken.
    type(dialog, kart, QStringLiteral("Eva"));
    expectedNames[kart - 1] = QStringLiteral("Eva");
    QCOMPARE(dialog.names(), expectedNames);
    QCOMPARE(prompt.asked.size(), refused ? 1 : 0);
}

// The names are given to the constructor, not typed in. They are shown and returned already
// adjusted, with no prompt raised.
void DriverNamesDialogTest::namesShownAsTheyWillBeStored()
{
    // Names the race took from an older table: a comma, a name longer than the column whose
    // limit falls inside an emoji, one inside an accented letter.
    QStringList names(99);
    names[0] = QStringLiteral("Novák, Jan");
    names[1] = QStringLiteral("Kateřina Nováková 1") + QString::fromUtf8("🏁");
    names[2] = QStringLiteral("Zdeněk Chalupa Andre") + QChar(0x0301);
    names[3] = QStringLiteral("Dvořák");
    ScriptedPrompt prompt;
    DriverNamesDialog dialog(QStringLiteral("Hala"), names);
    QCOMPARE(dialog.table()->item(0, 1)->text(), QStringLiteral("Novák Jan"));
    QCOMPARE(dialog.table()->item(1, 1)->text(), QStringLiteral("Kateřina Nováková 1"));
    // A cut that would part the e from its combining accent drops both of them.
    QCOMPARE(dialog.table()->item(2, 1)->text(), QStringLiteral("Zdeněk Chalupa Andr"));
    QCOMPARE(dialog.names().mid(0, 5),
        QStringList({ "Novák Jan", "Kateřina Nováková 1", "Zdeněk Chalupa Andr", "Dvořák", "" }));
    QVERIFY(prompt.asked.isEmpty());
}

QTEST_MAIN(DriverNamesDialogTest)
#include "tst_ui_drivernamesdialog.moc"
