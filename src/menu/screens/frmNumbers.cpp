#include "menu/screens/frmNumbers.h"

#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/GridHelperLayout.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/aFormHeader.h"
#include "menu/CounterRules.h"
#include "platform/AppEnvironment.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
constexpr int kStripHeight = 44;
}

frmNumbers::frmNumbers(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmNumbers"));
    setWindowTitle(QStringLiteral("Starting Numbers"));
    resize(480, 360);

    Header = new aFormHeader(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setCaption(QStringLiteral("Starting Numbers"));
    dgLines = new DataFlexGrid(this);
    dgLines->setObjectName(QStringLiteral("dgLines"));

    Buttons = new QWidget(this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    fra3D = new QFrame(Buttons);
    fra3D->setObjectName(QStringLiteral("fra3D"));
    fra3D->setFrameShape(QFrame::HLine);
    fra3D->setFrameShadow(QFrame::Sunken);
    cmdAddNew = new QPushButton(QStringLiteral("&Add New"), Buttons);
    cmdAddNew->setObjectName(QStringLiteral("cmdAddNew"));
    cmdDelete = new QPushButton(QStringLiteral("&Delete"), Buttons);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    auto* strip = new QHBoxLayout(Buttons);
    strip->setContentsMargins(8, 10, 8, 6);
    strip->addWidget(cmdAddNew);
    strip->addWidget(cmdDelete);
    strip->addStretch();
    connect(cmdAddNew, &QPushButton::clicked, this, &frmNumbers::cmdAddNew_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmNumbers::cmdDelete_Click);

    Form_Load();
}

frmNumbers::~frmNumbers() { dgLines->setRecordset(nullptr); }

void frmNumbers::Form_Load()
{
    ApplyFontSettings(this);
    Picker = GetPicker();
    m_rs = std::make_unique<Recordset>();
    try {
        m_rs->Open(env().Connection(), CounterRules::ListSql());
    } catch (const DbError& e) {
        prompt().msgBox(e.description(), MsgBox::Critical, QStringLiteral("Starting Numbers"));
    }

    DataFlexGridEvents& e = dgLines->events();
    // Counters come with the data file: none is added or removed here.
    e.BeforeInsert = [](int& Cancel) { Cancel = 1; };
    e.BeforeDelete = [](bool& Cancel) {
        prompt().msgBox(CounterRules::DeleteRefusedMessage(), MsgBox::Information,
                        QString::fromLatin1(CounterRules::DeleteTitle));
        Cancel = true;
    };
    e.BeforeUpdate = [this](Recordset& Row, int& Response) {
        const QVariant next = CounterRules::Normalised(Row.Value(QStringLiteral("NextNumber")));
        Row.setValue(QStringLiteral("NextNumber"), next);
        QString problem;
        try {
            problem = CounterRules::NextNumberProblem(env().Connection(), Row.Value(QStringLiteral("Counter")).toString(),
                                                      next.toLongLong());
        } catch (const DbError& err) {
            problem = err.description();
        }
        if (problem.isEmpty()) return;
        Response = GridHelper::AskRetryValidation(problem);
        if (Response == 1) dgLines->setCol(1);
    };

    if (m_rs->IsOpen()) dgLines->setRecordset(m_rs.get());
    dgLines->setCols(2);
    dgLines->setColumns(0, GridHelper::NewColumnDef(QStringLiteral("Description"), QStringLiteral("Description"), QString(),
                                                    0.65, 0, false, 1, false, true, 0));
    dgLines->setColumns(1, GridHelper::NewColumnDef(QStringLiteral("Next Number"), QStringLiteral("NextNumber"), QString(),
                                                    0.35, 0, false, 7, false, true, 0));
    if (m_rs->IsOpen()) dgLines->Populate();
}

bool frmNumbers::commitGrid()
{
    try {
        return dgLines->Commit();
    } catch (const DbError& e) {
        prompt().msgBox(e.description(), MsgBox::Critical, QStringLiteral("Starting Numbers"));
        return false;
    }
}

void frmNumbers::cmdAddNew_Click()
{
    if (commitGrid()) dgLines->AddNew();
}

void frmNumbers::cmdDelete_Click()
{
    if (commitGrid()) dgLines->Delete();
}

void frmNumbers::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isMinimized()) return;
    const QRect inner = contentsRect();
    const int headerHeight = Header->sizeHint().height();
    Header->setGeometry(0, 0, inner.width(), headerHeight);
    Buttons->setGeometry(0, inner.height() - kStripHeight, inner.width(), kStripHeight);
    fra3D->setGeometry(8, 0, inner.width() - 16, 2);
    dgLines->move(8, headerHeight + 8);
    GridHelper::LayoutButtons(dgLines, this);
}

void frmNumbers::closeEvent(QCloseEvent* event)
{
    if (!commitGrid()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
