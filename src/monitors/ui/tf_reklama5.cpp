/*
 * Edits the advert text of monitor 5 in a modal dialog. The constructor loads the file at `path`
 * through Monitor5Advert::readText into a plain-text editor without line wrapping. save() passes
 * the whole edited text to Monitor5Advert::save and closes with accept() only when that returns
 * true. Otherwise the reason goes to the operator and the dialog stays open, so the typed text is
 * kept.
 */
#include "monitors/ui/tf_reklama5.h"

#include "common/prompt.h"
#include "monitors/monitor5state.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_reklama5::TF_reklama5(const QString &path, QWidget *parent)
    : QDialog(parent)
    , m_path(path)
    , m_edit(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TF_reklama5"));
    setWindowTitle(QStringLiteral("Nastavení textu reklamy"));
    m_edit->setPlainText(Monitor5Advert::readText(path));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save = buttons->addButton(QStringLiteral("Uložit"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("Uložit"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Storno"));
    connect(save, &QPushButton::clicked, this, &TF_reklama5::save);
    // Storno skips save(), so the file on disk is left untouched.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    resize(640, 320);
}

void TF_reklama5::save()
{
    QString error;
    if (!Monitor5Advert::save(m_path, m_edit->toPlainText(), &error)) {
        Prompt::message(QStringLiteral("Text reklamy se nepodařilo uložit: ") + error,
            QStringLiteral("Nastavení textu reklamy"), Prompt::Icon::Error);
        return;
    }
    accept();
}
