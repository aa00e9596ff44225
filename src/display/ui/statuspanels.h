#pragma once

#include <QStatusBar>

#include <array>

class QLabel;

// The main window's status bar: six panels for the link and the ramps, hidden while 0 wide,
// and a seventh, stretched one for the race's texts.
class StatusPanels : public QStatusBar
{
    Q_OBJECT

public:
    static constexpr int kCount = 7;

    explicit StatusPanels(QWidget *parent = nullptr);

    // index 0..6; width 0 hides one of the first six panels (the last has no colour or width).
    void setPanel(int index, const QString &text, const QColor &color, int width);
    QString panelText(int index) const;

private:
    std::array<QLabel *, kCount> m_panels {};
};
