/*
 * Creates radio buttons inside a group box and returns the button group that numbers them.
 */
#include "display/ui/choicegroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QStringList>

QButtonGroup *addChoices(QObject *owner, QGroupBox *box, const QStringList &choices, int columns)
{
    auto *group = new QButtonGroup(owner);
    // Only one of the two layouts is made: a single row when columns is 0 or less, a grid
    // otherwise.
    QHBoxLayout *row = columns > 0 ? nullptr : new QHBoxLayout(box);
    QGridLayout *grid = columns > 0 ? new QGridLayout(box) : nullptr;
    if (grid)
        grid->setVerticalSpacing(0);
    for (int i = 0; i < choices.size(); ++i) {
        auto *r = new QRadioButton(choices[i]);
        group->addButton(r, i);
        // With 2 columns, choice 3 goes to grid row 1, column 1.
        if (grid)
            grid->addWidget(r, i / columns, i % columns);
        else
            row->addWidget(r);
    }
    return group;
}
