/*
 * Builds the window for the driver names of the coming races and hands every command to the
 * DriverDefinitions it was given; the window itself keeps only the two edit boxes, the marked
 * quick button and the grid selection. The constructor builds the widgets, connects them and then
 * runs updateView and updateRows once, so the window shows the current state before any signal
 * arrives. After that, the definitions' changed signal redraws the status, race selector and
 * command buttons, and rowsChanged reloads the grid model. Key presses in the two edit boxes go
 * through the event filter: the kart box asks DriverDefinitions::kartBoxKey what each key does,
 * and Enter in the name box stores the name. Choosing a kart fills the name box and moves the
 * focus there; storing a name empties both boxes and sends the focus back to the kart box.
 */
#include "definitions/ui/tfdefinice.h"

#include "definitions/definitiongridmodel.h"
#include "definitions/driverdefinitions.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Karts are numbered 1..99; the quick buttons and kartEntered accept no other number.
constexpr int kKarts = 99;
// Eleven columns give nine full rows for the 99 karts.
constexpr int kQuickColumns = 11;
// Two digits are enough for karts up to 99.
constexpr int kKartDigits = 2;
constexpr int kNameLength = 20;

// Both edit boxes turn money green while they have the focus.
const char *const kEditStyle = "QLineEdit:focus { background: #c0dcc0; }";

} // namespace

TFDefinice::TFDefinice(DriverDefinitions &definitions, QWidget *parent)
    : QDialog(parent)
    , m_defs(definitions)
{
    setObjectName(QStringLiteral("TFDefinice"));
    setWindowTitle(QStringLiteral("Definování jmen jezdců v budoucích závodech."));
    createWidgets();
    connectWidgets();
    // The first drawing is done by hand, because the signals connected above report only later
    // changes.
    updateView();
    updateRows();
}

