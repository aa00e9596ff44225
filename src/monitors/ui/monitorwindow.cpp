#include "monitors/ui/monitorwindow.h"

#include "common/prompt.h"
#include "common/ui/windowplacement.h"
#include "monitors/monitorplacement.h"
#include "monitors/windowstate.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidgetAction>

namespace {

// The frame a title bar adds when no shown window tells it yet (a usual window manager's).
const QMargins kUsualFrame(4, 30, 4, 4);

QMargins frameOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom());
}

} // namespace

MonitorWindow::MonitorWindow(int monitor, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_monitor(monitor)
    , m_menu(new QMenu(this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The monitor windows open where they themselves decide (cascaded, or where they were left).
    WindowPlacement::setPlacesItself(this);
    // Esc anywhere in the window (a view inside has the focus) asks before turning off.
    auto *esc = new QAction(this);
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    esc->setShortcutContext(Qt::WindowShortcut);
    connect(esc, &QAction::triggered, this, &MonitorWindow::askToClose);
    addAction(esc);
}

void MonitorWindow::addMenuHeading()
{
    // The monitor's number, bold navy on grey.
    auto *heading = new QWidgetAction(m_menu);
    auto *label = new QLabel(QStringLiteral("MONITOR %1").arg(m_monitor));
    label->setStyleSheet(
        QStringLiteral("QLabel { background: #c0c0c0; color: navy; font-weight: bold; padding: 3px 8px; }"));
    heading->setDefaultWidget(label);
    m_menu->addAction(heading);
}

void MonitorWindow::addWindowStateEntries()
{
    m_menu->addAction(QStringLiteral("Maximalizace"), this, [this] { showMaximized(); });
    m_menu->addAction(QStringLiteral("Normál"), this, [this] { showNormalSize(); });
    m_menu->addAction(QStringLiteral("Minimalizace"), this, [this] { showMinimized(); });
    m_menu->addAction(QStringLiteral("Ukaž"), this, [this] {
        show();
        raise();
        activateWindow();
    });
    m_moveAction = m_menu->addAction(QStringLiteral("Přesunout"), this, &MonitorWindow::startMove);
    m_alwaysOnTop = m_menu->addAction(QStringLiteral("Vždy nahoře"));
    m_alwaysOnTop->setCheckable(true);
    connect(m_alwaysOnTop, &QAction::toggled, this, [this](bool on) {
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (visible)
            show();
    });
    m_menu->addSeparator();
}

void MonitorWindow::addTitleBarAndSettingsEntries()
{
    QMenu *bar = m_menu->addMenu(QStringLiteral("Pruh Zobrazení"));
    bar->addAction(QStringLiteral("Schovej"), this, [this] { setTitleBarShown(false); });
    bar->addAction(QStringLiteral("Zobraz"), this, [this] { setTitleBarShown(true); });
    m_menu->addSeparator();
    m_settings = m_menu->addAction(
        QStringLiteral("Nastavení monitoru"), this, [this] { Q_EMIT settingsRequested(m_monitor); });
    m_settings->setEnabled(false);
}

void MonitorWindow::addCloseEntry()
{
    m_menu->addAction(QStringLiteral("Zavři monitor"), this, [this] { Q_EMIT closeRequested(m_monitor); });
}

void MonitorWindow::setSettingsAvailable(bool available)
{
    if (m_settings)
        m_settings->setEnabled(available);
}

void MonitorWindow::applyTitleBar(bool shown)
{
    m_titleBar = shown;
    setWindowFlag(Qt::FramelessWindowHint, !shown);
}

void MonitorWindow::setTitleBarShown(bool shown)
{
    if (shown == m_titleBar)
        return;
    const bool visible = isVisible();
    const QRect client = geometry();
    applyTitleBar(shown);
    // The client area keeps its place and size; the frame grows or shrinks by the caption.
    setGeometry(client);
    if (visible)
        show();
    Q_EMIT titleBarChanged(m_monitor, shown);
}

void MonitorWindow::showNormalSize()
{
    showNormal();
    resize(kNormalWidth, kNormalHeight);
}

QMargins MonitorWindow::expectedFrame() const
{
    if (!m_titleBar)
        return QMargins();
    // A frame shown already tells what the window manager adds: this window's or the console's.
    if (isVisible() && frameGeometry() != geometry())
        return frameOf(this);
    if (m_console && m_console->isVisible() && m_console->frameGeometry() != m_console->geometry())
        return frameOf(m_console);
    return kUsualFrame;
}

void MonitorWindow::openPlaced(bool titleBar, bool maximized)
{
    applyTitleBar(titleBar);
    const MonitorWindowState stored
        = m_stateFile.isEmpty() ? MonitorWindowState() : MonitorWindowStorage::load(m_stateFile, objectName());
    QList<MonitorPlacement::Screen> screens;
    for (const QScreen *s : QGuiApplication::screens())
        screens.append({ s->name(), s->availableGeometry() });
    const QScreen *consoleScreen = m_console ? m_console->screen() : QGuiApplication::primaryScreen();
    const QRect place = MonitorPlacement::place(screens, consoleScreen ? consoleScreen->name() : QString(),
        m_monitor - 1, QSize(kNormalWidth, kNormalHeight), expectedFrame(), stored);
    setGeometry(place);
    showNormal();
    if (maximized || stored.maximized) {
        showMaximized();
        // A browser view inside makes the platform window anew while it is first shown, and the
        // new one may come up in its normal state: the window is maximised again once shown.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && isMaximized()) {
                showNormal();
                showMaximized();
            }
        });
    }
}

