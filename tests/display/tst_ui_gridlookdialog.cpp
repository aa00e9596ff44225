/*
 * Tests GridLookDialog, built from one of two Form descriptions over a GridLook: the lap chart
 * form or the PIT panel form. The checks cover object name, title, the range of the size spin box,
 * which PIT-only fields exist, edits coming back through look(), and the reset button.
 * pitColumnsSwitchedOff checks that a switched-off PIT column reports a width of 0 but keeps its
 * set width.
 */
#include "display/ui/gridlookdialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

// The declaration lets a Form pointer be a QTest data column.
Q_DECLARE_METATYPE(const GridLookDialog::Form *)

namespace {

// Returns the first push button whose text matches exactly, or nullptr if there is none.
QPushButton *button(const QWidget &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

// One look dialog, worded and laid out for the lap chart or for the PIT panel.
class GridLookDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formOfEachGrid_data();
    void formOfEachGrid();
    void pitColumnsSwitchedOff();
};

void GridLookDialogTest::formOfEachGrid_data()
{
    QTest::addColumn<const GridLookDialog::Form *>("form");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sizeKey");
    QTest::addColumn<int>("sizeMin");
    QTest::addColumn<int>("sizeMax");
    QTest::addColumn<QString>("resetText");
    QTest::addColumn<int>("resetColor");
    QTest::addColumn<bool>("pitFields");

    QTest::newRow("lap chart") << &GridLookDialog::lapChartForm() << "TF_Dgrfont"
                               << "Nastavení Fontu zobrazovací mřížky"
                               << "sp_ColSize" << 10 << 199 << "Původní hodnoty" << 12639424 << false;
    QTest::newRow("PIT panel") << &GridLookDialog::pitPanelForm() << "TF_PITDgrfont"
                               << "Nastavení šířky sloupců  a fontu písma "
                               << "sp_panelsize" << 300 << 1000 << "Obnov původní hodnoty" << 15780518 << true;
}

void GridLookDialogTest::formOfEachGrid()
{
    QFETCH(const GridLookDialog::Form *, form);
    QFETCH(QString, objectName);
    QFETCH(QString, title);
    QFETCH(QString, sizeKey);
    QFETCH(int, sizeMin);
    QFETCH(int, sizeMax);
    QFETCH(QString, resetText);
    QFETCH(int, resetColor);
    QFETCH(bool, pitFields);

    // These values differ from the defaults, so look() returning them unchanged shows the dialog
    // loaded every one.
    GridLook look;
    look.col1_color = 255;
    look.R_Grid_Alignment = 2;
    look.sp_ColSize = 150;
    look.sp_panelsize = 700;
    GridLookDialog dialog(*form, look);
    QCOMPARE(dialog.objectName(), objectName);
    QCOMPARE(dialog.windowTitle(), title);
    auto *size = dialog.findChild<QSpinBox *>(sizeKey);
    QVERIFY(size);
    QCOMPARE(size->minimum(), sizeMin);
    QCOMPARE(size->maximum(), sizeMax);
    QVERIFY(dialog.look() == look);

    // Only the grid's own fields are there to edit.
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("sp_KaraSize")) != nullptr, pitFields);
    QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("ch_rampaoff")) != nullptr, pitFields);
    bool rounding = false;
    for (QRadioButton *r : dialog.findChildren<QRadioButton *>())
        rounding |= r->text() == QStringLiteral("Na tisíciny sekund");
    QCOMPARE(rounding, pitFields);

    // What the operator edits comes back; the right alignment button is "Vpravo".
    size->setValue(sizeMax + 1);
    QCOMPARE(dialog.look().*form->keys->size.field, sizeMax);
    for (QRadioButton *r : dialog.findChildren<QRadioButton *>())
        if (r->text() == QStringLiteral("Na střed"))
            r->click();
    // Clicking "Na střed" changes the alignment from 2 to 1.
    QCOMPARE(dialog.look().R_Grid_Alignment, 1);

    // The reset button gives every default and the grid's reset colour, shown at once.
    QSignalSpy colour(&dialog, &GridLookDialog::colorChanged);
    QPushButton *reset = button(dialog, resetText);
    QVERIFY(reset);
    QTest::mouseClick(reset, Qt::LeftButton);
    // Reset must equal the form's resetValues as a whole, not only in its colour.
    QVERIFY(dialog.look() == form->keys->resetValues());
    QCOMPARE(dialog.look().col1_color, resetColor);
    QCOMPARE(colour.size(), 1);
    QCOMPARE(colour.first().first().toInt(), resetColor);
}

// ch_statusoff makes pitColumnWidth(5) 0 while the spin box keeps 90. Clearing it gives 90 back.
// ch_rampaoff likewise zeroes column 7.
void GridLookDialogTest::pitColumnsSwitchedOff()
{
    GridLook s;
    s.sp_panelsize = 700;
    s.sp_Statussize = 90;
    s.ch_statusoff = true;
    s.Ra_panelPITtimerounding = 0;
    s.R_Grid_Alignment = 2;
    s.col1_color = 255;
    GridLookDialog dialog(GridLookDialog::pitPanelForm(), s);
    QVERIFY(dialog.look() == s);
    // A column switched off keeps its width for when it is switched on again.
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("sp_Statussize"))->value(), 90);
    QCOMPARE(dialog.look().pitColumnWidth(5), 0);
    dialog.findChild<QCheckBox *>(QStringLiteral("ch_statusoff"))->setChecked(false);
    dialog.findChild<QCheckBox *>(QStringLiteral("ch_rampaoff"))->setChecked(true);
    QCOMPARE(dialog.look().pitColumnWidth(5), 90);
    QCOMPARE(dialog.look().pitColumnWidth(7), 0);

    QPushButton *reset = button(dialog, QStringLiteral("Obnov původní hodnoty"));
    QVERIFY(reset);
    QTest::mouseClick(reset, Qt::LeftButton);
    // The reset sets the PIT time rounding back to 1 and clears ch_rampaoff.
    QCOMPARE(dialog.look().Ra_panelPITtimerounding, 1);
    QVERIFY(!dialog.findChild<QCheckBox *>(QStringLiteral("ch_rampaoff"))->isChecked());
}

QTEST_MAIN(GridLookDialogTest)
#include "tst_ui_gridlookdialog.moc"