// The button is created without a parent and gets one when it is added to a layout of the dialog.
// An empty hint gives no tooltip.
QPushButton *TFDefinice::addButton(const QString &text, const QString &hint, const char *name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    // Enter belongs to the edit boxes: no button of this window is pressed by it.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// Builds the window from top to bottom: the status label, the priority warning, then a left column
// (race selector, quick buttons, edit boxes) and a right column (grid, commands). Widgets are
// parented through the layouts; the two button groups and the model are parented to the dialog
// directly.
void TFDefinice::createWidgets()
{
    auto *layout = new QVBoxLayout(this);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("PanelHlaska"));
    QFont statusFont = m_status->font();
    statusFont.setPointSize(14);
    statusFont.setBold(true);
    m_status->setFont(statusFont);
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setMargin(6);
    layout->addWidget(m_status);

    m_warning = new QLabel(QStringLiteral(
        "POZOR! V nastavení pro vybranou trať je aktivováno prioritní vkládání jmen z nastavení tratě."));
    m_warning->setObjectName(QStringLiteral("Panel_varovani"));
    m_warning->setToolTip(QStringLiteral(
        "Zatržením tohoto papametru nastavíte, aby se ignorovaly definice a do všech závodů se vkládaly jména jezdců "
        "definované zde na traťi. Tento parametr zatrhujte jen pro speciální nastavené traťe, například pro stálé "
        "zákazníky s vlastním nastavením závodu."));
    m_warning->setStyleSheet(QStringLiteral("background: red; color: white; font-weight: bold; padding: 6px;"));
    m_warning->setWordWrap(true);
    // The warning stays hidden until updateView finds priorityWarningVisible true.
    m_warning->hide();
    layout->addWidget(m_warning);

    auto *body = new QHBoxLayout;
    // With stretch 1 the body takes all the spare height, and the status and warning keep their
    // own.
    layout->addLayout(body, 1);
    auto *left = new QVBoxLayout;
    body->addLayout(left);

    // 1. The race selector R_ZavodyVolic: five numbers in five columns.
    auto *raceBox = new QGroupBox(QStringLiteral("1. Zvolte číslo příštího závodu pro který chcete definovat jezdce:"));
    raceBox->setObjectName(QStringLiteral("R_ZavodyVolic"));
    auto *raceRow = new QHBoxLayout(raceBox);
    m_races = new QButtonGroup(this);
    // Each button's id is its index among the coming races, 0..kComingRaces-1. idClicked passes
    // that index to selectRace, and updateView labels and checks the buttons by the same index.
    for (int i = 0; i < DriverDefinitions::kComingRaces; ++i) {
        auto *item = new QRadioButton;
        item->setObjectName(QStringLiteral("R_ZavodyVolic_%1").arg(i));
        item->setMinimumHeight(40);
        m_races->addButton(item, i);
        raceRow->addWidget(item);
    }
    left->addWidget(raceBox);

    // 2. The quick kart buttons prepinac1 .. prepinac99.
    auto *quickBox = new QGroupBox(QStringLiteral("2. Rychlá volba čísla káry:"));
    auto *quickGrid = new QGridLayout(quickBox);
    quickGrid->setSpacing(2);
    m_quick = new QButtonGroup(this);
    // Each button's id is its kart number, so idClicked gives selectKart the kart directly and
    // quickButton(kart) finds the button. Id 0 is never given, so quickButton(0) is null;
    // markQuickButton's starting m_markedKart of 0 relies on that.
    for (int kart = 1; kart <= kKarts; ++kart) {
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("prepinac%1").arg(kart));
        b->setText(QString::number(kart));
        b->setMinimumSize(34, 26);
        b->setAutoRaise(false);
        m_quick->addButton(b, kart);
        // Kart 12 lands in row 1, column 0; kart 99 lands in row 8, column 10.
        quickGrid->addWidget(b, (kart - 1) / kQuickColumns, (kart - 1) % kQuickColumns);
    }
    left->addWidget(quickBox);

    // 3. The two edit boxes.
    auto *valuesBox = new QGroupBox(QStringLiteral("3. Nastavení hodnot:     * Zadejte hodnoty a stisknětě ENTER"));
    auto *values = new QGridLayout(valuesBox);
    m_kartBox = new QLineEdit;
    m_kartBox->setObjectName(QStringLiteral("Edit_Kara"));
    m_kartBox->setMaxLength(kKartDigits);
    m_kartBox->setToolTip(QStringLiteral("Napište číslo káry a stiskněte enter. "));
    // Pasted text is held to digits as typed keys are.
    m_kartBox->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), m_kartBox));
    m_kartBox->setStyleSheet(QLatin1String(kEditStyle));
    m_kartBox->setMaximumWidth(70);
    m_nameBox = new QLineEdit;
    m_nameBox->setObjectName(QStringLiteral("Edit_Jmeno"));
    m_nameBox->setMaxLength(kNameLength);
    m_nameBox->setToolTip(QStringLiteral("Zadejte, nebo opravte jméno a stikněte enter pro uložení."));
    m_nameBox->setStyleSheet(QLatin1String(kEditStyle));
    QFont editFont = m_nameBox->font();
    editFont.setPointSize(13);
    m_kartBox->setFont(editFont);
    m_nameBox->setFont(editFont);
    m_save = addButton(QStringLiteral("Uložit"), QString(), "b_ulozit");
    values->addWidget(new QLabel(QStringLiteral("Číslo káry:")), 0, 0);
    values->addWidget(new QLabel(QStringLiteral("Jméno jezdce:")), 0, 1);
    values->addWidget(m_kartBox, 1, 0);
    values->addWidget(m_nameBox, 1, 1);
    values->addWidget(m_save, 1, 2);
    left->addWidget(valuesBox);
    left->addStretch(1);

    // The definitions of the chosen race, with the commands.
    auto *right = new QVBoxLayout;
    body->addLayout(right, 1);
    m_model = new DefinitionGridModel(this);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("GridDefinic"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Grid cells are never edited in place; every change goes through the two boxes.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(DefinitionGridModel::Kara, 80);
    m_grid->setColumnWidth(DefinitionGridModel::Jmeno, 200);
    m_grid->setMinimumWidth(360);
    // The right-click menu lists the grid's actions, here only Smazat. Like the delete button it
    // starts disabled; gridClicked enables both together and updateRows disables both.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_deleteRowPopup = new QAction(QStringLiteral("Smazat"), m_grid);
    m_deleteRowPopup->setEnabled(false);
    m_grid->addAction(m_deleteRowPopup);
    right->addWidget(m_grid, 1);

    m_deleteRow = addButton(QStringLiteral("Smazat označený záznam"), QString(), "b_smazat_zaznam");
    m_deleteRow->setEnabled(false);
    m_deleteRace = addButton(QStringLiteral("Smazat celou definici pro zvolený závod"), QString(), "b_smazat_vse");
    m_fromTrack = addButton(QStringLiteral("Načíst jména z definice trati."),
        QStringLiteral("Načte jména, kterou jsou nastavena přímo v definici tratí."), "b_z_trati");
    m_fillRunning = addButton(QStringLiteral("Doplnit jména do běžícího závodu"),
        QStringLiteral("Zkopíruje jména do bežícího závodu. Lze určit, zda se budou jména doplňovat, nebo přepisovat "
                       "již nastavená."),
        "b_do_zavodu");
    m_copy = addButton(QStringLiteral("Kopírovat jména do schránky"),
        QStringLiteral("Zkopíruje všechny jména do schránky pro možnost rychlého vložení do jiné definice. "),
        "b_kopirovat");
    m_paste = addButton(QStringLiteral("Vložit jména ze schránky"),
        QStringLiteral("Vloží do definice jména ze scránky. Lze určit, zda se pouze doplní chybějící, nebo přepíšou "
                       "všechna i již nastavená."),
        "b_vlozit");
    m_swap = addButton(QStringLiteral("Zaměnit s následujícím záv."),
        QStringLiteral("Tato funkce zaměmní všechna jména se jmény v následující definici. To je dobré například, "
                       "pokud potřebujete rychle přehodit jména (pořadí závodů) v někerém z příštích závodů."),
        "b_zamenit");
    m_close = addButton(QStringLiteral("Zavřít"), QString(), "b_zavrit");
    auto *commands = new QGridLayout;
    commands->addWidget(m_deleteRow, 0, 0);
    commands->addWidget(m_deleteRace, 0, 1);
    commands->addWidget(m_fromTrack, 1, 0);
    commands->addWidget(m_fillRunning, 1, 1);
    commands->addWidget(m_copy, 2, 0);
    commands->addWidget(m_paste, 2, 1);
    commands->addWidget(m_swap, 3, 0);
    commands->addWidget(m_close, 3, 1);
    right->addLayout(commands);

    // The filter lets eventFilter see key presses before the line edits do. It can only be
    // installed after both boxes exist.
    m_kartBox->installEventFilter(this);
    m_nameBox->installEventFilter(this);
}

