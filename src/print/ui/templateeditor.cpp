/*
 * Runs a dialog where a template's text is edited beside a rendered page built from sample
 * sections, and stores the text on save. Each text change restarts a 300 ms single-shot timer, and
 * only its timeout reparses the text, so typing does not re-render on every key. A successful
 * parse builds a new ReportRenderer from the report and the sample, which ReportPageView holds and
 * paints scaled to fit. A failed parse keeps the previous renderer and shows the error instead.
 * The page spin box counts from 1, while the view's page index counts from 0.
 */
#include "print/ui/templateeditor.h"

#include "common/clock.h"
#include "print/templatecommands.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

ReportPageView::ReportPageView(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(300, 300);
    setAutoFillBackground(true);
    QPalette p = palette();
    // The grey background lets the white page stand out around its edges.
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
}

void ReportPageView::setRenderer(std::shared_ptr<ReportRenderer> renderer)
{
    m_renderer = std::move(renderer);
    // Keeps the current page when the new renderer still has it, otherwise moves to the last page.
    // For example, page index 4 with a three-page renderer becomes 2, and a renderer with zero
    // pages clamps to 0..0.
    m_page = m_renderer ? std::clamp(m_page, 0, std::max(0, m_renderer->pageCount() - 1)) : 0;
    update();
}

void ReportPageView::setPage(int page)
{
    // The index is not checked here; paintEvent caps it at the last page when drawing.
    m_page = page;
    update();
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    if (!m_renderer || m_renderer->pageCount() == 0)
        return;
    const QSizeF paper = m_renderer->report().paperSize();
    const double dpi = logicalDpiX();
    // The paper size is divided by 25.4 to get inches, then multiplied by dpi: 210 at 96 dpi gives
    // about 793.7 pixels.
    const double pageWidth = paper.width() / 25.4 * dpi;
    const double pageHeight = paper.height() / 25.4 * dpi;
    // The smaller of the two ratios wins, so the whole page fits inside the widget less 8 pixels
    // on each side and keeps its aspect ratio.
    const double scale = std::min((width() - 16) / pageWidth, (height() - 16) / pageHeight);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Translating before scaling centres the scaled page, and painting after that works in
    // unscaled page pixels.
    painter.translate((width() - pageWidth * scale) / 2, (height() - pageHeight * scale) / 2);
    painter.scale(scale, scale);
    painter.fillRect(QRectF(0, 0, pageWidth, pageHeight), Qt::white);
    m_renderer->paintPage(painter, std::min(m_page, m_renderer->pageCount() - 1), dpi);
}

TemplateEditor::TemplateEditor(
    TemplateStore &store, const TemplateStore::Row &row, const QList<ReportSection> &sample, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_row(row)
    , m_sample(sample)
{
    setWindowTitle(QStringLiteral("Editace tiskové předlohy: %1 (%2)").arg(row.name, row.module));
    m_text = new QPlainTextEdit;
    m_text->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setPlainText(row.text);
    m_view = new ReportPageView;
    m_status = new QLabel;
    m_status->setWordWrap(true);
    m_page = new QSpinBox;
    m_page->setPrefix(QStringLiteral("Stránka "));
    m_page->setMinimum(1);
    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(300);

    auto *split = new QSplitter;
    split->addWidget(m_text);
    split->addWidget(m_view);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&Uložit"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Storno"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_page);
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    // qOverload picks the argument-free start, so each edit restarts the full interval.
    connect(m_text, &QPlainTextEdit::textChanged, m_delay, qOverload<>(&QTimer::start));
    connect(m_delay, &QTimer::timeout, this, &TemplateEditor::refresh);
    // The spin box counts from 1 and the view from 0.
    connect(m_page, &QSpinBox::valueChanged, this, [this](int page) { m_view->setPage(page - 1); });
    resize(1300, 800);
    // Renders once when the dialog opens, so the preview and status show before any edit.
    refresh();
}

QString TemplateEditor::text() const
{
    return m_text->toPlainText();
}

void TemplateEditor::refresh()
{
    const auto report = ReportTemplate::parse(text(), &m_error);
    if (!report) {
        // The last good preview stays; the error names the line.
        m_status->setText(QStringLiteral("<span style='color:#b00000'>%1</span>").arg(m_error.toHtmlEscaped()));
        return;
    }
    m_error.clear();
    auto renderer = std::make_shared<ReportRenderer>(*report, m_sample);
    // The maximum is kept at 1 or more even for a report with no pages, since the minimum is 1.
    m_page->setMaximum(std::max(1, renderer->pageCount()));
    m_status->setText(QStringLiteral("Předloha je v pořádku, stránek: %1").arg(renderer->pageCount()));
    m_view->setRenderer(renderer);
}

bool TemplateEditor::save()
{
    // A pending refresh is cancelled and run now, so m_error and the preview match the text being
    // handed to saveEdited.
    m_delay->stop();
    refresh();
    return TemplateCommands::saveEdited(m_store, m_row.counter, text(), Clock::now());
}
