/*
 * Supplies the colour and font dialogs and grid helpers in MonitorSettingsPages, and the
 * TFMon_Nastav factories that bind one widget to one settings field. Each factory places its
 * widget in the next grid row and registers it by key. It then appends a loader to m_loaders that
 * copies the field into the widget, and connects the widget's edit signal so that it writes the
 * field back. Handlers and loaders capture the fields by reference, and most handlers do nothing
 * while m_loading is set.
 */
#include "monitors/ui/tfmon_nastav.h"

#include "common/prompt.h"
#include "monitors/htmlmonitors.h"
#include "monitors/ui/tfmon_nastavpages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

// The layout helpers and dialogs of the window, and the controls bound to the settings.

namespace MonitorSettingsPages {

QColor qcolor(int bgr)
{
    return QColor(MonitorColor::red(bgr), MonitorColor::green(bgr), MonitorColor::blue(bgr));
}

bool chooseColorWithDialog(int &bgr, QWidget *parent)
{
    const QColor c = QColorDialog::getColor(qcolor(bgr), parent, QStringLiteral("Barva"));
    // A cancelled dialog gives an invalid colour; `bgr` is left as it was and false is returned.
    if (!c.isValid())
        return false;
    // Colours are packed with red in the low byte; for example (255, 128, 0) becomes 0x0080FF.
    bgr = c.red() | (c.green() << 8) | (c.blue() << 16);
    return true;
}

bool chooseFontWithDialog(MonitorFont &font, QWidget *parent)
{
    QFont q(font.name, font.size);
    q.setBold(font.bold());
    q.setItalic(font.italic());
    q.setUnderline(font.style & MonitorFont::Underline);
    q.setStrikeOut(font.style & MonitorFont::StrikeOut);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, q, parent, QStringLiteral("Písmo"));
    if (!ok)
        return false;
    // A colour dialog follows the font dialog. Its result is not checked, so cancelling it keeps
    // the old colour while the chosen font still applies.
    int color = font.color;
    chooseColorWithDialog(color, parent);
    font.name = chosen.family();
    // pointSize() is -1 for a font given in pixels; the old size is then kept.
    if (chosen.pointSize() > 0)
        font.size = chosen.pointSize();
    font.style = (chosen.bold() ? MonitorFont::Bold : 0) | (chosen.italic() ? MonitorFont::Italic : 0)
        | (chosen.underline() ? MonitorFont::Underline : 0) | (chosen.strikeOut() ? MonitorFont::StrikeOut : 0);
    font.color = color;
    return true;
}

QGridLayout *grid(QWidget *parent)
{
    auto *g = new QGridLayout(parent);
    // Only column 3 stretches, so label, control and suffix (columns 0 to 2) stay compact;
    // checkboxes and groups span all four columns.
    g->setColumnStretch(3, 1);
    return g;
}

int nextRow(QGridLayout *g)
{
    // Rows are appended in order, so the row count is the next row to fill.
    return g->rowCount();
}

} // namespace MonitorSettingsPages

using namespace MonitorSettingsPages;

// --- bound controls -----------------------------------------------------------------------

QCheckBox *TFMon_Nastav::check(
    QGridLayout *g, const QString &key, const QString &caption, bool &value, std::function<void()> changed)
{
    auto *c = new QCheckBox(caption);
    tie(c, key);
    g->addWidget(c, nextRow(g), 0, 1, 4);
    // This loader and the handler below hold `value` by reference into the settings.
    m_loaders << [c, &value] { c->setChecked(value); };
    connect(c, &QCheckBox::toggled, this, [this, &value, changed](bool on) {
        if (m_loading)
            return;
        value = on;
        if (changed)
            changed();
        // Checkbox and radio handlers re-run updateVisibility, because visibility rules depend on
        // those values; spin, combo and text handlers do not.
        updateVisibility();
    });
    return c;
}

QWidget *TFMon_Nastav::spin(QGridLayout *g, const QString &key, const QString &caption, int &value, int min, int max,
    const QString &suffix, std::function<void()> changed)
{
    const int row = nextRow(g);
    auto *label = new QLabel(caption);
    auto *s = new QSpinBox;
    s->setRange(min, max);
    tie(s, key);
    label->setBuddy(s);
    g->addWidget(label, row, 0);
    g->addWidget(s, row, 1);
    QList<QWidget *> labels { label };
    if (!suffix.isEmpty()) {
        auto *after = new QLabel(suffix);
        g->addWidget(after, row, 2);
        labels << after;
    }
    m_labels.insert(s, labels);
    m_loaders << [s, &value] { s->setValue(value); };
    // Every step of the spin box is written at once, with no separate confirmation.
    connect(s, &QSpinBox::valueChanged, this, [this, &value, changed](int v) {
        if (m_loading)
            return;
        value = v;
        if (changed)
            changed();
    });
    return s;
}