void TFDefinice::connectWidgets()
{
    connect(&m_defs, &DriverDefinitions::changed, this, &TFDefinice::updateView);
    connect(&m_defs, &DriverDefinitions::rowsChanged, this, &TFDefinice::updateRows);
    // Focus moves to the kart box only while the window is shown.
    connect(m_races, &QButtonGroup::idClicked, this, [this](int index) {
        m_defs.selectRace(index);
        if (isVisible())
            m_kartBox->setFocus();
    });
    connect(m_quick, &QButtonGroup::idClicked, this, &TFDefinice::selectKart);
    // When storeName returns false, both boxes keep their text.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_defs.storeName(m_nameBox->text()))
            return;
        emptyBoxes();
    });
    connect(m_grid, &QTableView::clicked, this, &TFDefinice::gridClicked);
    connect(m_deleteRow, &QPushButton::clicked, this, &TFDefinice::deleteCurrentRow);
    connect(m_deleteRowPopup, &QAction::triggered, this, &TFDefinice::deleteCurrentRow);
    // After a whole race is deleted, kart 1 is chosen as if its quick button had been pressed. The
    // boxes are filled only if chooseKart accepts it.
    connect(m_deleteRace, &QPushButton::clicked, this, [this] {
        if (m_defs.deleteWholeRace())
            selectKart(1);
    });
    // The boxes are cleared only after a successful load. Unlike emptyBoxes, this does not move
    // the focus.
    connect(m_fromTrack, &QPushButton::clicked, this, [this] {
        if (m_defs.loadFromTrack()) {
            m_kartBox->clear();
            m_nameBox->clear();
        }
    });
    // These four commands go straight to the definitions. Their results reach the window only
    // through the changed and rowsChanged signals.
    connect(m_fillRunning, &QPushButton::clicked, &m_defs, &DriverDefinitions::fillRunningRace);
    connect(m_copy, &QPushButton::clicked, &m_defs, &DriverDefinitions::copyToClipboard);
    connect(m_paste, &QPushButton::clicked, &m_defs, &DriverDefinitions::pasteFromClipboard);
    connect(m_swap, &QPushButton::clicked, &m_defs, &DriverDefinitions::swapWithNext);
    // Closing rejects the dialog, which ends the exec call in openModal.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns null for an id that is not in the group, such as 0 or anything above 99.
