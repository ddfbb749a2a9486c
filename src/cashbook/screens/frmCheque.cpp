/*
 * Shows a cheque as a frameless, fixed-size window painted as a cheque. It has four bare line
 * edits and three invisible flat buttons, placed over the painted faces by rectangles kept in each
 * control's "Tag" property. OpenCheque and ForCashbookRow fill it through ChequeStore. Print Now
 * saves the cheque with batch 0 and shows the "Cheque" report; Save... saves it into a chosen or
 * new batch; Cancel, Escape and losing activation close it. m_closing and m_lookup stop the
 * DeactivationWatch from cancelling while the window's own dialogs, its menu or the client look-up
 * hold the activation.
 */
#include "cashbook/screens/frmCheque.h"

#include "controls/widgets/WindowProtocol.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DeactivationWatch.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Guarded.h"
#include "platform/Recordset.h"
#include "platform/ReportEngine.h"
#include "platform/Services.h"
#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/HelpWindow.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

namespace {

const QString Title = QStringLiteral("Cheque");
const QString DayPattern = QStringLiteral("dd/mm/yyyy");
// Also used by showEvent to centre the window.
constexpr int FormWidth = 682, FormHeight = 172;

// The rectangle a control places itself at: left, top, width, height.
void setRect(QWidget* w, const char* rect) { w->setProperty("Tag", QString::fromLatin1(rect)); }

// Reads back the "left,top,width,height" text setRect stored: "17,22,118,37" gives a 118 by 37
// rectangle at (17,22). Any other count of parts gives an empty, invalid QRect, which
// placeControls skips.
QRect rectOf(const QWidget* w)
{
    const QStringList p = w->property("Tag").toString().split(',');
    if (p.size() != 4) return {};
    return {p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt()};
}

} // namespace

frmCheque::frmCheque(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("cheques.html"), QStringLiteral("cheque"));
    setObjectName(QStringLiteral("frmCheque"));
    // Every path that closes the window also deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Title);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto box = [this](const char* name, const char* rect) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setFrame(false);
        setRect(b, rect);
        return b;
    };
    // paintEvent draws the white boxes and their captions from the same rectangles, so changing a
    // rect here moves the box, its caption and the edit together.
    Date = box("Date", "530,59,131,25");
    Payee = box("Payee", "260,93,401,25");
    Amount = box("Amount", "260,127,131,25");
    Amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Number = box("Number", "530,127,131,25");
    // The cheque's face shows no captions: its boxes are named for a screen reader.
    for (auto [b, name] : {std::pair{Date, "Date"}, {Payee, "Payee"}, {Amount, "Amount"}, {Number, "Cheque number"}})
        b->setAccessibleName(QString::fromLatin1(name));
    Body = new QPlainTextEdit(this);
    Body->setObjectName(QStringLiteral("Body"));
    Body->setAccessibleName(QStringLiteral("Cheque text"));
    // Never shown; it carries the cheque text that fields() hands to ChequeStore when saving.
    Body->hide();

    // The buttons are transparent and unfocusable; paintEvent draws their faces at the same
    // rectangles.
    auto hot = [this](const char* name, const char* rect, const QString& tip) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAccessibleName(tip);
        setRect(b, rect);
        return b;
    };
    cmdPrint = hot("cmdPrint", "17,22,118,37", QStringLiteral("Print Now"));
    cmdBatch = hot("cmdBatch", "17,65,118,37", QStringLiteral("Save..."));
    cmdCancel = hot("cmdCancel", "17,108,118,37", QStringLiteral("Cancel"));
    // Outside the visible area: Escape acts as Cancel through it.
    cmdFakeCancel = hot("cmdFakeCancel", "17,1008,118,37", QStringLiteral("Cancel"));
    // WindowShortcut: Escape acts only while this window is active.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, cmdFakeCancel, &QPushButton::click);

    mnuBatchPopup = new QMenu(this);
    mnuBatchPopup->setObjectName(QStringLiteral("mnuBatchPopup"));
    mnuBatchNew = mnuBatchPopup->addAction(QStringLiteral("New batch ..."));
    mnuBatchNew->setObjectName(QStringLiteral("mnuBatchNew"));
    mnuBatchPopup->addSeparator()->setObjectName(QStringLiteral("mnuBatchSep"));
    // Index 0 is the placeholder that FillBatchMenu reuses, so mnuBatch[0] always exists.
    mnuBatch << mnuBatchPopup->addAction(QStringLiteral("(no open batches)"));
    mnuBatch[0]->setObjectName(QStringLiteral("mnuBatch_0"));
    mnuBatch[0]->setEnabled(false);
    connect(mnuBatch[0], &QAction::triggered, this, [this] { mnuBatch_Click(0); });
    connect(mnuBatchNew, &QAction::triggered, this, [this] { mnuBatchNew_Click(); });

    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdBatch, &QPushButton::clicked, this, [this] { cmdBatch_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdFakeCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    Amount->installEventFilter(this);
    Payee->installEventFilter(this);

    setTabOrder(Amount, Payee);
    setTabOrder(Payee, Date);
    setTabOrder(Date, Number);

    ApplyFontSettings(this);
    // Another window of the program taking the activation cancels the cheque, except during the
    // look-up, when the window is hidden on purpose.
    new DeactivationWatch(this, [this] { cmdCancel_Click(); }, [this] { return m_lookup || m_closing || !isVisible(); });
    // The fixed size matches the painted layout; placeControls then applies each Tag rectangle.
    setFixedSize(FormWidth, FormHeight);
    placeControls();
}