QWidget *TFMon_Nastav::color(
    QGridLayout *g, const QString &key, const QString &caption, int &value, std::function<void()> changed)
{
    const int row = nextRow(g);
    auto *label = new QLabel(caption);
    auto *b = new QPushButton;
    b->setFixedWidth(80);
    tie(b, key);
    g->addWidget(label, row, 0);
    g->addWidget(b, row, 1);
    m_labels.insert(b, { label });
    // The same painter serves as the loader and repaints after a new colour is chosen.
    const auto paint = [b, &value] {
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; }").arg(qcolor(value).name()));
    };
    m_loaders << paint;
    connect(b, &QPushButton::clicked, this, [this, &value, changed, paint] {
        // The chooser works on a copy, so a cancelled choice leaves the setting and the button
        // unchanged.
        int v = value;
        if (!m_colorChooser(v, this))
            return;
        value = v;
        paint();
        if (changed)
            changed();
    });
    return b;
}

QGroupBox *TFMon_Nastav::radio(
    QGridLayout *g, const QString &key, const QString &caption, const QStringList &items, int &value)
{
    auto *box = new QGroupBox(caption);
    tie(box, key);
    auto *layout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items[i]);
        // Button ids equal the item indexes, so the stored value is the index of the chosen item.
        group->addButton(r, i);
        layout->addWidget(r);
    }
    g->addWidget(box, nextRow(g), 0, 1, 4);
    m_loaders << [group, &value] {
        // A value with no matching id leaves no radio button checked.
        if (QAbstractButton *b = group->button(value))
            b->setChecked(true);
    };
    connect(group, &QButtonGroup::idToggled, this, [this, &value](int id, bool on) {
        // idToggled also fires for the button being unchecked; only the newly checked one is
        // written.
        if (m_loading || !on)
            return;
        value = id;
        updateVisibility();
    });
    return box;
}

QWidget *TFMon_Nastav::combo(
    QGridLayout *g, const QString &key, const QString &caption, const QStringList &items, int &value)
{
    const int row = nextRow(g);
    auto *label = new QLabel(caption);
    auto *c = new QComboBox;
    c->addItems(items);
    tie(c, key);
    g->addWidget(label, row, 0);
    g->addWidget(c, row, 1);
    m_labels.insert(c, { label });
    m_loaders << [c, &value] { c->setCurrentIndex(value); };
    connect(c, &QComboBox::currentIndexChanged, this, [this, &value](int i) {
        // Index -1, which comes from an empty or cleared combo, is never stored.
        if (!m_loading && i >= 0)
            value = i;
    });
    return c;
}

QWidget *TFMon_Nastav::text(
    QGridLayout *g, const QString &key, const QString &caption, QString &value, const QString &suffix)
{
    const int row = nextRow(g);
    auto *label = new QLabel(caption);
    auto *e = new QLineEdit;
    tie(e, key);
    g->addWidget(label, row, 0);
    g->addWidget(e, row, 1);
    QList<QWidget *> labels { label };
    if (!suffix.isEmpty()) {
        auto *after = new QLabel(suffix);
        g->addWidget(after, row, 2);
        labels << after;
    }
    m_labels.insert(e, labels);
    m_loaders << [e, &value] { e->setText(value); };
    // textEdited fires only on user edits, not on setText, so loading cannot write back and needs
    // no m_loading check.
    connect(e, &QLineEdit::textEdited, this, [&value](const QString &t) { value = t; });
    return e;
}

QAbstractButton *TFMon_Nastav::htmlFont(
    QGridLayout *g, const QString &caption, MonitorFont &font, const char *section, const QString &prefix, int monitor)
{
    // Unlike the other controls, the font is written to the file under `section` and `prefix` at
    // once. Memory takes the new font even when writing fails, and an active monitor's page is
    // rewritten.
    return button(g, caption, [this, &font, section, prefix, monitor] {
        MonitorFont f = font;
        if (!m_fontChooser(f, this))
            return;
        font = f;
        QString error;
        if (!saveMonitorFont(m_iniPath, prefix, f, QString::fromLatin1(section), &error))
            Prompt::message(QStringLiteral("Písmo se nepodařilo uložit: ") + error,
                QStringLiteral("Nastavení externích monitorů"), Prompt::Icon::Error);
        if (m_html.isActive(monitor))
            m_html.writePage(monitor);
    });
}

QAbstractButton *TFMon_Nastav::button(QGridLayout *g, const QString &caption, std::function<void()> clicked, int column)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(caption);
    // A nonzero column puts the button in the last used row, next to the widget placed before it.
    g->addWidget(b, column == 0 ? nextRow(g) : g->rowCount() - 1, column);
    connect(b, &QPushButton::clicked, this, [clicked] { clicked(); });
    return b;
}