QAbstractButton *TFDefinice::quickButton(int kart) const
{
    return m_quick->button(kart);
}

QRadioButton *TFDefinice::raceItem(int index) const
{
    // Returns null for an index outside 0..kComingRaces-1.
    return qobject_cast<QRadioButton *>(m_races->button(index));
}

void TFDefinice::openModal()
{
    exec();
}

// Every showing clears the grid selection, tells the definitions the window was shown, and then
// empties both boxes so the focus starts in the kart box. The base class handles the event first.
void TFDefinice::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_grid->clearSelection();
    m_defs.windowShown();
    emptyBoxes();
}

void TFDefinice::updateView()
{
    m_status->setText(m_defs.statusText());
    // Green while statusRunning is true, navy otherwise.
    m_status->setStyleSheet(m_defs.statusRunning() ? QStringLiteral("color: green;") : QStringLiteral("color: navy;"));
    m_warning->setVisible(m_defs.priorityWarningVisible());

    // comingRaces must hold at least kComingRaces numbers, because the loop indexes it up to
    // kComingRaces-1.
    const auto &races = m_defs.comingRaces();
    for (int i = 0; i < DriverDefinitions::kComingRaces; ++i) {
        QRadioButton *item = raceItem(i);
        const bool selected = i == m_defs.selectedIndex();
        item->setText(QString::number(races[i]));
        // Checking every button here keeps the selector in line with selectedIndex, even when the
        // selection was changed by the definitions rather than by a click.
        item->setChecked(selected);
        QFont font = item->font();
        font.setPointSize(selected ? 23 : 15);
        font.setBold(selected);
        item->setFont(font);
        item->setStyleSheet(selected ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
    }

    m_deleteRace->setEnabled(m_defs.deleteRaceEnabled());
    m_copy->setEnabled(m_defs.copyEnabled());
    m_swap->setEnabled(m_defs.swapEnabled());
    m_paste->setEnabled(m_defs.pasteEnabled());
    // Moves the red mark to the kart the definitions are currently editing.
    markQuickButton(m_defs.definitionKart());
}

// New rows make the old selection meaningless, so both delete commands stay off until a click
// selects exactly one row.
void TFDefinice::updateRows()
{
    m_model->setRows(m_defs.rows());
    m_deleteRow->setEnabled(false);
    m_deleteRowPopup->setEnabled(false);
}

void TFDefinice::markQuickButton(int kart)
{
    if (kart == m_markedKart)
        return;
    // The kart being edited: a flat button with a red caption; the others plain with black ones.
    if (QAbstractButton *old = quickButton(m_markedKart))
        old->setStyleSheet(QString());
    if (QAbstractButton *b = quickButton(kart))
        b->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; color: red; "
                                        "font-weight: bold; }"));
    m_markedKart = kart;
}