frmCheque::~frmCheque()
{
    // The client window made by the look-up is kept for the cheque's lifetime and deleted with it.
    if (Client) Client->deleteLater();
}

frmCheque* frmCheque::OpenCheque(qint64 number, const QString& payee, const QString& amountText, const QString& body)
{
    // Registered before it is filled; if the fill fails, the form is deleted unshown and the
    // caller gets nullptr.
    auto* form = new frmCheque;
    WindowRegistry::instance().add(form, QStringLiteral("frmCheque"));
    bool ok = Guarded::Run(Title, [&] {
        form->setFields(ChequeStore::ForPayment(env().Connection(), number, payee, amountText, body, services().today()));
    });
    if (!ok) {
        delete form;
        return nullptr;
    }
    form->show();
    form->activateWindow();
    return form;
}

frmCheque* frmCheque::ForCashbookRow(DataFlexGrid* grid, bool paymentsOnShow)
{
    Recordset* rs = grid ? grid->core().Recordset() : nullptr;
    // No current row means no cheque.
    if (!rs || rs->isEOF() || rs->isBOF()) return nullptr;
    const auto number = ChequeStore::PaymentChequeNumber(paymentsOnShow, rs->Value(QStringLiteral("PaymentType")).toString(),
                                                         rs->Value(QStringLiteral("PaymentNumber")));
    // An empty result means the row is no cheque payment, so no window opens.
    if (!number) return nullptr;
    const QString payee = rs->Value(QStringLiteral("Details")).toString();
    // The same currency text fills the Amount box and the short body.
    const QString amount = vb::FormatNumber(rs->Value(QStringLiteral("Amount")).toDouble(), QStringLiteral("Currency"));
    const QString body = ChequeStore::ShortBody(QString::number(*number), payee, vb::FormatDate(services().today(), DayPattern), amount);
    return OpenCheque(*number, payee, amount, body);
}

void frmCheque::setFields(const ChequeStore::Fields& f)
{
    Number->setText(f.Number);
    Date->setText(f.Date);
    Payee->setText(f.Payee);
    Amount->setText(f.Amount);
    Body->setPlainText(f.Body);
    // Cursor at 0 so long text shows its start in the narrow boxes.
    for (QLineEdit* b : {Number, Date, Payee, Amount}) b->setCursorPosition(0);
}

ChequeStore::Fields frmCheque::fields() const
{
    return {Number->text(), Date->text(), Payee->text(), Amount->text(), Body->toPlainText()};
}

bool frmCheque::SaveCheque(qint64 batch)
{
    bool saved = false;
    m_closing = true; // the questions are the window's own
    // Only the Saved outcome counts; any other outcome or a failure returns false and leaves the
    // window open.
    Guarded::Run(Title, [&] { saved = ChequeStore::SaveCheque(env().Connection(), fields(), batch) == ChequeStore::Outcome::Saved; });
    m_closing = false;
    return saved;
}

void frmCheque::cmdPrint_Click()
{
    // A failed save prints nothing and keeps the window.
    if (!SaveCheque(0)) return;
    // Set before hide and left set, so neither the hiding nor the report viewer taking activation
    // cancels the cheque.
    m_closing = true;
    hide();
    const QString number = Number->text().trimmed();
    Guarded::Run(Title, [&] {
        auto report = reportEngine().OpenReport(QStringLiteral("Cheque"));
        report->SetParameter(QStringLiteral("Number"), number);
        report->ShowDocument();
    });
    // Closing after the report is shown deletes the window.
    close();
}