void MonitorWindow::storeState()
{
    if (m_stateFile.isEmpty())
        return;
    MonitorWindowState st;
    st.geometry = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    if (!st.geometry.isValid())
        st.geometry = geometry();
    if (const QScreen *s = screen())
        st.screen = s->name();
    st.maximized = isMaximized();
    st.listFont = stateListFont();
    MonitorWindowStorage::save(m_stateFile, objectName(), st, stateFontKey());
}

void MonitorWindow::askToClose()
{
    // Esc during a move puts the window back where it was.
    if (m_moving) {
        endMove(false);
        return;
    }
    const QString m = QString::number(m_monitor);
    const auto answer = Prompt::question(QStringLiteral("Opravdu chcete vypnout monitor č.") + m + QStringLiteral(".?"),
        QStringLiteral("Vypnout monitor č.") + m + QStringLiteral(" ?"), Prompt::Icon::Question,
        Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No);
    if (answer == Prompt::Button::Yes)
        Q_EMIT closeRequested(m_monitor);
}

void MonitorWindow::closeByProgram()
{
    m_closingByProgram = true;
    close();
    m_closingByProgram = false;
}

void MonitorWindow::closeEvent(QCloseEvent *event)
{
    // The window's close box turns the monitor off like "Zavři monitor". Closes by the program
    // (the monitor is turned off, the application quits) just close.
    event->accept();
    if (!m_closingByProgram && event->spontaneous())
        Q_EMIT closeRequested(m_monitor);
}

void MonitorWindow::hideEvent(QHideEvent *event)
{
    if (m_moving)
        endMove(true);
    // A window that goes (closed, its monitor turned off, the program ending) keeps its place.
    if (!isMinimized())
        storeState();
    QWidget::hideEvent(event);
}

void MonitorWindow::startMove()
{
    if (m_moving || !isVisible())
        return;
    m_moving = true;
    m_moveOrigin = pos();
    // The pointer takes the window by the middle of its top edge, where a title bar would be.
    m_grabOffset = QPoint(width() / 2, 10);
    QCursor::setPos(pos() + m_grabOffset);
    setMouseTracking(true);
    grabMouse(Qt::SizeAllCursor);
    grabKeyboard();
}

void MonitorWindow::endMove(bool keep)
{
    if (!m_moving)
        return;
    m_moving = false;
    releaseMouse();
    releaseKeyboard();
    setMouseTracking(false);
    if (!keep)
        move(m_moveOrigin);
}

void MonitorWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_moving) {
        move(event->globalPosition().toPoint() - m_grabOffset);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void MonitorWindow::mousePressEvent(QMouseEvent *event)
{
    if (m_moving) {
        // A left click leaves the window there; any other button puts it back.
        endMove(event->button() == Qt::LeftButton);
        return;
    }
    QWidget::mousePressEvent(event);
}

void MonitorWindow::keyPressEvent(QKeyEvent *event)
{
    if (!m_moving) {
        QWidget::keyPressEvent(event);
        return;
    }
    constexpr int kStep = 10;
    switch (event->key()) {
    case Qt::Key_Left:
        move(pos() + QPoint(-kStep, 0));
        break;
    case Qt::Key_Right:
        move(pos() + QPoint(kStep, 0));
        break;
    case Qt::Key_Up:
        move(pos() + QPoint(0, -kStep));
        break;
    case Qt::Key_Down:
        move(pos() + QPoint(0, kStep));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        endMove(true);
        break;
    case Qt::Key_Escape:
        endMove(false);
        break;
    default:
        break;
    }
}

void MonitorWindow::enableBodyDrag(QWidget *part)
{
    part->installEventFilter(this);
}

bool MonitorWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Without a title bar the window is dragged by its body with the left button.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *e = static_cast<QMouseEvent *>(event);
        if (!m_titleBar && !m_moving && e->button() == Qt::LeftButton && !isMaximized()) {
            m_dragging = true;
            m_grabOffset = e->globalPosition().toPoint() - pos();
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto *e = static_cast<QMouseEvent *>(event);
        if (m_dragging && (e->buttons() & Qt::LeftButton)) {
            move(e->globalPosition().toPoint() - m_grabOffset);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    case QEvent::ChildAdded: {
        // A browser view draws into a child of its own made later: that child is dragged too.
        auto *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
