#include "common/ui/windowplacement.h"

#include "common/inifile.h"
#include "settings/windowstatestore.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace {

// Set on a window once it has been placed: shown again, it stays where it is.
const char *const kPlacedProperty = "laporaPlaced";
// Set on a window that places itself.
const char *const kPlacesItselfProperty = "laporaPlacesItself";

// The settings window keeps no place of its own; it always opens centred.
const QStringList kNotKept = { QStringLiteral("TF_Seting") };

const char *const kStockDialogs[] = { "QMessageBox", "QInputDialog", "QColorDialog", "QFontDialog", "QFileDialog",
    "QProgressDialog", "QErrorMessage" };

QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace

WindowPlacement::WindowPlacement(QWidget *mainWindow, const QString &stateFile, QObject *parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
    , m_stateFile(stateFile)
{
    loadState();
    qApp->installEventFilter(this);
}

WindowPlacement::~WindowPlacement()
{
    qApp->removeEventFilter(this);
    save();
}

void WindowPlacement::setKeepClear(QWidget *widget)
{
    m_keepClear = widget;
}

void WindowPlacement::loadState()
{
    if (m_stateFile.isEmpty())
        return;
    WindowStateStore::readKeys(m_stateFile, [this](const IniKeyReader &reader) {
        const IniFile &ini = reader.ini;
        for (const QString &section : ini.sections()) {
            if (!ini.contains(section, QStringLiteral("Left")) || !ini.contains(section, QStringLiteral("Top")))
                continue;
            const QRect place(ini.readInt(section, QStringLiteral("Left"), 0),
                ini.readInt(section, QStringLiteral("Top"), 0),
                ini.readInt(section, QStringLiteral("Width"), 0, 0, 100000),
                ini.readInt(section, QStringLiteral("Height"), 0, 0, 100000));
            if (place.isValid())
                m_places.insert(section, place);
        }
    });
}

bool WindowPlacement::save()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && handles(window))
            remember(window);
    }
    if (m_changed.isEmpty() || m_stateFile.isEmpty())
        return true;
    // Only the places that changed: the file's other sections (the monitor windows keep theirs
    // there too) may have been written since it was read.
    const SettingsSave saved = WindowStateStore::writeKeys(m_stateFile, [this](const IniKeyWriter &writer) {
        for (const QString &key : std::as_const(m_changed)) {
            const QRect place = m_places.value(key);
            writer.integer(key, "Left", place.x(), INT_MIN, INT_MAX);
            writer.integer(key, "Top", place.y(), INT_MIN, INT_MAX);
            writer.integer(key, "Width", place.width(), 0, 100000);
            writer.integer(key, "Height", place.height(), 0, 100000);
        }
    });
    // A file that cannot be read is left alone without a word, as the places are not worth it.
    if (!saved) {
        if (!saved.unreadable)
            saved.tell();
        return false;
    }
    m_changed.clear();
    return true;
}

QString WindowPlacement::stateKey(const QWidget *window)
{
    for (const char *stock : kStockDialogs) {
        if (window->inherits(stock))
            return QString();
    }
    QString key = window->objectName();
    if (key.isEmpty()) {
        key = QString::fromLatin1(window->metaObject()->className());
        // A plain Qt window built in place has no name of its own to keep a place under.
        if (key.startsWith(QLatin1Char('Q')))
            return QString();
    }
    return kNotKept.contains(key) ? QString() : key;
}

void WindowPlacement::setPlacesItself(QWidget *window)
{
    window->setProperty(kPlacesItselfProperty, true);
}

bool WindowPlacement::handles(const QWidget *widget) const
{
    if (!widget->isWindow() || widget == m_mainWindow || widget->property(kPlacesItselfProperty).toBool())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

QScreen *WindowPlacement::mainScreen() const
{
    if (m_mainWindow) {
        if (QScreen *screen = m_mainWindow->screen())
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

bool WindowPlacement::isOnScreen(const QRect &frame, const QList<QRect> &screenAreas)
{
    if (!frame.isValid())
        return false;
    const QRect titleBar(frame.topLeft(), QSize(std::min(frame.width(), 120), std::min(frame.height(), 40)));
    return std::any_of(
        screenAreas.cbegin(), screenAreas.cend(), [&](const QRect &area) { return area.contains(titleBar); });
}

QRect WindowPlacement::room(const QRect &area, const QRect &keepClear)
{
    QRect room = area;
    if (!keepClear.isEmpty() && keepClear.intersects(area) && keepClear.bottom() < area.bottom())
        room.setTop(std::max(area.top(), keepClear.bottom() + 1));
    return room;
}

QRect WindowPlacement::centred(const QSize &size, const QRect &area, const QRect &keepClear)
{
    const QRect room = WindowPlacement::room(area, keepClear);
    // Computed from the edges: QRect::center() rounds towards zero, a pixel off left of the origin.
    QRect place(
        QPoint(room.x() + (room.width() - size.width()) / 2, room.y() + (room.height() - size.height()) / 2), size);
    // Inside the room as far as the size allows; a window too large for it starts at its top
    // left corner, with its title bar reachable.
    if (place.right() > room.right())
        place.moveRight(room.right());
    if (place.bottom() > room.bottom())
        place.moveBottom(room.bottom());
    if (place.left() < room.left())
        place.moveLeft(room.left());
    if (place.top() < room.top())
        place.moveTop(room.top());
    return place;
}

bool WindowPlacement::restore(QWidget *window)
{
    const QString key = stateKey(window);
    if (key.isEmpty() || !m_places.contains(key))
        return false;
    const QRect place = m_places.value(key);
    if (!isOnScreen(place, screenAreas()))
        return false;
    // Dialogs keep the size their contents ask for; tool windows the size they were left at.
    if (!qobject_cast<QDialog *>(window))
        window->resize(place.size());
    window->move(place.topLeft());
    return true;
}

void WindowPlacement::place(QWidget *window)
{
    if (window->property(kPlacedProperty).toBool())
        return;
    window->setProperty(kPlacedProperty, true);
    if (restore(window))
        return;
    const QScreen *screen = mainScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect keepClear;
    if (!window->isModal() && m_keepClear && m_keepClear->isVisible())
        keepClear = QRect(m_keepClear->mapToGlobal(QPoint(0, 0)), m_keepClear->size());
    // A window larger than the room it gets is made smaller, as far as its contents allow.
    const QSize fitted = window->size().boundedTo(room(area, keepClear).size());
    if (fitted != window->size())
        window->resize(fitted);
    window->move(centred(window->size(), area, keepClear).topLeft());
}

void WindowPlacement::remember(QWidget *window)
{
    const QString key = stateKey(window);
    if (key.isEmpty() || !window->property(kPlacedProperty).toBool())
        return;
    const QRect place(window->pos(), window->size());
    if (m_places.value(key) == place)
        return;
    m_places.insert(key, place);
    m_changed.insert(key);
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!handles(widget))
        return false;
    if (type == QEvent::Show)
        place(widget);
    else
        remember(widget);
    return false;
}