void frmCheque::FillBatchMenu()
{
    QList<ChequeStore::OpenBatch> open;
    // On failure the menu keeps its previous entries.
    if (!Guarded::Run(Title, [&] { open = ChequeStore::OpenBatches(env().Connection()); })) return;
    for (int i = 0; i < open.size(); ++i) {
        // Actions are only ever added, never removed; each new one captures its own index for
        // mnuBatch_Click.
        if (i >= mnuBatch.size()) {
            QAction* a = mnuBatchPopup->addAction(QString());
            a->setObjectName(QStringLiteral("mnuBatch_%1").arg(i));
            connect(a, &QAction::triggered, this, [this, i] { mnuBatch_Click(i); });
            mnuBatch << a;
        }
        mnuBatch[i]->setText(open[i].Caption);
        mnuBatch[i]->setEnabled(true);
        mnuBatch[i]->setVisible(true);
        mnuBatch[i]->setData(open[i].Number);
    }
    // Hides the leftovers but never index 0: with three entries and one open batch, entries 1 and
    // 2 are hidden; with none open, index 0 becomes the placeholder below.
    for (int i = qMax(1, int(open.size())); i < mnuBatch.size(); ++i) mnuBatch[i]->setVisible(false);
    if (open.isEmpty()) {
        mnuBatch[0]->setText(QStringLiteral("(no open batches)"));
        mnuBatch[0]->setEnabled(false);
        // Invalid data makes mnuBatch_Click ignore the placeholder.
        mnuBatch[0]->setData(QVariant());
    }
}

void frmCheque::cmdBatch_Click()
{
    FillBatchMenu();
    m_closing = true; // the pop-up is the window's own
    // exec blocks until the menu closes; it opens just right of the Save button's top edge.
    mnuBatchPopup->exec(mapToGlobal(QPoint(cmdBatch->geometry().right() + 3, cmdBatch->geometry().top())));
    m_closing = false;
}

void frmCheque::mnuBatch_Click(int index)
{
    // An out-of-range index or an entry without a batch number does nothing.
    if (index < 0 || index >= mnuBatch.size() || !mnuBatch[index]->data().isValid()) return;
    // The data is the batch number FillBatchMenu stored; the window closes only on a successful
    // save.
    if (SaveCheque(mnuBatch[index]->data().toLongLong())) {
        m_closing = true;
        close();
    }
}

void frmCheque::mnuBatchNew_Click()
{
    qint64 batch = 0;
    m_closing = true;
    Guarded::Run(Title, [&] { batch = ChequeStore::NewNamedBatch(env().Connection(), services().now()); });
    m_closing = false;
    // Zero means no batch was made, so nothing is saved and the window stays.
    if (batch && SaveCheque(batch)) {
        m_closing = true;
        close();
    }
}

void frmCheque::cmdCancel_Click()
{
    // Set so the activation change during closing does not run the cancel a second time.
    m_closing = true;
    close();
}

void frmCheque::Payee_DblClick()
{
    WindowRegistry& windows = WindowRegistry::instance();
    // Without a registered client screen the double-click does nothing.
    if (!windows.hasScreen(QStringLiteral("frmClients"))) return;
    // The client window is made once and kept in Client; ReadClients and the dismissal hook are
    // set only at creation.
    if (!Client) {
        Client = windows.create(QStringLiteral("frmClients"));
        if (!Client) return;
        if (auto* clients = As<IClientForm>(Client)) {
            clients->ReadClients();
            clients->OnDismissed(this, [this] { onClientDismissed(); });
        }
    }
    auto* clients = As<IClientForm>(Client);
    if (!clients) return;
    // A payee not found by name is added with an empty code; if adding fails, the cheque stays on
    // view.
    if (!clients->FindClientByName(Payee->text())) {
        bool added = false;
        added = AddToClientForm(Client, Payee->text(), QString());
        if (!added) return;
    }
    // Set before hide so DeactivationWatch does not cancel while the client window is active.
    m_lookup = true;
    hide();
    Client->show();
    Client->activateWindow();
}