// When chooseKart refuses the kart, nothing in the window changes. When it accepts, the kart box
// shows the number and the name box gets the stored name, fully selected, so typing replaces it.
void TFDefinice::selectKart(int kart)
{
    QString name;
    if (!m_defs.chooseKart(kart, &name))
        return;
    m_kartBox->setText(QString::number(kart));
    m_nameBox->setText(name);
    m_nameBox->selectAll();
    m_nameBox->setFocus();
}

// Only key presses are handled. Every key press in the kart box is decided by kartBoxKey. In the
// name box, Return and Enter store the name and are consumed, so the line edit never sees them;
// any other key or event goes to the base class.
bool TFDefinice::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_kartBox)
        return kartBoxKey(key);
    if (watched == m_nameBox && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        storeName();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Sorts the key into Enter, Backspace, Digit or Other. Only a single ASCII digit counts as Digit,
// so a digit from another script is Other, and so is any other printable character. Keys with no
// text or a non-printable first character return false before the definitions are asked. The
// returned action then decides: Accept lets the line edit take the key, Swallow drops it, Clear
// empties the box, and Enter runs kartEntered.
bool TFDefinice::kartBoxKey(QKeyEvent *event)
{
    using Kind = DriverDefinitions::KeyKind;
    Kind kind = Kind::Other;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        kind = Kind::Enter;
    else if (event->key() == Qt::Key_Backspace)
        kind = Kind::Backspace;
    else if (event->text().size() == 1 && event->text().at(0).isDigit() && event->text().at(0).unicode() < 128)
        kind = Kind::Digit;
    else if (event->text().isEmpty() || !event->text().at(0).isPrint())
        return false; // moving keys, Tab, Esc and shortcuts keep their meaning

    switch (DriverDefinitions::kartBoxKey(m_kartBox->text(), kind)) {
    case DriverDefinitions::KeyAction::Accept:
        return false;
    case DriverDefinitions::KeyAction::Swallow:
        return true;
    case DriverDefinitions::KeyAction::Clear:
        m_kartBox->clear();
        m_kartBox->setFocus();
        return true;
    case DriverDefinitions::KeyAction::Enter:
        kartEntered();
        return true;
    }
    // Reached only for an action outside the four cases above; the key is dropped.
    return true;
}

// Text that is not a number converts to 0 and is rejected by the range check; "7" gives kart 7.
// Unlike selectKart, the kart box keeps what was typed.
void TFDefinice::kartEntered()
{
    const int kart = m_kartBox->text().trimmed().toInt();
    if (kart < 1 || kart > kKarts)
        return;
    QString name;
    if (!m_defs.chooseKart(kart, &name))
        return;
    m_nameBox->setText(name);
    m_nameBox->selectAll();
    m_nameBox->setFocus();
}

// Enter in the name box follows the same path as the save button.
void TFDefinice::storeName()
{
    if (!m_defs.storeName(m_nameBox->text()))
        return;
    emptyBoxes();
}

// The focus goes back to the kart box, ready for the next kart number.
void TFDefinice::emptyBoxes()
{
    m_kartBox->clear();
    m_nameBox->clear();
    m_kartBox->setFocus();
}

// The delete commands are enabled only when exactly one row is selected; a Ctrl-click selection of
// several rows disables them and leaves the boxes as they are. The row's kart is passed to
// setKart, not chooseKart, so nothing here depends on an acceptance result.
void TFDefinice::gridClicked()
{
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    const bool one = rows.size() == 1;
    m_deleteRow->setEnabled(one);
    m_deleteRowPopup->setEnabled(one);
    if (!one)
        return;
    const DefinitionRow &row = m_model->row(rows.first().row());
    m_kartBox->setText(QString::number(row.kart));
    m_nameBox->setText(row.name);
    m_nameBox->selectAll();
    m_nameBox->setFocus();
    m_defs.setKart(row.kart);
}

// Deletes by the current index, not by the selection, and identifies the record by the row's
// counter field. On success only the name box is cleared.
void TFDefinice::deleteCurrentRow()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    if (m_defs.deleteRow(m_model->row(current.row()).counter))
        m_nameBox->clear();
}