void frmCheque::Client_Dismissed()
{
    // Acts only after a look-up this window started.
    if (!m_lookup) return;
    const IClientForm* clients = As<IClientForm>(Client);
    const QString code = clients ? clients->CurrentNumber() : QString();
    // An empty code leaves payee and body as they are; otherwise the name and a body for that
    // client come from the data file.
    if (!code.isEmpty())
        Guarded::Run(Title, [&] {
            if (const auto c = ChequeStore::FindClient(env().Connection(), code)) {
                Payee->setText(c->Name);
                Body->setPlainText(ChequeStore::ClientBody(Number->text(), *c, Date->text(), Amount->text()));
            }
        });
    show();
    activateWindow();
    m_lookup = false;
}

void frmCheque::Amount_LostFocus()
{
    // Blank becomes "0"; numeric text is reformatted as currency, anything else is left as typed.
    if (Amount->text().trimmed().isEmpty()) Amount->setText(QStringLiteral("0"));
    if (vb::IsNumeric(Amount->text())) Amount->setText(vb::FormatNumber(vb::ToNumber(Amount->text()), QStringLiteral("Currency")));
}

bool frmCheque::eventFilter(QObject* watched, QEvent* event)
{
    // Focus-out passes on, but the double-click on Payee is consumed so the edit does not also
    // handle it.
    if (watched == Amount && event->type() == QEvent::FocusOut) Amount_LostFocus();
    if (watched == Payee && event->type() == QEvent::MouseButtonDblClick) {
        Payee_DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmCheque::placeControls()
{
    // Direct children without a valid Tag, such as the batch menu, keep their geometry.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect r = rectOf(w);
        if (r.isValid()) w->setGeometry(r);
    }
}

void frmCheque::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void frmCheque::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centred on its screen's available area every time it is shown, including after a look-up.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - QPoint(FormWidth / 2, FormHeight / 2));
    placeControls();
}

// The cheque picture: the three button faces on the left, the cheque with its four white boxes
// on the right, in a thin border.
void frmCheque::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    QFont face = font();
    face.setBold(true);
    p.setFont(face);
    const QList<QPair<QPushButton*, QString>> faces = {
        {cmdPrint, QStringLiteral("Print Now")}, {cmdBatch, QStringLiteral("Save...")}, {cmdCancel, QStringLiteral("Cancel")}};
    for (const auto& f : faces) {
        // Inset by half a pixel so the one-pixel antialiased outline falls on whole pixels.
        const QRectF r = QRectF(rectOf(f.first)).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0xf4, 0xf6, 0xfa));
        g.setColorAt(1, QColor(0xd5, 0xdc, 0xe8));
        p.setBrush(g);
        p.setPen(QColor(0x7a, 0x86, 0x9a));
        p.drawRoundedRect(r, 5, 5);
        p.setPen(QColor(0x22, 0x2a, 0x38));
        p.drawText(r, Qt::AlignCenter, f.second);
    }

    // The cheque itself.
    const QRectF cheque(150.5, 8.5, 524, 155);
    QLinearGradient paper(cheque.topLeft(), cheque.bottomRight());
    paper.setColorAt(0, QColor(0xe8, 0xf1, 0xe4));
    paper.setColorAt(1, QColor(0xd4, 0xe6, 0xd8));
    p.setBrush(paper);
    p.setPen(QColor(0x6d, 0x8f, 0x74));
    p.drawRoundedRect(cheque, 6, 6);
    QFont small = font();
    // Captions are drawn at 90% of the window's font size.
    small.setPointSizeF(font().pointSizeF() * 0.9);
    p.setFont(small);
    p.setPen(QColor(0x2f, 0x4f, 0x38));
    p.drawText(QRectF(162, 14, 300, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("CHEQUE"));
    const QList<QPair<QRect, QString>> labels = {{rectOf(Date), QStringLiteral("Issue Date")},
                                                 {rectOf(Payee), QStringLiteral("Pay")},
                                                 {rectOf(Amount), QStringLiteral("The sum of $")},
                                                 {rectOf(Number), QStringLiteral("Cheque Number")}};
    for (const auto& l : labels) {
        p.setPen(QColor(0x2f, 0x4f, 0x38));
        // Each caption is right-aligned in a 98-pixel box ending 6 pixels left of its control: for
        // Payee at x 260 it spans 156 to 254.
        p.drawText(QRectF(l.first.left() - 104, l.first.top(), 98, l.first.height()), Qt::AlignRight | Qt::AlignVCenter, l.second);
        p.setBrush(Qt::white);
        p.setPen(QColor(0x9d, 0xb5, 0xa2));
        // The white box reaches 1.5 pixels above and left of the control and 0.5 below and right.
        p.drawRect(QRectF(l.first).adjusted(-1.5, -1.5, 0.5, 0.5));
    }
}
